/*
 * Drives a grid over forty records with mouse, keyboard, clipboard and direct calls, and checks
 * cell selection, copying, pasting, statistics and selected rows. Results are read from the grid,
 * the clipboard or the SQLite database, the last only after a record is posted. Grid cells and
 * field indexes are different numbers: col() and TitleOffset() give cell positions,
 * ColIndexByName() gives the index for SetSelectedIndex(). Within a test the steps build on each
 * other, since the current record, selected field and options carry over. The last two tests are a
 * pair, one starting the other as a child process under a virtual X server.
 */
#include "tests/wzcommon/controls/DBGridFixtures.h"

#include "platform/os/Clipboard.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tabulix;
using namespace tabulix::test;

namespace {

using DBGridSelectionGui = DBGridRecordsGui;

} // namespace

TEST_F(DBGridSelectionGui, DraggingSelectsRectanglesFromTheCurrentCell)
{
    // Keeps a copy of each reported rectangle, so the order of the changes can be checked after
    // the drag.
    QList<TGridRect> reported;
    grid->OnCellSelectionChanged = [&](QObject *, const TGridRect &rect) { reported << rect; };
    QWidget *view = grid->viewport();
    // The press makes the cell current and fixes it as the corner from which the drag extends.
    QTest::mousePress(view, Qt::LeftButton, {}, at(2, 3));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 3);
    QTest::mouseMove(view, at(4, 5));
    // A move event names no button that caused it, but its set of held buttons has to include the
    // left one for the move to count as a drag.
    QMouseEvent move(QEvent::MouseMove, at(4, 5), view->mapToGlobal(at(4, 5)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    EXPECT_EQ(grid->CellSelection(), (TGridRect{2, 3, 4, 5}));
    // Back on the starting cell the selection shrinks to that one cell; it is not cleared.
    QMouseEvent back(QEvent::MouseMove, at(2, 3), view->mapToGlobal(at(2, 3)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &back);
    EXPECT_EQ(grid->CellSelection(), (TGridRect{2, 3, 2, 3}));
    // Left of the start the edges change roles: the starting column 2 becomes Right and column 1
    // becomes Left, so Left stays no greater than Right.
    QMouseEvent left(QEvent::MouseMove, at(1, 3), view->mapToGlobal(at(1, 3)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &left);
    EXPECT_EQ(grid->CellSelection(), (TGridRect{1, 3, 2, 3}));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(1, 3));
    EXPECT_FALSE(grid->CellSelecting());
    const QImage picture = grabImage(grid->viewport());
    keepArtefact(picture, QStringLiteral("dbgrid"), QStringLiteral("cell-selection"));

    // Press, drag out, drag back and drag left make four changes. More are allowed, because the
    // number of events is not fixed.
    ASSERT_GE(reported.size(), 4);
    EXPECT_EQ(reported[0], (TGridRect{2, 3, 2, 3}));
    EXPECT_EQ(reported.back(), (TGridRect{1, 3, 2, 3}));
    grid->ClearCellSelection();
    // An empty selection is reported too, as -1 in all four edges.
    EXPECT_EQ(reported.back(), (TGridRect{-1, -1, -1, -1}));

    // An open editor closes once the selection holds more than one cell.
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    // Extending to the current cell itself makes a selection of one cell, the largest that leaves
    // the editor open.
    grid->ExtendCellSelection(grid->Col(), grid->Row());
    EXPECT_TRUE(grid->EditorMode()) << "one cell keeps it";
    grid->ExtendCellSelection(grid->Col() + 1, grid->Row());
    EXPECT_FALSE(grid->EditorMode());
    grid->ClearCellSelection();

    // No selection starts in a multi-select grid, with the editor always shown
    // or while the record is edited.
    struct Case {
        // The complete option set for the case, not just the added flag.
        TDBGridOptions options;
        // Puts the record into edit state before the click.
        bool editing;
    };
    // The list is built once before the first turn, so all three cases start from the grid's
    // original options.
    for (const Case &c : {Case{grid->DBOptions() | dgMultiSelect, false},
                          Case{grid->DBOptions() | dgAlwaysShowEditor, false}, Case{grid->DBOptions(), true}}) {
        // Kept and put back in each turn, so that one case's option cannot be the reason the next
        // one selects nothing.
        const TDBGridOptions before = grid->DBOptions();
        grid->SetDBOptions(c.options);
        if (c.editing)
            db.table.Edit();
        // The same kind of click selected one cell at the start of this test; here the selection
        // has to stay empty.
        QTest::mousePress(view, Qt::LeftButton, {}, at(3, 2));
        QTest::mouseRelease(view, Qt::LeftButton, {}, at(3, 2));
        EXPECT_EQ(grid->CellSelection(), (TGridRect{-1, -1, -1, -1}));
        if (c.editing)
            db.table.Cancel();
        grid->HideEditor();
        grid->SetDBOptions(before);
    }
}

TEST_F(DBGridSelectionGui, CopiesTextsPicturesAndValues)
{
    // The stored names are padded with blanks to five characters, so the expected texts depend on
    // this switch.
    grid->SetTrimTrailingSpaces(true);
    const int name = col("name");
    const int amount = col("amount");
    // Rows above this one hold titles, so this is the grid row of the first record.
    const int top = grid->TitleOffset();

    grid->CopyRectToClipboard(name, top, amount, top + 2, false, false);
    EXPECT_EQ(clipboardText(), QStringLiteral("r1\t0.5\r\nr2\t1\r\nr3\t1.5\r\n"));
    grid->CopyRectToClipboard(name, top, amount, top, false, false);
    EXPECT_EQ(clipboardText(), QStringLiteral("r1\t0.5")) << "one row, no line end";
    // The fifth argument separates values by commas instead of tabs, the sixth joins the rows into
    // one line. With commas alone each row keeps its line end and all but the last also end in a
    // comma.
    grid->CopyRectToClipboard(name, top, name, top + 2, true, true);
    EXPECT_EQ(clipboardText(), QStringLiteral("r1,r2,r3"));
    grid->CopyRectToClipboard(name, top, name, top + 2, true, false);
    EXPECT_EQ(clipboardText(), QStringLiteral("r1,\r\nr2,\r\nr3\r\n"));
    // Without trimming the padding is copied as well: "r1" comes with its three blanks.
    grid->SetTrimTrailingSpaces(false);
    grid->CopyRectToClipboard(name, top, name, top, false, false);
    EXPECT_EQ(clipboardText(), QStringLiteral("r1   "));

    // Memos copy their text only when shown as text.
    const int memo = col("memo");
    grid->CopyRectToClipboard(memo, top, name, top, false, false);
    const QString iconText = clipboardText();
    grid->SetShowMemo(true);
    grid->CopyRectToClipboard(memo, top, memo, top + 1, false, false);
    EXPECT_EQ(clipboardText(), QStringLiteral("memo 1\r\nmemo 2\r\n"));
    EXPECT_NE(iconText, QStringLiteral("memo 1")) << "a memo shown as an icon copies its display text";

    // One picture cell puts the picture on the clipboard; a blob of no known
    // kind copies nothing.
    const int raw = col("raw");
    // A known text goes onto the clipboard first, so a copy that did nothing cannot pass for one
    // that worked.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    grid->CopyRectToClipboard(raw, top, raw, top, false, false);
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), QSize(30, 20));
    EXPECT_EQ(QColor(copied.pixel(5, 5)), QColor(Qt::red));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The second record's blob is not a picture, and the text set before has to survive the call.
    grid->CopyRectToClipboard(raw, top + 1, raw, top + 1, false, false);
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("id"))->AsInteger(), 1) << "the current record stays";

    // Ctrl+C copies the cell selection, else the selected value.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(name, top + 1));
    grid->ExtendCellSelection(amount, top + 2);
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("r2   \t1\r\nr3   \t1.5\r\n"));
    grid->ClearCellSelection();
    grid->SetSelectedIndex(grid->ColIndexByName(QStringLiteral("name")));
    grid->SetTrimTrailingSpaces(true);
    // With no cell selection left, the key copies the selected field of the current record,
    // trimmed this time.
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("r2"));

    // Ctrl+X and Ctrl+V cut and replace the selected value.
    QTest::keyClick(grid.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("r2   "));
    EXPECT_TRUE(db.table.FieldByName(QStringLiteral("name"))->IsNull());
    setClipboardText(QStringLiteral("pasted"));
    QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
    // Neither the cut nor the paste is relied on to write the record; the database is read only
    // after this post.
    db.table.Post();
    EXPECT_EQ(db.sqlite(QStringLiteral("select name from t where id = 2")), QStringLiteral("pasted"));
}

