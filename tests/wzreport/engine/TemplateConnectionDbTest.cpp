// Templates as outside input: the ODBC driver a template names, and the saved
// credentials a template may borrow.

#include "wzcommon/dataaccess/WZTblUtilsOpen.h"

#include "platform/data/AdoConnectionString.h"
#include "platform/data/SqlConnection.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/DataAccessTestSupport.h"
#include "tests/wzcommon/dataaccess/DriverProbes.h"
#include "tests/wzcommon/dataaccess/LoginTestSupport.h"
#include "tests/wzcommon/dataaccess/OdbcTestSupport.h"
#include "wzcommon/dataaccess/wzCrypt.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// How a template can carry an ODBC connection string.
struct TemplateForm {
    const char *name;
    std::function<void(TConnectionAttrs &, const QString &)> describe;
};

void PrintTo(const TemplateForm &f, std::ostream *os)
{
    *os << f.name;
}

const TemplateForm kForms[] = {
    {"AdoConnectionString",
     [](TConnectionAttrs &a, const QString &cs) {
         a.Initialize(grwADO, ddUnknown, dntConString);
         a.SetParamValue(cprDatabase, QStringLiteral("<constr>") + cs);
     }},
    {"OdbcDatabase",
     [](TConnectionAttrs &a, const QString &cs) {
         a.Initialize(grwFireDAC, ddUnknown, dntUnknown);
         a.SetParamValue(cprDriverID, QStringLiteral("ODBC"));
         a.SetParamValue(cprDatabase, cs);
     }},
    {"OdbcDataSource",
     [](TConnectionAttrs &a, const QString &cs) {
         a.Initialize(grwFireDAC, ddUnknown, dntUnknown);
         a.SetParamValue(cprDriverID, QStringLiteral("ODBC"));
         a.SetParamValue(cprDataSource, cs);
     }},
};

// A template saved with that description and query and read back, as a
// user receives it.
std::unique_ptr<TWZReport> receivedTemplate(const TemplateForm &form, const QString &cs, const QTemporaryDir &dir,
                                            const QString &sql = QStringLiteral("select 1"))
{
    TWZReport written;
    TConnectionAttrs attrs;
    form.describe(attrs, cs);
    written.DataOptions()->SetConnectionAttrs(&attrs);
    written.DataOptions()->SetDatasetText(sql);
    const QString file = dir.filePath(QStringLiteral("received.wzr"));
    written.SaveToFile(file);
    auto received = std::make_unique<TWZReport>();
    received->LoadFromFile(file);
    return received;
}

class TemplateOdbcDriverDb : public TempSettingsTest, public testing::WithParamInterface<TemplateForm> {};

void describePg(TConnectionAttrs &attrs, const QString &host, int port, const QString &database, const QString &user)
{
    attrs.Initialize(grwFireDAC, ddPGSQL, dntUnknown);
    attrs.SetParamValue(cprName, QStringLiteral("Sales"));
    attrs.SetParamValue(cprServer, host);
    attrs.SetParamValue(cprPort, QString::number(port));
    attrs.SetParamValue(cprDatabase, database);
    attrs.SetParamValue(cprUserName, user);
}

// The user's registered "Sales" database with its saved password.
void registerSales(TDBConnectionInfoList &list, const ServiceSettings &s)
{
    TConnectionAttrs attrs;
    describePg(attrs, s.host, s.port, s.database, s.user);
    TDBConnectionInfo *entry = list.Add();
    entry->SetConnectionAttrs(attrs);
    entry->SetPassword(s.password);
    entry->TempPassword = s.password;
}

struct TemplateConnect {
    QObject *dbObj = nullptr;
    QString user, password, dbName, error;
    int index = -1;
    // The template's own data options open it, with the user's list.
    bool run(TWZReport &report, TDBConnectionInfoList &list, const TOnGetConnectionParamsEvent &login)
    {
        return report.DataOptions()->Connect(nullptr, dbObj, false, login, {}, {}, &list, nullptr, true, true, false,
                                             user, password, index, dbName, error);
    }
};

class TemplateSavedLoginDb : public TempSettingsTest {};

} // namespace

TEST_P(TemplateOdbcDriverDb, DriverPathInReceivedTemplateIsRefusedAndNeverLoaded)
{
    PrivateOdbcConfig cfg;
    MarkerDriver driver;
    QTemporaryDir dir;
    const QString cs = QStringLiteral("Driver=%1;Database=shop;").arg(driver.library);
    std::unique_ptr<TWZReport> report = receivedTemplate(GetParam(), cs, dir);

    // Opening its data source, as the preview and the print run do.
    QString error;
    EXPECT_FALSE(report->DataOptions()->OpenDataset(error));
    EXPECT_TRUE(error.startsWith(QLatin1String("ConErr-00003: "))) << error.toStdString();
    EXPECT_FALSE(driver.loaded()) << "the driver manager loaded the template's library";

    // Connecting through the user's list and login question: the refusal
    // ends it, nobody is asked, nothing is registered.
    TDBConnectionInfoList list;
    ScriptedLogin login({});
    TemplateConnect call;
    EXPECT_FALSE(call.run(*report, list, login.handler()));
    EXPECT_TRUE(call.error.startsWith(QLatin1String("ConErr-00003: "))) << call.error.toStdString();
    EXPECT_EQ(call.dbObj, nullptr);
    EXPECT_TRUE(login.calls.isEmpty());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(driver.loaded());
}

