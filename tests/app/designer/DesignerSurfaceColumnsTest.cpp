#include "DesignerSurfaceSupport.h"

namespace tabulix::test {
namespace {

constexpr int kColumns = 4;
constexpr int kWidth = 60;
// Neighbours share a 1-pixel border.
constexpr int left(int column)
{
    return 10 + (kWidth - 1) * column;
}

// Four adjacent columns, each a label in the column header over a database
// text in the data band over an expression in the totals band, and a shape
// standing in the data band right of them.
class SurfaceColumnsGui : public SurfaceTest {
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            delete heads[i];
            delete texts[i];
            delete sums[i];
        }
        for (int c = 0; c < kColumns; ++c) {
            const std::string n = std::to_string(c + 1);
            cols[c][0] = make<TWZLabel>(report->Bands[bColumnHeader], "Head" + n, left(c), 5, kWidth, 18);
            cols[c][1] = make<TWZDBText>(report->Bands[bData], "Field" + n, left(c), 2, kWidth, 18);
            cols[c][2] = make<TWZExpression>(report->Bands[bTotals], "Total" + n, left(c), 5, kWidth, 18);
        }
        dataShape = make<TWZShape>(report->Bands[bData], "Stripe", 280, 0, 30, 10);
        report->UndoRedoManager()->Clear();
        report->SetModified(false);
        box->UpdateSelectRect();
        QCoreApplication::processEvents();
    }

    // The left edges of every column's three members, column by column.
    std::vector<std::array<int, 3>> lefts() const
    {
        std::vector<std::array<int, 3>> result;
        for (const auto &column : cols)
            result.push_back({column[0]->LeftPix(), column[1]->LeftPix(), column[2]->LeftPix()});
        return result;
    }
    static std::vector<std::array<int, 3>> same(std::initializer_list<int> values)
    {
        std::vector<std::array<int, 3>> result;
        for (int v : values)
            result.push_back({v, v, v});
        return result;
    }
    std::vector<std::array<int, 3>> widths() const
    {
        std::vector<std::array<int, 3>> result;
        for (const auto &column : cols)
            result.push_back({column[0]->WidthPix(), column[1]->WidthPix(), column[2]->WidthPix()});
        return result;
    }
    // The right or left middle handle of the selected object.
    QPoint rightHandle(TWZPrintable *obj) const
    {
        const QRect r = box->ItemRect(obj);
        return QPoint(r.left() + r.width() - 2, r.top() + r.height() / 2);
    }
    QPoint leftHandle(TWZPrintable *obj) const
    {
        const QRect r = box->ItemRect(obj);
        return QPoint(r.left() + 2, r.top() + r.height() / 2);
    }
    // Presses with Alt on a handle of an object and drags it by dx.
    QImage altDragHandle(TWZPrintable *obj, QPoint handle, int dx)
    {
        QTest::mouseClick(vp(), Qt::LeftButton, {}, centre(obj));
        hover(handle);
        EXPECT_NE(vp()->cursor().shape(), Qt::ArrowCursor);
        press(handle, Qt::AltModifier);
        dragTo(handle + QPoint(dx, 0), Qt::AltModifier);
        const QImage during = picture();
        release(handle + QPoint(dx, 0), Qt::AltModifier);
        return during;
    }
    // Each pixel in the rectangle is the inverse of the picture before.
    static void expectInverted(const QImage &before, const QImage &during, const QRect &r)
    {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb b = before.pixel(x, y) & 0xFFFFFF, d = during.pixel(x, y) & 0xFFFFFF;
                ASSERT_EQ(d, b ^ 0xFFFFFF) << x << "," << y;
            }
        }
    }
    // The component indexes of the members, band by band.
    std::vector<int> order(int member) const
    {
        std::vector<int> result;
        for (const auto &column : cols)
            result.push_back(column[member]->ComponentIndex());
        return result;
    }

    std::array<std::array<TWZPrintable *, 3>, kColumns> cols{};
    TWZShape *dataShape = nullptr;
};

TEST_F(SurfaceColumnsGui, MovingTheThirdColumnFirstShiftsTheOthersInEveryBand)
{
    const QImage before = picture();
    press(centre(cols[2][1]), Qt::AltModifier);
    EXPECT_EQ(vp()->cursor().shape(), Qt::DragMoveCursor);
    dragTo(centre(cols[0][1]), Qt::AltModifier);
    // The marker stands at the first column's left across the column bands.
    const int top = 38 + report->Bands[bPageHeader]->HeightPix();
    const int height = report->Bands[bColumnHeader]->HeightPix() + report->Bands[bData]->HeightPix()
                       + report->Bands[bTotals]->HeightPix();
    const QRect marker(38 + left(0), top, 4, height);
    EXPECT_EQ(box->MoveRect(), marker);
    const QImage during = picture();
    keepArtefact(during, QStringLiteral("designer"), QStringLiteral("surface-column-move"));
    expectInverted(before, during, marker.adjusted(1, 1, -1, -1));
    release(centre(cols[0][1]), Qt::AltModifier);

    EXPECT_EQ(lefts(), same({left(0) + 59, left(1) + 59, left(0), left(3)}));
    EXPECT_EQ(undoSteps(), 1);
    // Component order follows the columns from left to right.
    for (int member = 0; member < 3; ++member)
        EXPECT_EQ(order(member), (std::vector<int>{1, 2, 0, 3})) << member;
    EXPECT_EQ(dataShape->LeftPix(), 280);
    // The moved column's member of the last column band is selected.
    EXPECT_EQ(box->SelectedObjects(), QList<TWZPrintable *>{cols[2][2]});
    EXPECT_TRUE(report->ReportOptions()->EnableColumns());

    box->Undo();
    EXPECT_EQ(lefts(), same({left(0), left(1), left(2), left(3)}));
}

