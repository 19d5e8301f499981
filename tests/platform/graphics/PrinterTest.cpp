/*
 * Tests TPrinter against a fake backend, so printer selection, page measures and job handling can
 * be checked without a print system. Settings go in as a copy of the device mode through
 * SetDeviceMode(), and the tests then read back the resulting paper, pixel sizes or job options.
 * Drawn jobs run from BeginDoc() through Canvas() and NewPage() to EndDoc() or Abort(). PDF jobs
 * instead take a file from BeginPdfDoc(), which the test writes before ending the job. The PDF job
 * tests share the process-wide Printer(), whose backend their fixture replaces afterwards.
 */
#include "platform/graphics/Printer.h"

#include "platform/graphics/Canvas.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/graphics/FakePrinterBackend.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using tabulix::test::officePrinters;

namespace {

// Counts page objects by searching the raw bytes, and returns -1 if the file cannot be opened. The
// character after "/Page" matters: without it, the "/Type /Pages" node of the page tree would be
// counted too. It works as long as the page objects are not stored in compressed form.
int pdfPageCount(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    return int(data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page/")
               + data.count("/Type /Page>"));
}

} // namespace

TEST(PrinterTest, WithoutPrinterThereIsNoDeviceModeButPdfJobsRun)
{
    TPrinter printer(std::make_unique<test::FakePrinterBackend>());
    EXPECT_TRUE(printer.Printers().isEmpty());
    EXPECT_EQ(printer.PrinterIndex(), -1);
    EXPECT_EQ(printer.DeviceMode(), nullptr);
    EXPECT_EQ(printer.PageWidth(), 0);
    EXPECT_EQ(printer.PixelsPerInchX(), 0);
    EXPECT_THROW(printer.SetDeviceMode(TDeviceMode{}), EInvalidOperation);
    // Neither a printer nor an output file is set yet, so there is nowhere to print. Setting
    // OutputFileName below is enough to make the same call succeed.
    EXPECT_THROW(printer.BeginDoc(), EInvalidOperation);
    EXPECT_THROW(printer.Canvas(), EInvalidOperation);

    QTemporaryDir dir;
    printer.OutputFileName = dir.filePath("job.pdf");
    printer.Title = "Two pages";
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    EXPECT_EQ(printer.PageNumber(), 1);
    printer.Canvas().TextOut(100, 100, "first");
    // A second BeginDoc must fail without harming the running job, which goes on to its second
    // page.
    EXPECT_THROW(printer.BeginDoc(), EInvalidOperation);
    printer.NewPage();
    EXPECT_EQ(printer.PageNumber(), 2);
    printer.Canvas().TextOut(100, 100, "second");
    // A4 at the PDF writer's resolution.
    EXPECT_NEAR(printer.Canvas().device()->widthMM(), 210, 1);
    EXPECT_NEAR(printer.Canvas().device()->heightMM(), 297, 1);
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(pdfPageCount(printer.OutputFileName), 2);
    // The job has ended, so a second EndDoc has nothing to finish and is an error.
    EXPECT_THROW(printer.EndDoc(), EInvalidOperation);
}

TEST(PrinterTest, SelectsTheDefaultPrinterAndLoadsItsDefaults)
{
    TPrinter printer(officePrinters());
    ASSERT_EQ(printer.Printers(), QStringList({"Label", "Laser"}));
    // The default is "Laser" although it is second in the list, so the choice does not simply fall
    // on index 0.
    EXPECT_EQ(printer.PrinterName(), "Laser");
    ASSERT_NE(printer.DeviceMode(), nullptr);
    EXPECT_EQ(printer.DeviceMode()->dmPaperSize, 9);
    EXPECT_EQ(printer.CurrentPaper()->name, "A4");

    // A4 at 600 dpi with 4.23 mm (100 pixels) unprintable on every side.
    EXPECT_EQ(printer.PixelsPerInchX(), 600);
    // 210 mm / 25.4 * 600 = 4960.6, rounded to 4961; 297 mm gives 7015.7, rounded to 7016.
    EXPECT_EQ(printer.PhysicalWidth(), 4961);
    EXPECT_EQ(printer.PhysicalHeight(), 7016);
    EXPECT_EQ(printer.PhysicalOffsetX(), 100);
    EXPECT_EQ(printer.PhysicalOffsetY(), 100);
    // The printable width loses the 100-pixel offset on both sides, hence 200.
    EXPECT_EQ(printer.PageWidth(), 4961 - 200);
    EXPECT_EQ(printer.PageHeight(), 7016 - 200);

    TDeviceMode mode = *printer.DeviceMode();
    mode.dmDuplex = DMDUP_VERTICAL;
    printer.SetDeviceMode(mode);
    printer.SetPrinterIndex(printer.PrinterIndex()); // same printer: settings stay
    EXPECT_EQ(printer.DeviceMode()->dmDuplex, DMDUP_VERTICAL);
    printer.SetPrinterIndex(0); // another printer: its defaults
    EXPECT_EQ(printer.PrinterName(), "Label");
    EXPECT_EQ(printer.DeviceMode()->dmPaperSize, 256);
    EXPECT_EQ(printer.PhysicalWidth(), 732); // 62 mm at 300 dpi
    // With two printers the valid indexes are 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(printer.SetPrinterIndex(2), EListError);
}

