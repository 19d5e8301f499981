// The data grid's rectangular cell selection, its copies, cuts and pastes,
// the statistics of a cell range and the remembered view position.

#include "wzcommon/controls/wzDBGrid.h"

#include "platform/data/FieldTypeInfo.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/dataexport/wzExportText.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>

#include <cmath>
#include <optional>

namespace tabulix {

namespace {

// Stands for no rectangle. Some tests compare with it as a whole, others look just at a negative
// Left, so both must hold for an empty one.
constexpr TGridRect kNoRect{-1, -1, -1, -1};

// The text without the blanks a fixed-width character field pads it with.
QString TrimmedCharText(QString text)
{
    // Blanks at the end are cut, tabs and leading blanks stay. Text made of blanks alone becomes
    // empty.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

} // namespace

// --- cell selection ---------------------------------------------------------------

void TWZDBGrid::ExtendCellSelection(int col, int row)
{
    // While this flag is set, SelectionMoved leaves the cell selection in place, so moves made
    // during selecting do not erase it.
    m_cellSelecting = true;
    TGridRect next;
    // The first call selects the given cell alone. Later ones span from the grid's current cell to
    // the given one: from column 2, row 5 to column 4, row 3 gives columns 2 to 4 and rows 3 to 5.
    // As the old rectangle plays no part, the selection can shrink as well as grow.
    if (m_cellSelection.Left < 0) {
        next = TGridRect{col, row, col, row};
    } else {
        next = TGridRect{std::min(Col(), col), std::min(Row(), row), std::max(Col(), col), std::max(Row(), row)};
    }
    if (next == m_cellSelection)
        return;
    // An editor may stay open over a single selected cell, not over a larger range.
    if (EditorMode() && (next.Left != next.Right || next.Top != next.Bottom))
        HideEditor();
    const TGridRect old = m_cellSelection;
    m_cellSelection = next;
    // Both rectangles are repainted: cells that dropped out lose their marking and new ones gain
    // it.
    InvalidateGridRect(old);
    InvalidateGridRect(next);
    if (OnCellSelectionChanged)
        CallHandler([&] { OnCellSelectionChanged(this, m_cellSelection); });
}

// The selecting flag is reset even when nothing is selected. The handler runs after the change and
// so receives the empty rectangle.
void TWZDBGrid::ClearCellSelection()
{
    m_cellSelecting = false;
    if (m_cellSelection == kNoRect)
        return;
    const TGridRect old = m_cellSelection;
    m_cellSelection = kNoRect;
    InvalidateGridRect(old);
    if (OnCellSelectionChanged)
        CallHandler([&] { OnCellSelectionChanged(this, m_cellSelection); });
}

// The marking of pasted cells is kept apart from the cell selection; clearing it raises no event.
void TWZDBGrid::ClearPastedCells()
{
    if (m_pastedCells == kNoRect)
        return;
    const TGridRect old = m_pastedCells;
    m_pastedCells = kNoRect;
    InvalidateGridRect(old);
}

// The bounds are inclusive, so a rectangle with equal corners repaints one cell. The empty
// rectangle must be turned away, as its -1 would otherwise be taken for a cell.
void TWZDBGrid::InvalidateGridRect(const TGridRect &rect)
{
    if (rect.Left < 0)
        return;
    for (int row = rect.Top; row <= rect.Bottom; ++row)
        for (int col = rect.Left; col <= rect.Right; ++col)
            InvalidateCell(col, row);
}

void TWZDBGrid::SelectionMoved(const TGridRect &oldSelection)
{
    TDBGrid::SelectionMoved(oldSelection);
    HideCalendar();
    // A move clears the paste highlight first, the cell selection only
    // once there is none.
    if (m_pastedCells != kNoRect)
        ClearPastedCells();
    else if (!m_cellSelecting)
        ClearCellSelection();
}

void TWZDBGrid::LinkActive(bool active)
{
    // Noted here because opening sets the member to zero below.
    const int fixedColumns = m_fixedColumns;
    if (active) {
        // Set directly, because SetFixedColumns does nothing in a grid with fewer than two
        // columns. The base class then opens with just the indicator fixed.
        m_fixedColumns = 0;
        SetFixedCols(IndicatorOffset());
    } else {
        // Must come before the base class handles the closing, while the columns can still be read
        // together with their fields.
        SaveColumnDefs();
    }
    TDBGrid::LinkActive(active);
    // Comes after the base call, as the remembered layout is compared with the columns that call
    // leaves behind.
    if (active)
        CheckApplyColumnDefs();
    // The qualified name calls this class's own version even where a derived class overrides it.
    TWZDBGrid::ClearCellSelection();
    ClearPastedCells();
    // Goes through the setter, so the earlier count is limited to the number of columns the newly
    // opened dataset has.
    if (active && fixedColumns > 0)
        SetFixedColumns(fixedColumns);
    if (active)
        ClearSortState();
    if (OnRowSelectionChanged)
        CallHandler([&] { OnRowSelectionChanged(this); });
}

// --- copying -----------------------------------------------------------------------

void TWZDBGrid::VisitRect(int col1, int row1, int col2, int row2, const std::function<void(int, TColumn *)> &cell,
                          const std::function<void(int)> &rowEnd)
{
    // Visits the cells row by row from left to right. The row is made the active record first, so
    // that a column's field gives the value of that row. Hidden columns and grid columns without a
    // TColumn are passed over, and rows beyond the grid's end are cut off.
    TActiveRecordScope keep(DataLink());
    for (int row = row1; row <= row2 && row < RowCount(); ++row) {
        SetActiveRecordOfRow(row);
        for (int col = col1; col <= col2; ++col) {
            TColumn *column = ColumnAt(col);
            if (column && column->Visible())
                cell(col, column);
        }
        // Called also for a row in which no cell was visited.
        if (rowEnd)
            rowEnd(row);
    }
}

// Gives the text of the active record, so the caller must have set the row, as VisitRect does. A
// missing field, an empty value and an unreadable one give an empty string.
QString TWZDBGrid::CellCopyText(TColumn *column)
{
    TField *field = column ? column->Field() : nullptr;
    if (!field)
        return QString();
    try {
        // Both conditions are needed: a field that reports null but still supplies text is copied.
        if (field->IsNull() && field->AsString().isEmpty())
            return QString();
        const TFieldType type = field->DataType();
        QString text;
        // Memo and byte values are copied in full when the zoom or their option has them shown as
        // text; otherwise the field's display text is taken.
        if (IsGridMemoType(type) && (m_rowHeightFactor > 0 || m_showMemo))
            text = field->AsString();
        else if ((type == ftBytes || type == ftVarBytes) && (m_rowHeightFactor >= 1 || m_showBytes))
            text = BytesToHexLiteral(field->AsBytes());
        else
            text = field->DisplayText();
        return m_trimTrailingSpaces && IsCharDataType(type) ? TrimmedCharText(text) : text;
    } catch (const Exception &) {
        // Ignored: a value that cannot be read is copied as an empty cell.
        return QString();
    }
}

// Copies a single blob cell as a picture and everything else as text, with tabs between columns
// and line ends between rows.
void TWZDBGrid::CopyRectToClipboard(int col1, int row1, int col2, int row2, bool commaSeparated, bool noLineBreaks)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    HideEditor();
    if (col1 == col2 && row1 == row2) {
        TColumn *column = ColumnAt(col1);
        TField *field = column ? column->Field() : nullptr;
        // A memo shown as text leaves this branch and is copied as text further down.
        if (field && IsBlobFieldType(field->DataType()) &&
            !(IsGridMemoType(field->DataType()) && (m_rowHeightFactor > 0 || m_showMemo))) {
            TActiveRecordScope keep(DataLink());
            // The cell to copy need not lie in the current record, so its row is made active
            // before the field is read.
            SetActiveRecordOfRow(row1);
            TDBGridCellParams params;
            GetCellParams(column, col1, row1, params);
            // A kind's icon is no picture of the cell's own.
            const TCellGraphic graphic = CheckFieldGraphic(params, field);
            if (!graphic.isEmpty() && !graphic.IsStandardImage)
                QApplication::clipboard()->setImage(graphic.Image);
            // A blob without a picture of its own leaves the clipboard as it was and is not copied
            // as text.
            return;
        }
    }
    QString text;
    const bool oneColumn = col1 == col2;
    VisitRect(
        col1, row1, col2, row2,
        [&](int col, TColumn *column) {
            text += CellCopyText(column);
            if (col != col2)
                text += QLatin1Char('\t');
        },
        [&](int row) {
            // A single row gets no line end, so it can be pasted into a line of text.
            if (row1 >= row2)
                return;
            // The rectangle may reach below the grid. VisitRect stops at the last row, which then
            // counts as the end.
            const bool last = row == row2 || row == RowCount() - 1;
            // The values 1, 2 and 3 of one column become "1,2,3" without line breaks. With them a
            // comma and a line end follow 1 and 2, and a line end alone follows 3.
            if (oneColumn && commaSeparated) {
                if (!last)
                    text += noLineBreaks ? QStringLiteral(",") : QStringLiteral(",\r\n");
                else if (!noLineBreaks)
                    text += QStringLiteral("\r\n");
            } else {
                text += QStringLiteral("\r\n");
            }
        });
    setClipboardText(text);
}

// A selected cell range goes first, then in row selection mode the selected records, and last the
// value of the selected field.
void TWZDBGrid::CopyToClipboard()
{
    if (m_cellSelection.Left >= 0) {
        CopyRectToClipboard(m_cellSelection.Left, m_cellSelection.Top, m_cellSelection.Right,
                            m_cellSelection.Bottom, false, false);
        return;
    }
    if (DBOptions() & dgRowSelect) {
        TWZExport2Text exporter;
        exporter.SetDBGrid(this);
        exporter.CheckMappings();
        exporter.SetIncludeColHeaders(false);
        exporter.SetRecordRange(rrSelected);
        exporter.SetIncludeMemo(true);
        // The clipboard takes Unicode: through an 8-bit page every letter
        // outside it would arrive as "?".
        exporter.SetEncoding(QStringLiteral("UTF-8"));
        exporter.SetIncludeBOM(false);
        exporter.Export2Clipboard();
        return;
    }
    TField *field = SelectedField();
    if (!field)
        return;
    // A single value is copied as the field's plain string and not as the formatted display text
    // that CellCopyText may give.
    const QString text = field->AsString();
    setClipboardText(m_trimTrailingSpaces && IsCharDataType(field->DataType()) ? TrimmedCharText(text) : text);
}

namespace {

// The selected field when the grid may change it, else none.
TField *WritableSelectedField(TWZDBGrid &grid)
{
    // On success the dataset is in edit or insert state on return, so the callers can write at
    // once. The checks come first, so a refused change does not start editing. Posting is left to
    // others.
    TDataSet *ds = grid.DataSet();
    TColumn *column = grid.SelectedColumn();
    TField *field = column ? column->Field() : nullptr;
    if (!ds || !field || grid.ReadOnly() || !ds->CanModify() || field->ReadOnly())
        return nullptr;
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    return field;
}

} // namespace

// The value reaches the clipboard before the field is cleared. The record stays unposted, so the
// change can still be cancelled.
void TWZDBGrid::CutSelectedValue()
{
    if (TField *field = WritableSelectedField(*this)) {
        setClipboardText(field->AsString());
        field->Clear();
    }
}

// The whole clipboard text goes into one field, without the splitting into lines and columns that
// PasteFromClipboard does.
void TWZDBGrid::PasteSelectedValue()
{
    if (TField *field = WritableSelectedField(*this))
        field->SetAsString(clipboardText());
}

// --- pasting -----------------------------------------------------------------------

void TWZDBGrid::PasteFromClipboard(int &pastedColCount, int &pastedRowCount)
{
    // Splits the text into lines and tab-separated values and writes them to the right and
    // downwards from the selected cell. Lines beyond the last record are appended as new ones.
    // Afterwards the view position is restored and the pasted cells are marked.
    if (ReadOnly())
        return;
    ClearCellSelection();
    pastedColCount = 0;
    pastedRowCount = 0;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !clipboardHasText())
        return;
    const QString text = clipboardText();

