/*
 * Runs the SQL query and table classes against live database servers, with the test parameter
 * choosing the server. The usual path is to open a session, pick a unique table name, fill that
 * table with the fixture rows, and then compare what a dataset shows with cell(), with plain SQL,
 * or with the session's client(). Fixture rows are numbered from 1 and a row's number is also its
 * id, and many checks lean on this. Tests that end a session, or run two queries at once, also
 * check how datasets behave when they share a connection.
 */
#include "platform/data/FieldTypeInfo.h"
#include "platform/data/SqlDataSet.h"
#include "tests/platform/data/DbFixture.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>

namespace tabulix {
namespace {

using test::DbKind;
using test::DbServer;
using test::DbSession;

using namespace test::family;

// The first match wins, so exact types are tested ahead of the wider predicates. A BCD type is
// therefore kDecimal whatever IsFloatDataType says of it, and a fixed-width type is kFixed
// whatever IsStringDataType says. Moving a predicate up can change the kind that the fixture test
// compares.
Kind kindOf(TFieldType t)
{
    if (IsIntegerDataType(t)) return kInt;
    if (t == ftFMTBcd || t == ftBCD) return kDecimal;
    if (IsFloatDataType(t)) return kFloat;
    if (t == ftFixedChar || t == ftFixedWideChar) return kFixed;
    if (IsStringDataType(t)) return kString;
    if (IsMemoDataType(t)) return kMemo;
    if (t == ftDate) return kDate;
    if (t == ftTime) return kTime;
    if (t == ftDateTime || t == ftTimeStamp) return kStamp;
    if (t == ftBoolean) return kBool;
    if (IsBinaryDataType(t)) return kBlob;
    return kOther;
}

// Holds no state of its own; each test takes the server from GetParam() and opens its own session.
class DataSetDb : public testing::TestWithParam<DbServer> {};

// Reads the record at the cursor and checks it against the fixture row.
void expectRow(TDataSet &ds, int row)
{
    // Fields are read by position, so the dataset must select the columns in the order of
    // kColumns.
    for (int col = 0; col < kColumnCount; ++col) {
        const QVariant got = ds.Fields(col)->AsVariant();
        EXPECT_TRUE(sameValue(got, cell(row, col), col))
            << "row " << row << " column " << kColumns[col].name << ": got "
            << got.toString().toStdString() << " want " << cell(row, col).toString().toStdString();
    }
}

TEST_P(DataSetDb, FixtureReadsTheSameThroughEveryDriver)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("fx"));
    // Locals are destroyed in reverse order: a query declared later goes first, then the guard,
    // and then db, whose connection both of them use.
    test::TableGuard guard(db.conn(), table);
    createFixture(db, table);

    TSQLQuery q;
    q.SetConnection(&db.conn());
    q.SetSQL(QStringLiteral("select * from %1 order by id").arg(db.conn().QuoteIdentifier(table)));
    q.Open();
    // An assertion rather than an expectation, because the loop below indexes fields and
    // definitions up to kColumnCount.
    ASSERT_EQ(q.FieldCount(), kColumnCount);
    for (int col = 0; col < kColumnCount; ++col) {
        // Drivers may report different exact types for one column, so the families are compared,
        // not the TFieldType values.
        EXPECT_EQ(kindOf(q.FieldDefs()[col].DataType), kColumns[col].kind)
            << kColumns[col].name << " is " << int(q.FieldDefs()[col].DataType);
        // Firebird folds unquoted names to upper case and PostgreSQL to lower case, hence the
        // comparison in lower case.
        EXPECT_EQ(q.Fields(col)->FieldName().toLower(), QString::fromLatin1(kColumns[col].name));
    }
    // For a decimal field Size is the number of decimals, for a string its length. The upper-case
    // name also shows that lookup ignores case.
    EXPECT_EQ(q.FieldByName(QStringLiteral("N_AMOUNT"))->Size(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("s_name"))->Size(), 40);

