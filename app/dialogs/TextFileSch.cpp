/*
 * Lets a user describe a delimited or fixed-length text file and writes the description as a
 * schema. The constructor loads sample lines into FLines and preselects a guessed separator;
 * FixedBtnClick cuts the lines into the preview grid, and DefaultColDefs proposes a name, type and
 * size per column in FColDefs. Edits in the field boxes and dragged column borders end in
 * FieldNameEditChange, which updates the current column's definition. OK passes FColDefs on
 * through WriteSchema. FUpdating and FResizeSuspended are nesting counters, raised and lowered in
 * pairs, that keep changes made by code from being handled as the user's.
 */
#include "app/dialogs/TextFileSch.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/WZTblUtilsSchema.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBlock>

#include <cmath>

namespace tabulix {

namespace {

const QString kHelpTopic = QStringLiteral("creating-text-schema");
// Passed to the delimiter detection as its line count; the lines it returns also feed the memo,
// the preview and the type proposal.
constexpr int kSampleLines = 8;

// --- the field-count dialog -------------------------------------------------

// Typing may go anywhere the box takes; the arrows stay between 1 and the
// record length.
class TCountSpin : public QSpinBox {
public:
    TCountSpin(int Maximum, QWidget *parent) : QSpinBox(parent), m_maximum(Maximum) {}
    // A typed value beyond the maximum comes back into range with one step: with a maximum of 80,
    // stepping down from 500 lands on 80. The inner qMax keeps the upper bound from falling below
    // the lower one when the record length is 0.
    void stepBy(int steps) override { setValue(qBound(1, value() + steps, qMax(1, m_maximum))); }

protected:
    StepEnabled stepEnabled() const override
    {
        // The bounds are the arrows' own, not the box's 0 to 9999. At 0 or 1 the down arrow is
        // off, and at or above the maximum the up arrow is off, though a larger number can still
        // be typed.
        StepEnabled enabled = StepNone;
        if (value() > 1)
            enabled |= StepDownEnabled;
        if (value() < m_maximum)
            enabled |= StepUpEnabled;
        return enabled;
    }

private:
    int m_maximum;
};

// The type words of the type box and back.
struct TTypeWord {
    const char *Word;
    TFieldType Type;
};
// The words must match the entries put into FieldTypeCombo exactly, since both directions compare
// whole words. A type added to the combo without a row here would be read back as ftString.
constexpr TTypeWord kTypeWords[] = {{"Boolean", ftBoolean}, {"Date", ftDate},         {"Float", ftFloat},
                                    {"Integer", ftInteger}, {"LargeInt", ftLargeint}, {"String", ftString}};

// The search is case-sensitive, and a word without a row, the empty one included, comes back as
// ftString.
TFieldType typeOfWord(const QString &Word)
{
    for (const TTypeWord &t : kTypeWords)
        if (Word == QLatin1String(t.Word))
            return t.Type;
    return ftString;
}

// A type without a row gives a null string; ShowFieldProperties then finds nothing in the combo
// and shows String instead.
QString wordOfType(TFieldType Type)
{
    for (const TTypeWord &t : kTypeWords)
        if (t.Type == Type)
            return QString::fromLatin1(t.Word);
    return QString();
}

// Trimming comes first, so a box holding just a blank counts as empty and a blank can't become the
// quote character or the thousand separator.
QString firstCharOf(const QString &Text)
{
    const QString trimmed = Text.trimmed();
    return trimmed.isEmpty() ? QString() : trimmed.left(1);
}

} // namespace

// RecordLength appears in the texts and limits the arrows, but not what can be typed. A larger
// count is accepted here and cut down later by DefaultColDefs.
TGetIntFrm::TGetIntFrm(int RecordLength, const QString &HelpTopic, QWidget *owner)
    : QDialog(VisibleOwner(owner), kDialogFlags), FHelpTopic(HelpTopic)
{
    setModal(true);
    setWindowTitle(GetLngText(30101, QStringLiteral("Field Count")));
    constexpr int width = 280;
    LengthLabel = MakeLabel(this,
                            GetLngText(30104, QStringLiteral("Record length: %d"))
                                .replace(QLatin1String("%d"), QString::number(RecordLength)),
                            8, 8);
    LengthLabel->setObjectName(QStringLiteral("LengthLabel"));
    QString range = GetLngText(30103, QStringLiteral("Valid values are between %d and %d"));
    // The replacements must run in this order: each looks up the first placeholder still left, so
    // the lower bound has to fill its place before the record length is put in.
    range.replace(range.indexOf(QLatin1String("%d")), 2, QStringLiteral("1"));
    range.replace(range.indexOf(QLatin1String("%d")), 2, QString::number(RecordLength));
    RangeLabel = MakeLabel(this, range, 8, 28);
    RangeLabel->setObjectName(QStringLiteral("RangeLabel"));
    CountLabel = MakeLabel(this, GetLngText(30102, QStringLiteral("Field count:")), 8, 58);
    CountEdit = new TCountSpin(RecordLength, this);
    CountEdit->setObjectName(QStringLiteral("CountEdit"));
    // 0 is let in so that typing isn't blocked; ShowFieldCountDialog turns it into 1 when the
    // dialog is confirmed.
    CountEdit->setRange(0, 9999);
    // An emptied box is read as the smallest count rather than the last.
    CountEdit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    CountEdit->setAlignment(Qt::AlignRight);
    CountEdit->setGeometry(110, 54, 80, 23);
    CountLabel->setBuddy(CountEdit);

    HelpBtn = MakeDialogButton(this, GetLngText(2, QStringLiteral("&Help")), mrNone, width - 8 - 80, 92);
    HelpBtn->resize(80, HelpBtn->height());
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    // The buttons are placed from right to left, each measured from its right-hand neighbour, so
    // every one must be created and resized before the next is positioned.
    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, HelpBtn->x() - 6 - 80, 92);
    CancelBtn->resize(80, CancelBtn->height());
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    OkBtn = MakeDialogButton(this, QStringLiteral("OK"), mrOk, CancelBtn->x() - 6 - 80, 92);
    OkBtn->resize(80, OkBtn->height());
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    connect(HelpBtn, &TWZButton::clicked, this, [this] { CallHandler([this] { ShowHelpTopic(FHelpTopic); }); });
    setFixedSize(width, 128);
    ApplyFormStyle(this);
}

