// SQL scripts run by each server's own client rebuild the exported table.

#include "ExportTestSupport.h"

#include "tests/platform/data/DbFixture.h"
#include "tests/support/ServerClients.h"
#include "tests/wzcommon/documents/ToolRun.h"

#include "platform/data/SqlDataSet.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "wzcommon/dataexport/wzExportSQL.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;
using namespace tabulix::test::family;

namespace {

// Checks that SQL scripts written by TWZExport2SQL rebuild a table once a database client has run
// them. A test puts rows into a memory dataset or a source table, sets the dialect and options on
// the exporter, exports to a file or to bytes, and hands the text to the client. The target is
// then compared with the source, through TSQLQuery or through a second client call where the
// printed text matters. Tables outlive a client call, so a script that creates one without
// dropping it needs the target absent beforehand. One test evaluates query_res and writes no
// script.
class SqlExportDb : public testing::TestWithParam<DbServer> {};
// Has the same empty body as SqlExportDb but stays a suite of its own, because googletest ties a
// parameter list to the suite name: this one is instantiated with kServers, the other with the
// whole of kDbServers.
class SqlScriptServerDb : public testing::TestWithParam<DbServer> {};
// Leaves out entry 0 of kDbServers by position, so reordering that array changes which servers
// these tests meet. DecimalsKeepEveryDigitThroughTheScript takes any kind that is neither
// PostgreSQL nor MariaDB for Firebird, and an entry of a fourth kind here would be sent to the
// Firebird client.
const DbServer kServers[] = {kDbServers[1], kDbServers[2], kDbServers[3]};

// Picks the script dialect for a server kind, so that the parameterised tests can be written once.
// MariaDB gets ddMYSQL here; ddMariaDB is exercised by the tests that loop over both dialects on a
// MariaDB server.
TDBDrv dialectOf(DbKind kind)
{
    // A kind without a case of its own falls to ddSQLite, so a new server added to the list
    // without a case would be given SQLite scripts and no compile error.
    switch (kind) {
    case DbKind::PostgreSQL: return ddPGSQL;
    case DbKind::MariaDB: return ddMYSQL;
    case DbKind::Firebird: return ddFB;
    default: return ddSQLite;
    }
}

} // namespace

// The fixture with quotes, backslashes, line breaks, Cyrillic text and
// nulls, exported with its DDL as INSERT statements and as batch INSERTs,
// gives a table equal to the source row for row once the client ran the
// script (blobs are never written into scripts and stay null).
TEST_P(SqlExportDb, ScriptRebuildsTheTable)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    // Source and target live on the same server, under names from uniqueName, so the target is
    // compared with data that passed through the same column types.
    const QString source = db.uniqueName(QStringLiteral("sqls"));
    TableGuard sourceGuard(db.conn(), source);
    createFixture(db, source);

    // Both statement types go through the same checks against the same source table. The target
    // name differs per type, sqlt or sqlb, so the second round cannot pass on rows left by the
    // first.
    for (const TSQLStatementType type : {sttInsert, sttBatchInsert}) {
        SCOPED_TRACE(int(type));
        const QString target = db.uniqueName(type == sttInsert ? QStringLiteral("sqlt") : QStringLiteral("sqlb"));
        TableGuard targetGuard(db.conn(), target);
        // The query is opened anew in each round, so each export starts on a fresh result set
        // rather than on one the previous round has read to its end.
        TSQLQuery query;
        query.SetConnection(&db.conn());
        query.SetSQL(QStringLiteral("select * from %1 order by id").arg(db.conn().QuoteIdentifier(source)));
        query.Open();
        TWZExport2SQL e;
        e.SetTargetDBType(dialectOf(db.kind()));
        e.SetTableName(target);
        e.SetSQLStatementType(type);
        // A small interval puts commits between the rows as well as after the last one, so the
        // script is tried with several transactions whenever the fixture has more than 15 rows.
        e.SetCommitInterval(15);
        e.SetAddDDL(true);
        // Firebird has no IF EXISTS and IF NOT EXISTS.
        e.SetDropTable(db.kind() != DbKind::Firebird);
        e.SetDDLCheckExistence(db.kind() != DbKind::Firebird);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        e.SetSrcDataset(&query);
        // The mappings are checked after the dataset and all the options are set, and before
        // ExportToFile, since the columns are typed in this step from the dialect and the source
        // fields.
        e.CheckMappings();
        QTemporaryDir dir;
        QString name = dir.filePath(QStringLiteral("script.sql"));
        e.ExportToFile(name);
        // Stops here on a failed export. The file would otherwise be read and sent to the client,
        // and the message would speak of the client's trouble rather than of the export's own
        // error.
        ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
        const QString script = QString::fromUtf8(readFile(name));
        db.client(script);

        TSQLQuery back;
        back.SetConnection(&db.conn());
        back.SetSQL(QStringLiteral("select * from %1 order by id").arg(db.conn().QuoteIdentifier(target)));
        back.Open();
        // Counts from 1 because cell() is asked for the row after the increment: the first record
        // read is compared with cell(1, col). This works only while the query orders by id.
        int row = 0;
        for (back.First(); !back.Eof(); back.Next()) {
            ++row;
            for (int col = 0; col < kColumnCount; ++col) {
                const TField *f = back.FieldByName(QString::fromLatin1(kColumns[col].name));
                // The expected value of a blob column is a null whatever the source holds, as
                // scripts carry no blobs. A blob that did arrive would fail the comparison.
                const QVariant want = kColumns[col].kind == kBlob ? QVariant() : cell(row, col);
                EXPECT_TRUE(sameValue(f->IsNull() ? QVariant() : f->AsVariant(), want, col))
                    << "row " << row << " column " << kColumns[col].name << ": " << f->AsString().toStdString() << "\n"
                    << script.left(3000).toStdString();
            }
        }
        // The loop above checks just the rows it meets, so an empty target would pass it without a
        // single comparison. The count catches missing rows, and surplus ones too.
        EXPECT_EQ(row, kRows) << script.left(3000).toStdString();
    }
}

