/*
 * Lets the user change the SQL editor's colours, text styles, font and completion switches, with a
 * small read-only editor as preview. The constructor copies the settings into the dialog's own
 * aCodeEdit fields, and the controls change only those copies. Current maps the selected list row
 * to the fields it edits; after a change RefreshMarks brings the controls into line and Recolor
 * repaints the sample. OKClick writes the copies back to MainSettings, so cancelling leaves the
 * settings as they were. ShowEditorOptionsDialog then passes the accepted dialog to the caller's
 * apply function.
 */
#include "app/dialogs/EditorProp.h"

#include "app/services/DialogKit.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/os/UserPrompt.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>

namespace tabulix {

namespace {

constexpr int kPropWidth = 500;
constexpr int kPropHeight = 480;
// Scintilla leaves indicators from 8 upwards to the application, and markers from 25 upwards serve
// folding, so both numbers stay clear of those uses.
constexpr int kPropErrMarker = 20;
constexpr int kPropErrIndicator = 9;
// Counted from 0: the fourth line of the sample text, the one with "AND field3 >". Changing the
// sample means checking this number.
constexpr int kPropErrorLine = 3;
constexpr int kPropFontMin = 8;
constexpr int kPropFontMax = 16;

// The fallback text is decoded as Latin-1, so the literals passed in must stay within that range.
QString propText(int id, const char *english)
{
    return GetLngText(id, QString::fromLatin1(english));
}

QCheckBox *propCheckBox(QWidget *parent, const char *name, const QString &caption, const QRect &rect)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(rect);
    return box;
}

// The highlighter styles of the SQL lexer that each attribute colours, in
// the attribute list's order: comment, identifier, key, number, string.
const QList<int> kPropAttributeStyles[5] = {
    {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc, QsciLexerSQL::CommentLineHash},
    {QsciLexerSQL::Identifier, QsciLexerSQL::QuotedIdentifier},
    {QsciLexerSQL::Keyword},
    {QsciLexerSQL::Number},
    {QsciLexerSQL::DoubleQuotedString, QsciLexerSQL::SingleQuotedString},
};

// Every style, font, colour and switch of one SQL highlighter onto another.
void propCopyLexer(const QsciLexerSQL &from, QsciLexerSQL &to)
{
    // QsciLexerSQL declares defaultColor, defaultPaper and defaultFont with a style argument,
    // which hides the versions without one. The reference to the base class makes those reachable.
    const QsciLexer &base = from;
    to.setDefaultColor(base.defaultColor());
    to.setDefaultPaper(base.defaultPaper());
    to.setDefaultFont(base.defaultFont());
    // An empty description marks a style number the lexer does not use, so only the real styles of
    // the range 0 to 127 are copied.
    for (int style = 0; style < 128; ++style) {
        if (from.description(style).isEmpty())
            continue;
        to.setColor(from.color(style), style);
        to.setPaper(from.paper(style), style);
        to.setFont(from.font(style), style);
        to.setEolFill(from.eolFill(style), style);
    }
    to.setBackslashEscapes(from.backslashEscapes());
    to.setDottedWords(from.dottedWords());
    to.setFoldAtElse(from.foldAtElse());
    to.setFoldComments(from.foldComments());
    to.setFoldCompact(from.foldCompact());
    to.setFoldOnlyBegin(from.foldOnlyBegin());
    to.setHashComments(from.hashComments());
    to.setQuotedIdentifiers(from.quotedIdentifiers());
    // The dialect exists only in TwzSQLLexer. With a plain QsciLexerSQL on either side the casts
    // give null and just the common properties are copied.
    auto *fromDialect = dynamic_cast<const TwzSQLLexer *>(&from);
    auto *toDialect = dynamic_cast<TwzSQLLexer *>(&to);
    if (fromDialect && toDialect)
        toDialect->SetSQLDialect(fromDialect->SQLDialect());
}

// F1 does nothing in the sample; Ctrl+F1 asks for the dialog's help.
class EditorPropSampleKeys : public QObject {
public:
    EditorPropSampleKeys(QObject *parent, std::function<void()> help) : QObject(parent), m_help(std::move(help)) {}

protected:
    // Qt sends ShortcutOverride before it tries shortcuts; accepting it makes F1 arrive as an
    // ordinary key press instead of setting off a shortcut elsewhere. Help is called for KeyPress
    // alone, otherwise one stroke would ask twice. Returning true keeps F1 from the sample, while
    // other keys pass through.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1)
            return QObject::eventFilter(watched, event);
        event->accept();
        if (event->type() == QEvent::KeyPress && (key->modifiers() & Qt::ControlModifier))
            m_help();
        return true;
    }

private:
    // Must hold a callable, since it is invoked without a test for empty.
    std::function<void()> m_help;
};

} // namespace


