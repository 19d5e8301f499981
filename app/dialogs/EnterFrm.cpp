/*
 * Asks for one text, or in its two-line form for a new name below the old one, which is read-only.
 * ShowEnterValueDialog and runRename fill the form, run it modally and take the typed text over on
 * OK. Text changes pass through UpdateOk, which decides whether OK can be pressed, and OkBtnClick
 * makes the last checks, those that need a message. Prepare and MakeFirstReadOnly belong before
 * the form shows, since UpdateOk picks its rule from the hidden and read-only state they leave
 * behind.
 */
#include "app/dialogs/EnterFrm.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/os/SystemInfo.h"
#include "wzcommon/controls/wzButton.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <cmath>

namespace tabulix {

namespace {

constexpr int kWidth = 313;
constexpr int kHeight = 97;
constexpr int kButtonTop = 64;
constexpr int kExpandedHeight = 141;
constexpr int kExpandedButtonTop = 108;

} // namespace

// Builds both lines at once and hides the second, so Prepare only has to show and place what is
// there. OK starts disabled because both edits are empty.
TEnterFrm::TEnterFrm(QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags), PixelsPerInch(screenPixelsPerInch())
{
    setModal(true);
    setFixedSize(kWidth, kHeight);

    Label1 = MakeLabel(this, QString(), 8, 8);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 26, kWidth - 16, 23);
    Label1->setBuddy(Edit1);
    Label2 = MakeLabel(this, QString(), 8, 56);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(8, 74, kWidth - 16, 23);
    Label2->setBuddy(Edit2);
    Label2->hide();
    Edit2->hide();

    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, kWidth - 8 - 88, kButtonTop);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    OkBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, CancelBtn->x() - 6 - 88, kButtonTop);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    OkBtn->setEnabled(false);
    // OK carries mrNone and closes the form only through OkBtnClick, which can refuse and leave it
    // open.
    OkBtn->OnClick = [this](QObject *) { OkBtnClick(); };

    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    ApplyFormStyle(this);
}

void TEnterFrm::Prepare(bool Expanded)
{
    if (!Expanded)
        return;
    // The sizes are given for 96 pixels per inch. At 144 the height 141 becomes 211.5, rounded to
    // 212, and the button top 108 becomes 162.
    const auto scaled = [this](int pixels) { return int(std::lround(pixels * PixelsPerInch / 96.0)); };
    setFixedSize(width(), scaled(kExpandedHeight));
    OkBtn->move(OkBtn->x(), scaled(kExpandedButtonTop));
    CancelBtn->move(CancelBtn->x(), scaled(kExpandedButtonTop));
    Label2->show();
    Edit2->show();
}

void TEnterFrm::MakeFirstReadOnly()
{
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    QPalette palette = Edit1->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    Edit1->setPalette(palette);
    UpdateOk();
}

void TEnterFrm::UpdateOk()
{
    bool enabled;
    if (Edit1->isReadOnly()) {
        // A new name that differs by more than case and keeps the kind of
        // file it names.
        const QString oldName = Edit1->text();
        // With "sales.stt" as the old name, "Totals" and "Totals.STT" turn OK on, while
        // "SALES.stt" counts as the same name and "Totals.txt" as another kind.
        const QString newName = Edit2->text();
        const QString newExtension = QFileInfo(newName).suffix();
        enabled = !newName.isEmpty() && newName.compare(oldName, Qt::CaseInsensitive) != 0
                  && (newExtension.isEmpty()
                      || newExtension.compare(QFileInfo(oldName).suffix(), Qt::CaseInsensitive) == 0);
    } else {
        // isHidden tells whether the form itself left the second line out; isVisible would also be
        // false for a two-line form not yet on screen and would let an empty second text through.
        enabled = !Edit1->text().isEmpty() && (Edit2->isHidden() || !Edit2->text().isEmpty());
    }
    OkBtn->setEnabled(enabled);
}

void TEnterFrm::OkBtnClick()
{
    if (CheckText) {
        const QString message = CheckText(Edit1->text(), UpdatingListItem);
        if (!message.isEmpty()) {
            PromptMessage(message, QStringLiteral("rvariables"), MB_OK, MB_ICONSTOP);
            Edit1->setFocus();
            return;
        }
    }
    if (!Edit2->isHidden()) {
        const QString value = Edit2->text().trimmed();
        if (FRenameProhibitedList.contains(value, Qt::CaseInsensitive)) {
            // replace changes the text in place, so it works on a copy and the "%s" stays in the
            // field for the next refusal.
            QString message = FRenameInProhibitedListErrorMsg;
            PromptMessage(message.replace(QLatin1String("%s"), value), QString(), MB_OK, MB_ICONSTOP);
            Edit2->setFocus();
            return;
        }
    }
    done(mrOk);
}