// Date-times, times and time stamps with milliseconds, written with the
// table's DDL and run by the server's own client, come back with their
// milliseconds.
TEST_P(SqlExportDb, MillisecondsSurviveTheScript)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("sqlms"));
    TableGuard guard(db.conn(), table);
    // The last millisecond of a leap day: a value rounded up anywhere on the way would carry
    // through seconds, minutes and hours into 1 March and fail on the date as well.
    const TDateTime at = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    const TDateTime tm = EncodeTime(12, 34, 56, 789);
    // Five milliseconds test the zero padding of the fraction. Written as .5 the value would come
    // back as 500 milliseconds, and as .05 as 50, while .999 and .789 would not show the mistake.
    const TDateTime ts = EncodeDateTime(1999, 12, 31, 0, 0, 1, 5);
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("at"), ftDateTime},
                        {QStringLiteral("tm"), ftTime},
                        {QStringLiteral("ts"), ftTimeStamp}},
                       {{1, at, tm, ts}});
    TWZExport2SQL e;
    e.SetTargetDBType(dialectOf(db.kind()));
    e.SetTableName(table);
    e.SetAddDDL(true);
    // No drop and no existence check are asked for, so the script holds a plain CREATE that suits
    // each dialect, Firebird included. It relies on the unique table name being unused.
    e.SetDropTable(false);
    e.SetDDLCheckExistence(false);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    e.SetSrcDataset(ds.get());
    e.CheckMappings();
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("script.sql"));
    e.ExportToFile(name);
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
    const QString script = QString::fromUtf8(readFile(name));
    db.client(script);

    TSQLQuery back;
    back.SetConnection(&db.conn());
    back.SetSQL(QStringLiteral("select * from %1").arg(db.conn().QuoteIdentifier(table)));
    back.Open();
    // Reading a field needs a current record, so an empty table ends the test here, with the
    // script in the message.
    ASSERT_FALSE(back.Eof()) << script.toStdString();
    // Compares date-times as text cut to the millisecond, which makes the expected values readable
    // and leaves out any difference finer than the script is meant to keep.
    const auto stamp = [&](const char *column) {
        const TDateTime v = back.FieldByName(QString::fromLatin1(column))->AsDateTime();
        return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), v).toStdString();
    };
    // Formats the time of day alone, so the test does not depend on which date a server or driver
    // attaches to a value of a pure time column.
    const auto time = [&](const char *column) {
        return FormatDateTime(QStringLiteral("hh:nn:ss.zzz"),
                              back.FieldByName(QString::fromLatin1(column))->AsDateTime())
            .toStdString();
    };
    EXPECT_EQ(stamp("at"), "2024-02-29 23:59:59.999") << script.toStdString();
    EXPECT_EQ(time("tm"), "12:34:56.789") << script.toStdString();
    EXPECT_EQ(stamp("ts"), "1999-12-31 00:00:01.005") << script.toStdString();
}

// A column named a"b and values holding lines that are only GO, in the
// script of each dialect run by the server's own client: one row per
// record, and the values read back as they were. PostgreSQL also takes the
// MERGE form, whose aliases carry the name.
TEST_P(SqlScriptServerDb, QuotedNamesAndGoLinesSurviveTheScript)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("sqlgo"));
    TableGuard guard(db.conn(), table);
    // Firebird's scripts name columns in capitals.
    const QString column = db.kind() == DbKind::Firebird ? QStringLiteral("A\"B") : QStringLiteral("a\"b");
    // The table is made by hand, not by the script's DDL, so that the awkward column name is known
    // to exist on the server before the exporter has to quote it. The quoted name must match in
    // case as well, which is why the Firebird spelling is chosen above.
    ExecDdl(db.conn(),
            QStringLiteral("create table %1 (id integer not null primary key, %2 %3)")
                .arg(db.conn().QuoteIdentifier(table), db.conn().QuoteIdentifier(column), db.typeOf("memo")),
            table, true);
    // The texts cover a bare GO line with LF, the same with CRLF, and variants with blanks, tabs,
    // mixed case and a count. The third also holds a quote followed by a drop of this very table:
    // unless the quote is doubled inside the literal, the rest of the text would run as SQL.
    const QStringList values = {QStringLiteral("x\nGO\ny"), QStringLiteral("x\r\nGO\r\ny"),
                                QStringLiteral(" go \n\tGo\t\n'); drop table %1; --\ngo 5").arg(table)};

    // Exports the texts with ids 1, 2, 3 and so on, and lets the client run the script. The ids
    // are the key that the MERGE form matches on, so a second call with changed texts overwrites
    // the rows of the first.
    const auto runScript = [&](TSQLStatementType type, const QStringList &texts) {
        QList<QVariantList> rows;
        for (int i = 0; i < texts.size(); ++i)
            rows.append({i + 1, texts.at(i)});
        auto ds = memTable({{QStringLiteral("id"), ftInteger}, {column, ftMemo}}, rows);
        TWZExport2SQL e;
        e.SetTargetDBType(dialectOf(db.kind()));
        e.SetTableName(table);
        e.SetSQLStatementType(type);
        // The key is set for both statement types, though an INSERT has no need to find existing
        // rows; MERGE must know which column joins the source row to the table row.
        e.SetKeyFieldsCommaSeparated(QStringLiteral("id"));
        e.SetIncludeMemo(true);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        e.SetSrcDataset(ds.get());
        e.CheckMappings();
        QTemporaryDir dir;
        QString name = dir.filePath(QStringLiteral("script.sql"));
        e.ExportToFile(name);
        ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
        db.client(QString::fromUtf8(readFile(name)));
    };
    // Compares the whole list at once, in id order, so a lost row, an extra row and a changed text
    // all show up in one check.
    const auto expectRows = [&](const QStringList &texts) {
        TSQLQuery back;
        back.SetConnection(&db.conn());
        back.SetSQL(QStringLiteral("select * from %1 order by id").arg(db.conn().QuoteIdentifier(table)));
        back.Open();
        QStringList got;
        for (back.First(); !back.Eof(); back.Next())
            got << back.FieldByName(column)->AsString();
        EXPECT_EQ(got, texts);
    };

    runScript(sttInsert, values);
    expectRows(values);
    if (db.kind() == DbKind::PostgreSQL) {
        QStringList changed = values;
        // Reversing three texts swaps those of ids 1 and 3 and leaves id 2 as it was. The expected
        // list differs from the one already in the table, so a MERGE that did nothing fails, and
        // one that inserted instead of updating would break the primary key.
        std::reverse(changed.begin(), changed.end());
        runScript(sttMerge, changed);
        expectRows(changed);
    }
}

// query_res runs on the source's connection while the source has rows still
// to read: the export goes on over every one of them.
TEST_P(SqlScriptServerDb, QueryResultMidExportLeavesTheSourcesUnreadRows)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("qres"));
    TableGuard guard(db.conn(), table);
    // Thousands of rows make it likely that a driver which fetches in portions still has some
    // waiting on the connection when the second statement is sent; a handful could arrive in one
    // go and prove nothing.
    CreateCountingTable(db, table, 3000);
    const QString quoted = db.conn().QuoteIdentifier(table);
    TSQLQuery source;
    source.SetConnection(&db.conn());
    source.SetSQL(QStringLiteral("select id from %1 order by id").arg(quoted));
    source.Open();
    // The calculator needs the exporter to know its dataset, so the source is set and the mappings
    // are checked before CreateCalculator, and Evaluate comes last.
    TProbeExport e;
    e.SetSrcDataset(&source);
    e.CheckMappings();
    e.CreateCalculator();
    // The inner select is sent over the connection of the open source query. Its count, 3000, also
    // confirms that the expression really reached the table before the unread rows are looked at.
    const TExportEvalResult r = e.Evaluate(QStringLiteral("query_res(1, 'select count(*) from %1')").arg(quoted));
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Value, QStringLiteral("3000"));
    // Walks the source after the evaluation. If the inner statement had ended or replaced the open
    // result, the walk would stop early and the count would fall short of 3000.
    int rows = 0;
    for (source.First(); !source.Eof(); source.Next())
        ++rows;
    EXPECT_EQ(rows, 3000);
}

