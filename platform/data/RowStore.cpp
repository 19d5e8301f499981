#include "platform/data/RowStore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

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
constexpr size_t kSecondBlock = 256 * 1024;
// The large block: one huge page of the system, and aligned to it.
constexpr size_t kLargeBlock = 2 * 1024 * 1024;
constexpr size_t kSpareBlocks = 2;

enum Kind : quint8 {
    Invalid, // QVariant()
    Null, // a null variant of the type `aux`
    Inline, // the `aux` type's bytes in `raw`
    Latin1, // text of `aux` Latin-1 bytes at `bytes`; a null text when `bytes` is null
    Utf16, // text of `aux` UTF-16 units at `bytes`
    Bytes, // a byte array of `aux` bytes at `bytes`; null when `bytes` is null
    UtcTime, // a UTC timestamp of `msecs` since the epoch
    PlacedValue // any other value: a variant placed in the block at `var`
};

// A valid UTC timestamp as milliseconds since the epoch, for the years that
// come back from them unchanged.
bool timeInMSecs(const QVariant &value, qint64 &msecs)
{
    const QDateTime &time = *static_cast<const QDateTime *>(value.constData());
    if (time.timeSpec() != Qt::UTC || !time.isValid())
        return false;
    msecs = time.toMSecsSinceEpoch();
    // About 10,000 years either way.
    constexpr qint64 kLimit = Q_INT64_C(315537897600000);
    return msecs > -kLimit && msecs < kLimit;
}

// Types whose values are plain bytes that fit the slot.
bool storedInline(int typeId)
{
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
    case QMetaType::QTime:
        return true;
    default:
        return false;
    }
}

bool isLatin1(const QChar *text, qsizetype length)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text);
    char16_t all = 0;
    for (qsizetype i = 0; i < length; ++i)
        all |= units[i];
    return all < 0x100;
}

constexpr size_t alignUp(size_t n)
{
    return (n + 7) & ~size_t(7);
}

// The value of type T a variant holds in its own room, unshared, or null.
template <class T>
T *heldInPlace(QVariant &value)
{
    QVariant::Private &d = value.data_ptr();
    if (d.is_null || d.is_shared || d.typeId() != QMetaType::fromType<T>().id())
        return nullptr;
    return reinterpret_cast<T *>(&d.data.data);
}

} // namespace rowstore

struct TRowStore::Slot {
    quint8 kind;
    quint8 unused[3];
    quint32 aux;
    union {
        char raw[8];
        const char *bytes;
        qint64 msecs;
        QVariant *var;
    };
};

struct TRowStore::Placed {
    QVariant value;
    Placed *next;
};
static_assert(sizeof(void *) <= 8);

struct TRowStore::RowHead {
    quint64 blockSeq;
    qint32 count;
    qint32 deleted;
    Slot *slots() { return reinterpret_cast<Slot *>(this + 1); }
    const Slot *slots() const { return reinterpret_cast<const Slot *>(this + 1); }
};


TRowStore::~TRowStore()
{
    static_assert(sizeof(Slot) == 16 && sizeof(RowHead) == 16);
    Clear();
}

void TRowStore::Clear()
{
    m_rows.clear();
    for (Block &block : m_blocks)
        ReleaseBlock(block);
    m_blocks.clear();
    for (Block &block : m_spare)
        ReleaseBlock(block);
    m_spare.clear();
    m_firstSeq = 0;
}

void TRowStore::EmptyBlock(Block &block)
{
    for (Placed *p = block.placed; p;) {
        Placed *next = p->next;
        p->~Placed();
        p = next;
    }
    block.placed = nullptr;
    block.used = 0;
}

void TRowStore::ReleaseBlock(Block &block)
{
    EmptyBlock(block);
#if defined(Q_OS_LINUX)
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
    const quint64 made = m_firstSeq + m_blocks.size();
    const size_t standard = made == 0 ? kFirstBlock : made == 1 ? kSecondBlock : kLargeBlock;
    if (atLeast <= kLargeBlock && standard == kLargeBlock && !m_spare.empty()) {
        m_blocks.push_back(std::move(m_spare.back()));
        m_spare.pop_back();
        return;
    }
    Block block;
    block.size = std::max(standard, atLeast);
#if defined(Q_OS_LINUX)
    if (block.size >= kLargeBlock) {
        // Whole huge pages, aligned to them: reserve one more and trim.
        block.size = (block.size + kLargeBlock - 1) & ~(kLargeBlock - 1);
        void *area = mmap(nullptr, block.size + kLargeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area != MAP_FAILED) {
            char *start = static_cast<char *>(area);
            char *aligned = reinterpret_cast<char *>((reinterpret_cast<quintptr>(start) + kLargeBlock - 1)
                                                     & ~quintptr(kLargeBlock - 1));
            if (aligned > start)
                munmap(start, size_t(aligned - start));
            const size_t tail = size_t(start + block.size + kLargeBlock - (aligned + block.size));
            if (tail > 0)
                munmap(aligned + block.size, tail);
            madvise(aligned, block.size, MADV_HUGEPAGE);
            block.base = aligned;
            block.mapped = true;
        }
    }
#endif
    if (!block.base) {
        block.base = static_cast<char *>(std::malloc(block.size));
        if (!block.base)
            throw std::bad_alloc();
    }
    m_blocks.push_back(std::move(block));
}

