// MySQL constraint statements and object scripts on recorded catalogue rows:
// the MySQL 8 forms of the catalogue (its check constraints, no routine
// table), the inline and ALTER TABLE forms, generated names of copies and
// the script's option rules.

#include "wzcommon/dialects/wzMySQLConstraints.h"
#include "wzcommon/dialects/wzMySQLScripts.h"

#include "platform/rtl/StringList.h"
#include "tests/wzcommon/dialects/RecordedQuery.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Runs both makers over the same inputs, since they differ in what they keep. For Price$Total one
// gives tprice$total, adding a t and keeping the dollar sign, the other pricestotal. For
// pay#roll.x the first changes nothing and the second writes underscores.
TEST(MySQLScriptTexts, IdentifierMakers)
{
    // The last row holds a letter outside ASCII: the first maker replaces it by one underscore,
    // the second keeps it. A leading digit or a reserved word gets the t prefix from the first
    // maker only.
    const struct {
        const char *text, *made, *identifier;
    } cases[] = {{"Order Items", "torder_items", "order_items"},
                 {"Price$Total", "tprice$total", "pricestotal"},
                 {"2020_sales", "t2020_sales", "2020_sales"},
                 {"select", "tselect", "select"},
                 {"pay#roll.x", "pay#roll.x", "pay_roll_x"},
                 {"naïve", "na_ve", "naïve"}};
    for (const auto &c : cases) {
        EXPECT_EQ(s(MySQLMakeIdentifier(QString::fromUtf8(c.text))), c.made) << c.text;
        EXPECT_EQ(s(MySQLNameToIdentifier(QString::fromUtf8(c.text))), c.identifier) << c.text;
    }
}