// A MariaDB script fed to the mariadb client the way a user runs one, on
// its standard input: texts with carriage returns and line feeds in every
// arrangement arrive byte for byte as the source holds them.
TEST(SqlScriptLineEndsDb, MariaDBRowsArriveByteForByte)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::MariaDB);
    // Besides lone and paired CR and LF, the sixth text mixes real line breaks with the four typed
    // characters \r\n, which must not turn into a break. The eighth puts a quote and a semicolon
    // around a break, where a client that lost track of the literal would end the statement.
    const QStringList values = {QStringLiteral("a\r\nb"),
                                QStringLiteral("\r\n"),
                                QStringLiteral("c\rd\ne"),
                                QStringLiteral("\n\r"),
                                QStringLiteral("tail\r"),
                                QStringLiteral("x\r\n\r\ny \\r\\n"),
                                QStringLiteral("\u00e9\r\n\U0001F600"),
                                QStringLiteral("it's\r\n;")};
    // Both dialects run on the MariaDB server and into the same table. The script drops and
    // recreates it, so the second round does not see the rows of the first.
    for (const TDBDrv drv : {ddMYSQL, ddMariaDB}) {
        SCOPED_TRACE(int(drv));
        QList<QVariantList> rows;
        QStringList expected;
        for (int i = 0; i < values.size(); ++i) {
            rows.append({i + 1, values.at(i)});
            // The expectation is the id and the UTF-8 bytes in hex: "a\r\nb" as the first text
            // gives "1 610D0A62". Hex keeps each row on one line of client output and makes a CR
            // that was dropped or added visible. It is upper case because HEX() prints it so.
            expected << QStringLiteral("%1 %2").arg(i + 1).arg(
                QString::fromLatin1(values.at(i).toUtf8().toHex().toUpper()));
        }
        auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("note"), ftMemo}}, rows);
        TWZExport2SQL e;
        e.SetTargetDBType(drv);
        e.SetTableName(QStringLiteral("sql_line_ends"));
        e.SetAddDDL(true);
        e.SetDropTable(true);
        e.SetDDLCheckExistence(true);
        e.SetIncludeMemo(true);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        const QString script = QString::fromUtf8(exportToBytes(e, *ds));
        const ClientRun ran = runClient(Service::MariaDB, settings, script);
        ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
        EXPECT_EQ(clientRows(Service::MariaDB, settings,
                             QStringLiteral("SELECT CONCAT(id, ' ', HEX(note)) FROM sql_line_ends ORDER BY id;")),
                  expected)
            << script.toStdString();
    }
    runClient(Service::MariaDB, settings, QStringLiteral("DROP TABLE IF EXISTS sql_line_ends;\n"));
}

// A PostgreSQL numeric declared without precision or scale, exported with
// the table's DDL for PostgreSQL and for MariaDB and MySQL, and the scripts
// run by the servers' own clients: the fractions arrive as they were.
TEST(SqlScriptDecimalsDb, UnboundedNumericKeepsItsFractions)
{
    TABULIX_REQUIRE_SERVICE(pg, Service::PostgreSQL);
    TABULIX_REQUIRE_SERVICE(maria, Service::MariaDB);
    // The source is made by psql rather than through the program, and amount has neither precision
    // nor scale, so the exporter is given no size from which to derive the target column.
    const ClientRun made = runClient(Service::PostgreSQL, pg,
                                     QStringLiteral("DROP TABLE IF EXISTS sql_numeric_src;\n"
                                                    "CREATE TABLE sql_numeric_src (id integer, amount numeric);\n"
                                                    "INSERT INTO sql_numeric_src VALUES (1, 12.25), (2, 0.1234);\n"));
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    TSQLConnection connection;
    openServerConnection(Service::PostgreSQL, pg, connection);

    // The comparison is textual. A target column of scale 0 would print 12 and 0, and one of a
    // fixed wide scale would pad the fractions with zeros; both differ from these lines.
    const QStringList expected = {QStringLiteral("1 12.25"), QStringLiteral("2 0.1234")};
    const struct {
        Service service;
        TDBDrv drv;
        const char *select;
    } targets[] = {
        {Service::PostgreSQL, ddPGSQL, "SELECT id || ' ' || amount FROM sql_numeric_copy ORDER BY id;"},
        {Service::MariaDB, ddMYSQL, "SELECT CONCAT(id, ' ', amount) FROM sql_numeric_copy ORDER BY id;"},
        {Service::MariaDB, ddMariaDB, "SELECT CONCAT(id, ' ', amount) FROM sql_numeric_copy ORDER BY id;"},
    };
    for (const auto &t : targets) {
        SCOPED_TRACE(int(t.drv));
        // Two of the three targets share the MariaDB server, so the settings follow the service
        // and not the dialect.
        const ServiceSettings &settings = t.service == Service::PostgreSQL ? pg : maria;
        // One source connection serves the three rounds, while the query is rebuilt in each so
        // that the export starts at the first row.
        TSQLQuery query;
        query.SetConnection(&connection);
        query.SetSQL(QStringLiteral("select * from sql_numeric_src order by id"));
        query.Open();
        TWZExport2SQL e;
        e.SetTargetDBType(t.drv);
        e.SetTableName(QStringLiteral("sql_numeric_copy"));
        e.SetAddDDL(true);
        e.SetDropTable(true);
        e.SetDDLCheckExistence(true);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        const QString script = QString::fromUtf8(exportToBytes(e, query));
        const ClientRun ran = runClient(t.service, settings, script);
        ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
        EXPECT_EQ(clientRows(t.service, settings, QString::fromLatin1(t.select)), expected) << script.toStdString();
        runClient(t.service, settings, QStringLiteral("DROP TABLE IF EXISTS sql_numeric_copy;\n"));
    }
    // Closed before the source table is dropped, since PostgreSQL makes a DROP TABLE wait for any
    // transaction that still holds a lock on the table.
    connection.Close();
    runClient(Service::PostgreSQL, pg, QStringLiteral("DROP TABLE IF EXISTS sql_numeric_src;\n"));
}

