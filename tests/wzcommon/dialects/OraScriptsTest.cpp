/*
 * Checks the DDL text and the NAME=value attribute list that the Oracle script functions produce,
 * character for character, against recorded catalogue answers instead of a live server. A typical
 * case builds a recorded server, registers answers or failures under a fragment of the query text,
 * and then runs OraObjectScript or OraGetDBObjectDDL through db.q. The returned script and the
 * filled TStringList are compared with the expected text. Where the script alone can't show it,
 * the statements logged in db.cat are inspected for the names and catalogue views that were asked.
 * Answers must be registered before the call, and servers are rebuilt per case so that logs and
 * rows don't mix.
 */
#include "wzcommon/dialects/wzOraScripts.h"

#include "platform/rtl/StringList.h"
#include "tests/wzcommon/dialects/OraRecordings.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Passed as the ready-made column text, which the script places unchanged between the parentheses.
// It ends in a line break, so the closing parenthesis starts a line of its own.
const QString kEmpColumns = QStringLiteral("  EMPNO NUMBER(4) NOT NULL,\r\n  ENAME VARCHAR2(10)\r\n");

// The expected strings rely on every entry, the last one included, being ended by \r\n.
QString attributes(const TStringList &list)
{
    return list.Text();
}

TEST(OraScripts, ExtentSizes)
{
    // Whole megabytes are written in M, zero among them, and other sizes in K. A size halfway
    // between two K values goes to the even one: 1536 is 1.5K and gives 2K, 2560 is 2.5K and also
    // gives 2K, 3584 is 3.5K and gives 4K. 3221225472 is past the 32-bit range and must come out
    // as 3072M, since there is no larger unit.
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {{65536, "64K"},   {1048576, "1M"}, {0, "0M"},           {1536, "2K"},
                 {2560, "2K"},     {3584, "4K"},    {3221225472LL, "3072M"}, {1100, "1K"}};
    for (const auto &c : cases)
        EXPECT_EQ(s(OraExtentSizeText(c.bytes)), c.text) << c.bytes;
}

TEST(OraScripts, TableWithoutOptions)
{
    // The slash form still gets its semicolon: the statement is closed with ";" first and the
    // slash follows on its own line.
    const struct {
        const char *terminator, *end;
    } cases[] = {{";", ");\r\n"}, {"\r\n/", ");\r\n/\r\n"}};
    for (const auto &c : cases) {
        // Built anew in each pass, because the check for exactly one all_tables query below counts
        // the whole log of this server.
        EmpServer db;
        TStringList attrs;
        // The type is given in lower case and must still be recognised. Null options leave out the
        // physical clauses, although the recorded row has a tablespace and extents, but keep the
        // owner in the name.
        EXPECT_EQ(s(OraGetDBObjectDDL(QStringLiteral("table"), QStringLiteral("SCOTT.EMP"), QString::fromUtf8(c.terminator),
                                      &db.q, nullptr, &attrs, kEmpColumns)),
                  s(QStringLiteral("-- Create table\r\nCREATE TABLE SCOTT.EMP (\r\n") + kEmpColumns
                    + QString::fromUtf8(c.end)));
        // The row's padded "         1" is trimmed to 1 and N becomes NO. The list ends at
        // TEMPORARY because the physical attributes are added only along with the storage clauses.
        EXPECT_EQ(s(attributes(attrs)), "OWNER=SCOTT\r\nPARTITIONED=NO\r\nDEGREE=1\r\nINSTANCES=1\r\nTEMPORARY=NO\r\n");
        // The query object belongs to the caller and has to come back closed.
        EXPECT_FALSE(db.q.Active());
        const auto sent = db.cat.statementsWith(QStringLiteral("select * from sys.all_tables"));
        // A fatal check, since at(0) on an empty list would be out of range.
        ASSERT_EQ(sent.size(), 1);
        // SCOTT.EMP must be split into table and owner for the lookup.
        EXPECT_TRUE(sent.at(0).sql.endsWith(QStringLiteral("where table_name = 'EMP' and OWNER = 'SCOTT'")));
    }
}

