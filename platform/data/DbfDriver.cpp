/*
 * Reads a dBase or FoxPro table record by record. The constructor goes through the file in a fixed
 * order: header, field descriptors, then the memo file if a field needs one, since each step uses
 * the version, sizes or encoding set before it. ReadNext() then walks the records by number and
 * turns the bytes of each field into a value, following block numbers into the memo file. Data
 * that breaks the format raises an exception naming the file, while blank numbers, dates and
 * logicals become null values.
 */
#include "platform/data/DbfDriver.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace tabulix {

namespace {

// Language-driver byte to code page, as the dBase and FoxPro writers set it.
int codePageOfLanguageDriver(quint8 id)
{
    struct Pair {
        quint8 id;
        int codePage;
    };
    static const Pair table[] = {
        {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},
        {0x0B, 437},  {0x0D, 437},  {0x0E, 850},  {0x0F, 437},   {0x10, 850},  {0x11, 437},  {0x12, 850},
        {0x13, 932},  {0x14, 850},  {0x15, 437},  {0x16, 850},   {0x17, 865},  {0x18, 437},  {0x19, 437},
        {0x1A, 850},  {0x1B, 437},  {0x1C, 863},  {0x1D, 850},   {0x1F, 852},  {0x22, 852},  {0x23, 852},
        {0x24, 860},  {0x25, 850},  {0x26, 866},  {0x37, 850},   {0x40, 852},  {0x4D, 936},  {0x4E, 949},
        {0x4F, 950},  {0x50, 874},  {0x57, 1252}, {0x58, 1252},  {0x59, 1252}, {0x64, 852},  {0x65, 866},
        {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x6C, 863},  {0x78, 950},  {0x79, 949},
        {0x7A, 936},  {0x7B, 932},  {0x7C, 874},  {0x7D, 1255},  {0x7E, 1256}, {0x86, 737},  {0x87, 852},
        {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},
        {0xCB, 1253}, {0xCC, 1257},
    };
    for (const Pair &p : table)
        if (p.id == id)
            return p.codePage;
    // Zero stands for a byte the table does not list as well as for one left unset; readHeader()
    // then takes the OEM encoding.
    return 0;
}

bool isFoxPro(int version)
{
    return version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5;
}

// Only the later FoxPro tables have binary numbers and null flags.
bool isVisualFoxPro(int version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

// The file beside `fileName` with the other extension, found without regard
// to case as the tables often come from systems that ignore it.
QString siblingFile(const QString &fileName, const QString &extension)
{
    const QFileInfo info(fileName);
    // Only the last extension is exchanged: "a.b.dbf" leads to "a.b.fpt". The exact name is tried
    // first, so the directory is listed only when that fails.
    const QString wanted = info.completeBaseName() + QLatin1Char('.') + extension;
    const QDir dir = info.dir();
    if (dir.exists(wanted))
        return dir.filePath(wanted);
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    // An empty result means there is no such file; openMemo() tests for it to choose the memo
    // format.
    return {};
}

[[noreturn]] void damaged(const QString &fileName, const QString &what)
{
    throw EReadError(QStringLiteral("The dBase table \"%1\" is damaged: %2").arg(fileName, what));
}

// Cuts blanks and zero bytes at the end only, as leading blanks of a text field belong to its
// value.
QByteArray rtrim(QByteArray bytes)
{
    qsizetype n = bytes.size();
    while (n > 0 && (bytes.at(n - 1) == ' ' || bytes.at(n - 1) == '\0'))
        --n;
    bytes.truncate(n);
    return bytes;
}

} // namespace

// Goes by the extension alone and runs before the file is opened, so a Paradox table gets its own
// message rather than failing on its version byte.
void CheckNotParadoxTable(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("db") || ext == QLatin1String("px"))
        throw ENotSupported(QStringLiteral("Paradox tables cannot be read: \"%1\"").arg(fileName));
}

TDbfTableReader::TDbfTableReader(const QString &fileName, const TEncoding *encoding)
    : m_fileName(fileName)
    , m_file(fileName)
{
    CheckNotParadoxTable(fileName);
    if (!m_file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, m_file.errorString()));
    readHeader(encoding);
    // The memo file is looked for only when a field refers to it, so a table without such fields
    // opens even if none lies beside it.
    if (readFieldDescriptors())
        openMemo();
}

