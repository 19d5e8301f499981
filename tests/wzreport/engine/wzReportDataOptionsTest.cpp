/*
 * Exercises the report's data options on sources that need no server: folders, text files, host
 * lists and SQLite files. A common fixture owns the report, and derived fixtures prepare one
 * source each before the test sets text, sort order or filter. Folder and list sources do their
 * work, and raise their errors, on activation, so tests deactivate and activate again after a
 * change. The report's record number is the cursor for those sources. Further tests cover query
 * parameters, undo commands, copying and the release of a connection.
 */
#include "ReportTestSupport.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/SqlConnection.h"
#include "platform/rtl/StringList.h"
#include "platform/os/Environment.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The order of the members matters. The environment variables take their values from dir, so it
// comes first, and expressions comes before report so that the evaluator outlives the report that
// was given its address.
class DataOptionsTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        report.SetExpressions(&expressions);
    }
    TwzReportDataOptions &data() { return *report.DataOptions(); }
    // Sets the attributes first and the type second, because new connection attributes turn the
    // source back into a database source. In the other order the requested type would be lost.
    void useSource(TwzReportDataSourceType type, const QString &database)
    {
        TConnectionAttrs attrs;
        // Only a folder source gets the file system kind; the others are described as a file. In
        // both cases the path travels in the database parameter.
        attrs.Initialize(type == rdstFileSystem ? grwFileSystem : grwFireDAC, ddUnknown,
                         type == rdstFileSystem ? dntFolder : dntFile);
        attrs.SetParamValue(cprDatabase, database);
        data().SetConnectionAttrs(&attrs);
        data().SetDataSourceType(type);
    }
    // The values of one field over every record.
    QStringList walk(const QString &field)
    {
        // DatasetFirst leaves folder and list sources in front of the first record, so DatasetNext
        // comes before the first read. With five lines the values are read at records 1 to 5 and
        // the loop ends at 6. On a database source this loop would skip the first row.
        QStringList values;
        data().DatasetFirst();
        for (data().DatasetNext(); !data().IsDatasetEof(); data().DatasetNext())
            values << data().DatasetFieldStringVal(field);
        return values;
    }

    QTemporaryDir dir;
    ScopedEnvironmentVariable home{QStringLiteral("HOME"), dir.path()};
    ScopedEnvironmentVariable config{QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config")};
    ScriptedExpressions expressions;
    TWZReport report;
};

// --- file system ------------------------------------------------------------

class FileSystemSourceTest : public DataOptionsTest {
protected:
    void SetUp() override
    {
        DataOptionsTest::SetUp();
        folder = dir.filePath("items");
        QDir().mkpath(folder + "/Sub");
        struct File {
            const char *name;
            int size;
            int daysAgo;
        };
        // The set covers mixed case in names and extensions, an empty file, a hidden one and one
        // that becomes read-only. Sizes and ages all differ, so no two files tie on them.
        for (const File &f : {File{"b.txt", 300, 3}, File{"A.csv", 10, 1}, File{"c.TXT", 2000, 5},
                              File{"d.log", 0, 2}, File{".hidden", 50, 4}, File{"locked.dat", 70, 6}}) {
            QFile file(folder + "/" + f.name);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(f.size, 'x'));
            // Qt can set a file time only while the file is open, so this comes before close.
            file.setFileTime(QDateTime::currentDateTime().addDays(-f.daysAgo), QFileDevice::FileModificationTime);
            file.close();
        }
        QFile::setPermissions(folder + "/locked.dat", QFileDevice::ReadOwner);
        useSource(rdstFileSystem, folder);
    }
    void TearDown() override
    {
        // Write permission is given back before the temporary folder is removed, since some
        // platforms refuse to delete a read-only file.
        QFile::setPermissions(folder + "/locked.dat", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        DataOptionsTest::TearDown();
    }
    // Builds the XML that a folder source expects as its dataset text. Callers vary the source and
    // the hidden flag; read-only items are always included, which is why locked.dat shows up in
    // the listings.
    static QString description(const QString &source, bool hidden = true)
    {
        return QStringLiteral("<Dataset><Source>%1</Source><Options><FileMask>*.*</FileMask>"
                              "<IncludeReadOnly>1</IncludeReadOnly><IncludeHidden>%2</IncludeHidden>"
                              "<IncludeSystem>0</IncludeSystem><IncludeSubFolders>0</IncludeSubFolders>"
                              "</Options></Dataset>")
            .arg(source)
            .arg(hidden ? 1 : 0);
    }
    QString folder;
};

