// Oracle scripts of users, roles, profiles and jobs on recorded catalogue
// rows, with the fallbacks for users who may not read the DBA views.

#include "wzcommon/dialects/wzOraScripts.h"

#include "platform/rtl/StringList.h"
#include "tests/wzcommon/dialects/RecordedQuery.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Checks the text OraObjectScript writes against recorded answers, with no Oracle server. A case
// makes its own RecordedOra, pairs fragments of catalogue queries with the rows or the error they
// give, calls script(), then compares the script and, in several cases, the attribute list or the
// statements sent. The answers must be recorded before script() is called. In the recorded rows a
// tab parts the fields, \N is a null and \n inside a field is a line break of the value.
const QString kNoTable = QStringLiteral("ORA-00942: table or view does not exist");

// Gives the order of the tab-separated fields in the recorded user rows, so a row needs eight
// fields. Both SYS.DBA_USERS and SYS.USER_USERS are answered with it, the second with \N in the
// PROFILE place.
const QStringList kUserColumns = {QStringLiteral("TEXT"),           QStringLiteral("DEFAULT_TABLESPACE"),
                                  QStringLiteral("TEMPORARY_TABLESPACE"), QStringLiteral("PROFILE"),
                                  QStringLiteral("CREATED"),        QStringLiteral("ACCOUNT_STATUS"),
                                  QStringLiteral("LOCK_DATE"),      QStringLiteral("EXPIRY_DATE")};

// Passes target ahead of name: target is the name written into the script and name the one looked
// up in the catalogue. Without a target both are the same, as for user U; with name R and target
// R2 the role script creates R2.
QString script(RecordedOra &db, const char *type, const char *name, const TDBObjectScriptOptions *options,
               TStrings *attrs = nullptr, const char *terminator = ";", const char *target = nullptr)
{
    return OraObjectScript(QString::fromUtf8(type), QString::fromUtf8(target ? target : name), QString::fromUtf8(name),
                           QString::fromUtf8(terminator), &db.q, options, attrs, QString());
}

TEST(OraServerScripts, Users)
{
    TDBObjectScriptOptions grants;
    grants.Grants = true;
    {
        // Default roles R1 and R2; a section that fails leaves its marker.
        RecordedOra db;
        db.cat.answer(QStringLiteral("SYS.DBA_USERS"), kUserColumns,
                      QStringLiteral("CREATE USER U\\n  IDENTIFIED BY :PASSWORD\\n  DEFAULT TABLESPACE USERS\\n  TEMPORARY "
                                     "TABLESPACE TEMP\\n  PROFILE DEFAULT;\tUSERS\tTEMP\tDEFAULT\t2026-01-01\tOPEN\t\\N\t\\N\n"));
        // R2 is a default role but has no row among the role grants below, so the expected script
        // shows that the DEFAULT ROLE list and the GRANT section come from separate queries.
        db.cat.answer(QStringLiteral("default_role = 'YES'"), {QStringLiteral("TEXT")}, QStringLiteral("R1\nR2\n"));
        db.cat.answer(QStringLiteral("dba_role_privs"), {QStringLiteral("TEXT")}, QStringLiteral("GRANT R1 TO U;\n"));
        db.cat.fail(QStringLiteral("dba_sys_privs"), kNoTable);
        // An empty answer differs from a failed one: the object and column privilege headings
        // stand with nothing beneath them, while the refused system privileges get the marker.
        db.cat.answer(QStringLiteral("privs WHERE"), {QStringLiteral("TEXT")});
        TStringList attrs;
        // Line breaks inside the catalogue's text stay \n, while the lines the generator adds end
        // in \r\n. Keep the two apart when editing the expected text.
        EXPECT_EQ(s(script(db, "USER", "U", &grants, &attrs)),
                  "-- Create user\r\nCREATE USER U\n  IDENTIFIED BY :PASSWORD\n  DEFAULT TABLESPACE USERS\n  TEMPORARY "
                  "TABLESPACE TEMP\n  PROFILE DEFAULT;\r\n-- Grant roles\r\nGRANT R1 TO U;\r\n-- Grant system privileges\r\n"
                  "/* Cannot extract DDL */\r\n-- Grant object privileges\r\n-- Grant column privileges\r\n"
                  "-- Set default roles\r\nALTER USER U\r\n  DEFAULT ROLE R1, R2;\r\n");
        // Null dates are kept as names with an empty value, and ACCOUNT_STATUS appears as STATUS.
        EXPECT_EQ(s(attrs.Text()), "CREATED=2026-01-01\r\nDEFAULT_TABLESPACE=USERS\r\nTEMPORARY_TABLESPACE=TEMP\r\n"
                                   "PROFILE=DEFAULT\r\nSTATUS=OPEN\r\nLOCK_DATE=\r\nEXPIRY_DATE=\r\n");
    }
    {
        // A user reading his own definition without the DBA views.
        RecordedOra db;
        db.cat.fail(QStringLiteral("SYS.DBA_USERS"), kNoTable);
        // The current user decides which fallback is taken. The case asks for u and the server
        // answers U, which still counts as the same user, and the script then has the spelling of
        // the recorded text.
        db.cat.answer(QStringLiteral("select user from dual"), {QStringLiteral("USER")}, QStringLiteral("U\n"));
        db.cat.answer(QStringLiteral("SYS.USER_USERS"), kUserColumns,
                      QStringLiteral("CREATE USER U\\n  PROFILE '?';\tUSERS\tTEMP\t\\N\t2026-01-01\tOPEN\t\\N\t\\N\n"));
        TStringList attrs;
        EXPECT_EQ(s(script(db, "USER", "u", nullptr, &attrs)), "-- Create user\r\nCREATE USER U\n  PROFILE '?';\r\n");
        // A null PROFILE drops the attribute altogether, unlike the null dates of the first block.
        EXPECT_FALSE(attrs.Text().contains(QLatin1String("PROFILE="))) << s(attrs.Text());
        // The select list goes straight from temporary_tablespace to created, so the query asks
        // for no profile. Within the SQL literal ''?'' stands for '?', and chr(59) adds the
        // semicolon.
        const QString sent = db.cat.statementsWith(QStringLiteral("SYS.USER_USERS")).first().sql;
        EXPECT_TRUE(sent.contains(QLatin1String("PROFILE ''?'''||chr(59) as TEXT, default_tablespace, temporary_tablespace, "
                                                "created")))
            << s(sent);
    }
    {
        // Another user's definition: the marker, and when he was created.
        RecordedOra db;
        db.cat.fail(QStringLiteral("SYS.DBA_USERS"), kNoTable);
        db.cat.answer(QStringLiteral("select user from dual"), {QStringLiteral("USER")}, QStringLiteral("ME\n"));
        db.cat.answer(QStringLiteral("SYS.ALL_USERS"), {QStringLiteral("CREATED")}, QStringLiteral("2025-05-05\n"));
        TStringList attrs;
        EXPECT_EQ(s(script(db, "USER", "U", &grants, &attrs)), "/* Cannot extract DDL */\r\n");
        EXPECT_EQ(s(attrs.Text()), "CREATED=2025-05-05\r\n");
    }
}