// The 32-byte table header: version, record count and sizes, and the code
// page, which `encoding` overrides.
void TDbfTableReader::readHeader(const TEncoding *encoding)
{
    const QString &fileName = m_fileName;
    const qint64 size = m_file.size();
    const QByteArray head = m_file.read(32);
    if (head.size() < 32)
        damaged(fileName, QStringLiteral("the header is incomplete"));
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    m_version = h[0];
    switch (m_version) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63:
    case 0x83: case 0x8B: case 0xCB: case 0xF5: case 0xFB:
        break;
    case 0x04: case 0x8C:
        throw ENotSupported(QStringLiteral("dBase level 7 tables cannot be read: \"%1\"").arg(fileName));
    default:
        throw ENotSupported(QStringLiteral("\"%1\" is not a dBase table").arg(fileName));
    }
    m_recordCount = qFromLittleEndian<quint32>(h + 4);
    m_headerLength = qFromLittleEndian<quint16>(h + 8);
    m_recordLength = qFromLittleEndian<quint16>(h + 10);
    // At least one byte must follow the 32 of the fixed part, for the mark that ends the
    // descriptors. This also keeps the length that readFieldDescriptors() reads above zero.
    if (m_headerLength < 33 || m_headerLength > size)
        damaged(fileName, QStringLiteral("invalid header length %1").arg(m_headerLength));
    if (m_recordLength < 2)
        damaged(fileName, QStringLiteral("invalid record length %1").arg(m_recordLength));
    // Computed in 64 bits, as count times length can exceed 32. A header of 65 bytes and 100
    // records of 50 need at least 5065 bytes; a longer file is accepted, since an end mark may
    // follow.
    if (quint64(m_headerLength) + quint64(m_recordCount) * m_recordLength > quint64(size))
        damaged(fileName, QStringLiteral("it holds fewer than the %1 records its header states").arg(m_recordCount));

    m_headerCodePage = codePageOfLanguageDriver(h[29]);
    // The caller's encoding wins even over a code page that is not supported, so such a table can
    // still be read by naming an encoding.
    if (encoding)
        m_encoding = encoding;
    else if (m_headerCodePage == 0)
        m_encoding = TEncoding::OEM();
    else if (TEncoding::IsCodePageSupported(m_headerCodePage))
        m_encoding = TEncoding::GetEncoding(m_headerCodePage);
    else
        throw ENotSupported(QStringLiteral("The code page %1 of the dBase table \"%2\" is not supported")
                                .arg(m_headerCodePage)
                                .arg(fileName));
}

