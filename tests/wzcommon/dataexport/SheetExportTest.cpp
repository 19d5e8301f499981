// XLSX and ODS exports, read back by openpyxl, python3-odf, unzip, xmllint
// and LibreOffice.

#include "ExportTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/wzcommon/documents/ToolRun.h"
#include "wzcommon/dataexport/wzExportODS.h"
#include "wzcommon/dataexport/wzExportXLSX.h"

#include <QBuffer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Encodes a picture of one opaque colour as PNG bytes in memory. Its size is the part the tests
// look at: the XLSX test expects the 40 x 20 picture to come back as 30 x 15 and the 12 x 10 one
// unchanged.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Seven orders: id, name, price, paid, day, at (a time) and a picture in
// the first two.
std::unique_ptr<TMemDataSet> orders()
{
    // The tests count on this order of columns: index 2 is the price, 3 paid, 4 the day and 6 the
    // picture, and the XLSX reader takes its raw date values from column E, which is index 4. A
    // column inserted before these shifts the indexes in the export handlers too.
    QList<QVariantList> rows;
    // Each value follows from i, so an expected cell can be worked out from its order number.
    // Order 2 has price 3.0, is unpaid because 2 is even, and falls on 6 March 2024 at noon with
    // the time 08:02:30. Orders 3 to 7 have a null picture.
    for (int i = 1; i <= 7; ++i) {
        rows << QVariantList{i,
                             QStringLiteral("Order %1").arg(i),
                             i * 1.5,
                             i % 2 == 1,
                             EncodeDateTime(2024, 3, 4 + i, 12, 0, 0, 0),
                             EncodeTime(8, i, 30, 0),
                             i == 1 ? QVariant(png(40, 20)) : i == 2 ? QVariant(png(12, 10)) : QVariant()};
    }
    return memTable({{QStringLiteral("id"), ftInteger},
                     {QStringLiteral("name"), ftString, 20},
                     {QStringLiteral("price"), ftFloat},
                     {QStringLiteral("paid"), ftBoolean},
                     {QStringLiteral("day"), ftDateTime},
                     {QStringLiteral("at"), ftTime},
                     {QStringLiteral("pic"), ftBlob}},
                    rows);
}


