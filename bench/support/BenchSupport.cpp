/*
 * Shared helpers for the benchmark programs: they measure peak memory, build SQLite tables, format
 * expected texts and check the files a benchmark wrote. Checks end in require, which stops the
 * process with status 1 on the first failure. Most file checks go through runTool, which starts an
 * outside program and hands back what it printed, and the caller then compares that with what it
 * expects. Two pieces of state last for the whole process: the list of pending releases and the
 * scratch folder.
 */
#include "bench/support/BenchSupport.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace tabulix::bench {

// The kernel keeps this figure as a high-water mark of the whole process, so it does not fall when
// memory is freed: a small benchmark run after a hungry one still reports the earlier peak.
std::int64_t peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024; // ru_maxrss is in KiB on Linux
}

void reportPeakMemory(benchmark::State &state)
{
    state.counters["peak_MiB"] = benchmark::Counter(static_cast<double>(peakResidentBytes()) / (1024.0 * 1024.0));
}

namespace {

// Built on first use, so that a static object in another source file can register a release before
// main starts, whatever the order of initialisation.
std::vector<std::function<void()>> &releases()
{
    static std::vector<std::function<void()>> pending;
    return pending;
}

} // namespace

void releaseBeforeTheApplication(std::function<void()> release)
{
    releases().push_back(std::move(release));
}

void runReleasesBeforeTheApplication()
{
    // Taken out first: a release whose own check fails must not run again.
    std::vector<std::function<void()>> pending;
    pending.swap(releases());
    // Last registered goes first, so that a fixture built on top of an earlier one is released
    // before it.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        (*it)();
}

// Does not return when the check fails. std::exit skips the destructors of the callers' locals and
// destroys only static objects. The message is built by the caller even when the check holds,
// which costs time in a long loop.
void require(bool ok, const QString &what)
{
    if (ok)
        return;
    std::fprintf(stderr, "\nBENCHMARK CHECK FAILED: %s\n", what.toLocal8Bit().constData());
    std::fflush(stdout);
    std::fflush(stderr);
    // A connection left in a static object would be closed by exit after the
    // SQL module's registry of connections is gone, and crash the run.
    runReleasesBeforeTheApplication();
    std::exit(1);
}

void requireText(const QString &ours, const QString &expected, const QString &what)
{
    require(ours == expected, QStringLiteral("%1: \"%2\", expected \"%3\"").arg(what, ours, expected));
}

// Drops the sign and puts a comma between groups of three digits. For -1234567.891 the text is
// "1234567.89"; the whole part has 7 digits, so commas go in at 4 and then at 1, giving
// "1,234,567.89". Stopping above 0 keeps "123.00" from starting with a comma.
QString groupedTwoDecimals(double value)
{
    QString whole = printfText("%.2f", std::fabs(value));
    const qsizetype point = whole.indexOf(u'.');
    const QString fraction = whole.mid(point);
    whole.truncate(point);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    return whole + fraction;
}

// The format must take exactly one double. A result longer than 63 characters is cut there, as the
// buffer also holds the closing zero.
QString printfText(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

// Counts days from 30 December 1899, with the fraction as the time of day: 45292.25 is 1 January
// 2024, 06:00 (21,600,000 ms). Rounding down with floor keeps the fraction positive before that
// day too, so -0.25 is 29 December 1899, 18:00.
QDateTime calendarDateTime(double days)
{
    const double whole = std::floor(days);
    const qint64 ms = std::llround((days - whole) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), QTime(0, 0).addMSecs(int(ms)));
}

// A file that cannot be opened counts as different. The sizes are compared first, so the loop need
// only watch for the end of one file; it reads 4 MiB at a time to keep large files out of memory.
bool sameFileBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(4 << 20) != fb.read(4 << 20))
            return false;
    }
    return true;
}

// Waits without a time limit. A program that cannot be started, crashes or returns another status
// than 0 ends the run through require. Standard error is kept apart from the result, so that
// warnings do not get into the output callers parse, and appears only in the failure message.
QByteArray runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(-1);
    const QByteArray out = p.readAllStandardOutput();
    require(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            QStringLiteral("%1 %2 failed: %3")
                .arg(program, args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError())));
    return out;
}

