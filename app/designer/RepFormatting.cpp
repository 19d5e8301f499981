// The designer window's formatting and arranging commands: the Format,
// Lines and Filling and Alignment toolbars, their popup panel of colour
// and line-style pickers, and the stacking commands.

#include "app/designer/RepFormatting.h"

#include "app/designer/DesignerCommands.h"
#include "app/designer/DesignerDocking.h"
#include "app/designer/DesignerViews.h"
#include "app/designer/RepInspector.h"
#include "app/designer/RepPopupPanel.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzDesignerTransaction.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/PropertyValueTexts.h"
#include "app/services/myutils.h"
#include "platform/graphics/Colors.h"
#include "platform/os/UserPrompt.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzPropertyCommands.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace tabulix {

namespace repFormatting {

// The tag is the number that links a button to its choice. On the toolbar's split buttons it is a
// palette index, a pen style or -1 for a colour held under the second property name; on the
// popup's pickers it is the value to hand over, with 200 to 202 set aside for the "More..."
// buttons.
constexpr const char *kTag = "wzTag";
constexpr const char *kKept = "wzKeptColor";
constexpr int PaletteSize = 24;
constexpr int GlyphSize = 18;

// Palette colour k of the pickers: the report model's legacy colour index.
QColor paletteColor(int k)
{
    return ColorToQColor(LegacyColorIndexToColor(k));
}

// The same palette entry as paletteColor, but as HTML text, because the colour setters of the
// report objects take text.
QString paletteText(int k)
{
    return ColorToHtml(LegacyColorIndexToColor(k));
}

// Tags follow the pen style numbers that ColorBtnClick passes to SetPenStyle, so popup row 2 is a
// dotted line both on screen and in the object. Tag 0 and anything outside 1 to 4 give a solid
// line.
Qt::PenStyle penStyleOfTag(int tag)
{
    switch (tag) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

bool isShape(TSelectionKind selection)
{
    return selection.Kind == TDesignKind::Shape;
}

// The pictures of the toolbar buttons, drawn in an 18 by 18 glyph.
QPixmap emptyGlyph()
{
    QPixmap pixmap(GlyphSize, GlyphSize);
    // A new QPixmap has undefined contents, so it must be filled before anything is drawn on it;
    // the glyph functions then paint only their own strokes.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap letterGlyph(const QString &letter, bool bold, bool italic, bool underline)
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, GlyphSize, GlyphSize), Qt::AlignCenter, letter);
    return pixmap;
}

// Lines of text aligned left (0), right (1) or centred (2).
QPixmap horzAlignGlyph(int tag)
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // Widths of the four text lines, from top to bottom. They stay within columns 2 to 15: the
    // second line, 9 wide, starts at 2 for left, at 16 - 9 = 7 for right and at 2 + 5 / 2 = 4 for
    // centred.
    const int widths[] = {14, 9, 12, 7};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        const int x = tag == 0 ? 2 : tag == 1 ? 16 - w : 2 + (14 - w) / 2;
        painter.drawLine(x, 3 + 3 * i, x + w - 1, 3 + 3 * i);
    }
    return pixmap;
}

// A box with two lines of text at its top (0), bottom (1) or middle (2).
QPixmap vertAlignGlyph(int tag)
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(1, 1, 15, 15);
    painter.setPen(Qt::black);
    // The upper text line's row; the second follows 3 pixels lower, so the pairs are 4 and 7 at
    // the top, 11 and 14 at the bottom, 7 and 10 in the middle, all within the box.
    const int y = tag == 0 ? 4 : tag == 1 ? 11 : 7;
    painter.drawLine(4, y, 13, y);
    painter.drawLine(4, y + 3, 11, y + 3);
    return pixmap;
}

// A dotted cell with the frame lines of the mask drawn solid: 1 left,
// 2 right, 4 top, 8 bottom.
QPixmap frameGlyph(int mask)
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    QPen dotted(QColor(0x90, 0x90, 0x90));
    dotted.setStyle(Qt::DotLine);
    painter.setPen(dotted);
    // With a one pixel pen drawRect covers one pixel more than its size, so this outline runs from
    // 2 to 15 and the solid lines below fall exactly on it.
    painter.drawRect(2, 2, 13, 13);
    painter.drawLine(8, 3, 8, 14);
    painter.drawLine(3, 8, 14, 8);
    QPen solid(Qt::black);
    solid.setWidth(2);
    painter.setPen(solid);
    // The four bits are tested separately, so masks combine: 15 draws the whole frame and 0 leaves
    // just the dotted cell.
    if (mask & 1)
        painter.drawLine(2, 2, 2, 15);
    if (mask & 2)
        painter.drawLine(15, 2, 15, 15);
    if (mask & 4)
        painter.drawLine(2, 2, 15, 2);
    if (mask & 8)
        painter.drawLine(2, 15, 15, 15);
    return pixmap;
}

// Two boxes and the edge or size they are aligned by: 0 tops, 1 bottoms,
// 2 lefts, 3 rights, 4 heights, 5 widths.
QPixmap alignGlyph(int code)
{
    struct Picture {
        QLine edge;
        QRect boxes[2];
    };
    static const Picture pictures[] = {
        {{0, 2, 17, 2}, {{2, 3, 5, 10}, {10, 3, 6, 6}}},  {{0, 15, 17, 15}, {{2, 5, 5, 10}, {10, 9, 6, 6}}},
        {{2, 0, 2, 17}, {{3, 2, 12, 5}, {3, 10, 7, 6}}},  {{15, 0, 15, 17}, {{3, 2, 12, 5}, {8, 10, 7, 6}}},
        {{9, 0, 9, 17}, {{2, 2, 6, 14}, {10, 2, 6, 14}}}, {{0, 9, 17, 9}, {{2, 2, 14, 6}, {2, 10, 14, 6}}},
    };
    // The table's rows stand in the order of the codes. The bound keeps a code outside 0 to 5 from
    // reading past the table by using its nearest end.
    const Picture &picture = pictures[qBound(0, code, 5)];
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    for (const QRect &box : picture.boxes) {
        painter.fillRect(box, QColor(0x60, 0x90, 0xD0));
        // The outline is made one pixel smaller because drawRect adds a pixel on the right and
        // bottom; it then lies on the border pixels of the filled box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
    painter.drawLine(picture.edge);
    return pixmap;
}

// Two overlapping boxes, the front one filled: 0 to the front, 1 to the back.
QPixmap stackGlyph(int code)
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    const QRect back(2, 2, 9, 9);
    const QRect front(7, 7, 9, 9);
    painter.setPen(Qt::black);
    // Painting order does the stacking: the box drawn second covers the shared square from 7 to
    // 10. For code 0 that is the lower right box, for code 1 the upper left one, and the blue fill
    // marks whichever is on top.
    const QRect lower = code == 0 ? back : front;
    const QRect upper = code == 0 ? front : back;
    painter.fillRect(lower, Qt::white);
    painter.drawRect(lower.adjusted(0, 0, -1, -1));
    painter.fillRect(upper, QColor(0x60, 0x90, 0xD0));
    painter.drawRect(upper.adjusted(0, 0, -1, -1));
    return pixmap;
}

} // namespace repFormatting


