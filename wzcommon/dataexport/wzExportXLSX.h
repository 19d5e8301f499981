#pragma once

// Records as an XLSX workbook: typed cells with the grid's or the
// exporter's fonts, fills and frames, pictures of blob cells anchored in
// their cells, column widths from the grid and a defined name per sheet.

#include "wzcommon/dataexport/wzExportSheet.h"
#include "wzcommon/documents/wzXlsx.h"

namespace tabulix {

class TWZExport2Xlsx : public TWZExportSheet {
    Q_OBJECT
public:
    TWZExport2Xlsx();
    ~TWZExport2Xlsx() override;

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2Xlsx>(); }
    QString GetDescription() const override { return QStringLiteral("Excel Xlsx"); }

    // A line of text drawn into a picture at the current cell.
    void WriteWatermark(const QString &AText);

protected:
    void OpenDocument(bool Shared) override;
    void CloseDocument(bool MoreTables) override;
    QStringList DocumentSheetNames() const override;
    QStringList DocumentRangeNames() const override;
    int DocumentRow() const override;
    void DocumentAddSheet(const QString &Name) override;
    void DocumentSetFirstDataRow(int Row) override;
    void DocumentAddRange(const QString &Name, const QString &Sheet, int Row1, int Col1, int Row2, int Col2) override;
    void DocumentAddRow(bool TitleRow) override;
    void DocumentWriteTitle(const QString &Text, const TSheetCellLook &Look) override;
    void DocumentWriteHeaderCell(const QString &Text, const TSheetCellLook &Look) override;
    void DocumentWriteCell(const TSheetCell &Cell) override;
    QString DateMask(TSheetValueKind Kind) const override;

private:
    using TDocumentRef = TSheetDocumentRef<TwzXlsxDocument>;
    TwzXlsxDocument &Document() const;
    int AddStyle(const TSheetCellLook &Look, const QString &Mask) const;

    std::unique_ptr<TDocumentRef> FDocument;
};

} // namespace tabulix
