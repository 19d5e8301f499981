// The database login: the error of the previous attempt above the boxes,
// copying it, the focus, the owner it stays above, and the round trip of
// its values.
#include "app/dialogs/LoginFrm.h"
#include "platform/os/Clipboard.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "wzcommon/controls/wzButton.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class LoginFrmGui : public DialogGuiTest {};

} // namespace

TEST_F(LoginFrmGui, ErrorOfThePreviousAttemptShowsAboveTheBoxesAndIsCopied)
{
    struct Case {
        const char *name;
        QString error;
        QString message;
    } cases[] = {
        {"oracle-login", "[FireDAC][Phys][Ora] ORA-01017: invalid username/password; logon denied",
         "Database opening error.\nPlease check your user name and password."},
        {"password-word", "FATAL:  password authentication failed for user \"report\"",
         "Database opening error.\nPlease check your user name and password."},
        {"network", "[FireDAC][Phys][PG] could not connect to server: Connection refused",
         "Database opening error.\nMessage:\n\n[PG] could not connect to server: Connection refused"},
        // The words are looked for as written: "Password" is not "password".
        {"capital-password", "Password file is locked", "Database opening error.\nMessage:\n\nPassword file is locked"},
        // The program's own reason for asking is not taken for a wrong password.
        {"saved-password-withheld",
         "ConErr-00004: The saved password was not sent to 127.0.0.1:5999 (database \"sales\"): it was saved for "
         "another server, port, database or user.",
         "Database opening error.\nMessage:\n\nConErr-00004: The saved password was not sent to 127.0.0.1:5999 "
         "(database \"sales\"): it was saved for another server, port, database or user."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLoginFrm dialog;
        dialog.LastError = c.error;
        dialog.Label4->setText(QStringLiteral("Sales (PostgreSQL)"));
        dialog.Edit1->setText(QStringLiteral("report"));
        const int plainHeight = dialog.height();
        showActive(&dialog);

        EXPECT_EQ(dialog.Label5->text(), c.message);
        ASSERT_TRUE(dialog.Label5->isVisible());
        ASSERT_TRUE(dialog.CopyBtn->isVisible());
        const int labelHeight = dialog.Label5->height();
        EXPECT_GE(labelHeight, dialog.Label5->heightForWidth(dialog.Label5->width()));
        EXPECT_EQ(dialog.height(), plainHeight + labelHeight + 24);
        EXPECT_EQ(dialog.InputPanel->y(), labelHeight + 16);
        // The copy button stands at the right end of the message, inside
        // the window.
        EXPECT_GT(dialog.CopyBtn->x(), dialog.Label5->geometry().right());
        EXPECT_LE(dialog.CopyBtn->geometry().right(), dialog.width());
        EXPECT_EQ(dialog.CopyBtn->y(), dialog.Label5->y());
        // Everything of the input area is still inside the window.
        EXPECT_LE(dialog.InputPanel->mapTo(&dialog, dialog.CancelBtn->geometry().bottomLeft()).y(), dialog.height());
        // A user name given: the password is what is typed next.
        EXPECT_EQ(QApplication::focusWidget(), dialog.Edit2);

        setClipboardText(QString());
        QTest::mouseClick(dialog.CopyBtn, Qt::LeftButton);
        EXPECT_EQ(clipboardText(), c.message);

        // Coming back to the dialog (another window active in between, or
        // the dialog shown again) neither repeats the message nor grows it.
        QWidget other;
        showActive(&other);
        dialog.hide();
        showActive(&dialog);
        EXPECT_EQ(dialog.Label5->text(), c.message);
        EXPECT_EQ(dialog.height(), plainHeight + labelHeight + 24);

        if (QByteArray(c.name) == "oracle-login" || QByteArray(c.name) == "network")
            keepArtefact(grabImage(&dialog), "dialogs", QStringLiteral("login-") + c.name);
    }
}

TEST_F(LoginFrmGui, FirstAttemptShowsNoMessageAndStartsInTheEmptyBox)
{
    TLoginFrm dialog;
    dialog.Label4->setText(QStringLiteral("sales.fdb"));
    showActive(&dialog);
    EXPECT_FALSE(dialog.Label5->isVisible());
    EXPECT_FALSE(dialog.CopyBtn->isVisible());
    EXPECT_EQ(dialog.InputPanel->y(), 0);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Edit1);
    EXPECT_EQ(dialog.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.Label4->font().bold());
    EXPECT_EQ(dialog.windowTitle(), "Database Login");
    keepArtefact(grabImage(&dialog), "dialogs", "login-first");
}

TEST_F(LoginFrmGui, AnswersComeBackOnlyWhenConfirmed)
{
    TLoginValues values;
    values.Database = QStringLiteral("Sales");
    values.UserName = QStringLiteral("report");
    values.LastError = QStringLiteral("ORA-01017: invalid username/password");
    QString shownError;
    whenShown<TLoginFrm>([&](TLoginFrm *dialog) {
        shownError = dialog->Label5->text();
        EXPECT_EQ(dialog->Label4->text(), "Sales");
        EXPECT_EQ(dialog->Edit1->text(), "report");
        QTest::keyClicks(dialog->Edit2, QStringLiteral("s3cret"));
        QTest::mouseClick(dialog->PasswordCheck, Qt::LeftButton, {}, QPoint(8, dialog->PasswordCheck->height() / 2));
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(ShowLoginDialog(values));
    EXPECT_EQ(shownError, "Database opening error.\nPlease check your user name and password.");
    EXPECT_EQ(values.UserName, "report");
    EXPECT_EQ(values.Password, "s3cret");
    EXPECT_TRUE(values.SavePassword);

    // Escape cancels: nothing typed comes back.
    TLoginValues cancelled;
    cancelled.UserName = QStringLiteral("report");
    whenShown<TLoginFrm>([](TLoginFrm *dialog) {
        QTest::keyClicks(dialog->Edit2, QStringLiteral("typed"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(ShowLoginDialog(cancelled));
    EXPECT_TRUE(cancelled.Password.isEmpty());
    EXPECT_TRUE(dialogs.size() == 2 && dialogs[0].Dialog == "Login");

    // An unattended run answers through the seam and shows nothing.
    dialogAnswer = IDCANCEL;
    EXPECT_FALSE(ShowLoginDialog(cancelled));
    dialogAnswer = IDOK;
    EXPECT_TRUE(ShowLoginDialog(cancelled));
    EXPECT_EQ(cancelled.UserName, "report");
}

TEST_F(LoginFrmGui, StaysAboveTheModalWindowThatNeedsTheLogin)
{
    QWidget main;
    showActive(&main);
    EXPECT_EQ(LoginOwnerWindow(), &main);
    {
        TLoginFrm dialog;
        EXPECT_EQ(dialog.parentWidget(), &main);
    }

    QDialog sheet(&main);
    sheet.setModal(true);
    sheet.show();
    (void)QTest::qWaitForWindowExposed(&sheet);
    EXPECT_EQ(LoginOwnerWindow(), &sheet);
    TLoginFrm dialog;
    EXPECT_EQ(dialog.parentWidget(), &sheet);
    // An owner given by the caller wins.
    TLoginFrm owned(&main);
    EXPECT_EQ(owned.parentWidget(), &main);
}
