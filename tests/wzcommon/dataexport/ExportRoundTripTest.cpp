// A table that is hard to export, written by every data exporter and read
// back by independent readers (Python's csv and json, ElementTree and
// xmllint, html5lib, openpyxl, dbfread, the sqlite3 shell, pdftotext, and
// LibreOffice for the binary sheets and the RTF document), value by value.
// What came back exactly is counted per format and column, and the counts
// are checked against what each format can hold. The readers live in
// tests/fixtures/dataexport/roundtrip/read_back.py.

#include "ExportTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "tests/wzcommon/documents/ToolRun.h"
#include "wzcommon/dataexport/wzExportDBF.h"
#include "wzcommon/dataexport/wzExportExcelXML.h"
#include "wzcommon/dataexport/wzExportHTML.h"
#include "wzcommon/dataexport/wzExportJSON.h"
#include "wzcommon/dataexport/wzExportODS.h"
#include "wzcommon/dataexport/wzExportPDF.h"
#include "wzcommon/dataexport/wzExportRTF.h"
#include "wzcommon/dataexport/wzExportSQL.h"
#include "wzcommon/dataexport/wzExportSylk.h"
#include "wzcommon/dataexport/wzExportText.h"
#include "wzcommon/dataexport/wzExportXLS.h"
#include "wzcommon/dataexport/wzExportXLSX.h"
#include "wzcommon/dataexport/wzExportXML.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <iostream>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The first 60 rows are the small table; the large one goes on to 2,000
// rows with a 40,000-character memo every 300 rows and a few empty texts.
constexpr int kRows = 60;
constexpr int kLargeRows = 2000;

struct HardColumn {
    const char *name;
    TFieldType type;
    int size;
    const char *kind; // how the reader compares: int, float, text, bool, date, datetime, time
};

const HardColumn kColumns[] = {
    {"id", ftInteger, 0, "int"}, {"i32", ftInteger, 0, "int"}, {"i64", ftLargeint, 0, "int"},
    {"f", ftFloat, 0, "float"},  {"t", ftString, 60, "text"},  {"m", ftMemo, 0, "text"},
    {"b", ftBoolean, 0, "bool"}, {"d", ftDate, 0, "date"},     {"dt", ftDateTime, 0, "datetime"},
    {"tm", ftTime, 0, "time"},
};
constexpr int kColumnCount = int(std::size(kColumns));

