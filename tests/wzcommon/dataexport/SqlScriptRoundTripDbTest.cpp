// Every kind of data script the SQL export writes, for every dialect with a
// server or client here, run by that dialect's own client on a table of hard
// rows, and the table read back through the program's connection value for
// value.

#include "ExportTestSupport.h"

#include "tests/support/ServerClients.h"

#include "platform/data/FieldTypeInfo.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/dataexport/wzExportSQL.h"
#include "wzcommon/dialects/wzDialectScript.h"

#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// How a column's values are compared. Source values and fields read back are both turned into text
// by this kind, so a driver that returns another type for a column does not by itself count as a
// difference.
enum class Col { Int, Dec, Float, Text, Stamp, Bool };

// Every dialect's columns; the 38-digit decimal follows where the dialect
// holds it.
const std::vector<ColumnSpec> kSource = {
    {QStringLiteral("id"), ftInteger}, {QStringLiteral("amount"), ftFMTBcd, 4, 18},
    {QStringLiteral("f"), ftFloat},    {QStringLiteral("s"), ftString, 200},
    {QStringLiteral("memo"), ftMemo},  {QStringLiteral("ts"), ftDateTime},
    {QStringLiteral("b"), ftBoolean},
};
// Appended after the columns of kSource, and only for a dialect whose noWide is empty, so the
// positions of the other columns are the same for every dialect.
const ColumnSpec kWide = {QStringLiteral("big"), ftFMTBcd, 10, 38};
// Indexed by column position: the entries follow kSource, and the last one belongs to kWide. A new
// source column needs its entry here, a value in hardRows and a place in each create and readBack
// text, all in the same order.
const Col kKinds[] = {Col::Int, Col::Dec, Col::Float, Col::Text, Col::Text, Col::Stamp, Col::Bool, Col::Dec};

// One dialect under test: how to reach it, how its table is made, and where its results rightly
// differ from the source. The columns in create and readBack must stand in the order of kSource,
// since rows are read back by position and not by name.
struct Dialect {
    const char *name;
    TDBDrv drv;
    std::optional<Service> service; // none: the sqlite3 shell on a file
    // The table made by the client for the scripts without a definition.
    const char *create;
    // NaN and the infinities the dialect's columns hold; the others are
    // refused by the export (see SqlScriptNonFiniteDb).
    QList<double> nonFinite;
    // Whether the emulated MERGE inserts new rows: where its INSERT stands
    // in a comment only the UPDATE runs.
    bool mergeInserts;
    // The columns read back. The program's MariaDB connection reads
    // -2.2250738585072014e-308 as -2.2250738585072009e-308, which the
    // server holds exactly: the double is read as the server's text. Its
    // Firebird connection reads a numeric(18,4) as a double, losing the
    // last digits: the decimal is read as the server's text.
    const char *readBack = "*";
    // Why the table has no numeric(38,10) column, empty where it has one.
    const char *noWide = "";
};

// NaN is unequal to itself, so these values are compared only after they have become text.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The order matters to SqlScriptMergeCommentDb, which takes SQLite by its index 4. The MySQL
// scripts run on the MariaDB server, so the two entries share a service and a table definition and
// differ in the dialect the export is asked for.
const Dialect kDialects[] = {
    {"PostgreSQL",
     ddPGSQL,
     Service::PostgreSQL,
     "CREATE TABLE %1 (id integer PRIMARY KEY, amount numeric(18,4), f double precision, s varchar(200), "
     "memo text, ts timestamp(3), b boolean, big numeric(38,10));",
     {kNaN, kInf, -kInf},
     true},
    {"MariaDB",
     ddMariaDB,
     Service::MariaDB,
     "CREATE TABLE %1 (id int PRIMARY KEY, amount decimal(18,4), f double, s varchar(200), memo mediumtext, "
     "ts datetime(3), b tinyint(1), big decimal(38,10)) DEFAULT CHARSET utf8mb4;",
     {},
     true,
     "id, amount, CAST(f AS CHAR) AS f, s, memo, ts, b, big"},
    {"MySQL on MariaDB",
     ddMYSQL,
     Service::MariaDB,
     "CREATE TABLE %1 (id int PRIMARY KEY, amount decimal(18,4), f double, s varchar(200), memo mediumtext, "
     "ts datetime(3), b tinyint(1), big decimal(38,10)) DEFAULT CHARSET utf8mb4;",
     {},
     true,
     "id, amount, CAST(f AS CHAR) AS f, s, memo, ts, b, big"},
    {"Firebird",
     ddFB,
     Service::Firebird,
     "CREATE TABLE %1 (ID integer NOT NULL PRIMARY KEY, AMOUNT numeric(18,4), F double precision, "
     "S varchar(200), MEMO blob sub_type text, TS timestamp, B boolean);",
     {},
     false,
     "ID, CAST(AMOUNT AS varchar(24)) AS AMOUNT, F, S, MEMO, TS, B",
     "Firebird 3 holds at most 18 digits"},
    {"SQLite",
     ddSQLite,
     std::nullopt,
     "CREATE TABLE %1 (id integer PRIMARY KEY, amount decimal(18,4), f real, s varchar(200), memo text, "
     "ts datetime, b boolean, big decimal(38,10));",
     {kInf, -kInf},
     false},
};

