// Masks run once per report cell through the expression language: calls per
// second of format_float and format_date_time with the value coming from a
// field, as a report evaluates them. Before the timings, every sample's
// result is checked against the C library's printf and Qt's calendar; a
// wrong text ends the program with status 1.

#include "bench/support/BenchSupport.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/expressions/wzCalculator.h"

#include <benchmark/benchmark.h>

#include <QLocale>

#include <cstdlib>
#include <vector>

using namespace tabulix;

namespace {

// A calculator with one field, Value, that the loop moves through a sample.
struct FieldCalculator {
    // The value callback captures this, so a FieldCalculator must stay where it was built: a copy
    // or move would leave the callback reading the old object's texts and current.
    explicit FieldCalculator(TFunctionParamType type)
    {
        calc.SetExternalFunctions(QStringLiteral("Value,"));
        calc.SetOnGetFunctionParamCount(
            [](TWzCalculator *, const QString &, qint32 &count, TFunctionParamDefs &) { count = 0; });
        calc.SetOnGetFunctionValue([this, type](TWzCalculator *, const QString &,
                                                const TFunctionParams &, TFunctionValue &value,
                                                bool &, QString &) {
            // Read while Parse runs and without a bounds check, so texts must be filled and
            // current must be below its size before any Parse.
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
        // The mask wraps the index after 1023, so iteration 1024 reads sample 0 again. It relies
        // on both sample makers returning 1024 values; with fewer, the callback would read past
        // the end of texts.
        f.current = i++ & 1023;
        // The expression goes in as text each time, so the timing covers the whole Parse call and
        // not the formatting alone.
        benchmark::DoNotOptimize(f.calc.Parse(expr, false, cancel, kind));
    }
    state.SetItemsProcessed(state.iterations());
    bench::reportPeakMemory(state);
}

// Magnitudes grow by about 1.37 a step and drop back to 0.000123 once past 1e12, so the texts vary
// in length and grouping. Every third value is negative: the first is -0.123456789, the second
// about 0.179. None is exactly zero.
std::vector<double> sampleValues()
{
    std::vector<double> values;
    double v = 0.123456789;
    for (int i = 0; i < 1024; ++i) {
        values.push_back(i % 3 == 0 ? -v : v);
        v = v * 1.37 + 0.01;
        if (v > 1e12)
            v = 0.000123;
    }
    return values;
}

std::vector<double> sampleDates()
{
    std::vector<double> values;
    // The fractional step changes the time of day along with the date: sample 1 is 36539.318, the
    // last about 50150.314.
    for (int i = 0; i < 1024; ++i)
        values.push_back(36526.0 + i * 13.318);
    return values;
}

// Appends without clearing, so call it once per calculator, or sample indexes no longer match the
// values.
void fillTexts(FieldCalculator &f, const std::vector<double> &values)
{
    for (double v : values)
        f.texts.push_back(FloatToStr(v, FormatSettings::invariant()));
}

QString evaluate(FieldCalculator &f, size_t sample, const char *expr)
{
    bool cancel = false;
    quint16 kind = 0;
    f.current = sample;
    return f.calc.Parse(QString::fromLatin1(expr), false, cancel, kind);
}

// Every sample through every expression the benchmarks time.
void checkResults()
{
    ScopedFormatSettings settings(FormatSettings::invariant());
    FieldCalculator numbers(fptNumeric);
    const std::vector<double> values = sampleValues();
    fillTexts(numbers, values);
    for (size_t i = 0; i < values.size(); ++i) {
        // The number the field's text holds, which the expression formats.
        const double v = std::strtod(numbers.texts[i].toLatin1().constData(), nullptr);
        // The sign is added below, so one grouped text serves both masks: for -0.123456789 the
        // expected texts are -0.12 and (0.12).
        const QString g = bench::groupedTwoDecimals(v);
        bench::requireText(evaluate(numbers, i, "format_float(Value, '#,##0.00')"), v < 0 ? u'-' + g : g,
                           QStringLiteral("format_float money"));
        bench::requireText(evaluate(numbers, i, "format_float(Value, '#,##0.00;(#,##0.00);\"nil\"')"),
                           v < 0 ? u'(' + g + u')' : g, QStringLiteral("format_float sections"));
    }
    FieldCalculator dates(fptDateTime);
    const std::vector<double> days = sampleDates();
    fillTexts(dates, days);
    const QLocale c = QLocale::c();
    for (size_t i = 0; i < days.size(); ++i) {
        const QDateTime when = bench::calendarDateTime(days[i]);
        // The two mask languages differ: minutes are nn in the expression but mm in Qt, where MM
        // is the month.
        bench::requireText(evaluate(dates, i, "format_date_time(Value, 'yyyy-mm-dd hh:nn:ss')"),
                           when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           QStringLiteral("format_date_time iso"));
        bench::requireText(evaluate(dates, i, "format_date_time(Value, 'dddd, d mmmm yyyy')"),
                           c.toString(when.date(), QStringLiteral("dddd, d MMMM yyyy")),
                           QStringLiteral("format_date_time named"));
    }
}

void BM_FormatFloatCall(benchmark::State &state, const char *expr)
{
    FieldCalculator f(fptNumeric);
    fillTexts(f, sampleValues());
    run(state, f, QString::fromLatin1(expr));
}
// Keep these expressions the same as those in checkResults, or a timed mask goes unchecked.
BENCHMARK_CAPTURE(BM_FormatFloatCall, money, "format_float(Value, '#,##0.00')");
BENCHMARK_CAPTURE(BM_FormatFloatCall, sections, "format_float(Value, '#,##0.00;(#,##0.00);\"nil\"')");

void BM_FormatDateTimeCall(benchmark::State &state, const char *expr)
{
    FieldCalculator f(fptDateTime);
    fillTexts(f, sampleDates());
    run(state, f, QString::fromLatin1(expr));
}
BENCHMARK_CAPTURE(BM_FormatDateTimeCall, iso, "format_date_time(Value, 'yyyy-mm-dd hh:nn:ss')");
BENCHMARK_CAPTURE(BM_FormatDateTimeCall, named, "format_date_time(Value, 'dddd, d mmmm yyyy')");

} // namespace

// The check comes before the benchmark library reads its arguments, so it runs whatever filter is
// given.
int main(int argc, char **argv)
{
    checkResults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
