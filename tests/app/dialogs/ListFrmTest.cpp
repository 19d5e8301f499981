// The list editor: variable lines added and changed through the input
// dialog with their names checked, lines from the clipboard, deleting,
// moving and copying, the collapsed pick form, the tool bar's height and
// what ShowListDialog hands back.
#include "app/dialogs/ListFrm.h"
#include "app/dialogs/EnterFrm.h"
#include "platform/rtl/StringList.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Exercises the list editor through its real input dialog, keys and buttons. A test first queues
// its answers with answerItem, then triggers the edit with ChangeItem, a key or a double click;
// that call returns once the input dialog has closed, so Lines, the highlighted row and the
// recorded prompts can be checked straight after it. Prompts pile up over a test, so they are
// cleared wherever a count must cover one step. The last test runs the whole editor through
// ShowListDialog.
class ListFrmGui : public DialogGuiTest {};

// The old text is removed first, so the typed keys replace it instead of being inserted into it.
void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// The point is in viewport coordinates, so mouse events using it must be sent to the list's
// viewport, not to the list. The row must exist, as item() gives null outside the range.
QPoint rowCentre(QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

void clickRow(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
}

// Answers the input dialog with each text in turn until one is accepted,
// recording what the dialog started with; the last answer may be Cancel
// (an empty text).
void answerItem(QStringList answers, QString *started = nullptr, bool *updating = nullptr)
{
    // The handler runs later, when the dialog appears. The answers are copied into it, but started
    // and updating are plain pointers, so their targets must live until the edit has returned.
    whenShown<TEnterFrm>([answers, started, updating](TEnterFrm *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "List item");
        EXPECT_EQ(dialog->Label1->text(), "Text:");
        // Read before anything is typed, as retype would overwrite the proposed text.
        if (started)
            *started = dialog->Edit1->text();
        if (updating)
            *updating = dialog->UpdatingListItem;
        for (const QString &answer : answers) {
            if (answer.isEmpty()) {
                QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
                return;
            }
            retype(dialog->Edit1, answer);
            QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
            // OK hides the dialog when the text is accepted. If it is still visible the text was
            // refused, and the next answer is tried: with "my var = x" then "price = 10" the loop
            // goes round twice.
            if (!dialog->isVisible())
                return;
            EXPECT_EQ(QApplication::focusWidget(), dialog->Edit1) << "refused text keeps the focus";
        }
        // With the answers used up, the dialog is closed by force so that the waiting call returns
        // and the test fails instead of hanging.
        ADD_FAILURE() << "the input dialog is still open";
        dialog->reject();
    });
}

} // namespace

TEST_F(ListFrmGui, NewVariablesStartWithTheFirstFreeName)
{
    TListFrm editor;
    editor.IsVariables = true;
    showActive(&editor);
    QString started;
    // The single empty answer cancels at once; the test wants just the proposed text.
    answerItem({""}, &started);
    editor.ChangeItem(QString());
    EXPECT_EQ(started, "VAR1=");
    EXPECT_TRUE(editor.Lines().isEmpty()) << "Cancel adds nothing";

    // With VAR1 and VAR2 taken, the proposal moves on to VAR3.
    editor.SetLines({"VAR1=1", "VAR2=2"});
    answerItem({""}, &started);
    editor.ChangeItem(QString());
    EXPECT_EQ(started, "VAR3=");
}

