// Templates as outside input: the ODBC driver a template names, and the saved
// credentials a template may borrow.

#include "wzcommon/dataaccess/WZTblUtilsOpen.h"

#include "tests/wzcommon/dataaccess/OdbcTestSupport.h"
#include "platform/data/SqlConnection.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/DataAccessTestSupport.h"
#include "tests/wzcommon/dataaccess/LoginTestSupport.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// --- a driver library that leaves a marker ------------------------------------

// The test library copied into a folder of its own as "marker.so"; loading
// it writes the marker file of the same folder.
class MarkerDriver {
public:
    MarkerDriver()
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral(TABULIX_MARKER_LIBRARY), library));
    }
    bool loaded() const { return QFile::exists(marker); }

    QTemporaryDir dir;
    QString library = dir.filePath(QStringLiteral("marker.so"));
    QString marker = dir.filePath(QStringLiteral("marker.txt"));
    ScopedEnvironmentVariable markerVariable{QStringLiteral("TABULIX_MARKER_FILE"), marker};
};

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

// A template saved with that description and read back, as a user receives it.
std::unique_ptr<TWZReport> receivedTemplate(const TemplateForm &form, const QString &cs, const QTemporaryDir &dir)
{
    TWZReport written;
    TConnectionAttrs attrs;
    form.describe(attrs, cs);
    written.DataOptions()->SetConnectionAttrs(&attrs);
    written.DataOptions()->SetDatasetText(QStringLiteral("select 1"));
    const QString file = dir.filePath(QStringLiteral("received.wzr"));
    written.SaveToFile(file);
    auto received = std::make_unique<TWZReport>();
    received->LoadFromFile(file);
    return received;
}

class TemplateOdbcDriverDb : public TempSettingsTest, public testing::WithParamInterface<TemplateForm> {};

// --- a listener that speaks the start of PostgreSQL's protocol -----------------

// Accepts connections on 127.0.0.1, records each startup message's
// parameters and every password message, and refuses the login. Runs on
// its own thread: the client blocks the test's thread while it connects.
class PgLoginRecorder {
public:
    PgLoginRecorder()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(m_socket, 4), 0);
        socklen_t len = sizeof addr;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~PgLoginRecorder()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }

    QList<QMap<QString, QString>> startups() const
    {
        std::lock_guard lock(m_mutex);
        return m_startups;
    }
    QStringList passwords() const
    {
        std::lock_guard lock(m_mutex);
        return m_passwords;
    }
    QByteArray everything() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

    int port = 0;

private:
    void run()
    {
        while (!m_stop) {
            pollfd p{m_socket, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client >= 0) {
                serve(client);
                ::close(client);
            }
        }
    }
    bool readExactly(int fd, char *out, size_t n)
    {
        size_t got = 0;
        while (got < n) {
            pollfd p{fd, POLLIN, 0};
            if (m_stop || ::poll(&p, 1, 50) < 0)
                return false;
            if (!(p.revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t r = ::read(fd, out + got, n - got);
            if (r <= 0)
                return false;
            got += size_t(r);
        }
        std::lock_guard lock(m_mutex);
        m_bytes.append(out, qsizetype(n));
        return true;
    }
    static quint32 be32(const char *p)
    {
        return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
               | quint32(quint8(p[3]));
    }
    static void put32(QByteArray &out, quint32 v)
    {
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    }
    static void reply(int fd, const QByteArray &bytes)
    {
        // The client may have gone: no SIGPIPE for that.
        (void)!::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }
    void serve(int fd)
    {
        // Startup phase: encryption requests are declined, then the startup
        // message names the user and the database.
        for (;;) {
            char head[4];
            if (!readExactly(fd, head, 4))
                return;
            const quint32 len = be32(head);
            if (len < 8 || len > 10000)
                return;
            QByteArray body(qsizetype(len - 4), '\0');
            if (!readExactly(fd, body.data(), size_t(body.size())))
                return;
            const quint32 code = be32(body.constData());
            if (code == 80877103 || code == 80877104) { // SSL or GSS encryption request
                reply(fd, "N");
                continue;
            }
            QMap<QString, QString> params;
            const QList<QByteArray> parts = body.mid(4).split('\0');
            for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
                if (!parts[i].isEmpty())
                    params.insert(QString::fromUtf8(parts[i]), QString::fromUtf8(parts[i + 1]));
            {
                std::lock_guard lock(m_mutex);
                m_startups.append(params);
            }
            break;
        }
        // Ask for the password in clear text, as a server may.
        QByteArray ask("R");
        put32(ask, 8);
        put32(ask, 3);
        reply(fd, ask);
        char type;
        char head[4];
        if (readExactly(fd, &type, 1) && type == 'p' && readExactly(fd, head, 4)) {
            const quint32 len = be32(head);
            QByteArray body(qsizetype(len > 4 && len < 10000 ? len - 4 : 0), '\0');
            if (readExactly(fd, body.data(), size_t(body.size()))) {
                std::lock_guard lock(m_mutex);
                m_passwords.append(QString::fromUtf8(body.left(body.indexOf('\0'))));
            }
        }
        QByteArray error("E");
        const QByteArray fields = QByteArray("SFATAL") + '\0' + "C28P01" + '\0' + "Mpassword authentication failed"
                                  + '\0' + '\0';
        put32(error, quint32(4 + fields.size()));
        error.append(fields);
        reply(fd, error);
    }

    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<QMap<QString, QString>> m_startups;
    QStringList m_passwords;
    QByteArray m_bytes;
};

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
