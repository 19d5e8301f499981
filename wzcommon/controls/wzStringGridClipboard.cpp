// The string grid's clipboard rectangles, command routing, check-box cells
// and keyboard commands.

#include "wzcommon/controls/wzStringGrid.h"

#include "platform/os/Clipboard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

namespace tabulix {

namespace {

// GridRectText writes these separators and PasteRect splits on the same tab, so a copied rectangle
// keeps its columns when it is pasted back.
const QString tab = QStringLiteral("\t");
const QString lineEnd = QStringLiteral("\r\n");

// The value of a pasted cell: the first run of printable characters.
QString pastedValue(const QString &cell)
{
    // Every code from 32 up counts as printable. The run stops at the first control character and
    // the rest is dropped, so "ab", a control character and "cd" give "ab"; a cell with no
    // printable character gives an empty text, which then empties the target cell.
    auto printable = [](QChar c) { return c.unicode() >= 32; };
    const auto begin = std::find_if(cell.begin(), cell.end(), printable);
    const auto end = std::find_if_not(begin, cell.end(), printable);
    return QString(begin, end - begin);
}

// The lines of a pasted text: each ends at the first CR or LF, a CR LF pair
// counting as one end; a text after the last end is one more line.
QStringList pastedLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // An end at the very end of the text adds no line: "a", CR LF leaves start equal to size and
    // gives one line, so the closing CR LF of a copied block does not paste as an extra row. Two
    // ends in a row do give an empty line between them, and an empty text gives no lines.
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        lines << text.mid(start, end - start);
        if (end >= size)
            break;
        start = end + 1;
        if (text[end] == QLatin1Char('\r') && start < size && text[start] == QLatin1Char('\n'))
            ++start;
    }
    return lines;
}

} // namespace

QString GridRectText(TStringGrid &grid, int col1, int row1, int col2, int row2, bool commaSeparated,
                     bool noLineBreaks)
{
    // Null for a plain TStringGrid, whose cells are then all copied. A protected cell leaves only
    // its text out; its tab stays, so the fields after it keep their columns.
    auto *wzGrid = qobject_cast<TwzStringGrid *>(&grid);
    const bool severalRows = row1 < row2;
    const bool commaColumn = commaSeparated && col1 == col2;
    QString text;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            if (c > col1)
                text += tab;
            const QString cell = grid.Cells(c, r);
            if (!cell.isEmpty() && !(wzGrid && wzGrid->IsCellProtected(c, r)))
                text += cell;
        }
        // A single row gets no line end, so one copied cell is just its text.
        if (!severalRows)
            continue;
        const bool last = r == row2;
        // For one column holding A, B and C, the comma form is "A,B,C" with noLineBreaks; without
        // it, each comma is followed by CR LF and C by CR LF alone. With several columns both
        // flags have no effect.
        if (!commaColumn)
            text += lineEnd;
        else if (noLineBreaks)
            text += last ? QString() : QStringLiteral(",");
        else
            text += last ? lineEnd : QStringLiteral(",") + lineEnd;
    }
    return text;
}

void CopyGridRectToClipboard(TStringGrid &grid, int col1, int row1, int col2, int row2, bool commaSeparated,
                             bool noLineBreaks)
{
    setClipboardText(GridRectText(grid, col1, row1, col2, row2, commaSeparated, noLineBreaks));
}

void TwzStringGrid::CopyRectToClipboard(int col1, int row1, int col2, int row2, bool commaSeparated,
                                        bool noLineBreaks)
{
    // Text still being typed in the editor must reach the cell first, because the copy reads the
    // cells and not the editor.
    FlashEditorBuffer();
    CopyGridRectToClipboard(*this, col1, row1, col2, row2, commaSeparated, noLineBreaks);
}

void TwzStringGrid::CutRectToClipboard(int col1, int row1, int col2, int row2, bool commaSeparated,
                                       bool noLineBreaks)
{
    // A read-only grid does not even copy here, so the clipboard keeps its content.
    if (m_readOnly)
        return;
    CopyRectToClipboard(col1, row1, col2, row2, commaSeparated, noLineBreaks);
    // Without force, read-only cells keep their texts although these were copied too.
    ClearRect(col1, row1, col2, row2, false);
}

bool TwzStringGrid::PasteAllowedAt(int col, int row)
{
    return !m_readOnly && !IsCellReadOnly(col, row);
}

