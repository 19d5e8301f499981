/*
 * Runs tool buttons that paint themselves, follow the mouse and can stay down in a group, plus a
 * variant that opens a menu or panel below itself. Qt's mouse events become MouseDown, MouseMove
 * and MouseUp, which change the shared m_state, m_hot and m_dragging and ask for a repaint;
 * paintEvent then reduces these to one paint state. Buttons of a group keep in step by broadcasts:
 * the sender changes itself first, and the receivers read its new values. The popup variant
 * handles a press on its separate arrow part itself and passes a left press elsewhere to the base
 * class.
 */
#include "wzcommon/controls/wzSoftButtons.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tabulix {

TwzSoftButton::TwzSoftButton(QWidget *parent)
    : TwzGraphicControl(parent)
{
    resize(25, 25);
    if (!isEnabled())
        m_state = bsDisabled;
}

void TwzSoftButton::SetAllowAllUp(bool on)
{
    if (on == m_allowAllUp)
        return;
    m_allowAllUp = on;
    UpdateExclusive();
}

void TwzSoftButton::SetGroupIndex(int index)
{
    if (index == m_groupIndex)
        return;
    m_groupIndex = index;
    // If this button is down, the broadcast also releases a button already down in the group it
    // joins.
    UpdateExclusive();
}

void TwzSoftButton::SetDown(bool down)
{
    if (m_groupIndex == 0)
        down = false;
    if (down == m_down)
        return;
    // A down button of a group that does not allow all up is released only
    // by another button of its group going down.
    if (m_down && !m_allowAllUp)
        return;
    // m_down must be set before the broadcast below, as the other buttons read it through Down()
    // to decide whether to go up.
    m_down = down;
    if (down) {
        if (m_state == bsUp)
            m_state = bsDown;
        m_state = bsExclusive;
        update();
        UpdateExclusive();
    } else {
        m_state = bsUp;
        update();
    }
}

void TwzSoftButton::UpdateExclusive()
{
    if (m_groupIndex != 0 && parentWidget())
        BroadcastButtonPressed(m_groupIndex);
}

// Answers a broadcast from another button. With A down in group 3, SetDown(true) on B sets B's
// flag and broadcasts 3; A finds both down and goes up. A sender that is not down only passes on
// its all-up setting. Other groups, other kinds of control, the sender itself and buttons with a
// negative group number are left out.
void TwzSoftButton::ButtonPressed(int groupIndex, TwzGraphicControl *sender)
{
    auto *other = qobject_cast<TwzSoftButton *>(sender);
    if (!other || other == this || m_groupIndex < 0 || groupIndex != m_groupIndex)
        return;
    if (other->Down() && m_down) {
        // The flag is written directly, as SetDown(false) would refuse while all up is not
        // allowed.
        m_down = false;
        m_state = bsUp;
        update();
    }
    m_allowAllUp = other->AllowAllUp();
}

void TwzSoftButton::SetShadowed(bool on)
{
    if (on == m_shadowed)
        return;
    m_shadowed = on;
    update();
}

void TwzSoftButton::SetFlat(bool on)
{
    if (on == m_flat)
        return;
    m_flat = on;
    update();
}

void TwzSoftButton::SetGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    m_numGlyphs = GlyphCountOfStrip(glyph, m_numGlyphs);
    update();
}

void TwzSoftButton::SetNumGlyphs(int count)
{
    // Clamped before the comparison, so 9 on a button that already has 5 changes nothing, and 0
    // becomes 1.
    count = std::clamp(count, 1, 5);
    if (count == m_numGlyphs)
        return;
    m_numGlyphs = count;
    update();
}

void TwzSoftButton::SetLayout(TwzButtonLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    update();
}

void TwzSoftButton::SetEdgeType(TwzControlEdgeType edge)
{
    if (edge == m_edgeType)
        return;
    m_edgeType = edge;
    update();
}

void TwzSoftButton::SetMargin(int margin)
{
    if (margin < -1 || margin == m_margin)
        return;
    m_margin = margin;
    update();
}

void TwzSoftButton::SetSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    update();
}

void TwzSoftButton::SetTransparent(bool on)
{
    if (on == m_transparent)
        return;
    m_transparent = on;
    update();
}

void TwzSoftButton::SetImages(const TImageList *images)
{
    if (images == m_images)
        return;
    m_images = images;
    update();
}

void TwzSoftButton::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    update();
}

void TwzSoftButton::SetDisabledImageIndex(int index)
{
    if (index == m_disabledImageIndex)
        return;
    m_disabledImageIndex = index;
    update();
}

void TwzSoftButton::SetShowFocus(bool on)
{
    if (on == m_showFocus)
        return;
    m_showFocus = on;
    update();
}

void TwzSoftButton::Click()
{
    if (OnClick)
        CallHandler([this] { OnClick(this); });
}

