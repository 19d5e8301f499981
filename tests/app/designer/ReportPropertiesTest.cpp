// The report and page properties dialog of the designer: both faces filled
// from the report, the spin buttons, Esc in a margin, typed numbers checked
// at OK, the grouping suggestions of a sorted query, the expression builder
// buttons, and the write-back as one undo step.

#include "app/designer/editors/RepProp.h"
#include "app/designer/expression/ExprFrm.h"
#include "platform/data/SqlDataSet.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzUndoRedo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace tabulix::test {
namespace {

// Opens the properties dialog on a report with known values, works its controls by clicks and
// keys, and compares the report's getters, text and undo list with what should follow. SetUp()
// fills the report and then empties its undo list, so a test can count steps from zero. Tests of
// the write-back call open() and then run(), which drives the dialog from inside a designer
// command. Others build the dialog directly on the fixture's report and check its controls, and
// the last one starts from the inspector's button. Messages land in prompts instead of on the
// screen.
class ReportPropertiesGui : public DesignerWindowTest {
protected:
    // The base SetUp() has to run first, because the report that the next statement dereferences
    // comes from it.
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        TwzReportReportOptions &options = *report->ReportOptions();
        options.SetAuthor(QStringLiteral("Ann"));
        options.SetPrinterName(QStringLiteral("Gone Printer"));
        options.SetFormat(rfBinary);
        options.SetDuplexMode(dpmHorz);
        options.SetPrinterCopies(3);
        options.SetGroupingExpression2(QStringLiteral("dataset_field_val(1, 0, 'X')"));
        options.SetReportMajorVersion(2);
        options.SetReportBuildVersion(17);
        report->DataOptions()->SetFilter(QStringLiteral("A > 1"));
        report->PageOptions()->SetColumnSpaceMM(0);
        // Comes after the setters, so that neither an undo step nor a modified flag left by them
        // is counted as the dialog's work.
        report->UndoRedoManager()->Clear();
        report->SetModified(false);
    }
    // Runs a command of the designer with the dialog handled by act.
    void run(const char *name, std::function<void(TRepPropFrm *)> act)
    {
        bool shown = false;
        whenShown<TRepPropFrm>([&shown, act](TRepPropFrm *dialog) {
            shown = true;
            act(dialog);
            // Ends a dialog that act left open. This also covers an ASSERT that fails inside act:
            // it returns from the lambda only, and without the reject the command would keep
            // waiting for the dialog.
            if (dialog->isVisible())
                dialog->reject();
        });
        useCommand(name);
        EXPECT_TRUE(shown);
    }
    int undoSteps() const { return int(report->UndoRedoManager()->UndoList().size()); }
    // Selects the old text so that the first key replaces it. An empty text sends no keys and
    // therefore leaves the old content standing; a caller who wants an empty edit has to clear it
    // as well.
    static void retype(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void keepDialog(QWidget *dialog, const QString &name)
    {
        // Pending layout and paint events are handled first, so that the picture shows the tab or
        // values just set.
        QCoreApplication::processEvents();
        keepArtefact(grabImage(dialog), QStringLiteral("report-properties"), name);
    }

    // Declared before the handler that appends to it. Members are destroyed in reverse order, so
    // the handler is gone before the list is.
    QList<TPromptRequest> prompts;
    TScopedPromptHandler handler{[this](const TPromptRequest &request) -> std::optional<int> {
        prompts << request;
        return IDOK;
    }};
};

TEST_F(ReportPropertiesGui, TheReportFaceShowsTheReportAndOkWritesItBackAsOneStep)
{
    open();
    run("NReportSettings", [this](TRepPropFrm *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Report Properties");
        // OpenDialog() gives the dialog while it is up and null once the command has returned,
        // which is checked after run().
        EXPECT_EQ(TRepPropFrm::OpenDialog(), dialog);
        EXPECT_TRUE(dialog->ReportPanel->isVisible());
        EXPECT_FALSE(dialog->PagePanel->isVisible());
        EXPECT_EQ(dialog->size(), QSize(425, 392));
        // A printer that is not installed shows as the default printer.
        EXPECT_EQ(dialog->PrnCombo->currentText(), "Default printer");
        // The entry for the default printer is the last one of the list, after whatever printers
        // the machine has, so the index is compared with the count and not with a fixed number.
        EXPECT_EQ(dialog->PrnCombo->currentIndex(), dialog->PrnCombo->count() - 1);
        EXPECT_EQ(dialog->FormatCombo->currentText(), "rfBinary");
        EXPECT_EQ(dialog->DuplexCombo->currentIndex(), 2);
        EXPECT_EQ(dialog->DuplexCombo->currentText(), "dpmHorz");
        EXPECT_EQ(dialog->Edit8->text(), "3");
        EXPECT_EQ(dialog->edtRepMajorVer->text(), "2");
        EXPECT_EQ(dialog->edtRepBuildVer->text(), "17");
        EXPECT_EQ(dialog->Label18->text(), report->ReportOptions()->EngineVersion());
        EXPECT_EQ(dialog->Label6->text(), "Grouping expression 1:");
        EXPECT_EQ(dialog->Expr2Edit->currentText(), "dataset_field_val(1, 0, 'X')");
        EXPECT_EQ(dialog->FilterEdit->text(), "A > 1");
        // Without a dataset the first grouping expression stays a plain edit.
        EXPECT_FALSE(dialog->Expr1Edit->DropDown());
        EXPECT_TRUE(dialog->GroupingSuggestions().isEmpty());
        EXPECT_EQ(dialog->Expr1Btn->height(), dialog->Expr1Edit->height());
        const char *tabs[] = {"report-general", "report-printer", "report-data"};
        for (int tab = 0; tab < 3; ++tab) {
            dialog->ReportPanel->setCurrentIndex(tab);
            keepDialog(dialog, QString::fromLatin1(tabs[tab]));
        }
        // These edits touch text, spin, combo and memo controls in turn. The version goes from 2
        // to 3 by one click, the duplex index from 2 (dpmHorz) to 1 (dpmSimplex), and the blanks
        // around "Tray 2" are expected to be trimmed on the way back.
        retype(dialog->AuthorEdit, QStringLiteral("Bob"));
        dialog->udRepMajorVer->UpButton->click();
        dialog->DuplexCombo->setCurrentIndex(1);
        dialog->Memo1->setPlainText(QStringLiteral("two\nlines"));
        dialog->FormatCombo->setCurrentIndex(dialog->FormatCombo->findText(QStringLiteral("rfText")));
        retype(dialog->PaperSourceEdit, QStringLiteral(" Tray 2 "));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(TRepPropFrm::OpenDialog(), nullptr);
    // A reference, not a copy: the checks after Undo(1) read through it again and must see the
    // restored values.
    const TwzReportReportOptions &options = *report->ReportOptions();
    // The printer was not touched in the dialog, yet OK stores the name shown in the combo, so
    // "Gone Printer" is replaced until the undo brings it back.
    EXPECT_EQ(options.PrinterName(), "Default printer");
    EXPECT_EQ(options.Author(), "Bob");
    EXPECT_EQ(options.ReportMajorVersion(), 3);
    EXPECT_EQ(options.DuplexMode(), dpmSimplex);
    EXPECT_EQ(options.Description(), "two\nlines");
    EXPECT_EQ(options.Format(), rfText);
    EXPECT_EQ(options.PaperSourceName(), "Tray 2");
    // The controls that were not touched keep the report's values.
    EXPECT_EQ(options.PrinterCopies(), 3);
    EXPECT_EQ(options.ReportBuildVersion(), 17);
    EXPECT_EQ(options.GroupingExpression2(), "dataset_field_val(1, 0, 'X')");
    EXPECT_EQ(report->DataOptions()->Filter(), "A > 1");
    EXPECT_FLOAT_EQ(report->PageOptions()->LeftMarginMM(), 10);
    EXPECT_TRUE(report->Modified());
    // An ASSERT, because Undo(1) below is meaningful only if the whole write-back sits in a single
    // step.
    ASSERT_EQ(undoSteps(), 1);
    report->UndoRedoManager()->Undo(1);
    EXPECT_EQ(options.PrinterName(), "Gone Printer");
    EXPECT_EQ(options.Author(), "Ann");
    EXPECT_EQ(options.ReportMajorVersion(), 2);
    EXPECT_EQ(options.Format(), rfBinary);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ReportPropertiesGui, ChangedMarginsAreOneUndoStepThatRestoresAllFour)
{
    open();
    report->PageOptions()->SetLandscape(true);
    // Drops any step recorded for the landscape change, so that the count after OK covers the
    // dialog alone. The text is taken after that change too, which means the undo has to lead back
    // to a landscape page.
    report->UndoRedoManager()->Clear();
    const QString before = report->AsText();
    run("NPageSettings", [this](TRepPropFrm *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Page Properties");
        EXPECT_TRUE(dialog->PagePanel->isVisible());
        EXPECT_FALSE(dialog->ReportPanel->isVisible());
        EXPECT_EQ(dialog->Edit1->text(), "10.00");
        EXPECT_EQ(dialog->Edit7->text(), "0.00");
        EXPECT_EQ(dialog->Edit6->text(), "1");
        EXPECT_EQ(dialog->OrientIndex(), 1);
        EXPECT_TRUE(dialog->LandscapePictureShown());
        keepDialog(dialog, QStringLiteral("page"));
        // Button 0 is portrait and switches the picture at once. Index 1 is then set again, so at
        // OK the orientation equals the report's and the four margins are the values that differ.
        QTest::mouseClick(dialog->OrientGroup->button(0), Qt::LeftButton);
        EXPECT_FALSE(dialog->LandscapePictureShown());
        dialog->SetOrientIndex(1);
        retype(dialog->Edit1, QStringLiteral("12.5"));
        // A negative margin is valid input here: -3 has to arrive in the report as -3.0, neither
        // refused nor cut to zero.
        retype(dialog->Edit2, QStringLiteral("-3"));
        retype(dialog->Edit3, QStringLiteral("20"));
        retype(dialog->Edit4, QStringLiteral("7.25"));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    const TwzReportPageOptions &page = *report->PageOptions();
    EXPECT_FLOAT_EQ(page.LeftMarginMM(), 12.5f);
    EXPECT_FLOAT_EQ(page.RightMarginMM(), -3.0f);
    EXPECT_FLOAT_EQ(page.TopMarginMM(), 20.0f);
    EXPECT_FLOAT_EQ(page.BottomMarginMM(), 7.25f);
    EXPECT_TRUE(page.Landscape());
    ASSERT_EQ(undoSteps(), 1);
    report->UndoRedoManager()->Undo(1);
    // Comparing the full text of the report also catches a property the margin checks above do not
    // read, and a restore that brings back only some of the four.
    EXPECT_EQ(report->AsText(), before);
    keep(QStringLiteral("after-page-properties-undo"));
}

TEST_F(ReportPropertiesGui, SpinButtonsStepWithinTheirRanges)
{
    // Set before the dialog is built, since the dialog takes its values from the report.
    report->PageOptions()->SetLeftMarginMM(0);
    report->PageOptions()->SetColumnCount(1);
    TRepPropFrm dialog(nullptr, report.get(), frm->UserFormatSettings);
    dialog.ShowFace(true);
    showActive(&dialog);
    struct Case {
        const char *what;
        QLineEdit *edit;
        TRepPropUpDown *upDown;
        bool up;
        const char *start;
        const char *expected;
    };
    // Each row puts a start text in the edit and clicks one arrow once. Lengths move by 0.10,
    // counts by 1. From "0.00" the column space stays put because its range begins at zero, while
    // a margin goes on to "-0.10" because its range reaches down to -3000.
    const Case cases[] = {
        {"column space stays at zero", dialog.Edit7, dialog.UpDown7, false, "0.00", "0.00"},
        {"column space steps up", dialog.Edit7, dialog.UpDown7, true, "0.00", "0.10"},
        {"column space stops at 300", dialog.Edit7, dialog.UpDown7, true, "300.00", "300.00"},
        {"margin goes below zero", dialog.Edit1, dialog.UpDown1, false, "0.00", "-0.10"},
        {"bottom margin steps up", dialog.Edit4, dialog.UpDown4, true, "10.00", "10.10"},
        {"margin stops at -3000", dialog.Edit2, dialog.UpDown2, false, "-3000.00", "-3000.00"},
        {"column count stays at one", dialog.Edit6, dialog.UpDown6, false, "1", "1"},
        {"column count steps up", dialog.Edit6, dialog.UpDown6, true, "1", "2"},
        {"copies stop at 9999", dialog.Edit8, dialog.UpDown8, true, "9999", "9999"},
        {"records per page stay at zero", dialog.Edit5, dialog.UpDown5, false, "0", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites what the previous row left behind, so the rows do not depend on their order.
        // The step has to start from this text and not from a position the spin button remembers.
        c.edit->setText(QString::fromLatin1(c.start));
        QTest::mouseClick(c.up ? c.upDown->UpButton : c.upDown->DownButton, Qt::LeftButton);
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.expected));
    }
    // The arrow keys in a margin edit step as its spin button does.
    dialog.Edit3->setFocus();
    dialog.Edit3->setText(QStringLiteral("1.00"));
    QTest::keyClick(dialog.Edit3, Qt::Key_Up);
    EXPECT_EQ(dialog.Edit3->text(), "1.10");
    // Column count and column space change through their spin buttons, not by typing. setText() in
    // the loop still works, because read-only in QLineEdit holds back the user's editing and not
    // the program's.
    EXPECT_TRUE(dialog.Edit6->isReadOnly());
    EXPECT_TRUE(dialog.Edit7->isReadOnly());
}

TEST_F(ReportPropertiesGui, EscInAMarginPutsTheReportsMarginBack)
{
    TRepPropFrm dialog(nullptr, report.get(), frm->UserFormatSettings);
    dialog.ShowFace(true);
    showActive(&dialog);
    retype(dialog.Edit3, QStringLiteral("55"));
    EXPECT_EQ(dialog.Edit3->text(), "55");
    // Esc normally rejects a QDialog, so the margin edit has to take the key for itself. The
    // visibility check is what proves this: result() is 0 both for a dialog still open and for a
    // rejected one.
    QTest::keyClick(dialog.Edit3, Qt::Key_Escape);
    EXPECT_EQ(dialog.Edit3->text(), "10.00");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(ReportPropertiesGui, ATextThatIsNoNumberKeepsTheDialogOpenAndCancelChangesNothing)
{
    open();
    const QString before = report->AsText();
    struct Case {
        const char *command;
        // A pointer to member, because the table is built before any dialog exists; it is applied
        // to the dialog of each run by dialog->*c.edit.
        QLineEdit *TRepPropFrm::*edit;
        const char *typed;
    };
    // The command must match the edit: a widget has to be visible to take the focus, and the focus
    // is expected on the edit that failed.
    const Case cases[] = {
        {"NPageSettings", &TRepPropFrm::Edit3, "abc"},
        {"NPageSettings", &TRepPropFrm::Edit1, ""},
        {"NReportSettings", &TRepPropFrm::Edit8, "x1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The count and prompts[0] below refer to this case alone.
        prompts.clear();
        run(c.command, [this, c](TRepPropFrm *dialog) {
            // One valid change on each face, whichever is shown. They must survive the failed OK
            // in the dialog, and must not have reached the report before the bad number was found.
            retype(dialog->AuthorEdit, QStringLiteral("Bob"));
            retype(dialog->Edit2, QStringLiteral("33"));
            QLineEdit *edit = dialog->*c.edit;
            retype(edit, QString::fromLatin1(c.typed));
            // retype() with an empty text presses no key, so the old number would still be there
            // and OK would succeed.
            if (!*c.typed)
                edit->clear();
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            ASSERT_EQ(prompts.size(), 1);
            // For the empty text this holds with any message, so in that case the wording checked
            // on the next line decides.
            EXPECT_TRUE(prompts[0].Message.contains(QString::fromLatin1(c.typed))) << prompts[0].Message.toStdString();
            EXPECT_TRUE(prompts[0].Message.contains("not a valid")) << prompts[0].Message.toStdString();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), edit);
            // Everything else typed is still there.
            EXPECT_EQ(dialog->AuthorEdit->text(), "Bob");
            EXPECT_EQ(dialog->Edit2->text(), "33");
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
            EXPECT_FALSE(dialog->isVisible());
        });
        // Compared after Cancel, so it covers both the refused OK and the closing: no value
        // written, no undo step, no modified flag.
        EXPECT_EQ(report->AsText(), before);
        EXPECT_EQ(undoSteps(), 0);
        EXPECT_FALSE(report->Modified());
    }
}

TEST_F(ReportPropertiesGui, ASortedQueryGivesGroupingSuggestions)
{
    // Declared ahead of the connection and the query, so it is destroyed after them, when nothing
    // holds the database file any more.
    TemporaryHome home;
    const QString file = home.path(QStringLiteral("sorted.db"));
    ASSERT_TRUE(createSQLiteTable(file, QStringLiteral("CREATE TABLE t (A INTEGER, B REAL, C TEXT, D INTEGER)")));
    TSQLConnection connection;
    connection.SetDriverName(QStringLiteral("QSQLITE"));
    connection.DatabaseName = file;
    connection.Open();
    TSQLQuery query;
    query.SetConnection(&connection);
    struct Case {
        const char *sql;
        QStringList expected;
    };
    // The suggestions are running sums in the order of ORDER BY. For A, B, C, D the first is A
    // alone and the second A + B; C, a text field, then ends the list, so there are two entries. b
    // carries its own " + " so that a + b gives the second one.
    const QString a = QStringLiteral("dataset_field_val(1, 0, 'A')");
    const QString b = QStringLiteral(" + dataset_field_val(1, 0, 'B')");
    const Case cases[] = {
        // The text field ends the sum; the integer after it adds nothing.
        {"SELECT * FROM t ORDER BY A, B, C, D", {a, a + b}},
        {"SELECT * FROM t ORDER BY C, A", {QStringLiteral("dataset_field_val(1, 0, 'C')")}},
        {"SELECT * FROM t", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        query.Close();
        query.SetSQL(QString::fromLatin1(c.sql));
        query.Open();
        // The dataset has to be open and attached before the dialog is built: the suggestions are
        // read right after the constructor, without the dialog being shown.
        report->DataOptions()->SetDataset(&query);
        TRepPropFrm dialog(nullptr, report.get(), frm->UserFormatSettings);
        EXPECT_EQ(dialog.GroupingSuggestions(), c.expected);
        // The first expression drops down exactly when there is something to suggest; the second
        // stays a plain edit in each case.
        EXPECT_EQ(dialog.Expr1Edit->DropDown(), !c.expected.isEmpty());
        EXPECT_FALSE(dialog.Expr2Edit->DropDown());
        // The report's own expression stays in the edit.
        EXPECT_TRUE(dialog.Expr1Edit->currentText().isEmpty());
        if (!c.expected.isEmpty()) {
            dialog.ReportPanel->setCurrentWidget(dialog.Page3);
            keepDialog(&dialog, QStringLiteral("report-data-suggestions"));
        }
    }
    // The query is a local and ends before the fixture's report does, so the report must let go of
    // it here.
    report->DataOptions()->SetDataset(nullptr);
}

TEST_F(ReportPropertiesGui, TheExpressionButtonsTakeTheBuildersResult)
{
    TRepPropFrm dialog(nullptr, report.get(), frm->UserFormatSettings);
    dialog.ReportPanel->setCurrentWidget(dialog.Page3);
    showActive(&dialog);
    // Registered before the click, because the click opens the builder and the result is checked
    // as soon as it returns. The builder has to start with the expression from SetUp(), and the
    // two trailing blanks typed here must be gone in the dialog.
    whenShown<TExprFrm>([](TExprFrm *builder) {
        EXPECT_EQ(builder->Edit1->text(), "dataset_field_val(1, 0, 'X')");
        builder->Edit1->setText(QStringLiteral("page_number()  "));
        QTest::mouseClick(builder->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(dialog.Expr2Btn, Qt::LeftButton);
    EXPECT_EQ(dialog.Expr2Edit->currentText(), "page_number()");
    // Cancelled, the builder leaves the expression alone.
    dialog.Expr3Edit->setEditText(QStringLiteral("1"));
    whenShown<TExprFrm>([](TExprFrm *builder) {
        builder->Edit1->setText(QStringLiteral("2"));
        QTest::mouseClick(builder->CancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(dialog.Expr3Btn, Qt::LeftButton);
    EXPECT_EQ(dialog.Expr3Edit->currentText(), "1");
}

TEST_F(ReportPropertiesGui, ViewAsFormOpensTheFaceOfTheSelectedNodeAndTheInspectorFollows)
{
    // The real operations, so that the rows are read back after OK.
    frm->Inspector = std::make_unique<TInspectorOperations>();
    // Owner is set before open(), so that the operations know their window by the time it fills
    // the inspector.
    frm->Inspector->Owner = frm.get();
    open();
    struct Case {
        int node;
        bool pageFace;
    };
    // Node 0 leads to the report face; nodes 1 and 2 both lead to the page face.
    const Case cases[] = {{0, false}, {1, true}, {2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        frm->TreeFrm->Tree()->setCurrentItem(frm->TreeFrm->Nodes().at(c.node));
        // Lets the selection reach the inspector before its button is looked at. The ASSERT then
        // stops the test ahead of whenShown(), so no handler is left waiting for a dialog that
        // cannot come.
        QCoreApplication::processEvents();
        ASSERT_TRUE(frm->InspFrm->FormBtn->isEnabled());
        // Starts as the opposite of the expected face, so a click that opens no dialog fails the
        // comparison below.
        bool pageFace = !c.pageFace;
        whenShown<TRepPropFrm>([&pageFace](TRepPropFrm *dialog) {
            pageFace = dialog->PagePanel->isVisible();
            if (pageFace) {
                retype(dialog->Edit1, QStringLiteral("21"));
                dialog->UpDown6->UpButton->click();
            }
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        QTest::mouseClick(frm->InspFrm->FormBtn, Qt::LeftButton);
        EXPECT_EQ(pageFace, c.pageFace);
    }
    // The page node's rows show what the dialog wrote.
    EXPECT_FLOAT_EQ(report->PageOptions()->LeftMarginMM(), 21.0f);
    // Two cases show the page face and each adds one column, so the count goes from 1 to 2 to 3.
    // The margin is typed as 21 both times and does not add up.
    EXPECT_EQ(report->PageOptions()->ColumnCount(), 3);
    const int row = frm->Inspector->GetRow(TPropertyId::ColumnCount);
    // Guards the grid access below against a property that has no row.
    ASSERT_GE(row, 0);
    EXPECT_EQ(frm->InspFrm->Grid->Cells(1, row), "3");
}

} // namespace
} // namespace tabulix::test
