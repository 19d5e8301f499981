/*
 * Runs the free helper functions of the report engine against tables of inputs and expected
 * results: field type guesses, names for variables and objects, file system fields, SQL sorting,
 * property text and old version numbers. Each loop streams the input into the failure message, so
 * a failing row can be told from its neighbours. The tests build their own lists and components;
 * the process-wide format settings are the one shared state, and the date test checks that they
 * come through unchanged.
 */
#include "wzreport/engine/wzReportHelpers.h"

#include "platform/classes/Component.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace tabulix;

TEST(ReportHelpersTest, GuessExpressionFieldType)
{
    TStringList variables;
    variables.Add("TOTAL=0");
    // A name standing alone keeps its exact type, so date is ftDate and page_count is ftInteger.
    // Inside a longer expression the type widens: date + 1 becomes ftDateTime and page_number + 1
    // becomes ftFloat. Two different known names give ftString, yet dataset_sum used twice stays
    // ftFloat.
    const struct {
        const char *text;
        TFieldType expected;
    } cases[] = {
        {"", ftString},
        {"   ", ftString},
        {"page_count", ftInteger},
        {" Record_Number ", ftInteger},
        {"date_time", ftDateTime},
        {"Date", ftDate},
        {"time", ftTime},
        {"date + 1", ftDateTime},
        {"add_date_time(date, 1, 'd')", ftString}, // two known names
        {"file_created('a.txt')", ftDateTime},
        {"date_time_diff(a, b)", ftFloat},
        {"page_number + 1", ftFloat},
        {"5", ftFloat},
        {"2.5 * x", ftFloat},
        {"'date'", ftString},
        {"'5'", ftString},
        {"dataset_sum('ds', 'a') + dataset_sum('ds', 'b')", ftFloat},
        {"date + page_count", ftString},
        {"upper('x')", ftString},
        {"x + 1", ftString},
        {"date + variables_total", ftString}, // the variable is a known name
        {"date + variables_other", ftDateTime},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GuessExpressionFieldType(QString::fromUtf8(c.text), &variables), c.expected) << c.text;
    // Without a list, variables_total is just an unknown word, so date alone decides the type;
    // with the list the same text gave ftString.
    EXPECT_EQ(GuessExpressionFieldType("date + variables_total", nullptr), ftDateTime);
}

