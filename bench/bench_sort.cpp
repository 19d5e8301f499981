// SortStringMatrix on a report-sized source: 100,000 rows sorted by a
// numeric column, then a text column. The sorted rows are checked once:
// the same rows, in order by both keys (compared as numbers and as plain
// texts), ties kept in their first order; a wrong order ends the program
// with status 1.
#include "bench/support/BenchSupport.h"
#include "wzcommon/foundation/WZSortUtils.h"

#include <QRandomGenerator>

#include <vector>

using namespace tabulix;

namespace {

TStringMatrix makeRows(int count)
{
    QRandomGenerator random(42);
    TStringMatrix rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double amount = double(random.bounded(5000)) / 4.0 - 200.0;
        QString name;
        for (int c = 0; c < 8; ++c)
            name += QChar(u'a' + char16_t(random.bounded(26)));
        rows.append(TStringArray{QString::number(amount), name, QString::number(i)});
    }
    return rows;
}

// The rows by amount ascending, then name descending, then first position
// (the third column holds it): what a stable sort by the two keys gives.
void requireSorted(const TStringMatrix &source, const TStringMatrix &rows)
{
    bench::require(rows.size() == source.size(), QStringLiteral("the sort lost rows"));
    std::vector<bool> seen(size_t(source.size()), false);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype at = rows[i][2].toLongLong();
        bench::require(at >= 0 && at < source.size() && !seen[size_t(at)] && rows[i] == source[at],
                       QStringLiteral("row %1 is not one of the source rows").arg(i));
        seen[size_t(at)] = true;
        if (i == 0)
            continue;
        const TStringArray &a = rows[i - 1], &b = rows[i];
        const double x = a[0].toDouble(), y = b[0].toDouble();
        const bool ordered = x < y || (x == y && (a[1] > b[1] || (a[1] == b[1] && a[2].toInt() < b[2].toInt())));
        bench::require(ordered, QStringLiteral("rows %1 and %2 are out of order").arg(i - 1).arg(i));
    }
}

void BM_SortStringMatrix(benchmark::State &state)
{
    const TStringMatrix source = makeRows(int(state.range(0)));
    const TSortStyles styles{ssNumeric, ssAlphabetic, ssNumeric};
    const TwzGridSortItems keys{TwzGridSortItem::Create(0, sdAscending), TwzGridSortItem::Create(1, sdDescending)};
    TStringMatrix rows;
    for (auto _ : state) {
        state.PauseTiming();
        rows = source;
        rows.detach();
        state.ResumeTiming();
        SortStringMatrix(rows, styles, keys);
        benchmark::DoNotOptimize(rows.constData());
    }
    requireSorted(source, rows);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    tabulix::bench::reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_SortStringMatrix)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
