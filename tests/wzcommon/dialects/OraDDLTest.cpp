/*
 * Checks the smaller building blocks of Oracle DDL: splitting and quoting names, writing DROP and
 * job statements, turning job rows into attribute lines, and reading comments and object
 * definitions from the server. The first group works on plain strings; the rest runs against
 * recorded answers and failures, with the log of statements sent as the main evidence. Reading a
 * definition is the longest path: a direct fetch, then the same text converted to characters, then
 * pieces of it, each step tried after the one before has failed or come back empty. Table comments
 * and definitions turn server errors into an empty text, while statements run for the user let
 * them through.
 */
#include "wzcommon/dialects/wzOraDDL.h"

#include "platform/data/MemDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/wzcommon/dialects/RecordedQuery.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The single column in which the recorded answers return a definition or one piece of it.
const QStringList kDDL = {QStringLiteral("DDL")};

TEST(OraNames, SplitAndQualify)
{
    // Unquoted parts are put in upper case, as Oracle does, and quoted ones keep their case; the
    // flag says whether the quotes are taken off. Of db.hr.emp the last two parts count and db is
    // dropped. A leading dot has no schema before it, so .emp stays one name and the default
    // schema applies.
    const struct {
        const char *name, *defaultSchema;
        bool unquote;
        const char *object, *schema;
    } cases[] = {
        {"hr.emp", "", false, "EMP", "HR"},
        {"emp", "HR", false, "EMP", "HR"},
        {"emp", "", false, "EMP", ""},
        {"\"Hr\".\"Emp\"", "", true, "Emp", "Hr"},
        {"\"Hr\".\"Emp\"", "", false, "\"Emp\"", "\"Hr\""},
        {"db.hr.emp", "", false, "EMP", "HR"},
        {"HR.emp", "HR", false, "EMP", "HR"},
        // The default schema counts only when a dot follows it.
        {"HRX.emp", "HR", false, "EMP", "HRX"},
        // A dot inside quotes does not split; a doubled quote is one quote.
        {"S.\"a.b\"", "", true, "a.b", "S"},
        {"\"a\"\"b\"", "", true, "a\"b", ""},
        {".emp", "HR", false, ".EMP", "HR"},
    };
    for (const auto &c : cases) {
        QString object, schema;
        OraSplitObjectName(QString::fromUtf8(c.name), QString::fromUtf8(c.defaultSchema), c.unquote, object, schema);
        EXPECT_EQ(s(object), c.object) << c.name;
        EXPECT_EQ(s(schema), c.schema) << c.name;
    }

    // Here the parts are bare names, and quotes are added where Oracle would otherwise misread
    // them: lower case, a dot inside the name or a reserved word. An empty schema leaves no dot
    // behind.
    const struct {
        const char *schema, *name, *expected;
    } qualified[] = {
        {"SCOTT", "EMP", "SCOTT.EMP"},
        {"", "EMP", "EMP"},
        {"scott", "Emp", "\"scott\".\"Emp\""},
        {"SCOTT", "a.b", "SCOTT.\"a.b\""},
        {"SCOTT", "SELECT", "SCOTT.\"SELECT\""},
    };
    for (const auto &c : qualified)
        EXPECT_EQ(s(OraQualifiedName(QString::fromUtf8(c.schema), QString::fromUtf8(c.name))), c.expected) << c.name;
}

