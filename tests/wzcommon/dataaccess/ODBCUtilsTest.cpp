/*
 * Tests the lookup of ODBC drivers and data sources, and the making of data sources through the
 * installer, against a private unixODBC configuration. Each test makes a PrivateOdbcConfig before
 * it calls the code under test; that empties the ini files in the folder the tests share, so
 * entries of an earlier test cannot leak in. The last two tests go the whole way: they register a
 * real driver, add a data source with ConfigureODBCDataSource and query it with isql, which has to
 * find the same files.
 */
#include "wzcommon/dataaccess/wzODBC.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"

#include "platform/rtl/StringList.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/OdbcTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace tabulix;

namespace {

QStringList odbcStrings(const TStrings &s)
{
    return s.ToStringList();
}

using tabulix::test::kSqliteDriverLib;

// The bracketed name is what a data source gives in its Driver line, so it must match the driver
// name passed to the installer.
QByteArray sqliteDriverEntry(const char *name = "SQLite3")
{
    return QByteArray("[") + name + "]\nDescription=SQLite3 ODBC Driver\nDriver=" + kSqliteDriverLib
        + "\nSetup=" + kSqliteDriverLib + "\n";
}

// Runs one of unixODBC's own tools with the private configuration.
QString runTool(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    // Returns standard output alone: exit code and error text are dropped, so a failing tool is
    // noticed through the text the caller looks for.
    return QString::fromUtf8(test::runWithTimeLimit(program, args, 30000, input).out);
}

} // namespace

TEST(ODBCUtils, DriverManagerIsBound)
{
    test::PrivateOdbcConfig cfg;
    ASSERT_TRUE(IsODBCEnvironmentReady());
    EXPECT_TRUE(IsODBCLibraryLoaded());
    EXPECT_NE(ODBC().SQLProcedureColumns, nullptr);
    EXPECT_TRUE(ODBCDriverManagerVersion().startsWith(QLatin1Char('2'))) << ODBCDriverManagerVersion().toStdString();
}

TEST(ODBCUtils, AttributeTextAndRequestCodes)
{
    test::PrivateOdbcConfig cfg;
    TStringList attrs;
    attrs.Add(QStringLiteral("DBQ=/data/x"));
    attrs.Add(QStringLiteral("DefaultDir=/data/x"));
    // The name comes first as DSN=, then the attributes in their order, joined by semicolons with
    // none at the end.
    EXPECT_EQ(ODBCDataSourceAttributeText(QStringLiteral("Reports"), &attrs),
              QStringLiteral("DSN=Reports;DBQ=/data/x;DefaultDir=/data/x"));
    EXPECT_EQ(ODBCDataSourceAttributeText(QStringLiteral("Reports"), nullptr), QStringLiteral("DSN=Reports"));
    for (int request : {0, 7, -1})
        EXPECT_FALSE(ConfigureODBCDataSource(QStringLiteral("Reports"), request, QStringLiteral("SQLite3"), true, &attrs));
    // The files were emptied when cfg was made, so any text here would have been written by one of
    // the refused requests.
    EXPECT_TRUE(cfg.read(QStringLiteral("user-odbc.ini")).isEmpty());
}

