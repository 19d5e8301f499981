#pragma once

// The object inspector: a tool window of the designer with a two-column
// grid of property captions and values for the current selection (the
// report, its data source, its page, one object or several). The window
// owns the row layout, the editors and the drawing; the designer window
// reads and writes the values by each row's property id. A row's key
// carries its help topic and id ("help-topic/id", a group header
// "help-topic|+n/id").

#include <QPointer>

#include "app/designer/DesignerToolWindow.h"
#include "app/designer/RepProperties.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tabulix {

class TCanvas;
class TCellParams;
class TDockGrip;
class IDesignerInspectorHost;
class TWZCombo;
class TwzSoftButton;
class TwzStringGridEx;

// What an entry of the object list stands for, and the roles of its data:
// the entry and the display position of its band.
enum class TObjectListEntry : quint8 { FixedNode, Band, BandObject, PageObject };
inline constexpr int ObjectListEntryRole = Qt::UserRole;
inline constexpr int ObjectListPositionRole = Qt::UserRole + 1;

class TInspFrm : public TDesignerToolWindow {
    Q_OBJECT
public:
    // Shown over the window, which hosts the inspector's steps.
    TInspFrm(QWidget *window, IDesignerInspectorHost &host);
    ~TInspFrm() override;

    // Rebuilds every row for the selected node's kind (several selected
    // objects show what they share) and reads their values.
    void SetGridRows(TDesignKind NodeKind);

    // The property of a row; None for a row without one.
    TPropertyId RowId(int row) const;
    QString RowKey(int row) const;
    // The row shows a check box that a click or the space bar toggles.
    bool IsCheckBoxRow(int row) const;
    // A band's row applies to the band of an index.
    static bool AppliesToBand(const TPropertyEntry &Info, int BandIndex);

    // The check-box picture of a yes/no row: 13 x 13, 5 pixels from the
    // cell's left, its top 6 pixels above the cell's middle.
    static QRect CheckBoxRect(const QRect &cell);
    // Our check-box pictures: 11 checked, 14 unchecked, 19 and 20 the same
    // under the pointer.
    static QImage CheckBoxPicture(int index);

    // The ellipsis editor of the current row.
    void GridEllipsisClick();
    // The value cell's text offset (Data offset or by the row's kind).
    int ValueTextOffset(int row) const;

    // The caption column's width that shows every caption of the property
    // table whole in the grid's font, and the window's width that shows
    // that column beside a value column of a usable width.
    int CaptionColumnWidth() const;
    int OpeningWidth() const;

    TwzStringGridEx *Grid = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Image1 = nullptr;
    // Multiple selections hide the list and show their name and count here.
    QLabel *SelectionLabel = nullptr;
    TWZCombo *ObjectCombo = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *FormBtn = nullptr;
    TwzSoftButton *HelpBtn = nullptr;
    QCheckBox *OffsetCheck = nullptr;
    // The group rows shown expanded, and the kinds of the selection the
    // rows were built for.
    bool MarginsExpanded = false;
    bool FrameExpanded = false;
    bool FontExpanded = false;
    bool HiFontExpanded = false;
    bool BrushExpanded = false;
    bool PenExpanded = false;
    bool OnlyTextObjects = false;
    bool OnlyBandObjects = false;
    bool OnlyShapeObjects = false;

    // The designer's collaborators.
    std::function<void(const QString &topic)> OnHelp;
    // The report tree dropped on the inspector at a side.
    std::function<void(QWidget *source, int side)> OnDockTree;

    // The side of the inspector that a drop at a point in its client area
    // gives: left, right, top or bottom fifth, otherwise the client.
    static int DropSide(const QSize &client, QPoint pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void GridGetEditButtonStyle(int col, int row, int &style);
    void GridGetPicklist(int row, QStringList &list);
    bool GridGetEditReadOnly(int row) const;
    int GridGetEditLimit(int row) const;
    bool GridKeyPress(int row, QChar ch) const;
    void GridGetCellParams(int col, int row, TCellParams &params);
    void GridDrawCell(TCanvas &canvas, int col, int row, const QRect &rect);
    void GridDrawPickListItem(TCanvas &canvas, const QString &text, const QRect &rect, int row);
    void GridMouseUp(QPoint pos);
    void GridMouseMove(QPoint pos);
    bool GridKeyDown(int key);
    void ToggleYesNo(int row);
    void ExpandCollapse(int row, bool expanded);
    void Rebuild();
    void FitColumns();
    int UsableValueWidth() const;
    void ApplyEdited(int row, const QString &text);
    void ObjectComboDrawItem(QPainter &painter, const QRect &rect, int index, bool selected, bool inEdit);
    void EllipsisColor(int row);
    void EllipsisFont(int row);
    void EllipsisExpression(int row, bool printScript);
    void EllipsisText(int row);
    void EllipsisPicture(int row);
    void EllipsisVariables(int row);
    class TWZPrintable *SelectedObject() const;

    // The window the dialogs open over, and what the inspector uses of it.
    QWidget *FWindow;
    IDesignerInspectorHost &FHost;
    bool FBuilding = false;
    QPoint FMousePos{-1, -1};
    QPointer<QWidget> FFilteredEditor;
};

} // namespace tabulix