// A null button and one that was never tagged both read as 0, which is also a real choice: no
// fill, the first palette colour or a solid line.
int TDesignerFormatting::ButtonTag(const QObject *button)
{
    return button ? button->property(repFormatting::kTag).toInt() : 0;
}

void TDesignerFormatting::SetButtonTag(QObject *button, int tag)
{
    if (button)
        button->setProperty(repFormatting::kTag, tag);
}

// The panel and its timer are made before Wire binds the handlers that use them, and the controls
// are refreshed last, when glyphs, tags and handlers are in place. The report surface, commands
// and views are held by reference and must outlive this object.
TDesignerFormatting::TDesignerFormatting(QWidget &Window, TDesignerCommands &Commands, TwzReportDesignerBox &Surface,
                                         TDesignerDocking &Docking, IDesignerInspector &Inspector,
                                         IDesignerViews &Views, TFontBoxes FontBoxes)
    : QObject(&Window), m_window(Window), m_commands(Commands), m_surface(Surface), m_docking(Docking),
      m_inspector(Inspector), m_views(Views), m_fontBoxes(FontBoxes)
{
    PopupPanel = new TPopupPanel(&m_window);
    // A close that starts in the panel itself goes through HidePopupPanel as well, so the pickers
    // are removed whichever way the panel goes away.
    PopupPanel->OnClose = [this] { HidePopupPanel(); };
    PopupPanel->WatchPresses(m_surface.PaintBox());
    PopupPanel->WatchPresses(m_docking.TopDock());
    PopupPanel->WatchPresses(m_docking.BottomDock());
    // The loop runs up to Count, so a toolbar added to the enumeration is watched without a change
    // here.
    for (int bar = 0; bar < int(TToolBarId::Count); ++bar)
        PopupPanel->WatchPresses(m_commands.ToolBar(TToolBarId(bar)));
    PopupTimer = new QTimer(this);
    PopupTimer->setObjectName(QStringLiteral("PopupTimer"));
    // One pick leads to one delayed close. PopupBtnClick starts the timer, and ShowPopupPanel
    // stops it so that an old close cannot hit a new panel.
    PopupTimer->setSingleShot(true);
    PopupTimer->setInterval(20);
    connect(PopupTimer, &QTimer::timeout, this, [this] { HidePopupPanel(); });
    connect(m_commands.Menu(TMenuId::NEdit), &QMenu::aboutToShow, this, [this] { HidePopupPanel(); });
    Wire();
    UpdateFormatControls();
}

void TDesignerFormatting::Wire()
{
    using C = TCommandId;
    // Gives a command its glyph, its checkable state and its handler in one go. Checkable commands
    // are those whose button shows a property that can be on or in force; their handlers and the
    // update methods use the checked state of the action, not of the button.
    const auto wire = [this](C command, const QPixmap &glyph, const std::function<void()> &handler,
                             bool checkable = false) {
        QToolButton *button = m_commands.ToolButton(command);
        QAction *action = m_commands.Command(command);
        action->setIcon(QIcon(glyph));
        action->setCheckable(checkable);
        action->setEnabled(true);
        button->setIconSize(QSize(repFormatting::GlyphSize, repFormatting::GlyphSize));
        m_commands.Bind(command, handler);
    };

    const std::pair<C, TFontStyleButton> styles[] = {{C::BoldBtn, TFontStyleButton::Bold},
                                                     {C::ItalicBtn, TFontStyleButton::Italic},
                                                     {C::UnderlineBtn, TFontStyleButton::Underline}};
    for (const auto &entry : styles) {
        // The value is copied out of the table so that the handler can hold it: the table is local
        // to Wire and is gone by the time a button is clicked.
        const TFontStyleButton style = entry.second;
        // The number picks both the letter and its style: 1 takes "I" out of the list and draws it
        // italic. This counts on Bold, Italic and Underline being 0, 1 and 2, as BoldBtnClick does
        // too.
        const int i = int(style);
        wire(
            entry.first,
            repFormatting::letterGlyph(QStringLiteral("B,I,U").section(QLatin1Char(','), i, i), i == 0, i == 1, i == 2),
            [this, style] { BoldBtnClick(style); }, true);
    }
    const std::pair<C, THorzAlign> horz[] = {{C::LeftBtn, THorzAlign::Left},
                                             {C::RightBtn, THorzAlign::Right},
                                             {C::CenterBtn, THorzAlign::Center}};
    for (const auto &entry : horz) {
        const THorzAlign align = entry.second;
        // The glyph is chosen by the alignment's number, so the enumeration has to keep left 0,
        // right 1 and centre 2, which is not the order the buttons suggest.
        wire(
            entry.first, repFormatting::horzAlignGlyph(int(align)), [this, align] { LeftBtnClick(align); }, true);
    }
    const std::pair<C, TVertAlign> vert[] = {{C::TopBtn, TVertAlign::Top},
                                             {C::BottomBtn, TVertAlign::Bottom},
                                             {C::VCenterBtn, TVertAlign::Center}};
    for (const auto &entry : vert) {
        const TVertAlign align = entry.second;
        wire(
            entry.first, repFormatting::vertAlignGlyph(int(align)), [this, align] { TopBtnClick(align); }, true);
    }
    // The frame pictures mark their lines: 1 left, 2 right, 4 top, 8 bottom.
    const struct {
        C command;
        TFrameLines lines;
        int mask;
    } frames[] = {{C::LFrameBtn, TFrameLines::Left, 1}, {C::RFrameBtn, TFrameLines::Right, 2},
                  {C::TFrameBtn, TFrameLines::Top, 4},  {C::BFrameBtn, TFrameLines::Bottom, 8},
                  {C::FrameBtn, TFrameLines::All, 15},  {C::NoFrameBtn, TFrameLines::None, 0}};
    for (const auto &entry : frames) {
        const TFrameLines lines = entry.lines;
        // The four single lines are toggles. The full frame and no frame are plain commands: they
        // set a state for all four lines at once and have none of their own to show.
        wire(
            entry.command, repFormatting::frameGlyph(entry.mask), [this, lines] { FrameBtnClick(lines); },
            lines != TFrameLines::All && lines != TFrameLines::None);
    }
    // The split buttons do not go through wire, because their icons depend on the current choice
    // and are drawn by UpdateLayout. A click on the button applies its present tag again; the
    // arrow opens the panel to choose another. Each of these commands must be shown by a
    // TSplitToolButton, since the drop-down hook is set on the result of the cast.
    for (C command : {C::FColorBtn, C::LColorBtn, C::ColorBtn, C::LStyleBtn}) {
        auto *button = qobject_cast<TSplitToolButton *>(m_commands.ToolButton(command));
        SetButtonTag(button, 0);
        button->setIconSize(QSize(repFormatting::GlyphSize, repFormatting::GlyphSize));
        m_commands.Bind(command, [this, button] { ColorBtnClick(button); });
        button->OnDropDown = [this, button] { CallHandler([this, button] { ColorBtnPopup(button); }); };
    }
    // The Alignment toolbar and the context menu's arranging commands.
    const struct {
        C button, item;
        TAlignEdges edges;
    } aligns[] = {{C::TBtn, C::NTops, TAlignEdges::Tops},       {C::BBtn, C::NBottoms, TAlignEdges::Bottoms},
                  {C::LBtn, C::NLefts, TAlignEdges::Lefts},     {C::RBtn, C::NRights, TAlignEdges::Rights},
                  {C::HBtn, C::NHeights, TAlignEdges::Heights}, {C::WBtn, C::NWidths, TAlignEdges::Widths}};
    for (const auto &entry : aligns) {
        const TAlignEdges edges = entry.edges;
        wire(entry.button, repFormatting::alignGlyph(int(edges)), [this, edges] { NTopsClick(edges); });
        // The menu item and the toolbar button share one handler, so both routes give the same
        // result.
        m_commands.Bind(entry.item, [this, edges] { NTopsClick(edges); });
    }
    const struct {
        C button, item;
        TStacking stacking;
    } stackings[] = {{C::FrontBtn, C::NMovetoTop, TStacking::ToFront},
                     {C::BackBtn, C::NMoveToBottom, TStacking::ToBack}};
    for (const auto &entry : stackings) {
        const TStacking stacking = entry.stacking;
        wire(entry.button, repFormatting::stackGlyph(int(stacking)), [this, stacking] { FrontBtnClick(stacking); });
        m_commands.Bind(entry.item, [this, stacking] { FrontBtnClick(stacking); });
    }

    // The font boxes: a name or size chosen from the list, or a size typed
    // and confirmed with Enter; a size takes digits only.
    const auto guarded = [](const std::function<void()> &handler) { return [handler] { CallHandler(handler); }; };
    connect(m_fontBoxes.Font, &QComboBox::activated, this, guarded([this] { FontComboChange(); }));
    QComboBox *sizeCombo = m_fontBoxes.Size;
    // A typed size such as 11 is applied to the selection but is not added to the list.
    sizeCombo->setInsertPolicy(QComboBox::NoInsert);
    // The pattern also accepts an empty box, so the text can be cleared while typing;
    // FSizeComboClick ignores the empty value. The combo box owns the validator.
    sizeCombo->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), sizeCombo));
    connect(sizeCombo, &QComboBox::activated, this, guarded([this] { FSizeComboClick(); }));
    // A size not in the list is not activated by Enter: apply it here.
    connect(sizeCombo->lineEdit(), &QLineEdit::returnPressed, this, guarded([this, sizeCombo] {
                const QString text = sizeCombo->currentText();
                // For a size that is in the list the combo box emits activated on Enter by itself;
                // without this test that size would be applied twice.
                if (!text.isEmpty() && sizeCombo->findText(text) < 0)
                    FSizeComboClick();
            }));
}

