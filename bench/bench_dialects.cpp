// The object list of a PostgreSQL schema and of a MariaDB database of 10,000
// tables, and the column definitions of 200 tables of 20 columns, read
// through the program beside psql and mariadb running the same catalogue
// queries. Needs the TABULIX_PG_* and TABULIX_MYSQL_* settings of
// scripts/services in the environment; the ratios (our time / theirs) are
// printed at the end, with the load. The lists are timed against the
// client's query in a session it already has open, alternating with ours,
// and must hold the client's names in the client's order.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dialects/WZTblUtilsColumns.h"
#include "wzcommon/dialects/WZTblUtilsObjectList.h"
#include "wzcommon/dialects/wzUtils_MySQL.h"
#include "wzcommon/dialects/wzUtils_PGSQL.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using namespace tabulix;

constexpr int kListTables = 10000;
constexpr int kDDLTables = 200;
constexpr int kDDLColumns = 20;
const QString kListPrefix = QStringLiteral("bench_ol_");
const QString kDDLPrefix = QStringLiteral("bench_ddl_");
const QString kPGSchema = QStringLiteral("bench_dialects");

enum class Server { PostgreSQL, MariaDB };

struct Target {
    std::unique_ptr<TSQLConnection> conn;
    QString host, user, password, database;
    int port = 0;
    QString skip;
    bool ready = false;
};

// Closed before the application, while the SQL module's connection registry
// still exists.
Target targets[2];

// Seconds per iteration of each benchmark, for the ratios.
QMap<QString, double> timings;

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Runs the client on a script fed through its input; false when it fails.
bool runClient(Server server, const Target &t, const QString &script, QByteArray *out = nullptr)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    QStringList args;
    QString program;
    if (server == Server::PostgreSQL) {
        program = QStringLiteral("psql");
        args << QStringLiteral("-X") << QStringLiteral("-q") << QStringLiteral("-A") << QStringLiteral("-t")
             << QStringLiteral("-v") << QStringLiteral("ON_ERROR_STOP=1") << QStringLiteral("-h") << t.host
             << QStringLiteral("-p") << QString::number(t.port) << QStringLiteral("-U") << t.user
             << QStringLiteral("-d") << t.database;
        e.insert(QStringLiteral("PGPASSWORD"), t.password);
    } else {
        program = QStringLiteral("mariadb");
        args << QStringLiteral("--no-defaults") << QStringLiteral("--protocol=TCP") << QStringLiteral("-h") << t.host
             << QStringLiteral("-P") << QString::number(t.port) << QStringLiteral("-u") << t.user
             << QStringLiteral("-N") << QStringLiteral("-B") << t.database;
        e.insert(QStringLiteral("MYSQL_PWD"), t.password);
    }
    p.setProcessEnvironment(e);
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return false;
    p.write(script.toUtf8());
    p.closeWriteChannel();
    QByteArray collected;
    while (!p.waitForFinished(100))
        collected += p.readAllStandardOutput();
    collected += p.readAllStandardOutput();
    if (out)
        *out = collected;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString columnList(bool postgres)
{
    QStringList cols;
    for (int c = 0; c < kDDLColumns; ++c) {
        switch (c % 5) {
        case 0: cols << QStringLiteral("c%1 integer NOT NULL").arg(c); break;
        case 1: cols << QStringLiteral("c%1 varchar(40) DEFAULT 'x'").arg(c); break;
        case 2: cols << QStringLiteral("c%1 numeric(12,2)").arg(c); break;
        case 3:
            cols << QStringLiteral("c%1 %2").arg(c).arg(postgres ? QStringLiteral("timestamp")
                                                                 : QStringLiteral("datetime"));
            break;
        default: cols << QStringLiteral("c%1 text").arg(c); break;
        }
    }
    return cols.join(QStringLiteral(", "));
}

