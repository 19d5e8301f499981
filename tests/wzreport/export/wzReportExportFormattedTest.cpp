// Exports of reports formatted by the engine, and of the same pages saved
// as a prepared report and opened again.

#include "ReportExportTestSupport.h"

#include "platform/rtl/FormatSettings.h"
#include "tests/support/OfficeConversion.h"
#include "tests/support/TestSupport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/export/wzReportExportTxt.h"
#include "wzreport/export/wzReportExportTypes.h"

#include "tests/wzcommon/documents/ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A list of twelve articles, five a page: a column header with captions,
// and per line the article, its number and a price.
class FormattedExportTest : public PageTest {
protected:
    // Each string of the list is one record, so twelve records at five a page give pages of 5, 5
    // and 2, the three pages that format() asserts. Captions go on band 2 and the expressions on
    // band 4 with the same last arguments 0, 40 and 80, which pair every caption with its value.
    void SetUp() override
    {
        PageTest::SetUp();
        QStringList items;
        for (int i = 1; i <= 12; ++i)
            items << QString("article %1").arg(i);
        report.DataOptions()->SetDataSourceType(rdstList);
        report.DataOptions()->DataList()->FromStringList(items);
        showBands(report, {2, 4}, 6);
        report.PageOptions()->SetRecordsPerPage(5);
        captionLabel = place<TWZLabel>(report.Bands[2], "Article", 0);
        place<TWZLabel>(report.Bands[2], "No.", 40);
        place<TWZLabel>(report.Bands[2], "Price", 80);
        place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'ListItem')", 0);
        place<TWZExpression>(report.Bands[4], "dataset_row_number(1, 0)", 40);
        // The price follows from the row number: record 5 gives 11.25 and record 12 gives 27.
        // Tests further down look for these results, so a change of the factor must be carried
        // over to them and to the golden file.
        place<TWZExpression>(report.Bands[4], "dataset_row_number(1, 0) * 2.25", 80);
    }
    // The preview is unloaded while the report, its folder and the base fixture are still in
    // place. It covers only the member report; a test that opens a second report unloads that one
    // itself.
    void TearDown() override
    {
        report.UnloadPreview();
        PageTest::TearDown();
    }
    // Returns void because the ASSERT_ macros return from the function they stand in. Tests change
    // captions, links and handlers before calling this, so that the pages are made with them.
    void format()
    {
        ASSERT_TRUE(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
        ASSERT_EQ(report.PageCount(), 3);
    }
    // Takes the exporter as an rvalue so that a test can build it within the call. It uses EXPECT_
    // rather than ASSERT_ because it returns a value.
    QByteArray exportTo(TwzReportExport &&exporter, const QString &name)
    {
        const QString file = dir.filePath(name);
        exporter.SetFileName(file);
        EXPECT_TRUE(exporter.Execute());
        return readFile(file);
    }

    // Set in SetUp(), so a test can give the first column's header another text or a link before
    // format().
    TWZLabel *captionLabel = nullptr;
    // Members are destroyed in reverse order: the report goes first, then the folder, and this one
    // last.
    PrivateHome home;
    QTemporaryDir dir;
    TWZReport report;
};

// Adds nothing to the fixture, but gives the tests that run LibreOffice a suite name of their own,
// by which a test filter can pick them or leave them out.
class FormattedExportOfficeInterop : public FormattedExportTest {};

// The link annotations anywhere in qpdf's JSON form of a file.
void collectLinks(const QJsonValue &value, QList<QJsonObject> &links)
{
    // Annotations lie at varying depths in the JSON, so the search descends into every object and
    // array, also below an object that already matched. A missing "/Subtype" reads as an empty
    // string and is passed over.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.value("/Subtype").toString() == "/Link")
            links << object;
        for (const QJsonValue &v : object)
            collectLinks(v, links);
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectLinks(v, links);
    }
}
QList<QJsonObject> linkAnnotations(const QJsonObject &json)
{
    QList<QJsonObject> links;
    collectLinks(json, links);
    return links;
}

class FormattedExportInterop : public FormattedExportTest {
protected:
    // Through the dispatcher, as the preview exports.
    void exportAs(TwzReportExportType type, const QString &file, int start = -1, int end = -1)
    {
        // With start and end left at -1 the whole report is exported: the PDF test finds all three
        // pages this way.
        ExportReport(&report, file, type, false, 2, 2, "Articles", "Ann", u'\t', "\r\n", QString(), start, end, true,
                     true, {}, QString(), QString());
    }
};

} // namespace