TWZReport *TDesignerFormatting::Report() const
{
    return m_surface.Report();
}

// --- font and alignment -------------------------------------------------------

void TDesignerFormatting::ApplyFontRow(TPropertyId ChildId, const QString &Value)
{
    // A property without a row in the inspector gives a negative row number, and its value then
    // goes through the hidden-row call. Values are text, as in the inspector: a font name, digits
    // or a yes/no word. The font boxes and the style buttons share this path.
    TInspectorOperations &inspector = m_inspector.InspectorRows();
    const int child = inspector.GetRow(ChildId);
    if (child >= 0)
        inspector.ApplyRowValue(child, Value);
    else
        inspector.ApplyHiddenRowValue(ChildId, Value);
}

void TDesignerFormatting::FontComboChange()
{
    // UpdateTextControls leaves the box empty when the selection gives no font name, so an empty
    // text is not a choice and must not be written to the objects.
    if (!m_fontBoxes.Font->currentText().isEmpty())
        ApplyFontRow(TPropertyId::FontName, m_fontBoxes.Font->currentText());
}

void TDesignerFormatting::FSizeComboClick()
{
    if (!m_fontBoxes.Size->currentText().isEmpty())
        ApplyFontRow(TPropertyId::FontSize, m_fontBoxes.Size->currentText());
}

void TDesignerFormatting::BoldBtnClick(TFontStyleButton Button)
{
    // The two arrays run in parallel and are indexed by the style's number: Italic is 1 and picks
    // ItalicBtn and FontItalic. A change of order in one needs the same change in the other.
    const TCommandId buttons[] = {TCommandId::BoldBtn, TCommandId::ItalicBtn, TCommandId::UnderlineBtn};
    const TPropertyId ids[] = {TPropertyId::FontBold, TPropertyId::FontItalic, TPropertyId::FontUnderline};
    // The action is checkable, so its state has already changed when the handler runs: checked
    // means the style is to be switched on.
    const bool down = m_commands.Command(buttons[int(Button)])->isChecked();
    ApplyFontRow(ids[int(Button)], BoolToYesNoText(down));
}

void TDesignerFormatting::LeftBtnClick(THorzAlign Align)
{
    // Unlike the style buttons, this does not look at the checked state: a click on a button that
    // is already down applies the same alignment again instead of taking it away.
    // UpdateTextControls sets which of the three is down.
    m_inspector.InspectorRows().ApplyPropertyValue(TPropertyId::Align, HorzAlignmentToName(int(Align)));
}

void TDesignerFormatting::TopBtnClick(TVertAlign Align)
{
    m_inspector.InspectorRows().ApplyPropertyValue(TPropertyId::VertAlign, VertAlignmentToName(int(Align)));
}

// --- frame lines, colours and line style ----------------------------------------

void TDesignerFormatting::RunStep(const std::function<void()> &Setters)
{
    // Without a report the setters are not run at all, so code inside a step can count on a report
    // being there.
    TWZReport *report = Report();
    if (!report)
        return;
    designer::RunUndoStep(*report, Setters);
}

void TDesignerFormatting::FrameBtnClick(TFrameLines Lines)
{
    if (m_surface.SelectedObjects().isEmpty())
        return;
    TInspectorOperations &inspector = m_inspector.InspectorRows();
    // The same choice between a shown and a hidden row as in ApplyFontRow, except that a shown row
    // is addressed by its property and not by its row number.
    auto applyChild = [&inspector](TPropertyId childId, bool value) {
        const QString text = BoolToYesNoText(value);
        if (inspector.GetRow(childId) >= 0)
            inspector.ApplyPropertyValue(childId, text);
        else
            inspector.ApplyHiddenRowValue(childId, text);
    };
    // In the order of the buttons: left, right, top, bottom.
    const TPropertyId lines[] = {TPropertyId::LeftLine, TPropertyId::RightLine, TPropertyId::TopLine,
                                 TPropertyId::BottomLine};
    const TCommandId buttons[] = {TCommandId::LFrameBtn, TCommandId::RFrameBtn, TCommandId::TFrameBtn,
                                  TCommandId::BFrameBtn};
    // All and None ignore the checked state of the four line buttons and write one value to the
    // four lines: yes for All, no for None.
    if (Lines == TFrameLines::All || Lines == TFrameLines::None) {
        // The four lines are one step: each object's own lines come back
        // together on undo.
        RunStep([&] {
            for (TPropertyId id : lines)
                applyChild(id, Lines == TFrameLines::All);
        });
    } else {
        // The number of the line indexes both arrays, so Left, Right, Top and Bottom must be 0 to
        // 3 in this order. The button has already toggled, so a click on one that was down removes
        // the line.
        const int line = int(Lines);
        applyChild(lines[line], m_commands.Command(buttons[line])->isChecked());
    }
}

