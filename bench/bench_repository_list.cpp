// The main window's report list: rebuilding it from a folder repository of
// 1,000 and 5,000 templates, each read for its description, with the
// settings and workspace in a scratch folder. Prints templates per second
// and peak memory. Runs on Qt's offscreen platform.

#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace tabulix;

// A folder of templates with descriptions, made once per size.
QString templateFolder(int count)
{
    const QString folder = bench::scratchFolder().filePath(QStringLiteral("templates-%1").arg(count));
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    TWZReport report;
    for (int i = 0; i < count; ++i) {
        report.ReportOptions()->SetDescription(QStringLiteral("Monthly report %1 of the sales department").arg(i));
        report.SaveToFile(folder + QStringLiteral("/report%1.dtt").arg(i, 5, 10, QLatin1Char('0')));
    }
    return folder;
}

void BM_RefreshRepository(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString folder = templateFolder(count);
    TForm1 form;
    form.ChangeDir(folder, QStringLiteral("Templates"), QStringLiteral("Templates"));
    std::int64_t templates = 0;
    for (auto _ : state) {
        form.RefreshRepository(true);
        templates += count;
    }
    if (form.Grid->RowCount() != count + 1)
        state.SkipWithError("the list does not hold every template");
    state.SetItemsProcessed(templates);
    bench::reportPeakMemory(state);
    form.close();
}

} // namespace

BENCHMARK(BM_RefreshRepository)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    program.Prepare = [] {
        // Settings and workspace of this run stay in its scratch folder.
        qputenv("XDG_CONFIG_HOME", bench::scratchFolder().filePath(QStringLiteral("config")).toUtf8());
        AppEnvironment().SettingsFolder = bench::scratchFolder().filePath(QStringLiteral("settings"));
        QDir().mkpath(AppEnvironment().SettingsFolder);
        SetPromptHandler([](const TPromptRequest &request) -> std::optional<int> {
            std::fprintf(stderr, "%s\n", qPrintable(request.Message));
            return EscapeAnswer(request.Buttons);
        });
        return true;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
