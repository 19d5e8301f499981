#pragma once

// The one message of a report that did not load whole: what failed, the
// report's file (or its record's key values), and why.

#include <QString>
#include <QStringList>

namespace tabulix {

// Errors: the loader's messages, one per line. The report's name is added
// unless every message names it already.
QString ReportLoadingErrorText(const QString &ReportName, bool Prepared, const QStringList &Errors);

} // namespace tabulix
