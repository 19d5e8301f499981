/*
 * Opens local data without a server, namely SQLite files, folders and a CSV file read through the
 * alias table, and checks the connection, the saved entries and the messages. A description goes
 * through LocalOpenCall to OpenDBConnection, and datasets are then opened on the result to read
 * rows back. The SQLite files are made by the sqlite3 tool, so the code under test reads files it
 * did not write. The alias file name and the driver links outlive a single test, so the tests that
 * use them set them at the start and clear them at the end.
 */
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"

#include "platform/data/DbError.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/DataAccessTestSupport.h"
#include "tests/wzcommon/dataaccess/LoginTestSupport.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Everything OpenDBConnection hands back, with the call itself.
struct LocalOpenCall {
    // Not freed by this struct: unless an owner is passed to run, the test has to take the
    // connection over.
    QObject *dbObj = nullptr;
    QString user, password, dbName, error;
    // The place of the entry in the list after the call; -1 as long as none was set.
    int index = -1;
    TStringList tempAliases;
    // Set before run: coDocument makes the call treat the description as a document's, which
    // changes how a new entry is marked.
    TConnectionOrigin origin = coUserInput;

    // The defaults make an ordinary open. Despite its name, moveToTop puts the entry at the end of
    // the list: next to one other entry it gets index 1, and a new entry opened without it gets
    // index 0. With checkOnly or without needCreate a test expects no connection back.
    bool run(TConnectionAttrs &attrs, TDBConnectionInfoList *list, const TOnGetConnectionParamsEvent &login = {},
             bool checkOnly = false, bool moveToTop = true, bool needCreate = true, bool needRelog = false,
             QObject *owner = nullptr)
    {
        return OpenDBConnection(nullptr, dbObj, checkOnly, login, {}, {}, owner, list, attrs, &tempAliases, moveToTop,
                                needCreate, needRelog, user, password, index, dbName, error, origin);
    }
};

// Sets no name; a test in which the entry's name matters adds cprName itself.
std::unique_ptr<TConnectionAttrs> description(TDbEngine engine, TDBDrv drv, TDbKind kind, const QString &database)
{
    auto attrs = std::make_unique<TConnectionAttrs>();
    attrs->Initialize(engine, drv, kind);
    attrs->SetParamValue(cprDatabase, database);
    return attrs;
}

// Gives one string per row with the fields joined by a bar: a row with name "two" and id 2 becomes
// "two|2". It starts from First, so the earlier position does not matter, and it leaves the
// dataset at its end. No rows give an empty list.
QStringList rowsOf(TDataSet &ds)
{
    QStringList rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList values;
        for (int i = 0; i < ds.FieldCount(); ++i)
            values.append(ds.Fields(i)->AsString());
        rows.append(values.join(u'|'));
    }
    return rows;
}

class OpenConnectionTest : public TempSettingsTest {
protected:
    // As a member of the fixture it outlives the locals of a test body, so connections held there
    // are closed before the folder is deleted.
    QTemporaryDir dir;
    // Makes a database with the rows (1, 'one') and (2, 'two') and returns its path. Use a new
    // name per call, as the create would fail on a file that already has the table.
    QString sqliteFile(const QString &name)
    {
        const QString path = dir.filePath(name);
        runClient(QStringLiteral("sqlite3"),
                  {path, QStringLiteral("create table items(id integer primary key, name text);"
                                        "insert into items values (1, 'one'), (2, 'two')")});
        return path;
    }
};

} // namespace