// Applies a choice to the selection. The sender is either one of the four split buttons, whose tag
// holds the choice, or a "More..." picker, whose tag of 200 to 202 says which split button the
// dialog's colour is for. Both cases end in the same setter code, with target naming the split
// button.
void TDesignerFormatting::ColorBtnClick(QToolButton *Sender)
{
    // The setters work on this list, which is taken before the dialog opens.
    const QList<TWZPrintable *> selected = m_surface.SelectedObjects();
    if (selected.isEmpty() || !Sender)
        return;
    m_views.UnselectBtnClick();
    QToolButton *fill = PickerButton(TPicker::Fill);
    QToolButton *line = PickerButton(TPicker::LineColour);
    QToolButton *text = PickerButton(TPicker::TextColour);
    QToolButton *style = PickerButton(TPicker::LineStyle);
    const int tag = ButtonTag(Sender);

    // "More..." asks the colour dialog; a cancelled dialog changes nothing
    // and the button keeps its choice.
    QColor dialogColor;
    const bool fromDialog = tag == 200 || tag == 201 || tag == 202;
    QToolButton *target = Sender;
    if (fromDialog) {
        // This takes the "More..." button off the panel and marks it for deletion. Its tag has
        // been read above, and from here on target, the split button on the toolbar, is used in
        // place of Sender.
        HidePopupPanel();
        target = tag == 201 ? fill : tag == 202 ? line : text;
        ValueRequest request;
        request.kind = ValueRequest::Color;
        request.title = target ? target->defaultAction()->text() : QString();
        // Three results are told apart: no answer at all leads to the colour dialog, an empty text
        // means cancelled, and any other text is the colour. The dialog's own cancel is turned
        // into the empty text, so one test below covers both.
        std::optional<QString> answer = askValueRequest(request);
        if (!answer) {
            const QColor chosen = QColorDialog::getColor(Qt::white, &m_window, request.title);
            answer = chosen.isValid() ? ColorToHtml(QColorToColor(chosen)) : QString();
        }
        if (answer->isEmpty())
            return;
        dialogColor = ColorToQColor(HtmlToColor(*answer));
        if (!dialogColor.isValid())
            return;
        // Set after the last early return, so a cancelled dialog leaves the old choice. Tag -1
        // makes the kept colour the button's choice: later clicks on the button apply it again and
        // SplitGlyph draws it.
        SetButtonTag(target, -1);
        target->setProperty(repFormatting::kKept, dialogColor);
    }

    auto keptText = [](const QToolButton *button) {
        return ColorToHtml(QColorToColor(button->property(repFormatting::kKept).value<QColor>()));
    };
    // The colour text or pen style the button's choice stands for and the
    // setter that takes it.
    auto colourOf = [&](const QToolButton *button, int paletteOffset) {
        // The fill button's tags are shifted by one because 0 stands for no fill. Fill tag 5 is
        // therefore palette entry 4, while tag 5 of the line or text button is entry 5. Fill tag 0
        // gives an empty text. The test for -1 has to come first, or the fill button would take
        // its kept colour for no fill.
        const int t = ButtonTag(button);
        if (t == -1)
            return keptText(button);
        if (paletteOffset == 1 && t <= 0)
            return QString();
        return repFormatting::paletteText(qMax(0, t - paletteOffset));
    };
    std::function<void(TWZPrintable *)> setter;
    if (target == fill) {
        const QString value = colourOf(fill, 1);
        setter = [value](TWZPrintable *object) { object->SetBackgroundColor(value); };
    } else if (target == line) {
        const QString value = colourOf(line, 0);
        setter = [value](TWZPrintable *object) { object->SetLineColor(value); };
    } else if (target == text) {
        const QString value = colourOf(text, 0);
        // Objects in the selection that are not labels are passed over.
        setter = [value](TWZPrintable *object) {
            if (auto *label = qobject_cast<TWZLabel *>(object))
                label->SetForegroundColor(value);
        };
    } else if (target == style) {
        const int penStyle = qBound(0, ButtonTag(style), 4);
        setter = [penStyle](TWZPrintable *object) { object->SetPenStyle(penStyle); };
    }
    // A sender that is none of the four split buttons leaves the setter empty, and then no undo
    // step is started. Otherwise the whole selection changes in one step.
    if (setter)
        RunStep([&] {
            for (TWZPrintable *object : selected)
                setter(object);
        });
}

// The reverse of PickerButton. Whatever is not the fill, line colour or line style button counts
// as the text colour button, so callers should pass one of the four.
TDesignerFormatting::TPicker TDesignerFormatting::PickerOf(const QToolButton *Button) const
{
    for (TPicker picker : {TPicker::Fill, TPicker::LineColour, TPicker::LineStyle})
        if (Button == PickerButton(picker))
            return picker;
    return TPicker::TextColour;
}

// The command names mislead here: ColorBtn is the fill button and FColorBtn the text colour
// button.
QToolButton *TDesignerFormatting::PickerButton(TPicker Picker) const
{
    switch (Picker) {
    case TPicker::Fill: return m_commands.ToolButton(TCommandId::ColorBtn);
    case TPicker::LineColour: return m_commands.ToolButton(TCommandId::LColorBtn);
    case TPicker::LineStyle: return m_commands.ToolButton(TCommandId::LStyleBtn);
    case TPicker::TextColour: break;
    }
    return m_commands.ToolButton(TCommandId::FColorBtn);
}

// A second press on the arrow of the open panel just closes it, while the arrow of another button
// closes it and opens its own. With the fill panel open, the line colour arrow thus switches
// panels in one press.
void TDesignerFormatting::ColorBtnPopup(QToolButton *Sender)
{
    m_views.UnselectBtnClick();
    if (PopupPanel->isVisible()) {
        const TPicker shown = m_picker;
        HidePopupPanel();
        if (shown == PickerOf(Sender))
            return;
    }
    ShowPopupPanel(Sender);
}

