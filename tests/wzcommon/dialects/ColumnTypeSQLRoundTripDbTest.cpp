// Columns read from one server and written again: for the same dialect they
// recreate equal columns, for another server they make a table that takes
// the source table's rows.

#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/dialects/wzUtils_FB.h"
#include "wzcommon/dialects/wzUtils_MySQL.h"
#include "wzcommon/dialects/wzUtils_PGSQL.h"
#include "wzcommon/foundation/wzColDefs.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/ServerClients.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Holds all that differs between servers, so the test body stays common. The pointers refer to
// string literals, so copies of a Server made for the test parameters stay valid.
struct Server {
    const char *label;
    Service service;
    TDBDrv drv;
    const char *fixture; // makes table rt48 (RT48 on Firebird) with two rows
    const char *columns; // the catalogue's columns of table %1, one row each
};

// Each fixture declares the same eleven columns in the same order, which the column count check
// and the positional INSERT rely on. The second row gives only the id, so defaults and NULLs have
// to cross as well. 9000000000 is above the 32-bit limit of 2147483647, so a big column created
// too narrow would refuse it.
const Server kServers[] = {
    {"PostgreSQL", Service::PostgreSQL, ddPGSQL,
     "DROP TABLE IF EXISTS rt48; DROP TABLE IF EXISTS rt48_copy;\n"
     "CREATE TABLE rt48 (id integer NOT NULL, name varchar(30) DEFAULT 'x', amount numeric(12,2) DEFAULT 0, "
     "created date, stamp timestamp DEFAULT now(), flag boolean, note text, ratio double precision, "
     "small smallint, big bigint, code char(3));\n"
     "INSERT INTO rt48 VALUES (1, 'one', 12.5, '2024-02-29', '2024-02-29 13:45:00', true, 'first note', 0.25, 3, "
     "9000000000, 'abc');\n"
     "INSERT INTO rt48 (id) VALUES (2);\n",
     "SELECT a.attname || '|' || format_type(a.atttypid, a.atttypmod) || '|' || a.attnotnull::text || '|' || "
     "coalesce(pg_get_expr(d.adbin, d.adrelid), '') FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = "
     "a.attrelid AND d.adnum = a.attnum WHERE a.attrelid = '%1'::regclass AND a.attnum > 0 AND NOT a.attisdropped "
     "ORDER BY a.attnum;"},
    {"MariaDB", Service::MariaDB, ddMYSQL,
     "DROP TABLE IF EXISTS rt48; DROP TABLE IF EXISTS rt48_copy;\n"
     "CREATE TABLE rt48 (id integer NOT NULL, name varchar(30) DEFAULT 'x', amount decimal(12,2) DEFAULT 0, "
     "created date, stamp datetime DEFAULT current_timestamp(), flag tinyint(1), note text, ratio double, "
     "small smallint, big bigint, code char(3));\n"
     "INSERT INTO rt48 VALUES (1, 'one', 12.5, '2024-02-29', '2024-02-29 13:45:00', 1, 'first note', 0.25, 3, "
     "9000000000, 'abc');\n"
     "INSERT INTO rt48 (id) VALUES (2);\n",
     "SELECT CONCAT_WS('|', COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, IFNULL(COLUMN_DEFAULT, '')) FROM "
     "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1' ORDER BY ORDINAL_POSITION;"},
    {"Firebird", Service::Firebird, ddFB,
     "CREATE TABLE RT48 (ID integer NOT NULL, NAME varchar(30) DEFAULT 'x', AMOUNT numeric(12,2) DEFAULT 0, "
     "CREATED date, STAMP timestamp DEFAULT CURRENT_TIMESTAMP, FLAG smallint, NOTE blob sub_type 1, "
     "RATIO double precision, SMALL smallint, BIG bigint, CODE char(3));\n"
     "INSERT INTO RT48 VALUES (1, 'one', 12.5, '2024-02-29', '2024-02-29 13:45:00', 1, 'first note', 0.25, 3, "
     "9000000000, 'abc');\n"
     "INSERT INTO RT48 (ID) VALUES (2);\nCOMMIT;\n",
     "SET HEADING OFF;\nSELECT TRIM(rf.RDB$FIELD_NAME) || '|' || f.RDB$FIELD_TYPE || '|' || COALESCE(f.RDB$FIELD_SUB_TYPE, 0) "
     "|| '|' || COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) || '|' || COALESCE(f.RDB$FIELD_PRECISION, 0) || "
     "'|' || f.RDB$FIELD_SCALE || '|' || COALESCE(rf.RDB$NULL_FLAG, 0) || '|' || "
     "COALESCE(CAST(rf.RDB$DEFAULT_SOURCE AS VARCHAR(200)), '') FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON "
     "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = UPPER('%1') ORDER BY rf.RDB$FIELD_POSITION;"},
};

