// The data grid with its single-record view: switching the view, building,
// filling and refreshing it, and what the view's events do to the record.

#include "wzcommon/controls/wzDBGridEx.h"

#include "platform/graphics/Printer.h"
#include "wzcommon/controls/wzGridEdit.h"
#include "wzcommon/dataexport/wzDBGridPrint.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QScopeGuard>
#include <QStyle>

#include <exception>

namespace tabulix {

namespace {

// A field's string value; empty when it cannot be read.
QString stringValueOf(const TField *field)
{
    try {
        return field->AsString();
    } catch (const std::exception &) {
        // Ignored: a value that cannot be read shows as an empty cell of the record view.
        return QString();
    }
}

} // namespace

// --- the container ----------------------------------------------------------------

TwzDBGridPanel::TwzDBGridPanel(TwzDBGridEx *owner)
    : QWidget(owner->parentWidget())
    , m_dbGrid(owner)
{
}

// This body runs before QWidget deletes the children, so the grid's destructor finds
// m_containerGoing set and leaves the panel alone. The parent test leaves out a grid that does not
// stand in the panel.
TwzDBGridPanel::~TwzDBGridPanel()
{
    // The grid goes with the panel; it must not free the panel again.
    if (m_dbGrid && m_dbGrid->parentWidget() == this)
        m_dbGrid->m_containerGoing = true;
}

// --- the grid ------------------------------------------------------------------

TwzDBGridEx::TwzDBGridEx(QWidget *parent)
    : TWZDBGrid(parent)
{
    SetDataLink(std::make_unique<TwzGridDataLink>(this));
    SetEnableCornerButton(true);
    // The corner button shows the view it switches to, not the one in use; SetSingleRecordView
    // turns it round at each change.
    SetCornerButtonStyle(cbsSingleRecordView);
    // Leaving the grid and its view writes what the view holds.
    // So does going from the view to the grid: the grid's moves write the
    // record without asking the view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (!m_singleRecordView)
            return;
        if ((OwnsFocus(old) && !OwnsFocus(now)) || (InView(old) && !InView(now)))
            CallHandler([this] { ApplyRecordViewEdit(); });
    });
}

bool TwzDBGridEx::InView(const QWidget *widget) const
{
    if (!widget || !m_stringGrid)
        return false;
    // The view's calendar hangs on the window, not on the view, so it is tested apart. Counting it
    // in keeps a click on a day from being taken for leaving the view.
    const QWidget *calendar = m_calendarInView ? Calendar() : nullptr;
    return widget == m_stringGrid || m_stringGrid->isAncestorOf(widget)
        || (calendar && (widget == calendar || calendar->isAncestorOf(widget)));
}

bool TwzDBGridEx::OwnsFocus(const QWidget *widget) const
{
    // Moving the grid into its container drops the focus for a moment.
    if (!widget)
        return m_movingIntoContainer;
    return TWZDBGrid::OwnsFocus(widget)
        || (m_stringGrid && (widget == m_stringGrid || m_stringGrid->isAncestorOf(widget)));
}

TwzDBGridEx::~TwzDBGridEx()
{
    // Set before the data source is taken away: LinkActive returns at once when it sees the flag,
    // so it does not rebuild a view that is being taken down.
    m_destroying = true;
    m_fieldNames.clear();
    DataLink().SetDataSource(nullptr);
    delete m_stringGrid;
    delete m_splitter;
    if (m_gridContainer && !m_containerGoing) {
        // The panel would free the grid with its children.
        setParent(nullptr);
        delete m_gridContainer;
    }
}

bool TwzDBGridEx::DataSetEditing() const
{
    return DataLink().Active() && IsDataSetEditing(DataSet());
}

bool TwzDBGridEx::ViewHasFocus() const
{
    if (!m_stringGrid)
        return false;
    const QWidget *focus = QApplication::focusWidget();
    // A calendar opened from the view does not count here, unlike in InView.
    return focus && (focus == m_stringGrid || m_stringGrid->isAncestorOf(focus));
}

bool TwzDBGridEx::Focused() const
{
    return hasFocus() || ViewHasFocus();
}

bool TwzDBGridEx::AcquireFocus()
{
    return TWZDBGrid::AcquireFocus() || (m_singleRecordView && ViewHasFocus());
}