// Builds the panel anew each time for the button's kind and the current selection: it makes the
// pickers, checks the one that matches the selection, then sizes, places and shows the panel. The
// kind is stored in m_picker, from which PopupBtnClick learns which toolbar button a pick belongs
// to.
void TDesignerFormatting::ShowPopupPanel(QToolButton *Button)
{
    const QList<TWZPrintable *> selected = m_surface.SelectedObjects();
    const TSelectionKind type = m_surface.SelectType();
    if (!Button || selected.isEmpty() || type.Kind == TDesignKind::None)
        return;
    // The old pickers have to go before new ones are made, since HidePopupPanel clears out the
    // tool buttons lying directly on the panel.
    HidePopupPanel();
    // The close still pending from a pick in the last panel is not this
    // panel's: on a busy machine it would come due after this one opens.
    PopupTimer->stop();
    const TPicker kind = PickerOf(Button);
    m_surface.SetAdding(false);
    m_picker = kind;
    // The selection is known not to be empty here; for an empty one this test would be true.
    const bool shapesOnly = std::all_of(selected.begin(), selected.end(),
                                        [](TWZPrintable *o) { return qobject_cast<TWZShape *>(o) != nullptr; });

    const QColor face = m_window.palette().color(QPalette::Button);
    QToolButton *current = nullptr;
    auto picker = [&](int tag, QRect bounds, bool flat) {
        auto *button = new QToolButton(PopupPanel);
        button->setObjectName(QStringLiteral("Picker%1").arg(tag));
        button->setGeometry(bounds);
        button->setAutoRaise(flat);
        button->setCheckable(true);
        // The pickers take no focus, so it stays with the panel, which asks for it once it is
        // shown.
        button->setFocusPolicy(Qt::NoFocus);
        SetButtonTag(button, tag);
        connect(button, &QToolButton::clicked, this,
                [this, button] { CallHandler([this, button] { PopupBtnClick(button); }); });
        button->show();
        return button;
    };
    // Takes a palette index, not a tag: the fill panel passes tag - 1, the line and text colour
    // panels pass the tag itself.
    auto swatch = [&](QToolButton *button, int colorIndex) {
        QPixmap glyph(16, 16);
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        // Palette colour 15 first takes the button face, which is also
        // the glyph's transparent colour.
        if (colorIndex == 15)
            painter.fillRect(glyph.rect(), face);
        painter.setPen(Qt::black);
        painter.setBrush(repFormatting::paletteColor(colorIndex));
        painter.drawRect(1, 1, 13, 13);
        button->setIcon(QIcon(glyph));
        button->setIconSize(QSize(16, 16));
    };
    const TPropertyValues values = m_inspector.InspectorRows().Values();
    // A selection of nothing but shapes is read through the shape's property, any other selection
    // through the general one, for example BrushColor against BackgroundColor for the fill.
    auto common = [&](TPropertyId shapeId, TPropertyId otherId) {
        return values.GetSelectionPropText(&selected, shapesOnly ? shapeId : otherId);
    };
    const QString more = GetLngText(342, QStringLiteral("More..."));

    if (kind == TPicker::Fill) {
        const QString fillText = common(TPropertyId::BrushColor, TPropertyId::BackgroundColor);
        const TColor fillColor = ColorTextToColor(fillText);
        // Shapes get no "Transparent" entry. For the rest it has tag 0 and is the checked one when
        // the selection yields no fill text.
        if (!repFormatting::isShape(type)) {
            QToolButton *transparent = picker(0, QRect(5, 5, 80, 20), false);
            transparent->setToolButtonStyle(Qt::ToolButtonTextOnly);
            transparent->setText(GetLngText(40071, QStringLiteral("Transparent")));
            if (fillText.isEmpty())
                current = transparent;
        }
        QToolButton *moreButton = picker(201, QRect(5, 155, 80, 20), false);
        // "More..." is a command and not a choice, so it must not stay pressed.
        moreButton->setCheckable(false);
        moreButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        moreButton->setText(more);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) {
                // Tags run from 1 to 24, row by row: row 2, column 3 is 4 * 2 + 3 + 1 = 12 and
                // shows palette entry 11. The last two rows start 3 pixels lower, which sets them
                // apart: row 3 ends at 108 and row 4 begins at 111.
                const int tag = 4 * r + c + 1;
                QToolButton *button = picker(tag, QRect(5 + 20 * c, (r < 4 ? 28 : 31) + 20 * r, 20, 20), true);
                swatch(button, tag - 1);
                // Palette entries may share a colour, so the test on current lets the first match
                // win and at most one picker is checked.
                if (!fillText.isEmpty() && fillColor != clNone && LegacyColorIndexToColor(tag - 1) == fillColor
                    && !current)
                    current = button;
            }
        PopupPanel->resize(89, 180);
    } else if (kind == TPicker::LineStyle) {
        const QString styleText = common(TPropertyId::PenStyle, TPropertyId::FrameStyle);
        // With no style text the value is -1, which equals none of the rows 0 to 4, so no row is
        // checked.
        const int currentStyle = styleText.isEmpty() ? -1 : NameToPenStyle(styleText);
        for (int i = 0; i < 5; ++i) {
            QToolButton *button = picker(i, QRect(4, 4 + 18 * i, 88, 18), true);
            QPixmap glyph(80, 4);
            glyph.fill(Qt::white);
            QPainter painter(&glyph);
            QPen pen(Qt::black);
            pen.setStyle(repFormatting::penStyleOfTag(i));
            painter.setPen(pen);
            painter.drawLine(1, 2, 78, 2);
            painter.drawLine(1, 3, 78, 3);
            painter.end();
            button->setIcon(QIcon(glyph));
            button->setIconSize(QSize(80, 4));
            if (i == currentStyle)
                current = button;
        }
        // Five rows of 18 with a margin of 4 above and below make 98, and 88 with 4 on both sides
        // makes 96. A further row needs a taller panel.
        PopupPanel->resize(96, 98);
    } else {
        // The text colour comes from FontColor whatever the selection holds; the line colour
        // depends on shapes or other objects, as the fill does.
        const QString colorText = kind == TPicker::TextColour
                                      ? values.GetSelectionPropText(&selected, TPropertyId::FontColor)
                                      : common(TPropertyId::PenColor, TPropertyId::FrameColor);
        const TColor color = ColorTextToColor(colorText);
        QToolButton *moreButton = picker(kind == TPicker::TextColour ? 200 : 202, QRect(5, 130, 80, 20), false);
        moreButton->setCheckable(false);
        moreButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        moreButton->setText(more);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) {
                // Here the tag is the palette index itself, 0 to 23, because these panels have no
                // entry for no colour.
                const int tag = 4 * r + c;
                QToolButton *button = picker(tag, QRect(5 + 20 * c, 5 + 20 * r + (r >= 4 ? 3 : 0), 20, 20), true);
                swatch(button, tag);
                if (!colorText.isEmpty() && color != clNone && LegacyColorIndexToColor(tag) == color && !current)
                    current = button;
            }
        PopupPanel->resize(89, 156);
    }
    if (current)
        current->setChecked(true);

    // Below the button, or above it where the panel would leave the
    // monitor; kept inside the window's client width.
    const QPoint below = Button->mapToGlobal(QPoint(0, Button->height()));
    QScreen *screen = Button->screen() ? Button->screen() : QGuiApplication::primaryScreen();
    // QRect::bottom is the last row inside the rectangle, hence the 1. Without a screen the limit
    // is so large that the panel stays below the button.
    const int screenBottom = screen ? screen->geometry().bottom() + 1 : INT_MAX;
    QPoint globalTopLeft = below;
    if (below.y() + PopupPanel->height() > screenBottom)
        globalTopLeft = Button->mapToGlobal(QPoint(0, 0)) - QPoint(0, PopupPanel->height());
    QPoint topLeft = m_window.mapFromGlobal(globalTopLeft);
    // In a window 800 wide, a panel 89 wide under a button at 750 would end at 839, beyond 798, so
    // it moves left to 800 - 2 - 89 = 709.
    if (topLeft.x() + PopupPanel->width() > m_window.width() - 2)
        topLeft.setX(m_window.width() - 2 - PopupPanel->width());
    // A panel put above the button can start above the window's top, where a child widget is cut
    // off. With the button at 30 and a height of 180 the top would be -150; the panel then goes to
    // 0 and to the left of the button, so as not to cover it.
    if (topLeft.y() < 0) {
        topLeft.setY(0);
        topLeft.setX(m_window.mapFromGlobal(Button->mapToGlobal(QPoint(0, 0))).x() - PopupPanel->width());
    }
    PopupPanel->move(topLeft);
    PopupPanel->raise();
    PopupPanel->show();
    PopupPanel->setFocus();
}