TEST(OraScript, DropStatements)
{
    // The two options build on each other: IncludeDrop asks for the statement, CommentOutDrop just
    // changes how it is written.
    TDBObjectScriptOptions drop;
    drop.IncludeDrop = true;
    TDBObjectScriptOptions commented = drop;
    commented.CommentOutDrop = true;
    // A scheduler job is dropped by a PL/SQL block. The block ends with its own semicolon, so the
    // terminator ";" adds nothing, while the slash still has to follow on a new line.
    const QString job = QStringLiteral("BEGIN\r\ndbms_scheduler.drop_job(job_name => 'NIGHTLY');\r\nEND;");
    const struct {
        const TDBObjectScriptOptions *options;
        const char *type, *terminator;
        QString expected;
    } cases[] = {
        {nullptr, "TABLE", ";", QString()},
        {&drop, "TABLE", ";", QStringLiteral("DROP TABLE T;\r\n")},
        {&commented, "TABLE", "", QStringLiteral("-- DROP TABLE T\r\n")},
        {&commented, "TABLE", ";", QStringLiteral("-- DROP TABLE T;\r\n")},
        {&commented, "TABLE", "\r\n/", QStringLiteral("/* DROP TABLE T\r\n/ */\r\n")},
        {&drop, "SCHEDULER JOB", ";", job + QStringLiteral("\r\n")},
        {&drop, "SCHEDULER JOB", "\r\n/", job + QStringLiteral("\r\n/\r\n")},
        {&commented, "SCHEDULER JOB", ";", QStringLiteral("/* ") + job + QStringLiteral(" */\r\n")},
    };
    for (const auto &c : cases) {
        const QString name = QLatin1String(c.type) == QLatin1String("TABLE") ? QStringLiteral("T")
                                                                             : QStringLiteral("NIGHTLY");
        EXPECT_EQ(s(OraDropStatement(name, QString::fromUtf8(c.type), c.options, QString::fromUtf8(c.terminator))),
                  s(c.expected))
            << c.type << " " << c.terminator;
    }
    // CommentOutDrop alone gives nothing, not even a comment.
    TDBObjectScriptOptions noDrop;
    noDrop.CommentOutDrop = true;
    EXPECT_EQ(s(OraDropStatement(QStringLiteral("T"), QStringLiteral("TABLE"), &noDrop, QStringLiteral(";"))), "");
}

TEST(OraScript, JobBlocks)
{
    EXPECT_EQ(s(OraDropSchedulerJobSQL(QStringLiteral("J"), QStringLiteral(";"))),
              "BEGIN\r\ndbms_scheduler.drop_job(job_name => 'J');\r\nEND;");
    // The slash is what makes SQL*Plus run a block, so this terminator is kept where the semicolon
    // above was absorbed.
    EXPECT_EQ(s(OraDropSchedulerJobSQL(QStringLiteral("J"), QStringLiteral("\r\n/"))),
              "BEGIN\r\ndbms_scheduler.drop_job(job_name => 'J');\r\nEND;\r\n/");
    // A quote in a name or in the job's code must not end the literal.
    EXPECT_EQ(s(OraDropSchedulerJobSQL(QStringLiteral("O'J"), QString())),
              "BEGIN\r\ndbms_scheduler.drop_job(job_name => 'O''J');\r\nEND;");
    // The job's code is trimmed, and log_it('night') turns into log_it(''night'') inside the
    // literal. The date must be written in the dd-mm-yyyy order of the mask. The name :job stays a
    // bind variable, through which the server hands back the number of the new job.
    EXPECT_EQ(s(OraJobSubmitSQL(QStringLiteral(" begin log_it('night'); end; "), QStringLiteral("01-02-2026 03:04:05"),
                                QStringLiteral("SYSDATE + 1"))),
              "begin\r\n"
              "  sys.dbms_job.submit(\r\n"
              "    job => :job,\r\n"
              "    what => 'begin log_it(''night''); end;',\r\n"
              "    next_date => to_date('01-02-2026 03:04:05', 'dd-mm-yyyy hh24:mi:ss'),\r\n"
              "    interval => 'SYSDATE + 1'\r\n"
              "  );\r\n"
              "  commit;\r\n"
              "end;");
}

