/*
 * Drives a shown string grid through mouse, wheel and tooltip events and checks the geometry that
 * results: column widths fitted to the window or to the texts, header presses and column moves,
 * column sizing from data cells, row heights and cell hints. Each test sets options and handlers
 * on the fixture's fresh grid, mostly before showing it, and then takes cell rectangles from the
 * grid to aim its events. A rectangle holds only until widths, rows or the scroll position change,
 * so it is read again after such a step. Some tests also compare pictures taken before and during
 * a drag.
 */
#include "wzcommon/controls/wzStringGrid.h"

#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzHints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class StringGridSizingGui : public GuiTest {
protected:
    void SetUp() override
    {
        grid = std::make_unique<TwzStringGrid>();
        grid->resize(400, 240);
        grid->SetColCount(5);
        grid->SetRowCount(6);
        grid->SetDefaultColWidth(64);
    }

    // Sizes the grid so that its client area is the given width.
    void setClientWidth(int width)
    {
        // With both scroll bars off, the difference between grid and viewport width is a fixed
        // margin, so adding it to the wanted width gives the grid width to set. The assertion
        // guards this; when it fails it leaves this helper, not the calling test.
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->resize(width + grid->width() - grid->viewport()->width(), grid->height());
        ASSERT_EQ(grid->viewport()->width(), width);
    }

    QString hintAt(QPoint pos)
    {
        // The tooltip event is sent directly and handled before sendEvent returns, so no hover
        // delay has to pass. A missing hint window and a hidden one both read as an empty string,
        // which the tests take as no hint.
        QHelpEvent help(QEvent::ToolTip, pos, grid->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(grid->viewport(), &help);
        TwzHint *hint = grid->CellHintWindow();
        return hint && hint->isVisible() ? hint->HintText() : QString();
    }

    std::unique_ptr<TwzStringGrid> grid;
};

} // namespace

TEST_F(StringGridSizingGui, ColumnsFitTheClientWidth)
{
    showActive(grid.get());
    grid->SetColCount(2);
    setClientWidth(100);
    // In a client width of 100 the first column may keep 50, but 10 and 23 are raised to 24 and 90
    // is cut to 76. The second column takes what is left: with lines one pixel wide, 100 - 76 - 2
    // = 22 in the first case.
    const struct {
        int first, expected;
    } twoColumns[] = {{90, 76}, {10, 24}, {23, 24}, {50, 50}};
    for (const auto &c : twoColumns) {
        SCOPED_TRACE(c.first);
        grid->SetColWidths(0, c.first);
        grid->AdjustColumnWidths(-1);
        EXPECT_EQ(grid->ColWidths(0), c.expected);
        EXPECT_EQ(grid->ColWidths(1), 100 - c.expected - 2 * grid->GridLineWidth());
    }

    // Five movable columns 7 pixels too wide lose 2 each, but no column
    // goes below MinColWidth.
    grid->SetColCount(6);
    grid->SetFixedCols(1);
    for (int c = 0; c < 6; ++c)
        grid->SetColWidths(c, 40);
    grid->SetColWidths(5, 2);
    grid->SetColWidths(4, 3);
    grid->SetMinColWidth(2);
    // The sum is the fixed column with its line, the five movable widths and their five lines,
    // less 7 pixels. 7 over five columns rounds up to 2 each: three columns go from 40 to 38,
    // column 4 stops at the minimum after losing 1, and column 5 is at the minimum already. That
    // is 3 * 2 + 1 = 7, an exact fit.
    setClientWidth(41 + 40 * 3 + 3 + 2 + 5 - 7);
    grid->AdjustColumnWidths(-1);
    EXPECT_EQ(grid->ColWidths(0), 40) << "the fixed column stays";
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(grid->ColWidths(c), 38) << c;
    EXPECT_EQ(grid->ColWidths(4), 2);
    EXPECT_EQ(grid->ColWidths(5), 2);

    // Narrower columns share the spare width; the remainder is left over.
    for (int c = 1; c < 6; ++c)
        grid->SetColWidths(c, 20);
    // 13 spare pixels over five columns give 2 each, so 20 becomes 22 and 3 pixels stay unused.
    setClientWidth(41 + 5 * 21 + 13);
    grid->AdjustColumnWidths(-1);
    for (int c = 1; c < 6; ++c)
        EXPECT_EQ(grid->ColWidths(c), 22) << c;

    // AutoFit refits on every resize and after every width change.
    int changes = 0;
    grid->OnColumnSizeChanged = [&](QObject *) { ++changes; };
    grid->SetAutoFit(true);
    // The width is changed with AutoFit on and without a call to AdjustColumnWidths, so the grid
    // itself has to refit. Pending events run before the widths are read.
    grid->resize(grid->width() + 50, grid->height());
    QApplication::processEvents();
    int total = 0;
    for (int c = 1; c < 6; ++c)
        total += grid->ColWidths(c) + 1;
    // Sharing among five columns leaves a remainder of at most 4 pixels. 41 is the fixed column
    // with its line.
    EXPECT_LE(grid->viewport()->width() - 41 - total, 4);
    EXPECT_GT(changes, 0);
}

