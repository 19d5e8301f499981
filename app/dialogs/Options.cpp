/*
 * Lets the user view and change the program's general settings in a modal dialog with a page list
 * on the left and four panels, one of them visible at a time. The constructor builds the controls
 * first and then copies MainSettings() into them. While the dialog is open, edits live in the
 * controls alone; OKClick is the one place that writes them back, so Cancel has nothing to undo.
 * Counts outside the normal range and colour texts that cannot be read survive an OK unless the
 * user changes them. Colours and fonts are first requested through askValueRequest, with the Qt
 * dialogs as the fallback.
 */
#include "app/dialogs/Options.h"

#include "app/services/DialogKit.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/os/UserPrompt.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSpinBox>

#include <algorithm>

namespace tabulix {

namespace {

constexpr int kOptWidth = 560;
constexpr int kOptHeight = 420;
constexpr int kOptListWidth = 132;
// The 16 is the 8 pixel margin left of the list plus an 8 pixel gap after it, so the panels start
// at 148 and are 560 - 148 - 8 = 404 wide.
constexpr int kOptPanelLeft = kOptListWidth + 16;
constexpr int kOptPanelWidth = kOptWidth - kOptPanelLeft - 8;
// Gives 368. A panel starting at 8 ends at 376, which leaves 8 pixels above the button row at 420
// - 8 - 28 = 384.
constexpr int kOptPanelHeight = kOptHeight - 8 - 44;
constexpr int kOptCountMin = 8;
constexpr int kOptCountMax = 100;

QString optText(int id, const char *english)
{
    return GetLngText(id, QString::fromLatin1(english));
}

QCheckBox *optCheckBox(QWidget *parent, const char *name, const QString &caption, int left, int top, int width)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(left, top, width, 20);
    return box;
}

// A count of a workspace list. Its buttons run from 8 to 100; a stored count
// outside that range is shown as it is and kept until the user moves it,
// which brings it into the range.
class OptionsCountSpin : public QSpinBox {
public:
    explicit OptionsCountSpin(QWidget *parent) : QSpinBox(parent)
    {
        setRange(kOptCountMin, kOptCountMax);
        setSingleStep(1);
        // The first change after loading an outside value narrows the range, and Qt then clamps
        // the value. With 250 stored the range is 8 to 250; one step down gives 249, and narrowing
        // makes it 100. That clamp emits valueChanged again, but the limits are already the normal
        // ones by then, so the nested call returns at once.
        connect(this, &QSpinBox::valueChanged, this, [this] {
            if (m_loading || (minimum() == kOptCountMin && maximum() == kOptCountMax))
                return;
            setRange(kOptCountMin, kOptCountMax);
        });
    }
    // Use this instead of setValue for a stored count, because setValue alone would clamp it to
    // the current range.
    void Load(int value)
    {
        m_loading = true;
        // Widens only the side that needs it: a stored 3 gives the range 3 to 100, and a stored
        // 250 gives 8 to 250.
        setRange(std::min(kOptCountMin, value), std::max(kOptCountMax, value));
        setValue(value);
        if (value >= kOptCountMin && value <= kOptCountMax)
            setRange(kOptCountMin, kOptCountMax);
        m_loading = false;
    }

private:
    // True only while Load runs, so that the signals from its own calls do not narrow the range it
    // has just widened.
    bool m_loading = false;
};

TWZColorCombobox *optColorBox(QWidget *parent, const char *name, const QRect &rect)
{
    auto *box = new TWZColorCombobox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->SetBlankColorText(optText(9, "Default"));
    box->SetUserDefinedActionText(optText(342, "More..."));
    box->setMaxVisibleItems(16);
    box->setGeometry(rect);
    return box;
}

TWZButton *optEllipsisButton(QWidget *parent, const char *name, const QRect &rect)
{
    auto *button = new TWZButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    button->setGeometry(rect);
    return button;
}

// Loads a stored colour text into a box; a text the box cannot read leaves
// it on its blank entry and is kept for writing back.
void optLoadColor(TWZColorCombobox *box, const QString &stored)
{
    try {
        box->SetWebColorValue(stored);
    } catch (const EConvertError &) {
        // Shown as the default; the stored text is written back unchanged.
        box->SetColorValue(clNone);
    }
}

} // namespace