char *TRowStore::Allocate(size_t bytes, quint64 &blockSeq)
{
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < bytes)
        NewBlock(bytes);
    Block &block = m_blocks.back();
    char *at = block.base + block.used;
    block.used += bytes;
    blockSeq = m_firstSeq + m_blocks.size() - 1;
    return at;
}

TRowStore::RowHead *TRowStore::Encode(const QVariant *values, int count)
{
    using namespace rowstore;
    // The room first: the slots, then text and bytes, then placed variants.
    size_t bytes = sizeof(RowHead) + size_t(count) * sizeof(Slot);
    qint64 msecs = 0;
    for (int i = 0; i < count; ++i) {
        const QVariant::Private &d = values[i].data_ptr();
        const int type = d.typeId();
        if (type == QMetaType::UnknownType || d.is_null || storedInline(type))
            continue;
        if (type == QMetaType::QString) {
            const QString &s = *static_cast<const QString *>(values[i].constData());
            if (size_t(s.size()) <= std::numeric_limits<quint32>::max()) {
                bytes += alignUp(size_t(s.size()) * (isLatin1(s.constData(), s.size()) ? 1 : 2));
                continue;
            }
        } else if (type == QMetaType::QByteArray) {
            const QByteArray &b = *static_cast<const QByteArray *>(values[i].constData());
            if (size_t(b.size()) <= std::numeric_limits<quint32>::max()) {
                bytes += alignUp(size_t(b.size()));
                continue;
            }
        }
        if (type == QMetaType::QDateTime && timeInMSecs(values[i], msecs))
            continue;
        bytes += sizeof(Placed);
    }
    quint64 seq = 0;
    char *room = Allocate(bytes, seq);
    auto *head = reinterpret_cast<RowHead *>(room);
    head->blockSeq = seq;
    head->count = count;
    head->deleted = 0;
    Slot *slots = head->slots();
    char *tail = room + sizeof(RowHead) + size_t(count) * sizeof(Slot);
    Block &block = m_blocks.back();
    for (int i = 0; i < count; ++i) {
        const QVariant &value = values[i];
        const QVariant::Private &d = value.data_ptr();
        const int type = d.typeId();
        Slot &slot = slots[i];
        slot.aux = 0;
        slot.var = nullptr;
        if (type == QMetaType::UnknownType) {
            slot.kind = Invalid;
        } else if (d.is_null) {
            slot.kind = Null;
            slot.aux = quint32(type);
        } else if (storedInline(type)) {
            slot.kind = Inline;
            slot.aux = quint32(type);
            std::memcpy(slot.raw, value.constData(), size_t(QMetaType(type).sizeOf()));
        } else if (type == QMetaType::QString
                   && size_t(static_cast<const QString *>(value.constData())->size())
                          <= std::numeric_limits<quint32>::max()) {
            const QString &s = *static_cast<const QString *>(value.constData());
            const qsizetype n = s.size();
            slot.aux = quint32(n);
            // An empty text points at its slot, so that only a null text
            // has no bytes.
            slot.bytes = s.isNull() ? nullptr : (n == 0 ? slot.raw : tail);
            if (isLatin1(s.constData(), n)) {
                slot.kind = Latin1;
                const char16_t *units = reinterpret_cast<const char16_t *>(s.constData());
                for (qsizetype k = 0; k < n; ++k)
                    tail[k] = char(units[k]);
                tail += alignUp(size_t(n));
            } else {
                slot.kind = Utf16;
                std::memcpy(tail, s.constData(), size_t(n) * 2);
                tail += alignUp(size_t(n) * 2);
            }
        } else if (type == QMetaType::QByteArray
                   && size_t(static_cast<const QByteArray *>(value.constData())->size())
                          <= std::numeric_limits<quint32>::max()) {
            const QByteArray &b = *static_cast<const QByteArray *>(value.constData());
            slot.kind = Bytes;
            slot.aux = quint32(b.size());
            slot.bytes = b.isNull() ? nullptr : (b.isEmpty() ? slot.raw : tail);
            if (!b.isEmpty())
                std::memcpy(tail, b.constData(), size_t(b.size()));
            tail += alignUp(size_t(b.size()));
        } else if (type == QMetaType::QDateTime && timeInMSecs(value, msecs)) {
            slot.kind = UtcTime;
            slot.msecs = msecs;
        } else {
            slot.kind = PlacedValue;
            auto *placed = new (tail) Placed{value, block.placed};
            block.placed = placed;
            slot.var = &placed->value;
            tail += sizeof(Placed);
        }
    }
    return head;
}

