#pragma once

// Keeps the per-user key of stored passwords inside a temporary folder, so
// tests never touch the real settings.

#include "platform/os/Environment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tabulix::test {

class TempSettingsTest : public testing::Test {
protected:
    QTemporaryDir settingsDir;
    ScopedEnvironmentVariable home{QStringLiteral("HOME"), settingsDir.path()};
    ScopedEnvironmentVariable config{QStringLiteral("XDG_CONFIG_HOME"), settingsDir.path() + QStringLiteral("/config")};
};

} // namespace tabulix::test
