#pragma once

// A read-only dataset over a dBase table.

#include "platform/data/DataSet.h"
#include "platform/data/DbfDriver.h"

#include <memory>

namespace tabulix {

// A dBase table (with its memo file).
class TDbfDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TDbfDataSet(QObject *owner = nullptr);
    ~TDbfDataSet() override;

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName);
    // Overrides the code page of the table's header; null restores it.
    void SetEncoding(const TEncoding *encoding);
    bool CanModify() const override { return false; }

protected:
    void InternalInitFieldDefs() override;
    void InternalClose() override;
    bool InternalFetch(int count, TFetchedRows &rows) override;

private:
    QString m_fileName;
    const TEncoding *m_encoding = nullptr;
    std::unique_ptr<TDbfTableReader> m_reader;
};

} // namespace tabulix