struct Kind {
    const char *name;
    TSQLStatementType type;
};
// INSERT comes first because the DELETE case fills its table with an INSERT script: a fault in
// that script then shows under its own label before it disturbs another kind.
const Kind kScriptKinds[] = {{"INSERT", sttInsert}, {"batch INSERT", sttBatchInsert},
                             {"COPY", sttCopy},     {"UPDATE", sttUpdate},
                             {"MERGE", sttMerge},   {"DELETE", sttDelete}};

// Why a kind does not apply to a dialect, empty when it does.
QString notApplicable(const Dialect &d, const Kind &k, bool withDdl)
{
    // Without this the run would load plain INSERTs and report them as a COPY that worked.
    if (k.type == sttCopy && d.drv != ddPGSQL)
        return QStringLiteral("COPY is PostgreSQL's; the export writes INSERTs instead");
    if (k.type == sttBatchInsert && d.drv == ddFB)
        return QStringLiteral("Firebird has no INSERT of several rows; the export writes INSERTs instead");
    // With no definition in the script there would be no table for it to change, because the test
    // creates the table itself only when withDdl is false.
    if (withDdl && (k.type == sttUpdate || k.type == sttDelete))
        return QStringLiteral("UPDATE and DELETE scripts carry no table definition");
    return QString();
}

// Eight columns where the table has the wide decimal, seven for Firebird. Testing the first
// character of noWide tells an empty text from a reason.
int columnCount(const Dialect &d)
{
    return int(kSource.size()) + (*d.noWide ? 0 : 1);
}

// SQLite keeps a number as a 64-bit integer or a double whatever the
// column's declared type: its decimals are compared as the doubles nearest
// them. The others keep every digit, compared as written.
bool holdsDecimals(const Dialect &d)
{
    return d.drv != ddSQLite;
}

// The decimals as a server sends them, exact text: the numeric(18,4)
// column's, largest and smallest with every digit used among them, and the
// numeric(38,10) column's.
QList<QVariant> exactDecimals()
{
    // Seven values, taken in turn by row number modulo seven, so rows 5 and 12 hold the null.
    // 99999999999999.9999 has 14 digits before the point and 4 after it, which fills
    // numeric(18,4); a detour through a double would change it.
    return {QStringLiteral("0.5"),
            QStringLiteral("-1234.25"),
            QStringLiteral("99999999999999.9999"),
            QStringLiteral("1000000.125"),
            QStringLiteral("0"),
            QVariant(),
            QStringLiteral("-12345678901234.5678")};
}
QList<QVariant> wideDecimals()
{
    // Five values, taken in turn by row number modulo five. 0.0000000001 is the smallest step a
    // scale of 10 can hold, so losing one place would turn it into zero.
    return {QStringLiteral("-9999999999999999999999999999.9999999999"),
            QStringLiteral("12345678901234567890.0123456789"), QVariant(), QStringLiteral("0.0000000001"),
            QStringLiteral("-1")};
}

// A decimal's digits without the trailing zeros of its scale.
QString decimalDigits(const QString &text)
{
    // Text that does not parse comes back inside a marker, so a failed comparison shows what the
    // server really sent.
    QString plain;
    if (!TryDecimalText(text, plain))
        return QStringLiteral("<no decimal: ") + text + QLatin1Char('>');
    // Zeros are cut only behind a decimal point, otherwise 100 would become 1. So 1000000.1250
    // becomes 1000000.125, and 0.0000 loses its zeros and then the point, leaving 0.
    if (plain.contains(QLatin1Char('.'))) {
        while (plain.endsWith(QLatin1Char('0')))
            plain.chop(1);
        if (plain.endsWith(QLatin1Char('.')))
            plain.chop(1);
    }
    // A negative zero such as -0.0000 has been cut to -0 by now and has to equal a plain 0.
    return plain == QLatin1String("-0") ? QStringLiteral("0") : plain;
}

