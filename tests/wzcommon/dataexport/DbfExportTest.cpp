// dBase tables and memo files: column kinds by level, header, records and
// memo blocks, read back by python3-dbfread.

#include "ExportTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "tests/wzcommon/documents/ToolRun.h"
#include "wzcommon/dataexport/wzExportDBF.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// One column as the header describes it: name, type letter, width in bytes and number of decimals.
struct Descriptor {
    QString name;
    char kind;
    int length;
    int decimals;
};

// The parsed header together with the whole file, so that field can cut raw bytes out of a record
// without any conversion.
struct Table {
    quint8 version = 0;
    quint32 records = 0;
    int headerLength = 0;
    int recordLength = 0;
    quint8 language = 0;
    std::vector<Descriptor> fields;
    QByteArray bytes;
    // The bytes of a record's field.
    QByteArray field(int record, int index) const
    {
        // The extra 1 skips the deletion flag at the start of each record. With columns of 11 and
        // 8 bytes, column 1 of record 1 starts at headerLength + recordLength + 1 + 11. The index
        // must be that of an existing column.
        int at = headerLength + record * recordLength + 1;
        for (int i = 0; i < index; ++i)
            at += fields[size_t(i)].length;
        return bytes.mid(at, fields[size_t(index)].length);
    }
};

// Reads the numbers at fixed offsets in little-endian order, whatever the machine uses. It expects
// a complete header and does not check the size, so call it only after an export has succeeded.
Table readTable(const QString &path)
{
    Table t;
    t.bytes = readFile(path);
    const QByteArray &b = t.bytes;
    t.version = quint8(b[0]);
    t.records = qFromLittleEndian<quint32>(b.constData() + 4);
    t.headerLength = qFromLittleEndian<quint16>(b.constData() + 8);
    t.recordLength = qFromLittleEndian<quint16>(b.constData() + 10);
    t.language = quint8(b[29]);
    // Descriptors are 32 bytes each after the 32-byte main header, and one terminator byte closes
    // the header. Two columns give a length of 97: the loop reads at 32 and 64 and stops at 96,
    // where the terminator is.
    for (int at = 32; at + 32 <= t.headerLength - 1; at += 32) {
        const QByteArray d = b.mid(at, 32);
        // The name takes 11 bytes padded with zeros, which are removed. Length and decimals go
        // through quint8 because a plain char may be signed and would turn widths above 127
        // negative.
        t.fields.push_back({QString::fromLatin1(d.left(11)).remove(QChar(0)), d[11], quint8(d[16]), quint8(d[17])});
    }
    return t;
}


// The three string columns differ in size only: one that fits a character column, one that is too
// long for it, and one with no size given. The last two are expected as memos at every level.
std::vector<ColumnSpec> everyKind()
{
    return {{QStringLiteral("s20"), ftString, 20},   {QStringLiteral("s300"), ftString, 300},
            {QStringLiteral("sfree"), ftString, 0},  {QStringLiteral("n"), ftInteger},
            {QStringLiteral("money"), ftCurrency},   {QStringLiteral("stamp"), ftDateTime},
            {QStringLiteral("data"), ftBlob}};
}

