#pragma once

// Records as an OpenDocument spreadsheet, on the plan of the XLSX export:
// typed columns and cells with their number formats, the grid's or the
// exporter's look, pictures of blob cells in the package (one file for each
// standard picture of the grid) and a named range per sheet.

#include "wzcommon/dataexport/wzExportSheet.h"
#include "wzcommon/documents/wzOds.h"

namespace tabulix {

class TWZExport2Ods : public TWZExportSheet {
    Q_OBJECT
public:
    TWZExport2Ods();
    ~TWZExport2Ods() override;

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2Ods>(); }
    QString GetDescription() const override { return QStringLiteral("ODS"); }

    // The average letter width of the screen's default font, in pixels,
    // that column widths allow for.
    static int AverageCharWidth();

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
    bool NamesStandardPictures() const override { return true; }

private:
    using TDocumentRef = TSheetDocumentRef<TwzOdsDocument>;
    TwzOdsDocument &Document() const;
    int AddStyle(const TSheetCellLook &Look, TOdsDataType Type, const QString &Mask) const;

    std::unique_ptr<TDocumentRef> FDocument;
};

} // namespace tabulix
