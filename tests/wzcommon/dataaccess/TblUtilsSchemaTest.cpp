/*
 * Compares the schema files written for text tables with stored fixtures, and pins driver lookup
 * and the lists of field type names. Column definitions go through WriteTextSchemaFile, which adds
 * a section to a shared Schema.ini or writes a .sch file named after the table; the column widths
 * it reports are checked along the way. The driver test points the alias lookup at a temporary
 * file through a shared setting and must reset it at the end.
 */
#include "wzcommon/dataaccess/WZTblUtilsSchema.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tabulix;

namespace {

// Reads without text mode, so line ends are compared exactly as they were written.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Size 0 leaves the width to the writer: below, ftAutoInc comes out as 18 and ftLargeint as 20.
void add(TwzColDefs &defs, const char *name, TFieldType type, int size = 0)
{
    defs.AddItem(QString::fromUtf8(name), type, false, size, 0, {}, {}, {}, {}, {}, {}, {}, false, false, {}, {});
}

} // namespace

TEST(TblUtilsSchema, SchemaIniGolden)
{
    QTemporaryDir dir;
    // A stale section of the same table is replaced, not merged.
    QFile stale(dir.filePath(QStringLiteral("Schema.ini")));
    stale.open(QIODevice::WriteOnly);
    // Col9 lies beyond the four columns of orders, so a merge would leave it visible in the
    // result.
    stale.write("[orders.csv]\r\nCol9=Old Char Width 1\r\n");
    stale.close();

    TwzColDefs orders;
    add(orders, "Order Date", ftDateTime);
    add(orders, "Qty", ftSmallint);
    add(orders, "Amount", ftCurrency);
    add(orders, "Note", ftString, 0);
    TStringList widths;
    WriteTextSchemaFile(dir.filePath(QStringLiteral("orders.csv")), QStringLiteral(","), QStringLiteral("\""),
                        QStringLiteral(" ."), QStringLiteral(", "), true, true, nullptr, orders, &widths);
    EXPECT_EQ(widths.Count(), 0); // only .txt tables report widths

    TwzColDefs semi;
    add(semi, "Id", ftAutoInc);
    add(semi, "Big", ftLargeint);
    add(semi, "Flag", ftBoolean, 1);
    // Id and Big have no size and get widths from their types, while Flag keeps its declared 1.
    WriteTextSchemaFile(dir.filePath(QStringLiteral("semi.txt")), QStringLiteral(";"), QStringLiteral(" "),
                        QStringLiteral(",,"), QString(), true, false, TEncoding::Unicode(), semi, &widths);
    EXPECT_EQ(widths.ToStringList(), (QStringList{"18", "20", "1"}));

    TwzColDefs tabbed;
    add(tabbed, "Name", ftWideString, 30);
    // A separator may be given as # and a character code, here 9 for the tab. The null last
    // argument shows that a caller may do without the widths.
    WriteTextSchemaFile(dir.filePath(QStringLiteral("tabbed.tab")), QStringLiteral("#9"), QStringLiteral("'"),
                        QString(), QString(), true, true, TEncoding::UTF8(), tabbed, nullptr);

    TwzColDefs fixed;
    add(fixed, "Active", ftBoolean, 1);
    add(fixed, "Code", ftString, 8);
    add(fixed, "Total", ftFloat, 12);
    // Empties the three widths of the semicolon table so that they cannot mix with the next ones.
    widths.Clear();
    WriteTextSchemaFile(dir.filePath(QStringLiteral("fixed.txt")), QStringLiteral(" "), QString(), QString(),
                        QString(), true, true, nullptr, fixed, &widths);
    // Active is declared with size 1 but gets 6, the length of its name; Code and Total keep their
    // larger sizes of 8 and 12.
    EXPECT_EQ(widths.ToStringList(), (QStringList{"6", "8", "12"}));

    // One Schema.ini now holds the sections of all four tables, so this single comparison covers
    // every call above. Latin-1 maps each byte to one character, which loses nothing and lets a
    // failure print as text.
    EXPECT_EQ(QString::fromLatin1(readAll(dir.filePath(QStringLiteral("Schema.ini")))),
              QString::fromLatin1(readAll(test::fixturePath(QStringLiteral("dataaccess/schema/Schema.ini")))));
}

