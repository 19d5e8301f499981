/*
 * Drives a TwzStringGrid's clipboard, check box and keyboard commands and compares the resulting
 * cells, clipboard text and counters. The fixture rebuilds a small grid with known texts, and its
 * event handlers read fixture members, so a test steers the grid by setting those members. The
 * last two tests work as a pair. The second starts the first under Xvfb with an environment
 * variable naming an output file, then checks the bytes written there and sends them through an
 * office conversion.
 */
#include "wzcommon/controls/wzStringGrid.h"

#include "platform/os/Clipboard.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/OfficeConversion.h"
#include "tests/wzcommon/controls/ControlsFixtures.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class StringGridClipboardGui : public GuiTest {
protected:
    // Some tests call this again halfway to get a fresh grid. It replaces the grid together with
    // its handlers and selection, but leaves boolColumn, readOnlyCells and the clipboard as they
    // were.
    void SetUp() override
    {
        grid = std::make_unique<TwzStringGrid>();
        grid->resize(420, 260);
        grid->SetColCount(4);
        grid->SetRowCount(6);
        grid->SetDefaultColWidth(80);
        grid->SetOptions(grid->Options() | goEditing);
        // Each text is the column's letter followed by the row number, so column 2, row 1 holds
        // "c1". The expected strings in the tests rely on this.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                grid->SetCells(c, r, QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(r));
        // The handlers look at the members when the grid asks, so a test may set boolColumn or
        // readOnlyCells after SetUp has run.
        grid->OnGetColFormat = [this](QObject *, int col, TSortStyle &style, QString &, QString &) {
            if (col == boolColumn)
                style = ssBoolean;
        };
        grid->OnGetEditReadOnly = [this](QObject *, int col, int row, bool &ro) {
            ro = readOnlyCells.contains(QPoint(col, row));
        };
    }

    // A test may install a reader that captures its own locals by reference. Those are gone once
    // the test body returns, so the reader has to be replaced here.
    void TearDown() override { setClipboardTextReader({}); }

    void select(int left, int top, int right, int bottom)
    {
        grid->SetSelection(TGridRect{left, top, right, bottom});
    }

    std::unique_ptr<TwzStringGrid> grid;
    // At -1 no column matches, and the grid has no boolean column until a test picks one.
    int boolColumn = -1;
    QList<QPoint> readOnlyCells;
};

} // namespace

