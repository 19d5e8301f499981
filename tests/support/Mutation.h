#pragma once

// Seeded damage for the loading tests and benchmarks: a few bytes changed,
// removed or inserted at random places.

#include <QByteArray>
#include <QRandomGenerator>

namespace tabulix::test {

inline QByteArray mutated(QByteArray bytes, QRandomGenerator &random, int maxChanges = 8)
{
    if (bytes.isEmpty())
        return bytes;
    const int changes = 1 + random.bounded(maxChanges);
    for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
        const int at = random.bounded(int(bytes.size()));
        switch (random.bounded(3)) {
        case 0: bytes[at] = char(random.bounded(256)); break;
        case 1: bytes.remove(at, random.bounded(16)); break;
        default: bytes.insert(at, char(random.bounded(256))); break;
        }
    }
    return bytes;
}

} // namespace tabulix::test
