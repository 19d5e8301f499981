// A table's whole script asked of the column reader: with script options and
// an attribute list the columns just read go to the dialect's object script;
// without them only the columns are read.

#include "wzcommon/dialects/WZTblUtilsColumns.h"
#include "wzcommon/foundation/wzColDefs.h"

#include "platform/rtl/StringList.h"
#include "tests/wzcommon/dialects/MSSQLRecordings.h"
#include "tests/wzcommon/dialects/OraRecordings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// SCOTT.EMP with its two columns, read by a user without the DBA role.
struct EmpWithColumns : EmpServer {
    // Each answer pairs a fragment of statement text with the column names and tab-separated rows
    // to return, so the fragments have to follow the wording of the reader's SQL.
    EmpWithColumns()
    {
        cat.answer(QStringLiteral("v$version"), {QStringLiteral("BANNER")},
                   QStringLiteral("Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production"));
        cat.answer(QStringLiteral("select user from dual"), {QStringLiteral("USER")}, QStringLiteral("SCOTT"));
        // Only a column is given and no row, so the question for the DBA role comes back empty.
        cat.answer(QStringLiteral("granted_role = 'DBA'"), {QStringLiteral("1")});
        // In the first row the 4 becomes the precision and the N, not nullable, the constraint:
        // the script expects EMPNO NUMBER(4) NOT NULL. The second row has length 10 and Y, which
        // gives ENAME VARCHAR2(10) with no constraint.
        cat.answer(QStringLiteral("c.table_name = "), kOraColumnDefColumns,
                   QStringLiteral("1\tEMPNO\tNUMBER\t0\t22\t4\t0\tN\t\\N\t\\N\t\\N\tNO\tNO\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t"
                                  "\\N\t\\N\tNO\n"
                                  "2\tENAME\tVARCHAR2\t10\t10\t\\N\t\\N\tY\t\\N\t\\N\t\\N\tNO\tNO\t\\N\t\\N\t\\N\t\\N\t\\N\t"
                                  "\\N\t\\N\t\\N\tNO\n"));
    }
};

TEST(DBObjectDDLScript, OracleTableIsScriptedWithTheColumnsRead)
{
    TDBObjectScriptOptions options;
    options.CreateTable = true;
    {
        EmpWithColumns db;
        TwzColDefs defs;
        TStringList attrs;
        QString quoted;
        // The terminator starts with a line break, so the slash lands on a line of its own after
        // the closing semicolon.
        const QString script = GetDBObjectDDL(QStringLiteral("SCOTT.EMP"), QString(), QStringLiteral("\r\n/"), ddORA,
                                              &db.q, defs, quoted, &attrs, &options);
        EXPECT_EQ(s(script), "-- Create table\r\nCREATE TABLE EMP (\r\n  EMPNO NUMBER(4) NOT NULL,\r\n"
                             "  ENAME VARCHAR2(10)\r\n);\r\n/\r\n");
        EXPECT_TRUE(attrs.Text().startsWith(QStringLiteral("OWNER=SCOTT\r\n"))) << s(attrs.Text());
        ASSERT_EQ(defs.Count(), 2);
        EXPECT_EQ(defs.DBDrv(), ddORA);
        // The columns were read once, by the reader, on the owner's views.
        const auto read = db.cat.statementsWith(QStringLiteral("c.table_name = "));
        ASSERT_EQ(read.size(), 1);
        // The ALL_ views show what a user may access, which fits a user for whom the DBA role
        // query gave no row.
        EXPECT_TRUE(read[0].sql.contains(QStringLiteral("all_tab_columns")));
        EXPECT_FALSE(db.q.Active());
    }
    // Without the list or the options nothing but the columns is read.
    const struct {
        // The pair with both flags set is left out because the block above covers it.
        bool withAttributes, withOptions;
    } partial[] = {{false, false}, {true, false}, {false, true}};
    for (const auto &c : partial) {
        // A new server for each case keeps its statements apart, so the search below sees just
        // this call.
        EmpWithColumns db;
        TwzColDefs defs;
        TStringList attrs;
        QString quoted;
        EXPECT_EQ(s(GetDBObjectDDL(QStringLiteral("SCOTT.EMP"), QString(), QStringLiteral(";"), ddORA, &db.q, defs,
                                   quoted, c.withAttributes ? &attrs : nullptr, c.withOptions ? &options : nullptr)),
                  "");
        EXPECT_EQ(defs.Count(), 2);
        EXPECT_EQ(attrs.Count(), 0);
        // An empty script alone would not show that nothing more was asked, so the recorded
        // statements are searched too.
        EXPECT_TRUE(db.cat.statementsWith(QStringLiteral("TABLES where table_name")).isEmpty());
    }
}

TEST(DBObjectDDLScript, SQLServerTableIsScriptedWithEverySection)
{
    OrdersServer db;
    const TDBObjectScriptOptions options = allOptions();
    TwzColDefs defs;
    TStringList attrs;
    QString quoted;
    // The whole script is held against a stored golden file, so a change in the order, spacing or
    // line ends of a section shows up here.
    EXPECT_EQ(s(GetDBObjectDDL(QStringLiteral("orders"), QStringLiteral("dbo"), QStringLiteral("\r\nGO"), ddMSSQL,
                               &db.q, defs, quoted, &attrs, &options)),
              s(goldenScript(QStringLiteral("mssql/table_all_options.sql"))));
    EXPECT_EQ(s(attrs.Text()), "COMMENTS=Customer orders\r\n");
    ASSERT_EQ(defs.Count(), 2);
    EXPECT_EQ(s(defs.Items(1)->Name()), "qty");
    EXPECT_EQ(defs.DBDrv(), ddMSSQL);
}

TEST(DBObjectDDLScript, DialectsWithoutObjectScriptsGiveColumnsOnly)
{
    // Declared before the connection and so destroyed after it: the database file is let go before
    // its directory is removed.
    QTemporaryDir dir;
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = dir.filePath(QStringLiteral("script.sqlite"));
    conn.Open();
    conn.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER NOT NULL, name VARCHAR(20))"));
    TSQLQuery query;
    query.SetConnection(&conn);
    // Options and list are both given, as in the Oracle case, so the empty script comes from the
    // dialect and not from a left-out argument.
    TDBObjectScriptOptions options;
    options.CreateTable = true;
    TwzColDefs defs;
    TStringList attrs;
    QString quoted;
    EXPECT_EQ(s(GetDBObjectDDL(QStringLiteral("t"), QString(), QStringLiteral(";"), ddSQLite, &query, defs, quoted,
                               &attrs, &options)),
              "");
    EXPECT_EQ(defs.Count(), 2);
    EXPECT_EQ(attrs.Count(), 0);
}

} // namespace
