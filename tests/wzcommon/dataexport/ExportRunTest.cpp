/*
 * Runs exporters end to end and checks which records they write, what they leave on disk and how
 * they report failures. The common path is RunFixture, which ties a probe exporter to the ten-row
 * table; a test sets options on it, runs it into a buffer or a file, and writtenIds turns the
 * output back into record ids. The probe frames its records with the lines H, T and F, and raises
 * an error for the ids in FailingIds, so a test can choose where a run breaks. The last tests use
 * the real exporters for a long progress log and for a disk that runs full.
 */
#include "ExportTestSupport.h"

#include "tests/support/DiskFloorSupport.h"
#include "wzcommon/dataexport/wzExportDBF.h"
#include "wzcommon/dataexport/wzExportHTML.h"
#include "wzcommon/dataexport/wzExportJSON.h"
#include "wzcommon/dataexport/wzExportODS.h"
#include "wzcommon/dataexport/wzExportPDF.h"
#include "wzcommon/dataexport/wzExportRTF.h"
#include "wzcommon/dataexport/wzExportSylk.h"
#include "wzcommon/dataexport/wzExportText.h"
#include "wzcommon/dataexport/wzExportXLSX.h"
#include "wzcommon/dataexport/wzExportXML.h"

#include "platform/os/Clipboard.h"
#include "platform/rtl/DateTime.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A file that cannot be opened yields a marker text, not an empty array, so a comparison tells a
// missing file from an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE returns from this helper alone. A failed open marks the test as failed, but the
// calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Ids of the records an export wrote, from the probe's lines.
QStringList writtenIds(const QByteArray &output)
{
    QStringList ids;
    for (const QString &line : QString::fromUtf8(output).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // Whatever is not a frame line counts as a record, and its id is the part before the first
        // bar. A line that still starts with a byte order mark is passed over too.
        if (line != QLatin1String("H") && line != QLatin1String("T") && line != QLatin1String("F")
            && !line.startsWith(QChar(0xFEFF)))
            ids << line.section(QLatin1Char('|'), 0, 0);
    }
    return ids;
}

// An exporter of the id column of the ten-row table into a buffer.
struct RunFixture {
    // Declared before the exporter so that it is destroyed after it; the exporter holds a pointer
    // to this table.
    SQLiteItems db;
    TProbeExport e;
    RunFixture()
    {
        e.SetSrcDataset(&db.table);
        TFieldMappings m;
        m.AddEx(QStringLiteral("id"), QStringLiteral("ID"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
                {}, {});
        e.SetMappings(&m);
    }
    // Returns the whole output of a run that ends normally. An exception from the export passes
    // through and the buffer is lost with it, so tests that look at the output of a broken run
    // keep a buffer of their own.
    QByteArray run()
    {
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        e.ExportToStream(out);
        return out.data();
    }
    // Moves the cursor of the source table, which is where rrToLast and rrSelected without a grid
    // take their starting record from. A failed Locate fails the test but leaves only this method.
    void gotoId(int id) { ASSERT_TRUE(db.table.Locate(QStringLiteral("id"), id)); }
    int currentId() const { return db.table.FieldByName(QStringLiteral("id"))->AsInteger(); }
};

// Gives the numbers as texts, in the order listed, so that comparing with writtenIds checks the
// order of the records as well as their presence.
QStringList ids(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out;
}

} // namespace

