/*
 * Reads delimited or fixed-width text tables into typed rows. A layout may be filled from a
 * Schema.ini or .sch file beside the table, and the table reader works from whatever layout it is
 * given. It decodes the file piece by piece into a text buffer and cuts records from that at a
 * shared position. A record that runs past the buffer's end makes it fetch another piece and scan
 * the record again from its start. Fields are converted by column type last, and going back to the
 * first record means opening the file anew.
 */
#include "platform/data/TextDriver.h"

#include "platform/rtl/IniFile.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tabulix {

namespace {

// A name not listed here gives ftUnknown, which readSchemaIni reports as an error rather than
// reading the column as text.
TFieldType schemaIniType(const QString &type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("short") || t == QLatin1String("long")
        || t == QLatin1String("byte"))
        return ftLargeint;
    if (t == QLatin1String("float") || t == QLatin1String("double") || t == QLatin1String("single")
        || t == QLatin1String("currency"))
        return ftFloat;
    if (t == QLatin1String("bit"))
        return ftBoolean;
    if (t == QLatin1String("date") || t == QLatin1String("datetime"))
        return ftDateTime;
    if (t == QLatin1String("memo") || t == QLatin1String("longchar"))
        return ftMemo;
    if (t == QLatin1String("char") || t == QLatin1String("text"))
        return ftString;
    return ftUnknown;
}

TFieldType schType(const QString &type)
{
    const QString t = type.toUpper();
    if (t == QLatin1String("NUMBER") || t == QLatin1String("LONGINT"))
        return ftLargeint;
    if (t == QLatin1String("FLOAT"))
        return ftFloat;
    if (t == QLatin1String("BOOL"))
        return ftBoolean;
    if (t == QLatin1String("DATE") || t == QLatin1String("TIMESTAMP"))
        return ftDateTime;
    if (t == QLatin1String("CHAR"))
        return ftString;
    return ftUnknown;
}

