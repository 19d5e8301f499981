// Object lists, database lists and table columns against the test servers,
// compared with what the servers' own clients read from their catalogues.

#include "wzcommon/dataaccess/WZTblUtilsDatabaseList.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dialects/WZTblUtilsColumns.h"
#include "wzcommon/dialects/WZTblUtilsObjectList.h"
#include "wzcommon/dialects/wzUtils_FB.h"
#include "wzcommon/dialects/wzUtils_MySQL.h"
#include "wzcommon/dialects/wzUtils_PGSQL.h"
#include "wzcommon/foundation/wzColDefs.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/StringList.h"
#include "tests/support/ServerClients.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// "name|owner|type bits|object id" of every listed object, sorted.
QStringList described(const TStringList &list)
{
    QStringList rows;
    for (qsizetype i = 0; i < list.Count(); ++i) {
        // The cast needs a list filled with attributes. A list read without them has null objects,
        // as the bare list further down shows, and could not be described.
        const auto *a = static_cast<const TDBObjectAttrs *>(list.Objects(i));
        // The two-string arg fills %1 and %2 in one pass; the calls after it fill %3 and %4. The
        // foreign table of the fixture reads "ol49.feed|ol49|4|" followed by its object id.
        rows << QStringLiteral("%1|%2|%3|%4").arg(list[i], a->ObjectOwner).arg(a->ObjectType).arg(a->ObjectID);
    }
    rows.sort();
    return rows;
}

QStringList sorted(QStringList rows)
{
    for (QString &row : rows)
        row = row.trimmed();
    rows.sort();
    return rows;
}

QStringList firebirdRows(const ServiceSettings &s, const QString &query)
{
    QStringList rows;
    for (const QString &line :
         runClient(Service::Firebird, s, QStringLiteral("SET HEADING OFF;\n") + query).out.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            rows << line.trimmed();
    }
    return rows;
}

// Order matters in this script. Extension, foreign server and foreign table are made first, under
// the account that runs the script; SET ROLE then hands over, so the ordinary tables and the view
// belong to tabulix. The schema is already authorized to that role, which lets it create there.
// The leading drops clear what a broken-off run left behind. "My Table" needs quotes for its space
// and capitals; parted and parted_2024 have the relation kinds p and r.
const char kPgFixture[] = R"(DROP SCHEMA IF EXISTS ol49 CASCADE;
DROP SERVER IF EXISTS ol49_files CASCADE;
CREATE EXTENSION IF NOT EXISTS file_fdw;
CREATE SERVER ol49_files FOREIGN DATA WRAPPER file_fdw;
CREATE SCHEMA ol49 AUTHORIZATION tabulix;
CREATE FOREIGN TABLE ol49.feed (a integer) SERVER ol49_files OPTIONS (filename '/dev/null');
GRANT ALL ON ol49.feed TO tabulix;
SET ROLE tabulix;
CREATE TABLE ol49."My Table" (id integer NOT NULL, "Name" varchar(20) DEFAULT 'x');
CREATE TABLE ol49.plain (id integer);
CREATE VIEW ol49.plain_v AS SELECT id FROM ol49.plain;
CREATE TABLE ol49.parted (id integer, at date) PARTITION BY RANGE (at);
CREATE TABLE ol49.parted_2024 PARTITION OF ol49.parted FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');
)";

// The catalogue as psql reads it, in the form of described().
QStringList pgCatalogue(const ServiceSettings &s, bool system)
{
    // The type is a sum of bits: 1 for a system schema, 2 for a view, 4 for a foreign table. A
    // view in pg_catalog gives 3, ol49.plain_v gives 2, ol49.plain and the partitioned table 0.
    // QString::arg leaves the doubled percent signs as they are, and LIKE matches two wildcards in
    // a row like one. With system set, %1 is replaced by nothing and the schema filter goes away.
    return sorted(clientRows(
        Service::PostgreSQL, s,
        QStringLiteral(
            "SELECT n.nspname || '.' || c.relname || '|' || n.nspname || '|' || "
            "((CASE WHEN n.nspname IN ('pg_catalog', 'information_schema') THEN 1 ELSE 0 END) + "
            "(CASE c.relkind WHEN 'v' THEN 2 WHEN 'f' THEN 4 ELSE 0 END)) || '|' || c.oid "
            "FROM pg_class c, pg_namespace n WHERE n.oid = c.relnamespace AND c.relkind IN ('r', 'v', 'f', 'p') "
            "AND n.nspname NOT LIKE 'pg_toast%%' AND n.nspname NOT LIKE 'pg_temp%%' %1;")
            .arg(system ? QString() : QStringLiteral("AND n.nspname NOT IN ('pg_catalog', 'information_schema')"))));
}

