// Decimal columns written for a server ask no more digits than it keeps: the
// column text makes a table on the server, and a source's precision that the
// server cannot hold is refused with the column's name.

#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "wzcommon/dialects/wzColumnTypeSQL.h"

#include "tests/support/ServerClients.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

struct DecimalServer {
    const char *name;
    Service service;
    TDBDrv drv;
    int limit;
};

void PrintTo(const DecimalServer &s, std::ostream *os)
{
    *os << s.name;
}

const DecimalServer kDecimalServers[] = {
    {"Firebird", Service::Firebird, ddFB, 18},
    {"MariaDB", Service::MariaDB, ddMYSQL, 65},
    {"MariaDBDialect", Service::MariaDB, ddMariaDB, 65},
    {"PostgreSQL", Service::PostgreSQL, ddPGSQL, 1000},
};

class DecimalLimitsDb : public testing::TestWithParam<DecimalServer> {};

TFieldDef decimalDef(const char *name, int precision, int scale)
{
    TFieldDef def;
    def.Name = QString::fromLatin1(name);
    def.DataType = ftFMTBcd;
    def.Size = scale;
    def.Precision = precision;
    return def;
}

TEST_P(DecimalLimitsDb, ColumnTextsMakeTablesTheServerAccepts)
{
    TABULIX_REQUIRE_SERVICE(s, GetParam().service);
    const TDBDrv drv = GetParam().drv;
    // A decimal of unknown precision, one of the source's own precision,
    // and one at the server's limit.
    const TFieldDef defs[] = {decimalDef("d_open", 0, 2), decimalDef("d_kept", 15, 3),
                              decimalDef("d_full", std::min(GetParam().limit, 38), 4)};
    QStringList columns;
    for (const TFieldDef &def : defs)
        columns << def.Name + u' ' + GetColumnTypeSQL(&def, nullptr, grwFireDAC, drv, false, ddUnknown);
    EXPECT_TRUE(columns[1].contains(QLatin1String("(15, 3)"))) << columns[1].toStdString();

    const QString table = "dl_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const ClientRun made = runClient(
        GetParam().service, s, QStringLiteral("create table %1 (%2);").arg(table, columns.join(QStringLiteral(", "))));
    EXPECT_TRUE(made.ok()) << columns.join(QStringLiteral(", ")).toStdString() << "\n" << made.err.toStdString();
    if (made.ok())
        runClient(GetParam().service, s, QStringLiteral("drop table %1;").arg(table));

    // One digit more than the server keeps is refused before any server sees it.
    const TFieldDef tooWide = decimalDef("d_wide", GetParam().limit + 1, 2);
    try {
        GetColumnTypeSQL(&tooWide, nullptr, grwFireDAC, drv, false, ddUnknown);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("d_wide"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::number(GetParam().limit))) << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, DecimalLimitsDb, testing::ValuesIn(kDecimalServers),
                         [](const testing::TestParamInfo<DecimalServer> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
