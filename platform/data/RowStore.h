#pragma once

// The records a dataset keeps, stored compactly in large blocks: each
// record is a short head, the offsets of its values, then the values
// themselves, numbers in as few bytes as they need, text as Latin-1 where it
// can be, and a value of any other kind as a variant placed in the block.
// Reading a large result thus costs a few block allocations instead of
// several heap allocations per record and touches far less fresh memory;
// blocks of the large size are backed by huge pages where the system offers
// them, so that a first read does not spend its time in page faults.

#include <QVariant>
#include <QVariantList>

#include <deque>
#include <vector>

namespace tabulix {

class TRowStore {
public:
    TRowStore() = default;
    ~TRowStore();
    TRowStore(const TRowStore &) = delete;
    TRowStore &operator=(const TRowStore &) = delete;

    // Lets go of every record and every block.
    void Clear();
    int Count() const { return int(m_end - m_front); }

    // Stores a record of `count` values at the end; its id is the old Count().
    void Append(const QVariant *values, int count);
    // Stores new values for a record.
    void Replace(int id, const QVariant *values, int count);
    // Forgets the records from `count` on.
    void Truncate(int count);
    // Forgets the first `count` records: the ids of the others drop by count.
    void DropFront(int count);

    bool Deleted(int id) const;
    void SetDeleted(int id);
    int ValueCount(int id) const;

    QVariant Value(int id, int field) const;
    // The same into a variant that may already hold a value of the kind,
    // whose room is then used again; copies made of it stay unchanged.
    void ReadValue(int id, int field, QVariant &into) const;
    QVariantList Values(int id) const;
    void ReadValues(int id, QVariantList &into) const;

private:
    struct RowHead;
    struct Placed;
    struct Block {
        char *base = nullptr;
        size_t size = 0;
        size_t used = 0;
        bool mapped = false;
        // The variants placed in the block, destroyed with it.
        Placed *placed = nullptr;
    };

    char *Allocate(size_t bytes, quint64 &blockSeq);
    RowHead *Encode(const QVariant *values, int count);
    void NewBlock(size_t atLeast);
    static void ReleaseBlock(Block &block);
    static void EmptyBlock(Block &block);
    const RowHead *Row(int id) const;

    void PushRow(RowHead *row);

    // The records' heads by id from m_front on. The list grows by realloc,
    // which moves the pages of a large list instead of copying them.
    RowHead **m_index = nullptr;
    size_t m_front = 0;
    size_t m_end = 0;
    size_t m_capacity = 0;
    std::deque<Block> m_blocks;
    // The sequence number of m_blocks.front(); a record names its block by it.
    quint64 m_firstSeq = 0;
    // Emptied blocks of the large size, kept for the next reads.
    std::vector<Block> m_spare;
};

} // namespace tabulix