// shop.t on a server of the given version: a composite primary key, a
// two-column foreign key with CASCADE on delete, a server-named one with
// CASCADE on update, a named and a server-named check, a unique constraint.
struct ConstraintServer : RecordedQuery {
    // Each answer is tied to a fragment of the SQL it responds to, so rewording a catalogue query
    // in the generator can leave it without its rows. The version string is the only thing a test
    // varies, and it decides whether check constraints are asked for at all.
    explicit ConstraintServer(const char *version) : RecordedQuery(ddMYSQL)
    {
        cat.answer(QStringLiteral("select version()"), {QStringLiteral("version")}, QString::fromUtf8(version));
        // Primary and unique keys are read with the same column layout, one row for each key
        // column.
        const QStringList keyColumns = {QStringLiteral("CONSTRAINT_NAME"), QStringLiteral("TABLE_SCHEMA"),
                                        QStringLiteral("TABLE_NAME"), QStringLiteral("ordinal_position"),
                                        QStringLiteral("column_name")};
        // Two rows with ordinals 1 and 2 make up one key, written as (a, b).
        cat.answer(QStringLiteral("constraint_type = 'PRIMARY KEY'"), keyColumns,
                   QStringLiteral("PRIMARY\tshop\tt\t1\ta\nPRIMARY\tshop\tt\t2\tb\n"));
        cat.answer(QStringLiteral("constraint_type = 'UNIQUE'"), keyColumns,
                   QStringLiteral("uq_ab\tshop\tt\t1\ta\nuq_ab\tshop\tt\t2\tb\n"));
        // The update rule stands before the delete rule in each row. For fk_parent that means
        // RESTRICT on update and CASCADE on delete, and for t_ibfk_1 the reverse. The two
        // fk_parent rows pair a with x and b with y.
        cat.answer(QStringLiteral("referential_constraints"),
                   {QStringLiteral("constraint_name"), QStringLiteral("constraint_schema"), QStringLiteral("table_name"),
                    QStringLiteral("ORDINAL_POSITION"), QStringLiteral("referenced_schema"),
                    QStringLiteral("referenced_table_name"), QStringLiteral("UPDATE_RULE"),
                    QStringLiteral("DELETE_RULE"), QStringLiteral("column_name"),
                    QStringLiteral("REFERENCED_COLUMN_NAME")},
                   QStringLiteral("fk_parent\tshop\tt\t1\tshop\tparent\tRESTRICT\tCASCADE\ta\tx\n"
                                  "fk_parent\tshop\tt\t2\tshop\tparent\tRESTRICT\tCASCADE\tb\ty\n"
                                  "t_ibfk_1\tshop\tt\t1\tshop\tother\tCASCADE\tRESTRICT\tc\tid\n"));
        // The clauses already carry parentheses, which explains the doubled ones in the expected
        // statements, such as CHECK ((c > 0)).
        cat.answer(QStringLiteral("check_constraints"),
                   {QStringLiteral("CONSTRAINT_NAME"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                    QStringLiteral("CHECK_CLAUSE")},
                   QStringLiteral("ck_positive\tshop\tt\t(c > 0)\nt_chk_1\tshop\tt\t(b < 10)\n"));
    }
};

// Asks for all four kinds of constraint of shop.t in one call. A target other than t turns the
// result into text for a copy, while the rows are still read for t. The inline form also gets an
// indent of two spaces.
QString allConstraints(ConstraintServer &db, const QString &target, bool inlineForm, TDBConstraintAttrs &records)
{
    return MySQLGetConstraintDDL(&db.q, QStringLiteral("t"), QStringLiteral("shop"), target, QStringLiteral("shop"),
                                 inlineForm ? QStringLiteral("  ") : QString(), QStringLiteral(";"), true, true, true,
                                 true, inlineForm, true, records);
}

// Statements come as primary key, foreign keys, checks and unique constraints. Names the server
// made up, t_ibfk_1 and t_chk_1, are left out so that the server can choose again. A RESTRICT rule
// is not written either: fk_parent shows only its ON DELETE CASCADE.
TEST(MySQLConstraints, StatementsOfEveryKind)
{
    ConstraintServer db("8.0.36");
    TDBConstraintAttrs records;
    EXPECT_EQ(s(allConstraints(db, QStringLiteral("t"), false, records)),
              "ALTER TABLE shop.t\r\n  ADD PRIMARY KEY (a, b);\r\n"
              "ALTER TABLE shop.t\r\n  ADD CONSTRAINT fk_parent\r\n  FOREIGN KEY (a, b) REFERENCES shop.parent (x, y) "
              "ON DELETE CASCADE;\r\n"
              "ALTER TABLE shop.t\r\n  ADD FOREIGN KEY (c) REFERENCES shop.other (id) ON UPDATE CASCADE;\r\n"
              "ALTER TABLE shop.t\r\n  ADD CONSTRAINT ck_positive\r\n  CHECK ((c > 0));\r\n"
              "ALTER TABLE shop.t\r\n  ADD CHECK ((b < 10));\r\n"
              "ALTER TABLE shop.t\r\n  ADD CONSTRAINT uq_ab\r\n  UNIQUE (a, b);\r\n");
    // One record stands for a constraint, not for a catalogue row: the nine recorded rows give one
    // primary key, two foreign keys, two checks and one unique constraint. Their order is that of
    // the statements.
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(s(records[0].ConstraintName), "PRIMARY");
    EXPECT_EQ(s(records[0].Columns), "a, b");
    EXPECT_EQ(s(records[1].ConstraintName), "fk_parent");
    EXPECT_EQ(s(records[1].FKRefTable), "shop.parent");
    EXPECT_EQ(s(records[1].FKRefColumns), "x, y");
    EXPECT_EQ(s(records[1].FKDeleteAction), "CASCADE");
    // The record keeps the rule even though the statement omits it.
    EXPECT_EQ(s(records[1].FKModifyAction), "RESTRICT");
    EXPECT_EQ(s(records[3].ConstraintType), "c");
    // The recorded check rows name no columns, so the record has none.
    EXPECT_TRUE(records[3].Columns.isEmpty());
    EXPECT_EQ(s(records[5].Expression), "UNIQUE (a, b)");
    // The caller's query must come back closed, ready for its next use.
    EXPECT_FALSE(db.q.Active());

    // MySQL 8 keeps a check's table in TABLE_CONSTRAINTS only.
    const auto checks = db.cat.statementsWith(QStringLiteral("check_constraints"));
    ASSERT_EQ(checks.size(), 1);
    // The check's own catalogue view does not tell the table, so the statement has to join on the
    // constraint name and filter by table on the joined side.
    EXPECT_TRUE(checks[0].sql.contains(QLatin1String("tc.CONSTRAINT_NAME = cc.CONSTRAINT_NAME"))) << s(checks[0].sql);
    EXPECT_TRUE(checks[0].sql.contains(QLatin1String("tc.table_name = 't'"))) << s(checks[0].sql);
}

// Generated names start from the target turned into an identifier, Order Copy becoming order_copy,
// and use only the first column of a key: the pair (a, b) to (x, y) gives
// fk_order_copy_a_parent_x. Server-named constraints stay without a name. Items are separated by
// commas, with none after the last.
TEST(MySQLConstraints, InlineCopyGetsGeneratedNames)
{
    ConstraintServer db("8.0.36");
    TDBConstraintAttrs records;
    EXPECT_EQ(s(allConstraints(db, QStringLiteral("Order Copy"), true, records)),
              "  PRIMARY KEY (a, b),\r\n"
              "  CONSTRAINT fk_order_copy_a_parent_x\r\n    FOREIGN KEY (a, b) REFERENCES shop.parent (x, y) ON DELETE "
              "CASCADE,\r\n"
              "  FOREIGN KEY (c) REFERENCES shop.other (id) ON UPDATE CASCADE,\r\n"
              "  CONSTRAINT ck_order_copy1\r\n    CHECK ((c > 0)),\r\n"
              "  CHECK ((b < 10)),\r\n"
              "  CONSTRAINT uq_order_copy_a\r\n    UNIQUE (a, b)\r\n");
    // The records keep the catalogue's names.
    ASSERT_EQ(records.size(), 6);
    // A caller can therefore still match a record to its source constraint after the text has been
    // renamed for the copy.
    EXPECT_EQ(s(records[1].ConstraintName), "fk_parent");
    EXPECT_EQ(s(records[5].ConstraintName), "uq_ab");
}

// Only checks are requested, from a server whose version string also has a suffix after the
// number. The recorded check rows are available here too, so the empty text comes from the version
// test and not from a lack of data. The last line confirms that the query was not even sent.
TEST(MySQLConstraints, NoChecksBeforeVersion8)
{
    ConstraintServer db("5.7.44-log");
    TDBConstraintAttrs records;
    const QString text = MySQLGetConstraintDDL(&db.q, QStringLiteral("t"), QStringLiteral("shop"), QStringLiteral("t"),
                                               QStringLiteral("shop"), QString(), QStringLiteral(";"), false, false,
                                               false, true, false, false, records);
    EXPECT_EQ(s(text), "");
    EXPECT_TRUE(db.cat.statementsWith(QStringLiteral("check_constraints")).isEmpty());
}

// shop.t for the object script: the caller hands the column text in.
struct MySQLTableServer : RecordedQuery {
    // Answers for every path the script tests take: table options, comment, routines and accounts.
    // The version is fixed, since these tests vary the options instead.
    MySQLTableServer() : RecordedQuery(ddMYSQL)
    {
        cat.answer(QStringLiteral("select version()"), {QStringLiteral("version")}, QStringLiteral("8.0.36"));
        cat.answer(QStringLiteral("LIKE '%auto_increment%'"), {QStringLiteral("one")});
        cat.answer(QStringLiteral("SELECT COLUMN_NAME, GENERATION_EXPRESSION"),
                   {QStringLiteral("COLUMN_NAME"), QStringLiteral("GENERATION_EXPRESSION")},
                   QStringLiteral("a\t\\N\nb\t\\N\n"));
        // The comment and the next auto-increment value arrive in one row. The comma in this
        // fragment keeps it apart from the shorter query below, which reads the comment alone.
        cat.answer(QStringLiteral("SELECT TABLE_COMMENT, AUTO_INCREMENT"),
                   {QStringLiteral("TABLE_COMMENT"), QStringLiteral("AUTO_INCREMENT")}, QStringLiteral("it's\t7\n"));
        cat.answer(QStringLiteral("SELECT TABLE_COMMENT FROM"), {QStringLiteral("TABLE_COMMENT")},
                   QStringLiteral("it's\n"));
        // MySQL 8 has no mysql.proc table, so the lookup has to fail here rather than return no
        // rows.
        cat.fail(QStringLiteral("mysql.proc"), QStringLiteral("Table 'mysql.proc' doesn't exist"));
        cat.answer(QStringLiteral("mysql.user"), {QStringLiteral("Host"), QStringLiteral("User"),
                                                  QStringLiteral("account_locked")},
                   QStringLiteral("localhost\tro\tY\n"));
    }
};

// This text goes between the parentheses of CREATE TABLE unchanged, so it brings its own indent
// and its final line break.
const QString kMySQLTableColumns = QStringLiteral("  a int NOT NULL,\r\n  b int\r\n");

// Scripts t under its own name; the test of a copy calls MySQLObjectScript directly, as that one
// takes target and source separately.
QString tableScript(MySQLTableServer &db, const TDBObjectScriptOptions *options, TStrings *attrs,
                    const QString &type = QStringLiteral("TABLE"))
{
    return MySQLGetDBObjectDDL(type, QStringLiteral("t"), QStringLiteral("shop"), QStringLiteral(";"), &db.q, options,
                               attrs, kMySQLTableColumns);
}

// Every block builds its own server and options, so no case sees settings or query state from the
// one before.
TEST(MySQLScripts, OptionRules)
{
    // Stops at the closing parenthesis, because the table options and the terminator that follow
    // depend on the case.
    const QString create = QStringLiteral("-- Create table\r\nCREATE TABLE shop.t (\r\n  a int NOT NULL,\r\n  b int\r\n)");
    {
        // Without options: the table alone, its next auto-increment value.
        MySQLTableServer db;
        TStringList attrs;
        EXPECT_EQ(s(tableScript(db, nullptr, &attrs)), s(create + QStringLiteral("\r\nAUTO_INCREMENT = 7;\r\n")));
        EXPECT_EQ(s(attrs.Text()), "AUTO_INCREMENT=7\r\n");
    }
    {
        // Under its own name: no copy; the comment once, as a table option.
        MySQLTableServer db;
        TStringList attrs;
        TDBObjectScriptOptions options;
        // CopyData is on to show that it has no effect when target and source are the same table;
        // otherwise the script would insert the table's rows into itself.
        options.CreateTable = options.CopyData = options.ObjectComments = options.IncludeDrop =
            options.ExistenceClauses = true;
        // The existence clause shows on the CREATE only. The quote in the comment is doubled
        // inside the SQL literal but stays single in the attributes.
        EXPECT_EQ(s(tableScript(db, &options, &attrs)),
                  "DROP TABLE shop.t;\r\n-- Create table\r\nCREATE TABLE IF NOT EXISTS shop.t (\r\n  a int NOT "
                  "NULL,\r\n  b int\r\n)\r\nAUTO_INCREMENT = 7\r\nCOMMENT = 'it''s';\r\n");
        EXPECT_EQ(s(attrs.Text()), "AUTO_INCREMENT=7\r\nCOMMENTS=it's\r\n");
    }
    {
        // Without CREATE TABLE the comment has its own statement; a copy
        // takes the rows.
        MySQLTableServer db;
        TStringList attrs;
        TDBObjectScriptOptions options;
        options.CopyData = options.ObjectComments = true;
        // With CREATE TABLE off there is no place for a table option, so the comment needs an
        // ALTER TABLE. The rows are inserted before it. The mixed-case target is written in
        // backticks, the plain source is not.
        EXPECT_EQ(s(MySQLObjectScript(QStringLiteral("TABLE"), QStringLiteral("Copy"), QStringLiteral("shop"),
                                      QStringLiteral("t"), QStringLiteral("shop"), QStringLiteral(";"), &db.q,
                                      &options, &attrs, kMySQLTableColumns)),
                  "-- Copy table data\r\nINSERT INTO shop.`Copy`\r\nSELECT * FROM shop.t;\r\n"
                  "-- Add object comments\r\nALTER TABLE shop.`Copy` COMMENT 'it''s';\r\n");
        // The next auto-increment value is reported only when the table itself is scripted.
        EXPECT_EQ(s(attrs.Text()), "COMMENTS=it's\r\n");
    }
    {
        // A view asked for as a table is written as one.
        MySQLTableServer db;
        TDBObjectScriptOptions options;
        options.CreateTable = options.ViewAsTable = true;
        EXPECT_EQ(s(tableScript(db, &options, nullptr, QStringLiteral("VIEW"))),
                  s(create + QStringLiteral("\r\nAUTO_INCREMENT = 7;\r\n")));
    }
    {
        MySQLTableServer db;
        // An object type that MySQL scripts do not cover gives empty text instead of an error
        // message.
        EXPECT_EQ(s(tableScript(db, nullptr, nullptr, QStringLiteral("SEQUENCE"))), "");
    }
}

TEST(MySQLScripts, RoutinesWithoutTheRoutineTableAndLockedUsers)
{
    MySQLTableServer db;
    TDBObjectScriptOptions options;
    options.IncludeDrop = true;
    // With no definition to be had, the result is only an SQL comment. The requested DROP is left
    // out as well, so running the text cannot remove a procedure that it is unable to create
    // again.
    EXPECT_EQ(s(MySQLGetDBObjectDDL(QStringLiteral("PROCEDURE"), QStringLiteral("p"), QStringLiteral("shop"),
                                    QStringLiteral(";"), &db.q, &options, nullptr, QString())),
              "/* Cannot extract DDL */\r\n");
    // The account's lock comes back; the password is the placeholder.
    TStringList attrs;
    // The single name is split into user and host at the @. The recorded Y for account_locked
    // appears both as the ACCOUNT LOCK clause and as Status=LOCKED in the attributes.
    EXPECT_EQ(s(MySQLGetDBObjectDDL(QStringLiteral("USER"), QStringLiteral("ro@localhost"), QString(),
                                    QStringLiteral(";"), &db.q, nullptr, &attrs, QString())),
              "CREATE USER ro@localhost\r\n  IDENTIFIED BY '********'\r\n  ACCOUNT LOCK;\r\n");
    EXPECT_EQ(s(attrs.Text()), "Host=localhost\r\nStatus=LOCKED\r\n");
    const auto users = db.cat.statementsWith(QStringLiteral("mysql.user"));
    ASSERT_EQ(users.size(), 1);
    EXPECT_TRUE(users[0].sql.endsWith(QLatin1String("WHERE User = 'ro' AND Host = 'localhost'"))) << s(users[0].sql);
}

// Covers servers that do have the routine table. The definer and the comment hold a quote, and the
// body has line breaks, so the escaping rules for each part can be told apart.
TEST(MySQLScripts, ProcedureFromTheRoutineTable)
{
    RecordedQuery db(ddMYSQL);
    // The returns field is empty because a procedure has no result type, which leaves two tabs in
    // a row before the body.
    db.cat.answer(QStringLiteral("mysql.proc"),
                  {QStringLiteral("type"), QStringLiteral("language"), QStringLiteral("security_type"),
                   QStringLiteral("definer"), QStringLiteral("param_list"), QStringLiteral("returns"),
                   QStringLiteral("body"), QStringLiteral("is_deterministic"), QStringLiteral("comment")},
                  QStringLiteral("PROCEDURE\tSQL\tINVOKER\to'neil@%\tIN a INT, OUT b INT\t\tBEGIN\\n  SELECT 1;\\nEND\t"
                                 "NO\tit's\n"));
    TDBObjectScriptOptions options;
    // The commented-out form still writes the DROP, but behind dashes, so whoever runs the script
    // has to enable it.
    options.IncludeDrop = options.CommentOutDrop = options.ObjectComments = true;
    TStringList attrs;
    // The definer o'neil@% is split at the @, each half is quoted and the inner quote doubled. The
    // parameter list is broken at its comma into one line each. Generated lines end in CR LF,
    // while the body keeps the bare LF it was stored with.
    EXPECT_EQ(s(MySQLObjectScript(QStringLiteral("PROCEDURE"), QStringLiteral("p2"), QStringLiteral("shop"),
                                  QStringLiteral("p"), QStringLiteral("shop"), QStringLiteral(";"), &db.q, &options,
                                  &attrs, QString())),
              "-- DROP PROCEDURE shop.p2;\r\n-- Create procedure\r\nCREATE DEFINER='o''neil'@'%' PROCEDURE shop.p2 "
              "(\r\n  IN a INT,\r\n  OUT b INT\r\n)\r\nCOMMENT 'it''s'\r\nLANGUAGE SQL\r\nNOT DETERMINISTIC\r\n"
              "SQL SECURITY INVOKER\r\nBEGIN\n  SELECT 1;\nEND;\r\n");
    EXPECT_EQ(s(attrs.Text()), "DEFINER=o'neil@%\r\nLANGUAGE=SQL\r\nSQL SECURITY=INVOKER\r\nDETERMINISTIC=NO\r\n"
                               "COMMENT=it's\r\n");
    const auto sent = db.cat.statementsWith(QStringLiteral("mysql.proc"));
    ASSERT_EQ(sent.size(), 1);
    // The lookup must use the source name p; p2 is the target and appears in the written
    // statements alone.
    EXPECT_TRUE(sent[0].sql.endsWith(QLatin1String("p.db = 'shop' AND p.name = 'p' AND p.type = 'PROCEDURE'")))
        << s(sent[0].sql);
}

} // namespace
