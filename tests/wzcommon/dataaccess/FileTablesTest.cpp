/*
 * Tests the reading of delimited text and dBase files as datasets, first by path and then through
 * aliases. By path, the columns of a text file come from the schema written for it or are found in
 * its first lines. The alias tests share a fixture that fills a folder with readable and refused
 * files and writes an alias file pointing at it. The alias file name is set outside the fixture
 * object, so it is set before each test and cleared afterwards.
 */
#include "wzcommon/dataaccess/wzFileTables.h"

#include "platform/data/DataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtilsSchema.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// One character column "A" of width 2 holding "ab".
QByteArray smallDbf()
{
    QByteArray out(32, '\0');
    out[0] = 0x03;
    out[4] = 1;
    // Header size: 32 bytes of file header, 32 for the one column and 1 for the end mark, 65 in
    // all.
    qToLittleEndian<quint16>(32 + 32 + 1, out.data() + 8);
    // Record size: the deletion mark and the two characters, 1 + 2 = 3.
    qToLittleEndian<quint16>(3, out.data() + 10);
    QByteArray d(32, '\0');
    d[0] = 'A';
    d[11] = 'C';
    d[16] = 2;
    // The carriage return ends the column list, the blank marks the record as not deleted, "ab" is
    // its value and 0x1A ends the file.
    return out + d + "\r ab\x1A";
}

} // namespace

// A CSV and the Schema.ini written for it read back through the dataset
// with typed fields and the right values.
TEST(FileTables, CsvWithWrittenSchemaReadsTypedThroughTheDataSet)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("orders.csv"));
    writeBytes(csv, "Order Date;Qty;Amount;Paid;Note\r\n"
                    "2024-03-01;3;12,5;1;plain\r\n"
                    "2024-03-02 10:30:00;;0,25;0;\"semi; colon \"\"quoted\"\"\nand a line\"\r\n");
    TwzColDefs defs;
    const struct {
        const char *name;
        TFieldType type;
        int size;
    } columns[] = {{"Order Date", ftDateTime, 0}, {"Qty", ftInteger, 0}, {"Amount", ftFloat, 0},
                   {"Paid", ftBoolean, 0}, {"Note", ftString, 40}};
    for (const auto &c : columns)
        defs.AddItem(QString::fromUtf8(c.name), c.type, false, c.size, 0, {}, {}, {}, {}, {}, {}, {}, false, false, {}, {});
    WriteTextSchemaFile(csv, QStringLiteral(";"), QStringLiteral("\""), QStringLiteral(","), QString(), true, true,
                        nullptr, defs, nullptr);

    std::unique_ptr<TDataSet> table = CreateFileTable(csv);
    table->Open();
    ASSERT_EQ(table->FieldCount(), 5);
    // The integer column comes back as the 64-bit ftLargeint; the other four keep the type they
    // were declared with.
    const TFieldType types[] = {ftDateTime, ftLargeint, ftFloat, ftBoolean, ftString};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table->Fields(i)->DataType(), types[i]) << i;
    // The longest note is 31 characters, so 40 must come from the schema and not from the data.
    EXPECT_EQ(table->Fields(4)->Size(), 40);
    ASSERT_EQ(table->RecordCount(), 2);
    table->First();
    EXPECT_EQ(table->FieldByName(QStringLiteral("Order Date"))->AsDateTime(), EncodeDate(2024, 3, 1));
    EXPECT_EQ(table->FieldByName(QStringLiteral("Qty"))->AsInteger(), 3);
    EXPECT_DOUBLE_EQ(table->FieldByName(QStringLiteral("Amount"))->AsFloat(), 12.5);
    EXPECT_TRUE(table->FieldByName(QStringLiteral("Paid"))->AsBoolean());
    table->Next();
    // Dates count in days with the time as a fraction: 10:30 is 630 of 1440 minutes, 0.4375 of a
    // day.
    EXPECT_DOUBLE_EQ(table->Fields(0)->AsDateTime(), EncodeDate(2024, 3, 2) + (10 * 60 + 30) / 1440.0);
    EXPECT_TRUE(table->Fields(1)->IsNull());
    EXPECT_DOUBLE_EQ(table->Fields(2)->AsFloat(), 0.25);
    EXPECT_FALSE(table->Fields(3)->AsBoolean());
    EXPECT_EQ(table->Fields(4)->AsString(), QStringLiteral("semi; colon \"quoted\"\nand a line"));
}

