#pragma once

// The program's data grid: the data grid with its own cell painting (a
// parameter step its owner may change per cell, pasted and selected cell
// colours, sort markers and a pressed look on titles, a corner button),
// pictures and icons in cells for Booleans, memos and binary fields, a
// caption drawn over the data, and a watermark while the dataset is closed.

#include "wzcommon/controls/wzDBGridBase.h"
#include "wzcommon/controls/wzDBGridEditor.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataexport/wzDBGridCellParams.h"
#include "wzcommon/dataexport/wzExportGrid.h"

#include <QCursor>
#include <QImage>

class QTimer;

#include <array>
#include <memory>
#include <optional>

namespace tabulix {

class TWZDBGrid;
class TwzHint;

enum TIntelliPan { ipVert, ipHorz, ipBoth, ipNone };
enum TCornerButtonStyle { cbsNone, cbsSingleRecordView, cbsMultiRecordView };

using TDBEditShowEvent = std::function<void(QObject *sender, TField *field, bool &allowEdit)>;
using TDBGetCellParamsEvent = std::function<void(QObject *sender, TColumn *column, TDBGridCellParams &params)>;
using TAutosizeColumnEvent = std::function<void(QObject *sender, TColumn *column, bool &enableAutosizing)>;
using TPastePassEofEvent = std::function<void(QObject *sender, bool &continueByAppending)>;
using TDBGridClickEvent = std::function<void(QObject *sender, TColumn *column)>;
using TCellSelectionChangeEvent = std::function<void(QObject *sender, const TGridRect &cellSelection)>;

// Standard pictures of the grid, by cache slot.
enum TDBGridBitmap {
    dgbBlob = 0,
    dgbMemo = 1,
    dgbPicture = 2,
    dgbOle = 3,
    dgbTrue = 4,
    dgbFalse = 5,
    dgbRtf = 6,
    dgbCornerSingle = 12,
    dgbCornerMulti = 13,
    dgbTemplate = 14,
    dgbPrepared = 15
};

// A cell's picture and who owns it: a standard picture belongs to the grid's
// cache, any other one to whoever asked for it.
struct TCellGraphic {
    QImage Image;
    bool IsStandardImage = false;
    bool isEmpty() const { return Image.isNull(); }
};

// Text drawing of grid cells. DX and DY are the offsets from the rectangle's
// left and top; texts longer than 1000 characters are cut to 998 and "...".
void DrawGridText(TCanvas &canvas, const QRect &rect, int dx, int dy, const QString &text, TAlignment alignment,
                  bool wordWrap);
void DrawGridCellText(TCanvas &canvas, const QString &text, const QRect &rect, TAlignment alignment,
                      TTextLayout layout, bool wordWrap);

// A field as a column hint names it: "name : Type", with "(size)" when the
// field has a size.
QString FieldTypeHintText(const TField *field);

// One column of a layout kept while the dataset is closed.
struct TwzDbGridColumnDef {
    QString FieldName;
    TFieldType FieldType = ftUnknown;
    QString Title;
    int Width = 0;
    bool Visible = true;
    bool ReadOnly = false;
    TColor Color = clWindow;
    TColor TextColor = clWindowText;
    TColor TitleColor = clBtnFace;
    TColor TitleTextColor = clWindowText;
    QString TextFontName;
    QString TitleTextFontName;
    int TextFontSize = 0;
    int TitleTextFontSize = 0;
    TFontStyles TextFontStyle;
    TFontStyles TitleTextFontStyle;
    TAlignment Alignment = taLeftJustify;
    TAlignment TitleAlignment = taLeftJustify;
};

// One field of the dataset the kept layout was taken from.
struct TwzFieldDef {
    QString FieldName;
    TFieldType FieldType = ftUnknown;
};

using TwzDbGridColumnDefs = QList<TwzDbGridColumnDef>;
using TwzFieldDefs = QList<TwzFieldDef>;

class TWZDBGrid : public TDBGrid, public IwzExportGrid {
    Q_OBJECT
public:
    explicit TWZDBGrid(QWidget *parent = nullptr);
    ~TWZDBGrid() override;

