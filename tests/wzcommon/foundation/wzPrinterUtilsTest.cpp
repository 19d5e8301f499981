/*
 * Runs the printer helpers against a fake backend, so results depend on scripted printers and not
 * on the machine. The fixture installs a set of office printers before each test and removes the
 * backend afterwards. Tests then act through the global Printer() object: a helper changes the
 * selected printer or its device mode, and the test reads that same state back. Since this state
 * is shared, the order of calls within a test matters.
 */
#include "wzcommon/foundation/wzPrinterUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/platform/graphics/FakePrinterBackend.h"

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

class PrinterUtilsTest : public ::testing::Test {
protected:
    // Borrowed pointer: the installed backend is owned elsewhere, so it may be used only until the
    // next install() or TearDown().
    test::FakePrinterBackend *backend = nullptr;

    void install(std::unique_ptr<test::FakePrinterBackend> fake)
    {
        // The raw pointer must be taken before the move, which leaves fake empty.
        backend = fake.get();
        SetPrinterBackend(std::move(fake));
    }
    void SetUp() override { install(test::officePrinters()); }
    void TearDown() override { SetPrinterBackend(nullptr); }
};

} // namespace

TEST_F(PrinterUtilsTest, ListsCarryNumbersAndSelectThePrinter)
{
    TStringList list;
    list.Add("stale");
    GetPrinterBins(&list, 1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1], "Tray 1");
    EXPECT_EQ(PrinterListNumber(list, 1), 257);

    // Passing an index also selects that printer, which the PrinterName() check below confirms.
    GetPrinterPaperNames(&list, 0);
    EXPECT_EQ(Printer().PrinterName(), "Label");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], "Label 62 x 100");
    EXPECT_EQ(PrinterListNumber(list, 0), 256);

    TPaperSizes sizes;
    // Sizes are in tenths of a millimetre, so A4 is 2100 x 2970.
    GetPrinterPaperSizes(sizes, 1);
    EXPECT_EQ(sizes, TPaperSizes({QPoint(2100, 2970), QPoint(2159, 2794), QPoint(1480, 2100)}));

    TPaperInfos infos;
    GetPrinterPaperInfos(infos, -1); // the default printer
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[1].name(), "Letter");
    EXPECT_EQ(infos[1].paperID, 1);
    EXPECT_EQ(infos[1].papersize, QPoint(2159, 2794));

    EXPECT_THROW(GetPrinterBins(nullptr, 1), EInvalidOperation);
}

TEST_F(PrinterUtilsTest, LongPaperNameIsCutToSixtyThreeCharacters)
{
    // A character outside Latin-1 shows that the limit counts characters and not encoded bytes.
    backend->printers[0].papers[0].name = QString(80, QChar(u'\x0416'));
    Printer().Refresh();
    TPaperInfos infos;
    GetPrinterPaperInfos(infos, 0);
    EXPECT_EQ(infos[0].name(), QString(63, QChar(u'\x0416')));
}

TEST_F(PrinterUtilsTest, CurrentBinAndPaperByNumberAndName)
{
    EXPECT_EQ(GetPrinterBin(), 257);
    EXPECT_EQ(GetPrinterBinName(), "Tray 1");
    EXPECT_EQ(GetPrinterPaperSize(), 9);
    EXPECT_EQ(GetPrinterPaperName(), "A4");

    int number = 0;
    EXPECT_TRUE(FindPrinterBinByName("manual FEED", number));
    EXPECT_EQ(number, 258);
    EXPECT_FALSE(FindPrinterBinByName("Tray 9", number));
    EXPECT_TRUE(FindPrinterPaperByName("letter", number));
    EXPECT_EQ(number, 1);
    EXPECT_FALSE(FindPrinterPaperByName("Legal", number));

    SetPrinterBin(258);
    EXPECT_EQ(GetPrinterBinName(), "Manual Feed");
    SetPrinterBin(999); // a number the printer does not list
    EXPECT_EQ(GetPrinterBin(), 999);
    EXPECT_EQ(GetPrinterBinName(), "");

    SetPrinterCollate(false);
    EXPECT_EQ(Printer().DeviceMode()->dmCollate, DMCOLLATE_FALSE);
    // A device mode member counts only when its bit in dmFields is set, so the writer must set
    // both.
    EXPECT_TRUE(Printer().DeviceMode()->dmFields & DM_COLLATE);
    SetPrinterCollate(true);
    EXPECT_EQ(Printer().DeviceMode()->dmCollate, DMCOLLATE_TRUE);
}