void TwzDBGridEx::SetSingleRecordView(bool value)
{
    if (value == m_singleRecordView)
        return;
    // Writing the pending value can fail. The exception is held back, m_singleRecordView keeps its
    // old value, and the corner button and the controls are still brought in line with it before
    // the exception goes to the caller.
    std::exception_ptr failure;
    try {
        if (m_singleRecordView && !value)
            ApplyRecordViewEdit();
        else if (value && EditorMode())
            SetEditorMode(false);
        m_singleRecordView = value;
    } catch (...) {
        failure = std::current_exception();
    }
    if (EnableCornerButton())
        SetCornerButtonStyle(m_singleRecordView ? cbsMultiRecordView : cbsSingleRecordView);
    UpdateSingleRecordViewStatus();
    if (OnColEnter)
        CallHandler([this] { OnColEnter(this); });
    if (OnRecordViewChange)
        CallHandler([this] { OnRecordViewChange(this); });
    if (failure)
        std::rethrow_exception(failure);
}

void TwzDBGridEx::CornerButtonClick()
{
    SetSingleRecordView(!m_singleRecordView);
}

void TwzDBGridEx::SetFieldNameColumnCaption(const QString &value)
{
    if (value == m_fieldNameColumnCaption)
        return;
    m_fieldNameColumnCaption = value;
    if (m_stringGrid)
        m_stringGrid->SetCells(0, 0, value.isEmpty() ? QStringLiteral("Field") : value);
}

void TwzDBGridEx::SetFieldValueColumnCaption(const QString &value)
{
    if (value == m_fieldValueColumnCaption)
        return;
    m_fieldValueColumnCaption = value;
    if (m_stringGrid)
        m_stringGrid->SetCells(1, 0, value.isEmpty() ? QStringLiteral("Value") : value);
}

void TwzDBGridEx::CreateRecordViewControls()
{
    if (!m_gridContainer) {
        QWidget *parent = parentWidget();
        m_gridContainer = new TwzDBGridPanel(this);
        // The panel takes the grid's place: in the parent's layout, or at the
        // grid's place with its alignment.
        QLayout *layout = parent ? parent->layout() : nullptr;
        if (layout && layout->indexOf(this) >= 0) {
            // replaceWidget hands back the old layout item, which then belongs to the caller;
            // deleting it frees the item, not the grid.
            delete layout->replaceWidget(this, m_gridContainer);
        } else {
            m_gridContainer->setGeometry(geometry());
            if (ControlAlign(this) != alNone)
                SetControlAlign(m_gridContainer, ControlAlign(this));
        }
    }
    if (!m_stringGrid) {
        m_stringGrid = new TwzStringDBGrid(this);
        m_stringGrid->hide();
        m_stringGrid->SetColCount(2);
        m_stringGrid->SetRowCount(2);
        m_stringGrid->SetFixedCols(1);
        m_stringGrid->SetFixedRows(1);
        TwzStringDBGrid *view = m_stringGrid;
        // The view knows rows and text but no fields. Its events come back to the grid here, and
        // the handlers that need a field find it through RowField.
        view->OnShowEditor = [this](QObject *, int col, int row, bool &canShow) {
            RecordViewShowEditor(col, row, canShow);
        };
        view->OnGetEditReadOnly = [this](QObject *, int col, int row, bool &readOnly) {
            RecordViewGetEditReadOnly(col, row, readOnly);
        };
        view->OnGetEditLimit = [this](QObject *, int &maxLength) { RecordViewGetEditLimit(maxLength); };
        view->OnGetEditButtonStyle = [this](QObject *, int col, int row, TInplaceButtonStyle &style) {
            RecordViewGetEditButtonStyle(col, row, style);
        };
        view->OnGetPicklist = [this](QObject *, int col, int row, QStringList &pickList) {
            RecordViewGetPicklist(col, row, pickList);
        };
        view->OnEditButtonClick = [this](QObject *) { RecordViewEditButtonClick(); };
        view->OnEditChange = [this](QObject *) { RecordViewEditChange(); };
        view->OnSetEditText = [this](QObject *, int col, int row, const QString &value) {
            RecordViewSetEditText(col, row, value);
        };
        view->OnSelectCell = [this](QObject *, int col, int row, bool &canSelect) {
            RecordViewSelectCell(col, row, canSelect);
        };
        view->OnGetCellParams = [this](QObject *, int col, int row, TCellParams &params) {
            RecordViewGetCellParams(col, row, params);
        };
        view->OnMouseDown = [this](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            RecordViewMouseDown();
        };
        view->SetOptions(view->Options() | goRangeSelect | goDrawFocusSelected | goTabs);
        view->setParent(m_gridContainer);
        SetControlAlign(view, alRight);
    }
    if (!m_splitter) {
        m_splitter = new TwzSplitter(m_gridContainer);
        m_splitter->SetAlign(alRight);
        m_splitter->OnMoved = [this](QObject *) {
            // A width the user has set is kept here and used by FillRecordView; 0 stands for none
            // and has the width worked out from the contents.
            if (m_stringGrid)
                m_stringGridWidth = m_stringGrid->width();
        };
    }
}