    // Forwards, then backwards from the end.
    int row = 0;
    // The counter is raised before the call, so the first record is checked against row 1 and the
    // count ends at kRows.
    for (q.First(); !q.Eof(); q.Next())
        expectRow(q, ++row);
    EXPECT_EQ(row, kRows);
    EXPECT_EQ(q.RecordCount(), kRows);
    q.Last();
    EXPECT_EQ(q.RecNo(), kRows);
    // Here the counter drops after the call: the last record is checked against kRows. Prior on
    // the first record sets Bof without moving, which ends the loop with the counter at 0.
    for (row = kRows; !q.Bof(); q.Prior())
        expectRow(q, row--);
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(q.Locate(QStringLiteral("id"), 2));
    // The trailing zero comes from the field's two decimals; the number alone would print as
    // -79.5.
    EXPECT_EQ(q.FieldByName(QStringLiteral("n_amount"))->DisplayText(), QStringLiteral("-79.50"));
}

TEST_P(DataSetDb, BookmarksLocateFilterAndSortMatchTheServer)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    TSQLConnection &c = db.conn();
    const QString table = db.uniqueName(QStringLiteral("nav"));
    test::TableGuard guard(c, table);
    createFixture(db, table);

    TSQLTable t;
    t.SetConnection(&c);
    t.SetTableName(table);
    t.Open();
    // A table read without an order has no promised sequence. Sorting by id makes record number
    // and id agree, so SetRecNo(7) lands on id 7.
    t.SetIndexFieldNames(QStringLiteral("id"));

    t.SetRecNo(7);
    const TBookmark seven = t.GetBookmark();
    // Asks for record 27, but the check needs just a cursor that ended somewhere after record 7.
    t.MoveBy(20);
    const TBookmark later = t.GetBookmark();
    EXPECT_LT(t.CompareBookmarks(seven, later), 0);
    t.GotoBookmark(seven);
    EXPECT_EQ(t.FieldByName(QStringLiteral("id"))->AsInteger(), 7);

    // Column 6 of the fixture is c_code. The key is lowered on purpose, so a match on upper-case
    // letters depends on loCaseInsensitive.
    EXPECT_TRUE(t.Locate(QStringLiteral("c_code"), cell(13, 6).toString().toLower(), loCaseInsensitive));
    EXPECT_EQ(t.FieldByName(QStringLiteral("id"))->AsInteger(), 13);
    // Several key fields are joined with semicolons, and their values come as a list in the same
    // order: column 1 is i_small and column 12 is b_flag.
    EXPECT_TRUE(t.Locate(QStringLiteral("i_small;b_flag"), QVariantList{cell(9, 1), cell(9, 12)}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("id"))->AsInteger(), 9);
    // The key is just the start of the text and has letters outside Latin-1, so both options are
    // tried on real Unicode text.
    EXPECT_TRUE(t.Locate(QStringLiteral("w_text"), QStringLiteral("привіт Ž 3"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(t.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    EXPECT_FALSE(t.Locate(QStringLiteral("id"), 999));
    EXPECT_EQ(t.FieldByName(QStringLiteral("id"))->AsInteger(), 3) << "a failed Locate keeps the position";

    // Client filter and sort against the server's WHERE and ORDER BY.
    struct Case {
        const char *filter;
        const char *where;
        const char *sort;
        const char *orderBy;
    };
    // PostgreSQL does not compare a boolean with an integer, while SQLite and MariaDB keep
    // booleans as numbers, so the literal depends on the server.
    const QString boolTrue = db.kind() == DbKind::SQLite || db.kind() == DbKind::MariaDB ? QStringLiteral("1") : QStringLiteral("true");
    // Each case states one condition twice, in the client filter's dialect and in the server's.
    // The first two sorts end in id, which settles ties alike on both sides; a server promises no
    // order among equal keys.
    const Case cases[] = {
        {"i_small > 3 and not (c_code like 'B%')", "i_small > 3 and not (c_code like 'B%')", "c_code DESC, id", "c_code desc, id"},
        {"i_small is not null or n_amount < 0", "i_small is not null or n_amount < 0", "i_small, id DESC", "i_small, id desc"},
        {"b_flag = true and d_date >= '2020-06-01'", "b_flag = %TRUE% and d_date >= '2020-06-01'", "f_double DESC", "f_double desc"},
        {"[s_name] like '%\" 1_ %' and i_big <> 100000000007", "s_name like '%\" 1_ %' and i_big <> 100000000007", "i_big", "i_big"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.filter);
        // Of orderBy just the first word is used below as the key: "i_small, id desc" gives
        // "i_small,", and so the comma has to be removed.
        QString where = QString::fromLatin1(k.where);
        where.replace(QStringLiteral("%TRUE%"), boolTrue);
        // Rows with a null sort key are left out: servers order nulls differently.
        const QString firstKey = QString::fromLatin1(k.orderBy).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(','));
        QSqlQuery server(c.Database());
        // The parentheses matter for the second case: "and" binds tighter than "or", so without
        // them the null test would apply to its right half alone. The four-argument arg() fills
        // all places in one pass and does not look for place markers in the text it inserts.
        ASSERT_TRUE(server.exec(QStringLiteral("select id from %1 where (%2) and %3 is not null order by %4")
                                    .arg(c.QuoteIdentifier(table), where, firstKey, QString::fromLatin1(k.orderBy))));
        QList<int> want;
        while (server.next())
            want << server.value(0).toInt();
        // With no expected rows, a dataset that wrongly shows nothing would pass.
        ASSERT_FALSE(want.isEmpty());

        // The filter is off while its text changes. The id order set earlier is then cleared, so
        // that the case's own sort decides the sequence.
        t.SetFiltered(false);
        t.SetFilter(QStringLiteral("(%1) and %2 is not null").arg(QString::fromLatin1(k.filter), firstKey));
        t.SetFiltered(true);
        t.SetIndexFieldNames(QString());
        t.SetSort(QString::fromLatin1(k.sort));
        QList<int> got;
        for (t.First(); !t.Eof(); t.Next())
            got << t.FieldByName(QStringLiteral("id"))->AsInteger();
        EXPECT_EQ(got, want);
        // RecordCount counts the records the filter lets through, not those of the table.
        EXPECT_EQ(t.RecordCount(), want.size());
    }
}

TEST_P(DataSetDb, EditsReachTheServer)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    TSQLConnection &c = db.conn();
    const QString table = db.uniqueName(QStringLiteral("ed"));
    test::TableGuard guard(c, table);
    createFixture(db, table);
    // Single and double quotes, a backslash and a line break are the characters that go wrong when
    // a value is escaped for one server and sent to another.
    const QString tricky = QStringLiteral("O'Brien \"q\" back\\slash\nsecond line");

    TSQLTable t;
    t.SetConnection(&c);
    t.SetTableName(table);
    t.Open();
    ASSERT_TRUE(t.Locate(QStringLiteral("id"), 3));
    t.Edit();
    t.FieldByName(QStringLiteral("s_name"))->SetAsString(tricky);
    t.FieldByName(QStringLiteral("i_small"))->Clear();
    t.Post();

    // Just three fields are set; the remaining columns must accept being left out of a new record.
    t.Append();
    t.FieldByName(QStringLiteral("id"))->SetAsInteger(1000);
    t.FieldByName(QStringLiteral("w_text"))->SetAsString(QStringLiteral("new ' row"));
    t.FieldByName(QStringLiteral("n_amount"))->SetAsFloat(12.5);
    t.Post();

    ASSERT_TRUE(t.Locate(QStringLiteral("id"), 5));
    t.Delete();
    // One record added and one deleted leave the count where it began.
    EXPECT_EQ(t.RecordCount(), kRows);

    const QString q = c.QuoteIdentifier(table);
    // The line break is made visible on both sides, as <LF>, so that the value stays a single item
    // in the list that client() returns.
    EXPECT_EQ(db.client(QStringLiteral("select %1 from %2 where id = 3").arg(db.visibleLineBreaks(QStringLiteral("s_name")), q)),
              QStringList{QString(tricky).replace(QLatin1Char('\n'), QStringLiteral("<LF>"))});
    EXPECT_EQ(db.client(QStringLiteral("select count(*) from %1 where id = 3 and i_small is null").arg(q)),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(db.client(QStringLiteral("select w_text from %1 where id = 1000").arg(q)),
              QStringList{QStringLiteral("new ' row")});
    EXPECT_EQ(db.client(QStringLiteral("select count(*) from %1 where id = 5").arg(q)), QStringList{QStringLiteral("0")});
    EXPECT_EQ(db.client(QStringLiteral("select count(*) from %1").arg(q)), QStringList{QString::number(kRows)});

    // A record that another user deleted cannot be posted, and says so.
    ASSERT_TRUE(t.Locate(QStringLiteral("id"), 8));
    // The row goes behind the dataset's back, while t still holds its copy. The later update
    // matches no row, and that must raise an error and not count as a success.
    c.ExecSQL(QStringLiteral("delete from %1 where id = 8").arg(q));
    t.Edit();
    t.FieldByName(QStringLiteral("s_name"))->SetAsString(QStringLiteral("gone"));
    EXPECT_THROW(t.Post(), EDatabaseError);
    // The failed Post leaves the record in edit, so what was typed is still there until Cancel
    // drops it.
    EXPECT_EQ(t.State(), dsEdit);
    t.Cancel();
}

TEST_P(DataSetDb, ServerErrorsArriveAsExceptions)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    TSQLConnection &c = db.conn();
    struct Case {
        const char *sql;
        const char *fragment; // part of the server's own message
    };
    // Every server words a missing table differently, so the expected fragment is chosen by kind;
    // the last branch is Firebird.
    const char *noTable = db.kind() == DbKind::SQLite ? "no such table"
                        : db.kind() == test::DbKind::PostgreSQL ? "does not exist"
                        : db.kind() == DbKind::MariaDB ? "doesn't exist" : "Table unknown";
    const Case cases[] = {
        {"selec 1", db.kind() == DbKind::SQLite ? "syntax error" : db.kind() == DbKind::Firebird ? "Token unknown" : "syntax"},
        {"select * from no_such_table_here", noTable},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.sql);
        TSQLQuery q;
        q.SetConnection(&c);
        q.SetSQL(QString::fromLatin1(k.sql));
        // A plain try block is used because the message is examined too. ADD_FAILURE records the
        // failure without throwing by default, so the handler does not hide it.
        try {
            q.Open();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(k.fragment), Qt::CaseInsensitive))
                << e.message().toStdString();
        }
        EXPECT_FALSE(q.Active());
    }
}

