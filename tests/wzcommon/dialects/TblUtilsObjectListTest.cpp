// Object lists of Oracle and SQL Server, on recorded catalogue rows: the
// statement the list sends, and what it makes of the rows.

#include "wzcommon/dialects/WZTblUtilsObjectList.h"

#include "platform/data/SqlConnection.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "platform/rtl/StringList.h"
#include "tests/support/RecordedSqlDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Each recorded row below is one line of tab-separated fields in this order, so moving or dropping
// a column here shifts the fields of the row texts that go with it.
const QStringList kListColumns = {QStringLiteral("OWNER_NAME"), QStringLiteral("TABLE_NAME"),
                                  QStringLiteral("TABLE_TYPE"), QStringLiteral("STATUS"),
                                  QStringLiteral("OBJECT_ID"),  QStringLiteral("CREATED")};

// The cast is unchecked, so this is only for lists whose entries carry TDBObjectAttrs. An entry
// without an object gives a null pointer, which the callers here would dereference at once.
const TDBObjectAttrs *attrs(const TStringList &list, int i)
{
    return static_cast<const TDBObjectAttrs *>(list.Objects(i));
}

// Takes the newest match, as a list call may send probes before its main statement. With no match
// the result is empty, and a check that some text is absent would pass on it, so each test also
// checks for text that must be present.
QString listedStatement(const RecordedCatalogue &catalogue, const QString &piece)
{
    const QList<RecordedStatement> sent = catalogue.statementsWith(piece);
    return sent.isEmpty() ? QString() : sent.last().sql;
}

