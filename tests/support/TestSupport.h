#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tabulix::test {

// Qt texts as standard strings, which GoogleTest prints in a failed check.
inline std::string s(const QString &text)
{
    return text.toStdString();
}

// The permission bits of a file, -1 when it cannot be read.
int modeOf(const QString &path);

// Absolute path of a file below tests/fixtures.
QString fixturePath(const QString &relative);

// The bytes of a golden file below tests/fixtures; with TABULIX_UPDATE_GOLDENS
// set, `current` is written there first. A missing file gives null bytes.
QByteArray goldenBytes(const QString &relative, const QByteArray &current);
// The same for a text golden, read and written as UTF-8.
QString goldenText(const QString &relative, const QString &current);

// The first line where two texts differ, shown with the lines around it in
// both; empty when the texts are equal.
QString firstDifferingLine(const QString &actual, const QString &expected);

// The index of the first line holding every word in this order; -1 when
// none does.
qsizetype lineWithWordsInOrder(const QStringList &lines, const QStringList &words);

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

// What a program run by runWithTimeLimit did.
struct ProgramRun {
    bool started = false;
    bool finished = false; // ended within the time limit
    int exitCode = -1;     // -1 when it ended on a signal or never ended
    QByteArray out;
    QByteArray err;
    bool succeeded() const { return finished && exitCode == 0; }
};

// Runs a program with the given input on its standard input and waits at
// most timeoutMs; a program still running then is killed. An empty
// environment means the test's own.
ProgramRun runWithTimeLimit(const QString &program, const QStringList &arguments, int timeoutMs,
                            const QByteArray &input = {}, const QProcessEnvironment &environment = {});

} // namespace tabulix::test

// Use at the top of a db test: yields the settings, skips the test on a
// developer machine without the server, fails it on CI.
#define TABULIX_REQUIRE_SERVICE(var, service)                                                                          \
    const auto var##_opt = ::tabulix::test::serviceSettings(service);                                                  \
    if (!var##_opt) {                                                                                                  \
        if (::tabulix::test::runningOnCi())                                                                            \
            FAIL() << "test server missing: " << ::tabulix::test::serviceName(service).toStdString();                  \
        GTEST_SKIP() << "test server not running: " << ::tabulix::test::serviceName(service).toStdString();            \
    }                                                                                                                  \
    const ::tabulix::test::ServiceSettings &var = *var##_opt
