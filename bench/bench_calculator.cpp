// Evaluations per second of typical report expressions, with the fields of
// the current record supplied through the calculator's callback as the
// report engine does, and heap allocations per evaluation (more than two
// stop the run). Beside it Qt's JavaScript engine evaluates the headline
// expression over the same values, from its text as ours does and as a
// function compiled once, and the run ends with the ratios of the rates.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "wzcommon/expressions/wzCalculator.h"

#include <QJSEngine>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>

namespace {
std::atomic<long long> g_allocations{0};
// Evaluations per second of the headline expression: ours, QJSEngine's from
// its text, QJSEngine's as a compiled function.
double g_rates[3];
constexpr double kMaxAllocations = 2;
} // namespace

// Every heap allocation of the process (Qt's string storage included) goes
// through malloc; this program's own malloc counts them and hands over to
// the C library's allocator.
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);

void *malloc(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void *realloc(void *p, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}

namespace tabulix {
namespace {

struct Case {
    const char *expression;
    const char *result; // with the record below
};

const Case cases[] = {
    // three operators, two field references: the headline figure
    {"Price * Qty + 1.5 * 2", "40.5"},
    {"1 + 2 * 3", "7"},
    {"(Price + 10) / 2", "11.25"},
    {"Price * Qty * (1 + Tax / 100)", "45"},
    {"Price * Qty + Tax", "57.5"},
    {"'Total: ' + Name", "Total: Smith"},
    {"Name + ', ' + City", "Smith, Leeds"},
    {"iif(Qty > 2, 'many', 'few')", "many"},
    {"iif(Price * Qty > 100, Price * Qty * 0.9, Price * Qty)", "37.5"},
    {"Price > 10 and Qty < 5", "True"},
    {"Name = 'Smith'", "True"},
    {"not (Qty = 0)", "True"},
    {"Qty mod 2 = 0", "False"},
    // A date plus days is a date, in the short date form.
    {"Born + 30", "4/14/2023"},
    {"Born < Due", "True"},
    {"10 div 3 + 7 mod 4", "6"},
    {"2 ^ 10 - 1", "1023"},
    {"-Price + Qty", "-9.5"},
    {"Qty <> 0 or Price = 0", "True"},
    {"'A' + 'B' + 'C'", "ABC"},
};

// A result that is not the expression's value stops the run.
void requireResult(const Case &c, const QString &result)
{
    bench::require(result == QLatin1String(c.result),
                   QStringLiteral("%1 gave \"%2\", expected \"%3\"")
                       .arg(QLatin1String(c.expression), result, QLatin1String(c.result)));
}

// One record's fields, made once so the handler itself allocates nothing.
struct Record {
    QString price = QStringLiteral("12.5");
    QString qty = QStringLiteral("3");
    QString tax = QStringLiteral("20");
    QString name = QStringLiteral("Smith");
    QString city = QStringLiteral("Leeds");
    QString born = QStringLiteral("45000");
    QString due = QStringLiteral("45030.5");
};

void setUp(TWzCalculator &calc, const Record &rec)
{
    calc.SetExternalFunctions(QStringLiteral("Price,Qty,Tax,Name,City,Born,Due,"));
    calc.SetOnGetFunctionValue(
        [&rec](TWzCalculator *, const QString &name, const TFunctionParams &, TFunctionValue &v, bool &, QString &) {
            switch (name.at(0).unicode()) {
            case 'P':
                v.AValue = rec.price;
                v.AType = fptNumeric;
                break;
            case 'Q':
                v.AValue = rec.qty;
                v.AType = fptNumeric;
                break;
            case 'T':
                v.AValue = rec.tax;
                v.AType = fptNumeric;
                break;
            case 'N':
                v.AValue = rec.name;
                v.AType = fptString;
                break;
            case 'C':
                v.AValue = rec.city;
                v.AType = fptString;
                break;
            case 'B':
                v.AValue = rec.born;
                v.AType = fptDate;
                break;
            default:
                v.AValue = rec.due;
                v.AType = fptDateTime;
                break;
            }
        });
}

void BM_Expression(benchmark::State &state)
{
    const Case &c = cases[state.range(0)];
    const QString expr = QString::fromLatin1(c.expression);
    Record rec;
    TWzCalculator calc;
    setUp(calc, rec);
    bool cancel = false;
    quint16 kind = 0;
    QString result = calc.Parse(expr, false, cancel, kind); // parsed and cached once
    requireResult(c, result);

    const long long before = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        result = calc.Parse(expr, false, cancel, kind);
        benchmark::DoNotOptimize(result);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long allocations = g_allocations.load() - before;
    // The cached evaluation gives what the first one gave.
    requireResult(c, result);
    const double perEvaluation = double(allocations) / double(state.iterations());
    bench::require(perEvaluation <= kMaxAllocations,
                   QStringLiteral("%1 allocates %2 times per evaluation, more than %3")
                       .arg(QLatin1String(c.expression))
                       .arg(perEvaluation)
                       .arg(kMaxAllocations));
    if (state.range(0) == 0)
        g_rates[0] = double(state.iterations()) / seconds;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(c.expression);
    state.counters["allocs_per_eval"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    bench::reportPeakMemory(state);
}
// A fifth of a second each: an evaluation takes well under a microsecond,
// so a million or more of them are timed.
constexpr double kMinSeconds = 0.2;
BENCHMARK(BM_Expression)->DenseRange(0, int(std::size(cases)) - 1)->MinTime(kMinSeconds);

// All twenty in turn, as one data row of a report would evaluate them.
void BM_AllExpressions(benchmark::State &state)
{
    QString exprs[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i)
        exprs[i] = QString::fromLatin1(cases[i].expression);
    Record rec;
    TWzCalculator calc;
    setUp(calc, rec);
    bool cancel = false;
    quint16 kind = 0;
    QString result;
    // Parsed and cached once, as in BM_Expression.
    for (const QString &e : exprs)
        result = calc.Parse(e, false, cancel, kind);
    const long long before = g_allocations.load();
    for (auto _ : state) {
        for (const QString &e : exprs) {
            result = calc.Parse(e, false, cancel, kind);
            benchmark::DoNotOptimize(result);
        }
    }
    const double evaluations = double(state.iterations()) * double(std::size(cases));
    const double perEvaluation = double(g_allocations.load() - before) / evaluations;
    for (size_t i = 0; i < std::size(cases); ++i)
        requireResult(cases[i], calc.Parse(exprs[i], false, cancel, kind));
    state.SetItemsProcessed(qint64(evaluations));
    bench::require(perEvaluation <= kMaxAllocations,
                   QStringLiteral("the twenty expressions allocate %1 times per evaluation").arg(perEvaluation));
    state.counters["allocs_per_eval"] = benchmark::Counter(perEvaluation);
    bench::reportPeakMemory(state);
}
BENCHMARK(BM_AllExpressions)->MinTime(kMinSeconds);

// The same expression texts, parsed from scratch each time (cache cleared
// by changing the function list), for comparison.
void BM_ParseEveryTime(benchmark::State &state)
{
    const QString expr = QString::fromLatin1(cases[0].expression);
    Record rec;
    TWzCalculator calc;
    setUp(calc, rec);
    bool cancel = false;
    quint16 kind = 0;
    QString result;
    const QString lists[2] = {QStringLiteral("Price,Qty,Tax,Name,City,Born,Due,"),
                              QStringLiteral("Price,Qty,Tax,Name,City,Born,Due,x,")};
    int flip = 0;
    for (auto _ : state) {
        calc.SetExternalFunctions(lists[flip ^= 1]);
        result = calc.Parse(expr, false, cancel, kind);
        benchmark::DoNotOptimize(result);
    }
    requireResult(cases[0], result);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseEveryTime)->MinTime(kMinSeconds);

// The headline expression in Qt's JavaScript engine, handed its text at
// every evaluation as ours is, over the record's values as globals.
void BM_QJSEngineText(benchmark::State &state)
{
    QJSEngine engine;
    engine.globalObject().setProperty(QStringLiteral("Price"), 12.5);
    engine.globalObject().setProperty(QStringLiteral("Qty"), 3);
    const QString expr = QString::fromLatin1(cases[0].expression);
    QString result;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        result = engine.evaluate(expr).toString();
        benchmark::DoNotOptimize(result);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    requireResult(cases[0], result);
    g_rates[1] = double(state.iterations()) / seconds;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(cases[0].expression);
}
BENCHMARK(BM_QJSEngineText)->MinTime(kMinSeconds);

// The same compiled once into a function over the record's values, then
// called: the engine's best case.
void BM_QJSEngineFunction(benchmark::State &state)
{
    QJSEngine engine;
    QJSValue record = engine.newObject();
    record.setProperty(QStringLiteral("Price"), 12.5);
    record.setProperty(QStringLiteral("Qty"), 3);
    QJSValue function = engine.evaluate(QStringLiteral("(function (r) { return r.Price * r.Qty + 1.5 * 2; })"));
    bench::require(function.isCallable(), QStringLiteral("QJSEngine compiled no function"));
    const QJSValueList args = {record};
    QString result;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        result = function.call(args).toString();
        benchmark::DoNotOptimize(result);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    requireResult(cases[0], result);
    g_rates[2] = double(state.iterations()) / seconds;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(cases[0].expression);
}
BENCHMARK(BM_QJSEngineFunction)->MinTime(kMinSeconds);

} // namespace
} // namespace tabulix

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Core;
    program.Finish = [] {
        if (g_rates[0] > 0 && g_rates[1] > 0 && g_rates[2] > 0)
            std::printf("%s: ours %.0f evaluations/s; QJSEngine from the text %.0f/s (ratio ours/QJSEngine %.2f), "
                        "as a compiled function %.0f/s (ratio %.2f)\n",
                        tabulix::cases[0].expression, g_rates[0], g_rates[1], g_rates[0] / g_rates[1], g_rates[2],
                        g_rates[0] / g_rates[2]);
        return 0;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
