/*
 * Asks the user for the value, data type and null flag of one query parameter. AskQueryParamValue
 * creates the dialog, SetParam copies the parameter into the controls, and after OK Answer builds
 * the result from what the controls then hold. In between, a chosen type fills the value box with
 * suggestions, and a day word taken from them is turned into a real date or time by a short timer.
 * SQLParam keeps the parameter as it came, and m_standardList tells the timer whether the list's
 * words may be replaced.
 */
#include "app/dialogs/ParamFrm.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/controls/wzButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace tabulix {

namespace {

// The narrowest width the dialog takes. SetParam only ever widens it for a long caption, while the
// height stays fixed.
constexpr int kWidth = 360;
constexpr int kHeight = 200;
// What a window frame's title bar takes beside the caption: the window's
// icon and its buttons, with their spacing.
constexpr int kTitleBarButtons = 120;
// How far every second dialog of a query moves, so that they do not cover
// each other exactly.
constexpr int kCascade = 20;

// Has the same signature as dateTimeText, because TypeSuggestions picks one of the two as a
// function pointer.
QString dateText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("ddddd"), value);
}

QString dateTimeText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("c"), value);
}

// The list and the comparison in Timer3Timer both take the word from here, so they match in
// whatever language is loaded. The other three words work the same way.
QString todayWord()
{
    return GetLngText(20286, QStringLiteral("Today"));
}

QString yesterdayWord()
{
    return GetLngText(20287, QStringLiteral("Yesterday"));
}

QString tomorrowWord()
{
    return GetLngText(20288, QStringLiteral("Tomorrow"));
}

QString nowWord()
{
    return GetLngText(20289, QStringLiteral("Now"));
}

// Currency is not among the number types, so its value box takes every key.
bool isNumberType(int index)
{
    return index == TParamFrm::tiFloat || index == TParamFrm::tiInteger || index == TParamFrm::tiSmallInt
           || index == TParamFrm::tiWord;
}

} // namespace

TParamFrm::TParamFrm(QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setModal(true);
    setWindowTitle(GetLngText(20282, QStringLiteral("Query parameter")));

    Label3 = MakeMessageLabel(this, QStringLiteral("Label3"));
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);

    Label1 = MakeLabel(this, GetLngText(20283, QStringLiteral("&Value:")), 12, 52);
    ValueCombo = new QComboBox(this);
    ValueCombo->setObjectName(QStringLiteral("ValueCombo"));
    ValueCombo->setEditable(true);
    // Without this, pressing Enter would add the typed text to the suggestions.
    ValueCombo->setInsertPolicy(QComboBox::NoInsert);
    Label1->setBuddy(ValueCombo);
    ValueCombo->lineEdit()->installEventFilter(this);
    // This signal also comes when code sets the text, so the value written by Timer3Timer passes
    // through ValueTextChanged again.
    connect(ValueCombo, &QComboBox::editTextChanged, this,
            [this](const QString &text) { CallHandler([this, text] { ValueTextChanged(text); }); });

    Label2 = MakeLabel(this, GetLngText(20284, QStringLiteral("&Data type:")), 12, 104);
    TypeCombo = new QComboBox(this);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    TypeCombo->addItems(TypeNames());
    // Adding the names selects the first one; no type may look chosen before SetParam sets it.
    TypeCombo->setCurrentIndex(-1);
    TypeCombo->setMaxVisibleItems(10);
    TypeCombo->setGeometry(12, 122, 170, 24);
    Label2->setBuddy(TypeCombo);
    // Sent for a user's choice only. Setting the index in SetParam drops no list down, which is
    // why showEvent calls TypeComboChange itself.
    connect(TypeCombo, &QComboBox::activated, this, [this] { CallHandler([this] { TypeComboChange(); }); });

    NullCheck = new QCheckBox(GetLngText(20285, QStringLiteral("&Null value")), this);
    NullCheck->setObjectName(QStringLiteral("NullCheck"));
    connect(NullCheck, &QCheckBox::clicked, this, [this] { CallHandler([this] { NullCheckClick(); }); });

    // Carries no closing result, since OkBtnClick must first see that a type is chosen.
    OkBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, 0, kHeight - 42);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    OkBtn->OnClick = [this](QObject *) { OkBtnClick(); };
    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, 0, kHeight - 42);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);

    Timer3 = new QTimer(this);
    // Single shot, and a new start begins the 90 ms again, so the word is replaced once and
    // outside the signal that reported it.
    Timer3->setSingleShot(true);
    Timer3->setInterval(90);
    connect(Timer3, &QTimer::timeout, this, [this] { CallHandler([this] { Timer3Timer(); }); });

    PlaceControls(kWidth);

    setTabOrder(ValueCombo, TypeCombo);
    setTabOrder(TypeCombo, NullCheck);
    setTabOrder(NullCheck, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    ApplyFormStyle(this);
}

