/*
 * Tests how a report's pages are formatted, drawn on screen, printed, searched and stored as
 * prepared reports. FormatPages lays the pages out in the report's stream, and DrawPage then draws
 * a page by its number into an image or onto the printer. The results are judged by single pixels,
 * by golden pictures or by text read back from a PDF. Formatting comes before any drawing or
 * query, and UnloadPreview ends that state before the report is formatted again or the test is
 * over. With TABULIX_UPDATE_GOLDENS set, the golden tests replace their pictures first and then
 * compare with the new ones.
 */
#include "PageTestSupport.h"

#include "platform/graphics/Canvas.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestSupport.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzShape.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A three-page list of eight lines in two groups: a page header with the
// page number and a framed caption, a grey group header, framed data
// lines with a check box and a line, page totals and a page footer, and a
// stamp on the page itself.
void buildListReport(TWZReport &report)
{
    // The data are the report's own list, read in expressions as the field ListItem of dataset 1,
    // so these tests need no database.
    report.DataOptions()->SetDataSourceType(rdstList);
    report.DataOptions()->DataList()->FromStringList(
        {"apple", "apricot", "avocado", "banana", "blackberry", "blueberry", "boysenberry", "brazil nut"});
    showBands(report, {0, 3, 4, 6, 8}, 8);
    report.Bands[0]->SetOnFirstPage(true);
    // Three items start with a and five with b, so at three records a page the list splits into 3,
    // 3 and 2 lines: page 2 holds banana, blackberry and blueberry, page 3 the last two. The tests
    // count on these three pages.
    report.PageOptions()->SetRecordsPerPage(3);
    report.ReportOptions()->SetGroupingExpression1("substr(dataset_field_val(1, 'ListItem'), 1, 1)");

    // The caption must stay the first object placed in band 0, and the data expression the first
    // in band 4, because tests fetch them again as Components(0).
    auto *caption = place<TWZLabel>(report.Bands[0], "Fruit and nuts", 0, 1);
    caption->SetFontName("Arial");
    caption->SetFontSize(12);
    caption->SetFontBold(true);
    caption->SetWidthMM(80);
    caption->SetHeightMM(6);
    caption->SetFrame(15);
    auto *number = place<TWZExpression>(report.Bands[0],
                                        "'Page ' + to_string(page_number) + ' of ' + to_string(page_count)", 120, 1);
    number->SetFontName("Arial");
    number->SetWidthMM(60);
    number->SetAlign(1);

    report.Bands[3]->SetBackgroundColor("#C0C0C0");
    auto *group = place<TWZExpression>(report.Bands[3],
                                       "'Group ' + upper(substr(dataset_field_val(1, 'ListItem'), 1, 1))", 2, 2);
    group->SetFontName("Arial");
    group->SetFontBold(true);

    auto *item = place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'ListItem')", 10, 2);
    item->SetFontName("Arial");
    item->SetFrame(8);
    auto *check = new TWZCheckbox(report.Bands[4]);
    check->SetLeftMM(2);
    check->SetTopMM(2);
    check->SetWidthMM(4);
    check->SetHeightMM(4);
    auto *line = new TWZShape(report.Bands[4]);
    line->SetShape(3);
    line->SetLeftMM(50);
    line->SetTopMM(4);
    line->SetWidthMM(100);
    line->SetHeightMM(1);

    place<TWZExpression>(report.Bands[6], "'Lines on this page: ' + to_string(dataset_row_count(1, -1))", 0, 2)
        ->SetWidthMM(80);
    place<TWZLabel>(report.Bands[8], "Tabulix", 0, 2)->SetFontName("Arial");

    // The stamp's parent is the report itself, so it belongs to the page and is listed with band
    // index -1. No other object here is given its orange, so one pixel tells whether it was drawn
    // in the right place.
    auto *stamp = new TWZShape(&report);
    stamp->SetShape(2);
    stamp->SetLeftMM(160);
    stamp->SetTopMM(250);
    stamp->SetWidthMM(20);
    stamp->SetHeightMM(20);
    stamp->SetBackgroundColor("#FF8000");
}

