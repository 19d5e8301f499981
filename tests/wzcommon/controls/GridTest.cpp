/*
 * Checks TwzStringGrid through its cell geometry, its reaction to keys and mouse, and the pixels
 * it paints. The fixture makes a grid of 5 columns and 20 rows, with row 0 and column 0 fixed, and
 * leaves it hidden; tests that need layout, input or painting show it themselves after setting it
 * up. Painting tests grab the viewport, so image coordinates match those of CellRect, and then
 * count, bound or compare pixels in exact colours. Handlers on the grid supply column formats,
 * cell parameters and protection, and record what the editor stores. Later steps of a test rely on
 * the scroll position, current cell and contents left by earlier ones.
 */
#include "wzcommon/controls/wzStringGrid.h"

#include "tests/support/GuiTestSupport.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Bounding box of the pixels of one colour.
QRect boxOf(const QImage &image, const QRect &rect, QRgb colour)
{
    // Starts as a null rectangle, which uniting with a pixel replaces by that pixel. With no match
    // it stays null, so callers can use isValid() to ask whether the colour occurs. The mask
    // leaves alpha out of the comparison.
    QRect box;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Rows of a rectangle that hold any pixel darker than mid grey.
QList<int> inkRows(const QImage &image, const QRect &rect)
{
    QList<int> rows;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                // Leaving the inner loop here lists a row once at most. The rows come out in
                // ascending order, so first() and last() give the top and bottom of the ink.
                rows << y;
                break;
            }
    return rows;
}

class GridGui : public GuiTest {
protected:
    void SetUp() override
    {
        grid = std::make_unique<TwzStringGrid>();
        grid->resize(400, 260);
        grid->SetColCount(5);
        grid->SetRowCount(20);
        grid->SetDefaultColWidth(64);
        grid->SetDefaultRowHeight(24);
    }

    QImage shot(const QString &name)
    {
        // Lets pending layout and repaint events run first, so the picture shows the state the
        // test has just set.
        QApplication::processEvents();
        const QImage image = grabImage(grid->viewport());
        keepArtefact(image, QStringLiteral("grid"), name);
        return image;
    }

    std::unique_ptr<TwzStringGrid> grid;
};

} // namespace

TEST_F(GridGui, CellRectanglesAndMouseCellsFollowScrolling)
{
    // Ten columns of 65 pixels are wider than the 400-pixel grid, which leaves room to scroll
    // sideways.
    grid->SetColCount(10);
    showActive(grid.get());
    // Columns and rows take their size plus one line.
    EXPECT_EQ(grid->CellRect(0, 0), QRect(0, 0, 64, 24));
    // Column 0 takes 64 pixels plus its line, so column 1 starts at 65; row 1 starts at 24 + 1 =
    // 25. Likewise column 3 starts at 3 * 65 = 195 and row 2 at 2 * 25 = 50.
    EXPECT_EQ(grid->CellRect(1, 1), QRect(65, 25, 64, 24));
    EXPECT_EQ(grid->CellRect(3, 2), QRect(195, 50, 64, 24));

    // topRow and leftCol name the first row and column shown after the fixed ones. With top row 5,
    // row 7 is the third shown, so it starts at 25 + 2 * 25 = 75. An empty rectangle marks a cell
    // that is out of view.
    const struct {
        int topRow, leftCol;
        int col, row;
        QRect rect;
    } cases[] = {
        {5, 1, 1, 5, QRect(65, 25, 64, 24)},
        {5, 1, 1, 4, QRect()},             // scrolled away
        {5, 1, 0, 7, QRect(0, 75, 64, 24)}, // the fixed column stays
        {5, 2, 2, 0, QRect(65, 0, 64, 24)}, // the fixed row stays
        {5, 2, 1, 6, QRect()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.topRow << "/" << c.leftCol << " cell " << c.col << "," << c.row);
        grid->SetTopRow(c.topRow);
        grid->SetLeftCol(c.leftCol);
        EXPECT_EQ(grid->CellRect(c.col, c.row), c.rect);
        if (!c.rect.isEmpty()) {
            EXPECT_EQ(grid->MouseCoord(c.rect.left() + 3, c.rect.top() + 3), (TGridCoord{c.col, c.row}));
            // right() and bottom() are the last pixels inside the cell, so this tests the far
            // corner, just before the grid line.
            EXPECT_EQ(grid->MouseCoord(c.rect.right(), c.rect.bottom()), (TGridCoord{c.col, c.row}));
        }
    }
    // The scroll bars move the grid by whole cells.
    grid->verticalScrollBar()->setValue(3);
    // The bar's value counts the rows scrolled away, and the first scrolling row is 1, so value 3
    // gives top row 4. In the next checks y = 30 falls in the first row below the fixed one, and y
    // = 5 in the fixed row itself.
    EXPECT_EQ(grid->TopRow(), 4);
    EXPECT_EQ(grid->MouseCoord(5, 30).Y, 4);
    EXPECT_EQ(grid->MouseCoord(5, 5).Y, 0);
}

