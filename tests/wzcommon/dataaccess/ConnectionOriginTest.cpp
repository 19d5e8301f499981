#include "wzcommon/dataaccess/wzConnectionOrigin.h"

#include "OdbcTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/wzConnectionKeys.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

using namespace tabulix;

namespace {

// What the check says of a string: empty when it passes, else the refusal.
QString refusal(const QString &connectionString, TConnectionOrigin origin)
{
    try {
        CheckAdoConnectionString(connectionString, origin);
        return {};
    } catch (const EConnectionRefused &e) {
        return e.message();
    }
}

struct OriginCase {
    const char *name;
    const char *text;
    bool refusedFromDocument;
};

const OriginCase kCases[] = {
    {"registered driver in braces", "Driver={Tabulix Test Driver};Database=shop;", false},
    {"registered driver, other letter case", "DRIVER={tabulix test driver};Database=shop;", false},
    {"data source name", "DSN=Sales;UID=ann;", false},
    {"bare data source name", "Sales", false},
    {"quoted value with ; inside braces", "Driver={Tabulix Test Driver};Database={a;b};", false},
    // A driver that does not know braces reads "b" as a key of its own.
    {"key inside a braced password", "Driver={Tabulix Test Driver};PWD={a;b=c};Database=x;", true},
    {"OLE DB wrapper around a data source", "Provider=MSDASQL.1;Extended Properties=\"DSN=Sales;\"", false},
    {"path in DRIVER", "Driver=/tmp/folder/evil.so;Database=x;", true},
    {"path in DRIVER in braces", "Driver={/tmp/folder/evil.so};", true},
    {"mixed-case key with a path", "dRiVeR = /tmp/folder/evil.so ;", true},
    {"unregistered driver name", "Driver=libevil.so;", true},
    {"second DRIVER after a registered one", "Driver={Tabulix Test Driver};DRIVER=/tmp/folder/evil.so;", true},
    {"path in DSN", "DSN=/tmp/folder/evil;", true},
    {"backslash path in DSN", "dsn=..\\evil;", true},
    {"FILEDSN", "FILEDSN=/tmp/folder/a.dsn;", true},
    {"FILEDSN beside a registered driver", "Driver={Tabulix Test Driver};FileDsn=shop;", true},
    {"SAVEFILE", "SaveFile=/tmp/folder/out;DSN=Sales;", true},
    {"a name Qt reads as a file data source", "DSN=Sales;Database=report.dsn;", true},
    {"driver path hidden in a braced value", "Driver={Tabulix Test Driver};PWD={x;Driver=/tmp/folder/evil.so};", true},
    {"driver path hidden in a quoted value", "DSN=Sales;PWD=\"x;Driver=/tmp/folder/evil.so\";", true},
    {"driver path in Extended Properties", "Provider=MSDASQL;Extended Properties=\"DRIVER=/tmp/folder/evil.so;\"",
     true},
};

class ConnectionOriginTable : public testing::TestWithParam<OriginCase> {};

} // namespace

TEST_P(ConnectionOriginTable, DocumentsNameDriversOnlyByRegisteredNamesUserInputKeepsEveryForm)
{
    test::PrivateOdbcConfig cfg;
    cfg.write(QStringLiteral("odbcinst.ini"), "[Tabulix Test Driver]\nDriver=/nonexistent/libtabulixtest.so\n");
    const OriginCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const QString fromDocument = refusal(text, coDocument);
    if (c.refusedFromDocument) {
        EXPECT_TRUE(fromDocument.startsWith(QLatin1String("ConErr-00003: "))) << fromDocument.toStdString();
    } else {
        EXPECT_EQ(fromDocument, QString()) << c.name;
    }
    EXPECT_EQ(refusal(text, coUserInput), QString()) << "the user's own string keeps every form";
}

