/*
 * Writes small dBase and FoxPro tables to a temporary directory and checks what TDbfTableReader
 * makes of them. The table bytes come from dbfTable and the memo helpers; the reader's constructor
 * takes in the header and fields, and ReadNext then delivers one row at a time, usually through
 * readAll. The tests move from well-formed layouts to the choice of code page, then to damaged and
 * foreign files. Errors may come from the constructor or from a later read, so the last two tests
 * wrap the reader in a try block. Memo files must be on disk before the reader is opened.
 */
#include "platform/data/DbfDriver.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/data/DbfTestTables.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Reads from the reader's present position until ReadNext returns false. An exception from a bad
// record passes through to the caller, which the test of damaged files relies on.
QList<QVariantList> readAll(TDbfTableReader &reader)
{
    QList<QVariantList> rows;
    QVariantList values;
    while (reader.ReadNext(values))
        rows.append(values);
    return rows;
}

// dbase3Record pads its values to these widths by hand, so the two must change together: 1 flag
// byte plus 10, 5, 8, 8, 1 and 10 bytes makes a record of 43.
const QList<DbfFieldSpec> kDbase3Fields = {
    {"NAME", 'C', 10}, {"QTY", 'N', 5}, {"PRICE", 'N', 8, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1}, {"NOTE", 'M', 10},
};

// Text and dates are filled up on the right, numbers on the left. Padding does not shorten a
// value, so one wider than its field would break the record length that dbfTable works out from
// the field list. The flag '*' marks a record as deleted.
QByteArray dbase3Record(const char *name, const char *qty, const char *price, const char *day, char ok,
                        quint32 memo, char flag = ' ')
{
    return QByteArray(1, flag) + QByteArray(name).leftJustified(10, ' ') + QByteArray(qty).rightJustified(5, ' ')
        + QByteArray(price).rightJustified(8, ' ') + QByteArray(day).leftJustified(8, ' ') + QByteArray(1, ok)
        + memoRef(memo);
}

// A dBase III table with a memo file: every column type, a deleted record,
// blanks, and a memo that spans blocks.
struct Dbase3Table {
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir has to stay above dbf.
    QString dbf = dir.filePath(QStringLiteral("items.dbf"));
    QString longMemo = QString(600, QLatin1Char('x')) + QStringLiteral("\u00e9nd");
    Dbase3Table()
    {
        // The last argument of each record is a memo block number. Block 0 of the memo file is its
        // header, the first memo fits in block 1, and the long one therefore starts at block 2.
        writeFile(dbf, dbfTable(0x83, 0x03, kDbase3Fields,
                                {dbase3Record("Caf\xe9", "42", "12.50", "20240301", 'T', 1),
                                 dbase3Record("Gone", "1", "1", "20240101", 'F', 0, '*'),
                                 dbase3Record("", "", "", "", '?', 0),
                                 dbase3Record("  Lead", "-7", "-0.25", "20231231", 'f', 2)}));
        // The name differs in case from items.dbf, so on a case-sensitive file system the reader
        // has to find the memo file whatever the case of its letters.
        writeFile(dir.filePath(QStringLiteral("ITEMS.DBT")),
                  dbt3Memos({"First memo\r\nsecond line", TEncoding::ANSI()->GetBytes(longMemo)}));
    }
};

} // namespace

TEST(DbfDriver, ReadsDbase3TableWithMemos)
{
    Dbase3Table t;
    TDbfTableReader reader(t.dbf);
    EXPECT_EQ(reader.Version(), 0x83);
    EXPECT_EQ(reader.HeaderCodePage(), 1252);
    // The count is the one in the header and includes the deleted record; reading yields only
    // three rows.
    EXPECT_EQ(reader.RecordCount(), 4u);
    const QList<TDbfField> &f = reader.Fields();
    ASSERT_EQ(f.size(), 6);
    // QTY and PRICE are both of type N: without decimals it becomes an integer, with two decimals
    // a float.
    const TFieldType types[] = {ftString, ftInteger, ftFloat, ftDate, ftBoolean, ftMemo};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f[i].DataType, types[i]) << i;
    EXPECT_EQ(f[0].Name, QStringLiteral("NAME"));
    // The leading 1 is the deletion flag, which puts NOTE at offset 33 of the record.
    EXPECT_EQ(f[5].Offset, 1 + 10 + 5 + 8 + 8 + 1);

    const QList<QVariantList> rows = readAll(reader);
    ASSERT_EQ(rows.size(), 3); // the deleted record is skipped
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(rows[0][1].toLongLong(), 42);
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 12.5);
    EXPECT_EQ(rows[0][3].toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(rows[0][4].toBool(), true);
    EXPECT_EQ(rows[0][5].toString(), QStringLiteral("First memo\r\nsecond line"));

    // Blank text reads as an empty string, while blanks in the other columns, and the '?' of the
    // logical one, read as null.
    EXPECT_EQ(rows[1][0].toString(), QString());
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(rows[1][i].isNull()) << i;

    EXPECT_EQ(rows[2][0].toString(), QStringLiteral("  Lead")); // leading blanks are data
    EXPECT_EQ(rows[2][1].toLongLong(), -7);
    EXPECT_DOUBLE_EQ(rows[2][2].toDouble(), -0.25);
    EXPECT_EQ(rows[2][4].toBool(), false);
    // 603 characters do not fit one 512-byte block, so the reader must carry on into block 3 to
    // reach the accented letter near the end.
    EXPECT_EQ(rows[2][5].toString(), t.longMemo);
}

