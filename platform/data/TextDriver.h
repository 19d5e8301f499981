#pragma once

// Read-only text tables: delimited (CSV, tab, any character) or fixed-width
// files, described by "Schema.ini" in their folder (a section named after
// the file) or by a ".sch" file beside them. Without either, the caller
// gives the delimiter and every column is text.

#include "platform/data/FieldType.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace tabulix {

class TEncoding;

struct TTextColumn {
    QString Name;
    TFieldType DataType = ftString;
    int Width = 0; // characters; also the size of a text column
};

struct TTextTableLayout {
    bool Fixed = false;
    QChar Delimiter = QLatin1Char(',');
    QChar Quote = QLatin1Char('"'); // null: no quoting
    bool HeaderLine = true;
    QChar DecimalSymbol = QLatin1Char('.');
    const TEncoding *Encoding = nullptr; // null: byte-order mark, else ANSI
    QString DateTimeFormat;               // Qt form; empty: ISO dates
    QList<TTextColumn> Columns;           // empty: from the header line, as text
};

// The layout a schema file gives the table; false when there is none.
// Raises EParserError for a schema that names an unknown format.
bool ReadTextTableSchema(const QString &fileName, TTextTableLayout &layout);

class TTextTableReader {
public:
    // Raises EFOpenError when the file cannot be read and EConvertError,
    // naming row and column, for a value that does not fit its column type.
    TTextTableReader(const QString &fileName, const TTextTableLayout &layout);

    const QList<TTextColumn> &Columns() const { return m_columns; }
    // Values are null for empty fields; integers qint64, floats double,
    // Bit bool, dates TDateTime (double), text QString.
    const QList<QVariantList> &Rows() const { return m_rows; }

private:
    QList<TTextColumn> m_columns;
    QList<QVariantList> m_rows;
};

} // namespace tabulix
