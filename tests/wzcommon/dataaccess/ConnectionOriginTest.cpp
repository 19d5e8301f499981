#include "wzcommon/dataaccess/wzConnectionOrigin.h"

#include "OdbcTestSupport.h"
#include "platform/rtl/Exceptions.h"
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
    {"quoted value with ; inside braces", "Driver={Tabulix Test Driver};PWD={a;b=c};Database=x;", false},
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
    EXPECT_THROW(CheckOdbcConnectionString(
                     QtOdbcConnectText(QStringLiteral("Sales"), QStringLiteral("ann;DRIVER=/tmp/e.so"), QString()),
                     coDocument),
                 EConnectionRefused);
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
        {"another database", [](TConnectionAttrs &a) { a.SetParamValue(cprDatabase, QStringLiteral("other")); },
         false},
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
