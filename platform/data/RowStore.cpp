/*
 * Packs records of variants into blocks of raw bytes, and rebuilds the variants on demand. Append
 * and Replace go through Encode, which sizes a record, takes room from the last block through
 * Allocate and writes tag and bytes for each value; the index then holds a pointer to the record.
 * Reading goes from a record's id through the index to the head, its offset table and the tagged
 * value. Ids count from the first kept record, so DropFront renumbers the rest. Records are not
 * moved once written, and their room comes back only with a whole block, through DropFront or
 * Clear.
 */
#include "platform/data/RowStore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace tabulix {

namespace rowstore {

// The first blocks of a store are small, so that a dataset of a few records
// takes little; from the third on they are of the large size.
constexpr size_t kFirstBlock = 32 * 1024;
// A record that does not fit in the first block opens this one even if the first still has some
// room left.
constexpr size_t kSecondBlock = 256 * 1024;
// The large block: one huge page of the system, and aligned to it.
constexpr size_t kLargeBlock = 2 * 1024 * 1024;
// DropFront keeps up to this many emptied large blocks for NewBlock to take again, which spares a
// round of unmapping and mapping when records stream through.
constexpr size_t kSpareBlocks = 2;

// A value's tag; its bytes follow it.
enum Tag : quint8 {
    Invalid, // QVariant(): nothing
    Null,    // a null variant: its type id (4 bytes)
    Int8,    // a qlonglong in 1, 2, 4 or 8 bytes
    Int16,
    Int32,
    Int64,
    Double,     // 8 bytes
    Inline,     // the type id (4 bytes), then the value's own bytes (at most 8)
    Latin1,     // a length, then the text's Latin-1 bytes
    Utf16,      // a length, then the text's UTF-16 units
    Bytes,      // a length, then the bytes
    NullText,   // a null QString: nothing
    NullBytes,  // a null QByteArray: nothing
    UtcTime,    // a valid UTC timestamp: milliseconds since the epoch (8 bytes)
    JulianDay,  // a QDate: its Julian day (4 bytes)
    PlacedValue // any other value: the address of a variant placed in the block
};

// A valid UTC timestamp as milliseconds since the epoch, for the years that
// come back from them unchanged.
bool timeInMSecs(const QVariant &value, qint64 &msecs)
{
    // The cast is unchecked: the caller must already know that the variant holds a QDateTime.
    // Local times and other zones are turned down because the milliseconds alone would lose the
    // zone; Encode places those as whole variants.
    const QDateTime &time = *static_cast<const QDateTime *>(value.constData());
    if (time.timeSpec() != Qt::UTC || !time.isValid())
        return false;
    msecs = time.toMSecsSinceEpoch();
    // About 10,000 years either way.
    constexpr qint64 kLimit = Q_INT64_C(315537897600000);
    // Both limits are exclusive. msecs has been written even when the answer is false, so it
    // counts only after true.
    return msecs > -kLimit && msecs < kLimit;
}

// Lengths below 255 take one byte, others five.
constexpr quint32 kLongLength = 0xFF;

// Must agree with putLength in Encode: 254 takes one byte, while 255 takes the mark 0xFF and four
// bytes more. A mismatch would make the payload computed first differ from the bytes written.
size_t lengthSize(size_t length)
{
    return length < kLongLength ? 1 : 5;
}

// Types whose values are plain bytes of at most 8.
bool storedInline(int typeId)
{
    // A type listed here is copied byte for byte and read back through an 8-byte buffer in
    // ReadValue, so it must be trivially copyable and no larger than that.
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char16:
    case QMetaType::Char32:
    case QMetaType::QDate:
    case QMetaType::QTime: return true;
    default: return false;
    }
}