// The listed names as psql orders them: by schema, then name, in the
// server's order of names (upper case before lower case).
QStringList pgNamesInOrder(const ServiceSettings &s, bool system)
{
    // These rows do not go through sorted(), because their order is the thing under test.
    return clientRows(Service::PostgreSQL, s,
                      QStringLiteral("SELECT n.nspname || '.' || c.relname FROM pg_class c, pg_namespace n "
                                     "WHERE n.oid = c.relnamespace AND c.relkind IN ('r', 'v', 'f', 'p') "
                                     "AND n.nspname NOT LIKE 'pg_toast%%' AND n.nspname NOT LIKE 'pg_temp%%' %1 "
                                     "ORDER BY n.nspname, c.relname;")
                          .arg(system ? QString()
                                      : QStringLiteral("AND n.nspname NOT IN ('pg_catalog', 'information_schema')")));
}

TEST(DBObjectListDb, PostgreSQLListEqualsTheCatalogue)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    // The admin account runs this because creating the extension and a server on it takes rights
    // an ordinary login lacks.
    const ClientRun made = runClient(Service::PostgreSQL, settings, QString::fromUtf8(kPgFixture),
                                     ClientAccount::Admin);
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    TSQLConnection conn;
    openServerConnection(Service::PostgreSQL, settings, conn);

    for (const bool system : {false, true}) {
        TStringList list;
        QString user;
        const int n = GetDBObjectList(list, system, true, false, false, grwFireDAC, false, ddPGSQL, QString(),
                                      QString(), user, &conn);
        EXPECT_EQ(n, int(list.Count()));
        EXPECT_EQ(user.toStdString(), settings.user.toStdString());
        EXPECT_EQ(described(list).join(u'\n').toStdString(), pgCatalogue(settings, system).join(u'\n').toStdString());
        // described() sorts its rows, so this second comparison is the one that catches a wrong
        // order.
        EXPECT_EQ(list.ToStringList().join(u'\n').toStdString(),
                  pgNamesInOrder(settings, system).join(u'\n').toStdString());
        // Partitioned tables and their partitions, the foreign table and the
        // name that needs quotes are all there.
        for (const char *name : {"ol49.My Table", "ol49.parted", "ol49.parted_2024", "ol49.feed", "ol49.plain_v"})
            EXPECT_GE(list.IndexOf(QString::fromLatin1(name)), 0) << name;
    }

    // Without attributes the names stand alone.
    TStringList bare;
    // The preset value shows whether the call writes to user: without attributes it has to stay as
    // it was.
    QString user = QStringLiteral("someone");
    GetDBObjectList(bare, false, false, false, false, grwFireDAC, false, ddPGSQL, QString(), QString(), user, &conn);
    EXPECT_GT(bare.Count(), 4);
    EXPECT_EQ(bare.Objects(0), nullptr);
    EXPECT_EQ(user.toStdString(), "someone");

    // A connection the server dropped is an error, not an empty database.
    runClient(Service::PostgreSQL, settings,
              QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1' AND "
                             "pid <> pg_backend_pid();")
                  .arg(settings.user),
              ClientAccount::Admin);
    // The admin client has ended the other sessions of this login, the one behind conn included,
    // so the next statement on conn must fail. A list that came back empty without an exception
    // would look the same as a database with no tables.
    TStringList lost;
    EXPECT_THROW(GetDBObjectList(lost, false, true, false, false, grwFireDAC, false, ddPGSQL, QString(), QString(),
                                 user, &conn),
                 Exception);

    runClient(Service::PostgreSQL, settings,
              QStringLiteral("DROP SCHEMA ol49 CASCADE; DROP SERVER ol49_files CASCADE;"), ClientAccount::Admin);
}