TEST(OraScripts, TemporaryAndStorageClauses)
{
    TDBObjectScriptOptions storage;
    // Once options are given, the owner is written only with IncludeSchemaName, so it is needed
    // here to match the SCOTT.EMP in head.
    storage.CreateTable = storage.StorageClauses = storage.IncludeSchemaName = true;
    const QString head = QStringLiteral("-- Create table\r\nCREATE GLOBAL TEMPORARY TABLE SCOTT.EMP (\r\n") + kEmpColumns;
    // The rows fill just the first six of kTableColumns, up to CACHE. Both Y and YES mean
    // temporary, SYS$SESSION gives PRESERVE ROWS and SYS$TRANSACTION gives DELETE ROWS. CACHE is N
    // in both rows, yet NOCACHE appears only in the second, where the storage clauses are on.
    const struct {
        const char *row;
        const TDBObjectScriptOptions *options;
        QString script;
        const char *attrs;
    } cases[] = {
        {"NO\t1\t1\tY\tSYS$SESSION\tN", nullptr, head + QStringLiteral(")\r\nON COMMIT PRESERVE ROWS;\r\n"),
         "TEMPORARY=YES\r\nDURATION=SYS$SESSION (ON COMMIT PRESERVE ROWS)\r\n"},
        {"NO\t1\t1\tYES\tSYS$TRANSACTION\tN", &storage,
         head + QStringLiteral(")\r\nON COMMIT DELETE ROWS\r\nNOCACHE;\r\n"),
         "TEMPORARY=YES\r\nDURATION=SYS$TRANSACTION (ON COMMIT DELETE ROWS)\r\n"},
    };
    for (const auto &c : cases) {
        EmpServer db(QString::fromUtf8(c.row));
        TStringList attrs;
        EXPECT_EQ(s(OraObjectScript(QStringLiteral("TABLE"), QStringLiteral("SCOTT.EMP"), QStringLiteral("SCOTT.EMP"),
                                    QStringLiteral(";"), &db.q, c.options, &attrs, kEmpColumns)),
                  s(c.script));
        // DURATION has to be the last entry: a temporary table lists no tablespace or extents,
        // even with the storage clauses on.
        EXPECT_TRUE(attributes(attrs).endsWith(QString::fromUtf8(c.attrs))) << s(attributes(attrs));
    }

    // Every physical clause of an ordinary table, each with its attribute.
    EmpServer db;
    TStringList attrs;
    // How the row turns into clauses: the \N in PCT_USED and PCT_INCREASE is written as 0, 65536
    // as 64K, 2147483645 extents as unlimited, DISABLED as NOCOMPRESS, and degree 1 with instances
    // 1 as NOPARALLEL. CACHE is Y and adds no clause.
    EXPECT_EQ(s(OraObjectScript(QStringLiteral("TABLE"), QStringLiteral("SCOTT.EMP"), QStringLiteral("SCOTT.EMP"),
                                QStringLiteral("\r\n/"), &db.q, &storage, &attrs, kEmpColumns)),
              s(QStringLiteral("-- Create table\r\nCREATE TABLE SCOTT.EMP (\r\n") + kEmpColumns
                + QStringLiteral(")\r\nTABLESPACE USERS\r\nPCTUSED 0\r\nPCTFREE 10\r\nINITRANS 1\r\nMAXTRANS 255\r\n"
                                 "STORAGE (\r\n  INITIAL 64K\r\n  MINEXTENTS 1\r\n  MAXEXTENTS unlimited\r\n"
                                 "  PCTINCREASE 0\r\n  BUFFER_POOL DEFAULT\r\n)\r\nLOGGING\r\nNOCOMPRESS\r\n"
                                 "NOPARALLEL\r\nMONITORING;\r\n/\r\n")));
    // The attributes carry the converted values, such as 64K and unlimited, but keep the
    // catalogue's own words for LOGGING and COMPRESSION. CACHE=Y is listed even though the script
    // has no clause for it.
    EXPECT_EQ(s(attributes(attrs)),
              "OWNER=SCOTT\r\nPARTITIONED=NO\r\nDEGREE=1\r\nINSTANCES=1\r\nTEMPORARY=NO\r\nTABLESPACE=USERS\r\n"
              "PCTUSED=0\r\nPCTFREE=10\r\nINITRANS=1\r\nMAXTRANS=255\r\nINITIAL_EXTENT=64K\r\nMIN_EXTENTS=1\r\n"
              "MAX_EXTENTS=unlimited\r\nPCT_INCREASE=0\r\nBUFFER_POOL=DEFAULT\r\nLOGGING=YES\r\n"
              "COMPRESSION=DISABLED\r\nCACHE=Y\r\nMONITORING=YES\r\n");

    // The initial size must survive values above 32 bits, and an empty one counts as 0. Of the
    // large extent limits only 2147483645 reads as unlimited; 2147483647 is written as the number
    // it is.
    const struct {
        const char *initial, *maxExtents, *storage;
    } sizes[] = {
        {"3221225472", "2147483647", "STORAGE (\r\n  INITIAL 3072M\r\n  MINEXTENTS 1\r\n  MAXEXTENTS 2147483647\r\n"},
        {"", "121", "STORAGE (\r\n  INITIAL 0M\r\n  MINEXTENTS 1\r\n  MAXEXTENTS 121\r\n"},
        // A size that is no number stops the clauses, the storage closed.
        {"lots", "121", "STORAGE (\r\n);\r\n"},
    };
    for (const auto &c : sizes) {
        QStringList row = kOrdinaryRow.split(u'\t');
        // Fields 11 and 13 are INITIAL_EXTENT and MAX_EXTENTS, counted from zero in kTableColumns.
        // A change to that list's order must be followed here.
        row[11] = QString::fromUtf8(c.initial);
        row[13] = QString::fromUtf8(c.maxExtents);
        EmpServer sized(row.join(u'\t'));
        // Neither a terminator nor an attribute list is passed; both may be left out.
        const QString script = OraObjectScript(QStringLiteral("TABLE"), QStringLiteral("SCOTT.EMP"),
                                               QStringLiteral("SCOTT.EMP"), QString(), &sized.q, &storage, nullptr,
                                               kEmpColumns);
        EXPECT_TRUE(script.contains(QString::fromUtf8(c.storage))) << s(script);
        // Holds for the unreadable size too: the statement is cut short but still closed.
        EXPECT_TRUE(script.endsWith(QStringLiteral(";\r\n"))) << s(script);
    }
}