// Packs all columns into one text, such as "N:N11,0" for name, type letter, width and decimals, so
// a mismatch shows the whole table at once.
QString kinds(const Table &t)
{
    QStringList parts;
    for (const Descriptor &d : t.fields)
        parts << QStringLiteral("%1:%2%3,%4").arg(d.name).arg(QLatin1Char(d.kind)).arg(d.length).arg(d.decimals);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The kind, length and decimals of each column by level, and the version
// byte that tells a table with memos.
TEST(DbfExport, ColumnKindsByLevel)
{
    QTemporaryDir dir;
    auto ds = memTable(everyKind(), {});
    struct Case {
        TdBaseVersion version;
        quint8 versionByte;
        const char *kinds;
    };
    // The blob column is missing from the first two rows: levels III and IV leave it out and the
    // export still succeeds. The date-time column shows the levels best: text in III, a date in IV
    // and V, and an eight-byte value of its own type in FoxPro and VII.
    const Case cases[] = {
        {dBaseIII, 0x83, "S20:C20,0 S300:M10,0 SFREE:M10,0 N:N11,0 MONEY:N19,9 STAMP:C30,0"},
        {dBaseIV, 0x8B, "S20:C20,0 S300:M10,0 SFREE:M10,0 N:N11,0 MONEY:N20,9 STAMP:D8,0"},
        {dBaseV, 0x8B, "S20:C20,0 S300:M10,0 SFREE:M10,0 N:N11,0 MONEY:N20,9 STAMP:D8,0 DATA:B10,0"},
        {dFoxPro, 0xF5, "S20:C20,0 S300:M10,0 SFREE:M10,0 N:N11,0 MONEY:Y8,4 STAMP:T8,0 DATA:B10,0"},
        {dBaseVII, 0x8C, "S20:C20,0 S300:M10,0 SFREE:M10,0 N:I4,0 MONEY:O8,0 STAMP:@8,0 DATA:B10,0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.version));
        TWZExport2DBF e;
        e.SetVersion(c.version);
        // All rounds write to the same file name, so the table of the round before has to be
        // replaced.
        e.SetExportMode(emReplaceInsert);
        const QString file = dir.filePath(QStringLiteral("kinds.dbf"));
        ASSERT_EQ(exportToFile(e, *ds, file), QString());
        const Table t = readTable(file);
        EXPECT_EQ(kinds(t).toStdString(), std::string(c.kinds));
        EXPECT_EQ(t.version, c.versionByte);
        // No record: the header, its terminator and the end byte.
        EXPECT_EQ(t.records, 0u);
        EXPECT_EQ(t.bytes.size(), t.headerLength + 1);
        EXPECT_EQ(t.bytes.at(t.headerLength - 1), '\x0D');
        EXPECT_EQ(t.bytes.back(), '\x1A');
    }

    // A given mapping without a target type makes an integer "N" 11,0.
    TWZExport2DBF given;
    TFieldMappings m;
    m.AddEx(QStringLiteral("n"), QStringLiteral("N"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {}, {}, {});
    given.SetMappings(&m);
    const QString file = dir.filePath(QStringLiteral("given.dbf"));
    ASSERT_EQ(exportToFile(given, *ds, file), QString());
    EXPECT_EQ(kinds(readTable(file)), QStringLiteral("N:N11,0"));

    TWZExport2DBF iii;
    iii.SetVersion(dBaseIII);
    // Level III takes no language, so the value set is dropped and reads back as 0.
    iii.SetLanguageID(87);
    EXPECT_EQ(iii.LanguageID(), 0);
}

// Values in their columns: numbers right-aligned, blanks for nulls, dates
// as digits; memo values in blocks of the memo file; the record count.
TEST(DbfExport, RecordsAndMemoBlocks)
{
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("n"), ftInteger}, {QStringLiteral("day"), ftDate},
                        {QStringLiteral("note"), ftMemo}, {QStringLiteral("ok"), ftBoolean}},
                       {{42, QDate(2024, 3, 5), QStringLiteral("ten chars!"), true},
                        {QVariant(), QVariant(), QVariant(), false},
                        {7, QDate(1999, 12, 31), QString(1500, QLatin1Char('x')), QVariant()}});
    // No version is set, and the memo layout checked below is that of dBase III, the default.
    TWZExport2DBF e;
    const QString file = dir.filePath(QStringLiteral("memo.dbf"));
    ASSERT_EQ(exportToFile(e, *ds, file), QString());
    const Table t = readTable(file);
    EXPECT_EQ(t.records, 3u);
    EXPECT_EQ(t.field(0, 0), QByteArray("42").rightJustified(11, ' '));
    EXPECT_EQ(t.field(1, 0), QByteArray(11, ' '));
    EXPECT_EQ(t.field(0, 1), QByteArray("20240305"));
    EXPECT_EQ(t.field(0, 3), QByteArray("T"));
    // A memo column holds the block number as right-aligned text of ten characters. Block 0 is the
    // header of the memo file, so the first value is in block 1. A null is all blanks and uses no
    // block, which is why the third record points to block 2.
    EXPECT_EQ(t.field(0, 2), QByteArray("         1"));
    EXPECT_EQ(t.field(1, 2), QByteArray(10, ' '));
    EXPECT_EQ(t.field(2, 2), QByteArray("         2"));
    // dBase III: the text, 1A 1A and zeros to the end of its 512 bytes.
    const QByteArray memo = readFile(dir.filePath(QStringLiteral("memo.dbt")));
    // The header takes 512 bytes and the short memo one block. The long one needs 1500 + 2 end
    // bytes = 1502, which rounds up to three blocks, or 1536.
    ASSERT_EQ(memo.size(), 512 + 512 + 1536);
    // The header starts with the next free block: 1 for the header, 1 for the first memo and 3 for
    // the second make 5.
    EXPECT_EQ(qFromLittleEndian<quint32>(memo.constData()), 5u);
    EXPECT_EQ(memo.mid(512, 512), QByteArray("ten chars!\x1A\x1A") + QByteArray(500, '\0'));

    // dBase IV: blocks of 1024 bytes after a header of 1024, typed values.
    TWZExport2DBF iv;
    iv.SetVersion(dBaseIV);
    iv.SetExportMode(emReplaceInsert);
    ASSERT_EQ(exportToFile(iv, *ds, file), QString());
    const QByteArray memo4 = readFile(dir.filePath(QStringLiteral("memo.dbt")));
    EXPECT_EQ(readTable(file).version, 0x8B);
    EXPECT_EQ(qFromLittleEndian<quint16>(memo4.constData() + 20), 1024);
    // The header also carries the table's name in upper case without its extension, filled with
    // zeros to eight bytes.
    EXPECT_EQ(memo4.mid(8, 8), QByteArray("MEMO").leftJustified(8, '\0'));
    // The value starts with a fixed mark and then its length in little-endian order, 0x12 = 18,
    // which counts these eight bytes and the ten of the text. The explicit size 8 is needed
    // because the literal contains zero bytes.
    EXPECT_EQ(memo4.mid(1024, 8), QByteArray("\xFF\xFF\x08\x00\x12\x00\x00\x00", 8));
    EXPECT_EQ(memo4.mid(1032, 11), QByteArray("ten chars!") + '\0');
    EXPECT_EQ(readTable(file).field(0, 2), QByteArray("         1"));
}