TEST_F(PrinterUtilsTest, DuplexWrittenAndReadBack)
{
    struct Case {
        TDuplexMode mode;
        short stored;
    } cases[] = {{dpmHorz, DMDUP_HORIZONTAL}, {dpmVert, DMDUP_VERTICAL}, {dpmSimplex, DMDUP_SIMPLEX}};
    EXPECT_TRUE(PrinterSupportsDuplex());
    for (const Case &c : cases) {
        SetPrinterDuplexMode(c.mode);
        EXPECT_EQ(Printer().DeviceMode()->dmDuplex, c.stored);
        EXPECT_EQ(GetPrinterDuplexMode(), c.mode);
    }

    // dpmNone only sets the field bit.
    TDeviceMode mode = *Printer().DeviceMode();
    mode.dmFields &= ~DM_DUPLEX;
    mode.dmDuplex = DMDUP_HORIZONTAL;
    Printer().SetDeviceMode(mode);
    SetPrinterDuplexMode(dpmNone);
    mode.dmFields |= DM_DUPLEX;
    EXPECT_EQ(*Printer().DeviceMode(), mode);

    mode.dmDuplex = 7; // a value of no mode
    Printer().SetDeviceMode(mode);
    EXPECT_EQ(GetPrinterDuplexMode(), dpmNone);

    Printer().SetPrinterIndex(0);
    EXPECT_FALSE(PrinterSupportsDuplex());
}

TEST_F(PrinterUtilsTest, PaperTakenByWidthAndLengthWhenTheDriverIgnoresTheNumber)
{
    SetPrinterPaperSize(1);
    EXPECT_EQ(GetPrinterPaperName(), "Letter");
    // Letter is 2159 tenths of a millimetre, or 8.5 inches, and 5100 pixels over that width means
    // 600 dpi.
    EXPECT_EQ(Printer().PhysicalWidth(), 5100);

    // The fake now ignores paper number 11, so the size has to be set through width and length:
    // 1480 / 254 * 600 gives 3496 pixels.
    backend->printers[1].ignoredNumbers = {11};
    SetPrinterPaperSize(11);
    EXPECT_EQ(Printer().PhysicalWidth(), 3496); // A5 by its size
    EXPECT_EQ(Printer().PhysicalHeight(), 4961);
    EXPECT_EQ(Printer().DeviceMode()->dmPaperWidth, 1480);
    EXPECT_EQ(Printer().DeviceMode()->dmPaperLength, 2100);

    SetPrinterPaperSize(9);
    EXPECT_EQ(GetPrinterPaperSize(), 9);
    EXPECT_EQ(Printer().PhysicalWidth(), 4961);

    ResetPrinterDeviceMode();
    EXPECT_EQ(*Printer().DeviceMode(), test::a4Defaults());
}

TEST_F(PrinterUtilsTest, WithoutPrinterReadersGiveNothingAndWritersFail)
{
    install(std::make_unique<test::FakePrinterBackend>());
    EXPECT_FALSE(PrinterSupportsDuplex());
    EXPECT_EQ(GetPrinterDuplexMode(), dpmNone);
    EXPECT_EQ(GetPrinterBin(), 0);
    EXPECT_EQ(GetPrinterPaperSize(), 0);
    EXPECT_EQ(GetPrinterBinName(), "");
    // The odd start value shows that a failed search leaves the output argument alone.
    int number = -5;
    EXPECT_FALSE(FindPrinterPaperByName("A4", number));
    EXPECT_EQ(number, -5);

    const std::function<void()> writers[] = {
        [] { SetPrinterBin(1); }, [] { SetPrinterCollate(true); }, [] { SetPrinterDuplexMode(dpmVert); },
        [] { SetPrinterPaperSize(9); }};
    for (const auto &write : writers) {
        try {
            write();
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), "Could not initialize printer settings.");
        }
    }
}

TEST_F(PrinterUtilsTest, BrokenDriverMeansNoDuplex)
{
    // This is a standard exception, not the library's Exception, and it must still end as a plain
    // false.
    backend->onQuery = [] { throw std::runtime_error("driver gone"); };
    EXPECT_FALSE(PrinterSupportsDuplex());
}
