// Column texts written for a server make the columns they describe: a set of
// twenty columns (every family of field types, NOT NULL, a quoted default, an
// identity and a computed column) becomes a CREATE TABLE that the server's
// own client runs, and the catalogue, read with that client, holds the types,
// sizes, nullability and defaults reviewed below.

#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/foundation/wzColDefs.h"

#include "tests/support/ServerClients.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// One column as createTable hands it to the column definitions. The last four members have
// defaults, so a plain column needs only its first six values.
struct Column {
    const char *name;
    TFieldType type;
    // The size is a length for texts and bytes and the number of digits for a decimal: c_bcd with
    // 12 and 2 becomes numeric(12,2). Zero stands for no size, and a scale of -1 for none given.
    int size, scale;
    bool required;
    // SQL text, put into the statement as it stands: a string carries its own quotes, doubled
    // inside, and an empty text means no default.
    const char *defaultValue;
    // The words differ between targets: ALWAYS for PostgreSQL and Oracle, BY DEFAULT for Firebird,
    // AUTO_INCREMENT for the MySQL dialect, IDENTITY for SQL Server. SQLite's column leaves this
    // empty and uses the type ftAutoInc instead.
    const char *identityType = "";
    const char *identityParams = "";
    // The bare expression, without parentheses; the column text adds what the target asks for, as
    // in Oracle's "GENERATED ALWAYS AS (c_int * 2)".
    const char *computed = "";
    // Asks for the computed value to be kept with the row: "s" in PostgreSQL's catalogue, STORED
    // in MariaDB's, PERSISTED in SQL Server's text.
    bool stored = false;
};

// Eighteen columns every target shares.
const Column kCommon[] = {
    {"c_str", ftString, 40, -1, true, "'It''s'"}, {"c_wstr", ftWideString, 20, -1, false, ""},
    {"c_fixed", ftFixedChar, 5, -1, false, ""},   {"c_small", ftSmallint, 0, -1, false, ""},
    {"c_int", ftInteger, 0, -1, true, "7"},       {"c_word", ftWord, 0, -1, false, ""},
    {"c_big", ftLargeint, 0, -1, false, ""},      {"c_bool", ftBoolean, 0, -1, false, ""},
    {"c_float", ftFloat, 0, -1, false, ""},       {"c_bcd", ftBCD, 12, 2, false, "0.5"},
    {"c_cur", ftCurrency, 0, -1, false, ""},      {"c_date", ftDate, 0, -1, false, ""},
    {"c_time", ftTime, 0, -1, false, ""},         {"c_dt", ftDateTime, 0, -1, false, ""},
    {"c_ts", ftTimeStamp, 0, -1, false, ""},      {"c_bytes", ftVarBytes, 16, -1, false, ""},
    {"c_blob", ftBlob, 0, -1, false, ""},         {"c_memo", ftMemo, 0, -1, false, ""},
};

struct Target {
    const char *label;
    TDBDrv drv;
    Column identity;
    Column computed;
    // Tested by its first character, so it must be an empty text and not null when there is no
    // clause.
    const char *tableClause; // after the columns, for keys the target needs
    // One row for each column, in the order in which createTable writes them, since the lists are
    // compared as a whole. It is left empty for the targets whose statement is compared instead.
    QStringList reviewed;    // name|type|nullable|default|identity or generation, as the catalogue says
};