void TwzStringGrid::PasteRect(const QString &text, int &pastedColCount, int &pastedRowCount)
{
    pastedColCount = 0;
    pastedRowCount = 0;
    const TGridRect selection = Selection();
    const int firstRow = Row();
    const bool rowsOfSelection = selection.Bottom > selection.Top;
    const bool colsOfSelection = selection.Right > selection.Left;
    bool changed = false;
    int row = selection.Top;
    const QStringList lines = pastedLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i, ++row) {
        // Each direction has its own limit: a selection of several rows or columns confines the
        // paste, a single one lets it run to the edge of the grid. With columns 2 to 4 of one row
        // selected, a line of five fields fills three cells, while further lines go on down to the
        // last row. The first line and first field are not tested.
        if (i > 0 && (rowsOfSelection ? row > selection.Bottom : row >= RowCount()))
            break;
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        int col = selection.Left;
        int pasted = 0;
        for (qsizetype k = 0; k < cells.size(); ++k, ++col) {
            if (k > 0 && (colsOfSelection ? col > selection.Right : col >= ColCount()))
                break;
            // Counted before the cell is checked, so the reported size covers cells skipped as
            // read-only or already equal. Lines of three fields and one field report 3 columns and
            // 2 rows.
            ++pasted;
            const QString value = pastedValue(cells[k]);
            // Equal texts are not written, so pasting the same values again does not raise the
            // change notice, which comes at most once per paste, after any sorting.
            if (PasteAllowedAt(col, row) && Cells(col, row) != value) {
                SetCells(col, row, value);
                changed = true;
            }
        }
        pastedColCount = std::max(pastedColCount, pasted);
        ++pastedRowCount;
    }
    bool sorted = false;
    // Pasting into a column that is a sort key can break the order, so the rows are sorted again.
    // They may then no longer lie together, which is why the block highlight is set only when no
    // sort was needed.
    for (const TwzGridSortItem &item : m_sortItems)
        if (item.Col >= Col() && item.Col < Col() + pastedColCount)
            sorted = true;
    if (sorted)
        Sort();
    else if (pastedColCount > 1 || pastedRowCount > 1)
        SetPastedBlock(pastedColCount, pastedRowCount, firstRow);
    if (changed)
        DoEditChange();
}

void TwzStringGrid::PasteRectFromClipboard(int &pastedColCount, int &pastedRowCount)
{
    // On a read-only grid the counts stay as the caller set them, so callers start them at 0.
    if (m_readOnly)
        return;
    pastedColCount = 0;
    pastedRowCount = 0;
    if (clipboardHasText())
        PasteRect(clipboardText(), pastedColCount, pastedRowCount);
}

void TwzStringGrid::CopyToClipboard()
{
    // While the editor is open the command acts on the text selected in it, not on the grid's
    // cells.
    if (EditorMode()) {
        InplaceEditor()->copy();
        return;
    }
    const TGridRect s = Selection();
    CopyRectToClipboard(s.Left, s.Top, s.Right, s.Bottom, false, false);
}

void TwzStringGrid::CutToClipboard()
{
    if (EditorMode()) {
        // A secret cell's editor neither copies nor cuts.
        if (CanCut())
            InplaceEditor()->cut();
        return;
    }
    if (m_readOnly)
        return;
    const TGridRect s = Selection();
    CutRectToClipboard(s.Left, s.Top, s.Right, s.Bottom, false, false);
}

void TwzStringGrid::PasteFromClipboard()
{
    if (EditorMode()) {
        InplaceEditor()->paste();
        return;
    }
    if (m_readOnly || clipboardText().isEmpty() || !clipboardHasText())
        return;
    int cols = 0, rows = 0;
    PasteRectFromClipboard(cols, rows);
}

bool TwzStringGrid::CanCopy() const
{
    // A secret cell's editor gives nothing away.
    if (EditorMode())
        return InplaceEditor()->hasSelectedText() && InplaceEditor()->echoMode() == QLineEdit::Normal;
    return true;
}

bool TwzStringGrid::CanCut() const
{
    if (EditorMode())
        return InplaceEditor()->hasSelectedText() && !InplaceEditor()->isReadOnly()
            && InplaceEditor()->echoMode() == QLineEdit::Normal;
    return !m_readOnly;
}

bool TwzStringGrid::CanPaste() const
{
    const bool haveText = !withClipboardRetry([] { return clipboardText(); }).isEmpty();
    if (EditorMode())
        return haveText && !InplaceEditor()->isReadOnly();
    // Tells only whether the grid as a whole takes a paste; PasteRect still checks each cell and
    // passes over the read-only ones.
    return haveText && !m_readOnly;
}

