// The data grid's answers to the user: presses, moves and releases on titles,
// borders and cells, keys, the wheel, panning with the middle button, its own
// sizing and move lines, leaving the grid, and the hints over titles and
// values.

#include "wzcommon/controls/wzDBGrid.h"

#include "platform/os/Clipboard.h"
#include "wzcommon/controls/wzHints.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <map>

namespace tabulix {

namespace {

// A wheel notch, in eighths of a degree.
constexpr int wheelNotch = 120;
// Forty milliseconds make 25 ticks a second. A tick moves at most one column and a
// distance-dependent number of records, so this period scales the speed of panning in both
// directions.
constexpr int panPeriodMs = 40;
// Side of the square that InvalidatePanOrigin repaints at the press point. A panning mark larger
// than this would leave remains behind.
constexpr int panMarkSize = 32;

// The panning cursors, by their resource numbers: 401 at rest, then the
// directions (vertical, horizontal) point to.
int panCursorId(int vertical, int horizontal)
{
    // Vertical 1 means down and horizontal 1 means right. All nine pairs of -1, 0 and 1 are
    // present; with any other value at() throws std::out_of_range, so callers must reduce
    // distances to a sign first.
    static const std::map<std::pair<int, int>, int> ids = {{{0, 0}, 401},   {{1, 0}, 402},  {{0, -1}, 403},
                                                           {{0, 1}, 404},   {{-1, 0}, 405}, {{-1, 1}, 406},
                                                           {{-1, -1}, 407}, {{1, 1}, 408},  {{1, -1}, 409}};
    return ids.at({vertical, horizontal});
}

// Loaded when the direction changes, which is seldom; no cursor outlives the
// application.
QCursor panCursor(int id)
{
    const QPixmap picture(QStringLiteral(":/controls/bitmaps/CURSOR_%1.png").arg(id));
    // A picture that cannot be loaded falls back to the platform's four-way cursor. Otherwise the
    // hot spot is the middle of the picture.
    return picture.isNull() ? QCursor(Qt::SizeAllCursor) : QCursor(picture, picture.width() / 2, picture.height() / 2);
}

bool isSizingOrMoving(TGridState state)
{
    // mousePressEvent asks this after the base class has handled a press on a border, to learn
    // whether the press was used up there.
    return state == gsColSizing || state == gsRowSizing || state == gsColMoving || state == gsRowMoving;
}

// Types whose values show no hint: binary kinds always, long texts in zoomed
// rows, where they are drawn whole already.
bool hasNoDataHint(TFieldType type, bool zoomed)
{
    if (zoomed && (type == ftString || type == ftWideString || IsGridMemoType(type)))
        return true;
    return IsGridBinaryFieldType(type);
}

} // namespace

// --- focus, presses and releases ---------------------------------------------

bool TWZDBGrid::AcquireFocus()
{
    // A grid that cannot take the focus, is disabled or is hidden counts as success, so the press
    // goes on. False is left for the case where the focus was asked for and went elsewhere;
    // callers then drop the press.
    if (focusPolicy() == Qt::NoFocus || !isEnabled() || !isVisible())
        return true;
    QWidget *editor = InplaceEditor();
    const QWidget *focused = window()->focusWidget();
    // The inplace editor counts as part of the grid. Moving the focus from it to the grid here
    // would take it away from an editor in use.
    if (focused != this && !(editor && focused == editor))
        setFocus(Qt::MouseFocusReason);
    // Read again after setFocus, because handlers that run during the change can send the focus to
    // another widget.
    focused = window()->focusWidget();
    return focused == this || (editor && focused == editor);
}

// The precondition of ToggleBool, which uses the dataset and the field without testing them. Each
// level can refuse: the link, the field's type, the dataset, the column, the field, the grid and
// its options.
bool TWZDBGrid::CanToggleBool() const
{
    const TDataSet *ds = DataSet();
    const TColumn *column = SelectedColumn();
    const TField *field = column ? column->Field() : nullptr;
    return ds && DataLink().Active() && field && field->DataType() == ftBoolean && m_drawBool && ds->CanModify()
           && !column->ReadOnly() && !field->ReadOnly() && !ReadOnly() && (DBOptions() & dgEditing);
}

void TWZDBGrid::ToggleBool()
{
    TDataSet *ds = DataSet();
    TField *field = SelectedField();
    // The field can be written in an edit or insert state. A record already being edited or
    // inserted stays in its state, so the toggle joins the changes made so far.
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    // Null, true, false and back to null.
    if (field->IsNull())
        field->SetAsBoolean(true);
    else if (field->AsBoolean())
        field->SetAsBoolean(false);
    else
        field->Clear();
    InvalidateCell(Col(), Row());
}

void TWZDBGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int x = pos.x(), y = pos.y();
    // Shared with the hint timer and the panning timer, which read the position when they fire and
    // get no mouse event of their own.
    m_lastMousePos = pos;
    if (m_hintTimer)
        m_hintTimer->stop();
    if (m_hintWindow)
        m_hintWindow->hide();
    TDataSet *ds = DataSet();
    const bool open = ds && DataLink().Active();
    const bool left = event->button() == Qt::LeftButton;

