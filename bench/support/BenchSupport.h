#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

class QString;
class QTemporaryDir;

namespace tabulix::bench {

// Peak resident memory of this process so far, in bytes.
std::int64_t peakResidentBytes();

// Records the process's peak memory as a counter of the benchmark, so every
// result line shows it beside the items per second.
void reportPeakMemory(benchmark::State &state);

// A folder for the files of this run, removed at exit.
QTemporaryDir &scratchFolder();

// Runs an SQL script with the sqlite3 program on a database file; false,
// with sqlite3's output on stderr, when it fails.
bool runSqlite3(const QString &database, const QString &script);

} // namespace tabulix::bench