// Returns false with the layout untouched, so that readSch can be tried next. Once the section is
// found the layout is overwritten step by step, and an unknown format or bad column throws with it
// partly filled.
bool readSchemaIni(const QString &fileName, TTextTableLayout &layout)
{
    const QFileInfo info(fileName);
    const QString iniName = info.dir().filePath(QStringLiteral("Schema.ini"));
    if (!QFile::exists(iniName))
        return false;
    const TIniFile ini(iniName);
    // The section carries the file name with its extension: orders.csv is described under
    // [orders.csv].
    const QString sec = info.fileName();
    if (!ini.SectionExists(sec))
        return false;
    layout.HeaderLine = ini.ReadString(sec, QStringLiteral("ColNameHeader"), QStringLiteral("True")).compare(
                            QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const QString format = ini.ReadString(sec, QStringLiteral("Format"), QStringLiteral("CSVDelimited"));
    layout.Fixed = false;
    if (format.compare(QLatin1String("CSVDelimited"), Qt::CaseInsensitive) == 0) {
        layout.Delimiter = QLatin1Char(',');
    } else if (format.compare(QLatin1String("TabDelimited"), Qt::CaseInsensitive) == 0) {
        layout.Delimiter = QLatin1Char('\t');
    } else if (format.compare(QLatin1String("FixedLength"), Qt::CaseInsensitive) == 0) {
        layout.Fixed = true;
    } else {
        // Delimited(;) gives a semicolon. Just one character may stand between the brackets, so
        // Delimited(||) does not match and throws.
        const auto m = QRegularExpression(QStringLiteral("^Delimited\\((.)\\)$"), QRegularExpression::CaseInsensitiveOption).match(format);
        if (!m.hasMatch())
            throw EParserError(QStringLiteral("Unknown text format \"%1\" in %2").arg(format, iniName), 0);
        layout.Delimiter = m.captured(1).at(0);
    }
    const QString quote = ini.ReadString(sec, QStringLiteral("TextDelimiter"), QStringLiteral("\""));
    // A null quote character turns quoting off in readDelimited, where quotes are then ordinary
    // text.
    layout.Quote = quote.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 || quote.isEmpty() ? QChar() : quote.at(0);
    const QString dec = ini.ReadString(sec, QStringLiteral("DecimalSymbol"), QStringLiteral("."));
    layout.DecimalSymbol = dec.isEmpty() ? QLatin1Char('.') : dec.at(0);
    const QString charset = ini.ReadString(sec, QStringLiteral("CharacterSet"), QStringLiteral("ANSI"));
    if (charset.compare(QLatin1String("Unicode"), Qt::CaseInsensitive) == 0)
        layout.Encoding = TEncoding::Unicode();
    else if (charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 || charset == QLatin1String("65001"))
        layout.Encoding = TEncoding::UTF8();
    else
        layout.Encoding = TEncoding::ANSI();
    layout.Columns.clear();
    // Col1="Order Date" Date Width 20
    static const QRegularExpression colRe(
        QStringLiteral("^(?:\"([^\"]*)\"|(\\S+))\\s+(\\S+)(?:\\s+Width\\s+(\\d+))?"), QRegularExpression::CaseInsensitiveOption);
    // Columns are numbered from 1 without gaps: given Col1 and Col3, the loop stops at the empty
    // Col2 and does not reach Col3. Without Col1 the list stays empty, and start() makes the
    // columns from the first record.
    for (int i = 1;; ++i) {
        const QString def = ini.ReadString(sec, QStringLiteral("Col%1").arg(i));
        if (def.isEmpty())
            break;
        // Group 1 is a quoted name, 2 a bare one, 3 the type and 4 the width. For Amount Float,
        // group 2 is Amount, 3 is Float and 4 is empty, which gives width 0.
        const auto m = colRe.match(def);
        const TFieldType type = m.hasMatch() ? schemaIniType(m.captured(3)) : ftUnknown;
        if (type == ftUnknown)
            throw EParserError(QStringLiteral("Invalid column description Col%1=%2 in %3").arg(i).arg(def, iniName), 0);
        layout.Columns.append({m.captured(1).isEmpty() ? m.captured(2) : m.captured(1), type, m.captured(4).toInt()});
    }
    return true;
}

bool readSch(const QString &fileName, TTextTableLayout &layout)
{
    const QFileInfo info(fileName);
    const TIniFile sch(info.dir().filePath(info.completeBaseName() + QStringLiteral(".sch")));
    const QString sec = info.completeBaseName();
    if (!sch.SectionExists(sec))
        return false;
    layout.Fixed = sch.ReadString(sec, QStringLiteral("FILETYPE")).compare(QLatin1String("FIXED"), Qt::CaseInsensitive) == 0;
    const QString sep = sch.ReadString(sec, QStringLiteral("SEPARATOR"), QStringLiteral(","));
    // A separator may be written by its character code: "#9" is a tab, "#32" a blank.
    bool isCode = false;
    const int code = sep.startsWith(QLatin1Char('#')) ? sep.mid(1).toInt(&isCode) : 0;
    // With #9 the code is 9 and the delimiter a tab. A lone # has no number and #200 is out of
    // range, so in both cases the # itself becomes the delimiter.
    if (isCode && code > 0 && code < 128)
        layout.Delimiter = QChar(code);
    else
        layout.Delimiter = sep.isEmpty() ? QLatin1Char('\t') : sep.at(0);
    const QString quote = sch.ReadString(sec, QStringLiteral("QuoteChar"));
    layout.Quote = quote.isEmpty() ? QChar() : quote.at(0);
    layout.HeaderLine = false;
    layout.Encoding = TEncoding::ANSI();
    layout.Columns.clear();
    for (int i = 1;; ++i) {
        // Field1=ID,LONGINT,11,00,00 gives the name ID, a large integer and width 11; further
        // parts are ignored. A missing entry splits into a single empty part, which ends the loop.
        const QStringList parts = sch.ReadString(sec, QStringLiteral("Field%1").arg(i)).split(QLatin1Char(','));
        if (parts.size() < 3)
            break;
        const TFieldType type = schType(parts[1].trimmed());
        if (type == ftUnknown)
            throw EParserError(QStringLiteral("Invalid field description Field%1 in %2").arg(i).arg(sch.FileName()), 0);
        layout.Columns.append({parts[0].trimmed(), type, parts[2].trimmed().toInt()});
    }
    return true;
}

// Splits delimited text into records; quoted fields may hold delimiters,
// doubled quotes and line breaks.
// How far a record could be read from the decoded text.
enum class RecordRead { Complete, Incomplete, None };

// One delimited record from text at pos, empty lines skipped. Incomplete
// when the text ends inside it and more text follows (`last` false); pos
// then stays where the record starts.
RecordRead readDelimited(const QString &text, qsizetype &pos, bool last, QChar delim, QChar quote, QStringList &fields)
{
    fields.clear();
    QString field;
    bool inQuotes = false;
    // Tells a record from an empty line when the current field is empty: a line holding just a
    // pair of quotes is a record with one empty field, while a line with nothing on it is skipped.
    bool any = false;
    const qsizetype n = text.size();
    // Scanning uses its own index, and pos moves only past a finished record or an empty line.
    // After Incomplete the caller can therefore add text and scan the same record again.
    for (qsizetype i = pos; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == quote) {
                // Inside quotes a doubled quote stands for one. When the text ends right after a
                // quote, it can't yet be told whether that quote closes the field or is the first
                // of a pair, so more text is asked for.
                if (i + 1 < n && text.at(i + 1) == quote) {
                    field += c;
                    ++i;
                } else if (i + 1 == n && !last) {
                    return RecordRead::Incomplete;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted part only while the field is still empty; in ab"c it is kept as a
        // character.
        if (!quote.isNull() && c == quote && field.isEmpty()) {
            inQuotes = true;
            any = true;
        } else if (c == delim) {
            fields << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 == n && !last)
                return RecordRead::Incomplete;
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                fields << field;
                pos = i + 1;
                return RecordRead::Complete;
            }
            fields.clear();
            field.clear();
            any = false;
            pos = i + 1;
        } else {
            field += c;
            any = true;
        }
    }
    if (!last)
        return RecordRead::Incomplete;
    pos = n;
    // The last record of the file may lack a line end and still counts.
    if (any || !field.isEmpty()) {
        fields << field;
        return RecordRead::Complete;
    }
    return RecordRead::None;
}

