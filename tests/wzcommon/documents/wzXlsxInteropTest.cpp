// Workbooks read back by xmllint, openpyxl and LibreOffice.

#include "wzcommon/documents/wzXlsx.h"

#include "tests/support/OfficeConversion.h"
#include "tests/wzcommon/documents/ToolRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

using tabulix::test::runTool;
using tabulix::test::ToolRun;

// The expectations below spell out the rows this gives as literal references such as $C$10001 and
// A10002:C10002, so a new value has to be carried into them too.
constexpr int kXlsxRows = 10000;

// Row 5 gives Item <5> and row 102 the same again (102 % 97 = 5), so a sheet holds 97 distinct
// texts, with characters that XML must escape.
QString textOf(int row) { return QStringLiteral("Item <%1> & \"more\"").arg(row % 97); }

// Two sheets of kXlsxRows rows x 8 typed cells, a merge, links, names, a filter
// and a picture on each sheet. With `sharedLimit` the shared strings stop at
// that many distinct texts and the rest are written inline.
void writeWorkbook(const QString &fileName, bool sharedStrings, qint64 sharedLimit = -1)
{
    TwzXlsxDocument doc;
    doc.FileName = fileName;
    doc.UseSharedStrings = sharedStrings;
    // A negative limit leaves the writer's own default in place.
    if (sharedLimit >= 0)
        doc.SharedStringLimit = sharedLimit;
    doc.AutoFilterAll = true;
    doc.Creator = QStringLiteral("Tests");
    doc.WriteHeader();
    // The four flags switch on font, fill, border and number format in that order; the returned
    // index is what AddColData takes as a cell's style.
    const int bold = doc.AddStyle(true, true, false, false, MakeXlsxFontStyle("Arial", 10, true, false, false, false, clNavy),
                                  MakeXlsxFillStyle(clSilver), TwzXlsxDocument::DefaultBorderStyle(),
                                  TwzXlsxDocument::DefaultNumberStyle(), MakeXlsxCellAlignment(xhaCenter, xvaCenter, 0, false));
    const int money = doc.AddStyle(false, false, false, true, {}, {}, {}, MakeXlsxNumberStyle(0, "#,##0.00"),
                                   MakeXlsxCellAlignment(xhaRight, xvaBottom, 0, false));
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const TPicture picture(img);
    // The space in the second name forces quotes in references to that sheet, while Orders goes
    // without them.
    for (const QString &name : {QStringLiteral("Orders"), QStringLiteral("My data")}) {
        doc.AddSheet(name, 9, false, 0.5f, 0.5f, 0.5f, 0.5f);
        // Column settings count from 1, whereas merges, ranges and pictures below count rows and
        // columns from 0.
        for (int c = 1; c <= 8; ++c)
            doc.AddColSetting(MakeXlsxColSetting(c, c, 12, 12, true));
        doc.AddRow(18, true);
        for (const char *title : {"Id", "Price", "Name", "Note", "Paid", "Day", "Link", "Blank"})
            doc.AddColData(QString::fromLatin1(title), xdtText, bold);
        // The heading takes sheet row 1, so row r lands in sheet row r + 1 and at index r of a
        // reader's zero-based list.
        for (int r = 1; r <= kXlsxRows; ++r) {
            doc.AddRow(15, false);
            doc.AddColData(QString::number(r), xdtInt);
            // Multiples of 1.25 are exact in two decimals, so nothing is lost in the text: row 5
            // gives 6.25.
            doc.AddColData(QString::number(r * 1.25, 'f', 2), xdtFloat, money);
            doc.AddColData(textOf(r), xdtText);
            doc.AddColData(QStringLiteral("Zeile %1 — Ж").arg(r), xdtInlineText);
            doc.AddColData(r % 2 ? "1" : "0", xdtBoolean);
            // The day runs from 01 to 28 and so stays a valid date: row 5 gives 5 % 28 + 1 = 06.
            doc.AddColData(QStringLiteral("2024-01-%1").arg(r % 28 + 1, 2, 10, QChar(u'0')), xdtDate);
            // Every thousandth row has a text and a link, ten on each sheet; the other rows pass
            // an empty text without a style, which readers see as no value.
            doc.AddColData(r % 1000 == 0 ? QStringLiteral("open") : QString(), xdtText, 0, 0,
                           r % 1000 == 0 ? QStringLiteral("https://example.org/order/%1").arg(r) : QString());
            doc.AddColData(QString(), xdtText);
        }
        // Zero-based row 10001 is sheet row 10002, the total row added next, and columns 0 to 2
        // are A to C.
        doc.AddMergedCell(kXlsxRows + 1, 0, kXlsxRows + 1, 2);
        doc.AddRow(15, false);
        doc.AddColData(QStringLiteral("Total"), xdtText);
        doc.AddImage(&picture, 9, 1, 0, 0);
    }
    // The numbers are first row, first column, last row and last column from zero, so this is
    // column B from row 2 to row 10001.
    doc.AddRange("Prices", "Orders", 1, 1, kXlsxRows, 1);
    doc.AddRange("Names", "My data", 1, 2, kXlsxRows, 2);
    doc.WriteFooter();
}