TEST(ODBCUtils, DriverLookupByName)
{
    test::PrivateOdbcConfig cfg;
    // The libraries need not exist, since the lookup goes by the section names.
    cfg.write(QStringLiteral("odbcinst.ini"),
              "[Ledger Driver (*.ldg, *.ldx)]\nDriver=/nonexistent/a.so\n"
              "[Ledger Driverless]\nDriver=/nonexistent/b.so\n"
              "[Quill 1.2 Driver]\nDriver=/nonexistent/c.so\n"
              "[Quill 2.0 Driver]\nDriver=/nonexistent/d.so\n"
              "[Stock]\nDriver=/nonexistent/e.so\n"
              "[Big Stock]\nDriver=/nonexistent/f.so\n");
    TStringList all;
    all.Add(QStringLiteral("kept"));
    GetODBCDriverList(all);
    EXPECT_EQ(all.Count(), 7); // appended, not cleared

    // The best match is not simply the first: for "Driver" and "Quill" it is the 2.0 entry, last
    // in the list, while for "stock" the exact name wins over the later "Big Stock". Letter case
    // is ignored.
    struct Case {
        const char *name;
        QStringList matches;
        const char *best;
    } cases[] = {
        // a blank after the name matches; a letter does not
        {"ledger driver", {"Ledger Driver (*.ldg, *.ldx)"}, "Ledger Driver (*.ldg, *.ldx)"},
        {"Driver", {"Ledger Driver (*.ldg, *.ldx)", "Quill 1.2 Driver", "Quill 2.0 Driver"}, "Quill 2.0 Driver"},
        // the name ending the description, and an exact description first
        {"stock", {"Stock", "Big Stock"}, "Stock"},
        {"Quill", {"Quill 1.2 Driver", "Quill 2.0 Driver"}, "Quill 2.0 Driver"},
        {"Ledger Driverless", {"Ledger Driverless"}, "Ledger Driverless"},
        {"Ink", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TStringList found;
        const bool any = FindODBCDriversByName(QString::fromUtf8(c.name), found);
        QStringList want;
        for (const QString &m : c.matches)
            want << m;
        EXPECT_EQ(any, !want.isEmpty());
        EXPECT_EQ(odbcStrings(found), want);
        EXPECT_EQ(FindODBCDriverByName(QString::fromUtf8(c.name)), QString::fromUtf8(c.best));
    }
}

TEST(ODBCUtils, SettingsPreferTheUserScope)
{
    test::PrivateOdbcConfig cfg;
    cfg.write(QStringLiteral("odbcinst.ini"), sqliteDriverEntry());
    // Both stands in the machine file and in the user file with different DBQ values, so the value
    // read tells which scope answered.
    cfg.write(QStringLiteral("odbc.ini"),
              "[Both]\nDriver=SQLite3\nDBQ=/machine/both.db\n"
              "[MachineOnly]\nDriver=SQLite3\nDescription=kept\nDefaultDir=/machine/dir\n");
    // The semicolon in the path must survive: it is part of the value, not the start of a comment
    // or of another attribute.
    cfg.write(QStringLiteral("user-odbc.ini"),
              "[Both]\nDriver=SQLite3\nDBQ=/home/u/both;1.db\n"
              "[Plain]\nDriver=SQLite3\nDatabase=/home/u/plain.db\n");

    TStringList settings;
    GetODBCDataSourceSettings(QStringLiteral("MachineOnly"), settings);
    EXPECT_EQ(odbcStrings(settings), (QStringList{QStringLiteral("Driver=SQLite3"), QStringLiteral("Description=kept"),
                                                  QStringLiteral("DefaultDir=/machine/dir")}));
    settings.Clear();
    GetODBCDataSourceSettings(QStringLiteral("Both"), settings);
    // One section is returned, not a merge: the DBQ of the machine file does not appear beside the
    // user's.
    EXPECT_EQ(odbcStrings(settings),
              (QStringList{QStringLiteral("Driver=SQLite3"), QStringLiteral("DBQ=/home/u/both;1.db")}));

    // The three data sources keep their database under different keys, DBQ, DefaultDir and
    // Database, and each is found.
    EXPECT_EQ(GetODBCDataSourceDatabase(QStringLiteral("Both")), QStringLiteral("/home/u/both;1.db"));
    EXPECT_EQ(GetODBCDataSourceDatabase(QStringLiteral("MachineOnly")), QStringLiteral("/machine/dir"));
    EXPECT_EQ(GetODBCDataSourceDatabase(QStringLiteral("Plain")), QStringLiteral("/home/u/plain.db"));
    EXPECT_EQ(GetODBCDataSourceDatabase(QStringLiteral("Nowhere")), QString());

    TStringList names;
    // The stale entry must be gone afterwards: this list is replaced, whereas GetODBCDriverList
    // adds to what is there.
    names.Add(QStringLiteral("stale"));
    GetODBCDataSourceList(names);
    QStringList sorted = odbcStrings(names);
    // Sorted because the order is not under test; the comparison also shows that Both, present in
    // two scopes, is listed once.
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("Both"), QStringLiteral("MachineOnly"), QStringLiteral("Plain")}));
    EXPECT_TRUE(ODBCDataSourceExists(QStringLiteral("machineonly")));
    EXPECT_FALSE(ODBCDataSourceExists(QStringLiteral("Nowhere")));
    EXPECT_EQ(GetODBCDataSourceDriver(QStringLiteral("plain")), QStringLiteral("SQLite3"));
    EXPECT_EQ(GetODBCDataSourceDriver(QStringLiteral("Nowhere")), QString());
}

