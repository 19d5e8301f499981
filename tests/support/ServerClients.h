#pragma once

// The test servers' own command-line clients: run a script as the test
// account or through the administrator door, read the catalogue with an
// independent dump tool, and check that DDL written by the program rebuilds
// the objects it was read from.

#include "tests/support/TestSupport.h"

#include "platform/data/SqlConnection.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

namespace tabulix::test {

enum class ClientAccount { Test, Admin };

// The program's own connection to a test server as the test account: Qt's
// driver of the server and its dialect.
void openServerConnection(Service service, const ServiceSettings &settings, TSQLConnection &connection);

struct ClientRun {
    int exitCode = -1;
    QString out;
    QString err;
    bool ok() const { return exitCode == 0; }
};

// Runs `script` with psql (ON_ERROR_STOP), mariadb or isql-fb (-bail) on
// the test database.
ClientRun runClient(Service service, const ServiceSettings &settings, const QString &script,
                    ClientAccount account = ClientAccount::Test);

// Runs `script` with the sqlite3 shell (-bail) on the database file.
ClientRun runSqliteScript(const QString &file, const QString &script);

// One value read with the client: the first field of the first row of a
// query, without headers.
QString clientScalar(Service service, const ServiceSettings &settings, const QString &query,
                     ClientAccount account = ClientAccount::Test);

// Every row of a query as the client prints it without headers (PostgreSQL
// and MariaDB: fields separated by "|" and a tab).
QStringList clientRows(Service service, const ServiceSettings &settings, const QString &query,
                       ClientAccount account = ClientAccount::Test);

// The schema as the independent dump tool writes it: pg_dump --schema-only of
// the PostgreSQL schemas in `scope`, mariadb-dump --no-data --routines of the
// MariaDB tables in `scope` (all when empty), isql-fb -x of the Firebird
// database. Lines that change between two dumps of one schema (dump times)
// are left out.
QString catalogueSnapshot(Service service, const ServiceSettings &settings, const QStringList &scope = {});

// A difference the round trip allows, with the reason it is allowed: the
// pattern is replaced in both snapshots before they are compared.
struct AllowedDifference {
    QRegularExpression pattern;
    QString replacement;
    QString reason;
};

struct RoundTripResult {
    QString before;    // snapshot of the fixture as made by the client
    QString script;    // the DDL the program extracted
    QString after;     // snapshot once the script rebuilt the fixture
    QString failure;   // what went wrong, empty when every step ran
};

// Makes the fixture with `setup` (administrator door), snapshots it, asks
// `extract` for the DDL, drops the objects with `drop`, runs the DDL with the
// client as the test account and snapshots again. Both snapshots have the
// allowed differences applied.
RoundTripResult roundTrip(Service service, const ServiceSettings &settings, const QString &setup,
                          const std::function<QString()> &extract, const QString &drop,
                          const QStringList &scope, const QList<AllowedDifference> &allowed = {});

} // namespace tabulix::test