// A real of unknown size (SQLite's REAL) exported with its table's DDL for
// Firebird and run by isql: the table keeps every digit a double holds,
// which a single-precision FLOAT would round to 1234567.9 and 1.2345679e+15.
TEST(SqlScriptDecimalsDb, RealsOfUnknownSizeKeepTheirDigitsOnFirebird)
{
    TABULIX_REQUIRE_SERVICE(fb, Service::Firebird);
    QTemporaryDir dir;
    TSQLConnection source;
    source.SetDriverName(QStringLiteral("QSQLITE"));
    source.DatabaseName = dir.filePath(QStringLiteral("reals.sqlite"));
    source.Open();
    source.ExecSQL(QStringLiteral("create table reals (id integer, amount real)"));
    // The first value needs ten significant digits and the second fifteen, both within what a
    // double keeps and beyond the seven or so of a single-precision column.
    source.ExecSQL(QStringLiteral("insert into reals values (1, 1234567.891), (2, 1234567890123.25)"));
    TSQLQuery query;
    query.SetConnection(&source);
    query.SetSQL(QStringLiteral("select * from reals order by id"));
    query.Open();
    // The test has a meaning only if the driver reports the column as a plain ftFloat. Under
    // another type the exporter could choose a different Firebird column, and the checks below
    // would pass without touching the case.
    ASSERT_EQ(query.FieldByName(QStringLiteral("amount"))->DataType(), ftFloat);

    // The exporter is not asked to drop the table, so a copy left by an interrupted run has to go
    // first. The outcome is ignored, because the table is normally absent and the statement then
    // fails.
    runClient(Service::Firebird, fb, QStringLiteral("DROP TABLE \"sql_reals_copy\";\n"));
    TWZExport2SQL e;
    e.SetTargetDBType(ddFB);
    e.SetTableName(QStringLiteral("sql_reals_copy"));
    e.SetAddDDL(true);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    const QString script = QString::fromUtf8(exportToBytes(e, query));
    const ClientRun ran = runClient(Service::Firebird, fb, script);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
    // Read back as exact decimals, so that no client rounding hides a loss.
    EXPECT_EQ(clientScalar(Service::Firebird, fb,
                           QStringLiteral("SELECT CAST(amount * 1000 AS BIGINT) FROM \"sql_reals_copy\" WHERE id = 1;"))
                  .trimmed(),
              QStringLiteral("1234567891"))
        << script.toStdString();
    // 1234567890123.25 times 100 is 123456789012325, still an exact integer in a double. The
    // quarter was chosen because it has an exact binary form, so a wrong digit comes from the
    // script or the column.
    EXPECT_EQ(clientScalar(Service::Firebird, fb,
                           QStringLiteral("SELECT CAST(amount * 100 AS BIGINT) FROM \"sql_reals_copy\" WHERE id = 2;"))
                  .trimmed(),
              QStringLiteral("123456789012325"))
        << script.toStdString();
    runClient(Service::Firebird, fb, QStringLiteral("DROP TABLE \"sql_reals_copy\";\n"));
    query.Close();
    source.Close();
}

// Money exported with its table's DDL for Firebird keeps its cents.
TEST(SqlScriptDecimalsDb, MoneyKeepsItsCentsOnFirebird)
{
    TABULIX_REQUIRE_SERVICE(fb, Service::Firebird);
    QTemporaryDir dir;
    TSQLConnection source;
    source.SetDriverName(QStringLiteral("QSQLITE"));
    source.DatabaseName = dir.filePath(QStringLiteral("money.sqlite"));
    source.Open();
    source.ExecSQL(QStringLiteral("create table prices (id integer, price money)"));
    source.ExecSQL(QStringLiteral("insert into prices values (1, 12.34), (2, 9999999.99)"));
    TSQLQuery query;
    query.SetConnection(&source);
    query.SetSQL(QStringLiteral("select * from prices order by id"));
    query.Open();
    // The declared type money must reach the exporter as ftCurrency, otherwise the script would
    // test the path for ordinary numbers instead.
    ASSERT_EQ(query.FieldByName(QStringLiteral("price"))->DataType(), ftCurrency);

    runClient(Service::Firebird, fb, QStringLiteral("DROP TABLE \"sql_money_copy\";\n"));
    TWZExport2SQL e;
    e.SetTargetDBType(ddFB);
    e.SetTableName(QStringLiteral("sql_money_copy"));
    e.SetAddDDL(true);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    const QString script = QString::fromUtf8(exportToBytes(e, query));
    const ClientRun ran = runClient(Service::Firebird, fb, script);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
    // One sum covers both rows: 1234 cents plus 999999999 cents is 1000001233. A single-precision
    // column would turn 9999999.99 into 10000000, and a column of scale 0 would lose the cents of
    // both.
    EXPECT_EQ(clientScalar(Service::Firebird, fb,
                           QStringLiteral("SELECT SUM(CAST(price * 100 AS BIGINT)) FROM \"sql_money_copy\";"))
                  .trimmed(),
              QStringLiteral("1000001233"))
        << script.toStdString();
    runClient(Service::Firebird, fb, QStringLiteral("DROP TABLE \"sql_money_copy\";\n"));
    query.Close();
    source.Close();
}

