// Spreadsheets read back by unzip, xmllint, odfpy and LibreOffice.

#include "wzcommon/documents/wzOds.h"

#include "platform/rtl/FormatSettings.h"
#include "tests/support/OfficeConversion.h"
#include "tests/wzcommon/documents/ToolRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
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

// Data rows below the header: the sheet has kRows + 1 rows and its last one is number 2001.
constexpr int kRows = 2000;

// A sheet of typed, masked columns with a header row, a named range and a
// filter, and a second sheet with a picture cell.
void writeSpreadsheet(const QString &fileName)
{
    // The cell texts below use a decimal point. Fixed settings keep the machine's locale out of
    // how values are read and shown until the scope ends.
    ScopedFormatSettings fs(FormatSettings::invariant());
    TwzOdsDocument doc;
    doc.FileName = fileName;
    doc.AutoFilterAll = true;
    doc.Creator = QStringLiteral("Tests");
    doc.WriteHeader();
    // The four flags say which of the font, fill, border and number styles that follow apply; here
    // the font and the fill. The header cells pass the returned index to AddColData.
    const int bold = doc.AddStyle(true, true, false, false, MakeOdsFontStyle("Liberation Sans", 11, true, false, false, false, clNavy),
                                  MakeOdsFillStyle(clSilver), TwzOdsDocument::DefaultBorderStyle(),
                                  TwzOdsDocument::DefaultNumberStyle(), MakeOdsCellAlignment(ohaCenter, ovaCenter, 0, false));
    doc.AddSheet(QStringLiteral("My data"), 9, false, 0.5f, 0.5f, 0.5f, 0.5f);
    const struct {
        float width;
        TOdsDataType type;
        const char *mask;
    } columns[] = {{0.8f, odtInt, ""},
                   {1.0f, odtFloat, ""},
                   {0.8f, odtBoolean, ""},
                   {1.2f, odtDate, "dd.mm.yyyy"},
                   {1.6f, odtDateTime, "dd.mm.yyyy hh:mm"},
                   {1.0f, odtTime, "hh:nn:ss"},
                   {1.5f, odtText, ""}};
    // Column settings are collected first and written by WriteSheetCols before the first row,
    // because an ODF table lists its columns ahead of its rows.
    for (const auto &c : columns)
        doc.AddColSetting(c.width, c.type, QString::fromLatin1(c.mask));
    doc.WriteSheetCols();
    doc.AddRow(0.3f, true);
    for (const char *title : {"Id", "Price", "Paid", "Day", "Stamp", "At", "Name"})
        doc.AddColData(QString::fromLatin1(title), odtText, bold);
    // Counting from 1 makes r the zero-based sheet row as well, since the header takes row 0.
    for (int r = 1; r <= kRows; ++r) {
        doc.AddRow(0, false);
        doc.AddColData(QString::number(r), odtInt);
        doc.AddColData(QString::number(r * 1.25, 'f', 2), odtFloat);
        doc.AddColData(r % 2 ? "True" : "False", odtBoolean);
        // 45000 is 2023-03-15; 12:30 and 06:15:30 as fractions of a day.
        doc.AddColData(QString::number(45000 + r), odtDate);
        // Ten decimals leave an error of a few microseconds, so the time read back still ends in
        // .000.
        doc.AddColData(QString::number(45000 + r + 0.5208333333333, 'f', 10), odtDateTime);
        doc.AddColData(QString::number(0.2607638888889, 'f', 10), odtTime);
        // Markup characters, quotes and non-Latin letters must survive the XML, the reader's JSON
        // and the CSV export.
        doc.AddColData(QStringLiteral("Item <%1> & \"more\" — Ж").arg(r), odtText);
    }
    // The bounds are first row, first column, last row and last column, counted from zero: 1, 1,
    // 2000, 1 is B2 to B2001.
    doc.AddRange(QStringLiteral("Prices"), QStringLiteral("My data"), 1, 1, kRows, 1);

    doc.AddSheet(QStringLiteral("Pictures"), 9, false, 0.5f, 0.5f, 0.5f, 0.5f);
    // The size of 40 by 20 is how the PDF test finds this picture again.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const TPicture picture(img);
    // AddImage returns an index. The picture cell below has no text and passes that index as its
    // last argument.
    const int image = doc.AddImage(&picture, QStringLiteral("Swatch"), 0, 0);
    doc.AddRow(0.5f, true);
    doc.AddColData(QStringLiteral("Swatch"), odtText);
    doc.AddColData(QString(), odtImage, -1, 0, QString(), image);
    doc.WriteFooter();
}

