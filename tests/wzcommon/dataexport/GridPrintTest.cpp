// Printing a data grid: column bands and row pages on a 4,000 x 5,000-pixel
// page, both page orders, the range an unformatted print widens, the record
// view, alternate rows, wrapped texts, pictures in cells, the two cancels and
// the grid back on its record. Printed pages are PDF files read back with
// poppler-utils; drawn pages are images probed pixel by pixel and kept as
// test artefacts.

#include "ExportTestSupport.h"
#include "platform/data/Field.h"
#include "platform/data/MemDataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Printer.h"
#include "wzcommon/dataexport/wzDBGridPrint.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace tabulix;
using namespace tabulix::test;

namespace {

const QRgb kGreen = qRgb(0, 255, 0);

QString tool(const QString &program, const QStringList &args)
{
    const ProgramRun p = runWithTimeLimit(program, args, 60000);
    EXPECT_TRUE(p.finished && p.exitCode == 0) << program.toStdString() << ": " << p.err.toStdString();
    return QString::fromUtf8(p.out);
}

int pdfPages(const QString &path)
{
    const QString info = tool(QStringLiteral("pdfinfo"), {path});
    return QRegularExpression(QStringLiteral("Pages:\\s*(\\d+)")).match(info).captured(1).toInt();
}

QString pdfPageText(const QString &path, int page)
{
    return tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                              QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
}

// The left edge, in points, of the first word of a page that reads `word`.
double wordLeft(const QString &path, int page, const QString &word)
{
    const QString html = tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                            QString::number(page), QStringLiteral("-l"),
                                                            QString::number(page), path, QStringLiteral("-")});
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>%1</word>")
                                    .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = re.match(html);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// The record numbers of the texts "<prefix>NN" on a page.
QList<int> recordsOn(const QString &text, const QString &prefix)
{
    QList<int> numbers;
    auto it = QRegularExpression(QStringLiteral("\\b%1(\\d\\d)\\b").arg(prefix)).globalMatch(text);
    while (it.hasNext())
        numbers << it.next().captured(1).toInt();
    return numbers;
}

// Colour runs down the column x from y: (colour, length) pairs.
std::vector<std::pair<QRgb, int>> runsDown(const QImage &image, int x, int y)
{
    std::vector<std::pair<QRgb, int>> runs;
    for (; y < image.height(); ++y) {
        const QRgb c = image.pixel(x, y) & 0xFFFFFF;
        if (!runs.empty() && runs.back().first == c)
            ++runs.back().second;
        else
            runs.push_back({c, 1});
    }
    return runs;
}

// The bounding box of the pixels of one colour inside a rectangle.
QRect boxOf(const QImage &image, const QRect &area, QRgb colour)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool isRed(QRgb c)
{
    return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
}