bool isLatin1(const QChar *text, qsizetype length)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text);
    // Gathers the bits of every unit: the result stays below 0x100 exactly when no unit has a bit
    // above the low eight. A text with 0xE9 passes, one with 0x20AC does not, and an empty text
    // passes.
    char16_t all = 0;
    for (qsizetype i = 0; i < length; ++i)
        all |= units[i];
    return all < 0x100;
}

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays. Record sizes are rounded this way so
// that the next head in the block is aligned.
constexpr size_t alignUp(size_t n)
{
    return (n + 7) & ~size_t(7);
}

// The value of type T a variant holds in its own room, unshared, or null.
template <class T>
T *heldInPlace(QVariant &value)
{
    // A null variant, one whose data lies in a shared heap object, or one of another type cannot
    // be overwritten in place; the caller then assigns a new variant.
    QVariant::Private &d = value.data_ptr();
    if (d.is_null || d.is_shared || d.typeId() != QMetaType::fromType<T>().id())
        return nullptr;
    return reinterpret_cast<T *>(&d.data.data);
}

} // namespace rowstore

// A record: its head, the offset of each value from the head (in one byte
// each for a record of up to 255 bytes, two up to 64 KiB, else four), then
// the values.
struct TRowStore::RowHead {
    // The number of the block the record lies in, counted from the last Clear. DropFront compares
    // it to find which blocks still hold kept records.
    quint32 blockSeq;
    // Each record has its own count, so records of different lengths can share a store.
    quint32 count : 29;
    // The offsets' width: 1 << offsetWidth bytes.
    quint32 offsetWidth : 2;
    quint32 deleted : 1;
    // Where value `field` starts.
    const uchar *value(int field) const
    {
        // The offsets directly follow the head. They are copied out with memcpy because the wider
        // ones, like the values, need not be aligned. The field is not checked here; ReadValue
        // does that first.
        const uchar *offsets = reinterpret_cast<const uchar *>(this + 1);
        quint32 offset;
        if (offsetWidth == 0) {
            offset = offsets[field];
        } else if (offsetWidth == 1) {
            quint16 narrow;
            std::memcpy(&narrow, offsets + size_t(field) * 2, 2);
            offset = narrow;
        } else {
            std::memcpy(&offset, offsets + size_t(field) * 4, 4);
        }
        return reinterpret_cast<const uchar *>(this) + offset;
    }
};

// Lies in the block's own memory, but its variant may own heap data, so its destructor has to run
// before the block is reused or freed. The links, one chain per block, let EmptyBlock find these
// variants without decoding records.
struct TRowStore::Placed {
    QVariant value;
    Placed *next;
};

TRowStore::~TRowStore()
{
    static_assert(sizeof(RowHead) == 8);
    Clear();
}

// Leaves the store as new: with the sequence back at 0 the next blocks start small again. Pointers
// to records are invalid afterwards.
void TRowStore::Clear()
{
    std::free(m_index);
    m_index = nullptr;
    m_front = m_end = m_capacity = 0;
    for (Block &block : m_blocks)
        ReleaseBlock(block);
    m_blocks.clear();
    for (Block &block : m_spare)
        ReleaseBlock(block);
    m_spare.clear();
    m_firstSeq = 0;
}

// Makes a block ready for reuse without giving up its memory. Only placed variants need
// destroying; the rest of a record is plain bytes that later records overwrite.
void TRowStore::EmptyBlock(Block &block)
{
    for (Placed *p = block.placed; p;) {
        Placed *next = p->next;
        // The memory belongs to the block, so the destructor is called directly and nothing is
        // deleted; the link was read beforehand because it dies with the object.
        p->~Placed();
        p = next;
    }
    block.placed = nullptr;
    block.used = 0;
}

void TRowStore::ReleaseBlock(Block &block)
{
    // The placed variants lie inside the memory about to go, so they are destroyed first.
    EmptyBlock(block);
#if defined(Q_OS_LINUX)
    // Mapped memory must go back through munmap with the size kept after trimming; blocks from
    // malloc take the other path below.
    if (block.mapped) {
        munmap(block.base, block.size);
        block.base = nullptr;
        return;
    }
#endif
    std::free(block.base);
    block.base = nullptr;
}