void TGetIntFrm::keyPressEvent(QKeyEvent *event)
{
    // Just the bare F1 is taken here. Other keys have to reach QDialog, which handles Enter and
    // Escape.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        CallHandler([this] { ShowHelpTopic(FHelpTopic); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// Count supplies the starting value and is overwritten after a confirmed answer alone; on Cancel
// the caller's number stays as it was. A confirmed count is at least 1 but may exceed
// RecordLength.
bool ShowFieldCountDialog(int &Count, int RecordLength, QWidget *Owner, const QString &HelpTopic)
{
    int typed = Count;
    bool confirmed = false;
    const int answer = ExecuteDialog(
        QStringLiteral("FieldCount"),
        [&] {
            // QPointer turns null if the dialog is destroyed while exec runs its event loop, for
            // instance along with its owner. That is why the pointer is tested before CountEdit is
            // read.
            QPointer<TGetIntFrm> dialog = new TGetIntFrm(RecordLength, HelpTopic, Owner);
            TDialogDeleter guard(dialog);
            dialog->CountEdit->setValue(Count);
            dialog->CountEdit->selectAll();
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            if (!dialog || result != mrOk)
                return int(IDCANCEL);
            // An empty box or 0 asks for the smallest count there is.
            typed = dialog->CountEdit->cleanText().trimmed().isEmpty() ? 1 : qMax(1, dialog->CountEdit->value());
            confirmed = true;
            return int(IDOK);
        },
        QString::number(Count));
    if (confirmed)
        Count = typed;
    return answer == IDOK;
}

// --- the schema editor ------------------------------------------------------

TTextFileSchFrm::TTextFileSchFrm(const QString &FileName, const TConnectionAttrs &Attrs, QWidget *owner)
    : QDialog(VisibleOwner(owner), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FInterface(Attrs.DBInterface()), SrcFileName(FileName)
{
    setModal(true);
    // Held until the end of the constructor, so that filling the boxes doesn't start handlers that
    // need FLines, the grid or FColDefs before these are ready.
    ++FUpdating;
    const QFont fixedFont(QStringLiteral("Courier New"), 9);

    // Upper part: the source lines.
    auto *upper = new QWidget;
    auto *sourceLabel = MakeLabel(upper, GetLngText(561, QStringLiteral("Source:")), 8, 4);
    Memo = new QPlainTextEdit(upper);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setFont(fixedFont);
    Memo->installEventFilter(this);
    // Mouse events arrive at the viewport, while focus and key events arrive at the memo itself,
    // so the filter has to sit on both.
    Memo->viewport()->installEventFilter(this);
    sourceLabel->setBuddy(Memo);
    connect(Memo, &QPlainTextEdit::selectionChanged, this, [this] { UpdateSelectionStatus(); });

    // Lower part: the choices, the current field and the preview.
    FLowerPanel = new QWidget;
    QWidget *lower = FLowerPanel;
    ChkColTitles = new QCheckBox(GetLngText(20715, QStringLiteral("First line contains field names")), lower);
    ChkColTitles->setObjectName(QStringLiteral("ChkColTitles"));
    ChkColTitles->setChecked(true);
    ChkColTitles->setGeometry(8, 4, 300, 20);

    SepGrp = new QGroupBox(GetLngText(20703, QStringLiteral("Field separator")), lower);
    SepGrp->setObjectName(QStringLiteral("SepGrp"));
    SepGrp->setGeometry(8, 28, 300, 96);
    const auto radio = [this](const QString &name, const QString &text, int left, int top) {
        auto *button = new QRadioButton(text, SepGrp);
        button->setObjectName(name);
        button->setGeometry(left, top, 140, 20);
        return button;
    };
    FixedBtn = radio(QStringLiteral("FixedBtn"), GetLngText(20714, QStringLiteral("None (fixed length)")), 8, 20);
    SepBtn1 = radio(QStringLiteral("SepBtn1"), GetLngText(20704, QStringLiteral("Tab")), 8, 44);
    SepBtn2 = radio(QStringLiteral("SepBtn2"), GetLngText(20705, QStringLiteral("Space")), 8, 68);
    SepBtn3 = radio(QStringLiteral("SepBtn3"), GetLngText(20706, QStringLiteral("Comma")), 156, 20);
    SepBtn4 = radio(QStringLiteral("SepBtn4"), GetLngText(20707, QStringLiteral("Semicolon")), 156, 44);
    SepBtn5 = radio(QStringLiteral("SepBtn5"), GetLngText(20708, QStringLiteral("Another")), 156, 68);
    SepBtn5->resize(80, 20);
    // Tab is the starting choice and stays in force when the detection returns a character that
    // SoftCheckSeparator has no case for.
    SepBtn1->setChecked(true);
    SepEdit = new QLineEdit(SepGrp);
    SepEdit->setObjectName(QStringLiteral("SepEdit"));
    SepEdit->setMaxLength(1);
    SepEdit->setGeometry(240, 67, 28, 22);
    SepEdit->setEnabled(false);
    SetEditLook(SepEdit, elGray);

    DelLabel = MakeLabel(lower, GetLngText(564, QStringLiteral("Quote character:")), 320, 34);
    DelEdit = new QLineEdit(QStringLiteral("\""), lower);
    DelEdit->setObjectName(QStringLiteral("DelEdit"));
    DelEdit->setMaxLength(1);
    DelEdit->setGeometry(450, 31, 28, 22);
    DelLabel->setBuddy(DelEdit);
    ThSepLabel = MakeLabel(lower, GetLngText(566, QStringLiteral("Thousand separator:")), 8, 192);
    ThSepEdit = new QLineEdit(lower);
    ThSepEdit->setObjectName(QStringLiteral("ThSepEdit"));
    ThSepEdit->setMaxLength(1);
    ThSepEdit->setGeometry(140, 189, 28, 22);
    ThSepLabel->setBuddy(ThSepEdit);
    FieldCountLabel = MakeLabel(lower, GetLngText(30102, QStringLiteral("Field count:")), 320, 62);
    FieldCountEdit = new QLineEdit(lower);
    FieldCountEdit->setObjectName(QStringLiteral("FieldCountEdit"));
    FieldCountEdit->setMaxLength(4);
    FieldCountEdit->setValidator(new QIntValidator(0, 9999, FieldCountEdit));
    // The box is an output for the user: its text changes through AskFieldCount or from code, and
    // its textChanged signal is what starts FieldCountEditChange.
    FieldCountEdit->setReadOnly(true);
    FieldCountEdit->setGeometry(450, 59, 48, 22);
    FieldCountLabel->setBuddy(FieldCountEdit);
    BtnFieldCount = new TWZButton(lower);
    BtnFieldCount->setObjectName(QStringLiteral("BtnFieldCount"));
    BtnFieldCount->setText(QStringLiteral("..."));
    BtnFieldCount->setGeometry(500, 59, 24, 22);
    BtnFieldCount->setEnabled(false);

    FieldGrp = new QGroupBox(GetLngText(30005, QStringLiteral("Field")), lower);
    FieldGrp->setObjectName(QStringLiteral("FieldGrp"));
    FieldGrp->setGeometry(8, 130, 600, 52);
    auto *nameLabel = MakeLabel(FieldGrp, GetLngText(562, QStringLiteral("Field name:")), 8, 24);
    FieldNameEdit = new QLineEdit(FieldGrp);
    FieldNameEdit->setObjectName(QStringLiteral("FieldNameEdit"));
    FieldNameEdit->setGeometry(90, 20, 180, 22);
    nameLabel->setBuddy(FieldNameEdit);
    auto *typeLabel = MakeLabel(FieldGrp, GetLngText(555, QStringLiteral("Type:")), 284, 24);
    FieldTypeCombo = new QComboBox(FieldGrp);
    FieldTypeCombo->setObjectName(QStringLiteral("FieldTypeCombo"));
    FieldTypeCombo->setGeometry(324, 20, 110, 22);
    typeLabel->setBuddy(FieldTypeCombo);
    FieldSizeLabel = MakeLabel(FieldGrp, GetLngText(563, QStringLiteral("Size:")), 448, 24);
    FieldSizeEdit = new QLineEdit(FieldGrp);
    FieldSizeEdit->setObjectName(QStringLiteral("FieldSizeEdit"));
    FieldSizeEdit->setMaxLength(4);
    FieldSizeEdit->setValidator(new QIntValidator(0, 9999, FieldSizeEdit));
    FieldSizeEdit->setGeometry(484, 20, 56, 22);
    FieldSizeLabel->setBuddy(FieldSizeEdit);

    PreviewLabel = MakeLabel(lower, StripAccelerator(GetLngText(40806, QStringLiteral("&Preview"))) + QLatin1Char(':'),
                             8, 218);
    Grd = new TwzStringGrid(lower);
    Grd->setObjectName(QStringLiteral("Grd"));
    Grd->setFont(fixedFont);
    // There is no fixed title row. Row 0 holds the first line of the file and is merely painted
    // differently while ChkColTitles is checked, so grid rows and FLines share the same index.
    Grd->SetFixedRows(0);
    Grd->SetFixedCols(0);
    Grd->SetColCount(1);
    Grd->SetRowCount(1);
    Grd->SetDefaultRowHeight(QFontMetrics(fixedFont).height() + 4);
    Grd->SetDrawingStyle(gdsClassic);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(upper);
    Splitter1->addWidget(lower);
    Splitter1->setChildrenCollapsible(false);
    upper->setMinimumHeight(90);
    lower->setMinimumHeight(300);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFrameShape(QFrame::Panel);
    StatusPanel0->setFrameShadow(QFrame::Sunken);
    StatusPanel0->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFrameShape(QFrame::Panel);
    StatusPanel1->setFrameShadow(QFrame::Sunken);
    StatusPanel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetTextColor(StatusPanel0, QColor(0, 128, 0));

    HelpBtn = MakeDialogButton(this, GetLngText(2, QStringLiteral("&Help")), mrNone, 0, 0);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, 0, 0);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    // The button has no modal result of its own, unlike Cancel, because a click must not close the
    // dialog before the schema is written. If WriteSchema fails, the dialog stays open with the
    // user's entries.
    OkBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, 0, 0);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    OkBtn->OnClick = [this](QObject *) {
        if (WriteSchema())
            done(mrOk);
    };
    connect(HelpBtn, &TWZButton::clicked, this, [] { CallHandler([] { ShowHelpTopic(kHelpTopic); }); });

    setMinimumSize(640, 600);
    resize(640, 600);
    Splitter1->setSizes({130, 600});

    // The type box and the interface's own choices.
    QStringList types{QStringLiteral("Boolean"), QStringLiteral("Float"), QStringLiteral("Integer"),
                      QStringLiteral("String")};
    // The interface decides the type list: LargeInt is offered for BDE and Date for the others.
    // The title box starts unchecked for BDE because ChkColTitlesClick refuses to have it checked
    // there.
    if (IsBde()) {
        types << QStringLiteral("LargeInt");
        ChkColTitles->setChecked(false);
        // The alias table's text driver has no thousand separator: the
        // preview takes its place.
        ThSepLabel->hide();
        ThSepEdit->hide();
    } else {
        types << QStringLiteral("Date");
    }
    // Sorting mixes in the interface's own type, so an entry's index depends on the interface.
    // Look entries up by their word, as ShowFieldProperties does.
    types.sort();
    FieldTypeCombo->addItems(types);

    // The sample lines.
    QString text;
    int linesRead = 0;
    // The separator guess, the sample text and the encoding come from this one call. Encoding is
    // kept in the form and goes to WriteTextSchemaFile on OK.
    char guessed = DetectTextFileDelimiter(FileName, '"', kSampleLines, text, linesRead, Encoding);
    // The pair has to come before the single characters in the pattern. Otherwise a Windows line
    // end would match twice, and two lines would be split into three with an empty one between
    // them.
    FLines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // The file's closing line break would otherwise show up as an empty record. Empty lines
    // further up stay, and they turn number columns into String because they have no value to
    // read.
    while (!FLines.isEmpty() && FLines.last().isEmpty())
        FLines.removeLast();
    Memo->setPlainText(FLines.join(QLatin1Char('\n')));
    setWindowTitle(QFileInfo(FileName).fileName() + QStringLiteral(" / ") + GetLngText(565, QStringLiteral("Schema")));
    // The row count is fixed here once and follows FLines, so the later cutting methods can fill
    // rows without resizing the grid. An empty file still gets one row.
    Grd->SetRowCount(qMax(1, int(FLines.size())));
    for (int i = 0; i < FLines.size(); ++i)
        Grd->SetCells(0, i, FLines[i]);

    // Every change of the choices goes through one handler.
    for (QRadioButton *button : {FixedBtn, SepBtn1, SepBtn2, SepBtn3, SepBtn4, SepBtn5})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            // Switching radios emits toggled twice, once for the button going off and once for the
            // one going on. Testing on lets the handler run a single time, with the new choice in
            // place.
            if (on && !FUpdating)
                CallHandler([this] { FixedBtnClick(); });
        });
    for (QLineEdit *edit : {SepEdit, DelEdit, ThSepEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // This goes through the full FixedBtnClick, so the definitions are proposed anew and
            // replace names, types and sizes the user had already set.
            if (!FUpdating)
                CallHandler([this] { FixedBtnClick(); });
        });
    connect(ChkColTitles, &QCheckBox::toggled, this, [this] {
        if (!FUpdating)
            CallHandler([this] { ChkColTitlesClick(); });
    });
    connect(BtnFieldCount, &TWZButton::clicked, this, [this] { CallHandler([this] { AskFieldCount(); }); });
    connect(FieldCountEdit, &QLineEdit::textChanged, this, [this] {
        if (!FUpdating)
            CallHandler([this] { FieldCountEditChange(); });
    });
    // textEdited fires for typing but not for setText, so showing another field doesn't count as a
    // rename. Once set, the flag keeps ChkColTitlesClick from replacing the names with Field1,
    // Field2 and so on.
    connect(FieldNameEdit, &QLineEdit::textEdited, this, [this] { FieldNamesChanged = true; });
    connect(FieldNameEdit, &QLineEdit::textChanged, this, [this] {
        if (!FUpdating)
            CallHandler([this] { FieldNameEditChange(false); });
    });
    connect(FieldTypeCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating)
            CallHandler([this] { FieldNameEditChange(false); });
    });
    connect(FieldSizeEdit, &QLineEdit::textChanged, this, [this] {
        if (!FUpdating)
            CallHandler([this] { FieldNameEditChange(true); });
    });
    Grd->OnSelectCell = [this](QObject *, int col, int, bool &) {
        // At this point Grd->Col() still gives the column being left, and col is the one being
        // entered. The boxes are therefore filled from col.
        if (col != Grd->Col() && col < FColDefs.Count())
            ShowFieldProperties(col);
    };
    Grd->OnColumnSizeChanged = [this](QObject *) { GrdColumnSizeChanged(); };
    Grd->OnGetCellParams = [this](QObject *, int col, int row, TCellParams &params) {
        // The current column is highlighted over its full height. This test comes first, so its
        // title cell gets the highlight rather than the title colour.
        if (col == Grd->Col()) {
            params.BackColor = clHighlight;
            params.Font.Color = clHighlightText;
        } else if (row == 0 && ChkColTitles->isChecked()) {
            params.BackColor = clBtnFace;
        }
    };

    // The radio is set while FUpdating is still raised, so its signal does nothing. The first cut
    // is made by the explicit FixedBtnClick below, and since the dialog isn't visible yet, that
    // call shows no message and asks for no field count.
    SoftCheckSeparator(guessed);
    --FUpdating;
    FixedBtnClick();
    ApplyFormStyle(this);
    LayoutControls();
}