// A printer drawing 254 pixels per inch on a 400 x 500 mm sheet without
// unprintable margins: pages of exactly 4,000 x 5,000 pixels.
class GridPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<FakePrinterBackend>();
        FakePrinter plotter;
        plotter.name = QStringLiteral("Plotter");
        plotter.papers = {{QStringLiteral("Sheet"), 256, QSize(4000, 5000), QStringLiteral("Sheet")}};
        plotter.defaults.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
        plotter.defaults.dmPaperSize = 256;
        plotter.resolution = 254;
        backend->printers = {plotter};
        backend->defaultName = plotter.name;
        SetPrinterBackend(std::move(backend));
        ASSERT_EQ(Printer().PageWidth(), 4000);
        ASSERT_EQ(Printer().PageHeight(), 5000);
    }
    void TearDown() override { SetPrinterBackend(std::make_unique<FakePrinterBackend>()); }

    // Records 1..n; columns a to e show "aNN" to "eNN", long a sentence,
    // pic a picture.
    void makeData(int n)
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= n; ++i) {
            const QString nn = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            rows << QVariantList{QString(u'a' + nn), QString(u'b' + nn), QString(u'c' + nn), QString(u'd' + nn),
                                 QString(u'e' + nn),
                                 // no dotted letters: a line of text is one band of pixels
                                 QStringLiteral("one two three four seven ten twelve thousand hundred"),
                                 pngOf(8, 8)};
        }
        ds = memTable({{"a", ftString, 10},
                       {"b", ftString, 10},
                       {"c", ftString, 10},
                       {"d", ftString, 10},
                       {"e", ftString, 10},
                       {"long", ftString, 200},
                       {"pic", ftBlob}},
                      rows);
    }

    // Three columns of 100 screen pixels, one of 600 and one of 50.
    void makeGrid(std::vector<FakeGrid::Column> columns = {})
    {
        if (columns.empty()) {
            for (const char *name : {"a", "b", "c"})
                columns.push_back({QString::fromLatin1(name), QStringLiteral("Col-") + QString::fromLatin1(name)});
            columns.push_back({QStringLiteral("d"), QStringLiteral("Col-d")});
            columns.push_back({QStringLiteral("e"), QStringLiteral("Col-e")});
            columns[3].width = 600;
            columns[4].width = 50;
            for (size_t i = 0; i < 3; ++i)
                columns[i].width = 100;
        }
        grid = std::make_unique<FakeGrid>(ds.get(), columns);
        // A large grid font keeps the row pages few: rows of about 200 pixels.
        grid->GridFont.Name = QStringLiteral("Arial");
        grid->GridFont.setSize(40);
    }

    std::unique_ptr<TWZDBGridPrint> printer()
    {
        auto p = std::make_unique<TWZDBGridPrint>();
        p->SetDBGrid(grid.get());
        p->PixelsPerInch = 96;
        p->PrnPixelsPerInchX = 600;
        p->PrnPixelsPerInchY = 600;
        return p;
    }

    // Prints into a PDF file; its path.
    QString printToPdf(TWZDBGridPrint &p, const QString &name, int start, int end)
    {
        const QString path = dir.filePath(name);
        Printer().OutputFileName = path;
        p.Print(start, end, 1, false);
        Printer().OutputFileName.clear();
        return path;
    }

    // A page drawn onto a green image of the scale's size.
    QImage drawn(TWZDBGridPrint &p, int page, double scale, TScaleType type)
    {
        QImage image(int(4000 * scale), int(5000 * scale), QImage::Format_RGB32);
        image.fill(kGreen);
        {
            TCanvas canvas(&image);
            p.PreviewScaleType = type;
            p.DrawPageByNum(canvas, true, scale, page);
        }
        return image;
    }

    QTemporaryDir dir;
    std::unique_ptr<TMemDataSet> ds;
    std::unique_ptr<FakeGrid> grid;
};

} // namespace