INSTANTIATE_TEST_SUITE_P(Forms, TemplateOdbcDriverDb, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<TemplateForm> &info) { return std::string(info.param.name); });

TEST(UserTypedOdbcDriverDb, UsersOwnTypedDriverPathStillReachesTheDriverManager)
{
    // The check is no blanket ban: the same string typed by the user goes to
    // the driver manager, which loads the library (and then finds no driver
    // in it). This also shows that the marker would appear if it were loaded.
    PrivateOdbcConfig cfg;
    MarkerDriver driver;
    TConnectionAttrs attrs;
    kForms[0].describe(attrs, QStringLiteral("Driver=%1;Database=shop;").arg(driver.library));
    QObject *dbObj = nullptr;
    QString user, password, name, error;
    int index = -1;
    EXPECT_FALSE(OpenDBConnection(nullptr, dbObj, false, {}, {}, {}, nullptr, nullptr, attrs, nullptr, false, true,
                                  false, user, password, index, name, error, coUserInput));
    delete dbObj;
    EXPECT_FALSE(error.startsWith(QLatin1String("ConErr-00003"))) << error.toStdString();
    EXPECT_TRUE(driver.loaded());
}

TEST_F(TemplateSavedLoginDb, RegisteredNameOnAnotherPortGetsNoSavedPassword)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    PgLoginRecorder recorder;
    TDBConnectionInfoList list;
    registerSales(list, s);

    // A template that calls its database "Sales" but points at the recorder.
    TWZReport report;
    TConnectionAttrs borrowed;
    describePg(borrowed, QStringLiteral("127.0.0.1"), recorder.port, s.database, s.user);
    report.DataOptions()->SetConnectionAttrs(&borrowed);

    // The login question is asked as for an unknown database; what the user
    // types there goes to the template's server, then the user gives up.
    ScriptedLogin login({{s.user, QStringLiteral("typed-for-this-server")}, {{}, {}, false, true}});
    TemplateConnect call;
    EXPECT_FALSE(call.run(report, list, login.handler()));
    delete call.dbObj;
    EXPECT_TRUE(call.error.isEmpty()) << "cancelled: " << call.error.toStdString();

    ASSERT_GE(login.calls.size(), 1);
    EXPECT_EQ(login.calls[0].passwordIn, QString()) << "the prompt is not filled with the saved password";
    EXPECT_FALSE(recorder.startups().isEmpty()) << "the template's server was reached";
    EXPECT_EQ(recorder.passwords(), QStringList{QStringLiteral("typed-for-this-server")});
    EXPECT_FALSE(recorder.everything().contains(s.password.toUtf8()));

    // The registered entry is still the user's, password and all.
    const int sales = list.IndexOfName(QStringLiteral("Sales"));
    ASSERT_GE(sales, 0);
    EXPECT_EQ(list.GetItem(sales)->ConnectionAttrs()->GetParamValue(cprPort), QString::number(s.port));
    EXPECT_EQ(list.GetItem(sales)->Password(), s.password);
}

TEST_F(TemplateSavedLoginDb, RegisteredNameOnTheRegisteredServerConnectsWithoutAQuestion)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    TDBConnectionInfoList list;
    registerSales(list, s);

    TWZReport report;
    TConnectionAttrs same;
    // Other letter case in the server name: compared as the list compares.
    describePg(same, s.host.toUpper(), s.port, s.database, s.user);
    report.DataOptions()->SetConnectionAttrs(&same);

    ScriptedLogin login({});
    TemplateConnect call;
    ASSERT_TRUE(call.run(report, list, login.handler())) << call.error.toStdString();
    std::unique_ptr<QObject> owned(call.dbObj);
    EXPECT_TRUE(login.calls.isEmpty());
    auto *conn = qobject_cast<TSQLConnection *>(call.dbObj);
    ASSERT_NE(conn, nullptr);
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(list.GetItem(call.index)->Name(), QStringLiteral("Sales"));
    list.GetItem(call.index)->ConnectionObjects()->SetConnection(nullptr);
}