TEST_F(FileSystemSourceTest, ListingsSortedAsTheFileSystemSays)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    // Six files and the folder Sub. The count guards the comparisons below against an incomplete
    // fixture.
    ASSERT_EQ(entries.size(), 7);
    struct Case {
        const char *sortOrder;
        std::function<bool(const QFileInfo &, const QFileInfo &)> less;
    };
    const auto noCase = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // Each case pairs a sort order with a comparison written independently over Qt's own listing.
    // An empty sort order falls back to the full path, ignoring case.
    const QList<Case> cases = {
        {"ItemSize desc; FullPath", [&](const QFileInfo &a, const QFileInfo &b) {
             // A folder counts as size 0, whatever the file system reports for it. Sub therefore
             // ties with the empty d.log, and the path puts d.log first.
             const qint64 sa = a.isDir() ? 0 : a.size(), sb = b.isDir() ? 0 : b.size();
             return sa != sb ? sa > sb : noCase(a.filePath(), b.filePath());
         }},
        {"ItemName", [&](const QFileInfo &a, const QFileInfo &b) { return noCase(a.fileName(), b.fileName()); }},
        {"ItemType; ItemName", [&](const QFileInfo &a, const QFileInfo &b) {
             // Types are compared without case, so b.txt and c.TXT are of one type and the name
             // decides between them.
             if (a.suffix().compare(b.suffix(), Qt::CaseInsensitive) != 0)
                 return noCase(a.suffix(), b.suffix());
             return noCase(a.fileName(), b.fileName());
         }},
        {"", [&](const QFileInfo &a, const QFileInfo &b) { return noCase(a.filePath(), b.filePath()); }},
    };
    data().SetDatasetText(description("files_and_folders"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sortOrder);
        data().SetSortOrder(QString::fromLatin1(c.sortOrder));
        // An active dataset keeps the list it has, so the new order takes effect only after
        // deactivating.
        data().DeactivateDataset();
        data().ActivateDataset();
        QFileInfoList expected = entries;
        std::stable_sort(expected.begin(), expected.end(), c.less);
        QStringList paths;
        for (const QFileInfo &info : expected)
            paths << QDir(folder).filePath(info.fileName());
        EXPECT_EQ(walk("FullPath"), paths);
    }

    // Values of the current row.
    data().SetSortOrder("ItemName");
    data().DeactivateDataset();
    data().ActivateDataset();
    // indexOf counts from 0 and records from 1. By name .hidden comes first and A.csv second, so
    // index 1 becomes record 2. The walk has left the cursor past the end, so it has to be set
    // again.
    report.SetRecNo(int(walk("ItemName").indexOf("A.csv")) + 1);
    // Field names are matched without regard to case, while the value keeps the case of the file
    // name.
    EXPECT_EQ(data().DatasetFieldStringVal("itemname"), "A.csv");
    // The type is the extension in upper case, although the file is called A.csv.
    EXPECT_EQ(data().DatasetFieldStringVal("ItemType"), "CSV");
    EXPECT_EQ(data().DatasetFieldStringVal("FileFolderMark"), "1");
    EXPECT_EQ(data().DatasetFieldFloatVal("ItemSize"), 10);
    const QDateTime written = QFileInfo(folder + "/A.csv").lastModified();
    // Date values count in days, so 1.0 / 86400 allows a difference of one second.
    EXPECT_NEAR(data().DatasetFieldFloatVal("ItemLastModified"), QDateTimeToDateTime(written), 1.0 / 86400);
    EXPECT_FALSE(data().DatasetFieldIsNull("FullPath"));
    EXPECT_EQ(data().DatasetFieldDataType("ItemSize"), FileSystemFieldDataType("ItemSize", rdstFileSystem));
    EXPECT_FALSE(data().DatasetFieldUnknown("itemsize"));
    EXPECT_TRUE(data().DatasetFieldUnknown("Amount"));

    // Without hidden items, files only.
    data().SetDatasetText(description("FILES", false));
    data().DeactivateDataset();
    data().ActivateDataset();
    EXPECT_EQ(walk("ItemName"), (QStringList{"A.csv", "b.txt", "c.TXT", "d.log", "locked.dat"}));
}