// Builds the list report afresh for each test but leaves formatting to the test, which may change
// options or add objects first. The member image stands for the preview's page image, while page()
// draws on a target of its own.
class PageDrawingTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        pinFontSubstitutes();
        buildListReport(report);
    }
    // The preview is unloaded while report and image both still exist, and before the base class
    // clears up. A test may have unloaded it already, so a second UnloadPreview has to do no harm.
    void TearDown() override
    {
        report.UnloadPreview();
        PageTest::TearDown();
    }
    // It has to return void, because a failing ASSERT_ macro leaves the function with a plain
    // return.
    void format() { ASSERT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr)); }
    QImage page(int number)
    {
        // An A4 sheet at 96 pixels an inch: 210 / 25.4 * 96 = 793.7 and 297 / 25.4 * 96 = 1122.5,
        // rounded up. Pixel positions in the tests refer to this size at zoom 100.
        TPreviewImage target(794, 1123);
        report.DrawPage(false, false, number, 100, &target, nullptr, nullptr);
        return target.Picture();
    }

    TWZReport report;
    TPreviewImage image;
};

bool isWhite(QRgb pixel)
{
    // The mask drops the alpha byte, so white counts as white whether or not the image format
    // fills in its opacity.
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}

} // namespace

// --- drawing on screen ----------------------------------------------------------

class PageDrawingInterop : public PageDrawingTest {};

TEST_F(PageDrawingInterop, EveryPageMatchesItsGoldenPicture)
{
    format();
    ASSERT_EQ(report.PageCount(), 3);
    QTemporaryDir dir;
    const bool update = qEnvironmentVariableIsSet("TABULIX_UPDATE_GOLDENS");
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        const QString golden = fixturePath(QStringLiteral("engine/pages/list-page%1.png").arg(number));
        const QString drawn = dir.filePath(QStringLiteral("page%1.png").arg(number));
        ASSERT_TRUE(page(number).save(drawn));
        if (update) {
            QDir().mkpath(QFileInfo(golden).path());
            // QFile::copy does not overwrite, so the old golden has to go first. The comparison
            // below then runs against the fresh copy and finds no difference.
            QFile::remove(golden);
            ASSERT_TRUE(QFile::copy(drawn, golden));
        }
        const ProgramRun run = runWithTimeLimit(
            "compare", {"-metric", "AE", "-fuzz", "3%", golden, drawn, dir.filePath("diff.png")}, 60000);
        // Asks whether compare ran to its end, not whether it succeeded: it exits with 1 as soon
        // as the pictures differ at all, and small differences are allowed here.
        ASSERT_TRUE(run.finished) << run.err.toStdString();
        // compare writes the count of differing pixels to stderr.
        const double differing = QString::fromLatin1(run.err).trimmed().split(' ').value(0).toDouble();
        // One pixel in a thousand may differ by more than the 3% fuzz, which is 891 of the page's
        // 891,662.
        EXPECT_LE(differing, 794 * 1123 * 0.001) << run.err.toStdString();
    }
}

TEST_F(PageDrawingTest, TheOverviewImageAndItsFrame)
{
    format();
    // The page is shown in the overview only while the page image is hidden.
    image.SetVisible(false);
    for (int zoom : {50, 100}) {
        SCOPED_TRACE(zoom);
        TPreviewImage small(104, 144);
        report.DrawPage(false, false, 1, zoom, &image, &small, nullptr);
        const QImage &s = small.Picture();
        // The orange stamp at 160..180 x 250..270 mm, scaled to 100 x 140
        // and moved by (1, 1).
        const int x = 1 + int((160 + 10) * 96 / 25.4 * 100 / 794);
        const int y = 1 + int((250 + 10) * 96 / 25.4 * 140 / 1123);
        EXPECT_EQ(QColor(s.pixel(x, y)).name(), "#ff8000");
        // The border pixels are coloured by the frame, expected at zoom 50 and absent at 100. One
        // pixel is taken at the top left corner and one on the right edge.
        EXPECT_EQ(isWhite(s.pixel(0, 0)), zoom >= 96);
        EXPECT_EQ(isWhite(s.pixel(103, 50)), zoom >= 96);
    }
    TPreviewImage small(104, 144);
    // With the page image visible again the small picture must stay untouched, so even its middle
    // is white.
    image.SetVisible(true);
    report.DrawPage(false, false, 1, 50, &image, &small, nullptr);
    EXPECT_TRUE(isWhite(small.Picture().pixel(50, 70)));
}

