/*
 * Checks the DDL written for the constraints and indexes of an Oracle table, along with the
 * attribute records filled on the way. Recorded catalogue rows stand in for the server: two
 * recorders load the rows of table S.T, the functions under test query them through a dataset, and
 * the tests compare the script, the records and the statements sent. Long scripts are compared
 * with golden files. The same rows serve two paths: for the table itself the server's own DDL text
 * is preferred where it can be had, while a copy is composed from the rows alone.
 */
#include "wzcommon/dialects/wzOraConstraints.h"

#include "platform/rtl/Exceptions.h"
#include "tests/wzcommon/dialects/RecordedQuery.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

QString oraGolden(const QString &name)
{
    return goldenScript(QStringLiteral("ora/") + name);
}

// The cells of a recorded row follow this order, and primary and unique keys share it. The
// catalogue query sorts by column number, so OWNER, TABLE_NAME, CONSTRAINT_NAME and POSITION must
// stay at 2, 3, 1 and 5.
const QStringList kKeyColumns = {
    QStringLiteral("CONSTRAINT_NAME"), QStringLiteral("OWNER"),       QStringLiteral("TABLE_NAME"),
    QStringLiteral("STATUS"),          QStringLiteral("POSITION"),    QStringLiteral("COLUMN_NAME"),
    QStringLiteral("DEFERRABLE"),      QStringLiteral("DEFERRED"),    QStringLiteral("INDEX_NAME")};
// One row pairs a column with the column it refers to, so a key over two columns takes two rows
// that repeat the rest.
const QStringList kForeignKeyColumns = {
    QStringLiteral("CONSTRAINT_NAME"),        QStringLiteral("OWNER"),
    QStringLiteral("TABLE_NAME"),             QStringLiteral("STATUS"),
    QStringLiteral("POSITION"),               QStringLiteral("COLUMN_NAME"),
    QStringLiteral("REFERENCED_SCHEMA_NAME"), QStringLiteral("REFERENCED_TABLE_NAME"),
    QStringLiteral("REFERENCED_COLUMN_NAME"), QStringLiteral("DELETE_RULE"),
    QStringLiteral("DEFERRABLE"),             QStringLiteral("DEFERRED")};
// POSITION is null for checks, since a check has columns but no order among them; the condition is
// repeated in each row.
const QStringList kCheckColumns = {
    QStringLiteral("CONSTRAINT_NAME"), QStringLiteral("OWNER"),    QStringLiteral("TABLE_NAME"),
    QStringLiteral("STATUS"),          QStringLiteral("POSITION"), QStringLiteral("COLUMN_NAME"),
    QStringLiteral("DEFERRABLE"),      QStringLiteral("DEFERRED"), QStringLiteral("SEARCH_CONDITION")};
// IS_PRIMARY_KEY is no flag: it holds the name of the matching primary key constraint, or null
// when the index backs none.
const QStringList kIndexColumns = {QStringLiteral("INDEX_NAME"), QStringLiteral("UNIQUENESS"),
                                   QStringLiteral("IS_PRIMARY_KEY")};
// COLUMN_EXPRESSION is null for a plain column. For a descending or computed key Oracle reports a
// hidden SYS_NC column as the name, and the real key stands in the expression.
const QStringList kIndexKeyColumns = {QStringLiteral("COL_NAME"), QStringLiteral("DESCEND"),
                                      QStringLiteral("COLUMN_EXPRESSION")};