// Sets OK for the texts and the form as they stand at showing: setText with an unchanged text
// sends no signal, and neither does showing the second line.
void TEnterFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    UpdateOk();
}

bool ShowEnterValueDialog(const QString &Caption, const QString &Label, QString &Value, QWidget *Owner)
{
    // Starting from Value makes an OK given without running the form return the text unchanged.
    QString typed = Value;
    const int answer = ExecuteDialog(
        QStringLiteral("EnterValue"),
        [&] {
            // exec runs an event loop, in which the form can be destroyed together with its owner;
            // the QPointer is then null and the answer counts as Cancel.
            QPointer<TEnterFrm> dialog = new TEnterFrm(Owner);
            TDialogDeleter guard(dialog);
            dialog->setWindowTitle(Caption);
            dialog->Label1->setText(Label);
            dialog->Label1->adjustSize();
            dialog->Edit1->setText(Value);
            dialog->Edit1->selectAll();
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            if (!dialog || result != mrOk)
                return int(IDCANCEL);
            typed = dialog->Edit1->text();
            return int(IDOK);
        },
        Label);
    if (answer != IDOK)
        return false;
    Value = typed;
    return true;
}

namespace {

// Runs the two-line form; true on OK with the second edit's text.
bool runRename(QWidget *Owner, const QString &Caption, const QString &Label1Text, const QString &Label2Text,
               const QString &OldValue, const QString &NewValue, const QStringList &ProhibitedList,
               const QString &ProhibitedErrorMsg, int MaxLength, QString &Result)
{
    QString typed;
    const int answer = ExecuteDialog(
        QStringLiteral("Rename"),
        [&] {
            QPointer<TEnterFrm> dialog = new TEnterFrm(Owner);
            TDialogDeleter guard(dialog);
            dialog->setWindowTitle(Caption);
            dialog->Prepare(true);
            dialog->Label1->setText(Label1Text);
            dialog->Label1->adjustSize();
            dialog->Label2->setText(Label2Text);
            dialog->Label2->adjustSize();
            dialog->Edit1->setText(OldValue);
            dialog->MakeFirstReadOnly();
            // QLineEdit cuts a longer text to its limit, so with MaxLength 5 the offered name
            // "Orders" appears as "Order".
            if (MaxLength > 0)
                dialog->Edit2->setMaxLength(MaxLength);
            dialog->Edit2->setText(NewValue);
            dialog->FRenameProhibitedList = ProhibitedList;
            dialog->FRenameInProhibitedListErrorMsg = ProhibitedErrorMsg;
            dialog->Edit2->setFocus();
            dialog->Edit2->selectAll();
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            if (!dialog || result != mrOk)
                return int(IDCANCEL);
            typed = dialog->Edit2->text();
            return int(IDOK);
        },
        Label2Text);
    // The seam's OK types nothing: the name stays as offered.
    if (answer != IDOK)
        return false;
    // Text from the edit cannot be null here, as UpdateOk keeps OK off while the new name is
    // empty.
    Result = typed.isNull() ? NewValue : typed;
    return true;
}

} // namespace

QString ShowRenameDialog(QWidget *Owner, const QString &Label1Text, const QString &Label2Text, const QString &Caption,
                         const QString &OldValue, const QString &NewValue)
{
    QString result;
    if (!runRename(Owner, Caption, Label1Text, Label2Text, OldValue, NewValue, {}, QString(), 0, result))
        return QString();
    return result;
}

bool ShowRenameDialogChecked(QWidget *Owner, const QString &Caption, const QString &Label1Text,
                             const QString &Label2Text, const QStringList &ProhibitedList,
                             const QString &ProhibitedErrorMsg, int MaxLength, const QString &OldValue, QString &Result)
{
    // As long as MaxLength does not cut it, the offered name equals the old one, and OK stays off
    // until the user changes it by more than case.
    return runRename(Owner, Caption, Label1Text, Label2Text, OldValue, OldValue, ProhibitedList, ProhibitedErrorMsg,
                     MaxLength, Result);
}

} // namespace tabulix