// One fixed-width record (a line, empty lines skipped), cut at the columns'
// widths without the padding that fills them.
RecordRead readFixed(const QString &text, qsizetype &pos, bool last, const QList<TTextColumn> &columns,
                     QStringList &fields)
{
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0 && !last)
            return RecordRead::Incomplete;
        if (end < 0)
            end = n;
        QStringView line = QStringView(text).mid(pos, end - pos);
        pos = end < n ? end + 1 : n;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        fields.clear();
        qsizetype at = 0;
        for (const TTextColumn &c : columns) {
            // With widths 5 and 3, a line of AB, three blanks and 12 gives AB and 12. A line too
            // short for a column yields an empty field, so the number of fields matches the
            // columns.
            QStringView field = at < line.size() ? line.mid(at, c.Width) : QStringView();
            qsizetype size = field.size();
            while (size > 0 && field.at(size - 1) == QLatin1Char(' '))
                --size;
            fields << field.left(size).toString();
            at += c.Width;
        }
        return RecordRead::Complete;
    }
    return last ? RecordRead::None : RecordRead::Incomplete;
}

// The trimmed text is used for tests and conversions, but text columns get the raw value with its
// outer blanks. A blank field becomes an empty string in text columns and null in others. The row
// number counts records, header included, so it can differ from the line in the file.
QVariant convert(const QString &raw, const TTextColumn &col, const TTextTableLayout &layout, int row)
{
    const QString s = raw.trimmed();
    if (s.isEmpty())
        return col.DataType == ftString || col.DataType == ftMemo ? QVariant(QString()) : QVariant();
    bool ok = true;
    QVariant v;
    switch (col.DataType) {
    case ftLargeint:
        v = s.toLongLong(&ok);
        break;
    case ftFloat: {
        QString t = s;
        // With a decimal comma, dots are taken as thousands separators and must go before the
        // comma is replaced: 1.234,56 becomes 1234,56 and then 1234.56.
        if (layout.DecimalSymbol != QLatin1Char('.'))
            t.replace(QLatin1Char('.'), QString()).replace(layout.DecimalSymbol, QLatin1Char('.'));
        v = t.toDouble(&ok);
        break;
    }
    case ftBoolean: {
        // Also the single letters that text exports write for Bit columns.
        const QString t = s.toLower();
        ok = t == QLatin1String("1") || t == QLatin1String("0") || t == QLatin1String("true") || t == QLatin1String("false")
            || t == QLatin1String("-1") || t == QLatin1String("t") || t == QLatin1String("f");
        v = t != QLatin1String("0") && t != QLatin1String("false") && t != QLatin1String("f");
        break;
    }
    case ftDateTime: {
        QDateTime dt;
        if (!layout.DateTimeFormat.isEmpty())
            dt = QDateTime::fromString(s, layout.DateTimeFormat);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
        ok = dt.isValid();
        if (ok)
            v = QDateTimeToDateTime(dt);
        break;
    }
    default:
        v = raw;
    }
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid value for column %2 in row %3").arg(s, col.Name).arg(row));
    return v;
}

} // namespace

bool ReadTextTableSchema(const QString &fileName, TTextTableLayout &layout)
{
    return readSchemaIni(fileName, layout) || readSch(fileName, layout);
}

TTextTableReader::TTextTableReader(const QString &fileName, const TTextTableLayout &layout)
    : m_fileName(fileName), m_layout(layout)
{
    start();
    // Every value checked before the first row is handed out, so that a bad
    // one is reported when the table opens, not half-way through it.
    QVariantList row;
    while (Next(row)) {
    }
    // The check has used up the records, so reading starts over for the caller.
    start();
}

TTextTableReader::~TTextTableReader() = default;