// A cell far below or right of the view is scrolled into it just enough:
// its far edge shows, and one more row or column before it would hide it;
// one above or left of it becomes the first shown. Rows and columns of
// mixed sizes, one taller and wider than the view.
TEST_F(GridGui, FarCellsScrollJustIntoView)
{
    grid->SetRowCount(5000);
    grid->SetColCount(400);
    for (int i = 7; i < 5000; i += 7)
        grid->SetRowHeights(i, 40);
    for (int i = 5; i < 400; i += 5)
        grid->SetColWidths(i, 100);
    grid->SetRowHeights(4000, 1000);
    // Column 300 also got width 100 in the loop above, so this must come after it.
    grid->SetColWidths(300, 2000);
    showActive(grid.get());
    const int height = grid->viewport()->height(), width = grid->viewport()->width();
    // The order matters, because each cell is approached from the scroll position the previous one
    // left. "up" and "back" mean that the cell then lies above or left of the view and must become
    // the first shown. Row 4000 comes from above but is taller than the view, so it too must end
    // up first, as must column 300 for its width.
    const struct {
        int col, row;
        bool up, back;
    } cells[] = {{3, 4990, false, false},
                 {399, 2500, true, false},
                 {250, 4000, false, true},
                 {300, 30, true, false},
                 {2, 3, true, true}};
    for (const auto &c : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << c.col << "," << c.row);
        grid->FocusCell(c.col, c.row, true);
        const int top = grid->TopRow(), left = grid->LeftCol();
        if (c.up) {
            EXPECT_EQ(top, c.row);
        } else if (grid->RowHeights(c.row) < height) {
            EXPECT_LE(grid->CellRect(c.col, c.row).bottom(), height);
            int bottom = grid->RowHeights(0) + 1; // the fixed row
            // Adds up the height as if the view began one row earlier, to prove that the grid did
            // not scroll further than needed. The sum includes the line below the target row,
            // which may fall outside the view, hence height + 1. A top row of 1 is exempt, since
            // no scrolling row comes before it.
            for (int r = top - 1; r <= c.row; ++r)
                bottom += grid->RowHeights(r) + 1;
            EXPECT_TRUE(top == 1 || bottom > height + 1) << "top row " << top;
        } else {
            EXPECT_EQ(top, c.row);
        }
        if (c.back) {
            EXPECT_EQ(left, c.col);
        } else if (grid->ColWidths(c.col) < width) {
            EXPECT_LE(grid->CellRect(c.col, c.row).right(), width);
            int right = grid->ColWidths(0) + 1; // the fixed column
            // The same sum sideways: fixed column, one column more than is shown, and everything
            // up to the target.
            for (int col = left - 1; col <= c.col; ++col)
                right += grid->ColWidths(col) + 1;
            EXPECT_TRUE(left == 1 || right > width + 1) << "left column " << left;
        } else {
            EXPECT_EQ(left, c.col);
        }
    }
}

TEST_F(GridGui, BorderDragWidensAColumn)
{
    grid->SetOptions(grid->Options() | goColSizing);
    int changes = 0;
    grid->OnColumnSizeChanged = [&](QObject *) { ++changes; };
    showActive(grid.get());
    QWidget *view = grid->viewport();
    // Column 1 covers x = 65 to 128, so 129 is the line after it, where the drag takes hold.
    const int border = 65 + 64; // right edge of column 1
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(border, 10));
    QTest::mouseMove(view, QPoint(border + 30, 12));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(border + 30, 12));
    // The pointer moved 30 pixels right, so 64 becomes 94. Column 2 keeps its width and merely
    // shifts, and the whole drag is announced once.
    EXPECT_EQ(grid->ColWidths(1), 94);
    EXPECT_EQ(grid->ColWidths(2), 64);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid->CellRect(2, 1).left(), 65 + 94 + 1);

    // Dragging left shrinks it, never below nothing.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(65 + 94, 10));
    QTest::mouseMove(view, QPoint(0, 10));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(0, 10));
    // The pointer went 159 pixels left while the column was 94 wide, so the width stops at 0
    // instead of turning negative.
    EXPECT_EQ(grid->ColWidths(1), 0);
}

