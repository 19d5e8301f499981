/*
 * Draws combo boxes item by item on a canvas, so that the popup rows and the closed box of a list
 * style share the same steps: DrawItemMessage sets colours and focus, DrawItem fills and writes.
 * The first class supplies this and turns a user's choice into Click followed by Change. The
 * second adds a read-only mode that filters events and prompt texts for an empty box. The third
 * keeps a colour in each item's data and depends on a fixed item order: blank entry first, action
 * entry last. Its colour value and current item are kept together by SetColorValue, which calls
 * Click and is called by it.
 */
#include "wzcommon/controls/wzComboBoxes.h"

#include "wzcommon/controls/wzOwnerDrawDelegate.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace tabulix {

// --- TwzOwnerDrawCombo ---------------------------------------------------------

TwzOwnerDrawCombo::TwzOwnerDrawCombo(QWidget *parent)
    : QComboBox(parent)
{
    // The popup's items go through the box's item-drawing step; the
    // highlighted item is the focused one.
    setItemDelegate(new TwzOwnerDrawDelegate(
        this, [this] { return ItemHeight(); },
        [this](TCanvas &canvas, int row, const QRect &rect, TOwnerDrawState state) {
            if (state & odSelected)
                state |= odFocused;
            else
                state &= ~TOwnerDrawState(odFocused);
            DrawItemMessage(canvas, row, rect, state);
        }));
    ApplyEditable();
    // Qt emits activated for a choice made by the user, also when the current item is picked
    // again, and not for setCurrentIndex. OnClick comes before OnChange.
    connect(this, &QComboBox::activated, this, [this](int) {
        CallHandler([this] {
            Click();
            Change();
        });
    });
}

void TwzOwnerDrawCombo::SetStyle(TComboBoxStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    ApplyEditable();
    update();
}

// Makes Qt's editable state follow the style. Nothing is done when it already fits, so the line
// edit and its text survive a change between two styles of the same kind.
void TwzOwnerDrawCombo::ApplyEditable()
{
    const bool editable = !IsListStyle();
    if (editable != isEditable()) {
        setEditable(editable);
        if (editable) {
            // The list's completion would pick items behind the typist's back.
            setCompleter(nullptr);
            // Pressing Enter then does not add the typed text to the list.
            setInsertPolicy(QComboBox::NoInsert);
            // Connected each time because setEditable(true) creates a new line edit, and the old
            // connection goes with the old one. textEdited reports typing only, so text set by the
            // program does not raise Change.
            connect(lineEdit(), &QLineEdit::textEdited, this, [this] { CallHandler([this] { Change(); }); });
        }
    }
}

void TwzOwnerDrawCombo::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorToQColor(color));
    setPalette(pal);
    // The line edit gets the colour in its own palette as well; list styles take it from m_color
    // when the canvas is prepared.
    if (lineEdit()) {
        QPalette editPal = lineEdit()->palette();
        editPal.setColor(QPalette::Base, ColorToQColor(color));
        lineEdit()->setPalette(editPal);
    }
    update();
}

// In an editable box the keyboard focus may be held by the line edit, so both are asked.
bool TwzOwnerDrawCombo::Focused() const
{
    return hasFocus() || (lineEdit() && lineEdit()->hasFocus());
}

// The style decides where the text area lies, so the area leaves out the arrow and frame whatever
// style is in use.
QRect TwzOwnerDrawCombo::EditRect() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
}

int TwzOwnerDrawCombo::ItemHeight() const
{
    return QFontMetrics(font()).height() + 2;
}

// An item without colour data, or index -1, answers clNone, the same value the blank and action
// entries carry.
TColor TwzOwnerDrawCombo::ItemColorData(int index) const
{
    const QVariant data = itemData(index, kComboColorRole);
    return data.isValid() ? TColor(data.toInt()) : clNone;
}