TTextFileSchFrm::~TTextFileSchFrm() = default;

bool TTextFileSchFrm::IsBde() const
{
    return FInterface == grwBDE;
}

// Returns 0 for a fixed-length file, a value the other methods test for. An "Another" box that is
// empty, blank or holds a character above 0xFF counts as Tab, so there is a usable separator while
// the user is still typing.
char TTextFileSchFrm::GetSeparator() const
{
    if (FixedBtn->isChecked())
        return 0;
    if (SepBtn2->isChecked())
        return ' ';
    if (SepBtn3->isChecked())
        return ',';
    if (SepBtn4->isChecked())
        return ';';
    if (SepBtn5->isChecked()) {
        const QString text = SepEdit->text();
        if (text.isEmpty() || text.at(0) == QLatin1Char(' ') || text.at(0).unicode() > 0xFF)
            return '\t';
        return char(text.at(0).unicode());
    }
    return '\t';
}

// Sets the radio for a separator without starting FixedBtnClick; the caller has to apply the
// choice if the lines are to be cut again. A bar has no radio, so it goes into the "Another" box.
void TTextFileSchFrm::SoftCheckSeparator(char Separator)
{
    ++FUpdating;
    switch (Separator) {
    case '\t': SepBtn1->setChecked(true); break;
    case ' ': SepBtn2->setChecked(true); break;
    case ',': SepBtn3->setChecked(true); break;
    case ';': SepBtn4->setChecked(true); break;
    case '|':
        SepEdit->setText(QStringLiteral("|"));
        SepBtn5->setChecked(true);
        break;
    default:
        // The counter has to be lowered on this path too, because it leaves before the common
        // decrement at the end.
        --FUpdating;
        DefaultColDefs(1);
        return;
    }
    --FUpdating;
}

