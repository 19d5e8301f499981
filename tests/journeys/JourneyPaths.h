#pragma once

// Where the journeys find what the build made: the examples folder, the
// program itself (beside the journeys' own program), the marker library
// and the artefacts folder.

#include <QString>

namespace tabulix::test {

QString builtExamplesFolder();
QString journeyArtefactsFolder();
QString tabulixProgram();
QString markerLibrary();

} // namespace tabulix::test