TEST_F(DBGridSelectionGui, PastingFillsRecordsAndAppendsPastTheEnd)
{
    // The pasted rows carry their keys: the dataset reads no generated key back.
    grid->SetSelectedIndex(grid->ColIndexByName(QStringLiteral("id")));
    // Stepped onto the last record, as arrow keys do (not past it).
    db.table.Last();
    db.table.Prior();
    db.table.Next();
    ASSERT_FALSE(db.table.Eof());
    // Counts the questions over the whole test, so the second paste expects 1 only because the
    // first one asked nothing.
    int asked = 0;
    grid->OnPastePassEof = [&](QObject *, bool &) { ++asked; };
    // Two lines at the last record: one more record, without asking.
    setClipboardText(QStringLiteral("40\tlast\t100\r\n41\tnew\t101\t2024-03-01"));
    int cols = 0;
    int rows = 0;
    grid->PasteFromClipboard(cols, rows);
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(db.sqlite(QStringLiteral("select count(*) from t")), QStringLiteral("41"));
    EXPECT_EQ(db.sqlite(QStringLiteral("select name, amount from t where id = 40")), QStringLiteral("last|100.0"));
    EXPECT_EQ(db.sqlite(QStringLiteral("select name, amount, day from t where id = 41")),
              QStringLiteral("new|101.0|2024-03-01"));
    // The pasted area is given in grid cells with both edges included: four columns make Right
    // equal Left + 3, and two rows make Bottom - Top equal 1.
    const TGridRect pasted = grid->PastedCells();
    EXPECT_EQ(pasted.Left, col("id"));
    EXPECT_EQ(pasted.Right, col("id") + 3);
    EXPECT_EQ(pasted.Bottom - pasted.Top, 1);
    keepArtefact(grabImage(grid->viewport()), QStringLiteral("dbgrid"), QStringLiteral("pasted-cells"));

    // Five lines two records before the end ask once; false stops there.
    grid->SetSelectedIndex(grid->ColIndexByName(QStringLiteral("name")));
    // Of 41 records this stands on 39. Lines a, b and c fill 39 to 41, the fourth would pass the
    // end and raises the question, and the answer false drops d and e.
    db.table.Last();
    db.table.MoveBy(-2);
    ASSERT_FALSE(db.table.Eof());
    bool answer = false;
    grid->OnPastePassEof = [&](QObject *, bool &continueByAppending) {
        ++asked;
        continueByAppending = answer;
    };
    setClipboardText(QStringLiteral("a\nb\nc\nd\ne\n"));
    grid->PasteFromClipboard(cols, rows);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(db.sqlite(QStringLiteral("select count(*) from t")), QStringLiteral("41"));
    // The inner select fixes the order of the names before they are joined.
    EXPECT_EQ(db.sqlite(QStringLiteral("select group_concat(name, ',') from (select name from t where id >= 39 "
                                       "order by id)")),
              QStringLiteral("a,b,c"));

    // Lone carriage returns split lines, control characters are dropped and
    // a last line without its break is pasted.
    db.table.First();
    setClipboardText(QStringLiteral("\x01one\x02x\t7\rtwo\t8"));
    grid->PasteFromClipboard(cols, rows);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(db.sqlite(QStringLiteral("select name, amount from t where id <= 2 order by id")),
              QStringLiteral("one|7.0\ntwo|8.0"));
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("id"))->AsInteger(), 1) << "the view comes back";

    // A read-only grid changes nothing and leaves the counts alone.
    grid->SetReadOnly(true);
    // No paste can count -5, so finding it afterwards shows that the call did not write its
    // results.
    cols = rows = -5;
    setClipboardText(QStringLiteral("never"));
    grid->PasteFromClipboard(cols, rows);
    EXPECT_EQ(cols, -5);
    EXPECT_EQ(db.sqlite(QStringLiteral("select name from t where id = 1")), QStringLiteral("one"));
    grid->SetReadOnly(false);

    // A refused value leaves the earlier records written, selects its field and raises.
    db.table.First();
    // The first line goes into record 1 and is posted. The second stops at its amount, which is
    // why that field ends up selected.
    setClipboardText(QStringLiteral("fine\t1\r\nbad\tnot a number\r\n"));
    EXPECT_ANY_THROW(grid->PasteFromClipboard(cols, rows));
    // The record with the refused value may still be in edit state, and it must not be written.
    if (db.table.State() != dsBrowse)
        db.table.Cancel();
    EXPECT_EQ(db.sqlite(QStringLiteral("select name from t where id = 1")), QStringLiteral("fine"));
    EXPECT_EQ(grid->SelectedField(), db.table.FieldByName(QStringLiteral("amount")));
    // Even a paste that raises leaves no saved position behind that a later restore could take up.
    EXPECT_FALSE(grid->HasSavedBookmark());
}

