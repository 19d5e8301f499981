/*
 * Evaluates report expressions over a small SQLite table and compares the results, or the exact
 * error texts, with what is expected. SetUp fills the database with the sqlite3 program and
 * creates the object Box1; a test then usually opens a query, moves to a record and goes through
 * eval, evalError or tryEval, which hand the expression to the report with Box1 as context.
 * Aggregates need more: their calls must stand in a property of some report object, be listed and
 * set up, and then be filled record by record before an expression can read them. Further tests
 * cover variables, conditions, parameters, text file sources and check boxes.
 */
#include "ReportTestSupport.h"

#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/os/Environment.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportFunctions.h"

#include <QBuffer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace tabulix;
using namespace tabulix::test;

// Stands in the global namespace, where QString lives, because GoogleTest finds PrintTo through
// its argument's namespace; inside the unnamed namespace it would not be found that way. Failures
// then show the text itself.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A report over a SQLite table, with an object "Box1" on the data band that
// gives expressions their context.
class ReportExpressionsTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        path = dir.filePath("data.sqlite");
        // The layout matters to the tests below: record 2 is null in amount, born, flag and data,
        // and groups a, b and c hold two, two and one records.
        sqlite(R"(
            create table t(id integer, grp text, name text, amount real, born date, flag boolean, data blob);
            insert into t values (1, 'a', 'Ann', 10.5, '2023-03-15', 1, x'0aff');
            insert into t values (2, 'a', 'Bob', null, null, null, null);
            insert into t values (3, 'b', 'Cid', 4, '2021-01-02', 0, x'00');
            insert into t values (4, 'b', 'Dan', -2.25, '2022-07-30', 1, x'41');
            insert into t values (5, 'c', 'Eve', 7, '2020-12-31', 0, x'42');
        )");
        box = new TWZTestBox(report.Bands[4]);
        box->SetName(QStringLiteral("Box1"));
    }

    // Runs a script with the sqlite3 program; its output.
    QString sqlite(const QString &script)
    {
        const ProgramRun run = runWithTimeLimit(QStringLiteral("sqlite3"), {path}, 30000, script.toUtf8());
        // An ASSERT needs a function returning void, so a failed run is recorded here and whatever
        // was output is still returned. Trimming removes the final line break, so the result can
        // be compared directly with an expression's value.
        EXPECT_TRUE(run.succeeded()) << run.err.toStdString();
        return QString::fromUtf8(run.out).trimmed();
    }

    // The connection and the SQL text must be set before opening, and the dataset activated before
    // it is positioned. A failing ASSERT leaves this function but not the test that called it.
    void openQuery(const QString &sql)
    {
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprDatabase, path);
        data().SetConnectionAttrs(&attrs);
        data().SetDatasetText(sql);
        QString error;
        ASSERT_TRUE(data().OpenDataset(error)) << error.toStdString();
        data().ActivateDataset();
        data().DatasetFirst();
    }
    // Moves to the record with that 1-based position.
    void moveTo(int record)
    {
        // Starting from the first record makes the result independent of the current position, so
        // cases may visit records in any order. Record 1 takes no step and record 3 takes two;
        // whether the record exists is not checked.
        data().DatasetFirst();
        for (int i = 1; i < record; ++i)
            data().DatasetNext();
    }

    TwzReportDataOptions &data() { return *report.DataOptions(); }
    QString eval(const QString &expression) { return report.ExpressionValue(expression, box); }
    QString evalError(const QString &expression)
    {
        return errorOf([&] { eval(expression); });
    }
    // The value, or the message of the failure.
    QString tryEval(const QString &expression)
    {
        // An empty message is taken as success. Returning the message in place of the value lets a
        // table of cases run on after a failure and shows the reason in the mismatch.
        QString value;
        const QString error = errorOf([&] { value = eval(expression); });
        return error.isEmpty() ? value : error;
    }

    // Declaration order matters: the two environment variables take their values from dir, and the
    // report is built after they are set. Destruction runs the other way, so the report goes first
    // and the directory last.
    QTemporaryDir dir;
    ScopedEnvironmentVariable home{QStringLiteral("HOME"), dir.path()};
    ScopedEnvironmentVariable config{QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config")};
    QString path;
    TWZReport report;
    TWZTestBox *box = nullptr;
};