TEST_P(DataSetDb, LostConnectionIsAnError)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    if (db.kind() == DbKind::SQLite)
        GTEST_SKIP() << "a file database has no session to end";
    TSQLConnection &c = db.conn();
    // The session must name itself, so the id is asked over the very connection that is to be
    // ended.
    TSQLQuery who;
    who.SetConnection(&c);
    who.SetSQL(db.kind() == test::DbKind::PostgreSQL ? QStringLiteral("select pg_backend_pid()")
               : db.kind() == DbKind::MariaDB ? QStringLiteral("select connection_id()")
                                              : QStringLiteral("select current_connection from rdb$database"));
    who.Open();
    const QString id = who.Fields(0)->AsString();
    who.Close();
    // A second session does the ending. Firebird has no kill statement: deleting the row from
    // mon$attachments ends that attachment.
    TABULIX_OPEN_DB(killer, db.kind());
    killer.conn().ExecSQL(db.kind() == test::DbKind::PostgreSQL ? QStringLiteral("select pg_terminate_backend(%1)").arg(id)
                          : db.kind() == DbKind::MariaDB ? QStringLiteral("kill %1").arg(id)
                                                         : QStringLiteral("delete from mon$attachments where mon$attachment_id = %1").arg(id));
    TSQLQuery q;
    q.SetConnection(&c);
    q.SetSQL(QStringLiteral("select 1"));
    // Just EDatabaseError is caught; an exception of another type outside its family leaves the
    // test body and fails it.
    try {
        q.Open();
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_P(DataSetDb, ParametersBindAndSecondQueryShareTheConnection)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    TSQLConnection &c = db.conn();
    const QString table = db.uniqueName(QStringLiteral("prm"));
    test::TableGuard guard(c, table);
    createFixture(db, table);
    const QString q = c.QuoteIdentifier(table);

    // A big enough result to be read in several batches, left half read while
    // a second query runs on the same connection and transaction. Both are
    // the user's own: a statement that may only read is refused in an open
    // transaction.
    TSQLQuery big;
    big.SetConnection(&c);
    big.SetOnlyReads(false);
    // Joining the table with itself gives kRows * kRows records, ordered by both ids, so the last
    // one has aid equal to kRows.
    big.SetSQL(QStringLiteral("select a.id as aid, b.id as bid from %1 a, %1 b order by a.id, b.id").arg(q));
    c.StartTransaction();
    big.Open();
    big.MoveBy(300);

    TSQLQuery p;
    p.SetConnection(&c);
    p.SetOnlyReads(false);
    // The line break ends the SQL comment, so ":ignored" is skipped while "order by id" still
    // counts. That leaves two parameters, name and id.
    p.SetSQL(QStringLiteral("select id, s_name from %1 where s_name = :name or id = :id -- :ignored\n order by id").arg(q));
    ASSERT_EQ(p.Params().Count(), 2);
    // Column 5 is s_name, so row 4 is found by its name and row 17 by its id. The second parameter
    // is looked up as "ID" to show that case is ignored.
    p.ParamByName(QStringLiteral("name"))->SetValue(cell(4, 5));
    p.ParamByName(QStringLiteral("ID"))->SetValue(17);
    p.Open();
    QList<int> ids;
    for (; !p.Eof(); p.Next())
        ids << p.Fields(0)->AsInteger();
    EXPECT_EQ(ids, (QList<int>{4, 17}));
    c.Commit();

    // The commit came while big was part read; its count and its last record must still be
    // complete.
    EXPECT_EQ(big.RecordCount(), kRows * kRows);
    big.Last();
    EXPECT_EQ(big.Fields(0)->AsInteger(), kRows);
    EXPECT_FALSE(c.ServerVersion().isEmpty());
    EXPECT_TRUE(c.GetTableNames().contains(table, Qt::CaseInsensitive));
}

