// PostgreSQL statement helpers and the table script's query forms by server
// version, on recorded catalogue rows.

#include "wzcommon/dialects/wzPGConstraints.h"
#include "wzcommon/dialects/wzPGScripts.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/wzcommon/dialects/RecordedQuery.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Checks the PostgreSQL script writers as plain functions from input to text. The first tests call
// the text helpers directly; the later ones build a recorded catalogue, register answers or
// failures keyed by a fragment of the statement, call a writer with that catalogue's query and
// compare the whole script. Some then look up the statements that were sent, because the recorded
// answer is the same whatever form the query took. Answers and failures have to be registered
// before the writer is called. Each test builds its own catalogue, so the tests share only
// constant text.
TEST(PGScriptTexts, HelpersTable)
{
    // Each letter maps to one name, and the names follow the order of the letters: a, r, w give
    // INSERT, SELECT, UPDATE.
    EXPECT_EQ(s(PGPrivilegeListText(QStringLiteral("arw"))), "INSERT, SELECT, UPDATE");
    // The z adds neither a name nor a stray separator, so three letters give two names.
    EXPECT_EQ(s(PGPrivilegeListText(QStringLiteral("TzX"))), "CREATE TEMP, EXECUTE");
    EXPECT_EQ(s(PGPrivilegeListText(QString())), "");

    // Letters are lowered, while blanks, commas and parentheses become underscores; $ and # stay.
    // A leading t is put before a first digit and before the word select. "Order Items" gets it
    // too, but "orders_a,b" does not.
    const struct {
        const char *text, *identifier;
    } identifiers[] = {{"Order Items", "torder_items"}, {"2020_sales", "t2020_sales"}, {"select", "tselect"},
                       {"orders_a,b", "orders_a_b"},    {"pay$roll#1", "pay$roll#1"}, {"lower(note)", "lower_note_"}};
    for (const auto &c : identifiers)
        EXPECT_EQ(s(PGMakeIdentifier(QString::fromUtf8(c.text))), c.identifier) << c.text;

    // An unknown code such as z gives an empty text instead of an exception.
    const struct {
        const char *code, *text;
    } actions[] = {{"a", "NO ACTION"}, {"r", "RESTRICT"}, {"c", "CASCADE"}, {"n", "SET NULL"}, {"d", "SET DEFAULT"},
                   {"z", ""}};
    for (const auto &c : actions)
        EXPECT_EQ(s(PGForeignKeyActionText(QString::fromUtf8(c.code))), c.text) << c.code;

    // The flags stand for insert, update, delete and truncate in that order, so true, false, true,
    // false lists the first and third.
    EXPECT_EQ(s(PGPublishOptionText(true, false, true, false)), "publish = 'insert,delete'");
    // With no flag set the option is still written, with an empty list, rather than left out.
    EXPECT_EQ(s(PGPublishOptionText(false, false, false, false)), "publish = ''");
    EXPECT_EQ(s(PGPublishOptionText(true, true, true, true)), "publish = 'insert,update,delete,truncate'");
}

TEST(PGScriptTexts, ReturnsTableColumnsOneALine)
{
    // Only the commas between the returned columns become line breaks. The comma inside 'a, b'
    // comes after the closing parenthesis and must survive, as a break there would change the
    // function's body. The new breaks are CR LF, while the line feed already in the text is kept.
    EXPECT_EQ(s(PGWrapReturnsTableColumns(QStringLiteral(
                  "CREATE OR REPLACE FUNCTION s.f(a integer)\n RETURNS TABLE(id integer, name text, total numeric) "
                  "LANGUAGE sql AS $$ SELECT 1, 'a, b', 2.0 $$"))),
              "CREATE OR REPLACE FUNCTION s.f(a integer)\n RETURNS TABLE(id integer,\r\n  name text,\r\n  total "
              "numeric) LANGUAGE sql AS $$ SELECT 1, 'a, b', 2.0 $$");
    // A function without RETURNS TABLE is left as it is.
    const QString plain = QStringLiteral("CREATE FUNCTION f(a int, b int) RETURNS integer AS $$ SELECT a, b $$");
    // This text has commas in both its argument list and its body, so a split not tied to RETURNS
    // TABLE would show here.
    EXPECT_EQ(s(PGWrapReturnsTableColumns(plain)), s(plain));
}