TEST(DbfDriver, ReadsDbase4BlockMemos)
{
    QTemporaryDir dir;
    QList<quint32> blocks;
    // With blocks of 64 bytes the header is block 0 and "short" takes block 1. The second memo
    // needs 8 + 108 = 116 bytes, so it fills blocks 2 and 3.
    const QByteArray memos = dbt4Memos({"short", QByteArray(100, 'y') + "\x1A inside"}, 64, &blocks);
    writeFile(dir.filePath(QStringLiteral("t.dbt")), memos);
    const QString dbf = dir.filePath(QStringLiteral("t.dbf"));
    // Both columns refer to the second memo, NOTE in the second record and BIN in the first, so
    // the same bytes are read once as text and once as binary.
    writeFile(dbf, dbfTable(0x8B, 0x00, {{"NOTE", 'M', 10}, {"BIN", 'B', 10}},
                            {" " + memoRef(blocks[0]) + memoRef(blocks[1]), " " + memoRef(blocks[1]) + memoRef(0)}));
    TDbfTableReader reader(dbf);
    EXPECT_EQ(reader.Fields()[1].DataType, ftBlob); // B is a binary memo outside FoxPro
    const QList<QVariantList> rows = readAll(reader);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("short"));
    // The length in the block head counts, not the end-of-file mark.
    EXPECT_EQ(rows[0][1].toByteArray(), QByteArray(100, 'y') + "\x1A inside");
    // toByteArray would convert a string as well, so the stored type is checked separately.
    EXPECT_EQ(rows[0][1].metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(rows[1][0].toString().size(), 108);
    EXPECT_TRUE(rows[1][1].isNull());
}