// The order of the steps matters: the pages must exist before LoadSettings fills them, and
// FitCheckBoxTexts runs after ApplyFormStyle so that the texts are measured in the style they are
// shown in.
TOptionsFrm::TOptionsFrm(QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setObjectName(QStringLiteral("OptionsFrm"));
    setModal(true);
    setWindowTitle(optText(331, "Environment Options...").remove(QStringLiteral("...")));
    setFixedSize(kOptWidth, kOptHeight);

    PageList = new QListWidget(this);
    PageList->setObjectName(QStringLiteral("PageList"));
    PageList->setGeometry(8, 8, kOptListWidth, kOptPanelHeight);
    PageList->addItems(
        {optText(20361, "General"), optText(314, "View"), optText(30201, "Reports"), optText(20092, "Confirmations")});
    // The panels are matched to the list by position: row 0 shows Panels[0] and so on. A new page
    // needs a list item and a panel at the same index, and this count raised with them.
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setGeometry(kOptPanelLeft, 8, kOptPanelWidth, kOptPanelHeight);
        Panels << panel;
    }
    BuildGeneral(Panels[0]);
    BuildView(Panels[1]);
    BuildReports(Panels[2]);
    AskCreateSchemaCheck = optCheckBox(Panels[3], "AskCreateSchemaCheck",
                                       optText(20093, "Creating schema for text table (if does not exist)"), 8, 8,
                                       kOptPanelWidth - 16);

    const int buttonTop = kOptHeight - 8 - 28;
    // Created with mrNone and not with mrOk, as OKClick stores the settings first and then closes
    // the dialog itself through accept().
    OKBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, kOptWidth - 3 * 92 - 4, buttonTop);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->OnClick = [this](QObject *) { OKClick(); };
    CancelBtn = MakeDialogButton(this, optText(1, "Cancel"), mrCancel, OKBtn->x() + 92, buttonTop);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    HelpBtn = MakeDialogButton(this, optText(2, "&Help"), mrNone, CancelBtn->x() + 92, buttonTop);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->OnClick = [this](QObject *) { HelpClick(); };

    connect(PageList, &QListWidget::currentRowChanged, this, [this](int row) { ShowPage(row); });
    PageList->setCurrentRow(0);
    // Called directly as well, so that hiding the other three panels does not depend on
    // setCurrentRow having emitted a change.
    ShowPage(0);
    LoadSettings();
    ApplyFormStyle(this);
    FitCheckBoxTexts();
}

