/*
 * Asks for a password in one of two ways: an existing one, checked before the dialog closes, or a
 * new one, typed twice. Both public functions go through runPasswordDialog, which sets the mode,
 * runs the dialog and hands the text back only after an accepted entry. The mode is not stored
 * separately: NextBtnClick reads it from whether the second field is hidden, so AskNewPassword has
 * to be called before the dialog runs.
 */
#include "app/dialogs/Password.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tabulix {

namespace {

constexpr int kWidth = 347;
constexpr int kHeight = 192;
constexpr int kLeft = 56;
constexpr int kFieldWidth = 273;
constexpr int kButtonTop = 156;

const QString kHelpTopic = QStringLiteral("service-functions");

// A golden key across the square.
QPixmap keyPicture()
{
    // The same size as Image1, so the picture is shown unscaled.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x60, 0x00), 1.5));
    painter.setBrush(QColor(0xf0, 0xc0, 0x30));
    QPainterPath key;
    key.addEllipse(QRectF(2, 2, 13, 13));
    key.addRect(QRectF(12, 12, 18, 4));
    key.addRect(QRectF(24, 16, 3, 6));
    key.addRect(QRectF(19, 16, 3, 4));
    // The ring, shaft and teeth overlap; simplified() joins them into one outline, so no lines
    // cross the key where they meet.
    painter.drawPath(key.simplified());
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    return picture;
}

} // namespace

TPassFrm::TPassFrm(QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(GetLngText(20007, QStringLiteral("Password")));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 32, 32);
    Image1->setPixmap(keyPicture());

    Label3 = MakeMessageLabel(this, QStringLiteral("Label3"));
    Label3->setGeometry(kLeft, 8, kFieldWidth, 41);
    // Its space above the first field is reserved, so showing an explanation later moves nothing.
    Label3->hide();

    Label1 = MakeLabel(this, GetLngText(20004, QStringLiteral("Password:")), kLeft, 56);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(kLeft, 74, kFieldWidth, 23);
    Edit1->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(Edit1);

    Label2 = MakeLabel(this, GetLngText(20006, QStringLiteral("Confirm password:")), kLeft, 104);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(kLeft, 122, kFieldWidth, 23);
    Edit2->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(Edit2);
    Label2->hide();
    // More than looks: while this field is hidden, OK checks a single password instead of
    // comparing two.
    Edit2->hide();

    // The buttons are placed from the right edge, 88 wide with gaps of 6: Help at 251, Cancel at
    // 157 and OK at 63.
    HelpBtn = MakeDialogButton(this, GetLngText(2, QStringLiteral("&Help")), mrNone, kWidth - 8 - 88, kButtonTop);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->OnClick = [](QObject *) { ShowHelpTopic(kHelpTopic); };
    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, HelpBtn->x() - 6 - 88,
                                 kButtonTop);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    // Has no closing result of its own; NextBtnClick closes the dialog once the entry is accepted.
    NextBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, CancelBtn->x() - 6 - 88, kButtonTop);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->setDefault(true);
    NextBtn->OnClick = [this](QObject *) { NextBtnClick(); };

    // Edit2 can stay in the chain in both modes, since Qt passes over hidden widgets when tabbing.
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, NextBtn);
    setTabOrder(NextBtn, CancelBtn);
    setTabOrder(CancelBtn, HelpBtn);
    ApplyFormStyle(this);
    Edit1->setFocus();
}

void TPassFrm::AskNewPassword()
{
    Label2->show();
    Edit2->show();
}

void TPassFrm::SetExplanation(const QString &Text)
{
    Label3->setText(Text);
    // An empty text hides the label again, so the call can be made without checking for an
    // explanation first.
    Label3->setVisible(!Text.isEmpty());
}

void TPassFrm::NextBtnClick()
{
    // isHidden() tells only whether the field itself was hidden, whereas isVisible() would also
    // depend on the window being shown.
    if (Edit2->isHidden()) {
        const QString typed = Edit1->text();
        // A check function, when set, decides alone; FPsw is compared only without one.
        const bool right = CheckPassword ? CheckPassword(typed) : typed == FPsw;
        if (!right) {
            PromptMessage(GetLngText(171, QStringLiteral("Incorrect password.")), QString(), MB_OK, MB_ICONSTOP);
            Edit1->setFocus();
            return;
        }
    } else if (Edit1->text() != Edit2->text()) {
        PromptMessage(GetLngText(79, QStringLiteral("Passwords are not identical.")), QString(), MB_OK, MB_ICONSTOP);
        Edit1->setFocus();
        return;
    }
    done(mrOk);
}

void TPassFrm::keyPressEvent(QKeyEvent *event)
{
    // F1 with a modifier goes on to QDialog, as do the keys it handles itself, such as Escape.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        CallHandler([] { ShowHelpTopic(kHelpTopic); });
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// Runs the dialog (or lets the seam answer as Dialog); true with the typed
// password.
bool runPasswordDialog(const QString &Dialog, bool NewPassword, const std::function<bool(const QString &)> &Check,
                       QString &Password, const QString &Explanation, QWidget *Owner)
{
    QString typed;
    // A flag of its own is needed because the text cannot tell: an accepted entry may be empty,
    // and so is typed when no dialog ran.
    bool typedSomething = false;
    const QString question = GetLngText(20004, QStringLiteral("Password:"));
    const int answer = ExecuteDialog(
        Dialog,
        [&] {
            QPointer<TPassFrm> dialog = new TPassFrm(Owner);
            TDialogDeleter guard(dialog);
            // The two modes exclude each other: for a new password, Check is never passed on.
            if (NewPassword)
                dialog->AskNewPassword();
            else
                dialog->CheckPassword = Check;
            dialog->SetExplanation(Explanation);
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            // The dialog can be gone once exec returns, if its owner was destroyed meanwhile, so
            // the pointer is tested before the field is read.
            if (!dialog || result != mrOk)
                return int(IDCANCEL);
            typed = dialog->Edit1->text();
            typedSomething = true;
            return int(IDOK);
        },
        Explanation.isEmpty() ? question : Explanation + QLatin1Char('\n') + question);
    // An answer of the seam types nothing: only the dialog's checked entry
    // counts.
    if (answer != IDOK || !typedSomething)
        return false;
    // The caller's variable is written on success only; after Cancel it keeps its former content.
    Password = typed;
    return true;
}

} // namespace

bool ShowPasswordDialog(const std::function<bool(const QString &)> &Check, QString &Password,
                        const QString &Explanation, QWidget *Owner)
{
    // Check runs at each click on OK, and a refusal leaves the dialog open for another try, so
    // false here means that no entry was accepted.
    return runPasswordDialog(QStringLiteral("Password"), false, Check, Password, Explanation, Owner);
}

bool ShowNewPasswordDialog(QString &Password, QWidget *Owner)
{
    // No check function is needed, as the second field takes its place.
    return runPasswordDialog(QStringLiteral("NewPassword"), true, {}, Password, QString(), Owner);
}

} // namespace tabulix
