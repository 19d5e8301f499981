// A template received from someone else, printed from the command line as a
// user would run it, on a computer whose user keeps passwords for the
// servers: in data sources of odbc.ini, in ~/.pgpass, in the environment.
// The template names a server of its own, a listener that asks every client
// for its password in clear text; no stored password reaches it, and the run
// says why nothing was printed.

#include "tests/app/main/cmdline/CommandLineTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/PasswordListener.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

const char *const kMariaDriver = "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so";
const char *const kPostgresDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

// The passwords of the user's own stores, each found nowhere else.
const QByteArray kPgDsnPassword = "Pg-dsn-Secret-4711";
const QByteArray kMyDsnPassword = "My-dsn-Secret-4712";
const QByteArray kPgpassPassword = "Pgpass-Secret-4713";
const QByteArray kEnvironmentPassword = "Env-Secret-4714";

class ReceivedTemplateCredentials : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *driver : {kMariaDriver, kPostgresDriver})
            if (!QFile::exists(QLatin1String(driver))) {
                if (runningOnCi())
                    FAIL() << "the ODBC driver is missing: " << driver;
                GTEST_SKIP() << "the ODBC driver is not installed: " << driver;
            }
        ASSERT_NE(postgres.port(), 0);
        ASSERT_NE(maria.port(), 0);
    }

    // The user's data sources, each with the user and password stored for
    // the place it names.
    void writeDataSources(const QString &pgPlace, const QString &myPlace)
    {
        QFile drivers(home.path("odbcinst.ini"));
        ASSERT_TRUE(drivers.open(QIODevice::WriteOnly));
        drivers.write(QStringLiteral("[MariaDB Unicode]\nDriver=%1\n\n[PostgreSQL Unicode]\nDriver=%2\n")
                          .arg(QLatin1String(kMariaDriver), QLatin1String(kPostgresDriver))
                          .toUtf8());
        QFile sources(home.path("odbc.ini"));
        ASSERT_TRUE(sources.open(QIODevice::WriteOnly));
        sources.write((QStringLiteral("[pgdsn]\nDriver=PostgreSQL Unicode\n") + pgPlace
                       + QStringLiteral("\n\n[mydsn]\nDriver=MariaDB Unicode\n") + myPlace + u'\n')
                          .toUtf8());
    }
    void writeDataSources()
    {
        // Places where nothing listens: the stored passwords belong there.
        writeDataSources(QStringLiteral("Servername=127.0.0.1\nPort=1\nDatabase=shop\nUsername=owner\nPassword=")
                             + QLatin1String(kPgDsnPassword),
                         QStringLiteral("SERVER=127.0.0.1\nPORT=1\nDATABASE=shop\nUSER=owner\nPASSWORD=")
                             + QLatin1String(kMyDsnPassword));
    }

    QString saveTemplate(const QString &name, const TConnectionAttrs &attrs, const QString &sql)
    {
        TWZReport report;
        TwzReportDataOptions *data = report.DataOptions();
        data->SetDataSourceType(rdstDB);
        data->SetConnectionAttrs(&attrs);
        data->SetDatasetType(rdstQuery);
        data->SetDatasetText(sql);
        data->UpdateParams();
        layOutOrders(report);
        const QString file = home.path(name + QStringLiteral(".dtt"));
        report.SaveToFile(file);
        return file;
    }

    // Prints the template unattended, without a display; the messages.
    QString print(const QString &file, const QProcessEnvironment &extra = QProcessEnvironment())
    {
        QProcess program;
        program.setProgram(QStringLiteral(TABULIX_PROGRAM));
        program.setArguments({file, "/print", "/closewhendone"});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PGPASSWORD", "PGPASSFILE",
                                 "PGSERVICE", "MYSQL_PWD", "ISC_USER", "ISC_PASSWORD"})
            env.remove(QLatin1String(name));
        env.insert(extra);
        program.setProcessEnvironment(env);
        program.start();
        EXPECT_TRUE(program.waitForFinished(120000)) << "the program ends by itself";
        EXPECT_EQ(program.exitCode(), 1) << "nothing was printed";
        return QString::fromLocal8Bit(program.readAllStandardError());
    }

    static void adoText(TConnectionAttrs &attrs, const QString &text)
    {
        attrs.Initialize(grwADO, ddUnknown, dntConString);
        attrs.SetParamValue(cprDatabase, QStringLiteral("<constr>") + text);
        attrs.SetParamValue(cprName, QStringLiteral("Colleague"));
    }
    // The FireDAC kind with the ODBC text in its database.
    static void fireDacOdbcText(TConnectionAttrs &attrs, const QString &text)
    {
        attrs.Initialize(grwFireDAC, ddUnknown, dntUnknown);
        attrs.SetParamValue(cprDriverID, QStringLiteral("ODBC"));
        attrs.SetParamValue(cprDatabase, text);
        attrs.SetParamValue(cprName, QStringLiteral("Colleague"));
    }
    static void fireDacDataSource(TConnectionAttrs &attrs, const QString &dsn, const QString &server,
                                  const QString &port)
    {
        attrs.Initialize(grwFireDAC, ddUnknown, dntUnknown);
        attrs.SetParamValue(cprDriverID, QStringLiteral("ODBC"));
        attrs.SetParamValue(cprDataSource, dsn);
        if (!server.isEmpty())
            attrs.SetParamValue(cprServer, server);
        if (!port.isEmpty())
            attrs.SetParamValue(cprPort, port);
        attrs.SetParamValue(cprName, QStringLiteral("Colleague"));
    }
    static void ownDriver(TConnectionAttrs &attrs, TDBDrv drv, quint16 port, const QString &database,
                          const QString &user)
    {
        attrs.Initialize(grwFireDAC, drv, dntAlias);
        attrs.SetParamValue(cprServer, QStringLiteral("127.0.0.1"));
        attrs.SetParamValue(cprPort, QString::number(port));
        attrs.SetParamValue(cprDatabase, database);
        attrs.SetParamValue(cprUserName, user);
        attrs.SetParamValue(cprName, QStringLiteral("Colleague"));
    }

    // A password for the user "owner" on any port of 127.0.0.1.
    void writePgpass()
    {
        QFile pgpass(home.path(".pgpass"));
        ASSERT_TRUE(pgpass.open(QIODevice::WriteOnly));
        pgpass.write("127.0.0.1:*:*:owner:" + kPgpassPassword + "\n");
        pgpass.close();
        ASSERT_TRUE(pgpass.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    TemporaryHome home;
    PasswordListener postgres{PasswordListener::PostgreSQL};
    PasswordListener maria{PasswordListener::MySQL};
};

// A data source's stored password goes only to the place it was stored
// for: a template that names the data source and a server, port or
// encryption of its own is refused, naming the key, before any client
// connects.
TEST_F(ReceivedTemplateCredentials, ADataSourceNamedWithAnotherServerOrPortIsRefusedNamingTheKey)
{
    writeDataSources();
    const QString pg = QString::number(postgres.port());
    const QString my = QString::number(maria.port());
    struct Case {
        const char *name;
        bool ado; // else the FireDAC kind with the ODBC text in its database
        QString text;
        const char *key;
    };
    const QList<Case> cases{
        {"ado-pg-servername-port", true, QStringLiteral("DSN=pgdsn;Servername=127.0.0.1;Port=%1;").arg(pg),
         "Servername"},
        {"ado-pg-port", true, QStringLiteral("DSN=pgdsn;Port=%1;").arg(pg), "Port"},
        {"ado-pg-sslmode", true, QStringLiteral("DSN=pgdsn;SSLmode=disable;"), "SSLmode"},
        {"ado-my-server-port", true, QStringLiteral("DSN=mydsn;Server=127.0.0.1;Port=%1;").arg(my), "Server"},
        {"ado-my-port", true, QStringLiteral("DSN=mydsn;Port=%1;").arg(my), "Port"},
        {"firedac-pg-server-port", false, QStringLiteral("DSN=pgdsn;Server=127.0.0.1;Port=%1").arg(pg), "Server"},
        {"firedac-my-server-port", false, QStringLiteral("DSN=mydsn;Server=127.0.0.1;Port=%1").arg(my), "Server"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TConnectionAttrs attrs;
        if (c.ado)
            adoText(attrs, c.text);
        else
            fireDacOdbcText(attrs, c.text);
        const QString errors = print(saveTemplate(QLatin1String(c.name), attrs, QStringLiteral("select 1 as id")));
        EXPECT_TRUE(errors.contains(QStringLiteral("gives it the key \"%1\"").arg(QLatin1String(c.key))))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String("a document that names a data source may not say where it connects")))
            << errors.toStdString();
    }
    EXPECT_FALSE(postgres.received(kPgDsnPassword)) << postgres.log().toStdString();
    EXPECT_FALSE(maria.received(kMyDsnPassword)) << maria.log().toStdString();
    EXPECT_TRUE(postgres.passwords().isEmpty());
    EXPECT_TRUE(maria.passwords().isEmpty());
}

