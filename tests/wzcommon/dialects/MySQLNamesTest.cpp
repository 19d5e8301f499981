/*
 * Checks how MySQL and MariaDB names are split and quoted, and how comment, drop and column texts
 * are written from them. The plain tests pass values straight in, while the fixture tests go
 * through a query on a recorded connection whose answers are registered by SQL fragment. For
 * those, open() must run first, since it supplies the version answer and attaches the query.
 * Column reading then joins both halves: catalogue rows become definition text and, beside it,
 * entries in a TwzColDefs list.
 */
#include "wzcommon/dialects/wzUtils_MySQL.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/RecordedSqlDriver.h"
#include "tests/wzcommon/dialects/DialectTestSupport.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Without a query the split works on the text alone, so a name with no schema and no default
// leaves the schema empty.
TEST(MySQLNames, SplitKeepsLetterCaseAndUnquotes)
{
    // The default schema counts only when the name has no schema part. A dot inside backquotes
    // does not split, and a leading dot leaves .hidden as one whole name. Unquoting also undoes
    // doubled backquotes: `a``b` becomes a`b.
    const struct {
        const char *name;
        const char *defaultSchema;
        bool unquote;
        const char *object, *schema, *database;
    } cases[] = {
        {"shop.orders", "shop", false, "orders", "shop", ""},
        {"Shop.Orders", "", false, "Orders", "Shop", ""},
        {"`My Db`.`a.b`", "", false, "`a.b`", "`My Db`", ""},
        {"`My Db`.`a``b`", "", true, "a`b", "My Db", ""},
        {".hidden", "x", false, ".hidden", "x", ""},
        {"Orders", "", false, "Orders", "", ""},
    };
    for (const auto &c : cases) {
        QString object, schema, database;
        MySQLSplitObjectName(QString::fromUtf8(c.name), QString::fromUtf8(c.defaultSchema), nullptr, c.unquote,
                             object, schema, database);
        EXPECT_EQ(s(object), c.object) << c.name;
        EXPECT_EQ(s(schema), c.schema) << c.name;
        EXPECT_EQ(s(database), c.database) << c.name;
    }
}

