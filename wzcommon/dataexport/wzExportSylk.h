#pragma once

// Symbolic-link spreadsheet files: a header record, one cell record per
// value with its column and row, and an end record.

#include "wzcommon/dataexport/wzExport.h"

namespace tabulix {

class TWZExport2Sylk : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(QString FileCreator READ FileCreator WRITE SetFileCreator)
public:
    // 7-bit ASCII output (the Encoding name stays empty), no byte-order
    // mark, no grid styling.
    TWZExport2Sylk();

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2Sylk>(); }
    QString GetDescription() const override { return QStringLiteral("SYLK"); }
    void DefineProperties(TPropertyTable &table) const override;

    // The program named in the header record.
    QString FileCreator() const { return FFileCreator; }
    void SetFileCreator(const QString &value) { FFileCreator = value; }

    // A value as a record holds it: in double quotes, ";" doubled and line
    // breaks as escape, blank, colon.
    static QString QuoteText(const QString &Text);

protected:
    void WriteHeader() override;
    void WriteTitle() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;

private:
    void PutCell(const QString &Value);

    QString FFileCreator = QStringLiteral("VEZ");
    int FCol = 0;
    int FRow = 0;
};

} // namespace tabulix
