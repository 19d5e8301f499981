/*
 * Opens databases through OpenADOConnection and checks the connection, the description it leaves
 * behind, the entry in the connection list and the error text. Call holds the arguments of one
 * attempt, and after Open() the same fields hold the results. Text and dBase folders and an SQLite
 * file are opened for real. For servers a fake connection refuses strings until the expected one
 * comes, which makes the order of the attempts visible. A Call deletes its connection object, so
 * tests with a list take that object out of the entries before they end.
 */
#include "wzcommon/dataaccess/WZTblUtilsADO.h"

#include "OdbcTestSupport.h"
#include "QStringPrinting.h"
#include "platform/data/AdoConnection.h"
#include "platform/data/AdoTranslator.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/TextDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tabulix;

namespace {

using tabulix::test::kSqliteDriverLib;

// Creates the file or replaces its content; the default is a header line and one row.
void touch(const QString &path, const QByteArray &bytes = "a,b\n1,2\n")
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Builds the one-row database that the ODBC test reads back. It returns void because the ASSERT
// macros need that.
void makeSqlite(const QString &file)
{
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ado-fixture"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table orders(id integer, total real)")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into orders values (7, 12.5)")));
        db.close();
    }
    // Runs after the inner block, when db and q are gone. Qt wants no handle of a connection in
    // use when the connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("ado-fixture"));
}

// One call of the opener with the arguments a caller usually gives.
struct Call {
    // Input and output: the opener replaces the given database, kind and driver by what it found
    // out.
    TConnectionAttrs attrs;
    // Null lets the opener create the connection; a test may put a fake here beforehand.
    QObject *dbObj = nullptr;
    TOnGetConnectionParamsEvent onParams;
    TOnGetADODriverEvent onDriver;
    TOnGetADOConnectionStringEvent onConString;
    // Stays null unless a test wants the connection registered.
    TDBConnectionInfoList *list = nullptr;
    bool needRelog = false;
    QString user, password, dbName, error;
    // Position of the entry in the list after a successful call.
    int index = -1;

    // Fills in the description in its stored form, with engine, kind and driver as names or codes.
    // The format is left out when empty, so that those cases have no such parameter at all.
    Call(const QString &database, TDbKind kind, TDBDrv drv = ddUnknown, const QString &format = QString())
    {
        attrs.SetParamValue(cprName, QStringLiteral("Sales"));
        attrs.SetParamValue(cprDbEngine, DbEngineToName(grwADO));
        attrs.SetParamValue(cprDatabase, database);
        attrs.SetParamValue(cprDbKind, DbKindToName(kind));
        attrs.SetParamValue(cprDbType, DBDrvToCode(drv));
        if (!format.isEmpty())
            attrs.SetParamValue(cprSpecificFormat, format);
    }
    // Tests for descriptions from a document change this before Open().
    TConnectionOrigin origin = coUserInput;
    // A false result with an empty error means that the user cancelled; a real failure comes with
    // a message.
    bool Open()
    {
        return OpenADOConnection(nullptr, dbObj, onParams, onDriver, onConString, nullptr, list, attrs, true, true,
                                 needRelog, user, password, index, dbName, error, origin);
    }
    // Null when there is no connection object or it has another class.
    TADOConnection *Conn() const { return qobject_cast<TADOConnection *>(dbObj); }
    // The Call owns the object. An entry or a second Call that points to it has to let go first,
    // otherwise it keeps a dangling pointer or deletes it twice.
    ~Call() { delete dbObj; }
};

// Accepts only strings that contain `accepted`; records what it was given.
TADOConnection *fakeConnection(const QString &accepted, QStringList *seen)
{
    auto *conn = new TADOConnection;
    // Runs in place of a real login. The list is held by pointer and has to live as long as the
    // connection may be opened.
    conn->SetConnector([accepted, seen](TADOConnection &c) {
        // Recorded before the check, so refused strings are in the list too. A null pointer turns
        // recording off.
        if (seen)
            seen->append(c.ConnectionString());
        // The exception stands for a refused login. Its text is what the opener passes on as the
        // last error.
        if (!c.ConnectionString().contains(accepted))
            throw EDatabaseError(QStringLiteral("[fake] login failed for ") + c.ConnectionString());
    });
    return conn;
}

} // namespace

