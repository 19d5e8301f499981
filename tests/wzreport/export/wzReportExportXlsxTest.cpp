// Reports exported to XLSX: hand-made pages for the single rules, and a
// report formatted by the engine, read back by openpyxl and xmllint.

#include "FormattedReportFixture.h"
#include "ReportExportTestSupport.h"
#include "XlsxReading.h"

#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/export/wzReportExportTxt.h"
#include "wzreport/export/wzReportExportTypes.h"
#include "wzreport/export/wzReportExportXlsx.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <iterator>
#include <utility>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The index goes straight in as the item's kind, where the other builders pass a code from
// kindCode. A band holds no value of its own, so its text stays a null string.
PageItem band(int index, QRect box, std::function<void(TWZPrintable &)> setUp = {})
{
    return {index, box, QString(), std::move(setUp)};
}

PageItem textItem(QRect box, const QString &value, std::function<void(TWZLabel &)> setUp = {})
{
    // The typed callback is wrapped in one that takes a TWZPrintable, so the item's function is
    // set even when setUp was left out. Calling an empty std::function throws, hence the test
    // inside. The cast is unchecked and holds only because the item's kind is the label code.
    return {kindCode(TWZPageObjectKind::Label), box, value, [setUp](TWZPrintable &o) {
                if (setUp)
                    setUp(static_cast<TWZLabel &>(o));
            }};
}

PageItem picture(int kind, QRect box, std::function<void(TWZPrintable &)> setUp = {})
{
    return {kind, box, QString(), std::move(setUp)};
}

// The default pen, style 0 and width 1, is the one the border tests expect as a thin line, so a
// call that names only the sides gives thin borders.
void frame(TWZPrintable &o, int sides, int penStyle = 0, int penWidth = 1)
{
    o.SetFrame(quint16(sides));
    o.SetPenStyle(penStyle);
    o.SetPenWidth(penWidth);
}

constexpr int allSides = wzFrameLeft | wzFrameRight | wzFrameTop | wzFrameBottom;

// The reference of the cell holding a value.
QString cellOf(const QJsonObject &book, const QString &value)
{
    // An exact match on string cells: a boolean or a number reads as an empty string here and is
    // not found by its text. If two cells hold the same value only the first key in the object's
    // sorted order comes back, so the tests look up texts that occur once.
    const QJsonObject values = book["values"].toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.value().toString() == value)
            return it.key();
    }
    // A value that is absent gives an empty reference. Tests that build on the reference assert
    // that it is not empty before they compare rows or columns with it.
    return QString();
}
QString rowOf(const QString &ref)
{
    // Cuts at the first digit: "B12" gives "12". The row stays a string, so two rows can be tested
    // for being equal but must go through toInt before they are ordered.
    return ref.mid(ref.indexOf(QRegularExpression("[0-9]")));
}
QString colOf(const QString &ref)
{
    // The letters before the first digit: "B12" gives "B". A reference without digits comes back
    // whole, because left() with a negative length returns the entire string.
    return ref.left(ref.indexOf(QRegularExpression("[0-9]")));
}
QJsonObject cell(const QJsonObject &book, const QString &ref)
{
    // A reference that was not written to the sheet gives an empty object, so a lookup on it fails
    // an expectation instead of stopping the test.
    return book["cells"].toObject()[ref].toObject();
}
// A value inside nested objects, by its keys.
QJsonValue at(QJsonValue value, const QStringList &keys)
{
    // A step into something that is no object continues with an empty one. The subscript works on
    // a temporary that is not const, where Qt answers a missing key with null and not with
    // undefined; tests that call isNull() on the result depend on that.
    for (const QString &key : keys)
        value = value.toObject()[key];
    return value;
}

// Gives the tests one round trip: pages are written into the report, exported with a fixed set of
// options and read back as JSON. exportXlsx does all of it for one workbook, while writeXlsx stops
// before the reading so that a test can write many files and start the reader once.
class XlsxReportExportInterop : public ExportTest {
protected:
    QJsonObject exportXlsx(const QList<PageItems> &pages, const std::function<void(TwzReportExportXlsx &)> &setUp = {},
                           bool withBoxes = true)
    {
        // The same file name is used for each call, so a second export in a test replaces the
        // first. The JSON returned earlier is already in memory and stays usable.
        writeXlsx(file(), pages, setUp, withBoxes);
        return readWorkbook(file());
    }
    void writeXlsx(const QString &fileName, const QList<PageItems> &pages,
                   const std::function<void(TwzReportExportXlsx &)> &setUp, bool withBoxes)
    {
        // The pages have to be in the report before the exporter runs over them. Without boxes the
        // exporter must find the layout from the objects alone.
        writePages(pages, withBoxes);
        TwzReportExportXlsx exporter(&report);
        exporter.SetFileName(fileName);
        // Blank rows and columns stay in the grid, with blank columns collapsed, so gaps between
        // labels can show up as cells. The tests on fills and frames count on such blank cells
        // being there.
        exporter.SetSuppressBlankRows(false);
        exporter.SetSuppressBlankCols(false);
        exporter.SetCollapseBlankCols(true);
        exporter.SetAdjustCellBounds(true);
        // Edges that differ by no more than a small distance are meant to share a grid line. The
        // overlap case with left edges 0 and 2 lies right at this setting.
        exporter.SetHorzCellDiff(2);
        exporter.SetVertCellDiff(2);
        // Runs after the defaults, so a test can override one option and keep the rest.
        if (setUp)
            setUp(exporter);
        EXPECT_TRUE(exporter.Execute());
    }
    QString file() const { return dir.filePath("report.xlsx"); }
};

} // namespace