// --- TEditorColorPanel -----------------------------------------------------------

TEditorColorPanel::TEditorColorPanel(QWidget *parent, int colorIndex) : QWidget(parent), m_colorIndex(colorIndex)
{
    setObjectName(QStringLiteral("ColorPanel%1").arg(colorIndex));
}

// RefreshMarks clears the caption of every panel on each call; the early return spares the panels
// that are already blank a repaint.
void TEditorColorPanel::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

// Draws fill, frame and caption in that order, so the caption lies on top. The text colour is
// derived from the fill, to keep "FG" and "BG" readable on dark and light panels alike.
void TEditorColorPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = ColorToQColor(LegacyColorIndexToColor(m_colorIndex));
    painter.fillRect(rect(), colour);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen draws the right and bottom edges just outside the given rectangle, hence the
    // -1 to keep the frame inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_caption.isEmpty()) {
        painter.setPen(ColorToQColor(ContrastTextColor(QColorToColor(colour))));
        painter.drawText(rect(), Qt::AlignCenter, m_caption);
    }
}

// Passes on whichever button was pressed; the meaning of left and right is decided in
// PanelPressed. OnPress may be unset.
void TEditorColorPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (OnPress)
        OnPress(event->button());
}

// --- TEditorPropFrm ----------------------------------------------------------------

TEditorPropFrm::TEditorPropFrm(QWidget *owner, const TwzSynEdit *sqlEditor, const QsciLexerSQL *sqlLexer)
    : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setObjectName(QStringLiteral("EditorPropFrm"));
    setModal(true);
    setWindowTitle(propText(20100, "Editor Options"));
    setFixedSize(kPropWidth, kPropHeight);
    // Kept as the substitute for background index -1, the "Default" entry.
    m_windowColor = palette().color(QPalette::Base);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(8, 8, kPropWidth - 16, kPropHeight - 60);
    auto *fontPage = new QWidget;
    fontPage->setObjectName(QStringLiteral("FontSheet"));
    auto *codePage = new QWidget;
    codePage->setObjectName(QStringLiteral("CodeSheet"));
    PageControl->addTab(fontPage, propText(20111, "Font and color"));
    PageControl->addTab(codePage, propText(20112, "Code writing"));
    BuildFontPage(fontPage);
    BuildCodePage(codePage);

    const int buttonTop = kPropHeight - 8 - 28;
    // OK has mrNone because OKClick must store the settings first and closes the dialog itself
    // through accept. The buttons stand at 220, 312 and 404, a step of 92.
    OKBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, kPropWidth - 3 * 92 - 4, buttonTop);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->OnClick = [this](QObject *) { OKClick(); };
    CancelBtn = MakeDialogButton(this, propText(1, "Cancel"), mrCancel, OKBtn->x() + 92, buttonTop);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    HelpBtn = MakeDialogButton(this, propText(2, "&Help"), mrNone, CancelBtn->x() + 92, buttonTop);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->OnClick = [](QObject *) { ShowHelpCommand(QStringLiteral("options|#editopt")); };

    // The settings' copies and the completion switches.
    const TMainSettings &s = MainSettings();
    SQLCompletionCheck->setChecked(s.SQLCompletion);
    TableNamesCheck->setChecked(s.TableNamesCompletion);
    FieldNamesCheck->setChecked(s.FieldNamesCompletion);
    // Called directly because a box that starts unticked sends no toggled signal when it is set to
    // unticked, and the two dependent boxes would then stay enabled.
    CompletionChanged();
    const TCodeEditorSettings &e = s.CodeEditor;
    // Colours are held as palette indexes, with -1 for the default colour. These copies must be
    // loaded before Recolor and RefreshMarks run further down.
    aCodeEditDefaultFGColor = e.DefaultFGColor;
    aCodeEditDefaultBGColor = e.DefaultBGColor;
    aCodeEditErrLineFGColor = e.ErrLineFGColor;
    aCodeEditErrLineBGColor = e.ErrLineBGColor;
    aCodeEditStrFGColor = e.StrFGColor;
    aCodeEditStrBGColor = e.StrBGColor;
    aCodeEditStrStyle = e.StrStyle;
    aCodeEditCommentFGColor = e.CommentFGColor;
    aCodeEditCommentBGColor = e.CommentBGColor;
    aCodeEditCommentStyle = e.CommentStyle;
    aCodeEditNumFGColor = e.NumFGColor;
    aCodeEditNumBGColor = e.NumBGColor;
    aCodeEditNumStyle = e.NumStyle;
    aCodeEditIdentFGColor = e.IdentFGColor;
    aCodeEditIdentBGColor = e.IdentBGColor;
    aCodeEditIdentStyle = e.IdentStyle;
    aCodeEditKeyFGColor = e.KeyFGColor;
    aCodeEditKeyBGColor = e.KeyBGColor;
    aCodeEditKeyStyle = e.KeyStyle;
    // No list row edits the Tbl values; they are carried along and OKClick writes them back as
    // they were read.
    aCodeEditTblFGColor = e.TblFGColor;
    aCodeEditTblBGColor = e.TblBGColor;
    aCodeEditTblStyle = e.TblStyle;

    // The sample as the SQL editor shows its text.
    if (sqlLexer)
        propCopyLexer(*sqlLexer, *SynSQL);
    // Without a lexer the sample's widget font serves, and without an editor the window colour
    // serves as paper, so both constructor pointers may be null.
    m_sampleFont = sqlLexer ? sqlLexer->font(QsciLexerSQL::Default) : Sample->QWidget::font();
    m_samplePaper = sqlEditor ? sqlEditor->paper() : m_windowColor;
    Sample->setLexer(SynSQL);
    // The combo box has "Default" in front, so colour index -1 is entry 0 and index 15 is entry
    // 16. An index with no entry skips the selection and keeps the paper taken from the editor.
    // ChooseBackground is called by hand, since setCurrentIndex does not emit activated.
    const int entry = aCodeEditDefaultBGColor + 1;
    if (entry >= 0 && entry < ColorCombo->count()) {
        ColorCombo->setCurrentIndex(entry);
        ChooseBackground(entry);
    } else {
        Recolor();
    }
    // Before this the list has no current row, and Current falls back to the comment attribute.
    AttrList->setCurrentRow(0);
    RefreshMarks();
    ApplyFormStyle(this);
}

