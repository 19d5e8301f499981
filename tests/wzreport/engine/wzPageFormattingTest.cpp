/*
 * Runs whole reports through FormatPages and checks the pages they leave behind: band order,
 * texts, boxes and the layout of the page stream. One group of tests reads a SQLite table of a
 * thousand rows, the other short lists of lines or a text file. A test gives the report its data,
 * shows bands, places expressions on them, formats, and reads the stream back with readPrinted
 * before the preview is unloaded. Further tests stop a run by an error, a limit or a handler and
 * check what is left.
 */
#include "PageTestSupport.h"

#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzPageFile.h"
#include "wzreport/engine/wzPreviewImage.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Counts the drawing of pages on the screen.
class CountingReport : public TWZReport {
public:
    // Page numbers in the order of the calls, repeats included: {1, 1} means that page 1 was drawn
    // twice.
    QList<int> drawn;
    void DrawPage(bool ToPrinter, bool OwnPrintMode, int Current, int ZoomFactor, TPreviewImage *Image1,
                  TPreviewImage *Image2, TCanvas *PreviewFormCanvas) override
    {
        drawn << Current;
        TWZReport::DrawPage(ToPrinter, OwnPrintMode, Current, ZoomFactor, Image1, Image2, PreviewFormCanvas);
    }
};

// Both ends are included when the step meets them: numbers(100, 1000, 100) gives ten texts, "100"
// to "1000". The step must be positive, or the loop would not end.
QStringList numbers(int from, int to, int step = 1)
{
    QStringList result;
    for (int n = from; n <= to; n += step)
        result << QString::number(n);
    return result;
}

} // namespace

// --- a report over a SQLite table ---------------------------------------------

class SqlitePagesTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        path = dir.filePath("report.db");
        SqliteFixture db(path);
        db.exec("create table t(id integer, grp integer, name text, amount real)");
        // Whole-number division numbers the groups: row 100 gives 99 / 100 + 1 = 1, row 101 gives
        // 2 and row 1000 gives 10.
        db.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                "insert into t select i, (i - 1) / 100 + 1, 'name ' || i, i * 1.5 from n");
    }
    // The order by id keeps the rows of a group together, and the expected texts count on it.
    void open(const QString &sql = "select id, grp, name, amount from t order by id")
    {
        openSQLiteReportData(report, path, sql);
    }

    // Members are destroyed from the last to the first, so the report is gone before the directory
    // that holds its database.
    PrivateHome home;
    QTemporaryDir dir;
    QString path;
    CountingReport report;
    TPreviewImage image;
};

