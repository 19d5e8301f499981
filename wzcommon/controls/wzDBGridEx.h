#pragma once

// The data grid of the data page and the report wizard's preview: beside the
// records it can show the current record as a two-column table of field
// names and values, which follows the current record and the selected column
// and in which values are edited, cut, pasted, copied and printed.

#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzStringGrid.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace tabulix {

class TwzDBGridEx;

// The dataset's record is being edited or inserted.
inline bool IsDataSetEditing(const TDataSet *ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// Holds the data grid, the splitter and the record view in the grid's former
// place. Whoever owns the panel owns the grid inside it.
class TwzDBGridPanel : public QWidget {
    Q_OBJECT
public:
    explicit TwzDBGridPanel(TwzDBGridEx *owner);
    ~TwzDBGridPanel() override;

    TwzDBGridEx *DBGrid() const { return m_dbGrid; }

private:
    TwzDBGridEx *m_dbGrid;
};

// The record view: field names on the left, values on the right, one row per
// column of its data grid. Cuts and pastes of value cells are written to the
// record's fields, picture fields are drawn as pictures, Escape and Insert go
// on to the data grid, and only value cells can be current.
class TwzStringDBGrid : public TwzStringGrid {
    Q_OBJECT
public:
    // With a data grid as owner the view works for that grid; without one it
    // is a plain string grid whose name column and header cannot be current.
    explicit TwzStringDBGrid(QWidget *owner = nullptr);

    TwzDBGridEx *DBGrid() const { return m_dbGrid; }
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool value) { m_showHint = value; }

    void CutRectToClipboard(int col1, int row1, int col2, int row2, bool commaSeparated,
                            bool noLineBreaks) override;
    void PasteRectFromClipboard(int &pastedColCount, int &pastedRowCount) override;
    // The grid column shown in a row; none while the data grid is closed.
    TColumn *RowColumn(int row) const;
    // The field of a row, looked up by its kept name; none for a row whose
    // column has no field.
    TField *RowField(int row) const;

    // The window of the name column's hints; none before the first.
    TwzHint *ColumnHintWindow() const { return m_columnHint; }

protected:
    void Paint(TCanvas &canvas) override;
    void DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    bool DataGridActive() const;
    // Hands a key to the data grid with its painting held back, then shows
    // the record again.
    void PassKeyToDataGrid(QKeyEvent *event);
    // The name column's hint for a viewport point; false when the string
    // grid's own hint handling is to run.
    bool ShowColumnHint(QPoint pos, bool &shown);
    // Whether a cut or pasted row is written to its field; a row without
    // one, or with a binary one, gets the noted text back instead.
    bool WriteRowValue(int row, const QString &noted);
    // Makes a row current without writing the row that was.
    void MoveRowQuietly(int row);

    TwzDBGridEx *m_dbGrid = nullptr;
    bool m_showHint = true;
    TwzHint *m_columnHint = nullptr;
    QRect m_columnHintArea;
};

// The data link of the grid with a record view: the view follows the
// dataset, and a record about to be written first takes the view's value.
class TwzGridDataLink : public TGridDataLink {
public:
    explicit TwzGridDataLink(TDBGrid *grid) : TGridDataLink(grid) {}

    void UpdateData() override;
    // Set while the link itself refreshes the view.
    bool DataSetChanging() const { return m_dataSetChanging; }

protected:
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;

private:
    bool ViewOn() const;
    void RefreshGuarded(bool colEnter);

    bool m_dataSetChanging = false;
};

class TwzDBGridEx : public TWZDBGrid {
    Q_OBJECT
public:
    explicit TwzDBGridEx(QWidget *parent = nullptr);
    ~TwzDBGridEx() override;

    bool SingleRecordView() const { return m_singleRecordView; }
    void SetSingleRecordView(bool value);
    QString FieldNameColumnCaption() const { return m_fieldNameColumnCaption; }
    void SetFieldNameColumnCaption(const QString &value);
    QString FieldValueColumnCaption() const { return m_fieldValueColumnCaption; }
    void SetFieldValueColumnCaption(const QString &value);
    TwzStringDBGrid *SingleRecordViewGrid() const { return m_stringGrid; }
    TwzDBGridPanel *GridContainer() const { return m_gridContainer; }
    TwzSplitter *Splitter() const { return m_splitter; }
    // The view's width chosen with the splitter; 0 while it sizes itself.
    int StringGridWidth() const { return m_stringGridWidth; }
    // The field name bound to each view row (row i + 1), or the column's
    // title where the column has no field; empty while the view is not
    // filled.
    const QStringList &FieldNames() const { return m_fieldNames; }