    // Lines end at a carriage return, a line feed, or both; the last one counts
    // when it is not empty.
    QStringList lines;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        const QString line = text.mid(pos, end - pos);
        // Text after the last line end counts when there is any: "a" with a line end gives one
        // line. An empty line in the middle is kept, so the lines below it still meet their
        // records.
        if (end >= text.size()) {
            if (!line.isEmpty())
                lines << line;
            break;
        }
        lines << line;
        pos = end + 1;
        // A carriage return with a line feed behind it is taken as one line end; otherwise an
        // empty line would appear between the two.
        if (text[end] == QLatin1Char('\r') && pos < text.size() && text[pos] == QLatin1Char('\n'))
            ++pos;
    }

    const bool hasRecords = !ds->IsEmpty() && ds->State() != dsInsert;
    if (hasRecords)
        SaveBookmark();
    const TDataSetState stateBefore = ds->State();
    // Decides at the end whether a single pasted line is posted.
    const bool editingBefore = stateBefore == dsEdit || stateBefore == dsInsert;
    const int startRow = Row();
    const int firstCol = SelectedIndex();
    ds->DisableControls();
    bool appending = false;
    TField *writing = nullptr;
    int linesPasted = 0;
    // Starts as true, so an exception at whatever point below takes the failure path of the guard.
    bool failed = true;
    auto cleanup = qScopeGuard([&] {
        if (failed) {
            // After a failure the position is not restored: the dataset stays at the record
            // concerned, and the column of the field last written is selected to show where
            // pasting stopped.
            ReleaseBookmark();
            if (writing) {
                for (int i = 0; i < ColumnCount(); ++i) {
                    if (Columns(i)->Field() == writing) {
                        SetSelectedIndex(i);
                        break;
                    }
                }
            }
        } else {
            RestoreBookmark();
        }
        ds->EnableControls();
    });
    // The columns a line's values go to: the selected one and the visible ones after it.
    QList<TColumn *> targets;
    // The selected column is a target even when hidden. Values beyond the last target are dropped.
    for (int i = std::max(0, firstCol); i < ColumnCount(); ++i) {
        if (i == firstCol || Columns(i)->Visible())
            targets << Columns(i);
    }
    auto highlight = [&](int rows) {
        // Turns the column index into a grid column. With an offset of 1, column 2 and three
        // pasted columns, grid columns 3 to 5 are marked; two lines from row 4 mark rows 4 and 5.
        const int left = firstCol + ((DBOptions() & dgIndicator) ? IndicatorOffset() : 0);
        SetPastedCells(TGridRect{left, startRow, left + std::max(pastedColCount, 1) - 1, startRow + rows - 1});
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (n > 0) {
            // The first line goes into the current record. For later ones either the record just
            // appended is posted or the next existing one is entered.
            if (appending)
                ds->Post();
            else
                ds->Next();
        }
        // Also true at the first line when the dataset is empty, so pasting then begins by
        // appending.
        if (ds->Eof() && !appending) {
            // The question is put once more than one line has been pasted, with the cells filled
            // so far already marked. Without a handler, or with fewer lines, appending goes on
            // unasked.
            if (linesPasted > 1 && OnPastePassEof) {
                highlight(linesPasted);
                bool continueByAppending = true;
                OnPastePassEof(this, continueByAppending);
                if (!continueByAppending) {
                    // A refusal is no failure: the guard then restores the view position, and the
                    // lines pasted so far stay.
                    failed = false;
                    pastedRowCount = linesPasted;
                    return;
                }
            }
            appending = true;
        }
        if (appending)
            ds->Append();
        const QStringList values = lines[n].split(QLatin1Char('\t'));
        int placed = 0;
        for (qsizetype v = 0; v < values.size() && v < targets.size(); ++v) {
            TField *field = targets[v]->Field();
            // Leading control characters are skipped; the value ends at the next one.
            const QString &raw = values[v];
            qsizetype start = 0;
            while (start < raw.size() && raw[start].unicode() < 32)
                ++start;
            qsizetype end = start;
            while (end < raw.size() && raw[end].unicode() >= 32)
                ++end;
            // Counted before the field is checked, so that a column without a field is still part
            // of the marked width.
            ++placed;
            // A column without a field takes no value; the next goes on to the next column.
            if (!field)
                continue;
            // Remembered for the guard, which looks for this field's column if the assignment or a
            // later step throws.
            writing = field;
            // An appended record is already in insert state; an existing one must be put into edit
            // state first.
            if (ds->State() != dsEdit && ds->State() != dsInsert)
                ds->Edit();
            field->SetAsString(raw.mid(start, end - start));
        }
        pastedColCount = std::max(pastedColCount, placed);
        ++linesPasted;
    }
    // A single line pasted into a record already being edited stays unposted, so the user can go
    // on editing or cancel. In other cases the last record is posted here, as the loop posts just
    // those before it.
    if ((ds->State() == dsEdit || ds->State() == dsInsert) && (lines.size() > 1 || !editingBefore))
        ds->Post();
    pastedRowCount = linesPasted;
    writing = nullptr;
    failed = false;
    // The guard's work is done by hand from here, so that the cells are marked after the position
    // is restored and the controls are enabled.
    cleanup.dismiss();
    RestoreBookmark();
    ds->EnableControls();
    // One value in one line already gives 1 + 1 = 2. With nothing pasted the sum is 0 and no cell
    // is marked.
    if (pastedColCount + pastedRowCount >= 2)
        highlight(pastedRowCount);
}