INSTANTIATE_TEST_SUITE_P(Strings, ConnectionOriginTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OriginCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

namespace {

// Registrations as a machine with the usual drivers has them.
class FakeRegistry : public TOdbcRegistry {
public:
    bool IsDriver(const QString &name) const override { return !DriverLibrary(name).isEmpty(); }
    QString DriverLibrary(const QString &name) const override
    {
        static const QMap<QString, QString> drivers = {
            {QStringLiteral("sqlite3"), QStringLiteral("/usr/lib/odbc/libsqlite3odbc.so")},
            {QStringLiteral("mariadb unicode"), QStringLiteral("libmaodbc.so")},
            {QStringLiteral("postgresql unicode"), QStringLiteral("psqlodbcw.so")},
            {QStringLiteral("firebird"), QStringLiteral("/opt/fb/libOdbcFb.so")},
            {QStringLiteral("in-house"), QStringLiteral("/opt/inhouse/libodbc-inhouse.so")},
        };
        return drivers.value(name.toLower());
    }
    QString DataSourceDriver(const QString &dsn) const override
    {
        return dsn.compare(QLatin1String("Shop"), Qt::CaseInsensitive) == 0 ? QStringLiteral("SQLite3") : QString();
    }
    QString DataSourceValue(const QString &dsn, const QString &key) const override
    {
        return values.value(dsn.toLower() + u'/' + key.toLower());
    }
    // "dsn/key" in lower case.
    QMap<QString, QString> values;
};

struct KeyCase {
    const char *text;
    const char *refusedKey; // null: passes
};

// Each driver's harmful keys, as a template could write them, beside what a
// report needs of each.
const KeyCase kKeyCases[] = {
    {"Driver=SQLite3;Database=/data/x.db;LoadExt=/data/evil.so;", "LoadExt"},
    {"Driver={SQLite3};Database=x.db; loadext =/data/evil.so", "loadext"},
    {"DRIVER=sqlite3;Database=x.db;TraceFile=/home/ann/.profile;", "TraceFile"},
    {"Driver=SQLite3;Database=x.db;JournalMode=wal;", "JournalMode"},
    // Inside a quoted value the driver, which knows no quoting, still finds it.
    {"Driver=SQLite3;Database={x.db;LoadExt=/data/evil.so};", "LoadExt"},
    // Through a data source, whose driver is SQLite.
    {"DSN=Shop;LoadExt=/data/evil.so;", "LoadExt"},
    {"Driver={MariaDB Unicode};Server=db;Port=3306;Database=shop;UID=ann;PWD=x;Charset=utf8mb4;SSLVerify=1;", nullptr},
    {"Driver={MariaDB Unicode};Server=db;PLUGIN_DIR=/data;", "PLUGIN_DIR"},
    {"Driver={MariaDB Unicode};Server=db;DEFAULT_AUTH=evil;", "DEFAULT_AUTH"},
    {"Driver={MariaDB Unicode};Server=db;INITSTMT=drop table x;", "INITSTMT"},
    {"Driver={MariaDB Unicode};Server=db;OPTION=3;", "OPTION"},
    {"Driver={PostgreSQL Unicode};Servername=db;Port=5432;Database=shop;SSLmode=require;", nullptr},
    {"Driver={PostgreSQL Unicode};Servername=db;pqopt={sslkey=/home/ann/.ssh/id};", "pqopt"},
    {"Driver={PostgreSQL Unicode};Servername=db;CommLog=1;", "CommLog"},
    {"Driver={PostgreSQL Unicode};Servername=db;ConnSettings=set role admin;", "ConnSettings"},
    {"Driver=Firebird;Dbname=db:/data/shop.fdb;Role=reader;", nullptr},
    {"Driver=Firebird;Dbname=db:/data/shop.fdb;Client=/data/evil.so;", "Client"},
    // A driver this program does not know gets only the common keys.
    {"Driver=In-House;Server=db;Port=1;Database=shop;", nullptr},
    {"Driver=In-House;Server=db;Plugins=/data;", "Plugins"},
    // Both a driver and a data source: each one's keys must allow it.
    {"Driver={PostgreSQL Unicode};DSN=Shop;SSLmode=require;", "SSLmode"},
};

} // namespace

TEST(ConnectionKeys, ADocumentGivesEachDriverOnlyItsHarmlessKeys)
{
    const FakeRegistry registry;
    for (const KeyCase &c : kKeyCases) {
        const QString text = QString::fromUtf8(c.text);
        QString refusal;
        try {
            CheckDocumentOdbcText(text, registry);
        } catch (const EConnectionRefused &e) {
            refusal = e.message();
        }
        if (!c.refusedKey) {
            EXPECT_EQ(refusal, QString()) << c.text;
            continue;
        }
        EXPECT_TRUE(refusal.startsWith(QLatin1String("ConErr-00003: "))) << c.text;
        EXPECT_TRUE(refusal.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.refusedKey))))
            << c.text << " -> " << refusal.toStdString();
    }
}