void TwzDBGridEx::UpdateSingleRecordViewStatus()
{
    // The picker may hang on the grid or on the window, depending on where it was opened. It is
    // freed, and the next click builds it with the right parent.
    FreeCalendar();
    if (m_singleRecordView && DataLink().Active()) {
        // Taken before the controls move, as changing the parent drops the focus; it is given back
        // below.
        const bool hadFocus = Focused();
        CreateRecordViewControls();
        {
            TAlignGuard arranging(m_gridContainer);
            m_gridContainer->show();
            if (parentWidget() != m_gridContainer) {
                // OwnsFocus answers true for no widget while this is set, so the focusChanged
                // handler does not take the move for the user leaving. The guard clears it even if
                // setParent is left by an exception.
                m_movingIntoContainer = true;
                auto moved = qScopeGuard([this] { m_movingIntoContainer = false; });
                setParent(m_gridContainer);
                move(0, 0);
            }
            SetControlAlign(this, alClient);
            // Qt hides a widget when its parent changes, so the grid has to be shown again.
            show();
            m_splitter->show();
            m_stringGrid->show();
        }
        // The settings go first: FillRecordView measures the values with the view's font and would
        // otherwise size the column for the old one.
        ApplyGridSettingsToRecordView();
        FillRecordView();
        if (hadFocus)
            setFocus();
        const bool editorFocused = EditorMode() && InplaceEditor()->hasFocus();
        if ((hasFocus() || editorFocused) && m_stringGrid->isEnabled())
            m_stringGrid->setFocus();
        const int visible = m_stringGrid->VisibleRowCount();
        // Brings the current row into sight as the last one: row 15 with 10 visible rows gives top
        // row 15 - 10 + 1 = 6. The number of fixed rows is the lower limit.
        if (m_stringGrid->Row() >= visible)
            m_stringGrid->SetTopRow(std::max(m_stringGrid->FixedRows(), m_stringGrid->Row() - visible + 1));
        return;
    }
    if (!m_stringGrid)
        return;
    // The view is off, or its dataset closed: the grid shows the field the
    // view was on.
    TField *field = nullptr;
    // The row and its name are read before HideRecordView, which clears m_fieldNames and cuts the
    // view to two rows.
    const int row = m_stringGrid->Row();
    if (row >= 1 && row - 1 < m_fieldNames.size() && DataLink().Active() && DataSet())
        field = DataSet()->FindField(m_fieldNames.at(row - 1));
    raise();
    if (field)
        SelectFieldColumn(field);
    // The focus goes to the grid while the view is still visible; hiding the focused view first
    // would let Qt move it elsewhere.
    if ((ViewHasFocus() || hasFocus()) && isEnabled())
        setFocus();
    HideRecordView();
}

void TwzDBGridEx::SelectFieldColumn(const TField *field)
{
    // Columns without a place in the grid, for which GridColumnOf is negative, are passed over.
    // When none fits, the selection stays as it is.
    for (int i = 0; i < ColumnCount(); ++i)
        if (Columns(i)->Field() == field && GridColumnOf(i) >= 0) {
            SetSelectedIndex(i);
            return;
        }
}

void TwzDBGridEx::HideRecordView()
{
    m_fieldNames.clear();
    if (m_splitter)
        m_splitter->hide();
    if (!m_stringGrid)
        return;
    m_stringGrid->HideEditor();
    m_stringGrid->hide();
    // The controls stay for the next switch and are just emptied. The header texts go too;
    // ApplyGridSettingsToRecordView writes them again.
    m_stringGrid->SetRowCount(2);
    for (int c = 0; c <= 1; ++c)
        for (int r = 0; r <= 1; ++r)
            m_stringGrid->SetCells(c, r, QString());
}

bool TwzDBGridEx::ViewReadOnly() const
{
    TDataSet *ds = DataSet();
    // Holds for the view as a whole; RowReadOnly adds what the single field and column forbid.
    return ReadOnly() || !DataLink().Active() || !ds || !ds->CanModify();
}

