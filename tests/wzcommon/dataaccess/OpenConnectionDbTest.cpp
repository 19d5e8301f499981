/*
 * Opens databases on live PostgreSQL, MariaDB and Firebird servers and checks the connection, the
 * error text and the saved entries that come back. A row of the server table and the settings of
 * its service become a description, which goes to OpenDBConnection; the tests then judge the
 * results, partly by opening datasets over the new connection. The parameterized tests run once
 * per row, while the two last ones pick a row by its position. Connections come back without an
 * owner, so the test body holds them in a guard declared ahead of those for the datasets, which
 * are therefore destroyed first.
 */
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"

#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/DataAccessTestSupport.h"
#include "tests/wzcommon/dataaccess/LoginTestSupport.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QBuffer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// One way to reach a server. Service and engine are separate because one service can be reached
// through two engines: Firebird is run with grwFireDAC and again with grwIB.
struct ServerCase {
    const char *name;
    Service service;
    TDbEngine engine;
    TDBDrv drv;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter of a failed
// test, so it has to stay in the namespace of ServerCase. Without it the struct would be printed
// as raw bytes.
void PrintTo(const ServerCase &c, std::ostream *os)
{
    *os << c.name;
}

// The order counts: tests further down take row 0 as PostgreSQL and row 1 as MariaDB, so new rows
// belong at the end. The names become part of the test names and must therefore be unique and made
// of letters, digits or underscores.
const ServerCase kServers[] = {
    {"PostgreSQL", Service::PostgreSQL, grwFireDAC, ddPGSQL},
    {"MariaDB", Service::MariaDB, grwFireDAC, ddMYSQL},
    {"FirebirdServer", Service::Firebird, grwFireDAC, ddFB},
    {"FirebirdClient", Service::Firebird, grwIB, ddFB},
};

// Turns a row and the service's settings into a description to open. Without the password the
// first attempt has nothing to log in with, which is how the login test brings the handler into
// play.
std::unique_ptr<TConnectionAttrs> describe(const ServerCase &c, const ServiceSettings &s, bool withPassword)
{
    auto attrs = std::make_unique<TConnectionAttrs>();
    attrs->Initialize(c.engine, c.drv, dntUnknown);
    // With grwIB the port travels inside the server value: host "db" and port 3050 give "db/3050".
    // The other engine gets the bare host, and the port as a parameter of its own.
    attrs->SetParamValue(cprServer, c.engine == grwIB ? QStringLiteral("%1/%2").arg(s.host).arg(s.port) : s.host);
    if (c.engine != grwIB)
        attrs->SetParamValue(cprPort, QString::number(s.port));
    attrs->SetParamValue(cprDatabase, s.database);
    attrs->SetParamValue(cprUserName, s.user);
    if (withPassword)
        attrs->SetParamValue(cprPassword, s.password);
    return attrs;
}

// Keeps the variables that OpenDBConnection fills, so a test can read them after the call. Take a
// new one for a separate attempt, so that it starts with a null dbObj, an empty error and index
// -1. It does not delete dbObj.
struct OpenCall {
    QObject *dbObj = nullptr;
    QString user, password, dbName, error;
    int index = -1;
    TConnectionOrigin origin = coUserInput;
    // Fixes the arguments these tests do not vary; notably no owner is given, so the caller has to
    // free dbObj. A null list means that no saved entries take part, and needRelog asks for a
    // login even if a password is stored.
    bool run(TConnectionAttrs &attrs, TDBConnectionInfoList *list, const TOnGetConnectionParamsEvent &login = {},
             bool needRelog = false)
    {
        return OpenDBConnection(nullptr, dbObj, false, login, {}, {}, nullptr, list, attrs, nullptr, true, true,
                                needRelog, user, password, index, dbName, error, origin);
    }
};

class OpenConnectionDb : public TempSettingsTest, public testing::WithParamInterface<ServerCase> {};

} // namespace

