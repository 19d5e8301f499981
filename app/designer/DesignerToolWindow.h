#pragma once

// A tool window of the designer (the report tree, the object inspector): it
// floats above the designer or stands docked in its side panel, taken there
// by its grip. It keeps where it floated last and tells the designer when
// it is shown and closed.

#include <QPoint>
#include <QWidget>

#include <functional>

class QCloseEvent;
class QShowEvent;

namespace tabulix {

class TDockGrip;

class TDesignerToolWindow : public QWidget {
    Q_OBJECT
public:
    // The screen position the window had when its grip last took it.
    int UndockedLeft() const { return FUndockedLeft; }
    int UndockedTop() const { return FUndockedTop; }
    bool FloatOnCloseDock() const { return FFloatOnCloseDock; }
    void SetFloatOnCloseDock(bool on) { FFloatOnCloseDock = on; }
    // The window stands in the designer's dock panel.
    bool Docked() const { return !isWindow(); }
    TDockGrip *Grip() const { return FGrip; }

    std::function<void()> OnShown;
    std::function<void()> OnClosed;
    // Re-floats the window at a position after it was closed while docked.
    std::function<void(QPoint topLeft)> OnFloatAfterClose;

protected:
    explicit TDesignerToolWindow(QWidget *owner);
    // Floating, the window stays above the designer without taking the focus.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TDockGrip *FGrip;
    int FUndockedLeft = 0;
    int FUndockedTop = 0;
    bool FFloatOnCloseDock = false;
};

} // namespace tabulix
