// Script splitting speed: a generated PostgreSQL script of short statements
// and one long dollar-quoted function body. The rate in statements per
// second must not fall as the script grows (splitting is linear). The
// statements are checked once: one per statement written, each starting
// with its own keyword and holding its own row number, the function whole;
// a wrong split ends the program with status 1.

#include "bench/support/BenchSupport.h"
#include "wzcommon/expressions/WZSQLParser.h"

#include <benchmark/benchmark.h>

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
                                     "'note; with a semicolon', %1.50);\n").arg(i);
            break;
        case 1:
            script += QStringLiteral("select o.id, o.amount /* total */ from orders o join items i on i.order_id = "
                                     "o.id where o.id = %1 order by 1;\n").arg(i);
            break;
        default:
            script += QStringLiteral("update orders set amount = amount * 1.1, note = 'x' -- raise\n"
                                     "  where id = %1 and customer <> 'nobody';\n").arg(i);
            break;
        }
    }
    return script;
}

void requireStatements(const TSQLStatements &statements, int megabytes)
{
    const int expected = 5000 * megabytes;
    bench::require(int(statements.size()) == expected,
                   QStringLiteral("%1 statements split, %2 written").arg(statements.size()).arg(expected));
    const TSQLStatement &function = statements.front();
    bench::require(function.FirstKeyword.compare(QLatin1String("create"), Qt::CaseInsensitive) == 0
                       && function.Text.contains(QLatin1String("return 1;\nend;\n$$ language plpgsql")),
                   QStringLiteral("the function was cut: %1").arg(function.Text.right(80)));
    static const char *const keywords[3] = {"insert", "select", "update"};
    for (int i = 1; i < expected; ++i) {
        const TSQLStatement &s = statements[size_t(i)];
        bench::require(s.FirstKeyword.compare(QLatin1String(keywords[i % 3]), Qt::CaseInsensitive) == 0
                           && s.Text.contains(QStringLiteral("id = %1").arg(i))
                                  != s.Text.contains(QStringLiteral("values (%1,").arg(i)),
                       QStringLiteral("statement %1 reads %2").arg(i).arg(s.Text));
    }
}

void BM_SplitSQLScript(benchmark::State &state)
{
    const QString script = makeScript(int(state.range(0)));
    size_t count = 0;
    for (auto _ : state) {
        TSQLStatements statements;
        SplitSQLScript(script, QStringLiteral(";"), ddPGSQL, statements, false, true);
        count = statements.size();
        benchmark::DoNotOptimize(statements.data());
    }
    {
        TSQLStatements statements;
        SplitSQLScript(script, QStringLiteral(";"), ddPGSQL, statements, false, true);
        requireStatements(statements, int(state.range(0)));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
    state.SetBytesProcessed(int64_t(state.iterations()) * script.size() * 2);
    state.counters["statements"] = double(count);
    state.counters["MB"] = double(script.size()) / (1024 * 1024);
    tabulix::bench::reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_SplitSQLScript)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