// Names the same folder in four ways: by a file in it, by that file without a kind, by the folder
// with a driver and by the folder with a format. All four must end in the same connection and the
// same description.
TEST(ADOConnect, TextFileAndFolderOpenThroughTheTextDriver)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("sales.csv")));
    touch(dir.filePath(QStringLiteral("notes.txt")));
    const QString textString = QStringLiteral("Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=") + dir.path()
                               + QStringLiteral(";Extensions=asc,csv,tab,txt;");
    struct Case {
        QString database;
        TDbKind kind;
        TDBDrv drv;
        QString format;
    } cases[] = {
        {dir.filePath(QStringLiteral("sales.csv")), dntFile, ddUnknown, QString()},
        {dir.filePath(QStringLiteral("sales.csv")), dntUnknown, ddUnknown, QString()},
        {dir.path(), dntFolder, ddTXT, QString()},
        {dir.path(), dntFolder, ddUnknown, QStringLiteral(".csv")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.database.toStdString());
        Call call(c.database, c.kind, c.drv, c.format);
        ASSERT_TRUE(call.Open()) << call.error.toStdString();
        ASSERT_NE(call.Conn(), nullptr);
        EXPECT_EQ(call.Conn()->Target().Kind, atkTextFolder);
        // Both files are listed even when one file was named, because a text file is opened
        // through its folder.
        EXPECT_EQ(call.Conn()->GetTableNames(false), (QStringList{"notes.txt", "sales.csv"}));
        EXPECT_EQ(call.attrs.ConnectionString(), textString);
        EXPECT_EQ(call.attrs.DBName(), dir.path());
        // The description changes from file or unknown to folder, in line with the database name
        // checked above.
        EXPECT_EQ(call.attrs.DBKind(), dntFolder);
        EXPECT_EQ(call.attrs.DBDriver(), ddTXT);
        EXPECT_EQ(call.dbName, textString);
    }
}

// A document's description on the folder of a registered entry of another
// name opens as that entry, and neither takes anything of the other: not
// the name, not an attribute. A document without a name keeps none; only
// the entry made for it gets the first free one.
TEST(ADOConnect, ADocumentOnARegisteredPlaceLeavesTheEntryAndItselfAsTheyWere)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    touch(dir.filePath(QStringLiteral("sales.csv")));
    touch(elsewhere.filePath(QStringLiteral("notes.csv")));
    TDBConnectionInfoList list;
    // The user's own entry, registered first under the name "Sales" that the Call constructor
    // sets.
    Call own(dir.path(), dntFolder, ddTXT);
    own.list = &list;
    ASSERT_TRUE(own.Open()) << own.error.toStdString();
    ASSERT_EQ(list.Count(), 1);
    ASSERT_EQ(list.GetItem(0)->Name(), QStringLiteral("Sales"));
    ASSERT_FALSE(list.GetItem(0)->FromDocument());

    // The same folder and driver, so it meets the existing entry; name and application are what
    // could leak from one to the other.
    Call colleague(dir.path(), dntFolder, ddTXT);
    colleague.list = &list;
    colleague.origin = coDocument;
    colleague.attrs.SetParamValue(cprName, QStringLiteral("Colleague data"));
    colleague.attrs.SetParamValue(cprApplication, QStringLiteral("Colleague's tool"));
    colleague.attrs.SetModified(false);
    ASSERT_TRUE(colleague.Open()) << colleague.error.toStdString();
    if (colleague.dbObj == own.dbObj)
        colleague.dbObj = nullptr; // the entry's live connection, owned by the first call
    // Points to the entry that was already there, and the count below stays at 1.
    EXPECT_EQ(colleague.index, 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Name(), QStringLiteral("Sales"));
    EXPECT_FALSE(list.GetItem(0)->FromDocument());
    EXPECT_EQ(list.GetItem(0)->ConnectionAttrs()->AttrByParam(cprApplication), nullptr);
    EXPECT_EQ(colleague.attrs.Name(), QStringLiteral("Colleague data"));

    Call nameless(elsewhere.path(), dntFolder, ddTXT);
    nameless.list = &list;
    nameless.origin = coDocument;
    // The constructor always sets a name, so it has to be taken out for this case.
    nameless.attrs.DeleteParam(cprName);
    nameless.attrs.SetModified(false);
    ASSERT_TRUE(nameless.Open()) << nameless.error.toStdString();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(nameless.index)->Name(), QStringLiteral("Db001"));
    EXPECT_TRUE(list.GetItem(nameless.index)->FromDocument());
    EXPECT_EQ(nameless.attrs.Name(), QString());
    // With exactly two entries, 1 minus the one index gives the other.
    EXPECT_EQ(list.GetItem(1 - nameless.index)->Name(), QStringLiteral("Sales"));
    // The Calls are destroyed before the list and delete the connections, so the entries must not
    // keep pointing to them.
    for (int i = 0; i < list.Count(); ++i)
        list.GetItem(i)->ConnectionObjects()->SetConnection(nullptr);
}

