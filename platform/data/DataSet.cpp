/*
 * Keeps a result set in memory and gives a cursor over it. Rows come in batches from a subclass
 * through InternalFetch and go into m_rows, where a row id is the row's place; m_view lists the
 * ids that pass the filter, in display order, and m_cur is a position in that list, not a row id.
 * Navigation reads further through EnsurePosition and FetchMore. Changes collect in m_editBuffer
 * and enter m_rows once InternalPost has returned. Events run from the dataset to its sources and
 * on to their links, which keep a window of records around the cursor.
 */
#include "platform/data/DataSet.h"

#include "platform/data/FieldTypeInfo.h"
#include "platform/data/Filter.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <atomic>

namespace tabulix {

namespace {

// Records asked of InternalFetch at a time. FetchMore goes by what was actually appended, so a
// batch may turn out shorter or longer.
constexpr int kFetchBatch = 256;

// An invalid variant counts as null just like a typed null. A field not yet set after an insert is
// invalid, and Post relies on this test to catch it.
bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

TDataSet::TDataSet(QObject *owner)
    : QObject(owner)
{
}

TDataSet::~TDataSet()
{
    // The pointers are cleared directly, because SetDataSet would take the source out of m_sources
    // while this loop walks it.
    for (TDataSource *source : std::as_const(m_sources))
        source->m_dataSet = nullptr;
}

// --- opening and closing ---------------------------------------------------

void TDataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(this);
    // The definitions come first: the fields, the filter and the sort keys are resolved against
    // them. An error in the filter text or the sort is thrown here, while the state is still
    // inactive and InternalOpen has not run.
    m_fieldDefs.Clear();
    InternalInitFieldDefs();
    CreateFields();
    std::unique_ptr<TFilterExpression> filter;
    if (m_filtered && !m_filterText.trimmed().isEmpty())
        filter = TFilterExpression::Parse(m_filterText, m_fieldDefs, m_filterOptions);
    ActiveSortKeys(); // rejects unknown sort fields before anything is read
    InternalOpen();
    m_filter = std::move(filter);
    ClearRows();
    m_view.clear();
    m_viewIndex.clear();
    m_passed = 0;
    m_allFetched = false;
    // The first rows are read with the state already at browse. If that read fails, the state goes
    // back to inactive and InternalClose undoes InternalOpen before the error travels on.
    m_state = dsBrowse;
    try {
        RebuildView(-1);
    } catch (...) {
        m_state = dsInactive;
        InternalClose();
        throw;
    }
    m_bof = true;
    m_eof = m_view.isEmpty();
    DataEvent(deUpdateState);
    if (AfterOpen)
        AfterOpen(this);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // An unfinished edit is dropped, not posted, and this happens before BeforeClose, so the
    // handler finds the dataset in browse state.
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    if (BeforeClose)
        BeforeClose(this);
    InternalClose();
    // The state and the rows are reset before the event goes out, so links that look at the
    // dataset on being told find it inactive and empty.
    m_state = dsInactive;
    ClearRows();
    m_fetchRow.clear();
    m_filterRow.clear();
    m_view.clear();
    m_viewIndex.clear();
    m_passed = 0;
    m_cur = -1;
    m_shownPosition = -1;
    m_bof = m_eof = true;
    m_filter.reset();
    DataEvent(deUpdateState);
    if (AfterClose)
        AfterClose(this);
}

void TDataSet::SetUniDirectional(bool value)
{
    if (value == m_uniDirectional)
        return;
    // Rows dropped in forward-only mode cannot come back, so the mode is fixed while the dataset
    // is open. Setting the value it already has passes even then.
    CheckInactive();
    m_uniDirectional = value;
}

void TDataSet::SetLookBack(int records)
{
    // With 0, which negative values become, the current record is the first one kept.
    m_lookBack = std::max(0, records);
}

// Lets go of records behind the cursor in forward-only mode. With m_cur at 300 and a look-back of
// 10, keep is 290: positions 0 to 289 leave the view, m_cur becomes 10 and m_passed grows by 290,
// so RecNo still says 301. With m_cur at 4 and the same look-back, keep is 0 and nothing happens.
void TDataSet::DiscardPassedRows()
{
    // The first record kept: the current one, or as far back as the
    // look-back reaches.
    const int keep = m_cur - std::min(m_cur, m_lookBack);
    if (!m_uniDirectional || keep <= 0 || keep >= m_view.size())
        return;
    const int rowId = m_view.at(keep);
    if (rowId <= 0)
        return;
    // Dropping the first rowId rows moves the rest down by as many places, so the ids in the view
    // are lowered to match. The cached values were read under the old ids and have to go too.
    m_rows.DropFront(rowId);
    ForgetCachedValues();
    m_view.remove(0, keep);
    for (int &id : m_view)
        id -= rowId;
    m_passed += keep;
    m_cur -= keep;
}

// Once records have been dropped, position 0 is no longer the start of the result. Moving back
// among the kept records is still allowed: from m_cur 10 a distance of 10 lands on 0, while 11
// throws. First and Refresh pass m_cur + 1, which fails as soon as anything was dropped.
void TDataSet::CheckCanGoBack(int distance) const
{
    if (m_passed > 0 && m_cur - distance < 0)
        throw EDatabaseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    CheckCanGoBack(m_cur + 1);
    const int oldPosition = m_cur;
    // The key of the current record is read now, while its row is still held, so that the record
    // can be found again among the new rows. One unknown key field gives up the search by key, and
    // the old position is used instead.
    QList<int> keyIndexes;
    QVariantList keyValues;
    if (m_cur >= 0) {
        for (const QString &key : RefreshKeyFields()) {
            const int index = m_fieldDefs.IndexOf(key);
            if (index < 0) {
                keyIndexes.clear();
                break;
            }
            keyIndexes << index;
            keyValues << FieldValue(index);
        }
    }
    // False means the rows held stay as they are; the links are merely told to read them again.
    if (!InternalRefresh()) {
        DataEvent(deDataSetChange);
        return;
    }
    ClearRows();
    m_view.clear();
    m_viewIndex.clear();
    m_passed = 0;
    m_allFetched = false;
    m_cur = -1;
    RebuildView(-1);
    int position = -1;
    if (!keyIndexes.isEmpty()) {
        // The search fetches as it goes, so it stops reading at the record found, but a record
        // that is gone costs a read to the end of the result.
        for (int p = 0; position < 0 && EnsurePosition(p); ++p) {
            const int id = m_view.at(p);
            bool same = true;
            for (int k = 0; same && k < keyIndexes.size(); ++k)
                same = CompareFieldValues(m_rows.Value(id, keyIndexes[k]), keyValues.at(k), false,
                                          m_fieldDefs[keyIndexes[k]].DataType)
                       == 0;
            if (same)
                position = p;
        }
    }
    if (position < 0 && oldPosition >= 0) {
        // The record is gone or has no key: the same place, or the last one.
        position = oldPosition;
        if (!EnsurePosition(position))
            position = int(m_view.size()) - 1;
    }
    if (position >= 0)
        m_cur = position;
    m_bof = m_cur <= 0;
    m_eof = m_view.isEmpty();
    DataEvent(deDataSetChange);
}

void TDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

// Reads the definitions without opening the dataset. InternalClose then runs with no InternalOpen
// before it, so an override has to cope with that.
void TDataSet::FieldDefsUpdate()
{
    if (Active())
        return;
    m_fieldDefs.Clear();
    InternalInitFieldDefs();
    InternalClose();
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

// Builds the fields anew, which destroys the earlier TField objects: pointers to them do not
// outlast a reopening.
void TDataSet::CreateFields()
{
    // The counter is shared by all datasets, so two builds of fields do not get the same number,
    // even in different datasets or threads.
    static std::atomic<quint64> generations{0};
    m_fieldsGeneration = ++generations;
    m_fields.clear();
    m_fieldsByName.clear();
    QSet<QString> folded;
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        // FieldNo counts from 1, while the index handed to TField counts from 0.
        m_fieldDefs[i].FieldNo = i + 1;
        m_fields.push_back(std::make_unique<TField>(this, m_fieldDefs[i], i));
        folded.insert(m_fieldDefs[i].Name.toCaseFolded());
    }
    // The names by their exact spelling, when that is what the folding
    // compare of FindField would find first: no two names equal but for case.
    if (folded.size() == qsizetype(m_fields.size())) {
        // With fields "Name" and "NAME" the map stays empty, and FindField walks the fields in
        // order, so either spelling finds the first of the two. The map borrows its pointers from
        // m_fields, which is why both are cleared together.
        for (const auto &f : m_fields)
            m_fieldsByName.insert(f->FieldName(), f.get());
    }
}

TField *TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EListError::indexOutOfBounds(index);
    return m_fields[size_t(index)].get();
}

