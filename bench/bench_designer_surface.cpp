// The designer surface on an A4 template with 100, 1,000 or 5,000 labels
// spread over the data band and the page: a full paint of the client area,
// a paint of the moving outline only, and a scripted 200-step drag of one
// object on the 1,000-object template; frames per second and the process's
// peak memory. Also pasting 500 objects into one band and restyling a
// 1,000-object report in the Shadowed style, in objects per second, and
// the rebuild of the designer window's report tree after a paste.
// Runs on Qt's offscreen platform unless a display is set.

#include "app/designer/Rep.h"
#include "app/designer/RepTree.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/MainSettings.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/LabelReport.h"
#include "platform/os/Clipboard.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace tabulix;

struct Fixture {
    std::unique_ptr<TWZReport> report;
    std::unique_ptr<QWidget> host;
    TwzReportDesignerBox *box = nullptr;
    TWZLabel *first = nullptr;

    explicit Fixture(int objects)
    {
        RegisterReportModelClasses();
        report = std::make_unique<TWZReport>();
        TwzReportPageOptions &page = *report->PageOptions();
        page.SetLeftMarginMM(10);
        page.SetRightMarginMM(10);
        page.SetTopMarginMM(10);
        page.SetBottomMarginMM(10);
        report->Sizing(794, 1123);
        TWZBand *data = report->Bands[4];
        data->SetVisible(true);
        data->SetHeightMM(200);
        for (int i = 0; i < objects; ++i) {
            // Half on the data band, half on the page, in a loose grid.
            TComponent *owner = i % 2 ? static_cast<TComponent *>(report.get()) : data;
            auto *label = new TWZLabel(owner);
            label->SetName(QStringLiteral("L%1").arg(i));
            label->SetText(QStringLiteral("Label %1").arg(i));
            label->SetLeftPix((i * 37) % 680);
            label->SetTopPix(i % 2 ? 800 + (i * 13) % 280 : (i * 11) % 740);
            label->SetWidthPix(60);
            label->SetHeightPix(16);
            if (!first && owner == data)
                first = label;
        }
        report->LoadBuilder();
        host = std::make_unique<QWidget>();
        host->resize(850, 1180);
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        box = new TwzReportDesignerBox(host.get());
        layout->addWidget(box);
        box->SetReport(report.get());
        box->SetPageWidth(794);
        box->SetPageHeight(1123);
        box->SetShowGrid(true);
        host->show();
        QCoreApplication::processEvents();
    }
};

Fixture &fixture(int objects)
{
    static tabulix::bench::KeptFixtures<Fixture> fixtures;
    return fixtures.get(objects, objects);
}

void BM_FullPaint(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    QImage image(f.box->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state)
        f.box->PaintTo(image, image.rect());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_FullPaint)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void sendMouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void BM_MovingOutlinePaint(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    QWidget *vp = f.box->viewport();
    const QPoint start = f.box->ItemRect(f.first).center();
    sendMouse(vp, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, start + QPoint(16, 8), Qt::LeftButton);
    QImage image(vp->size(), QImage::Format_RGB32);
    QRect outline;
    for (const QRect &r : f.box->AreaRects(darMoving))
        outline |= r;
    for (auto _ : state)
        f.box->PaintTo(image, outline);
    sendMouse(vp, QEvent::MouseButtonRelease, start + QPoint(16, 8), Qt::NoButton);
    f.report->Undo();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_MovingOutlinePaint)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A 200-step drag with every step painted as the window system would.
void BM_ScriptedDrag(benchmark::State &state)
{
    Fixture &f = fixture(1000);
    QWidget *vp = f.box->viewport();
    constexpr int kSteps = 200;
    for (auto _ : state) {
        const QPoint start = f.box->ItemRect(f.first).center();
        sendMouse(vp, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 1; i <= kSteps; ++i) {
            sendMouse(vp, QEvent::MouseMove, start + QPoint(i % 120, (i / 2) % 60), Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        sendMouse(vp, QEvent::MouseButtonRelease, start + QPoint(kSteps % 120, (kSteps / 2) % 60), Qt::NoButton);
        state.PauseTiming();
        if (f.report->CanUndo())
            f.report->Undo();
        state.ResumeTiming();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * kSteps, benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_ScriptedDrag)->Unit(benchmark::kMillisecond);

// Copies 500 labels of the data band and pastes them back into it, the
// paste undone outside the timing.
void BM_Paste(benchmark::State &state)
{
    constexpr int kObjects = 500;
    Fixture f(0);
    TWZBand *data = f.report->Bands[4];
    QString text;
    for (int i = 0; i < kObjects; ++i) {
        auto *label = new TWZLabel(data);
        label->SetName(QStringLiteral("P%1").arg(i));
        label->SetLeftPix((i * 37) % 680);
        label->SetTopPix((i * 11) % 700);
        label->SetWidthPix(60);
        label->SetHeightPix(16);
        text += ComponentToText(label);
    }
    setClipboardText(text);
    for (auto _ : state) {
        f.box->SelectReportObject(data, false);
        f.box->Paste();
        state.PauseTiming();
        f.box->Undo();
        state.ResumeTiming();
    }
    state.counters["objects/s"] = benchmark::Counter(double(state.iterations()) * kObjects,
                                                     benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_Paste)->Unit(benchmark::kMillisecond);

// Restyles the 1,000-object report in the Shadowed style: the shadows of
// the run before are freed and made again.
void BM_RestyleShadowed(benchmark::State &state)
{
    Fixture f(1000);
    for (auto _ : state)
        f.box->RecreateReportBySchema(3);
    state.counters["objects/s"] = benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_RestyleShadowed)->Unit(benchmark::kMillisecond);

// The designer window's report tree on 5,000 labels, half on the data band
// and half on the page: the rebuild that follows a paste of 50 labels into
// the data band, in milliseconds per rebuild and nodes per second. The
// paste and its undo stay outside the timing.
void BM_TreeRebuildAfterPaste(benchmark::State &state)
{
    constexpr int kObjects = 5000;
    constexpr int kPasted = 50;
    auto report = tabulix::bench::reportOfLabels(kObjects);
    TWZBand *data = report->Bands[4];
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
    // The paste's and the undo's own rebuilds fall in the paused time: the
    // loop times one rebuild.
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
    state.counters["nodes/s"] = benchmark::Counter(double(state.iterations()) * (kObjects + kPasted),
                                                   benchmark::Counter::kIsRate);
    tabulix::bench::reportPeakMemory(state);
}
BENCHMARK(BM_TreeRebuildAfterPaste)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    program.Screen96 = true;
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