TEST_F(ListFrmGui, VariableLinesAreCheckedAndNormalised)
{
    TListFrm editor;
    editor.IsVariables = true;
    editor.SetLines({"TOTAL=0"});
    showActive(&editor);

    // A blank inside the name is refused; the name is then upper-cased and
    // the value after "=" kept as typed.
    bool updating = true;
    answerItem({"my var = x", "price = 10"}, nullptr, &updating);
    editor.ChangeItem(QString());
    EXPECT_FALSE(updating);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Invalid variable name: 'MY VAR'.");
    EXPECT_EQ(prompts[0].HelpTopic, "rvariables");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    // "price = 10" is split at "=": the name loses its blank and is upper-cased, while the blank
    // before 10 belongs to the value and stays.
    EXPECT_EQ(editor.Lines(), (QStringList{"TOTAL=0", "PRICE= 10"}));
    EXPECT_EQ(editor.ListBox1->currentRow(), 1) << "the new line is highlighted";
    EXPECT_TRUE(editor.OkBtn->isEnabled());

    // A name the list has already is refused for a new line ...
    prompts.clear();
    // "total" clashes with "TOTAL" because names are compared after upper-casing. The empty answer
    // then cancels, since the refused dialog stays open.
    answerItem({"total=5", ""});
    editor.ChangeItem(QString());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Invalid variable name: 'TOTAL'.");

    // ... but a line changed without changing its name is accepted.
    prompts.clear();
    // The previous addition left row 1 highlighted. The changed text replaces the highlighted
    // line, so row 0 has to be chosen first.
    editor.ListBox1->setCurrentRow(0);
    QString started;
    answerItem({" total =7"}, &started, &updating);
    editor.ChangeItem(editor.ListBox1->currentItem()->text());
    EXPECT_EQ(started, "TOTAL=0");
    EXPECT_TRUE(updating);
    EXPECT_TRUE(prompts.isEmpty());
    // Blanks on both sides of the name in " total =7" are gone, and the line keeps its place in
    // the list.
    EXPECT_EQ(editor.Lines(), (QStringList{"TOTAL=7", "PRICE= 10"}));
    // Changed into the name of another line, it is refused.
    answerItem({"PRICE=1", ""});
    editor.ChangeItem(editor.ListBox1->currentItem()->text());
    // The accepted change before this raised no prompt, so the one counted here belongs to PRICE.
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(editor.Lines(), (QStringList{"TOTAL=7", "PRICE= 10"}));
}

TEST_F(ListFrmGui, InsAddsAndADoubleClickChangesALine)
{
    TListFrm editor;
    editor.SetLines({"first"});
    showActive(&editor);
    // A filled start value makes the empty text below prove that the dialog really opened and was
    // read.
    QString started = "unset";
    answerItem({"second"}, &started);
    QTest::keyClick(editor.ListBox1, Qt::Key_Insert);
    EXPECT_TRUE(started.isEmpty()) << "outside variables mode a new line starts empty";
    EXPECT_EQ(editor.Lines(), (QStringList{"first", "second"}));

    answerItem({"changed"}, &started);
    doubleClick(editor.ListBox1->viewport(), rowCentre(editor.ListBox1, 0));
    EXPECT_EQ(started, "first");
    EXPECT_EQ(editor.Lines(), (QStringList{"changed", "second"}));
    EXPECT_TRUE(editor.isVisible()) << "expanded, a double click edits rather than picks";
}