// Each column becomes a definition, and GetColumnTypeSQL turns that into everything after the
// name: type, default, NOT NULL, and the identity or computed clause. The identity and computed
// columns come last, as numbers 19 and 20.
QString createTable(const Target &t, const QString &tableName)
{
    TwzColDefs defs;
    QList<Column> columns(std::begin(kCommon), std::end(kCommon));
    columns << t.identity << t.computed;
    QStringList lines;
    for (const Column &c : columns) {
        // Nearly all the arguments are strings, so two in the wrong order still compile. The
        // default comes before the computed expression, and the identity's type before its
        // parameters.
        TwzColDef *def = defs.AddItem(QString::fromUtf8(c.name), c.type, c.required, c.size, c.scale, QString(),
                                      QString::fromUtf8(c.defaultValue), QString::fromUtf8(c.computed), QString(),
                                      QString(), QString::fromUtf8(c.identityType), QString::fromUtf8(c.identityParams),
                                      false, c.stored, QString(), QString());
        // The name is written without quotes, so each server applies its own case rule: the same
        // c_str reads back as C_STR from Firebird.
        lines << QStringLiteral("  ") + def->Name() + u' '
                     + GetColumnTypeSQL(nullptr, def, grwFireDAC, t.drv, false, ddUnknown);
    }
    if (*t.tableClause)
        lines << QStringLiteral("  ") + QString::fromUtf8(t.tableClause);
    return QStringLiteral("CREATE TABLE ") + tableName + QStringLiteral(" (\n") + lines.join(QStringLiteral(",\n"))
           + QStringLiteral("\n);\n");
}

// --- the servers' catalogues, read with their own clients -------------------

QStringList pgColumns(const ServiceSettings &s)
{
    // Each row has five parts with "|" between them. A null would make the whole concatenation
    // null, hence the coalesce around the default; the left join keeps the columns that have none.
    // A generated column's expression is stored with the defaults, so c_calc shows it in the
    // fourth part. The last part is two one-letter codes side by side: "a" for an identity that is
    // always generated, "s" for a stored computed column.
    return clientRows(Service::PostgreSQL, s,
                      QStringLiteral(
                          "SELECT a.attname || '|' || format_type(a.atttypid, a.atttypmod) || '|' || "
                          "CASE WHEN a.attnotnull THEN 'NOT NULL' ELSE 'NULL' END || '|' || "
                          "coalesce(pg_get_expr(d.adbin, d.adrelid), '') || '|' || a.attidentity::text || "
                          "a.attgenerated::text FROM pg_attribute a LEFT JOIN pg_attrdef d ON "
                          "d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE a.attrelid = 'ct20'::regclass "
                          "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum;"));
}

