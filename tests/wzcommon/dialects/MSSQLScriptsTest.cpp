/*
 * Compares the DDL text written for SQL Server objects, character by character with its CRLF line
 * ends, against answers registered beforehand instead of a live server. Each block builds its own
 * recorded connection, registers answers or failures keyed by a fragment of the SQL, and then asks
 * for a script through the lent query. Where the route matters, the statement log shows which
 * reads were sent and how names were written into them. Registration has to come before the call,
 * because the script functions read the catalogue while they build the text.
 */
#include "wzcommon/dialects/wzMSSQLScripts.h"

#include "platform/rtl/StringList.h"
#include "tests/wzcommon/dialects/MSSQLRecordings.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Prefixes the name with the dialect folder, so "table_inline.sql" is looked up as
// "mssql/table_inline.sql".
QString mssqlScriptGolden(const QString &name)
{
    return goldenScript(QStringLiteral("mssql/") + name);
}

TEST(MSSQLScripts, TablesWithAndWithoutOptions)
{
    {
        // A fresh server for each block keeps the query state and answers of one case out of the
        // next.
        OrdersServer db;
        TStringList attrs;
        // Null options still give a plain CREATE TABLE around the caller's column text. The empty
        // schema argument comes out as dbo, and the terminator follows the closing parenthesis.
        EXPECT_EQ(s(MSSQLGetDBObjectDDL(QStringLiteral("TABLE"), QStringLiteral("orders"), QString(),
                                        QStringLiteral(";"), &db.q, nullptr, &attrs, kOrdersColumns)),
                  "-- Create table\r\nCREATE TABLE dbo.orders (\r\n  id INT NOT NULL,\r\n  qty INT\r\n);\r\n");
        EXPECT_EQ(attrs.Count(), 0);
        // The query belongs to the caller, so it must come back closed and ready for its next
        // statement.
        EXPECT_FALSE(db.q.Active());
    }
    {
        OrdersServer db;
        TStringList attrs;
        const TDBObjectScriptOptions options = allOptions();
        // The terminator is written as given. GO is a batch separator for client tools and counts
        // only on a line of its own, hence the leading CRLF.
        EXPECT_EQ(s(MSSQLGetDBObjectDDL(QStringLiteral("TABLE"), QStringLiteral("orders"), QStringLiteral("dbo"),
                                        QStringLiteral("\r\nGO"), &db.q, &options, &attrs, kOrdersColumns)),
                  s(mssqlScriptGolden(QStringLiteral("table_all_options.sql"))));
        // The table comment also reaches the caller as a COMMENTS entry, which the first block,
        // without options, does not get.
        EXPECT_EQ(s(attrs.Text()), "COMMENTS=Customer orders\r\n");
    }
    {
        // The column text is read when the caller has none; the constraints
        // stand inside CREATE TABLE.
        OrdersServer db;
        // Starts from the default options and turns on just the constraint and index parts, so the
        // golden text shows the effect of InlineConstraints.
        TDBObjectScriptOptions options;
        options.CreateTable = options.InlineConstraints = options.PrimaryKey = options.ForeignKeys =
            options.CheckConstraints = options.Indexes = true;
        EXPECT_EQ(s(MSSQLGetDBObjectDDL(QStringLiteral("TABLE"), QStringLiteral("orders"), QStringLiteral("dbo"),
                                        QString(), &db.q, &options, nullptr, QString())),
                  s(mssqlScriptGolden(QStringLiteral("table_inline.sql"))));
    }
}

