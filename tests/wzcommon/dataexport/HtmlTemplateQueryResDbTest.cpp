// query_res in a received HTML export template, on a source read from the
// user's Firebird database and from servers reached through ODBC: the value
// is read, and what a procedure or function would write there (in an
// autonomous transaction too, or in a MyISAM table) is stopped, the rows
// kept.

#include "ExportTestSupport.h"

#include "platform/data/SqlDataSet.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/dataexport/wzExportHTML.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// One way of reaching a server. With `odbc` set, the source connection goes through the ODBC
// driver library; otherwise it is opened like the fixture's writing connection. `name` is what
// test output and the generated test names show.
struct Road {
    const char *name;
    Service service;
    bool odbc;
};

// Adding a server here also means adding a case to the switch that creates its tables and to the
// choice of the writing query in the test.
const Road kRoads[] = {
    {"Firebird", Service::Firebird, false},
    {"PostgreSQLOdbc", Service::PostgreSQL, true},
    {"MariaDBOdbc", Service::MariaDB, true},
};

// GoogleTest finds this by argument-dependent lookup, so a failing parameter prints as its name
// rather than as the bytes of the struct.
void PrintTo(const Road &r, std::ostream *os)
{
    *os << r.name;
}

// The order matters: the test takes index 0 for PostgreSQL and index 1 for the rest.
const char *const kOdbcDrivers[] = {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so",
                                    "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so"};

class HtmlTemplateQueryResDb : public testing::TestWithParam<Road> {
protected:
    // The fixture's own connection, which writes.
    static void openOwn(TSQLConnection &conn, const ServiceSettings &s, Service service)
    {
        openServerConnection(service, s, conn);
    }
    static void run(TSQLConnection &conn, const QString &sql)
    {
        // Firebird statements are wrapped in a transaction of their own and committed at once,
        // because a table or row left uncommitted would be invisible to the separate source
        // connection. The other servers get the statement without an explicit transaction.
        if (conn.DriverName() == QLatin1String("QIBASE")) {
            conn.StartTransaction();
            conn.ExecSQL(sql);
            conn.Commit();
        } else {
            conn.ExecSQL(sql);
        }
    }
    static int count(TSQLConnection &conn, const QString &table)
    {
        // A new query for each call reads the rows as they stand now, through the connection it is
        // given and not through the one the export used.
        TSQLQuery q;
        q.SetConnection(&conn);
        q.SetSQL(QStringLiteral("select count(*) from %1").arg(table));
        q.Open();
        const int n = q.Fields(0)->AsInteger();
        q.Close();
        return n;
    }
};

} // namespace

