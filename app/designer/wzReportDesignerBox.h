#pragma once

// The designer surface: one page of a report template at screen resolution,
// its bands in display order, their objects, the page-level objects, the dot
// grid, the selection marks and the feedback of the running mouse action.
// The surface keeps no copy of the report: it reads the objects' pixels when
// it paints, and every change goes through the objects' undoable setters.
//
// The viewport is the paint box: it is never moved, the page is painted
// shifted by the scroll offsets instead.

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include "app/designer/DesignKinds.h"
#include "app/designer/SurfaceSelection.h"

#include <array>
#include <functional>

namespace tabulix {

class TCanvas;
class TComponent;
class TSurfaceHint;
class TWZBand;
class TWZPrintable;
class TWZReport;
class TwzReportDesignerBox;

enum TDesignArea {
    darAll,
    darSelection,
    darMoving,
    darResizing,
    darColResizing,
    darBandResizing,
    darColMoving,
    darMouseSelection,
    darSizingAndLocatingComparingMarkers
};

enum TDesignerActionType { datAdding, datResizing, datColResizing, datMoving, datColMoving };

// The paint box: the viewport of the designer box, which paints it and
// takes its mouse input.
class TwzReportPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TwzReportPaintBox(QWidget *parent = nullptr);
};

class TwzReportDesignerBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TwzReportDesignerBox(QWidget *parent = nullptr);
    ~TwzReportDesignerBox() override;

    TwzReportPaintBox *PaintBox() const { return FPaintBox; }

    // Files dropped from the desktop reach OnDropFiles.
    bool AcceptFiles() const { return FAcceptFiles; }
    void SetAcceptFiles(bool value);

    TWZReport *Report() const { return FReport; }
    void SetReport(TWZReport *value);
    bool CanUndo() const;
    bool CanRedo() const;

    // The selection in selection order; the last entry is the current object.
    // Objects freed elsewhere have already left it.
    QList<TWZPrintable *> SelectedObjects() const;
    TWZPrintable *SelectedObject() const;
    bool Selecting() const { return FSelecting; }
    // The kind of the current object, and whether it stands on the page.
    TSelectionKind SelectType() const { return FSelectType; }
    int BandIndex() const { return FBandIndex; }
    int CompIndex() const { return FCompIndex; }

    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    void SetPageWidth(int value);
    void SetPageHeight(int value);
    int ScrollCoef() const { return FScrollCoef; }
    void SetScrollCoef(int value) { FScrollCoef = qMax(1, value); }

    QStringList SpecialHints;
    // Whether the surface names the object under the pointer in a hint.
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    TSurfaceHint &Hint() const { return *FHint; }
    QStringList BandNames;
    QStringList ObjectTypeNames;

    bool Adding() const { return FAdding; }
    // A move or resize by the mouse is under way.
    bool ActionRunning() const { return FResizing || FMoving || FColResizing || FColMoving; }
    void SetAdding(bool value) { FAdding = value; }
    // The kind of object the next click places.
    TDesignKind AddType() const { return FAddType; }
    void SetAddType(TDesignKind value) { FAddType = value; }

    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool value);
    bool InvertSelectionPoints() const { return FInvertSelectionPoints; }
    void SetInvertSelectionPoints(bool value);
    int GridSize() const { return FGridSize; }
    void SetGridSize(int value);

    // Geometry in client coordinates of the paint box.
    int OffsetX() const;
    int OffsetY() const;
    // The band's rectangle; empty at the band's place when it is hidden.
    QRect BandRectOnScreen(int bandIndex) const;
    // An object's rectangle: at its band's position, or at its page
    // position for a page-level object; the band's own for a band.
    QRect ItemRect(const TWZPrintable *item) const;
    // Where a band is hit: its rectangle across the printable width.
    QRect BandArea(int bandIndex) const;
    // The right and bottom ends of the printable area.
    int PrintableRight() const;
    int PrintableBottom() const;
    // The part of the client area that shows the page.
    QRect PaintBoxRect() const;
    QRect SelectRect() const { return FSelectRect; }
    // The four guide lines: left, right, top, bottom.
    std::array<QRect, 4> SizingLines() const
    {
        return {FLeftSizingLine, FRightSizingLine, FTopSizingLine, FBottomSizingLine};
    }
    // The rectangles that RedrawArea invalidates for an area.
    QList<QRect> AreaRects(TDesignArea Area) const;

    void RedrawArea(TDesignArea Area);
    // Invalidates an object with its selection marks.
    void RedrawObject(const TWZPrintable *Obj);
    void UpdateSelectRect();
    void UpdateView();
    bool ScrollInView();
    bool SelectedObjectNotInView() const;
    QString GetBandName(int Index) const;
    QString ObjectStrType(const TComponent *Component) const;
    QString GetObjectName(const TComponent *Component) const;

    // Selection.
    void SelectReportObject(TWZPrintable *Obj, bool AddToSelection);
    void SelectReport();
    void SelectDataSource();
    void SelectPage(bool LeftMargin, bool RightMargin, bool TopMargin, bool BottomMargin);
    void SelectAllBands();
    void SelectAll();
    void DeSelectAll();
    bool IsObjectSelected(const TWZPrintable *Obj) const;
    // The selection as it stands, with its count of changes.
    const TSurfaceSelection &Selection() const { return FSelectedObjects; }
    void AddObjectToSelection(TWZPrintable *Obj);
    void RemoveObjectFromSelection(const TWZPrintable *Obj);
    // Empties the report and its selection and shows it from the top.
    void ClearAll();
    bool InAction(TDesignerActionType &ActionType) const;
    void Cancel();

    // The selection kind of an item.
    static TSelectionKind SelectTypeOf(const TWZPrintable *Obj) { return SelectionKindOf(Obj); }
    // The item under a client point: page-level objects first, then each
    // visible band's objects and the band; null when none.
    TWZPrintable *ItemAt(QPoint P) const;
    // Walks what can be seen in hit-test order: page-level objects, then
    // for each visible band its objects and the band itself, topmost first.
    // Each item comes with its visible rectangle (an object's clipped to the
    // page or its band); a visitor that returns true ends the walk.
    using VisibleItemVisitor = std::function<bool(TWZPrintable *item, const QRect &visible, bool isBand)>;
    void VisitVisibleItems(const VisibleItemVisitor &visit) const;

    // Events.
    std::function<void(QObject *Sender)> BeforeChangeSelection;
    std::function<void(QObject *Sender, TWZPrintable *Obj, const QString &ObjName)> OnDefaultAction;
    std::function<void(QObject *Sender, bool NeedUpdateSelection)> OnMoveResizeActionEnd;
    std::function<void(QObject *Sender, TWZPrintable *Obj, bool AddToSelection, bool IsDataSource, bool IsPage,
                       bool LeftMargin, bool RightMargin, bool TopMargin, bool BottomMargin)>
        OnSelectObject;
    // Local files dropped at a client point.
    std::function<void(QObject *Sender, int X, int Y, const QStringList &AFiles)> OnDropFiles;
    // The host's key event; runs before the surface's own handling.
    std::function<void(QObject *Sender, QKeyEvent *Event)> OnKeyDown;
    // The pop-up menu at a client point.
    std::function<void(QObject *Sender, QPoint P)> OnPopup;

    // New objects, the clipboard and undo.
    // Places an object of the armed kind on a band (by its index) or the
    // page (-1) at a point inside it, then presses again at the client
    // point so that the new object can be dragged at once.
    void PlaceNewObject(TComponent *Parent, int ParentBandIndex, QPoint Pos, QPoint ClientPoint,
                        Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Shift = Qt::NoModifier);
    void CopySelection();
    void CutSelection();
    void DeleteSelection();
    void Paste();
    bool ClipboardHasObject();
    QString GetSelectedAsString() const;
    void Undo();
    void Redo();
    // Re-creates the report in a style: 0 Modern, 1 Classic, 2 Elegant,
    // 3 Shadowed, 4 Rounded, 5 Grayed. Holding Ctrl enlarges by 1.4.
    void RecreateReportBySchema(int Schema);
    // Waits between the tries of a busy clipboard; sleeps unless replaced.
    std::function<void(int Milliseconds)> ClipboardRetryWait;

    // Column gestures: per band index, the column member of the dragged
    // column (-1 none) and the target or resized column's members.
    const std::array<int, 13> &MoveIndexes() const { return FMoveIndexes; }
    const std::array<int, 13> &ResizeIndexes() const { return FResizeIndexes; }
    QRect MoveRect() const { return FMoveRect; }
    void UpdateMoveRect();

    std::function<void(QObject *Sender)> BeforeAddingObject;
    std::function<void(QObject *Sender)> AfterAddingObject;
    // After one object was deleted: the object after it in its band or on
    // the page, none when it was the last.
    std::function<void(QObject *Sender, TWZPrintable *Next)> OnDeleteSelection;

    // Paints the page into an image the size of the client area; the
    // viewport shows it. Public for the benchmarks.
    void PaintTo(QImage &image, const QRect &area);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint P, bool DoubleClick);
    void MouseMove(QPoint P);
    void MouseUp();
    void KeyDown(QKeyEvent *event);
    void HoverTest(QPoint P);
    bool ToolTip(QPoint P);
    void PurgeSelection();
    // Clears the selection for the report, the data source or the page.
    void SelectNoObject(bool IsDataSource, bool IsPage, bool LeftMargin, bool RightMargin, bool TopMargin,
                        bool BottomMargin);
    void UpdateScrollRanges();
    void SetSelectionKind(TWZPrintable *Obj);
    int Step() const { return FF12Down ? 1 : FGridSize; }
    void ResetSteps(QPoint P);
    void StartMove(QPoint P, const QRect &clip);
    // The rectangle of the current object with the running action's deltas.
    QRect ProspectiveRect() const;
    QRect ResizedRect(const QRect &r) const;
    bool FindSizingLines(const TWZPrintable *Obj, const QRect &P);
    void ClearSizingLines();
    void ShowSizingLines();
    void EndResize();
    void EndMove();
    void EndMouseSelection();
    void KeyMoveResize(int key, Qt::KeyboardModifiers mods);
    bool IsColumnBandObject(const TWZPrintable *Obj) const;
    void SwitchColumnsOff();
    void FireChange(int commands);
    void ScrollBy(QScrollBar *bar, int delta);
    QRect ClampRect() const { return FClipRect; }

    enum class SelectionAction { Copy, Cut, Delete };
    void CopyCutDelete(SelectionAction Mode);

    // Column gestures.
    bool StartColumnResize(QPoint P, Qt::KeyboardModifiers Shift);
    void TrackColumnResize(QPoint P);
    void EndColumnResize();
    bool StartColumnMove(TWZPrintable *Obj, QPoint P, Qt::KeyboardModifiers Shift);
    void TrackColumnMove(QPoint P);
    void EndColumnMove();
    int ColumnMember(int bandIndex, const TWZPrintable *like) const;
    void DrawColumnFeedback(TCanvas &canvas);

    void DrawSelectionMarks(TCanvas &canvas, const QRect &R, bool current, bool single);
    void DrawSizingLines(TCanvas &canvas);

    TwzReportPaintBox *FPaintBox;
    QPointer<TWZReport> FReport;
    bool FAcceptFiles = false;
    int FPageWidth = 0;
    int FPageHeight = 0;
    bool FResizing = false;
    bool FColResizing = false;
    bool FMoving = false;
    bool FColMoving = false;
    bool FSelecting = false;
    bool FMouseSelecting = false;
    bool FAdding = false;
    int FScrollCoef = 1;
    int FX = -1, FY = -1;
    int FPrevX = -1, FPrevY = -1;
    int FDeltaX = 0, FDeltaY = 0;
    int FPrevDeltaY = 0;
    int FResizeDirection = 0;
    QRect FSelectRect;
    QRect FMoveRect;
    QRect FMouseRect;
    QPoint FMouseStart;
    QRect FLeftSizingLine, FRightSizingLine, FTopSizingLine, FBottomSizingLine;
    TSelectionKind FSelectType;
    TDesignKind FAddType = TDesignKind::None;
    int FBandIndex = -1;
    int FCompIndex = -1;
    bool FShowGrid = false;
    bool FInvertSelectionPoints = false;
    int FGridSize = 8;
    int FSpecialHintCount = 0;
    bool FShowHint = true;
    TSurfaceHint *FHint;
    TSurfaceSelection FSelectedObjects;
    QPointer<TComponent> FDeletedOwner;
    std::array<int, 13> FMoveIndexes;
    std::array<int, 13> FResizeIndexes;

    // Where the pointer may go during the running action (client
    // coordinates); the pointer's position is clamped to it.
    QRect FClipRect;
    bool FF12Down = false;
    Qt::KeyboardModifiers FShiftState;
    bool FSizeCursor = false;
};

} // namespace tabulix
