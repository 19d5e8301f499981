/*
 * Checks a string grid whose rows can open into groups of child rows, first through its record
 * list and then by mouse. The fixture builds a header and five data rows, fills the child rows on
 * each expansion, and logs both row events. The tests compare the event log, the texts of column 1
 * and the records written as short strings. Records hold grid rows, so they shift when a group
 * above them opens or closes, and later steps use the shifted numbers.
 */
#include "wzcommon/controls/wzStringGridEx.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/GuiTestSupport.h"

#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class StringGridExGui : public GuiTest {
protected:
    void SetUp() override
    {
        grid = std::make_unique<TwzStringGridEx>();
        grid->resize(360, 420);
        grid->SetColCount(3);
        grid->SetRowCount(6);
        grid->SetDefaultColWidth(100);
        for (int r = 1; r < 6; ++r)
            grid->SetCells(1, r, QStringLiteral("row %1").arg(r));
        // The child rows must already be inserted when this runs: it writes to row + 1 up to row +
        // count, which would otherwise overwrite the texts of the rows that follow.
        grid->OnExpandRow = [this](QObject *, int row, int count) {
            events << QStringLiteral("+%1:%2").arg(row).arg(count);
            for (int i = 1; i <= count; ++i)
                grid->SetCells(1, row + i, QStringLiteral("child %1.%2").arg(row).arg(i));
        };
        grid->OnCollapseRow = [this](QObject *, int row, int count) {
            events << QStringLiteral("-%1:%2").arg(row).arg(count);
        };
    }

    // Renders each record as row/children, with an e when expanded, such as 2/3e. The strings keep
    // list order, which need not be row order.
    QStringList records() const
    {
        QStringList out;
        for (int i = 0; i < rows().Count(); ++i)
            out << QStringLiteral("%1/%2%3")
                       .arg(rows().Items(i).ARow)
                       .arg(rows().Items(i).ChildCount)
                       .arg(rows().Items(i).IsExpanded ? "e" : "");
        return out;
    }
    TExpandableRows &rows() const { return grid->ExpandableRows(); }

    std::unique_ptr<TwzStringGridEx> grid;
    QStringList events;
};

} // namespace

TEST_F(StringGridExGui, ExpandingAndCollapsingMoveTheLaterGroups)
{
    rows().SetRowExpandable(2, 3, false);
    rows().SetRowExpandable(4, 2, false);
    rows().SetRowExpandable(5, 0, false);
    rows().SetRowExpandable(2, 9, true);
    EXPECT_EQ(records(), (QStringList{"2/3", "4/2", "5/0"})) << "a row is declared once";

    rows().ExpandRow(2);
    EXPECT_EQ(events, QStringList{"+2:3"});
    // 6 rows plus 3 children make 9, and the groups at rows 4 and 5 move to 7 and 8.
    EXPECT_EQ(grid->RowCount(), 9);
    EXPECT_EQ(grid->Cols(1).mid(1), (QStringList{"row 1", "row 2", "child 2.1", "child 2.2", "child 2.3", "row 3",
                                                 "row 4", "row 5"}));
    EXPECT_EQ(records(), (QStringList{"2/3e", "7/2", "8/0"}));
    EXPECT_EQ(rows().RowStatus(2), ersExpanded);
    EXPECT_EQ(rows().RowStatus(7), ersCollapsed);
    EXPECT_EQ(rows().RowStatus(3), ersNone);

    // Nothing happens twice, and a group without children never opens.
    events.clear();
    // In turn: a group already open, one already closed, one with no children, and a row that has
    // no record.
    rows().ExpandRow(2);
    rows().CollapseRow(7);
    rows().ExpandRow(8);
    rows().ExpandRow(99);
    EXPECT_TRUE(events.isEmpty());

    rows().CollapseRow(2);
    EXPECT_EQ(events, QStringList{"-2:3"});
    EXPECT_EQ(grid->Cols(1).mid(1), (QStringList{"row 1", "row 2", "row 3", "row 4", "row 5"}));
    EXPECT_EQ(records(), (QStringList{"2/3", "4/2", "5/0"}));

    // Every group opens although each opening moves the later ones.
    events.clear();
    // Opening row 2 adds 3 rows, so the group declared at row 4 opens at 7. Its 2 children then
    // push the last group to 5 + 3 + 2 = 10.
    rows().ExpandAll();
    EXPECT_EQ(events, (QStringList{"+2:3", "+7:2"}));
    EXPECT_EQ(records(), (QStringList{"2/3e", "7/2e", "10/0"}));
    EXPECT_EQ(grid->Cells(1, 10), QStringLiteral("row 5"));
    rows().CollapseAll();
    EXPECT_EQ(records(), (QStringList{"2/3", "4/2", "5/0"}));

    // Remove takes a list index, not a grid row: the last valid index is Count() - 1, and index 1
    // further down drops the record of row 4.
    EXPECT_THROW(rows().Remove(rows().Count()), EListError);
    try {
        rows().Remove(-1);
    } catch (const EListError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds"));
    }
    rows().Remove(1);
    EXPECT_EQ(records(), (QStringList{"2/3", "5/0"}));
}