TEST(MySQLNames, QuotingTable)
{
    // Plain lower-case names stay bare, while capitals, reserved words, a leading digit, blanks
    // and non-ASCII letters bring backquotes. Names already in backquotes, brackets or double
    // quotes are left alone. With singlePart the dot belongs to the name; without it the name is
    // split, and shop is put before a lone orders.
    const struct {
        const char *name;
        bool singlePart;
        const char *expected;
    } cases[] = {
        {"orders", true, "orders"},         {"Orders", true, "`Orders`"},
        {"order", true, "`order`"},         {"1st", true, "`1st`"},
        {"my table", true, "`my table`"},   {"a`b", true, "`a``b`"},
        {"`done`", true, "`done`"},         {"[x]", true, "[x]"},
        {"\"x\"", true, "\"x\""},           {"a$b", true, "a$b"},
        // "#" starts a comment and "." separates names.
        {"a#b", true, "`a#b`"},             {"a.b", true, "`a.b`"},
        {"Shop.Orders", false, "`Shop`.`Orders`"},
        {"orders", false, "shop.orders"},   {"", false, ""},
        {"\xD0\x98\xD0\xBC\xD1\x8F", true, "`\xD0\x98\xD0\xBC\xD1\x8F`"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(MySQLQuoteDBObjectName(QString::fromUtf8(c.name), QStringLiteral("shop"), c.singlePart)), c.expected)
            << c.name;
}

TEST(MySQLStatements, CommentsDropAndClauses)
{
    // A backslash is an escape character in MySQL strings, so it is doubled like the quote. Schema
    // and table are quoted separately, which leaves shop bare.
    EXPECT_EQ(s(MySQLTableCommentSQL(QString(), QStringLiteral("Orders"), QStringLiteral("shop"),
                                     QStringLiteral("it's a \\ path"), QStringLiteral(";"))),
              "ALTER TABLE shop.`Orders` COMMENT 'it''s a \\\\ path';");
    TDBObjectScriptOptions o;
    o.ExistenceClauses = true;
    // IncludeDrop is still off, so the other option alone gives no statement.
    EXPECT_EQ(s(MySQLDropStatement(QStringLiteral("t"), QStringLiteral("TABLE"), &o, QStringLiteral(";"))), "");
    o.IncludeDrop = true;
    o.DropCascade = true;
    // Neither ExistenceClauses nor DropCascade changes the DROP text.
    EXPECT_EQ(s(MySQLDropStatement(QStringLiteral("t"), QStringLiteral("TABLE"), &o, QStringLiteral(";"))),
              "DROP TABLE t;\r\n");
    // The same ExistenceClauses flag does show here; null options in the next check count as off.
    EXPECT_EQ(s(MySQLIfNotExistsClause(&o)), "IF NOT EXISTS ");
    EXPECT_EQ(s(MySQLIfNotExistsClause(nullptr)), "");
}

TEST(MySQLColumnTypeText, TextsAndColumnDefinitions)
{
    // A default loses its outer parentheses for decimal, (1.50) giving 1.50, and gains quotes for
    // varchar and enum. The recorded size is not always the one in the type text: int(11) records
    // its precision 10, varchar without a length records 255, and mediumtext records 0 in spite of
    // its length of 16777215.
    const struct {
        const char *sqlType, *columnType, *defaultValue, *computed;
        bool stored;
        const char *length, *scale, *precision;
        bool notNull;
        const char *identity, *expected;
        int size, scale2;
    } cases[] = {
        {"decimal", "decimal(10,0)", "", "", false, "", "0", "10", false, "", "decimal(10,0)", 10, 0},
        {"decimal", "decimal(10,2)", "(1.50)", "", false, "", "2", "10", true, "", "decimal(10,2) NOT NULL DEFAULT 1.50", 10, 2},
        {"varchar", "varchar", "", "", false, "", "", "", false, "", "varchar", 255, 0},
        {"varchar", "varchar(40)", "It's", "", false, "40", "", "", false, "", "varchar(40) DEFAULT 'It''s'", 40, 0},
        {"int", "int(11)", "", "`a` + 1", false, "", "0", "10", false, "", "int(11) GENERATED ALWAYS AS (`a` + 1)", 10, 0},
        {"int", "int(11)", "", "`a` + 1", true, "", "0", "10", false, "", "int(11) GENERATED ALWAYS AS (`a` + 1) STORED", 10, 0},
        {"int", "int(11)", "", "", false, "", "0", "10", true, "auto_increment", "int(11) NOT NULL auto_increment", 10, 0},
        {"enum", "enum('A','B')", "A", "", false, "1", "", "", false, "", "enum('A','B') DEFAULT 'A'", 1, 0},
        {"mediumtext", "mediumtext", "", "", false, "16777215", "", "", false, "", "mediumtext", 0, 0},
    };
    for (const auto &c : cases) {
        TwzColDefs defs;
        // Neither the column name "c" nor START = 7 appears in the result: the text begins at the
        // type, and the start value has no place in a column clause.
        EXPECT_EQ(s(MySQLColumnTypeText(QStringLiteral("c"), QString::fromUtf8(c.sqlType), QString::fromUtf8(c.columnType),
                                        QString::fromUtf8(c.defaultValue), QString(), QString::fromUtf8(c.computed),
                                        c.stored, QString::fromUtf8(c.length), QString::fromUtf8(c.scale),
                                        QString::fromUtf8(c.precision), c.notNull, QString(), false, QString(),
                                        QString(), QString::fromUtf8(c.identity), QStringLiteral("START = 7"), &defs,
                                        false, false)),
                  c.expected);
        // Each call adds one entry, and the list must hold it before Items(0) is read.
        ASSERT_EQ(defs.Count(), 1);
        EXPECT_EQ(defs.Items(0)->Size(), c.size) << c.columnType;
        EXPECT_EQ(defs.Items(0)->Scale(), c.scale2) << c.columnType;
    }
    // Clauses only, as a cross-dialect caller asks for them.
    EXPECT_EQ(s(MySQLColumnTypeText(QString(), QStringLiteral("varchar"), QString(), QStringLiteral("x"), QString(),
                                    QString(), false, QString(), QString(), QString(), true, QStringLiteral("it's"),
                                    true, QStringLiteral("utf8mb4"), QStringLiteral("utf8mb4_bin"), QString(), QString(),
                                    nullptr, false, true)),
              "CHARACTER SET utf8mb4 NOT NULL DEFAULT 'x' COMMENT 'it''s' COLLATE utf8mb4_bin");
}

// Members are destroyed in reverse order, so the query goes before its connection, and the
// connection before the catalogue it was opened on.
class MySQLRecorded : public testing::Test {
protected:
    RecordedCatalogue catalogue;
    TSQLConnection conn;
    TSQLQuery query;

    // Registers the version before connecting. Tests add their further answers after this call,
    // before the function that needs them.
    void open(const QString &version)
    {
        catalogue.answer(QStringLiteral("select version()"), {QStringLiteral("version()")}, version);
        openRecordedConnection(conn, catalogue, ddMYSQL);
        query.SetConnection(&conn);
    }
};

TEST_F(MySQLRecorded, VersionDatabaseAndInformationSchema)
{
    // The trailing blanks here and in the database name must be trimmed from the results.
    open(QStringLiteral("10.11.6-MariaDB-0+deb12u1  "));
    catalogue.answer(QStringLiteral("select database()"), {QStringLiteral("database()")}, QStringLiteral("shop  "));
    // A failed read has to count as "no information schema" and not reach the caller as an error.
    catalogue.fail(QStringLiteral("INFORMATION_SCHEMA.TABLES"), QStringLiteral("Unknown database 'INFORMATION_SCHEMA'"));
    EXPECT_EQ(s(MySQLGetVersionText(&query)), "10.11.6-MariaDB-0+deb12u1");
    EXPECT_EQ(MySQLGetServerMajorVersion(&query), 10);
    EXPECT_EQ(s(MySQLGetCurrentDatabase(&query)), "shop");
    EXPECT_FALSE(MySQLHasInformationSchema(&query));
    QString object, schema, database;
    // With a query at hand and no default given, the missing schema is filled from select
    // database().
    MySQLSplitObjectName(QStringLiteral("orders"), QString(), &query, false, object, schema, database);
    EXPECT_EQ(s(schema), "shop");
    EXPECT_FALSE(query.Active());
    // The major version is the number before the first dot, 8 for 8.0.36. Text that does not start
    // with a number gives 0.
    for (const auto &[text, major] : {std::pair{"8.0.36", 8}, {"", 0}, {"eight", 0}, {"x.1", 0}}) {
        RecordedCatalogue cat;
        cat.answer(QStringLiteral("select version()"), {QStringLiteral("v")}, QString::fromUtf8(text));
        TSQLConnection cn;
        openRecordedConnection(cn, cat, ddMYSQL);
        TSQLQuery q;
        q.SetConnection(&cn);
        EXPECT_EQ(MySQLGetServerMajorVersion(&q), major) << text;
    }
}

// The order matters: the tab-separated rows below fill these 17 columns by position. FIELD_TYPE
// has the bare type and DATA_TYPE the full one, such as varchar and varchar(40).
const QStringList kMySQLNameColumns = {
    QStringLiteral("FIELD_POSITION"),  QStringLiteral("FIELD_NAME"),     QStringLiteral("FIELD_TYPE"),
    QStringLiteral("CHARACT_LENGTH"),  QStringLiteral("FIELD_PRECISION"), QStringLiteral("FIELD_SCALE"),
    QStringLiteral("is_nullable"),     QStringLiteral("DEFAULT_SOURCE"), QStringLiteral("DATA_TYPE"),
    QStringLiteral("COLUMN_COMMENT"),  QStringLiteral("CHARACTER_SET_NAME"), QStringLiteral("COLLATION_NAME"),
    QStringLiteral("COLUMN_KEY"),      QStringLiteral("EXTRA"),          QStringLiteral("GENERATION_EXPRESSION"),
    QStringLiteral("IDENTITY_START"),  QStringLiteral("SERVER_VERSION")};

// MySQL 8 reports text defaults without quotes and marks expressions with DEFAULT_GENERATED in
// EXTRA, so the writer has to decide between quotes, parentheses and neither.
TEST_F(MySQLRecorded, MySQL8DefaultForms)
{
    open(QStringLiteral("8.0.36"));
    // The name as given finds no rows, which makes the reader try again in lower case.
    catalogue.answer(QStringLiteral("c.table_name = 'Orders'"), kMySQLNameColumns);
    // It's is a literal and gets quotes, uuid() is an expression and gets parentheses, and
    // CURRENT_TIMESTAMP needs neither. The marker DEFAULT_GENERATED is left out of the text, while
    // the "on update" part after it is kept.
    catalogue.answer(
        QStringLiteral("c.table_name = 'orders'"), kMySQLNameColumns,
        QStringLiteral(
            "1\tid\tint\t\\N\t10\t0\tNO\t\\N\tint\t\t\\N\t\\N\tPRI\tauto_increment\t\t42\t8.0.36\n"
            "2\tname\tvarchar\t40\t\\N\t\\N\tYES\tIt's\tvarchar(40)\tthe 'name'\tutf8mb4\tutf8mb4_0900_ai_ci\t\t\t\t42\t8.0.36\n"
            "3\tmade\ttimestamp\t\\N\t\\N\t\\N\tYES\tCURRENT_TIMESTAMP\ttimestamp\t\t\\N\t\\N\t\tDEFAULT_GENERATED on update CURRENT_TIMESTAMP\t\t42\t8.0.36\n"
            "4\ttoken\tvarchar\t36\t\\N\t\\N\tYES\tuuid()\tvarchar(36)\t\tutf8mb4\tutf8mb4_0900_ai_ci\t\tDEFAULT_GENERATED\t\t42\t8.0.36\n"
            "5\tkind\tenum\t1\t\\N\t\\N\tNO\tA\tenum('A','b')\t\tutf8mb4\tutf8mb4_0900_ai_ci\t\t\t\t42\t8.0.36\n"
            "6\ttwice\tint\t\\N\t10\t0\tYES\t\\N\tint\t\t\\N\t\\N\t\tVIRTUAL GENERATED\t(`id` * 2)\t42\t8.0.36\n"));
    TwzColDefs defs;
    // Null options leave the comment of "name" out of the text, though the list still receives it.
    const QString text = MySQLGetColumnDefs(&query, QStringLiteral("Orders"), QStringLiteral("shop"), QString(),
                                            QString(), nullptr, false, &defs);
    EXPECT_EQ(s(text),
              "  id int NOT NULL auto_increment,\r\n"
              "  name varchar(40) CHARACTER SET utf8mb4 DEFAULT 'It''s' COLLATE utf8mb4_0900_ai_ci,\r\n"
              "  made timestamp DEFAULT CURRENT_TIMESTAMP on update CURRENT_TIMESTAMP,\r\n"
              "  token varchar(36) CHARACTER SET utf8mb4 DEFAULT (uuid()) COLLATE utf8mb4_0900_ai_ci,\r\n"
              "  kind enum('A','b') CHARACTER SET utf8mb4 NOT NULL DEFAULT 'A' COLLATE utf8mb4_0900_ai_ci,\r\n"
              "  twice int GENERATED ALWAYS AS (`id` * 2)\r\n");
    ASSERT_EQ(defs.Count(), 6);
    EXPECT_EQ(s(defs.Items(0)->IdentityParams()), "START = 42");
    EXPECT_EQ(s(defs.Items(1)->Comment()), "the 'name'");
    // The list keeps the default as the server gave it; only the text has the quoted form 'It''s'.
    EXPECT_EQ(s(defs.Items(1)->DefaultValue()), "It's");
    // VIRTUAL GENERATED in EXTRA means not stored, and so the text has no STORED either.
    EXPECT_FALSE(defs.Items(5)->ComputedStored());
    const auto sent = catalogue.statementsWith(QStringLiteral("information_schema.COLUMNS"));
    // One statement for Orders and one for orders, the latter sent only because the first was
    // empty.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].sql.contains(QStringLiteral("c.table_name = 'Orders' AND c.table_schema = 'shop' ORDER BY 1")));
}

// Both special characters must be escaped. With the quote alone doubled, t\' would become t\'',
// where the backslash escapes the first quote and the second ends the literal early.
TEST_F(MySQLRecorded, HostileNamesStayInsideTheirLiterals)
{
    open(QStringLiteral("10.11.6-MariaDB"));
    // An empty result for every column read, so the text expected below is empty as well.
    catalogue.answer(QStringLiteral("information_schema.COLUMNS"), kMySQLNameColumns);
    catalogue.answer(QStringLiteral("TABLE_COMMENT"), {QStringLiteral("TABLE_COMMENT")}, QStringLiteral("x"));
    EXPECT_EQ(s(MySQLGetColumnDefs(&query, QStringLiteral("t\\' OR 1=1 -- "), QStringLiteral("s"), QString(), QString(),
                                   nullptr, false, nullptr)),
              "");
    const auto sent = catalogue.statementsWith(QStringLiteral("information_schema.COLUMNS"));
    // Guards sent[0] and leaves the count open, since an empty first read can be followed by a
    // lower-case one.
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent[0].sql.contains(QStringLiteral("c.table_name = 't\\\\'' OR 1=1 -- '")));
    EXPECT_EQ(s(MySQLGetTableComment(QString(), QStringLiteral("a'b"), QStringLiteral("s"), &query)), "x");
    // Schema and table stand in separate literals, and a'b is written as 'a''b' at the very end,
    // so nothing of the name runs on behind it.
    EXPECT_TRUE(catalogue.statementsWith(QStringLiteral("TABLE_COMMENT"))[0].sql.endsWith(
        QStringLiteral("c.TABLE_SCHEMA = 's' AND c.TABLE_NAME = 'a''b'")));
}

} // namespace
