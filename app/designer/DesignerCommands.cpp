/*
 * Keeps the designer window's actions, menus, toolbars and tool buttons in arrays indexed by their
 * enum values. Add fills a command's slot, and Bind and the lookup by id read it, so a command has
 * to be added before it is bound or asked for. Names come from the enums' meta-objects: renaming
 * an enumerator changes the object name of its action and the text that finds it.
 */
#include "app/designer/DesignerCommands.h"

#include "wzcommon/controls/wzControlKit.h"

#include <QAction>
#include <QKeySequence>
#include <QMetaEnum>
#include <QWidget>

namespace tabulix {

TDesignerCommands::TDesignerCommands(QWidget *window) : QObject(window), m_window(window)
{
}

QAction *TDesignerCommands::Add(TCommand Command, QObject *Parent, const QString &Text, const QKeySequence &Shortcut,
                                TDesignerGlyph Glyph)
{
    auto *action = new QAction(Text, Parent);
    action->setObjectName(Name(Command));
    if (!Shortcut.isEmpty())
        action->setShortcut(Shortcut);
    if (Glyph != TDesignerGlyph::None)
        action->setIcon(DesignerGlyph(Glyph));
    m_commands[size_t(Command)] = action;
    return action;
}

void TDesignerCommands::Bind(TCommand Command, const std::function<void()> &Handler)
{
    // The window is the context object, so the connection ends with it. The handler is copied into
    // the lambda, and binding a command twice runs both handlers.
    connect(this->Command(Command), &QAction::triggered, m_window, [Handler] { CallHandler(Handler); });
}

QAction *TDesignerCommands::Command(TCommand Command) const
{
    QAction *action = m_commands.at(size_t(Command));
    Q_ASSERT(action);
    return action;
}

QAction *TDesignerCommands::Command(const QString &Name) const
{
    bool known = false;
    const int value = QMetaEnum::fromType<TCommand>().keyToValue(Name.toLatin1().constData(), &known);
    // Count is a key of the enum too, so keyToValue finds it. The range test keeps that value from
    // indexing past the array.
    return known && value >= 0 && value < int(TCommand::Count) ? m_commands.at(size_t(value)) : nullptr;
}

QString TDesignerCommands::Name(TCommand Command)
{
    return QString::fromLatin1(QMetaEnum::fromType<TCommand>().valueToKey(int(Command)));
}

void TDesignerCommands::SetMenu(TMenu Menu, QMenu *Value)
{
    m_menus[size_t(Menu)] = Value;
}

QMenu *TDesignerCommands::Menu(TMenu Menu) const
{
    QMenu *menu = m_menus.at(size_t(Menu));
    Q_ASSERT(menu);
    return menu;
}

void TDesignerCommands::SetToolBar(TToolBar ToolBar, TwzToolBar *Value)
{
    m_toolBars[size_t(ToolBar)] = Value;
}

TwzToolBar *TDesignerCommands::ToolBar(TToolBar ToolBar) const
{
    TwzToolBar *toolbar = m_toolBars.at(size_t(ToolBar));
    Q_ASSERT(toolbar);
    return toolbar;
}

QString TDesignerCommands::Name(TToolBar ToolBar)
{
    return QString::fromLatin1(QMetaEnum::fromType<TToolBar>().valueToKey(int(ToolBar)));
}

QString TDesignerCommands::MenuName(TMenu Menu)
{
    return QString::fromLatin1(QMetaEnum::fromType<TMenu>().valueToKey(int(Menu)));
}

void TDesignerCommands::SetToolButton(TCommand Command, QToolButton *Value)
{
    m_buttons[size_t(Command)] = Value;
}

QToolButton *TDesignerCommands::ToolButton(TCommand Command) const
{
    // Not asserted, unlike the menus and toolbars: a command for which no button was set gives
    // null.
    return m_buttons.at(size_t(Command));
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_DesignerCommands.cpp"
