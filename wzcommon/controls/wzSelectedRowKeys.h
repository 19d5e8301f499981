#pragma once

// The rows selected in a data grid, each by its dataset's bookmark key with
// the record number it had when it was selected, which orders them. A flat
// table, open addressing with linear probing: no allocation per row, and a
// probe or two for a look-up, as Ctrl+A selects every record and painting
// asks after every row it draws.

#include <cstdint>
#include <vector>

namespace tabulix {

class TSelectedRowKeys {
public:
    int Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }
    bool Contains(int key) const;
    // Adds a key (from 0 up) with its record number; false when it is there
    // already, which then takes the new number: a row selected again (Ctrl+A
    // after a sort) goes where it now stands.
    bool Insert(int key, int recNo);
    // False when it was not there.
    bool Remove(int key);
    void Clear();
    // Room for this many keys without growing on the way.
    void Reserve(int count);
    // The keys by record number; keys with the same number by key.
    std::vector<int> OrderedKeys() const;

private:
    struct Slot {
        int Key = -1; // -1: free
        int RecNo = 0;
    };
    std::size_t Home(int key) const;
    void Rehash(std::size_t capacity);

    std::vector<Slot> m_slots; // a power of two, at most three quarters used
    int m_size = 0;
    int m_shift = 64;
};

} // namespace tabulix
