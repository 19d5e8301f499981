/*
 * Sorts string grids by key texts, by key lists and by header clicks, and checks the row order,
 * the stored keys and what moves along with a row. The fixture's format handler supplies each
 * column's sort style and the affixes, and its fill method writes the rows below a header. Equal
 * rows keep their order, and many expected lists depend on that. The last test compares both sort
 * routes, chosen by SetIgnoreObjectsOnSorting, with a plain exchange sort on random rows.
 */
#include "wzcommon/controls/wzStringGrid.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/foundation/WZSortUtils.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class StringGridSortGui : public GuiTest {
protected:
    void SetUp() override
    {
        grid = std::make_unique<TwzStringGrid>();
        grid->resize(400, 300);
        grid->SetColCount(3);
        grid->SetDefaultColWidth(80);
        // The handler reads the fixture's fields when it is called, so a test changes the format
        // by assigning them before it sorts. A column past the end of the styles list keeps the
        // style passed in; prefix and suffix go to every column.
        grid->OnGetColFormat = [this](QObject *, int col, TSortStyle &style, QString &prefix, QString &suffix) {
            if (col < styles.size())
                style = styles[col];
            prefix = this->prefix;
            suffix = this->suffix;
        };
    }

    // Data rows below a header row; column 0 of each row is given.
    void fill(const QList<QStringList> &rows)
    {
        grid->SetRowCount(int(rows.size()) + 1);
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->SetCells(c, 0, QStringLiteral("H%1").arg(c));
        // Cells are written just as far as a row's list goes. With shorter lists the other columns
        // keep what an earlier fill or sort left there.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                grid->SetCells(c, r + 1, rows[r][c]);
    }

    QStringList column(int col) const { return grid->Cols(col).mid(1); }

    std::unique_ptr<TwzStringGrid> grid;
    QList<TSortStyle> styles;
    QString prefix, suffix;
};

