/*
 * Runs TWZExport2XLS over small in-memory datasets and checks the sheet it writes, cell by cell.
 * Exported bytes go through parse, which splits the stream into records, and then cells, which
 * turns the cell records into short strings that a test can compare with a literal list. Tests
 * that need the raw form look at the records or bytes directly. Where field files or the office
 * suite are involved, the export goes to a temporary folder instead of a byte array.
 */
#include "ExportTestSupport.h"

#include "tests/support/OfficeConversion.h"

#include "platform/data/MemDataSet.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/dataexport/wzExportXLS.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// One record of the sheet stream, with the cell's value as text: the
// integer of an RK cell, the double of a number cell, the bytes of a text.
struct Rec {
    quint16 id = 0;
    // Position and format stay -1 for the opening and closing records, which have no cell.
    int row = -1;
    int col = -1;
    int format = -1;
    QString value;
    // Filled for text records only, so a test can check the encoded bytes and their count apart
    // from the decoded value.
    QByteArray bytes;
};

// Reads a little-endian word: bytes 09 08 give 0x0809. The casts to quint8 matter because char may
// be signed, and a byte from 0x80 up would otherwise spread its sign into the high half. The
// caller must keep at + 1 inside the array.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Each record is a four-byte header, id then payload length, followed by the payload. Ids other
// than the opening and closing ones are taken to be cells whose payload starts with row, column
// and format, two bytes each.
std::vector<Rec> parse(const QByteArray &b)
{
    std::vector<Rec> out;
    qsizetype at = 0;
    while (at + 4 <= b.size()) {
        Rec r;
        r.id = u16(b, at);
        const quint16 len = u16(b, at + 2);
        const QByteArray data = b.mid(at + 4, len);
        EXPECT_EQ(data.size(), len) << "record cut short";
        // The closing record has an empty payload, so reading a position from it would run outside
        // the data.
        if (r.id != 0x0809 && r.id != 0x000A) {
            r.row = u16(data, 0);
            r.col = u16(data, 2);
            r.format = u16(data, 4);
        }
        switch (r.id) {
        // The low two bits are flags, and 2 means a plain integer not scaled by 100. The value
        // sits in the upper 30 bits: 7 is stored as 30, and 30 >> 2 is 7 again. The variable is
        // signed so that the shift keeps negatives: -1 is stored as -2.
        case 0x027E: {
            qint32 rk;
            std::memcpy(&rk, data.constData() + 6, 4);
            EXPECT_EQ(rk & 3, 2);
            r.value = QString::number(rk >> 2);
            break;
        }
        case 0x0203: {
            double d;
            std::memcpy(&d, data.constData() + 6, 8);
            // Seventeen significant digits tell any two doubles apart, while exact values such as
            // 1.5 still print short.
            r.value = QString::number(d, 'g', 17);
            break;
        }
        case 0x0204:
            // The text's own length counts bytes. The other 8 are row, column, format and that
            // length field.
            EXPECT_EQ(u16(data, 6) + 8, len);
            r.bytes = data.mid(8);
            r.value = TEncoding::ANSI()->GetString(r.bytes);
            break;
        default:
            break;
        }
        out.push_back(r);
        at += 4 + len;
    }
    // Fails if one to three bytes are left over, or if the last record claims more than the stream
    // holds.
    EXPECT_EQ(at, b.size()) << "trailing bytes";
    return out;
}

// "r,c:kind:value" per cell record, kind N number, I integer, T text, B blank.
QStringList cells(const std::vector<Rec> &recs)
{
    QStringList out;
    for (const Rec &r : recs) {
        QString kind;
        switch (r.id) {
        case 0x027E: kind = QStringLiteral("I"); break;
        case 0x0203: kind = QStringLiteral("N"); break;
        case 0x0204: kind = QStringLiteral("T"); break;
        case 0x0201: kind = QStringLiteral("B"); break;
        // Continues the for loop, so records that are not cells add no string.
        default: continue;
        }
        // Kind and value go in with a single arg call, so a percent sign inside a cell's text is
        // not taken for a placeholder.
        out << QStringLiteral("%1,%2:%3:%4").arg(r.row).arg(r.col).arg(kind, r.value);
    }
    return out;
}

QByteArray exportXls(TWZExport2XLS &e, TDataSet &ds) { return exportToBytes(e, ds); }

