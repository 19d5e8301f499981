#include "app/designer/SurfaceHint.h"

#include "wzcommon/controls/wzHints.h"

#include <QWidget>

namespace tabulix {

TSurfaceHint::TSurfaceHint(QWidget *surface) : QObject(surface), FSurface(surface)
{
    FLifetime.setSingleShot(true);
    connect(&FLifetime, &QTimer::timeout, this, &TSurfaceHint::Hide);
}

TSurfaceHint::~TSurfaceHint() = default;

TwzHint &TSurfaceHint::Window()
{
    if (!FWindow)
        FWindow = new TwzHint(FSurface);
    return *FWindow;
}

void TSurfaceHint::Show(const QRect &screenRect, const QString &text, const QRect &area, int lifetimeMs)
{
    FArea = area;
    Window().ActivateHint(screenRect, text);
    if (lifetimeMs > 0)
        FLifetime.start(lifetimeMs);
    else
        FLifetime.stop();
}

void TSurfaceHint::Hide()
{
    FLifetime.stop();
    FArea = QRect();
    if (FWindow)
        FWindow->hide();
}

void TSurfaceHint::PointerAt(QPoint P)
{
    if (IsShown() && !FArea.contains(P))
        Hide();
}

bool TSurfaceHint::IsShown() const
{
    return FWindow && FWindow->isVisible();
}

QString TSurfaceHint::Text() const
{
    return IsShown() ? FWindow->HintText() : QString();
}

} // namespace tabulix