TEST_F(ListFrmGui, ClipboardLinesAreAddedUntilAnInvalidName)
{
    // In variables mode the first bad name ends the paste: "rate=2" stays, "last=3" is never
    // reached and the count is 1. Blank lines are skipped without being counted. Lines lose their
    // outer blanks but are otherwise kept as they are, so "rate" stays in lower case and "B = 2"
    // keeps its inner blanks, unlike a line typed into the dialog.
    const struct {
        bool variables;
        QString clipboard;
        QStringList lines;
        QStringList messages;
    } cases[] = {
        {true,
         "rate=2\r\nbad name=1\r\nlast=3\r\n",
         {"rate=2"},
         {"Invalid variable name: 'BAD NAME'.", "1 item(s) added."}},
        {true, "A=1\r\n\r\n   B = 2", {"A=1", "B = 2"}, {"2 item(s) added."}},
        // Other programs end their lines with a line feed alone.
        {false, "  first \nsecond\n\n  third  \n", {"first", "second", "third"}, {"3 item(s) added."}},
    };
    for (const auto &c : cases) {
        prompts.clear();
        // A new editor for each case, so the lines and the count start from nothing.
        TListFrm editor;
        editor.IsVariables = c.variables;
        showActive(&editor);
        QApplication::clipboard()->setText(c.clipboard);
        QTest::keyClick(editor.ListBox1, Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(editor.Lines(), c.lines) << c.clipboard.toStdString();
        QStringList messages;
        for (const TPromptRequest &request : prompts)
            messages << request.Message;
        EXPECT_EQ(messages, c.messages);
        // The count comes last, after any complaint about a name, and has the information icon
        // even when the paste was cut short.
        EXPECT_EQ(prompts.last().Icon, MB_ICONINFORMATION);
        // The highlight goes to the first line added, not the last: three lines pasted into an
        // empty list still give row 0.
        EXPECT_EQ(editor.ListBox1->currentRow(), 0);
    }
}

TEST_F(ListFrmGui, DeleteAndMoveKeepALineHighlighted)
{
    TListFrm editor;
    editor.SetLines({"a", "b", "c", "d"});
    showActive(&editor);
    // No row is highlighted yet, so there is nothing for these buttons to act on.
    EXPECT_FALSE(editor.DelBtn->isEnabled());
    EXPECT_FALSE(editor.UpBtn->isEnabled());
    EXPECT_FALSE(editor.DownBtn->isEnabled());

    // Up needs a line above and Down one below, so of the four rows 0 to 3 the two ends each lose
    // one direction.
    const struct {
        int row;
        bool up, down;
    } states[] = {{0, false, true}, {1, true, true}, {3, true, false}};
    for (const auto &s : states) {
        clickRow(editor.ListBox1, s.row);
        EXPECT_TRUE(editor.DelBtn->isEnabled()) << s.row;
        EXPECT_EQ(editor.UpBtn->isEnabled(), s.up) << s.row;
        EXPECT_EQ(editor.DownBtn->isEnabled(), s.down) << s.row;
    }

    clickRow(editor.ListBox1, 1);
    QTest::mouseClick(editor.DownBtn, Qt::LeftButton);
    EXPECT_EQ(editor.Lines(), (QStringList{"a", "c", "b", "d"}));
    // The highlight travels with the moved line, which lets the next click carry "b" on from row 2
    // to row 3 without choosing it again.
    EXPECT_EQ(editor.ListBox1->currentRow(), 2);
    QTest::mouseClick(editor.DownBtn, Qt::LeftButton);
    EXPECT_EQ(editor.Lines(), (QStringList{"a", "c", "d", "b"}));
    EXPECT_FALSE(editor.DownBtn->isEnabled()) << "the last line goes no further";
    QTest::mouseClick(editor.UpBtn, Qt::LeftButton);
    EXPECT_EQ(editor.Lines(), (QStringList{"a", "c", "b", "d"}));
    EXPECT_TRUE(editor.DownBtn->isEnabled());

    // Delete highlights the line that takes the place, or the new last one.
    clickRow(editor.ListBox1, 1);
    QTest::keyClick(editor.ListBox1, Qt::Key_Delete);
    EXPECT_EQ(editor.Lines(), (QStringList{"a", "b", "d"}));
    // Row 1 held "c" and now holds "b": the index stays while the lines below move up. Deleting
    // the last line, as next, has to step the index back from 2 to 1.
    EXPECT_EQ(editor.ListBox1->currentRow(), 1);
    clickRow(editor.ListBox1, 2);
    QTest::mouseClick(editor.DelBtn, Qt::LeftButton);
    EXPECT_EQ(editor.Lines(), (QStringList{"a", "b"}));
    EXPECT_EQ(editor.ListBox1->currentRow(), 1);
    EXPECT_FALSE(editor.DownBtn->isEnabled());
    EXPECT_TRUE(editor.UpBtn->isEnabled());

    QTest::mouseClick(editor.CopyBtn, Qt::LeftButton);
    // The whole list is copied although just "b" is highlighted, and each line, the last included,
    // ends in a carriage return and line feed.
    EXPECT_EQ(QApplication::clipboard()->text(), "a\r\nb\r\n");
    keepArtefact(grabImage(&editor), "dialogs", "list-editor");
}

TEST_F(ListFrmGui, CollapsedItPicksALineAndEditsNothing)
{
    TListFrm editor;
    editor.SetLines({"one", "two"});
    // Taken before collapsing, as both the smaller size and the restored one are measured against
    // it.
    const QSize expanded = editor.size();
    editor.SetExpanded(false);
    const int bar = editor.ToolBar->height();
    EXPECT_EQ(editor.size(), QSize(expanded.width(), expanded.height() - bar));
    // isVisibleTo asks whether the bar would show along with its dialog. The dialog is not shown
    // yet, so isVisible would be false in either state.
    EXPECT_FALSE(editor.ToolBar->isVisibleTo(&editor));
    editor.SetExpanded(false);
    EXPECT_EQ(editor.size().height(), expanded.height() - bar) << "the same value again changes nothing";
    showActive(&editor);
    EXPECT_EQ(editor.Label1->y(), 8);
    keepArtefact(grabImage(&editor), "dialogs", "list-editor-collapsed");

    // Gives Ctrl+Ins a line it could paste, so the unchanged list below shows that the key is
    // ignored rather than that the clipboard was empty.
    QApplication::clipboard()->setText("three\n");
    clickRow(editor.ListBox1, 0);
    for (auto modifiers : {Qt::NoModifier, Qt::ControlModifier})
        QTest::keyClick(editor.ListBox1, Qt::Key_Insert, modifiers);
    QTest::keyClick(editor.ListBox1, Qt::Key_Delete);
    EXPECT_EQ(editor.Lines(), (QStringList{"one", "two"}));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(editor.findChild<TEnterFrm *>());

    // Collapsed, a double click accepts the dialog instead of editing, and the caller learns the
    // choice from the highlighted row.
    doubleClick(editor.ListBox1->viewport(), rowCentre(editor.ListBox1, 1));
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), mrOk);
    EXPECT_EQ(editor.ListBox1->currentRow(), 1);

    // Expanding gives back exactly the height that collapsing took, and the label moves down by
    // the height of the bar.
    editor.SetExpanded(true);
    EXPECT_EQ(editor.size(), expanded);
    EXPECT_EQ(editor.Label1->y(), 8 + bar);
}