// Builds the rows with ids from 1 upwards. Each column walks through a list of its own length by
// row number, so hard values meet in changing combinations: row 1 has -1234.25, the largest
// double, a quoted text, the long memo and true.
QList<QVariantList> hardRows(const Dialect &d)
{
    const QString longText = []() -> QString {
        // 400 lines, each with a quote, a comment end, a backslash and a CR LF, make more than
        // 12,000 characters. The memo so tests length and escaping at once, and its end shows
        // whether it was cut short.
        QString t;
        for (int i = 0; i < 400; ++i)
            t += QStringLiteral("line %1 it's \"quoted\" */ \\ end\r\n").arg(i);
        return t + QStringLiteral("\nlast");
    }();
    const QList<QVariant> decimals = exactDecimals();
    const QList<QVariant> wide = wideDecimals();
    // 0.1 has no exact binary form, 1.7976931348623157e308 is the largest finite double, and the
    // next is the smallest normal one, negated. Each needs up to 17 significant digits to come
    // back unchanged.
    const QList<QVariant> doubles = {0.1,   1.7976931348623157e308, -2.2250738585072014e-308, 123456789.125, QVariant(),
                                     -0.375};
    // QString() is an empty text and QVariant() a null. They stand side by side because a script
    // that writes one for the other must fail: the first is compared as an empty string, the
    // second as <null>.
    const QList<QVariant> texts = {QStringLiteral("plain"),
                                   QStringLiteral("it's \"quoted\""),
                                   QStringLiteral("note*/ DELETE FROM t; /*"),
                                   QStringLiteral("back\\slash\\"),
                                   QStringLiteral("line1\r\nline2\nline3\r"),
                                   QString(),
                                   QVariant(),
                                   QString::fromUtf8("\xc3\xbc\x6e\xc3\xaf \xe2\x9c\x93 \xf0\x9f\x98\x80"),
                                   QStringLiteral("GO\nGO\n"),
                                   QStringLiteral("-- not a comment; /* nor this */")};
    // The first stamp is the last millisecond of a leap day, so rounding it up to whole seconds
    // would move it into March. The second has no time part.
    const QList<QVariant> stamps = {EncodeDateTime(2024, 2, 29, 23, 59, 59, 999),
                                    EncodeDateTime(1999, 12, 31, 0, 0, 0, 0),
                                    EncodeDateTime(2000, 1, 1, 12, 34, 56, 789), QVariant()};
    QList<QVariantList> rows;
    // Twelve rows are enough to use each entry of the lists at least once, the longest being the
    // ten texts. A longer list needs a larger number here.
    const int plain = 12;
    for (int i = 1; i <= plain + int(d.nonFinite.size()); ++i) {
        // Rows after the twelfth carry the dialect's non-finite doubles: for PostgreSQL row 13 is
        // NaN, row 14 inf and row 15 -inf. The other dialects get only what nonFinite lists, which
        // may be nothing.
        const QVariant f = i > plain ? QVariant(d.nonFinite.at(i - plain - 1)) : doubles.at(i % doubles.size());
        // Every fourth row has a null memo, and rows 1, 5, 9 and 13 have the long text. The others
        // repeat the text of the s column, so the same value is tried in both column types.
        const QVariant memo = i % 4 == 0 ? QVariant() : i % 4 == 1 ? QVariant(longText) : texts.at(i % texts.size());
        // Cycles through true, false and null for rows 1, 2 and 3, so a null flag is told apart
        // from a false one.
        const QVariant b = i % 3 == 0 ? QVariant() : QVariant(i % 3 == 1);
        rows.append({i, decimals.at(i % decimals.size()), f, texts.at(i % texts.size()), memo,
                     stamps.at(i % stamps.size()), b});
        if (!*d.noWide)
            rows.last().append(wide.at(i % wide.size()));
    }
    return rows;
}

// Gives a source value the text it is compared by. The row read back goes through normalisedField,
// and the two must spell equal values alike, so a change of format here needs its match there.
QString normalisedSource(Col kind, const QVariant &v, bool exactDecimal)
{
    // Nulls get a marker of their own, which keeps them distinct from an empty text.
    if (!v.isValid())
        return QStringLiteral("<null>");
    switch (kind) {
    case Col::Int: return QString::number(v.toLongLong());
    case Col::Dec:
        if (exactDecimal)
            return decimalDigits(v.toString());
        // For a dialect that stores decimals as doubles the expected value is rounded to the
        // nearest double first, then printed like any other double.
        return normalisedSource(Col::Float, DecimalTextToFloat(v.toString()), false);
    case Col::Float: {
        const double d = v.toDouble();
        // NaN and the infinities are spelled out by hand, so the result does not depend on how a
        // number formatter writes them.
        if (std::isnan(d))
            return QStringLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
        // 17 significant digits tell any two different doubles apart, so equal texts mean equal
        // values. 0.1 becomes 0.10000000000000001.
        return QString::number(d, 'g', 17);
    }
    case Col::Text: return v.toString();
    case Col::Stamp: return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), v.toDouble());
    case Col::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return QString();
}