// Passes a pick on to the toolbar button: a colour or style becomes the button's tag and is
// applied at once by ColorBtnClick, while "More..." is handed over as it is.
void TDesignerFormatting::PopupBtnClick(QToolButton *Picker)
{
    if (!Picker)
        return;
    // The panel stays open for a moment after the pick, so the connection is cut to keep a quick
    // second click from applying the pick again.
    disconnect(Picker, &QToolButton::clicked, this, nullptr);
    const TPicker kind = m_picker;
    QToolButton *button = PickerButton(kind);
    if (!button)
        return;
    const int previous = ButtonTag(button);
    const int tag = ButtonTag(Picker);
    const bool fromDialog = tag >= 200 && tag <= 202;
    if (!fromDialog)
        SetButtonTag(button, tag);
    // The panel is not closed at once because the picker's click is still being handled. Starting
    // the timer before the colour is applied makes the close due even if ColorBtnClick returns
    // early. When "More..." has already closed the panel, the timer finds nothing left to do.
    PopupTimer->start();
    if (fromDialog) {
        // The dialog's colour is kept by ColorBtnClick; a cancelled dialog
        // leaves the button's choice.
        auto *more = Picker;
        SetButtonTag(button, previous);
        ColorBtnClick(more);
        return;
    }
    ColorBtnClick(button);
}

// May be called at any time: with the panel already hidden it does nothing. The timer, the Edit
// menu, the panel's own close and the stacking commands all rely on this.
void TDesignerFormatting::HidePopupPanel()
{
    if (!PopupPanel || !PopupPanel->isVisible())
        return;
    PopupPanel->hide();
    // The pickers live only while the panel is open.
    // A picker may be the sender of the running click: it leaves the panel
    // at once and is freed once its event is done.
    for (QToolButton *button : PopupPanel->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        button->hide();
        // Once off the panel, the button is no longer found by the next search for pickers, even
        // though it still exists until the event loop deletes it. It is hidden first because a
        // widget without a parent counts as a window.
        button->setParent(nullptr);
        button->deleteLater();
    }
}

// --- refreshing the toolbars ------------------------------------------------------

QPixmap TDesignerFormatting::SplitGlyph(const QToolButton *button) const
{
    QPixmap pixmap = repFormatting::emptyGlyph();
    QPainter painter(&pixmap);
    // The glyph shows the button's stored choice, not the colour of the selected object; the
    // selection matters only for the empty fill bar.
    const TPicker picker = PickerOf(button);
    const int tag = ButtonTag(button);
    const QColor kept = button->property(repFormatting::kKept).value<QColor>();
    const TSelectionKind type = m_surface.SelectType();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (picker == TPicker::Fill) {
        // A paint bucket over the fill bar.
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygon({QPoint(3, 6), QPoint(8, 1), QPoint(13, 6), QPoint(8, 11)}));
        painter.drawLine(14, 7, 14, 10);
        // Tag 0 means no fill and is drawn as an empty box, but not for shapes, whose panel offers
        // no such entry. Other tags are one above their palette entry, so tag 5 paints entry 4,
        // and -1 paints the kept colour.
        if (tag != 0 || repFormatting::isShape(type)) {
            const QColor colour = tag == -1 ? kept : repFormatting::paletteColor(tag - 1);
            painter.fillRect(QRect(QPoint(1, 13), QPoint(17, 17)), colour);
        } else {
            // An empty box: no fill.
            painter.fillRect(QRect(QPoint(2, 14), QPoint(16, 16)), Qt::white);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(
                QPolygon({QPoint(1, 13), QPoint(16, 13), QPoint(16, 16), QPoint(1, 16), QPoint(1, 13)}));
        }
    } else if (picker == TPicker::LineColour) {
        // A pencil over the line colour bar.
        painter.setPen(Qt::black);
        painter.drawLine(3, 10, 11, 2);
        painter.drawLine(5, 11, 13, 3);
        painter.drawLine(11, 2, 13, 3);
        painter.drawLine(3, 10, 5, 11);
        const QColor colour = tag == -1 ? kept : repFormatting::paletteColor(tag);
        painter.fillRect(QRect(QPoint(1, 13), QPoint(17, 17)), colour);
    } else if (picker == TPicker::TextColour) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, repFormatting::GlyphSize, 13), Qt::AlignCenter, QStringLiteral("A"));
        const QColor colour = tag == -1 ? kept : repFormatting::paletteColor(tag);
        painter.setPen(colour);
        for (int y = 13; y <= 16; ++y)
            painter.drawLine(1, y, 17, y);
    } else {
        // Three sample strokes, the chosen style across the middle.
        painter.setPen(Qt::black);
        painter.drawLine(1, 3, 16, 3);
        QPen dashed(Qt::black);
        // Just the middle pair of strokes follows the tag; the solid one above and the grey dotted
        // one below are fixed.
        dashed.setStyle(repFormatting::penStyleOfTag(tag));
        painter.setPen(dashed);
        painter.drawLine(1, 8, 16, 8);
        painter.drawLine(1, 9, 16, 9);
        QPen dotted(QColor(0x80, 0x80, 0x80));
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        painter.drawLine(1, 14, 16, 14);
    }
    return pixmap;
}

void TDesignerFormatting::UpdateLayout()
{
    // The icons come first because they depend on the buttons' tags and have to be redrawn even
    // with nothing selected. The frame buttons below need a selection to read from.
    for (TPicker picker : {TPicker::Fill, TPicker::LineColour, TPicker::LineStyle, TPicker::TextColour}) {
        QToolButton *button = PickerButton(picker);
        button->defaultAction()->setIcon(QIcon(SplitGlyph(button)));
    }
    const QList<TWZPrintable *> selected = m_surface.SelectedObjects();
    if (selected.isEmpty())
        return;
    const std::pair<TCommandId, TPropertyId> frames[] = {{TCommandId::LFrameBtn, TPropertyId::LeftLine},
                                                         {TCommandId::RFrameBtn, TPropertyId::RightLine},
                                                         {TCommandId::TFrameBtn, TPropertyId::TopLine},
                                                         {TCommandId::BFrameBtn, TPropertyId::BottomLine}};
    const TInspectorOperations &rows = m_inspector.InspectorRows();
    // The buttons show the frame lines of the selection. FrameBtnClick reads these same states
    // after a click has toggled them, so they must be up to date for a click to mean the opposite
    // of what is set.
    for (const auto &[button, id] : frames)
        m_commands.Command(button)->setChecked(YesNoTextToBool(rows.SelectionText(id)));
}

