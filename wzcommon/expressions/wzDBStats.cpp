/*
 * Keeps running totals over records as they pass. The collection sends reset, fill and restore to
 * the aggregates of one group level or to all of them. Filling tests the condition, saves a backup
 * if asked, counts the row, then reads the field and updates the totals. Registration returns a
 * matching aggregate or adds one, and reorders the collection when the new one is used inside
 * another's condition. It moves definitions between items but not their values, so register
 * everything before filling, or reset afterwards.
 */
#include "wzcommon/expressions/wzDBStats.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/expressions/wzCalculator.h"

#include <vector>

namespace tabulix {

namespace {

// The date kinds whose minimum and maximum are kept; Oracle time stamps and
// stamps with an offset are counted but not aggregated.
bool isAggregatedDateType(TFieldType t)
{
    return IsDateTimeDataType(t) && t != ftOraTimeStamp && t != ftTimeStampOffset;
}

// Numbers and the char kinds, whose text is read as a number; single bytes
// are counted but not aggregated.
bool isAggregatedNumberType(TFieldType t)
{
    return IsCharDataType(t) || (IsNumericDataType(t) && t != ftByte);
}

} // namespace

// --- TWZDBStat --------------------------------------------------------------

TWZDBStat::TWZDBStat(TCollection *collection) : TCollectionItem(collection) {}

TWZDBStat::~TWZDBStat() = default;

TWZDBStat::Values TWZDBStat::current() const
{
    return {m_sum, m_min, m_max, m_count, m_rowCount, m_nullField};
}

// The flag m_dataBackedUp is not part of Values, so Reset and Restore set it themselves.
void TWZDBStat::setCurrent(const Values &v)
{
    m_sum = v.sum;
    m_min = v.min;
    m_max = v.max;
    m_count = v.count;
    m_rowCount = v.rowCount;
    m_nullField = v.nullField;
}

void TWZDBStat::Reset()
{
    setCurrent(Values());
    m_backup = Values();
    m_dataBackedUp = false;
}

void TWZDBStat::Restore()
{
    if (!m_dataBackedUp)
        return;
    // The "no value yet" flag goes back too: a first value taken back out
    // must leave the next one to start the minimum and maximum afresh.
    setCurrent(m_backup);
    m_dataBackedUp = false;
}

// A dataset takes precedence over the event. Fill returns before this call when both are missing,
// because calling an empty std::function would throw.
void TWZDBStat::readValue(QString &text, bool &isNull, TFieldType &type)
{
    if (m_dataset) {
        const TField *field = m_dataset->FieldByName(m_fieldName);
        text = field->AsString().trimmed();
        isNull = field->IsNull();
        type = field->DataType();
        return;
    }
    m_onGetFieldVal(this, m_fieldName, text, isNull, type);
}

void TWZDBStat::Fill(TWzCalculator *Calculator, bool BackupData)
{
    if (!m_dataset && !m_onGetFieldVal)
        return;
    if (!m_condition.isEmpty()) {
        // A condition that cannot be evaluated leaves the record out.
        if (!Calculator)
            return;
        bool cancel = false;
        quint16 kind = 0;
        // Just the exact text "True" lets the record in; after any other answer the counts, the
        // totals and the backup stay as they are.
        if (Calculator->Parse(m_condition, false, cancel, kind) != QLatin1String("True"))
            return;
    }
    // Has to come before the row count goes up, or Restore would not take the row back.
    if (BackupData) {
        m_backup = current();
        m_dataBackedUp = true;
    }
    ++m_rowCount;
    if (m_fieldName.isEmpty())
        return;

    QString text;
    bool isNull = false;
    TFieldType type = ftUnknown;
    readValue(text, isNull, type);
    // A null field with an empty text adds to the row count alone; an empty text that is not null
    // goes on to be counted as a value.
    if (isNull && text.isEmpty())
        return;
    ++m_count;

    const FormatSettings &user = DefaultFormatSettings();
    if (isAggregatedDateType(type)) {
        TDateTime d = 0;
        if (!TryStrToDateTime(text, d, user))
            d = 0;
        // The first value replaces the initial 0, which would otherwise stay the minimum of, say,
        // dates that are all positive.
        if (m_nullField) {
            m_min = m_max = d;
        } else {
            if (d < m_min)
                m_min = d;
            if (d > m_max)
                m_max = d;
        }
        m_nullField = false;
    } else if (isAggregatedNumberType(type)) {
        double v = 0;
        // Text that does not read as a number in the user's format takes part as 0.
        if (!TryStrToFloat(text, v, user))
            v = 0;
        // The values 5, 3 and 9 give the sums 5, 8 and 17, the minimums 5, 3 and 3, and the
        // maximums 5, 5 and 9.
        if (m_nullField) {
            m_sum = m_min = m_max = v;
        } else {
            if (type != ftAutoInc)
                m_sum += v;
            if (v < m_min)
                m_min = v;
            if (v > m_max)
                m_max = v;
        }
        m_nullField = false;
    }
}

// --- TWZDBStats -------------------------------------------------------------

TWZDBStats::TWZDBStats(TCollectionItemClass itemClass, TOnGetDatasetFieldValEvent handler)
    : TCollection(std::move(itemClass)), m_handler(std::move(handler))
{
}

TWZDBStats::~TWZDBStats() = default;

TWZDBStat *TWZDBStats::GetStat(int index) const
{
    // The cast relies on the item class given to the constructor creating TWZDBStat or a class
    // derived from it.
    return static_cast<TWZDBStat *>(Items(index));
}

void TWZDBStats::ResetAll(int GroupLevel, bool All)
{
    for (int i = 0; i < Count(); ++i)
        if (All || GetStat(i)->m_groupLevel == GroupLevel)
            GetStat(i)->Reset();
}

void TWZDBStats::RestoreAll(int GroupLevel, bool All)
{
    for (int i = 0; i < Count(); ++i)
        if (All || GetStat(i)->m_groupLevel == GroupLevel)
            GetStat(i)->Restore();
}

void TWZDBStats::FillAll(TWzCalculator *Calculator, int GroupLevel, bool All, bool BackupData)
{
    for (int i = 0; i < Count(); ++i)
        if (All || GetStat(i)->m_groupLevel == GroupLevel)
            GetStat(i)->Fill(Calculator, BackupData);
}

bool TWZDBStats::HasLevel(int GroupLevel) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetStat(i)->m_groupLevel == GroupLevel)
            return true;
    return false;
}

