/*
 * Wires the Help menu's commands to two helpers, one for the update check and one for the help
 * pages, and forwards the window's own calls to them. The helpers reach back through callbacks:
 * the update check reports its text and reveals a menu item, and the help commands ask the update
 * check for a file date.
 */
#include "app/main/MainHelp.h"

#include "app/dialogs/About.h"
#include "app/main/MainCommands.h"
#include "app/main/help/HelpCommands.h"
#include "app/main/help/UpdateCheck.h"

#include <QAction>

#include <functional>

namespace tabulix {

MainHelp::MainHelp(TMainSettings &settings, MainCommands &commands, IHelpWindow &window, QWidget *Window,
                   bool answersApplicationHelp)
{
    using C = MainCommands::TCommand;
    m_updateCheck = std::make_unique<TUpdateCheck>(
        settings, TUpdateCheck::THost{Window, [&window](const QString &Text) { window.ShowUpdateStatus(Text); },
                                      [&commands] { commands.Command(C::NSoftwareUpdate)->setVisible(true); }});
    // Made after the update check, whose date it asks for only when the callback runs. Members are
    // destroyed in reverse order, so the help commands go first.
    m_helpCommands = std::make_unique<THelpCommands>(settings, Window,
                                                     [this] { return m_updateCheck->MinHelpFileDate(); });
    if (answersApplicationHelp)
        m_helpCommands->Install();
    const struct {
        C command;
        std::function<void()> work;
    } items[] = {
        {C::NHelpContents, [this] { m_helpCommands->NHelpContentsClick(); }},
        {C::NTasks, [this] { m_helpCommands->NTasksClick(); }},
        {C::NFAQ, [this] { m_helpCommands->NFAQClick(); }},
        {C::NSoftwareUpdate, [this] { m_updateCheck->ShowAppUpdateInfo(); }},
        {C::NUpdate, [this] { m_updateCheck->NUpdateClick(); }},
        {C::NAbout, [Window] { ShowAboutBox(Window); }},
    };
    for (const auto &item : items) {
        commands.Bind(item.command, item.work);
        commands.Command(item.command)->setEnabled(true);
    }
}

// Defined here because the unique_ptr members need both helper types complete to delete them.
MainHelp::~MainHelp() = default;

void MainHelp::CheckForUpdatesAtStart(bool startedWithArguments, int startCount)
{
    if (m_updateCheck->StartupCheckDue(startedWithArguments, startCount))
        m_updateCheck->CheckForUpdates();
}

void MainHelp::ShowContents()
{
    m_helpCommands->NHelpContentsClick();
}

void MainHelp::Uninstall()
{
    m_helpCommands->Uninstall();
}

} // namespace tabulix