TEST(XlsxReportExportTest, PenStylesBecomeTheNearestBorderStyle)
{
    // The dashed, dash-dot and dash-dot-dot pens have one thin and one medium form, so a dashed
    // pen of width 3 stays at medium. Dotted has a single form at widths 1 and 3. Pen 0 goes from
    // thin over medium to thick, and pen 6 gives thin at width 1 and is still thick at width 7.
    const struct {
        int style, width;
        TXlsxCellBorderStyle expected;
    } cases[] = {{1, 1, xcbsDashed},        {1, 2, xcbsMediumDashed}, {1, 3, xcbsMediumDashed},
                 {2, 1, xcbsDotted},        {2, 3, xcbsDotted},       {3, 1, xcbsDashDot},
                 {3, 2, xcbsMediumDashDot}, {4, 1, xcbsDashDotDot},   {4, 2, xcbsMediumDashDotDot},
                 {0, 1, xcbsThin},          {0, 2, xcbsMedium},       {0, 3, xcbsThick},
                 {6, 1, xcbsThin},          {6, 7, xcbsThick}};
    for (const auto &c : cases)
        EXPECT_EQ(PenToXlsxBorderStyle(c.style, c.width), c.expected) << c.style << " " << c.width;
}

TEST_F(ExportTest, FramesWithAClearPenOrNoWidthGiveNoBorder)
{
    TWZLabel label(&report);
    label.SetLineColor("#FF0000");
    // Two ways to get no border although the sides are switched on: pen style 5 at a visible
    // width, and pen style 0 at width 0. The first and last cases show that the same sides do give
    // a border with a drawing pen.
    const struct {
        int style, width;
        TXlsxCellBorderStyle expected;
    } cases[] = {{0, 1, xcbsThin}, {5, 1, xcbsNone}, {0, 0, xcbsNone}, {4, 2, xcbsMediumDashDotDot}};
    for (const auto &c : cases) {
        frame(label, wzFrameLeft | wzFrameBottom, c.style, c.width);
        const TXlsxBorderStyle b = MakeBorderStyleFromFrame(&label);
        EXPECT_EQ(b.LeftStyle, c.expected) << c.style << " " << c.width;
        EXPECT_EQ(b.BottomStyle, c.expected);
        // The right and top sides are not in the frame, so they stay without a style even in the
        // cases where the pen draws.
        EXPECT_EQ(b.RightStyle, xcbsNone);
        EXPECT_EQ(b.TopStyle, xcbsNone);
        // The colour is taken over in the cases without a border too, so a colour alone does not
        // mean that a side is drawn.
        EXPECT_EQ(b.LeftColor, HtmlToColor("#FF0000"));
    }
}

TEST_F(XlsxReportExportInterop, BandFillsReachTheCellsOfItsRowsAndLabelsKeepTheirFonts)
{
    // The labels leave the stretch from 100 to 200 empty and start 10 pixels below the band's top.
    // That gives the label row a blank cell, which can get its fill only from the band.
    const QJsonObject book = exportXlsx({{
        band(1, QRect(0, 0, 400, 40), [](TWZPrintable &o) { o.SetBackgroundColor("#FFFF00"); }),
        textItem(QRect(0, 10, 100, 20), "alpha",
                 [](TWZLabel &l) {
                     l.SetFontName("Arial");
                     l.SetFontSize(10);
                     l.SetFontStyle(1);
                     l.SetAlign(1);
                 }),
        textItem(QRect(200, 10, 100, 20), "beta", [](TWZLabel &l) { l.SetBackgroundColor("#00FF00"); }),
        // White is no fill of its own: the band's shows through.
        textItem(QRect(300, 10, 100, 20), "gamma", [](TWZLabel &l) { l.SetBackgroundColor("#FFFFFF"); }),
    }});
    EXPECT_EQ(book["sheets"].toArray().toVariantList(), QVariantList({"Sheet1"}));
    const QString alpha = cellOf(book, "alpha");
    ASSERT_FALSE(alpha.isEmpty());
    EXPECT_EQ(cell(book, alpha)["t"].toString(), "s");
    EXPECT_EQ(at(cell(book, alpha), {"font", "name"}).toString(), "Arial");
    EXPECT_EQ(at(cell(book, alpha), {"font", "size"}).toString(), "10");
    EXPECT_TRUE(at(cell(book, alpha), {"font", "bold"}).toBool());
    EXPECT_EQ(at(cell(book, alpha), {"align", "horizontal"}).toString(), "right");
    // Colours come back as alpha, red, green and blue, so the band's #FFFF00 reads FFFFFF00. The
    // label sets no background, which means this fill is the band's.
    EXPECT_EQ(cell(book, alpha)["fill"].toString(), "FFFFFF00");
    EXPECT_EQ(cell(book, cellOf(book, "beta"))["fill"].toString(), "FF00FF00");
    EXPECT_EQ(cell(book, cellOf(book, "gamma"))["fill"].toString(), "FFFFFF00");
    // Every cell of the label row carries a fill: the blank ones the band's.
    const QJsonObject cells = book["cells"].toObject();
    int inRow = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (rowOf(it.key()) != rowOf(alpha))
            continue;
        ++inRow;
        // A cell without a fill has no such key or a null one, and the lookup returns null for
        // both.
        EXPECT_FALSE(at(it.value(), {"fill"}).isNull()) << it.key().toStdString();
    }
    // At least the three labels and the blank cell between alpha and beta. The lower bound keeps
    // the loop above from passing on a row it hardly found.
    EXPECT_GE(inRow, 4);
}