TEST(PrinterTest, PaperComesFromNumberThenWidthAndLength)
{
    auto backend = officePrinters();
    // Must be set before the backend is moved into the printer. It makes the selected printer list
    // paper 11 yet refuse it by number, which the steps below rely on.
    backend->printers[1].ignoredNumbers = {11};
    TPrinter printer(std::move(backend));
    TDeviceMode mode = *printer.DeviceMode();

    mode.dmPaperSize = 1; // Letter, known
    printer.SetDeviceMode(mode);
    EXPECT_EQ(printer.CurrentPaper()->name, "Letter");
    // Letter is 8.5 inches wide, and 8.5 * 600 = 5100.
    EXPECT_EQ(printer.PhysicalWidth(), 5100);

    mode.dmPaperSize = 70; // not offered: ignored
    printer.SetDeviceMode(mode);
    // The refused number is not stored: the device mode falls back to the paper that was in force,
    // not to the printer's default.
    EXPECT_EQ(printer.DeviceMode()->dmPaperSize, 1);
    EXPECT_EQ(printer.CurrentPaper()->name, "Letter");

    mode.dmPaperSize = 11; // offered but not taken by number
    printer.SetDeviceMode(mode);
    EXPECT_EQ(printer.CurrentPaper()->name, "Letter");

    mode.dmPaperWidth = 1480;
    mode.dmPaperLength = 2100;
    // The measures count once their bits are set in dmFields. The paper number in mode is still
    // 11, which this printer does not take, so width and length decide.
    mode.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    printer.SetDeviceMode(mode);
    // The measures equal A5, but a paper given by size has no entry as the current paper.
    EXPECT_FALSE(printer.CurrentPaper().has_value());
    // 148 mm / 25.4 * 600 = 3496.06, so 3496; 210 mm gives 4961. Landscape below swaps the two.
    EXPECT_EQ(printer.PhysicalWidth(), 3496);
    EXPECT_EQ(printer.PhysicalHeight(), 4961);

    mode.dmOrientation = DMORIENT_LANDSCAPE;
    printer.SetDeviceMode(mode);
    EXPECT_EQ(printer.PhysicalWidth(), 4961);
    EXPECT_EQ(printer.PhysicalHeight(), 3496);

    printer.ResetDeviceMode();
    EXPECT_EQ(*printer.DeviceMode(), test::a4Defaults());
}

TEST(PrinterTest, AbortRemovesTheFileBeingWritten)
{
    TPrinter printer(officePrinters());
    QTemporaryDir dir;
    printer.OutputFileName = dir.filePath("aborted.pdf");
    printer.BeginDoc();
    printer.Canvas().Rectangle(10, 10, 200, 200);
    // The printer cannot be changed while a job is open on it.
    EXPECT_THROW(printer.SetPrinterIndex(0), EInvalidOperation);
    printer.Abort();
    EXPECT_TRUE(printer.Aborted());
    EXPECT_FALSE(printer.Printing());
    EXPECT_FALSE(QFile::exists(printer.OutputFileName));
}

TEST(PrinterTest, PdfJobTakesPaperAndOrientationOfTheDeviceMode)
{
    TPrinter printer(officePrinters());
    TDeviceMode mode = *printer.DeviceMode();
    mode.dmPaperSize = 11; // A5
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    printer.SetDeviceMode(mode);
    QTemporaryDir dir;
    printer.OutputFileName = dir.filePath("a5.pdf");
    printer.BeginDoc();
    // A5 across; the canvas is its printable area, from the corner that
    // the physical offsets give.
    const double mmPerPixel = 25.4 / printer.PixelsPerInchX();
    EXPECT_NEAR(printer.PhysicalWidth() * mmPerPixel, 210, 1);
    EXPECT_NEAR(printer.PhysicalHeight() * mmPerPixel, 148, 1);
    // The canvas is compared with PageWidth, not PhysicalWidth: it leaves out the unprintable
    // margins.
    EXPECT_NEAR(printer.Canvas().device()->widthMM(), printer.PageWidth() * mmPerPixel, 1);
    EXPECT_NEAR(printer.Canvas().device()->heightMM(), printer.PageHeight() * mmPerPixel, 1);
    EXPECT_GT(printer.PhysicalOffsetX(), 0);
    printer.EndDoc();
    EXPECT_EQ(pdfPageCount(printer.OutputFileName), 1);
}

