/*
 * Counts the designer's nested modal steps and calls the main window's deactivation handler when
 * the count leaves zero and its activation handler when it returns there. Steps come from Run or
 * from modal windows that an application-wide event filter sees shown and hidden.
 */
#include "app/designer/DesignerModalSteps.h"

#include "app/designer/DesignerMainServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace tabulix {

TDesignerModalSteps::TDesignerModalSteps(QWidget &designer, const TDesignerMainServices &main)
    : QObject(&designer), m_designer(designer), m_main(main)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TDesignerModalSteps::~TDesignerModalSteps()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void TDesignerModalSteps::Run(const std::function<void()> &step)
{
    Enter();
    try {
        step();
    } catch (...) {
        Leave();
        throw;
    }
    Leave();
}

void TDesignerModalSteps::Enter()
{
    if (m_depth++ == 0 && m_main.Deactivate)
        m_main.Deactivate();
}

void TDesignerModalSteps::Leave()
{
    if (m_depth == 0)
        return;
    if (--m_depth == 0 && m_main.Activate)
        m_main.Activate();
}

void TDesignerModalSteps::Release(const QObject *window)
{
    // Counts once per window: a hidden window is already off the list when its destruction
    // follows.
    if (m_windows.removeOne(window))
        Leave();
}

bool TDesignerModalSteps::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *window = qobject_cast<QWidget *>(watched);
        if (window && window != &m_designer && window->isWindow() && window->isModal() && m_designer.isVisible()
            && !m_windows.contains(window)) {
            m_windows << window;
            // A window deleted without a Hide event still ends its step this way.
            connect(window, &QObject::destroyed, this, [this, window] { Release(window); });
            Enter();
        }
    } else if (event->type() == QEvent::Hide && m_windows.contains(watched)) {
        // Otherwise a dialog shown several times would gather one connection per showing.
        disconnect(watched, &QObject::destroyed, this, nullptr);
        Release(watched);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tabulix