namespace {

// An SQLite database file with one table, for a driver to open.
QString sqliteDatabase(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    const ProgramRun made = runWithTimeLimit(QStringLiteral("sqlite3"), {file, QStringLiteral("create table t(a);")},
                                             30000);
    EXPECT_TRUE(made.succeeded()) << made.err.toStdString();
    return file;
}

// Opens the description as the user's own typed connection.
bool openAsUsersOwn(TConnectionAttrs &attrs)
{
    QObject *dbObj = nullptr;
    QString user, password, name, error;
    int index = -1;
    const bool opened = OpenDBConnection(nullptr, dbObj, false, {}, {}, {}, nullptr, nullptr, attrs, nullptr, false,
                                         true, false, user, password, index, name, error, coUserInput);
    delete dbObj;
    return opened;
}

class TemplateDriverOptionDb : public TempSettingsTest, public testing::WithParamInterface<TemplateForm> {};

const char *const kMariaDbOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so";

} // namespace

TEST_P(TemplateDriverOptionDb, SQLiteLoadExtInAReceivedTemplateIsRefusedByNameAndNeverLoaded)
{
    PrivateOdbcConfig cfg;
    cfg.write(QStringLiteral("odbcinst.ini"), QByteArray("[SQLite3]\nDriver=") + kSqliteDriverLib + "\n");
    MarkerDriver extension;
    QTemporaryDir dir;
    const QString cs = QStringLiteral("Driver=SQLite3;Database=%1;LoadExt=%2;")
                           .arg(sqliteDatabase(dir), extension.library);
    std::unique_ptr<TWZReport> report = receivedTemplate(GetParam(), cs, dir);

    // Previewed or printed: the data source is refused naming the key.
    QString error;
    EXPECT_FALSE(report->DataOptions()->OpenDataset(error));
    EXPECT_TRUE(error.startsWith(QLatin1String("ConErr-00003: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("\"LoadExt\""))) << error.toStdString();
    TDBConnectionInfoList list;
    ScriptedLogin login({});
    TemplateConnect call;
    EXPECT_FALSE(call.run(*report, list, login.handler()));
    EXPECT_TRUE(call.error.contains(QLatin1String("\"LoadExt\""))) << call.error.toStdString();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(extension.loaded()) << "the driver loaded the template's extension";

    // Registered from the template, the entry stays a document's even where
    // a caller opens it as the user's input, as the connection test does.
    TConnectionAttrs registered;
    GetParam().describe(registered, cs);
    registered.SetOrigin(coDocument);
    EXPECT_FALSE(openAsUsersOwn(registered));
    EXPECT_FALSE(extension.loaded()) << "the registered entry loaded the template's extension";

    // The same string typed by the user opens the file through the
    // program's own driver: the SQLite ODBC driver, which would load the
    // extension, is not used for anyone.
    TConnectionAttrs typed;
    GetParam().describe(typed, cs);
    EXPECT_TRUE(openAsUsersOwn(typed));
    EXPECT_FALSE(extension.loaded()) << "the user's own string had the SQLite ODBC driver load the extension";
}

INSTANTIATE_TEST_SUITE_P(Forms, TemplateDriverOptionDb, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<TemplateForm> &info) { return std::string(info.param.name); });

TEST_F(TemplateSavedLoginDb, MySqlPluginFolderInAReceivedTemplateIsRefusedByNameAndNeverLoaded)
{
    if (!QFile::exists(QLatin1String(kMariaDbOdbcDriver))) {
        if (runningOnCi())
            FAIL() << "the MariaDB ODBC driver is missing";
        GTEST_SKIP() << "the MariaDB ODBC driver is not installed";
    }
    PrivateOdbcConfig cfg;
    cfg.write(QStringLiteral("odbcinst.ini"), QByteArray("[MariaDB Unicode]\nDriver=") + kMariaDbOdbcDriver + "\n");
    MarkerDriver plugin;
    // A server that asks its clients for the authentication plugin "marker".
    MySqlPluginRequester server;
    QTemporaryDir dir;
    // In the ODBC form, without a ";" at the end: this driver cannot read
    // one before the end character that Qt's ODBC driver passes along.
    const QString cs = QStringLiteral("Driver={MariaDB Unicode};Server=127.0.0.1;Port=%1;Database=shop;UID=ann;"
                                      "PLUGIN_DIR=%2")
                           .arg(server.port())
                           .arg(plugin.dir.path());
    std::unique_ptr<TWZReport> report = receivedTemplate(kForms[1], cs, dir);
    QString error;
    EXPECT_FALSE(report->DataOptions()->OpenDataset(error));
    EXPECT_TRUE(error.contains(QLatin1String("\"PLUGIN_DIR\""))) << error.toStdString();
    EXPECT_EQ(server.clients(), 0) << "the template's server was not even reached";
    EXPECT_FALSE(plugin.loaded()) << "the client loaded a plugin from the template's folder";

    TConnectionAttrs typed;
    kForms[1].describe(typed, cs);
    openAsUsersOwn(typed);
    EXPECT_TRUE(plugin.loaded());
}

