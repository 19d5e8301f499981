// The password dialog: the exact check, the caller's own check, a new
// password typed twice, the explanation, help, and the seam's answers.
#include "app/dialogs/Password.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Each test types into a TPassFrm and reads what came of it from shared test state: prompts holds
// the messages the dialog raised, dialogs the runs asked through the seam, and dialogAnswer makes
// the seam answer in place of a window. The first tests show the form themselves, while the last
// goes through ShowPasswordDialog and has to plan its typing before the call.
class PasswordGui : public DialogGuiTest {};

// Types into the field(s) and presses Enter in the first one.
void submit(TPassFrm &dialog, const QString &first, const QString &second = QString())
{
    // Both fields are emptied first, since a refused attempt leaves the dialog open and a second
    // submit would otherwise add to the old text.
    dialog.Edit1->clear();
    dialog.Edit2->clear();
    // With the default empty second argument this types nothing, so the same helper serves the
    // modes with one field and with two.
    QTest::keyClicks(dialog.Edit2, second);
    QTest::keyClicks(dialog.Edit1, first);
    dialog.Edit1->setFocus();
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
}

} // namespace

TEST_F(PasswordGui, CheckModeComparesExactly)
{
    // The refused entries differ from "Secret" by case, by one trailing space or by being empty,
    // so folding case or trimming in the comparison would fail here.
    const struct {
        QString typed;
        bool accepted;
    } cases[] = {{"secret", false}, {"SECRET", false}, {"Secret ", false}, {"", false}, {"Secret", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TPassFrm dialog;
        dialog.FPsw = QStringLiteral("Secret");
        showActive(&dialog);
        // Each refusal adds one prompt; without this the second case would find two where exactly
        // one is expected.
        prompts.clear();
        submit(dialog, c.typed);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.result(), int(mrOk));
            EXPECT_TRUE(prompts.isEmpty());
        } else {
            // An ASSERT, because prompts[0] is read next and must exist.
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_EQ(prompts[0].Message, "Incorrect password.");
            EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
            EXPECT_EQ(QApplication::focusWidget(), dialog.Edit1);
        }
    }
}

TEST_F(PasswordGui, TheCallersCheckDecidesInsteadOfTheStoredPassword)
{
    TPassFrm dialog;
    // Typing this very text is refused below, which shows that FPsw is not consulted once
    // CheckPassword is set.
    dialog.FPsw = QStringLiteral("stored");
    QStringList asked;
    dialog.CheckPassword = [&asked](const QString &typed) {
        asked << typed;
        return typed == "hashed-right";
    };
    showActive(&dialog);
    submit(dialog, QStringLiteral("stored"));
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Incorrect password.");
    submit(dialog, QStringLiteral("hashed-right"));
    EXPECT_FALSE(dialog.isVisible());
    // One call per Enter, in order and with the text as typed; a second call for the same attempt
    // would show up as an extra entry.
    EXPECT_EQ(asked, (QStringList{"stored", "hashed-right"}));
}

TEST_F(PasswordGui, NewPasswordModeWantsTwoEqualEntries)
{
    TPassFrm dialog;
    dialog.AskNewPassword();
    dialog.SetExplanation(QStringLiteral("Report editing has been blocked. In order to unblock it you must enter "
                                         "password."));
    showActive(&dialog);
    EXPECT_TRUE(dialog.Edit2->isVisible());
    EXPECT_TRUE(dialog.Label3->isVisible());
    EXPECT_EQ(dialog.Label2->text(), "Confirm password:");
    EXPECT_EQ(dialog.Edit1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.Edit2->echoMode(), QLineEdit::Password);
    keepArtefact(grabImage(&dialog), "dialogs", "password-new");
    // The two entries differ only in case, so the confirmation is case-sensitive too.
    submit(dialog, QStringLiteral("one"), QStringLiteral("One"));
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Passwords are not identical.");
    EXPECT_EQ(QApplication::focusWidget(), dialog.Edit1);
    submit(dialog, QStringLiteral("one"), QStringLiteral("one"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(mrOk));
}

TEST_F(PasswordGui, LooksAndHelp)
{
    HelpRecorder help;
    TPassFrm dialog;
    showActive(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Password");
    EXPECT_EQ(dialog.Label1->text(), "Password:");
    EXPECT_FALSE(dialog.Edit2->isVisible());
    EXPECT_FALSE(dialog.Label3->isVisible());
    EXPECT_EQ(dialog.size(), QSize(347, 192));
    EXPECT_EQ(QApplication::focusWidget(), dialog.Edit1);
    // The key picture is drawn at the top left.
    const QImage picture = grabImage(&dialog);
    // The square has 1024 pixels; asking for more than 40 in this colour proves the picture is
    // there without fixing its exact drawing.
    EXPECT_GT(countPixels(picture, QRect(8, 8, 32, 32), qRgb(0xf0, 0xc0, 0x30)), 40);
    keepArtefact(picture, "dialogs", "password");
    QTest::keyClick(dialog.Edit1, Qt::Key_F1);
    QTest::mouseClick(dialog.HelpBtn, Qt::LeftButton);
    // F1 and the button each ask for help once, and both lead to the same topic.
    EXPECT_EQ(help.topics, (QStringList{"service-functions", "service-functions"}));
}

TEST_F(PasswordGui, ShowPasswordDialogGivesWhatTheCheckAccepted)
{
    const auto check = [](const QString &typed) { return typed == "Right"; };
    QString password = QStringLiteral("before");
    // The typing is registered before the call because ShowPasswordDialog does not return until
    // its dialog is closed.
    whenShown<TPassFrm>([](TPassFrm *dialog) {
        QTest::keyClicks(dialog->Edit1, QStringLiteral("Right"));
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
    });
    EXPECT_TRUE(ShowPasswordDialog(check, password));
    EXPECT_EQ(password, "Right");

    whenShown<TPassFrm>([](TPassFrm *dialog) { QTest::keyClick(dialog->Edit1, Qt::Key_Escape); });
    // Set back from "Right", so that the check after Escape can tell an untouched password from
    // one written again.
    password = QStringLiteral("before");
    EXPECT_FALSE(ShowPasswordDialog(check, password));
    EXPECT_EQ(password, "before");

    // The seam's answer types nothing, so it opens nothing.
    for (int answer : {IDOK, IDCANCEL}) {
        dialogAnswer = answer;
        // Emptied so that each answer is matched with exactly one request. Even IDOK gives false,
        // and the password stays "before".
        dialogs.clear();
        EXPECT_FALSE(ShowPasswordDialog(check, password));
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].Dialog, "Password");
        EXPECT_EQ(dialogs[0].Message, "Password:");
    }
    EXPECT_EQ(password, "before");
}
