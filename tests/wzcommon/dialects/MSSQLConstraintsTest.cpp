/*
 * Checks the SQL Server scripts for constraints, indexes and drop statements against recorded
 * catalogue rows, so no server is needed. A test loads answers into the catalogue of a
 * RecordedMSSQL, hands its dataset to a generator and compares the returned script with a golden
 * file or a literal. The same run is also judged by the attribute list the generator fills and by
 * the SQL it sent, read back from the catalogue. Answers have to be recorded before the generator
 * runs, because they are looked up by a fragment of the statement it sends.
 */
#include "wzcommon/dialects/wzMSSQLConstraints.h"

#include "platform/rtl/Exceptions.h"
#include "tests/wzcommon/dialects/MSSQLRecordings.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The golden files used here sit under mssql/, so callers pass the bare file name.
QString golden(const QString &name)
{
    return goldenScript(QStringLiteral("mssql/") + name);
}

// Scripts dbo.orders with four kinds switched on by the four `true` arguments: primary key,
// foreign keys, unique constraints and checks, in that order. Passing `attrs` also turns on the
// flag that asks for the attribute list.
QString constraints(TDataSet *q, const QString &newTable, const QString &prefix, const QString &terminator,
                    bool inlineForm, TDBConstraintAttrs *attrs = nullptr)
{
    // The last parameter needs an object to bind to even when the caller wants no attributes; this
    // one is thrown away.
    TDBConstraintAttrs scratch;
    return MSSQLGetConstraintDDL(q, QStringLiteral("dbo.orders"), QStringLiteral("dbo"), newTable, QStringLiteral("dbo"),
                                 prefix, terminator, true, true, true, true, inlineForm, attrs != nullptr,
                                 attrs ? *attrs : scratch);
}

TEST(MSSQLConstraints, NamesForACopy)
{
    // Each row holds the input, the plain identifier and the index name. `T2_a;b` gives `tt2_a_b`,
    // which returns as `IX_tt2_a_b` when the index tests copy T to T2. For `pay$roll` the two
    // makers differ over `$`: the identifier turns it into `s`, while the index name keeps it and
    // gets no leading `t`.
    expectIdentifierMakers({
                               {"Orders2", "orders2", "torders2"},
                               {"T2_a;b", "t2_a_b", "tt2_a_b"},
                               {"pay$roll", "paysroll", "pay$roll"},
                               {"1st", "1st", "t1st"},
                               {"select", "select", "tselect"},
                           },
                           MSSQLNameToIdentifier, MSSQLMakeIndexName);

    TDBObjectScriptOptions drop;
    drop.IncludeDrop = true;
    // Copied from `drop`, so IncludeDrop stays on and CommentOutDrop changes just the way the
    // statement is written.
    TDBObjectScriptOptions commented = drop;
    commented.CommentOutDrop = true;
    // Without an options object there is no DROP, and the result is fully empty, without even a
    // line break.
    EXPECT_EQ(s(MSSQLDropStatement(QStringLiteral("dbo.t"), QStringLiteral("TABLE"), nullptr, QString())), "");
    EXPECT_EQ(s(MSSQLDropStatement(QStringLiteral("dbo.t"), QStringLiteral("TABLE"), &drop, QStringLiteral("\r\nGO"))),
              "DROP TABLE dbo.t\r\nGO\r\n");
    EXPECT_EQ(s(MSSQLDropStatement(QStringLiteral("dbo.t"), QStringLiteral("VIEW"), &commented, QString())),
              "-- DROP VIEW dbo.t\r\n");
    // With GO in the terminator the text spans two lines. A `--` would cover the first and leave
    // GO active, so the block form wraps both.
    EXPECT_EQ(s(MSSQLDropStatement(QStringLiteral("dbo.t"), QStringLiteral("TABLE"), &commented,
                                   QStringLiteral("\r\nGO"))),
              "/* DROP TABLE dbo.t\r\nGO */\r\n");
}