void TwzStringGrid::ToggleCheckbox(int col, int row)
{
    const QString state = BoolCellText(Cells(col, row));
    QString next;
    // With empty allowed the cycle is empty, True, False, empty; otherwise True and False
    // alternate and an empty cell becomes True. Unrecognized text counts as FALSE, so it steps to
    // empty or to True. The stored "True" is recognized next time because BoolCellText ignores
    // case.
    if (m_allowEmptyBool)
        next = state.isEmpty() ? QStringLiteral("True") : state == QLatin1String("TRUE") ? QStringLiteral("False")
                                                                                        : QString();
    else
        next = state == QLatin1String("TRUE") ? QStringLiteral("False") : QStringLiteral("True");
    // The qualified call goes straight to the base grid, past any override in a derived class.
    TStringGrid::SetEditText(col, row, next);
}

bool TwzStringGrid::CheckboxPress(QMouseEvent *event, const TGridCoord &cell)
{
    TSortStyle style = ssAlphabetic;
    QString prefix, suffix;
    GetColFormat(Col(), style, prefix, suffix);
    // The format and read-only state are those of the current cell, while the box is located and
    // toggled in the passed cell, so both must be the same cell on entry.
    if (style != ssBoolean || EditorMode() || IsCellReadOnly(Col(), Row()))
        return false;
    const QRect r = CellRect(cell.X, cell.Y);
    if (r.isEmpty())
        return false;
    // The press must fall in a square of 14 by 14 pixels around the cell's centre. A cell with
    // left 100 and width 64 has cx 132 and takes x from 126 to 139; elsewhere the press is left to
    // the caller.
    const int cx = (r.left() + r.left() + r.width()) / 2, cy = (r.top() + r.top() + r.height()) / 2;
    const QPoint pos = event->position().toPoint();
    if (pos.x() < cx - 6 || pos.x() > cx + 7 || pos.y() < cy - 6 || pos.y() > cy + 7)
        return false;
    ToggleCheckbox(cell.X, cell.Y);
    return true;
}

void TwzStringGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool keypad = mods & Qt::KeypadModifier;
    // Space toggles only in a boolean column; in other columns it falls through to the base class
    // like an ordinary key.
    if (key == Qt::Key_Space && !m_readOnly && !EditorMode() && !IsCellReadOnly(Col(), Row())) {
        TSortStyle style = ssAlphabetic;
        QString prefix, suffix;
        GetColFormat(Col(), style, prefix, suffix);
        if (style == ssBoolean) {
            ToggleCheckbox(Col(), Row());
            return;
        }
    }
    const bool shiftArrow = shift && (key == Qt::Key_Left || key == Qt::Key_Right);
    const bool command = ctrl && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X);
    // Shift with Left or Right and the Ctrl clipboard keys are handled only below. Other keys go
    // to the base class first, including the keypad plus and minus, which then also act here.
    if (!shiftArrow && !command)
        TStringGrid::keyPressEvent(event);
    if (shiftArrow) {
        // One pixel per key press, from 2 up to the viewport width less 2: in a viewport of 300
        // the column stops growing at 298.
        const int width = ColWidths(Col());
        if (key == Qt::Key_Left && width > 2)
            SetColWidths(Col(), width - 1);
        else if (key == Qt::Key_Right && width < viewport()->width() - 2)
            SetColWidths(Col(), width + 1);
    } else if (ctrl && key == Qt::Key_C) {
        if (!EditorMode()) {
            const TGridRect s = Selection();
            CopyRectToClipboard(s.Left, s.Top, s.Right, s.Bottom, false, false);
        }
    } else if (ctrl && key == Qt::Key_V) {
        if (!EditorMode() && !m_readOnly && !clipboardText().isEmpty() && clipboardHasText()) {
            int cols = 0, rows = 0;
            PasteRectFromClipboard(cols, rows);
        }
    } else if (ctrl && key == Qt::Key_X) {
        if (!EditorMode() && !m_readOnly) {
            const TGridRect s = Selection();
            CutRectToClipboard(s.Left, s.Top, s.Right, s.Bottom, false, false);
        }
    } else if (keypad && key == Qt::Key_Plus) {
        // Fitting takes the pad's plus key, also with Ctrl.
        AutoadjustColWidths(-1);
    } else if (keypad && ctrl && key == Qt::Key_Minus) {
        // The row height option is not among the default extra options, so this key does nothing
        // until it is switched on.
        if ((m_extraOptions & egoIntelliChangeRowHeights) && !EditorMode())
            ChangeRowHeightFactor(false);
    }
}

} // namespace tabulix
