/*
 * Runs the editor a grid lays over a cell: a line edit with up to two buttons and a list of values
 * that opens under or above it. The edit style decides which buttons exist, which list is active
 * and whether a click opens that list or calls the grid. Mouse and key handlers open and close the
 * list through DropDown and CloseUp, and an accepted pick passes through ApplyCloseUp into the
 * text and on to the grid. The pick list does not take the focus, so keys arrive at the editor and
 * PreviewKey hands them on. The visible flag and the tracking flags are shared by nearly all of
 * these paths.
 */
#include "wzcommon/controls/wzGridEdit.h"

#include "wzcommon/controls/wzOwnerDrawDelegate.h"

#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>

namespace tabulix {

namespace {

// Counts milliseconds from the first call, so only the difference between two readings has a
// meaning. The static is initialised once, and that is when the timer starts.
qint64 systemTicks()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Secret cells show a star for every character.
class StarPasswordStyle : public QProxyStyle {
public:
    // QLineEdit asks its style for the masking character and reads the answer as a character code.
    // Every other hint goes on to the base style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// --- TPickListBox -------------------------------------------------------------

TPickListBox::TPickListBox(TwzGridEdit *editor)
    : QListWidget(editor)
    , m_editor(editor)
    , m_clock(systemTicks)
{
    // The list must be a window of its own to reach beyond the editor, yet must not be activated
    // or focused: the editor closes the list when it loses the focus, so a list that took it would
    // close itself.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    // DropDown makes the list at least as wide as its longest text, so there is nothing to scroll
    // sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    // The grid's handler draws the items when it has one, else the text on
    // the item's background.
    setItemDelegate(new TwzOwnerDrawDelegate(
        this, [this] { return m_itemHeight; },
        [this](TCanvas &canvas, int row, const QRect &rect, TOwnerDrawState state) {
            const bool selected = state & odSelected;
            const QString text = item(row)->text();
            // Font and brush are set afresh for each item, so whatever a handler changed while
            // drawing one row does not carry over to the next.
            canvas.Font = FontFromQFont(font(), clWindowText);
            TwzStringGrid *grid = m_editor->Grid();
            canvas.Brush.Color = selected ? clHighlight : clWindow;
            canvas.Brush.Style = bsSolid;
            canvas.FillRect(rect);
            if (grid && grid->OnDrawPickListItem) {
                // The handler is told only whether the item is selected or disabled; other state
                // bits are masked out.
                const TOwnerDrawState shown = state & (odSelected | odDisabled);
                CallHandler([&] { grid->OnDrawPickListItem(this, canvas, text, rect, grid->Col(), grid->Row(), shown); });
            } else {
                canvas.SetBkMode(TRANSPARENT);
                canvas.Font.Color = selected ? clHighlightText : clWindowText;
                QRect r = rect.adjusted(1, 1, 0, 0);
                canvas.DrawText(text, r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
        }));
    // During construction the virtual CalcItemHeight resolves to this class's version. An override
    // takes effect at the next UpdateItemHeight, which DropDown calls before it fills the pick
    // list.
    UpdateItemHeight();
}

// One text line at 96 dpi plus a pixel, but at least 9: a font 14 pixels high gives 15, one 6
// pixels high gives 9.
int TPickListBox::CalcItemHeight() const
{
    return std::max(QFontMetrics(FontFromQFont(font(), clWindowText).toQFont(96)).height() + 1, 9);
}

void TPickListBox::UpdateItemHeight()
{
    m_itemHeight = CalcItemHeight();
    // The view keeps the geometry of its items, so a new height shows only after the items are
    // laid out again.
    doItemsLayout();
}

// Collects typed characters into a prefix and selects the first item that starts with it, ignoring
// case. A false result lets PreviewKey send the key to the list itself, which is how arrow keys
// get there.
bool TPickListBox::KeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape) {
        m_searchText.clear();
        return false;
    }
    const QString text = event->text();
    // Keys without text, control characters such as Enter, and characters above 1103 take no part
    // in the search.
    if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() > 1103)
        return false;
    const qint64 now = m_clock();
    // A pause of more than 4000 ms starts a new prefix. With "a" at 1000 and "b" at 4500 the
    // search is for "ab"; a "c" at 9000 comes 4500 later and searches for "c" alone.
    if (now - m_searchTickCount > 4000)
        m_searchText.clear();
    m_searchTickCount = now;
    // Beyond 32 characters the prefix stops growing, but the key still counts as consumed and
    // still renews the time.
    if (m_searchText.size() < 32)
        m_searchText += text;
    // When nothing matches, the current row stays and the prefix is kept.
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(m_searchText, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            scrollToItem(item(i));
            break;
        }
    }
    return true;
}

// The list handles the release first, because ListMouseUp may close it and read the selected item.
// The position is relative to the viewport, as ListMouseUp expects.
void TPickListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    m_editor->ListMouseUp(event->button(), event->position().toPoint());
}