// Gives a null character for an empty box or a disabled one, and SplitLine then treats quotes as
// ordinary text. The result depends on DelEdit's enabled state, so FixedBtnClick must set that
// state before cutting.
QChar TTextFileSchFrm::QuoteChar() const
{
    if (!DelEdit->isEnabled())
        return QChar();
    const QString quote = firstCharOf(DelEdit->text());
    return quote.isEmpty() ? QChar() : quote.at(0);
}

// Scans the line once, tracking whether it is inside a quoted part. With a comma and double
// quotes, the line "a,b",c gives a,b and c. An empty line gives one empty field, a trailing
// separator adds an empty last field, and an unclosed quote takes in the rest of the line.
QStringList TTextFileSchFrm::SplitLine(const QString &Line, char Separator, QChar Quote) const
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool atStart = true;
    for (QChar c : Line) {
        if (!Quote.isNull() && c == Quote && (atStart || quoted)) {
            // A quote opens a quoted part only at the start of a field.
            quoted = atStart ? true : !quoted;
            // Quotes are kept during the scan and removed at the end, when it is known whether the
            // field has one at both ends. A field such as 5" keeps its quote.
            field += c;
            atStart = false;
            continue;
        }
        if (!quoted && c == QLatin1Char(Separator)) {
            fields << field;
            field.clear();
            atStart = true;
            continue;
        }
        field += c;
        atStart = false;
    }
    fields << field;
    for (QString &f : fields)
        if (!Quote.isNull() && f.size() > 1 && f.startsWith(Quote) && f.endsWith(Quote))
            f = f.mid(1, f.size() - 2);
    return fields;
}

