// Values that the table, sheet, XML and script exporters used to change, drop
// or make unloadable, each on the smallest table that showed it, judged by an
// independent reader: python3-dbfread, openpyxl, Python's XML parser, the
// sqlite3 shell, psql and the mariadb client.

#include "ExportTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "tests/platform/data/DbFixture.h"
#include "tests/wzcommon/documents/ToolRun.h"
#include "wzcommon/dataexport/wzExportDBF.h"
#include "wzcommon/dataexport/wzExportExcelXML.h"
#include "wzcommon/dataexport/wzExportJSON.h"
#include "wzcommon/dataexport/wzExportODS.h"
#include "wzcommon/dataexport/wzExportSQL.h"
#include "wzcommon/dataexport/wzExportText.h"
#include "wzcommon/dataexport/wzExportXLSX.h"
#include "wzcommon/dataexport/wzExportXML.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A reader's rows as JSON: every value a text (integers keep all their
// places that way), null for a missing value.
QList<QStringList> readRows(const char *script, const QStringList &args, QString *error = nullptr)
{
    const ToolRun r = runTool(QStringLiteral("/usr/bin/python3"),
                              QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    if (error)
        *error = QString::fromUtf8(r.err);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(r.out).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << (cell.isNull() ? QStringLiteral("<null>") : cell.toString());
        rows << cells;
    }
    return rows;
}

const char *const kPythonValues = R"PY(
import datetime, decimal
def text(v):
    if v is None:
        return None
    if isinstance(v, bool):
        return "TRUE" if v else "FALSE"
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    if isinstance(v, float):
        return repr(v)
    return str(v)
)PY";

// The records of a dBase table as dbfread reads them.
QList<QStringList> dbfRows(const QString &file)
{
    static const QByteArray script = QByteArray(kPythonValues) + R"PY(
import json, sys
from dbfread import DBF
t = DBF(sys.argv[1], encoding="cp437", char_decode_errors="strict")
print(json.dumps([[text(v) for v in r.values()] for r in t]))
)PY";
    return readRows(script.constData(), {file});
}

// The rows of a workbook's first sheet as openpyxl reads them.
QList<QStringList> xlsxRows(const QString &file)
{
    static const QByteArray script = QByteArray(kPythonValues) + R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([[text(c) for c in r] for r in ws.iter_rows(values_only=True)]))
)PY";
    return readRows(script.constData(), {file});
}

// The cells of a spreadsheet's first table as Python's XML parser reads
// content.xml: its value type and value (or nothing) and its text.
QList<QStringList> odsRows(const QString &file)
{
    static const char *const script = R"PY(
import json, sys, zipfile
import xml.etree.ElementTree as ET
T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
O = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
X = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("content.xml"))
rows = []
for row in root.iter(T + "table-row"):
    cells = []
    for c in row.findall(T + "table-cell"):
        kind = c.get(O + "value-type")
        value = c.get(O + "boolean-value") or c.get(O + "date-value") or c.get(O + "value")
        shown = "\n".join("".join(p.itertext()) for p in c.findall(X + "p"))
        cells.append(None if kind is None and not shown else "%s:%s:%s" % (kind, value, shown))
    rows.append(cells)
print(json.dumps(rows))
)PY";
    return readRows(script, {file});
}

// Every text and attribute value of an XML document in document order, as
// Python's XML parser reads it.
QStringList xmlTexts(const QString &file)
{
    static const char *const script = R"PY(
import json, sys
import xml.etree.ElementTree as ET
out = []
for e in ET.parse(sys.argv[1]).iter():
    out.extend(e.attrib.values())
    if e.text and e.text.strip():
        out.append(e.text)
print(json.dumps([out]))
)PY";
    const QList<QStringList> rows = readRows(script, {file});
    return rows.value(0);
}

// Exports into a file; the failure message, also of a run that stopped
// with an exception, empty when it worked.
QString exportFile(TWZExport &e, TDataSet &ds, const QString &file)
{
    e.SetExportMode(emReplaceInsert);
    try {
        return exportToFile(e, ds, file);
    } catch (const Exception &error) {
        return error.message();
    }
}

std::string joined(const QStringList &cells)
{
    return cells.join(QLatin1Char('|')).toStdString();
}