TEST(DBObjectList, OracleWithoutTheDBARoleReadsTheAllViewsAndListsOwnObjectsBare)
{
    RecordedCatalogue catalogue;
    // A column but no row: the query succeeds and finds no role, which leads to the branch for
    // users without it.
    catalogue.answer(QStringLiteral("user_role_privs"), {QStringLiteral("X")});
    catalogue.answer(QStringLiteral("UNION ALL"), kListColumns,
                     QStringLiteral(" \tEMP   \tTABLE\tVALID\t\\N\t\\N\n"
                                    "HR\tJOBS_V\tVIEW\tINVALID\t\\N\t\\N\n"
                                    "HR\tEXT_LOG\tEXTERNAL TABLE\tVALID\t\\N\t\\N\n"
                                    "SCOTT\tBONUS\tTABLE\tVALID\t\\N\t\\N\n"
                                    "SYS\tDUAL\tTABLE\tVALID\t\\N\t\\N\n"));
    TSQLConnection conn;
    openRecordedConnection(conn, catalogue, ddORA);
    // The login is in lower case and the rows say SCOTT, so BONUS is listed bare only if owners
    // are compared without regard to case.
    conn.UserName = QStringLiteral("scott");

    TStringList list;
    QString user;
    EXPECT_EQ(GetDBObjectList(list, true, true, false, true, grwFireDAC, false, ddORA, QString(), QString(), user, &conn),
              5);
    EXPECT_EQ(user.toStdString(), "scott");
    // The blank owner stands for the user, and EMP loses its padding. HR.JOBS_V stays ahead of
    // HR.EXT_LOG, so the rows keep the order in which they arrive and sorting is left to the
    // statement.
    EXPECT_EQ(list.ToStringList().join(u',').toStdString(), "EMP,HR.JOBS_V,HR.EXT_LOG,BONUS,SYS.DUAL");
    // TABLE gives type 0, VIEW 2 and EXTERNAL TABLE 4, but DUAL, also a TABLE, gives 1 because SYS
    // owns it. Only the INVALID row has status 1. The blank owner is filled in as scott, while
    // BONUS keeps SCOTT as read.
    const struct {
        int type, status;
        const char *owner;
    } expected[] = {{0, 0, "scott"}, {2, 1, "HR"}, {4, 0, "HR"}, {0, 0, "SCOTT"}, {1, 0, "SYS"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(attrs(list, i)->ObjectType, expected[i].type) << i;
        EXPECT_EQ(attrs(list, i)->ObjectStatus, expected[i].status) << i;
        EXPECT_EQ(attrs(list, i)->ObjectOwner.toStdString(), expected[i].owner) << i;
    }

    const QString sql = listedStatement(catalogue, QStringLiteral("UNION ALL"));
    EXPECT_TRUE(sql.startsWith(QLatin1String("(SELECT\r\n  ' ' AS OWNER_NAME,\r\n"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QLatin1String("FROM SYS.USER_ALL_TABLES t\r\n")));
    EXPECT_TRUE(sql.contains(QLatin1String("FROM SYS.ALL_ALL_TABLES t\r\n")));
    EXPECT_TRUE(sql.contains(QLatin1String("FROM SYS.ALL_OBJECTS t\r\n")));
    EXPECT_FALSE(sql.contains(QLatin1String("DBA_")));
    // The user's own tables already come from USER_ALL_TABLES with a blank owner. Without this
    // condition they would come a second time under the owner's name. The two checks differ by one
    // space because the texts are matched exactly.
    EXPECT_TRUE(sql.contains(QLatin1String("LIKE ('%') AND t.OWNER != USER\r\n")));
    EXPECT_TRUE(sql.contains(QLatin1String("LIKE ('%')AND t.OWNER != USER\r\n")));
    // This call asks for system objects, so nothing shuts out SYS; the next test does not ask and
    // expects the condition.
    EXPECT_FALSE(sql.contains(QLatin1String("'SYS'")));
    EXPECT_TRUE(sql.endsWith(QLatin1String(")\r\nORDER BY 1, 2\r\n")));
}

// The owner of the only row equals the user passed in, yet it still stands before the name, unlike
// BONUS in the test above.
TEST(DBObjectList, OracleWithTheDBARoleReadsTheDBAViewsAndQualifiesEveryOwner)
{
    RecordedCatalogue catalogue;
    // One row is enough for the role to count as held.
    catalogue.answer(QStringLiteral("user_role_privs"), {QStringLiteral("X:int")}, QStringLiteral("1"));
    catalogue.answer(QStringLiteral("UNION ALL"), kListColumns, QStringLiteral("SCOTT\tEMP\tTABLE\tVALID\t\\N\t\\N\n"));
    TSQLConnection conn;
    openRecordedConnection(conn, catalogue, ddORA);
    TStringList list;
    QString user = QStringLiteral("SCOTT");
    EXPECT_EQ(GetDBObjectList(list, false, false, false, false, grwFireDAC, false, ddORA, QString(), QString(), user,
                              &conn),
              1);
    EXPECT_EQ(list[0].toStdString(), "SCOTT.EMP");
    // This call leaves the entry without attributes, so attrs() would give null here.
    EXPECT_EQ(list.Objects(0), nullptr);
    const QString sql = listedStatement(catalogue, QStringLiteral("UNION ALL"));
    EXPECT_TRUE(sql.startsWith(QLatin1String("(SELECT\r\n  t.OWNER AS OWNER_NAME,\r\n")));
    EXPECT_TRUE(sql.contains(QLatin1String("FROM SYS.DBA_ALL_TABLES t\r\n")));
    EXPECT_TRUE(sql.contains(QLatin1String("LIKE ('%') \r\n AND t.OWNER != 'SYS'\r\n")));
    // The mark has to be replaced before the statement is sent, since it is not valid SQL.
    EXPECT_FALSE(sql.contains(QLatin1String("<USER_CONDITION>")));
    EXPECT_FALSE(sql.contains(QLatin1String("USER_ALL_TABLES")));
}

// The recorded catalogue knows the version query by this text. The columns below name the five
// fields of each version row in the cases.
const QString kVersionKey = QStringLiteral("SELECT @@Version");
const QStringList kObjectListVersionColumns = {QStringLiteral("version"), QStringLiteral("MajorVersion"),
                                     QStringLiteral("ProductLevel"), QStringLiteral("Edition"),
                                     QStringLiteral("ProductVersion")};

// The 2019 server is read through sys.objects, with sys.system_views joined on by UNION when
// system objects are wanted. The 2000 server is read through INFORMATION_SCHEMA.TABLES only if
// that view answers and no system objects are wanted; otherwise sysobjects is used.
TEST(DBObjectList, SQLServerStatementFollowsTheServerVersion)
{
    const struct {
        const char *label;
        const char *version;
        bool informationSchema;
        bool includeSystem;
        QStringList pieces;
    } cases[] = {
        {"2019", "Microsoft SQL Server 2019\t2019\tRTM\tDeveloper\t15.0.2000.5", true, true,
         {QStringLiteral("FROM sys.objects o LEFT JOIN sys.schemas u ON o.schema_id = u.schema_id\r\n"
                         "WHERE o.type IN ('U', 'u', 'S', 's', 'V', 'v')\r\nUNION\r\nSELECT\r\n"),
          QStringLiteral("FROM sys.system_views o LEFT JOIN sys.schemas u ON o.schema_id = u.schema_id\r\n"
                         "ORDER BY 1, 2\r\n")}},
        {"2019 without system objects", "Microsoft SQL Server 2019\t2019\tRTM\tDeveloper\t15.0.2000.5", true, false,
         {QStringLiteral("WHERE o.type IN ('U', 'u', 'V', 'v')\r\nORDER BY 1, 2\r\n")}},
        {"2000", "Microsoft SQL Server 2000\t2000\tSP4\tStandard\t8.00.2039", true, false,
         {QStringLiteral("  CAST(t.TABLE_SCHEMA AS varchar(128)) AS OWNER_NAME,\r\n"),
          QStringLiteral("FROM INFORMATION_SCHEMA.TABLES t\r\nWHERE t.TABLE_TYPE IN ('BASE TABLE', 'VIEW')\r\n")}},
        {"2000 with system objects", "Microsoft SQL Server 2000\t2000\tSP4\tStandard\t8.00.2039", true, true,
         {QStringLiteral("FROM sysobjects o LEFT JOIN sysusers u ON o.uid = u.uid\r\n"
                         "WHERE o.type IN ('U', 'u', 'S', 's', 'V', 'v')\r\nORDER BY 1, 2\r\n")}},
        {"2000 without information schema", "Microsoft SQL Server 2000\t2000\tSP4\tStandard\t8.00.2039", false, false,
         {QStringLiteral("FROM sysobjects o LEFT JOIN sysusers u ON o.uid = u.uid\r\n")}},
    };
    for (const auto &c : cases) {
        RecordedCatalogue catalogue;
        catalogue.answer(kVersionKey, kObjectListVersionColumns, QString::fromUtf8(c.version));
        // The probe either returns a row or raises an error, and the error must lead to the
        // sysobjects statement instead of reaching the caller.
        if (c.informationSchema)
            catalogue.answer(QStringLiteral("SELECT 1 FROM INFORMATION_SCHEMA.TABLES"), {QStringLiteral("X:int")},
                             QStringLiteral("1"));
        else
            catalogue.fail(QStringLiteral("SELECT 1 FROM INFORMATION_SCHEMA.TABLES"), QStringLiteral("Invalid object"));
        // The same rows answer whichever statement is sent, so the list is the same in each case
        // and only the SQL differs. That is why sys.sysfiles appears even where system objects
        // were not asked for.
        catalogue.answer(QStringLiteral("ORDER BY 1, 2"), kListColumns,
                         QStringLiteral("dbo\tOrders\tU \t0\t\\N\t\\N\n"
                                        "dbo\tOrder View\tV \t0\t\\N\t\\N\n"
                                        "sys\tsysfiles\tS \t0\t\\N\t\\N\n"
                                        "sales\tVIEW_T\tVIEW\t0\t\\N\t\\N\n"));
        TSQLConnection conn;
        openRecordedConnection(conn, catalogue, ddMSSQL, grwADO);
        conn.UserName = QStringLiteral("DBO");

        TStringList list;
        QString user;
        // A fatal check, because the entries 0 to 3 are read by index below.
        ASSERT_EQ(GetDBObjectList(list, c.includeSystem, true, false, true, grwFireDAC, false, ddMSSQL, QString(),
                                  QString(), user, &conn),
                  4)
            << c.label;
        const QString sql = listedStatement(catalogue, QStringLiteral("ORDER BY 1, 2"));
        for (const QString &piece : c.pieces)
            EXPECT_TRUE(sql.contains(piece)) << c.label << "\n" << sql.toStdString();
        EXPECT_EQ(list.ToStringList().join(u',').toStdString(), "Orders,Order View,sys.sysfiles,sales.VIEW_T")
            << c.label;
        // Both spellings of a type are understood: the padded codes U, V and S give 0, 2 and 1,
        // and the word VIEW gives 2 like the code V.
        EXPECT_EQ(attrs(list, 0)->ObjectType, 0);
        EXPECT_EQ(attrs(list, 1)->ObjectType, 2);
        EXPECT_EQ(attrs(list, 2)->ObjectType, 1);
        EXPECT_EQ(attrs(list, 3)->ObjectType, 2);
    }
}

} // namespace

// --- folders of data files and the engines' own lists ---------------------------

namespace {

// A failed ASSERT returns from this function only, so the loop in SetUp goes on, but the test is
// marked as failed and its body does not run.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Sorted without regard to case, so the expected text does not depend on the order in which the
// file system gives the files. Each entry must carry attributes.
QString typesOf(const TStringList &list)
{
    QStringList rows;
    for (qsizetype i = 0; i < list.Count(); ++i)
        rows << list[i] + u'|' + attrs(list, int(i))->ObjectTypeStr;
    rows.sort(Qt::CaseInsensitive);
    return rows.join(u',');
}

// Every test gets its own temporary folder. The tables sit one level down in data, so a file such
// as aliases.ini can lie beside them without being listed.
class DBObjectListFolder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("data"));
        // Creates data and, inside it, a folder named like a dBase table, which must not be taken
        // for a file.
        ASSERT_TRUE(QDir().mkpath(m_data + QStringLiteral("/sub.dbf")));
        for (const char *name : {"a.dbf", "B.DBF", "c.db", "d.txt", "e.csv", "e.sch", "f.xml", ".hidden.dbf", "g.xls"})
            touch(m_data + u'/' + QString::fromLatin1(name));
    }
    QTemporaryDir m_dir;
    QString m_data;
};