TEST(ExportRun, RecordRangesAndLimits)
{
    // One run: setUp changes a fresh fixture, expected lists the ids in output order, and frame
    // the one-letter lines in output order.
    struct Case {
        const char *name;
        std::function<void(RunFixture &)> setUp;
        QStringList expected;
        QByteArray frame; // the lines around the records
    };
    const std::vector<Case> cases = {
        {"all", [](RunFixture &) {}, ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "HTF"},
        {"to last from 8",
         [](RunFixture &f) {
             f.e.SetRecordRange(rrToLast);
             f.gotoId(8);
         },
         ids({8, 9, 10}), "HTF"},
        {"to first", [](RunFixture &f) { f.e.SetRecordRange(rrToFirst); }, ids({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}), "HTF"},
        {"max rows 2", [](RunFixture &f) { f.e.SetMaxRows(2); }, ids({1, 2}), "HTF"},
        {"max rows 0", [](RunFixture &f) { f.e.SetMaxRows(0); }, {}, "HTF"},
        {"create mode", [](RunFixture &f) { f.e.SetExportMode(emCreate); }, {}, "HTF"},
        {"replace mode", [](RunFixture &f) { f.e.SetExportMode(emReplace); }, {}, "HTF"},
        {"no title", [](RunFixture &f) { f.e.SetIncludeColHeaders(false); }, ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         "HF"},
        {"selected without a grid: the current record",
         [](RunFixture &f) {
             f.e.SetRecordRange(rrSelected);
             f.gotoId(6);
         },
         ids({6}), "HTF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture f;
        // Each case starts on record 3 unless its setUp moves on. That makes the expected ids
        // telling: the full range still begins at 1, a limit of 2 gives 1 and 2 and not 3 and 4,
        // and rrToFirst runs from 10 down to 1.
        f.gotoId(3);
        c.setUp(f);
        // Read after setUp, since some cases move the cursor themselves and the run must return to
        // that place, not to record 3.
        const int before = f.currentId();
        const QByteArray out = f.run();
        EXPECT_EQ(writtenIds(out), c.expected);
        QByteArray frame;
        for (const QString &line : QString::fromUtf8(out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // Ids 1 to 9 are also one character long, so the digit test keeps them out of the
            // frame; 10 falls out by its length.
            if (line.size() == 1 && !line.at(0).isDigit())
                frame += line.toLatin1();
        }
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(f.currentId(), before); // the cursor is back
        EXPECT_FALSE(f.db.table.ControlsDisabled());
    }

    // Without mappings nothing but the footer.
    RunFixture f;
    f.e.Mappings()->Clear();
    // A limit of 0 alone still writes H and T, as the "max rows 0" case shows, so their absence
    // here comes from the cleared mappings.
    f.e.SetMaxRows(0);
    EXPECT_EQ(f.run(), QByteArray("F\r\n"));
}

// Selected rows go out in the order of the grid's selection, not in table order, and a bookmark
// that finds no row is passed over.
TEST(ExportRun, SelectedRowsThroughTheGrid)
{
    RunFixture f;
    FakeGrid grid(&f.db.table, {{"id", "ID", true}});
    f.e.SetDBGrid(&grid);
    f.e.SetRecordRange(rrSelected);
    QList<QByteArray> marks;
    for (int id : {7, 2, 9}) {
        f.gotoId(id);
        marks << f.db.table.GetBookmark();
    }
    // The unknown bookmark stands second on purpose: a run that stopped at it would write 7 alone.
    grid.Selected = {marks[0], QByteArray("no such row"), marks[1], marks[2]};
    // Record 5 is not among the selected ones, so finding the cursor there afterwards shows that
    // it was put back and did not just stay on the last row written.
    f.gotoId(5);
    EXPECT_EQ(writtenIds(f.run()), ids({7, 2, 9}));
    EXPECT_EQ(f.currentId(), 5);

    // An empty dataset writes nothing.
    f.db.conn.ExecSQL(QStringLiteral("delete from items"));
    // The rows were deleted through the connection, behind the dataset's back; reopening makes it
    // read the empty table.
    f.db.table.Close();
    f.db.table.Open();
    // The bookmarks point at rows that no longer exist.
    grid.Selected.clear();
    EXPECT_EQ(writtenIds(f.run()), QStringList());
}

TEST(ExportRun, FieldTexts)
{
    SQLiteItems db;
    db.conn.ExecSQL(QStringLiteral("create table t (d date, s varchar(10), b varbinary(4), m text)"));
    // The trailing spaces in s are there for the trimming check below.
    db.conn.ExecSQL(QStringLiteral("insert into t values ('2024-03-05', 'ab   ', x'01AB', 'memo text')"));
    TSQLTable t;
    t.SetConnection(&db.conn);
    t.SetTableName(QStringLiteral("t"));
    t.Open();
    TProbeExport e;
    e.SetSrcDataset(&t);
    e.CheckMappings();
    const TField *d = t.FieldByName(QStringLiteral("d"));
    const TField *s = t.FieldByName(QStringLiteral("s"));
    // With no date format set, the text is the field's own; once one is set, it takes over.
    EXPECT_EQ(e.GetFieldText(d, 0), d->AsString());
    e.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(e.GetFieldText(d, 0), QStringLiteral("2024-03-05"));
    EXPECT_EQ(e.GetFieldText(s, 1), QStringLiteral("ab   "));
    e.SetTrimTrailingSpaces(true);
    EXPECT_EQ(e.GetFieldText(s, 1), QStringLiteral("ab"));

    // Bytes as a literal, or the field's display text.
    const TField *bytes = db.table.FieldByName(QStringLiteral("data"));
    // The field was fetched before this move, but its value follows the cursor, so the checks
    // below read record 1.
    ASSERT_TRUE(db.table.Locate(QStringLiteral("id"), 1));
    // The type the dataset reports for the column decides what can be checked. Only ftBytes and
    // ftVarBytes take the literal form, where the bytes 0F and A0 become 0x0FA0; for another type
    // the display text is expected without changing the option.
    if (bytes->DataType() == ftBytes || bytes->DataType() == ftVarBytes) {
        EXPECT_EQ(e.GetFieldText(bytes, 0), QStringLiteral("0x0FA0"));
        e.SetBytesAsHexStr(false);
        EXPECT_EQ(e.GetFieldText(bytes, 0), bytes->DisplayText());
    } else {
        EXPECT_EQ(e.GetFieldText(bytes, 0), bytes->DisplayText());
    }
}

// The blocks share one folder and build on each other. The first removes its file again, then
// out.csv is written with the old content, and the blocks up to the failed append must leave it
// untouched, because the next ones compare against it.
TEST(ExportRun, FilesAndExportModes)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.csv"));
    const QByteArray old("old content\r\n");
    // Hidden entries are listed too, so a leftover work file is found even if its name starts with
    // a dot.
    const auto folderEntries = [&] {
        return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    };

    {
        // A new file, with the time stamp from the clock.
        RunFixture f;
        f.e.SetAppendTimestamp(true);
        // A fixed clock makes the name predictable: 5 March 2024, 09:07:02 puts _20240305_090702
        // between the base name and the extension.
        f.e.Clock = [] { return EncodeDateTime(2024, 3, 5, 9, 7, 2, 0); };
        QString name = target;
        f.e.ExportToFile(name);
        // ExportToFile takes the name by reference and hands back the one it really used. That is
        // why the blocks below pass a copy of target and not target itself.
        EXPECT_EQ(name, dir.filePath(QStringLiteral("out_20240305_090702.csv")));
        EXPECT_EQ(writtenIds(readAll(name)).size(), 10);
        EXPECT_TRUE(f.e.ExportFileName().isEmpty());
        QFile::remove(name);
    }
    writeFile(target, old);
    {
        RunFixture f; // emCreateInsert
        QString name = target;
        f.e.ExportToFile(name);
        // The default mode refuses an existing file through the result, without an exception; the
        // cancelled runs further down throw.
        EXPECT_TRUE(f.e.ExportResult().Fail);
        EXPECT_EQ(f.e.ExportResult().ErrorMessage,
                  QStringLiteral("ExpErr-00001: File '%1' already exists.").arg(target));
        EXPECT_EQ(readAll(target), old);
    }
    {
        RunFixture f;
        f.e.SetExportMode(emReplaceInsert);
        f.e.BeforeDropTarget = [](TWZExport *, const QString &, TExportMode &, bool &skip, bool &, bool &) {
            skip = true;
        };
        QString name = target;
        f.e.ExportToFile(name);
        EXPECT_TRUE(f.e.ExportResult().SkipFile);
        EXPECT_EQ(readAll(target), old);
    }
    {
        // Cancelled half way: the old file stays, no work file is left.
        RunFixture f;
        f.e.SetExportMode(emReplaceInsert);
        // Record 6 fails after five good ones, so the run breaks when there is already something
        // to write. The error policy is left at its default, which cancels and throws.
        f.e.FailingIds = {6};
        QString name = target;
        EXPECT_THROW(f.e.ExportToFile(name), EExportCancelled);
        EXPECT_TRUE(f.e.ExportResult().Cancel);
        EXPECT_EQ(f.e.ExportResult().ErrRow, 6u);
        EXPECT_EQ(readAll(target), old);
        // The exporter is still alive here, so its work file has to be gone when ExportToFile
        // ends, not when the exporter is destroyed.
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.csv")});
        // A new target is not created at all.
        QString fresh = dir.filePath(QStringLiteral("new.csv"));
        RunFixture g;
        g.e.FailingIds = {6};
        EXPECT_THROW(g.e.ExportToFile(fresh), EExportCancelled);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.csv")});
    }
    {
        // An appending mode the exporter does not declare is refused.
        RunFixture f;
        f.e.SetExportMode(emAppend);
        QString name = target;
        f.e.ExportToFile(name);
        EXPECT_TRUE(f.e.ExportResult().Fail);
        EXPECT_TRUE(f.e.ExportResult().ErrorMessage.contains(QLatin1String("cannot continue")));
        EXPECT_EQ(readAll(target), old);
    }
    {
        // A declared one continues the file; a failed append puts it back.
        RunFixture f;
        f.e.Continuable = {emAppend};
        f.e.SetExportMode(emAppend);
        // Records 1 to 3 come before the failure, so the check below shows that an append that
        // broke off leaves none of them in the file.
        f.e.FailingIds = {4};
        QString name = target;
        EXPECT_THROW(f.e.ExportToFile(name), EExportCancelled);
        EXPECT_EQ(readAll(target), old);
        // The same exporter runs again after its failure, which also checks that a new run clears
        // the Cancel flag of the last one.
        f.e.FailingIds.clear();
        f.e.SetMaxRows(2);
        f.e.ExportToFile(name);
        EXPECT_FALSE(f.e.ExportResult().Cancel);
        EXPECT_EQ(readAll(target), old + "1\r\n2\r\nF\r\n"); // no header or title when appending
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.csv")});
    }
}

TEST(ExportRun, UnwritableTargetFollowsThePolicy)
{
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("no/such/folder/out.csv"));
    {
        RunFixture f;
        try {
            f.e.ExportToFile(name);
            FAIL() << "no error";
        } catch (const EExportCancelled &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("Cannot create file"))) << e.message().toStdString();
        }
        EXPECT_TRUE(f.e.ExportResult().Cancel);
    }
    {
        RunFixture f;
        // The same failure as above, but under this policy it ends in the SkipFile flag and
        // nothing is thrown.
        f.e.SetErrorHandlingType(ehtSkipFile);
        EXPECT_NO_THROW(f.e.ExportToFile(name));
        EXPECT_TRUE(f.e.ExportResult().SkipFile);
    }
    // The export does not create the missing folders of its target, not even the first of them.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
}