// The keys and constraints of table T in schema S, as the catalogue views
// return them (ordered by owner, table, name and position).
void recordConstraints(RecordedCatalogue &cat)
{
    // This answer must be recorded before the failure below, because the request for CK_AB fits
    // both keys. It is the one constraint for which the server gives its own text; the others have
    // to be composed from their rows.
    cat.answer(QStringLiteral("'CONSTRAINT', 'CK_AB'"), {QStringLiteral("DDL")},
               QStringLiteral("  ALTER TABLE \"S\".\"T\" ADD CONSTRAINT \"CK_AB\" CHECK (A < B) ENABLE\n"));
    cat.fail(QStringLiteral("DBMS_METADATA.GET_DDL("), QStringLiteral("ORA-31603: object not found"));
    cat.answer(QStringLiteral("CONSTRAINT_TYPE = 'P'"), kKeyColumns,
               QStringLiteral("PK_NAME\tS\tT\tENABLED\t1\tA\tNOT DEFERRABLE\tIMMEDIATE\tPK_NAME\n"
                              "PK_NAME\tS\tT\tENABLED\t2\tB\tNOT DEFERRABLE\tIMMEDIATE\tPK_NAME\n"));
    // Four rows make three constraints: FK_T_PAIR covers (A, B) and refers to (X, Y). SYS_C0020
    // brings in a disabled key, a foreign schema and a mixed-case table name.
    cat.answer(QStringLiteral("CONSTRAINT_TYPE = 'R'"), kForeignKeyColumns,
               QStringLiteral("FK_T_PAIR\tS\tT\tENABLED\t1\tA\tS\tP\tX\tCASCADE\tNOT DEFERRABLE\tIMMEDIATE\n"
                              "FK_T_PAIR\tS\tT\tENABLED\t2\tB\tS\tP\tY\tCASCADE\tNOT DEFERRABLE\tIMMEDIATE\n"
                              "FK_T_R\tS\tT\tENABLED\t1\tC\tS\tR\tID\tSET NULL\tDEFERRABLE\tDEFERRED\n"
                              "SYS_C0020\tS\tT\tDISABLED\t1\tD\tOTHER\tCodes\tID\tNO ACTION\tNOT DEFERRABLE\t"
                              "IMMEDIATE\n"));
    // CK_AB comes twice, once for each column it mentions, and must still end up as a single
    // constraint.
    cat.answer(QStringLiteral("CONSTRAINT_TYPE = 'C'"), kCheckColumns,
               QStringLiteral("CK_AB\tS\tT\tENABLED\t\\N\tA\tNOT DEFERRABLE\tIMMEDIATE\tA < B\n"
                              "CK_AB\tS\tT\tENABLED\t\\N\tB\tNOT DEFERRABLE\tIMMEDIATE\tA < B\n"
                              "CK_C\tS\tT\tENABLED\t\\N\tC\tDEFERRABLE\tIMMEDIATE\tC > 0\n"
                              "SYS_C0031\tS\tT\tENABLED\t\\N\tE\tNOT DEFERRABLE\tIMMEDIATE\tE IN ('x', 'y')\n"));
    cat.answer(QStringLiteral("CONSTRAINT_TYPE = 'U'"), kKeyColumns,
               QStringLiteral("UQ_T_C\tS\tT\tENABLED\t1\tC\tNOT DEFERRABLE\tIMMEDIATE\tUQ_T_C\n"
                              "UQ_T_CE\tS\tT\tENABLED\t1\tC\tNOT DEFERRABLE\tIMMEDIATE\tUQ_T_CE\n"
                              "UQ_T_CE\tS\tT\tENABLED\t2\tE\tNOT DEFERRABLE\tIMMEDIATE\tUQ_T_CE\n"));
}