// Makes the tables once per server; a later run finds them made.
QString fillScript(Server server)
{
    const bool pg = server == Server::PostgreSQL;
    QString script;
    if (pg) {
        // Kept between runs: dropping 10,000 tables at once needs more locks
        // than the server has, as creating them in one transaction would.
        script += QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1;\n").arg(kPGSchema);
        // In transactions of 500 tables: one transaction for all would
        // need more locks than the server has.
        script += QStringLiteral(
                      "DO $$ BEGIN FOR i IN 1..%1 LOOP EXECUTE format('CREATE TABLE IF NOT EXISTS %2.%3%s (id integer "
                      "PRIMARY KEY, name varchar(40))', lpad(i::text, 5, '0')); IF i % 500 = 0 THEN COMMIT; "
                      "END IF; END LOOP; END $$;\n")
                      .arg(kListTables)
                      .arg(kPGSchema, kListPrefix);
        for (int i = 0; i < kDDLTables; ++i)
            script += QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2%3 (%4);\n")
                          .arg(kPGSchema, kDDLPrefix, QString::number(i), columnList(true));
    } else {
        for (int i = 1; i <= kListTables; ++i)
            script += QStringLiteral("CREATE TABLE IF NOT EXISTS %1%2 (id int PRIMARY KEY, name varchar(40));\n")
                          .arg(kListPrefix, QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        for (int i = 0; i < kDDLTables; ++i)
            script += QStringLiteral("CREATE TABLE IF NOT EXISTS %1%2 (%3);\n")
                          .arg(kDDLPrefix, QString::number(i), columnList(false));
    }
    return script;
}

Target &target(Server server)
{
    Target &t = targets[server == Server::PostgreSQL ? 0 : 1];
    if (t.ready || !t.skip.isEmpty())
        return t;
    const bool pg = server == Server::PostgreSQL;
    const char *prefix = pg ? "TABULIX_PG_" : "TABULIX_MYSQL_";
    auto value = [prefix](const char *name) { return env(QByteArray(QByteArray(prefix) + name).constData()); };
    if (value("PORT").isEmpty()) {
        t.skip = QStringLiteral("server settings not in the environment");
        return t;
    }
    t.host = value("HOST");
    t.port = value("PORT").toInt();
    t.user = value("USER");
    t.password = value("PASSWORD");
    t.database = value("DATABASE");
    std::fprintf(stderr, "making the %s tables...\n", pg ? "PostgreSQL" : "MariaDB");
    if (!runClient(server, t, fillScript(server))) {
        t.skip = QStringLiteral("the benchmark tables could not be made");
        return t;
    }
    t.conn = std::make_unique<TSQLConnection>();
    t.conn->SetDriverName(pg ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"));
    t.conn->HostName = t.host;
    t.conn->Port = t.port;
    t.conn->UserName = t.user;
    t.conn->Password = t.password;
    t.conn->DatabaseName = t.database;
    t.conn->Open();
    t.ready = true;
    return t;
}

TDBDrv drvOf(Server server)
{
    return server == Server::PostgreSQL ? ddPGSQL : ddMYSQL;
}

void record(benchmark::State &state, const QString &name, qint64 nanoseconds, int items)
{
    timings[name] = double(nanoseconds) / 1e9 / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * items);
    bench::reportPeakMemory(state);
}

// What the client gives for one catalogue query in a session it already
// has open, as ours runs on an open connection: the time of a run with
// `repeats` more queries less that of a run with one, shared out (so the
// client's start and login are not counted), and the names the one-query
// run listed, in its order.
struct ClientList {
    bool ok = false;
    double seconds = 0;
    QStringList names;
};

ClientList clientList(Server server, const Target &t, int repeats)
{
    const QString query = GetDBObjectListSQL(drvOf(server), false, false, nullptr) + QStringLiteral(";\n");
    ClientList run;
    QByteArray once;
    QElapsedTimer timer;
    timer.start();
    if (!runClient(server, t, query, &once))
        return run;
    const qint64 onceNanoseconds = timer.nsecsElapsed();
    timer.restart();
    if (!runClient(server, t, query.repeated(1 + repeats)))
        return run;
    run.seconds = std::max<qint64>(timer.nsecsElapsed() - onceNanoseconds, 0) / 1e9 / repeats;
    // psql parts the columns with "|", mariadb with a tab.
    const char separator = server == Server::PostgreSQL ? '|' : '\t';
    for (const QByteArray &line : once.split('\n')) {
        const QList<QByteArray> columns = line.split(separator);
        if (columns.size() >= 2)
            run.names << QString::fromUtf8(columns[0]) + u'.' + QString::fromUtf8(columns[1]);
    }
    run.ok = true;
    return run;
}

// Our list and the client's query, one after the other in every iteration
// so that both meet the same load; the iteration's time is ours.
void objectList(benchmark::State &state, Server server, int clientRepeats)
{
    Target &t = target(server);
    if (!t.skip.isEmpty()) {
        state.SkipWithError(t.skip.toStdString().c_str());
        return;
    }
    QStringList listed;
    ClientList client;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TStringList list;
        QString user;
        GetDBObjectList(list, false, true, false, false, grwFireDAC, false, drvOf(server), QString(), QString(), user,
                        t.conn.get());
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        ours += seconds;
        listed = list.ToStringList();
        client = clientList(server, t, clientRepeats);
        if (!client.ok) {
            state.SkipWithError("the client failed");
            return;
        }
        theirs += client.seconds;
    }
    const QString schema = server == Server::PostgreSQL ? kPGSchema : t.database;
    bench::require(listed
                           .filter(QRegularExpression(
                               QStringLiteral("^%1\\.%2\\d{5}$").arg(QRegularExpression::escape(schema), kListPrefix)))
                           .size()
                       == kListTables,
                   QStringLiteral("the list lacks some of the %1 tables made").arg(kListTables));
    bench::require(listed == client.names, QStringLiteral("the list's names or their order differ from the client's"));
    const int iterations = int(state.iterations());
    timings[QStringLiteral("list ours ") + QString::number(int(server))] = ours / iterations;
    timings[QStringLiteral("list client ") + QString::number(int(server))] = theirs / iterations;
    state.counters["client_ms"] = theirs / iterations * 1000;
    state.SetItemsProcessed(state.iterations() * listed.size());
    bench::reportPeakMemory(state);
}