    // --- what a bound exporter reads of the grid (wzDBGridExport.cpp)
    TDataSet *ExportDataSet() const override;
    int ExportColumnCount() const override;
    bool ExportColumnVisible(int index) const override;
    QString ExportColumnFieldName(int index) const override;
    TField *ExportColumnField(int index) const override;
    QString ExportColumnTitleCaption(int index) const override;
    int ExportColumnWidth(int index) const override;
    bool ExportTitlesVisible() const override;
    // The rows selected in a multi-select grid; none writes the current one.
    bool ExportVisitSelectedRows(const std::function<bool()> &visit) override;
    TFont ExportColumnFont(int index) const override;
    TColor ExportColumnColor(int index) const override;
    TAlignment ExportColumnAlignment(int index) const override;
    TColor ExportGridColor() const override;
    TFont ExportGridFont() const override;
    TColor ExportFixedColor() const override;
    TFont ExportTitleFont() const override;
    TFont ExportColumnTitleFont(int index) const override;
    TAlignment ExportColumnTitleAlignment(int index) const override;
    bool ExportFlat() const override;
    QImage ExportCellGraphic(int index, TDBGridCellParams &params, bool &standard) override;
    void ExportCellParams(int index, TDBGridCellParams &params) override;
    TColor ExportColumnTitleColor(int index) const override;
    int ExportRowHeightFactor() const override { return RowHeightFactor(); }
    bool ExportDrawBool() const override { return DrawBool(); }
    bool ExportTrimTrailingSpaces() const override { return TrimTrailingSpaces(); }
    void ExportSaveBookmark() override { SaveBookmark(); }
    void ExportRestoreBookmark() override { RestoreBookmark(); }

    // --- properties
    int FixedColumns() const { return m_fixedColumns; }
    void SetFixedColumns(int value);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool value);
    QString LogoText() const { return m_logoText; }
    void SetLogoText(const QString &value);
    bool ShowLogo() const { return m_showLogo; }
    void SetShowLogo(bool value);
    bool ShowMemo() const { return m_showMemo; }
    void SetShowMemo(bool value);
    bool ShowBytes() const { return m_showBytes; }
    void SetShowBytes(bool value);
    bool CanHideColumns() const { return m_canHideColumns; }
    void SetCanHideColumns(bool value) { m_canHideColumns = value; }
    bool Flat() const { return m_flat; }
    void SetFlat(bool value);
    bool ColumnHints() const { return m_columnHints; }
    void SetColumnHints(bool value) { m_columnHints = value; }
    bool DataHints() const { return m_dataHints; }
    void SetDataHints(bool value) { m_dataHints = value; }
    bool DrawBool() const { return m_drawBool; }
    void SetDrawBool(bool value);
    bool DrawGraphic() const { return m_drawGraphic; }
    void SetDrawGraphic(bool value);
    bool AutoDetectBlobs() const { return m_autoDetectBlobs; }
    void SetAutoDetectBlobs(bool value);
    bool TrimTrailingSpaces() const { return m_trimTrailingSpaces; }
    void SetTrimTrailingSpaces(bool value);
    TColor SortMarkerColor() const { return m_sortMarkerColor; }
    void SetSortMarkerColor(TColor value);
    bool AutoSort() const { return m_autoSort; }
    void SetAutoSort(bool value);
    TIntelliPan IntelliPan() const { return m_intelliPan; }
    void SetIntelliPan(TIntelliPan value) { m_intelliPan = value; }
    bool IntelliZoom() const { return m_intelliZoom; }
    void SetIntelliZoom(bool value) { m_intelliZoom = value; }
    bool SelfSizingAndMoving() const { return m_selfSizingAndMoving; }
    void SetSelfSizingAndMoving(bool value) { m_selfSizingAndMoving = value; }
    bool EnableCornerButton() const { return m_enableCornerButton; }
    void SetEnableCornerButton(bool value);
    TCornerButtonStyle CornerButtonStyle() const { return m_cornerButtonStyle; }
    void SetCornerButtonStyle(TCornerButtonStyle value);
    QString CornerButtonHint() const { return m_cornerButtonHint; }
    void SetCornerButtonHint(const QString &value) { m_cornerButtonHint = value; }
    TColor AlternateColor() const { return m_alternateColor; }
    void SetAlternateColor(TColor value);
    int RowHeightFactor() const { return m_rowHeightFactor; }
    void SetRowHeightFactor(int value);
    TExtraGridOptions ExtraOptions() const { return m_extraOptions; }
    void SetExtraOptions(TExtraGridOptions value);

