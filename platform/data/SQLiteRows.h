#pragma once

// Rows of a QSQLITE query read straight from its statement. Qt's driver
// copies every value into a row cache and again out of it, and has SQLite
// turn all text into UTF-16 first; reading the statement directly gives the
// same values for a fraction of the work. The library is the one Qt's
// driver has loaded: nothing is used when it is not there.

#include <QSqlError>
#include <QVariant>

#include <memory>

class QSqlQuery;

namespace tabulix {

class TSQLiteRowReader {
public:
    // A reader for the rows after the one the query stands on, or null when
    // the query is not a QSQLITE query reading reals as double, or
    // SQLite's library is not loaded. The query must stand on its first row:
    // before it, the driver still holds a row of its own.
    static std::unique_ptr<TSQLiteRowReader> AfterFirstRow(const QSqlQuery &query);

    // Steps to the next row and puts its `count` values into `values` as
    // the driver would. False at the end, and on an error, which then is in
    // `error` as the driver words it.
    bool Next(QVariant *values, int count, QSqlError &error);

    ~TSQLiteRowReader();

private:
    explicit TSQLiteRowReader(void *statement);
    void *m_statement;
};

// The declared type of a SQLite result column ("VARCHAR(20)"); empty for an
// expression or another driver.
QString SQLiteDeclaredType(const QSqlQuery &query, int column);

// The name of a SQLite result column as SQLite gives it; Qt's driver drops
// every double quote from it. Empty for another driver.
QString SQLiteColumnName(const QSqlQuery &query, int column);

// Whether a SQLite result column is a column of its table's primary key
// (the row id of a table that declares none) or numbered by AUTOINCREMENT,
// as the library's column metadata says; false for an expression or another
// driver.
bool SQLiteColumnInKey(const QSqlQuery &query, int column);

} // namespace tabulix