TEST(OraServerScripts, RolesAndProfiles)
{
    {
        // The password stays a placeholder for whoever runs the script.
        RecordedOra db;
        db.cat.answer(QStringLiteral("CREATE ROLE"), {QStringLiteral("TEXT")},
                      QStringLiteral("CREATE ROLE R2\\n  IDENTIFIED BY :PASSWORD;\n"));
        EXPECT_EQ(s(script(db, "ROLE", "R", nullptr, nullptr, ";", "R2")),
                  "-- Create role\r\nCREATE ROLE R2\n  IDENTIFIED BY :PASSWORD;\r\n");
        // The new name is part of the query, which has the server put together the CREATE ROLE
        // text, so the row comes back with R2 already in it.
        EXPECT_TRUE(db.cat.log().first().sql.contains(QLatin1String("'CREATE ROLE R2'"))) << s(db.cat.log().first().sql);
    }
    const QStringList profileColumns = {QStringLiteral("RESOURCE_NAME"), QStringLiteral("LIMIT")};
    {
        RecordedOra db;
        db.cat.answer(QStringLiteral("DBA_PROFILES"), profileColumns,
                      QStringLiteral("SESSIONS_PER_USER\t2\nIDLE_TIME\tUNLIMITED\n"));
        db.cat.answer(QStringLiteral("FROM DBA_USERS"), {QStringLiteral("USERNAME")}, QStringLiteral("SCOTT\n"));
        TStringList attrs;
        // The statement's own semicolon comes first and the terminator after it: CREATE PROFILE
        // leaves a blank line before the slash, ALTER USER does not. With the terminator ; the
        // next block shows a single semicolon.
        EXPECT_EQ(s(script(db, "PROFILE", "P", nullptr, &attrs, "\r\n/")),
                  "-- Create profile\r\nCREATE PROFILE P LIMIT\r\n  SESSIONS_PER_USER 2\r\n  IDLE_TIME UNLIMITED;\r\n\r\n/\r\n"
                  "-- Add users to profile\r\nALTER USER SCOTT PROFILE P;\r\n/\r\n");
        EXPECT_EQ(s(attrs.Text()), "SESSIONS_PER_USER=2\r\nIDLE_TIME=UNLIMITED\r\n");
    }
    {
        RecordedOra db;
        db.cat.answer(QStringLiteral("DBA_PROFILES"), profileColumns);
        db.cat.fail(QStringLiteral("FROM DBA_USERS"), kNoTable);
        EXPECT_EQ(s(script(db, "PROFILE", "P", nullptr)),
                  "-- Create profile\r\nCREATE PROFILE P;\r\n\r\n-- Add users to profile\r\n/* Cannot extract DDL */\r\n");
    }
}