// Without a schema the delimiter is found in the first lines and every
// column is text.
TEST(FileTables, TextTableWithoutSchemaFindsTheDelimiter)
{
    QTemporaryDir dir;
    // Each second row holds the cell 2;x. In semi.csv it is quoted; in the other two it stands
    // bare, so one semicolon competes with the two real delimiters of that line and must not win.
    const struct {
        const char *file;
        QByteArray text;
        QChar delimiter;
    } cases[] = {
        {"semi.csv", "a;b;c\r\n1;\"2;x\";3\r\n", QLatin1Char(';')},
        {"tabs.txt", "a\tb\tc\n1\t2;x\t3\n", QLatin1Char('\t')},
        {"pipes.txt", "a|b|c\n1|2;x|3\n", QLatin1Char('|')},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        writeBytes(path, c.text);
        EXPECT_EQ(GetTextTableLayout(path).Delimiter, c.delimiter) << c.file;
        std::unique_ptr<TDataSet> table = CreateFileTable(path);
        table->Open();
        ASSERT_EQ(table->FieldNames(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}))
            << c.file;
        EXPECT_EQ(table->Fields(1)->DataType(), ftString);
        EXPECT_EQ(table->Fields(1)->AsString(), QStringLiteral("2;x")) << c.file;
    }
}

class FileTablesAlias : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_data = m_dir.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(m_data));
        // This file and the next share a base name but differ in extension, letter case and
        // content: reading "ab" or "csv" tells which one was opened.
        writeBytes(m_data + QStringLiteral("/Parts.DBF"), smallDbf());
        writeBytes(m_data + QStringLiteral("/parts.csv"), "A\r\ncsv\r\n");
        writeBytes(m_data + QStringLiteral("/people.txt"), "name,age\r\nAnn,31\r\n");
        writeBytes(m_data + QStringLiteral("/old.db"), QByteArray(64, '\0'));
        writeBytes(m_data + QStringLiteral("/notes.xls"), "not a table");
        // Lies one level above the alias folder and does exist, so refusing "../secret.csv" is a
        // matter of the name and not of a missing file.
        writeBytes(m_dir.filePath(QStringLiteral("secret.csv")), "pin\r\n1234\r\n");
        // Emp points at the same folder as Parts, so its refusal comes from the DRIVER line and
        // not from missing tables.
        writeBytes(m_dir.filePath(QStringLiteral("aliases.ini")),
                   "[Parts]\nDRIVER=STANDARD\nPATH=" + m_data.toUtf8() + "\n[Emp]\nDRIVER=INTRBASE\nPATH="
                       + m_data.toUtf8() + "\n");
        SetBdeAliasFileName(m_dir.filePath(QStringLiteral("aliases.ini")));
    }
    // Runs before m_dir is destroyed, so the name is cleared before the alias file is deleted.
    void TearDown() override { SetBdeAliasFileName(QString()); }
    QTemporaryDir m_dir;
    QString m_data;
};

TEST_F(FileTablesAlias, StandardAliasServesItsFolder)
{
    TStringList names;
    GetBdeTableNames(QStringLiteral("parts"), names);
    // Sorted without regard to case: by character code "Parts.DBF" would come before "parts.csv".
    // The files old.db and notes.xls are in the folder but are not listed.
    EXPECT_EQ(names.ToStringList(),
              (QStringList{QStringLiteral("parts.csv"), QStringLiteral("Parts.DBF"), QStringLiteral("people.txt")}));

    // Without an extension the dBase table comes first, found without regard to case.
    std::unique_ptr<TDataSet> t = CreateBdeTable(QStringLiteral("Parts"), QStringLiteral("parts"));
    t->Open();
    EXPECT_EQ(t->Fields(0)->AsString(), QStringLiteral("ab"));
    t = CreateBdeTable(QStringLiteral("Parts"), QStringLiteral("PARTS.CSV"));
    t->Open();
    EXPECT_EQ(t->Fields(0)->AsString(), QStringLiteral("csv"));
    t = CreateBdeTable(QStringLiteral("Parts"), QStringLiteral("people"));
    t->Open();
    EXPECT_EQ(t->FieldByName(QStringLiteral("age"))->AsString(), QStringLiteral("31"));
}

TEST_F(FileTablesAlias, RefusedTables)
{
    const struct {
        const char *alias;
        const char *table;
        const char *message;
    } cases[] = {
        {"Parts", "../secret.csv", "Invalid table name"},
        {"Parts", "..", "Invalid table name"},
        {"Parts", "/etc/passwd", "Invalid table name"},
        {"Parts", "old", "Paradox tables cannot be read"},
        {"Parts", "notes.xls", "No table driver reads"},
        {"Parts", "missing", "Table missing does not exist in alias Parts"},
        {"Emp", "parts", "Alias Emp is not a STANDARD alias"},
        {"Nowhere", "parts", "Unknown database alias: Nowhere"},
    };
    for (const auto &c : cases) {
        try {
            // Creating and opening stand in one statement, so the refusal may come from either
            // step.
            CreateBdeTable(QString::fromLatin1(c.alias), QString::fromLatin1(c.table))->Open();
            ADD_FAILURE() << c.table << " opened";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.table << ": " << e.message().toStdString();
        }
    }
}
