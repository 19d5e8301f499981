// The record view of the data grid: a string grid whose value cells write
// to the record's fields, draw pictures, pass Escape and Insert on to the
// data grid and show column hints over the names; and the data link that
// keeps the view in step with the dataset.

#include "wzcommon/controls/wzDBGridEx.h"

#include "platform/data/FieldTypeInfo.h"
#include "wzcommon/controls/wzHints.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>

namespace tabulix {

// --- the view ------------------------------------------------------------------

TwzStringDBGrid::TwzStringDBGrid(QWidget *owner)
    : TwzStringGrid(qobject_cast<TwzDBGridEx *>(owner) ? nullptr : owner)
    , m_dbGrid(qobject_cast<TwzDBGridEx *>(owner))
{
    // A data grid as owner is kept in m_dbGrid and not handed on as the widget parent. Any other
    // owner becomes the parent and leaves m_dbGrid null, so code that can run in both cases has to
    // test it.
    if (m_dbGrid) {
        setFocusPolicy(Qt::ClickFocus);
        setFrameStyle(m_dbGrid->frameStyle());
        setLineWidth(m_dbGrid->lineWidth());
    }
}

// PassKeyToDataGrid, MoveRowQuietly and WriteRowValue use m_dbGrid without a test of their own and
// rely on their callers having asked here first.
bool TwzStringDBGrid::DataGridActive() const
{
    return m_dbGrid && m_dbGrid->DataLink().Active() && m_dbGrid->DataSet();
}

TColumn *TwzStringDBGrid::RowColumn(int row) const
{
    // Every column has its row, hidden ones too: row r shows the r-th
    // column of the collection.
    if (!DataGridActive() || row < 1 || row - 1 >= m_dbGrid->ColumnCount())
        return nullptr;
    // Row 0 holds the headings, so with five columns rows 1 to 5 give columns 0 to 4 and row 6
    // gives null.
    return m_dbGrid->Columns(row - 1);
}

TField *TwzStringDBGrid::RowField(int row) const
{
    return DataGridActive() ? m_dbGrid->RowField(row) : nullptr;
}

void TwzStringDBGrid::Paint(TCanvas &canvas)
{
    // The colour is fetched from the data grid at each paint, before the cells are drawn with it.
    // The comparison keeps SetColor from running when nothing has changed.
    if (m_dbGrid && Color() != m_dbGrid->Color())
        SetColor(m_dbGrid->Color());
    TwzStringGrid::Paint(canvas);
}

void TwzStringDBGrid::DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state)
{
    // Only a value cell, in the last column and below the fixed rows, can hold a picture. Whatever
    // ends up without a binary blob field goes to the base drawing.
    TColumn *column = col == ColCount() - 1 && row >= FixedRows() ? RowColumn(row) : nullptr;
    TField *field = column ? column->Field() : nullptr;
    if (!field || !IsBinaryBlobDataType(field->DataType())) {
        TwzStringGrid::DrawCell(canvas, col, row, rect, state);
        return;
    }
    // The view's own look of the cell first, then the data grid's cell
    // parameters over it, as the data grid draws the field's picture.
    PrepareCellParams(canvas, col, row, rect, state);
    // This is the data grid's own parameter object, held by reference, and not the view's
    // m_cellParams. It is filled from the canvas that PrepareCellParams has just set up, so that
    // GetCellParams starts from the view's look of the cell.
    TDBGridCellParams &params = m_dbGrid->CellParams();
    params.State = state;
    params.FontName = canvas.Font.Name;
    params.FontStyle = canvas.Font.Style;
    params.FontSize = canvas.Font.Size();
    params.FontColor = canvas.Font.Color;
    params.SetBackColor(canvas.Brush.Color == clNone ? m_dbGrid->Color() : canvas.Brush.Color);
    params.Text.clear();
    params.Alignment = field->Alignment();
    // Released before GetCellParams and again by the guard below, so that a bitmap does not pass
    // from one cell to the next.
    params.ReleaseBitmapHandle();
    // The view shows one record, so a view row stands for a column here and the row passed is the
    // data grid's current one.
    m_dbGrid->GetCellParams(column, m_dbGrid->GridColumnOf(column->Index()), m_dbGrid->Row(), params);
    canvas.Brush.Color = params.BackColor();
    canvas.Font.Name = params.FontName;
    canvas.Font.Style = params.FontStyle;
    canvas.Font.setSize(params.FontSize);
    canvas.Font.Color = params.FontColor;
    const TGridDrawState drawState = params.State;
    // The guard covers both ways out, the early return for an empty picture as well as the normal
    // end.
    auto release = qScopeGuard([&params] { params.ReleaseBitmapHandle(); });
    const TCellGraphic graphic = m_dbGrid->CheckFieldGraphic(params, field);
    if (graphic.isEmpty()) {
        TwzStringGrid::DrawCell(canvas, col, row, rect, drawState);
        return;
    }
    canvas.painter().fillRect(rect, ColorToQColor(params.BackColor()));
    TWZDBGrid::DrawCellGraphic(canvas, rect, graphic.IsStandardImage, field, column, graphic.Image);
}