// A folder whose name holds ";" and "=" is opened as that folder: its name
// cannot add keys to the string.
TEST(ADOConnect, FolderNameThatLooksLikeKeys)
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("in;DefaultDir=elsewhere"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A real folder with the name that follows "=", holding a different file. The list of tables
    // therefore shows which of the two was opened.
    ASSERT_TRUE(QDir().mkpath(parent.filePath(QStringLiteral("elsewhere"))));
    touch(folder + QStringLiteral("/sales.csv"), "id,name\n1,Ann\n2,Bob\n");
    touch(parent.filePath(QStringLiteral("elsewhere/other.csv")));
    // Braces make the folder name one value, so its ";" and "=" separate nothing.
    const QString expected = QStringLiteral("Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir={") + folder
                             + QStringLiteral("};Extensions=asc,csv,tab,txt;");
    for (const TDbKind kind : {dntFolder, dntFile}) {
        SCOPED_TRACE(int(kind));
        // As a file, the database is a path inside the folder. It must lead to the same string as
        // the folder itself.
        Call call(kind == dntFolder ? folder : folder + QStringLiteral("/sales.csv"), kind, ddTXT);
        ASSERT_TRUE(call.Open()) << call.error.toStdString();
        ASSERT_NE(call.Conn(), nullptr);
        EXPECT_EQ(call.attrs.ConnectionString(), expected);
        EXPECT_EQ(call.Conn()->Target().Folder, folder);
        ASSERT_EQ(call.Conn()->GetTableNames(false), (QStringList{"sales.csv"}));

        // Reads the rows through the folder that the connection reports, which shows that this
        // path can be used without braces or other changes.
        TTextDataSet table;
        table.SetFileName(call.Conn()->Target().Folder + u'/' + call.Conn()->GetTableNames(false).first());
        table.Open();
        ASSERT_EQ(table.RecordCount(), 2);
        table.Last();
        EXPECT_EQ(table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Bob"));
    }
}

// Goes through the ways to learn a folder's format: a given driver, a given extension and a
// question to the user. Each block has its own Call, so nothing carries over.
TEST(ADOConnect, DbaseFolderAndUnknownFolderFormats)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("cust.dbf")), "\x03");
    {
        Call call(dir.path(), dntFolder, ddDBASE);
        ASSERT_TRUE(call.Open()) << call.error.toStdString();
        EXPECT_EQ(call.Conn()->Target().Kind, atkDbaseFolder);
        // dBase tables are listed without their extension, unlike the text files above.
        EXPECT_EQ(call.Conn()->GetTableNames(false), (QStringList{"cust"}));
        EXPECT_EQ(call.attrs.ConnectionString(),
                  QStringLiteral("Driver={Microsoft dBase Driver (*.dbf)};DriverID=277;DefaultDir=") + dir.path()
                      + u';');
    }
    {
        // no format and nobody to ask
        Call call(dir.path(), dntFolder);
        EXPECT_FALSE(call.Open());
        EXPECT_EQ(call.error, QStringLiteral("ConErr-00001: Format not found."));
        // After a failure no half-opened connection is left in the field.
        EXPECT_EQ(call.dbObj, nullptr);
    }
    {
        // a format that no list knows
        Call call(dir.path(), dntFolder, ddUnknown, QStringLiteral(".wk3"));
        EXPECT_FALSE(call.Open());
        EXPECT_EQ(call.error, QStringLiteral("ConErr-00001: Format not found."));
    }
    {
        // the driver picked by the user
        Call call(dir.path(), dntFolder);
        // A value the opener does not pass here, so the later check for -1 also proves that the
        // callback ran.
        int offered = -2;
        call.onDriver = [&](QObject *, int index, QString &selected, bool &isJet, bool &cancelled) {
            offered = index;
            // The prefix "ODBC:" and the lower case differ from the result on purpose: the string
            // built from it must have the driver's usual spelling.
            selected = QStringLiteral("ODBC:  microsoft dbase driver (*.dbf)");
            isJet = false;
            cancelled = false;
        };
        ASSERT_TRUE(call.Open()) << call.error.toStdString();
        EXPECT_EQ(offered, -1);
        EXPECT_EQ(call.attrs.ConnectionString(),
                  QStringLiteral("Driver={Microsoft dBase Driver (*.dbf)};DriverID=277;DefaultDir=") + dir.path()
                      + u';');
    }
    {
        Call call(dir.path(), dntFolder);
        // Cancelling gives false without a message, in contrast to the missing format above.
        call.onDriver = [](QObject *, int, QString &, bool &, bool &cancelled) { cancelled = true; };
        EXPECT_FALSE(call.Open());
        EXPECT_EQ(call.error, QString());
        EXPECT_EQ(call.dbObj, nullptr);
    }
}