TEST_F(GridGui, KeysMoveTheCurrentCell)
{
    showActive(grid.get());
    // The page size depends on the real viewport height, so it is read from the grid and the
    // expected rows are built from it.
    const int page = grid->VisibleRowCount();
    EXPECT_GT(page, 3);
    // Each step starts from the cell the one before it reached, beginning at column 1, row 1. Home
    // stops at column 1 because column 0 is fixed. With Ctrl, Home and End move the row as well,
    // to the first and last scrolling rows.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int col, row;
    } steps[] = {
        {Qt::Key_Down, {}, 1, 2},
        {Qt::Key_Right, {}, 2, 2},
        {Qt::Key_Right, {}, 3, 2},
        {Qt::Key_Up, {}, 3, 1},
        {Qt::Key_Up, {}, 3, 1}, // the fixed row is never current
        {Qt::Key_PageDown, {}, 3, 1 + page},
        {Qt::Key_End, {}, 4, 1 + page},
        {Qt::Key_Home, {}, 1, 1 + page},
        {Qt::Key_End, Qt::ControlModifier, 4, 19},
        {Qt::Key_Home, Qt::ControlModifier, 1, 1},
    };
    for (const auto &s : steps) {
        QTest::keyClick(grid.get(), s.key, s.mods);
        EXPECT_EQ(grid->Col(), s.col) << s.key;
        EXPECT_EQ(grid->Row(), s.row) << s.key;
    }
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(grid->TopRow(), 1) << "the current row is scrolled into view";
    EXPECT_FALSE(grid->CellRect(4, 19).isEmpty());

    // Shift extends the selection from the anchor (with Left and Right the
    // string grid sizes the column instead).
    QTest::keyClick(grid.get(), Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(grid.get(), Qt::Key_Up, Qt::ShiftModifier);
    // The anchor stays at row 19, where Ctrl+End left it, while two steps up bring the other end
    // to row 17.
    EXPECT_EQ(grid->Selection(), (TGridRect{4, 17, 4, 19}));
}

TEST_F(GridGui, EditorCommitsThroughTheSetTextPath)
{
    grid->SetOptions(grid->Options() | goEditing);
    QStringList stored;
    // Records each store as "col,row=value", so the test sees both what was written and how often.
    grid->OnSetEditText = [&](QObject *, int col, int row, const QString &value) {
        stored << QStringLiteral("%1,%2=%3").arg(col).arg(row).arg(value);
    };
    grid->SetCells(1, 1, QStringLiteral("old"));
    showActive(grid.get());
    QTest::keyClick(grid.get(), Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->geometry(), grid->CellRect(1, 1));
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("old"));
    grid->InplaceEditor()->setText(QStringLiteral("new"));
    // Writes the editor's text into the cell and reports it through OnSetEditText. The second call
    // below finds text and cell equal and reports nothing.
    grid->FlashEditorBuffer();
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("new"));
    EXPECT_EQ(stored, QStringList{QStringLiteral("1,1=new")});
    grid->FlashEditorBuffer();
    EXPECT_EQ(stored.size(), 1) << "an unchanged editor stores nothing";

    // Moving on with the arrow keys stores the text too; Escape drops it.
    grid->InplaceEditor()->setText(QStringLiteral("newer"));
    // The key goes to the editor, not the grid. The editor's text is stored in row 1 before the
    // current cell moves to row 2, so the next F2 opens on the empty cell (1,2).
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("newer"));
    EXPECT_EQ(grid->Row(), 2);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    grid->InplaceEditor()->setText(QStringLiteral("dropped"));
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 2), QString());
}

