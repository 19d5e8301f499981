/*
 * Binds a cell grid to a dataset, with columns tied to fields by name and rows showing the records
 * held in the data link's buffer. The link forwards dataset events to the grid, while keys, the
 * scroll bar and cell selection move the dataset, after which SyncCurrentRow puts the current row
 * on the active record. LayoutChanged turns the column collection, options and buffer into grid
 * columns, rows and sizes. m_layingOut and m_syncing stop these two directions from calling each
 * other in circles. The collection is either default, made from the dataset's fields, or
 * customized once a column has been changed.
 */
#include "wzcommon/controls/wzDBGridBase.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace tabulix {

namespace {

// Positions of the vertical bar: a dataset tells no record count cheaply, so
// the bar only shows whether the cursor is at the start, inside or at the end.
constexpr int scrollTop = 0;
// With the range 0 to 4, the middle value leaves room for the slider on both sides.
constexpr int scrollMiddle = 2;
constexpr int scrollBottom = 4;

} // namespace

// --- column titles and columns -------------------------------------------------

QString TColumnTitle::Caption() const
{
    // Without a caption of its own the title shows the field name; a caption set to an empty text
    // still counts as set.
    return m_caption ? *m_caption : m_column->FieldName();
}

void TColumnTitle::SetCaption(const QString &caption)
{
    m_caption = caption;
    // Goes through ColumnsChanged, so changing just a title also turns a default collection into a
    // customized one.
    m_column->Grid()->ColumnsChanged();
}

TFont TColumnTitle::Font() const
{
    // The grid's title font is read at each call, so a later SetTitleFont shows in titles that
    // have no font of their own.
    return m_font ? *m_font : m_column->Grid()->TitleFont();
}

void TColumnTitle::SetFont(const TFont &font)
{
    m_font = font;
    m_column->Grid()->ColumnsChanged();
}

TColor TColumnTitle::Color() const
{
    return m_color ? *m_color : m_column->Grid()->FixedColor();
}

void TColumnTitle::SetColor(TColor color)
{
    m_color = color;
    m_column->Grid()->ColumnsChanged();
}

void TColumnTitle::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    m_column->Grid()->ColumnsChanged();
}

TColumn::TColumn(TDBGrid *grid)
    : m_grid(grid)
    , m_title(this)
{
}

void TColumn::SetFieldName(const QString &name)
{
    m_fieldName = name;
    m_grid->ColumnsChanged();
}

// Looks the field up by name at each call instead of keeping a pointer, which could outlive a
// closed dataset. Callers must expect null, for instance while the dataset is closed or when the
// column has no field name.
TField *TColumn::Field() const
{
    TDataSet *ds = m_grid->DataSet();
    if (!ds || !ds->Active() || m_fieldName.isEmpty())
        return nullptr;
    return ds->FindField(m_fieldName);
}

TFont TColumn::Font() const
{
    return m_font ? *m_font : m_grid->Font();
}

void TColumn::SetFont(const TFont &font)
{
    m_font = font;
    m_grid->ColumnsChanged();
}

TColor TColumn::Color() const
{
    return m_color ? *m_color : m_grid->Color();
}

void TColumn::SetColor(TColor color)
{
    m_color = color;
    m_grid->ColumnsChanged();
}

TAlignment TColumn::Alignment() const
{
    // An alignment set on the column wins, then the field's own; with the dataset closed there is
    // no field and the text goes left.
    if (m_alignment)
        return *m_alignment;
    const TField *field = Field();
    return field ? field->Alignment() : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    m_grid->ColumnsChanged();
}

int TColumn::Width() const
{
    if (m_width)
        return *m_width;
    return m_grid->DefaultColWidth();
}

void TColumn::SetWidth(int width)
{
    // A negative width becomes 0 and is stored as the column's own, so the grid's default width no
    // longer applies to it.
    m_width = std::max(0, width);
    m_grid->ColumnsChanged();
}

void TColumn::SetVisible(bool visible)
{
    // Leaving early for an unchanged value does more than save a layout: ColumnsChanged would mark
    // a default collection as customized.
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_grid->ColumnsChanged();
}

