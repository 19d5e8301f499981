#pragma once

// Builds small dBase tables and memo files byte by byte, so that tests can
// show each part of the format and each kind of damage.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

namespace tabulix::test {

struct DbfFieldSpec {
    const char *name;
    char type;
    int length;
    int decimals = 0;
    quint8 flags = 0;
};

inline QByteArray dbfTable(quint8 version, quint8 languageDriver, const QList<DbfFieldSpec> &fields,
                           const QList<QByteArray> &records)
{
    const bool visualFox = version == 0x30 || version == 0x31 || version == 0x32;
    int recordLength = 1;
    for (const DbfFieldSpec &f : fields)
        recordLength += f.length;
    const int headerLength = 32 + 32 * int(fields.size()) + 1 + (visualFox ? 263 : 0);
    QByteArray out(32, '\0');
    out[0] = char(version);
    out[1] = char(124);
    out[2] = 3;
    out[3] = 1;
    qToLittleEndian<quint32>(quint32(records.size()), out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), out.data() + 10);
    out[29] = char(languageDriver);
    int offset = 1;
    for (const DbfFieldSpec &f : fields) {
        QByteArray d(32, '\0');
        const QByteArray name(f.name);
        d.replace(0, name.size(), name);
        d[11] = f.type;
        qToLittleEndian<quint32>(quint32(offset), d.data() + 12);
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        d[18] = char(f.flags);
        out += d;
        offset += f.length;
    }
    out += '\r';
    if (visualFox)
        out += QByteArray(263, '\0');
    for (const QByteArray &r : records) {
        Q_ASSERT(r.size() == recordLength);
        out += r;
    }
    out += '\x1A';
    return out;
}

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// dBase III memos: 512-byte blocks, each memo ended by two end-of-file marks.
inline QByteArray dbt3Memos(const QList<QByteArray> &memos)
{
    QByteArray out(512, '\0');
    for (const QByteArray &m : memos) {
        QByteArray block = m + "\x1A\x1A";
        block.resize(((block.size() + 511) / 512) * 512, '\0');
        out += block;
    }
    qToLittleEndian<quint32>(quint32(out.size() / 512), out.data());
    return out;
}

// dBase IV memos: blocks of `blockSize`, each memo with an 8-byte head
// holding its length.
inline QByteArray dbt4Memos(const QList<QByteArray> &memos, int blockSize, QList<quint32> *blocks)
{
    QByteArray out(blockSize, '\0');
    qToLittleEndian<quint16>(quint16(blockSize), out.data() + 20);
    for (const QByteArray &m : memos) {
        blocks->append(quint32(out.size() / blockSize));
        QByteArray block = QByteArray("\xFF\xFF\x08\x00", 4) + le32(quint32(m.size() + 8)) + m;
        block.resize(((block.size() + blockSize - 1) / blockSize) * blockSize, '\0');
        out += block;
    }
    return out;
}

// FoxPro memos: a 512-byte header, blocks of `blockSize`, each memo with a
// big-endian kind (1 text, 0 binary) and length.
inline QByteArray fptMemos(const QList<QPair<quint32, QByteArray>> &memos, int blockSize, QList<quint32> *blocks)
{
    QByteArray out(512, '\0');
    qToBigEndian<quint16>(quint16(blockSize), out.data() + 6);
    for (const auto &[kind, m] : memos) {
        blocks->append(quint32(out.size() / blockSize));
        QByteArray block = be32(kind) + be32(quint32(m.size())) + m;
        block.resize(((block.size() + blockSize - 1) / blockSize) * blockSize, '\0');
        out += block;
    }
    qToBigEndian<quint32>(quint32(out.size() / blockSize), out.data());
    return out;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A memo reference of the dBase form: the block number as ten digits.
inline QByteArray memoRef(quint32 block)
{
    return block ? QByteArray::number(block).rightJustified(10, ' ') : QByteArray(10, ' ');
}

} // namespace tabulix::test