TEST(MSSQLScripts, CopiesWithTheirRows)
{
    TDBObjectScriptOptions options;
    options.CopyData = true;
    // Rows are tab-separated with \N for NULL. An identity column needs a named column list and
    // IDENTITY_INSERT ON, or the server refuses explicit values. A computed column cannot be
    // inserted into, so "twice" drops out of both lists. With neither kind, the short SELECT *
    // form is enough.
    const struct {
        const char *columns, *expected;
    } cases[] = {
        {"1\tid\tint\t4\t10\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t0\tIDENTITY\t1\t1\n"
         "2\tqty\tint\t4\t10\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t1\t\\N\t0\t0\n",
         "-- Copy table data\r\n"
         "SET IDENTITY_INSERT dbo.orders2 ON;\r\n"
         "INSERT INTO dbo.orders2(id, qty)\r\nSELECT id, qty\r\nFROM dbo.orders;\r\n"
         "SET IDENTITY_INSERT dbo.orders2 OFF;\r\n"},
        {"1\tid\tint\t4\t10\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t0\t\\N\t0\t0\n"
         "2\ttwice\tint\t4\t10\t0\t\\N\t\\N\t([id]*(2))\t1\t\\N\t1\t\\N\t0\t0\n",
         "-- Copy table data\r\nINSERT INTO dbo.orders2(id)\r\nSELECT id\r\nFROM dbo.orders;\r\n"},
        {"1\tid\tint\t4\t10\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t0\t\\N\t0\t0\n",
         "-- Copy table data\r\nINSERT INTO dbo.orders2\r\nSELECT * FROM dbo.orders;\r\n"},
    };
    for (const auto &c : cases) {
        OrdersServer db(QString::fromUtf8(c.columns));
        // The object to write comes first and the one to read from second: rows go from dbo.orders
        // into dbo.orders2.
        EXPECT_EQ(s(MSSQLObjectScript(QStringLiteral("TABLE"), QStringLiteral("dbo.orders2"), QStringLiteral("dbo"),
                                      QStringLiteral("dbo.orders"), QStringLiteral("dbo"), QStringLiteral(";"), &db.q,
                                      &options, nullptr, QString())),
                  c.expected);
        // The copy of a table whose column text the caller handed in still
        // reads the columns it copies.
        OrdersServer given(QString::fromUtf8(c.columns));
        // Adds CREATE TABLE to the copy, so column text from the caller and column rows from the
        // catalogue are both in play.
        TDBObjectScriptOptions create = options;
        create.CreateTable = true;
        const QString script = MSSQLObjectScript(QStringLiteral("TABLE"), QStringLiteral("dbo.orders2"),
                                                 QStringLiteral("dbo"), QStringLiteral("dbo.orders"),
                                                 QStringLiteral("dbo"), QStringLiteral(";"), &given.q, &create, nullptr,
                                                 kOrdersColumns);
        // Only the tail is compared, since the CREATE TABLE section stands before it. In the
        // second case the caller's text lists id and qty, yet the copy must still name id alone,
        // as the catalogue rows say.
        EXPECT_TRUE(script.endsWith(QString::fromUtf8(c.expected))) << s(script);
    }
    // The same table is no copy, whatever the letter case, brackets or
    // schema left to the connection (dbo here): a copy into itself would
    // double its rows.
    for (const char *same : {"DBO.ORDERS", "[dbo].[orders]", "orders"}) {
        OrdersServer db;
        // CopyData is the only option switched on, so an empty script proves that no INSERT was
        // written.
        EXPECT_EQ(s(MSSQLObjectScript(QStringLiteral("TABLE"), QString::fromUtf8(same), QStringLiteral("dbo"),
                                      QStringLiteral("dbo.orders"), QStringLiteral("dbo"), QStringLiteral(";"), &db.q,
                                      &options, nullptr, QString())),
                  "")
            << same;
    }
    // Under the same name in another schema it is a copy with its rows.
    OrdersServer other(QStringLiteral("1\tid\tint\t4\t10\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t0\t\\N\t0\t0\n"));
    // The brackets of [sales].[orders] are gone in the output because neither name needs quoting,
    // and the single plain column leads to the SELECT * form.
    EXPECT_EQ(s(MSSQLObjectScript(QStringLiteral("TABLE"), QStringLiteral("[sales].[orders]"), QStringLiteral("dbo"),
                                  QStringLiteral("dbo.orders"), QStringLiteral("dbo"), QStringLiteral(";"), &other.q,
                                  &options, nullptr, QString())),
              "-- Copy table data\r\nINSERT INTO sales.orders\r\nSELECT * FROM dbo.orders;\r\n");
}

// A catalogue read that fails must cost its own section only: the marker comment takes the place
// of the statements, and the sections after it are still written.
TEST(MSSQLScripts, SectionsStandAloneAndFailIndividually)
{
    RecordedMSSQL bare;
    // The caller passes no schema, so the connection's default is asked for and dbo is used.
    bare.cat.answer(QStringLiteral("schema_name()"), {QStringLiteral("s")}, QStringLiteral("dbo"));
    // Column names without a row make a successful but empty result. Here it means that orders is
    // not a view and stays a table.
    bare.cat.answer(QStringLiteral("from sys.views v"), {QStringLiteral("one")});
    bare.cat.answer(QStringLiteral("WHERE ep.minor_id = 0"), {QStringLiteral("value")});
    bare.cat.answer(QStringLiteral("ORDER BY c.column_id"),
                    {QStringLiteral("column_id"), QStringLiteral("name"), QStringLiteral("value")});
    // The fragments have to tell similar reads apart: this one hits the primary key read alone,
    // while is_unique_constraint = 1 and = 0 below separate unique constraints from indexes.
    bare.cat.fail(QStringLiteral("con.type = 'PK'"), QStringLiteral("The SELECT permission was denied"));
    bare.cat.answer(QStringLiteral("sys.foreign_keys"), {QStringLiteral("ConsName"), QStringLiteral("SchemaName")});
    bare.cat.answer(QStringLiteral("sys.check_constraints"), {QStringLiteral("ConsName"), QStringLiteral("SchemaName")});
    bare.cat.answer(QStringLiteral("is_unique_constraint = 1"), {QStringLiteral("ConsName"), QStringLiteral("SchemaName")});
    bare.cat.fail(QStringLiteral("is_unique_constraint = 0"), QStringLiteral("Invalid object name 'sys.indexes'."));
    TDBObjectScriptOptions options = allOptions();
    options.CreateTable = false;
    // Empty reads leave a bare heading and the two failed ones a heading with the marker. The
    // server's error text does not enter the script. Unique constraints, read without rows, show
    // no heading of their own.
    EXPECT_EQ(s(MSSQLGetDBObjectDDL(QStringLiteral("TABLE"), QStringLiteral("orders"), QString(), QStringLiteral(";"),
                                    &bare.q, &options, nullptr, QString())),
              "-- Add object comments\r\n"
              "-- Add column comments\r\n"
              "-- Create check constraints\r\n"
              "-- Create primary key\r\n"
              "/* Cannot extract DDL */\r\n"
              "-- Create foreign keys\r\n"
              "-- Create indices\r\n"
              "/* Cannot extract DDL */\r\n");
    // Holds even though the index read, whose section comes last, has failed.
    EXPECT_FALSE(bare.q.Active());
}

