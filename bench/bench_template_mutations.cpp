// Loading damaged report templates: seeded mutations of a template in its
// text and binary form, each loaded into a fresh report. Every load must end
// in loading messages or an error, never a crash or a runaway allocation;
// items per second are loads per second. Checked once: each unharmed seed
// loads without an error and saves back to the same bytes, and the peak
// memory after all the loads stays under 512 MiB; otherwise the program
// exits with status 1.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/Mutation.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdlib>

namespace tabulix {
namespace {

QByteArray seedTemplate(TwzReportFormat format)
{
    TWZReport report;
    for (int band = 0; band < 13; ++band) {
        auto *label = new TWZLabel(report.Bands[band]);
        label->SetText(QStringLiteral("Band %1 \u20ac").arg(band));
        label->SetFontBold(band % 2 == 0);
        auto *amount = new TWZExpression(report.Bands[band]);
        amount->SetText(QStringLiteral("sum(dataset_field_val(1, 'amount'))"));
        amount->SetMask(QStringLiteral("#,##0.00"));
    }
    new TWZShape(&report);
    new TWZDBCheckbox(report.Bands[4]);
    report.ReportOptions()->SetDescription(QStringLiteral("Mutations"));
    report.ReportOptions()->SetFormat(format);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    report.SaveToStream(buffer);
    return buffer.data();
}

// An unharmed template loads and saves back as it was.
void requireRoundTrip(const QByteArray &seed, const char *form)
{
    QByteArray bytes = seed;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TWZReport report;
    try {
        report.LoadFromStream(in);
    } catch (const Exception &error) {
        bench::require(false, QStringLiteral("the %1 seed was refused: %2").arg(QLatin1String(form), error.message()));
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    report.SaveToStream(out);
    bench::require(out.data() == seed, QStringLiteral("the %1 seed saved back differently").arg(QLatin1String(form)));
}

void BM_LoadMutatedTemplate(benchmark::State &state)
{
    const QByteArray seeds[] = {seedTemplate(rfText), seedTemplate(rfBinary)};
    requireRoundTrip(seeds[0], "text");
    requireRoundTrip(seeds[1], "binary");
    QRandomGenerator random(102);
    std::int64_t failed = 0;
    std::int64_t round = 0;
    for (auto _ : state) {
        QByteArray bytes = test::mutated(seeds[round++ % 2], random);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TWZReport report;
        try {
            report.LoadFromStream(buffer);
        } catch (const Exception &) {
            ++failed;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["refused"] = double(failed);
    bench::reportPeakMemory(state);
    bench::require(bench::peakResidentBytes() < (std::int64_t(512) << 20),
                   QStringLiteral("the loads peaked at %1 MiB").arg(bench::peakResidentBytes() >> 20));
}
// Enough loads to meet most kinds of damage, in well under a minute.
BENCHMARK(BM_LoadMutatedTemplate)->Iterations(50000)->Unit(benchmark::kSecond);

} // namespace
} // namespace tabulix

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Gui;
    program.Prepare = [] {
        tabulix::RegisterReportModelClasses();
        return true;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
