// The string grid: sorting 100,000 rows by a text, a numeric and a date key
// by both of its routes (rows exchanged with their objects, or texts only),
// beside GNU sort sorting the same rows from a file by the same keys; and
// copying a 100,000 x 10 rectangle to the clipboard. Prints rows per second
// of each and their ratio, MB per second of the copy, and peak memory. Runs
// on Qt's offscreen platform. Each route's order is checked against GNU
// sort's, and the copied text line by line against the cells; a difference
// ends the program with status 1.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/controls/wzStringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using namespace tabulix;

constexpr int kRows = 100000;

// Rates by route: 0 exchanges rows with their objects, 1 sorts texts only, 2 is GNU sort. Each is
// set when its benchmark completes and read by Finish in main; 0 means that it did not run or
// failed.
double gRowsPerSecond[3] = {0, 0, 0};

// The fixed seed gives the same rows in every run. Names have three letters from a to f, so there
// are only 216 of them for 100,000 rows, some 460 rows to a name, and the second and third keys
// have real work to do.
QList<QStringList> makeRows()
{
    QRandomGenerator random(7);
    QList<QStringList> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        QString name;
        for (int c = 0; c < 3; ++c)
            name += QChar(u'a' + char16_t(random.bounded(6)));
        // From -1000 to 999. With negative numbers and differing lengths, sorting as text would
        // give another order than sorting as numbers.
        const int amount = int(random.bounded(2000)) - 1000;
        // Zero padding makes the text order of the dates their calendar order, so GNU sort can
        // compare as text what the grid compares as dates. Days stop at 28 to be valid in every
        // month.
        const QString date = QStringLiteral("%1-%2-%3")
                                 .arg(2000 + random.bounded(20))
                                 .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                                 .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
        rows.append(QStringList{name, QString::number(amount), date});
    }
    return rows;
}

// Built once, on the first call; the grid and GNU sort's input file both take their rows from
// here.
const QList<QStringList> &sourceRows()
{
    static const QList<QStringList> rows = makeRows();
    return rows;
}

std::unique_ptr<TwzStringGrid> makeGrid(bool ignoreObjects)
{
    auto grid = std::make_unique<TwzStringGrid>();
    grid->resize(600, 400);
    grid->SetFixedCols(0);
    grid->SetColCount(3);
    // One row more than the data: fill leaves row 0 alone and puts source row r into grid row r +
    // 1, and requireSortOrder reads with the same shift.
    grid->SetRowCount(kRows + 1);
    grid->SetIgnoreObjectsOnSorting(ignoreObjects);
    // The styles must agree with GNU sort's keys: column 1 is numeric as in -k2,2n, and the other
    // two order as plain text does.
    grid->OnGetColFormat = [](QObject *, int col, TSortStyle &style, QString &, QString &) {
        style = col == 1 ? ssNumeric : col == 2 ? ssDate : ssAlphabetic;
    };
    return grid;
}

void fill(TwzStringGrid &grid)
{
    const QList<QStringList> &rows = sourceRows();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 3; ++c)
            grid.SetCells(c, r + 1, rows[r][c]);
}

// Grid columns count from 0 and GNU sort's fields from 1, so columns 0, 1 and 2 here are -k1,1,
// -k2,2n and -k3,3 in SortFiles::arguments. Change both together.
const TwzGridSortItems kKeys{TwzGridSortItem::Create(0, sdAscending), TwzGridSortItem::Create(1, sdAscending),
                             TwzGridSortItem::Create(2, sdAscending)};

// The source rows as a tab-separated file, and GNU sort's arguments to sort
// it by the grid's keys (stable, as the grid's sort keeps ties in order).
struct SortFiles {
    // Must stay the first member: members are initialised in order of declaration, and both paths
    // below are made from it.
    QTemporaryDir dir;
    QString input = dir.filePath(QStringLiteral("rows.tsv"));
    QString output = dir.filePath(QStringLiteral("sorted.tsv"));
    bool written = false;