TEST_F(XlsxReportExportInterop, ASpanningLabelIsMergedAndFramedOnItsOuterSidesOnly)
{
    // The upper labels set column edges at 0, 100, 200 and 300. The shape adds one at 240, inside
    // the column of "c", so "c" may itself need a merge over two grid columns.
    const QJsonObject book = exportXlsx({{
        textItem(QRect(0, 0, 100, 20), "a"),
        textItem(QRect(100, 0, 100, 20), "b"),
        textItem(QRect(200, 0, 100, 20), "c"),
        textItem(QRect(0, 40, 300, 20), "wide", [](TWZLabel &l) { frame(l, allSides); }),
        // A picture inside the wide label's cells still lies on its own cell.
        picture(kindCode(TWZPageObjectKind::Shape), QRect(200, 40, 40, 20)),
    }});
    const QString wide = cellOf(book, "wide");
    ASSERT_FALSE(wide.isEmpty());
    const QString row = rowOf(wide);
    EXPECT_EQ(colOf(wide), colOf(cellOf(book, "a")));
    // The four texts. The shape is a picture and must not add a value, although it lies within the
    // cells of "wide".
    EXPECT_EQ(book["values"].toObject().size(), 4);
    // The wide label's merge ends where "c" ends.
    QString merge, endOfC;
    for (const QJsonValue &m : book["merges"].toArray()) {
        // The colon belongs to the test: without it, a label in A3 would also match a merge that
        // starts in A31.
        if (m.toString().startsWith(wide + ":"))
            merge = m.toString();
        if (m.toString().startsWith(cellOf(book, "c") + ":"))
            endOfC = m.toString().mid(m.toString().indexOf(':') + 1);
    }
    ASSERT_FALSE(merge.isEmpty());
    const QString last = merge.mid(merge.indexOf(':') + 1);
    EXPECT_EQ(rowOf(last), row);
    // If "c" was not merged, its only cell is also its last one, so that cell is compared instead.
    EXPECT_EQ(colOf(last), colOf(endOfC.isEmpty() ? cellOf(book, "c") : endOfC));

    // Framed on the outer sides of the merged cells only.
    const QJsonObject cells = book["cells"].toObject();
    int inRow = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (rowOf(it.key()) != row)
            continue;
        ++inRow;
        // Each cell of the merge has its own border, so the outline is put together from parts:
        // top and bottom on every cell, left on the first and right on the last. A left or right
        // side on an inner cell fails the comparison of the whole object.
        QJsonObject expected{{"top", "thin"}, {"bottom", "thin"}};
        if (it.key() == wide)
            expected["left"] = "thin";
        if (it.key() == last)
            expected["right"] = "thin";
        EXPECT_EQ(at(it.value(), {"border"}).toObject(), expected) << it.key().toStdString();
    }
    // The row holds the merged cells and no others: a merge from A to D must give 4. The
    // subtraction of letters works for columns of one letter, which is enough for a page this
    // small.
    EXPECT_EQ(inRow, colOf(last).at(0).unicode() - colOf(wide).at(0).unicode() + 1);

    const QJsonArray images = book["images"].toArray();
    ASSERT_EQ(images.size(), 1);
    // The reader counts an image's row and column from zero, while a cell reference counts rows
    // from one. The row gets 1 added, and below it the column letter is turned into a number from
    // zero.
    EXPECT_EQ(at(images[0], {"row"}).toInt() + 1, row.toInt());
    EXPECT_EQ(at(images[0], {"col"}).toInt(), int(colOf(cellOf(book, "c")).at(0).unicode() - u'A'));
}

