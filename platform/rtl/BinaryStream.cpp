/*
 * Writes and reads numbers and length-prefixed strings on a QIODevice in little-endian order,
 * whatever the host's byte order. Floating-point values travel as the bit patterns of integers,
 * except the 80-bit extended form, which is converted to and from double with integer arithmetic.
 * Output ends up in WriteBuffer and input in ReadBuffer, which transfer the full amount or throw.
 * The stream carries no type marks, so reads must follow the order and types of the writes.
 */
#include "platform/rtl/BinaryStream.h"

#include "platform/rtl/Exceptions.h"

#include <QIODevice>

#include <bit>
#include <cstring>
#include <limits>

namespace tabulix {

namespace {

[[noreturn]] void readError()
{
    throw EReadError(QStringLiteral("Stream read error"));
}

[[noreturn]] void writeError()
{
    throw EWriteError(QStringLiteral("Stream write error"));
}

template <typename U>
void putLE(char *out, U v)
{
    // Shifting works on the value, not its memory layout: 0x1234 is stored as 34 12.
    for (size_t i = 0; i < sizeof(U); ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
}

template <typename U>
U getLE(const char *in)
{
    U v = 0;
    // The cast to unsigned char prevents sign extension; a byte of 0x80 or more could otherwise
    // set the higher bits too.
    for (size_t i = 0; i < sizeof(U); ++i)
        v |= U(static_cast<unsigned char>(in[i])) << (8 * i);
    return v;
}

// Exponents are rebased between the two formats: 1.0 stores 1023 as a double and 16383 as an
// extended.
constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
// An extended stores its leading one explicitly in bit 63, whereas a normal double only implies
// it.
constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;

// Bytes 0 to 7 hold the mantissa, low byte first; bytes 8 and 9 hold the 15-bit exponent with the
// sign in the top bit.
TExtended80 packExtended(bool negative, unsigned exponent, std::uint64_t mantissa)
{
    TExtended80 out{};
    for (int i = 0; i < 8; ++i)
        out[size_t(i)] = std::uint8_t(mantissa >> (8 * i));
    const unsigned se = (negative ? 0x8000u : 0u) | (exponent & 0x7FFFu);
    out[8] = std::uint8_t(se & 0xFF);
    out[9] = std::uint8_t(se >> 8);
    return out;
}

} // namespace

// Exact for finite values, because the extended format has both more mantissa bits and a wider
// exponent range.
TExtended80 DoubleToExtended(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = bits >> 63;
    const int exponent = int((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);

    if (exponent == 0x7FF) {
        if (fraction == 0)
            return packExtended(negative, 0x7FFF, kIntegerBit);
        // A quiet NaN keeps the payload's top bits.
        return packExtended(negative, 0x7FFF, kIntegerBit | (std::uint64_t(1) << 62) | (fraction << 11));
    }
    if (exponent == 0) {
        if (fraction == 0)
            return packExtended(negative, 0, 0);
        // A double denormal is a normal extended: shift the leading one up
        // to the explicit integer bit.
        const int shift = std::countl_zero(fraction);
        const std::uint64_t mantissa = fraction << shift;
        // value = fraction * 2^-1074 = mantissa * 2^(-1074 - shift)
        const int unbiased = -1074 - shift + 63;
        // For the smallest denormal, fraction 1, the shift is 63, the mantissa 2^63 and the
        // unbiased exponent -1074, stored as 15309.
        return packExtended(negative, unsigned(unbiased + kExtendedBias), mantissa);
    }
    // The 52 fraction bits move up to sit just below the integer bit: 1.5 gives mantissa
    // 0xC000000000000000 with stored exponent 16383.
    const std::uint64_t mantissa = kIntegerBit | (fraction << 11);
    return packExtended(negative, unsigned(exponent - kDoubleBias + kExtendedBias), mantissa);
}

// Narrows 64 mantissa bits to 53, so it can round. Values too large become infinity and values too
// small become zero, both keeping their sign.
double ExtendedToDouble(const TExtended80 &bytes)
{
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= std::uint64_t(bytes[size_t(i)]) << (8 * i);
    const unsigned se = unsigned(bytes[8]) | unsigned(bytes[9]) << 8;
    const bool negative = se & 0x8000;
    const int exponent = int(se & 0x7FFF);
    const std::uint64_t sign = negative ? std::uint64_t(1) << 63 : 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    if (exponent == 0x7FFF) {
        if (!(mantissa & kIntegerBit))
            return nan; // pseudo-infinity or pseudo-NaN
        const std::uint64_t payload = mantissa & ~kIntegerBit;
        if (payload == 0)
            return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52));
        // Bit 51 is forced on because the shift drops the payload's low 11 bits; if nothing else
        // survived, the pattern would read as infinity.
        return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52) | (std::uint64_t(1) << 51)
                                     | ((payload >> 11) & ((std::uint64_t(1) << 52) - 1)));
    }
    if (exponent == 0) {
        // Zero, or an extended denormal far below the smallest double.
        return std::bit_cast<double>(sign);
    }
    if (!(mantissa & kIntegerBit))
        return nan; // unnormal: not a valid operand

    // value = mantissa * 2^(e - 63) with e the unbiased exponent.
    const int e = exponent - kExtendedBias;
    if (e > kDoubleBias)
        return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52));

    // Units of the result's last place: 2^(e - 52) for normals, 2^-1074 for
    // denormals; drop `shift` bits of the mantissa, rounding to even.
    const int shift = e >= -1022 ? 11 : 11 + (-1022 - e);
    using u128 = unsigned __int128;
    // At e = -1074 the shift is 63, so mantissa 2^63 keeps 1, the smallest denormal. Shifts of 64
    // and 65 still pass through the rounding below, which is why it uses 128 bits: shifting a
    // 64-bit value that far is undefined.
    std::uint64_t kept;
    if (shift >= 66) {
        kept = 0; // below half the smallest denormal
    } else {
        const u128 m = mantissa;
        kept = std::uint64_t(m >> shift);
        const u128 rest = m - (u128(kept) << shift);
        const u128 half = u128(1) << (shift - 1);
        // An exact half goes to the even neighbour: kept 5 becomes 6, while kept 4 stays 4.
        if (rest > half || (rest == half && (kept & 1)))
            ++kept;
    }
    if (e < -1022) {
        // A denormal; rounding up to 2^52 lands on the smallest normal,
        // which the same bit pattern encodes.
        return std::bit_cast<double>(sign | kept);
    }
    int biased = e + kDoubleBias;
    // Rounding up 53 one bits carries into a 54th. Halving the result and raising the exponent
    // keeps the value the same.
    if (kept == (std::uint64_t(1) << 53)) {
        kept >>= 1;
        ++biased;
    }
    // That carry can lift the largest exponent, 2046, to 2047, which is the encoding of infinity.
    if (biased >= 0x7FF)
        return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52));
    // The mask removes the leading one, which a normal double does not store.
    return std::bit_cast<double>(sign | (std::uint64_t(biased) << 52) | (kept & ((std::uint64_t(1) << 52) - 1)));
}

