#pragma once

// Report data for the engine tests: a private home for the settings the
// data layer writes, SQLite fixture files, and report data options opened
// over them.

#include "platform/os/Environment.h"
#include "wzreport/engine/wzReport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <utility>

namespace tabulix::test {

// A temporary folder that is HOME and the settings folder for its lifetime.
struct PrivateHome {
    QTemporaryDir dir;
    ScopedEnvironmentVariable home{QStringLiteral("HOME"), dir.path()};
    ScopedEnvironmentVariable config{QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config")};
};

// A SQLite file filled through statements; failures fail the test.
class SqliteFixture {
public:
    explicit SqliteFixture(QString path);
    ~SqliteFixture();
    SqliteFixture(const SqliteFixture &) = delete;
    SqliteFixture &operator=(const SqliteFixture &) = delete;
    const QString &path() const { return m_path; }
    void exec(const QString &sql);
    // Runs `sql` once per row, binding the id and the bytes (null when empty).
    void insertBlobs(const QString &sql, const QList<std::pair<int, QByteArray>> &rows);

private:
    QString m_path;
    QString m_connection;
};

// Opens `sql` over the SQLite file as the report's data and activates it.
void openSQLiteReportData(TWZReport &report, const QString &path, const QString &sql);

} // namespace tabulix::test
