/*
 * Lets the user drag a bar to resize the control beside it, and draws a framed panel with an
 * optional size grip. A left press finds the control and the size limits and puts an overlay over
 * the parent; moves work out a new size and either apply it at once or shift a feedback line; the
 * release applies the last accepted size, while Escape just ends the drag. m_control is set only
 * while a drag runs, and the handlers test it. m_lineVisible is a toggle, so the calls to DrawLine
 * must come in pairs.
 */
#include "wzcommon/controls/wzSplitter.h"

#include "platform/graphics/Canvas.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tabulix {

// Draws the splitter's feedback line inverted over the parent: a
// transparent child on top of the parent's other children.
class TwzSplitterOverlay : public QWidget {
public:
    TwzSplitterOverlay(TwzSplitter *splitter, QWidget *parent)
        : QWidget(parent)
        , m_splitter(splitter)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No background is filled, so the parent's picture stays below for the line to invert.
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(parent->rect());
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_splitter->LineVisible())
            return;
        QPainter p(this);
        if (m_splitter->ResizeStyle() == rsPattern) {
            // White squares of the checker invert, black ones keep.
            static const QImage checker = [] {
                QImage image(8, 8, QImage::Format_RGB32);
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        image.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
                return image;
            }();
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(m_splitter->LineRect(), QBrush(checker));
        } else {
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.fillRect(m_splitter->LineRect(), Qt::black);
        }
    }

private:
    TwzSplitter *m_splitter;
};

TwzSplitter::TwzSplitter(QWidget *parent)
    : QWidget(parent)
{
    resize(3, 100);
    // The split cursor must be set before SetAlign, as UpdateCursor swaps only between the two
    // split shapes and leaves another cursor, such as the default arrow, alone.
    setCursor(Qt::SplitHCursor);
    SetAlign(alLeft);
}

TwzSplitter::~TwzSplitter()
{
    // The overlay is a child of the parent, not of the splitter, and would go on reading
    // m_splitter after it is gone.
    delete m_overlay;
}

void TwzSplitter::SetAlign(TAlign align)
{
    SetControlAlign(this, align);
    UpdateCursor();
}

void TwzSplitter::SetBeveled(bool on)
{
    m_beveled = on;
    update();
}

bool TwzSplitter::IsVertical() const
{
    return Align() == alLeft || Align() == alRight;
}

void TwzSplitter::UpdateCursor()
{
    const Qt::CursorShape shape = cursor().shape();
    if (shape != Qt::SplitHCursor && shape != Qt::SplitVCursor)
        return;
    setCursor(Align() == alTop || Align() == alBottom ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void TwzSplitter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateCursor();
}

// Probes the point one pixel outside the bar on its aligned side: a left-aligned bar at x 100
// probes x 99, a right-aligned one 3 wide probes x 103. The first shown, enabled child holding
// that point is taken.
QWidget *TwzSplitter::FindControl() const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return nullptr;
    QPoint p;
    switch (Align()) {
    case alTop: p = QPoint(x(), y() - 1); break;
    case alBottom: p = QPoint(x(), y() + height()); break;
    case alLeft: p = QPoint(x() - 1, y()); break;
    case alRight: p = QPoint(x() + width(), y()); break;
    default: return nullptr;
    }
    const bool beforeSide = Align() == alTop || Align() == alLeft;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w == this || w == m_overlay || w->isWindow() || w->isHidden() || !w->isEnabled())
            continue;
        // With a left-aligned bar and a control of width 0 both at x 100, the rectangle becomes x
        // 99, width 1, so the probe still finds it and the control can be pulled open again.
        QRect r = w->geometry();
        // A control squeezed to nothing still counts one pixel wide.
        if (r.width() == 0)
            r = beforeSide ? r.adjusted(-1, 0, 0, 0) : r.adjusted(0, 0, 1, 0);
        if (r.height() == 0)
            r = beforeSide ? r.adjusted(0, -1, 0, 0) : r.adjusted(0, 0, 0, 1);
        if (p.x() >= r.x() && p.x() < r.x() + r.width() && p.y() >= r.y() && p.y() < r.y() + r.height())
            return w;
    }
    return nullptr;
}