// A server of the given version text holding s.t, an ordinary table.
struct PGTableServer : RecordedQuery {
    // With tableAnswers false the table query gets no recorded row, which leaves a test free to
    // make that query fail.
    explicit PGTableServer(const char *version, bool tableAnswers = true) : RecordedQuery(ddPGSQL)
    {
        cat.answer(QStringLiteral("select version()"), {QStringLiteral("version")}, QString::fromUtf8(version));
        // Column names without a row make an empty result: s.t is not found as a view.
        cat.answer(QStringLiteral("c.relkind = 'v'"), {QStringLiteral("one")});
        if (!tableAnswers)
            return;
        // Values are separated by tabs and \N is null. The row describes an ordinary table without
        // indexes, with oid 16384, no parent and no partition data. The blank in the owner's name
        // shows later that the attribute is passed on unquoted.
        cat.answer(QStringLiteral("as TABLE_TYPE"),
                   {QStringLiteral("TABLE_TYPE"), QStringLiteral("hasindexes"), QStringLiteral("oid"),
                    QStringLiteral("tableowner"), QStringLiteral("PARENT_NAME"), QStringLiteral("relispartition"),
                    QStringLiteral("partition_range"), QStringLiteral("partition_by")},
                   QStringLiteral("r\tf\t16384\towner 1\t\\N\tf\t\\N\t\\N\n"));
    }
};

// The column list is handed to the writer ready made and must appear unchanged between the
// parentheses, line ends included.
const QString kPGTableColumns = QStringLiteral("  id integer NOT NULL,\r\n  name text\r\n");

TEST(PGScriptTables, QueryFollowsTheServerAndNilOptionsGiveHeadAndBody)
{
    // The version text alone decides the form of the query. 15.5 gets inheritance and partitions,
    // 9.6 inheritance only, since relispartition came with PostgreSQL 10. Redshift also calls
    // itself PostgreSQL 8.0.2 and gets neither.
    const struct {
        const char *version;
        bool inherits, partitions;
    } cases[] = {
        {"PostgreSQL 15.5 on x86_64-pc-linux-gnu", true, true},
        {"PostgreSQL 9.6.24 on x86_64-pc-linux-gnu", true, false},
        {"PostgreSQL 8.0.2 on i686-pc-linux-gnu, compiled by GCC gcc (GCC) 3.4.2 20041017 (Red Hat 3.4.2-6.fc3), "
         "Redshift 1.0.12103",
         false, false},
    };
    for (const auto &c : cases) {
        PGTableServer db(c.version);
        TStringList attrs;
        // A null options pointer is allowed and leaves just the heading and the CREATE TABLE
        // statement.
        EXPECT_EQ(s(PGGetDBObjectDDL(QString(), QStringLiteral("TABLE"), QStringLiteral("s.t"), QString(),
                                     QStringLiteral(";"), &db.q, nullptr, &attrs, kPGTableColumns)),
                  s(QStringLiteral("-- Create table\r\nCREATE TABLE s.t (\r\n") + kPGTableColumns +
                    QStringLiteral(");\r\n")))
            << c.version;
        EXPECT_EQ(s(attrs.Text()), "OWNER=owner 1\r\nObjectId=16384\r\n") << c.version;
        const auto sent = db.cat.statementsWith(QStringLiteral("as TABLE_TYPE"));
        // The count is asserted, not just expected, because the next line indexes the list.
        ASSERT_EQ(sent.size(), 1) << c.version;
        const QString sql = sent[0].sql;
        EXPECT_EQ(sql.contains(QLatin1String("pg_catalog.pg_inherits")), c.inherits) << c.version;
        // This fragment is also the start of the longer list checked below, so it is found for 9.6
        // and 15.5 alike; only the longer one tells them apart.
        EXPECT_EQ(sql.contains(QLatin1String("GROUP BY 1,2,3,4")), c.inherits) << c.version;
        // Without inheritance the column is still selected, as null, so the result keeps a
        // PARENT_NAME to read.
        EXPECT_EQ(sql.contains(QLatin1String("null as PARENT_NAME")), !c.inherits) << c.version;
        EXPECT_EQ(sql.contains(QLatin1String("c.relispartition")), c.partitions) << c.version;
        // The gap at 5 falls on PARENT_NAME, the fifth of the recorded columns.
        EXPECT_EQ(sql.contains(QLatin1String("GROUP BY 1,2,3,4,6,7,8")), c.partitions && c.inherits) << c.version;
        // The name s.t has to be split at the dot, with each half compared as a literal of its
        // own.
        EXPECT_TRUE(sql.contains(QLatin1String("and nsp.nspname = 's'\r\nand c.relname = 't'"))) << s(sql);
        // The caller's query must come back closed, ready for its next statement.
        EXPECT_FALSE(db.q.Active());
    }
}

