/*
 * Checks cell comparison by style and the matrix sort built on such styles. CompareMatrixCells is
 * pinned down first with a table of pairs; the sort is then checked on small matrices with known
 * results. Finally random matrices are sorted both by SortStringMatrix and by a slow exchange sort
 * that uses CompareMatrixCells, and the two results must be equal cell for cell.
 */
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/foundation/WZSortUtils.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Builds a matrix with one column, one row per cell, so that column 0 is the only sort key.
TStringMatrix column(const QStringList &cells)
{
    TStringMatrix m;
    for (const QString &c : cells)
        m.append(TStringArray{c});
    return m;
}

QStringList firstColumn(const TStringMatrix &m, int col = 0)
{
    QStringList out;
    for (const TStringArray &row : m)
        out.append(row.at(col));
    return out;
}

// The reference order: passes of adjacent exchanges until nothing moves,
// comparing key by key with CompareMatrixCells.
void bubbleSort(TStringMatrix &m, const TSortStyles &styles, const TwzGridSortItems &keys)
{
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < m.size(); ++i) {
            for (const TwzGridSortItem &key : keys) {
                // The style belongs to the column, not to the key, so it is looked up by key.Col.
                const int c = CompareMatrixCells(m, key.Col, i, styles.at(key.Col), i + 1);
                if (c == 0)
                    continue;
                // A direction other than ascending counts as descending, sdNone included. Rows are
                // exchanged only on a real difference, so equal rows keep their order.
                if ((key.SortDirection == sdAscending && c == 1) || (key.SortDirection != sdAscending && c == -1)) {
                    m.swapItemsAt(i, i + 1);
                    exchanged = true;
                }
                // The first key that differs settles the pair; later keys are reached only through
                // a tie.
                break;
            }
        }
    }
}

} // namespace

TEST(SortUtilsTest, CompareCellsByStyle)
{
    const struct {
        TSortStyle style;
        const char *a;
        const char *b;
        int result;
    } cases[] = {
        {ssAlphabetic, "10", "9", -1},   {ssAlphaCase, "a", "B", 1},       {ssAlphaNoCase, "a", "B", -1},
        {ssAlphaNoCase, "abc", "ABC", 0}, {ssAlphaNoCase, "\xc3\xa4", "\xc3\x84", 1},
        {ssNumeric, "9", "10", -1},      {ssNumeric, "", "0", 0},           {ssNumeric, "", "-1", 1},
        {ssNumeric, "1e3", "999", 1},    {ssNumeric, "x", "y", 0},          {ssNumeric, "abc", "1", -1},
        {ssNumeric, " 2.5", "+2.5", 0},  {ssFinancial, "1,200.5", "999", 1}, {ssDate, "", "01/01/1900", -1},
        {ssDate, "12/31/1999", "01/01/2000", -1}, {ssDate, "nonsense", "", 0},
        {ssBoolean, "TRUE", "yes", 1},   {ssBoolean, "true", "True", 0},    {ssBoolean, "no", "false", 0},
        {ssHTML, "a", "b", 0},           {ssRaw, "b", "a", 0},              {ssImages, "1", "2", 0},
        {ssShortDateEU, "1", "2", 0},    {ssShortDateUS, "1", "2", 0},      {ssCustom, "1", "2", 0},
        {ssAnsiAlphaCase, "a", "a", 0},  {ssAnsiAlphaNoCase, "a", "A", 0},  {ssAnsiAlphaCase, "a", "b", -1},
    };
    for (const auto &c : cases) {
        const TStringMatrix m = column({QString::fromUtf8(c.a), QString::fromUtf8(c.b)});
        EXPECT_EQ(CompareMatrixCells(m, 0, 0, c.style, 1), c.result) << int(c.style) << " " << c.a << " " << c.b;
        // The swapped comparison must give the opposite sign, otherwise the order would depend on
        // which row comes first.
        EXPECT_EQ(CompareMatrixCells(m, 0, 1, c.style, 0), -c.result) << int(c.style) << " " << c.a << " " << c.b;
    }
}

TEST(SortUtilsTest, NumbersFollowTheDecimalSeparator)
{
    ScopedFormatSettings comma;
    // Both separators are exchanged, so 1.000,5 reads as 1000.5 and 2,25 as 2.25. Reading them the
    // default way would put the cells in another order.
    comma->DecimalSeparator = QLatin1Char(',');
    comma->ThousandSeparator = QLatin1Char('.');
    TStringMatrix m = column({QStringLiteral("2,5"), QStringLiteral("10"), QStringLiteral("2,25"),
                              QStringLiteral("1.000,5")});
    SortStringMatrix(m, {ssFinancial}, {TwzGridSortItem::Create(0, sdAscending)});
    EXPECT_EQ(firstColumn(m), (QStringList{"2,25", "2,5", "10", "1.000,5"}));
}