// Runs a reader script on the given arguments and parses what it prints. With -c the first
// argument arrives as sys.argv[1], which both readers open as the file. The script must print
// nothing but one JSON object on standard output.
QJsonObject runJson(const char *script, const QStringList &args)
{
    const ToolRun r = runTool(QStringLiteral("/usr/bin/python3"),
                              QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    // EXPECT is used because ASSERT needs a function returning void. After a failed run the caller
    // therefore carries on with an empty object, whose look-ups give null values and further
    // failures; the first message, with Python's error text, is the one to read.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// A workbook as openpyxl reads it: every sheet's rows, the defined names,
// column widths, number formats of the second row, and from the package
// the anchors of pictures (column, row, width and height in pixels) and
// the raw values of date cells.
const char *const xlsxReader = R"PY(
import json, re, sys, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": [], "names": {}, "pictures": [], "raw": []}
for ws in wb.worksheets:
    rows = [[None if c is None else (c.isoformat() if hasattr(c, "isoformat") else c) for c in r]
            for r in ws.iter_rows(values_only=True)]
    widths = {k: v.width for k, v in ws.column_dimensions.items()}
    formats = [c.number_format for c in ws[2]] if ws.max_row >= 2 else []
    out["sheets"].append({"name": ws.title, "rows": rows, "widths": widths, "formats": formats})
for d in wb.defined_names.definedName:
    out["names"][d.name] = d.attr_text
z = zipfile.ZipFile(sys.argv[1])
for n in sorted(z.namelist()):
    if re.match(r"xl/drawings/drawing\d+\.xml$", n):
        x = z.read(n).decode()
        for a in re.findall(r"<xdr:oneCellAnchor>(.*?)</xdr:oneCellAnchor>", x, re.S):
            col = int(re.search(r"<xdr:col>(\d+)</xdr:col>", a).group(1))
            row = int(re.search(r"<xdr:row>(\d+)</xdr:row>", a).group(1))
            ext = re.search(r'<xdr:ext cx="(\d+)" cy="(\d+)"', a)
            out["pictures"].append([col, row, round(int(ext.group(1)) / 9525), round(int(ext.group(2)) / 9525)])
    if re.match(r"xl/worksheets/sheet\d+\.xml$", n):
        out["raw"] += re.findall(r'<c r="E\d+"[^>]*><v>([^<]*)</v>', z.read(n).decode())
print(json.dumps(out))
)PY";

// The spreadsheet as python3-odf reads it: per sheet its rows of
// (value type, value, text), the column widths, the row heights, and the
// data styles the cells of the second row use.
const char *const odsReader = R"PY(
import json, sys, zipfile
from odf.opendocument import load
from odf import table, text, style, number
doc = load(sys.argv[1])
def attr(e, name):
    for (ns, local), v in e.attributes.items():
        if local == name:
            return v
    return None
styles = {}
for s in doc.automaticstyles.childNodes + doc.styles.childNodes:
    if s.qname[1] == "style" or s.qname[1].endswith("-style"):
        styles[attr(s, "name")] = s
def prop(sname, kind, name):
    s = styles.get(sname)
    if s is None:
        return None
    for p in s.childNodes:
        if p.qname[1] == kind:
            return attr(p, name)
    return None
def data_style(cell_style):
    s = styles.get(cell_style)
    ds = attr(s, "data-style-name") if s is not None else None
    d = styles.get(ds)
    if d is None:
        return None
    parts = []
    for p in d.childNodes:
        if p.qname[1] == "text":
            parts.append(str(p))
        else:
            parts.append(p.qname[1] + ("2" if attr(p, "style") == "long" else ""))
    return d.qname[1] + ":" + ",".join(parts)
out = {"sheets": []}
for t in doc.spreadsheet.getElementsByType(table.Table):
    sheet = {"name": attr(t, "name"), "rows": [], "widths": [], "heights": [], "formats": []}
    for c in t.getElementsByType(table.TableColumn):
        sheet["widths"].append(prop(attr(c, "style-name"), "table-column-properties", "column-width"))
    for n, r in enumerate(t.getElementsByType(table.TableRow)):
        sheet["heights"].append(prop(attr(r, "style-name"), "table-row-properties", "row-height"))
        cells = []
        for c in r.getElementsByType(table.TableCell):
            vt = attr(c, "value-type")
            v = attr(c, "value") or attr(c, "boolean-value") or attr(c, "date-value") or attr(c, "time-value")
            pics = [attr(i, "href") for i in c.getElementsByType(__import__("odf.draw", fromlist=["Image"]).Image)]
            cells.append([vt, v, "".join(str(p) for p in c.getElementsByType(text.P)), pics[0] if pics else None])
            if n == 2:
                sheet["formats"].append(data_style(attr(c, "style-name")))
        sheet["rows"].append(cells)
    out["sheets"].append(sheet)
z = zipfile.ZipFile(sys.argv[1])
infos = z.infolist()
out["first"] = infos[0].filename
out["firstStored"] = infos[0].compress_type == zipfile.ZIP_STORED
out["pictures"] = sorted(i.filename for i in infos if i.filename.startswith("Pictures/"))
print(json.dumps(out))
)PY";

// Keeps the order in which the reader lists the sheets, so comparing the result checks their order
// in the workbook as well as their names.
QStringList sheetNames(const QJsonObject &book)
{
    QStringList names;
    for (const QJsonValue &s : book[QStringLiteral("sheets")].toArray())
        names << s[QStringLiteral("name")].toString();
    return names;
}

// The first cell of every row of a sheet, as text.
QStringList firstColumn(const QJsonValue &sheet)
{
    // Going through QVariant turns a numeric id into text, so 1 and "1" look the same here, and a
    // null cell becomes an empty string. This suits rows of plain values as xlsxReader gives them;
    // odsReader makes each cell a list, which has no such text.
    QStringList cells;
    for (const QJsonValue &row : sheet[QStringLiteral("rows")].toArray())
        cells << row.toArray().at(0).toVariant().toString();
    return cells;
}

// Every part of the package passes xmllint, and unzip finds no damage.
void expectSoundPackage(const QString &file, const QString &dir)
{
    // With -t unzip reads the entries and compares their checksums without writing files; -q
    // leaves mainly the complaints in the output shown on failure.
    const ToolRun test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("-q"), file});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    // The package is unpacked below dir, and -o overwrites without asking, so a leftover file
    // cannot make unzip wait for an answer. An ASSERT that fails here ends this helper but not the
    // test that called it.
    const QString parts = dir + QStringLiteral("/parts");
    ASSERT_EQ(runTool(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), file, QStringLiteral("-d"), parts})
                  .exitCode,
              0);
    // Relationship parts are XML too but end in .rels, hence the second name pattern.
    const ToolRun list = runTool(QStringLiteral("find"), {parts, QStringLiteral("-name"), QStringLiteral("*.xml"),
                                                          QStringLiteral("-o"), QStringLiteral("-name"),
                                                          QStringLiteral("*.rels")});
    const QStringList files = QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Without this check an empty list would skip the loop below and the package would pass with
    // nothing examined.
    EXPECT_FALSE(files.isEmpty());
    for (const QString &f : files) {
        if (QFileInfo(f).size() == 0)
            continue; // an empty placeholder part, as office programs write them
        const ToolRun lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), f});
        EXPECT_EQ(lint.exitCode, 0) << f.toStdString() << ": " << lint.err.toStdString();
    }
}

} // namespace