int TColumn::Index() const
{
    // The position in the whole collection, hidden columns included, not the grid column;
    // GridColumnOf converts it. A column no longer in the grid gives -1.
    for (int i = 0; i < m_grid->ColumnCount(); ++i)
        if (m_grid->Columns(i) == this)
            return i;
    return -1;
}

// --- data link -----------------------------------------------------------------

TGridDataLink::TGridDataLink(TDBGrid *grid)
    : m_grid(grid)
{
}

void TGridDataLink::UpdateData()
{
    // Text still in the in-place editor is committed when the link asks for pending input.
    m_grid->UpdateData();
}

void TGridDataLink::ActiveChanged()
{
    m_grid->LinkActive(Active());
}

void TGridDataLink::DataSetChanged()
{
    m_grid->DataChanged();
}

void TGridDataLink::DataSetScrolled(int distance)
{
    m_grid->Scroll(distance);
}

void TGridDataLink::RecordChanged(TField *field)
{
    m_grid->RecordChanged(field);
}

void TGridDataLink::EditingChanged()
{
    m_grid->EditingChanged();
}

void TGridDataLink::LayoutChanged()
{
    m_grid->LayoutChanged();
}

// --- grid ------------------------------------------------------------------------

TDBGrid::TDBGrid(QWidget *parent)
    : TCustomGrid(parent)
    , m_dataLink(std::make_unique<TGridDataLink>(this))
{
    // The data link already exists here, made in the initializer list, which matters because
    // SetDBOptions runs a layout that reads it. Virtual calls from this constructor reach this
    // class's versions, so an override of LayoutChanged in a derived grid does not run yet.
    m_titleFont = FontFromQFont(font(), FontColor());
    SetDBOptions(defaultDBGridOptions);
    verticalScrollBar()->setRange(scrollTop, scrollBottom);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        CallHandler([&] { ScrollBarAction(action); });
    });
    LayoutChanged();
}

TDBGrid::~TDBGrid()
{
    // The link must not call back into a half-destroyed grid.
    m_dataLink->SetDataSource(nullptr);
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    m_dataLink->SetDataSource(source);
    LayoutChanged();
}

void TDBGrid::SetDataLink(std::unique_ptr<TGridDataLink> link)
{
    // The old link is detached before the assignment destroys it, and the new one is attached to
    // the same source, so swapping links keeps the grid's data source.
    TDataSource *source = m_dataLink->DataSource();
    m_dataLink->SetDataSource(nullptr);
    m_dataLink = std::move(link);
    m_dataLink->SetDataSource(source);
    LayoutChanged();
}

void TDBGrid::UpdateData()
{
    commitEditor();
}

void TDBGrid::SetDBOptions(TDBGridOptions options)
{
    m_dbOptions = options;
    // Translates the data grid's options into those of the cell grid; range selection is on
    // whatever the caller passes. Options such as dgTitles and dgMultiSelect have no counterpart
    // here and are read from m_dbOptions where they matter.
    TGridOptions base = goRangeSelect;
    if (options & dgColLines)
        base |= goVertLine | goFixedVertLine;
    if (options & dgRowLines)
        base |= goHorzLine | goFixedHorzLine;
    if (options & dgRowSelect)
        base |= goRowSelect;
    if (options & dgEditing)
        base |= goEditing;
    if (options & dgAlwaysShowEditor)
        base |= goAlwaysShowEditor;
    if (options & dgTabs)
        base |= goTabs;
    // Columns are resized and moved by their titles.
    if (options & dgColumnResize)
        base |= goColSizing | goColMoving;
    if (options & dgTitleClick)
        base |= goFixedRowClick;
    SetOptions(base);
    LayoutChanged();
}

TFont TDBGrid::Font() const
{
    return FontFromQFont(font(), FontColor());
}

void TDBGrid::SetFont(const TFont &font)
{
    setFont(font.toQFont(96));
    SetFontColor(font.Color);
    LayoutChanged();
}

void TDBGrid::SetTitleFont(const TFont &font)
{
    m_titleFont = font;
    LayoutChanged();
}

TColumn *TDBGrid::Columns(int index) const
{
    // Null for an index out of range lets callers pass on the -1 of ColumnIndexAt unchecked, as
    // SelectedColumn does.
    if (index < 0 || index >= ColumnCount())
        return nullptr;
    return m_columns[size_t(index)].get();
}