TEST_F(GridPrint, ColumnBandsFollowThePageWidthAndFramesLandWhereTheGeometryPutsThem)
{
    makeData(5);
    makeGrid();
    auto p = printer();
    p->SetPrintCellBorders(true);
    p->FormatPages(false);
    ASSERT_TRUE(p->Formatted());
    // Five records fit one row page: a band of three 625-pixel columns, the
    // 600-pixel column cut to 3,600 pixels alone, and the last one.
    EXPECT_EQ(p->PageCount(), 3);

    const QImage band1 = drawn(*p, 1, 1.0, sctTransform);
    keepArtefact(band1, QStringLiteral("gridprint"), QStringLiteral("band1-scale1"));
    const int y = 205; // inside the header row
    for (int x : {200, 825, 1450, 2074})
        EXPECT_EQ(band1.pixel(x, y) & 0xFFFFFF, 0u) << "frame at " << x;
    EXPECT_EQ(band1.pixel(199, y), kGreen);
    EXPECT_EQ(band1.pixel(2075, y), kGreen);
    EXPECT_EQ(band1.pixel(500, 200) & 0xFFFFFF, 0u); // the header's top edge at the margin
    EXPECT_EQ(band1.pixel(500, 199), kGreen);
    EXPECT_EQ(band1.pixel(500, y), ColorToQColor(clSilver).rgb()); // the title colour

    const QImage band2 = drawn(*p, 2, 1.0, sctTransform);
    EXPECT_EQ(band2.pixel(200, y) & 0xFFFFFF, 0u);
    EXPECT_EQ(band2.pixel(3799, y) & 0xFFFFFF, 0u);
    EXPECT_EQ(band2.pixel(3800, y), kGreen);
    const QImage band3 = drawn(*p, 3, 1.0, sctTransform);
    EXPECT_EQ(band3.pixel(200, y) & 0xFFFFFF, 0u);
    EXPECT_EQ(band3.pixel(512, y) & 0xFFFFFF, 0u); // 50 screen pixels: 313 printer pixels
    EXPECT_EQ(band3.pixel(513, y), kGreen);

    // A quarter-size preview: margin 1000 / 20, columns of 156 pixels.
    const QImage small = drawn(*p, 1, 0.25, sctNone);
    keepArtefact(small, QStringLiteral("gridprint"), QStringLiteral("band1-scale025"));
    for (int x : {50, 206, 362, 517})
        EXPECT_EQ(small.pixel(x, 53) & 0xFFFFFF, 0u) << "preview frame at " << x;
    EXPECT_EQ(small.pixel(49, 53), kGreen);
    EXPECT_EQ(small.pixel(518, 53), kGreen);
    EXPECT_EQ(small.pixel(100, 50) & 0xFFFFFF, 0u);
    EXPECT_EQ(small.pixel(100, 49), kGreen);

    // An empty dataset still gives one row page per band, the header alone.
    // The printer above holds bookmarks of the dataset being replaced: it
    // goes first.
    p.reset();
    makeData(0);
    makeGrid();
    auto empty = printer();
    empty->FormatPages(false);
    EXPECT_EQ(empty->PageCount(), 3);
    const std::vector<std::pair<QRgb, int>> runs = runsDown(drawn(*empty, 1, 1.0, sctTransform), 203, 200);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, ColorToQColor(clSilver).rgb() & 0xFFFFFF);
    EXPECT_EQ(runs[1].first, kGreen & 0xFFFFFF);
}

TEST_F(GridPrint, RowsAlternateFromEveryPageTopAndTheTitleShortensTheFirstRowPage)
{
    makeData(60);
    makeGrid();
    for (auto &c : grid->Columns())
        c.color = clAqua;
    auto p = printer();
    p->SetAlternateRowColor(clYellow);
    p->SetTitle(QStringLiteral("Quarterly list"));
    p->FormatPages(false);
    const int bands = 3;
    ASSERT_EQ(p->PageCount() % bands, 0);
    const int rowPages = p->PageCount() / bands;
    ASSERT_EQ(rowPages, 3) << "the fixture's rows should give three row pages";

    const QRgb silver = ColorToQColor(clSilver).rgb() & 0xFFFFFF;
    const QRgb aqua = ColorToQColor(clAqua).rgb() & 0xFFFFFF;
    const QRgb yellow = ColorToQColor(clYellow).rgb() & 0xFFFFFF;
    // Down the left edge of the first column, left of every text.
    const QImage first = drawn(*p, 1, 1.0, sctTransform);
    const QImage second = drawn(*p, 2, 1.0, sctTransform);
    keepArtefact(first, QStringLiteral("gridprint"), QStringLiteral("rows-page1"));
    const auto r1 = runsDown(first, 202, 200);
    const auto r2 = runsDown(second, 202, 200);

    // Page 1: the title's room, the header, then aqua and yellow rows.
    ASSERT_GE(r1.size(), 4u);
    EXPECT_EQ(r1[0].first, kGreen & 0xFFFFFF);
    const int titleHeight = r1[0].second;
    EXPECT_EQ(r1[1].first, silver);
    const int headerHeight = r1[1].second;
    const int rowHeight = r1[2].second;
    int rows1 = 0;
    for (size_t i = 2; i < r1.size() && r1[i].first != (kGreen & 0xFFFFFF); ++i, ++rows1) {
        EXPECT_EQ(r1[i].first, rows1 % 2 == 0 ? aqua : yellow) << "row " << rows1 + 1;
        EXPECT_EQ(r1[i].second, rowHeight);
    }
    // Page 2: no title; its first row takes the column colour again.
    ASSERT_GE(r2.size(), 3u);
    EXPECT_EQ(r2[0].first, silver);
    EXPECT_EQ(r2[0].second, headerHeight);
    int rows2 = 0;
    for (size_t i = 1; i < r2.size() && r2[i].first != (kGreen & 0xFFFFFF); ++i, ++rows2)
        EXPECT_EQ(r2[i].first, rows2 % 2 == 0 ? aqua : yellow) << "row " << rows2 + 1;
    EXPECT_EQ(rows1, (5000 - 400 - titleHeight - headerHeight) / rowHeight);
    EXPECT_EQ(rows2, (5000 - 400 - headerHeight) / rowHeight);
    EXPECT_LT(rows1, rows2);

    // The quarter-size preview of page 2: the header at the margin, rows of
    // (1,250 - 2 x 50) / rows-per-page pixels.
    const QImage small = drawn(*p, 2, 0.25, sctNone);
    keepArtefact(small, QStringLiteral("gridprint"), QStringLiteral("rows-page2-scale025"));
    const auto rs = runsDown(small, 51, 50);
    ASSERT_GE(rs.size(), 4u);
    EXPECT_EQ(rs[0].first, silver);
    EXPECT_EQ(rs[1].first, aqua);
    EXPECT_EQ(rs[1].second, 1150 / rows2);
    EXPECT_EQ(rs[2].first, yellow);
    EXPECT_EQ(rs[2].second, 1150 / rows2);
}