void TRowStore::Append(const QVariant *values, int count)
{
    // Should the list not grow, the room stays unused until its block goes.
    m_rows.push_back(Encode(values, count));
}

void TRowStore::Replace(int id, const QVariant *values, int count)
{
    const bool deleted = Row(id)->deleted != 0;
    RowHead *head = Encode(values, count);
    head->deleted = deleted ? 1 : 0;
    // The old room stays until its block goes.
    m_rows[size_t(id)] = head;
}

void TRowStore::Truncate(int count)
{
    if (count < 0 || count >= Count())
        return;
    m_rows.erase(m_rows.begin() + count, m_rows.end());
}

void TRowStore::DropFront(int count)
{
    count = std::min(count, Count());
    if (count <= 0)
        return;
    m_rows.erase(m_rows.begin(), m_rows.begin() + count);
    // The blocks before the oldest one a kept record lies in can go.
    quint64 oldest = m_firstSeq + m_blocks.size() - 1;
    for (const RowHead *row : m_rows)
        oldest = std::min(oldest, row->blockSeq);
    while (m_firstSeq < oldest && m_blocks.size() > 1) {
        Block block = std::move(m_blocks.front());
        m_blocks.pop_front();
        ++m_firstSeq;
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
    return m_rows[size_t(id)];
}

bool TRowStore::Deleted(int id) const
{
    return Row(id)->deleted != 0;
}

void TRowStore::SetDeleted(int id)
{
    m_rows[size_t(id)]->deleted = 1;
}

int TRowStore::ValueCount(int id) const
{
    return Row(id)->count;
}

QVariant TRowStore::Value(int id, int field) const
{
    QVariant value;
    ReadValue(id, field, value);
    return value;
}

void TRowStore::ReadValue(int id, int field, QVariant &into) const
{
    using namespace rowstore;
    const RowHead *row = Row(id);
    if (field < 0 || field >= row->count) {
        into = QVariant();
        return;
    }
    const Slot &slot = row->slots()[field];
    switch (slot.kind) {
    case Invalid:
        into = QVariant();
        return;
    case Null:
        into = QVariant(QMetaType(int(slot.aux)));
        return;
    case Inline:
        switch (slot.aux) {
        case QMetaType::LongLong: {
            qlonglong v;
            std::memcpy(&v, slot.raw, sizeof v);
            if (qlonglong *held = heldInPlace<qlonglong>(into))
                *held = v;
            else
                into = QVariant(v);
            return;
        }
        case QMetaType::Double: {
            double v;
            std::memcpy(&v, slot.raw, sizeof v);
            if (double *held = heldInPlace<double>(into))
                *held = v;
            else
                into = QVariant(v);
            return;
        }
        default:
            into = QVariant(QMetaType(int(slot.aux)), slot.raw);
            return;
        }
    case Latin1:
    case Utf16: {
        if (!slot.bytes) {
            into = QVariant(QString());
            return;
        }
        const qsizetype n = qsizetype(slot.aux);
        QString *held = heldInPlace<QString>(into);
        if (!held) {
            into = QVariant(QString());
            held = heldInPlace<QString>(into);
        }
        // Resizing a text shared with a copy detaches it: the copy keeps its
        // value.
        held->resize(n);
        char16_t *out = reinterpret_cast<char16_t *>(held->data());
        if (slot.kind == Latin1) {
            const auto *in = reinterpret_cast<const uchar *>(slot.bytes);
            for (qsizetype k = 0; k < n; ++k)
                out[k] = in[k];
        } else if (n > 0) {
            std::memcpy(out, slot.bytes, size_t(n) * 2);
        }
        return;
    }
    case Bytes:
        into = QVariant(slot.bytes ? QByteArray(slot.bytes, qsizetype(slot.aux)) : QByteArray());
        return;
    case UtcTime:
        if (QDateTime *held = heldInPlace<QDateTime>(into); held && held->timeSpec() == Qt::UTC)
            held->setMSecsSinceEpoch(slot.msecs);
        else
            into = QVariant(QDateTime::fromMSecsSinceEpoch(slot.msecs, Qt::UTC));
        return;
    default:
        into = *slot.var;
        return;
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
    const int count = Row(id)->count;
    into.resize(count);
    QVariant *out = into.data();
    for (int i = 0; i < count; ++i)
        ReadValue(id, i, out[i]);
}

} // namespace tabulix
