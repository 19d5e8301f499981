/*
 * Writes text tables with their schema files and reads them back, to show that writer and reader
 * agree. WriteTextSchemaFile describes the columns, ReadTextTableSchema turns that description
 * into a layout, and TTextTableReader uses the layout to deliver typed rows. The layout must be
 * complete before the reader is built, because the constructor already checks the values against
 * the column types. Separated, fixed-width and schema-less tables are covered, as is one large
 * enough to be decoded in pieces.
 */
#include "platform/data/TextDriver.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/WZTblUtilsSchema.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

void addColumnDef(TwzColDefs &defs, const char *name, TFieldType type, int size = 0)
{
    defs.AddItem(QString::fromUtf8(name), type, false, size, 0, {}, {}, {}, {}, {}, {}, {}, false, false, {}, {});
}

// Replaces the whole file and keeps line ends as given, since text mode is off. The file is closed
// on return, so a reader can open it at once.
void writeTextFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

} // namespace

// A table described by the schema writer reads back with typed columns.
TEST(TextTableRoundTrip, CsvWithSchemaIniReadsTyped)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("orders.csv"));
    // The second record gathers the hard cases: an empty number, and a quoted field that contains
    // the separator, doubled quotes and a line break.
    writeTextFile(csv, "Order Date;Qty;Amount;Paid;Note\r\n"
                       "2024-03-01;3;12,5;1;\"plain\"\r\n"
                       "2024-03-02 10:30:00;;0,25;0;\"semi; colon \"\"quoted\"\"\nand a line\"\r\n");
    TwzColDefs defs;
    addColumnDef(defs, "Order Date", ftDateTime);
    addColumnDef(defs, "Qty", ftInteger);
    addColumnDef(defs, "Amount", ftFloat);
    addColumnDef(defs, "Paid", ftBoolean);
    addColumnDef(defs, "Note", ftString, 40);
    // With the semicolon as separator, the comma is free to be the decimal sign, so 12,5 reads
    // back as 12.5.
    WriteTextSchemaFile(csv, QStringLiteral(";"), QStringLiteral("\""), QStringLiteral(","), QString(), true, true,
                        nullptr, defs, nullptr);

    TTextTableLayout layout;
    ASSERT_TRUE(ReadTextTableSchema(csv, layout));
    TTextTableReader table(csv, layout);
    ASSERT_EQ(table.Columns().size(), 5);
    EXPECT_EQ(table.Columns()[0].Name, QStringLiteral("Order Date"));
    // Qty was declared ftInteger but returns as ftLargeint: the round trip keeps the kind of a
    // column, not always its exact type.
    const TFieldType types[] = {ftDateTime, ftLargeint, ftFloat, ftBoolean, ftString};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table.Columns()[i].DataType, types[i]) << i;
    EXPECT_EQ(table.Columns()[4].Width, 40);

    ASSERT_EQ(table.Rows().size(), 2);
    const QVariantList &r1 = table.Rows()[0];
    EXPECT_DOUBLE_EQ(r1[0].toDouble(), EncodeDate(2024, 3, 1));
    EXPECT_EQ(r1[1].toLongLong(), 3);
    EXPECT_DOUBLE_EQ(r1[2].toDouble(), 12.5);
    EXPECT_TRUE(r1[3].toBool());
    EXPECT_EQ(r1[4].toString(), QStringLiteral("plain"));
    const QVariantList &r2 = table.Rows()[1];
    // Half past ten is 10.5 of 24 hours, which adds 0.4375 to the day number.
    EXPECT_DOUBLE_EQ(r2[0].toDouble(), EncodeDate(2024, 3, 2) + 10.5 / 24);
    // An empty field becomes null, not zero.
    EXPECT_TRUE(r2[1].isNull());
    EXPECT_DOUBLE_EQ(r2[2].toDouble(), 0.25);
    EXPECT_FALSE(r2[3].toBool());
    EXPECT_EQ(r2[4].toString(), QStringLiteral("semi; colon \"quoted\"\nand a line"));

    // A value that does not fit its column type names the row and column.
    writeTextFile(csv, "Order Date;Qty;Amount;Paid;Note\r\n2024-03-01;three;1;1;x\r\n");
    try {
        // No row is requested here; building the reader is enough to raise the error.
        TTextTableReader bad(csv, layout);
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Qty"))) << e.message().toStdString();
        // The header counts as row 1, so the first data record is row 2.
        EXPECT_TRUE(e.message().contains(QStringLiteral("row 2"))) << e.message().toStdString();
    }
}

