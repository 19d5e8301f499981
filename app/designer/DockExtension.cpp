/*
 * Puts an extension button over the end of a toolbar row that is longer than its dock and offers
 * the row's unreachable controls in the button's menu. An event filter on the dock and its
 * toolbars leads to Layout, which works out the rows from the toolbars' geometry and reuses one
 * button per row index. A click refills the menu from HiddenControls just before it opens, so it
 * shows the controls' state of that moment. Layout and HiddenControls find a row by the same
 * division and have to stay in agreement.
 */
#include "app/designer/DockExtension.h"

#include "wzcommon/controls/wzDock.h"

#include <QAbstractButton>
#include <QAction>
#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <map>

namespace tabulix {

namespace {

// Ties a button to its row index; ButtonOfRow, Buttons and HiddenControls read it back.
const char *const kRowProperty = "dockRow";

// A control the user works: a button or a box. Grips and separators are not.
bool isCommandControl(const QWidget *control)
{
    return qobject_cast<const QAbstractButton *>(control) || qobject_cast<const QComboBox *>(control);
}

std::vector<TwzToolBar *> dockedBars(const TwzDock &dock)
{
    std::vector<TwzToolBar *> bars;
    // A toolbar that is not hidden itself counts even while its window is off screen, which
    // isVisible would rule out.
    for (QObject *child : dock.children())
        if (auto *bar = qobject_cast<TwzToolBar *>(child); bar && !bar->isHidden())
            bars.push_back(bar);
    return bars;
}

} // namespace

TDockExtension::TDockExtension(TwzDock &Dock) : QObject(&Dock), m_dock(Dock)
{
    m_dock.installEventFilter(this);
    // Toolbars already in the dock send no ChildAdded any more, so they are picked up here.
    for (QObject *child : m_dock.children())
        Watch(child);
}

void TDockExtension::Watch(QObject *child)
{
    if (qobject_cast<TwzToolBar *>(child))
        child->installEventFilter(this);
}

bool TDockExtension::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Children added to a watched toolbar arrive here too; they call for a new layout but are
        // not watched themselves.
        if (watched == &m_dock)
            Watch(static_cast<QChildEvent *>(event)->child());
        Layout();
        break;
    case QEvent::ChildRemoved:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange: Layout(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void TDockExtension::Layout()
{
    QWidget *host = m_dock.parentWidget();
    // m_laying turns away a call that comes back through the filter while a layout is under way.
    if (m_laying || !host)
        return;
    m_laying = true;
    const bool horizontal = m_dock.IsHorizontal();
    const int length = horizontal ? m_dock.width() : m_dock.height();
    // At least 1, because positions are divided by it below.
    const int rowSize = std::max(1, m_dock.RowSize());

    // The rows in use, with the span they take across the dock and whether
    // a toolbar of theirs passes the far edge.
    struct Row {
        int start = INT_MAX;
        int end = 0;
        bool cut = false;
    };
    std::map<int, Row> rows;
    for (const TwzToolBar *bar : dockedBars(m_dock)) {
        const QRect r = bar->geometry();
        const int across = horizontal ? r.y() : r.x();
        // With a row size of 26, toolbars at 0 and 28 across the dock fall into rows 0 and 1.
        Row &row = rows[across / rowSize];
        row.start = std::min(row.start, across);
        row.end = std::max(row.end, across + (horizontal ? r.height() : r.width()));
        // In a dock 300 long, a toolbar at 200 that is 120 long ends at 320 and cuts the row; one
        // ending exactly at 300 still fits.
        if ((horizontal ? r.x() + r.width() : r.y() + r.height()) > length)
            row.cut = true;
    }

    std::vector<const QToolButton *> used;
    // For a hidden dock the list stays empty, so the loop at the end hides its buttons as well.
    if (!m_dock.isHidden()) {
        for (const auto &[index, row] : rows) {
            if (!row.cut)
                continue;
            QToolButton *button = ButtonOfRow(index);
            // The button is a sibling of the dock, so the dock's own position is added. A
            // horizontal dock at (0, 20), 300 wide, with a row from 26 to 50, gets its button at
            // (286, 46), 14 wide and 24 high.
            const QPoint at = m_dock.geometry().topLeft();
            const int thickness = row.end - row.start;
            button->setGeometry(horizontal ? QRect(at.x() + length - kExtent, at.y() + row.start, kExtent, thickness)
                                           : QRect(at.x() + row.start, at.y() + length - kExtent, thickness, kExtent));
            button->setIcon(host->style()->standardIcon(horizontal ? QStyle::SP_ToolBarHorizontalExtensionButton
                                                                   : QStyle::SP_ToolBarVerticalExtensionButton));
            button->show();
            button->raise();
            used.push_back(button);
        }
    }
    // Buttons of rows that fit again are hidden, not deleted; ButtonOfRow finds them when the row
    // is next cut.
    for (const QPointer<QToolButton> &button : m_buttons)
        if (button && std::find(used.begin(), used.end(), button.data()) == used.end())
            button->hide();
    m_laying = false;
}

QToolButton *TDockExtension::ButtonOfRow(int row)
{
    // The buttons belong to the dock's parent, which may delete them before this object goes,
    // hence the guarded pointers.
    for (const QPointer<QToolButton> &button : m_buttons)
        if (button && button->property(kRowProperty).toInt() == row)
            return button;
    auto *button = new QToolButton(m_dock.parentWidget());
    button->setObjectName(m_dock.objectName() + QStringLiteral("Extension%1").arg(row));
    button->setProperty(kRowProperty, row);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    auto *menu = new QMenu(button);
    menu->setObjectName(button->objectName() + QStringLiteral("Menu"));
    m_menus[button] = menu;
    // The menu opens below the button (beside it on a vertical dock), as a
    // toolbar's extension menu does.
    connect(button, &QToolButton::clicked, this, [this, button, menu] {
        FillMenu(button);
        const bool horizontal = m_dock.IsHorizontal();
        menu->popup(button->mapToGlobal(horizontal ? button->rect().bottomLeft() + QPoint(0, 1)
                                                   : button->rect().topRight() + QPoint(1, 0)));
    });
    m_buttons.emplace_back(button);
    return button;
}

QMenu *TDockExtension::Menu(const QToolButton *Button) const
{
    // A button that was not made here has no entry and gives null.
    const auto found = m_menus.find(Button);
    return found == m_menus.end() ? nullptr : found->second.data();
}

std::vector<QToolButton *> TDockExtension::Buttons() const
{
    std::vector<QToolButton *> shown;
    for (const QPointer<QToolButton> &button : m_buttons)
        if (button && !button->isHidden())
            shown.push_back(button);
    // m_buttons is in order of creation: row 2 may have been cut, and got its button, before row
    // 1.
    std::sort(shown.begin(), shown.end(), [](const QToolButton *a, const QToolButton *b) {
        return a->property(kRowProperty).toInt() < b->property(kRowProperty).toInt();
    });
    return shown;
}

std::vector<QWidget *> TDockExtension::HiddenControls(const QToolButton *Button) const
{
    std::vector<QWidget *> hidden;
    if (!Button)
        return hidden;
    const bool horizontal = m_dock.IsHorizontal();
    const int length = horizontal ? m_dock.width() : m_dock.height();
    const int rowSize = std::max(1, m_dock.RowSize());
    const int row = Button->property(kRowProperty).toInt();
    std::vector<TwzToolBar *> bars = dockedBars(m_dock);
    // Keeps the toolbars of the button's row, by the same division as in Layout.
    std::erase_if(bars, [&](const TwzToolBar *bar) { return (horizontal ? bar->y() : bar->x()) / rowSize != row; });
    std::sort(bars.begin(), bars.end(), [horizontal](const TwzToolBar *a, const TwzToolBar *b) {
        return horizontal ? a->x() < b->x() : a->y() < b->y();
    });
    for (const TwzToolBar *bar : bars) {
        std::vector<QWidget *> controls;
        for (QObject *child : bar->children())
            if (auto *control = qobject_cast<QWidget *>(child);
                control && !control->isWindow() && !control->isHidden() && isCommandControl(control))
                controls.push_back(control);
        std::sort(controls.begin(), controls.end(), [horizontal](const QWidget *a, const QWidget *b) {
            return horizontal ? a->x() < b->x() : a->y() < b->y();
        });
        // Under the button or beyond the edge: out of the user's reach.
        for (QWidget *control : controls) {
            // From the toolbar's coordinates into the dock's, in which the length is measured.
            const QRect r = control->geometry().translated(bar->pos());
            // Stricter than the test in Layout by the button's width: in a dock 300 long, a
            // control ending at 290 is listed, since the button covers the pixels from 286 on.
            if ((horizontal ? r.x() + r.width() : r.y() + r.height()) > length - kExtent)
                hidden.push_back(control);
        }
    }
    return hidden;
}

void TDockExtension::FillMenu(QToolButton *button)
{
    QMenu *menu = Menu(button);
    if (!menu)
        return;
    menu->clear();
    const QWidget *previousBar = nullptr;
    for (QWidget *control : HiddenControls(button)) {
        // The controls come toolbar by toolbar, so a change of parent marks where the next toolbar
        // begins.
        if (previousBar && control->parentWidget() != previousBar)
            menu->addSeparator();
        previousBar = control->parentWidget();
        if (auto *box = qobject_cast<QComboBox *>(control)) {
            // The box's choices; choosing one is choosing it in the box.
            QMenu *choices = menu->addMenu(box->toolTip());
            choices->setEnabled(box->isEnabled());
            const QPointer<QComboBox> target(box);
            for (int i = 0; i < box->count(); ++i) {
                QAction *item = choices->addAction(box->itemText(i));
                item->setCheckable(true);
                item->setChecked(box->currentText() == box->itemText(i));
                connect(item, &QAction::triggered, box, [target, i] {
                    if (!target || !target->isEnabled())
                        return;
                    target->setCurrentIndex(i);
                    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the
                    // user; handlers waiting for that signal would miss the choice.
                    Q_EMIT target->activated(i);
                });
            }
            continue;
        }
        auto *tool = qobject_cast<QAbstractButton *>(control);
        const auto *toolButton = qobject_cast<QToolButton *>(control);
        QString text = toolButton && toolButton->defaultAction() ? toolButton->defaultAction()->text()
                                                                 : tool->toolTip();
        // A tool tip may span several lines, while the menu item takes one.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QAction *item = menu->addAction(tool->icon(), text);
        item->setObjectName(control->objectName());
        item->setEnabled(tool->isEnabled());
        item->setCheckable(tool->isCheckable());
        item->setChecked(tool->isChecked());
        // The item clicks the button: whatever the button does, it does.
        const QPointer<QAbstractButton> target(tool);
        connect(item, &QAction::triggered, tool, [target] {
            // The button may have been disabled or deleted since the menu was filled. The click
            // also toggles a checkable button, so the item's own check mark is mere display.
            if (target && target->isEnabled())
                target->click();
        });
    }
}

} // namespace tabulix
