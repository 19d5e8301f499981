#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace tabulix::bench {

// Peak resident memory of this process so far, in bytes.
std::int64_t peakResidentBytes();

// Records the process's peak memory as a counter of the benchmark, so every
// result line shows it beside the items per second.
void reportPeakMemory(benchmark::State &state);

} // namespace tabulix::bench