TField *TDataSet::FindField(const QString &name) const
{
    // Names mostly come spelt as the fields spell them.
    if (TField *exact = m_fieldsByName.value(name))
        return exact;
    // Case folding keeps the length, so a name of another length never
    // matches; the test spares the folding compare on most fields.
    for (const auto &f : m_fields) {
        const QString &fieldName = f->FieldName();
        if (fieldName.size() == name.size() && fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f) {
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found")
                                 .arg(objectName().isEmpty() ? QStringLiteral("Dataset") : objectName(), name));
    }
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f->FieldName();
    return names;
}

// --- fetching and the view ---------------------------------------------------

bool TDataSet::InternalFetch(int, TFetchedRows &)
{
    // By default there are no records to deliver, and false tells FetchMore that the end is
    // reached.
    return false;
}

void TDataSet::InternalPost(const QVariantList *, QVariantList &)
{
}

void TDataSet::InternalDelete(const QVariantList &)
{
}

// Reads one batch and appends its visible rows to the view. The result says whether rows were
// stored, not whether any passed the filter. Appending in fetch order does not disturb a sort,
// since RebuildView reads the whole result before it sorts.
bool TDataSet::FetchMore()
{
    if (m_allFetched)
        return false;
    const int first = m_rows.Count();
    TFetchedRows fetched(*this);
    bool more;
    try {
        more = InternalFetch(kFetchBatch, fetched);
        // A row begun with AppendRow is stored when the next one begins, so the last row of the
        // batch is still waiting here.
        fetched.Commit();
    } catch (...) {
        // A read that failed half-way delivers none of its records.
        fetched.m_pending = false;
        // The new ids have not entered the view yet, so cutting the store back is enough.
        // m_allFetched is untouched, and a later call can try again.
        m_rows.Truncate(first);
        throw;
    }
    for (int id = first; id < m_rows.Count(); ++id) {
        if (RowVisible(id))
            m_view.append(id);
    }
    if (!more)
        m_allFetched = true;
    return m_rows.Count() > first;
}

void TDataSet::ClearRows()
{
    m_rows.Clear();
    ForgetCachedValues();
}

// Raising the generation makes the stamps of the cached values stale at once, without touching the
// values. This is needed wherever a row id comes to mean another row or a row gets new values
// under the same id.
void TDataSet::ForgetCachedValues()
{
    m_cacheRow = -1;
    ++m_cacheGeneration;
}