void TOptionsFrm::FitCheckBoxTexts()
{
    // A check box narrower than its text is widened; the pages, their group
    // boxes that reach the page's edge and the dialog widen as far as the
    // widest box needs.
    int extra = 0;
    // Checks all the pages, hidden ones included, because the dialog keeps one width for every
    // page.
    for (QWidget *panel : std::as_const(Panels))
        for (QCheckBox *box : panel->findChildren<QCheckBox *>()) {
            const int wanted = box->sizeHint().width();
            if (box->width() >= wanted)
                continue;
            box->resize(wanted, box->height());
            // The right edge is mapped to the panel because a box may sit inside a group box. A
            // box at x 8 that needs 420 pixels in a panel of 404 gives 8 + 420 + 8 - 404 = 32
            // extra, the second 8 being the right margin.
            extra = std::max(extra, box->mapTo(panel, QPoint(wanted, 0)).x() + 8 - panel->width());
        }
    if (extra <= 0)
        return;
    for (QWidget *panel : std::as_const(Panels)) {
        // QRect::right() is one less than left plus width, hence the + 1: a group at 0 with width
        // 404 has right() 403 and counts as reaching the edge. The test needs the panel's old
        // width, so the panel is resized only after its groups.
        for (auto *group : panel->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
            if (group->geometry().right() + 1 >= panel->width())
                group->resize(group->width() + extra, group->height());
        panel->resize(panel->width() + extra, panel->height());
    }
    // The buttons move by the same amount as the dialog grows, which keeps their distance from its
    // right edge.
    for (TWZButton *button : {OKBtn, CancelBtn, HelpBtn})
        button->move(button->x() + extra, button->y());
    setFixedSize(width() + extra, height());
}

void TOptionsFrm::BuildGeneral(QWidget *panel)
{
    const QString online = QStringLiteral(" ") + optText(30220, "(requires Internet connection)");
    const int width = kOptPanelWidth - 16;
    CloseDSCheck = optCheckBox(panel, "CloseDSCheck", optText(30221, "Close dataset after report formatting"), 8, 8,
                               width);
    BackupCheck = optCheckBox(panel, "BackupCheck", optText(30222, "Backup template before saving"), 8, 32, width);
    VersionCheck = optCheckBox(panel, "VersionCheck", optText(30223, "Automatically check for new version") + online, 8,
                               56, width);
    OnlineHelpCheck = optCheckBox(panel, "OnlineHelpCheck", optText(30224, "Online Help") + online, 8, 80, width);
    // Each row holds the address of a member pointer, through which the loop below stores the
    // control it creates. LoadSettings and OKClick use those members without a null check, so both
    // rows must stay.
    const struct {
        QSpinBox **spin;
        const char *name;
        int id;
        const char *caption;
        int top;
    } rows[] = {
        {&UpDown1, "UpDown1", 20076, "Maximum repository count:", 116},
        {&UpDown2, "UpDown2", 20077, "Maximum database count:", 146},
    };
    for (const auto &row : rows) {
        QLabel *label = MakeLabel(panel, optText(row.id, row.caption), 8, row.top + 4);
        // The type matters although the member is a plain QSpinBox pointer: LoadSettings casts
        // both members to OptionsCountSpin to call Load.
        auto *spin = new OptionsCountSpin(panel);
        spin->setObjectName(QString::fromLatin1(row.name));
        spin->setGeometry(220, row.top, 72, 24);
        label->setBuddy(spin);
        *row.spin = spin;
    }
}

void TOptionsFrm::BuildView(QWidget *panel)
{
    const int width = kOptPanelWidth - 16;
    ChkIntPreview = optCheckBox(panel, "ChkIntPreview", optText(30229, "Integrated preview"), 8, 4, width);

    auto *list = new QGroupBox(optText(30230, "Report List"), panel);
    list->setObjectName(QStringLiteral("GroupReportList"));
    list->setGeometry(0, 28, kOptPanelWidth, 148);
    // Two columns of (404 - 24) / 2 = 190 pixels: the first starts at 8, the second at 16 + 190 =
    // 206 and ends at 396, which leaves an 8 pixel margin.
    const int half = (kOptPanelWidth - 24) / 2;
    ChkFileExt = optCheckBox(list, "ChkFileExt", optText(30231, "Show file extensions"), 8, 22, half);
    ChkShowIcons = optCheckBox(list, "ChkShowIcons", optText(30233, "Show icons"), 8, 46, half);
    ChkMultilineDescr = optCheckBox(list, "ChkMultilineDescr", optText(30234, "Multi-line descriptions"), 16 + half, 22,
                                    half);
    ChkFullDescr = optCheckBox(list, "ChkFullDescr", optText(30232, "Show full descriptions"), 16 + half, 46, half);
    MakeLabel(list, optText(30235, "Row color for dynamic reports:"), 8, 82);
    EdtDttColor = optColorBox(list, "EdtDttColor", QRect(200, 78, 140, 24));
    BtnDttColor = optEllipsisButton(list, "BtnDttColor", QRect(344, 78, 28, 24));
    MakeLabel(list, optText(30236, "Row color for static reports:"), 8, 116);
    EdtSttColor = optColorBox(list, "EdtSttColor", QRect(200, 112, 140, 24));
    BtnSttColor = optEllipsisButton(list, "BtnSttColor", QRect(344, 112, 28, 24));
    for (const auto &[box, button] : {std::pair{EdtDttColor, BtnDttColor}, std::pair{EdtSttColor, BtnSttColor}}) {
        // The lambdas capture this plain copy, since a C++17 lambda may not capture the name of a
        // structured binding. The ellipsis button and the box's own "More..." entry both lead to
        // ChooseColor.
        TWZColorCombobox *target = box;
        button->OnClick = [this, target](QObject *) { ChooseColor(target); };
        target->OnUserDefinedAction = [this, target](QObject *) { ChooseColor(target); };
    }

    auto *tables = new QGroupBox(optText(504, "Tables"), panel);
    tables->setObjectName(QStringLiteral("GroupTables"));
    tables->setGeometry(0, 184, kOptPanelWidth, 60);
    MakeLabel(tables, optText(30237, "Column headers font:"), 8, 28);
    CmbColHdrsFont = new QComboBox(tables);
    CmbColHdrsFont->setObjectName(QStringLiteral("CmbColHdrsFont"));
    // Editable with a read-only line: the user cannot type a font description, but the code can
    // show a text that is not in the list through setEditText.
    CmbColHdrsFont->setEditable(true);
    CmbColHdrsFont->lineEdit()->setReadOnly(true);
    CmbColHdrsFont->setGeometry(150, 24, 190, 24);
    BtnColHdrsFont = optEllipsisButton(tables, "BtnColHdrsFont", QRect(344, 24, 28, 24));
    BtnColHdrsFont->setToolTip(optText(40510, "Change font"));
    BtnColHdrsFont->OnClick = [this](QObject *) { ChooseFont(); };

    auto *tools = new QGroupBox(optText(30225, "Tool Buttons"), panel);
    tools->setObjectName(QStringLiteral("GroupToolButtons"));
    tools->setGeometry(0, 252, kOptPanelWidth, 56);
    // Integer division gives (404 - 16) / 3 = 129, so the three boxes start at 8, 137 and 266, and
    // the last one ends at 395.
    const int third = (kOptPanelWidth - 16) / 3;
    ChkShowHints = optCheckBox(tools, "ChkShowHints", optText(30228, "Show hints"), 8, 24, third);
    ChkFlat = optCheckBox(tools, "ChkFlat", optText(30226, "Flat"), 8 + third, 24, third);
    ChkTransparent = optCheckBox(tools, "ChkTransparent", optText(30227, "Transparent"), 8 + 2 * third, 24, third);

    // These two handlers together keep one rule: full descriptions are never ticked without
    // multi-line descriptions.
    connect(ChkMultilineDescr, &QCheckBox::toggled, this, [this] { MultilineChanged(); });
    connect(ChkFullDescr, &QCheckBox::toggled, this, [this] { FullChanged(); });
    // A colour chosen in the list or set in any other way replaces the stored text.
    EdtDttColor->OnClick = EdtDttColor->OnChange = [this](QObject *) { m_dttTouched = true; };
    EdtSttColor->OnClick = EdtSttColor->OnChange = [this](QObject *) { m_sttTouched = true; };
}

void TOptionsFrm::BuildReports(QWidget *panel)
{
    ChkShowWarn = optCheckBox(panel, "ChkShowWarn", optText(40744, "Always show warnings"), 8, 8, kOptPanelWidth - 16);
    // The same table pattern as in BuildGeneral: the loop stores each new edit field through the
    // member's address. The groups are 60 high and start at 36 and 104, which leaves 8 pixels
    // between them.
    const struct {
        QLineEdit **edit;
        const char *name;
        int groupId;
        const char *group;
        int labelId;
        const char *label;
        int top;
    } rows[] = {
        {&EdtAuthor, "EdtAuthor", 20090, "Report Creating Settings", 40010, "Author", 36},
        {&EdtChangedBy, "EdtChangedBy", 20091, "Report Changing Settings", 40015, "Changed by", 104},
    };
    for (const auto &row : rows) {
        auto *group = new QGroupBox(optText(row.groupId, row.group), panel);
        group->setGeometry(0, row.top, kOptPanelWidth, 60);
        QLabel *label = MakeLabel(group, optText(row.labelId, row.label) + u':', 8, 28);
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(row.name));
        edit->setGeometry(110, 24, kOptPanelWidth - 118, 24);
        label->setBuddy(edit);
        *row.edit = edit;
    }
}