// One descriptor of 32 bytes per field up to the terminating carriage
// return. True when a field keeps its data in the memo file.
bool TDbfTableReader::readFieldDescriptors()
{
    const QString &fileName = m_fileName;
    // Continues where readHeader() stopped, at byte 32; a seek or read in between would shift the
    // descriptors.
    const QByteArray descriptors = m_file.read(m_headerLength - 32);
    const bool visualFox = isVisualFoxPro(m_version);
    // Field offsets start at 1 because byte 0 of each record is its deletion mark.
    int offset = 1;
    int nullBits = 0;
    bool hasMemo = false;
    bool terminated = false;
    for (qsizetype pos = 0; pos < descriptors.size(); pos += 32) {
        if (descriptors.at(pos) == '\r') {
            terminated = true;
            break;
        }
        // A rest shorter than a descriptor ends the list. A missing end mark is tolerated as long
        // as at least one field was read.
        if (pos + 32 > descriptors.size())
            break;
        const auto *d = reinterpret_cast<const uchar *>(descriptors.constData() + pos);
        TDbfField f;
        // A name may fill all 11 bytes without a closing zero, so the search for its end is
        // bounded.
        const QByteArray rawName(reinterpret_cast<const char *>(d), int(qstrnlen(reinterpret_cast<const char *>(d), 11)));
        f.Name = m_encoding->GetString(rawName).trimmed();
        f.Type = char(d[11]);
        f.Length = d[16];
        f.Decimals = d[17];
        f.Offset = offset;
        offset += f.Length;
        // The offset now points behind the field, so it may equal the record length but not pass
        // it. readField() relies on this when it cuts the field out of the record.
        if (quint32(offset) > m_recordLength)
            damaged(fileName, QStringLiteral("field %1 lies outside the record").arg(f.Name));
        if (f.Type == '0') { // FoxPro's hidden null flags
            m_nullFlagsOffset = f.Offset;
            m_nullFlagsLength = f.Length;
            // The flags take up room in the record, so the offset has already moved on, but they
            // are not listed as a field.
            continue;
        }
        // readField() decodes the binary types at fixed widths without looking at the length
        // again, so wrong lengths have to be stopped here.
        auto requireLength = [&](bool ok) {
            if (!ok)
                damaged(fileName, QStringLiteral("field %1 of type %2 has length %3")
                                      .arg(f.Name, QChar::fromLatin1(f.Type))
                                      .arg(f.Length));
        };
        switch (f.Type) {
        case 'C':
            f.DataType = ftString;
            break;
        case 'N':
        case 'F':
            requireLength(f.Length > 0 && f.Length <= 32);
            // Without decimals, up to 9 characters fit a 32-bit integer and 10 to 18 a 64-bit one;
            // from 19 on the field becomes a float. N with length 9 is thus ftInteger, with length
            // 10 ftLargeint, and F is a float at each length.
            f.DataType = f.Type == 'F' || f.Decimals > 0 || f.Length > 18 ? ftFloat : f.Length < 10 ? ftInteger : ftLargeint;
            break;
        case 'D':
            requireLength(f.Length == 8);
            f.DataType = ftDate;
            break;
        case 'L':
            requireLength(f.Length == 1);
            f.DataType = ftBoolean;
            break;
        case 'I':
            requireLength(f.Length == 4);
            f.DataType = ftInteger;
            break;
        case 'Y':
            requireLength(f.Length == 8);
            f.DataType = ftCurrency;
            break;
        case 'T':
            requireLength(f.Length == 8);
            f.DataType = ftDateTime;
            break;
        case 'B':
            // The same letter means an 8-byte binary number in Visual FoxPro tables and a memo
            // reference in the others. The data type set here tells readField() which one it has.
            if (visualFox) {
                requireLength(f.Length == 8);
                f.DataType = ftFloat;
                break;
            }
            [[fallthrough]];
        case 'M':
        case 'G':
        case 'P':
            requireLength(f.Length == 10 || f.Length == 4);
            f.DataType = f.Type == 'M' ? ftMemo : ftBlob;
            hasMemo = true;
            break;
        default:
            throw ENotSupported(QStringLiteral("Field %1 of the dBase table \"%2\" has the unsupported type '%3'")
                                    .arg(f.Name, fileName, QChar::fromLatin1(f.Type)));
        }
        // Bits are handed out in descriptor order to nullable fields only, so a field that is not
        // nullable uses up no bit.
        if (visualFox && (d[18] & 0x02))
            f.NullBit = nullBits++;
        m_fields.append(f);
    }
    if (!terminated && m_fields.isEmpty())
        damaged(fileName, QStringLiteral("the field descriptors are incomplete"));
    if (m_fields.isEmpty())
        damaged(fileName, QStringLiteral("it has no fields"));
    // Each flag byte serves eight nullable fields, so nine of them need two bytes. The check keeps
    // readField() from looking for flags outside their field.
    if (nullBits > 0 && (m_nullFlagsOffset < 0 || nullBits > m_nullFlagsLength * 8))
        damaged(fileName, QStringLiteral("the null flags are missing"));
    return hasMemo;
}

// The memo file beside the table: FoxPro's .fpt, else dBase's .dbt.
void TDbfTableReader::openMemo()
{
    const QString &fileName = m_fileName;
    const bool fox = isFoxPro(m_version);
    QString memoName = siblingFile(fileName, QStringLiteral("fpt"));
    // With both memo files present, the version decides: FoxPro tables take the .fpt, others the
    // .dbt. With only one present, that one is used whatever the version.
    if (!memoName.isEmpty() && (fox || siblingFile(fileName, QStringLiteral("dbt")).isEmpty())) {
        m_memoKind = mkFpt;
    } else {
        memoName = siblingFile(fileName, QStringLiteral("dbt"));
        // dBase III and FoxBASE memos run to an end mark; dBase IV ones
        // carry their length.
        m_memoKind = m_version == 0x02 || m_version == 0x03 || m_version == 0x83 || m_version == 0xFB ? mkDbt3 : mkDbt4;
    }
    if (memoName.isEmpty())
        throw EFOpenError(QStringLiteral("The memo file of the dBase table \"%1\" is missing").arg(fileName));
    m_memo = std::make_unique<QFile>(memoName);
    if (!m_memo->open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(memoName, m_memo->errorString()));
    const QByteArray mh = m_memo->read(32);
    // The furthest value read below is the two-byte block size at offset 20, hence 22 bytes.
    if (mh.size() < 22)
        damaged(memoName, QStringLiteral("the memo header is incomplete"));
    const auto *p = reinterpret_cast<const uchar *>(mh.constData());
    if (m_memoKind == mkFpt)
        m_memoBlockSize = qFromBigEndian<quint16>(p + 6);
    else if (m_memoKind == mkDbt4)
        m_memoBlockSize = qFromLittleEndian<quint16>(p + 20);
    // A size of zero would place every block at the start of the file.
    if (m_memoBlockSize == 0)
        m_memoBlockSize = 512;
}

