#pragma once

// The plan the workbook exporters (XLSX and ODS) share: one sheet per table,
// further sheets once a sheet holds SheetRowCount rows, a title row, a styled
// header row, one row per record of typed cells, pictures of blob cells and
// a defined name over each sheet's table. The document writer writes the
// file itself, so these exporters neither use the base's file stream nor
// write into streams or the clipboard. A format gives the writer calls.

#include "wzcommon/dataexport/wzExport.h"
#include "wzcommon/dataexport/wzExportDocument.h"

#include <QStringList>

#include <memory>

#include <vector>

namespace tabulix {

// Carries the writer of a workbook from one table of a multi-table export
// into one file to the next (through DocumentRef). The exporter of the next
// table takes it over; a caller that stops such an export before its last
// table deletes what DocumentRef holds.
template <class TDocument>
class TSheetDocumentRef : public QObject {
public:
    TDocument Document;
};

// The look of a header, title or record cell; clNone for no fill.
struct TSheetCellLook {
    TFont Font;
    TColor Fill = clNone;
    TAlignment Alignment = taLeftJustify;
    bool Border = false; // CellBorderType frames the cell
};

// A cell of the record being written, kept until the whole record has its
// cells, so a failing record leaves nothing in the sheet.
struct TSheetCell {
    bool RowBreak = false; // record view: a new row before this cell
    bool Header = false;   // record view: the caption cell
    QString Value;         // the value as the writer takes it
    TSheetValueKind Kind = svkText;
    QString Mask;          // number format of date and time values
    TSheetCellLook Look;
    TPicture Picture;      // empty without a picture
    QString PictureName;   // a standard picture of the grid, named once
    int PictureWidth = 0;
    int PictureHeight = 0;
};

class TWZExportSheet : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)
    Q_PROPERTY(QString RangeName READ RangeName WRITE SetRangeName)
    Q_PROPERTY(QString TableTitle READ TableTitle WRITE SetTableTitle)
    Q_PROPERTY(tabulix::TCellBorderType CellBorderType READ CellBorderType WRITE SetCellBorderType)
    Q_PROPERTY(int SheetRowCount READ SheetRowCount WRITE SetSheetRowCount)
    Q_PROPERTY(bool IncludeImages READ IncludeImages WRITE SetIncludeImages)
    Q_PROPERTY(tabulix::TImageCellDrawType ImageCellDrawType READ ImageCellDrawType WRITE SetImageCellDrawType)
    Q_PROPERTY(bool UseRawData READ UseRawData WRITE SetUseRawData)
    Q_PROPERTY(bool AutoFilterAll READ AutoFilterAll WRITE SetAutoFilterAll)
public:
    TWZExportSheet();
    ~TWZExportSheet() override;

    void DefineProperties(TPropertyTable &table) const override;

    QString SheetName() const { return FSheetName; }
    void SetSheetName(const QString &value) { FSheetName = value; }
    QString RangeName() const { return FRangeName; }
    void SetRangeName(const QString &value) { FRangeName = value; }
    QString TableTitle() const { return FTableTitle; }
    void SetTableTitle(const QString &value) { FTableTitle = value; }
    TCellBorderType CellBorderType() const { return FCellBorderType; }
    void SetCellBorderType(TCellBorderType value) { FCellBorderType = value; }
    int SheetRowCount() const { return FSheetRowCount; }
    // 0 or less is stored as 80000.
    void SetSheetRowCount(int value) { FSheetRowCount = value <= 0 ? 80000 : value; }
    bool IncludeImages() const { return FIncludeImages; }
    void SetIncludeImages(bool value) { FIncludeImages = value; }
    TImageCellDrawType ImageCellDrawType() const { return FImageCellDrawType; }
    void SetImageCellDrawType(TImageCellDrawType value) { FImageCellDrawType = value; }
    bool UseRawData() const { return FUseRawData; }
    void SetUseRawData(bool value) { FUseRawData = value; }
    bool AutoFilterAll() const { return FAutoFilterAll; }
    void SetAutoFilterAll(bool value) { FAutoFilterAll = value; }

    const TFont *TableTitleFont() const { return FFonts.TableTitleFont(); }
    const TFont *ColHeadersFont() const { return FFonts.ColHeadersFont(); }
    const TFont *RowsFont() const { return FFonts.RowsFont(); }
    void SetTableTitleFontStr(const QString &s) { FFonts.SetTableTitleFontStr(s); }
    void SetColHeadersFontStr(const QString &s) { FFonts.SetColHeadersFontStr(s); }
    void SetRowsFontStr(const QString &s) { FFonts.SetRowsFontStr(s); }

    // A workbook is a file of its own: writing one into a stream or the
    // clipboard is refused before anything is written.
    void ExportToStream(QIODevice &stream) override;
    // A workbook cannot be continued at a stream position either.
    void ExportToFile(QString &FileName) override;
    // Numbers are written and read with a point and no thousands separator
    // during the run; the program's separators are back afterwards.
    void ExportData() override;

    // The sheet name that the workbook's sheets leave free: Base itself, or
    // Base + "_p" (or "_P" for a name without lower-case letters) + n from
    // 2, with Base shortened so the name keeps within MaxLength.
    static QString UniqueSheetName(const QString &Base, const QStringList &Used, int MaxLength);
    // The same for defined names, with "_part" or "_PART".
    static QString UniqueRangeName(const QString &Base, const QStringList &Used);