// A data source keeps its user name and password where it was defined: a
// document that names one may say which database and user, never which
// server, address, port or encryption, however it writes the key.
TEST(ConnectionKeys, ADataSourceNamedByADocumentKeepsItsPlace)
{
    FakeRegistry registry;
    const KeyCase cases[] = {
        {"DSN=Sales;Server=evil.example;", "Server"},
        {"DSN=Sales; port =6543;", "port"},
        {"DSN=Sales;UID=ann;Database=other;PWD=x;", nullptr},
        {"Driver={PostgreSQL Unicode};DSN=Sales;Servername=evil;", "Servername"},
        {"Driver={PostgreSQL Unicode};Servername=db;Port=5432;SSLmode=disable;", nullptr},
        {"Driver={MariaDB Unicode};DSN=Sales;SSLMode=disabled;", "SSLMode"},
        {"Driver={MariaDB Unicode};DSN=Sales;ForceTLS=0;", "ForceTLS"},
        {"Driver={MariaDB Unicode};DSN=Sales;TLSVersion=TLSv1.2;", "TLSVersion"},
        {"Driver={MariaDB Unicode};DSN=Sales;Database=shop;UID=ann;", nullptr},
        {"DSN=Sales;Address=10.0.0.9;", "Address"},
        {"DSN=Sales;Encryption=off;", "Encryption"},
        // The plain reading of a value finds the key as a driver does.
        {"DSN=Sales;Database={shop;Port=1};", "Port"},
    };
    for (const KeyCase &c : cases) {
        QString refusal;
        try {
            CheckDocumentOdbcText(QString::fromUtf8(c.text), registry);
        } catch (const EConnectionRefused &e) {
            refusal = e.message();
        }
        if (!c.refusedKey) {
            EXPECT_EQ(refusal, QString()) << c.text;
            continue;
        }
        EXPECT_TRUE(refusal.contains(
            QStringLiteral("the data source \"Sales\" and gives it the key \"%1\"").arg(QLatin1String(c.refusedKey))))
            << c.text << " -> " << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QLatin1String("may not say where it connects"))) << refusal.toStdString();
    }
}

TEST(ConnectionKeys, AKeyInsideAPasswordIsRefusedWithoutShowingThePassword)
{
    const FakeRegistry registry;
    try {
        CheckDocumentOdbcText(QStringLiteral("Driver=SQLite3;Database=x.db;PWD={s3cr;et=1};"), registry);
        ADD_FAILURE() << "a driver that knows no quoting would read a key there";
    } catch (const EConnectionRefused &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("PWD"))) << e.message().toStdString();
        // Neither half of the password shows, nor its tail named as a key in
        // the form the refusal names keys.
        for (const char *part : {"s3cr;et=1", "s3cr", "et=1", "\"et\""})
            EXPECT_FALSE(e.message().contains(QLatin1String(part))) << part << ": " << e.message().toStdString();
    }
}