// Eight texts, the fourth with NUL characters, exported for each dialect
// whose texts can hold one and run by that server's own client (mariadb,
// isql-fb, the sqlite3 shell): all eight rows arrive, the fourth byte for
// byte.
TEST(SqlScriptNulDb, EveryClientLoadsTheRowsAroundANul)
{
    TABULIX_REQUIRE_SERVICE(maria, Service::MariaDB);
    TABULIX_REQUIRE_SERVICE(fb, Service::Firebird);
    // Built from a QChar so that the string has length one; text taken from a plain C string would
    // end at the NUL.
    const QString nul(QChar(0));
    QList<QVariantList> rows;
    QStringList texts;
    for (int i = 1; i <= 8; ++i) {
        // The fourth text is NUL, a, NUL, b, backslash, NUL: six characters with a NUL at the
        // start, in the middle and at the end. The backslash stands right before the last one,
        // where a dialect with backslash escapes has to escape the two separately.
        const QString text = i == 4 ? nul + QStringLiteral("a") + nul + QStringLiteral("b\\") + nul
                                    : QStringLiteral("row %1").arg(i);
        rows.append({i, text});
        texts << text;
    }
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("note"), ftString, 20}}, rows);
    // The same memory dataset is exported four times, once per dialect, by a new exporter each
    // time, so no option or state is carried from one script to the next. The interval of 3 puts
    // commits among the eight rows, so rows on both sides of the NUL belong to different
    // transactions.
    const auto scriptFor = [&](TDBDrv drv) {
        TWZExport2SQL e;
        e.SetTargetDBType(drv);
        e.SetTableName(QStringLiteral("sql_nuls"));
        e.SetAddDDL(true);
        e.SetCommitInterval(3);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        return QString::fromUtf8(exportToBytes(e, *ds));
    };
    // Gives the expected lines in the form both MariaDB and the sqlite3 shell print. Row 4 becomes
    // "4 006100625C00", where the three 00 bytes would be missing had a client cut or skipped the
    // NULs.
    const auto hexRows = [&] {
        QStringList hex;
        for (int i = 0; i < texts.size(); ++i)
            hex << QStringLiteral("%1 %2").arg(i + 1).arg(QString::fromLatin1(texts.at(i).toUtf8().toHex().toUpper()));
        return hex;
    };

    for (const TDBDrv drv : {ddMYSQL, ddMariaDB}) {
        SCOPED_TRACE(int(drv));
        // The script creates the table without dropping it, so the table of the previous dialect,
        // or of an earlier run, is removed first.
        runClient(Service::MariaDB, maria, QStringLiteral("DROP TABLE IF EXISTS sql_nuls;\n"));
        const QString script = scriptFor(drv);
        const ClientRun ran = runClient(Service::MariaDB, maria, script);
        ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
        EXPECT_EQ(clientRows(Service::MariaDB, maria,
                             QStringLiteral("SELECT CONCAT(id, ' ', HEX(note)) FROM sql_nuls ORDER BY id;")),
                  hexRows())
            << script.toStdString();
    }
    runClient(Service::MariaDB, maria, QStringLiteral("DROP TABLE IF EXISTS sql_nuls;\n"));

    {
        runClient(Service::Firebird, fb, QStringLiteral("DROP TABLE \"sql_nuls\";\n"));
        const QString script = scriptFor(ddFB);
        const ClientRun ran = runClient(Service::Firebird, fb, script);
        ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
        // isql prints a NUL as nothing: the length and the text with each
        // NUL named show it.
        EXPECT_EQ(clientScalar(Service::Firebird, fb, QStringLiteral("SELECT COUNT(*) FROM \"sql_nuls\";")).trimmed(),
                  QStringLiteral("8"));
        // The length 6 and the marked text together prove that no NUL was lost or moved. The
        // expected string is a C++ literal, so its double backslash is the single one of the
        // source.
        EXPECT_EQ(clientScalar(Service::Firebird, fb,
                               QStringLiteral("SELECT CHAR_LENGTH(NOTE) || ':' || CAST(REPLACE(NOTE, ASCII_CHAR(0), "
                                              "'<0>') AS VARCHAR(40)) FROM \"sql_nuls\" WHERE ID = 4;"))
                      .trimmed()
                      .toStdString(),
                  "6:<0>a<0>b\\<0>")
            << script.toStdString();
        // The last row shows that the statements after the NUL were still read as separate
        // statements with their text intact.
        EXPECT_EQ(clientScalar(Service::Firebird, fb, QStringLiteral("SELECT NOTE FROM \"sql_nuls\" WHERE ID = 8;"))
                      .trimmed(),
                  QStringLiteral("row 8"));
        runClient(Service::Firebird, fb, QStringLiteral("DROP TABLE \"sql_nuls\";\n"));
    }

    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("nuls.sql"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(scriptFor(ddSQLite).toUtf8());
        // Closed before the tool starts, so that buffered bytes are on disk when another process
        // reads the file.
        out.close();
        // The shell gets two commands in one call: it reads the script into a database file in the
        // temporary directory, then prints the rows. The file is new, so there is no old table to
        // drop as with the servers.
        const ToolRun r = runTool(QStringLiteral("sqlite3"),
                                  {dir.filePath(QStringLiteral("nuls.sqlite")), QStringLiteral(".read '%1'").arg(file),
                                   QStringLiteral("select id || ' ' || hex(note) from sql_nuls order by id")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << readFile(file).toStdString();
        EXPECT_EQ(QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), hexRows())
            << readFile(file).toStdString();
    }
}

// A PostgreSQL script of several commit intervals, as INSERTs and as COPY
// blocks, run by psql: every COMMIT has its BEGIN (psql says nothing) and
// every row arrives.
TEST(SqlScriptTransactionsDb, PsqlCommitsWhatTheScriptBegan)
{
    TABULIX_REQUIRE_SERVICE(pg, Service::PostgreSQL);
    QList<QVariantList> rows;
    for (int i = 1; i <= 7; ++i)
        rows.append({i, QStringLiteral("item %1").arg(i)});
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("note"), ftString, 20}}, rows);
    // The three forms write the rows differently but have to group them alike, so the same count
    // of transactions is expected of each.
    for (const TSQLStatementType type : {sttInsert, sttCopy, sttBatchInsert}) {
        SCOPED_TRACE(int(type));
        TWZExport2SQL e;
        e.SetTargetDBType(ddPGSQL);
        e.SetTableName(QStringLiteral("sql_begun"));
        e.SetSQLStatementType(type);
        e.SetAddDDL(true);
        e.SetDropTable(true);
        e.SetDDLCheckExistence(true);
        e.SetCommitInterval(3);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        const QString script = QString::fromUtf8(exportToBytes(e, *ds));
        // Seven rows at an interval of 3 make the groups 1 to 3, 4 to 6 and 7, hence three BEGINs.
        // The short last group must be opened as well, and the DDL adds none to the count.
        EXPECT_EQ(script.count(QLatin1String("BEGIN;")), 3) << script.toStdString();
        const ClientRun ran = runClient(Service::PostgreSQL, pg, script);
        ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
        // PostgreSQL answers a COMMIT outside a transaction with a warning, not an error, so the
        // run still counts as successful. Looking for the word in the error output is what finds a
        // missing BEGIN.
        EXPECT_FALSE(ran.err.contains(QLatin1String("WARNING"))) << ran.err.toStdString() << script.toStdString();
        // The joined ids show in one value that no row is missing or doubled.
        EXPECT_EQ(clientScalar(Service::PostgreSQL, pg,
                               QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM sql_begun;"))
                      .trimmed()
                      .toStdString(),
                  "1,2,3,4,5,6,7");
    }
    runClient(Service::PostgreSQL, pg, QStringLiteral("DROP TABLE IF EXISTS sql_begun;\n"));
}