// Both columns hold repeated values, and the two rows "a" differ in column 1, so each
// single-column sort has ties to keep in order.
const QList<QStringList> people = {
    {QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")},
    {QStringLiteral("c"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("2")},
    {QStringLiteral("d"), QStringLiteral("1")}};

} // namespace

TEST_F(StringGridSortGui, KeyTextsChooseColumnsAndDirections)
{
    // Keys are separated by semicolons and blanks around them are ignored. In the first case the
    // rows with 2 come first, ordered a, b, c, and then those with 1, a and d. With column 1
    // alone, ties keep the order b, c, a of the filled rows. An unknown direction word such as
    // "up" means ascending.
    const struct {
        QString keys;
        QStringList col0;
        TwzGridSortItems stored;
    } cases[] = {
        {QStringLiteral("1 desc;0"), {"a", "b", "c", "a", "d"},
         {TwzGridSortItem::Create(1, sdDescending), TwzGridSortItem::Create(0, sdAscending)}},
        {QStringLiteral(" 1 DESCENDING "), {"b", "c", "a", "a", "d"}, {TwzGridSortItem::Create(1, sdDescending)}},
        {QStringLiteral("1 up"), {"a", "d", "b", "c", "a"}, {TwzGridSortItem::Create(1, sdAscending)}},
        {QStringLiteral("0"), {"a", "a", "b", "c", "d"}, {TwzGridSortItem::Create(0, sdAscending)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        // The rows are filled again for each case, because ties depend on the order the sort
        // starts from.
        fill(people);
        grid->SortBy(c.keys);
        EXPECT_EQ(column(0), c.col0);
        ASSERT_EQ(grid->SortItems().size(), c.stored.size());
        for (int i = 0; i < c.stored.size(); ++i) {
            EXPECT_EQ(grid->SortItems()[i].Col, c.stored[i].Col);
            EXPECT_EQ(grid->SortItems()[i].SortDirection, c.stored[i].SortDirection);
        }
    }

    // An empty text forgets the keys and keeps the rows; the markers go.
    fill(people);
    grid->SortBy(QStringLiteral("0 desc"));
    showActive(grid.get());
    // The sort marker is the red in the header cell, so counting red pixels tells whether one is
    // drawn.
    const QRgb red = rgbOf(clRed);
    QImage image = grabImage(grid->viewport());
    EXPECT_GT(countPixels(image, grid->CellRect(0, 0), red), 0);
    const QStringList before = column(0);
    grid->SortBy(QString());
    EXPECT_TRUE(grid->SortItems().isEmpty());
    EXPECT_EQ(column(0), before);
    image = grabImage(grid->viewport());
    keepArtefact(image, QStringLiteral("stringgrid"), QStringLiteral("unsorted"));
    EXPECT_EQ(countPixels(image, grid->CellRect(0, 0), red), 0);

    // A column that is no number fails before anything moves.
    grid->SortBy(QStringLiteral("1"));
    const QStringList sorted = column(0);
    try {
        // The valid second key is not applied either: the rows and the stored key 1 both stay.
        grid->SortBy(QStringLiteral("x;0"));
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'x' is not a valid integer value"));
    }
    EXPECT_EQ(column(0), sorted);
    EXPECT_EQ(grid->SortItems()[0].Col, 1);
}

TEST_F(StringGridSortGui, NumericFinancialDateAndBooleanColumns)
{
    // An empty text counts as 0 in numeric columns, so it stands between -2 and 5. Texts that are
    // no numbers go last in their given order, as the final five of the number forms do. Affixes
    // are left out of the comparison. 02.03.2020 is in March under the EU style and 02/03/2020 in
    // February under the US style, which gives the two lists different orders. Booleans form two
    // groups, false before true, each in its given order. Raw order goes by character code, so "B"
    // precedes "a".
    const struct {
        const char *name;
        TSortStyle style;
        QString prefix, suffix;
        QChar decimal, thousands;
        QStringList values, sorted;
    } cases[] = {
        {"numbers", ssNumeric, {}, {}, '.', ',', {"10", "9", ""}, {"", "9", "10"}},
        {"affixes", ssNumeric, "$", " kg", '.', ',', {"$10 kg", "$9 kg", ""}, {"", "$9 kg", "$10 kg"}},
        {"not a number last", ssNumeric, {}, {}, '.', ',', {"abc", "5", "-2", "zz", ""}, {"-2", "", "5", "abc", "zz"}},
        {"number forms", ssNumeric, {}, {}, '.', ',',
         {"1e3", ".5", "5.", "+2", "-5e-1", " 7 ", "1e", ".", "+-3", "2.5E+1", "0.1", "1.2.3", "-.25", "\u0661"},
         {"-5e-1", "-.25", "0.1", ".5", "+2", "5.", " 7 ", "2.5E+1", "1e3", "1e", ".", "+-3", "1.2.3", "\u0661"}},
        {"decimal comma", ssNumeric, {}, {}, ',', '.', {"1,5", "1,25", "-0,5"}, {"-0,5", "1,25", "1,5"}},
        {"financial point", ssFinancial, {}, {}, '.', ',', {"1,234.5", "999.99", "12,000"},
         {"999.99", "1,234.5", "12,000"}},
        {"financial comma", ssFinancial, {}, {}, ',', '.', {"1.234,5", "999,99", "12.000"},
         {"999,99", "1.234,5", "12.000"}},
        {"EU dates", ssShortDateEU, {}, {}, '.', ',', {"02.03.2020", "01.04.2020", "31.12.2019"},
         {"31.12.2019", "02.03.2020", "01.04.2020"}},
        {"US dates", ssShortDateUS, {}, {}, '.', ',', {"02/03/2020", "01/04/2020", "12/31/2019"},
         {"12/31/2019", "01/04/2020", "02/03/2020"}},
        {"booleans", ssBoolean, {}, {}, '.', ',', {"T", "", "1", "False", "+", "x", "true", "TRUE"},
         {"", "False", "x", "T", "1", "+", "true", "TRUE"}},
        {"raw", ssRaw, {}, {}, '.', ',', {"b", "B", "a"}, {"B", "a", "b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The separators have to be set before SortBy, since they decide how the texts are read:
        // "1,5" is a number only with the decimal comma.
        ScopedFormatSettings settings;
        settings->DecimalSeparator = c.decimal;
        settings->ThousandSeparator = c.thousands;
        styles = {c.style};
        prefix = c.prefix;
        suffix = c.suffix;
        QList<QStringList> rows;
        for (const QString &v : c.values)
            rows << QStringList{v};
        fill(rows);
        grid->SortBy(QStringLiteral("0"));
        EXPECT_EQ(column(0), c.sorted);
    }
}

TEST_F(StringGridSortGui, CurrentRowFollowsItsContentAndOneRowOnlyStoresKeys)
{
    int afterSort = 0;
    grid->AfterSort = [&](QObject *) { ++afterSort; };
    fill({{"b", "x"}, {"a", "same"}, {"c", "y"}, {"a", "same"}});
    // Row 4 is the second of two equal rows. The sort puts them at rows 3 and 4, and the current
    // row is found again by its content from the top, which gives 3.
    grid->SetRow(4);
    grid->SortBy(QStringLiteral("0 desc"));
    EXPECT_EQ(column(0), (QStringList{"c", "b", "a", "a"}));
    EXPECT_EQ(grid->Row(), 3) << "of two identical rows the upper one becomes current";
    EXPECT_EQ(afterSort, 1);

    fill({{"b", "x"}, {"a", "y"}});
    grid->SetRow(1);
    grid->SortBy(QStringLiteral("0"));
    EXPECT_EQ(grid->Row(), 2) << "the current row moved with its content";

    fill({{"only"}});
    // The sort before this one raised the counter. With a single data row there is nothing to
    // order: the key is stored, but AfterSort is not called.
    afterSort = 0;
    grid->SortBy(QStringLiteral("1 desc"));
    EXPECT_EQ(afterSort, 0);
    ASSERT_EQ(grid->SortItems().size(), 1);
    EXPECT_EQ(grid->SortItems()[0].SortDirection, sdDescending);
}

TEST_F(StringGridSortGui, ObjectsAndHeightsMoveOnlyWithTheExchangeRoute)
{
    for (const bool ignoreObjects : {false, true}) {
        SCOPED_TRACE(ignoreObjects);
        grid->SetIgnoreObjectsOnSorting(ignoreObjects);
        fill({{"c"}, {"a"}, {"b"}});
        // Each row's object is its own text, so a later look shows whether the object travelled
        // with it.
        for (int r = 1; r <= 3; ++r)
            grid->SetObjects(0, r, grid->Cells(0, r));
        grid->SetRowHeights(1, 40);
        grid->SortBy(QStringLiteral("0"));
        EXPECT_EQ(column(0), (QStringList{"a", "b", "c"}));
        // Without the exchange route the texts alone change places: row 1 shows "a" but keeps the
        // object "c" and the height 40. With it, row "c" takes both along to row 3.
        if (ignoreObjects) {
            EXPECT_EQ(grid->Objects(0, 1).toString(), QStringLiteral("c"));
            EXPECT_EQ(grid->RowHeights(1), 40);
        } else {
            EXPECT_EQ(grid->Objects(0, 1).toString(), QStringLiteral("a"));
            EXPECT_EQ(grid->RowHeights(3), 40);
            EXPECT_EQ(grid->RowHeights(1), grid->DefaultRowHeight());
        }
    }
}

TEST_F(StringGridSortGui, HeaderClicksSortAndShiftAddsOrFlipsKeys)
{
    grid->SetOptions(grid->Options() | goFixedRowClick);
    grid->SetAutoSort(true);
    fill(people);
    showActive(grid.get());
    auto click = [&](int col, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, grid->CellRect(col, 0).center());
    };
    // Writes each key as its column and a sign, so 1- is column 1 descending.
    auto keys = [&] {
        QStringList out;
        for (const TwzGridSortItem &k : grid->SortItems())
            out << QStringLiteral("%1%2").arg(k.Col).arg(k.SortDirection == sdAscending ? "+" : "-");
        return out;
    };
    click(1, Qt::NoModifier);
    EXPECT_EQ(keys(), QStringList{"1+"});
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(keys(), (QStringList{"1+", "0+"}));
    EXPECT_EQ(column(0), (QStringList{"a", "d", "a", "b", "c"}));
    // A key that is already present is turned around in its place. Column 1 stays the first key,
    // so the rows with 2 now lead, and column 0 orders the rows within both groups.
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(keys(), (QStringList{"1-", "0+"}));
    EXPECT_EQ(column(0), (QStringList{"a", "b", "c", "a", "d"}));
    // A plain click makes the column the only key, turned around from its
    // present direction.
    click(0, Qt::NoModifier);
    EXPECT_EQ(keys(), QStringList{"0-"});

    // A release outside the pressed cell does not sort.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 0).center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 0).center());
    EXPECT_EQ(keys(), QStringList{"0-"});

    // An owner's fixed-cell handler takes the click instead.
    int clicked = -1;
    grid->OnFixedCellClick = [&](QObject *, int col, int) { clicked = col; };
    click(2, Qt::NoModifier);
    EXPECT_EQ(clicked, 2);
    EXPECT_EQ(keys(), QStringList{"0-"});
}

// The order that passes of neighbour exchanges give, which swap two rows
// only when they are strictly out of order by the first differing key.
template <class Compare>
QList<int> exchangeOrder(int count, const TwzGridSortItems &keys, Compare compare)
{
    // The result lists original row numbers in their new order. For the values 2, 1, 1 ascending,
    // the first pass turns 0, 1, 2 into 1, 0, 2 and then 1, 2, 0; the second pass swaps nothing
    // and ends the loop. Rows equal in every key are not swapped, so they keep their order.
    QList<int> rows;
    for (int i = 0; i < count; ++i)
        rows << i;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < count; ++i) {
            for (const TwzGridSortItem &key : keys) {
                const int c = compare(key.Col, rows[i], rows[i + 1]);
                // The comparison has to return exactly -1, 0 or 1; another value would end the key
                // loop without a swap. A direction other than sdAscending counts as descending.
                if ((key.SortDirection == sdAscending && c == 1) || (key.SortDirection != sdAscending && c == -1)) {
                    rows.swapItemsAt(i, i + 1);
                    exchanged = true;
                    break;
                }
                // The first key that differs decides, even when the pair is already in order.
                // Later keys are asked only after a tie.
                if (c != 0)
                    break;
            }
        }
    }
    return rows;
}

TEST_F(StringGridSortGui, BothRoutesGiveTheOrderOfExchangePasses)
{
    // The fixed seed makes the rounds repeat from run to run, and the traces name the round and
    // the route that failed.
    QRandomGenerator random(20261214);
    const TSortStyle choices[] = {ssAlphabetic, ssNumeric, ssBoolean, ssAlphaNoCase, ssFinancial, ssDate};
    // The pool mixes texts that suit different styles and is small, so many rows tie and the order
    // of equal rows is tested too.
    const QStringList pool = {"", "1", "10", "9", "-3", "x", "X", "true", "T", "abc", "2.5", "1,000",
                              "2020-01-02", "1/2/2020", "b"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int count = 2 + int(random.bounded(300));
        styles = {choices[random.bounded(6)], choices[random.bounded(6)], choices[random.bounded(6)]};
        QList<QStringList> rows;
        TStringMatrix matrix;
        for (int r = 0; r < count; ++r) {
            // A fourth column numbers the rows so the order can be read back.
            QStringList row;
            for (int c = 0; c < 3; ++c)
                row << pool[random.bounded(int(pool.size()))];
            matrix << row;
            rows << row;
        }
        TwzGridSortItems keys;
        const int keyCount = 1 + int(random.bounded(3));
        // Columns may repeat among the keys. Directions are drawn from three values, so the routes
        // must also agree on one that is neither of the first two.
        for (int k = 0; k < keyCount; ++k)
            keys << TwzGridSortItem::Create(int(random.bounded(3)), TSortDirection(random.bounded(3)));

        for (const bool ignoreObjects : {false, true}) {
            SCOPED_TRACE(ignoreObjects);
            grid->SetIgnoreObjectsOnSorting(ignoreObjects);
            // The fourth column has to exist before its numbers are written. Keys are drawn from
            // columns 0 to 2, so it never takes part in the comparison.
            grid->SetColCount(4);
            fill(rows);
            for (int r = 0; r < count; ++r)
                grid->SetCells(3, r + 1, QString::number(r));
            QList<int> expected;
            if (!ignoreObjects) {
                // The expected order is worked out before SortBy, because CompareCells reads the
                // grid's present rows. The + 1 skips the header; the matrix used for the other
                // route has no header row.
                expected = exchangeOrder(count, keys, [&](int col, int a, int b) {
                    return grid->CompareCells(col, a + 1, b + 1);
                });
            } else {
                expected = exchangeOrder(count, keys, [&](int col, int a, int b) {
                    return CompareMatrixCells(matrix, col, a, styles[col], b);
                });
            }
            grid->SortBy(keys);
            QList<int> actual;
            for (const QString &n : column(3))
                actual << n.toInt();
            ASSERT_EQ(actual, expected);
        }
        grid->SetColCount(3);
    }
}
