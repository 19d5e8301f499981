/*
 * Supplies a pop-up frame that asks its owner to close through OnClose, and a split button that
 * reports arrow clicks through OnDropDown. The panel starts hidden and never hides itself after
 * that, so the callback has to do the closing. Esc takes two steps: event() claims the shortcut
 * override so that Qt delivers an ordinary key press, and keyPressEvent() then runs the callback.
 * Mouse presses on other widgets reach the panel through the event filter that WatchPresses
 * installs.
 */
#include "app/designer/RepPopupPanel.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <qdrawutil.h>

namespace tabulix {

TPopupPanel::TPopupPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PopupPanel"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    hide();
}

void TPopupPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false, &palette().brush(QPalette::Button));
}

bool TPopupPanel::event(QEvent *event)
{
    // Esc closes the panel before the window's own Esc shortcut sees it.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QFrame::event(event);
}

void TPopupPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (OnClose)
            OnClose();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TPopupPanel::WatchPresses(QWidget *widget)
{
    if (widget)
        widget->installEventFilter(this);
}

bool TPopupPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (isVisible() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && OnClose)
        OnClose();
    // The press is not consumed, so the watched widget still acts on the click that closed the
    // panel.
    return QFrame::eventFilter(watched, event);
}

TSplitToolButton::TSplitToolButton(QWidget *parent) : QToolButton(parent)
{
    // The menu only makes the style draw the arrow part; it never opens.
    setMenu(new QMenu(this));
    setPopupMode(QToolButton::MenuButtonPopup);
}

QRect TSplitToolButton::ArrowRect() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
}

void TSplitToolButton::mousePressEvent(QMouseEvent *event)
{
    // Only a left press inside the arrow is diverted; other presses keep the normal button
    // behaviour.
    if (event->button() == Qt::LeftButton && isEnabled() && ArrowRect().contains(event->position().toPoint())) {
        event->accept();
        if (OnDropDown)
            OnDropDown();
        return;
    }
    QToolButton::mousePressEvent(event);
}

} // namespace tabulix
