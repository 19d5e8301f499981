/*
 * Checks the DBF reading code against two independent programs. The rows in kDbfRows are written
 * as CSV and converted by the office suite into a dBase table with memos. TDbfTableReader must
 * then return the source rows, and TDbfDataSet must agree with what the Python library dbfread
 * gets from the same file. The second half compares the two readers with each other, not with
 * kDbfRows.
 */
#include "platform/data/DbfDataSet.h"
#include "platform/data/DbfDriver.h"
#include "platform/rtl/Encoding.h"
#include "tests/support/OfficeConversion.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace tabulix;

namespace {

// Runs a program with a time limit; its standard output, or nothing when it
// could not run or failed (the errors then go to *errors).
std::optional<QByteArray> run(const QString &program, const QStringList &args, QString *errors)
{
    // Programs that ran to their end leave their error output in *errors, even after success; the
    // other two cases get a fixed text.
    const test::ProgramRun run = test::runWithTimeLimit(program, args, 180000);
    *errors = !run.started ? QStringLiteral("could not start") : !run.finished ? QStringLiteral("timed out")
                                                                                : QString::fromLocal8Bit(run.err);
    if (!run.succeeded())
        return std::nullopt;
    return run.out;
}

// Values must fit the column types that sourceCsv declares: a name has at most 20 characters and a
// price two decimals, or the table could not give them back unchanged.
struct Row {
    qint64 id;
    QString name;
    QString note; // empty: no memo
    double price;
    QDate day;    // null: blank
    bool ok;
};

// Covers the awkward cases: separators, quotes and a line break inside a memo, a euro sign, long
// memos, blank fields, a negative price, and an id above the signed 16-bit range.
const QList<Row> kDbfRows = {
    {1, QStringLiteral("Caf\u00e9"), QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln, \"quoted\"\nline two; third"), 12.5,
     QDate(2024, 3, 1), true},
    {2, QStringLiteral("Bravo"), QString(600, QLatin1Char('x')) + QStringLiteral(" \u20ac end"), 0.25, QDate(), false},
    {3, QString(), QString(), -3.75, QDate(2023, 12, 31), false},
    {40000, QStringLiteral("Long memo next"), QString(3000, QLatin1Char('m')), 99999.99, QDate(1999, 12, 31), true},
};

