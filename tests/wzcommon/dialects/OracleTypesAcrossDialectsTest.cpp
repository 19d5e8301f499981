// Every Oracle column type the catalogue reader gives becomes, in each other
// dialect, a type that exists there and holds the column's values, or is
// refused naming the column: the table below is the whole mapping, and the
// servers here create each column and take a value at its edge.

#include "platform/data/DbError.h"
#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/dialects/wzUtils_Ora.h"
#include "wzcommon/foundation/wzColDefs.h"

#include "tests/support/ServerClients.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace oracle_types_test {

// The targets, in the order of OracleType::texts.
const TDBDrv kTargets[] = {ddORA, ddPGSQL, ddMSSQL, ddMYSQL, ddMariaDB, ddFB, ddSQLite};
// Sizes OracleType::texts, so another target needs a text at the same place in each row of
// kOracleTypes. A row left short still compiles, with a null pointer in its last place that must
// not reach the string comparison.
constexpr int kTargetCount = int(std::size(kTargets));

// A column as sys.all_tab_columns describes it, and the column text each
// target gets.
struct OracleType {
    // Names the row in failure messages and, with o_ before it, the column on the server, so two
    // rows with one label would make the create table fail.
    const char *label;
    // Scale comes before precision here: NUMBER(12, 2) is written "2", "12". An empty string
    // stands for a value the catalogue does not give, as in the integer row, whose scale 0 without
    // a precision becomes NUMBER(38).
    const char *type, *charLength, *dataLength, *scale, *precision;
    // The first text is Oracle's own and is checked twice, once as the reader writes it and once
    // as the conversion from Oracle to Oracle.
    const char *texts[kTargetCount];
    // A literal each server takes into the column: the edge of its values.
    const char *value = "";
};