// Back to the first record: the file opened, its encoding found, the
// columns named.
void TTextTableReader::start()
{
    m_file = std::make_unique<QFile>(m_fileName);
    if (!m_file->open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(m_fileName, m_file->errorString()));
    m_bytes = m_file->read(4);
    int preamble = 0;
    m_encoding = TEncoding::DetectBOM(m_bytes, &preamble);
    if (!m_encoding)
        m_encoding = m_layout.Encoding ? m_layout.Encoding : TEncoding::ANSI();
    // Only the byte order mark is dropped. The other bytes of the four already read are data and
    // stay in m_bytes, where readPiece adds to them. A mark found in the file outranks the
    // layout's encoding.
    m_bytes.remove(0, preamble);
    m_text.clear();
    m_pos = 0;
    m_atEnd = false;
    m_record = 0;
    m_pending.reset();
    m_columns = m_layout.Columns;
    QStringList first;
    if (!nextRecord(first))
        return;
    // With columns given by the layout, the header line is read and dropped; its names count only
    // when there are none.
    if (m_layout.HeaderLine) {
        if (m_columns.isEmpty())
            for (const QString &h : first)
                m_columns.append({h.trimmed(), ftString, 255});
    } else {
        // The first record had to be read to learn the number of columns, but it is data, so
        // nextRecord hands it out again.
        m_pending = first;
    }
    if (m_columns.isEmpty())
        for (qsizetype i = 0; i < first.size(); ++i)
            m_columns.append({QStringLiteral("F%1").arg(i + 1), ftString, 255});
}

// Decodes the next piece of the file up to its last line end, after what
// is left of the text; false at the end of the file.
bool TTextTableReader::readPiece()
{
    if (m_atEnd)
        return false;
    m_bytes += m_file->read(1 << 20);
    m_atEnd = m_file->atEnd();
    qsizetype cut = m_bytes.size();
    if (!m_atEnd) {
        // Cut after a line feed, so that no character is split: in UTF-16
        // the feed is a whole code unit, elsewhere its byte is no part of
        // another character.
        const int unit = m_encoding->CodePage() == 1200 || m_encoding->CodePage() == 1201 ? 2 : 1;
        const bool bigEndian = m_encoding->CodePage() == 1201;
        // Without a line feed in the bytes, cut stays 0: nothing is decoded yet and the next call
        // adds more to them.
        cut = 0;
        for (qsizetype i = m_bytes.size() - unit; i >= 0; --i) {
            // UTF-16 units start at even offsets. A feed and a zero byte at an odd offset belong
            // to two different characters, and cutting there would shift all the text after it.
            if (unit == 1 ? m_bytes.at(i) == '\n'
                          : i % 2 == 0 && m_bytes.at(i + (bigEndian ? 1 : 0)) == '\n'
                                && m_bytes.at(i + (bigEndian ? 0 : 1)) == 0) {
                cut = i + unit;
                break;
            }
        }
    }
    // Text before m_pos has been handed out and is dropped; an unfinished record moves to the
    // front, so m_pos must become 0 along with it.
    m_text = m_text.mid(m_pos) + m_encoding->GetString(m_bytes.left(cut));
    m_pos = 0;
    m_bytes.remove(0, cut);
    return true;
}

bool TTextTableReader::nextRecord(QStringList &fields)
{
    if (m_pending) {
        fields = std::move(*m_pending);
        m_pending.reset();
        return true;
    }
    for (;;) {
        // The text is final only when the file is at its end and no undecoded bytes are left.
        // Until then an unfinished record means that more must be read.
        const bool last = m_atEnd && m_bytes.isEmpty();
        const RecordRead read = m_layout.Fixed
                                    ? readFixed(m_text, m_pos, last, m_columns, fields)
                                    : readDelimited(m_text, m_pos, last, m_layout.Delimiter, m_layout.Quote, fields);
        if (read == RecordRead::Complete) {
            ++m_record;
            return true;
        }
        if (read == RecordRead::None || !readPiece())
            return false;
    }
}

bool TTextTableReader::Next(QVariantList &row)
{
    QStringList fields;
    if (!nextRecord(fields))
        return false;
    row.clear();
    row.reserve(m_columns.size());
    // A row has one value for each column: missing fields become null, and surplus ones are
    // ignored.
    for (qsizetype c = 0; c < m_columns.size(); ++c)
        row << (c < fields.size() ? convert(fields[c], m_columns[c], m_layout, m_record) : QVariant());
    return true;
}

// Shares its position with Next: the first call collects the rows not yet handed out and leaves
// none for Next. Later calls return the same list, which stays in memory with the reader.
const QList<QVariantList> &TTextTableReader::Rows()
{
    if (!m_rowsRead) {
        m_rowsRead = true;
        QVariantList row;
        while (Next(row))
            m_rows << row;
    }
    return m_rows;
}

} // namespace tabulix