// Only column 1 below the headings may be current. SelectCell(0, 3) returns false but moves the
// focus to column 1 of row 3. The base is asked first, so its selection handling has already run
// when the column is refused.
bool TwzStringDBGrid::SelectCell(int col, int row)
{
    const bool allowed = TwzStringGrid::SelectCell(col, row) && col == 1 && row > 0;
    if (!allowed && col <= 0 && row > 0)
        FocusCell(1, row, true);
    return allowed;
}

void TwzStringDBGrid::mousePressEvent(QMouseEvent *event)
{
    // A press on a name selects the value beside it.
    const QPoint pos = event->position().toPoint();
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    TGridState sizing = gsNormal;
    int index = -1, sizingPos = 0, sizingOfs = 0;
    CalcSizingState(pos.x(), pos.y(), sizing, index, sizingPos, sizingOfs);
    // Only a left press on a fixed cell that does not grab a sizing border is dealt with here.
    // Other presses, a border drag among them, go to the base.
    if (event->button() == Qt::LeftButton && sizing == gsNormal && cell.X >= 0 && cell.X < FixedCols()
        && cell.Y >= FixedRows()) {
        // The base's press handling is skipped on this path, so the handler is called from here.
        if (OnMouseDown)
            CallHandler([&] { OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y()); });
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        // For column 0 SelectCell itself focuses the value cell and returns false, so the
        // FocusCell below is not reached.
        if (SelectCell(cell.X, cell.Y))
            FocusCell(cell.X, cell.Y, true);
        return;
    }
    TwzStringGrid::mousePressEvent(event);
}

void TwzStringDBGrid::PassKeyToDataGrid(QKeyEvent *event)
{
    {
        // Painting of the data grid is off only while it handles the key, and the guard turns it
        // on again even after an exception. The inner block ends before RefreshRecordView, so the
        // refresh runs with updates enabled.
        m_dbGrid->setUpdatesEnabled(false);
        auto resume = qScopeGuard([this] { m_dbGrid->setUpdatesEnabled(true); });
        m_dbGrid->HandleDataGridKey(event);
    }
    m_dbGrid->RefreshRecordView();
}

void TwzStringDBGrid::keyPressEvent(QKeyEvent *event)
{
    // The view handles the key first; what follows adds the data grid's part.
    TwzStringGrid::keyPressEvent(event);
    if (!DataGridActive())
        return;
    TDataSet *ds = m_dbGrid->DataSet();
    if (event->key() == Qt::Key_Escape) {
        // Escape undoes one thing at a time: an open calendar is closed and the edit stays, and
        // only the next Escape reaches the record.
        if (m_dbGrid->Calendar() && m_dbGrid->Calendar()->isVisible()) {
            m_dbGrid->HideCalendar();
            return;
        }
        if (IsDataSetEditing(ds))
            PassKeyToDataGrid(event);
    } else if (event->key() == Qt::Key_Insert && ds->CanModify()) {
        PassKeyToDataGrid(event);
    }
}

void TwzStringDBGrid::MoveRowQuietly(int row)
{
    // The flag lives in the data grid and is raised just for this FocusCell call. The guard lowers
    // it even when the call throws.
    m_dbGrid->m_quietSelect = true;
    auto done = qScopeGuard([this] { m_dbGrid->m_quietSelect = false; });
    FocusCell(1, row, true);
}

