/*
 * Evaluates report expressions that call query_res against live database servers and checks,
 * through a separate client, that reads give the right values and that writes are refused. Each
 * test creates a randomly named table with the server's client, opens it as the report's dataset
 * and puts an object called Box1 on Bands[4] as the context of the evaluation. The dataset must be
 * open, activated and on its first record before an expression reads a field. Afterwards the
 * connection is taken from DBObj(), or the dataset is walked, to see that query_res left both
 * usable.
 */
#include "DataTestSupport.h"
#include "ReportTestSupport.h"

#include "platform/data/SqlConnection.h"
#include "platform/os/Environment.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QTemporaryDir>
#include <QUuid>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The parameter gives the service to look for and the driver the report connects with. home is
// declared before report, so it is constructed first and destroyed last.
class ReportExpressionsDb : public ReportTest, public testing::WithParamInterface<ServerCase> {
protected:
    PrivateHome home;
    TWZReport report;
};

// Not parameterised, because its test sends procedure syntax that belongs to Firebird.
class ReportExpressionsDbFirebird : public ReportTest {
protected:
    PrivateHome home;
    TWZReport report;
};

TEST_P(ReportExpressionsDb, QueryResultReadsAndNeverWrites)
{
    TABULIX_REQUIRE_SERVICE(s, GetParam().service);
    // Id128 writes the UUID as bare hexadecimal digits, without braces or hyphens, so the name
    // needs no quoting in SQL. The random part keeps runs that share a server apart.
    const QString table = "rex_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ASSERT_TRUE(runClient(GetParam().service, s,
                          QStringLiteral("create table %1 (id integer, name varchar(10), amount decimal(8,2));"
                                         "insert into %1 values (1, 'Ann', 10.50), (2, 'Bob', 3.25);")
                              .arg(table))
                    .ok());
    // Constructed once the table exists. Being a local, it is also destroyed when a later ASSERT
    // returns early.
    const ClientTableDrop drop{GetParam().service, s, table};

    TwzReportDataOptions &data = *report.DataOptions();
    describeServer(data, GetParam().drv, s, s.password);
    data.SetDatasetText("select id from " + table + " order by id");
    QString error;
    ASSERT_TRUE(data.OpenDataset(error)) << error.toStdString();
    data.ActivateDataset();
    data.DatasetFirst();
    auto *box = new TWZTestBox(report.Bands[4]);
    box->SetName("Box1");
    const auto eval = [&](const QString &e) { return report.ExpressionValue(e, box); };

    // The expression builds the SQL itself: the current id 1 becomes text, the query reads 10.50,
    // and doubling it prints as 21 without trailing zeros.
    EXPECT_EQ(eval(QStringLiteral(
                       "query_res(1, 'select amount from %1 where id = ' + to_string(dataset_field_val(1, 'id'))) * 2")
                       .arg(table)),
              "21");
    EXPECT_EQ(eval(QStringLiteral("query_res(1, 'select name from %1 where id = 2') + '!'").arg(table)), "Bob!");
    EXPECT_EQ(eval(QStringLiteral("query_res(1, 'select count(*) from %1') > 1").arg(table)), "True");

    // Taken by the client outside the report's connection, so it shows what the server has
    // committed.
    const QString before = clientRows(GetParam().service, s, "select id, name from " + table + " order by id")
                               .join(';');
    // Quotes are doubled because the SQL is placed inside a quoted expression string: ''x''
    // reaches the query as 'x'.
    QStringList refused = {QStringLiteral("select 1; delete from %1"), QStringLiteral("update %1 set name = ''x''"),
                           QStringLiteral("delete from %1")};
    // PostgreSQL accepts a delete inside a with clause. The statement ends in an ordinary select,
    // so judging it by its outer form would let the delete through.
    if (GetParam().service == Service::PostgreSQL)
        refused << QStringLiteral("with d as (delete from %1 returning id) select count(*) from d");
    for (const QString &sql : refused) {
        const QString message = errorOf([&] { eval("query_res(1, '" + sql.arg(table) + "')"); });
        // Just the prefix is compared, since the reason after it can differ between servers and
        // statements.
        EXPECT_TRUE(message.startsWith("Box1:\r\nCalculation error: ")) << message.toStdString();
    }
    EXPECT_EQ(clientRows(GetParam().service, s, "select id, name from " + table + " order by id").join(';'), before);

    // The report's own records are still there to walk, and once query_res
    // is done its connection holds nothing that stops another's write (it
    // writes nothing itself).
    data.DatasetNext();
    // The cursor stood on id 1 during the queries above, so a single step has to land on id 2.
    EXPECT_EQ(eval("dataset_field_val(1, 'id')"), "2");
    auto *connection = qobject_cast<TSQLConnection *>(data.DBObj());
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_THROW(connection->ExecSQL("update " + table + " set name = 'Cid' where id = 2"), EDatabaseError);
    TSQLConnection own;
    openServerConnection(GetParam().service, s, own);
    own.ExecSQL("update " + table + " set name = 'Cid' where id = 2");
    // Reading back through the client shows that the update was committed and not merely visible
    // to its own session.
    EXPECT_EQ(clientScalar(GetParam().service, s, "select name from " + table + " where id = 2"), "Cid");
}