TEST_F(StringGridSizingGui, ColumnsFitTheirContents)
{
    showActive(grid.get());
    // The image is there just to give the canvas something to measure on, so one pixel is enough.
    // The canvas needs the grid's own font, or its text widths would not match the fitted columns.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = FontFromQFont(grid->font(), clWindowText);
    grid->SetCells(1, 0, QStringLiteral("Header"));
    grid->SetCells(1, 2, QStringLiteral("ab"));
    grid->SetCells(2, 0, QStringLiteral("Header"));
    grid->SetCells(2, 3, QString(400, QLatin1Char('w')));
    // The header counts as content: it is wider than "ab" and so decides the width, with 6 pixels
    // added.
    grid->AutoadjustColWidths(1);
    const int header = canvas.TextWidth(QStringLiteral("Header"));
    EXPECT_EQ(grid->ColWidths(1), header + 6);
    grid->SortBy(QStringLiteral("1"));
    grid->AutoadjustColWidths(1);
    EXPECT_EQ(grid->ColWidths(1), header + 12 + 6) << "room for the sort marker";
    grid->AutoadjustColWidths(2);
    EXPECT_EQ(grid->ColWidths(2), grid->viewport()->width() - 2) << "capped by the client width";

    grid->SetAutoFit(true);
    // Read after AutoFit is switched on, so that a refit caused by the switch itself is not taken
    // for an effect of the next call.
    const int before = grid->ColWidths(1);
    grid->AutoadjustColWidths(1);
    EXPECT_EQ(grid->ColWidths(1), before) << "AutoFit keeps its own widths";
}

TEST_F(StringGridSizingGui, DoubleClicksOnHeaderBordersFitColumns)
{
    showActive(grid.get());
    for (int c = 1; c < 5; ++c)
        grid->SetCells(c, 1, QString(c * 10, QLatin1Char('m')));
    const QRect header = grid->CellRect(2, 0);
    // The first pixel past the cell, which QRect::right() would miss by one. The double click
    // lands 3 pixels before it, still inside column 2.
    const int right = header.left() + header.width();
    doubleClick(grid->viewport(), QPoint(right - 3, header.center().y()));
    const int fitted = grid->ColWidths(2);
    EXPECT_NE(fitted, 64);
    EXPECT_EQ(grid->ColWidths(1), 64);
    EXPECT_EQ(grid->ColWidths(3), 64);

    // Near the left edge it is the previous column's border; Ctrl fits all.
    const QRect third = grid->CellRect(3, 0);
    // This point lies inside column 3 but belongs to the border of column 2. That column is fitted
    // already, so fitting it again gives the same width, and column 3 must keep its 64.
    doubleClick(grid->viewport(), QPoint(third.left() + 2, third.center().y()));
    EXPECT_EQ(grid->ColWidths(3), 64);
    EXPECT_EQ(grid->ColWidths(2), fitted);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                       QPoint(grid->CellRect(1, 0).right() - 1, 5));
    for (int c = 1; c < 5; ++c)
        EXPECT_NE(grid->ColWidths(c), 64) << c;
    EXPECT_EQ(grid->ColWidths(0), 64) << "the fixed column stays";
}

