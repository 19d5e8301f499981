// Decimals read from PostgreSQL that no double holds, exported as delimited
// text, XLSX and ODS and read back by Python's own readers: every digit the
// server sent is in the file.

#include "ExportTestSupport.h"

#include "tests/platform/data/DbFixture.h"

#include "wzcommon/dataexport/wzExportODS.h"
#include "wzcommon/dataexport/wzExportText.h"
#include "wzcommon/dataexport/wzExportXLSX.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

const char *const kBig[] = {"-9999999999999999999999999999.9999999999", "12345678901234567890.0123456789"};
const char *const kSmall[] = {"99999999999999.9999", "-12345678901234.5678"};

// The numeric(38,10) and numeric(18,4) values of the issue in a table of
// the session's server.
QString makeDecimals(DbSession &pg)
{
    const QString table = pg.uniqueName(QStringLiteral("decx"));
    ExecDdl(
        pg.conn(),
        QStringLiteral("create table %1 (id integer primary key, big numeric(38,10), small numeric(18,4))").arg(table),
        table, true);
    for (int i = 0; i < 2; ++i)
        pg.conn().ExecSQL(QStringLiteral("insert into %1 values (%2, %3, %4)")
                              .arg(table)
                              .arg(i + 1)
                              .arg(QLatin1String(kBig[i]), QLatin1String(kSmall[i])));
    return table;
}

// What a Python script prints as JSON for a file.
QJsonValue python(const char *script, const QString &file)
{
    const ProgramRun r = runWithTimeLimit(QStringLiteral("/usr/bin/python3"),
                                          {QStringLiteral("-c"), QString::fromUtf8(script), file}, 60000);
    EXPECT_TRUE(r.succeeded()) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out)[QStringLiteral("rows")];
}

// Rows of [id, big, small] as texts.
std::string rowsOf(const QJsonValue &rows)
{
    return QJsonDocument(rows.toArray()).toJson(QJsonDocument::Compact).toStdString();
}

std::string expectedRows()
{
    QJsonArray rows;
    for (int i = 0; i < 2; ++i)
        rows.append(QJsonArray{QString::number(i + 1), QLatin1String(kBig[i]), QLatin1String(kSmall[i])});
    return QJsonDocument(rows).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

TEST(DecimalExportDb, DelimitedTextKeepsEveryDigit)
{
    TABULIX_OPEN_DB(pg, DbKind::PostgreSQL);
    const QString table = makeDecimals(pg);
    TableGuard guard(pg.conn(), table);
    TSQLQuery query;
    query.SetConnection(&pg.conn());
    query.SetSQL(QStringLiteral("select * from %1 order by id").arg(table));
    query.Open();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("decimals.csv"));
    TWZExport2Text e;
    e.SetSeparator(QStringLiteral(","));
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    ASSERT_EQ(exportToFile(e, query, file), QString());
    const char *script = R"PY(
import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
print(json.dumps({"rows": rows[1:]}))
)PY";
    EXPECT_EQ(rowsOf(python(script, file)), expectedRows()) << readFile(file).toStdString();
}

// A spreadsheet's number is a double: the file holds the server's digits as
// the cell's value, and the reader's number is the double nearest to them.
TEST(DecimalExportDb, SpreadsheetCellsHoldEveryDigit)
{
    TABULIX_OPEN_DB(pg, DbKind::PostgreSQL);
    const QString table = makeDecimals(pg);
    TableGuard guard(pg.conn(), table);
    QTemporaryDir dir;
    for (const bool ods : {false, true}) {
        SCOPED_TRACE(ods ? "ODS" : "XLSX");
        TSQLQuery query;
        query.SetConnection(&pg.conn());
        query.SetSQL(QStringLiteral("select * from %1 order by id").arg(table));
        query.Open();
        const QString file = dir.filePath(ods ? QStringLiteral("decimals.ods") : QStringLiteral("decimals.xlsx"));
        std::unique_ptr<TWZExport> e;
        if (ods)
            e = std::make_unique<TWZExport2Ods>();
        else
            e = std::make_unique<TWZExport2Xlsx>();
        ASSERT_EQ(exportToFile(*e, query, file), QString());
        // The values as the file writes them, each checked against the
        // number the reader makes of the cell.
        const char *xlsx = R"PY(
import json, sys, zipfile, openpyxl
from decimal import Decimal
import xml.etree.ElementTree as ET
ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
z = zipfile.ZipFile(sys.argv[1])
name = [n for n in z.namelist() if n.startswith("xl/worksheets/sheet")][0]
sheet = ET.fromstring(z.read(name))
rows = []
for r in sheet.findall(".//m:sheetData/m:row", ns)[1:]:
    rows.append([c.find("m:v", ns).text for c in r.findall("m:c", ns)])
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for i, r in enumerate(ws.iter_rows(min_row=2)):
    for c, text in zip(r, rows[i]):
        if c.value != float(Decimal(text)):
            rows[i].append("reader: %r" % c.value)
print(json.dumps({"rows": rows}))
)PY";
        const char *odsScript = R"PY(
import json, sys, zipfile
import xml.etree.ElementTree as ET
t = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
o = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
x = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
doc = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("content.xml"))
rows = []
for r in doc.iter("{%s}table-row" % t):
    cells = []
    for c in r.findall("{%s}table-cell" % t):
        value = c.get("{%s}value" % o)
        shown = "".join(c.find("{%s}p" % x).itertext())
        cells.append(value if value == shown else "%s shown as %s" % (value, shown))
    rows.append(cells)
print(json.dumps({"rows": rows[1:]}))
)PY";
        EXPECT_EQ(rowsOf(python(ods ? odsScript : xlsx, file)), expectedRows());
    }
}