// What a dBase table cannot hold is refused before anything is written.
TEST(DbfExport, Refusals)
{
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("note"), ftMemo}}, {{QStringLiteral("x")}});
    const QString file = dir.filePath(QStringLiteral("refused.dbf"));
    // Each setup is one refusal: an encoding the table cannot declare, a block size of 700 at
    // level IV, and any block size other than its own at the default level III.
    const std::vector<std::function<void(TWZExport2DBF &)>> setups = {
        [](TWZExport2DBF &e) { e.SetEncoding(QStringLiteral("UTF-8")); },
        [](TWZExport2DBF &e) {
            e.SetVersion(dBaseIV);
            e.SetMemoBlockSize(700);
        },
        [](TWZExport2DBF &e) { e.SetMemoBlockSize(1024); },
    };
    for (const auto &setup : setups) {
        TWZExport2DBF e;
        setup(e);
        // ExportToFile is called directly, so the exception itself reaches the test. That is why
        // the dataset and the mappings have to be prepared here first.
        e.SetSrcDataset(ds.get());
        e.CheckMappings();
        QString target = file;
        EXPECT_THROW(e.ExportToFile(target), Exception);
        // Neither the table nor its memo file may exist afterwards, so the settings must be
        // checked before a file is created.
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("refused.dbt"))));
    }
    // Memo columns need a file for their memo file.
    TWZExport2DBF stream;
    EXPECT_THROW(exportToBytes(stream, *ds), Exception);

    // An existing table is not continued.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The content is not a table at all; it only has to be the same afterwards, which proves that
    // the refused append did not touch the file.
    old.write("keep");
    old.close();
    TWZExport2DBF append;
    append.SetExportMode(emAppend);
    EXPECT_NE(exportToFile(append, *ds, file), QString());
    EXPECT_EQ(readFile(file), QByteArray("keep"));
}