// Indexes of S.T: the primary key's, two on (A, B), a descending one, one
// that mixes a column with a descending key, and one on an expression.
void recordOraIndexes(RecordedCatalogue &cat)
{
    // As with the constraints, the one text the server can give is recorded ahead of the general
    // failure.
    cat.answer(QStringLiteral("'INDEX', 'IX_AB'"), {QStringLiteral("DDL")},
               QStringLiteral("CREATE INDEX \"S\".\"IX_AB\" ON \"S\".\"T\" (\"A\", \"B\")"));
    cat.fail(QStringLiteral("DBMS_METADATA.GET_DDL("), QStringLiteral("ORA-31603: object not found"));
    const struct {
        const char *name, *rows;
    } keys[] = {
        {"PK_T", "ID\tASC\t\\N\n"},
        {"IX_AB", "A\tASC\t\\N\nB\tASC\t\\N\n"},
        {"UX_AB", "A\tASC\t\\N\nB\tASC\t\\N\n"},
        {"IX_D", "SYS_NC00005$\tDESC\t\"D\"\n"},
        {"IX_MIX", "A\tASC\t\\N\nSYS_NC00006$\tDESC\t\"B\"\n"},
        {"IX_UPPER", "SYS_NC00007$\tASC\tUPPER(\"NAME\")\n"},
    };
    // The key query of each index is told apart by its quoted name, so the closing quote matters:
    // it keeps one name from matching a longer one.
    for (const auto &k : keys)
        cat.answer(QStringLiteral("c.index_name = '%1'").arg(QLatin1String(k.name)), kIndexKeyColumns,
                   QString::fromUtf8(k.rows));
    cat.answer(QStringLiteral("i.index_name, i.uniqueness"), kIndexColumns,
               QStringLiteral("PK_T\tUNIQUE\tPK_T\n"
                              "IX_AB\tNONUNIQUE\t\\N\n"
                              "UX_AB\tUNIQUE\t\\N\n"
                              "IX_D\tNONUNIQUE\t\\N\n"
                              "IX_MIX\tNONUNIQUE\t\\N\n"
                              "IX_UPPER\tNONUNIQUE\t\\N\n"));
}

// Runs with S as both schemas and asks for primary, foreign, unique and check constraints, with
// the NOT NULL checks left out.
QString constraints(TDataSet *q, const QString &table, const QString &newTable, const QString &prefix,
                    const QString &terminator, bool inlineForm, TDBConstraintAttrs *attrs = nullptr)
{
    // The function takes its list by reference, so a caller that wants no records still needs one
    // to pass; the flag before it then says false.
    TDBConstraintAttrs scratch;
    return OraGetConstraintDDL(q, table, QStringLiteral("S"), newTable, QStringLiteral("S"), prefix, terminator, true,
                               true, true, true, false, inlineForm, attrs != nullptr, attrs ? *attrs : scratch);
}

TEST(OraConstraints, NamesForACopy)
{
    // Each row holds a name and what the two makers give for it. Both replace unfit characters one
    // for one: in T2_"B" DESC the two quotes and the blank become three underscores. They differ
    // in PAY$ROLL, where the first writes S for the dollar sign and the second keeps it, and in
    // the leading T that the second puts before orders, 1st table and SELECT.
    expectIdentifierMakers({
                               {"orders", "ORDERS", "TORDERS"},
                               {"T2_A_B", "T2_A_B", "T2_A_B"},
                               {"1st table", "1ST_TABLE", "T1ST_TABLE"},
                               {"PAY$ROLL", "PAYSROLL", "PAY$ROLL"},
                               {"SELECT", "SELECT", "TSELECT"},
                               {"T2_\"B\" DESC", "T2__B__DESC", "T2__B__DESC"},
                           },
                           OraNameToIdentifier, OraMakeIndexName);
}

