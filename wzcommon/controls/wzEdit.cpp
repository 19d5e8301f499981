/*
 * Extends a line edit with up to two buttons at its right edge and a popup list of items. The
 * popup takes no focus, so keys and drags arrive at the edit, which steers the list and brings the
 * chosen row back through CloseUp. The two button widths drive the layout: hit areas, painting and
 * text margins all derive from them, and a width of 0 means no button. The text and m_itemIndex
 * are separate state; several paths look the index up again from the text, with -1 for text that
 * is not an item.
 */
#include "wzcommon/controls/wzEdit.h"

#include "wzcommon/controls/wzOwnerDrawDelegate.h"

#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace tabulix {

namespace {

// Shared by the auto button, the gkAuto glyph width and the room left for the list's own scroll
// bar, so that they match the current style.
int scrollBarWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

} // namespace

// --- TAutoList ------------------------------------------------------------------

TAutoList::TAutoList(TCustomWZEdit *edit)
    : QListWidget(edit)
    , m_edit(edit)
{
    // The list is a child of the edit for ownership but a window of its own, so it can reach
    // beyond the edit. Together with the next two settings this leaves activation and focus with
    // the edit; otherwise showing the list would trigger focusOutEvent, which closes it.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    // The edit's handler draws the items when it has one, else the text on
    // the item's background.
    setItemDelegate(new TwzOwnerDrawDelegate(
        this, [this] { return m_itemHeight; },
        [this](TCanvas &canvas, int row, const QRect &rect, TOwnerDrawState state) {
            const bool selected = state & odSelected;
            canvas.Font = FontFromQFont(font(), clWindowText);
            canvas.Brush.Color = selected ? clHighlight : clWindow;
            canvas.Brush.Style = bsSolid;
            canvas.FillRect(rect);
            if (m_edit->OnDrawPopupListItem) {
                CallHandler([&] { m_edit->OnDrawPopupListItem(this, canvas, row, rect, state & odSelected); });
            } else {
                canvas.SetBkMode(TRANSPARENT);
                canvas.Font.Color = selected ? clHighlightText : clWindowText;
                QRect r = rect.adjusted(1, 1, 0, 0);
                canvas.DrawText(item(row)->text(), r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
        }));
    // The delegate reads this member through its lambda at each call, so a height set later by
    // SetItemHeight reaches it too.
    m_itemHeight = CalcItemHeight();
}

// One pixel more than the font height, but at least 9: a font height of 15 gives 16, a height of 6
// gives 9.
int TAutoList::CalcItemHeight() const
{
    return std::max(QFontMetrics(FontFromQFont(font(), clWindowText).toQFont(96)).height() + 1, 9);
}

// The rows are laid out again because the view does not notice by itself that the delegate's
// height has changed.
void TAutoList::SetItemHeight(int height)
{
    m_itemHeight = height;
    doItemsLayout();
}

// Selects the first item that begins with the text, ignoring case. An empty text matches the first
// item; without a match no row stays current or selected.
void TAutoList::Search(const QString &text)
{
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            scrollToItem(item(i));
            return;
        }
    }
    setCurrentRow(-1);
    clearSelection();
}

// The base class finishes its own selection handling first, so the edit finds the released row
// already current. The position is relative to the viewport, as ListMouseUp expects.
void TAutoList::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    m_edit->ListMouseUp(event->button(), event->position().toPoint());
}

// --- TCustomWZEdit ---------------------------------------------------------------

TCustomWZEdit::TCustomWZEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // Without tracking, moves arrive only while a button is held, and the cursor shape could not
    // change when hovering over the buttons.
    setMouseTracking(true);
    m_editButtonWidth = std::max(0, sizeHint().height() - 2);
    m_autoButtonWidth = scrollBarWidth();
    // This signal also fires for setText and clear, so changes made by code reach OnChange as well
    // as typed ones.
    connect(this, &QLineEdit::textChanged, this, [this] { DoChange(); });
    UpdateTextArea();
}

TCustomWZEdit::~TCustomWZEdit() = default;