TColumn *TDBGrid::AddColumn()
{
    if (m_columnsState == csDefault) {
        // The owner takes the columns over; the default ones go.
        m_columns.clear();
        // The state must change before the layout runs: a default collection whose size differs
        // from the field count is rebuilt there, which would destroy the column just added.
        m_columnsState = csCustomized;
    }
    m_columns.push_back(std::make_unique<TColumn>(this));
    ColumnsChanged();
    // The collection holds pointers to the columns, so the returned one stays valid when further
    // columns are added, until this column is removed or the collection is cleared.
    return m_columns.back().get();
}

void TDBGrid::RemoveColumn(int index)
{
    if (index < 0 || index >= ColumnCount())
        return;
    m_columns.erase(m_columns.begin() + index);
    ColumnsChanged();
}

void TDBGrid::MoveColumnTo(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || fromIndex >= ColumnCount() || toIndex < 0 || toIndex >= ColumnCount() ||
        fromIndex == toIndex)
        return;
    // The target is the column's final position, counted after it was taken out. Moving 0 to 2 in
    // A, B, C, D leaves B, C, D and then gives B, C, A, D.
    auto column = std::move(m_columns[size_t(fromIndex)]);
    m_columns.erase(m_columns.begin() + fromIndex);
    m_columns.insert(m_columns.begin() + toIndex, std::move(column));
    ColumnsChanged();
}

void TDBGrid::ColumnMoved(int fromIndex, int toIndex)
{
    // The grid moved its widths already; the collection follows, and the
    // layout is rebuilt from it.
    const int from = ColumnIndexAt(fromIndex), to = ColumnIndexAt(toIndex);
    if (from < 0 || to < 0)
        return;
    // Marked before the move so that the layout it triggers keeps the new order and does not treat
    // the columns as default ones.
    m_columnsState = csCustomized;
    MoveColumnTo(from, to);
}

void TDBGrid::ClearColumns()
{
    m_columns.clear();
    m_columnsState = csDefault;
    RebuildDefaultColumns();
}

void TDBGrid::RebuildDefaultColumns()
{
    m_columnsState = csDefault;
    m_columns.clear();
    TDataSet *ds = DataSet();
    if (ds && m_dataLink->Active()) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            auto column = std::make_unique<TColumn>(this);
            // The name is written directly because SetFieldName would run a layout for each column
            // and, from the second one on, mark the collection as customized.
            column->m_fieldName = ds->Fields(i)->FieldName();
            m_columns.push_back(std::move(column));
        }
    }
    LayoutChanged();
}

// Gives -1 for a hidden column or an unknown index, since just the shown columns have a place in
// the grid.
int TDBGrid::GridColumnOf(int columnIndex) const
{
    const int shown = int(m_shownColumns.indexOf(columnIndex));
    return shown < 0 ? -1 : shown + IndicatorOffset();
}

// The reverse of GridColumnOf. With an indicator offset of 1 and column 1 of four hidden,
// m_shownColumns holds 0, 2, 3, so grid column 2 is entry 1 and gives column 2. The indicator and
// positions past the last shown column give -1.
int TDBGrid::ColumnIndexAt(int gridCol) const
{
    const int data = gridCol - IndicatorOffset();
    if (data < 0 || data >= m_shownColumns.size())
        return -1;
    return m_shownColumns[data];
}

TColumn *TDBGrid::SelectedColumn() const
{
    return Columns(ColumnIndexAt(Col()));
}

TField *TDBGrid::SelectedField() const
{
    const TColumn *column = SelectedColumn();
    return column ? column->Field() : nullptr;
}

int TDBGrid::SelectedIndex() const
{
    return ColumnIndexAt(Col());
}

void TDBGrid::SetSelectedIndex(int index)
{
    // A request for a hidden column is ignored and the selection stays where it is.
    const int gridCol = GridColumnOf(index);
    if (gridCol >= 0)
        FocusCell(gridCol, Row(), true);
}

// Answers for the record that is active now, so a caller asking about another row must first make
// that row's record active with SetActiveRecordOfRow.
bool TDBGrid::CurrentRowSelected() const
{
    TDataSet *ds = DataSet();
    if (!ds || !m_dataLink->Active() || m_selectedRows.IsEmpty())
        return false;
    return m_selectedRows.Contains(ds->BookmarkKey());
}

