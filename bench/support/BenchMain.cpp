/*
 * Runs a benchmark program as its BenchProgram describes it. The environment comes first, then the
 * application object, Prepare, the benchmarks and Finish. The kept releases run last on both ways
 * out, while the application object, a local, is still alive; a failed Prepare skips the
 * benchmarks and Finish.
 */
#include "bench/support/BenchMain.h"

#include "bench/support/BenchSupport.h"

#include "wzreport/engine/wzEngineUtils.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tabulix::bench {

int runBenchmarkProgram(int argc, char **argv, const BenchProgram &program)
{
    // Qt chooses its platform plugin while the application object is built, so the variable has to
    // be set before that.
    if (program.Application != BenchApplication::Core && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (program.PrivateHome) {
        const QString home = scratchFolder().path();
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    }
    if (program.Screen96) {
        ScreenPixelsPerInchX = ScreenPixelsPerInchY = 96;
        // An inch is 25.4 mm, so this is about 3.78 pixels per millimetre.
        ScreenPixelsPerMMX = ScreenPixelsPerMMY = float(96 / 25.4);
    }
    std::unique_ptr<QCoreApplication> app;
    switch (program.Application) {
    case BenchApplication::Core: app = std::make_unique<QCoreApplication>(argc, argv); break;
    case BenchApplication::Gui: app = std::make_unique<QGuiApplication>(argc, argv); break;
    case BenchApplication::Widgets: app = std::make_unique<QApplication>(argc, argv); break;
    }
    if (program.Prepare && !program.Prepare()) {
        runReleasesBeforeTheApplication();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int status = program.Finish ? program.Finish() : 0;
    runReleasesBeforeTheApplication();
    return status;
}

} // namespace tabulix::bench
