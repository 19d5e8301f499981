#pragma once

// A read-only dataset over a text table.

#include "platform/data/DataSet.h"
#include "platform/data/TextDriver.h"

#include <memory>
#include <optional>

namespace tabulix {

// A text table. The layout comes from SetLayout when given, else from the
// file's schema (Schema.ini or .sch), else the file is read as CSV with a
// header line and text columns.
class TTextDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TTextDataSet(QObject *owner = nullptr);

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName);
    void SetLayout(const TTextTableLayout &layout);
    void ClearLayout();
    bool CanModify() const override { return false; }

protected:
    void InternalInitFieldDefs() override;
    void InternalClose() override;
    bool InternalFetch(int count, TFetchedRows &rows) override;

private:
    QString m_fileName;
    std::optional<TTextTableLayout> m_layout;
    std::unique_ptr<TTextTableReader> m_reader;
};

} // namespace tabulix