TEST_F(PageDrawingTest, NothingInsideTheMarginsWhenTheyAreCleared)
{
    // A black shape over the whole sheet makes each pixel tell whether drawing reached it. The
    // points (20, 20) and (780, 1100) lie in the margins, which are 53 px wide, and (400, 600)
    // lies well inside the page, where clearing must not reach.
    auto *sheet = new TWZShape(&report);
    sheet->SetWidthMM(210);
    sheet->SetHeightMM(297);
    sheet->SetBackgroundColor("#000000");
    for (bool cleared : {true, false}) {
        SCOPED_TRACE(cleared);
        // The option is set before formatting, and the pages are unloaded at the end of each
        // round, so both settings start from a fresh run.
        report.PageOptions()->SetClearMargins(cleared);
        format();
        const QImage drawn = page(1);
        EXPECT_EQ(isWhite(drawn.pixel(20, 20)), cleared);
        EXPECT_EQ(isWhite(drawn.pixel(780, 1100)), cleared);
        EXPECT_FALSE(isWhite(drawn.pixel(400, 600)));
        report.UnloadPreview();
    }
}

// --- printing -------------------------------------------------------------------

class PagePrintingInterop : public PageDrawingTest {
protected:
    QString print(bool ownMode)
    {
        SCOPED_TRACE("printing");
        // Each mode has a file name of its own, so own.pdf is still there for the text checks
        // after the bitmap run.
        const QString file = dir.filePath(ownMode ? "own.pdf" : "bitmap.pdf");
        TPrinter &printer = Printer();
        printer.OutputFileName = file;
        printer.BeginDoc();
        for (int number = 1; number <= report.PageCount(); ++number) {
            // BeginDoc has already opened the first page. A NewPage before page 1 would put an
            // empty sheet in front and break the page count.
            if (number > 1)
                printer.NewPage();
            report.DrawPage(true, ownMode, number, 100, nullptr, nullptr, nullptr);
        }
        printer.EndDoc();
        // Printer() hands out a shared object, so the file name is cleared lest a later print job
        // write to this file.
        printer.OutputFileName.clear();
        return file;
    }
    QString run(const QString &program, const QStringList &arguments)
    {
        const ProgramRun result = runWithTimeLimit(program, arguments, 60000);
        // A failure is recorded but does not stop the test, since a function returning a value
        // cannot use ASSERT_. The caller goes on with whatever output there is.
        EXPECT_TRUE(result.succeeded()) << program.toStdString() << result.err.toStdString();
        return QString::fromUtf8(result.out);
    }
    QTemporaryDir dir;
};

TEST_F(PagePrintingInterop, PagesOnPaperInTheirPlace)
{
    format();
    for (bool ownMode : {true, false}) {
        SCOPED_TRACE(ownMode);
        const QString file = print(ownMode);
        const QString info = run("pdfinfo", {file});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 842 pts"))) << info.toStdString();
    }

    // Drawn on the printer's own canvas the texts stay texts.
    const QString own = dir.filePath("own.pdf");
    const QString layout = run("pdftotext", {"-layout", own, "-"});
    const qsizetype a = layout.indexOf("Group A");
    const qsizetype b = layout.indexOf("Group B");
    // indexOf gives -1 for a missing text, so these two checks together prove that both groups are
    // there and in order.
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_TRUE(layout.contains("Page 1 of 3"));

    // The caption's box starts at the margin (53 px) plus its indent and
    // frame; its top at 53 px + 1 mm, in points.
    const QString boxes = run("pdftotext", {"-bbox", "-f", "1", "-l", "1", own, "-"});
    const QRegularExpression word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">Fruit</word>");
    const QRegularExpressionMatch m = word.match(boxes);
    ASSERT_TRUE(m.hasMatch()) << boxes.left(2000).toStdString();
    const TWZLabel *caption = qobject_cast<TWZLabel *>(report.Bands[0]->Components(0));
    // Pixels at 96 an inch become points at 72 an inch by the factor 0.75, so the margin of 53 px
    // is 39.75 pt. The left edge of the text is fixed to within one point.
    const double left = (53 + caption->LeftPix() + caption->PenWidth() + caption->TextIndent()) * 0.75;
    EXPECT_NEAR(m.captured(1).toDouble(), left, 1.0);
    // The height of the word inside its box depends on the font's metrics, so its top needs only
    // to fall between the box's upper and lower edge.
    const double top = (53 + caption->TopPix()) * 0.75;
    EXPECT_GT(m.captured(2).toDouble(), top);
    EXPECT_LT(m.captured(2).toDouble(), top + caption->HeightPix() * 0.75);
}

