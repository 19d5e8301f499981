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
#include "app/main/Unit1Preview.h"
#include "app/preview/repview.h"
#include "platform/graphics/Printer.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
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

// The paper of each job as the queue holds it, read by pdfinfo from the
// spooled documents of a stopped queue.
TEST_F(PrinterSetupGui, AReportNamingNoPaperPrintsOnTheUsersPaperNotOnTheLastReports)
{
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    // A queue whose own paper is Letter, offering A4 and A5 too.
    const QString letter = QStringLiteral("TabulixLetter");
    ASSERT_TRUE(cups.addQueue(letter, QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd")))
        << cups.error.toStdString();
    SetPrinterBackend(nullptr);
    ASSERT_EQ(Printer().PrinterName(), letter);

    TForm1 form;
    form.resize(1000, 700);
    showStarted(form);
    QCoreApplication::processEvents();
    openSQLiteReportData(*form.Report(), path, "select id, name from t where id <= 60 order by id");
    layoutRows(*form.Report());
    form.Pages->setEnabled(true);
    form.Command(TForm1::TCommand::NPreview)->setEnabled(true);
    form.Settings.IntegratedPreview = true;

    int jobs = 0;
    // Tools | Preview by its key, the preview's Print button, and the size
    // of the job's pages as the queue received them.
    const auto printedPaper = [&](const QString &paperName) -> QString {
        form.Report()->PageOptions()->SetPaperSizeName(paperName);
        pressKey(form, Qt::Key_P, Qt::ControlModifier);
        TPreviewFrm *preview = PreviewFrm();
        if (!preview)
            return QStringLiteral("no preview");
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!preview->Formatting, 30000); }();
        QTest::mouseClick(preview->PrintBtn, Qt::LeftButton, {}, QPoint(8, 8));
        ++jobs;
        QStringList files;
        for (int i = 0; i < 100 && files.size() < jobs; ++i) {
            QTest::qWait(100);
            files = QDir(cups.spoolFolder()).entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name);
        }
        if (files.size() < jobs)
            return QStringLiteral("no job");
        const QString info = runCupsTool(QStringLiteral("pdfinfo"),
                                         {cups.spoolFolder() + QLatin1Char('/') + files.at(jobs - 1)});
        const qsizetype at = info.indexOf(QStringLiteral("Page size:"));
        return at < 0 ? info : info.mid(at).section(u'\n', 0, 0).simplified();
    };
    const QString a4 = QStringLiteral("Page size: 595 x 842 pts (A4)");
    const QString letterPaper = QStringLiteral("Page size: 612 x 792 pts (letter)");
    const QString a5 = QStringLiteral("Page size: 420 x 595 pts (A5)");

    EXPECT_EQ(printedPaper(QString()).toStdString(), letterPaper.toStdString());
    EXPECT_EQ(printedPaper(QStringLiteral("A4")).toStdString(), a4.toStdString());
    // After the A4 report, one naming no paper: the queue's own paper.
    EXPECT_EQ(printedPaper(QString()).toStdString(), letterPaper.toStdString());

    // A5 chosen in Options ▸ Printer Setup… is the paper of every report
    // that names none, also after one that names A4.
    whenShown<TPrnSetupFrm>([](TPrnSetupFrm *dialog) {
        chooseInList(dialog->PaperCombo, QStringLiteral("A5"));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    const TScopedPromptHandler realSetup([](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == u"PrinterSetup")
            return std::nullopt;
        return EscapeAnswer(request.Buttons);
    });
    tabulix::test::clickCommand(form, "NPrinter");
    EXPECT_EQ(printedPaper(QStringLiteral("A4")).toStdString(), a4.toStdString());
    EXPECT_EQ(printedPaper(QString()).toStdString(), a5.toStdString());
    keepArtefact(grabImage(&form), "app/main", "printed-on-the-users-paper");
    FreeMainPreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form.close();
}