// The value of a cell and its text as the reader compares it; row r has a
// null in column r % 10 (never in id).
QVariant hardValue(int row, int col, QString &canonical)
{
    if (col > 0 && row % kColumnCount == col) {
        canonical.clear();
        return QVariant();
    }
    const auto pick = [row](const auto &list) { return list[size_t(row) % std::size(list)]; };
    switch (col) {
    case 0: canonical = QString::number(row + 1); return row + 1;
    case 1: {
        const qint32 v = pick(std::array<qint32, 5>{2147483647, -2147483647 - 1, 0, -1, 123456789});
        canonical = QString::number(v);
        return v;
    }
    case 2: {
        const qint64 v = pick(std::array<qint64, 5>{9223372036854775807LL, -9223372036854775807LL - 1,
                                                    9007199254740993LL, -9007199254740993LL, 0});
        canonical = QString::number(v);
        return v;
    }
    case 3: {
        const double v = pick(std::array<double, 6>{1e300, -1e-300, 0.1, -2.5, 3.141592653589793, 1e15 + 0.25});
        canonical = QString::number(v, 'g', 17);
        return v;
    }
    case 4: {
        if (row >= kRows && row % 50 == 7) {
            canonical.clear();
            return QString(QLatin1String(""));
        }
        const QString v = pick(
            std::array<QString, 7>{QStringLiteral("plain"), QStringLiteral("quote \" and ' and ;,|\ttab"),
                                   QStringLiteral("crlf\r\nlf\ncr\rend"), QStringLiteral("ctl \x01\x1f end"),
                                   QString::fromUtf8("emoji \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"),
                                   QString::fromUtf8("עברית العربية"), QString::fromUtf8("Ünïcödé €")});
        canonical = v;
        return v;
    }
    case 5: {
        QString longText;
        for (int i = 0; longText.size() < 40000; ++i)
            longText += QStringLiteral("line %1 of a long memo\r\n").arg(i);
        if (row >= kRows && row % 3 == 0 && row % 300 != 0) {
            canonical = QStringLiteral("memo %1").arg(row);
            return canonical;
        }
        const QString v = pick(std::array<QString, 3>{longText, QStringLiteral("short"), QStringLiteral("a\r\nb")});
        canonical = v;
        return v;
    }
    case 6: canonical = row % 2 == 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); return row % 2 == 0;
    case 7: {
        const QDate v = pick(std::array<QDate, 5>{QDate(1, 1, 1), QDate(99, 12, 31), QDate(1899, 12, 29),
                                                  QDate(1970, 1, 1), QDate(9999, 12, 31)});
        canonical = v.toString(QStringLiteral("yyyy-MM-dd"));
        return v;
    }
    case 8: {
        static const int parts[][7] = {{1800, 1, 1, 6, 0, 0, 250},
                                       {1899, 12, 30, 0, 0, 0, 0},
                                       {2024, 2, 29, 23, 59, 59, 999},
                                       {1, 1, 1, 12, 0, 0, 0},
                                       {9999, 12, 31, 23, 59, 59, 999}};
        const int *p = parts[row % 5];
        canonical = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                        .arg(p[0], 4, 10, QLatin1Char('0'))
                        .arg(p[1], 2, 10, QLatin1Char('0'))
                        .arg(p[2], 2, 10, QLatin1Char('0'))
                        .arg(p[3], 2, 10, QLatin1Char('0'))
                        .arg(p[4], 2, 10, QLatin1Char('0'))
                        .arg(p[5], 2, 10, QLatin1Char('0'))
                        .arg(p[6], 3, 10, QLatin1Char('0'));
        return EncodeDateTime(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
    }
    default: {
        static const int parts[][4] = {{0, 0, 0, 0}, {12, 34, 56, 789}, {23, 59, 59, 999}};
        const int *p = parts[row % 3];
        canonical = QStringLiteral("%1:%2:%3.%4")
                        .arg(p[0], 2, 10, QLatin1Char('0'))
                        .arg(p[1], 2, 10, QLatin1Char('0'))
                        .arg(p[2], 2, 10, QLatin1Char('0'))
                        .arg(p[3], 3, 10, QLatin1Char('0'));
        return EncodeTime(p[0], p[1], p[2], p[3]);
    }
    }
}

// The table of the given rows, and what the readers must find, as JSON for
// the reader.
std::unique_ptr<TMemDataSet> hardTable(int rowCount, QByteArray &expected)
{
    std::vector<ColumnSpec> columns;
    QJsonArray names;
    QJsonArray kinds;
    for (const HardColumn &c : kColumns) {
        columns.push_back({QString::fromLatin1(c.name), c.type, c.size});
        names.append(QString::fromLatin1(c.name));
        kinds.append(QString::fromLatin1(c.kind));
    }
    QList<QVariantList> rows;
    QJsonArray want;
    for (int r = 0; r < rowCount; ++r) {
        QVariantList row;
        QJsonArray line;
        for (int c = 0; c < kColumnCount; ++c) {
            QString canonical;
            const QVariant v = hardValue(r, c, canonical);
            row << v;
            line.append(v.isValid() ? QJsonValue(canonical) : QJsonValue());
        }
        rows << row;
        want.append(line);
    }
    expected = QJsonDocument(QJsonObject{{QStringLiteral("names"), names},
                                         {QStringLiteral("kinds"), kinds},
                                         {QStringLiteral("rows"), want}})
                   .toJson(QJsonDocument::Compact);
    return memTable(columns, rows);
}

