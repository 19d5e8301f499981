// Finding reports in the report list, finding and replacing in the code
// editors, Find Next while the preview shows, and the way back and forward
// through the registered repositories with its drop-down lists.
#include "app/main/MainBackForward.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainFind.h"
#include "app/main/ReplaceDlg.h"
#include "app/main/Unit1.h"
#include "app/preview/FindDialog.h"
#include "app/preview/repview.h"
#include "platform/graphics/Printer.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/wzreport/engine/PageTestSupport.h"
#include "wzcommon/controls/wzMenus.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

using namespace tabulix;

namespace {

// Runs the main window as a user would, mostly by key presses and mouse clicks, and checks the
// selected row, the editor text, the preview or the current repository afterwards. The tests build
// their own TForm1 over templates they write first, because the expected rows and matches follow
// from those descriptions. One find dialog serves the list, the editors and the preview; what had
// the focus or was showing when it was called decides where Find goes. Messages the program would
// show are collected in prompts, so an empty list means that nothing was reported. The dialog
// outlives a test, so TearDown puts its state back.
class FindGui : public tabulix::test::AppGuiTest {
protected:
    void TearDown() override
    {
        // The find dialog is shared by the windows: no search of one test
        // reaches the next.
        if (TFindDialog *dialog = SharedFindDialog()) {
            // Tests lean on these values without setting them: FindAndReplaceInTheEditors, for
            // one, switches on only whole word and expects to go down and ignore case. A new
            // option in the dialog needs its reset here too.
            dialog->hide();
            dialog->SetFindText(QString());
            dialog->SetDown(true);
            dialog->SetMatchCase(false);
            dialog->SetWholeWord(false);
        }
    }

    // Five templates in a folder repository.
    void openFiveReports(TForm1 &form)
    {
        // The descriptions are chosen against each other: "orders" stands in three cases of
        // letters, once inside "Reorders" and once before a comma, and "stock" stands in two
        // neighbouring rows. Changing one text shifts the expected rows of several tests.
        const QString folder = home.path("five");
        QDir().mkpath(folder);
        tabulix::test::saveTemplate(folder + "/a1.dtt", "Orders by month");
        tabulix::test::saveTemplate(folder + "/a2.dtt", "Customer ORDERS");
        tabulix::test::saveTemplate(folder + "/a3.dtt", "Reorders of stock");
        tabulix::test::saveTemplate(folder + "/a4.dtt", "Stock levels");
        tabulix::test::saveTemplate(folder + "/a5.dtt", "Orders, late");
        form.ChangeDir(folder, "Five", "Report files");
        // Five reports and the title row make six. A failed ASSERT leaves only this helper, not
        // the test that called it, so the test goes on with whatever the grid holds.
        ASSERT_EQ(form.Grid->RowCount(), 6);
        form.show();
        QCoreApplication::processEvents();
    }
    // Finds a row by the start of its file name in column 1, so "a1" matches "a1.dtt". Callers
    // name files rather than row numbers and so don't depend on how the list is sorted.
    static int rowOf(TForm1 &form, const QString &file)
    {
        // Row 0 holds the titles, so the reports begin at row 1.
        for (int row = 1; row < form.Grid->RowCount(); ++row)
            if (form.Grid->Cells(1, row).startsWith(file))
                return row;
        // No row has this number, so a missing file shows up as a failed comparison, or at the
        // ASSERT_GT in the list test.
        return -1;
    }
    static void keep(QWidget *widget, const char *name)
    {
        // Pending paint and layout events must run first, or the picture could show the widget
        // before its last change.
        QCoreApplication::processEvents();
        tabulix::test::keepArtefact(tabulix::test::grabImage(widget), "app", name);
    }
};

} // namespace