void TwzDBGridEx::ApplyGridSettingsToRecordView()
{
    if (!m_stringGrid)
        return;
    TwzStringDBGrid *view = m_stringGrid;
    view->setFont(font());
    view->SetFontColor(FontColor());
    TGridOptions options = view->Options();
    const TDBGridOptions own = DBOptions();
    if (own & dgColumnResize)
        options |= goColSizing;
    if (own & dgColLines)
        options |= goVertLine;
    if (own & dgRowLines)
        options |= goHorzLine;
    options |= (own & dgEditing) ? goEditing : goRangeSelect;
    if (own & dgAlwaysShowEditor)
        options |= goAlwaysShowEditor;
    view->SetOptions(options);
    TExtraGridOptions extra = egoFixedRowShowSelected | egoColAutosizing;
    if (IntelliZoom())
        extra |= egoIntelliChangeRowHeights;
    view->SetExtraOptions(extra);
    view->SetDefaultRowHeight(DefaultRowHeight());
    view->SetRowHeightFactor(RowHeightFactor());
    view->SetShowHint(ShowHint());
    view->SetCellHints(DataHints());
    view->SetFlat(Flat());
    view->SetDrawingStyle(DrawingStyle());
    view->SetColor(Color());
    view->SetFixedColor(FixedColor());
    view->SetReadOnly(ViewReadOnly());
    view->SetCells(0, 0, m_fieldNameColumnCaption.isEmpty() ? QStringLiteral("Field") : m_fieldNameColumnCaption);
    view->SetCells(1, 0, m_fieldValueColumnCaption.isEmpty() ? QStringLiteral("Value") : m_fieldValueColumnCaption);
    view->resize(view->width(), height());
    PlaceRecordView();
}

void TwzDBGridEx::PlaceRecordView()
{
    // The splitter and the view stand at the container's right edge.
    if (m_gridContainer)
        AlignControls(m_gridContainer);
}

QString TwzDBGridEx::RecordValueText(TField *field) const
{
    if (!field)
        return QString();
    QString text = GetFieldGridText(field);
    if (TrimTrailingSpaces() && IsStringFieldType(field->DataType())) {
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
    }
    return text;
}

void TwzDBGridEx::FillRecordView()
{
    TDataSet *ds = DataSet();
    if (!m_stringGrid || !DataLink().Active() || !ds || !ds->Active())
        return;
    TwzStringDBGrid *view = m_stringGrid;
    const int count = ColumnCount();
    view->SetRowCount(count + 1);
    // Entry i belongs to view row i + 1 and to Columns(i); RowField and ColumnMoved rely on this
    // order.
    m_fieldNames = QStringList();
    m_fieldNames.reserve(count);
    const TField *selected = SelectedField();
    int selectedRow = -1;
    const QFontMetrics metrics(view->font());
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        TColumn *column = Columns(i);
        TField *field = column->Field();
        const QString text = RecordValueText(field);
        view->SetCells(0, i + 1, column->Title().Caption());
        view->SetCells(1, i + 1, text);
        // The title fills the place of a missing field, so that the entries after it do not shift.
        m_fieldNames << (field ? field->FieldName() : column->Title().Caption());
        if (field && field == selected && selectedRow < 0)
            selectedRow = i + 1;
        widest = std::max(widest, metrics.horizontalAdvance(text) + 6);
    }
    view->AutoadjustColWidths(0);
    const int defaultWidth = view->DefaultColWidth();
    // The value column gets between one and four default widths: with a default of 64, a widest
    // text of 30 gives 64, one of 150 gives 150 and one of 400 gives 256.
    const int wanted = std::clamp(widest, defaultWidth, 4 * defaultWidth);
    // A column that is too narrow grows; a wider one is cut back just when the two columns do not
    // fit the view.
    if (view->ColWidths(1) < wanted)
        view->SetColWidths(1, wanted);
    else if (view->ColWidths(1) > wanted && view->width() < view->ColWidths(0) + view->ColWidths(1) + 6)
        view->SetColWidths(1, wanted);
    int width = m_stringGridWidth;
    // Columns of 80 and 120 give 80 + 120 + 6 = 206; when the rows do not fit in height the scroll
    // bar comes on top, which makes 223 with a bar of 17.
    if (width == 0) {
        width = view->ColWidths(0) + view->ColWidths(1) + 6;
        if (view->VisibleRowCount() + view->FixedRows() < view->RowCount())
            width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    }
    view->resize(width, view->height());
    PlaceRecordView();
    view->FocusCell(1, selectedRow > 0 ? selectedRow : 1, true);
}

void TwzDBGridEx::RefreshRecordValues()
{
    if (!m_stringGrid)
        return;
    TDataSet *ds = DataSet();
    const bool active = DataLink().Active() && ds && ds->Active();
    // Columns added since the last fill have no row yet, and rows beyond the columns have no
    // field; the smaller number keeps both in range.
    const int rows = std::min(ColumnCount(), m_stringGrid->RowCount() - 1);
    for (int i = 0; i < rows; ++i) {
        TField *field = active ? Columns(i)->Field() : nullptr;
        m_stringGrid->SetCells(1, i + 1, RecordValueText(field));
    }
}

void TwzDBGridEx::RefreshRecordView()
{
    if (!m_singleRecordView || !m_stringGrid)
        return;
    m_stringGrid->SetReadOnly(ViewReadOnly());
    if (!DataLink().Active())
        return;
    // Selecting the current cell again closes an open date picker.
    HideCalendar();
    RefreshRecordValues();
    m_stringGrid->InvalidateGrid();
}