// A data source made through the installer is seen by unixODBC's own tools
// and answers queries.
TEST(ODBCUtilsInterop, SqliteDataSourceThroughTheInstaller)
{
    test::PrivateOdbcConfig cfg;
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(kSqliteDriverLib))) << "libsqliteodbc missing";
    cfg.write(QStringLiteral("odbcinst.ini"), sqliteDriverEntry());
    // The blank and the semicolon in the file name check that the path gets through the installer
    // whole, although semicolons also separate attributes.
    const QString dbFile = cfg.path(QStringLiteral("data; one.db"));
    {
        // The block ends the life of the database and query objects before removeDatabase, which
        // would otherwise warn that the connection is still in use.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("odbc-fixture"));
        db.setDatabaseName(dbFile);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table t(a integer)")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into t values (41)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("odbc-fixture"));

    TStringList attrs;
    attrs.Add(QStringLiteral("Database=") + dbFile);
    attrs.Add(QStringLiteral("Description=Tabulix check"));
    ASSERT_TRUE(ConfigureODBCDataSource(QStringLiteral("TbxSqlite"), ODBC_REQUEST_ADD_DSN, QStringLiteral("SQLite3"),
                                        true, &attrs));
    EXPECT_TRUE(ODBCDataSourceExists(QStringLiteral("TbxSqlite")));
    EXPECT_EQ(GetODBCDataSourceDriver(QStringLiteral("TbxSqlite")), QStringLiteral("SQLite3"));
    EXPECT_EQ(GetODBCDataSourceDatabase(QStringLiteral("TbxSqlite")), dbFile);
    EXPECT_EQ(FindODBCDriverByName(QStringLiteral("sqlite3")), QStringLiteral("SQLite3"));

    EXPECT_TRUE(runTool(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-s")}).contains(QStringLiteral("[TbxSqlite]")));
    // isql reads the statement from its standard input, and -b keeps its prompts out. The table
    // holds 41, so 42 shows that the query ran and was not merely echoed.
    const QString out = runTool(QStringLiteral("isql"), {QStringLiteral("-b"), QStringLiteral("TbxSqlite")},
                                "select a + 1 from t\n");
    EXPECT_TRUE(out.contains(QStringLiteral("42"))) << out.toStdString();

    // Removing with an empty driver looks the driver up from the data source.
    EXPECT_TRUE(ConfigureODBCDataSource(QStringLiteral("TbxSqlite"), ODBC_REQUEST_REMOVE_DSN, QString(), true, nullptr));
    EXPECT_FALSE(ODBCDataSourceExists(QStringLiteral("TbxSqlite")));
}

// The PostgreSQL driver reached through a data source made the same way.
TEST(ODBCUtilsDb, PostgresDataSourceThroughTheInstaller)
{
    TABULIX_REQUIRE_SERVICE(pg, test::Service::PostgreSQL);
    test::PrivateOdbcConfig cfg;
    const QString lib = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so");
    ASSERT_TRUE(QFileInfo::exists(lib)) << "odbc-postgresql missing";
    cfg.write(QStringLiteral("odbcinst.ini"), "[PostgreSQL Unicode]\nDriver=" + lib.toUtf8() + "\n");
    TStringList attrs;
    attrs.Add(QStringLiteral("Servername=") + pg.host);
    attrs.Add(QStringLiteral("Port=") + QString::number(pg.port));
    attrs.Add(QStringLiteral("Database=") + pg.database);
    // The system variant of the request writes to odbc.ini in the shared folder, as checked next;
    // the SQLite test uses the user variant.
    ASSERT_TRUE(ConfigureODBCDataSource(QStringLiteral("TbxPg"), ODBC_REQUEST_ADD_SYS_DSN,
                                        QStringLiteral("PostgreSQL Unicode"), true, &attrs));
    EXPECT_TRUE(cfg.read(QStringLiteral("odbc.ini")).contains("[TbxPg]"));
    EXPECT_EQ(GetODBCDataSourceDriver(QStringLiteral("TbxPg")), QStringLiteral("PostgreSQL Unicode"));
    EXPECT_EQ(GetODBCDataSourceDatabase(QStringLiteral("TbxPg")), pg.database);
    EXPECT_EQ(FindODBCDriverByName(QStringLiteral("postgresql")), QStringLiteral("PostgreSQL Unicode"));

    // The password goes on the command line only, never into odbc.ini.
    const QString out = runTool(QStringLiteral("isql"), {QStringLiteral("-b"), QStringLiteral("TbxPg"), pg.user, pg.password},
                                "select 40 + 2\n");
    // The statement names no table, so the database in the service settings needs no particular
    // content.
    EXPECT_TRUE(out.contains(QStringLiteral("42"))) << out.toStdString();
}
