/*
 * Shows the report's options in a dialog with two faces in one window, one for the report and one
 * for the page, and writes them back after OK. NReportSettingsClick runs it: the constructor
 * builds both faces and copies the report's values into the controls, OKBtnClick lets the dialog
 * close once its number edits convert, and writeBack then stores everything as one undo step. The
 * dialog itself writes nothing to the report, so Cancel has nothing to undo. Margins and column
 * space are texts in mm, formatted and parsed with the same FormatSettings; whole numbers go
 * through up-downs tied to their edits.
 */
#include "app/designer/editors/RepProp.h"

#include "app/designer/DesignerMainServices.h"
#include "app/designer/expression/ExprFrm.h"
#include "app/designer/wzDesignerTransaction.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/data/DataSet.h"
#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzUndoRedo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

namespace tabulix {

namespace repprop {

// The fixed client size follows from the buttons: Cancel ends at 336 + 81 = 417 and 356 + 28 =
// 384, which leaves 8 pixels to the right and below. Moving the buttons or the faces means
// changing these too.
constexpr int kClientWidth = 425;
constexpr int kClientHeight = 392;
// Property ids of the pick lists the dialog shares with the inspector.
constexpr int kPrinterListId = 4;
constexpr int kFormatListId = 11;
constexpr int kDuplexListId = 13;

// Set by NReportSettingsClick for as long as its dialog lives. A QPointer turns null by itself
// when the dialog is destroyed, so OpenDialog never hands out a dangling pointer.
QPointer<TRepPropFrm> openDialog;

// A label's caption followed by the colon of the labels in front of edits.
QString colonCaption(int id, const char *english)
{
    return GetLngText(id, QString::fromLatin1(english)) + QLatin1Char(':');
}

// The sort fields a grouping suggestion adds up: the binary number kinds
// (whole numbers, floating point, currency) of the numbers dataset_field_val
// gives. The decimal kinds BCD and FMTBcd, numbers to IsNumericFieldType
// too, are not summed in a suggestion.
bool isBinaryNumberField(TFieldType type)
{
    return IsNumericFieldType(type) && type != ftBCD && type != ftFMTBcd;
}

// A sheet of paper with lines of text, upright or on its side.
QPixmap pagePicture(bool landscape)
{
    // The sheet is centred in a 48 by 48 picture. Upright it is 32 by 44 and begins at (8, 2), on
    // its side 44 by 32 beginning at (2, 8).
    const QSize size = landscape ? QSize(44, 32) : QSize(32, 44);
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // One pixel is taken off each side because drawRect with a one-pixel pen covers a pixel more
    // than the rectangle's width and height.
    const QRect sheet(QPoint((48 - size.width()) / 2, (48 - size.height()) / 2), size - QSize(1, 1));
    painter.fillRect(sheet, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(sheet);
    painter.setPen(QColor(0, 0, 128));
    // The text lines stand 4 pixels apart. Upright, the sheet reaches from y 2 to 44, so the lines
    // run from 7 to 39, nine of them; on its side there are six, from 13 to 33.
    for (int y = sheet.top() + 5; y < sheet.bottom() - 3; y += 4)
        painter.drawLine(sheet.left() + 4, y, sheet.right() - 4, y);
    return pixmap;
}

QLineEdit *makeEdit(QWidget *parent, const char *name, const QRect &place)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(place);
    return edit;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int left, int top)
{
    QLabel *label = MakeLabel(parent, text, left, top);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// An up-down placed at the right edge of its edit.
TRepPropUpDown *makeUpDown(QWidget *parent, const char *name, QLineEdit *edit, int min, int max)
{
    auto *upDown = new TRepPropUpDown(parent, min, max);
    upDown->setObjectName(QString::fromLatin1(name));
    // QRect::right() is the last pixel inside the edit, so the up-down begins one further. It is
    // only placed here, not tied to the edit: the caller either calls Associate for whole numbers
    // or handles Clicked itself for values in mm.
    const QRect e = edit->geometry();
    upDown->setGeometry(e.right() + 1, e.top(), 17, e.height());
    return upDown;
}

QComboBox *makeList(QWidget *parent, const char *name, const QRect &place, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setGeometry(place);
    combo->addItems(items);
    return combo;
}

} // namespace repprop


// --- the spin button ----------------------------------------------------------

TRepPropUpDown::TRepPropUpDown(QWidget *parent, int min, int max)
    : QWidget(parent), m_min(min), m_max(max), m_position(std::max(min, 0))
{
    // The start position is 0 or the minimum if that is higher: the copies begin at 1, the margins
    // with their negative minimum at 0. The buttons take no focus, so the caret stays in the edit,
    // and holding one down repeats the step.
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {UpButton, DownButton}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setIconSize(QSize(7, 7));
    }
    connect(UpButton, &QToolButton::clicked, this, [this] { Click(true); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Click(false); });
}

void TRepPropUpDown::resizeEvent(QResizeEvent *)
{
    // With an odd height the lower button gets the spare pixel: 23 splits into 11 and 12.
    const int half = height() / 2;
    UpButton->setGeometry(0, 0, width(), half);
    DownButton->setGeometry(0, half, width(), height() - half);
}

// What is typed in the edit counts before the stored position, because typing does not update
// m_position. The number is brought into the range, so "0" with a minimum of 1 gives 1. A text
// that is no whole number, an empty one included, gives the position last set and raises no error.
int TRepPropUpDown::Position() const
{
    if (!m_edit)
        return m_position;
    bool ok = false;
    const int typed = m_edit->text().trimmed().toInt(&ok);
    return ok ? std::clamp(typed, m_min, m_max) : m_position;
}

// The edit shows the clamped number, not the one passed in. Where the report's own number must
// stay visible, the text has to be set again afterwards, as FormCreate does for the copies.
void TRepPropUpDown::SetPosition(int position)
{
    m_position = std::clamp(position, m_min, m_max);
    if (m_edit)
        m_edit->setText(QString::number(m_position));
}

// Associating overwrites the edit's text with the current position at once, so values from the
// report must be set after it.
void TRepPropUpDown::Associate(QLineEdit *edit)
{
    m_edit = edit;
    SetPosition(m_position);
}

// With an edit the step starts from the typed number, not from the last position. Without one
// nothing is counted here and the signal is all that happens; the margins and the column space
// rely on this and do their step in UpDown7Click.
void TRepPropUpDown::Click(bool up)
{
    if (m_edit) {
        const int position = Position();
        SetPosition(up ? std::min(position + 1, m_max) : std::max(position - 1, m_min));
    }
    Q_EMIT Clicked(up);
}

// --- the grouping expression box ----------------------------------------------

TRepPropCombo::TRepPropCombo(QWidget *parent) : QComboBox(parent)
{
    // NoInsert keeps Enter from adding the typed expression to the list, so the list holds the
    // suggestions alone, which GroupingSuggestions reads back.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

// While the arrow is off, PlaceEdit widens the edit over its place. With the arrow on, PlaceEdit
// returns at once and the layout is left to QComboBox.
void TRepPropCombo::SetDropDown(bool on)
{
    m_dropDown = on;
    PlaceEdit();
    update();
}

// Keeps an empty list from opening by a key or a click while the box looks like a plain edit.
void TRepPropCombo::showPopup()
{
    if (m_dropDown)
        QComboBox::showPopup();
}

// Has to run after each layout by the base class, which reserves room for the arrow. With a frame
// of 1, a box of 352 by 22 gets an edit of 348 by 20 at (2, 1).
void TRepPropCombo::PlaceEdit()
{
    if (m_dropDown || !lineEdit())
        return;
    // The edit takes the arrow's place too.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    lineEdit()->setGeometry(rect().adjusted(frame + 1, frame, -frame - 1, -frame));
}

void TRepPropCombo::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, since it sets the edit's geometry itself and would otherwise undo
    // PlaceEdit.
    QComboBox::resizeEvent(event);
    PlaceEdit();
}

void TRepPropCombo::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    PlaceEdit();
}