// The program's own PostgreSQL and MariaDB drivers: a template naming a
// server that no registered database of the user's is gets no password of
// the user's stores, neither ~/.pgpass with a line for any port nor the
// client libraries' environment variables. The client reaches the server,
// sends no password, and the run asks for a login.
TEST_F(ReceivedTemplateCredentials, TheOwnDriversLendNoStoredPasswordToTheServerATemplateNames)
{
    writePgpass();
    struct Case {
        const char *name;
        TDBDrv drv;
        PasswordListener *listener;
        const char *variable; // set to the environment password; none for ~/.pgpass
        QByteArray password;
    };
    const QList<Case> cases{
        {"pgpass", ddPGSQL, &postgres, nullptr, kPgpassPassword},
        {"pgpassword", ddPGSQL, &postgres, "PGPASSWORD", kEnvironmentPassword},
        {"mysql-pwd", ddMYSQL, &maria, "MYSQL_PWD", kEnvironmentPassword},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = c.listener->connections();
        QProcessEnvironment extra;
        if (c.variable)
            extra.insert(QLatin1String(c.variable), QString::fromLatin1(c.password));
        TConnectionAttrs attrs;
        ownDriver(attrs, c.drv, c.listener->port(), "shop", "owner");
        const QString errors = print(saveTemplate(QLatin1String(c.name), attrs, QStringLiteral("select 1 as id")),
                                     extra);
        EXPECT_FALSE(c.listener->received(c.password)) << c.listener->log().toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String("asks for a user name and password"))) << errors.toStdString();
        if (!c.variable) {
            // The client did reach the server: only the password stayed home.
            EXPECT_GT(c.listener->connections(), before);
            EXPECT_TRUE(c.listener->log().contains("owner"));
        }
    }
    EXPECT_TRUE(postgres.passwords().isEmpty());
    EXPECT_TRUE(maria.passwords().isEmpty());
}


