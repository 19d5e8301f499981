/*
 * Checks running aggregates (sum, minimum, maximum and counts) that are filled record by record.
 * An aggregate is registered with CheckAddStat under a group level, a field and an optional
 * condition, and FillAll then updates the chosen ones from the current record. Values come from an
 * event or from a dataset, and conditions are evaluated by the calculator. An aggregate used in
 * another one's condition must come earlier in the list, so registration can move entries and
 * change their indexes. Filling can keep a backup, which Restore uses to take the last record back
 * out.
 */
#include "platform/data/MemDataSet.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/expressions/wzDBStats.h"

#include <gtest/gtest.h>

#include <vector>

namespace tabulix {
namespace {

struct Row {
    QString text;
    bool isNull = false;
};

// A column of records walked one by one; the aggregates read the current
// record through the event, conditions through the calculator.
class DBStatsTest : public ::testing::Test {
protected:
    // Both handlers read rows[current], so current must be a valid index whenever an aggregate is
    // filled.
    DBStatsTest()
        : stats(CollectionItemClass<TWZDBStat>(),
                [this](TWZDBStat *, const QString &field, QString &value, bool &isNull,
                       TFieldType &type) {
                    // Because this expects the one field name, an aggregate registered without a
                    // field must not ask for a value at all.
                    EXPECT_EQ(field, QStringLiteral("Amount"));
                    value = rows[current].text;
                    isNull = rows[current].isNull;
                    type = fieldType;
                })
    {
        calc.SetExternalFunctions(QStringLiteral("Amount,Positives,"));
        calc.SetOnGetFunctionValue([this](TWzCalculator *, const QString &name,
                                          const TFunctionParams &, TFunctionValue &v, bool &,
                                          QString &) {
            if (name == QLatin1String("Amount")) {
                v.AValue = rows[current].text;
                v.AType = fptNumeric;
            } else {
                // The count is read at the moment the condition is evaluated, so it is right for
                // the current record only if that aggregate was filled first.
                v.AValue = QString::number(stats.Stats(positivesIndex)->DSRowCount());
                v.AType = fptNumeric;
            }
        });
    }

    TWZDBStat *add(const QString &condition = QString(), int level = 0)
    {
        // A parent of -1 registers an aggregate that is not used in another one's condition.
        int parent = -1;
        const int index = stats.CheckAddStat(nullptr, QString::number(level),
                                             QStringLiteral("Amount"), condition, parent);
        return stats.Stats(index);
    }

    void walk(int level = 0, bool all = true)
    {
        // Afterwards current is one past the last row, so a test that calls Fill itself has to set
        // it first.
        for (current = 0; current < int(rows.size()); ++current)
            stats.FillAll(&calc, level, all, false);
    }