// One round trip: the exported table and the files the readers check, as
// "name=reader=path".
struct RoundTrip {
    QTemporaryDir dir;
    std::unique_ptr<TMemDataSet> table;
    QString want;
    QStringList specs;

    explicit RoundTrip(int rowCount)
    {
        QByteArray expected;
        table = hardTable(rowCount, expected);
        want = dir.filePath(QStringLiteral("want.json"));
        QFile file(want);
        if (file.open(QIODevice::WriteOnly))
            file.write(expected);
    }

    // Exports the table into a file of the folder; the file is read by the
    // named reader.
    void run(const QString &name, TWZExport &e, const QString &file, const QString &reader)
    {
        table->First();
        const QString failure = exportToFile(e, *table, dir.filePath(file));
        EXPECT_EQ(failure, QString()) << name.toStdString();
        add(name, reader, dir.filePath(file));
    }
    void add(const QString &name, const QString &reader, const QString &path)
    {
        specs << name + u'=' + reader + u'=' + path;
    }

    // What the readers found, per format; every format named must be
    // there, with these exact values per column (id i32 i64 f t m b d dt
    // tm). Prints the counts and the values that did not come back.
    void expectExact(const QMap<QString, QList<int>> &exact, int rowCount)
    {
        const ToolRun r = runTool(QStringLiteral("/usr/bin/python3"),
                                  QStringList{fixturePath(QStringLiteral("dataexport/roundtrip/read_back.py")), want}
                                      + specs);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject result = QJsonDocument::fromJson(r.out).object();
        ASSERT_EQ(result.keys(), exact.keys()) << r.out.left(2000).toStdString();
        for (auto it = result.begin(); it != result.end(); ++it) {
            const QJsonObject f = it.value().toObject();
            EXPECT_FALSE(f.contains(QStringLiteral("error")))
                << it.key().toStdString() << ": " << f[QStringLiteral("error")].toString().toStdString();
            QStringList columns;
            QList<int> got;
            const QJsonArray counts = f[QStringLiteral("columns")].toArray();
            for (int c = 0; c < kColumnCount; ++c) {
                columns << QStringLiteral("%1 %2").arg(QLatin1String(kColumns[c].name)).arg(counts.at(c).toInt());
                got << counts.at(c).toInt();
            }
            EXPECT_EQ(got, exact.value(it.key())) << it.key().toStdString();
            std::cout << it.key().toStdString() << ": rows " << f[QStringLiteral("rows")].toInt() << "/" << rowCount
                      << ", values " << f[QStringLiteral("values")].toInt() << "/" << rowCount * kColumnCount
                      << ", records read " << f[QStringLiteral("read")].toInt() << " ("
                      << columns.join(QStringLiteral(", ")).toStdString() << ")\n";
            const QJsonArray misses = f[QStringLiteral("misses")].toArray();
            for (qsizetype i = 0; i < misses.size() && i < 60; ++i)
                std::cout << "  " << QJsonDocument(misses.at(i).toArray()).toJson(QJsonDocument::Compact).toStdString()
                          << "\n";
        }
    }
};

// The options a user sets for data that is read again: UTF-8, memos, and
// dates and times in ISO form with milliseconds.
void dataOptions(TWZExport &e)
{
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    e.SetIncludeMemo(true);
    e.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    e.SetTimeFormat(QStringLiteral("hh:nn:ss.zzz"));
    e.SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"));
}

} // namespace