// Decides whether a row's text may go to its field, but does not write the field: on true the
// caller does that with SetAsString. On false the cell has its earlier text back. The data grid
// must be active.
bool TwzStringDBGrid::WriteRowValue(int row, const QString &noted)
{
    TField *field = m_dbGrid->RowField(row);
    if (!field || IsGridBinaryFieldType(field->DataType())) {
        // Nothing of it is written: the cell shows what it showed.
        SetCells(1, row, noted);
        return false;
    }
    return true;
}

void TwzStringDBGrid::CutRectToClipboard(int col1, int row1, int col2, int row2, bool commaSeparated,
                                         bool noLineBreaks)
{
    // The texts are noted before the base cuts them. The list starts at row1, so for a cut from
    // row 3 the text of row 5 is noted.at(2).
    QStringList noted;
    for (int r = row1; r <= row2; ++r)
        noted << Cells(1, r);
    TwzStringGrid::CutRectToClipboard(col1, row1, col2, row2, commaSeparated, noLineBreaks);
    if (!DataGridActive())
        return;
    TDataSet *ds = m_dbGrid->DataSet();
    // Row 0 has no field, so writing starts at row 1 even when the cut includes it.
    for (int r = std::max(row1, 1); r <= row2; ++r) {
        if (!WriteRowValue(r, noted.at(r - row1)))
            continue;
        TField *field = m_dbGrid->RowField(r);
        // Edit state is entered at the first row that can be written, so a cut over nothing but
        // binary or fieldless rows leaves the dataset's state alone.
        if (!IsDataSetEditing(ds))
            ds->Edit();
        try {
            field->SetAsString(Cells(1, r));
        } catch (...) {
            // When a field refuses its value, the whole cut range shows its old texts again, the
            // refusing row becomes current and the exception goes on to the caller.
            for (int k = row1; k <= row2; ++k)
                SetCells(1, k, noted.at(k - row1));
            MoveRowQuietly(r);
            throw;
        }
    }
}

void TwzStringDBGrid::PasteRectFromClipboard(int &pastedColCount, int &pastedRowCount)
{
    // All rows are noted, because how many are pasted is known only after the base call. This list
    // is indexed by the grid row itself.
    QStringList before;
    for (int r = 0; r < RowCount(); ++r)
        before << Cells(1, r);
    TwzStringGrid::PasteRectFromClipboard(pastedColCount, pastedRowCount);
    if (!DataGridActive())
        return;
    TDataSet *ds = m_dbGrid->DataSet();
    const int first = Row();
    // With row 4 current and three pasted rows the last is 6, or 5 if the grid has only six rows.
    const int last = std::min(first + pastedRowCount - 1, RowCount() - 1);
    for (int r = std::max(first, 1); r <= last; ++r) {
        if (!WriteRowValue(r, before.at(r)))
            continue;
        TField *field = m_dbGrid->RowField(r);
        if (!IsDataSetEditing(ds)) {
            // Entering edit state shows the record again over the pasted
            // texts; they come back.
            QStringList pasted;
            // Rows from r to the last still have to be written, so their pasted texts are the ones
            // carried over the call to StartEditing.
            for (int k = r; k <= last; ++k)
                pasted << Cells(1, k);
            m_dbGrid->StartEditing();
            for (int k = r; k <= last; ++k)
                SetCells(1, k, pasted.at(k - r));
        }
        try {
            field->SetAsString(Cells(1, r));
        } catch (...) {
            // Only the refusing row and those after it go back. If row 5 of rows 4 to 6 fails, row
            // 4 keeps its pasted text and rows 5 and 6 show the old ones.
            for (int k = r; k <= last; ++k)
                SetCells(1, k, before.at(k));
            MoveRowQuietly(r);
            throw;
        }
    }
}