TEST(MSSQLConstraints, ScriptedForTheTableItself)
{
    RecordedMSSQL db;
    recordOrdersConstraints(db.cat);
    TDBConstraintAttrs attrs;
    EXPECT_EQ(s(constraints(&db.q, QStringLiteral("dbo.orders"), QString(), QStringLiteral("\r\nGO"), false, &attrs)),
              s(golden(QStringLiteral("constraints_same_table.sql"))));
    // The catalogue queries run through the caller's dataset, which has to come back closed.
    EXPECT_FALSE(db.q.Active());
    // The recording has 10 rows (1 primary key, 3 foreign key, 3 check, 3 unique), but rows of one
    // constraint are merged: 1 + 2 + 3 + 2 = 8.
    ASSERT_EQ(attrs.size(), 8);
    QString kinds;
    for (const auto &a : attrs)
        kinds += a.ConstraintType;
    // Checks are listed before unique constraints, although the argument for unique constraints
    // comes first. The fixed indexes below rest on this order.
    EXPECT_EQ(s(kinds), "pffcccuu");
    // Recorded as two rows, region to code and country to country. Both column lists must keep the
    // same order, or the key would pair the wrong columns.
    const TDBConstraintAttr &fk = attrs.at(2);
    EXPECT_EQ(s(fk.ConstraintName), "FK_orders_regions");
    EXPECT_EQ(s(fk.Columns), "region, country");
    EXPECT_EQ(s(fk.FKRefTable), "dbo.regions");
    EXPECT_EQ(s(fk.FKRefColumns), "code, country");
    EXPECT_EQ(s(fk.FKDeleteAction), "SET_NULL");
    EXPECT_EQ(s(fk.FKModifyAction), "CASCADE");
    EXPECT_TRUE(fk.Enabled);
    EXPECT_EQ(s(fk.Deferrable), "");
    // The recorded definition `([qty]>(0))` already has its own parentheses; the attribute adds
    // the keyword and an outer pair.
    EXPECT_EQ(s(attrs.at(4).Expression), "CHECK (([qty]>(0)))");
    // The recorded row of this check names the column discount, yet Columns stays empty for it.
    EXPECT_EQ(s(attrs.at(3).Columns), "");
    EXPECT_EQ(s(attrs.at(7).Columns), "code, region");

    // Names and the schema reach the catalogue with their quotes doubled.
    const auto sent = db.cat.statementsWith(QStringLiteral("'orders'"));
    // One query for each of the four kinds; the two-column foreign key needs no second lookup.
    EXPECT_EQ(sent.size(), 4);
    for (const auto &st : sent)
        EXPECT_TRUE(st.sql.contains(QStringLiteral("= 'dbo'"))) << s(st.sql);

    // Brackets are taken off before the quotes are doubled, so `[it's]` is searched as `'it''s'`.
    // This call asks for the primary key alone, hence a log of one statement.
    RecordedMSSQL quoted;
    recordOrdersConstraints(quoted.cat);
    MSSQLGetConstraintDDL(&quoted.q, QStringLiteral("[o'brien].[it's]"), QStringLiteral("o'brien"),
                          QStringLiteral("[o'brien].[it's]"), QStringLiteral("o'brien"), QString(), QString(), true,
                          false, false, false, false, false, attrs);
    ASSERT_EQ(quoted.cat.log().size(), 1);
    EXPECT_TRUE(quoted.cat.log().at(0).sql.contains(QStringLiteral("s.name = 'o''brien' and t.name = 'it''s'")))
        << s(quoted.cat.log().at(0).sql);
}