TEST_P(OpenConnectionDb, DescriptionOpensAndServesATableAndAQuery)
{
    // The macro declares s, the settings of the service, which the rest of the body uses.
    TABULIX_REQUIRE_SERVICE(s, GetParam().service);
    auto attrs = describe(GetParam(), s, true);
    OpenCall call;
    ASSERT_TRUE(call.run(*attrs, nullptr)) << call.error.toStdString();
    // Takes over the connection that was opened without an owner. It must stay above the dataset
    // guards: locals are destroyed in reverse order, and the datasets still refer to the
    // connection.
    std::unique_ptr<QObject> owned(call.dbObj);
    auto *conn = qobject_cast<TSQLConnection *>(call.dbObj);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->DbEngine(), GetParam().engine);

    // Firebird keeps unquoted names in capitals, the others in lower case.
    QString table = QStringLiteral("open_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    // The ten hex digits from a new UUID keep runs on a shared server apart. The case has to fit
    // because the string is also used as a table name and not just inside SQL: on Firebird
    // "open_1a…" becomes "OPEN_1A…".
    table = GetParam().drv == ddFB ? table.toUpper() : table.toLower();
    conn->ExecSQL(QStringLiteral("create table %1 (id integer not null primary key, name varchar(20))").arg(table));
    // The doubled quote is SQL's way to write one quote inside a string, so the value read back
    // below has a single one.
    conn->ExecSQL(QStringLiteral("insert into %1 (id, name) values (1, 'it''s')").arg(table));
    TDataSet *t = nullptr;
    // With rdstUnknown the text decides what is created: the bare name here must give a TSQLTable,
    // while the select further down is run as a query.
    ASSERT_TRUE(OpenDatasetOnConnection(t, conn, GetParam().engine, GetParam().drv, rdstUnknown, table, true));
    std::unique_ptr<TDataSet> tg(t);
    EXPECT_NE(qobject_cast<TSQLTable *>(t), nullptr);
    EXPECT_EQ(t->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("it's"));
    TDataSet *q = nullptr;
    ASSERT_TRUE(OpenDatasetOnConnection(q, conn, GetParam().engine, GetParam().drv, rdstUnknown,
                                        QStringLiteral("select count(*) from ") + table, true));
    std::unique_ptr<TDataSet> qg(q);
    EXPECT_EQ(q->Fields(0)->AsInteger(), 1);
    // Both datasets are closed before the drop, since an open cursor can keep the table locked and
    // make the drop wait or fail.
    t->Close();
    q->Close();
    conn->ExecSQL(QStringLiteral("drop table ") + table);
}

// Three scenes. The first two share the list, so the password saved in the first is what the
// second opens with; the third has no list and ends in a cancellation.
TEST_P(OpenConnectionDb, LoginLoopRetriesCancelsAndUsesAStoredPassword)
{
    TABULIX_REQUIRE_SERVICE(s, GetParam().service);
    TDBConnectionInfoList list;
    {
        auto attrs = describe(GetParam(), s, false);
        attrs->SetParamValue(cprName, QStringLiteral("Login"));
        // An answer holds user, password and whether to save. Together with the silent attempt
        // this makes three tries and two prompts, and just the last answer asks for the password
        // to be kept.
        ScriptedLogin login({{s.user, QStringLiteral("wrong")}, {s.user, s.password, true}});
        OpenCall call;
        ASSERT_TRUE(call.run(*attrs, &list, login.handler())) << call.error.toStdString();
        std::unique_ptr<QObject> owned(call.dbObj);
        ASSERT_EQ(login.calls.size(), 2) << "after the silent attempt: wrong password, right password";
        EXPECT_FALSE(login.calls[0].lastError.isEmpty()) << "the silent attempt's refusal is shown";
        EXPECT_FALSE(login.calls[1].lastError.isEmpty());
        EXPECT_EQ(login.calls[0].engine, GetParam().engine);
        EXPECT_TRUE(login.calls[0].allowSave);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetItem(0)->Password(), s.password) << "saved at the user's request";
        // The list lives on after this block while the guard deletes the connection at its end, so
        // the entry has to let go of the pointer first.
        list.GetItem(0)->ConnectionObjects()->SetConnection(nullptr);
    }
    {
        // The saved password, read back from the workspace, opens without a prompt.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        list.SaveToStream(buffer);
        // Writing leaves the position at the end of the buffer; without going back to the start
        // there would be nothing to load.
        buffer.seek(0);
        TDBConnectionInfoList reloaded;
        reloaded.LoadFromStream(buffer);
        auto attrs = describe(GetParam(), s, false);
        attrs->SetParamValue(cprName, QStringLiteral("Login"));
        // A script without answers: the open has to succeed on the stored password alone, and the
        // empty list of calls below proves that nobody was asked.
        ScriptedLogin login({});
        OpenCall call;
        ASSERT_TRUE(call.run(*attrs, &reloaded, login.handler())) << call.error.toStdString();
        std::unique_ptr<QObject> owned(call.dbObj);
        EXPECT_TRUE(login.calls.isEmpty());
        ASSERT_EQ(reloaded.Count(), 1);
        EXPECT_EQ(reloaded.GetItem(0)->Password(), s.password) << "a reopen without a prompt keeps the saved password";
        // Besides dropping the pointer before the connection is freed, this lets the login below
        // start from an entry with no live connection to share.
        reloaded.GetItem(0)->ConnectionObjects()->SetConnection(nullptr);

        // A login that declines saving is a one-off: the saved password stays.
        ScriptedLogin oneOff({{s.user, s.password, false}});
        OpenCall relog;
        // The last argument is needRelog: the handler is asked once although the entry has a
        // password that works.
        ASSERT_TRUE(relog.run(*attrs, &reloaded, oneOff.handler(), true)) << relog.error.toStdString();
        std::unique_ptr<QObject> relogged(relog.dbObj);
        EXPECT_EQ(oneOff.calls.size(), 1);
        ASSERT_EQ(reloaded.Count(), 1);
        EXPECT_EQ(reloaded.GetItem(0)->Password(), s.password) << "declining to save keeps the saved password";
        reloaded.GetItem(0)->ConnectionObjects()->SetConnection(nullptr);
    }
    {
        auto attrs = describe(GetParam(), s, false);
        // The fourth value of the second answer cancels. The wrong password before it has already
        // been refused, so the empty error below also shows that this refusal does not linger
        // after a cancellation.
        ScriptedLogin login({{s.user, QStringLiteral("wrong")}, {QString(), QString(), false, true}});
        OpenCall call;
        EXPECT_FALSE(call.run(*attrs, nullptr, login.handler()));
        EXPECT_TRUE(call.error.isEmpty()) << "a cancellation has no message";
        EXPECT_EQ(call.dbObj, nullptr);
    }
}

