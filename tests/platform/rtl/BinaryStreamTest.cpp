/*
 * Checks the byte layout that TBinaryWriter produces and TBinaryReader accepts, together with the
 * conversion between double and the ten-byte extended format and the in-memory little-endian
 * helpers. Stream cases write into a QBuffer, compare the raw bytes with hand-written hex, then
 * seek back to the start and read the values in the same order. Extended values are checked
 * against fixed bit patterns and, where long double has the x87 layout, against the processor. The
 * remaining cases make sure that short input, bad lengths and refused writes end in EReadError or
 * EWriteError.
 */
#include "platform/rtl/BinaryStream.h"

#include "platform/rtl/Exceptions.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace tabulix;

namespace {

// Takes the bytes in stored order, lowest first. Shorter input leaves the remaining bytes zero and
// longer input is cut at ten, so the copy stays inside the array.
TExtended80 bytesOf(const QByteArray &hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    TExtended80 out{};
    std::memcpy(out.data(), raw.constData(), std::min<size_t>(raw.size(), out.size()));
    return out;
}

QByteArray hexOf(const TExtended80 &e)
{
    return QByteArray(reinterpret_cast<const char *>(e.data()), int(e.size())).toHex(' ');
}

// Comparing bits instead of values keeps 0.0 and -0.0 apart, which == treats as equal.
std::uint64_t bitsOf(double d)
{
    return std::bit_cast<std::uint64_t>(d);
}

} // namespace

