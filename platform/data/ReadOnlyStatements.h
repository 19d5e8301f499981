#pragma once

// Statements that may only read: the statements of a report's datasets,
// whoever wrote the report. Each database is held to it by its own means,
// before the statement runs where the database can tell:
// - SQLite: an authorizer admits reading only (no ATTACH or DETACH, no DDL
//   or DML, no transaction control, no pragma that sets anything, no
//   function that reaches files), and a prepared statement that would still
//   write a file (VACUUM, VACUUM INTO) is refused before its first step.
// - PostgreSQL: the server parses the text first, which admits one statement
//   only; it then runs in a read-only transaction.
// - MariaDB and MySQL: one statement (the driver sends no more), in a
//   read-only transaction.
// - Firebird: only a plain SELECT, run in a transaction that is rolled back.
// The libraries are those Qt's drivers have loaded.

#include "platform/data/DbError.h"

#include <QString>

class QSqlDatabase;
class QSqlQuery;

namespace tabulix {

// A statement refused before it ran; never answered by asking for a login.
class EStatementRefused : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The message of a refused statement: `why` says what the statement would do.
[[noreturn]] void RaiseStatementRefused(const QString &why);

// Installs the reading-only authorizer on an open QSQLITE connection for as
// long as it lives; Refusal() says why the last statement prepared under it
// was refused.
class TSQLiteReadOnlyScope {
public:
    explicit TSQLiteReadOnlyScope(const QSqlDatabase &db);
    ~TSQLiteReadOnlyScope();
    TSQLiteReadOnlyScope(const TSQLiteReadOnlyScope &) = delete;
    TSQLiteReadOnlyScope &operator=(const TSQLiteReadOnlyScope &) = delete;

    // False when SQLite's library offers no authorizer: nothing may run.
    bool Active() const { return m_handle != nullptr; }
    QString Refusal() const { return m_refusal; }

private:
    static int authorize(void *scope, int action, const char *first, const char *second, const char *database,
                         const char *trigger);
    void *m_handle = nullptr;
    QString m_refusal;
};

// Whether a prepared QSQLITE statement would change a database file when it
// steps (SQLite's own verdict; VACUUM INTO counts).
bool SQLiteStatementWrites(const QSqlQuery &prepared);

// Settings of an open QSQLITE connection: extension loading off always; for
// a connection of a document's also no attached database and the defensive
// mode, in which no statement can corrupt the file.
void RestrictSQLiteConnection(const QSqlDatabase &db, bool fromDocument);

// Has the PostgreSQL server parse a statement without running it; with
// `boundValues` its "?" markers stand for the values bound to it. Empty when it is one statement that
// returns rows; otherwise why it is refused. Raises EDatabaseError for the
// server's own error (a fault in the SQL).
QString PostgresReadOnlyRefusal(const QSqlDatabase &db, const QString &statement, bool boundValues);

// The same for a prepared QMYSQL statement: empty when it returns rows.
QString MySqlReadOnlyRefusal(const QSqlQuery &prepared);

// The same for a prepared QIBASE statement: empty for a plain SELECT.
QString FirebirdReadOnlyRefusal(const QSqlQuery &prepared, const QString &statement);

} // namespace tabulix