// Builds a dataset with the single field V and one record per value. An invalid QVariant still
// appends a record but leaves its field unset, which is how the tests get a null cell.
std::unique_ptr<TMemDataSet> oneColumn(TFieldType type, const QVariantList &values, int size = 0)
{
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("V"), type, size);
    ds->CreateDataSet();
    for (const QVariant &v : values) {
        ds->Append();
        if (v.isValid())
            ds->FieldByName(QStringLiteral("V"))->SetValue(v);
        ds->Post();
    }
    ds->First();
    return ds;
}

// Id 0x0809, length 8 and the payload, 12 bytes in all. The closing record is id 0x000A with
// length 0.
const QByteArray kBof = QByteArray::fromHex("090808000000100000000000");
const QByteArray kEof = QByteArray::fromHex("0A000000");

} // namespace

TEST(XlsExport, EmptySourceTitleAndFrame)
{
    auto ds = oneColumn(ftInteger, {});
    TWZExport2XLS e;
    const QByteArray plain = exportXls(e, *ds);
    EXPECT_TRUE(plain.startsWith(kBof));
    EXPECT_TRUE(plain.endsWith(kEof));
    // Without records the header row is still written, with the field name as caption. A title
    // takes row 0 and moves the header to row 1.
    EXPECT_EQ(cells(parse(plain)), QStringList{QStringLiteral("0,0:T:V")});

    TWZExport2XLS titled;
    titled.SetTableTitle(QStringLiteral("Report"));
    EXPECT_EQ(cells(parse(exportXls(titled, *ds))),
              (QStringList{QStringLiteral("0,0:T:Report"), QStringLiteral("1,0:T:V")}));
    EXPECT_EQ(titled.GetDescription(), QStringLiteral("Excel"));
}

TEST(XlsExport, ValuesByType)
{
    struct Case {
        TFieldType type;
        QVariant value;
        QString cell;
    };
    // A signed 30-bit integer ends at 2^29 - 1 = 536870911, so 2^29 itself must already come out
    // as a number cell. Among the large integers, 2^40 is expected as a number and 2^60 as text
    // with all its digits.
    const qint64 p29 = qint64(1) << 29;
    const Case cases[] = {
        {ftInteger, 7, QStringLiteral("1,0:I:7")},
        {ftInteger, -1, QStringLiteral("1,0:I:-1")},
        {ftInteger, int(p29 - 1), QStringLiteral("1,0:I:536870911")},
        {ftInteger, int(p29), QStringLiteral("1,0:N:536870912")},
        {ftLargeint, qint64(1) << 40, QStringLiteral("1,0:N:1099511627776")},
        {ftLargeint, qint64(1) << 60, QStringLiteral("1,0:T:1152921504606846976")},
        {ftFloat, 1.5, QStringLiteral("1,0:N:1.5")},
        {ftInteger, QVariant(), QStringLiteral("1,0:B:")},
        {ftFloat, QVariant(), QStringLiteral("1,0:B:")},
        {ftString, QStringLiteral("caf\u00e9 \u20ac"), QStringLiteral("1,0:T:caf\u00e9 \u20ac")},
        {ftBoolean, true, QStringLiteral("1,0:T:True")},
    };
    for (const Case &c : cases) {
        auto ds = oneColumn(c.type, {c.value}, c.type == ftString ? 20 : 0);
        TWZExport2XLS e;
        const std::vector<Rec> recs = parse(exportXls(e, *ds));
        const QStringList got = cells(recs);
        // Header and value. This has to stop the test, since at(1) and recs[2] below rely on it;
        // recs[0] is the opening record and recs[1] the header.
        ASSERT_EQ(got.size(), 2) << c.cell.toStdString();
        EXPECT_EQ(got.at(1), c.cell);
        if (got.at(1).contains(QLatin1String(":B:")))
            EXPECT_EQ(recs[2].format, 23);
        else
            EXPECT_EQ(recs[2].format, 0);
    }
    // Text goes out in the 8-bit page.
    auto ds = oneColumn(ftString, {QStringLiteral("\u00e9\u20ac")}, 20);
    TWZExport2XLS e;
    // One byte per character: E9 for the accented e and 80 for the euro sign, not their longer
    // UTF-8 forms.
    EXPECT_EQ(parse(exportXls(e, *ds))[2].bytes, QByteArray("\xE9\x80"));
}

// Number cells hold a binary double, so the separators in force must not change them or turn them
// into text.
TEST(XlsExport, FloatsUnderADecimalComma)
{
    auto ds = oneColumn(ftFloat, {1.5, 1234.25});
    ScopedFormatSettings comma;
    comma->DecimalSeparator = QLatin1Char(',');
    comma->ThousandSeparator = QLatin1Char('.');
    TWZExport2XLS e;
    EXPECT_EQ(cells(parse(exportXls(e, *ds))).mid(1),
              (QStringList{QStringLiteral("1,0:N:1.5"), QStringLiteral("2,0:N:1234.25")}));
}