TEST_F(StringGridSizingGui, HeaderPressesTrackThenTurnIntoColumnMoves)
{
    grid->SetOptions(grid->Options() | goFixedRowClick | goColMoving);
    for (int c = 0; c < 5; ++c)
        grid->SetCells(c, 0, QStringLiteral("H%1").arg(c));
    showActive(grid.get());
    const QRect header = grid->CellRect(2, 0);
    const QPoint start(header.left() + 20, header.center().y());
    // A press on a header is tracked as a click at first. The limit is tested from both sides: 3
    // pixels away it is still a click, at 4 it becomes a column move and tracking ends.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, start);
    EXPECT_TRUE(grid->Tracking());
    QTest::mouseMove(grid->viewport(), start + QPoint(3, 0));
    EXPECT_TRUE(grid->Tracking()) << "3 pixels keep the press";
    const QImage pressed = grabImage(grid->viewport());
    keepArtefact(pressed, QStringLiteral("stringgrid"), QStringLiteral("header-pressed"));
    QTest::mouseMove(grid->viewport(), start + QPoint(4, 0));
    EXPECT_FALSE(grid->Tracking());
    EXPECT_EQ(grid->GridState(), gsColMoving);
    // Dropping column 2 on column 4 puts H2 there; the columns between shift to the left.
    const QRect target = grid->CellRect(4, 0);
    QTest::mouseMove(grid->viewport(), target.center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, target.center());
    EXPECT_EQ(grid->Cells(4, 0), QStringLiteral("H2"));
    EXPECT_EQ(grid->GridState(), gsNormal);

    // Without column moving a long drag keeps tracking.
    grid->SetOptions(grid->Options() & ~goColMoving);
    // The old start point still lies in the header of column 2, because a move among equally wide
    // columns leaves the cell positions as they were.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(grid->viewport(), start + QPoint(10, 0));
    EXPECT_TRUE(grid->Tracking());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, start + QPoint(10, 0));
    EXPECT_FALSE(grid->Tracking());
}

TEST_F(StringGridSizingGui, DataCellEdgesSizeColumnsWithTheGridsOwnLines)
{
    grid->SetOptions(grid->Options() | goColSizing | goColMoving | goFixedRowClick);
    grid->SetSelfSizingAndMoving(true);
    // Header presses are not tracked here, so they move columns at once.
    grid->OnCanPressFixedCell = [](QObject *, int, int, bool &allow) { allow = false; };
    showActive(grid.get());
    const QRect cell = grid->CellRect(2, 3);
    // The border is the left edge of the next column, one grid line past the cell. The mouse stays
    // 2 pixels before it, in a data row, where SetSelfSizingAndMoving lets edges size columns too.
    const int border = cell.left() + cell.width() + 1;
    QTest::mouseMove(grid->viewport(), QPoint(border - 2, cell.center().y()));
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(grid->viewport(), cell.center());
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::ArrowCursor);

    const QImage before = grabImage(grid->viewport());
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(border - 2, cell.center().y()));
    EXPECT_EQ(grid->GridState(), gsColSizing);
    EXPECT_EQ(grid->SizingIndex(), 2);
    EXPECT_EQ(grid->SizingPos(), border);
    const QImage line = grabImage(grid->viewport());
    keepArtefact(line, QStringLiteral("stringgrid"), QStringLiteral("own-sizing-line"));
    // The dots of the line are the inverse of what lay there.
    int inverted = 0;
    // Colours are compared without their alpha byte, so white 0xFFFFFF has to turn into 0x000000.
    // The line is dotted, so 25 inverted pixels out of 100 are enough.
    for (int y = 0; y < 100; ++y) {
        const QRgb a = before.pixel(border, y), b = line.pixel(border, y);
        if ((a & 0xFFFFFF) == (~b & 0xFFFFFF))
            ++inverted;
    }
    EXPECT_GE(inverted, 25);
    // The picture left of the line must not change: the column takes its new width on release, not
    // during the drag.
    EXPECT_EQ(differingPixels(before.copy(0, 0, border - 2, 100), line.copy(0, 0, border - 2, 100)), 0);

    QMouseEvent drag(QEvent::MouseMove, QPointF(border + 18, cell.center().y()),
                     grid->viewport()->mapToGlobal(QPointF(border + 18, cell.center().y())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &drag);
    // The press was 2 pixels left of the border and that distance is kept, so a mouse at border +
    // 18 puts the line at border + 20. The release then gives 64 + 20 = 84.
    EXPECT_EQ(grid->SizingPos(), border + 20);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(border + 18, cell.center().y()));
    EXPECT_EQ(grid->ColWidths(2), 84);
    EXPECT_EQ(grid->GridState(), gsNormal);

    // A header drag shows the move marker, five pixels wide, at the edge of
    // the column it would go to.
    const QRect header = grid->CellRect(1, 0);
    // A new base picture is needed, because column 2 is wider now and the sizing line is gone.
    const QImage plain = grabImage(grid->viewport());
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, header.center());
    // The handler set above refuses the press as a click, so the move begins without the 4 pixels
    // of travel that a tracked press needs.
    ASSERT_EQ(grid->GridState(), gsColMoving);
    QMouseEvent move(QEvent::MouseMove, QPointF(grid->CellRect(3, 0).center()),
                     grid->viewport()->mapToGlobal(QPointF(grid->CellRect(3, 0).center())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    EXPECT_EQ(grid->OwnMoveIndex(), 1);
    EXPECT_EQ(grid->OwnMovePos(), 3);
    const QImage marker = grabImage(grid->viewport());
    keepArtefact(marker, QStringLiteral("stringgrid"), QStringLiteral("own-move-marker"));
    const QRect target = grid->CellRect(3, 0);
    // Going right from column 1 to 3, the column would land behind the target, so the marker is
    // expected around the target's right edge.
    const int x = target.left() + target.width();
    int changedColumns = 0;
    // Nine pixel columns are looked at for a marker five wide, so one that is too wide is noticed
    // as well. A column counts once, however many of its 60 pixels differ.
    for (int dx = -4; dx <= 4; ++dx) {
        bool changed = false;
        for (int y = 0; y < 60; ++y)
            changed |= plain.pixel(x + dx, y) != marker.pixel(x + dx, y);
        changedColumns += changed;
    }
    EXPECT_EQ(changedColumns, 5);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 0).center());
    EXPECT_EQ(grid->OwnMoveIndex(), -1);
}