TEST_P(OpenConnectionDb, UnreachableServerGivesTheServersMessage)
{
    TABULIX_REQUIRE_SERVICE(s, GetParam().service);
    ServiceSettings dead = s;
    // Nothing is expected to listen on port 1. Host, user, password and database stay valid, which
    // leaves the port as the one reason for the failure.
    dead.port = 1;
    auto attrs = describe(GetParam(), dead, true);
    OpenCall call;
    EXPECT_FALSE(call.run(*attrs, nullptr));
    EXPECT_FALSE(call.error.isEmpty());
    EXPECT_EQ(call.dbObj, nullptr);
}

// A connection's character set names the set the database's texts are held
// in: stored in that set by the server's own client, they read right (the
// server converts them for the program, which speaks UTF-8); a set the
// server does not know ends the connection, naming it; and a text that is
// no name of a set reaches neither the driver nor the server.
TEST_P(OpenConnectionDb, TheCharacterSetNamesTheSetOfTheDatabasesTexts)
{
    TABULIX_REQUIRE_SERVICE(s, GetParam().service);
    const TDBDrv drv = GetParam().drv;
    // The umlauts, the sharp s and the fraction are one byte each in latin1 and WIN1252 but two in
    // UTF-8: "ü" is FC in the former and C3 BC in the latter. A missing or doubled conversion
    // therefore changes the text.
    const QString text = QStringLiteral("Grüße aus Köln, 1½ Maß");
    // MariaDB has no set called WIN1252, so it gets latin1; PostgreSQL and Firebird both know
    // WIN1252 by that name.
    const QString set = drv == ddMYSQL ? QStringLiteral("latin1") : QStringLiteral("WIN1252");
    QString table = QStringLiteral("cs_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    // The settings the program connects with later. The Firebird branch replaces the database in
    // them; for the other servers they stay those of the service.
    ServiceSettings target = s;
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (drv == ddFB) {
        // A WIN1252 database of its own, made and filled by isql-fb speaking
        // WIN1252.
        table = table.toUpper();
        target.database = dir.filePath(QStringLiteral("win1252.fdb"));
        // isql-fb takes user and password from these variables, so they need not stand among its
        // arguments.
        env.insert(QStringLiteral("ISC_USER"), s.user);
        env.insert(QStringLiteral("ISC_PASSWORD"), s.password);
        // Firebird's notation for a remote database, such as "db/3050:/tmp/x/win1252.fdb". The
        // server resolves the path, so its process needs access to the temporary folder.
        const QString location = QStringLiteral("%1/%2:%3").arg(s.host).arg(s.port).arg(target.database);
        // Made first: the client speaks WIN1252 only to a database that
        // exists.
        runClient(QStringLiteral("isql-fb"), {QStringLiteral("-q")},
                  QStringLiteral("create database '%1' default character set WIN1252;\n").arg(location).toUtf8(),
                  nullptr, env);
        // From a file: isql-fb drops the bytes above 127 of what it reads
        // from its standard input.
        const QString script = dir.filePath(QStringLiteral("fill.sql"));
        {
            // The inner block closes the file, and so flushes it, before isql-fb is started to
            // read it.
            QFile f(script);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // toLatin1 writes one byte per character, and for the characters used here these are
            // also the WIN1252 bytes. The first commit is there because Firebird lets a table be
            // used once its creation is committed.
            f.write(QStringLiteral("create table %1 (id integer, name varchar(40));\ncommit;\n"
                                   "insert into %1 values (1, '%2');\ncommit;\n")
                        .arg(table, text)
                        .toLatin1());
        }
        // The -ch option tells the server that the bytes of the script are WIN1252; it has to
        // match how the file was written.
        runClient(QStringLiteral("isql-fb"),
                  {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1252"), QStringLiteral("-i"), script,
                   location},
                  {}, nullptr, env);
    } else if (drv == ddPGSQL) {
        // The password goes through the environment so that psql does not stop to ask for it, and
        // -X keeps a user's own start-up file from influencing the run.
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
        runClient(QStringLiteral("psql"),
                  {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                   QStringLiteral("-h"), s.host, QStringLiteral("-p"), QString::number(s.port), QStringLiteral("-U"),
                   s.user, QStringLiteral("-d"), s.database, QStringLiteral("-c"),
                   QStringLiteral("create table %1 (id integer, name varchar(40)); insert into %1 values (1, '%2')")
                       .arg(table, text)},
                  {}, nullptr, env);
    } else {
        // TCP is forced because the client would otherwise reach "localhost" through a socket and
        // ignore the port. The client sends utf8mb4 while the column is latin1, so the server
        // converts the text as it stores it.
        env.insert(QStringLiteral("MYSQL_PWD"), s.password);
        runClient(QStringLiteral("mariadb"),
                  {QStringLiteral("--protocol=TCP"), QStringLiteral("--default-character-set=utf8mb4"),
                   QStringLiteral("-h"), s.host, QStringLiteral("-P"), QString::number(s.port), QStringLiteral("-u"),
                   s.user, s.database, QStringLiteral("-e"),
                   QStringLiteral("create table %1 (id integer, name varchar(40) character set latin1); "
                                  "insert into %1 values (1, '%2')")
                       .arg(table, text)},
                  {}, nullptr, env);
    }
    {
        auto attrs = describe(GetParam(), target, true);
        attrs->SetParamValue(cprCharSet, set);
        OpenCall call;
        ASSERT_TRUE(call.run(*attrs, nullptr)) << call.error.toStdString();
        std::unique_ptr<QObject> owned(call.dbObj);
        auto *conn = qobject_cast<TSQLConnection *>(call.dbObj);
        ASSERT_NE(conn, nullptr);
        TDataSet *q = nullptr;
        ASSERT_TRUE(OpenDatasetOnConnection(q, conn, GetParam().engine, drv, rdstUnknown,
                                            QStringLiteral("select name from ") + table, true));
        std::unique_ptr<TDataSet> qg(q);
        EXPECT_EQ(q->Fields(0)->AsString().toStdString(), text.toStdString());
        q->Close();
        // The Firebird table goes away with its temporary database; the others were made in the
        // service's own database and have to be dropped.
        if (drv != ddFB)
            conn->ExecSQL(QStringLiteral("drop table ") + table);
    }

    // The first name is well formed, so the refusal has to come from the server. The other two
    // contain separators that could begin a further option in a connection string, and their
    // message is the one for an invalid parameter. All three run on all rows, whichever server's
    // syntax they resemble.
    const struct {
        const char *set;
        const char *error;
    } refused[] = {
        {"WIN9999", "Character set \"WIN9999\" is not known to the server."},
        {"UTF8;ISC_DPB_SQL_ROLE_NAME=RDB$ADMIN",
         "Invalid parameter. CharacterSet: \"UTF8;ISC_DPB_SQL_ROLE_NAME=RDB$ADMIN\" is not the name of a "
         "character set."},
        {"UTF8' options='-c search_path=x",
         "Invalid parameter. CharacterSet: \"UTF8' options='-c search_path=x\" is not the name of a character set."},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.set);
        auto attrs = describe(GetParam(), target, true);
        attrs->SetParamValue(cprCharSet, QString::fromLatin1(r.set));
        OpenCall call;
        EXPECT_FALSE(call.run(*attrs, nullptr));
        // Compares a part of the message, which leaves room for text around it.
        EXPECT_TRUE(call.error.contains(QLatin1String(r.error))) << call.error.toStdString();
        EXPECT_EQ(call.dbObj, nullptr);
    }
}

