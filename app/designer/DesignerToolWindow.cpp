/*
 * Reports a tool window's showing and closing through callbacks and keeps its last floating
 * position, which the grip records at the start of a drag and a close while docked hands back.
 */
#include "app/designer/DesignerToolWindow.h"

#include "app/designer/RepDockPanel.h"
#include "app/services/myutils.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace tabulix {

TDesignerToolWindow::TDesignerToolWindow(QWidget *owner)
    : QWidget(owner, Qt::Tool), FGrip(new TDockGrip(this, this))
{
    FGrip->OnStartDock = [this] {
        if (isWindow()) {
            FUndockedLeft = x();
            FUndockedTop = y();
        }
    };
}

void TDesignerToolWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (isWindow()) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        SetWindowTopMost(this);
    }
    if (OnShown)
        OnShown();
}

void TDesignerToolWindow::closeEvent(QCloseEvent *event)
{
    // Read first, so the answer holds whatever the handlers below do to the window's parent.
    const bool docked = Docked();
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    hide();
    if (OnClosed)
        OnClosed();
    if (docked && FFloatOnCloseDock && OnFloatAfterClose)
        OnFloatAfterClose(QPoint(FUndockedLeft, FUndockedTop));
}

} // namespace tabulix
