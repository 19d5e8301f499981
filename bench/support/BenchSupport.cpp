#include "bench/support/BenchSupport.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace tabulix::bench {

std::int64_t peakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024; // ru_maxrss is in KiB on Linux
}

void reportPeakMemory(benchmark::State &state)
{
    state.counters["peak_MiB"] =
        benchmark::Counter(static_cast<double>(peakResidentBytes()) / (1024.0 * 1024.0));
}

QTemporaryDir &scratchFolder()
{
    static QTemporaryDir dir;
    return dir;
}

bool runSqlite3(const QString &database, const QString &script)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {database, script});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAll().constData());
        return false;
    }
    return true;
}

} // namespace tabulix::bench