void TRowStore::NewBlock(size_t atLeast)
{
    using namespace rowstore;
    // Blocks already dropped count too, so a store that keeps dropping its front stays with large
    // blocks instead of returning to the small sizes.
    const quint64 made = m_firstSeq + m_blocks.size();
    const size_t standard = made == 0 ? kFirstBlock : made == 1 ? kSecondBlock : kLargeBlock;
    // Spare blocks have exactly the large size, so they serve only when the request fits and a
    // large block is due anyway.
    if (atLeast <= kLargeBlock && standard == kLargeBlock && !m_spare.empty()) {
        m_blocks.push_back(std::move(m_spare.back()));
        m_spare.pop_back();
        return;
    }
    Block block;
    // A record larger than the standard size gets a block big enough for it: values are not split
    // across blocks.
    block.size = std::max(standard, atLeast);
#if defined(Q_OS_LINUX)
    if (block.size >= kLargeBlock) {
        // Whole huge pages, aligned to them: reserve one more and trim.
        block.size = (block.size + kLargeBlock - 1) & ~(kLargeBlock - 1);
        // The system aligns only to its page size, so the extra 2 MiB guarantee an aligned start.
        // If the area begins 0.5 MiB past a boundary, 1.5 MiB are trimmed in front and 0.5 MiB
        // behind; if it is already aligned, the whole extra goes from the tail.
        void *area = mmap(nullptr, block.size + kLargeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                          0);
        if (area != MAP_FAILED) {
            char *start = static_cast<char *>(area);
            char *aligned = reinterpret_cast<char *>((reinterpret_cast<quintptr>(start) + kLargeBlock - 1)
                                                     & ~quintptr(kLargeBlock - 1));
            if (aligned > start)
                munmap(start, size_t(aligned - start));
            const size_t tail = size_t(start + block.size + kLargeBlock - (aligned + block.size));
            if (tail > 0)
                munmap(aligned + block.size, tail);
            // Only a hint: its result is ignored, since the block works with ordinary pages as
            // well.
            madvise(aligned, block.size, MADV_HUGEPAGE);
            block.base = aligned;
            block.mapped = true;
        }
    }
#endif
    // Reached for small blocks, on other systems, and when mmap failed; in that last case mapped
    // is still unset, so the block is later freed with free.
    if (!block.base) {
        block.base = static_cast<char *>(std::malloc(block.size));
        if (!block.base)
            throw std::bad_alloc();
    }
    m_blocks.push_back(std::move(block));
}

char *TRowStore::Allocate(size_t bytes, quint64 &blockSeq)
{
    // Only the last block is written to; what is left of an earlier one stays unused. The
    // subtraction cannot wrap, because used does not exceed size.
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < bytes)
        NewBlock(bytes);
    Block &block = m_blocks.back();
    char *at = block.base + block.used;
    block.used += bytes;
    blockSeq = m_firstSeq + m_blocks.size() - 1;
    return at;
}