TEST(TextTableRoundTrip, FixedWidthWithSchFile)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("stock.txt"));
    TwzColDefs defs;
    addColumnDef(defs, "Code", ftString, 6);
    addColumnDef(defs, "Qty", ftSmallint);
    // The schema is written before the table exists, so the writer needs only the path. Without a
    // separator the columns are laid out by width.
    WriteTextSchemaFile(txt, QString(), QString(), QString(), QString(), false, false, nullptr, defs, nullptr);
    // Code takes 6 characters and Qty the next 14. AB-1 is padded with two blanks, and 42 with 14
    // - 2 = 12 blanks in front; the one-digit 7 needs 13.
    writeTextFile(txt, "AB-1  " + QByteArray(14 - 2, ' ') + "42\n" + "ZZ    " + QByteArray(13, ' ') + "7\n");
    TTextTableLayout layout;
    ASSERT_TRUE(ReadTextTableSchema(txt, layout));
    EXPECT_TRUE(layout.Fixed);
    TTextTableReader table(txt, layout);
    ASSERT_EQ(table.Rows().size(), 2);
    EXPECT_EQ(table.Rows()[0][0].toString(), QStringLiteral("AB-1")); // padding dropped
    EXPECT_EQ(table.Rows()[0][1].toLongLong(), 42);
    EXPECT_EQ(table.Rows()[1][1].toLongLong(), 7);

    // Without a schema the header names text columns.
    const QString plain = dir.filePath(QStringLiteral("plain.csv"));
    writeTextFile(plain, "a,b\n1,x\n");
    TTextTableLayout none;
    // False only means that no schema was found; the layout still holds defaults the reader can
    // work with, a comma separator and a header line.
    EXPECT_FALSE(ReadTextTableSchema(plain, none));
    TTextTableReader t2(plain, none);
    EXPECT_EQ(t2.Columns()[1].Name, QStringLiteral("b"));
    // The value stays the text 1, as no schema declares the column numeric.
    EXPECT_EQ(t2.Rows()[0][0], QVariant(QStringLiteral("1")));
}

// Fields separated by blanks stay separated fields in both schema files,
// and a UTF-8 file keeps its column names whole in Schema.ini.
TEST(TextTableRoundTrip, BlankSeparatorsAndUtf8NamesSurviveTheSchema)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("people.txt"));
    writeTextFile(txt, QStringLiteral("Імʼя Місто\nОлена Київ\nIvan Lviv\n").toUtf8());
    TwzColDefs defs;
    addColumnDef(defs, "Імʼя", ftString, 10);
    addColumnDef(defs, "Місто", ftString, 10);
    for (const bool schemaIni : {true, false}) {
        SCOPED_TRACE(schemaIni ? "Schema.ini" : ".sch");
        // The code 32 stands for a blank. The same variable feeds two flags, so the .sch pass also
        // differs from the Schema.ini pass in the second one.
        WriteTextSchemaFile(txt, QStringLiteral("#32"), QString(), QString(), QString(), schemaIni, schemaIni,
                            TEncoding::UTF8(), defs, nullptr);
        TTextTableLayout layout;
        ASSERT_TRUE(ReadTextTableSchema(txt, layout));
        // Blanks are also the padding of fixed-width tables, so the layout has to record that here
        // they separate fields.
        EXPECT_FALSE(layout.Fixed);
        EXPECT_EQ(layout.Delimiter, QLatin1Char(' '));
        // The .sch pass checks the layout alone; names and rows are read only through Schema.ini.
        if (!schemaIni)
            continue;
        TTextTableReader table(txt, layout);
        ASSERT_EQ(table.Columns().size(), 2);
        EXPECT_EQ(table.Columns()[0].Name, QStringLiteral("Імʼя"));
        ASSERT_EQ(table.Rows().size(), 2);
        EXPECT_EQ(table.Rows()[0][0].toString(), QStringLiteral("Олена"));
        EXPECT_EQ(table.Rows()[1][1].toString(), QStringLiteral("Lviv"));
        // Schema.ini must go before the second pass, or the lookup could find it instead of the
        // .sch file.
        QFile::remove(dir.filePath(QStringLiteral("Schema.ini")));
    }
}

