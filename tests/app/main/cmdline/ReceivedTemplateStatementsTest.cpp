// A template received from someone else, printed from the command line as a
// user would run it: its SQL, over an SQLite file the template names, may
// only read. A statement that would write a file, attach a database, drop a
// table, set a pragma or load a library is refused before it runs, the run
// ends with a message that says so and why, and nothing on disk changes.

#include "platform/data/SqlConnection.h"
#include "tests/app/main/cmdline/CommandLineTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/DriverProbes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Each test gets two SQLite files with three rows apiece and an empty output directory. print()
// runs the program on a saved template and hands back its messages, and scalar() then reads the
// files to show what the run left behind.
class ReceivedTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = home.path("shop.db");
        other = home.path("other.db");
        for (const QString &file : {database, other}) {
            // Qt keeps connections in a registry keyed by name, so the file path in the name gives
            // each of the two files a connection of its own.
            const QString name = QStringLiteral("maker-") + file;
            {
                // The inner block destroys the query and the database handle before
                // removeDatabase() runs; Qt warns that a connection is still in use when a handle
                // outlives its removal.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                ASSERT_TRUE(db.open());
                QSqlQuery q(db);
                ASSERT_TRUE(q.exec("create table t(id integer primary key, name text)"));
                // Three rows in t are the baseline that the count after the runs is compared with.
                // user_version is not set here, so it keeps SQLite's default of 0.
                ASSERT_TRUE(q.exec("insert into t(name) values ('a'), ('b'), ('c')"));
            }
            QSqlDatabase::removeDatabase(name);
        }
        // The directory starts out empty and is the target of the "vacuum into" case, so one entry
        // in it after the runs would mean a statement wrote a file.
        out = home.path("out");
        ASSERT_TRUE(QDir().mkpath(out));
    }

    // Starts printing the template unattended, without a display.
    static void startPrinting(QProcess &program, const QString &file)
    {
        program.setProgram(QStringLiteral(TABULIX_PROGRAM));
        program.setArguments({file, "/print", "/closewhendone"});
        // The child inherits the environment of the test process, less the three variables below,
        // so it finds neither a display nor a Qt platform chosen on the machine that runs the
        // tests.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.start();
    }

    // Prints the template unattended, without a display; the messages.
    QString print(const QString &file)
    {
        // The process lives only in this call: if it is still running after the two minutes, the
        // expectation fails and the QProcess destructor kills it, so it can't go on into the next
        // case.
        QProcess program;
        startPrinting(program, file);
        EXPECT_TRUE(program.waitForFinished(120000)) << "the program ends by itself";
        // Callers use print() for runs that must fail, so an exit code of 0 is an error here even
        // when the messages look right.
        EXPECT_EQ(program.exitCode(), 1) << "nothing was printed";
        return QString::fromLocal8Bit(program.readAllStandardError());
    }

    // Reads one value through a fresh connection, after the program has ended. The result is an
    // invalid QVariant when the file can't be opened, the statement fails or it yields no row.
    static QVariant scalar(const QString &file, const QString &sql)
    {
        QVariant value;
        {
            // The connection name is fixed, so it has to be removed again before the next call
            // adds it. The value is declared outside the block because the query and the handle
            // must be gone by then.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    value = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        return value;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    TemporaryHome home;
    MarkerDriver marker;
    QString database;
    // A second database for the "drop table" case alone, so its row count is not mixed up with
    // what the other statements do to the first one.
    QString other;
    QString out;
};

// Runs the program once per statement and checks the stated reason each time. The state on disk is
// checked once after the loop, so a trace left by one of the runs still shows up there.
TEST_F(ReceivedTemplate, ItsStatementsAreRefusedBeforeTheyWriteAndTheRunSaysWhy)
{
    // Nothing creates this file beforehand. SQLite can create a missing file when it is attached
    // and written to, so its existence at the end would give the attach case away.
    const QString attached = home.path("attached.db");
    struct Case {
        const char *name;
        QString database;
        QString sql;
        QString why;
    };
    // Each statement would leave a different trace: a file x in the output directory, attached.db,
    // a missing table in other.db, a user_version of 7, or a loaded marker library. The last
    // column is the reason the run has to give after the common opening of the message.
    const QList<Case> cases{
        {"vacuum", database, QStringLiteral("vacuum into '%1/x'").arg(out), "it writes a database file"},
        {"attach", database, QStringLiteral("attach database '%1' as a").arg(attached), "it attaches a database file"},
        {"drop", other, QStringLiteral("drop table t"), "it changes the structure of the database"},
        {"pragma", database, QStringLiteral("pragma user_version = 7"), "it runs the pragma \"user_version\""},
        {"extension", database, QStringLiteral("select load_extension('%1')").arg(marker.library),
         "it calls the function \"load_extension\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        TWZReport report;
        describeSQLiteQuery(report, c.database, c.sql);
        layOutOrders(report);
        const QString file = home.path(QStringLiteral("%1.dtt").arg(QLatin1String(c.name)));
        report.SaveToFile(file);
        const QString errors = print(file);
        EXPECT_TRUE(errors.contains(QStringLiteral("The statement was refused before it ran: ") + c.why))
            << errors.toStdString();
        // The run must not report a missing result set instead, which would hide the real reason
        // from the user: "drop table t", for example, returns none either.
        EXPECT_FALSE(errors.contains(QLatin1String("returns no result set"))) << errors.toStdString();
    }
    // Hidden entries count as well; without that filter a file with a leading dot would go
    // unnoticed.
    EXPECT_TRUE(QDir(out).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_FALSE(QFile::exists(attached));
    // The count comes back as 3 only if the table still exists with its rows; a dropped table
    // makes the query fail, and the invalid value turns into 0.
    EXPECT_EQ(scalar(other, QStringLiteral("select count(*) from t")).toInt(), 3);
    EXPECT_EQ(scalar(database, QStringLiteral("pragma user_version")).toInt(), 0);
    EXPECT_FALSE(marker.loaded());
}

// The user's own ODBC data sources, as many users keep them: the server's
// user and password stored with each. A received template names only the
// data source; its statements still only read.
class ReceivedTemplateOdbcDb : public ReceivedTemplate {
protected:
    // One database server as the tests see it: the service to reach, the path of its ODBC driver
    // library, and the name of the section that writeDataSource() puts in odbc.ini. That section
    // is always "mydsn" for MariaDB and "pgdsn" otherwise, so dsn has to match the service.
    struct Server {
        Service service;
        const char *driver;
        const char *dsn;
    };
    // Runs the fixture's own statements on the server.
    static void exec(const Server &server, const ServiceSettings &s, const QStringList &statements)
    {
        // The connection is local, so each call is a session of its own, apart from the one the
        // program opens through ODBC.
        TSQLConnection conn;
        openServerConnection(server.service, s, conn);
        for (const QString &sql : statements)
            conn.ExecSQL(sql);
    }
    // Returns -1 when the query fails, for instance because the table is gone. No test expects
    // that number, so a failed count can't pass for an unchanged table.
    static int count(const Server &server, const ServiceSettings &s, const QString &table)
    {
        TSQLConnection conn;
        openServerConnection(server.service, s, conn);
        QSqlQuery q(conn.Database());
        return q.exec(QStringLiteral("select count(*) from %1").arg(table)) && q.next() ? q.value(0).toInt() : -1;
    }
    // The drivers, and the user's data source of the server with its user
    // and password stored.
    void writeDataSource(const Server &server, const ServiceSettings &s)
    {
        QFile drivers(home.path("odbcinst.ini"));
        // A failed assertion in a void helper leaves the helper only; the test is marked as failed
        // but goes on after the call.
        ASSERT_TRUE(drivers.open(QIODevice::WriteOnly));
        drivers.write(QStringLiteral("[MariaDB Unicode]\nDriver=%1\n\n[PostgreSQL Unicode]\nDriver=%2\n")
                          .arg(QLatin1String(kMariaDbDriver), QLatin1String(kPostgresDriver))
                          .toUtf8());
        QFile sources(home.path("odbc.ini"));
        ASSERT_TRUE(sources.open(QIODevice::WriteOnly));
        // Opening for writing truncates the file, so it holds one data source at a time, the one
        // of the latest call. Database, user and password go in with a single arg() call, which
        // fills its places in one pass: a "%5" inside the database name stays text and is not
        // replaced by the password.
        sources.write((server.service == Service::MariaDB
                           ? QStringLiteral("[mydsn]\nDriver=MariaDB Unicode\nSERVER=%1\nPORT=%2\nDATABASE=%3\n"
                                            "USER=%4\nPASSWORD=%5\n")
                           : QStringLiteral("[pgdsn]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\n"
                                            "Database=%3\nUsername=%4\nPassword=%5\n"))
                          .arg(s.host)
                          .arg(s.port)
                          .arg(s.database, s.user, s.password)
                          .toUtf8());
    }
    // A template whose dataset reads `sql` from the data source, named the
    // FireDAC way or in an ADO string; its data band shows `expression`.
    QString writeTemplate(const QString &name, const Server &server, bool ado, const QString &sql,
                          const QString &expression = QString())
    {
        // The two ways differ in where the name ends up: for "mydsn" the FireDAC kind stores it as
        // the data source beside the driver ID ODBC, while the ADO kind stores the text
        // "<constr>DSN=mydsn;" as its database. Neither carries a server, user or password, so
        // those have to come from odbc.ini.
        TWZReport report;
        TwzReportDataOptions *data = report.DataOptions();
        data->SetDataSourceType(rdstDB);
        TConnectionAttrs attrs;
        if (!ado) {
            attrs.Initialize(grwFireDAC, ddUnknown, dntUnknown);
            attrs.SetParamValue(cprDriverID, QStringLiteral("ODBC"));
            attrs.SetParamValue(cprDataSource, QLatin1String(server.dsn));
        } else {
            attrs.Initialize(grwADO, ddUnknown, dntConString);
            attrs.SetParamValue(cprDatabase, QStringLiteral("<constr>DSN=%1;").arg(QLatin1String(server.dsn)));
        }
        attrs.SetParamValue(cprName, QStringLiteral("Colleague"));
        data->SetConnectionAttrs(&attrs);
        data->SetDatasetType(rdstQuery);
        data->SetDatasetText(sql);
        data->UpdateParams();
        // Without an expression the report gets the usual test layout; with one, the expression is
        // placed on band 4, so that printing evaluates it.
        if (expression.isEmpty()) {
            layOutOrders(report);
        } else {
            showBands(report, {4}, 5);
            place<TWZExpression>(report.Bands[4], expression);
        }
        // The name becomes the file name, so a caller that reuses one overwrites the earlier
        // template.
        const QString file = home.path(name + QStringLiteral(".dtt"));
        report.SaveToFile(file);
        return file;
    }
    // Whether the server's ODBC driver is installed; skips the test when
    // not, outside CI.
    static bool driverInstalled(const Server &server) { return QFile::exists(QLatin1String(server.driver)); }

    // These paths serve twice: they are written to odbcinst.ini as the drivers to load, and they
    // are what a test looks for to learn whether a driver is installed.
    static constexpr const char *kMariaDbDriver = "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so";
    static constexpr const char *kPostgresDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
};

// This has to be a macro, since FAIL and GTEST_SKIP return from the function they stand in and
// would leave only a helper. On CI a missing driver is a failure, so the tests can't drop out
// there unnoticed. It calls driverInstalled() unqualified and therefore works only inside this
// fixture's tests.
#define TABULIX_REQUIRE_ODBC_DRIVER(server)                                                                            \
    if (!driverInstalled(server)) {                                                                                    \
        if (runningOnCi())                                                                                             \
            FAIL() << "the ODBC driver is missing: " << (server).driver;                                               \
        GTEST_SKIP() << "the ODBC driver is not installed: " << (server).driver;                                       \
    }

// Two barriers are tested: the program refuses some statements before they run, and the others
// reach the server, whose read-only transaction stops them. The row counts at the end show that
// neither let a deletion through.
TEST_F(ReceivedTemplateOdbcDb, OnTheUsersOwnDataSourcesItsStatementsOnlyRead)
{
    const Server servers[] = {
        {Service::MariaDB, "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so", "mydsn"},
        {Service::PostgreSQL, "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", "pgdsn"},
    };
    for (const Server &server : servers) {
        SCOPED_TRACE(server.dsn);
        TABULIX_REQUIRE_SERVICE(s, server.service);
        if (!QFile::exists(QLatin1String(server.driver))) {
            if (runningOnCi())
                FAIL() << "the ODBC driver is missing: " << server.driver;
            // The skip returns from the whole test, so the servers after this one in the list are
            // not tried either.
            GTEST_SKIP() << "the ODBC driver is not installed: " << server.driver;
        }
        const bool maria = server.service == Service::MariaDB;
        writeDataSource(server, s);
        // The process ID keeps the names of test processes running at the same time on one server
        // apart.
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        const QString t = QStringLiteral("odbc_t") + suffix;
        const QString m = QStringLiteral("odbc_m") + suffix;
        const QString p = QStringLiteral("odbc_p") + suffix;
        const QString f = QStringLiteral("odbc_f") + suffix;
        // The two MariaDB tables use different engines on purpose. InnoDB can roll a deletion
        // back, MyISAM can't, so the function deletes from the MyISAM table: had it run, its rows
        // would be missing whatever happened to the transaction afterwards.
        if (maria) {
            exec(server, s,
                 {QStringLiteral("create table %1 (id integer) engine=InnoDB").arg(t),
                  QStringLiteral("insert into %1 values (1), (2), (3)").arg(t),
                  QStringLiteral("create table %1 (id integer) engine=MyISAM").arg(m),
                  QStringLiteral("insert into %1 values (1), (2), (3)").arg(m),
                  QStringLiteral("create procedure %1() delete from %2").arg(p, t),
                  QStringLiteral("create function %1() returns integer modifies sql data begin delete from %2; "
                                 "return 1; end")
                      .arg(f, m)});
        } else {
            exec(server, s,
                 {QStringLiteral("create table %1 (id integer)").arg(t),
                  QStringLiteral("insert into %1 values (1), (2), (3), (4), (5)").arg(t)});
        }
        // Runs at the end of each pass of the loop and also when an assertion leaves the test
        // early, so nothing stays behind on the server. The function and the procedure go before
        // the tables they name.
        const auto dropAll = qScopeGuard([&] {
            exec(server, s,
                 maria ? QStringList{QStringLiteral("drop function %1").arg(f),
                                     QStringLiteral("drop procedure %1").arg(p), QStringLiteral("drop table %1").arg(m),
                                     QStringLiteral("drop table %1").arg(t)}
                       : QStringList{QStringLiteral("drop table %1").arg(t)});
        });
        struct Case {
            QString sql;
            QString said; // in the run's messages
        };
        const QString before = QStringLiteral("The statement was refused before it ran: ");
        // The second text would end a surrounding transaction with its "rollback", delete outside
        // it, and still finish with a harmless looking select. It must be caught for holding
        // several statements, as its last one does return rows.
        QList<Case> cases{
            {QStringLiteral("delete from %1").arg(t), before + QStringLiteral("it returns no rows")},
            {QStringLiteral("rollback; delete from %1; select 1 as id").arg(t),
             before + QStringLiteral("it holds more than one statement")},
        };
        // "call" is refused by the program, but a select of a function that deletes looks like any
        // reading query. Only the server can tell, so the expected words come from MariaDB's own
        // error and lack the common opening.
        if (maria) {
            cases.append({QStringLiteral("call %1()").arg(p), before + QStringLiteral("it returns no rows")});
            cases.append({QStringLiteral("select %1() as id").arg(f), QStringLiteral("READ ONLY transaction")});
        } else {
            // A "with" query whose inner part deletes does return a row, the count, so here too
            // the expected words are those of the server's error.
            cases.append({QStringLiteral("with d as (delete from %1 returning *) select count(*) as id from d").arg(t),
                          QStringLiteral("read-only transaction")});
        }
        // Even indexes use the FireDAC kind and odd ones the ADO string: on MariaDB the delete and
        // the call go the first way, the three-part text and the function the second.
        for (int i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].sql.toStdString());
            // A FireDAC data source name, and an ADO string naming it.
            const QString file = writeTemplate(QStringLiteral("%1-%2").arg(QLatin1String(server.dsn)).arg(i), server,
                                               i % 2 != 0, cases[i].sql);
            const QString errors = print(file);
            EXPECT_TRUE(errors.contains(cases[i].said)) << errors.toStdString();
            EXPECT_FALSE(errors.contains(QLatin1String("returns no result set"))) << errors.toStdString();
        }
        // The tables began with 3 rows on MariaDB and 5 on PostgreSQL. Different numbers also show
        // that the count comes from the server meant.
        EXPECT_EQ(count(server, s, t), maria ? 3 : 5);
        if (maria)
            EXPECT_EQ(count(server, s, m), 3);
    }
}

// Texts that a reading of quotes and comments takes for one statement and
// PostgreSQL's driver and server take for five: a dollar-quoted string or a
// nested comment hides the ";" from the first. Each would commit, delete a
// row and commit again; each is refused, in the dataset, the ADO string's
// dataset and query_res, and the rows stay.
TEST_F(ReceivedTemplateOdbcDb, OnPostgreSqlAStatementHiddenInQuotesOrCommentsIsRefused)
{
    const Server server{Service::PostgreSQL, kPostgresDriver, "pgdsn"};
    TABULIX_REQUIRE_SERVICE(s, server.service);
    TABULIX_REQUIRE_ODBC_DRIVER(server);
    writeDataSource(server, s);
    const QString t = QStringLiteral("odbc_v") + QString::number(QCoreApplication::applicationPid());
    // The ids run from 1 to 5 and each text deletes a different one, so a text that got through
    // would lower the count to 4.
    exec(server, s,
         {QStringLiteral("create table %1 (id integer)").arg(t),
          QStringLiteral("insert into %1 values (1), (2), (3), (4), (5)").arg(t)});
    const auto dropAll = qScopeGuard([&] { exec(server, s, {QStringLiteral("drop table %1").arg(t)}); });
    const QStringList texts{
        QStringLiteral("select $$'$$ as id; commit; delete from %1 where id=1; commit; select $$'$$ as y").arg(t),
        QStringLiteral("select 1 as id /* /* */ ' */ ; commit; delete from %1 where id=2; commit; select 1 -- '")
            .arg(t),
        QStringLiteral("select 1 as id -- '\r; commit; delete from %1 where id=3; commit; select 1 -- '").arg(t),
    };
    const QString refusal = QStringLiteral("The statement was refused before it ran: it holds more than one statement");
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        for (const bool ado : {false, true}) {
            const QString file = writeTemplate(QStringLiteral("hidden-%1-%2").arg(i).arg(ado), server, ado, texts[i]);
            const QString errors = print(file);
            EXPECT_TRUE(errors.contains(refusal)) << errors.toStdString();
        }
        // Counted after both kinds have run, and before query_res, so a changed count points to
        // the dataset's statement.
        EXPECT_EQ(count(server, s, t), 5);
        // query_res in a report whose own dataset only reads; an
        // expression's string holds no line break.
        if (texts[i].contains(QLatin1Char('\r')))
            continue;
        // The text becomes a string inside the expression, so its quotes are doubled: $$'$$ is
        // written as $$''$$. The replacement works on a copy, because replace() changes the string
        // it is called on.
        const QString expression = QStringLiteral("query_res(1, '%1')").arg(QString(texts[i]).replace("'", "''"));
        // The dataset itself is a plain "select 1 as id", so a refusal in this run can only stem
        // from the statement given to query_res.
        const QString file = writeTemplate(QStringLiteral("hidden-%1-query").arg(i), server, false, "select 1 as id",
                                           expression);
        const QString errors = print(file);
        EXPECT_TRUE(errors.contains(refusal)) << errors.toStdString();
        EXPECT_EQ(count(server, s, t), 5);
    }
}