TEST(XlsExport, LongTextIsCut)
{
    auto ds = oneColumn(ftWideMemo, {QString(40000, QLatin1Char('x'))});
    TWZExport2XLS e;
    const QByteArray out = exportXls(e, *ds);
    const std::vector<Rec> recs = parse(out);
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[2].bytes.size(), 32767);
    // The search starts past the 12-byte opening record and the header cell's own id and length,
    // so the first match is the long cell. Its length is 32767 + 8 = 32775, which only fits the
    // field when read as unsigned.
    const qsizetype at = out.indexOf(QByteArray::fromHex("0402"), 12 + 4);
    EXPECT_EQ(u16(out, at + 2), 32775);
}

TEST(XlsExport, RecordsSideBySideAndMappingsWithoutTarget)
{
    auto ds = std::make_unique<TMemDataSet>();
    for (const char *name : {"a", "b", "c"})
        ds->AddFieldDef(QString::fromLatin1(name), ftInteger);
    ds->CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("a"))->SetAsInteger(i * 10 + 1);
        ds->FieldByName(QStringLiteral("b"))->SetAsInteger(i * 10 + 2);
        ds->FieldByName(QStringLiteral("c"))->SetAsInteger(i * 10 + 3);
        ds->Post();
    }
    ds->First();
    TWZExport2XLS e;
    // Two records share a sheet row, so the captions repeat and the second record starts at column
    // 3. The third record is left alone on row 2.
    e.SetDestCols(2);
    EXPECT_EQ(cells(parse(exportXls(e, *ds))),
              (QStringList{"0,0:T:a", "0,1:T:b", "0,2:T:c", "0,3:T:a", "0,4:T:b", "0,5:T:c",  //
                           "1,0:I:11", "1,1:I:12", "1,2:I:13", "1,3:I:21", "1,4:I:22", "1,5:I:23", //
                           "2,0:I:31", "2,1:I:32", "2,2:I:33"}));

    // A mapping without target name has neither a header nor cells.
    // (it writes a file of its own instead).
    QTemporaryDir dir;
    TWZExport2XLS partial;
    // Field b has a file name but no target name. It must leave no gap: c moves up to column 1.
    TFieldMappings m;
    m.AddEx(QStringLiteral("a"), QStringLiteral("A"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {}, {}, {});
    m.AddEx(QStringLiteral("b"), QString(), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
            QStringLiteral("b.txt"), {});
    m.AddEx(QStringLiteral("c"), QStringLiteral("C"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {}, {}, {});
    partial.SetSrcDataset(ds.get());
    partial.SetMappings(&m);
    // Field files are named below the export file's folder.
    const auto exportIntoDir = [&](TWZExport2XLS &e, const QString &name) {
        QString target = dir.filePath(name);
        e.ExportToFile(target);
        EXPECT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    EXPECT_EQ(cells(parse(exportIntoDir(partial, QStringLiteral("partial.xls")))),
              (QStringList{"0,0:T:A", "0,1:T:C", "1,0:I:11", "1,1:I:13", "2,0:I:21", "2,1:I:23", "3,0:I:31",
                           "3,1:I:33"}));
    QFile b(dir.filePath(QStringLiteral("b.txt")));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    // Only the last record's value, 3 * 10 + 2, is left in the file, after a UTF-8 byte order
    // mark. The literal is split because the digits would otherwise be read as part of the \xBF
    // escape.
    EXPECT_EQ(b.readAll(), QByteArray("\xEF\xBB\xBF" "32"));

    // With SingleRow every value follows its caption on a row of its own.
    TWZExport2XLS single;
    single.SetSingleRow(true);
    single.SetIncludeColHeaders(false);
    // Limits the export to the first record, hence only 11 and 13 below. The captions still appear
    // although column headers are off.
    single.SetMaxRows(1);
    single.SetSrcDataset(ds.get());
    single.SetMappings(&m);
    EXPECT_EQ(cells(parse(exportIntoDir(single, QStringLiteral("single.xls")))),
              (QStringList{"0,0:T:A", "0,1:I:11", "1,0:T:C", "1,1:I:13"}));
}

// Past the sheet's last row the export goes on in a block to the right, or
// ends there; the stream is complete either way.
TEST(XlsExport, RowLimitStartsABlockOrStops)
{
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("n"), ftInteger);
    ds->AddFieldDef(QStringLiteral("t"), ftString, 10);
    ds->CreateDataSet();
    // More than the 65536 rows, 0 to 65535, that the sheet is expected to hold.
    const int total = 70000;
    for (int i = 1; i <= total; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("n"))->SetAsInteger(i);
        ds->FieldByName(QStringLiteral("t"))->SetAsString(QStringLiteral("r"));
        ds->Post();
    }
    ds->First();

    TWZExport2XLS blocks;
    blocks.SetAddBlocksOnLimit(true);
    blocks.SetTableTitle(QStringLiteral("T"));
    const QByteArray out = exportXls(blocks, *ds);
    EXPECT_TRUE(out.endsWith(kEof));
    const QStringList all = cells(parse(out));
    // Title, header at row 1, rows 2..65535 hold records 1..65534.
    EXPECT_EQ(all.at(0), QStringLiteral("0,0:T:T"));
    EXPECT_EQ(all.at(1), QStringLiteral("1,0:T:n"));
    EXPECT_TRUE(all.contains(QStringLiteral("65535,0:I:65534")));
    // The second block: one empty column, its header below the title.
    EXPECT_TRUE(all.contains(QStringLiteral("1,3:T:n")));
    EXPECT_TRUE(all.contains(QStringLiteral("1,4:T:t")));
    EXPECT_TRUE(all.contains(QStringLiteral("2,3:I:65535")));
    // The last cell is the text field, so the one before it is the last number. Record 65535 sits
    // on row 2, which puts record 70000 on row 4467.
    EXPECT_EQ(all.at(all.size() - 2), QStringLiteral("%1,3:I:%2").arg(2 + total - 65535).arg(total));
    EXPECT_EQ(blocks.BlockCount(), 2);
    EXPECT_EQ(blocks.RowsExported(), total);

    TWZExport2XLS stop;
    const QByteArray cut = exportXls(stop, *ds);
    EXPECT_TRUE(cut.endsWith(kEof));
    const QStringList rows = cells(parse(cut));
    // Without a title the header takes row 0, so rows 1 to 65535 hold one record more than the
    // first block above.
    EXPECT_EQ(rows.size(), 2 + 65535 * 2);
    EXPECT_EQ(rows.last(), QStringLiteral("65535,1:T:r"));
    EXPECT_EQ(stop.RowsExported(), 65535);
}

