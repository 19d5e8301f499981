#pragma once

// Table and column names written the way a dialect and engine read them.

#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

class TwzColDefs;

// The name in the dialect's identifier quotes when it is a keyword, a
// number, holds a letter case the dialect folds or a character other than
// ASCII letters, digits and "_"; a well-formed quoted name stays as it is.
// Local SQL of the file tables qualifies it with Qualifier (a table or
// alias name) where that SQL needs it.
QString QuoteIdentifierIfNeeded(const QString &Name, const QString &Qualifier, const QString &FileExt, TDBDrv Drv,
                                TDbEngine Engine);

// Each name of a comma list (commas and blanks separate, double-quoted
// items keep their blanks) through QuoteIdentifierIfNeeded, joined by ", ".
// A text without a comma is one name.
QString QuoteIdentifierList(const QString &CommaSeparatedNames, TDBDrv Drv, TDbEngine Engine);

// The column names of ColDefs quoted where its DBDrv needs it, joined as
// TwzColDefs::GetCommaSeparated joins them.
QString GetCommaSeparated(const TwzColDefs &ColDefs, bool IncludeComputed, int LineSize);

} // namespace tabulix
