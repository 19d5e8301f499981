/*
 * Returns three paths fixed at compile time by macros and works out the fourth at run time, which
 * needs a QCoreApplication to exist first.
 */
#include "tests/journeys/JourneyPaths.h"

#include <QCoreApplication>

namespace tabulix::test {

QString builtExamplesFolder()
{
    return QStringLiteral(TABULIX_EXAMPLES_DIR);
}

QString journeyArtefactsFolder()
{
    return QStringLiteral(TABULIX_ARTEFACTS_DIR);
}

QString tabulixProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tabulix");
}

QString markerLibrary()
{
    return QStringLiteral(TABULIX_MARKER_LIBRARY);
}

} // namespace tabulix::test