TEST(OraServerScripts, Jobs)
{
    const QStringList jobColumns = {QStringLiteral("JOB"),      QStringLiteral("WHAT"),     QStringLiteral("NEXT_DATE"),
                                    QStringLiteral("INTERVAL"), QStringLiteral("LAST_DATE"), QStringLiteral("FAILURES"),
                                    QStringLiteral("BROKEN")};
    {
        // The DBA and ALL views refused: the user's own view answers.
        RecordedOra db;
        db.cat.fail(QStringLiteral("FROM sys.dba_jobs"), kNoTable);
        db.cat.fail(QStringLiteral("FROM sys.all_jobs"), kNoTable);
        db.cat.answer(QStringLiteral("FROM sys.user_jobs"), jobColumns,
                      QStringLiteral("42\tproc1;\t01-02-2026 10:00:00\tSYSDATE + 1\t\\N\t0\tN\n"));
        TStringList attrs;
        EXPECT_EQ(s(script(db, "DBMS JOB", "42", nullptr, &attrs)),
                  "begin\r\n  sys.dbms_job.submit(\r\n    job => :job,\r\n    what => 'proc1;',\r\n    next_date => "
                  "to_date('01-02-2026 10:00:00', 'dd-mm-yyyy hh24:mi:ss'),\r\n    interval => 'SYSDATE + 1'\r\n  );\r\n"
                  "  commit;\r\nend;\r\n");
        EXPECT_TRUE(attrs.Text().startsWith(QLatin1String("WHAT=proc1;\r\n"))) << s(attrs.Text());
        // Three statements show that the views were tried one after the other. The check is an
        // ASSERT because the next line reads the first entry of the log.
        ASSERT_EQ(db.cat.log().size(), 3);
        EXPECT_TRUE(db.cat.log().at(0).sql.endsWith(QLatin1String("WHERE job = 42AND log_user = USER ")))
            << s(db.cat.log().at(0).sql);
    }
    {
        RecordedOra db;
        db.cat.fail(QStringLiteral("_jobs"), kNoTable);
        EXPECT_EQ(s(script(db, "DBMS JOB", "42", nullptr)), "/* Cannot extract DDL */\r\n");
        EXPECT_EQ(db.cat.log().size(), 3);
        // A job number that is not a number never reaches the query.
        EXPECT_EQ(s(script(db, "DBMS JOB", "42 OR 1=1", nullptr)), "/* Cannot extract DDL */\r\n");
        EXPECT_EQ(db.cat.log().size(), 3);
    }
    {
        // A scheduler job under another name: its quoted name replaced.
        RecordedOra db;
        db.cat.answer(QStringLiteral("DBMS_METADATA.GET_DDL"), {QStringLiteral("DDL")},
                      QStringLiteral("BEGIN dbms_scheduler.create_job('\"NIGHTLY\"', job_type => 'PLSQL_BLOCK'); END"));
        db.cat.fail(QStringLiteral("SYS.DBA_SCHEDULER_JOBS"), kNoTable);
        db.cat.fail(QStringLiteral("SYS.ALL_SCHEDULER_JOBS"), kNoTable);
        QStringList jobFields;
        for (const char *field : {"JOB_SUBNAME", "JOB_STYLE", "JOB_CREATOR", "JOB_TYPE", "JOB_ACTION", "SCHEDULE_TYPE",
                                  "START_DATE", "END_DATE", "REPEAT_INTERVAL", "JOB_CLASS", "ENABLED", "STATE",
                                  "JOB_PRIORITY", "RUN_COUNT", "FAILURE_COUNT", "LAST_START_DATE", "LAST_RUN_DURATION",
                                  "NEXT_RUN_DATE", "LOGGING_LEVEL", "SYSTEM", "COMMENTS"})
            jobFields << QString::fromLatin1(field);
        // Starts with nulls for the 21 columns, then sets index 10, which is ENABLED counting
        // JOB_SUBNAME as 0. A column added before ENABLED moves that index.
        QStringList values(jobFields.size(), QStringLiteral("\\N"));
        values[10] = QStringLiteral("TRUE");
        db.cat.answer(QStringLiteral("SYS.USER_SCHEDULER_JOBS"), jobFields, values.join(u'\t') + u'\n');
        TStringList attrs;
        EXPECT_EQ(s(script(db, "JOB", "NIGHTLY", nullptr, &attrs, ";", "WEEKLY")),
                  "-- Create job\r\nBEGIN dbms_scheduler.create_job('\"WEEKLY\"', job_type => 'PLSQL_BLOCK'); END;\r\n");
        EXPECT_TRUE(attrs.Text().contains(QLatin1String("ENABLED=TRUE\r\n"))) << s(attrs.Text());
        // The attributes are read for the source job NIGHTLY, although the script creates WEEKLY.
        const QString last = db.cat.log().last().sql;
        EXPECT_TRUE(last.endsWith(QLatin1String("FROM SYS.USER_SCHEDULER_JOBS WHERE job_name = 'NIGHTLY' "))) << s(last);
    }
}

} // namespace