TEST_F(SurfaceColumnsGui, MovingAColumnRightPutsItBehindTheTarget)
{
    press(centre(cols[0][0]), Qt::AltModifier);
    dragTo(centre(cols[2][0]), Qt::AltModifier);
    // Moving right: the marker stands at the target's right edge.
    EXPECT_EQ(box->MoveRect().left(), 38 + left(2) + kWidth);
    release(centre(cols[2][0]), Qt::AltModifier);
    EXPECT_EQ(lefts(), same({left(2), left(1) - 59, left(2) - 59, left(3)}));
    for (int member = 0; member < 3; ++member)
        EXPECT_EQ(order(member), (std::vector<int>{2, 0, 1, 3})) << member;
}

TEST_F(SurfaceColumnsGui, DroppingAColumnOnItsOwnPlaceChangesNothing)
{
    press(centre(cols[1][1]), Qt::AltModifier);
    dragTo(centre(cols[1][1]) + QPoint(8, 0), Qt::AltModifier);
    release(centre(cols[1][1]) + QPoint(8, 0), Qt::AltModifier);
    EXPECT_EQ(lefts(), same({left(0), left(1), left(2), left(3)}));
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_FALSE(report->Modified());
}

TEST_F(SurfaceColumnsGui, WideningAColumnByItsRightHandleMovesTheColumnsRightOfIt)
{
    const QImage before = picture();
    const QRect r = box->ItemRect(cols[1][1]);
    const QImage during = altDragHandle(cols[1][1], rightHandle(cols[1][1]), 16);
    keepArtefact(during, QStringLiteral("designer"), QStringLiteral("surface-column-resize"));
    // The line stands 16 pixels right of the old edge, from the top down.
    const int x = r.left() + r.width() + 16;
    expectInverted(before, during, QRect(x, 0, 1, 30));
    EXPECT_EQ(widths(), (std::vector<std::array<int, 3>>{{60, 60, 60}, {76, 76, 76}, {60, 60, 60}, {60, 60, 60}}));
    EXPECT_EQ(lefts(), same({left(0), left(1), left(2) + 16, left(3) + 16}));
    EXPECT_EQ(dataShape->LeftPix(), 280);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(SurfaceColumnsGui, NarrowingAColumnByItsLeftHandleWidensItsLeftNeighbour)
{
    altDragHandle(cols[1][1], leftHandle(cols[1][1]), 16);
    EXPECT_EQ(widths(), (std::vector<std::array<int, 3>>{{76, 76, 76}, {44, 44, 44}, {60, 60, 60}, {60, 60, 60}}));
    EXPECT_EQ(lefts(), same({left(0), left(1) + 16, left(2), left(3)}));
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(SurfaceColumnsGui, AHandleReleasedWhereItWasPressedChangesNothing)
{
    for (bool rightSide : {true, false}) {
        TWZPrintable *obj = cols[2][1];
        altDragHandle(obj, rightSide ? rightHandle(obj) : leftHandle(obj), 0);
        EXPECT_EQ(widths()[2], (std::array<int, 3>{60, 60, 60})) << rightSide;
        EXPECT_EQ(lefts(), same({left(0), left(1), left(2), left(3)})) << rightSide;
        EXPECT_EQ(undoSteps(), 0) << rightSide;
    }
}

TEST_F(SurfaceColumnsGui, WithoutColumnProcessingOrOutsideColumnBandsAltChangesNothingSpecial)
{
    report->ReportOptions()->SetEnableColumns(false);
    altDragHandle(cols[1][1], rightHandle(cols[1][1]), 16);
    EXPECT_EQ(widths(), (std::vector<std::array<int, 3>>{{60, 60, 60}, {60, 76, 60}, {60, 60, 60}, {60, 60, 60}}));
    EXPECT_EQ(lefts(), same({left(0), left(1), left(2), left(3)}));

    press(centre(cols[2][1]), Qt::AltModifier);
    EXPECT_NE(vp()->cursor().shape(), Qt::DragMoveCursor);
    dragTo(centre(cols[2][1]) + QPoint(16, 0), Qt::AltModifier);
    release(centre(cols[2][1]) + QPoint(16, 0), Qt::AltModifier);
    EXPECT_EQ(cols[2][1]->LeftPix(), left(2) + 16);
    EXPECT_EQ(cols[2][0]->LeftPix(), left(2));

    // The page header is no column band: its label moves on its own.
    report->ReportOptions()->SetEnableColumns(true);
    const int titleLeft = title->LeftPix();
    drag(centre(title), centre(title) + QPoint(16, 0), Qt::AltModifier);
    EXPECT_EQ(title->LeftPix(), titleLeft + 16);
    EXPECT_TRUE(report->ReportOptions()->EnableColumns());
}

} // namespace
} // namespace tabulix::test