TEST_F(GridGui, CheckBoxCellsAndCentredLayout)
{
    grid->SetDefaultColWidth(80);
    // Makes column 1 a boolean column. The other columns keep the style passed in.
    grid->OnGetColFormat = [](QObject *, int col, TSortStyle &style, QString &, QString &) {
        if (col == 1)
            style = ssBoolean;
    };
    grid->SetCells(1, 1, QStringLiteral("t"));
    // The leading space matters: the text is not trimmed, so it does not count as true and gets a
    // box without a tick. An empty cell gets no box at all.
    grid->SetCells(1, 2, QStringLiteral(" true"));
    grid->SetCells(1, 3, QString());
    grid->SetCells(1, 4, QStringLiteral("+"));
    // Moves the current cell out of column 1, so the check boxes are painted on the plain window
    // colour that the corner check expects.
    grid->SetCol(2);
    showActive(grid.get());
    const QImage image = shot(QStringLiteral("checkboxes"));
    const QRgb green = qRgb(0, 128, 0), frame = qRgb(0, 0, 128);
    const struct {
        int row;
        bool box, tick;
    } cells[] = {{1, true, true}, {2, true, false}, {3, false, false}, {4, true, true}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.row);
        const QRect r = grid->CellRect(1, c.row);
        EXPECT_EQ(countPixels(image, r, frame) > 0, c.box);
        EXPECT_EQ(countPixels(image, r, green) > 0, c.tick);
        if (c.box) {
            // 13 x 13, centred in the cell, corners showing the cell.
            const QRect box = boxOf(image, r, frame);
            EXPECT_EQ(box.size(), QSize(13, 13));
            // With a width of 80 this gives (80 - 13) / 2 + 0 = 33 pixels from the cell's left
            // edge. An odd width adds one more: 81 gives 34 + 1 = 35.
            EXPECT_EQ(box.left(), r.left() + (r.width() - 13) / 2 + (r.width() % 2));
            EXPECT_EQ(image.pixel(box.topLeft()), rgbOf(clWindow));
        }
    }

    // A handler that centres the layout keeps one line in a taller row.
    const QString words = QStringLiteral("several words wrap here");
    grid->SetCells(3, 2, words);
    grid->SetCells(3, 3, words);
    // Factor 2 makes data rows three lines high, so the words, too long for 80 pixels, have room
    // to wrap in cell (3,2). Cell (3,3) holds the same words and differs by its layout alone.
    grid->SetRowHeightFactor(2);
    grid->OnGetCellParams = [](QObject *, int col, int row, TCellParams &p) {
        if (col == 3 && row == 3)
            p.Layout = tlCenter;
    };
    const QImage tall = shot(QStringLiteral("row-height-factor"));
    // Trims the cell's edges, so that dark pixels at the border are not taken for text.
    const QList<int> wrapped = inkRows(tall, grid->CellRect(3, 2).adjusted(2, 1, -2, -1));
    const QList<int> centred = inkRows(tall, grid->CellRect(3, 3).adjusted(2, 1, -2, -1));
    ASSERT_FALSE(wrapped.isEmpty());
    ASSERT_FALSE(centred.isEmpty());
    const int lineHeight = QFontMetrics(grid->font()).height();
    EXPECT_GT(wrapped.last() - wrapped.first(), lineHeight) << "more than one line";
    EXPECT_LE(centred.last() - centred.first(), lineHeight);
    const QRect cell = grid->CellRect(3, 3);
    // The ink of a line is not symmetrical about its middle, because letters rise and descend by
    // different amounts, so a few pixels of tolerance are allowed.
    EXPECT_NEAR((centred.first() + centred.last()) / 2.0, cell.center().y(), 3.0);
}

