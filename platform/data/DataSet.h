#pragma once

// The dataset model: a bidirectional cursor over records with bookmarks,
// client-side filtering and sorting, editing and data links. Records are kept
// in memory once fetched; a subclass supplies field definitions, delivers
// records on demand and writes changes back.

#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/data/RowStore.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace tabulix {

class TDataLink;
class TDataSet;
class TDataSource;
class TFilterExpression;

// Where a fetch puts the records it reads: into the dataset's own rows, in
// field order.
class TFetchedRows {
public:
    // A new record of the dataset's field count to fill. It may still hold
    // the values of the record filled before, so that their room is used
    // again: the filler sets every value.
    QVariant *AppendRow();
    void AppendRow(QVariantList values);
    // Takes back the record appended last, when no record came to fill it.
    void DropLastRow();
    int Count() const;

private:
    friend class TDataSet;
    explicit TFetchedRows(TDataSet &dataSet);
    // Stores the record AppendRow() handed out, in the field types' form.
    void Commit();
    void Store(QVariant *values);
    TDataSet &m_dataSet;
    int m_first;
    bool m_pending = false;
    // The fields' types and the QMetaType ids their values are stored as.
    std::vector<TFieldType> m_types;
    std::vector<int> m_storedIds;
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = int;

// Identifies one record for as long as the dataset stays open.
using TBookmark = QByteArray;

using TDataSetNotifyEvent = std::function<void(class TDataSet *)>;

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    // --- opening and closing
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool value);
    TDataSetState State() const { return m_state; }

    // Forward-only reading for one pass from the first record to the last:
    // records behind the current one are let go whenever more are read, so
    // memory does not grow with the number of rows. Going back (Prior, or
    // First after the first record was left) raises EDatabaseError; sorting
    // and RecordCount still read every row. Set while the dataset is closed.
    bool UniDirectional() const { return m_uniDirectional; }
    void SetUniDirectional(bool value);
    // Forward-only, the records kept behind the current one, so that Prior
    // (or MoveBy) may step back as far; 0 by default.
    int LookBack() const { return m_lookBack; }
    void SetLookBack(int records);

    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeClose;
    TDataSetNotifyEvent AfterClose;

    // --- fields; the definitions are known once the dataset is open (or after
    // FieldDefsUpdate), before any record is read.
    const TFieldDefs &FieldDefs() const { return m_fieldDefs; }
    void FieldDefsUpdate();
    int FieldCount() const { return int(m_fields.size()); }
    TField *Fields(int index) const;
    TField *FindField(const QString &name) const;
    TField *FieldByName(const QString &name) const; // raises for an unknown name
    QStringList FieldNames() const;
    // Changes whenever the fields are made anew (each Open), and is never
    // the same for two sets of fields in the process: a TField pointer kept
    // with it is valid while it stays.
    quint64 FieldsGeneration() const { return m_fieldsGeneration; }

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // the distance actually moved
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty();
    int RecordCount(); // fetches every record
    int RecNo() const; // 1-based; 0 with no current record
    void SetRecNo(int value);

    // --- bookmarks
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);
    bool BookmarkValid(const TBookmark &bookmark) const;
    // <0, 0, >0 by position in the current order; an empty bookmark sorts first.
    int CompareBookmarks(const TBookmark &a, const TBookmark &b);
    void FreeBookmark(TBookmark &bookmark) { bookmark.clear(); }
    // A bookmark as a number, for those that keep a great many of them (a
    // grid's selected rows) without a byte array each: the current record's
    // (-1 with none), the bookmark a number stands for, and a move to its
    // record that answers false, without moving, when the record is gone.
    int BookmarkKey() const { return Active() ? CurrentRowId() : -1; }
    TBookmark BookmarkOfKey(int key) const;
    bool GotoBookmarkKey(int key);

    // Moves to the first record whose key fields (";"-separated) equal the
    // values (one value, or a QVariantList for several fields).
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = 0);

    // Reads the records again (posting an edit first) and stays on the same
    // record, found by its key fields, else on the same position.
    void Refresh();

    // --- data links
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- filter and client sort
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString &text);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool value);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions value);
    // "a;b": ascending by a, then b.
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &value);
    // "a, b DESC": the sort of an ORDER BY list of field names.
    QString Sort() const { return m_sortText; }
    void SetSort(const QString &value);

    // --- editing
    virtual bool CanModify() const;
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // --- for fields and data links
    QVariant FieldValue(int fieldIndex) const;
    // The same without a copy; valid until the dataset moves or changes.
    const QVariant &FieldValueRef(int fieldIndex) const
    {
        // The common case here, as it is read for every cell: the current
        // record, read while browsing, its value already taken from the rows.
        if (m_shownPosition < 0 && m_state == dsBrowse && m_cur >= 0 && m_cur < m_view.size()
            && m_view.at(m_cur) == m_cacheRow && size_t(fieldIndex) < m_cacheStamp.size()
            && m_cacheStamp[size_t(fieldIndex)] == m_cacheGeneration)
            return m_cache[size_t(fieldIndex)];
        return FieldValueRefSlow(fieldIndex);
    }
    void SetFieldValue(int fieldIndex, const QVariant &value);
    // Values of the record at a 0-based position in the current order.
    QVariantList RecordValues(int position);
    int CurrentPosition() const { return m_cur; }