TEST_F(XlsxReportExportInterop, ObjectsThatOverlapEachKeepTheirValueInACellOfTheirOwn)
{
    // The layout of a grouped list whose amount was moved 8 pixels into the
    // country: captions, a group header, two orders and the group's count
    // and sum, on each of two pages.
    const auto groupedPage = [](const QString &country, const QString &amount, const QString &sum) {
        // Country runs from 200 to 300 and the amount starts at 292, so both claim the stretch
        // between. The page's number is worked into the company and count texts, which keeps them
        // apart from those of the other page when they are looked up.
        return PageItems{
            band(2, QRect(0, 0, 500, 20)),
            textItem(QRect(100, 0, 100, 20), "Company"),
            textItem(QRect(200, 0, 100, 20), "Country"),
            textItem(QRect(300, 0, 100, 20), "Amount"),
            band(3, QRect(0, 20, 500, 20)),
            textItem(QRect(0, 20, 100, 20), country + " " + sum),
            band(4, QRect(0, 40, 500, 20)),
            textItem(QRect(100, 40, 100, 20), "Acme " + sum),
            textItem(QRect(200, 40, 100, 20), country, [](TWZLabel &l) { frame(l, allSides); }),
            textItem(QRect(292, 40, 108, 20), amount),
            band(5, QRect(0, 60, 500, 20)),
            textItem(QRect(102, 60, 40, 20), "Orders: " + sum),
            textItem(QRect(300, 60, 100, 20), sum),
        };
    };
    // The same, its objects in the order a designer placed them: the band,
    // the last row first, each row from the right.
    const auto placedPage = [](const QString &company, const QString &country, const QString &amount) {
        // The amount again starts at 292, but here it is stored before the country it runs into. A
        // grid laid in stored order meets the overlapping edge first.
        return PageItems{
            band(3, QRect(0, 0, 400, 40)),
            textItem(QRect(292, 20, 108, 20), amount),
            textItem(QRect(200, 20, 100, 20), country),
            textItem(QRect(100, 20, 100, 20), company),
            textItem(QRect(200, 0, 100, 20), "Country"),
            textItem(QRect(100, 0, 100, 20), "Company"),
        };
    };
    const struct {
        const char *name;
        QList<PageItems> pages;
        // Passed on to writePages, so one set of expected rows can be checked for pages with and
        // without boxes.
        bool withBoxes;
        // When false, a check box becomes a boolean cell, and its value is listed below as "true".
        bool checkboxesAsImages;
        // Per row, the values from left to right.
        QList<QStringList> rows;
        // Unsorted, the objects come in the order they were stored.
        bool sorted = true;
    } cases[] = {
        {"a field moved into its neighbour",
         {groupedPage("Denmark", "12.50", "1"), groupedPage("Norway", "7.25", "2")},
         true,
         true,
         {{"Company", "Country", "Amount"},
          {"Acme 1", "Denmark", "12.50"},
          {"Orders: 1", "1"},
          {"Acme 2", "Norway", "7.25"},
          {"Orders: 2", "2"}}},
        {"texts starting inside a text over three columns",
         {{textItem(QRect(0, 0, 100, 20), "a"), textItem(QRect(100, 0, 100, 20), "b"),
           textItem(QRect(200, 0, 100, 20), "c"), textItem(QRect(0, 40, 300, 20), "wide"),
           textItem(QRect(100, 40, 50, 20), "inside"), textItem(QRect(250, 40, 100, 20), "past the end")}},
         true,
         true,
         {{"a", "b", "c"}, {"wide", "inside", "past the end"}}},
        {"a check box with its value inside a text",
         {{textItem(QRect(0, 0, 100, 20), "a"),
           textItem(QRect(100, 0, 100, 20), "b"),
           textItem(QRect(0, 40, 200, 20), "wide"),
           {kindCode(TWZPageObjectKind::Checkbox), QRect(100, 40, 20, 20), "x", {}}}},
         true,
         false,
         {{"a", "b"}, {"wide", "true"}}},
        {"two texts starting at one left edge, and a third beside them",
         {{textItem(QRect(0, 0, 100, 20), "first"), textItem(QRect(0, 0, 60, 20), "second"),
           textItem(QRect(100, 0, 100, 20), "beside")}},
         true,
         true,
         {{"first", "second", "beside"}}},
        {"two texts on one box, the last of the page's columns",
         {{textItem(QRect(0, 0, 100, 20), "under"), textItem(QRect(0, 0, 100, 20), "over")}},
         true,
         true,
         {{"under", "over"}}},
        {"two texts starting within one column",
         {{textItem(QRect(0, 0, 100, 20), "left"), textItem(QRect(2, 0, 98, 20), "nudged"),
           textItem(QRect(100, 0, 100, 20), "right")}},
         true,
         true,
         {{"left", "nudged", "right"}}},
        {"a tall text with a text starting below its top",
         {{textItem(QRect(0, 0, 200, 40), "tall"), textItem(QRect(0, 20, 100, 20), "below"),
           textItem(QRect(100, 20, 100, 20), "beside below")}},
         true,
         true,
         {{"tall"}, {"below", "beside below"}}},
        {"a rectangle behind a text that starts where it does",
         {{PageItem{kindCode(TWZPageObjectKind::Shape), QRect(0, 0, 200, 40), "", {}},
           textItem(QRect(0, 0, 200, 20), "framed"), textItem(QRect(100, 20, 100, 20), "inside the frame")}},
         true,
         true,
         {{"framed"}, {"inside the frame"}}},
        {"a text hidden under a picture placed after it, and one on top of a picture placed before it",
         {{textItem(QRect(0, 0, 100, 20), "under"),
           PageItem{kindCode(TWZPageObjectKind::Image), QRect(0, 0, 100, 20), "", {}},
           PageItem{kindCode(TWZPageObjectKind::Shape), QRect(100, 0, 200, 40), "", {}},
           textItem(QRect(100, 0, 100, 20), "on top"), textItem(QRect(100, 20, 100, 20), "below on top")}},
         true,
         true,
         {{"under", "on top"}, {"below on top"}}},
        {"a field moved into its neighbour, the objects in the order they were placed and not sorted",
         {placedPage("Acme 1", "Denmark", "12.50"), placedPage("Acme 2", "Norway", "7.25")},
         true,
         true,
         {{"Company", "Country"}, {"Acme 1", "Denmark", "12.50"}, {"Acme 2", "Norway", "7.25"}},
         false},
        {"a field moved into its neighbour on pages that carry no boxes",
         {groupedPage("Denmark", "12.50", "1"), groupedPage("Norway", "7.25", "2")},
         false,
         true,
         {{"Acme 1", "Denmark", "12.50"}, {"Acme 2", "Norway", "7.25"}}},
    };
    // Reads the letters as a number in base 26 whose digits run from 1 to 26: A is 1, Z is 26 and
    // AA is 27. Comparing the letters as text would put AA before B and spoil the order checks.
    const auto colIndex = [](const QString &ref) {
        int n = 0;
        for (const QChar c : colOf(ref))
            n = n * 26 + (c.unicode() - u'A' + 1);
        return n;
    };
    // Every case's workbook first, then one run of the reader for them all.
    // Each case runs with sorting on and off: the order objects come in
    // must not cost a value its cell.
    QStringList files;
    // Runs parallel to the list of files: entry i holds the case and the sorting used for file i.
    // Both lists must grow together, because the results are matched by position alone.
    QList<std::pair<qsizetype, bool>> runs;
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        for (const bool sorted : {true, false}) {
            // A case marked as not sorted is run only in its stored order, so it adds one file
            // where the others add two.
            if (sorted && !cases[i].sorted)
                continue;
            runs.append({i, sorted});
            // The number is the size of the list before the new name is added, so the files are
            // numbered from 0 without a gap.
            files << dir.filePath(QStringLiteral("overlap-%1.xlsx").arg(files.size()));
            writeXlsx(
                files.last(), cases[i].pages,
                [&](TwzReportExportXlsx &e) {
                    e.SetCheckboxesAsImages(cases[i].checkboxesAsImages);
                    e.SetSortObjects(sorted);
                },
                cases[i].withBoxes);
        }
    }
    // The books are used in the order of the file names, so books[i], files[i] and runs[i] belong
    // to one export.
    const QList<QJsonObject> books = readWorkbooks(files);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto &c = cases[runs[i].first];
        // Names the case and the sorting in each failure below, since the loop variables alone
        // would not tell which workbook is wrong.
        SCOPED_TRACE(std::string(c.name) + (runs[i].second ? ", sorted" : ", not sorted"));
        const QJsonObject values = books[i]["values"].toObject();
        // Unlike cellOf, this also finds cells that are not strings: a boolean is compared as
        // "true" or "false" and a number by its text. The first match wins, so a case must not use
        // one text for two values it wants to tell apart.
        const auto refOf = [&](const QString &value) {
            for (auto it = values.begin(); it != values.end(); ++it) {
                const QJsonValue v = it.value();
                if ((v.isBool() ? QString(v.toBool() ? "true" : "false") : v.toVariant().toString()) == value)
                    return it.key();
            }
            return QString();
        };
        for (const QStringList &row : c.rows) {
            QStringList refs;
            for (const QString &value : row) {
                refs << refOf(value);
                EXPECT_FALSE(refs.last().isEmpty())
                    << value.toStdString() << " is missing from " << QJsonDocument(values).toJson().toStdString();
            }
            // The missing value has been reported already. An empty reference has no row or column
            // to compare and would only add misleading failures.
            if (refs.contains(QString()))
                continue;
            // One row, each value in a column of its own, in the order of the page.
            for (qsizetype i = 1; i < refs.size(); ++i) {
                EXPECT_EQ(rowOf(refs[i]), rowOf(refs[0])) << row.join(", ").toStdString();
                // Strictly greater, so two values that ended in one column fail even where the
                // page puts them on the same box.
                EXPECT_GT(colIndex(refs[i]), colIndex(refs[i - 1])) << row.join(", ").toStdString();
            }
        }
        // No merged range reaches over the cell of another value.
        for (const QJsonValue &m : books[i]["merges"].toArray()) {
            const QStringList corners = m.toString().split(':');
            for (auto it = values.begin(); it != values.end(); ++it) {
                if (it.key() == corners[0] || rowOf(it.key()).toInt() < rowOf(corners[0]).toInt()
                    || rowOf(it.key()).toInt() > rowOf(corners[1]).toInt())
                    continue;
                EXPECT_FALSE(colIndex(it.key()) >= colIndex(corners[0]) && colIndex(it.key()) <= colIndex(corners[1]))
                    << it.key().toStdString() << " lies in " << m.toString().toStdString();
            }
        }
    }
}