TEST_F(StringGridExGui, CollapsingAGroupTakesItsExpandedInnerGroupsAlong)
{
    rows().SetRowExpandable(1, 2, false);
    rows().SetRowExpandable(3, 1, false);
    rows().ExpandRow(1);
    // The owner declares the inner groups of a group it fills.
    rows().SetRowExpandable(3, 2, false);
    // The group now at row 5 was declared at row 3. The inner group stands last because it was
    // declared last.
    EXPECT_EQ(records(), (QStringList{"1/2e", "5/1", "3/2"}));
    rows().ExpandRow(3);
    EXPECT_EQ(records(), (QStringList{"1/2e", "7/1", "3/2e"}));
    events.clear();
    // The inner group closes first, while its row still exists. The group below goes back from row
    // 7 by 2 + 2 rows to 3.
    rows().CollapseRow(1);
    EXPECT_EQ(events, (QStringList{"-3:2", "-1:2"}));
    EXPECT_EQ(grid->Cols(1).mid(1), (QStringList{"row 1", "row 2", "row 3", "row 4", "row 5"}));
    // No record is left on a row above the group's end or on another group.
    EXPECT_EQ(records(), (QStringList{"1/2", "3/1"}));
}

TEST_F(StringGridExGui, TheBoxAndDoubleClicksToggleAndTheGroupColumnIsNotEdited)
{
    grid->SetOptions(grid->Options() | goEditing);
    rows().SetRowExpandable(2, 2, false);
    // Declared as already expanded, so that one picture shows both kinds of box.
    rows().SetRowExpandable(4, 1, true);
    showActive(grid.get());
    const QRect cell = grid->CellRect(1, 2);
    const QRect box = TwzStringGridEx::ExpandBoxRect(cell);
    EXPECT_EQ(box.left(), cell.left() + 6);
    EXPECT_EQ(box.size(), QSize(9, 9));

    const QImage image = grabImage(grid->viewport());
    keepArtefact(image, QStringLiteral("stringgrid"), QStringLiteral("expandable-rows"));
    // EXPAND: a plus; COLLAPSE: a minus, both in a black frame.
    const QRect plusBox = box;
    const QRect minusBox = TwzStringGridEx::ExpandBoxRect(grid->CellRect(1, 4));
    const QRgb black = qRgb(0, 0, 0);
    // The box is 9 pixels wide, so offset 4 is its middle. The pixel at (4, 2) lies on the upright
    // alone and tells a plus from a minus.
    EXPECT_EQ(image.pixel(plusBox.left(), plusBox.top() + 4), black);
    EXPECT_EQ(image.pixel(plusBox.left() + 4, plusBox.top() + 2), black) << "the plus's upright";
    EXPECT_EQ(image.pixel(plusBox.left() + 4, plusBox.top() + 4), black);
    EXPECT_EQ(image.pixel(minusBox.left() + 4, minusBox.top() + 4), black);
    EXPECT_NE(image.pixel(minusBox.left() + 4, minusBox.top() + 2), black) << "a minus has no upright";
    EXPECT_EQ(image.pixel(plusBox.left() + 2, plusBox.top() + 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(plusBox.left(), plusBox.top()), rgbOf(clWindow)) << "rounded corner";

    // A click beside the box only selects the cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 40, cell.center().y()));
    EXPECT_EQ(rows().RowStatus(2), ersCollapsed);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_FALSE(grid->EditorMode()) << "the group column is never edited in place";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(rows().RowStatus(2), ersExpanded);
    doubleClick(grid->viewport(), QPoint(cell.left() + 60, cell.center().y()));
    EXPECT_EQ(rows().RowStatus(2), ersCollapsed);
    grid->SetCol(2);
    grid->ShowEditor();
    EXPECT_TRUE(grid->EditorMode()) << "other columns edit";
}