protected:
    // ---- what a format gives: the writer and its calls
    // Creates the writer, or takes the one an earlier table of the same file
    // left in DocumentRef when Shared.
    virtual void OpenDocument(bool Shared) = 0;
    // Writes and closes the file, or leaves the writer in DocumentRef for the
    // next table when MoreTables.
    virtual void CloseDocument(bool MoreTables) = 0;
    virtual QStringList DocumentSheetNames() const = 0;
    virtual QStringList DocumentRangeNames() const = 0;
    virtual int DocumentRow() const = 0;
    // A sheet with its paper, margins and column settings.
    virtual void DocumentAddSheet(const QString &Name) = 0;
    virtual void DocumentSetFirstDataRow(int Row) = 0;
    virtual void DocumentAddRange(const QString &Name, const QString &Sheet, int Row1, int Col1, int Row2,
                                  int Col2) = 0;
    virtual void DocumentAddRow(bool TitleRow) = 0;
    virtual void DocumentWriteTitle(const QString &Text, const TSheetCellLook &Look) = 0;
    virtual void DocumentWriteHeaderCell(const QString &Text, const TSheetCellLook &Look) = 0;
    virtual void DocumentWriteCell(const TSheetCell &Cell) = 0;
    // The number format of a date, time or date-time column.
    virtual QString DateMask(TSheetValueKind Kind) const = 0;
    // Whether a standard picture of the grid is named, so its uses share one
    // file.
    virtual bool NamesStandardPictures() const { return false; }

    // The writer of a format: a new one for the file, or with Shared the one
    // an earlier table left in DocumentRef.
    template <class TDocument>
    TDocument &OpenSheetDocument(std::unique_ptr<TSheetDocumentRef<TDocument>> &Owned, bool Shared)
    {
        if (Shared) {
            auto *ref = dynamic_cast<TSheetDocumentRef<TDocument> *>(DocumentRef());
            if (!ref)
                throw Exception(MissingSharedDocumentMessage());
            Owned.reset(ref);
            SetDocumentRef(nullptr);
            return Owned->Document;
        }
        Owned = std::make_unique<TSheetDocumentRef<TDocument>>();
        TDocument &doc = Owned->Document;
        doc.setAppVersion(ProgramVersion());
        doc.FileName = ExportFileName();
        doc.MemoryStreamFlushSize = MemoryStreamFlushSize();
        doc.UseRawData = FUseRawData;
        doc.AutoFilterAll = FAutoFilterAll;
        doc.RowBufferSize = Mappings()->RowSize();
        doc.WriteHeader();
        return doc;
    }
    // Writes the file and frees the writer, or hands it on to the next table.
    template <class TDocument>
    void CloseSheetDocument(std::unique_ptr<TSheetDocumentRef<TDocument>> &Owned, bool MoreTables)
    {
        if (MoreTables) {
            SetDocumentRef(Owned.release());
            return;
        }
        Owned->Document.WriteFooter();
        Owned.reset();
    }

    // ---- the run
    void WriteHeader() override;
    void WriteTitle() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;

    // The column's field type, for column settings: the target's, or the
    // source's when the target's is unknown.
    TFieldType MappingFieldType(int MappingIndex) const;
    bool GridStyling() const { return DBGrid() && UseGUIViewSettings(); }
    int RowCount() const { return FRowCount; }
    int FirstRow() const { return FFirstRow; }
    // Whether further tables of the table mappings go into this file.
    bool MoreTablesInFile() const;

private:
    static QString ProgramVersion();
    QString MissingSharedDocumentMessage() const;
    QString CurrentSheetName() const;
    QString CurrentRangeName() const;
    // Refuses the names a spreadsheet program rejects.
    void CheckNames() const;
    void StartSheet();
    void DefineRange();
    TSheetCellLook HeaderLook(int GridColumn, int MappingIndex) const;
    void WriteHeaderRow();
    TPicture CellPicture(int GridColumn, int MappingIndex, QString &Name);
    void FitPicture(TSheetCell &Cell, int MappingIndex) const;

    QString FSheetName;
    QString FRangeName;
    QString FTableTitle;
    TExportDocumentFonts FFonts;
    TCellBorderType FCellBorderType = cbtNone;
    int FSheetRowCount = 80000;
    bool FIncludeImages = true;
    TImageCellDrawType FImageCellDrawType = icdFitWithProportions;
    bool FUseRawData = false;
    bool FAutoFilterAll = false;
    int FRowCount = 0;
    int FFirstRow = 0;
    std::vector<TSheetCell> FPending;
};

} // namespace tabulix