TEST(OraConstraints, ScriptedForTheTableItself)
{
    RecordedOra ora;
    recordConstraints(ora.cat);
    TDBConstraintAttrs attrs;
    // The list starts with a stale record. The count of 9 below shows that it is cleared first and
    // not appended to.
    attrs.append(TDBConstraintAttr{});
    EXPECT_EQ(s(constraints(&ora.q, QStringLiteral("T"), QStringLiteral("T"), QString(), QString(), false, &attrs)),
              s(oraGolden(QStringLiteral("constraints_same_table.sql"))));
    // The dataset belongs to the caller and must be handed back closed.
    EXPECT_FALSE(ora.q.Active());

    // One primary key, three foreign keys, three checks and two unique keys; the twelve recorded
    // rows have been folded by constraint. The assertion also guards the fixed positions read
    // below.
    ASSERT_EQ(attrs.size(), 9);
    QString kinds;
    for (const auto &a : attrs)
        kinds += a.ConstraintType;
    // The sections come in a fixed order: primary, foreign, check, unique. The indexes used below
    // depend on it.
    EXPECT_EQ(s(kinds), "pfffcccuu");
    const TDBConstraintAttr &pk = attrs.at(0);
    EXPECT_EQ(s(pk.ConstraintName), "PK_NAME");
    // Expression is the clause without ADD CONSTRAINT and the name; the two column rows have been
    // joined in the order of their positions.
    EXPECT_EQ(s(pk.Expression), "PRIMARY KEY (A, B) USING INDEX");
    EXPECT_EQ(s(pk.Columns), "A, B");
    EXPECT_TRUE(pk.Enabled);
    EXPECT_EQ(s(pk.Deferrable), "NOT DEFERRABLE");
    // The row says IMMEDIATE, but for a constraint that is not deferrable the word means nothing,
    // so the field stays empty. The deferrable CK_C below keeps its IMMEDIATE.
    EXPECT_EQ(s(pk.Deferred), "");
    const TDBConstraintAttr &fk = attrs.at(2);
    EXPECT_EQ(s(fk.ConstraintName), "FK_T_R");
    EXPECT_EQ(s(fk.FKRefTable), "S.R");
    EXPECT_EQ(s(fk.FKRefColumns), "ID");
    EXPECT_EQ(s(fk.FKDeleteAction), "SET NULL");
    EXPECT_EQ(s(fk.Deferrable), "DEFERRABLE");
    EXPECT_EQ(s(fk.Deferred), "DEFERRED");
    const TDBConstraintAttr &disabled = attrs.at(3);
    EXPECT_EQ(s(disabled.ConstraintName), "SYS_C0020");
    EXPECT_FALSE(disabled.Enabled);
    // Quotes are added just where the name needs them: Codes is mixed case, OTHER is not.
    EXPECT_EQ(s(disabled.FKRefTable), "OTHER.\"Codes\"");
    // The record keeps NO ACTION, although a script leaves it out because Oracle has no such
    // clause after ON DELETE.
    EXPECT_EQ(s(disabled.FKDeleteAction), "NO ACTION");
    // One record for a check over two columns, its clause as the server
    // wrote it.
    const TDBConstraintAttr &check = attrs.at(4);
    EXPECT_EQ(s(check.ConstraintName), "CK_AB");
    EXPECT_EQ(s(check.Columns), "A, B");
    // This is the server's text from behind the constraint's name, which is why it ends in ENABLE,
    // a word that the composed clauses do not have.
    EXPECT_EQ(s(check.Expression), "CHECK (A < B) ENABLE");
    EXPECT_TRUE(check.Enabled);
    // The request for CK_C fails, so its clause is composed from the row: the condition C > 0 in
    // brackets, then the two deferral columns.
    EXPECT_EQ(s(attrs.at(5).Expression), "CHECK (C > 0) DEFERRABLE INITIALLY IMMEDIATE");
    EXPECT_EQ(s(attrs.at(5).Deferred), "IMMEDIATE");
    EXPECT_EQ(s(attrs.at(8).Columns), "C, E");
}

TEST(OraConstraints, ScriptedForACopy)
{
    RecordedOra ora;
    recordConstraints(ora.cat);
    // The lower-case t2 and the slash terminator are both part of the golden text, so this case
    // also pins how the new name and the end of each statement are written.
    EXPECT_EQ(s(constraints(&ora.q, QStringLiteral("T"), QStringLiteral("t2"), QString(), QStringLiteral("\r\n/"),
                            false)),
              s(oraGolden(QStringLiteral("constraints_copy.sql"))));
    // A copy asks the server for none of its texts.
    for (const auto &st : ora.cat.log())
        EXPECT_FALSE(st.sql.contains(QStringLiteral("DBMS_METADATA"))) << s(st.sql);

    // Same dataset, second run: the inline form for use inside CREATE TABLE, each line set in by
    // the prefix of two blanks.
    EXPECT_EQ(s(constraints(&ora.q, QStringLiteral("T"), QStringLiteral("T2"), QStringLiteral("  "), QString(), true)),
              s(oraGolden(QStringLiteral("constraints_inline.sql"))));
    TDBConstraintAttrs none;
    // With the kinds all switched off the result is empty, even though the inline form and the
    // records are asked for.
    EXPECT_EQ(s(OraGetConstraintDDL(&ora.q, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("T2"),
                                    QStringLiteral("S"), QString(), QString(), false, false, false, false, false, true,
                                    true, none)),
              "");
}

