#include "app/designer/DesignerModalSteps.h"

#include "app/designer/DesignerMainServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace tabulix {

TDesignerModalSteps::TDesignerModalSteps(QWidget &designer, const TDesignerMainServices &main)
    : QObject(&designer), FDesigner(designer), FMain(main)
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
    if (FDepth++ == 0 && FMain.Deactivate)
        FMain.Deactivate();
}

void TDesignerModalSteps::Leave()
{
    if (FDepth == 0)
        return;
    if (--FDepth == 0 && FMain.Activate)
        FMain.Activate();
}

void TDesignerModalSteps::Release(const QObject *window)
{
    if (FWindows.removeOne(window))
        Leave();
}

bool TDesignerModalSteps::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *window = qobject_cast<QWidget *>(watched);
        if (window && window != &FDesigner && window->isWindow() && window->isModal() && FDesigner.isVisible()
            && !FWindows.contains(window)) {
            FWindows << window;
            connect(window, &QObject::destroyed, this, [this, window] { Release(window); });
            Enter();
        }
    } else if (event->type() == QEvent::Hide && FWindows.contains(watched)) {
        disconnect(watched, &QObject::destroyed, this, nullptr);
        Release(watched);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tabulix