// Copies the settings into the controls. The handlers are already connected at this point, so
// setting a control can trigger them, and the order of some lines depends on that.
void TOptionsFrm::LoadSettings()
{
    const TMainSettings &s = MainSettings();
    CloseDSCheck->setChecked(s.CloseDatasetAfterFormatting);
    BackupCheck->setChecked(s.MakeBackup);
    VersionCheck->setChecked(s.NewVersionNotify);
    OnlineHelpCheck->setChecked(s.OnlineHelp);
    // The cast is valid because BuildGeneral creates both controls as OptionsCountSpin.
    static_cast<OptionsCountSpin *>(UpDown1)->Load(s.DBHistoryCount);
    static_cast<OptionsCountSpin *>(UpDown2)->Load(s.RepositoryCount);
    ChkIntPreview->setChecked(s.IntegratedPreview);
    ChkFileExt->setChecked(s.ShowExtension);
    ChkShowIcons->setChecked(s.ShowIcons);
    // Set before the full-description box. If the settings hold full descriptions without
    // multi-line ones, ticking the second box runs FullChanged, which ticks this one too, so the
    // dialog opens with a valid pair.
    ChkMultilineDescr->setChecked(s.MultilineDescr);
    ChkFullDescr->setChecked(s.FullDescription);
    // The original texts are kept apart from the boxes, because a box shows the default entry for
    // a text it cannot read and could not give that text back.
    m_dttStored = s.DttColor;
    m_sttStored = s.SttColor;
    optLoadColor(EdtDttColor, s.DttColor);
    optLoadColor(EdtSttColor, s.SttColor);
    // Cleared after the boxes are loaded, since loading may itself fire the handlers that set
    // these flags. Without the reset, OKClick could replace a stored text the user never changed.
    m_dttTouched = false;
    m_sttTouched = false;
    CmbColHdrsFont->setEditText(s.ColHdrsFont);
    ChkShowHints->setChecked(s.ToolButtonsShowHint);
    ChkFlat->setChecked(s.ToolButtonsFlat);
    ChkTransparent->setChecked(s.ToolButtonsTransparent);
    ChkShowWarn->setChecked(s.ShowReportWarnings);
    EdtAuthor->setText(s.ReportAuthor);
    EdtChangedBy->setText(s.ReportChangedBy);
    AskCreateSchemaCheck->setChecked(s.AskCreateSchema);
}

