#include "ReportTestSupport.h"

#include "wzreport/engine/wzCellPositions.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include <cstring>
#include <limits>

using namespace tabulix;
using namespace tabulix::test;

namespace {

struct Box {
    qint32 left, top, width, height;
    quint16 type;
    qint32 page;
    qint8 band;
};

void fill(TwzReportCellPositions &positions, std::initializer_list<Box> boxes)
{
    quint32 stream = 100;
    qint32 z = 0;
    for (const Box &b : boxes)
        positions.Add(b.left, b.top, z++, b.width, b.height, b.type, b.page, b.band, stream += 40);
}

struct Grid {
    TIntArray cols, rows, blank;
};

Grid grid(TwzReportCellPositions &positions, bool adjust = true, bool suppressBlankCols = false,
          bool collapseBlankRows = false, bool suppressBlankRows = false)
{
    Grid g;
    positions.CalculateColumnAndRowPositions(true, suppressBlankRows, suppressBlankCols, false, collapseBlankRows,
                                             adjust, g.cols, g.rows, g.blank);
    return g;
}

// The reading order built the slow way: each position inserted before the
// first one already placed that reads after it.
std::vector<quint32> insertionOrder(const TwzReportCellPositions &positions)
{
    std::vector<const TwzReportCellPosition *> sorted;
    for (int i = 0; i < positions.Count(); ++i) {
        const TwzReportCellPosition *n = positions.Items(i);
        auto at = sorted.begin();
        for (; at != sorted.end(); ++at) {
            const TwzReportCellPosition *s = *at;
            if (s->PageNum > n->PageNum || (s->PageNum == n->PageNum && s->Top > n->Top)
                || (s->PageNum == n->PageNum && s->Top == n->Top && s->Left > n->Left)
                || (s->PageNum == n->PageNum && s->Top == n->Top && s->Left == n->Left && n->KindCode().isBand()
                    && n->ObjectType < s->ObjectType))
                break;
        }
        sorted.insert(at, n);
    }
    std::vector<quint32> order;
    for (const TwzReportCellPosition *p : sorted)
        order.push_back(p->StreamPos);
    return order;
}

} // namespace

TEST(CellPositions, RecordsFollowTheEngineVersionAndReadBackFromTheBlockEnd)
{
    for (const auto &[version, recordSize] : {std::pair{"4.0.2.1", 31}, std::pair{"4.0.1.4", 30}}) {
        TwzReportCellPositions positions;
        positions.ReportEngineVersion = version;
        for (int i = 0; i < 40; ++i)
            positions.Add(i * 3, -i, i, 50 + i, 7, quint16(i % 2 ? 101 : 4), 1 + i / 10, qint8(i % 13), 0x80000000u + i);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        buffer.write("lead");
        positions.SaveToStream(buffer);
        buffer.write("tail");
        const QByteArray &bytes = buffer.data();
        ASSERT_EQ(bytes.size(), 4 + 40 * recordSize + 4 + 4) << version;
        EXPECT_EQ(bytes.mid(4 + 40 * recordSize, 4), QByteArray::fromHex(recordSize == 31 ? "d8040000" : "b0040000"));

        TwzReportCellPositions back;
        back.ReportEngineVersion = version;
        buffer.seek(bytes.size() - 4);
        back.LoadFromStream(buffer);
        EXPECT_EQ(buffer.pos(), 4 + 40 * recordSize);
        ASSERT_EQ(back.Count(), 40);
        for (int i = 0; i < 40; ++i) {
            const TwzReportCellPosition &p = *back.Items(i);
            EXPECT_EQ((std::vector<qint64>{p.Left, p.Top, p.ZOrder, p.Width, p.Height, p.ObjectType, p.PageNum,
                                           p.BandIndex, p.StreamPos}),
                      (std::vector<qint64>{i * 3, -i, i, 50 + i, 7, i % 2 ? 101 : 4, 1 + i / 10,
                                           recordSize == 31 ? i % 13 : -1, 0x80000000LL + i}))
                << version << " record " << i;
        }
    }
}

