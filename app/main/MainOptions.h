#pragma once

// The main window's options: the View menu's switches, the environment and
// the editor options dialogs with what the window takes of them, and the
// printer setup. The window gives it its commands and the list and editor
// steps that follow a change.

#include <functional>

class QFont;
class QWidget;

namespace tabulix {

class MainCommands;
struct TMainSettings;

class MainOptions {
public:
    struct THost {
        // The window the dialogs belong to.
        QWidget *Window = nullptr;
        // The environment options dialog; true on OK.
        std::function<bool()> EnvironmentDialog;
        // The editor options dialog; on OK it calls back with the font the
        // dialog shows, which the editors take.
        std::function<void(const std::function<void(const QFont &Font)> &Accepted)> EditorDialog;
        // The report list drawn again, or read again from its repository.
        std::function<void()> RefreshList;
        std::function<void()> RereadList;
        std::function<void()> RepaintList;
        // The editors take the look of the settings (with the font given),
        // and the SQL editors their completion.
        std::function<void(const QFont *Font)> ApplyEditorLook;
        std::function<void()> ApplyCompletion;
    };
    MainOptions(TMainSettings &settings, MainCommands &commands, THost host);

    // Options | Environment Options... and Options | Editor Options...
    void ShowEnvironmentOptions();
    void ShowEditorOptions();
    // Brings the window in line with options changed in the options dialog.
    void ApplyEnvironmentOptions();

private:
    void ShowPrinterSetup();

    TMainSettings &m_settings;
    MainCommands &m_commands;
    THost m_host;
};

} // namespace tabulix