TEST(OraScripts, PartitionedAndExternalTables)
{
    TDBObjectScriptOptions options;
    options.CreateTable = options.StorageClauses = options.IncludeSchemaName = true;
    {
        // No text from the server: the column form with the parallel
        // clause alone.
        EmpServer db(QStringLiteral("YES\t4\t1\tN"), QStringLiteral("YES\tNO"));
        // The query is answered with a DDL column but no row.
        db.cat.answer(QStringLiteral("DBMS_METADATA"), {QStringLiteral("DDL")});
        TStringList attrs;
        EXPECT_EQ(s(OraObjectScript(QStringLiteral("TABLE"), QStringLiteral("SCOTT.EMP"), QStringLiteral("SCOTT.EMP"),
                                    QString(), &db.q, &options, &attrs, kEmpColumns)),
                  s(QStringLiteral("-- Create table\r\nCREATE TABLE SCOTT.EMP (\r\n") + kEmpColumns
                    + QStringLiteral(")\r\nPARALLEL (DEGREE 4 INSTANCES 1);\r\n")));
        // A partitioned table's list stops at INSTANCES; TEMPORARY isn't reported, though the row
        // holds N for it.
        EXPECT_EQ(s(attributes(attrs)), "OWNER=SCOTT\r\nPARTITIONED=YES\r\nDEGREE=4\r\nINSTANCES=1\r\n");
    }
    {
        // DEFAULT is no number, so reading the degree ends the clauses early: there is no PARALLEL
        // clause, yet the statement is complete.
        EmpServer db(QStringLiteral("YES\tDEFAULT\t1\tN"), QStringLiteral("YES\tNO"));
        db.cat.answer(QStringLiteral("DBMS_METADATA"), {QStringLiteral("DDL")});
        TStringList attrs;
        EXPECT_EQ(s(OraObjectScript(QStringLiteral("TABLE"), QStringLiteral("SCOTT.EMP"), QStringLiteral("SCOTT.EMP"),
                                    QString(), &db.q, &options, &attrs, kEmpColumns)),
                  s(QStringLiteral("-- Create table\r\nCREATE TABLE SCOTT.EMP (\r\n") + kEmpColumns
                    + QStringLiteral(");\r\n")));
        // Not even PARTITIONED is listed, so the attributes read from the row are lost together
        // when the degree can't be read.
        EXPECT_EQ(s(attributes(attrs)), "OWNER=SCOTT\r\n");
    }
    {
        // An external table: the server's text under the target's name, the
        // copy note, no constraint sections, the comment sections.
        EmpServer db(kOrdinaryRow, QStringLiteral("NO\tYES"));
        // The recorded text starts with blanks and the quoted source name. Both are replaced by a
        // fresh CREATE TABLE head with the target's name, and what follows the opening parenthesis
        // is kept.
        db.cat.answer(QStringLiteral("DBMS_METADATA"), {QStringLiteral("DDL")},
                      QStringLiteral("  CREATE TABLE \"SCOTT\".\"EMP\" (\"EMPNO\" NUMBER(4)) ORGANIZATION EXTERNAL "
                                     "(TYPE ORACLE_LOADER DEFAULT DIRECTORY \"D\" LOCATION ('emp.csv'))"));
        db.cat.answer(QStringLiteral("all_tab_comments"), {QStringLiteral("COMMENTS")}, QStringLiteral("Loaded daily"));
        TDBObjectScriptOptions all;
        // The constraint and index options are on deliberately: for an external table they must
        // not even leave their section heads.
        all.IncludeDrop = all.CreateTable = all.CopyData = all.CheckConstraints = all.PrimaryKey = all.ForeignKeys =
            all.Indexes = all.ObjectComments = true;
        EXPECT_EQ(s(OraObjectScript(QStringLiteral("TABLE"), QStringLiteral("EMP_EXT"), QStringLiteral("SCOTT.EMP"),
                                    QStringLiteral(";"), &db.q, &all, nullptr, QString())),
                  "DROP TABLE EMP_EXT;\r\n"
                  "-- Create table\r\n"
                  "CREATE TABLE EMP_EXT (\r\n\"EMPNO\" NUMBER(4)) ORGANIZATION EXTERNAL (TYPE ORACLE_LOADER DEFAULT "
                  "DIRECTORY \"D\" LOCATION ('emp.csv'));\r\n"
                  "-- Copy table data\r\n"
                  "-- Cannot copy data into external table!\r\n"
                  "-- Add object comments\r\n"
                  // Statements without a ";" of their own keep the terminator ";".
                  "COMMENT ON TABLE EMP_EXT IS 'Loaded daily';\r\n");
        // The constraint queries aren't sent at all, rather than sent and ignored.
        EXPECT_TRUE(db.cat.statementsWith(QStringLiteral("CONSTRAINT_TYPE")).isEmpty());
    }
}