TEST(CellPositions, DamagedBlocksAreRefused)
{
    const QString invalid = "WZR-00004: Invalid report structure.";
    TwzReportCellPositions positions;
    fill(positions, {{1, 2, 3, 4, 101, 1, 4}, {5, 6, 7, 8, 4, 1, 4}});
    QBuffer good;
    good.open(QIODevice::ReadWrite);
    positions.SaveToStream(good);
    const auto loadAtEnd = [&](QByteArray bytes) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(bytes.size());
        TwzReportCellPositions back;
        back.LoadFromStream(buffer);
        return back.Count();
    };
    EXPECT_EQ(loadAtEnd(good.data()), 2);
    const auto withCount = [&](qint32 count) {
        QByteArray bytes = good.data();
        bytes.chop(4);
        bytes.append(reinterpret_cast<const char *>(&count), 4);
        return bytes;
    };
    for (qint32 count : {61, 30, 93, -31, 0x7FFFFFF0})
        EXPECT_EQ(errorOf([&] { loadAtEnd(withCount(count)); }), invalid) << count;
    EXPECT_EQ(errorOf([&] { loadAtEnd("abc"); }), invalid);
    EXPECT_EQ(loadAtEnd(withCount(0)), 0);

    // Boxes no page record holds: the grid would add their edges and sizes
    // beyond an int. Left, top, width and height of the second record.
    for (int field : {0, 4, 12, 16}) {
        for (qint32 value : {std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min()}) {
            QByteArray bytes = good.data();
            std::memcpy(bytes.data() + 31 + field, &value, 4);
            EXPECT_EQ(errorOf([&] { loadAtEnd(bytes); }), invalid) << field << " " << value;
        }
    }
}

TEST(CellPositions, FilterKeepsAllowedKindsAndPages)
{
    TwzReportCellPositions positions;
    fill(positions, {{0, 0, 10, 10, 4, 1, 4},     // data band
                     {0, 0, 10, 10, 101, 1, 4},   // label
                     {0, 0, 10, 10, 100, 2, 4},   // other object
                     {0, 0, 10, 10, 104, 2, 4},   // image
                     {0, 0, 10, 10, 207, 3, -1},  // check box on the page
                     {0, 0, 10, 10, 200, 3, -1},  // other object on the page
                     {0, 0, 10, 10, 106, 4, 4}}); // shape
    struct Case {
        QStringList classes;
        int from, to;
        std::vector<quint16> kept;
    };
    const Case cases[] = {
        {{"twzlabel", "TWZIMAGE"}, -1, -1, {101, 104}},
        {{"TwzBand", "TwzLabel", "TwzImage", "TwzShape", "TwzCheckbox"}, 2, 3, {104, 207}},
        {{"TwzCheckbox", ""}, -1, -1, {100, 207, 200}},
        {{}, -1, -1, {}},
    };
    for (const Case &c : cases) {
        TwzReportCellPositions copy;
        copy.Assign(&positions);
        copy.Filter(c.classes, c.from, c.to);
        std::vector<quint16> kept;
        for (int i = 0; i < copy.Count(); ++i)
            kept.push_back(copy.Items(i)->ObjectType);
        EXPECT_EQ(kept, c.kept) << c.classes.join(',').toStdString() << " " << c.from << ".." << c.to;
    }
}

