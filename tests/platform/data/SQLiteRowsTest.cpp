// SQLite datasets read their rows past the first straight from the
// statement. Whatever they read must be what Qt's driver itself hands out
// for the same statement: the driver's own query is the reference here,
// over every storage class, text that is not ASCII or not even valid UTF-8,
// and more rows than one read fetches.

#include "platform/data/SqlDataSet.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tabulix {
namespace {

struct MixedRows {
    explicit MixedRows(int rows)
    {
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = QStringLiteral(":memory:");
        conn.Open();
        conn.ExecSQL(QStringLiteral("create table m(id integer primary key, n integer, r real, t text, b blob)"));
        // Texts: ASCII, accents, Cyrillic, a pair of surrogates, empty,
        // and bytes that are no UTF-8 at all.
        const char *const texts[] = {"'plain text'", "'Grüße aus Köln'", "'Привет, мир'", "'emoji 😀 end'",
                                     "''", "cast(x'41c328ff42' as text)", "null"};
        const char *const blobs[] = {"x'00ff41'", "x''", "null", "zeroblob(3)"};
        conn.StartTransaction();
        for (int i = 1; i <= rows; ++i) {
            conn.ExecSQL(QStringLiteral("insert into m values (%1, %2, %3, %4, %5)")
                             .arg(i)
                             .arg(i % 5 == 0 ? QStringLiteral("null") : QString::number(qint64(i) * 1000003 - 7))
                             .arg(i % 6 == 0 ? QStringLiteral("null") : QString::number(i * 0.37, 'g', 17))
                             .arg(QString::fromUtf8(texts[i % 7]))
                             .arg(QLatin1String(blobs[i % 4])));
        }
        conn.Commit();
    }
    TSQLConnection conn;
};

// The driver's values for the statement, row by row.
QList<QVariantList> driverRows(TSQLConnection &conn, const QString &sql, QSqlError *error = nullptr)
{
    QSqlQuery q(conn.Database());
    q.setForwardOnly(true);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i);
        rows << values;
    }
    if (error)
        *error = q.lastError();
    return rows;
}

TEST(SQLiteRows, EveryValueAsTheDriverReadsIt)
{
    MixedRows fixture(700);
    const QString sql = QStringLiteral("select id, n, r, t, b from m order by id");
    const QList<QVariantList> expected = driverRows(fixture.conn, sql);
    ASSERT_EQ(expected.size(), 700);
    for (const bool forwardOnly : {true, false}) {
        TSQLQuery q;
        q.SetConnection(&fixture.conn);
        q.SetSQL(sql);
        q.SetUniDirectional(forwardOnly);
        q.Open();
        int row = 0;
        for (; !q.Eof(); q.Next(), ++row) {
            ASSERT_LT(row, expected.size());
            for (int i = 0; i < q.FieldCount(); ++i) {
                const TField *f = q.Fields(i);
                const QVariant want = NormalizeFieldValue(f->DataType(), expected[row][i]);
                // QVariant equality takes the type in; the text also shows
                // a difference in the bytes of a malformed text.
                ASSERT_EQ(f->AsVariant(), want) << "row " << row + 1 << " field " << f->FieldName().toStdString()
                                                << ": " << f->AsString().toStdString();
                ASSERT_EQ(f->AsVariant().typeId(), want.typeId()) << "row " << row + 1 << " field " << i;
                ASSERT_EQ(f->IsNull(), !want.isValid()) << "row " << row + 1 << " field " << i;
            }
        }
        EXPECT_EQ(row, 700);
    }
}

// Forward-only reading fills the lists of passed records again. Values
// whose kind changes from row to row (text, NULL, blob, numbers made text,
// texts that grow and shrink; integers, reals and NULL) must still come out
// as the driver reads them, and values copied out of earlier records must
// keep what they were.
TEST(SQLiteRows, RecordsFilledAgainKeepEveryValueAndLeaveCopiesAlone)
{
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = QStringLiteral(":memory:");
    conn.Open();
    conn.ExecSQL(QStringLiteral("create table v(id integer primary key, t varchar(80), f float)"));
    const QString texts[] = {QStringLiteral("'text %1'"), QStringLiteral("null"), QStringLiteral("x'41ff42'"),
                             QStringLiteral("'a much longer text than the others, in row %1, ÄÖÜ'"),
                             QStringLiteral("''"), QStringLiteral("%1"), QStringLiteral("'t'"),
                             QStringLiteral("'Привет %1'")};
    const QString numbers[] = {QStringLiteral("%1"), QStringLiteral("%1.25"), QStringLiteral("null")};
    conn.StartTransaction();
    for (int i = 1; i <= 1100; ++i) {
        // Every kind follows every other kind in its column somewhere.
        conn.ExecSQL(QStringLiteral("insert into v values (%1, %2, %3)")
                         .arg(i)
                         .arg(texts[(i + i / 8) % 8].arg(i))
                         .arg(numbers[(i + i / 3) % 3].arg(i)));
    }
    conn.Commit();
    const QString sql = QStringLiteral("select id, t, f from v order by id");
    const QList<QVariantList> expected = driverRows(conn, sql);
    ASSERT_EQ(expected.size(), 1100);

    TSQLQuery q;
    q.SetConnection(&conn);
    q.SetSQL(sql);
    q.SetUniDirectional(true);
    q.Open();
    QList<QVariantList> keptValues;
    QList<QStringList> keptTexts;
    int row = 0;
    for (; !q.Eof(); q.Next(), ++row) {
        ASSERT_LT(row, expected.size());
        QVariantList values;
        QStringList texts;
        for (int i = 1; i < 3; ++i) {
            const TField *f = q.Fields(i);
            const QVariant want = NormalizeFieldValue(f->DataType(), expected[row][i]);
            ASSERT_EQ(f->AsVariant(), want) << "row " << row + 1 << " field " << i;
            ASSERT_EQ(f->AsVariant().typeId(), want.typeId()) << "row " << row + 1 << " field " << i;
            ASSERT_EQ(f->IsNull(), !want.isValid()) << "row " << row + 1 << " field " << i;
            values << f->AsVariant();
            texts << f->AsString();
        }
        keptValues << values;
        keptTexts << texts;
    }
    EXPECT_EQ(row, 1100);
    // Read again with every record kept: the copies taken above must match.
    TSQLQuery all;
    all.SetConnection(&conn);
    all.SetSQL(sql);
    all.Open();
    for (int r = 0; r < keptValues.size(); ++r, all.Next()) {
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(keptValues[r][i - 1], all.Fields(i)->AsVariant()) << "row " << r + 1 << " field " << i;
            EXPECT_EQ(keptTexts[r][i - 1], all.Fields(i)->AsString()) << "row " << r + 1 << " field " << i;
        }
    }
}