// Firebird stores unquoted names in upper case, so rt48_copy is RT48_COPY there; the other servers
// keep the name as written.
QString tableName(const Server &s, const char *name)
{
    return s.drv == ddFB ? QString::fromLatin1(name).toUpper() : QString::fromLatin1(name);
}

// The client's result is ignored on purpose: the Firebird form has no IF EXISTS, so it fails when
// the table is not there, as on a first run.
void dropTable(const Server &s, const ServiceSettings &settings, const QString &name)
{
    const QString sql = s.drv == ddFB ? QStringLiteral("DROP TABLE %1;\n") : QStringLiteral("DROP TABLE IF EXISTS %1;\n");
    runClient(s.service, settings, sql.arg(name));
}

QStringList catalogueColumns(const Server &s, const ServiceSettings &settings, const QString &table)
{
    const QString query = QString::fromLatin1(s.columns).arg(table);
    // Firebird's client output is split by hand. Trimming and skipping blank lines keeps padding
    // and layout out of the comparison between the two tables.
    if (s.drv != ddFB)
        return clientRows(s.service, settings, query);
    QStringList rows;
    for (const QString &line : runClient(s.service, settings, query).out.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            rows << line.trimmed();
    }
    return rows;
}

// Fills defs through the reader of the source's own dialect; the connection must already be open.
// Firebird is the default branch, so a further server in kServers needs its own case here.
void readColumns(const Server &s, const ServiceSettings &settings, TSQLConnection &connection, TwzColDefs &defs)
{
    TSQLQuery query;
    query.SetConnection(&connection);
    switch (s.drv) {
    case ddPGSQL: PGGetColumnDefs(&query, QString(), QStringLiteral("rt48"), QStringLiteral("public"), &defs, false); break;
    case ddMYSQL:
        MySQLGetColumnDefs(&query, QStringLiteral("rt48"), settings.database, QString(), QString(), nullptr, false, &defs);
        break;
    default: FBGetColumnDefs(&query, QStringLiteral("RT48"), &defs, nullptr); break;
    }
}