    // The remembered sort: "name, other DESC".
    QString SortedFieldNames() const { return m_sortedFieldNames; }
    void SetSortedFieldNames(const QString &value);

    // Selected cells and the cells of the last paste; all -1 when none.
    TGridRect CellSelection() const { return m_cellSelection; }
    void SetCellSelection(const TGridRect &value);
    TGridRect PastedCells() const { return m_pastedCells; }
    void SetPastedCells(const TGridRect &value);

    // The base height of a data row: the text height of "Wg", the row line
    // and 3 pixels.
    int InitRowHeight() const { return m_initRowHeight; }

    // --- cell selection, clipboard and the remembered position
    // Starts the cell selection at a cell or stretches it from the current
    // cell to the cell.
    void ExtendCellSelection(int col, int row);
    void ClearCellSelection();
    void ClearPastedCells();
    bool CellSelecting() const { return m_cellSelecting; }
    void InvalidateGridRect(const TGridRect &rect);
    // Copies the cells of a rectangle (grid coordinates) as text, or one
    // picture cell as a picture.
    void CopyRectToClipboard(int col1, int row1, int col2, int row2, bool commaSeparated, bool noLineBreaks);
    // Pastes tab-separated lines of the clipboard into records from the
    // current cell on; raises the dataset's error of a refused value.
    virtual void PasteFromClipboard(int &pastedColCount, int &pastedRowCount);
    // How many values, numbers among them, and their smallest, largest, sum
    // and average; dates alone give their earliest and latest.
    void GetRectProps(int col1, int row1, int col2, int row2, int &valueCount, int &numericValueCount, double &min,
                      double &max, double &sum, double &avg);
    // The text a cell copies and counts as; empty for a missing field.
    QString CellCopyText(TColumn *column);
    // Ctrl+C: the cell selection, the selected rows or the selected value.
    void CopyToClipboard();
    // Ctrl+X and Ctrl+V on the selected field's value.
    void CutSelectedValue();
    void PasteSelectedValue();
    // Remembers the view: a bookmark of the middle row and the current row's
    // offset from it.
    // Selects the current row and |direction| rows up (direction up to 0)
    // or down, or with all every row to that end of the dataset.
    void SelectRows(int direction, bool all);
    void SaveBookmark();
    virtual void RestoreBookmark();
    void ReleaseBookmark();
    bool HasSavedBookmark() const { return !m_tempBookmark.isEmpty(); }

    // --- the in-place editor and the date picker
    // How the editor of a cell carries its button.
    TEditStyle GetEditStyle(int col, int row) const;
    // The editor's button was clicked: the date picker for date fields,
    // else OnEditButtonClick.
    virtual void EditButtonClick();
    void CreateCalendar(QWidget *parent);
    // Writes the picked day into the selected field.
    virtual void CalendarDateChanged();
    TwzDBGridCalendar *Calendar() const { return m_calendar; }
    void HideCalendar();
    // Hides and destroys the date picker; the next one is made anew.
    void FreeCalendar();
    // The 13 x 13 check box of a Boolean cell, centred.
    QRect CheckBoxRect(int col, int row) const;
    using TDBGrid::SetEditText;

