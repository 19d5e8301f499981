/*
 * Watches a window through an event filter until its frame can be measured, then shrinks and moves
 * it once so that the frame fits a monitor's work area. The watcher is a child of the window, so
 * it goes with it if no frame ever appears.
 */
#include "app/services/FrameOnMonitor.h"

#include "app/services/MainSettings.h"

#include <QEvent>
#include <QWidget>

namespace tabulix {
namespace {

class FrameOnMonitor : public QObject {
public:
    explicit FrameOnMonitor(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && m_window->isVisible()
            && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    void fit()
    {
        if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
            done();
            return;
        }
        const QRect frame = m_window->frameGeometry();
        const QRect client = m_window->geometry();
        // Until the window manager has framed the window the two are one.
        if (frame == client)
            return;
        // The filter goes first, since the resize and move below raise events that would lead back
        // into fit().
        done();
        const QRect fitted = FittedToMonitor(frame);
        if (fitted == frame)
            return;
        // resize() takes the client size, so it loses what the frame must lose: client 800x600 in
        // a frame of 810x640, fitted to 810x620, becomes 800x580.
        m_window->resize(client.size() - (frame.size() - fitted.size()));
        // A top-level window's position is that of its frame.
        m_window->move(fitted.topLeft());
    }

    void done()
    {
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_window;
};

} // namespace

void KeepFrameOnMonitor(QWidget *window)
{
    new FrameOnMonitor(window);
}

} // namespace tabulix
