#pragma once

// The field type of an expression's value, guessed from the names and
// numbers it uses, without evaluating it. Reports and data exports guess
// the same way; each passes the names its own expressions may call.

#include "platform/data/FieldType.h"

#include <QString>

namespace tabulix {

// String, integer, float, date, time or date-time. KnownNames is the
// comma-terminated list of the function and constant names that count as
// known; names are compared ignoring case.
TFieldType GuessExpressionFieldTypeByNames(const QString &Text, const QString &KnownNames);

} // namespace tabulix