// A number too wide for its column fails its own record, under the
// export's error policy: skipped, stopping the export, or asked about; the
// message shows the value short. dBase III's 64-bit column holds the
// extremes, and level 7 keeps reals in its binary double column.
TEST(DbfExport, AValueThatDoesNotFitFollowsTheErrorPolicy)
{
    QTemporaryDir dir;
    // Only the second row is too wide: 1e300 would need 301 digits. The good rows on both sides
    // show whether the export goes on after it.
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("r"), ftFloat}},
                       {{1, 1.5}, {2, 1e300}, {3, -2.5}});
    const QString file = dir.filePath(QStringLiteral("wide.dbf"));
    for (const TdBaseVersion version : {dBaseIII, dBaseIV, dBaseV, dFoxPro}) {
        SCOPED_TRACE(int(version));
        TWZExport2DBF skip;
        skip.SetVersion(version);
        skip.SetExportMode(emReplaceInsert);
        skip.SetErrorHandlingType(ehtIgnore);
        ASSERT_EQ(exportToFile(skip, *ds, file), QString());
        Table t = readTable(file);
        ASSERT_EQ(t.records, 2u);
        // Record 1 of the file is source row 3, so the failed row leaves neither a gap nor a
        // half-written record, and the record count in the header is 2.
        EXPECT_EQ(t.field(1, 0).trimmed(), QByteArray("3"));
        EXPECT_EQ(skip.ErrorCount(), 1);

        // No error handling is set here: the default is to stop, which reaches the caller as
        // EExportCancelled.
        TWZExport2DBF stop;
        stop.SetVersion(version);
        stop.SetExportMode(emReplaceInsert);
        QString message;
        try {
            exportToFile(stop, *ds, file);
            ADD_FAILURE() << "the export did not stop";
        } catch (const EExportCancelled &e) {
            message = e.message();
        }
        // ErrRow counts source rows from 1, so the row with id 2 is reported as 2.
        EXPECT_EQ(stop.ExportResult().ErrRow, 2u);
        EXPECT_TRUE(message.contains(QStringLiteral("1e+300"))) << message.toStdString();
        // Written out in full, the value alone would take over 300 characters, so the limit of 120
        // fails if the message stops using the short form.
        EXPECT_LT(message.size(), 120) << message.toStdString();

        TWZExport2DBF ask;
        ask.SetVersion(version);
        ask.SetExportMode(emReplaceInsert);
        ask.SetErrorHandlingType(ehtPrompt);
        QStringList asked;
        // The handler only sets skipRow and leaves the other flags as they came. It must be asked
        // once, as one row fails, and the result then equals that of ignoring.
        ask.OnError = [&](TWZExport *, const QString &text, TExportLevel, const QString &, bool &skipRow, bool &,
                          bool &, bool &) {
            asked << text;
            skipRow = true;
        };
        ASSERT_EQ(exportToFile(ask, *ds, file), QString());
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(readTable(file).records, 2u);
    }

    // Level VII stores the real as an eight-byte double, so 1e300 fits, no row is lost and the
    // bytes can be read back directly as a double.
    TWZExport2DBF vii;
    vii.SetVersion(dBaseVII);
    vii.SetExportMode(emReplaceInsert);
    ASSERT_EQ(exportToFile(vii, *ds, file).toStdString(), "");
    const Table t = readTable(file);
    ASSERT_EQ(t.records, 3u);
    EXPECT_EQ(kinds(t), QStringLiteral("ID:I4,0 R:O8,0"));
    EXPECT_EQ(qFromLittleEndian<double>(t.field(1, 1).constData()), 1e300);
    EXPECT_EQ(qFromLittleEndian<double>(t.field(2, 1).constData()), -2.5);

    // The lowest 64-bit value needs 19 digits and a sign, which gives the width of 20. The highest
    // has 19 digits and therefore gets one leading blank.
    auto big = memTable({{QStringLiteral("n"), ftLargeint}},
                        {{std::numeric_limits<qint64>::min()}, {std::numeric_limits<qint64>::max()}});
    TWZExport2DBF iii;
    iii.SetExportMode(emReplaceInsert);
    ASSERT_EQ(exportToFile(iii, *big, file), QString());
    const Table wide = readTable(file);
    EXPECT_EQ(kinds(wide), QStringLiteral("N:N20,0"));
    ASSERT_EQ(wide.records, 2u);
    EXPECT_EQ(wide.field(0, 0), QByteArray("-9223372036854775808"));
    EXPECT_EQ(wide.field(1, 0), QByteArray(" 9223372036854775807"));
}

// python3-dbfread reads dBase III and FoxPro tables with their memos, and
// the binary kinds of FoxPro and level 7, equal to the source.
TEST(DbfExportInterop, DbfreadReadsTheTables)
{
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("name"), ftString, 20},
                        {QStringLiteral("price"), ftCurrency},
                        {QStringLiteral("at"), ftDateTime},
                        {QStringLiteral("note"), ftMemo},
                        {QStringLiteral("ok"), ftBoolean}},
                       {{1, QStringLiteral("Crème brûlée"), 12.5, EncodeDateTime(2024, 3, 5, 14, 30, 0, 0),
                         QStringLiteral("first line\r\nsecond, with ü"), true},
                        {2, QVariant(), QVariant(), QVariant(), QVariant(), false},
                        {3, QStringLiteral("Ærö"), -0.25, EncodeDateTime(1999, 12, 31, 23, 59, 59, 0),
                         QString(2000, QLatin1Char('m')), true}});
    // Prints the rows as one JSON array. Dates become ISO text and Decimal becomes float, since
    // the json module cannot write either. Strict decoding as cp437 makes a byte that does not
    // belong there end the script with an error, which the exit code shows.
    const char *reader = R"PY(