TDbfTableReader::~TDbfTableReader() = default;

bool TDbfTableReader::ReadNext(QVariantList &values)
{
    while (m_next < m_recordCount) {
        // The number moves on before anything can fail, so a call after an exception continues
        // with the following record.
        const quint32 recNo = m_next++;
        // The position is worked out afresh for each record: with a header of 65 bytes and records
        // of 50, record index 2 starts at 165.
        if (!m_file.seek(qint64(m_headerLength) + qint64(recNo) * m_recordLength))
            damaged(m_fileName, QStringLiteral("record %1 cannot be read").arg(recNo + 1));
        const QByteArray record = m_file.read(m_recordLength);
        if (record.size() != qsizetype(m_recordLength))
            damaged(m_fileName, QStringLiteral("record %1 is incomplete").arg(recNo + 1));
        if (record.at(0) == '\x1A') { // an end-of-file mark before the stated count
            // Moving to the end makes later calls return false too, without reading the mark
            // again.
            m_next = m_recordCount;
            return false;
        }
        // Deleted records are passed over, so the record numbers in messages count places in the
        // file, not records delivered.
        if (record.at(0) == '*')
            continue;
        values.clear();
        values.reserve(m_fields.size());
        for (const TDbfField &f : m_fields)
            values.append(readField(f, record, recNo + 1));
        return true;
    }
    return false;
}

QVariant TDbfTableReader::readField(const TDbfField &f, const QByteArray &record, quint32 recNo)
{
    if (f.NullBit >= 0) {
        // Bit 9, for example, is bit 1 of the second flag byte. The flag is tested first because
        // the bytes of a null field need not hold a valid value.
        const uchar flags = uchar(record.at(m_nullFlagsOffset + f.NullBit / 8));
        if (flags & (1u << (f.NullBit % 8)))
            return {};
    }
    const QByteArray raw = record.mid(f.Offset, f.Length);
    const auto *p = reinterpret_cast<const uchar *>(raw.constData());
    auto invalid = [&]() -> QVariant {
        throw EConvertError(QStringLiteral("'%1' is not a valid value for field %2 in record %3 of \"%4\"")
                                .arg(QString::fromLatin1(raw.toHex(' ')), f.Name)
                                .arg(recNo)
                                .arg(m_fileName));
    };
    switch (f.Type) {
    case 'C':
        return m_encoding->GetString(rtrim(raw));
    case 'N':
    case 'F': {
        QByteArray t = raw.trimmed();
        // A field filled with asterisks ends up empty and so reads as null, while "**12" gives 12.
        while (t.startsWith('*') || t.endsWith('*')) // overflow marks
            t = t.startsWith('*') ? t.mid(1) : t.chopped(1);
        if (t.isEmpty())
            return {};
        t.replace(',', '.');
        bool ok = false;
        // Integers are parsed as such to keep all 18 digits, which a double cannot hold. Text like
        // "7.0" in an integer field fails here and is read as a double below.
        if (f.DataType != ftFloat) {
            const qint64 n = t.toLongLong(&ok);
            if (ok)
                return n;
        }
        const double d = t.toDouble(&ok);
        return ok ? QVariant(d) : invalid();
    }
    case 'D': {
        const QByteArray t = raw.trimmed();
        // Blanks and zeros mean no date, whereas an impossible one such as "20240231" raises the
        // error.
        if (t.isEmpty() || t == "00000000")
            return {};
        const QDate date = QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd"));
        return date.isValid() ? QVariant(date) : invalid();
    }
    case 'L':
        switch (raw.at(0)) {
        case 'T': case 't': case 'Y': case 'y':
            return true;
        case 'F': case 'f': case 'N': case 'n':
            return false;
        default:
            return {}; // '?' or blank: not set
        }
    case 'I':
        return qint64(qFromLittleEndian<qint32>(p));
    case 'Y':
        // The stored integer counts ten-thousandths: 123456 becomes 12.3456.
        return double(qFromLittleEndian<qint64>(p)) / 10000.0;
    case 'B':
        if (f.DataType == ftFloat) {
            double d;
            const quint64 bits = qFromLittleEndian<quint64>(p);
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        break;
    case 'T': {
        // The first half is a Julian day, the second the milliseconds since midnight: 2451545 and
        // 43200000 give noon on 1 January 2000. Both zero means not set.
        const qint32 day = qFromLittleEndian<qint32>(p);
        const qint32 ms = qFromLittleEndian<qint32>(p + 4);
        if (day == 0 && ms == 0)
            return {};
        const QDate date = QDate::fromJulianDay(day);
        if (!date.isValid() || ms < 0 || ms >= 86400000)
            return invalid();
        // Marked as UTC, so that no daylight-saving gap of the local zone can make a stored time
        // invalid.
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC);
    }
    default:
        break;
    }
    // memo references
    quint32 block = 0;
    // Four bytes hold the block number in binary; the ten-byte form holds it as digits padded with
    // blanks, where all blanks mean no memo.
    if (f.Length == 4) {
        block = qFromLittleEndian<quint32>(p);
    } else {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty())
            return {};
        bool ok = false;
        block = t.toUInt(&ok);
        if (!ok)
            return invalid();
    }
    // Block 0 is where the memo file's own header lies, so it serves as the mark for no memo.
    if (block == 0)
        return {};
    return readMemo(f, block, recNo);
}