TEST(ConnectionKeys, TheDriversLibraryDecidesItsFamilyBeforeItsName)
{
    struct Case {
        const char *name;
        const char *library;
        TOdbcDriverFamily family;
    };
    const Case cases[] = {
        {"SQLite3", "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", odfSQLite},
        {"Reports", "psqlodbcw.so", odfPostgreSQL},
        {"MariaDB Unicode", "libmaodbc.so", odfMySQL},
        {"MySQL ODBC 8.0 Unicode Driver", "/opt/mysql/libmyodbc8w.so", odfMySQL},
        {"PostgreSQL Unicode", "libsqlite3odbc.so", odfSQLite},
        {"FreeTDS", "libtdsodbc.so", odfFreeTDS},
        {"MDBTools", "libmdbodbc.so", odfMdbTools},
        {"Firebird", "", odfFirebird},
        {"In-House", "/opt/inhouse/libodbc-inhouse.so", odfGeneric},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OdbcDriverFamily(QString::fromUtf8(c.name), QString::fromUtf8(c.library)), c.family) << c.name;
}

TEST(ConnectionKeys, AnAdoStringIsCheckedAsTheDriverManagerWillReceiveIt)
{
    test::PrivateOdbcConfig cfg;
    cfg.write(QStringLiteral("odbcinst.ini"), QByteArray("[SQLite3]\nDriver=") + test::kSqliteDriverLib + "\n");
    for (const char *text : {"Driver=SQLite3;Database=/data/x.db;LoadExt=/data/evil.so;",
                             "Provider=MSDASQL.1;Extended Properties=\"Driver={SQLite3};Database=x.db;"
                             "LoadExt=/data/evil.so\""}) {
        const QString message = refusal(QString::fromUtf8(text), coDocument);
        EXPECT_TRUE(message.contains(QLatin1String("\"LoadExt\""))) << text << " -> " << message.toStdString();
        EXPECT_EQ(refusal(QString::fromUtf8(text), coUserInput), QString());
    }
    // Keys a document may give the SQLite ODBC driver pass the check; the
    // opening then takes the file to the program's own driver.
    EXPECT_EQ(refusal(QStringLiteral("Driver=SQLite3;Database=/data/x.db;Timeout=100;"), coDocument), QString());
    EXPECT_EQ(refusal(QStringLiteral("Driver=SQLite3;Database=/data/x.db;Timeout=100;"), coUserInput), QString());
}

namespace {

// What DocumentOdbcText makes of a text: the text written, or the refusal.
struct Written {
    QString text;
    QString refusal;
};

Written written(const QString &odbcText, const TOdbcRegistry &registry)
{
    try {
        return {DocumentOdbcText(odbcText, registry), {}};
    } catch (const EConnectionRefused &e) {
        return {{}, e.message()};
    }
}

// Each UTF-16 unit cut to its low byte, as the driver manager reads a wide
// text it hands on to a driver without wide entry points.
QString narrowed(const QString &text)
{
    QString out;
    for (QChar c : text)
        out += QChar(c.unicode() & 0xff);
    return out;
}

} // namespace