TEST(DBObjectListDb, MariaDBListEqualsTheCatalogue)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::MariaDB);
    ASSERT_TRUE(
        runClient(Service::MariaDB, settings,
                  QStringLiteral("DROP VIEW IF EXISTS ol49_v; DROP TABLE IF EXISTS `ol49 table`, ol49_plain;\n"
                                 "CREATE TABLE `ol49 table` (id integer);\nCREATE TABLE ol49_plain (id integer);\n"
                                 "CREATE VIEW ol49_v AS SELECT id FROM ol49_plain;\n"))
            .ok());
    TSQLConnection conn;
    openServerConnection(Service::MariaDB, settings, conn);
    for (const bool system : {false, true}) {
        TStringList list;
        QString user;
        GetDBObjectList(list, system, true, false, false, grwFireDAC, false, ddMYSQL, QString(), QString(), user,
                        &conn);
        // BASE TABLE gives 0, VIEW 2 and SYSTEM VIEW, the type of the information_schema tables, 1
        // + 2 = 3. Each row ends in a bar with nothing after it, so the list must carry an empty
        // object id for this server.
        const QStringList expected = sorted(
            clientRows(Service::MariaDB, settings,
                       QStringLiteral(
                           "SELECT CONCAT(TABLE_SCHEMA, '.', TABLE_NAME, '|', TABLE_SCHEMA, '|', "
                           "IF(TABLE_TYPE LIKE '%%SYSTEM%%', 1, 0) + IF(TABLE_TYPE LIKE '%%VIEW%%', 2, 0), '|') FROM "
                           "information_schema.TABLES %1;")
                           .arg(system ? QString()
                                       : QStringLiteral("WHERE TABLE_SCHEMA NOT IN ('sys', 'information_schema', "
                                                        "'performance_schema')"))));
        EXPECT_EQ(described(list).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        EXPECT_GE(list.IndexOf(settings.database + QStringLiteral(".ol49 table")), 0);
        // One line checks both turns: the catalogue's own table has to be listed with system set
        // and missing without it.
        EXPECT_EQ(system, list.IndexOf(QStringLiteral("information_schema.TABLES")) >= 0);
    }
    runClient(Service::MariaDB, settings, QStringLiteral("DROP VIEW ol49_v; DROP TABLE `ol49 table`, ol49_plain;"));
}

TEST(DBObjectListDb, FirebirdListEqualsTheCatalogue)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::Firebird);
    // The result is not looked at: on a first run there is nothing to drop and the statements
    // fail. The view goes before the table it reads, because Firebird refuses to drop a table that
    // a view depends on.
    runClient(Service::Firebird, settings,
              QStringLiteral("DROP VIEW OL49_V;\nDROP TABLE OL49_PLAIN;\nDROP TABLE \"ol49 Mixed\";\n"));
    // Unquoted names are stored in upper case, while the quoted one keeps its case and its space.
    // The COMMIT makes the objects visible to the connection opened next.
    ASSERT_TRUE(
        runClient(Service::Firebird, settings,
                  QStringLiteral("CREATE TABLE OL49_PLAIN (ID integer);\nCREATE TABLE \"ol49 Mixed\" (ID integer);\n"
                                 "CREATE VIEW OL49_V AS SELECT ID FROM OL49_PLAIN;\nCOMMIT;\n"))
            .ok());
    TSQLConnection conn;
    openServerConnection(Service::Firebird, settings, conn);
    for (const bool system : {false, true}) {
        TStringList list;
        QString user;
        GetDBObjectList(list, system, true, false, false, grwFireDAC, false, ddFB, QString(), QString(), user, &conn);
        // Relation names come padded with blanks, so the trailing ones are cut. A null
        // RDB$SYSTEM_FLAG counts as a user object: IIF gives 0 for it, and the filter needs IS
        // NULL beside <> 1 since a comparison with null is never true. A view has RDB$VIEW_BLR and
        // gives 2, OL49_PLAIN gives 0.
        const QStringList expected = sorted(firebirdRows(
            settings,
            QStringLiteral("SELECT TRIM(TRAILING FROM RDB$RELATION_NAME) || '|' || TRIM(RDB$OWNER_NAME) || '|' || "
                           "(IIF(RDB$SYSTEM_FLAG = 1, 1, 0) + IIF(RDB$VIEW_BLR IS NULL, 0, 2)) || '|' FROM "
                           "RDB$RELATIONS %1;\n")
                .arg(system ? QString() : QStringLiteral("WHERE RDB$SYSTEM_FLAG <> 1 OR RDB$SYSTEM_FLAG IS NULL"))));
        EXPECT_EQ(described(list).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        EXPECT_GE(list.IndexOf(QStringLiteral("ol49 Mixed")), 0);
        EXPECT_EQ(system, list.IndexOf(QStringLiteral("RDB$RELATIONS")) >= 0);
    }
    // Closed before the drops, as Firebird can refuse them while another connection still uses the
    // objects.
    conn.Close();
    runClient(Service::Firebird, settings,
              QStringLiteral("DROP VIEW OL49_V;\nDROP TABLE OL49_PLAIN;\nDROP TABLE \"ol49 Mixed\";\n"));
}