TEST_F(SqlitePagesTest, GroupsTotalsAndThePageCountOverAThousandRows)
{
    open();
    // Band 0 prints at the head of a page, 3 opens a group, 4 prints for each record and 5 closes
    // a group. The last argument is the band height in millimetres.
    showBands(report, {0, 3, 4, 5}, 4);
    report.Bands[0]->SetOnFirstPage(true);
    report.ReportOptions()->SetGroupingExpression1("dataset_field_val(1, 'grp')");
    // 1000 records at 40 a page make the 25 pages expected below. Groups end by turns inside a
    // page (row 100 on page 3) and at its end (row 200 on page 5).
    report.PageOptions()->SetRecordsPerPage(40);
    place<TWZExpression>(report.Bands[0], "page_count")->SetAlign(1);
    place<TWZExpression>(report.Bands[3], "dataset_field_val(1, 'grp')");
    place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'id')");
    place<TWZExpression>(report.Bands[5], "dataset_field_val(1, 'id')");
    // Placed 40 mm to the right as the second object of the footer, so the footer texts come in
    // pairs of id and sum.
    place<TWZExpression>(report.Bands[5], "dataset_sum(1, 1, 'amount')", 40);

    ASSERT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
    EXPECT_TRUE(report.PagesComplete());
    EXPECT_EQ(report.PageCount(), 25);

    // The table at the end points at the page records, in order.
    QIODevice &stream = *report.Stream();
    // The last four bytes give the size of the page table in bytes: 25 pages with a 32-bit
    // position each make 100.
    stream.seek(stream.size() - 4);
    EXPECT_EQ(TBinaryReader(stream).ReadInt32(), 100);
    const PrintedReport printed = readPrinted(report);
    ASSERT_EQ(printed.pageTable.size(), 25);
    for (int page = 1; page <= 25; ++page) {
        const qint32 at = printed.pageTable[page - 1];
        // A page begins with a length that counts what follows the length field, then the page
        // number. A page at 500 with length 300 is followed by the next one at 500 + 4 + 300 =
        // 804.
        stream.seek(at);
        const qint32 length = TBinaryReader(stream).ReadInt32();
        EXPECT_EQ(TBinaryReader(stream).ReadInt32(), page);
        // The last page has no successor in the table; the cell positions come after it.
        if (page < 25) {
            EXPECT_EQ(printed.pageTable[page], at + 4 + length) << page;
        }
    }

    // Each group number appears once: a page break inside a group does not print its header again.
    EXPECT_EQ(printed.texts(3), numbers(1, 10));
    // Each footer shows its group's last row and the group's sum.
    EXPECT_EQ(printed.on(5, 5).size(), 10);
    QStringList footers = printed.texts(5);
    QStringList lastRows, sums;
    for (int i = 0; i + 1 < footers.size(); i += 2) {
        lastRows << footers[i];
        sums << footers[i + 1];
    }
    EXPECT_EQ(lastRows, numbers(100, 1000, 100));
    EXPECT_EQ(sums.first(), "7575");  // 1.5 x (1 + ... + 100)
    EXPECT_EQ(sums.last(), "142575"); // 1.5 x (901 + ... + 1000)
    EXPECT_EQ(printed.texts(4), numbers(1, 1000));
    // Forty rows a page.
    for (int page = 1; page <= 25; ++page)
        EXPECT_EQ(printed.bandsOf(page).count(4), 40) << page;

    // The page count is filled in everywhere after the walk, padded to the
    // length left for it by the right alignment.
    const QStringList counts = printed.texts(0);
    ASSERT_EQ(counts.size(), 25);
    for (const QString &text : counts) {
        EXPECT_EQ(text.trimmed(), "25");
        EXPECT_TRUE(text.endsWith("25"));
        // Equal lengths show that the same room was left on each page; more than two characters
        // show that there really is padding.
        EXPECT_EQ(text.size(), counts.first().size());
        EXPECT_GT(text.size(), 2);
    }
    // Page 1 when page 2 began, and again once the count was written.
    EXPECT_EQ(report.drawn, (QList<int>{1, 1}));
}

