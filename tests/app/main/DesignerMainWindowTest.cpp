// The designer as the main window opens it on a template of a folder
// repository over a SQLite table of orders: opening another template, saving,
// and the integrated preview.

#include "app/designer/DesignerDocking.h"
#include "app/designer/Rep.h"
#include "app/designer/RepDockPanel.h"
#include "app/designer/RepEditCommands.h"
#include "app/designer/RepProperties.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/ListFrm.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"
#include "app/preview/FindDialog.h"
#include "app/preview/repview.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/main/DesignerMainSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/wzreport/engine/PageTestSupport.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QAction>
#include <QDialog>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace tabulix::test {
namespace {

// Ctrl+O in the tree asks for a template file and loads it after the save
// question; the main window's list then selects it.
TEST_F(DesignerMainGui, OpenInTheTreeAsksForATemplateAndLoadsItAfterTheSaveQuestion)
{
    TForm1 form;
    open(form);
    QList<FileRequest> requests;
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return folder + QStringLiteral("/other.dtt");
    });
    design(form, [&](TRepFrm &designer) {
        TWZReport *report = form.Report();
        report->ReportOptions()->SetAuthor(QStringLiteral("Edited"));
        report->SetModified(true);
        QTreeWidget *tree = designer.TreeFrm->Tree();
        tree->setFocus();
        // Cancel keeps the edited report.
        answer = IDCANCEL;
        QTest::keyClick(tree, Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].kind, FileRequest::Open);
        EXPECT_EQ(requests[0].title, QStringLiteral("Open Report Template"));
        EXPECT_EQ(requests[0].filter, QStringLiteral("Dynamic report templates (*.dtt)|*.dtt|All files (*.*)|*.*"));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].Message.startsWith(QStringLiteral("Report template was changed.")));
        EXPECT_EQ(prompts[0].Buttons, MB_YESNOCANCEL);
        EXPECT_EQ(report->ReportOptions()->Description(), QStringLiteral("Orders"));
        EXPECT_TRUE(report->Modified());

        answer = IDNO;
        QTest::keyClick(tree, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(form.Report(), report);
        EXPECT_EQ(report->ReportOptions()->Description(), QStringLiteral("Other orders"));
        EXPECT_FALSE(report->Modified());
        EXPECT_EQ(form.Grid->Row(), rowOf(form, QStringLiteral("other.dtt")));
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        EXPECT_TRUE(designer.windowTitle().endsWith(QStringLiteral("other.dtt")));
        keepArtefact(grabImage(&designer), QStringLiteral("designer-commands"), QStringLiteral("opened-other"));
    });
}

// The designer's window closed by its close button with unsaved edits:
// the edits stay in the report, and choosing another report in the list
// asks whether to save them; No leaves them and goes on.
TEST_F(DesignerMainGui, EditsLeftInAClosedDesignerAreAskedForWhenAnotherReportIsChosen)
{
    TForm1 form;
    open(form);
    design(form, [&](TRepFrm &designer) {
        form.Report()->ReportOptions()->SetAuthor(QStringLiteral("Edited"));
        form.Report()->SetModified(true);
        // What the window's close button does.
        EXPECT_TRUE(designer.close());
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Report()->ReportOptions()->Author(), QStringLiteral("Edited"));
    EXPECT_TRUE(form.Report()->Modified());
    prompts.clear();
    answer = IDNO;
    const int other = rowOf(form, QStringLiteral("other.dtt"));
    QTest::mouseClick(form.Grid->viewport(), Qt::LeftButton, {}, form.Grid->CellRect(1, other).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.size(), 1) << messages().join('\n').toStdString();
    EXPECT_TRUE(prompts[0].Message.startsWith(QStringLiteral("Report template was changed. Do you wish to save it?")));
    EXPECT_EQ(form.Grid->Row(), other);
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), QStringLiteral("Other orders"));
}

