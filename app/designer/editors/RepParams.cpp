/*
 * Lets the user edit a report's SQL parameters in a modal dialog that works on its own copy of the
 * list. FormShow first matches that copy to the SQL text and fills the list box. From then on
 * OldIndex names the row whose settings are in the fields: a row change goes through
 * ListBox1Click, which has StoreShown write the fields back before ShowSelected loads the new row.
 * OK stores the shown row the same way before it closes, and ShowRepParamsDialog copies the result
 * to the caller only after that.
 */
#include "app/designer/editors/RepParams.h"

#include "app/dialogs/ListFrm.h"
#include "app/dialogs/ParamFrm.h"
#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

namespace tabulix {

namespace repparams {

constexpr int kClientWidth = 449;
constexpr int kClientHeight = 418;
constexpr int kEditHeight = 21;

// Possible values are one text, the values separated by ";".
constexpr QChar kValueSeparator = u';';

} // namespace repparams

TRepParamFrm::TRepParamFrm(QWidget *owner)
    : QDialog(VisibleOwner(owner), kDialogFlags), m_params(std::make_unique<TwzParamList>())
{
    using namespace repparams;
    // Params is a plain pointer to the list m_params owns; ShowRepParamsDialog fills it before the
    // dialog runs and reads it afterwards.
    Params = m_params.get();
    setObjectName(QStringLiteral("RepParamFrm"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    SetBackgroundColor(this, clBtnHighlight);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(GetLngText(40641, QStringLiteral("SQL parameters")));

    const auto label = [this](const char *name, const QString &text, int left, int top) {
        QLabel *l = MakeLabel(this, text, left, top);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label3 = label("Label3", GetLngText(40646, QStringLiteral("SQL parameters:")), 8, 7);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 25, 161, 208);
    ListBox1->setUniformItemSizes(true);
    Label3->setBuddy(ListBox1);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != OldIndex)
            CallHandler([this] { ListBox1Click(false); });
    });

    ClearBtn = MakeDialogButton(this, GetLngText(12, QStringLiteral("&Clear")), mrNone, 8, 247);
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    ClearBtn->setGeometry(8, 247, 81, 28);
    ClearBtn->OnClick = [this](QObject *) { ClearBtnClick(); };

    Label4 = label("Label4", GetLngText(40643, QStringLiteral("Prompt text:")), 193, 25);
    PromptEdit = new QLineEdit(this);
    PromptEdit->setObjectName(QStringLiteral("PromptEdit"));
    PromptEdit->setGeometry(202, 41, 238, kEditHeight);
    Label4->setBuddy(PromptEdit);

    Label2 = label("Label2", GetLngText(20284, QStringLiteral("&Data type:")), 193, 80);
    TypeCombo = new QComboBox(this);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    TypeCombo->addItems(TParamFrm::TypeNames());
    TypeCombo->setMaxVisibleItems(10);
    // Adding items to an empty combo box selects the first one. Index -1 undoes that, and
    // StoreShown reads it as no type chosen.
    TypeCombo->setCurrentIndex(-1);
    TypeCombo->setGeometry(202, 96, 238, kEditHeight + 2);
    Label2->setBuddy(TypeCombo);
    // The activated signal comes from the user's choice only, so ShowSelected can set the type
    // without new suggestions being offered.
    connect(TypeCombo, &QComboBox::activated, this, [this] { CallHandler([this] { TypeComboChange(); }); });

    Label5 = label("Label5", GetLngText(40645, QStringLiteral("Possible values:")), 193, 135);
    PossibleValuesList = new QListWidget(this);
    PossibleValuesList->setObjectName(QStringLiteral("PossibleValuesList"));
    PossibleValuesList->setGeometry(202, 151, 217, 82);
    Label5->setBuddy(PossibleValuesList);
    EditListBtn = new TwzSoftButton(this);
    EditListBtn->setObjectName(QStringLiteral("EditListBtn"));
    EditListBtn->SetCaption(QStringLiteral("..."));
    EditListBtn->SetFlat(true);
    EditListBtn->setGeometry(420, 151, 20, 21);
    SetHint(EditListBtn, GetLngText(531, QStringLiteral("Edit")));
    EditListBtn->OnClick = [this](QObject *) { EditListBtnClick(); };

