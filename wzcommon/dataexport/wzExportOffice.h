#pragma once

// Records into a new document of an office application: a spreadsheet
// workbook filled cell by cell, or a word-processor document with a title
// and one table. The document is saved under the export file name, or
// shown to the user unsaved.

#include "wzcommon/dataexport/wzExport.h"
#include "wzcommon/dataexport/wzExportDocument.h"
#include "wzcommon/dataexport/wzOfficeModel.h"

#include <functional>
#include <memory>

namespace tabulix {

// What both office exporters share: the fonts, the title, saving or
// showing, and a document of their own instead of an output stream.
class TWZExportOfficeBase : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(bool CreateFile READ CreateFile WRITE SetCreateFile)
    Q_PROPERTY(QString TableTitle READ TableTitle WRITE SetTableTitle)
public:
    TWZExportOfficeBase();
    void DefineProperties(TPropertyTable &table) const override;

    // Save under the export file name; otherwise show the document.
    bool CreateFile() const { return FCreateFile; }
    void SetCreateFile(bool value) { FCreateFile = value; }
    QString TableTitle() const { return FTableTitle; }
    void SetTableTitle(const QString &value) { FTableTitle = value; }

    const TFont *TableTitleFont() const { return FFonts.TableTitleFont(); }
    const TFont *ColHeadersFont() const { return FFonts.ColHeadersFont(); }
    const TFont *RowsFont() const { return FFonts.RowsFont(); }
    void SetTableTitleFontStr(const QString &s) { FFonts.SetTableTitleFontStr(s); }
    void SetColHeadersFontStr(const QString &s) { FFonts.SetColHeadersFontStr(s); }
    void SetRowsFontStr(const QString &s) { FFonts.SetRowsFontStr(s); }

    // Opens a shown document; the desktop's default application unless set.
    TDocumentOpener DocumentOpener;

    // The document is the application's, never a stream's.
    void ExportToStream(QIODevice &stream) override;

protected:
    // The title of the current table mapping, or TableTitle.
    QString CurrentTitle() const;
    // The look of a header cell; Background clNone sets none.
    void HeaderLook(int MappingIndex, TFont &Font, TColor &Background) const;
    // How many mappings give a cell.
    int CellCount() const;
    // The next cell: along the row, or the first of the next row once
    // DestCols records filled it.
    void AdvanceCell();
    // The header row: every target name of every record group with its
    // look, cell by cell; then the first cell of the next row.
    void WriteHeaderRow(const std::function<void(const QString &Name, const TFont &Font, TColor Background)> &Cell);
    // The font of a record's cell: RowsFont, or the cell parameters'.
    TFont CellFont() const;
    TDocumentOpener Opener() const;

    int FCol = 1;
    int FRow = 1;

private:
    bool FCreateFile = true;
    QString FTableTitle;
    TExportDocumentFonts FFonts;
};

class TWZExport2ExcelInstance : public TWZExportOfficeBase {
    Q_OBJECT
    Q_PROPERTY(int SheetRowCount READ SheetRowCount WRITE SetSheetRowCount)
public:
    TWZExport2ExcelInstance() = default;
    ~TWZExport2ExcelInstance() override;

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2ExcelInstance>(); }
    QString GetDescription() const override { return QStringLiteral("Excel Instance"); }
    void DefineProperties(TPropertyTable &table) const override;

    int SheetRowCount() const { return FSheetRowCount; }
    // 0 or less stores 80000.
    void SetSheetRowCount(int value) { FSheetRowCount = value <= 0 ? 80000 : value; }

    // Starts the application; the stand-in workbook unless set.
    std::function<std::unique_ptr<IwzSpreadsheetApplication>()> CreateApplication;

    // The application is let go when the run ends, also after a failure.
    void ExportToFile(QString &FileName) override;

protected:
    void WriteHeader() override;
    void WriteTitle() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;

private:
    void SetCellFont(const TFont &Font, bool WithSize);

    std::unique_ptr<IwzSpreadsheetApplication> FApp;
    int FSheetCount = 0;
    int FSheetRowCount = 80000;
};

class TWZExport2WordInstance : public TWZExportOfficeBase {
    Q_OBJECT
public:
    TWZExport2WordInstance() = default;
    ~TWZExport2WordInstance() override;

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2WordInstance>(); }
    QString GetDescription() const override { return QStringLiteral("Word Instance"); }
    void DefineProperties(TPropertyTable &table) const override;

    // Starts the application; the stand-in document unless set.
    std::function<std::unique_ptr<IwzWordProcessorApplication>()> CreateApplication;

protected:
    void WriteHeader() override;
    void WriteTitle() override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;

private:
    void SetCellFont(const TFont &Font);

    std::unique_ptr<IwzWordProcessorApplication> FApp;
};

} // namespace tabulix
