#include "ReportExportTestSupport.h"
#include "tests/wzcommon/documents/PdfTestSupport.h"
#include "tests/wzcommon/documents/ToolRun.h"

#include "wzreport/engine/wzLabel.h"
#include "wzreport/export/wzReportExportPdf.h"
#include "wzreport/export/wzReportPdfPipeline.h"

#include <QDateTime>

using namespace tabulix;
using namespace tabulix::test;

namespace {

const QDateTime kMade(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// A list report of many pages: a page header with a linked caption, a data
// band with the list item (and, where a case asks, more objects), a report
// footer.
class PdfPipelineTest : public PageTest {
protected:
    void TearDown() override
    {
        report.UnloadPreview();
        PageTest::TearDown();
    }
    void lines(int count, const QString &last = QString())
    {
        QStringList items;
        for (int i = 1; i <= count; ++i)
            items << QStringLiteral("line %1").arg(i);
        if (!last.isEmpty())
            items.last() = last;
        report.DataOptions()->SetDataSourceType(rdstList);
        report.DataOptions()->DataList()->FromStringList(items);
        showBands(report, {1, 4, 8});
        auto *caption = place<TWZLabel>(report.Bands[1], "Lines");
        caption->SetHyperLink("https://example.com/lines");
        place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'ListItem')");
        place<TWZLabel>(report.Bands[8], "The end");
    }
    // An export of the report into `name`, dated kMade, packing on `workers`
    // threads.
    TwzReportPdfPipeline::TMakeExport exportTo(const QString &name, int workers = -1)
    {
        return [this, name, workers] {
            auto pdf = std::make_unique<TwzReportExportPdf>(&report);
            pdf->SetFileName(dir.filePath(name));
            pdf->SetDocTitle(QStringLiteral("Lines"));
            pdf->SetCreationDate(kMade);
            pdf->SetPackingWorkers(workers);
            return pdf;
        };
    }
    // The report formatted while the pipeline exports it to `name`.
    bool formatPipelined(const QString &name, int workers = -1)
    {
        TwzReportPdfPipeline pipeline(report, exportTo(name, workers));
        pipeline.Attach();
        EXPECT_TRUE(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
        EXPECT_TRUE(pipeline.Finish());
        return pipeline.Overlapped();
    }
    // The formatted report exported the usual way into `name`.
    QByteArray exportedAfterwards(const QString &name)
    {
        EXPECT_TRUE(exportTo(name)()->Execute());
        return readFile(dir.filePath(name));
    }

    TWZReport report;
    QTemporaryDir dir;
};

} // namespace

TEST_F(PdfPipelineTest, PagesExportedWhileFormattedMakeTheFileOfTheUsualExport)
{
    struct Case {
        const char *name;
        int lines;
        QString last;
        std::function<void(TWZReport &)> more;
        bool overlapped;
    };
    const QList<Case> cases = {
        {"plain pages", 400, {}, {}, true},
        {"one page", 3, {}, {}, true},
        // Texts beyond the ANSI code page need the Unicode fonts, which
        // the header names before the first page: exported afterwards.
        {"a Greek last line", 400, QString::fromUtf8("\u03a9 last"), {}, false},
        // The page count takes a second pass, which rewrites the pages at
        // its end.
        {"two passes", 200, {}, [](TWZReport &r) { place<TWZExpression>(r.Bands[1], "page_count()", 40); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        report.UnloadPreview();
        report.Clear();
        lines(c.lines, c.last);
        if (c.more)
            c.more(report);
        EXPECT_EQ(formatPipelined("pipelined.pdf"), c.overlapped);
        const QByteArray pipelined = readFile(dir.filePath("pipelined.pdf"));
        EXPECT_EQ(pipelined, exportedAfterwards("afterwards.pdf"));

        const ToolRun check = runTool("qpdf", {"--check", dir.filePath("pipelined.pdf")});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        const ToolRun text = runTool("pdftotext", {dir.filePath("pipelined.pdf"), "-"});
        const QString words = QString::fromUtf8(text.out);
        EXPECT_TRUE(words.contains("line 1\n")) << c.name;
        EXPECT_TRUE(words.contains(c.last.isEmpty() ? QStringLiteral("line %1").arg(c.lines) : c.last));
        EXPECT_TRUE(words.contains("The end"));
        if (c.more) {
            EXPECT_TRUE(words.contains(QStringLiteral("\n%1\n").arg(report.PageCount())));
        }
        EXPECT_TRUE(pipelined.contains("/URI (https://example.com/lines)"));
    }
}

TEST_F(PdfPipelineTest, TheFileDoesNotDependOnThePackingThreads)
{
    lines(300);
    EXPECT_TRUE(formatPipelined("none.pdf", 0));
    const QByteArray unthreaded = readFile(dir.filePath("none.pdf"));
    report.UnloadPreview();
    EXPECT_TRUE(formatPipelined("three.pdf", 3));
    EXPECT_EQ(readFile(dir.filePath("three.pdf")), unthreaded);
    EXPECT_GT(report.PageCount(), 5);
}

TEST_F(PdfPipelineTest, AFailedExportLeavesTheFileThatWasThere)
{
    lines(100);
    // The target is a folder: neither way can write it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.pdf"));
    TwzReportPdfPipeline pipeline(report, exportTo("taken.pdf"));
    pipeline.Attach();
    EXPECT_TRUE(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(errorOf([&] { pipeline.Finish(); }).isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.pdf")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

namespace {

class PdfPipelineInterop : public PdfPipelineTest {};

} // namespace

// A link on every row of many pages: the pipelined export hands each page's
// links to the document with that page. A reader finds every row's link on
// the page that shows the row, and the file is the usual export's.
TEST_F(PdfPipelineInterop, EveryRowsLinkIsOnThePageOfItsRow)
{
    const int rows = 900;
    lines(rows);
    auto *item = qobject_cast<TWZExpression *>(report.Bands[4]->Components(0));
    ASSERT_NE(item, nullptr);
    item->SetHyperLink("='https://example.org/row/' + dataset_field_val(1, 'ListItem')");
    EXPECT_TRUE(formatPipelined("pipelined.pdf"));
    const QString file = dir.filePath("pipelined.pdf");
    EXPECT_EQ(readFile(file), exportedAfterwards("afterwards.pdf"));
    const int pages = report.PageCount();
    ASSERT_GT(pages, 10);

    // "Page Type URL" lines: the page of each row's link, and the title's
    // link on the first page.
    const ToolRun urls = runTool("pdfinfo", {"-url", file});
    ASSERT_EQ(urls.exitCode, 0) << urls.err.toStdString();
    QHash<int, int> rowPage;
    QList<int> captionPages;
    for (const QString &line : QString::fromUtf8(urls.out).split(u'\n', Qt::SkipEmptyParts).mid(1)) {
        const QStringList parts = line.simplified().split(u' ');
        ASSERT_EQ(parts.size(), 3) << line.toStdString();
        const int page = parts[0].toInt();
        if (parts[2] == u"https://example.com/lines") {
            captionPages.append(page);
            continue;
        }
        const QString prefix = QStringLiteral("https://example.org/row/line%20");
        ASSERT_TRUE(parts[2].startsWith(prefix)) << line.toStdString();
        const int row = parts[2].mid(prefix.size()).toInt();
        EXPECT_FALSE(rowPage.contains(row)) << row;
        rowPage[row] = page;
    }
    EXPECT_EQ(captionPages, QList<int>{1});
    ASSERT_EQ(rowPage.size(), rows);
    for (const int row : {1, rows / 3, rows / 2, rows}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(rowPage.contains(row));
        const QByteArray page = QByteArray::number(rowPage[row]);
        const ToolRun text = runTool("pdftotext", {"-f", page, "-l", page, file, "-"});
        EXPECT_TRUE(QString::fromUtf8(text.out).contains(QStringLiteral("line %1\n").arg(row)));
    }
    // The rows run down the pages.
    for (int row = 2; row <= rows; ++row)
        EXPECT_LE(rowPage.value(row - 1), rowPage.value(row)) << row;
}
