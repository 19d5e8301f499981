#pragma once

// The four database kinds the dataset tests run on, with what it takes to
// connect to each and to check results with the server's own client.

#include "platform/data/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace tabulix::test {

enum class DbKind { SQLite, PostgreSQL, MariaDB, Firebird };

struct DbServer {
    const char *name;
    DbKind kind;
};

inline void PrintTo(const DbServer &server, std::ostream *os)
{
    *os << server.name;
}

inline const DbServer kDbServers[] = {
    {"SQLite", DbKind::SQLite},
    {"PostgreSQL", DbKind::PostgreSQL},
    {"MariaDB", DbKind::MariaDB},
    {"Firebird", DbKind::Firebird},
};

// An open connection to one of the servers (a fresh SQLite file for SQLite),
// plus the settings the command-line clients need.
class DbSession {
public:
    // Null with a reason when the server is not running.
    static std::unique_ptr<DbSession> Open(DbKind kind, QString &whyNot);

    TSQLConnection &conn() { return *m_conn; }
    DbKind kind() const { return m_kind; }
    // A table name no other test uses.
    QString uniqueName(const QString &stem) const;
    // Runs one statement with the server's own command-line client and
    // returns its output lines, trimmed, without empty lines.
    QStringList client(const QString &sql) const;
    // SQL expressions for the client check: a text column with line breaks
    // made visible.
    QString visibleLineBreaks(const QString &column) const;
    // Column types of the fixture.
    QString typeOf(const char *family) const;

private:
    DbKind m_kind = DbKind::SQLite;
    ServiceSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TSQLConnection> m_conn;
};

// Creates or drops a table in a transaction of its own. Firebird refuses DDL
// that meets other sessions' DDL ("update conflicts") and may have done it
// all the same; the statement is retried until the table is as wanted.
void ExecDdl(TSQLConnection &conn, const QString &sql, const QString &table, bool creating);

// A table `table` of one integer column "id" holding 1 to `rows`: more rows
// than a dataset reads at its opening.
void CreateCountingTable(DbSession &db, const QString &table, int rows);

// Drops a table when the test ends.
class TableGuard {
public:
    TableGuard(TSQLConnection &conn, QString name) : m_conn(conn), m_name(std::move(name)) {}
    ~TableGuard();
    TableGuard(const TableGuard &) = delete;
    TableGuard &operator=(const TableGuard &) = delete;

private:
    TSQLConnection &m_conn;
    QString m_name;
};

} // namespace tabulix::test

#define TABULIX_OPEN_DB(var, kind)                                                    \
    QString var##_why;                                                                \
    auto var##_ptr = ::tabulix::test::DbSession::Open(kind, var##_why);               \
    if (!var##_ptr) {                                                                 \
        if (::tabulix::test::runningOnCi())                                           \
            FAIL() << var##_why.toStdString();                                        \
        GTEST_SKIP() << var##_why.toStdString();                                      \
    }                                                                                 \
    ::tabulix::test::DbSession &var = *var##_ptr