// Turns a mouse position in the bar's coordinates into a size within the limits and the shift of
// the line. A left control 100 wide dragged by -90 would be 10; with a minimum of 30 it becomes
// 30, and split is corrected by 20 to -70, so the line stops where the edge will be. For right and
// bottom the signs are turned round. m_control must be set.
void TwzSplitter::CalcSplitSize(int x, int y, int &newSize, int &split) const
{
    split = IsVertical() ? x - m_downPos.x() : y - m_downPos.y();
    int size = 0;
    switch (Align()) {
    case alTop: size = m_control->height() + split; break;
    case alBottom: size = m_control->height() - split; break;
    case alLeft: size = m_control->width() + split; break;
    case alRight: size = m_control->width() - split; break;
    default: break;
    }
    newSize = size;
    if (newSize < m_minSize)
        newSize = m_minSize;
    else if (newSize > m_maxSize)
        newSize = m_maxSize;
    if (size != newSize) {
        if (Align() == alRight || Align() == alBottom)
            split -= newSize - size;
        else
            split += newSize - size;
    }
}

QRect TwzSplitter::LineRect() const
{
    return IsVertical() ? geometry().translated(m_split, 0) : geometry().translated(0, m_split);
}

void TwzSplitter::DrawLine()
{
    m_lineVisible = !m_lineVisible;
    if (m_overlay)
        m_overlay->update();
}

bool TwzSplitter::CanResize(int &NewSize)
{
    // The handler gets the size by reference and may change it; it is then used without checking
    // the limits again.
    bool accept = true;
    if (OnCanResize)
        CallHandler([&] { OnCanResize(this, NewSize, accept); });
    return accept;
}

bool TwzSplitter::DoCanResize(int &NewSize)
{
    return CanResize(NewSize);
}

void TwzSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_control = FindControl();
    m_downPos = event->position().toPoint();
    if (!m_control)
        return;
    QWidget *parent = parentWidget();
    const bool vertical = IsVertical();
    // The limit is the parent's room less the minimum and the aligned children, the bar included,
    // with the control's own size added back below. Parent 400, minimum 30, control 100, bar 3 and
    // another side panel 50 give 400 - 30 - 100 - 3 - 50 + 100 = 317, which leaves 30 for the
    // middle.
    m_maxSize = (vertical ? parent->contentsRect().width() : parent->contentsRect().height()) - m_minSize;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        const TAlign a = ControlAlign(w);
        if (vertical && (a == alLeft || a == alRight))
            m_maxSize -= w->width();
        else if (!vertical && (a == alTop || a == alBottom))
            m_maxSize -= w->height();
    }
    m_maxSize += vertical ? m_control->width() : m_control->height();
    CalcSplitSize(m_downPos.x(), m_downPos.y(), m_newSize, m_split);
    delete m_overlay;
    m_overlay = new TwzSplitterOverlay(this, parent);
    // Escape ends the drag; other keys still reach the focused control.
    m_activeControl = QApplication::focusWidget();
    grabKeyboard();
    if (m_resizeStyle == rsLine || m_resizeStyle == rsPattern)
        DrawLine();
}

void TwzSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_control)
        return;
    int newSize = 0;
    int split = 0;
    CalcSplitSize(int(event->position().x()), int(event->position().y()), newSize, split);
    if (!DoCanResize(newSize))
        return;
    const bool line = m_resizeStyle == rsLine || m_resizeStyle == rsPattern;
    if (line)
        DrawLine();
    m_newSize = newSize;
    m_split = split;
    if (m_resizeStyle == rsUpdate)
        UpdateControlSize();
    if (line)
        DrawLine();
}

void TwzSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_control)
        return;
    if (m_lineVisible)
        DrawLine();
    // Must come before StopSizing, which clears m_control.
    UpdateControlSize();
    StopSizing();
}

void TwzSplitter::keyPressEvent(QKeyEvent *event)
{
    if (m_control && event->key() == Qt::Key_Escape) {
        // The pending size is not applied; with rsUpdate, sizes already applied during the moves
        // stay.
        StopSizing();
        return;
    }
    if (m_activeControl && m_activeControl != this)
        QApplication::sendEvent(m_activeControl, event);
}

