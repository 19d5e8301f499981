// PostgreSQL routine and trigger scripts on recorded catalogue rows: the
// routine query by server version and the clauses a definition lacks, the
// trigger's layout, renaming and enable state.

#include "wzcommon/dialects/wzPGScripts.h"

#include "platform/rtl/StringList.h"
#include "tests/wzcommon/dialects/RecordedQuery.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The order matters: the recorded rows are tab-separated text, matched to these names by position.
// ClausesFollowTheCatalogue builds its row in the same order, so a column added or moved here has
// to be added or moved there too.
const QStringList kRoutineColumns = {
    QStringLiteral("oid"),         QStringLiteral("owner_name"),  QStringLiteral("prosrc_alt"),
    QStringLiteral("ProcReturns"), QStringLiteral("ProcArguments"), QStringLiteral("identity_args"),
    QStringLiteral("prosrc"),      QStringLiteral("probin"),      QStringLiteral("procost"),
    QStringLiteral("prorows"),     QStringLiteral("provolatile"), QStringLiteral("prokind"),
    QStringLiteral("proiswindow"), QStringLiteral("proisagg"),    QStringLiteral("prosecdef"),
    QStringLiteral("proparallel"), QStringLiteral("proisstrict"), QStringLiteral("description"),
    QStringLiteral("lanname")};

// Passes the same name and schema as target and as source, so the definition comes back under its
// own name and no renaming mixes into the routine tests. The attributes list may be null, as in
// QueryFollowsTheServer.
QString routineScript(RecordedQuery &db, const char *type, TStrings *attributes)
{
    return PGObjectScript(QString(), QString::fromLatin1(type), QStringLiteral("f"), QStringLiteral("s"),
                          QStringLiteral("f"), QStringLiteral("s"), QStringLiteral(";"), &db.q, nullptr, attributes,
                          QString(), TDBTablePartitionAttr(), 0, true);
}

// Checks the text of the catalogue query rather than a script, since the recorded answer has
// columns but no rows.
TEST(PGRoutineScripts, QueryFollowsTheServer)
{
    // The flags tell which parts the query must contain. On 15.5 the kind of routine comes from
    // prokind, on 10.23 from the pair proiswindow and proisagg. The Redshift row reports 8.0.2 and
    // has prokind and parallel set, but the checks below combine both with !redshift, so neither
    // column is expected there and the pg_proc_info source is expected instead.
    const struct {
        const char *version;
        bool prokind, kindFlags, parallel, redshift;
    } cases[] = {
        {"PostgreSQL 15.5 on x86_64-pc-linux-gnu", true, false, true, false},
        {"PostgreSQL 10.23 on x86_64-pc-linux-gnu", false, true, true, false},
        {"PostgreSQL 9.6.24 on x86_64-pc-linux-gnu", false, true, false, false},
        {"PostgreSQL 8.0.2 on i686-pc-linux-gnu, Redshift 1.0.12103", true, false, true, true},
    };
    for (const auto &c : cases) {
        RecordedQuery db(ddPGSQL);
        db.cat.answer(QStringLiteral("select version()"), {QStringLiteral("version")}, QString::fromUtf8(c.version));
        db.cat.answer(QStringLiteral("FROM pg_catalog.pg_proc p"), kRoutineColumns, QString());
        // A routine that the catalogue doesn't return gives an empty script, without even the "--
        // Create" heading.
        EXPECT_EQ(s(routineScript(db, "FUNCTION", nullptr)), "") << c.version;
        const auto sent = db.cat.statementsWith(QStringLiteral("FROM pg_catalog.pg_proc p"));
        // This has to be an ASSERT: the next line indexes sent[0], so the test must stop here when
        // no statement was recorded. A count of one also shows that the routine query isn't
        // repeated.
        ASSERT_EQ(sent.size(), 1) << c.version;
        const QString sql = sent[0].sql;
        EXPECT_EQ(sql.contains(QLatin1String("p.prokind, ")), c.prokind && !c.redshift) << s(sql);
        EXPECT_EQ(sql.contains(QLatin1String("p.proiswindow, p.proisagg, ")), c.kindFlags) << s(sql);
        EXPECT_EQ(sql.contains(QLatin1String("p.proparallel, ")), c.parallel && !c.redshift) << s(sql);
        EXPECT_EQ(sql.contains(QLatin1String("pg_catalog.pg_proc_info pri")), c.redshift) << s(sql);
        // Schema and name are compared as string literals, and nothing may follow them. A filter
        // added after the name would fail here.
        EXPECT_TRUE(sql.endsWith(QLatin1String("WHERE n.nspname = 's' AND p.proname = 'f'"))) << s(sql);
        // The query object is shared with the caller, so it must be left closed even when no row
        // was found.
        EXPECT_FALSE(db.q.Active());
    }
}