TEST_F(OpenConnectionTest, SQLiteFileOpensRegistersAndServesQueriesAndTables)
{
    const QString path = sqliteFile(QStringLiteral("data.sqlite"));
    TDBConnectionInfoList list;
    // An unrelated entry, so that the index shows where the new one is put: with a single entry,
    // first and last would be the same.
    list.Add(QStringLiteral("Other"), QString(), QString(), QString(), ddPGSQL, dntUnknown, grwFireDAC);
    auto attrs = description(grwFireDAC, ddSQLite, dntFile, path);
    LocalOpenCall call;
    ASSERT_TRUE(call.run(*attrs, &list)) << call.error.toStdString();
    std::unique_ptr<QObject> owned(call.dbObj);
    auto *conn = qobject_cast<TSQLConnection *>(call.dbObj);
    ASSERT_NE(conn, nullptr);
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(conn->DbEngine(), grwFireDAC);

    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(call.index, 1);
    TDBConnectionInfo *entry = list.GetItem(1);
    EXPECT_EQ(entry->Name(), QStringLiteral("Db001")) << "an unnamed description gets the first free name";
    EXPECT_EQ(entry->ConnectionObjects()->Connection(), call.dbObj);
    EXPECT_NE(entry->Created(), 0.0);
    EXPECT_NE(entry->LastAccessed(), 0.0);
    EXPECT_EQ(attrs->GetParamValue(cprDbKind), DbKindToName(dntFile));

    // With rdstUnknown the text has to decide between table and query; the last two rows name the
    // type outright.
    const struct {
        TwzDatasetType type;
        const char *text;
        bool isTable;
    } cases[] = {
        {rdstUnknown, "items", true},
        {rdstUnknown, "select name, id from items order by id desc", false},
        {rdstTable, "items", true},
        {rdstQuery, "select * from items", false},
    };
    for (const auto &c : cases) {
        TDataSet *ds = nullptr;
        ASSERT_TRUE(OpenDatasetOnConnection(ds, conn, grwFireDAC, ddSQLite, c.type, QString::fromLatin1(c.text), true));
        std::unique_ptr<TDataSet> guard(ds);
        EXPECT_EQ(qobject_cast<TSQLTable *>(ds) != nullptr, c.isTable) << c.text;
        EXPECT_EQ(ds->RecordCount(), 2) << c.text;
    }
    // Both the order of the rows and that of the columns differ from the stored ones, so the
    // expected strings show that the statement was used as written.
    TDataSet *query = nullptr;
    OpenDatasetOnConnection(query, conn, grwFireDAC, ddSQLite, rdstUnknown,
                            QStringLiteral("select name, id from items order by id desc"), true);
    std::unique_ptr<TDataSet> guard(query);
    EXPECT_EQ(rowsOf(*query), (QStringList{QStringLiteral("two|2"), QStringLiteral("one|1")}));
    // A given dataset is reused with the engine taken from it.
    TDataSet *same = query;
    // The engine is passed as grwUnknown, so it can only come from the dataset. The pointer must
    // not change: the guard above still owns the object, and a second guard would delete it twice.
    ASSERT_TRUE(OpenDatasetOnConnection(same, conn, grwUnknown, ddSQLite, rdstUnknown,
                                        QStringLiteral("select id from items where id = 1"), false));
    EXPECT_EQ(same, query);
    EXPECT_EQ(rowsOf(*same), QStringList{QStringLiteral("1")});

    // Parameters are found with SQLite's own rules: a backslash inside a string
    // is an ordinary character, so ":p" after it is a parameter.
    TSQLQuery withParam;
    withParam.SetConnection(conn);
    withParam.SetSQL(QStringLiteral("select 'C:\\' || :p as v"));
    // If a backslash escaped the quote after it, the string would run on past :p and the count
    // would be 0.
    ASSERT_EQ(withParam.Params().Count(), 1);
    withParam.ParamByName(QStringLiteral("p"))->SetAsString(QStringLiteral("x"));
    withParam.Open();
    EXPECT_EQ(rowsOf(withParam), QStringList{QStringLiteral("C:\\x")});
}