TEST(ExportRun, ErrorPolicies)
{
    // What a run leaves behind, copied out of the fixture before it is destroyed. An empty raised
    // means that no EExportCancelled reached the caller.
    struct Outcome {
        QStringList written;
        int rowsExported = 0;
        QString raised;
        TExportResult result;
        QByteArray output;
    };
    const auto run = [](const std::function<void(TProbeExport &)> &setUp) {
        RunFixture f;
        // Two failures among ten records, so a policy that carries on shows itself at 7 and one
        // that stops shows itself at 3. It is set before setUp, which could still replace it.
        f.e.FailingIds = {3, 7};
        setUp(f.e);
        Outcome o;
        // The buffer lives outside the try block, so what was written before an exception can
        // still be examined.
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        try {
            f.e.ExportToStream(out);
        } catch (const EExportCancelled &e) {
            o.raised = e.message();
        }
        o.output = out.data();
        o.written = writtenIds(out.data());
        o.rowsExported = f.e.RowsExported();
        o.result = f.e.ExportResult();
        return o;
    };

    Outcome ignore = run([](TProbeExport &e) { e.SetErrorHandlingType(ehtIgnore); });
    EXPECT_EQ(ignore.written, ids({1, 2, 4, 5, 6, 8, 9, 10}));
    // Failed records are not counted: 10 less the two that fail.
    EXPECT_EQ(ignore.rowsExported, 8);
    EXPECT_TRUE(ignore.raised.isEmpty());
    EXPECT_TRUE(ignore.output.endsWith("F\r\n"));

    Outcome cancel = run([](TProbeExport &e) { e.SetErrorHandlingType(ehtCancel); });
    EXPECT_EQ(cancel.raised, QStringLiteral("Record 3 failed.\nSecond line, with 'quotes'."));
    EXPECT_TRUE(cancel.result.Cancel);
    EXPECT_EQ(cancel.result.ErrRow, 3u);
    // Only what had been written through stays: here nothing.
    EXPECT_EQ(cancel.written, QStringList());
    EXPECT_FALSE(cancel.output.contains("F\r\n"));

    Outcome critical = run([](TProbeExport &e) {
        e.SetErrorHandlingType(ehtCancelCritical);
        // The failure at 3 is tolerated as the first; the one at 7 makes two and ends the run,
        // with the ExpErr-00005 text added to that record's own message.
        e.SetCriticalErrorCount(2);
    });
    EXPECT_EQ(critical.raised, QStringLiteral("Record 7 failed.\nSecond line, with 'quotes'.\r\n\r\n"
                                              "ExpErr-00005: Critical error count reached."));
    EXPECT_EQ(critical.result.ErrRow, 7u);
    // Record 3 was dropped whole, not left half written.
    EXPECT_EQ(critical.written, ids({1, 2, 4, 5, 6}));

    Outcome skipFile = run([](TProbeExport &e) { e.SetErrorHandlingType(ehtSkipFile); });
    EXPECT_TRUE(skipFile.raised.isEmpty());
    EXPECT_TRUE(skipFile.result.SkipFile);
    EXPECT_EQ(skipFile.written, QStringList()); // not written through yet, dropped
    // The run still closes the output properly: the records are dropped but the footer is written,
    // unlike after a cancel.
    EXPECT_TRUE(skipFile.output.endsWith("F\r\n"));

    Outcome promptSkip = run([](TProbeExport &e) {
        e.SetErrorHandlingType(ehtPrompt);
        // The handler answers through its reference flags. Setting skipRow alone drops the record
        // and lets the run go on, with the same records written as under ehtIgnore.
        e.OnError = [](TWZExport *, const QString &, TExportLevel level, const QString &, bool &skipRow, bool &, bool &,
                       bool &) {
            EXPECT_EQ(level, elCell);
            skipRow = true;
        };
    });
    EXPECT_EQ(promptSkip.written, ids({1, 2, 4, 5, 6, 8, 9, 10}));

    Outcome promptCancel = run([](TProbeExport &e) {
        e.SetErrorHandlingType(ehtPrompt);
        e.OnError = [](TWZExport *, const QString &, TExportLevel, const QString &, bool &, bool &, bool &cancel,
                       bool &handled) {
            cancel = true;
            // Cancelling with handled set ends the run without an exception, and the records
            // before the failure stay in the output; under ehtCancel the run throws and they are
            // lost.
            handled = true;
        };
    });
    EXPECT_TRUE(promptCancel.raised.isEmpty());
    EXPECT_TRUE(promptCancel.result.Cancel);
    EXPECT_EQ(promptCancel.written, ids({1, 2}));

    // With nobody to ask, the prompt policy raises the error instead of passing over it.
    Outcome promptWithoutHandler = run([](TProbeExport &e) { e.SetErrorHandlingType(ehtPrompt); });
    EXPECT_FALSE(promptWithoutHandler.raised.isEmpty());
}