// The result tells whether the tooltip event is used up, shown whether a hint is now on screen. An
// empty hint text gives true with shown false, so the caller hides an older hint and stops there.
bool TwzStringDBGrid::ShowColumnHint(QPoint pos, bool &shown)
{
    shown = false;
    if (!m_showHint || !m_dbGrid || !m_dbGrid->isEnabled() || !m_dbGrid->ColumnHints())
        return false;
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    if (cell.X != 0 || cell.Y <= 0)
        return false;
    TColumn *column = RowColumn(cell.Y);
    if (!column)
        return false;
    QString hint, data;
    TField *field = column->Field();
    // The title caption serves when the grid has custom titles or the column has no field;
    // otherwise the hint describes the field's type.
    if (m_dbGrid->HasCustomTitles() || !field) {
        hint = column->Title().Caption();
    } else {
        hint = FieldTypeHintText(field);
        data = QStringLiteral(" : ");
    }
    if (hint.isEmpty())
        return true;
    if (!m_columnHint)
        m_columnHint = new TwzHint(this);
    const QRect cellRect = CellRect(cell.X, cell.Y);
    // Kept so that viewportEvent can hide the hint as soon as the mouse leaves this cell.
    m_columnHintArea = cellRect;
    QRect rect = m_columnHint->CalcHintRect(ScreenWidthOf(this), hint, data);
    // The hint opens below the pointer by the font height plus 4, so 19 pixels lower for a 15
    // pixel font.
    rect.moveTopLeft(viewport()->mapToGlobal(pos) + QPoint(0, QFontMetrics(font()).height() + 4));
    m_columnHint->ActivateHint(rect, hint);
    shown = true;
    return true;
}

bool TwzStringDBGrid::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        bool shown = false;
        bool handled = false;
        CallHandler([&] { handled = ShowColumnHint(static_cast<QHelpEvent *>(event)->pos(), shown); });
        // A hint left from another cell is hidden when this request shows none.
        if (!shown && m_columnHint)
            m_columnHint->hide();
        if (handled)
            return true;
        break;
    }
    case QEvent::MouseMove:
        if (m_columnHint && m_columnHint->isVisible()
            && !m_columnHintArea.contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            m_columnHint->hide();
        break;
    case QEvent::Leave:
        if (m_columnHint)
            m_columnHint->hide();
        break;
    default:
        break;
    }
    return TwzStringGrid::viewportEvent(event);
}

// --- the data link ---------------------------------------------------------------

bool TwzGridDataLink::ViewOn() const
{
    const auto *grid = qobject_cast<TwzDBGridEx *>(Grid());
    // A true result also proves that the grid is a TwzDBGridEx, which RefreshGuarded relies on for
    // its static_cast.
    return DataSet() && grid && grid->m_singleRecordView && !grid->m_destroying;
}

void TwzGridDataLink::RefreshGuarded(bool colEnter)
{
    auto *grid = static_cast<TwzDBGridEx *>(Grid());
    // The refresh can lead to further dataset notifications; while the flag is up they do not
    // start another refresh. OnColEnter runs under the flag too, and the guard clears it on any
    // way out.
    m_dataSetChanging = true;
    auto clear = qScopeGuard([this] { m_dataSetChanging = false; });
    grid->RefreshRecordView();
    if (colEnter && grid->OnColEnter)
        CallHandler([grid] { grid->OnColEnter(grid); });
}

void TwzGridDataLink::DataSetChanged()
{
    // The base is told of each change, even one that arrives during a refresh.
    TGridDataLink::DataSetChanged();
    if (m_dataSetChanging || !ViewOn())
        return;
    RefreshGuarded(true);
}

void TwzGridDataLink::DataSetScrolled(int distance)
{
    if (!ViewOn()) {
        TGridDataLink::DataSetScrolled(distance);
        return;
    }
    // With the view on, a scroll during a refresh or outside browse state is dropped entirely,
    // without telling the base.
    if (m_dataSetChanging || DataSet()->State() != dsBrowse)
        return;
    TGridDataLink::DataSetScrolled(distance);
    RefreshGuarded(false);
}

void TwzGridDataLink::UpdateData()
{
    auto *grid = qobject_cast<TwzDBGridEx *>(Grid());
    // What was typed in the view has to reach the record before the base goes on with the update.
    // This matters only while the view has the focus and the dataset is being edited.
    if (grid && ViewOn() && grid->ViewHasFocus() && IsDataSetEditing(DataSet()))
        grid->ApplyRecordViewEdit();
    TGridDataLink::UpdateData();
}

} // namespace tabulix