TEST_F(ListFrmGui, ShowListDialogHandsTheLinesBackOnlyOnOk)
{
    TStringList list;
    list.FromStringList({"x", "y"});
    // Cancel runs first and must leave "x" and "y" for the OK pass, whose handler expects the same
    // starting lines. The deletion is made in both passes, so it must work on the editor's own
    // lines until OK.
    for (const bool ok : {false, true}) {
        whenShown<TListFrm>([ok](TListFrm *editor) {
            EXPECT_EQ(editor->windowTitle(), "Possible values");
            EXPECT_EQ(editor->Label1->text(), "Values:");
            EXPECT_EQ(editor->Lines(), (QStringList{"x", "y"}));
            // OK is disabled until a row is highlighted, so the click on row 0 is needed for the
            // OK pass as well as for the deletion.
            EXPECT_FALSE(editor->OkBtn->isEnabled());
            clickRow(editor->ListBox1, 0);
            EXPECT_TRUE(editor->OkBtn->isEnabled());
            QTest::keyClick(editor->ListBox1, Qt::Key_Delete);
            QTest::mouseClick(ok ? editor->OkBtn : editor->CancelBtn, Qt::LeftButton);
        });
        EXPECT_EQ(ShowListDialog(nullptr, "Possible values", "Values:", true, list), ok);
        EXPECT_EQ(list.ToStringList(), ok ? QStringList{"y"} : (QStringList{"x", "y"}));
    }
    // Unattended, the seam answers and the list stays.
    dialogAnswer = IDOK;
    // The prepared OK comes back as true with the list untouched, so true does not by itself mean
    // that the lines have changed.
    EXPECT_TRUE(ShowListDialog(nullptr, "Possible values", "Values:", true, list));
    EXPECT_EQ(list.ToStringList(), QStringList{"y"});
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.last().Dialog, "ListDialog");
}