namespace {

// A template saved by its author with her password, as a file.
QString savedTemplateWithPassword(const QTemporaryDir &dir, const ServiceSettings &s)
{
    TWZReport written;
    TConnectionAttrs attrs;
    describePg(attrs, s.host, s.port, s.database, s.user);
    attrs.SetParamValue(cprPassword, s.password);
    written.DataOptions()->SetConnectionAttrs(&attrs);
    written.DataOptions()->SetDatasetText(QStringLiteral("select 1"));
    const QString file = dir.filePath(QStringLiteral("saved.wzr"));
    written.SaveToFile(file);
    return file;
}

// The text of a template file, long strings joined where the writer split
// them over lines.
QByteArray templateText(const QString &file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromLatin1(f.readAll())
        .replace(QRegularExpression(QStringLiteral("' \\+\r?\n\\s*'")), QString())
        .toLatin1();
}

// The template file with a text of it replaced, as anyone who can write the
// file may change it.
std::unique_ptr<TWZReport> changedTemplate(const QString &file, const QString &from, const QString &to)
{
    QByteArray text = templateText(file);
    EXPECT_TRUE(text.contains(from.toUtf8())) << from.toStdString();
    text.replace(from.toUtf8(), to.toUtf8());
    const QString changed = file + QStringLiteral(".changed.wzr");
    QFile out(changed);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    auto report = std::make_unique<TWZReport>();
    report->LoadFromFile(changed);
    return report;
}

// The sealed password in a template's text.
QString sealedPasswordIn(const QString &file)
{
    const QString text = QString::fromLatin1(templateText(file));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\$tbx2\\$[A-Za-z0-9+/=]+")).match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    return m.captured();
}

} // namespace

TEST_F(TemplateSavedLoginDb, ASavedPasswordGoesOnlyToTheServerItWasSavedFor)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    PgLoginRecorder recorder;
    QTemporaryDir dir;
    const QString file = savedTemplateWithPassword(dir, s);

    // The port changed to a listener's: the user is asked, saying why, and
    // the listener never sees the password.
    std::unique_ptr<TWZReport> changed = changedTemplate(file, QStringLiteral("'%1'").arg(s.port),
                                                         QStringLiteral("'%1'").arg(recorder.port));
    TDBConnectionInfoList list;
    ScriptedLogin login({{{}, {}, false, true}});
    TemplateConnect call;
    EXPECT_FALSE(call.run(*changed, list, login.handler()));
    delete call.dbObj;
    ASSERT_EQ(login.calls.size(), 1);
    EXPECT_TRUE(login.calls[0].lastError.startsWith(QLatin1String("ConErr-00004: ")))
        << login.calls[0].lastError.toStdString();
    EXPECT_TRUE(login.calls[0].lastError.contains(QStringLiteral("127.0.0.1:%1").arg(recorder.port)));
    EXPECT_EQ(login.calls[0].passwordIn, QString());
    // Unattended, the run fails naming the server.
    QString error;
    EXPECT_FALSE(changed->DataOptions()->OpenDataset(error));
    EXPECT_TRUE(error.startsWith(QLatin1String("ConErr-00004: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("127.0.0.1:%1").arg(recorder.port))) << error.toStdString();
    EXPECT_EQ(recorder.passwords(), QStringList());
    EXPECT_FALSE(recorder.everything().contains(s.password.toUtf8()));

    // The file as it was saved connects without a question.
    TWZReport unchanged;
    unchanged.LoadFromFile(file);
    ScriptedLogin none({});
    TemplateConnect direct;
    ASSERT_TRUE(direct.run(unchanged, list, none.handler())) << direct.error.toStdString();
    std::unique_ptr<QObject> owned(direct.dbObj);
    EXPECT_TRUE(none.calls.isEmpty());
    list.GetItem(direct.index)->ConnectionObjects()->SetConnection(nullptr);
}

TEST_F(TemplateSavedLoginDb, APasswordOfTheOlderFormGoesOnlyWhereTheUsersOwnRegistrationPoints)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    PgLoginRecorder recorder;
    QTemporaryDir dir;
    const QString file = savedTemplateWithPassword(dir, s);
    const QString older = ProtectString(s.password);

    // The user's own registration of the server, without a saved password.
    TDBConnectionInfoList list;
    registerSales(list, s);
    list.GetItem(0)->SetPassword(QString());
    list.GetItem(0)->TempPassword.clear();

    // Pointed at the listener, the older form is held back.
    std::unique_ptr<TWZReport> elsewhere = changedTemplate(file, sealedPasswordIn(file), older);
    elsewhere->DataOptions()->ConnectionAttrs()->SetParamValue(cprPort, QString::number(recorder.port));
    ScriptedLogin asked({{{}, {}, false, true}});
    TemplateConnect call;
    EXPECT_FALSE(call.run(*elsewhere, list, asked.handler()));
    delete call.dbObj;
    ASSERT_EQ(asked.calls.size(), 1);
    EXPECT_TRUE(asked.calls[0].lastError.startsWith(QLatin1String("ConErr-00004: ")));
    EXPECT_EQ(recorder.passwords(), QStringList());

    // Pointed at the server the user registered, it is sent.
    std::unique_ptr<TWZReport> registered = changedTemplate(file, sealedPasswordIn(file), older);
    ScriptedLogin none({});
    TemplateConnect direct;
    ASSERT_TRUE(direct.run(*registered, list, none.handler())) << direct.error.toStdString();
    std::unique_ptr<QObject> owned(direct.dbObj);
    EXPECT_TRUE(none.calls.isEmpty());
    list.GetItem(direct.index)->ConnectionObjects()->SetConnection(nullptr);

    // A registration that came from a document vouches for nothing.
    TDBConnectionInfoList fromDocument;
    registerSales(fromDocument, s);
    fromDocument.GetItem(0)->SetPassword(QString());
    fromDocument.GetItem(0)->TempPassword.clear();
    fromDocument.MarkAllFromDocument();
    std::unique_ptr<TWZReport> again = changedTemplate(file, sealedPasswordIn(file), older);
    ScriptedLogin askedAgain({{{}, {}, false, true}});
    TemplateConnect refused;
    EXPECT_FALSE(refused.run(*again, fromDocument, askedAgain.handler()));
    delete refused.dbObj;
    EXPECT_EQ(askedAgain.calls.size(), 1);
}

TEST_F(TemplateSavedLoginDb, ParametersNamingAClientLibraryOrExtensionReachNoDriver)
{
    // The kind of parameters a template may carry for the client libraries
    // of other systems: read, kept, and handed to no driver here.
    MarkerDriver library;
    QTemporaryDir dir;
    TWZReport written;
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprDatabase, sqliteDatabase(dir));
    attrs.SetParamValue(cprVendorLib, library.library);
    attrs.SetParamValue(cprVendorHomePath, library.dir.path());
    attrs.SetParamValue(cprExtensions, library.library);
    written.DataOptions()->SetConnectionAttrs(&attrs);
    written.DataOptions()->SetDatasetText(QStringLiteral("select * from t"));
    const QString file = dir.filePath(QStringLiteral("sqlite.wzr"));
    written.SaveToFile(file);
    TWZReport received;
    received.LoadFromFile(file);
    ASSERT_EQ(received.DataOptions()->ConnectionAttrs()->GetParamValue(cprExtensions), library.library);
    QString error;
    EXPECT_TRUE(received.DataOptions()->OpenDataset(error)) << error.toStdString();
    EXPECT_FALSE(library.loaded());
}