void TRepPropCombo::paintEvent(QPaintEvent *event)
{
    if (m_dropDown) {
        QComboBox::paintEvent(event);
        return;
    }
    // A plain edit: the panel of a line edit, without the arrow.
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    // initFrom does not fill in the line width, and with 0 the common style draws the panel
    // without its frame.
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}

// --- the dialog -----------------------------------------------------------------

TRepPropFrm::TRepPropFrm(QWidget *Owner, TWZReport *Report, const FormatSettings &Format)
    : QDialog(VisibleOwner(Owner), kDialogFlags), m_report(Report), m_format(Format)
{
    // The order matters: both faces must exist before FormCreate fills their controls. OK carries
    // mrNone, so that a click does not close the dialog by itself; OKBtnClick calls done(mrOk)
    // when its checks have passed. The report face is shown first, and the caller may switch it.
    setObjectName(QStringLiteral("RepPropFrm"));
    setFixedSize(repprop::kClientWidth, repprop::kClientHeight);
    CreateReportFace();
    CreatePageFace();

    OKBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, 250, 356);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->OnClick = [this](QObject *) { OKBtnClick(); };
    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, 336, 356);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(336, 356, 81, 28);
    OKBtn->setGeometry(250, 356, 81, 28);
    CancelBtn->SetCancel(true);

    FormCreate();
    ApplyFormStyle(this);
    ShowFace(false);
}

TRepPropFrm::~TRepPropFrm() = default;

// Null while no dialog is open.
TRepPropFrm *TRepPropFrm::OpenDialog()
{
    return repprop::openDialog.data();
}

