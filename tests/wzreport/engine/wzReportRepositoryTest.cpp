/*
 * Exercises report repositories of both kinds, a folder of files and a database table, and then
 * the list that holds them. The first two tests follow the same path: store templates and prepared
 * reports, list them, and use the returned descriptors to load, save and delete. The third leaves
 * report contents alone and checks naming, order, size limit and streaming of the list itself. The
 * fixture joins the list of repositories to a list of saved connections, which table repositories
 * refer to by name and which adding a folder also needs.
 */
#include "DataTestSupport.h"
#include "PageTestSupport.h"

#include "platform/data/DataSet.h"
#include "platform/os/Environment.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Member order matters here. The environment variable takes its path from home, so home comes
// first, and repositories comes after connections because it points to that list and must be
// destroyed before it.
class RepositoryTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        repositories.SetConnectionInfoList(&connections);
    }
    void TearDown() override
    {
        // The repositories go while the base fixture is still set up, not later when the members
        // are destroyed.
        repositories.Clear();
        PageTest::TearDown();
    }
    // A template described as given, saved as a file.
    QString saveTemplate(const QString &name, const QString &description)
    {
        TWZReport report;
        report.ReportOptions()->SetDescription(description);
        // The blanks around the name are deliberate: the lists are expected to show the author as
        // "Ann".
        report.ReportOptions()->SetAuthor(" Ann ");
        place<TWZLabel>(report.Bands[4], description);
        const QString file = dir.filePath(name);
        report.SaveToFile(file);
        return file;
    }
    // A formatted two-page report saved as a prepared report.
    QString savePrepared(const QString &name, const QString &description)
    {
        TWZReport report;
        report.ReportOptions()->SetDescription(description);
        report.DataOptions()->SetDataSourceType(rdstList);
        report.DataOptions()->DataList()->FromStringList({"one", "two"});
        // One record per page over a list of two items is what makes the prepared report two pages
        // long; both tests that load it expect that count.
        report.PageOptions()->SetRecordsPerPage(1);
        place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'ListItem')");
        TPreviewImage image;
        EXPECT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
        const QString file = dir.filePath(name);
        report.SaveStaticReport(file);
        // FormatPages was given the address of the local image, so the preview is unloaded before
        // that image goes out of scope.
        report.UnloadPreview();
        return file;
    }
    // Flattens descriptors into text so that a whole list can be compared at once. A descriptor
    // without a file name comes from a table and is shown by its key values instead, for example
    // "x;2|template|Stock|" where the author is empty.
    QStringList names(const TwzReportDescrs &list)
    {
        QStringList result;
        for (const TwzReportDescr &d : list)
            result << QStringLiteral("%1|%2|%3|%4")
                          .arg(d.FileName.isEmpty() ? d.KeyFieldValues : QFileInfo(d.FileName).fileName(),
                               d.IsStatic ? "static" : "template", d.Description, d.Author);
        return result;
    }

    PrivateHome home;
    ScopedEnvironmentVariable data{QStringLiteral("XDG_DATA_HOME"), home.dir.path() + QStringLiteral("/data")};
    QTemporaryDir dir;
    TDBConnectionInfoList connections;
    TwzReportRepositoryList repositories;
};

} // namespace