// Works in two passes, since the width of the offsets and the room needed depend on the size of
// every value. The tags chosen in the first pass decide what the second writes, so both must agree
// on each size. The returned record is not yet in the index.
TRowStore::RowHead *TRowStore::Encode(const QVariant *values, int count)
{
    using namespace rowstore;
    // Each value's tag and size first, then the room, then the bytes.
    QVarLengthArray<quint8, 64> tags(count);
    size_t payload = 0;
    qint64 msecs = 0;
    for (int i = 0; i < count; ++i) {
        const QVariant &value = values[i];
        const QVariant::Private &d = value.data_ptr();
        const int type = d.typeId();
        // The fallback when no compact form below applies, as for a time in a local zone or a text
        // too long for a 32-bit length: the record then holds just an address.
        quint8 tag = PlacedValue;
        size_t size = sizeof(void *);
        if (type == QMetaType::UnknownType) {
            tag = Invalid;
            size = 0;
        } else if (d.is_null) {
            // Tested before the types, so that a null variant keeps its type and its missing value
            // is not read. A variant that holds a null QString is another case, NullText.
            tag = Null;
            size = 4;
        } else if (type == QMetaType::LongLong) {
            const qlonglong n = *static_cast<const qlonglong *>(value.constData());
            // Takes the narrowest width that gives the number back unchanged: 100 fits Int8, 200
            // becomes -56 as a qint8 and so takes Int16, and 40000 takes Int32. The width needs no
            // record of the original type, which is qlonglong for all four.
            tag = n == qint8(n) ? Int8 : n == qint16(n) ? Int16 : n == qint32(n) ? Int32 : Int64;
            size = tag == Int8 ? 1 : tag == Int16 ? 2 : tag == Int32 ? 4 : 8;
        } else if (type == QMetaType::Double) {
            tag = Double;
            size = 8;
        } else if (type == QMetaType::QDate
                   && static_cast<const QDate *>(value.constData())->toJulianDay()
                          == qint32(static_cast<const QDate *>(value.constData())->toJulianDay())) {
            // Saves the type id that Inline would need. A date whose Julian day does not fit in 32
            // bits falls through to Inline, which copies it whole.
            tag = JulianDay;
            size = 4;
        } else if (storedInline(type)) {
            // Smaller integers such as Int come here with their type id, so they return as the
            // same type and not as qlonglong.
            tag = Inline;
            size = 4 + size_t(QMetaType(type).sizeOf());
        } else if (type == QMetaType::QString) {
            const QString &text = *static_cast<const QString *>(value.constData());
            const size_t n = size_t(text.size());
            if (text.isNull()) {
                tag = NullText;
                size = 0;
            } else if (n <= std::numeric_limits<quint32>::max()) {
                tag = isLatin1(text.constData(), text.size()) ? Latin1 : Utf16;
                size = lengthSize(n) + (tag == Latin1 ? n : 2 * n);
            }
        } else if (type == QMetaType::QByteArray) {
            const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
            const size_t n = size_t(bytes.size());
            if (bytes.isNull()) {
                tag = NullBytes;
                size = 0;
            } else if (n <= std::numeric_limits<quint32>::max()) {
                tag = Bytes;
                size = lengthSize(n) + n;
            }
        } else if (type == QMetaType::QDateTime && timeInMSecs(value, msecs)) {
            tag = UtcTime;
            size = 8;
        }
        tags[i] = tag;
        payload += 1 + size;
    }
    // Placed variants are left out, as no offset points at them. For the qlonglong 300, the text
    // "abc" and a null, the payload is 3 + 5 + 5 = 13; with the head and three one-byte offsets
    // that makes 24, so width 0 serves. The values start at 11, with offsets 11, 14 and 19.
    const quint32 width = sizeof(RowHead) + size_t(count) + payload <= 0xFF         ? 0
                          : sizeof(RowHead) + size_t(count) * 2 + payload <= 0xFFFF ? 1
                                                                                    : 2;
    const size_t start = sizeof(RowHead) + (size_t(count) << width);
    // Placed variants at the end, aligned for them.
    size_t placedAt = alignUp(start + payload);
    size_t bytes = placedAt;
    for (int i = 0; i < count; ++i) {
        if (tags[i] == PlacedValue)
            bytes += sizeof(Placed);
    }
    quint64 seq = 0;
    char *room = Allocate(alignUp(bytes), seq);
    auto *head = reinterpret_cast<RowHead *>(room);
    head->blockSeq = quint32(seq);
    head->count = quint32(count);
    head->offsetWidth = width;
    head->deleted = 0;
    uchar *offsets = reinterpret_cast<uchar *>(head + 1);
    uchar *out = reinterpret_cast<uchar *>(room) + start;
    // Allocate has just taken the room from this block, so placed variants must be chained here to
    // be destroyed along with the record's memory.
    Block &block = m_blocks.back();
    const auto put = [&out](const void *data, size_t size) {
        std::memcpy(out, data, size);
        out += size;
    };
    const auto putLength = [&put](size_t n) {
        if (n < kLongLength) {
            const quint8 small = quint8(n);
            put(&small, 1);
        } else {
            const quint8 mark = quint8(kLongLength);
            const quint32 full = quint32(n);
            put(&mark, 1);
            put(&full, 4);
        }
    };
    for (int i = 0; i < count; ++i) {
        // Taken before the tag is written: an offset leads to the tag, not to the value's bytes.
        const quint32 offset = quint32(out - reinterpret_cast<uchar *>(room));
        if (width == 0) {
            offsets[i] = uchar(offset);
        } else if (width == 1) {
            const quint16 narrow = quint16(offset);
            std::memcpy(offsets + size_t(i) * 2, &narrow, 2);
        } else {
            std::memcpy(offsets + size_t(i) * 4, &offset, 4);
        }
        const QVariant &value = values[i];
        const quint8 tag = tags[i];
        *out++ = tag;
        switch (tag) {
        case Null:
        case Inline: {
            const qint32 type = value.typeId();
            put(&type, 4);
            if (tag == Inline)
                put(value.constData(), size_t(QMetaType(type).sizeOf()));
            break;
        }
        case Int8:
        case Int16:
        case Int32:
        case Int64: {
            const qlonglong n = *static_cast<const qlonglong *>(value.constData());
            if (tag == Int8) {
                const qint8 v = qint8(n);
                put(&v, 1);
            } else if (tag == Int16) {
                const qint16 v = qint16(n);
                put(&v, 2);
            } else if (tag == Int32) {
                const qint32 v = qint32(n);
                put(&v, 4);
            } else {
                put(&n, 8);
            }
            break;
        }
        case Double: put(value.constData(), 8); break;
        case JulianDay: {
            const qint32 day = qint32(static_cast<const QDate *>(value.constData())->toJulianDay());
            put(&day, 4);
            break;
        }
        case Latin1: {
            const QString &text = *static_cast<const QString *>(value.constData());
            const qsizetype n = text.size();
            putLength(size_t(n));
            const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
            for (qsizetype k = 0; k < n; ++k)
                out[k] = uchar(units[k]);
            out += n;
            break;
        }
        case Utf16: {
            const QString &text = *static_cast<const QString *>(value.constData());
            putLength(size_t(text.size()));
            put(text.constData(), size_t(text.size()) * 2);
            break;
        }
        case Bytes: {
            const QByteArray &data = *static_cast<const QByteArray *>(value.constData());
            putLength(size_t(data.size()));
            put(data.constData(), size_t(data.size()));
            break;
        }
        case UtcTime:
            // Called again only for the milliseconds; the tag shows that the first pass accepted
            // this time.
            timeInMSecs(value, msecs);
            put(&msecs, 8);
            break;
        case PlacedValue: {
            // Copies the variant, so the store keeps its own hold on the data, and puts it at the
            // head of the block's chain.
            auto *placed = new (room + placedAt) Placed{value, block.placed};
            block.placed = placed;
            placedAt += sizeof(Placed);
            // A plain address is enough, since a block's memory stays where it is for as long as
            // the block lives.
            const QVariant *address = &placed->value;
            put(&address, sizeof address);
            break;
        }
        default: break;
        }
    }
    return head;
}

