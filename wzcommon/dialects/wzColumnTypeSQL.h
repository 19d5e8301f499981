#pragma once

// Column type texts across dialects: whether a type takes a size, and how a
// default value is written after DEFAULT.

#include "platform/data/Field.h"
#include "platform/data/FieldType.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

class TwzColDef;

// The column definition text (type with size, then NOT NULL, character set,
// collation, default, computed and identity clauses) a column needs in the
// target dialect, from a field definition or a column definition read in
// the source dialect (ddUnknown: not known). With Update and a column
// definition, the chosen type, size, scale, NOT NULL flag, default and the
// whole text are written back into it.
QString GetColumnTypeSQL(const TFieldDef *FieldDef, TwzColDef *ColDef, TDbEngine Engine, TDBDrv Target, bool Update,
                         TDBDrv Source);

// The default as it must stand after DEFAULT: textual defaults (string and
// memo field types, type names holding CHAR, MySQL enums, or an unknown type
// with a value that is not a number) become single-quoted literals with
// their quotes doubled; an empty or already quoted default is kept.
QString QuoteDefaultValue(const QString &Value, TFieldType FieldType, const QString &SQLType, TDBDrv Drv);

// True when the type name takes a length or precision in parentheses.
bool SQLTypeTakesSize(TDBDrv Drv, const QString &TypeName);

} // namespace tabulix