namespace repFormatting {

// The Format toolbar's controls that only text objects use.
constexpr TCommandId textButtons[] = {TCommandId::FColorBtn,    TCommandId::BoldBtn, TCommandId::ItalicBtn,
                                      TCommandId::UnderlineBtn, TCommandId::LeftBtn, TCommandId::CenterBtn,
                                      TCommandId::RightBtn,     TCommandId::TopBtn,  TCommandId::VCenterBtn,
                                      TCommandId::BottomBtn};

// An empty list counts as all text, so a caller for whom that matters has to test for a selection
// as well, as UpdateFormatControls does.
bool allText(const QList<TWZPrintable *> &objects)
{
    return std::all_of(objects.begin(), objects.end(),
                       [](const TWZPrintable *o) { return qobject_cast<const TWZLabel *>(o) != nullptr; });
}

} // namespace repFormatting

void TDesignerFormatting::UpdateTextControls()
{
    const QList<TWZPrintable *> selected = m_surface.SelectedObjects();
    // With two or more objects that are not all text the controls are left as they are. A single
    // object is not tested here; UpdateFormatControls has done so before its call.
    if (selected.size() >= 2 && !repFormatting::allText(selected))
        return;
    const TInspectorOperations &rows = m_inspector.InspectorRows();
    QFontComboBox *fontCombo = m_fontBoxes.Font;
    QComboBox *sizeCombo = m_fontBoxes.Size;
    fontCombo->setEnabled(true);
    sizeCombo->setEnabled(true);
    for (TCommandId command : repFormatting::textButtons)
        m_commands.Command(command)->setEnabled(true);

    {
        // Filling the boxes from the selection is not a choice by the user, so their signals are
        // held back. The braces end the blocking as soon as both boxes are filled.
        const QSignalBlocker fontBlocker(fontCombo);
        const QSignalBlocker sizeBlocker(sizeCombo);
        const QString fontName = rows.SelectionText(TPropertyId::FontName);
        if (fontName.isEmpty()) {
            fontCombo->setCurrentIndex(-1);
        } else {
            // This match ignores case, so "dejavu sans" finds "DejaVu Sans". A font missing from
            // the list has no index, and its name is then shown as plain text.
            const int index = fontCombo->findText(fontName, Qt::MatchFixedString);
            fontCombo->setCurrentIndex(index);
            if (index < 0)
                fontCombo->setEditText(fontName);
        }
        const QString size = rows.SelectionText(TPropertyId::FontSize);
        const int sizeIndex = size.isEmpty() ? -1 : sizeCombo->findText(size);
        sizeCombo->setCurrentIndex(sizeIndex);
        // The text is set after the index because an index of -1 clears the edit field. A size of
        // 11 that the list lacks is therefore still shown.
        sizeCombo->setEditText(size);
    }
    const std::pair<TCommandId, TPropertyId> styles[] = {{TCommandId::BoldBtn, TPropertyId::FontBold},
                                                         {TCommandId::ItalicBtn, TPropertyId::FontItalic},
                                                         {TCommandId::UnderlineBtn, TPropertyId::FontUnderline}};
    for (const auto &[button, id] : styles)
        m_commands.Command(button)->setChecked(YesNoTextToBool(rows.SelectionText(id)));
    QToolButton *textColour = PickerButton(TPicker::TextColour);
    // Redrawn here too, so that the text colour icon is right after a call that does not come
    // through UpdateLayout.
    textColour->defaultAction()->setIcon(QIcon(SplitGlyph(textColour)));

    // The alignment buttons from the shown text of the alignment rows: the
    // buttons of the values 0, 1 and 2, all up for a mixed value.
    const auto setGroup = [this](const QString &text, bool vertical) {
        const TCommandId buttons[] = {vertical ? TCommandId::TopBtn : TCommandId::LeftBtn,
                                      vertical ? TCommandId::BottomBtn : TCommandId::RightBtn,
                                      vertical ? TCommandId::VCenterBtn : TCommandId::CenterBtn};
        const int value = text.isEmpty() ? -1 : vertical ? NameToVertAlignment(text) : NameToHorzAlignment(text);
        // The result is the position in the array above, which follows the values: 0 left or top,
        // 1 right or bottom, 2 centre. A negative value leaves the three buttons up, and a value
        // above 2 presses the first.
        const int down = value < 0 ? -1 : value == 1 ? 1 : value == 2 ? 2 : 0;
        for (int i = 0; i < 3; ++i)
            m_commands.Command(buttons[i])->setChecked(i == down);
    };
    setGroup(rows.SelectionText(TPropertyId::Align), false);
    setGroup(rows.SelectionText(TPropertyId::VertAlign), true);
}

// Decides which controls suit the selection. Fill, line colour and line style need objects shown
// in the inspector; the frame buttons also need something other than a shape; the text controls
// need a selection made up of labels, and are otherwise emptied and disabled.
void TDesignerFormatting::UpdateFormatControls()
{
    const QList<TWZPrintable *> selected = m_surface.SelectedObjects();
    const bool objects = m_inspector.InspectorRows().ShowsObjects() && !selected.isEmpty();
    const bool shape = repFormatting::isShape(m_surface.SelectType());
    for (TCommandId command : {TCommandId::ColorBtn, TCommandId::LStyleBtn, TCommandId::LColorBtn})
        m_commands.Command(command)->setEnabled(objects);
    for (TCommandId command : {TCommandId::LFrameBtn, TCommandId::RFrameBtn, TCommandId::TFrameBtn,
                               TCommandId::BFrameBtn, TCommandId::FrameBtn, TCommandId::NoFrameBtn})
        m_commands.Command(command)->setEnabled(objects && !shape);
    UpdateLayout();
    if (objects && repFormatting::allText(selected)) {
        UpdateTextControls();
        return;
    }
    // The cast gives both list entries the same type, without which the loop's list could not be
    // deduced.
    for (QComboBox *combo : {static_cast<QComboBox *>(m_fontBoxes.Font), m_fontBoxes.Size}) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        combo->setEnabled(false);
    }
    for (TCommandId command : repFormatting::textButtons) {
        // Unchecked as well as disabled, so that a grey button does not go on showing the style of
        // the previous selection.
        m_commands.Command(command)->setChecked(false);
        m_commands.Command(command)->setEnabled(false);
    }
}

// --- align, size and stacking ----------------------------------------------------