// The cache holds one row, filled field by field as asked for. A reference handed out is good
// until a value of another row is read, which may overwrite the same slot. Rows or fields out of
// range give an invalid value.
const QVariant &TDataSet::CachedValue(int rowId, int fieldIndex) const
{
    static const QVariant none;
    if (rowId < 0 || fieldIndex < 0 || fieldIndex >= m_rows.ValueCount(rowId))
        return none;
    if (rowId != m_cacheRow) {
        m_cacheRow = rowId;
        ++m_cacheGeneration;
    }
    // Sized once for the dataset's fields: a reference handed out stays
    // where it is while other fields are read.
    if (size_t(fieldIndex) >= m_cache.size()) {
        const size_t size = std::max(size_t(fieldIndex) + 1, size_t(m_fieldDefs.Count()));
        m_cache.resize(size);
        m_cacheStamp.resize(size, 0);
    }
    QVariant &value = m_cache[size_t(fieldIndex)];
    if (m_cacheStamp[size_t(fieldIndex)] != m_cacheGeneration) {
        m_rows.ReadValue(rowId, fieldIndex, value);
        m_cacheStamp[size_t(fieldIndex)] = m_cacheGeneration;
    }
    return value;
}

// --- TFetchedRows ---------------------------------------------------------------

TFetchedRows::TFetchedRows(TDataSet &dataSet) : m_dataSet(dataSet), m_first(dataSet.m_rows.Count())
{
    // The types are looked up once for the batch, so Store need not go through the definitions for
    // each value. Rows before m_first belong to earlier batches and are not touched by
    // DropLastRow.
    const TFieldDefs &defs = dataSet.m_fieldDefs;
    m_types.reserve(size_t(defs.Count()));
    m_storedIds.reserve(size_t(defs.Count()));
    for (int i = 0; i < defs.Count(); ++i) {
        m_types.push_back(defs[i].DataType);
        m_storedIds.push_back(StoredMetaTypeId(defs[i].DataType));
    }
}

// Hands out the dataset's shared row buffer to be filled in place. The pointer serves one row: the
// next AppendRow or Commit stores what it holds. Nothing here clears the buffer, so the caller
// should set each field, nulls included.
QVariant *TFetchedRows::AppendRow()
{
    Commit();
    std::vector<QVariant> &row = m_dataSet.m_fetchRow;
    row.resize(size_t(m_dataSet.m_fieldDefs.Count()));
    m_pending = true;
    return row.data();
}

// Stores the row at once, after any row still waiting, so the order is kept. A list that is too
// short is padded with nulls, and one that is too long is cut.
void TFetchedRows::AppendRow(QVariantList values)
{
    Commit();
    values.resize(m_dataSet.m_fieldDefs.Count());
    Store(values.data());
}

void TFetchedRows::Commit()
{
    if (!m_pending)
        return;
    // Cleared before storing, so a row whose conversion throws is not stored by a later call.
    m_pending = false;
    Store(m_dataSet.m_fetchRow.data());
}

void TFetchedRows::Store(QVariant *values)
{
    // Each value in its field type's form, converted where it is not yet.
    const int fieldCount = int(m_types.size());
    for (int i = 0; i < fieldCount; ++i) {
        QVariant &value = values[i];
        if (!IsNormalizedFieldValue(m_types[size_t(i)], m_storedIds[size_t(i)], value))
            value = NormalizeFieldValue(m_types[size_t(i)], value);
    }
    m_dataSet.m_rows.Append(values, fieldCount);
}

// A waiting row is not in the store yet and is simply forgotten. Otherwise the last stored row
// goes, but not below m_first.
void TFetchedRows::DropLastRow()
{
    if (m_pending) {
        m_pending = false;
        return;
    }
    const int count = m_dataSet.m_rows.Count();
    if (count > m_first)
        m_dataSet.m_rows.Truncate(count - 1);
}

// Counts this batch, the waiting row included: with m_first at 256, 300 rows stored and one
// waiting, the result is 45.
int TFetchedRows::Count() const
{
    return m_dataSet.m_rows.Count() - m_first + (m_pending ? 1 : 0);
}

// Goes by m_allFetched and not by the result of FetchMore, because a batch may add no rows though
// more follow.
void TDataSet::FetchAll()
{
    while (!m_allFetched)
        FetchMore();
}

// Reads on until the view reaches the position or the source ends. One batch may not do: if the
// filter passes rows 0, 100, 200 and so on, position 10 is row 1000, which full batches of 256
// reach with the fourth. Once this returns true, m_view.at(position) may be used.
bool TDataSet::EnsurePosition(int position)
{
    if (position < 0)
        return false;
    while (position >= m_view.size() && !m_allFetched)
        FetchMore();
    return position < m_view.size();
}

// Deleted rows keep their place in the store and are hidden here. The filter is given the row's
// full set of values, read into a buffer shared by the calls.
bool TDataSet::RowVisible(int rowId) const
{
    if (m_rows.Deleted(rowId))
        return false;
    if (!m_filter)
        return true;
    m_rows.ReadValues(rowId, m_filterRow);
    return m_filter->Matches(m_filterRow);
}

