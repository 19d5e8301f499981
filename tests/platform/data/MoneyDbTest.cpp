// PostgreSQL money columns read, written and handed back by the server in
// the monetary forms of several locales. The server's own numeric value of
// each amount, asked in the same session, is the oracle.

#include "tests/platform/data/DbServers.h"

#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/data/SqlDataSet.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Locales whose forms differ: symbol before or after, comma or dot decimals,
// groups by dot, narrow space or apostrophe, no minor unit, a sign after the
// symbol. scripts/services compiles them for the test server.
const char *const kMonetaryLocales[] = {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", "de_CH.UTF-8"};

const char *const kAmounts[] = {
    "0", "12.5", "-12.5", "-0.5", "1234567.89", "-98765432109.87", "92233720368547758.07", "-92233720368547758.08"};

// The session's own numeric text of a money expression.
QString serverNumeric(TSQLConnection &c, const QString &expression)
{
    TSQLQuery q;
    q.SetConnection(&c);
    q.SetSQL(QStringLiteral("select (%1)::numeric::text as n").arg(expression));
    q.Open();
    return q.FieldByName(QStringLiteral("n"))->AsString();
}

bool setMonetaryLocale(TSQLConnection &c, const char *locale)
{
    try {
        c.ExecSQL(QStringLiteral("set lc_monetary = '%1'").arg(QLatin1String(locale)));
        return true;
    } catch (const EDatabaseError &) {
        return false;
    }
}

TEST(PostgresMoneyDb, AmountsReadPostAndComeBackInEveryMonetaryForm)
{
    TABULIX_OPEN_DB(db, DbKind::PostgreSQL);
    TSQLConnection &c = db.conn();
    const QString table = db.uniqueName(QStringLiteral("money"));
    TableGuard guard(c, table);
    ExecDdl(c,
            QStringLiteral("create table %1 (id integer primary key, amount money, fallback money default 5.75)")
                .arg(table),
            table, true);
    QStringList missing;
    for (const char *locale : kMonetaryLocales) {
        SCOPED_TRACE(locale);
        if (!setMonetaryLocale(c, locale)) {
            missing << QLatin1String(locale);
            continue;
        }
        c.ExecSQL(QStringLiteral("delete from %1").arg(table));
        int id = 0;
        for (const char *amount : kAmounts)
            c.ExecSQL(QStringLiteral("insert into %1 (id, amount) values (%2, (%3)::numeric::money)")
                          .arg(table)
                          .arg(++id)
                          .arg(QLatin1String(amount)));
        const bool whole = serverNumeric(c, QStringLiteral("1.25::numeric::money")) == QLatin1String("1");

        TSQLQuery q;
        q.SetConnection(&c);
        q.SetSQL(QStringLiteral("select id, amount, amount::numeric::text as exact from %1 order by id").arg(table));
        q.Open();
        ASSERT_EQ(q.FieldByName(QStringLiteral("amount"))->DataType(), ftCurrency);
        int rows = 0;
        for (; !q.Eof(); q.Next(), ++rows) {
            const QString exact = q.FieldByName(QStringLiteral("exact"))->AsString();
            SCOPED_TRACE(exact.toStdString());
            EXPECT_EQ(q.FieldByName(QStringLiteral("amount"))->AsFloat(), exact.toDouble());
        }
        EXPECT_EQ(rows, int(std::size(kAmounts)));
        q.Close();

        // Written back as a number, whatever the locale's decimal mark; the
        // server's default for the other column comes back in the record.
        TSQLTable t;
        t.SetConnection(&c);
        t.SetTableName(table);
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("id"), 2));
        t.Edit();
        const double posted = whole ? -1234.0 : -1234.25;
        t.FieldByName(QStringLiteral("amount"))->SetAsFloat(posted);
        t.Post();
        EXPECT_EQ(serverNumeric(c, QStringLiteral("select amount from %1 where id = 2").arg(table)).toDouble(), posted);
        t.Append();
        t.FieldByName(QStringLiteral("id"))->SetAsFloat(100);
        t.FieldByName(QStringLiteral("amount"))->SetAsFloat(7);
        t.Post();
        EXPECT_EQ(t.FieldByName(QStringLiteral("fallback"))->AsFloat(), whole ? 6.0 : 5.75);
        EXPECT_EQ(serverNumeric(c, QStringLiteral("select amount from %1 where id = 100").arg(table)).toDouble(), 7.0);
    }
    if (!missing.isEmpty()) {
        const std::string what = "the test server lacks the locales "
                                 + missing.join(QStringLiteral(", ")).toStdString();
        if (runningOnCi())
            FAIL() << what;
        GTEST_SKIP() << what;
    }
}

TEST(PostgresMoneyDb, TheFormOfTheSessionIsLearntWhenTheConnectionOpens)
{
    TABULIX_OPEN_DB(db, DbKind::PostgreSQL);
    TSQLConnection c;
    c.SetDriverName(QStringLiteral("QPSQL"));
    c.HostName = db.conn().HostName;
    c.Port = db.conn().Port;
    c.UserName = db.conn().UserName;
    c.Password = db.conn().Password;
    c.DatabaseName = db.conn().DatabaseName;
    c.ConnectOptions = QStringLiteral("options='-c lc_monetary=de_DE.UTF-8'");
    try {
        c.Open();
    } catch (const EDatabaseError &e) {
        if (runningOnCi())
            FAIL() << e.message().toStdString();
        GTEST_SKIP() << "the test server lacks de_DE.UTF-8: " << e.message().toStdString();
    }
    TSQLQuery q;
    q.SetConnection(&c);
    // "-1.234,50 €": a dot that a reader in any other form would take for
    // the decimal mark.
    q.SetSQL(QStringLiteral("select (-1234.5)::numeric::money as m, (-1234.5)::numeric::money::text as shown"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("shown"))->AsString(), QStringLiteral("-1.234,50 \u20ac"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("m"))->AsFloat(), -1234.5);
}

} // namespace