// Opening a second dataset while the first has rows still to read runs the
// second's own look-ups on the connection (Firebird: whether a blob holds
// text and whether the server fills a column; PostgreSQL: money read in the
// session's form): the first keeps every row it had still to read.
TEST_P(DataSetDb, ASecondDatasetOpenedMidReadLeavesTheFirstsRows)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    TSQLConnection &c = db.conn();
    const QString counting = db.uniqueName(QStringLiteral("cnt"));
    test::TableGuard countingGuard(c, counting);
    test::CreateCountingTable(db, counting, 3000);
    const QString notes = db.uniqueName(QStringLiteral("nts"));
    test::TableGuard notesGuard(c, notes);
    test::ExecDdl(c,
                  QStringLiteral("create table %1 (id integer not null, note %2)")
                      .arg(c.QuoteIdentifier(notes), db.typeOf("memo")),
                  notes, true);
    c.ExecSQL(QStringLiteral("insert into %1 values (1, 'kept')").arg(c.QuoteIdentifier(notes)));

    TSQLQuery first;
    first.SetConnection(&c);
    first.SetSQL(QStringLiteral("select id from %1 order by id").arg(c.QuoteIdentifier(counting)));
    first.Open();
    // Reading the first record alone leaves the rest of the 3000 for later.
    ASSERT_EQ(first.Fields(0)->AsInteger(), 1);

    TSQLQuery second;
    second.SetConnection(&c);
    // The money cast exists for PostgreSQL; elsewhere a plain 1 keeps the column m, so the query
    // has the same shape.
    const QString money = db.kind() == test::DbKind::PostgreSQL ? QStringLiteral("cast(12.5 as money)") : QStringLiteral("1");
    second.SetSQL(QStringLiteral("select n.id, n.note, %1 as m from %2 n").arg(money, c.QuoteIdentifier(notes)));
    second.Open();
    EXPECT_EQ(second.FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("kept"));
    if (db.kind() == test::DbKind::PostgreSQL) {
        EXPECT_EQ(second.FieldByName(QStringLiteral("m"))->AsFloat(), 12.5);
    }
    second.Close();

    int rows = 0;
    int last = 0;
    // The count shows lost or repeated rows, and the last id shows whether the tail arrived.
    for (first.First(); !first.Eof(); first.Next()) {
        ++rows;
        last = first.Fields(0)->AsInteger();
    }
    EXPECT_EQ(rows, 3000);
    EXPECT_EQ(last, 3000);
}

// GoogleTest uses the returned name in the test's name, so each server's name must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Servers, DataSetDb, testing::ValuesIn(test::kDbServers),
                         [](const testing::TestParamInfo<DbServer> &info) { return std::string(info.param.name); });

} // namespace
} // namespace tabulix