TEST(OraConstraints, LongNamesOfACopyTakeACounter)
{
    RecordedOra ora;
    // The target table is ORDERS, so new names are built as FK_, table, column, referenced table
    // and referenced column. The names FK_1 to FK_3 of the source are not carried over.
    ora.cat.answer(QStringLiteral("CONSTRAINT_TYPE = 'R'"), kForeignKeyColumns,
                   QStringLiteral("FK_1\tSALES\tORDERS_2025\tENABLED\t1\tCUSTOMER_ID\tSALES\tCUSTOMERS\tID\tNO "
                                  "ACTION\tNOT DEFERRABLE\tIMMEDIATE\n"
                                  "FK_2\tSALES\tORDERS_2025\tENABLED\t1\tPRODUCT_ID\tSALES\tPRODUCTS\tID\tNO "
                                  "ACTION\tNOT DEFERRABLE\tIMMEDIATE\n"
                                  "FK_3\tSALES\tORDERS_2025\tENABLED\t1\tSHOP\tSALES\tSHOPS\tID\tNO ACTION\tNOT "
                                  "DEFERRABLE\tIMMEDIATE\n"));
    TDBConstraintAttrs attrs;
    // The new schema is empty, so ALTER TABLE names the table alone, while the referenced tables
    // keep SALES. The empty terminator still gives a semicolon.
    const QString text = OraGetConstraintDDL(&ora.q, QStringLiteral("ORDERS_2025"), QStringLiteral("SALES"),
                                             QStringLiteral("ORDERS"), QString(), QString(), QString(),
                                             false, true, false, false, false, false, false, attrs);
    // FK_ORDERS_CUSTOMER_ID_CUSTOMERS_ID would have 34 characters and the PRODUCT_ID name 32, both
    // over Oracle's long-standing limit of 30, so they become FK_ORDERS plus a counter.
    // FK_ORDERS_SHOP_SHOPS_ID has 23 and is kept whole.
    EXPECT_EQ(s(text),
              "ALTER TABLE ORDERS\r\n  ADD CONSTRAINT FK_ORDERS1\r\n  FOREIGN KEY (CUSTOMER_ID) REFERENCES "
              "SALES.CUSTOMERS (ID);\r\n"
              "ALTER TABLE ORDERS\r\n  ADD CONSTRAINT FK_ORDERS2\r\n  FOREIGN KEY (PRODUCT_ID) REFERENCES "
              "SALES.PRODUCTS (ID);\r\n"
              "ALTER TABLE ORDERS\r\n  ADD CONSTRAINT FK_ORDERS_SHOP_SHOPS_ID\r\n  FOREIGN KEY (SHOP) REFERENCES "
              "SALES.SHOPS (ID);\r\n");
}