TEST(ExportRoundTripInterop, HardTableComesBackPerFormat)
{
    RoundTrip trip(kRows);
    const auto run = [&](const QString &name, TWZExport &e, const QString &file, const QString &reader) {
        e.SetExportMode(emReplaceInsert);
        trip.run(name, e, file, reader);
    };
    TWZExport2Xlsx xlsx;
    run(QStringLiteral("XLSX"), xlsx, QStringLiteral("hard.xlsx"), QStringLiteral("xlsx"));
    TWZExport2Ods ods;
    run(QStringLiteral("ODS"), ods, QStringLiteral("hard.ods"), QStringLiteral("ods"));
    for (const TdBaseVersion version : {dBaseIII, dFoxPro, dBaseVII}) {
        TWZExport2DBF dbf;
        dbf.SetVersion(version);
        dbf.SetEncoding(QStringLiteral("windows-1252"));
        dbf.SetLanguageID(87); // ANSI: the texts are written in the table's own code page
        dbf.SetErrorHandlingType(ehtIgnore);
        const QString name = version == dBaseIII  ? QStringLiteral("dBaseIII")
                             : version == dFoxPro ? QStringLiteral("FoxPro")
                                                  : QStringLiteral("dBaseVII");
        run(name, dbf, QStringLiteral("hard%1.dbf").arg(int(version)), QStringLiteral("dbf:cp1252"));
    }
    TWZExport2SQL sql;
    sql.SetTargetDBType(ddSQLite);
    sql.SetTableName(QStringLiteral("hard"));
    sql.SetAddDDL(true);
    sql.SetIncludeMemo(true);
    sql.SetEncoding(QStringLiteral("UTF-8"));
    sql.SetIncludeBOM(false);
    sql.SetExportMode(emReplaceInsert);
    const QString script = trip.dir.filePath(QStringLiteral("hard.sql"));
    trip.table->First();
    ASSERT_EQ(exportToFile(sql, *trip.table, script), QString());
    const QString db = trip.dir.filePath(QStringLiteral("hard.sqlite"));
    const ToolRun shell = runTool(QStringLiteral("sqlite3"), {db, QStringLiteral(".read '%1'").arg(script)});
    ASSERT_EQ(shell.exitCode, 0) << shell.err.toStdString();
    trip.add(QStringLiteral("SQLite script"), QStringLiteral("sqlite"), db);

    // Exact values per column (id i32 i64 f t m b d dt tm) of 60 rows; six
    // rows hold a null in each column but id. What falls short is what the
    // format cannot hold:
    // - the sheets drop the control characters XML cannot carry (8 texts),
    //   cut the 40,000-character memos to the 32,767 characters of a cell
    //   (18), and a null text is an empty text (6 in XLSX); the XLSX
    //   serial 0 (1899-12-30 00:00) reads back as a time (12);
    // - the dBase tables are 8-bit (cp1252 here: no emoji, Hebrew or
    //   Arabic); dBase III and FoxPro keep 9 decimals in N(20,9) and skip,
    //   under the error policy, the records whose real does not fit its 20
    //   places (1e300 and 1e15 + 0.25, 18 records); dBase III keeps
    //   date-times and times as texts. Level 7 keeps every real whole in
    //   its binary double column, but its binary columns have no null (a
    //   null integer or real reads back as 0, 6 each), and dbfread takes
    //   its memo blocks for 512 bytes where the header says 1024.
    trip.expectExact(
        {
            {QStringLiteral("SQLite script"), {60, 60, 60, 60, 60, 60, 60, 60, 60, 60}},
            {QStringLiteral("XLSX"), {60, 60, 60, 60, 46, 36, 60, 60, 48, 60}},
            {QStringLiteral("ODS"), {60, 60, 60, 60, 52, 42, 60, 60, 60, 60}},
            {QStringLiteral("FoxPro"), {42, 42, 42, 24, 29, 42, 42, 42, 42, 42}},
            {QStringLiteral("dBaseIII"), {42, 42, 42, 24, 25, 42, 42, 42, 4, 4}},
            {QStringLiteral("dBaseVII"), {60, 54, 60, 54, 40, 6, 60, 60, 60, 60}},
        },
        kRows);
}