TEST_F(XlsxReportExportInterop, CheckBoxesBecomePicturesOrBooleanCells)
{
    // The first box has the value "x" and counts as ticked, the second has an empty value and does
    // not. One page serves both exports, so the same cells can be compared.
    const PageItems page = {
        textItem(QRect(0, 0, 100, 20), "head"),
        {kindCode(TWZPageObjectKind::Checkbox), QRect(0, 40, 40, 20), "x",
         [](TWZPrintable &o) { o.SetBackgroundColor("#FF0000"); }},
        {kindCode(TWZPageObjectKind::Checkbox), QRect(100, 40, 40, 20), "", {}},
    };
    // No option is set for the check boxes, so this also pins pictures as the default. The single
    // value left is the text "head".
    const QJsonObject pictures = exportXlsx({page});
    EXPECT_EQ(pictures["images"].toArray().size(), 2);
    EXPECT_EQ(pictures["values"].toObject().size(), 1);
    // The empty cell keeps the box style.
    const QString first = "A" + QString::number(at(pictures["images"].toArray()[0], {"row"}).toInt() + 1);
    EXPECT_EQ(cell(pictures, first)["fill"].toString(), "FFFF0000");

    const QJsonObject booleans = exportXlsx({page}, [](TwzReportExportXlsx &e) { e.SetCheckboxesAsImages(false); });
    EXPECT_TRUE(booleans["images"].toArray().isEmpty());
    const QJsonObject values = booleans["values"].toObject();
    // The cell that lay empty under the picture now holds the value: the change from pictures to
    // booleans must not move the layout.
    EXPECT_EQ(values[first], true);
    QStringList falses;
    // Compares with a JSON false, so the text "head" does not count. An unticked box must write
    // false and not leave its cell blank.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.value() == false)
            falses << it.key();
    ASSERT_EQ(falses.size(), 1);
    EXPECT_EQ(cell(booleans, falses[0])["t"].toString(), "b");
}

