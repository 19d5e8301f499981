// Oracle scripts of views, sequences, database links, directories and
// stored code on recorded catalogue rows.

#include "wzcommon/dialects/wzOraScripts.h"

#include "platform/rtl/StringList.h"
#include "tests/wzcommon/dialects/RecordedQuery.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The target names the object to be written and the source the one read from the catalogue, so a
// test asks for a copy by passing two different names. Options and attrs may be null: the script
// is then written with no extra sections and no attribute lines.
QString script(RecordedOra &db, const char *type, const char *target, const char *source,
               const TDBObjectScriptOptions *options, TStrings *attrs = nullptr, const char *terminator = ";")
{
    return OraObjectScript(QString::fromUtf8(type), QString::fromUtf8(target), QString::fromUtf8(source),
                           QString::fromUtf8(terminator), &db.q, options, attrs, QString());
}

TEST(OraCodeScripts, Views)
{
    TDBObjectScriptOptions options;
    options.IncludeSchemaName = true;
    const struct {
        const char *rows, *expected;
    } cases[] = {
        {"select a from t\n", "-- Create view\r\nCREATE OR REPLACE VIEW S.V\r\nAS\r\nselect a from t;\r\n"},
        {"select a from t;\n", "-- Create view\r\nCREATE OR REPLACE VIEW S.V\r\nAS\r\nselect a from t;\r\n"},
        // A view the catalogue does not know.
        {"", "-- Create view;\r\n"},
    };
    // Each case gets a fresh RecordedOra, so the first entry of the log is that case's own query.
    for (const auto &c : cases) {
        RecordedOra db;
        db.cat.answer(QStringLiteral("SELECT TEXT FROM"), {QStringLiteral("TEXT")}, QString::fromUtf8(c.rows));
        // The first two rows must give the same script: the trailing newline goes, and a semicolon
        // already in the text is not followed by a second one. With no row the header stays, and
        // the terminator lands right behind it.
        EXPECT_EQ(s(script(db, "VIEW", "S.V", "S.V", &options)), c.expected) << c.rows;
        EXPECT_TRUE(db.cat.log().first().sql.endsWith(QLatin1String("SYS.ALL_VIEWS WHERE view_name = 'V' AND OWNER='S'")))
            << s(db.cat.log().first().sql);
    }
    {
        // Comments with their quotes doubled; a failing section leaves its
        // marker.
        RecordedOra db;
        // The view text has neither newline nor semicolon here, yet the script must still close
        // the statement before the slash of the terminator.
        db.cat.answer(QStringLiteral("SELECT TEXT FROM"), {QStringLiteral("TEXT")}, QStringLiteral("select 1 x from dual"));
        // The recorded row already holds the doubled quote, because the query itself does the
        // doubling. Doubling again on the client would give four quotes.
        db.cat.answer(QStringLiteral("all_tab_comments"), {QStringLiteral("TEXT")},
                      QStringLiteral("comment on table V is 'it''s';\n"));
        db.cat.fail(QStringLiteral("all_col_comments"), QStringLiteral("ORA-00942: table or view does not exist"));
        TDBObjectScriptOptions comments;
        comments.ObjectComments = true;
        // With "\r\n/" as terminator the semicolon stays and the slash follows on its own line.
        // The marker of the failed section takes no terminator, and the sections before it are
        // kept.
        EXPECT_EQ(s(script(db, "VIEW", "V", "V", &comments, nullptr, "\r\n/")),
                  "-- Create view\r\nCREATE OR REPLACE VIEW V\r\nAS\r\nselect 1 x from dual;\r\n/\r\n"
                  "-- Add object comments\r\ncomment on table V is 'it''s';\r\n/\r\n"
                  "-- Add column comments\r\n/* Cannot extract DDL */\r\n");
        EXPECT_TRUE(db.cat.statementsWith(QStringLiteral("all_tab_comments"))
                        .first()
                        .sql.contains(QLatin1String("replace(comments,'''','''''')")));
    }
}