// The counterpart of normalisedSource for a field read from a server. It has to bear with drivers
// that return text where the source had a number, a date or a flag.
QString normalisedField(Col kind, const TField *f, bool exactDecimal)
{
    if (f->IsNull())
        return QStringLiteral("<null>");
    switch (kind) {
    case Col::Int: return QString::number(f->AsVariant().toLongLong());
    // Where decimals are kept exactly, the digits are compared as text. Otherwise the case falls
    // through and the field is treated as a double.
    case Col::Dec:
        if (exactDecimal)
            return decimalDigits(f->AsVariant().toString());
        [[fallthrough]];
    // Goes through text because the column may arrive as text, as it does where readBack casts f
    // to CHAR. The parsed double then takes the same path as the source value, so both get the
    // same 17 digits.
    case Col::Float: return normalisedSource(Col::Float, f->AsVariant().toString().toDouble(), false);
    case Col::Text: return f->AsString();
    case Col::Stamp: {
        // A field without a date type is taken as text instead. The T between date and time
        // becomes a space to match the source's format.
        if (IsDateTimeDataType(f->DataType()))
            return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f->AsDateTime());
        QString text = f->AsString().replace(QLatin1Char('T'), QLatin1Char(' '));
        // 19 characters are a stamp down to the seconds with no fraction: 1999-12-31 00:00:00 gets
        // .000 and so equals the source's form.
        if (text.size() == 19)
            text += QStringLiteral(".000");
        return text;
    }
    case Col::Bool: {
        // Accepts true as well as 1 in any letter case. All other text counts as false, nulls
        // having been dealt with above.
        const QString t = f->AsString().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    }
    }
    return QString();
}

// The row must be in source column order, since the position picks the kind. Its texts are what
// the rows from Place::read are checked against.
QStringList normalisedRow(const QVariantList &row, bool exactDecimal)
{
    QStringList out;
    for (qsizetype i = 0; i < row.size(); ++i)
        out << normalisedSource(kKinds[i], row.at(i), exactDecimal);
    return out;
}

// One dialect's place: its client, its connection for reading back.
class Place {
public:
    // Keeps a reference to the dialect and a pointer to the settings, so both must outlive the
    // object. The settings may be null only for a dialect without a service, which uses the file
    // instead.
    Place(const Dialect &d, const ServiceSettings *settings, const QString &sqliteFile)
        : m_d(d), m_settings(settings), m_sqliteFile(sqliteFile)
    {
    }

    // The table's name as the export's scripts write it.
    QString quoted(const QString &table) const
    {
        // The quotes also keep the name in lower case on Firebird, which folds unquoted names to
        // upper case. Creating, dropping and reading must all use this form to reach the same
        // table.
        if (m_d.drv == ddFB || m_d.drv == ddPGSQL || m_d.drv == ddSQLite)
            return QLatin1Char('"') + table + QLatin1Char('"');
        return QLatin1Char('`') + table + QLatin1Char('`');
    }

    ClientRun run(const QString &script) const
    {
        // The settings are dereferenced only when there is a service, which is why SQLite can pass
        // null.
        return m_d.service ? runClient(*m_d.service, *m_settings, script) : runSqliteScript(m_sqliteFile, script);
    }

    void drop(const QString &table) const
    {
        // Firebird gets a plain DROP, which fails when the table is not there. The result is
        // ignored for that reason, and a drop before the first use is no error.
        if (m_d.drv == ddFB)
            run(QStringLiteral("DROP TABLE %1;\n").arg(quoted(table)));
        else
            run(QStringLiteral("DROP TABLE IF EXISTS %1;\n").arg(quoted(table)));
    }

    // Opens a connection of its own for each call, so the rows come from what the client's run
    // left in the database and not from state kept between scripts.
    QList<QStringList> read(const QString &table) const
    {
        TSQLConnection conn;
        if (m_d.service) {
            openServerConnection(*m_d.service, *m_settings, conn);
        } else {
            conn.SetDriverName(QStringLiteral("QSQLITE"));
            conn.DatabaseName = m_sqliteFile;
            conn.Open();
        }
        QList<QStringList> rows;
        {
            // The inner block ends the query's life before the connection it uses is closed.
            TSQLQuery q;
            q.SetConnection(&conn);
            // Ordering by the first column, the id, makes the rows line up with the expected ones,
            // which are built in rising id order.
            q.SetSQL(QStringLiteral("select %1 from %2 order by 1").arg(QLatin1String(m_d.readBack), quoted(table)));
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                QStringList row;
                // Fields are taken by position, so a readBack text that listed the columns in
                // another order would compare the wrong kinds.
                for (int i = 0; i < columnCount(m_d); ++i)
                    row << normalisedField(kKinds[i], q.Fields(i), holdsDecimals(m_d));
                rows << row;
            }
            q.Close();
        }
        conn.Close();
        return rows;
    }

