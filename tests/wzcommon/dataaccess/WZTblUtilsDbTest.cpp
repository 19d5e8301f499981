/*
 * Runs date literals and typed parameters against real database servers, so the server itself
 * judges the SQL. The kServers table holds one row per server, each test of the fixture runs once
 * for each row, and openConnection turns a row into an open TSQLConnection. SQLite needs no
 * server, since its database is a file in the test's temporary directory. For the others the
 * settings come from test support; when there are none, the test is skipped locally and fails on
 * CI.
 */
#include "wzcommon/dataaccess/WZTblUtils.h"

#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

namespace tabulix {
namespace {

using test::Service;

struct Server {
    const char *name;
    TDBDrv drv;
    const char *driver;
    // Shows a timestamp expression as yyyy-mm-dd hh:mm:ss; %1 is the literal.
    const char *show;
};

// GoogleTest finds this overload through the argument's namespace and prints the name for a
// parameter, where it would otherwise dump the bytes of the struct.
void PrintTo(const Server &s, std::ostream *os)
{
    *os << s.name;
}

// The tests share one expected text among all servers, so each show expression has to give the
// same layout. QString::arg replaces only a % that a place number follows, so %Y or %H in the
// MariaDB format survives the substitution of %1.
const Server kServers[] = {
    {"SQLite", ddSQLite, "QSQLITE", "select datetime(%1)"},
    {"PostgreSQL", ddPGSQL, "QPSQL", "select to_char(%1, 'YYYY-MM-DD HH24:MI:SS')"},
    {"MariaDB", ddMYSQL, "QMYSQL", "select date_format(cast(%1 as datetime), '%Y-%m-%d %H:%i:%s')"},
    {"Firebird", ddFB, "QIBASE", "select cast(cast(%1 as timestamp) as varchar(40)) from rdb$database"},
};

// Opens a connection to the server; empty reason when it is open.
QString openConnection(const Server &server, TSQLConnection &conn, QTemporaryDir &dir)
{
    conn.SetDriverName(QString::fromLatin1(server.driver));
    if (server.drv == ddSQLite) {
        conn.DatabaseName = dir.filePath(QStringLiteral("x.sqlite"));
    } else {
        const Service service = server.drv == ddPGSQL ? Service::PostgreSQL
                              : server.drv == ddMYSQL ? Service::MariaDB : Service::Firebird;
        const auto s = test::serviceSettings(service);
        // Without settings the function returns before Open, so the caller gets a reason and a
        // connection that was not opened.
        if (!s)
            return QStringLiteral("test server not running: ") + test::serviceName(service);
        conn.HostName = s->host;
        conn.Port = s->port;
        conn.UserName = s->user;
        conn.Password = s->password;
        conn.DatabaseName = s->database;
    }
    conn.Open();
    return QString();
}

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in,
// and it is the test body that has to end.
#define OPEN_OR_SKIP(server, conn, dir)                                \
    {                                                                  \
        const QString why = openConnection(server, conn, dir);         \
        if (!why.isEmpty()) {                                          \
            if (test::runningOnCi())                                   \
                FAIL() << why.toStdString();                           \
            GTEST_SKIP() << why.toStdString();                         \
        }                                                              \
    }

class WZTblUtilsDb : public testing::TestWithParam<Server> {};

TEST_P(WZTblUtilsDb, DateLiteralsGiveTheIntendedTimestamp)
{
    const Server &server = GetParam();
    TSQLConnection conn;
    QTemporaryDir dir;
    OPEN_OR_SKIP(server, conn, dir);
    struct Case {
        TFieldType type;
        TDateTime value;
        const char *shown;
    };
    // The two values without a time part expect 00:00:00: a literal that holds just the date must
    // still be read by the server as midnight. The leap day and the last second of a year would
    // show a shift by a day or a second.
    const Case cases[] = {
        {ftDateTime, EncodeDateTime(2024, 1, 5, 13, 45, 7, 0), "2024-01-05 13:45:07"},
        {ftTimeStamp, EncodeDateTime(1999, 12, 31, 23, 59, 59, 0), "1999-12-31 23:59:59"},
        {ftDateTime, EncodeDate(2024, 2, 29), "2024-02-29 00:00:00"},
        {ftDate, EncodeDate(2001, 11, 9), "2001-11-09 00:00:00"},
    };
    for (const Case &c : cases) {
        const QString literal = DateTimeToSQLLiteral(c.type, server.drv, c.value);
        SCOPED_TRACE(literal.toStdString());
        TSQLQuery q;
        q.SetConnection(&conn);
        // The literal brings its own quotes or function call, so it is pasted into the statement
        // as text and not bound as a parameter.
        q.SetSQL(QString::fromLatin1(server.show).arg(literal));
        q.Open();
        QString shown = q.Fields(0)->AsString();
        // The form yyyy-mm-dd hh:mm:ss has 19 characters, so the cut leaves just the part that the
        // other servers show.
        if (server.drv == ddFB)
            shown = shown.left(19); // Firebird adds ten-thousandths
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    }
}

TEST_P(WZTblUtilsDb, ParamTypeCommentTypesThePromptedValue)
{
    const Server &server = GetParam();
    TSQLConnection conn;
    QTemporaryDir dir;
    OPEN_OR_SKIP(server, conn, dir);
    conn.ParamScanner = SQLTokenizerParamScanner(server.drv);
    TSQLQuery q;
    q.SetConnection(&conn);
    // Firebird does not accept a select without a from clause; rdb$database has exactly one row,
    // so the result is one row as well.
    const QString from = server.drv == ddFB ? QStringLiteral(" from rdb$database") : QString();
    // The type decides how the value is sent: as a date the server can add a day to it.
    q.SetSQL(server.drv == ddMYSQL
                 ? QStringLiteral("select date_add(:p /* ParamType = DATE */, interval 1 day) as d")
                 : QStringLiteral("select cast(:p /* ParamType = DATE */ as date) + 1 as d") + from);
    int asked = 0;
    // The handler sees the type already taken from the comment but answers with plain text, which
    // leaves the conversion to a date to ApplySQLParams.
    const TCheckSQLParamEvent prompt = [&](QObject *, QObject *, TDbEngine, TwzSQLParam &p, bool &) {
        ++asked;
        EXPECT_EQ(p.Datatype, ftDate);
        p.Value = QStringLiteral("2024-02-28");
        p.IsNull = false;
    };
    ASSERT_TRUE(ApplySQLParams(nullptr, grwFireDAC, server.drv, prompt, {}, &q));
    EXPECT_EQ(asked, 1);
    if (server.drv == ddSQLite) {
        // SQLite has no date type: the cast gives the year and the sum 2025.
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsInteger(), 2025);
        return;
    }
    q.Open();
    const QVariant v = q.Fields(0)->AsVariant();
    // 2024 is a leap year, so one day after 28 February is the 29th and not 1 March.
    EXPECT_EQ(v.toDate(), QDate(2024, 2, 29)) << v.toString().toStdString();
}

// The row's name becomes the end of the test name. GoogleTest wants these names unique and made of
// letters, digits and underscores, so a new row in kServers must keep to that.
INSTANTIATE_TEST_SUITE_P(Servers, WZTblUtilsDb, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<Server> &info) { return std::string(info.param.name); });

} // namespace
} // namespace tabulix