TEST(SortUtilsTest, SortsByTypedKeys)
{
    TStringMatrix numbers = column({"10", "9", "", "-1"});
    SortStringMatrix(numbers, {ssNumeric}, {TwzGridSortItem::Create(0, sdAscending)});
    // The empty cell counts as 0 and so falls between -1 and 9.
    EXPECT_EQ(firstColumn(numbers), (QStringList{"-1", "", "9", "10"}));

    TStringMatrix texts = column({"9", "10"});
    SortStringMatrix(texts, {ssAlphabetic}, {TwzGridSortItem::Create(0, sdAscending)});
    EXPECT_EQ(firstColumn(texts), (QStringList{"10", "9"}));

    TStringMatrix html = column({"b", "a", "c"});
    SortStringMatrix(html, {ssHTML}, {TwzGridSortItem::Create(0, sdAscending)});
    // Cells of this style compare as equal, so the rows stay where they were.
    EXPECT_EQ(firstColumn(html), (QStringList{"b", "a", "c"}));

    // Two keys: ties of the first ordered by a descending second; equal rows keep their order.
    TStringMatrix rows{{"b", "1", "r0"}, {"a", "5", "r1"}, {"b", "3", "r2"}, {"a", "5", "r3"},
                       {"a", "10", "r4"}, {"b", "3", "r5"}};
    SortStringMatrix(rows, {ssAlphabetic, ssNumeric, ssAlphabetic},
                     {TwzGridSortItem::Create(0, sdAscending), TwzGridSortItem::Create(1, sdDescending)});
    // The a rows come first with 10 before the two 5s, which keep their order r1, r3. Among the b
    // rows the two 3s, r2 and r5, come before the 1 of r0.
    EXPECT_EQ(firstColumn(rows, 2), (QStringList{"r4", "r1", "r3", "r2", "r5", "r0"}));

    TStringMatrix none = column({"1", "3", "2"});
    // A key without a direction still sorts, and does so descending.
    SortStringMatrix(none, {ssNumeric}, {TwzGridSortItem::Create(0, sdNone)});
    EXPECT_EQ(firstColumn(none), (QStringList{"3", "2", "1"}));
}

TEST(SortUtilsTest, SameOrderAsAdjacentExchangesOnRandomData)
{
    const TSortStyles styles{ssNumeric, ssAlphabetic, ssAlphaNoCase, ssDate, ssBoolean, ssFinancial, ssHTML, ssAnsiAlphaNoCase};
    const QStringList words{"a", "B", "b", "A", "ab", "", "Zz", "z"};
    const QStringList dates{"", "01/02/2000", "12/31/1999", "bad", "01/02/2000 10:00:00"};
    const QStringList flags{"true", "TRUE", "false", "", "x"};
    // The fixed seed repeats the same matrices on each run, so a reported round can be reproduced.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 40; ++round) {
        TStringMatrix m;
        const int rows = 1 + int(random.bounded(120));
        for (int r = 0; r < rows; ++r) {
            const auto pick = [&](const QStringList &list) { return list.at(int(random.bounded(int(list.size())))); };
            // The last column holds the original row number. It has no style and is not drawn as a
            // key, but it makes otherwise equal rows distinguishable, so the final comparison also
            // checks that ties keep their order.
            m.append(TStringArray{
                random.bounded(6) == 0 ? QString() : QString::number(int(random.bounded(20)) - 5) + (random.bounded(2) ? ".5" : ""),
                pick(words), pick(words), pick(dates), pick(flags),
                QString::number(int(random.bounded(3000))).insert(1, random.bounded(2) ? "," : ""),
                pick(words), pick(words), QString::number(r)});
        }
        TwzGridSortItems keys;
        const int keyCount = 1 + int(random.bounded(3));
        // Keys use columns 0 to 7, the ones that have a style. The same column may be drawn twice,
        // and the direction is cast from 0 to 2.
        for (int k = 0; k < keyCount; ++k)
            keys.append(TwzGridSortItem::Create(int(random.bounded(8)), TSortDirection(random.bounded(3))));
        // Copied before sorting, since both sorts work in place and need the same starting order.
        TStringMatrix expected = m;
        bubbleSort(expected, styles, keys);
        SortStringMatrix(m, styles, keys);
        ASSERT_EQ(m, expected) << "round " << round;
    }
}