TEST(OraCodeScripts, SequencesLinksAndDirectories)
{
    {
        // No row in the user's views: the DBA view is read instead.
        RecordedOra db;
        // Columns without a row stand for a query that succeeds and finds nothing, which is a
        // different path from a failing one.
        db.cat.answer(QStringLiteral("FROM SYS.USER_SEQUENCES"), {QStringLiteral("TEXT")});
        // In recorded rows a real tab parts the cells and a real newline ends the row, while the
        // escaped \\n is a line break inside a cell. That is how a whole statement fits into the
        // TEXT cell.
        db.cat.answer(QStringLiteral("FROM SYS.DBA_SEQUENCES"),
                      {QStringLiteral("TEXT"), QStringLiteral("MIN_VALUE"), QStringLiteral("MAX_VALUE"),
                       QStringLiteral("LAST_NUMBER"), QStringLiteral("INCREMENT_BY"), QStringLiteral("CACHE_SIZE"),
                       QStringLiteral("CYCLE_FLAG"), QStringLiteral("ORDER_FLAG")},
                      QStringLiteral("CREATE SEQUENCE SEQ2\\n  MINVALUE 1\\n  MAXVALUE 99\\n  START WITH 5\\n  INCREMENT BY "
                                     "1\\n  NOCACHE \\n  NOCYCLE\\n  NOORDER;\t1\t99\t5\t1\t0\tN\tN\n"));
        TStringList attrs;
        // The TEXT cell is the finished statement, with its own semicolon, so neither a header nor
        // a second terminator is added.
        EXPECT_EQ(s(script(db, "SEQUENCE", "SEQ2", "SEQ", nullptr, &attrs)),
                  "CREATE SEQUENCE SEQ2\n  MINVALUE 1\n  MAXVALUE 99\n  START WITH 5\n  INCREMENT BY 1\n  NOCACHE \n  "
                  "NOCYCLE\n  NOORDER;");
        // The columns after TEXT become NAME=value lines. CACHE_SIZE=0 is written as it stands
        // although the script says NOCACHE.
        EXPECT_EQ(s(attrs.Text()), "MIN_VALUE=1\r\nMAX_VALUE=99\r\nLAST_NUMBER=5\r\nINCREMENT_BY=1\r\nCACHE_SIZE=0\r\n"
                                   "CYCLE_FLAG=N\r\nORDER_FLAG=N\r\n");
        // The new name goes into the query, whose result is the CREATE text; the client does not
        // rename anything afterwards.
        EXPECT_TRUE(db.cat.log().at(0).sql.contains(QLatin1String("'CREATE SEQUENCE SEQ2'")));
        EXPECT_EQ(db.cat.statementsWith(QStringLiteral("FROM SYS.DBA_SEQUENCES")).size(), 1);
    }
    {
        // A link of another owner is made under its short name.
        RecordedOra db;
        // The HOST cell has blanks around it: the attribute line below shows it trimmed to
        // HOST=far.
        db.cat.answer(QStringLiteral("DB_LINKS"),
                      {QStringLiteral("TEXT"), QStringLiteral("USERNAME"), QStringLiteral("HOST"),
                       QStringLiteral("CREATED")},
                      QStringLiteral("CREATE DATABASE LINK L2\\n  CONNECT TO SCOTT\\n  USING 'far';\tSCOTT\t far \t2026-01-02\n"));
        TDBObjectScriptOptions options;
        options.IncludeSchemaName = true;
        TStringList attrs;
        // IncludeSchemaName is on and the target is HR.L2, yet HR must not appear: Oracle cannot
        // create a private link in another user's schema and would take the dot as part of the
        // link's name.
        EXPECT_EQ(s(script(db, "DATABASE LINK", "HR.L2", "HR.L", &options, &attrs)),
                  "CREATE DATABASE LINK L2\n  CONNECT TO SCOTT\n  USING 'far';");
        // The row has no owner column, so OWNER=HR comes from the qualified name. CREATED is
        // written before USERNAME although the row holds it last.
        EXPECT_EQ(s(attrs.Text()), "OWNER=HR\r\nCREATED=2026-01-02\r\nUSERNAME=SCOTT\r\nHOST=far\r\n");
        EXPECT_TRUE(db.cat.log().at(0).sql.contains(QLatin1String("'CREATE DATABASE LINK L2'")));
    }
    {
        RecordedOra db;
        db.cat.answer(QStringLiteral("DIRECTORIES"), {QStringLiteral("TEXT"), QStringLiteral("DIRECTORY_PATH")},
                      QStringLiteral("CREATE OR REPLACE DIRECTORY D\\nas\\n'/data';\t/data\n"));
        // The DBA view is refused, as for a user without DBA rights; the grants must then come
        // from the ALL view instead of ending in a marker.
        db.cat.fail(QStringLiteral("sys.dba_tab_privs"), QStringLiteral("ORA-00942: table or view does not exist"));
        db.cat.answer(QStringLiteral("sys.all_tab_privs"), {QStringLiteral("TEXT")},
                      QStringLiteral("GRANT READ ON D TO SCOTT;\n"));
        TDBObjectScriptOptions options;
        options.Grants = true;
        TStringList attrs;
        EXPECT_EQ(s(script(db, "DIRECTORY", "D", "D", &options, &attrs)),
                  "-- Create directory\r\nCREATE OR REPLACE DIRECTORY D\nas\n'/data';\r\n"
                  "-- Grant object privileges\r\nGRANT READ ON D TO SCOTT;\r\n");
        EXPECT_EQ(s(attrs.Text()), "DIRECTORY_PATH=/data\r\n");
        // The ALL view names its owner column otherwise.
        EXPECT_TRUE(db.cat.statementsWith(QStringLiteral("sys.all_tab_privs")).first().sql.contains(
            QLatin1String("AND table_schema = USER")));
    }
}