TEST_F(StringGridClipboardGui, CopiedRectanglesUseTabsAndLineEnds)
{
    // Cell "c1" is secret. A copy leaves its field empty but keeps the separators, so "d1" stays
    // in the third field.
    grid->OnGetEditProtected = [](QObject *, int col, int row, bool &secret) { secret = col == 2 && row == 1; };
    // A single row gets no line end, while several rows each end in CR LF. The comma flag puts a
    // comma after each value of a single column except the last, and with noBreaks as well the
    // column becomes one line. The last case sets both flags on two columns and still gets tabs
    // and line ends.
    const struct {
        int c1, r1, c2, r2;
        bool comma, noBreaks;
        QString text;
    } cases[] = {
        {1, 1, 3, 1, false, false, "b1\t\td1"},
        {1, 2, 2, 3, false, false, "b2\tc2\r\nb3\tc3\r\n"},
        {1, 1, 1, 3, true, false, "b1,\r\nb2,\r\nb3\r\n"},
        {1, 1, 1, 3, true, true, "b1,b2,b3"},
        {1, 1, 2, 2, true, true, "b1\t\r\nb2\tc2\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        grid->CopyRectToClipboard(c.c1, c.r1, c.c2, c.r2, c.comma, c.noBreaks);
        EXPECT_EQ(clipboardText(), c.text);
    }
}

TEST_F(StringGridClipboardGui, PastedTextFillsTheSelectionOrTheGridButNeverGrowsIt)
{
    // The cols and rows fields are the size really written, not the size of the text: three lines
    // at row 4 of a six-row grid fill rows 4 and 5, giving 2. A selection of several columns
    // limits the width, while a single cell lets the text run to the grid's edge. Leading control
    // characters are skipped, and a later one ends the text. The literal there is split after \x02
    // because the letters "ab" would otherwise be read as part of the hex escape.
    const struct {
        const char *name;
        TGridRect selection;
        QString text;
        QList<QPair<QPoint, QString>> cells; // expected afterwards
        int cols, rows;
        bool block;
    } cases[] = {
        {"three lines at the second-to-last row", {1, 4, 1, 4}, "x\r\ny\r\nz\r\n",
         {{{1, 4}, "x"}, {{1, 5}, "y"}, {{1, 3}, "b3"}}, 1, 2, true},
        {"four values into two selected columns", {1, 1, 2, 2}, "p\tq\tr\ts",
         {{{1, 1}, "p"}, {{2, 1}, "q"}, {{3, 1}, "d1"}}, 2, 1, true},
        {"four values into one cell stop at the grid", {2, 1, 2, 1}, "p\tq\tr\ts",
         {{{2, 1}, "p"}, {{3, 1}, "q"}}, 2, 1, true},
        {"lone line feeds and a trailing end", {1, 1, 1, 1}, "m\nn\n", {{{1, 1}, "m"}, {{1, 2}, "n"}, {{1, 3}, "b3"}},
         1, 2, true},
        {"an empty line in between", {1, 1, 1, 1}, "m\r\n\r\nn", {{{1, 1}, "m"}, {{1, 2}, ""}, {{1, 3}, "n"}}, 1, 3,
         true},
        {"control characters", {1, 1, 1, 1}, QStringLiteral("\x01\x02" "ab\u0416\x03" "tail"),
         {{{1, 1}, QStringLiteral("ab\u0416")}}, 1, 1, false},
        {"one value", {2, 2, 2, 2}, "v", {{{2, 2}, "v"}}, 1, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs untouched cells, since the expectations also name neighbours that must
        // keep their original text.
        SetUp();
        select(c.selection.Left, c.selection.Top, c.selection.Right, c.selection.Bottom);
        int changes = 0;
        grid->OnEditChange = [&](QObject *) { ++changes; };
        int cols = -1, rows = -1;
        grid->PasteRect(c.text, cols, rows);
        for (const auto &[at, text] : c.cells)
            EXPECT_EQ(grid->Cells(at.x(), at.y()), text) << at.x() << "," << at.y();
        EXPECT_EQ(cols, c.cols);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(grid->RowCount(), 6);
        EXPECT_EQ(grid->ColCount(), 4);
        // A paste that fills just one cell marks no block.
        EXPECT_EQ(grid->PastedColCount() > 0, c.block);
        // OnEditChange comes once per paste, however many cells were filled.
        EXPECT_EQ(changes, 1);
    }

    // The highlighted block stays until another cell is selected.
    select(1, 1, 1, 1);
    int cols = 0, rows = 0;
    grid->PasteRect(QStringLiteral("1\t2"), cols, rows);
    EXPECT_EQ(grid->PastedColCount(), 2);
    EXPECT_EQ(grid->FirstPastedRow(), 1);
    grid->SetRow(2);
    EXPECT_EQ(grid->PastedColCount(), -1);
}

TEST_F(StringGridClipboardGui, PasteIntoASortKeySortsAgainAndReadOnlyCellsStay)
{
    // The grid is sorted by column 1 before the paste. "zz" and "b0" then replace "b1" and "b2" in
    // rows 1 and 2, and the column must come out in order again. The check leaves out row 0.
    grid->SortBy(QStringLiteral("1"));
    select(1, 1, 1, 1);
    int cols = 0, rows = 0;
    grid->PasteRect(QStringLiteral("zz\r\nb0"), cols, rows);
    EXPECT_EQ(grid->Cols(1).mid(1), (QStringList{"b0", "b3", "b4", "b5", "zz"}));
    EXPECT_EQ(grid->PastedColCount(), -1) << "a sort shows no pasted block";

    // Read-only cells neither take pasted values nor lose theirs to a cut.
    SetUp();
    readOnlyCells = {QPoint(2, 2)};
    select(1, 2, 2, 3);
    // The four values go to columns 1 and 2 of rows 2 and 3. "q" meets the read-only cell and is
    // dropped, without shifting "r" and "s" to other cells.
    grid->PasteRect(QStringLiteral("p\tq\r\nr\ts"), cols, rows);
    EXPECT_EQ(grid->Cells(2, 2), QStringLiteral("c2"));
    EXPECT_EQ(grid->Cells(2, 3), QStringLiteral("s"));
    grid->CutToClipboard();
    // The cut copies the read-only cell's text along with the rest, then empties just the other
    // three cells.
    EXPECT_EQ(clipboardText(), QStringLiteral("p\tc2\r\nr\ts\r\n"));
    EXPECT_EQ(grid->Cells(1, 2), QString());
    EXPECT_EQ(grid->Cells(2, 2), QStringLiteral("c2"));
    EXPECT_EQ(grid->Cells(2, 3), QString());

    // A read-only grid ignores cut and paste, and copies.
    SetUp();
    grid->SetReadOnly(true);
    select(1, 1, 1, 1);
    // This text is a marker: finding it unchanged after the cut shows that a read-only grid did
    // not write to the clipboard.
    setClipboardText(QStringLiteral("new"));
    grid->PasteFromClipboard();
    grid->CutToClipboard();
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("b1"));
    EXPECT_EQ(clipboardText(), QStringLiteral("new"));
    grid->CopyToClipboard();
    EXPECT_EQ(clipboardText(), QStringLiteral("b1"));
    EXPECT_FALSE(grid->CanCut());
    EXPECT_FALSE(grid->CanPaste());
    EXPECT_TRUE(grid->CanCopy());
}

TEST_F(StringGridClipboardGui, CommandsGoToTheOpenEditorOrToTheGrid)
{
    showActive(grid.get());
    select(1, 1, 1, 1);
    setClipboardText(QStringLiteral("pasted"));
    EXPECT_TRUE(grid->CanCopy());
    EXPECT_TRUE(grid->CanCut());
    EXPECT_TRUE(grid->CanPaste());

    // From here the commands act on the editor's text and selection instead of the selected cells.
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    QLineEdit *editor = grid->InplaceEditor();
    editor->setText(QStringLiteral("hello world"));
    editor->setSelection(0, 5);
    EXPECT_TRUE(grid->CanCopy());
    EXPECT_TRUE(grid->CanCut());
    grid->CopyToClipboard();
    EXPECT_EQ(clipboardText(), QStringLiteral("hello"));
    grid->CutToClipboard();
    EXPECT_EQ(editor->text(), QStringLiteral(" world"));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("b1")) << "the grid's cells are untouched";
    // Without selected text in the editor there is nothing to copy or cut, even though the grid
    // still has a current cell.
    editor->deselect();
    EXPECT_FALSE(grid->CanCopy());
    EXPECT_FALSE(grid->CanCut());
    editor->setReadOnly(true);
    EXPECT_FALSE(grid->CanPaste());
    editor->setReadOnly(false);
    grid->PasteFromClipboard();
    // The check leaves the insertion point open and asks just that the cut "hello" is back.
    EXPECT_TRUE(editor->text().contains(QStringLiteral("hello")));
    setClipboardText(QString());
    EXPECT_FALSE(grid->CanPaste());
}

