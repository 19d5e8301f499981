// Options ▸ Printer Setup… and the editors' Print button against a private
// print scheduler with two stopped queues: "TabulixPdf" (A4, the system's
// default) and "TabulixPlain" (Letter only). Jobs wait in the spool folder.
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/preview/PreviewTestSupport.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/PrivateCups.h"

#include "app/dialogs/PrnSetup.h"
#include "app/main/MainEditors.h"
#include "app/main/Unit1.h"
#include "platform/graphics/Printer.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/foundation/wzPrinterUtils.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class PrinterSetupGui : public PreviewGui {
protected:
    void TearDown() override
    {
        // The process-wide printer must not outlive the private scheduler.
        SetPrinterBackend(std::make_unique<FakePrinterBackend>());
        PreviewGui::TearDown();
    }
    // The jobs queued on a queue, as the scheduler lists them.
    static int jobsOn(const QString &queue)
    {
        return int(runCupsTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue})
                       .split(u'\n', Qt::SkipEmptyParts)
                       .size());
    }
};

} // namespace

TEST_F(PrinterSetupGui, ThePrinterChosenInPrinterSetupIsWhereTheEditorsPrint)
{
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    const QString plain = QStringLiteral("TabulixPlain");
    ASSERT_TRUE(cups.addQueue(plain, fixturePath("app/printers/tabulix-plain.ppd"), QString(), false))
        << cups.error.toStdString();
    ASSERT_TRUE(cups.addA4Queue(QStringLiteral("TabulixPdf")));
    SetPrinterBackend(nullptr);
    ASSERT_EQ(Printer().PrinterName(), QStringLiteral("TabulixPdf"));

    // The window opens on a folder with a template, so its editors work.
    QDir().mkpath(home.path("reports"));
    TWZReport().SaveToFile(home.path("reports/one.dtt"));
    ScopedCurrentFolder current(home.path("reports"));
    TForm1 form;
    form.resize(1000, 700);
    QSignalSpy afterShow(&form, &TForm1::AfterShow);
    showActive(&form);
    ASSERT_TRUE(afterShow.count() > 0 || afterShow.wait(5000));
    ASSERT_TRUE(form.Pages->isEnabled());
    // The dialog itself is shown; every other question is recorded.
    const TScopedPromptHandler realSetup([this](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == u"PrinterSetup")
            return std::nullopt;
        prompts << request;
        return EscapeAnswer(request.Buttons);
    });

    // Options ▸ Printer Setup…: a setup, titled and worded so, offering
    // the printer, its paper and the orientation. The other queue, its
    // only paper, landscape, OK.
    QString title, okText, paperShown;
    whenShown<TPrnSetupFrm>([&](TPrnSetupFrm *dialog) {
        title = dialog->windowTitle();
        okText = dialog->OKBtn->text();
        keepArtefact(grabImage(dialog), "app/main", "printer-setup");
        chooseInList(dialog->PrinterCombo, plain);
        paperShown = dialog->PaperCombo->currentText();
        QTest::mouseClick(dialog->LandscapeBtn, Qt::LeftButton, {}, QPoint(8, 10));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    tabulix::test::clickCommand(form, "NPrinter");
    EXPECT_EQ(title, "Printer Setup");
    EXPECT_EQ(okText, "OK");
    EXPECT_TRUE(paperShown.contains(QStringLiteral("Letter"))) << paperShown.toStdString();
    EXPECT_EQ(Printer().PrinterName(), plain);
    EXPECT_TRUE(GetPrinterPaperName().contains(QStringLiteral("Letter"))) << GetPrinterPaperName().toStdString();
    ASSERT_TRUE(Printer().DeviceMode());
    EXPECT_EQ(Printer().DeviceMode()->dmOrientation, DMORIENT_LANDSCAPE);
    // Wider than high now, as the page metrics say.
    EXPECT_GT(Printer().PageWidth(), Printer().PageHeight());

    // The editors' Print button prints there, not on the system's default.
    form.SetDesignTab(TDesignTab::DataSource);
    form.DSMemo->setText(QStringLiteral("select * from orders"));
    form.Editors().CheckMemoControlsStatus();
    auto *print = namedPart<TwzSoftButton>(form, "PrintBtn");
    ASSERT_TRUE(print->isEnabled());
    prompts.clear();
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.value(0).Message.toStdString();
    // QTRY_ only waits here; the checks after it decide.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(jobsOn(plain), 1, 10000); }();
    EXPECT_EQ(jobsOn(plain), 1);
    EXPECT_EQ(jobsOn(QStringLiteral("TabulixPdf")), 0);

    // Cancel changes nothing.
    whenShown<TPrnSetupFrm>([](TPrnSetupFrm *dialog) {
        chooseInList(dialog->PrinterCombo, QStringLiteral("TabulixPdf"));
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    tabulix::test::clickCommand(form, "NPrinter");
    EXPECT_EQ(Printer().PrinterName(), plain);
    form.close();
}