namespace {

// What a route to native code needs: the folder, an SQLite file, the
// library that must never be loaded.
struct NativeSetup {
    const QTemporaryDir &dir;
    QString database;
    QString library;
    PrivateOdbcConfig &cfg;
};

// A way for a received template to have the library loaded.
struct NativeRoute {
    const char *name;
    std::function<std::unique_ptr<TWZReport>(const NativeSetup &)> make;
};

void PrintTo(const NativeRoute &r, std::ostream *os)
{
    *os << r.name;
}

// "Database=<file>;LoadExt=<library>" once the driver manager cuts each
// character to its low byte: U+013B and U+013D become ";" and "=".
QString narrowedLoadExt(const NativeSetup &s)
{
    return QStringLiteral(u"Driver=SQLite3;Database=%1\u013BLoadExt\u013D%2").arg(s.database, s.library);
}

// A data-link file holding the string, in that encoding with its mark.
QString dataLink(const NativeSetup &s, const QString &cs, bool utf16)
{
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + cs
                         + QStringLiteral("\r\n");
    const QString path = s.dir.filePath(utf16 ? QStringLiteral("shop16.udl") : QStringLiteral("shop8.udl"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    if (utf16) {
        f.write("\xff\xfe", 2);
        f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    } else {
        f.write("\xef\xbb\xbf");
        f.write(text.toUtf8());
    }
    return path;
}

// The user data source the program writes for its examples, as it writes it.
void writeExamplesDataSource(const NativeSetup &s)
{
    s.cfg.write(QStringLiteral("user-odbc.ini"), "[tabulix]\nDriver=SQLite3\nDescription=Tabulix Examples\nDatabase="
                                                     + QFile::encodeName(s.database) + "\nNoCreat=1\nLongNames=1\n");
}

QString loadExtensionQuery(const NativeSetup &s)
{
    return QStringLiteral("select load_extension('%1')").arg(s.library);
}

const NativeRoute kNativeRoutes[] = {
    {"AdoNarrowedLoadExt", [](const NativeSetup &s) { return receivedTemplate(kForms[0], narrowedLoadExt(s), s.dir); }},
    {"OdbcDatabaseNarrowedLoadExt",
     [](const NativeSetup &s) { return receivedTemplate(kForms[1], narrowedLoadExt(s), s.dir); }},
    {"OdbcDataSourceNarrowedLoadExt",
     [](const NativeSetup &s) { return receivedTemplate(kForms[2], narrowedLoadExt(s), s.dir); }},
    {"DataLinkUtf8NarrowedLoadExt",
     [](const NativeSetup &s) {
         return receivedTemplate(kForms[0], QStringLiteral("FILE NAME=") + dataLink(s, narrowedLoadExt(s), false),
                                 s.dir);
     }},
    {"DataLinkUtf16NarrowedLoadExt",
     [](const NativeSetup &s) {
         return receivedTemplate(kForms[0], QStringLiteral("FILE NAME=") + dataLink(s, narrowedLoadExt(s), true),
                                 s.dir);
     }},
    {"ExamplesDataSourceAdoLoadExtensionQuery",
     [](const NativeSetup &s) {
         writeExamplesDataSource(s);
         return receivedTemplate(kForms[0], QStringLiteral("DSN=tabulix"), s.dir, loadExtensionQuery(s));
     }},
    {"ExamplesDataSourceOdbcLoadExtensionQuery",
     [](const NativeSetup &s) {
         writeExamplesDataSource(s);
         return receivedTemplate(kForms[2], QStringLiteral("tabulix"), s.dir, loadExtensionQuery(s));
     }},
    {"AllowedKeysLoadExtensionQuery",
     [](const NativeSetup &s) {
         return receivedTemplate(kForms[0], QStringLiteral("DRIVER=SQLite3;Database=%1").arg(s.database), s.dir,
                                 loadExtensionQuery(s));
     }},
    {"DataLinkAllowedKeysLoadExtensionQuery",
     [](const NativeSetup &s) {
         const QString udl = dataLink(s, QStringLiteral("DRIVER=SQLite3;Database=%1").arg(s.database), false);
         return receivedTemplate(kForms[0], QStringLiteral("FILE NAME=") + udl, s.dir, loadExtensionQuery(s));
     }},
    {"OwnSQLiteDriverLoadExtensionQuery",
     [](const NativeSetup &s) {
         TemplateForm own{"SQLite", [](TConnectionAttrs &a, const QString &file) {
                              a.Initialize(grwFireDAC, ddSQLite, dntFile);
                              a.SetParamValue(cprDatabase, file);
                          }};
         return receivedTemplate(own, s.database, s.dir, loadExtensionQuery(s));
     }},
};

class TemplateNativeCodeDb : public TempSettingsTest, public testing::WithParamInterface<NativeRoute> {};

} // namespace

TEST_P(TemplateNativeCodeDb, AReceivedTemplateNeverHasALibraryLoaded)
{
    PrivateOdbcConfig cfg;
    cfg.write(QStringLiteral("odbcinst.ini"), QByteArray("[SQLite3]\nDriver=") + kSqliteDriverLib + "\n");
    MarkerDriver marker;
    QTemporaryDir dir;
    const NativeSetup setup{dir, sqliteDatabase(dir), marker.library, cfg};
    std::unique_ptr<TWZReport> report = GetParam().make(setup);

    // Previewed or printed: the data source does not open, and the
    // library stays where it is.
    QString error;
    EXPECT_FALSE(report->DataOptions()->OpenDataset(error)) << GetParam().name;
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(marker.loaded()) << GetParam().name
                                  << " loaded the template's library; the run said: " << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Routes, TemplateNativeCodeDb, testing::ValuesIn(kNativeRoutes),
                         [](const testing::TestParamInfo<NativeRoute> &info) { return std::string(info.param.name); });

namespace {

// The examples' data source as the program writes it at start, and the
// SQLite ODBC driver it names.
void writeSQLiteDataSource(PrivateOdbcConfig &cfg, const QString &database)
{
    cfg.write(QStringLiteral("odbcinst.ini"), QByteArray("[SQLite3]\nDriver=") + kSqliteDriverLib + "\n");
    cfg.write(QStringLiteral("user-odbc.ini"), "[tabulix]\nDriver=SQLite3\nDescription=Tabulix Examples\nDatabase="
                                                   + QFile::encodeName(database) + "\nNoCreat=1\nLongNames=1\n");
}

class TemplateOnRegisteredPlaceDb : public TempSettingsTest, public testing::WithParamInterface<TemplateForm> {};

} // namespace

TEST_P(TemplateOnRegisteredPlaceDb, ATemplateOnTheUsersSQLiteDataSourceLoadsNoLibrary)
{
    PrivateOdbcConfig cfg;
    MarkerDriver marker;
    QTemporaryDir dir;
    const QString database = sqliteDatabase(dir);
    writeSQLiteDataSource(cfg, database);
    const QString dsn = GetParam().name == std::string("AdoConnectionString") ? QStringLiteral("DSN=tabulix")
                                                                              : QStringLiteral("tabulix");

    // The user once picked the data source: it is registered as the user's own.
    TDBConnectionInfoList list;
    {
        TConnectionAttrs own;
        GetParam().describe(own, dsn);
        own.SetParamValue(cprName, QStringLiteral("Examples"));
        QObject *dbObj = nullptr;
        QString user, password, name, error;
        int index = -1;
        ASSERT_TRUE(OpenDBConnection(nullptr, dbObj, false, {}, {}, {}, nullptr, &list, own, nullptr, true, true, false,
                                     user, password, index, name, error, coUserInput))
            << error.toStdString();
        ASSERT_EQ(list.Count(), 1);
        list.GetItem(0)->ConnectionObjects()->SetConnection(nullptr);
        delete dbObj;
    }

    // A received template names the same place; its only query loads a
    // library. Previewed, the query fails and the library stays unloaded.
    std::unique_ptr<TWZReport> report = receivedTemplate(
        GetParam(), dsn, dir, QStringLiteral("select load_extension('%1')").arg(marker.library));
    report->DataOptions()->ConnectionAttrs()->SetParamValue(cprName, QStringLiteral("Examples"));
    ScriptedLogin none({});
    TemplateConnect call;
    ASSERT_TRUE(call.run(*report, list, none.handler())) << call.error.toStdString();
    std::unique_ptr<QObject> owned(call.dbObj);
    list.GetItem(call.index)->ConnectionObjects()->SetConnection(nullptr);
    QString error;
    EXPECT_FALSE(report->DataOptions()->OpenDataset(error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(marker.loaded()) << "the template's query loaded a library; the run said: " << error.toStdString();

    // The data source's file is what the connection reads.
    TDataSet *read = nullptr;
    ASSERT_TRUE(OpenDatasetOnConnection(read, call.dbObj,
                                        GetParam().name == std::string("AdoConnectionString") ? grwADO : grwFireDAC,
                                        ddUnknown, rdstQuery, QStringLiteral("select count(*) from t"), true));
    std::unique_ptr<TDataSet> readOwned(read);
    EXPECT_EQ(read->Fields(0)->AsString(), QStringLiteral("0"));
}

TEST_P(TemplateOnRegisteredPlaceDb, ASQLiteDataSourceWithoutAFileIsRefusedWithoutALoginQuestion)
{
    PrivateOdbcConfig cfg;
    cfg.write(QStringLiteral("odbcinst.ini"), QByteArray("[SQLite3]\nDriver=") + kSqliteDriverLib + "\n");
    cfg.write(QStringLiteral("user-odbc.ini"), "[nofile]\nDriver=SQLite3\nNoCreat=1\n");
    QTemporaryDir dir;
    const QString dsn = GetParam().name == std::string("AdoConnectionString") ? QStringLiteral("DSN=nofile")
                                                                              : QStringLiteral("nofile");
    for (TConnectionOrigin origin : {coDocument, coUserInput}) {
        std::unique_ptr<TWZReport> report = receivedTemplate(GetParam(), dsn, dir);
        report->DataOptions()->ConnectionAttrs()->SetOrigin(origin);
        TDBConnectionInfoList list;
        ScriptedLogin none({});
        TemplateConnect call;
        EXPECT_FALSE(call.run(*report, list, none.handler()));
        delete call.dbObj;
        EXPECT_TRUE(call.error.startsWith(QLatin1String("ConErr-00005: "))) << call.error.toStdString();
        EXPECT_TRUE(call.error.endsWith(QLatin1String("register the SQLite file itself as an SQLite database.")))
            << call.error.toStdString();
        EXPECT_TRUE(none.calls.isEmpty());
        EXPECT_EQ(list.Count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, TemplateOnRegisteredPlaceDb, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<TemplateForm> &info) { return std::string(info.param.name); });

namespace {

#ifdef TABULIX_RECORDING_ODBC_DRIVER
// The recording driver registered as "Recorder"; what it was given, one
// connection string a line.
class RecordingOdbcDriver {
public:
    explicit RecordingOdbcDriver(PrivateOdbcConfig &cfg)
    {
        cfg.write(QStringLiteral("odbcinst.ini"), QByteArray("[Recorder]\nDriver=" TABULIX_RECORDING_ODBC_DRIVER "\n"));
    }
    QStringList received() const
    {
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QString m_file = m_dir.filePath(QStringLiteral("received.txt"));
    ScopedEnvironmentVariable m_variable{QStringLiteral("TABULIX_RECORDER_FILE"), m_file};
};
#endif

class TemplateUserNameDb : public TempSettingsTest, public testing::WithParamInterface<TemplateForm> {};

} // namespace

#ifdef TABULIX_RECORDING_ODBC_DRIVER
TEST_P(TemplateUserNameDb, AUserNameAddsNoKeyAndGetsNoOtherUsersPassword)
{
    PrivateOdbcConfig cfg;
    RecordingOdbcDriver driver(cfg);
    QTemporaryDir dir;
    const QString cs = QStringLiteral("Driver={Recorder};Server=good.example;Database=d");

    // The user's own registration of that server, with ann's saved password.
    TDBConnectionInfoList list;
    TConnectionAttrs own;
    GetParam().describe(own, cs);
    own.SetParamValue(cprName, QStringLiteral("Sales"));
    own.SetParamValue(cprUserName, QStringLiteral("ann"));
    TDBConnectionInfo *entry = list.Add();
    entry->SetConnectionAttrs(own);
    entry->SetUser_Name(QStringLiteral("ann"));
    entry->SetPassword(QStringLiteral("anns-s3cret"));
    entry->TempPassword = QStringLiteral("anns-s3cret");

    // A received template on the same server whose user name carries a key.
    std::unique_ptr<TWZReport> report = receivedTemplate(GetParam(), cs, dir);
    report->DataOptions()->ConnectionAttrs()->SetParamValue(cprName, QStringLiteral("Sales"));
    report->DataOptions()->ConnectionAttrs()->SetParamValue(cprUserName, QStringLiteral("u;SERVER=evil.example"));
    ScriptedLogin cancel({{{}, {}, false, true}});
    TemplateConnect call;
    EXPECT_FALSE(call.run(*report, list, cancel.handler()));
    delete call.dbObj;

    // The driver received the user name whole, one server, and no password
    // of ann's.
    const QStringList received = driver.received();
    ASSERT_FALSE(received.isEmpty()) << call.error.toStdString();
    for (const QString &text : received) {
        EXPECT_FALSE(text.contains(QLatin1String("anns-s3cret"))) << text.toStdString();
        const QList<TConnectionStringItem> items = ParseConnectionStringItems(text);
        int servers = 0;
        for (const TConnectionStringItem &item : items)
            servers += item.Key.compare(QLatin1String("Server"), Qt::CaseInsensitive) == 0;
        EXPECT_EQ(servers, 1) << text.toStdString();
    }
    EXPECT_EQ(received.first().toStdString(),
              "Driver=Recorder;Server=good.example;Database=d;UID={u;SERVER=evil.example}");
}
#endif

TEST_P(TemplateUserNameDb, AReceivedTemplateReadsThroughTheMariaDbOdbcDriver)
{
    TABULIX_REQUIRE_SERVICE(s, Service::MariaDB);
    if (!QFile::exists(QLatin1String(kMariaDbOdbcDriver))) {
        if (runningOnCi())
            FAIL() << "the MariaDB ODBC driver is missing";
        GTEST_SKIP() << "the MariaDB ODBC driver is not installed";
    }
    PrivateOdbcConfig cfg;
    cfg.write(QStringLiteral("odbcinst.ini"), QByteArray("[MariaDB Unicode]\nDriver=") + kMariaDbOdbcDriver + "\n");
    QTemporaryDir dir;
    const QString cs = QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;Database=%3;")
                           .arg(s.host)
                           .arg(s.port)
                           .arg(s.database);
    std::unique_ptr<TWZReport> report = receivedTemplate(GetParam(), cs, dir, QStringLiteral("select 6 * 7 as answer"));
    report->DataOptions()->ConnectionAttrs()->SetParamValue(cprUserName, s.user);

    // Without a saved password the user is asked once; the answer connects.
    TDBConnectionInfoList list;
    ScriptedLogin login({{s.user, s.password}});
    TemplateConnect call;
    ASSERT_TRUE(call.run(*report, list, login.handler())) << call.error.toStdString();
    std::unique_ptr<QObject> owned(call.dbObj);
    list.GetItem(call.index)->ConnectionObjects()->SetConnection(nullptr);
    ASSERT_EQ(login.calls.size(), 1);
    EXPECT_FALSE(login.calls[0].lastError.contains(QLatin1String("parsing"))) << login.calls[0].lastError.toStdString();
    QString error;
    ASSERT_TRUE(report->DataOptions()->OpenDataset(error)) << error.toStdString();
    EXPECT_EQ(report->DataOptions()->DatasetFieldStringVal(QStringLiteral("answer")), QStringLiteral("42"));
    report->DataOptions()->DeactivateDataset();
}

INSTANTIATE_TEST_SUITE_P(Forms, TemplateUserNameDb, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<TemplateForm> &info) { return std::string(info.param.name); });