TEST_F(XlsxReportExportInterop, ImagesKeepTheirBitmapUnlessStretchedAndPageObjectsAddNoCell)
{
    // Smaller than the 60 by 40 boxes it is put in, so the size read back shows whether the
    // picture was stretched.
    QImage bitmap(16, 12, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    // The returned function runs after this call is over, so it holds its own copy of the image.
    // QImage shares its data between copies, which keeps that cheap.
    const auto withBitmap = [bitmap](bool stretch) {
        return [bitmap, stretch](TWZPrintable &o) {
            auto &image = static_cast<TWZImage &>(o);
            image.AssignPicture(&bitmap);
            image.SetStretch(stretch);
        };
    };
    const QJsonObject book = exportXlsx({{
        textItem(QRect(0, 0, 100, 20), "head"),
        picture(kindCode(TWZPageObjectKind::Image), QRect(0, 40, 60, 40), withBitmap(false)),
        picture(kindCode(TWZPageObjectKind::Image), QRect(100, 40, 60, 40), withBitmap(true)),
        // A shape: a picture and a cell without style.
        picture(kindCode(TWZPageObjectKind::Shape), QRect(200, 40, 30, 10)),
        // On the page outside the bands.
        {kindCode(TWZPageObjectKind::Label, true), QRect(300, 100, 50, 20), "on the page", {}},
    }});
    const QJsonArray images = book["images"].toArray();
    // The two images, the shape and the label that belongs to the page. The order is that of the
    // page, which the checks by index below rely on.
    ASSERT_EQ(images.size(), 4);
    // Unstretched, the picture keeps the bitmap's 16 by 12. Stretched, it takes the 60 by 40 of
    // its box, and the shape takes its own 30 by 10.
    EXPECT_EQ(at(images[0], {"w"}).toInt(), 16);
    EXPECT_EQ(at(images[0], {"h"}).toInt(), 12);
    EXPECT_EQ(at(images[1], {"w"}).toInt(), 60);
    EXPECT_EQ(at(images[1], {"h"}).toInt(), 40);
    EXPECT_EQ(at(images[2], {"w"}).toInt(), 30);
    EXPECT_EQ(at(images[2], {"h"}).toInt(), 10);
    EXPECT_EQ(at(images[0], {"row"}).toInt(), at(images[2], {"row"}).toInt());
    // The page's own label is a picture, not a value.
    EXPECT_EQ(book["values"].toObject().size(), 1);
    const QJsonObject cells = book["cells"].toObject();
    // Style 0 is the default format, and a missing style number also reads as 0. A cell may
    // therefore be written only if it brings a style of its own.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        EXPECT_NE(at(it.value(), {"s"}).toInt(), 0) << it.key().toStdString() << " is written without a style";
}

TEST_F(XlsxReportExportInterop, ABandFrameOpensOnItsFirstRowAndClosesOnItsLast)
{
    // The labels leave the columns from 100 to 200 and the rows from 20 to 60 empty. This shows
    // that the band's lines run on through blank cells and that none of them appears between the
    // first and last row.
    const QJsonObject book = exportXlsx({{
        band(4, QRect(0, 0, 300, 80), [](TWZPrintable &o) { frame(o, wzFrameTop | wzFrameBottom); }),
        textItem(QRect(0, 0, 100, 20), "top left"),
        textItem(QRect(200, 0, 100, 20), "top right"),
        textItem(QRect(0, 60, 100, 20), "bottom left"),
        textItem(QRect(200, 60, 100, 20), "bottom right", [](TWZLabel &l) { frame(l, wzFrameBottom, 1, 2); }),
    }});
    const QString top = rowOf(cellOf(book, "top left"));
    const QString bottom = rowOf(cellOf(book, "bottom left"));
    ASSERT_NE(top, bottom);
    const QJsonObject cells = book["cells"].toObject();
    int topCells = 0, bottomCells = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject b = at(it.value(), {"border"}).toObject();
        if (rowOf(it.key()) == top) {
            ++topCells;
            EXPECT_EQ(b, QJsonObject({{"top", "thin"}})) << it.key().toStdString();
        } else if (rowOf(it.key()) == bottom) {
            ++bottomCells;
            // The label's own bottom side stays.
            const QString expected = it.key() == cellOf(book, "bottom right") ? "mediumDashed" : "thin";
            EXPECT_EQ(b, QJsonObject({{"bottom", expected}})) << it.key().toStdString();
        } else {
            EXPECT_TRUE(b.isEmpty()) << it.key().toStdString();
        }
    }
    // Both lines must cross the same number of cells, so a blank cell that is left out of one row
    // shows here.
    EXPECT_EQ(topCells, bottomCells);
    EXPECT_GE(topCells, 2);
}