TEST_F(GridGui, SortMarkersNotesPastedBlockAndProtectedText)
{
    grid->SetCells(1, 0, QStringLiteral("Name"));
    grid->SetColWidths(2, 14);
    grid->SetSortItems({TwzGridSortItem::Create(1, sdAscending), TwzGridSortItem::Create(2, sdDescending)});
    grid->SetCells(3, 1, QStringLiteral("secret"));
    grid->SetCells(3, 2, QStringLiteral("********"));
    grid->OnGetEditProtected = [](QObject *, int col, int row, bool &secret) { secret = col == 3 && row == 1; };
    const TCellNoteStyle notes[] = {cnsNeutral, cnsWarning, cnsError};
    grid->OnGetCellParams = [&](QObject *, int col, int row, TCellParams &p) {
        // The row bounds also keep row - 1 inside the three-element array, since the handler is
        // called for other rows too.
        if (col == 4 && row >= 1 && row <= 3)
            p.NoteStyle = notes[row - 1];
    };
    showActive(grid.get());
    grid->SetCol(1);
    grid->SetRow(3);
    // Must follow SetCol and SetRow, because a change of current cell drops the block. The marked
    // cells are columns 1 and 2 in rows 4 and 5.
    grid->SetPastedBlock(2, 2, 4);
    QImage image = shot(QStringLiteral("markers-notes-pasted"));

    const QRgb red = rgbOf(clRed);
    const QRect header1 = grid->CellRect(1, 0), header2 = grid->CellRect(2, 0);
    EXPECT_GT(countPixels(image, header1, red), 10) << "sort marker";
    const QRect marker = boxOf(image, header1, red);
    // The marker's triangle spans x - 1 .. x + 7 with x = right - 12.
    const int right = header1.left() + header1.width();
    // The header spans x = 65 to 128, so right is 129 and the marker must lie between 116 and 124.
    EXPECT_GE(marker.left(), right - 13);
    EXPECT_LE(marker.right(), right - 5);
    EXPECT_GE(marker.top(), 2);
    EXPECT_LE(marker.bottom(), 2 + 6);
    EXPECT_EQ(countPixels(image, header2, red), 0) << "no marker in a 14-pixel header";

    // For 24-pixel rows this is 24 / 3 + 1 = 9. The note mark fills the top right corner and still
    // reaches the right edge 9 pixels down, while the cell's lower left stays free of it.
    const int s = grid->DefaultRowHeight() / 3 + 1;
    const QRgb noteColours[] = {rgbOf(clGreen), rgbOf(TColor(0x78A0FF)), red};
    for (int i = 0; i < 3; ++i) {
        const QRect r = grid->CellRect(4, i + 1);
        EXPECT_EQ(image.pixel(r.right(), r.top()), noteColours[i]) << i;
        EXPECT_EQ(image.pixel(r.right(), r.top() + s), noteColours[i]) << i;
        EXPECT_NE(image.pixel(r.left() + 2, r.bottom() - 2), noteColours[i]) << i;
    }

    const QRgb pasted = rgbOf(TColor(0xFFDDFF));
    for (int col = 1; col <= 4; ++col)
        for (int row = 3; row <= 6; ++row) {
            // The loops also visit a margin around the block, rows 3 and 6 and columns 3 and 4, to
            // show that the colour does not spill over. The sampled pixel sits near the cell's
            // lower left corner, clear of text.
            const bool inside = col <= 2 && row >= 4 && row <= 5;
            const QRect r = grid->CellRect(col, row);
            EXPECT_EQ(image.pixel(r.left() + 1, r.bottom() - 1) == pasted, inside) << col << "," << row;
        }

    // The secret cell draws eight asterisks, like a cell holding them.
    const QImage secret = image.copy(grid->CellRect(3, 1));
    const QImage asterisks = image.copy(grid->CellRect(3, 2));
    EXPECT_EQ(differingPixels(secret, asterisks), 0);

    // Another current cell drops the pasted block.
    grid->SetRow(8);
    // A column count of -1 means that there is no pasted block.
    EXPECT_EQ(grid->PastedColCount(), -1);
    image = shot(QStringLiteral("pasted-dropped"));
    const QRect was = grid->CellRect(1, 4);
    EXPECT_NE(image.pixel(was.left() + 1, was.bottom() - 1), pasted);
}

TEST_F(GridGui, MessageOverTheGridIsCentred)
{
    showActive(grid.get());
    grid->SetMessageOver(QStringLiteral("No data"));
    const QImage image = shot(QStringLiteral("message-over"));
    // Finds the message by its own colour, which also serves below to show that an empty text
    // removes it: no pixel matches and the box is invalid.
    const QRect box = boxOf(image, image.rect(), rgbOf(TColor(0x42A7F5)));
    ASSERT_TRUE(box.isValid());
    const QRect area = grid->GetMessageOverRect();
    EXPECT_TRUE(area.contains(box));
    EXPECT_NEAR(box.center().x(), grid->viewport()->width() / 2.0, 3.0);
    EXPECT_NEAR(box.center().y(), grid->viewport()->height() / 2.0, 4.0);
    grid->SetMessageOver(QString());
    const QImage cleared = shot(QStringLiteral("message-cleared"));
    EXPECT_FALSE(boxOf(cleared, cleared.rect(), rgbOf(TColor(0x42A7F5))).isValid());
}