TEST_F(DBGridSelectionGui, StatisticsOfNumbersAndDates)
{
    // The table is closed while its rows change behind it, so that reopening reads the new names.
    db.table.Close();
    // The first three names become the texts 1, 2 and 3 and the fourth stays a plain word, which
    // gives one column with both numeric and other texts.
    db.conn.ExecSQL(QStringLiteral("update t set name = case id when 4 then 'text' else cast(id as text) end "
                                   "where id <= 4"));
    db.table.Open();
    const int top = grid->TitleOffset();
    struct Stats {
        int values = 0;
        int numbers = 0;
        double min = 0, max = 0, sum = 0, avg = 0;
    };
    // Collects the six output arguments in one value, so a check can name the result it needs.
    auto stats = [&](int col1, int row1, int col2, int row2) {
        Stats s;
        grid->GetRectProps(col1, row1, col2, row2, s.values, s.numbers, s.min, s.max, s.sum, s.avg);
        return s;
    };

    const int name = col("name");
    // All four texts count as values but only three as numbers. The average is 6 / 3 = 2, so it
    // divides by the numbers, not by the values.
    Stats s = stats(name, top, name, top + 3);
    EXPECT_EQ(s.values, 4);
    EXPECT_EQ(s.numbers, 3);
    EXPECT_EQ(s.min, 1);
    EXPECT_EQ(s.max, 3);
    EXPECT_EQ(s.sum, 6);
    EXPECT_EQ(s.avg, 2);
    EXPECT_EQ(stats(name, top, name, top).values, 0) << "one cell counts nothing";
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("id"))->AsInteger(), 1) << "the current record stays";

    // Dates alone give their earliest and latest; with time-only values none.
    const int day = col("day");
    // Dates count as values but not as numbers, and their sum stays 0. The limits are date values,
    // here 2 and 4 January.
    s = stats(day, top, day, top + 2);
    EXPECT_EQ(s.values, 3);
    EXPECT_EQ(s.numbers, 0);
    EXPECT_DOUBLE_EQ(s.min, EncodeDate(2024, 1, 2));
    EXPECT_DOUBLE_EQ(s.max, EncodeDate(2024, 1, 4));
    EXPECT_EQ(s.sum, 0);
    const int clock = col("clock");
    // The rectangle below must span just these two columns: with two rows that makes 4 values, and
    // a column between them would change the count.
    ASSERT_EQ(clock, col("stamp") + 1);
    s = stats(col("stamp"), top, clock, top + 1);
    EXPECT_EQ(s.values, 4);
    EXPECT_EQ(s.min, 0);
    EXPECT_EQ(s.max, 0);
}

