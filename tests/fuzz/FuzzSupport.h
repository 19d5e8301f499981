#pragma once

// Shared by the fuzz targets: the input as bytes and as text, and the one
// entry point every target defines. Each target is also built against a
// replay driver that runs every file of its committed corpus, so the corpora
// run as ordinary tests in every build.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace tabulix::fuzz {

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Inputs past this size only slow the search down.
inline constexpr size_t kMaxInput = 64 * 1024;

// An input that is two files: a first byte the target reads as it likes, two
// bytes giving the first file's length (little-endian, cut to what there
// is), the first file, and the second file after it. Needs three bytes.
struct TwoFiles {
    uint8_t selector = 0;
    QByteArray first;
    QByteArray second;
};

inline TwoFiles splitTwoFiles(const uint8_t *data, size_t size)
{
    TwoFiles files;
    files.selector = data[0];
    const size_t length = std::min<size_t>(size - 3, size_t(data[1]) | size_t(data[2]) << 8);
    files.first = bytesOf(data + 3, length);
    files.second = bytesOf(data + 3 + length, size - 3 - length);
    return files;
}

// Writes the bytes to the file, or removes the file when there are none.
inline void writeOrRemove(const QString &path, const QByteArray *bytes)
{
    QFile::remove(path);
    if (!bytes)
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(*bytes);
}

} // namespace tabulix::fuzz