// Takes the file name as its first argument and prints one JSON object: the picture names, the
// named ranges and, for each sheet, the count of rows with the contents of the first three. Dates
// are handed over as the stored strings, so the test sees the exact form that was written.
const char *const readerScript = R"(
import json, sys
from odf.opendocument import load
from odf.table import Table, TableRow, TableCell, NamedRange
from odf.namespaces import OFFICENS
doc = load(sys.argv[1])
out = {"sheets": [], "names": {}, "pictures": sorted(doc.Pictures.keys())}
for t in doc.spreadsheet.getElementsByType(Table):
    rows = []
    for r in t.getElementsByType(TableRow):
        cells = []
        for c in r.getElementsByType(TableCell):
            vt = c.getAttrNS(OFFICENS, "value-type")
            if vt == "float": v = float(c.getAttrNS(OFFICENS, "value"))
            elif vt == "boolean": v = c.getAttrNS(OFFICENS, "boolean-value")
            elif vt == "date": v = c.getAttrNS(OFFICENS, "date-value")
            else: v = str(c)
            cells.append(v)
        rows.append(cells)
    out["sheets"].append({"name": t.getAttribute("name"), "count": len(rows), "rows": rows[:3]})
for n in doc.spreadsheet.getElementsByType(NamedRange):
    out["names"][n.getAttribute("name")] = n.getAttribute("cellrangeaddress")
print(json.dumps(out))
)";

} // namespace

