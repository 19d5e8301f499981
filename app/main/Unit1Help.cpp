// The main window's Help menu, its update check and its context help.

#include "app/main/Unit1.h"

#include "app/dialogs/About.h"
#include "app/main/help/HelpCommands.h"
#include "app/main/help/UpdateCheck.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzSynEdit.h"

#include <QAction>
#include <QLabel>

namespace tabulix {

// Wires the Help menu to two helper objects owned by the main window, one for the update check and
// one for the help commands. BuildHelpCommands creates both and binds the menu commands to the
// click handlers below, which pass the call on, except for the About box. It must run before those
// handlers, since they use the helpers without testing for null. The update check answers through
// two callbacks: one writes to the first status panel, the other makes the update command visible.
void TForm1::BuildHelpCommands()
{
    m_updateCheck = std::make_unique<TUpdateCheck>(
        Settings, TUpdateCheck::THost{this,
                                      [this](const QString &Text) {
                                          // A downloaded text is shown as it stands, never as markup.
                                          StatusPanels[0]->setTextFormat(Qt::PlainText);
                                          StatusPanels[0]->setText(Text);
                                      },
                                      [this] { Command(TCommand::NSoftwareUpdate)->setVisible(true); }});
    // The date is fetched each time it is asked for, so it follows the update check's present
    // value; without an update check the answer is 0.0.
    m_helpCommands = std::make_unique<THelpCommands>(Settings, this, [this] {
        return m_updateCheck ? m_updateCheck->MinHelpFileDate() : 0.0;
    });
    // Only the program's main window answers the application's help.
    if (Form1() == this)
        m_helpCommands->Install();

    // The Design page's editors all lead to the data-source topic.
    for (QWidget *editor :
         {static_cast<QWidget *>(DescrMemo), static_cast<QWidget *>(DSMemo), static_cast<QWidget *>(ReportMemo)})
        SetHelpContext(editor, 20);

    const struct {
        TCommand command;
        void (TForm1::*handler)();
    } commands[] = {
        {TCommand::NHelpContents, &TForm1::NHelpContentsClick},
        {TCommand::NTasks, &TForm1::NTasksClick},
        {TCommand::NFAQ, &TForm1::NFAQClick},
        {TCommand::NSoftwareUpdate, &TForm1::ShowAppUpdateInfo},
        {TCommand::NUpdate, &TForm1::NUpdateClick},
        {TCommand::NAbout, &TForm1::AboutBtnClick},
    };
    for (const auto &c : commands) {
        // The handler is copied into the lambda because the table is a local array, gone when this
        // method returns, while the binding lives on.
        BindCommand(c.command, [this, handler = c.handler] { (this->*handler)(); });
        Command(c.command)->setEnabled(true);
    }
}

void TForm1::CheckForUpdates()
{
    m_updateCheck->CheckForUpdates();
}

void TForm1::ShowAppUpdateInfo()
{
    m_updateCheck->ShowAppUpdateInfo();
}

void TForm1::NUpdateClick()
{
    m_updateCheck->NUpdateClick();
}

void TForm1::NHelpContentsClick()
{
    m_helpCommands->NHelpContentsClick();
}

void TForm1::NTasksClick()
{
    m_helpCommands->NTasksClick();
}

void TForm1::NFAQClick()
{
    m_helpCommands->NFAQClick();
}

void TForm1::AboutBtnClick()
{
    ShowAboutBox(this);
}

} // namespace tabulix