    if (m_wheelPan) {
        // Any press ends panning; a middle one does nothing else.
        StopPanning();
        // A left or right press that ended panning goes on below as an ordinary press.
        if (event->button() == Qt::MiddleButton)
            return;
    } else if (event->button() == Qt::MiddleButton && m_intelliPan != ipNone && open && !ds->IsEmpty()) {
        StartPanning(pos);
    }

    if (!AcquireFocus())
        return;
    HideCalendar();
    // Called at the very end, so presses that return early, such as a refused focus, a started
    // sizing or a title press, raise neither event.
    auto notify = [&] {
        if (OnMouseDown)
            CallHandler([&] { OnMouseDown(this, event->button(), event->modifiers(), x, y); });
        if (OnRowSelectionChanged)
            CallHandler([&] { OnRowSelectionChanged(this); });
    };

    TGridState sizing = gsNormal;
    int index = -1, sizingPos = 0, sizingOfs = 0;
    CalcSizingState(x, y, sizing, index, sizingPos, sizingOfs);
    const TGridCoord cell = MouseCoord(x, y);
    if (sizing != gsNormal) {
        TDBGrid::mousePressEvent(event);
        // The position alone does not start sizing; the base class decides in its press handler,
        // so the state is read back afterwards. If neither sizing nor moving began, the press runs
        // on to notify().
        const TGridState started = GridState();
        if (m_selfSizingAndMoving && started == gsColSizing) {
            StartOwnSizing(index, sizingPos, sizingOfs);
            return;
        }
        if (isSizingOrMoving(started))
            return;
    } else {
        if (cell.X < 0 || cell.Y < 0)
            return;
        const bool titleCell = cell.Y < TitleOffset();
        if (open && (cell.X >= IndicatorOffset() || m_enableCornerButton)) {
            if (titleCell && left && (DBOptions() & dgTitleClick)) {
                // CanSortColumn answers through this variable, so it starts as a refusal.
                bool allowed = false;
                CanSortColumn(cell.X, cell.Y, allowed);
                if (allowed || (cell == TGridCoord{0, 0} && m_enableCornerButton)) {
                    // Nothing is reported yet. The press is followed from here: mouseMoveEvent may
                    // turn it into a column drag, and mouseReleaseEvent reports the click if the
                    // pointer is still on the same title.
                    StartFixedPress(cell, x, y);
                    return;
                }
                // A title that may not be clicked can still be dragged, so the base class gets the
                // press and the own move line starts if it went into column moving.
                TDBGrid::mousePressEvent(event);
                if (m_selfSizingAndMoving && GridState() == gsColMoving)
                    StartOwnMove(cell.X);
                return;
            }
            // Tested before the base handler can change the current cell, so a first press on a
            // check box selects the cell and a further one toggles it. The value changes on
            // release; here the press is just noted. Columns of 13 pixels or less are left out.
            if (!titleCell && cell == TGridCoord{Col(), Row()} && CanToggleBool() && ColWidths(cell.X) > 13
                && CheckBoxRect(cell.X, cell.Y).contains(pos))
                m_boolClicked = true;
        }

        const bool multiSelect = DBOptions() & dgMultiSelect;
        if (open && multiSelect && (event->modifiers() & Qt::ShiftModifier) && cell.X >= IndicatorOffset()
            && cell.Y >= FixedRows() && cell.Y != Row()) {
            // Every row from the current one to the pressed one joins the
            // selection, one record at a time.
            CallHandler([&] {
                // Moving record by record would repaint at each step. The guard turns updates on
                // again and repaints once, also when a move throws.
                viewport()->setUpdatesEnabled(false);
                auto updates = qScopeGuard([this] {
                    viewport()->setUpdatesEnabled(true);
                    InvalidateGrid();
                });
                const int step = cell.Y > Row() ? 1 : -1;
                // Taken before the first move, since Row() changes as the dataset moves. With
                // current row 3 and pressed row 6, step is 1 and distance 3: row 3 is marked
                // first, then three moves mark rows 4, 5 and 6. MoveBy returning 0 means no
                // further record and ends the loop early.
                int distance = std::abs(cell.Y - Row());
                SetCurrentRowSelected(true);
                while (distance-- > 0 && ds->MoveBy(step) != 0)
                    SetCurrentRowSelected(true);
            });
        } else if (left && cell.X >= IndicatorOffset() && cell.X < FixedCols() && !titleCell) {
            // A frozen cell: its row, and the first column after them.
            SelectCell(cell.X, cell.Y);
        } else {
            // Must be worked out before the base handler runs, because that handler makes the
            // pressed cell current and the answer would then be yes for any cell.
            const bool onCurrent = left && cell.X == Col() && cell.Y == Row() && !titleCell;
            // Selecting a block of cells by dragging excludes row selection, a permanently shown
            // editor and a record in edit or insert state. Frozen columns and titles cannot start
            // one either.
            const bool starts = left && cell.X >= FixedCols() && !titleCell
                                && !(DBOptions() & (dgMultiSelect | dgAlwaysShowEditor)) && open
                                && ds->State() != dsEdit && ds->State() != dsInsert;
            if (starts)
                ClearCellSelection();
            TDBGrid::mousePressEvent(event);
            if (open && multiSelect && left && !titleCell && cell.X >= IndicatorOffset()) {
                // Ctrl turns the row's selection over; a plain press starts
                // again from the row.
                if (event->modifiers() & Qt::ControlModifier) {
                    // The base handler has moved to the pressed row by now, so the current row is
                    // the one the user pressed.
                    SetCurrentRowSelected(!CurrentRowSelected());
                } else if (!(event->modifiers() & Qt::ShiftModifier)) {
                    ClearSelectedRows();
                }
            }
            // A press on the cell that was current already opens its editor.
            // The editor clears the cell selection as it opens, so it opens
            // first: a drag from the current cell still selects cells.
            if (onCurrent && (DBOptions() & dgEditing) && !EditorMode()) {
                // Set just while ShowEditor runs, so code called from there can see where the
                // press that opened the editor was. Reset at once, so an editor opened later by a
                // key finds no stale position.
                m_lastPress = pos;
                ShowEditor();
                m_lastPress.reset();
            }
            // The link is tested again, because handlers called during the press may have closed
            // the dataset.
            if (starts && DataLink().Active())
                ExtendCellSelection(Col(), Row());
        }
    }
    notify();
}

void TWZDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!AcquireFocus())
        return;
    HideCalendar();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    if (cell.X < 0 || cell.Y < 0)
        return;
    // A double click within 4 pixels of a title's border sizes the column to the left of that
    // border. With a title from x 100 and 80 wide, x 176 and beyond means this column, x 104 and
    // below the previous one. The first column has no previous one, so its left border does
    // nothing here.
    if ((m_extraOptions & egoColAutosizing) && (DBOptions() & dgTitles) && cell.Y == 0 && cell.X >= IndicatorOffset()) {
        const QRect rect = CellRect(cell.X, cell.Y);
        int target = -1;
        if (pos.x() >= rect.left() + rect.width() - 4)
            target = cell.X;
        else if (pos.x() <= rect.left() + 4 && cell.X > IndicatorOffset())
            target = cell.X - 1;
        if (target >= 0) {
            // Hidden columns have no grid column, so the collection's own
            // index is looked up rather than counted.
            TColumn *column = Columns(ColumnIndexAt(target));
            const bool all = event->modifiers() & Qt::ControlModifier;
            // Ctrl sizes all columns, which a null column stands for. Without Ctrl a column that
            // was not found must not be passed on, as it would be taken for all of them.
            if (all || column)
                CallHandler([&] { AutosizeColumns(all ? nullptr : column); });
            return;
        }
    }
    if (cell.Y >= TitleOffset() && OnDblClick)
        CallHandler([&] { OnDblClick(this); });
}

void TWZDBGrid::TrackTitlePress(int x, int y)
{
    TrackFixedPress(x, y);
}

void TWZDBGrid::StopTitleTracking()
{
    StopFixedPress();
}

void TWZDBGrid::CancelMode()
{
    // An open picker takes the cancel for itself: it closes and a followed title press goes on.
    // Without one the title press is dropped.
    if (m_calendar && m_calendar->isVisible()) {
        HideCalendar();
        return;
    }
    StopTitleTracking();
}

void TWZDBGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int x = pos.x(), y = pos.y();
    m_lastMousePos = pos;
    // A hint stays while the pointer is inside the area ShowGridHint noted for it, the cell plus a
    // pixel on each side.
    if (m_hintWindow && m_hintWindow->isVisible() && !m_hintArea.contains(pos))
        m_hintWindow->hide();
    if (m_wheelPan)
        return; // the panning timer reads the position
    if (event->buttons() == Qt::NoButton && m_showHint && (m_dataHints || m_columnHints || m_enableCornerButton)) {
        // Created on first need and restarted by each move, so it fires once the pointer has
        // rested for the whole pause. It reads m_lastMousePos then, not the position it was
        // started at.
        if (!m_hintTimer) {
            m_hintTimer = new QTimer(this);
            m_hintTimer->setSingleShot(true);
            connect(m_hintTimer, &QTimer::timeout, this, [this] {
                bool shown = false;
                CallHandler([&] { shown = ShowGridHint(m_lastMousePos); });
                if (!shown && m_hintWindow)
                    m_hintWindow->hide();
            });
        }
        const bool hintShown = m_hintWindow && m_hintWindow->isVisible();
        // With a hint already on screen the next one comes after the short pause, so going from
        // cell to cell does not cost the full wait each time.
        m_hintTimer->start(hintShown ? HintShortPause() : HintPause());
    }

    if (FixedPressFollowed()) {
        TrackTitlePress(x, y);
        const TGridCoord cell = MouseCoord(x, y);
        const bool corner = IndicatorOffset() > 0 && cell == TGridCoord{0, 0};
        // A drag may begin while the pointer is still on the pressed title, if columns may be
        // resized, and not from the corner cell, which belongs to no column.
        const bool canDrag = cell == FixedPressCell() && (DBOptions() & dgColumnResize) && !corner;
        if (FixedPressToColumnDrag(event, canDrag, m_selfSizingAndMoving,
                                   [this](QMouseEvent *press) { TDBGrid::mousePressEvent(press); }))
            return;
        // Asked again because FixedPressToColumnDrag may have ended the press. While it is still
        // followed, the move is used up and must not reach the base class.
        if (FixedPressFollowed())
            return;
    }
    if (m_selfSizingAndMoving)
        FollowOwnLines(event);

    if (!m_cellSelecting || !(event->buttons() & Qt::LeftButton)) {
        TDBGrid::mouseMoveEvent(event);
        return;
    }
    // The current cell stays where the selection started.
    const TGridCoord cell = MouseCoord(x, y);
    // A drag over titles, frozen columns or outside the rows leaves the selected block as it was,
    // so the block holds free data cells.
    if (cell.X >= FixedCols() && cell.Y >= TitleOffset() && cell.Y < RowCount())
        ExtendCellSelection(cell.X, cell.Y);
}

