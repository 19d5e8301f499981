#pragma once

// Binding of the platform's visual-theme library. No such library exists
// on this platform: the binding stays unavailable and the controls take
// their own painting paths.

namespace tabulix {

void BindThemeLibrary();
void UnbindThemeLibrary();

// True once the library is loaded and all its entry points are bound.
bool IsThemeLibraryAvailable();
bool IsThemeLibraryLoaded();

} // namespace tabulix
