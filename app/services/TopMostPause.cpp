/*
 * Lowers the visible stay-on-top windows on construction and raises the same ones again on
 * destruction.
 */
#include "app/services/TopMostPause.h"

#include "app/services/myutils.h"

#include <QApplication>

namespace tabulix {

TTopMostPause::TTopMostPause()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            m_windows << window;
            SetWindowNoTopMost(window);
        }
    }
}

TTopMostPause::~TTopMostPause()
{
    for (const QPointer<QWidget> &window : m_windows) {
        // The guarded pointer is null if the window was deleted in the meantime.
        if (window)
            SetWindowTopMost(window);
    }
}

} // namespace tabulix