// Creates the sample and its lexer but leaves them unconnected; the constructor first copies the
// caller's lexer into SynSQL and then attaches it.
void TEditorPropFrm::BuildFontPage(QWidget *page)
{
    QLabel *label = MakeLabel(page, propText(20105, "Background color:"), 8, 14);
    ColorCombo = new TWZColorCombo(page);
    ColorCombo->setObjectName(QStringLiteral("ColorCombo"));
    ColorCombo->SetDefaultColor(clWindow);
    ColorCombo->SetHasDefault(true);
    ColorCombo->setItemText(0, propText(9, "Default"));
    static const char *const names[16] = {"Black",  "Maroon", "Green", "Olive",  "Navy", "Purple",  "Teal", "Gray",
                                          "Silver", "Red",    "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
    // Entry i + 1 shows colour i, so names[11], "Yellow", is entry 12 and is stored as 11. The
    // pastel entries follow from 17 to 24.
    for (int i = 0; i < 16; ++i)
        ColorCombo->setItemText(i + 1, propText(40601 + i, names[i]));
    for (int i = 0; i < 8; ++i)
        ColorCombo->setItemText(17 + i, propText(40617, "Pastel") + u' ' + QString::number(i + 1));
    ColorCombo->setMaxVisibleItems(12);
    ColorCombo->setGeometry(130, 10, 150, 24);
    label->setBuddy(ColorCombo);
    // The activated signal comes only from a choice by the user, so filling or presetting the box
    // does not recolour the sample.
    connect(ColorCombo, &QComboBox::activated, this, [this](int index) { ChooseBackground(index); });

    FontBtn = new TWZButton(page);
    FontBtn->setObjectName(QStringLiteral("FontBtn"));
    FontBtn->setText(propText(20101, "Change default font..."));
    FontBtn->setGeometry(292, 8, 176, 28);
    FontBtn->OnClick = [this](QObject *) { ChooseFont(); };

    AttrList = new QListWidget(page);
    AttrList->setObjectName(QStringLiteral("AttrList"));
    AttrList->setGeometry(8, 46, 130, 124);
    // The order is fixed by Current, ErrorLineChosen, kPropAttributeStyles and the field table in
    // Recolor; a moved or inserted item means changing all of them.
    AttrList->addItems({propText(20121, "Comment"), propText(20122, "Identifier"), propText(20123, "Key"),
                        propText(20124, "Number"), propText(20125, "String"), propText(20126, "Error line")});
    connect(AttrList, &QListWidget::currentRowChanged, this, [this] { RefreshMarks(); });

    constexpr int panelSize = 28;
    // Lays the panels out four to a row: panel 6 falls in column 2 of row 1, at x = 148 + 2 * 30 =
    // 208 and y = 46 + 32 = 78.
    for (int i = 0; i < 16; ++i) {
        auto *panel = new TEditorColorPanel(page, i);
        panel->setGeometry(148 + (i % 4) * (panelSize + 2), 46 + (i / 4) * (panelSize + 4), panelSize, panelSize);
        // The index is captured by value, as the loop variable is gone by the time a panel is
        // pressed.
        panel->OnPress = [this, i](Qt::MouseButton button) { PanelPressed(i, button); };
        ColorPanels << panel;
    }

    AttrGroup = new QGroupBox(propText(20102, "Text attributes"), page);
    AttrGroup->setObjectName(QStringLiteral("AttrGroup"));
    AttrGroup->setGeometry(282, 42, 186, 88);
    BoldCheck = propCheckBox(AttrGroup, "BoldCheck", propText(40479, "Bold"), QRect(10, 20, 170, 20));
    ItalicCheck = propCheckBox(AttrGroup, "ItalicCheck", propText(40480, "Italic"), QRect(10, 42, 170, 20));
    UnderlineCheck = propCheckBox(AttrGroup, "UnderlineCheck", propText(40481, "Underline"), QRect(10, 64, 170, 20));
    for (QCheckBox *box : {BoldCheck, ItalicCheck, UnderlineCheck})
        connect(box, &QCheckBox::toggled, this, [this] { StyleChanged(); });
    DefFGCheck = propCheckBox(page, "DefFGCheck", propText(20103, "Default foreground"), QRect(284, 136, 184, 20));
    DefBGCheck = propCheckBox(page, "DefBGCheck", propText(20104, "Default background"), QRect(284, 158, 184, 20));
    connect(DefFGCheck, &QCheckBox::toggled, this, [this] { DefaultFGChanged(); });
    connect(DefBGCheck, &QCheckBox::toggled, this, [this] { DefaultBGChanged(); });

    Sample = new TwzSynEdit(page);
    Sample->setObjectName(QStringLiteral("Sample"));
    Sample->setGeometry(8, 180, kPropWidth - 34, 170);
    Sample->setMarginWidth(1, 0);
    Sample->setReadOnly(true);
    // Holds at least one piece of each attribute in the list: comment, identifier, key, number,
    // string and the error line. The text has to be in place before the marker and indicator are
    // put on its line.
    Sample->setText(QStringLiteral("/* this is a comment */\nSELECT field1 FROM table1\nWHERE field2 = 'Yes'\n"
                                   "  AND field3 >    /* error line */\n  AND field4 <> 456"));
    // The error line lies outside the lexer's styles: the marker supplies its background and the
    // indicator its text colour, so both apply over whatever the highlighter does there.
    Sample->markerDefine(QsciScintilla::Background, kPropErrMarker);
    Sample->indicatorDefine(QsciScintilla::TextColorIndicator, kPropErrIndicator);
    Sample->markerAdd(kPropErrorLine, kPropErrMarker);
    // Ends at column 0 of the next line, so the whole error line is covered whatever its length.
    Sample->fillIndicatorRange(kPropErrorLine, 0, kPropErrorLine + 1, 0, kPropErrIndicator);
    // HelpBtn does not exist yet at this point; the lambda reads the member when the key is
    // pressed, after the constructor has set it.
    Sample->installEventFilter(new EditorPropSampleKeys(Sample, [this] { HelpBtn->click(); }));
    SynSQL = new TwzSQLLexer(this);
    SynSQL->setObjectName(QStringLiteral("SynSQL"));
}

// The two indented boxes depend on the first one, a link that CompletionChanged enforces.
void TEditorPropFrm::BuildCodePage(QWidget *page)
{
    const QString database = QStringLiteral(" ") + propText(20144, "(requires database connection)");
    SQLCompletionCheck = propCheckBox(page, "SQLCompletionCheck", propText(20141, "SQL completion"),
                                      QRect(8, 12, 440, 20));
    TableNamesCheck = propCheckBox(page, "TableNamesCheck", propText(20142, "Table names completion") + database,
                                   QRect(28, 36, 420, 20));
    FieldNamesCheck = propCheckBox(page, "FieldNamesCheck", propText(20143, "Field names completion") + database,
                                   QRect(28, 60, 420, 20));
    connect(SQLCompletionCheck, &QCheckBox::toggled, this, [this] { CompletionChanged(); });
}

// Disables the dependent boxes without unticking them, so their choices survive switching
// completion off and on, and OKClick stores them either way.
void TEditorPropFrm::CompletionChanged()
{
    TableNamesCheck->setEnabled(SQLCompletionCheck->isChecked());
    FieldNamesCheck->setEnabled(SQLCompletionCheck->isChecked());
}

// The default text colour has no control in this dialog; the sample shows the stored index, with
// the palette's window text as the substitute.
QColor TEditorPropFrm::SampleTextColor() const
{
    return EditorPaletteColor(aCodeEditDefaultFGColor, palette().color(QPalette::WindowText));
}

bool TEditorPropFrm::ErrorLineChosen() const
{
    return AttrList->currentRow() == 5;
}

// Returns pointers into the dialog's fields, so writing through them changes the copies directly.
// The last value is the colour index set when "Default foreground" is unticked. The error line has
// no text style, hence its null pointer, which callers must test. No selection, row -1, ends in
// the default branch with the comment fields.
TEditorPropFrm::Attribute TEditorPropFrm::Current()
{
    switch (AttrList->currentRow()) {
    case 1: return {&aCodeEditIdentFGColor, &aCodeEditIdentBGColor, &aCodeEditIdentStyle, 6};
    case 2: return {&aCodeEditKeyFGColor, &aCodeEditKeyBGColor, &aCodeEditKeyStyle, 4};
    case 3: return {&aCodeEditNumFGColor, &aCodeEditNumBGColor, &aCodeEditNumStyle, 2};
    case 4: return {&aCodeEditStrFGColor, &aCodeEditStrBGColor, &aCodeEditStrStyle, 1};
    case 5: return {&aCodeEditErrLineFGColor, &aCodeEditErrLineBGColor, nullptr, 9};
    default: return {&aCodeEditCommentFGColor, &aCodeEditCommentBGColor, &aCodeEditCommentStyle, 4};
    }
}

// Entry 0 stores -1 and takes the window colour; entry 12 stores 11. Attributes with a background
// of -1 follow the new paper, because Recolor uses it as their substitute.
void TEditorPropFrm::ChooseBackground(int entry)
{
    if (entry < 0)
        return;
    aCodeEditDefaultBGColor = entry - 1;
    m_samplePaper = EditorPaletteColor(entry - 1, m_windowColor);
    Recolor();
}

void TEditorPropFrm::ChooseFont()
{
    ValueRequest request;
    request.kind = ValueRequest::Font;
    request.title = propText(20101, "Change default font...").remove(QStringLiteral("..."));
    request.current = m_sampleFont.toString();
    // No value here means the request was left unanswered, and Qt's font dialog is shown instead.
    // Cancelling that one gives an empty string, which ends the method below with the font
    // unchanged.
    std::optional<QString> answer = askValueRequest(request);
    if (!answer) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, m_sampleFont, this, request.title, QFontDialog::MonospacedFonts);
        answer = ok ? chosen.toString() : QString();
    }
    // A text that fromString cannot read also leaves the sample font alone.
    QFont chosen;
    if (answer->isEmpty() || !chosen.fromString(*answer))
        return;
    // The editors offer the sizes from 8 to 16 points.
    chosen.setPointSize(
        std::clamp(chosen.pointSize() > 0 ? chosen.pointSize() : m_sampleFont.pointSize(), kPropFontMin, kPropFontMax));
    // Unlike the colours, the font is not written by OKClick; it stays in the dialog.
    m_sampleFont = chosen;
    Recolor();
}

