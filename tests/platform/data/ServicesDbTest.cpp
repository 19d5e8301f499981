/*
 * Opens connections to PostgreSQL, MariaDB and Firebird servers through Qt's SQL drivers and
 * checks that they answer a probe query and refuse a wrong password. The service settings obtained
 * by TABULIX_REQUIRE_SERVICE are copied by configure() onto a connection registered under a name,
 * which the test then opens itself. The server table drives the two parameterised tests, while the
 * last test opens one Firebird database both through the server and as a file.
 */
#include "tests/support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using tabulix::test::Service;
using tabulix::test::ServiceSettings;

// A named Qt connection that is closed and unregistered when the test ends.
class Connection {
public:
    // Qt keeps connections in a registry by name, so two alive at once need different names, as
    // "remote" and "local" have below.
    Connection(const QString &driver, const QString &name)
        : m_name(name)
    {
        QSqlDatabase::addDatabase(driver, m_name);
    }
    // Qt wants no QSqlDatabase or query on the connection in use at this point. The tests
    // therefore declare their db after the Connection, so that it is destroyed first.
    ~Connection() { QSqlDatabase::removeDatabase(m_name); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // With false, Qt hands out the connection without opening it, which leaves open() to the test
    // once the settings are in place.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

struct Server {
    const char *name;
    Service service;
    const char *driver;
    const char *probe;
};

// Keeps the generated test names readable.
void PrintTo(const Server &server, std::ostream *os)
{
    *os << server.name;
}

const Server kServers[] = {
    {"PostgreSQL", Service::PostgreSQL, "QPSQL", "select 1"},
    {"MariaDB", Service::MariaDB, "QMYSQL", "select 1"},
    {"Firebird", Service::Firebird, "QIBASE", "select 1 from rdb$database"},
};

// Taking db by value is enough: copies of a QSqlDatabase share one connection, so a later
// conn.db() sees these settings.
void configure(QSqlDatabase db, const ServiceSettings &s, const QString &password)
{
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setPassword(password);
    db.setDatabaseName(s.database);
}

// Runs the probe and checks it answers exactly one row holding 1.
void expectAnswersOne(const QSqlDatabase &db, const QString &probe)
{
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(probe)) << query.lastError().text().toStdString();
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
    // A second row would mean that the probe answered more than was asked.
    EXPECT_FALSE(query.next());
}

class ServicesDb : public testing::TestWithParam<Server> {};

TEST_P(ServicesDb, AnswersOverTcp)
{
    const Server &server = GetParam();
    TABULIX_REQUIRE_SERVICE(s, server.service);
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable(server.driver)) << server.driver;
    Connection conn(server.driver, QStringLiteral("answers"));
    configure(conn.db(), s, s.password);
    QSqlDatabase db = conn.db();
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    expectAnswersOne(db, server.probe);
}

// The servers check passwords: a wrong one must not get in.
TEST_P(ServicesDb, RefusesWrongPassword)
{
    const Server &server = GetParam();
    TABULIX_REQUIRE_SERVICE(s, server.service);
    Connection conn(server.driver, QStringLiteral("refused"));
    // The added letter makes the password differ from the configured one whatever that is, even
    // when it is empty.
    configure(conn.db(), s, s.password + QStringLiteral("x"));
    QSqlDatabase db = conn.db();
    EXPECT_FALSE(db.open());
    EXPECT_TRUE(db.lastError().isValid());
}

INSTANTIATE_TEST_SUITE_P(Servers, ServicesDb, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<Server> &info) { return std::string(info.param.name); });

// A Firebird database file opened directly (no host) while the server has
// it open as well: both must work side by side.
TEST(FirebirdFileDb, OpensDatabaseFileNextToServer)
{
    TABULIX_REQUIRE_SERVICE(s, Service::Firebird);
    if (!qEnvironmentVariableIsSet("FIREBIRD")) {
        const char *why = "FIREBIRD is not set: load the services settings file into the environment";
        // A missing setting fails the test on CI, where a skip could pass unnoticed, and only
        // skips it elsewhere.
        if (tabulix::test::runningOnCi())
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    Connection remote(QStringLiteral("QIBASE"), QStringLiteral("remote"));
    configure(remote.db(), s, s.password);
    QSqlDatabase remoteDb = remote.db();
    ASSERT_TRUE(remoteDb.open()) << remoteDb.lastError().text().toStdString();

    Connection local(QStringLiteral("QIBASE"), QStringLiteral("local"));
    QSqlDatabase localDb = local.db();
    localDb.setUserName(s.user);
    localDb.setDatabaseName(s.database);
    ASSERT_TRUE(localDb.open()) << localDb.lastError().text().toStdString();

    // Both connections are still open here, so each query runs while the other side holds the
    // database.
    expectAnswersOne(localDb, QStringLiteral("select 1 from rdb$database"));
    expectAnswersOne(remoteDb, QStringLiteral("select 1 from rdb$database"));
}

} // namespace