QStringList mariaColumns(const ServiceSettings &s)
{
    // CONCAT_WS leaves out null arguments, which would shift the parts, so those that can be null
    // go through IFNULL. MariaDB itself reports the text NULL as the default of a nullable column
    // without one; c_id, which is NOT NULL, has a real null there and shows an empty part.
    return clientRows(Service::MariaDB, s,
                      QStringLiteral(
                          "SELECT CONCAT_WS('|', COLUMN_NAME, COLUMN_TYPE, IF(IS_NULLABLE = 'NO', 'NOT NULL', "
                          "'NULL'), IFNULL(COLUMN_DEFAULT, ''), CONCAT(EXTRA, IFNULL(GENERATION_EXPRESSION, "
                          "''))) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                          "TABLE_NAME = 'ct20' ORDER BY ORDINAL_POSITION;"));
}

QStringList firebirdColumns(const ServiceSettings &s)
{
    // Firebird's catalogue keeps types as numbers, which the CASE turns into names; one that is
    // not listed shows as "type" and its number, so the comparison fails readably. Code 16 is both
    // BIGINT and NUMERIC, told apart by the subtype, and the scale is stored negative: -2 gives
    // NUMERIC(12, 2). Names and flags are trimmed because fixed-length text comes padded with
    // spaces.
    const ClientRun r = runClient(
        Service::Firebird, s,
        QStringLiteral(
            "SET HEADING OFF;\n"
            "SELECT TRIM(rf.RDB$FIELD_NAME) || '|' || "
            "CASE f.RDB$FIELD_TYPE WHEN 7 THEN 'SMALLINT' WHEN 8 THEN 'INTEGER' WHEN 10 THEN 'FLOAT' "
            "WHEN 27 THEN 'DOUBLE PRECISION' WHEN 12 THEN 'DATE' WHEN 13 THEN 'TIME' WHEN 35 THEN 'TIMESTAMP' "
            "WHEN 14 THEN 'CHAR(' || f.RDB$CHARACTER_LENGTH || ')' WHEN 37 THEN 'VARCHAR(' || f.RDB$CHARACTER_LENGTH "
            "|| ')' "
            "WHEN 261 THEN 'BLOB SUB_TYPE ' || f.RDB$FIELD_SUB_TYPE WHEN 23 THEN 'BOOLEAN' "
            "WHEN 16 THEN CASE WHEN f.RDB$FIELD_SUB_TYPE > 0 THEN 'NUMERIC(' || f.RDB$FIELD_PRECISION || ', ' || "
            "(-f.RDB$FIELD_SCALE) || ')' ELSE 'BIGINT' END ELSE 'type ' || f.RDB$FIELD_TYPE END || '|' || "
            "TRIM(CASE WHEN rf.RDB$NULL_FLAG = 1 THEN 'NOT NULL' ELSE 'NULL' END) || '|' || "
            "COALESCE(CAST(rf.RDB$DEFAULT_SOURCE AS VARCHAR(200)), '') || '|' || "
            "CASE WHEN rf.RDB$IDENTITY_TYPE IS NOT NULL THEN 'identity ' || rf.RDB$IDENTITY_TYPE ELSE '' END || "
            "COALESCE(CAST(f.RDB$COMPUTED_SOURCE AS VARCHAR(200)), '') "
            "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "WHERE rf.RDB$RELATION_NAME = 'CT20' ORDER BY rf.RDB$FIELD_POSITION;\n"));
    QStringList rows;
    for (const QString &line : r.out.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            rows << line.trimmed();
    }
    return rows;
}

ProgramRun sqlite(const QString &file, const QString &script)
{
    // With -bail the client stops at the first statement that fails and reports failure, so an
    // error is not hidden by statements after it.
    return runWithTimeLimit(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file}, 60000, script.toUtf8());
}

QStringList sqliteColumns(const QString &file)
{
    // table_xinfo is used because table_info leaves generated columns out; its "hidden" value is 2
    // for a virtual one and 3 for a stored one. The name "notnull" is quoted since it is also an
    // SQL operator.
    const ProgramRun r = sqlite(file,
                                QStringLiteral(
                                    "SELECT name || '|' || type || '|' || CASE \"notnull\" WHEN 1 THEN 'NOT NULL' "
                                    "ELSE 'NULL' END || '|' || ifnull(dflt_value, '') || '|' || CASE WHEN pk > 0 "
                                    "THEN 'key' ELSE '' END || CASE hidden WHEN 2 THEN 'virtual' WHEN 3 THEN "
                                    "'stored' ELSE '' END FROM pragma_table_xinfo('ct20');\n"));
    return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
}

QString joined(const QStringList &rows)
{
    // One text for all rows lets a failed comparison show which lines differ.
    return rows.join(u'\n');
}

const Target kPostgreSQL = {
    "PostgreSQL",
    ddPGSQL,
    {"c_id", ftInteger, 0, -1, true, "", "ALWAYS", "START = 10, INCREMENT = 5"},
    {"c_calc", ftInteger, 0, -1, false, "", "", "", "c_int * 2", true},
    "",
    {
        "c_str|character varying(40)|NOT NULL|'It''s'::character varying|",
        "c_wstr|character varying(20)|NULL||",
        "c_fixed|character(5)|NULL||",
        "c_small|smallint|NULL||",
        "c_int|integer|NOT NULL|7|",
        "c_word|smallint|NULL||",
        "c_big|bigint|NULL||",
        "c_bool|boolean|NULL||",
        "c_float|double precision|NULL||",
        "c_bcd|numeric(12,2)|NULL|0.5|",
        "c_cur|money|NULL||",
        "c_date|date|NULL||",
        "c_time|time without time zone|NULL||",
        "c_dt|timestamp without time zone|NULL||",
        "c_ts|timestamp without time zone|NULL||",
        "c_bytes|bytea|NULL||",
        "c_blob|bytea|NULL||",
        "c_memo|text|NULL||",
        "c_id|integer|NOT NULL||a",
        "c_calc|integer|NULL|(c_int * 2)|s",
    },
};

// The text comes from the MySQL dialect and runs on a MariaDB server. An AUTO_INCREMENT column has
// to be a key there, which the table clause provides. The server fills in display widths such as
// int(11) and writes the default 0.5 with the column's two places, 0.50. The last part joins EXTRA
// and the expression without a separator, hence "STORED GENERATED`c_int` * 2".
const Target kMariaDB = {
    "MariaDB",
    ddMYSQL,
    {"c_id", ftInteger, 0, -1, true, "", "AUTO_INCREMENT"},
    {"c_calc", ftInteger, 0, -1, false, "", "", "", "c_int * 2", true},
    "PRIMARY KEY (c_id)",
    {
        "c_str|varchar(40)|NOT NULL|'It''s'|",
        "c_wstr|varchar(20)|NULL|NULL|",
        "c_fixed|char(5)|NULL|NULL|",
        "c_small|smallint(6)|NULL|NULL|",
        "c_int|int(11)|NOT NULL|7|",
        "c_word|smallint(6)|NULL|NULL|",
        "c_big|bigint(20)|NULL|NULL|",
        "c_bool|tinyint(1)|NULL|NULL|",
        "c_float|double|NULL|NULL|",
        "c_bcd|decimal(12,2)|NULL|0.50|",
        "c_cur|decimal(19,4)|NULL|NULL|",
        "c_date|date|NULL|NULL|",
        "c_time|time(3)|NULL|NULL|",
        "c_dt|datetime(3)|NULL|NULL|",
        "c_ts|datetime(3)|NULL|NULL|",
        "c_bytes|varbinary(16)|NULL|NULL|",
        "c_blob|longblob|NULL|NULL|",
        "c_memo|mediumtext|NULL|NULL|",
        "c_id|int(11)|NOT NULL||auto_increment",
        "c_calc|int(11)|NULL|NULL|STORED GENERATED`c_int` * 2",
    },
};

// Firebird 3 has identity columns by default only, and its own BOOLEAN.
const Target kFirebird = {
    "Firebird",
    ddFB,
    {"c_id", ftInteger, 0, -1, true, "", "BY DEFAULT", "START = 10"},
    {"c_calc", ftInteger, 0, -1, false, "", "", "", "c_int * 2"},
    "",
    {
        "C_STR|VARCHAR(40)|NOT NULL|DEFAULT 'It''s'|",
        "C_WSTR|VARCHAR(20)|NULL||",
        "C_FIXED|CHAR(5)|NULL||",
        "C_SMALL|SMALLINT|NULL||",
        "C_INT|INTEGER|NOT NULL|DEFAULT 7|",
        "C_WORD|SMALLINT|NULL||",
        "C_BIG|BIGINT|NULL||",
        "C_BOOL|BOOLEAN|NULL||",
        "C_FLOAT|DOUBLE PRECISION|NULL||",
        "C_BCD|NUMERIC(12, 2)|NULL|DEFAULT 0.5|",
        "C_CUR|NUMERIC(18, 4)|NULL||",
        "C_DATE|DATE|NULL||",
        "C_TIME|TIME|NULL||",
        "C_DT|TIMESTAMP|NULL||",
        "C_TS|TIMESTAMP|NULL||",
        "C_BYTES|BLOB SUB_TYPE 0|NULL||",
        "C_BLOB|BLOB SUB_TYPE 0|NULL||",
        "C_MEMO|BLOB SUB_TYPE 1|NULL||",
        "C_ID|INTEGER|NOT NULL||identity 1",
        "C_CALC|BIGINT|NULL||(c_int * 2)",
    },
};

// SQLite's identity is its row id: an INTEGER PRIMARY KEY. The generic
// clauses write computed expressions for DB2 only, so the computed column
// arrives as a plain column.
const Target kSQLite = {
    "SQLite",
    ddSQLite,
    {"c_id", ftAutoInc, 0, -1, false, ""},
    {"c_calc", ftInteger, 0, -1, false, "", "", "", "c_int * 2", true},
    "PRIMARY KEY (c_id)",
    {
        "c_str|VARCHAR(40)|NOT NULL|'It''s'|",
        "c_wstr|NVARCHAR(20)|NULL||",
        "c_fixed|CHAR(5)|NULL||",
        "c_small|SMALLINT|NULL||",
        "c_int|INTEGER|NOT NULL|7|",
        "c_word|SMALLINT|NULL||",
        "c_big|BIGINT|NULL||",
        "c_bool|BOOLEAN|NULL||",
        "c_float|FLOAT|NULL||",
        "c_bcd|FLOAT|NULL|0.5|",
        "c_cur|MONEY|NULL||",
        "c_date|DATE|NULL||",
        "c_time|TIME|NULL||",
        "c_dt|DATETIME|NULL||",
        "c_ts|DATETIME|NULL||",
        "c_bytes|VARBINARY(16)|NULL||",
        "c_blob|BLOB|NULL||",
        "c_memo|CLOB|NULL||",
        "c_id|INTEGER|NULL||key",
        "c_calc|INTEGER|NULL||",
    },
};

TEST(ColumnTypeSQLDb, TwentyColumnsMakeTheReviewedPostgreSQLColumns)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    // Dropping first clears what a stopped earlier run left behind: a failed ASSERT returns before
    // the drop at the end.
    const QString script = QStringLiteral("DROP TABLE IF EXISTS ct20;\n")
                           + createTable(kPostgreSQL, QStringLiteral("ct20"));
    const ClientRun made = runClient(Service::PostgreSQL, settings, script);
    ASSERT_TRUE(made.ok()) << made.err.toStdString() << "\n" << script.toStdString();
    EXPECT_EQ(joined(pgColumns(settings)).toStdString(), joined(kPostgreSQL.reviewed).toStdString());
    // The column rows show only that an identity exists; its start and step are kept in the
    // sequence behind it. "START = 10, INCREMENT = 5" has to read back as "10,5".
    EXPECT_EQ(clientScalar(Service::PostgreSQL, settings,
                           QStringLiteral("SELECT seqstart || ',' || seqincrement FROM pg_sequence WHERE seqrelid = "
                                          "pg_get_serial_sequence('ct20', 'c_id')::regclass;"))
                  .toStdString(),
              "10,5");
    runClient(Service::PostgreSQL, settings, QStringLiteral("DROP TABLE ct20;"));
}

TEST(ColumnTypeSQLDb, TwentyColumnsMakeTheReviewedMariaDBColumns)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::MariaDB);
    const QString script = QStringLiteral("DROP TABLE IF EXISTS ct20;\n")
                           + createTable(kMariaDB, QStringLiteral("ct20"));
    const ClientRun made = runClient(Service::MariaDB, settings, script);
    ASSERT_TRUE(made.ok()) << made.err.toStdString() << "\n" << script.toStdString();
    EXPECT_EQ(joined(mariaColumns(settings)).toStdString(), joined(kMariaDB.reviewed).toStdString());
    runClient(Service::MariaDB, settings, QStringLiteral("DROP TABLE ct20;"));
}

