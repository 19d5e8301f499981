#pragma once

// The data grid the program's own data grid builds on: a grid over the
// records of a dataset, reached through a data source. It keeps the column
// collection (one column per field by default, or columns its owner made),
// the title row and the indicator column, a window of records as tall as the
// grid (the data link's buffer), and moves the dataset as the current row
// moves.

#include "platform/data/DataSet.h"
#include "wzcommon/controls/wzGridCore.h"
#include "wzcommon/controls/wzSelectedRowKeys.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace tabulix {

class TDBGrid;

enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
    dgTitleClick = 1u << 13,
    dgTitleHotTrack = 1u << 14
};
using TDBGridOptions = unsigned;

inline constexpr TDBGridOptions defaultDBGridOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize
    | dgColLines | dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit | dgTitleClick | dgTitleHotTrack;

// The title cell of a column. A value not set follows the grid (font, colour)
// or the column (caption: the field name).
class TColumnTitle {
public:
    explicit TColumnTitle(class TColumn *column) : m_column(column) {}
    QString Caption() const;
    void SetCaption(const QString &caption);
    TFont Font() const;
    void SetFont(const TFont &font);
    TColor Color() const;
    void SetColor(TColor color);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);

private:
    TColumn *m_column;
    std::optional<QString> m_caption;
    std::optional<TFont> m_font;
    std::optional<TColor> m_color;
    TAlignment m_alignment = taLeftJustify;
};

// Whether a column's editor carries a button: by its pick list, always an
// ellipsis, or never.
enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

// One column of a data grid: the field it shows and how it looks. Font,
// colour, alignment and width follow the grid and the field until set.
class TColumn {
public:
    explicit TColumn(TDBGrid *grid);
    TColumn(const TColumn &) = delete;
    TColumn &operator=(const TColumn &) = delete;

    TDBGrid *Grid() const { return m_grid; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The field of the grid's dataset with that name; none while closed.
    TField *Field() const;
    TColumnTitle &Title() { return m_title; }
    const TColumnTitle &Title() const { return m_title; }
    TFont Font() const;
    void SetFont(const TFont &font);
    TColor Color() const;
    void SetColor(TColor color);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    int Width() const;
    void SetWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // Shown in the grid: visible.
    bool Showing() const { return m_visible; }
    // Its index in the grid's column collection.
    int Index() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    TColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TColumnButtonStyle style) { m_buttonStyle = style; }
    // The values the editor's drop-down list offers.
    QStringList PickList() const { return m_pickList; }
    void SetPickList(const QStringList &items) { m_pickList = items; }
    int DropDownRows() const { return m_dropDownRows; }
    void SetDropDownRows(int rows) { m_dropDownRows = std::max(1, rows); }

private:
    friend class TDBGrid;
    TDBGrid *m_grid;
    bool m_readOnly = false;
    TColumnButtonStyle m_buttonStyle = TColumnButtonStyle::cbsAuto;
    QStringList m_pickList;
    int m_dropDownRows = 7;
    QString m_fieldName;
    TColumnTitle m_title;
    std::optional<TFont> m_font;
    std::optional<TColor> m_color;
    std::optional<TAlignment> m_alignment;
    std::optional<int> m_width;
    bool m_visible = true;
};

enum TDBGridColumnsState { csDefault, csCustomized };

// Raised after the grid drew a data cell: its rectangle, data column (from 0),
// column and state.
using TDrawColumnCellEvent = std::function<void(QObject *sender, TCanvas &canvas, const QRect &rect, int dataCol,
                                                TColumn *column, TGridDrawState state)>;

// Keeps the grid told of every change of its records: the window of records
// follows the visible rows, and scrolling moves the current row.
class TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TDBGrid *grid);

    TDBGrid *Grid() const { return m_grid; }
    // What the grid still holds in its editor goes to the record.
    void UpdateData() override;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(TField *field) override;
    void EditingChanged() override;
    void LayoutChanged() override;

private:
    TDBGrid *m_grid;
};

// Makes the fields read another record of a link's window for as long as it
// lives; the link's active record comes back afterwards.
class TActiveRecordScope {
public:
    TActiveRecordScope(TDataLink &link, int index)
        : m_link(link)
        , m_old(link.ActiveRecord())
    {
        m_link.SetActiveRecord(index);
    }
    explicit TActiveRecordScope(TDataLink &link) : TActiveRecordScope(link, link.ActiveRecord()) {}
    ~TActiveRecordScope() { m_link.SetActiveRecord(m_old); }
    TActiveRecordScope(const TActiveRecordScope &) = delete;
    TActiveRecordScope &operator=(const TActiveRecordScope &) = delete;

private:
    TDataLink &m_link;
    int m_old;
};