TEST_F(GridGui, RowOperations)
{
    // The factor is clamped to the range 0 to 8: 12 becomes 8 and -1 becomes 0.
    const struct {
        int set, expected;
    } factors[] = {{12, 8}, {-1, 0}, {3, 3}, {8, 8}};
    for (const auto &f : factors) {
        grid->SetRowHeightFactor(f.set);
        EXPECT_EQ(grid->RowHeightFactor(), f.expected) << f.set;
    }
    grid->SetRowHeightFactor(2);
    EXPECT_GT(grid->InitRowHeight(), 0);
    // The factor counts extra lines, so 2 gives 1 + 2 = 3 times the initial height. The fixed row
    // keeps a single line.
    EXPECT_EQ(grid->DefaultRowHeight(), grid->InitRowHeight() * 3);
    EXPECT_EQ(grid->RowHeights(0), grid->InitRowHeight());
    EXPECT_EQ(grid->RowHeights(5), grid->InitRowHeight() * 3);

    // The only data row is emptied, not removed; fixed rows stay.
    grid->SetRowCount(2);
    grid->SetCells(0, 0, QStringLiteral("head"));
    grid->SetCells(1, 1, QStringLiteral("x"));
    grid->DeleteRow(1);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(1, 1), QString());
    grid->DeleteRow(0);
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("head"));

    grid->SetRowCount(4);
    for (int r = 1; r < 4; ++r) {
        grid->SetCells(0, r, QStringLiteral("n%1").arg(r));
        grid->SetCells(1, r, QStringLiteral("v%1").arg(r));
    }
    // The new empty row takes index 2 and pushes n2 and n3 down, so the grid grows from 4 to 5
    // rows.
    grid->InsertRow(2);
    EXPECT_EQ(grid->Cols(0), (QStringList{QStringLiteral("head"), QStringLiteral("n1"), QString(),
                                          QStringLiteral("n2"), QStringLiteral("n3")}));
    // The old entry shows that the call replaces the list's contents rather than adding to them.
    // The header and the blank row yield no pair.
    QStringList list{QStringLiteral("stale")};
    grid->GetNameValueList(0, 1, list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("n1=v1"), QStringLiteral("n2=v2"), QStringLiteral("n3=v3")}));
    // ColCount() is one past the last column. Such an index leaves the list empty instead of
    // keeping the earlier pairs.
    grid->GetNameValueList(0, grid->ColCount(), list);
    EXPECT_TRUE(list.isEmpty());
    // Row 3 now holds n2, because the insertion above moved it down by one.
    grid->DeleteRow(3);
    EXPECT_EQ(grid->Cols(0), (QStringList{QStringLiteral("head"), QStringLiteral("n1"), QString(),
                                          QStringLiteral("n3")}));
    EXPECT_FALSE(grid->IsEmpty());
    grid->ClearRows(1, 3);
    EXPECT_TRUE(grid->IsEmpty());
    grid->SetCells(2, 2, QStringLiteral("  "));
    EXPECT_TRUE(grid->IsEmpty()) << "blanks count as empty";
    grid->DeleteAllRows();
    // The header and one empty data row remain, in line with DeleteRow, which empties the last
    // data row rather than removing it.
    EXPECT_EQ(grid->RowCount(), 2);
}

TEST_F(GridGui, SelectedRowCount)
{
    grid->SetSelection(TGridRect{1, 2, 3, 6});
    const struct {
        TGridOptions options;
        int expected;
    } cases[] = {
        {goRangeSelect, 1},
        {goRowSelect, 1},
        {goRowSelect | goRangeSelect, 5},
    };
    for (const auto &c : cases) {
        grid->SetOptions(c.options);
        // Set again after the options, so each case counts a selection made under its own options.
        // Rows 2 to 6 make 5, but they count in full only with row and range selection together;
        // either alone gives 1.
        grid->SetSelection(TGridRect{1, 2, 3, 6});
        EXPECT_EQ(grid->SelCount(), c.expected) << c.options;
    }
    EXPECT_EQ(BoolCellText(QStringLiteral("t")), QStringLiteral("TRUE"));
    // Matching is exact, as in the check box test: the leading space turns a true value into
    // FALSE, while empty text stays empty and so differs from FALSE.
    EXPECT_EQ(BoolCellText(QStringLiteral(" true")), QStringLiteral("FALSE"));
    EXPECT_EQ(BoolCellText(QStringLiteral("1")), QStringLiteral("TRUE"));
    EXPECT_EQ(BoolCellText(QString()), QString());
}
