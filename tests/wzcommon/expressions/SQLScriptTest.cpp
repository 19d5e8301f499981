/*
 * Checks how SQL scripts are split and analysed in several dialects, first on text alone and then
 * by running fixture scripts on databases. Most scripts go through split(), and the statements are
 * compared by text, kind, position and line; other tests look up tables and aliases. The TDBDrv
 * value selects the dialect, which affects terminators, letter case and the treatment of
 * RETURNING. The database tests send the split statements to QSqlQuery one by one, so a wrong cut
 * can show up as a statement that the database rejects.
 */
#include "wzcommon/expressions/WZSQLParser.h"
#include "platform/rtl/Exceptions.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

QString readFixture(const QString &name)
{
    QFile f(tabulix::test::fixturePath(QStringLiteral("sql/") + name));
    // A file that cannot be opened is recorded here and yields an empty script, which then fails
    // the comparison in the caller.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

// delimiters adds commands that change the terminator, such as "DELIMITER //", as statements of
// their own. They are left out by default because the server cannot run them. With comments off,
// comments are cut from the statement text.
TSQLStatements split(const QString &script, const QString &sep, TDBDrv d, bool delimiters = false,
                     bool comments = false)
{
    TSQLStatements out;
    SplitSQLScript(script, sep, d, out, delimiters, comments);
    return out;
}

QStringList texts(const TSQLStatements &statements)
{
    QStringList out;
    for (const TSQLStatement &s : statements)
        out << s.Text;
    return out;
}

} // namespace

// Counts are asserted before indexing, since reading past the end of the list would be undefined.
// The joined texts in the message show where a cut went wrong.
TEST(SQLScriptTest, FixtureScriptsSplitIntoTheirStatements)
{
    const TSQLStatements pg = split(readFixture("postgresql.sql"), ";", ddPGSQL);
    ASSERT_EQ(pg.size(), 11u) << texts(pg).join("\n----\n").toStdString();
    // Semicolons between $$ or $body$ marks belong to the function body, so the statement runs on
    // to its language clause.
    EXPECT_TRUE(pg[4].Text.startsWith("create or replace function sql_split_total"));
    EXPECT_TRUE(pg[4].Text.endsWith("$$ language plpgsql"));
    EXPECT_TRUE(pg[5].Text.endsWith("$body$ language sql"));
    EXPECT_TRUE(pg[6].Text.startsWith("do $$") && pg[6].Text.endsWith("end $$"));
    EXPECT_EQ(pg[7].CommandType, sqlDmlInsertReturning);
    EXPECT_EQ(pg[8].CommandType, sqlDmlDeleteReturning); // the data change inside the WITH returns rows
    EXPECT_EQ(pg[9].CommandType, sqlDmlSelect);
    EXPECT_EQ(pg[10].Text, "select sql_split_tagged()"); // no terminator at the end

    const TSQLStatements my = split(readFixture("mariadb.sql"), ";", ddMYSQL);
    ASSERT_EQ(my.size(), 7u) << texts(my).join("\n----\n").toStdString();
    // MySQL reads \' as an escaped quote. If it closed the literal, the semicolon after Brien
    // would end the statement too early.
    EXPECT_TRUE(my[3].Text.startsWith("insert into sql_split_t values (1, 'O\\'Brien; said"));
    EXPECT_TRUE(my[4].Text.startsWith("create procedure") && my[4].Text.endsWith("end while;\nend"));
    EXPECT_EQ(my[5].Text, "call sql_split_fill(13)");
    EXPECT_EQ(my[5].CommandType, sqlExec);
    const TSQLStatements myAll = split(readFixture("mariadb.sql"), ";", ddMYSQL, true);
    // The two additional entries are the DELIMITER commands at 4 and 6, which move the procedure
    // from index 4 to 5.
    ASSERT_EQ(myAll.size(), 9u);
    EXPECT_EQ(myAll[4].Text, "DELIMITER //");
    EXPECT_EQ(myAll[6].Text, "DELIMITER ;");

    const TSQLStatements fb = split(readFixture("firebird.sql"), ";", ddFB);
    ASSERT_EQ(fb.size(), 6u) << texts(fb).join("\n----\n").toStdString();
    EXPECT_TRUE(fb[2].Text.startsWith("create or alter procedure") && fb[2].Text.endsWith("suspend;\nend"));
    EXPECT_TRUE(fb[3].Text.startsWith("execute block") && fb[3].Text.endsWith("  end\nend"));
    EXPECT_EQ(fb[4].Text, "select n from sql_split_fb_count");
    EXPECT_EQ(fb[5].CommandType, sqlDmlUpdateReturning);

    // With <mssqlgo> the batches are cut at GO lines. Semicolons then stay inside a batch, and its
    // CRLF line ends are unchanged.
    EXPECT_EQ(texts(split(readFixture("mssql.sql"), "<mssqlgo>", ddMSSQL)),
              QStringList({"select 1",
                           "create procedure p as\r\nbegin\r\n  select 1;\r\n  select 2;\r\nend",
                           "GO\r\nselect [a;b] from t go",
                           "if 1 = 1\r\n  print 'x;y';\r\nselect 3"}));
    // With <sqlplus> a slash alone on its line separates, while the division in "a / 2" stays
    // whole. PL/SQL blocks keep the semicolon after their end, which Oracle requires.
    EXPECT_EQ(texts(split(readFixture("oracle.sql"), "<sqlplus>", ddORA)),
              QStringList({"create table t (a number)",
                           "create or replace procedure p is\nbegin\n  null;\n  insert into t values (1);\nend;",
                           "begin\n  p;\nend;", "select a / 2 from t"}));

    const TSQLStatements lite = split(readFixture("sqlite.sql"), ";", ddSQLite);
    ASSERT_EQ(lite.size(), 6u) << texts(lite).join("\n----\n").toStdString();
    EXPECT_TRUE(lite[2].Text.startsWith("create temp trigger sql_split_mirror"));
    // The semicolon before "end" closes a statement of the trigger body and must not close the
    // trigger.
    EXPECT_TRUE(lite[2].Text.endsWith("where id = new.id;\nend"));
    EXPECT_EQ(lite[3].CommandType, sqlDmlInsert);
}

