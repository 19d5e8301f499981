// Decimal fields keep the exact digits they were given: their text, a
// double only when asked, and sorts, filters and look-ups by value.

#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tabulix {
namespace {

// id and a numeric(38,10) amount; the texts sort otherwise than the values.
std::unique_ptr<TMemDataSet> amounts()
{
    // Returns an open dataset that the caller owns, placed on its first row.
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("id"), ftInteger, 0, true);
    ds->AddFieldDef(QStringLiteral("amount"), ftFMTBcd, 10).Precision = 38;
    ds->CreateDataSet();
    // The ids count from 1 in this order, and the expected lists below depend on it. Rows 2 and 4
    // differ only in the last of thirty digits, which a double cannot tell apart. Row 5 is null,
    // and row 7 is given as a double, not as text.
    const QVariant values[] = {QStringLiteral("-9999999999999999999999999999.9999999999"),
                               QStringLiteral("12345678901234567890.0123456789"),
                               QStringLiteral("9.5"),
                               QStringLiteral("12345678901234567890.0123456788"),
                               QVariant(),
                               QStringLiteral("-0.0000000001"),
                               1e20};
    int id = 0;
    for (const QVariant &v : values) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetAsInteger(++id);
        ds->FieldByName(QStringLiteral("amount"))->SetValue(v);
        ds->Post();
    }
    ds->First();
    return ds;
}

// Lists the ids in the current order and under the current filter, and leaves the dataset at its
// end.
QList<int> decimalIds(TDataSet &ds)
{
    QList<int> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(QStringLiteral("id"))->AsInteger();
    return out;
}

TEST(DecimalField, KeepsEveryDigitAndConvertsOnlyWhenAsked)
{
    auto ds = amounts();
    // The field follows the cursor, so this one pointer shows the amount of whichever row is
    // current.
    const TField *amount = ds->FieldByName(QStringLiteral("amount"));
    ds->First();
    EXPECT_EQ(amount->AsDecimalText(), QStringLiteral("-9999999999999999999999999999.9999999999"));
    EXPECT_EQ(amount->AsString(), QStringLiteral("-9999999999999999999999999999.9999999999"));
    EXPECT_EQ(amount->DisplayText(), QStringLiteral("-9999999999999999999999999999.9999999999"));
    // The nearest double to this value is -1e28, so digits are lost only in this conversion.
    EXPECT_EQ(amount->AsFloat(), -1e28);
    ds->Next();
    EXPECT_EQ(amount->AsString(), QStringLiteral("12345678901234567890.0123456789"));
    ds->Next();
    // The scale of the column shows in the grid, not in the value.
    EXPECT_EQ(amount->AsString(), QStringLiteral("9.5"));
    EXPECT_EQ(amount->DisplayText(), QStringLiteral("9.5000000000"));
    ds->Last();
    // A double given to the field keeps the shortest text that reads back.
    EXPECT_EQ(amount->AsDecimalText(), QStringLiteral("100000000000000000000"));
    EXPECT_EQ(amount->AsFloat(), 1e20);

    // The user's decimal separator in AsString, never in the stored text.
    {
        // The inner block confines the comma to these checks; the texts set further down use a
        // dot.
        ScopedFormatSettings comma;
        comma->DecimalSeparator = QLatin1Char(',');
        ds->First();
        EXPECT_EQ(amount->AsString(), QStringLiteral("-9999999999999999999999999999,9999999999"));
        EXPECT_EQ(amount->AsDecimalText(), QStringLiteral("-9999999999999999999999999999.9999999999"));
    }

    // The other conversions read the value, not the text.
    ds->First();
    // Two steps from the first row lead to 9.5, whose fraction makes AsInteger throw instead of
    // rounding.
    ds->Next();
    ds->Next();
    EXPECT_THROW(amount->AsInteger(), EConvertError);
    EXPECT_TRUE(amount->AsBoolean());
    ds->Edit();
    // The ten zeros are no fraction by value, so the whole-number conversion succeeds.
    ds->FieldByName(QStringLiteral("amount"))->SetAsString(QStringLiteral("-12.0000000000"));
    EXPECT_EQ(amount->AsLargeInt(), -12);
    EXPECT_EQ(amount->AsDateTime(), -12);
    // Zero by value is false, however many digits its text has.
    ds->FieldByName(QStringLiteral("amount"))->SetAsString(QStringLiteral("0.000"));
    EXPECT_FALSE(amount->AsBoolean());
    ds->Cancel();

    ds->Edit();
    EXPECT_THROW(ds->FieldByName(QStringLiteral("amount"))->SetAsString(QStringLiteral("12abc")), EConvertError);
    ds->Cancel();
}

TEST(DecimalField, SortsFiltersAndLocatesByValue)
{
    auto ds = amounts();
    ds->SetIndexFieldNames(QStringLiteral("amount"));
    // Null sorts first, then the large negative, -0.0000000001, 9.5, the two long values in the
    // order of their last digit, and 1e20.
    EXPECT_EQ(decimalIds(*ds), (QList<int>{5, 1, 6, 3, 4, 2, 7}));
    // Back to the order of entry, which the lists of ids below assume.
    ds->SetIndexFieldNames(QString());

    // Compared as text, 9.5 would pass "amount > 10"; compared as doubles, row 4 would pass the >=
    // case and row 2 would fail the last one. The null row matches none of them.
    const struct {
        const char *filter;
        QList<int> ids;
    } cases[] = {
        {"amount > 10", {2, 4, 7}},
        {"amount < 0", {1, 6}},
        {"amount = 9.50", {3}},
        {"amount >= 12345678901234567890.0123456789", {2, 7}},
        {"amount > 12345678901234567890.0123456788", {2, 7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        ds->SetFiltered(false);
        ds->SetFilter(QString::fromLatin1(c.filter));
        ds->SetFiltered(true);
        EXPECT_EQ(decimalIds(*ds), c.ids);
    }
    // The last filter shows only rows 2 and 7, so it has to go before rows 4 and 3 can be found.
    ds->SetFiltered(false);
    // Row 2 comes earlier and equals this value as a double, so landing on row 4 shows that all
    // digits are compared.
    EXPECT_TRUE(ds->Locate(QStringLiteral("amount"), QStringLiteral("12345678901234567890.0123456788")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 4);
    EXPECT_TRUE(ds->Locate(QStringLiteral("amount"), QStringLiteral("9.500")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
}

} // namespace
} // namespace tabulix