// Two thousand rows of every kind of column that broke Firebird scripts
// (Booleans, a memo of 40,000 characters, midnight times, doubles whose
// literals the server refused, the largest 64-bit integers, texts with
// line ends and NULs), written with "check existence" on and run twice by
// isql-fb: both runs load every row, and the values come back as they were.
TEST(SqlScriptFirebirdDb, TwoThousandRowsLoadEveryTime)
{
    TABULIX_REQUIRE_SERVICE(fb, Service::Firebird);
    // Picked from the edges of the type: 1.797e308 is the largest double, 2.225e-308 the smallest
    // normal one and 5e-324 the smallest above zero. 1e20 is beyond a 64-bit integer, and
    // 123456789012345680 is beyond the range where a double holds each integer.
    const double doubles[] = {
        1e20,   2.2250738585072014e-308, 1.2345678901234567e-300, 1.7976931348623157e308, 12345.678, -0.5,
        5e-324, 123456789012345680.0};
    const QString memo = QString(40000, QLatin1Char('m'));
    QList<QVariantList> rows;
    // The remainders of i spread the special cases over the rows, and the counts checked further
    // down follow from them. Changing a divisor or the number of rows means working those counts
    // out again.
    for (int i = 1; i <= 2000; ++i) {
        QVariant note = QStringLiteral("line %1\r\nnext").arg(i);
        if (i % 500 == 0)
            note = memo;
        else if (i % 7 == 0)
            note = QString(QStringLiteral("n") + QChar(0) + QStringLiteral("l"));
        // The lowest 64-bit integer is written as a subtraction because C++ has no negative
        // literals: 9223372036854775808 alone does not fit a signed 64-bit integer. Times that are
        // not midnight have 7 seconds, so hour 0 and minute 0 cannot produce another midnight by
        // chance.
        rows.append({i, i % 3 == 0 ? QVariant() : QVariant(i % 2 == 0), note,
                     i % 5 == 0 ? EncodeTime(0, 0, 0, 0) : EncodeTime(i % 24, i % 60, 7, 0),
                     doubles[i % std::size(doubles)],
                     i % 2 == 0 ? qlonglong(9223372036854775807LL) : qlonglong(-9223372036854775807LL - 1)});
    }
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("flag"), ftBoolean},
                        {QStringLiteral("note"), ftMemo},
                        {QStringLiteral("at_time"), ftTime},
                        {QStringLiteral("amount"), ftFloat},
                        {QStringLiteral("big"), ftLargeint}},
                       rows);
    TWZExport2SQL e;
    e.SetTargetDBType(ddFB);
    e.SetTableName(QStringLiteral("sql_fb_rows"));
    e.SetAddDDL(true);
    e.SetDropTable(true);
    e.SetDDLCheckExistence(true);
    e.SetIncludeMemo(true);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    const QString script = QString::fromUtf8(exportToBytes(e, *ds));
    // The script is written once and run twice. The second run meets the filled table of the
    // first, so it has to remove or replace it: rows added to the old ones would give 4000.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const ClientRun ran = runClient(Service::Firebird, fb, script);
        ASSERT_TRUE(ran.ok()) << ran.err.left(2000).toStdString() << "\n" << script.left(3000).toStdString();
        EXPECT_EQ(
            clientScalar(Service::Firebird, fb, QStringLiteral("SELECT COUNT(*) FROM \"sql_fb_rows\";")).trimmed(),
            QStringLiteral("2000"));
    }
    const auto scalar = [&](const char *sql) {
        return clientScalar(Service::Firebird, fb, QString::fromLatin1(sql)).trimmed().toStdString();
    };
    // 666 of the ids divide by 3 and have a null flag. Of the other 1334, half are even, so 667
    // are true and 667 false; a null written as false would raise the second count to 1333.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"sql_fb_rows\" WHERE FLAG;"), "667");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"sql_fb_rows\" WHERE NOT FLAG;"), "667");
    // The ids 500, 1000, 1500 and 2000 hold the long memo. The length and the first and last
    // characters are compared rather than the full text, which would need a literal of 40,000
    // characters in the query.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"sql_fb_rows\" WHERE CHAR_LENGTH(NOTE) = 40000 AND NOTE LIKE 'mmm%m';"),
              "4");
    // 2000 divided by 7 gives 285 whole multiples. None of the four memo rows is among them, so
    // the memo branch, which is tested first, takes nothing from this count.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"sql_fb_rows\" WHERE NOTE = 'n' || ASCII_CHAR(0) || 'l';"), "285");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"sql_fb_rows\" WHERE NOTE = 'line 1' || ASCII_CHAR(13) || ASCII_CHAR(10) "
                     "|| 'next' AND ID = 1;"),
              "1");
    // One row in five is at midnight, so 400 of 2000.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"sql_fb_rows\" WHERE AT_TIME = '00:00:00';"), "400");
    // Counting distinct values among the two extremes gives 2 only if both arrived unchanged; a
    // plain count would not tell whether one of them was missing.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT BIG) FROM \"sql_fb_rows\" WHERE BIG IN (9223372036854775807, "
                     "-9223372036854775808);"),
              "2");

    // The doubles, read through the program's own connection: each the
    // very double it was.
    TSQLConnection connection;
    openServerConnection(Service::Firebird, fb, connection);
    TSQLQuery back;
    back.SetConnection(&connection);
    // Sixteen rows pass through the eight doubles twice: id 1 has doubles[1], id 8 has doubles[0]
    // and id 16 has doubles[0] again.
    back.SetSQL(QStringLiteral("SELECT ID, AMOUNT FROM \"sql_fb_rows\" WHERE ID <= 16 ORDER BY ID"));
    back.Open();
    int seen = 0;
    for (back.First(); !back.Eof(); back.Next()) {
        const int id = back.FieldByName(QStringLiteral("ID"))->AsInteger();
        const double want = doubles[id % std::size(doubles)];
        // Compared as doubles, since printed digits could hide a difference in the last bit. The
        // tolerance for tiny values adds 5e-324 because for 5e-324 itself the relative part
        // underflows to zero and would allow no step at all.
        const double got = back.FieldByName(QStringLiteral("AMOUNT"))->AsFloat();
        // A double below 1e-292 goes as a product and may land one step away.
        if (std::fabs(want) < 1e-292)
            EXPECT_NEAR(got, want, std::fabs(want) * 1e-15 + 5e-324) << id;
        else
            EXPECT_EQ(got, want) << id;
        ++seen;
    }
    // Guards the loop above, which would pass without comparing anything if the query gave no
    // rows.
    EXPECT_EQ(seen, 16);
    // The query and the connection are closed before the drop, as Firebird refuses to drop a table
    // that another attachment is using.
    back.Close();
    connection.Close();
    runClient(Service::Firebird, fb, QStringLiteral("DROP TABLE \"sql_fb_rows\";\n"));
}

