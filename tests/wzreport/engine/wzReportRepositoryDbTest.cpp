/*
 * Checks a report repository against real database servers, with one run for each entry of
 * kReportServers. The test creates a randomly named table through runClient, points a repository
 * at it over a named connection, and then adds, lists, loads, saves and deletes one report. After
 * the add and after the delete it queries the table through clientScalar as well, so a mistake
 * shared by the repository's writing and reading would still show. The steps depend on their
 * order, because the descriptor taken from the list is what load, save and delete work on.
 */
#include "DataTestSupport.h"
#include "ReportTestSupport.h"

#include "platform/rtl/StringList.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QBuffer>
#include <QUuid>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ReportRepositoryDb : public ReportTest, public testing::WithParamInterface<ServerCase> {
protected:
    PrivateHome home;
};

} // namespace

TEST_P(ReportRepositoryDb, ReportsKeptInAServerTable)
{
    TABULIX_REQUIRE_SERVICE(s, GetParam().service);
    const bool postgres = GetParam().service == Service::PostgreSQL;
    // Id128 gives bare hex digits without braces or hyphens, so the name needs no quoting in SQL,
    // and runs sharing a server are very unlikely to meet in one table.
    const QString table = "repo_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ASSERT_TRUE(runClient(GetParam().service, s,
                          QStringLiteral("create table %1 (k1 varchar(20), k2 integer, data %2, primary key (k1, k2));")
                              .arg(table, postgres ? "bytea" : "longblob"))
                    .ok());
    const ClientTableDrop drop{GetParam().service, s, table};

    TDBConnectionInfoList connections;
    TConnectionAttrs attrs;
    describeServerAttrs(attrs, GetParam().drv, s, s.password);
    connections.Add(attrs)->SetName("Server");
    // Declared after connections, so it is destroyed first and its pointer to that list stays
    // valid for its whole life.
    TwzReportRepositoryList repositories;
    repositories.SetConnectionInfoList(&connections);
    TwzReportRepository &repo = *repositories.Add("Shared", "Server", rdstQuery, "select * from " + table, "data");
    repo.SetKeyFieldNames("k1;k2");

    TWZReport orders;
    orders.ReportOptions()->SetDescription("Orders");
    new TWZLabel(orders.Bands[4]);
    TStringList values;
    // The semicolon in k1 is also the separator between key values, which is why the list further
    // down shows this record as "a;b";1 with the first value quoted.
    values.FromStringList({"k1=a;b", "k2=1"});
    QString error;
    ASSERT_TRUE(repo.AddReport(&values, QString(), QString(), &orders, error)) << error.toStdString();
    EXPECT_FALSE(repo.AddReport(&values, QString(), QString(), &orders, error));
    EXPECT_EQ(error, "WZR-11003: A record with such key field values already exists.");

    // The server holds the template as it was written.
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    orders.SaveToStream(written);
    // Both functions count bytes, not characters, so the result can be compared with the size of
    // the buffer.
    EXPECT_EQ(clientScalar(GetParam().service, s,
                           QStringLiteral("select %1 from %2 where k1 = 'a;b'")
                               .arg(postgres ? "octet_length(data)" : "length(data)", table)),
              QString::number(written.data().size()));
    EXPECT_EQ(clientScalar(GetParam().service, s,
                           QStringLiteral("select %1 from %2 where k2 = 1")
                               .arg(postgres ? "convert_from(substring(data from 1 for 16), 'UTF8')"
                                             : "cast(substr(data, 1, 16) as char)",
                                    table)),
              "object TWZReport");

    const TwzReportDescrs list = repo.GetReportList(true);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].KeyFieldValues, "\"a;b\";1");
    EXPECT_EQ(list[0].Description, "Orders");
    TWZReport loaded;
    ASSERT_TRUE(repo.LoadReport(list[0], loaded));
    EXPECT_EQ(loaded.Bands[4]->ComponentCount(), 1);
    loaded.ReportOptions()->SetDescription("Orders again");
    ASSERT_TRUE(repo.SaveReport(list[0], QString(), loaded));
    EXPECT_EQ(repo.GetReportList(true).value(0).Description, "Orders again");
    ASSERT_TRUE(repo.DeleteReport(list[0]));
    EXPECT_EQ(clientScalar(GetParam().service, s, "select count(*) from " + table), "0");
}

INSTANTIATE_TEST_SUITE_P(Servers, ReportRepositoryDb, testing::ValuesIn(kReportServers), serverCaseName);