// One row stands for one line of source. The text of a line ends with its own line break, so
// joining the TEXT cells in order gives back the code.
const QStringList kSourceColumns = {QStringLiteral("LINE"), QStringLiteral("TEXT")};

TEST(OraCodeScripts, StoredCodeAndCopies)
{
    {
        // A package and its body copied to S.PKG2.
        RecordedOra db;
        // The closing quote in the key keeps the two parts apart: TYPE='PACKAGE' does not occur
        // inside TYPE='PACKAGE BODY'.
        db.cat.answer(QStringLiteral("TYPE='PACKAGE BODY'"), kSourceColumns,
                      QStringLiteral("1\tPACKAGE BODY PKG AS\\n\n2\t  PROCEDURE P IS BEGIN NULL; END;\\n\n3\tEND PKG;\\n\n"));
        db.cat.answer(QStringLiteral("TYPE='PACKAGE'"), kSourceColumns,
                      QStringLiteral("1\tPACKAGE PKG AS\\n\n2\t  PROCEDURE P;\\n\n3\tEND PKG;\\n\n"));
        TDBObjectScriptOptions options;
        options.IncludeSchemaName = true;
        // Asking for the PACKAGE gives both parts, with the terminator between them and none after
        // the body. The heading takes the schema, S.PKG2, while the label after END takes the bare
        // name, PKG2.
        EXPECT_EQ(s(script(db, "PACKAGE", "S.PKG2", "S.PKG", &options, nullptr, "\r\n/")),
                  "CREATE OR REPLACE PACKAGE S.PKG2 AS\n  PROCEDURE P;\nEND PKG2;\n\r\n/\r\n"
                  "CREATE OR REPLACE PACKAGE BODY S.PKG2 AS\n  PROCEDURE P IS BEGIN NULL; END;\nEND PKG2;\n");
    }
    {
        // The name is replaced only where it stands as a word; a quoted
        // lower-case name with its quotes; a line already holding CREATE is
        // not prefixed again.
        const struct {
            const char *rows, *target, *source, *expected;
        } cases[] = {
            {"1\tPACKAGE ACK AS\\n\n2\tEND ACK;\\n\n", "ACK2", "ACK", "CREATE OR REPLACE PACKAGE ACK2 AS\nEND ACK2;\n"},
            {"1\tcreate procedure \"my_pkg\" is\\n\n2\tbegin null; end \"my_pkg\";\\n\n", "NEW_P", "\"my_pkg\"",
             "create procedure NEW_P is\nbegin null; end NEW_P;\n"},
            {"1\tFUNCTION S.F RETURN NUMBER IS BEGIN RETURN 1; END;\\n\n", "G", "S.F",
             "CREATE OR REPLACE FUNCTION S.G RETURN NUMBER IS BEGIN RETURN 1; END;\n"},
        };
        // ACK also occurs inside the word PACKAGE, so a plain text replacement would give
        // PACK2AGE. For S.F with target G just the name part changes, which gives S.G.
        for (const auto &c : cases) {
            RecordedOra db;
            db.cat.answer(QStringLiteral("SOURCE WHERE"), kSourceColumns, QString::fromUtf8(c.rows));
            // The first case runs as PACKAGE BODY because a PACKAGE reads two sources, and the key
            // "SOURCE WHERE" would answer both with the same rows.
            const char *type = QByteArray(c.rows).contains("PACKAGE") ? "PACKAGE BODY" : "PROCEDURE";
            if (QByteArray(c.rows).contains("FUNCTION"))
                type = "FUNCTION";
            EXPECT_EQ(s(script(db, type, c.target, c.source, nullptr)), c.expected) << c.rows;
        }
    }
    {
        RecordedOra db;
        db.cat.answer(QStringLiteral("SOURCE WHERE"), kSourceColumns,
                      QStringLiteral("1\tpublic class Hello {}\\n\n"));
        // Java source carries no heading of its own, so one is built, with the name in quotes to
        // keep its case. The code is left alone: the class stays Hello although the object becomes
        // Hello2.
        EXPECT_EQ(s(script(db, "JAVA SOURCE", "Hello2", "Hello", nullptr)),
                  "CREATE OR REPLACE AND COMPILE JAVA SOURCE NAMED \"Hello2\" AS\r\npublic class Hello {}\n");
    }
    {
        // The source query fails: the trigger is written from its own view.
        RecordedOra db;
        db.cat.fail(QStringLiteral("SOURCE WHERE"), QStringLiteral("ORA-00942: table or view does not exist"));
        // TEXT holds the head of the trigger and TRIGGER_BODY the code; the script is the two
        // joined, with nothing added behind the final END.
        db.cat.answer(QStringLiteral("TRIGGERS WHERE"),
                      {QStringLiteral("TEXT"), QStringLiteral("TRIGGER_BODY"), QStringLiteral("STATUS"),
                       QStringLiteral("REFERENCING_NAMES"), QStringLiteral("BASE_OBJECT_TYPE"),
                       QStringLiteral("TRIGGER_TYPE"), QStringLiteral("ACTION_TYPE"), QStringLiteral("TRIGGERING_EVENT")},
                      QStringLiteral("CREATE OR REPLACE TRIGGER HR.TR\\n BEFORE INSERT\\n ON \"HR\".\"T\"\\n REFERENCING NEW "
                                     "AS NEW OLD AS OLD\\n FOR EACH ROW\\n\tBEGIN NULL; END;\tENABLED\tREFERENCING NEW AS "
                                     "NEW OLD AS OLD\tTABLE\tBEFORE EACH ROW\tPL/SQL\tBEFORE INSERT\n"));
        TDBObjectScriptOptions options;
        options.IncludeSchemaName = true;
        TStringList attrs;
        EXPECT_EQ(s(script(db, "TRIGGER", "HR.TR", "HR.TR", &options, &attrs)),
                  "CREATE OR REPLACE TRIGGER HR.TR\n BEFORE INSERT\n ON \"HR\".\"T\"\n REFERENCING NEW AS NEW OLD AS "
                  "OLD\n FOR EACH ROW\nBEGIN NULL; END;");
        // The STATUS column is written as TRIGGER_STATUS, and the body is left out of the lines.
        // Their order is fixed by the code, not by the row.
        EXPECT_EQ(s(attrs.Text()), "OWNER=HR\r\nTRIGGERING_EVENT=BEFORE INSERT\r\nBASE_OBJECT_TYPE=TABLE\r\n"
                                   "REFERENCING_NAMES=REFERENCING NEW AS NEW OLD AS OLD\r\nTRIGGER_TYPE=BEFORE EACH ROW\r\n"
                                   "ACTION_TYPE=PL/SQL\r\nTRIGGER_STATUS=ENABLED\r\n");
        // The ON clause is put together on the server. The table name needs its quotes there, or a
        // mixed-case table would be looked up in upper case.
        const QString sent = db.cat.statementsWith(QStringLiteral("TRIGGERS WHERE")).first().sql;
        EXPECT_TRUE(sent.contains(QLatin1String("' ON ' || '\"HR\".'|| '\"' || table_name"))) << s(sent);
    }
    {
        // Any other failure of the source query leaves the marker.
        RecordedOra db;
        db.cat.fail(QStringLiteral("SOURCE WHERE"), QStringLiteral("ORA-00942: table or view does not exist"));
        EXPECT_EQ(s(script(db, "PROCEDURE", "P", "P", nullptr)), "/* Cannot extract DDL */\r\n");
    }
}

} // namespace
