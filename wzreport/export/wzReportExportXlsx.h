#pragma once

// Exports formatted pages to a one-sheet XLSX workbook that keeps the
// report's layout: the grid of the cell positions becomes the sheet's rows
// and columns, texts become cells with their fonts, colours, frames and
// alignment, images, shapes and check boxes become pictures anchored at
// their cells, objects over several cells become merged ranges, and bands
// lay their background and frame over the cells of their rows.

#include "wzcommon/documents/wzXlsx.h"
#include "wzreport/export/wzReportExport.h"

#include <QList>

#include <memory>

namespace tabulix {

class TWZPrintable;

// The border of an object's frame: the selected sides in its pen, all in
// its line colour.
TXlsxBorderStyle MakeBorderStyleFromFrame(TWZPrintable *Obj);
// The sheet's border style nearest to a report pen of a width.
TXlsxCellBorderStyle PenToXlsxBorderStyle(int PenStyle, int PenWidth);

class TwzReportExportXlsx : public TwzReportExport {
public:
    explicit TwzReportExportXlsx(TWZReport *Report);
    ~TwzReportExportXlsx() override;

    bool CheckboxesAsImages() const { return FCheckboxesAsImages; }
    void SetCheckboxesAsImages(bool value) { FCheckboxesAsImages = value; }

    // The rows and columns a sheet holds.
    static constexpr int MaxSheetRows = 1048576;
    static constexpr int MaxSheetCols = 16384;

protected:
    void NewRow() override;
    void EndRow() override;
    void BeginExport() override;
    void EndExport() override;
    void BeginPage(int PageNum) override;
    void EndPage() override;
    bool HoldsValue(const TwzReportCellPosition &Position) const override;
    // A sheet row is written cell after cell, and the rows one after
    // another: an object met after a cell right of it, or below it, would
    // lose its value. So the objects come in order, sorted or not.
    bool HandsOverRowByRow() const override { return true; }
    void WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position, const QRect &R) override;

private:
    // The page being exported: its first and last row and the merged
    // ranges recorded on it.
    struct TPageInfo {
        int FirstRow = -1;
        int LastRow = -1;
        TXlsxMergedCells Merged;
    };

    int BoxStyle(TWZPrintable &Obj);
    int TextStyle(TWZPrintable &Obj);
    void PlacePicture(TWZPrintable &Obj, int Col);
    void AddFillerRow();
    void StampRow();
    void AppendBlankCell();
    void FrameMergedRanges(const TPageInfo &Page);
    void WriteBufferedRows();

    std::unique_ptr<TwzXlsxDocument> FDoc;
    bool FCheckboxesAsImages = true;
    bool FRowOpened = false;
    bool FTechnicalRow = false;
    int FLastBandStyleIndex = 0;
    int FLastBandNumber = -1;
    TPageInfo FPage;
    int FPagesBegun = 0;
    TXlsxTableRows FPageTableRows;
};

} // namespace tabulix