TEST_F(RepositoryTest, AFolderOfTemplatesAndPreparedReports)
{
    QDir(dir.path()).mkdir("reports");
    const QString folder = dir.filePath("reports");
    QFile::rename(saveTemplate("b.dtt", "Orders"), folder + "/b.dtt");
    QFile::rename(savePrepared("A.stt", "Sales"), folder + "/A.stt");
    QFile text(folder + "/c.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a report");
    text.close();
    QFile broken(folder + "/d.dtt");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("object TWZReport\n  garbage =");
    broken.close();

    const int index = repositories.AddDirectory(folder, "Reports", "Report files", false);
    ASSERT_EQ(index, 0);
    // With false as the last argument a folder that is already present is not added again. The
    // trailing slash makes no difference, and the new name and group are dropped in favour of
    // entry 0.
    EXPECT_EQ(repositories.AddDirectory(folder + "/", "Again", "Other", false), 0);
    TwzReportRepository &repo = *repositories.GetItem(index);
    EXPECT_TRUE(repo.IsFolder());
    EXPECT_EQ(repo.DirectoryName(), folder);

    const TwzReportDescrs list = repo.GetReportList(false);
    EXPECT_EQ(names(list), (QStringList{"A.stt|static|Sales|", "b.dtt|template|Orders|Ann", "d.dtt|template|???|???"}));
    EXPECT_EQ(repo.ReportCount(), 3);

    // A prepared report shows its pages; a template loads its objects.
    TWZReport prepared;
    ASSERT_TRUE(repo.LoadReport(list[0], prepared));
    TPreviewImage image;
    ASSERT_TRUE(prepared.FormatPages(100, &image, nullptr, nullptr, nullptr));
    EXPECT_EQ(prepared.PageCount(), 2);
    prepared.UnloadPreview();
    TWZReport orders;
    ASSERT_TRUE(repo.LoadReport(list[1], orders));
    EXPECT_EQ(orders.Bands[4]->ComponentCount(), 1);

    orders.ReportOptions()->SetDescription("Orders by month");
    ASSERT_TRUE(repo.SaveReport(list[1], QString(), orders));
    QString error;
    // A folder needs no key values, so the first argument is null; the report comes from a file
    // and is stored under the name e.dtt.
    ASSERT_TRUE(repo.AddReport(nullptr, saveTemplate("new.dtt", "Stock"), "e.dtt", nullptr, error));
    // Entries 1 and 2 are enough to see the saved description and the unchanged broken file. The
    // added e.dtt sorts behind them and shows in the count of 4.
    EXPECT_EQ(names(repo.GetReportList(true)).mid(1, 2),
              (QStringList{"b.dtt|template|Orders by month|Ann", "d.dtt|template|???|???"}));
    EXPECT_EQ(repo.ReportCount(), 4);

    // Deleting puts the file into the user's trash.
    ASSERT_TRUE(repo.DeleteReport(list[1]));
    EXPECT_FALSE(QFileInfo::exists(folder + "/b.dtt"));
    // The fixture points XDG_DATA_HOME into the private home, so the trash looked at here is not
    // that of the user running the tests.
    EXPECT_TRUE(QFileInfo::exists(home.dir.path() + "/data/Trash/files/b.dtt"));

    QDir(folder).removeRecursively();
    EXPECT_EQ(errorOf([&] { repo.GetReportList(true); }), "WZR-00002: Folder does not exist:\r\n" + folder);
}

