// Runs a fuzz target over files and folders of inputs given on the command
// line, in name order, and reports which input it was on when one fails,
// also when the process grew past the memory the fuzzers allow
// (scripts/fuzz's -rss_limit_mb).
// A target that defines an initializer runs it first, as libFuzzer does; one
// that needs more than a core application (font metrics need a GUI one)
// makes its own there.

#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <optional>
#include <sys/resource.h>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

constexpr long kRssLimitMb = 2048;

long peakRssMb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        } else {
            files << path;
        }
    }
    files.sort();
    if (files.isEmpty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    for (const QString &name : files) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(name));
            return 1;
        }
        const QByteArray data = f.readAll();
        std::fprintf(stderr, "replay: %s\n", qPrintable(name));
        try {
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "replay: %s escaped with an exception: %s\n", qPrintable(name), e.what());
            return 1;
        }
        if (const long peak = peakRssMb(); peak > kRssLimitMb) {
            std::fprintf(stderr, "replay: %s took the process to %ld MB, past the fuzzers' limit of %ld MB\n",
                         qPrintable(name), peak, kRssLimitMb);
            return 1;
        }
    }
    std::printf("replay: %lld inputs, no fault\n", static_cast<long long>(files.size()));
    return 0;
}