// query_res runs on the report's connection while the report's dataset has
// rows still to read: the report walks every one of them afterwards.
TEST_P(ReportExpressionsDb, QueryResultMidReportLeavesTheDatasetsUnreadRows)
{
    TABULIX_REQUIRE_SERVICE(s, GetParam().service);
    const QString table = "rexr_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // Both forms produce the numbers 1 to 3000 once each. In the second, a.i runs from 0 to 59 and
    // b.i from 0 to 49, so the last value is 59 * 50 + 49 + 1 = 3000. The cross join keeps the
    // recursion about 60 levels deep, where counting straight to 3000 could meet a server's
    // recursion limit.
    const QString fill = GetParam().service == Service::PostgreSQL
                             ? QStringLiteral("insert into %1 select i from generate_series(1, 3000) i;")
                             : QStringLiteral("insert into %1 with recursive n(i) as (select 0 union all "
                                              "select i + 1 from n where i < 59) select a.i * 50 + b.i + 1 "
                                              "from n a cross join n b where b.i < 50;");
    ASSERT_TRUE(
        runClient(GetParam().service, s, QString(QStringLiteral("create table %1 (id integer);") + fill).arg(table))
            .ok());
    const ClientTableDrop drop{GetParam().service, s, table};

    TwzReportDataOptions &data = *report.DataOptions();
    describeServer(data, GetParam().drv, s, s.password);
    data.SetDatasetText("select id from " + table + " order by id");
    QString error;
    ASSERT_TRUE(data.OpenDataset(error)) << error.toStdString();
    data.ActivateDataset();
    data.DatasetFirst();
    auto *box = new TWZTestBox(report.Bands[4]);
    box->SetName("Box1");
    EXPECT_EQ(report.ExpressionValue(QStringLiteral("query_res(1, 'select count(*) from %1')").arg(table), box),
              "3000");

    TDataSet *dataset = data.Dataset();
    ASSERT_NE(dataset, nullptr);
    int rows = 0;
    // First() rewinds, so the count covers the whole set; rows lost to the query in between would
    // make it fall short of 3000.
    for (dataset->First(); !dataset->Eof(); dataset->Next())
        ++rows;
    EXPECT_EQ(rows, 3000);
}

INSTANTIATE_TEST_SUITE_P(Servers, ReportExpressionsDb, testing::ValuesIn(kReportServers), serverCaseName);

// Firebird: query_res reads in a read-only transaction, so a selectable
// procedure that would write, in that transaction or in an autonomous one of
// its own, stops with the server's reason and the rows stay.
TEST_F(ReportExpressionsDbFirebird, QueryResultLeavesNoWriteBehind)
{
    TABULIX_REQUIRE_SERVICE(s, Service::Firebird);
    const QString table = "rqf_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // The set term lines let the procedure bodies contain semicolons without ending the create
    // statement. The _p procedure inserts in the caller's transaction and _a deletes in one of its
    // own; suspend returns a row, which makes both usable in a select.
    ASSERT_TRUE(runClient(Service::Firebird, s,
                          QStringLiteral("create table %1 (id integer, name varchar(10));\n"
                                         "insert into %1 values (1, 'Ann');\ncommit;\n"
                                         "set term ^;\n"
                                         "create procedure %1_p returns (n integer) as begin "
                                         "insert into %1 values (99, 'ghost'); n = 1; suspend; end^\n"
                                         "create procedure %1_a returns (n integer) as begin "
                                         "in autonomous transaction do delete from %1; n = 1; suspend; end^\n"
                                         "set term ;^\ncommit;\n")
                              .arg(table))
                    .ok());
    // The procedures go first because they depend on the table. s is held by reference and so has
    // to outlive this object.
    struct Drop {
        const ServiceSettings &s;
        QString table;
        ~Drop()
        {
            runClient(Service::Firebird, s,
                      QStringLiteral("drop procedure %1_p;\ndrop procedure %1_a;\ndrop table %1;\n").arg(table));
        }
    } drop{s, table};

    TwzReportDataOptions &data = *report.DataOptions();
    describeServer(data, ddFB, s, s.password);
    data.SetDatasetText("select id from " + table);
    QString error;
    ASSERT_TRUE(data.OpenDataset(error)) << error.toStdString();
    data.ActivateDataset();
    data.DatasetFirst();
    auto *box = new TWZTestBox(report.Bands[4]);
    box->SetName("Box1");
    EXPECT_EQ(report.ExpressionValue(QStringLiteral("query_res(1, 'select count(*) from %1')").arg(table), box), "1");
    for (const char *procedure : {"_p", "_a"}) {
        SCOPED_TRACE(procedure);
        try {
            report.ExpressionValue(QStringLiteral("query_res(1, 'select n from %1%2')").arg(table, procedure), box);
            // Reached when the evaluation returns instead of throwing.
            ADD_FAILURE() << "the procedure ran";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("read-only transaction"))) << e.message().toStdString();
        }
    }
    auto *connection = qobject_cast<TSQLConnection *>(data.DBObj());
    ASSERT_NE(connection, nullptr);
    // Both reads above ended in an exception, so this checks that the transaction is closed on the
    // failure path too.
    EXPECT_FALSE(connection->InTransaction());
    // The procedures can only be dropped once no connection uses them.
    data.DeactivateDataset();
    connection->Close();
    // A surviving insert from _p would give 2 here, and a delete from _a would give 0.
    EXPECT_EQ(clientScalar(Service::Firebird, s, "select count(*) from " + table + ";"), "1");
}

} // namespace
