// The input dialog: when OK is enabled in its one- and two-line forms,
// prohibited values, the length limit, the two-line size at two screen
// resolutions, the caller's check, and the value and rename questions.
#include "app/dialogs/EnterFrm.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Works on TEnterFrm in two ways. Some tests build the dialog themselves and show it without its
// modal loop, so they can type and look at its state step by step. The others call
// ShowRenameDialogChecked, ShowRenameDialog or ShowEnterValueDialog, which return only when the
// dialog closes; there whenShown has to be armed before the call, and its function types and
// clicks from inside the dialog's loop. The base fixture answers message boxes and records them in
// prompts, so a refused value never blocks a test.
class EnterFrmGui : public DialogGuiTest {};

// Key clicks insert at the cursor, so the old text is selected and deleted first. An empty text
// just leaves the box empty.
void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST_F(EnterFrmGui, RenamingWantsAnotherNameOfTheSameKind)
{
    TEnterFrm dialog;
    dialog.Prepare(true);
    dialog.Edit1->setText(QStringLiteral("report.dtt"));
    dialog.MakeFirstReadOnly();
    showActive(&dialog);
    // The old name is refused in any case, and so is another extension. A name without an
    // extension passes, and "sales.DTT" shows that the extension too is compared without regard to
    // case.
    const struct {
        QString typed;
        bool enabled;
    } cases[] = {
        {"report.dtt", false}, {"REPORT.DTT", false}, {"", false},          {"sales", true},
        {"sales.dtt", true},   {"sales.DTT", true},   {"sales.txt", false},
    };
    for (const auto &c : cases) {
        // One dialog serves the whole table, so OK has to switch both on and off as the text
        // changes.
        retype(dialog.Edit2, c.typed);
        EXPECT_EQ(dialog.OkBtn->isEnabled(), c.enabled) << c.typed.toStdString();
    }
    EXPECT_TRUE(dialog.Edit1->isReadOnly());
    EXPECT_EQ(dialog.Edit1->focusPolicy(), Qt::NoFocus) << "Tab skips the old name";
    EXPECT_EQ(dialog.Edit1->palette().color(QPalette::Base), dialog.Edit1->palette().color(QPalette::Button));
}

TEST_F(EnterFrmGui, OneOrTwoLinesWantEveryShownLineFilled)
{
    TEnterFrm one;
    showActive(&one);
    EXPECT_FALSE(one.OkBtn->isEnabled());
    QTest::keyClicks(one.Edit1, QStringLiteral("x"));
    EXPECT_TRUE(one.OkBtn->isEnabled());
    // The second line is empty here too, but as it is not shown it does not hold OK back.
    EXPECT_FALSE(one.Edit2->isVisible());

    TEnterFrm two;
    two.Prepare(true);
    showActive(&two);
    QTest::keyClicks(two.Edit1, QStringLiteral("x"));
    EXPECT_FALSE(two.OkBtn->isEnabled());
    QTest::keyClicks(two.Edit2, QStringLiteral("y"));
    EXPECT_TRUE(two.OkBtn->isEnabled());
}

TEST_F(EnterFrmGui, TheTwoLineSizeFollowsTheScreen)
{
    // The sizes grow with the resolution: 144 / 96 is 1.5, so the button top 108 becomes 162, and
    // the height 141 becomes 211.5, expected as 212.
    const struct {
        double ppi;
        int height;
        int buttonTop;
    } cases[] = {{96, 141, 108}, {144, 212, 162}};
    for (const auto &c : cases) {
        TEnterFrm dialog;
        // The resolution has to be set before Prepare, which works out the two-line size from it.
        dialog.PixelsPerInch = c.ppi;
        const QSize before = dialog.size();
        dialog.Prepare(false);
        EXPECT_EQ(dialog.size(), before) << "one line changes nothing";
        // The dialog is never shown in this test, so isVisible would be false for its children
        // whatever Prepare did; isVisibleTo tells whether they would show with it.
        EXPECT_FALSE(dialog.Edit2->isVisibleTo(&dialog));
        dialog.Prepare(true);
        EXPECT_EQ(dialog.height(), c.height);
        EXPECT_EQ(dialog.OkBtn->y(), c.buttonTop);
        EXPECT_EQ(dialog.CancelBtn->y(), c.buttonTop);
        EXPECT_TRUE(dialog.Edit2->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.Label2->isVisibleTo(&dialog));
    }
}