std::string joined(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << row.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// dBase character cells are padded from a copy that lives as long as the
// cell: an empty text, a null and a full text come back as they were at
// every level (empty texts used to get stray heap bytes, and the levels
// with memos aborted under the allocator's checks).
TEST(ExportValuesInterop, DbfCharacterCellsHoldTheirTexts)
{
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("name"), ftString, 10}, {QStringLiteral("note"), ftMemo}},
                       {{QString(), QStringLiteral("a memo")},
                        {QVariant(), QVariant()},
                        {QStringLiteral("abcdefghij"), QStringLiteral("second")},
                        {QStringLiteral("x"), QString(3000, QLatin1Char('m'))}});
    for (const TdBaseVersion version : {dBaseIII, dBaseIV, dBaseV, dFoxPro, dBaseVII}) {
        SCOPED_TRACE(int(version));
        TWZExport2DBF e;
        e.SetVersion(version);
        const QString file = dir.filePath(QStringLiteral("c%1.dbf").arg(int(version)));
        ASSERT_EQ(exportFile(e, *ds, file), QString());
        const QList<QStringList> rows = dbfRows(file);
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(rows.at(0).value(0), QString());
        EXPECT_EQ(rows.at(1).value(0), QString());
        EXPECT_EQ(rows.at(2).value(0), QStringLiteral("abcdefghij"));
        EXPECT_EQ(rows.at(3).value(0), QStringLiteral("x"));
        if (version == dBaseIII || version == dFoxPro) { // the memo files dbfread reads
            EXPECT_EQ(rows.at(0).value(1), QStringLiteral("a memo"));
            EXPECT_EQ(rows.at(3).value(1), QString(3000, QLatin1Char('m')));
        }
    }
}

// Integer columns get integer widths, and 32- and 64-bit values come back
// to the last place at every level; a value wider than its column fails
// the run with a message that names the column, never stars or a wrap.
TEST(ExportValuesInterop, DbfIntegersKeepEveryPlace)
{
    QTemporaryDir dir;
    const std::vector<ColumnSpec> columns = {{QStringLiteral("i"), ftInteger}, {QStringLiteral("b"), ftLargeint}};
    auto ds = memTable(columns, {{2147483647, qint64(9007199254740993LL)},
                                 {-2147483647 - 1, qint64(-999999999999999999LL)},
                                 {0, qint64(2147483648LL)},
                                 {QVariant(), QVariant()}});
    for (const TdBaseVersion version : {dBaseIII, dBaseIV, dFoxPro, dBaseVII}) {
        SCOPED_TRACE(int(version));
        TWZExport2DBF e;
        e.SetVersion(version);
        const QString file = dir.filePath(QStringLiteral("i%1.dbf").arg(int(version)));
        ASSERT_EQ(exportFile(e, *ds, file), QString());
        const QList<QStringList> rows = dbfRows(file);
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(rows.at(0), (QStringList{QStringLiteral("2147483647"), QStringLiteral("9007199254740993")}));
        EXPECT_EQ(rows.at(1), (QStringList{QStringLiteral("-2147483648"), QStringLiteral("-999999999999999999")}));
        EXPECT_EQ(rows.at(2), (QStringList{QStringLiteral("0"), QStringLiteral("2147483648")}));
        if (version != dBaseVII) { // level 7's binary integers have no null
            EXPECT_EQ(rows.at(3), (QStringList{QStringLiteral("<null>"), QStringLiteral("<null>")}));
        }
    }

    // The largest 64-bit values take 20 places, in every version.
    auto wide = memTable(columns, {{1, qint64(9223372036854775807LL)}, {2, qint64(-9223372036854775807LL - 1)}});
    for (const TdBaseVersion version : {dBaseIII, dBaseIV, dFoxPro, dBaseVII}) {
        SCOPED_TRACE(int(version));
        TWZExport2DBF e;
        e.SetVersion(version);
        const QString file = dir.filePath(QStringLiteral("w%1.dbf").arg(int(version)));
        ASSERT_EQ(exportFile(e, *wide, file), QString());
        const QList<QStringList> rows = dbfRows(file);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows.at(0).value(1), QStringLiteral("9223372036854775807"));
        EXPECT_EQ(rows.at(1).value(1), QStringLiteral("-9223372036854775808"));
    }

    // A value beyond a 32-bit binary column fails its record under the
    // error policy; the other records are written.
    TFieldMappings mappings;
    mappings.AddEx(QStringLiteral("b"), QStringLiteral("B"), {}, ftInteger, 0, 0, false, false, false, {}, {}, {}, {},
                   {}, {});
    TWZExport2DBF narrow;
    narrow.SetVersion(dBaseVII);
    narrow.SetMappings(&mappings);
    narrow.SetErrorHandlingType(ehtIgnore);
    auto mixed = memTable(columns, {{1, qint64(5)}, {2, qint64(2147483648LL)}, {3, qint64(-7)}});
    const QString file = dir.filePath(QStringLiteral("narrow.dbf"));
    ASSERT_EQ(exportFile(narrow, *mixed, file), QString());
    EXPECT_EQ(joined(dbfRows(file)), "5\n-7");
}

