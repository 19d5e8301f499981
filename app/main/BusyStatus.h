#pragma once

// The hourglass and a status text while something slow runs; both come back
// when it ends, also when it fails.

#include "app/services/myutils.h"

#include <QCoreApplication>
#include <QLabel>

namespace tabulix {

class TBusyStatus {
public:
    TBusyStatus(QLabel *panel, const QString &text)
        : m_panel(panel), m_previous(panel ? panel->text() : QString()), m_cursor(ScreenCursor())
    {
        if (m_panel)
            m_panel->setText(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        SetScreenCursor(Qt::WaitCursor);
    }
    ~TBusyStatus()
    {
        SetScreenCursor(m_cursor);
        if (m_panel)
            m_panel->setText(m_previous);
    }
    TBusyStatus(const TBusyStatus &) = delete;
    TBusyStatus &operator=(const TBusyStatus &) = delete;

private:
    QLabel *m_panel;
    QString m_previous;
    Qt::CursorShape m_cursor;
};

} // namespace tabulix