void requirePdf(const QString &file, int pages, const QList<PageText> &texts)
{
    const QByteArray info = runTool(QStringLiteral("pdfinfo"), {file});
    // Stays -1 when pdfinfo prints no "Pages:" line, so the check below fails for any real page
    // count.
    int found = -1;
    for (const QByteArray &line : info.split('\n')) {
        if (line.startsWith("Pages:"))
            found = line.mid(6).trimmed().toInt();
    }
    require(found == pages, QStringLiteral("%1 has %2 pages; expected %3").arg(file).arg(found).arg(pages));
    // Each text is looked for in its own page only, as -f and -l name the same page. Both sides
    // are simplified, so a text that the page breaks over two lines still matches.
    for (const PageText &t : texts) {
        const QString page = QString::number(t.page);
        // Lines as the page shows them, blanks runs made one.
        const QString text = QString::fromUtf8(
                                 runTool(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-f"), page, QStringLiteral("-l"), page,
                                          QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")}))
                                 .simplified();
        require(text.contains(t.text.simplified()),
                QStringLiteral("page %1 of %2 lacks \"%3\"").arg(t.page).arg(file, t.text));
    }
}

void requireFileHolds(const QString &file, const QList<QByteArray> &texts)
{
    QFile f(file);
    require(f.open(QIODevice::ReadOnly), QStringLiteral("%1 cannot be read").arg(file));
    qsizetype longest = 0;
    for (const QByteArray &t : texts)
        longest = std::max(longest, t.size());
    QList<bool> seen(texts.size(), false);
    QByteArray window;
    while (!f.atEnd()) {
        window += f.read(4 << 20);
        for (qsizetype i = 0; i < texts.size(); ++i)
            seen[i] = seen[i] || window.contains(texts[i]);
        // Keeps the tail of what was read, so that a text lying across two blocks is whole in the
        // next window: with 3 of its 10 bytes at the end of one block, the other 7 follow them.
        // Earlier bytes are gone by then, which is why seen remembers each find.
        window = window.right(longest);
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        require(seen[i], QStringLiteral("%1 lacks \"%2\"").arg(file, QString::fromUtf8(texts[i])));
}

namespace {

// Prints "count sum distinct" of the numbers the pattern finds.
const char *const numberedTextsScript = R"PY(
import re, subprocess, sys
kind, name, pattern = sys.argv[1], sys.argv[2], re.compile(sys.argv[3])
found = []
def scan(text):
    found.extend(int(m.group(1)) for m in pattern.finditer(text))
if kind == 'pdf':
    p = subprocess.Popen(['pdftotext', '-enc', 'UTF-8', name, '-'], stdout=subprocess.PIPE)
    for line in p.stdout:
        scan(line.decode('utf-8'))
    if p.wait() != 0:
        sys.exit('pdftotext failed')
elif kind == 'xml':
    import xml.etree.ElementTree as ET
    for event, e in ET.iterparse(name):
        scan(e.text or '')
        for value in e.attrib.values():
            scan(value)
        e.clear()
else:
    with open(name, encoding='utf-8-sig') as f:
        for line in f:
            scan(line)
print(len(found), sum(found), len(set(found)))
)PY";

// Prints "rows sum dates texts" of the first sheet.
const char *const odsScript = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
rows = dates = texts = 0
total = 0.0
with zipfile.ZipFile(sys.argv[1]) as z, z.open('content.xml') as f:
    for event, e in ET.iterparse(f):
        if e.tag == T + 'table-row':
            rows += int(e.get(T + 'number-rows-repeated', '1'))
            e.clear()
        elif e.tag == T + 'table-cell':
            kind = e.get(O + 'value-type')
            if kind == 'float':
                total += float(e.get(O + 'value'))
            elif kind == 'date':
                dates += 1
            elif kind == 'string':
                texts += 1
print(rows, repr(total), dates, texts)
)PY";

} // namespace

OdsContents readOds(const QString &file)
{
    const QList<QByteArray> read = runTool(QStringLiteral("/usr/bin/python3"),
                                           {QStringLiteral("-c"), QString::fromLatin1(odsScript), file})
                                       .trimmed()
                                       .split(' ');
    require(read.size() == 4, QStringLiteral("the ODS reader printed %1").arg(QString::fromUtf8(read.join(' '))));
    // Filled by position, so the order in which the script prints (rows, sum, dates, texts) and
    // the order of the members must change together.
    return {read[0].toLongLong(), read[1].toDouble(), read[2].toLongLong(), read[3].toLongLong()};
}

// The pattern's first group must catch a whole number. The numbers found must agree with 1 to
// count in how many there are, their sum and how many differ: for 4 that is "4 10 4", while a 3 in
// place of the 2 gives "4 11 3" and fails. Kinds other than "pdf" and "xml" are read as plain
// UTF-8 lines.
void requireNumberedTexts(const QString &file, const char *kind, const QString &pattern, qint64 count)
{
    const QByteArray out = runTool(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral("-c"), QString::fromLatin1(numberedTextsScript),
                                    QString::fromLatin1(kind), file, pattern})
                               .trimmed();
    const QList<QByteArray> numbers = out.split(' ');
    const bool ok = numbers.size() == 3 && numbers[0].toLongLong() == count
                    && numbers[1].toLongLong() == count * (count + 1) / 2 && numbers[2].toLongLong() == count;
    require(ok, QStringLiteral("%1 holds \"%2\" as count, sum, distinct %3; expected %4 numbered 1 to %4")
                    .arg(file, pattern, QString::fromUtf8(out))
                    .arg(count));
}

// Made at the first call and shared by the whole process; QTemporaryDir removes it with its
// contents when static objects are destroyed.
QTemporaryDir &scratchFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// Reports failure by its result instead of ending the run, so the caller decides what follows. The
// channels are merged so that the message printed includes sqlite3's own errors.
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

bool makeBigTable(const QString &database, int rows, const QString &noteExpression)
{
    // The note expression is pasted in as SQL and may use the row number i. Both arguments go in
    // with one arg call, so a "%1" inside the expression is left alone. The blank in "i % 2"
    // matters, because "%2" marks the expression's place. Row 5000 gets grp 53, 'Customer 0' and
    // amount 6250. The recursion starts from row 1, so even rows = 0 makes one row.
    const QString script =
        QStringLiteral(
            "pragma journal_mode=off; pragma synchronous=off;"
            "create table big (id integer primary key, grp integer, name varchar(40), amount real, qty integer,"
            " created text, note varchar(80), flag integer, code varchar(8), price real);"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
            " insert into big select i, i % 97, 'Customer ' || (i % 5000), (i % 10007) * 1.25, i % 50,"
            " date('2020-01-01', '+' || (i % 1500) || ' days'), %2,"
            " i % 2, printf('C%05d', i % 100000), (i % 997) / 4.0 from n;")
            .arg(QString::number(rows), noteExpression);
    return runSqlite3(database, script);
}

} // namespace tabulix::bench