TEST_F(DBObjectListFolder, FolderFilesAreListedByRouteAndFlags)
{
    // The returned number is checked apart from the entries because the two can differ: ADO with
    // text tables returns 5 while six entries are listed, e.sch among them. ADO drops .dbf, .db
    // and .xml from the names and keeps .txt and .csv; the alias route keeps the extension
    // throughout. The type text is in lower case even for B.DBF.
    const struct {
        const char *label;
        TDbEngine engine;
        TDBDrv drv;
        bool listFolderFiles, textTables;
        int result;
        const char *listed;
    } cases[] = {
        {"ADO dBase", grwADO, ddDBASE, false, false, 2, "a|.dbf,B|.dbf"},
        {"ADO text", grwADO, ddTXT, false, false, 2, "d.txt|.txt,e.csv|.csv"},
        {"ADO XML", grwADO, ddXML, false, false, 1, "f|.xml"},
        {"ADO folder files with text tables", grwADO, ddUnknown, true, true, 5,
         "a|.dbf,B|.dbf,c|.db,d.txt|.txt,e.csv|.csv,e.sch|.sch"},
        {"alias table folder files with text tables", grwBDE, ddDBASE, true, true, 5,
         "a.dbf|.dbf,B.DBF|.dbf,c.db|.db,d.txt|.txt,e.csv|.csv"},
        {"alias table folder files", grwBDE, ddDBASE, true, false, 3, "a.dbf|.dbf,B.DBF|.dbf,c.db|.db"},
    };
    for (const auto &c : cases) {
        TStringList list;
        QString user = QStringLiteral("u");
        // A trailing separator on the folder is dropped.
        EXPECT_EQ(GetDBObjectList(list, false, false, c.textTables, false, c.engine, c.listFolderFiles, c.drv,
                                  m_data + u'/', QString(), user, nullptr),
                  c.result)
            << c.label;
        EXPECT_EQ(typesOf(list).toStdString(), c.listed) << c.label;
    }
}