// Columns keep the order of defs, which the later INSERT without a column list depends on. Names
// go in unquoted, so each server folds them to its own case: ID read from Firebird becomes id on
// PostgreSQL. The source dialect is passed along with the target because the definitions were read
// in the source's terms.
QString createStatement(const TwzColDefs &defs, TDBDrv source, TDBDrv target, const QString &name)
{
    QStringList columns;
    for (int i = 0; i < defs.Count(); ++i) {
        TwzColDef *def = defs.Items(i);
        columns << QStringLiteral("  ") + def->Name() + u' '
                       + GetColumnTypeSQL(nullptr, def, grwFireDAC, target, false, source);
    }
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (\n") + columns.join(QStringLiteral(",\n"))
           + QStringLiteral("\n);\n");
}

// The first of the pair is the server read from, the second the one written to.
class ColumnTypeSQLRoundTripDb : public testing::TestWithParam<std::pair<Server, Server>> {};

TEST_P(ColumnTypeSQLRoundTripDb, ColumnsReadFromOneServerMakeATableOnAnother)
{
    const Server &from = GetParam().first;
    const Server &to = GetParam().second;
    TABULIX_REQUIRE_SERVICE(source, from.service);
    TABULIX_REQUIRE_SERVICE(target, to.service);
    const QString copy = tableName(to, "rt48_copy");
    // Firebird's fixture does not drop its table, so a leftover from a broken-off run has to go
    // before the fixture creates it again.
    if (from.drv == ddFB)
        dropTable(from, source, QStringLiteral("RT48"));
    dropTable(to, target, copy);
    const ClientRun made = runClient(from.service, source, QString::fromLatin1(from.fixture));
    // A failed ASSERT leaves the test at once, as the later steps need this table. The client's
    // output is added to the message to show which statement was refused.
    ASSERT_TRUE(made.ok()) << made.err.toStdString() << made.out.toStdString();

    TSQLConnection sourceConnection;
    openServerConnection(from.service, source, sourceConnection);
    TwzColDefs defs;
    readColumns(from, source, sourceConnection, defs);
    // Stops a short or empty read here, before it could turn into a CREATE TABLE with missing
    // columns.
    ASSERT_EQ(defs.Count(), 11);

    const QString create = createStatement(defs, from.drv, to.drv, copy);
    const ClientRun created = runClient(to.service, target, create);
    ASSERT_TRUE(created.ok()) << created.err.toStdString() << created.out.toStdString() << "\n" << create.toStdString();

    // Catalogue text can be compared only within one dialect, since each server describes its
    // types in its own way. For mixed pairs the proof is that the table can be created and takes
    // the rows.
    if (from.drv == to.drv) {
        // The same dialect: every column as it was, type, size, NOT NULL and
        // default.
        EXPECT_EQ(catalogueColumns(to, target, copy).join(u'\n').toStdString(),
                  catalogueColumns(from, source, tableName(from, "rt48")).join(u'\n').toStdString());
    }

    // The rows go across as the program reads and binds them.
    TSQLConnection targetConnection;
    openServerConnection(to.service, target, targetConnection);
    TSQLQuery rows;
    rows.SetConnection(&sourceConnection);
    // SELECT * returns the columns in table order, the same order createStatement used, so value n
    // lands in column n of the copy. Sorting by the first column puts id 1 before id 2.
    rows.SetSQL(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(tableName(from, "rt48")));
    rows.Open();
    QStringList marks;
    for (int i = 0; i < rows.FieldCount(); ++i)
        marks << QStringLiteral("?");
    // One placeholder is made per source field, so eleven columns give eleven question marks.
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(copy, marks.join(QStringLiteral(", ")));
    int copied = 0;
    while (!rows.Eof()) {
        QVariantList values;
        for (int i = 0; i < rows.FieldCount(); ++i) {
            // The Firebird test comes first, so a MariaDB boolean bound for Firebird becomes T or
            // F and not 1 or 0. A PostgreSQL boolean bound for MariaDB matches neither branch and
            // is passed on as it is.
            QVariant value = rows.FieldValue(i);
            // Booleans become one-character columns on Firebird, which hold
            // them as T and F; MariaDB's are numbers the driver reads as
            // booleans.
            if (to.drv == ddFB && value.typeId() == QMetaType::Bool)
                value = value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
            else if (from.drv == ddMYSQL && value.typeId() == QMetaType::Bool)
                value = value.toInt();
            values << value;
        }
        // A refused row is recorded as a failure and the loop goes on, so one run shows the
        // trouble with both rows. The counter rises even then: it counts rows read, and the
        // COUNT(*) below checks those that arrived.
        EXPECT_NO_THROW(targetConnection.ExecSQL(insert, values)) << create.toStdString();
        ++copied;
        rows.Next();
    }
    rows.Close();
    EXPECT_EQ(copied, 2);
    // Counted through the command-line client instead of targetConnection, so the rows have to be
    // visible outside the connection that inserted them.
    EXPECT_EQ(clientScalar(to.service, target, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(copy)).toStdString(), "2");
    // Both connections close before the drops, because an open one can keep a table in use and
    // block its removal.
    targetConnection.Close();
    sourceConnection.Close();
    dropTable(to, target, copy);
    dropTable(from, source, tableName(from, "rt48"));
}

// Builds the full product, 3 by 3 giving 9 pairs. Pairs of a server with itself are kept, as they
// alone reach the catalogue comparison.
std::vector<std::pair<Server, Server>> pairs()
{
    std::vector<std::pair<Server, Server>> result;
    for (const Server &a : kServers) {
        for (const Server &b : kServers)
            result.emplace_back(a, b);
    }
    return result;
}

// Gives names such as PostgreSQLToMariaDB. GoogleTest accepts only letters, digits and underscores
// here and needs each name to be unique, so labels must follow that.
INSTANTIATE_TEST_SUITE_P(Servers, ColumnTypeSQLRoundTripDb, testing::ValuesIn(pairs()), [](const auto &info) {
    return std::string(info.param.first.label) + "To" + info.param.second.label;
});

} // namespace