// The words of the printed pages with their boxes, one a line, as poppler
// reads them.
static QStringList printedPageWords(const QString &bboxHtml)
{
    // The text is captured last but written first in each line, followed by xMin, yMin, xMax and
    // yMax. pdftotext splits words at blanks, so a line parts again into exactly five fields.
    static const QRegularExpression word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    QStringList words;
    for (const QRegularExpressionMatch &m : word.globalMatch(bboxHtml))
        words << QStringList{m.captured(5), m.captured(1), m.captured(2), m.captured(3), m.captured(4)}.join(' ');
    return words;
}

TEST_F(PagePrintingInterop, PrintedPagesKeepTheirWordsPlacesAndPictures)
{
    // Goldens written by the drawing that put every clip and state of the
    // page through the printer's painter as it came.
    format();
    const QString file = print(true);
    const bool update = qEnvironmentVariableIsSet("TABULIX_UPDATE_GOLDENS");

    const QStringList words = printedPageWords(run("pdftotext", {"-bbox", file, "-"}));
    // Guards against a run where pdftotext or the pattern yields next to nothing, which could
    // otherwise be taken for a valid list.
    ASSERT_GT(words.size(), 40);
    const QString wordsGolden = goldenText(QStringLiteral("engine/pages/list-printed-words.txt"),
                                           words.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    ASSERT_FALSE(wordsGolden.isNull());
    // Skipping empty parts drops the one after the final line break, which would make the golden
    // one entry longer than the words.
    const QStringList expected = wordsGolden.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(words.size(), expected.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QStringList got = words[i].split(' ');
        const QStringList want = expected[i].split(' ');
        ASSERT_EQ(got.size(), 5);
        ASSERT_EQ(want.size(), 5);
        EXPECT_EQ(got[0], want[0]) << i;
        // Fields 1 to 4 are the box in points. They are compared as numbers with a tolerance of
        // 0.01, while the word itself must be equal.
        for (int k = 1; k < 5; ++k)
            EXPECT_NEAR(got[k].toDouble(), want[k].toDouble(), 0.01) << words[i].toStdString();
    }

    // What the clips let through: each page rendered against its golden.
    for (int number = 1; number <= report.PageCount(); ++number) {
        SCOPED_TRACE(number);
        const QString stem = dir.filePath(QStringLiteral("printed%1").arg(number));
        // At 96 dots an inch the rendering has the screen page's size, and -singlefile keeps
        // pdftoppm from adding a page number, so the file is exactly stem plus ".png".
        run("pdftoppm", {"-r", "96", "-f", QString::number(number), "-l", QString::number(number), "-png",
                         "-singlefile", file, stem});
        const QString golden = fixturePath(QStringLiteral("engine/pages/list-printed-page%1.png").arg(number));
        if (update) {
            QFile::remove(golden);
            ASSERT_TRUE(QFile::copy(stem + ".png", golden));
        }
        const ProgramRun compared = runWithTimeLimit("compare",
                                                     {"-metric", "AE", golden, stem + ".png", dir.filePath("diff.png")},
                                                     60000);
        ASSERT_TRUE(compared.finished) << compared.err.toStdString();
        const double differing = QString::fromLatin1(compared.err).trimmed().split(' ').value(0).toDouble();
        // Stricter than on screen: no fuzz, and at most 445 pixels may differ, half as many as
        // there.
        EXPECT_LE(differing, 794 * 1123 * 0.0005) << compared.err.toStdString();
    }
}

// --- preview queries ---------------------------------------------------------------

TEST_F(PageDrawingTest, FindingTextsInReadingOrder)
{
    // The label is left at its default place in the page's top left corner. Its size of 20 mm
    // keeps its box distinct from the empty rectangle that means nothing found.
    auto *corner = new TWZLabel(&report);
    corner->SetText("corner berry");
    corner->SetWidthMM(20);
    corner->SetHeightMM(20);
    format();
    report.SetCurrentPage(2);
    const auto find = [&](const QRect &from, const QString &text, bool matchCase, bool wholeWord) {
        return report.PreviewFindTextStatic(from, text, true, matchCase, wholeWord);
    };
    // Page 2: banana, blackberry, blueberry, after the header of group B.
    QStringList found;
    // The empty rectangle has two meanings: passed in, it starts the search from the page's end
    // that suits the direction; returned, it says there is no further match. Each hit is passed
    // back in to find the next one.
    QRect at(0, 0, 0, 0);
    for (;;) {
        at = find(at, "BERRY", false, false);
        if (at == QRect(0, 0, 0, 0))
            break;
        found << QString::number(at.top());
    }
    // The stamp-less corner label at (0, 0) is found from the empty start;
    // then the two data lines.
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.first(), "0");
    EXPECT_LT(found[1].toInt(), found[2].toInt());
    // Up walks the same texts from the page's end back to its top.
    QStringList back;
    at = QRect(0, 0, 0, 0);
    // The bound keeps a search that never reports its end from hanging the test. Hits are
    // prepended, so a correct walk upwards gives the same list as the walk down.
    for (int n = 0; n < 10; ++n) {
        at = report.PreviewFindTextStatic(at, "BERRY", false, false, false);
        if (at == QRect(0, 0, 0, 0))
            break;
        back.prepend(QString::number(at.top()));
    }
    EXPECT_EQ(back, found);

    EXPECT_EQ(find(QRect(0, 0, 0, 0), "BERRY", true, false), QRect(0, 0, 0, 0));
    // The last flag asks for the object's whole text, not for a word in it: "corner berry" holds
    // berry as a separate word and still must not match, while "Blueberry" finds blueberry because
    // case is ignored.
    EXPECT_EQ(find(QRect(0, 0, 0, 0), "berry", false, true), QRect(0, 0, 0, 0));
    const QRect whole = find(QRect(0, 0, 0, 0), "Blueberry", false, true);
    EXPECT_NE(whole, QRect(0, 0, 0, 0));
    // Searching on from the single match must neither return it again nor wrap round to the top.
    EXPECT_EQ(find(whole, "Blueberry", false, true), QRect(0, 0, 0, 0));
}