private:
    const Dialect &m_d;
    const ServiceSettings *m_settings;
    QString m_sqliteFile;
};

// Exports the data set as one script and returns its text. A failed export returns a text
// beginning with -- export failed, which the test looks for before it runs the script.
QString scriptOf(const Dialect &d, TSQLStatementType type, bool withDdl, const QString &table, TDataSet &ds,
                 const QStringList &keys)
{
    TWZExport2SQL e;
    e.SetTargetDBType(d.drv);
    e.SetTableName(table);
    e.SetSQLStatementType(type);
    e.SetKeyFields(keys);
    e.SetAddDDL(withDdl);
    e.SetIncludeMemo(true);
    // Five is less than the number of rows, so a commit falls due in the middle of the data and
    // not only at its end.
    e.SetCommitInterval(5);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    e.SetLineTerminator(QStringLiteral("\n"));
    // The same data set serves every script of a dialect, and an earlier export has moved its
    // cursor. Each export therefore starts again from the first row.
    ds.First();
    const QByteArray bytes = exportToBytes(e, ds);
    if (e.ExportResult().Fail)
        return QStringLiteral("-- export failed: ") + e.ExportResult().ErrorMessage;
    return QString::fromUtf8(bytes);
}

} // namespace

// Each script kind for each dialect, with and without its table's
// definition: the client loads it without an error and the table holds the
// rows the script was asked for, every value as the source had it.
TEST(SqlScriptRoundTripDb, EveryKindForEveryDialectKeepsEveryValue)
{
    QTemporaryDir dir;
    QStringList summary;
    int ran = 0;
    for (const Dialect &d : kDialects) {
        std::optional<ServiceSettings> settings;
        if (d.service) {
            settings = serviceSettings(*d.service);
            if (!settings) {
                // A missing server is a failure on CI, where it would hide lost coverage.
                // Elsewhere it only adds a line to the summary and the next dialect goes on.
                if (runningOnCi())
                    ADD_FAILURE() << "test server missing: " << d.name;
                summary << QStringLiteral("%1: server not running").arg(QLatin1String(d.name));
                continue;
            }
        }
        // The SQLite file lies in the temporary directory and goes with it. All SQLite scripts
        // share it, kept apart by their table names.
        const Place place(d, settings ? &*settings : nullptr, dir.filePath(QStringLiteral("roundtrip.sqlite")));
        const QList<QVariantList> rows = hardRows(d);
        std::vector<ColumnSpec> columns = kSource;
        if (*d.noWide)
            summary << QStringLiteral("%1 numeric(38,10): not applicable, ").arg(QLatin1String(d.name))
                           + QLatin1String(d.noWide);
        else
            columns.push_back(kWide);
        // Built once per dialect with exactly the columns its table has; each row in rows must
        // have as many values as there are columns.
        auto source = memTable(columns, rows);
        QList<QStringList> all;
        // The expected texts are made once, with decimals exact or rounded to doubles as the
        // dialect holds them.
        for (const QVariantList &row : rows)
            all << normalisedRow(row, holdsDecimals(d));

        for (const Kind &k : kScriptKinds) {
            for (const bool withDdl : {false, true}) {
                const QString label = QStringLiteral("%1 %2 %3")
                                          .arg(QLatin1String(d.name), QLatin1String(k.name),
                                               withDdl ? QStringLiteral("with table") : QStringLiteral("alone"));
                SCOPED_TRACE(label.toStdString());
                // An inapplicable pair is written to the summary with its reason, so the output
                // shows that it was left out on purpose.
                if (const QString why = notApplicable(d, k, withDdl); !why.isEmpty()) {
                    summary << label + QStringLiteral(": not applicable, ") + why;
                    continue;
                }
                // The name holds the statement type and the definition flag, so each case has its
                // own table and cannot pass on rows left by another.
                const QString table = QStringLiteral("rt_%1_%2").arg(int(k.type)).arg(withDdl ? 1 : 0);
                // Removes what a run stopped by a failed assertion may have left behind, since the
                // drop at the end of the loop is not reached then.
                place.drop(table);
                QList<QStringList> expected;
                const QString create = QString::fromLatin1(d.create).arg(place.quoted(table));
                // With a definition the script has to create the table itself, so nothing is made
                // here and the case fails if the definition is wrong.
                if (!withDdl) {
                    ClientRun made = place.run(create + QLatin1Char('\n'));
                    ASSERT_TRUE(made.ok()) << made.err.toStdString();
                }
                // What stands in the table before the script, and what
                // must stand after it.
                const QString oldRow = d.drv == ddFB ? QStringLiteral("INSERT INTO %1 (ID, S) VALUES (%2, 'old');\n")
                                                     : QStringLiteral("INSERT INTO %1 (id, s) VALUES (%2, 'old');\n");
                // The SQL run before the script under test. It stays empty for the INSERT kinds
                // and COPY, which start from an empty table.
                QString before;
                QStringList keys{QStringLiteral("id")};
                switch (k.type) {
                case sttUpdate:
                    // Every id is there beforehand with s set to old and the rest null, so each
                    // column has to be set by the script. A row whose new s is null also proves
                    // that the old text is cleared.
                    for (const QVariantList &row : rows)
                        before += oldRow.arg(place.quoted(table)).arg(row.at(0).toInt());
                    expected = all;
                    break;
                case sttMerge:
                    for (const QVariantList &row : rows) {
                        // Only odd ids exist beforehand, so one script has to update some rows and
                        // insert the others. With a definition the table is new and starts empty.
                        if (!withDdl && row.at(0).toInt() % 2 == 1)
                            before += oldRow.arg(place.quoted(table)).arg(row.at(0).toInt());
                    }
                    for (const QStringList &row : all) {
                        // Where the INSERT stays in a comment, only rows that were there can
                        // match. Firebird's twelve rows leave ids 1, 3, 5, 7, 9 and 11 without a
                        // definition, and none with one.
                        if (d.mergeInserts || (!withDdl && row.at(0).toInt() % 2 == 1))
                            expected << row;
                    }
                    break;
                case sttDelete: {
                    // Filled by the INSERT script proven above, and one row
                    // the DELETE leaves; the text column is a key too.
                    before = scriptOf(d, sttInsert, false, table, *source, {})
                             + oldRow.arg(place.quoted(table)).arg(999);
                    // Row 6 has a null s, which an equals sign never matches in SQL. It goes only
                    // if the script tests that key for null, and otherwise shows up as an extra
                    // row.
                    keys << QStringLiteral("s");
                    // The row that must survive has only its id and s filled. Index 3 is the place
                    // of s in kSource.
                    QStringList kept(columnCount(d), QStringLiteral("<null>"));
                    kept[0] = QStringLiteral("999");
                    kept[3] = QStringLiteral("old");
                    expected << kept;
                    break;
                }
                default: expected = all; break;
                }
                // The script under test runs in another session, which sees only rows that have
                // been committed.
                if (d.drv == ddFB && !before.isEmpty())
                    before += QStringLiteral("COMMIT;\n");
                // An assertion, because comparing rows after a failed fill would say nothing about
                // the script. The message shows only the start of the SQL, which is long because
                // of the memos.
                if (!before.isEmpty()) {
                    const ClientRun filled = place.run(before);
                    ASSERT_TRUE(filled.ok()) << filled.err.toStdString() << "\n" << before.left(4000).toStdString();
                }
                const QString script = scriptOf(d, k.type, withDdl, table, *source, keys);
                ASSERT_FALSE(script.startsWith(QLatin1String("-- export failed"))) << script.toStdString();
                const ClientRun loaded = place.run(script);
                // A failed load does not end the test: the table is still read, so the report also
                // shows which rows and values arrived.
                EXPECT_TRUE(loaded.ok()) << loaded.err.toStdString() << "\n" << script.left(6000).toStdString();
                const QList<QStringList> got = place.read(table);
                EXPECT_EQ(got.size(), expected.size()) << script.left(6000).toStdString();
                // The sizes have been compared just above. The loop stops at the shorter list, so
                // a missing row is reported once and never indexed.
                for (qsizetype r = 0; r < std::min(got.size(), expected.size()); ++r) {
                    for (qsizetype c = 0; c < expected.at(r).size(); ++c)
                        EXPECT_EQ(got.at(r).at(c).toStdString(), expected.at(r).at(c).toStdString())
                            << "row " << expected.at(r).at(0).toStdString() << " column " << c;
                }
                summary << label + QStringLiteral(": ran, %1 rows compared").arg(expected.size());
                ++ran;
                place.drop(table);
            }
        }
    }
    std::cout << summary.join(QLatin1Char('\n')).toStdString() << std::endl;
    if (ran == 0)
        GTEST_SKIP() << "no dialect's client could run";
}

