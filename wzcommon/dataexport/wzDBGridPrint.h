#pragma once

// Printing a data grid: the records as a table that repeats the grid's look
// (column widths, title captions and colours, fonts, colours, alignment and
// the pictures of picture cells), spread over column bands and row pages, or
// the current record as a list of captions and values. Every page can also
// be drawn onto another canvas at a preview scale. Lengths are printer
// pixels unless a preview scales them.

#include "platform/classes/Persistent.h"
#include "platform/data/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "wzcommon/dataexport/wzExport.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tabulix {

class IwzExportGrid;
class TDBGridCellParams;
class TField;

// How a preview scales: sctNone multiplies page lengths and font heights by
// the preview scale; sctTransform keeps printer units (the caller maps the
// canvas) and converts font heights from screen to printer resolution;
// sctAnisotropic is drawn like sctTransform.
enum TScaleType { sctNone, sctTransform, sctAnisotropic };

// One column of a band: the grid column and its printed width.
struct TDbGridPrintCol {
    qint32 ColIndex = 0;
    qint32 ColWidth = 0;
};
using TDbGridPrintColPage = std::vector<TDbGridPrintCol>;
using TDbGridPrintColPages = std::vector<TDbGridPrintColPage>;

// The records of one row page: the first one's bookmark and their number.
struct TDbGridPrintRowPage {
    TBookmark Bookmark;
    qint32 RowCount = 0;
};
using TDbGridPrintRowPages = std::vector<TDbGridPrintRowPage>;

// A page of the record view: its first entry and the number of entries.
struct TDbGridPrintSingleRowPage {
    qint32 FirstEntry = 0;
    qint32 EntryCount = 0;
};
using TDbGridPrintSingleRowPages = std::vector<TDbGridPrintSingleRowPage>;

class TWZDBGridPrint;
using TPrintProgressEvent = std::function<void(TWZDBGridPrint *Sender, qint32 Index, qint32 PageCount, bool &Cancel)>;

class TWZDBGridPrint : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TRecordRange RecordRange READ RecordRange WRITE SetRecordRange)
    Q_PROPERTY(int DefCharset READ DefCharset WRITE SetDefCharset)
    Q_PROPERTY(bool PrintCellBorders READ PrintCellBorders WRITE SetPrintCellBorders)
    Q_PROPERTY(int PageOutputDirection READ PageOutputDirection WRITE SetPageOutputDirection)
    Q_PROPERTY(int AlternateRowColor READ AlternateRowColor WRITE SetAlternateRowColor)
    Q_PROPERTY(bool PrintImages READ PrintImages WRITE SetPrintImages)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
    explicit TWZDBGridPrint(QObject *parent = nullptr);
    ~TWZDBGridPrint() override;

    // From another grid printer: frames, page order, alternate colour,
    // record range, character set and title.
    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;

    // Kept and copied; printing always takes every record.
    TRecordRange RecordRange() const { return FRecordRange; }
    void SetRecordRange(TRecordRange value) { FRecordRange = value; }
    int DefCharset() const { return FDefCharset; }
    void SetDefCharset(int value) { FDefCharset = value; }
    bool PrintCellBorders() const { return FPrintCellBorders; }
    void SetPrintCellBorders(bool value) { FPrintCellBorders = value; }
    // 0: every row page of the first band, then of the next band; any other
    // value: every band of the first row page, then of the next.
    int PageOutputDirection() const { return FPageOutputDirection; }
    void SetPageOutputDirection(int value) { FPageOutputDirection = value; }
    TColor AlternateRowColor() const { return FAlternateRowColor; }
    void SetAlternateRowColor(TColor value) { FAlternateRowColor = value; }
    bool PrintImages() const { return FPrintImages; }
    void SetPrintImages(bool value) { FPrintImages = value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString &value) { FTitle = value; }

    TScaleType PreviewScaleType = sctTransform;
    // The grid also gives the dataset.
    IwzExportGrid *DBGrid() const { return FDBGrid; }
    void SetDBGrid(IwzExportGrid *value);
    TDataSet *SrcDataset() const { return FSrcDataset; }
    void SetSrcDataset(TDataSet *value) { FSrcDataset = value; }
    // The screen resolution the grid's widths and fonts refer to, and the
    // printer's; the caller sets all three.
    qint32 PixelsPerInch = 0;
    qint32 PrnPixelsPerInchX = 0;
    qint32 PrnPixelsPerInchY = 0;
    // The record view: the current record as captions and values.
    bool SingleRow = false;
    bool Formatted() const { return FFormatted; }
    qint32 PageCount() const { return FPageCount; }

    TPrintProgressEvent OnBeforePrint;
    TPrintProgressEvent OnBeforePrintPage;
    // Kept for callers; printing does not raise it.
    TPrintProgressEvent OnAfterPrintPage;

    // Lays the pages out for the current printer. With BeforePrinting the
    // grid's position and the disabled controls are left for Print.
    void FormatPages(bool BeforePrinting);
    void DrawPage(TCanvas &ACanvas, bool IsPreview, double PreviewScale, const TDbGridPrintColPage &HorzPage,
                  const TBookmark &BM, qint32 RowCount, bool AddTitleOffset, qint32 CurPage);
    // Draws the content of the current record's cell of grid column AColumn
    // into R; a picture leaves R as the rectangle it was drawn in.
    void DrawDataCell(TCanvas &ACanvas, bool IsPreview, double PreviewScale, TField *AField, int AColumn, QRect &R,
                      qint32 DataOffset);
    // Page PageNum (from 1, in print order) on any canvas; the pages must be
    // formatted.
    void DrawPageByNum(TCanvas &ACanvas, bool IsPreview, double PreviewScale, qint32 PageNum);
    void PrintPage(const TDbGridPrintColPage &HorzPage, const TBookmark &BM, qint32 RowCount, bool AddTitleOffset,
                   qint32 CurPage);
    // Prints pages StartPage to EndPage on the current printer. Pages that
    // were not formatted yet are formatted and then all of them print.
    void Print(qint32 StartPage, qint32 EndPage, qint32 NumCopies, bool Collate);