// Clauses the server's definition lacks are added, the ones it has are not
// repeated, and the defaults of each language write nothing.
TEST(PGRoutineScripts, ClausesFollowTheCatalogue)
{
    // The definition stops after the body and has no LANGUAGE, volatility, security or cost, so
    // each such clause in the expected script was added from the catalogue row.
    const QString def = QStringLiteral("CREATE OR REPLACE FUNCTION s.f(a integer) RETURNS integer AS $$x$$");
    // The clauses text carries its own line ends, which decides where the terminator lands. "COST
    // 1" and " ROWS 10" have none, so the script ends in "COST 1;", while a list ending in a line
    // break puts the semicolon on a line of its own. The attributes are fuller than the script:
    // the C function writes no COST clause but still reports COST=1, and ROWS is reported only for
    // the row where it is 10, not for those with 0.
    const struct {
        const char *type, *row, *clauses, *attributes;
    } cases[] = {
        // An SQL function of cost 1, unsafe for parallel plans.
        {"FUNCTION", "sql\t1\t0\tv\tf\tf\tu\tf", "COST 1",
         "LANGUAGE=sql\r\nVOLATILITY=VOLATILE\r\nSTRICT=False\r\nSECURITY=INVOKER\r\nWINDOW=False\r\n"
         "PARALLEL=UNSAFE\r\nCOST=1\r\n"},
        // A C function of cost 1 and an SQL function of cost 100 get no COST.
        {"FUNCTION", "c\t1\t0\ti\tf\tf\ts\tt", "IMMUTABLE\r\nRETURNS NULL ON NULL INPUT\r\nPARALLEL SAFE\r\n",
         "LANGUAGE=c\r\nVOLATILITY=IMMUTABLE\r\nSTRICT=True\r\nSECURITY=INVOKER\r\nWINDOW=False\r\n"
         "PARALLEL=SAFE\r\nCOST=1\r\n"},
        {"FUNCTION", "sql\t100\t10\ts\tw\tt\tr\tf", "STABLE\r\nSECURITY DEFINER\r\nWINDOW\r\nPARALLEL RESTRICTED\r\n ROWS 10",
         "LANGUAGE=sql\r\nVOLATILITY=STABLE\r\nSTRICT=False\r\nSECURITY=DEFINER\r\nWINDOW=True\r\n"
         "PARALLEL=RESTRICTED\r\nCOST=100\r\nROWS=10\r\n"},
        // A procedure gets its language and security only.
        {"PROCEDURE", "plpgsql\t5\t0\ti\tp\tt\ts\tt", "SECURITY DEFINER\r\n",
         "LANGUAGE=plpgsql\r\nSECURITY=DEFINER\r\n"},
    };
    for (const auto &c : cases) {
        RecordedQuery db(ddPGSQL);
        // Version 15.5 makes prokind decide the kind of routine. The third case has prokind "w"
        // while proiswindow below stays "f", and WINDOW is still expected.
        db.cat.answer(QStringLiteral("select version()"), {QStringLiteral("version")},
                      QStringLiteral("PostgreSQL 15.5 on x86_64-pc-linux-gnu"));
        // The language comes first in the short row but last in the catalogue row, so v[0] is
        // placed at the end. Values can't contain a tab, because both rows are split on it. "\N"
        // stands for a null, here for probin and description.
        const QStringList v = QString::fromUtf8(c.row).split(u'\t');
        // lanname, procost, prorows, provolatile, prokind, prosecdef, proparallel, proisstrict
        const QString row = QStringList{QStringLiteral("16500"), QStringLiteral("owner"), def, QStringLiteral("integer"),
                                        QStringLiteral("a integer"), QStringLiteral("a integer"), QStringLiteral("x"),
                                        QStringLiteral("\\N"), v[1], v[2], v[3], v[4], QStringLiteral("f"),
                                        QStringLiteral("f"), v[5], v[6], v[7], QStringLiteral("\\N"), v[0]}
                                .join(u'\t')
                            + u'\n';
        db.cat.answer(QStringLiteral("FROM pg_catalog.pg_proc p"), kRoutineColumns, row);
        TStringList attrs;
        const QString withLanguage = QStringLiteral("LANGUAGE '") + v[0] + QStringLiteral("'\r\n");
        // The order is fixed: heading with the type in lower case, definition, language, remaining
        // clauses, terminator. The language is written for each case, even for the procedure.
        EXPECT_EQ(s(routineScript(db, c.type, &attrs)),
                  s(QStringLiteral("-- Create ") + QString::fromLatin1(c.type).toLower() + QStringLiteral("\r\n") + def
                    + QStringLiteral("\r\n") + withLanguage + QString::fromUtf8(c.clauses) + QStringLiteral(";\r\n")))
            << c.row;
        // Owner and object id come after the routine's own attributes, and the comparison covers
        // the whole text, so order counts too.
        EXPECT_EQ(s(attrs.Text()), std::string(c.attributes) + "OWNER=owner\r\nObjectId=16500\r\n") << c.row;
    }
}