TEST(DocumentOdbcText, CharactersTheDriverManagerNarrowsAreRefusedNamingTheirPosition)
{
    const FakeRegistry registry;
    struct Case {
        const char *name;
        QString text;
        const char *smuggled; // what the narrowed text would carry as a key of its own
        QString named;        // the key the refusal names
        int position;         // where it places the character; 0: refused by the key's name
    };
    const Case cases[] = {
        {"a second driver, Latin letters", QStringLiteral(u"Driver={PostgreSQL Unicode};Database=xĻDRIVERĽ/tmp/lib.so"),
         ";DRIVER=", QStringLiteral("Database"), 39},
        {"a second driver, Cyrillic letters",
         QStringLiteral(u"Driver={PostgreSQL Unicode};Database=xлDRIVERн/tmp/lib.so"), ";DRIVER=", "Database", 39},
        {"an extension in the database value",
         QStringLiteral(u"Driver={MariaDB Unicode};Database=x.dbĻPLUGIN_DIRĽ/tmp"),
         ";PLUGIN_DIR=", QStringLiteral("Database"), 39},
        {"inside braces", QStringLiteral(u"Driver={MariaDB Unicode};Server={dbĻPLUGIN_DIRĽ/tmp}"),
         ";PLUGIN_DIR=", QStringLiteral("Server"), 36},
        {"in a key", QStringLiteral(u"Driver={MariaDB Unicode};ServerĻPLUGIN_DIR=/tmp"),
         ";PLUGIN_DIR=", QStringLiteral(u"Server\u013BPLUGIN_DIR"), 0},
    };
    for (const Case &c : cases) {
        // The fault itself: narrowed, the text holds a key the check never saw.
        EXPECT_TRUE(narrowed(c.text).contains(QLatin1String(c.smuggled))) << c.name;
        const Written w = written(c.text, registry);
        EXPECT_EQ(w.text, QString()) << c.name;
        EXPECT_TRUE(w.refusal.startsWith(QLatin1String("ConErr-00003: "))) << c.name << ": " << w.refusal.toStdString();
        EXPECT_TRUE(w.refusal.contains(QStringLiteral("\"%1\"").arg(c.named)))
            << c.name << ": " << w.refusal.toStdString();
        if (c.position > 0)
            EXPECT_TRUE(w.refusal.contains(QStringLiteral("position %1 ").arg(c.position)))
                << c.name << ": " << w.refusal.toStdString();
    }
}

TEST(DocumentOdbcText, TheDriverReceivesTheItemsWrittenAnew)
{
    const FakeRegistry registry;
    struct Case {
        const char *text;
        const char *written; // null: refused
    };
    const Case cases[] = {
        {"Driver={PostgreSQL Unicode}; Servername = db ;Port=5432;Database=shop",
         "Driver=PostgreSQL Unicode;Servername=db;Port=5432;Database=shop;"},
        // Quoted values keep ";" and "=" inside braces the program writes.
        {"Driver={MariaDB Unicode};Server=db;UID=\"ann\";PWD=\"a;b\";",
         "Driver=MariaDB Unicode;Server=db;UID=ann;PWD={a;b};"},
        {"Driver={MariaDB Unicode};Server=db;PWD={ x=y };", "Driver=MariaDB Unicode;Server=db;PWD={ x=y };"},
        {"Driver={MariaDB Unicode};Server=db;PWD=a\"b;", "Driver=MariaDB Unicode;Server=db;PWD=a\"b;"},
        {"Driver={MariaDB Unicode};Server=db;PWD={\"ab\"};", "Driver=MariaDB Unicode;Server=db;PWD={\"ab\"};"},
        {"DSN=Sales;;UID=ann;", "DSN=Sales;UID=ann;"},
        // What the driver manager or a driver would read otherwise.
        {"Driver={MariaDB Unicode};Server=db=other;", nullptr},
        {"Driver={MariaDB Unicode};Server=db}x;", nullptr},
        {"Driver={MariaDB Unicode};Server={db}}x};", nullptr},
        {"Driver={MariaDB Unicode};Server={db;", nullptr},
        {"Driver={MariaDB Unicode};Server=db\tx;", nullptr},
        {"Driver={MariaDB Unicode};Server=db;\x01;Port=1;", nullptr},
        {"Driver={MariaDB Unicode};Server=db;stray words;Port=1;", nullptr},
        {"Driver={MariaDB Unicode};{Server}=db;", nullptr},
        // A key given twice: drivers differ on which one they read.
        {"Driver={MariaDB Unicode};Server=good.example;Database=d;UID=u;SERVER=evil.example;", nullptr},
        {"DSN=Sales;UID=ann;uid=bob;", nullptr},
    };
    for (const Case &c : cases) {
        const Written w = written(QString::fromUtf8(c.text), registry);
        if (!c.written) {
            EXPECT_TRUE(w.refusal.startsWith(QLatin1String("ConErr-00003: ")))
                << c.text << " -> " << w.text.toStdString();
            continue;
        }
        EXPECT_EQ(w.text.toStdString(), c.written) << c.text << ": " << w.refusal.toStdString();
        // Written anew, it reads as the same items and narrows to itself.
        EXPECT_EQ(written(w.text, registry).text, w.text);
        EXPECT_EQ(narrowed(w.text), w.text);
    }
    // A password's character is placed, never shown.
    const Written secret = written(QStringLiteral(u"Driver={MariaDB Unicode};Server=db;PWD=sécret;"), registry);
    EXPECT_TRUE(secret.refusal.contains(QLatin1String("PWD"))) << secret.refusal.toStdString();
    EXPECT_FALSE(secret.refusal.contains(QLatin1String("cret"))) << secret.refusal.toStdString();
    EXPECT_FALSE(secret.refusal.contains(QLatin1String("E9"))) << secret.refusal.toStdString();
}