private:
    struct SingleRowEntry {
        QString FieldName;
        QString Caption;
        int Column = -1;
    };

    void CheckSource() const;
    void ReleaseBookmarks();
    // The grid's view kept and the controls disabled, and both undone.
    void HoldPosition();
    void ReleasePosition();
    void SelectFont(TCanvas &ACanvas, const TFont &font, bool IsPreview) const;
    void CellFrame(TCanvas &ACanvas, bool IsPreview, double PreviewScale, int x, int y, int w, int h) const;
    QRect TextBox(const TCanvas &ACanvas, bool IsPreview, int x, int y, int w, int h) const;
    void DrawTitle(TCanvas &ACanvas, int y);
    void DrawSingleRowPage(TCanvas &ACanvas, bool IsPreview, double PreviewScale, qint32 CurPage, int y);
    void FormatSingleRow(TCanvas &measure);
    void PrintSingleRow(qint32 StartPage, qint32 EndPage, qint32 NumCopies);
    // Begins the printer job: its title and copies, then the document.
    void BeginPrinterDoc(qint32 NumCopies);
    // Maps the printer canvas to printer pixels and gives it the grid's font.
    void PreparePrinterCanvas();

    TRecordRange FRecordRange = rrAll;
    int FDefCharset = 0;
    bool FPrintCellBorders = false;
    int FPageOutputDirection = 0;
    TColor FAlternateRowColor = clNone;
    bool FPrintImages = true;
    QString FTitle;

    IwzExportGrid *FDBGrid = nullptr;
    TDataSet *FSrcDataset = nullptr;
    bool FFormatted = false;
    bool FPositionHeld = false;

    std::unique_ptr<TDBGridCellParams> CellParams;
    TDbGridPrintColPages FColPages;
    TDbGridPrintRowPages FRowPages;
    qint32 PageMargin = 0;
    qint32 TitleHeight = 0;
    qint32 ColHeadersHeight = 0;
    qint32 PageWidth = 0;
    qint32 PageHeight = 0;
    qint32 DataOffset = 0;
    qint32 RowHeight = 0;
    qint32 FPageCount = 0;
    qint32 RowsInPage = 0;
    double OutputRatio = 1.0;
    TDbGridPrintSingleRowPages FSingleRowPages;
    std::vector<SingleRowEntry> SingleRowFields;
    qint32 SingleRowCol1Width = 0;
    qint32 SingleRowCol2Width = 0;
};

} // namespace tabulix