TEST(OraScript, ParallelClause)
{
    // The degree decides: without one there is no clause, whatever the instances say, and 0 or 1
    // gives NOPARALLEL. INSTANCES is added when it has a value.
    const struct {
        const char *degree, *instances, *expected;
    } cases[] = {
        {"", "2", ""},
        {"1", "", "NOPARALLEL"},
        {"0", "4", "NOPARALLEL"},
        {"4", "2", "PARALLEL (DEGREE 4 INSTANCES 2)"},
        {"4", "", "PARALLEL (DEGREE 4)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(OraParallelClause(QString::fromUtf8(c.degree), QString::fromUtf8(c.instances))), c.expected)
            << c.degree;
    // The server may report DEFAULT, which is no number of servers.
    EXPECT_THROW(OraParallelClause(QStringLiteral("DEFAULT"), QString()), EConvertError);
}

TEST(OraRecorded, JobAttributeLines)
{
    const QStringList jobColumns = {QStringLiteral("WHAT"),      QStringLiteral("NEXT_DATE"),
                                    QStringLiteral("INTERVAL"),  QStringLiteral("LAST_DATE"),
                                    QStringLiteral("FAILURES"),  QStringLiteral("BROKEN")};
    // The flag is trimmed before it is tested and its case counts: " Y " and YES mean broken,
    // while a lower-case y and null do not.
    const struct {
        const char *broken;
        bool status;
    } cases[] = {{"N", false}, {"Y", true}, {"YES", true}, {" Y ", true}, {"y", false}, {"\\N", false}};
    for (const auto &c : cases) {
        RecordedOra ora;
        ora.cat.answer(QStringLiteral("user_jobs"), jobColumns,
                       QStringLiteral("log_it;\t2026-02-01 03:04:05\tSYSDATE + 1\t\\N\t0\t") + QString::fromUtf8(c.broken));
        // Opens the select on the dataset and keeps it on its row; the attribute function reads
        // from the dataset itself, so this object has to live as long as the reading goes on.
        TCatalogQuery rows(&ora.q, QStringLiteral("select * from user_jobs"));
        TStringList lines;
        OraJobAttributes(&lines, &ora.q);
        // A null value still gets its line, as LAST_DATE= shows. BROKEN is not written under its
        // own name; it can only add the STATUS line at the end.
        QStringList expected = {QStringLiteral("WHAT=log_it;"), QStringLiteral("NEXT_DATE=2026-02-01 03:04:05"),
                                QStringLiteral("INTERVAL=SYSDATE + 1"), QStringLiteral("LAST_DATE="),
                                QStringLiteral("FAILURES=0")};
        if (c.status)
            expected << QStringLiteral("STATUS=BROKEN");
        EXPECT_EQ(s(lines.Text()), s(expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) << c.broken;
        // A null list is allowed and must simply do nothing.
        OraJobAttributes(nullptr, &ora.q);
    }

    const QStringList schedulerFields = {
        QStringLiteral("JOB_SUBNAME"),   QStringLiteral("JOB_STYLE"),       QStringLiteral("JOB_CREATOR"),
        QStringLiteral("JOB_TYPE"),      QStringLiteral("JOB_ACTION"),      QStringLiteral("SCHEDULE_TYPE"),
        QStringLiteral("START_DATE"),    QStringLiteral("END_DATE"),        QStringLiteral("REPEAT_INTERVAL"),
        QStringLiteral("JOB_CLASS"),     QStringLiteral("ENABLED"),         QStringLiteral("STATE"),
        QStringLiteral("JOB_PRIORITY"),  QStringLiteral("RUN_COUNT"),       QStringLiteral("FAILURE_COUNT"),
        QStringLiteral("LAST_START_DATE"), QStringLiteral("LAST_RUN_DURATION"), QStringLiteral("NEXT_RUN_DATE"),
        QStringLiteral("LOGGING_LEVEL"), QStringLiteral("SYSTEM"),          QStringLiteral("COMMENTS")};
    // The row holds more columns than the lines name, in another order.
    QStringList columns = schedulerFields;
    // Reversed and with an extra column in front, so that reading by position would give wrong
    // values; the lines must be read by field name.
    std::reverse(columns.begin(), columns.end());
    columns.prepend(QStringLiteral("OWNER"));
    QStringList cells = {QStringLiteral("SCOTT")};
    // Counts down from 21 to 1 to match the reversed columns. COMMENTS, now first after OWNER,
    // gets v21 and JOB_SUBNAME, now last, gets v1.
    for (qsizetype i = columns.size() - 1; i >= 1; --i)
        cells << QStringLiteral("v%1").arg(i);
    RecordedOra ora;
    ora.cat.answer(QStringLiteral("scheduler_jobs"), columns, cells.join(u'\t'));
    TCatalogQuery rows(&ora.q, QStringLiteral("select * from user_scheduler_jobs"));
    TStringList lines;
    OraSchedulerJobAttributes(&lines, &ora.q);
    ASSERT_EQ(lines.Count(), 21);
    for (int i = 0; i < 21; ++i) {
        const QString field = schedulerFields.at(i);
        EXPECT_EQ(s(lines.Strings(i)), s(field + u'=' + ora.q.FieldByName(field)->AsString()));
    }
    // The loop takes its expected values from the same dataset. This line ties one of them to a
    // fixed text.
    EXPECT_EQ(s(lines.Strings(0)), "JOB_SUBNAME=v1");
}

TEST(OraRecorded, TableComment)
{
    // A qualified name wins over the separate table and schema, which the IGNORED cells prove.
    // Without any schema the owner is USER. The table literal keeps its case, while the schema
    // goes through upper() on the server.
    const struct {
        const char *qualified, *table, *schema, *condition;
    } cases[] = {
        {"", "EMP", "", "table_name = 'EMP' AND owner = USER"},
        {"", "O'NEIL", "scott", "table_name = 'O''NEIL' AND owner = upper('scott')"},
        {"hr.\"Emp\"", "IGNORED", "IGNORED", "table_name = 'Emp' AND owner = upper('HR')"},
    };
    for (const auto &c : cases) {
        RecordedOra ora;
        ora.cat.answer(QStringLiteral("all_tab_comments"), {QStringLiteral("COMMENTS")}, QStringLiteral(" staff \n"));
        // The recorded comment has blanks around it, and the result comes back trimmed.
        EXPECT_EQ(s(OraGetTableComment(QString::fromUtf8(c.qualified), QString::fromUtf8(c.table),
                                       QString::fromUtf8(c.schema), &ora.q)),
                  "staff");
        ASSERT_EQ(ora.sent().size(), 1);
        EXPECT_TRUE(ora.sent().at(0).contains(QString::fromUtf8(c.condition))) << s(ora.sent().at(0));
        EXPECT_FALSE(ora.q.Active());
    }
    // No row gives an empty comment, and so does the failing query below: the caller cannot tell
    // the two apart, and a script is not held up by a missing comment.
    RecordedOra none;
    none.cat.answer(QStringLiteral("all_tab_comments"), {QStringLiteral("COMMENTS")});
    EXPECT_EQ(s(OraGetTableComment(QString(), QStringLiteral("T"), QString(), &none.q)), "");
    RecordedOra failing;
    failing.cat.fail(QStringLiteral("all_tab_comments"), QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_EQ(s(OraGetTableComment(QString(), QStringLiteral("T"), QString(), &failing.q)), "");
    EXPECT_FALSE(failing.q.Active());
}

TEST(OraRecorded, MetadataFirstAttemptAndObjectTypes)
{
    RecordedOra ora;
    ora.cat.answer(QStringLiteral("DBMS_METADATA.GET_DDL"), kDDL, QStringLiteral("  CREATE TABLE X (A NUMBER)  "));
    // The type and the owner are put in upper case before they go into the call, and the blanks
    // around the returned text are cut off.
    EXPECT_EQ(s(OraGetMetadataDDL(QStringLiteral("table"), QStringLiteral("X"), QStringLiteral("scott"), &ora.q)),
              "CREATE TABLE X (A NUMBER)");
    // DBMS_METADATA knows scheduler jobs as PROCOBJ, so the type is translated. An empty owner
    // becomes the word NULL without quotes, which makes the server use the current schema.
    EXPECT_EQ(s(OraGetMetadataDDL(QStringLiteral("job"), QStringLiteral("NIGHTLY"), QString(), &ora.q)),
              "CREATE TABLE X (A NUMBER)");
    // A quote in a name reaches the server doubled.
    OraGetMetadataDDL(QStringLiteral("VIEW"), QStringLiteral("O'V"), QStringLiteral("O'W"), &ora.q);
    // Three calls, three statements: once the first attempt has succeeded, no other is made.
    EXPECT_EQ(ora.sent(),
              QStringList({QStringLiteral("select DBMS_METADATA.GET_DDL('TABLE', 'X', 'SCOTT') from dual"),
                           QStringLiteral("select DBMS_METADATA.GET_DDL('PROCOBJ', 'NIGHTLY', NULL) from dual"),
                           QStringLiteral("select DBMS_METADATA.GET_DDL('VIEW', 'O''V', 'O''W') from dual")}));
    EXPECT_FALSE(ora.q.Active());
}

TEST(OraRecorded, MetadataFallbacks)
{
    // Each key is the opening of one kind of statement and does not occur in the others, so a test
    // can let one stage fail and the next succeed.
    const QString firstAttempt = QStringLiteral("select DBMS_METADATA.GET_DDL(");
    const QString secondAttempt = QStringLiteral("select to_char(DBMS_METADATA.GET_DDL(");
    const QString lengthRead = QStringLiteral("select DBMS_LOB.GETLENGTH(DBMS_METADATA.GET_DDL(");
    const QString pieceRead = QStringLiteral("select DBMS_LOB.SUBSTR(DBMS_METADATA.GET_DDL(");

    {
        // The client cannot fetch the large object: the text comes as text.
        RecordedOra ora;
        ora.cat.fail(firstAttempt, QStringLiteral("cannot fetch the value"));
        ora.cat.answer(secondAttempt, kDDL, QStringLiteral("CREATE VIEW V AS SELECT 1 X FROM dual"));
        EXPECT_EQ(s(OraGetMetadataDDL(QStringLiteral("VIEW"), QStringLiteral("V"), QString(), &ora.q)),
                  "CREATE VIEW V AS SELECT 1 X FROM dual");
        EXPECT_EQ(ora.sent().size(), 2);
        EXPECT_EQ(s(ora.sent().at(1)), "select to_char(DBMS_METADATA.GET_DDL('VIEW', 'V', NULL)) from dual");
    }
    {
        // Too long for one fetch: read in pieces of 2,000 characters, and
        // nothing is created on the server.
        RecordedOra ora;
        ora.cat.fail(firstAttempt, QStringLiteral("cannot fetch the value"));
        // This error number is what leads on to reading in pieces; the test further down shows
        // that another one ends the search.
        ora.cat.fail(secondAttempt, QStringLiteral("ORA-22835: Buffer too small for CLOB to CHAR or BLOB to RAW "
                                                   "conversion (actual: 4500, maximum: 4000)"));
        ora.cat.answer(lengthRead, {QStringLiteral("L:int")}, QStringLiteral("4500"));
        // The pieces start at 1, 2001 and 4001, the last one covering the remaining 500 of the
        // 4500 characters. The closing bracket in the key keeps offset 1 from matching 2001.
        ora.cat.answer(QStringLiteral(", 2000, 1) from dual"), kDDL, QStringLiteral("  CREATE TABLE \"S\".\"T\" ("));
        ora.cat.answer(QStringLiteral(", 2000, 2001) from dual"), kDDL, QStringLiteral("\"A\" NUMBER,"));
        ora.cat.answer(QStringLiteral(", 2000, 4001) from dual"), kDDL, QStringLiteral(" \"B\" DATE)  "));
        // Trimming happens after the pieces are joined. The blank that opens the third piece is
        // part of the text and has to survive, or the comma and "B" would run together.
        EXPECT_EQ(s(OraGetMetadataDDL(QStringLiteral("TABLE"), QStringLiteral("T"), QStringLiteral("s"), &ora.q)),
                  "CREATE TABLE \"S\".\"T\" (\"A\" NUMBER, \"B\" DATE)");
        const QStringList sent = ora.sent();
        // Two failed attempts, the length and three pieces.
        ASSERT_EQ(sent.size(), 6);
        EXPECT_EQ(s(sent.at(2)), "select DBMS_LOB.GETLENGTH(DBMS_METADATA.GET_DDL('TABLE', 'T', 'S')) from dual");
        EXPECT_EQ(s(sent.at(5)),
                  "select DBMS_LOB.SUBSTR(DBMS_METADATA.GET_DDL('TABLE', 'T', 'S'), 2000, 4001) from dual");
        // The definition is read with plain selects, which also work for a user who may not create
        // objects.
        for (const QString &st : sent) {
            EXPECT_FALSE(st.contains(QStringLiteral("create"), Qt::CaseInsensitive) && !st.contains(QStringLiteral("GET_DDL")))
                << s(st);
            EXPECT_FALSE(st.contains(QStringLiteral("package"), Qt::CaseInsensitive)) << s(st);
        }
        EXPECT_FALSE(ora.q.Active());
    }
    {
        // A table whose text comes back empty is read in pieces too; other
        // objects stay empty.
        RecordedOra ora;
        ora.cat.fail(firstAttempt, QStringLiteral("cannot fetch the value"));
        // A null without any error. For a table this counts as a failed read, so the length is
        // asked for next.
        ora.cat.answer(secondAttempt, kDDL, QStringLiteral("\\N"));
        ora.cat.answer(lengthRead, {QStringLiteral("L:int")}, QStringLiteral("12"));
        ora.cat.answer(pieceRead, kDDL, QStringLiteral("CREATE TABLE"));
        EXPECT_EQ(s(OraGetMetadataDDL(QStringLiteral("TABLE"), QStringLiteral("T"), QString(), &ora.q)), "CREATE TABLE");
        // Two attempts, the length and a single piece, since 12 characters fit into one.
        EXPECT_EQ(ora.sent().size(), 4);
        ora.cat.clearLog();
        EXPECT_EQ(s(OraGetMetadataDDL(QStringLiteral("VIEW"), QStringLiteral("T"), QString(), &ora.q)), "");
        // For the view the search stops after the second attempt, and the empty text is the
        // result.
        EXPECT_EQ(ora.sent().size(), 2);
    }
    {
        // Any other error of the second attempt leaves the text empty, and
        // so does a failing piece.
        RecordedOra ora;
        ora.cat.fail(firstAttempt, QStringLiteral("cannot fetch the value"));
        ora.cat.fail(secondAttempt, QStringLiteral("ORA-31603: object \"T\" of type TABLE not found"));
        EXPECT_EQ(s(OraGetMetadataDDL(QStringLiteral("TABLE"), QStringLiteral("T"), QString(), &ora.q)), "");
        EXPECT_EQ(ora.sent().size(), 2);
        // The first argument is the error text of the attempt before. ORA-01031 does not ask for
        // pieces, so nothing is sent and the count stays at 2.
        EXPECT_EQ(s(OraGetDDLThroughPackage(QStringLiteral("ORA-01031"), QStringLiteral("TABLE"), QStringLiteral("T"),
                                            QString(), &ora.q)),
                  "");
        EXPECT_EQ(ora.sent().size(), 2);

        RecordedOra broken;
        broken.cat.answer(lengthRead, {QStringLiteral("L:int")}, QStringLiteral("2500"));
        // With a length of 2500 there are two pieces. This one is answered and the second, at
        // 2001, meets the general failure recorded after it.
        broken.cat.answer(QStringLiteral(", 2000, 1) from dual"), kDDL, QStringLiteral("CREATE TABLE"));
        broken.cat.fail(pieceRead, QStringLiteral("ORA-03113: end-of-file on communication channel"));
        // The piece already read is thrown away: half a CREATE TABLE would be worse than none.
        EXPECT_EQ(s(OraGetDDLThroughPackage(QStringLiteral("ORA-22835"), QStringLiteral("TABLE"), QStringLiteral("T"),
                                            QString(), &broken.q)),
                  "");
        EXPECT_FALSE(broken.q.Active());
    }
}

TEST(OraRecorded, ExecuteOnTheDatasetsConnection)
{
    RecordedOra ora;
    // An answer without columns stands for a statement that returns no rows.
    ora.cat.answer(QStringLiteral("ALTER SESSION"), {});
    OraExecuteSQL(&ora.q, QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'"));
    EXPECT_EQ(ora.sent(), QStringList({QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'")}));
    ora.cat.fail(QStringLiteral("DROP"), QStringLiteral("ORA-01031: insufficient privileges"));
    // Caught by hand and not with EXPECT_THROW because the message matters: the server's error
    // number must still be in it.
    try {
        OraExecuteSQL(&ora.q, QStringLiteral("DROP TABLE T"));
        ADD_FAILURE() << "a server error must reach the caller";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01031"))) << s(e.message());
    }

    // The same call on an ADO dataset, where it must also send the statement exactly once.
    RecordedOra ado(grwADO);
    ado.cat.answer(QStringLiteral("BEGIN"), {});
    OraExecuteSQL(&ado.q, QStringLiteral("BEGIN NULL; END;"));
    EXPECT_EQ(ado.sent().size(), 1);
    // A block the user runs is no catalogue read.
    ado.cat.clearLog();

    // The alias table has no SQL databases: a clear refusal, nothing run.
    RecordedOra bde(grwBDE);
    // The refusal comes before anything is sent, as the empty log shows.
    EXPECT_THROW(OraExecuteSQL(&bde.q, QStringLiteral("BEGIN NULL; END;")), ENotSupported);
    EXPECT_TRUE(bde.sent().isEmpty());
    // A memory dataset has no connection on which a statement could run, so it gets the same
    // exception.
    TMemDataSet table;
    EXPECT_THROW(OraExecuteSQL(&table, QStringLiteral("BEGIN NULL; END;")), ENotSupported);
}

} // namespace