TField *TwzDBGridEx::RowField(int row) const
{
    TDataSet *ds = DataSet();
    // Row 1 is index 0; the header row gives -1 and so no field. Both the name list and the
    // columns are tested, as their numbers can differ until the next fill.
    const int index = row - 1;
    if (!ds || !DataLink().Active() || index < 0 || index >= m_fieldNames.size() || index >= ColumnCount())
        return nullptr;
    // A column without a field keeps its title in place of a name; it is
    // never taken for a field that happens to bear that name.
    if (!Columns(index)->Field())
        return nullptr;
    // An exception from FieldByName is passed on to the caller; RecordViewSelectCell catches it
    // there and treats the row as one without a field.
    return ds->FieldByName(m_fieldNames.at(index));
}

TColumn *TwzDBGridEx::ColumnOfField(const QString &fieldName) const
{
    for (int i = 0; i < ColumnCount(); ++i) {
        TColumn *column = Columns(i);
        if (column->Field() && column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return column;
    }
    return nullptr;
}

bool TwzDBGridEx::RowReadOnly(int row) const
{
    TDataSet *ds = DataSet();
    if (!ds || !DataLink().Active() || !ds->CanModify())
        return true;
    TField *field = RowField(row);
    if (!field)
        return true;
    if (field->ReadOnly() || IsGridBinaryFieldType(field->DataType()))
        return true;
    // A field that no column shows is not held back here. The grid's own ReadOnly is not asked
    // either; ViewReadOnly brings it into the view.
    const TColumn *column = ColumnOfField(field->FieldName());
    return column && column->ReadOnly();
}

void TwzDBGridEx::StartEditing()
{
    TDataSet *ds = DataSet();
    if (!ds || IsDataSetEditing(ds))
        return;
    // An empty dataset has no record to edit, so a new one is started.
    if (ds->IsEmpty())
        ds->Insert();
    else
        ds->Edit();
}

void TwzDBGridEx::ApplyRecordViewEdit()
{
    TDataSet *ds = DataSet();
    // Without a dataset in edit state there is nothing to write; RecordViewEditChange puts it
    // there at the first change of the text.
    if (!m_stringGrid || !DataSetEditing())
        return;
    const int row = m_stringGrid->Row();
    TField *field = RowField(row);
    if (!field || field->ReadOnly() || IsGridBinaryFieldType(field->DataType()))
        return;
    // Closing the editor brings its text into the cell that is read below. It can also run events
    // that end the editing, hence the second test.
    m_stringGrid->SetEditorMode(false);
    if (!IsDataSetEditing(ds))
        return;
    try {
        field->SetAsString(m_stringGrid->Cells(1, row));
    } catch (...) {
        // A refused value is taken out of the cell and the field's own is shown again. The
        // exception still reaches the caller, so that SelectCell, for one, can refuse the move.
        m_stringGrid->SetCells(1, row, stringValueOf(field));
        throw;
    }
}

void TwzDBGridEx::CopyToClipboard()
{
    if (!m_singleRecordView || !m_stringGrid)
        return;
    m_stringGrid->CopyRectToClipboard(0, 0, m_stringGrid->ColCount() - 1, m_stringGrid->RowCount() - 1, false,
                                      false);
}

void TwzDBGridEx::Print()
{
    auto printer = std::make_unique<TWZDBGridPrint>();
    printer->SetDBGrid(this);
    printer->PixelsPerInch = logicalDpiX();
    printer->PrnPixelsPerInchX = Printer().PixelsPerInchX();
    printer->PrnPixelsPerInchY = Printer().PixelsPerInchY();
    printer->SetTitle(QString());
    printer->SetPrintCellBorders(DBOptions() & dgRowLines);
    printer->SetPageOutputDirection(0);
    printer->SetAlternateRowColor(clNone);
    printer->SingleRow = m_singleRecordView;
    int endPage = 1;
    if (m_singleRecordView) {
        // A record of many fields needs more than one page; all of them print.
        printer->FormatPages(false);
        endPage = printer->PageCount();
    }
    printer->Print(1, endPage, 1, false);
}

void TwzDBGridEx::PasteFromClipboard(int &pastedColCount, int &pastedRowCount)
{
    if (!m_singleRecordView) {
        TWZDBGrid::PasteFromClipboard(pastedColCount, pastedRowCount);
        return;
    }
    TDataSet *ds = DataSet();
    if (ReadOnly() || !m_stringGrid || !ds || !ds->CanModify())
        return;
    m_stringGrid->PasteRectFromClipboard(pastedColCount, pastedRowCount);
}

void TwzDBGridEx::CalendarDateChanged()
{
    // A picker that is a child of the grid was opened from a grid cell, and the base class writes
    // its day to the selected field.
    if (!m_stringGrid || !m_stringGrid->isVisible() || !Calendar() || !m_calendarInView
        || Calendar()->parentWidget() == this) {
        TWZDBGrid::CalendarDateChanged();
        return;
    }
    // The view's picker writes into its own row's field, which the grid may
    // not show at all. A day clicked with the mouse took the focus into the
    // picker: it goes back to the view first, so that the picker closing
    // does not count as leaving the view, and the row's open editor then
    // shows the day, or closing it would write its old text back.
    const int row = m_stringGrid->Row();
    if (QWidget *focus = QApplication::focusWidget(); focus && Calendar()->isAncestorOf(focus))
        (m_stringGrid->EditorMode() ? static_cast<QWidget *>(m_stringGrid->InplaceEditor()) : m_stringGrid)->setFocus();
    WriteCalendarDate(RowField(row));
    // The cells are read anew before the editor takes its text from one of them; the other way
    // round it would show the old day.
    RefreshRecordValues();
    if (m_stringGrid->EditorMode())
        m_stringGrid->InplaceEditor()->setText(m_stringGrid->Cells(1, row));
}

void TwzDBGridEx::ReopenKeepingLayout(const QString &sql, const QString &sortedFieldNames)
{
    TWZDBGrid::ReopenKeepingLayout(sql, sortedFieldNames);
    if (m_singleRecordView && DataLink().Active())
        UpdateSingleRecordViewStatus();
}

void TwzDBGridEx::AssignColumns(const TWZDBGrid &source)
{
    TWZDBGrid::AssignColumns(source);
    if (m_singleRecordView) {
        ApplyGridSettingsToRecordView();
        UpdateSingleRecordViewStatus();
    }
}

void TwzDBGridEx::DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state)
{
    if (m_singleRecordView && ViewHasFocus())
        state &= ~gdFocused;
    TWZDBGrid::DrawCell(canvas, col, row, rect, state);
}

