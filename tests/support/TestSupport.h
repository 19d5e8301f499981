#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace tabulix::test {

// Absolute path of a file below tests/fixtures.
QString fixturePath(const QString &relative);

// The connection settings of one server started by scripts/services.
struct ServiceSettings {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database; // database name, or the database file for Firebird
    // The administrator door, for fixtures only: PostgreSQL's socket folder
    // or MariaDB's socket file, and the administrator's name; empty for
    // Firebird, whose test user is the administrator.
    QString adminHost;
    QString adminUser;
};

enum class Service { PostgreSQL, MariaDB, Firebird };

QString serviceName(Service service);

// Settings of a running test server, read from the environment or, when the
// environment has none, from the file scripts/services writes.
std::optional<ServiceSettings> serviceSettings(Service service);

// True on CI, where a missing server is a failure rather than a skip.
bool runningOnCi();

} // namespace tabulix::test

// Use at the top of a db test: yields the settings, skips the test on a
// developer machine without the server, fails it on CI.
#define TABULIX_REQUIRE_SERVICE(var, service)                                                  \
    const auto var##_opt = ::tabulix::test::serviceSettings(service);                          \
    if (!var##_opt) {                                                                          \
        if (::tabulix::test::runningOnCi())                                                    \
            FAIL() << "test server missing: " << ::tabulix::test::serviceName(service).toStdString(); \
        GTEST_SKIP() << "test server not running: " << ::tabulix::test::serviceName(service).toStdString(); \
    }                                                                                          \
    const ::tabulix::test::ServiceSettings &var = *var##_opt
