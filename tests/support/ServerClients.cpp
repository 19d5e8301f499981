/*
 * Runs the command-line clients of PostgreSQL, MariaDB, Firebird and SQLite as child processes, as
 * a view of the database independent of the program's own connection. clientCommand turns service,
 * settings and account into a program with arguments and environment, run feeds it the script on
 * standard input, and the public functions reduce the captured text to a scalar, rows or a schema
 * dump. roundTrip chains these with the caller's extract function to rebuild a fixture from its
 * DDL. No state is kept here between calls.
 */
#include "tests/support/ServerClients.h"

#include "tests/support/TestSupport.h"

#include <QProcessEnvironment>

namespace tabulix::test {

namespace {

struct Command {
    QString program;
    QStringList args;
    // Starts as a copy of the test's own environment, so the variables inserted later add to what
    // the client inherits.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

// Host db, port 3050 and database /data/t.fdb give db/3050:/data/t.fdb.
QString firebirdAddress(const ServiceSettings &s)
{
    return s.host + u'/' + QString::number(s.port) + u':' + s.database;
}

// The Firebird branch uses neither account nor tuplesOnly: both accounts connect as s.user, and
// headers stay in the output.
Command clientCommand(Service service, const ServiceSettings &s, ClientAccount account, bool tuplesOnly)
{
    Command c;
    switch (service) {
    case Service::PostgreSQL:
        c.program = QStringLiteral("psql");
        // -X skips the user's psqlrc. ON_ERROR_STOP makes psql exit non-zero at the first failed
        // statement; without it a broken script would still count as ok().
        c.args << QStringLiteral("-X") << QStringLiteral("-q") << QStringLiteral("-v")
               << QStringLiteral("ON_ERROR_STOP=1") << QStringLiteral("-p") << QString::number(s.port)
               << QStringLiteral("-d") << s.database;
        if (account == ClientAccount::Admin)
            c.args << QStringLiteral("-h") << s.adminHost << QStringLiteral("-U") << s.adminUser;
        else
            c.args << QStringLiteral("-h") << s.host << QStringLiteral("-U") << s.user;
        if (tuplesOnly)
            c.args << QStringLiteral("-A") << QStringLiteral("-t");
        c.env.insert(QStringLiteral("PGPASSWORD"), s.password);
        c.env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        break;
    case Service::MariaDB:
        c.program = QStringLiteral("mariadb");
        // --no-defaults has to be the first argument. It keeps option files on the machine from
        // changing the connection.
        c.args << QStringLiteral("--no-defaults") << QStringLiteral("--default-character-set=utf8mb4");
        if (account == ClientAccount::Admin)
            c.args << (QStringLiteral("--socket=") + s.adminHost) << QStringLiteral("-u") << s.adminUser;
        else
            c.args << QStringLiteral("--protocol=TCP") << QStringLiteral("-h") << s.host << QStringLiteral("-P")
                   << QString::number(s.port) << QStringLiteral("-u") << s.user;
        // No column names, tab-separated fields and no escaping. With -r a line break inside a
        // value is printed as it is, so it looks like the end of a row.
        if (tuplesOnly)
            c.args << QStringLiteral("-N") << QStringLiteral("-B") << QStringLiteral("-r");
        c.args << s.database;
        c.env.insert(QStringLiteral("MYSQL_PWD"), s.password);
        break;
    case Service::Firebird:
        c.program = QStringLiteral("isql-fb");
        c.args << QStringLiteral("-q") << QStringLiteral("-bail") << QStringLiteral("-ch") << QStringLiteral("UTF8")
               << firebirdAddress(s);
        // The password goes through the environment, never the command line.
        c.env.insert(QStringLiteral("ISC_USER"), s.user);
        c.env.insert(QStringLiteral("ISC_PASSWORD"), s.password);
        break;
    }
    return c;
}

// A client that does not start or does not finish within the two-minute limit returns early with
// the default exit code -1, so ok() is false and err names the program.
ClientRun run(const Command &c, const QString &input)
{
    const ProgramRun p = runWithTimeLimit(c.program, c.args, 120000, input.toUtf8(), c.env);
    ClientRun r;
    if (!p.started) {
        r.err = c.program + QStringLiteral(" did not start");
        return r;
    }
    if (!p.finished) {
        r.err = c.program + QStringLiteral(" did not finish");
        return r;
    }
    r.exitCode = p.exitCode;
    r.out = QString::fromUtf8(p.out);
    r.err = QString::fromUtf8(p.err);
    // isql-fb reports a failed statement on stderr but may still exit 0.
    if (r.exitCode == 0 && c.program == QLatin1String("isql-fb") && r.err.contains(QLatin1String("Statement failed")))
        r.exitCode = 1;
    return r;
}

// The differences apply in list order, each to the text the previous one left, so a later pattern
// can match an earlier replacement. A replacement may refer to captures as \1.
QString normalised(QString text, const QList<AllowedDifference> &allowed)
{
    for (const AllowedDifference &d : allowed)
        text.replace(d.pattern, d.replacement);
    return text;
}

} // namespace

// The driver name and all settings have to be in place before Open, which comes last.
void openServerConnection(Service service, const ServiceSettings &settings, TSQLConnection &connection)
{
    switch (service) {
    case Service::PostgreSQL: connection.SetDriverName(QStringLiteral("QPSQL")); break;
    case Service::MariaDB: connection.SetDriverName(QStringLiteral("QMYSQL")); break;
    case Service::Firebird: connection.SetDriverName(QStringLiteral("QIBASE")); break;
    }
    connection.HostName = settings.host;
    connection.Port = settings.port;
    connection.UserName = settings.user;
    connection.Password = settings.password;
    connection.DatabaseName = settings.database;
    connection.Open();
}

ClientRun runClient(Service service, const ServiceSettings &settings, const QString &script, ClientAccount account)
{
    return run(clientCommand(service, settings, account, false), script);
}

// -bail makes the shell stop at the first error with a non-zero exit code, which ok() then
// reports.
ClientRun runSqliteScript(const QString &file, const QString &script)
{
    Command c;
    c.program = QStringLiteral("sqlite3");
    c.args << QStringLiteral("-bail") << file;
    return run(c, script);
}

QString clientScalar(Service service, const ServiceSettings &settings, const QString &query, ClientAccount account)
{
    if (service == Service::Firebird) {
        // isql prints a header line, a rule and the value: read the value
        // between markers instead.
        const ClientRun r = run(clientCommand(service, settings, account, false),
                                QStringLiteral("SET LIST ON;\n") + query + QStringLiteral("\n"));
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            // In list mode each line is a column name, padding and the value: "COUNT     42" has
            // its first blank at 5, and the trimmed rest is 42. The first line of that shape wins,
            // which is the first column of the first row.
            const qsizetype gap = line.indexOf(u' ');
            if (gap > 0)
                return line.mid(gap).trimmed();
        }
        return QString();
    }
    // The whole first line is returned, so the query should select a single column. The exit code
    // is not consulted: a client that did not start gives an empty string, as does a query without
    // rows.
    const ClientRun r = run(clientCommand(service, settings, account, true), query + u'\n');
    QString out = r.out;
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out.section(u'\n', 0, 0);
}

// Rows that print as an empty line, such as a single empty field, are dropped. For Firebird the
// list also holds the header lines, because clientCommand has no headerless form for it.
QStringList clientRows(Service service, const ServiceSettings &settings, const QString &query, ClientAccount account)
{
    const ClientRun r = run(clientCommand(service, settings, account, true), query + u'\n');
    return r.out.split(u'\n', Qt::SkipEmptyParts);
}

// scope narrows the PostgreSQL and MariaDB dumps only; Firebird dumps the whole database. The
// first two connect through adminHost as adminUser and take no password from the settings.
QString catalogueSnapshot(Service service, const ServiceSettings &s, const QStringList &scope)
{
    Command c;
    switch (service) {
    case Service::PostgreSQL:
        c.program = QStringLiteral("pg_dump");
        c.args << QStringLiteral("--schema-only") << QStringLiteral("--no-owner") << QStringLiteral("-h")
               << s.adminHost << QStringLiteral("-p") << QString::number(s.port) << QStringLiteral("-U")
               << s.adminUser;
        for (const QString &schema : scope)
            c.args << QStringLiteral("-n") << schema;
        c.args << s.database;
        break;
    case Service::MariaDB:
        c.program = QStringLiteral("mariadb-dump");
        // The table names must follow the database name, as mariadb-dump reads its first plain
        // argument as the database and the rest as tables.
        c.args << QStringLiteral("--no-defaults") << QStringLiteral("--no-data") << QStringLiteral("--routines")
               << QStringLiteral("--skip-dump-date") << (QStringLiteral("--socket=") + s.adminHost)
               << QStringLiteral("-u") << s.adminUser << s.database << scope;
        break;
    case Service::Firebird:
        c = clientCommand(service, s, ClientAccount::Admin, false);
        c.args.removeAll(QStringLiteral("-bail"));
        c.args.prepend(QStringLiteral("-x"));
        break;
    }
    const ClientRun r = run(c, QString());
    QStringList kept;
    for (const QString &line : r.out.split(u'\n')) {
        // Dump times, pg_dump's per-run restrict keys and the database file
        // name change from one dump to the next.
        if (line.startsWith(QLatin1String("-- Dumped ")) || line.startsWith(QLatin1String("/* CREATE DATABASE"))
            || line.startsWith(QLatin1String("\\restrict ")) || line.startsWith(QLatin1String("\\unrestrict ")))
            continue;
        kept << line;
    }
    return kept.join(u'\n');
}

// Stops at the first step that fails and names it in failure; the fields filled until then remain
// for the test's message. Comparing before with after is left to the caller. Nothing is cleaned
// up: the rebuilt fixture stays in the database, and a failed setup may leave part of its objects
// behind.
RoundTripResult roundTrip(Service service, const ServiceSettings &settings, const QString &setup,
                          const std::function<QString()> &extract, const QString &drop, const QStringList &scope,
                          const QList<AllowedDifference> &allowed)
{
    RoundTripResult result;
    ClientRun r = runClient(service, settings, setup, ClientAccount::Admin);
    if (!r.ok()) {
        result.failure = QStringLiteral("fixture: ") + r.err;
        return result;
    }
    result.before = normalised(catalogueSnapshot(service, settings, scope), allowed);
    // Must run between the first snapshot and the drop, while the objects it reads still exist.
    result.script = extract();
    r = runClient(service, settings, drop, ClientAccount::Admin);
    if (!r.ok()) {
        result.failure = QStringLiteral("drop: ") + r.err;
        return result;
    }
    r = runClient(service, settings, result.script, ClientAccount::Test);
    if (!r.ok()) {
        result.failure = QStringLiteral("extracted script: ") + r.err;
        return result;
    }
    result.after = normalised(catalogueSnapshot(service, settings, scope), allowed);
    return result;
}

} // namespace tabulix::test