// Reaches the same file twice, first by a full connection string and then by a data source name,
// and reads real data through the driver.
TEST(ADOConnect, SqliteThroughItsOdbcDriver)
{
    test::PrivateOdbcConfig cfg;
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(kSqliteDriverLib))) << "libsqliteodbc missing";
    // Gives the driver library the name "SQLite3", which both the connection string and the data
    // source below refer to.
    cfg.write(QStringLiteral("odbcinst.ini"), QByteArray("[SQLite3]\nDriver=") + kSqliteDriverLib + "\n");
    const QString dbFile = cfg.path(QStringLiteral("shop.db"));
    makeSqlite(dbFile);

    // as a connection string
    {
        Call call(QStringLiteral("DRIVER={SQLite3};Database=") + dbFile, dntConString);
        ASSERT_TRUE(call.Open()) << call.error.toStdString();
        TSQLConnection *sql = call.Conn()->SqlConnection();
        ASSERT_NE(sql, nullptr);
        QSqlQuery q(sql->Database());
        ASSERT_TRUE(q.exec(QStringLiteral("select total from orders where id = 7")));
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 12.5);
        EXPECT_EQ(call.Conn()->Properties(QStringLiteral("DBMS Name")), QStringLiteral("SQLite"));
        EXPECT_FALSE(call.Conn()->Properties(QStringLiteral("DBMS Version")).isEmpty());
        // The kind of database is worked out although the Call gave the driver as unknown.
        EXPECT_EQ(call.attrs.DBDriver(), ddSQLite);
    }
    // as a data source made through the installer, given by its bare name
    TStringList dsnAttrs;
    dsnAttrs.Add(QStringLiteral("Database=") + dbFile);
    ASSERT_TRUE(ConfigureODBCDataSource(QStringLiteral("ShopDsn"), ODBC_REQUEST_ADD_DSN, QStringLiteral("SQLite3"),
                                        true, &dsnAttrs));
    {
        // Neither kind nor driver is given. The bare name has to be recognised as a data source,
        // and the driver found through it.
        Call call(QStringLiteral("ShopDsn"), dntUnknown);
        TDBConnectionInfoList list;
        call.list = &list;
        ASSERT_TRUE(call.Open()) << call.error.toStdString();
        EXPECT_EQ(call.attrs.DBKind(), dntAlias);
        EXPECT_EQ(call.attrs.DBDriver(), ddSQLite);
        EXPECT_TRUE(call.Conn()->GetTableNames(false).contains(QStringLiteral("orders")));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(call.index, 0);
        EXPECT_EQ(list.GetItem(0)->ConnectionObjects()->Connection(), call.dbObj);
        // The list is declared after the Call and so is destroyed first. Clearing the entry leaves
        // the Call as the one owner of the connection.
        list.GetItem(0)->ConnectionObjects()->SetConnection(nullptr);
    }
}

