/*
 * Runs a frameless tool window that paints its own caption and carries a toolbar, together with
 * the translucent rectangles shown while something is dragged. A press on the caption goes through
 * Capture to StartDrag, each mouse move goes to DragTo, and the release goes to EndDrag. During
 * the drag just the outline moves, and the window itself jumps to the outline's place at the end.
 * DragTo also offers the toolbar a chance to dock, and a successful dock ends the drag early.
 * m_down is the state the mouse handlers share.
 */
#include "wzcommon/controls/wzFloatWindow.h"

#include "platform/graphics/Colors.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

namespace tabulix {

// --- TTransparentForm --------------------------------------------------------

TTransparentForm::TTransparentForm()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Opacity runs from 0 to 1, so 100 of 255 gives about 0.39 and whatever lies beneath stays
    // readable.
    setWindowOpacity(100.0 / 255.0);
    SetBackgroundColor(this, clHighlight);
}

// --- TwzFloatWindow ----------------------------------------------------------

TwzFloatWindow::TwzFloatWindow(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_client(new QWidget(this))
    , m_outline(std::make_unique<TTransparentForm>())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetBackgroundColor(this, clBtnFace);
    m_client->move(0, CaptionHeight);
    SetClientSize(213, 61);
}

TwzFloatWindow::~TwzFloatWindow()
{
    // Child widgets are deleted after this body has run, so a toolbar placed inside the client
    // area still exists here and can have its pointer to this window cleared.
    m_outline->hide();
    m_outline.reset();
    if (m_toolBar)
        m_toolBar->m_window = nullptr;
}

// Takes the size of the toolbar's area and adds the caption on top: 213 by 61 makes a window of
// 213 by 77.
void TwzFloatWindow::SetClientSize(int width, int height)
{
    m_client->resize(width, height);
    resize(width, height + CaptionHeight);
}

// A 12 pixel square, 2 pixels from the top and right edges; in a window 213 wide it starts at x =
// 199.
QRect TwzFloatWindow::CloseButtonRect() const
{
    return QRect(width() - CaptionHeight + 2, 2, CaptionHeight - 4, CaptionHeight - 4);
}

void TwzFloatWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect caption(0, 0, width(), CaptionHeight);
    p.fillRect(caption, ColorToQColor(clActiveCaption));
    p.setPen(ColorToQColor(clCaptionText));
    // The title stops one caption height before the right edge, so a long one is elided instead of
    // running under the close cross.
    const QRect textRect = caption.adjusted(3, 0, -CaptionHeight, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(windowTitle(), Qt::ElideRight, textRect.width()));
    const QRect close = CloseButtonRect().adjusted(3, 3, -3, -3);
    p.drawLine(close.topLeft(), close.bottomRight());
    p.drawLine(close.topRight(), close.bottomLeft());
}

// The grab keeps the moves and the release coming here even when the cursor leaves the window,
// which the outline drag relies on.
void TwzFloatWindow::Capture(QPoint cursorPos)
{
    grabMouse();
    StartDrag(cursorPos);
}

void TwzFloatWindow::StartDrag(QPoint cursorPos)
{
    m_oldPos = cursorPos;
    m_rect = geometry();
    // Let the tear-off repaint before the outline appears.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_outline->setGeometry(m_rect);
    m_outline->show();
    // Set last, so that moves count as a drag once m_rect, m_oldPos and the outline are in place.
    m_down = true;
}

void TwzFloatWindow::DragTo(QPoint cursorPos)
{
    m_outline->setGeometry(m_rect);
    // Moves by the step since the last event: a cursor going from (100, 100) to (110, 95) shifts
    // the outline by (10, -5).
    m_rect.translate(cursorPos - m_oldPos);
    m_oldPos = cursorPos;
    QWidget *owner = parentWidget();
    if (m_toolBar && owner) {
        m_toolBar->NoteCursorPos(cursorPos);
        // The dock test uses a point 3 pixels in from the outline's top left corner, not the
        // cursor, in the owner's coordinates.
        const QPoint q = owner->mapFromGlobal(QPoint(m_rect.left() + 3, m_rect.top()));
        // Docking hands the drag to the toolbar and releases this window
        // once its mouse handling has returned.
        if (m_toolBar->DockAtPoint(owner, q)) {
            // With m_down cleared, the coming button release no longer runs EndDrag and cannot
            // move or show the window again.
            m_down = false;
            m_outline->hide();
            if (mouseGrabber() == this)
                releaseMouse();
            return;
        }
    }
    m_outline->setGeometry(m_rect);
}

void TwzFloatWindow::EndDrag()
{
    m_outline->hide();
    move(m_rect.topLeft());
    update();
    show();
    m_down = false;
}

void TwzFloatWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The close button acts on release, like any button.
    if (CloseButtonRect().contains(event->position().toPoint()))
        return;
    Capture(event->globalPosition().toPoint());
}

void TwzFloatWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_down)
        DragTo(event->globalPosition().toPoint());
}

void TwzFloatWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Let go before EndDrag or close, so the mouse is free again whichever way the release ends.
    if (mouseGrabber() == this)
        releaseMouse();
    if (m_down) {
        EndDrag();
        return;
    }
    if (event->button() == Qt::LeftButton && CloseButtonRect().contains(event->position().toPoint()))
        close();
}

void TwzFloatWindow::closeEvent(QCloseEvent *event)
{
    if (m_toolBar && m_toolBar->OnCloseFloatWindow) {
        TwzToolBar *bar = m_toolBar;
        CallHandler([bar] { bar->OnCloseFloatWindow(bar); });
    }
    // Closing only hides the window.
    event->accept();
}

void TwzFloatWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    raise();
}

// --- TTransparentDragDockObject ----------------------------------------------

namespace {

// A QPointer, so it turns null if the form is deleted and HighlightForm then makes a new one.
QPointer<TTransparentForm> g_highlightForm;

void freeHighlightForm()
{
    delete g_highlightForm.data();
}

} // namespace

TTransparentForm *TTransparentDragDockObject::HighlightForm()
{
    if (!g_highlightForm) {
        g_highlightForm = new TTransparentForm;
        // It stays for the rest of the run and goes with the application.
        qAddPostRoutine(freeHighlightForm);
    }
    return g_highlightForm.data();
}

TTransparentDragDockObject::TTransparentDragDockObject(QWidget *AControl)
    : m_control(AControl)
{
    HighlightForm();
}

void TTransparentDragDockObject::DrawDragDockImage(const QRect &dockRect)
{
    TTransparentForm *form = HighlightForm();
    // Placed before it is shown, so it does not flash up at the rectangle of the previous drag.
    form->setGeometry(dockRect);
    if (form->isHidden())
        form->show();
}

void TTransparentDragDockObject::EraseDragDockImage()
{
    HighlightForm()->hide();
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzFloatWindow.cpp"
