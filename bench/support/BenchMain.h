#pragma once

// The main program every benchmark shares: the application object, the
// offscreen screen, the benchmarks, and what the program prints around them.

#include "bench/support/BenchSupport.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>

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

// Fixtures a benchmark makes on its first run and keeps for the next ones,
// one per key. They hold widgets, which must go before the application
// object, so they are destroyed when the benchmarks end and not at exit.
template <typename Fixture, typename Key = int>
class KeptFixtures {
public:
    KeptFixtures()
    {
        releaseBeforeTheApplication([this] { fixtures_.clear(); });
    }

    template <typename... Args>
    Fixture &get(const Key &key, Args &&...args)
    {
        auto &fixture = fixtures_[key];
        if (!fixture)
            fixture = std::make_unique<Fixture>(std::forward<Args>(args)...);
        return *fixture;
    }

private:
    std::map<Key, std::unique_ptr<Fixture>> fixtures_;
};

} // namespace tabulix::bench