TEST_F(DBGridSelectionGui, RowsSelectedByKeysAndTheRememberedPosition)
{
    grid->SetDBOptions(grid->DBOptions() | dgMultiSelect | dgRowSelect);
    // Visiting the selected rows moves the dataset, so the current record is kept and restored;
    // otherwise a check would disturb the steps after it.
    auto selectedIds = [&] {
        QStringList ids;
        const TBookmark here = db.table.GetBookmark();
        for (const TBookmark &row : grid->SelectedRows()) {
            db.table.GotoBookmark(row);
            ids << db.table.FieldByName(QStringLiteral("id"))->AsString();
        }
        db.table.GotoBookmark(here);
        return ids;
    };
    // From record 1 this goes to record 5, where the page selection starts.
    db.table.MoveBy(4);
    QTest::keyClick(grid.get(), Qt::Key_PageDown, Qt::ShiftModifier);
    const int page = grid->VisibleRowCount();
    QStringList expected;
    // Both ends are included: with 10 visible rows the ids run from 5 to 15, which is 11 rows.
    for (int id = 5; id <= 5 + page; ++id)
        expected << QString::number(id);
    EXPECT_EQ(selectedIds(), expected) << "the current row and a page below it";
    keepArtefact(grabImage(grid->viewport()), QStringLiteral("dbgrid"), QStringLiteral("selected-rows"));

    // With rows selected, Ctrl+C copies them through the text exporter.
    grid->ClearSelectedRows();
    // Selects records 1 and 3 and skips 2, so the copy has to hold two lines.
    db.table.First();
    grid->SetCurrentRowSelected(true);
    db.table.MoveBy(2);
    grid->SetCurrentRowSelected(true);
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = clipboardText();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("1"))) << copied.toStdString();
    EXPECT_EQ(copied.count(QLatin1Char('\n')), 2) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("memo 3"))) << "memos included";

    // Letters outside any 8-bit page copy as they are.
    db.table.Edit();
    db.table.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Київ €"));
    db.table.Post();
    grid->ClearSelectedRows();
    grid->SetCurrentRowSelected(true);
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(clipboardText().startsWith(QStringLiteral("3\tКиїв €\t"))) << clipboardText().toStdString();

    grid->ClearSelectedRows();
    // From record 3 this reaches 33, and the range up to the last record then holds 8 rows.
    db.table.MoveBy(30);
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRowCount(), 8) << "records 33 to 40";
    QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRowCount(), 40);

    // The remembered position brings the active row back at its offset from
    // the middle row.
    db.table.First();
    db.table.MoveBy(20);
    // The active row's place in the window of visible records. Restoring has to bring back both
    // the record and this place.
    const int offset = grid->DataLink().ActiveRecord();
    grid->SaveBookmark();
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("id"))->AsInteger(), 21) << "the save moves back";
    // Leaves the saved record, so that the restore has something to undo.
    db.table.First();
    grid->RestoreBookmark();
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("id"))->AsInteger(), 21);
    EXPECT_EQ(grid->DataLink().ActiveRecord(), offset);
    // Restoring uses the saved position up.
    EXPECT_FALSE(grid->HasSavedBookmark());
}