// Sheets of SheetRowCount rows each repeat the header; every sheet and its
// range get a free name, in the letter case of the name given.
TEST(SheetExportInterop, XlsxSplitsSheetsAndNamesRanges)
{
    // Seven orders are split by a limit of three rows a sheet. The header takes one of the three,
    // so the sheets hold 2, 2, 2 and 1 records, four in all. Each case exports the same data under
    // other names and compares sheet names, contents and defined ranges.
    QTemporaryDir dir;
    auto ds = orders();
    struct Case {
        QString sheet;
        QString range;
        QStringList sheets;
        QStringList ranges;
    };
    const QString longName = QStringLiteral("Quarterly figures by each region"); // 32 letters, too long
    // The first 31 letters are the longest sheet name Excel accepts. A suffix then has to replace
    // letters: 28 letters plus the three of _p2 make 31 again, which is what the last case
    // expects.
    const QString name31 = longName.left(31);
    // Sheets after the first get _p and a number, ranges _part and a number, and the suffix is in
    // capitals when the given name is. An empty sheet name gives Sheet1, Sheet2 and so on; an
    // empty range name defines no range.
    const Case cases[] = {
        {QStringLiteral("Data"), QStringLiteral("Data"),
         {QStringLiteral("Data"), QStringLiteral("Data_p2"), QStringLiteral("Data_p3"), QStringLiteral("Data_p4")},
         {QStringLiteral("Data"), QStringLiteral("Data_part2"), QStringLiteral("Data_part3"), QStringLiteral("Data_part4")}},
        {QString(), QString(),
         {QStringLiteral("Sheet1"), QStringLiteral("Sheet2"), QStringLiteral("Sheet3"), QStringLiteral("Sheet4")}, {}},
        {QStringLiteral("ORDERS"), QStringLiteral("ORDERS"),
         {QStringLiteral("ORDERS"), QStringLiteral("ORDERS_P2"), QStringLiteral("ORDERS_P3"), QStringLiteral("ORDERS_P4")},
         {QStringLiteral("ORDERS"), QStringLiteral("ORDERS_PART2"), QStringLiteral("ORDERS_PART3"),
          QStringLiteral("ORDERS_PART4")}},
        {name31, QString(),
         {name31, name31.left(28) + QStringLiteral("_p2"), name31.left(28) + QStringLiteral("_p3"),
          name31.left(28) + QStringLiteral("_p4")},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet.toStdString());
        TWZExport2Xlsx e;
        e.SetSheetRowCount(3);
        e.SetSheetName(c.sheet);
        e.SetRangeName(c.range);
        // The cases share one path, so from the second case on the export meets the workbook of
        // the case before and has to replace it.
        e.SetExportMode(emReplaceInsert);
        const QString file = dir.filePath(QStringLiteral("split.xlsx"));
        ASSERT_EQ(exportToFile(e, *ds, file), QString());
        const QJsonObject book = runJson(xlsxReader, {file});
        EXPECT_EQ(sheetNames(book), c.sheets);
        const QJsonArray sheets = book[QStringLiteral("sheets")].toArray();
        // The loop below indexes four sheets, so a wrong number must end the test here.
        ASSERT_EQ(sheets.size(), 4);
        const QList<QStringList> ids = {{"id", "1", "2"}, {"id", "3", "4"}, {"id", "5", "6"}, {"id", "7"}};
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(firstColumn(sheets.at(s)), ids.at(s)) << s;
        // Both lists are sorted, which makes the comparison one of sets. The copy in expected is
        // the one sorted; c.ranges keeps its order, because its second entry is looked up below as
        // the range of the second sheet.
        QStringList ranges = book[QStringLiteral("names")].toObject().keys();
        QStringList expected = c.ranges;
        ranges.sort();
        expected.sort();
        EXPECT_EQ(ranges, expected);
        if (!c.ranges.isEmpty()) {
            // The range must point at its own sheet, whose name may stand in quotes in a
            // reference. For the second sheet it covers columns A to G, the seven fields, and rows
            // 1 to 3, the header and two records.
            const QString second = book[QStringLiteral("names")][c.ranges.at(1)].toString();
            EXPECT_TRUE(second.startsWith(c.sheets.at(1)) || second.startsWith(QLatin1Char('\'') + c.sheets.at(1)))
                << second.toStdString();
            EXPECT_TRUE(second.endsWith(QLatin1String("!$A$1:$G$3"))) << second.toStdString();
        }
    }
}