void TWZDBGrid::PlatformRelease(QMouseEvent *event)
{
    // The grid reports title clicks itself.
    const TGridOptions options = Options();
    // The guard is set up before the options are changed, so goFixedRowClick comes back even if
    // the base handler throws.
    auto restore = qScopeGuard([this, options] { SetOptions(options); });
    SetOptions(options & ~goFixedRowClick);
    TDBGrid::mouseReleaseEvent(event);
}

void TWZDBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_lastMousePos = pos;
    // Letting go of the middle button does not end panning. Another press, a key or a turn of the
    // wheel does.
    if (m_wheelPan)
        return;
    if (event->button() == Qt::RightButton) {
        TDBGrid::mouseReleaseEvent(event);
        return;
    }
    // Noted before the base handler, which may finish a column move and so leave another field
    // selected.
    TField *noted = SelectedField();
    m_cellSelecting = false;
    TDataSet *ds = DataSet();
    const bool open = ds && DataLink().Active();
    if (FixedPressFollowed()) {
        const TGridCoord pressed = FixedPressCell();
        // A click counts if it ends on the title where it began and inside the viewport. Both are
        // read before StopTitleTracking, which ends the press they are compared with.
        const bool counts = MouseCoord(pos.x(), pos.y()) == pressed && viewport()->rect().contains(pos);
        StopTitleTracking();
        if (counts) {
            if (pressed == TGridCoord{0, 0} && IndicatorOffset() > 0 && m_enableCornerButton) {
                CallHandler([this] { CornerButtonClick(); });
                return;
            }
            if (open && pressed.Y < TitleOffset()) {
                if (TColumn *column = ColumnAt(pressed.X)) {
                    CallHandler([&] { TitleClick(column); });
                    return;
                }
            }
        }
    }

    // Read before the release is passed on, since that ends the sizing or moving; EndOwnLines
    // needs to know which one was in progress.
    const TGridState state = GridState();
    PlatformRelease(event);
    if (m_selfSizingAndMoving)
        EndOwnLines(state);

    // The toggle needs press and release on the same check box with the same field still selected.
    // Dragging off the box before letting go cancels it.
    if (m_boolClicked && noted && noted->DataType() == ftBoolean && noted == SelectedField() && CanToggleBool()
        && ColWidths(Col()) > 13 && CheckBoxRect(Col(), Row()).contains(pos))
        CallHandler([this] { ToggleBool(); });
    m_boolClicked = false;
    // A column moved by its title stays the selected one.
    if (noted && DataLink().Active() && SelectedField() != noted) {
        // The column index may have changed with the move, so the column is found again by its
        // field. Hidden columns are passed over, as they cannot be selected.
        for (int i = 0; i < ColumnCount(); ++i)
            if (Columns(i)->Field() == noted && Columns(i)->Visible()) {
                SetSelectedIndex(i);
                break;
            }
    }
}

// --- cells and leaving -------------------------------------------------------

bool TWZDBGrid::SelectCell(int col, int row)
{
    HideCalendar();
    const int firstFree = FixedCols();
    if (m_fixedColumns > 0 && col >= IndicatorOffset() && col < firstFree) {
        // Frozen columns are never current: the first column after them is.
        FocusCell(firstFree, row, true);
        // False refuses the frozen cell itself; the focus has already gone to the free one. With
        // an IndicatorOffset of 1 and two frozen columns, FixedCols() is 3, and a press on column
        // 1 or 2 lands on column 3 of the same row.
        return false;
    }
    // Kept from before the base call, which changes Col(), so that the title losing the mark can
    // be repainted along with the one gaining it.
    const int oldCol = Col();
    if (!TDBGrid::SelectCell(col, row))
        return false;
    if (col != oldCol && TitleOffset() > 0) {
        // The titles show which column is selected.
        InvalidateCell(oldCol, 0);
        InvalidateCell(col, 0);
    }
    return true;
}