// A column whose name closes a comment (a query alias of a received
// template is enough) in an emulated MERGE run by the sqlite3 shell: the
// INSERT in the comment stays a comment, so the table keeps its rows and the
// UPDATE changes them. Uncommented, that INSERT gives each value as it was,
// "*/" included.
TEST(SqlScriptMergeCommentDb, ColumnNamesAndValuesCannotEndTheComment)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("merge.sqlite"));
    // A position in kDialects and not a search, so the check below stops the test if the list is
    // reordered.
    const Dialect &sqlite = kDialects[4];
    ASSERT_EQ(sqlite.drv, ddSQLite);
    const Place place(sqlite, nullptr, file);
    // The name holds a comment end followed by a complete DELETE. If it reached the comment
    // unchanged, the shell would run that statement and the table would lose its rows.
    const QString column = QStringLiteral("note*/ DELETE FROM MYTABLE; /*");
    const QString quotedColumn = QStringLiteral("\"note*/ DELETE FROM MYTABLE; /*\"");
    // Three rows with short values, so an UPDATE that did not run shows as a, b or c.
    ClientRun made = place.run(QStringLiteral("CREATE TABLE MYTABLE (id integer PRIMARY KEY, %1 text);\n"
                                              "INSERT INTO MYTABLE VALUES (1, 'a'), (2, 'b'), (3, 'c');\n")
                                   .arg(quotedColumn));
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    // The values try the same escape as the name, then two comment ends in a row, then one between
    // quotes inside a text with an apostrophe.
    const QStringList values = {QStringLiteral("one */ DELETE FROM MYTABLE; /*"), QStringLiteral("*/*/"),
                                QStringLiteral("it's '*/'")};
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {column, ftString, 60}},
                       {{1, values.at(0)}, {2, values.at(1)}, {3, values.at(2)}});
    TWZExport2SQL e;
    e.SetTargetDBType(ddSQLite);
    e.SetSQLStatementType(sttMerge);
    e.SetKeyFieldsCommaSeparated(QStringLiteral("id"));
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    // With a bare line feed, splitting the script below leaves no carriage return behind the
    // closing comment sign, which the search for commented INSERTs relies on.
    e.SetLineTerminator(QStringLiteral("\n"));
    const QString script = QString::fromUtf8(exportToBytes(e, *ds));
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
    const ClientRun ran = place.run(script);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
    // Read through the shell as id, colon and value on one line per row. This works because none
    // of the values contains a line break.
    const ClientRun back = place.run(
        QStringLiteral("SELECT id || ':' || %1 FROM MYTABLE ORDER BY id;\n").arg(quotedColumn));
    EXPECT_EQ(back.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("1:") + values.at(0), QStringLiteral("2:") + values.at(1),
                           QStringLiteral("3:") + values.at(2)}))
        << script.toStdString();

    // Starts with a DELETE so that the INSERTs meet no existing primary keys and the values found
    // afterwards can only be theirs.
    QString inserts = QStringLiteral("DELETE FROM MYTABLE;\n");
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("/*INSERT")) && line.endsWith(QLatin1String("*/")))
            inserts += line.mid(2, line.size() - 4) + QLatin1Char('\n');
    }
    // The column's name is broken up in the comment; with it mended, the
    // uncommented INSERTs load the values into an empty table.
    const QString named = inserts.replace(QStringLiteral("note* / DELETE FROM MYTABLE; /*"),
                                          QStringLiteral("note*/ DELETE FROM MYTABLE; /*"));
    const ClientRun renamed = place.run(named);
    ASSERT_TRUE(renamed.ok()) << renamed.err.toStdString() << "\n" << named.toStdString();
    const ClientRun again = place.run(
        QStringLiteral("SELECT id || ':' || %1 FROM MYTABLE ORDER BY id;\n").arg(quotedColumn));
    EXPECT_EQ(again.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("1:") + values.at(0), QStringLiteral("2:") + values.at(1),
                           QStringLiteral("3:") + values.at(2)}))
        << named.toStdString();
}