void TRowStore::Append(const QVariant *values, int count)
{
    // Should the list not grow, the room stays unused until its block goes.
    PushRow(Encode(values, count));
}

// Makes room only when the index is full, either by closing the gap in front or by doubling. Ids
// are relative to m_front, so neither changes them.
void TRowStore::PushRow(RowHead *row)
{
    if (m_end == m_capacity) {
        // With 256 entries full and 200 of them dropped, the remaining 56 move down and no memory
        // is asked for. The test for m_front > 0 matters for a new store, whose capacity of 0
        // would otherwise pass and leave no room to write.
        if (m_front >= m_capacity / 2 && m_front > 0) {
            // Mostly let go from the front: the rest moves down.
            std::memmove(m_index, m_index + m_front, (m_end - m_front) * sizeof(RowHead *));
            m_end -= m_front;
            m_front = 0;
        } else {
            const size_t capacity = std::max<size_t>(256, m_capacity * 2);
            void *grown = std::realloc(static_cast<void *>(m_index), capacity * sizeof(RowHead *));
            // A failed realloc leaves the old index intact, and m_index still points to it.
            if (!grown)
                throw std::bad_alloc();
            m_index = static_cast<RowHead **>(grown);
            m_capacity = capacity;
        }
    }
    m_index[m_end++] = row;
}