int TWZDBStats::CheckAddStat(TDataSet *Dataset, const QString &sGroupLevel,
                             const QString &FieldName, const QString &sCondition,
                             int &ParentIndex)
{
    // A group level that is not a number becomes level 0.
    const int level = StrToIntDef(sGroupLevel, 0);
    for (int i = 0; i < Count(); ++i) {
        const TWZDBStat *s = GetStat(i);
        // An empty FieldName asks for a row count, which an aggregate keeps whatever its field is,
        // so the field is not compared then.
        if (s->m_dataset == Dataset && s->m_condition == sCondition && s->m_groupLevel == level
            && (FieldName.isEmpty() || s->m_fieldName == FieldName))
            return i;
    }

    auto *added = static_cast<TWZDBStat *>(Add());
    added->m_onGetFieldVal = m_handler;
    // The steps below rely on Add putting the new item last, so that the older indexes are still
    // valid here.
    const int addedIndex = Count() - 1;

    if (ParentIndex < 0 || ParentIndex >= addedIndex || sCondition.isEmpty()) {
        added->m_dataset = Dataset;
        added->m_fieldName = FieldName;
        added->m_condition = sCondition;
        added->m_groupLevel = level;
        added->m_parentIndex = -1;
        return addedIndex;
    }

    // The new aggregate takes the parent's place; the parent and, when it
    // is itself used in a condition, each aggregate up its chain move one
    // step up the chain, the last into the new slot. Every aggregate thus
    // stays before the one whose condition uses it.
    std::vector<int> slots {ParentIndex};
    while (true) {
        const int up = GetStat(slots.back())->m_parentIndex;
        // Only a link to a higher index below the new slot is followed, so the walk must end,
        // whatever the links hold.
        if (up <= slots.back() || up >= addedIndex)
            break;
        slots.push_back(up);
    }
    slots.push_back(addedIndex);

    struct Definition {
        TDataSet *dataset;
        QString fieldName;
        QString condition;
        int groupLevel;
        int parentIndex;
    };
    // Maps an old index to the one its definition moves to. With slots 0, 1, 2 it turns 0 into 1
    // and 1 into 2; an index outside the chain, -1 included, stays.
    auto remap = [&](int index) {
        for (size_t k = 0; k + 1 < slots.size(); ++k)
            if (slots[k] == index)
                return slots[k + 1];
        return index;
    };
    // Copied before anything is written, because each target slot is also the source of the next
    // move.
    std::vector<Definition> moving;
    for (size_t k = 0; k + 1 < slots.size(); ++k) {
        const TWZDBStat *s = GetStat(slots[k]);
        moving.push_back({s->m_dataset, s->m_fieldName, s->m_condition, s->m_groupLevel,
                          s->m_parentIndex});
    }
    for (int i = 0; i < addedIndex; ++i)
        GetStat(i)->m_parentIndex = remap(GetStat(i)->m_parentIndex);
    for (size_t k = 0; k < moving.size(); ++k) {
        TWZDBStat *target = GetStat(slots[k + 1]);
        target->m_dataset = moving[k].dataset;
        target->m_fieldName = moving[k].fieldName;
        target->m_condition = moving[k].condition;
        target->m_groupLevel = moving[k].groupLevel;
        // The copy was taken before the loop above renumbered the links, so it still holds the old
        // index and is mapped once here.
        target->m_parentIndex = remap(moving[k].parentIndex);
    }
    // With a parent at 0 whose own parent is at 1, and the new item at 2, the old 1 goes to 2, the
    // old 0 to 1, and the new definition to 0 with parent 1. The caller gets 0 back and
    // ParentIndex 1.
    TWZDBStat *child = GetStat(ParentIndex);
    child->m_dataset = Dataset;
    child->m_fieldName = FieldName;
    child->m_condition = sCondition;
    child->m_groupLevel = level;
    child->m_parentIndex = slots[1];

    const int childIndex = ParentIndex;
    ParentIndex = slots[1];
    return childIndex;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzDBStats.cpp"