// The left button sets the foreground and any other button the background of the selected
// attribute. Pressing panel 11 with the right button while "Key" is selected stores 11 in
// aCodeEditKeyBGColor.
void TEditorPropFrm::PanelPressed(int colorIndex, Qt::MouseButton button)
{
    const Attribute a = Current();
    (button == Qt::LeftButton ? *a.fg : *a.bg) = colorIndex;
    RefreshMarks();
    Recolor();
}

// Shows the fields of the selected attribute in the panels and boxes, and is needed after a change
// of row as well as after a change of value.
void TEditorPropFrm::RefreshMarks()
{
    const Attribute a = Current();
    for (TEditorColorPanel *panel : ColorPanels)
        panel->SetCaption(QString());
    if (*a.fg >= 0 && *a.fg < ColorPanels.size())
        ColorPanels[*a.fg]->SetCaption(QStringLiteral("FG"));
    // Written after "FG", so when both colours are the same the panel reads "BG". An index outside
    // the panels, such as -1, marks none.
    if (*a.bg >= 0 && *a.bg < ColorPanels.size())
        ColorPanels[*a.bg]->SetCaption(QStringLiteral("BG"));
    // Without the blockers setChecked would run the change handlers and overwrite stored values.
    // Going from an attribute with foreground -1 to an identifier colour of 12 would untick the
    // box, and DefaultFGChanged would replace the 12 with 6.
    const QSignalBlocker fgBlocker(DefFGCheck);
    const QSignalBlocker bgBlocker(DefBGCheck);
    const QSignalBlocker boldBlocker(BoldCheck);
    const QSignalBlocker italicBlocker(ItalicCheck);
    const QSignalBlocker underlineBlocker(UnderlineCheck);
    DefFGCheck->setChecked(*a.fg == -1);
    DefBGCheck->setChecked(*a.bg == -1);
    // The style is a set of bits: 1 bold, 2 italic, 8 underline. A value of 9 ticks Bold and
    // Underline.
    const int style = a.style ? *a.style : 0;
    BoldCheck->setChecked(style & 1);
    ItalicCheck->setChecked(style & 2);
    UnderlineCheck->setChecked(style & 8);
    AttrGroup->setEnabled(a.style != nullptr);
}

