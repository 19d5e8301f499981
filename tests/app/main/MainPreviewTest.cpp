// The preview as the main window runs it: integrated in its Preview page or
// in a window of its own, the View command, the Export page and the find
// dialog's owner.
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/preview/PreviewTestSupport.h"
#include "tests/support/DiskFloorSupport.h"

#include "app/dialogs/ExpOptions.h"
#include "app/main/Unit1.h"
#include "app/preview/FindDialog.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzSoftButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <tuple>

using namespace tabulix;
using namespace tabulix::test;

// --- inside the main window ---------------------------------------------------------------

class MainPreviewGui : public PreviewGui {
protected:
    // No test opens an exported file with the desktop's program: the opener
    // runs on after its test, and its failure message would then stop
    // another test of this program in a modal box.
    void SetUp() override
    {
        PreviewGui::SetUp();
        previousOpener = SetExportFileOpener([](const QString &) { return true; });
    }
    void TearDown() override
    {
        SetExportFileOpener(previousOpener);
        PreviewGui::TearDown();
    }
    TFileOpener previousOpener;

    // The main window's report over the same rows and bands, once the
    // window has settled after it was shown.
    void useRows(TForm1 &main)
    {
        QCoreApplication::processEvents();
        PreviewGui::useRows(*main.Report());
        // As a report chosen in the list leaves them.
        main.Pages->setEnabled(true);
        main.Command(TForm1::TCommand::NPreview)->setEnabled(true);
    }
    // Tools | Preview, by its key Ctrl+P in the shown main window.
    static void pressPreview(TForm1 &main) { pressKey(main, Qt::Key_P, Qt::ControlModifier); }
};

TEST_F(MainPreviewGui, TheIntegratedPreviewFillsThePreviewPanel)
{
    engineRun({1});
    TForm1 main;
    main.resize(1000, 700);
    showActive(&main);
    useRows(main);
    {
        // The page alone, without running the main window's own preview.
        const QSignalBlocker quiet(main.Pages);
        main.Pages->setCurrentWidget(main.PreviewSheet);
    }
    ASSERT_TRUE(CreateMainPreview(main, true, false, "Print (Office)", retPdf, "/tmp/out.pdf"));
    TPreviewFrm *preview = PreviewFrm();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(main.PreviewPanel->isAncestorOf(preview));
    EXPECT_EQ(preview->ExternalExpType, retPdf);
    EXPECT_EQ(preview->ExternalExpFileName, "/tmp/out.pdf");
    EXPECT_EQ(preview->PrintBtn->toolTip(), "Print (Office)");
    EXPECT_FALSE(preview->RepBuilderBtn->isEnabled());

    EXPECT_TRUE(ExecuteMainPreview());
    EXPECT_FALSE(main.PreviewRunning);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->PanelText(2), QStringLiteral("Page 1 of %1").arg(enginePages));
    EXPECT_EQ(differingPixels(preview->Image1->Image().Picture(), enginePictures[1]), 0);
    // The preview fills the panel.
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->geometry().size(), main.PreviewPanel->contentsRect().size());
    keepArtefact(grabImage(&main), "app/preview", "integrated");

    // A second preview replaces the first, which goes once the loop runs.
    QPointer<TPreviewFrm> first(preview);
    ASSERT_TRUE(CreateMainPreview(main, true, true, "Print", retNone, QString()));
    EXPECT_NE(PreviewFrm(), first.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    FreeMainPreview();
    EXPECT_EQ(PreviewFrm(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainPreviewGui, AShownPreviewGoesWithTheMainWindow)
{
    auto main = std::make_unique<TForm1>();
    useRows(*main);
    ASSERT_TRUE(CreateMainPreview(*main, true, true, "Print", retNone, QString()));
    ASSERT_TRUE(ExecuteMainPreview());
    QPointer<TPreviewFrm> preview(PreviewFrm());
    // The main window frees its report before its child windows.
    main.reset();
    EXPECT_TRUE(preview.isNull());
    EXPECT_EQ(PreviewFrm(), nullptr);
}

TEST_F(MainPreviewGui, TheSeparatePreviewIsModalAndReportsTheBuilderRequest)
{
    TForm1 main;
    useRows(main);
    ASSERT_TRUE(CreateMainPreview(main, false, true, "Print", retNone, QString()));
    TPreviewFrm *preview = PreviewFrm();
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->Integrated());
    QString pageText;
    bool modal = false;
    // Once formatted, the user asks for the report builder.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, preview, [&] {
        if (preview->Formatting)
            return;
        watch.stop();
        pageText = preview->PanelText(2);
        modal = preview->isModal() && preview->isVisible();
        QTest::mouseClick(preview->RepBuilderBtn, Qt::LeftButton);
    });
    watch.start();
    EXPECT_TRUE(ExecuteMainPreview());
    EXPECT_TRUE(modal);
    EXPECT_TRUE(pageText.startsWith("Page 1 of "));
    EXPECT_FALSE(main.Report()->InPreview());
    FreeMainPreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PreviewFrm(), nullptr);
}

