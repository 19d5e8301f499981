#pragma once

// Little-endian binary values over a QIODevice, including the 10-byte x87
// extended float. A short read raises EReadError ("Stream read error"), a
// failed or short write EWriteError ("Stream write error").

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <array>
#include <cstdint>

class QIODevice;

namespace tabulix {

using TExtended80 = std::array<std::uint8_t, 10>;

// Little-endian integers in memory, for records built or parsed in a buffer.
// The caller makes sure the bytes are there.
inline std::uint16_t LoadUInt16LE(const void *at) { return qFromLittleEndian<std::uint16_t>(at); }
inline std::uint32_t LoadUInt32LE(const void *at) { return qFromLittleEndian<std::uint32_t>(at); }
inline std::int32_t LoadInt32LE(const void *at) { return qFromLittleEndian<std::int32_t>(at); }
inline void StoreUInt32LE(void *at, std::uint32_t v) { qToLittleEndian(v, at); }
inline void AppendUInt16LE(QByteArray &out, std::uint16_t v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    out.append(bytes, 2);
}
inline void AppendUInt32LE(QByteArray &out, std::uint32_t v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}
inline QByteArray UInt32LEBytes(std::uint32_t v)
{
    QByteArray out;
    AppendUInt32LE(out, v);
    return out;
}

// Exact for every finite double; NaN keeps its sign and top payload bits.
TExtended80 DoubleToExtended(double value);
// Rounds the 64-bit mantissa to the nearest double (ties to even);
// overflows become infinity, values below the double range zero or a
// denormal. Invalid encodings (unnormals, pseudo-infinities) give NaN.
double ExtendedToDouble(const TExtended80 &bytes);

class TBinaryWriter {
public:
    explicit TBinaryWriter(QIODevice &device) : m_device(device) {}

    QIODevice &Device() const { return m_device; }

    void WriteInt8(std::int8_t v);
    void WriteUInt8(std::uint8_t v);
    void WriteInt16(std::int16_t v);
    void WriteUInt16(std::uint16_t v);
    void WriteInt32(std::int32_t v);
    void WriteUInt32(std::uint32_t v);
    void WriteInt64(std::int64_t v);
    void WriteSingle(float v);
    void WriteDouble(double v);
    void WriteExtended(double v);
    // 8-bit length and the bytes; more than 255 bytes raise EWriteError
    // rather than being cut.
    void WriteShortString(const QByteArray &bytes);
    // 32-bit length and the bytes.
    void WriteLongString(const QByteArray &bytes);
    // 32-bit count of UTF-16 code units and the units, little-endian.
    void WriteWideString(const QString &text);
    void WriteBytes(const QByteArray &bytes);
    void WriteBuffer(const char *data, qint64 size);

private:
    QIODevice &m_device;
};

class TBinaryReader {
public:
    explicit TBinaryReader(QIODevice &device) : m_device(device) {}

    QIODevice &Device() const { return m_device; }

    std::int8_t ReadInt8();
    std::uint8_t ReadUInt8();
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int64_t ReadInt64();
    float ReadSingle();
    double ReadDouble();
    double ReadExtended();
    QByteArray ReadShortString();
    QByteArray ReadLongString();
    QString ReadWideString();
    // Exactly `count` bytes.
    QByteArray ReadBytes(qint64 count);
    void ReadBuffer(char *data, qint64 size);

private:
    QIODevice &m_device;
};

} // namespace tabulix