void TwzOwnerDrawCombo::PrepareItemCanvas(TCanvas &canvas, TOwnerDrawState state) const
{
    // Font and brush are set anew for each item, so highlight colours from an earlier one cannot
    // carry over. A disabled box greys its items even if the state does not say so.
    canvas.Font = FontFromQFont(font(), (state & odDisabled) || !isEnabled() ? clGrayText : clWindowText);
    canvas.Brush.Color = m_color;
    canvas.Brush.Style = bsSolid;
    canvas.SetBkMode(TRANSPARENT);
}

void TwzOwnerDrawCombo::DrawItemMessage(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state)
{
    PrepareItemCanvas(canvas, state);
    if (state & odSelected) {
        canvas.Brush.Color = clHighlight;
        canvas.Font.Color = clHighlightText;
    }
    // With nothing selected the index is -1 and only the background is painted. The focus
    // rectangle comes last so that the item's fill does not cover it.
    if (index >= 0)
        DrawItem(canvas, index, rect, state);
    else
        canvas.FillRect(rect);
    if (state & odFocused)
        DrawFocusRect(canvas, rect);
}

void TwzOwnerDrawCombo::DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state)
{
    // The background is filled before the handler runs, so a handler has only the contents to
    // draw; it replaces the default text.
    canvas.FillRect(rect);
    if (OnDrawItem) {
        CallDrawItemHandler(canvas, index, rect, state);
        return;
    }
    if (index >= 0)
        canvas.TextOut(rect.left() + 2, rect.top(), itemText(index));
}

void TwzOwnerDrawCombo::CallDrawItemHandler(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state)
{
    CallHandler([&] { OnDrawItem(this, canvas, index, rect, state); });
}

void TwzOwnerDrawCombo::Click()
{
    CallHandler([this] {
        if (OnClick)
            OnClick(this);
    });
}

void TwzOwnerDrawCombo::Change()
{
    CallHandler([this] {
        if (OnChange)
            OnChange(this);
    });
}

// An editable box is painted by Qt. For a list style the style draws the frame and arrow, and the
// content is painted through DrawItemMessage as in the popup.
void TwzOwnerDrawCombo::paintEvent(QPaintEvent *event)
{
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Without text and icon the style leaves the field empty; otherwise they would show beneath
    // the item painted later.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect edit = EditRect();
    if (edit.isEmpty())
        return;
    TOwnerDrawState state = odComboBoxEdit;
    // While the popup is open the highlight belongs to the row in the list, so the closed box is
    // drawn without it.
    if (Focused() && !view()->isVisible())
        state |= odSelected | odFocused;
    if (!isEnabled())
        state |= odDisabled;
    // The item is painted in its own image with its origin at (0, 0), then copied to the field's
    // place. The inner block ends the canvas before the image is drawn.
    QImage face(edit.size(), QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    {
        TCanvas canvas(&face);
        DrawItemMessage(canvas, currentIndex(), QRect(QPoint(0, 0), edit.size()), state);
    }
    painter.drawImage(edit.topLeft(), face);
}

// --- TWZCombobox ---------------------------------------------------------------

TWZCombobox::TWZCombobox(QWidget *parent)
    : TwzOwnerDrawCombo(parent)
{
    // Gives SetReadOnly(false) a colour to restore from the start.
    m_oldColor = Color();
    setMaxVisibleItems(8);
    // The box filters its own events, which puts FiltersReadOnly ahead of Qt's key and mouse
    // handling.
    installEventFilter(this);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { update(); });
}

// The line edit receives typing directly, so it needs the filter too. Remembering the watched one
// avoids installing the filter twice and picks up a newly created edit.
void TWZCombobox::WatchLineEdit()
{
    if (lineEdit() && lineEdit() != m_watchedEdit) {
        m_watchedEdit = lineEdit();
        lineEdit()->installEventFilter(this);
    }
}

void TWZCombobox::SetReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    if (on) {
        if (m_readOnlyColor != clNone) {
            // The present colour is kept before it is replaced, because this is what turning
            // read-only off puts back.
            m_oldColor = Color();
            SetColor(m_readOnlyColor);
        }
    } else {
        SetColor(m_oldColor);
    }
    // The edit follows the mode both ways, so turning it off lets typing in again.
    if (lineEdit())
        lineEdit()->setReadOnly(on);
    WatchLineEdit();
    update();
}