TEST(SQLiteRows, AnErrorWhileReadingRaisesTheDriversTextAndTheQueryOpensAgain)
{
    MixedRows fixture(600);
    // Integer overflow in row 400, long after the first row.
    const QString sql = QStringLiteral(
        "select id, case when id = 400 then abs(id - 400 - 9223372036854775807 - 1) else id end from m order by id");
    QSqlError driverError;
    const QList<QVariantList> before = driverRows(fixture.conn, sql, &driverError);
    ASSERT_EQ(before.size(), 399);
    ASSERT_TRUE(driverError.isValid());
    for (const bool forwardOnly : {true, false}) {
        TSQLQuery q;
        q.SetConnection(&fixture.conn);
        q.SetSQL(sql);
        q.SetUniDirectional(forwardOnly);
        int read = 0;
        try {
            for (q.Open(); !q.Eof(); q.Next())
                ++read;
            ADD_FAILURE() << "no error after " << read << " rows";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message().toStdString(), driverError.databaseText().toStdString());
            EXPECT_LT(read, 400);
        }
        // Opened again, the statement starts from its first row.
        q.Close();
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
        q.Next();
        EXPECT_EQ(q.Fields(0)->AsInteger(), 2);
    }
}

TEST(SQLiteRows, RefreshReadsTheRowsAgainWhileAReadIsUnderway)
{
    MixedRows fixture(600);
    TSQLQuery q;
    q.SetConnection(&fixture.conn);
    q.SetSQL(QStringLiteral("select id, t from m order by id"));
    q.Open();
    q.MoveBy(300); // halfway through the second read
    fixture.conn.ExecSQL(QStringLiteral("update m set id = id + 1000 where id <= 5"));
    q.Refresh();
    q.Last();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1005);
    EXPECT_EQ(q.RecordCount(), 600);
    q.First();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 6);
}

// A field says when it reads a column of its table's primary key, or one
// the table numbers itself, as SQLite's column metadata has it: through
// aliases, joins and views alike, while expressions, other columns and a
// unique column that is no key say nothing.
TEST(SQLiteKeyFields, KeysAsTheTablesDeclareThem)
{
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = QStringLiteral(":memory:");
    conn.Open();
    for (const char *ddl :
         {"create table orders(id integer primary key, code text unique, amount numeric(10,2), qty int)",
          "create table lines(order_id int, line int, amount real, primary key (order_id, line))",
          "create table counted(n integer primary key autoincrement, amount real)",
          "create table plain(number int unique, amount real)",
          "create view order_view as select id as number, amount from orders"})
        conn.ExecSQL(QString::fromLatin1(ddl));
    const struct {
        const char *sql;
        const char *keys; // the fields in key columns, by name
    } cases[] = {
        {"select * from orders", "id"},
        {"select amount, id as number, id + 0 as computed from orders", "number"},
        {"select * from lines", "order_id line"},
        {"select o.qty, l.line, l.amount from orders o join lines l on l.order_id = o.id", "line"},
        {"select * from counted", "n"},
        // The row id is the key of a table that declares none.
        {"select rowid, * from plain", "rowid"},
        {"select * from order_view", "number"},
        {"select count(*) as id from orders", ""},
    };
    for (const auto &c : cases) {
        TSQLQuery query;
        query.SetConnection(&conn);
        query.SetSQL(QString::fromLatin1(c.sql));
        query.Open();
        QStringList keys;
        for (int i = 0; i < query.FieldCount(); ++i) {
            if (query.Fields(i)->InKey())
                keys << query.Fields(i)->FieldName();
        }
        EXPECT_EQ(keys.join(u' ').toStdString(), c.keys) << c.sql;
    }
}

} // namespace
} // namespace tabulix