TEST(CellPositions, SortMatchesInsertionIntoReadingOrder)
{
    QRandomGenerator random(4143);
    for (int round = 0; round < 200; ++round) {
        TwzReportCellPositions positions;
        const int n = random.bounded(60);
        for (int i = 0; i < n; ++i) {
            // Few distinct values, so that ties and bands at one place occur.
            const quint16 kinds[] = {0, 2, 4, 8, 12, 100, 101, 104, 201};
            const quint16 kind = kinds[random.bounded(9)];
            positions.Add(random.bounded(4) * 10, random.bounded(4) * 10, i, 5 + random.bounded(20),
                          5 + random.bounded(20), kind, 1 + random.bounded(3), qint8(kind < 100 ? kind : 4),
                          quint32(i));
        }
        const std::vector<quint32> expected = insertionOrder(positions);
        positions.Sort();
        std::vector<quint32> order;
        for (int i = 0; i < positions.Count(); ++i) {
            const TwzReportCellPosition &p = *positions.Items(i);
            order.push_back(p.StreamPos);
            EXPECT_EQ((std::vector{p.InitLeft, p.InitTop, p.InitWidth, p.InitHeight}),
                      (std::vector{p.Left, p.Top, p.Width, p.Height}));
            EXPECT_EQ(p.ZOrder, qint32(p.StreamPos));
        }
        ASSERT_EQ(order, expected) << "round " << round;
    }

    // Without separate pages the page header and footer and the column
    // headers after the first page go; objects keep their band index.
    TwzReportCellPositions positions;
    positions.SeparatePages = false;
    fill(positions, {{0, 0, 10, 10, 0, 1, 0},
                     {0, 20, 10, 10, 2, 1, 2},
                     {0, 20, 10, 10, 101, 1, 2},
                     {0, 0, 10, 10, 101, 2, 0},
                     {0, 20, 10, 10, 2, 2, 2},
                     {0, 40, 10, 10, 101, 2, 4},
                     {0, 90, 10, 10, 8, 2, 8}});
    positions.Sort();
    std::vector<std::pair<int, int>> kept;
    for (int i = 0; i < positions.Count(); ++i)
        kept.push_back({positions.Items(i)->ObjectType, positions.Items(i)->BandIndex});
    EXPECT_EQ(kept, (std::vector<std::pair<int, int>>{{2, 2}, {101, 2}, {101, 4}}));
}

TEST(CellPositions, GridColumnsSnapToNearbyEdges)
{
    // Two labels 3 pixels apart at their left edges share a column.
    TwzReportCellPositions positions;
    fill(positions, {{10, 0, 50, 20, 101, 1, 4}, {13, 30, 47, 20, 101, 1, 4}});
    Grid g = grid(positions);
    EXPECT_EQ(g.cols, (TIntArray{10, 59}));
    EXPECT_EQ(positions.Items(1)->Left, 10);
    EXPECT_EQ(positions.Items(1)->Width, 50);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ((std::pair{positions.Items(i)->Col, positions.Items(i)->ColSpan}), (std::pair{0, 1}));

    // A box starting within the tolerance of the previous box's end starts
    // exactly there, whether or not cell bounds are adjusted.
    for (bool adjust : {true, false}) {
        TwzReportCellPositions row;
        fill(row, {{0, 0, 100, 20, 101, 1, 4}, {102, 0, 60, 20, 101, 1, 4}});
        g = grid(row, adjust);
        EXPECT_EQ(row.Items(1)->Left, 99) << adjust;
        EXPECT_EQ(g.cols, (TIntArray{0, 99, 161})) << adjust;
        EXPECT_EQ((std::pair{row.Items(1)->Col, row.Items(1)->ColSpan}), (std::pair{1, 1})) << adjust;
    }

    // Only left edges make columns when blank columns are suppressed; a
    // box over two columns spans both.
    TwzReportCellPositions spaced;
    fill(spaced, {{0, 0, 50, 20, 101, 1, 4}, {100, 0, 50, 20, 101, 1, 4}, {0, 30, 150, 20, 101, 1, 4}});
    EXPECT_EQ(grid(spaced).cols, (TIntArray{0, 49, 100, 149}));
    EXPECT_EQ((std::pair{spaced.Items(2)->Col, spaced.Items(2)->ColSpan}), (std::pair{0, 3}));
    TwzReportCellPositions suppressed;
    fill(suppressed, {{0, 0, 50, 20, 101, 1, 4}, {100, 0, 50, 20, 101, 1, 4}});
    EXPECT_EQ(grid(suppressed, true, true).cols, (TIntArray{0, 100}));
}

