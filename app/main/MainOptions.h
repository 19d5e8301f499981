#pragma once

// The main window's options: the View menu's switches, the environment and
// the editor options dialogs with what the window takes of them, and the
// printer setup. The window gives it its commands and answers for the
// dialogs and the list and editor steps that follow a change.

#include <functional>

class QFont;
class QWidget;

namespace tabulix {

class MainCommands;
struct TMainSettings;

// What the options need of the window.
class IOptionsWindow {
public:
    // The environment options dialog; true on OK.
    virtual bool EnvironmentOptionsDialog() = 0;
    // The editor options dialog; on OK it calls back with the font the
    // dialog shows, which the editors take.
    virtual void EditorOptionsDialog(const std::function<void(const QFont &Font)> &Accepted) = 0;
    // The report list drawn again, or read again from its repository.
    virtual void RefreshList() = 0;
    virtual void RereadList() = 0;
    virtual void RepaintList() = 0;
    // The editors take the look of the settings (with the font given),
    // and the SQL editors their completion.
    virtual void ApplyEditorLook(const QFont *Font) = 0;
    virtual void ApplyCompletion() = 0;

protected:
    ~IOptionsWindow() = default;
};

class MainOptions {
public:
    // Window owns the dialogs.
    MainOptions(TMainSettings &settings, MainCommands &commands, IOptionsWindow &window, QWidget *Window);

    // Options | Environment Options... and Options | Editor Options...
    void ShowEnvironmentOptions();
    void ShowEditorOptions();
    // Brings the window in line with options changed in the options dialog.
    void ApplyEnvironmentOptions();

private:
    void ShowPrinterSetup();

    TMainSettings &m_settings;
    MainCommands &m_commands;
    IOptionsWindow &m_window;
    QWidget *m_owner;
};

} // namespace tabulix
