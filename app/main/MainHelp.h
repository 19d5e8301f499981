#pragma once

// The main window's Help menu: help contents, typical tasks, the FAQ, the
// update check at start and on request, the software update window and the
// about box. The window gives it its commands and the status panel that
// says what the update check found.

#include <memory>

class QString;
class QWidget;

namespace tabulix {

class MainCommands;
class THelpCommands;
class TUpdateCheck;
struct TMainSettings;

// What the Help menu needs of the window.
class IHelpWindow {
public:
    // Says what the update check found, in the window's first status panel.
    virtual void ShowUpdateStatus(const QString &Text) = 0;

protected:
    ~IHelpWindow() = default;
};

class MainHelp {
public:
    // Window owns the help, the questions and the update window.
    // AnswersApplicationHelp: the program's main window answers the help of
    // every window.
    MainHelp(TMainSettings &settings, MainCommands &commands, IHelpWindow &window, QWidget *Window,
             bool answersApplicationHelp);
    ~MainHelp();

    // The update check of the start, when it is due.
    void CheckForUpdatesAtStart(bool startedWithArguments, int startCount);
    // The help contents (F1 where no control has a topic of its own).
    void ShowContents();
    // Hands the application's help back when the window closes.
    void Uninstall();

    TUpdateCheck &UpdateCheck() const { return *m_updateCheck; }
    THelpCommands &HelpCommands() const { return *m_helpCommands; }

private:
    std::unique_ptr<TUpdateCheck> m_updateCheck;
    std::unique_ptr<THelpCommands> m_helpCommands;
};

} // namespace tabulix
