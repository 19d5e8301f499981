// Evaluations per second of typical report expressions, with the fields of
// the current record supplied through the calculator's callback as the
// report engine does, and heap allocations per evaluation.

#include "bench/support/BenchSupport.h"
#include "wzcommon/expressions/wzCalculator.h"

#include <QString>

#include <atomic>
#include <cstddef>

namespace {
std::atomic<long long> g_allocations {0};
}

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
    {"Born + 30", "45030"},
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
    bench::require(result == QLatin1String(c.result), QStringLiteral("%1 gave \"%2\", expected \"%3\"")
                                                          .arg(QLatin1String(c.expression), result,
                                                               QLatin1String(c.result)));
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
    calc.SetOnGetFunctionValue([&rec](TWzCalculator *, const QString &name,
                                      const TFunctionParams &, TFunctionValue &v, bool &,
                                      QString &) {
        switch (name.at(0).unicode()) {
        case 'P': v.AValue = rec.price; v.AType = fptNumeric; break;
        case 'Q': v.AValue = rec.qty; v.AType = fptNumeric; break;
        case 'T': v.AValue = rec.tax; v.AType = fptNumeric; break;
        case 'N': v.AValue = rec.name; v.AType = fptString; break;
        case 'C': v.AValue = rec.city; v.AType = fptString; break;
        case 'B': v.AValue = rec.born; v.AType = fptDate; break;
        default: v.AValue = rec.due; v.AType = fptDateTime; break;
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
    for (auto _ : state) {
        result = calc.Parse(expr, false, cancel, kind);
        benchmark::DoNotOptimize(result);
    }
    const long long allocations = g_allocations.load() - before;
    // The cached evaluation gives what the first one gave.
    requireResult(c, result);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(c.expression);
    state.counters["allocs_per_eval"] =
        benchmark::Counter(double(allocations) / double(state.iterations()));
    bench::reportPeakMemory(state);
}
BENCHMARK(BM_Expression)->DenseRange(0, int(std::size(cases)) - 1);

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
    const long long before = g_allocations.load();
    for (auto _ : state) {
        for (const QString &e : exprs) {
            result = calc.Parse(e, false, cancel, kind);
            benchmark::DoNotOptimize(result);
        }
    }
    const double evaluations = double(state.iterations()) * double(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        requireResult(cases[i], calc.Parse(exprs[i], false, cancel, kind));
    state.SetItemsProcessed(qint64(evaluations));
    state.counters["allocs_per_eval"] =
        benchmark::Counter(double(g_allocations.load() - before) / evaluations);
    bench::reportPeakMemory(state);
}
BENCHMARK(BM_AllExpressions);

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
BENCHMARK(BM_ParseEveryTime);

} // namespace
} // namespace tabulix

BENCHMARK_MAIN();