// FoxPro's date-times before 1899-12-30 keep their day and time.
TEST(ExportValuesInterop, DbfDateTimesBeforeTheEpoch)
{
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("at"), ftDateTime}}, {{EncodeDateTime(1800, 1, 1, 6, 0, 0, 0)},
                                                              {EncodeDateTime(1899, 12, 29, 23, 59, 59, 0)},
                                                              {EncodeDateTime(1, 1, 1, 12, 30, 0, 0)},
                                                              {EncodeDateTime(2024, 2, 29, 18, 0, 0, 0)}});
    TWZExport2DBF e;
    e.SetVersion(dFoxPro);
    const QString file = dir.filePath(QStringLiteral("t.dbf"));
    ASSERT_EQ(exportFile(e, *ds, file), QString());
    EXPECT_EQ(joined(dbfRows(file)), "1800-01-01T06:00:00\n1899-12-29T23:59:59\n0001-01-01T12:30:00\n"
                                     "2024-02-29T18:00:00");
}

// Sheets: a null boolean is an empty cell, date-times before 1899-12-30
// keep their time, and a carriage return inside a text survives the XML.
TEST(ExportValuesInterop, SheetsKeepNullBooleansOldDatesAndCarriageReturns)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("a\r\nb\rc\nd");
    auto ds = memTable({{QStringLiteral("ok"), ftBoolean},
                        {QStringLiteral("at"), ftDateTime},
                        {QStringLiteral("note"), ftString, 20}},
                       {{true, EncodeDateTime(1800, 1, 1, 6, 0, 0, 0), text},
                        {QVariant(), EncodeDateTime(1899, 12, 29, 18, 0, 0, 0), QVariant()},
                        {false, EncodeDateTime(2024, 3, 5, 6, 0, 0, 0), QStringLiteral("x")}});

    TWZExport2Xlsx xlsx;
    const QString book = dir.filePath(QStringLiteral("v.xlsx"));
    ASSERT_EQ(exportFile(xlsx, *ds, book), QString());
    const QList<QStringList> rows = xlsxRows(book);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(joined(rows.at(1)), joined({QStringLiteral("TRUE"), QStringLiteral("1800-01-01T06:00:00"), text}));
    // A null text is an empty text here, as in every sheet.
    EXPECT_EQ(joined(rows.at(2)), "<null>|1899-12-29T18:00:00|");
    EXPECT_EQ(rows.at(3).value(0), QStringLiteral("FALSE"));

    TWZExport2Ods ods;
    const QString sheet = dir.filePath(QStringLiteral("v.ods"));
    ASSERT_EQ(exportFile(ods, *ds, sheet), QString());
    const QList<QStringList> cells = odsRows(sheet);
    ASSERT_GE(cells.size(), 4);
    EXPECT_TRUE(cells.at(1).value(0).startsWith(QLatin1String("boolean:true:"))) << cells.at(1).value(0).toStdString();
    EXPECT_TRUE(cells.at(1).value(1).startsWith(QLatin1String("date:1800-01-01T06:00:00")));
    EXPECT_EQ(cells.at(1).value(2), QStringLiteral("string:None:") + text);
    EXPECT_EQ(cells.at(2).value(0), QStringLiteral("<null>"));
    EXPECT_TRUE(cells.at(3).value(0).startsWith(QLatin1String("boolean:false:")));
}