// Converts between characters and pixels for the fixed-length preview. The minimum of 1 matters
// because GrdColumnSizeChanged divides by this value.
int TTextFileSchFrm::LetterWidth() const
{
    return qMax(1, QFontMetrics(Grd->font()).horizontalAdvance(QLatin1Char('w')));
}

// Fills the grid before it calls DefaultColDefs, because that method reads the proposed names from
// row 0 of the grid. With no lines it returns at once and leaves the existing definitions alone.
void TTextFileSchFrm::ApplySeparator(char Separator)
{
    if (FLines.isEmpty())
        return;
    int count = 1;
    // Widths set from here on must not reach GrdColumnSizeChanged as if the user had dragged a
    // border.
    ++FResizeSuspended;
    if (Separator != 0) {
        const QChar quote = QuoteChar();
        QList<QStringList> rows;
        for (const QString &line : FLines) {
            rows << SplitLine(line, Separator, quote);
            // The longest row sets the column count. Lines with 3, 5 and 4 fields give 5 columns,
            // and the shorter rows are filled up with empty cells so that no text from an earlier
            // cut remains.
            count = qMax(count, int(rows.last().size()));
        }
        Grd->SetColCount(count);
        const QFontMetrics metrics(Grd->font());
        QList<int> widths(count, 0);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < count; ++c) {
                const QString cell = c < rows[r].size() ? rows[r][c] : QString();
                Grd->SetCells(c, r, cell);
                widths[c] = qMax(widths[c], metrics.horizontalAdvance(cell));
            }
        for (int c = 0; c < count; ++c)
            Grd->SetColWidths(c, widths[c] + 5);
    } else {
        Grd->SetColCount(1);
        Grd->SetColWidths(0, qMax(10, Grd->viewport()->width() - 20));
        for (int r = 0; r < FLines.size(); ++r)
            Grd->SetCells(0, r, FLines[r]);
    }
    --FResizeSuspended;
    // Without the guard the new text would run FieldCountEditChange, and the definitions would be
    // built a second time.
    ++FUpdating;
    FieldCountEdit->setText(QString::number(count));
    --FUpdating;
    DefaultColDefs(count);
    Grd->SetCol(0);
    // Called directly because OnSelectCell ignores a column that is already current; the boxes
    // would otherwise still show the old definition of column 0.
    ShowFieldProperties(0);
}

// Replaces the definitions with proposals for Count columns. For a delimited file it measures the
// sample lines, and the grid must already be filled. For a fixed-length file it divides the first
// line evenly and fills the grid itself. Messages about the previous sizes are cleared because
// they no longer apply.
void TTextFileSchFrm::DefaultColDefs(int Count)
{
    FColDefs.Clear();
    ClearStatus();
    THourglass hourglass;
    const bool titles = ChkColTitles->isChecked();
    const char separator = GetSeparator();
    int n = qMax(1, Count);
    QList<int> sizes;
    QList<TFieldType> types;
    if (separator != 0) {
        const QChar quote = QuoteChar();
        sizes = QList<int>(n, 10);
        // Each column starts as Float and falls back to String at the first value that is empty or
        // not a number, without a way back. Date, Integer and the other types are left for the
        // user to pick.
        types = QList<TFieldType>(n, ftFloat);
        const FormatSettings &settings = DefaultFormatSettings();
        for (int r = 0; r < FLines.size(); ++r) {
            const QStringList fields = SplitLine(FLines[r], separator, quote);
            for (int c = 0; c < n; ++c) {
                const QString field = c < fields.size() ? fields[c] : QString();
                if (field.size() > sizes[c])
                    sizes[c] = int(field.size()) / 10 * 10 + 10;
                // The title line counts for the sizes only.
                if ((r > 0 || !titles) && types[c] == ftFloat) {
                    double value;
                    if (field.isEmpty() || !TryStrToFloat(field, value, settings))
                        types[c] = ftString;
                }
            }
        }
    } else {
        // There is nothing to divide, and FColDefs stays empty. ShowFieldProperties and the field
        // count button both check for that.
        if (FLines.isEmpty() || FLines.first().isEmpty())
            return;
        const int length = int(FLines.first().size());
        int width = length / n;
        // More fields than characters: 30 fields on a line of 25 would get width 0, so the count
        // drops to 25 with one character each. The count box is corrected under FUpdating, since
        // this method may itself be running from that box's change.
        if (width < 1) {
            n = length;
            width = 1;
            ++FUpdating;
            FieldCountEdit->setText(QString::number(n));
            --FUpdating;
        }
        sizes = QList<int>(n, width);
        // The last field takes the remainder, so the sizes add up to the line exactly. A line of
        // 25 characters in 4 fields gives 6, 6, 6 and 7.
        sizes[n - 1] = length - width * (n - 1);
        types = QList<TFieldType>(n, ftString);
        ++FResizeSuspended;
        Grd->SetColCount(n);
        // Remembers the widths as set here. GrdColumnSizeChanged compares the grid with this list
        // to find the column that was dragged, so it has to be refreshed whenever code sets
        // fixed-length widths.
        ColWidthsBuf.clear();
        const int letter = LetterWidth();
        for (int c = 0; c < n; ++c) {
            // Four pixels of margin are added per column. GrdColumnSizeChanged subtracts the same
            // 4, so the two must be changed together.
            ColWidthsBuf << sizes[c] * letter + 4;
            Grd->SetColWidths(c, ColWidthsBuf.last());
        }
        // The sizes are not definitions yet: cut with them directly.
        for (int r = 0; r < FLines.size(); ++r) {
            int at = 0;
            for (int c = 0; c < n; ++c) {
                Grd->SetCells(c, r, FLines[r].mid(at, sizes[c]));
                at += sizes[c];
            }
        }
        --FResizeSuspended;
    }
    for (int c = 0; c < n; ++c) {
        // A column with an empty title cell falls back to its number, counted from 1, such as
        // Field3 for the third.
        const QString cell = Grd->Cells(c, 0).trimmed();
        const QString name = titles && !cell.isEmpty() ? cell : QStringLiteral("Field%1").arg(c + 1);
        FColDefs.AddItem(name, types[c], false, sizes[c], 0, {}, {}, {}, {}, {}, {}, {}, false, false, {}, {});
    }
}

