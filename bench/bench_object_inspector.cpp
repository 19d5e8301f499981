// The designer window's object inspector with 2,000 labels selected, half
// on the data band and half on the page: the rebuild of its rows with their
// values read over the whole selection, one font size applied to every
// selected label, and the undo of that step; milliseconds per rebuild,
// apply and undo, objects per second and the process's peak memory. Also
// 500, 1,000 and 2,000 labels added to the selection one at a time, as Shift+clicks
// add them, with the open window's tree, inspector and toolbar following
// each click: labels per second, which stays level when the work per click
// does not grow with the selection.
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

#include "app/designer/RepTree.h"

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

#include <memory>
#include <utility>

namespace {

using namespace tabulix;

constexpr int kObjects = 2000;

// The designer window on 2,000 labels of one font size at different
// places, with the inspector's font rows open.
struct LabelsWindow {
    std::unique_ptr<TWZReport> report;
    TMainSettings settings;
    std::unique_ptr<TRepFrm> designer;
    QList<TWZLabel *> labels;

    LabelsWindow()
    {
        report = tabulix::bench::reportOfLabels(kObjects, &labels);
        for (TWZLabel *label : std::as_const(labels))
            label->SetFontSize(8);
        designer = std::make_unique<TRepFrm>(report.get(), settings);
        report->LoadBuilder();
        designer->InspFrm->FontExpanded = true;
    }
    int row(TPropertyId id) const { return designer->Inspector->GetRow(id); }
    QString cell(TPropertyId id) const
    {
        const int r = row(id);
        return r >= 0 ? designer->InspFrm->Grid->Cells(1, r) : QStringLiteral("(no row)");
    }
};

// Every label selected.
struct InspectorFixture : LabelsWindow {
    InspectorFixture()
    {
        // The window follows each label added, as it does a click; its tree
        // lists the labels as on opening.
        designer->UpdateTree();
        TwzReportDesignerBox *box = designer->ReportDesignerBox;
        for (TWZLabel *label : std::as_const(labels))
            box->SelectReportObject(label, true);
    }
};

// The benchmarks share one window. Each apply is undone, so every run finds
// the labels as they were made.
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

// The window open, each click followed by the event loop's turn, as on a
// screen.
struct ClickFixture : LabelsWindow {
    ClickFixture()
    {
        designer->resize(1200, 800);
        designer->show();
        QCoreApplication::processEvents();
    }
};

ClickFixture &clickFixture()
{
    static tabulix::bench::KeptFixtures<ClickFixture> fixtures;
    return fixtures.get(kObjects);
}

void BM_AddToSelectionClickByClick(benchmark::State &state)
{
    ClickFixture &f = clickFixture();
    const int count = int(state.range(0));
    TwzReportDesignerBox *box = f.designer->ReportDesignerBox;
    for (auto _ : state) {
        // A click on the page ends the last run's selection, a plain click
        // selects the first label, then each click adds one.
        box->SelectPage(false, false, false, false);
        QCoreApplication::processEvents();
        box->SelectReportObject(f.labels.first(), false);
        QCoreApplication::processEvents();
        for (int i = 1; i < count; ++i) {
            box->SelectReportObject(f.labels[i], true);
            QCoreApplication::processEvents();
        }
    }
    QTreeWidget *tree = f.designer->TreeFrm->Tree();
    tabulix::bench::require(box->SelectedObjects().size() == count,
                            QStringLiteral("the surface does not hold every clicked label"));
    tabulix::bench::require(tree->selectedItems().size() == count
                                && tree->currentItem() == f.designer->TreeFrm->GetNodeFromObject(f.labels[count - 1]),
                            QStringLiteral("the tree does not show the selection"));
    tabulix::bench::require(
        f.cell(TPropertyId::FontSize) == u"8",
        QStringLiteral("the font size row reads \"%1\", not the labels' common 8").arg(f.cell(TPropertyId::FontSize)));
    tabulix::bench::require(f.cell(TPropertyId::Left).isEmpty(),
                            QStringLiteral("the left row shows a value the labels do not share"));
    tabulix::bench::require(f.designer->InspFrm->SelectionLabel->text().endsWith(QStringLiteral("(%1)").arg(count)),
                            QStringLiteral("the inspector does not count the selection"));
    state.counters["labels/s"] = benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_AddToSelectionClickByClick)
    ->ArgName("labels")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    program.Screen96 = true;
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