TEST_F(ReportExpressionsTest, FieldFunctionsReadTheCurrentRecordByNamePositionAndIdentifier)
{
    openQuery("select id, name, amount, born, flag, data from t order by id");
    struct Case {
        int record;
        const char *expression;
        const char *value;
    };
    // Positions count from one, so field 2 is name, and field names match in any letter case. A
    // null flag reads as blank, not as False. Pass 2 has a value at once because no double pass
    // was asked for. A numeric replacement for a date counts days from 1899-12-30, so 1 becomes
    // 1899-12-31.
    const Case cases[] = {
        {1, "dataset_field_val(1, 'name')", "Ann"},
        {1, "dataset_field_val(1, 2)", "Ann"},
        {1, "dataset_field_val(1, Name)", "Ann"},
        {1, "dataset_field_val(2, 'AMOUNT') * 2", "21"},
        {1, "dataset_field_val(1, 'flag')", "True"},
        {3, "dataset_field_val(1, 'flag')", "False"},
        {2, "dataset_field_val(1, 'flag')", ""},
        {1, "dataset_field_hex_val(1, 'data')", "0x0AFF"},
        {2, "dataset_field_hex_val(1, 'data')", ""},
        {2, "dataset_field_is_null(1, 'amount')", "True"},
        {1, "dataset_field_is_null(1, amount)", "False"},
        {1, "dataset_field_exists(1, 'nosuch')", "False"},
        {1, "dataset_field_exists(1, Born)", "True"},
        {2, "dataset_nvl(1, 'amount', 3) + 1", "4"},
        {2, "dataset_nvl(1, 'name', 'x')", "Bob"},
        {2, "dataset_nvl(1, 'flag', 'TRUE')", "True"},
        {1, "format_date_time(dataset_field_val(1, 'born'), 'yyyy-mm-dd')", "2023-03-15"},
        {1, "format_date_time(dataset_nvl(1, 'born', 0), 'yyyy-mm-dd')", "2023-03-15"},
        {2, "format_date_time(dataset_nvl(1, 'born', 1), 'yyyy-mm-dd')", "1899-12-31"},
    };
    for (const Case &c : cases) {
        moveTo(c.record);
        EXPECT_EQ(tryEval(QString::fromLatin1(c.expression)).toStdString(), c.value) << c.expression;
    }

    // A null date takes its replacement read in the current date format.
    moveTo(2);
    ScopedFormatSettings settings;
    // The pattern and the separator are changed together, since the text 15.03.2023 has to fit
    // both.
    settings->ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    settings->DateSeparator = u'.';
    // Formatting the result proves that the text was read as a date with the day first: 15.03.2023
    // comes out as 2023-03-15.
    EXPECT_EQ(tryEval("format_date_time(dataset_nvl(1, 'born', '15.03.2023'), 'yyyy-mm-dd')"), "2023-03-15");
    EXPECT_EQ(tryEval("dataset_nvl(1, 'born', '15.03.2023')"), "15.03.2023");
}

