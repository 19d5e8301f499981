// Table columns through the field definitions: the generic branch for
// dialects without a catalogue reader, and the ADO route's second try with
// a bracketed name.

#include "wzcommon/dialects/WZTblUtilsColumns.h"
#include "wzcommon/foundation/wzColDefs.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/RecordedSqlDriver.h"
#include "wzcommon/dataaccess/wzFileTables.h"

#include <QFile>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

QString columnsText(const TwzColDefs &defs)
{
    QStringList rows;
    for (int i = 0; i < defs.Count(); ++i)
        rows << defs.Items(i)->Name() + u' ' + defs.Items(i)->SQLTypeFull();
    return rows.join(u',');
}

TEST(DBObjectDDL, SQLiteTableGoesThroughItsFieldDefinitions)
{
    QTemporaryDir dir;
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = dir.filePath(QStringLiteral("cols.sqlite"));
    conn.Open();
    conn.ExecSQL(QStringLiteral("CREATE TABLE \"order lines\" (id INTEGER NOT NULL, name VARCHAR(20), price DOUBLE, "
                                "note TEXT, pic BLOB)"));
    TSQLQuery query;
    query.SetConnection(&conn);
    query.SetSQL(QStringLiteral("SELECT 1"));
    TwzColDefs defs;
    QString quoted = QStringLiteral("untouched");
    GetDBObjectDDL(QStringLiteral("order lines"), QString(), ddSQLite, &query, defs, quoted);
    EXPECT_EQ(defs.DBDrv(), ddSQLite);
    EXPECT_EQ(quoted.toStdString(), "untouched");
    // The driver gives SQLite's integers as 64-bit and its texts as wide.
    EXPECT_EQ(columnsText(defs).toStdString(), "id BIGINT,name NVARCHAR(20),price FLOAT,note NCLOB,pic BLOB");
    EXPECT_EQ(defs.Items(1)->SQLType().toStdString(), "NVARCHAR");
    EXPECT_EQ(defs.Items(1)->Size(), 20);
    EXPECT_EQ(defs.Items(3)->DataType(), ftWideMemo);
    // The caller's dataset is left as it was.
    EXPECT_EQ(query.SQL().toStdString(), "SELECT 1");

    // A SQLite table has no catalogue reader: the dataset's dialect names
    // the columns and nothing is read from a server.
    TwzColDefs fromQuery;
    query.SetSQL(QStringLiteral("SELECT * FROM \"order lines\""));
    query.Open();
    GetDatasetTableColumnDefs(&query, fromQuery);
    EXPECT_EQ(fromQuery.DBDrv(), ddSQLite);
    EXPECT_EQ(fromQuery.Count(), 0);

    TwzColDefs missing;
    EXPECT_THROW(GetDBObjectDDL(QStringLiteral("no_such_table"), QString(), ddSQLite, &query, missing, quoted),
                 Exception);
}

TEST(DBObjectDDL, FileTableOverADOIsRetriedOnceWithItsNameInBrackets)
{
    const QString plain = QStringLiteral("select * from Sales where 1=2");
    const QString bracketed = QStringLiteral("select * from [Sales] where 1=2");
    const QString message = QStringLiteral("Syntax error in FROM clause.");
    {
        RecordedCatalogue catalogue;
        catalogue.fail(plain, message);
        catalogue.answer(bracketed, {QStringLiteral("Region"), QStringLiteral("Amount:float")});
        TSQLConnection conn;
        openRecordedConnection(conn, catalogue, ddExcel, grwADO);
        TSQLQuery query;
        query.SetConnection(&conn);
        TwzColDefs defs;
        QString quoted;
        GetDBObjectDDL(QStringLiteral("Sales"), QString(), ddExcel, &query, defs, quoted);
        EXPECT_EQ(quoted.toStdString(), "[Sales]");
        ASSERT_EQ(defs.Count(), 2);
        EXPECT_EQ(defs.Items(0)->Name().toStdString(), "Region");
        EXPECT_EQ(defs.Items(1)->DataType(), ftFloat);
        EXPECT_EQ(defs.DBDrv(), ddExcel);
        EXPECT_FALSE(catalogue.statementsWith(plain).isEmpty());
    }
    {
        // The same failure for a SQLite table is the caller's to see.
        RecordedCatalogue catalogue;
        catalogue.fail(plain, message);
        catalogue.answer(bracketed, {QStringLiteral("Region")});
        TSQLConnection conn;
        openRecordedConnection(conn, catalogue, ddSQLite, grwADO);
        TSQLQuery query;
        query.SetConnection(&conn);
        TwzColDefs defs;
        QString quoted;
        try {
            GetDBObjectDDL(QStringLiteral("Sales"), QString(), ddSQLite, &query, defs, quoted);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(message)) << e.message().toStdString();
        }
        EXPECT_TRUE(catalogue.statementsWith(bracketed).isEmpty());
    }
    {
        // Another failure of a file table is raised without a second try.
        RecordedCatalogue catalogue;
        catalogue.fail(plain, QStringLiteral("Could not find file 'Sales'."));
        TSQLConnection conn;
        openRecordedConnection(conn, catalogue, ddCSV, grwADO);
        TSQLQuery query;
        query.SetConnection(&conn);
        TwzColDefs defs;
        QString quoted;
        EXPECT_THROW(GetDBObjectDDL(QStringLiteral("Sales"), QString(), ddCSV, &query, defs, quoted), Exception);
        EXPECT_TRUE(catalogue.statementsWith(bracketed).isEmpty());
    }
}

} // namespace

namespace {

QString columnNames(const TwzColDefs &defs)
{
    QStringList names;
    for (int i = 0; i < defs.Count(); ++i)
        names << defs.Items(i)->Name();
    return names.join(u',');
}

// A table of a folder or alias has no connection: its columns come from the
// file driver, for its own table and the other tables beside it, and a name
// never leads out of the folder.
TEST(DBObjectDDL, FileTablesGoThroughTheFileDriver)
{
    QTemporaryDir dir;
    const auto write = [&](const char *name, const char *text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("orders.csv", "id,customer,total\n1,Ann,10\n");
    write("Parts.csv", "code,qty\nA1,3\n");
    const std::unique_ptr<TDataSet> orders = CreateFileTable(dir.filePath(QStringLiteral("orders.csv")));

    const struct {
        const char *table;
        const char *columns;
    } cases[] = {{"orders", "id,customer,total"}, {"orders.csv", "id,customer,total"}, {"parts", "code,qty"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.table);
        TwzColDefs defs;
        QString quoted;
        GetDBObjectDDL(QString::fromLatin1(k.table), QString(), ddCSV, orders.get(), defs, quoted);
        EXPECT_EQ(columnNames(defs), QString::fromLatin1(k.columns));
        EXPECT_EQ(defs.DBDrv(), ddCSV);
        for (int i = 0; i < defs.Count(); ++i)
            EXPECT_FALSE(defs.Items(i)->SQLTypeFull().isEmpty());
    }
    TwzColDefs defs;
    QString quoted;
    EXPECT_THROW(GetDBObjectDDL(QStringLiteral("missing"), QString(), ddCSV, orders.get(), defs, quoted), EFOpenError);
    EXPECT_THROW(GetDBObjectDDL(QStringLiteral("../orders"), QString(), ddCSV, orders.get(), defs, quoted),
                 EInvalidOperation);
    // The dataset itself is left as it was.
    EXPECT_FALSE(orders->Active());
}

} // namespace