TEST_F(PageDrawingTest, TheObjectUnderThePointerAndTheBoxesOfAPage)
{
    auto *item = qobject_cast<TWZExpression *>(report.Bands[4]->Components(0));
    // A link that starts with an equals sign is evaluated for each record, so the first data
    // line's link has to end in apple.
    item->SetHyperLink("='https://example.org/' + dataset_field_val(1, 'ListItem')");
    format();
    report.SetCurrentPage(1);

    TwzReportCellPositions boxes;
    report.ReadCellPositions(1, {}, boxes);
    QRect itemBox;
    QRect bandBox;
    bool stampSeen = false;
    for (int i = 0; i < boxes.Count(); ++i) {
        const TwzReportCellPosition &b = *boxes.Items(i);
        // The second argument of kindCode marks objects of the page itself, which tells the stamp
        // from the line shape in band 4.
        if (b.ObjectType == kindCode(TWZPageObjectKind::Shape, true)) {
            stampSeen = true;
            EXPECT_EQ(b.BandIndex, -1);
        }
        // The expression was turned into a label holding its result during formatting, so it is
        // looked up as a Label here and as a TWZLabel below. The isNull test keeps the first
        // match, which is the line for apple.
        if (b.ObjectType == kindCode(TWZPageObjectKind::Label) && b.BandIndex == 4 && itemBox.isNull())
            itemBox = QRect(b.Left, b.Top, b.Width, b.Height);
        if (b.ObjectType == 4 && bandBox.isNull())
            bandBox = QRect(b.Left, b.Top, b.Width, b.Height);
    }
    EXPECT_TRUE(stampSeen);
    ASSERT_FALSE(itemBox.isNull());

    std::unique_ptr<TWZPrintable> hit = report.PreviewObjectAtPos(itemBox.center(), false);
    ASSERT_TRUE(hit);
    ASSERT_TRUE(qobject_cast<TWZLabel *>(hit.get()));
    EXPECT_EQ(qobject_cast<TWZLabel *>(hit.get())->Text(), "apple");
    EXPECT_EQ(hit->HyperLink(), "https://example.org/apple");

    // Inside the band, beside its objects.
    const QPoint beside(bandBox.right() - 5, bandBox.top() + 1);
    EXPECT_FALSE(report.PreviewObjectAtPos(beside, false));
    std::unique_ptr<TWZPrintable> band = report.PreviewObjectAtPos(beside, true);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->ClassName(), "TWZPrintable");
}