// The row's name ends the test name, which allows filtering by server, as in
// "Servers/OpenConnectionDb.UnreachableServerGivesTheServersMessage/MariaDB".
INSTANTIATE_TEST_SUITE_P(Servers, OpenConnectionDb, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<ServerCase> &i) { return std::string(i.param.name); });

namespace {
class SchemaTablesDb : public TempSettingsTest {};
} // namespace

// A table of a schema other than the default one is listed as
// "schema.table" and opens, reads and takes edits under that name: the
// schema and the table are quoted each on its own.
TEST_F(SchemaTablesDb, TableOfAnotherSchemaOpensByItsListedName)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    const ServerCase pg = kServers[0];
    auto attrs = describe(pg, s, true);
    OpenCall call;
    ASSERT_TRUE(call.run(*attrs, nullptr)) << call.error.toStdString();
    std::unique_ptr<QObject> owned(call.dbObj);
    auto *conn = qobject_cast<TSQLConnection *>(call.dbObj);
    ASSERT_NE(conn, nullptr);

    // Prefix and hex digits are in lower case, as PostgreSQL folds unquoted names to it. The
    // schema is thus listed exactly as spelled here, which the search in GetTableNames relies on.
    const QString schema = QStringLiteral("hrev_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    conn->ExecSQL(QStringLiteral("create schema ") + schema);
    // Removes the schema even if an ASSERT leaves the test early. Its place matters: declared
    // after the connection's guard and before the datasets, it runs when the datasets are gone and
    // the connection is still there. An exception leaving a destructor would end the program, so
    // it is turned into a test failure.
    struct DropSchema {
        TSQLConnection *conn;
        QString schema;
        ~DropSchema()
        {
            try {
                conn->ExecSQL(QStringLiteral("drop schema %1 cascade").arg(schema));
            } catch (const Exception &e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }
    } dropSchema{conn, schema};
    // Quoted as a whole, this would mean a table with a dot in its name, not the table orders in
    // the schema.
    const QString table = schema + QStringLiteral(".orders");
    conn->ExecSQL(QStringLiteral("create table %1 (id integer not null primary key, name varchar(20))").arg(table));
    conn->ExecSQL(QStringLiteral("insert into %1 (id, name) values (1, 'first')").arg(table));
    ASSERT_TRUE(conn->GetTableNames().contains(table));

    TDataSet *viaDispatcher = nullptr;
    ASSERT_TRUE(OpenDatasetOnConnection(viaDispatcher, conn, pg.engine, pg.drv, rdstUnknown, table, true));
    std::unique_ptr<TDataSet> dg(viaDispatcher);
    EXPECT_EQ(viaDispatcher->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("first"));
    viaDispatcher->Close();

    // The same name once more, now on a TSQLTable set up by hand, because the edit has to build
    // its own update from it.
    TSQLTable direct;
    direct.SetConnection(conn);
    direct.SetTableName(table);
    direct.Open();
    ASSERT_EQ(direct.RecordCount(), 1);
    direct.Edit();
    direct.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("second"));
    direct.Post();
    direct.Close();
    // A new query fetches the value from the server, so the edit is not merely seen in the table's
    // own buffer.
    TDataSet *check = nullptr;
    ASSERT_TRUE(OpenDatasetOnConnection(check, conn, pg.engine, pg.drv, rdstUnknown,
                                        QStringLiteral("select name from ") + table, true));
    std::unique_ptr<TDataSet> cg(check);
    EXPECT_EQ(check->Fields(0)->AsString(), QStringLiteral("second"));
    check->Close();
}

TEST(OpenConnectionServerParams, MariaDBCompressionIsWhatTheDescriptionChose)
{
    TABULIX_REQUIRE_SERVICE(s, Service::MariaDB);
    const ServerCase maria = kServers[1];
    // Both settings are tried, so a description whose choice is ignored fails in one of the two
    // passes, whatever the default is.
    for (const char *compress : {"True", "False"}) {
        SCOPED_TRACE(compress);
        auto attrs = describe(maria, s, true);
        attrs->SetParamValue(cprCompress, QLatin1String(compress));
        OpenCall call;
        ASSERT_TRUE(call.run(*attrs, nullptr)) << call.error.toStdString();
        std::unique_ptr<QObject> owned(call.dbObj);
        TDataSet *q = nullptr;
        ASSERT_TRUE(OpenDatasetOnConnection(q, call.dbObj, grwFireDAC, ddMYSQL, rdstQuery,
                                            QStringLiteral("show session status like 'Compression'"), true));
        std::unique_ptr<TDataSet> guard(q);
        // The server answers with a row of name and value; field 1 is the value, the state of this
        // very session.
        EXPECT_EQ(q->Fields(1)->AsString(), QLatin1String(compress) == QLatin1String("True") ? "ON" : "OFF");
    }
}