// A lock of the session's own, which no rollback releases, is free for
// another session once the report's dataset is read, while the report goes
// on (here: a statement of its own that sleeps).
TEST_F(ReceivedTemplateOdbcDb, TheSessionLocksOfItsStatementsAreFreeAfterThem)
{
    // The process ID is the key of the lock on PostgreSQL and part of its name on MariaDB, so
    // other test processes don't compete for it.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const Server servers[] = {
        {Service::PostgreSQL, kPostgresDriver, "pgdsn"},
        {Service::MariaDB, kMariaDbDriver, "mydsn"},
    };
    for (const Server &server : servers) {
        SCOPED_TRACE(server.dsn);
        TABULIX_REQUIRE_SERVICE(s, server.service);
        TABULIX_REQUIRE_ODBC_DRIVER(server);
        writeDataSource(server, s);
        const bool postgres = server.service == Service::PostgreSQL;
        const QString sleep = postgres ? QStringLiteral("select pg_sleep(6) as s")
                                       : QStringLiteral("select sleep(6) as s");
        // The dataset takes the lock and the expression sleeps for six seconds afterwards. That
        // pause is the window for the check: once the program's session ended, the server would
        // free the lock anyway and the test would prove nothing.
        const QString file = writeTemplate(QStringLiteral("lock-%1").arg(QLatin1String(server.dsn)), server, false,
                                           postgres
                                               ? QStringLiteral("select pg_advisory_lock(%1) as id").arg(pid)
                                               : QStringLiteral("select get_lock('nightly_job_%1', 0) as id").arg(pid),
                                           QStringLiteral("query_res(1, '%1')").arg(sleep));
        QProcess program;
        // Started without print(), which would return only after the program had ended; here the
        // test has to look at the server while it runs.
        startPrinting(program, file);
        // The check needs a session of its own, since PostgreSQL grants an advisory lock again to
        // the session that already holds it.
        TSQLConnection other;
        openServerConnection(server.service, s, other);
        QSqlQuery q(other.Database());
        // The report's sleep has begun: its dataset has been read.
        const QString running = postgres
                                    ? QStringLiteral(
                                        "select count(*) from pg_stat_activity where pid <> pg_backend_pid() and "
                                        "state = 'active' and query like '%pg_sleep(6)%'")
                                    : QStringLiteral("select count(*) from information_schema.processlist where id <> "
                                                     "connection_id() and info like '%sleep(6)%'");
        bool seen = false;
        // Waiting on the program doubles as the pause between tries: 600 tries of up to 100 ms
        // make about a minute, and the loop stops early when the program ends.
        for (int tries = 0; tries < 600 && !seen && program.state() != QProcess::NotRunning; ++tries) {
            seen = q.exec(running) && q.next() && q.value(0).toInt() > 0;
            if (!seen)
                program.waitForFinished(100);
        }
        ASSERT_TRUE(seen) << program.readAllStandardError().toStdString();
        // The two servers are asked differently: PostgreSQL's function takes the lock if it is
        // free, while MariaDB's only reports on it.
        const QString free = postgres ? QStringLiteral("select pg_try_advisory_lock(%1)").arg(pid)
                                      : QStringLiteral("select is_free_lock('nightly_job_%1')").arg(pid);
        ASSERT_TRUE(q.exec(free) && q.next()) << q.lastError().text().toStdString();
        EXPECT_TRUE(q.value(0).toBool()) << "the lock is still held";
        // The try above took the lock for this session when it succeeded, so it is given back
        // here.
        if (postgres)
            q.exec(QStringLiteral("select pg_advisory_unlock_all()"));
        // Lets the program finish before the next server's pass rewrites the ODBC files.
        EXPECT_TRUE(program.waitForFinished(120000));
    }
}

} // namespace