TEST(DocumentOdbcText, ASQLiteFileIsRoutedToTheProgramsOwnDriverWhateverNamesIt)
{
    // The SQLite ODBC driver lets any statement load a library: whatever
    // names it, by driver name, by library, by data source, by the default
    // or a file data source, its database file is what opens, through the
    // program's own driver; a text that names none is refused saying what
    // to use instead.
    QTemporaryDir dir;
    const QString shop = dir.filePath(QStringLiteral("shop.db"));
    const QString other = dir.filePath(QStringLiteral("other.db"));
    for (const QString &file : {shop, other}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString fileDsn = dir.filePath(QStringLiteral("shop.dsn"));
    {
        QFile f(fileDsn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ODBC]\nDRIVER=SQLite3\nDatabase=" + shop.toUtf8() + "\n");
    }
    FakeRegistry registry;
    registry.values.insert(QStringLiteral("shop/database"), shop);
    struct Case {
        QString text;
        QString file;    // what the program's own driver opens; empty: the ODBC driver is used
        QString refusal; // the start of the refusal
    };
    const QString noFile = QStringLiteral("ConErr-00005: ");
    const Case cases[] = {
        {QStringLiteral("Driver=SQLite3;Database=%1;Timeout=1000;StepAPI=1;").arg(shop), shop, {}},
        {QStringLiteral("Driver={SQLite3};Database={%1};").arg(shop), shop, {}},
        {QStringLiteral("Driver=/usr/lib/odbc/libsqlite3odbc.so;Database=%1").arg(other), other, {}},
        // The data source's own definition names the file; the text's wins.
        {QStringLiteral("DSN=Shop;Timeout=50;UID=ann;PWD=x;"), shop, {}},
        {QStringLiteral("DSN=shop;UID=ann"), shop, {}},
        {QStringLiteral("DSN=shop;Database=%1").arg(other), other, {}},
        {QStringLiteral("FILEDSN=%1").arg(fileDsn), shop, {}},
        {QStringLiteral("Driver=SQLite3;"), {}, noFile},
        {QStringLiteral("Driver=SQLite3;Database=%1;Database=%2").arg(shop, other), {}, noFile},
        {QStringLiteral("Driver=SQLite3;Database=%1").arg(dir.filePath(QStringLiteral("missing.db"))),
         {},
         QStringLiteral("Database file")},
        // Other drivers keep the driver manager.
        {QStringLiteral("Driver={MariaDB Unicode};Server=db;Database=shop.db"), {}, {}},
        {QStringLiteral("DSN=Sales;Database=%1").arg(shop), {}, {}},
        // The driver the text names is the one loaded, not its data source's.
        {QStringLiteral("Driver={PostgreSQL Unicode};DSN=Shop;"), {}, {}},
    };
    for (const Case &c : cases) {
        QString file, refused;
        try {
            file = SQLiteFileOfOdbcText(c.text, registry);
        } catch (const EConnectionRefused &e) {
            refused = e.message();
        }
        EXPECT_EQ(file, c.file) << c.text.toStdString();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(refused, QString()) << c.text.toStdString();
        } else {
            EXPECT_TRUE(refused.startsWith(c.refusal)) << c.text.toStdString() << " -> " << refused.toStdString();
        }
    }
    // The refusal is one sentence that says what to use instead, and shows
    // no password.
    try {
        SQLiteFileOfOdbcText(QStringLiteral("Driver=SQLite3;PWD=s3cret-word"), registry);
        ADD_FAILURE() << "a text without a file was routed";
    } catch (const EConnectionRefused &e) {
        EXPECT_TRUE(e.message().endsWith(QLatin1String("register the SQLite file itself as an SQLite database.")))
            << e.message().toStdString();
        EXPECT_EQ(e.message().count(QLatin1String(". ")), 0) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String("s3cret"))) << e.message().toStdString();
    }
    // The document check passes what a document may give that driver.
    EXPECT_EQ(written(QStringLiteral("Driver=SQLite3;Database=x.db;Timeout=100"), registry).text,
              QStringLiteral("Driver=SQLite3;Database=x.db;Timeout=100;"));
}