TEST_F(StringGridClipboardGui, CanPasteRetriesABusyClipboardTwice)
{
    int calls = 0;
    int failures = 2;
    // This reader stands in for the clipboard and fails a set number of times. With two failures
    // the third read succeeds; with three, the last exception reaches the caller and no fourth
    // read is made.
    setClipboardTextReader([&]() -> QString {
        ++calls;
        if (calls <= failures)
            throw Exception(QStringLiteral("Cannot open clipboard"));
        return QStringLiteral("text");
    });
    EXPECT_TRUE(grid->CanPaste());
    EXPECT_EQ(calls, 3);

    calls = 0;
    failures = 3;
    EXPECT_THROW(grid->CanPaste(), Exception);
    EXPECT_EQ(calls, 3);
}

TEST_F(StringGridClipboardGui, CheckBoxCellsToggleBySpaceAndByAPressInTheirBox)
{
    boolColumn = 1;
    // The toggles below still store their values with goEditing off, so check boxes do not depend
    // on that option.
    grid->SetOptions(grid->Options() & ~goEditing);
    showActive(grid.get());
    // Starting from an empty cell, three presses give True, False and empty when empty values are
    // allowed. Otherwise the third press goes back to True.
    for (const bool allowEmpty : {true, false}) {
        SCOPED_TRACE(allowEmpty);
        grid->SetAllowEmptyBool(allowEmpty);
        grid->SetCells(1, 2, QString());
        grid->SetCol(1);
        grid->SetRow(2);
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(grid.get(), Qt::Key_Space);
            seen << grid->Cells(1, 2);
        }
        EXPECT_EQ(seen, allowEmpty ? (QStringList{"True", "False", ""}) : (QStringList{"True", "False", "True"}));
    }

    grid->SetAllowEmptyBool(true);
    grid->SetCells(1, 3, QStringLiteral("True"));
    QStringList stored;
    grid->OnSetEditText = [&](QObject *, int, int, const QString &v) { stored << v; };
    const QRect r = grid->CellRect(1, 3);
    // This middle uses left plus width, which lies one past QRect::right(), so it can differ by a
    // pixel from QRect::center(). For a cell starting at 80 and 80 wide it gives 120, where
    // center() gives 119. The offsets below are exact to the pixel and depend on it.
    const QPoint centre((r.left() + r.left() + r.width()) / 2, (r.top() + r.top() + r.height()) / 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(centre.x() + 8, centre.y()));
    EXPECT_EQ(grid->Cells(1, 3), QStringLiteral("True")) << "outside the box";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(centre.x() + 7, centre.y() - 6));
    EXPECT_EQ(grid->Cells(1, 3), QStringLiteral("False")) << "the box's corner";
    // A single entry shows that the click outside the box stored nothing and that the toggle
    // reported its value once.
    EXPECT_EQ(stored, QStringList{"False"});
    readOnlyCells = {QPoint(1, 3)};
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(grid->Cells(1, 3), QStringLiteral("False")) << "a read-only cell";
}

