#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace tabulix::bench {

// Peak resident memory of this process so far, in bytes.
std::int64_t peakResidentBytes();

// Records the process's peak memory as a counter of the benchmark, so every
// result line shows it beside the items per second.
void reportPeakMemory(benchmark::State &state);

// Checks what a benchmark produced, outside its timed loop: when `ok` is
// false the run stops at once with `what` on stderr and exit status 1, so
// that a wrong result is never reported as a time. What the program gave to
// releaseBeforeTheApplication is released first, as at the normal end: the
// static objects that exit destroys hold no connection or window then.
void require(bool ok, const QString &what);

// Runs release once the benchmarks and the program's Finish are done, or
// when a check stops the run, while the application object still exists.
// Releases run in the reverse order of their registration, each once.
void releaseBeforeTheApplication(std::function<void()> release);
void runReleasesBeforeTheApplication();

// Stops the run when `ours` is not `expected`, naming `what`.
void requireText(const QString &ours, const QString &expected, const QString &what);

// Texts made without the project's formatting, for checking it: a number
// as printf's "%.2f" of its magnitude with commas every three digits (what
// "#,##0.00" shows, sign aside); one printf conversion of a number; and a
// day count from 1899-12-30 with its fraction of a day as a date and time
// (to the millisecond).
QString groupedTwoDecimals(double value);
QString printfText(const char *format, double value);
QDateTime calendarDateTime(double days);

// Whether two files hold the same bytes, read in pieces so that large files
// are no burden.
bool sameFileBytes(const QString &a, const QString &b);

// Runs a program and returns what it wrote to stdout; a failure to run or
// an exit status other than 0 stops the run.
QByteArray runTool(const QString &program, const QStringList &args);

// Checks a PDF file with poppler's tools: its page count, and texts that
// given pages (from 1) hold. Stops the run when one is wrong.
struct PageText {
    int page;
    QString text;
};
void requirePdf(const QString &file, int pages, const QList<PageText> &texts);

// Checks that a document holds the numbered texts 1 to `count` each once,
// read by an independent reader: "pdf" through pdftotext, "xml" through
// Python's XML parser (element texts and attribute values), "text" as
// UTF-8 lines. `pattern` is a Python regular expression whose one group is
// the number. Stops the run when a number is missing, repeated or extra.
void requireNumberedTexts(const QString &file, const char *kind, const QString &pattern, qint64 count);

// What Python's XML parser reads in an ODS file's first sheet: its rows
// (repeats counted), the sum of its numbers, and its dates and texts.
struct OdsContents {
    qint64 rows = 0;
    double sum = 0;
    qint64 dates = 0;
    qint64 texts = 0;
};
OdsContents readOds(const QString &file);

// Checks that a file holds every one of `texts` (read in pieces, so that
// large files are no burden). Stops the run when one is missing.
void requireFileHolds(const QString &file, const QList<QByteArray> &texts);

// A folder for the files of this run, removed at exit.
QTemporaryDir &scratchFolder();

// Runs an SQL script with the sqlite3 program on a database file; false,
// with sqlite3's output on stderr, when it fails.
bool runSqlite3(const QString &database, const QString &script);

// Makes the table "big" of ten columns (id, grp, name, amount, qty, created,
// note, flag, code, price) with ids 1 to rows, by a recursive query inside
// sqlite3, so that a million rows take seconds. noteExpression is the SQL
// expression of the note column over the row number i.
bool makeBigTable(const QString &database, int rows, const QString &noteExpression);

} // namespace tabulix::bench