// --- statistics --------------------------------------------------------------------

void TWZDBGrid::GetRectProps(int col1, int row1, int col2, int row2, int &valueCount, int &numericValueCount,
                             double &min, double &max, double &sum, double &avg)
{
    // Computes either number figures or the range of dates. The results start at zero and stay
    // there for a closed dataset, an empty rectangle or a single cell.
    valueCount = 0;
    numericValueCount = 0;
    min = max = sum = avg = 0;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || TGridRect{col1, row1, col2, row2} == kNoRect ||
        (col1 == col2 && row1 == row2) || col1 < 0 || col2 < 0)
        return;
    // Set by the first date or time found. Times and dates have no common range, so a mixture
    // closes it.
    std::optional<bool> timeOnly;
    bool dateRangeClosed = false;
    std::optional<double> dateMin;
    std::optional<double> dateMax;
    VisitRect(col1, row1, col2, row2, [&](int, TColumn *column) {
        TField *field = column->Field();
        if (!field)
            return;
        try {
            if (field->IsNull() && field->AsString().isEmpty())
                return;
        } catch (const Exception &) {
            // Ignored: a value that cannot be read does not count in the selection's figures.
            return;
        }
        if (IsDateTimeDataType(field->DataType())) {
            ++valueCount;
            const bool isTime = field->DataType() == ftTime;
            if (!timeOnly)
                timeOnly = isTime;
            if (*timeOnly != isTime)
                dateRangeClosed = true;
            if (!dateRangeClosed) {
                double value = 0;
                try {
                    value = field->AsDateTime();
                } catch (const Exception &) {
                    // Ignored: a date that cannot be read does not count in the selection's range.
                    return;
                }
                dateMin = dateMin ? std::min(*dateMin, value) : value;
                dateMax = dateMax ? std::max(*dateMax, value) : value;
            }
            return;
        }
        // Numbers are parsed from the text as it would be copied. Text of any kind beside the
        // dates closes their range.
        const QString text = CellCopyText(column);
        if (!text.isEmpty())
            dateRangeClosed = true;
        ++valueCount;
        double number = 0;
        if (TryStrToFloat(text, number)) {
            // The first number sets both limits; starting from 0 would give a false minimum for
            // positive values. The cells 5, 8 and "x" give 3 values, 2 of them numeric, with
            // minimum 5, maximum 8, sum 13 and average 6.5.
            min = numericValueCount == 0 ? number : std::min(min, number);
            max = numericValueCount == 0 ? number : std::max(max, number);
            ++numericValueCount;
            sum += number;
        }
    });
    // Numbers take precedence over dates. A pure date or time range fills just minimum and
    // maximum, with sum and average left at 0.
    if (numericValueCount > 0) {
        avg = sum / numericValueCount;
    } else if (dateMin && !dateRangeClosed) {
        min = *dateMin;
        max = *dateMax;
        sum = 0;
    }
}

