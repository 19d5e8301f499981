#pragma once

// The grid the program's string and data grids build on: fixed rows and
// columns, default and per-row heights and per-column widths, scrolling by
// whole cells, the current cell and the selection rectangle, border dragging,
// and a slot for an in-place editor over the current cell. Cells are drawn by
// the DrawCell hook through the program's canvas.

#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/dataexport/wzDBGridCellParams.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QRect>

#include <QLineEdit>

namespace tabulix {

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
    goFixedColClick = 1u << 15,
    goFixedRowClick = 1u << 16,
    goFixedHotTrack = 1u << 17
};
using TGridOptions = unsigned;

enum TGridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };

// What a mouse drag in the grid is doing.
enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord &) const = default;
};

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect &) const = default;
    bool contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
};

using TDrawCellEvent = std::function<void(QObject *sender, TCanvas &canvas, int col, int row, const QRect &rect,
                                          TGridDrawState state)>;
using TSelectCellEvent = std::function<void(QObject *sender, int col, int row, bool &canSelect)>;
using TSetEditEvent = std::function<void(QObject *sender, int col, int row, const QString &value)>;
using TFixedCellClickEvent = std::function<void(QObject *sender, int col, int row)>;

class TCustomGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TCustomGrid(QWidget *parent = nullptr);
    ~TCustomGrid() override;

    int ColCount() const { return int(m_colWidths.size()); }
    void SetColCount(int count);
    int RowCount() const { return int(m_rowHeights.size()); }
    void SetRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int count);
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int width);
    // Setting it gives every row that height.
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int height);
    int ColWidths(int col) const { return m_colWidths.value(col, m_defaultColWidth); }
    void SetColWidths(int col, int width);
    int RowHeights(int row) const { return m_rowHeights.value(row, m_defaultRowHeight); }
    void SetRowHeights(int row, int height);
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int width);
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions options);

    int Col() const { return m_col; }
    void SetCol(int col) { FocusCell(col, m_row, true); }
    int Row() const { return m_row; }
    void SetRow(int row) { FocusCell(m_col, row, true); }
    // Moves the current cell (through SelectCell); with moveAnchor the
    // selection collapses to it, else it spans from the anchor.
    void FocusCell(int col, int row, bool moveAnchor);
    int TopRow() const { return m_topRow; }
    void SetTopRow(int row);
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int col);
    TGridRect Selection() const;
    void SetSelection(const TGridRect &rect);
    // Rows and columns that fit wholly below and right of the fixed ones.
    int VisibleRowCount() const;
    int VisibleColCount() const;

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor color);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color);
    TGridDrawingStyle DrawingStyle() const { return m_drawingStyle; }
    void SetDrawingStyle(TGridDrawingStyle style);
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on) { m_defaultDrawing = on; }

    // The rectangle of a cell in the viewport, lines left out; empty for a
    // cell that is scrolled away.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; -1 parts outside the cells.
    TGridCoord MouseCoord(int x, int y) const;

    void MoveColumn(int fromIndex, int toIndex);
    void MoveRow(int fromIndex, int toIndex);
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);
    void InvalidateGrid();

    // In-place editing of the current cell.
    bool EditorMode() const { return m_editor && m_editor->isVisible(); }
    void SetEditorMode(bool on);
    void ShowEditor();
    void HideEditor();
    QLineEdit *InplaceEditor() const { return m_editor; }
    // True while the editor's text differs from what it was shown with.
    bool EditorModified() const;

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnSetEditText;
    TNotifyEvent OnTopLeftChanged;
    // A press and release on the same fixed cell of a clickable fixed row
    // (goFixedRowClick) or column (goFixedColClick).
    TFixedCellClickEvent OnFixedCellClick;

    TGridState GridState() const { return m_gridState; }