void TWZCombobox::SetReadOnlyColor(TColor color)
{
    if (color == m_readOnlyColor)
        return;
    m_readOnlyColor = color;
    if (m_readOnly && color != clNone) {
        m_oldColor = Color();
        SetColor(color);
    }
}

void TWZCombobox::SetInfoText(const QString &text)
{
    if (text == m_infoText)
        return;
    // The prompt is visible only while both the current text and m_newText are empty, so otherwise
    // no repaint is needed.
    m_infoText = text;
    if (currentText().isEmpty() && m_newText.isEmpty())
        update();
}

void TWZCombobox::SetInfoTextColor(TColor color)
{
    if (color == m_infoTextColor)
        return;
    m_infoTextColor = color;
    if (currentText().isEmpty() && m_newText.isEmpty())
        update();
}

void TWZCombobox::SetNewText(const QString &text)
{
    if (text == m_newText)
        return;
    // DrawItem shows m_newText only while the current text is empty, so the selection has to go
    // first.
    setCurrentIndex(-1);
    m_newText = text;
    update();
}

void TWZCombobox::Change()
{
    // The handler runs before the search below, so if it adds m_newText to the list, the text is
    // found as a real item and the stand-alone copy is dropped.
    TwzOwnerDrawCombo::Change();
    m_modified = true;
    if (!m_newText.isEmpty() && findText(m_newText, Qt::MatchExactly) >= 0) {
        m_newText.clear();
        update();
    }
    // A line edit created after SetReadOnly starts out writable, so the mode is applied to it
    // again here.
    if (m_readOnly && !IsListStyle() && lineEdit())
        lineEdit()->setReadOnly(true);
}

// Tells whether a read-only box drops the event. Copying and plain navigation keys pass, other key
// presses do not. The modifiers must match exactly, so Ctrl+C passes while Ctrl+Shift+C is
// dropped.
bool TWZCombobox::FiltersReadOnly(QEvent *event) const
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Cancel:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Control:
        case Qt::Key_Escape:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            // Alt turns a key into a system key, which is dropped.
            return key->modifiers() & Qt::AltModifier;
        default:
            return true;
        }
    }
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        // Key releases and input method events are always dropped; a shortcut override passes for
        // Ctrl+C alone. The type is tested first because an input method event is no QKeyEvent and
        // must not reach the casts.
        return event->type() != QEvent::ShortcutOverride ||
               !(static_cast<QKeyEvent *>(event)->key() == Qt::Key_C &&
                 static_cast<QKeyEvent *>(event)->modifiers() == Qt::ControlModifier);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The left button still works; right clicks are dropped along with the context menu.
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool TWZCombobox::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the event from the watched object.
    if (m_readOnly && (watched == this || watched == m_watchedEdit) && FiltersReadOnly(event))
        return true;
    return TwzOwnerDrawCombo::eventFilter(watched, event);
}

void TWZCombobox::DrawItemMessage(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state)
{
    PrepareItemCanvas(canvas, state);
    const bool listLike = IsListStyle() || m_readOnly;
    // Unlike the base step, index -1 may still have something to show: the current text or, in a
    // list style or read-only box, a prompt. Without either, the area is filled plainly and gets
    // no highlight.
    const bool drawable = index >= 0 || !currentText().isEmpty() ||
                          (listLike && (!m_newText.isEmpty() || !m_infoText.isEmpty()));
    if (drawable && (state & odSelected)) {
        canvas.Brush.Color = clHighlight;
        canvas.Font.Color = clHighlightText;
    }
    if (drawable)
        DrawItem(canvas, index, rect, state);
    else
        canvas.FillRect(rect);
    if (state & odFocused)
        DrawFocusRect(canvas, rect);
}