// The value box stretches with the width and the buttons keep their distance from the right edge:
// at 360 the box is 336 wide, with OK at 160 and Cancel at 260. The type box keeps its place from
// the constructor.
void TParamFrm::PlaceControls(int Width)
{
    setFixedSize(Width, kHeight);
    Label3->setGeometry(12, 10, Width - 24, 36);
    ValueCombo->setGeometry(12, 70, Width - 24, 24);
    NullCheck->setGeometry(200, 124, Width - 212, 20);
    OkBtn->move(Width - 200, kHeight - 42);
    CancelBtn->move(Width - 100, kHeight - 42);
}

// Measures the current window title, so the title must be set before this is called. A caption of
// 300 pixels gives 420.
int TParamFrm::CaptionWidth() const
{
    // Window frames draw the caption in a bold face of the desktop's font.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarButtons;
}

// Several field types can share one position, so the way back through Answer may give another
// type: a ftTimeStamp selects DateTime and returns as ftDateTime.
int TParamFrm::TypeIndexOf(TFieldType Type)
{
    switch (Type) {
    case ftString:
    // What this dialog stores for strings on InterBase and Firebird must
    // select String again when the parameter is asked the next time.
    case ftWideString: return tiString;
    case ftSmallint: return tiSmallInt;
    case ftInteger: return tiInteger;
    case ftWord: return tiWord;
    case ftBoolean: return tiBoolean;
    case ftFloat: return tiFloat;
    case ftCurrency: return tiCurrency;
    case ftDate: return tiDate;
    case ftTime: return tiTime;
    case ftDateTime:
    case ftTimeStamp: return tiDateTime;
    // Leaves the type box empty, and OK is then refused until the user picks a type.
    default: return -1;
    }
}

// The order matters: the title comes before its width is measured, the size before centring, and
// the shift after centring, which would otherwise undo it.
void TParamFrm::SetParam(const TwzSQLParam &Param)
{
    SQLParam = Param;
    // Index counts from zero: the first parameter, named ID, shows as "Query parameter (1): ID".
    setWindowTitle(GetLngText(20282, QStringLiteral("Query parameter")) + QStringLiteral(" (")
                   + QString::number(SQLParam.Index + 1) + QStringLiteral("): ") + SQLParam.Name);
    // The dialog widens until its frame has room for the whole caption, as
    // far as the screen allows.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : kWidth;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A screen of 1920 gives at most 1880; one of 380 would give 340 and is raised to
    // 360.
    PlaceControls(std::clamp(CaptionWidth(), kWidth, std::max(kWidth, screenWidth - 2 * kCascade)));
    CenterFormOnOwner(this);
    if (SQLParam.Index % 2 != 0)
        move(pos() + QPoint(kCascade, kCascade));
    Label3->setText(SQLParam.PromptText);
    ValueCombo->setEditText(SQLParam.Value);
    TypeCombo->setCurrentIndex(TypeIndexOf(SQLParam.Datatype));
}

void TParamFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can get further show events; the list should drop down on the first only.
    if (m_shown)
        return;
    m_shown = true;
    // Once the window is up, so that the list can drop down over it.
    QTimer::singleShot(0, this, [this] {
        CallHandler([this] {
            // Without a type there is nothing to suggest, so the focus stays where it is.
            if (TypeCombo->currentIndex() < 0)
                return;
            TypeComboChange();
            // OfferValues sets the focus only when it has items; this covers types without
            // suggestions, such as Integer.
            if (ValueCombo->isEnabled())
                ValueCombo->setFocus();
        });
    });
}