TEST(CellPositions, GridRowsPerPageWithCollapsedGaps)
{
    // Two rows 50 pixels apart; collapsed, the gap leaves the row positions
    // and the top of the lower box.
    const auto twoRows = [](TwzReportCellPositions &p) {
        fill(p, {{0, 0, 40, 20, 101, 1, 4}, {0, 70, 40, 20, 101, 1, 4}});
    };
    TwzReportCellPositions open;
    twoRows(open);
    Grid g = grid(open);
    EXPECT_EQ(g.rows, (TIntArray{0, 19, 70, 89}));
    EXPECT_EQ(g.blank, TIntArray{89});
    EXPECT_EQ((std::pair{open.Items(1)->Row, open.Items(1)->RowSpan}), (std::pair{2, 1}));
    TwzReportCellPositions collapsed;
    twoRows(collapsed);
    g = grid(collapsed, true, false, true);
    EXPECT_EQ(g.rows, (TIntArray{0, 19, 38}));
    EXPECT_EQ(collapsed.Items(1)->Top, 19);
    EXPECT_EQ((std::pair{collapsed.Items(1)->Row, collapsed.Items(1)->RowSpan}), (std::pair{1, 1}));
    TwzReportCellPositions noBlank;
    twoRows(noBlank);
    EXPECT_EQ(grid(noBlank, true, false, false, true).rows, (TIntArray{0, 70}));

    // An export starting at page 3 puts its boxes in the rows of page 3; a
    // page-level object shapes nothing but gets a cell.
    TwzReportCellPositions paged;
    fill(paged, {{0, 10, 40, 20, 101, 3, 4}, {50, 40, 40, 20, 101, 3, 4}, {0, 5, 40, 20, 101, 4, 4},
                 {50, 40, 40, 10, 201, 3, -1}});
    g = grid(paged);
    EXPECT_EQ(g.rows, (TIntArray{10, 29, 40, 59, 5, 24}));
    EXPECT_EQ(g.cols, (TIntArray{0, 39, 50, 89}));
    const std::vector<std::array<qint32, 4>> cells = {{0, 1, 0, 1}, {2, 1, 2, 1}, {0, 1, 4, 1}, {2, 1, 2, 1}};
    for (int i = 0; i < paged.Count(); ++i) {
        const TwzReportCellPosition &p = *paged.Items(i);
        EXPECT_EQ((std::array{p.Col, p.ColSpan, p.Row, p.RowSpan}), cells[size_t(i)]) << i;
    }
}

TEST(CellPositions, RowSpanOfABoxMovedOntoTheRowAboveIsOne)
{
    // The second box starts within the tolerance of the first one's end and
    // moves there, keeping its height: its last pixel row is no row
    // position, which would make its span minus its row.
    TwzReportCellPositions positions;
    fill(positions, {{0, 0, 40, 20, 101, 1, 4}, {0, 22, 40, 20, 101, 1, 4}});
    const Grid g = grid(positions, false);
    EXPECT_EQ(g.rows, (TIntArray{0, 19, 41}));
    EXPECT_EQ(positions.Items(1)->Top, 19);
    EXPECT_EQ(positions.Items(1)->Row, 1);
    EXPECT_EQ(positions.Items(1)->RowSpan, 1);
}