TEST(PGTriggerScripts, LayoutNameAndEnableStateByVersion)
{
    // The server returns the trigger on one line and under its old name t_a. The script must break
    // it into clauses and replace the name, while the WHEN condition stays in one piece.
    const QString def = QStringLiteral("CREATE TRIGGER t_a AFTER INSERT ON s.t FOR EACH ROW WHEN (new.a > 0) "
                                       "EXECUTE FUNCTION s.f()");
    // The head shows the version: 13.9 gets a plain CREATE, 15.5 gets OR REPLACE. The enable
    // letter picks the closing statement: "O" gives ENABLE, "D" gives DISABLE and "R" gives ENABLE
    // REPLICA. Even the ordinary state "O" is written out.
    const struct {
        const char *version, *enabled, *head, *alter;
    } cases[] = {
        {"PostgreSQL 13.9 on x86_64-pc-linux-gnu", "O", "CREATE TRIGGER \"New T\"", "  ENABLE TRIGGER \"New T\";\r\n"},
        {"PostgreSQL 15.5 on x86_64-pc-linux-gnu", "D", "CREATE OR REPLACE TRIGGER \"New T\"",
         "  DISABLE TRIGGER \"New T\";\r\n"},
        {"PostgreSQL 15.5 on x86_64-pc-linux-gnu", "R", "CREATE OR REPLACE TRIGGER \"New T\"",
         "  ENABLE REPLICA TRIGGER \"New T\";\r\n"},
    };
    for (const auto &c : cases) {
        RecordedQuery db(ddPGSQL);
        db.cat.answer(QStringLiteral("select version()"), {QStringLiteral("version")}, QString::fromUtf8(c.version));
        // The table column says "Order Lines" while the definition says s.t. The difference shows
        // the source of each part: the ON clause is kept from the definition, and ALTER TABLE
        // takes its table from the row and quotes it because of the space and capitals.
        db.cat.answer(QStringLiteral("pg_get_triggerdef"),
                      {QStringLiteral("oid"), QStringLiteral("trigger_schema"), QStringLiteral("trigger_name"),
                       QStringLiteral("event_object_schema"), QStringLiteral("event_object_table"),
                       QStringLiteral("tgenabled"), QStringLiteral("trigger_text")},
                      QStringLiteral("17001\ts\tt_a\ts\tOrder Lines\t") + QString::fromLatin1(c.enabled) + u'\t' + def
                          + u'\n');
        TStringList attrs;
        // The target name and schema come before the source ones: "New T" is the name to write,
        // t_a the one to look up.
        const QString script = PGObjectScript(QString(), QStringLiteral("TRIGGER"), QStringLiteral("New T"),
                                              QStringLiteral("s"), QStringLiteral("t_a"), QStringLiteral("s"),
                                              QStringLiteral(";"), &db.q, nullptr, &attrs, QString(),
                                              TDBTablePartitionAttr(), 0, true);
        EXPECT_EQ(s(script), s(QString::fromLatin1(c.head)
                               + QStringLiteral("\r\nAFTER INSERT\r\nON s.t\r\nFOR EACH ROW\r\nWHEN (new.a > 0)\r\n"
                                                "EXECUTE FUNCTION s.f();\r\n\r\nALTER TABLE s.\"Order Lines\"\r\n")
                               + QString::fromLatin1(c.alter)))
            << c.version;
        // The attribute keeps the catalogue letter itself, not the ENABLE or DISABLE wording of
        // the script.
        EXPECT_EQ(s(attrs.Text()), "Enabled=" + std::string(c.enabled) + "\r\nObjectId=17001\r\n");
    }
}