// A script without a GO separator falls back to semicolons. GO separates when it is in upper case,
// directly follows a line break and fills its line; at the start of the script, in lower case or
// indented it stays in the text. SET TERM and DELIMITER switch the terminator and vanish from the
// result. Empty statements and pieces with comments alone are dropped.
TEST(SQLScriptTest, SeparatorsAndEdges)
{
    // In the SQLite triggers the END of a CASE must be told from the END of the body, and a CASE
    // may come before BEGIN. The last row is the opposite: BEGIN opens a transaction, and a table
    // called trigger_t does not make it a trigger.
    const struct {
        QString script, sep;
        TDBDrv d;
        QStringList expected;
    } cases[] = {
        {"select 1; select 2", "<mssqlgo>", ddMSSQL, {"select 1", "select 2"}},
        {"GO\r\nselect 1\r\ngo\r\nselect 2\r\n GO\r\nselect 3\r\nGO", "<mssqlgo>", ddMSSQL,
         {"GO\r\nselect 1\r\ngo\r\nselect 2\r\n GO\r\nselect 3"}},
        {"select 1\r\nGO\r\nselect 2", "<mssqlgo>", ddMSSQL, {"select 1", "select 2"}},
        {"-- only\n/* comments */\n", ";", ddPGSQL, {}},
        {"select 1;;select 2;", ";", ddPGSQL, {"select 1", "select 2"}},
        {"select 'a;b' -- c;d\n, \"x;y\" from t", ";", ddPGSQL, {"select 'a;b' \n, \"x;y\" from t"}},
        {"SET TERM ^ ;\ncreate procedure p as begin x = 1; end^\nSET TERM ; ^\nselect 1 from rdb$database;", ";", ddFB,
         {"create procedure p as begin x = 1; end", "select 1 from rdb$database"}},
        {"create function f() returns int as $$ select 1; $$ language sql; select 2", ";", ddPGSQL,
         {"create function f() returns int as $$ select 1; $$ language sql", "select 2"}},
        {"DELIMITER $$\nselect 1$$\nselect 2 $$\nDELIMITER ;\nselect 3;", ";", ddMYSQL,
         {"select 1", "select 2", "select 3"}},
        {"select 1 / 2\n/\nselect 2", "<sqlplus>", ddORA, {"select 1 / 2", "select 2"}},
        {"CREATE TRIGGER tr AFTER DELETE ON t BEGIN DELETE FROM u; SELECT CASE WHEN 1 THEN 2 END; END; select 1",
         ";", ddSQLite,
         {"CREATE TRIGGER tr AFTER DELETE ON t BEGIN DELETE FROM u; SELECT CASE WHEN 1 THEN 2 END; END", "select 1"}},
        {"create temporary trigger tr before insert on t when case new.a when 1 then 1 end begin select 1; end;select 2",
         ";", ddSQLite,
         {"create temporary trigger tr before insert on t when case new.a when 1 then 1 end begin select 1; end",
          "select 2"}},
        {"begin; create table trigger_t (a); end; select 1", ";", ddSQLite,
         {"begin", "create table trigger_t (a)", "end", "select 1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        EXPECT_EQ(texts(split(c.script, c.sep, c.d)), c.expected);
    }
}

TEST(SQLScriptTest, StatementPositionsAndLines)
{
    const QString script = QStringLiteral("-- head\nselect 1;\n\n  update t\n  set a = 2;\n/* c */ delete from t");
    const TSQLStatements s = split(script, ";", ddPGSQL, false, true);
    ASSERT_EQ(s.size(), 3u);
    const struct {
        qint32 line, start, end;
        QString first;
    } expected[] = {
        {2, 1, qint32(script.indexOf(u';')) + 1, "select"},
        {4, qint32(script.indexOf(u';')) + 2, qint32(script.lastIndexOf(u';')) + 1, "update"},
        {6, qint32(script.lastIndexOf(u';')) + 2, qint32(script.size()), "delete"},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s[i].LineNumber, expected[i].line) << i;
        EXPECT_EQ(s[i].StartPos, expected[i].start) << i;
        EXPECT_EQ(s[i].EndPos, expected[i].end) << i;
        EXPECT_EQ(s[i].FirstKeyword, expected[i].first) << i;
        // Offset is where the statement text itself begins, and 1 is subtracted to get the QString
        // index.
        EXPECT_EQ(script.mid(s[i].Offset - 1, s[i].Text.size()), s[i].Text) << i;
    }
    // The second and third keywords are simply the next words, so a table name can be among them.
    EXPECT_EQ(s[1].SecondKeyword, "t");
    EXPECT_EQ(s[1].ThirdKeyword, "set");

    // text goes in as the script and comes back as the statement, so it has to be set again before
    // each call.
    QString text = script;
    qint32 offset = 0, end = 0, start = 0, line = 0;
    ASSERT_TRUE(GetScriptStatementAtPosition(";", ddPGSQL, qint32(script.indexOf("set")) + 1, text, offset, end, start, line));
    EXPECT_EQ(text, "update t\n  set a = 2");
    EXPECT_EQ(line, 4);
    text = QStringLiteral("select 1;  ");
    // The text has 11 characters, so position 11 lies in the blanks behind the terminator. The
    // statement before them is still found.
    ASSERT_TRUE(GetScriptStatementAtPosition(";", ddPGSQL, 11, text, offset, end, start, line));
    EXPECT_EQ(text, "select 1");
    text = QString();
    EXPECT_FALSE(GetScriptStatementAtPosition(";", ddPGSQL, 1, text, offset, end, start, line));

    text = QStringLiteral("select a from t union all select b from u");
    // Position 35 lies in the second select. The block begins after UNION, so ALL, at character
    // 23, is part of it.
    ASSERT_TRUE(GetSQLBlockAtPosition(ddPGSQL, 35, offset, text));
    EXPECT_EQ(text, "all select b from u");
    EXPECT_EQ(offset, 23);
}

TEST(SQLScriptTest, StatementKinds)
{
    // A WITH statement takes the kind of the command after its common table expressions. RETURNING
    // changes the kind for PostgreSQL and Firebird but not for the SQL Server and Oracle rows.
    // Oracle's EXPLAIN PLAN counts as an insert, as it writes its rows to a plan table. A leading
    // parenthesis or comment is passed over.
    const struct {
        const char *text;
        TDBDrv d;
        TSQLCommandType kind;
    } cases[] = {
        {"with x as (select 1) delete from t", ddPGSQL, sqlDmlDelete},
        {"with x as (select 1) delete from t returning *", ddPGSQL, sqlDmlDeleteReturning},
        {"with x as (select 1) delete from t returning *", ddMSSQL, sqlDmlDelete},
        {"with x as (select 1) select * from x", ddPGSQL, sqlDmlSelect},
        {"commit work", ddPGSQL, sqlOther},
        {"commit", ddPGSQL, sqlTcl},
        {"COMMIT TRANSACTION", ddMSSQL, sqlTcl},
        {"rollback tran", ddMSSQL, sqlTcl},
        {"set names utf8", ddMYSQL, sqlTcl},
        {"copy t from stdin", ddPGSQL, sqlCopy},
        {"copy t from stdin", ddMYSQL, sqlOther},
        {"(select 1)", ddUnknown, sqlDmlSelect},
        {"/* x */ show tables", ddMYSQL, sqlDmlSelect},
        {"explain select 1", ddMYSQL, sqlDmlSelect},
        {"explain plan for select 1", ddORA, sqlDmlInsert},
        {"lock table t in exclusive mode", ddORA, sqlLock},
        {"lock table t", ddPGSQL, sqlOther},
        {"create table t (a int)", ddUnknown, sqlDdl},
        {"truncate table t", ddUnknown, sqlDdl},
        {"grant select on t to u", ddUnknown, sqlDcl},
        {"call p(1)", ddMYSQL, sqlExec},
        {"insert into t values (1) returning id", ddFB, sqlDmlInsertReturning},
        {"insert into t values (1) returning id", ddORA, sqlDmlInsert},
        {"update t set a = 1", ddUnknown, sqlDmlUpdate},
        {"merge into t using s on (1=1) when matched then delete", ddORA, sqlDmlMerge},
        {"upsert into t values (1)", ddUnknown, sqlDmlMerge},
        {"vacuum", ddPGSQL, sqlOther},
        {"", ddPGSQL, sqlOther},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetSQLCommandType(QString::fromLatin1(c.text), c.d), c.kind) << c.text;
}

TEST(SQLScriptTest, TablesAndAliases)
{
    // Unquoted names are folded, to lower case for PostgreSQL and to upper case for Firebird and
    // Oracle; quoted parts and aliases keep their spelling. Derived tables and functions in FROM
    // give no entry, and neither does the FROM inside extract().
    const struct {
        const char *text;
        TDBDrv d;
        QStringList tables; // name=alias
    } cases[] = {
        {"select * from orders x join items y on x.id = y.id", ddPGSQL, {"orders=x", "items=y"}},
        {"select * from a, S.B as b left outer join c on (a.id = c.id and (c.k = 1)) where 1 = 1", ddPGSQL,
         {"a=", "s.b=b", "c="}},
        {"select * from (select * from parts p) d cross join generate_series(1, 3) g", ddPGSQL, {"parts=p"}},
        {"select extract(year from d) from t", ddPGSQL, {"t="}},
        {"select * from (a join b on a.i = b.i) join c on 1 = 1", ddPGSQL, {"a=", "b=", "c="}},
        {"update T x set a = (select max(v) from V) where 1=1", ddFB, {"T=x", "V="}},
        {"insert into t (a, b) select a, b from u", ddPGSQL, {"t=", "u="}},
        {"delete from t where id in (select id from u z)", ddPGSQL, {"t=", "u=z"}},
        {"merge into t using s on (t.id = s.id) when matched then update set a = 1", ddORA, {"T=", "S="}},
        {"select * from \"Sch\".Tab q", ddPGSQL, {"\"Sch\".tab=q"}},
    };
    for (const auto &c : cases) {
        TSQLBranchTables tables;
        TSQLTree tree;
        AnalyzeSQLTables(QString::fromLatin1(c.text), c.d, tables, tree, false);
        QStringList got;
        for (const TSQLBranchTable &t : tables)
            got << t.TableName + u'=' + t.TableAlias;
        EXPECT_EQ(got, c.tables) << c.text;
        // The analysis puts the outermost statement first, and its parent is -1.
        ASSERT_FALSE(tree.empty()) << c.text;
        EXPECT_EQ(tree.front().ParentId, -1);
    }

    // Branches: the statement and its sub-select with their sections.
    TSQLBranchTables tables;
    TSQLTree tree;
    // The parentheses are at characters 28 and 44, and the branch offsets include both. The root
    // goes on to character 55, the end of the text.
    const QString q = QStringLiteral("select a from t where b in (select b from u) order by a");
    AnalyzeSQLTables(q, ddPGSQL, tables, tree, false);
    ASSERT_EQ(tree.size(), 2u);
    // ParentId refers to an entry of tree by index, as BranchId does for the tables below.
    EXPECT_EQ(tree[1].ParentId, 0);
    EXPECT_EQ(tree[1].ParentSection, ssqlWhere);
    EXPECT_EQ(tree[1].StartSection, ssqlSelect);
    EXPECT_EQ(tree[1].EndSection, ssqlFrom);
    EXPECT_EQ(tree[1].StartOffset, q.indexOf(u'(') + 1);
    EXPECT_EQ(tree[1].EndOffset, q.indexOf(u')') + 1);
    EXPECT_EQ(tree[0].EndSection, ssqlOrderBy);
    EXPECT_EQ(tree[0].EndOffset, q.size());
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[1].BranchId, 1);
    EXPECT_EQ(tables[1].TablePos, q.indexOf(u"u)") + 1);

    // Unbalanced parentheses end the analysis with what was found.
    AnalyzeSQLTables(QStringLiteral("select * from t) join u"), ddPGSQL, tables, tree, false);
    // The call before this one left two tables, so the count also shows that the lists are
    // replaced.
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].TableName, "t");
}

