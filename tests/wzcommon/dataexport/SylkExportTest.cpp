/*
 * Checks the SYLK export byte for byte, then lets an office suite read an exported file. Small
 * tables in memory go through exportSylk, which returns the bytes of the stream, and lines builds
 * the expected records with their CR LF ends. The cases cover titles, nulls, special characters in
 * text, and numbers under foreign separators or beyond a double's precision. The last test writes
 * a file and compares the cells converted from it.
 */
#include "ExportTestSupport.h"

#include "tests/support/OfficeConversion.h"

#include "platform/data/MemDataSet.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/dataexport/wzExportSylk.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A (integer) and B (string); a null is given as an invalid variant.
std::unique_ptr<TMemDataSet> table(const QList<QVariantList> &rows, TFieldType bType = ftString)
{
    // Only a string column takes a length; the other types pass 0.
    return memTable({{QStringLiteral("A"), ftInteger}, {QStringLiteral("B"), bType, bType == ftString ? 100 : 0}}, rows);
}

QByteArray exportSylk(TDataSet &ds, bool title = true)
{
    TWZExport2Sylk e;
    e.SetSrcDataset(&ds);
    e.SetIncludeColHeaders(title);
    // Runs after the data set and the title choice are set and before anything is written.
    e.CheckMappings();
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    e.ExportToStream(out);
    return out.data();
}

QByteArray lines(std::initializer_list<const char *> items)
{
    QByteArray out;
    for (const char *line : items)
        out += QByteArray(line) + "\r\n";
    return out;
}

} // namespace

TEST(SylkExport, TwoRecordsWithAndWithoutTitle)
{
    auto ds = table({{1, QStringLiteral("x")}, {2, QStringLiteral("y")}});
    // Y stands only on the first cell of a row; the cells after it give X alone and stay on that
    // row.
    EXPECT_EQ(exportSylk(*ds),
              lines({"ID;PVEZ", "C;X1;Y1;K\"A\"", "C;X2;K\"B\"", "C;X1;Y2;K1", "C;X2;K\"x\"", "C;X1;Y3;K2",
                     "C;X2;K\"y\"", "E"}));
    EXPECT_EQ(exportSylk(*ds, false),
              lines({"ID;PVEZ", "C;X1;Y1;K1", "C;X2;K\"x\"", "C;X1;Y2;K2", "C;X2;K\"y\"", "E"}));

    TWZExport2Sylk e;
    EXPECT_EQ(e.GetDescription(), QStringLiteral("SYLK"));
    EXPECT_EQ(e.Encoding(), QString());
    EXPECT_FALSE(e.IncludeBOM());
    EXPECT_FALSE(e.UseGUIViewSettings());
}

TEST(SylkExport, NullsSeparatorsBreaksAndLetters)
{
    // A null in column A is written as an empty text, which keeps the record carrying Y. The null
    // in column B simply has no record.
    auto ds = table({{QVariant(), QStringLiteral("first null")},
                     {3, QVariant()},
                     {4, QStringLiteral("a;b")},
                     {5, QStringLiteral("one\r\ntwo\nthree\rfour")},
                     {6, QStringLiteral("caf\u00e9")}});
    // Each break becomes this one sequence, whether it was CR LF, LF or CR. A semicolon in text is
    // doubled, and the accented letter comes out as a question mark.
    const QByteArray esc("\x1B :");
    EXPECT_EQ(exportSylk(*ds, false),
              lines({"ID;PVEZ", "C;X1;Y1;K\"\"", "C;X2;K\"first null\"", "C;X1;Y2;K3", "C;X1;Y3;K4",
                     "C;X2;K\"a;;b\"", "C;X1;Y4;K5"})
                  + "C;X2;K\"one" + esc + "two" + esc + "three" + esc + "four\"\r\n"
                  + lines({"C;X1;Y5;K6", "C;X2;K\"caf?\"", "E"}));
}

TEST(SylkExport, NumbersUseAPointWhateverTheUsersSeparator)
{
    auto ds = table({{1, 1234.5}, {2, -0.25}}, ftFloat);
    ScopedFormatSettings comma;
    comma->DecimalSeparator = QLatin1Char(',');
    comma->ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(exportSylk(*ds, false),
              lines({"ID;PVEZ", "C;X1;Y1;K1", "C;X2;K1234.5", "C;X1;Y2;K2", "C;X2;K-0.25", "E"}));
    // The export must leave the user's separator as it found it.
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, QLatin1Char(','));
}

// Reals keep every place, not the 15 digits of their text, also under a
// decimal comma; integers past 2^53, which a reader would round as reals,
// stand as the text of their digits.
TEST(SylkExport, NumbersKeepEveryPlace)
{
    // 9007199254740992 is 2^53 and still a number; the next integer is quoted. Doubles near 1e15
    // lie 0.125 apart, so the written .2 reads back as .25.
    auto ds = memTable({{QStringLiteral("A"), ftLargeint}, {QStringLiteral("B"), ftFloat}},
                       {{qint64(9007199254740992), 3.141592653589793},
                        {qint64(9007199254740993), 1e15 + 0.25},
                        {qint64(-9223372036854775807LL - 1), -1e-300}});
    ScopedFormatSettings comma;
    comma->DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(exportSylk(*ds, false),
              lines({"ID;PVEZ", "C;X1;Y1;K9007199254740992", "C;X2;K3.141592653589793", "C;X1;Y2;K\"9007199254740993\"",
                     "C;X2;K1000000000000000.2", "C;X1;Y3;K\"-9223372036854775808\"", "C;X2;K-1E-300", "E"}));
}

TEST(SylkExportOfficeInterop, TheOfficeSuiteReadsTheSourceCells)
{
    QTemporaryDir dir;
    auto ds = table({{1, QStringLiteral("plain")},
                     {QVariant(), QStringLiteral("a;b")},
                     {3, QStringLiteral("line one\r\nline two")},
                     {-40, QVariant()}});
    TWZExport2Sylk e;
    e.SetSrcDataset(ds.get());
    e.CheckMappings();
    QString name = dir.filePath(QStringLiteral("cells.slk"));
    e.ExportToFile(name);
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
    QList<QStringList> fromOffice;
    QString log;
    ASSERT_TRUE(officeCells(name, dir.filePath(QStringLiteral("out")), fromOffice, log)) << log.toStdString();
    // The title row is there without being asked for, a null reads as an empty cell, and the CR LF
    // returns as a line feed.
    const QList<QStringList> expected{{"A", "B"}, {"1", "plain"}, {"", "a;b"}, {"3", "line one\nline two"}, {"-40", ""}};
    EXPECT_EQ(fromOffice, expected);
}