TEST_F(MainPreviewGui, FindBelongsToTheWindowItSearches)
{
    TForm1 main;
    main.resize(1000, 700);
    showActive(&main);
    useRows(main);
    // Used once in the integrated preview, the dialog is the main window's.
    ASSERT_TRUE(CreateMainPreview(main, true, true, "Print", retNone, QString()));
    ASSERT_TRUE(ExecuteMainPreview());
    QTest::mouseClick(PreviewFrm()->FindBtn, Qt::LeftButton);
    TFindDialog *find = SharedFindDialog();
    EXPECT_EQ(find->parentWidget(), &main);
    find->hide();
    FreeMainPreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The separate preview is modal and blocks every window that is not its
    // own: Ctrl+F there gives a dialog of the preview, which takes text.
    ASSERT_TRUE(CreateMainPreview(main, false, true, "Print", retNone, QString()));
    TPreviewFrm *preview = PreviewFrm();
    ASSERT_TRUE(preview);
    bool ownedByPreview = false;
    bool previewModal = false;
    bool shown = false;
    QString typed;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, preview, [&] {
        if (preview->Formatting || !preview->isVisible())
            return;
        watch.stop();
        QTest::keyClick(preview->ScrollBox1->viewport(), Qt::Key_F, Qt::ControlModifier);
        TFindDialog *dialog = SharedFindDialog();
        ownedByPreview = dialog->parentWidget() == preview;
        previewModal = QApplication::activeModalWidget() == preview;
        shown = dialog->isVisible();
        dialog->FindEdit->clear();
        QTest::keyClicks(dialog->FindEdit, "name 7");
        typed = dialog->FindText();
        keepArtefact(grabImage(dialog), "app/preview", "find-over-separate");
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        preview->close();
    });
    watch.start();
    ExecuteMainPreview();
    EXPECT_TRUE(ownedByPreview);
    EXPECT_TRUE(previewModal);
    EXPECT_TRUE(shown);
    EXPECT_EQ(typed, "name 7");
    FreeMainPreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The editors' print command shows the program's printer, as the
// preview's print button does.
TEST_F(MainPreviewGui, TheEditorsPrintButtonShowsThePrinter)
{
    TForm1 form;
    auto *editorPrint = namedPart<TwzSoftButton>(form, "PrintBtn");
    ASSERT_NE(editorPrint, nullptr);
    EXPECT_EQ(editorPrint->Glyph(), ControlImage(17));
}

// --- run by the main window -----------------------------------------------------------------

namespace {

// What a person checks on a preview the main window runs.
struct Seen {
    QString page;
    int differing = -1;
    QList<int> zooms;
    QList<QUrl> openedAt100;
    QList<QUrl> openedAt75;
};

} // namespace

class RunPreviewGui : public MainPreviewGui {
protected:
    // The main window shown with the rows' report, its Export page ready
    // to export into text files (nothing opened afterwards).
    void showForExport(TForm1 &main)
    {
        main.resize(1000, 700);
        showActive(&main);
        useRows(main);
        main.Settings.LastExportType = RetText;
        main.Settings.ExportOpenFile = false;
    }
    // Clicks the page's Export button and, once its export runs (the
    // report being formatted), does what the user does then.
    static void clickExportAnd(TExpOptionsFrm *dialog, const std::function<void()> &meanwhile)
    {
        const QPointer<TExpOptionsFrm> page(dialog);
        QTimer watch;
        watch.setInterval(0);
        watch.callOnTimeout([&] {
            if (page && page->ExportRunning()) {
                watch.stop();
                meanwhile();
            }
        });
        watch.start();
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    }
    // Page text and page 1, the zoom keys and the links of a shown,
    // formatted preview; leaves it at 100 %.
    Seen look(TPreviewFrm &preview)
    {
        Seen seen;
        seen.page = preview.PanelText(2);
        seen.differing = differingPixels(preview.Image1->Image().Picture(), enginePictures[1]);
        preview.Zoom(10);
        QTest::keyClick(preview.ScrollBox1->viewport(), Qt::Key_Equal, Qt::ControlModifier);
        seen.zooms << preview.ZoomFactor;
        preview.Zoom(125);
        QTest::keyClick(preview.ScrollBox1->viewport(), Qt::Key_Minus, Qt::ControlModifier);
        seen.zooms << preview.ZoomFactor;
        opened.clear();
        for (const char *text : {"web", "file", "script"})
            QTest::mouseClick(preview.Image1, Qt::LeftButton, {}, boxOf(preview, text).center());
        seen.openedAt100 = opened;
        opened.clear();
        const QPoint web = boxOf(preview, "web").center();
        preview.Zoom(75);
        QTest::mouseClick(preview.Image2, Qt::LeftButton, {}, web * 3 / 4 + QPoint(6, 6));
        seen.openedAt75 = opened;
        preview.Zoom(100);
        return seen;
    }
    void expectGood(const Seen &seen)
    {
        EXPECT_EQ(seen.page, QStringLiteral("Page 1 of %1").arg(enginePages));
        EXPECT_EQ(seen.differing, 0);
        EXPECT_EQ(seen.zooms, (QList<int>{25, 100}));
        EXPECT_EQ(seen.openedAt100, QList<QUrl>{QUrl("https://example.org/web")});
        EXPECT_TRUE(seen.openedAt75.isEmpty());
    }
    // Esc reaches the preview while it formats its third page.
    void escapeWhileFormatting()
    {
        escape.setInterval(0);
        escape.callOnTimeout([this] {
            TPreviewFrm *preview = PreviewFrm();
            if (!preview || !preview->Formatting || preview->Report()->PageCount() < 3)
                return;
            escape.stop();
            escapedAt = preview->Report()->PageCount();
            QTest::keyClick(preview->ScrollBox1->viewport(), Qt::Key_Escape);
        });
        escape.start();
    }
    QTimer escape;
    int escapedAt = 0;

    // The View command's preview in its own window; `act` runs once the
    // window has formatted the report, and must close it.
    void previewSeparately(TForm1 &main, const std::function<void(TPreviewFrm &)> &act)
    {
        main.Settings.IntegratedPreview = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            TPreviewFrm *preview = PreviewFrm();
            if (!preview || preview->Formatting)
                return;
            watch.stop();
            act(*preview);
        });
        watch.start();
        pressPreview(main);
    }
};