TEST_P(HtmlTemplateQueryResDb, WhatTheTemplatesQueryWouldWriteIsStoppedAndTheRowsStay)
{
    const Road road = GetParam();
    TABULIX_REQUIRE_SERVICE(s, road.service);
    // For Firebird this picks the second path too, but it is then not looked at, since `odbc` is
    // false there.
    const char *driver = road.service == Service::PostgreSQL ? kOdbcDrivers[0] : kOdbcDrivers[1];
    if (road.odbc && !QFile::exists(QLatin1String(driver))) {
        // On CI a missing driver fails the test, so that the ODBC roads cannot drop out unnoticed;
        // elsewhere it only skips.
        if (runningOnCi())
            FAIL() << "the ODBC driver is missing: " << driver;
        GTEST_SKIP() << "the ODBC driver is not installed: " << driver;
    }
    TSQLConnection own;
    openOwn(own, s, road.service);
    // The process id in the names keeps test processes that share a server from using each other's
    // tables.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString table = QStringLiteral("qres_t") + suffix;
    const QString side = QStringLiteral("qres_m") + suffix;
    const QString writer = QStringLiteral("qres_w") + suffix;
    // The table read, a second one to write to, and the writer: a selectable
    // procedure writing in an autonomous transaction, a function deleting
    // rows, a function writing a table that has no transactions.
    QStringList drops;
    switch (road.service) {
    case Service::Firebird:
        run(own, QStringLiteral("create table %1 (id integer)").arg(table));
        run(own, QStringLiteral("insert into %1 select 1 from rdb$database union all select 2 from rdb$database "
                                "union all select 3 from rdb$database")
                     .arg(table));
        // `suspend` makes the procedure selectable. The delete commits apart from the caller's
        // transaction, so rolling back the caller would not bring the rows back.
        run(own, QStringLiteral("create procedure %1 returns (n integer) as begin in autonomous transaction do "
                                "delete from %2; n = 1; suspend; end")
                     .arg(writer, table));
        // The procedure goes first, because Firebird refuses to drop a table that a procedure
        // still depends on.
        drops << QStringLiteral("drop procedure %1").arg(writer) << QStringLiteral("drop table %1").arg(table);
        break;
    case Service::PostgreSQL:
        run(own, QStringLiteral("create table %1 (id integer)").arg(table));
        run(own, QStringLiteral("insert into %1 values (1), (2), (3)").arg(table));
        // The function deletes first and returns the result of its last statement, so a plain
        // select on it would yield 1 while emptying the table.
        run(own, QStringLiteral("create function %1() returns table (n integer) language sql as "
                                "'delete from %2; select 1'")
                     .arg(writer, table));
        drops << QStringLiteral("drop function %1").arg(writer) << QStringLiteral("drop table %1").arg(table);
        break;
    case Service::MariaDB:
        run(own, QStringLiteral("create table %1 (id integer) engine=InnoDB").arg(table));
        run(own, QStringLiteral("insert into %1 values (1), (2), (3)").arg(table));
        // MyISAM has no transactions, so a delete that ran here could not be rolled back; it has
        // to be refused before it starts.
        run(own, QStringLiteral("create table %1 (id integer) engine=MyISAM").arg(side));
        run(own, QStringLiteral("insert into %1 values (1), (2), (3)").arg(side));
        run(own, QStringLiteral("create function %1() returns integer modifies sql data begin delete from %2; "
                                "return 1; end")
                     .arg(writer, side));
        drops << QStringLiteral("drop function %1").arg(writer) << QStringLiteral("drop table %1").arg(table)
              << QStringLiteral("drop table %1").arg(side);
        break;
    }
    // Declared before `source` and `rows`, so on an early return those two are destroyed first and
    // the drops run after them, while `own` still exists.
    const auto cleanUp = qScopeGuard([&] {
        for (const QString &drop : std::as_const(drops))
            run(own, drop);
    });

    // The user's data source, read as an export reads it.
    TSQLConnection source;
    // The two drivers name their connection keywords differently, for example Servername and
    // Username against SERVER and USER.
    if (road.odbc) {
        source.SetDriverName(QStringLiteral("QODBC"));
        source.DatabaseName = road.service == Service::PostgreSQL
                                  ? QStringLiteral(
                                        "DRIVER=%1;Servername=%2;Port=%3;Database=%4;Username=%5;Password=%6")
                                        .arg(QLatin1String(driver), s.host)
                                        .arg(s.port)
                                        .arg(s.database, s.user, s.password)
                                  : QStringLiteral("DRIVER=%1;SERVER=%2;PORT=%3;DATABASE=%4;USER=%5;PASSWORD=%6")
                                        .arg(QLatin1String(driver), s.host)
                                        .arg(s.port)
                                        .arg(s.database, s.user, s.password);
        source.Open();
    } else {
        openOwn(source, s, road.service);
    }
    TSQLQuery rows;
    rows.SetConnection(&source);
    rows.SetSQL(QStringLiteral("select id from %1 order by id").arg(table));
    rows.Open();

    // Each server calls its writer in its own way: a Firebird procedure without parentheses, a
    // PostgreSQL table function with them, and a MariaDB function as a value in the select list.
    const QString writing = road.service == Service::Firebird     ? QStringLiteral("select n from %1").arg(writer)
                            : road.service == Service::PostgreSQL ? QStringLiteral("select n from %1()").arg(writer)
                                                                  : QStringLiteral("select %1() as n").arg(writer);
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("received.html"));
    {
        QFile f(templ);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first paragraph shows that an ordinary query is answered, the second asks for the
        // writing one. `%2` stands inside single quotes, so `writing` must not contain any.
        f.write(QStringLiteral("<p>[<!-- vez_expr(query_res(1, 'select count(*) from %1')) -->]</p>"
                               "<p>[<!-- vez_expr(query_res(1, '%2')) -->]</p>")
                    .arg(table, writing)
                    .toUtf8());
    }
    TWZExport2HTML e;
    e.SetSrcDataset(&rows);
    e.SetTemplate(templ);
    QString target = dir.filePath(QStringLiteral("out.html"));
    e.ExportToFile(target);
    const QString out = QString::fromUtf8(readFile(target));
    // Closing the reader before counting and dropping ends its hold on the tables; a drop could
    // otherwise wait for its open transaction.
    rows.Close();
    source.Close();

    EXPECT_TRUE(out.startsWith(QLatin1String("<p>[3]</p>"))) << out.toStdString();
    // The server's own reason stands where the value would.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("<p>\\[Calculation error: [^<]*read.only transaction"),
                                                QRegularExpression::CaseInsensitiveOption)))
        << out.toStdString();
    // The count is taken on the writing connection after the export. The 3 in the output was read
    // before the second query ran and so does not show that the rows survived.
    EXPECT_EQ(count(own, table), 3);
    // The MariaDB function deletes from the MyISAM table, so the count of the first table says
    // nothing about it.
    if (road.service == Service::MariaDB)
        EXPECT_EQ(count(own, side), 3);
}

INSTANTIATE_TEST_SUITE_P(Roads, HtmlTemplateQueryResDb, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road> &info) { return std::string(info.param.name); });
