/*
 * Checks how SQL Server names are quoted and split, how description statements and column type
 * text are written, and how column definitions are read. The text functions are mostly called
 * directly; the readers run on a TSQLConnection and TSQLQuery opened over a recorded catalogue.
 * There the version row steers the path: columns come from syscolumns on an old server, and from
 * sys.all_columns, after a lookup of the object id, on a newer one. The tests check the resulting
 * text and also which statements were sent or left out.
 */
#include "wzcommon/dialects/wzUtils_MSSQL.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/wzcommon/dialects/MSSQLRecordings.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

TEST(MSSQLNames, QuotingAndSplitting)
{
    // `single` tells whether the text is one name or a dotted path. Capitals, blanks and reserved
    // words call for brackets; plain lower case does not. `[a] or [b]` begins and ends with a
    // bracket but is not a quoted name, since the `]` after a is not doubled, so it is quoted as a
    // whole: both `]` are doubled and an outer pair is added, giving `[[a]] or [b]]]`.
    const struct {
        const char *name;
        bool single;
        const char *expected;
    } cases[] = {
        {"orders", true, "orders"},           {"Orders", true, "[Orders]"},
        {"order", true, "[order]"},           {"my table", true, "[my table]"},
        {"[Orders]", true, "[Orders]"},       {"a]b", true, "[a]]b]"},
        {"[a] or [b]", true, "[[a]] or [b]]]"}, {"dbo.Orders", false, "dbo.[Orders]"},
        {"db1.dbo.orders", false, "db1.dbo.orders"}, {"[my table]", false, "[my table]"},
        {"", false, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(MSSQLQuoteDBObjectName(QString::fromUtf8(c.name), QString(), c.single)), c.expected) << c.name;

    QString object, schema, database;
    MSSQLSplitObjectName(QStringLiteral("dbo.orders"), QStringLiteral("dbo"), nullptr, false, object, schema, database);
    EXPECT_EQ(s(object), "orders");
    EXPECT_EQ(s(schema), "dbo");
    // All three parts come from the path, and the brackets are taken off, so the schema is
    // returned as the raw text `my schema`.
    MSSQLSplitObjectName(QStringLiteral("db1.[my schema].[t]"), QString(), nullptr, true, object, schema, database);
    EXPECT_EQ(s(object), "t");
    EXPECT_EQ(s(schema), "my schema");
    EXPECT_EQ(s(database), "db1");
}

TEST(MSSQLStatements, DescriptionStatements)
{
    // With both closing flags false the property is added. The schema is given, so it can be
    // written as a literal, and `it's` is doubled once. The two NULLs fill the column level, which
    // a table's description does not use.
    EXPECT_EQ(s(MSSQLTableCommentSQL(QString(), QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("it's"),
                                     QStringLiteral(";"), nullptr, false, false)),
              "EXECUTE sp_addextendedproperty\r\n  N'MS_Description'\r\n  ,N'it''s'\r\n  ,N'SCHEMA'\r\n  ,N's'\r\n"
              "  ,N'TABLE'\r\n  ,N't'\r\n  ,NULL\r\n  ,NULL;");
    // Without a schema or a connection the caller's default schema is taken
    // when the statement runs: a procedure takes no function call, so it goes
    // through a variable of a batch of its own, the statement a literal whose
    // quotes are doubled once more.
    EXPECT_EQ(s(MSSQLTableCommentSQL(QString(), QStringLiteral("[t]"), QString(), QStringLiteral("x"),
                                     QStringLiteral(";"), nullptr, true, false)),
              "EXECUTE sp_executesql N'DECLARE @schema_name sysname;\r\nSET @schema_name = SCHEMA_NAME();\r\n"
              "EXECUTE sp_dropextendedproperty\r\n  N''MS_Description''\r\n  ,N''SCHEMA''\r\n  ,@schema_name\r\n"
              "  ,N''TABLE''\r\n  ,N''t''\r\n  ,NULL\r\n  ,NULL';");
    // Quotes are doubled twice here, once for the inner literal and once for the outer one: `it's`
    // becomes `it''s`, then `it''''s`. The three quotes after c are the doubled inner quote and
    // the end of the outer literal. GO stays outside that literal, because it is a batch separator
    // for client tools and the server could not run it.
    EXPECT_EQ(s(MSSQLColumnCommentSQL(QStringLiteral("[o'brien]"), QString(), QString(), QStringLiteral("c"),
                                      QStringLiteral("it's"), QStringLiteral("\r\nGO"), nullptr, false, false)),
              "EXECUTE sp_executesql N'DECLARE @schema_name sysname;\r\nSET @schema_name = SCHEMA_NAME();\r\n"
              "EXECUTE sp_addextendedproperty\r\n  N''MS_Description''\r\n  ,N''it''''s''\r\n  ,N''SCHEMA''\r\n"
              "  ,@schema_name\r\n  ,N''TABLE''\r\n  ,N''o''''brien''\r\n  ,N''COLUMN''\r\n  ,N''c'''\r\nGO");
    // The schema is taken from the path `s.t`, so neither the variable nor the wrapping batch is
    // needed. The second closing flag selects the update procedure.
    EXPECT_EQ(s(MSSQLColumnCommentSQL(QStringLiteral("s.t"), QString(), QString(), QStringLiteral("my col"),
                                      QStringLiteral("c"), QStringLiteral("\r\nGO"), nullptr, false, true)),
              "EXECUTE sp_updateextendedproperty\r\n  N'MS_Description'\r\n  ,N'c'\r\n  ,N'SCHEMA'\r\n  ,N's'\r\n"
              "  ,N'TABLE'\r\n  ,N't'\r\n  ,N'COLUMN'\r\n  ,N'my col'\r\nGO");
    // The connection's schema is written as a literal too.
    RecordedCatalogue cat;
    // Recorded with trailing blanks, which have to be gone from the literal expected below, where
    // the quote is doubled as well.
    cat.answer(QStringLiteral("schema_name()"), {QStringLiteral("s")}, QStringLiteral("o'brien  "));
    TSQLConnection conn;
    openRecordedConnection(conn, cat, ddMSSQL, grwADO);
    TSQLQuery query;
    query.SetConnection(&conn);
    EXPECT_TRUE(MSSQLTableCommentSQL(QString(), QStringLiteral("t"), QString(), QStringLiteral("x"), QString(), &query,
                                     false, false)
                    .contains(QStringLiteral("  ,N'o''brien'\r\n")));
}

TEST(MSSQLColumnTypeText, SizesAndClauses)
{
    // Length, scale and precision are given as the catalogue reports them. The nvarchar length is
    // in bytes, two for each character, so 100 gives NVARCHAR(50); -1 stands for MAX. The default
    // `((0))` loses one pair of parentheses. For datetime2 and time the scale is the number of
    // fractional digits and is returned as Size, with Scale left at -1. A computed column drops
    // both its type and its NOT NULL.
    const struct {
        const char *type, *defaultValue, *computed;
        bool persisted;
        const char *length, *scale, *precision, *collation;
        bool notNull;
        const char *identity, *expected;
        int size, scaleOut;
    } cases[] = {
        {"varchar", "", "", false, "-1", "0", "0", "", false, "", "VARCHAR(MAX)", -1, -1},
        {"nvarchar", "", "", false, "100", "0", "0", "Latin1_General_CI_AS", true, "",
         "NVARCHAR(50) COLLATE Latin1_General_CI_AS NOT NULL", 50, -1},
        {"decimal", "((0))", "", false, "9", "2", "10", "", false, "", "DECIMAL(10, 2) DEFAULT (0)", 10, 2},
        {"int", "", "", false, "4", "0", "10", "", true, "IDENTITY", "INT IDENTITY(1, 1) NOT NULL", -1, -1},
        {"int", "", "([a]*(2))", true, "4", "0", "10", "", true, "", "AS ([a]*(2)) PERSISTED", -1, -1},
        {"datetime2", "", "", false, "8", "3", "27", "", false, "", "DATETIME2(3)", 3, -1},
        // NUMERIC and TIME keep their precision and scale as DECIMAL and
        // DATETIME2 do: bare, the server takes NUMERIC(18, 0) and TIME(7).
        {"numeric", "", "", false, "9", "2", "10", "", false, "", "NUMERIC(10, 2)", 10, 2},
        {"numeric", "", "", false, "9", "0", "18", "", false, "", "NUMERIC(18, 0)", 18, 0},
        {"time", "", "", false, "4", "0", "8", "", false, "", "TIME(0)", 0, -1},
        {"time", "", "", false, "5", "3", "12", "", false, "", "TIME(3)", 3, -1},
    };
    for (const auto &c : cases) {
        // A new list for each case, so the count of one below shows that a call adds exactly one
        // definition.
        TwzColDefs defs;
        // The increment and start text goes into each call, but it shows up just in the row whose
        // identity field is set.
        EXPECT_EQ(s(MSSQLColumnTypeText(QStringLiteral("c"), QString::fromUtf8(c.type), QString::fromUtf8(c.defaultValue),
                                        QString::fromUtf8(c.computed), c.persisted, QString::fromUtf8(c.length),
                                        QString::fromUtf8(c.scale), QString::fromUtf8(c.precision),
                                        QString::fromUtf8(c.collation), c.notNull, QString::fromUtf8(c.identity),
                                        QStringLiteral("INCREMENT = 1, START = 1"), QStringLiteral("note"), &defs,
                                        false)),
                  c.expected);
        ASSERT_EQ(defs.Count(), 1);
        EXPECT_EQ(defs.Items(0)->Size(), c.size) << c.expected;
        EXPECT_EQ(defs.Items(0)->Scale(), c.scaleOut) << c.expected;
        EXPECT_EQ(s(defs.Items(0)->Comment()), "note");
    }
    // With the last flag on, the type is left out and the clauses alone are returned. The
    // definition list is optional, as the null pointer shows.
    EXPECT_EQ(s(MSSQLColumnTypeText(QString(), QStringLiteral("varchar"), QStringLiteral("('x')"), QString(), false,
                                    QStringLiteral("10"), QString(), QString(), QString(), true, QString(), QString(),
                                    QString(), nullptr, true)),
              "DEFAULT 'x' NOT NULL");
}

// A reference to the shared list, so rows recorded here keep the same field order as those in the
// recordings header.
const QStringList &kMSSQLNameColumns = kMSSQLColumnDefColumns;

// A fragment of the version query; the catalogue matches recorded answers to statements by such
// fragments.
const QString kVersionColumnsKey = QStringLiteral("SELECT @@Version");
const QStringList kVersionColumns = {QStringLiteral("version"), QStringLiteral("MajorVersion"),
                                     QStringLiteral("ProductLevel"), QStringLiteral("Edition"),
                                     QStringLiteral("ProductVersion")};

TEST(MSSQLRecorded, ServerFacts)
{
    // Fields are separated by tabs, and `\N` is a NULL. In the third row MajorVersion is NULL, so
    // the year is 0, yet the server still counts as later because ProductVersion begins with 17.
    // When that is NULL too, the answer is no.
    const struct {
        const char *row;
        int year;
        bool later;
    } cases[] = {
        {"Microsoft SQL Server 2000\t2000\tSP4\tStandard\t8.00.2039", 2000, false},
        {"Microsoft SQL Server 2019\t2019\tRTM\tDeveloper\t15.0.2000.5", 2019, true},
        {"Microsoft SQL Server 2025\t\\N\tRTM\tDeveloper\t17.0.100.1", 0, true},
        {"Unknown\t\\N\t\\N\t\\N\t\\N", 0, false},
    };
    for (const auto &c : cases) {
        RecordedCatalogue cat;
        cat.answer(kVersionColumnsKey, kVersionColumns, QString::fromUtf8(c.row));
        TSQLConnection conn;
        openRecordedConnection(conn, cat, ddMSSQL, grwADO);
        TSQLQuery q;
        q.SetConnection(&conn);
        EXPECT_EQ(MSSQLGetServerMajorVersion(&q), c.year) << c.row;
        EXPECT_EQ(MSSQLIs2005OrLater(&q), c.later) << c.row;
        // Expected to be false for each recorded version, the later ones included.
        EXPECT_FALSE(MSSQLHasInformationSchema(&q));
    }
}

// Gives each test its own catalogue, connection and query. A test calls open() first with the
// version row that should steer the reader, and may go on recording answers afterwards, since the
// connection reads from the same catalogue.
class MSSQLColumns : public testing::Test {
protected:
    // Declared first and so destroyed last: the query points to the connection, and the connection
    // reads from this catalogue.
    RecordedCatalogue catalogue;
    TSQLConnection conn;
    TSQLQuery query;

    void open(const QString &versionRow)
    {
        // Recorded before the connection is opened, so the version is known by the time anything
        // can ask for it.
        catalogue.answer(kVersionColumnsKey, kVersionColumns, versionRow);
        openRecordedConnection(conn, catalogue, ddMSSQL, grwADO);
        query.SetConnection(&conn);
    }
};

TEST_F(MSSQLColumns, OldServerReadsTheLegacyCatalogue)
{
    open(QStringLiteral("Microsoft SQL Server 2000\t2000\tSP4\tStandard\t8.00.2039"));
    // The fields follow kMSSQLColumnDefColumns. Both rows carry a seed and an increment of 1, but
    // IDENTITY_SOURCE is NULL, so no IDENTITY clause may appear. The collation has trailing blanks
    // that must not reach the script.
    catalogue.answer(QStringLiteral("FROM syscolumns c"), kMSSQLNameColumns,
                     QStringLiteral("1\tid\tint\t4\t10\t0\t\\N\t\\N\t\\N\t0\t\\N\t0\t\\N\t1\t1\n"
                                    "2\tName\tnvarchar\t100\t0\t0\tthe name\t('x')\t\\N\t0\tLatin1_General_CI_AS  \t1\t\\N\t1\t1\n"));
    TwzColDefs defs;
    EXPECT_EQ(s(MSSQLGetColumnDefs(&query, QStringLiteral("[Orders]"), QStringLiteral("dbo"), &defs)),
              "  id INT NOT NULL,\r\n  [Name] NVARCHAR(50) COLLATE Latin1_General_CI_AS DEFAULT 'x'\r\n");
    const auto sent = catalogue.statementsWith(QStringLiteral("FROM syscolumns c"));
    ASSERT_EQ(sent.size(), 1);
    // Persisted computed columns do not exist on this server version, so the query supplies a
    // constant 0 and the result keeps the same columns as the newer one.
    EXPECT_TRUE(sent[0].sql.contains(QStringLiteral("0 as is_persisted")));
    // The brackets of `[Orders]` are gone, while its capital letter is kept.
    EXPECT_TRUE(sent[0].sql.endsWith(QStringLiteral("o.name = 'Orders' and u.name = 'dbo' ORDER BY 1")));
    EXPECT_TRUE(catalogue.statementsWith(QStringLiteral("sys.all_columns")).isEmpty());
    EXPECT_EQ(s(defs.Items(1)->Comment()), "the name");
    EXPECT_EQ(s(defs.Items(1)->DefaultValue()), "'x'");
}

TEST_F(MSSQLColumns, NewServerReadsTheSysViews)
{
    open(QStringLiteral("Microsoft SQL Server 2019\t2019\tRTM\tDeveloper\t15.0.2000.5"));
    // The newer path takes two steps: this lookup turns the name into an object id, and the column
    // query then filters on that id.
    catalogue.answer(QStringLiteral("SELECT o.object_id"), {QStringLiteral("object_id")}, QStringLiteral("245575913"));
    catalogue.answer(QStringLiteral("sys.all_columns"), kMSSQLNameColumns,
                     QStringLiteral("1\tid\tint\t4\t10\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t0\tIDENTITY\t1\t1\n"
                                    "2\tnote\tvarchar\t-1\t0\t0\t\\N\t\\N\t\\N\t\\N\tLatin1_General_CI_AS\t1\t\\N\t0\t0\n"
                                    "3\ttotal\tint\t4\t10\t0\t\\N\t\\N\t([id]*(2))\t1\t\\N\t1\t\\N\t0\t0\n"));
    TwzColDefs defs;
    // Row 1 becomes IDENTITY(1, 1) from its seed and increment. Row 2 has length -1, hence MAX.
    // Row 3 is computed, so its recorded type int is dropped and the expression stands in its
    // place.
    EXPECT_EQ(s(MSSQLGetColumnDefs(&query, QStringLiteral("t'x"), QString(), &defs)),
              "  id INT IDENTITY(1, 1) NOT NULL,\r\n  note VARCHAR(MAX) COLLATE Latin1_General_CI_AS,\r\n"
              "  total AS ([id]*(2)) PERSISTED\r\n");
    EXPECT_TRUE(catalogue.statementsWith(QStringLiteral("FROM syscolumns")).isEmpty());
    // No schema was passed, so the statement ends after the name test, without a condition on the
    // schema.
    EXPECT_TRUE(catalogue.statementsWith(QStringLiteral("SELECT o.object_id"))[0].sql.endsWith(
        QStringLiteral("WHERE o.name = 't''x' ")));
    EXPECT_TRUE(catalogue.statementsWith(QStringLiteral("sys.all_columns"))[0].sql.contains(
        QStringLiteral("WHERE c.object_id = 245575913 ORDER BY 1")));
    EXPECT_EQ(s(defs.Items(0)->IdentityType()), "IDENTITY");
    EXPECT_TRUE(defs.Items(2)->ComputedStored());
}

TEST_F(MSSQLColumns, UnknownVersionFallsBackOnTheServersOwnMessage)
{
    open(QStringLiteral("Unknown\t\\N\t\\N\t\\N\t\\N"));
    // With the version unknown, the legacy query is tried first. sysproperties is gone from
    // servers later than 2000, so this exact error reveals a newer server, and the reader moves on
    // to the sys views.
    catalogue.fail(QStringLiteral("FROM syscolumns c"), QStringLiteral("Invalid object name 'sysproperties'."));
    catalogue.answer(QStringLiteral("SELECT o.object_id"), {QStringLiteral("object_id")}, QStringLiteral("77"));
    catalogue.answer(QStringLiteral("sys.all_columns"), kMSSQLNameColumns,
                     QStringLiteral("1\tid\tint\t4\t10\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t0\t\\N\t0\t0\n"));
    EXPECT_EQ(s(MSSQLGetColumnDefs(&query, QStringLiteral("t"), QString(), nullptr)), "  id INT NOT NULL\r\n");

    // A translated message is another failure: the reading gives nothing.
    RecordedCatalogue translated;
    translated.answer(kVersionColumnsKey, kVersionColumns, QStringLiteral("Unknown\t\\N\t\\N\t\\N\t\\N"));
    // The same error in German. The fallback recognises the English text, so here the reader
    // stops, returns an empty string and sends no query to sys.all_columns.
    translated.fail(QStringLiteral("FROM syscolumns c"), QStringLiteral("Ungültiger Objektname 'sysproperties'."));
    TSQLConnection cn;
    openRecordedConnection(cn, translated, ddMSSQL, grwADO);
    TSQLQuery q;
    q.SetConnection(&cn);
    EXPECT_EQ(s(MSSQLGetColumnDefs(&q, QStringLiteral("t"), QString(), nullptr)), "");
    EXPECT_TRUE(translated.statementsWith(QStringLiteral("sys.all_columns")).isEmpty());
    // An object id that is no whole number never reaches the column query.
    RecordedCatalogue odd;
    odd.answer(kVersionColumnsKey, kVersionColumns, QStringLiteral("x\t2019\tRTM\tDev\t15.0"));
    // The id is written into the column query as a bare number, without quotes, so any other text
    // would become part of the SQL. The reader has to check it and give up with an empty result.
    odd.answer(QStringLiteral("SELECT o.object_id"), {QStringLiteral("object_id")}, QStringLiteral("1 OR 1=1"));
    TSQLConnection cn2;
    openRecordedConnection(cn2, odd, ddMSSQL, grwADO);
    TSQLQuery q2;
    q2.SetConnection(&cn2);
    EXPECT_EQ(s(MSSQLGetColumnDefs(&q2, QStringLiteral("t"), QString(), nullptr)), "");
    EXPECT_TRUE(odd.statementsWith(QStringLiteral("sys.all_columns")).isEmpty());
}

} // namespace
