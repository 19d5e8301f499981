// Printing a formatted report as its own PDF document: the document the
// printer's queue gets against the report's PDF export of the same pages.

#include "FormattedReportFixture.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/PrivateCups.h"
#include "tests/wzcommon/documents/ToolRun.h"

#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "wzreport/export/wzReportExportPdf.h"
#include "wzreport/export/wzReportPrintPdf.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Data bands of this height fill an A4 page within its 14 mm margins to its
// last pixel.
constexpr float BandHeightMM = 29.9f;

class ReportPrintPdfTest : public FormattedReportTest {
protected:
    void SetUp() override
    {
        FormattedReportTest::SetUp();
        auto printers = officePrinters();
        for (FakePrinter &p : printers->printers)
            p.takesPdf = true;
        backend = printers.get();
        SetPrinterBackend(std::move(printers));
        UpdatePageMetrics();
    }

    // Writes bytes to a file of the test's folder.
    QString keep(const QByteArray &bytes, const QString &name)
    {
        QSaveFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit());
        return out.fileName();
    }
    QString exported()
    {
        const QString file = dir.filePath("export.pdf");
        TwzReportExportPdf exporter(&report);
        exporter.SetFileName(file);
        EXPECT_TRUE(exporter.Execute());
        return file;
    }
    static QString text(const QString &pdf, int first = 0, int last = 0)
    {
        QStringList args;
        if (first > 0)
            args << "-f" << QString::number(first) << "-l" << QString::number(last);
        return runTool("pdftotext", args << pdf << "-").out;
    }
    static void expectSound(const QString &pdf)
    {
        const ToolRun check = runTool("qpdf", {"--check", pdf});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    }
    static QString info(const QString &pdf) { return runTool("pdfinfo", {pdf}).out; }
    // Where pdftotext places `word` first: x and y of its box's corner.
    static QPointF wordAt(const QString &pdf, const QString &word)
    {
        const QString boxes = runTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}).out;
        const QRegularExpression line(QString("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1</word>")
                                          .arg(QRegularExpression::escape(word)));
        const QRegularExpressionMatch m = line.match(boxes);
        return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
    }

    FakePrinterBackend *backend = nullptr;
};

} // namespace

TEST_F(ReportPrintPdfTest, TheQueueGetsTheExportsPagesOnThePrintersPaper)
{
    format();
    const QString exportFile = exported();
    Printer().Title = "Articles";
    int progressCalls = 0;
    ASSERT_TRUE(PrintReportAsPdf(report, 1, report.PageCount(), [&](int done, int count) {
        EXPECT_EQ(done, ++progressCalls);
        EXPECT_EQ(count, 3);
    }));
    EXPECT_EQ(progressCalls, 3);
    EXPECT_FALSE(Printer().Printing());
    EXPECT_FALSE(Printer().Aborted());
    ASSERT_EQ(backend->pdfJobs.size(), 1u);
    EXPECT_EQ(backend->pdfJobs[0].printer, "Laser");
    EXPECT_EQ(backend->pdfJobs[0].title, "Articles");
    const QString printed = keep(backend->pdfJobs[0].document, "printed.pdf");
    expectSound(printed);
    expectSound(exportFile);
    const QString printedInfo = info(printed);
    EXPECT_TRUE(printedInfo.contains(QRegularExpression("Pages:\\s+3\\n"))) << printedInfo.toStdString();
    EXPECT_TRUE(printedInfo.contains("595 x 842 pts (A4)")) << printedInfo.toStdString();
    EXPECT_TRUE(printedInfo.contains(QRegularExpression("Title:\\s+Articles\\n"))) << printedInfo.toStdString();
    // The export's pages are the paper's size too, not 596 points wide.
    EXPECT_TRUE(info(exportFile).contains("595 x 842 pts (A4)")) << info(exportFile).toStdString();
    const QString all = text(exportFile);
    ASSERT_TRUE(all.contains("Articles of the year")) << all.toStdString();
    EXPECT_EQ(text(printed), all);
    // The page lies where the export has it: the printer's offsets are the
    // ones the report was laid out for.
    const QPointF onExport = wordAt(exportFile, "Articles");
    const QPointF onPrinted = wordAt(printed, "Articles");
    ASSERT_GE(onExport.x(), 0);
    EXPECT_NEAR(onPrinted.x(), onExport.x(), 0.5);
    EXPECT_NEAR(onPrinted.y(), onExport.y(), 0.5);

    // A range: only its pages, as the export has them.
    ASSERT_TRUE(PrintReportAsPdf(report, 2, 3));
    ASSERT_EQ(backend->pdfJobs.size(), 2u);
    const QString range = keep(backend->pdfJobs[1].document, "range.pdf");
    expectSound(range);
    EXPECT_TRUE(info(range).contains(QRegularExpression("Pages:\\s+2\\n")));
    EXPECT_EQ(text(range), text(exportFile, 2, 3));
}