TEST_F(EnterFrmGui, ProhibitedValuesAreRefusedInAnyCase)
{
    QString result = QStringLiteral("untouched");
    QStringList seen;
    whenShown<TEnterFrm>([this, &seen](TEnterFrm *dialog) {
        EXPECT_EQ(dialog->Edit2->maxLength(), 8);
        // End drops any selection, so the digits are added to "Sales" and do not replace it. Five
        // letters leave room for three of the ten digits under the limit of 8.
        QTest::keyClick(dialog->Edit2, Qt::Key_End);
        QTest::keyClicks(dialog->Edit2, QStringLiteral("0123456789"));
        EXPECT_EQ(dialog->Edit2->text(), "Sales012") << "typing stops at the limit";
        // With its two blanks this is exactly 8 characters, so the limit cuts nothing. The name
        // matches "Orders" once trimmed and compared without case, and the message quotes the
        // trimmed text.
        retype(dialog->Edit2, QStringLiteral(" ORDERS "));
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dialog->Edit2);
        for (const TPromptRequest &request : prompts)
            seen << request.Message;
        keepArtefact(grabImage(dialog), "dialogs", "rename");
        retype(dialog->Edit2, QStringLiteral("Invoices"));
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowRenameDialogChecked(nullptr, QStringLiteral("Renaming"), QStringLiteral("Old name:"),
                                        QStringLiteral("New name:"), {QStringLiteral("Orders")},
                                        QStringLiteral("The name '%s' is in use."), 8, QStringLiteral("Sales"),
                                        result));
    // A single message shows that "Invoices", also 8 characters long, was taken without a
    // question.
    EXPECT_EQ(seen, QStringList({"The name 'ORDERS' is in use."}));
    EXPECT_EQ(result, "Invoices");

    // Cancelled, the result stays.
    result = QStringLiteral("untouched");
    whenShown<TEnterFrm>([](TEnterFrm *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(ShowRenameDialogChecked(nullptr, QStringLiteral("Renaming"), QStringLiteral("Old name:"),
                                         QStringLiteral("New name:"), {}, QString(), 0, QStringLiteral("Sales"),
                                         result));
    EXPECT_EQ(result, "untouched");
}

TEST_F(EnterFrmGui, RenameDialogGivesTheNewNameOrNothing)
{
    whenShown<TEnterFrm>([](TEnterFrm *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Renaming file");
        EXPECT_EQ(dialog->Label1->text(), "Old name:");
        EXPECT_EQ(dialog->Edit1->text(), "report");
        EXPECT_EQ(dialog->Edit2->text(), "report");
        retype(dialog->Edit2, QStringLiteral("sales"));
        QTest::keyClick(dialog->Edit2, Qt::Key_Return);
    });
    EXPECT_EQ(ShowRenameDialog(nullptr, QStringLiteral("Old name:"), QStringLiteral("New name:"),
                               QStringLiteral("Renaming file"), QStringLiteral("report"), QStringLiteral("report")),
              "sales");
    whenShown<TEnterFrm>([](TEnterFrm *dialog) { QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton); });
    // A cancelled dialog gives an empty string, not the old name, which is how a caller tells the
    // two apart.
    EXPECT_EQ(ShowRenameDialog(nullptr, QStringLiteral("Old name:"), QStringLiteral("New name:"),
                               QStringLiteral("Renaming file"), QStringLiteral("report"), QStringLiteral("report")),
              QString());
}

TEST_F(EnterFrmGui, TheCallersCheckKeepsTheDialogOpen)
{
    TEnterFrm dialog;
    QList<bool> updating;
    // The check returns the message to show, or an empty string to accept. It looks at the part
    // before the first "=": "my var = x" gives "my var", which holds a blank and is refused, while
    // "PRICE= 10" gives "PRICE" and the blank after the sign does not matter.
    dialog.CheckText = [&updating](const QString &Text, bool Updating) {
        updating << Updating;
        return Text.section('=', 0, 0).trimmed().contains(' ') ? QStringLiteral("Invalid variable name: 'MY VAR'.")
                                                               : QString();
    };
    dialog.UpdatingListItem = true;
    showActive(&dialog);
    QTest::keyClicks(dialog.Edit1, QStringLiteral("my var = x"));
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Invalid variable name: 'MY VAR'.");
    EXPECT_EQ(prompts[0].HelpTopic, "rvariables");
    retype(dialog.Edit1, QStringLiteral("PRICE= 10"));
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Two entries for two clicks on OK: the check does not run while the text is typed, and it is
    // passed the value of UpdatingListItem each time.
    EXPECT_EQ(updating, QList<bool>({true, true}));
}

TEST_F(EnterFrmGui, AValueIsAskedWithItsLabel)
{
    QString value = QStringLiteral("North");
    whenShown<TEnterFrm>([](TEnterFrm *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Value required.");
        EXPECT_EQ(dialog->Label1->text(), "<<REGION>> :");
        EXPECT_EQ(dialog->Edit1->text(), "North");
        // The value handed in already fills the line, so OK can be pressed without typing.
        EXPECT_TRUE(dialog->OkBtn->isEnabled());
        keepArtefact(grabImage(dialog), "dialogs", "enter-value");
        retype(dialog->Edit1, QStringLiteral("South"));
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
    });
    EXPECT_TRUE(ShowEnterValueDialog(QStringLiteral("Value required."), QStringLiteral("<<REGION>> :"), value));
    EXPECT_EQ(value, "South");

    // The seam answers in its place and the value stays.
    for (int answer : {IDOK, IDCANCEL}) {
        // With an answer set, the fixture's handler replies before the dialog runs, so no
        // whenShown is needed. Nothing is typed, and the value stays even when the answer is OK.
        dialogAnswer = answer;
        dialogs.clear();
        EXPECT_EQ(ShowEnterValueDialog(QStringLiteral("Value required."), QStringLiteral("<<REGION>> :"), value),
                  answer == IDOK);
        EXPECT_EQ(value, "South");
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].Dialog, "EnterValue");
        EXPECT_EQ(dialogs[0].Message, "<<REGION>> :");
    }
}