TEST(OraConstraints, CatalogueQueries)
{
    {
        // Without a schema the user's own views answer; quotes in names are
        // doubled inside the literals.
        RecordedOra ora;
        recordConstraints(ora.cat);
        TDBConstraintAttrs attrs;
        // Primary keys, foreign keys and checks are asked for and unique keys are not, hence the
        // three statements below, in that order.
        OraGetConstraintDDL(&ora.q, QStringLiteral("\"O'T\""), QString(), QStringLiteral("\"O'T\""), QString(),
                            QString(), QString(), true, true, false, true, false, false, false, attrs);
        const auto sent = ora.cat.statementsWith(QStringLiteral("CONSTRAINT_TYPE"));
        ASSERT_EQ(sent.size(), 3);
        for (const auto &st : sent) {
            EXPECT_TRUE(st.sql.contains(QStringLiteral("FROM sys.user_constraints c JOIN sys.user_cons_columns cc1")))
                << s(st.sql);
            // The name arrives in double quotes. They are taken off and the single quote inside is
            // doubled, so "O'T" becomes 'O''T' in the literal.
            EXPECT_TRUE(st.sql.contains(QStringLiteral("c.OWNER = USER AND c.TABLE_NAME = 'O''T'"))) << s(st.sql);
            // The statements are filled in from a template; a leftover placeholder or a doubled
            // percent sign would show here.
            EXPECT_FALSE(st.sql.contains(QStringLiteral("Name%")) || st.sql.contains(QStringLiteral("%%"))) << s(st.sql);
        }
        // The referenced side may lie in another schema.
        EXPECT_TRUE(sent.at(1).sql.contains(QStringLiteral("JOIN sys.all_cons_columns cc2")));
        EXPECT_TRUE(sent.at(2).sql.contains(QStringLiteral("c.CONSTRAINT_TYPE = 'C'")));
        // Owner, table, name and position: this order brings the rows of one constraint together,
        // which the folding into a single record relies on.
        EXPECT_TRUE(sent.at(2).sql.contains(
            QStringLiteral("'O''T' AND c.SEARCH_CONDITION_VC NOT LIKE '%NOT NULL%' ORDER BY 2, 3, 1, 5")));
        const auto asked = ora.cat.statementsWith(QStringLiteral("'CONSTRAINT'"));
        ASSERT_FALSE(asked.isEmpty());
        // No schema was passed, so the S must have come from the OWNER column of the row.
        EXPECT_TRUE(asked.at(0).sql.contains(QStringLiteral("'CONSTRAINT', 'CK_AB', 'S'")));
    }
    {
        // Before 12.2 the filter column is missing: the NOT NULL checks are
        // left out on the client instead of failing the whole section.
        RecordedOra ora;
        // The first check query contains both keys and hits this failure. The retry no longer
        // names the column and falls through to the rows recorded next.
        ora.cat.fail(QStringLiteral("SEARCH_CONDITION_VC"),
                     QStringLiteral("ORA-00904: \"C\".\"SEARCH_CONDITION_VC\": invalid identifier"));
        ora.cat.answer(QStringLiteral("CONSTRAINT_TYPE = 'C'"), kCheckColumns,
                       QStringLiteral("SYS_C0040\tS\tT\tENABLED\t\\N\tA\tNOT DEFERRABLE\tIMMEDIATE\t\"A\" IS NOT NULL\n"
                                      "SYS_C0041\tS\tT\tENABLED\t\\N\tB\tNOT DEFERRABLE\tIMMEDIATE\tB > 1\n"));
        TDBConstraintAttrs attrs;
        // One of the two rows is dropped on the client by its IS NOT NULL condition. In the inline
        // form a comma parts the clauses and the last has none; the generated SYS_ name is not
        // written.
        EXPECT_EQ(s(OraGetConstraintDDL(&ora.q, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("T"),
                                        QStringLiteral("S"), QString(), QString(), false, false, false, true, false,
                                        true, true, attrs)),
                  "CHECK (B > 1)\r\n");
        // The dropped check must leave no record either.
        EXPECT_EQ(attrs.size(), 1);
        // Asked for, the NOT NULL checks stay.
        EXPECT_EQ(s(OraGetConstraintDDL(&ora.q, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("T"),
                                        QStringLiteral("S"), QString(), QString(), false, false, false, true, true,
                                        true, true, attrs)),
                  "CHECK (\"A\" IS NOT NULL),\r\nCHECK (B > 1)\r\n");
        // Two, not three: the second call starts the list afresh.
        EXPECT_EQ(attrs.size(), 2);
    }
    {
        // Any other catalogue failure reaches the caller.
        RecordedOra ora;
        ora.cat.fail(QStringLiteral("CONSTRAINT_TYPE"), QStringLiteral("ORA-00942: table or view does not exist"));
        TDBConstraintAttrs attrs;
        // Just the missing filter column is worth a second try. An unreadable view must not pass
        // for a table without constraints, so it has to throw.
        EXPECT_THROW(OraGetConstraintDDL(&ora.q, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("T"),
                                         QStringLiteral("S"), QString(), QString(), true, false, false, true, false,
                                         false, true, attrs),
                     Exception);
        // The dataset is closed on the way out of an exception too.
        EXPECT_FALSE(ora.q.Active());
    }
}

