// The designer's page on real print queues: a scheduler of the test's own
// whose default queue knows only US Letter, and a PDF queue of A4 that the
// properties dialog chooses.

#include "app/designer/editors/RepProp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "platform/graphics/Printer.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/PrivateCups.h"
#include "wzcommon/controls/wzButton.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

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
    EXPECT_EQ(std::pair(frm->ReportDesignerBox->PageWidth(), frm->ReportDesignerBox->PageHeight()),
              std::pair(816, 1056));
    report->PageOptions()->SetLandscape(true);
    frm->UpdatePageSize();
    EXPECT_EQ(std::pair(frm->ReportDesignerBox->PageWidth(), frm->ReportDesignerBox->PageHeight()),
              std::pair(1056, 816));
    EXPECT_TRUE(errors.isEmpty());
}

// The properties dialog choosing the PDF queue of A4 puts its paper on the page.
TEST_F(DesignerPrinterInterop, ThePropertiesDialogsQueueAppliesItsPageSize)
{
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    const QString device = QStringLiteral("file://") + cups.folder();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("TabulixPlain"), fixturePath("app/printers/tabulix-plain.ppd"),
                              device + QStringLiteral("/plain.out"), true))
        << cups.error.toStdString();
    ASSERT_TRUE(cups.addA4Queue(QStringLiteral("TabulixPdf"), device + QStringLiteral("/pdf.out"), false))
        << cups.error.toStdString();
    SetPrinterBackend(nullptr);
    ASSERT_EQ(Printer().PrinterName(), QStringLiteral("TabulixPlain"));
    makeDesigner();
    frm->PrinterPageSize = &TRepFrm::DefaultPrinterPageSize;
    // What the main window does with a report's printer: the queue of that
    // name, then the report's paper on it.
    frm->Main.ApplyPageOptionsToPrinter = [this] {
        const QString wanted = report->ReportOptions()->PrinterName();
        Printer().SetPrinterIndex(int(Printer().Printers().indexOf(wanted)));
        report->ApplyPageSettings(QString());
    };
    open();
    ASSERT_EQ(std::pair(frm->ReportDesignerBox->PageWidth(), frm->ReportDesignerBox->PageHeight()),
              std::pair(816, 1056));

    whenShown<TRepPropFrm>([](TRepPropFrm *dialog) {
        EXPECT_GE(dialog->PrnCombo->findText(QStringLiteral("TabulixPlain")), 0);
        dialog->PrnCombo->setCurrentIndex(dialog->PrnCombo->findText(QStringLiteral("TabulixPdf")));
        dialog->SelectPrnCheck->setChecked(true);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    useCommand("NReportSettings");
    EXPECT_EQ(report->ReportOptions()->PrinterName(), QStringLiteral("TabulixPdf"));
    EXPECT_EQ(Printer().PrinterName(), QStringLiteral("TabulixPdf"));
    // The queue's A4 at the screen's 96 pixels per inch, the page A4 has
    // without a printer; through the queue's pixels it once lost a row.
    EXPECT_EQ(std::pair(frm->ReportDesignerBox->PageWidth(), frm->ReportDesignerBox->PageHeight()),
              std::pair(794, 1123));
    EXPECT_EQ(std::pair(surface()->PageWidth(), surface()->PageHeight()), std::pair(794, 1123));
    ASSERT_NE(Printer().DeviceMode(), nullptr);
    EXPECT_EQ(Printer().DeviceMode()->dmCopies, report->ReportOptions()->PrinterCopies());
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
} // namespace tabulix::test