protected:
    // Fills the field definitions (and prepares the source); called by Open
    // and FieldDefsUpdate.
    virtual void InternalInitFieldDefs() = 0;
    virtual void InternalOpen() {}
    virtual void InternalClose() {}
    // Appends up to count records; false when the source has no more
    // records. Records appended before an exception are let go.
    virtual bool InternalFetch(int count, TFetchedRows &rows);
    // Writes a posted record; oldValues is null for a new record.
    virtual void InternalPost(const QVariantList *oldValues, QVariantList &newValues);
    virtual void InternalDelete(const QVariantList &values);
    // Makes the source deliver its records again from the first; false for
    // a dataset that holds its records itself (nothing to read again).
    virtual bool InternalRefresh() { return false; }
    // The fields that find a record again after a refresh; none by default.
    virtual QStringList RefreshKeyFields() const { return {}; }

    TFieldDefs &MutableFieldDefs() { return m_fieldDefs; }
    void CheckActive() const;
    void CheckInactive() const;
    // Fetches every outstanding record now.
    void FetchAll();
    bool AllFetched() const { return m_allFetched; }

private:
    friend class TDataSource;
    friend class TDataLink;
    friend class TFetchedRows;
    const QVariant &FieldValueRefSlow(int fieldIndex) const;
    // A value of a stored record, kept until another record is read.
    const QVariant &CachedValue(int rowId, int fieldIndex) const;
    // The stored records changed or moved: what was read of them is stale.
    void ForgetCachedValues();
    void ClearRows();
    void CreateFields();
    bool FetchMore();
    // Forward-only: forgets the rows before the current one but for the
    // look-back.
    void DiscardPassedRows();
    // Raises when the record `distance` places back is already let go.
    void CheckCanGoBack(int distance) const;
    bool EnsurePosition(int position);
    void RebuildView(int keepRowId);
    bool RowVisible(int rowId) const;
    void SetCurrent(int position);
    // SetCurrent that tells the links also when the position stays.
    void MoveAndNotify(int position);
    int CurrentRowId() const { return m_cur >= 0 && m_cur < m_view.size() ? m_view.at(m_cur) : -1; }
    void CheckBrowseMode();
    void BeginEdit(TDataSetState state, int insertAt);
    void DataEvent(int event, TField *field = nullptr, int info = 0);
    struct SortKey {
        int field;
        bool descending;
        bool caseInsensitive;
    };
    QList<SortKey> ActiveSortKeys() const;
    void ChangeSort(QString &setting, const QString &value);
    QList<int> ParseFieldList(const QString &names) const;
    int RowIdOf(const TBookmark &bookmark) const;
    // The id when it names a record still held, else -1.
    int LiveRowId(int id) const;
    // Position of a row id in m_view, or -1.
    int ViewPositionOf(int rowId) const;

    TDataSetState m_state = dsInactive;
    TFieldDefs m_fieldDefs;
    std::vector<std::unique_ptr<TField>> m_fields;
    // The fields by exact name, unless two names are equal but for case.
    QHash<QString, TField *> m_fieldsByName;
    quint64 m_fieldsGeneration = 0;
    TRowStore m_rows;
    // The record a fetch fills before it is stored; its texts' room is used
    // again by the next.
    std::vector<QVariant> m_fetchRow;
    // The values read of one stored record (m_cacheRow), field by field: a
    // field's value is current when its stamp is m_cacheGeneration.
    mutable std::vector<QVariant> m_cache;
    mutable std::vector<quint64> m_cacheStamp;
    mutable quint64 m_cacheGeneration = 1;
    mutable int m_cacheRow = -1;
    // A record's values for the filter to look at.
    mutable QVariantList m_filterRow;
    QList<int> m_view; // row ids in the current order, passing the filter
    int m_cur = -1; // position in m_view
    // Where each row id stood in m_view when last looked up. A hit is trusted
    // only when m_view still holds the id there (ids are unique), so changes
    // of the view need no bookkeeping: a miss rebuilds the index once.
    mutable QHash<int, int> m_viewIndex;
    // Forward-only: the view positions already let go, and the mode itself.
    int m_passed = 0;
    int m_lookBack = 0;
    bool m_uniDirectional = false;
    bool m_bof = true;
    bool m_eof = true;
    bool m_allFetched = false;
    QVariantList m_editBuffer;
    int m_insertAt = -1;
    // A record fields read instead of the current one (a view position).
    int m_shownPosition = -1;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;

    QString m_filterText;
    bool m_filtered = false;
    TFilterOptions m_filterOptions = 0;
    std::unique_ptr<TFilterExpression> m_filter;
    QString m_indexFieldNames;
    QString m_sortText;

    QList<TDataSource *> m_sources;
};