TEST(OraScripts, EntryNamesAndCopies)
{
    {
        // A table the catalogue does not know: the given column text, and
        // section heads alone.
        RecordedOra db;
        // Answers that list columns without a row stand for queries that succeed and find nothing.
        db.cat.answer(QStringLiteral("TABLES where"), {QStringLiteral("ONE")});
        db.cat.answer(QStringLiteral("VIEWS where"), {QStringLiteral("ONE")});
        db.cat.answer(QStringLiteral("ISPARTITIONED"), {QStringLiteral("ISPARTITIONED"), QStringLiteral("ISEXTERNAL")});
        db.cat.answer(QStringLiteral("select * from sys."), kTableColumns);
        db.cat.answer(QStringLiteral("CONSTRAINT_TYPE"), {QStringLiteral("CONSTRAINT_NAME"), QStringLiteral("OWNER")});
        db.cat.answer(QStringLiteral("i.index_name"), {QStringLiteral("INDEX_NAME")});
        TDBObjectScriptOptions options;
        options.CreateTable = options.PrimaryKey = options.Indexes = true;
        TStringList attrs;
        EXPECT_EQ(s(OraGetDBObjectDDL(QStringLiteral("TABLE"), QStringLiteral("\"emp\""), QString(), &db.q, &options,
                                      &attrs, QStringLiteral("  X NUMBER\r\n"))),
                  "-- Create table\r\nCREATE TABLE \"emp\" (\r\n  X NUMBER\r\n);\r\n-- Create primary key\r\n"
                  "-- Create indices\r\n");
        // With no owner in the name and no catalogue row there is nothing to list.
        EXPECT_EQ(attrs.Count(), 0);
        // Looked up without its quotes, in the user's own views.
        EXPECT_TRUE(db.cat.log().at(0).sql.endsWith(QStringLiteral("from SYS.USER_TABLES where table_name = 'emp'")));
        // The name keeps its lower case inside the SQL literal; folding it to EMP would look up a
        // different table.
        EXPECT_TRUE(db.cat.statementsWith(QStringLiteral("CONSTRAINT_TYPE")).at(0).sql.contains(
            QStringLiteral("c.TABLE_NAME = 'emp'")));
    }
    {
        // A view asked for as a table says so; with ViewAsTable it is
        // written as a table.
        RecordedOra db;
        db.cat.answer(QStringLiteral("TABLES where"), {QStringLiteral("ONE")});
        // The table lookup finds nothing and the view lookup finds one row, which is what marks
        // the name as a view.
        db.cat.answer(QStringLiteral("VIEWS where"), {QStringLiteral("ONE")}, QStringLiteral("1"));
        db.cat.answer(QStringLiteral("ISPARTITIONED"), {QStringLiteral("ISPARTITIONED"), QStringLiteral("ISEXTERNAL")});
        db.cat.answer(QStringLiteral("select * from sys."), kTableColumns);
        TStringList attrs;
        // A TYPE entry set beforehand, to show that it is changed in place to VIEW and not added a
        // second time.
        attrs.Add(QStringLiteral("TYPE=TABLE"));
        TDBObjectScriptOptions asTable;
        asTable.ViewAsTable = asTable.CreateTable = true;
        EXPECT_EQ(s(OraGetDBObjectDDL(QStringLiteral("TABLE"), QStringLiteral("HR.EMP_V"), QString(), &db.q, &asTable,
                                      &attrs, QStringLiteral("  X NUMBER\r\n"))),
                  "-- Create table\r\nCREATE TABLE EMP_V (\r\n  X NUMBER\r\n);\r\n");
        // OWNER comes from the given name, since the catalogue row is empty. It is listed although
        // the script, without IncludeSchemaName, drops HR.
        EXPECT_EQ(s(attributes(attrs)), "TYPE=VIEW\r\nOWNER=HR\r\n");
        // The second statement sent, after the one on tables. An owner in the name switches the
        // lookup from the USER views to the ALL views.
        EXPECT_TRUE(db.cat.log().at(1).sql.endsWith(
            QStringLiteral("from SYS.ALL_VIEWS where view_name = 'EMP_V' AND OWNER='HR'")));
    }
    {
        // An owner-qualified name is the same table: no rows are copied into
        // it. Another target gets them; an owner left out of the target is
        // still read from in the catalogue.
        TDBObjectScriptOptions copy;
        copy.CopyData = true;
        // Names are compared by what they denote: "EMP" in quotes equals EMP, and a target without
        // an owner matches SCOTT.EMP. HR.EMP differs by owner alone and gets the copy. In the last
        // case withOwner is false, which strips HR from the target, while the source keeps both
        // SCOTT and its quotes.
        const struct {
            const char *target, *source;
            bool withOwner;
            const char *expected;
        } cases[] = {
            {"SCOTT.EMP", "SCOTT.EMP", true, ""},
            {"SCOTT.\"EMP\"", "SCOTT.EMP", true, ""},
            {"EMP", "SCOTT.EMP", true, ""},
            {"SCOTT.EMP2", "SCOTT.EMP", true, "-- Copy table data\r\nINSERT INTO SCOTT.EMP2\r\nSELECT * FROM SCOTT.EMP;\r\n"},
            {"HR.EMP", "SCOTT.EMP", true, "-- Copy table data\r\nINSERT INTO HR.EMP\r\nSELECT * FROM SCOTT.EMP;\r\n"},
            {"HR.EMP", "SCOTT.\"Emp\"", false, "-- Copy table data\r\nINSERT INTO EMP\r\nSELECT * FROM SCOTT.\"Emp\";\r\n"},
        };
        for (const auto &c : cases) {
            EmpServer db;
            TDBObjectScriptOptions options = copy;
            options.IncludeSchemaName = c.withOwner;
            EXPECT_EQ(s(OraObjectScript(QStringLiteral("TABLE"), QString::fromUtf8(c.target), QString::fromUtf8(c.source),
                                        QStringLiteral(";"), &db.q, &options, nullptr, QString())),
                      c.expected)
                << c.target << " " << c.source;
        }
        EmpServer db;
        // This call takes a single name, which serves as source and target, so CopyData has
        // nothing to copy.
        EXPECT_EQ(s(OraGetDBObjectDDL(QStringLiteral("TABLE"), QStringLiteral("SCOTT.EMP"), QString(), &db.q, &copy,
                                      nullptr, QString())),
                  "");
    }
    // Unknown types script nothing.
    RecordedOra db;
    TStringList attrs;
    EXPECT_EQ(s(OraObjectScript(QStringLiteral("WIDGET"), QStringLiteral("A.B"), QStringLiteral("A.B"), QString(),
                                &db.q, nullptr, &attrs, QString())),
              "");
}

