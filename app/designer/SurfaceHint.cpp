/*
 * Runs one hint window for a surface: Show records the valid area and sets the timer, and
 * PointerAt or the timer's end leads to Hide, which resets both.
 */
#include "app/designer/SurfaceHint.h"

#include "wzcommon/controls/wzHints.h"

#include <QWidget>

namespace tabulix {

TSurfaceHint::TSurfaceHint(QWidget *surface) : QObject(surface), m_surface(surface)
{
    m_lifetime.setSingleShot(true);
    connect(&m_lifetime, &QTimer::timeout, this, &TSurfaceHint::Hide);
}

TSurfaceHint::~TSurfaceHint() = default;

TwzHint &TSurfaceHint::Window()
{
    // A window destroyed in the meantime reads as null here and is made again.
    if (!m_window)
        m_window = new TwzHint(m_surface);
    return *m_window;
}

void TSurfaceHint::Show(const QRect &screenRect, const QString &text, const QRect &area, int lifetimeMs)
{
    m_area = area;
    Window().ActivateHint(screenRect, text);
    // Without a lifetime, a timer still running from an earlier hint must stop, or it would hide
    // this one early.
    if (lifetimeMs > 0)
        m_lifetime.start(lifetimeMs);
    else
        m_lifetime.stop();
}

void TSurfaceHint::Hide()
{
    m_lifetime.stop();
    m_area = QRect();
    if (m_window)
        m_window->hide();
}

void TSurfaceHint::PointerAt(QPoint P)
{
    if (IsShown() && !m_area.contains(P))
        Hide();
}

bool TSurfaceHint::IsShown() const
{
    return m_window && m_window->isVisible();
}

QString TSurfaceHint::Text() const
{
    return IsShown() ? m_window->HintText() : QString();
}

} // namespace tabulix