TEST_F(StringGridClipboardGui, KeyboardCommands)
{
    grid->SetOptions(grid->Options() & ~goEditing);
    showActive(grid.get());
    grid->SetCol(2);
    grid->SetRow(1);
    const int width = grid->ColWidths(2);
    // Each press changes the current column by one pixel: one step narrower and two wider end at
    // width + 1.
    QTest::keyClick(grid.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(grid->ColWidths(2), width - 1);
    QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid->ColWidths(2), width + 1);
    EXPECT_EQ(grid->Col(), 2) << "Shift with an arrow only sizes";

    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("c1"));
    // Cut and paste by keyboard work with goEditing off. The cut text "c1" stays on the clipboard
    // and replaces "c3" two rows further down.
    QTest::keyClick(grid.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(2, 1), QString());
    grid->SetRow(3);
    QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(2, 3), QStringLiteral("c1"));
    EXPECT_FALSE(grid->EditorMode());

    // The long text is in column 3 while the current column is 2, so the fitting is not limited to
    // the current column.
    grid->SetCells(3, 2, QStringLiteral("a rather long text in the last column"));
    QTest::keyClick(grid.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_GT(grid->ColWidths(3), 150);

    grid->SetExtraOptions(grid->ExtraOptions() | egoIntelliChangeRowHeights);
    grid->SetRowHeightFactor(2);
    QTest::keyClick(grid.get(), Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(grid->RowHeightFactor(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(grid->RowHeightFactor(), 1) << "the pad's plus fits columns, also with Ctrl";
}

namespace {

// The variable carries the output path and is also the switch: while it is unset, the child test
// skips itself.
const QString kXcbClipboardOut = QStringLiteral("TABULIX_XCB_CLIPBOARD_OUT");

// The values cover what a transfer can spoil: a non-ASCII letter, a space inside a value, a
// number, and an empty cell between two filled ones.
QList<QStringList> interopCells()
{
    return {{QStringLiteral("Z\u00FCrich"), QStringLiteral("a b"), QStringLiteral("12.5")},
            {QStringLiteral("x"), QString(), QStringLiteral("last")}};
}

} // namespace

// The half of the interop test below that runs under Xvfb: the grid copies
// a rectangle and xclip reads the X clipboard while this process serves it.
TEST(StringGridXcbClipboardInterop, ChildCopiesForXclip)
{
    const QString out = qEnvironmentVariable(kXcbClipboardOut.toUtf8().constData());
    if (out.isEmpty())
        GTEST_SKIP() << "runs only as the child of the X clipboard test";
    TwzStringGrid grid;
    grid.SetColCount(5);
    grid.SetRowCount(5);
    const QList<QStringList> cells = interopCells();
    // The block is shifted by one column and two rows, which matches the rectangle 1, 2 to 3, 3
    // copied below.
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells[r].size(); ++c)
            grid.SetCells(c + 1, r + 2, cells[r][c]);
    grid.CopyRectToClipboard(1, 2, 3, 3, false, false);
    int exitCode = -1;
    QString errors;
    const QByteArray text = readXClipboard({}, exitCode, errors);
    ASSERT_EQ(exitCode, 0) << errors.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are stored undecoded so that the parent can check the encoding and line ends
    // exactly.
    file.write(text);
}

TEST(StringGridClipboardOfficeInterop, CopiedRectangleReadsBackThroughXclipAndOffice)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("clipboard.txt"));
    // The filter must match the child's suite name, so both have to be renamed together. An empty
    // result means success; otherwise it holds the text to report.
    const QString failure = runUnderXvfb(QStringLiteral("StringGridXcbClipboardInterop.*"), kXcbClipboardOut, out);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray expected = QStringLiteral("Z\u00FCrich\ta b\t12.5\r\nx\t\tlast\r\n").toUtf8();
    EXPECT_EQ(bytes, expected);

    const QString name = dir.filePath(QStringLiteral("pasted.csv"));
    QFile copy(name);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    // Closing flushes the data, which has to be on disk before the converter opens the file.
    copy.close();
    // Reading and writing use the same separator and quoting tokens, so the result can be split at
    // tabs again.
    const OfficeConversion c = convertWithOffice(name, QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1"),
                                                 dir.filePath(QStringLiteral("out")),
                                                 {QStringLiteral("--infilter=CSV:9,34,76,1")});
    ASSERT_TRUE(c.ok) << c.log.toStdString();
    QFile converted(c.outputFile);
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    QList<QStringList> cells;
    // Empty lines are dropped, which covers the piece after the final line end. Empty fields are
    // kept, so a line with x, nothing and last still gives three cells.
    for (QString line : QString::fromUtf8(converted.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line.remove(QLatin1Char('\r'));
        QStringList row = line.split(QLatin1Char('\t'));
        // Text cells come back quoted, numbers bare.
        for (QString &cell : row)
            if (cell.size() >= 2 && cell.startsWith(QLatin1Char('"')) && cell.endsWith(QLatin1Char('"')))
                cell = cell.mid(1, cell.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        cells << row;
    }
    // Qt treats a null and an empty QString as equal, so the empty cell matches the QString() in
    // the source list.
    EXPECT_EQ(cells, interopCells());
}