void TwzSplitter::UpdateControlSize()
{
    if (m_newSize == m_oldSize || !m_control)
        return;
    {
        TAlignGuard guard(parentWidget());
        const QRect r = m_control->geometry();
        switch (Align()) {
        case alTop: m_control->resize(r.width(), m_newSize); break;
        case alBottom: m_control->setGeometry(r.x(), r.y() + r.height() - m_newSize, r.width(), m_newSize); break;
        case alLeft: m_control->resize(m_newSize, r.height()); break;
        // A right-hand control keeps its right edge: at x 300 and 100 wide, a new size of 120
        // moves x to 280.
        case alRight: m_control->setGeometry(r.x() + r.width() - m_newSize, r.y(), m_newSize, r.height()); break;
        default: break;
        }
    }
    update();
    if (OnMoved)
        CallHandler([this] { OnMoved(this); });
    m_oldSize = m_newSize;
}

void TwzSplitter::StopSizing()
{
    if (m_control) {
        // After Escape the line is still on; toggling it off here lets the first DrawLine of the
        // next drag show it rather than hide it.
        if (m_lineVisible)
            DrawLine();
        m_control = nullptr;
        delete m_overlay;
        m_overlay = nullptr;
        releaseKeyboard();
        m_activeControl = nullptr;
    }
    if (OnMoved)
        CallHandler([this] { OnMoved(this); });
}

void TwzSplitter::paintEvent(QPaintEvent *)
{
    TCanvas canvas(this);
    QPainter &p = canvas.painter();
    const QRect r = rect();
    if (!m_transparent)
        p.fillRect(r, ColorToQColor(m_color));
    if (m_beveled) {
        // Stretched two pixels past both ends so that only the long edges show. On a vertical bar
        // 3 wide the highlight falls on x 2 and the shadow on x 0.
        QRect bevel = IsVertical() ? r.adjusted(1, -2, -1, 2) : r.adjusted(-2, 1, 2, -1);
        bevel.translate(1, 1);
        p.setPen(ColorToQColor(clBtnHighlight));
        p.drawRect(bevel.adjusted(0, 0, -1, -1));
        bevel.translate(-2, -2);
        p.setPen(ColorToQColor(clBtnShadow));
        p.drawRect(bevel.adjusted(0, 0, -1, -1));
    }
    const int thickness = IsVertical() ? width() : height();
    // Each dot takes three pixels across, a dark 2 by 2 block with white at its lower right, so a
    // thinner bar gets none.
    if (thickness > 2) {
        const QColor shades[4] = {ColorToQColor(DarkenColor(m_color, 40)), ColorToQColor(DarkenColor(m_color, 80)),
                                  ColorToQColor(DarkenColor(m_color, 60)), ColorToQColor(DarkenColor(m_color, 110))};
        for (int i = 1; i <= 6; ++i) {
            // On a vertical bar 3 by 100, a is 0 and b runs from 58 down to 38 in steps of 4.
            const int a = IsVertical() ? width() / 2 - 1 : width() / 2 + 12 - 4 * i;
            const int b = IsVertical() ? height() / 2 + 12 - 4 * i : height() / 2 - 1;
            const auto dot = [&p](int x, int y, const QColor &c) {
                p.setPen(c);
                p.drawPoint(x, y);
            };
            dot(a, b, shades[0]);
            dot(a + 1, b, shades[1]);
            dot(a, b + 1, shades[2]);
            dot(a + 1, b + 1, shades[3]);
            dot(a + 2, b + 1, Qt::white);
            dot(a + 1, b + 2, Qt::white);
            dot(a + 2, b + 2, Qt::white);
        }
    }
    if (OnPaint)
        CallHandler([this] { OnPaint(this); });
}

// --- TwzPanel ----------------------------------------------------------------

TwzPanel::TwzPanel(QWidget *parent)
    : QWidget(parent)
{
    SetBackgroundColor(this, clBtnFace);
    setContentsMargins(1, 1, 1, 1);
    resize(185, 41);
}

void TwzPanel::SetSizeGrip(bool on)
{
    if (on == m_sizeGrip)
        return;
    m_sizeGrip = on;
    update();
}

void TwzPanel::paintEvent(QPaintEvent *)
{
    TCanvas canvas(this);
    QPainter &p = canvas.painter();
    DrawRaisedFrame(p, rect());
    // Drawn after the frame, so that the grip lies over it.
    if (m_sizeGrip)
        DrawSizeGrip(canvas, width(), height(), clBtnShadow);
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzSplitter.cpp"
