/*
 * Writes small text and dBASE tables into a temporary directory and reads them back through the
 * dataset classes, checking field types, record counts, values and the refusal to edit. A text
 * table takes its columns from Schema.ini, from a layout set by the caller or from its header
 * line. Layout and encoding are changed between Close and Open, and the next Open reads the file
 * with them.
 */
#include "platform/data/DbfDataSet.h"
#include "platform/data/TextDataSet.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/data/DbfTestTables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

// A fixed-width table described by Schema.ini reads as typed fields; the
// records arrive in several fetches.
TEST(TextDataSet, SchemaIniGivesTypedFields)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Schema.ini")),
              "[stock.txt]\r\nFormat=FixedLength\r\nColNameHeader=False\r\n"
              "Col1=Code Char Width 4\r\nCol2=Qty Integer Width 6\r\nCol3=\"Unit Price\" Float Width 8\r\n"
              "Col4=Seen Date Width 10\r\nCol5=Ok Bit Width 1\r\n");
    QByteArray text;
    // Each line is 4 + 6 + 8 + 10 + 1 = 29 characters, matching the widths in the schema. Record
    // 599 holds "599 ", "  5990", "    2.50", the date and "1", as 599 is odd.
    for (int i = 0; i < 600; ++i)
        text += QByteArray::number(i).leftJustified(4, ' ') + QByteArray::number(i * 10).rightJustified(6, ' ')
            + "    2.50" + "2024-03-01" + (i % 2 ? "1" : "0") + "\r\n";
    writeFile(dir.filePath(QStringLiteral("stock.txt")), text);

    TTextDataSet table;
    table.SetFileName(dir.filePath(QStringLiteral("stock.txt")));
    table.Open();
    ASSERT_EQ(table.FieldCount(), 5);
    const TFieldType types[] = {ftString, ftLargeint, ftFloat, ftDateTime, ftBoolean};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table.Fields(i)->DataType(), types[i]) << i;
    EXPECT_EQ(table.Fields(0)->Size(), 4);
    EXPECT_EQ(table.Fields(2)->FieldName(), QStringLiteral("Unit Price"));
    EXPECT_EQ(table.RecordCount(), 600);
    table.Last();
    // The schema spells the name "Code", so the lookup must ignore case. The blank that pads "599"
    // to four characters must not come back.
    EXPECT_EQ(table.FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("599"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Qty"))->AsLargeInt(), 5990);
    EXPECT_DOUBLE_EQ(table.FieldByName(QStringLiteral("Unit Price"))->AsFloat(), 2.5);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Seen"))->AsDateTime(), EncodeDate(2024, 3, 1));
    EXPECT_TRUE(table.FieldByName(QStringLiteral("Ok"))->AsBoolean());
    EXPECT_THROW(table.Edit(), EDatabaseError);
}

// A layout given by the caller wins over the schema; without either the
// file is CSV with a header line and text columns.
TEST(TextDataSet, LayoutChoice)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    writeFile(csv, "x;y\r\n1;2\r\n");
    TTextDataSet table;
    table.SetFileName(csv);
    table.Open();
    // The default separator is not the semicolon, so the whole header "x;y" becomes the name of a
    // single column.
    ASSERT_EQ(table.FieldCount(), 1);
    EXPECT_EQ(table.Fields(0)->FieldName(), QStringLiteral("x;y"));
    EXPECT_EQ(table.Fields(0)->DataType(), ftString);
    table.Close();

    TTextTableLayout layout;
    layout.Delimiter = QLatin1Char(';');
    layout.Columns = {{QStringLiteral("x"), ftLargeint, 0}, {QStringLiteral("y"), ftLargeint, 0}};
    table.SetLayout(layout);
    table.Open();
    ASSERT_EQ(table.FieldCount(), 2);
    // The header line is still passed over with this layout: of the two lines in the file only
    // "1;2" is a record.
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.Fields(1)->AsInteger(), 2);
    EXPECT_THROW(table.SetLayout(layout), EDatabaseError); // only while closed
    table.Close();

    // The file changed: opening again reads it again.
    writeFile(csv, "x;y\r\n1;2\r\n3;4\r\n");
    table.Open();
    EXPECT_EQ(table.RecordCount(), 2);
}

TEST(DbfDataSet, GivesTheTableAsADataSet)
{
    QTemporaryDir dir;
    const QString dbf = dir.filePath(QStringLiteral("t.dbf"));
    QList<QByteArray> records;
    // A leading "*" marks a dBASE record as deleted, here number 5. Only record 0 refers to a
    // memo; the others pass 0 and must read as null.
    for (int i = 0; i < 300; ++i)
        records.append((i == 5 ? "*" : " ") + QByteArray::number(i).rightJustified(6, ' ') + "  3.25" + "20240229"
                       + "T" + "\x82t\xe9" + memoRef(i == 0 ? 1 : 0));
    writeFile(dbf, dbfTable(0x83, 0, {{"N", 'N', 6}, {"F", 'N', 6, 2}, {"D", 'D', 8}, {"L", 'L', 1}, {"S", 'C', 3},
                                      {"M", 'M', 10}},
                            records));
    writeFile(dir.filePath(QStringLiteral("t.dbt")), dbt3Memos({"memo"}));

    TDbfDataSet table;
    table.SetFileName(dbf);
    table.Open();
    ASSERT_EQ(table.FieldCount(), 6);
    // A numeric column without decimals gives integers, while the one declared with two decimals
    // gives floats.
    const TFieldType types[] = {ftInteger, ftFloat, ftDate, ftBoolean, ftString, ftMemo};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(table.Fields(i)->DataType(), types[i]) << i;
    EXPECT_EQ(table.Fields(4)->Size(), 3);
    // The deleted record is left out, which makes 299 of 300.
    EXPECT_EQ(table.RecordCount(), 299);
    EXPECT_EQ(table.Fields(5)->AsString(), QStringLiteral("memo"));
    EXPECT_EQ(table.Fields(4)->AsString(), QStringLiteral("\u00e9t\u0398")); // OEM page 437
    EXPECT_EQ(table.Fields(2)->AsDateTime(), EncodeDate(2024, 2, 29));
    table.Last();
    EXPECT_EQ(table.Fields(0)->AsInteger(), 299);
    EXPECT_DOUBLE_EQ(table.Fields(1)->AsFloat(), 3.25);
    EXPECT_TRUE(table.Fields(5)->IsNull());
    EXPECT_THROW(table.Delete(), EDatabaseError);
    table.Close();

    // The same three bytes now decode by the ANSI page: 82 was an accented e in page 437 and
    // becomes a low quotation mark, while E9 becomes the accented e.
    table.SetEncoding(TEncoding::ANSI());
    table.Open();
    EXPECT_EQ(table.Fields(4)->AsString(), QStringLiteral("\u201at\u00e9"));
}