void TParamFrm::TypeComboChange()
{
    const int type = TypeCombo->currentIndex();
    QStringList items;
    m_standardList = false;
    // The parameter's own values, "A;B;C" for three entries, are offered only for its own type.
    // The test for type >= 0 is needed because an unsupported data type also gives -1 and would
    // match an empty type box.
    if (!SQLParam.PossibleValues.isEmpty() && type >= 0 && type == TypeIndexOf(SQLParam.Datatype)) {
        items = SQLParam.PossibleValues.split(u';');
    } else {
        // Lets Timer3Timer replace words. With the parameter's own values it stays false, so a
        // possible value that reads "Today" is kept as text.
        m_standardList = true;
        items = TypeSuggestions(type);
    }
    OfferValues(ValueCombo, items);
}

void TParamFrm::OfferValues(QComboBox *ValueBox, const QStringList &Items)
{
    const QString value = ValueBox->currentText();
    {
        // Clearing and filling change the text several times; unblocked, each change would reach
        // ValueTextChanged and could start the timer.
        const QSignalBlocker blocker(ValueBox);
        ValueBox->clear();
        ValueBox->addItems(Items);
        // Filling selects the first item and dropping the selection empties the text, so the saved
        // value goes back last.
        ValueBox->setCurrentIndex(-1);
        ValueBox->setEditText(value);
    }
    // A box disabled by the null flag gets its new list but neither focus nor popup.
    if (!Items.isEmpty() && ValueBox->isEnabled()) {
        ValueBox->setFocus();
        ValueBox->showPopup();
    }
}

void TParamFrm::ValueTextChanged(const QString &Text)
{
    // A word typed in full counts like a chosen one. Any list entry starts the timer; Timer3Timer
    // decides whether it has a replacement.
    if (ValueCombo->findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        Timer3->start();
}

void TParamFrm::Timer3Timer()
{
    Timer3->stop();
    if (!m_standardList)
        return;
    const QString word = ValueCombo->currentText();
    QString value;
    switch (TypeCombo->currentIndex()) {
    case tiDate:
        // A TDateTime counts days, so one less is yesterday; with Now() the time of day is kept.
        if (word == todayWord())
            value = dateText(Date());
        else if (word == yesterdayWord())
            value = dateText(Date() - 1);
        else if (word == tomorrowWord())
            value = dateText(Date() + 1);
        break;
    case tiDateTime:
        if (word == nowWord())
            value = dateTimeText(Now());
        else if (word == yesterdayWord())
            value = dateTimeText(Now() - 1);
        else if (word == tomorrowWord())
            value = dateTimeText(Now() + 1);
        break;
    case tiTime:
        if (word == nowWord())
            value = FormatDateTime(QStringLiteral("tt"), Time());
        break;
    default: break;
    }
    // Empty means that the text is no word of this type. This also ends the second round when the
    // written date is itself in the list, as today's is on the first of a month.
    if (value.isEmpty())
        return;
    // Detaches the box from the chosen word before the value replaces it; selecting the text lets
    // the next key overwrite it.
    ValueCombo->setCurrentIndex(-1);
    ValueCombo->setEditText(value);
    ValueCombo->lineEdit()->selectAll();
}

bool TParamFrm::ValueKeyAccepted(QChar Key) const
{
    return ValueKeyAccepted(TypeCombo->currentIndex(), Key, ValueCombo->currentText());
}

// For number types Backspace (0x08) passes as a control character, while a Cyrillic letter is
// refused although it lies above 0xFF.
bool TParamFrm::ValueKeyAccepted(int Type, QChar Key, const QString &Text)
{
    if (!isNumberType(Type))
        return true;
    // Control characters and what lies beyond the 8-bit range pass, unless
    // it is a letter.
    if ((Key.unicode() < 0x20 || Key.unicode() > 0xFF) && !Key.isLetter())
        return true;
    if (Key >= u'0' && Key <= u'9')
        return true;
    if (Key == u'-')
        return Type != tiWord && !Text.contains(u'-');
    const QChar separator = DefaultFormatSettings().DecimalSeparator;
    // With "." as separator, Float takes it in "15" but not in "1.5"; Integer, SmallInt and Word
    // never take it.
    return Type == tiFloat && Key == separator && !Text.contains(separator);
}

QStringList TParamFrm::TypeSuggestions(int Type)
{
    QStringList items;
    switch (Type) {
    case tiBoolean: items = {QStringLiteral("True"), QStringLiteral("False")}; break;
    case tiDate:
    case tiDateTime: {
        // This month's first and last day, then the previous month's.
        const auto text = Type == tiDate ? dateText : dateTimeText;
        for (int kind = 0; kind < 4; ++kind)
            items << text(GetMonthBoundaryDate(kind));
        // Each word offered here needs its case in Timer3Timer, or it would stay in the box as
        // plain text.
        items << (Type == tiDate ? todayWord() : nowWord()) << yesterdayWord() << tomorrowWord();
        break;
    }
    case tiTime: items << nowWord(); break;
    default: break;
    }
    return items;
}

QStringList TParamFrm::TypeNames()
{
    // The order must match TypeIndex and the types table in Answer, as the positions are used as
    // indexes.
    return {QStringLiteral("Boolean"),  QStringLiteral("Currency"), QStringLiteral("Date"),
            QStringLiteral("DateTime"), QStringLiteral("Float"),    QStringLiteral("Integer"),
            QStringLiteral("SmallInt"), QStringLiteral("String"),   QStringLiteral("Time"),
            QStringLiteral("Word")};
}

bool TParamFrm::TypedKeyRefused(const QEvent *event, int Type, const QString &Text)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const QString typed = static_cast<const QKeyEvent *>(event)->text();
    // One refused character refuses the whole key press. Keys without text, such as the arrows,
    // pass.
    for (QChar key : typed) {
        if (!ValueKeyAccepted(Type, key, Text))
            return true;
    }
    return false;
}