TEST(ColumnTypeSQLDb, TwentyColumnsMakeTheReviewedFirebirdColumns)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::Firebird);
    // Firebird 3 has no DROP TABLE IF EXISTS, so the drop is a run of its own whose result is not
    // looked at: with no table left from before, it fails.
    runClient(Service::Firebird, settings, QStringLiteral("DROP TABLE CT20;\n"));
    // Unquoted names are stored in upper case, which is why the catalogue queries ask for 'CT20'.
    const QString script = createTable(kFirebird, QStringLiteral("CT20"));
    const ClientRun made = runClient(Service::Firebird, settings, script);
    ASSERT_TRUE(made.ok()) << made.err.toStdString() << made.out.toStdString() << "\n" << script.toStdString();
    EXPECT_EQ(joined(firebirdColumns(settings)).toStdString(), joined(kFirebird.reviewed).toStdString());
    // The identity's start value reached its generator.
    EXPECT_EQ(clientScalar(Service::Firebird, settings,
                           QStringLiteral(
                               "SELECT g.RDB$INITIAL_VALUE FROM RDB$RELATION_FIELDS rf JOIN RDB$GENERATORS g "
                               "ON g.RDB$GENERATOR_NAME = rf.RDB$GENERATOR_NAME WHERE rf.RDB$RELATION_NAME = "
                               "'CT20' AND rf.RDB$FIELD_NAME = 'C_ID';"))
                  .toStdString(),
              "10");
    runClient(Service::Firebird, settings, QStringLiteral("DROP TABLE CT20;\n"));
}