    // --- column layout, hidden columns and row height
    // Keeps the columns and the dataset's fields until the next activation.
    void SaveColumnDefs();
    // Applies the kept layout when the dataset still has the same fields,
    // or rebuilds default columns; either way the kept layout is dropped.
    void CheckApplyColumnDefs();
    const TwzDbGridColumnDefs &ColumnDefs() const { return m_columnDefs; }
    // Fits the width of one column, or of every column, to its title and
    // the texts of all records.
    void AutosizeColumns(TColumn *column = nullptr);
    void HideColumn(int aCol);
    // Shows the column of a field, adding one when there is none.
    void ShowColumn(const QString &fieldName);
    // Adds the names of hidden columns and of fields without a column.
    void GetHiddenColumns(QStringList &fields);
    void ShowHiddenColumns();
    // One zoom step of the row height.
    void Zoom(bool increase);
    // The layout file: the columns, the frozen-column count and the selected
    // column. Writing replaces the file only once it is whole; reading keeps
    // the grid's columns when the file is damaged before its columns.
    void SaveColumns(const QString &fileName);
    void LoadColumns(QIODevice &stream);
    void LoadColumns(const QString &fileName);
    // Copies another grid's settings and columns; and its columns alone.
    void Assign(const TWZDBGrid &source);
    virtual void AssignColumns(const TWZDBGrid &source);

    // --- events
    TNotifyEvent OnEditButtonClick;
    // Replaces the sorting of a title click.
    TDBGridClickEvent OnTitleClick;
    TDBEditShowEvent OnShowEditor;
    TDBGetCellParamsEvent OnGetCellParams;
    TAutosizeColumnEvent OnAutosizeColumn;
    TNotifyEvent OnRowSelectionChanged;
    TPastePassEofEvent OnPastePassEof;
    TCellSelectionChangeEvent OnCellSelectionChanged;
    TNotifyEvent OnColResize;

    // --- cells
    // Completes the parameters of one cell (grid coordinates, or -1, -1 for a
    // column-level request) and hands them to OnGetCellParams.
    virtual void GetCellParams(TColumn *column, int col, int row, TDBGridCellParams &params);
    // The parameter object of the cell being drawn.
    TDBGridCellParams &CellParams() { return *m_cellParams; }

    // The picture of a cell for the current record; GetCellParams must have
    // set the image index first.
    TCellGraphic CheckFieldGraphic(TDBGridCellParams &params, TField *field);
    // A picture found in the blob's content, or the icon of its kind.
    TCellGraphic FillBlobFieldGraphic(TDBGridCellParams &params, TField *field);
    // Draws a cell's picture into the rectangle, shrunk to fit.
    static void DrawCellGraphic(TCanvas &canvas, const QRect &rect, bool isStandardImage, const TField *field,
                                const TColumn *column, const QImage &picture);
    // A standard picture by cache slot (0 to 15), loaded once; null outside.
    QImage GetGridBitmap(int index);

    // --- columns and cells
    int ColIndexByName(const QString &fieldName) const;
    TColumn *ColumnAt(int gridCol) const;
    int GetVisibleColCount() const;
    QRect GetCellRect(int col, int row) const { return CellRect(col, row); }
    void UpdateCurrentRow();
    void UpdateCurrentCell();
    bool HasCustomTitles() const;

    // Whether the remembered sort holds the field, and how.
    bool IsFieldSorted(const QString &fieldName, int &position, int &length, bool &descending) const;
    // Whether a title cell may be clicked for sorting, or is the corner button.
    virtual void CanSortColumn(int col, int row, bool &allowed);