// Loads the definition of Col into the field boxes. A column outside the definitions resets the
// group title and leaves the boxes as they are.
void TTextFileSchFrm::ShowFieldProperties(int Col)
{
    const bool fixed = GetSeparator() == 0;
    BtnFieldCount->setEnabled(fixed && FColDefs.Count() > 0);
    if (Col < 0 || Col >= FColDefs.Count()) {
        FieldGrp->setTitle(GetLngText(30005, QStringLiteral("Field")));
        return;
    }
    const TwzColDef *def = FColDefs.Items(Col);
    // The boxes are filled one after another, and a change signal passed on between them would let
    // FieldNameEditChange store a mixture of two fields. While a cell is being selected, it would
    // even store it in the column being left.
    ++FUpdating;
    FieldGrp->setTitle(GetLngText(30005, QStringLiteral("Field")) + QLatin1Char(' ') + QString::number(Col + 1));
    FieldNameEdit->setText(def->Name());
    QString word = wordOfType(def->DataType());
    if (FieldTypeCombo->findText(word) < 0)
        word = QStringLiteral("String");
    FieldTypeCombo->setCurrentIndex(FieldTypeCombo->findText(word));
    FieldSizeEdit->setText(QString::number(def->Size()));
    // A fixed-length field needs a size whatever its type, since the size decides where the line
    // is cut. In a delimited file just String fields have one to edit.
    const bool sized = fixed || def->DataType() == ftString;
    FieldSizeEdit->setEnabled(sized);
    FieldSizeLabel->setEnabled(sized);
    --FUpdating;
    // The highlight follows the current column and covers all its rows, so the whole grid is
    // repainted.
    Grd->viewport()->update();
}

void TTextFileSchFrm::SetStatusText(const QString &Value)
{
    if (Value == FStatusText)
        return;
    FStatusText = Value;
    StatusPanel0->setText(Value);
}

// An error also disables OK, so a schema can't be written while it stands. The early return relies
// on the flag agreeing with the colour and the button, so change those through this method.
void TTextFileSchFrm::SetStatusError(bool Value)
{
    if (Value == FStatusError)
        return;
    FStatusError = Value;
    SetTextColor(StatusPanel0, Value ? QColor(Qt::red) : QColor(0, 128, 0));
    OkBtn->setEnabled(!Value);
}

void TTextFileSchFrm::ClearStatus()
{
    // Without its message an error would leave OK disabled for no reason
    // the user can see.
    SetStatusText(QString());
    SetStatusError(false);
}

// Applies the chosen separator in a fixed order: check that fixed length is possible, set the
// boxes, cut the lines, then remember the choice. The check comes before anything is changed, so a
// refusal has just the radio to put back.
void TTextFileSchFrm::FixedBtnClick()
{
    const char separator = GetSeparator();
    // Checked on the change from a separator to fixed length in the visible dialog. Fields are cut
    // at the same positions in every line, so one line of 79 characters among lines of 80 is
    // enough to refuse.
    if (isVisible() && separator == 0 && PrevSeparator != 0 && FLines.size() > 1) {
        const qsizetype length = FLines.first().size();
        for (const QString &line : FLines)
            if (line.size() != length) {
                PromptMessage(GetLngText(187, QStringLiteral("Input records have different lengths."))
                                  + QLatin1Char(' ')
                                  + GetLngText(188, QStringLiteral("The fixed-length format cannot be applied.")),
                              QString(), MB_OK, MB_ICONSTOP);
                // A character of the "Another" box has no radio of its own:
                // going back to that radio keeps the fields as they were.
                if (QByteArrayLiteral("\t ,;|").contains(PrevSeparator)) {
                    SoftCheckSeparator(PrevSeparator);
                } else {
                    ++FUpdating;
                    SepBtn5->setChecked(true);
                    --FUpdating;
                }
                return;
            }
    }
    const bool another = SepBtn5->isChecked();
    SepEdit->setEnabled(another);
    SetEditLook(SepEdit, another ? elNormal : elGray);
    if (another && isVisible() && !FUpdating)
        SepEdit->setFocus();
    // The quote box is in use before the lines are cut, so that a quoted
    // separator stays inside its field.
    DelEdit->setEnabled(separator != 0);
    DelLabel->setEnabled(separator != 0);
    ApplySeparator(separator);
    BtnFieldCount->setEnabled(separator == 0 && FColDefs.Count() > 0);
    // Stored after the cut and not on the refused path, so it names the separator the grid and
    // definitions were last built with.
    PrevSeparator = separator;
    if (separator == 0) {
        // Borders can be dragged for fixed length alone, where a width stands for a number of
        // characters. Delimited columns are as wide as their text.
        Grd->SetOptions(Grd->Options() | goColSizing);
        if (isVisible())
            AskFieldCount();
    } else {
        Grd->SetOptions(Grd->Options() & ~TGridOptions(goColSizing));
    }
}