TEST(XlsExportOfficeInterop, TheOfficeSuiteReadsTheSourceCells)
{
    QTemporaryDir dir;
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("id"), ftInteger);
    ds->AddFieldDef(QStringLiteral("name"), ftWideString, 30);
    ds->AddFieldDef(QStringLiteral("amount"), ftFloat);
    ds->AddFieldDef(QStringLiteral("big"), ftLargeint);
    ds->CreateDataSet();
    struct Row {
        int id;
        QString name;
        QVariant amount;
        qint64 big;
    };
    // The rows mix accents, delimiters and quotes, a null amount, and integers on both sides of
    // the limits for integer and number cells.
    const Row rows[] = {{1, QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e"), 2.5, qint64(1) << 40},
                        {-7, QStringLiteral("a;b, \"c\""), QVariant(), qint64(1) << 60},
                        {536870912, QStringLiteral("\u20ac 5"), -0.125, 3}};
    for (const Row &r : rows) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetAsInteger(r.id);
        ds->FieldByName(QStringLiteral("name"))->SetAsString(r.name);
        if (r.amount.isValid())
            ds->FieldByName(QStringLiteral("amount"))->SetValue(r.amount);
        ds->FieldByName(QStringLiteral("big"))->SetAsLargeInt(r.big);
        ds->Post();
    }
    ds->First();
    TWZExport2XLS e;
    e.SetSrcDataset(ds.get());
    e.SetTableTitle(QStringLiteral("Desserts"));
    e.CheckMappings();
    QString name = dir.filePath(QStringLiteral("sheet.xls"));
    e.ExportToFile(name);
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
    QList<QStringList> fromOffice;
    QString log;
    ASSERT_TRUE(officeCells(name, dir.filePath(QStringLiteral("out")), fromOffice, log)) << log.toStdString();
    // The title row is padded to the sheet's four columns, and the null amount reads back as an
    // empty string.
    const QList<QStringList> expected{
        {"Desserts", "", "", ""},
        {"id", "name", "amount", "big"},
        {"1", QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e"), "2.5", "1099511627776"},
        {"-7", "a;b, \"c\"", "", "1152921504606846976"},
        {"536870912", QStringLiteral("\u20ac 5"), "-0.125", "3"}};
    EXPECT_EQ(fromOffice, expected);
}