TEST(ColumnTypeSQLInterop, TwentyColumnsMakeTheReviewedSQLiteColumns)
{
    // Each run gets a new database file, so nothing has to be dropped, and the directory goes away
    // with the object.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("ct20.sqlite"));
    const QString script = createTable(kSQLite, QStringLiteral("ct20"));
    const ProgramRun made = sqlite(file, script);
    ASSERT_TRUE(made.succeeded()) << made.err.toStdString() << "\n" << script.toStdString();
    // The reviewed row for c_id reads NULL and "key": SQLite's catalogue reports NOT NULL only
    // where it was declared, even for a primary key.
    EXPECT_EQ(joined(sqliteColumns(file)).toStdString(), joined(kSQLite.reviewed).toStdString());
}

// Oracle and SQL Server have no test server here: their texts are compared
// with reviewed statements.
TEST(ColumnTypeSQL, TwentyColumnsForOracleAndSQLServerMatchTheReviewedStatements)
{
    const Target oracle = {"Oracle",
                           ddORA,
                           {"c_id", ftInteger, 0, -1, true, "", "ALWAYS", "START = 10, INCREMENT = 5"},
                           {"c_calc", ftInteger, 0, -1, false, "", "", "", "c_int * 2"},
                           "",
                           {}};
    // Oracle wants the default before NOT NULL. The identity's increment comes out first, though
    // the start is given first, and NOCYCLE NOORDER is added. Date, time and date-time all become
    // DATE, which in Oracle holds both parts.
    EXPECT_EQ(createTable(oracle, QStringLiteral("ct20")).toStdString(),
              "CREATE TABLE ct20 (\n"
              "  c_str VARCHAR2(40) DEFAULT 'It''s' NOT NULL,\n"
              "  c_wstr VARCHAR2(20),\n"
              "  c_fixed CHAR(5),\n"
              "  c_small SMALLINT,\n"
              "  c_int INTEGER DEFAULT 7 NOT NULL,\n"
              "  c_word SMALLINT,\n"
              "  c_big INTEGER,\n"
              "  c_bool VARCHAR2(1),\n"
              "  c_float BINARY_DOUBLE,\n"
              "  c_bcd NUMBER(12, 2) DEFAULT 0.5,\n"
              "  c_cur FLOAT,\n"
              "  c_date DATE,\n"
              "  c_time DATE,\n"
              "  c_dt DATE,\n"
              "  c_ts TIMESTAMP,\n"
              "  c_bytes RAW(16),\n"
              "  c_blob BLOB,\n"
              "  c_memo CLOB,\n"
              "  c_id INTEGER GENERATED ALWAYS AS IDENTITY (INCREMENT BY 5 START WITH 10 NOCYCLE NOORDER) NOT NULL,\n"
              "  c_calc INTEGER GENERATED ALWAYS AS (c_int * 2)\n"
              ");\n");

    const Target sqlServer = {"SQL Server",
                              ddMSSQL,
                              {"c_id", ftInteger, 0, -1, true, "", "IDENTITY", "START = 10, INCREMENT = 5"},
                              {"c_calc", ftInteger, 0, -1, false, "", "", "", "c_int * 2", true},
                              "",
                              {}};
    // The same START and INCREMENT become IDENTITY(10, 5), start first. A computed column has no
    // declared type in SQL Server, so its line goes straight from the name to AS, and the stored
    // flag becomes PERSISTED.
    EXPECT_EQ(createTable(sqlServer, QStringLiteral("ct20")).toStdString(),
              "CREATE TABLE ct20 (\n"
              "  c_str VARCHAR(40) DEFAULT 'It''s' NOT NULL,\n"
              "  c_wstr NVARCHAR(20),\n"
              "  c_fixed CHAR(5),\n"
              "  c_small SMALLINT,\n"
              "  c_int INTEGER DEFAULT 7 NOT NULL,\n"
              "  c_word TINYINT,\n"
              "  c_big BIGINT,\n"
              "  c_bool BIT,\n"
              "  c_float FLOAT,\n"
              "  c_bcd DECIMAL(12, 2) DEFAULT 0.5,\n"
              "  c_cur MONEY,\n"
              "  c_date DATETIME,\n"
              "  c_time TIME,\n"
              "  c_dt DATETIME,\n"
              "  c_ts DATETIME,\n"
              "  c_bytes VARBINARY(16),\n"
              "  c_blob IMAGE,\n"
              "  c_memo TEXT,\n"
              "  c_id INTEGER IDENTITY(10, 5) NOT NULL,\n"
              "  c_calc AS c_int * 2 PERSISTED\n"
              ");\n");
}

} // namespace