// Each case selects a start row, searches once and names the row that must be selected afterwards.
// The search begins beside the start row, not on it: "orders" downwards from a1 gives a2, although
// a1 holds "Orders" itself. Only after a full round does the start row get its turn, as with
// "levels" from a4.
TEST_F(FindGui, TheReportListIsSearchedFromTheSelectedRowOn)
{
    TForm1 form;
    openFiveReports(form);
    const struct Case {
        const char *text;
        bool matchCase, wholeWord, down;
        const char *from;
        const char *expected; // null: not found
    } cases[] = {
        {"orders", false, false, true, "a1", "a2"},
        {"orders", true, false, true, "a1", "a3"}, // "Reorders"
        {"orders", false, true, true, "a2", "a5"}, // not inside "Reorders"
        {"ORDERS", true, true, true, "a1", "a2"},
        {"Orders", true, true, true, "a1", "a5"},
        {"orders", false, false, false, "a5", "a3"},
        {"orders", false, true, false, "a5", "a2"},
        {"a4", false, false, true, "a1", "a4"}, // the file column is searched too
        // Past the last row the search wraps round to the first and goes on
        // up to the selected row, which is searched last.
        {"stock", false, true, true, "a4", "a3"},
        {"levels", false, false, true, "a4", "a4"},
        {"month", false, false, true, "a5", "a1"},
        // Upwards it wraps round from the first row to the last.
        {"Orders", false, false, false, "a1", "a5"},
        {"stock", false, false, false, "a2", "a4"},
        {"late", false, false, false, "a5", "a5"},
        // The titles are never searched, nor is a text no row holds.
        {"File", false, false, false, "a1", nullptr},
        {"invoices", false, false, true, "a3", nullptr},
    };
    TFindDialog *dialog = form.Find().FindDlg();
    for (const Case &c : cases) {
        // Without this, a message from an earlier case would count against the next one, which
        // expects either none or exactly one.
        prompts.clear();
        // A start row of -1 or 0 would make the case meaningless, so the test stops here instead
        // of selecting it.
        const int start = rowOf(form, c.from);
        ASSERT_GT(start, 0);
        form.Grid->SetRow(start);
        // The command is given anew for each case, although the dialog is still open from the one
        // before; it has to keep the search aimed at the list.
        tabulix::test::clickCommand(form, TForm1::TCommand::NFindRep);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->DirectionEnabled());
        EXPECT_TRUE(form.Find().SearchInGrid());
        // All four settings are written for every case, since the dialog keeps those of the case
        // before.
        dialog->SetFindText(c.text);
        dialog->SetMatchCase(c.matchCase);
        dialog->SetWholeWord(c.wholeWord);
        dialog->SetDown(c.down);
        QTest::mouseClick(dialog->FindNextBtn, Qt::LeftButton);
        const std::string what = std::string(c.text) + " from " + c.from;
        if (c.expected) {
            // For "stock" as a whole word from a4 the search passes a5, a1 and a2 and stops at a3,
            // "Reorders of stock". The start row a4 also holds the word but would have come last.
            EXPECT_EQ(form.Grid->Row(), rowOf(form, c.expected)) << what;
            EXPECT_TRUE(prompts.isEmpty()) << what;
            // The report of the row found is the one loaded.
            EXPECT_EQ(form.Report()->ReportOptions()->Description(), form.Grid->Cells(2, form.Grid->Row())) << what;
        } else {
            // A failed search must leave the selection where it was, even though it has gone
            // through the whole list.
            EXPECT_EQ(form.Grid->Row(), start) << what;
            ASSERT_EQ(prompts.size(), 1) << what;
            EXPECT_EQ(prompts[0].Message, QStringLiteral("String '%1' not found.").arg(c.text));
            EXPECT_EQ(prompts[0].Icon, MB_ICONINFORMATION);
        }
    }

    // The kind column is never searched, whatever it holds.
    prompts.clear();
    form.Grid->SetRow(rowOf(form, "a1"));
    // Column 0 is the kind, column 1 the file and column 2 the description. The word is put into a
    // row other than the selected one, so a search that looked at column 0 would visibly move to
    // a3.
    form.Grid->SetCells(0, rowOf(form, "a3"), "zebra");
    dialog->SetFindText("zebra");
    dialog->SetDown(true);
    dialog->Find();
    EXPECT_EQ(form.Grid->Row(), rowOf(form, "a1"));
    EXPECT_EQ(promptMessages(), QStringList({"String 'zebra' not found."}));
    // Only prepares the picture: an ordinary text in place of "zebra", with both options off.
    dialog->SetFindText("Orders");
    dialog->SetMatchCase(false);
    dialog->SetWholeWord(false);
    keep(dialog, "find-dialog");
}