bool TwzDBGridEx::SelectCell(int col, int row)
{
    // A selection that starts in the view can come here through SelectFieldColumn while the view
    // has the focus. Following it would send the view back to itself, so moves are followed just
    // when the view is not focused.
    const bool follow = m_singleRecordView && m_stringGrid && !ViewHasFocus();
    // The pending value goes to the record before the grid moves it, which
    // may write the record.
    if (follow && DataSetEditing()) {
        bool applied = true;
        CallHandler([&] {
            // The flag is true again once ApplyRecordViewEdit has come through. If that was left
            // by an exception and CallHandler returned all the same, the cell change is refused
            // and the selection stays where it was.
            applied = false;
            ApplyRecordViewEdit();
            applied = true;
        });
        if (!applied)
            return false;
    }
    if (!TWZDBGrid::SelectCell(col, row))
        return false;
    if (!follow)
        return true;
    // The view follows the grid's column; hidden columns have rows too, so
    // the row is the column's place in the collection.
    const int index = ColumnIndexAt(col);
    // Column 4 of the collection is row 5 of the view. The row count is tested because a column
    // may have no row yet, and a row that is current already is left alone.
    if (index >= 0 && index + 1 < m_stringGrid->RowCount() && index + 1 != m_stringGrid->Row())
        m_stringGrid->FocusCell(1, index + 1, true);
    return true;
}

void TwzDBGridEx::LinkActive(bool active)
{
    if (m_destroying)
        return;
    {
        const bool hold = m_singleRecordView;
        // Painting is held while the base class handles the change of the link. The guard ends
        // with this block, so painting is on again before the view is laid out, and also after an
        // exception.
        if (hold)
            setUpdatesEnabled(false);
        auto resume = qScopeGuard([this, hold] {
            if (hold)
                setUpdatesEnabled(true);
        });
        TWZDBGrid::LinkActive(active);
    }
    // A dataset opened while the record view is off drops the width the user gave that view, and
    // the next fill works it out from the contents.
    if (active && !m_singleRecordView)
        m_stringGridWidth = 0;
    if (m_singleRecordView) {
        if (active)
            ApplyGridSettingsToRecordView();
        UpdateSingleRecordViewStatus();
    } else if (m_stringGrid) {
        HideRecordView();
    }
}