    std::vector<Row> rows;
    int current = 0;
    TFieldType fieldType = ftFloat;
    int positivesIndex = 0;
    TWzCalculator calc;
    TWZDBStats stats;
};

TEST_F(DBStatsTest, NullsAreSkipped)
{
    // The null record adds to the row count only: 5 + 7 gives 12 with a count of 2, while three
    // rows were seen. NullField stays true until a value has arrived.
    rows = {{QStringLiteral("5")}, {QString(), true}, {QStringLiteral("7")}};
    TWZDBStat *s = add();
    EXPECT_TRUE(s->NullField());
    walk();
    EXPECT_EQ(s->DSSum(), 12);
    EXPECT_EQ(s->DSMin(), 5);
    EXPECT_EQ(s->DSMax(), 7);
    EXPECT_EQ(s->DSCount(), 2);
    EXPECT_EQ(s->DSRowCount(), 3);
    EXPECT_FALSE(s->NullField());
}

TEST_F(DBStatsTest, PerConditionAndNumberForms)
{
    // Without a condition the sum is -2 + 8 + 0 + 3 = 9. The condition Amount > 2 lets through 8
    // and 3, so that sum is 11 and the minimum 3.
    rows = {{QStringLiteral("-2")}, {QStringLiteral("8")}, {QStringLiteral("x")},
            {QStringLiteral("3")}};
    TWZDBStat *all = add();
    TWZDBStat *big = add(QStringLiteral("Amount > 2"));
    TWZDBStat *never = add(QStringLiteral("1 = 2"));
    walk();
    // "x" is no number: counted as 0, and its condition is an error, not "True".
    EXPECT_EQ(all->DSSum(), 9);
    EXPECT_EQ(all->DSMin(), -2);
    EXPECT_EQ(all->DSMax(), 8);
    EXPECT_EQ(all->DSCount(), 4);
    EXPECT_EQ(big->DSSum(), 11);
    EXPECT_EQ(big->DSMin(), 3);
    EXPECT_EQ(big->DSRowCount(), 2);
    EXPECT_EQ(never->DSRowCount(), 0);
    EXPECT_EQ(never->DSCount(), 0);
    EXPECT_TRUE(never->NullField());
}

TEST_F(DBStatsTest, ValuesReadInTheUsersForm)
{
    FormatSettings comma = FormatSettings::invariant();
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    comma.DateSeparator = u'.';
    comma.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    ScopedFormatSettings guard(comma);

    rows = {{QStringLiteral("1,5")}, {QStringLiteral("2,25")}};
    TWZDBStat *numbers = add();
    walk();
    EXPECT_EQ(numbers->DSSum(), 3.75);

    // The field type is changed before the new aggregate is registered and filled. Dates have a
    // minimum, a maximum and a count, but their sum stays 0.
    stats.Clear();
    fieldType = ftDate;
    rows = {{QStringLiteral("15.03.2023")}, {QStringLiteral("01.01.2020")},
            {QStringLiteral("20.03.2023")}};
    TWZDBStat *dates = add();
    walk();
    EXPECT_EQ(dates->DSSum(), 0);
    EXPECT_EQ(dates->DSMin(), EncodeDate(2020, 1, 1));
    EXPECT_EQ(dates->DSMax(), EncodeDate(2023, 3, 20));
    EXPECT_EQ(dates->DSCount(), 3);
}

TEST_F(DBStatsTest, FieldTypesDecideWhatIsAggregated)
{
    rows = {{QStringLiteral("10")}, {QStringLiteral("11")}, {QStringLiteral("12")}};
    fieldType = ftAutoInc;
    TWZDBStat *s = add();
    walk();
    // A running number is no amount: only the first value stands as the sum.
    EXPECT_EQ(s->DSSum(), 10);
    EXPECT_EQ(s->DSMax(), 12);

    stats.Clear();
    fieldType = ftBlob;
    TWZDBStat *blob = add();
    walk();
    // The records of a blob field are counted, yet NullField stays true because no value could be
    // aggregated.
    EXPECT_EQ(blob->DSCount(), 3);
    EXPECT_EQ(blob->DSSum(), 0);
    EXPECT_TRUE(blob->NullField());
}

TEST_F(DBStatsTest, BackupAndRestore)
{
    rows = {{QStringLiteral("4")}, {QStringLiteral("9")}};
    TWZDBStat *s = add();
    current = 0;
    s->Fill(&calc, false);
    current = 1;
    // The second argument saves the state before this record is added: 4 + 9 gives 13, and Restore
    // returns to 4.
    s->Fill(&calc, true);
    EXPECT_EQ(s->DSSum(), 13);
    EXPECT_TRUE(s->DataBackedUp());
    s->Restore();
    EXPECT_EQ(s->DSSum(), 4);
    EXPECT_EQ(s->DSMax(), 4);
    EXPECT_EQ(s->DSCount(), 1);
    EXPECT_EQ(s->DSRowCount(), 1);
    EXPECT_FALSE(s->DataBackedUp());
    // The backup is used up by the first Restore, so a second one changes nothing.
    s->Restore();
    EXPECT_EQ(s->DSSum(), 4);

    // A first value taken back out leaves the next one to start afresh.
    s->Reset();
    // The 9 is taken back out, so the next fill must not compare with it: minimum and maximum are
    // both 4.
    current = 1;
    s->Fill(&calc, true);
    s->Restore();
    EXPECT_TRUE(s->NullField());
    current = 0;
    s->Fill(&calc, false);
    EXPECT_EQ(s->DSMin(), 4);
    EXPECT_EQ(s->DSMax(), 4);
    EXPECT_EQ(s->DSSum(), 4);
}

TEST_F(DBStatsTest, LevelsAndRegistration)
{
    rows = {{QStringLiteral("1")}, {QStringLiteral("2")}};
    int parent = -1;
    const int a = stats.CheckAddStat(nullptr, QStringLiteral("1"), QStringLiteral("Amount"),
                                     QString(), parent);
    EXPECT_EQ(stats.CheckAddStat(nullptr, QStringLiteral("1"), QStringLiteral("Amount"),
                                 QString(), parent),
              a);
    // A record count takes whichever aggregate of that level and condition.
    EXPECT_EQ(stats.CheckAddStat(nullptr, QStringLiteral("1"), QString(), QString(), parent), a);
    const int b = stats.CheckAddStat(nullptr, QStringLiteral("2"), QStringLiteral("Amount"),
                                     QString(), parent);
    // A level that is not a number is registered as level 0.
    const int c = stats.CheckAddStat(nullptr, QStringLiteral("x"), QStringLiteral("Amount"),
                                     QString(), parent);
    EXPECT_EQ(stats.Count(), 3);
    EXPECT_EQ(stats.Stats(c)->GroupLevel(), 0);
    EXPECT_TRUE(stats.HasLevel(2));
    EXPECT_FALSE(stats.HasLevel(3));

    // With the flag false only aggregates of the given level are filled, so a gets 1 + 2 = 3 and b
    // nothing. With it true the level is ignored, which takes a to 6 and b to 3.
    walk(1, false);
    EXPECT_EQ(stats.Stats(a)->DSSum(), 3);
    EXPECT_EQ(stats.Stats(b)->DSRowCount(), 0);
    walk(0, true);
    EXPECT_EQ(stats.Stats(a)->DSSum(), 6);
    EXPECT_EQ(stats.Stats(b)->DSSum(), 3);

    stats.ResetAll(1, false);
    EXPECT_EQ(stats.Stats(a)->DSSum(), 0);
    EXPECT_EQ(stats.Stats(b)->DSSum(), 3);
    stats.ResetAll(0, true);
    EXPECT_EQ(stats.Stats(b)->DSSum(), 0);

    // Each level is filled with its own backup, so taking level 2 back leaves the 2 in a until
    // everything is restored.
    current = 1;
    stats.FillAll(&calc, 2, false, true);
    stats.FillAll(&calc, 1, false, true);
    stats.RestoreAll(2, false);
    EXPECT_EQ(stats.Stats(b)->DSSum(), 0);
    EXPECT_EQ(stats.Stats(a)->DSSum(), 2);
    stats.RestoreAll(0, true);
    EXPECT_EQ(stats.Stats(a)->DSSum(), 0);
}

TEST_F(DBStatsTest, AggregateInAConditionIsFilledFirst)
{
    // Sum of Amount once at least two positive amounts were seen; the count
    // of positive amounts is registered while reading that condition.
    rows = {{QStringLiteral("5")}, {QStringLiteral("-1")}, {QStringLiteral("7")},
            {QStringLiteral("3")}};
    int parent = -1;
    const int sumIndex = stats.CheckAddStat(nullptr, QStringLiteral("0"), QStringLiteral("Amount"),
                                            QStringLiteral("Positives >= 2"), parent);
    // On input, parent is the index of the aggregate whose condition uses the new one. The new
    // entry takes place 0 and pushes its user to 1, and parent returns that new index, so sumIndex
    // no longer applies.
    parent = sumIndex;
    positivesIndex = stats.CheckAddStat(nullptr, QStringLiteral("0"), QString(),
                                        QStringLiteral("Amount > 0"), parent);
    EXPECT_EQ(positivesIndex, 0);
    EXPECT_EQ(parent, 1);
    EXPECT_EQ(stats.Stats(0)->Condition(), QStringLiteral("Amount > 0"));
    EXPECT_EQ(stats.Stats(0)->ParentIndex(), 1);
    EXPECT_EQ(stats.Stats(1)->Condition(), QStringLiteral("Positives >= 2"));
    EXPECT_EQ(stats.Stats(1)->ParentIndex(), -1);

    // The positive count runs 1, 1, 2, 3 over the rows, so 7 and 3 are summed to 10. If the sum
    // were filled first, it would see 2 only at the last row and end at 3.
    walk();
    EXPECT_EQ(stats.Stats(0)->DSRowCount(), 3);
    EXPECT_EQ(stats.Stats(1)->DSSum(), 10);
    EXPECT_EQ(stats.Stats(1)->DSRowCount(), 2);
}

TEST_F(DBStatsTest, NestedConditionsKeepEveryAggregateBeforeItsUser)
{
    auto check = [&](const QString &cond, int &parent) {
        return stats.CheckAddStat(nullptr, QStringLiteral("0"), QStringLiteral("Amount"), cond,
                                  parent);
    };
    // A new entry takes the place of its user. The user moves to the place of its own user, or to
    // the end if it has none. With A at 0 and the unrelated one at 1, B takes 0 and A goes to 2;
    // then C takes 0, B goes to 2 and A to 3.
    int parent = -1;
    EXPECT_EQ(check(QStringLiteral("A"), parent), 0);
    EXPECT_EQ(check(QString(), parent), 1); // unrelated, keeps its place
    parent = 0;
    EXPECT_EQ(check(QStringLiteral("B"), parent), 0); // used in A's condition
    EXPECT_EQ(parent, 2);
    parent = 0;
    EXPECT_EQ(check(QStringLiteral("C"), parent), 0); // used in B's condition
    EXPECT_EQ(parent, 2);

    const char *conditions[] = {"C", "", "B", "A"};
    const int parents[] = {2, -1, 3, -1};
    ASSERT_EQ(stats.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stats.Stats(i)->Condition(), QString::fromLatin1(conditions[i])) << i;
        EXPECT_EQ(stats.Stats(i)->ParentIndex(), parents[i]) << i;
        // A user must have the higher index, because by then the aggregate it reads has to include
        // the current record.
        if (parents[i] >= 0) {
            EXPECT_GT(parents[i], i);
        }
    }
}

TEST(DBStatsStandalone, FieldsOfTheDatasetsCurrentRecord)
{
    TMemDataSet ds;
    ds.AddFieldDef(QStringLiteral("amount"), ftFloat);
    ds.AddFieldDef(QStringLiteral("born"), ftDate);
    ds.CreateDataSet();
    // The second record has no amount, and the invalid QDate leaves the third without a date, so
    // each field has two values in three rows.
    const QVariant amounts[] = {5.5, QVariant(), 7.0};
    const QDate born[] = {QDate(1990, 5, 1), QDate(1980, 1, 2), QDate()};
    for (int i = 0; i < 3; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("amount"))->SetValue(amounts[i]);
        if (born[i].isValid())
            ds.FieldByName(QStringLiteral("born"))->SetValue(born[i]);
        ds.Post();
    }

