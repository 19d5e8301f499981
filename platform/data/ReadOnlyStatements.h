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
// - Firebird: only a plain SELECT, run in a read-only transaction that is
//   rolled back, which the autonomous transactions of procedures inherit.
// - Servers reached through ODBC: a text without ";" before anything but
//   blanks (HoldsSeveralStatements), that returns columns, with autocommit
//   off, in the engine's own read-only transaction where the engine has
//   one; always rolled back.
// - Any other driver, or a connection already in a transaction: refused.
// After the statement, the session locks it may have taken are released.
// The libraries are those Qt's drivers have loaded.
//
// TCustomSQLDataSet::ExecuteReading is the one place these are applied, and
// every dataset reads that way unless the user typed its statement.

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
// long as it lives, which is until the statement's last row: a table-valued
// pragma prepares its own statement while the outer one steps. Refusal()
// says why a statement prepared under it was refused.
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

// Whether an open QPSQL connection's session is inside a transaction (or
// cannot be asked): a statement would run in it, not in one of its own.
bool PostgresInTransaction(const QSqlDatabase &db);

// The statement that releases every session lock (advisory or named) an
// engine's session holds, which no rollback releases; empty for the engines
// without such locks. `engine` is a Qt driver name, or for QODBC the
// engine's name as OdbcEngineName gives it.
QString SessionLocksReleaseStatement(const QString &driverName, const QString &engine);

// Begins the transaction of an open QIBASE connection read-only (read
// committed), which is what Qt's driver cannot ask for: the program hands
// the driver's own call to the client library a read-only parameter block.
// False, with nothing begun, when that did not happen.
bool BeginFirebirdReadOnlyTransaction(QSqlDatabase &db);

// Whether a text may hold more than one statement: a ";" anywhere, inside
// quotes and comments too, with anything but blanks (space, tab, carriage
// return, line feed) after it. The engines behind ODBC each read quotes and
// comments their own way; this reading is the same for all of them.
bool HoldsSeveralStatements(const QString &sql);

// The engine behind an open QODBC connection as its driver names it
// (SQL_DBMS_NAME); empty when the driver manager cannot be asked.
QString OdbcEngineName(const QSqlDatabase &db);

// Whether an open QODBC connection cannot write at all: the data source
// says it is read-only, or its driver is MDBTools, which writes no file.
bool OdbcDataSourceOnlyReads(const QSqlDatabase &db);

// The statement that makes the transaction an open QODBC connection has
// begun read-only, on the engines that have one; empty for the others.
QString OdbcReadOnlyTransactionStatement(const QString &engine);

// The same as MySqlReadOnlyRefusal for a prepared QODBC statement: empty
// when the driver says it returns columns.
QString OdbcReadOnlyRefusal(const QSqlQuery &prepared);

} // namespace tabulix