TEST(BinaryStream, IntegersAndFloatsAreLittleEndian)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TBinaryWriter w(buffer);
    w.WriteInt8(-2);
    w.WriteUInt8(200);
    w.WriteInt16(-2);
    w.WriteUInt16(0xABCD);
    // -19088744 is 0xFEDCBA98 in two's complement, so the stream holds 98 ba dc fe; four different
    // bytes expose any wrong order.
    w.WriteInt32(-19088744);
    w.WriteUInt32(0xDEADBEEF);
    // One above the minimum sets both the lowest and the highest byte, 01 and 80, so a reversed
    // order cannot go unnoticed.
    w.WriteInt64(std::numeric_limits<std::int64_t>::min() + 1);
    w.WriteSingle(1.5f);
    w.WriteDouble(-0.1);
    // The values follow each other without padding or type marks: 1+1+2+2+4+4+8+4+8 gives 34
    // bytes.
    EXPECT_EQ(buffer.data().toHex(' '),
              QByteArray("fe c8 fe ff cd ab 98 ba dc fe ef be ad de 01 00 00 00 00 00 00 80 00 00 c0 3f "
                         "9a 99 99 99 99 99 b9 bf"));

    // Writer and reader work on the same device and share its position, so it has to be rewound
    // before reading.
    buffer.seek(0);
    TBinaryReader r(buffer);
    EXPECT_EQ(r.ReadInt8(), -2);
    EXPECT_EQ(r.ReadUInt8(), 200);
    EXPECT_EQ(r.ReadInt16(), -2);
    EXPECT_EQ(r.ReadUInt16(), 0xABCD);
    EXPECT_EQ(r.ReadInt32(), -19088744);
    EXPECT_EQ(r.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(r.ReadInt64(), std::numeric_limits<std::int64_t>::min() + 1);
    EXPECT_EQ(r.ReadSingle(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -0.1);
    // All 34 bytes are used up by now, so even a one-byte read must throw instead of returning
    // zero.
    EXPECT_THROW(r.ReadUInt8(), EReadError);
}

TEST(BinaryStream, ExtendedFromDoubleMatchesHandComputedPatterns)
{
    struct Case {
        double value;
        const char *hex; // ten bytes as stored
    };
    // Eight mantissa bytes come first, lowest first, then two bytes with the sign and the exponent
    // biased by 16383. For -2.5 the mantissa is 0xA000000000000000, or 1.25 with its leading one
    // stored, and 0xC000 is the sign plus exponent 16384, giving -1.25 * 2^1. Double denormals
    // become normalised here: 2^-1074 is stored with exponent 0x3BCD, which is 15309 - 16383 =
    // -1074.
    const Case cases[] = {
        {1.0, "0000000000000080ff3f"},
        {-2.5, "00000000000000a000c0"},
        {0.0, "00000000000000000000"},
        {-0.0, "00000000000000000080"},
        {0.1, "00d0cccccccccccc fb3f"},
        {DBL_MAX, "00f8ffffffffffff fe43"},
        {DBL_MIN, "0000000000000080 013c"},
        {std::numeric_limits<double>::denorm_min(), "0000000000000080cd3b"},
        {3 * std::numeric_limits<double>::denorm_min(), "00000000000000c0ce3b"},
        {std::numeric_limits<double>::infinity(), "0000000000000080ff7f"},
        {-std::numeric_limits<double>::infinity(), "0000000000000080ffff"},
        {std::numeric_limits<double>::quiet_NaN(), "00000000000000c0ff7f"},
    };
    for (const Case &c : cases) {
        const QByteArray hex = QByteArray(c.hex).replace(" ", "");
        // Both sides go through hexOf so that a mismatch prints readable bytes.
        EXPECT_EQ(hexOf(DoubleToExtended(c.value)), hexOf(bytesOf(hex))) << c.value;
        const double back = ExtendedToDouble(bytesOf(hex));
        // NaN compares unequal to itself, so only the fact that it is still NaN is checked on the
        // way back.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(back));
        else
            EXPECT_EQ(bitsOf(back), bitsOf(c.value)) << c.value;
    }
}

TEST(BinaryStream, ExtendedToDoubleRoundsToNearestEven)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        std::uint64_t mantissa;
        unsigned signExponent;
        double expected;
    };
    // A double keeps 53 of the 64 mantissa bits, so in the normal range the low 11 bits are
    // dropped: one unit is 0x800 and half of it 0x400. With 0xC00 the kept part is odd and the
    // rest exactly half, so it rounds up to 0x1000, two units, or 1 + 2^-51. Near the bottom fewer
    // bits are kept: 0x3BCC means 2^-1075, half the smallest denormal, which goes to the even
    // neighbour zero, while one more mantissa bit tips it up.
    const Case cases[] = {
        {0x8000000000000400, 0x3FFF, 1.0},                          // tie, even stays
        {0x8000000000000C00, 0x3FFF, 1.0 + std::ldexp(1.0, -51)},   // tie, odd rounds up
        {0x8000000000000401, 0x3FFF, 1.0 + std::ldexp(1.0, -52)},   // above half
        {0x80000000000003FF, 0x3FFF, 1.0},                          // below half
        {0xFFFFFFFFFFFFFC00, 0x3FFF, 2.0},                          // carries into the exponent
        {0xCCCCCCCCCCCCCCCD, 0x3FFB, 0.1},                          // the extended nearest 0.1
        {0xFFFFFFFFFFFFFC00, 0x43FE, inf},                          // rounds past the largest double
        {0x8000000000000000, 0x43FF, inf},                          // 2^1024
        {0x8000000000000000, 0x7FFE, inf},
        {0x8000000000000000, 0xC3FF, -inf},
        {0x8000000000000000, 0x3BCC, 0.0},                          // 2^-1075: tie to zero
        {0xC000000000000000, 0x3BCC, tiny},                         // 1.5 * 2^-1075
        {0x8000000000000001, 0x3BCC, tiny},                         // just above half of it
        {0xFFFFFFFFFFFFFFFF, 0x3C00, DBL_MIN},                      // largest denormal rounds up to the smallest normal
        {0x8000000000000000, 0x0001, 0.0},                          // far below the double range
        {0x8000000000000000, 0x8001, -0.0},
        {0x1234, 0x0000, 0.0},                                      // extended denormal
    };
    for (const Case &c : cases) {
        // The bytes are placed by shifting, so the table entries give the same stored form
        // whatever the byte order of the host.
        TExtended80 e{};
        for (int i = 0; i < 8; ++i)
            e[size_t(i)] = std::uint8_t(c.mantissa >> (8 * i));
        e[8] = std::uint8_t(c.signExponent);
        e[9] = std::uint8_t(c.signExponent >> 8);
        const double got = ExtendedToDouble(e);
        // Compared as bits because the table expects both 0.0 and -0.0.
        EXPECT_EQ(bitsOf(got), bitsOf(c.expected)) << std::hex << c.mantissa << " " << c.signExponent << " gave " << got;
    }
    // Invalid encodings: unnormal, pseudo-infinity, NaN with payload.
    for (const char *hex : {"00000000000000003f40", "0000000000000000ff7f", "0100000000000080ff7f"})
        EXPECT_TRUE(std::isnan(ExtendedToDouble(bytesOf(hex)))) << hex;
}

