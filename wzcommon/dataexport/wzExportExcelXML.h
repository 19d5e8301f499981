#pragma once

// Workbooks in the XML spreadsheet form of 2003: a fixed style table, and
// worksheets Sheet1, Sheet2 ... of at most SheetRowCount rows each, with an
// optional title row, the column headers and one row per record.

#include "wzcommon/dataexport/wzExport.h"

namespace tabulix {

class TWZExport2ExcelXML : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)
    Q_PROPERTY(QString TableTitle READ TableTitle WRITE SetTableTitle)
    Q_PROPERTY(int SheetRowCount READ SheetRowCount WRITE SetSheetRowCount)
public:
    TWZExport2ExcelXML();

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2ExcelXML>(); }
    QString GetDescription() const override { return QStringLiteral("Excel XML"); }
    void DefineProperties(TPropertyTable &table) const override;

    // The name of the worksheet being written; each new one replaces it.
    QString SheetName() const { return FSheetName; }
    void SetSheetName(const QString &value) { FSheetName = value; }
    QString TableTitle() const { return FTableTitle; }
    void SetTableTitle(const QString &value) { FTableTitle = value; }
    int SheetRowCount() const { return FSheetRowCount; }
    // 0 or less stores 80000.
    void SetSheetRowCount(int value) { FSheetRowCount = value <= 0 ? 80000 : value; }

    // Numbers are written with a point and no thousands separator.
    void ExportToStream(QIODevice &stream) override;
    void WriteWatermark(const QString &AText);

    // "Decimal", "DateLiteral" or none for the cells of a data type.
    QString GetCellStyleID(TFieldType DataType) const;

protected:
    void PrepareAppend(QIODevice &stream) override;
    void WriteHeader() override;
    void WriteTitle() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;

    void StartWorksheet();
    void WriteTableTitle(const QString &Text);

private:
    bool MoreTablesFollow() const;

    QString FSheetName;
    QString FTableTitle;
    int FSheetRowCount = 80000;
    int FRowCount = 0;
    int FSheetCount = 1;
    // The run continues a workbook at a start position.
    bool FContinued = false;
};

} // namespace tabulix