    SortFiles()
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return;
        for (const QStringList &row : sourceRows())
            file.write((row.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        // Stays false if the file could not be opened or flushed; both users of the file test it
        // before they trust a sort result.
        written = file.flush();
    }

    QStringList arguments() const
    {
        // -s turns off the comparison of whole lines that GNU sort otherwise uses for ties. The
        // end given in -k1,1 matters too: -k1 alone would run on to the end of the line.
        return {QStringLiteral("-s"),
                QStringLiteral("-t"),
                QStringLiteral("\t"),
                QStringLiteral("-k1,1"),
                QStringLiteral("-k2,2n"),
                QStringLiteral("-k3,3"),
                QStringLiteral("-o"),
                output,
                input};
    }
};

// The file is written on the first call and shared afterwards; the temporary directory goes when
// the program exits.
SortFiles &sortFiles()
{
    static SortFiles files;
    return files;
}

QProcessEnvironment cLocale()
{
    // In the C locale sort compares bytes. Another locale's collation could order the same rows
    // differently and fail the check.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return env;
}

// The grid's rows in GNU sort's order.
void requireSortOrder(const TwzStringGrid &grid)
{
    // Runs its own sort, so the check does not depend on BM_GnuSort having run.
    QProcess sort;
    sort.setProcessEnvironment(cLocale());
    sort.start(QStringLiteral("sort"), sortFiles().arguments());
    tabulix::bench::require(sortFiles().written && sort.waitForFinished(600000) && sort.exitCode() == 0,
                            QStringLiteral("GNU sort failed"));
    QFile sorted(sortFiles().output);
    tabulix::bench::require(sorted.open(QIODevice::ReadOnly), QStringLiteral("GNU sort's output cannot be read"));
    for (int r = 0; r < kRows; ++r) {
        // readLine keeps the line feed, which is cut off before comparing.
        const QString expected = QString::fromUtf8(sorted.readLine()).chopped(1);
        const QString ours = grid.Cells(0, r + 1) + u'\t' + grid.Cells(1, r + 1) + u'\t' + grid.Cells(2, r + 1);
        tabulix::bench::require(
            ours == expected,
            QStringLiteral("sorted row %1 is \"%2\"; GNU sort has \"%3\"").arg(r + 1).arg(ours, expected));
    }
}

void sortRoute(benchmark::State &state, bool ignoreObjects)
{
    // The date settings have to match the text makeRows writes, such as 2004-03-09, and stay in
    // force until the last sort is done.
    ScopedFormatSettings settings;
    settings->DateSeparator = QLatin1Char('-');
    settings->ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    auto grid = makeGrid(ignoreObjects);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The pass before left the grid sorted, so the rows are put back in source order, outside
        // the measured time.
        fill(*grid);
        state.ResumeTiming();
        // A timer of its own around SortBy keeps the refilling out of the rate that Finish prints.
        QElapsedTimer timer;
        timer.start();
        grid->SortBy(kKeys);
        seconds += timer.nsecsElapsed() / 1e9;
    }
    // The grid still holds the result of the last pass, which is the one checked.
    requireSortOrder(*grid);
    gRowsPerSecond[ignoreObjects ? 1 : 0] = kRows * double(state.iterations()) / seconds;
    state.SetItemsProcessed(state.iterations() * kRows);
    tabulix::bench::reportPeakMemory(state);
}

void BM_SortExchangeRoute(benchmark::State &state)
{
    sortRoute(state, false);
}

void BM_SortTextRoute(benchmark::State &state)
{
    sortRoute(state, true);
}

void BM_GnuSort(benchmark::State &state)
{
    // Fetched before the loop, so writing the input file is not timed.
    const SortFiles &files = sortFiles();
    if (!files.written) {
        state.SkipWithError("cannot write the rows");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        QProcess sort;
        sort.setProcessEnvironment(cLocale());
        // The time covers starting the process, reading the input file and writing the output as
        // well as the sorting.
        QElapsedTimer timer;
        timer.start();
        sort.start(QStringLiteral("sort"), files.arguments());
        if (!sort.waitForFinished(600000) || sort.exitCode() != 0) {
            // Returning here leaves the rate at 0, and Finish then prints no comparison.
            state.SkipWithError("sort failed");
            return;
        }
        seconds += timer.nsecsElapsed() / 1e9;
    }
    gRowsPerSecond[2] = kRows * double(state.iterations()) / seconds;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_CopyRectangle(benchmark::State &state)
{
    auto grid = std::make_unique<TwzStringGrid>();
    grid->SetColCount(10);
    grid->SetRowCount(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 10; ++c)
            grid->SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    std::int64_t bytes = 0;
    QString copied;
    for (auto _ : state) {
        // The corners are inclusive: columns 0 to 9 and rows 0 to kRows - 1 are the whole grid,
        // with row 0 filled here too.
        grid->CopyRectToClipboard(0, 0, 9, kRows - 1, false, false);
        // Reading the clipboard back and converting to UTF-8 are inside the timed loop, so the MB
        // per second include them.
        copied = clipboardText();
        bytes += copied.toUtf8().size();
    }
    state.SetBytesProcessed(bytes);
    // The peak before the check, which splits the text again.
    tabulix::bench::reportPeakMemory(state);
    // Line r holds the cells r1c0 to r1c9 between tabs.
    const QStringList lines = copied.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // Checked first, so that lines[r] below stays within the list.
    tabulix::bench::require(lines.size() == kRows, QStringLiteral("%1 lines copied").arg(lines.size()));
    for (int r = 0; r < kRows; ++r) {
        QStringList cells;
        for (int c = 0; c < 10; ++c)
            cells << QStringLiteral("r%1c%2").arg(r).arg(c);
        tabulix::bench::require(lines[r] == cells.join(u'\t'),
                                QStringLiteral("copied line %1 is \"%2\"").arg(r).arg(lines[r]));
    }
}

} // namespace

BENCHMARK(BM_SortExchangeRoute)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortTextRoute)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GnuSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyRectangle)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Widgets;
    program.Finish = [] {
        // Guards the divisions. A grid route that did not run shows a rate of 0.
        if (gRowsPerSecond[2] > 0)
            std::printf("rows per second sorting %d rows by three keys: exchange route %.0f, text route %.0f, "
                        "GNU sort %.0f; ratios to GNU sort %.2f and %.2f\n",
                        kRows, gRowsPerSecond[0], gRowsPerSecond[1], gRowsPerSecond[2],
                        gRowsPerSecond[0] / gRowsPerSecond[2], gRowsPerSecond[1] / gRowsPerSecond[2]);
        return 0;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