void TwzDBGridEx::ColumnMoved(int fromIndex, int toIndex)
{
    // Both places are taken before the base class moves the column, since afterwards the same grid
    // positions stand for other columns.
    const int from = ColumnIndexAt(fromIndex), to = ColumnIndexAt(toIndex);
    TWZDBGrid::ColumnMoved(fromIndex, toIndex);
    if (!m_singleRecordView || !m_stringGrid || from < 0 || to < 0 || from == to)
        return;
    if (from >= m_fieldNames.size() || to >= m_fieldNames.size() || to + 1 >= m_stringGrid->RowCount())
        return;
    // The view's rows follow the columns, each with its field's name.
    m_stringGrid->MoveRow(from + 1, to + 1);
    // Row and name must move together or RowField would find the wrong field: A, B, C with 0 moved
    // to 2 becomes B, C, A, while row 1 goes to row 3.
    m_fieldNames.move(from, to);
}

void TwzDBGridEx::changeEvent(QEvent *event)
{
    TWZDBGrid::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_stringGrid) {
        m_stringGrid->setEnabled(isEnabled());
        m_stringGrid->SetColor(Color());
    }
}

void TwzDBGridEx::FlatChanged()
{
    if (m_stringGrid && m_stringGrid->isVisible())
        m_stringGrid->SetFlat(Flat());
}

void TwzDBGridEx::focusOutEvent(QFocusEvent *event)
{
    // Going from the grid to the view comes here too, which the focusChanged handler does not
    // count as leaving.
    if (m_singleRecordView)
        CallHandler([this] { ApplyRecordViewEdit(); });
    TWZDBGrid::focusOutEvent(event);
}

void TwzDBGridEx::HandleDataGridKey(QKeyEvent *event)
{
    keyPressEvent(event);
}

// --- the view's events ----------------------------------------------------------

void TwzDBGridEx::RecordViewShowEditor(int col, int, bool &canShow)
{
    canShow = col == 1;
}

void TwzDBGridEx::RecordViewGetEditReadOnly(int, int row, bool &readOnly)
{
    readOnly = RowReadOnly(row);
}

void TwzDBGridEx::RecordViewGetEditLimit(int &maxLength)
{
    TField *field = m_stringGrid ? RowField(m_stringGrid->Row()) : nullptr;
    maxLength = field ? field->Size() : 0;
}

void TwzDBGridEx::RecordViewGetEditButtonStyle(int, int row, TInplaceButtonStyle &style)
{
    TField *field = RowField(row);
    TColumn *column = field ? ColumnOfField(field->FieldName()) : nullptr;
    if (!column)
        return;
    // A filled pick list is asked for before the ellipsis style, the reverse of
    // TWZDBGrid::GetEditStyle. When neither fits, the style keeps the value it came with.
    TDataSet *ds = DataSet();
    if (ds && ds->CanModify() && !column->PickList().isEmpty())
        style = ibAuto;
    else if (column->ButtonStyle() == TColumnButtonStyle::cbsEllipsis)
        style = IsCalendarField(field) ? ibPseudoAuto : ibEllipsis;
}

void TwzDBGridEx::RecordViewGetPicklist(int, int row, QStringList &pickList)
{
    TField *field = RowField(row);
    TColumn *column = field ? ColumnOfField(field->FieldName()) : nullptr;
    if (column && !column->PickList().isEmpty())
        pickList = column->PickList();
}

void TwzDBGridEx::RecordViewEditButtonClick()
{
    TwzStringDBGrid *view = m_stringGrid;
    const int row = view->Row();
    // The typed text is put into the cell first, so that cellText below holds it when the host's
    // handler runs.
    if (view->EditorMode())
        view->SetCells(1, row, view->InplaceEditor()->text());
    TField *field = RowField(row);
    if (!field)
        return;
    if (IsCalendarField(field)) {
        if (Calendar() && Calendar()->isVisible()) {
            HideCalendar();
            return;
        }
        // The view is narrow: the picker stands in the view's window, so
        // that nothing of it is cut off, below the cell's left edge.
        QWidget *window = view->window();
        if (Calendar() && Calendar()->parentWidget() != window)
            FreeCalendar();
        CreateCalendar(window);
        m_calendarInView = true;
        TwzDBGridCalendar *calendar = Calendar();
        const QRect cell = view->CellRect(1, row);
        const QPoint below = view->viewport()->mapTo(window, QPoint(cell.left(), cell.top() + cell.height()));
        const int viewBottom = view->mapTo(window, QPoint(0, view->height())).y();
        int top = below.y();
        // The picker moves up to end at the view's lower edge: with that edge at 500, a picker of
        // 180 and the cell ending at 400, top becomes 320.
        if (top + calendar->height() > viewBottom)
            top = std::max(0, viewBottom - calendar->height());
        const int left = std::max(0, std::min(below.x(), window->width() - calendar->width()));
        calendar->move(left, top);
        double value = Now();
        try {
            if (!field->IsNull())
                value = field->AsDateTime();
        } catch (const std::exception &) {
            // Ignored: a date that cannot be read opens the calendar on today.
            value = Now();
        }
        calendar->SetDateTime(value);
        calendar->show();
        calendar->raise();
        return;
    }
    if (!OnEditButtonClick)
        return;
    const QString cellText = view->Cells(1, row);
    const bool binary = IsGridBinaryFieldType(field->DataType());
    const QString before = binary ? QString() : stringValueOf(field);
    CallHandler([this] { OnEditButtonClick(this); });
    const QString after = binary ? QString() : stringValueOf(field);
    RefreshRecordValues();
    // The refresh may have overwritten the typed text. With "A" in the field and "AB" typed, a
    // handler that changes nothing gets "AB" back in the cell, while one that stores "C" leaves
    // "C" there.
    if (after == before && view->Cells(1, row) != cellText)
        view->SetCells(1, row, cellText);
}

