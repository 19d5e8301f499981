#pragma once

// Shared by the fuzz targets: the input as bytes and as text, and the one
// entry point every target defines. Each target is also built against a
// replay driver that runs every file of its committed corpus, so the corpora
// run as ordinary tests in every build.

#include <QByteArray>
#include <QString>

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

} // namespace tabulix::fuzz
