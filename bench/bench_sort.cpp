// SortStringMatrix on a report-sized source: 100,000 rows sorted by a
// numeric column, then a text column.
#include "bench/support/BenchSupport.h"
#include "wzcommon/foundation/WZSortUtils.h"

#include <QRandomGenerator>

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

void BM_SortStringMatrix(benchmark::State &state)
{
    const TStringMatrix source = makeRows(int(state.range(0)));
    const TSortStyles styles{ssNumeric, ssAlphabetic, ssNumeric};
    const TwzGridSortItems keys{TwzGridSortItem::Create(0, sdAscending), TwzGridSortItem::Create(1, sdDescending)};
    for (auto _ : state) {
        state.PauseTiming();
        TStringMatrix rows = source;
        rows.detach();
        state.ResumeTiming();
        SortStringMatrix(rows, styles, keys);
        benchmark::DoNotOptimize(rows.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    tabulix::bench::reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_SortStringMatrix)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