TEST_F(DBGridSelectionGui, CopiedRowsKeepEveryCellsText)
{
    // Every kind of cell, whole: a text that needs quotes, empty values, a
    // column whose field is gone, and the rows in the grid's order, not the
    // order they were picked in.
    grid->SetDBOptions(grid->DBOptions() | dgMultiSelect | dgRowSelect);
    // The dataset has no such field, so the column adds an empty last cell, seen as the tab before
    // each line end.
    grid->AddColumn()->SetFieldName(QStringLiteral("gone"));
    db.table.First();
    db.table.MoveBy(4);
    db.table.Edit();
    db.table.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("say \"hi\"\tthere"));
    // Only these fields are emptied; the time of record 5 stays and shows that the cells around it
    // keep their places.
    for (const char *empty : {"amount", "day", "stamp", "flag", "memo"})
        db.table.FieldByName(QString::fromLatin1(empty))->Clear();
    db.table.Post();
    // Record 5 is picked before record 2, yet 2 has to come first in the copy.
    grid->SetCurrentRowSelected(true);
    db.table.First();
    db.table.Next();
    grid->SetCurrentRowSelected(true);
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    // A text holding a tab or quotes is put in quotes with its inner quotes doubled, so it remains
    // one cell. Empty values still give their tabs, which keeps the columns of both lines aligned.
    EXPECT_EQ(clipboardText(),
              QStringLiteral("2\tr2   \t1\t1/3/2024\t2/1/2024 10:02:00 AM\t8:02:00 AM\tFalse\tmemo 2\t(BLOB)\t\r\n"
                             "5\t\"say \"\"hi\"\"\tthere\"\t\t\t\t8:05:00 AM\t\t\t\t\r\n"));
}

