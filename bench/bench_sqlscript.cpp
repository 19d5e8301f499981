// Script splitting speed: a generated PostgreSQL script of short statements
// and one long dollar-quoted function body, split twice: statement by
// statement to a consumer that keeps none of them (as the query functions
// take them), and into the list of all statements. The rate in statements
// per second must not fall as the script grows (splitting is linear), and
// the streamed split's memory beyond the script must not grow with it.
// Every statement is checked: one per statement written, each starting with
// its own keyword and holding its own row number, the function whole; a
// wrong split ends the program with status 1.

#include "bench/support/BenchSupport.h"
#include "bench/support/OrderListReport.h"
#include "wzcommon/expressions/WZSQLParser.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace tabulix;

namespace {

// About `megabytes` MB: 5,000 statements per MB, of which a tenth of the
// text is one function body.
QString makeScript(int megabytes)
{
    const int statements = 5000 * megabytes;
    const qsizetype bodyBytes = 100 * 1024 * qsizetype(megabytes);
    QString script;
    script.reserve(megabytes * 1024 * 1024 + 4096);
    script += QStringLiteral("create or replace function big() returns int as $$\nbegin\n");
    while (script.size() < bodyBytes)
        script += QStringLiteral("  perform 1; -- a line; of the body with 'quoted; text'\n");
    script += QStringLiteral("  return 1;\nend;\n$$ language plpgsql;\n");
    const QString pad = QStringLiteral("-- generated row for the splitting benchmark, padded to a realistic length\n");
    for (int i = 1; i < statements; ++i) {
        script += pad;
        switch (i % 3) {
        case 0:
            script += QStringLiteral("insert into orders (id, customer, note, amount) values (%1, 'customer %1', "
                                     "'note; with a semicolon', %1.50);\n")
                          .arg(i);
            break;
        case 1:
            script += QStringLiteral("select o.id, o.amount /* total */ from orders o join items i on i.order_id = "
                                     "o.id where o.id = %1 order by 1;\n")
                          .arg(i);
            break;
        default:
            script += QStringLiteral("update orders set amount = amount * 1.1, note = 'x' -- raise\n"
                                     "  where id = %1 and customer <> 'nobody';\n")
                          .arg(i);
            break;
        }
    }
    return script;
}

// Statement `i` of the script (from 0) as it was written.
void requireStatement(const TSQLStatement &s, int i)
{
    if (i == 0) {
        bench::require(s.FirstKeyword.compare(QLatin1String("create"), Qt::CaseInsensitive) == 0
                           && s.Text.contains(QLatin1String("return 1;\nend;\n$$ language plpgsql")),
                       QStringLiteral("the function was cut: %1").arg(s.Text.right(80)));
        return;
    }
    static const char *const keywords[3] = {"insert", "select", "update"};
    bench::require(s.FirstKeyword.compare(QLatin1String(keywords[i % 3]), Qt::CaseInsensitive) == 0
                       && s.Text.contains(QStringLiteral("id = %1").arg(i))
                              != s.Text.contains(QStringLiteral("values (%1,").arg(i)),
                   QStringLiteral("statement %1 reads %2").arg(i).arg(s.Text));
}

void requireCount(size_t count, int megabytes)
{
    const int expected = 5000 * megabytes;
    bench::require(int(count) == expected, QStringLiteral("%1 statements split, %2 written").arg(count).arg(expected));
}

void report(benchmark::State &state, const QString &script, size_t count, double scriptMiB, double peakKiB)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
    state.SetBytesProcessed(int64_t(state.iterations()) * script.size() * 2);
    state.counters["statements"] = double(count);
    state.counters["MB"] = double(script.size()) / (1024 * 1024);
    // The process's peak while splitting, less what it held before: the
    // splitter's own memory and that of what it gave out.
    state.counters["split_peak_MiB"] = peakKiB / 1024.0 - scriptMiB;
    tabulix::bench::reportPeakMemory(state);
}

// Each statement is checked as it comes and then dropped.
void BM_SplitSQLScriptStreamed(benchmark::State &state)
{
    const int megabytes = int(state.range(0));
    const QString script = makeScript(megabytes);
    // What the runs before freed goes back first: the held memory is then
    // the script's and the program's.
    malloc_trim(0);
    const double heldMiB = bench::statusKiB("VmRSS:") / 1024.0;
    bench::resetPeak();
    size_t count = 0;
    bool checked = false;
    for (auto _ : state) {
        int i = 0;
        const bool check = !checked;
        SplitSQLScript(
            script, QStringLiteral(";"), ddPGSQL,
            [&](TSQLStatement &&s) {
                if (check)
                    requireStatement(s, i);
                ++i;
                benchmark::DoNotOptimize(s.Text.constData());
            },
            false, true);
        checked = true;
        count = size_t(i);
    }
    requireCount(count, megabytes);
    report(state, script, count, heldMiB, double(bench::statusKiB("VmHWM:")));
}

void BM_SplitSQLScript(benchmark::State &state)
{
    const int megabytes = int(state.range(0));
    const QString script = makeScript(megabytes);
    // What the runs before freed goes back first: the held memory is then
    // the script's and the program's.
    malloc_trim(0);
    const double heldMiB = bench::statusKiB("VmRSS:") / 1024.0;
    bench::resetPeak();
    size_t count = 0;
    for (auto _ : state) {
        TSQLStatements statements;
        SplitSQLScript(script, QStringLiteral(";"), ddPGSQL, statements, false, true);
        count = statements.size();
        benchmark::DoNotOptimize(statements.data());
    }
    const double peakKiB = double(bench::statusKiB("VmHWM:"));
    {
        TSQLStatements statements;
        SplitSQLScript(script, QStringLiteral(";"), ddPGSQL, statements, false, true);
        requireCount(statements.size(), megabytes);
        for (size_t i = 0; i < statements.size(); ++i)
            requireStatement(statements[i], int(i));
    }
    report(state, script, count, heldMiB, peakKiB);
}

} // namespace

BENCHMARK(BM_SplitSQLScriptStreamed)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitSQLScript)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