// XML documents: a carriage return comes back in every schema, in CDATA
// too, and in the spreadsheet XML; years before 1000 keep four digits.
TEST(ExportValuesInterop, XmlKeepsCarriageReturnsAndShortYears)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("a\r\nb\rc");
    auto ds = memTable({{QStringLiteral("note"), ftString, 20}, {QStringLiteral("day"), ftDateTime}},
                       {{text, EncodeDateTime(99, 1, 1, 0, 0, 0, 0)}});
    for (int schema = 0; schema <= 2; ++schema) {
        for (const bool cdata : {false, true}) {
            if (cdata && schema != 0)
                continue;
            SCOPED_TRACE(schema * 10 + int(cdata));
            TWZExport2XML e;
            e.SetXMLSchema(schema);
            e.SetXMLUseCData(cdata);
            e.SetEncoding(QStringLiteral("UTF-8"));
            const QString file = dir.filePath(QStringLiteral("s%1%2.xml").arg(schema).arg(int(cdata)));
            ASSERT_EQ(exportFile(e, *ds, file), QString());
            EXPECT_TRUE(xmlTexts(file).contains(text)) << readFile(file).toStdString();
        }
    }
    TWZExport2ExcelXML excel;
    const QString file = dir.filePath(QStringLiteral("excel.xml"));
    ASSERT_EQ(exportFile(excel, *ds, file), QString());
    const QStringList texts = xmlTexts(file);
    EXPECT_TRUE(texts.contains(text)) << readFile(file).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("0099-01-01T00:00:00.000"))) << readFile(file).toStdString();
}

// Reals keep every place they have in the data formats, read by Python's
// csv, json and XML readers: the 15 digits of a real's text turned pi into
// 3.14159265358979 and 1e15 + 0.25 into 1E15.
TEST(ExportValuesInterop, DataFormatsKeepEveryPlaceOfAReal)
{
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("f"), ftFloat}}, {{3.141592653589793}, {1e15 + 0.25}, {-1e-300}, {0.1}});
    const char *const reader = R"PY(
import csv, json, sys, xml.etree.ElementTree as ET
kind, path = sys.argv[1], sys.argv[2]
if kind == "csv":
    values = [r[0] for r in csv.reader(open(path, newline="", encoding="utf-8-sig"))][1:]
elif kind == "json":
    values = [o["f"] for o in json.loads("[" + open(path, encoding="utf-8-sig").read().strip() + "]")]
elif kind == "xml":
    values = [r.get("f") for r in ET.parse(path).getroot().iter("ROW")]
else:
    S = "{urn:schemas-microsoft-com:office:spreadsheet}"
    values = [d.text for d in ET.parse(path).getroot().iter(S + "Data")][1:]