void TCustomWZEdit::DoChange()
{
    if (OnChange)
        CallHandler([this] { OnChange(this); });
}

// The text stays as it is; only the index is reset, so no item counts as chosen until it is looked
// up or set again.
void TCustomWZEdit::SetItems(const QStringList &items)
{
    m_items = items;
    m_itemIndex = -1;
}

// Out-of-range values are clamped: with 3 items, 7 becomes 2 and -5 becomes -1, and with no items
// the result is -1. An unchanged index returns early and leaves the text alone, even if it was
// edited since.
void TCustomWZEdit::SetItemIndex(int index)
{
    index = std::clamp(index, -1, int(m_items.size()) - 1);
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    setText(index >= 0 ? m_items[index] : QString());
    // setText resets the modified flag, so it has to be set afterwards.
    setModified(true);
}

// The index and items go first, so an OnChange handler called by clear() already sees the empty
// list.
void TCustomWZEdit::Clear()
{
    m_itemIndex = -1;
    m_items.clear();
    clear();
}

void TCustomWZEdit::SetButtonKind(TButtonKind kind)
{
    m_buttonKind = kind;
    // The edit button is as wide as the content is high, which makes it square.
    m_editButtonWidth = (kind == bkCustom || kind == bkBoth) ? contentsRect().height() : 0;
    const int autoWidth = (kind == bkAuto || kind == bkBoth) ? scrollBarWidth() : 0;
    // On a control too narrow for the auto button the previous width stays: a width of 20 leaves
    // 16, so 17 is not taken over.
    if (autoWidth < width() - 4)
        m_autoButtonWidth = autoWidth;
    UpdateTextArea();
    update();
}

// A width that would leave 4 pixels or less is refused: in an edit 100 wide, 95 is accepted and 96
// is not.
void TCustomWZEdit::SetEditButtonWidth(int width)
{
    if (width == m_editButtonWidth || width >= this->width() - 4)
        return;
    m_editButtonWidth = width;
    UpdateTextArea();
    update();
}

void TCustomWZEdit::SetGlyphKind(TGlyphKind kind)
{
    m_glyphKind = kind;
    if (kind == gkDefault) {
        // The button grows to hold one image of the strip plus 6 pixels but does not shrink: a
        // strip 48 wide with 3 images needs 22. The resource bitmap serves when no glyph was set.
        const QImage glyph = m_glyph.isNull() ? LoadResourceBitmap(QStringLiteral("DEFGLYPH")) : m_glyph;
        if (!glyph.isNull())
            m_editButtonWidth = std::max(m_editButtonWidth, glyph.width() / m_numGlyphs + 6);
    } else if (kind == gkAuto) {
        m_editButtonWidth = scrollBarWidth();
    }
    UpdateTextArea();
    update();
}

void TCustomWZEdit::SetGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    m_glyphKind = gkCustom;
    // A strip of square images tells its own count: 64 by 16 holds 4, while 96 by 16 is limited
    // from 6 to 5. If the width is not a multiple of the height, the earlier count stays.
    if (!glyph.isNull() && glyph.height() > 0 && glyph.width() % glyph.height() == 0)
        m_numGlyphs = std::clamp(glyph.width() / glyph.height(), 1, 5);
    update();
}

void TCustomWZEdit::SetFlat(bool on)
{
    m_flat = on;
    setFrame(!on);
    UpdateTextArea();
}

void TCustomWZEdit::SetDropDownList(bool on)
{
    m_dropDownList = on;
    // The mode makes the edit read-only; leaving it keeps a read-only state
    // the mode did not set.
    if (!isReadOnly() || m_readOnlyByList) {
        setReadOnly(on);
        m_readOnlyByList = on;
    }
    if (on) {
        setCursor(Qt::ArrowCursor);
        // The list mode paints and steps by index, so it is taken from the present text here.
        m_itemIndex = int(m_items.indexOf(text()));
    } else {
        setCursor(Qt::IBeamCursor);
    }
    update();
}