TEST_F(DBGridSelectionGui, SelectedRowsKeepTheirRecordsThroughASortAndADelete)
{
    grid->SetDBOptions(grid->DBOptions() | dgMultiSelect | dgRowSelect);
    const auto id = [&] { return db.table.FieldByName(QStringLiteral("id"))->AsInteger(); };
    // A failed assertion returns from this lambda only, not from the test, and for that the lambda
    // must return nothing.
    const auto goTo = [&](int n) { ASSERT_TRUE(db.table.Locate(QStringLiteral("id"), n)); };
    // The first value of each copied line.
    const auto copiedIds = [&] {
        // Goes through the real copy key, so the result shows both which rows are selected and
        // their order. Splitting at line ends works because no copied cell here contains one.
        QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
        QList<int> ids;
        for (const QString &line : clipboardText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            ids << line.section(QLatin1Char('\t'), 0, 0).toInt();
        return ids;
    };
    // Picked out of order on purpose. Record 30 is dropped again below, leaving 3, 8 and 12 in the
    // grid's order.
    for (int n : {12, 3, 8, 30}) {
        goTo(n);
        grid->SetCurrentRowSelected(true);
    }
    goTo(30);
    grid->SetCurrentRowSelected(false);
    EXPECT_EQ(copiedIds(), (QList<int>{3, 8, 12}));

    // Sorted the other way round, the same records stay selected, in the
    // order they were picked from.
    db.table.SetSort(QStringLiteral("id DESC"));
    // Lets events queued by the new sort run before the selection is checked.
    QApplication::processEvents();
    for (int n = 1; n <= 40; ++n) {
        goTo(n);
        EXPECT_EQ(grid->CurrentRowSelected(), n == 3 || n == 8 || n == 12) << n;
    }
    // The new state is derived from the current one, so record 8 leaves the selection only if it
    // is still recognised as selected after the sort.
    goTo(8);
    grid->SetCurrentRowSelected(!grid->CurrentRowSelected());
    EXPECT_EQ(copiedIds(), (QList<int>{3, 12}));

    // A deleted record leaves the copy; Ctrl+A then takes the rows in the
    // order shown, the one selected before the sort too.
    goTo(12);
    db.table.Delete();
    // The delete moves the dataset to another record. That id is kept to show that copying returns
    // there.
    const int standing = id();
    EXPECT_EQ(copiedIds(), (QList<int>{3}));
    EXPECT_EQ(id(), standing) << "the copy comes back to where the grid stood";
    QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
    const QList<int> all = copiedIds();
    // Forty records less the deleted one. In descending order the list runs from 40 to 1.
    ASSERT_EQ(all.size(), 39);
    EXPECT_EQ(all.first(), 40);
    EXPECT_EQ(all.last(), 1);
    EXPECT_FALSE(all.contains(12));
    // Reading from the back, the ids must rise, so from the front they fall without exception.
    EXPECT_TRUE(std::is_sorted(all.rbegin(), all.rend()));
}

namespace {

// Environment variable that carries the output path to the child; its presence also tells the
// child that it was started as one.
const char kPictureClipboardOut[] = "TABULIX_XCB_PICTURE_OUT";

} // namespace

// The half of the interop test below that runs under Xvfb: the grid copies a
// picture cell and xclip reads the X clipboard as PNG while this process
// serves it.
TEST(DBGridXcbClipboardInterop, ChildCopiesAPictureForXclip)
{
    const QString out = qEnvironmentVariable(kPictureClipboardOut);
    // In an ordinary run the variable is not set, and the test skips before it touches the
    // clipboard.
    if (out.isEmpty())
        GTEST_SKIP() << "runs only as the child of the X clipboard test";
    // Declared before the grid, so the grid is destroyed first and its data source outlives it.
    RecordsDb db;
    TWZDBGrid grid;
    grid.resize(600, 200);
    grid.SetDataSource(&db.source);
    db.table.Open();
    // CopyRectToClipboard takes grid columns, so the column index is converted first.
    const int raw = grid.GridColumnOf(grid.ColIndexByName(QStringLiteral("raw")));
    grid.CopyRectToClipboard(raw, grid.TitleOffset(), raw, grid.TitleOffset(), false, false);
    int exitCode = -1;
    QString errors;
    const QByteArray png = readXClipboard({QStringLiteral("-t"), QStringLiteral("image/png")}, exitCode, errors);
    ASSERT_EQ(exitCode, 0) << errors.toStdString();
    // The file is the way back to the parent, which knows the path because it chose it.
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
}

// Starts the child test through its filter and hands it a path in the temporary directory. An
// empty failure text means that the run succeeded; the file is then examined on its own.
TEST(DBGridClipboardInterop, CopiedPictureCellReadsBackAsThePicture)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("cell.png"));
    const QString failure = runUnderXvfb(QStringLiteral("DBGridXcbClipboardInterop.*"),
                                         QString::fromLatin1(kPictureClipboardOut), out);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // A separate program reads the file, so format and size are not judged by the library that
    // made the picture.
    const ProgramRun identify = runWithTimeLimit(QStringLiteral("identify"),
                                                 {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), out}, 30000);
    ASSERT_TRUE(identify.succeeded()) << identify.err.constData();
    EXPECT_EQ(QString::fromUtf8(identify.out).trimmed(), QStringLiteral("PNG 30x20"));
    // The size alone would also fit a blank picture, so one pixel inside it is checked for the
    // colour.
    const QImage picture(out);
    EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(Qt::red));
}
