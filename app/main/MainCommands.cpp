/*
 * Keeps one action per command in an array indexed by the enum value. Add makes the action and
 * stores it, and Bind connects its work, so Add has to come first for each command. Object names
 * and lookup by name both come from the enumerators' own spelling, so renaming an enumerator
 * renames its action.
 */
#include "app/main/MainCommands.h"

#include "wzcommon/controls/wzControlKit.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMetaEnum>
#include <QWidget>

namespace tabulix {

namespace {

// The report file commands and the repository search: until their work is
// wired to them (MainCommands::Bind) they stay disabled whatever enables
// them, so that a menu item or button never looks available and does
// nothing.
class TCommandAction : public QAction {
public:
    TCommandAction(const QString &text, QObject *parent, bool needsHandler) : QAction(text, parent)
    {
        // Switching the action off again emits the signal a second time, now with false, which
        // ends the recursion.
        if (needsHandler)
            connect(this, &QAction::enabledChanged, this, [this](bool on) {
                if (on && !property(kHandlerProperty).toBool())
                    setEnabled(false);
            });
    }
    static constexpr const char *kHandlerProperty = "tabulixHandler";
};

bool commandNeedsHandler(MainCommands::TCommand command)
{
    using C = MainCommands::TCommand;
    switch (command) {
    case C::NSave:
    case C::NSaveAs:
    case C::NRename:
    case C::NDuplicate:
    case C::NEmail:
    case C::NFindRep:
    case C::NFindRepNext: return true;
    default: return false;
    }
}

} // namespace

MainCommands::MainCommands(QWidget *window) : QObject(window), m_window(window)
{
}

QAction *MainCommands::Add(QMenu *menu, TCommand command, const QString &text, const QKeySequence &shortcut,
                           const std::function<void()> &handler, bool enabled)
{
    auto *action = new TCommandAction(text, m_window, commandNeedsHandler(command));
    action->setObjectName(Name(command));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_commands[size_t(command)] = action;
    if (handler)
        Bind(command, handler);
    // Enabling comes after Bind: without the handler property a command that needs a handler would
    // be switched off again at once.
    action->setEnabled(enabled);
    if (menu)
        menu->addAction(action);
    return action;
}

void MainCommands::Bind(TCommand command, const std::function<void()> &handler)
{
    QAction *action = Command(command);
    // Bind marks the command as wired but does not enable it. A second Bind adds its handler to
    // the first.
    action->setProperty(TCommandAction::kHandlerProperty, true);
    connect(action, &QAction::triggered, m_window, [handler] { CallHandler(handler); });
}

QString MainCommands::Name(TCommand command)
{
    return QString::fromLatin1(QMetaEnum::fromType<TCommand>().valueToKey(int(command)));
}

QAction *MainCommands::Command(TCommand command) const
{
    QAction *action = m_commands.at(size_t(command));
    Q_ASSERT(action);
    return action;
}

QAction *MainCommands::Command(const QString &name) const
{
    bool known = false;
    const int value = QMetaEnum::fromType<TCommand>().keyToValue(name.toLatin1().constData(), &known);
    // The enum's closing Count is a known key too, so the range check turns it away. A command not
    // yet added gives null.
    return known && value >= 0 && value < int(TCommand::Count) ? m_commands.at(size_t(value)) : nullptr;
}

QStringList MainCommands::Names() const
{
    QStringList names;
    for (int i = 0; i < int(TCommand::Count); ++i)
        names << Name(TCommand(i));
    names.sort();
    return names;
}

} // namespace tabulix