TEST_F(FileSystemSourceTest, BadDescriptionsAndFolders)
{
    const QString xml = QStringLiteral("WZR-00001: Invalid XML description of the dataset.");
    // A source name that is not known, XML without its closing tag and no text at all give the
    // same message.
    for (const QString &text : {description("FILE"), description("FILES").remove("</Dataset>"), QString()}) {
        data().SetDatasetText(text);
        EXPECT_EQ(errorOf([&] { data().ActivateDataset(); }), xml) << text.toStdString();
        EXPECT_FALSE(data().IsDatasetActive());
    }
    data().SetDatasetText(description("FILES"));
    // The field is called ItemSize. The setter takes the wrong name without complaint, and
    // activation refuses it.
    data().SetSortOrder("Size");
    EXPECT_EQ(errorOf([&] { data().ActivateDataset(); }), "WZR-00100: Invalid sort order.");
    EXPECT_FALSE(data().IsDatasetActive());
    // With a valid order again, the missing folder is what the next activation fails on.
    data().SetSortOrder("");

    const QString missing = dir.filePath("nowhere");
    useSource(rdstFileSystem, missing);
    EXPECT_EQ(errorOf([&] { data().ActivateDataset(); }), "WZR-00002: Folder does not exist:\r\n" + missing);
    EXPECT_FALSE(data().IsDatasetActive());
}

// --- text files and lists ---------------------------------------------------

class TextFileSourceTest : public DataOptionsTest {
protected:
    void SetUp() override
    {
        DataOptionsTest::SetUp();
        file = dir.filePath("lines.txt");
        QFile out(file);
        // Opened without the text flag, so the bytes and line breaks reach the file exactly as
        // written.
        out.open(QIODevice::WriteOnly);
        // UTF-8 without a mark, CR LF breaks.
        out.write("pear\r\nApple\r\nbanana\r\n\xc3\x84pfel\r\napple\r\n");
        out.close();
        useSource(rdstTextFile, file);
    }
    QString file;
};