TEST(ExportRun, Logs)
{
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records.log"));
    const QString bad = dir.filePath(QStringLiteral("bad.log"));
    {
        RunFixture f;
        f.e.FailingIds = {3};
        f.e.SetErrorHandlingType(ehtIgnore);
        // The failed record does not use up the limit but does use up a row number. With record 3
        // failing and a limit of 4, the record log shows rows 1, 2, 4 and 5.
        f.e.SetMaxRows(4);
        f.e.SetRecordLogFileName(records);
        // The expression is a quoted string in which the placeholders are replaced for each
        // record, so the quotes are part of the syntax and not of the logged line.
        f.e.SetRecordLogExpression(QStringLiteral("'table <TABLE_NUM> row <ROW_NUM>'"));
        f.e.SetBadRecordLogFileName(bad);
        f.e.SetBadRecordLogExpression(QStringLiteral("'<TABLE_NUM>;<ROW_NUM>;<ERROR_MESSAGE>'"));
        f.run();
    }
    EXPECT_EQ(readAll(records), QByteArray("\xEF\xBB\xBFtable 1 row 1\r\ntable 1 row 2\r\ntable 1 row 4\r\n"
                                           "table 1 row 5\r\n"));
    // One line, the message's quotes kept as text.
    EXPECT_EQ(readAll(bad), QByteArray("\xEF\xBB\xBF"
                                       "1;3;Record 3 failed. Second line, with 'quotes'.\r\n"));

    // A message that tries to end the string runs no code.
    {
        RunFixture f;
        f.e.FailingIds = {1};
        f.e.SetErrorHandlingType(ehtIgnore);
        f.e.SetMaxRows(1);
        f.e.SetBadRecordLogFileName(bad);
        f.e.SetBadRecordLogExpression(QStringLiteral("'<ERROR_MESSAGE>'"));
        // The log of the block above is continued, so the check looks only at the end of the file.
        f.e.SetAppendBadRecordLogFile(true);
        f.e.FailingIds = {1};
        f.run();
    }
    EXPECT_TRUE(readAll(bad).endsWith("Record 1 failed. Second line, with 'quotes'.\r\n"));

    // A later table of a multi-table export continues the log its table
    // mapping shares with the first.
    const QString shared = dir.filePath(QStringLiteral("shared.log"));
    TTableMappings tables;
    for (const char *name : {"items", "items"})
        tables.AddEx(QString::fromLatin1(name), QString(), QStringLiteral("out.xml"), {}, {}, {}, 1, {}, {}, {}, shared,
                     {}, {}, {});
    for (int table : {0, 1}) {
        RunFixture f;
        f.e.SetTableMappings(&tables);
        // Each table has an exporter of its own, so the second cannot know from its own state that
        // the log was begun. Index 0 is logged as table 1 and index 1 as table 2, and the byte
        // order mark appears just once.
        f.e.SetMultiExportItemIndex(table);
        f.e.SetMaxRows(1);
        f.e.SetRecordLogFileName(shared);
        f.e.SetRecordLogExpression(QStringLiteral("'table <TABLE_NUM>'"));
        f.run();
    }
    EXPECT_EQ(readAll(shared), QByteArray("\xEF\xBB\xBFtable 1\r\ntable 2\r\n"));

    // The progress log gets a line whenever the count is a multiple of 100000.
    QString progress;
    QTextStream writer(&progress);
    {
        RunFixture f;
        // The failing first record leaves the count at 0, which is a multiple of 100000 too, and
        // so brings out the one line expected below. A run without failures writes no such line,
        // as the long run in the next test shows.
        f.e.FailingIds = {1};
        f.e.SetErrorHandlingType(ehtIgnore);
        f.e.SetMaxRows(2);
        f.e.SetLogFileWriter(&writer);
        f.run();
    }
    writer.flush();
    EXPECT_EQ(progress.count(QStringLiteral("Records exported: 0")), 1) << progress.toStdString();
    EXPECT_TRUE(progress.endsWith(QLatin1String("\r\n")));
}