// clang-format off
const OracleType kOracleTypes[] = {
    {"number", "NUMBER", "0", "22", "", "",
     {"NUMBER", "NUMERIC", "FLOAT", "DOUBLE", "DOUBLE", "DOUBLE PRECISION", "FLOAT"}, "-1.5e125"},
    {"number_10", "NUMBER", "0", "22", "0", "10",
     {"NUMBER(10)", "NUMERIC(10, 0)", "DECIMAL(10, 0)", "DECIMAL(10, 0)", "DECIMAL(10, 0)", "DECIMAL(10, 0)",
      "DECIMAL(10, 0)"}, "9999999999"},
    {"number_12_2", "NUMBER", "0", "22", "2", "12",
     {"NUMBER(12, 2)", "NUMERIC(12, 2)", "DECIMAL(12, 2)", "DECIMAL(12, 2)", "DECIMAL(12, 2)", "DECIMAL(12, 2)",
      "FLOAT"}, "-9999999999.99"},
    {"integer", "NUMBER", "0", "22", "0", "",
     {"NUMBER(38)", "NUMERIC(38, 0)", "DECIMAL(38, 0)", "DECIMAL(38, 0)", "DECIMAL(38, 0)", "BIGINT",
      "DECIMAL(38, 0)"}, "1234567890123456789"},
    {"float", "FLOAT", "0", "22", "", "126",
     {"FLOAT(126)", "DOUBLE PRECISION", "FLOAT(53)", "FLOAT(53)", "DOUBLE", "FLOAT(53)", "FLOAT"},
     "1.7976931348623157e308"},
    {"binary_float", "BINARY_FLOAT", "0", "4", "", "",
     {"BINARY_FLOAT", "DOUBLE PRECISION", "FLOAT", "DOUBLE", "DOUBLE", "FLOAT", "FLOAT"}, "3.4028234e38"},
    {"binary_double", "BINARY_DOUBLE", "0", "8", "", "",
     {"BINARY_DOUBLE", "DOUBLE PRECISION", "FLOAT", "DOUBLE", "DOUBLE", "DOUBLE PRECISION", "FLOAT"},
     "-1.7976931348623157e308"},
    {"char", "CHAR", "10", "10", "", "",
     {"CHAR(10)", "CHAR(10)", "CHAR(10)", "CHAR(10)", "CHAR(10)", "CHAR(10)", "CHAR(10)"}, "'ЖЖЖЖЖЖЖЖЖЖ'"},
    {"varchar2", "VARCHAR2", "100", "100", "", "",
     {"VARCHAR2(100)", "VARCHAR(100)", "VARCHAR(100)", "VARCHAR(100)", "VARCHAR(100)", "VARCHAR(100)",
      "VARCHAR(100)"}, "'é'"},
    {"nchar", "NCHAR", "10", "20", "", "",
     {"NCHAR(10)", "CHAR(10)", "NCHAR(10)", "CHAR(10)", "CHAR(10)", "CHAR(10)", "NCHAR(10)"}, "'ЖЖЖЖЖЖЖЖЖЖ'"},
    {"nvarchar2", "NVARCHAR2", "100", "200", "", "",
     {"NVARCHAR2(100)", "VARCHAR(100)", "NVARCHAR(100)", "VARCHAR(100)", "VARCHAR(100)", "VARCHAR(100)",
      "NVARCHAR(100)"}, "'Ж'"},
    {"clob", "CLOB", "0", "4000", "", "",
     {"CLOB", "TEXT", "VARCHAR(max)", "LONGTEXT", "LONGTEXT", "BLOB SUB_TYPE 1", "CLOB"}, "'Ж'"},
    {"nclob", "NCLOB", "0", "4000", "", "",
     {"NCLOB", "TEXT", "NVARCHAR(max)", "LONGTEXT", "LONGTEXT", "BLOB SUB_TYPE 1", "NCLOB"}, "'Ж'"},
    {"long", "LONG", "0", "0", "", "",
     {"LONG", "TEXT", "VARCHAR(max)", "LONGTEXT", "LONGTEXT", "BLOB SUB_TYPE 1", "CLOB"}, "'Ж'"},
    {"raw", "RAW", "0", "16", "", "",
     {"RAW(16)", "BYTEA", "VARBINARY(16)", "VARBINARY(16)", "VARBINARY(16)", "BLOB", "VARBINARY(16)"}},
    {"long_raw", "LONG RAW", "0", "0", "", "",
     {"LONG RAW", "BYTEA", "IMAGE", "LONGBLOB", "LONGBLOB", "BLOB SUB_TYPE 0", "BLOB"}},
    {"blob", "BLOB", "0", "4000", "", "",
     {"BLOB", "BYTEA", "IMAGE", "LONGBLOB", "LONGBLOB", "BLOB SUB_TYPE 0", "BLOB"}},
    {"date", "DATE", "0", "7", "", "",
     {"DATE", "TIMESTAMP", "DATETIME", "DATETIME(3)", "DATETIME(3)", "TIMESTAMP", "DATETIME"},
     "'2026-12-18 10:11:12'"},
    {"timestamp", "TIMESTAMP(6)", "0", "11", "6", "",
     {"TIMESTAMP(6)", "TIMESTAMP", "DATETIME", "DATETIME(3)", "DATETIME(3)", "TIMESTAMP", "DATETIME"},
     "'2026-12-18 10:11:12.345'"},
    {"timestamp_tz", "TIMESTAMP(6) WITH TIME ZONE", "0", "13", "6", "",
     {"TIMESTAMP(6) WITH TIME ZONE", "TIMESTAMP", "DATETIME", "DATETIME(3)", "DATETIME(3)", "TIMESTAMP",
      "DATETIME"}, "'2026-12-18 10:11:12.345'"},
    {"timestamp_ltz", "TIMESTAMP(6) WITH LOCAL TIME ZONE", "0", "11", "6", "",
     {"TIMESTAMP(6) WITH LOCAL TIME ZONE", "TIMESTAMP", "DATETIME", "DATETIME(3)", "DATETIME(3)", "TIMESTAMP",
      "DATETIME"}, "'2026-12-18 10:11:12.345'"},
    {"interval_ds", "INTERVAL DAY(2) TO SECOND(6)", "0", "11", "6", "2",
     {"INTERVAL DAY(2) TO SECOND(6)", "INTERVAL DAY TO SECOND(6)", "VARCHAR(29)", "VARCHAR(29)", "VARCHAR(29)",
      "VARCHAR(29)", "VARCHAR(29)"}, "'+02 03:04:05.123456'"},
    {"interval_ym", "INTERVAL YEAR(2) TO MONTH", "0", "5", "0", "2",
     {"INTERVAL YEAR(2) TO MONTH", "INTERVAL YEAR TO MONTH", "VARCHAR(13)", "VARCHAR(13)", "VARCHAR(13)",
      "VARCHAR(13)", "VARCHAR(13)"}, "'-02-03'"},
    {"rowid", "ROWID", "0", "10", "", "",
     {"ROWID", "VARCHAR(18)", "VARCHAR(18)", "VARCHAR(18)", "VARCHAR(18)", "VARCHAR(18)", "VARCHAR(18)"},
     "'AAAR3sAAEAAAACXAAA'"},
};
// clang-format on

void PrintTo(const OracleType &t, std::ostream *os)
{
    *os << t.label;
}

// The column definition the Oracle catalogue reader makes of the row.
TwzColDef *readOracleColumn(TwzColDefs &defs, const OracleType &t)
{
    auto text = [](const char *v) { return QString::fromUtf8(v); };
    // The call both returns the type text and adds a definition to defs, with the row's label as
    // the column name.
    const QString full = OraColumnTypeText(text(t.label), text(t.type), QString(), QString(), text(t.charLength),
                                           text(t.dataLength), text(t.scale), text(t.precision), false, QString(),
                                           QString(), QString(), QString(), &defs, false);
    // Takes the definition the call above has just added, which is the last one. The pointer comes
    // out of the list, so defs has to outlive its use.
    TwzColDef *def = defs.Items(defs.Count() - 1);
    // The returned text is stored on the definition, and the reader test gets it back through
    // SQLTypeFull.
    def->SetSQLTypeFull(full);
    return def;
}