// A server without publication through partition roots fails the first
// query; the script is written from the older one without that attribute.
TEST(PGPublicationScripts, OlderServerWithoutViaRoot)
{
    RecordedQuery db(ddPGSQL);
    db.cat.answer(QStringLiteral("select version()"), {QStringLiteral("version")},
                  QStringLiteral("PostgreSQL 12.1 on x86_64-pc-linux-gnu"));
    db.cat.fail(QStringLiteral("pubviaroot"), QStringLiteral("column \"pubviaroot\" does not exist"));
    // The flags t, f, f, t, f mean all tables, no insert, no update, delete, no truncate. The
    // script therefore has FOR ALL TABLES and a publish list holding just 'delete'.
    db.cat.answer(QStringLiteral("FROM pg_catalog.pg_publication WHERE"),
                  {QStringLiteral("oid"), QStringLiteral("owner_name"), QStringLiteral("puballtables"),
                   QStringLiteral("pubinsert"), QStringLiteral("pubupdate"), QStringLiteral("pubdelete"),
                   QStringLiteral("pubtruncate")},
                  QStringLiteral("18000\tOwner\tt\tf\tf\tt\tf\n"));
    TStringList attrs;
    // A publication belongs to no schema, so both schema arguments are empty. The new name p2 must
    // appear in the CREATE and again in the owner statement, or the second would address the
    // source publication.
    EXPECT_EQ(s(PGObjectScript(QString(), QStringLiteral("PUBLICATION"), QStringLiteral("p2"), QString(),
                               QStringLiteral("p"), QString(), QStringLiteral(";"), &db.q, nullptr, &attrs, QString(),
                               TDBTablePartitionAttr(), 0, true)),
              "-- Create publication\r\nCREATE PUBLICATION \"p2\"\r\n  FOR ALL TABLES\r\n  WITH (\r\n    publish = "
              "'delete'\r\n  );\r\n-- Set object owner\r\nALTER PUBLICATION \"p2\" OWNER TO \"Owner\";\r\n");
    EXPECT_EQ(s(attrs.Text()), "OWNER=Owner\r\nFOR_ALL_TABLES=True\r\nINSERT=False\r\nUPDATE=False\r\nDELETE=True\r\n"
                               "TRUNCATE=False\r\nObjectId=18000\r\n");
}

