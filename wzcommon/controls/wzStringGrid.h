#pragma once

// The program's text table: a grid of texts with per-cell drawing
// parameters, check-box cells, sort markers, cell notes, a highlight of pasted
// cells, taller rows, read-only and protected cells, and a message drawn over
// the grid.

#include "platform/graphics/Canvas.h"
#include "wzcommon/controls/wzGridCore.h"
#include "wzcommon/controls/wzMenus.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace tabulix {

class TwzHint;
class TwzGridEdit;

// A grid of texts with an object (any value) beside each text.
class TStringGrid : public TCustomGrid {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget *parent = nullptr);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    QVariant Objects(int col, int row) const;
    void SetObjects(int col, int row, const QVariant &object);
    QStringList Rows(int row) const;
    QStringList Cols(int col) const;

protected:
    void DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;

    // [row][col]
    QList<QStringList> m_cells;
    QList<QList<QVariant>> m_objects;
};

enum TCellStyle { cstRegular, cstPastedFromClipboard };
enum TExtraGridOption : unsigned {
    egoFixedColShowSelected = 1u << 0,
    egoFixedRowShowSelected = 1u << 1,
    egoColAutosizing = 1u << 2,
    egoIntelliChangeRowHeights = 1u << 3
};
using TExtraGridOptions = unsigned;

// The look and content of one cell while it is drawn; one object serves
// every cell of a grid.
class TCellParams {
public:
    TFont Font;
    // Drawn in the cell, then dropped by the grid.
    std::optional<QImage> Bitmap;
    TAlignment Alignment = taLeftJustify;
    TTextLayout Layout = tlTop;
    TGridDrawState State = 0;
    TColor BackColor = clWindow;
    QString Text;
    // Left indent of the text; negative lets the picture fill the cell.
    int TextOffset = 2;
    QRect Rect;
    TCellStyle CellStyle() const { return m_cellStyle; }
    TCellNoteStyle NoteStyle = cnsNone;

private:
    friend class TwzStringGrid;
    TCellStyle m_cellStyle = cstRegular;
};

using TGetColFormatEvent = std::function<void(QObject *sender, int col, TSortStyle &style, QString &prefix,
                                              QString &suffix)>;
using TGetCellFlagEvent = std::function<void(QObject *sender, int col, int row, bool &flag)>;
using TGetCellParamsEvent = std::function<void(QObject *sender, int col, int row, TCellParams &params)>;
using TDropFilesEvent = std::function<void(QObject *sender, int x, int y, const QStringList &files)>;
using TGetCellHintEvent = std::function<void(QObject *sender, int col, int row, bool isCellNote,
                                             TCellNoteStyle noteStyle, QString &hintText)>;
using TGetPicklistEvent = std::function<void(QObject *sender, int col, int row, QStringList &pickList)>;
using TDrawPickListItemEvent = std::function<void(QObject *sender, TCanvas &canvas, const QString &itemText,
                                                  const QRect &rect, int col, int row, TOwnerDrawState state)>;
using TGetEditLimitEvent = std::function<void(QObject *sender, int &maxLength)>;
using TShowEditorEvent = std::function<void(QObject *sender, int col, int row, bool &canShow)>;
using TGetEditButtonStyleEvent = std::function<void(QObject *sender, int col, int row, TInplaceButtonStyle &style)>;
using TCanPressFixedCellEvent = std::function<void(QObject *sender, int col, int row, bool &allow)>;

// The text of a check-box value: empty stays empty; "TRUE", "T", "1" and "+"
// in any case (not trimmed) are "TRUE"; anything else is "FALSE".
QString BoolCellText(const QString &value);

class TStringGrid;
// The text of a rectangle of cells as the clipboard takes it: cells joined
// by tabs, rows ended by CR LF when there are several (see the flags for a
// single column); protected cells of a TwzStringGrid give empty fields.
QString GridRectText(TStringGrid &grid, int col1, int row1, int col2, int row2, bool commaSeparated,
                     bool noLineBreaks);
// Puts that text on the clipboard.
void CopyGridRectToClipboard(TStringGrid &grid, int col1, int row1, int col2, int row2, bool commaSeparated,
                             bool noLineBreaks);

class TwzStringGrid : public TStringGrid {
    Q_OBJECT
public:
    explicit TwzStringGrid(QWidget *parent = nullptr);
    ~TwzStringGrid() override;

