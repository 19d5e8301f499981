#pragma once

// Running aggregates over the records of a dataset: for each registered
// field, condition and group level the sum, minimum, maximum, the number of
// non-empty values and the number of records seen.

#include "platform/classes/Collection.h"
#include "platform/data/FieldType.h"

#include <QString>

#include <functional>

namespace tabulix {

class TDataSet;
class TWzCalculator;
class TWZDBStat;

// The current value of a named field as text, whether it is null, and its type.
using TOnGetDatasetFieldValEvent = std::function<void(
    TWZDBStat *Sender, const QString &FieldName, QString &FieldVal, bool &IsNull,
    TFieldType &DataType)>;

class TWZDBStat : public TCollectionItem {
    Q_OBJECT
public:
    explicit TWZDBStat(TCollection *collection = nullptr);
    ~TWZDBStat() override;

    // Read for the current record; without one the values come from the event.
    TDataSet *Dataset() const { return m_dataset; }
    void SetDataset(TDataSet *value) { m_dataset = value; }
    // Index of the aggregate in whose condition this one is used; -1 for none.
    int ParentIndex() const { return m_parentIndex; }
    void SetParentIndex(int value) { m_parentIndex = value; }
    // Empty for a pure record count.
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &value) { m_fieldName = value; }
    // No value has been taken since the last reset.
    bool NullField() const { return m_nullField; }
    int GroupLevel() const { return m_groupLevel; }
    void SetGroupLevel(int value) { m_groupLevel = value; }
    bool DataBackedUp() const { return m_dataBackedUp; }
    long double DSSum() const { return m_sum; }
    long double DSMin() const { return m_min; }
    long double DSMax() const { return m_max; }
    qint32 DSCount() const { return m_count; }
    qint32 DSRowCount() const { return m_rowCount; }
    // Expression a record must satisfy; empty for every record.
    const QString &Condition() const { return m_condition; }
    void SetCondition(const QString &value) { m_condition = value; }
    const TOnGetDatasetFieldValEvent &OnGetDatasetFieldVal() const { return m_onGetFieldVal; }
    void SetOnGetDatasetFieldVal(TOnGetDatasetFieldValEvent handler)
    {
        m_onGetFieldVal = std::move(handler);
    }

    // All values and their backup 0, no value taken, no backup held.
    void Reset();
    // Back to the values before the last record added with backup.
    void Restore();
    // Adds the current record when it meets the condition.
    void Fill(TWzCalculator *Calculator, bool BackupData);

private:
    friend class TWZDBStats;

    struct Values {
        long double sum = 0;
        long double min = 0;
        long double max = 0;
        qint32 count = 0;
        qint32 rowCount = 0;
        bool nullField = true;
    };
    Values current() const;
    void setCurrent(const Values &v);
    void readValue(QString &text, bool &isNull, TFieldType &type);

    TDataSet *m_dataset = nullptr;
    int m_parentIndex = -1;
    QString m_fieldName;
    bool m_nullField = true;
    int m_groupLevel = 0;
    bool m_dataBackedUp = false;
    long double m_sum = 0;
    long double m_min = 0;
    long double m_max = 0;
    qint32 m_count = 0;
    qint32 m_rowCount = 0;
    Values m_backup;
    QString m_condition;
    TOnGetDatasetFieldValEvent m_onGetFieldVal;
};

class TWZDBStats : public TCollection {
    Q_OBJECT
public:
    explicit TWZDBStats(TCollectionItemClass itemClass = CollectionItemClass<TWZDBStat>(),
                        TOnGetDatasetFieldValEvent handler = {});
    ~TWZDBStats() override;

    TWZDBStat *Stats(int index) const { return GetStat(index); }
    TWZDBStat *GetStat(int index) const;

    void ResetAll(int GroupLevel, bool All);
    void RestoreAll(int GroupLevel, bool All);
    // In index order, so an aggregate used in another one's condition is
    // up to date when that condition is evaluated.
    void FillAll(TWzCalculator *Calculator, int GroupLevel, bool All, bool BackupData);
    // Index of the aggregate with these settings, added when new. With a
    // ParentIndex and a condition, the new aggregate is one used inside the
    // condition of the aggregate at ParentIndex: it takes a place before that
    // one, and ParentIndex comes back as that aggregate's new index.
    int CheckAddStat(TDataSet *Dataset, const QString &sGroupLevel, const QString &FieldName,
                     const QString &sCondition, int &ParentIndex);
    bool HasLevel(int GroupLevel) const;

private:
    TOnGetDatasetFieldValEvent m_handler;
};

} // namespace tabulix