// Typed cells: integers, numbers, Booleans and dates with their masks; a
// text that is no integer leaves its cell empty; pictures fitted into their
// cells; column widths from the grid.
TEST(SheetExportInterop, XlsxTypedCellsPicturesAndWidths)
{
    // One export through a grid is read back and checked cell by cell, then the package itself is
    // checked, and last the same file is replaced by an export without a grid. The package check
    // has to come before that replacement, since both use the same path.
    QTemporaryDir dir;
    auto ds = orders();
    FakeGrid grid(ds.get(), {{QStringLiteral("id"), QStringLiteral("Id")},
                             {QStringLiteral("name"), QStringLiteral("Name")},
                             {QStringLiteral("price"), QStringLiteral("Price")},
                             {QStringLiteral("paid"), QStringLiteral("Paid")},
                             {QStringLiteral("day"), QStringLiteral("Day")},
                             {QStringLiteral("at"), QStringLiteral("At")},
                             {QStringLiteral("pic"), QStringLiteral("Picture")}});
    // The other six columns keep the fake grid's default width, so column A differs from column B
    // in the width checks below.
    grid.Columns()[0].width = 100;
    // The grid gives its widths only; cells take the pictures stored in the
    // blobs.
    TWZExport2Xlsx e;
    e.SetDBGrid(&grid);
    e.SetUseGUIViewSettings(false);
    // The handler replaces the shown text and leaves the field alone. It reads the id from the
    // data set, so it relies on the cursor standing on the record being exported. Order 4 is
    // unpaid because 4 is even; a cell that reads true can therefore come only from the replaced
    // text.
    e.OnGetCellParams = [&](TWZExport *, int mapping, TDBGridCellParams &p) {
        const int id = ds->FieldByName(QStringLiteral("id"))->AsInteger();
        if (mapping == 0 && id == 2)
            p.Text = QStringLiteral("12a");
        if (mapping == 3 && id == 4)
            p.Text = QStringLiteral("TRUE"); // a false field shown as TRUE
    };
    const QString file = dir.filePath(QStringLiteral("typed.xlsx"));
    ASSERT_EQ(exportToFile(e, *ds, file), QString());
    const QJsonObject book = runJson(xlsxReader, {file});
    const QJsonObject sheet = book[QStringLiteral("sheets")].toArray().at(0).toObject();
    const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
    // One header row and seven orders. From here on the row index equals the order's id:
    // rows.at(2) is order 2, whose id cell was given the text 12a.
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.at(0).toArray().at(6).toString(), QStringLiteral("Picture"));
    EXPECT_EQ(rows.at(1).toArray().at(0).toInt(), 1);
    EXPECT_TRUE(rows.at(2).toArray().at(0).isNull()) << "12a is no integer";
    EXPECT_EQ(rows.at(2).toArray().at(2).toDouble(), 3.0);
    EXPECT_EQ(rows.at(1).toArray().at(3).toBool(), true);
    EXPECT_EQ(rows.at(2).toArray().at(3).toBool(), false);
    EXPECT_EQ(rows.at(4).toArray().at(3).toBool(), true) << "the text TRUE counts";
    EXPECT_EQ(rows.at(1).toArray().at(4).toString(), QStringLiteral("2024-03-05T12:00:00"));
    // A date cell is stored as a count of days with the time as a fraction. In that count 1
    // January 2024 is 45292; 5 March is 31 + 29 + 4 = 64 days later, which gives 45356, and noon
    // adds .5.
    EXPECT_EQ(book[QStringLiteral("raw")].toArray().at(0).toString(), QStringLiteral("45356.5"));
    // The date mask is built from the program's current settings, so the expectation follows
    // whatever short date format is in force. The reader takes formats from the second sheet row,
    // here the first order; index 4 is the day and index 5 the time.
    const QString shortDate = DefaultFormatSettings().ShortDateFormat;
    const QJsonArray formats = sheet[QStringLiteral("formats")].toArray();
    EXPECT_EQ(formats.at(4).toString(), shortDate + QStringLiteral(" hh:mm:ss"));
    EXPECT_EQ(formats.at(5).toString(), QStringLiteral("hh:mm:ss"));
    EXPECT_TRUE(rows.at(1).toArray().at(6).isNull()) << "a picture cell holds no text";
    // Order 3 has a null blob. A null cell and an empty text both give an empty string here, so
    // either form passes.
    EXPECT_EQ(rows.at(3).toArray().at(6).toString(), QString()) << "a blob without picture";
    // 100 pixels give 14 characters, the grid's 64 pixels 8 (a width of n
    // characters is stored with the padding of the cell, (7n + 5) / 7).
    const auto stored = [](int chars) { return (chars * 7 + 5) / 7.0; };
    // For 14 characters the stored width is (98 + 5) / 7, about 14.714, and for 8 it is 61 / 7,
    // about 8.714. The tolerance allows for the decimals written to the file.
    EXPECT_NEAR(sheet[QStringLiteral("widths")][QStringLiteral("A")].toDouble(), stored(14), 1e-3);
    EXPECT_NEAR(sheet[QStringLiteral("widths")][QStringLiteral("B")].toDouble(), stored(8), 1e-3);
    // 40 x 20 fitted into a cell 64 pixels wide and 15 high; 12 x 10 kept.
    const QJsonArray pictures = book[QStringLiteral("pictures")].toArray();
    ASSERT_EQ(pictures.size(), 2);
    // Each entry is column, row, width and height, with column and row counted from 0, so 6 and 1
    // mean the picture field of the first order below the header. The height decides the scale: 15
    // / 20 = 0.75 is less than 64 / 40, giving 30 x 15. A picture that already fits is not
    // enlarged.
    EXPECT_EQ(pictures.at(0).toArray(), (QJsonArray{6, 1, 30, 15}));
    EXPECT_EQ(pictures.at(1).toArray(), (QJsonArray{6, 2, 12, 10}));
    expectSoundPackage(file, dir.path());

    // Without a grid every column is 88 pixels wide.
    TWZExport2Xlsx plain;
    // The workbook of the first half is still at this path and has to be replaced.
    plain.SetExportMode(emReplaceInsert);
    ASSERT_EQ(exportToFile(plain, *ds, file), QString());
    const QJsonObject plainBook = runJson(xlsxReader, {file});
    EXPECT_NEAR(plainBook[QStringLiteral("sheets")][0][QStringLiteral("widths")][QStringLiteral("C")].toDouble(),
                stored(12), 1e-3);
}