// Writes a new record and redirects the index, so the number of values and their sizes may change.
// The deleted mark carries over, since Encode clears it. If Encode throws, the index still points
// to the old record.
void TRowStore::Replace(int id, const QVariant *values, int count)
{
    const bool deleted = Row(id)->deleted != 0;
    RowHead *head = Encode(values, count);
    head->deleted = deleted ? 1U : 0U;
    // The old room stays until its block goes.
    m_index[m_front + size_t(id)] = head;
}

void TRowStore::Truncate(int count)
{
    // A negative count, or one that would not shorten the list, changes nothing.
    if (count < 0 || count >= Count())
        return;
    // Only the index shrinks: the blocks keep the bytes and placed variants of the records cut off
    // until they are released themselves.
    m_end = m_front + size_t(count);
}

void TRowStore::DropFront(int count)
{
    // More than the store holds means all of it. Afterwards the record that had id count has id 0.
    count = std::min(count, Count());
    if (count <= 0)
        return;
    m_front += size_t(count);
    // The blocks before the oldest one a kept record lies in can go.
    quint64 oldest = m_firstSeq + m_blocks.size() - 1;
    // All kept records are looked at, because a replaced one lies in a newer block than its
    // neighbours and the first is not necessarily the oldest. One kept record in an old block also
    // holds back every block after it.
    for (size_t i = m_front; i < m_end; ++i)
        oldest = std::min(oldest, quint64(m_index[i]->blockSeq));
    // The last block stays even when no record is left, so that Append can go on filling it.
    while (m_firstSeq < oldest && m_blocks.size() > 1) {
        Block block = std::move(m_blocks.front());
        m_blocks.pop_front();
        ++m_firstSeq;
        // Only blocks of exactly the large size can be reused by NewBlock; small and oversized
        // ones are freed.
        if (block.size == rowstore::kLargeBlock && m_spare.size() < rowstore::kSpareBlocks) {
            EmptyBlock(block);
            m_spare.push_back(std::move(block));
        } else {
            ReleaseBlock(block);
        }
    }
}

const TRowStore::RowHead *TRowStore::Row(int id) const
{
    // The id is not checked and must lie from 0 to below Count(). The pointer holds until the
    // record's block is released.
    return m_index[m_front + size_t(id)];
}

bool TRowStore::Deleted(int id) const
{
    return Row(id)->deleted != 0;
}

void TRowStore::SetDeleted(int id)
{
    // Only sets a mark: the record keeps its id and its place in the count, and its values can
    // still be read.
    m_index[m_front + size_t(id)]->deleted = 1;
}

int TRowStore::ValueCount(int id) const
{
    return int(Row(id)->count);
}

QVariant TRowStore::Value(int id, int field) const
{
    QVariant value;
    ReadValue(id, field, value);
    return value;
}