    TWZDBStats stats;
    int parent = -1;
    TWZDBStat *amount = stats.Stats(stats.CheckAddStat(&ds, QStringLiteral("0"),
                                                       QStringLiteral("amount"), QString(), parent));
    TWZDBStat *dates = stats.Stats(stats.CheckAddStat(&ds, QStringLiteral("0"),
                                                      QStringLiteral("born"), QString(), parent));
    // Level 1 keeps this aggregate out of the level 0 fills below, which would otherwise run into
    // the unknown field.
    TWZDBStat *missing = stats.Stats(stats.CheckAddStat(&ds, QStringLiteral("1"),
                                                        QStringLiteral("nope"), QString(), parent));
    for (ds.First(); !ds.Eof(); ds.Next())
        stats.FillAll(nullptr, 0, false, false);

    EXPECT_DOUBLE_EQ(double(amount->DSSum()), 12.5);
    EXPECT_DOUBLE_EQ(double(amount->DSMin()), 5.5);
    EXPECT_DOUBLE_EQ(double(amount->DSMax()), 7.0);
    EXPECT_EQ(amount->DSCount(), 2);
    EXPECT_EQ(amount->DSRowCount(), 3);
    EXPECT_DOUBLE_EQ(double(dates->DSMin()), EncodeDate(1980, 1, 2));
    EXPECT_DOUBLE_EQ(double(dates->DSMax()), EncodeDate(1990, 5, 1));
    EXPECT_EQ(double(dates->DSSum()), 0.0);
    EXPECT_EQ(dates->DSCount(), 2);

    // The loop ended past the last record, so the dataset goes back to a real one before the
    // unknown field is read and throws.
    ds.First();
    EXPECT_THROW(missing->Fill(nullptr, false), Exception);
}

TEST(DBStatsStandalone, NothingToReadFromDoesNothing)
{
    // With neither an event nor a dataset not even the row is counted, and no exception is raised,
    // unlike for an unknown field.
    TWZDBStats stats;
    int parent = -1;
    const int i = stats.CheckAddStat(nullptr, QStringLiteral("0"), QStringLiteral("Amount"),
                                     QString(), parent);
    stats.FillAll(nullptr, 0, true, false);
    EXPECT_EQ(stats.Stats(i)->DSRowCount(), 0);
}

} // namespace
} // namespace tabulix
