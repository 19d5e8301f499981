#include "wzcommon/controls/wzSelectedRowKeys.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace tabulix {

namespace {

constexpr std::size_t kMinCapacity = 16;

// A table of this many slots holds the count at most three quarters full.
std::size_t CapacityFor(std::size_t count)
{
    return std::max(kMinCapacity, std::bit_ceil(count + count / 3 + 1));
}

} // namespace

std::size_t TSelectedRowKeys::Home(int key) const
{
    // Fibonacci hashing: keys that follow each other spread over the table.
    return std::size_t((std::uint64_t(std::uint32_t(key)) * 0x9E3779B97F4A7C15ull) >> m_shift);
}

bool TSelectedRowKeys::Contains(int key) const
{
    if (m_size == 0 || key < 0)
        return false;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        if (m_slots[i].Key == key)
            return true;
        if (m_slots[i].Key < 0)
            return false;
    }
}

bool TSelectedRowKeys::Insert(int key, int recNo)
{
    if (key < 0)
        return false;
    if (std::size_t(m_size + 1) * 4 > m_slots.size() * 3)
        Rehash(CapacityFor(std::size_t(m_size) + 1));
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        Slot &slot = m_slots[i];
        if (slot.Key == key) {
            slot.RecNo = recNo;
            return false;
        }
        if (slot.Key < 0) {
            slot = Slot{key, recNo};
            ++m_size;
            return true;
        }
    }
}

bool TSelectedRowKeys::Remove(int key)
{
    if (m_size == 0 || key < 0)
        return false;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Home(key);
    while (m_slots[hole].Key != key) {
        if (m_slots[hole].Key < 0)
            return false;
        hole = (hole + 1) & mask;
    }
    // Closes the gap: a later key of the same run moves back into the hole
    // when its home is not between the hole and where it stands, so every
    // key stays reachable from its home without a free slot on the way.
    for (std::size_t next = (hole + 1) & mask; m_slots[next].Key >= 0; next = (next + 1) & mask) {
        const std::size_t home = Home(m_slots[next].Key);
        const bool homeBetween = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!homeBetween) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = Slot{};
    --m_size;
    return true;
}

void TSelectedRowKeys::Clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_size = 0;
    m_shift = 64;
}

void TSelectedRowKeys::Reserve(int count)
{
    const std::size_t capacity = CapacityFor(std::size_t(std::max(count, m_size)));
    if (capacity > m_slots.size())
        Rehash(capacity);
}

void TSelectedRowKeys::Rehash(std::size_t capacity)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
    m_shift = 64 - std::countr_zero(capacity);
    const std::size_t mask = capacity - 1;
    for (const Slot &slot : old) {
        if (slot.Key < 0)
            continue;
        std::size_t i = Home(slot.Key);
        while (m_slots[i].Key >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

std::vector<int> TSelectedRowKeys::OrderedKeys() const
{
    std::vector<int> keys;
    if (m_size == 0)
        return keys;
    int first = 0;
    int last = 0;
    bool any = false;
    for (const Slot &slot : m_slots) {
        if (slot.Key < 0)
            continue;
        first = any ? std::min(first, slot.RecNo) : slot.RecNo;
        last = any ? std::max(last, slot.RecNo) : slot.RecNo;
        any = true;
    }
    // Rows selected together (Ctrl+A, Shift with the arrows or a press)
    // have numbers that fill a range: each key goes straight to its place.
    if (std::int64_t(last) - first + 1 == m_size) {
        keys.assign(std::size_t(m_size), -1);
        bool placed = true;
        for (const Slot &slot : m_slots) {
            if (slot.Key < 0)
                continue;
            int &place = keys[std::size_t(slot.RecNo - first)];
            if (place >= 0) {
                placed = false;
                break;
            }
            place = slot.Key;
        }
        if (placed)
            return keys;
    }
    std::vector<std::pair<int, int>> ordered;
    ordered.reserve(std::size_t(m_size));
    for (const Slot &slot : m_slots) {
        if (slot.Key >= 0)
            ordered.emplace_back(slot.RecNo, slot.Key);
    }
    std::sort(ordered.begin(), ordered.end());
    keys.clear();
    keys.reserve(ordered.size());
    for (const auto &row : ordered)
        keys.push_back(row.second);
    return keys;
}

} // namespace tabulix