void TWZDBGrid::EditingChanged()
{
    TDBGrid::EditingChanged();
    const TDataSet *ds = DataSet();
    // A new insert starts as untouched. RecordChanged sets the flag at the first change of a
    // field, and LeaveGrid reads it to decide whether the record may be dropped.
    if (ds && ds->State() == dsInsert)
        m_insertTouched = false;
}

void TWZDBGrid::RecordChanged(TField *field)
{
    TDBGrid::RecordChanged(field);
    const TDataSet *ds = DataSet();
    // A notice without a field names no changed value and does not make the inserted record count
    // as touched.
    if (field && ds && ds->State() == dsInsert)
        m_insertTouched = true;
}

void TWZDBGrid::LeaveGrid()
{
    HideCalendar();
    TDataSet *ds = DataSet();
    if (!ds || !DataLink().Active())
        return;
    // A record inserted and left untouched goes again; a value typed into
    // the editor is written to its field, so that nothing typed is lost.
    if ((DBOptions() & dgCancelOnExit) && ds->State() == dsInsert && !m_insertTouched && !EditorModified()) {
        // Two tests protect the user's input: m_insertTouched covers values that reached a field,
        // EditorModified() covers text still in the editor. Either one keeps the record, and the
        // code below commits the editor instead.
        ds->Cancel();
        return;
    }
    commitEditor();
}

void TWZDBGrid::focusOutEvent(QFocusEvent *event)
{
    TDBGrid::focusOutEvent(event);
    // Once the focus is gone, the key releases go to another widget. Without this reset the keys
    // would still count as held when the focus returns.
    m_spaceDown = m_ctrlDown = m_hDown = false;
    // A click into the picker moves the focus there; that keeps it open.
    QWidget *focus = QApplication::focusWidget();
    if (!(m_calendar && focus && m_calendar->isAncestorOf(focus)))
        HideCalendar();
}

void TWZDBGrid::changeEvent(QEvent *event)
{
    TDBGrid::changeEvent(event);
    // The window went to the background in the middle of a press.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        CancelMode();
}

// --- keys ----------------------------------------------------------------------

void TWZDBGrid::keyReleaseEvent(QKeyEvent *event)
{
    // A held key sends repeated releases between its repeated presses; those must not clear the
    // flag while the key is still down.
    if (!event->isAutoRepeat()) {
        if (event->key() == Qt::Key_Space)
            m_spaceDown = false;
        else if (event->key() == Qt::Key_Control)
            m_ctrlDown = false;
        else if (event->key() == Qt::Key_H)
            m_hDown = false;
    }
    TDBGrid::keyReleaseEvent(event);
}

void TWZDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space)
        m_spaceDown = true;
    else if (event->key() == Qt::Key_Control)
        m_ctrlDown = true;
    else if (event->key() == Qt::Key_H)
        m_hDown = true;
    TDataSet *ds = DataSet();
    if (!ds || !DataLink().Active()) {
        // A closed grid has nothing to act on; the key goes on to the window.
        event->ignore();
        return;
    }
    if (m_wheelPan)
        StopPanning();
    if (event->key() == Qt::Key_Escape && m_calendar && m_calendar->isVisible()) {
        HideCalendar();
        return;
    }
    // Taken before the key acts, so notice() can compare. At the first record before and after, as
    // with Up on the first row, the row cannot have changed and no event is raised; the same goes
    // for the last record.
    const bool wasBof = ds->Bof(), wasEof = ds->Eof();
    auto notice = [&] {
        const int key = event->key();
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt)
            return;
        if ((wasBof && ds->Bof()) || (wasEof && ds->Eof()))
            return;
        if (OnRowSelectionChanged)
            CallHandler([&] { OnRowSelectionChanged(this); });
    };
    // Without the keypad flag, keys from the keypad match the plain combinations below. The zoom
    // test at the end needs that flag and therefore reads the event's own modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlOnly = modifiers == Qt::ControlModifier;
    const bool multiSelect = DBOptions() & dgMultiSelect;

    if (event->key() == Qt::Key_Space && modifiers == Qt::NoModifier && !EditorMode() && CanToggleBool()) {
        CallHandler([this] { ToggleBool(); });
        notice();
        return;
    }
    if (modifiers == Qt::AltModifier && event->key() == Qt::Key_H) {
        CallHandler([&] { HideColumn(SelectedIndex()); });
        // The letter never reaches the editor while columns can be hidden.
        if (!m_canHideColumns)
            TDBGrid::keyPressEvent(event);
        notice();
        return;
    }
    if (multiSelect && modifiers == Qt::ShiftModifier && !EditorMode()) {
        // At least one row, so that Page Up and Page Down still move when no full row fits into
        // the view.
        const int page = std::max(1, VisibleRowCount());
        switch (event->key()) {
        case Qt::Key_PageUp: CallHandler([&] { SelectRows(-page, false); }); return;
        case Qt::Key_PageDown: CallHandler([&] { SelectRows(page, false); }); return;
        case Qt::Key_Home: CallHandler([&] { SelectRows(-1, true); }); return;
        case Qt::Key_End: CallHandler([&] { SelectRows(1, true); }); return;
        default: break;
        }
    }
    if (LayoutKey(event))
        return;
    if (ctrlOnly && multiSelect && event->key() == Qt::Key_A && !EditorMode()) {
        // First up to the first record, then down to the last, so the rows on both sides of the
        // current one are covered. There is no return: the key goes on to the base handler and to
        // notice().
        CallHandler([&] {
            SelectRows(-1, true);
            SelectRows(1, true);
        });
    }
    // With an open editor these keys are left to the editor, which works on its text and not on
    // the whole value.
    if (ctrlOnly && !EditorMode()) {
        switch (event->key()) {
        case Qt::Key_C: CallHandler([this] { CopyToClipboard(); }); return;
        case Qt::Key_X: CallHandler([this] { CutSelectedValue(); }); return;
        case Qt::Key_V:
            // Without text on the clipboard nothing is pasted, yet the key is still used up.
            if (clipboardHasText())
                CallHandler([this] { PasteSelectedValue(); });
            return;
        default: break;
        }
    }
    TDBGrid::keyPressEvent(event);
    // Ctrl with the keypad's plus or minus zooms the rows.
    if (!EditorMode() && (event->modifiers() & Qt::ControlModifier) && (event->modifiers() & Qt::KeypadModifier)
        && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus))
        CallHandler([&] { Zoom(event->key() == Qt::Key_Plus); });
    notice();
}