protected:
    // Draws one cell; the grid has filled its background already when
    // DefaultDrawing is on. The base raises OnDrawCell.
    virtual void DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state);
    // Whether the cell may become current; the base asks OnSelectCell.
    virtual bool SelectCell(int col, int row);
    virtual void SelectionMoved(const TGridRect &oldSelection);
    virtual void ColWidthsChanged() {}
    virtual void RowHeightsChanged() {}
    virtual void ColumnMoved(int /*fromIndex*/, int /*toIndex*/) {}
    virtual void RowMoved(int /*fromIndex*/, int /*toIndex*/) {}
    virtual void SizeChanged(int /*oldColCount*/, int /*oldRowCount*/) {}
    virtual void TopLeftChanged();
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString &value);
    virtual bool CanEditShow();
    // Makes the editor; the base makes a frameless line edit.
    virtual QLineEdit *CreateEditor();
    // Loads the current cell into the editor: the base sets the length limit
    // and the text and selects it all.
    virtual void UpdateContents();
    // The editor's length limit; 0 for none.
    virtual int GetEditLimit() { return 0; }
    // The editor's present text now stands in the cell.
    void EditorTextStored();
    // Called after the grid painted its cells (for marks drawn over them).
    virtual void PaintOver(TCanvas &) {}
    // Paints the whole grid; Paint of derived grids calls it first.
    virtual void Paint(TCanvas &canvas);
    // Where the editor goes for the current cell.
    virtual QRect EditorRect() const;
    // The column whose right border lies at a viewport x in the fixed rows
    // (within 2 pixels), or -1.
    int ColumnBorderAt(int x, int y) const;
    // A running column resize, from the mouse.
    bool Sizing() const { return m_sizingCol >= 0; }
    // What a press at a viewport point would start: gsColSizing with the
    // column, the border's x and its distance from the point, or gsNormal.
    // The base finds the column borders within the fixed rows.
    virtual void CalcSizingState(int x, int y, TGridState &state, int &index, int &sizingPos, int &sizingOfs);
    // A fixed cell was clicked; the base raises OnFixedCellClick.
    virtual void FixedCellClick(int col, int row);
    // The column being moved by a header drag and where it would go.
    int MoveIndex() const { return m_moveIndex; }
    int MovePos() const { return m_movePos; }

    // --- a press on a fixed-row cell followed until its release, and the
    // grid's own dotted sizing line and move marker, drawn over the cells
    // while a border or a column is dragged
    void StartFixedPress(const TGridCoord &cell, int x, int y);
    // The followed cell looks pressed while the mouse is over it.
    void TrackFixedPress(int x, int y);
    void StopFixedPress();
    bool FixedPressFollowed() const { return m_press.followed; }
    TGridCoord FixedPressCell() const { return m_press.cell; }
    // The cell looks pressed now.
    bool FixedPressShown(int col, int row) const
    {
        return m_press.followed && m_press.shown && m_press.cell == TGridCoord{col, row};
    }
    // A followed press dragged more than 3 pixels sideways within its cell
    // (canDrag decides whether that cell may be dragged) becomes a column
    // move, started through the grid's own press handling; true when that
    // move shows the own move marker.
    bool FixedPressToColumnDrag(QMouseEvent *event, bool canDrag, bool ownLines,
                                const std::function<void(QMouseEvent *)> &press);
    // A resize from a border at sizingPos; the line follows the mouse at
    // sizingOfs from it.
    void StartOwnSizing(int index, int sizingPos, int sizingOfs);
    void StartOwnMove(int col);
    // Moves the own line or marker with the mouse.
    void FollowOwnLines(QMouseEvent *event);
    // After the release of a drag in the given state.
    void EndOwnLines(TGridState state);
    // Draws the running line or marker; the sizing line ends at bottom.
    void PaintOwnLines(TCanvas &canvas, int bottom);
    int OwnSizingIndex() const { return m_own.sizingIndex; }
    int OwnSizingPos() const { return m_own.sizingPos; }
    int OwnMoveFrom() const { return m_own.moveIndex; }
    int OwnMoveTo() const { return m_own.movePos; }

    void paintViewport(QPaintEvent *event);
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // The left edge of a column and the top of a row in the viewport, -1
    // when scrolled away before it; for one beyond the viewport's far edge,
    // some place beyond it.
    int ColumnLeft(int col) const;
    int RowTop(int row) const;
    int FixedWidth() const;
    int FixedHeight() const;
    int LineWidth(bool fixed, bool vertical) const;
    void UpdateScrollBars();
    void ClampTopLeft();
    // Scrolls so that the cell is wholly visible.
    void MakeVisible(int col, int row);

    // Stores the editor's text through SetEditText when it was changed.
    void commitEditor();

private:
    void paintLines(TCanvas &canvas, int col, int row, const QRect &cell);

    QList<int> m_colWidths;
    QList<int> m_rowHeights;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    TGridOptions m_options = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    int m_col = 1;
    int m_row = 1;
    int m_anchorCol = 1;
    int m_anchorRow = 1;
    int m_topRow = 1;
    int m_leftCol = 1;
    TColor m_color = clWindow;
    TColor m_fixedColor = clBtnFace;
    TColor m_fontColor = clWindowText;
    TGridDrawingStyle m_drawingStyle = gdsThemed;
    bool m_defaultDrawing = true;
    bool m_updatingScrollBars = false;
    QLineEdit *m_editor = nullptr;
    QString m_editorOriginal;
    int m_sizingCol = -1;
    TGridState m_gridState = gsNormal;
    int m_moveIndex = -1;
    int m_movePos = -1;
    TGridCoord m_fixedPress{-1, -1};
    struct {
        TGridCoord cell{-1, -1};
        bool shown = false;
        bool followed = false;
        int oldX = 0;
        int oldY = 0;
    } m_press;
    struct {
        int sizingIndex = -1;
        int sizingPos = 0;
        int sizingOfs = 0;
        int moveIndex = -1;
        int movePos = -1;
    } m_own;
    int m_sizingStartX = 0;
    int m_sizingStartWidth = 0;
    bool m_selecting = false;
};

} // namespace tabulix