// Data events sent to links.
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateState,
    // A record is about to be written: links hand over what they still hold.
    deUpdateRecord
};

// Connects a dataset to the controls that show it.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *owner = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    TDataSetState State() const;

    // Called with the changed field, or null when the whole record changed.
    std::function<void(TDataSource *, TField *)> OnDataChange;
    std::function<void(TDataSource *)> OnStateChange;

private:
    friend class TDataSet;
    friend class TDataLink;
    void Notify(int event, TField *field, int info);

    TDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    QList<TDataLink *> m_links;
};

// One consumer of a data source: keeps a window of BufferCount records around
// the current one, as a grid shows them.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_source; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const;
    int BufferCount() const { return m_bufferCount; }
    void SetBufferCount(int value);
    // Position of the current record inside the window (0-based), or of the
    // record a grid is drawing.
    int ActiveRecord() const;
    // Makes the fields read the window's record at index, as a grid does
    // while it draws that row; the current record and the cursor stay, and
    // no link is told. Setting the current record's index ends it.
    void SetActiveRecord(int index);
    // Records in the window.
    int RecordCount() const;
    // Values of the window's record at index.
    QVariantList WindowRecord(int index) const;
    // A record is about to be written: what this consumer still holds for
    // it (an open editor's text) goes to the fields first.
    virtual void UpdateData() {}

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int /*distance*/) {}
    virtual void RecordChanged(TField * /*field*/) {}
    virtual void EditingChanged() {}
    virtual void LayoutChanged() { DataSetChanged(); }

private:
    friend class TDataSource;
    void Event(int event, TField *field, int info);
    void AdjustWindow();

    TDataSource *m_source = nullptr;
    int m_bufferCount = 1;
    int m_first = 0;
    bool m_wasActive = false;
    bool m_wasEditing = false;
};

} // namespace tabulix