// Prints one JSON object with the sheet list, the defined names and an entry under each sheet's
// title, so a sheet titled "sheets" or "names" would overwrite those keys. Dates become ISO texts
// because JSON has no date type, and the sum leaves out the heading and the total row, whose first
// cells are texts. It relies on an openpyxl that offers defined_names.definedName as a list.
const char *const xlsxReaderScript = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "names": {d.name: d.attr_text for d in wb.defined_names.definedName}}
for ws in wb.worksheets:
    rows = list(ws.iter_rows(values_only=True))
    def conv(v):
        return v.isoformat() if hasattr(v, "isoformat") else v
    out[ws.title] = {
        "rows": len(rows),
        "header": [conv(v) for v in rows[0]],
        "row5": [conv(v) for v in rows[5]],
        "row90": [conv(v) for v in rows[90]],
        "types": [type(v).__name__ for v in rows[5]],
        "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "links": sorted((c.coordinate, c.hyperlink.target) for row in ws.iter_rows() for c in row if c.hyperlink),
        "filter": ws.auto_filter.ref,
        "sum": sum(r[0] for r in rows[1:-1]),
        # openpyxl keeps pictures only with PIL present.
        "images": [[i.anchor._from.col, i.anchor._from.row, i.width, i.height] for i in ws._images],
    }
print(json.dumps(out))
)";

} // namespace

TEST(wzXlsxInterop, ReadersAgreeOnTheWorkbook)
{
    QTemporaryDir dir;
    // Inline texts, shared texts, and shared texts up to a limit that half
    // of the texts pass.
    const struct {
        bool shared;
        qint64 limit;
    } kinds[] = {{false, -1}, {true, -1}, {true, 50}};
    // An ASSERT that fails for one kind ends the whole test, so the kinds after it are not tried.
    for (const auto &[shared, limit] : kinds) {
        SCOPED_TRACE(!shared ? "inline strings" : limit < 0 ? "shared strings" : "shared strings up to a limit");
        // Flag and limit go into the file and folder names, which keeps the parts of one kind from
        // being checked as those of another.
        const QString file = dir.filePath(QStringLiteral("book%1%2.xlsx").arg(shared).arg(limit));
        writeWorkbook(file, shared, limit);

        const QString parts = dir.filePath(QStringLiteral("parts%1%2").arg(shared).arg(limit));
        const ToolRun unzip = runTool("unzip", {"-q", "-o", file, "-d", parts});
        ASSERT_EQ(unzip.exitCode, 0) << unzip.err.toStdString();
        QDirIterator it(parts, {"*.xml", "*.rels"}, QDir::Files, QDirIterator::Subdirectories);
        int checked = 0;
        while (it.hasNext()) {
            const QString part = it.next();
            // With --noout and no schema this checks that the part is well-formed, not that its
            // elements are the right ones.
            const ToolRun lint = runTool("xmllint", {"--noout", part});
            EXPECT_EQ(lint.exitCode, 0) << part.toStdString() << lint.err.toStdString();
            ++checked;
        }
        // Without a lower bound an empty folder would pass, since the loop would then check
        // nothing.
        EXPECT_GE(checked, 12);

        const ToolRun read = runTool("/usr/bin/python3", {"-c", QString::fromLatin1(xlsxReaderScript), file});
        ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(read.out).object();
        EXPECT_EQ(o["sheets"].toArray(), (QJsonArray{"Orders", "My data"}));
        EXPECT_EQ(o["names"].toObject()["Names"].toString(), "'My data'!$C$2:$C$10001");
        EXPECT_EQ(o["names"].toObject()["Prices"].toString(), "Orders!$B$2:$B$10001");
        for (const QString name : {"Orders", "My data"}) {
            const QJsonObject s = o[name].toObject();
            EXPECT_EQ(s["rows"].toInt(), kXlsxRows + 2);
            EXPECT_EQ(s["header"].toArray().at(0).toString(), "Id");
            // Index 5 is the fifth data row, behind the heading. With the limit of 50 the eight
            // headings and Item <1> to Item <42> fill the shared strings of the first sheet, so
            // row 5 reads a shared text and row 90 an inline one.
            const QJsonArray row5 = s["row5"].toArray();
            EXPECT_EQ(row5.at(0).toInt(), 5);
            EXPECT_DOUBLE_EQ(row5.at(1).toDouble(), 6.25);
            EXPECT_EQ(row5.at(2).toString(), textOf(5));
            EXPECT_EQ(s["row90"].toArray().at(2).toString(), textOf(90));
            EXPECT_EQ(row5.at(3).toString(), "Zeile 5 — Ж");
            EXPECT_EQ(row5.at(4).toBool(), true);
            // This openpyxl keeps ISO dates of date cells as their text.
            EXPECT_TRUE(row5.at(5).toString().startsWith(u"2024-01-06"));
            // The Python type names tell 5 from 5.0 and True from 1, which the value checks above
            // can't; the date column at index 5 is left out.
            QStringList types;
            for (const QJsonValue &v : s["types"].toArray())
                types.append(v.toString());
            EXPECT_EQ(types.mid(0, 5), (QStringList{"int", "float", "str", "str", "bool"}));
            EXPECT_EQ(types.mid(6), (QStringList{"NoneType", "NoneType"}));
            EXPECT_EQ(s["merged"].toArray(), QJsonArray{"A10002:C10002"});
            // The script sorts by the coordinate as text, so G10001 comes before G1001 and the
            // link of row 10000 is the first.
            const QJsonArray links = s["links"].toArray();
            ASSERT_EQ(links.size(), kXlsxRows / 1000);
            EXPECT_EQ(links.at(0).toArray(), (QJsonArray{"G10001", "https://example.org/order/10000"}));
            EXPECT_EQ(s["filter"].toString(), "A1:H1");
            // 10000 * 10001 / 2 = 50005000; a lost or repeated row would change the sum.
            EXPECT_EQ(s["sum"].toInteger(), qint64(kXlsxRows) * (kXlsxRows + 1) / 2);
            // The picture anchored at J2 with its own 40 x 20 pixels.
            EXPECT_EQ(s["images"].toArray(), QJsonArray{QJsonArray({9, 1, 40, 20})});
        }
    }
}