// Lets the fake refuse everything but the last form, so that the full series of attempts is
// recorded and can be compared in order.
TEST(ADOConnect, DataSourceReachedThroughTheThirdCandidate)
{
    {
        // a name with ";" in it stays one value in every candidate
        QStringList seen;
        Call call(QStringLiteral("Books;UID=x"), dntAlias);
        call.dbObj = fakeConnection(QStringLiteral("Provider=MSDASQL.1;Data Source=\"Books;UID=x\";"), &seen);
        ASSERT_TRUE(call.Open()) << call.error.toStdString();
        EXPECT_EQ(seen,
                  (QStringList{"DSN={Books;UID=x};", "DSN={Books;UID=x};", "Extended Properties=\"DSN={Books;UID=x};\"",
                               "Provider=MSDASQL.1;Data Source=\"Books;UID=x\";"}));
        // The spellings differ, but each one must translate to the same ODBC string, with "UID=x"
        // as part of the name and not as a user.
        for (const QString &cs : seen)
            EXPECT_EQ(TranslateAdoConnectionString(cs).OdbcString, QStringLiteral("DSN={Books;UID=x};"));
    }
    QStringList seen;
    Call call(QStringLiteral("Books"), dntAlias);
    call.dbObj = fakeConnection(QStringLiteral("Provider=MSDASQL.1;Data Source=Books;"), &seen);
    ASSERT_TRUE(call.Open()) << call.error.toStdString();
    // A plain name is tried bare, then as DSN, then inside Extended Properties and last with the
    // MSDASQL provider. The name with ";" above is in its DSN form from the first attempt, which
    // is why that string appears twice there.
    EXPECT_EQ(seen, (QStringList{"Books", "DSN=Books;", "Extended Properties=\"DSN=Books;\"",
                                 "Provider=MSDASQL.1;Data Source=Books;"}));
    EXPECT_EQ(call.dbName, QStringLiteral("Provider=MSDASQL.1;Data Source=Books;"));
}

