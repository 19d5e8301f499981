#pragma once

// Report data for the engine tests: a private home for the settings the
// data layer writes, SQLite fixture files, and report data options opened
// over them.

#include "platform/data/SqlConnection.h"
#include "platform/os/Environment.h"
#include "tests/support/TestSupport.h"
#include "wzreport/engine/wzReport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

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

// The servers the report's data tests run against, one test per server.
struct ServerCase {
    const char *name;
    Service service;
    TDBDrv drv;
};
inline void PrintTo(const ServerCase &c, std::ostream *os) { *os << c.name; }
inline const ServerCase kReportServers[] = {
    {"PostgreSQL", Service::PostgreSQL, ddPGSQL},
    {"MariaDB", Service::MariaDB, ddMYSQL},
};
inline std::string serverCaseName(const testing::TestParamInfo<ServerCase> &info) { return info.param.name; }

// Connection attributes of the test server, with `password`.
void describeServerAttrs(TConnectionAttrs &attrs, TDBDrv drv, const ServiceSettings &s, const QString &password);
// The report's data connects to the test server with `password`.
void describeServer(TwzReportDataOptions &data, TDBDrv drv, const ServiceSettings &s, const QString &password);

// A table on the test server under a name of its own (`prefix` and twelve
// hex digits), made by `statements` in which %1 stands for the name, and
// dropped again when the test ends.
class ServerScratchTable {
public:
    ServerScratchTable(Service service, TDBDrv drv, const ServiceSettings &settings, const QString &prefix,
                       const QStringList &statements);
    ~ServerScratchTable();
    ServerScratchTable(const ServerScratchTable &) = delete;
    ServerScratchTable &operator=(const ServerScratchTable &) = delete;
    const QString &name() const { return m_name; }
    TSQLConnection &connection() { return *m_conn; }
    // The report reads `select` (%1 for the table's name) from the server.
    void open(TWZReport &report, const QString &select);

private:
    TDBDrv m_drv;
    ServiceSettings m_settings;
    QString m_name;
    std::unique_ptr<TSQLConnection> m_conn;
};

// Drops a table that the server's own client made, when the test ends.
struct ClientTableDrop {
    Service service;
    ServiceSettings settings;
    QString table;
    ~ClientTableDrop();
};

} // namespace tabulix::test