// An index that matches no panel, such as -1 when the list has no current row, hides them all.
void TOptionsFrm::ShowPage(int index)
{
    for (int i = 0; i < Panels.size(); ++i)
        Panels[i]->setVisible(i == index);
}

// Unticking multi-line descriptions also unticks full descriptions. In every other state the rule
// already holds and nothing is done.
void TOptionsFrm::MultilineChanged()
{
    if (m_applyingRule || ChkMultilineDescr->isChecked() || !ChkFullDescr->isChecked())
        return;
    // The flag makes the other handler return at once when setChecked below triggers it.
    m_applyingRule = true;
    ChkFullDescr->setChecked(false);
    m_applyingRule = false;
}

// The opposite direction: ticking full descriptions ticks multi-line descriptions as well.
void TOptionsFrm::FullChanged()
{
    if (m_applyingRule || !ChkFullDescr->isChecked() || ChkMultilineDescr->isChecked())
        return;
    m_applyingRule = true;
    ChkMultilineDescr->setChecked(true);
    m_applyingRule = false;
}

// Asks for a colour and puts it into the given box, which must be EdtDttColor or EdtSttColor, as
// any box but the first is counted as the second. An empty answer means cancelled and leaves the
// box and its flag alone.
void TOptionsFrm::ChooseColor(TWZColorCombobox *box)
{
    box->setFocus();
    ValueRequest request;
    request.kind = ValueRequest::Color;
    request.current = box->GetWebColorValue();
    // No value means that the request was not answered there, and the Qt dialog is shown. An empty
    // string is an answer, namely a cancel, and does not open a second dialog.
    std::optional<QString> answer = askValueRequest(request);
    if (!answer) {
        // White is the starting colour when the box is blank or its text cannot be converted.
        QColor preset = Qt::white;
        if (!request.current.isEmpty()) {
            try {
                preset = ColorToQColor(HtmlToColor(request.current));
            } catch (const EConvertError &) {
                // The dialog keeps its own preset.
            }
        }
        const QColor chosen = QColorDialog::getColor(preset, this);
        answer = chosen.isValid() ? ColorToHtml(QColorToColor(chosen)) : QString();
    }
    if (answer->isEmpty())
        return;
    // The flag below is set only after the box has accepted the colour, so a rejected answer still
    // leaves the stored text to be written back by OKClick.
    try {
        box->SetWebColorValue(*answer);
    } catch (const EConvertError &) {
        // An answer that is no colour leaves the box as it was.
        return;
    }
    (box == EdtDttColor ? m_dttTouched : m_sttTouched) = true;
    box->setFocus();
    if (box->lineEdit())
        box->lineEdit()->selectAll();
}