TEST(CellPositions, GridLaidPageByPageMatchesTheWholeReport)
{
    // Exports hold one page's boxes at a time: the columns of the pages read
    // so far, the page's own rows and the row offset of the page must give
    // each box the cell the grid over all pages gives it. Boxes near each
    // other's edges make the tolerances snap; some pages are empty or hold
    // only page-level objects.
    QRandomGenerator random(9071);
    for (int round = 0; round < 120; ++round) {
        const bool adjust = round % 2 == 0;
        const bool suppressBlankCols = round % 3 == 0;
        const bool collapseBlankRows = round % 5 < 2;
        const bool suppressBlankRows = round % 7 == 0;
        const int pages = 1 + random.bounded(5);
        std::vector<std::vector<Box>> byPage(size_t(pages) + 1);
        for (int page = 1; page <= pages; ++page) {
            const int n = random.bounded(4) == 0 ? 0 : random.bounded(25);
            for (int i = 0; i < n; ++i) {
                const quint16 kinds[] = {4, 101, 101, 102, 104, 201};
                const quint16 kind = kinds[random.bounded(6)];
                const qint32 left = random.bounded(12) * 9 + random.bounded(4);
                const qint32 top = random.bounded(10) * 13 + random.bounded(5);
                byPage[size_t(page)].push_back({left, top, 5 + random.bounded(40), 4 + random.bounded(25), kind, page,
                                                qint8(kind == 201 ? -1 : 4)});
            }
        }
        // Each box is known by its place among all boxes.
        const auto load = [&](TwzReportCellPositions &into, int first, int last) {
            quint32 stream = 0;
            for (int page = 1; page < first; ++page)
                stream += quint32(byPage[size_t(page)].size());
            for (int page = first; page <= last; ++page) {
                for (const Box &b : byPage[size_t(page)]) {
                    const quint32 index = stream++;
                    into.Add(b.left, b.top, qint32(index), b.width, b.height, b.type, b.page, b.band, index);
                }
            }
            into.Sort();
        };

        TwzReportCellPositions whole;
        load(whole, 1, pages);
        Grid expected;
        whole.CalculateColumnAndRowPositions(true, suppressBlankRows, suppressBlankCols, false, collapseBlankRows,
                                             adjust, expected.cols, expected.rows, expected.blank);

        // The first read: edges of every page, its rows after the rows
        // before it.
        Grid paged;
        std::vector<int> offsets(size_t(pages) + 1);
        TwzCellGrid first(4, 4, true, suppressBlankRows, suppressBlankCols, collapseBlankRows, adjust);
        for (int page = 1; page <= pages; ++page) {
            offsets[size_t(page)] = int(paged.rows.size());
            TwzReportCellPositions one;
            load(one, page, page);
            TPageRowPositions rows;
            first.Add(one, 0, one.Count(), rows, paged.blank);
            first.ClosePage(one, rows, paged.blank);
            for (const TPageRowPosition &r : rows)
                paged.rows.append(r.Position);
        }
        paged.cols = first.ColumnPositions();
        ASSERT_EQ(paged.cols, expected.cols) << "round " << round;
        ASSERT_EQ(paged.rows, expected.rows) << "round " << round;
        ASSERT_EQ(paged.blank, expected.blank) << "round " << round;

        // The second read gives each page's boxes their cells.
        TwzCellGrid again(4, 4, true, suppressBlankRows, suppressBlankCols, collapseBlankRows, adjust);
        int at = 0;
        for (int page = 1; page <= pages; ++page) {
            TwzReportCellPositions one;
            load(one, page, page);
            TPageRowPositions rows;
            TIntArray blank;
            again.Add(one, 0, one.Count(), rows, blank);
            again.ClosePage(one, rows, blank);
            TwzCellGrid::PlaceCells(one, 0, one.Count(), paged.cols, rows, offsets[size_t(page)]);
            for (int i = 0; i < one.Count(); ++i, ++at) {
                const TwzReportCellPosition &p = *one.Items(i);
                const TwzReportCellPosition &w = *whole.Items(at);
                ASSERT_EQ(p.StreamPos, w.StreamPos);
                EXPECT_EQ((std::array{p.Left, p.Top, p.Width, p.Height, p.Col, p.ColSpan, p.Row, p.RowSpan}),
                          (std::array{w.Left, w.Top, w.Width, w.Height, w.Col, w.ColSpan, w.Row, w.RowSpan}))
                    << "round " << round << ", page " << page << ", box " << i;
            }
        }
        ASSERT_EQ(at, whole.Count());
    }
}