TEST_F(XlsxReportExportInterop, PaperSizesAndAPageWithoutRows)
{
    // A null setup means the element must be absent: upright A4 is not written out. Turned to
    // landscape, A4 does need the element, with its paper number 9. An unknown name gives 0
    // instead of an error.
    const struct {
        const char *paper;
        bool landscape;
        const char *setup;
    } cases[] = {{"A4", false, nullptr},
                 {"Letter", false, "<pageSetup paperSize=\"1\"/>"},
                 {"No such paper", false, "<pageSetup paperSize=\"0\"/>"},
                 {"A4", true, "<pageSetup paperSize=\"9\" orientation=\"landscape\"/>"}};
    for (const auto &c : cases) {
        // The report is shared by the turns of the loop, so both options are set each time.
        // Otherwise the landscape setting or the paper of one case would reach the next.
        report.PageOptions()->SetPaperSizeName(c.paper);
        report.PageOptions()->SetLandscape(c.landscape);
        // Pages 2 to 2, and page 2 holds nothing.
        const QJsonObject book = exportXlsx({{textItem(QRect(0, 0, 100, 20), "one")}, {}}, [](TwzReportExportXlsx &e) {
            e.SetPageStart(2);
            e.SetPageEnd(2);
        });
        // Looks at the sheet's XML itself, because the missing element and the empty sheetData are
        // matters of spelling that a reader would smooth over. It must follow the export that
        // wrote this case's file.
        const QString sheet = sheetPart(file());
        if (c.setup)
            EXPECT_TRUE(sheet.contains(c.setup)) << c.paper << "\n" << sheet.toStdString();
        else
            EXPECT_FALSE(sheet.contains("<pageSetup")) << sheet.toStdString();
        // The worksheet format requires this element, so it is written even when there is no row
        // to put in it.
        EXPECT_TRUE(sheet.contains("<sheetData></sheetData>")) << sheet.toStdString();
        EXPECT_TRUE(book["values"].toObject().isEmpty());
    }
}

