#pragma once

// A dataset that lives in memory only: define the fields, CreateDataSet, then
// append records. Also the client-side copy of any other dataset.

#include "platform/data/DataSet.h"

namespace tabulix {

class TMemDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TMemDataSet(QObject *owner = nullptr);

    TFieldDef &AddFieldDef(const QString &name, TFieldType type, int size = 0, bool required = false);
    void ClearFieldDefs();
    // Opens the dataset empty, with the fields defined so far.
    void CreateDataSet();
    // Copies the fields and every record of source (from its first record);
    // the source's position is kept.
    void CopyFrom(TDataSet &source);

protected:
    void InternalInitFieldDefs() override;
    bool InternalFetch(int count, TFetchedRows &rows) override;

private:
    TFieldDefs m_defined;
    QList<QVariantList> m_pending;
};

} // namespace tabulix