void TWZCombobox::DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state)
{
    QString prompt;
    // Prompts belong to the closed box; popup rows lack odComboBoxEdit and are drawn normally.
    // m_newText wins over m_infoText. The info text has its own colour, except on a highlighted
    // box, where the highlight text colour stays.
    if ((state & odComboBoxEdit) && currentText().isEmpty() && (IsListStyle() || m_readOnly)) {
        if (!m_newText.isEmpty()) {
            prompt = m_newText;
        } else if (!m_infoText.isEmpty()) {
            prompt = m_infoText;
            if (!(state & odSelected))
                canvas.Font.Color = m_infoTextColor;
        }
    }
    // A handler takes over the drawing even when there is a prompt.
    if (prompt.isEmpty() || OnDrawItem) {
        TwzOwnerDrawCombo::DrawItem(canvas, index, rect, state);
        return;
    }
    canvas.FillRect(rect);
    canvas.TextOut(rect.left() + 2, rect.top() + 1, prompt);
}

// --- TWZColorCombobox ----------------------------------------------------------

namespace {

// The fixed colours of both colour lists, in their order, with the names the
// colour combo shows.
struct NamedColor {
    // Handed out by FixedColorName; the items made by Populate carry the ColorToHtml text instead.
    const char *name;
    TColor color;
};
// The position in this table is the index for FixedColorName and FixedColor and the order of the
// items. Its length, 24, is used again as a number in SetColorValue, so both have to change
// together.
constexpr NamedColor kFixedColors[24] = {
    {"Black", RGB(0, 0, 0)},          {"Maroon", RGB(128, 0, 0)},       {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},      {"Navy", RGB(0, 0, 128)},         {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},       {"Gray", RGB(128, 128, 128)},     {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},          {"Lime", RGB(0, 255, 0)},         {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},         {"Fuchsia", RGB(255, 0, 255)},    {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},    {"Pastel 1", RGB(255, 255, 221)}, {"Pastel 2", RGB(204, 204, 187)},
    {"Pastel 3", RGB(240, 255, 240)}, {"Pastel 4", RGB(255, 221, 255)}, {"Pastel 5", RGB(187, 255, 255)},
    {"Pastel 6", RGB(255, 255, 192)}, {"Pastel 7", RGB(192, 220, 192)}, {"Pastel 8", RGB(192, 220, 255)},
};

bool SameColor(TColor a, TColor b)
{
    // Two values stored differently still match when they resolve to the same RGB colour.
    return ColorToRGB(a) == ColorToRGB(b);
}

} // namespace