TEST(MSSQLConstraints, ScriptedForACopy)
{
    RecordedMSSQL db;
    recordOrdersConstraints(db.cat);
    EXPECT_EQ(s(constraints(&db.q, QStringLiteral("dbo.orders2"), QString(), QStringLiteral(";"), false)),
              s(golden(QStringLiteral("constraints_copy.sql"))));
    // Answers are not used up, so a second call on the same dataset reads the same rows. The
    // inline form takes an indent as prefix and no terminator, as it goes inside CREATE TABLE.
    EXPECT_EQ(s(constraints(&db.q, QStringLiteral("dbo.orders2"), QStringLiteral("  "), QString(), true)),
              s(golden(QStringLiteral("constraints_inline.sql"))));

    // A system name stays the server's, on the table and on a copy alike.
    RecordedMSSQL system;
    system.cat.answer(QStringLiteral("con.type = 'PK'"), kPrimaryKeyColumns,
                      QStringLiteral("PK__orders__3213E83F\tdbo\torders\t1\tid\t1\n"));
    TDBConstraintAttrs attrs;
    // `target + 4` skips `dbo.`, leaving `orders` or `orders2`. Neither statement has a CONSTRAINT
    // clause, so the server picks the name; repeating the recorded one would collide on a copy in
    // the same schema.
    for (const char *target : {"dbo.orders", "dbo.orders2"})
        EXPECT_EQ(s(MSSQLGetConstraintDDL(&system.q, QStringLiteral("dbo.orders"), QStringLiteral("dbo"),
                                          QString::fromUtf8(target), QStringLiteral("dbo"), QString(), QString(), true,
                                          false, false, false, false, false, attrs)),
                  "ALTER TABLE [dbo].[" + std::string(target + 4) + "]\r\n  ADD PRIMARY KEY (id)\r\n");

    RecordedMSSQL failing;
    failing.cat.fail(QStringLiteral("sys.foreign_keys"), QStringLiteral("The SELECT permission was denied"));
    // An error from the catalogue has to reach the caller as an exception, not as a script that
    // silently lacks its foreign keys. The dataset must end up closed on this path too.
    EXPECT_THROW(MSSQLGetConstraintDDL(&failing.q, QStringLiteral("dbo.orders"), QStringLiteral("dbo"),
                                       QStringLiteral("dbo.orders"), QStringLiteral("dbo"), QString(), QString(), false,
                                       true, false, false, false, false, attrs),
                 Exception);
    EXPECT_FALSE(failing.q.Active());
}

TEST(MSSQLIndexes, ScriptedForACopyAndForTheTableItself)
{
    RecordedMSSQL db;
    recordIndexes(db.cat);
    TDBIndexAttrs attrs;
    EXPECT_EQ(s(MSSQLGetIndexDDL(&db.q, QStringLiteral("T"), QStringLiteral("dbo"), QStringLiteral("T2"),
                                 QStringLiteral("dbo"), QStringLiteral(";"), QStringLiteral("\r\nGO"), mikAll, true,
                                 attrs)),
              s(golden(QStringLiteral("indexes_copy.sql"))));
    EXPECT_FALSE(db.q.Active());
    // Five index rows are recorded; the nameless heap entry is skipped, which leaves four.
    ASSERT_EQ(attrs.size(), 4);
    // Names for a copy are built from the target table and the key columns: PK_T becomes PK_T2,
    // IX_T_ab becomes IX_tt2_a_b. UX_T_ab covers the same columns and would get the same name, so
    // a 1 is appended; being unique shows in the flag, not in the prefix.
    const struct {
        const char *name, *columns;
        bool primaryKey, unique, descending;
    } expected[] = {
        {"PK_T2", "id", true, true, false},
        {"IX_tt2_a_b", "a;b", false, false, false},
        {"IX_tt2_a_b1", "a;b", false, true, false},
        {"IX_tt2_d", "d", false, false, true},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s(attrs.at(i).IndexName), expected[i].name);
        EXPECT_EQ(s(attrs.at(i).ColNames), expected[i].columns);
        EXPECT_EQ(attrs.at(i).PrimaryKey, expected[i].primaryKey) << expected[i].name;
        EXPECT_EQ(attrs.at(i).Unique, expected[i].unique) << expected[i].name;
        EXPECT_EQ(attrs.at(i).Descending, expected[i].descending) << expected[i].name;
        EXPECT_TRUE(attrs.at(i).Expression.isEmpty());
    }
    // The key columns are looked up by index name and table.
    const auto keys = db.cat.statementsWith(QStringLiteral("sys.index_columns"));
    // One lookup for each named index. Entry 1 belongs to IX_T_ab, which is searched under its
    // source name, not under the copy's.
    ASSERT_EQ(keys.size(), 4);
    EXPECT_TRUE(keys.at(1).sql.endsWith(
        QStringLiteral("WHERE i.name = 'IX_T_ab' AND t.name = 'T' AND s.name = 'dbo' ORDER BY ic.is_included_column, "
                       "ic.key_ordinal, ic.index_column_id")))
        << s(keys.at(1).sql);

    EXPECT_EQ(s(MSSQLGetIndexDDL(&db.q, QStringLiteral("T"), QStringLiteral("dbo"), QStringLiteral("T"),
                                 QStringLiteral("dbo"), QStringLiteral(", "), QString(), mikAll, false, attrs)),
              s(golden(QStringLiteral("indexes_same_table.sql"))));
    // `attrs` still held four entries from the first call; with the flag off it must come back
    // empty, not stale.
    EXPECT_TRUE(attrs.isEmpty());
}