QString ddlTableName(int i)
{
    return kDDLPrefix + QString::number(i);
}

// Every column of every table read once more, outside the timing, against
// the statement that made it: its name and place, NOT NULL, the length of
// the varchar, the precision and scale of the numeric, the varchar's default.
void requireColumnsAsMade(Server server, const QString &schema, TSQLQuery &query)
{
    for (int i = 0; i < kDDLTables; ++i) {
        TwzColDefs defs;
        QString quoted;
        GetDBObjectDDL(ddlTableName(i), schema, drvOf(server), &query, defs, quoted);
        const QString table = ddlTableName(i);
        bench::require(defs.Count() == kDDLColumns, QStringLiteral("%1 has %2 columns read; it was made with %3")
                                                        .arg(table)
                                                        .arg(defs.Count())
                                                        .arg(kDDLColumns));
        for (int c = 0; c < kDDLColumns; ++c) {
            const TwzColDef *def = defs.Items(c);
            const QString what = QStringLiteral("%1, column %2 read as %3 %4(%5,%6)%7 default [%8]")
                                     .arg(table)
                                     .arg(c)
                                     .arg(def->Name(), def->SQLType())
                                     .arg(def->Size())
                                     .arg(def->Scale())
                                     .arg(def->Required() ? QStringLiteral(" not null") : QString(),
                                          def->DefaultValue());
            bool made = def->Name() == QStringLiteral("c%1").arg(c) && def->Required() == (c % 5 == 0);
            if (c % 5 == 1)
                made = made && def->Size() == 40 && def->DefaultValue().contains(QLatin1String("'x'"));
            else if (c % 5 == 2)
                made = made && def->Size() == 12 && def->Scale() == 2;
            bench::require(made, what);
        }
    }
}

void objectDDL(benchmark::State &state, Server server)
{
    Target &t = target(server);
    if (!t.skip.isEmpty()) {
        state.SkipWithError(t.skip.toStdString().c_str());
        return;
    }
    const QString schema = server == Server::PostgreSQL ? kPGSchema : t.database;
    TSQLQuery query;
    query.SetConnection(t.conn.get());
    int columns = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        columns = 0;
        for (int i = 0; i < kDDLTables; ++i) {
            TwzColDefs defs;
            QString quoted;
            GetDBObjectDDL(ddlTableName(i), schema, drvOf(server), &query, defs, quoted);
            columns += defs.Count();
        }
    }
    if (columns != kDDLTables * kDDLColumns)
        state.SkipWithError("not every column was read");
    record(state, QStringLiteral("ddl ours ") + QString::number(int(server)), timer.nsecsElapsed(), kDDLTables);
    requireColumnsAsMade(server, schema, query);
}