// Quotes a field only if it holds a separator, a quote or a line break, and doubles inner quotes:
// a "b" becomes "a ""b""".
QString csvField(const QString &s)
{
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')))
        return s;
    QString q = s;
    return QLatin1Char('"') + q.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The first line gives each column's dBase type, as the office suite's
// dBase export reads it.
QByteArray sourceCsv()
{
    QString out = QStringLiteral("ID,N,10,0;NAME,C,20;NOTE,M;PRICE,N,10,2;DAY,D;OK,L\n");
    // Row 3 becomes 3;;;-3.75;2023-12-31;0, with nothing between the separators for the empty name
    // and note. The texts are filled in by one arg call with several arguments, so a percent sign
    // and digit inside them would not be taken for a placeholder.
    for (const Row &r : kDbfRows)
        out += QStringLiteral("%1;%2;%3;%4;%5;%6\n")
                   .arg(r.id)
                   .arg(csvField(r.name), csvField(r.note), QString::number(r.price, 'f', 2),
                        r.day.isNull() ? QString() : r.day.toString(Qt::ISODate), r.ok ? QStringLiteral("1") : QStringLiteral("0"));
    return out.toUtf8();
}

// dBase memos keep line breaks as CR LF.
QString memoForm(const QString &s)
{
    QString t = s;
    return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

TEST(DbfDriverOfficeInterop, MemoTableWrittenByTheOfficeSuiteReadsAsItsSourceAndAsDbfread)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("items.csv"));
    {
        // The inner block closes the file, so its contents are written out before the converter
        // opens it.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sourceCsv());
    }
    // ";" separated, '"' quoted, UTF-8, from line 1; written in Windows-1252.
    const auto converted = tabulix::test::convertWithOffice(csv, QStringLiteral("dbf:dBase:1"), dir.filePath(QStringLiteral("out")),
                                             {QStringLiteral("--infilter=CSV:59,34,76,1")});
    ASSERT_TRUE(converted.ok) << converted.log.toStdString() << " (the dBase export needs libreoffice-base-drivers)";
    const QString dbf = converted.outputFile;

    // The suite leaves the code-page byte unset: the page is given here.
    TDbfTableReader reader(dbf, TEncoding::ANSI());
    ASSERT_EQ(reader.Fields().size(), 6);
    EXPECT_EQ(reader.Fields()[2].DataType, ftMemo);
    QList<QVariantList> ours;
    QVariantList values;
    while (reader.ReadNext(values))
        ours.append(values);
    // Stops the test on a wrong row count, since the loop below indexes ours by the source rows.
    ASSERT_EQ(ours.size(), kDbfRows.size());
    for (qsizetype i = 0; i < kDbfRows.size(); ++i) {
        SCOPED_TRACE(i);
        const Row &r = kDbfRows[i];
        const QVariantList &v = ours[i];
        EXPECT_EQ(v[0].toLongLong(), r.id);
        EXPECT_EQ(v[1].toString(), r.name);
        if (r.note.isEmpty()) {
            // An empty note must come back as null, not just as empty text, which toString could
            // not tell apart.
            EXPECT_TRUE(v[2].isNull());
        }
        else
            EXPECT_EQ(v[2].toString(), memoForm(r.note));
        EXPECT_DOUBLE_EQ(v[3].toDouble(), r.price);
        EXPECT_EQ(v[4].toDate(), r.day);
        EXPECT_EQ(v[5].toBool(), r.ok);
    }

    // The same table through the dataset matches what dbfread reads.
    QString errors;
    // JSON has no date type, so dates travel as ISO text and blanks as null. Strict decoding makes
    // dbfread fail on a byte that cp1252 does not define instead of replacing it. The file path
    // arrives as sys.argv[1].
    const auto dumped = run(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import dbfread, json, sys\n"
                                            "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
                                            "conv = lambda v: v.isoformat() if hasattr(v, 'isoformat') else v\n"
                                            "print(json.dumps([[conv(v) for v in r.values()] for r in t]))\n"),
                             dbf},
                            &errors);
    ASSERT_TRUE(dumped) << errors.toStdString();
    const QJsonArray theirs = QJsonDocument::fromJson(*dumped).array();
    TDbfDataSet table;
    table.SetFileName(dbf);
    table.SetEncoding(TEncoding::ANSI());
    table.Open();
    // Output that is not valid JSON gives an empty array and fails here, instead of passing with
    // no rows compared.
    ASSERT_EQ(theirs.size(), table.RecordCount());
    for (int i = 0; i < theirs.size(); ++i) {
        SCOPED_TRACE(i);
        // Record numbers start at 1, array indexes at 0.
        table.SetRecNo(i + 1);
        const QJsonArray row = theirs[i].toArray();
        ASSERT_EQ(row.size(), table.FieldCount());
        EXPECT_EQ(table.Fields(0)->AsLargeInt(), row[0].toInteger());
        EXPECT_EQ(table.Fields(1)->AsString(), row[1].toString());
        // Nulls are compared on their own because a JSON null also turns into an empty string, so
        // the text comparison alone would accept null against empty.
        EXPECT_EQ(table.Fields(2)->IsNull(), row[2].isNull());
        EXPECT_EQ(table.Fields(2)->AsString(), row[2].toString());
        EXPECT_DOUBLE_EQ(table.Fields(3)->AsFloat(), row[3].toDouble());
        EXPECT_EQ(table.Fields(4)->IsNull(), row[4].isNull());
        if (!row[4].isNull()) {
            EXPECT_EQ(table.Fields(4)->AsVariant().toDate(), QDate::fromString(row[4].toString(), Qt::ISODate));
        }
        EXPECT_EQ(table.Fields(5)->AsBoolean(), row[5].toBool());
    }
}
