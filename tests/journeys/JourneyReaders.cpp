/*
 * Reads files back by running outside tools and turning their standard output into text or rows.
 * Everything passes through run(), which records a test failure when a tool fails but still
 * returns what it printed, so a caller may see short or empty results beside that failure. The
 * Python readers hand over a small script and take the file as an argument; the OpenDocument
 * reader converts to CSV first and then goes through the CSV reader.
 */
#include "tests/journeys/JourneyReaders.h"

#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tabulix::test {

namespace {

QString run(const QString &program, const QStringList &arguments, int timeLimitMs = 120000)
{
    const ProgramRun done = runWithTimeLimit(program, arguments, timeLimitMs);
    EXPECT_TRUE(done.succeeded()) << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                                  << done.err.toStdString();
    return QString::fromUtf8(done.out);
}

QStringList lines(const QString &text)
{
    // Output that ends in a newline leaves an empty last item after the split, which the loop
    // drops along with other empty rows at the end: "a\nb\n" gives a and b.
    QStringList all = text.split(QLatin1Char('\n'));
    while (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

QString python(const char *script, const QStringList &arguments)
{
    // With -c the script finds the first of these arguments in sys.argv[1].
    return run(QStringLiteral("/usr/bin/python3"),
               QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
}

} // namespace

QStringList sqliteRows(const QString &database, const QString &sql)
{
    return lines(run(QStringLiteral("sqlite3"),
                     {QStringLiteral("-readonly"), QStringLiteral("-separator"), QStringLiteral("|"), database, sql}));
}

QStringList readDelimited(const QString &file, QChar delimiter)
{
    // utf-8-sig drops a byte order mark if there is one, and newline='' leaves line breaks inside
    // quoted fields to the csv module.
    return lines(python("import csv, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                        "    for row in csv.reader(f, delimiter=sys.argv[2]):\n"
                        "        print('|'.join(row))\n",
                        {file, QString(delimiter)}));
}

QStringList readWorkbook(const QString &file)
{
    return lines(python("import openpyxl, sys\n"
                        "sheet = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
                        "for row in sheet.iter_rows(values_only=True):\n"
                        "    print('|'.join('' if v is None else str(v) for v in row))\n",
                        {file}));
}

QStringList readOpenDocument(const QString &file, const QString &scratch)
{
    // UTF-8, comma-separated, every text quoted as CSV quotes it. The first
    // start makes a fresh profile, which has taken over two minutes on a
    // loaded two-core machine.
    run(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + scratch + QStringLiteral("/profile"),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), scratch, file},
        300000);
    // The converted file keeps the input's name up to its last suffix: sales.v2.ods is read back
    // from sales.v2.csv.
    return readDelimited(scratch + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".csv"),
                         QLatin1Char(','));
}

QString pdfText(const QString &file)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

int pdfPages(const QString &file)
{
    // Without a "Pages:" line the result is -1, which no real page count can equal.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString htmlText(const QString &file)
{
    return python("import html.parser, sys\n"
                  "class Text(html.parser.HTMLParser):\n"
                  "    def handle_data(self, data):\n"
                  "        if data.strip(): print(data.strip())\n"
                  "Text().feed(open(sys.argv[1], encoding='utf-8').read())\n",
                  {file});
}

} // namespace tabulix::test