void objectDDLClient(benchmark::State &state, Server server)
{
    Target &t = target(server);
    if (!t.skip.isEmpty()) {
        state.SkipWithError(t.skip.toStdString().c_str());
        return;
    }
    QString script;
    if (server == Server::PostgreSQL) {
        TSQLQuery query;
        query.SetConnection(t.conn.get());
        int redshift = 0;
        const QString sql = PGColumnDefsSQL(PGGetServerMajorVersion(&query, redshift), false, false);
        for (int i = 0; i < kDDLTables; ++i)
            script += QString(sql)
                          .replace(QLatin1String(":TableName"), QLatin1Char('\'') + ddlTableName(i) + QLatin1Char('\''))
                          .replace(QLatin1String(":SchemaName"), QLatin1Char('\'') + kPGSchema + QLatin1Char('\''))
                      + QStringLiteral(";\n");
    } else {
        for (int i = 0; i < kDDLTables; ++i)
            script += MySQLColumnDefsSQL(ddlTableName(i), t.database, QString(), false) + QStringLiteral(";\n");
    }
    int rows = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        QByteArray out;
        if (!runClient(server, t, script, &out)) {
            state.SkipWithError("the client failed");
            return;
        }
        rows = int(out.count('\n'));
    }
    if (rows < kDDLTables * kDDLColumns)
        state.SkipWithError("the client read fewer columns");
    record(state, QStringLiteral("ddl client ") + QString::number(int(server)), timer.nsecsElapsed(), kDDLTables);
}

// The client's query takes milliseconds on PostgreSQL and seconds on MariaDB.
void BM_ObjectList_PostgreSQL_vs_psql(benchmark::State &state)
{
    objectList(state, Server::PostgreSQL, 5);
}
void BM_ObjectList_MariaDB_vs_mariadb(benchmark::State &state)
{
    objectList(state, Server::MariaDB, 1);
}
void BM_ObjectDDL_PostgreSQL(benchmark::State &state)
{
    objectDDL(state, Server::PostgreSQL);
}
void BM_ObjectDDL_psql(benchmark::State &state)
{
    objectDDLClient(state, Server::PostgreSQL);
}
void BM_ObjectDDL_MariaDB(benchmark::State &state)
{
    objectDDL(state, Server::MariaDB);
}
void BM_ObjectDDL_mariadb(benchmark::State &state)
{
    objectDDLClient(state, Server::MariaDB);
}

BENCHMARK(BM_ObjectList_PostgreSQL_vs_psql)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ObjectList_MariaDB_vs_mariadb)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ObjectDDL_PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjectDDL_psql)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjectDDL_MariaDB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjectDDL_mariadb)->Unit(benchmark::kMillisecond)->UseRealTime();

void printRatio(const char *what, const QString &ours, const QString &theirs)
{
    if (!timings.contains(ours) || !timings.contains(theirs) || timings[theirs] <= 0)
        return;
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray average = load.open(QIODevice::ReadOnly) ? load.readLine().trimmed() : QByteArray("unknown");
    std::printf("%-42s ours / client = %.2f   (load %s)\n", what, timings[ours] / timings[theirs], average.constData());
}

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Core;
    program.Finish = [] {
        printRatio("object list, PostgreSQL 10,000 tables", QStringLiteral("list ours 0"),
                   QStringLiteral("list client 0"));
        printRatio("object list, MariaDB 10,000 tables", QStringLiteral("list ours 1"),
                   QStringLiteral("list client 1"));
        printRatio("column definitions, PostgreSQL 200 tables", QStringLiteral("ddl ours 0"),
                   QStringLiteral("ddl client 0"));
        printRatio("column definitions, MariaDB 200 tables", QStringLiteral("ddl ours 1"),
                   QStringLiteral("ddl client 1"));
        return 0;
    };
    // Closed before the application goes, also when a check stops the run.
    tabulix::bench::releaseBeforeTheApplication([] {
        for (Target &t : targets)
            t = Target();
    });
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