TEST_F(RepositoryTest, ATableOfReportsFoundByTwoKeys)
{
    const QString path = dir.filePath("reports.db");
    {
        SqliteFixture db(path);
        db.exec("create table reports(k1 text, k2 integer, note text, data blob, primary key (k1, k2))");
    }
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprDatabase, path);
    connections.Add(attrs)->SetName("ReportsDb");
    TwzReportRepository &repo = *repositories.Add("Shared", "ReportsDb", rdstQuery, "select * from reports", "data");
    repo.SetKeyFieldNames("k1;k2");
    EXPECT_FALSE(repo.IsFolder());

    TStringList first;
    // Besides the two keys, a value for the ordinary column note is passed along in the same list.
    first.FromStringList({"k1=a;b", "k2=1", "note=semicolon"});
    QString error;
    ASSERT_TRUE(repo.AddReport(&first, saveTemplate("t.dtt", "Orders"), QString(), nullptr, error)) << error.toStdString();
    TWZReport fromObject;
    fromObject.ReportOptions()->SetDescription("Stock");
    TStringList second;
    second.FromStringList({"k1=x", "k2=2"});
    ASSERT_TRUE(repo.AddReport(&second, QString(), QString(), &fromObject, error)) << error.toStdString();
    TStringList third;
    // Shares k1 with the second record and differs in k2, so the two stay apart only if both key
    // fields are used.
    third.FromStringList({"k1=x", "k2=3"});
    ASSERT_TRUE(repo.AddReport(&third, savePrepared("p.stt", "Sales"), QString(), nullptr, error));
    EXPECT_FALSE(repo.AddReport(&second, QString(), QString(), &fromObject, error));
    EXPECT_EQ(error, "WZR-11003: A record with such key field values already exists.");

    const TwzReportDescrs list = repo.GetReportList(true);
    // The table has no column for the kind of report, so "static" for x;3 has to come from the
    // stored data itself.
    EXPECT_EQ(names(list), (QStringList{"\"a;b\";1|template|Orders|Ann", "x;2|template|Stock|", "x;3|static|Sales|"}));

    TWZReport orders;
    ASSERT_TRUE(repo.LoadReport(list[0], orders));
    EXPECT_EQ(orders.ReportOptions()->Description(), "Orders");
    // The prepared report comes with its pages.
    TWZReport sales;
    ASSERT_TRUE(repo.LoadReport(list[2], sales));
    EXPECT_TRUE(sales.Static());
    TPreviewImage image;
    ASSERT_TRUE(sales.FormatPages(100, &image, nullptr, nullptr, nullptr));
    EXPECT_EQ(sales.PageCount(), 2);
    sales.UnloadPreview();

    orders.ReportOptions()->SetDescription("Orders again");
    ASSERT_TRUE(repo.SaveReport(list[0], QString(), orders));
    TwzReportReportOptions options;
    repo.GetReportOptions(list[0], &options, nullptr);
    EXPECT_EQ(options.Description(), "Orders again");

    ASSERT_TRUE(repo.DeleteReport(list[1]));
    EXPECT_EQ(repo.GetReportList(true).size(), 2);
    // Deleting a record that is already gone returns false, whereas the read-only repository below
    // throws.
    EXPECT_FALSE(repo.DeleteReport(list[1]));

    repo.SetReadOnly(true);
    EXPECT_TRUE(errorOf([&] { repo.SaveReport(list[0], QString(), orders); }).startsWith("WZR-11005:"));
    EXPECT_TRUE(errorOf([&] { repo.DeleteReport(list[0]); }).startsWith("WZR-11005:"));
    EXPECT_EQ(repo.GetReportList(true).size(), 2);

    // More than five key fields cannot be told apart safely.
    repo.SetKeyFieldNames("a;b;c;d;e;f");
    EXPECT_TRUE(errorOf([&] { repo.LocateReport("1;2;3;4;5;6"); }).startsWith("WZR-11004:"));

    // Without the saved connections the table cannot be reached.
    repositories.SetConnectionInfoList(nullptr);
    repo.CheckFreeDbObj();
    EXPECT_EQ(errorOf([&] { repo.GetReportList(true); }), "WZR-11002: Repository database list not assigned.");
    // The count falls to 0 instead of staying at the 2 reports listed before.
    EXPECT_EQ(repo.ReportCount(), 0);
}