// Without a button the rectangle is empty and contains no point, so callers can hit-test without
// asking for the width.
QRect TCustomWZEdit::EditButtonRect() const
{
    if (m_editButtonWidth <= 0)
        return QRect();
    const QRect client = contentsRect();
    // right() is the last pixel inside, hence the + 1: content from 0 to 99 with a button 20 wide
    // gives pixels 80 to 99.
    return QRect(client.right() + 1 - m_editButtonWidth, client.top(), m_editButtonWidth, client.height());
}

// Lies directly left of the edit button: with content from 0 to 99, an edit button of 20 and an
// auto button of 17, it covers pixels 63 to 79.
QRect TCustomWZEdit::AutoButtonRect() const
{
    if (m_autoButtonWidth <= 0)
        return QRect();
    const QRect client = contentsRect();
    return QRect(client.right() + 1 - m_editButtonWidth - m_autoButtonWidth, client.top(), m_autoButtonWidth,
                 client.height());
}

// Keeps text and caret clear of the buttons with a gap of 2 pixels: widths 20 and 17 give a margin
// of 39. To be called after any change of either width.
void TCustomWZEdit::UpdateTextArea()
{
    const int buttons = m_editButtonWidth + m_autoButtonWidth;
    setTextMargins(0, 0, buttons > 0 ? buttons + 2 : 0, 0);
}

void TCustomWZEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    UpdateTextArea();
}