// --- rows -----------------------------------------------------------------------------

void TWZDBGrid::SelectRows(int direction, bool all)
{
    // The sign of direction gives the way, up for zero or less and down otherwise, and its size
    // the number of steps. With all set, the selection runs to that end of the dataset. The
    // current row is selected in either case.
    TDataSet *ds = DataSet();
    if (!ds || !DataLink().Active() || ds->IsEmpty())
        return;
    setUpdatesEnabled(false);
    // Painting resumes on every way out, also after an exception. This guard is destroyed after
    // the inner one, so the controls are enabled while painting is still off.
    auto resume = qScopeGuard([this] { setUpdatesEnabled(true); });
    SetCurrentRowSelected(true);
    if (all) {
        // For the reservation below: at record 40 of 100, going down makes room for 60 more rows
        // and going up for 40.
        ds->DisableControls();
        auto enable = qScopeGuard([ds] { ds->EnableControls(); });
        // Room for every row on the way at once, not a regrowth each time
        // the selection doubles. A forward-only dataset is not read ahead.
        if (!ds->UniDirectional())
            ReserveSelectedRows(SelectedRowCount() + (direction <= 0 ? ds->RecNo() : ds->RecordCount() - ds->RecNo()));
        // Painting is off until the end, which repaints the whole grid:
        // no row is marked for repainting on the way.
        if (direction <= 0) {
            // Moves before the first marking, as the current row is already selected. The cursor
            // is left at the end it reaches.
            for (ds->Prior(); !ds->Bof(); ds->Prior())
                MarkCurrentRowSelected(true);
        } else {
            for (ds->Next(); !ds->Eof(); ds->Next())
                MarkCurrentRowSelected(true);
        }
        return;
    }
    // At the dataset's end a further step stays on the same record, which is then just selected
    // again.
    for (int i = 0; i < std::abs(direction); ++i) {
        if (direction <= 0)
            ds->Prior();
        else
            ds->Next();
        SetCurrentRowSelected(true);
    }
}