// A long run writes a progress line at every 100,000 records, with the
// memory left, and nothing in between.
TEST(ExportRun, ProgressLogOfALongRun)
{
    QTemporaryDir dir;
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = dir.filePath(QStringLiteral("long.sqlite"));
    conn.Open();
    TSQLQuery query;
    query.SetConnection(&conn);
    // The query makes its 250,000 rows itself, so no table has to be filled first.
    query.SetSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 250000) "
                                "select i, 'row ' || i as t from n"));
    // The rows are read forward only, which spares the dataset from keeping all of them for moving
    // back.
    query.SetUniDirectional(true);
    query.Open();
    TWZExport2Sylk e;
    e.SetSrcDataset(&query);
    e.CheckMappings();
    QString progress;
    QTextStream writer(&progress);
    e.SetLogFileWriter(&writer);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    e.ExportToStream(out);
    writer.flush();
    EXPECT_EQ(e.RowsExported(), 250000);
    EXPECT_TRUE(out.data().endsWith("C;X2;K\"row 250000\"\r\nE\r\n"));
    const QStringList lines = progress.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 250,000 records pass the mark at 100,000 and at 200,000; the remaining 50,000 add no line,
    // not even at the end.
    ASSERT_EQ(lines.size(), 2) << progress.toStdString();
    // A line holds a time, the count and the free memory with commas between thousands. The memory
    // must start with a digit from 1 to 9, so a reading of 0 MB does not match.
    const QRegularExpression line(QStringLiteral("^\\S.*\\d:\\d\\d.* Records exported: (\\d+)"
                                                 "; Available physical memory: [1-9][\\d,]* MB$"));
    for (int i = 0; i < 2; ++i) {
        const QRegularExpressionMatch m = line.match(lines.at(i));
        ASSERT_TRUE(m.hasMatch()) << lines.at(i).toStdString();
        EXPECT_EQ(m.captured(1), QString::number((i + 1) * 100000));
    }
}