TEST_F(ExportTest, AGridWiderThanASheetIsRefusedAndWritesNoFile)
{
    PageItems page;
    // The 8300 labels alone would fit into 16384 columns. They start 3 apart and are 2 wide, so a
    // gap follows each one, and labels and gaps together come to about 16600 columns.
    for (int i = 0; i < 8300; ++i)
        page << label(i * 3, 0, "x", 2, 10);
    writePages({page});
    TwzReportExportXlsx exporter(&report);
    const QString file = dir.filePath("wide.xlsx");
    exporter.SetFileName(file);
    // The gaps are only 1 wide. A larger tolerance could merge neighbouring edges, and suppressing
    // blank columns would drop the gaps; either could bring the grid back under the limit.
    exporter.SetHorzCellDiff(1);
    exporter.SetSuppressBlankCols(false);
    const QString error = errorOf([&] { exporter.Execute(); });
    EXPECT_TRUE(error.contains("more than the 16384 columns of an XLSX worksheet")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    // Hidden files are counted too, so a temporary file left behind by the refused export would
    // also fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

namespace {

// Exports through ExportReport, the entry that picks the exporter by type, on a report that the
// engine formatted. Its one switch is used for blank rows and blank columns alike, so a test can
// show whether these choices reach the sheet.
class XlsxFormattedReportInterop : public FormattedReportTest {
protected:
    QString exportAs(const QString &name, bool suppress)
    {
        const QString file = dir.filePath(name);
        ExportReport(&report, file, retXlsx, false, 2, 2, "Articles", "Ann", u'\t', "\r\n", QString(), -1, -1, suppress,
                     suppress, {}, QString(), QString());
        return file;
    }
};

} // namespace

TEST_F(XlsxFormattedReportInterop, TheWorkbookKeepsTheLayoutOfTheFormattedPages)
{
    // Has to come first: the exports below work on the pages that formatting produces.
    format();
    // The dispatcher's presets hold whatever the user chose for blank rows
    // and columns; set on the exporter itself they give the same sheet.
    const QString file = exportAs("list.xlsx", true);
    EXPECT_EQ(sheetPart(exportAs("again.xlsx", false)), sheetPart(file));
    {
        // The same options set by hand, in a scope of its own so that the exporter is gone before
        // its file is read. If the presets for XLSX change, this list must change with them.
        TwzReportExportXlsx direct(&report);
        direct.SetFileName(dir.filePath("direct.xlsx"));
        direct.SetHorzCellDiff(2);
        direct.SetVertCellDiff(2);
        direct.SetSuppressBlankRows(false);
        direct.SetSuppressBlankCols(false);
        direct.SetCollapseBlankCols(true);
        direct.SetAdjustCellBounds(true);
        direct.Execute();
    }
    EXPECT_EQ(sheetPart(dir.filePath("direct.xlsx")), sheetPart(file));
    expectWellFormedParts(file, dir.filePath("parts"));

    const QJsonObject book = readWorkbook(file);
    const QJsonObject values = book["values"].toObject();
    // The title over three columns, merged, framed on its outer sides.
    const QString title = cellOf(book, "Articles of the year");
    ASSERT_FALSE(title.isEmpty());
    QString merge;
    for (const QJsonValue &m : book["merges"].toArray())
        if (m.toString().startsWith(title + ":"))
            merge = m.toString();
    ASSERT_FALSE(merge.isEmpty()) << QJsonDocument(book["merges"].toArray()).toJson().toStdString();
    const QString lastOfTitle = merge.mid(merge.indexOf(':') + 1);
    EXPECT_EQ(rowOf(lastOfTitle), rowOf(title));
    // The right side belongs to the last cell of the merge. On the first cell it would draw a line
    // inside the title.
    EXPECT_EQ(at(book, {"cells", title, "border"}).toObject().contains("right"), false);
    EXPECT_EQ(at(book, {"cells", lastOfTitle, "border", "right"}).toString(), "thin");
    EXPECT_TRUE(at(book, {"cells", title, "font", "bold"}).toBool());
    // The title band's background on every cell of its row.
    const QJsonObject cells = book["cells"].toObject();
    int filled = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (rowOf(it.key()) == rowOf(title)) {
            EXPECT_EQ(at(it.value(), {"fill"}).toString(), "FFFFFF99") << it.key().toStdString();
            ++filled;
        }
    }
    EXPECT_GE(filled, 3);

    // A picture for each image, check box and shape of the twelve records.
    EXPECT_EQ(book["images"].toArray().size(), 36);

    // Web links are links; the script link stays plain text.
    const QJsonObject links = book["links"].toObject();
    EXPECT_EQ(links.size(), 10);
    EXPECT_EQ(links[cellOf(book, "https://example.com/a12")].toString(), "https://example.com/a12");
    const QString script = cellOf(book, "javascript:alert(1)");
    ASSERT_FALSE(script.isEmpty());
    EXPECT_FALSE(links.contains(script));
    // The angle brackets must come back as text, which they do only if they are escaped in the
    // sheet's XML.
    EXPECT_FALSE(cellOf(book, "<script>alert(2)</script>").isEmpty());

    // A one-point row between pages: two of them for three pages.
    int separators = 0;
    const QJsonObject rows = book["rows"].toObject();
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (it.value()[0].toDouble() == 1 && it.value()[1].toBool())
            ++separators;
    EXPECT_EQ(separators, 2) << QJsonDocument(rows).toJson().toStdString();

    // The texts come in the order of the text export.
    TwzReportExportTxt plain(&report);
    plain.SetFileName(dir.filePath("list.txt"));
    plain.SetHorzCellDiff(2);
    plain.SetVertCellDiff(2);
    plain.Execute();
    QStringList expected;
    for (const QString &line : QString::fromLatin1(readFile(dir.filePath("list.txt"))).split("\r\n"))
        for (const QString &piece : line.split('\t'))
            if (!piece.isEmpty() && piece != "T" && piece != "F")
                expected << piece;
    QStringList found;
    // Walks the sheet row by row and from left to right. The JSON object's own order would not do,
    // since it sorts keys as text and puts A10 before A2. The loops count from 1 and XlsxCellRef
    // from 0, hence the subtraction.
    for (int r = 1; r <= book["maxRow"].toInt(); ++r)
        for (int c = 1; c <= book["maxCol"].toInt(); ++c) {
            const QJsonValue v = values[XlsxCellRef(r - 1, c - 1)];
            if (v.isString())
                found << v.toString();
        }
    EXPECT_EQ(found, expected);
}

TEST_F(XlsxReportExportInterop, ValuesOfARowLieSideBySideInWhateverOrderTheyCome)
{
    // Placed from the right, a row's labels once came out unsorted as A1,
    // B1, D1: the grid was laid in the stored order, and the edges of a
    // label placed after its right-hand neighbour opened a column of their
    // own between the two.
    const QList<PageItems> pages = {
        {band(4, QRect(0, 0, 400, 40)), textItem(QRect(200, 0, 100, 20), "c"), textItem(QRect(0, 0, 100, 20), "a"),
         textItem(QRect(100, 0, 100, 20), "b"), textItem(QRect(300, 20, 100, 20), "z"),
         textItem(QRect(200, 20, 100, 20), "y"), textItem(QRect(100, 20, 100, 20), "x")}};
    QStringList files;
    // Boxes change in the outer loop and sorting in the inner one. The failure message at the end
    // works out the variant from the index by this order: below 2 means with boxes, odd means not
    // sorted.
    for (const bool withBoxes : {true, false}) {
        for (const bool sorted : {true, false}) {
            files << dir.filePath(QStringLiteral("row-%1.xlsx").arg(files.size()));
            writeXlsx(files.last(), pages, [&](TwzReportExportXlsx &e) { e.SetSortObjects(sorted); }, withBoxes);
        }
    }
    const QList<QJsonObject> books = readWorkbooks(files);
    // Stops here if a workbook could not be read, because the loop below takes its length from the
    // books and would pass over a missing one in silence.
    ASSERT_EQ(books.size(), files.size());
    // Exact references and no others, for all four variants. Four columns of 100 pixels become A
    // to D, so an extra column between two labels would shift the letters and fail.
    const QJsonObject expected{{"A1", "a"}, {"B1", "b"}, {"C1", "c"}, {"B2", "x"}, {"C2", "y"}, {"D2", "z"}};
    for (qsizetype i = 0; i < books.size(); ++i)
        EXPECT_EQ(books[i]["values"].toObject(), expected)
            << (i < 2 ? "with boxes, " : "without boxes, ") << (i % 2 ? "not sorted: " : "sorted: ")
            << QJsonDocument(books[i]["values"].toObject()).toJson(QJsonDocument::Compact).toStdString();
}
