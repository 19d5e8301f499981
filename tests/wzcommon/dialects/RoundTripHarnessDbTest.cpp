// The round-trip harness itself: a script that rebuilds a fixture exactly
// leaves the catalogue as it was, and one that loses a detail is caught.

#include "tests/support/ServerClients.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Runs roundTrip twice on each server, first with a script that rebuilds the fixture exactly and
// then with one that drops two column details. The first run must give equal catalogue texts
// before and after, the second different ones, so the harness is shown both to accept and to
// reject. Both runs use the same setup, drop, scope and allowed differences, and the fixture is
// cleaned up between them.
struct Fixture {
    const char *label;
    Service service;
    const char *setup;
    const char *exact;   // rebuilds the fixture as it was
    const char *lossy;   // loses NOT NULL and the default
    const char *drop;
    const char *cleanup;
    // Holds the schema for PostgreSQL and the table for MariaDB; the Firebird entry leaves it
    // empty.
    QStringList scope;
};

// The PostgreSQL and MariaDB setups first drop what an earlier run left behind. The Firebird setup
// starts straight with CREATE TABLE, so the test has to clear the table before it.
const Fixture kFixtures[] = {
    {"PostgreSQL", Service::PostgreSQL,
     "DROP SCHEMA IF EXISTS rt_plain CASCADE;\nCREATE SCHEMA rt_plain AUTHORIZATION tabulix;\n"
     "CREATE TABLE rt_plain.plain (id integer PRIMARY KEY, name varchar(20) NOT NULL DEFAULT 'x');\n",
     "CREATE TABLE rt_plain.plain (id integer PRIMARY KEY, name varchar(20) NOT NULL DEFAULT 'x');\n",
     "CREATE TABLE rt_plain.plain (id integer PRIMARY KEY, name varchar(20));\n",
     "DROP TABLE rt_plain.plain;\n", "DROP SCHEMA IF EXISTS rt_plain CASCADE;\n", {QStringLiteral("rt_plain")}},
    {"MariaDB", Service::MariaDB,
     "DROP TABLE IF EXISTS rt_plain;\n"
     "CREATE TABLE rt_plain (id integer PRIMARY KEY, name varchar(20) NOT NULL DEFAULT 'x');\n",
     "CREATE TABLE rt_plain (id integer PRIMARY KEY, name varchar(20) NOT NULL DEFAULT 'x');\n",
     "CREATE TABLE rt_plain (id integer PRIMARY KEY, name varchar(20));\n", "DROP TABLE rt_plain;\n",
     "DROP TABLE IF EXISTS rt_plain;\n", {QStringLiteral("rt_plain")}},
    {"Firebird", Service::Firebird,
     "CREATE TABLE RT_PLAIN (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20) DEFAULT 'x' NOT NULL);\n",
     "CREATE TABLE RT_PLAIN (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20) DEFAULT 'x' NOT NULL);\n",
     "CREATE TABLE RT_PLAIN (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n", "DROP TABLE RT_PLAIN;\n",
     "DROP TABLE RT_PLAIN;\n", {}},
};

// Firebird names the primary key's constraint and index itself; the numbers
// go on counting when the table is made again.
const QList<AllowedDifference> kAllowed = {
    {QRegularExpression(QStringLiteral("INTEG_\\d+")), QStringLiteral("INTEG_n"),
     QStringLiteral("Firebird numbers generated constraint names")},
    {QRegularExpression(QStringLiteral("RDB\\$PRIMARY\\d+")), QStringLiteral("RDB$PRIMARYn"),
     QStringLiteral("Firebird numbers generated index names")},
};

class RoundTripHarnessDb : public testing::TestWithParam<Fixture> {};

TEST_P(RoundTripHarnessDb, SeesWhetherAScriptRebuildsTheFixture)
{
    const Fixture &f = GetParam();
    TABULIX_REQUIRE_SERVICE(settings, f.service);
    // The result is ignored on purpose of the flow: on Firebird the first call may find no table
    // to drop, and that must not fail the test.
    auto cleanup = [&] { runClient(f.service, settings, QString::fromLatin1(f.cleanup), ClientAccount::Admin); };
    if (f.service == Service::Firebird)
        cleanup();

    const RoundTripResult exact =
        roundTrip(f.service, settings, QString::fromLatin1(f.setup), [&] { return QString::fromLatin1(f.exact); },
                  QString::fromLatin1(f.drop), f.scope, kAllowed);
    // Once a step has failed the two texts prove nothing, so the test ends here.
    ASSERT_TRUE(exact.failure.isEmpty()) << exact.failure.toStdString();
    // Two empty catalogue texts would also be equal; this makes sure the fixture was really seen.
    // Case is ignored because Firebird's table is RT_PLAIN.
    EXPECT_TRUE(exact.before.contains(QLatin1String("plain"), Qt::CaseInsensitive)) << exact.before.toStdString();
    EXPECT_EQ(exact.after.toStdString(), exact.before.toStdString());

    // The exact script has left the table in place, and Firebird's setup could not create it a
    // second time.
    cleanup();
    const RoundTripResult lossy =
        roundTrip(f.service, settings, QString::fromLatin1(f.setup), [&] { return QString::fromLatin1(f.lossy); },
                  QString::fromLatin1(f.drop), f.scope, kAllowed);
    ASSERT_TRUE(lossy.failure.isEmpty()) << lossy.failure.toStdString();
    // The scripts differ just in NOT NULL and the default, so equal texts would mean the harness
    // overlooks both.
    EXPECT_NE(lossy.after, lossy.before);
    // A failed assertion above returns before this line; the drops at the start of the next run
    // then remove what is left.
    cleanup();
}

INSTANTIATE_TEST_SUITE_P(Servers, RoundTripHarnessDb, testing::ValuesIn(kFixtures),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
