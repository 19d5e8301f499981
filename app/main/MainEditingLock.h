#pragma once

// The editing lock of the main window: Options | Disable / Enable Report
// Editing, with the password that guards unlocking, kept as a salted hash
// in the settings store. The window gives it the password dialogs and the
// step that shows or hides the design tabs as the lock changes.

#include <QString>

#include <functional>

namespace tabulix {

class MainCommands;
struct TMainSettings;

class MainEditingLock {
public:
    struct THost {
        // The command line's read-only mode: the lock stays as it is.
        std::function<bool()> ReadOnly;
        // The password dialogs: checking a password, and a new one typed
        // twice. False when cancelled.
        std::function<bool(const std::function<bool(const QString &)> &Check, const QString &Explanation)> AskPassword;
        std::function<bool(QString &Password)> AskNewPassword;
        // Editing was allowed or locked.
        std::function<void()> Changed;
    };
    MainEditingLock(TMainSettings &settings, MainCommands &commands, THost host);

    // Whether a password is stored, whether a typed one matches it, and
    // storing a new one (an empty one removes it).
    bool EditingPasswordStored() const;
    bool CheckEditingPassword(const QString &Password) const;
    void StoreEditingPassword(const QString &Password);
    // Locks editing (offering a password) or unlocks it (asking for the
    // stored one).
    void NDisableEditingClick();

private:
    TMainSettings &m_settings;
    MainCommands &m_commands;
    THost m_host;
};

} // namespace tabulix