void TwzDBGridEx::RecordViewEditChange()
{
    // The first change of the text puts the dataset in edit state; later ones find it there and
    // end here.
    if (!DataLink().Active() || !m_stringGrid || !m_stringGrid->isVisible() || DataSetEditing())
        return;
    StartEditing();
}

void TwzDBGridEx::RecordViewSetEditText(int, int row, const QString &value)
{
    TDataSet *ds = DataSet();
    if (!DataLink().Active() || !ds || !ds->CanModify() || RowReadOnly(row))
        return;
    TField *field = RowField(row);
    if (!field)
        return;
    const QString current = stringValueOf(field);
    // A null field and an empty text count as equal, so passing through an empty cell does not
    // start an edit.
    const bool changed = field->IsNull() ? !value.isEmpty() : value != current;
    // In edit state the text stays in the cell until ApplyRecordViewEdit writes it to the field.
    if (!changed || IsDataSetEditing(ds))
        return;
    StartEditing();
    // Entering edit state may have shown the record again over the text.
    if (m_stringGrid->Cells(1, row) != value)
        m_stringGrid->SetCells(1, row, value);
}

void TwzDBGridEx::RecordViewSelectCell(int, int row, bool &canSelect)
{
    if (!canSelect || !m_stringGrid || !m_stringGrid->isVisible())
        return;
    HideCalendar();
    if (m_quietSelect)
        return;
    TField *field = nullptr;
    try {
        field = RowField(row);
    } catch (const std::exception &) {
        // Ignored: a row without a readable field selects nothing.
        field = nullptr;
    }
    if (!field || row == m_stringGrid->Row())
        return;
    const bool focused = ViewHasFocus();
    // Row() is still the row being left, so its value is the one written. An exception ends the
    // method here, before the grid's column follows.
    if (focused)
        ApplyRecordViewEdit();
    m_stringGrid->viewport()->repaint();
    // The grid follows while the view has the focus, and SelectCell then does not move the view in
    // return.
    if (focused && field != SelectedField())
        SelectFieldColumn(field);
}

void TwzDBGridEx::RecordViewGetCellParams(int col, int row, TCellParams &params)
{
    if (row == 0) {
        params.Font = TitleFont();
        return;
    }
    TColumn *column = row - 1 < ColumnCount() && DataLink().Active() ? Columns(row - 1) : nullptr;
    if (col == 0) {
        params.State |= gdFixed;
        params.Layout = tlCenter;
        if (!isEnabled())
            return;
        if (column) {
            params.BackColor = column->Title().Color();
            params.Font = column->Title().Font();
        } else {
            params.BackColor = m_stringGrid->FixedColor();
            params.Font = TitleFont();
        }
        return;
    }
    if (!isEnabled())
        return;
    TDataSet *ds = DataSet();
    const bool open = ds && ds->Active() && DataLink().Active();
    // An empty dataset has no record to show, but one being inserted does and is drawn as usual.
    if (!open || (ds->IsEmpty() && ds->State() != dsInsert)) {
        params.BackColor = clInactiveBorder;
    } else if (!(params.CellStyle() == cstPastedFromClipboard && IsDataSetEditing(ds)) && column) {
        // clNone in the column stands for no colour of its own, and the grid's colour is used.
        // Cells just pasted keep their look while the dataset is editing.
        const TColor color = column->Color();
        params.BackColor = color == clNone ? Color() : color;
        params.Font = column->Font();
    }
    // Comes last so that the highlight wins over the column's colours. The focused cell gets it
    // when the options ask for it, as goDrawFocusSelected from CreateRecordViewControls does.
    if ((params.State & gdSelected) || (open && CurrentRowSelected())) {
        if (!(params.State & gdFocused) || (m_stringGrid->Options() & (goDrawFocusSelected | goRowSelect))) {
            params.BackColor = clHighlight;
            params.Font.Color = clHighlightText;
        }
    }
}

void TwzDBGridEx::RecordViewMouseDown()
{
    HideCalendar();
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzDBGridEx.cpp"