    Label1 = label("Label1", GetLngText(20283, QStringLiteral("&Value:")), 193, 246);
    ValueCombo = new QComboBox(this);
    ValueCombo->setObjectName(QStringLiteral("ValueCombo"));
    ValueCombo->setEditable(true);
    // Without this, pressing Enter would add the typed text to the drop-down list.
    ValueCombo->setInsertPolicy(QComboBox::NoInsert);
    ValueCombo->setGeometry(202, 264, 238, kEditHeight + 2);
    // Typed keys go to the inner line edit and not to the combo box, so the filter has to sit
    // there.
    ValueCombo->lineEdit()->installEventFilter(this);
    Label1->setBuddy(ValueCombo);

    NullCheck = new QCheckBox(GetLngText(20285, QStringLiteral("&Null value")), this);
    NullCheck->setObjectName(QStringLiteral("NullCheck"));
    NullCheck->setGeometry(202, 292, 238, 17);
    connect(NullCheck, &QCheckBox::clicked, this, [this] { CallHandler([this] { NullCheckClick(); }); });

    PromptCheck = new QCheckBox(GetLngText(40644, QStringLiteral("Ask for value")), this);
    PromptCheck->setObjectName(QStringLiteral("PromptCheck"));
    PromptCheck->setGeometry(193, 321, 247, 17);

    // OK has no closing result of its own, unlike Cancel: OkBtnClick calls done only once its
    // checks have passed.
    OkBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, 133, 377);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(133, 377, 81, 28);
    OkBtn->setDefault(true);
    OkBtn->OnClick = [this](QObject *) { OkBtnClick(); };
    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, 235, 377);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(235, 377, 81, 28);
    CancelBtn->SetCancel(true);

    for (TWZButton *b : {ClearBtn, OkBtn, CancelBtn}) {
        b->SetLeftText(false);
        b->SetDrawFocus(true);
        b->SetFlat(false);
    }

    setTabOrder(ListBox1, ClearBtn);
    setTabOrder(ClearBtn, PromptEdit);
    setTabOrder(PromptEdit, TypeCombo);
    setTabOrder(TypeCombo, PossibleValuesList);
    setTabOrder(PossibleValuesList, ValueCombo);
    setTabOrder(ValueCombo, NullCheck);
    setTabOrder(NullCheck, PromptCheck);
    setTabOrder(PromptCheck, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    ApplyFormStyle(this);
    SetEditingEnabled(false);
}

TRepParamFrm::~TRepParamFrm() = default;

void TRepParamFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can get further show events, for instance after being minimized. Filling the list
    // again then would reload the fields over edits not yet stored.
    if (m_shown)
        return;
    m_shown = true;
    CallHandler([this] { FormShow(); });
}

void TRepParamFrm::FormShow()
{
    // Without an SQL text the parameters stay exactly as the caller gave them.
    if (!SQLText.isEmpty()) {
        // The list follows the SQL text: parameters that stay keep their
        // settings, new ones come in, vanished ones go.
        TWZReport report;
        TwzReportDataOptions *data = report.DataOptions();
        data->SetParamList(Params);
        data->SetDatasetText(SQLText);
        data->UpdateParams();
        Params->Assign(data->ParamList());
    }
    {
        // The signals are held back while the list is filled, so that the single call below loads
        // the first row. An empty list gives row -1, and the fields stay disabled.
        const QSignalBlocker blocker(ListBox1);
        ListBox1->clear();
        for (int i = 0; i < Params->Count(); ++i)
            ListBox1->addItem(Params->GetParam(i)->Name());
        if (ListBox1->count() > 0)
            ListBox1->setCurrentRow(0);
    }
    ListBox1Click(true);
}

// The parameter list and the Clear, OK and Cancel buttons are left out, so they stay usable when
// no parameter is shown.
void TRepParamFrm::SetEditingEnabled(bool Enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{TypeCombo, ValueCombo, NullCheck, PromptCheck, PromptEdit,
                                                       PossibleValuesList, EditListBtn, Label1, Label2, Label4, Label5})
        w->setEnabled(Enabled);
}