TEST(OraScripts, EverySectionOfATable)
{
    EmpServer db;
    // Some catalogue queries are set to fail with Oracle errors. A failure must not abort the
    // script, which still has to equal the golden text.
    db.cat.fail(QStringLiteral("DBMS_METADATA"), QStringLiteral("ORA-31603: object not found"));
    // The narrower 'P' and 'R' keys are registered ahead of the plain CONSTRAINT_TYPE one, whose
    // text they contain.
    db.cat.answer(QStringLiteral("CONSTRAINT_TYPE = 'P'"),
                  {QStringLiteral("CONSTRAINT_NAME"), QStringLiteral("OWNER"), QStringLiteral("TABLE_NAME"),
                   QStringLiteral("STATUS"), QStringLiteral("POSITION"), QStringLiteral("COLUMN_NAME"),
                   QStringLiteral("DEFERRABLE"), QStringLiteral("DEFERRED"), QStringLiteral("INDEX_NAME")},
                  QStringLiteral("PK_EMP\tSCOTT\tEMP\tENABLED\t1\tEMPNO\tNOT DEFERRABLE\tIMMEDIATE\tPK_EMP\n"));
    db.cat.fail(QStringLiteral("CONSTRAINT_TYPE = 'R'"), QStringLiteral("ORA-00942: table or view does not exist"));
    db.cat.answer(QStringLiteral("CONSTRAINT_TYPE"), {QStringLiteral("CONSTRAINT_NAME"), QStringLiteral("OWNER")});
    db.cat.answer(QStringLiteral("i.index_name, i.uniqueness"),
                  {QStringLiteral("INDEX_NAME"), QStringLiteral("UNIQUENESS"), QStringLiteral("IS_PRIMARY_KEY")},
                  QStringLiteral("EMP_ENAME\tNONUNIQUE\t\\N\n"));
    // The index name in this key must match the INDEX_NAME answered above, because the columns are
    // asked for per index found.
    db.cat.answer(QStringLiteral("c.index_name = 'EMP_ENAME'"),
                  {QStringLiteral("COL_NAME"), QStringLiteral("DESCEND"), QStringLiteral("COLUMN_EXPRESSION")},
                  QStringLiteral("ENAME\tASC\t\\N\n"));
    // The apostrophe tests quoting: an SQL literal needs it doubled, while the COMMENTS attribute
    // keeps it single.
    db.cat.answer(QStringLiteral("all_tab_comments"), {QStringLiteral("COMMENTS")}, QStringLiteral("Staff's list"));
    db.cat.answer(QStringLiteral("comment on column"), {QStringLiteral("TEXT")},
                  QStringLiteral("comment on column SCOTT.EMP.ENAME is 'Name';\n"));
    // The DBA view is refused as for a user without rights to it, and the ALL view then supplies
    // the grant.
    db.cat.fail(QStringLiteral("sys.dba_tab_privs"), QStringLiteral("ORA-00942: table or view does not exist"));
    db.cat.answer(QStringLiteral("sys.all_tab_privs"), {QStringLiteral("TEXT")},
                  QStringLiteral("GRANT SELECT ON SCOTT.EMP TO HR;\n"));
    // This fragment fits the DBA and the ALL view of column privileges alike, so the second
    // attempt fails as well.
    db.cat.fail(QStringLiteral("_col_privs"), QStringLiteral("ORA-00942: table or view does not exist"));
    TDBObjectScriptOptions all;
    all.IncludeDrop = all.CommentOutDrop = all.CreateTable = all.CopyData = all.Grants = all.ObjectComments =
        all.ColumnComments = all.Indexes = all.PrimaryKey = all.ForeignKeys = all.CheckConstraints =
            all.StorageClauses = all.IncludeSchemaName = true;
    TStringList attrs;
    EXPECT_EQ(s(OraGetDBObjectDDL(QStringLiteral("TABLE"), QStringLiteral("SCOTT.EMP"), QStringLiteral("\r\n/"),
                                  &db.q, &all, &attrs, kEmpColumns)),
              s(goldenScript(QStringLiteral("ora/table_all_options.sql"))));
    // The table comment is appended after the physical attributes.
    EXPECT_TRUE(attributes(attrs).endsWith(QStringLiteral("MONITORING=YES\r\nCOMMENTS=Staff's list\r\n")));
    EXPECT_FALSE(db.q.Active());

    // The queries: quotes doubled, the target in place of :OBJ_NAME, the
    // privileges asked again of the ALL views under the schema column.
    const auto columnComments = db.cat.statementsWith(QStringLiteral("comment on column"));
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(columnComments.size(), 1);
    EXPECT_TRUE(columnComments.at(0).sql.contains(QStringLiteral("'comment on column SCOTT.EMP.'||cc.column_name")));
    EXPECT_TRUE(columnComments.at(0).sql.endsWith(
        QStringLiteral("AND c.owner = upper('SCOTT') and cc.owner = upper('SCOTT') ORDER BY c.column_id")));
    const auto privileges = db.cat.statementsWith(QStringLiteral("_tab_privs"));
    ASSERT_EQ(privileges.size(), 2);
    // The owner column is called table_schema in the ALL view, so the retry can't just swap the
    // view's name. chr(59) is the semicolon, built by the server so that the query text holds none
    // itself.
    EXPECT_EQ(s(privileges.at(1).sql),
              "SELECT 'GRANT '||privilege||' ON SCOTT.EMP TO '||grantee||chr(59) as TEXT FROM sys.all_tab_privs WHERE "
              "table_name = 'EMP' AND table_schema = upper('SCOTT') ORDER BY grantee, privilege");
    // One attempt on each view and no further retry once both have failed.
    EXPECT_EQ(db.cat.statementsWith(QStringLiteral("_col_privs")).size(), 2);
}

} // namespace