QRect EdgeRect(int left, int top, int right, int bottom)
{
    // Right and bottom are edges just outside the area, while QRect takes the last point inside.
    // Edges 2, 2, 10, 8 give a rectangle 8 wide and 6 high.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void DrawSwatch(TCanvas &canvas, const QRect &swatch, TColor color)
{
    // The brush is put back afterwards but the pen is not, so a caller that needs its own pen sets
    // it after this call.
    const TBrush brush = canvas.Brush;
    canvas.Pen.Color = clWindowText;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = color;
    canvas.Brush.Style = bsSolid;
    canvas.Rectangle(swatch);
    canvas.Brush = brush;
}

TWZColorCombobox::TWZColorCombobox(QWidget *parent)
    : TwzOwnerDrawCombo(parent)
{
    SetStyle(csOwnerDrawFixed);
    Populate();
    if (count() > 0)
        setCurrentIndex(0);
}

bool TWZColorCombobox::HasActionEntry() const
{
    // Without a text there is no action entry: the last item is then an
    // ordinary colour everywhere.
    return m_addUserDefinedAction && !m_userDefinedActionText.isEmpty();
}

void TWZColorCombobox::AddColorItem(const QString &text, TColor color)
{
    addItem(text, QVariant(int(color)));
}

void TWZColorCombobox::AddActionEntry()
{
    if (HasActionEntry())
        AddColorItem(m_userDefinedActionText, clNone);
}

// Rebuilds the list in the order other methods rely on: blank entry, fixed colours, extra colour,
// action entry. With all of them present the blank is item 0, the extra colour 25 and the action
// 26. Signals are blocked because clearing and adding move the current index.
void TWZColorCombobox::Populate()
{
    const QSignalBlocker blocker(this);
    setUpdatesEnabled(false);
    clear();
    if (m_allowBlankColor)
        AddColorItem(m_blankColorText, clNone);
    for (const NamedColor &fixed : kFixedColors)
        AddColorItem(ColorToHtml(fixed.color), fixed.color);
    if (m_allowExtraColor && m_extraColorValue != clNone)
        AddColorItem(ColorToHtml(m_extraColorValue), m_extraColorValue);
    AddActionEntry();
    setUpdatesEnabled(true);
    // Select the current colour again, whatever was selected before.
    const TColor current = m_colorValue;
    // Qt selects the first item added to an empty list box. Without this reset SetColorValue would
    // see an unchanged colour and a valid index, and return with that item still selected.
    setCurrentIndex(-1);
    SetColorValue(current);
}

// Selects the item for a colour. An unlisted colour becomes the extra item if that is allowed;
// otherwise the selection is cleared and the value becomes clNone.
void TWZColorCombobox::SetColorValue(TColor value)
{
    if (value == m_colorValue && currentIndex() >= 0)
        return;
    const int oldIndex = currentIndex();
    // The action entry also carries clNone, so it is left out; a search for clNone can then only
    // find a blank entry.
    const int searched = count() - (HasActionEntry() ? 1 : 0);
    int found = -1;
    for (int i = 0; i < searched; ++i) {
        if (SameColor(ItemColorData(i), value)) {
            found = i;
            break;
        }
    }
    {
        const QSignalBlocker blocker(this);
        if (found >= 0) {
            setCurrentIndex(found);
            m_colorValue = value;
        } else if (m_allowExtraColor && value != clNone) {
            // Everything behind the fixed part goes, that is the previous extra colour and the
            // action entry. With a blank entry 25 items remain, the new colour becomes item 25,
            // and the action entry follows it.
            const int fixedCount = 24 + (m_allowBlankColor ? 1 : 0);
            while (count() > fixedCount)
                removeItem(count() - 1);
            AddColorItem(ColorToHtml(value), value);
            // Must come before AddActionEntry, while the last item is still the new colour.
            setCurrentIndex(count() - 1);
            m_colorValue = value;
            m_extraColorValue = value;
            AddActionEntry();
        } else {
            setCurrentIndex(-1);
            m_colorValue = clNone;
        }
    }
    if (currentIndex() != oldIndex)
        update();
    // Program changes raise OnClick as well. Click passes the selected item's colour back in here,
    // and the early return above stops the round once that colour equals m_colorValue.
    Click();
}

QString TWZColorCombobox::GetWebColorValue() const
{
    const int index = currentIndex();
    // No selection and the blank entry both give an empty text, which SetWebColorValue reads back
    // as clNone.
    if (index < 0 || ItemColorData(index) == clNone)
        return QString();
    return ColorToHtml(ItemColorData(index));
}

void TWZColorCombobox::SetWebColorValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    SetColorValue(trimmed.isEmpty() ? clNone : HtmlToColor(trimmed));
}

void TWZColorCombobox::Click()
{
    const int index = currentIndex();
    if (index >= 0) {
        // The combo has already moved to the action entry, but m_colorValue still holds the former
        // colour, so its item can be found again. If none matches, nothing is selected.
        // OnUserDefinedAction is called here in place of OnClick.
        if (HasActionEntry() && index == count() - 1) {
            // Back to the current colour's item; the action decides what comes next.
            const QSignalBlocker blocker(this);
            int back = -1;
            for (int i = 0; i < count() - 1; ++i) {
                if (SameColor(ItemColorData(i), m_colorValue)) {
                    back = i;
                    break;
                }
            }
            setCurrentIndex(back);
            update();
            CallHandler([this] {
                if (OnUserDefinedAction)
                    OnUserDefinedAction(this);
            });
            return;
        }
        SetColorValue(ItemColorData(index));
    }
    TwzOwnerDrawCombo::Click();
}

void TWZColorCombobox::SetDisplayNames(bool on)
{
    if (on == m_displayNames)
        return;
    m_displayNames = on;
    update();
}

void TWZColorCombobox::SetPictureWidth(int width)
{
    if (width == m_pictureWidth)
        return;
    m_pictureWidth = width;
    update();
    // The popup rows are painted by the view, so it needs its own repaint besides the box.
    view()->viewport()->update();
}