// The fake accepts only a string with ";PASSWORD=", so a string given with PWD has to be rewritten
// before it works.
TEST(ADOConnect, PasswordKeyIsRetriedInTheOtherSpelling)
{
    // The first row goes from the given string to one with braces and then to PASSWORD. The second
    // already has braces and so needs one attempt less.
    struct Case {
        const char *given;
        QStringList tried;
    } cases[] = {
        {"Driver={Any};Server=s;UID=u;PWD=p;",
         {"Driver={Any};Server=s;UID=u;PWD=p;", "Driver={Any};Server=s;UID={u};PWD={p};",
          "Driver={Any};Server=s;UID={u};PASSWORD={p};"}},
        {"Driver={Any};Server=s;UID={u};PWD={p};",
         {"Driver={Any};Server=s;UID={u};PWD={p};", "Driver={Any};Server=s;UID={u};PASSWORD={p};"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        QStringList seen;
        Call call(QString(), dntConString);
        // The string comes in through dbName while the database in the description is empty.
        call.dbName = QString::fromUtf8(c.given);
        call.dbObj = fakeConnection(QStringLiteral(";PASSWORD="), &seen);
        TDBConnectionInfoList list;
        call.list = &list;
        ASSERT_TRUE(call.Open()) << call.error.toStdString();
        EXPECT_EQ(seen, c.tried);
        EXPECT_EQ(call.user, QStringLiteral("u"));
        EXPECT_EQ(call.password, QStringLiteral("p"));
        // what is stored or handed back keeps no password
        EXPECT_EQ(call.attrs.ConnectionString(), QStringLiteral("Driver={Any};Server=s;UID={u};"));
        EXPECT_EQ(call.dbName, QStringLiteral("Driver={Any};Server=s;UID={u};"));
        ASSERT_EQ(list.Count(), 1);
        // Looks for "p}" because the password would stand in braces; the entry keeps it separately
        // in TempPassword.
        EXPECT_FALSE(list.GetItem(0)->ConnectionString().contains(QLatin1String("p}")));
        EXPECT_EQ(list.GetItem(0)->TempPassword, QStringLiteral("p"));
        list.GetItem(0)->ConnectionObjects()->SetConnection(nullptr);
    }
}

// Answers the prompt wrongly once and then correctly, and checks what is kept of user and password
// afterwards.
TEST(ADOConnect, LoginPromptUntilTheServerAccepts)
{
    QStringList seen;
    Call call(QStringLiteral("Provider=SQLOLEDB;Data Source=db1;"), dntConString, ddMSSQL);
    // The quotes are part of the expected string: the password contains ";" and would otherwise
    // end at "s3".
    call.dbObj = fakeConnection(QStringLiteral("USER ID=\"ann\";PASSWORD=\"s3;cret\""), &seen);
    TDBConnectionInfoList list;
    call.list = &list;
    int prompts = 0;
    QString shownError;
    call.onParams = [&](QObject *, QObject *, const QString &, TDbEngine engine, TDBDrv, TDbKind, const QString &,
                        const QString &, const QString &lastError, bool, bool allowSave, QString &user,
                        QString &password, bool &save, bool &cancelled) {
        ++prompts;
        EXPECT_EQ(engine, grwADO);
        EXPECT_TRUE(allowSave);
        // Overwritten at each prompt, so at the end it holds the error that followed the wrong
        // password.
        shownError = lastError;
        user = QStringLiteral("ann");
        password = prompts == 1 ? QStringLiteral("wrong") : QStringLiteral("s3;cret");
        // Asks for the password to be saved. The entry then returns it from Password(), while its
        // connection string stays without it.
        save = true;
        cancelled = false;
    };
    ASSERT_TRUE(call.Open()) << call.error.toStdString();
    EXPECT_EQ(prompts, 2);
    EXPECT_TRUE(shownError.startsWith(QLatin1String("[fake] login failed"))) << shownError.toStdString();
    // The user name is kept in the string and the password is not.
    EXPECT_EQ(call.attrs.ConnectionString(), QStringLiteral("Provider=SQLOLEDB;Data Source=db1;USER ID=\"ann\";"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Password(), QStringLiteral("s3;cret"));
    EXPECT_FALSE(list.GetItem(0)->ConnectionString().contains(QLatin1String("s3;cret")));
    list.GetItem(0)->ConnectionObjects()->SetConnection(nullptr);

    // cancelling the prompt ends the call without a message
    Call cancelled(QStringLiteral("Provider=SQLOLEDB;Data Source=db1;"), dntConString, ddMSSQL);
    // The string never contains this word, so each attempt fails and the prompt is reached.
    cancelled.dbObj = fakeConnection(QStringLiteral("never"), nullptr);
    cancelled.onParams = [](QObject *, QObject *, const QString &, TDbEngine, TDBDrv, TDbKind, const QString &,
                            const QString &, const QString &, bool, bool, QString &, QString &, bool &,
                            bool &c) { c = true; };
    EXPECT_FALSE(cancelled.Open());
    EXPECT_EQ(cancelled.error, QString());
}

// Three failures that end differently: a provider that cannot be used, a file whose attempts all
// fail, and a file type without a known format.
TEST(ADOConnect, UnavailableProviderAndUnsupportedFile)
{
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("book.xls"));
    touch(xls);
    {
        Call call(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + xls
                      + QStringLiteral(";Extended Properties=\"Excel 8.0\";"),
                  dntConString);
        EXPECT_FALSE(call.Open());
        // The message names the provider together with the format from Extended Properties.
        EXPECT_EQ(call.error,
                  QStringLiteral(
                      "The provider \"Microsoft.Jet.OLEDB.4.0 (Excel 8.0)\" is not available on this system."));
        EXPECT_EQ(call.dbObj, nullptr);
    }
    {
        // a spreadsheet file: every candidate fails, the editor is offered the
        // last error and may give up
        Call call(xls, dntFile);
        QString offeredError;
        // Called with the last error when no attempt is left. Giving up here ends the call with an
        // empty error, because the message has already been shown to the callback.
        call.onConString = [&](QObject *, const QString &lastError, QString &, bool &cancelled) {
            offeredError = lastError;
            cancelled = true;
        };
        EXPECT_FALSE(call.Open());
        EXPECT_EQ(call.error, QString());
        EXPECT_TRUE(offeredError.contains(QLatin1String("is not available on this system")))
            << offeredError.toStdString();
        EXPECT_EQ(call.dbObj, nullptr);
    }
    {
        const QString doc = dir.filePath(QStringLiteral("letter.doc"));
        touch(doc);
        // The extension is not a known one, so the call ends with the format error before any
        // connection is made.
        Call call(doc, dntFile);
        EXPECT_FALSE(call.Open());
        EXPECT_EQ(call.error, QStringLiteral("ConErr-00001: Format not found."));
    }
}