// The formatter reads its own query forward-only, keeping one record behind
// for the footers of groups and pages. What it prints must be what the same
// report prints over a dataset the host hands in, which it reads as it is:
// also where a group or a page ends just as the next batch of rows is read.
TEST_F(SqlitePagesTest, ReadingForwardPrintsWhatABidirectionalDatasetPrints)
{
    struct Case {
        int groupSize;
        int recordsPerPage;
    };
    // Groups of 256 end at rows 256, 512 and 768, which are also page ends at 64 a page. With 100
    // and 37 the two never meet within 1000 rows. The last case is a single group whose pages are
    // not broken by a record count.
    const Case cases[] = {{256, 64}, {100, 37}, {1000, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "groups of " << c.groupSize << ", " << c.recordsPerPage << " a page");
        const QString sql = QStringLiteral("select id, (id - 1) / %1 + 1 as grp, name, amount from t order by id")
                                .arg(c.groupSize);
        // Used for both reports, so that they differ in nothing but where their dataset comes
        // from.
        const auto layout = [&c](TWZReport &r) {
            showBands(r, {0, 3, 4, 5, 6, 7, 8}, 4);
            r.Bands[0]->SetOnFirstPage(true);
            r.ReportOptions()->SetGroupingExpression1("dataset_field_val(1, 'grp')");
            r.PageOptions()->SetRecordsPerPage(c.recordsPerPage);
            for (int band : {0, 3, 4, 5, 6, 7, 8})
                place<TWZExpression>(r.Bands[band], "dataset_field_val(1, 'id')");
            place<TWZExpression>(r.Bands[5], "dataset_sum(1, 1, 'amount')", 40);
            place<TWZExpression>(r.Bands[6], "dataset_row_number(1, 0)", 40);
        };

        // The report's own query.
        TWZReport own;
        openSQLiteReportData(own, path, sql);
        layout(own);
        QList<bool> forwardOnly;
        // The handler leaves its bool alone, so the run goes on, and notes at each call whether
        // the dataset is forward-only just then.
        own.OnAfterFormatPage = [&](QObject *, qint32, bool &) {
            forwardOnly << own.DataOptions()->Dataset()->UniDirectional();
        };
        ASSERT_TRUE(own.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
        // Without a single call the next check would pass on an empty list and prove nothing.
        EXPECT_FALSE(forwardOnly.isEmpty());
        EXPECT_FALSE(forwardOnly.contains(false));
        const PrintedReport ownPrinted = readPrinted(own);

        // A dataset the host hands in.
        TSQLConnection connection;
        connection.SetDriverName(QStringLiteral("QSQLITE"));
        connection.DatabaseName = path;
        connection.Open();
        TSQLQuery query;
        query.SetConnection(&connection);
        query.SetSQL(sql);
        query.Open();
        TWZReport hosted;
        // The report gets a pointer; connection and query are declared before the report and so
        // outlive it.
        hosted.DataOptions()->SetDataset(&query);
        layout(hosted);
        ASSERT_TRUE(hosted.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
        EXPECT_FALSE(query.UniDirectional());
        const PrintedReport hostedPrinted = readPrinted(hosted);

        EXPECT_EQ(own.PageCount(), hosted.PageCount());
        for (int band : {0, 3, 4, 5, 6, 7, 8})
            EXPECT_EQ(ownPrinted.texts(band), hostedPrinted.texts(band)) << "band " << band;
        // The id was placed before the sum, so this is the last id of group 1, which equals the
        // group size: 256, 100 or 1000.
        EXPECT_EQ(ownPrinted.texts(5).at(0), QString::number(c.groupSize));
        // Band 7 prints once, after the last record, and must still show that record.
        EXPECT_EQ(ownPrinted.texts(7), QStringList{"1000"});
        hosted.UnloadPreview();

        // Afterwards the query is open and moves both ways again, and a
        // second run prints the same.
        TDataSet &dataset = *own.DataOptions()->Dataset();
        EXPECT_TRUE(dataset.Active());
        EXPECT_FALSE(dataset.UniDirectional());
        // Going back from the last record to the first is what a forward-only query cannot do.
        dataset.Last();
        dataset.First();
        EXPECT_EQ(dataset.FieldByName("id")->AsInteger(), 1);
        forwardOnly.clear();
        ASSERT_TRUE(own.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(readPrinted(own).texts(5), ownPrinted.texts(5));
        own.UnloadPreview();
    }
}

TEST_F(SqlitePagesTest, ThePageFileBelongsToTheUserAndGoesWithTheFilterAndTheLegacySort)
{
    open();
    report.DataOptions()->SetFilter("grp = 2");
    // This order wins over the order by id in the query, so the rows of group 2 come out as 200
    // down to 101.
    report.DataOptions()->SetSortOrder("id desc");
    // A sort order kept from an old template: unloading takes any order out
    // of the query again.
    report.SetSortOrder("id");
    place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'id')");

    ASSERT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
    // The pages are read from the open page file, whose name is gone.
    const QString file = report.PageFileName();
    EXPECT_TRUE(file.contains(QLatin1String("TBX_"))) << file.toStdString();
    // On POSIX systems a file whose name was removed stays readable through its open handle and
    // vanishes when that is closed.
    EXPECT_FALSE(QFileInfo::exists(file));
    QStringList expected = numbers(101, 200);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(readPrinted(report).texts(4), expected);

    TDataSet &data = *report.DataOptions()->Dataset();
    // Filter and order are still in force while the preview is loaded; only then do the checks
    // after unloading mean something.
    EXPECT_TRUE(data.Filtered());
    EXPECT_TRUE(GetDatasetSQLText(&data).contains("id desc"));
    report.UnloadPreview();
    EXPECT_FALSE(report.InPreview());
    EXPECT_FALSE(data.Filtered());
    EXPECT_TRUE(data.Filter().isEmpty());
    // The order by id that open() wrote into the query is gone as well, not just the orders set on
    // the report.
    EXPECT_FALSE(GetDatasetSQLText(&data).contains("order by", Qt::CaseInsensitive))
        << GetDatasetSQLText(&data).toStdString();
}

TEST_F(SqlitePagesTest, AFailedRunLeavesNoPageFileAndNothingToDraw)
{
    open();
    place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'nosuch')");
    const QString error = errorOf([&] { report.FormatPages(100, &image, nullptr, nullptr, nullptr); });
    EXPECT_TRUE(error.contains("CalcErr-00012")) << error.toStdString();
    // The exception must not leave this set: it is no member of the report and would outlast it.
    EXPECT_FALSE(ReportFormatting);
    EXPECT_FALSE(report.PagesComplete());
    EXPECT_FALSE(QFileInfo::exists(report.PageFileName()));
    // Asking for a page after a failed run is an error too; the first ten characters are its
    // number and the colon.
    EXPECT_EQ(errorOf([&] { report.DrawPage(false, false, 1, 100, &image, nullptr, nullptr); }).left(10), "WZR-00005:");
    report.UnloadPreview();
}

TEST_F(SqlitePagesTest, APageFileThatWouldPassTheTableLimitStops)
{
    open();
    place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'name')");
    // The limit is global, so it is put back straight after the run and before any check. errorOf
    // turns the exception into text, so the restoring line is reached.
    const qint64 saved = MaxPageStreamPosition;
    MaxPageStreamPosition = 20000;
    const QString error = errorOf([&] { report.FormatPages(100, &image, nullptr, nullptr, nullptr); });
    MaxPageStreamPosition = saved;
    EXPECT_TRUE(error.startsWith("WZR-00006:")) << error.toStdString();
    EXPECT_FALSE(report.PagesComplete());
    // The run may stop a little past the limit; up to 4096 bytes are allowed for.
    EXPECT_LE(report.Stream()->size(), 20000 + 4096);
    report.UnloadPreview();
}

