#include "wzcommon/foundation/wzXP.h"

#include <gtest/gtest.h>

using namespace tabulix;

// Controls rely on the flag staying false here, whatever order binding and
// unbinding come in.
TEST(ThemeBindingTest, BindingReportsTheLibraryAbsent)
{
    EXPECT_FALSE(IsThemeLibraryAvailable());
    BindThemeLibrary();
    BindThemeLibrary();
    EXPECT_FALSE(IsThemeLibraryLoaded());
    EXPECT_FALSE(IsThemeLibraryAvailable());
    UnbindThemeLibrary();
    EXPECT_FALSE(IsThemeLibraryAvailable());
    BindThemeLibrary();
    EXPECT_FALSE(IsThemeLibraryAvailable());
}