// Index field names win over the sort text, which is not even looked at when both are set. They
// are separated by semicolons and sort ascending; the sort text is separated by commas and may
// give a direction for each field.
QList<TDataSet::SortKey> TDataSet::ActiveSortKeys() const
{
    QList<SortKey> keys;
    if (!m_indexFieldNames.trimmed().isEmpty()) {
        for (int i : ParseFieldList(m_indexFieldNames))
            keys.append(SortKey{i, false, false});
        return keys;
    }
    if (m_sortText.trimmed().isEmpty())
        return keys;
    for (QString item : m_sortText.split(QLatin1Char(','))) {
        item = item.trimmed();
        bool desc = false;
        // "[Due Date] DESC, Name" gives Due Date descending, then Name ascending. The blank in
        // front of the word is part of the test, so a field called just "Desc" is not taken for a
        // direction, nor is "[Total Desc]", which ends in a bracket.
        const QString upper = item.toUpper();
        if (upper.endsWith(QLatin1String(" DESC"))) {
            desc = true;
            item.chop(5);
        } else if (upper.endsWith(QLatin1String(" ASC"))) {
            item.chop(4);
        }
        item = item.trimmed();
        if ((item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')))
            || (item.size() > 1 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"'))))
            item = item.mid(1, item.size() - 2);
        const int index = m_fieldDefs.IndexOf(item);
        if (index < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(item));
        keys.append(SortKey{index, desc, false});
    }
    return keys;
}

// Empty entries are skipped, so "A;;B;" gives two fields. A list without names gives an empty
// result and no error.
QList<int> TDataSet::ParseFieldList(const QString &names) const
{
    QList<int> out;
    for (const QString &raw : names.split(QLatin1Char(';'))) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        const int index = m_fieldDefs.IndexOf(name);
        if (index < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
        out.append(index);
    }
    return out;
}

// Works out the view again from the stored rows and puts the cursor on keepRowId, or on the first
// record when that row is no longer visible. It sends no event; callers do so once their own state
// is settled.
void TDataSet::RebuildView(int keepRowId)
{
    m_shownPosition = -1;
    const QList<SortKey> keys = ActiveSortKeys();
    // A sort needs the complete result before it can say which record is first. Without one, the
    // rows fetched so far are enough and the rest follows on demand.
    if (!keys.isEmpty())
        FetchAll();
    m_view.clear();
    m_viewIndex.clear();
    for (int id = 0; id < m_rows.Count(); ++id) {
        if (RowVisible(id))
            m_view.append(id);
    }
    if (!keys.isEmpty()) {
        // The sort keys' values read once for every record, not at every
        // comparison.
        const size_t width = size_t(keys.size());
        // Indexed by row id, not by view position, so the values stay put while the sort moves the
        // ids: with two keys, those of row 5 are in slots 10 and 11. Slots of hidden rows stay
        // empty.
        std::vector<QVariant> keyValues(size_t(m_rows.Count()) * width);
        for (int id : std::as_const(m_view)) {
            for (size_t k = 0; k < width; ++k)
                m_rows.ReadValue(id, keys[qsizetype(k)].field, keyValues[size_t(id) * width + k]);
        }
        std::vector<TFieldType> keyTypes(width);
        for (size_t k = 0; k < width; ++k)
            keyTypes[k] = m_fieldDefs[keys[qsizetype(k)].field].DataType;
        // The stable sort keeps records with equal keys in fetch order. Equal keys must give false
        // in descending order too, or the comparison would be no valid ordering for the sort.
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            const QVariant *va = &keyValues[size_t(a) * width];
            const QVariant *vb = &keyValues[size_t(b) * width];
            for (size_t k = 0; k < width; ++k) {
                const SortKey &key = keys[qsizetype(k)];
                const int c = CompareFieldValues(va[k], vb[k], key.caseInsensitive, keyTypes[k]);
                if (c != 0)
                    return key.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // The cursor is found by row id, as the old position means nothing in the new order.
    // EnsurePosition may read further when none of the rows held is visible.
    const int pos = keepRowId >= 0 ? ViewPositionOf(keepRowId) : -1;
    if (pos >= 0)
        m_cur = pos;
    else
        m_cur = EnsurePosition(0) ? 0 : -1;
    m_bof = m_cur <= 0;
    m_eof = m_view.isEmpty();
}

// Expects a position the caller has checked. It also ends the temporary record set by
// TDataLink::SetActiveRecord, and it stays silent when the cursor does not move, which is why
// MoveAndNotify sends the event itself in that case.
void TDataSet::SetCurrent(int position)
{
    m_shownPosition = -1;
    const int old = m_cur;
    m_cur = position;
    if (old != position)
        DataEvent(deDataSetScroll, nullptr, position - old);
}

QVariantList TDataSet::RecordValues(int position)
{
    CheckActive();
    if (!EnsurePosition(position))
        throw EListError::indexOutOfBounds(position);
    // The record being edited shows its unposted values; the store still holds the old ones.
    if (position == m_cur && (m_state == dsEdit || m_state == dsInsert))
        return m_editBuffer;
    return m_rows.Values(m_view.at(position));
}

// --- navigation ----------------------------------------------------------------

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // Leaving a record posts its changes. If Post throws, the caller's move or rebuild does not
    // take place and the edit stays open.
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
}

void TDataSet::First()
{
    CheckBrowseMode();
    CheckCanGoBack(m_cur + 1);
    // The flags first: the links are told of the move and read them.
    const int position = EnsurePosition(0) ? 0 : -1;
    m_bof = true;
    m_eof = position < 0;
    MoveAndNotify(position);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    // Forward-only, walk to the end, letting go on the way.
    while (m_uniDirectional && !m_allFetched && !m_view.isEmpty()) {
        // Standing on the last record fetched lets the discard drop what lies before it, so memory
        // holds about one batch plus the look-back. With an empty view there is nothing to stand
        // on, and FetchAll does the reading.
        SetCurrent(int(m_view.size()) - 1);
        DiscardPassedRows();
        FetchMore();
    }
    FetchAll();
    const int position = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = position < 0;
    MoveAndNotify(position);
}

void TDataSet::MoveAndNotify(int position)
{
    if (position == m_cur)
        DataEvent(deDataSetScroll, nullptr, 0); // the flags may have changed
    else
        SetCurrent(position);
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

// Returns how far the cursor really moved. From position 3 of 5 records, a distance of 4 stops at
// 4, sets m_eof and returns 1. Landing exactly on the last record does not set m_eof; one more
// step does. Going back works the same way with m_bof at position 0.
int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    if (m_cur < 0) {
        m_bof = m_eof = true;
        return 0;
    }
    if (distance < 0)
        CheckCanGoBack(-distance);
    // About to read further: what lies behind can go first.
    if (distance > 0 && m_cur + distance >= m_view.size())
        DiscardPassedRows();
    // Worked out after the discard, because that lowers m_cur together with the view.
    int target = m_cur + distance;
    if (distance > 0) {
        if (!EnsurePosition(target)) {
            target = int(m_view.size()) - 1;
            m_eof = true;
        } else {
            m_eof = false;
        }
        m_bof = false;
    } else if (distance < 0) {
        if (target < 0) {
            target = 0;
            m_bof = true;
        } else {
            m_bof = false;
        }
        m_eof = false;
    }
    const int moved = target - m_cur;
    SetCurrent(target);
    return moved;
}

bool TDataSet::IsEmpty()
{
    CheckActive();
    // A record being inserted counts, though it is not in the view until posted.
    if (m_state == dsInsert)
        return false;
    return !EnsurePosition(0);
}

int TDataSet::RecordCount()
{
    CheckActive();
    // The number of visible records is known only after reading to the end, so this can be slow on
    // a large result.
    FetchAll();
    return int(m_view.size());
}

int TDataSet::RecNo() const
{
    if (!Active() || m_state == dsInsert)
        return 0;
    // Counts from 1, and m_passed makes up for dropped records so that numbers do not change under
    // the user. With no current record m_cur is -1, which gives 0 when nothing was dropped.
    return m_passed + m_cur + 1;
}

void TDataSet::SetRecNo(int value)
{
    CheckBrowseMode();
    // Record numbers count from the start of the result, but view positions start after the
    // dropped records. So the move goes by distance, through MoveBy, which also refuses to go back
    // too far.
    if (m_uniDirectional) {
        if (value >= 1 && value != RecNo())
            MoveBy(value - RecNo());
        return;
    }
    if (value < 1 || !EnsurePosition(value - 1))
        return;
    SetCurrent(value - 1);
    m_bof = m_eof = false;
}

// --- bookmarks -----------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    return BookmarkOfKey(BookmarkKey());
}

TBookmark TDataSet::BookmarkOfKey(int key) const
{
    if (key < 0)
        return TBookmark();
    // The row id as four big-endian bytes, the form bookmarks have always
    // had; written by hand, as a list of selected rows makes one for each.
    TBookmark b(4, Qt::Uninitialized);
    // Key 258 becomes the bytes 0, 0, 1, 2. A negative key, meaning no record, has already given
    // an empty bookmark.
    qToBigEndian(qint32(key), b.data());
    return b;
}

int TDataSet::RowIdOf(const TBookmark &bookmark) const
{
    if (bookmark.size() != 4)
        return -1;
    return LiveRowId(qFromBigEndian<qint32>(bookmark.constData()));
}

// A deleted row keeps its id, so being in range is not enough. A row hidden by the filter does
// count as live; whether it can be reached is for ViewPositionOf to say.
int TDataSet::LiveRowId(int id) const
{
    if (id < 0 || id >= int(m_rows.Count()) || m_rows.Deleted(id))
        return -1;
    return id;
}

// Unlike GotoBookmark, reports failure by its result. An edit in progress is posted only once the
// key is known to be in the view, so a useless key leaves the edit alone.
bool TDataSet::GotoBookmarkKey(int key)
{
    int pos = Active() && LiveRowId(key) >= 0 ? ViewPositionOf(key) : -1;
    if (pos >= 0 && (m_state == dsEdit || m_state == dsInsert)) {
        // Posting may move the record in the order, or drop it.
        Post();
        pos = LiveRowId(key) >= 0 ? ViewPositionOf(key) : -1;
    }
    if (pos < 0)
        return false;
    SetCurrent(pos);
    m_bof = m_eof = false;
    return true;
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    const int id = RowIdOf(bookmark);
    return Active() && id >= 0 && ViewPositionOf(id) >= 0;
}

// Finds a row's place in the view, or -1. The index is built when needed and is not updated as the
// view changes; instead a hit is checked against the view before it is believed, and a wrong or
// missing entry causes a rebuild.
int TDataSet::ViewPositionOf(int rowId) const
{
    const auto holds = [&](int pos) { return pos >= 0 && pos < m_view.size() && m_view.at(pos) == rowId; };
    // Visits in view order find the next row just after the current one,
    // without a look-up in the index.
    if (holds(m_cur + 1))
        return m_cur + 1;
    auto it = m_viewIndex.constFind(rowId);
    if (it != m_viewIndex.constEnd() && holds(*it))
        return *it;
    m_viewIndex.clear();
    m_viewIndex.reserve(m_view.size());
    for (int pos = 0; pos < m_view.size(); ++pos)
        m_viewIndex.insert(m_view.at(pos), pos);
    it = m_viewIndex.constFind(rowId);
    return it != m_viewIndex.constEnd() ? *it : -1;
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckBrowseMode();
    const int id = RowIdOf(bookmark);
    const int pos = id < 0 ? -1 : ViewPositionOf(id);
    if (pos < 0)
        throw EDatabaseError(QStringLiteral("Record not found"));
    SetCurrent(pos);
    m_bof = m_eof = false;
}

// Records order as they stand in the view, not by id: in a view of rows 5, 2, 9, row 5 comes
// before row 2. An empty bookmark comes before the others and equals another empty one.
int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    const int ia = RowIdOf(a), ib = RowIdOf(b);
    const int pa = ViewPositionOf(ia), pb = ViewPositionOf(ib);
    const int ka = pa >= 0 ? pa : ia, kb = pb >= 0 ? pb : ib;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// Searches from the start of the view, not from the cursor, and reads further as needed. The first
// match becomes current; without one, the cursor and its flags stay as they are.
bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const QList<int> fields = ParseFieldList(keyFields);
    if (fields.isEmpty())
        throw EDatabaseError(QStringLiteral("No key fields given"));
    QVariantList values;
    // A single key may be given bare or as a list of one; several keys need a list with as many
    // values as fields.
    if (fields.size() == 1)
        values << (keyValues.metaType().id() == QMetaType::QVariantList && keyValues.toList().size() == 1
                       ? keyValues.toList().first() : keyValues);
    else
        values = keyValues.toList();
    if (values.size() != fields.size())
        throw EDatabaseError(QStringLiteral("%1 key values given for %2 key fields")
                                 .arg(values.size()).arg(fields.size()));
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    QList<bool> asText;
    for (int k = 0; k < fields.size(); ++k) {
        const TFieldType type = m_fieldDefs[fields[k]].DataType;
        // Text keys stay as given and follow the case and partial options. Other keys are
        // converted once to the field's type, so that like is compared with like, and the options
        // do not apply to them.
        const bool text = IsStringDataType(type) || IsMemoDataType(type);
        asText << text;
        if (!text)
            values[k] = NormalizeFieldValue(type, values.at(k));
    }
    for (int pos = 0; EnsurePosition(pos); ++pos) {
        const int id = m_view.at(pos);
        bool hit = true;
        for (int k = 0; k < fields.size() && hit; ++k) {
            const QVariant v = m_rows.Value(id, fields[k]);
            const QVariant &want = values.at(k);
            // Null matches null and nothing else. Without this test a null key would turn into an
            // empty text, and a partial search for that would hit the first record.
            if (isNullValue(want) || isNullValue(v)) {
                hit = isNullValue(want) && isNullValue(v);
            } else if (asText[k]) {
                const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                hit = partial ? v.toString().startsWith(want.toString(), cs)
                              : v.toString().compare(want.toString(), cs) == 0;
            } else {
                hit = CompareFieldValues(v, want, false, m_fieldDefs[fields[k]].DataType) == 0;
            }
        }
        if (hit) {
            SetCurrent(pos);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// --- data links ------------------------------------------------------------------

void TDataSet::DisableControls()
{
    // Calls nest: events flow again after as many calls of EnableControls.
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    // A call too many is ignored, so the count does not go below zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        // Events held back are not replayed; these two stand for them. The state goes first,
        // because a link ignores data changes until it has learnt that it is active.
        DataEvent(deUpdateState);
        DataEvent(deDataSetChange);
    }
}

void TDataSet::DataEvent(int event, TField *field, int info)
{
    // This holds back deUpdateRecord too, so a Post while controls are disabled takes the edit
    // buffer as it stands, without asking them for pending input.
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    // A copy, so that handlers may attach or detach sources during the loop.
    const QList<TDataSource *> sources = m_sources;
    for (TDataSource *source : sources)
        source->Notify(event, field, info);
}

// --- filter and sort -------------------------------------------------------------

void TDataSet::SetFilter(const QString &text)
{
    if (text == m_filterText)
        return;
    // The new text is parsed before anything is stored, so a faulty filter throws and leaves the
    // old one in force. When closed or not filtered, the text is just kept, and Open or
    // SetFiltered parses it later.
    if (Active() && m_filtered) {
        CheckBrowseMode();
        auto filter = text.trimmed().isEmpty()
                        ? nullptr : TFilterExpression::Parse(text, m_fieldDefs, m_filterOptions);
        const int keep = CurrentRowId();
        m_filterText = text;
        m_filter = std::move(filter);
        RebuildView(keep);
        DataEvent(deDataSetChange);
        return;
    }
    m_filterText = text;
}

void TDataSet::SetFiltered(bool value)
{
    if (value == m_filtered)
        return;
    if (Active()) {
        CheckBrowseMode();
        // Blank text gives no expression, and RowVisible then lets through any row that is not
        // deleted. As in SetFilter, a parse error leaves the setting unchanged.
        auto filter = value && !m_filterText.trimmed().isEmpty()
                        ? TFilterExpression::Parse(m_filterText, m_fieldDefs, m_filterOptions) : nullptr;
        const int keep = CurrentRowId();
        m_filtered = value;
        m_filter = std::move(filter);
        RebuildView(keep);
        DataEvent(deDataSetChange);
        return;
    }
    m_filtered = value;
}

void TDataSet::SetFilterOptions(TFilterOptions value)
{
    if (value == m_filterOptions)
        return;
    m_filterOptions = value;
    // The options are handed over when the expression is parsed, so a change needs a new parse and
    // a new view.
    if (Active() && m_filtered && !m_filterText.trimmed().isEmpty()) {
        CheckBrowseMode();
        m_filter = TFilterExpression::Parse(m_filterText, m_fieldDefs, m_filterOptions);
        RebuildView(CurrentRowId());
        DataEvent(deDataSetChange);
    }
}

void TDataSet::SetIndexFieldNames(const QString &value)
{
    ChangeSort(m_indexFieldNames, value);
}

void TDataSet::SetSort(const QString &value)
{
    ChangeSort(m_sortText, value);
}

// Takes the setting by reference to serve both ways of sorting. The new value has to be in place
// first, as ActiveSortKeys reads the members; it checks the names before the view is touched.
void TDataSet::ChangeSort(QString &setting, const QString &value)
{
    const QString old = setting;
    setting = value;
    if (!Active())
        return;
    try {
        CheckBrowseMode();
        RebuildView(CurrentRowId());
    } catch (...) {
        // A sort by an unknown field leaves the order as it was.
        setting = old;
        throw;
    }
    DataEvent(deDataSetChange);
}

// --- editing -------------------------------------------------------------------

bool TDataSet::CanModify() const
{
    return true;
}

// Common start of editing and inserting. The new record lives in the buffer alone, filled with
// nulls, and m_insertAt remembers where in the view Post shall put it. As nothing is stored yet,
// Cancel has only the buffer to throw away.
void TDataSet::BeginEdit(TDataSetState state, int insertAt)
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    m_state = state;
    m_insertAt = insertAt;
    if (state == dsInsert) {
        m_editBuffer = QVariantList();
        m_editBuffer.resize(m_fieldDefs.Count());
    } else {
        m_editBuffer = m_rows.Values(CurrentRowId());
    }
    DataEvent(deUpdateState);
}

void TDataSet::Edit()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // With no record to edit, editing starts a new one.
    if (IsEmpty()) {
        Insert();
        return;
    }
    BeginEdit(dsEdit, -1);
}

void TDataSet::Insert()
{
    CheckBrowseMode();
    // The new record goes in front of the current one, or to position 0 of an empty view.
    BeginEdit(dsInsert, m_cur < 0 ? 0 : m_cur);
}

void TDataSet::Append()
{
    CheckBrowseMode();
    // Rows fetched later are appended to the view and would end up behind the new record, so the
    // rest is read first.
    FetchAll();
    BeginEdit(dsInsert, int(m_view.size()));
}

void TDataSet::Post()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Controls showing the record write what they still hold first.
    DataEvent(deUpdateRecord);
    // A control or handler told of the event may itself have posted or cancelled, and then there
    // is nothing left to do.
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        const TFieldDef &def = m_fieldDefs[i];
        // Auto-increment fields may be empty, since InternalPost can still fill in the buffer. A
        // throw here leaves state and buffer as they are, so the user can correct the record and
        // post again.
        if (def.Required && def.DataType != ftAutoInc && isNullValue(m_editBuffer.at(i)))
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(def.Name));
    }
    if (m_state == dsInsert) {
        // The source comes first: if it refuses, the stored rows and the edit stay as they were.
        // The buffer is passed by reference, and what InternalPost leaves in it is what gets
        // stored.
        InternalPost(nullptr, m_editBuffer);
        m_rows.Append(m_editBuffer.constData(), int(m_editBuffer.size()));
        const int id = m_rows.Count() - 1;
        // The record stays where it was inserted, whatever the sort or filter says, until the next
        // RebuildView.
        const int at = std::clamp(m_insertAt, 0, int(m_view.size()));
        m_view.insert(at, id);
        m_cur = at;
    } else {
        const int id = CurrentRowId();
        const QVariantList old = m_rows.Values(id);
        InternalPost(&old, m_editBuffer);
        m_rows.Replace(id, m_editBuffer.constData(), int(m_editBuffer.size()));
        // The row keeps its id, so the cache would not notice by itself that the values are new.
        ForgetCachedValues();
    }
    m_editBuffer.clear();
    m_state = dsBrowse;
    m_bof = m_eof = false;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    m_editBuffer.clear();
    m_state = dsBrowse;
    // Starting an insert did not move the cursor, so the record that was current before is current
    // again.
    m_eof = m_view.isEmpty();
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::Delete()
{
    CheckActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    // Changes not yet posted are dropped, and the record is deleted with the values it has in the
    // store.
    if (m_state == dsEdit)
        Cancel();
    if (IsEmpty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    const int id = CurrentRowId();
    // The source deletes first, so a failure there leaves the row in place. The row is then only
    // marked, which keeps the ids of the other rows, and with them their bookmarks, valid.
    InternalDelete(m_rows.Values(id));
    m_rows.SetDeleted(id);
    m_view.removeAt(m_cur);
    // The next record has moved up to m_cur and becomes current. At the end there is none:
    // deleting position 4 of 5 goes to 3, and deleting the sole record gives -1.
    if (!EnsurePosition(m_cur))
        m_cur = int(m_view.size()) - 1;
    m_bof = m_cur <= 0;
    m_eof = m_view.isEmpty();
    DataEvent(deDataSetChange);
}

QVariant TDataSet::FieldValue(int fieldIndex) const
{
    return FieldValueRef(fieldIndex);
}

// Picks where a field's value comes from. A record that a link shows for the moment is read from
// the store, even during an edit; otherwise an edit reads the buffer, and browsing reads the
// current row. A negative index becomes huge in the unsigned compare and gives an invalid value.
const QVariant &TDataSet::FieldValueRefSlow(int fieldIndex) const
{
    static const QVariant none;
    if (m_shownPosition < 0 && m_state == dsBrowse)
        return CachedValue(CurrentRowId(), fieldIndex);
    if (m_shownPosition >= 0 && m_shownPosition != m_cur && m_shownPosition < m_view.size())
        return CachedValue(m_view.at(m_shownPosition), fieldIndex);
    if (m_state == dsEdit || m_state == dsInsert)
        return size_t(fieldIndex) < size_t(m_editBuffer.size()) ? m_editBuffer.at(fieldIndex) : none;
    return CachedValue(CurrentRowId(), fieldIndex);
}

void TDataSet::SetFieldValue(int fieldIndex, const QVariant &value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Fields throws on an index out of range, so the write to the buffer below is within bounds.
    TField *field = Fields(fieldIndex);
    if (field->ReadOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    m_editBuffer[fieldIndex] = NormalizeFieldValue(field->DataType(), value);
    DataEvent(deFieldChange, field);
}

// --- TDataSource -----------------------------------------------------------------

TDataSource::TDataSource(QObject *owner)
    : QObject(owner)
{
}

TDataSource::~TDataSource()
{
    // The links are still attached here and so learn that the data is gone. After that their
    // pointers are cleared, as they may outlive the source.
    SetDataSet(nullptr);
    for (TDataLink *link : std::as_const(m_links))
        link->m_source = nullptr;
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // The dataset's list and this pointer must agree, because the dataset's destructor uses the
    // list to clear the pointers.
    if (m_dataSet)
        m_dataSet->m_sources.removeAll(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_sources.append(this);
    Notify(deUpdateState, nullptr, 0);
}

void TDataSource::SetEnabled(bool value)
{
    if (value == m_enabled)
        return;
    m_enabled = value;
    Notify(deUpdateState, nullptr, 0);
}

TDataSetState TDataSource::State() const
{
    // A disabled source looks closed to its links even while the dataset is open.
    return m_dataSet && m_enabled ? m_dataSet->State() : dsInactive;
}

void TDataSource::Notify(int event, TField *field, int info)
{
    // A state change passes even when disabled; otherwise SetEnabled(false) could not tell the
    // links that they are now inactive.
    if (!m_enabled && event != deUpdateState)
        return;
    // Links are told before the handlers below, and from a copy, so that a link may detach itself
    // meanwhile.
    const QList<TDataLink *> links = m_links;
    for (TDataLink *link : links)
        link->Event(event, field, info);
    if (event == deUpdateState) {
        if (OnStateChange)
            OnStateChange(this);
    } else if (OnDataChange && event != deLayoutChange && event != deUpdateRecord) {
        // The field is given only when that one field changed; null means the record or the whole
        // set may have changed.
        OnDataChange(this, event == deFieldChange ? field : nullptr);
    }
}

// --- TDataLink -------------------------------------------------------------------

TDataLink::~TDataLink()
{
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->m_links.removeAll(this);
    m_source = source;
    if (m_source)
        m_source->m_links.append(this);
    Event(deUpdateState, nullptr, 0);
}

TDataSet *TDataLink::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    return m_source && m_source->State() != dsInactive;
}

void TDataLink::SetBufferCount(int value)
{
    // At least one record, since the window has to hold the current one.
    m_bufferCount = std::max(1, value);
    AdjustWindow();
}

// Moves the window no further than needed to hold the cursor. With 10 records from m_first 0, a
// cursor at 12 gives m_first 3, so 3 to 12 are shown; a cursor at 2 after that gives m_first 2.
void TDataLink::AdjustWindow()
{
    TDataSet *ds = DataSet();
    if (!Active() || !ds) {
        m_first = 0;
        return;
    }
    const int cur = std::max(0, ds->m_cur);
    if (cur < m_first)
        m_first = cur;
    if (cur >= m_first + m_bufferCount)
        m_first = cur - m_bufferCount + 1;
    // Fill the window from below when rows were removed at its end.
    ds->EnsurePosition(m_first + m_bufferCount - 1);
    const int rows = int(ds->m_view.size());
    // Near the end the window slides up to stay full: with 5 records from m_first 8 and 10 rows
    // left, m_first becomes 5.
    if (m_first + m_bufferCount > rows)
        m_first = std::max(0, rows - m_bufferCount);
}

int TDataLink::ActiveRecord() const
{
    TDataSet *ds = DataSet();
    if (!Active() || !ds)
        return 0;
    // The result counts from the top of the window. A record shown for the moment takes precedence
    // over the cursor, so during painting this gives back the index set with SetActiveRecord.
    if (ds->m_shownPosition >= 0)
        return ds->m_shownPosition - m_first;
    if (ds->m_cur < 0)
        return 0;
    return ds->m_cur - m_first;
}

// Makes field reads come from another record of the window without moving the cursor or sending
// events. The current record gives -1 and not its position, so that its edit buffer is read. The
// setting lives in the dataset, so other links see it as well; a negative index ends it.
void TDataLink::SetActiveRecord(int index)
{
    TDataSet *ds = DataSet();
    if (!Active() || !ds)
        return;
    const int position = m_first + index;
    if (index < 0 || position == ds->m_cur || !ds->EnsurePosition(position))
        ds->m_shownPosition = -1;
    else
        ds->m_shownPosition = position;
}

int TDataLink::RecordCount() const
{
    TDataSet *ds = DataSet();
    if (!Active() || !ds)
        return 0;
    // Reads far enough to fill the window, so even asking for the count may fetch.
    ds->EnsurePosition(m_first + m_bufferCount - 1);
    return std::clamp(int(ds->m_view.size()) - m_first, 0, m_bufferCount);
}

QVariantList TDataLink::WindowRecord(int index) const
{
    TDataSet *ds = DataSet();
    if (!Active() || !ds || index < 0 || index >= RecordCount())
        throw EListError::indexOutOfBounds(index);
    return ds->RecordValues(m_first + index);
}

void TDataLink::Event(int event, TField *field, int info)
{
    switch (event) {
    case deUpdateState: {
        const bool active = Active();
        // The last known state is compared, so the hooks run on a real change only: going from
        // edit to insert does not call EditingChanged. The window is set up before ActiveChanged,
        // which can then already read from it.
        if (active != m_wasActive) {
            m_wasActive = active;
            m_first = 0;
            AdjustWindow();
            ActiveChanged();
        }
        const TDataSet *ds = DataSet();
        const bool editing = active && ds && (ds->State() == dsEdit || ds->State() == dsInsert);
        if (editing != m_wasEditing) {
            m_wasEditing = editing;
            EditingChanged();
        }
        break;
    }
    case deDataSetChange:
    case deLayoutChange:
        if (!Active())
            break;
        AdjustWindow();
        if (event == deLayoutChange)
            LayoutChanged();
        else
            DataSetChanged();
        break;
    case deDataSetScroll: {
        if (!Active())
            break;
        const int before = m_first;
        AdjustWindow();
        // Passes how far the window moved, not the cursor: a step from 3 to 4 inside a window of
        // 10 gives 0, and then just the current record needs marking anew.
        DataSetScrolled(m_first - before);
        break;
    }
    case deUpdateRecord:
        if (Active())
            UpdateData();
        break;
    case deFieldChange:
    case deRecordChange:
        if (Active())
            RecordChanged(field);
        break;
    default:
        break;
    }
    (void)info;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_DataSet.cpp"