// Rebuilds the whole value from the three boxes, so bold with italic gives 1 | 2 = 3. The error
// line has no style field to write to and returns early.
void TEditorPropFrm::StyleChanged()
{
    const Attribute a = Current();
    if (!a.style)
        return;
    *a.style = (BoldCheck->isChecked() ? 1 : 0) | (ItalicCheck->isChecked() ? 2 : 0)
               | (UnderlineCheck->isChecked() ? 8 : 0);
    RefreshMarks();
    Recolor();
}

// Ticking stores -1; unticking stores the attribute's own starting colour, for instance 2 for
// numbers, rather than the colour it had before.
void TEditorPropFrm::DefaultFGChanged()
{
    const Attribute a = Current();
    *a.fg = DefFGCheck->isChecked() ? -1 : a.defaultFG;
    RefreshMarks();
    Recolor();
}

// Unticking gives a colour only for the error line, index 11. For the other attributes the value
// stays -1 and RefreshMarks ticks the box again; their background is set by pressing a panel.
void TEditorPropFrm::DefaultBGChanged()
{
    const Attribute a = Current();
    *a.bg = ErrorLineChosen() && !DefBGCheck->isChecked() ? 11 : -1;
    RefreshMarks();
    Recolor();
}

// Applies the dialog's copies to the sample. The base font and paper go first, since style -1
// means all styles and would wipe out the attribute colours if it came later.
void TEditorPropFrm::Recolor()
{
    const QColor ink = SampleTextColor();
    Sample->setFont(m_sampleFont);
    Sample->QWidget::setFont(m_sampleFont);
    Sample->setColor(ink);
    Sample->setPaper(m_samplePaper);
    SynSQL->setDefaultFont(m_sampleFont);
    SynSQL->setFont(m_sampleFont, -1);
    SynSQL->setDefaultPaper(m_samplePaper);
    SynSQL->setPaper(m_samplePaper, -1);
    // The rows must stand in the same order as kPropAttributeStyles, because one index runs
    // through both.
    const int *fields[5][3] = {
        {&aCodeEditCommentFGColor, &aCodeEditCommentBGColor, &aCodeEditCommentStyle},
        {&aCodeEditIdentFGColor, &aCodeEditIdentBGColor, &aCodeEditIdentStyle},
        {&aCodeEditKeyFGColor, &aCodeEditKeyBGColor, &aCodeEditKeyStyle},
        {&aCodeEditNumFGColor, &aCodeEditNumBGColor, &aCodeEditNumStyle},
        {&aCodeEditStrFGColor, &aCodeEditStrBGColor, &aCodeEditStrStyle},
    };
    // An attribute without its own colour takes the sample's text colour or paper. A keyword with
    // background -1 on a silver paper is thus drawn on silver.
    for (int i = 0; i < 5; ++i) {
        const QColor fg = EditorPaletteColor(*fields[i][0], ink);
        const QColor bg = EditorPaletteColor(*fields[i][1], m_samplePaper);
        const QFont styled = StyledFont(m_sampleFont, *fields[i][2]);
        for (int style : kPropAttributeStyles[i]) {
            SynSQL->setColor(fg, style);
            SynSQL->setPaper(bg, style);
            SynSQL->setFont(styled, style);
        }
    }
    // The error line is handled apart from the loop, as its colours belong to the marker and the
    // indicator and not to a lexer style.
    Sample->setMarkerBackgroundColor(EditorPaletteColor(aCodeEditErrLineBGColor, m_samplePaper), kPropErrMarker);
    Sample->setIndicatorForegroundColor(EditorPaletteColor(aCodeEditErrLineFGColor, ink), kPropErrIndicator);
    Sample->recolor();
    Sample->viewport()->update();
}