TEST_F(RepositoryTest, TheListOfRepositories)
{
    // The connections c1, c2 and later c3 and c9 do not exist in the list; adding a repository
    // does not require them, since nothing here opens a table.
    repositories.Add("First", "c1", rdstQuery, "select 1", "data")->SetKeyFieldNames("id");
    repositories.Add("Second", "c2", rdstTable, "reports", "blob")->SetReadOnly(true);
    repositories.GetItem(0)->QueryParamList()->Add("p", "prompt", "5", false, false, ftInteger, QString());

    // The stream keeps what was set, and the list's own settings stay.
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    repositories.SaveToStream(stream);
    TwzReportRepositoryList loaded;
    loaded.SetMaxCount(10);
    // Saving left the position at the end of the buffer, so it has to go back before loading.
    stream.seek(0);
    loaded.LoadFromStream(stream);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.MaxCount(), 10);
    EXPECT_EQ(loaded.GetItem(0)->Name(), "First");
    EXPECT_EQ(loaded.GetItem(0)->KeyFieldNames(), "id");
    EXPECT_EQ(loaded.GetItem(0)->QueryParamList()->Count(), 1);
    EXPECT_EQ(loaded.GetItem(1)->DatasetType(), rdstTable);
    EXPECT_TRUE(loaded.GetItem(1)->ReadOnly());
    EXPECT_EQ(loaded.GetItem(1)->ReportFieldName(), "blob");

    // Names are unique; a copy of a used name gets a new one.
    EXPECT_EQ(errorOf([&] { repositories.GetItem(1)->SetName("first"); }),
              "WZR-11001: Repository name 'first' already exists.");
    EXPECT_EQ(repositories.GetUniqueDescr(QString()), "Repository");
    repositories.Add("Repository", "c3", rdstQuery, QString(), QString());
    EXPECT_EQ(repositories.GetUniqueDescr(QString()), "Repository_001");
    // The copied entry is called "Repository", which is taken, so the copy becomes
    // "Repository_001" and the next free name is "Repository_002".
    repositories.Add()->Assign(repositories.GetItem(2));
    EXPECT_EQ(repositories.GetItem(3)->Name(), "Repository_001");
    EXPECT_EQ(repositories.GetUniqueDescr(QString()), "Repository_002");

    // The last one moved to the top keeps its name.
    repositories.MoveItem(3, 0);
    EXPECT_EQ(repositories.GetItem(0)->Name(), "Repository_001");
    EXPECT_EQ(repositories.GetItem(1)->Name(), "First");
    repositories.SwapItems(0, 1);
    EXPECT_EQ(repositories.GetItem(0)->Name(), "First");
    EXPECT_EQ(repositories.GetItem(1)->Name(), "Repository_001");

    // Adding under a name replaces; the oldest go beyond the maximum.
    repositories.Add("first", "c9", rdstQuery, QString(), QString());
    EXPECT_EQ(repositories.Count(), 4);
    EXPECT_EQ(repositories.GetItem(3)->DBConnectionInfoName(), "c9");
    repositories.SetMaxCount(2);
    // A limit of 2 comes out as 4. This is a lower bound and not protection for the four entries
    // present, because further down lowering the limit to 10 does cut 60 entries.
    EXPECT_EQ(repositories.MaxCount(), 4);
    repositories.SetMaxCount(60);
    for (int i = 0; i < 60; ++i)
        repositories.Add(QStringLiteral("R%1").arg(i), "c", rdstQuery, QString(), QString());
    EXPECT_EQ(repositories.Count(), 60);
    // Four entries were there before the 60 new ones, and the limit of 60 pushed those four out at
    // the front, which leaves R0 first.
    EXPECT_EQ(repositories.GetItem(0)->Name(), "R0");
    EXPECT_EQ(repositories.IndexOfName("r59"), 59);
    repositories.SetMaxCount(10);
    EXPECT_EQ(repositories.Count(), 10);
    // Lowering the limit cuts from the other end: R0 to R9 stay and R10 to R59 go.
    EXPECT_EQ(repositories.GetItem(9)->Name(), "R9");

    // Folders without saved connections cannot be added.
    TwzReportRepositoryList alone;
    EXPECT_EQ(alone.AddDirectory(dir.path(), "Files", "Files", false), -1);
    EXPECT_EQ(alone.IndexOfDirectory(dir.path()), -1);
    // Ten entries already fill the old limit. Without more room, each folder added would push out
    // the first entry and the second would not land at index + 1.
    repositories.SetMaxCount(20);
    const int index = repositories.AddDirectory(dir.path(), "Files", "Files", false);
    EXPECT_EQ(repositories.IndexOfDirectory(dir.path() + "/"), index);
    // True as the last argument adds the folder a second time, under a new unique name.
    EXPECT_EQ(repositories.AddDirectory(dir.path(), "Files", "Files", true), index + 1);
    EXPECT_EQ(repositories.GetItem(index + 1)->Name(), "Files_001");
    // The two entries for the same folder share one saved connection.
    EXPECT_EQ(connections.Count(), 1);
}