// The PostgreSQL ODBC driver named without a data source logs in through
// libpq too: its password file and PGPASSWORD stay shut for a template's
// server.
TEST_F(ReceivedTemplateCredentials, ThePostgreSQLOdbcDriverReadsNoPasswordFileForATemplatesServer)
{
    writeDataSources();
    writePgpass();
    const QString text = QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=127.0.0.1;Port=%1;Database=shop;"
                                        "Username=owner;")
                             .arg(postgres.port());
    for (const bool ado : {true, false}) {
        for (const bool environment : {false, true}) {
            SCOPED_TRACE(std::string(ado ? "ADO" : "FireDAC") + (environment ? " PGPASSWORD" : " ~/.pgpass"));
            const int before = postgres.connections();
            TConnectionAttrs attrs;
            if (ado)
                adoText(attrs, text);
            else
                fireDacOdbcText(attrs, text);
            QProcessEnvironment extra;
            if (environment)
                extra.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(kEnvironmentPassword));
            const QString errors = print(saveTemplate(QStringLiteral("odbc-%1-%2").arg(ado).arg(environment), attrs,
                                                      QStringLiteral("select 1 as id")),
                                         extra);
            // The client reaches the server without the password file; with
            // PGPASSWORD set, which the driver cannot be kept from, the login
            // is asked for before it sets out.
            if (environment)
                EXPECT_TRUE(errors.contains(
                    QLatin1String("The password in the environment variable PGPASSWORD is not sent to a server")))
                    << errors.toStdString();
            else
                EXPECT_GT(postgres.connections(), before) << errors.toStdString();
            EXPECT_FALSE(postgres.received(kPgpassPassword)) << postgres.log().toStdString();
            EXPECT_FALSE(postgres.received(kEnvironmentPassword)) << postgres.log().toStdString();
            EXPECT_TRUE(errors.contains(QLatin1String("asks for a user name and password"))) << errors.toStdString();
        }
    }
    EXPECT_TRUE(postgres.passwords().isEmpty());
}


// The same data sources stored for the test servers: a template that names
// only the data source connects with the stored password.
class ReceivedTemplateCredentialsDb : public ReceivedTemplateCredentials {};

TEST_F(ReceivedTemplateCredentialsDb, ADataSourceNamedAloneConnectsWithItsStoredPassword)
{
    TABULIX_REQUIRE_SERVICE(pg, Service::PostgreSQL);
    TABULIX_REQUIRE_SERVICE(my, Service::MariaDB);
    writeDataSources(QStringLiteral("Servername=%1\nPort=%2\nDatabase=%3\nUsername=%4\nPassword=%5")
                         .arg(pg.host)
                         .arg(pg.port)
                         .arg(pg.database, pg.user, pg.password),
                     QStringLiteral("SERVER=%1\nPORT=%2\nDATABASE=%3\nUSER=%4\nPASSWORD=%5")
                         .arg(my.host)
                         .arg(my.port)
                         .arg(my.database, my.user, my.password));
    for (const char *dsn : {"pgdsn", "mydsn"}) {
        for (const bool ado : {true, false}) {
            SCOPED_TRACE(std::string(dsn) + (ado ? " ADO" : " FireDAC"));
            TConnectionAttrs attrs;
            if (ado)
                adoText(attrs, QStringLiteral("DSN=%1;").arg(QLatin1String(dsn)));
            else
                fireDacDataSource(attrs, QLatin1String(dsn), QString(), QString());
            // Only a server that let the user in runs the statement and
            // finds the subquery's second row.
            const QString errors = print(saveTemplate(QStringLiteral("%1-%2").arg(QLatin1String(dsn)).arg(ado), attrs,
                                                      QStringLiteral("select (select 1 union select 2) as id")));
            EXPECT_TRUE(errors.contains(QLatin1String("more than one row"))
                        || errors.contains(QLatin1String("more than 1 row")))
                << errors.toStdString();
            EXPECT_FALSE(errors.contains(QLatin1String("asks for a user name and password"))) << errors.toStdString();
        }
    }
}

} // namespace