TEST(CellPositions, GridCellsDoNotDependOnTheOrderOfThePositions)
{
    // A row of three adjacent labels, placed from the right: each left edge
    // snaps to the right edge before it only when that box came first, so
    // the last label once got a column of its own a pixel wide beside it.
    TwzReportCellPositions placed;
    fill(placed, {{0, 0, 400, 20, 4, 1, 4},
                  {200, 0, 100, 20, 101, 1, 4},
                  {0, 0, 100, 20, 101, 1, 4},
                  {100, 0, 100, 20, 101, 1, 4}});
    const Grid g = grid(placed);
    EXPECT_EQ(g.cols, (TIntArray{0, 99, 199, 299, 399}));
    for (const auto &[index, col] : {std::pair{2, 0}, {3, 1}, {1, 2}})
        EXPECT_EQ((std::pair{placed.Items(index)->Col, placed.Items(index)->ColSpan}), (std::pair{col, 1})) << index;

    // Any order of the same boxes gives each box the cell and the box that
    // sorting them into reading order gives it (boxes at one place keep
    // their order).
    QRandomGenerator random(4411);
    for (int round = 0; round < 80; ++round) {
        const bool adjust = round % 2 == 0;
        const bool suppressBlankCols = round % 3 == 0;
        const bool collapseBlankRows = round % 5 < 2;
        std::vector<Box> boxes;
        for (int page = 1; page <= 1 + random.bounded(3); ++page) {
            for (int i = random.bounded(20); i > 0; --i) {
                const quint16 kind = random.bounded(5) == 0 ? 4 : 101;
                boxes.push_back({random.bounded(10) * 50 + random.bounded(3) - 1, random.bounded(8) * 20 + random.bounded(3),
                                 48 + random.bounded(6), 18 + random.bounded(4), kind, page, 4});
            }
        }
        const auto load = [&](TwzReportCellPositions &into, const std::vector<int> &order) {
            for (const int i : order) {
                const Box &b = boxes[size_t(i)];
                into.Add(b.left, b.top, i, b.width, b.height, b.type, b.page, b.band, quint32(i));
            }
        };
        std::vector<int> order(boxes.size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(unsigned(round)));
        TwzReportCellPositions sorted;
        load(sorted, order);
        sorted.Sort();
        const Grid expected = grid(sorted, adjust, suppressBlankCols, collapseBlankRows);
        TwzReportCellPositions shuffled;
        load(shuffled, order);
        const Grid actual = grid(shuffled, adjust, suppressBlankCols, collapseBlankRows);
        ASSERT_EQ(actual.cols, expected.cols) << "round " << round;
        ASSERT_EQ(actual.rows, expected.rows) << "round " << round;
        ASSERT_EQ(actual.blank, expected.blank) << "round " << round;
        std::map<quint32, const TwzReportCellPosition *> byStream;
        for (int i = 0; i < sorted.Count(); ++i)
            byStream[sorted.Items(i)->StreamPos] = sorted.Items(i);
        for (int i = 0; i < shuffled.Count(); ++i) {
            const TwzReportCellPosition &p = *shuffled.Items(i);
            const TwzReportCellPosition &w = *byStream.at(p.StreamPos);
            EXPECT_EQ((std::array{p.Left, p.Top, p.Width, p.Height, p.Col, p.ColSpan, p.Row, p.RowSpan}),
                      (std::array{w.Left, w.Top, w.Width, w.Height, w.Col, w.ColSpan, w.Row, w.RowSpan}))
                << "round " << round << ", box " << p.StreamPos;
        }
    }
}