print(json.dumps([repr(float(v)) for v in values]))
)PY";
    struct Case {
        const char *kind;
        std::function<std::unique_ptr<TWZExport>()> make;
    };
    const Case cases[] = {
        {"csv",
         [] {
             auto e = std::make_unique<TWZExport2Text>();
             e->SetSeparator(QStringLiteral(","));
             return std::unique_ptr<TWZExport>(std::move(e));
         }},
        {"json", [] { return std::unique_ptr<TWZExport>(std::make_unique<TWZExport2JSON>()); }},
        {"xml", [] { return std::unique_ptr<TWZExport>(std::make_unique<TWZExport2XML>()); }},
        {"excelxml", [] { return std::unique_ptr<TWZExport>(std::make_unique<TWZExport2ExcelXML>()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<TWZExport> e = c.make();
        e->SetEncoding(QStringLiteral("UTF-8"));
        const QString file = dir.filePath(QLatin1String(c.kind));
        ds->First();
        ASSERT_EQ(exportFile(*e, *ds, file), QString());
        const ToolRun r = runTool(QStringLiteral("/usr/bin/python3"),
                                  {QStringLiteral("-c"), QString::fromUtf8(reader), QLatin1String(c.kind), file});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << readFile(file).toStdString();
        EXPECT_EQ(r.out.trimmed().toStdString(), R"(["3.141592653589793", "1000000000000000.2", "-1e-300", "0.1"])");
    }
}

// A SQLite script run by the sqlite3 shell gives back texts with CR LF,
// lone CR and LF, and dates before the year 1000 with four digits.
TEST(ExportValuesInterop, SqliteScriptKeepsLineEndsAndShortYears)
{
    QTemporaryDir dir;
    auto ds = memTable(
        {{QStringLiteral("id"), ftInteger}, {QStringLiteral("note"), ftString, 20}, {QStringLiteral("day"), ftDate}},
        {{1, QStringLiteral("a\r\nb"), QDate(99, 1, 1)}, {2, QStringLiteral("c\rd\ne"), QDate(999, 12, 31)}});
    TWZExport2SQL e;
    e.SetTargetDBType(ddSQLite);
    e.SetTableName(QStringLiteral("t"));
    e.SetAddDDL(true);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    const QString script = dir.filePath(QStringLiteral("t.sql"));
    ASSERT_EQ(exportFile(e, *ds, script), QString());
    const QString db = dir.filePath(QStringLiteral("t.sqlite"));
    const ToolRun r = runTool(QStringLiteral("sqlite3"),
                              {db, QStringLiteral(".read '%1'").arg(script),
                               QStringLiteral("select hex(note) || '|' || day from t order by id")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << readFile(script).toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QString::fromLatin1(QByteArray("a\r\nb").toHex().toUpper()) + QStringLiteral("|0099-01-01"),
                           QString::fromLatin1(QByteArray("c\rd\ne").toHex().toUpper())
                               + QStringLiteral("|0999-12-31")}))
        << readFile(script).toStdString();
}

// Scripts for PostgreSQL and MariaDB, run by psql and the mariadb client,
// load midnight times, doubles to 1e300, dates before 1970 and before the
// year 1000, and give them back.
class ExportValuesDb : public testing::TestWithParam<DbServer> {};

TEST_P(ExportValuesDb, ScriptsLoadTheirValues)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("xv"));
    TableGuard guard(db.conn(), table);
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("t"), ftTime},
                        {QStringLiteral("d"), ftFloat},
                        {QStringLiteral("s"), ftTimeStamp},
                        {QStringLiteral("day"), ftDate}},
                       {{1, EncodeTime(0, 0, 0, 0), 1e300, EncodeDateTime(1969, 7, 20, 20, 17, 40, 0), QDate(99, 1, 1)},
                        {2, EncodeTime(23, 59, 59, 0), -2.5e-300, EncodeDateTime(1901, 1, 1, 0, 0, 0, 0),
                         QDate(2024, 2, 29)},
                        {3, EncodeTime(12, 0, 0, 0), 0.1, EncodeDateTime(2100, 1, 1, 1, 2, 3, 0), QDate(1, 1, 1)}});
    TWZExport2SQL e;
    e.SetTargetDBType(db.kind() == DbKind::PostgreSQL ? ddPGSQL : ddMYSQL);
    e.SetTableName(table);
    e.SetAddDDL(true);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script.sql"));
    ASSERT_EQ(exportFile(e, *ds, file), QString());
    const QString script = QString::fromUtf8(readFile(file));
    db.client(script);
    const QString cast = db.kind() == DbKind::PostgreSQL ? QStringLiteral("%1::text") : QStringLiteral("%1");
    const QString concat = db.kind() == DbKind::PostgreSQL ? QStringLiteral("%1 || '|' || %2 || '|' || %3 || '|' || %4")
                                                           : QStringLiteral("concat_ws('|', %1, %2, %3, %4)");
    const QString select = QStringLiteral("select %1 from %2 order by id")
                               .arg(concat.arg(cast.arg(QStringLiteral("t")),
                                               db.kind() == DbKind::PostgreSQL
                                                   ? QStringLiteral("(d = 1e300 or d = -2.5e-300 or d = 0.1)::text")
                                                   : QStringLiteral("(d = 1e300 or d = -2.5e-300 or d = 0.1)"),
                                               cast.arg(QStringLiteral("s")), cast.arg(QStringLiteral("day"))),
                                    table);
    const QStringList rows = db.client(select);
    const QString yes = db.kind() == DbKind::PostgreSQL ? QStringLiteral("true") : QStringLiteral("1");
    const QString fraction = db.kind() == DbKind::PostgreSQL ? QString() : QStringLiteral(".000");
    EXPECT_EQ(rows, (QStringList{QStringLiteral("00:00:00%2|%1|1969-07-20 20:17:40%2|0099-01-01").arg(yes, fraction),
                                 QStringLiteral("23:59:59%2|%1|1901-01-01 00:00:00%2|2024-02-29").arg(yes, fraction),
                                 QStringLiteral("12:00:00%2|%1|2100-01-01 01:02:03%2|0001-01-01").arg(yes, fraction)}))
        << script.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, ExportValuesDb, testing::Values(kDbServers[1], kDbServers[2]),
                         [](const testing::TestParamInfo<DbServer> &info) { return std::string(info.param.name); });