TEST(wzXlsxOfficeInterop, ConvertsToTheSameCsvAndShowsPictures)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("book.xlsx");
    // Shared texts, and beyond a limit inline ones.
    writeWorkbook(file, true, 50);
    // The filter options name the separator and the quote by character code, 44 for the comma and
    // 34 for the double quote, and 76 selects UTF-8. The export holds the first sheet alone, hence
    // one sheet's number of lines below.
    const auto csv = tabulix::test::convertWithOffice(file, "csv:Text - txt - csv (StarCalc):44,34,76", dir.filePath("csv"));
    ASSERT_TRUE(csv.ok) << csv.log.toStdString();
    QFile f(csv.outputFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // No cell text holds a line break, so a line is a row; skipping empty parts drops the piece
    // after the last line end.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kXlsxRows + 2);
    EXPECT_EQ(lines.at(0).trimmed(), "Id,Price,Name,Note,Paid,Day,Link,Blank");
    // CSV doubles the quotes inside a quoted field. The comparison stops before the date, whose
    // display is up to the office program.
    EXPECT_TRUE(lines.at(5).startsWith(u"5,6.25,\"Item <5> & \"\"more\"\"\",Zeile 5 — Ж,TRUE,")) << lines.at(5).toStdString();
    // The price between the two checks, 90 * 1.25 = 112.50, is not compared.
    EXPECT_TRUE(lines.at(90).startsWith(u"90,")
                && lines.at(90).contains(u",\"Item <90> & \"\"more\"\"\",Zeile 90 — Ж,"))
        << lines.at(90).toStdString();

    const auto pdf = tabulix::test::convertWithOffice(file, "pdf", dir.filePath("pdf"));
    ASSERT_TRUE(pdf.ok) << pdf.log.toStdString();
    // pdfimages lists each image on a line with its width and height in pixels, which the pattern
    // below looks for side by side.
    const ToolRun images = runTool("pdfimages", {"-list", pdf.outputFile});
    ASSERT_EQ(images.exitCode, 0) << images.err.toStdString();
    // Both sheets' pictures, at their 40 x 20 pixels.
    EXPECT_GE(QString::fromLatin1(images.out).count(QRegularExpression(QStringLiteral(" 40 +20 "))), 2)
        << images.out.toStdString();
}
