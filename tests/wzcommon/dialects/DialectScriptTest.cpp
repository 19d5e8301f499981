/*
 * Checks the pieces that object scripts are put together from: section heads, DROP statements,
 * quoted literals and catalogue queries. The first tests call plain text functions and compare
 * whole results, line ends included. The others run queries on a recorded driver: a test stores
 * answers or errors under a piece of statement text, opens the connection for a dialect and sends
 * statements through the shared query. The recording also logs what was sent, so bound values and
 * failed statements can be checked without a server.
 */
#include "wzcommon/dialects/wzDialectScript.h"

#include "platform/data/DbError.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/RecordedSqlDriver.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

TEST(DialectScript, SectionsCarryTheirHeadAndTheMarkerWhenTheyFail)
{
    EXPECT_EQ(ScriptSectionHead(QStringLiteral("Create table"), ddPGSQL), QStringLiteral("-- Create table\r\n"));
    EXPECT_EQ(ScriptSectionHead(QStringLiteral("Create table"), ddFB), QStringLiteral("/* Create table */\r\n"));
    // The body is passed as a function, so that ScriptSection itself runs it and can deal with an
    // error raised while the text is being made.
    EXPECT_EQ(ScriptSection(QStringLiteral("Create indices"), ddMYSQL, [] { return QStringLiteral("X;\r\n"); }),
              QStringLiteral("-- Create indices\r\nX;\r\n"));
    // The return type has to be spelled out, since a lambda that does nothing but throw would be
    // deduced as returning void. The result keeps the head and puts the marker in place of the
    // body; the error's own message does not appear in it.
    const QString failed = ScriptSection(QStringLiteral("Create indices"), ddIB, []() -> QString {
        throw EDatabaseError(QStringLiteral("table unknown"));
    });
    EXPECT_EQ(failed, QStringLiteral("/* Create indices */\r\n/* Cannot extract DDL */\r\n"));
}

TEST(DialectScript, DropStatementFollowsTheSwitches)
{
    // Fresh options ask for no drop, and a null pointer is treated the same way: both give an
    // empty text.
    TDBObjectScriptOptions o;
    EXPECT_EQ(ScriptDropStatement(QStringLiteral("TABLE"), QStringLiteral("t"), QStringLiteral(";"), &o, ddPGSQL),
              QString());
    EXPECT_EQ(ScriptDropStatement(QStringLiteral("TABLE"), QStringLiteral("t"), QStringLiteral(";"), nullptr, ddPGSQL),
              QString());
    o.IncludeDrop = true;
    o.ExistenceClauses = true;
    o.DropCascade = true;
    EXPECT_EQ(ScriptDropStatement(QStringLiteral("TABLE"), QStringLiteral("s.t"), QStringLiteral(";"), &o, ddPGSQL),
              QStringLiteral("DROP TABLE IF EXISTS s.t CASCADE;\r\n"));
    // Only PostgreSQL takes IF EXISTS and CASCADE.
    EXPECT_EQ(ScriptDropStatement(QStringLiteral("VIEW"), QStringLiteral("v"), QStringLiteral("^"), &o, ddORA),
              QStringLiteral("DROP VIEW v^\r\n"));
    // The existence and cascade switches are still on from above, yet the SQL Server text has
    // neither. One line is commented out with two dashes; the statement below spans two lines and
    // gets a block comment, with its last line end moved behind the closing mark.
    o.CommentOutDrop = true;
    EXPECT_EQ(ScriptDropStatement(QStringLiteral("VIEW"), QStringLiteral("v"), QStringLiteral(";"), &o, ddMSSQL),
              QStringLiteral("-- DROP VIEW v;\r\n"));
    EXPECT_EQ(CommentOutStatement(QStringLiteral("DROP TABLE t\r\n;\r\n")), QStringLiteral("/* DROP TABLE t\r\n; */\r\n"));
}

TEST(DialectScript, LiteralValuesCannotLeaveTheirString)
{
    // The text ends in a backslash and a quote. If MySQL got the quote doubled but the backslash
    // left alone, the backslash would escape the first quote and the second would end the string
    // early.
    const QString hostile = QStringLiteral("x' OR 1=1 --\\'");
    EXPECT_EQ(SQLLiteral(hostile, ddPGSQL), QStringLiteral("'x'' OR 1=1 --\\'''"));
    // MySQL reads a backslash as an escape: it is doubled too.
    EXPECT_EQ(SQLLiteral(hostile, ddMYSQL), QStringLiteral("'x'' OR 1=1 --\\\\'''"));
    // The quotes around the placeholder belong to the template, so the value is put in with its
    // inner quotes doubled but without a pair of its own. Both occurrences are filled.
    EXPECT_EQ(FillLiteralPlaceholder(QStringLiteral("WHERE a = '%TableName%' AND b = '%TableName%'"),
                                     QStringLiteral("%TableName%"), QStringLiteral("it's"), ddORA),
              QStringLiteral("WHERE a = 'it''s' AND b = 'it''s'"));
    EXPECT_EQ(WholeNumberText(QStringLiteral(" 16384 ")), QStringLiteral("16384"));
    // Surrounding blanks are accepted, but an empty text, trailing words, a fraction and a
    // hexadecimal number raise an error instead of being cut down to a number.
    for (const char *bad : {"", "12 OR 1=1", "1.5", "0x10"})
        EXPECT_THROW(WholeNumberText(QString::fromLatin1(bad)), EDatabaseError) << bad;
}