TEST_F(StringGridSizingGui, ShiftWheelChangesTheRowHeightFactor)
{
    showActive(grid.get());
    // One notch is 120 in the vertical angle delta. A negative delta, the wheel turned towards the
    // user, raises the factor; a positive one lowers it.
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        const QPointF at(50, 50);
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    };
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(grid->RowHeightFactor(), 0) << "needs the option";
    grid->SetExtraOptions(grid->ExtraOptions() | egoIntelliChangeRowHeights);
    wheel(-120, Qt::ShiftModifier);
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(grid->RowHeightFactor(), 2);
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(grid->RowHeightFactor(), 1);
}

TEST_F(StringGridSizingGui, CellHintsShowLongTextsNamesWithValuesAndNotes)
{
    grid->SetCellHints(true);
    showActive(grid.get());
    const QString longText = QStringLiteral("a text far wider than its column");
    grid->SetCells(1, 1, longText);
    grid->SetCells(2, 1, QStringLiteral("short"));
    EXPECT_EQ(hintAt(grid->CellRect(1, 1).center()), longText);
    const QRect cell = grid->CellRect(1, 1);
    // The hint starts 2 pixels right of and 1 below the cell's corner, so it lies over the cell it
    // belongs to.
    EXPECT_EQ(grid->CellHintWindow()->geometry().topLeft(),
              grid->viewport()->mapToGlobal(QPoint(cell.left() + 2, cell.top() + 1)));
    keepArtefact(grid->CellHintWindow()->Picture(), QStringLiteral("stringgrid"), QStringLiteral("cell-hint"));
    EXPECT_EQ(hintAt(grid->CellRect(2, 1).center()), QString());
    grid->SetRowHeights(1, 60);
    EXPECT_EQ(hintAt(grid->CellRect(1, 1).center()), QString()) << "a taller row wraps its text";
    grid->SetRowHeights(1, grid->DefaultRowHeight());
    grid->OnGetEditProtected = [](QObject *, int col, int, bool &secret) { secret = col == 1; };
    EXPECT_EQ(hintAt(grid->CellRect(1, 1).center()), QString()) << "a protected cell";
    grid->OnGetEditProtected = nullptr;

    // Notes: the corner asks for the note's hint, the rest for the cell's.
    struct Asked {
        bool note;
        TCellNoteStyle style;
    };
    QList<Asked> asked;
    grid->OnGetCellParams = [](QObject *, int col, int row, TCellParams &p) {
        if (col == 2 && row == 1)
            p.NoteStyle = cnsWarning;
    };
    // Each question is recorded with its arguments, so the tests can tell which part of the cell
    // was asked for and that one tooltip asks once. The handler also gives a hint to a text that
    // fits: "short" had none before.
    grid->OnGetCellHint = [&](QObject *, int, int, bool isNote, TCellNoteStyle style, QString &text) {
        asked << Asked{isNote, style};
        text = isNote ? QStringLiteral("Check this value") : QStringLiteral("plain");
    };
    const QRect noted = grid->CellRect(2, 1);
    const int right = noted.left() + noted.width();
    EXPECT_EQ(hintAt(QPoint(right - 2, noted.top() + 2)), QStringLiteral("Check this value"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].note);
    EXPECT_EQ(asked[0].style, cnsWarning);
    EXPECT_EQ(grid->CellHintWindow()->CellNoteStyle(), cnsWarning);
    // The note's hint is placed by the default row height. With a height of 24, a is 9, and the
    // hint starts 26 pixels left of the cell's right edge and 27 below its top.
    const int a = grid->DefaultRowHeight() / 3 + 1;
    EXPECT_EQ(grid->CellHintWindow()->geometry().topLeft(),
              grid->viewport()->mapToGlobal(QPoint(right - 3 * a + 1, noted.top() + 3 * a)));
    keepArtefact(grid->CellHintWindow()->Picture(), QStringLiteral("stringgrid"), QStringLiteral("note-hint"));
    // The lower left of the same cell is outside the note's corner. The hint window must also drop
    // the warning style of the previous hint.
    EXPECT_EQ(hintAt(QPoint(noted.left() + 4, noted.bottom() - 2)), QStringLiteral("plain"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_FALSE(asked[1].note);
    EXPECT_EQ(asked[1].style, cnsNone);
    EXPECT_EQ(grid->CellHintWindow()->CellNoteStyle(), cnsNone);
}

TEST_F(StringGridSizingGui, TwoColumnGridsHintNameAndValue)
{
    grid->SetCellHints(true);
    grid->SetColCount(2);
    grid->SetFixedCols(0);
    showActive(grid.get());
    grid->SetCells(0, 1, QStringLiteral("A rather long property name"));
    // The trailing blanks must not reach the hint, which ends in "value".
    grid->SetCells(1, 1, QStringLiteral("value  "));
    EXPECT_EQ(hintAt(grid->CellRect(0, 1).center()), QStringLiteral("A rather long property name : value"));
    EXPECT_EQ(grid->CellHintWindow()->Separator(), QStringLiteral(" : "));
    keepArtefact(grid->CellHintWindow()->Picture(), QStringLiteral("stringgrid"), QStringLiteral("name-value-hint"));
    grid->SetCells(1, 1, QString());
    EXPECT_EQ(hintAt(grid->CellRect(0, 1).center()), QString()) << "no value, no hint";
}

TEST_F(StringGridSizingGui, APressOnARowShownInPartMakesThatRowCurrent)
{
    grid->SetRowCount(40);
    grid->SetFixedRows(1);
    showActive(grid.get());
    // A height at which the bottom edge cuts a row.
    int row = -1;
    QRect seen;
    // At some heights the bottom edge falls exactly between two rows and nothing shows in part.
    // The loop therefore grows the grid by a pixel at a time, finds the first row that is not
    // wholly visible, and stops once its visible part is not empty.
    for (int height = 240; height < 280 && seen.isEmpty(); ++height) {
        grid->resize(grid->width(), height);
        row = grid->TopRow();
        while (row < grid->RowCount() && grid->viewport()->rect().contains(grid->CellRect(1, row)))
            ++row;
        seen = grid->CellRect(1, row) & grid->viewport()->rect();
    }
    ASSERT_FALSE(seen.isEmpty()) << "a row shows in part";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, seen.center());
    EXPECT_EQ(grid->Row(), row);
    // The rectangle is asked for again because the click may have scrolled the grid.
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->CellRect(1, row))) << "the grid shows it whole";
}