TEST_F(GridPrint, PagesPrintInEitherOrderAndAnUnformattedPrintTakesEveryPage)
{
    makeData(60);
    makeGrid();
    ds->First();
    ds->MoveBy(6); // the user is on record 7

    std::map<int, QList<int>> rowPageRecords; // row page -> records, from the first order
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        auto p = printer();
        p->SetTitle(QStringLiteral("Quarterly list"));
        p->SetPageOutputDirection(direction);
        const QString path = printToPdf(*p, QStringLiteral("order%1.pdf").arg(direction), 1, 1);
        ASSERT_EQ(p->PageCount(), 9);
        ASSERT_EQ(pdfPages(path), 9);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("a"))->AsString(), "a07");
        EXPECT_FALSE(ds->ControlsDisabled());
        EXPECT_EQ(grid->BookmarkRestores, grid->BookmarkSaves);

        QList<int> all;
        for (int page = 1; page <= 9; ++page) {
            const int band = direction == 0 ? (page - 1) / 3 : (page - 1) % 3;
            const int rowPage = direction == 0 ? (page - 1) % 3 : (page - 1) / 3;
            const QString text = pdfPageText(path, page);
            const QString shown = QStringList{"a", "d", "e"}.at(band);
            const QList<int> records = recordsOn(text, shown);
            for (const QString &other : {QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("e")})
                if (other != shown) {
                    EXPECT_TRUE(recordsOn(text, other).isEmpty()) << "page " << page << " shows " << other.toStdString();
                }
            EXPECT_TRUE(text.contains(QStringLiteral("Col-") + shown)) << "page " << page;
            EXPECT_EQ(text.contains(QStringLiteral("Quarterly list")), page == 1) << "page " << page;
            if (direction == 0 && band == 0)
                rowPageRecords[rowPage] = records;
            else
                EXPECT_EQ(records, rowPageRecords[rowPage]) << "page " << page;
            if (band == 0)
                all += records;
        }
        QList<int> expected;
        for (int i = 1; i <= 60; ++i)
            expected << i;
        EXPECT_EQ(all, expected);
        if (direction == 0) {
            // On the 400 mm sheet a pixel is 72 / 254 points: the header
            // captions 625 pixels apart, and every band starting at the margin.
            const double pixel = 72.0 / 254.0;
            const double a = wordLeft(path, 1, QStringLiteral("Col-a"));
            EXPECT_NEAR(wordLeft(path, 1, QStringLiteral("Col-b")) - a, 625 * pixel, 0.5);
            EXPECT_NEAR(wordLeft(path, 1, QStringLiteral("Col-c")) - a, 1250 * pixel, 0.5);
            EXPECT_NEAR(wordLeft(path, 4, QStringLiteral("Col-d")), a, 0.5);
            EXPECT_NEAR(wordLeft(path, 7, QStringLiteral("Col-e")), a, 0.5);
            EXPECT_GT(a, 200 * pixel);
            EXPECT_LT(a, 260 * pixel);
        }
    }
    // Only the first row page gives room to the title.
    EXPECT_LT(rowPageRecords[0].size(), rowPageRecords[1].size());

    // Formatted beforehand, the same request prints page 1 alone.
    auto formatted = printer();
    formatted->FormatPages(false);
    const QString one = printToPdf(*formatted, QStringLiteral("one.pdf"), 1, 1);
    EXPECT_EQ(pdfPages(one), 1);
    // Without a title the first page is as full as any later one.
    QList<int> firstPage;
    for (int i = 1; i <= rowPageRecords[1].size(); ++i)
        firstPage << i;
    EXPECT_EQ(recordsOn(pdfPageText(one, 1), QStringLiteral("a")), firstPage);
    // A range past the end adds no blank pages.
    const QString tail = printToPdf(*formatted, QStringLiteral("tail.pdf"), 8, 20);
    EXPECT_EQ(pdfPages(tail), 2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("a"))->AsString(), "a07");
}