TEST(SQLScriptTest, AliasAtPositionAndQueryTable)
{
    const QString script = QStringLiteral("select 1;\nselect * from orders x join items y on x.id = y.id\n"
                                          "where exists (select * from parts y where y.k = x.id);\nselect 2;");
    // The lookup sees the branch around the position. At "y.k" the inner y hides the outer one and
    // gives parts. At "x.id)" the sub-select has no x of its own, and the outer x is not used.
    // Aliases match without regard to case, and other statements do not count.
    const struct {
        QString at, alias, table;
    } cases[] = {
        {"y.id\n", "y", "items"}, {"x.id =", "X", "orders"}, {"y.k", "y", "parts"},
        {"x.id)", "x", ""}, {"2;", "y", ""},
    };
    for (const auto &c : cases) {
        QString table, sqlTable;
        qint32 pos = -1;
        FindAliasTable(script, ";", ddPGSQL, table, sqlTable, pos, qint32(script.indexOf(c.at)) + 1, c.alias);
        EXPECT_EQ(table, c.table) << c.at.toStdString();
        // pos counts from 1 in the whole script, not in the statement. It has a meaning only for
        // an alias that was found.
        if (!c.table.isEmpty()) {
            EXPECT_EQ(script.mid(pos - 1, c.table.size()), c.table) << c.at.toStdString();
        }
    }

    EXPECT_EQ(GetQueryTableName("select * from S.T", ddPGSQL), "s.t");
    EXPECT_EQ(GetQueryTableName("select * from \"S\".T", ddPGSQL), "\"S\".t");
    EXPECT_EQ(GetQueryTableName("select * from S.T", ddORA), "S.T");
    EXPECT_EQ(GetQueryTableName("select a from t x where b = 1", ddMSSQL), "t");
    // The table in the sub-select is a second one, so there is no single table to name.
    EXPECT_EQ(GetQueryTableName("select * from t where a in (select a from u)", ddPGSQL), "");
    EXPECT_EQ(GetSelectAllTableName("select * from Orders o", ddMYSQL), "orders");
    // This function wants "select *", so a column list gives an empty name even with a single
    // table.
    EXPECT_EQ(GetSelectAllTableName("select a from t", ddMYSQL), "");
    // Each part of a qualified name is treated separately: Oracle raises Sch and leaves the quoted
    // "Tab". SQLite leaves both parts as written.
    EXPECT_EQ(NormalizeSQLTableName("Sch.\"Tab\"", ddORA), "SCH.\"Tab\"");
    EXPECT_EQ(NormalizeSQLTableName("Sch.Tab", ddSQLite), "Sch.Tab");
}