// Edits in the designer that were all taken back with Ctrl+Z leave nothing
// to save: choosing another report after closing the designer asks nothing.
// An edit left standing, or a change made before the designer opened, is
// still asked for.
TEST_F(DesignerMainGui, EditsAllUndoneLeaveNothingToAskAbout)
{
    const struct {
        const char *what;
        bool changedBefore;
        int undone; // of the two steps
        bool asked;
    } cases[] = {
        {"every edit undone", false, 2, false},
        {"one edit left", false, 1, true},
        {"changed before the designer opened", true, 2, true},
    };
    {
        TWZReport detail;
        detail.LoadFromFile(folder + QStringLiteral("/orders.dtt"));
        detail.Bands[4]->SetVisible(true);
        detail.SaveToFile(folder + QStringLiteral("/orders.dtt"));
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TForm1 form;
        open(form);
        if (c.changedBefore) {
            form.Report()->ReportOptions()->SetAuthor(QStringLiteral("Edited"));
            form.Report()->SetModified(true);
        }
        design(form, [&](TRepFrm &designer) {
            TwzReportDesignerBox *box = designer.ReportDesignerBox;
            TWZReport *report = form.Report();
            showA4Page(designer);
            QCoreApplication::processEvents();
            // Two labels placed from the palette: two steps.
            for (int x : {8, 168}) {
                QTest::mouseClick(designer.PaletteButton(TDesignKind::Label), Qt::LeftButton);
                const QPoint at = box->BandRectOnScreen(4).topLeft() + QPoint(x, 2);
                QTest::mousePress(box->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseRelease(box->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                ASSERT_NE(qobject_cast<TWZLabel *>(box->SelectedObject()), nullptr);
            }
            EXPECT_TRUE(report->Modified());
            ASSERT_EQ(report->UndoRedoManager()->UndoList().size(), 2);
            box->setFocus();
            for (int i = 0; i < c.undone; ++i)
                QTest::keyClick(box->viewport(), Qt::Key_Z, Qt::ControlModifier);
            QCoreApplication::processEvents();
            EXPECT_EQ(report->Modified(), c.asked);
            if (!c.changedBefore)
                keepArtefact(grabImage(&designer), QStringLiteral("designer-commands"),
                             QStringLiteral("undone-%1").arg(c.undone));
            EXPECT_TRUE(designer.close());
        });
        QCoreApplication::processEvents();
        prompts.clear();
        answer = IDNO;
        const int other = rowOf(form, QStringLiteral("other.dtt"));
        QTest::mouseClick(form.Grid->viewport(), Qt::LeftButton, {}, form.Grid->CellRect(1, other).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Grid->Row(), other);
        if (c.asked) {
            ASSERT_EQ(prompts.size(), 1) << messages().join('\n').toStdString();
            EXPECT_TRUE(prompts[0].Message.startsWith(QStringLiteral("Report template was changed.")));
        } else {
            EXPECT_TRUE(prompts.isEmpty()) << messages().join('\n').toStdString();
        }
    }
}

// Save writes the template through the main window and the inspector's
// engine-version row shows what saving wrote.
TEST_F(DesignerMainGui, SaveWritesTheTemplateAndShowsItsEngineVersion)
{
    TForm1 form;
    open(form);
    const QString file = folder + QStringLiteral("/orders.dtt");
    form.Report()->ReportOptions()->SetEngineVersion(QStringLiteral("1.0.0.0"));
    design(form, [&](TRepFrm &designer) {
        TWZReport *report = form.Report();
        designer.ReportDesignerBox->SelectReport();
        QCoreApplication::processEvents();
        const int row = designer.Inspector->GetRow(TPropertyId::EngineVersion);
        ASSERT_GE(row, 0);
        report->ReportOptions()->SetAuthor(QStringLiteral("Designer"));
        report->SetModified(true);
        designer.UpdateReportState();
        ASSERT_TRUE(designer.Command(TCommandId::NSave1)->isEnabled());
        designer.ReportDesignerBox->setFocus();
        QTest::keyClick(designer.ReportDesignerBox->viewport(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(report->Modified());
        EXPECT_FALSE(designer.Command(TCommandId::NSave1)->isEnabled());
        EXPECT_NE(report->ReportOptions()->EngineVersion(), QStringLiteral("1.0.0.0"));
        EXPECT_EQ(designer.InspFrm->Grid->Cells(1, row), report->ReportOptions()->EngineVersion());
    });
    TWZReport saved;
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.ReportOptions()->Author(), QStringLiteral("Designer"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
}

// With the integrated preview the Preview command closes the designer and
// the main window shows the formatted report on its preview page.
TEST_F(DesignerMainGui, IntegratedPreviewClosesTheDesignerForTheMainWindowsPreviewPage)
{
    TForm1 form;
    form.Settings.IntegratedPreview = true;
    open(form);
    bool closedByPreview = false;
    design(form, [&](TRepFrm &designer) {
        designer.ReportDesignerBox->setFocus();
        QTest::keyClick(designer.ReportDesignerBox->viewport(), Qt::Key_P, Qt::ControlModifier);
        closedByPreview = !designer.isVisible();
    });
    EXPECT_TRUE(closedByPreview);
    EXPECT_EQ(form.Pages->currentWidget(), form.PreviewSheet);
    EXPECT_TRUE(form.PreviewWindowExists());
    keepArtefact(grabImage(&form), QStringLiteral("designer-commands"), QStringLiteral("integrated-preview"));
}

// A short design session: headings and database texts placed from the
// palette and named in the inspector, bold with Ctrl+B, every step undone
// and redone; Save writes the template and the designer opens again on it.
TEST_F(DesignerMainGui, DesignSessionPlacesObjectsUndoesEachStepAndReopensAsSaved)
{
    {
        TWZReport session;
        session.LoadFromFile(folder + QStringLiteral("/orders.dtt"));
        for (int band : {2, 4})
            session.Bands[band]->SetVisible(true);
        session.SaveToFile(folder + QStringLiteral("/orders.dtt"));
    }
    TForm1 form;
    open(form);
    QString saved;
    int step = 0;
    design(form, [&](TRepFrm &designer) {
        TwzReportDesignerBox *box = designer.ReportDesignerBox;
        TWZReport *report = form.Report();
        showA4Page(designer);
        const auto shot = [&](const QString &name) {
            QCoreApplication::processEvents();
            keepArtefact(grabImage(&designer), QStringLiteral("designer-session"),
                         QStringLiteral("%1-%2").arg(++step, 2, 10, QLatin1Char('0')).arg(name));
        };
        const auto steps = [report] { return int(report->UndoRedoManager()->UndoList().size()); };
        // Undoing what a step recorded gives the text before it, redoing
        // it the text after.
        const auto checkUndo = [&](const QString &before, int stepsBefore) {
            const QString after = report->AsText();
            const int recorded = steps() - stepsBefore;
            ASSERT_GT(recorded, 0);
            for (int i = 0; i < recorded; ++i)
                QTest::keyClick(box->viewport(), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(report->AsText(), before);
            for (int i = 0; i < recorded; ++i)
                QTest::keyClick(box->viewport(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(report->AsText(), after);
        };
        const auto place = [&](TDesignKind kind, int band, QPoint inBand) {
            QTest::mouseClick(designer.PaletteButton(kind), Qt::LeftButton);
            const QPoint at = box->BandRectOnScreen(band).topLeft() + inBand;
            QTest::mousePress(box->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(box->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return box->SelectedObject();
        };
        shot(QStringLiteral("opened"));
        const char *headings[] = {"Customer", "City", "Total"};
        // Undo and redo make objects anew: they are found again by name.
        QStringList heads;
        for (int i = 0; i < 3; ++i) {
            const QString before = report->AsText();
            const int stepsBefore = steps();
            auto *label = qobject_cast<TWZLabel *>(place(TDesignKind::Label, 2, QPoint(8 + 160 * i, 4)));
            ASSERT_NE(label, nullptr);
            designer.Inspector->ApplyPropertyValue(TPropertyId::Text, QString::fromLatin1(headings[i]));
            EXPECT_EQ(label->Text(), QString::fromLatin1(headings[i]));
            heads << label->Name();
            checkUndo(before, stepsBefore);
            shot(QStringLiteral("heading-%1").arg(i + 1));
        }
        for (int i = 0; i < 3; ++i) {
            const QString before = report->AsText();
            const int stepsBefore = steps();
            ASSERT_NE(place(TDesignKind::DBText, 4, QPoint(8 + 160 * i, 2)), nullptr);
            checkUndo(before, stepsBefore);
            shot(QStringLiteral("data-%1").arg(i + 1));
        }
        // Bold on the three headings, one step.
        const QString before = report->AsText();
        const int stepsBefore = steps();
        const auto heading = [report](const QString &name) {
            return qobject_cast<TWZLabel *>(report->FindReportObject(name));
        };
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(heading(heads[i]), nullptr);
            box->SelectReportObject(heading(heads[i]), i > 0);
        }
        box->setFocus();
        QTest::keyClick(box->viewport(), Qt::Key_B, Qt::ControlModifier);
        for (const QString &name : heads)
            EXPECT_TRUE(heading(name)->FontBold()) << name.toStdString();
        EXPECT_EQ(steps() - stepsBefore, 1);
        checkUndo(before, stepsBefore);
        shot(QStringLiteral("bold"));

        QTest::keyClick(box->viewport(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(report->Modified());
        saved = report->AsText();
        shot(QStringLiteral("saved"));
    });
    ASSERT_FALSE(saved.isEmpty());
    TWZReport fromFile;
    fromFile.LoadFromFile(folder + QStringLiteral("/orders.dtt"));
    EXPECT_EQ(fromFile.AsText(), saved);
    design(form, [&](TRepFrm &designer) {
        EXPECT_EQ(form.Report()->AsText(), saved);
        EXPECT_EQ(designer.TreeFrm->BandNode(2)->childCount(), 3);
        // Whatever printers the machine has, the page has a size.
        EXPECT_GT(designer.ReportDesignerBox->PageWidth(), 0);
        keepArtefact(grabImage(&designer), QStringLiteral("designer-session"), QStringLiteral("reopened"));
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
}

// Variables named through the inspector's Variables editor are saved with
// the template and, once it is loaded again, give their start values to the
// preview.
TEST_F(DesignerMainGui, VariablesEditedInTheInspectorAreSavedAndEvaluatedInThePreviewOfTheReloadedTemplate)
{
    const QString file = folder + QStringLiteral("/orders.dtt");
    {
        TWZReport report;
        report.LoadFromFile(file);
        showBands(report, {1}, 10);
        place<TWZExpression>(report.Bands[1], QStringLiteral("'<' + VARIABLES.TOTAL + '|' + VARIABLES.COUNT + '>'"),
                             10);
        report.ReportOptions()->SetVariables({QStringLiteral("TOTAL=0")});
        report.SaveToFile(file);
    }
    // The list editor and the line editor run; every other prompt is answered.
    TScopedPromptHandler dialogs([this](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == QStringLiteral("ListDialog"))
            return std::nullopt;
        prompts << request;
        return IDOK;
    });
    {
        TForm1 form;
        open(form);
        design(form, [&](TRepFrm &designer) {
            showActive(&designer);
            designer.ReportDesignerBox->SelectReport();
            QCoreApplication::processEvents();
            const int row = designer.Inspector->GetRow(TPropertyId::Variables);
            ASSERT_GE(row, 0);
            QString proposed;
            whenShown<TListFrm>([&](TListFrm *list) {
                whenShown<TEnterFrm>([&](TEnterFrm *enter) {
                    proposed = enter->Edit1->text();
                    enter->Edit1->setText(QStringLiteral("count=7"));
                    QTest::mouseClick(enter->OkBtn, Qt::LeftButton);
                });
                QTest::mouseClick(list->AddBtn, Qt::LeftButton);
                QTest::mouseClick(list->OkBtn, Qt::LeftButton);
            });
            designer.InspFrm->Grid->FocusCell(1, row, true);
            QCoreApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
            EXPECT_EQ(proposed, QStringLiteral("VAR1="));
            EXPECT_TRUE(designer.Command(TCommandId::NSave1)->isEnabled());
            // Back in the designer once the dialogs have closed.
            showActive(&designer);
            designer.ReportDesignerBox->setFocus();
            QTest::keyClick(designer.ReportDesignerBox->viewport(), Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(form.Report()->Modified());
        });
    }
    TWZReport saved;
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.ReportOptions()->Variables(), QStringList({QStringLiteral("TOTAL=0"), QStringLiteral("COUNT=7")}));

    TForm1 form;
    form.Settings.IntegratedPreview = true;
    open(form);
    showActive(&form);
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    TPreviewFrm *preview = PreviewFrm();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(form.Pages->currentWidget(), form.PreviewSheet);
    TWZReport &shown = *preview->Report();
    shown.SetCurrentPage(preview->CurPage);
    EXPECT_FALSE(shown.PreviewFindTextStatic(QRect(), QStringLiteral("<0|7>"), true, true, true).isEmpty());
    keepArtefact(grabImage(&form), QStringLiteral("designer-commands"), QStringLiteral("variables-in-the-preview"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
}

// A main window whose preview runs are recorded with the state of the data.
class PreviewRecordingForm : public TForm1 {
public:
    QStringList runs;
    void RunPreview(TwzReportExportType, const QString &) override
    {
        runs << (DataSheet().IsOpen() ? QStringLiteral("preview over open data") : QStringLiteral("preview"));
    }
};

// Without the integrated preview the designer stays open: the main window
// opens the data and runs the preview over it.
TEST_F(DesignerMainGui, SeparatePreviewOpensTheDataAndKeepsTheDesigner)
{
    PreviewRecordingForm form;
    form.Settings.IntegratedPreview = false;
    open(form);
    design(form, [&](TRepFrm &designer) {
        designer.ReportDesignerBox->setFocus();
        QTest::keyClick(designer.ReportDesignerBox->viewport(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(designer.isVisible());
        EXPECT_EQ(form.runs, QStringList{QStringLiteral("preview over open data")});
    });
    EXPECT_NE(form.Pages->currentWidget(), form.PreviewSheet);
}

// While a dialog of the designer runs, its floating tree stands below it;
// once the dialog has closed the tree is on top again.
TEST_F(DesignerMainGui, TheFloatingTreeLeavesTheTopWhileADesignerDialogRuns)
{
    TForm1 form;
    open(form);
    design(form, [&](TRepFrm &designer) {
        designer.Docking().LeftDockPanel()->RemoveClient(designer.TreeFrm);
        designer.Docking().FloatToolWindow(designer.TreeFrm, designer.mapToGlobal(QPoint(600, 100)));
        const auto treeOnTop = [&designer] {
            return designer.TreeFrm->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        };
        ASSERT_TRUE(treeOnTop());
        std::optional<bool> onTopWhileOpen;
        whenShown<QDialog>([&](QDialog *dialog) {
            onTopWhileOpen = treeOnTop();
            dialog->reject();
        });
        // A double click on the empty page opens its properties.
        designer.resize(1200, 800);
        QCoreApplication::processEvents();
        TwzReportDesignerBox *box = designer.ReportDesignerBox;
        const QRect footer = box->BandRectOnScreen(8);
        doubleClick(box->viewport(), QPoint(footer.center().x(), footer.bottom() + 40));
        QCoreApplication::processEvents();
        ASSERT_TRUE(onTopWhileOpen.has_value()) << "no dialog opened";
        EXPECT_FALSE(*onTopWhileOpen);
        EXPECT_TRUE(treeOnTop());
        EXPECT_TRUE(designer.TreeFrm->isVisible());
    });
}

// The designer's find dialog on a real X server with a window manager,
// where top-level windows have frames.
class DesignerMainX11Gui : public DesignerMainGui {};

TEST_F(DesignerMainX11Gui, TheFindDialogReopensWhereItWas)
{
    TForm1 form;
    open(form);
    design(form, [&](TRepFrm &designer) {
        showActive(&designer);
        QList<QPoint> places;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(&designer, Qt::Key_F, Qt::ControlModifier);
            TFindDialog *dialog = SharedFindDialog();
            ASSERT_TRUE(dialog && dialog->isVisible());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(200);
            places << dialog->frameGeometry().topLeft();
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }));
            showActive(&designer);
        }
        EXPECT_EQ(places[1], places[0]);
        EXPECT_EQ(places[2], places[0]);
    });
}

} // namespace
} // namespace tabulix::test