// A PostgreSQL double precision column holding NaN and the infinities, read
// through the program's connection and written for PostgreSQL as INSERTs
// and as COPY rows: psql loads every script and the copy holds the values.
TEST(SqlScriptNonFiniteDb, NaNAndInfinitiesFromPostgreSQLLoadBack)
{
    TABULIX_REQUIRE_SERVICE(pg, Service::PostgreSQL);
    // Both float widths are tried, and row 4 holds ordinary numbers to show that the finite values
    // beside them are not disturbed.
    const ClientRun made = runClient(Service::PostgreSQL, pg,
                                     QStringLiteral("DROP TABLE IF EXISTS sql_nonfinite_src;\n"
                                                    "CREATE TABLE sql_nonfinite_src (id integer, f float8, r real);\n"
                                                    "INSERT INTO sql_nonfinite_src VALUES (1, 'NaN', 'NaN'), "
                                                    "(2, 'Infinity', 'Infinity'), (3, '-Infinity', '-Infinity'), "
                                                    "(4, 0.1, 0.5);\n"));
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    TSQLConnection conn;
    openServerConnection(Service::PostgreSQL, pg, conn);
    // The layout of the string_agg query below: id, f and r with spaces between them, rows joined
    // by commas in id order.
    const QString expected = QStringLiteral("1 NaN NaN,2 Infinity Infinity,3 -Infinity -Infinity,4 0.1 0.5");
    for (const TSQLStatementType type : {sttInsert, sttCopy, sttBatchInsert}) {
        SCOPED_TRACE(int(type));
        // Opened afresh for each type, so every export reads the source from its first row.
        TSQLQuery query;
        query.SetConnection(&conn);
        query.SetSQL(QStringLiteral("select * from sql_nonfinite_src order by id"));
        query.Open();
        TWZExport2SQL e;
        e.SetTargetDBType(ddPGSQL);
        e.SetTableName(QStringLiteral("sql_nonfinite_copy"));
        e.SetSQLStatementType(type);
        e.SetAddDDL(true);
        // All three types write to the same copy table. The first round may find none and the
        // later ones find the previous copy, so the script must both drop it and bear its absence.
        e.SetDropTable(true);
        e.SetDDLCheckExistence(true);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        const QString script = QString::fromUtf8(exportToBytes(e, query));
        ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
        const ClientRun ran = runClient(Service::PostgreSQL, pg, script);
        ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
        // The server turns the values into text itself, so the check does not depend on how the
        // program's connection reads NaN or the infinities.
        EXPECT_EQ(clientScalar(Service::PostgreSQL, pg,
                               QStringLiteral(
                                   "SELECT string_agg(id || ' ' || f::text || ' ' || r::text, ',' ORDER BY id) "
                                   "FROM sql_nonfinite_copy;"))
                      .trimmed(),
                  expected)
            << script.toStdString();
        query.Close();
    }
    conn.Close();
    // The result is not checked. Tables left by a run that stopped early do no harm, as the source
    // is dropped before it is created and the script replaces the copy.
    runClient(Service::PostgreSQL, pg,
              QStringLiteral("DROP TABLE IF EXISTS sql_nonfinite_copy;\nDROP TABLE IF EXISTS sql_nonfinite_src;\n"));
}