// --- the walk over lines --------------------------------------------------------

class LinePagesTest : public PageTest {
protected:
    void lines(const QStringList &items)
    {
        report.DataOptions()->SetDataSourceType(rdstList);
        report.DataOptions()->DataList()->FromStringList(items);
    }
    TWZExpression *item(int band, float left = 0, float top = 0)
    {
        return place<TWZExpression>(report.Bands[band], "dataset_field_val(1, 'ListItem')", left, top);
    }
    PrintedReport format()
    {
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns
        // nothing. After a failed run the stream is therefore still read.
        EXPECT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
        return readPrinted(report);
    }
    void TearDown() override
    {
        // Unloads while image still exists, also when an ASSERT ended the test early. Some tests
        // get here with the report already unloaded or never formatted.
        report.UnloadPreview();
        PageTest::TearDown();
    }

    CountingReport report;
    TPreviewImage image;
};

TEST_F(LinePagesTest, GroupChangesOnThreeLevels)
{
    lines({"a", "a", "b"});
    // Headers open from the outer level to the inner one (3, 9, 10) and footers close the other
    // way round (12, 11, 5).
    showBands(report, {3, 9, 10, 4, 12, 11, 5});
    TwzReportReportOptions &options = *report.ReportOptions();
    options.SetGroupingExpression1("dataset_field_val(1, 'ListItem')");
    // Constant on levels 2 and 3, so these never change by themselves; a break they show comes
    // from level 1.
    options.SetGroupingExpression2("'same'");
    options.SetGroupingExpression3("'same'");
    item(3);
    place<TWZExpression>(report.Bands[9], "dataset_group_number(1, 2)");
    place<TWZExpression>(report.Bands[10], "dataset_group_number(1, 3)");
    // Level 0 counts over the whole dataset and not within the group: the footers show 2 and 3,
    // not 2 and 1.
    place<TWZExpression>(report.Bands[5], "dataset_row_number(1, 0)");
    const PrintedReport printed = format();

    // The header once per value; the footer after the second record, with
    // its values, before the third record's header.
    EXPECT_EQ(printed.bandsOf(1), (QList<int>{3, 9, 10, 4, 4, 12, 11, 5, 3, 9, 10, 4, 12, 11, 5}));
    EXPECT_EQ(printed.texts(3), (QStringList{"a", "b"}));
    EXPECT_EQ(printed.texts(5), (QStringList{"2", "3"}));
    // A level-1 change is a change on levels 2 and 3.
    EXPECT_EQ(printed.texts(9), (QStringList{"1", "2"}));
    EXPECT_EQ(printed.texts(10), (QStringList{"1", "2"}));
}