void TRepPropFrm::CreateReportFace()
{
    ReportPanel = new QTabWidget(this);
    ReportPanel->setObjectName(QStringLiteral("ReportPanel"));
    ReportPanel->setGeometry(8, 8, 409, 338);
    // The pages are created without a parent; addTab makes the tab widget their owner.
    Page1 = new QWidget;
    Page1->setObjectName(QStringLiteral("Page1"));
    Page2 = new QWidget;
    Page2->setObjectName(QStringLiteral("Page2"));
    Page3 = new QWidget;
    Page3->setObjectName(QStringLiteral("Page3"));
    ReportPanel->addTab(Page1, GetLngText(20361, QStringLiteral("General")));
    ReportPanel->addTab(Page2, GetLngText(40004, QStringLiteral("Printer")));
    ReportPanel->addTab(Page3, GetLngText(40408, QStringLiteral("Data")));

    // General.
    Label17 = repprop::makeLabel(Page1, "Label17", repprop::colonCaption(40003, "Engine version"), 10, 14);
    Label18 = repprop::makeLabel(Page1, "Label18", QString(), 120, 14);
    Label28 = repprop::makeLabel(Page1, "Label28", QStringLiteral("Report version:"), 10, 44);
    // The references point to the dialog's own members, so the loop below creates the widgets
    // straight into edtRepMajorVer, udRepMajorVer and the others.
    struct VersionPart {
        QLineEdit *&edit;
        TRepPropUpDown *&upDown;
        const char *editName;
        const char *upDownName;
        int min, max, length;
    };
    const VersionPart parts[] = {
        {edtRepMajorVer, udRepMajorVer, "edtRepMajorVer", "udRepMajorVer", 1, 1000, 3},
        {edtRepMinorVer, udRepMinorVer, "edtRepMinorVer", "udRepMinorVer", 0, 9999, 4},
        {edtRepReleaseVer, udRepReleaseVer, "edtRepReleaseVer", "udRepReleaseVer", 0, 9999, 4},
        {edtRepBuildVer, udRepBuildVer, "edtRepBuildVer", "udRepBuildVer", 0, 9999, 4},
    };
    // Each part takes 68 pixels: 44 for the edit, 17 for the up-down and a gap of 7. The four
    // edits stand at 120, 188, 256 and 324.
    int left = 120;
    for (const VersionPart &part : parts) {
        part.edit = repprop::makeEdit(Page1, part.editName, QRect(left, 40, 44, 22));
        part.edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        part.edit->setMaxLength(part.length);
        part.upDown = repprop::makeUpDown(Page1, part.upDownName, part.edit, part.min, part.max);
        part.upDown->Associate(part.edit);
        left += 68;
    }
    repprop::makeLabel(Page1, "Label2", repprop::colonCaption(40010, "Author"), 10, 76);
    AuthorEdit = repprop::makeEdit(Page1, "AuthorEdit", QRect(120, 72, 270, 22));
    repprop::makeLabel(Page1, "Label3", repprop::colonCaption(40015, "Changed by"), 10, 106);
    ChangedByEdit = repprop::makeEdit(Page1, "ChangedByEdit", QRect(120, 102, 270, 22));
    repprop::makeLabel(Page1, "Label4", repprop::colonCaption(40011, "Format"), 10, 136);
    FormatCombo = repprop::makeList(Page1, "FormatCombo", QRect(120, 132, 150, 22), {});
    Label7 = repprop::makeLabel(Page1, "Label7", repprop::colonCaption(40001, "Description"), 10, 166);
    Memo1 = new QPlainTextEdit(Page1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(10, 184, 380, 116);

    // Printer.
    Label13 = repprop::makeLabel(Page2, "Label13", repprop::colonCaption(40004, "Printer"), 10, 16);
    PrnCombo = repprop::makeList(Page2, "PrnCombo", QRect(120, 12, 270, 22), {});
    SelectPrnCheck = new QCheckBox(GetLngText(40640, QStringLiteral("Select the printer when loading template")),
                                   Page2);
    SelectPrnCheck->setObjectName(QStringLiteral("SelectPrnCheck"));
    SelectPrnCheck->setGeometry(120, 40, 275, 20);
    repprop::makeLabel(Page2, "Label14", repprop::colonCaption(40012, "Document title"), 10, 76);
    DocTitleEdit = repprop::makeEdit(Page2, "DocTitleEdit", QRect(120, 72, 270, 22));
    repprop::makeLabel(Page2, "Label15", repprop::colonCaption(40013, "Duplex mode"), 10, 106);
    DuplexCombo = repprop::makeList(Page2, "DuplexCombo", QRect(120, 102, 150, 22), {});
    repprop::makeLabel(Page2, "Label16", repprop::colonCaption(40014, "Paper source"), 10, 136);
    PaperSourceEdit = repprop::makeEdit(Page2, "PaperSourceEdit", QRect(120, 132, 270, 22));
    Label24 = repprop::makeLabel(Page2, "Label24", repprop::colonCaption(40007, "Number of copies"), 10, 166);
    Edit8 = repprop::makeEdit(Page2, "Edit8", QRect(120, 162, 50, 22));
    Edit8->setMaxLength(4);
    UpDown8 = repprop::makeUpDown(Page2, "UpDown8", Edit8, 1, 9999);
    UpDown8->Associate(Edit8);

    // Data.
    const QString grouping = GetLngText(40002, QStringLiteral("Grouping expression"));
    // These arrays run in parallel: index i picks the label, box and button of grouping expression
    // i + 1. The same i goes to Expr1BtnClick as its tag, so the orders must agree there too.
    QLabel **labels[] = {&Label6, &Label10, &Label23};
    const char *labelNames[] = {"Label6", "Label10", "Label23"};
    TRepPropCombo **edits[] = {&Expr1Edit, &Expr2Edit, &Expr3Edit};
    const char *editNames[] = {"Expr1Edit", "Expr2Edit", "Expr3Edit"};
    TWZButton **buttons[] = {&Expr1Btn, &Expr2Btn, &Expr3Btn};
    const char *buttonNames[] = {"Expr1Btn", "Expr2Btn", "Expr3Btn"};
    for (int i = 0; i < 3; ++i) {
        // The rows are 50 pixels apart. The third begins at 110 and its box ends at 150, just
        // above the filter label at 160.
        const int top = 10 + i * 50;
        *labels[i] = repprop::makeLabel(Page3, labelNames[i], grouping + QStringLiteral(" %1:").arg(i + 1), 10, top);
        auto *edit = new TRepPropCombo(Page3);
        edit->setObjectName(QString::fromLatin1(editNames[i]));
        edit->setGeometry(10, top + 18, 352, 22);
        *edits[i] = edit;
        auto *button = new TWZButton(Page3);
        button->setObjectName(QString::fromLatin1(buttonNames[i]));
        button->setText(QStringLiteral("..."));
        button->setToolTip(GetLngText(40632, QStringLiteral("Expression Builder")));
        button->setGeometry(366, top + 18, 24, 22);
        button->OnClick = [this, i](QObject *) { Expr1BtnClick(i); };
        *buttons[i] = button;
    }
    Label11 = repprop::makeLabel(Page3, "Label11", repprop::colonCaption(40008, "Filter"), 10, 160);
    FilterEdit = repprop::makeEdit(Page3, "FilterEdit", QRect(10, 178, 380, 22));
    Label12 = repprop::makeLabel(Page3, "Label12", repprop::colonCaption(40009, "Sort order"), 10, 210);
    SortEdit = repprop::makeEdit(Page3, "SortEdit", QRect(10, 228, 380, 22));
}

void TRepPropFrm::CreatePageFace()
{
    PagePanel = new QWidget(this);
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    // The same rectangle as ReportPanel: the two faces lie on top of each other and ShowFace shows
    // one of them.
    PagePanel->setGeometry(8, 8, 409, 338);

    MarginsBox = new QGroupBox(GetLngText(40034, QStringLiteral("Margins in mm")), PagePanel);
    MarginsBox->setObjectName(QStringLiteral("MarginsBox"));
    MarginsBox->setGeometry(0, 0, 196, 150);
    struct MarginRow {
        QLineEdit *&edit;
        TRepPropUpDown *&upDown;
        const char *editName;
        const char *upDownName;
        int captionId;
        const char *caption;
    };
    // The row index is the tag of the margin everywhere else: 0 left, 1 right, 2 top, 3 bottom.
    // MarginEdit, MarginEditEscape, UpDown7Click and writeBack all count on this order, so a
    // swapped row would store a margin on the wrong side.
    const MarginRow rows[] = {
        {Edit1, UpDown1, "Edit1", "UpDown1", 40036, "Left"},
        {Edit2, UpDown2, "Edit2", "UpDown2", 40037, "Right"},
        {Edit3, UpDown3, "Edit3", "UpDown3", 40038, "Top"},
        {Edit4, UpDown4, "Edit4", "UpDown4", 40035, "Bottom"},
    };
    for (int tag = 0; tag < 4; ++tag) {
        const MarginRow &row = rows[tag];
        const int top = 24 + tag * 30;
        QString caption = GetLngText(row.captionId, QString::fromLatin1(row.caption));
        // Leading spaces in a translated caption would push it out of line with the others.
        while (caption.startsWith(QLatin1Char(' ')))
            caption.remove(0, 1);
        MakeLabel(MarginsBox, caption, 12, top + 4);
        row.edit = repprop::makeEdit(MarginsBox, row.editName, QRect(82, top, 80, 22));
        // The filter gives Esc and the Up and Down keys their meaning in the four margin edits;
        // the column space has no filter.
        row.edit->installEventFilter(this);
        // The range counts tenths of a mm, so 30000 stands for 3000 mm. The up-down is
        // deliberately not associated: Associate would put a whole number into the edit, while the
        // margins have decimals.
        row.upDown = repprop::makeUpDown(MarginsBox, row.upDownName, row.edit, -30000, 30000);
        connect(row.upDown, &TRepPropUpDown::Clicked, this, [this, tag](bool up) { UpDown7Click(tag, up); });
    }
    ClearMarginsCheck = new QCheckBox(GetLngText(40031, QStringLiteral("Clear margins")), PagePanel);
    ClearMarginsCheck->setObjectName(QStringLiteral("ClearMarginsCheck"));
    ClearMarginsCheck->setGeometry(4, 158, 190, 20);

    OrientBox = new QGroupBox(GetLngText(40039, QStringLiteral("Orientation")), PagePanel);
    OrientBox->setObjectName(QStringLiteral("OrientBox"));
    OrientBox->setGeometry(0, 188, 196, 96);
    OrientGroup = new QButtonGroup(OrientBox);
    const QString items[] = {GetLngText(40084, QStringLiteral("Portrait")),
                             GetLngText(40085, QStringLiteral("Landscape"))};
    for (int i = 0; i < 2; ++i) {
        auto *radio = new QRadioButton(items[i], OrientBox);
        radio->setGeometry(12, 26 + i * 28, 110, 20);
        // The button id is the orientation index that OrientIndex returns: 0 upright, 1 on its
        // side.
        OrientGroup->addButton(radio, i);
    }
    Portrait = new QLabel(OrientBox);
    Portrait->setObjectName(QStringLiteral("Portrait"));
    Portrait->setPixmap(repprop::pagePicture(false));
    Portrait->setGeometry(132, 28, 48, 48);
    Landscape = new QLabel(OrientBox);
    Landscape->setObjectName(QStringLiteral("Landscape"));
    Landscape->setPixmap(repprop::pagePicture(true));
    // Both pictures share one place; OrientBoxClick hides the one that does not fit the choice.
    Landscape->setGeometry(132, 28, 48, 48);
    connect(OrientGroup, &QButtonGroup::idClicked, this, [this](int) { OrientBoxClick(); });

    Label8 = repprop::makeLabel(PagePanel, "Label8", repprop::colonCaption(40032, "Column count"), 212, 6);
    Edit6 = repprop::makeEdit(PagePanel, "Edit6", QRect(212, 24, 60, 22));
    // Read-only, so the count changes through the arrows alone and stays within 1 to 100.
    Edit6->setReadOnly(true);
    UpDown6 = repprop::makeUpDown(PagePanel, "UpDown6", Edit6, 1, 100);
    UpDown6->Associate(Edit6);
    Label9 = repprop::makeLabel(PagePanel, "Label9", repprop::colonCaption(40033, "Column space in mm"), 212, 56);
    Edit7 = repprop::makeEdit(PagePanel, "Edit7", QRect(212, 74, 80, 22));
    Edit7->setReadOnly(true);
    // In tenths of a mm again, 0 to 300 mm. It is stepped by UpDown7Click under tag 4, the one
    // after the margins.
    UpDown7 = repprop::makeUpDown(PagePanel, "UpDown7", Edit7, 0, 3000);
    connect(UpDown7, &TRepPropUpDown::Clicked, this, [this](bool up) { UpDown7Click(4, up); });
    Label22 = repprop::makeLabel(PagePanel, "Label22", repprop::colonCaption(40041, "Paper size"), 212, 106);
    PaperSizeEdit = repprop::makeEdit(PagePanel, "PaperSizeEdit", QRect(212, 124, 190, 22));

    Label1 = new QLabel(PagePanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(GetLngText(40637, QStringLiteral("Maximal record count per page")) + QLatin1Char('\n')
                    + GetLngText(40638, QStringLiteral("(0 means that there are no limitations)")));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(212, 188, 192, 48);
    Edit5 = repprop::makeEdit(PagePanel, "Edit5", QRect(212, 240, 60, 22));
    Edit5->setReadOnly(true);
    UpDown5 = repprop::makeUpDown(PagePanel, "UpDown5", Edit5, 0, 1000);
    UpDown5->Associate(Edit5);
}

// Two decimals with the separators of m_format, for example 12.70 or 12,70. MarginMM,
// ColumnSpaceMM and UpDown7Click parse with the same settings; a different format here would make
// the dialog's own texts fail on OK.
QString TRepPropFrm::FormatMM(double value) const
{
    return FloatToStrF(value, ffFixed, 15, 2, m_format);
}

// Without a report only the button heights are set and the lists stay empty. Otherwise it fills
// the pick lists first, since the selections below look entries up in them, and then copies the
// options into the controls.
void TRepPropFrm::FormCreate()
{
    // The "..." buttons are as high as their boxes.
    for (auto [edit, button] :
         {std::pair(Expr1Edit, Expr1Btn), std::pair(Expr2Edit, Expr2Btn), std::pair(Expr3Edit, Expr3Btn)}) {
        QRect place = button->geometry();
        place.setHeight(edit->height());
        button->setGeometry(place);
    }
    if (!m_report)
        return;
    const int dataSourceType = int(m_report->DataOptions()->DataSourceType());
    QStringList list;
    FillPropertyValueList(repprop::kPrinterListId, list, 0, dataSourceType);
    PrnCombo->addItems(list);
    list.clear();
    FillPropertyValueList(repprop::kFormatListId, list, 0, dataSourceType);
    FormatCombo->addItems(list);
    list.clear();
    FillPropertyValueList(repprop::kDuplexListId, list, 0, dataSourceType);
    DuplexCombo->addItems(list);

    const TwzReportReportOptions *report = m_report->ReportOptions();
    const TwzReportPageOptions *page = m_report->PageOptions();
    const TwzReportDataOptions *data = m_report->DataOptions();
    Label18->setText(report->EngineVersion());
    udRepMajorVer->SetPosition(report->ReportMajorVersion());
    udRepMinorVer->SetPosition(report->ReportMinorVersion());
    udRepReleaseVer->SetPosition(report->ReportReleaseVersion());
    udRepBuildVer->SetPosition(report->ReportBuildVersion());
    AuthorEdit->setText(report->Author());
    ChangedByEdit->setText(report->ChangedBy());
    // A format name that is not in the list gives -1, which leaves the box without a selection.
    FormatCombo->setCurrentIndex(FormatCombo->findText(ReportFormatName(int(report->Format()))));
    Memo1->setPlainText(report->Description());

    // A printer name that is not in the list selects the last entry. With an empty list the index
    // becomes -1, no selection.
    const int printer = PrnCombo->findText(report->PrinterName());
    PrnCombo->setCurrentIndex(printer >= 0 ? printer : PrnCombo->count() - 1);
    SelectPrnCheck->setChecked(report->SelectPrinter());
    DocTitleEdit->setText(report->DocumentTitle());
    // The list index is taken as the enum value, and writeBack turns it back with IntToDuplexMode,
    // so the list must keep the order of the enum.
    DuplexCombo->setCurrentIndex(int(report->DuplexMode()));
    PaperSourceEdit->setText(report->PaperSourceName());
    UpDown8->SetPosition(report->PrinterCopies());
    // SetPosition has clamped the number to 1 to 9999; this puts the report's own number back into
    // the edit. A stored 0 thus shows as "0", and the first click on the upper arrow counts from 1
    // and gives 2.
    Edit8->setText(QString::number(report->PrinterCopies()));

    Expr1Edit->setEditText(report->GroupingExpression1());
    Expr2Edit->setEditText(report->GroupingExpression2());
    Expr3Edit->setEditText(report->GroupingExpression3());
    FilterEdit->setText(data->Filter());
    SortEdit->setText(data->SortOrder());

    const float margins[] = {page->LeftMarginMM(), page->RightMarginMM(), page->TopMarginMM(), page->BottomMarginMM()};
    for (int tag = 0; tag < 4; ++tag)
        MarginEdit(tag)->setText(FormatMM(margins[tag]));
    ClearMarginsCheck->setChecked(page->ClearMargins());
    UpDown6->SetPosition(page->ColumnCount());
    Edit7->setText(FormatMM(page->ColumnSpaceMM()));
    PaperSizeEdit->setText(page->PaperSizeName());
    SetOrientIndex(page->Landscape() ? 1 : 0);
    UpDown5->SetPosition(page->RecordsPerPage());

    // Comes after the expression has been set, because it keeps the text it finds in the first
    // box.
    FillGroupingSuggestions();
}

void TRepPropFrm::FillGroupingSuggestions()
{
    // clear() empties the edit as well as the list, so the expression is kept and put back before
    // anything can fail or return early.
    const QString text = Expr1Edit->currentText();
    Expr1Edit->clear();
    Expr1Edit->setEditText(text);
    try {
        const TDataSet *dataSet = m_report->DataOptions()->Dataset();
        if (!dataSet)
            return;
        QString sortFields;
        GetDatasetSortFields(dataSet, sortFields);
        const QStringList names = sortFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const TFieldDefs &defs = dataSet->FieldDefs();
        // A sort field that the dataset's definitions do not contain counts as not numeric.
        auto numeric = [&defs](const QString &name) {
            const int index = defs.IndexOf(name);
            return index >= 0 && repprop::isBinaryNumberField(defs[index].DataType);
        };
        auto term = [](const QString &name) { return QStringLiteral("dataset_field_val(1, 0, '%1')").arg(name); };
        QStringList suggestions;
        // Each suggestion adds one more sort field to the one before. The first field is offered
        // whatever its type; a further one needs both itself and its predecessor to be binary
        // numbers, and the first that fails ends the list. With A and B numeric and C a text,
        // A;B;C gives the term of A and then A + B. If A is a text, only A is offered.
        for (int i = 0; i < names.size(); ++i) {
            if (i == 0) {
                suggestions << term(names[0]);
                continue;
            }
            if (!numeric(names[i - 1]) || !numeric(names[i]))
                break;
            suggestions << suggestions.last() + QStringLiteral(" + ") + term(names[i]);
        }
        if (suggestions.isEmpty())
            return;
        Expr1Edit->addItems(suggestions);
        // Filling an empty combo box selects its first item, which would replace the report's
        // expression by a suggestion.
        Expr1Edit->setEditText(text);
        Expr1Edit->SetDropDown(true);
    } catch (const std::exception &) {
        // The suggestions are a help only: a dataset that cannot tell its
        // order leaves the plain edit.
    }
}

QStringList TRepPropFrm::GroupingSuggestions() const
{
    QStringList list;
    for (int i = 0; i < Expr1Edit->count(); ++i)
        list << Expr1Edit->itemText(i);
    return list;
}

void TRepPropFrm::ShowFace(bool Page)
{
    PagePanel->setVisible(Page);
    ReportPanel->setVisible(!Page);
    setWindowTitle(Page ? GetLngText(40080, QStringLiteral("Page Properties"))
                        : GetLngText(40079, QStringLiteral("Report Properties")));
}

int TRepPropFrm::OrientIndex() const
{
    // With no button checked the id is -1, which counts as upright.
    return OrientGroup->checkedId() == 1 ? 1 : 0;
}

void TRepPropFrm::SetOrientIndex(int index)
{
    // Checking a button by code does not emit idClicked, so the picture has to be switched by
    // hand.
    OrientGroup->button(index == 1 ? 1 : 0)->setChecked(true);
    OrientBoxClick();
}

bool TRepPropFrm::LandscapePictureShown() const
{
    // isHidden tells the label's own state. isVisible would be false for both labels while the
    // page face or the dialog is not shown.
    return !Landscape->isHidden() && Portrait->isHidden();
}

void TRepPropFrm::OrientBoxClick()
{
    const bool landscape = OrientIndex() == 1;
    Landscape->setVisible(landscape);
    Portrait->setVisible(!landscape);
}

// Tags 0 to 3 are the margins in the order left, right, top, bottom; 4 is the column space. Other
// tags are brought to the nearest end.
QLineEdit *TRepPropFrm::MarginEdit(int Tag) const
{
    QLineEdit *edits[] = {Edit1, Edit2, Edit3, Edit4, Edit7};
    return edits[std::clamp(Tag, 0, 4)];
}

// Puts back the report's value, which is unchanged while the dialog is open because the controls
// are written after OK. eventFilter calls it with the tags 0 to 3.
void TRepPropFrm::MarginEditEscape(int Tag)
{
    if (!m_report)
        return;
    const TwzReportPageOptions *page = m_report->PageOptions();
    const float margins[] = {page->LeftMarginMM(), page->RightMarginMM(), page->TopMarginMM(), page->BottomMarginMM()};
    MarginEdit(Tag)->setText(FormatMM(margins[std::clamp(Tag, 0, 3)]));
}

void TRepPropFrm::UpDown7Click(int Tag, bool Up)
{
    const TRepPropUpDown *upDowns[] = {UpDown1, UpDown2, UpDown3, UpDown4, UpDown7};
    const TRepPropUpDown *upDown = upDowns[std::clamp(Tag, 0, 4)];
    QLineEdit *edit = MarginEdit(Tag);
    double value = 0;
    if (!TryStrToFloat(edit->text().trimmed(), value, m_format)) {
        // A typed text that is no number is not stepped; OK tells about it.
        edit->setFocus();
        return;
    }
    // The limits are in tenths of a mm, hence the division by 10. A step turns 12.70 into 12.80. A
    // typed margin of 5000 is above the limit of 3000: Up leaves it there, Down still lowers it.
    if (Up && value < upDown->Max() / 10)
        value += 0.1;
    else if (!Up && value > upDown->Min() / 10)
        value -= 0.1;
    // Rounding to two decimals at each step keeps the binary error of 0.1 from adding up, since
    // the next step starts from this text.
    edit->setText(FormatMM(value));
}

void TRepPropFrm::Expr1BtnClick(int Tag)
{
    TRepPropCombo *edits[] = {Expr1Edit, Expr2Edit, Expr3Edit};
    TRepPropCombo *edit = edits[std::clamp(Tag, 0, 2)];
    edit->setFocus();
    QString text = edit->currentText();
    TwzReportDataOptions *data = m_report ? m_report->DataOptions() : nullptr;
    // The builder works on the local text, which goes back into the box only when it answers true.
    // Without a report it gets no dataset and the source type rdstDB.
    if (ShowExpressionBuilder(text, etyReport, QString(), this, false, data ? data->Dataset() : nullptr,
                              data ? data->DataSourceType() : rdstDB, false, m_report))
        edit->setEditText(text);
}

double TRepPropFrm::MarginMM(int Tag) const
{
    // Raises EConvertError for a text that is no number, an empty one included. OKBtnClick depends
    // on that to find the bad edit.
    return StrToFloat(MarginEdit(std::clamp(Tag, 0, 3))->text().trimmed(), m_format);
}

double TRepPropFrm::ColumnSpaceMM() const
{
    return StrToFloat(Edit7->text().trimmed(), m_format);
}

int TRepPropFrm::Copies() const
{
    // Reads the text and not UpDown8->Position(), which would quietly replace a bad text by the
    // last number. The range is not checked here; NReportSettingsClick clamps the copies for the
    // printer.
    return StrToInt(Edit8->text().trimmed());
}

int TRepPropFrm::RecordsPerPage() const
{
    return StrToInt(Edit5->text().trimmed());
}

int TRepPropFrm::ColumnCount() const
{
    return StrToInt(Edit6->text().trimmed());
}

void TRepPropFrm::OKBtnClick()
{
    // The typed numbers are read here, so that a text that is no number
    // leaves the dialog open with everything else typed into it.
    const std::pair<QLineEdit *, std::function<void()>> checks[] = {
        {Edit1, [this] { (void)MarginMM(0); }},      {Edit2, [this] { (void)MarginMM(1); }},
        {Edit3, [this] { (void)MarginMM(2); }},      {Edit4, [this] { (void)MarginMM(3); }},
        {Edit7, [this] { (void)ColumnSpaceMM(); }},  {Edit6, [this] { (void)ColumnCount(); }},
        {Edit5, [this] { (void)RecordsPerPage(); }}, {Edit8, [this] { (void)Copies(); }},
    };
    // The checks run in the order of the list and stop at the first failure, so one message
    // appears per click. The version edits need no check, because their Position() falls back to
    // the last number set.
    for (const auto &[edit, check] : checks) {
        try {
            check();
        } catch (const EConvertError &e) {
            // The edit lives on the hidden face when the user cannot see it:
            // the face that holds it is shown.
            const bool onPage = PagePanel->isAncestorOf(edit);
            if (onPage != PagePanel->isVisible())
                ShowFace(onPage);
            // Of the checked edits, Edit8 is the one on the report face, and it stands on the
            // printer tab. A check for an edit on another tab would need its own choice of tab
            // here.
            if (!onPage)
                ReportPanel->setCurrentWidget(Page2);
            ShowErrorMessage(e.message());
            // The focus is set after the message and after the right face is shown; a hidden edit
            // could not take it.
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    done(mrOk);
}

bool TRepPropFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride before the key press. Accepting Esc there makes it arrive as an
    // ordinary key in the edit instead of triggering a shortcut such as that of a cancel button.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        for (int tag = 0; tag < 4; ++tag) {
            if (watched != MarginEdit(tag))
                continue;
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                // Esc takes back what was typed into the margin, not the dialog.
                if (event->type() == QEvent::KeyPress)
                    MarginEditEscape(tag);
                event->accept();
                // Returning true ends the handling of the key, so it does not travel on to
                // QDialog, which would close on Esc.
                return true;
            }
            // Up and Down step the margin by 0.1 mm, like its arrows.
            if (event->type() == QEvent::KeyPress && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                UpDown7Click(tag, key->key() == Qt::Key_Up);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- the designer's command -------------------------------------------------------

namespace repprop {

// Writes the controls into the report's options as one undo step and says
// whether the printer is to be set up again.
bool writeBack(const TRepPropFrm &dialog, TWZReport &report, int &executed)
{
    TwzReportReportOptions *options = report.ReportOptions();
    TwzReportPageOptions *page = report.PageOptions();
    TwzReportDataOptions *data = report.DataOptions();
    // Every number first: a failing conversion writes nothing.
    const double margins[] = {dialog.MarginMM(0), dialog.MarginMM(1), dialog.MarginMM(2), dialog.MarginMM(3)};
    const double columnSpace = dialog.ColumnSpaceMM();
    const int copies = dialog.Copies();
    const int recordsPerPage = dialog.RecordsPerPage();
    const int columnCount = dialog.ColumnCount();

    bool printerChanged = false;
    // printerChanged is captured by reference, since it is worked out inside the step but needed
    // after it.
    executed = designer::RunUndoStep(report, [&] {
        options->SetAuthor(dialog.AuthorEdit->text());
        options->SetChangedBy(dialog.ChangedByEdit->text());
        options->SetDocumentTitle(dialog.DocTitleEdit->text());
        options->SetDuplexMode(IntToDuplexMode(dialog.DuplexCombo->currentIndex()));
        options->SetPaperSourceName(dialog.PaperSourceEdit->text().trimmed());
        // The format is recognised by the word "Binary" in the chosen entry; any other text, also
        // an empty one, means the text format.
        options->SetFormat(dialog.FormatCombo->currentText().contains(QLatin1String("Binary")) ? rfBinary : rfText);
        options->SetDescription(dialog.Memo1->toPlainText());
        options->SetPrinterCopies(copies);
        options->SetGroupingExpression1(dialog.Expr1Edit->currentText());
        options->SetGroupingExpression2(dialog.Expr2Edit->currentText());
        options->SetGroupingExpression3(dialog.Expr3Edit->currentText());

        data->SetFilter(dialog.FilterEdit->text());
        data->SetSortOrder(dialog.SortEdit->text());

        page->SetClearMargins(dialog.ClearMarginsCheck->isChecked());
        page->SetRecordsPerPage(recordsPerPage);
        page->SetColumnCount(columnCount);
        page->SetColumnSpaceMM(float(columnSpace));
        page->SetLeftMarginMM(float(margins[0]));
        page->SetRightMarginMM(float(margins[1]));
        page->SetTopMarginMM(float(margins[2]));
        page->SetBottomMarginMM(float(margins[3]));

        // Position() gives the typed numbers brought into their ranges, so these four cannot raise
        // an error in the middle of the step.
        options->SetReportMajorVersion(dialog.udRepMajorVer->Position());
        options->SetReportMinorVersion(dialog.udRepMinorVer->Position());
        options->SetReportReleaseVersion(dialog.udRepReleaseVer->Position());
        options->SetReportBuildVersion(dialog.udRepBuildVer->Position());

        // The comparisons must stand before the setters below, which overwrite the old names.
        // Another printer counts only while the box for selecting it is checked; otherwise a
        // changed paper size decides, such as A4 to A5. Nothing else the user changes here affects
        // the answer.
        const QString paperSize = dialog.PaperSizeEdit->text().trimmed();
        if (dialog.SelectPrnCheck->isChecked() && dialog.PrnCombo->currentText() != options->PrinterName())
            printerChanged = true;
        else
            printerChanged = paperSize != page->PaperSizeName();
        page->SetPaperSizeName(paperSize);
        options->SetSelectPrinter(dialog.SelectPrnCheck->isChecked());
        options->SetPrinterName(dialog.PrnCombo->currentText());

        page->SetLandscape(dialog.OrientIndex() == 1);
    });
    return printerChanged;
}

} // namespace repprop

void NReportSettingsClick(QWidget &Designer, TWZReport &Report, const FormatSettings &Settings,
                          const TDesignerMainServices &Main, TPropertiesFace Face)
{
    // exec runs an event loop in which the dialog can be destroyed, for instance together with its
    // parent. The QPointer then becomes null, which is tested before the controls are read.
    QPointer<TRepPropFrm> dialog = new TRepPropFrm(&Designer, &Report, Settings);
    TDialogDeleter guard(dialog);
    repprop::openDialog = dialog;
    // Locals are destroyed in reverse order, so the reference is cleared before the guard deals
    // with the dialog. This holds for every return and for an exception too.
    struct ClearReference {
        ~ClearReference() { repprop::openDialog.clear(); }
    } clearReference;
    dialog->ShowFace(Face == TPropertiesFace::Page);
    CenterFormOnOwner(dialog);
    const int result = dialog->exec();
    // After OK the dialog is merely closed, not deleted, so writeBack can still read its controls.
    if (!dialog || result != mrOk)
        return;

    int executed = 0;
    const bool printerChanged = repprop::writeBack(*dialog, Report, executed);
    if (printerChanged) {
        // The callback is optional. It runs before the device mode is read, so whatever it sets on
        // the printer is kept in the copy changed below.
        if (Main.ApplyPageOptionsToPrinter)
            Main.ApplyPageOptionsToPrinter();
        TPrinter &printer = Printer();
        if (const TDeviceMode *mode = printer.DeviceMode()) {
            TDeviceMode changed = *mode;
            // The report may hold a number the printer cannot use: 0 copies become 1. The upper
            // limit of 9999 fits into a short.
            changed.dmCopies = short(std::clamp(Report.ReportOptions()->PrinterCopies(), 1, 9999));
            // The mode is set only when the copies really differ, so an equal number does not
            // touch the printer.
            if (!(changed == *mode))
                printer.SetDeviceMode(changed);
        }
        // Comes last, so that the metrics are taken with the printer's final settings.
        UpdatePageMetrics();
    }
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_RepProp.cpp"