TEST(MSSQLIndexes, QueriesAndFilters)
{
    // `tail` is matched against the end of the statement, so spacing counts: a filter follows the
    // schema test after two blanks, while mikAll adds no condition.
    const struct {
        int filter;
        const char *tail;
    } cases[] = {
        {mikAll, "AND t.name = 'it''s' AND s.name = 'dbo' ORDER BY i.index_id"},
        {mikPrimaryKeyOnly, "AND s.name = 'dbo'  AND i.is_primary_key = 1 ORDER BY i.index_id"},
        {mikNoPrimaryKey, "AND s.name = 'dbo'  AND i.is_primary_key = 0 ORDER BY i.index_id"},
        {mikNonUniqueOnly, "AND s.name = 'dbo'  AND i.is_unique = 0 ORDER BY i.index_id"},
    };
    for (const auto &c : cases) {
        RecordedMSSQL db;
        // No schema given: the split asks the connection, and a missing one
        // is dbo.
        db.cat.answer(QStringLiteral("schema_name()"), {QStringLiteral("s")});
        // Columns without rows: the query succeeds and finds no index, so the script is empty and
        // the statement sent is what gets tested.
        db.cat.answer(QStringLiteral("is_unique_constraint = 0"), kIndexColumns);
        TDBIndexAttrs attrs;
        EXPECT_EQ(s(MSSQLGetIndexDDL(&db.q, QStringLiteral("[it's]"), QString(), QStringLiteral("x"), QString(),
                                     QStringLiteral(";"), QString(), c.filter, true, attrs)),
                  "");
        const auto sent = db.cat.statementsWith(QStringLiteral("is_unique_constraint = 0"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent.at(0).sql.endsWith(QString::fromUtf8(c.tail))) << s(sent.at(0).sql);
    }
}

// What the server keeps beside the key: the included columns of an index
// stay out of its key, and checks that are switched off or were added
// unchecked are scripted so.
TEST(MSSQLIndexes, IncludedColumnsAndUncheckedConstraints)
{
    RecordedMSSQL db;
    db.cat.answer(QStringLiteral("is_unique_constraint = 0"), kIndexColumns, QStringLiteral("IX_T_cover\t0\t0\n"));
    // The catalogue lists the included columns after the key ones.
    db.cat.answer(QStringLiteral("WHERE i.name = 'IX_T_cover'"), kIndexKeyColumns,
                  QStringLiteral("a\t0\t0\nb\t1\t0\nnote\t0\t1\nprice\t0\t1\n"));
    TDBIndexAttrs indexes;
    // b is recorded with is_descending_key 1 and becomes `b DESC`; note and price have
    // is_included_column 1 and move to INCLUDE.
    EXPECT_EQ(s(MSSQLGetIndexDDL(&db.q, QStringLiteral("T"), QStringLiteral("dbo"), QStringLiteral("T"),
                                 QStringLiteral("dbo"), QStringLiteral(";"), QStringLiteral(";"), mikAll, true, indexes)),
              "CREATE INDEX [IX_T_cover] ON dbo.[T] (a, b DESC) INCLUDE (note, price);\r\n");
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(s(indexes.front().ColNames), "a;b");
    // The new name comes from T2 and the key columns a and b; the included columns leave no trace
    // in it.
    EXPECT_EQ(s(MSSQLGetIndexDDL(&db.q, QStringLiteral("T"), QStringLiteral("dbo"), QStringLiteral("T2"),
                                 QStringLiteral("dbo"), QStringLiteral(";"), QStringLiteral(";"), mikAll, false, indexes)),
              "CREATE INDEX [IX_tt2_a_b] ON dbo.[T2] (a, b DESC) INCLUDE (note, price);\r\n");

    RecordedMSSQL checks;
    // Each row ends in is_disabled, is_not_trusted and is_system_named. The rows stand for
    // switched off, switched off with a system name, on but added unchecked, and plainly on.
    checks.cat.answer(QStringLiteral("sys.check_constraints"),
                      {QStringLiteral("ConsName"), QStringLiteral("SchemaName"), QStringLiteral("TableName"),
                       QStringLiteral("ColumnName"), QStringLiteral("definition"), QStringLiteral("is_disabled"),
                       QStringLiteral("is_not_trusted"), QStringLiteral("is_system_named")},
                      QStringLiteral("CK_off\tdbo\torders\tqty\t([qty]>(0))\t1\t1\t0\n"
                                     "CK_sys\tdbo\torders\tqty\t([qty]<(9))\t1\t1\t1\n"
                                     "CK_untrusted\tdbo\torders\tqty\t([qty]<(10))\t0\t1\t0\n"
                                     "CK_on\tdbo\torders\tqty\t([qty]<(11))\t0\t0\t0\n"));
    TDBConstraintAttrs attrs;
    TDBConstraintAttrs scratch;
    // is_not_trusted gives WITH NOCHECK, so rows already in the table are not validated;
    // is_disabled adds a second statement that switches the check off. CK_sys is system-named but
    // is scripted with its name, because that second statement needs one to refer to.
    EXPECT_EQ(s(MSSQLGetConstraintDDL(&checks.q, QStringLiteral("dbo.orders"), QStringLiteral("dbo"),
                                      QStringLiteral("dbo.orders"), QStringLiteral("dbo"), QString(), QStringLiteral(";"),
                                      false, false, false, true, false, true, attrs)),
              "ALTER TABLE [dbo].[orders] WITH NOCHECK\r\n  ADD CONSTRAINT [CK_off]\r\n  CHECK (([qty]>(0)));\r\n"
              "ALTER TABLE [dbo].[orders] NOCHECK CONSTRAINT [CK_off];\r\n"
              "ALTER TABLE [dbo].[orders] WITH NOCHECK\r\n  ADD CONSTRAINT [CK_sys]\r\n  CHECK (([qty]<(9)));\r\n"
              "ALTER TABLE [dbo].[orders] NOCHECK CONSTRAINT [CK_sys];\r\n"
              "ALTER TABLE [dbo].[orders] WITH NOCHECK\r\n  ADD CONSTRAINT [CK_untrusted]\r\n  CHECK (([qty]<(10)));\r\n"
              "ALTER TABLE [dbo].[orders]\r\n  ADD CONSTRAINT [CK_on]\r\n  CHECK (([qty]<(11)));\r\n");
    ASSERT_EQ(attrs.size(), 4);
    EXPECT_FALSE(attrs.at(0).Enabled);
    EXPECT_FALSE(attrs.at(1).Enabled);
    // Enabled follows is_disabled alone: CK_untrusted was added unchecked, yet it is in force for
    // new data.
    EXPECT_TRUE(attrs.at(2).Enabled);
    EXPECT_TRUE(attrs.at(3).Enabled);
    // Inside CREATE TABLE nothing can be switched off; the attributes still say so.
    EXPECT_FALSE(MSSQLGetConstraintDDL(&checks.q, QStringLiteral("dbo.orders"), QStringLiteral("dbo"),
                                       QStringLiteral("dbo.orders"), QStringLiteral("dbo"), QStringLiteral("  "),
                                       QString(), false, false, false, true, true, false, scratch)
                     .contains(QLatin1String("NOCHECK")));
}

} // namespace