// Overwrites the variant passed in, where its type allows, instead of building a new one, so a
// caller that reads a column into the same variant saves allocations. A field outside the record
// gives an invalid variant.
void TRowStore::ReadValue(int id, int field, QVariant &into) const
{
    using namespace rowstore;
    const RowHead *row = Row(id);
    if (field < 0 || field >= int(row->count)) {
        into = QVariant();
        return;
    }
    const uchar *at = row->value(field);
    const quint8 tag = *at++;
    const auto take = [&at](void *data, size_t size) {
        std::memcpy(data, at, size);
        at += size;
    };
    const auto takeLength = [&take, &at]() -> qsizetype {
        // A byte below 0xFF is the length itself; 0xFF announces four bytes with the full length,
        // as putLength wrote them.
        if (*at < kLongLength)
            return *at++;
        ++at;
        quint32 n;
        take(&n, 4);
        return qsizetype(n);
    };
    switch (tag) {
    case Invalid: into = QVariant(); return;
    case Null:
    case Inline: {
        qint32 type;
        take(&type, 4);
        if (tag == Null) {
            // Gives back a null variant of the stored type, where Invalid gives one without a
            // type.
            into = QVariant(QMetaType(type));
        } else {
            char raw[8];
            take(raw, size_t(QMetaType(type).sizeOf()));
            into = QVariant(QMetaType(type), raw);
        }
        return;
    }
    case Int8:
    case Int16:
    case Int32:
    case Int64: {
        qlonglong n;
        if (tag == Int8) {
            qint8 v;
            take(&v, 1);
            // Widening keeps the sign: a stored byte 0xFF comes back as -1.
            n = v;
        } else if (tag == Int16) {
            qint16 v;
            take(&v, 2);
            n = v;
        } else if (tag == Int32) {
            qint32 v;
            take(&v, 4);
            n = v;
        } else {
            take(&n, 8);
        }
        if (qlonglong *held = heldInPlace<qlonglong>(into))
            *held = n;
        else
            into = QVariant(n);
        return;
    }
    case Double: {
        double v;
        take(&v, 8);
        if (double *held = heldInPlace<double>(into))
            *held = v;
        else
            into = QVariant(v);
        return;
    }
    case JulianDay: {
        qint32 day;
        take(&day, 4);
        into = QVariant(QDate::fromJulianDay(day));
        return;
    }
    case Latin1:
    case Utf16: {
        const qsizetype n = takeLength();
        QString *held = heldInPlace<QString>(into);
        if (!held) {
            into = QVariant(QString());
            held = heldInPlace<QString>(into);
        }
        // Resizing a text shared with a copy detaches it: the copy keeps its
        // value.
        held->resize(n);
        char16_t *text = reinterpret_cast<char16_t *>(held->data());
        if (tag == Latin1) {
            for (qsizetype k = 0; k < n; ++k)
                text[k] = at[k];
        } else if (n > 0) {
            std::memcpy(text, at, size_t(n) * 2);
        }
        return;
    }
    case Bytes: {
        const qsizetype n = takeLength();
        into = QVariant(QByteArray(reinterpret_cast<const char *>(at), n));
        return;
    }
    case NullText: into = QVariant(QString()); return;
    case NullBytes: into = QVariant(QByteArray()); return;
    case UtcTime: {
        qint64 msecs;
        take(&msecs, 8);
        // Setting the milliseconds keeps the time's zone, so a held time is reused only if it is
        // already UTC; otherwise the result would be shown in the old zone.
        if (QDateTime *held = heldInPlace<QDateTime>(into); held && held->timeSpec() == Qt::UTC)
            held->setMSecsSinceEpoch(msecs);
        else
            into = QVariant(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
        return;
    }
    default: {
        const QVariant *placed;
        take(&placed, sizeof placed);
        // Copies the variant, so the caller's value outlives the block.
        into = *placed;
        return;
    }
    }
}

QVariantList TRowStore::Values(int id) const
{
    QVariantList values;
    ReadValues(id, values);
    return values;
}

void TRowStore::ReadValues(int id, QVariantList &into) const
{
    const int count = int(Row(id)->count);
    // Fits the list to this record's own count. The variants already in it are handed on to
    // ReadValue, so reading similar records into one list reuses their room.
    into.resize(count);
    QVariant *out = into.data();
    for (int i = 0; i < count; ++i)
        ReadValue(id, i, out[i]);
}

} // namespace tabulix
