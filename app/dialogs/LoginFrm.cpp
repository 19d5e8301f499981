/*
 * Asks for a user name and password in a modal dialog and hands the answer back in a TLoginValues.
 * ShowLoginDialog fills the boxes from the values, runs the dialog and writes the boxes back only
 * after a confirmation. The error of the previous attempt has to be in LastError before the dialog
 * runs, because the first showEvent is the one moment at which it becomes a message and the window
 * grows to hold it. The boxes and buttons sit together in InputPanel, so they move down below that
 * message in one step.
 */
#include "app/dialogs/LoginFrm.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/os/Clipboard.h"
#include "wzcommon/controls/wzButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QToolButton>

namespace tabulix {

namespace {

constexpr int kWidth = 344;
constexpr int kHeight = 172;
constexpr int kEditLeft = 104;
constexpr int kEditWidth = 226;

} // namespace

QWidget *LoginOwnerWindow()
{
    // A modal window blocks input to the windows beneath it, so it is preferred to the active one.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    // A popup, such as an open menu, closes by itself and would be a poor owner.
    if (QWidget *active = QApplication::activeWindow();
        active && active->isVisible() && !(active->windowType() == Qt::Popup))
        return active;
    // The program's main window, shown but not active.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(window) && window->isVisible())
            return window;
    return nullptr;
}

TLoginFrm::TLoginFrm(QWidget *owner) : QDialog(VisibleOwner(owner ? owner : LoginOwnerWindow()), kDialogFlags)
{
    setModal(true);
    setWindowTitle(GetLngText(20001, QStringLiteral("Database Login")));
    setFixedSize(kWidth, kHeight);

    InputPanel = new QWidget(this);
    InputPanel->setObjectName(QStringLiteral("InputPanel"));
    InputPanel->setGeometry(0, 0, kWidth, kHeight);

    Label1 = MakeLabel(InputPanel, GetLngText(143, QStringLiteral("Database:")), 12, 14);
    Label4 = MakeLabel(InputPanel, QString(), kEditLeft, 14);
    Label4->setObjectName(QStringLiteral("Label4"));
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    // The text arrives after construction, so the width is fixed here and not taken from the text.
    Label4->setFixedWidth(kEditWidth);

    Label2 = MakeLabel(InputPanel, GetLngText(20003, QStringLiteral("User name:")), 12, 46);
    Edit1 = new QLineEdit(InputPanel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(kEditLeft, 42, kEditWidth, 23);
    Label2->setBuddy(Edit1);

    Label3 = MakeLabel(InputPanel, GetLngText(20004, QStringLiteral("Password:")), 12, 78);
    Edit2 = new QLineEdit(InputPanel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(kEditLeft, 74, kEditWidth, 23);
    Edit2->setEchoMode(QLineEdit::Password);
    Label3->setBuddy(Edit2);

    PasswordCheck = new QCheckBox(GetLngText(20005, QStringLiteral("&Save password")), InputPanel);
    PasswordCheck->setObjectName(QStringLiteral("PasswordCheck"));
    PasswordCheck->setGeometry(kEditLeft, 104, kEditWidth, 20);

    OkBtn = MakeDialogButton(InputPanel, QStringLiteral("OK"), mrOk, 148, 132);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = MakeDialogButton(InputPanel, GetLngText(1, QStringLiteral("Cancel")), mrCancel, 242, 132);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);

    // The message is a child of the dialog and not of InputPanel, so it stays at the top when the
    // panel moves down.
    Label5 = MakeMessageLabel(this, QStringLiteral("Label5"));
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetTextColor(Label5, QColor(0x80, 0, 0));
    Label5->setText(GetLngText(31, QStringLiteral("Database opening error.")) + u'\n');
    Label5->hide();

    CopyBtn = new QToolButton(this);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    CopyBtn->setAutoRaise(true);
    // Without a focus policy a click on the button leaves the cursor in the box being filled.
    CopyBtn->setFocusPolicy(Qt::NoFocus);
    CopyBtn->setIcon(CopyGlyph());
    CopyBtn->setFixedSize(22, 22);
    CopyBtn->setToolTip(GetLngText(514, QStringLiteral("Copy")));
    CopyBtn->hide();
    connect(CopyBtn, &QToolButton::clicked, this, [this] { CallHandler([this] { CopyBtnClick(); }); });

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, PasswordCheck);
    setTabOrder(PasswordCheck, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    ApplyFormStyle(this);
}

// The focus goes to the first box still to be filled: the password when a user name is already
// there, else the user name.
void TLoginFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first showing: coming back to the program must not repeat
    // the message or grow the window again.
    if (m_shown)
        return;
    m_shown = true;
    if (!Edit1->text().isEmpty())
        Edit2->setFocus();
    else
        Edit1->setFocus();
    if (!LastError.isEmpty())
        ShowLastError();
}

// Appends to the text the constructor gave Label5 and grows the window from its present height, so
// a second call would double both. The m_shown flag in showEvent prevents that.
void TLoginFrm::ShowLastError()
{
    const QString error = StripFireDACPrefixes(LastError);
    QString text = Label5->text();
    // The program's own connection errors say why the login is asked (a
    // saved password withheld from another server, say): they are shown as
    // they stand, not taken for a mistyped password.
    const bool ownError = error.startsWith(QLatin1String("ConErr-"));
    if (!ownError
        && (error.contains(QLatin1String("user name")) || error.contains(QLatin1String("password"))
            || error.contains(QLatin1String("ORA-01017"))))
        text += GetLngText(148, QStringLiteral("Please check your user name and password."));
    else
        text += GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n") + error;
    Label5->setText(text);

    const int left = 12;
    // With the window 344 wide this is 344 - 24 - 22 - 4 = 294, which keeps room for the copy
    // button beside the text.
    const int labelWidth = width() - 2 * left - CopyBtn->width() - 4;
    const int labelHeight = Label5->heightForWidth(labelWidth);
    Label5->setGeometry(left, 8, labelWidth, labelHeight);
    Label5->show();
    // The window has a fixed size, so a plain resize would have no effect. A message 30 high grows
    // it from 172 to 226; the panel then starts at 46 and ends at 218, 8 short of the bottom.
    setFixedSize(width(), height() + labelHeight + 24);
    InputPanel->move(0, labelHeight + 16);
    CopyBtn->move(Label5->geometry().right() + 3, Label5->y());
    CopyBtn->show();
}

void TLoginFrm::CopyBtnClick()
{
    setClipboardText(Label5->text());
}

bool ShowLoginDialog(TLoginValues &Values, QWidget *Owner)
{
    // What an unattended run writes in the dialog's place: which database
    // asks, and why the last attempt failed.
    QString question = QStringLiteral("The database \"%1\" asks for a user name and password").arg(Values.Database);
    question += Values.LastError.trimmed().isEmpty() ? QStringLiteral(".")
                                                     : QStringLiteral(": ") + Values.LastError.trimmed();
    const int answer = ExecuteDialog(
        QStringLiteral("Login"),
        [&] {
            // The dialog can be deleted while exec runs its own event loop, for example together
            // with its owner. The QPointer then turns null, and the check after exec keeps the
            // boxes from being read.
            QPointer<TLoginFrm> dialog = new TLoginFrm(Owner);
            TDialogDeleter guard(dialog);
            dialog->LastError = Values.LastError;
            dialog->Label4->setText(Values.Database);
            dialog->Edit1->setText(Values.UserName);
            dialog->PasswordCheck->setChecked(Values.SavePassword);
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            // A cancelled dialog leaves Values as the caller filled them.
            if (!dialog || result != mrOk)
                return int(IDCANCEL);
            Values.UserName = dialog->Edit1->text();
            Values.Password = dialog->Edit2->text();
            Values.SavePassword = dialog->PasswordCheck->isChecked();
            return int(IDOK);
        },
        question);
    return answer == IDOK;
}

} // namespace tabulix