TEST_F(LinePagesTest, PageBreaks)
{
    struct Case {
        const char *name;
        int items;
        std::function<void(TWZReport &)> setUp;
        // The band numbers expected on each page, in the order they print.
        QList<QList<int>> pages;
    };
    const QList<Case> cases = {
        {"records per page",
         7,
         [](TWZReport &r) {
             showBands(r, {4, 6, 8});
             // Seven records at three a page fall into 3 + 3 + 1; the short last page still gets
             // bands 6 and 8.
             r.PageOptions()->SetRecordsPerPage(3);
         },
         {{4, 4, 4, 6, 8}, {4, 4, 4, 6, 8}, {4, 6, 8}}},
        {"a new page for every data band",
         3,
         [](TWZReport &r) {
             showBands(r, {4});
             // Three records give three pages and not four: the first one has nothing printed
             // before it and starts no further page.
             r.Bands[4]->SetForceNewPage(true);
         },
         {{4}, {4}, {4}}},
        // The header printed for a record stays at the foot of the page
        // before the one its data band starts.
        {"forced pages with a group header",
         3,
         [](TWZReport &r) {
             showBands(r, {3, 4});
             r.Bands[4]->SetForceNewPage(true);
             // True only for record 3, so records 1 and 2 form one group and 3 the next. The first
             // header is already on page 1 when record 1 forces a page, and stays there alone.
             r.ReportOptions()->SetGroupingExpression1("dataset_row_number(1, 0) = 3");
         },
         {{3}, {4}, {4, 3}, {4}}},
        // An empty source: one page; no group footers; the page footer only
        // where it may print on the last page.
        {"empty source",
         0,
         [](TWZReport &r) {
             showBands(r, {0, 1, 2, 3, 5, 6, 7, 8});
             r.Bands[0]->SetOnFirstPage(true);
             // The only page is also the last one, so band 8 is left out; the next case allows it
             // there and it prints.
             r.Bands[8]->SetOnLastPage(false);
             r.ReportOptions()->SetGroupingExpression1("1");
         },
         {{0, 1, 2, 6, 7}}},
        {"empty source, footer on the last page",
         0,
         [](TWZReport &r) {
             showBands(r, {0, 1, 2, 3, 5, 6, 7, 8});
             r.Bands[0]->SetOnFirstPage(true);
             r.Bands[8]->SetOnLastPage(true);
         },
         {{0, 1, 2, 6, 7, 8}}},
        // The footer belongs on a page that a late break left behind.
        {"footers of the page before the last",
         2,
         [](TWZReport &r) {
             showBands(r, {4, 7, 8}, 130);
             // Two data bands of 491 pixels and this footer of 19 end at 53 + 982 + 19 = 1054,
             // above the limit of 1070. Band 7, another 491, must go to page 2. Page 1 is then no
             // longer the last page and gets its footer.
             r.Bands[8]->SetHeightMM(5);
             r.Bands[8]->SetOnLastPage(false);
         },
         {{4, 4, 8}, {7}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new report for each case, so that no option of one case reaches the next.
        CountingReport fresh;
        QStringList items;
        for (int i = 1; i <= c.items; ++i)
            items << QString::number(i);
        fresh.DataOptions()->SetDataSourceType(rdstList);
        fresh.DataOptions()->DataList()->FromStringList(items);
        c.setUp(fresh);
        ASSERT_TRUE(fresh.FormatPages(100, &image, nullptr, nullptr, nullptr));
        const PrintedReport printed = readPrinted(fresh);
        QList<QList<int>> pages;
        for (int page = 1; page <= fresh.PageCount(); ++page)
            pages << printed.bandsOf(page);
        EXPECT_EQ(pages, c.pages);
        // TearDown unloads only the fixture's report, so this one is unloaded here.
        fresh.UnloadPreview();
    }
}

TEST_F(LinePagesTest, TwoColumnsWithTheColumnHeaderRepeated)
{
    QStringList items;
    for (int i = 1; i <= 12; ++i)
        items << QString::number(i);
    lines(items);
    showBands(report, {1, 2, 4}, 50);
    report.Bands[2]->SetHeightMM(5);
    report.PageOptions()->SetColumnCount(2);
    report.PageOptions()->SetColumnSpaceMM(10);
    item(4);
    const PrintedReport printed = format();

    // 53 + 189 (title) + 19 (column header) + 4 x 189 fit above 1070.
    EXPECT_EQ(printed.bandsOf(1), (QList<int>{1, 2, 4, 4, 4, 4, 2, 4, 4, 4, 4}));
    // Without the title five data bands would fit, 53 + 19 + 5 x 189 = 1017, but only four records
    // are left.
    EXPECT_EQ(printed.bandsOf(2), (QList<int>{2, 4, 4, 4, 4}));
    // A band's kind code is its number, so on(4, 4) finds the data bands themselves and not what
    // stands on them.
    const QList<PrintedObject> data = printed.on(4, 4);
    // Page width less both margins and the gap of 10 mm (38 pixels), halved: 650 / 2 = 325. The
    // second column starts at 53 + 325 + 38 = 416.
    const int columnWidth = (794 - 2 * 53 - 38) / 2;
    EXPECT_EQ(data[0].box.left(), 53);
    EXPECT_EQ(data[4].box.left(), 53 + columnWidth + 38);
    EXPECT_EQ(data[4].box.width(), columnWidth);
    // The second column starts below the title, under its own header.
    const QList<PrintedObject> headers = printed.on(2, 2);
    EXPECT_EQ(headers[1].box.top(), 53 + 189);
    EXPECT_EQ(data[4].box.top(), 53 + 189 + 19);
    EXPECT_EQ(printed.texts(4), numbers(1, 12));
}

TEST_F(LinePagesTest, ATextFileEndsOnItsLastLine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("lines.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The final line break ends line5 and must not count as a sixth, empty line.
    out.write("line1\nline2\nline3\nline4\nline5\n");
    // Closed before the report opens the file, so that the buffered lines have been written out.
    out.close();
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddUnknown, dntFile);
    attrs.SetParamValue(cprDatabase, file);
    report.DataOptions()->SetConnectionAttrs(&attrs);
    report.DataOptions()->SetDataSourceType(rdstTextFile);
    showBands(report, {4, 7});
    item(4);
    item(7);
    place<TWZExpression>(report.Bands[7], "dataset_row_count(1, 0)", 40);
    int progress = 0;
    report.OnFormatProgress = [&](QObject *, qint32 count) { progress = count; };
    const PrintedReport printed = format();
    EXPECT_EQ(printed.texts(4), (QStringList{"line1", "line2", "line3", "line4", "line5"}));
    EXPECT_EQ(printed.texts(7), (QStringList{"line5", "5"}));
    EXPECT_EQ(progress, 5);
}

TEST_F(LinePagesTest, HandlersThatStopTheRun)
{
    lines({"1", "2", "3"});
    showBands(report, {4});
    report.PageOptions()->SetRecordsPerPage(1);
    QList<int> asked;
    report.OnAfterFormatPage = [&](QObject *, qint32 count, bool &abort) {
        asked << count;
        // The first call already comes with 2, so the abort leaves one page.
        abort = count == 2;
    };
    EXPECT_FALSE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
    EXPECT_EQ(asked, QList<int>{2});
    EXPECT_EQ(report.PageCount(), 1);
    EXPECT_FALSE(report.PagesComplete());
    EXPECT_FALSE(ReportFormatting);
    // Page 1 was shown when page 2 was asked for; the rest cannot be.
    EXPECT_EQ(report.drawn, QList<int>{1});
    EXPECT_TRUE(
        errorOf([&] { report.DrawPage(false, false, 1, 100, &image, nullptr, nullptr); }).startsWith("WZR-00005:"));
    QTemporaryDir dir;
    EXPECT_TRUE(errorOf([&] { report.SaveStaticReport(dir.filePath("half.stt")); }).startsWith("WZR-00005:"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("half.stt")));
    report.UnloadPreview();

    // Removed, so that only the handler set next can stop the second run.
    report.OnAfterFormatPage = nullptr;
    TWarningDescrs seen;
    report.OnBeforePreview = [&](QObject *, const TWarningDescrs &warnings, bool &abort) {
        seen = warnings;
        abort = true;
    };
    EXPECT_FALSE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
    EXPECT_EQ(report.Stream()->size(), 0);
}

TEST_F(LinePagesTest, ObsoleteFunctionsAreRewrittenBeforeFormatting)
{
    lines({"x", "y"});
    showBands(report, {4});
    TWZExpression *page = place<TWZExpression>(report.Bands[4], "PAGENUMBER() + 1");
    bool proposed = false;
    // The handler changes none of its arguments, and the replacement goes ahead by default.
    report.OnBeforeReplaceObsoleteFunctions = [&](QObject *, TPropertyChangeParams &, bool &, bool &) {
        proposed = true;
    };
    const PrintedReport printed = format();
    EXPECT_TRUE(proposed);
    // The new name is kept in the object's own text, not just used for the calculation. Both
    // records are on page 1, hence 1 + 1 = 2.
    EXPECT_EQ(page->Text(), "page_number() + 1");
    EXPECT_EQ(printed.texts(4), (QStringList{"2", "2"}));
}

TEST_F(LinePagesTest, PageLevelObjectsAndTheKindsRecorded)
{
    lines({"a", "b"});
    showBands(report, {4});
    report.PageOptions()->SetRecordsPerPage(1);
    // Made on the report and not on a band, which puts the label on the page itself, once for each
    // page.
    auto *stamp = new TWZLabel(&report);
    stamp->SetText("draft");
    stamp->SetLeftMM(100);
    stamp->SetTopMM(100);
    stamp->SetWidthMM(20);
    stamp->SetHeightMM(5);
    // Neither condition holds: the box goes out as a plain object's.
    auto *box = new TWZDBCheckbox(report.Bands[4]);
    box->SetConditionTrue("1 = 2");
    box->SetConditionFalse("1 = 3");
    box->SetWidthMM(4);
    box->SetHeightMM(4);
    const PrintedReport printed = format();

    const QList<PrintedObject> stamps = printed.on(-1, kindCode(TWZPageObjectKind::Label, true));
    ASSERT_EQ(stamps.size(), 2);
    EXPECT_EQ(stamps[0].page, 1);
    EXPECT_EQ(stamps[1].page, 2);
    // 100 mm are 378 pixels at 96 per inch, measured from the edge of the paper: the margin of 53
    // is not added.
    EXPECT_EQ(stamps[0].box.topLeft(), QPoint(378, 378));
    EXPECT_EQ(stamps[0].text, "draft");
    const QList<PrintedObject> plain = printed.on(-1, kindCode(TWZPageObjectKind::Printable));
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain[0].box.topLeft(), QPoint(53, 53));
    // The kind code in the stream and in the box agree.
    for (const PrintedObject &o : printed.objects) {
        report.Stream()->seek(o.streamPos);
        EXPECT_EQ(TBinaryReader(*report.Stream()).ReadInt32(), o.kind);
    }
}

TEST_F(LinePagesTest, PageTotalsOnTheFirstRecordShowThatRecord)
{
    // The title leaves no room for the first data band: the page's totals
    // print before any other record was read.
    lines({"first", "second"});
    showBands(report, {1, 4, 6});
    // 265 mm are 1002 pixels; from the margin at 53 they reach 1055, which leaves 15 above 1070.
    report.Bands[1]->SetHeightMM(265);
    report.Bands[6]->SetOnFirstPage(true);
    item(6);
    const PrintedReport printed = format();
    EXPECT_EQ(printed.bandsOf(1), (QList<int>{1, 6}));
    EXPECT_EQ(printed.texts(6), (QStringList{"first", "second"}));
}

TEST_F(LinePagesTest, VariablesStartWithTheValuesGiven)
{
    lines({"x"});
    showBands(report, {4});
    report.ReportOptions()->SetVariables({"TITLE=none", "WHO=nobody"});
    place<TWZExpression>(report.Bands[4], "VARIABLES.TITLE + '/' + VARIABLES.WHO");
    TStringList given;
    // TITLE gets a new value. The entry without an equals sign is matched regardless of case and
    // empties WHO, so the text ends after the slash.
    given.FromStringList({"TITLE=Sales", "who"});
    ASSERT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, &given));
    EXPECT_EQ(readPrinted(report).texts(4), QStringList{"Sales/"});
    report.UnloadPreview();
    // Unloading also drops the values of this run, so they cannot reach the next one.
    EXPECT_FALSE(report.ReportOptions()->VariableValues());
}