// Deep nesting: a few hundred levels are analysed; beyond the bound the
// analysis stops with a clear error instead of running off the stack.
TEST(SQLScriptTest, NestingDepthIsBoundedWithAClearError)
{
    // Each round wraps the query in one more derived table, so depth 2 gives "select * from
    // (select * from (...) t0) t1".
    auto nested = [](int depth) {
        QString inner = QStringLiteral("select a from orders where a = 1");
        for (int i = 0; i < depth; ++i)
            inner = QStringLiteral("select * from (") + inner + QStringLiteral(") t") + QString::number(i);
        return inner;
    };
    TSQLBranchTables tables;
    TSQLTree tree;
    // A depth of 200 stays under the limit of 256. The derived tables t0 to t199 are not listed,
    // which leaves just the innermost table.
    AnalyzeSQLTables(nested(200), ddPGSQL, tables, tree, false);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables.front().TableName, QStringLiteral("orders"));

    // A query wrapped in many parentheses loses them all before the analysis.
    const QString wrapped = QString(15000, u'(') + QStringLiteral("select * from orders") + QString(15000, u')');
    EXPECT_EQ(GetQueryTableName(wrapped, ddPGSQL), QStringLiteral("orders"));

    // These parentheses stand behind FROM, so they cannot be taken off the outside as in the query
    // above and count as nesting.
    const QString deep = QStringLiteral("select * from ") + QString(15000, u'(') + QStringLiteral("select 1")
        + QString(15000, u')') + QStringLiteral(" t");
    // The limit is checked for each dialect here, and ADD_FAILURE() lets the loop go on after one
    // of them fails.
    for (const TDBDrv d : {ddPGSQL, ddMYSQL, ddFB, ddSQLite, ddMSSQL, ddORA}) {
        try {
            AnalyzeSQLTables(deep, d, tables, tree, false);
            ADD_FAILURE() << "no error for dialect " << int(d);
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("The statement nests parentheses more than 256 levels deep"));
        }
    }
    EXPECT_THROW(GetQueryTableName(deep, ddPGSQL), Exception);
}