TEST(OraIndexes, ScriptedForACopyAndForTheTableItself)
{
    RecordedOra ora;
    recordOraIndexes(ora.cat);
    TDBIndexAttrs attrs;
    // The table T is scripted as T2, with a record for each index beside the script.
    EXPECT_EQ(s(OraGetIndexDDL(&ora.q, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("T2"),
                               QStringLiteral("S"), QString(), QStringLiteral(";"), QString(), oikAll, true, false,
                               attrs, false, {})),
              s(oraGolden(QStringLiteral("indexes_copy.sql"))));
    EXPECT_FALSE(ora.q.Active());
    ASSERT_EQ(attrs.size(), 6);
    // ColNames joins plain columns with a semicolon and stays empty as soon as one key is an
    // expression. For IX_MIX neither field names column A: Expression holds just "B".
    const struct {
        const char *name, *colNames, *expression;
        bool primaryKey, unique, descending;
    } expected[] = {
        {"PK_T", "ID", "", true, true, false},
        {"IX_AB", "A;B", "", false, false, false},
        {"UX_AB", "A;B", "", false, true, false},
        {"IX_D", "", "\"D\"", false, false, true},
        // Two keys, one of them descending: not a descending index.
        {"IX_MIX", "", "\"B\"", false, false, false},
        {"IX_UPPER", "", "UPPER(\"NAME\")", false, false, false},
    };
    for (int i = 0; i < 6; ++i) {
        const TDBIndexAttr &a = attrs.at(i);
        EXPECT_EQ(s(a.IndexName), expected[i].name);
        EXPECT_EQ(s(a.ColNames), expected[i].colNames) << expected[i].name;
        EXPECT_EQ(s(a.Expression), expected[i].expression) << expected[i].name;
        EXPECT_EQ(a.PrimaryKey, expected[i].primaryKey) << expected[i].name;
        EXPECT_EQ(a.Unique, expected[i].unique) << expected[i].name;
        EXPECT_EQ(a.Descending, expected[i].descending) << expected[i].name;
        // An index on UPPER(NAME) is reported by its expression and does not set this flag.
        EXPECT_FALSE(a.CaseInsensitive);
    }

    // Now source and target are the same table, so the server's text is wanted again and IX_AB can
    // be answered with it.
    EXPECT_EQ(s(OraGetIndexDDL(&ora.q, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("T"),
                               QStringLiteral("S"), QString(), QStringLiteral(", "), QStringLiteral("\r\n/"), oikAll,
                               false, false, attrs, false, {})),
              s(oraGolden(QStringLiteral("indexes_same_table.sql"))));
    // Still 6 after a second run on the same list, which is therefore replaced and not extended.
    EXPECT_EQ(attrs.size(), 6);
}

