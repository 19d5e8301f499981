#pragma once

// The designer's small pop-up panel of colour and line-style pickers, and
// the split tool button whose arrow opens it.

#include <QFrame>
#include <QToolButton>

#include <functional>

namespace tabulix {

// A panel painted in the button face with a raised edge; Esc closes it.
class TPopupPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPopupPanel(QWidget *parent = nullptr);
    // Runs on Esc and on presses on the watched widgets.
    std::function<void()> OnClose;
    // Presses on a watched widget close the panel while it shows.
    void WatchPresses(QWidget *widget);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A tool button in two parts: the main part runs the button's command, the
// arrow at its right runs OnDropDown instead of a menu.
class TSplitToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSplitToolButton(QWidget *parent = nullptr);
    std::function<void()> OnDropDown;
    // The arrow's rectangle in the button's coordinates.
    QRect ArrowRect() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace tabulix