// A column comment of carriage returns, line feeds, a NUL and backslashes,
// written as a DDL literal for MariaDB and MySQL and run by the mariadb
// client: the catalogue holds the comment byte for byte.
TEST(SqlScriptDdlLiteralsDb, MariaDBCommentsKeepLineEndsAndNuls)
{
    TABULIX_REQUIRE_SERVICE(maria, Service::MariaDB);
    // The text ends in a backslash, which would escape the closing quote of the literal if it were
    // not itself escaped. The NUL is added as a character of its own.
    const QString comment = QStringLiteral("a\r\nb\nc\rd") + QChar(0) + QStringLiteral("e\\'f\\");
    for (const TDBDrv drv : {ddMYSQL, ddMariaDB}) {
        SCOPED_TRACE(int(drv));
        const QString script = QStringLiteral("DROP TABLE IF EXISTS sql_ddl_comment;\n"
                                              "CREATE TABLE sql_ddl_comment (c int COMMENT %1);\n")
                                   .arg(SQLLiteral(comment, drv));
        const ClientRun ran = runClient(Service::MariaDB, maria, script);
        ASSERT_TRUE(ran.ok()) << ran.err.toStdString();
        // HEX lets the bytes be compared without the client's own escaping of line ends and NULs
        // in its output: a, CR, LF, b reads as 610D0A62.
        EXPECT_EQ(clientScalar(Service::MariaDB, maria,
                               QStringLiteral("SELECT HEX(COLUMN_COMMENT) FROM information_schema.COLUMNS WHERE "
                                              "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'sql_ddl_comment';"))
                      .trimmed()
                      .toStdString(),
                  comment.toUtf8().toHex().toUpper().toStdString());
    }
    runClient(Service::MariaDB, maria, QStringLiteral("DROP TABLE IF EXISTS sql_ddl_comment;\n"));
}