TEST(DbfDriver, ReadsFoxProTableWithBinaryFieldsNullsAndFptMemos)
{
    QTemporaryDir dir;
    QList<quint32> blocks;
    // The 512-byte header covers eight blocks of 64, so the memos start at blocks 8 and 9. The
    // binary one needs its explicit length because it begins with a zero byte.
    writeFile(dir.filePath(QStringLiteral("fox.FPT")),
              fptMemos({{1, "Notiz \x84"}, {0, QByteArray("\x00\x01\x02", 3)}}, 64, &blocks));
    const QString dbf = dir.filePath(QStringLiteral("fox.dbf"));
    const QDate day(2024, 3, 1);
    // Builds one record in the order of the field list below. Numbers and memo references are
    // little-endian binary here, not digits, apart from val. Despite its name, cents counts
    // ten-thousandths: 123456 reads back as 12.3456.
    auto record = [&](qint32 id, qint64 cents, qint32 julian, qint32 ms, double rate, quint32 memo, quint32 pic,
                      const char *val, quint8 nulls) {
        QByteArray r(" ");
        r += le32(quint32(id));
        QByteArray y(8, '\0');
        qToLittleEndian(cents, y.data());
        r += y + le32(quint32(julian)) + le32(quint32(ms));
        QByteArray b(8, '\0');
        quint64 bits;
        // Copying the bits into an integer lets qToLittleEndian fix the byte order of the double
        // on any host.
        std::memcpy(&bits, &rate, 8);
        qToLittleEndian(bits, b.data());
        r += b + le32(memo) + le32(pic) + QByteArray(val).rightJustified(5, ' ') + QByteArray(1, char(nulls));
        return r;
    };
    // 37800500 milliseconds after midnight is 10:30:00.500. In the second record, zeros in AT and
    // NOTE stand for null, and the last argument sets the null bit of VAL.
    writeFile(dbf, dbfTable(0x30, 0x02 /* 850 */,
                            {{"ID", 'I', 4}, {"AMT", 'Y', 8}, {"AT", 'T', 8}, {"RATE", 'B', 8}, {"NOTE", 'M', 4},
                             {"PIC", 'G', 4}, {"VAL", 'N', 5, 0, 0x02}, {"_NullFlags", '0', 1, 0, 0x05}},
                            {record(-5, 123456, qint32(day.toJulianDay()), 37800500, 0.125, blocks[0], blocks[1], "17", 0),
                             record(7, -1, 0, 0, -2.5, 0, 0, "", 0x01)}));
    TDbfTableReader reader(dbf);
    EXPECT_EQ(reader.HeaderCodePage(), 850);
    ASSERT_EQ(reader.Fields().size(), 7); // the null flags stay hidden
    // The letter B is a double in this version, whereas the dBase IV table above uses it for a
    // binary memo.
    const TFieldType types[] = {ftInteger, ftCurrency, ftDateTime, ftFloat, ftMemo, ftBlob, ftInteger};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(reader.Fields()[i].DataType, types[i]) << i;
    const QList<QVariantList> rows = readAll(reader);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toLongLong(), -5);
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 12.3456);
    EXPECT_EQ(rows[0][2].toDateTime(), QDateTime(day, QTime(10, 30, 0, 500), Qt::UTC));
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 0.125);
    EXPECT_EQ(rows[0][4].toString(), QStringLiteral("Notiz \u00e4")); // 0x84 in code page 850
    EXPECT_EQ(rows[0][5].toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(rows[0][6].toLongLong(), 17);
    EXPECT_DOUBLE_EQ(rows[1][1].toDouble(), -0.0001);
    EXPECT_TRUE(rows[1][2].isNull());
    EXPECT_TRUE(rows[1][4].isNull());
    EXPECT_TRUE(rows[1][6].isNull()); // its null bit is set
}

// Text decodes with the page the header names, the configured OEM page when
// it names none, or the page the caller insists on.
TEST(DbfDriver, ChoosesTheCodePage)
{
    // A null override_ leaves the choice to the header. The last case names the page of the first
    // one in its header, yet 0x82 must decode by the OEM page that is passed in.
    struct Case {
        quint8 languageDriver;
        const TEncoding *override_;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {0x03, nullptr, "\xe9", QStringLiteral("\u00e9")},
        {0x57, nullptr, "\xe9", QStringLiteral("\u00e9")},
        {0x00, nullptr, "\x82", QStringLiteral("\u00e9")}, // OEM page 437
        {0x01, nullptr, "\x82", QStringLiteral("\u00e9")},
        {0xC9, nullptr, "\xc4", QStringLiteral("\u0414")},
        {0x03, TEncoding::OEM(), "\x82", QStringLiteral("\u00e9")},
    };
    QTemporaryDir dir;
    const QString dbf = dir.filePath(QStringLiteral("cp.dbf"));
    for (const Case &c : cases) {
        // The value is padded to the four bytes of the field, so the comparison also shows that
        // trailing blanks are dropped.
        writeFile(dbf, dbfTable(0x03, c.languageDriver, {{"T", 'C', 4}}, {" " + c.bytes.leftJustified(4, ' ')}));
        TDbfTableReader reader(dbf, c.override_);
        QVariantList values;
        ASSERT_TRUE(reader.ReadNext(values));
        // Without the cast the quint8 would be printed as a character.
        EXPECT_EQ(values[0].toString(), c.expected) << int(c.languageDriver);
    }
}