    // --- sorting by titles
    // Sorts by a column: a second click on it flips the direction; with
    // adding the column joins the remembered sort.
    void Sort(int columnIndex, bool adding);
    void Sort(const QString &fieldName, bool adding);
    // An explicit sort: the client sort of the ADO route, or a table's index
    // field names.
    void SortBy(const QString &fieldList);
    // Opens the query again with a new text, keeping the selected column.
    virtual void ReopenKeepingLayout(const QString &sql, const QString &sortedFieldNames);
    // Remembers a sort without applying it: positions when it begins with a
    // digit, names otherwise.
    void UpdateNotApplySortedFieldNames(const QString &sortedFieldNames);
    QString SortedFieldIndexes() const { return m_sortedFieldIndexes; }
    void ClearSortState();
    void ParseSortList(const QString &text, TwzDbGridSortItems &items) const;
    // The field name quoted for the dataset's dialect when it needs it.
    QString QuoteFieldName(const QString &fieldName) const;
    TDBDrv GetDbDriver() const;
    virtual void TitleClick(TColumn *column);
    // Called when the corner button is clicked.
    virtual void CornerButtonClick() {}


    // --- mouse, wheel, panning and hints (wzDBGridInput.cpp)
    // Takes the focus for a press; false ignores the press.
    virtual bool AcquireFocus();
    // Whether a widget with the focus counts as the grid: the grid, its
    // editor and its date picker.
    virtual bool OwnsFocus(const QWidget *widget) const;
    // The tracked title looks pressed while the mouse is over it.
    void TrackTitlePress(int x, int y);
    void StopTitleTracking();
    bool TitleTracking() const { return FixedPressFollowed(); }
    // Panning with the middle button: whether it runs, where it started and
    // the cursor resource (401 to 409) it shows.
    bool Panning() const { return m_wheelPan; }
    QPoint PanOrigin() const { return m_wheelPanPos; }
    int PanCursor() const { return m_iCursor; }
    // Repaints the area of the panning origin mark.
    void InvalidatePanOrigin();
    // The window showing the grid's hints; none before the first hint.
    TwzHint *HintWindow() const { return m_hintWindow; }
    // Shows the hint for a point of the grid's viewport; false when there is
    // none there.
    bool ShowGridHint(QPoint pos);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool value) { m_showHint = value; }

    TMouseEvent OnMouseDown;
    TNotifyEvent OnDblClick;

protected:
    void DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QLineEdit *CreateEditor() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool CanEditShow() override;
    QString GetEditText(int col, int row) override;
    void UpdateContents() override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool SelectCell(int col, int row) override;
    void PaintOver(TCanvas &canvas) override;
    void EditingChanged() override;
    void RecordChanged(TField *field) override;
    void SelectionMoved(const TGridRect &oldSelection) override;
    void LinkActive(bool active) override;
    void Paint(TCanvas &canvas) override;
    void LayoutChanged() override;
    void ColWidthsChanged() override;
    int DataRowHeight() const override;
    // The flat look was switched.
    virtual void FlatChanged() {}

    // Writes the day picked in the date picker into a field (the record
    // enters edit state first) and hides the picker.
    void WriteCalendarDate(TField *field);

