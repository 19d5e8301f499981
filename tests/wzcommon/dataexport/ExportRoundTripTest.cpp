// A table that is hard to export, written by the typed exporters and read
// back by independent readers (openpyxl, Python's XML parser over the ODS
// content, dbfread, the sqlite3 shell), value by value. What came back
// exactly is counted per format and column, and the counts are checked
// against what each format can hold.

#include "ExportTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "tests/wzcommon/documents/ToolRun.h"
#include "wzcommon/dataexport/wzExportDBF.h"
#include "wzcommon/dataexport/wzExportODS.h"
#include "wzcommon/dataexport/wzExportSQL.h"
#include "wzcommon/dataexport/wzExportXLSX.h"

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

constexpr int kRows = 60;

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

// The table, and what the readers must find, as JSON for the reader.
std::unique_ptr<TMemDataSet> hardTable(QByteArray &expected)
{
    std::vector<ColumnSpec> columns;
    QJsonArray kinds;
    for (const HardColumn &c : kColumns) {
        columns.push_back({QString::fromLatin1(c.name), c.type, c.size});
        kinds.append(QString::fromLatin1(c.kind));
    }
    QList<QVariantList> rows;
    QJsonArray want;
    for (int r = 0; r < kRows; ++r) {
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
    expected = QJsonDocument(QJsonObject{{QStringLiteral("kinds"), kinds}, {QStringLiteral("rows"), want}})
                   .toJson(QJsonDocument::Compact);
    return memTable(columns, rows);
}

// Reads each file with its reader and compares it with the expected values:
// per format the rows and values that came back exactly and, per column,
// the count of exact values.
const char *const kReader = R"PY(
import datetime, json, sqlite3, sys, zipfile
import xml.etree.ElementTree as ET
want = json.load(open(sys.argv[1], encoding="utf-8"))
kinds, rows = want["kinds"], want["rows"]

def ms(us):
    return "%03d" % round(us / 1000)

def canon(kind, v):
    if v is None or (v == "" and kind != "text"):
        return None
    if kind == "int":
        if isinstance(v, bool):
            return None
        if isinstance(v, float):
            return str(int(v)) if v.is_integer() else repr(v)
        return str(int(v)) if str(v).lstrip("-").isdigit() else str(v)
    if kind == "float":
        try:
            return repr(float(v))
        except ValueError:
            return str(v)
    if kind == "bool":
        if isinstance(v, str):
            return "TRUE" if v.strip().lower() in ("true", "t", "1", "y") else "FALSE"
        return "TRUE" if v else "FALSE"
    if kind == "date":
        if isinstance(v, (datetime.date, datetime.datetime)):
            return "%04d-%02d-%02d" % (v.year, v.month, v.day)
        return str(v)[:10]
    if kind == "datetime":
        if isinstance(v, datetime.datetime):
            return "%04d-%02d-%02dT%02d:%02d:%02d.%s" % (v.year, v.month, v.day, v.hour, v.minute, v.second,
                                                       ms(v.microsecond))
        if isinstance(v, datetime.date):
            return "%04d-%02d-%02dT00:00:00.000" % (v.year, v.month, v.day)
        s = str(v).replace(" ", "T")
        return s if "." in s else (s + "T00:00:00.000" if len(s) == 10 else s + ".000")
    if kind == "time":
        if isinstance(v, (datetime.time, datetime.datetime)):
            return "%02d:%02d:%02d.%s" % (v.hour, v.minute, v.second, ms(v.microsecond))
        if isinstance(v, datetime.timedelta):
            s = v.total_seconds()
            return "%02d:%02d:%02d.%03d" % (s // 3600, s % 3600 // 60, s % 60, round(s * 1000) % 1000)
        s = str(v)
        s = s[s.index("T") + 1:] if "T" in s else s
        return s if "." in s else s + ".000"
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)

def oexpected(kind, e):
    if e is None or kind != "float":
        return e
    return repr(float(e))

def xlsx(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return [list(r) for r in ws.iter_rows(values_only=True)][1:]

def ods(path):
    T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
    O = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
    X = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
    root = ET.fromstring(zipfile.ZipFile(path).read("content.xml"))
    out = []
    for row in root.iter(T + "table-row"):
        cells = []
        for c in row.findall(T + "table-cell"):
            for _ in range(int(c.get(T + "number-columns-repeated", "1"))):
                kind = c.get(O + "value-type")
                if kind == "boolean":
                    cells.append(c.get(O + "boolean-value") == "true")
                elif kind == "float":
                    v = c.get(O + "value")
                    cells.append(int(v) if v.lstrip("-").isdigit() else float(v))
                elif kind == "date":
                    v = c.get(O + "date-value")
                    cells.append(datetime.datetime.fromisoformat(v))
                elif kind is None and not c.findall(X + "p"):
                    cells.append(None)
                else:
                    cells.append("\n".join("".join(p.itertext()) for p in c.findall(X + "p")))
        out.append(cells)
    return out[1:]

def dbf(path, encoding):
    from dbfread import DBF
    return [list(r.values()) for r in DBF(path, encoding=encoding)]

def sqlite_db(path):
    con = sqlite3.connect(path)
    return [list(r) for r in con.execute("select * from hard order by id")]

result = {}
for spec in sys.argv[2:]:
    name, reader, path = spec.split("=", 2)
    if reader == "xlsx":
        got = xlsx(path)
    elif reader == "ods":
        got = ods(path)
    elif reader.startswith("dbf:"):
        got = dbf(path, reader[4:])
    else:
        got = sqlite_db(path)
    # Records refused under the error policy are missing: rows are found
    # by their id.
    by_id = {str(r[0]): r for r in got if r and r[0] is not None}
    per_column = [0] * len(kinds)
    exact_rows = exact_values = 0
    misses = []
    for r, row in enumerate(rows):
        line = by_id.get(row[0], [])
        all_same = True
        for c, e in enumerate(row):
            v = line[c] if c < len(line) else "<missing>"
            same = canon(kinds[c], v) == oexpected(kinds[c], e)
            if same:
                per_column[c] += 1
                exact_values += 1
            else:
                all_same = False
                if len(misses) < 400:
                    misses.append([r, c, repr(e)[:60], repr(v)[:60]])
        exact_rows += all_same
    result[name] = {"rows": exact_rows, "values": exact_values, "columns": per_column, "read": len(got),
                    "misses": misses}
print(json.dumps(result))
)PY";

} // namespace