TEST(PGScriptTables, FailingSectionsLeaveTheirMarker)
{
    PGTableServer db("PostgreSQL 15.5 on x86_64-pc-linux-gnu");
    // This one fragment makes both constraint sections fail, so two registered failures lead to
    // three markers below.
    db.cat.fail(QStringLiteral("pg_catalog.pg_constraint a"), QStringLiteral("permission denied"));
    db.cat.fail(QStringLiteral("'COMMENT ON COLUMN"), QStringLiteral("permission denied"));
    TDBObjectScriptOptions options;
    // The order of the sections is the writer's own: column comments come out before the
    // constraints, although they are named last here.
    options.CreateTable = options.CheckConstraints = options.ForeignKeys = options.ColumnComments = true;
    // ExistenceClauses acts twice, giving IF EXISTS on the drop and IF NOT EXISTS on the create;
    // DropCascade adds CASCADE to the drop.
    options.IncludeDrop = options.ExistenceClauses = options.DropCascade = true;
    // A failing section keeps its heading, puts the marker in place of its statements and lets the
    // next section run.
    EXPECT_EQ(s(PGGetDBObjectDDL(QString(), QStringLiteral("TABLE"), QStringLiteral("s.t"), QString(),
                                 QStringLiteral(";"), &db.q, &options, nullptr, kPGTableColumns)),
              s(QStringLiteral("DROP TABLE IF EXISTS s.t CASCADE;\r\n-- Create table\r\nCREATE TABLE IF NOT EXISTS "
                               "s.t (\r\n")
                + kPGTableColumns
                + QStringLiteral(");\r\n-- Add column comments\r\n/* Cannot extract DDL */\r\n"
                                 "-- Create check constraints\r\n/* Cannot extract DDL */\r\n"
                                 "-- Create foreign keys\r\n/* Cannot extract DDL */\r\n")));
    // The table query itself is not a section: its failure is the script's.
    PGTableServer broken("PostgreSQL 15.5 on x86_64-pc-linux-gnu", false);
    broken.cat.fail(QStringLiteral("as TABLE_TYPE"), QStringLiteral("server closed the connection"));
    EXPECT_THROW(PGGetDBObjectDDL(QString(), QStringLiteral("TABLE"), QStringLiteral("s.t"), QString(),
                                  QStringLiteral(";"), &broken.q, &options, nullptr, kPGTableColumns),
                 Exception);
}

TEST(PGScriptStatements, SequenceKeepsItsCacheAndCycle)
{
    // The order matters beyond naming the values: the expected text below picks next_val and
    // increment out of the row by position.
    const QStringList columns = {QStringLiteral("oid"),       QStringLiteral("next_val"),  QStringLiteral("start_val"),
                                 QStringLiteral("min_val"),   QStringLiteral("max_val"),   QStringLiteral("increment"),
                                 QStringLiteral("cache_size"), QStringLiteral("cycle_option")};
    // In the first row start and bounds are null, giving START WITH 1, NO MINVALUE and NO
    // MAXVALUE; the attribute lines then show start 1 but empty bounds. The second row counts down
    // from -1 to -100 and spells its cycle flag true instead of a letter. A null lines entry skips
    // that comparison.
    const struct {
        const char *row, *tail, *lines;
    } cases[] = {
        {"16390\t42\t\\N\t\\N\t\\N\t1\t20\tN",
         "  NO MINVALUE\r\n  NO MAXVALUE\r\n  START WITH 1\r\n  CACHE 20 NO CYCLE;\r\n",
         "next_value=42\r\nstart_value=1\r\nminimum_value=\r\nmaximum_value=\r\nincrement=1\r\ncache_size=20\r\n"
         "cycle=N\r\nObjectId=16390\r\n"},
        {"16390\t-5\t-1\t-100\t-1\t-1\t1\ttrue",
         "  MINVALUE -100\r\n  MAXVALUE -1\r\n  START WITH -1\r\n  CACHE 1 CYCLE;\r\n", nullptr},
    };
    for (const auto &c : cases) {
        RecordedQuery db(ddPGSQL);
        db.cat.answer(QStringLiteral("FROM seq"), columns, QString::fromUtf8(c.row));
        // PGSequenceDDL reads its row from the statement already set on the query, so the SQL has
        // to be in place before the call.
        db.q.SetSQL(QStringLiteral("SELECT * FROM seq"));
        TStringList lines;
        const QString text = PGSequenceDDL(QString(), QStringLiteral("Sales"), QStringLiteral("order_no"),
                                           QStringLiteral(";"), &db.q, nullptr, &lines);
        const QString increment = QString::fromUtf8(c.row).section(u'\t', 5, 5);
        // CREATE carries the start value and a following ALTER the next value, so the first row
        // starts with 1 and restarts with 42. "Sales" is quoted for its capital; order_no needs no
        // quotes.
        EXPECT_EQ(s(text), s(QStringLiteral("-- Create sequence\r\nCREATE SEQUENCE \"Sales\".order_no\r\n  INCREMENT ")
                             + increment + QStringLiteral("\r\n") + QString::fromUtf8(c.tail)
                             + QStringLiteral("\r\nALTER SEQUENCE \"Sales\".order_no\r\n  RESTART WITH ")
                             + QString::fromUtf8(c.row).section(u'\t', 1, 1) + QStringLiteral(";\r\n")));
        if (c.lines) {
            EXPECT_EQ(s(lines.Text()), c.lines);
        }
        EXPECT_FALSE(db.q.Active());
    }
    // Without a row there is nothing to write.
    RecordedQuery empty(ddPGSQL);
    empty.cat.answer(QStringLiteral("FROM seq"), columns);
    empty.q.SetSQL(QStringLiteral("SELECT * FROM seq"));
    EXPECT_EQ(s(PGSequenceDDL(QString(), QStringLiteral("s"), QStringLiteral("q"), QStringLiteral(";"), &empty.q,
                              nullptr, nullptr)),
              "");
}