TEST(ExportRunGui, ClipboardHoldsTheDecodedText)
{
    RunFixture f;
    f.e.SetEncoding(QStringLiteral("UTF-8"));
    f.e.SetMaxRows(1);
    f.e.Export2Clipboard();
    // The byte order mark of the UTF-8 output arrives as the character U+FEFF at the start of the
    // text.
    EXPECT_EQ(clipboardText(), QString(QChar(0xFEFF)) + QStringLiteral("H\r\nT\r\n1\r\nF\r\n"));
}

// Every type stops before its disk keeps less than the reserve: a disk
// with room for a few rows, or none, ends the run with the floor's message,
// and the folder holds neither the file nor a work or side file of it.
TEST(ExportRun, EveryTypeStopsAtTheDiskFloorAndLeavesNothing)
{
    // Letters that do not pack small: the packed types fill the disk too.
    QList<QVariantList> rows;
    // A fixed seed gives the same letters on each run, so a failure can be repeated.
    quint32 seed = 12345;
    for (int i = 1; i <= 6000; ++i) {
        QString text;
        for (int j = 0; j < 400; ++j) {
            // The multiplication is meant to wrap at 32 bits, which is well defined for an
            // unsigned type. The letter is taken from the upper half because the low bits of such
            // a generator repeat after short cycles.
            seed = seed * 1103515245u + 12345u;
            text += QLatin1Char(char('a' + (seed >> 16) % 26));
        }
        rows.append({i, text});
    }
    // 6,000 notes of 400 letters make 2.4 million characters. With 26 equally likely letters, each
    // needs about 4.7 bits, so even a packed file keeps about 1.4 MB of them.
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("note"), ftMemo}}, rows);
    const struct Case {
        const char *file;
        std::function<std::unique_ptr<TWZExport>()> make;
    } cases[] = {
        {"out.csv", [] { return std::make_unique<TWZExport2Text>(); }},
        {"out.html", [] { return std::make_unique<TWZExport2HTML>(); }},
        {"out.xml", [] { return std::make_unique<TWZExport2XML>(); }},
        {"out.json", [] { return std::make_unique<TWZExport2JSON>(); }},
        {"out.rtf", [] { return std::make_unique<TWZExport2RTF>(); }},
        {"out.xlsx", [] { return std::make_unique<TWZExport2Xlsx>(); }},
        {"out.ods", [] { return std::make_unique<TWZExport2Ods>(); }},
        {"out.pdf", [] { return std::make_unique<TWZExport2PDF>(); }},
        {"out.dbf", [] { return std::make_unique<TWZExport2DBF>(); }},
    };
    // No room at all has to stop the run at the first reading of the disk; one step of room lets
    // it begin and has to stop it at a later reading.
    for (const qint64 room : {qint64(0), DiskFloorStep}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.file) + " room " + std::to_string(room));
            QTemporaryDir dir;
            // Declared after the folder, so the simulated disk room ends before the folder is
            // removed.
            ScopedDiskRoom disk(room, dir.path());
            std::unique_ptr<TWZExport> e = c.make();
            QString message;
            try {
                // The failure may come back as a returned text or as an exception; both end up in
                // message. A run that wrongly succeeds leaves it empty and fails the check below.
                message = exportToFile(*e, *ds, dir.filePath(QString::fromLatin1(c.file)));
            } catch (const Exception &x) {
                message = x.message();
            }
            EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write "))
                        && message.contains(QStringLiteral(
                            ". Its disk would keep less than 256 MB free; make room there and try again.")))
                << message.toStdString();
            // With room, the rows went out until the room was used up.
            EXPECT_GE(disk.Readings(), room > 0 ? 2 : 1);
            // Read while the exporter still exists, so the cleanup must be part of the failed
            // export itself and cannot wait for the destructor.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList());
        }
    }
}
