// The report generator over the payments table copied to the PostgreSQL
// test server: the server's own column types, and the same layout as the
// SQLite file's once the rows carry the same types.
#include "tests/app/services/ReportGeneratorTestSupport.h"

#include "tests/support/ServerClients.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The payments on the server under a name of their own, dropped again when
// the test ends.
class PgPayments : public ServerScratchTable {
public:
    explicit PgPayments(const ServiceSettings &settings)
        : ServerScratchTable(Service::PostgreSQL, ddPGSQL, settings, QStringLiteral("payments"),
                             {QStringLiteral("create table %1 (\"ID\" serial primary key, \"NAME\" varchar(10), "
                                             "\"CITY\" varchar(30), \"NOTE_TEXT\" varchar(100), \"PAID\" boolean, "
                                             "\"IS_CLEARED_TODAY\" boolean, \"Amount\" numeric(12, 2), \"Memo\" text, "
                                             "\"Picture\" bytea, \"Data\" bytea, \"Created\" date)"),
                              QStringLiteral("insert into %1 (\"NAME\", \"CITY\", \"NOTE_TEXT\", \"PAID\", "
                                             "\"IS_CLEARED_TODAY\", \"Amount\", \"Memo\", \"Created\") values "
                                             "('Ann', 'Kyiv', 'first', true, false, 12.5, 'memo one', '2024-01-05'), "
                                             "('Bob', 'Lviv', 'second', false, true, 7.25, 'memo two', '2024-02-06'), "
                                             "('Cid', 'Odesa', 'third', true, true, 100, 'memo three', '2024-03-07')")})
    {
        connection().ExecSQL(QStringLiteral("update %1 set \"Picture\" = ?, \"Data\" = ?").arg(name()),
                             QVariantList{redPicture(), QByteArray("\x01\x02")});
    }
    void open(TWZReport &report)
    {
        ServerScratchTable::open(report, QStringLiteral("select * from %1 order by \"ID\""));
    }
};

class ReportGeneratorDb : public GeneratorTest {};

} // namespace

TEST_F(ReportGeneratorDb, TheServersCopyGivesTheSameColumns)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    PgPayments table(s);
    const QStringList fields = {"ID",     "NAME", "CITY",    "NOTE_TEXT", "PAID",    "IS_CLEARED_TODAY",
                                "Amount", "Memo", "Picture", "Data",      "Created", "vez_expr(2 * 3)"};

    // The server's own types: sized strings, Booleans, a decimal amount, a
    // text memo and byte arrays, which get no column. (The amount is no
    // money column: the dataset layer cannot read the server's money texts
    // such as "$12.50" yet.)
    TWZReport server;
    table.open(server);
    generateInto(server, fields, view(rvsModern, rnsKindAndField));
    QStringList columns;
    for (TWZPrintable *object : objectsOn(server.Bands[4]))
        columns << QStringLiteral("%1 %2 %3").arg(object->ClassName()).arg(object->LeftPix()).arg(object->WidthPix());
    EXPECT_EQ(columns, QStringList({"TWZDBText 0 79", "TWZDBText 79 59", "TWZDBText 138 89", "TWZDBText 227 139",
                                    "TWZDBCheckbox 366 39", "TWZDBCheckbox 405 79", "TWZDBText 484 79",
                                    "TWZDBText 563 139", "TWZDBText 702 79", "TWZExpression 781 79"}));
    EXPECT_EQ(objectsOn<TWZDBText>(server.Bands[4]).first()->Align(), 1) << "the serial key is a number";
    QStringList totals;
    for (TWZExpression *total : objectsOn<TWZExpression>(server.Bands[7]))
        totals << total->Text();
    // The serial key is an identifier: it gets no sum.
    EXPECT_EQ(totals, QStringList({"dataset_sum(1, 0, 'Amount')"}));

    // Read with the model's types, the server's rows give the file's layout.
    auto typedServer = typedPayments(*server.DataOptions()->Dataset());
    TWZReport fromServer;
    fromServer.DataOptions()->SetDataset(typedServer.get());
    generateInto(fromServer, fields, view(rvsShadowed, rnsKindAndField));
    generate(fields, view(rvsShadowed, rnsKindAndField));
    EXPECT_EQ(layoutOf(fromServer), layoutOf(report));
    EXPECT_EQ(typedServer->RecordCount(), 3);
    fromServer.DataOptions()->SetDataset(nullptr);
}
