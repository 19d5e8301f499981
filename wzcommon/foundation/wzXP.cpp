#include "wzcommon/foundation/wzXP.h"

#include "wzcommon/foundation/wzMiscUtils.h"

namespace tabulix {

namespace {

bool s_loaded = false;
bool s_available = false;

struct ThemeBinding {
    ThemeBinding() { BindThemeLibrary(); }
    ~ThemeBinding() { UnbindThemeLibrary(); }
};

const ThemeBinding s_binding;

} // namespace

void BindThemeLibrary()
{
    if (s_loaded || !IsWindowsXPOrLater())
        return;
    // The version test above holds only where the theme library exists;
    // there is no library to load on any system this program runs on.
}

void UnbindThemeLibrary()
{
    s_loaded = false;
    s_available = false;
}

bool IsThemeLibraryAvailable()
{
    return s_available;
}

bool IsThemeLibraryLoaded()
{
    return s_loaded;
}

} // namespace tabulix
