#pragma once

// How a value is spelt in a data script for a dialect: texts quoted with
// the escapes and pieces the dialect's own script tool needs, numbers its
// parser takes, Booleans and date-times in the dialect's own form, and the
// text of a PostgreSQL COPY block.

#include "platform/data/DbKinds.h"
#include "platform/data/FieldType.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace tabulix {

// Where a value is written.
struct TSQLLiteralTarget {
    TDBDrv Drv = ddBdeStd;
    // The text of a COPY block instead of a statement.
    bool Copy = false;
    // What ends a line of the script; a literal cut into pieces may put each
    // on a line of its own.
    QString LineEnd = QStringLiteral("\r\n");
    // The cell for messages, e.g. "Row 3, column NOTE"; asked for only when
    // a value is refused.
    std::function<QString()> CellName;
    // The target column's SQL type where known ("BINARY_DOUBLE"): Oracle's
    // binary floats take a literal of their own.
    QString ColumnType;
};

// The literal of a value of the given type from its text; DateTime is the
// value of a date or time type. An empty text of a number is null in
// Firebird; a value the dialect cannot hold throws EDatabaseError naming
// the cell.
QString SQLValueLiteral(TFieldType Type, const QString &Text, TDateTime DateTime, const TSQLLiteralTarget &Target);

// The quoted literal of a text: a Firebird text of more than 8,000 bytes
// goes as pieces joined with ||, one of more than 32,765 bytes as text
// blobs; an Oracle text of more than 4,000 bytes as TO_CLOB pieces, and
// one too long for a line of Oracle's script tool as pieces, each on a line
// of its own.
QString SQLTextLiteral(const QString &Value, const TSQLLiteralTarget &Target);

// A Firebird number literal for the text of a number, or empty when the text
// is no finite number.
QString FirebirdNumberLiteral(const QString &Text);

// The bytes of a text in UTF-8, the widest of the character sets a script
// is loaded in.
qsizetype SQLUtf8Length(QStringView Text);

// The largest statement the dialect's script tool takes, in bytes; 0 for no
// known limit.
qsizetype SQLStatementLimit(TDBDrv Drv);

// The longest line the dialect's script tool takes, in bytes; 0 for no
// known limit.
qsizetype SQLLineLimit(TDBDrv Drv);

} // namespace tabulix