bool TDBGrid::MarkCurrentRowSelected(bool on)
{
    TDataSet *ds = DataSet();
    if (!ds || !m_dataLink->Active() || ds->IsEmpty())
        return false;
    const int key = ds->BookmarkKey();
    // The result of Insert or Remove is passed on; SetCurrentRowSelected repaints the row only
    // when it is true.
    return on ? m_selectedRows.Insert(key, ds->RecNo()) : m_selectedRows.Remove(key);
}

void TDBGrid::SetCurrentRowSelected(bool on)
{
    if (MarkCurrentRowSelected(on))
        InvalidateRow(Row());
}

QList<TBookmark> TDBGrid::SelectedRows() const
{
    QList<TBookmark> rows;
    TDataSet *ds = DataSet();
    if (!ds || m_selectedRows.IsEmpty())
        return rows;
    const std::vector<int> keys = m_selectedRows.OrderedKeys();
    rows.reserve(qsizetype(keys.size()));
    for (int key : keys)
        rows.append(ds->BookmarkOfKey(key));
    return rows;
}

// Moves the dataset itself from row to row and does not bring it back, so a caller that needs the
// old position must save it. Rows whose key cannot be reached are skipped, and a visit returning
// false ends the loop. The result is false only when there was nothing to go through, not when a
// visit stopped early.
bool TDBGrid::VisitSelectedRows(const std::function<bool()> &visit)
{
    TDataSet *ds = DataSet();
    if (!ds || m_selectedRows.IsEmpty())
        return false;
    for (int key : m_selectedRows.OrderedKeys()) {
        if (ds->GotoBookmarkKey(key) && !visit())
            break;
    }
    return true;
}

void TDBGrid::ClearSelectedRows()
{
    if (m_selectedRows.IsEmpty())
        return;
    m_selectedRows.Clear();
    InvalidateGrid();
}

// A row of a multi-selection is highlighted whether or not the grid has the focus. Other cells
// need gdSelected, and without row selection or dgAlwaysShowSelection they also need the focus.
bool TDBGrid::HighlightCell(int, int row, const QString &, TGridDrawState state) const
{
    // The painting puts the row's record in place first.
    if ((m_dbOptions & dgMultiSelect) && row >= TitleOffset() && CurrentRowSelected())
        return true;
    if (!(state & gdSelected))
        return false;
    if ((m_dbOptions & dgRowSelect) || (m_dbOptions & dgAlwaysShowSelection))
        return true;
    return hasFocus();
}

void TDBGrid::ColumnsChanged()
{
    // While a layout is running the columns are being filled by the grid itself, which must not
    // count as a change by the owner.
    if (m_columnsState == csDefault && !m_columns.empty() && !m_layingOut) {
        // A change to a default column keeps the collection as it now is.
        m_columnsState = csCustomized;
    }
    LayoutChanged();
}

int TDBGrid::DataRowHeight() const
{
    return DefaultRowHeight();
}

// How many whole data rows the viewport holds below the titles. A height of 200 with a title row
// of 20, data rows of 17 and lines of 1 leaves 179, and 179 / 18 gives 9. The result is at least
// 1, and the inner minimum keeps a zero row height from dividing by zero.
int TDBGrid::RowsThatFit() const
{
    const int line = (m_dbOptions & dgRowLines) ? GridLineWidth() : 0;
    int room = viewport()->height();
    if (m_dbOptions & dgTitles)
        room -= RowHeights(0) + line;
    return std::max(1, room / std::max(1, DataRowHeight() + line));
}

