#include "bench/support/BenchSupport.h"

#include <sys/resource.h>

namespace tabulix::bench {

std::int64_t peakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024; // ru_maxrss is in KiB on Linux
}

void reportPeakMemory(benchmark::State &state)
{
    state.counters["peak_MiB"] =
        benchmark::Counter(static_cast<double>(peakResidentBytes()) / (1024.0 * 1024.0));
}

} // namespace tabulix::bench
