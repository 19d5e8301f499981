// The tool buttons that do not fit and the panel that holds them.
#include "app/main/ToolbarOverflow.h"

#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzSoftButtons.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace tabulix {

// The panel is a child of the window, which owns it. Tag 1 marks the editors' more button: Toggle
// reads it to tell which tool bar the click came from, and a sender without it means the list's
// bar. The button is enabled here because it has no command whose state it could follow.
ToolbarOverflow::ToolbarOverflow(QMainWindow &window, QWidget &editorBar, TwzSoftButton &moreButton,
                                 QWidget &listBar, const QWidget &indentFrom)
    : m_window(window), m_editorBar(editorBar), m_moreButton(moreButton), m_listBar(listBar), m_indentFrom(indentFrom),
      m_panel(new TwzPanel(&window))
{
    m_panel->setObjectName(QStringLiteral("PopupPanel"));
    m_panel->setFocusPolicy(Qt::StrongFocus);
    m_panel->hide();
    m_moreButton.setProperty("Tag", 1);
    m_moreButton.setEnabled(true);
    m_moreButton.OnClick = [this](QObject *sender) { Toggle(sender); };
}

bool ToolbarOverflow::IsOpen() const
{
    return m_panel->isVisible();
}

QList<QWidget *> ToolbarOverflow::Controls(QWidget *toolbar)
{
    // Child order follows creation, raising and reparenting, so position decides instead: the
    // result runs from left to right, and windows among the children are left out.
    QList<QWidget *> controls;
    for (QObject *child : toolbar->children())
        if (auto *widget = qobject_cast<QWidget *>(child); widget && !widget->isWindow())
            controls << widget;
    std::stable_sort(controls.begin(), controls.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return controls;
}

void ToolbarOverflow::Layout()
{
    // While the panel is open its buttons are missing from the bar, so measuring would give a
    // wrong result; Hide calls this again.
    if (m_panel->isVisible())
        return;
    QList<QWidget *> controls;
    for (QWidget *control : Controls(&m_editorBar))
        if (!control->objectName().startsWith(QLatin1String("MoreBtn")))
            controls << control;
    const int client = m_editorBar.contentsRect().width();
    int rightmost = 0;
    bool hidden = false;
    for (int i = 0; i < controls.size(); ++i) {
        QWidget *control = controls[i];
        const int right = control->x() + control->width();
        // Each button but the last two needs almost twice its width, which keeps room for the more
        // button. A 25-pixel button ending at 105 needs a bar wider than 129; as one of the last
        // two it needs just more than 105.
        const int slack = i < controls.size() - 2 ? control->width() - 1 : 0;
        const bool fits = right + slack < client;
        control->setVisible(fits);
        if (fits)
            rightmost = std::max(rightmost, right);
        else
            hidden = true;
    }
    if (hidden) {
        m_moreButton.move(rightmost + m_indentFrom.x(), m_moreButton.y());
        m_moreButton.show();
        m_moreButton.raise();
    } else {
        m_moreButton.hide();
    }
}

void ToolbarOverflow::Toggle(QObject *Sender)
{
    if (m_panel->isVisible()) {
        Hide();
        return;
    }
    auto *more = qobject_cast<QWidget *>(Sender);
    QWidget *toolbar = more && more->property("Tag").toInt() == 1 ? &m_editorBar : &m_listBar;
    QList<QWidget *> controls;
    for (QWidget *control : Controls(toolbar))
        if (control != more)
            controls << control;
    // Toggle counts the visible buttons and takes the rest in x order as hidden ones, so it relies
    // on Layout hiding a run at the right end and not one in the middle.
    int visible = 0;
    for (QWidget *control : controls)
        visible += control->isVisible() ? 1 : 0;
    QList<QWidget *> moved;
    for (int i = visible; i < controls.size(); ++i)
        moved << controls[i];
    if (moved.isEmpty())
        return;
    // The leftmost moved button lands 3 pixels inside the panel: from x 210 the shift is 207, and
    // Hide adds the same 207 back.
    m_delta = moved.first()->x();
    for (QWidget *control : moved)
        m_delta = std::min(m_delta, control->x());
    m_delta -= 3;
    int right = 0;
    for (QWidget *control : moved) {
        // Changing the parent hides a widget, so the show() below is needed even for a button that
        // was visible.
        control->setParent(m_panel);
        control->move(control->x() - m_delta, control->y());
        control->show();
        right = std::max(right, control->x() + control->width());
    }
    m_panel->resize(right + 4, toolbar->height());

    // Below the button, or above it where the screen ends; inside the window.
    const QPoint below = more ? more->mapTo(&m_window, QPoint(0, more->height())) : QPoint(0, 0);
    QPoint at = below;
    const QScreen *screen = m_window.screen();
    if (more && screen && m_window.mapToGlobal(below).y() + m_panel->height() > screen->geometry().bottom())
        at.setY(below.y() - more->height() - m_panel->height());
    // Six pixels stay free at the window's right edge.
    if (at.x() + m_panel->width() > m_window.width() - 6)
        at.setX(m_window.width() - 6 - m_panel->width());
    const int clientTop = m_window.menuBar() ? m_window.menuBar()->height() : 0;
    // A panel that would cover the menu bar goes directly under it and to the left of the button,
    // so the button stays uncovered.
    if (at.y() < clientTop && more) {
        at.setY(clientTop);
        at.setX(more->mapTo(&m_window, QPoint(0, 0)).x() - m_panel->width());
    }
    m_panel->move(at);
    m_panel->raise();
    m_panel->show();
    m_panel->setFocus();
}

void ToolbarOverflow::Hide()
{
    if (!m_panel->isVisible())
        return;
    m_panel->hide();
    QWidget *toolbar = m_panel->mapToGlobal(QPoint(0, 0)).y() > m_editorBar.mapToGlobal(QPoint(0, 0)).y()
                           ? &m_editorBar
                           : &m_listBar;
    // The list is a copy, so reparenting inside the loop does not disturb it.
    for (QWidget *control : Controls(m_panel)) {
        control->setParent(toolbar);
        control->move(control->x() + m_delta, control->y());
        control->show();
    }
    if (toolbar == &m_editorBar)
        m_moreButton.raise();
    // Every returned button was shown above; this hides those that still do not fit, and works
    // because the panel is already hidden.
    Layout();
}

bool ToolbarOverflow::Filter(QObject *watched, QEvent *event)
{
    // The release of a click that closed the panel goes nowhere either.
    if (m_swallowRelease != Qt::NoButton && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == m_swallowRelease) {
        m_swallowRelease = Qt::NoButton;
        return true;
    }
    if (!m_panel || !m_panel->isVisible())
        return false;
    // The panel closes when the main window loses the focus to another
    // window, such as a dialog one of its buttons opened: a click in that
    // window is the user's, never taken to close the panel. The button may
    // still be inside its click; it only goes back to its tool bar.
    if (event->type() == QEvent::WindowDeactivate && watched == &m_window) {
        Hide();
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick &&
        event->type() != QEvent::NonClientAreaMouseButtonPress)
        return false;
    // The type test above leaves just mouse presses, which makes this cast valid.
    auto *mouse = static_cast<QMouseEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool onPanel = widget && (widget == m_panel || m_panel->isAncestorOf(widget));
    if (event->type() == QEvent::NonClientAreaMouseButtonPress || mouse->button() != Qt::LeftButton || !onPanel) {
        Hide();
        // Remembered so that the matching release is used up too. A press on the more button
        // therefore closes the panel without a click that would open it again.
        m_swallowRelease = mouse->button();
        return true;
    }
    return false;
}

} // namespace tabulix