TEST(wzOdsInterop, PackageAndPartsAreWellFormed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("sheet.ods");
    writeSpreadsheet(file);

    // The media type first, stored, exactly its 46 bytes.
    const ToolRun listing = runTool("unzip", {"-v", file});
    // The checks below index into the listing, so a failed run has to stop the test here.
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    const QStringList lines = QString::fromLatin1(listing.out).split(u'\n');
    // A ruler of dashes closes unzip's column headings, and the line after it is the first entry
    // of the archive. The pattern ends in .* because the list search matches whole strings.
    const qsizetype head = lines.indexOf(QRegularExpression(QStringLiteral("^-+ .*")));
    ASSERT_GE(head, 0) << listing.out.toStdString();
    // An entry has eight columns, with the length and the method first and the name last.
    const QStringList first = lines.at(head + 1).simplified().split(u' ');
    ASSERT_GE(first.size(), 8) << lines.at(head + 1).toStdString();
    EXPECT_EQ(first.at(0), "46");
    // Being first and uncompressed puts the media type at a fixed place near the start of the
    // file, where the format can be recognised without unpacking.
    EXPECT_EQ(first.at(1), "Stored");
    EXPECT_EQ(first.last(), "mimetype");
    const ToolRun mime = runTool("unzip", {"-p", file, "mimetype"});
    EXPECT_EQ(mime.out, "application/vnd.oasis.opendocument.spreadsheet");
    EXPECT_FALSE(listing.out.contains("_content.xml"));

    const QString parts = dir.filePath("parts");
    const ToolRun unzip = runTool("unzip", {"-q", "-o", file, "-d", parts});
    ASSERT_EQ(unzip.exitCode, 0) << unzip.err.toStdString();
    QDirIterator it(parts, {"*.xml", "*.rdf"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList checked;
    while (it.hasNext()) {
        const QString part = it.next();
        // An empty file is not a well-formed document, so xmllint would reject it.
        if (QFileInfo(part).size() == 0)
            continue; // the empty accelerator file
        const ToolRun lint = runTool("xmllint", {"--noout", part});
        EXPECT_EQ(lint.exitCode, 0) << part.toStdString() << lint.err.toStdString();
        checked.append(QDir(parts).relativeFilePath(part));
    }
    // The directory iterator promises no order, so the names are sorted before the comparison.
    checked.sort();
    EXPECT_EQ(checked, (QStringList{"META-INF/manifest.xml", "content.xml", "manifest.rdf", "meta.xml", "settings.xml",
                                    "styles.xml"}));

    // With -c, the argument after the script text becomes sys.argv[1].
    const ToolRun read = runTool("/usr/bin/python3", {"-c", QString::fromLatin1(readerScript), file});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(read.out).object();
    EXPECT_EQ(o["pictures"].toArray(), QJsonArray{"Pictures/Swatch.png"});
    // The sheet name is quoted because it holds a blank.
    EXPECT_EQ(o["names"].toObject()["Prices"].toString(), "$'My data'.$B$2:.$B$2001");
    const QJsonArray sheets = o["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject data = sheets.at(0).toObject();
    EXPECT_EQ(data["name"].toString(), "My data");
    EXPECT_EQ(data["count"].toInt(), kRows + 1);
    const QJsonArray row1 = data["rows"].toArray().at(1).toArray();
    EXPECT_EQ(row1.at(0).toDouble(), 1);
    EXPECT_EQ(row1.at(1).toDouble(), 1.25);
    EXPECT_EQ(row1.at(2).toString(), "true");
    // Row 1 holds serial 45001, one day after 2023-03-15. The time column is stored as a date as
    // well: without whole days it falls on day zero, 1899-12-30, and 0.2607638888889 of a day is 6
    // h 15 min 30 s.
    EXPECT_EQ(row1.at(3).toString(), "2023-03-16");
    EXPECT_EQ(row1.at(4).toString(), "2023-03-16T12:30:00.000");
    EXPECT_EQ(row1.at(5).toString(), "1899-12-30T06:15:30.000");
    EXPECT_EQ(row1.at(6).toString(), "Item <1> & \"more\" — Ж");
}

TEST(wzOdsOfficeInterop, ConvertsToTheExpectedCsvAndShowsThePicture)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("sheet.ods");
    writeSpreadsheet(file);
    const auto csv = tabulix::test::convertWithOffice(file, "csv:Text - txt - csv (StarCalc):44,34,76", dir.filePath("csv"));
    ASSERT_TRUE(csv.ok) << csv.log.toStdString();
    QFile f(csv.outputFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The CSV holds the first sheet, so the picture sheet adds no line, and SkipEmptyParts drops
    // the empty piece after the final newline.
    ASSERT_EQ(lines.size(), kRows + 1);
    EXPECT_EQ(lines.at(0).trimmed(), "Id,Price,Paid,Day,Stamp,At,Name");
    // The masks as LibreOffice shows them; minutes after the hours.
    EXPECT_EQ(lines.at(1).trimmed().toStdString(), "1,1.25,TRUE,16.03.2023,16.03.2023 12:30,06:15:30,\"Item <1> & \"\"more\"\" — Ж\"");
    // The price went in as 2.50 and shows as 2.5 because its column has no mask. CSV doubles the
    // quotes inside a quoted field.
    EXPECT_EQ(lines.at(2).trimmed().toStdString(), "2,2.5,FALSE,17.03.2023,17.03.2023 12:30,06:15:30,\"Item <2> & \"\"more\"\" — Ж\"");

    const auto pdf = tabulix::test::convertWithOffice(file, "pdf", dir.filePath("pdf"));
    ASSERT_TRUE(pdf.ok) << pdf.log.toStdString();
    const ToolRun images = runTool("pdfimages", {"-list", pdf.outputFile});
    ASSERT_EQ(images.exitCode, 0) << images.err.toStdString();
    // pdfimages lists width and height side by side, so one match means the picture is on the
    // pages exactly once.
    EXPECT_EQ(QString::fromLatin1(images.out).count(QRegularExpression(QStringLiteral(" 40 +20 "))), 1)
        << images.out.toStdString();
}
