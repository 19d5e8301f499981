// The searchable list box: filtering 50,000 object names with attribute
// records by wildcard masks, one filter change per step (a mask that keeps a
// tenth, one that keeps nearly all, one that keeps none, and back to the full
// list). Prints milliseconds per filter change and peak memory. Runs on Qt's
// offscreen platform.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "wzcommon/controls/wzListBox.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

using namespace tabulix;

constexpr int kNames = 50000;

void BM_FilterChanges(benchmark::State &state)
{
    auto list = std::make_unique<TWZListBox>();
    list->resize(300, 400);
    for (int i = 0; i < kNames; ++i) {
        auto *attrs = new TDBObjectAttrs();
        attrs->ObjectID = QString::number(i);
        list->Items().AddObject(QStringLiteral("schema%1.table_%2_%3").arg(i % 10).arg(i).arg(i % 7 ? "data" : "log"),
                                attrs);
    }
    const QString masks[] = {QStringLiteral("schema3.*"), QStringLiteral("*table*"), QStringLiteral("*nothing*"),
                             QString()};
    std::int64_t changes = 0;
    QElapsedTimer timer;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        for (const QString &mask : masks) {
            timer.start();
            list->SetFilter(mask);
            nanoseconds += timer.nsecsElapsed();
            ++changes;
        }
    }
    if (list->count() != kNames)
        state.SkipWithError("the empty filter did not bring the full list back");
    state.SetItemsProcessed(changes);
    const double msPerChange = nanoseconds / 1e6 / double(changes);
    state.counters["ms_per_filter_change"] = msPerChange;
    std::printf("filtering %d names: %.2f ms per filter change\n", kNames, msPerChange);
    FreeDBObjectAttrs(list->Items());
    tabulix::bench::reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_FilterChanges)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