// Two separate descriptions with the same name and file must lead to one entry and one connection.
TEST_F(OpenConnectionTest, SavedConnectionIsReusedWithoutPromptAndMovesToTheEnd)
{
    const QString path = sqliteFile(QStringLiteral("reuse.sqlite"));
    TDBConnectionInfoList list;
    list.Add(QStringLiteral("Other"), QString(), QString(), QString(), ddPGSQL, dntUnknown, grwFireDAC);
    auto first = description(grwFireDAC, ddSQLite, dntFile, path);
    first->SetParamValue(cprName, QStringLiteral("Reports"));
    LocalOpenCall a;
    // The last false is moveToTop, so the new entry is put ahead of "Other".
    ASSERT_TRUE(a.run(*first, &list, {}, false, false)) << a.error.toStdString();
    std::unique_ptr<QObject> owned(a.dbObj);
    EXPECT_EQ(a.index, 0) << "without moving, a new entry goes first";
    ASSERT_EQ(list.Count(), 2);

    // There is no answer in the script, so a prompt would show up in the calls checked below.
    ScriptedLogin login({});
    auto again = description(grwFireDAC, ddSQLite, dntFile, path);
    again->SetParamValue(cprName, QStringLiteral("Reports"));
    LocalOpenCall b;
    ASSERT_TRUE(b.run(*again, &list, login.handler())) << b.error.toStdString();
    // As both results are the same object, the guard made for the first call is enough; another
    // one for b would free it twice.
    EXPECT_EQ(b.dbObj, a.dbObj) << "the live connection is shared, not opened twice";
    EXPECT_TRUE(login.calls.isEmpty());
    // This call uses the default moveToTop, so the entry goes from index 0 to 1, behind "Other",
    // while the count stays at 2.
    EXPECT_EQ(b.index, 1);
    EXPECT_EQ(list.GetItem(1)->Name(), QStringLiteral("Reports"));
    EXPECT_EQ(list.Count(), 2);
}

// A document's description on the place of a registered entry of another
// name opens as that entry, and neither takes anything of the other: not
// the name, not an attribute. A document without a name keeps none; only
// the entry made for it gets the first free one.
TEST_F(OpenConnectionTest, ADocumentOnARegisteredPlaceLeavesTheEntryAndItselfAsTheyWere)
{
    const QString path = sqliteFile(QStringLiteral("shared.sqlite"));
    TDBConnectionInfoList list;
    auto own = description(grwFireDAC, ddSQLite, dntFile, path);
    own->SetParamValue(cprName, QStringLiteral("Shop data"));
    // Added without being opened. This is the user's own entry, and its mark FromDocument has to
    // stay false after a document has used it.
    list.Add(*own);
    ASSERT_FALSE(list.GetItem(0)->FromDocument());

    auto colleague = description(grwFireDAC, ddSQLite, dntFile, path);
    colleague->SetParamValue(cprName, QStringLiteral("Colleague data"));
    colleague->SetParamValue(cprApplication, QStringLiteral("Colleague's tool"));
    // As a template's description comes from its file.
    colleague->SetModified(false);
    // The whole description as text, so that a change to any attribute written to it shows in the
    // comparison after the call.
    const QString colleagueBefore = colleague->AsString();
    LocalOpenCall shared;
    shared.origin = coDocument;
    ASSERT_TRUE(shared.run(*colleague, &list)) << shared.error.toStdString();
    std::unique_ptr<QObject> owned(shared.dbObj);
    EXPECT_EQ(shared.index, 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Name(), QStringLiteral("Shop data"));
    EXPECT_FALSE(list.GetItem(0)->FromDocument());
    // A null result means that the attribute is absent altogether, not just empty.
    EXPECT_EQ(list.GetItem(0)->ConnectionAttrs()->AttrByParam(cprApplication), nullptr);
    EXPECT_EQ(colleague->AsString(), colleagueBefore);

    // Another file, so no entry fits this place and a new one has to be made.
    const QString elsewhere = sqliteFile(QStringLiteral("elsewhere.sqlite"));
    auto nameless = description(grwFireDAC, ddSQLite, dntFile, elsewhere);
    nameless->SetModified(false);
    LocalOpenCall alone;
    alone.origin = coDocument;
    ASSERT_TRUE(alone.run(*nameless, &list)) << alone.error.toStdString();
    std::unique_ptr<QObject> ownedToo(alone.dbObj);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(alone.index, 1);
    EXPECT_EQ(list.GetItem(1)->Name(), QStringLiteral("Db001"));
    EXPECT_TRUE(list.GetItem(1)->FromDocument());
    // The name "Db001" was given to the entry alone; writing it back would change the document's
    // description.
    EXPECT_EQ(nameless->Name(), QString());
    EXPECT_EQ(list.GetItem(0)->Name(), QStringLiteral("Shop data"));
}