// The folder argument is empty, so the files are found through the PATH of the alias Parts.
TEST_F(DBObjectListFolder, AliasTableListsItsTablesWithoutAFolder)
{
    const QString aliases = m_dir.filePath(QStringLiteral("aliases.ini"));
    QFile f(aliases);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Parts]\nDRIVER=STANDARD\nPATH=" + m_data.toUtf8() + "\nUSER_NAME=clerk\n");
    // Closing writes out the buffered text before the alias file is put to use.
    f.close();
    SetBdeAliasFileName(aliases);
    {
        // The inner block destroys the database before the alias file name is changed again.
        TBdeDatabase db;
        db.DatabaseName = QStringLiteral("Parts");
        db.Params << QStringLiteral("USER_NAME=clerk");
        db.Open();
        TStringList list;
        QString user;
        const int n = GetDBObjectList(list, false, true, false, false, grwBDE, false, ddDBASE, QString(),
                                      QStringLiteral("Parts"), user, &db);
        QStringList names = list.ToStringList();
        names.sort(Qt::CaseInsensitive);
        EXPECT_EQ(names.join(u',').toStdString(), "a.dbf,B.DBF,d.txt,e.csv");
        EXPECT_EQ(n, 4);
        // The alias file and the parameters both say clerk, so this does not tell which of them
        // was read.
        EXPECT_EQ(user.toStdString(), "clerk");
        ASSERT_NE(list.Objects(0), nullptr);
    }
    // The setting is not tied to any object of this test and would otherwise carry over to later
    // ones.
    SetBdeAliasFileName(QString());
}