class RecordedCatalogueTest : public testing::Test {
protected:
    // Members are destroyed in reverse order, so the query goes before its connection, and the
    // connection before the recording it was opened on.
    RecordedCatalogue catalogue;
    TSQLConnection conn;
    TSQLQuery query;

    void open(TDBDrv drv, TDbEngine engine = grwFireDAC)
    {
        openRecordedConnection(conn, catalogue, drv, engine);
        query.SetConnection(&conn);
    }
};

TEST_F(RecordedCatalogueTest, AnswersByAPieceOfTheStatementAndLogsBoundValues)
{
    // Tabs part the columns and line ends the rows. An unescaped \N is a null, while \n and \t
    // written as a backslash and a letter become a line end and a tab inside a value. The suffix
    // int on a column name gives its type.
    catalogue.answer(QStringLiteral("FROM sys.all_tab_columns"),
                     {QStringLiteral("COLUMN_NAME"), QStringLiteral("DATA_LENGTH:int"), QStringLiteral("COMMENTS")},
                     QStringLiteral("ID\t22\t\\N\nNOTE\t4000\tline\\none\\ttab\n"));
    open(ddORA);
    EXPECT_EQ(conn.DBDrv(), ddORA);
    EXPECT_EQ(conn.DbEngine(), grwFireDAC);
    int rows = 0;
    QStringList seen;
    {
        // The inner block matters: the catalogue query is destroyed at its end, and the check
        // after it expects the shared query to be closed again.
        TCatalogQuery q(&query,
                        QStringLiteral("SELECT * FROM sys.all_tab_columns WHERE owner = :SchemaName AND table_name = :TableName"),
                        {{QStringLiteral("SchemaName"), QStringLiteral("SCOTT")},
                         {QStringLiteral("TableName"), QStringLiteral("EMP")}});
        for (; !q.Eof(); q.Next(), ++rows)
            seen << q.Text(QStringLiteral("COLUMN_NAME")) + u'/' + QString::number(q.Integer(QStringLiteral("DATA_LENGTH")))
                        + u'/' + (q.IsNull(QStringLiteral("COMMENTS")) ? QStringLiteral("null") : q.Text(QStringLiteral("COMMENTS")));
    }
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(seen, QStringList({QStringLiteral("ID/22/null"), QStringLiteral("NOTE/4000/line\none\ttab")}));
    const auto sent = catalogue.statementsWith(QStringLiteral("sys.all_tab_columns"));
    ASSERT_EQ(sent.size(), 1);
    // The values were bound as parameters, in the order of the list, and not written into the
    // statement.
    EXPECT_EQ(sent[0].values, QVariantList({QStringLiteral("SCOTT"), QStringLiteral("EMP")}));
}

TEST_F(RecordedCatalogueTest, ScriptedServerErrorsArriveUnchanged)
{
    catalogue.fail(QStringLiteral("DBMS_METADATA"), QStringLiteral("ORA-22835: Buffer too small for CLOB to CHAR"));
    open(ddORA, grwADO);
    try {
        // The statement already runs in the constructor, so the error comes from this line.
        TCatalogQuery q(&query, QStringLiteral("SELECT DBMS_METADATA.GET_DDL('TABLE', 'T') FROM dual"));
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-22835: Buffer too small for CLOB to CHAR"));
    }
    EXPECT_FALSE(query.Active());
    // A statement nobody recorded fails, naming the statement.
    EXPECT_THROW(CatalogScalar(&query, QStringLiteral("SELECT banner FROM v$version")), EDatabaseError);
    // Both statements are in the log although both failed, one with a recorded error and one for
    // want of an answer.
    EXPECT_EQ(catalogue.log().size(), 2);
}

TEST_F(RecordedCatalogueTest, ScalarReadsTheFirstValue)
{
    catalogue.answer(QStringLiteral("v$version"), {QStringLiteral("BANNER")},
                     QStringLiteral("Oracle Database 19c Enterprise Edition\nPL/SQL Release 19.0.0.0.0\n"));
    // Columns without row text make an empty result, for which the scalar is an empty string and
    // not an error.
    catalogue.answer(QStringLiteral("nothing"), {QStringLiteral("X")});
    open(ddORA);
    EXPECT_EQ(CatalogScalar(&query, QStringLiteral("SELECT banner FROM v$version")),
              QStringLiteral("Oracle Database 19c Enterprise Edition"));
    EXPECT_EQ(CatalogScalar(&query, QStringLiteral("SELECT nothing FROM dual")), QString());
}

} // namespace
