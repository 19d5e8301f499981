/*
 * Pushes an override cursor in the constructor and pops it in the destructor; m_shown keeps the
 * two paired, so nested guards unwind correctly.
 */
#include "platform/graphics/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tabulix {

TWaitCursor::TWaitCursor()
    : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
{
    if (m_shown)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TWaitCursor::~TWaitCursor()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace tabulix