// Follows the definition text of a module from the preferred read through its fallbacks, and
// checks at each stage which name, type and schema the SQL carries.
TEST(MSSQLScripts, ViewsProceduresAndFunctions)
{
    // A fragment of the first read tried for a definition; the blocks below answer it or make it
    // fail.
    const QString wholeRead = QStringLiteral("FROM sys.sql_modules m JOIN sys.objects o");
    {
        // A table name that is a view: scripted as the view, and said so.
        RecordedMSSQL db;
        // One row from this check is enough to turn the requested TABLE into a view.
        db.cat.answer(QStringLiteral("from sys.views v"), {QStringLiteral("one")}, QStringLiteral("1"));
        db.cat.answer(wholeRead, {QStringLiteral("Object_Text")},
                      QStringLiteral("  CREATE VIEW [sales].[recent] AS SELECT 1 AS x  "));
        TStringList attrs;
        // The caller's entry is wrong on purpose: it must be replaced by TYPE=VIEW, not joined by
        // a second TYPE line.
        attrs.Add(QStringLiteral("TYPE=TABLE"));
        TDBObjectScriptOptions drop;
        drop.IncludeDrop = true;
        // The DROP uses the detected kind and carries the terminator. The definition follows with
        // its outer blanks trimmed and no terminator after it.
        EXPECT_EQ(s(MSSQLGetDBObjectDDL(QStringLiteral("TABLE"), QStringLiteral("sales.recent"), QStringLiteral("sales"),
                                        QStringLiteral("\r\nGO"), &db.q, &drop, &attrs, QString())),
                  "DROP VIEW sales.recent\r\nGO\r\nCREATE VIEW [sales].[recent] AS SELECT 1 AS x");
        EXPECT_EQ(s(attrs.Text()), "TYPE=VIEW\r\n");
        const auto checks = db.cat.statementsWith(QStringLiteral("sys.views"));
        // One lookup has to settle the kind, and the assertion also guards the at(0) below.
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(s(checks.at(0).sql), "select 1 from sys.views v left join sys.schemas s on s.schema_id = v.schema_id "
                                       "where v.name = 'recent' and s.name = 'sales'");
        EXPECT_TRUE(db.cat.statementsWith(wholeRead).at(0).sql.contains(
            QStringLiteral("o.type IN ('V') AND o.name = N'recent' AND s.name = N'sales'")));
    }
    {
        // The whole read and the first older query fail: the second answers.
        RecordedMSSQL db;
        db.cat.answer(QStringLiteral("schema_name()"), {QStringLiteral("s")}, QStringLiteral("dbo"));
        // Failures are registered in the order the reads are tried, so only the third read gives
        // text.
        db.cat.fail(wholeRead, QStringLiteral("The SELECT permission was denied on the object 'sql_modules'"));
        db.cat.fail(QStringLiteral("select distinct routine_definition"),
                    QStringLiteral("Invalid object name 'information_schema.ROUTINES'."));
        db.cat.answer(QStringLiteral("select distinct object_definition"), {QStringLiteral("Object_Text")},
                      QStringLiteral("CREATE PROCEDURE dbo.[it's] AS SELECT 1"));
        EXPECT_EQ(s(MSSQLGetDBObjectDDL(QStringLiteral("PROCEDURE"), QStringLiteral("it's"), QString(), QString(),
                                        &db.q, nullptr, nullptr, QString())),
                  "CREATE PROCEDURE dbo.[it's] AS SELECT 1");
        const auto older = db.cat.statementsWith(QStringLiteral("information_schema.ROUTINES"));
        // Both older queries read information_schema.ROUTINES, so two entries mean that the first
        // failed and the second was sent.
        ASSERT_EQ(older.size(), 2);
        // The quote is doubled inside the literal, it's becoming 'it''s', and the schema is the
        // one that schema_name() gave.
        EXPECT_TRUE(older.at(1).sql.endsWith(QStringLiteral("where ROUTINE_NAME = 'it''s' AND ROUTINE_SCHEMA = 'dbo'")))
            << s(older.at(1).sql);
    }
    {
        // Every query fails: OBJECT_DEFINITION, without a DROP statement,
        // and a copy renamed in it.
        RecordedMSSQL db;
        // This statement contains SELECT as well, so its own answer has to win over the general
        // failure registered below.
        db.cat.answer(QStringLiteral("OBJECT_DEFINITION (OBJECT_ID("), {QStringLiteral("d")},
                      QStringLiteral("CREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 1 END"));
        db.cat.fail(QStringLiteral("SELECT"), QStringLiteral("The SELECT permission was denied"));
        TDBObjectScriptOptions drop;
        drop.IncludeDrop = true;
        // The source is dbo.f and the target dbo.g, so the name in the header changes while the
        // body stays. IncludeDrop is on, yet no DROP appears on this route.
        EXPECT_EQ(s(MSSQLObjectScript(QStringLiteral("FUNCTION"), QStringLiteral("dbo.g"), QStringLiteral("dbo"),
                                      QStringLiteral("dbo.f"), QStringLiteral("dbo"), QString(), &db.q, &drop, nullptr,
                                      QString())),
                  "CREATE FUNCTION dbo.g() RETURNS int AS BEGIN RETURN 1 END");
        EXPECT_EQ(db.cat.statementsWith(QStringLiteral("sys.sql_modules")).size(), 4);
        // The lookup must use the source name; dbo.g need not exist yet.
        EXPECT_EQ(s(db.cat.statementsWith(QStringLiteral("OBJECT_DEFINITION (")).at(0).sql),
                  "SELECT OBJECT_DEFINITION (OBJECT_ID(N'dbo.f'))");
    }
    {
        // A long function is read whole, never cut at 4,000 characters.
        QString body = QStringLiteral("CREATE FUNCTION dbo.long_one() RETURNS nvarchar(max) AS BEGIN RETURN N'");
        // Each turn adds 8 characters until at least 6000 are reached, and the closing 5 make it
        // at least 6005. The accented letters would also reveal a length counted in bytes.
        while (body.size() < 6000)
            body += QStringLiteral("Ünïcode ");
        body += QStringLiteral("' END");
        ASSERT_GT(body.size(), 6000);
        RecordedMSSQL db;
        db.cat.answer(wholeRead, {QStringLiteral("Object_Text")}, body);
        EXPECT_EQ(s(MSSQLObjectScript(QStringLiteral("FUNCTION"), QStringLiteral("dbo.long_one"), QStringLiteral("dbo"),
                                      QStringLiteral("dbo.long_one"), QStringLiteral("dbo"), QString(), &db.q, nullptr,
                                      nullptr, QString())),
                  s(body));
        // A single statement is enough when the first read succeeds: no length check and no
        // fallback may follow.
        EXPECT_EQ(db.cat.log().size(), 1);
        // The codes cover scalar, inline and multi-statement table functions, and the two CLR
        // kinds FS and FT.
        EXPECT_TRUE(db.cat.log().at(0).sql.contains(QStringLiteral("o.type IN ('FN', 'IF', 'TF', 'FS', 'FT')")));
    }
    {
        // Other types have no script; a view asked for as a table with
        // ViewAsTable is written as a table.
        RecordedMSSQL db;
        // No answers are registered, because an unsupported type yields an empty script.
        EXPECT_EQ(s(MSSQLObjectScript(QStringLiteral("TRIGGER"), QStringLiteral("dbo.t"), QStringLiteral("dbo"),
                                      QStringLiteral("dbo.t"), QStringLiteral("dbo"), QString(), &db.q, nullptr,
                                      nullptr, QString())),
                  "");
        TDBObjectScriptOptions asTable;
        asTable.ViewAsTable = asTable.CreateTable = true;
        // With an empty terminator the closing parenthesis is followed directly by CRLF, and the
        // column text is taken over as passed in.
        EXPECT_EQ(s(MSSQLObjectScript(QStringLiteral("VIEW"), QStringLiteral("dbo.v"), QStringLiteral("dbo"),
                                      QStringLiteral("dbo.v"), QStringLiteral("dbo"), QString(), &db.q, &asTable,
                                      nullptr, QStringLiteral("  x INT\r\n"))),
                  "-- Create table\r\nCREATE TABLE dbo.v (\r\n  x INT\r\n)\r\n");
    }
}

} // namespace