namespace {

// A printer "Laser" whose queue takes PDF, the process printer on it.
test::FakePrinterBackend &pdfLaser()
{
    auto backend = officePrinters();
    for (test::FakePrinter &p : backend->printers)
        p.takesPdf = p.name == QStringLiteral("Laser");
    // The reference is taken before the move. The object itself stays where it is and is then
    // owned by the process-wide printer, so the reference holds until the next SetPrinterBackend,
    // here in TearDown.
    test::FakePrinterBackend &kept = *backend;
    SetPrinterBackend(std::move(backend));
    return kept;
}

// Returns void because ASSERT_TRUE needs it; a failed open leaves this helper but not the calling
// test. The file is closed on return, so the bytes are on disk before EndDoc reads them.
void writeDocument(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

class PrinterPdfJobTest : public ::testing::Test {
protected:
    void TearDown() override { SetPrinterBackend(std::make_unique<test::FakePrinterBackend>()); }
};

} // namespace

TEST_F(PrinterPdfJobTest, TheDeviceModeBecomesTheJobOptionsOfTheQueue)
{
    test::FakePrinterBackend &backend = pdfLaser();
    TPrinter &printer = Printer();
    ASSERT_EQ(printer.PrinterName(), "Laser");
    EXPECT_TRUE(printer.TakesPdf());

    // The first group of fields goes into the device mode and PdfPageRanges; the QByteArray fields
    // are the option texts the job must then carry.
    struct Case {
        const char *name;
        short copies;
        short collate;
        short duplex;
        short paper;
        short bin;
        QString ranges;
        QByteArray copiesOption, handling, sides, media, slot, pageRanges;
    };
    // The cases vary every setting. In the second, paper 1 becomes "Letter", bin 258 "Manual" and
    // vertical duplex "two-sided-long-edge".
    const Case cases[] = {
        {"defaults", 1, DMCOLLATE_FALSE, DMDUP_SIMPLEX, 9, 257, {}, "1", {}, "one-sided", "A4", "Tray1", {}},
        {"collated copies on long edge", 3, DMCOLLATE_TRUE, DMDUP_VERTICAL, 1, 258, "2-4,7", "3",
         "separate-documents-collated-copies", "two-sided-long-edge", "Letter", "Manual", "2-4,7"},
        {"uncollated on short edge", 2, DMCOLLATE_FALSE, DMDUP_HORIZONTAL, 11, 256, "5", "2",
         "separate-documents-uncollated-copies", "two-sided-short-edge", "A5", "Auto", "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from what the previous case left behind, so every setting that is checked has to
        // be assigned here.
        TDeviceMode mode = *printer.DeviceMode();
        mode.dmCopies = c.copies;
        mode.dmCollate = c.collate;
        mode.dmDuplex = c.duplex;
        mode.dmPaperSize = c.paper;
        mode.dmDefaultSource = c.bin;
        printer.SetDeviceMode(mode);
        printer.Title = QString::fromLatin1(c.name);
        printer.PdfPageRanges = c.ranges;
        const QString file = printer.BeginPdfDoc();
        EXPECT_TRUE(printer.Printing());
        EXPECT_TRUE(printer.PrintingPdf());
        // A PDF job is written by the caller as a file, so it offers no canvas to draw on.
        EXPECT_THROW(printer.Canvas(), EInvalidOperation);
        writeDocument(file, "%PDF-1.4 " + QByteArray(c.name));
        printer.EndDoc();
        EXPECT_FALSE(printer.Printing());
        EXPECT_FALSE(QFile::exists(file)) << "the spool file goes once the job is queued";
        // Must be an ASSERT, because back() on an empty list is undefined.
        ASSERT_FALSE(backend.pdfJobs.empty());
        const test::FakePdfJob &job = backend.pdfJobs.back();
        EXPECT_EQ(job.printer, "Laser");
        EXPECT_EQ(job.title, c.name);
        EXPECT_EQ(job.document, "%PDF-1.4 " + QByteArray(c.name));
        EXPECT_EQ(job.option("copies"), c.copiesOption);
        EXPECT_EQ(job.option("multiple-document-handling"), c.handling);
        EXPECT_EQ(job.option("sides"), c.sides);
        EXPECT_EQ(job.option("media"), c.media);
        EXPECT_EQ(job.option("InputSlot"), c.slot);
        EXPECT_EQ(job.option("page-ranges"), c.pageRanges);
    }
    // One job per case: nothing was submitted twice.
    EXPECT_EQ(backend.pdfJobs.size(), std::size(cases));
}

TEST_F(PrinterPdfJobTest, StoppedRefusedAndMalformedJobsLeaveNothingQueued)
{
    test::FakePrinterBackend &backend = pdfLaser();
    TPrinter &printer = Printer();
    printer.Title = "Stopped";

    // Stopped: the spool file goes, the printer reads aborted.
    QString file = printer.BeginPdfDoc();
    writeDocument(file, "%PDF-1.4 half");
    EXPECT_THROW(printer.BeginPdfDoc(), EInvalidOperation);
    // Pages of a PDF job come from the document itself, so NewPage does not apply.
    EXPECT_THROW(printer.NewPage(), EInvalidOperation);
    printer.Abort();
    EXPECT_TRUE(printer.Aborted());
    EXPECT_FALSE(printer.Printing());
    EXPECT_FALSE(QFile::exists(file));

    // Nothing written: an error, not an empty job.
    printer.BeginPdfDoc();
    // Even a failing EndDoc closes the job; otherwise the next BeginPdfDoc would be refused as a
    // second start.
    EXPECT_THROW(printer.EndDoc(), EPrinterError);
    EXPECT_FALSE(printer.Printing());

    // The queue's refusal comes back as the job's error.
    backend.refusal = "printer is stopped";
    file = printer.BeginPdfDoc();
    writeDocument(file, "%PDF-1.4 refused");
    try {
        printer.EndDoc();
        // ADD_FAILURE records the error and lets the test go on, so the state checks after the
        // block still run.
        ADD_FAILURE() << "a refused job was reported as printed";
    } catch (const EPrinterError &e) {
        EXPECT_EQ(e.message(), "printer is stopped");
    }
    EXPECT_FALSE(printer.Printing());
    EXPECT_FALSE(QFile::exists(file));
    backend.refusal.clear();

    // Page ranges other than numbers and dashes never reach the queue.
    for (const char *ranges : {"1-2;lp -d other", "a", "1,,2", "-3"}) {
        SCOPED_TRACE(ranges);
        printer.PdfPageRanges = QString::fromLatin1(ranges);
        file = printer.BeginPdfDoc();
        writeDocument(file, "%PDF-1.4");
        // The ranges are checked when the job ends, not when it begins. "1,,2" has an empty item
        // and "-3" has no first page, while a form such as "2-4,7" is accepted.
        EXPECT_THROW(printer.EndDoc(), EInvalidOperation);
        EXPECT_FALSE(printer.Printing());
    }
    // Covers all the failures above: the aborted, empty, refused and malformed jobs alike.
    EXPECT_TRUE(backend.pdfJobs.empty());

    // A queue that cannot take PDF never gets a PDF job.
    printer.PdfPageRanges.clear();
    printer.SetPrinterIndex(int(printer.Printers().indexOf("Label")));
    EXPECT_FALSE(printer.TakesPdf());
    printer.OutputFileName = "/tmp/any.pdf";
    EXPECT_TRUE(printer.TakesPdf()) << "a file always takes PDF";
    printer.OutputFileName.clear();
}

TEST_F(PrinterPdfJobTest, PaperAndPrintableAreaInPointsFollowPaperAndOrientation)
{
    pdfLaser();
    TPrinter &printer = Printer();
    // A4 with 4.23 mm (12 pt) margins all round.
    EXPECT_NEAR(printer.PaperSizePoints().width(), 595.3, 0.1);
    EXPECT_NEAR(printer.PaperSizePoints().height(), 841.9, 0.1);
    const QRectF portrait = printer.PrintableRectPoints();
    // The 4.23 mm margin is 100 pixels at 600 dpi, a sixth of an inch, and 72 / 6 = 12 points.
    EXPECT_NEAR(portrait.left(), 12, 0.05);
    EXPECT_NEAR(portrait.top(), 12, 0.05);
    EXPECT_NEAR(portrait.right(), 595.3 - 12, 0.1);
    TDeviceMode mode = *printer.DeviceMode();
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    mode.dmPaperSize = 1;
    printer.SetDeviceMode(mode);
    // Letter across is 11 * 72 = 792 by 8.5 * 72 = 612 points. The printable area below loses 12
    // points on each side, 24 in each direction.
    EXPECT_NEAR(printer.PaperSizePoints().width(), 792, 0.2);
    EXPECT_NEAR(printer.PaperSizePoints().height(), 612, 0.2);
    const QRectF landscape = printer.PrintableRectPoints();
    EXPECT_NEAR(landscape.width(), 792 - 24, 0.2);
    EXPECT_NEAR(landscape.height(), 612 - 24, 0.2);
    // Without a printer: A4, all of it.
    TPrinter none(std::make_unique<test::FakePrinterBackend>());
    EXPECT_NEAR(none.PaperSizePoints().width(), 595.3, 0.1);
    // With no printer there are no margins to take off, so the printable area starts at the corner
    // and equals the paper.
    EXPECT_EQ(none.PrintableRectPoints(), QRectF(QPointF(0, 0), none.PaperSizePoints()));
}