namespace {

// Runs every statement of a fixture script on an open database.
void runScript(QSqlDatabase db, const QString &fixture, const QString &sep, TDBDrv d)
{
    const TSQLStatements statements = split(readFixture(fixture), sep, d);
    // An empty list would let the loop pass without running anything. The assertion leaves only
    // this function, not the test that called it.
    ASSERT_FALSE(statements.empty());
    for (const TSQLStatement &s : statements) {
        QSqlQuery q(db);
        // A failure does not stop the script, so later messages may be mere consequences of the
        // first one.
        EXPECT_TRUE(q.exec(s.Text)) << s.Text.toStdString() << "\n" << q.lastError().text().toStdString();
    }
}

// One row of the server tests. cleanup has room for two statements, and unused places are null.
struct ScriptServer {
    const char *fixture;
    tabulix::test::Service service;
    const char *driver;
    TDBDrv d;
    const char *cleanup[2];
};

// Owns the registration of one Qt connection. The name is fixed, so two objects must not live at
// the same time. Declare it before the QSqlDatabase and QSqlQuery objects that use it: they are
// then destroyed first, as removeDatabase() requires.
class Conn {
public:
    explicit Conn(const QString &driver) { QSqlDatabase::addDatabase(driver, name()); }
    ~Conn() { QSqlDatabase::removeDatabase(name()); }
    static QString name() { return QStringLiteral("sqlscript"); }
    // The false keeps Qt from opening the connection here, before the caller has set the database
    // name and host.
    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }
};

} // namespace

