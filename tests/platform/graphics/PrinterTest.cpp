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
    EXPECT_THROW(printer.BeginDoc(), EInvalidOperation);
    EXPECT_THROW(printer.Canvas(), EInvalidOperation);

    QTemporaryDir dir;
    printer.OutputFileName = dir.filePath("job.pdf");
    printer.Title = "Two pages";
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    EXPECT_EQ(printer.PageNumber(), 1);
    printer.Canvas().TextOut(100, 100, "first");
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
    EXPECT_THROW(printer.EndDoc(), EInvalidOperation);
}

TEST(PrinterTest, SelectsTheDefaultPrinterAndLoadsItsDefaults)
{
    TPrinter printer(officePrinters());
    ASSERT_EQ(printer.Printers(), QStringList({"Label", "Laser"}));
    EXPECT_EQ(printer.PrinterName(), "Laser");
    ASSERT_NE(printer.DeviceMode(), nullptr);
    EXPECT_EQ(printer.DeviceMode()->dmPaperSize, 9);
    EXPECT_EQ(printer.CurrentPaper()->name, "A4");

    // A4 at 600 dpi with 4.23 mm (100 pixels) unprintable on every side.
    EXPECT_EQ(printer.PixelsPerInchX(), 600);
    EXPECT_EQ(printer.PhysicalWidth(), 4961);
    EXPECT_EQ(printer.PhysicalHeight(), 7016);
    EXPECT_EQ(printer.PhysicalOffsetX(), 100);
    EXPECT_EQ(printer.PhysicalOffsetY(), 100);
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
    EXPECT_THROW(printer.SetPrinterIndex(2), EListError);
}

TEST(PrinterTest, PaperComesFromNumberThenWidthAndLength)
{
    auto backend = officePrinters();
    backend->printers[1].ignoredNumbers = {11};
    TPrinter printer(std::move(backend));
    TDeviceMode mode = *printer.DeviceMode();

    mode.dmPaperSize = 1; // Letter, known
    printer.SetDeviceMode(mode);
    EXPECT_EQ(printer.CurrentPaper()->name, "Letter");
    EXPECT_EQ(printer.PhysicalWidth(), 5100);

    mode.dmPaperSize = 70; // not offered: ignored
    printer.SetDeviceMode(mode);
    EXPECT_EQ(printer.DeviceMode()->dmPaperSize, 1);
    EXPECT_EQ(printer.CurrentPaper()->name, "Letter");

    mode.dmPaperSize = 11; // offered but not taken by number
    printer.SetDeviceMode(mode);
    EXPECT_EQ(printer.CurrentPaper()->name, "Letter");

    mode.dmPaperWidth = 1480;
    mode.dmPaperLength = 2100;
    mode.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    printer.SetDeviceMode(mode);
    EXPECT_FALSE(printer.CurrentPaper().has_value());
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
    EXPECT_NEAR(printer.Canvas().device()->widthMM(), printer.PageWidth() * mmPerPixel, 1);
    EXPECT_NEAR(printer.Canvas().device()->heightMM(), printer.PageHeight() * mmPerPixel, 1);
    EXPECT_GT(printer.PhysicalOffsetX(), 0);
    printer.EndDoc();
    EXPECT_EQ(pdfPageCount(printer.OutputFileName), 1);
}