// Two thousand rows whose texts Firebird counts in bytes: 40,000-character
// memos in ASCII (with quotes and line ends), in Cyrillic and in accented
// Latin in turn, 10,000-character strings of one to four bytes a character,
// and short mixed texts, loaded by isql-fb with each statement type the
// program offers for Firebird. INSERT fills the table (batch INSERT and COPY
// write the same script), UPDATE and MERGE change every row, DELETE empties
// it; every row read back through the program's own connection is the
// source's, byte for byte.
TEST(SqlScriptFirebirdDb, LongTextsOfEveryWidthLoadByteForByte)
{
    TABULIX_REQUIRE_SERVICE(fb, Service::Firebird);
    // Repeats the unit until the text is long enough, then cuts it to the exact length. Lengths
    // are QString units, so a character outside the basic plane counts as two here and as four
    // bytes in UTF-8.
    const auto repeatedTo = [](const QString &unit, qsizetype length) -> QString {
        QString text;
        while (text.size() < length)
            text += unit;
        return text.left(length);
    };
    const QString memos[] = {repeatedTo(QStringLiteral("it's a line\r\n"), 40000),
                             repeatedTo(QStringLiteral("Жизнь и 'слово' "), 40000),
                             repeatedTo(QStringLiteral("éàüç ôñ "), 40000)};
    const QString strings[] = {repeatedTo(QStringLiteral("Ж"), 10000), repeatedTo(QStringLiteral("a\U0001F600"), 10000),
                               repeatedTo(QStringLiteral("x"), 10000)};
    // The texts of a row in a version of the table; every version differs
    // in every row.
    const auto note = [&](int id, int version) -> QString {
        // The head carries the id and the version, so a text that lands in the wrong row, or a row
        // that an UPDATE or MERGE skipped, differs from the expected one even where the filler is
        // the same. Row 7 of version 1 starts with "7.1 ".
        const QString head = QStringLiteral("%1.%2 ").arg(id).arg(version);
        if (id % 100 == 0)
            return head + memos[(id / 100 + version) % 3].left(40000 - head.size());
        // Rows outside the long ones still mix two-byte letters, a quote, a line break and a
        // four-byte character, so the change of width also occurs inside short literals.
        return head + QStringLiteral("Жé'\r\n\U0001F600");
    };
    // Long labels fall on ids ending in 50 and long notes on ids ending in 00, so no row has both.
    // The filler turns with the version: id 50 has strings[0] in version 0 and strings[1] in
    // version 1.
    const auto label = [&](int id, int version) -> QString {
        const QString head = QStringLiteral("%1.%2 ").arg(id).arg(version);
        if (id % 100 == 50)
            return head + strings[(id / 100 + version) % 3].left(10000 - head.size());
        return head;
    };
    // Builds the rows from note() and label(), the same functions expectRows() calls, so the
    // source and the expectation cannot drift apart and no copy of the texts has to be kept.
    const auto source = [&](int version) {
        QList<QVariantList> rows;
        for (int id = 1; id <= 2000; ++id)
            rows.append({id, note(id, version), label(id, version)});
        return memTable({{QStringLiteral("id"), ftInteger},
                         {QStringLiteral("note"), ftMemo},
                         {QStringLiteral("label"), ftString, 10000}},
                        rows);
    };
    const QString table = QStringLiteral("\"sql_fb_wide\"");
    // Writes one version of the rows as one statement type. No DDL is asked for, because the four
    // steps below work on one table made by hand, each on the rows the previous step left.
    const auto scriptFor = [&](TSQLStatementType type, int version) {
        auto ds = source(version);
        TWZExport2SQL e;
        e.SetTargetDBType(ddFB);
        e.SetTableName(QStringLiteral("sql_fb_wide"));
        e.SetSQLStatementType(type);
        e.SetKeyFieldsCommaSeparated(QStringLiteral("id"));
        e.SetIncludeMemo(true);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        const QString script = QString::fromUtf8(exportToBytes(e, *ds));
        // A non-fatal check, because googletest's ASSERT macros return without a value and this
        // lambda returns the script.
        EXPECT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
        return script;
    };
    // A failed ASSERT here leaves the lambda and not the test, so the row check after it still
    // runs and shows how much was loaded.
    const auto load = [&](const QString &script) {
        const ClientRun ran = runClient(Service::Firebird, fb, script);
        ASSERT_TRUE(ran.ok()) << ran.err.left(2000).toStdString() << "\n" << script.left(2000).toStdString();
    };
    // The rows as the program's own connection reads them, against a
    // version of the source.
    const auto expectRows = [&](int version) {
        TSQLConnection connection;
        openServerConnection(Service::Firebird, fb, connection);
        TSQLQuery back;
        back.SetConnection(&connection);
        back.SetSQL(QStringLiteral("SELECT ID, NOTE, LABEL FROM %1 ORDER BY ID").arg(table));
        back.Open();
        int rows = 0, wrong = 0;
        std::string first;
        for (back.First(); !back.Eof(); back.Next()) {
            ++rows;
            const int id = back.FieldByName(QStringLiteral("ID"))->AsInteger();
            const QString gotNote = back.FieldByName(QStringLiteral("NOTE"))->AsString();
            const QString gotLabel = back.FieldByName(QStringLiteral("LABEL"))->AsString();
            // Compares UTF-8 bytes and merely counts the differences. A check per row would print
            // up to 2000 long texts, so the first bad row is described by its id and lengths
            // alone.
            if (gotNote.toUtf8() != note(id, version).toUtf8() || gotLabel.toUtf8() != label(id, version).toUtf8()) {
                if (wrong++ == 0)
                    first = QStringLiteral("row %1: note %2 of %3 characters, label %4 of %5")
                                .arg(id)
                                .arg(gotNote.size())
                                .arg(note(id, version).size())
                                .arg(gotLabel.size())
                                .arg(label(id, version).size())
                                .toStdString();
            }
        }
        back.Close();
        connection.Close();
        EXPECT_EQ(rows, 2000);
        EXPECT_EQ(wrong, 0) << first;
    };

    runClient(Service::Firebird, fb, QStringLiteral("DROP TABLE %1;\n").arg(table));
    // Column names are unquoted capitals, as the Firebird scripts name them. LABEL is a text blob
    // although the source has a string of 10,000, because a Firebird VARCHAR in UTF8 ends at 8191
    // characters. The COMMIT makes the table visible to the later client runs.
    const ClientRun made = runClient(
        Service::Firebird, fb,
        QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOTE BLOB SUB_TYPE TEXT CHARACTER "
                       "SET UTF8, LABEL BLOB SUB_TYPE TEXT CHARACTER SET UTF8);\nCOMMIT;\n")
            .arg(table));
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    // Batch INSERT and COPY write the very script INSERT does, so loading
    // one loads them all.
    const QString inserts = scriptFor(sttInsert, 0);
    // Uses EXPECT_TRUE on the comparison because EXPECT_EQ would print both scripts on a
    // difference, and each is over a million characters long.
    for (const TSQLStatementType type : {sttBatchInsert, sttCopy})
        EXPECT_TRUE(scriptFor(type, 0) == inserts) << int(type);
    load(inserts);
    expectRows(0);
    // The order matters: UPDATE takes the table from version 0 to 1 and MERGE from 1 to 2. Each
    // expects its own version, so a script that changed nothing is found by the text of the
    // previous one.
    for (const TSQLStatementType type : {sttUpdate, sttMerge}) {
        SCOPED_TRACE(int(type));
        const int version = type == sttUpdate ? 1 : 2;
        load(scriptFor(type, version));
        expectRows(version);
    }
    // The table is at version 2 by now while this script comes from version 0, so the rows can be
    // found by the key id and not by their texts.
    load(scriptFor(sttDelete, 0));
    EXPECT_EQ(clientScalar(Service::Firebird, fb, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table)).trimmed(),
              QStringLiteral("0"));
    runClient(Service::Firebird, fb, QStringLiteral("DROP TABLE %1;\n").arg(table));
}

