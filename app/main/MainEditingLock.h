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

// What the editing lock needs of the window.
class IEditingLockWindow {
public:
    // The command line's read-only mode: the lock stays as it is.
    virtual bool CommandLineReadOnly() const = 0;
    // The password dialogs: checking a password, and a new one typed
    // twice. False when cancelled.
    virtual bool AskEditingPassword(const std::function<bool(const QString &)> &Check, const QString &Explanation) = 0;
    virtual bool AskNewEditingPassword(QString &Password) = 0;
    // Editing was allowed or locked.
    virtual void EditingLockChanged() = 0;

protected:
    ~IEditingLockWindow() = default;
};

class MainEditingLock {
public:
    MainEditingLock(TMainSettings &settings, MainCommands &commands, IEditingLockWindow &window);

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
    IEditingLockWindow &m_window;
};

} // namespace tabulix