class TDBGrid : public TCustomGrid {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const { return m_dataLink->DataSource(); }
    void SetDataSource(TDataSource *source);
    TGridDataLink &DataLink() { return *m_dataLink; }
    const TGridDataLink &DataLink() const { return *m_dataLink; }
    // The dataset behind the data source; none without one.
    TDataSet *DataSet() const { return m_dataLink->DataSet(); }

    TDBGridOptions DBOptions() const { return m_dbOptions; }
    void SetDBOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }

    // The grid's text font and the title row's font.
    TFont Font() const;
    void SetFont(const TFont &font);
    TFont TitleFont() const { return m_titleFont; }
    void SetTitleFont(const TFont &font);

    // --- columns
    int ColumnCount() const { return int(m_columns.size()); }
    TColumn *Columns(int index) const;
    // A column of the owner's own: the collection stops following the fields.
    TColumn *AddColumn();
    void RemoveColumn(int index);
    void ClearColumns();
    // Moves a column to another place in the collection.
    void MoveColumnTo(int fromIndex, int toIndex);
    TDBGridColumnsState ColumnsState() const { return m_columnsState; }
    // The collection stops following the fields, keeping its columns.
    void KeepColumns() { m_columnsState = csCustomized; }
    // Back to one column per field of the open dataset.
    void RebuildDefaultColumns();
    // The column whose field is the selected (current) column's; none outside.
    TColumn *SelectedColumn() const;
    TField *SelectedField() const;
    int SelectedIndex() const;
    void SetSelectedIndex(int index);

    // 1 with titles or the indicator, else 0.
    int TitleOffset() const { return (m_dbOptions & dgTitles) ? 1 : 0; }
    int IndicatorOffset() const { return (m_dbOptions & dgIndicator) ? 1 : 0; }
    // The grid column of a collection column, -1 when not showing; and back.
    int GridColumnOf(int columnIndex) const;
    int ColumnIndexAt(int gridCol) const;

    // Whether the grid's highlight rule marks a cell: selected cells (not the
    // focused one unless focus-selected), rows of a row selection.
    bool HighlightCell(int col, int row, const QString &value, TGridDrawState state) const;

    // Moves to the window's record shown at a grid row.
    void SetActiveRecordOfRow(int row);

    // --- rows selected in a multi-select grid, kept as bookmarks in the
    // dataset's order
    QList<TBookmark> SelectedRows() const;
    int SelectedRowCount() const { return m_selectedRows.Size(); }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool on);
    void ClearSelectedRows();
    // Moves the dataset to each selected row still there, in that order,
    // and calls visit there until it answers false; false when no row is
    // selected.
    bool VisitSelectedRows(const std::function<bool()> &visit);

    TDrawColumnCellEvent OnDrawColumnCell;
    // The current cell moved into another column.
    TNotifyEvent OnColEnter;

    // Rebuilds rows and columns from the dataset and the window size.
    virtual void LayoutChanged();
    // A column was added, removed or changed.
    void ColumnsChanged();

protected:
    friend class TGridDataLink;
    friend class TColumn;
    friend class TColumnTitle;

    // Puts a link of a derived grid in place of the grid's own; the data
    // source goes over to it.
    void SetDataLink(std::unique_ptr<TGridDataLink> link);
    // Makes room for this many selected rows at once.
    void ReserveSelectedRows(int count) { m_selectedRows.Reserve(count); }
    // Selects or unselects the current row without repainting it; true
    // when that changed the selection.
    bool MarkCurrentRowSelected(bool on);
    // Writes the open editor's text to its field.
    virtual void UpdateData();
    virtual void LinkActive(bool active);
    virtual void DataChanged();
    virtual void Scroll(int distance);
    virtual void RecordChanged(TField *field);
    virtual void EditingChanged();

    bool SelectCell(int col, int row) override;
    void SelectionMoved(const TGridRect &oldSelection) override;
    void ColWidthsChanged() override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    bool CanEditShow() override;

    // The height of data rows, and how many of them fit.
    virtual int DataRowHeight() const;
    int RowsThatFit() const;
    // Moves the data cursor by a distance; a failure reaches the handler.
    void MoveDataSet(const std::function<void(TDataSet &)> &move);
    void SyncCurrentRow();
    void UpdateDataScrollBar();

    TFont m_titleFont;

private:
    void ScrollBarAction(int action);

    std::unique_ptr<TGridDataLink> m_dataLink;
    // Each selected row's bookmark key with its place in the dataset when
    // it was selected, which orders the list.
    TSelectedRowKeys m_selectedRows;
    TDBGridOptions m_dbOptions = defaultDBGridOptions;
    bool m_readOnly = false;
    std::vector<std::unique_ptr<TColumn>> m_columns;
    TDBGridColumnsState m_columnsState = csDefault;
    QList<int> m_shownColumns; // collection index of each data grid column
    bool m_layingOut = false;
    bool m_syncing = false;
    bool m_updatingScroll = false;
    int m_enteredCol = -1;
};

} // namespace tabulix
