/*
 * A push button that is painted either by the Qt style or by the library's own PaintButton, as
 * m_windowsDefaultLook decides in paintEvent. The setters store a value and request a repaint when
 * it changes; paintEvent gathers the stored values into a TwzButtonFace each time. Enter and leave
 * events keep m_hot, which selects the hot state. A click runs OnClick and then, with a modal
 * result set, ends the surrounding dialog.
 */
#include "wzcommon/controls/wzButton.h"

#include <QDialog>
#include <QEnterEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace tabulix {

TWZButton::TWZButton(QWidget *parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, &TWZButton::HandleClick);
}

// m_modalResult is read after OnClick, so a change made by the handler still counts. In a window
// that is no QDialog the result has no effect.
void TWZButton::HandleClick()
{
    if (OnClick)
        CallHandler([this] { OnClick(this); });
    if (m_modalResult == mrNone)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        dialog->done(m_modalResult);
}

void TWZButton::SetGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    // The strip may bring its own count, replacing an earlier SetNumGlyphs; to force a count, set
    // it after the glyph.
    m_numGlyphs = GlyphCountOfStrip(glyph, m_numGlyphs);
    update();
}

void TWZButton::SetNumGlyphs(int count)
{
    // Clamped before the comparison: 9 becomes 5, and if the count is 5 already nothing is
    // repainted.
    count = std::clamp(count, 1, 5);
    if (count == m_numGlyphs)
        return;
    m_numGlyphs = count;
    update();
}

void TWZButton::SetLeftText(bool on)
{
    if (on == m_leftText)
        return;
    m_leftText = on;
    update();
}

void TWZButton::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TWZButton::SetHiLightColor(TColor color)
{
    if (color == m_hiLightColor)
        return;
    m_hiLightColor = color;
    // Without the pointer over the button no repaint is requested; the next paint reads the new
    // colour.
    if (m_hot)
        update();
}

// Called after the value is stored. Without focus the repaint can wait, as focusInEvent requests
// one.
void TWZButton::repaintWhenFocused()
{
    if (hasFocus())
        update();
}

void TWZButton::SetFocusedTextColor(TColor color)
{
    if (color == m_focusedTextColor)
        return;
    m_focusedTextColor = color;
    repaintWhenFocused();
}

void TWZButton::SetDoFocusText(bool on)
{
    if (on == m_focusText)
        return;
    m_focusText = on;
    repaintWhenFocused();
}

void TWZButton::SetDrawFocus(bool on)
{
    if (on == m_drawFocus)
        return;
    m_drawFocus = on;
    repaintWhenFocused();
}

void TWZButton::SetShadowed(bool on)
{
    if (on == m_shadowed)
        return;
    m_shadowed = on;
    update();
}

void TWZButton::SetFlat(bool on)
{
    if (on == m_flat)
        return;
    m_flat = on;
    update();
}

void TWZButton::SetEdgeType(TwzControlEdgeType edge)
{
    if (edge == m_edgeType)
        return;
    m_edgeType = edge;
    update();
}

void TWZButton::SetWindowsDefaultLook(bool on)
{
    if (on == m_windowsDefaultLook)
        return;
    m_windowsDefaultLook = on;
    // Turning the style's look off keeps the button style it had.
    if (on)
        m_splitStyle = m_dropDown;
    update();
}

// m_splitStyle follows this flag only while the style's look is on. A change made with the look
// off reaches it when SetWindowsDefaultLook(true) copies m_dropDown.
void TWZButton::SetDropDown(bool on)
{
    if (on == m_dropDown)
        return;
    m_dropDown = on;
    if (m_windowsDefaultLook)
        m_splitStyle = on;
    update();
}

// The early return also keeps a second Escape shortcut from being created for this button, which
// Qt would treat as ambiguous and not activate. The key works wherever the focus is in the window,
// and click() takes it through HandleClick like a mouse click.
void TWZButton::SetCancel(bool on)
{
    if (on == m_cancel)
        return;
    m_cancel = on;
    if (on) {
        m_cancelShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        m_cancelShortcut->setContext(Qt::WindowShortcut);
        connect(m_cancelShortcut, &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible())
                click();
        });
    } else {
        delete m_cancelShortcut;
        m_cancelShortcut = nullptr;
    }
}

void TWZButton::SetImages(const TImageList *images)
{
    // Compares the pointer, not the pictures: passing the same list after changing its contents
    // requests no repaint.
    if (images == m_images)
        return;
    m_images = images;
    update();
}

void TWZButton::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    update();
}

void TWZButton::SetWordWrap(bool on)
{
    if (on == m_wordWrap)
        return;
    m_wordWrap = on;
    update();
}

void TWZButton::SetFontColor(TColor color)
{
    if (color == m_fontColor)
        return;
    m_fontColor = color;
    update();
}

void TWZButton::paintEvent(QPaintEvent *event)
{
    if (m_windowsDefaultLook) {
        if (!m_splitStyle) {
            QPushButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Makes the style draw its menu indicator although the button need not have a menu.
        option.features |= QStyleOptionButton::HasMenu;
        painter.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    // The order matters: m_hot can be true on a disabled button, so disabled is tested before hot.
    int state = wzdsNormal;
    if (isDown())
        state = wzdsDown;
    else if (!isEnabled())
        state = wzdsDisabled;
    else if (m_hot)
        state = wzdsHot;
    TFont font = FontFromQFont(this->font(), m_fontColor);
    // The default button's caption is bold, and only bold.
    if (isDefault())
        font.Style = TFontStyles{fsBold};
    const int dropDownWidth = width() < 32 ? 13 : 14;
    const bool focused = hasFocus();
    // The button is drawn into an image first and copied to the widget in one step. The face
    // inside the lambda is the description for PaintButton, the outer one the finished image.
    const QImage face = PaintFace(size(), font, [&](TCanvas &canvas) {
        canvas.Brush.Color = m_color;
        TwzButtonFace face;
        face.Edge = {.EdgeType = m_edgeType, .ShowFocus = m_drawFocus, .Focused = focused, .Gradient = m_shadowed,
                     .Flat = m_flat, .LightColor = m_hiLightColor, .Color = m_color};
        face.Caption = text();
        face.WordWrap = m_wordWrap;
        face.FontColor = m_focusText ? m_focusedTextColor : m_fontColor;
        face.Glyph = &m_glyph;
        face.NumGlyphs = m_numGlyphs;
        face.ImageList = m_images;
        face.ImageIndex = m_imageIndex;
        face.HilightMode = m_hilightMode;
        face.DropDown = m_dropDown;
        face.DropDownPressed = m_dropDown && state == wzdsDown;
        face.DropDownWidth = dropDownWidth;
        PaintButton(canvas, rect(), state, face);
    });
    QPainter painter(this);
    painter.drawImage(0, 0, face);
}

void TWZButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    // Kept up to date even while disabled, so that a button enabled under the pointer is painted
    // hot by the update in changeEvent.
    m_hot = true;
    if (isEnabled())
        update();
}

void TWZButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    m_hot = false;
    if (isEnabled())
        update();
}

void TWZButton::focusInEvent(QFocusEvent *event)
{
    QPushButton::focusInEvent(event);
    update();
}

void TWZButton::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    update();
}

void TWZButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzButton.cpp"