// --- the wheel -------------------------------------------------------------------

void TWZDBGrid::WheelDown(Qt::KeyboardModifiers modifiers)
{
    TDataSet *ds = DataSet();
    ClearSelectedRows();
    // Rows that fit, less one, counting one pixel of line per row. A height of 400 with rows of 19
    // gives 400 / 20 - 1 = 19.
    const int fit = viewport()->height() / (DefaultRowHeight() + 1) - 1;
    bool moved = false;
    // On the last row, or when the rows do not fill the view, a notch moves the dataset by one
    // record, or ten with Ctrl alone. Otherwise it first jumps to the last row shown: with 20 rows
    // and current row 5 that is 14 records.
    if (Row() == RowCount() - 1 || RowCount() < fit) {
        if (!ds->Eof()) {
            const int distance = modifiers == Qt::ControlModifier ? 10 : 1;
            MoveDataSet([&](TDataSet &set) { set.MoveBy(distance); });
            moved = true;
        }
    } else {
        const int distance = RowCount() - Row() - 1;
        MoveDataSet([&](TDataSet &set) { set.MoveBy(distance); });
        moved = true;
    }
    TDataSource *source = DataSource();
    // The data source's handler is called once after the step, and not at all when the dataset
    // already stood at its end.
    if (moved && source && source->OnDataChange)
        CallHandler([&] { source->OnDataChange(source, SelectedField()); });
}

void TWZDBGrid::WheelUp(Qt::KeyboardModifiers modifiers)
{
    ClearSelectedRows();
    const int fit = viewport()->height() / (DefaultRowHeight() + 1) - 1;
    // The mirror of WheelDown, with the first data row as its edge. Elsewhere the distance is
    // negative and leads to that row: with a TitleOffset of 1 and current row 6 it is -5.
    if (Row() == TitleOffset() || RowCount() < fit) {
        const int distance = modifiers == Qt::ControlModifier ? -10 : -1;
        MoveDataSet([&](TDataSet &set) { set.MoveBy(distance); });
    } else {
        const int distance = TitleOffset() - Row();
        MoveDataSet([&](TDataSet &set) { set.MoveBy(distance); });
    }
    TDataSource *source = DataSource();
    if (source && source->OnDataChange)
        CallHandler([&] { source->OnDataChange(source, SelectedField()); });
}

void TWZDBGrid::wheelEvent(QWheelEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_wheelPan) {
        StopPanning();
        return;
    }
    TDataSet *ds = DataSet();
    if (!ds || !DataLink().Active())
        return;
    const QPoint delta = event->angleDelta();
    // Some platforms turn a wheel with Shift into a sideways one.
    const int turn = delta.y() != 0 ? delta.y() : delta.x();
    if ((event->modifiers() & Qt::ShiftModifier) && m_intelliZoom) {
        // Toward the user zooms in, away zooms out.
        if (turn != 0)
            CallHandler([&] { Zoom(turn < 0); });
        return;
    }
    // Fine-grained wheels send parts of a notch; whole notches move.
    m_wheelRest += delta.y();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The remainder is kept between events. Two turns of -60 add up to one step down and leave 0;
    // a single -300 gives two steps and keeps -60 for the next event.
    while (m_wheelRest <= -wheelNotch) {
        m_wheelRest += wheelNotch;
        WheelDown(modifiers);
    }
    while (m_wheelRest >= wheelNotch) {
        m_wheelRest -= wheelNotch;
        WheelUp(modifiers);
    }
}

// --- panning ---------------------------------------------------------------------

