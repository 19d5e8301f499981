// Masks run once per report cell through the expression language: calls per
// second of format_float and format_date_time with the value coming from a
// field, as a report evaluates them.

#include "bench/support/BenchSupport.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/expressions/wzCalculator.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace tabulix;

namespace {

// A calculator with one field, Value, that the loop moves through a sample.
struct FieldCalculator {
    explicit FieldCalculator(TFunctionParamType type)
    {
        calc.SetExternalFunctions(QStringLiteral("Value,"));
        calc.SetOnGetFunctionParamCount(
            [](TWzCalculator *, const QString &, qint32 &count, TFunctionParamDefs &) { count = 0; });
        calc.SetOnGetFunctionValue([this, type](TWzCalculator *, const QString &,
                                                const TFunctionParams &, TFunctionValue &value,
                                                bool &, QString &) {
            value.AValue = texts[current];
            value.AType = type;
        });
    }

    TWzCalculator calc;
    std::vector<QString> texts;
    size_t current = 0;
};

void run(benchmark::State &state, FieldCalculator &f, const QString &expr)
{
    bool cancel = false;
    quint16 kind = 0;
    size_t i = 0;
    for (auto _ : state) {
        f.current = i++ & 1023;
        benchmark::DoNotOptimize(f.calc.Parse(expr, false, cancel, kind));
    }
    state.SetItemsProcessed(state.iterations());
    bench::reportPeakMemory(state);
}

void BM_FormatFloatCall(benchmark::State &state, const char *expr)
{
    FieldCalculator f(fptNumeric);
    double v = 0.123456789;
    for (int i = 0; i < 1024; ++i) {
        f.texts.push_back(FloatToStr(i % 3 == 0 ? -v : v, FormatSettings::invariant()));
        v = v * 1.37 + 0.01;
        if (v > 1e12)
            v = 0.000123;
    }
    run(state, f, QString::fromLatin1(expr));
}
BENCHMARK_CAPTURE(BM_FormatFloatCall, money, "format_float(Value, '#,##0.00')");
BENCHMARK_CAPTURE(BM_FormatFloatCall, sections, "format_float(Value, '#,##0.00;(#,##0.00);\"nil\"')");

void BM_FormatDateTimeCall(benchmark::State &state, const char *expr)
{
    FieldCalculator f(fptDateTime);
    for (int i = 0; i < 1024; ++i)
        f.texts.push_back(FloatToStr(36526.0 + i * 13.318, FormatSettings::invariant()));
    run(state, f, QString::fromLatin1(expr));
}
BENCHMARK_CAPTURE(BM_FormatDateTimeCall, iso, "format_date_time(Value, 'yyyy-mm-dd hh:nn:ss')");
BENCHMARK_CAPTURE(BM_FormatDateTimeCall, named, "format_date_time(Value, 'dddd, d mmmm yyyy')");

} // namespace

BENCHMARK_MAIN();