TEST_F(OpenConnectionTest, CheckOnlyAndNeedCreateLeaveNothingBehind)
{
    const QString path = sqliteFile(QStringLiteral("check.sqlite"));
    TDBConnectionInfoList list;
    {
        auto attrs = description(grwFireDAC, ddSQLite, dntFile, path);
        LocalOpenCall call;
        // Nothing registered fits and nothing may be created, so the answer is false with an empty
        // error: this is a "no", not a failure.
        EXPECT_FALSE(call.run(*attrs, &list, {}, false, true, /*needCreate*/ false));
        EXPECT_EQ(call.dbObj, nullptr);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_TRUE(call.error.isEmpty());
    }
    {
        auto attrs = description(grwFireDAC, ddSQLite, dntFile, path);
        LocalOpenCall call;
        // The connection is opened for the test and freed again, so success comes with a null
        // dbObj and there is nothing to guard. The entry itself stays in the list, which was empty
        // until now.
        EXPECT_TRUE(call.run(*attrs, &list, {}, /*checkOnly*/ true)) << call.error.toStdString();
        EXPECT_EQ(call.dbObj, nullptr);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetItem(0)->ConnectionObjects()->Connection(), nullptr)
            << "the saved connection keeps no pointer to the freed test connection";
    }
}

TEST_F(OpenConnectionTest, FileExtensionsChooseTheDriverWhenNoneIsGiven)
{
    // The two files share their extension except for its case, but this one is a real SQLite
    // database. The capitals also show that the extension is recognized in either case.
    const QString sqlite = sqliteFile(QStringLiteral("guess.DB"));
    const QString other = dir.filePath(QStringLiteral("table.db"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x05\x00\x02\x00not sqlite");
    f.close();

    auto attrs = description(grwFireDAC, ddUnknown, dntUnknown, sqlite);
    // Takes the driver out of the description, so that it has to be found from the file.
    attrs->DeleteParam(cprDriverID);
    LocalOpenCall call;
    ASSERT_TRUE(call.run(*attrs, nullptr)) << call.error.toStdString();
    std::unique_ptr<QObject> owned(call.dbObj);
    // What was found is written back to the caller's description: the driver's name, and the kind,
    // which goes from dntUnknown to dntFile.
    EXPECT_EQ(attrs->GetParamValue(cprDriverID), QStringLiteral("SQLite"));
    EXPECT_EQ(attrs->DBDriver(), ddSQLite);
    EXPECT_EQ(attrs->DBKind(), dntFile);

    auto notSqlite = description(grwFireDAC, ddUnknown, dntUnknown, other);
    notSqlite->DeleteParam(cprDriverID);
    LocalOpenCall failed;
    EXPECT_FALSE(failed.run(*notSqlite, nullptr));
    // A failed search leaves the driver empty rather than writing down a guess.
    EXPECT_TRUE(notSqlite->GetParamValue(cprDriverID).isEmpty());
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(failed.dbObj, nullptr);
}

TEST_F(OpenConnectionTest, FoldersAliasesAndUnknownKindsGiveTheirMessages)
{
    // The file system: only whether the folder exists.
    auto folder = description(grwFileSystem, ddUnknown, dntFolder, dir.path());
    LocalOpenCall fs;
    EXPECT_TRUE(fs.run(*folder, nullptr));
    auto missing = description(grwFileSystem, ddUnknown, dntFolder, dir.filePath(QStringLiteral("gone")));
    EXPECT_FALSE(fs.run(*missing, nullptr));
    EXPECT_EQ(fs.error, QStringLiteral("Folder does not exist."));

    // The alias table: a name it does not know and that is no folder.
    SetBdeAliasFileName(dir.filePath(QStringLiteral("aliases.ini")));
    // The alias table was pointed at the temporary folder first, which keeps aliases set up on the
    // machine out of the result.
    auto unknown = description(grwBDE, ddUnknown, dntUnknown, QStringLiteral("NoSuchAlias"));
    LocalOpenCall bde;
    EXPECT_FALSE(bde.run(*unknown, nullptr));
    // The message is compared whole, including the carriage return and line feed between the text
    // and the name.
    EXPECT_EQ(bde.error, QStringLiteral("ConErr-00002: Unknown database:\r\nNoSuchAlias"));

    // A database kind without a driver on this system.
    auto oracle = description(grwFireDAC, ddORA, dntAlias, QStringLiteral("ORCL"));
    LocalOpenCall ora;
    EXPECT_FALSE(ora.run(*oracle, nullptr));
    EXPECT_TRUE(ora.error.contains(QStringLiteral("not available"))) << ora.error.toStdString();
    EXPECT_EQ(ora.dbObj, nullptr);
    // The setting outlives the test while the folder does not, so the file in it must not stay in
    // use.
    SetBdeAliasFileName(QString());
}

// A file path given as the database is split in two: for "/tmp/x/people.csv" the database becomes
// "/tmp/x", and "people.csv" is then opened as a table in it.
TEST_F(OpenConnectionTest, DbaseFilePathOpensItsFolderThroughTheAliasTable)
{
    SetBdeAliasFileName(dir.filePath(QStringLiteral("aliases.ini")));
    const QString csv = dir.filePath(QStringLiteral("people.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line holds the column names, so two rows are expected and not three.
    f.write("name,age\nAnn,31\nBob,42\n");
    f.close();
    auto attrs = description(grwBDE, ddUnknown, dntFile, csv);
    LocalOpenCall call;
    TDBConnectionInfoList list;
    ASSERT_TRUE(call.run(*attrs, &list)) << call.error.toStdString();
    std::unique_ptr<QObject> owned(call.dbObj);
    EXPECT_EQ(call.dbName, QFileInfo(csv).absolutePath());
    // The description is changed as well: it came in as a file and now says folder, in step with
    // dbName.
    EXPECT_EQ(attrs->DBKind(), dntFolder);
    ASSERT_EQ(list.Count(), 1);

    TDataSet *ds = nullptr;
    ASSERT_TRUE(
        OpenDatasetOnConnection(ds, call.dbObj, grwBDE, ddBdeStd, rdstUnknown, QStringLiteral("people.csv"), true));
    std::unique_ptr<TDataSet> guard(ds);
    EXPECT_EQ(rowsOf(*ds), (QStringList{QStringLiteral("Ann|31"), QStringLiteral("Bob|42")}));
    TDataSet *query = nullptr;
    // This engine serves tables but no SQL, so asking for a query throws. Nothing is returned that
    // would need a guard.
    EXPECT_THROW(OpenDatasetOnConnection(query, call.dbObj, grwBDE, ddBdeStd, rdstQuery,
                                         QStringLiteral("select * from people"), true),
                 ENotSupported);
    SetBdeAliasFileName(QString());
}

TEST_F(OpenConnectionTest, DriverLinksAreCreatedOncePerKindAndFreed)
{
    // Links are kept outside the tests. Starting with none makes the first "Ora" row really create
    // one.
    FreeFDDriverLinks(nullptr);
    // The rows depend on their order, since links stay from one to the next: the second "Ora"
    // creates nothing because the first did. The flag tells whether this very call makes a link,
    // not whether one exists.
    const struct {
        const char *driverId;
        const char *vendorLib;
        const char *home;
        bool created;
    } cases[] = {
        {"Ora", "", "/opt/oracle/a", true},
        {"Ora", "", "/opt/oracle/b", false}, // the first link stays
        {"SQLite", "", "", false},           // no library given, nothing to record
        {"PG", "", "", true},
        {"ODBC", "", "", true},
        {"Nothing", "", "", false},
    };
    for (const auto &c : cases) {
        TConnectionAttrs attrs;
        attrs.SetParamValue(cprDriverID, QString::fromLatin1(c.driverId));
        attrs.SetParamValue(cprVendorLib, QString::fromLatin1(c.vendorLib));
        attrs.SetParamValue(cprVendorHomePath, QString::fromLatin1(c.home));
        // Null before the call and still null if no link was made. The links are not freed here
        // but by FreeFDDriverLinks.
        TFDPhysDriverLink *link = nullptr;
        CreateFDDriverLink(nullptr, attrs, link);
        EXPECT_EQ(link != nullptr, c.created) << c.driverId << " " << c.home;
    }
    ASSERT_NE(FDDriverLink(fdlOra), nullptr);
    // The home of the first call: the second one neither made a link nor changed the one there.
    EXPECT_EQ(FDDriverLink(fdlOra)->VendorHome, QStringLiteral("/opt/oracle/a"));
    // Having a link does not mean that its driver can be used: the one for Oracle exists and still
    // reports that it is not available.
    EXPECT_FALSE(FDDriverLink(fdlOra)->Available());
    EXPECT_TRUE(FDDriverLink(fdlPG)->Available());

    // With a link given, that one alone is freed; null, as used below, frees all that are left.
    FreeFDDriverLinks(FDDriverLink(fdlPG));
    EXPECT_EQ(FDDriverLink(fdlPG), nullptr);
    EXPECT_NE(FDDriverLink(fdlOra), nullptr);
    FreeFDDriverLinks(nullptr);
    EXPECT_EQ(FDDriverLink(fdlOra), nullptr);
    EXPECT_EQ(FDDriverLink(fdlODBC), nullptr);
}

TEST_F(OpenConnectionTest, SQLiteOpenModeAndForeignKeysReachTheConnection)
{
    const QString path = dir.filePath(QStringLiteral("keys.sqlite"));
    runClient(QStringLiteral("sqlite3"),
              {path, QStringLiteral("create table parent(id integer primary key);"
                                    "create table child(id integer primary key, parent integer references parent(id));"
                                    "insert into parent values (1); insert into child values (1, 1)")});
    // Opens the file anew for each reading, so the bytes are those on disk and not those a
    // connection holds in memory.
    const auto bytes = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Read-only: a write is refused and the file stays byte for byte.
    {
        auto attrs = description(grwFireDAC, ddSQLite, dntFile, path);
        attrs->SetParamValue(cprOpenMode, QStringLiteral("ReadOnly"));
        const QByteArray before = bytes();
        LocalOpenCall call;
        ASSERT_TRUE(call.run(*attrs, nullptr)) << call.error.toStdString();
        std::unique_ptr<QObject> owned(call.dbObj);
        auto *conn = qobject_cast<TSQLConnection *>(call.dbObj);
        ASSERT_NE(conn, nullptr);
        EXPECT_THROW(conn->ExecSQL(QStringLiteral("update parent set id = 2")), EDatabaseError);
        // Closed before the second reading, so that anything written on closing would show in the
        // comparison too.
        conn->Close();
        EXPECT_EQ(bytes(), before);
    }
    // Foreign keys as chosen: on refuses a child without a parent, off lets it in.
    const struct {
        const char *foreignKeys;
        bool refused;
    } cases[] = {{"On", true}, {"Off", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.foreignKeys);
        auto attrs = description(grwFireDAC, ddSQLite, dntFile, path);
        attrs->SetParamValue(cprForeignKeys, QLatin1String(c.foreignKeys));
        LocalOpenCall call;
        ASSERT_TRUE(call.run(*attrs, nullptr)) << call.error.toStdString();
        std::unique_ptr<QObject> owned(call.dbObj);
        auto *conn = qobject_cast<TSQLConnection *>(call.dbObj);
        ASSERT_NE(conn, nullptr);
        // Parent 99 does not exist, as the file has just parent 1, so the insert breaks the
        // foreign key whenever keys are enforced.
        const QString insert = QStringLiteral("insert into child values (2, 99)");
        if (c.refused)
            EXPECT_THROW(conn->ExecSQL(insert), EDatabaseError);
        else
            EXPECT_NO_THROW(conn->ExecSQL(insert));
        // Both passes use the same file. This removes the row that "Off" lets in, and after a
        // refusal it deletes nothing, so the file ends with the same rows either way.
        conn->ExecSQL(QStringLiteral("delete from child where id = 2"));
    }
}