void TWZColorCombobox::SetAllowExtraColor(bool on)
{
    if (on == m_allowExtraColor)
        return;
    m_allowExtraColor = on;
    Populate();
}

void TWZColorCombobox::SetAllowBlankColor(bool on)
{
    if (on == m_allowBlankColor)
        return;
    m_allowBlankColor = on;
    Populate();
}

void TWZColorCombobox::SetAddUserDefinedAction(bool on)
{
    if (on == m_addUserDefinedAction)
        return;
    m_addUserDefinedAction = on;
    Populate();
}

void TWZColorCombobox::SetUserDefinedActionText(const QString &text)
{
    if (text == m_userDefinedActionText)
        return;
    // The entry is looked up under its old text, so this has to happen before the member is
    // overwritten.
    const int found = m_userDefinedActionText.isEmpty() ? -1 : findText(m_userDefinedActionText, Qt::MatchExactly);
    m_userDefinedActionText = text;
    const QSignalBlocker blocker(this);
    if (!text.isEmpty()) {
        if (found >= 0)
            setItemText(found, text);
        else
            AddColorItem(text, clNone);
    } else if (found >= 0) {
        removeItem(found);
    }
    update();
}

void TWZColorCombobox::SetBlankColorText(const QString &text)
{
    if (text == m_blankColorText)
        return;
    m_blankColorText = text;
    // Populate puts the blank entry at item 0, so it can be renamed in place without rebuilding
    // the list.
    if (m_allowBlankColor && count() > 0) {
        setItemText(0, text);
        update();
    }
}

// Paints background, swatch and, with DisplayNames, the item text. A handler is called last and
// draws over the finished item, whereas in the base class it replaces the text.
void TWZColorCombobox::DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state)
{
    const bool selected = state & odSelected;
    canvas.Brush.Color = selected ? clHighlight : Color();
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(rect);
    // Computed from the width because QRect::right() is the last pixel inside, one less than the
    // edge wanted here.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    const QRect swatch = m_displayNames ? EdgeRect(rect.left() + 2, rect.top() + 2, rect.left() + 2 + m_pictureWidth, bottom - 2)
                                        : EdgeRect(rect.left() + 2, rect.top() + 2, right - 3, bottom - 2);
    const TColor color = ItemColorData(index);
    const bool blankEntry = m_allowBlankColor && index == 0;
    const bool actionEntry = HasActionEntry() && index == count() - 1;
    // Blank and action entries have no colour of their own and so get no swatch.
    const bool swatched = (!blankEntry && !actionEntry) || ((state & odComboBoxEdit) && color != clNone);
    if (swatched)
        DrawSwatch(canvas, swatch, color);
    const TColor fontColor = canvas.Font.Color;
    // Set after DrawSwatch, which leaves its own pen colour behind.
    canvas.Pen.Color = selected ? clHighlightText : fontColor;
    canvas.Font.Color = selected ? clHighlightText : fontColor;
    if (m_displayNames) {
        // With a picture width of 20 and the item at 0, the swatch covers 2 to 21 and the text
        // starts at 28; without a swatch the text starts at 4.
        const int left = swatched ? rect.left() + m_pictureWidth + 8 : rect.left() + 4;
        QRect textRect = EdgeRect(left, rect.top() + 1, right - 2, bottom - 3);
        canvas.SetBkMode(TRANSPARENT);
        // DT_NOPREFIX draws an ampersand as it is, and vertical centring works only together with
        // DT_SINGLELINE.
        canvas.DrawText(itemText(index), textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (OnDrawItem)
        CallDrawItemHandler(canvas, index, rect, state);
}

// --- shared with the colour combo ------------------------------------------------

QString FixedColorName(int index)
{
    // The index is used unchecked and must lie between 0 and 23, here and in FixedColor.
    return QString::fromLatin1(kFixedColors[index].name);
}

TColor FixedColor(int index)
{
    return kFixedColors[index].color;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzComboBoxes.cpp"