QString columnText(const OracleType &t, TDBDrv target)
{
    // A fresh list for a call keeps one target's conversion from seeing what another left on the
    // definition.
    TwzColDefs defs;
    return GetColumnTypeSQL(nullptr, readOracleColumn(defs, t), grwFireDAC, target, false, ddORA);
}

TEST(OracleTypesAcrossDialects, EveryTypeGetsATypeOfEachTarget)
{
    // EXPECT lets the loops go on, so one run lists the cells of the table that no longer hold,
    // out of 24 types by 7 targets.
    for (const OracleType &t : kOracleTypes) {
        for (int i = 0; i < kTargetCount; ++i) {
            EXPECT_EQ(columnText(t, kTargets[i]).toStdString(), t.texts[i])
                << t.label << " for dialect " << int(kTargets[i]);
        }
    }
}

// The text the Oracle reader writes of a column stands as Oracle's DDL.
TEST(OracleTypesAcrossDialects, ReaderWritesTypesWithTheirOwnPrecisions)
{
    // Stops before the conversion to a target, which helps to tell a change in OraColumnTypeText
    // from one in GetColumnTypeSQL.
    for (const OracleType &t : kOracleTypes) {
        TwzColDefs defs;
        EXPECT_EQ(readOracleColumn(defs, t)->SQLTypeFull().toStdString(), t.texts[0]) << t.label;
    }
}

// The servers here: each makes a table of every column the mapping gives it
// and takes the edge value of each.
struct Server {
    const char *name;
    std::optional<Service> service; // none: SQLite's own client
    TDBDrv drv;
};

// GoogleTest finds this through the namespace of Server, so it must stay in oracle_types_test;
// without it a failing parameter would be printed as raw bytes.
void PrintTo(const Server &s, std::ostream *os)
{
    *os << s.name;
}

// The MySQL texts run on the MariaDB service. Oracle and SQL Server have no entry, so their texts
// are compared but not run.
const Server kServers[] = {
    {"PostgreSQL", Service::PostgreSQL, ddPGSQL}, {"MySQL", Service::MariaDB, ddMYSQL},
    {"MariaDB", Service::MariaDB, ddMariaDB},     {"Firebird", Service::Firebird, ddFB},
    {"SQLite", std::nullopt, ddSQLite},
};

// Empty, as it just carries the Server parameter to the test.
class OracleTypesAcrossDialectsDb : public testing::TestWithParam<Server> {};

TEST_P(OracleTypesAcrossDialectsDb, ServerMakesEveryColumnAndTakesItsEdgeValue)
{
    const Server &server = GetParam();
    // Twelve hex digits of a fresh UUID keep runs that share a server apart. The name starts with
    // a letter and has 15 characters, so it needs no quotes.
    const QString table = "ot_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QStringList columns, inserts;
    for (const OracleType &t : kOracleTypes) {
        // Prefixed: DATE, LONG, ROWID... are reserved words.
        const QString column = QStringLiteral("o_") + QString::fromUtf8(t.label);
        columns << column + u' ' + columnText(t, server.drv);
        // Each insert fills one column and leaves the others null, so a refused value points at
        // its type, and reading a value back needs a filter for nulls. The raw, long_raw and blob
        // rows have an empty value: their columns are created but get no row, which makes 21
        // inserts for 24 columns.
        if (*t.value)
            inserts
                << QStringLiteral("insert into %1 (%2) values (%3);").arg(table, column, QString::fromUtf8(t.value));
    }
    const QString create = QStringLiteral("create table %1 (%2);\n").arg(table, columns.join(QStringLiteral(", ")));
    const QString script = create + inserts.join(u'\n') + u'\n';

    if (!server.service) {
        QTemporaryDir dir;
        // With -bail sqlite3 stops at the first error instead of going on to the next statement,
        // so a refused column or value fails the run. The database file goes with the temporary
        // directory at the end of the block.
        const ProgramRun r = runWithTimeLimit(QStringLiteral("sqlite3"),
                                              {QStringLiteral("-bail"), dir.filePath("t.db")}, 60000, script.toUtf8());
        EXPECT_TRUE(r.succeeded()) << script.toStdString() << "\n" << r.err.toStdString();
        return;
    }
    TABULIX_REQUIRE_SERVICE(s, *server.service);
    const ClientRun made = runClient(*server.service, s, script);
    EXPECT_TRUE(made.ok()) << script.toStdString() << "\n" << made.err.toStdString();
    // After a failed script the table may not exist, and the select would just add a second error
    // to the first.
    if (!made.ok())
        return;
    // The time of day of an Oracle DATE is kept.
    EXPECT_TRUE(
        clientScalar(*server.service, s, QStringLiteral("select o_date from %1 where o_date is not null;").arg(table))
            .contains(QLatin1String("10:11:12")));
    runClient(*server.service, s, QStringLiteral("drop table %1;").arg(table));
}

// The names become part of the test names, so those in kServers must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Servers, OracleTypesAcrossDialectsDb, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<Server> &info) { return std::string(info.param.name); });

} // namespace oracle_types_test