// Puts each column on a line as name, full SQL type, data type number and size. Two column lists
// can then be compared as one text, and a mismatch prints both in full.
QString defsText(const TwzColDefs &defs)
{
    QStringList rows;
    for (int i = 0; i < defs.Count(); ++i) {
        const TwzColDef *d = defs.Items(i);
        rows << QStringLiteral("%1 %2 %3 %4").arg(d->Name(), d->SQLTypeFull()).arg(int(d->DataType())).arg(d->Size());
    }
    return rows.join(u'\n');
}

TEST(DBObjectDDLDb, ServerTablesAreReadByTheirDialectsReaders)
{
    // Each server gets the same three columns: a required id, a quoted mixed-case Name with a
    // default, and a decimal amount. The Firebird table is created as DDL49 but asked for as
    // ddl49, so the lookup has to find it across the difference in case.
    const struct {
        Service service;
        TDBDrv drv;
        const char *setup;
        const char *table;
        const char *drop;
    } servers[] = {
        {Service::PostgreSQL, ddPGSQL,
         "DROP TABLE IF EXISTS ddl49; CREATE TABLE ddl49 (id integer NOT NULL, \"Name\" varchar(20) DEFAULT 'x', "
         "amount numeric(10,2));",
         "ddl49", "DROP TABLE ddl49;"},
        {Service::MariaDB, ddMYSQL,
         "DROP TABLE IF EXISTS ddl49; CREATE TABLE ddl49 (id integer NOT NULL, `Name` varchar(20) DEFAULT 'x', "
         "amount decimal(10,2));",
         "ddl49", "DROP TABLE ddl49;"},
        {Service::Firebird, ddFB,
         "CREATE TABLE DDL49 (ID integer NOT NULL, \"Name\" varchar(20) DEFAULT 'x', AMOUNT numeric(10,2));\nCOMMIT;\n",
         "ddl49", "DROP TABLE DDL49;\n"},
    };
    for (const auto &server : servers) {
        // One missing server does not end the test everywhere: away from CI it is passed over and
        // the others still run, while on CI the gap is a failure.
        const auto settings = serviceSettings(server.service);
        if (!settings) {
            if (runningOnCi())
                FAIL() << "test server missing: " << serviceName(server.service).toStdString();
            continue;
        }
        // Firebird's setup has no conditional drop, so a left-over table is removed first and a
        // failure of that is ignored.
        if (server.drv == ddFB)
            runClient(server.service, *settings, QString::fromLatin1(server.drop));
        const ClientRun made = runClient(server.service, *settings, QString::fromLatin1(server.setup));
        ASSERT_TRUE(made.ok()) << made.err.toStdString() << made.out.toStdString();
        {
            // The inner block ends with the queries and the connection destroyed, before the
            // client drops the table.
            TSQLConnection conn;
            openServerConnection(server.service, *settings, conn);
            TSQLQuery query;
            query.SetConnection(&conn);

            // What the dialect's own reader gives, read on its own.
            TwzColDefs direct;
            // A query of its own keeps the direct read from touching the state of the one passed
            // to GetDBObjectDDL.
            TSQLQuery readerQuery;
            readerQuery.SetConnection(&conn);
            if (server.drv == ddPGSQL)
                PGGetColumnDefs(&readerQuery, QString(), QStringLiteral("ddl49"), QString(), &direct, false);
            else if (server.drv == ddMYSQL)
                MySQLGetColumnDefs(&readerQuery, QStringLiteral("ddl49"), QString(), QString(), QString(), nullptr,
                                   false, &direct);
            else
                FBGetColumnDefs(&readerQuery, QStringLiteral("DDL49"), &direct, nullptr);
            ASSERT_EQ(direct.Count(), 3) << serviceName(server.service).toStdString();

            TwzColDefs defs;
            QString quoted;
            GetDBObjectDDL(QString::fromLatin1(server.table), QString(), server.drv, &query, defs, quoted);
            EXPECT_EQ(defs.DBDrv(), server.drv);
            EXPECT_EQ(defsText(defs).toStdString(), defsText(direct).toStdString());
            EXPECT_TRUE(defs.Items(0)->Required());
            EXPECT_FALSE(defs.Items(1)->DefaultValue().isEmpty());

            // A query over the whole table finds the same columns, with the
            // data types the dataset's own fields have.
            TSQLQuery all;
            all.SetConnection(&conn);
            all.SetSQL(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(server.table));
            all.Open();
            TwzColDefs fromDataset;
            GetDatasetTableColumnDefs(&all, fromDataset);
            // No dialect was passed in, so it has to be found from the dataset itself.
            EXPECT_EQ(fromDataset.DBDrv(), server.drv);
            ASSERT_EQ(fromDataset.Count(), 3);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(fromDataset.Items(i)->SQLTypeFull().toStdString(),
                          direct.Items(i)->SQLTypeFull().toStdString());
                EXPECT_EQ(fromDataset.Items(i)->DataType(), all.FieldDefs()[i].DataType) << i;
            }
            all.Close();
        }
        runClient(server.service, *settings, QString::fromLatin1(server.drop));
    }
}