// Writes every copy into the shared settings object. The list mirrors the one in the constructor,
// so a new field has to be added in both places or it is lost.
void TEditorPropFrm::OKClick()
{
    TMainSettings &s = MainSettings();
    s.SQLCompletion = SQLCompletionCheck->isChecked();
    s.TableNamesCompletion = TableNamesCheck->isChecked();
    s.FieldNamesCompletion = FieldNamesCheck->isChecked();
    TCodeEditorSettings &e = s.CodeEditor;
    e.DefaultFGColor = aCodeEditDefaultFGColor;
    e.DefaultBGColor = aCodeEditDefaultBGColor;
    e.ErrLineFGColor = aCodeEditErrLineFGColor;
    e.ErrLineBGColor = aCodeEditErrLineBGColor;
    e.StrFGColor = aCodeEditStrFGColor;
    e.StrBGColor = aCodeEditStrBGColor;
    e.StrStyle = aCodeEditStrStyle;
    e.CommentFGColor = aCodeEditCommentFGColor;
    e.CommentBGColor = aCodeEditCommentBGColor;
    e.CommentStyle = aCodeEditCommentStyle;
    e.NumFGColor = aCodeEditNumFGColor;
    e.NumBGColor = aCodeEditNumBGColor;
    e.NumStyle = aCodeEditNumStyle;
    e.IdentFGColor = aCodeEditIdentFGColor;
    e.IdentBGColor = aCodeEditIdentBGColor;
    e.IdentStyle = aCodeEditIdentStyle;
    e.KeyFGColor = aCodeEditKeyFGColor;
    e.KeyBGColor = aCodeEditKeyBGColor;
    e.KeyStyle = aCodeEditKeyStyle;
    e.TblFGColor = aCodeEditTblFGColor;
    e.TblBGColor = aCodeEditTblBGColor;
    e.TblStyle = aCodeEditTblStyle;
    // Comes last, so that the settings are already updated when exec returns and the caller's
    // apply function runs.
    accept();
}

// Returns true only after OK. The apply function may be empty; otherwise it gets the dialog while
// it still exists and can read the choices from it.
bool ShowEditorOptionsDialog(QWidget *Owner, const TwzSynEdit *SqlEditor, const QsciLexerSQL *SqlLexer,
                             const std::function<void(TEditorPropFrm &)> &apply)
{
    return ExecuteDialog(QStringLiteral("EditorOptions"),
                         [&] {
                             QPointer<TEditorPropFrm> dialog = new TEditorPropFrm(Owner, SqlEditor, SqlLexer);
                             TDialogDeleter guard(dialog);
                             CenterFormOnOwner(dialog);
                             // The second test covers a dialog destroyed while exec was running:
                             // the QPointer is then null and the outcome counts as cancelled.
                             if (dialog->exec() != QDialog::Accepted || !dialog)
                                 return int(IDCANCEL);
                             if (apply)
                                 apply(*dialog);
                             return int(IDOK);
                         })
           == IDOK;
}

} // namespace tabulix
