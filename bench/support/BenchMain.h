#pragma once

// The main program every benchmark shares: the application object, the
// offscreen screen, the benchmarks, and what the program prints around them.

#include <functional>

namespace tabulix::bench {

// The application object a benchmark program makes.
enum class BenchApplication { Core, Gui, Widgets };

struct BenchProgram {
    BenchApplication Application = BenchApplication::Core;
    // Report pixels as on a 96 dpi screen, as the tests measure them.
    bool Screen96 = false;
    // HOME and XDG_CONFIG_HOME in this run's scratch folder, so that the
    // windows keep their settings there and not in the user's.
    bool PrivateHome = false;
    // Runs once the application exists, before the benchmarks (their data);
    // false ends the program with status 1.
    std::function<bool()> Prepare;
    // Runs after the benchmarks (ratios against peers, output checks); its
    // result is the program's exit status.
    std::function<int()> Finish;
};

// Gui and Widgets programs draw offscreen unless QT_QPA_PLATFORM names
// another platform.
int runBenchmarkProgram(int argc, char **argv, const BenchProgram &program);

} // namespace tabulix::bench