// The record view writes a caption and a value per field, and an empty row
// after each record; without a grid the captions are the target names.
TEST(SheetExportInterop, XlsxRecordView)
{
    // Two fields of two records become two rows each, with an empty row in between.
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("name"), ftString, 10}},
                       {{1, QStringLiteral("one")}, {2, QStringLiteral("two")}});
    TWZExport2Xlsx e;
    e.SetSingleRow(true);
    e.SetIncludeColHeaders(false);
    const QString file = dir.filePath(QStringLiteral("view.xlsx"));
    ASSERT_EQ(exportToFile(e, *ds, file), QString());
    const QJsonArray rows = runJson(xlsxReader, {file})[QStringLiteral("sheets")][0][QStringLiteral("rows")].toArray();
    // Comparing whole arrays checks order, types and blank rows together: the id must come back as
    // the number 1, not as text. The reader is expected to report no blank row after the last
    // record.
    const QJsonArray expected = QJsonDocument::fromJson(R"([["id", 1], ["name", "one"], [null, null],
                                                            ["id", 2], ["name", "two"]])")
                                    .array();
    EXPECT_EQ(rows, expected);
}

// What a workbook export cannot do is refused before anything is written,
// the program's separators come back after every run, and a record that
// fails half way leaves no part of a row.
TEST(SheetExport, RefusalsSeparatorsAndFailingRecords)
{
    // Both sheet exporters go through the same refusals: streams and the clipboard, bad names,
    // then an existing file that would be continued. After the loop one XLSX export, still under
    // the changed separators, shows that a failing record leaves no trace.
    QTemporaryDir dir;
    auto ds = orders();
    const QString file = dir.filePath(QStringLiteral("refused.xlsx"));
    ScopedFormatSettings comma;
    // These separators differ from the point that numbers in a workbook file need. An export that
    // left its own settings behind, or wrote numbers with the program's comma, would show up in
    // the checks below.
    comma->DecimalSeparator = QLatin1Char(',');
    comma->ThousandSeparator = QLatin1Char('.');

    // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
    // types, and the braced list needs elements of one type.
    for (auto make : {+[]() -> std::unique_ptr<TWZExportSheet> { return std::make_unique<TWZExport2Xlsx>(); },
                      +[]() -> std::unique_ptr<TWZExportSheet> { return std::make_unique<TWZExport2Ods>(); }}) {
        // Streams and the clipboard.
        auto e = make();
        // A direct call of ExportToStream needs the source and the mappings prepared first, so
        // that the exception comes from the refusal of streams and not from a missing set-up.
        e->SetSrcDataset(ds.get());
        e->CheckMappings();
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        EXPECT_THROW(e->ExportToStream(stream), Exception);
        EXPECT_EQ(stream.size(), 0);
        EXPECT_THROW(e->Export2Clipboard(), Exception);

        // Names a spreadsheet program rejects.
        for (const auto &[sheet, range] : {std::pair{QStringLiteral("a/b"), QString()},
                                           std::pair{QStringLiteral("History"), QString()},
                                           std::pair{QString(), QStringLiteral("Q1")}}) {
            auto n = make();
            n->SetSheetName(sheet);
            n->SetRangeName(range);
            n->SetSrcDataset(ds.get());
            n->CheckMappings();
            // The export gets a modifiable copy, and file stays the fixed path for the check that
            // nothing was created.
            QString target = file;
            EXPECT_THROW(n->ExportToFile(target), Exception);
            EXPECT_FALSE(QFile::exists(file));
            // These exports end in an exception, so the separators must be back on the failure
            // path as well.
            EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, QLatin1Char(','));
            EXPECT_EQ(DefaultFormatSettings().ThousandSeparator, QLatin1Char('.'));
        }

        // An existing file is neither continued nor overwritten at a position.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("keep");
        old.close();
        // Variant 0 asks to append, variant 1 to start at byte 2. A text returned by exportToFile
        // means failure, and the four bytes of the old file must be unchanged afterwards.
        for (int variant = 0; variant < 2; ++variant) {
            auto a = make();
            if (variant == 0)
                a->SetExportMode(emAppend);
            else
                a->SetStartStreamPos(2);
            EXPECT_NE(exportToFile(*a, *ds, file), QString());
            EXPECT_EQ(readFile(file), QByteArray("keep"));
        }
        // The next pass expects that no file exists after a refused name, and the export after the
        // loop starts with the path free as well.
        QFile::remove(file);
    }

    // A record whose third cell fails is dropped whole under ehtIgnore.
    TWZExport2Xlsx e;
    e.SetErrorHandlingType(ehtIgnore);
    // The exception comes at mapping 2, the price, when the id and name of order 3 have already
    // been handled. If those cells stayed in the sheet, the first column would show a 3 or a gap
    // between 2 and 4.
    e.OnGetCellParams = [&](TWZExport *, int mapping, TDBGridCellParams &) {
        if (mapping == 2 && ds->FieldByName(QStringLiteral("id"))->AsInteger() == 3)
            throw Exception(QStringLiteral("Cell refused."));
    };
    ASSERT_EQ(exportToFile(e, *ds, file), QString());
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, QLatin1Char(','));
    const QJsonObject book = runJson(xlsxReader, {file});
    EXPECT_EQ(firstColumn(book[QStringLiteral("sheets")][0]),
              (QStringList{"id", "1", "2", "4", "5", "6", "7"}));
    // Numbers are written with a point whatever the program's separator.
    EXPECT_EQ(book[QStringLiteral("sheets")][0][QStringLiteral("rows")][1][2].toDouble(), 1.5);
}