// Runs on a real SQLite file instead of recorded rows, so the names come from the engine itself.
TEST(DBObjectList, SQLiteFileThroughTheEnginesOwnList)
{
    QTemporaryDir dir;
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = dir.filePath(QStringLiteral("list.sqlite"));
    conn.Open();
    conn.ExecSQL(QStringLiteral("CREATE TABLE \"order lines\" (id integer)"));
    conn.ExecSQL(QStringLiteral("CREATE TABLE customers (id integer)"));
    conn.ExecSQL(QStringLiteral("CREATE VIEW big_customers AS SELECT id FROM customers WHERE id > 10"));
    TStringList list;
    QString user;
    EXPECT_EQ(GetDBObjectList(list, false, false, false, false, grwFireDAC, false, ddSQLite, QString(), QString(), user,
                              &conn),
              3);
    // The objects were created in the opposite order, so the list comes back sorted by name, views
    // among tables, and order lines stays unquoted.
    EXPECT_EQ(list.ToStringList().join(u',').toStdString(), "big_customers,customers,order lines");
    for (qsizetype i = 0; i < list.Count(); ++i)
        EXPECT_NE(list.Objects(i), nullptr);
    // The same list is used again after everything is dropped: an empty database returns 0 and
    // raises nothing.
    conn.ExecSQL(QStringLiteral("DROP VIEW big_customers"));
    conn.ExecSQL(QStringLiteral("DROP TABLE customers"));
    conn.ExecSQL(QStringLiteral("DROP TABLE \"order lines\""));
    EXPECT_EQ(GetDBObjectList(list, false, false, false, false, grwFireDAC, false, ddSQLite, QString(), QString(), user,
                              &conn),
              0);
    // No connection at all is an error, not an empty database.
    EXPECT_THROW(GetDBObjectList(list, false, false, false, false, grwFireDAC, false, ddSQLite, QString(), QString(),
                                 user, nullptr),
                 Exception);
}

} // namespace