// Tables larger than the pieces the reader decodes at a time: records whose
// quoted line breaks, doubled quotes and non-Latin letters fall on every
// kind of piece boundary read back whole, in UTF-8 and in UTF-16 of both
// byte orders, and a bad value near the end is still reported on opening.
TEST(TextTableRoundTrip, LargeTablesReadWholeAcrossPieces)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    constexpr int rows = 40000; // about 3 MB
    QString text = QStringLiteral("id,note,city\r\n");
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("%1,\"line %1\r\nsaid \"\"ok\"\", %2\",Київ %1\r\n").arg(i).arg(QString(i % 7, u'x'));
    struct Case {
        const char *name;
        const TEncoding *encoding;
    };
    for (const Case &c : {Case{"UTF-8", TEncoding::UTF8()}, Case{"UTF-16LE", TEncoding::Unicode()},
                          Case{"UTF-16BE", TEncoding::BigEndianUnicode()}}) {
        SCOPED_TRACE(c.name);
        // The layout below stays at its defaults, so the byte-order mark written first is what
        // tells the reader the encoding.
        writeTextFile(csv, c.encoding->GetPreamble() + c.encoding->GetBytes(text));
        TTextTableLayout layout;
        TTextTableReader table(csv, layout);
        ASSERT_EQ(table.Columns().size(), 3);
        int read = 0;
        QVariantList row;
        // Next fills row and returns false at the end. The checks inside are ASSERTs, so one
        // misplaced record stops the test instead of causing thousands of failures.
        while (table.Next(row)) {
            ASSERT_EQ(row.size(), 3);
            const QString expected =
                QStringLiteral("line %1\r\nsaid \"ok\", %2").arg(read).arg(QString(read % 7, u'x'));
            ASSERT_EQ(row[0].toString(), QString::number(read));
            ASSERT_EQ(row[1].toString(), expected) << "row " << read;
            ASSERT_EQ(row[2].toString(), QStringLiteral("Київ %1").arg(read));
            ++read;
        }
        // Catches a reader that stops early, which the loop alone would not notice.
        EXPECT_EQ(read, rows);
    }

    // A column type that the last rows break: the error names the row.
    const QString typed = dir.filePath(QStringLiteral("typed.csv"));
    QByteArray bytes = "n\n";
    for (int i = 0; i < 300000; ++i)
        bytes += QByteArray::number(i) + '\n';
    bytes += "many\n";
    writeTextFile(typed, bytes);
    TTextTableLayout layout;
    // The layout is filled by hand, so no schema file is needed to give the column a type.
    layout.Columns = {{QStringLiteral("n"), ftLargeint, 0}};
    try {
        TTextTableReader bad(typed, layout);
        FAIL();
    } catch (const EConvertError &e) {
        // The header is row 1 and the 300000 numbers fill rows 2 to 300001, which puts the bad
        // value in row 300002.
        EXPECT_TRUE(e.message().contains(QStringLiteral("row 300002"))) << e.message().toStdString();
    }
}
