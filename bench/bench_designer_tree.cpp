// The designer window's report tree on a template of 5,000 labels, half on
// the data band and half on the page: the rebuild of the tree that follows
// a paste of 50 labels into the data band. Milliseconds per rebuild, nodes
// per second and the process's peak memory. The paste and its undo stay
// outside the timing. Runs on Qt's offscreen platform unless a display is
// set.

#include "app/designer/Rep.h"
#include "app/designer/RepTree.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/main/MainSettings.h"
#include "bench/support/BenchSupport.h"
#include "platform/os/Clipboard.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QApplication>
#include <QTreeWidget>

#include <memory>

namespace {

using namespace tabulix;

void BM_TreeRebuildAfterPaste(benchmark::State &state)
{
    constexpr int kObjects = 5000;
    constexpr int kPasted = 50;
    RegisterReportModelClasses();
    auto report = std::make_unique<TWZReport>();
    report->Sizing(794, 1123);
    TWZBand *data = report->Bands[4];
    data->SetVisible(true);
    data->SetHeightMM(200);
    for (int i = 0; i < kObjects; ++i) {
        TComponent *owner = i % 2 ? static_cast<TComponent *>(report.get()) : data;
        auto *label = new TWZLabel(owner);
        label->SetName(QStringLiteral("L%1").arg(i));
        label->SetLeftPix((i * 37) % 680);
        label->SetTopPix((i * 11) % 700);
        label->SetWidthPix(60);
        label->SetHeightPix(16);
    }
    QString text;
    {
        TWZReport scratch;
        for (int i = 0; i < kPasted; ++i) {
            auto *label = new TWZLabel(scratch.Bands[4]);
            label->SetName(QStringLiteral("P%1").arg(i));
            label->SetWidthPix(60);
            label->SetHeightPix(16);
            text += ComponentToText(label);
        }
    }
    setClipboardText(text);
    TMainSettings settings;
    TRepFrm designer(report.get(), settings);
    TwzReportDesignerBox *box = designer.ReportDesignerBox;
    report->LoadBuilder();
    // The paste's own rebuild is left out: the loop times one rebuild.
    box->OnNeedUpdateTree = nullptr;
    box->AfterAddingObject = nullptr;
    designer.UpdateTree();
    for (auto _ : state) {
        state.PauseTiming();
        box->SelectReportObject(data, false);
        box->Paste();
        state.ResumeTiming();
        designer.UpdateTree();
        state.PauseTiming();
        box->Undo();
        state.ResumeTiming();
    }
    const int nodes = int(designer.TreeFrm->Nodes().size());
    tabulix::bench::require(nodes >= kObjects + 17, QStringLiteral("the tree lacks nodes: %1").arg(nodes));
    state.counters["nodes/s"] =
        benchmark::Counter(double(state.iterations()) * (kObjects + kPasted), benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_TreeRebuildAfterPaste)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ScreenPixelsPerInchX = ScreenPixelsPerInchY = 96;
    ScreenPixelsPerMMX = ScreenPixelsPerMMY = float(96 / 25.4);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