TEST(OraIndexes, QueriesFiltersAndSkips)
{
    // The join to the primary key constraints is an outer one, so c.index_name is null for an
    // index that backs no primary key. Two of the filters test just that.
    const struct {
        int filter;
        const char *tail;
    } filters[] = {
        {oikAll, "and i.TABLE_OWNER = 'S' "},
        {oikPrimaryKeyOnly, "and i.TABLE_OWNER = 'S'  AND c.index_name IS NOT NULL"},
        {oikNoPrimaryKey, "and i.TABLE_OWNER = 'S'  AND c.index_name IS NULL"},
        {oikNonUniqueOnly, "and i.TABLE_OWNER = 'S'  AND UPPER(i.uniqueness) <> 'UNIQUE'"},
    };
    for (const auto &f : filters) {
        RecordedOra ora;
        // An empty index list means that no key queries follow, so the log holds the one statement
        // under test.
        ora.cat.answer(QStringLiteral("i.index_name, i.uniqueness"), kIndexColumns);
        TDBIndexAttrs attrs;
        OraGetIndexDDL(&ora.q, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("T2"), QStringLiteral("S"),
                       QString(), QStringLiteral(", "), QString(), f.filter, true, false, attrs, false, {});
        ASSERT_EQ(ora.cat.log().size(), 1);
        const QString sql = ora.cat.log().at(0).sql;
        EXPECT_TRUE(sql.endsWith(QString::fromUtf8(f.tail))) << s(sql);
        EXPECT_TRUE(sql.contains(QStringLiteral("c.constraint_type='P' and c.OWNER = i.TABLE_OWNER )"))) << s(sql);
    }

    // Without a schema: the user's views, and no owner anywhere. An index
    // named like a constraint of the list is passed over, and AttributesOnly
    // writes nothing.
    RecordedOra ora;
    recordOraIndexes(ora.cat);
    TDBConstraintAttrs inlineConstraints(1);
    inlineConstraints[0].ConstraintName = QStringLiteral("UX_AB");
    TDBIndexAttrs attrs;
    // The name O'T again comes in double quotes, and no schema is passed for either side.
    EXPECT_EQ(s(OraGetIndexDDL(&ora.q, QStringLiteral("\"O'T\""), QString(), QStringLiteral("T2"), QString(), QString(),
                               QStringLiteral(", "), QString(), oikAll, true, true, attrs, true, inlineConstraints)),
              "");
    // Six indexes less UX_AB. IX_D therefore moves up to position 2, behind PK_T and IX_AB.
    ASSERT_EQ(attrs.size(), 5);
    EXPECT_EQ(s(attrs.at(2).IndexName), "IX_D");
    const QString indexSql = ora.cat.log().at(0).sql;
    EXPECT_TRUE(indexSql.contains(QStringLiteral("from sys.user_indexes i left outer join sys.user_constraints c")));
    EXPECT_TRUE(indexSql.endsWith(QStringLiteral("where i.table_name = 'O''T' "))) << s(indexSql);
    // The owner condition stays in the text but as an SQL comment, so it has no effect on the
    // user's own views.
    EXPECT_TRUE(indexSql.contains(QStringLiteral("/*and c.OWNER = i.TABLE_OWNER*/")));
    const auto keyQueries = ora.cat.statementsWith(QStringLiteral("user_ind_columns"));
    // One key query for each index kept; the next check but one shows that the skipped index costs
    // no round trip.
    ASSERT_EQ(keyQueries.size(), 5);
    EXPECT_TRUE(keyQueries.at(0).sql.contains(QStringLiteral("left outer join sys.user_ind_expressions e")));
    EXPECT_TRUE(keyQueries.at(0).sql.endsWith(QStringLiteral("where c.index_name = 'PK_T' order by c.column_position")))
        << s(keyQueries.at(0).sql);
    EXPECT_TRUE(ora.cat.statementsWith(QStringLiteral("'UX_AB'")).isEmpty());
    EXPECT_TRUE(ora.cat.statementsWith(QStringLiteral("DBMS_METADATA")).isEmpty());

    RecordedOra failing;
    // The index list is the query everything else depends on, so its failure must reach the caller
    // and not turn into an empty script.
    failing.cat.fail(QStringLiteral("i.index_name"), QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_THROW(OraGetIndexDDL(&failing.q, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("T"),
                                QStringLiteral("S"), QString(), QStringLiteral(", "), QString(), oikAll, false, false,
                                attrs, false, {}),
                 Exception);
}

} // namespace