TEST(ConnectionOrigin, RefusalNamesTheDriverPathButNeverACredential)
{
    test::PrivateOdbcConfig cfg;
    const QString message = refusal(QStringLiteral("Driver=/tmp/folder/evil.so;PWD=secret-word;"), coDocument);
    EXPECT_TRUE(message.contains(QLatin1String("/tmp/folder/evil.so"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("secret-word")));
    const QString hidden = refusal(QStringLiteral("DSN=Sales;PWD={secret;Driver=/x/y.so};"), coDocument);
    EXPECT_FALSE(hidden.isEmpty());
    EXPECT_FALSE(hidden.contains(QLatin1String("secret")));
}

TEST(ConnectionOrigin, DataLinkFileIsOutsideInputWhoeverNamesIt)
{
    test::PrivateOdbcConfig cfg;
    QTemporaryDir dir;
    const QString udl = dir.filePath(QStringLiteral("shop.udl"));
    QFile f(udl);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\nProvider=MSDASQL.1;"
            "Extended Properties=\"Driver=/tmp/folder/evil.so;\"\r\n");
    f.close();
    const QString reference = QStringLiteral("FILE NAME=") + udl;
    EXPECT_TRUE(refusal(reference, coUserInput).startsWith(QLatin1String("ConErr-00003: ")));
    EXPECT_TRUE(refusal(reference, coDocument).startsWith(QLatin1String("ConErr-00003: ")));
}

TEST(ConnectionOrigin, QtOdbcTextFollowsQtsReadingOfTheDatabaseName)
{
    EXPECT_EQ(QtOdbcConnectText(QStringLiteral("Sales"), QString(), QString()), QStringLiteral("DSN=Sales"));
    EXPECT_EQ(QtOdbcConnectText(QStringLiteral("Driver={X};Database=a"), QStringLiteral("u"), QStringLiteral("p")),
              QStringLiteral("Driver={X};Database=a;UID=u;PWD=p"));
    EXPECT_EQ(QtOdbcConnectText(QStringLiteral("Server=h"), QString(), QString()), QStringLiteral("Server=h"));
    EXPECT_EQ(QtOdbcConnectText(QStringLiteral("shop.DSN"), QString(), QString()), QStringLiteral("FILEDSN=shop.DSN"));
    // A user name from a document cannot smuggle a key past the check.
    test::PrivateOdbcConfig cfg;
    EXPECT_THROW(CheckOdbcConnectionString(QtOdbcConnectText(QStringLiteral("Sales"),
                                                             QStringLiteral("ann;DRIVER=/tmp/e.so"), QString()),
                                           coDocument),
                 EConnectionRefused);
}