// The text formats over the large table, in the options a user picks for
// data: CSV, JSON, the three XML layouts, the Excel XML sheet and HTML.
TEST(ExportRoundTripInterop, TextFormatsComeBackPerFormat)
{
    RoundTrip trip(kLargeRows);
    TWZExport2Text csv;
    dataOptions(csv);
    csv.SetSeparator(QStringLiteral(","));
    trip.run(QStringLiteral("CSV"), csv, QStringLiteral("hard.csv"), QStringLiteral("csv"));
    TWZExport2JSON json;
    dataOptions(json);
    trip.run(QStringLiteral("JSON"), json, QStringLiteral("hard.json"), QStringLiteral("json"));
    for (const int schema : {0, 1, 2}) {
        TWZExport2XML xml;
        dataOptions(xml);
        xml.SetXMLSchema(schema);
        xml.SetXMLUseCData(schema == 0);
        trip.run(QStringLiteral("XML %1").arg(schema), xml, QStringLiteral("hard%1.xml").arg(schema),
                 QStringLiteral("xml"));
    }
    TWZExport2ExcelXML excel;
    dataOptions(excel);
    trip.run(QStringLiteral("Excel XML"), excel, QStringLiteral("hard-excel.xml"), QStringLiteral("excelxml"));
    TWZExport2HTML html;
    dataOptions(html);
    trip.run(QStringLiteral("HTML"), html, QStringLiteral("hard.html"), QStringLiteral("html"));

    // Exact values per column (id i32 i64 f t m b d dt tm) of 2,000 rows;
    // 200 rows hold a null in each column but id, and 38 an empty text.
    // What falls short is what the format cannot hold:
    // - CSV writes a null and an empty text alike (38);
    // - XML 1.0 cannot carry the control characters U+0001 and U+001F (251
    //   texts); in the record layouts a null and an empty text are both an
    //   empty element (38), in the data packet both an empty attribute (200
    //   null texts and 200 null memos);
    // - HTML holds no line-end kinds: CR LF, LF and a lone CR all read back
    //   as LF (252 texts, 623 memos); an empty cell holds a no-break space,
    //   so an empty text reads as null (38); reals are shown as their
    //   15-digit text (600), as on the screen.
    trip.expectExact(
        {
            {QStringLiteral("CSV"), {2000, 2000, 2000, 2000, 1962, 2000, 2000, 2000, 2000, 2000}},
            {QStringLiteral("JSON"), {2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000}},
            {QStringLiteral("XML 0"), {2000, 2000, 2000, 2000, 1711, 2000, 2000, 2000, 2000, 2000}},
            {QStringLiteral("XML 1"), {2000, 2000, 2000, 2000, 1549, 1800, 2000, 2000, 2000, 2000}},
            {QStringLiteral("XML 2"), {2000, 2000, 2000, 2000, 1711, 2000, 2000, 2000, 2000, 2000}},
            {QStringLiteral("Excel XML"), {2000, 2000, 2000, 2000, 1749, 2000, 2000, 2000, 2000, 2000}},
            {QStringLiteral("HTML"), {2000, 2000, 2000, 1400, 1710, 1377, 2000, 2000, 2000, 2000}},
        },
        kLargeRows);
}