TEST(PGScriptStatements, GrantSectionsFailOneByOneAndIdsMustBeNumbers)
{
    RecordedQuery db(ddPGSQL);
    db.cat.fail(QStringLiteral("cg.privilege_type"), QStringLiteral("permission denied for pg_authid"));
    // The row holds the grantee apart from the statement. The writer replaces %grantee% with the
    // quoted name, hence "Reporting" in the script.
    db.cat.answer(QStringLiteral("SELECT 'GRANT '||privilege_type"), {QStringLiteral("TEXT"), QStringLiteral("grantee")},
                  QStringLiteral("GRANT SELECT ON s.\"Orders\" TO %grantee%\tReporting\n"));
    // The failing column query costs only its own section; the object grants before it stay.
    EXPECT_EQ(s(PGTableGrantsScript(false, QString(), QStringLiteral("Orders"), QStringLiteral("s"), QStringLiteral("s"),
                                    QStringLiteral("Orders"), false, &db.q, QStringLiteral(";"))),
              "-- Grant object privileges\r\nGRANT SELECT ON s.\"Orders\" TO \"Reporting\";\r\n"
              "-- Grant column privileges\r\n/* Cannot extract DDL */\r\n");
    const auto sent = db.cat.statementsWith(QStringLiteral("SELECT 'GRANT '||privilege_type"));
    ASSERT_EQ(sent.size(), 1);
    // The same table appears in two forms: here as plain literals to compare with the catalogue,
    // and in the next check as a quoted identifier inside the text of the GRANT.
    EXPECT_TRUE(sent[0].sql.contains(QStringLiteral("AND cl.relname = 'Orders' AND nc.nspname = 's'")));
    EXPECT_TRUE(sent[0].sql.contains(QStringLiteral("' ON ' || 's.\"Orders\"'")));

    // An object id is pasted into the queries: only a whole number passes.
    RecordedQuery ids(ddPGSQL);
    TDBIndexAttrs indexes;
    TDBConstraintAttrs constraints;
    // The two writers refuse a bad id differently: this one throws to its caller, while the grants
    // script below turns the refusal into its section marker.
    EXPECT_THROW(PGGetIndexDDL(&ids.q, QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("s"),
                               QString(), QStringLiteral(", "), QStringLiteral(";"), ikAllIndexes, false, indexes, false,
                               constraints, false, QStringLiteral("1 OR 1=1")),
                 Exception);
    EXPECT_EQ(s(PGTableGrantsScript(true, QStringLiteral("0; DROP TABLE t"), QStringLiteral("t"), QStringLiteral("s"),
                                    QStringLiteral("s"), QStringLiteral("t"), true, &ids.q, QStringLiteral(";"))),
              "-- Grant partition privileges\r\n/* Cannot extract DDL */\r\n");
    // The log shows that the text was refused before any statement holding it was sent.
    EXPECT_TRUE(ids.cat.statementsWith(QStringLiteral("DROP TABLE")).isEmpty());
}

} // namespace