// Builds the parameters for calls that log in by themselves, from the same settings the test
// connection uses. The values go in as text, the port included, and the caller owns the result.
std::unique_ptr<TConnectionAttrs> serverAttrs(TDBDrv drv, const ServiceSettings &s)
{
    auto attrs = std::make_unique<TConnectionAttrs>();
    attrs->Initialize(grwFireDAC, drv, dntUnknown);
    attrs->SetParamValue(cprServer, s.host);
    attrs->SetParamValue(cprPort, QString::number(s.port));
    attrs->SetParamValue(cprDatabase, s.database);
    attrs->SetParamValue(cprUserName, s.user);
    attrs->SetParamValue(cprPassword, s.password);
    return attrs;
}

TEST(DatabaseListDb, ServersListTheirDatabasesOnAGivenQueryAndOnTheirOwnConnection)
{
    TABULIX_REQUIRE_SERVICE(pg, Service::PostgreSQL);
    TABULIX_REQUIRE_SERVICE(maria, Service::MariaDB);
    const struct {
        Service service;
        // A reference, so pg and maria have to outlive the array; both last to the end of the
        // test.
        const ServiceSettings &settings;
        TDBDrv drv;
        const char *clientQuery;
    } servers[] = {
        {Service::PostgreSQL, pg, ddPGSQL, "SELECT datname FROM pg_database;"},
        {Service::MariaDB, maria, ddMYSQL, "SHOW DATABASES;"},
    };
    for (const auto &server : servers) {
        const std::string expected = sorted(clientRows(server.service, server.settings,
                                                       QString::fromLatin1(server.clientQuery)))
                                         .join(u',')
                                         .toStdString();
        std::unique_ptr<TConnectionAttrs> attrs = serverAttrs(server.drv, server.settings);

        TSQLConnection conn;
        openServerConnection(server.service, server.settings, conn);
        TSQLQuery query;
        query.SetConnection(&conn);
        TStringList given;
        const int count = GetDatabaseList(given, server.drv, &query, {}, *attrs);
        EXPECT_EQ(count, given.Count());
        QStringList names = given.ToStringList();
        names.sort();
        EXPECT_EQ(names.join(u',').toStdString(), expected);

        TStringList own;
        // A null query makes the function connect by itself with attrs, and the count must be the
        // same as over the given connection.
        EXPECT_EQ(GetDatabaseList(own, server.drv, nullptr, {}, *attrs), int(given.Count()));
        names = own.ToStringList();
        names.sort();
        EXPECT_EQ(names.join(u',').toStdString(), expected);
        EXPECT_GE(names.indexOf(server.settings.database), 0);

        // A server that refuses the login lists nothing.
        attrs->SetParamValue(cprPassword, QStringLiteral("wrong"));
        // The wrong password stays in attrs, so this comes last in the turn; the next server gets
        // attributes of its own. A refused login must give 0 and throw nothing.
        TStringList refused;
        EXPECT_EQ(GetDatabaseList(refused, server.drv, nullptr, {}, *attrs), 0);
    }
    // Oracle keeps no database list.
    TConnectionAttrs oracle;
    oracle.Initialize(grwFireDAC, ddORA, dntUnknown);
    TStringList list;
    // The stale entry shows that the list is emptied even where the dialect has nothing to put in
    // it.
    list.Add(QStringLiteral("left over"));
    EXPECT_EQ(GetDatabaseList(list, ddORA, nullptr, {}, oracle), 0);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
