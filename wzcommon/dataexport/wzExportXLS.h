#pragma once

// A minimal binary worksheet: a beginning record, one record per cell and an
// end record. Numbers become number cells, everything else text in the 8-bit
// ANSI page. When the sheet's rows run out the export stops or goes on in a
// new block of columns to the right.

#include "wzcommon/dataexport/wzExport.h"

namespace tabulix {

class TWZExport2XLS : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(QString TableTitle READ TableTitle WRITE SetTableTitle)
    Q_PROPERTY(bool AddBlocksOnLimit READ AddBlocksOnLimit WRITE SetAddBlocksOnLimit)
    Q_PROPERTY(bool BlockGap READ BlockGap WRITE SetBlockGap)
public:
    TWZExport2XLS();

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2XLS>(); }
    QString GetDescription() const override { return QStringLiteral("Excel"); }
    void DefineProperties(TPropertyTable &table) const override;

    QString TableTitle() const { return FTableTitle; }
    void SetTableTitle(const QString &value) { FTableTitle = value; }
    bool AddBlocksOnLimit() const { return FAddBlocksOnLimit; }
    void SetAddBlocksOnLimit(bool value) { FAddBlocksOnLimit = value; }
    bool BlockGap() const { return FBlockGap != 0; }
    void SetBlockGap(bool value) { FBlockGap = value ? 1 : 0; }

    int BlockCount() const { return FBlockCount; }

    void ExportToStream(QIODevice &stream) override;

    // A text cell at the current position, in the ANSI page, cut to the
    // longest text a cell holds; the position stays.
    void WriteTextCell(const QByteArray &AValue);

protected:
    void WriteHeader() override;
    void WriteTitle() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;
    void RestoreRowState() override;

private:
    void WriteCellRecord(const QByteArray &Record);
    void WriteText(const QString &Text);
    void WriteValue(int GridColumn, int MappingIndex, bool Totals);
    // Mappings that give a cell: those with a target name that the record
    // writes (neither computed nor auto-increment targets).
    int CellMappingCount() const;
    void MoveOn();
    void StopExport();

    quint16 FCol = 0;
    quint16 FRow = 0;
    quint32 FCurrentDBRecordFirstCol = 0;
    QString FTableTitle;
    qint16 FBlockCount = 1;
    qint16 FCurrentBlock = 1;
    bool FCurrentBlockColHeadersWritten = false;
    quint16 FCurrentBlockFirstCol = 0;
    bool FAddBlocksOnLimit = false;
    quint8 FBlockGap = 1;
    qint16 FTopOffset = 0;
};

} // namespace tabulix