// Not const, as it may correct m_state. The pressed look wins over disabled, and disabled over
// hot. bsDropDown does not count as pressed here, so a press on the arrow part leaves the main
// part unpressed.
int TwzSoftButton::PaintState()
{
    // EnabledChanged puts a re-enabled button to bsUp even when m_down is set; this brings back
    // its pressed look.
    if (isEnabled() && m_down && m_state == bsUp)
        m_state = bsDown;
    if (m_state == bsDown || m_state == bsExclusive)
        return wzdsDown;
    if (!isEnabled())
        return wzdsDisabled;
    return m_hot ? wzdsHot : wzdsNormal;
}

TwzButtonFace TwzSoftButton::Face() const
{
    TwzButtonFace face;
    // The focus line shows whenever the button asks for it.
    face.Edge = {.Soft = true, .EdgeType = m_edgeType, .ShowFocus = m_showFocus, .Focused = m_showFocus,
                 .Gradient = m_shadowed, .Transparent = m_transparent, .Flat = m_flat, .LightColor = Color(),
                 .Color = Color()};
    face.Caption = Caption();
    face.FontColor = FontColor();
    face.Glyph = &m_glyph;
    face.NumGlyphs = m_numGlyphs;
    face.ImageList = m_images;
    face.ImageIndex = m_imageIndex;
    face.DisabledImageIndex = m_disabledImageIndex;
    face.GlyphRight = m_layout == blGlyphRight;
    face.HilightMode = m_hilightMode;
    return face;
}

void TwzSoftButton::PaintContent(TCanvas &canvas, int paintState)
{
    PaintButton(canvas, rect(), paintState, Face());
}

void TwzSoftButton::paintEvent(QPaintEvent *)
{
    if (!parentWidget())
        return;
    const int state = PaintState();
    // The whole face is drawn into an image first and then copied in one go. PaintContent is
    // virtual, so TwzPopupButton adds its arrow part here.
    const QImage face = PaintFace(size(), Font(), [&](TCanvas &canvas) { PaintContent(canvas, state); });
    QPainter painter(this);
    painter.drawImage(0, 0, face);
}

bool TwzSoftButton::PointInside(QPoint pos) const
{
    // The bottom edge counts as inside.
    return pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() <= height();
}

void TwzSoftButton::NotifyMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)
{
    if (OnMouseDown)
        CallHandler([&] { OnMouseDown(this, button, shift, pos.x(), pos.y()); });
}

void TwzSoftButton::NotifyMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)
{
    if (OnMouseUp)
        CallHandler([&] { OnMouseUp(this, button, shift, pos.x(), pos.y()); });
}

void TwzSoftButton::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint)
{
    NotifyMouseDown(button, shift, pos);
    if (button != Qt::LeftButton || !isEnabled())
        return;
    if (!m_down) {
        m_state = bsDown;
        update();
    }
    m_dragging = true;
}

void TwzSoftButton::MouseMove(Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos)
{
    if (OnMouseMove)
        CallHandler([&] { OnMouseMove(this, shift, pos.x(), pos.y()); });
    if (m_dragging) {
        // While dragging, an up button looks pressed only with the mouse over it, which shows that
        // letting go outside will not click. A down button stays bsExclusive either way.
        TwzButtonState state = m_down ? bsExclusive : bsUp;
        if (PointInside(pos))
            state = m_down ? bsExclusive : bsDown;
        if (state != m_state) {
            m_state = state;
            update();
        }
    } else if (!m_hot) {
        RefreshTracking(globalPos);
    }
}

void TwzSoftButton::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos)
{
    NotifyMouseUp(button, shift, pos);
    if (!m_dragging)
        return;
    // Cleared first, as MouseLeave does nothing while a drag is on and the tracking at the end
    // relies on it.
    m_dragging = false;
    const bool inside = PointInside(pos);
    if (m_groupIndex == 0) {
        m_state = bsUp;
        m_hot = false;
        update();
    } else if (inside) {
        // The toggle comes before Click, so that an OnClick handler reads the new Down(). When all
        // up is not allowed, SetDown leaves a button that is down as it is.
        SetDown(!m_down);
        update();
    } else {
        // Back to the look the button had before the press.
        m_state = m_down ? bsExclusive : bsUp;
        update();
    }
    if (inside)
        Click();
    RefreshTracking(globalPos);
}

// Without a position the mouse counts as elsewhere. While another widget grabs the mouse,
// MouseEnter refuses and the flag stays false.
void TwzSoftButton::RefreshTracking(std::optional<QPoint> globalPos)
{
    if (!isEnabled())
        return;
    const bool over = globalPos && IsControlAt(*globalPos);
    // Set the flag the wrong way round, so that the enter or leave below
    // brings it to the true value.
    m_hot = !over;
    if (m_hot)
        MouseLeave();
    else
        MouseEnter();
}

void TwzSoftButton::MouseEnter()
{
    if (m_hot || !isEnabled())
        return;
    const QWidget *grabber = QWidget::mouseGrabber();
    if (grabber && grabber != this)
        return;
    m_hot = true;
    update();
}

void TwzSoftButton::MouseLeave()
{
    if (!m_hot || !isEnabled() || m_dragging)
        return;
    m_hot = false;
    update();
}

void TwzSoftButton::EnabledChanged()
{
    m_state = isEnabled() ? bsUp : bsDisabled;
    // A button disabled during a press forgets the drag, so a later release does not click.
    if (!isEnabled())
        m_dragging = false;
    RefreshTracking(LastMousePos());
    update();
}

