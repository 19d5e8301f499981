#pragma once

// What does not fit a toolbar dock: where the toolbars of a row pass the
// dock's far edge (the window is narrower or shorter than they are), an
// extension button stands at the row's end over the last pixels, and its
// menu holds every control of the row that is cut or out of sight. An item
// clicks its tool button; a box is offered as a copy of itself.

#include <QObject>
#include <QPointer>

#include <map>
#include <vector>

class QMenu;
class QToolButton;
class QWidget;

namespace tabulix {

class TwzDock;

class TDockExtension : public QObject {
    Q_OBJECT
public:
    // The buttons stand over the dock, as children of its parent.
    explicit TDockExtension(TwzDock &Dock);

    // The extension buttons shown now, one per row that does not fit, in
    // row order.
    std::vector<QToolButton *> Buttons() const;
    // The controls out of sight behind a button, in their order on the row.
    std::vector<QWidget *> HiddenControls(const QToolButton *Button) const;
    // The menu a button opens.
    QMenu *Menu(const QToolButton *Button) const;

    // How far the button reaches into the row.
    static constexpr int kExtent = 14;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Watch(QObject *child);
    void Layout();
    QToolButton *ButtonOfRow(int row);
    // Refills the button's menu from the controls behind it.
    void FillMenu(QToolButton *button);

    TwzDock &m_dock;
    std::vector<QPointer<QToolButton>> m_buttons;
    std::map<const QToolButton *, QPointer<QMenu>> m_menus;
    bool m_laying = false;
};

} // namespace tabulix