// Turns the text in the box into a TFont, lets the user choose through a QFont, and writes the
// result back as text. The same TFont is kept throughout, so whatever a QFont cannot carry stays
// as it was in the text.
void TOptionsFrm::ChooseFont()
{
    const QString current = CmbColHdrsFont->currentText().trimmed();
    // An empty box and the "(None)" entry both mean that no font is set. The choice then starts
    // without a preset, and a default TFont receives the result.
    const bool preset = !current.isEmpty() && current != optText(40428, "(None)");
    TFont font;
    if (preset)
        FontFromText(current, font);
    QFont shown(font.Name);
    // QFont accepts only point sizes above zero, so a zero or negative size is raised to 1 for the
    // preset.
    shown.setPointSize(std::max(1, font.Size()));
    shown.setBold(font.Style.contains(fsBold));
    shown.setItalic(font.Style.contains(fsItalic));
    shown.setUnderline(font.Style.contains(fsUnderline));
    shown.setStrikeOut(font.Style.contains(fsStrikeOut));
    ValueRequest request;
    request.kind = ValueRequest::Font;
    if (preset)
        request.current = shown.toString();
    std::optional<QString> answer = askValueRequest(request);
    if (!answer) {
        bool ok = false;
        const QFont chosen = preset ? QFontDialog::getFont(&ok, shown, this) : QFontDialog::getFont(&ok, this);
        answer = ok ? chosen.toString() : QString();
    }
    QFont chosen;
    // A cancel and a text that QFont cannot parse end the same way: the box keeps its old font.
    if (answer->isEmpty() || !chosen.fromString(*answer))
        return;
    // The dialog has no colour: the box's colour stays.
    font.Name = chosen.family();
    // pointSize() is -1 for a font whose size was given in pixels; the former size is kept then.
    font.setSize(chosen.pointSize() > 0 ? chosen.pointSize() : font.Size());
    // Emptied before the chosen styles are added, otherwise a style the user switched off would
    // remain from the old font.
    font.Style = TFontStyles();
    if (chosen.bold())
        font.Style.include(fsBold);
    if (chosen.italic())
        font.Style.include(fsItalic);
    if (chosen.underline())
        font.Style.include(fsUnderline);
    if (chosen.strikeOut())
        font.Style.include(fsStrikeOut);
    CmbColHdrsFont->setEditText(FontToText(font));
    if (CmbColHdrsFont->isEnabled() && CmbColHdrsFont->isVisible())
        CmbColHdrsFont->setFocus();
}