void TWZDBGrid::StartPanning(QPoint origin)
{
    // Kept so that StopPanning can put back whatever cursor the viewport had.
    m_prevCursor = viewport()->cursor();
    m_iCursor = 401;
    viewport()->setCursor(panCursor(m_iCursor));
    m_wheelPan = true;
    m_wheelPanPos = origin;
    if (!m_wheelTimer) {
        m_wheelTimer = new QTimer(this);
        m_wheelTimer->setInterval(panPeriodMs);
        connect(m_wheelTimer, &QTimer::timeout, this, [this] { CallHandler([this] { PanTimerTick(); }); });
    }
    m_wheelTimer->start();
    // With the mouse grabbed, moves outside the viewport still arrive and update m_lastMousePos,
    // so the user can pull far away to pan faster. StopPanning must release it again.
    viewport()->grabMouse();
    InvalidatePanOrigin();
}

void TWZDBGrid::StopPanning()
{
    // Callers may stop without asking first; a second call must not put back an old cursor or
    // release a mouse that is not grabbed.
    if (!m_wheelPan)
        return;
    viewport()->releaseMouse();
    m_wheelTimer->stop();
    viewport()->setCursor(m_prevCursor);
    m_wheelPan = false;
    // Comes after m_wheelPan is cleared, so the repaint leaves out the mark and removes it from
    // the screen.
    InvalidatePanOrigin();
}

void TWZDBGrid::InvalidatePanOrigin()
{
    viewport()->update(QRect(m_wheelPanPos, QSize(panMarkSize, panMarkSize)));
}

void TWZDBGrid::PanTimerTick()
{
    TDataSet *ds = DataSet();
    // The dataset can close while the timer runs; such ticks do nothing.
    if (!m_wheelPan || m_intelliPan == ipNone || !ds || !DataLink().Active())
        return;
    const QPoint p = m_lastMousePos, o = m_wheelPanPos;
    int vertical = 0, horizontal = 0;
    // A zone around the origin keeps the grid at rest: 8 pixels up and down, 24 to the sides. With
    // the origin at y 100, positions 92 to 108 do not move, 109 goes down and 91 goes up. A
    // one-way mode leaves the other direction at 0.
    if (m_intelliPan != ipHorz)
        vertical = p.y() > o.y() + 8 ? 1 : p.y() < o.y() - 8 ? -1 : 0;
    if (m_intelliPan != ipVert)
        horizontal = p.x() > o.x() + 24 ? 1 : p.x() < o.x() - 24 ? -1 : 0;
    const int cursorId = panCursorId(vertical, horizontal);

    // One column per tick, whatever the distance, and not into the frozen columns or past the last
    // one.
    if ((horizontal == -1 && Col() > FixedCols()) || (horizontal == 1 && Col() < ColCount() - 1)) {
        const int target = Col() + horizontal;
        // A target outside the visible columns makes the grid scroll. The mark stays at a fixed
        // place in the viewport, so its square is repainted for the scroll.
        if (target < LeftCol() || target >= LeftCol() + VisibleColCount())
            InvalidatePanOrigin();
        FocusCell(target, Row(), true);
    }
    if (vertical == -1 && !ds->Bof()) {
        if (Row() - 1 < TitleOffset())
            InvalidatePanOrigin();
        ClearSelectedRows();
        // The farther the pointer, the more records per tick, and at least one: 150 pixels above
        // the origin give -(300 / 100 + 1) = -4.
        const int distance = -((o.y() - p.y()) * 2 / 100 + 1);
        MoveDataSet([&](TDataSet &set) { set.MoveBy(distance); });
    } else if (vertical == 1 && !ds->Eof()) {
        if (Row() + 1 >= RowCount())
            InvalidatePanOrigin();
        ClearSelectedRows();
        // Downward the divisor is smaller, so the same distance moves faster: 150 pixels give 300
        // / 75 + 1 = 5.
        const int distance = (p.y() - o.y()) * 2 / 75 + 1;
        MoveDataSet([&](TDataSet &set) { set.MoveBy(distance); });
    }
    // Setting the cursor loads a picture, so it is done on a change of direction and not on each
    // tick.
    if (cursorId != m_iCursor) {
        m_iCursor = cursorId;
        viewport()->setCursor(panCursor(cursorId));
    }
    InvalidatePanOrigin();
}

void TWZDBGrid::DrawPanOrigin(TCanvas &canvas)
{
    const QString name = m_intelliPan == ipVert   ? QStringLiteral("DBG_INTEL3")
                         : m_intelliPan == ipHorz ? QStringLiteral("DBG_INTEL2")
                                                  : QStringLiteral("DBG_INTEL1");
    // The mark's top left corner is the press point, the same corner InvalidatePanOrigin uses.
    // Without the bitmap nothing is drawn and panning still works.
    const QImage mark = LoadResourceBitmap(name);
    if (!mark.isNull())
        PaintBitmapTransparent(canvas, m_wheelPanPos.x(), m_wheelPanPos.y(), clFuchsia, mark);
}

// --- marks over the cells ---------------------------------------------------------

void TWZDBGrid::PaintOver(TCanvas &canvas)
{
    // The base class paints first, so that the lines and the panning mark lie on top of whatever
    // it draws.
    TDBGrid::PaintOver(canvas);
    // The own lines run over the grid's whole height.
    if (m_selfSizingAndMoving)
        PaintOwnLines(canvas, viewport()->height());
    if (m_wheelPan)
        DrawPanOrigin(canvas);
}

