#pragma once

// The way back and forward through the registered repositories: the Back and
// Forward commands and buttons, with their hints and the drop-down lists of
// the repositories before and after the current one.

class QString;
class QWidget;

namespace tabulix {

class MainCommands;
class TwzPopupMenu;
class TwzReportRepositoryList;
class TwzSoftButton;

// What the way back and forward needs of the window.
class IRepositoryNavigation {
public:
    // Before another repository is chosen: the preview closes.
    virtual void LeaveRepository() = 0;
    // Makes the named repository current; false when it could not.
    virtual bool OpenRepository(const QString &Name) = 0;

protected:
    ~IRepositoryNavigation() = default;
};

class MainBackForward {
public:
    struct THost {
        QWidget *Window = nullptr;
        TwzSoftButton *BackButton = nullptr;
        TwzSoftButton *ForwardButton = nullptr;
    };
    MainBackForward(TwzReportRepositoryList &repositories, MainCommands &commands, IRepositoryNavigation &window,
                    THost host);

    // The commands' state and the buttons' hints for the current repository.
    void UpdateStatus();
    // The drop-down list of the buttons.
    TwzPopupMenu *FoldersPopup() const { return m_foldersPopup; }

private:
    // Back, Forward or the repository of an index.
    void GoTo(int Index);
    void FillFoldersPopup(bool Back);

    TwzReportRepositoryList &m_repositories;
    MainCommands &m_commands;
    IRepositoryNavigation &m_window;
    THost m_host;
    TwzPopupMenu *m_foldersPopup = nullptr;
};

} // namespace tabulix