// Opens the help topic using the online-help choice as it is ticked now, even though it has not
// been confirmed with OK.
void TOptionsFrm::HelpClick()
{
    // The dialog's choice holds for this one topic only.
    struct Restore {
        // Reads the current state when the object is created, so it must be declared before
        // SetOnlineHelp is called. The destructor puts the state back on every way out, an
        // exception included.
        bool online = OnlineHelp();
        ~Restore() { SetOnlineHelp(online); }
    } restore;
    SetOnlineHelp(OnlineHelpCheck->isChecked());
    ShowHelpCommand(QStringLiteral("options"));
}

// Writes all the controls to the shared settings and then closes the dialog. Nothing is checked or
// refused here, so OK always succeeds in closing; a new control needs a line both here and in
// LoadSettings.
void TOptionsFrm::OKClick()
{
    TMainSettings &s = MainSettings();
    s.CloseDatasetAfterFormatting = CloseDSCheck->isChecked();
    s.MakeBackup = BackupCheck->isChecked();
    s.NewVersionNotify = VersionCheck->isChecked();
    s.OnlineHelp = OnlineHelpCheck->isChecked();
    // A count outside 8 to 100 that the user left alone comes back unchanged, because Load widened
    // the range to hold it.
    s.DBHistoryCount = UpDown1->value();
    s.RepositoryCount = UpDown2->value();
    s.IntegratedPreview = ChkIntPreview->isChecked();
    s.ShowExtension = ChkFileExt->isChecked();
    s.ShowIcons = ChkShowIcons->isChecked();
    s.MultilineDescr = ChkMultilineDescr->isChecked();
    s.FullDescription = ChkFullDescr->isChecked();
    // Without a change by the user the original text is written back exactly, even one that the
    // box could only show as the default. The next line does the same for the second colour.
    s.DttColor = m_dttTouched ? EdtDttColor->GetWebColorValue() : m_dttStored;
    s.SttColor = m_sttTouched ? EdtSttColor->GetWebColorValue() : m_sttStored;
    s.ColHdrsFont = CmbColHdrsFont->currentText();
    s.ToolButtonsShowHint = ChkShowHints->isChecked();
    s.ToolButtonsFlat = ChkFlat->isChecked();
    s.ToolButtonsTransparent = ChkTransparent->isChecked();
    s.ShowReportWarnings = ChkShowWarn->isChecked();
    s.ReportAuthor = EdtAuthor->text().trimmed();
    s.ReportChangedBy = EdtChangedBy->text().trimmed();
    s.AskCreateSchema = AskCreateSchemaCheck->isChecked();
    // The running help state is separate from the stored setting, so it has to be set as well for
    // the choice to take effect at once.
    SetOnlineHelp(s.OnlineHelp);
    accept();
}

// Runs the dialog modally and returns true only if it was confirmed with OK, in which case the
// settings have already been updated. The caller has nothing to copy.
bool ShowEnvironmentOptionsDialog(QWidget *Owner)
{
    return ExecuteDialog(QStringLiteral("EnvironmentOptions"),
                         [&] {
                             // A QPointer becomes null if the dialog is destroyed while its modal
                             // loop runs, for example together with its owner, so no dangling
                             // pointer is left behind.
                             QPointer<TOptionsFrm> dialog = new TOptionsFrm(Owner);
                             TDialogDeleter guard(dialog);
                             CenterFormOnOwner(dialog);
                             // Any result other than Accepted, such as closing the window, counts
                             // as a cancel.
                             return dialog->exec() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
                         })
           == IDOK;
}

} // namespace tabulix