    bool CellHints() const { return m_cellHints; }
    void SetCellHints(bool on) { m_cellHints = on; }
    bool Flat() const { return m_flat; }
    void SetFlat(bool on);
    bool AcceptFiles() const { return m_acceptFiles; }
    void SetAcceptFiles(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    bool AutoFit() const { return m_autoFit; }
    void SetAutoFit(bool on);
    int MinColWidth() const { return m_minColWidth; }
    void SetMinColWidth(int width) { m_minColWidth = width; }
    TColor SortMarkerColor() const { return m_sortMarkerColor; }
    void SetSortMarkerColor(TColor color);
    bool AutoSort() const { return m_autoSort; }
    void SetAutoSort(bool on) { m_autoSort = on; }
    QString EditButtonHint() const { return m_editButtonHint; }
    void SetEditButtonHint(const QString &hint) { m_editButtonHint = hint; }
    bool IgnoreObjectsOnSorting() const { return m_ignoreObjectsOnSorting; }
    void SetIgnoreObjectsOnSorting(bool on) { m_ignoreObjectsOnSorting = on; }
    int RowHeightFactor() const { return m_rowHeightFactor; }
    void SetRowHeightFactor(int factor);
    void ChangeRowHeightFactor(bool increase);
    bool SelfSizingAndMoving() const { return m_selfSizingAndMoving; }
    void SetSelfSizingAndMoving(bool on) { m_selfSizingAndMoving = on; }
    bool AllowEmptyBool() const { return m_allowEmptyBool; }
    void SetAllowEmptyBool(bool on) { m_allowEmptyBool = on; }
    TExtraGridOptions ExtraOptions() const { return m_extraOptions; }
    void SetExtraOptions(TExtraGridOptions options);
    QString MessageOver() const { return m_messageOver; }
    void SetMessageOver(const QString &message);

    const TwzGridSortItems &SortItems() const { return m_sortItems; }
    // The sort keys the markers show; the sorting itself sets them.
    void SetSortItems(const TwzGridSortItems &items);
    TSortDirection GetSortDirection(int col) const;
    int SelCount() const;
    int InitRowHeight() const { return m_initRowHeight; }

    // The highlighted block of pasted cells: columns Col .. Col + cols - 1,
    // rows firstRow .. firstRow + rows - 1; -1 counts for none.
    void SetPastedBlock(int cols, int rows, int firstRow);
    int PastedColCount() const { return m_pastedColCount; }
    int PastedRowCount() const { return m_pastedRowCount; }
    int FirstPastedRow() const { return m_firstPastedRow; }

    void InsertRow(int row);
    void DeleteRow(int row);
    void DeleteAllRows();
    void ClearRows(int rowIndex, int count);
    virtual void SwapRows(int row1, int row2);
    // Empties the texts of a rectangle of cells; without force, read-only
    // cells (and every cell of a read-only grid) keep theirs.
    virtual void ClearRect(int col1, int row1, int col2, int row2, bool force);
    void InvalidateRowOf(int row) { InvalidateRow(row); }
    // Stores the editor's text in the current cell when it was changed.
    void FlashEditorBuffer();
    bool IsEmpty() const;
    // name=value lines of the data rows whose name cell is not empty.
    void GetNameValueList(int nameCol, int valueCol, QStringList &list) const;
    void DrawCheckbox(TCanvas &canvas, const QRect &rect, const QString &value);
    QRect GetMessageOverRect();
    bool IsCellReadOnly(int col, int row);
    bool IsCellProtected(int col, int row);

    // Sorting by typed columns. The text form lists keys separated by ";",
    // each a column number with an optional word: one beginning with "desc"
    // descends. Raises EConvertError for a column that is not a number.
    void SortBy(const QString &columns);
    void SortBy(const TwzGridSortItems &sortItems);
    void Sort();
    void Unsort();
    // -1, 0 or 1 as row1's cell in the column sorts before, with or after
    // row2's.
    int CompareCells(int col, int row1, int row2);

    // Clipboard rectangles (the exchange form is text: tabs between cells,
    // CR LF after rows).
    void CopyRectToClipboard(int col1, int row1, int col2, int row2, bool commaSeparated, bool noLineBreaks);
    virtual void CutRectToClipboard(int col1, int row1, int col2, int row2, bool commaSeparated,
                                    bool noLineBreaks);
    // Fills cells from the selection's top-left cell; never grows the grid.
    virtual void PasteRect(const QString &text, int &pastedColCount, int &pastedRowCount);
    virtual void PasteRectFromClipboard(int &pastedColCount, int &pastedRowCount);
    // The window commands, routed to the open editor or to the grid.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool CanCopy() const;
    bool CanCut() const;
    bool CanPaste() const;
    // Steps a check-box cell to its next state.
    void ToggleCheckbox(int col, int row);

    // Column sizing: to the client width (frozenCols -1 keeps the fixed
    // columns), to the widest cell (a negative column: every non-fixed one),
    // every column to its widest text.
    void AdjustColumnWidths(int frozenCols);
    void AutoadjustColWidths(int col);
    void AutoSizeCols();

    // In-place editing: the editor of the grid (null before it is first
    // shown), its button style for a cell, and what its buttons do.
    TwzGridEdit *GridEditor() const;
    virtual TInplaceButtonStyle GetEditButtonStyle(int col, int row);
    virtual void DoEditButtonClick();
    virtual void DoGetPicklist(int col, int row, QStringList &pickList);
    // The editor shows a star for every character of a secret cell.
    void ApplyEditProtection(int col, int row);
    // Undoes the open editor's last change.
    void Undo();

    // The window of the last cell hint; null before the first.
    TwzHint *CellHintWindow() const { return m_hintWindow; }
    // The grid's own copy of a running resize and column move.
    int SizingIndex() const { return OwnSizingIndex(); }
    int SizingPos() const { return OwnSizingPos(); }
    int OwnMoveIndex() const { return OwnMoveFrom(); }
    int OwnMovePos() const { return OwnMoveTo(); }
    bool Tracking() const { return FixedPressFollowed(); }

    TGetColFormatEvent OnGetColFormat;
    TNotifyEvent OnEditChange;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnSelectionMove;
    TGetCellFlagEvent OnGetEditReadOnly;
    TGetCellFlagEvent OnGetEditProtected;
    TDropFilesEvent OnDropFiles;
    TGetCellParamsEvent OnGetCellParams;
    TNotifyEvent OnColumnSizeChanged;
    TNotifyEvent AfterSort;
    TGetCellHintEvent OnGetCellHint;
    TCanPressFixedCellEvent OnCanPressFixedCell;
    TNotifyEvent OnEditButtonClick;
    TGetPicklistEvent OnGetPicklist;
    TDrawPickListItemEvent OnDrawPickListItem;
    TGetEditLimitEvent OnGetEditLimit;
    TShowEditorEvent OnShowEditor;
    TGetEditButtonStyleEvent OnGetEditButtonStyle;
    TMouseEvent OnMouseDown;

protected:
    friend class TwzGridEdit;
    // The parameter object every cell is prepared in.
    TCellParams &CellParams() { return m_cellParams; }
    QLineEdit *CreateEditor() override;
    bool CanEditShow() override;
    void UpdateContents() override;
    int GetEditLimit() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The current cell's parameters as its handler gives them, for the editor.
    const TCellParams &EditorCellParams();
    // Draws the current cell, unselected, into the editor's picture strip.
    void DrawEditorStrip(TCanvas &canvas, const QRect &rect);
    // Stores the editor's text in the current cell.
    void StoreEditText(const QString &text);
    void DoSelectionChange();
    virtual void CanPressFixedCell(int col, int row, bool &allow);
    void FixedCellClick(int col, int row) override;
    void CalcSizingState(int x, int y, TGridState &state, int &index, int &sizingPos, int &sizingOfs) override;
    void PaintOver(TCanvas &canvas) override;
    // The cell hint for a viewport point; false when the grid shows none.
    bool ShowCellHint(QPoint pos);
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

    virtual void GetColFormat(int col, TSortStyle &style, QString &prefix, QString &suffix);
    virtual void DoEditChange();
    virtual void PrepareCellParams(TCanvas &canvas, int col, int row, QRect &rect, TGridDrawState &state);
    void DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void SelectionMoved(const TGridRect &oldSelection) override;
    void ColWidthsChanged() override;
    void Paint(TCanvas &canvas) override;
    void DrawSortMarker(TCanvas &canvas, int x, int y, bool ascending, bool pressed);
    void DrawCellNote(TCanvas &canvas, const QRect &rect, TCellNoteStyle style);
    void DrawFittedBitmap(TCanvas &canvas, const QRect &rect, const QImage &bitmap, bool pressed);
    void UpdateInitRowHeight();
    // The header cell tracked as pressed (set by the header-click handling).
    TGridCoord PressedCell() const { return FixedPressCell(); }
    bool CellPressed() const { return FixedPressShown(FixedPressCell().X, FixedPressCell().Y); }

    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_cellHints = false;
    bool m_flat = true;
    bool m_acceptFiles = false;
    bool m_readOnly = false;
    bool m_autoFit = false;
    int m_minColWidth = 2;
    TColor m_sortMarkerColor = clRed;
    bool m_autoSort = false;
    QString m_editButtonHint;
    bool m_ignoreObjectsOnSorting = false;
    int m_initRowHeight = 0;
    int m_rowHeightFactor = 0;
    bool m_selfSizingAndMoving = false;
    bool m_allowEmptyBool = true;
    TExtraGridOptions m_extraOptions = egoFixedColShowSelected | egoFixedRowShowSelected | egoColAutosizing;
    QString m_messageOver;
    QRect m_oldMessageOverRect;
    TwzGridSortItems m_sortItems;
    TCellParams m_cellParams;
    int m_pastedColCount = -1;
    int m_pastedRowCount = -1;
    int m_firstPastedRow = -1;
    bool m_adjustingColumnWidthsEnabled = true;
    Qt::KeyboardModifiers m_clickModifiers;
    TwzHint *m_hintWindow = nullptr;

    // The press on a check-box cell that toggles it, if any.
    bool CheckboxPress(QMouseEvent *event, const TGridCoord &cell);
    bool PasteAllowedAt(int col, int row);
};

} // namespace tabulix