import json, sys
from dbfread import DBF
t = DBF(sys.argv[1], encoding="cp437", char_decode_errors="strict")
print(json.dumps([[None if v is None else (v.isoformat() if hasattr(v, "isoformat") else
                   (float(v) if type(v).__name__ == "Decimal" else v)) for v in r.values()] for r in t]))
)PY";
    for (const TdBaseVersion version : {dBaseIII, dFoxPro, dBaseVII}) {
        SCOPED_TRACE(int(version));
        TWZExport2DBF e;
        e.SetVersion(version);
        e.SetExportMode(emReplaceInsert);
        const QString file = dir.filePath(QStringLiteral("t%1.dbf").arg(int(version)));
        ASSERT_EQ(exportToFile(e, *ds, file), QString());
        const ToolRun r = runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(reader), file});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
        ASSERT_EQ(rows.size(), 3) << r.out.toStdString();
        const QJsonArray first = rows.at(0).toArray();
        EXPECT_EQ(first.at(0).toDouble(), 1);
        EXPECT_EQ(first.at(1).toString(), QStringLiteral("Crème brûlée"));
        EXPECT_EQ(first.at(2).toDouble(), 12.5);
        // Level III has no type for a time of day, so the stamp is text there and only its
        // presence is checked. The other two levels must give the exact time.
        if (version == dBaseIII)
            EXPECT_FALSE(first.at(3).toString().isEmpty()); // a text column at this level
        else
            EXPECT_EQ(first.at(3).toString(), QStringLiteral("2024-03-05T14:30:00"));
        // Memo text is compared for dBase III and FoxPro only; for level VII the test covers the
        // other columns.
        if (version != dBaseVII) {
            EXPECT_EQ(first.at(4).toString(), QStringLiteral("first line\r\nsecond, with ü"));
            EXPECT_EQ(rows.at(2)[4].toString(), QString(2000, QLatin1Char('m')));
        }
        EXPECT_EQ(first.at(5).toBool(), true);
        const QJsonArray second = rows.at(1).toArray();
        EXPECT_TRUE(second.at(1).toString().isEmpty());
        // A missing price may come back as null or as 0, depending on how the level stores the
        // column, so both are accepted.
        EXPECT_TRUE(second.at(2).isNull() || second.at(2).toDouble() == 0) << r.out.toStdString();
        EXPECT_EQ(second.at(5).toBool(), false);
        EXPECT_EQ(rows.at(2)[1].toString(), QStringLiteral("Ærö"));
        EXPECT_EQ(rows.at(2)[2].toDouble(), -0.25);
    }
}

// LibreOffice reads dBase III, IV and V tables with their memos (the
// code page is left to the dbfread test).
TEST(DbfExportOfficeInterop, LibreOfficeReadsTheTables)
{
    QTemporaryDir dir;
    // The text is plain ASCII, so the result does not depend on which code page LibreOffice
    // assumes.
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("name"), ftString, 20},
                        {QStringLiteral("note"), ftMemo},
                        {QStringLiteral("ok"), ftBoolean}},
                       {{1, QStringLiteral("Creme"), QStringLiteral("a memo, \"quoted\""), true},
                        {2, QVariant(), QVariant(), false},
                        {3, QStringLiteral("Aerger"), QString(600, QLatin1Char('m')), true}});
    for (const TdBaseVersion version : {dBaseIII, dBaseIV, dBaseV}) {
        SCOPED_TRACE(int(version));
        TWZExport2DBF e;
        e.SetVersion(version);
        const QString file = dir.filePath(QStringLiteral("lo%1.dbf").arg(int(version)));
        ASSERT_EQ(exportToFile(e, *ds, file), QString());
        QList<QStringList> rows;
        QString log;
        const QString out = dir.filePath(QStringLiteral("out%1").arg(int(version)));
        ASSERT_TRUE(officeCells(file, out, rows, log)) << log.toStdString();
        // Four rows are the column names and three records, so the records start at row 1.
        ASSERT_EQ(rows.size(), 4) << log.toStdString();
        EXPECT_EQ(rows.at(1).mid(1, 2), (QStringList{QStringLiteral("Creme"), QStringLiteral("a memo, \"quoted\"")}));
        // value gives an empty string when the row is shorter than expected, so trailing empty
        // cells may be left out without failing the test.
        EXPECT_EQ(rows.at(2).value(1), QString());
        EXPECT_EQ(rows.at(3).mid(1, 2), (QStringList{QStringLiteral("Aerger"), QString(600, QLatin1Char('m'))}));
        // Compared as a number, because the cell text may be written with or without decimals.
        EXPECT_EQ(rows.at(1).value(0).toDouble(), 1);
    }
}