TEST_F(TextFileSourceTest, SortedWalkedAndRead)
{
    struct Case {
        const char *sortOrder;
        QStringList lines;
    };
    // An empty order keeps the lines as they stand in the file. Äpfel sorts after pear and not
    // beside Apple, so no language rules are at work. Descending is the exact mirror of ascending,
    // even for Apple and apple, and both the field name and the direction word may be in any case.
    const QList<Case> cases = {
        {"", {"pear", "Apple", "banana", "Äpfel", "apple"}},
        {"ListItem", {"Apple", "apple", "banana", "pear", "Äpfel"}},
        {"listitem DESC", {"Äpfel", "pear", "banana", "apple", "Apple"}},
        {"ListItem descending", {"Äpfel", "pear", "banana", "apple", "Apple"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sortOrder);
        data().SetSortOrder(QString::fromLatin1(c.sortOrder));
        data().DeactivateDataset();
        data().ActivateDataset();
        EXPECT_EQ(walk("ListItem"), c.lines);
    }
    // DatasetLast stops on record 5, not behind it, so end of data is not yet reported. The last
    // case sorted downwards, which leaves Apple there.
    data().DatasetLast();
    EXPECT_EQ(report.RecNo(), 5);
    EXPECT_FALSE(data().IsDatasetEof());
    EXPECT_EQ(data().DatasetFieldStringVal("LISTITEM"), "Apple");
    // Reading a field the source does not have gives an empty string and no error.
    EXPECT_EQ(data().DatasetFieldStringVal("Other"), "");

    data().SetSortOrder("Name");
    data().DeactivateDataset();
    EXPECT_EQ(errorOf([&] { data().ActivateDataset(); }), "WZR-00100: Invalid sort order.");
    EXPECT_FALSE(data().IsDatasetActive());
}

TEST_F(TextFileSourceTest, FilterKeepsTheTrueRowsInOrder)
{
    data().SetFilter("ListItem <> 'pear'");
    const QString filter = "ListItem <> 'pear'";
    // The fake evaluator answers by the record number the filter walks on.
    QStringList answers = {"FALSE", "true", "TRUE", "no", "True"};
    // Ignores the expression and looks only at the report's record number, so the test shows that
    // the filter moves the report's cursor while it evaluates. Records count from 1, hence the
    // minus one.
    struct ByRecord : IwzReportExpressions {
        TWZReport *report;
        QStringList *answers;
        QString ExpressionValue(const QString &, TComponent *) override
        {
            return answers->value(report->RecNo() - 1);
        }
        long double ParseCondition(const QString &, TComponent *) override { return 0; }
    } byRecord;
    byRecord.report = &report;
    byRecord.answers = &answers;
    // Takes the place of the scripted evaluator from SetUp, and has to be in place before
    // activation runs the filter.
    report.SetExpressions(&byRecord);
    data().ActivateDataset();
    EXPECT_EQ(data().DataList()->ToStringList(), (QStringList{"Apple", "banana", "apple"}));
    // The filter has gone through all five lines and stopped one past the last.
    EXPECT_EQ(report.RecNo(), 6);

    // A second activation keeps what the first one made.
    answers = {"FALSE", "FALSE", "FALSE"};
    data().ActivateDataset();
    EXPECT_EQ(data().DataList()->Count(), 3);

    data().DeactivateDataset();
    data().SetFilter("1 = 1");
    // The condition is accepted by the setter and rejected on activation, which leaves the dataset
    // inactive.
    EXPECT_EQ(errorOf([&] { data().ActivateDataset(); }), "WZR-00101: Invalid filter condition.");
    EXPECT_FALSE(data().IsDatasetActive());
}

TEST_F(TextFileSourceTest, ListsFromTheHostAndMissingFiles)
{
    data().SetDataSourceType(rdstList);
    // For this type the lines are put in by the caller, with no file behind them. Activation then
    // sorts them in the same way as lines read from a file.
    data().DataList()->FromStringList({"b", "a", "c"});
    data().SetSortOrder("ListItem");
    data().ActivateDataset();
    EXPECT_EQ(walk("ListItem"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(data().Description(), "(rdstList)");

    const QString missing = dir.filePath("gone.txt");
    data().DeactivateDataset();
    useSource(rdstTextFile, missing);
    EXPECT_EQ(errorOf([&] { data().ActivateDataset(); }), "WZR-00003: File does not exist:\r\n" + missing);
    // A failed activation leaves no data list behind.
    EXPECT_FALSE(data().HasDataList());

    // New connection attributes make a database source again.
    EXPECT_EQ(data().DataSourceType(), rdstTextFile);
    TConnectionAttrs attrs;
    data().SetConnectionAttrs(&attrs);
    EXPECT_EQ(data().DataSourceType(), rdstDB);
    EXPECT_EQ(data().Description(), "(None)");
}

// --- parameters and undo ----------------------------------------------------

TEST_F(DataOptionsTest, ParametersFollowTheQuery)
{
    TwzParamList &params = *data().ParamList();
    // Setting the text builds the parameter list. The type of d comes from the comment behind it;
    // n has none, so it gets the default type, the value 0 and a prompt.
    data().SetDatasetText("select * from t where d > :d /* paramtype=date */ and n = :n");
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params[0]->Name(), "d");
    EXPECT_EQ(params[0]->DataType(), ftDate);
    EXPECT_EQ(params[1]->Name(), "n");
    EXPECT_EQ(params[1]->DataType(), FieldTypeFromSQLType(QString(), ddUnknown));
    EXPECT_EQ(params[1]->Value(), "0");
    EXPECT_TRUE(params[1]->ValuePrompt());
    params[0]->SetValue("2024-01-31");

    // Parameters are matched by name without case, so D takes over the value entered for d, while
    // n is gone with its place in the query.
    data().SetDatasetText("select * from t where d > :D");
    ASSERT_EQ(params.Count(), 1);
    EXPECT_EQ(params[0]->Value(), "2024-01-31");

    {
        // While a report is loading, a new text leaves the parameters alone. The text "items" has
        // none, yet the one from before stays.
        TReportLoadingScope loading(&report);
        data().SetDatasetText("items");
        EXPECT_EQ(params.Count(), 1);
    }
    // Each round starts with one parameter, so a count of 0 shows that it was removed. The update
    // has a parameter marker as well, but gets no entry because it is not a select.
    for (const char *text : {"items", "update t set a = :a"}) {
        data().SetDatasetText("select :x");
        data().SetDatasetText(QString::fromLatin1(text));
        EXPECT_EQ(params.Count(), 0) << text;
    }
}

TEST_F(DataOptionsTest, SettersRecordTheirCommands)
{
    report.LoadBuilder();
    struct Case {
        const char *property;
        QVariant value;
        const char *kind;
    };
    // The two enumerated properties have command kinds of their own, while the plain strings share
    // one and are told apart by the property name in the command's data.
    const QList<Case> cases = {
        {"DataSourceType", "rdstTextFile", "ChangeDataSourceTypeProperty"},
        {"DatasetType", "rdstTable", "ChangeDatasetTypeProperty"},
        {"DatasetText", "select 1", "ChangeStringProperty"},
        {"SortOrder", "a desc", "ChangeStringProperty"},
        {"Filter", "a > 1", "ChangeStringProperty"},
        {"StartCommand", "x", "ChangeStringProperty"},
        {"FinalCommand", "y", "ChangeStringProperty"},
    };
    for (const Case &c : cases) {
        const QString property = QString::fromLatin1(c.property);
        SCOPED_TRACE(c.property);
        // Emptied for each property, so that the size of 1 below proves that one assignment
        // records exactly one command.
        report.UndoRedoManager()->Clear();
        const QVariant before = GetPropValue(&data(), property);
        SetPropValue(&data(), property, c.value);
        EXPECT_EQ(GetPropValue(&data(), property), c.value);
        ASSERT_EQ(report.UndoRedoManager()->UndoList().size(), 1);
        // For the filter this reads
        // Type=ChangeStringProperty;ComponentName=DataOptions;PropertyName=Filter.
        EXPECT_EQ(report.UndoRedoManager()->UndoList().last()->GetData(),
                  QStringLiteral("Type=%1;ComponentName=DataOptions;PropertyName=%2").arg(c.kind, property));
        report.Undo();
        EXPECT_EQ(GetPropValue(&data(), property), before);
        report.Redo();
    }
}

TEST_F(DataOptionsTest, CopiesAndDefaults)
{
    data().SetDatasetText("select * from a where x = :x");
    data().SetSortOrder("x");
    data().SetStartCommand("start");
    TWZReport other;
    // The parameters derived from the text come across along with the text and the other settings.
    other.DataOptions()->Assign(&data());
    EXPECT_EQ(other.DataOptions()->DatasetText(), data().DatasetText());
    EXPECT_EQ(other.DataOptions()->SortOrder(), "x");
    EXPECT_EQ(other.DataOptions()->StartCommand(), "start");
    EXPECT_EQ(other.DataOptions()->ParamList()->Count(), 1);
    // Defaults clear the sort order and the parameters but keep the query text, so afterwards :x
    // is still in the text without an entry in the list.
    data().SetToDefaults();
    EXPECT_EQ(data().SortOrder(), "");
    EXPECT_EQ(data().ParamList()->Count(), 0);
    EXPECT_EQ(data().DatasetText(), "select * from a where x = :x");
}

// --- SQLite -----------------------------------------------------------------

class SQLiteSourceTest : public DataOptionsTest {
protected:
    void SetUp() override
    {
        DataOptionsTest::SetUp();
        path = dir.filePath("data.sqlite");
        {
            // A named connection leaves Qt's default one alone. The inner block ends the life of
            // db and q before removeDatabase, which Qt requires, as a connection must not be
            // removed while objects still use it.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "report-data-fixture");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("create table t(a integer, b text)"));
            ASSERT_TRUE(q.exec("insert into t values (1, 'x'), (2, 'y'), (3, 'x'), (4, 'z')"));
            db.close();
        }
        QSqlDatabase::removeDatabase("report-data-fixture");
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprDatabase, path);
        // No source type is set, because the attributes alone make this a database source.
        data().SetConnectionAttrs(&attrs);
    }
    QString path;
};

TEST_F(SQLiteSourceTest, QueriesSortAndFilterOnTheServerAndTheClient)
{
    data().SetDatasetText("select a, b from t");
    QString error;
    ASSERT_TRUE(data().OpenDataset(error)) << error.toStdString();
    data().SetSortOrder("b desc; a");
    data().ApplySortOrder();
    // Sorting rewrites the SQL of the open dataset, with the semicolon turned into a comma.
    EXPECT_EQ(GetDatasetSQLText(data().Dataset()), BuildSortedSQL("select a, b from t", "b desc, a"));
    data().ActivateDataset();
    QStringList order;
    // A database source stands on its first row after DatasetFirst, so the loop reads before it
    // moves. By b descending and then a, the rows z, y, x, x give 4, 2, 1, 3.
    for (data().DatasetFirst(); !data().IsDatasetEof(); data().DatasetNext())
        order << data().DatasetFieldStringVal("A");
    EXPECT_EQ(order, (QStringList{"4", "2", "1", "3"}));

    data().SetFilter("b = 'x'");
    data().ApplyFilter();
    // Applying a filter also sets this mark on the report.
    EXPECT_TRUE(report.RemoveFilterOnUnload());
    order.clear();
    // The name b is passed in double quotes here and still finds the field.
    for (data().DatasetFirst(); !data().IsDatasetEof(); data().DatasetNext())
        order << data().DatasetFieldStringVal("a") + data().DatasetFieldStringVal("\"b\"");
    EXPECT_EQ(order, (QStringList{"1x", "3x"}));
    EXPECT_FALSE(data().DatasetFieldUnknown("B"));
    EXPECT_EQ(data().DatasetFieldDataType("a"), data().Dataset()->FieldDefs()[0].DataType);

    data().SetFilter("b = = 'x'");
    // Only the fixed start of the message is compared; the text after it is left open.
    EXPECT_TRUE(errorOf([&] { data().ApplyFilter(); }).startsWith("WZR-01001: Filter error:\r\n"));
    data().SetSortOrder("a desc, nosuchcolumn");
    EXPECT_TRUE(errorOf([&] { data().ApplySortOrder(); }).startsWith("WZR-01000: Sort error:\r\n"));
}

TEST_F(SQLiteSourceTest, ParametersAreBoundAndFailuresComeBackAsText)
{
    data().SetDatasetText("select a from t where a > :lim /* paramtype=integer */");
    // The value can be set only after the text, which creates the parameter. It is given as text
    // and bound as an integer, so a > 2 leaves 3 and 4.
    data().ParamList()->GetParam(0)->SetValue("2");
    QString error;
    ASSERT_TRUE(data().OpenDataset(error)) << error.toStdString();
    QStringList values;
    for (data().DatasetFirst(); !data().IsDatasetEof(); data().DatasetNext())
        values << data().DatasetFieldStringVal("a");
    EXPECT_EQ(values, (QStringList{"3", "4"}));
    EXPECT_TRUE(data().DatabaseSQLBased());

    // A report of its own keeps the failing query apart from the dataset already open. The missing
    // table shows as a false result with a text, not as an exception.
    TWZReport other;
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprDatabase, path);
    other.DataOptions()->SetConnectionAttrs(&attrs);
    other.DataOptions()->SetDatasetText("select * from missing_table");
    EXPECT_FALSE(other.DataOptions()->OpenDataset(error));
    EXPECT_FALSE(error.isEmpty());
}

// A connection the options opened for themselves is closed when they let
// it go for another one, not left open until the report is freed.
TEST_F(SQLiteSourceTest, AConnectionOfTheirOwnIsClosedWhenReplaced)
{
    data().SetDatasetText("select a from t");
    QString error;
    ASSERT_TRUE(data().OpenDataset(error)) << error.toStdString();
    // A QPointer becomes null when its object is deleted, so the checks further down can tell a
    // closed connection from a freed one.
    QPointer<TSQLConnection> own = qobject_cast<TSQLConnection *>(data().DBObj());
    ASSERT_TRUE(own);
    ASSERT_TRUE(own->Connected());

    QObject *next = nullptr;
    QString user, password, name;
    int index = -1;
    ASSERT_TRUE(data().Connect(nullptr, next, false, {}, {}, {}, nullptr, nullptr, false, true, false, user,
                               password, index, name, error))
        << error.toStdString();
    // The old connection object still exists at this point and is merely closed. This is checked
    // first because the next line dereferences it.
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->Connected());
    EXPECT_NE(data().DBObj(), own.data());
}

} // namespace