// Checks the fields and writes them to the parameter of row OldIndex; false means a message was
// shown and nothing was written. Blank text is refused for every type but string unless the null
// box is ticked: an integer with two spaces fails, an empty string passes. A row that is gone, or
// whose name is not in Params, counts as success with nothing to store.
bool TRepParamFrm::StoreShown()
{
    if (TypeCombo->currentIndex() < 0) {
        PromptMessage(GetLngText(100, QStringLiteral("Data type required.")), QString(), MB_OK, MB_ICONSTOP);
        TypeCombo->setFocus();
        return false;
    }
    const TFieldType type = FieldTypeFromSQLType(TypeCombo->currentText(), ddUnknown);
    if (!NullCheck->isChecked() && type != ftString && ValueCombo->currentText().trimmed().isEmpty()) {
        PromptMessage(GetLngText(114, QStringLiteral("Value required.")), QString(), MB_OK, MB_ICONSTOP);
        ValueCombo->setFocus();
        return false;
    }
    QListWidgetItem *item = ListBox1->item(OldIndex);
    const int index = item ? Params->IndexOf(item->text()) : -1;
    if (index < 0)
        return true;
    TwzParam *param = Params->GetParam(index);
    param->SetDataType(type);
    param->SetValue(ValueCombo->currentText());
    param->SetIsNull(NullCheck->isChecked());
    param->SetValuePrompt(PromptCheck->isChecked());
    param->SetPromptText(PromptEdit->text());
    QStringList values;
    for (int i = 0; i < PossibleValuesList->count(); ++i)
        values << PossibleValuesList->item(i)->text();
    // Rows A and B become "A;B", which ShowSelected splits into rows again.
    param->SetPossibleValues(values.join(repparams::kValueSeparator));
    return true;
}

// ByCode forces storing and reloading even when the row has not moved, which OK needs for the row
// in view. The old row is stored before OldIndex moves on. For example, with row 0 lacking a type,
// a click on row 2 puts the list back on row 0 and leaves OldIndex at 0.
void TRepParamFrm::ListBox1Click(bool ByCode)
{
    if (!ByCode && ListBox1->currentRow() == OldIndex)
        return;
    if (OldIndex >= 0 && !StoreShown()) {
        const QSignalBlocker blocker(ListBox1);
        ListBox1->setCurrentRow(OldIndex);
        // A mouse click selects its row after the current row moved; the
        // selection comes back once the click is over.
        QTimer::singleShot(0, this, [this] {
            const QSignalBlocker later(ListBox1);
            ListBox1->setCurrentRow(OldIndex);
        });
        // The exception also leaves OkBtnClick before it reaches done, so refused fields keep the
        // dialog open.
        throw EAbort();
    }
    OldIndex = ListBox1->currentRow();
    ShowSelected();
}

// Empties and disables the fields first, so that a row without a parameter leaves them that way.
void TRepParamFrm::ShowSelected()
{
    PromptEdit->clear();
    {
        const QSignalBlocker blocker(ValueCombo);
        ValueCombo->clear();
        ValueCombo->setEditText(QString());
    }
    PossibleValuesList->clear();
    SetEditingEnabled(false);

    QListWidgetItem *item = ListBox1->item(OldIndex);
    const int index = item ? Params->IndexOf(item->text()) : -1;
    if (index < 0)
        return;
    const TwzParam *param = Params->GetParam(index);
    // Enabling comes before ApplyNullLook, which disables the value again for a null parameter;
    // the other order would leave it open for editing.
    SetEditingEnabled(true);
    // A type name missing from the combo box gives -1, and StoreShown then asks for a type before
    // the row can be left.
    TypeCombo->setCurrentIndex(TypeCombo->findText(FieldTypeToName(param->DataType())));
    ValueCombo->setEditText(param->Value());
    NullCheck->setChecked(param->IsNull());
    ApplyNullLook(false);
    PromptCheck->setChecked(param->ValuePrompt());
    PromptEdit->setText(param->PromptText());
    // Splitting an empty text yields one empty string, which would show up as a blank row.
    if (!param->PossibleValues().isEmpty())
        PossibleValuesList->addItems(param->PossibleValues().split(repparams::kValueSeparator));
}

// Changes only what the value box offers; the parameter gets its new type in StoreShown.
void TRepParamFrm::TypeComboChange()
{
    TParamFrm::OfferValues(ValueCombo, TParamFrm::TypeSuggestions(TypeCombo->currentIndex()));
}