// ODS: typed cells with their data styles, column widths allowing for the
// letter width, the title row's height, and one package file for every use
// of a standard picture of the grid.
TEST(SheetExportInterop, OdsTypesWidthsTitleAndPictures)
{
    // The first half exports the orders twice, without and with the automatic filter; the second
    // half exports through a grid whose picture cells share one icon.
    QTemporaryDir dir;
    auto ds = orders();
    // The letter width depends on the font in use, so the expected widths are computed from it.
    // The assertion stops the test when no plausible width was measured.
    const int a = TWZExport2Ods::AverageCharWidth();
    ASSERT_GT(a, 3);
    // Rounds to four decimals and drops trailing zeros, since widths are compared as text. With a
    // letter width of 7 the plain column is 95 / 96, written 0.9896in, and the filtered one 102 /
    // 96, written 1.0625in.
    const auto inches = [](double value) -> QString { return QString::number(std::round(value * 10000) / 10000) + QStringLiteral("in"); };
    for (bool filter : {false, true}) {
        TWZExport2Ods e;
        e.SetTableTitle(QStringLiteral("Orders & more"));
        e.SetAutoFilterAll(filter);
        const QString file = dir.filePath(QStringLiteral("typed.ods"));
        e.SetExportMode(emReplaceInsert);
        ASSERT_EQ(exportToFile(e, *ds, file), QString());
        const QJsonObject doc = runJson(odsReader, {file});
        const QJsonObject sheet = doc[QStringLiteral("sheets")][0].toObject();
        EXPECT_EQ(sheet[QStringLiteral("widths")][0].toString().toStdString(),
                  inches((88 + a * (filter ? 2 : 1)) / 96.0).toStdString())
            << "letter width " << a;
        // The filtered pass is there for the column width; the checks below run once, on the plain
        // export.
        if (filter)
            continue;
        // An OpenDocument package starts with the entry mimetype, stored without compression, so
        // that the file type can be recognised from its first bytes.
        EXPECT_EQ(doc[QStringLiteral("first")].toString(), QStringLiteral("mimetype"));
        EXPECT_TRUE(doc[QStringLiteral("firstStored")].toBool());
        EXPECT_EQ(sheet[QStringLiteral("heights")][0].toString(), QStringLiteral("0.245in"));
        // Row 0 is the title, row 1 the header, and the orders start at row 2. Each cell is a list
        // of value type, value, text and picture path, so [0][2] is the text of the first cell.
        const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
        EXPECT_EQ(rows.at(0)[0][2].toString(), QStringLiteral("Orders & more"));
        EXPECT_EQ(rows.at(1)[0][2].toString(), QStringLiteral("id"));
        const QJsonArray first = rows.at(2).toArray();
        // OpenDocument has no integer type of its own; an id is a float like the price.
        EXPECT_EQ(first.at(0)[0].toString(), QStringLiteral("float"));
        EXPECT_EQ(first.at(2)[1].toString(), QStringLiteral("1.5"));
        EXPECT_EQ(first.at(3)[0].toString(), QStringLiteral("boolean"));
        EXPECT_EQ(first.at(3)[2].toString(), QStringLiteral("TRUE"));
        EXPECT_EQ(rows.at(3)[3][2].toString(), QStringLiteral("FALSE"));
        EXPECT_EQ(first.at(4)[1].toString(), QStringLiteral("2024-03-05T12:00:00.000"));
        // The time field is typed as a date too, so its appearance rests on the data style checked
        // next.
        EXPECT_EQ(first.at(5)[0].toString(), QStringLiteral("date"));
        // The time column and its cells show hours, minutes and seconds.
        const QJsonArray formats = sheet[QStringLiteral("formats")].toArray();
        // In the reader's summary a 2 after a part marks the long form with two digits, and the
        // colons are the literal text between the parts. Looking for the substring leaves the kind
        // of style open.
        EXPECT_TRUE(formats.at(5).toString().contains(QLatin1String("hours2,:,minutes2,:,seconds2")))
            << formats.at(5).toString().toStdString();
        EXPECT_EQ(first.at(6)[3].toString().isEmpty(), false) << "the picture of the first order";
        EXPECT_EQ(doc[QStringLiteral("pictures")].toArray().size(), 2);
        expectSoundPackage(file, dir.path());
    }

    // Every cell showing the grid's OLE icon refers to one file.
    FakeGrid grid(ds.get(), {{QStringLiteral("id"), QStringLiteral("Id")}, {QStringLiteral("pic"), QStringLiteral("Pic")}});
    // The image index is set for column 1 in each row, including orders 1 and 2, whose blobs hold
    // pictures of their own. The expected paths show that the grid's icon takes their place.
    grid.CellStep = [](int column, TDBGridCellParams &p) {
        if (column == 1)
            p.SetImageIndex(3);
    };
    // A new image is drawn at each call, so the pictures cannot be matched by object. The standard
    // flag together with index 3 leads to the single entry StdImage3.png.
    grid.Graphic = [](int, TDBGridCellParams &p, bool &standard) {
        standard = p.ImageIndex() == 3;
        QImage icon(16, 14, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        return icon;
    };
    TWZExport2Ods e;
    e.SetDBGrid(&grid);
    const QString file = dir.filePath(QStringLiteral("icons.ods"));
    ASSERT_EQ(exportToFile(e, *ds, file), QString());
    const QJsonObject doc = runJson(odsReader, {file});
    EXPECT_EQ(doc[QStringLiteral("pictures")].toArray(), (QJsonArray{QStringLiteral("Pictures/StdImage3.png")}));
    const QJsonArray rows = doc[QStringLiteral("sheets")][0][QStringLiteral("rows")].toArray();
    // This export has no title, so row 0 is the header and the orders are in rows 1 to 7.
    ASSERT_EQ(rows.size(), 8);
    for (int r = 1; r < 8; ++r)
        EXPECT_EQ(rows.at(r)[1][3].toString(), QStringLiteral("Pictures/StdImage3.png")) << r;
}

// Two tables into one file give one workbook of two sheets; the writer
// passes from the first table's exporter to the second's.
TEST(SheetExportInterop, TwoTablesIntoOneFile)
{
    // For each format two exporters run one after the other on the same path. The first leaves its
    // sheet in a shared writer, and the file appears once the second has finished.
    QTemporaryDir dir;
    auto ds = orders();
    for (const QString &suffix : {QStringLiteral("xlsx"), QStringLiteral("ods")}) {
        const QString file = dir.filePath(QStringLiteral("both.") + suffix);
        TTableMappings tables;
        // The two names differ in letter case alone. Spreadsheet programs treat such sheet names
        // as equal, so the second sheet is expected as first_p2, with its own lower case kept.
        for (const char *sheet : {"First", "first"})
            tables.AddEx(QStringLiteral("orders"), QString(), file, QString(), {}, {}, 1, QString::fromLatin1(sheet),
                         {}, {}, {}, {}, {}, {});
        // Null means that no writer exists yet. The pointer outlives the exporter that handed it
        // over, as e is destroyed at the end of each pass; the test itself deletes nothing through
        // it.
        QObject *carried = nullptr;
        for (int table : {0, 1}) {
            std::unique_ptr<TWZExportSheet> e;
            if (suffix == QLatin1String("xlsx"))
                e = std::make_unique<TWZExport2Xlsx>();
            else
                e = std::make_unique<TWZExport2Ods>();
            e->SetTableMappings(&tables);
            e->SetMultiExportItemIndex(table);
            // The order matters: the reference is set before the export, and read again after it
            // while the exporter still exists.
            e->SetDocumentRef(carried);
            // Two records for the first table and three for the second, so the second sheet has
            // four rows with its header and cannot be confused with the first.
            e->SetMaxRows(2 + table);
            ASSERT_EQ(exportToFile(*e, *ds, file), QString());
            carried = e->DocumentRef();
            EXPECT_EQ(QFile::exists(file), table == 1);
            // Puts the cursor back on the first order, so that the second table does not depend on
            // where the shorter export left it.
            ds->First();
        }
        const QJsonObject book = runJson(suffix == QLatin1String("xlsx") ? xlsxReader : odsReader, {file});
        EXPECT_EQ(sheetNames(book), (QStringList{"First", "first_p2"}));
        EXPECT_EQ(book[QStringLiteral("sheets")][1][QStringLiteral("rows")].toArray().size(), 4);
    }
}

// LibreOffice reads both workbooks to the source's cells.
TEST(SheetExportOfficeInterop, LibreOfficeReadsTheCells)
{
    // The source mixes quotes, a comma, markup characters, non-Latin letters, a negative fraction
    // and nulls. Each could be lost or altered on the way through the package and LibreOffice, and
    // the rows are compared as text.
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("name"), ftString, 30},
                        {QStringLiteral("price"), ftFloat},
                        {QStringLiteral("paid"), ftBoolean}},
                       {{1, QStringLiteral("Ünïcode, \"quoted\""), 2.25, true},
                        {2, QStringLiteral("Кириллица <tag> & more"), -1000.5, false},
                        {3, QVariant(), QVariant(), QVariant()}});
    const QList<QStringList> expected = {{"id", "name", "price", "paid"},
                                         {"1", "Ünïcode, \"quoted\"", "2.25", "TRUE"},
                                         {"2", "Кириллица <tag> & more", "-1000.5", "FALSE"},
                                         {"3", "", "", ""}}; // a null boolean is an empty cell
    for (const QString &suffix : {QStringLiteral("xlsx"), QStringLiteral("ods")}) {
        std::unique_ptr<TWZExportSheet> e;
        if (suffix == QLatin1String("xlsx"))
            e = std::make_unique<TWZExport2Xlsx>();
        else
            e = std::make_unique<TWZExport2Ods>();
        const QString file = dir.filePath(QStringLiteral("cells.") + suffix);
        ASSERT_EQ(exportToFile(*e, *ds, file), QString());
        QList<QStringList> rows;
        QString log;
        // One output directory per format keeps the results of the two conversions apart, so the
        // second cannot be read from files of the first.
        const QString out = dir.filePath(suffix);
        QDir().mkpath(out);
        ASSERT_TRUE(officeCells(file, out, rows, log)) << log.toStdString();
        EXPECT_EQ(rows, expected) << suffix.toStdString();
    }
}