// --- TwzGridEdit --------------------------------------------------------------

TwzGridEdit::TwzGridEdit(TwzStringGrid *grid, QWidget *parent)
    : QLineEdit(parent)
    , m_grid(grid)
{
    setFrame(false);
    // Without tracking, move events come only while a button is held, and the hover state and
    // cursor shape could not follow the mouse.
    setMouseTracking(true);
    auto *style = new StarPasswordStyle;
    // setStyle does not take ownership, so the editor is made the parent and deletes the style
    // with itself.
    style->setParent(this);
    setStyle(style);
    m_buttonWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

TwzGridEdit::~TwzGridEdit() = default;

// Chooses the active list for the style. The pick list is created on first need and then kept for
// later changes of style; the styles in the default branch have no list, so DropDown does nothing
// for them.
void TwzGridEdit::SetEditStyle(TInplaceButtonStyle style)
{
    if (style == m_editStyle)
        return;
    m_editStyle = style;
    switch (style) {
    case ibAuto:
    case ibAutoEllipsis:
        if (!m_pickList) {
            m_pickList = new TPickListBox(this);
            m_pickList->hide();
        }
        m_activeList = m_pickList;
        break;
    case ibDataList:
        // The base GetDataList returns null, so this style has a list only in a subclass that
        // supplies one; the button is drawn disabled until then.
        m_activeList = GetDataList();
        break;
    default:
        m_activeList = nullptr;
        break;
    }
    setReadOnly(isReadOnly() || m_grid->ReadOnly());
    BoundsChanged();
    update();
}

// With buttons 16 wide in an editor 100 wide, the right one starts at 84 and the left one at 68.
// In a right-to-left layout they are mirrored: the "right" button starts at 0 and the "left" one
// at 16.
QRect TwzGridEdit::GetButtonRect(bool leftButton) const
{
    const int w = m_buttonWidth, h = height();
    if (layoutDirection() == Qt::RightToLeft)
        return leftButton ? QRect(w, 0, w, h) : QRect(0, 0, w, h);
    return leftButton ? QRect(width() - 2 * w, 0, w, h) : QRect(width() - w, 0, w, h);
}

// Width of the strip at the left that the grid paints; text offsets of 2 or less leave no room for
// a picture and count as none.
int TwzGridEdit::PictureStrip() const
{
    if (!m_grid->OnGetCellParams)
        return 0;
    const int offset = m_grid->EditorCellParams().TextOffset;
    return offset > 2 ? offset : 0;
}

// Keeps the text clear of the buttons and the picture by setting margins. With 16-pixel buttons
// the right margin is 17 for one and 33 for two. In a right-to-left layout the left margin takes
// that amount, in place of its usual 2.
void TwzGridEdit::BoundsChanged()
{
    if (!m_grid->isVisible())
        return;
    int left = 2, right = 0;
    if (HasButtons()) {
        const int buttons = TwoButtons() ? 2 * m_buttonWidth + 1 : m_buttonWidth + 1;
        if (layoutDirection() == Qt::RightToLeft)
            left += buttons - 2;
        else
            right = buttons;
    }
    if (m_grid->OnGetCellParams) {
        const int offset = m_grid->EditorCellParams().TextOffset;
        if (offset > 0)
            left += offset;
    }
    setTextMargins(left, 0, right, 0);
}

void TwzGridEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    BoundsChanged();
}

// A move without a change of size sends no resize event, yet the text offset may differ at the new
// place, so the margins are worked out here too.
void TwzGridEdit::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    BoundsChanged();
}

