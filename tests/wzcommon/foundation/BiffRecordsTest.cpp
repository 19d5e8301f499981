/*
 * Checks the byte layout that TBiffRecords appends to a QByteArray. One table compares whole
 * records with hex text. The later tests look at fixed offsets: the id in bytes 0 and 1, the
 * payload length in bytes 2 and 3, and the value or text after the cell header. All multi-byte
 * numbers are read low byte first.
 */
#include "wzcommon/foundation/wzBiffRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

using namespace tabulix;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

TEST(BiffRecords, RecordBytes)
{
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> write;
        const char *bytes;
    };
    // An RK cell stores an integer as value * 4 + 2: 7 becomes 30, hex 1E, and -1 becomes -2, hex
    // FEFFFFFF.
    const Case cases[] = {
        {"beginning", [](QByteArray &o) { TBiffRecords::BeginOfFile(o); }, "0908 0800 0000 1000 0000 0000"},
        {"end", [](QByteArray &o) { TBiffRecords::EndOfFile(o); }, "0A00 0000"},
        {"blank", [](QByteArray &o) { TBiffRecords::Blank(o, 3, 2); }, "0102 0600 0300 0200 1700"},
        {"rk 7", [](QByteArray &o) { TBiffRecords::RKInteger(o, 1, 0, 7); }, "7E02 0A00 0100 0000 0000 1E000000"},
        {"rk -1", [](QByteArray &o) { TBiffRecords::RKInteger(o, 0, 0, -1); }, "7E02 0A00 0000 0000 0000 FEFFFFFF"},
        {"number 1.5", [](QByteArray &o) { TBiffRecords::Number(o, 0x0102, 0x00FF, 1.5); },
         "0302 0E00 0201 FF00 0000 000000000000F83F"},
        {"label", [](QByteArray &o) { TBiffRecords::Label(o, 0, 1, QByteArray("a\xE9")); },
         "0402 0A00 0000 0100 0000 0200 61E9"},
        {"row 65535", [](QByteArray &o) { TBiffRecords::Blank(o, 65535, 255); }, "0102 0600 FFFF FF00 1700"},
    };
    for (const Case &c : cases) {
        QByteArray out;
        c.write(out);
        EXPECT_EQ(out.toHex(' '), hex(c.bytes).toHex(' ')) << c.name;
    }
}

TEST(BiffRecords, LongTextIsCutToTheLimit)
{
    QByteArray out;
    TBiffRecords::Label(out, 0, 0, QByteArray(40000, 'x'));
    // 4 bytes of record header, 8 of cell header and 32767 characters. The length field leaves out
    // the record header, so it reads 8 + 32767 = 32775.
    ASSERT_EQ(out.size(), 4 + 8 + 32767);
    EXPECT_EQ(quint8(out[2]) | quint8(out[3]) << 8, 32775);
    EXPECT_EQ(quint8(out[10]) | quint8(out[11]) << 8, 32767);
}

// Integers go into the smallest record that holds them exactly.
TEST(BiffRecords, IntegerPicksTheRecordThatHoldsTheValue)
{
    struct Case {
        qint64 value;
        quint16 id;
    };
    const qint64 p29 = qint64(1) << 29;
    // RK leaves 30 signed bits, hence the edges at -2^29 and 2^29 - 1. Beyond them a double is
    // used up to 2^53. 2^60 would fit a double exactly, yet text is expected for it too, so the
    // choice goes by range.
    const Case cases[] = {
        {0, 0x027E},          {p29 - 1, 0x027E},         {-p29, 0x027E},
        {p29, 0x0203},        {-p29 - 1, 0x0203},        {qint64(1) << 40, 0x0203},
        {qint64(1) << 53, 0x0203}, {(qint64(1) << 53) + 1, 0x0204}, {qint64(1) << 60, 0x0204},
        {std::numeric_limits<qint64>::min(), 0x0204},
    };
    for (const Case &c : cases) {
        QByteArray out;
        TBiffRecords::Integer(out, 0, 0, c.value);
        const quint16 id = quint16(quint8(out[0]) | quint8(out[1]) << 8);
        EXPECT_EQ(id, c.id) << c.value;
        if (id == 0x027E) {
            // The bytes are widened to quint32 first, so that shifting the top byte by 24 cannot
            // run into the sign bit of an int.
            const qint32 rk = qint32(quint32(quint8(out[10])) | quint32(quint8(out[11])) << 8
                                     | quint32(quint8(out[12])) << 16 | quint32(quint8(out[13])) << 24);
            EXPECT_EQ(rk >> 2, c.value);
            EXPECT_EQ(rk & 3, 2);
        } else if (id == 0x0203) {
            // Copied because offset 10 need not be aligned for a double.
            double d;
            std::memcpy(&d, out.constData() + 10, 8);
            EXPECT_EQ(d, double(c.value));
        } else {
            EXPECT_EQ(out.mid(12), QByteArray::number(c.value));
        }
    }
}
