/*
 * Puts together a first line chosen by the kind of report, the quoted name where needed, and the
 * loader's messages after a blank line.
 */
#include "app/services/ReportLoadErrors.h"

#include "app/services/myutils.h"

#include <algorithm>

namespace tabulix {

QString ReportLoadingErrorText(const QString &ReportName, bool Prepared, const QStringList &Errors)
{
    QString text = Prepared ? QStringLiteral("An error occurred while loading the prepared report.")
                            : GetLngText(36, QStringLiteral("An error occurred while loading template."));
    // all_of is true for an empty list, so without the first test a failure without messages would
    // lose the report's name.
    const bool named = !Errors.isEmpty() && std::all_of(Errors.begin(), Errors.end(), [&ReportName](const QString &e) {
        return e.contains(ReportName);
    });
    if (!named && !ReportName.isEmpty())
        text += QStringLiteral("\n\"") + ReportName + QLatin1Char('"');
    if (!Errors.isEmpty())
        text += QStringLiteral("\n\n") + Errors.join(QLatin1Char('\n'));
    return text;
}

} // namespace tabulix