// With a single report the selected row is also the only one to search, so the search has to come
// round to it. Stopping before the start row would report "not found" for a text in plain sight.
TEST_F(FindGui, TheOnlyReportOfAFolderIsFoundByItsFileName)
{
    TForm1 form;
    const QString folder = home.path("one");
    QDir().mkpath(folder);
    tabulix::test::saveTemplate(folder + "/orders.dtt", "Monthly sales");
    form.ChangeDir(folder, "One", "Report files");
    // The title row and the one report.
    ASSERT_EQ(form.Grid->RowCount(), 2);
    tabulix::test::showActive(&form);
    form.Grid->setFocus();
    TFindDialog *dialog = form.Find().FindDlg();

    // Ctrl+Shift+F, the text typed, Find Next clicked: the selected row is
    // the one that holds it, and no message.
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(dialog->isVisible());
    // Typing replaces the selected text; without this the letters would be added to what the box
    // already holds.
    dialog->FindEdit->selectAll();
    // Only the file name "orders.dtt" holds this text, as the description is "Monthly sales". The
    // match therefore proves that column 1 is searched.
    QTest::keyClicks(dialog->FindEdit, "orders");
    QTest::mouseClick(dialog->FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(form.Grid->Row(), 1);
    EXPECT_TRUE(prompts.isEmpty()) << promptMessages().join('|').toStdString();

    // The same through the menu, upwards, for the description.
    dialog->hide();
    tabulix::test::clickMenuItem(form, form.Command(TForm1::TCommand::NFindRep));
    ASSERT_TRUE(dialog->isVisible());
    dialog->FindEdit->selectAll();
    QTest::keyClicks(dialog->FindEdit, "sales");
    // Upwards from row 1 the next row would be the titles, so the search must skip them and wrap
    // back to row 1.
    QTest::mouseClick(dialog->UpBtn, Qt::LeftButton);
    QTest::mouseClick(dialog->FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(form.Grid->Row(), 1);
    EXPECT_TRUE(prompts.isEmpty()) << promptMessages().join('|').toStdString();

    // A text the row does not hold is reported once.
    dialog->FindEdit->selectAll();
    QTest::keyClicks(dialog->FindEdit, "invoices");
    QTest::mouseClick(dialog->FindNextBtn, Qt::LeftButton);
    // Nothing was in prompts before, so comparing the whole list also proves that the message
    // comes once and not once for each direction or column.
    EXPECT_EQ(promptMessages(), QStringList({"String 'invoices' not found."}));
}

// Follows one search through three stages: no text yet, a text found several times, and a text
// that isn't there. Ctrl+F3 has to reuse the dialog's last text and start from the row now
// selected.
TEST_F(FindGui, SearchAgainOpensTheDialogFirstAndThenFindsTheNextRow)
{
    TForm1 form;
    openFiveReports(form);
    TFindDialog *dialog = form.Find().FindDlg();
    form.Grid->SetRow(rowOf(form, "a1"));
    form.Grid->setFocus();
    // F3 before any search: the dialog, nothing searched.
    QTest::keyClick(form.Grid, Qt::Key_F3);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(form.Grid->Row(), rowOf(form, "a1"));
    EXPECT_TRUE(prompts.isEmpty());

    dialog->SetFindText("stock");
    dialog->Find();
    // From a1 the search passes a2, "Customer ORDERS", and stops at a3, "Reorders of stock".
    EXPECT_EQ(form.Grid->Row(), rowOf(form, "a3"));
    dialog->hide();
    // Search Again goes on with the same text without the dialog, round
    // past the end of the list.
    tabulix::test::pressKey(form, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(form.Grid->Row(), rowOf(form, "a4"));
    EXPECT_FALSE(dialog->isVisible());
    tabulix::test::pressKey(form, Qt::Key_F3, Qt::ControlModifier);
    // From a4 it passes a5, wraps to a1 and a2 and returns to a3, since only a3 and a4 hold
    // "stock".
    EXPECT_EQ(form.Grid->Row(), rowOf(form, "a3"));
    EXPECT_TRUE(prompts.isEmpty());
    dialog->SetFindText("invoices");
    dialog->Find();
    // The failed search is repeated with its own text, so the same message appears a second time
    // and the row stays at a3.
    tabulix::test::pressKey(form, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(form.Grid->Row(), rowOf(form, "a3"));
    EXPECT_EQ(promptMessages(), QStringList({"String 'invoices' not found.", "String 'invoices' not found."}));
    EXPECT_TRUE(form.Command(TForm1::TCommand::NFindRep)->isEnabled());

    // Ctrl+F in the list searches the list; leaving the list for another
    // control of the window sends the searches to the editors again.
    dialog->hide();
    form.SetDesignTab(TDesignTab::DataSource);
    form.Grid->setFocus();
    QTest::keyClick(form.Grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(form.Find().SearchInGrid());
    // The list offers the text of the last search, even though that one found nothing.
    EXPECT_EQ(dialog->FindText(), "invoices");
    // The focus change alone switches the target; no search is run in between, and the dialog is
    // still open.
    form.DataPanel().Controls().ParamEdit->setFocus();
    EXPECT_FALSE(form.Find().SearchInGrid());
}

// Each case hides the dialog, makes a selection in the editor and presses Ctrl+F, then reads the
// text offered. Selections are given as line and index, both counted from 0, with the end index
// just past the last character.
TEST_F(FindGui, TheSearchTextOfferedIsASelectionOnOneLineElseTheLastOne)
{
    TForm1 form;
    openFiveReports(form);
    form.SetDesignTab(TDesignTab::DataSource);
    TwzSynEdit *memo = form.DSMemo;
    memo->setText("select id\nfrom orders where id > 1");
    TFindDialog *dialog = form.Find().FindDlg();
    // Sets the remembered text directly, so that no search has to be run and the editor's
    // selection stays under the test's control.
    form.Find().FLastFindText = "orders";

    const struct {
        int lineFrom, indexFrom, lineTo, indexTo;
        const char *offered;
    } cases[] = {{0, 7, 1, 4, "orders"}, {1, 5, 1, 11, "orders"}, {0, 0, 0, 6, "select"}, {0, 0, 0, 0, "orders"}};
    // The first case selects "id", the line break and "from", which spans two lines, so "orders"
    // is offered. The last one selects nothing and follows the case that offered "select", so it
    // also shows that merely offering a text doesn't make it the remembered one.
    for (const auto &c : cases) {
        // The text is only offered afresh when the dialog opens, so it must be closed before each
        // key press.
        dialog->hide();
        memo->setSelection(c.lineFrom, c.indexFrom, c.lineTo, c.indexTo);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->FindText(), c.offered) << c.lineFrom << ":" << c.indexFrom;
        EXPECT_FALSE(form.Find().SearchInGrid());
    }
    // An open dialog keeps what it shows.
    memo->setSelection(0, 0, 0, 2);
    form.Find().FindInMemo();
    EXPECT_EQ(dialog->FindText(), "orders");
}

// The same replacement is made through each key and editor pair. The check is made on the editor's
// text, so a dialog that opened but worked on the other editor would fail.
TEST_F(FindGui, CtrlHAndCtrlROpenTheReplaceDialogOnTheEditorTyping)
{
    TForm1 form;
    openFiveReports(form);
    TReplaceDialog *replace = form.Find().ReplaceDlg();
    const struct {
        TDesignTab tab;
        TwzSynEdit *memo;
        Qt::Key key;
    } cases[] = {{TDesignTab::DataSource, form.DSMemo, Qt::Key_H},
                 {TDesignTab::DataSource, form.DSMemo, Qt::Key_R},
                 {TDesignTab::EditAsText, form.ReportMemo, Qt::Key_H}};
    for (const auto &c : cases) {
        // Hidden first, so that finding it visible afterwards is the work of this key press.
        replace->hide();
        form.SetDesignTab(c.tab);
        // The text is set again for each case because the one before has already turned "orders"
        // into "customers". The caret goes to the start so that the match lies after it.
        c.memo->setText("select id from orders");
        c.memo->setCursorPosition(0, 0);
        c.memo->setFocus();
        QTest::keyClick(c.memo, c.key, Qt::ControlModifier);
        ASSERT_TRUE(replace->isVisible()) << c.memo->objectName().toStdString() << " " << c.key;
        replace->SetFindText("orders");
        replace->SetReplaceText("customers");
        QTest::mouseClick(replace->ReplaceAllBtn, Qt::LeftButton);
        EXPECT_EQ(c.memo->text(), "select id from customers") << c.memo->objectName().toStdString() << " " << c.key;
    }
    replace->hide();
}

// Works on one editor with both dialogs in turn. Unlike the list, the editor isn't searched round
// its ends, so the caret or selection set before each step decides which matches can be reached.
TEST_F(FindGui, FindAndReplaceInTheEditors)
{
    TForm1 form;
    openFiveReports(form);
    form.SetDesignTab(TDesignTab::DataSource);
    TwzSynEdit *memo = form.DSMemo;
    TFindDialog *find = form.Find().FindDlg();

    // Find in the editor: whole word and case, up and down, no wrap.
    memo->setText("Total total subtotal TOTAL");
    memo->setCursorPosition(0, 0);
    // Makes the editor the target of the find dialog; the calls of Find that follow each go on
    // from the match selected by the one before.
    form.Find().FindInMemo();
    find->SetFindText("total");
    find->SetWholeWord(true);
    find->Find();
    EXPECT_EQ(memo->selectedText(), "Total");
    find->Find();
    EXPECT_EQ(memo->selectedText(), "total");
    find->Find();
    // "subtotal" lies between the second and third match and is passed over because of whole word.
    EXPECT_EQ(memo->selectedText(), "TOTAL");
    find->Find();
    EXPECT_EQ(promptMessages(), QStringList({"String 'total' not found."}));
    find->SetMatchCase(true);
    find->SetDown(false);
    find->Find();
    int line = 0, index = 0;
    memo->getCursorPosition(&line, &index);
    EXPECT_EQ(memo->selectedText(), "total");
    // The text alone can't tell the word from the end of "subtotal". The word "total" covers 6 to
    // 11 and "subtotal" starts at 12, so an index below 12 means the right one.
    EXPECT_LT(index, 12);
    find->hide();

    TReplaceDialog *replace = form.Find().ReplaceDlg();
    // Starts each replacement from a known text and caret with no messages left, then presses
    // Replace or Replace All once. With Replace and no selection that first press only finds a
    // match, so callers that want a replacement set a selection and press again.
    const auto run = [&](const char *text, const char *what, const char *with, bool all, bool down, int caret) {
        prompts.clear();
        memo->setText(text);
        memo->setCursorPosition(0, caret);
        form.Find().ReplaceInMemo();
        EXPECT_TRUE(replace->isVisible());
        EXPECT_FALSE(find->isVisible());
        replace->SetFindText(what);
        replace->SetReplaceText(with);
        // Both buttons are set, so the direction of the previous run can't linger.
        replace->DownBtn->setChecked(down);
        replace->UpBtn->setChecked(!down);
        QTest::mouseClick(all ? replace->ReplaceAllBtn : replace->ReplaceBtn, Qt::LeftButton);
    };
    // Replace All: every later match once, past each replacement, with no
    // message at the end and one step to undo.
    const struct {
        const char *text;
        bool down;
        int caret;
        const char *expected;
    } all[] = {{"a b a c a", true, 0, "aa b aa c aa"},
               {"a b a c a", true, 1, "a b aa c aa"},
               {"a b a c a", false, 9, "aa b aa c aa"},
               {"a b a c a", false, 4, "aa b a c a"}};
    for (const auto &c : all) {
        // The matches lie at 0, 4 and 8. Down from caret 1 takes those at 4 and 8, while up from
        // caret 4 takes only the one at 0, since the one at 4 begins at the caret. The replacement
        // "aa" holds the search text, so a search that went back into it would never end.
        run(c.text, "a", "aa", true, c.down, c.caret);
        EXPECT_EQ(memo->text(), c.expected) << c.caret << (c.down ? " down" : " up");
        EXPECT_TRUE(prompts.isEmpty()) << c.caret;
    }
    // Undoes the last case of the table, which had given "aa b a c a". A case added after it would
    // change what is undone here.
    memo->undo();
    EXPECT_EQ(memo->text(), "a b a c a");
    EXPECT_EQ(form.Find().FLastReplaceText, "aa");
    EXPECT_TRUE(form.Find().FLastFindOptions.ReplaceAll);

    // Replace with a selection that is not the text only finds the next one;
    // the next Replace replaces it and finds none after it.
    run("cat dog cat", "cat", "cow", false, true, 0);
    // Selects "dog", which isn't the search text, so the next press must replace nothing and go on
    // to the "cat" at 8.
    memo->setSelection(0, 4, 0, 7);
    QTest::mouseClick(replace->ReplaceBtn, Qt::LeftButton);
    EXPECT_EQ(memo->text(), "cat dog cat");
    EXPECT_EQ(memo->selectedText(), "cat");
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    memo->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // Both words read "cat", so only the index shows that the second one was selected and not the
    // first.
    EXPECT_EQ(indexFrom, 8);
    QTest::mouseClick(replace->ReplaceBtn, Qt::LeftButton);
    EXPECT_EQ(memo->text(), "cat dog cow");
    EXPECT_EQ(promptMessages(), QStringList({"String 'cat' not found."}));
    // Case matters only with match case.
    run("Cat cat", "CAT", "x", false, true, 0);
    // Selects "Cat", which equals "CAT" when case is ignored, so this press replaces it.
    memo->setSelection(0, 0, 0, 3);
    QTest::mouseClick(replace->ReplaceBtn, Qt::LeftButton);
    EXPECT_EQ(memo->text(), "x cat");
    replace->MatchCaseBox->setChecked(true);
    // In "x cat" this selects "cat". With match case on it no longer equals "CAT", so the text
    // must stay as it is.
    memo->setSelection(0, 2, 0, 5);
    QTest::mouseClick(replace->ReplaceBtn, Qt::LeftButton);
    EXPECT_EQ(memo->text(), "x cat");
    replace->MatchCaseBox->setChecked(false);

    replace->SetFindText("orders");
    replace->SetReplaceText("customers");
    keep(replace, "replace-dialog");
    // An empty search text leaves the buttons off.
    replace->SetFindText(QString());
    EXPECT_FALSE(replace->ReplaceAllBtn->isEnabled());
    EXPECT_FALSE(replace->FindNextBtn->isEnabled());
    replace->hide();
}

// The word "figures" is on the page of q and in the description of r, but not in the list's row
// for q. A search that went to the list by mistake would therefore move the selection from q to r.
TEST_F(FindGui, FindNextWithThePreviewShowingSearchesItsPage)
{
    RegisterReportClasses();
    SetPrinterBackend(std::make_unique<tabulix::test::FakePrinterBackend>());
    // Takes the fake printer away however the test ends, also after a failed ASSERT. The form is
    // declared later and so destroyed earlier, while the fake is still in place.
    const auto restore = qScopeGuard([] { SetPrinterBackend(nullptr); });
    const QString folder = home.path("shown");
    QDir().mkpath(folder);
    {
        // The inner block ends the life of this report once it is saved; the window then loads its
        // own from the file. A list with one entry serves as data, so no database is needed.
        TWZReport report;
        report.ReportOptions()->SetDescription("Quarterly");
        report.DataOptions()->SetDataSourceType(rdstList);
        report.DataOptions()->DataList()->FromStringList({"one"});
        tabulix::test::showBands(report, {0});
        report.Bands[0]->SetOnFirstPage(true);
        tabulix::test::place<TWZLabel>(report.Bands[0], "Quarterly figures", 10);
        report.SaveToFile(folder + "/q.dtt");
    }
    tabulix::test::saveTemplate(folder + "/r.dtt", "Figures");
    TForm1 form;
    form.Settings.IntegratedPreview = true;
    form.ChangeDir(folder, "Shown", "Report files");
    form.show();
    form.Grid->SetRow(rowOf(form, "q"));
    // Kept to show below that neither Find Next nor Search Again moves the list while the preview
    // is open.
    const int row = form.Grid->Row();
    form.RunPreview();
    TPreviewFrm *preview = PreviewFrm();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->isVisible());

    TFindDialog *dialog = form.Find().FindDlg();
    // By the keys: a menu opened in the menu bar closes the preview.
    tabulix::test::pressKey(form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(dialog->isVisible());
    dialog->SetFindText("figures");
    QTest::mouseClick(dialog->FindNextBtn, Qt::LeftButton);
    // A filled rectangle shows that the text was found on the page.
    EXPECT_FALSE(preview->FFoundRect.isEmpty());
    EXPECT_EQ(form.Grid->Row(), row) << "the list is not searched";
    EXPECT_TRUE(prompts.isEmpty()) << promptMessages().join('\n').toStdString();
    // Search Again does nothing of its own while the preview shows.
    ASSERT_TRUE(form.Command(TForm1::TCommand::NFindRepNext)->isEnabled());
    tabulix::test::pressKey(form, Qt::Key_F3, Qt::ControlModifier);
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(form.Grid->Row(), row);

    // Without the preview the same search goes to the list.
    form.ClosePreview();
    dialog->Find();
    // The dialog and its text are unchanged; only closing the preview sends "figures" on to the
    // description of r.
    EXPECT_EQ(form.Grid->Cells(1, form.Grid->Row()).left(1), "r");
}

// The list holds R0, R1 and Stored in that order, and the window starts on R1, so that there is
// one neighbour on each side. Back and forward go by position in this list and not by what was
// visited: Stored can be reached although it was never chosen.
TEST_F(FindGui, BackAndForwardMoveAmongTheRepositories)
{
    const QString file = home.path("store.db");
    ASSERT_TRUE(tabulix::test::createSQLiteTable(file, "CREATE TABLE reports (ID INTEGER PRIMARY KEY, REPORT BLOB)"));
    TForm1 form;
    for (int i = 0; i < 2; ++i) {
        const QString folder = home.path(QStringLiteral("repos/r%1").arg(i));
        QDir().mkpath(folder);
        tabulix::test::saveTemplate(folder + QStringLiteral("/only%1.dtt").arg(i), QStringLiteral("Report %1").arg(i));
        form.ReportRepositoryList()->AddDirectory(folder, QStringLiteral("R%1").arg(i), QStringLiteral("F%1").arg(i),
                                                  false);
    }
    tabulix::test::addStoredRepository(*form.DBConnectionInfoList(), *form.ReportRepositoryList(), file, "ID");
    ASSERT_TRUE(form.SetRepository("R1"));
    // The middle place is needed for both buttons to be enabled and for each drop-down list to
    // hold exactly one item.
    ASSERT_EQ(form.ReportRepositoryList()->ItemIndex(), 1);
    // Shown, the window stays on the repository used last.
    form.Settings.LastRepository = "R1";
    form.show();
    QCoreApplication::processEvents();

    using C = TForm1::TCommand;
    auto *back = tabulix::test::namedPart<TwzPopupButton>(form, "BackBtn");
    auto *forward = tabulix::test::namedPart<TwzPopupButton>(form, "ForwardBtn");
    EXPECT_TRUE(form.Command(C::NBack)->isEnabled());
    EXPECT_TRUE(form.Command(C::NForward)->isEnabled());
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(back->toolTip(), "Back - R0");
    EXPECT_EQ(back->statusTip(), "F0001");
    EXPECT_EQ(forward->toolTip(), "Forward - Stored");
    EXPECT_EQ(forward->statusTip(), "Report store");
    keep(back->parentWidget(), "back-forward-buttons");

    // Each list holds the one repository on its side.
    const struct {
        TwzPopupButton *button;
        const char *name, *database;
        int image;
    } lists[] = {{forward, "Stored", "Report store", 23}, {back, "R0", "F0001", 38}};
    // Both buttons fill the menu that FoldersPopup returns. Back comes last on purpose, as its
    // menu is left open for the picture and the click that follow; the other order would choose
    // Stored.
    for (const auto &l : lists) {
        l.button->Popup();
        const QList<QAction *> items = form.BackForward().FoldersPopup()->actions();
        ASSERT_EQ(items.size(), 1) << l.name;
        auto *item = qobject_cast<TwzMenuItem *>(items[0]);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), l.name);
        EXPECT_EQ(item->statusTip(), l.database);
        EXPECT_EQ(item->ImageIndex(), l.image);
        EXPECT_FALSE(item->Bitmap().isNull());
    }
    ASSERT_TRUE(form.BackForward().FoldersPopup()->isVisible());
    keep(form.BackForward().FoldersPopup(), "back-drop-down");

    // Choosing the item switches as SetRepository does and loads its report.
    QMenu *popup = form.BackForward().FoldersPopup();
    // The click goes to the middle of the first item, worked out from the menu's own layout, so it
    // doesn't depend on font or style.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions()[0]).center());
    popup->hide();
    EXPECT_EQ(form.CurrentRepository()->Name(), "R0");
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Report 0");
    // R0 is the first in the list, so nothing lies behind it: the command and the button go off
    // and the hint loses its repository name.
    EXPECT_FALSE(form.Command(C::NBack)->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(back->toolTip(), "Back");
    EXPECT_EQ(forward->toolTip(), "Forward - R1");

    // A click on the button (not its arrow) goes forward at once.
    QTest::mouseClick(forward, Qt::LeftButton, {}, QPoint(4, forward->height() / 2));
    EXPECT_FALSE(form.BackForward().FoldersPopup()->isVisible());
    EXPECT_EQ(form.CurrentRepository()->Name(), "R1");
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Report 1");
    tabulix::test::clickCommand(form, C::NBack);
    EXPECT_EQ(form.CurrentRepository()->Name(), "R0");
}

namespace {

// The same searches on a real X server with a window manager, where
// top-level windows have frames.
class FindX11Gui : public FindGui {
protected:
    // The dialog's frame once the window manager has placed it.
    static QPoint placed(TFindDialog *dialog)
    {
        // This function returns a value, so it can only use EXPECT; ASSERT needs a function that
        // returns nothing.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // A window can be exposed before its final place and frame are known, so a short pause
        // lets them settle.
        QTest::qWait(200);
        // The frame's corner is taken, not that of the contents, so positions compare with the
        // title bar counted in.
        return dialog->frameGeometry().topLeft();
    }
};

} // namespace

// First closes and reopens the dialog twice and compares its place, then puts it over a row and
// searches for that row. All positions are in screen coordinates, because the dialog is a window
// of its own and the cell belongs to the grid.
TEST_F(FindX11Gui, TheFindDialogReopensWhereItWasAndKeepsOffTheRowFound)
{
    TForm1 form;
    openFiveReports(form);
    form.resize(900, 600);
    tabulix::test::showActive(&form);
    form.Grid->SetRow(rowOf(form, "a1"));
    form.Grid->setFocus();
    TFindDialog *dialog = form.Find().FindDlg();
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(dialog->isVisible());
    const QPoint first = placed(dialog);

    // Closed by Cancel or by Escape, it comes back where it was.
    for (const bool escape : {false, true}) {
        if (escape)
            QTest::keyClick(dialog->FindEdit, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }));
        // Closing the dialog need not give the focus back to the main window, so it is made active
        // again before the shortcut is sent.
        tabulix::test::showActive(&form);
        form.Grid->setFocus();
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(placed(dialog), first) << (escape ? "after Escape" : "after Cancel");
    }

    // Standing over the row it finds, it moves off it, title bar included.
    const int target = rowOf(form, "a4");
    const QRect cell = form.Grid->CellRect(1, target);
    const QPoint cellTop = form.Grid->viewport()->mapToGlobal(cell.topLeft());
    // For a window, move places the frame. Starting 10 pixels above the cell, at its left edge, it
    // reaches down over it.
    dialog->move(cellTop.x(), cellTop.y() - 10);
    placed(dialog);
    // Checks the starting position: if the dialog didn't cover the cell now, finding it clear of
    // the cell later would prove nothing.
    ASSERT_TRUE(dialog->frameGeometry().intersects(QRect(cellTop, cell.size())));
    dialog->FindEdit->selectAll();
    QTest::keyClicks(dialog->FindEdit, "levels");
    QTest::mouseClick(dialog->FindNextBtn, Qt::LeftButton);
    ASSERT_EQ(form.Grid->Row(), target);
    placed(dialog);
    // The cell's place is asked for again, since selecting the row may have scrolled the grid;
    // only its size is reused.
    const QRect hit(form.Grid->viewport()->mapToGlobal(form.Grid->CellRect(1, target).topLeft()), cell.size());
    EXPECT_FALSE(dialog->frameGeometry().intersects(hit));
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "find-dialog-off-the-row");
}