TEST(SQLScriptTest, SQLiteScriptRuns)
{
    // The directory is declared outside the inner block, so the connection is gone before the
    // database file is deleted.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        Conn c(QStringLiteral("QSQLITE"));
        QSqlDatabase db = c.db();
        db.setDatabaseName(dir.filePath("s.db"));
        ASSERT_TRUE(db.open());
        runScript(db, "sqlite.sql", ";", ddSQLite);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("select id, kind from sql_split_log order by id")) << q.lastError().text().toStdString();
        QStringList mirrored;
        while (q.next())
            mirrored << q.value(0).toString() + ":" + q.value(1).toString();
        EXPECT_EQ(mirrored, QStringList({"1:odd;", "2:even;"})); // the trigger ran both of its statements
        // Ends the active query, so that it holds nothing when the connection closes.
        q.finish();
        db.close();
    }
}

class SQLScriptDb : public testing::TestWithParam<ScriptServer> {};

TEST_P(SQLScriptDb, EveryStatementRuns)
{
    const ScriptServer &p = GetParam();
    // Declares s, which supplies the connection settings below.
    TABULIX_REQUIRE_SERVICE(s, p.service);
    Conn c(QString::fromLatin1(p.driver));
    QSqlDatabase db = c.db();
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(s.database);
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    // Errors are ignored here, because dropping an object that does not exist is expected to fail.
    for (const char *sql : p.cleanup)
        if (sql)
            QSqlQuery(db).exec(QString::fromLatin1(sql)); // left over from an earlier run, if any
    runScript(db, QString::fromLatin1(p.fixture), ";", p.d);
    db.close();
}

// Only Firebird has cleanup statements. The procedure is dropped first, since Firebird refuses to
// drop a table that a procedure still depends on. Test names are the driver names without their
// first letter, such as PSQL for QPSQL; they must be unique and contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Servers, SQLScriptDb,
    testing::Values(ScriptServer{"postgresql.sql", tabulix::test::Service::PostgreSQL, "QPSQL", ddPGSQL, {nullptr, nullptr}},
                    ScriptServer{"mariadb.sql", tabulix::test::Service::MariaDB, "QMYSQL", ddMYSQL, {nullptr, nullptr}},
                    ScriptServer{"firebird.sql", tabulix::test::Service::Firebird, "QIBASE", ddFB,
                                 {"drop procedure sql_split_fb_count", "drop table sql_split_fb"}}),
    [](const testing::TestParamInfo<ScriptServer> &info) { return std::string(info.param.driver).substr(1); });