// ---------------------------------------------------------------------------

void TBinaryWriter::WriteBuffer(const char *data, qint64 size)
{
    // An empty string therefore writes its length and nothing more.
    if (size <= 0)
        return;
    // A short write counts as failure; the bytes the device has already taken are not withdrawn.
    if (m_device.write(data, size) != size)
        writeError();
}

void TBinaryWriter::WriteInt8(std::int8_t v) { WriteUInt8(std::uint8_t(v)); }

void TBinaryWriter::WriteUInt8(std::uint8_t v)
{
    const char c = char(v);
    WriteBuffer(&c, 1);
}

void TBinaryWriter::WriteInt16(std::int16_t v) { WriteUInt16(std::uint16_t(v)); }

void TBinaryWriter::WriteUInt16(std::uint16_t v)
{
    char b[2];
    putLE(b, v);
    WriteBuffer(b, 2);
}

void TBinaryWriter::WriteInt32(std::int32_t v) { WriteUInt32(std::uint32_t(v)); }

void TBinaryWriter::WriteUInt32(std::uint32_t v)
{
    char b[4];
    putLE(b, v);
    WriteBuffer(b, 4);
}

void TBinaryWriter::WriteInt64(std::int64_t v)
{
    char b[8];
    putLE(b, std::uint64_t(v));
    WriteBuffer(b, 8);
}

void TBinaryWriter::WriteSingle(float v) { WriteUInt32(std::bit_cast<std::uint32_t>(v)); }

void TBinaryWriter::WriteDouble(double v) { WriteInt64(std::bit_cast<std::int64_t>(v)); }