void TwzGridEdit::paintEvent(QPaintEvent *event)
{
    // The line edit paints first; the strip and the buttons go on top of it.
    QLineEdit::paintEvent(event);
    TCanvas canvas(this);
    canvas.Font = FontFromQFont(font(), clWindowText);
    if (const int strip = PictureStrip(); strip > 0)
        m_grid->DrawEditorStrip(canvas, QRect(0, 0, strip, height()));
    if (!HasButtons())
        return;
    // A list button looks enabled only when there is a list to open; the other styles follow the
    // editor's own enabled state.
    const bool listStyle = m_editStyle == ibAuto || m_editStyle == ibDataList;
    const int kind = (m_editStyle == ibEllipsis || m_editStyle == ibAutoEllipsis) ? 1 : 0;
    DrawInplaceEditButton(canvas, GetButtonRect(false), kind, m_mouseHoverRightButton, m_pressed,
                          listStyle ? m_activeList != nullptr : isEnabled());
    if (TwoButtons())
        DrawInplaceEditButton(canvas, GetButtonRect(true), 0, m_mouseHoverLeftButton, m_leftButtonPressed,
                              m_activeList != nullptr);
}

// Makes the pressed flags follow the mouse while a button is held. The left button is looked at
// only when the right one's state did not change, so one call changes at most one flag.
void TwzGridEdit::TrackButton(int x, int y)
{
    const bool onRight = GetButtonRect(false).contains(x, y);
    if (onRight != m_pressed) {
        m_pressed = onRight;
        update();
    } else if (TwoButtons()) {
        const bool onLeft = GetButtonRect(true).contains(x, y);
        if (onLeft != m_leftButtonPressed) {
            m_leftButtonPressed = onLeft;
            update();
        }
    }
}

void TwzGridEdit::StopTracking()
{
    if (!m_tracking && !m_leftButtonTracking)
        return;
    // A y of -1 lies above both buttons, so this releases the right one. If that was a change, the
    // call did not get to the left button, which is why its flag is cleared separately.
    TrackButton(-1, -1);
    if (m_leftButtonPressed) {
        m_leftButtonPressed = false;
        update();
    }
    m_tracking = false;
    m_leftButtonTracking = false;
}

// Loads the grid's values for the current cell and selects the one equal to the editor's text,
// matching case. At most 8 rows show: with items 17 high, 3 values give a height of 55 and 20
// values give 140.
void TwzGridEdit::FillPickList(TPickListBox *pickList)
{
    pickList->clear();
    pickList->setSortingEnabled(false);
    QStringList items;
    m_grid->DoGetPicklist(m_grid->Col(), m_grid->Row(), items);
    pickList->addItems(items);
    pickList->setFixedHeight(std::min(int(items.size()), 8) * pickList->ItemHeight() + 4);
    const int selected = int(items.indexOf(text()));
    pickList->setCurrentRow(selected);
    // With no match nothing may stay selected, since CloseUp takes a selected item as the user's
    // choice.
    if (selected < 0)
        pickList->clearSelection();
}

// Fills, sizes and places the active list, then shows it. Does nothing when a list is already open
// or the style has none.
void TwzGridEdit::DropDown()
{
    if (m_listVisible || !m_activeList)
        return;
    int width = this->width();
    if (m_activeList == m_pickList) {
        // The order matters: the font decides the item height, and FillPickList uses that height
        // to size the list.
        m_pickList->setFont(font());
        m_pickList->setPalette(palette());
        m_pickList->UpdateItemHeight();
        FillPickList(m_pickList);
        const QFontMetrics metrics(FontFromQFont(m_pickList->font(), clWindowText).toQFont(96));
        int widest = 0;
        for (int i = 0; i < m_pickList->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(m_pickList->item(i)->text()));
        const int frame = 2 * m_pickList->frameWidth();
        // The list is as wide as the editor or its longest text, whichever is more, plus a scroll
        // bar when more than 8 items need one. With an editor of 100, a frame of 2 in all, a
        // widest text of 150, 20 items and a bar of 16, the result is 168.
        int client = std::max(width - frame, widest);
        if (m_pickList->count() > 8)
            client += m_pickList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        width = client + frame;
    } else {
        PrepareDataList();
    }
    m_activeList->setFixedWidth(width);
    const QPoint below = mapToGlobal(QPoint(0, height()));
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // QRect::bottom is the last row inside, so 1 is added to get the first row outside. Without a
    // screen the limit equals the list's own lower edge, and the list stays below.
    const int bottom = screen ? screen->availableGeometry().bottom() + 1 : below.y() + m_activeList->height();
    QPoint at = below;
    // A list 60 high starting at 1000 would end at 1060; with a limit of 1040 it goes above the
    // editor instead.
    if (below.y() + m_activeList->height() > bottom)
        at = mapToGlobal(QPoint(0, 0)) - QPoint(0, m_activeList->height());
    m_activeList->move(at);
    m_activeList->show();
    m_listVisible = true;
    update();
}

