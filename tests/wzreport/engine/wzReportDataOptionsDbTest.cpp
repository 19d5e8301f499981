/*
 * Runs the report's data options against real database servers, once per entry in kReportServers.
 * Each test points the options at the server under test, opens a dataset and compares the rows or
 * the error text that comes back. The sort test makes its table over a second connection, then
 * goes through a query, a filter, a rejected sort order and a table dataset in turn.
 */
#include "DataTestSupport.h"
#include "ReportTestSupport.h"

#include "platform/data/DataSet.h"
#include "platform/data/SqlConnection.h"
#include "platform/os/Environment.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QTemporaryDir>
#include <QUuid>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ReportDataOptionsDb : public ReportTest, public testing::WithParamInterface<ServerCase> {
protected:
    void describe(TwzReportDataOptions &data, const ServiceSettings &s, const QString &password)
    {
        describeServer(data, GetParam().drv, s, password);
    }
    // Glues a and b together per record, so "4z" stands for a = 4, b = 'z'. The first record is
    // current straight after DatasetFirst, so it is read before DatasetNext.
    QStringList rows(TwzReportDataOptions &data)
    {
        QStringList out;
        for (data.DatasetFirst(); !data.IsDatasetEof(); data.DatasetNext())
            out << data.DatasetFieldStringVal("a") + data.DatasetFieldStringVal("b");
        return out;
    }
    PrivateHome home;
    TWZReport report;
};

TEST_P(ReportDataOptionsDb, SortOrdersReachTheServer)
{
    TABULIX_REQUIRE_SERVICE(s, GetParam().service);
    TwzReportDataOptions &data = *report.DataOptions();
    describe(data, s, s.password);
    // The random part gives each run its own table, so runs that share a server do not collide.
    const QString table = "rdo_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    data.SetDatasetText(QStringLiteral("select 1 as a"));
    QString error;
    ASSERT_TRUE(data.OpenDataset(error)) << error.toStdString();
    ASSERT_NE(qobject_cast<TSQLConnection *>(data.DBObj()), nullptr);
    // The template's connection runs no statement of its own: the table
    // is made on the test's.
    TSQLConnection own;
    openServerConnection(GetParam().service, s, own);
    TSQLConnection *conn = &own;
    conn->ExecSQL(QStringLiteral("create table %1 (a integer, b varchar(10))").arg(table));
    // Declared after own, so it is destroyed first and the drop still has an open connection. It
    // also runs when an ASSERT leaves the test early. Exceptions are swallowed because one that
    // escaped a destructor would end the process.
    struct DropTable {
        TSQLConnection *conn;
        QString table;
        ~DropTable()
        {
            try {
                conn->ExecSQL("drop table " + table);
            } catch (...) {
            }
        }
    } drop{conn, table};
    conn->ExecSQL(QStringLiteral("insert into %1 values (1, 'x'), (2, 'y'), (3, 'x'), (4, 'z')").arg(table));

    data.SetDataset(nullptr);
    data.SetDatasetText("select a, b from " + table);
    ASSERT_TRUE(data.OpenDataset(error)) << error.toStdString();
    data.SetSortOrder("b desc; a");
    data.ApplySortOrder();
    // The semicolon of the sort order becomes a comma in the SQL. By b descending come z and y,
    // then the two x rows by a: 4, 2, 1, 3.
    EXPECT_EQ(GetDatasetSQLText(data.Dataset()), BuildSortedSQL("select a, b from " + table, "b desc, a"));
    EXPECT_EQ(rows(data), (QStringList{"4z", "2y", "1x", "3x"}));

    // The filter narrows the sorted dataset, so the remaining x rows keep their order.
    data.SetFilter("b = 'x'");
    data.ApplyFilter();
    EXPECT_EQ(rows(data), (QStringList{"1x", "3x"}));

    data.SetSortOrder("a, no_such_column");
    // The setter accepts the unknown column; the error is raised on applying, with the column's
    // name after the fixed prefix.
    const QString sortError = errorOf([&] { data.ApplySortOrder(); });
    EXPECT_TRUE(sortError.startsWith("WZR-01000: Sort error:\r\n")) << sortError.toStdString();
    EXPECT_TRUE(sortError.contains("no_such_column")) << sortError.toStdString();

    // A table gets its index field names.
    TWZReport other;
    TwzReportDataOptions &tableData = *other.DataOptions();
    describe(tableData, s, s.password);
    // For this type the dataset text is a bare table name. Sorting goes through IndexFieldNames
    // instead of SQL, and here the comma turns into a semicolon.
    tableData.SetDatasetType(rdstTable);
    tableData.SetDatasetText(table);
    ASSERT_TRUE(tableData.OpenDataset(error)) << error.toStdString();
    tableData.SetSortOrder("b, a");
    tableData.ApplySortOrder();
    EXPECT_EQ(tableData.Dataset()->IndexFieldNames(), "b; a");
    EXPECT_EQ(rows(tableData), (QStringList{"1x", "3x", "2y", "4z"}));
}

TEST_P(ReportDataOptionsDb, AWrongPasswordIsAnAnswerNotAnError)
{
    TABULIX_REQUIRE_SERVICE(s, GetParam().service);
    TwzReportDataOptions &data = *report.DataOptions();
    describe(data, s, s.password + "-wrong");
    data.SetDatasetText("select 1");
    QString error;
    // A refused login is reported through the return value and the error text, and no dataset is
    // left behind.
    EXPECT_FALSE(data.OpenDataset(error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(data.Dataset(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Servers, ReportDataOptionsDb, testing::ValuesIn(kReportServers), serverCaseName);

} // namespace