// A PostgreSQL table of numeric(38,10) and numeric(18,4) values that a
// double cannot hold, read as the export reads it and written with the
// table's DDL as INSERT scripts for each server: the server's own client
// runs the script and prints every value with all its digits.
TEST_P(SqlScriptServerDb, DecimalsKeepEveryDigitThroughTheScript)
{
    // The source is on PostgreSQL for each parameter, and the target server is opened separately
    // below. With the PostgreSQL parameter both are the same service, and the two unique names
    // keep the tables apart.
    TABULIX_OPEN_DB(pg, DbKind::PostgreSQL);
    const Service service = GetParam().kind == DbKind::PostgreSQL ? Service::PostgreSQL
                            : GetParam().kind == DbKind::MariaDB  ? Service::MariaDB
                                                                  : Service::Firebird;
    TABULIX_REQUIRE_SERVICE(settings, service);
    const QString source = pg.uniqueName(QStringLiteral("decs"));
    TableGuard sourceGuard(pg.conn(), source);
    ExecDdl(
        pg.conn(),
        QStringLiteral("create table %1 (id integer primary key, big numeric(38,10), small numeric(18,4))").arg(source),
        source, true);
    // The values go in as text inside the SQL, never as C++ doubles, so the source holds every
    // digit. The second has 30 significant digits, where a double keeps about 17 at most.
    const char *const big[] = {"-9999999999999999999999999999.9999999999", "12345678901234567890.0123456789"};
    // Eighteen digits, the most the narrow column can take and still too many for a double:
    // -12345678901234.5678 would come back with its last digits changed.
    const char *const small[] = {"99999999999999.9999", "-12345678901234.5678"};
    for (int i = 0; i < 2; ++i)
        pg.conn().ExecSQL(QStringLiteral("insert into %1 values (%2, %3, %4)")
                              .arg(source)
                              .arg(i + 1)
                              .arg(QLatin1String(big[i]), QLatin1String(small[i])));

    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString target = db.uniqueName(QStringLiteral("dect"));
    TableGuard targetGuard(db.conn(), target);
    // Returns the script through a reference because the ASSERT inside needs a lambda without a
    // result. With withBig false the big column is left out of the select, so the exporter does
    // not see it at all.
    const auto exportScript = [&](bool withBig, QString &script) {
        TSQLQuery query;
        query.SetConnection(&pg.conn());
        query.SetSQL(QStringLiteral("select id, %1small from %2 order by id")
                         .arg(withBig ? QStringLiteral("big, ") : QString(), source));
        query.Open();
        TWZExport2SQL e;
        e.SetTargetDBType(dialectOf(db.kind()));
        e.SetTableName(target);
        e.SetAddDDL(true);
        e.SetDropTable(false);
        e.SetDDLCheckExistence(false);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        e.SetSrcDataset(&query);
        e.CheckMappings();
        QTemporaryDir dir;
        QString name = dir.filePath(QStringLiteral("script.sql"));
        e.ExportToFile(name);
        ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
        script = QString::fromUtf8(readFile(name));
    };
    // Firebird 3 holds at most 18 digits: the wide column is refused by
    // name, and the narrow one keeps its digits there.
    const bool wide = GetParam().kind != DbKind::Firebird;
    QString script;
    // On Firebird the wide column is tried first and must be refused with an exception that names
    // it. Reaching ADD_FAILURE means that the script was written. The second export below then
    // shows that the refusal concerned that column and not the table.
    if (!wide) {
        try {
            exportScript(true, script);
            ADD_FAILURE() << "a numeric(38,10) written for Firebird 3:\n" << script.toStdString();
        } catch (const Exception &refused) {
            EXPECT_TRUE(refused.message().contains(QLatin1String("big"))) << refused.message().toStdString();
        }
    }
    exportScript(wide, script);
    // A fatal failure inside exportScript ends just the lambda. Without this test an empty script
    // would go to the client and be reported as a second, misleading error.
    if (HasFatalFailure())
        return;
    const ClientRun run = runClient(service, settings, script);
    ASSERT_TRUE(run.ok()) << run.err.toStdString() << "\n" << script.toStdString();

    const QString quoted = db.conn().QuoteIdentifier(target);
    // Each value alone, so that no client's column layout comes between.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        // Asks the client for a single column of a single row. Firebird needs the names in
        // capitals, since quoted names are matched by case and its scripts create the columns that
        // way.
        const auto value = [&](const char *column) {
            const QString col = db.kind() == DbKind::Firebird ? QString::fromLatin1(column).toUpper()
                                                              : QString::fromLatin1(column);
            return clientScalar(service, settings,
                                QStringLiteral("select %1 from %2 where %3 = %4;")
                                    .arg(db.conn().QuoteIdentifier(col), quoted,
                                         db.conn().QuoteIdentifier(db.kind() == DbKind::Firebird
                                                                       ? QStringLiteral("ID")
                                                                       : QStringLiteral("id")))
                                    .arg(i + 1))
                .trimmed()
                .toStdString();
        };
        // Compared as text, digit for digit, with the same arrays the source was filled from; a
        // conversion to a number in the test would lose the very digits in question.
        if (wide) {
            EXPECT_EQ(value("big"), big[i]) << script.toStdString();
        }
        EXPECT_EQ(value("small"), small[i]) << script.toStdString();
    }
}

// The name function puts the server's name into the test name in place of an index. googletest
// wants these names unique within the suite and made of letters, digits and underscores, so a new
// entry in kDbServers must follow that.
INSTANTIATE_TEST_SUITE_P(Servers, SqlExportDb, testing::ValuesIn(kDbServers),
                         [](const testing::TestParamInfo<DbServer> &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Servers, SqlScriptServerDb, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<DbServer> &info) { return std::string(info.param.name); });
