#pragma once

// Read-only text tables: delimited (CSV, tab, any character) or fixed-width
// files, described by "Schema.ini" in their folder (a section named after
// the file) or by a ".sch" file beside them. Without either, the caller
// gives the delimiter and every column is text.

#include "platform/data/FieldType.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QFile;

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
    // naming row and column, for a value that does not fit its column type:
    // the whole file is checked here, in pieces, before the first row is
    // handed out.
    TTextTableReader(const QString &fileName, const TTextTableLayout &layout);
    ~TTextTableReader();
    TTextTableReader(const TTextTableReader &) = delete;
    TTextTableReader &operator=(const TTextTableReader &) = delete;

    const QList<TTextColumn> &Columns() const { return m_columns; }
    // The next row; false after the last. The file is read a piece at a
    // time, so that memory does not grow with the table. Values are null
    // for empty fields; integers qint64, floats double, Bit bool, dates
    // TDateTime (double), text QString.
    bool Next(QVariantList &row);
    // The rows Next has not handed out, all read at the first call.
    const QList<QVariantList> &Rows();

private:
    void start();
    bool readPiece();
    bool nextRecord(QStringList &fields);

    QString m_fileName;
    TTextTableLayout m_layout;
    QList<TTextColumn> m_columns;
    std::unique_ptr<QFile> m_file;
    const TEncoding *m_encoding = nullptr;
    QByteArray m_bytes; // read, not yet decoded (an unfinished line)
    QString m_text;     // decoded, from m_pos on not yet read
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    int m_record = 0; // records read, the header line included
    std::optional<QStringList> m_pending;
    QList<QVariantList> m_rows;
    bool m_rowsRead = false;
};

} // namespace tabulix