// --- finding pages ---------------------------------------------------------------

namespace {

// Draws page 1 at the start of page 2 and checks the formatter's place.
class WatchingReport : public TWZReport {
public:
    bool kept = false;
    bool drawn = false;
    void DrawPage(bool ToPrinter, bool OwnPrintMode, int Current, int ZoomFactor, TPreviewImage *Image1,
                  TPreviewImage *Image2, TCanvas *PreviewFormCanvas) override
    {
        const qint64 before = Stream()->pos();
        TWZReport::DrawPage(ToPrinter, OwnPrintMode, Current, ZoomFactor, Image1, Image2, PreviewFormCanvas);
        // The flags are set while formatting is under way with one page counted, so the later
        // calls of DrawPage in the test leave them alone.
        if (ReportFormatting && PageCount() == 1) {
            // The formatter appends to the same stream that drawing reads from. Drawing therefore
            // has to put the position back to the end, or the next record would overwrite page 1.
            kept = Stream()->pos() == before && before == Stream()->size();
            // The caption's box starts near (53, 57), the margin plus 1 mm at the top, so this
            // pixel lies inside it and is coloured once the page is drawn.
            drawn = !isWhite(Image1->Picture().pixel(60, 60));
        }
    }
};

} // namespace

TEST_F(PageTest, PagesFoundWhileFormattingAndThroughTheTable)
{
    // This test needs its own report class and so cannot use PageDrawingTest. It repeats that
    // fixture's steps, including the unloading at the end.
    pinFontSubstitutes();
    WatchingReport report;
    buildListReport(report);
    TPreviewImage image;
    ASSERT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
    EXPECT_TRUE(report.kept);
    EXPECT_TRUE(report.drawn);

    const PrintedReport printed = readPrinted(report);
    const TPageSpan third = report.LocatePage(3);
    // The table counts from 0, so entry 2 belongs to page 3. What LocatePage calls the start lies
    // 8 bytes after the offset stored there.
    EXPECT_EQ(third.Start, printed.pageTable[2] + 8);

    // A truncated stream, and a table entry beyond the end.
    QIODevice &stream = *report.Stream();
    stream.seek(0);
    const QByteArray whole = stream.readAll();
    for (int damage = 0; damage < 2; ++damage) {
        SCOPED_TRACE(damage);
        QByteArray bytes = whole;
        if (damage == 0) {
            // Page 3 is cut off 20 bytes after its offset, and the last 16 bytes are put back:
            // three table entries of 4 bytes and the 4 bytes after them. The table stays readable,
            // so the error has to come from the page's own data.
            bytes.truncate(printed.pageTable[2] + 20);
            bytes.append(whole.right(4 + 12));
        } else {
            // Going back 4 and 12 bytes reaches the start of the table, and 4 forward the entry of
            // page 2. That entry is pointed 100 bytes past the end, and page 2 is the one drawn.
            const qsizetype entry = bytes.size() - 4 - 12 + 4;
            const qint32 beyond = qint32(bytes.size() + 100);
            // Writing through data() detaches bytes from whole, so the intact copy remains. memcpy
            // is used because the entry need not be aligned for a 32-bit value.
            std::memcpy(bytes.data() + entry, &beyond, 4);
        }
        QBuffer damaged(&bytes);
        damaged.open(QIODevice::ReadOnly);
        report.SetStream(&damaged);
        TPreviewImage target(794, 1123);
        const int number = damage == 0 ? 3 : 2;
        EXPECT_EQ(errorOf([&] { report.DrawPage(false, false, number, 100, &target, nullptr, nullptr); }),
                  "WZR-00004: Invalid report structure.");
        // The report must get its real stream back before damaged and bytes go out of scope, as it
        // would otherwise keep a pointer to a dead buffer.
        report.SetStream(&stream);
    }
    report.UnloadPreview();
}