// Renames the fields to match the box: from the first line when checked, or back to numbered names
// when unchecked, provided the user hasn't typed a name. For BDE the check is undone under
// FUpdating, so this handler isn't entered again.
void TTextFileSchFrm::ChkColTitlesClick()
{
    if (!isVisible())
        return;
    if (ChkColTitles->isChecked() && IsBde()) {
        ++FUpdating;
        ChkColTitles->setChecked(false);
        --FUpdating;
        PromptMessage(GetLngText(124, QStringLiteral("BDE schema does not support field names in the data file. You "
                                                     "should either remove field names from the data file or "
                                                     "continue without creating the schema.")),
                      QString(), MB_OK, MB_ICONSTOP);
        return;
    }
    Grd->viewport()->update();
    for (int c = 0; c < FColDefs.Count(); ++c) {
        if (ChkColTitles->isChecked())
            FColDefs.Items(c)->SetName(Grd->Cells(c, 0).trimmed());
        else if (!FieldNamesChanged)
            FColDefs.Items(c)->SetName(QStringLiteral("Field%1").arg(c + 1));
    }
    // The name box may still show the old name, so the first column is selected and loaded again.
    Grd->SetCol(0);
    ShowFieldProperties(0);
}

void TTextFileSchFrm::AskFieldCount()
{
    if (FLines.isEmpty())
        return;
    const int recordLength = int(FLines.first().size());
    int count = FieldCountEdit->text().trimmed().toInt();
    if (!ShowFieldCountDialog(count, recordLength, this, kHelpTopic))
        return;
    // Setting the text starts FieldCountEditChange, which divides the line anew. If the count
    // already matches the grid, this is skipped and sizes the user has adjusted survive.
    if (count != Grd->ColCount())
        FieldCountEdit->setText(QString::number(count));
}

void TTextFileSchFrm::FieldCountEditChange()
{
    ++FResizeSuspended;
    const QString text = FieldCountEdit->text().trimmed();
    // An empty or zero text counts as one field. A count above the line length is reduced inside
    // DefaultColDefs.
    DefaultColDefs(text.isEmpty() ? 1 : qMax(1, text.toInt()));
    --FResizeSuspended;
    Grd->SetCol(0);
    ShowFieldProperties(0);
}

// Cuts the lines again by the sizes in FColDefs, unlike DefaultColDefs, which cuts before
// definitions exist. Sizes of 5, 3 and 4 start at positions 0, 5 and 8; a part beyond the end of a
// line comes out empty, so sizes that don't add up can still be previewed.
void TTextFileSchFrm::CutFixedColumns()
{
    ++FResizeSuspended;
    const int letter = LetterWidth();
    ColWidthsBuf.clear();
    for (int c = 0; c < FColDefs.Count() && c < Grd->ColCount(); ++c) {
        ColWidthsBuf << FColDefs.Items(c)->Size() * letter + 4;
        Grd->SetColWidths(c, ColWidthsBuf.last());
    }
    for (int r = 0; r < FLines.size(); ++r) {
        int at = 0;
        for (int c = 0; c < FColDefs.Count() && c < Grd->ColCount(); ++c) {
            const int size = FColDefs.Items(c)->Size();
            Grd->SetCells(c, r, FLines[r].mid(at, size));
            at += size;
        }
    }
    --FResizeSuspended;
}

// Copies the boxes into the definition of the grid's current column, so that column must be the
// one the boxes show. SizeChanged tells a change of the size box from one of the name or type,
// which leaves the stored size and the status message alone.
void TTextFileSchFrm::FieldNameEditChange(bool SizeChanged)
{
    const int col = Grd->Col();
    if (col < 0 || col >= FColDefs.Count())
        return;
    // Lowered again at the end of the method. A return added in between would have to lower it
    // too, or dragging borders would stop working.
    ++FResizeSuspended;
    TwzColDef *def = FColDefs.Items(col);
    def->SetName(FieldNameEdit->text().trimmed());
    def->SetDataType(typeOfWord(FieldTypeCombo->currentText()));
    const bool fixed = GetSeparator() == 0;
    if (SizeChanged) {
        ClearStatus();
        if (fixed || def->DataType() == ftString) {
            QString text = FieldSizeEdit->text().trimmed();
            // A field needs at least one character. The box is corrected under FUpdating, so that
            // writing the 1 doesn't call this method again.
            if (text.isEmpty() || text.toInt() == 0) {
                text = QStringLiteral("1");
                ++FUpdating;
                FieldSizeEdit->setText(text);
                --FUpdating;
            }
            const int size = text.toInt();
            if (fixed && !FLines.isEmpty()) {
                // Adds the new size to the stored sizes of the other columns; the current column's
                // old size must stay out of the sum.
                int sum = size;
                for (int c = 0; c < FColDefs.Count(); ++c)
                    if (c != col)
                        sum += FColDefs.Items(c)->Size();
                const int length = int(FLines.first().size());
                QString message;
                if (sum > length)
                    message = GetLngText(189,
                                         QStringLiteral("Total size of fields (%d) exceeds the line length (%d)."));
                else if (sum < length)
                    message = GetLngText(190, QStringLiteral(
                                                  "The record length (%d) exceeds the total size of fields (%d)."));
                if (!message.isEmpty()) {
                    // Both messages name the larger number first. On a line of 20 characters,
                    // sizes adding up to 22 report 22 and 20, and sizes adding up to 18 report 20
                    // and 18.
                    const int first = sum > length ? sum : length;
                    const int second = sum > length ? length : sum;
                    message.replace(message.indexOf(QLatin1String("%d")), 2, QString::number(first));
                    message.replace(message.indexOf(QLatin1String("%d")), 2, QString::number(second));
                    SetStatusText(message);
                    SetStatusError(true);
                    QApplication::beep();
                }
            }
            // The size is stored even when the total is wrong. Moving a character from one field
            // to another takes two edits, and the total can't be right between them; OK stays
            // disabled until it is.
            def->SetSize(size);
        } else {
            // In a delimited file a field that isn't a String carries size 0, and the box is
            // brought into line with that.
            def->SetSize(0);
            ++FUpdating;
            FieldSizeEdit->setText(QStringLiteral("0"));
            --FUpdating;
        }
    }
    const bool sized = fixed || def->DataType() == ftString;
    FieldSizeEdit->setEnabled(sized);
    FieldSizeLabel->setEnabled(sized);
    if (fixed)
        CutFixedColumns();
    --FResizeSuspended;
}