void TBinaryWriter::WriteExtended(double v)
{
    const TExtended80 bytes = DoubleToExtended(v);
    WriteBuffer(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
}

void TBinaryWriter::WriteShortString(const QByteArray &bytes)
{
    // Checked before output, so a string that is too long leaves the stream unchanged. 255 still
    // fits; 256 would wrap to a length of 0.
    if (bytes.size() > 255)
        throw EWriteError(QStringLiteral("String of %1 bytes is too long for an 8-bit length").arg(bytes.size()));
    WriteUInt8(std::uint8_t(bytes.size()));
    WriteBytes(bytes);
}

void TBinaryWriter::WriteLongString(const QByteArray &bytes)
{
    if (bytes.size() > std::numeric_limits<std::int32_t>::max())
        writeError();
    WriteInt32(std::int32_t(bytes.size()));
    WriteBytes(bytes);
}

void TBinaryWriter::WriteWideString(const QString &text)
{
    // The prefix counts UTF-16 units, not bytes. Halving the limit keeps the byte count within 32
    // bits, and ReadWideString applies the same bound.
    if (text.size() > std::numeric_limits<std::int32_t>::max() / 2)
        writeError();
    WriteInt32(std::int32_t(text.size()));
    QByteArray units(text.size() * 2, Qt::Uninitialized);
    // A character outside the basic plane occupies two units and counts as two in the prefix.
    for (qsizetype i = 0; i < text.size(); ++i)
        putLE(units.data() + 2 * i, std::uint16_t(text.at(i).unicode()));
    WriteBytes(units);
}

void TBinaryWriter::WriteBytes(const QByteArray &bytes)
{
    WriteBuffer(bytes.constData(), bytes.size());
}

// ---------------------------------------------------------------------------

void TBinaryReader::ReadBuffer(char *data, qint64 size)
{
    if (size < 0)
        readError();
    // Repeats until the request is filled. End of data on a random-access device is an error; a
    // sequential one gets up to 30 seconds for each wait, not for the whole read. When it throws,
    // the bytes read so far are consumed.
    qint64 done = 0;
    while (done < size) {
        const qint64 n = m_device.read(data + done, size - done);
        if (n <= 0) {
            // Sequential devices may deliver in pieces.
            if (n == 0 && m_device.isSequential() && m_device.waitForReadyRead(30000))
                continue;
            readError();
        }
        done += n;
    }
}

std::int8_t TBinaryReader::ReadInt8() { return std::int8_t(ReadUInt8()); }

std::uint8_t TBinaryReader::ReadUInt8()
{
    char c;
    ReadBuffer(&c, 1);
    return std::uint8_t(c);
}

std::int16_t TBinaryReader::ReadInt16() { return std::int16_t(ReadUInt16()); }

std::uint16_t TBinaryReader::ReadUInt16()
{
    char b[2];
    ReadBuffer(b, 2);
    return getLE<std::uint16_t>(b);
}

std::int32_t TBinaryReader::ReadInt32() { return std::int32_t(ReadUInt32()); }

std::uint32_t TBinaryReader::ReadUInt32()
{
    char b[4];
    ReadBuffer(b, 4);
    return getLE<std::uint32_t>(b);
}

std::int64_t TBinaryReader::ReadInt64()
{
    char b[8];
    ReadBuffer(b, 8);
    return std::int64_t(getLE<std::uint64_t>(b));
}

float TBinaryReader::ReadSingle() { return std::bit_cast<float>(ReadUInt32()); }

double TBinaryReader::ReadDouble() { return std::bit_cast<double>(ReadInt64()); }

double TBinaryReader::ReadExtended()
{
    TExtended80 bytes;
    ReadBuffer(reinterpret_cast<char *>(bytes.data()), qint64(bytes.size()));
    return ExtendedToDouble(bytes);
}

QByteArray TBinaryReader::ReadShortString()
{
    return ReadBytes(ReadUInt8());
}

QByteArray TBinaryReader::ReadLongString()
{
    const std::int32_t n = ReadInt32();
    // A negative length can only come from damaged or misaligned data. A large positive one is
    // left to ReadBytes, which fails when the data runs out.
    if (n < 0)
        readError();
    return ReadBytes(n);
}

QString TBinaryReader::ReadWideString()
{
    const std::int32_t n = ReadInt32();
    if (n < 0 || n > std::numeric_limits<std::int32_t>::max() / 2)
        readError();
    const QByteArray units = ReadBytes(qint64(n) * 2);
    // Allocated after ReadBytes has delivered the units, so a false length fails before this
    // string is created.
    QString out(n, Qt::Uninitialized);
    for (std::int32_t i = 0; i < n; ++i)
        out[i] = QChar(getLE<std::uint16_t>(units.constData() + 2 * i));
    return out;
}

QByteArray TBinaryReader::ReadBytes(qint64 count)
{
    if (count < 0)
        readError();
    // A corrupt length must not allocate gigabytes up front: grow as the
    // data actually arrives.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray out;
    while (out.size() < count) {
        // A count of 2.5 MiB is read as 1, 1 and 0.5 MiB, so a false length costs at most one
        // chunk beyond the data present.
        const qint64 n = std::min(kChunk, count - out.size());
        const qsizetype at = out.size();
        // The old size is saved as the write offset, and data() is fetched after the resize
        // because growing may move the buffer.
        out.resize(at + n);
        ReadBuffer(out.data() + at, n);
    }
    return out;
}

} // namespace tabulix