TEST_F(PageDrawingTest, APreparedReportShowsTheSamePages)
{
    format();
    const QImage second = page(2);
    QTemporaryDir dir;
    const QString file = dir.filePath("list.stt");
    report.SaveStaticReport(file);

    // No data source or layout is set on this report: what it shows comes from the file. It still
    // has to go through FormatPages before a page can be drawn.
    TWZReport prepared;
    prepared.HeaderFromFile(file);
    TPreviewImage target;
    ASSERT_TRUE(prepared.FormatPages(100, &target, nullptr, nullptr, nullptr));
    EXPECT_EQ(prepared.PageCount(), 3);
    TPreviewImage again(794, 1123);
    prepared.DrawPage(false, false, 2, 100, &again, nullptr, nullptr);
    EXPECT_TRUE(again.Picture() == second);
    prepared.UnloadPreview();
}

TEST_F(PageDrawingTest, TemplatesOfEveryStoredVersionSaveAsPreparedReports)
{
    // Whatever engine stored the template, its pages are formatted in this
    // engine's layout, and the prepared report says so.
    struct Case {
        // Besides labelling failures, the name becomes part of the stored files' names, so each
        // case needs a different one.
        const char *name;
        // Empty selects the stored template, which brings its own version; otherwise the list
        // report is built and given this version.
        QString version;
    };
    const Case cases[] = {
        {"v3-template.dtt", QString()},
        {"2.1.2.0", "2.1.2.0"},
        {"3.0.2.0", "3.0.2.0"},
        {"3.0.3.5", "3.0.3.5"},
        {"4.0.1.8", "4.0.1.8"},
        {"4.0.1.9", "4.0.1.9"},
        {"current", CurrentEngineVersion},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWZReport source;
        if (c.version.isEmpty()) {
            source.LoadFromFile(tabulix::test::fixturePath(QStringLiteral("engine/v3-template.dtt")));
            ASSERT_EQ(source.ReportOptions()->EngineVersion(), "3.1.0.0");
            // Its own data lie in a database of its author's; a list stands in.
            source.DataOptions()->SetFilter(QString());
            // Filter and grouping refer to the template's former fields, which the two-line list
            // does not have, so both are emptied before formatting.
            source.ReportOptions()->SetGroupingExpression1(QString());
            source.DataOptions()->SetDataSourceType(rdstList);
            source.DataOptions()->DataList()->FromStringList({"one", "two"});
        } else {
            buildListReport(source);
            source.ReportOptions()->SetEngineVersion(c.version);
        }
        TPreviewImage shown;
        ASSERT_TRUE(source.FormatPages(100, &shown, nullptr, nullptr, nullptr));
        TPreviewImage first(794, 1123);
        source.DrawPage(false, false, 1, 100, &first, nullptr, nullptr);
        const QString file = dir.filePath(QString("%1.stt").arg(c.name));
        source.SaveStaticReport(file);
        // The page count and the picture of page 1 are taken while the source is still loaded, for
        // comparison with the prepared report.
        const int pages = source.PageCount();
        source.UnloadPreview();

        TWZReport prepared;
        prepared.HeaderFromFile(file);
        ASSERT_TRUE(prepared.Static());
        EXPECT_EQ(prepared.ReportOptions()->EngineVersion(), CurrentEngineVersion);
        TPreviewImage target;
        ASSERT_TRUE(prepared.FormatPages(100, &target, nullptr, nullptr, nullptr));
        EXPECT_EQ(prepared.PageCount(), pages);
        TPreviewImage again(794, 1123);
        prepared.DrawPage(false, false, 1, 100, &again, nullptr, nullptr);
        // QImage compares pixel by pixel, with no tolerance: both reports are drawn by the same
        // engine on the same machine, so page 1 must come out identical.
        EXPECT_TRUE(again.Picture() == first.Picture());
        TwzReportCellPositions boxes;
        prepared.ReadCellPositions(1, QStringList(), boxes);
        EXPECT_GT(boxes.Count(), 0);
        // Saved once more from the prepared report, its cell records are
        // read in the layout it was written in.
        prepared.SaveStaticReport(dir.filePath(QString("%1-again.stt").arg(c.name)));
        prepared.UnloadPreview();
    }
}