bool TRepParamFrm::ValueKeyAccepted(QChar Key) const
{
    return TParamFrm::ValueKeyAccepted(TypeCombo->currentIndex(), Key, ValueCombo->currentText());
}

bool TRepParamFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key before the line edit sees it. Whether it is refused depends
    // on the chosen type and the text so far.
    if (watched == ValueCombo->lineEdit()
        && TParamFrm::TypedKeyRefused(event, TypeCombo->currentIndex(), ValueCombo->currentText()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Focus is false while a row is being loaded, so that moving through the list does not pull the
// focus into the value box.
void TRepParamFrm::ApplyNullLook(bool Focus)
{
    const bool null = NullCheck->isChecked();
    // The value stays, drawn in the colour of its background.
    SetEditLook(ValueCombo, null ? elHidden : elNormal);
    ValueCombo->setEnabled(!null);
    if (!null && Focus)
        ValueCombo->setFocus();
}

void TRepParamFrm::NullCheckClick()
{
    ApplyNullLook(true);
}

// Edits a copy of the rows, so a cancelled list dialog changes nothing. Confirmed rows reach the
// parameter with the next StoreShown.
void TRepParamFrm::EditListBtnClick()
{
    TStringList values;
    for (int i = 0; i < PossibleValuesList->count(); ++i)
        values.Add(PossibleValuesList->item(i)->text());
    if (!ShowListDialog(this, GetLngText(40639, QStringLiteral("List of Possible Values")),
                        GetLngText(40645, QStringLiteral("Possible values:")), true, values))
        return;
    PossibleValuesList->clear();
    PossibleValuesList->addItems(values.ToStringList());
}

void TRepParamFrm::ClearBtnClick()
{
    Params->Clear();
    {
        // OldIndex still names the old row here. A signal from clearing would run ListBox1Click,
        // which could complain about fields that are about to be emptied.
        const QSignalBlocker blocker(ListBox1);
        ListBox1->clear();
    }
    // With no row shown, the next ListBox1Click skips StoreShown.
    OldIndex = -1;
    PromptEdit->clear();
    TypeCombo->setCurrentIndex(-1);
    {
        const QSignalBlocker blocker(ValueCombo);
        ValueCombo->clear();
        ValueCombo->setEditText(QString());
    }
    PossibleValuesList->clear();
    SetEditingEnabled(false);
}

void TRepParamFrm::OkBtnClick()
{
    // Edits to the row in view have not been stored yet if the user never left it. After Clear
    // there is no row, and OK confirms an empty list.
    if (ListBox1->count() > 0)
        ListBox1Click(true);
    const QString value = ValueCombo->currentText();
    // The comparison is exact and minds case: with A and B listed, "a" is refused, while an empty
    // value passes. The fields are already stored in the dialog's copy by now, but the caller's
    // list is untouched.
    if (PossibleValuesList->count() > 0 && !value.isEmpty()
        && PossibleValuesList->findItems(value, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
        PromptMessage(GetLngText(115, QStringLiteral("A value '%s' is not in the list of possible values."))
                          .replace(QLatin1String("%s"), value),
                      QString(), MB_OK, MB_ICONSTOP);
        ValueCombo->setFocus();
        return;
    }
    done(mrOk);
}

bool ShowRepParamsDialog(QWidget *Owner, const QString &SQLText, TwzParamList &Params)
{
    // Carries the result out of the callback, as the dialog and its own list are gone when the
    // callback ends.
    TwzParamList edited;
    bool confirmed = false;
    const int answer = ExecuteDialog(QStringLiteral("RepParams"), [&] {
        QPointer<TRepParamFrm> dialog = new TRepParamFrm(Owner);
        TDialogDeleter guard(dialog);
        dialog->Params->Assign(&Params);
        dialog->SQLText = SQLText;
        CenterFormOnOwner(dialog);
        const int result = dialog->exec();
        // The guarded pointer is null if the dialog was destroyed while it ran, for instance along
        // with its owner; that counts as cancelled.
        if (!dialog || result != mrOk)
            return int(IDCANCEL);
        edited.Assign(dialog->Params);
        confirmed = true;
        return int(IDOK);
    });
    if (confirmed)
        Params.Assign(&edited);
    // The seam's OK edits nothing: the list stays as it came.
    return answer == IDOK;
}

} // namespace tabulix