TEST_F(ReportPrintPdfTest, PrintedAndExportedPagesBreakAlikeWhateverThePrintersResolution)
{
    // Data rows that fill a page to its last pixel: a page a pixel lower
    // breaks before the last of them. A4 once came out 1122 pixels high
    // through a printer of 1200 dpi and 1123 at 600 dpi or without one, so
    // a long report printed on more pages than it exported to.
    QStringList items;
    for (int i = 1; i <= 60; ++i)
        items << QString("row %1").arg(i);
    report.DataOptions()->DataList()->FromStringList(items);
    report.PageOptions()->SetRecordsPerPage(0);
    for (TWZBand *band : report.Bands)
        band->SetVisible(false);
    report.Bands[4]->SetVisible(true);
    report.Bands[4]->SetHeightMM(BandHeightMM);
    QStringList printedPages, exportedPages;
    for (const int resolution : {1200, 600}) {
        report.UnloadPreview();
        backend->printers[1].resolution = resolution;
        Printer().ResetDeviceMode();
        UpdatePageMetrics();
        ASSERT_TRUE(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
        const int pages = report.PageCount();
        if (resolution == 1200) {
            ASSERT_TRUE(PrintReportAsPdf(report, 1, pages));
            ASSERT_EQ(backend->pdfJobs.size(), 1u);
            const QString printed = keep(backend->pdfJobs[0].document, "printed.pdf");
            for (int page = 1; page <= pages; ++page)
                printedPages << text(printed, page, page);
        } else {
            const QString file = exported();
            for (int page = 1; page <= pages; ++page)
                exportedPages << text(file, page, page);
        }
    }
    ASSERT_GT(exportedPages.size(), 1);
    EXPECT_TRUE(exportedPages[0].contains("row 1"));
    EXPECT_EQ(printedPages, exportedPages);
}

TEST_F(ReportPrintPdfTest, OtherPaperTakesThePageAtItsCornerCutToThePrintableArea)
{
    format();
    const QString exportFile = exported();
    // Letter turned: wider and lower than the A4 page laid out.
    TDeviceMode mode = *Printer().DeviceMode();
    mode.dmPaperSize = 1;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    Printer().SetDeviceMode(mode);
    ASSERT_TRUE(PrintReportAsPdf(report, 1, 1));
    ASSERT_EQ(backend->pdfJobs.size(), 1u);
    const QString printed = keep(backend->pdfJobs[0].document, "letter.pdf");
    expectSound(printed);
    EXPECT_TRUE(info(printed).contains("792 x 612 pts")) << info(printed).toStdString();
    const QPointF onExport = wordAt(exportFile, "Articles");
    const QPointF onPrinted = wordAt(printed, "Articles");
    EXPECT_NEAR(onPrinted.x(), onExport.x(), 0.5);
    EXPECT_NEAR(onPrinted.y(), onExport.y(), 0.5);
    // The page footer lies below the turned paper's printable area: cut off
    // as the printer cuts it.
    const QString page = runTool("pdftoppm", {"-r", "72", "-singlefile", "-png", printed, dir.filePath("letter")}).out;
    (void)page;
    const QImage picture(dir.filePath("letter.png"));
    ASSERT_FALSE(picture.isNull());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (x < 11 || y < 11 || x > picture.width() - 12 || y > picture.height() - 12) {
                ASSERT_GT(qGray(picture.pixel(x, y)), 200) << "ink outside the printable area at " << x << "," << y;
            }
}

TEST_F(ReportPrintPdfTest, AStoppedJobQueuesNothingAndAFileStaysAsItWas)
{
    format();
    int pagesOut = 0;
    const auto stopAfterTheFirst = [&](int done, int) {
        pagesOut = done;
        if (done == 1)
            throw EAbort();
    };
    EXPECT_FALSE(PrintReportAsPdf(report, 1, 3, stopAfterTheFirst));
    EXPECT_EQ(pagesOut, 1);
    EXPECT_TRUE(Printer().Aborted());
    EXPECT_FALSE(Printer().Printing());
    EXPECT_TRUE(backend->pdfJobs.empty());

    // To a file: the file that was there stays until a whole document
    // takes its place.
    const QString file = keep("earlier work", "out.pdf");
    Printer().OutputFileName = file;
    EXPECT_FALSE(PrintReportAsPdf(report, 1, 3, stopAfterTheFirst));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier work");
    kept.close();
    EXPECT_TRUE(PrintReportAsPdf(report, 1, 3));
    Printer().OutputFileName.clear();
    expectSound(file);
    EXPECT_TRUE(info(file).contains(QRegularExpression("Pages:\\s+3\\n")));
    EXPECT_TRUE(backend->pdfJobs.empty()) << "a file is no queue";
    EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp", ".*"}, QDir::Files | QDir::Hidden).size(), 0)
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(',').toStdString();

    // A refused job is an error, not a print.
    backend->refusal = "queue disabled";
    EXPECT_THROW(PrintReportAsPdf(report, 1, 3), EPrinterError);
    EXPECT_FALSE(Printer().Printing());
}

TEST_F(ReportPrintPdfTest, APdfQueueOfTheSchedulerGetsTheRangeWithTheJobsOptions)
{
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    ASSERT_TRUE(cups.addA4Queue("TabulixPdf")) << cups.error.toStdString();
    SetPrinterBackend(nullptr);
    ASSERT_EQ(Printer().PrinterName(), "TabulixPdf");
    ASSERT_TRUE(Printer().TakesPdf());
    UpdatePageMetrics();
    format();
    const QString exportFile = exported();
    TDeviceMode mode = *Printer().DeviceMode();
    mode.dmCopies = 2;
    mode.dmDuplex = DMDUP_VERTICAL;
    mode.dmDefaultSource = short(Printer().Bins().back().number);
    Printer().SetDeviceMode(mode);
    Printer().Title = "Articles 2-3";
    ASSERT_TRUE(PrintReportAsPdf(report, 2, 3));

    const QStringList documents = cups.queuedDocuments();
    ASSERT_EQ(documents.size(), 1) << cups.log().toStdString();
    const QString queued = documents.first();
    expectSound(queued);
    EXPECT_TRUE(info(queued).contains(QRegularExpression("Pages:\\s+2\\n"))) << info(queued).toStdString();
    EXPECT_TRUE(info(queued).contains("595 x 842 pts (A4)")) << info(queued).toStdString();
    EXPECT_EQ(text(queued), text(exportFile, 2, 3));
    const QByteArray control = cups.jobControlFiles();
    EXPECT_TRUE(control.contains("two-sided-long-edge")) << control.toStdString();
    EXPECT_TRUE(control.contains("Articles 2-3"));
    EXPECT_TRUE(control.contains("Manual"));
    EXPECT_TRUE(control.contains(QByteArray("\x21\x00\x06"
                                            "copies"
                                            "\x00\x04\x00\x00\x00\x02",
                                            15)));
    SetPrinterBackend(std::make_unique<FakePrinterBackend>());
}