bool TParamFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ValueCombo->lineEdit()
        && TypedKeyRefused(event, TypeCombo->currentIndex(), ValueCombo->currentText()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TParamFrm::NullCheckClick()
{
    // A null value keeps its text, drawn so that it cannot be seen.
    const bool null = NullCheck->isChecked();
    SetEditLook(ValueCombo, null ? elHidden : elNormal);
    // Only the look and the enabled state change, so clearing the check brings the old text back,
    // and Answer returns that text even with IsNull set.
    ValueCombo->setEnabled(!null);
    if (!null)
        ValueCombo->setFocus();
}

void TParamFrm::OkBtnClick()
{
    // The type is required for a null value too. The dialog stays open with its entries.
    if (TypeCombo->currentIndex() < 0) {
        PromptMessage(GetLngText(100, QStringLiteral("Data type required.")), QString(), MB_OK, MB_ICONSTOP);
        TypeCombo->setFocus();
        return;
    }
    done(mrOk);
}

TwzSQLParam TParamFrm::Answer(TDBDrv Driver) const
{
    // Indexed by the type box position: tiInteger is 5 and finds ftInteger.
    static const TFieldType types[] = {ftBoolean, ftCurrency, ftDate,   ftDateTime, ftFloat,
                                       ftInteger, ftSmallint, ftString, ftTime,     ftWord};
    // Starts from the stored copy, so name, index, prompt and possible values come back unchanged,
    // as does the data type when none is selected.
    TwzSQLParam result = SQLParam;
    result.Value = ValueCombo->currentText();
    const int type = TypeCombo->currentIndex();
    if (type >= 0) {
        result.Datatype = types[type];
        if (type == tiString && (Driver == ddIB || Driver == ddFB))
            result.Datatype = ftWideString;
    }
    result.IsNull = NullCheck->isChecked();
    return result;
}

bool AskQueryParamValue(QWidget *Owner, TDBDrv Driver, TwzSQLParam &Param)
{
    const int answer = ExecuteDialog(QStringLiteral("QueryParameter"), [&] {
        QPointer<TParamFrm> dialog = new TParamFrm(Owner);
        TDialogDeleter guard(dialog);
        dialog->SetParam(Param);
        const int result = dialog->exec();
        // The dialog may be destroyed with its owner while exec runs; the QPointer is then null.
        // Param is written only after OK, so cancelling leaves it untouched.
        if (!dialog || result != mrOk)
            return int(IDCANCEL);
        Param = dialog->Answer(Driver);
        return int(IDOK);
    });
    return answer == IDOK;
}

} // namespace tabulix
