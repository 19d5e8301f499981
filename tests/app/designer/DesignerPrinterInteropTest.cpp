// The designer's page on a real print queue: a scheduler of the test's own
// whose default queue knows only US Letter.

#include "platform/graphics/Printer.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/PrivateCups.h"

namespace tabulix::test {
namespace {

class DesignerPrinterInterop : public DesignerWindowTest {
protected:
    void TearDown() override
    {
        // The process-wide printer must not outlive the private scheduler.
        SetPrinterBackend(std::make_unique<FakePrinterBackend>());
        UpdatePageMetrics();
        DesignerWindowTest::TearDown();
    }
};

TEST_F(DesignerPrinterInterop, ThePageFollowsTheDefaultQueuesPaper)
{
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    const QString device = QStringLiteral("file://") + cups.folder();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("TabulixPlain"), fixturePath("app/printers/tabulix-plain.ppd"),
                              device + QStringLiteral("/plain.out"), true))
        << cups.error.toStdString();
    SetPrinterBackend(nullptr);
    ASSERT_EQ(Printer().PrinterName(), QStringLiteral("TabulixPlain"));
    // The designer asks the printer layer itself.
    makeDesigner();
    frm->PrinterPageSize = &TRepFrm::DefaultPrinterPageSize;
    open();
    // US Letter, 8.5 by 11 inches, at the screen's 96 pixels per inch.
    EXPECT_EQ(std::pair(frm->PageW, frm->PageH), std::pair(816, 1056));
    report->PageOptions()->SetLandscape(true);
    frm->UpdatePageSize();
    EXPECT_EQ(std::pair(frm->PageW, frm->PageH), std::pair(1056, 816));
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
} // namespace tabulix::test