// The text is compared with a stored file, while the XLS has no golden file: its bytes from the
// first export are the reference. The reopened report must give the same bytes in both formats, so
// nothing the exporters use may get lost in the prepared file.
TEST_F(FormattedExportTest, TextMatchesItsGoldenFileAlsoFromThePreparedReport)
{
    format();
    const QByteArray text = exportTo(TwzReportExportTxt(&report), "list.txt");
    EXPECT_EQ(text, readFile(tabulix::test::fixturePath(QStringLiteral("export/list-report.txt"))));
    const QByteArray xls = exportTo(TwzReportExportXls(&report), "list.xls");

    const QString prepared = dir.filePath("list.stt");
    report.SaveStaticReport(prepared);
    TWZReport opened;
    // No list is set on this report, so its three pages have to come from the file. The order is
    // fixed: header, preview, FormatPages(), and only then the exports.
    opened.HeaderFromFile(prepared);
    opened.LoadPreview(QString(), nullptr, ScreenPixelsPerMMX, ScreenPixelsPerMMY);
    ASSERT_TRUE(opened.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(opened.PageCount(), 3);
    EXPECT_EQ(exportTo(TwzReportExportTxt(&opened), "again.txt"), text);
    EXPECT_EQ(exportTo(TwzReportExportXls(&opened), "again.xls"), xls);
    opened.UnloadPreview();
}

TEST_F(FormattedExportTest, PagesOfAStoppedRunAreRefusedAndNothingIsWritten)
{
    // The list needs three pages, so stopping once the count reaches 2 leaves the run unfinished:
    // FormatPages() returns false and PagesComplete() stays false.
    report.OnAfterFormatPage = [](QObject *, qint32 PageCount, bool &Abort) { Abort = PageCount >= 2; };
    EXPECT_FALSE(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
    ASSERT_FALSE(report.PagesComplete());
    const QString file = dir.filePath("stopped.txt");
    TwzReportExportTxt exporter(&report);
    exporter.SetFileName(file);
    // Only the error code at the start is compared, so the wording after it may change.
    EXPECT_TRUE(errorOf([&] { exporter.Execute(); }).startsWith("WZR-00005:"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(FormattedExportOfficeInterop, TheWorksheetHoldsTheCellsOfTheTextExport)
{
    const QString caption = "\u0422\u043e\u0432\u0430\u0440"; // "article" in Russian
    captionLabel->SetText(caption);
    format();
    // The Cyrillic caption makes the text file UTF-8, and stops the XLS.
    const QByteArray text = exportTo(TwzReportExportTxt(&report), "cyrillic.txt");
    // These three bytes are the UTF-8 byte order mark.
    ASSERT_TRUE(text.startsWith("\xef\xbb\xbf"));
    TwzReportExportXls refused(&report);
    refused.SetFileName(dir.filePath("cyrillic.xls"));
    EXPECT_TRUE(errorOf([&] { refused.Execute(); }).contains("code page"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cyrillic.xls")));

    // LibreOffice reads the text file back, as UTF-8 by its mark.
    const QString csvFilter = "csv:Text - txt - csv (StarCalc):44,34,76";
    // The first number of each filter string is the code of the field separator: the text file is
    // read with tabs (9) and written again with commas (44), which is why the header is looked for
    // with commas.
    const OfficeConversion fromText =
        convertWithOffice(dir.filePath("cyrillic.txt"), csvFilter, dir.filePath("fromText"),
                          {"--infilter=Text - txt - csv (StarCalc):9,34,76"}, "csv");
    ASSERT_TRUE(fromText.ok) << fromText.log.toStdString();
    const QByteArray textCells = readFile(fromText.outputFile);
    EXPECT_TRUE(textCells.startsWith(caption.toUtf8().append(",No.,Price"))) << textCells.toStdString();

    // The same cells come out of the worksheet of a report it can hold.
    report.UnloadPreview();
    // The caption is changed after the old preview is unloaded and before format(), so the new
    // pages carry it.
    captionLabel->SetText("Article");
    format();
    exportTo(TwzReportExportTxt(&report), "list.txt");
    exportTo(TwzReportExportXls(&report), "list.xls");
    const OfficeConversion fromXls = convertWithOffice(dir.filePath("list.xls"), csvFilter, dir.filePath("fromXls"));
    ASSERT_TRUE(fromXls.ok) << fromXls.log.toStdString();
    // Both files are written out through the same CSV filter, so a difference between the results
    // comes from the cells and not from separators or quoting.
    const OfficeConversion fromPlain =
        convertWithOffice(dir.filePath("list.txt"), csvFilter, dir.filePath("fromPlain"),
                          {"--infilter=Text - txt - csv (StarCalc):9,34,1"}, "csv");
    ASSERT_TRUE(fromPlain.ok) << fromPlain.log.toStdString();
    const QByteArray xlsCells = readFile(fromXls.outputFile);
    EXPECT_EQ(xlsCells, readFile(fromPlain.outputFile));
    // Shows that the two equal files are not both empty. The last record suits this because 12 *
    // 2.25 is 27, with no decimal separator that could vary.
    EXPECT_TRUE(xlsCells.contains("article 12,12,27")) << xlsCells.toStdString();
}

TEST_F(FormattedExportInterop, PdfPagesKeepTheirSizeAndTheirTextsInReadingOrder)
{
    const QString caption = "\u0422\u043e\u0432\u0430\u0440";
    captionLabel->SetText(caption);
    captionLabel->SetHyperLink("https://example.com/articles");
    format();
    const QString file = dir.filePath("list.pdf");
    exportAs(retPdf, file);

    const ToolRun info = runTool("pdfinfo", {file});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    // The blanks are part of the match, since pdfinfo pads its labels to a common column.
    EXPECT_TRUE(info.out.contains("Pages:           3")) << info.out.toStdString();
    // A4 as a printer takes it; its 794 x 1123 pixels at 96 an inch once
    // made 596 x 842 points.
    EXPECT_TRUE(info.out.contains("Page size:       595 x 842 pts (A4)")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("Title:           Articles"));
    EXPECT_TRUE(info.out.contains("Author:          Ann"));
    EXPECT_EQ(runTool("qpdf", {"--check", file}).exitCode, 0);

    // Page 1 only, with the placing of the page kept and the text sent to standard output.
    const ToolRun page1 = runTool("pdftotext", {"-layout", "-f", "1", "-l", "1", file, "-"});
    ASSERT_EQ(page1.exitCode, 0);
    const QString text = QString::fromUtf8(page1.out);
    QStringList order = {caption, "No.", "Price"};
    for (int i = 1; i <= 5; ++i)
        order << QString("article %1").arg(i) << QString::number(i) << QString::number(i * 2.25);
    // Each search starts behind the piece found before, so the pieces must come in this order. It
    // also keeps the number 1 from being found inside "article 1": the search for it begins after
    // that text.
    qsizetype at = 0;
    for (const QString &piece : order) {
        const qsizetype found = text.indexOf(piece, at);
        EXPECT_GE(found, 0) << piece.toStdString() << " in " << text.toStdString();
        // After a missing piece the position stays, so the remaining pieces are still looked for
        // from the last match.
        if (found >= 0)
            at = found + piece.size();
    }
    EXPECT_FALSE(text.contains("article 6"));

    // The link lies over the caption, inside the page.
    const ToolRun json = runTool("qpdf", {"--json", file});
    ASSERT_EQ(json.exitCode, 0);
    const QList<QJsonObject> links = linkAnnotations(QJsonDocument::fromJson(json.out).object());
    // The column header, and its link, on every page.
    ASSERT_EQ(links.size(), 3) << json.out.left(2000).toStdString();
    for (const QJsonObject &link : links) {
        // Compared by its end because qpdf's JSON can put a type prefix such as "u:" before a
        // string.
        EXPECT_TRUE(link.value("/A").toObject().value("/URI").toString().endsWith("https://example.com/articles"));
        const QJsonArray rect = link.value("/Rect").toArray();
        ASSERT_EQ(rect.size(), 4);
        EXPECT_GE(rect[0].toDouble(), 0);
        EXPECT_GE(rect[1].toDouble(), 0);
        // The rectangle lists left, bottom, right and top in points. A4 is about 595.28 x 841.89
        // points, so 596 and 842 are its sides rounded up.
        EXPECT_LE(rect[2].toDouble(), 596);
        EXPECT_LE(rect[3].toDouble(), 842);
        EXPECT_LT(rect[0].toDouble(), rect[2].toDouble());
        EXPECT_LT(rect[1].toDouble(), rect[3].toDouble());
    }

    // Writes one PNG per page with "page" at the start of its name; a low resolution is enough to
    // count them.
    const ToolRun render = runTool("pdftoppm", {"-r", "30", "-png", file, dir.filePath("page")});
    EXPECT_EQ(render.exitCode, 0) << render.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({"page*.png"}).size(), 3);
}

TEST_F(FormattedExportInterop, APreparedReportFromTheDispatcherOpensWithItsPages)
{
    format();
    const QString file = dir.filePath("list" + ExportTypeToExt(retStt, true));
    exportAs(retStt, file);
    TWZReport opened;
    opened.HeaderFromFile(file);
    opened.LoadPreview(QString(), nullptr, ScreenPixelsPerMMX, ScreenPixelsPerMMY);
    ASSERT_TRUE(opened.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(opened.PageCount(), 3);
    const QString pdf = dir.filePath("opened.pdf");
    ExportReport(&opened, pdf, retPdf, false, 2, 2, QString(), QString(), u'\t', "\r\n", QString(), -1, -1, true, true,
                 {}, QString(), QString());
    // Article 12 is the last record and stands on page 3, so finding it there shows that the
    // reopened pages kept their division.
    const ToolRun text = runTool("pdftotext", {"-f", "3", "-l", "3", pdf, "-"});
    EXPECT_TRUE(text.out.contains("article 12")) << text.out.toStdString();
    opened.UnloadPreview();
}

TEST_F(FormattedExportOfficeInterop, RealsAtTheEdgesOfTheirRangeShowAndExportAsNumbers)
{
    // Fifteen digits of the largest reals, rounded up, once lay beyond the
    // range and read back as no number: the page showed "???" for them, and
    // so did every export.
    SqliteFixture db(dir.filePath("edges.sqlite"));
    db.exec("create table t(id integer, amount real)");
    // The largest double and its negative, the smallest normal one, the smallest subnormal one,
    // and an ordinary value for comparison.
    db.exec("insert into t values (1, 1.7976931348623157e308), (2, -1.7976931348623157e308), "
            "(3, 2.2250738585072014e-308), (4, 4.9406564584124654e-324), (5, -1.5)");
    TWZReport edges;
    showBands(edges, {4}, 6);
    // The longest text, that of the negative limit, has 21 characters, so the field is made wide.
    place<TWZDBText>(edges.Bands[4], "amount", 0)->SetWidthMM(80);
    openSQLiteReportData(edges, db.path(), "select amount from t order by id");
    ASSERT_TRUE(edges.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
    // The page shows reals with the separator of the format settings, so the expected texts,
    // written with a point, are adapted to it.
    const QChar point = DefaultFormatSettings().DecimalSeparator;
    QStringList shown;
    for (const char *text :
         {"1.79769313486231E308", "-1.79769313486231E308", "2.2250738585072E-308", "4.94065645841247E-324", "-1.5"})
        shown << QString(text).replace('.', point);
    EXPECT_EQ(readPrinted(edges).texts(4), shown);

    const QByteArray text = exportTo(TwzReportExportTxt(&edges), "edges.txt");
    // The report has a single column, so every line of the text file is one cell.
    EXPECT_EQ(QString::fromLatin1(text).split("\r\n", Qt::SkipEmptyParts), shown);
    exportTo(TwzReportExportXls(&edges), "edges.xls");
    edges.UnloadPreview();
    // Every cell reads as a number of the value's sign and size: unquoted
    // where the filter quotes each text cell.
    const OfficeConversion csv = convertWithOffice(dir.filePath("edges.xls"),
                                                   "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true",
                                                   dir.filePath("csv"));
    ASSERT_TRUE(csv.ok) << csv.log.toStdString();
    const QList<QByteArray> cells = readFile(csv.outputFile).trimmed().split('\n');
    const double expected[] = {1.7976931348623157e308, -1.7976931348623157e308, 2.2250738585072014e-308,
                               4.9406564584124654e-324, -1.5};
    // Must stop the test on a mismatch, because the loop uses the cell index for expected[] too.
    ASSERT_EQ(cells.size(), qsizetype(std::size(expected))) << readFile(csv.outputFile).toStdString();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        bool ok = false;
        const double value = cells[i].trimmed().toDouble(&ok);
        EXPECT_TRUE(ok) << cells[i].toStdString();
        // The quotient is compared because no absolute tolerance suits both 1e308 and 1e-324. The
        // digits cut from the largest value change it by about 3e-15 of its size, well within
        // 1e-13, while a cell that read as 0 would give 0 and fail.
        EXPECT_NEAR(value / expected[i], 1.0, 1e-13) << cells[i].toStdString();
    }
}
