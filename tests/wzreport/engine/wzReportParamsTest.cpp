/*
 * Checks the parameters of a report and the list that holds them: accepted types, the modified
 * flag, lookup by name, copying and streaming. Items come from two forms of Add: without arguments
 * the parameter belongs to no report, with arguments it is bound to the report of the list. That
 * binding decides whether a later change marks the report modified.
 */
#include "ReportTestSupport.h"

#include "platform/classes/ComponentStream.h"
#include "platform/rtl/Exceptions.h"

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ReportParamsTest : public ReportTest {
protected:
    TWZReport report;
    TwzParamList &list() { return *report.Parameters(); }
};

TEST_F(ReportParamsTest, ANewParameterIsAnIntegerZeroThatIsAskedFor)
{
    TwzParam *p = list().Add();
    EXPECT_EQ(p->DataType(), ftInteger);
    EXPECT_EQ(p->Value(), "0");
    EXPECT_FALSE(p->IsNull());
    EXPECT_TRUE(p->ValuePrompt());
    EXPECT_EQ(p->OwnReport(), nullptr);
}

TEST_F(ReportParamsTest, OnlyPlainScalarTypesAreAccepted)
{
    TwzParam *p = list().Add();
    for (TFieldType t : {ftString, ftSmallint, ftWord, ftBoolean, ftFloat, ftCurrency, ftDate, ftTime, ftDateTime,
                         ftLongWord, ftShortint, ftExtended, ftSingle, ftInteger}) {
        p->SetDataType(t);
        EXPECT_EQ(p->DataType(), t) << int(t);
    }
    // A known accepted type to fall back on: a refused type is ignored without an error, so ftDate
    // has to remain after each attempt.
    p->SetDataType(ftDate);
    for (TFieldType t : {ftBlob, ftMemo, ftBytes, ftLargeint, ftBCD, ftGraphic, ftUnknown}) {
        p->SetDataType(t);
        EXPECT_EQ(p->DataType(), ftDate) << int(t);
    }
}

TEST_F(ReportParamsTest, BoundParametersMarkTheReportModified)
{
    TwzParam *loose = list().Add();
    loose->SetValue("5");
    EXPECT_FALSE(report.Modified());

    // Adding a bound parameter does not mark the report by itself. Setting the value 10 again is
    // no change either, so the possible values are the first real one.
    TwzParam *bound = list().Add("ID", "Customer", "10", false, true, ftInteger, "");
    EXPECT_FALSE(report.Modified());
    EXPECT_EQ(bound->OwnReport(), &report);
    EXPECT_EQ(bound->PromptText(), "Customer");
    bound->SetValue("10");
    EXPECT_FALSE(report.Modified());
    bound->SetPossibleValues("10;20");
    EXPECT_TRUE(report.Modified());
}

TEST_F(ReportParamsTest, IndexOfIgnoresCase)
{
    list().Add("CustomerId", "", "", false, true, ftInteger, "");
    list().Add("OrderDate", "", "", false, true, ftDate, "");
    EXPECT_EQ(list().IndexOf("ORDERDATE"), 1);
    EXPECT_EQ(list().IndexOf("customerid"), 0);
    // A mere beginning of a name is no match, although OrderDate starts with it.
    EXPECT_EQ(list().IndexOf("Order"), -1);
}

TEST_F(ReportParamsTest, SqlParamsCarryEveryFieldAndTheirPosition)
{
    EXPECT_TRUE(list().GetSQLParams().isEmpty());
    list().Add("a", "A?", "1", false, true, ftInteger, "");
    list().Add("b", "B?", "", true, false, ftString, "x;y");
    list().Add("c", "C?", "2024-01-01", false, true, ftDate, "");
    const TwzSQLParams params = list().GetSQLParams();
    ASSERT_EQ(params.size(), 3);
    // The index is the position in the list, counted from 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(params[i].Index, i);
    EXPECT_EQ(params[1].Name, "b");
    EXPECT_EQ(params[1].Datatype, ftString);
    EXPECT_TRUE(params[1].IsNull);
    EXPECT_FALSE(params[1].ValuePrompt);
    EXPECT_EQ(params[1].PromptText, "B?");
    EXPECT_EQ(params[1].PossibleValues, "x;y");
    EXPECT_EQ(params[2].Value, "2024-01-01");
}

TEST_F(ReportParamsTest, AssigningAListReplacesTheItems)
{
    TwzParamList two;
    two.Add("x", "X", "1", false, true, ftInteger, "");
    two.Add("y", "Y", "2", true, false, ftString, "");
    // More items than the source has, so that a count of 2 afterwards proves they were replaced
    // and not overwritten in part.
    for (int i = 0; i < 5; ++i)
        list().Add();
    list().Assign(&two);
    ASSERT_EQ(list().Count(), 2);
    EXPECT_EQ(list()[1]->Name(), "y");
    EXPECT_TRUE(list()[1]->IsNull());
    // The copied items do not become bound to the target report.
    EXPECT_EQ(list()[1]->OwnReport(), nullptr);
    // Assigning null leaves the list as it is instead of emptying it.
    list().Assign(nullptr);
    EXPECT_EQ(list().Count(), 2);

    list().SetParam(0, two.GetParam(1));
    EXPECT_EQ(list()[0]->Name(), "y");
    EXPECT_THROW(list().GetParam(2), EListError);
    EXPECT_THROW(list().SetParam(-1, two.GetParam(0)), EListError);
    // A parameter takes its content from another parameter; an object of a different class is
    // refused with an exception.
    EXPECT_THROW(list()[0]->Assign(report.PageOptions()), Exception);
}

TEST_F(ReportParamsTest, StoredValuesReadBackAsTheyWere)
{
    // A new item starts at "0", so an empty value has to be in the text.
    list().Add("Name", "", "", false, true, ftString, "");
    list().Add("Count", "", "0", false, true, ftInteger, "");
    // Null and a value at once: the flag does not blank the value, and both have to survive the
    // round trip.
    list().Add("Total", "", "12.5", true, false, ftFloat, "1;2");
    TWZReport loaded;
    ReadComponentText(WriteComponentText(&report), &loaded);
    ASSERT_EQ(loaded.Parameters()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Both lists keep the same order, so items are compared by position.
        const TwzParam *from = list().GetParam(i);
        const TwzParam *to = loaded.Parameters()->GetParam(i);
        EXPECT_EQ(to->Name(), from->Name());
        EXPECT_EQ(to->Value(), from->Value()) << i;
        EXPECT_EQ(to->DataType(), from->DataType());
        EXPECT_EQ(to->IsNull(), from->IsNull());
        EXPECT_EQ(to->ValuePrompt(), from->ValuePrompt());
        EXPECT_EQ(to->PossibleValues(), from->PossibleValues());
    }
}

} // namespace