// Hides the list and settles its outcome; a call with no open list does nothing, so callers need
// not check first.
void TwzGridEdit::CloseUp(bool accept)
{
    if (!m_listVisible)
        return;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QString value;
    // Stays false for a data list, and the base ApplyCloseUp then changes nothing; a subclass with
    // such a list has to fetch the value in its override.
    bool haveValue = false;
    if (m_activeList && m_activeList == m_pickList) {
        haveValue = true;
        const QListWidgetItem *item = m_pickList->currentItem();
        // An item can be current without being selected, so both are checked. With no selection
        // the base GetUnpickedValue gives an empty text, and accepting then empties the cell.
        if (item && item->isSelected())
            value = item->text();
        else
            GetUnpickedValue(value);
    }
    if (m_activeList)
        m_activeList->hide();
    // Cleared before the value is applied: a grid handler that moves the focus leads back into
    // CloseUp, which then returns at once.
    m_listVisible = false;
    ApplyCloseUp(value, accept, haveValue);
}

void TwzGridEdit::ApplyCloseUp(const QString &value, bool accept, bool haveValue)
{
    update();
    // A cancelled, read-only or unchanged edit leaves text and grid untouched and sends no
    // notification.
    if (!accept || !haveValue || isReadOnly() || value == text())
        return;
    {
        // Keeps setText from emitting its signals; the grid is told directly below, once the whole
        // change is in place.
        const QSignalBlocker quiet(this);
        setText(value);
    }
    // setText clears the modified flag, so it has to be set afterwards.
    setModified(true);
    m_grid->StoreEditText(value);
    selectAll();
    m_grid->DoSelectionChange();
    m_grid->DoEditChange();
}

// Alt with Up or Down toggles the list, and closing it that way accepts the value. The pair counts
// as consumed even when there is no list to open.
bool TwzGridEdit::DoDropDownKeys(int key, Qt::KeyboardModifiers shift)
{
    const bool alt = shift & Qt::AltModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && m_listVisible && !alt) {
        CloseUp(key != Qt::Key_Escape);
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt) {
        if (m_listVisible)
            CloseUp(true);
        else
            DropDown();
        return true;
    }
    return false;
}

bool TwzGridEdit::PreviewKey(QKeyEvent *event)
{
    const int key = event->key();
    // Enter on the keypad carries an extra modifier; without removing it, the exact comparison
    // with Ctrl below would fail for that key.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (m_editStyle == ibAuto || m_editStyle == ibDataList) {
        if (DoDropDownKeys(key, mods))
            return true;
        // While the list is open every remaining key ends here, either as type-ahead or in the
        // list, so typing does not alter the editor's text.
        if (m_listVisible && m_activeList) {
            if (m_activeList == m_pickList && m_pickList->KeyPress(event))
                return true;
            // The list gets an event of its own, so accepting or ignoring it does not mark the
            // caller's event.
            QKeyEvent copy(event->type(), key, event->modifiers(), event->text());
            QApplication::sendEvent(m_activeList, &copy);
            return true;
        }
    }
    if ((m_editStyle == ibEllipsis || m_editStyle == ibPseudoAuto) && (key == Qt::Key_Return || key == Qt::Key_Enter)
        && mods == Qt::ControlModifier) {
        // Qt sends no separate character for the key, so nothing is typed.
        m_grid->DoEditButtonClick();
        return true;
    }
    return false;
}

void TwzGridEdit::ListMouseUp(Qt::MouseButton button, QPoint pos)
{
    // A left release inside the viewport accepts, one on the frame or scroll bar cancels. Without
    // a pick list it always cancels.
    if (button == Qt::LeftButton)
        CloseUp(m_pickList && m_pickList->viewport()->rect().contains(pos));
    else if (button == Qt::RightButton)
        CloseUp(false);
}

void TwzGridEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool caretKey = key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Right;
    // With the whole text selected, a caret key drops the selection and places the caret itself.
    // In "abcd" Home goes to 0, Left to 3, Right and End to 4.
    if (caretKey && !text().isEmpty() && selectedText().size() == text().size()) {
        deselect();
        const int end = int(text().size());
        setCursorPosition(key == Qt::Key_Home ? 0 : key == Qt::Key_Left ? end - 1 : end);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TwzGridEdit::UpdateHover(QPoint pos)
{
    if (!HasButtons())
        return;
    const bool right = GetButtonRect(false).contains(pos);
    const bool left = TwoButtons() && GetButtonRect(true).contains(pos);
    if (right != m_mouseHoverRightButton || left != m_mouseHoverLeftButton) {
        m_mouseHoverRightButton = right;
        m_mouseHoverLeftButton = left;
        update();
    }
}

void TwzGridEdit::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && HasButtons()) {
        if (GetButtonRect(false).contains(pos)) {
            // Pressing a button while the list is open only closes it. Tracking is not started, so
            // the release does not count as a click.
            if (m_listVisible) {
                CloseUp(false);
            } else {
                m_tracking = true;
                TrackButton(pos.x(), pos.y());
                // With two buttons the list belongs to the left one, and the right one waits for
                // the release to act as a click.
                if (m_activeList && !TwoButtons())
                    DropDown();
            }
        } else if (TwoButtons() && GetButtonRect(true).contains(pos)) {
            if (m_listVisible) {
                CloseUp(false);
            } else {
                m_leftButtonTracking = true;
                TrackButton(pos.x(), pos.y());
                if (m_activeList)
                    DropDown();
            }
        }
    }
    QLineEdit::mousePressEvent(event);
}

void TwzGridEdit::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_tracking || m_leftButtonTracking) {
        TrackButton(pos.x(), pos.y());
        if (m_listVisible && m_activeList) {
            const QPoint global = event->globalPosition().toPoint();
            // The list is a top-level window, so its frame is in screen coordinates and is
            // compared with the global position.
            if (m_activeList->frameGeometry().contains(global)) {
                // Dragging from the button into the list picks there.
                StopTracking();
                if (m_activeList == m_pickList) {
                    const QPoint at = m_pickList->viewport()->mapFromGlobal(global);
                    if (QListWidgetItem *item = m_pickList->itemAt(at))
                        m_pickList->setCurrentItem(item);
                }
            }
        }
    }
    UpdateHover(pos);
    const bool arrow = (HasButtons() && (GetButtonRect(false).contains(pos) || (TwoButtons() && GetButtonRect(true).contains(pos))))
        || (PictureStrip() >= 3 && pos.x() < PictureStrip());
    setCursor(arrow ? Qt::ArrowCursor : Qt::IBeamCursor);
    QLineEdit::mouseMoveEvent(event);
}

void TwzGridEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Read before StopTracking, which clears both flags.
    const bool clickedRight = m_tracking && m_pressed;
    StopTracking();
    if (m_listVisible && m_activeList == m_pickList && m_pickList) {
        // The editor keeps the mouse while it is dragged into the list.
        const QPoint global = event->globalPosition().toPoint();
        if (m_pickList->frameGeometry().contains(global)) {
            ListMouseUp(event->button(), m_pickList->viewport()->mapFromGlobal(global));
            QLineEdit::mouseReleaseEvent(event);
            return;
        }
    }
    // A click needs both press and release on the right button; sliding off before letting go
    // cancels it.
    if (event->button() == Qt::LeftButton && clickedRight && ClickStyle() && GetButtonRect(false).contains(pos))
        m_grid->DoEditButtonClick();
    QLineEdit::mouseReleaseEvent(event);
}

void TwzGridEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The second press of a double click on a button is swallowed here and starts no tracking, so
    // a double click there calls the grid once, from the first release.
    if (HasButtons() && (GetButtonRect(false).contains(pos) || (TwoButtons() && GetButtonRect(true).contains(pos)))) {
        event->accept();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
    if (ClickStyle())
        m_grid->DoEditButtonClick();
}

void TwzGridEdit::leaveEvent(QEvent *event)
{
    if (m_mouseHoverRightButton)
        m_mouseHoverRightButton = false;
    else
        m_mouseHoverLeftButton = false;
    update();
    QLineEdit::leaveEvent(event);
}

void TwzGridEdit::focusOutEvent(QFocusEvent *event)
{
    // Losing the focus cancels the list, so an item merely highlighted is not stored.
    CloseUp(false);
    QLineEdit::focusOutEvent(event);
}

bool TwzGridEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && ClickStyle() && !m_grid->EditButtonHint().isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QRect button = GetButtonRect(false);
        if (button.contains(help->pos())) {
            const int h = button.height();
            // The hint appears one button height to the right of and below the button's corner;
            // the rectangle passed along makes it vanish when the mouse leaves the button.
            QToolTip::showText(mapToGlobal(button.topLeft() + QPoint(h, h)), m_grid->EditButtonHint(), this, button);
            return true;
        }
    }
    return QLineEdit::event(event);
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzGridEdit.cpp"