    // Builds and shows the view, or hides it.
    void UpdateSingleRecordViewStatus();
    void ApplyGridSettingsToRecordView();
    void FillRecordView();
    // The current record's values into the view; captions stay.
    void RefreshRecordValues();
    // Read-only state, current cell and values again (view on only).
    void RefreshRecordView();
    // Writes the value cell of the view's current row to its field while the
    // record is being edited; a refused value puts the field's value back
    // into the cell and raises.
    void ApplyRecordViewEdit();
    // With the view on: the whole view as tab-separated lines; else nothing.
    void CopyToClipboard();
    void PasteFromClipboard(int &pastedColCount, int &pastedRowCount) override;
    // Prints the records as a table, or with the view on the current record
    // as captions and values, on the current printer.
    void Print();
    // The grid itself or its view has the keyboard focus.
    bool Focused() const;
    bool AcquireFocus() override;
    // The view and its editor and date picker count as the grid too.
    bool OwnsFocus(const QWidget *widget) const override;

    void CornerButtonClick() override;
    void CalendarDateChanged() override;
    void ReopenKeepingLayout(const QString &sql, const QString &sortedFieldNames) override;
    void AssignColumns(const TWZDBGrid &source) override;

    // The value text of a field as the view shows it.
    QString RecordValueText(TField *field) const;
    // The field bound to a view row (1 and up); none for a field-less column.
    TField *RowField(int row) const;
    // The view is read-only for this row's value.
    bool RowReadOnly(int row) const;
    bool ViewHasFocus() const;
    // The widget is the view, its editor or the date picker it opened.
    bool InView(const QWidget *widget) const;
    bool DataSetEditing() const;

    TNotifyEvent OnRecordViewChange;

protected:
    void DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void LinkActive(bool active) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void changeEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void FlatChanged() override;

private:
    friend class TwzStringDBGrid;
    friend class TwzGridDataLink;
    void CreateRecordViewControls();
    void PlaceRecordView();
    void HideRecordView();
    bool ViewReadOnly() const;
    // Handlers of the view's events.
    void RecordViewShowEditor(int col, int row, bool &canShow);
    void RecordViewGetEditReadOnly(int col, int row, bool &readOnly);
    void RecordViewGetEditLimit(int &maxLength);
    void RecordViewGetEditButtonStyle(int col, int row, TInplaceButtonStyle &style);
    void RecordViewGetPicklist(int col, int row, QStringList &pickList);
    void RecordViewEditButtonClick();
    void RecordViewEditChange();
    void RecordViewSetEditText(int col, int row, const QString &value);
    void RecordViewSelectCell(int col, int row, bool &canSelect);
    void RecordViewGetCellParams(int col, int row, TCellParams &params);
    void RecordViewMouseDown();
    // The view's column of the field with this name; none without one.
    TColumn *ColumnOfField(const QString &fieldName) const;
    // Enters edit state, or insert state with no record.
    void StartEditing();
    // Makes the shown column of a field the grid's selected one.
    void SelectFieldColumn(const TField *field);
    // The data grid's own handling of a key the view passes on.
    void HandleDataGridKey(QKeyEvent *event);

    QPointer<TwzDBGridPanel> m_gridContainer;
    QPointer<TwzSplitter> m_splitter;
    bool m_singleRecordView = false;
    QString m_fieldNameColumnCaption;
    QString m_fieldValueColumnCaption;
    QPointer<TwzStringDBGrid> m_stringGrid;
    int m_stringGridWidth = 0;
    QStringList m_fieldNames;
    bool m_destroying = false;
    bool m_containerGoing = false;
    // Set while the view's current row moves without writing anything.
    bool m_quietSelect = false;
    bool m_movingIntoContainer = false;
    // The date picker was opened by the view, for the view's row.
    bool m_calendarInView = false;
    friend class TwzDBGridPanel;
};

} // namespace tabulix