void TDesignerFormatting::NTopsClick(TAlignEdges Edges)
{
    // Aligns or sizes the selected objects to one common value. The value is worked out first from
    // the unchanged objects and then written to them in a single undo step.
    const QList<TWZPrintable *> selected = m_surface.SelectedObjects();
    if (selected.size() < 2) {
        PromptMessage(GetLngText(113, QStringLiteral("Please select two or more objects first.")), QString(), MB_OK,
                      MB_ICONEXCLAMATION);
        return;
    }
    m_views.UnselectBtnClick();
    using E = TAlignEdges;
    QList<TWZPrintable *> taking;
    // Bands take part when heights are made equal, but not in the five other commands. What is
    // left may be a single object, which can still be moved or sized, or nothing.
    for (TWZPrintable *object : selected)
        if (Edges == E::Heights || !qobject_cast<TWZBand *>(object))
            taking << object;
    if (taking.isEmpty())
        return;
    const int pageWidth = Report()->PageOptions()->WidthPix;
    const int pageHeight = Report()->PageOptions()->HeightPix;
    auto valueOf = [Edges](const TWZPrintable *o) {
        switch (Edges) {
        case E::Tops: return o->TopPix();
        case E::Bottoms: return o->TopPix() + o->HeightPix();
        case E::Lefts: return o->LeftPix();
        case E::Rights: return o->LeftPix() + o->WidthPix();
        case E::Heights: return o->HeightPix();
        case E::Widths: return o->WidthPix();
        }
        return 0;
    };
    // The first object gives the starting value, held within the page, so there is a result even
    // if no object passes the tests in the loop. A first object whose right edge is at 720 on a
    // page 700 wide starts at 700.
    const TWZPrintable *first = taking.first();
    int reference = 0;
    switch (Edges) {
    case E::Tops: reference = qMax(first->TopPix(), 0); break;
    case E::Bottoms: reference = qMin(pageHeight, first->TopPix() + first->HeightPix()); break;
    case E::Lefts: reference = qMax(first->LeftPix(), 0); break;
    case E::Rights: reference = qMin(pageWidth, first->LeftPix() + first->WidthPix()); break;
    case E::Heights: reference = qMin(pageHeight, first->HeightPix()); break;
    case E::Widths: reference = qMin(pageWidth, first->WidthPix()); break;
    }
    for (const TWZPrintable *object : taking) {
        const int b = valueOf(object);
        if (Edges == E::Tops || Edges == E::Lefts) {
            // Takes the smallest value above 0. Tops of 40, 25 and 0 give 25, as the 0 is passed
            // over; if the first object is the one at 0, the result stays 0.
            if (b > 0 && b < reference)
                reference = b;
        } else if (Edges == E::Bottoms || Edges == E::Heights) {
            // Takes the largest value that is still inside the page; the branch below does the
            // same with the page width. Right edges of 300, 450 and 720 on a page 700 wide give
            // 450.
            if (b > reference && b < pageHeight)
                reference = b;
        } else if (b > reference && b < pageWidth) {
            reference = b;
        }
    }
    RunStep([&] {
        for (TWZPrintable *object : taking) {
            switch (Edges) {
            case E::Tops: object->SetTopPix(reference); break;
            // Bottoms and rights move the object and keep its size: for a common bottom of 200, an
            // object 30 high gets its top at 170.
            case E::Bottoms: object->SetTopPix(reference - object->HeightPix()); break;
            case E::Lefts: object->SetLeftPix(reference); break;
            case E::Rights: object->SetLeftPix(reference - object->WidthPix()); break;
            case E::Heights: object->SetHeightPix(reference); break;
            case E::Widths: object->SetWidthPix(reference); break;
            }
        }
    });
}

// Changes the stacking by changing the order of the components in their owner. The new orders are
// worked out first for the owners concerned, then carried out in one step, and finally the object
// of the current tree node is selected again.
void TDesignerFormatting::FrontBtnClick(TStacking Stacking)
{
    HidePopupPanel();
    m_views.UnselectBtnClick();
    TWZReport *report = Report();
    if (!report)
        return;
    const TWZPrintable *nodeObject = m_views.CurrentNodeObject();
    // The name is remembered and not the pointer, because the object may be deleted and made again
    // under the same name below.
    const QString remembered = nodeObject ? nodeObject->Name() : QString();
    // The list has to be copied before the selection is dropped, and the selection dropped before
    // the objects it holds are replaced.
    const QList<TWZPrintable *> listed = m_surface.SelectedObjects();
    m_surface.DeSelectAll();

    // The new order of each owner whose objects move: the listed objects in
    // selection order go to the front (last) or the back (first).
    QList<TComponent *> owners;
    QHash<TComponent *, QList<TComponent *>> orders;
    for (TWZPrintable *object : listed) {
        TComponent *owner = object->Owner();
        // Bands keep their place in the order, and so does an object without an owner.
        if (!owner || qobject_cast<TWZBand *>(object))
            continue;
        if (!orders.contains(owner)) {
            owners << owner;
            QList<TComponent *> order;
            for (int i = 0; i < owner->ComponentCount(); ++i)
                order << owner->Components(i);
            orders.insert(owner, order);
        }
        QList<TComponent *> &order = orders[owner];
        // Worked through with A B C D and the selection B, C: to the front gives A C D B and then
        // A D B C, which keeps B under C. To the back gives B A C D and then C B A D, so the
        // object listed last ends up lowest.
        order.removeOne(object);
        if (Stacking == TStacking::ToBack)
            order.prepend(object);
        else
            order.append(object);
    }
    // Each owner's objects are made again in the new order, all of them in
    // one undo step, so that undo restores the old order; the window follows
    // the step. Without undo there is no step to follow.
    bool unrecorded = false;
    RunStep([&] {
        TUndoRedoManager &undo = *report->UndoRedoManager();
        for (TComponent *owner : std::as_const(owners)) {
            const QList<TComponent *> &order = orders[owner];
            // An owner whose order would not change, for instance because its object is already in
            // front, is left alone, so its components are not remade for nothing.
            bool same = true;
            for (int i = 0; i < order.size(); ++i)
                same = same && owner->Components(i) == order[i];
            if (same)
                continue;
            if (!report->UseUndoRedo()) {
                // Without undo the same objects are taken out and put back. They are all removed
                // before the first is inserted, so that the order of insertion becomes the new
                // order.
                for (TComponent *c : order)
                    owner->RemoveComponent(c);
                for (TComponent *c : order)
                    owner->InsertComponent(c);
                report->SetModified(true);
                // No command was recorded for this change, so the tree has to be updated by hand
                // after the step.
                unrecorded = true;
                continue;
            }
            struct Kept {
                QString Text, ComponentName, ClassName;
            };
            // Texts, names and class names are copied before the deleting commands are added,
            // because the order list holds pointers to the very components that those commands
            // remove.
            QList<Kept> texts;
            for (TComponent *c : order)
                texts.append({ComponentToText(c), c->Name(), c->ClassName()});
            // Running from the last index down keeps the lower indexes valid while components
            // disappear.
            for (int i = owner->ComponentCount() - 1; i >= 0; --i)
                undo.AddCommand(std::make_shared<TCreateDeleteObjectCommand>(report, owner->Components(i), QString(),
                                                                             owner, false, false, false));
            // These commands carry a text in place of an object and so create one. They are added
            // in the new order, which becomes the stacking order.
            for (const Kept &entry : texts)
                undo.AddCommand(std::make_shared<TCreateDeleteObjectCommand>(report, nullptr, entry.Text, owner, false,
                                                                             false, false, entry.ComponentName,
                                                                             entry.ClassName));
        }
    });

    if (unrecorded)
        m_views.UpdateTree();
    // The object is looked up again by its name, since the earlier pointer may belong to a
    // component that has been replaced. If the name is not found, or the object is already
    // selected, nothing is done.
    if (!remembered.isEmpty())
        if (TWZPrintable *object = report->FindReportObject(remembered)
                                       ? qobject_cast<TWZPrintable *>(report->FindReportObject(remembered))
                                       : nullptr)
            if (!m_surface.IsObjectSelected(object))
                m_surface.SelectReportObject(object, !m_surface.SelectedObjects().isEmpty());
}

} // namespace tabulix