// Turns a dragged border into a field size. It does nothing while code is setting widths, before
// the dialog is shown, or for delimited files, where a width has no meaning for the schema.
void TTextFileSchFrm::GrdColumnSizeChanged()
{
    if (FResizeSuspended || !isVisible() || GetSeparator() != 0)
        return;
    int col = 0;
    for (int c = 0; c < Grd->ColCount() && c < ColWidthsBuf.size(); ++c)
        if (Grd->ColWidths(c) != ColWidthsBuf[c]) {
            col = c;
            break;
        }
    if (col >= FColDefs.Count())
        return;
    // Halves go to the even number.
    const int size = int(std::nearbyint(double(Grd->ColWidths(col) - 4) / LetterWidth()));
    if (size == FColDefs.Items(col)->Size())
        return;
    // FieldNameEditChange writes to the current column, so the dragged one has to be selected and
    // loaded before its size is changed below.
    if (col != Grd->Col()) {
        Grd->SetCol(col);
        ShowFieldProperties(col);
    }
    // The size box's change runs the size edit.
    FieldSizeEdit->setText(QString::number(size));
}

void TTextFileSchFrm::UpdateSelectionStatus()
{
    // Qt puts one separator character between selected lines, so a line break adds 1 to the count.
    // The panel is emptied when the memo loses focus, even if the selection remains.
    const int selected = int(Memo->textCursor().selectedText().size());
    StatusPanel1->setText(Memo->hasFocus() && selected > 0 ? QStringLiteral("Sel : %1").arg(selected) : QString());
}

bool TTextFileSchFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo || watched == Memo->viewport()) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The filter sees an event before the memo has handled it, when focus and selection
            // are still the old ones. Queuing the update lets the memo finish first.
            QMetaObject::invokeMethod(
                this, [this] { UpdateSelectionStatus(); }, Qt::QueuedConnection);
            break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns false after a failed write has been reported, and the OK handler then keeps the dialog
// open.
bool TTextFileSchFrm::WriteSchema()
{
    const char separator = GetSeparator();
    // A lone blank would describe a fixed-length file: a blank separator goes by its code.
    const QString separatorText = separator == 0     ? QString()
                                  : separator == ' ' ? QStringLiteral("#32")
                                                     : QString(QLatin1Char(separator));
    // Numbers were proposed in the user's format: the schema reads them so.
    const QString decimal = QString(DefaultFormatSettings().DecimalSeparator);
    try {
        WriteTextSchemaFile(SrcFileName, separatorText, firstCharOf(DelEdit->text()), decimal,
                            IsBde() ? QString() : firstCharOf(ThSepEdit->text()), FInterface == grwADO,
                            ChkColTitles->isChecked(), Encoding, FColDefs, nullptr);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        return false;
    }
    return true;
}

void TTextFileSchFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        CallHandler([] { ShowHelpTopic(kHelpTopic); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// Places the controls from the bottom up: at a height of 600 the status line starts at 580, the
// buttons at 544, and the splitter gets the 536 pixels above. The splitter has to be sized before
// the panels are measured, because their sizes come from it.
void TTextFileSchFrm::LayoutControls()
{
    const int w = width();
    const int h = height();
    constexpr int statusHeight = 20;
    const int buttonTop = h - statusHeight - 8 - 28;
    HelpBtn->move(w - 8 - 88, buttonTop);
    CancelBtn->move(HelpBtn->x() - 6 - 88, buttonTop);
    OkBtn->move(CancelBtn->x() - 6 - 88, buttonTop);
    Splitter1->setGeometry(0, 0, w, buttonTop - 8);
    StatusPanel0->setGeometry(0, h - statusHeight, w * 2 / 3, statusHeight);
    StatusPanel1->setGeometry(w * 2 / 3 + 2, h - statusHeight, w - w * 2 / 3 - 2, statusHeight);

    // The memo fills the upper panel; the preview the lower one, at least
    // three rows high.
    QWidget *upper = Splitter1->widget(0);
    Memo->setGeometry(8, 22, qMax(10, upper->width() - 16), qMax(10, upper->height() - 24));
    FieldGrp->resize(qMax(10, FLowerPanel->width() - 16), FieldGrp->height());
    // Without the thousand separator the preview takes its place.
    PreviewLabel->move(8, IsBde() ? ThSepLabel->y() : 218);
    const int gridTop = PreviewLabel->y() + 18;
    Grd->setGeometry(8, gridTop, qMax(10, FLowerPanel->width() - 16),
                     qMax(3 * Grd->DefaultRowHeight() + 6, FLowerPanel->height() - gridTop - 4));
}

void TTextFileSchFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void TTextFileSchFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt holds back resize events for hidden widgets, so the panel sizes read in the constructor
    // may not be final. The layout is repeated once the dialog is shown.
    LayoutControls();
}

// Returns true when the schema was written: exec gives mrOk after a successful WriteSchema, and
// Cancel or a closed window leaves written false.
bool ShowTextFileSchemaEditor(const QString &FileName, const TConnectionAttrs &Attrs, QWidget *Owner)
{
    bool written = false;
    ExecuteDialog(
        QStringLiteral("TextFileSchema"),
        [&] {
            QPointer<TTextFileSchFrm> dialog = new TTextFileSchFrm(FileName, Attrs, Owner);
            TDialogDeleter guard(dialog);
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            // The pointer is tested in case the dialog was destroyed during exec; that counts as
            // not written.
            written = dialog && result == mrOk;
            return written ? int(IDOK) : int(IDCANCEL);
        },
        FileName);
    return written;
}

} // namespace tabulix