TEST_F(GridPrint, TheRecordViewPrintsEveryPageOfTheRecordWhenUnformatted)
{
    makeData(10);
    std::vector<FakeGrid::Column> columns;
    for (int i = 0; i < 30; ++i)
        columns.push_back({QStringLiteral("d"), QStringLiteral("Cap%1").arg(i, 2, 10, QLatin1Char('0'))});
    columns[29].fieldName = QStringLiteral("a");
    makeGrid(columns);
    ds->First();
    ds->MoveBy(3); // record 4

    auto p = printer();
    p->SingleRow = true;
    p->SetTitle(QStringLiteral("Record card"));
    const QString path = printToPdf(*p, QStringLiteral("card.pdf"), 1, 1);
    ASSERT_GE(p->PageCount(), 2);
    ASSERT_EQ(pdfPages(path), p->PageCount());
    QString all;
    for (int page = 1; page <= p->PageCount(); ++page) {
        const QString text = pdfPageText(path, page);
        EXPECT_EQ(text.contains(QStringLiteral("Record card")), page == 1);
        all += text;
    }
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("Cap%1").arg(i, 2, 10, QLatin1Char('0')))) << i;
    EXPECT_EQ(recordsOn(all, QStringLiteral("d")).size(), 29);
    EXPECT_TRUE(recordsOn(all, QStringLiteral("d")).count(4) == 29);
    EXPECT_EQ(recordsOn(all, QStringLiteral("a")), QList<int>{4});
    EXPECT_EQ(ds->RecNo(), 4);

    // Formatted before, the first page alone.
    auto formatted = printer();
    formatted->SingleRow = true;
    formatted->FormatPages(false);
    const QString one = printToPdf(*formatted, QStringLiteral("card1.pdf"), 1, 1);
    EXPECT_EQ(pdfPages(one), 1);
    EXPECT_TRUE(pdfPageText(one, 1).contains(QStringLiteral("Cap00")));
    EXPECT_FALSE(pdfPageText(one, 1).contains(QStringLiteral("Cap29")));
}

TEST_F(GridPrint, CellTextsWrapOnlyWithTallRows)
{
    makeData(3);
    std::vector<FakeGrid::Column> columns{{QStringLiteral("long"), QStringLiteral("Long")}};
    columns[0].width = 100;
    makeGrid(columns);
    int lines[2] = {0, 0};
    for (int factor : {0, 1}) {
        grid->RowHeightFactor = factor;
        auto p = printer();
        p->SetAlternateRowColor(clYellow); // rows told apart down the left edge
        p->FormatPages(false);
        const QImage page = drawn(*p, 1, 1.0, sctTransform);
        keepArtefact(page, QStringLiteral("gridprint"), QStringLiteral("wrap%1").arg(factor));
        const auto runs = runsDown(page, 202, 200);
        ASSERT_GE(runs.size(), 2u);
        const int rowTop = 200 + runs[0].second;
        const QRect cell(200, rowTop, 625, runs[1].second);
        // The column font is red.
        lines[factor] = 0;
        bool inside = false;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            bool hit = false;
            for (int x = cell.left(); x <= cell.right() && !hit; ++x)
                hit = isRed(page.pixel(x, y));
            if (hit && !inside)
                ++lines[factor];
            inside = hit;
        }
    }
    EXPECT_EQ(lines[0], 1);
    EXPECT_GE(lines[1], 2);
}

