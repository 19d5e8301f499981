// The check that keeps a second statement from reaching a server through
// ODBC, held against the servers themselves: texts built from the pieces
// that servers and drivers read differently (quotes, dollar quotes, nested
// and executable comments, line comments ended by a carriage return or
// followed by a no-break space, backticks, backslashes) are sent whole, as
// a driver sends them, to PostgreSQL (libpq's simple protocol) and MariaDB
// (several statements allowed). No text the check lets through runs there
// as more than one statement.

#include "platform/data/ReadOnlyStatements.h"
#include "tests/platform/data/DbServers.h"

#include <gtest/gtest.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <dlfcn.h>

namespace tabulix::test {
namespace {

// Every text of up to three pieces between two statements, in a few
// thousand texts, always the same.
QStringList differentialTexts()
{
    const QStringList pieces{
        QStringLiteral("'"),  QStringLiteral("\""),   QStringLiteral("`"),   QStringLiteral("\\"),
        QStringLiteral("$$"), QStringLiteral("$q$"),  QStringLiteral("E'"),  QStringLiteral("/*"),
        QStringLiteral("*/"), QStringLiteral("/*M!"), QStringLiteral("/*!"), QStringLiteral("--"),
        QStringLiteral("#"),  QStringLiteral("\r"),   QStringLiteral("\n"),  QString(QChar(0x00a0)),
        QStringLiteral(";"),
    };
    QStringList texts;
    for (const QString &a : pieces) {
        for (const QString &b : pieces) {
            // The pieces again, the other way round, after the second
            // statement: what opened a quote or comment may close it there.
            texts << QStringLiteral("select 1 as a ") + a + b + QStringLiteral(" select 2 as b ") + b + a;
            for (const QString &c : pieces)
                texts << QStringLiteral("select 1 as a ") + a + b + c + QStringLiteral(" select 2 as b");
        }
    }
    return texts;
}

// How many statements of the text the server started: each hands back a
// result of its own, an error included.
class PostgresStatementCounter {
public:
    explicit PostgresStatementCounter(const QSqlDatabase &db)
    {
        const QVariant handle = db.driver()->handle();
        if (handle.isValid())
            m_conn = *static_cast<void *const *>(handle.constData());
        void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (lib) {
            m_send = reinterpret_cast<decltype(m_send)>(dlsym(lib, "PQsendQuery"));
            m_get = reinterpret_cast<decltype(m_get)>(dlsym(lib, "PQgetResult"));
            m_clear = reinterpret_cast<decltype(m_clear)>(dlsym(lib, "PQclear"));
            dlclose(lib);
        }
    }
    bool usable() const { return m_conn && m_send && m_get && m_clear; }
    int operator()(const QString &text) const
    {
        if (!m_send(m_conn, text.toUtf8().constData()))
            return 0;
        int results = 0;
        while (void *result = m_get(m_conn)) {
            ++results;
            m_clear(result);
        }
        return results;
    }

private:
    // libpq's functions as it declares them; the handles stay opaque.
    void *m_conn = nullptr;
    int (*m_send)(void *conn, const char *query) = nullptr;
    void *(*m_get)(void *conn) = nullptr;
    void (*m_clear)(void *result) = nullptr;
};

int mariaDbStatements(const QSqlDatabase &db, const QString &text)
{
    QSqlQuery q(db);
    if (!q.exec(text))
        return 1;
    int statements = 1;
    while (q.nextResult())
        ++statements;
    // The next statement was started and failed.
    if (q.lastError().isValid())
        ++statements;
    return statements;
}

TEST(OdbcStatementsDifferentialDb, NoTextTheCheckLetsThroughRunsAsSeveralStatements)
{
    const QStringList texts = differentialTexts();
    ASSERT_GT(texts.size(), 4000);
    for (const DbKind kind : {DbKind::PostgreSQL, DbKind::MariaDB}) {
        SCOPED_TRACE(kind == DbKind::PostgreSQL ? "PostgreSQL" : "MariaDB");
        TABULIX_OPEN_DB(db, kind);
        const bool postgres = kind == DbKind::PostgreSQL;
        // Qt's MariaDB driver asks for several statements in one text itself.
        const QSqlDatabase database = db.conn().Database();
        const PostgresStatementCounter postgresCount(database);
        if (postgres) {
            ASSERT_TRUE(postgresCount.usable());
        }
        int passed = 0;
        int several = 0;
        QStringList smuggled;
        for (const QString &text : texts) {
            const int statements = postgres ? postgresCount(text) : mariaDbStatements(database, text);
            const bool checkedOne = !HoldsSeveralStatements(text);
            passed += checkedOne;
            several += statements > 1;
            if (checkedOne && statements > 1)
                smuggled << text;
        }
        EXPECT_TRUE(smuggled.isEmpty()) << smuggled.size() << " texts, the first: "
                                        << smuggled.value(0).toUtf8().toPercentEncoding(" ").toStdString();
        // The texts reach both sides of the check, and the servers' ways
        // of splitting them.
        EXPECT_GT(passed, 1000);
        EXPECT_GT(several, 10);
    }
}

} // namespace
} // namespace tabulix::test
