// Formatting runs once per report cell: calls per second of the number and
// date mask languages and of the general float form. Before the timings,
// every sample's text is checked against the C library's printf and Qt's
// calendar; a wrong text ends the program with status 1.

#include "bench/support/BenchSupport.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/NumberFormat.h"

#include "platform/rtl/FormatSettings.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace tabulix;

namespace {

// Returns the same 1,024 values on each call, so the texts checked are those of the timed inputs.
// The count must stay a power of two, because the timing loops wrap their index with & 1023.
std::vector<double> sampleValues()
{
    std::vector<double> values;
    double v = 0.123456789;
    for (int i = 0; i < 1024; ++i) {
        // Every third value is negative, starting with the first: -0.123456789, 0.1791...,
        // 0.2554... The sign goes on the copy only, so v itself stays positive and keeps growing.
        values.push_back((i % 3 == 0 ? -v : v));
        v = v * 1.37 + 0.01;
        // Tested after the push, so no sample exceeds 1e12 in size. The restart value is small
        // enough that two decimals show only zeros.
        if (v > 1e12)
            v = 0.000123;
    }
    return values;
}

// Day counts whose fraction is the time of day. The .318 moves the clock by about 7 h 38 min per
// sample, so dates and times both vary.
std::vector<TDateTime> sampleDates()
{
    std::vector<TDateTime> values;
    for (int i = 0; i < 1024; ++i)
        values.push_back(36526.0 + i * 13.318);
    return values;
}

// Every sample through every mask, against texts made without our code.
bool checkTexts()
{
    const FormatSettings fs = FormatSettings::invariant();
    for (double v : sampleValues()) {
        const QString g = bench::groupedTwoDecimals(v);
        bench::requireText(FormatFloat(QStringLiteral("#,##0.00"), v, fs), v < 0 ? u'-' + g : g,
                           QStringLiteral("#,##0.00"));
        // The second section brings its own parentheses and replaces the minus sign: -1234.5 must
        // give (1,234.50). No sample is zero, so the third section is never the expected text.
        bench::requireText(FormatFloat(QStringLiteral("#,##0.00;(#,##0.00);\"-\""), v, fs), v < 0 ? u'(' + g + u')' : g,
                           QStringLiteral("sections"));
        bench::requireText(FormatFloat(QStringLiteral("0.000E+00"), v, fs), bench::printfText("%.3E", v),
                           QStringLiteral("0.000E+00"));
        // The text may carry fewer digits than the double needs, so it is read back and compared
        // within a relative 1e-14, which suits tiny and huge samples alike.
        const QString general = FloatToStr(v, fs);
        const double back = std::strtod(general.toLatin1().constData(), nullptr);
        bench::require(std::fabs(back - v) <= std::fabs(v) * 1e-14,
                       QStringLiteral("FloatToStr(%1) gave \"%2\"").arg(v, 0, 'g', 17).arg(general));
    }
    const QLocale c = QLocale::c();
    for (TDateTime v : sampleDates()) {
        const QDateTime when = bench::calendarDateTime(v);
        // The two mask languages differ in case and letters: here mm is the month and nn the
        // minutes, while Qt takes MM and mm.
        bench::requireText(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), v, fs),
                           when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("yyyy-mm-dd hh:nn:ss"));
        bench::requireText(FormatDateTime(QStringLiteral("dddd, d mmmm yyyy"), v, fs),
                           c.toString(when.date(), QStringLiteral("dddd, d MMMM yyyy")),
                           QStringLiteral("dddd, d mmmm yyyy"));
        // "c": the short date, then the long time unless it is midnight.
        bench::requireText(FormatDateTime(QStringLiteral("c"), v, fs).section(u' ', 0, 0),
                           c.toString(when.date(), QStringLiteral("M/d/yyyy")), QStringLiteral("c"));
    }
    return true;
}

void BM_FormatFloat(benchmark::State &state, const char *mask)
{
    const FormatSettings fs = FormatSettings::invariant();
    const QString m = QString::fromLatin1(mask);
    const std::vector<double> values = sampleValues();
    size_t i = 0;
    // Settings, mask and samples are built before this loop, so only the formatting is timed;
    // DoNotOptimize keeps the unused result from being dropped.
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
    // One call per iteration, so items per second reads as calls per second.
    state.SetItemsProcessed(state.iterations());
    bench::reportPeakMemory(state);
}
BENCHMARK(BM_FloatToStr);

void BM_FormatDateTime(benchmark::State &state, const char *mask)
{
    const FormatSettings fs = FormatSettings::invariant();
    const QString m = QString::fromLatin1(mask);
    const std::vector<TDateTime> values = sampleDates();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDateTime(m, values[i++ & 1023], fs));
    }
    state.SetItemsProcessed(state.iterations());
    bench::reportPeakMemory(state);
}
// The second argument becomes the name's suffix, as in BM_FormatDateTime/iso, and the third is
// passed as the mask.
BENCHMARK_CAPTURE(BM_FormatDateTime, iso, "yyyy-mm-dd hh:nn:ss");
BENCHMARK_CAPTURE(BM_FormatDateTime, named, "dddd, d mmmm yyyy");
BENCHMARK_CAPTURE(BM_FormatDateTime, shortest, "c");

} // namespace

int main(int argc, char **argv)
{
    // Runs before the library reads its options, so a benchmark filter cannot skip the checks.
    checkTexts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