TEST_F(GridPrint, PicturesKeepTheirPrinterSizeOrShrinkWithTheirProportions)
{
    makeData(4);
    std::vector<FakeGrid::Column> columns{{QStringLiteral("pic"), QStringLiteral("Picture")}};
    columns[0].width = 100;
    makeGrid(columns);
    // Record 1: 40 x 20 screen pixels; 2: 200 x 200; 3: a metafile the
    // platform cannot read; 4: the grid's 13 x 13 check mark.
    QImage mark(13, 13, QImage::Format_RGB32);
    mark.fill(qRgb(255, 0, 255));
    for (int y = 4; y < 9; ++y)
        for (int x = 4; x < 9; ++x)
            mark.setPixel(x, y, qRgb(200, 30, 30));
    grid->CellStep = [&](int, TDBGridCellParams &params) {
        params.SetImageIndex(ds->RecNo() == 4 ? 6 : -2);
    };
    grid->Graphic = [&](int, TDBGridCellParams &, bool &standard) {
        QImage image;
        switch (ds->RecNo()) {
        case 1: image = QImage(40, 20, QImage::Format_RGB32); break;
        case 2: image = QImage(200, 200, QImage::Format_RGB32); break;
        case 3: throw ENotSupported(QStringLiteral("Metafiles are not supported"));
        default: standard = true; return mark;
        }
        image.fill(qRgb(200, 30, 30));
        return image;
    };
    auto p = printer();
    p->SetAlternateRowColor(clYellow); // rows told apart down the left edge
    p->FormatPages(false);
    const QImage page = drawn(*p, 1, 1.0, sctTransform);
    keepArtefact(page, QStringLiteral("gridprint"), QStringLiteral("pictures"));
    const auto runs = runsDown(page, 200, 200);
    ASSERT_GE(runs.size(), 5u);
    const int rowHeight = runs[1].second;
    auto rowArea = [&](int row) { return QRect(200, 200 + runs[0].second + row * rowHeight, 625, rowHeight); };
    const QRgb red = qRgb(200, 30, 30);

    // 40 x 20 at 600 / 96: 250 x 125, at the cell's left and centred.
    // The text box of a preview row starts a twentieth of the row lower.
    const QRect small = boxOf(page, rowArea(0), red);
    EXPECT_EQ(small.size(), QSize(250, 125));
    const int dataOffset = small.left() - 201;
    EXPECT_GT(dataOffset, 0);
    EXPECT_LT(dataOffset, rowHeight / 4);
    auto boxMiddle = [&](int row) {
        const int top = rowArea(row).top();
        return ((top + 1 + rowHeight / 20) + (top + rowHeight - 1)) / 2;
    };
    EXPECT_NEAR(small.top() + small.height() / 2, boxMiddle(0), 1);

    // 1,250 x 1,250 does not fit the row: a square as tall as the room.
    const QRect big = boxOf(page, rowArea(1), red);
    EXPECT_EQ(big.width(), big.height());
    EXPECT_EQ(big.height(), (rowHeight - 2 - rowHeight / 20) - dataOffset);
    EXPECT_EQ(big.left(), 200 + dataOffset + 1);
    EXPECT_NEAR(big.top() + big.height() / 2, boxMiddle(1), 1);

    EXPECT_TRUE(boxOf(page, rowArea(2), red).isNull()); // the metafile draws nothing

    // The standard mark: 13 x 13 at 600 / 96, centred, magenta left out.
    const QRect markBox = boxOf(page, rowArea(3), qRgb(255, 0, 255));
    EXPECT_TRUE(markBox.isNull());
    const QRect centre = boxOf(page, rowArea(3), red);
    EXPECT_NEAR(centre.center().x(), (200 + dataOffset + 200 + 625 - 1) / 2, 2);
    EXPECT_NEAR(centre.width(), 5 * 600 / 96, 2);

    // Without PrintImages no picture at all.
    auto plain = printer();
    plain->SetPrintImages(false);
    plain->FormatPages(false);
    const QImage none = drawn(*plain, 1, 1.0, sctTransform);
    EXPECT_TRUE(boxOf(none, QRect(200, 200, 625, 4 * rowHeight + runs[0].second), red).isNull());
}