// A scheduled job, kept or copied under a new name; its values go into
// literals, and an id that is no whole number writes no statement.
TEST(PGJobScripts, JobRowIsInsertedAgain)
{
    // The job name has three outcomes: kept, null and replaced. A null name with an empty target
    // must become the bare word null, not an empty literal. The command already contains doubled
    // quotes, and each one is doubled again, so 'it''s' turns into ''it''''s'' inside the new
    // literal.
    const struct {
        const char *source, *target, *row, *nameValue;
    } cases[] = {
        {"nightly", "nightly", "7\t0 3 * * *\tSELECT 'it''s'\tlocalhost\t5432\tshop\tjob's user\tt\tnightly", "'nightly'"},
        {"", "", "7\t0 3 * * *\tSELECT 'it''s'\tlocalhost\t5432\tshop\tjob's user\tt\t\\N", "null"},
        {"nightly", "weekly copy", "7\t0 3 * * *\tSELECT 'it''s'\tlocalhost\t5432\tshop\tjob's user\tt\tnightly",
         "'weekly copy'"},
    };
    for (const auto &c : cases) {
        RecordedQuery db(ddPGSQL);
        db.cat.answer(QStringLiteral("select version()"), {QStringLiteral("version")},
                      QStringLiteral("PostgreSQL 15.5 on x86_64-pc-linux-gnu"));
        db.cat.answer(QStringLiteral("FROM cron.job"),
                      {QStringLiteral("jobid"), QStringLiteral("schedule"), QStringLiteral("command"),
                       QStringLiteral("nodename"), QStringLiteral("nodeport"), QStringLiteral("database"),
                       QStringLiteral("username"), QStringLiteral("active"), QStringLiteral("jobname")},
                      QString::fromUtf8(c.row) + u'\n');
        TStringList attrs;
        const QString target = QString::fromUtf8(c.target);
        // The job is looked up by its id, 7, which is passed as text. The schema arguments hold
        // the quoted user name, while the expected username literal has the row's plain value with
        // its quote doubled.
        const QString script = PGObjectScript(QStringLiteral("7"), QStringLiteral("JOB"), target,
                                              QStringLiteral("\"job's user\""), QString::fromUtf8(c.source),
                                              QStringLiteral("\"job's user\""), QStringLiteral(";"), &db.q, nullptr,
                                              &attrs, QString(), TDBTablePartitionAttr(), 0, true);
        // The column list leaves out jobid, so the inserted job doesn't claim the id of the one it
        // was read from. Port and active flag are written without quotes, as 5432 and true.
        EXPECT_EQ(s(script), "-- Create job\r\nINSERT INTO cron.job (\r\n  schedule,\r\n  command,\r\n  nodename,\r\n"
                             "  nodeport,\r\n  database,\r\n  username,\r\n  active,\r\n  jobname\r\n)\r\nVALUES (\r\n"
                             "  '0 3 * * *',\r\n  'SELECT ''it''''s''',\r\n  'localhost',\r\n  5432,\r\n  'shop',\r\n"
                             "  'job''s user',\r\n  true,\r\n  "
                                 + std::string(c.nameValue) + "\r\n);\r\n")
            << c.target;
        EXPECT_TRUE(attrs.Text().startsWith(QLatin1String("job_id=7\r\n"))) << s(attrs.Text());
    }
    // A fresh connection with no recorded answer for cron.job. Used as it stands in a condition
    // such as jobid = 7 OR true, this id would match every job.
    RecordedQuery db(ddPGSQL);
    db.cat.answer(QStringLiteral("select version()"), {QStringLiteral("version")},
                  QStringLiteral("PostgreSQL 15.5 on x86_64-pc-linux-gnu"));
    EXPECT_EQ(s(PGObjectScript(QStringLiteral("7 OR true"), QStringLiteral("JOB"), QStringLiteral("j"),
                               QStringLiteral("u"), QStringLiteral("j"), QStringLiteral("u"), QStringLiteral(";"), &db.q,
                               nullptr, nullptr, QString(), TDBTablePartitionAttr(), 0, true)),
              "/* Cannot extract DDL */\r\n");
    // The message alone wouldn't show that the id was rejected before use, so the test also
    // requires that no statement naming cron.job was sent.
    EXPECT_TRUE(db.cat.statementsWith(QStringLiteral("cron.job")).empty());
}

} // namespace