// A script for a MariaDB connection creates columns that hold what the
// source holds: booleans and their nulls, 64-bit integers, doubles to
// 1e±300, times and date-times with milliseconds from the year 1 to 9999,
// and long texts beyond the Basic Multilingual Plane.
TEST(ExportValuesMariaDb, ScriptForAMariaDBConnectionKeepsItsValues)
{
    TABULIX_OPEN_DB(db, DbKind::MariaDB);
    const QString table = db.uniqueName(QStringLiteral("xm"));
    TableGuard guard(db.conn(), table);
    QString memo;
    while (memo.size() < 40000)
        memo += QStringLiteral("a\U0001F600\u05E9\r\n");
    auto ds = memTable(
        {{QStringLiteral("id"), ftInteger},
         {QStringLiteral("b"), ftBoolean},
         {QStringLiteral("i"), ftLargeint},
         {QStringLiteral("d"), ftFloat},
         {QStringLiteral("t"), ftTime},
         {QStringLiteral("s"), ftTimeStamp},
         {QStringLiteral("w"), ftDateTime},
         {QStringLiteral("m"), ftMemo}},
        {{1, true, std::numeric_limits<qint64>::max(), 1e300, EncodeTime(23, 59, 59, 999),
          EncodeDateTime(1, 1, 1, 0, 0, 0, 1), EncodeDateTime(1969, 7, 20, 20, 17, 40, 250), memo},
         {2, false, std::numeric_limits<qint64>::min(), -2.5e-300, EncodeTime(0, 0, 0, 0),
          EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), EncodeDateTime(1800, 1, 1, 6, 0, 0, 0), QStringLiteral("x")},
         {3, QVariant(), qint64(9007199254740993), 0.1, QVariant(), QVariant(), QVariant(), QVariant()}});
    TWZExport2SQL e;
    e.SetTargetDBType(ddMariaDB);
    e.SetTableName(table);
    e.SetAddDDL(true);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script.sql"));
    ASSERT_EQ(exportFile(e, *ds, file), QString());
    const QString script = QString::fromUtf8(readFile(file));
    // The script is UTF-8; the client is told so, as with
    // --default-character-set=utf8mb4 on its command line.
    db.client(QStringLiteral("SET NAMES utf8mb4;\n") + script);
    const QString select =
        QStringLiteral(
            "select concat_ws('|', id, ifnull(b, '<null>'), i, (d = 1e300 or d = -2.5e-300 or d = 0.1), "
            "ifnull(t, '<null>'), ifnull(s, '<null>'), ifnull(w, '<null>'), ifnull(char_length(m), '<null>'), "
            "ifnull(sha2(m, 256), '<null>')) from %1 order by id")
            .arg(table);
    const auto sha = [](const QString &text) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    };
    const qsizetype memoLength = memo.toUcs4().size();
    EXPECT_EQ(db.client(select),
              (QStringList{QStringLiteral("1|1|9223372036854775807|1|23:59:59.999|0001-01-01 00:00:00.001|"
                                          "1969-07-20 20:17:40.250|%1|%2")
                               .arg(memoLength)
                               .arg(sha(memo)),
                           QStringLiteral("2|0|-9223372036854775808|1|00:00:00.000|9999-12-31 23:59:59.999|"
                                          "1800-01-01 06:00:00.000|1|%1")
                               .arg(sha(QStringLiteral("x"))),
                           QStringLiteral("3|<null>|9007199254740993|1|<null>|<null>|<null>|<null>|<null>")}))
        << script.left(2000).toStdString();
}