void TDBGrid::LayoutChanged()
{
    // The setters below can lead back here, and ColWidthsChanged and DataChanged test the same
    // flag, so half-built sizes are not read back into the columns.
    if (m_layingOut)
        return;
    m_layingOut = true;
    // Read before m_shownColumns is rebuilt, and as a collection index, so the selection follows
    // its column when others appear or vanish. With column 2 selected and column 0 then hidden,
    // column 2 moves one grid column to the left and is selected there again.
    const int oldSelected = SelectedIndex();
    TDataSet *ds = DataSet();
    const bool active = m_dataLink->Active() && ds;
    // Only a different field count triggers this rebuild. Another dataset with equally many fields
    // is covered by LinkActive, which empties default columns first.
    if (active && m_columnsState == csDefault && int(m_columns.size()) != ds->FieldCount()) {
        m_columns.clear();
        for (int i = 0; i < ds->FieldCount(); ++i) {
            auto column = std::make_unique<TColumn>(this);
            column->m_fieldName = ds->Fields(i)->FieldName();
            m_columns.push_back(std::move(column));
        }
    }
    if (!active && m_columnsState == csDefault)
        m_columns.clear();

    m_shownColumns.clear();
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_columns[size_t(i)]->Showing())
            m_shownColumns << i;

    const int indicator = IndicatorOffset();
    // One data column stays even when no column is shown; ColumnIndexAt gives -1 for it, so it has
    // neither column nor field.
    SetColCount(indicator + std::max<int>(1, int(m_shownColumns.size())));
    SetFixedCols(indicator);
    if (indicator)
        SetColWidths(0, 11);
    for (int i = 0; i < m_shownColumns.size(); ++i)
        SetColWidths(indicator + i, m_columns[size_t(m_shownColumns[i])]->Width());

    if (active) {
        // The buffer gets its new size before the record count is read, because the row count is
        // taken from the link. An empty dataset still gets one data row.
        m_dataLink->SetBufferCount(RowsThatFit());
        SetRowCount(TitleOffset() + std::max(1, m_dataLink->RecordCount()));
    } else {
        SetRowCount(TitleOffset() + 1);
    }
    SetFixedRows(TitleOffset());
    for (int r = TitleOffset(); r < RowCount(); ++r)
        SetRowHeights(r, DataRowHeight());
    m_layingOut = false;
    // Runs after the flag is cleared and the new counts are in place. If the selected column is
    // now hidden, the grid keeps whatever position it has.
    if (oldSelected >= 0 && GridColumnOf(oldSelected) >= 0)
        SetSelectedIndex(oldSelected);
    SyncCurrentRow();
    // A rebuilt layout is no move into another column.
    m_enteredCol = Col();
    UpdateDataScrollBar();
    InvalidateGrid();
}

void TDBGrid::LinkActive(bool active)
{
    // The selected rows are dropped whenever the link opens or closes, as their keys belong to the
    // records shown until then.
    m_selectedRows.Clear();
    // Emptied so that LayoutChanged takes the names afresh: a query with five fields replaced by
    // another with five would otherwise keep the old columns.
    if (m_columnsState == csDefault)
        m_columns.clear();
    LayoutChanged();
    if (active)
        SetTopRow(TitleOffset());
}

void TDBGrid::DataChanged()
{
    if (m_layingOut)
        return;
    const int records = std::max(1, m_dataLink->Active() ? m_dataLink->RecordCount() : 1);
    // The full layout runs only when the number of records shown has changed, for example after an
    // insert into a half-filled grid; an ordinary move needs just the row, the bar and a repaint.
    if (RowCount() != TitleOffset() + records)
        LayoutChanged();
    SyncCurrentRow();
    UpdateDataScrollBar();
    InvalidateGrid();
}

void TDBGrid::Scroll(int)
{
    // The distance is not used: the current row is worked out again from the link and the whole
    // grid repainted.
    DataChanged();
}

void TDBGrid::RecordChanged(TField *)
{
    InvalidateRow(Row());
}

void TDBGrid::EditingChanged()
{
    InvalidateGrid();
}

// The active record is an index into the link's buffer, counted from 0, so with a title offset of
// 1 active record 3 belongs to row 4. m_syncing tells SelectCell that the dataset is already
// there; without it the focus change would move the dataset a second time.
void TDBGrid::SyncCurrentRow()
{
    if (!m_dataLink->Active() || RowCount() <= TitleOffset())
        return;
    const int row = TitleOffset() + m_dataLink->ActiveRecord();
    if (row == Row())
        return;
    m_syncing = true;
    FocusCell(Col(), row, true);
    m_syncing = false;
}

void TDBGrid::SetActiveRecordOfRow(int row)
{
    // Changes which buffered record the fields are read from without moving the current row, so a
    // caller must put the former active record back afterwards.
    m_dataLink->SetActiveRecord(row - TitleOffset());
}