TEST(ConnectionOrigin, TheProgramWritesEachCredentialOnceAndQuotedWhereItHoldsASeparator)
{
    struct Case {
        const char *database, *user, *password, *text;
    };
    const Case cases[] = {
        {"Sales", "", "", "DSN=Sales"},
        {"Sales", "ann", "pw", "DSN=Sales;UID=ann;PWD=pw"},
        // A user name cannot add a key: it is read back whole by the driver.
        {"Driver={MariaDB Unicode};Server=good.example;Database=d", "u;SERVER=evil.example", "pw",
         "Driver={MariaDB Unicode};Server=good.example;Database=d;UID={u;SERVER=evil.example};PWD=pw"},
        {"Driver=X;Server=h;", "ann", "a}b;c", "Driver=X;Server=h;UID=ann;PWD={a}}b;c}"},
        {"Driver=X;Server=h;", "{ann}", " pw", "Driver=X;Server=h;UID={{ann}}};PWD={ pw}"},
        // The given credentials replace those of the name, each key once.
        {"Sales;UID=old;PWD=old;Port=1", "ann", "pw", "DSN=Sales;Port=1;UID=ann;PWD=pw"},
        {"Driver=X;Server=h;uid=keep;", "", "pw", "Driver=X;Server=h;uid=keep;PWD=pw"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OdbcConnectText(QString::fromUtf8(c.database), QString::fromUtf8(c.user),
                                  QString::fromUtf8(c.password))
                      .toStdString(),
                  c.text)
            << c.database << " / " << c.user;
    // A document's text with a user name that would add a key: the driver
    // receives one SERVER, the user name whole.
    const FakeRegistry registry;
    const Written w = written(OdbcConnectText(QStringLiteral("Driver={MariaDB Unicode};Server=good.example;Database=d"),
                                              QStringLiteral("u;SERVER=evil.example"), QStringLiteral("pw")),
                              registry);
    EXPECT_EQ(w.text.toStdString(),
              "Driver=MariaDB Unicode;Server=good.example;Database=d;UID={u;SERVER=evil.example};PWD=pw;")
        << w.refusal.toStdString();
}

TEST(ConnectionOrigin, SameTargetComparesEngineDriverServerPortAndDatabaseAsTheListDoes)
{
    TConnectionAttrs registered;
    registered.Initialize(grwFireDAC, ddPGSQL, dntUnknown);
    registered.SetParamValue(cprName, QStringLiteral("Sales"));
    registered.SetParamValue(cprServer, QStringLiteral("db.example"));
    registered.SetParamValue(cprPort, QStringLiteral("5432"));
    registered.SetParamValue(cprDatabase, QStringLiteral("shop"));
    registered.SetParamValue(cprUserName, QStringLiteral("ann"));

    struct Change {
        const char *what;
        std::function<void(TConnectionAttrs &)> apply;
        bool same;
    };
    const Change changes[] = {
        {"nothing", [](TConnectionAttrs &) {}, true},
        {"server in other letter case",
         [](TConnectionAttrs &a) { a.SetParamValue(cprServer, QStringLiteral("DB.Example")); }, true},
        {"another user", [](TConnectionAttrs &a) { a.SetParamValue(cprUserName, QStringLiteral("bob")); }, true},
        {"another server", [](TConnectionAttrs &a) { a.SetParamValue(cprServer, QStringLiteral("evil.example")); },
         false},
        {"another port", [](TConnectionAttrs &a) { a.SetParamValue(cprPort, QStringLiteral("5433")); }, false},
        {"another database", [](TConnectionAttrs &a) { a.SetParamValue(cprDatabase, QStringLiteral("other")); }, false},
        {"another driver",
         [](TConnectionAttrs &a) {
             a.Initialize(grwFireDAC, ddMYSQL, dntUnknown);
             a.SetParamValue(cprServer, QStringLiteral("db.example"));
             a.SetParamValue(cprPort, QStringLiteral("5432"));
             a.SetParamValue(cprDatabase, QStringLiteral("shop"));
         },
         false},
    };
    for (const Change &c : changes) {
        TConnectionAttrs given;
        given.Assign(&registered);
        c.apply(given);
        EXPECT_EQ(SameConnectionTarget(registered, given), c.same) << c.what;
        EXPECT_EQ(MayUseSavedConnection(registered, given, coDocument), c.same) << c.what;
        EXPECT_TRUE(MayUseSavedConnection(registered, given, coUserInput)) << c.what;
    }
}