// --- hints -------------------------------------------------------------------------

QString FieldTypeHintText(const TField *field)
{
    QString text = field->FieldName() + QStringLiteral(" : ") + FieldTypeToName(field->DataType());
    // The size is added when there is one: a size of 30 appends (30), a size of 0 appends nothing.
    if (field->Size() != 0)
        text += QStringLiteral("(%1)").arg(field->Size());
    return text;
}

bool TWZDBGrid::ShowGridHint(QPoint pos)
{
    if (m_wheelPan || !m_showHint)
        return false;
    TGridState sizing = gsNormal;
    int index = -1, sizingPos = 0, sizingOfs = 0;
    CalcSizingState(pos.x(), pos.y(), sizing, index, sizingPos, sizingOfs);
    // Over a border the pointer is there for sizing, and a hint would cover the spot.
    if (sizing != gsNormal)
        return false;
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    if (cell.X < 0 || cell.Y < 0)
        return false;
    TDataSet *ds = DataSet();
    QString hint, data;
    bool overCell = false;
    if (cell == TGridCoord{0, 0} && IndicatorOffset() > 0 && m_enableCornerButton && !m_cornerButtonHint.isEmpty()
        && !FixedPressFollowed()) {
        hint = m_cornerButtonHint;
    } else if ((m_dataHints || m_columnHints) && cell.X >= IndicatorOffset() && !FixedPressFollowed() && ds
               && DataLink().Active()) {
        TColumn *column = ColumnAt(cell.X);
        TField *field = column ? column->Field() : nullptr;
        if (!field)
            return false;
        if (cell.Y < TitleOffset()) {
            if (m_columnHints) {
                if (HasCustomTitles())
                    hint = QStringLiteral("[") + column->Title().Caption() + QStringLiteral("] ");
                hint += FieldTypeHintText(field);
                data = QStringLiteral(" : ");
            }
        } else if (m_dataHints && !hasNoDataHint(field->DataType(), m_rowHeightFactor > 0)) {
            // The fields read from the link's active record, so the row under the pointer is made
            // active for this block. With a TitleOffset of 1, grid row 4 is record 3 of the link.
            // The value has to be read before the scope ends.
            TActiveRecordScope scope(DataLink(), cell.Y - TitleOffset());
            QString text;
            try {
                text = field->AsString();
            } catch (const std::exception &) {
                // Ignored: a value that cannot be read gives an empty hint.
                text.clear();
            }
            if (m_trimTrailingSpaces) {
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
            }
            // The text is measured in the grid's font with the column's style, since bold text
            // needs more room than plain text.
            TFont font = Font();
            font.Style = column->Font().Style;
            const QFontMetrics metrics(font.toQFont(96));
            // Spaces at either end do not count towards the width, so they alone cannot bring up a
            // hint.
            const int width = metrics.horizontalAdvance(text.trimmed());
            // A value that fits its cell needs no hint, unless its rows are
            // too low for its text.
            if (width > ColWidths(cell.X) || DefaultRowHeight() < metrics.height())
                hint = text;
            overCell = true;
        }
    }
    if (hint.isEmpty()) {
        // An empty area contains no point, so a hint still visible is hidden at the next move.
        m_hintArea = QRect();
        return false;
    }
    const QRect cellRect = CellRect(cell.X, cell.Y);
    m_hintArea = cellRect.adjusted(-1, -1, 1, 1);
    if (!m_hintWindow)
        m_hintWindow = new TwzHint(this);
    QRect rect = m_hintWindow->CalcHintRect(ScreenWidthOf(this), hint, data);
    // A value's hint covers its cell; the others appear below the pointer.
    const QPoint at = overCell ? viewport()->mapToGlobal(cellRect.topLeft())
                               : viewport()->mapToGlobal(pos) + QPoint(0, QFontMetrics(font()).height() + 4);
    // The rectangle came back sized for the text; here it is moved into place in screen
    // coordinates, which mapToGlobal supplied.
    rect.moveTopLeft(at);
    m_hintWindow->ActivateHint(rect, hint);
    return true;
}

bool TWZDBGrid::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        bool shown = false;
        CallHandler([&] { shown = ShowGridHint(static_cast<QHelpEvent *>(event)->pos()); });
        // True tells Qt that the event is dealt with. Otherwise an old hint is hidden and the base
        // class gets the event.
        if (shown)
            return true;
        if (m_hintWindow)
            m_hintWindow->hide();
        break;
    }
    case QEvent::Enter:
        // Hints over the grid's cells follow the pointer closely.
        SetHintPauses(5, 25);
        break;
    case QEvent::Leave:
        SetHintPauses(50, 500);
        // A timer still running would otherwise show a hint for a cell the pointer has already
        // left.
        if (m_hintTimer)
            m_hintTimer->stop();
        if (m_hintWindow)
            m_hintWindow->hide();
        break;
    default: break;
    }
    return TDBGrid::viewportEvent(event);
}

} // namespace tabulix
