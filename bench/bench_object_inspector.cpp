// The designer window's object inspector with 2,000 labels selected, half
// on the data band and half on the page: the rebuild of its rows with their
// values read over the whole selection, one font size applied to every
// selected label, and the undo of that step; milliseconds per rebuild,
// apply and undo, objects per second and the process's peak memory.
// Runs on Qt's offscreen platform unless a display is set.

#include "app/designer/Rep.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/MainSettings.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/LabelReport.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"

#include <QApplication>

#include <memory>
#include <utility>

namespace {

using namespace tabulix;

constexpr int kObjects = 2000;

struct InspectorFixture {
    std::unique_ptr<TWZReport> report;
    TMainSettings settings;
    std::unique_ptr<TRepFrm> designer;
    QList<TWZLabel *> labels;

    InspectorFixture()
    {
        report = tabulix::bench::reportOfLabels(kObjects, &labels);
        for (TWZLabel *label : std::as_const(labels))
            label->SetFontSize(8);
        designer = std::make_unique<TRepFrm>(report.get(), settings);
        report->LoadBuilder();
        designer->InspFrm->FontExpanded = true;
        // The window follows the selection once it is whole: following
        // each of the 2,000 clicks would take most of the program's time.
        TwzReportDesignerBox *box = designer->ReportDesignerBox;
        const auto follow = std::exchange(box->OnSelectObject, nullptr);
        for (TWZLabel *label : std::as_const(labels))
            box->SelectReportObject(label, true);
        box->OnSelectObject = follow;
        box->SelectReportObject(labels.last(), true);
        designer->AbsIndex = 3;
    }
    int row(TPropertyId id) const { return designer->Inspector->GetRow(id); }
};

// Selecting the labels takes seconds: the benchmarks share one window. Each
// apply is undone, so every run finds the labels as they were made.
InspectorFixture &fixture()
{
    static tabulix::bench::KeptFixtures<InspectorFixture> fixtures;
    return fixtures.get(kObjects);
}

void BM_InspectorRebuild(benchmark::State &state)
{
    InspectorFixture &f = fixture();
    for (auto _ : state)
        f.designer->Inspector->UpdateInspector();
    tabulix::bench::require(f.row(TPropertyId::FontSize) >= 0
                                && f.designer->InspFrm->Grid->Cells(1, f.row(TPropertyId::FontSize)) == u"8",
                            QStringLiteral("the font size row does not read 8"));
    state.counters["objects/s"] = benchmark::Counter(double(state.iterations()) * kObjects,
                                                     benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
// A fixed count of runs: each takes tens of milliseconds.
BENCHMARK(BM_InspectorRebuild)->Iterations(40)->Unit(benchmark::kMillisecond);

// Apply and undo alternate; each is timed on its own.
void BM_InspectorApplyAndUndo(benchmark::State &state)
{
    InspectorFixture &f = fixture();
    f.designer->Inspector->UpdateInspector();
    const bool undo = state.range(0) != 0;
    for (auto _ : state) {
        if (undo)
            state.PauseTiming();
        f.designer->Inspector->ApplyRowValue(f.row(TPropertyId::FontSize), QStringLiteral("12"));
        if (undo) {
            state.ResumeTiming();
            f.report->Undo();
        } else {
            state.PauseTiming();
            f.report->Undo();
            state.ResumeTiming();
        }
    }
    f.designer->Inspector->ApplyRowValue(f.row(TPropertyId::FontSize), QStringLiteral("12"));
    tabulix::bench::require(f.labels.first()->FontSize() == 12 && f.labels.last()->FontSize() == 12,
                            QStringLiteral("the size did not reach every label"));
    f.report->Undo();
    tabulix::bench::require(f.labels.first()->FontSize() == 8 && f.labels.last()->FontSize() == 8,
                            QStringLiteral("the undo did not restore every label"));
    state.counters["objects/s"] = benchmark::Counter(double(state.iterations()) * kObjects,
                                                     benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_InspectorApplyAndUndo)->ArgName("undo")->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    program.Screen96 = true;
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