// Does nothing without an open dataset, which is why the key and scroll bar code can call it
// without a check of its own.
void TDBGrid::MoveDataSet(const std::function<void(TDataSet &)> &move)
{
    TDataSet *ds = DataSet();
    if (!ds || !m_dataLink->Active())
        return;
    CallHandler([&] { move(*ds); });
}

// Choosing another data row becomes a move of the dataset: from row 2 to row 5 it moves by 3
// records. The answer is then false because the link's events have already placed the row, and
// letting the base grid move as well would apply the change twice. The column is set on the row
// where the record really ended up, which need not be the one asked for. Within the same row the
// base grid does the move.
bool TDBGrid::SelectCell(int col, int row)
{
    if (!TCustomGrid::SelectCell(col, row))
        return false;
    if (!m_syncing && row != Row() && m_dataLink->Active() && row >= TitleOffset()) {
        const int distance = row - Row();
        MoveDataSet([&](TDataSet &ds) { ds.MoveBy(distance); });
        // The link has put the current row where the record now is; only
        // the column is left to move.
        if (col != Col()) {
            m_syncing = true;
            FocusCell(col, Row(), true);
            m_syncing = false;
        }
        return false;
    }
    return true;
}

void TDBGrid::SelectionMoved(const TGridRect &oldSelection)
{
    TCustomGrid::SelectionMoved(oldSelection);
    if (Col() == m_enteredCol)
        return;
    // Stored before the event, so a handler that itself changes the column is compared with the
    // right one. Moves between rows alone do not raise OnColEnter.
    m_enteredCol = Col();
    if (OnColEnter)
        CallHandler([this] { OnColEnter(this); });
}

void TDBGrid::ColWidthsChanged()
{
    if (m_layingOut)
        return;
    // A width dragged by the mouse goes to its column.
    m_layingOut = true;
    for (int i = 0; i < m_shownColumns.size(); ++i) {
        // Only a width that differs is stored, so untouched columns go on following the grid's
        // default width. m_width is set directly because SetWidth would start a layout and mark a
        // default collection as customized.
        TColumn *column = m_columns[size_t(m_shownColumns[i])].get();
        const int width = ColWidths(IndicatorOffset() + i);
        if (width != column->Width())
            column->m_width = width;
    }
    m_layingOut = false;
}

void TDBGrid::resizeEvent(QResizeEvent *event)
{
    TCustomGrid::resizeEvent(event);
    // A new height changes how many records fit, and the link's buffer has to follow.
    LayoutChanged();
}

void TDBGrid::changeEvent(QEvent *event)
{
    TCustomGrid::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        LayoutChanged();
}

// Keys that move between records act on the dataset and return at once, since the base grid would
// otherwise move the row too. A page is the number of data rows now in the grid.
void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int page = std::max(1, RowCount() - TitleOffset());
    TDataSet *ds = DataSet();
    const bool editing = ds && m_dataLink->Active() && (ds->State() == dsEdit || ds->State() == dsInsert);
    switch (event->key()) {
    case Qt::Key_Escape:
        // The record's changes go; the stored values come back.
        if (editing && !EditorMode()) {
            MoveDataSet([](TDataSet &ds) { ds.Cancel(); });
            return;
        }
        // With the editor open, Escape goes to the base grid; the record's changes are cancelled
        // only when the editor is closed.
        break;
    case Qt::Key_Insert:
        // The keypad flag is masked out so that Insert on the numeric keypad works too, while
        // Ctrl+Insert and Shift+Insert pass on to the base grid.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && (m_dbOptions & dgEditing) && !m_readOnly
            && ds && m_dataLink->Active() && ds->CanModify()) {
            MoveDataSet([](TDataSet &ds) { ds.Insert(); });
            return;
        }
        break;
    case Qt::Key_Up:
        MoveDataSet([](TDataSet &ds) { ds.Prior(); });
        return;
    case Qt::Key_Down:
        MoveDataSet([](TDataSet &ds) { ds.Next(); });
        return;
    case Qt::Key_PageUp:
        MoveDataSet([&](TDataSet &ds) { ds.MoveBy(-page); });
        return;
    case Qt::Key_PageDown:
        MoveDataSet([&](TDataSet &ds) { ds.MoveBy(page); });
        return;
    case Qt::Key_Home:
        if (ctrl) {
            MoveDataSet([](TDataSet &ds) { ds.First(); });
            return;
        }
        // Without Ctrl, Home is left to the base grid, as is End below.
        break;
    case Qt::Key_End:
        if (ctrl) {
            MoveDataSet([](TDataSet &ds) { ds.Last(); });
            return;
        }
        break;
    default:
        break;
    }
    TCustomGrid::keyPressEvent(event);
}