void TCustomWZEdit::PaintDropDownListText(TCanvas &canvas)
{
    QRect r = contentsRect();
    // Stops one pixel short of the buttons: from 99, widths 20 and 17 give 61, while the auto
    // button starts at 63.
    r.setRight(r.right() - m_editButtonWidth - m_autoButtonWidth - 1);
    // While the list is open the highlight belongs to its selected row, so the edit is drawn
    // without one.
    const bool focused = hasFocus() && !DroppedDown();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = focused ? clHighlight : clWindow;
    canvas.Font = FontFromQFont(font(), focused ? clHighlightText : (isEnabled() ? clWindowText : clGrayText));
    if (focused)
        r.adjust(1, 1, -1, -1);
    canvas.FillRect(r);
    // The handler draws by item number, so it can be used only when an item is chosen; otherwise
    // the plain text is drawn.
    if (OnDrawPopupListItem && m_itemIndex >= 0) {
        TOwnerDrawState state;
        if (focused)
            state |= odSelected;
        CallHandler([&] { OnDrawPopupListItem(this, canvas, m_itemIndex, r.translated(1, 0), state); });
    } else {
        canvas.SetBkMode(TRANSPARENT);
        QRect textRect = r.adjusted(1, 1, 0, 0);
        canvas.DrawText(text(), textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (focused) {
        canvas.painter().setPen(QPen(ColorToQColor(clWindowText), 1, Qt::DotLine));
        canvas.painter().setBrush(Qt::NoBrush);
        // A one pixel pen draws the right and bottom lines just outside the given size, so the
        // rectangle is reduced to stay within the filled area.
        canvas.painter().drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// In normal mode the base class paints and the buttons go on top. In list mode the base class is
// skipped and the whole face is painted here, background first, then text, then buttons.
void TCustomWZEdit::paintEvent(QPaintEvent *event)
{
    if (!m_dropDownList)
        QLineEdit::paintEvent(event);
    if (m_buttonKind == bkNone && !m_dropDownList)
        return;
    // Created after the base class has painted, because two painters cannot be active on one
    // widget at the same time.
    TCanvas canvas(this);
    canvas.Font = FontFromQFont(font(), isEnabled() ? clWindowText : clGrayText);
    if (m_dropDownList) {
        canvas.Brush.Color = clWindow;
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(rect());
        PaintDropDownListText(canvas);
    }
    if (m_autoButtonWidth > 0)
        DrawInplaceEditButton(canvas, AutoButtonRect(), 0, false, m_autoButtonDown, isEnabled());
    if (m_editButtonWidth > 0)
        DrawInplaceEditButton(canvas, EditButtonRect(), 1, false, m_editButtonDown, isEnabled());
}

// Opens the list with the row of the current text selected. The list window is created on first
// use and kept, but refilled at each opening, so changes to the items show up. With no items
// nothing opens.
void TCustomWZEdit::DropDown()
{
    if (DroppedDown())
        return;
    if (!m_pickList) {
        m_pickList = new TAutoList(this);
        m_pickList->hide();
        m_pickList->SetItemHeight(std::max(m_itemHeight, m_pickList->CalcItemHeight()));
    }
    m_pickList->setFont(font());
    m_pickList->clear();
    m_pickList->addItems(m_items);
    if (m_items.isEmpty())
        return;
    const int count = int(m_items.size());
    int width = this->width();
    if (m_integralWidth) {
        const QFontMetrics metrics(FontFromQFont(m_pickList->font(), clWindowText).toQFont(96));
        const int frame = 2 * m_pickList->frameWidth();
        // Starts from the edit's own width and widens to the longest item, plus a scroll bar if
        // not all rows fit. The content is capped at 400, so with a frame of 1 pixel per side the
        // list is at most 402 wide.
        int client = width - frame;
        for (const QString &item : m_items)
            client = std::max(client, metrics.horizontalAdvance(item));
        if (count > m_dropDownCount)
            client += scrollBarWidth();
        width = std::min(client, 400) + frame;
    }
    // Shows no more rows than there are items: a limit of 8 with 3 items of height 16 gives 3 * 16
    // + 4 = 52.
    const int height = std::min(m_dropDownCount, count) * m_pickList->ItemHeight() + 4;
    m_pickList->setFixedSize(width, height);
    const int selected = int(m_items.indexOf(text()));
    m_pickList->setCurrentRow(selected);
    if (selected < 0)
        m_pickList->clearSelection();

    const QPoint p = mapToGlobal(QPoint(0, 0));
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    int y = p.y() + this->height();
    // A list that would cross the bottom of the screen goes above the edit: on a screen 1080 high,
    // an edit at 1000 with height 24 and a list of 100 would end at 1124, so the list starts at
    // 900.
    if (y + height > area.bottom() + 1)
        y = p.y() - height;
    int x = p.x() + this->width() - width;
    if (x < 0)
        x = p.x();
    x = std::clamp(x, 0, std::max(0, area.width() - width));
    m_pickList->move(x, y);
    m_pickList->show();
    update();
    // The edit needs the focus because it handles the list's keys and closes the list when the
    // focus leaves.
    setFocus();
}

// Closes the list and, if takeValue is set, moves the selected row into the text. Does nothing
// while the list is closed, so callers such as focusOutEvent need not check. Taking the value
// already shown causes no change notice.
void TCustomWZEdit::CloseUp(bool takeValue)
{
    if (!DroppedDown())
        return;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    const QListWidgetItem *item = m_pickList->currentItem();
    // A row can be current without being selected, so both are required. The value is read before
    // the handlers run, since these may change the list.
    const QString value = item && item->isSelected() ? item->text() : QString();
    m_pickList->hide();
    update();
    if (focusPolicy() != Qt::NoFocus)
        setFocus();
    if (!takeValue || value == text())
        return;
    // Set before the notices, so that OnChange handlers see the index that goes with the new text.
    if (m_dropDownList)
        m_itemIndex = int(m_items.indexOf(value));
    {
        // Holds back textChanged, which would call DoChange once more on top of the explicit calls
        // below.
        const QSignalBlocker quiet(this);
        setText(value);
    }
    setModified(true);
    // The change is announced twice, as it always was.
    DoChange();
    DoChange();
    if (hasFocus() && !m_dropDownList)
        selectAll();
}

// A left release inside the viewport takes the row, and one on the frame closes the list without
// taking it. The right button cancels; other buttons leave the list open.
void TCustomWZEdit::ListMouseUp(Qt::MouseButton button, QPoint pos)
{
    if (button == Qt::LeftButton)
        CloseUp(m_pickList && m_pickList->viewport()->rect().contains(pos));
    else if (button == Qt::RightButton)
        CloseUp(false);
}

// Ends a button press without a click. mouseReleaseEvent must read the flags before calling this.
void TCustomWZEdit::StopTracking()
{
    if (m_editButtonDown || m_autoButtonDown)
        update();
    m_editButtonDown = m_autoButtonDown = false;
    m_editTracking = m_autoTracking = false;
}

void TCustomWZEdit::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // This test comes before the button tests, so pressing the auto button while the list is
        // open closes it instead of opening it again.
        if (DroppedDown()) {
            CloseUp(false);
        } else if (EditButtonRect().contains(pos)) {
            m_editTracking = true;
            m_editButtonDown = true;
            update();
            // The base class does not see presses on the buttons, so the caret and selection stay
            // as they are.
            return;
        } else if (AutoButtonRect().contains(pos)) {
            m_autoTracking = true;
            m_autoButtonDown = true;
            update();
            DropDown();
            return;
        } else if (m_dropDownList) {
            DropDown();
        }
    }
    QLineEdit::mousePressEvent(event);
}

// While a button is being tracked it pops up when the cursor leaves it and goes down again on
// return, and the base class gets no moves that would select text.
void TCustomWZEdit::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool overButtons = EditButtonRect().contains(pos) || AutoButtonRect().contains(pos);
    setCursor(overButtons || m_dropDownList ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (m_editTracking || m_autoTracking) {
        bool &down = m_editTracking ? m_editButtonDown : m_autoButtonDown;
        const bool inside = (m_editTracking ? EditButtonRect() : AutoButtonRect()).contains(pos);
        if (inside != down) {
            down = inside;
            update();
        }
        if (DroppedDown()) {
            // The list is a separate window, so the point has to travel through global
            // coordinates.
            const QPoint at = m_pickList->viewport()->mapFromGlobal(event->globalPosition().toPoint());
            if (m_pickList->viewport()->rect().contains(at)) {
                // Dragging from the auto button into the list picks there.
                StopTracking();
                if (QListWidgetItem *item = m_pickList->itemAt(at))
                    m_pickList->setCurrentItem(item);
            }
        }
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TCustomWZEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Recorded before StopTracking clears both flags. A button that was dragged off is no longer
    // down and gives no click.
    const bool editClicked = m_editTracking && m_editButtonDown;
    StopTracking();
    if (DroppedDown()) {
        // The edit keeps the mouse while it is dragged into the list.
        const QPoint at = m_pickList->viewport()->mapFromGlobal(event->globalPosition().toPoint());
        // A release outside the list leaves it open, so a simple click on the auto button opens
        // the list and keeps it there.
        if (m_pickList->frameGeometry().contains(event->globalPosition().toPoint())) {
            ListMouseUp(event->button(), at);
            return;
        }
    }
    if (editClicked && event->button() == Qt::LeftButton && EditButtonRect().contains(pos) && OnEditButtonClick)
        CallHandler([this] { OnEditButtonClick(this); });
    QLineEdit::mouseReleaseEvent(event);
}

// The order of the tests matters: plain arrows on a closed list, then Enter and Escape, Alt with
// arrows, keys for the open list, and finally typing. The two configurable click keys are compared
// after the base class has handled the key.
void TCustomWZEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The numeric keypad adds its own modifier; without removing it, keypad keys would not match
    // the combinations compared below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool alt = mods & Qt::AltModifier;
    if (!alt && !DroppedDown() && (key == Qt::Key_Up || key == Qt::Key_Down) && !m_items.isEmpty()) {
        // The text may have been typed since the last choice, so stepping starts from the item it
        // names now. With 3 items and the second one shown, Up gives the first and Down the third,
        // where Down then stays. From -1, Down goes to the first item.
        SetItemIndex(int(m_items.indexOf(text())));
        if (key == Qt::Key_Up && m_itemIndex > 0)
            SetItemIndex(m_itemIndex - 1);
        else if (key == Qt::Key_Down)
            SetItemIndex(std::min(m_itemIndex + 1, int(m_items.size()) - 1));
        if (!m_dropDownList)
            selectAll();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        if (!DroppedDown()) {
            // The dialog's default and cancel buttons act.
            event->ignore();
            return;
        }
        if (!alt) {
            // Enter takes the selected row and Escape leaves the text as it was.
            CloseUp(key != Qt::Key_Escape);
            return;
        }
    }
    if (alt && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        // Alt with either arrow toggles the list, and closing it this way takes the selected row.
        if (DroppedDown())
            CloseUp(true);
        else
            DropDown();
        return;
    }
    if (DroppedDown() && (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down)) {
        // The list has no focus and would not get these keys by itself. sendEvent delivers at
        // once, so a copy on the stack lives long enough.
        QKeyEvent copy(event->type(), key, event->modifiers(), event->text());
        QApplication::sendEvent(m_pickList, &copy);
        return;
    }
    const QString typed = event->text();
    // Printable codes from 32 to 255 without Ctrl or Alt count as typing: "a" (97) does, Tab (9)
    // does not.
    const bool character = typed.size() == 1 && typed[0].unicode() >= 32 && typed[0].unicode() <= 255
        && !(mods & (Qt::ControlModifier | Qt::AltModifier));
    // Typing opens the list before the character is inserted; the search follows the insertion, so
    // it uses the new text. Backspace and Delete repeat the search in an open list but do not open
    // it.
    if (character && !m_dropDownList && !DroppedDown())
        DropDown();
    QLineEdit::keyPressEvent(event);
    if (DroppedDown() && !m_dropDownList
        && (character || key == Qt::Key_Backspace || key == Qt::Key_Delete))
        m_pickList->Search(text());
    const QKeyCombination combination(mods, Qt::Key(key));
    // A button of width 0 is not there, so its key has no effect either.
    if (combination == m_editClickKey && m_editButtonWidth > 0) {
        if (OnEditButtonClick)
            CallHandler([this] { OnEditButtonClick(this); });
        event->accept();
    } else if (combination == m_autoClickKey && m_autoButtonWidth > 0) {
        if (DroppedDown())
            CloseUp(true);
        else
            DropDown();
        event->accept();
    }
}

// Steps from the stored index and stops at both ends; from -1 a turn down chooses the first item.
// The event is accepted even when nothing changes, so a scrolling parent does not move instead.
void TCustomWZEdit::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta < 0 && m_itemIndex + 1 < m_items.size())
        SetItemIndex(m_itemIndex + 1);
    else if (delta > 0 && m_itemIndex > 0)
        SetItemIndex(m_itemIndex - 1);
    event->accept();
}

void TCustomWZEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The base class may select the text when focus arrives by keyboard; the list mode shows focus
    // with its own highlight instead.
    if (m_dropDownList)
        deselect();
    update();
}

void TCustomWZEdit::focusOutEvent(QFocusEvent *event)
{
    // Leaving the edit drops the row highlighted in the list without taking it.
    CloseUp(false);
    QLineEdit::focusOutEvent(event);
    update();
}

// Over a button its own hint applies, even an empty one; elsewhere the edit's general tool tip is
// used.
QString TCustomWZEdit::HintAt(QPoint pos) const
{
    if (m_buttonKind == bkNone)
        return toolTip();
    if (EditButtonRect().contains(pos))
        return m_editButtonHint;
    if (AutoButtonRect().contains(pos))
        return m_autoButtonHint;
    return toolTip();
}

bool TCustomWZEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_buttonKind != bkNone) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPoint pos = help->pos();
        const QString hint = HintAt(pos);
        // The tip disappears once the cursor leaves this area, so moving from the text to a
        // button, or between buttons, asks for the right hint anew.
        QRect area = EditButtonRect().contains(pos) ? EditButtonRect()
            : AutoButtonRect().contains(pos)        ? AutoButtonRect()
                                                    : QRect(0, 0, width() - m_editButtonWidth - m_autoButtonWidth, height());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this, area);
        // Reported as handled, or the base class would show the general tool tip over the button
        // hint.
        return true;
    }
    return QLineEdit::event(event);
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzEdit.cpp"