TEST(BinaryStream, ExtendedAgreesWithTheHardwareFormat)
{
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
    // A fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 rng(20240601);
    for (int i = 0; i < 200000; ++i) {
        // Every bit pattern of a double, so denormals, NaNs and infinities come up too.
        const double d = std::bit_cast<double>(rng());
        const TExtended80 e = DoubleToExtended(d);
        // Widening to long double is exact, so it serves as the reference for DoubleToExtended.
        long double hw = d;
        if (!std::isnan(d)) {
            // Only ten bytes carry the value; long double is larger in memory and the rest is
            // padding with no defined content.
            ASSERT_EQ(std::memcmp(&hw, e.data(), 10), 0) << d;
            ASSERT_EQ(bitsOf(ExtendedToDouble(e)), bitsOf(d)) << d;
        } else {
            ASSERT_TRUE(std::isnan(ExtendedToDouble(e)));
        }

        // Random extended values round as the hardware rounds them.
        TExtended80 x{};
        // The extended format stores the leading one of the mantissa explicitly. Setting bit 63
        // keeps the value normalised; without it the pattern would be an unnormal, which reads as
        // NaN.
        const std::uint64_t m = rng() | (std::uint64_t(1) << 63);
        std::memcpy(x.data(), &m, 8);
        const unsigned se = unsigned(rng() % 0x10000);
        // Exponents of all ones (infinity, NaN) and of zero (extended denormals) are left to the
        // fixed tables above. The continue also skips the second check of this round.
        if ((se & 0x7FFF) == 0x7FFF || (se & 0x7FFF) == 0)
            continue;
        x[8] = std::uint8_t(se);
        x[9] = std::uint8_t(se >> 8);
        long double lx = 0;
        std::memcpy(&lx, x.data(), 10);
        // The cast rounds in the processor's default mode, to nearest with ties to even, which is
        // the rule ExtendedToDouble has to match.
        ASSERT_EQ(bitsOf(ExtendedToDouble(x)), bitsOf(double(lx))) << hexOf(x).toStdString();
        // Also near the double range, where rounding matters most.
        const unsigned near = 0x3BC0 + unsigned(rng() % 0x860); // about 2^-1090 .. 2^1030
        x[8] = std::uint8_t(near);
        x[9] = std::uint8_t(near >> 8);
        std::memcpy(&lx, x.data(), 10);
        ASSERT_EQ(bitsOf(ExtendedToDouble(x)), bitsOf(double(lx))) << hexOf(x).toStdString();
    }
#else
    GTEST_SKIP() << "long double is not the x87 format here";
#endif
}

TEST(BinaryStream, LengthPrefixedStrings)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TBinaryWriter w(buffer);
    w.WriteShortString(QByteArray("ab"));
    w.WriteLongString(QByteArray("xyz"));
    // The length of a wide string counts UTF-16 units, not characters: the emoji takes a surrogate
    // pair, so these two characters are stored with length 3 and six bytes of text.
    w.WriteWideString(QStringLiteral(u"\u00E4\U0001F600"));
    // 255 is the longest text that the single length byte of a short string can describe.
    w.WriteShortString(QByteArray(255, 'q'));
    w.WriteExtended(-2.5);
    w.WriteBytes(QByteArray("!"));
    // 3 bytes for "ab", 7 for "xyz" with its four-byte length, 10 for the wide string and the
    // first 2 of the long run make 22.
    const QByteArray head = buffer.data().left(22);
    EXPECT_EQ(head.toHex(' '), QByteArray("02 61 62 03 00 00 00 78 79 7a 03 00 00 00 e4 00 3d d8 00 de ff 71"));
    // 256 does not fit the length byte; it must be refused, since a wrapped length of 0 would make
    // a reader lose its place in the stream.
    EXPECT_THROW(w.WriteShortString(QByteArray(256, 'q')), EWriteError);

    buffer.seek(0);
    TBinaryReader r(buffer);
    EXPECT_EQ(r.ReadShortString(), QByteArray("ab"));
    EXPECT_EQ(r.ReadLongString(), QByteArray("xyz"));
    EXPECT_EQ(r.ReadWideString(), QStringLiteral(u"\u00E4\U0001F600"));
    EXPECT_EQ(r.ReadShortString(), QByteArray(255, 'q'));
    EXPECT_EQ(r.ReadExtended(), -2.5);
    EXPECT_EQ(r.ReadBytes(1), QByteArray("!"));
    // Nothing is left in the buffer, yet asking for zero bytes is not an error.
    EXPECT_EQ(r.ReadBytes(0), QByteArray());
}