TEST_F(GridPrint, CancelsEndThePrintAndTheGridGoesBackToItsRecord)
{
    makeData(60);
    makeGrid();
    ds->First();
    ds->MoveBy(9); // record 10

    auto p = printer();
    int before = 0;
    p->OnBeforePrint = [&](TWZDBGridPrint *, qint32 index, qint32 count, bool &cancel) {
        ++before;
        EXPECT_EQ(index, 1);
        EXPECT_EQ(count, 9);
        cancel = true;
    };
    const QString none = printToPdf(*p, QStringLiteral("none.pdf"), 1, 1);
    EXPECT_EQ(before, 1);
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_FALSE(Printer().Printing());
    EXPECT_EQ(ds->RecNo(), 10);
    EXPECT_FALSE(ds->ControlsDisabled());

    auto q = printer();
    QList<int> pages;
    q->OnBeforePrintPage = [&](TWZDBGridPrint *, qint32 index, qint32 count, bool &cancel) {
        pages << index;
        EXPECT_EQ(count, 9);
        cancel = index == 2;
    };
    const QString aborted = printToPdf(*q, QStringLiteral("aborted.pdf"), 1, 9);
    EXPECT_EQ(pages, (QList<int>{1, 2}));
    EXPECT_TRUE(Printer().Aborted());
    EXPECT_FALSE(QFile::exists(aborted));
    EXPECT_EQ(ds->RecNo(), 10);
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(grid->BookmarkRestores, grid->BookmarkSaves);
}

TEST_F(GridPrint, RowsTallerThanThePagePrintOneAPageAndBadSetUpsAreClearErrors)
{
    makeData(3);
    makeGrid();
    grid->GridFont.setSize(1200); // a row of some 4,900 pixels
    auto p = printer();
    p->FormatPages(false);
    EXPECT_EQ(p->PageCount(), 3 * 3);

    TWZDBGridPrint unbound;
    EXPECT_THROW(unbound.FormatPages(false), EInvalidOperation);
    EXPECT_THROW(unbound.Print(1, 1, 1, false), EInvalidOperation);

    // Without a printer there is no page to lay out.
    SetPrinterBackend(std::make_unique<FakePrinterBackend>());
    auto q = printer();
    EXPECT_THROW(q->FormatPages(false), EInvalidOperation);
    EXPECT_FALSE(q->Formatted());
    EXPECT_FALSE(ds->ControlsDisabled());
}

TEST_F(GridPrint, AssignCopiesTheLayoutOptionsButNotPicturesOrScaling)
{
    TWZDBGridPrint source;
    source.SetPrintCellBorders(true);
    source.SetPageOutputDirection(1);
    source.SetAlternateRowColor(clYellow);
    source.SetRecordRange(rrSelected);
    source.SetDefCharset(204);
    source.SetTitle(QStringLiteral("Stock"));
    source.SetPrintImages(false);
    source.PreviewScaleType = sctNone;
    TWZDBGridPrint copy;
    EXPECT_EQ(copy.AlternateRowColor(), clNone);
    EXPECT_EQ(copy.PreviewScaleType, sctTransform);
    copy.Assign(&source);
    EXPECT_TRUE(copy.PrintCellBorders());
    EXPECT_EQ(copy.PageOutputDirection(), 1);
    EXPECT_EQ(copy.AlternateRowColor(), clYellow);
    EXPECT_EQ(copy.RecordRange(), rrSelected);
    EXPECT_EQ(copy.DefCharset(), 204);
    EXPECT_EQ(copy.Title(), "Stock");
    EXPECT_TRUE(copy.PrintImages());
    EXPECT_EQ(copy.PreviewScaleType, sctTransform);
}