// The binary sheets (XLS, SYLK) and the RTF document over the large table,
// read by LibreOffice, which saves them as ODF for the reader.
TEST(ExportRoundTripOfficeInterop, SheetsAndDocumentsComeBackPerFormat)
{
    RoundTrip trip(kLargeRows);
    const auto throughOffice = [&](const QString &name, TWZExport &e, const QString &file, const QString &to) {
        trip.table->First();
        const QString path = trip.dir.filePath(file);
        ASSERT_EQ(exportToFile(e, *trip.table, path), QString()) << name.toStdString();
        const OfficeConversion c = convertWithOffice(path, to, trip.dir.filePath(name));
        ASSERT_TRUE(c.ok) << name.toStdString() << ": " << c.log.toStdString();
        trip.add(name, QStringLiteral("odf"), c.outputFile);
    };
    TWZExport2XLS xls;
    dataOptions(xls);
    throughOffice(QStringLiteral("XLS"), xls, QStringLiteral("hard.xls"), QStringLiteral("ods"));
    TWZExport2Sylk sylk;
    dataOptions(sylk);
    throughOffice(QStringLiteral("SYLK"), sylk, QStringLiteral("hard.slk"), QStringLiteral("ods"));
    TWZExport2RTF rtf;
    dataOptions(rtf);
    throughOffice(QStringLiteral("RTF"), rtf, QStringLiteral("hard.rtf"), QStringLiteral("odt"));

    // Exact values per column (id i32 i64 f t m b d dt tm) of 2,000 rows.
    // LibreOffice keeps no carriage return in a cell (CR LF and a lone CR
    // read back as LF: 252 texts, 623 memos) and drops the control
    // characters (251), and it saves a real with 15 digits, so the reals
    // that need more (600) do not come back through it whatever the file
    // held. Beyond that:
    // - XLS text cells are 8-bit ANSI (cp1252: no Hebrew, Arabic or emoji,
    //   503), a cell holds 32,767 characters (the long memos), and an empty
    //   text cell reads as an empty cell (38);
    // - SYLK, in UTF-8 here, loses only what LibreOffice does and the empty
    //   texts;
    // - RTF writes a null as an empty cell, which reads as an empty text
    //   (200 texts, 200 memos), and shows reals as their 15-digit text.
    trip.expectExact(
        {
            {QStringLiteral("XLS"), {2000, 2000, 2000, 1400, 956, 1377, 2000, 2000, 2000, 2000}},
            {QStringLiteral("SYLK"), {2000, 2000, 2000, 1400, 1459, 1377, 2000, 2000, 2000, 2000}},
            {QStringLiteral("RTF"), {2000, 2000, 2000, 1400, 1297, 1177, 2000, 2000, 2000, 2000}},
        },
        kLargeRows);
}

// The PDF table over the large table with Unicode text, read by pdftotext
// with the place of every word. The ten columns do not fit across a page,
// so the table goes into two files, as a user leaves columns out: the
// numbers, dates and times in one, the texts in the other.
TEST(ExportRoundTripInterop, PdfComesBack)
{
    RoundTrip trip(kLargeRows);
    QStringList files;
    for (const QStringList &columns :
         {QStringList{"id", "i32", "i64", "f", "b", "d", "dt", "tm"}, QStringList{"id", "t", "m"}}) {
        TWZExport2PDF pdf;
        dataOptions(pdf);
        pdf.SetTextToUnicode(true);
        pdf.SetSrcDataset(trip.table.get());
        pdf.CheckMappings();
        for (int i = pdf.Mappings()->Count() - 1; i >= 0; --i)
            if (!columns.contains(pdf.Mappings()->GetItem(i)->SrcFieldName()))
                pdf.Mappings()->Delete(i);
        const QString file = trip.dir.filePath(QStringLiteral("hard-%1.pdf").arg(columns.size()));
        trip.table->First();
        EXPECT_EQ(exportToFile(pdf, *trip.table, file), QString());
        files << file;
    }
    trip.add(QStringLiteral("PDF"), QStringLiteral("pdf"), files.join(QLatin1Char('|')));
    // Exact values per column (id i32 i64 f t m b d dt tm) of 2,000 rows,
    // a text being exact when it has the same words. Falling short:
    // - the control characters are not drawn (251 texts; U+1D11E, which
    //   no installed font has, is drawn as a box and kept as text); an
    //   empty text is an empty cell (38); reals are shown as their
    //   15-digit text (600);
    // - a value wider than its column wraps inside it: the 64-bit integers
    //   do not fit the 75-point number column and read back as two pieces
    //   (1,400); each piece stays inside its column, so the 32-bit column
    //   beside it comes back whole.
    trip.expectExact({{QStringLiteral("PDF"), {2000, 2000, 600, 1400, 1711, 2000, 2000, 2000, 2000, 2000}}},
                     kLargeRows);
}