// --- the remembered position -------------------------------------------------------

void TWZDBGrid::SaveBookmark()
{
    // Marks the middle one of the records in view and notes the distance to the current one. With
    // 11 records and the active one at 8, the offset is 8 - 5 = 3: three back, bookmark, three
    // forward. Returning by way of the middle record helps to bring the same rows into view.
    TDataSet *ds = DataSet();
    if (!ds || !DataLink().Active())
        return;
    const int records = DataLink().RecordCount();
    m_tempOffset = DataLink().ActiveRecord() - (records - 1) / 2;
    ds->MoveBy(-m_tempOffset);
    // There is room for one bookmark, so a second save replaces the first and the two do not nest.
    ReleaseBookmark();
    m_tempBookmark = ds->GetBookmark();
    ds->MoveBy(m_tempOffset);
}

void TWZDBGrid::RestoreBookmark()
{
    TDataSet *ds = DataSet();
    // The bookmarked record may have been deleted in the meantime, or the dataset emptied; then
    // the cursor stays where it is.
    if (ds && DataLink().Active() && !ds->IsEmpty() && !m_tempBookmark.isEmpty() &&
        ds->BookmarkValid(m_tempBookmark)) {
        ds->GotoBookmark(m_tempBookmark);
        ds->MoveBy(m_tempOffset);
    }
    // The bookmark is used up even if it could not be followed, so another call without a new save
    // does not move the cursor.
    ReleaseBookmark();
}

void TWZDBGrid::ReleaseBookmark()
{
    if (!m_tempBookmark.isEmpty()) {
        // The dataset that issued the bookmark frees it. If the grid has none any more, the
        // bookmark is simply forgotten.
        if (TDataSet *ds = DataSet())
            ds->FreeBookmark(m_tempBookmark);
        m_tempBookmark.clear();
    }
}

} // namespace tabulix