// The start is tested before the end, so a dataset that reports both at once shows the slider at
// the top.
void TDBGrid::UpdateDataScrollBar()
{
    m_updatingScroll = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(scrollTop, scrollBottom);
    bar->setPageStep(1);
    TDataSet *ds = DataSet();
    if (!ds || !m_dataLink->Active())
        bar->setValue(scrollTop);
    else if (ds->Bof())
        bar->setValue(scrollTop);
    else if (ds->Eof())
        bar->setValue(scrollBottom);
    else
        bar->setValue(scrollMiddle);
    m_updatingScroll = false;
}

// Turns what the user did to the bar into a dataset move. Qt emits this signal before it takes the
// slider position over as the bar's value, so the correction at the end is queued and runs after
// Qt's own update.
void TDBGrid::ScrollBarAction(int action)
{
    const int page = std::max(1, RowCount() - TitleOffset());
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        MoveDataSet([](TDataSet &ds) { ds.Next(); });
        break;
    case QAbstractSlider::SliderSingleStepSub:
        MoveDataSet([](TDataSet &ds) { ds.Prior(); });
        break;
    case QAbstractSlider::SliderPageStepAdd:
        MoveDataSet([&](TDataSet &ds) { ds.MoveBy(page); });
        break;
    case QAbstractSlider::SliderPageStepSub:
        MoveDataSet([&](TDataSet &ds) { ds.MoveBy(-page); });
        break;
    case QAbstractSlider::SliderToMinimum:
        MoveDataSet([](TDataSet &ds) { ds.First(); });
        break;
    case QAbstractSlider::SliderToMaximum:
        MoveDataSet([](TDataSet &ds) { ds.Last(); });
        break;
    case QAbstractSlider::SliderMove: {
        // Dragging works only at the two ends: 0 goes to the first record and 4 to the last, while
        // 1 to 3 move nothing and the slider goes back to its place.
        const int pos = verticalScrollBar()->sliderPosition();
        if (pos <= scrollTop)
            MoveDataSet([](TDataSet &ds) { ds.First(); });
        else if (pos >= scrollBottom)
            MoveDataSet([](TDataSet &ds) { ds.Last(); });
        break;
    }
    default:
        break;
    }
    // The bar shows where the cursor is, not where the slider was let go.
    QMetaObject::invokeMethod(this, [this] { UpdateDataScrollBar(); }, Qt::QueuedConnection);
}

QString TDBGrid::GetEditText(int col, int)
{
    const TColumn *column = Columns(ColumnIndexAt(col));
    const TField *field = column ? column->Field() : nullptr;
    return field ? field->AsString() : QString();
}

// Writes an edited text into the column's field. The record is put into edit state first unless it
// is already being edited or inserted; in a read-only grid, or for a column without a field, the
// text is dropped.
void TDBGrid::SetEditText(int col, int, const QString &value)
{
    TColumn *column = Columns(ColumnIndexAt(col));
    TField *field = column ? column->Field() : nullptr;
    TDataSet *ds = DataSet();
    if (!field || !ds || m_readOnly)
        return;
    CallHandler([&] {
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        field->SetAsString(value);
    });
}

bool TDBGrid::CanEditShow()
{
    if (m_readOnly || !(m_dbOptions & dgEditing) || !m_dataLink->Active())
        return false;
    const TField *field = SelectedField();
    TDataSet *ds = DataSet();
    // The field is tested first: a field exists only while there is an open dataset, so the later
    // use of ds needs no null check of its own.
    return field && !field->ReadOnly() && ds->CanModify() && TCustomGrid::CanEditShow();
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzDBGridBase.cpp"