TEST(TblUtilsSchema, SchGoldens)
{
    QTemporaryDir dir;
    TwzColDefs three;
    add(three, "Id", ftInteger);
    add(three, "Price", ftFloat);
    add(three, "Label", ftString, 0);
    TStringList widths;
    // The first flag is false here, which sends the layout to three.sch instead of Schema.ini.
    WriteTextSchemaFile(dir.filePath(QStringLiteral("three.csv")), QStringLiteral(","), QStringLiteral("\""),
                        QString(), QString(), false, true, nullptr, three, &widths);
    EXPECT_EQ(widths.Count(), 0);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("three.sch"))),
              readAll(test::fixturePath(QStringLiteral("dataaccess/schema/three.sch"))));

    TwzColDefs fixed;
    add(fixed, "Day", ftDate);
    add(fixed, "Stamp", ftTimeStamp);
    add(fixed, "Ok", ftBoolean);
    add(fixed, "Big", ftLongWord);
    add(fixed, "Small", ftWord);
    WriteTextSchemaFile(dir.filePath(QStringLiteral("fixed.txt")), QString(), QString(), QString(), QString(),
                        false, false, nullptr, fixed, &widths);
    // No column has a size, so these widths follow from the types alone, in column order: 12 for
    // the date, 20 for the timestamp, and so on.
    EXPECT_EQ(widths.ToStringList(), (QStringList{"12", "20", "1", "20", "14"}));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("fixed.sch"))),
              readAll(test::fixturePath(QStringLiteral("dataaccess/schema/fixed.sch"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Schema.ini"))));
}

TEST(TblUtilsSchema, TableNamesThatWouldInjectSectionsAreRefused)
{
    QTemporaryDir dir;
    TwzColDefs one;
    add(one, "A", ftString, 5);
    // The file name becomes a section header in brackets, so a ] or a line break inside it would
    // end the header early and let the rest pass as further content.
    for (const char *name : {"x].csv", "a\nb.csv", "a\r[evil.csv"}) {
        EXPECT_THROW(WriteTextSchemaFile(dir.filePath(QString::fromUtf8(name)), QStringLiteral(","), QString(),
                                         QString(), QString(), true, true, nullptr, one, nullptr),
                     EInvalidOperation)
            << name;
    }
    // The refusal has to come before anything is written, so not even a partial file may exist.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Schema.ini"))));
}

TEST(TblUtilsSchema, DriverDetection)
{
    // These identifiers are case-sensitive: Ora is known, ora is not.
    const struct {
        const char *id;
        TDBDrv drv;
    } fd[] = {{"Ora", ddORA}, {"ora", ddUnknown}, {"PG", ddPGSQL}, {"SQLite", ddSQLite}, {"ADS", ddAdvantageDB},
              {"", ddUnknown}};
    for (const auto &c : fd)
        EXPECT_EQ(GetDbDriverFromFDDriverID(QString::fromUtf8(c.id)), c.drv) << c.id;

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("aliases.ini")));
    f.open(QIODevice::WriteOnly);
    f.write("[Shop]\nDRIVER=STANDARD\nPATH=/data/shop\n[Ledger]\nDRIVER=INTRBASE\nSERVER NAME=/db/l.fdb\n");
    f.close();
    SetBdeAliasFileName(f.fileName());
    // An argument is a driver, alias or file name, optionally followed by | and an extension. Shop
    // is a STANDARD alias, so the extension decides: .db gives ddPDOX, and no extension gives
    // ddBdeStd. Ledger names a driver of its own, so its .dbf is ignored and the result is ddIB.
    const struct {
        const char *arg;
        TDBDrv drv;
    } bde[] = {{".DBF", ddDBASE},        {"Shop|.db", ddPDOX},   {"shop|.csv", ddASCII}, {"INTRBASE", ddIB},
               {"Ledger|.dbf", ddIB},    {"x.TXT", ddASCII},     {"oracle", ddORA},      {"msaccess|", ddACCESS},
               {"Shop", ddBdeStd},       {"postgresql", ddPGSQL}, {"sqlite", ddSQLite}};
    for (const auto &c : bde)
        EXPECT_EQ(GetDbDriverFromBDEDriver(QString::fromUtf8(c.arg)), c.drv) << c.arg;
    // The setting outlasts this test, so it must not keep pointing at a file that is about to be
    // removed.
    SetBdeAliasFileName(QString());
}

TEST(TblUtilsSchema, FieldTypeNames)
{
    TStringList names;
    // The call must replace the list; a leftover entry would upset the count below.
    names.Add(QStringLiteral("stale"));
    GetFieldTypeNames(grwFireDAC, ddMSSQL, names);
    EXPECT_EQ(names.Count(), 16);
    // A negative index means the name is absent.
    EXPECT_LT(names.IndexOf(QStringLiteral("DATE")), 0);
    EXPECT_LT(names.IndexOf(QStringLiteral("TIME")), 0);
    EXPECT_EQ(names[3], QStringLiteral("CHAR"));

    GetFieldTypeNames(grwBDE, ddDBASE, names);
    EXPECT_EQ(names.ToStringList(), (QStringList{"BOOLEAN", "BLOB", "CHARACTER", "DATE", "INTEGER", "NUMERIC", "SMALLINT"}));
    // The engine matters as well as the driver: for the same ddDBASE, grwBDE lists BOOLEAN where
    // grwADO lists LOGICAL.
    GetFieldTypeNames(grwADO, ddDBASE, names);
    EXPECT_EQ(names[4], QStringLiteral("LOGICAL"));
    GetFieldTypeNames(grwFireDAC, ddFB, names);
    EXPECT_EQ(names.ToStringList().mid(0, 4), (QStringList{"BLOB SUB_TYPE 0", "BLOB SUB_TYPE 1", "BIGINT", "CHAR"}));
    GetFieldTypeNames(grwADO, ddLotus, names);
    EXPECT_EQ(names.ToStringList(), (QStringList{"CHAR", "DATE", "FLOAT", "INTEGER", "MEMO", "YESNO"}));
    GetFieldTypeNames(grwADO, ddCSV, names);
    EXPECT_EQ(names.Count(), 5);
}