TEST(DbfDriver, DamagedOrForeignFilesGiveClearErrors)
{
    // AtOpen means that the constructor has to throw; AtRead marks damage that shows only once
    // records or memos are read.
    enum Stage { AtOpen, AtRead };
    struct Case {
        const char *what;
        std::function<void(QByteArray &table, QByteArray &memo)> damage;
        Stage stage;
        const char *message;
    } cases[] = {
        {"short header", [](QByteArray &t, QByteArray &) { t.truncate(20); }, AtOpen, "header is incomplete"},
        {"record count beyond the file", [](QByteArray &t, QByteArray &) { qToLittleEndian<quint32>(1000000, t.data() + 4); },
         AtOpen, "fewer than the 1000000 records"},
        {"header length zero", [](QByteArray &t, QByteArray &) { qToLittleEndian<quint16>(0, t.data() + 8); }, AtOpen,
         "invalid header length"},
        {"record too short for its fields", [](QByteArray &t, QByteArray &) { qToLittleEndian<quint16>(20, t.data() + 10); },
         AtOpen, "lies outside the record"},
        {"date field of wrong length", [](QByteArray &t, QByteArray &) { t[32 * 4 + 16] = 9; }, AtOpen,
         "field DAY of type D has length 9"},
        {"memo block beyond the file", [](QByteArray &t, QByteArray &) {
             // The first match is the memo reference of record 1. The name and quantity of the
             // deleted record contain the same run of characters, but come later. The replacement
             // is ten bytes too, so no offset moves.
             const int at = t.indexOf("         1");
             t.replace(at, 10, "    999999");
         }, AtRead, "lies beyond the end"},
        {"memo without end mark runs to the end of the file", [](QByteArray &, QByteArray &m) { m.replace("\x1A\x1A", "zz"); },
         AtRead, ""},
        {"number that is not one", [](QByteArray &t, QByteArray &) {
             const int at = t.indexOf("   12.50");
             t.replace(at, 8, "  12x.50");
         }, AtRead, "field PRICE in record 1"},
        {"unreadable date", [](QByteArray &t, QByteArray &) {
             const int at = t.indexOf("20240301");
             t.replace(at, 8, "20241399");
         }, AtRead, "field DAY in record 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a freshly written pair of files, so damage does not carry over to
        // the next.
        Dbase3Table t;
        QFile tf(t.dbf);
        ASSERT_TRUE(tf.open(QIODevice::ReadOnly));
        QByteArray table = tf.readAll();
        tf.close();
        QFile mf(t.dir.filePath(QStringLiteral("ITEMS.DBT")));
        ASSERT_TRUE(mf.open(QIODevice::ReadOnly));
        QByteArray memo = mf.readAll();
        mf.close();
        c.damage(table, memo);
        writeFile(t.dbf, table);
        writeFile(mf.fileName(), memo);
        try {
            TDbfTableReader reader(t.dbf);
            // Reached only if the constructor returned, so a case that should fail at opening is
            // caught here.
            ASSERT_EQ(c.stage, AtRead) << "opened";
            const QList<QVariantList> rows = readAll(reader);
            if (*c.message) {
                ADD_FAILURE() << "read " << rows.size() << " rows";
            } else {
                ASSERT_FALSE(rows.isEmpty());
                // Only the start is compared, because without end marks the memo runs on into the
                // padding and the blocks behind it.
                EXPECT_TRUE(rows[0][5].toString().startsWith(QStringLiteral("First memo\r\nsecond linezz")));
            }
        } catch (const Exception &e) {
            // A case without message text must read through, so any exception fails it. The next
            // check alone would not notice, since every string contains the empty one.
            EXPECT_TRUE(*c.message) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.message().toStdString();
        }
    }
}

TEST(DbfDriver, RefusesOtherFormatsAndMissingMemoFiles)
{
    QTemporaryDir dir;
    // A valid table that the cases vary in one respect: the Paradox ones only by file name, the
    // next two only by the version byte.
    const QByteArray plain = dbfTable(0x03, 0, {{"A", 'C', 2}}, {" ab"});
    struct Case {
        const char *file;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"t.db", plain, "Paradox tables cannot be read"},
        {"T.DB", plain, "Paradox tables cannot be read"},
        {"seven.dbf", QByteArray(1, '\x8C') + plain.mid(1), "dBase level 7"},
        {"foreign.dbf", QByteArray(1, 'P') + plain.mid(1), "is not a dBase table"},
        {"nomemo.dbf", dbfTable(0x83, 0, {{"M", 'M', 10}}, {" " + memoRef(1)}), "memo file"},
        {"odd.dbf", dbfTable(0x03, 0, {{"V", 'V', 10}}, {" " + QByteArray(10, ' ')}), "unsupported type 'V'"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        writeFile(path, c.bytes);
        try {
            TDbfTableReader reader(path);
            // Nothing is read here, so even the missing memo file has to be reported at opening.
            ADD_FAILURE() << c.file << " opened";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.file << ": " << e.message().toStdString();
        }
    }
    EXPECT_THROW(TDbfTableReader(dir.filePath(QStringLiteral("absent.dbf"))), EFOpenError);
}