TEST(ExportRoundTripInterop, HardTableComesBackPerFormat)
{
    QTemporaryDir dir;
    QByteArray expected;
    auto ds = hardTable(expected);
    QFile want(dir.filePath(QStringLiteral("want.json")));
    ASSERT_TRUE(want.open(QIODevice::WriteOnly));
    want.write(expected);
    want.close();

    QStringList specs;
    const auto run = [&](const QString &name, TWZExport &e, const QString &file, const QString &reader) {
        e.SetExportMode(emReplaceInsert);
        const QString failure = exportToFile(e, *ds, dir.filePath(file));
        EXPECT_EQ(failure, QString()) << name.toStdString();
        specs << name + u'=' + reader + u'=' + dir.filePath(file);
    };
    TWZExport2Xlsx xlsx;
    run(QStringLiteral("XLSX"), xlsx, QStringLiteral("hard.xlsx"), QStringLiteral("xlsx"));
    TWZExport2Ods ods;
    run(QStringLiteral("ODS"), ods, QStringLiteral("hard.ods"), QStringLiteral("ods"));
    for (const TdBaseVersion version : {dBaseIII, dFoxPro}) {
        TWZExport2DBF dbf;
        dbf.SetVersion(version);
        dbf.SetEncoding(QStringLiteral("windows-1252"));
        dbf.SetLanguageID(87); // ANSI: the texts are written in the table's own code page
        dbf.SetErrorHandlingType(ehtIgnore);
        run(version == dBaseIII ? QStringLiteral("dBaseIII") : QStringLiteral("FoxPro"), dbf,
            QStringLiteral("hard%1.dbf").arg(int(version)), QStringLiteral("dbf:cp1252"));
    }
    TWZExport2SQL sql;
    sql.SetTargetDBType(ddSQLite);
    sql.SetTableName(QStringLiteral("hard"));
    sql.SetAddDDL(true);
    sql.SetIncludeMemo(true);
    sql.SetEncoding(QStringLiteral("UTF-8"));
    sql.SetIncludeBOM(false);
    sql.SetExportMode(emReplaceInsert);
    const QString script = dir.filePath(QStringLiteral("hard.sql"));
    ASSERT_EQ(exportToFile(sql, *ds, script), QString());
    const QString db = dir.filePath(QStringLiteral("hard.sqlite"));
    const ToolRun shell = runTool(QStringLiteral("sqlite3"), {db, QStringLiteral(".read '%1'").arg(script)});
    ASSERT_EQ(shell.exitCode, 0) << shell.err.toStdString();
    specs << QStringLiteral("SQLite script=sqlite=") + db;

    const ToolRun r = runTool(QStringLiteral("/usr/bin/python3"),
                              QStringList{QStringLiteral("-c"), QString::fromUtf8(kReader), want.fileName()} + specs);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    // Exact values per column (id i32 i64 f t m b d dt tm) of 60 rows; six
    // rows hold a null in each column but id. What falls short is what the
    // format cannot hold:
    // - the sheets drop the control characters XML cannot carry (8 texts),
    //   cut the 40,000-character memos to the 32,767 characters of a cell
    //   (18), and a null text is an empty text (6 in XLSX); the XLSX
    //   serial 0 (1899-12-30 00:00) reads back as a time (12);
    // - the dBase tables are 8-bit (cp1252 here: no emoji, Hebrew or
    //   Arabic), keep 9 decimals in N(20,9), refuse under the error policy
    //   the records whose real does not fit its 20 places (1e300 and
    //   1e15 + 0.25, 18 records), and dBase III has 19 places (the 64-bit
    //   extremes refuse their records too) and keeps date-times and times
    //   as texts.
    const QMap<QString, QList<int>> exact = {
        {QStringLiteral("SQLite script"), {60, 60, 60, 60, 60, 60, 60, 60, 60, 60}},
        {QStringLiteral("XLSX"), {60, 60, 60, 60, 46, 36, 60, 60, 48, 60}},
        {QStringLiteral("ODS"), {60, 60, 60, 60, 52, 42, 60, 60, 60, 60}},
        {QStringLiteral("FoxPro"), {42, 42, 42, 24, 29, 42, 50, 42, 42, 42}},
        {QStringLiteral("dBaseIII"), {34, 34, 34, 20, 19, 34, 46, 34, 4, 4}},
    };
    ASSERT_EQ(result.size(), exact.size()) << r.out.toStdString();
    for (auto it = result.begin(); it != result.end(); ++it) {
        const QJsonObject f = it.value().toObject();
        QStringList columns;
        const QJsonArray counts = f[QStringLiteral("columns")].toArray();
        for (int c = 0; c < kColumnCount; ++c)
            columns << QStringLiteral("%1 %2").arg(QLatin1String(kColumns[c].name)).arg(counts.at(c).toInt());
        QList<int> got;
        for (const QJsonValue &count : counts)
            got << count.toInt();
        EXPECT_EQ(got, exact.value(it.key())) << it.key().toStdString();
        std::cout << it.key().toStdString() << ": rows " << f[QStringLiteral("rows")].toInt() << "/" << kRows
                  << ", values " << f[QStringLiteral("values")].toInt() << "/" << kRows * kColumnCount << " ("
                  << columns.join(QStringLiteral(", ")).toStdString() << ")\n";
        for (const QJsonValue &miss : f[QStringLiteral("misses")].toArray())
            std::cout << "  " << QJsonDocument(miss.toArray()).toJson(QJsonDocument::Compact).toStdString() << "\n";
    }
}