QVariant TDbfTableReader::readMemo(const TDbfField &f, quint32 block, quint32 recNo)
{
    const qint64 memoSize = m_memo->size();
    // Block 7 with blocks of 512 bytes starts at 3584. Widening first keeps large block numbers
    // from overflowing.
    const qint64 pos = qint64(block) * m_memoBlockSize;
    const QString memoName = m_memo->fileName();
    auto bad = [&](const QString &what) {
        damaged(memoName, QStringLiteral("the memo of field %1 in record %2 %3").arg(f.Name).arg(recNo).arg(what));
    };
    if (pos >= memoSize || !m_memo->seek(pos))
        bad(QStringLiteral("lies beyond the end of the file"));
    QByteArray data;
    bool text = f.Type == 'M';
    if (m_memoKind == mkFpt) {
        const QByteArray head = m_memo->read(8);
        if (head.size() < 8)
            bad(QStringLiteral("is incomplete"));
        const auto *h = reinterpret_cast<const uchar *>(head.constData());
        const quint32 kind = qFromBigEndian<quint32>(h);
        const quint32 length = qFromBigEndian<quint32>(h + 4);
        // The FoxPro length leaves out the 8 bytes in front of the data, hence the subtraction.
        // Checking before the read stops a damaged length from asking for more than the file
        // holds.
        if (qint64(length) > memoSize - pos - 8)
            bad(QStringLiteral("is longer than the file"));
        data = m_memo->read(length);
        // A memo field's block is decoded as text only if it is marked as kind 1; otherwise its
        // bytes are returned as they are.
        text = text && kind == 1;
    } else {
        // Peeking leaves the position at the block's start, so a memo without the length header is
        // read from its first byte.
        const QByteArray head = m_memo->peek(8);
        if (m_memoKind == mkDbt4 && head.size() == 8 && head.startsWith("\xFF\xFF\x08\x00")) {
            const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
            // This length includes its own 8-byte header: 108 means 100 bytes of data. Anything
            // below 8 would wrap around in the subtraction below.
            if (length < 8 || qint64(length) > memoSize - pos)
                bad(QStringLiteral("is longer than the file"));
            m_memo->skip(8);
            data = m_memo->read(length - 8);
        } else {
            // dBase III memos run to an end-of-file mark; chunks keep the
            // reading bounded by the file.
            for (;;) {
                const QByteArray chunk = m_memo->read(512);
                const qsizetype end = chunk.indexOf('\x1A');
                if (end >= 0) {
                    data += chunk.left(end);
                    break;
                }
                data += chunk;
                // A short chunk means the file has ended, so a last memo without an end mark is
                // taken up to there.
                if (chunk.size() < 512)
                    break;
            }
        }
    }
    if (!text)
        return data;
    // Memo text uses the same encoding as the table's names and text fields, including one the
    // caller chose.
    return m_encoding->GetString(data);
}

} // namespace tabulix