TEST_F(ReportExpressionsTest, FieldFunctionErrorsNameTheObjectAndTheFunctionAsWritten)
{
    openQuery("select id, name, flag from t order by id");
    // Record 2 has a null flag, so dataset_nvl has to use its replacement 'maybe', which is no
    // boolean, and fails.
    moveTo(2);
    const QString prefix = QStringLiteral("Box1:\r\n");
    struct Case {
        const char *expression;
        const char *message;
    };
    // The message repeats the function name in the letter case of the call. An unquoted name that
    // is no field gives a type mismatch, while the same name in quotes gives the unknown field
    // error. Level -2 lies below -1, the page level. dataset_sum is called here without
    // SetupStatistics having run.
    const Case cases[] = {
        {"Dataset_Row_Number(1, -2)", "CalcErr-00008: Invalid group level in 'Dataset_Row_Number' function."},
        {"dataset_row_number(1, 1.5)", "CalcErr-00001: Type mismatch in 'dataset_row_number' function."},
        {"dataset_field_val('1', 'name')", "CalcErr-00001: Type mismatch in 'dataset_field_val' function."},
        {"dataset_field_val(1, nosuch)", "CalcErr-00001: Type mismatch in 'dataset_field_val' function."},
        {"dataset_field_exists(1, 2)", "CalcErr-00001: Type mismatch in 'dataset_field_exists' function."},
        {"dataset_field_val(1, 'nosuch')", "CalcErr-00012: Unknown field 'nosuch'."},
        {"dataset_field_val(1, '')", "CalcErr-00009: Field or parameter name cannot be blank."},
        {"dataset_nvl(1, 'flag', 'maybe')", "CalcErr-00001: Type mismatch in 'dataset_nvl' function."},
        {"dataset_sum(1, 0, 'id')", "CalcErr-00010: Unknown error."},
        {"max(max(1", "CalcErr-00023: Parentheses not balanced."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(evalError(QString::fromLatin1(c.expression)).toStdString(),
                  QString(prefix + QString::fromLatin1(c.message)).toStdString());

    // Without an object, the bare message; for the unnamed report, where
    // grouping expressions are evaluated, its own prefix.
    EXPECT_EQ(errorOf([&] { report.ExpressionValue("dataset_field_val(1, 'nosuch')", nullptr); }),
              "CalcErr-00012: Unknown field 'nosuch'.");
    EXPECT_EQ(errorOf([&] { report.ExpressionValue("dataset_field_val(1, 'nosuch')", &report); }),
              "Report.Grouping Expression:\r\nCalcErr-00012: Unknown field 'nosuch'.");
}

TEST_F(ReportExpressionsTest, PassSelectorOutsideOneAndTwoCancelsAndPassTwoWaitsForTheFinalPass)
{
    openQuery("select id from t");
    // The test calls Parse on the calculator directly, because cancel is an output of Parse that
    // ExpressionValue does not hand back. The calculator therefore has to exist beforehand.
    report.EnsureCalculator();
    bool cancel = false;
    quint16 kind = 0;
    report.Calculator()->Parse("dataset_sum(3, 0, 'X')", false, cancel, kind);
    EXPECT_TRUE(cancel);

    report.SetPageCount(3);
    report.SetDoublePass(true);
    for (const char *expression : {"page_count", "dataset_field_val(2, 'id')"}) {
        // Reset for each expression; a true left over from the previous one would make the check
        // below pass without proving anything.
        cancel = false;
        report.Calculator()->Parse(QString::fromLatin1(expression), false, cancel, kind);
        EXPECT_TRUE(cancel) << expression;
    }
    // The same two expressions now have values: the page count set above, and the id of the first
    // record.
    report.SetFinalPass(true);
    EXPECT_EQ(eval("page_count"), "3");
    EXPECT_EQ(eval("dataset_field_val(2, 'id')"), "1");
}

TEST_F(ReportExpressionsTest, RecordGroupPageAndReportValues)
{
    // The counters get different numbers so that a result shows which one was read: 7 for the
    // whole report, 2 for the page, and 3 for the records of group level 1.
    report.SetRecNo(7);
    report.SetPageRecNo(2);
    report.SetGroupRecNo(1, 3);
    report.SetGroupNumber(1, 4);
    report.SetCurrentPage(5);
    report.ReportOptions()->SetDescription("Sales 'Q1'");
    report.ReportOptions()->SetAuthor("Ann");
    report.SetTemplateFileName("/tmp/x.wzr");
    report.PageOptions()->PageH = 1123;
    auto *band = new TWZTestBox(report.Bands[0]);
    band->SetName("DataBand");
    // The tag tells this object apart from Bands[4], which the listing test below also reports
    // under the name DataBand.
    band->SetTag(42);
    struct Case {
        const char *expression;
        const char *value;
    };
    // Level -1 means the page, 0 the whole report and 1 the first grouping, so
    // dataset_group_number gives the page number 5 at level -1. The sum 1128 is page 5 plus height
    // 1123. In internal_property a space after the dot is accepted, but one before it makes the
    // result blank, as does the name of an object that does not exist.
    const Case cases[] = {
        {"dataset_row_number(1, -1)", "2"},
        {"dataset_row_number(1, 0)", "7"},
        {"dataset_row_number(1, 1)", "3"},
        {"dataset_group_number(1, -1)", "5"},
        {"dataset_group_number(1, 1)", "4"},
        {"dataset_group_number(1, 0)", "1"},
        {"page_number + page_height", "1128"},
        {"report_description", "Sales 'Q1'"},
        {"internal_property('report.Description') = report_description", "True"},
        {"internal_property(' Report . Author ')", ""},
        {"internal_property('Report.Author')", "Ann"},
        {"internal_property('Author')", "Ann"},
        {"internal_property('page.ColumnCount')", "1"},
        {"internal_property('report.TrimTrailingSpaces')", "True"},
        {"internal_property('report.Format')", "rfText"},
        {"internal_property('DataBand.Tag')", "42"},
        {"internal_property('databand. tag')", "42"},
        {"internal_property('databand . tag')", ""},
        {"internal_property('PageHeaderBand.Tag')", ""},
        {"internal_property('Nobody.Tag')", ""},
        {"report_file_name", "/tmp/x.wzr"},
        // Without an open data source the field functions have no value.
        {"dataset_field_is_null(1, 'a')", "False"},
        {"dataset_field_val(1, 'a') + 'x'", "x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tryEval(QString::fromLatin1(c.expression)).toStdString(), c.value) << c.expression;
}

TEST_F(ReportExpressionsTest, VariableReferencesBecomeFunctionsOfTheCalculatorsTime)
{
    TwzReportReportOptions &options = *report.ReportOptions();
    // Loads the starting values from the variable list. It has to run again whenever the list
    // changes, and before SetVariableValue, or the starting value would replace the one just set.
    const auto startValues = [&] {
        options.CreateVariableValues();
        options.VariableValues()->FromStringList(options.Variables());
    };
    options.SetVariables({"TOTAL=0"});
    startValues();
    options.SetVariableValue("TOTAL", "41");
    // Spaces around the dot are allowed in a reference, and the value is joined as text.
    EXPECT_EQ(tryEval("Variables . Total + '!'"), "41!");
    // The quoted part keeps its dot: text in quotes is not rewritten, though it looks like a
    // reference.
    EXPECT_EQ(tryEval("'VARIABLES.Total' + variables.total"), "VARIABLES.Total41");
    // TOTAL is the one variable known here, so its dot becomes an underscore while the quoted
    // text, the braces and the unknown Other pass through unchanged.
    EXPECT_EQ(RewriteVariableReferences("VARIABLES.Total + 'é' {c} + VARIABLES.Other", report.ReportOptions()->VariableList()),
              "VARIABLES_Total + 'é' {c} + VARIABLES.Other");
    // Not a variable: left as written for the evaluator to refuse.
    EXPECT_EQ(evalError("VARIABLES.Other + 1").toStdString(),
              "Box1:\r\nCalculation error: 'Other' is not a valid floating point value");

    // A variable added now is a function only once the calculator is new.
    options.SetVariables({"TOTAL=0", "COUNT=0"});
    startValues();
    options.SetVariableValue("COUNT", "5");
    // Until then the name is a bare identifier, which stands for itself.
    EXPECT_EQ(tryEval("VARIABLES.Count").toStdString(), "VARIABLES_Count");
    // Makes the next evaluation start with a new calculator, which knows COUNT. The value 5 set
    // above is not lost by this.
    report.FreeTempResources();
    EXPECT_EQ(eval("VARIABLES.Count"), "5");
    options.FreeVariableValues();
}

TEST_F(ReportExpressionsTest, ConditionsBecomeNumbers)
{
    struct Case {
        const char *condition;
        long double value;
    };
    // Comparisons give 1 or 0, the words true and false count in any letter case, blank text is 0,
    // and a number passes through unchanged. Exact comparison is possible because 2.5 has an exact
    // binary form.
    const Case cases[] = {{"1 < 2", 1}, {"'TRUE'", 1}, {"' '", 0}, {"1 > 2", 0}, {"2.5", 2.5}, {"'False'", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(report.ParseCondition(QString::fromLatin1(c.condition), box), c.value) << c.condition;
    // Text that is neither blank, a truth word nor a number raises an error instead of counting as
    // false.
    EXPECT_EQ(errorOf([&] { report.ParseCondition("'abc'", box); }),
              "Box1:\r\n'abc' is not a valid floating point value");
}

// Walks the records the way page formatting does: records are added to the
// aggregates of every level; a new group resets level 1, every second record
// starts a page.
class StatisticsTest : public ReportExpressionsTest {
protected:
    // Value of each expression at the last record of each group.
    QStringList walk(const QStringList &expressions, int level)
    {
        // The aggregates are collected from the properties of the report's objects, so a test must
        // place its expressions in some object before calling walk.
        TFunctionDescrs calls;
        report.ListReportFunctions(ReportStatisticsFunctionNames(), true, calls, true);
        report.SetupStatistics(calls);
        TWZDBStats &stats = *report.DBStats();
        QStringList values;
        QString group;
        int record = 0;
        for (data().DatasetFirst(); !data().IsDatasetEof(); data().DatasetNext(), ++record) {
            const QString current = data().DatasetFieldStringVal("grp");
            // A change of group shows only on the first record of the next one. The cursor
            // therefore steps back to evaluate on the group's last record, then returns, and this
            // happens before the reset clears the totals of level 1.
            if (current != group) {
                if (!group.isEmpty() && level == 1) {
                    data().DatasetPrev();
                    for (const QString &e : expressions)
                        values << eval(e);
                    data().DatasetNext();
                }
                stats.ResetAll(1, false);
                group = current;
            }
            // Pages begin at records 0, 2 and 4. The reset comes before the fill, so the record
            // that opens a page is counted on it.
            if (record % 2 == 0)
                stats.ResetAll(-1, false);
            for (int l : {0, -1, 1})
                stats.FillAll(report.Calculator(), l, false, false);
        }
        // No later record announces the end of the last group, so it is evaluated here. The loop
        // has run past the end, hence the move back to the last record. At level 0 this is the
        // only evaluation, and for other levels the list stays empty.
        if (level == 1 || level == 0) {
            data().DatasetLast();
            for (const QString &e : expressions)
                values << eval(e);
        }
        return values;
    }
};

TEST_F(StatisticsTest, AggregatesAtEachLevelEqualWhatSqliteComputes)
{
    openQuery("select id, grp, amount, born from t order by id");
    const QStringList expressions = {"dataset_sum(1, 1, 'amount')", "dataset_count(1, 1, amount)",
                                     "dataset_min(1, 1, 'amount')", "dataset_max(1, 1, 'amount')",
                                     "dataset_row_count(1, 1)"};
    // Puts the five calls into one property so that walk finds and registers them; the joined text
    // itself is not evaluated.
    QString labels;
    for (const QString &e : expressions)
        labels += e + QLatin1Char(' ');
    box->SetOnPrint(labels.replace("1, 1", "1, 1"));
    auto *total = new TWZTestBox(report.Bands[7]);
    // Registers the sum and the average at level 0. The sum is written with AMOUNT here and read
    // below as amount, so the letter case of the field does not matter.
    total->SetHighlightCondition("dataset_sum(1, 0, 'AMOUNT') > dataset_avg(1, 0, 'amount')");
    auto *page = new TWZTestBox(&report);
    page->SetOnPrint("dataset_count(1, -1, 'amount') + dataset_row_count(1, -1)");

    const QStringList groups = walk(expressions, 1);
    // Null amounts are left out of the sum, count, minimum and maximum but not out of the row
    // count. Group a gives 10.5|1|10.5|10.5|2 and group b gives 1.75|2|-2.25|4|2.
    const QString expected = sqlite(
        "select printf('%g|%d|%g|%g|%d', coalesce(sum(amount), 0), count(amount), coalesce(min(amount), 0), "
        "coalesce(max(amount), 0), count(*)) from t group by grp order by grp;");
    QStringList got;
    // walk returns a flat list with five values for each group; joining them with bars gives the
    // same lines as the SQL above.
    for (int i = 0; i + 4 < groups.size(); i += 5)
        got << groups.mid(i, 5).join('|');
    EXPECT_EQ(got.join('\n'), expected);

    EXPECT_EQ(eval("dataset_sum(1, 0, 'amount')"), sqlite("select printf('%g', sum(amount)) from t;"));
    // The average divides by the four amounts that are not null, not by the five records: 19.25 /
    // 4 = 4.8125.
    EXPECT_EQ(eval("dataset_avg(1, 0, 'amount')"), sqlite("select printf('%g', avg(amount)) from t;"));
    EXPECT_EQ(eval("dataset_row_count(1, 0)"), "5");
    // The last page holds the fifth record alone.
    EXPECT_EQ(eval("dataset_count(1, -1, 'amount')"), "1");
    EXPECT_EQ(eval("dataset_row_count(1, -1)"), "1");
    // No object uses an aggregate at level 2, so none was registered there; the result is blank,
    // not an error.
    EXPECT_EQ(eval("dataset_sum(1, 2, 'amount')"), "");
}

TEST_F(StatisticsTest, ConditionsAndNestedConditionsRegisterTheirAggregatesFirst)
{
    openQuery("select id, grp, amount from t order by id");
    // Each level of nesting doubles the quotes, giving one, two, four and then eight. Every
    // condition is a string inside the one around it and loses one doubling when it is read.
    box->SetOnPrint("dataset_sum_ex(1, 0, 'amount', 'dataset_count_ex(1, 0, ''id'', ''dataset_row_count_ex(1, 0, "
                    "''''dataset_field_val(1, ''''''''grp'''''''') = ''''''''b'''''''''''') > 0'') > 0')");
    box->SetHighlightCondition("dataset_row_count_ex(1, 1, 'dataset_field_val(1, ''grp'') = ''a''') > 0");

    TFunctionDescrs calls;
    report.ListReportFunctions(ReportStatisticsFunctionNames(), true, calls, true);
    report.SetupStatistics(calls);
    const TWZDBStats &stats = *report.DBStats();
    // An ASSERT, because the entries 0 to 3 are read right after it. Three come from the nested
    // expression and one from the highlight condition.
    ASSERT_EQ(stats.Count(), 4);
    // Innermost first; each points at the aggregate whose condition uses it.
    EXPECT_EQ(stats.Stats(0)->Condition(), "dataset_field_val(1, 'grp') = 'b'");
    EXPECT_EQ(stats.Stats(0)->ParentIndex(), 1);
    EXPECT_EQ(stats.Stats(1)->FieldName(), "id");
    EXPECT_EQ(stats.Stats(1)->ParentIndex(), 2);
    EXPECT_EQ(stats.Stats(2)->FieldName(), "amount");
    // The value -1 marks an aggregate that is not part of another one's condition.
    EXPECT_EQ(stats.Stats(2)->ParentIndex(), -1);
    EXPECT_EQ(stats.Stats(3)->GroupLevel(), 1);

    // The order of the entries counts within a record. At record 3 the row count becomes 1 first,
    // so the count of ids and then the sum already take in that same record.
    for (data().DatasetFirst(); !data().IsDatasetEof(); data().DatasetNext())
        report.DBStats()->FillAll(report.Calculator(), 0, true, false);
    // Records of group b are seen from the third record on: the count
    // condition holds from there, and the sum adds amounts 4, -2.25 and 7.
    EXPECT_EQ(eval("dataset_row_count_ex(1, 0, 'dataset_field_val(1, ''grp'') = ''b''')"), "2");
    // Group b has two records, yet this counts three: the row count stays above zero at record 5,
    // which belongs to group c.
    EXPECT_EQ(eval("dataset_count_ex(1, 0, 'id', 'dataset_row_count_ex(1, 0, ''dataset_field_val(1, ''''grp'''') = "
                   "''''b'''''') > 0')"),
              "3");
    EXPECT_EQ(eval(box->OnPrint()), "8.75");
}

TEST_F(StatisticsTest, AnAverageOverNoRecordFailsWithTheObjectsName)
{
    // The one record selected has a null amount, so the average has a record but no value to
    // divide by.
    openQuery("select id, amount from t where id = 2");
    box->SetOnPrint("dataset_avg(1, 0, 'amount')");
    TFunctionDescrs calls;
    report.ListReportFunctions(ReportStatisticsFunctionNames(), true, calls, true);
    report.SetupStatistics(calls);
    report.DBStats()->FillAll(report.Calculator(), 0, true, false);
    EXPECT_EQ(evalError("dataset_avg(1, 0, 'amount')"),
              "Box1:\r\nCalculation error: Invalid floating point operation");
}

TEST_F(ReportExpressionsTest, ListingFindsTheCallsOfGroupingsBandsObjectsAndPage)
{
    report.ReportOptions()->SetGroupingExpression2("dataset_field_val(1, 'grp')");
    report.Bands[4]->SetOnPrint("page_number");
    box->SetHighlightCondition("dataset_field_val(1, 'flag')");
    // The leading equals sign, with or without a space before it, makes a link an expression. The
    // plain link below also contains the word page_number, yet no call is listed for it.
    box->SetHyperLink(" = 'http://x/' + dataset_field_val(1, 'id')");
    auto *plainLink = new TWZTestBox(&report);
    plainLink->SetHyperLink("http://example.org/?page_number");
    // In mixed text, the parts between triple angle brackets are the expressions, and each is
    // listed as a call of its own.
    plainLink->SetOnPrint("<<<page_number>>> of <<<page_count>>>");

    TFunctionDescrs calls;
    EXPECT_TRUE(report.ListReportFunctions(ReportFunctionNames(), true, calls, true));
    QStringList seen;
    for (const TFunctionDescr &c : calls)
        seen << c.ComponentName + "." + c.PropertyName + ":" + c.FunctionName;
    // The order is fixed: groupings first, then the band, the object on it, and last the object
    // placed directly on the report.
    EXPECT_EQ(seen, (QStringList{"Report.GroupingExpression2:dataset_field_val", "DataBand.OnPrint:page_number",
                                 "Box1.HighlightCondition:dataset_field_val", "Box1.HyperLink:dataset_field_val",
                                 QString("%1.OnPrint:page_number").arg(plainLink->Name()),
                                 QString("%1.OnPrint:page_count").arg(plainLink->Name())}));
    // No property calls query_res, so the listing reports that it found nothing.
    EXPECT_FALSE(report.ListReportFunctions("query_res,", true, calls, true));
}

TEST_F(ReportExpressionsTest, QueryResultRunsOneReadingStatementOnTheReportsConnection)
{
    openQuery("select id from t");
    struct Case {
        const char *expression;
        const char *value;
    };
    // The SQL may itself be computed: id 1 plus 1 selects Bob. A query without rows and a blank
    // statement both give blank, and one closing semicolon still counts as a single statement.
    const Case cases[] = {
        {"query_res(1, 'select count(*) from t') + 1", "6"},
        {"query_res(1, 'select name from t where id = ' + to_string(dataset_field_val(1, 'id') + 1))", "Bob"},
        {"query_res(1, 'select name from t where id = 99')", ""},
        {"query_res(1, '  ')", ""},
        {"query_res(1, 'select 1;')", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tryEval(QString::fromLatin1(c.expression)).toStdString(), c.value) << c.expression;
    EXPECT_EQ(evalError("query_res(1, 5)"), "Box1:\r\nCalcErr-00001: Type mismatch in 'query_res' function.");

    // Values built from data cannot turn the query into something else.
    const QString before = sqlite("select group_concat(id || name, ',') from t;");
    // A with clause can lead into a delete, and a delete with returning yields rows as a select
    // does, so neither the first word nor the presence of rows proves that a statement only reads.
    for (const char *sql : {"select 1; drop table t", "update t set name = ''x''",
                            "with d as (select 1) delete from t", "delete from t returning id"}) {
        const QString error = evalError(QStringLiteral("query_res(1, '%1')").arg(QString::fromLatin1(sql)));
        EXPECT_TRUE(error.startsWith("Box1:\r\nCalculation error: ")) << sql << " " << error.toStdString();
    }
    EXPECT_EQ(sqlite("select group_concat(id || name, ',') from t;"), before);
    // The connection's switch is back as it was afterwards.
    auto *query = qobject_cast<TSQLQuery *>(data().Dataset());
    ASSERT_NE(query, nullptr);
    QSqlQuery queryOnly(query->Connection()->Database());
    ASSERT_TRUE(queryOnly.exec("pragma query_only") && queryOnly.next());
    EXPECT_EQ(queryOnly.value(0).toInt(), 0);
}

TEST_F(ReportExpressionsTest, ParameterValuesOfAParameterisedQuery)
{
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprDatabase, path);
    data().SetConnectionAttrs(&attrs);
    // The comments in the SQL give each parameter its type. The parameters are listed in the order
    // they appear, so index 0 is lim and index 1 is day.
    data().SetDatasetText("select id from t where id > :lim /* paramtype=integer */ and born < :day /* paramtype=date */");
    data().ParamList()->GetParam(0)->SetValue("2");
    data().ParamList()->GetParam(1)->SetValue("2030-01-01");
    // Before the dataset is opened a parameter reads as blank, even though its value has been set.
    EXPECT_EQ(eval("dataset_param_val(1, 'lim')"), "");
    QString error;
    ASSERT_TRUE(data().OpenDataset(error)) << error.toStdString();
    data().ActivateDataset();
    // The value was set as text but is typed as an integer, so adding 1 gives 3.
    EXPECT_EQ(tryEval("dataset_param_val(1, 'lim') + 1"), "3");
    EXPECT_EQ(tryEval("format_date_time(dataset_param_val(1, 'day'), 'yyyy-mm-dd')"), "2030-01-01");
    EXPECT_TRUE(evalError("dataset_param_val(1, 'nosuch')").startsWith("Box1:\r\nCalculation error: "));
    EXPECT_EQ(evalError("dataset_param_val(1, '')"), "Box1:\r\nCalcErr-00009: Field or parameter name cannot be blank.");

    // A table has no statement to take parameters.
    TWZReport tableReport;
    tableReport.DataOptions()->SetConnectionAttrs(&attrs);
    tableReport.DataOptions()->SetDatasetType(rdstTable);
    tableReport.DataOptions()->SetDatasetText("t");
    ASSERT_TRUE(tableReport.DataOptions()->OpenDataset(error)) << error.toStdString();
    tableReport.DataOptions()->ActivateDataset();
    // Evaluated without an object, so the message carries no name in front.
    EXPECT_EQ(errorOf([&] { tableReport.ExpressionValue("dataset_param_val(1, 'lim')", nullptr); }),
              "CalcErr-00011: Dataset is not parameterized.");
}

TEST_F(ReportExpressionsTest, ListAndTextFileSourcesFilterThroughTheEvaluator)
{
    const QString file = dir.filePath("lines.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("apple\nbanana\navocado\ncherry\n");
    }
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddUnknown, dntFile);
    // For a text file the database parameter carries the path of the file, and no driver is named.
    attrs.SetParamValue(cprDatabase, file);
    data().SetConnectionAttrs(&attrs);
    data().SetDataSourceType(rdstTextFile);
    data().SetFilter("substr(dataset_field_val(1, 'LISTITEM'), 1, 1) = 'a'");
    data().ActivateDataset();
    // The filter is applied once the source is active.
    data().ApplyFilter();
    QStringList kept;
    data().DatasetFirst();
    // With this source DatasetFirst stands before the first line, so the loop begins with a step;
    // otherwise apple would not be read as record 1. Row numbers count the lines that pass the
    // filter: avocado is third in the file but number 2 here.
    for (data().DatasetNext(); !data().IsDatasetEof(); data().DatasetNext())
        kept << tryEval("dataset_field_val(1, LISTITEM)") + "/" + tryEval("dataset_row_number(1, 0)");
    EXPECT_EQ(kept.join(',').toStdString(), "apple/1,avocado/2");
    EXPECT_EQ(eval("report_database_name"), file);

    // Adding 1 to a word cannot give a number, so this filter fails. The source is deactivated
    // first so that activating it again starts afresh with the new filter, and the error names
    // DataOptions, since no report object is involved.
    data().SetFilter("dataset_field_val(1, 'LISTITEM') + 1");
    data().DeactivateDataset();
    const QString error = errorOf([&] {
        data().ActivateDataset();
        data().ApplyFilter();
    });
    EXPECT_TRUE(error.startsWith("DataOptions:\r\nCalculation error: ")) << error.toStdString();
}

} // namespace

namespace {

TEST_F(ReportExpressionsTest, DataCheckBoxConditionsGoThroughTheEvaluator)
{
    openQuery("select id, name, flag from t order by id");
    TWZDBCheckbox check(report.Bands[4]);
    check.SetName("Check1");
    // The two conditions are separate, so a box can be neither checked nor unchecked. Record 4
    // shows it: the flag is true, but 4 < 4 is not.
    check.SetConditionTrue("dataset_field_val(1, 'flag') and dataset_field_val(1, 'id') < 4");
    check.SetConditionFalse("not dataset_field_val(1, 'flag')");
    QBuffer pages;
    pages.open(QIODevice::ReadWrite);
    report.SetStream(&pages);
    QStringList states;
    for (int record = 1; record <= 5; ++record) {
        if (record == 2)
            continue; // a null flag is no condition value
        moveTo(record);
        states << QString("%1%2").arg(check.GetChecked()).arg(check.UnChecked());
    }
    // Each pair holds checked and unchecked for records 1, 3, 4 and 5. Record 1 gives 10, records
    // 3 and 5 have a false flag and give 01, and record 4 gives 00.
    EXPECT_EQ(states.join(','), "10,01,00,01");

    check.SetConditionTrue("dataset_field_val(1, 'nosuch')");
    // The prefix is the check box's own name, not Box1, because the condition is evaluated with
    // the check box as its context.
    EXPECT_EQ(errorOf([&] { check.GetChecked(); }), "Check1:\r\nCalcErr-00012: Unknown field 'nosuch'.");
    // The buffer is a local and ends before the report does, so the report must let go of it here.
    report.SetStream(nullptr);
}

} // namespace