TEST(ReportHelpersTest, VariableNames)
{
    TStringList variables;
    variables.Add("TOTAL=0");
    variables.Add("TOTAL1=1");
    // Names are compared trimmed, without the VARIABLES. prefix and in any case, so
    // VARIABLES.total1 clashes with TOTAL1 while total2 is free. The prefix with nothing after it
    // counts as an empty name.
    const struct {
        const char *name;
        bool valid;
    } cases[] = {{"VARIABLES.total2", true}, {" sum ", true}, {"VARIABLES.total1", false}, {"Total", false},
                 {"1total", false},          {"my total", false}, {"a_b", false},           {"", false},
                 {"VARIABLES.", false},      {"\u00C4pfel", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsValidNewVariableName(QString::fromUtf8(c.name), variables), c.valid) << c.name;
    EXPECT_EQ(MakeUniqueVariableName("TOTAL", variables), "TOTAL2");
    // SUM itself is free, but a number is still appended, starting at 1; TOTAL had to go on to 2
    // because TOTAL1 exists.
    EXPECT_EQ(MakeUniqueVariableName("SUM", variables), "SUM1");
}

TEST(ReportHelpersTest, UniqueObjectNames)
{
    // Entries must be in upper case, because the lambda below upper-cases the candidate before
    // looking it up.
    const QSet<QString> used = {"LABEL1", "LABEL2", "ORDERDATE", "LABEL_AMOUNT", "LABEL_AMOUNT1"};
    const TNameUsedFunc nameUsed = [&](const QString &n) { return used.contains(n.toUpper()); };
    // Mode 0 numbers the stem, mode 1 uses the cleaned text and mode 2 joins stem and text with an
    // underscore. Unusable text falls back to the numbered stem, where Label1 and Label2 are
    // taken, hence Label3. Usable text gets a number only on a clash: Label_Amount and
    // Label_Amount1 exist, so Amount ends as Label_Amount2.
    const struct {
        int mode;
        const char *stem, *text, *expected;
    } cases[] = {
        {0, "Label", "", "Label3"},
        {0, "My Label!", "", "MyLabel1"},
        {1, "Label", "Order Date", "OrderDate1"},
        {1, "Label", "Customer Name", "CustomerName"},
        {1, "Label", "\u0416", "Label3"},       // nothing left of the text
        {1, "Label", "_id", "Label3"},          // begins with "_"
        {1, "Label", "2nd", "Label3"},          // begins with a digit
        {1, "Label", "\u0416\u0416\u0416ab", "Label3"}, // more than half removed
        {1, "Label", "\u0416\u0416ab", "ab"},   // exactly half is still fine
        {2, "Label", "Amount", "Label_Amount2"},
        {2, "Label", "Net Amount", "Label_NetAmount"},
        {2, "Label", "x", "Label3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MakeUniqueObjectName(nameUsed, c.mode, QString::fromUtf8(c.stem), QString::fromUtf8(c.text)),
                  c.expected)
            << c.mode << " " << c.text;
    EXPECT_EQ(MakeUniqueObjectName([](const QString &) { return false; }, 1, "Label", "Order Date"), "OrderDate");
    EXPECT_EQ(CleanIdentifier("a-b_c 1\u00E9"), "ab_c1");
}

TEST(ReportHelpersTest, FileSystemFields)
{
    TStringList list;
    // Must be gone after the call: the helper replaces the content of the list instead of adding
    // to it.
    list.Add("stale");
    GetFileSystemFieldNames(list, rdstFileSystem);
    EXPECT_EQ(list.CommaText(),
              "FileFolderMark,FullPath,ItemSize,ItemLastModified,ItemCreated,ItemLastAccessed,ItemName,ItemType");
    GetFileSystemFieldNames(list, rdstList);
    EXPECT_EQ(list.CommaText(), "ListItem");
    GetFileSystemFieldNames(list, rdstDB);
    EXPECT_EQ(list.Count(), 0);
    GetLegacyFileSystemFieldNames(list, dstTextFile);
    EXPECT_EQ(list.CommaText(), "ListItem");
    GetLegacyFileSystemFieldNames(list, dstFolderAndFile);
    EXPECT_EQ(list.Count(), 8);

    // The type depends on the source as well as the name: ItemSize is an integer for
    // rdstFileSystem and a string for rdstList, with size 20 in both. A database source has no
    // such fields and answers ftUnknown and -1.
    const struct {
        const char *name;
        TwzReportDataSourceType type;
        TFieldType dataType;
        int size;
    } cases[] = {{"FileFolderMark", rdstFileSystem, ftInteger, 255}, {"itemsize", rdstFileSystem, ftInteger, 20},
                 {"ITEMCREATED", rdstFileSystem, ftDateTime, 20},    {"ItemType", rdstFileSystem, ftString, 20},
                 {"FullPath", rdstFileSystem, ftString, 255},        {"ListItem", rdstTextFile, ftString, 255},
                 {"ItemSize", rdstList, ftString, 20},               {"ItemSize", rdstDB, ftUnknown, -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(FileSystemFieldDataType(c.name, c.type), c.dataType) << c.name;
        EXPECT_EQ(FileSystemFieldSize(c.name, c.type), c.size) << c.name;
    }
    for (TWZDataSourceType db : {dstADO, dstFireDAC, dstInterbase, dstBDE}) {
        EXPECT_EQ(LegacyFileSystemFieldDataType("ItemSize", db), ftUnknown);
        EXPECT_EQ(LegacyFileSystemFieldSize("ItemSize", db), -1);
    }
    EXPECT_EQ(LegacyFileSystemFieldDataType("ItemLastModified", dstFolderAndFile), ftDateTime);

    const QString text = GetDefaultDatasetText(rdstFileSystem);
    EXPECT_TRUE(text.startsWith("<Dataset>\r\n  <Source>FILES_AND_FOLDERS</Source>\r\n  <Options>\r\n"));
    EXPECT_TRUE(text.endsWith("<IncludeSubFolders>0</IncludeSubFolders>\r\n  </Options>\r\n</Dataset>"));
    // Nine breaks make ten lines, with none after the closing tag. The checks above fix the first
    // three and the last three.
    EXPECT_EQ(text.count("\r\n"), 9);
    EXPECT_EQ(GetDefaultDatasetText(rdstTextFile), "");
}

TEST(ReportHelpersTest, SortedSQL)
{
    // An existing order by is replaced, or just removed when the new order is blank. The words
    // inside the quoted literal are data; cutting there would destroy the condition.
    const struct {
        const char *sql, *order, *expected;
    } cases[] = {
        {"select a, b from t order by a", "b desc", "select a, b from t\r\norder by b desc"},
        {"select a from t\r\n", "a", "select a from t\r\norder by a"},
        {"  select a from t order by a  ", "  ", "select a from t"},
        {"select a from t where x = 'order by' ", "a", "select a from t where x = 'order by'\r\norder by a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildSortedSQL(c.sql, c.order), c.expected) << c.sql;
}

TEST(ReportHelpersTest, ErrorPrefixAndPropertyValues)
{
    TComponent report(nullptr);
    TComponent label(nullptr);
    label.SetName("Label1");
    TComponent unnamed(nullptr);
    EXPECT_EQ(PrefixErrorWithObjectName("bad", &label, &report), "Label1:\r\nbad");
    // The report has no name yet, so a fixed text stands in for it. Naming it has to wait until
    // after this check.
    EXPECT_EQ(PrefixErrorWithObjectName("bad", &report, &report), "Report.Grouping Expression:\r\nbad");
    EXPECT_EQ(PrefixErrorWithObjectName("bad", &unnamed, &report), "bad");
    EXPECT_EQ(PrefixErrorWithObjectName("bad", nullptr, &report), "bad");
    report.SetName("Sales");
    EXPECT_EQ(PrefixErrorWithObjectName("bad", &report, &report), "Sales:\r\nbad");

    // Quotes and blanks around the value are stripped, and either kind of line end closes it. A
    // value that runs to the end of the text without one gives an empty string.
    const struct {
        const char *text, *name, *expected;
    } cases[] = {
        {"object R: TWZReport\r\n  EngineVersion = '4.0.2.1'\r\n  Left = 1\r\n", "EngineVersion", "4.0.2.1"},
        {"object R: TWZReport\n  engineversion=  3.1  \nend\n", "EngineVersion", "3.1"},
        {"  EngineVersion = '4.0.2.1'", "EngineVersion", ""},       // no line end
        {"  EngineVersion : 4\n", "EngineVersion", ""},             // no "="
        {"  EngineVersion =\n  Left = 1\n", "EngineVersion", ""},   // nothing before the line end
        {"  Caption = 'a'\n", "EngineVersion", ""},
        {"  Left = 10\r\n  Top = 2\r\n", "LEFT", "10"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractPropertyValue(c.text, c.name), c.expected) << c.text;
}

TEST(ReportHelpersTest, UkrainianMonthNamesReachOnlyThatCall)
{
    const TDateTime value = EncodeDate(2024, 3, 8);
    // Index 2 is March, since the array starts at 0.
    const QString before = DefaultFormatSettings().LongMonthNames[2];
    // The tag matches in any letter case, may stand at either end of the format and does not reach
    // the output.
    EXPECT_EQ(FormatDateTimeUkrainian("{uk-UA}d mmmm yyyy", value), QString::fromUtf8("8 березня 2024"));
    EXPECT_EQ(FormatDateTimeUkrainian("d MMMM{UK-ua}", EncodeDate(2024, 11, 1)), QString::fromUtf8("1 листопада"));
    EXPECT_EQ(DefaultFormatSettings().LongMonthNames[2], before);
}

TEST(ReportHelpersTest, LegacyConversions)
{
    // A leading 1 is dropped together with the dots, and the rows show no more than two digits of
    // the rest: 1.5.3 gives 53, 1.12.3 gives 12. Version 2.0.1 passes unchanged.
    const struct {
        const char *version, *expected;
    } versions[] = {{"1.5.3", "53"}, {"1.5", "5"}, {"1.12.3", "12"}, {"2.0.1", "2.0.1"}, {"", ""}, {"1.", ""}};
    for (const auto &v : versions)
        EXPECT_EQ(LegacyReportVersionFromEngineVersion(v.version), v.expected) << v.version;

    const std::pair<TWZDataSourceType, TDbEngine> engines[] = {
        {dstADO, grwADO}, {dstFireDAC, grwFireDAC}, {dstInterbase, grwIB}, {dstBDE, grwBDE},
        {dstFolderAndFile, grwFileSystem}, {dstTextFile, grwUnknown}, {dstList, grwUnknown}};
    for (const auto &[type, engine] : engines)
        EXPECT_EQ(LegacyDataSourceTypeToDbEngine(type), engine) << type;
}
