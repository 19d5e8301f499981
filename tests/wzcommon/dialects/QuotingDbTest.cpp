// Names and literals written by the program, run by each server's own
// client, must mean exactly what they say.

#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dialects/wzDialectScript.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/ServerClients.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Writes names and literals with the program's quoting functions, has a server's command-line
// client run them, and checks what the server understood. Every test runs once for each entry of
// kTargets and must call open() first, since that fills the settings and the connection used by
// the helpers. Tables are made and dropped through client() but counted through conn with a bound
// value, so the check does not depend on the quoting under test.
struct QuotingTarget {
    const char *label;
    TDBDrv drv;
    std::optional<Service> service; // none: a SQLite file through sqlite3
    const char *findTable;          // counts tables named by the bound value
    const char *literalQuery;       // %1: the literal
};

// Each count stays within the current schema or database, so a table of the same name elsewhere is
// not counted. Firebird's SELECT needs a FROM, and rdb$database holds exactly one row.
const QuotingTarget kTargets[] = {
    {"PostgreSQL", ddPGSQL, Service::PostgreSQL,
     "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = :n",
     "SELECT %1;"},
    {"MariaDB", ddMYSQL, Service::MariaDB,
     "SELECT count(*) FROM information_schema.tables WHERE table_schema = database() AND table_name = :n",
     "SELECT %1;"},
    {"Firebird", ddFB, Service::Firebird, "SELECT count(*) FROM rdb$relations WHERE rdb$relation_name = :n",
     "SELECT %1 AS v FROM rdb$database;"},
    {"SQLite", ddSQLite, std::nullopt, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :n",
     "SELECT %1;"},
};

// Names that end or break a badly quoted identifier. Firebird 3 keeps
// names to 31 bytes, so they stay short.
const char *const kHostileNames[] = {
    "a\"b", "it's", "a]b", "x`y", "my table", "select", "Order", "line\nbreak",
    "\xD0\x98\xD0\xBC\xD1\x8F", "t;drop",
};

class QuotingDb : public testing::TestWithParam<QuotingTarget> {
protected:
    // Declared before conn, so it is destroyed after it: the connection goes before the directory
    // with its database file.
    QTemporaryDir dir;
    // Stays empty for SQLite; client() reads it only when the target has a service.
    std::optional<ServiceSettings> settings;
    TSQLConnection conn;

    // Empty when the target can be used.
    QString open()
    {
        const QuotingTarget &t = GetParam();
        if (!t.service) {
            conn.SetDriverName(QStringLiteral("QSQLITE"));
            conn.DatabaseName = dir.filePath(QStringLiteral("names.db"));
            conn.Open();
            return QString();
        }
        settings = serviceSettings(*t.service);
        if (!settings)
            return QStringLiteral("test server not running: ") + serviceName(*t.service);
        openServerConnection(*t.service, *settings, conn);
        return QString();
    }

    ClientRun client(const QString &script)
    {
        const QuotingTarget &t = GetParam();
        if (t.service)
            return runClient(*t.service, *settings, script);
        // The sqlite3 program opens the same file as conn. With -bail it stops at the first error
        // instead of running the rest of the script.
        const ProgramRun p = runWithTimeLimit(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), conn.DatabaseName},
                                              60000, script.toUtf8());
        ClientRun r;
        r.exitCode = p.exitCode;
        r.out = QString::fromUtf8(p.out);
        r.err = QString::fromUtf8(p.err);
        return r;
    }

    // The name travels as a parameter and never becomes SQL text, so even a"b is compared
    // character for character.
    int tablesNamed(const QString &name)
    {
        TSQLQuery q;
        q.SetConnection(&conn);
        q.SetSQL(QString::fromLatin1(GetParam().findTable));
        q.ParamByName(QStringLiteral("n"))->SetAsString(name);
        q.Open();
        const int n = q.Fields(0)->AsInteger();
        // An open read on the SQLite file could block the separate sqlite3 process when it next
        // writes.
        q.Close();
        return n;
    }
};

// This has to be a macro: FAIL and GTEST_SKIP return from the function they stand in, which must
// be the test itself. A server that is not running fails the test on CI and skips it elsewhere.
#define OPEN_OR_SKIP()                                                                                   \
    do {                                                                                                 \
        const QString why = open();                                                                      \
        if (!why.isEmpty()) {                                                                            \
            if (runningOnCi())                                                                           \
                FAIL() << why.toStdString();                                                             \
            GTEST_SKIP() << why.toStdString();                                                           \
        }                                                                                                \
    } while (false)

TEST_P(QuotingDb, HostileNamesMakeTablesOfExactlyThatName)
{
    OPEN_OR_SKIP();
    const TDBDrv drv = GetParam().drv;
    for (const char *raw : kHostileNames) {
        const QString name = QString::fromUtf8(raw);
        const QString table = QuoteIdentifierIfNeeded(name, QString(), QString(), drv, grwFireDAC);
        // The added c gives the column its own hostile name, but select becomes selectc, so the
        // reserved word is tried only as a table name.
        const QString column = QuoteIdentifierIfNeeded(name + QStringLiteral("c"), QString(), QString(), drv, grwFireDAC);
        // Both names go into one arg call, which replaces the markers in a single pass; chained
        // calls would also search the first name for markers.
        const ClientRun made = client(QStringLiteral("CREATE TABLE %1 (%2 INTEGER);\n").arg(table, column));
        ASSERT_TRUE(made.ok()) << raw << ": " << made.err.toStdString() << " " << table.toStdString();
        // A successful CREATE is not enough, as a badly quoted name could still make a table
        // called something else.
        EXPECT_EQ(tablesNamed(name), 1) << raw << " written as " << table.toStdString();
        const ClientRun dropped = client(QStringLiteral("DROP TABLE %1;\n").arg(table));
        EXPECT_TRUE(dropped.ok()) << raw << ": " << dropped.err.toStdString();
        // A count of zero shows that the same written name also found the table again for the
        // DROP.
        EXPECT_EQ(tablesNamed(name), 0) << raw;
    }
}

TEST_P(QuotingDb, LiteralsReadBackUnchanged)
{
    OPEN_OR_SKIP();
    const QString value = QStringLiteral("it's a \\ back\\slash ''x'' \\'");
    const QString literal = SQLLiteral(value, GetParam().drv);
    const QString query = QString::fromLatin1(GetParam().literalQuery).arg(literal);
    QString read;
    if (GetParam().service) {
        read = clientScalar(*GetParam().service, *settings, query);
    } else {
        const ClientRun r = client(query + u'\n');
        ASSERT_TRUE(r.ok()) << r.err.toStdString();
        // Trimming removes the client's line end and cannot hide a difference, as the value
        // neither starts nor ends with a blank.
        read = r.out.trimmed();
    }
    EXPECT_EQ(read, value) << literal.toStdString();
}

// The label becomes the last part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Servers, QuotingDb, testing::ValuesIn(kTargets),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