// Fixed-length characters beyond the server's CHAR (255 characters in
// MariaDB, 32767 bytes in Firebird) make a column that the server's client
// creates and that keeps a text of that length.
TEST(ColumnTypeSQLDb, LongFixedCharactersMakeColumnsThatHoldThem)
{
    // The MySQL and MariaDB dialects are separate cases that run on the same MariaDB server. For
    // Firebird, 20000 characters would fit in 32767 bytes at one byte each, but not at the four of
    // UTF8, which make 80000.
    const struct {
        Service service;
        TDBDrv drv;
        int size;
        const char *length;
    } cases[] = {
        {Service::MariaDB, ddMYSQL, 300, "CHAR_LENGTH(c)"},
        {Service::MariaDB, ddMariaDB, 300, "CHAR_LENGTH(c)"},
        {Service::Firebird, ddFB, 20000, "CHAR_LENGTH(c)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.drv));
        // The settings are looked up by hand so that a missing server leaves out only its own
        // cases and the loop goes on with the others.
        const auto settings = serviceSettings(c.service);
        if (!settings) {
            if (runningOnCi())
                FAIL() << "test server missing: " << serviceName(c.service).toStdString();
            continue;
        }
        const bool firebird = c.service == Service::Firebird;
        const QString drop = firebird ? QStringLiteral("DROP TABLE long_chars;\n")
                                      : QStringLiteral("DROP TABLE IF EXISTS long_chars;\n");
        runClient(c.service, *settings, drop);
        TwzColDef column;
        column.SetDataType(ftFixedChar);
        column.SetSize(c.size);
        const QString type = GetColumnTypeSQL(nullptr, &column, grwFireDAC, c.drv, false, ddUnknown);
        // Firebird's literals hold 16383 characters: the text goes in pieces.
        QString value = QStringLiteral("'") + QString(c.size / 2, u'a') + QStringLiteral("' || '")
                        + QString(c.size - c.size / 2, u'b') + QStringLiteral("'");
        // MariaDB reads || as a logical OR in its default mode, so it gets CONCAT. In both forms
        // the halves add up to the size: 20000 goes as 10000 "a" and 10000 "b", each within the
        // limit for a literal, and size - size / 2 keeps the sum right for an odd size.
        if (!firebird)
            value = QStringLiteral("CONCAT('%1', '%2')")
                        .arg(QString(c.size / 2, u'a'), QString(c.size - c.size / 2, u'b'));
        // Firebird needs the first COMMIT before the new table can be used, and the second so that
        // the next client run, another connection, sees the row.
        const QString script = QStringLiteral("CREATE TABLE long_chars (c %1);\n").arg(type)
                               + (firebird ? QStringLiteral("COMMIT;\n") : QString())
                               + QStringLiteral("INSERT INTO long_chars VALUES (%1);\n").arg(value)
                               + (firebird ? QStringLiteral("COMMIT;\n") : QString());
        const ClientRun ran = runClient(c.service, *settings, script);
        ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << type.toStdString();
        // The server's own count has to equal the size, which rules out a text cut short. Trimming
        // removes the padding that a client prints around a number.
        EXPECT_EQ(clientScalar(c.service, *settings,
                               QStringLiteral("SELECT %1 FROM long_chars;").arg(QLatin1String(c.length)))
                      .trimmed(),
                  QString::number(c.size))
            << type.toStdString();
        runClient(c.service, *settings, drop);
    }
}