void TwzSoftButton::DialogChar()
{
    Click();
}

void TwzSoftButton::mousePressEvent(QMouseEvent *event)
{
    NoteMousePos(event->globalPosition().toPoint());
    MouseDown(event->button(), event->modifiers(), event->position().toPoint(),
              event->globalPosition().toPoint());
}

void TwzSoftButton::mouseMoveEvent(QMouseEvent *event)
{
    NoteMousePos(event->globalPosition().toPoint());
    MouseMove(event->modifiers(), event->position().toPoint(), event->globalPosition().toPoint());
}

void TwzSoftButton::mouseReleaseEvent(QMouseEvent *event)
{
    NoteMousePos(event->globalPosition().toPoint());
    MouseUp(event->button(), event->modifiers(), event->position().toPoint(), event->globalPosition().toPoint());
}

void TwzSoftButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click has already arrived as a press;
    // this only adds the double-click notification of a down button.
    NoteMousePos(event->globalPosition().toPoint());
    if (event->button() == Qt::LeftButton && m_down && OnDblClick)
        CallHandler([this] { OnDblClick(this); });
}

TwzPopupButton::TwzPopupButton(QWidget *parent)
    : TwzSoftButton(parent)
{
}

void TwzPopupButton::SetDrawDropDown(bool on)
{
    if (on == m_drawDropDown)
        return;
    m_drawDropDown = on;
    update();
}

void TwzPopupButton::SetSeparateDropDown(bool on)
{
    if (on == m_separateDropDown)
        return;
    m_separateDropDown = on;
    update();
}

int TwzPopupButton::DropDownWidth() const
{
    return width() < 32 ? 13 : 14;
}

void TwzPopupButton::Click()
{
    TwzSoftButton::Click();
    // With a separate arrow part, a click on the main part only raises OnClick; the arrow part
    // calls Popup from MouseUp.
    if (!m_separateDropDown)
        Popup();
}

void TwzPopupButton::Popup()
{
    bool handled = false;
    if (OnPopup)
        CallHandler([&] { OnPopup(this, handled); });
    if (handled || !m_dropDownComponent)
        return;
    const QPoint below = parentWidget() ? parentWidget()->mapToGlobal(QPoint(x(), y() + height()))
                                        : mapToGlobal(QPoint(0, height()));
    if (auto *menu = qobject_cast<QMenu *>(m_dropDownComponent)) {
        menu->popup(below);
        return;
    }
    QWidget *panel = m_dropDownComponent;
    // A window is placed in screen coordinates, an embedded panel in those of its own parent,
    // which need not be the button's parent.
    if (panel->isWindow() || !panel->parentWidget())
        panel->move(below);
    else
        panel->move(panel->parentWidget()->mapFromGlobal(below));
    panel->show();
    panel->raise();
}

void TwzPopupButton::PaintContent(TCanvas &canvas, int paintState)
{
    if (!m_drawDropDown) {
        TwzSoftButton::PaintContent(canvas, paintState);
        return;
    }
    TwzButtonFace face = Face();
    face.DropDown = true;
    face.Split = m_separateDropDown;
    face.DropDownPressed = m_state == bsDropDown;
    face.DropDownWidth = DropDownWidth();
    PaintButton(canvas, rect(), paintState, face);
}

bool TwzPopupButton::InDropDownPart(QPoint pos) const
{
    // For a button 25 wide the part is 13 wide, so x from 12 to 24 is inside. Unlike in
    // PointInside, the bottom edge is not.
    return pos.x() >= width() - DropDownWidth() && pos.x() < width() && pos.y() >= 0 && pos.y() < height();
}

void TwzPopupButton::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos)
{
    if (button != Qt::LeftButton || !isEnabled())
        return;
    if (m_separateDropDown && m_drawDropDown && pos.x() > width() - DropDownWidth()) {
        m_state = bsDropDown;
        update();
        // This flag, not m_dragging, marks a press on the arrow part, so that MouseMove and
        // MouseUp keep to it until the release even when the mouse wanders over the main part.
        m_popupDragging = true;
        return;
    }
    TwzSoftButton::MouseDown(button, shift, pos, globalPos);
}

void TwzPopupButton::MouseMove(Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos)
{
    if (!m_popupDragging) {
        TwzSoftButton::MouseMove(shift, pos, globalPos);
        return;
    }
    const bool inside = InDropDownPart(pos);
    const TwzButtonState state = inside ? bsDropDown : bsUp;
    if (inside)
        m_hot = true;
    if (state != m_state) {
        m_state = state;
        update();
    }
}

void TwzPopupButton::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos)
{
    if (!m_popupDragging) {
        TwzSoftButton::MouseUp(button, shift, pos, globalPos);
        return;
    }
    m_dragging = false;
    m_popupDragging = false;
    // The button is put back before Popup, so an OnPopup handler finds it up. The next mouse move
    // finds the hot flag false and tracks it anew.
    m_state = bsUp;
    m_hot = false;
    update();
    if (InDropDownPart(pos))
        Popup();
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzSoftButtons.cpp"