private:
    bool IsCornerButton(int col, int row) const;
    void DrawIndicatorCell(TCanvas &canvas, int col, int row, const QRect &rect, TGridDrawState state);
    // Fills the parameters for a title cell, a cell of a closed dataset, or a
    // data cell, and returns whether the cell is highlighted.
    bool PrepareCell(TCanvas &canvas, TColumn *column, TField *field, int col, int row, TGridDrawState state,
                     bool fixed);
    void PaintCell(TCanvas &canvas, TColumn *column, TField *field, int col, int row, QRect rect, bool fixed,
                   bool highlighted);
    void DrawTitle(TCanvas &canvas, TColumn *column, QRect rect, bool pressed);
    void DrawDataContent(TCanvas &canvas, TField *field, TColumn *column, const QRect &rect);
    void DrawRaisedInner(TCanvas &canvas, const QRect &rect, bool allSides);
    void PaintWatermark(TCanvas &canvas);
    void PaintCaption(TCanvas &canvas);
    int ImageIndexOf(const TField *field) const;
    void RepaintWhenActive();
    void RepaintWhenClosed();
    void RepaintCorner();
    void ComputeInitRowHeight();
    bool OverCurrentCheckBox(QPoint pos) const;
    // Visits the shown columns of a rectangle row by row with each row's
    // record active; the active record is kept.
    void VisitRect(int col1, int row1, int col2, int row2, const std::function<void(int col, TColumn *column)> &cell,
                   const std::function<void(int row)> &rowEnd = {});

    // Shift with Left or Right narrows or widens the selected column by a
    // pixel; true when the key was used up.
    bool LayoutKey(QKeyEvent *event);
    // Space on a Boolean cell turns its value over: null, true, false, null.
    bool CanToggleBool() const;
    void ToggleBool();
    // Moves the dataset for a wheel step; whether it moved.
    void WheelDown(Qt::KeyboardModifiers modifiers);
    void WheelUp(Qt::KeyboardModifiers modifiers);
    void StartPanning(QPoint origin);
    void StopPanning();
    void PanTimerTick();
    void DrawPanOrigin(TCanvas &canvas);
    // The platform grid's release without its own title click.
    void PlatformRelease(QMouseEvent *event);
    // Focus went elsewhere than the grid, its editor or its date picker.
    void LeaveGrid();
    void CancelMode();
    // Widths over 400 pixels are cut; narrow memo columns widen to 140.
    void CapColumnWidths();
    void ApplyColumnDefs();
    void ClearColumnDefs();

    TwzDbGridColumnDefs m_columnDefs;
    TwzFieldDefs m_fieldDefs;
    int m_initRowHeight = 17;
    QString m_sortedFieldNames;
    QString m_sortedFieldIndexes;
    TColor m_sortMarkerColor = clRed;
    bool m_autoSort = true;
    int m_fixedColumns = 0;
    bool m_columnHints = false;
    bool m_dataHints = false;
    bool m_showMemo = false;
    bool m_showBytes = false;
    bool m_canHideColumns = true;
    bool m_drawBool = true;
    bool m_drawGraphic = true;
    bool m_autoDetectBlobs = true;
    bool m_trimTrailingSpaces = false;
    bool m_flat = true;
    QString m_logoText;
    bool m_showLogo = true;
    QString m_caption;
    bool m_showCaption = false;
    TGridRect m_cellSelection{-1, -1, -1, -1};
    TGridRect m_pastedCells{-1, -1, -1, -1};
    bool m_cellSelecting = false;
    TwzDBGridCalendar *m_calendar = nullptr;
    // Keys held down, as the editor's rules ask for them.
    bool m_spaceDown = false;
    bool m_ctrlDown = false;
    bool m_hDown = false;
    // Where the press that opens the editor happened.
    std::optional<QPoint> m_lastPress;
    TBookmark m_tempBookmark;
    int m_tempOffset = 0;
    bool m_enableCornerButton = false;
    TCornerButtonStyle m_cornerButtonStyle = cbsNone;
    QString m_cornerButtonHint;
    TColor m_alternateColor = clNone;
    std::unique_ptr<TDBGridCellParams> m_cellParams;
    TExtraGridOptions m_extraOptions = egoFixedColShowSelected | egoFixedRowShowSelected;
    TIntelliPan m_intelliPan = ipVert;
    bool m_intelliZoom = true;
    int m_rowHeightFactor = 0;
    std::array<std::optional<QImage>, 16> m_gridBitmaps;
    bool m_selfSizingAndMoving = false;
    // Mouse input: the check box press, panning and hints.
    bool m_boolClicked = false;
    bool m_wheelPan = false;
    QPoint m_wheelPanPos;
    QTimer *m_wheelTimer = nullptr;
    int m_iCursor = 401;
    QCursor m_prevCursor;
    QPoint m_lastMousePos;
    int m_wheelRest = 0;
    bool m_showHint = true;
    TwzHint *m_hintWindow = nullptr;
    QRect m_hintArea;
    QTimer *m_hintTimer = nullptr;
    // An inserted record nobody has typed into yet.
    bool m_insertTouched = false;
};

} // namespace tabulix
