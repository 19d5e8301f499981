// Formatting runs once per report cell: calls per second of the number and
// date mask languages and of the general float form.

#include "bench/support/BenchSupport.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/NumberFormat.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace tabulix;

namespace {

std::vector<double> sampleValues()
{
    std::vector<double> values;
    double v = 0.123456789;
    for (int i = 0; i < 1024; ++i) {
        values.push_back((i % 3 == 0 ? -v : v));
        v = v * 1.37 + 0.01;
        if (v > 1e12)
            v = 0.000123;
    }
    return values;
}

void BM_FormatFloat(benchmark::State &state, const char *mask)
{
    const FormatSettings fs = FormatSettings::invariant();
    const QString m = QString::fromLatin1(mask);
    const std::vector<double> values = sampleValues();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(m, values[i++ & 1023], fs));
    }
    state.SetItemsProcessed(state.iterations());
    bench::reportPeakMemory(state);
}
BENCHMARK_CAPTURE(BM_FormatFloat, grouped, "#,##0.00");
BENCHMARK_CAPTURE(BM_FormatFloat, sections, "#,##0.00;(#,##0.00);\"-\"");
BENCHMARK_CAPTURE(BM_FormatFloat, scientific, "0.000E+00");

void BM_FloatToStr(benchmark::State &state)
{
    const FormatSettings fs = FormatSettings::invariant();
    const std::vector<double> values = sampleValues();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStr(values[i++ & 1023], fs));
    }
    state.SetItemsProcessed(state.iterations());
    bench::reportPeakMemory(state);
}
BENCHMARK(BM_FloatToStr);

void BM_FormatDateTime(benchmark::State &state, const char *mask)
{
    const FormatSettings fs = FormatSettings::invariant();
    const QString m = QString::fromLatin1(mask);
    std::vector<TDateTime> values;
    for (int i = 0; i < 1024; ++i)
        values.push_back(36526.0 + i * 13.318);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDateTime(m, values[i++ & 1023], fs));
    }
    state.SetItemsProcessed(state.iterations());
    bench::reportPeakMemory(state);
}
BENCHMARK_CAPTURE(BM_FormatDateTime, iso, "yyyy-mm-dd hh:nn:ss");
BENCHMARK_CAPTURE(BM_FormatDateTime, named, "dddd, d mmmm yyyy");
BENCHMARK_CAPTURE(BM_FormatDateTime, shortest, "c");

} // namespace

BENCHMARK_MAIN();