TEST_F(RunPreviewGui, IntegratedInThePreviewPage)
{
    engineRun({1});
    TForm1 main;
    main.resize(1000, 700);
    showActive(&main);
    useRows(main);
    main.Settings.IntegratedPreview = true;

    pressPreview(main);
    TPreviewFrm *preview = PreviewFrm();
    ASSERT_TRUE(preview);
    EXPECT_EQ(main.Pages->currentWidget(), main.PreviewSheet);
    EXPECT_TRUE(main.PreviewPanel->isAncestorOf(preview));
    EXPECT_FALSE(main.PreviewRunning);
    expectGood(look(*preview));
    keepArtefact(grabImage(&main), "app/preview", "run-integrated");

    // Esc while formatting stops it and shows the Design page again.
    escapeWhileFormatting();
    pressPreview(main);
    EXPECT_EQ(escapedAt, 3);
    EXPECT_EQ(main.Report()->PageCount(), 2);
    EXPECT_EQ(PreviewFrm(), nullptr);
    EXPECT_EQ(main.Pages->currentWidget(), main.DesignSheet);
    EXPECT_FALSE(main.Report()->InPreview());
    EXPECT_FALSE(main.PreviewRunning);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RunPreviewGui, SeparateWindowAndTheReportBuilder)
{
    engineRun({1});
    TForm1 main;
    main.resize(1000, 700);
    showActive(&main);
    useRows(main);
    main.Settings.IntegratedPreview = false;

    Seen seen;
    bool modal = false;
    QWidget *pageBehind = nullptr;
    previewSeparately(main, [&](TPreviewFrm &preview) {
        modal = preview.isModal() && preview.isVisible() && !preview.Integrated();
        // Behind its own window the main window is not left on an empty
        // Preview page.
        pageBehind = main.Pages->currentWidget();
        keepArtefact(grabImage(&main), "app/preview", "run-separate-main-window");
        seen = look(preview);
        keepArtefact(grabImage(&preview), "app/preview", "run-separate");
        QTest::mouseClick(preview.RepBuilderBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(modal);
    EXPECT_EQ(pageBehind, main.DesignSheet);
    expectGood(seen);
    // Left asking for the report builder: the Design page on its builder tab.
    EXPECT_EQ(main.Pages->currentWidget(), main.DesignSheet);
    EXPECT_EQ(main.DesignTab(), TDesignTab::ReportBuilder);
    EXPECT_FALSE(main.Report()->InPreview());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PreviewFrm(), nullptr);

    // Esc while formatting closes the window.
    escapeWhileFormatting();
    pressPreview(main);
    EXPECT_EQ(escapedAt, 3);
    EXPECT_EQ(main.Report()->PageCount(), 2);
    EXPECT_EQ(main.Pages->currentWidget(), main.DesignSheet);
    EXPECT_FALSE(main.Report()->InPreview());
    EXPECT_FALSE(main.PreviewRunning);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PreviewFrm(), nullptr);
}

TEST_F(RunPreviewGui, TheExportPageEmbedsTheOptionsAndExportsWhereTheUserIs)
{
    TForm1 main;
    showForExport(main);
    main.Settings.IntegratedPreview = true;

    main.Pages->setCurrentWidget(tabulix::test::namedPart<QWidget>(main, "ExportSheet"));
    TExpOptionsFrm *dialog = EmbeddedExportOptions();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(tabulix::test::namedPart<QWidget>(main, "ExportSheet")->isAncestorOf(dialog));
    EXPECT_EQ(dialog->ExportType, RetText);
    EXPECT_EQ(dialog->OKBtn->text(), "Export");
    EXPECT_FALSE(dialog->CancelBtn->isVisible());
    EXPECT_FALSE(dialog->HelpBtn->isVisible());
    keepArtefact(grabImage(&main), "app/preview", "export-page");

    const QString file = dir.filePath("page.txt");
    dialog->FileEdit->setCurrentText(QStringLiteral("  ") + file + QStringLiteral("  "));
    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    // Formatted out of sight and exported; the page stays.
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(main.Pages->currentWidget(), tabulix::test::namedPart<QWidget>(main, "ExportSheet"));
    EXPECT_EQ(PreviewFrm(), nullptr);
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.last().Message, QStringLiteral("File %1 has been created.").arg(file));
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("name 1"));
    EXPECT_FALSE(dialog->ExportProgress->isVisible());
    EXPECT_TRUE(dialog->OKBtn->isEnabled());

    // Leaving the page frees the embedded dialog.
    main.Pages->setCurrentWidget(tabulix::test::namedPart<QWidget>(main, "ExportSheet"));
    ASSERT_TRUE(EmbeddedExportOptions());
    main.Pages->setCurrentWidget(main.DesignSheet);
    EXPECT_EQ(EmbeddedExportOptions(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The Export page as the user reaches it: its tab clicked, the PDF page
// chosen, the Export button clicked. In both preview modes the main window
// stays on the Export page, no preview window opens, the page shows the
// progress while the report is formatted and written, and pdftotext reads
// the rows from the file. Escape on the page stops an export under way.
class RunPreviewInterop : public RunPreviewGui {};

TEST_F(RunPreviewInterop, ExportKeepsTheUserOnTheExportPageInBothPreviewModes)
{
    TForm1 main;
    showForExport(main);
    main.Settings.LastExportType = retPdf;
    QWidget *exportSheet = tabulix::test::namedPart<QWidget>(main, "ExportSheet");
    QTabBar *tabs = main.Pages->tabBar();

    for (const bool integrated : {true, false}) {
        SCOPED_TRACE(integrated ? "integrated preview" : "separate preview");
        main.Settings.IntegratedPreview = integrated;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(main.Pages->indexOf(exportSheet)).center());
        ASSERT_EQ(main.Pages->currentWidget(), exportSheet);
        TExpOptionsFrm *dialog = EmbeddedExportOptions();
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->ExportType, retPdf);
        dialog->chkOpenFile->setChecked(false);
        const QString file = dir.filePath(integrated ? "integrated.pdf" : "separate.pdf");
        dialog->FileEdit->setEditText(file);

        // What the user sees while the export runs and when it is told.
        // The formatting runs the event loop between its pages; the file is
        // written without it, its progress drawn at once.
        QList<int> progress;
        QStringList texts;
        const auto seeText = [&] {
            if (dialog->lblProgress->isVisible() && !texts.contains(dialog->lblProgress->text()))
                texts << dialog->lblProgress->text();
        };
        QObject::connect(dialog->ExportProgress, &QProgressBar::valueChanged, [&](int value) {
            progress << value;
            seeText();
        });
        QTimer watch;
        watch.setInterval(0);
        bool pictured = false;
        watch.callOnTimeout([&] {
            seeText();
            if (!pictured && integrated && dialog->ExportProgress->isVisible()) {
                pictured = true;
                keepArtefact(grabImage(&main), "app/preview", "export-progress");
            }
            EXPECT_EQ(main.Pages->currentWidget(), exportSheet);
            for (QWidget *window : QApplication::topLevelWidgets())
                EXPECT_FALSE(qobject_cast<TPreviewFrm *>(window) && window->isVisible());
        });
        watch.start();
        prompts.clear();
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        watch.stop();

        EXPECT_EQ(main.Pages->currentWidget(), exportSheet);
        EXPECT_EQ(EmbeddedExportOptions(), dialog);
        EXPECT_EQ(PreviewFrm(), nullptr);
        EXPECT_TRUE(texts.contains("Formatting... (Press Esc to cancel)")) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains("Exporting data... (Press Esc to cancel)")) << texts.join('|').toStdString();
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_GT(*std::max_element(progress.begin(), progress.end()), 50);
        EXPECT_FALSE(dialog->ExportProgress->isVisible());
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, QStringLiteral("File %1 has been created.").arg(file));

        const ProgramRun reader = runWithTimeLimit("pdftotext", {"-layout", file, "-"}, 60000);
        ASSERT_TRUE(reader.succeeded()) << reader.err.toStdString();
        const QString text = QString::fromUtf8(reader.out);
        EXPECT_TRUE(text.contains("name 1\n") || text.contains("name 1 ")) << text.left(300).toStdString();
        EXPECT_TRUE(text.contains("name 1000")) << text.right(300).toStdString();
        keepArtefact(grabImage(&main), "app/preview", integrated ? "export-stays-integrated" : "export-stays-separate");
        main.Pages->setCurrentWidget(main.DesignSheet);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Escape on the page while the report is formatted stops the export:
    // no file, no message, the page ready for another.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(main.Pages->indexOf(exportSheet)).center());
    TExpOptionsFrm *dialog = EmbeddedExportOptions();
    ASSERT_TRUE(dialog);
    const QString stopped = dir.filePath("stopped.pdf");
    dialog->FileEdit->setEditText(stopped);
    prompts.clear();
    clickExportAnd(dialog, [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(QFileInfo::exists(stopped));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.value(0).Message.toStdString();
    EXPECT_EQ(main.Pages->currentWidget(), exportSheet);
    EXPECT_TRUE(dialog->OKBtn->isEnabled());
    EXPECT_EQ(PreviewFrm(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The Export page's Cancel button, beside the progress while an export
// runs, stops it as Escape does: for each type while its file is written,
// a PDF too once its pages have been formatted. No file is left behind,
// the window's timers kept firing meanwhile, and the page writes the next
// export it is asked for.
TEST_F(RunPreviewGui, CancelOnTheExportPageStopsTheWriteAndLeavesNoFile)
{
    TForm1 main;
    showForExport(main);
    QWidget *exportSheet = tabulix::test::namedPart<QWidget>(main, "ExportSheet");
    QTabBar *tabs = main.Pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(main.Pages->indexOf(exportSheet)).center());
    TExpOptionsFrm *dialog = EmbeddedExportOptions();
    ASSERT_TRUE(dialog);
    dialog->chkOpenFile->setChecked(false);
    EXPECT_FALSE(dialog->CancelBtn->isVisible());

    // Once the file is being written (the page says so and its bar has
    // moved since), Cancel is clicked as the user clicks it.
    bool writing = false;
    bool cancel = false;
    int writtenSteps = 0;
    int ticksWhileWriting = 0;
    bool pictured = false;
    QObject::connect(dialog->ExportProgress, &QProgressBar::valueChanged, [&](int value) {
        if (writing && value > 0)
            ++writtenSteps;
    });
    QTimer watch;
    watch.setInterval(0);
    watch.callOnTimeout([&] {
        if (!dialog->ExportRunning())
            return;
        writing = dialog->lblProgress->text().startsWith(QStringLiteral("Exporting data..."));
        if (!writing)
            return;
        ++ticksWhileWriting;
        if (!cancel || writtenSteps < 2 || !dialog->CancelBtn->isVisible())
            return;
        if (!pictured) {
            pictured = true;
            keepArtefact(grabImage(&main), "app/preview", "export-page-cancel");
        }
        cancel = false;
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    watch.start();

    const struct {
        TwzReportExportType type;
        const char *file;
        bool cancel;
    } runs[] = {
        {retPdf, "cancelled.pdf", true},
        {retXlsx, "cancelled.xlsx", true},
        {RetText, "cancelled.txt", true},
        {retPdf, "after.pdf", false},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.file);
        QTabBar *types = dialog->pgcFileType->tabBar();
        QTest::mouseClick(types, Qt::LeftButton, {}, types->tabRect(TExpOptionsFrm::PageIndexOf(run.type)).center());
        ASSERT_EQ(dialog->ExportType, run.type);
        const QString file = dir.filePath(QString::fromLatin1(run.file));
        dialog->FileEdit->setEditText(file);
        prompts.clear();
        writing = false;
        cancel = run.cancel;
        writtenSteps = 0;
        ticksWhileWriting = 0;
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);

        EXPECT_GT(ticksWhileWriting, 0) << "the window's timer fired while the file was written";
        EXPECT_FALSE(cancel) << "Cancel was clicked";
        EXPECT_EQ(main.Pages->currentWidget(), exportSheet);
        EXPECT_EQ(EmbeddedExportOptions(), dialog);
        EXPECT_EQ(PreviewFrm(), nullptr);
        EXPECT_FALSE(dialog->CancelBtn->isVisible());
        EXPECT_FALSE(dialog->ExportProgress->isVisible());
        EXPECT_TRUE(dialog->OKBtn->isEnabled());
        // No temporary file beside it either.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
        if (run.cancel) {
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_TRUE(prompts.isEmpty()) << prompts.value(0).Message.toStdString();
            continue;
        }
        EXPECT_TRUE(QFileInfo::exists(file));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, QStringLiteral("File %1 has been created.").arg(file));
    }
    EXPECT_TRUE(pictured);
    main.Pages->setCurrentWidget(main.DesignSheet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A preview stopped with Esc leaves the pages it had formatted in the
// report. The Export page exports the report selected then in full: the
// same report every row, another and shorter one without a complaint about
// pages it does not have, and every export after it too. The reports are
// templates of a folder, chosen by a click on their rows.
TEST_F(RunPreviewGui, AfterAStoppedPreviewTheExportPageExportsTheWholeReport)
{
    const QString folder = dir.filePath("reports");
    QDir().mkpath(folder);
    for (const auto &[file, description, sql] :
         {std::tuple{"long.dtt", "Every row", "select id, name from t order by id"},
          std::tuple{"short.dtt", "Ten rows", "select id, name from t where id <= 10 order by id"}}) {
        TWZReport made;
        openSQLiteReportData(made, path, QString::fromLatin1(sql));
        layoutRows(made);
        made.ReportOptions()->SetDescription(QString::fromLatin1(description));
        made.SaveToFile(folder + QLatin1Char('/') + QString::fromLatin1(file));
    }
    TForm1 main;
    main.resize(1000, 700);
    showActive(&main);
    main.ChangeDir(folder, "Reports", "Report files");
    main.Settings.ExportOpenFile = false;
    main.Settings.IntegratedPreview = true;
    const auto select = [&main](const char *description) {
        for (int row = main.Grid->FixedRows(); row < main.Grid->RowCount(); ++row) {
            QTest::mouseClick(main.Grid->viewport(), Qt::LeftButton, {}, main.Grid->CellRect(1, row).center());
            QCoreApplication::processEvents();
            if (main.Report()->ReportOptions()->Description() == QLatin1String(description))
                return true;
        }
        return false;
    };
    QWidget *exportSheet = tabulix::test::namedPart<QWidget>(main, "ExportSheet");
    QTabBar *tabs = main.Pages->tabBar();
    const struct {
        const char *what;
        const char *exported; // the report selected after the stopped preview
        TwzReportExportType type;
        const char *file;
        int rows;
    } cases[] = {
        {"the same report", "Every row", RetText, "same.txt", 1000},
        {"a shorter report", "Ten rows", retXlsx, "shorter.xlsx", 10},
        {"and the next export", "Ten rows", RetText, "next.txt", 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(select("Every row"));
        escapedAt = 0;
        escapeWhileFormatting();
        pressPreview(main);
        ASSERT_EQ(escapedAt, 3);
        ASSERT_EQ(main.Pages->currentWidget(), main.DesignSheet);
        ASSERT_TRUE(select(c.exported));

        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(main.Pages->indexOf(exportSheet)).center());
        TExpOptionsFrm *dialog = EmbeddedExportOptions();
        ASSERT_TRUE(dialog);
        QTabBar *types = dialog->pgcFileType->tabBar();
        QTest::mouseClick(types, Qt::LeftButton, {}, types->tabRect(TExpOptionsFrm::PageIndexOf(c.type)).center());
        ASSERT_EQ(dialog->ExportType, c.type);
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        dialog->FileEdit->setEditText(file);
        prompts.clear();
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);

        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message.toStdString(),
                  QStringLiteral("File %1 has been created.").arg(file).toStdString());
        keepArtefact(grabImage(&main), "app/preview", QStringLiteral("export-after-stopped-preview-%1").arg(c.file));
        ASSERT_TRUE(QFileInfo::exists(file));
        if (c.type == RetText) {
            QFile text(file);
            ASSERT_TRUE(text.open(QIODevice::ReadOnly));
            const QString rows = QString::fromUtf8(text.readAll());
            EXPECT_EQ(rows.count(QRegularExpression(QStringLiteral("name \\d+"))), c.rows)
                << rows.right(200).toStdString();
            EXPECT_TRUE(rows.contains(QStringLiteral("name %1").arg(c.rows))) << rows.right(200).toStdString();
        }
        main.Pages->setCurrentWidget(main.DesignSheet);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Two reports exported from the Export page one after the other, the page
// staying shown: the file name follows the report selected, so the second
// never lands on the first one's file. A name that is an existing file is
// replaced only when the user answers the overwrite question Yes; its bytes
// stay as they were on No. Behind the "created" message the page has
// settled: Export offered again, no Cancel, no progress.
TEST_F(RunPreviewGui, TheExportPageNamesTheSelectedReportAndAsksBeforeReplacingAFile)
{
    InstallApplicationPromptSeams();
    const QString folder = dir.filePath("reports");
    const QString exports = dir.filePath("exports");
    QDir().mkpath(folder);
    QDir().mkpath(exports);
    for (const auto &[file, description, sql] :
         {std::tuple{"long.dtt", "Every row", "select id, name from t order by id"},
          std::tuple{"short.dtt", "Ten rows", "select id, name from t where id <= 10 order by id"}}) {
        TWZReport made;
        openSQLiteReportData(made, path, QString::fromLatin1(sql));
        layoutRows(made);
        made.ReportOptions()->SetDescription(QString::fromLatin1(description));
        made.SaveToFile(folder + QLatin1Char('/') + QString::fromLatin1(file));
    }
    TForm1 main;
    main.resize(1000, 700);
    showActive(&main);
    main.ChangeDir(folder, "Reports", "Report files");
    main.Settings.ExportOpenFile = false;
    main.Settings.IntegratedPreview = true;
    main.Settings.LastExportType = RetText;
    main.Settings.LastExportFolder = exports;
    const auto select = [&main](const char *description) {
        for (int row = main.Grid->FixedRows(); row < main.Grid->RowCount(); ++row) {
            QTest::mouseClick(main.Grid->viewport(), Qt::LeftButton, {}, main.Grid->CellRect(1, row).center());
            QCoreApplication::processEvents();
            if (main.Report()->ReportOptions()->Description() == QLatin1String(description))
                return true;
        }
        return false;
    };
    const auto rowsIn = [](const QString &file) {
        QFile text(file);
        return text.open(QIODevice::ReadOnly)
                   ? int(QString::fromUtf8(text.readAll()).count(QRegularExpression(QStringLiteral("name \\d+"))))
                   : -1;
    };

    // The messages as the user meets them: the overwrite question answered
    // as the test says, and the page as it stands behind the "created" box.
    int overwriteAnswer = IDNO;
    bool enterInBox = false;
    QString defaultButton;
    QStringList messages;
    struct Behind {
        bool exportOffered = false;
        bool cancelShown = true;
        bool progressShown = true;
    };
    QList<Behind> behindCreated;
    TScopedPromptHandler answers([&](const TPromptRequest &request) -> std::optional<int> {
        messages << request.Message;
        if (request.Buttons == MB_YESNO && enterInBox) {
            pressEnterInNextMessageBox(defaultButton, "export-overwrite-question");
            return std::nullopt;
        }
        if (request.Buttons == MB_YESNO)
            return overwriteAnswer;
        if (TExpOptionsFrm *page = EmbeddedExportOptions(); page && request.Message.contains("has been created")) {
            behindCreated << Behind{page->OKBtn->isEnabled(), page->CancelBtn->isVisible(),
                                    page->ExportProgress->isVisible()};
            if (behindCreated.size() == 1)
                keepArtefact(grabImage(&main), "app/preview", "export-page-behind-created");
        }
        return IDOK;
    });

    ASSERT_TRUE(select("Every row"));
    QWidget *exportSheet = tabulix::test::namedPart<QWidget>(main, "ExportSheet");
    QTabBar *tabs = main.Pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(main.Pages->indexOf(exportSheet)).center());
    TExpOptionsFrm *dialog = EmbeddedExportOptions();
    ASSERT_TRUE(dialog);
    const QString longFile = exports + QStringLiteral("/long.txt");
    EXPECT_EQ(dialog->FileEdit->currentText().toStdString(), longFile.toStdString());
    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    ASSERT_EQ(messages.join('|').toStdString(),
              QStringLiteral("File %1 has been created.").arg(longFile).toStdString());
    ASSERT_EQ(rowsIn(longFile), 1000);
    QFile first(longFile);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = first.readAll();
    first.close();

    // Another report clicked in the list while the page shows: its own name.
    ASSERT_TRUE(select("Ten rows"));
    ASSERT_EQ(main.Pages->currentWidget(), exportSheet);
    ASSERT_EQ(EmbeddedExportOptions(), dialog);
    const QString shortFile = exports + QStringLiteral("/short.txt");
    EXPECT_EQ(dialog->FileEdit->currentText().toStdString(), shortFile.toStdString());
    keepArtefact(grabImage(&main), "app/preview", "export-page-follows-the-selection");

    // The first report's file named by hand: asked, and Enter, taking the
    // question's default No, keeps it.
    const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(longFile);
    dialog->FileEdit->setEditText(longFile);
    messages.clear();
    enterInBox = true;
    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    enterInBox = false;
    EXPECT_EQ(messages.join('|').toStdString(), question.toStdString());
    EXPECT_EQ(defaultButton, "NoBtn");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_TRUE(first.readAll() == firstBytes) << "the first export's bytes are kept";
    first.close();
    EXPECT_EQ(main.Pages->currentWidget(), exportSheet);
    EXPECT_TRUE(dialog->OKBtn->isEnabled());
    EXPECT_EQ(dialog->FileEdit->currentText().toStdString(), longFile.toStdString());

    // Yes replaces it with this report's rows.
    messages.clear();
    overwriteAnswer = IDYES;
    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    EXPECT_EQ(messages.join('|').toStdString(),
              QString(question + QStringLiteral("|File %1 has been created.").arg(longFile)).toStdString());
    EXPECT_EQ(rowsIn(longFile), 10);
    EXPECT_FALSE(QFileInfo::exists(shortFile));

    ASSERT_EQ(behindCreated.size(), 2);
    for (const Behind &behind : behindCreated) {
        EXPECT_TRUE(behind.exportOffered);
        EXPECT_FALSE(behind.cancelShown);
        EXPECT_FALSE(behind.progressShown);
    }
    main.Pages->setCurrentWidget(main.DesignSheet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An export whose file would leave the disk below its floor stops with a
// message that names the file and says why; the folder holds neither the
// document nor any part of it, whatever the type.
TEST_F(RunPreviewGui, TheExportPageStopsAtTheDiskFloorAndLeavesNoFile)
{
    TForm1 main;
    showForExport(main);
    QWidget *exportSheet = tabulix::test::namedPart<QWidget>(main, "ExportSheet");
    QTabBar *tabs = main.Pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(main.Pages->indexOf(exportSheet)).center());
    TExpOptionsFrm *dialog = EmbeddedExportOptions();
    ASSERT_TRUE(dialog);
    dialog->chkOpenFile->setChecked(false);
    QTemporaryDir target;
    const struct {
        TwzReportExportType type;
        const char *file;
    } runs[] = {{retPdf, "full.pdf"}, {retXlsx, "full.xlsx"}, {RetText, "full.txt"}, {retHtml, "full.html"}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.file);
        ScopedDiskRoom room(0, target.path());
        QTabBar *types = dialog->pgcFileType->tabBar();
        QTest::mouseClick(types, Qt::LeftButton, {}, types->tabRect(TExpOptionsFrm::PageIndexOf(run.type)).center());
        ASSERT_EQ(dialog->ExportType, run.type);
        const QString file = target.filePath(QString::fromLatin1(run.file));
        dialog->FileEdit->setEditText(file);
        prompts.clear();
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        QTRY_VERIFY(!dialog->ExportRunning());
        ASSERT_EQ(prompts.size(), 1);
        // Said once: the file it could not write and why.
        EXPECT_TRUE(prompts[0].Message.startsWith(QStringLiteral("Cannot write file \"")))
            << prompts[0].Message.toStdString();
        EXPECT_TRUE(prompts[0].Message.endsWith(
            QStringLiteral(". Its disk would keep less than 256 MB free; make room there and try again.")))
            << prompts[0].Message.toStdString();
        EXPECT_GE(room.Readings(), 1);
        EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_TRUE(dialog->OKBtn->isEnabled());
    }
    main.Pages->setCurrentWidget(main.DesignSheet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Leaving the page while its export runs frees the page's dialog once the
// export has returned, never under it.
TEST_F(RunPreviewGui, LeavingTheExportPageDuringAnExportFreesItsDialogAfterwards)
{
    TForm1 main;
    showForExport(main);
    main.Pages->setCurrentWidget(tabulix::test::namedPart<QWidget>(main, "ExportSheet"));
    QPointer<TExpOptionsFrm> dialog = EmbeddedExportOptions();
    ASSERT_TRUE(dialog);
    const QString file = dir.filePath("left.txt");
    dialog->FileEdit->setEditText(file);
    clickExportAnd(dialog, [&] {
        main.Pages->setCurrentWidget(main.DesignSheet);
        EXPECT_EQ(EmbeddedExportOptions(), nullptr);
        EXPECT_TRUE(dialog);
    });
    EXPECT_EQ(main.Pages->currentWidget(), main.DesignSheet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(PreviewFrm(), nullptr);
}

class RunPreviewDb : public RunPreviewGui {};

TEST_F(RunPreviewDb, BothModesOverAServerTable)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    PgRowsTable table(s);
    TForm1 main;
    main.resize(1000, 700);
    showActive(&main);
    QCoreApplication::processEvents();
    table.open(*main.Report());
    layoutRows(*main.Report());
    main.Pages->setEnabled(true);
    main.Command(TForm1::TCommand::NPreview)->setEnabled(true);
    engineRun({1}, main.Report());
    ASSERT_EQ(enginePages, 20);

    main.Settings.IntegratedPreview = true;
    pressPreview(main);
    ASSERT_TRUE(PreviewFrm());
    expectGood(look(*PreviewFrm()));
    main.Pages->setCurrentWidget(main.DesignSheet);
    EXPECT_EQ(PreviewFrm(), nullptr);

    main.Settings.IntegratedPreview = false;
    Seen seen;
    previewSeparately(main, [&](TPreviewFrm &preview) {
        seen = look(preview);
        preview.close();
    });
    expectGood(seen);
    EXPECT_EQ(main.Pages->currentWidget(), main.DesignSheet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RunPreviewDb, InfiniteDatesPreviewAsEmptyWithOneWarningPerColumn)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    ServerScratchTable table(
        Service::PostgreSQL, ddPGSQL, s, QStringLiteral("infinite"),
        {QStringLiteral(
             "create table %1 (id integer, name varchar(20), due date, ends_at timestamp, since timestamptz)"),
         QStringLiteral("insert into %1 values "
                        "(1, 'ordinary', '2024-01-31', '2024-01-31 10:00', '2024-01-31 10:00+00'), "
                        "(2, 'endless', 'infinity', 'infinity', 'infinity'), "
                        "(3, 'beginless', '-infinity', '-infinity', '-infinity'), "
                        "(4, 'ancient', '0044-03-15 BC', '0044-03-15 10:00 BC', '0044-03-15 10:00+00 BC'), "
                        "(5, 'distant', '12345-06-07', '12345-06-07 08:09', '12345-06-07 08:09+00'), "
                        "(6, 'mixed', '2024-02-01', 'infinity', '2024-02-01 12:00+00')")});
    TForm1 main;
    main.resize(1000, 700);
    showActive(&main);
    QCoreApplication::processEvents();
    table.open(*main.Report(), QStringLiteral("select id, name, due, ends_at, since from %1 order by id"));
    showBands(*main.Report(), {4}, 5);
    float left = 0;
    for (const char *column : {"name", "due", "ends_at", "since"}) {
        place<TWZExpression>(main.Report()->Bands[4], QStringLiteral("dataset_field_val(1, '%1')").arg(column), left);
        left += 45;
    }
    main.Pages->setEnabled(true);
    main.Command(TForm1::TCommand::NPreview)->setEnabled(true);
    main.Settings.IntegratedPreview = true;
    prompts.clear();

    pressPreview(main);
    TPreviewFrm *preview = PreviewFrm();
    ASSERT_TRUE(preview) << (prompts.isEmpty() ? std::string() : prompts.last().Message.toStdString());
    QCoreApplication::processEvents();
    for (const char *name : {"ordinary", "endless", "beginless", "ancient", "distant", "mixed"})
        EXPECT_FALSE(boxOf(*preview, QLatin1String(name)).isEmpty()) << name << " is previewed";
    keepArtefact(grabImage(preview), "app/preview", "infinite-dates");

    // One warning for each column that holds such dates, naming it with
    // the first one read.
    const struct {
        const char *column;
        const char *value;
    } columns[] = {{"due", "infinity"}, {"ends_at", "infinity"}, {"since", "infinity"}};
    for (const auto &c : columns) {
        SCOPED_TRACE(c.column);
        QStringList naming;
        for (const TPromptRequest &p : std::as_const(prompts))
            if (p.Message.contains(QStringLiteral("Column \"%1\"").arg(QLatin1String(c.column))))
                naming << p.Message;
        ASSERT_EQ(naming.size(), 1) << naming.join(" / ").toStdString();
        EXPECT_EQ(naming[0], QStringLiteral("Column \"%1\" holds dates beyond the years 1 to 9999 ('%2'); they read "
                                            "as empty.")
                                 .arg(QLatin1String(c.column), QLatin1String(c.value)));
    }
    EXPECT_EQ(prompts.size(), 3);
    main.Pages->setCurrentWidget(main.DesignSheet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Timestamps finer than a millisecond preview on their own day, and the
// last moment of the year 9999 previews as itself, without a warning.
TEST_F(RunPreviewDb, TimestampsPreviewOnTheirOwnDay)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    ServerScratchTable table(
        Service::PostgreSQL, ddPGSQL, s, QStringLiteral("lastmoment"),
        {QStringLiteral("create table %1 (id integer, name varchar(20), ends_at timestamp, since timestamptz)"),
         QStringLiteral("insert into %1 values "
                        "(1, 'midyear', '2024-06-30 23:59:59.9999', '2024-06-30 23:59:59.9999+00'), "
                        "(2, 'lastday', '9999-12-31 23:59:59.999999', '9999-12-31 23:59:59.9999+00')")});
    TForm1 main;
    main.resize(1000, 700);
    showActive(&main);
    QCoreApplication::processEvents();
    table.open(*main.Report(), QStringLiteral("select id, name, ends_at, since from %1 order by id"));
    showBands(*main.Report(), {4}, 5);
    float left = 0;
    for (const char *column : {"name", "ends_at", "since"}) {
        place<TWZExpression>(main.Report()->Bands[4], QStringLiteral("dataset_field_val(1, '%1')").arg(column), left);
        left += 60;
    }
    main.Pages->setEnabled(true);
    main.Command(TForm1::TCommand::NPreview)->setEnabled(true);
    main.Settings.IntegratedPreview = true;
    prompts.clear();

    pressPreview(main);
    TPreviewFrm *preview = PreviewFrm();
    ASSERT_TRUE(preview) << (prompts.isEmpty() ? std::string() : prompts.last().Message.toStdString());
    QCoreApplication::processEvents();
    keepArtefact(grabImage(preview), "app/preview", "last-moments");
    // How often a text stands in the labels of the page shown.
    const auto count = [&](const QString &text) {
        TWZReport &shown = *preview->Report();
        shown.SetCurrentPage(preview->CurPage);
        int found = 0;
        for (QRect at; !(at = shown.PreviewFindTextStatic(at, text, true, true, false)).isEmpty();)
            ++found;
        return found;
    };
    EXPECT_EQ(count(QStringLiteral("midyear")), 1);
    EXPECT_EQ(count(QStringLiteral("lastday")), 1);
    EXPECT_EQ(count(QStringLiteral("6/30/2024")), 2);
    EXPECT_EQ(count(QStringLiteral("7/1/2024")), 0);
    EXPECT_EQ(count(QStringLiteral("12/31/9999")), 2);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.first().Message.toStdString();
    main.Pages->setCurrentWidget(main.DesignSheet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// --- a prepared report saved from the main window's preview ----------------------------------

// The export options dialog and its file question are answered in the
// dialogs themselves.
class MainPreviewExportGui : public MainPreviewGui {
protected:
    void SetUp() override
    {
        MainPreviewGui::SetUp();
        MainSettings().ExportOpenFile = false;
    }

    TScopedPromptHandler dialogs{[this](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == u"ExportOptions" || request.Dialog == u"GetFile")
            return std::nullopt;
        prompts << request;
        return EscapeAnswer(request.Buttons);
    }};

    // The preview's Export button clicked, then an item of its menu.
    static void clickExportItem(TPreviewFrm &preview, QAction *item)
    {
        QTest::mouseClick(preview.SaveBtn, Qt::LeftButton);
        QMenu *menu = preview.FileTypePopup;
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << "the Export menu opens";
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
};

TEST_F(MainPreviewExportGui, APreparedReportSavedIntoTheCurrentFolderRepositoryJoinsTheList)
{
    const QString folder = dir.filePath("reports");
    ASSERT_TRUE(QDir().mkpath(folder));
    TForm1 main;
    main.resize(1000, 700);
    showActive(&main);
    // The template previewed is the one the list shows.
    showBands(*main.Report(), {0, 4}, 5);
    place<TWZExpression>(main.Report()->Bands[4], "dataset_field_val(1, 'name')");
    main.Report()->SaveToFile(folder + QStringLiteral("/orders.dtt"));
    main.ChangeDir(folder, "Reports", "Report files");
    // The files of the report list.
    const auto listed = [&main] {
        QStringList files;
        for (int row = 1; row < 100; ++row)
            if (const TwzReportDescr *descr = main.RowDescr(row))
                files << QFileInfo(descr->FileName).fileName();
        return files;
    };
    ASSERT_EQ(listed(), QStringList{"orders.dtt"});
    openSQLiteReportData(*main.Report(), path, "select id, name from t order by id");
    UpdatePageMetrics();
    {
        const QSignalBlocker quiet(main.Pages);
        main.Pages->setCurrentWidget(main.PreviewSheet);
    }
    ASSERT_TRUE(CreateMainPreview(main, true, false, "Print", retNone, QString()));
    ASSERT_TRUE(ExecuteMainPreview());
    TPreviewFrm *preview = PreviewFrm();
    ASSERT_TRUE(preview);
    const int pages = main.Report()->PageCount();

    // Into another folder: the list stays as it was.
    answerExportOptions(dir.filePath("elsewhere.stt"), false);
    clickExportItem(*preview, preview->NSTT);
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("elsewhere.stt")));
    EXPECT_EQ(listed(), QStringList{"orders.dtt"});

    // Into the repository's folder: the list is read again and shows it.
    answerExportOptions(folder + QStringLiteral("/saved.stt"), false);
    clickExportItem(*preview, preview->NSTT);
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/saved.stt")));
    EXPECT_TRUE(listed().contains("saved.stt"));
    EXPECT_EQ(listed().size(), 2);
    // Reading the repository again closes the preview, as the list's
    // refresh always does; the prepared report holds its pages.
    EXPECT_EQ(PreviewFrm(), nullptr);
    EXPECT_FALSE(main.Report()->InPreview());
    TWZReport prepared;
    prepared.HeaderFromFile(folder + QStringLiteral("/saved.stt"));
    TPreviewImage target;
    ASSERT_TRUE(prepared.FormatPages(100, &target, nullptr, nullptr, nullptr));
    EXPECT_EQ(prepared.PageCount(), pages);
    prepared.UnloadPreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