TEST(BinaryStream, ShortOrCorruptInputRaisesReadError)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        std::function<void(TBinaryReader &)> read;
    };
    // The length cases claim more than follows. FF FF FF FF is -1 as a signed length, and FF FF FF
    // 7F asks for 2147483647 bytes where three exist. The wide length 0x3FFFFFFF counts units and
    // so stands for 0x7FFFFFFE bytes, and a wide length of 1 needs two bytes but finds one.
    const Case cases[] = {
        {"short int32", QByteArray("\1\2\3", 3), [](TBinaryReader &r) { r.ReadInt32(); }},
        {"short extended", QByteArray(9, '\0'), [](TBinaryReader &r) { r.ReadExtended(); }},
        {"short string body", QByteArray("\5ab"), [](TBinaryReader &r) { r.ReadShortString(); }},
        {"negative length", QByteArray("\xFF\xFF\xFF\xFF", 4), [](TBinaryReader &r) { r.ReadLongString(); }},
        {"huge length, little data", QByteArray("\xFF\xFF\xFF\x7Fxyz", 7), [](TBinaryReader &r) { r.ReadLongString(); }},
        {"huge wide length", QByteArray("\xFF\xFF\xFF\x3F", 4), [](TBinaryReader &r) { r.ReadWideString(); }},
        {"odd wide body", QByteArray("\1\0\0\0x", 5), [](TBinaryReader &r) { r.ReadWideString(); }},
    };
    for (const Case &c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        TBinaryReader r(buffer);
        try {
            c.read(r);
            // ADD_FAILURE records the miss and lets the remaining cases run, where FAIL would
            // leave the function.
            ADD_FAILURE() << c.name;
        } catch (const EReadError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Stream read error")) << c.name;
        }
    }
}

TEST(BinaryStream, FailedWritesRaiseWriteError)
{
    // QBuffer refuses writes when opened read-only and reports that through its return value,
    // which the writer has to turn into an exception.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    TBinaryWriter w(readOnly);
    try {
        w.WriteInt32(1);
        FAIL();
    } catch (const EWriteError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Stream write error"));
    }
    // The same writer is used again after the first failure, and each later call must throw as
    // well.
    EXPECT_THROW(w.WriteExtended(1.0), EWriteError);
    EXPECT_THROW(w.WriteWideString(QStringLiteral("x")), EWriteError);
}

namespace {

// The in-memory helpers lay bytes out as the stream writer does, and read
// back signed values from their two's complement.
TEST(BinaryStreamTest, MemoryHelpersAreLittleEndianLikeTheWriter)
{
    QByteArray built;
    AppendUInt16LE(built, 0xBEEF);
    AppendUInt32LE(built, 0xFFFFFFFEu);
    built += UInt32LEBytes(0x01020304u);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TBinaryWriter w(buffer);
    w.WriteUInt16(0xBEEF);
    // -2 has the same bits as the 0xFFFFFFFE appended above, so signed and unsigned routes must
    // give identical bytes.
    w.WriteInt32(-2);
    w.WriteUInt32(0x01020304u);
    EXPECT_EQ(built, buffer.data());
    EXPECT_EQ(built.mid(6), QByteArray("\x04\x03\x02\x01"));

    EXPECT_EQ(LoadUInt16LE(built.constData()), 0xBEEF);
    // The 32-bit values start at offsets 2 and 6, behind the 16-bit one, so the loaders cannot
    // count on four-byte alignment.
    EXPECT_EQ(LoadInt32LE(built.constData() + 2), -2);
    EXPECT_EQ(LoadUInt32LE(built.constData() + 2), 0xFFFFFFFEu);
    EXPECT_EQ(LoadUInt32LE(built.constData() + 6), 0x01020304u);

    // StoreUInt32LE overwrites four bytes in place, unlike the Append helpers, which grow the
    // array.
    char slot[4] = {};
    StoreUInt32LE(slot, 0xA1B2C3D4u);
    EXPECT_EQ(QByteArray(slot, 4), QByteArray("\xD4\xC3\xB2\xA1"));
}

} // namespace
