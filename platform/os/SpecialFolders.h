#pragma once

// The user's and the system's well-known folders.

#include <QString>

namespace tabulix {

enum class SpecialFolder {
    Home,
    Desktop,
    Documents,
    LocalAppData, // per-user application data (XDG data home)
    Config,       // per-user settings (XDG config home)
    Temp,         // the system's temporary folder
};

// The folder's absolute path without a trailing "/"; empty when the system
// names none.
QString specialFolder(SpecialFolder folder);

// The folder holding this program's executable.
QString programFolder();

} // namespace tabulix
