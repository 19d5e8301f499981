/*
 * Splits a data grid into pages and draws them on the printer or on a preview canvas. FormatPages
 * measures in printer pixels, cuts the visible columns into bands and the records into row pages,
 * and numbers every pairing of the two as a page. Print and DrawPageByNum turn a page number back
 * into such a pair and share DrawPage and DrawDataCell for the output. In single-row mode the
 * current record is laid out as caption and value lines instead. DrawPageByNum relies on an
 * earlier FormatPages, while Print runs it when needed. Dataset moves happen between HoldPosition
 * and ReleasePosition.
 */
#include "wzcommon/dataexport/wzDBGridPrint.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/Field.h"
#include "platform/graphics/Printer.h"
#include "platform/graphics/WaitCursor.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataexport/wzDBGridCellParams.h"
#include "wzcommon/dataexport/wzExportDocument.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPrinterUtils.h"

#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace tabulix {

namespace {

QRect rectLTRB(int left, int top, int right, int bottom)
{
    // The right and bottom arguments are exclusive, while QRect::right() is inclusive: left 10 and
    // right 30 give a width of 20 and a right() of 29.
    return QRect(left, top, right - left, bottom - top);
}

int screenPpi()
{
    // Callers divide by this value, so it is kept at 1 or more.
    return std::max(1, int(std::lround(screenPixelsPerInch())));
}

unsigned alignmentFlags(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return DT_RIGHT;
    case taCenter:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

// A text that fits nowhere: a page of printer pixels at least one row.
int atLeastOne(int value)
{
    return std::max(1, value);
}

QString trimRight(const QString &s)
{
    // Only spaces are cut; tabs and line breaks at the end stay. A text of nothing but spaces
    // becomes empty.
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

} // namespace

TWZDBGridPrint::TWZDBGridPrint(QObject *parent)
    : TPersistent(parent)
    , CellParams(std::make_unique<TDBGridCellParams>())
{
}

TWZDBGridPrint::~TWZDBGridPrint()
{
    ReleaseBookmarks();
}

void TWZDBGridPrint::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TWZDBGridPrint *>(source);
    // A null source or one of another class fails the cast and is left to the base class. The
    // grid, the dataset and the computed pages are not taken over from the source.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FPrintCellBorders = other->FPrintCellBorders;
    FPageOutputDirection = other->FPageOutputDirection;
    FAlternateRowColor = other->FAlternateRowColor;
    FRecordRange = other->FRecordRange;
    FDefCharset = other->FDefCharset;
    FTitle = other->FTitle;
}

void TWZDBGridPrint::DefineProperties(TPropertyTable &table) const
{
    TPersistent::DefineProperties(table);
    table
        .SetWords("RecordRange", {QStringLiteral("rrAll"), QStringLiteral("rrSelected"), QStringLiteral("rrToFirst"),
                                  QStringLiteral("rrToLast")})
        .SetDefault("RecordRange", QStringLiteral("rrAll"))
        .SetDefault("DefCharset", 0)
        .SetDefault("PrintCellBorders", false)
        .SetDefault("PageOutputDirection", 0)
        .SetDefault("AlternateRowColor", int(clNone))
        .SetDefault("PrintImages", true)
        .SetDefault("Title", QString());
}

void TWZDBGridPrint::SetDBGrid(IwzExportGrid *value)
{
    FDBGrid = value;
    // Clearing the grid keeps the former dataset, through which ReleaseBookmarks can still free
    // its bookmarks. CheckSource refuses to work until both pointers are set.
    if (value)
        FSrcDataset = value->ExportDataSet();
}

void TWZDBGridPrint::CheckSource() const
{
    if (!FDBGrid || !FSrcDataset)
        throw EInvalidOperation(QStringLiteral("There is no data grid to print."));
}

void TWZDBGridPrint::ReleaseBookmarks()
{
    for (TDbGridPrintRowPage &page : FRowPages) {
        // A bookmark is given back through the dataset; with no dataset left, only the local copy
        // can be cleared.
        if (FSrcDataset)
            FSrcDataset->FreeBookmark(page.Bookmark);
        else
            page.Bookmark.clear();
    }
    FRowPages.clear();
}

void TWZDBGridPrint::HoldPosition()
{
    // Holds do not nest: a second call does nothing, and a single ReleasePosition undoes them all.
    // This lets FormatPages and DrawPageByNum run inside a print that already holds the position.
    if (FPositionHeld)
        return;
    FDBGrid->ExportSaveBookmark();
    FSrcDataset->DisableControls();
    FPositionHeld = true;
}

void TWZDBGridPrint::ReleasePosition()
{
    if (!FPositionHeld)
        return;
    // The flag drops first, so a repeated call is harmless. The guard enables the controls after
    // the bookmark is restored, and does so even if restoring throws; otherwise the dataset's
    // controls would stay frozen.
    FPositionHeld = false;
    auto enable = qScopeGuard([this] { FSrcDataset->EnableControls(); });
    FDBGrid->ExportRestoreBookmark();
}

// ---- drawing helpers -----------------------------------------------------------

void TWZDBGridPrint::SelectFont(TCanvas &ACanvas, const TFont &font, bool IsPreview) const
{
    TFont f = font;
    // Same point size at the canvas's resolution.
    f.setPixelsPerInch(ACanvas.Font.PixelsPerInch());
    // A preview scales the font once more. With sctNone the factor is the OutputRatio set by
    // DrawPageByNum; otherwise it is printer over screen resolution, so at 600 and 96 pixels per
    // inch a height of -13 becomes -81.
    if (IsPreview) {
        if (PreviewScaleType == sctNone)
            f.setHeight(int(std::lround(f.Height() * OutputRatio)));
        else
            f.setHeight(MulDivRounded(f.Height(), PrnPixelsPerInchX, screenPpi()));
    }
    ACanvas.Font = f;
}

void TWZDBGridPrint::CellFrame(TCanvas &ACanvas, bool IsPreview, double PreviewScale, int x, int y, int w,
                               int h) const
{
    // Without borders the cell is only filled with the current brush. With them, Rectangle fills
    // it and draws the outline with the current pen, so callers set the brush before calling.
    if (!FPrintCellBorders) {
        ACanvas.FillRect(QRect(x, y, w, h));
        return;
    }
    if (IsPreview && PrnPixelsPerInchX > 0) {
        // Frames shrunk below a pixel are drawn grey rather than black.
        const double screenToPrinter = double(screenPpi()) / PrnPixelsPerInchX;
        // With a 96 ppi screen and a 600 ppi printer the threshold is 0.16. A PreviewScale of 0.08
        // is half of that, so black is lightened by about 128 of 255; at 0.16 or above the pen is
        // left as it is.
        if (screenToPrinter > PreviewScale)
            ACanvas.Pen.Color = LightenColor(clBlack, int(std::lround((1 - PreviewScale / screenToPrinter) * 255)));
    }
    ACanvas.Rectangle(x, y, x + w, y + h);
}

QRect TWZDBGridPrint::TextBox(const TCanvas &ACanvas, bool IsPreview, int x, int y, int w, int h) const
{
    // The box stays inside the frame drawn by CellFrame. For x 100, w 200 and DataOffset 10 it
    // runs from 110 up to, but not including, 299.
    int top = y + 1 + (FPrintCellBorders ? ACanvas.Pen.Width : 0);
    if (IsPreview && PreviewScaleType != sctNone)
        top += h / 20;
    return rectLTRB(x + DataOffset, top, x + w - 1, y + h - 1);
}

void TWZDBGridPrint::DrawTitle(TCanvas &ACanvas, int y)
{
    const TFont saved = ACanvas.Font;
    // The caller goes on drawing with this canvas, so the enlarged bold font must not outlive the
    // title, even when drawing throws.
    auto restore = qScopeGuard([&] { ACanvas.Font = saved; });
    TFont f = ACanvas.Font;
    f.Style.include(fsBold);
    f.setSize(f.Size() + 2);
    ACanvas.Font = f;
    QRect box = rectLTRB(PageMargin + DataOffset, y, PageWidth - PageMargin - DataOffset - 1, y + TitleHeight);
    ACanvas.DrawText(FTitle, box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

// ---- formatting ------------------------------------------------------------------

void TWZDBGridPrint::FormatPages(bool BeforePrinting)
{
    CheckSource();
    TWaitCursor busy;
    TPrinter &printer = Printer();
    PageWidth = printer.PageWidth();
    PageHeight = printer.PageHeight();
    if (PageWidth <= 0 || PageHeight <= 0)
        throw EInvalidOperation(QStringLiteral("There is no default printer currently selected"));
    // One twentieth of the page width serves as the margin on all four sides, the top and bottom
    // included.
    PageMargin = PageWidth / 20;

    // Text is measured in the printer's pixels; fonts of a pixel size
    // measure the same on every device.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas measure(&scratch);
    measure.Font.setPixelsPerInch(atLeastOne(printer.PixelsPerInchY()));

    SelectFont(measure, FDBGrid->ExportGridFont(), false);
    const int h = measure.TextHeight(QStringLiteral("I"));
    const int borders = FPrintCellBorders ? 1 : 0;
    // With a text height of 100 the offset is 20 and the title takes 240. A row with borders takes
    // 123 at row height factor 0 and 243 at factor 1, the extra 3 being one spare pixel and two
    // border pixels.
    DataOffset = h / 5;
    TitleHeight = (h + DataOffset) * 2;
    RowHeight = (h + DataOffset) * (FDBGrid->ExportRowHeightFactor() + 1) + 1 + 2 * borders;

    // This branch leaves before the dataset is moved: a single row is laid out from the record the
    // dataset stands on, so no position is held and no bookmarks are taken.
    if (SingleRow) {
        ColHeadersHeight = RowHeight;
        FormatSingleRow(measure);
        FFormatted = true;
        return;
    }

    ColHeadersHeight = h + DataOffset + 1 + 2 * borders;
    // For a 4800 by 6600 page the margin is 240; with header and row heights of 123 this gives
    // (6600 - 480 - 123) / 123 = 48 rows.
    RowsInPage = (PageHeight - 2 * PageMargin - ColHeadersHeight) / RowHeight;

    // Column bands.
    FColPages.clear();
    const int maxWidth = PageWidth - 2 * PageMargin;
    int x = PageMargin;
    // The first band exists before any column is placed, so back() is valid, and a grid with no
    // visible columns still yields one empty band.
    FColPages.emplace_back();
    for (int i = 0; i < FDBGrid->ExportColumnCount(); ++i) {
        if (!FDBGrid->ExportColumnVisible(i))
            continue;
        // Grid widths are converted to printer pixels: 100 becomes 625 when PixelsPerInch is 96
        // and the printer has 600. The cap lets a very wide column fit a band of its own.
        const int width = std::min(MulDivRounded(FDBGrid->ExportColumnWidth(i), PrnPixelsPerInchX, PixelsPerInch),
                                   maxWidth);
        // A column is never split; one that would cross the right margin opens a new band. With
        // margin 240 and page width 4800, widths 2000, 2000 and 1000 put the third in band two,
        // since 4240 + 1000 passes 4560.
        if (x + width > PageWidth - PageMargin && !FColPages.back().empty()) {
            FColPages.emplace_back();
            x = PageMargin;
        }
        FColPages.back().push_back({i, width});
        x += width;
    }

    // Row pages.
    ReleaseBookmarks();
    HoldPosition();
    // When called for printing, the position stays held because Print moves through the same
    // dataset next and releases it itself.
    auto release = qScopeGuard([&] {
        if (!BeforePrinting)
            ReleasePosition();
    });
    try {
        TDataSet &ds = *FSrcDataset;
        ds.First();
        // The first page is opened before any record is read, so an empty dataset still gives one
        // page with zero rows, on which the column headers are drawn.
        FRowPages.push_back({ds.GetBookmark(), 0});
        // A row taller than the page still prints, one record a page.
        const int later = atLeastOne(RowsInPage);
        // The title takes its space from the first row page only. If no row fits beneath it, the
        // limit is zero or less: that page closes with no rows and the first record starts the
        // second page.
        int limit = FTitle.isEmpty() ? later
                                     : (PageHeight - 2 * PageMargin - TitleHeight - ColHeadersHeight) / RowHeight;
        int count = 0;
        while (!ds.Eof()) {
            // The test comes before counting, so a new page is opened only when a record is
            // waiting for it and an exact fit leaves no empty last page. With limits of 46 and
            // then 48, 100 records give pages of 46, 48 and 6 rows.
            if (count >= limit) {
                FRowPages.back().RowCount = count;
                FRowPages.push_back({ds.GetBookmark(), 0});
                count = 0;
                limit = later;
            }
            ++count;
            ds.Next();
        }
        FRowPages.back().RowCount = count;
    } catch (...) {
        // Print's hold is not covered by the guard above when BeforePrinting is set, so a failure
        // gives the position back here. For other callers the guard then finds nothing left to
        // release.
        ReleasePosition();
        throw;
    }
    // Every row page is printed once for each band: 3 row pages and 2 bands make 6 pages.
    FPageCount = qint32(FRowPages.size() * FColPages.size());
    FFormatted = true;
}

void TWZDBGridPrint::FormatSingleRow(TCanvas &measure)
{
    SingleRowFields.clear();
    FSingleRowPages.clear();
    SingleRowCol1Width = 0;
    // The value column never gets narrower than a tenth of the page, and each column's measured
    // text is capped at half the page, so one long text cannot push the table past it.
    SingleRowCol2Width = PageWidth / 10;
    const int half = PageWidth / 2;
    for (int i = 0; i < FDBGrid->ExportColumnCount(); ++i) {
        if (!FDBGrid->ExportColumnVisible(i))
            continue;
        const QString caption = FDBGrid->ExportColumnTitleCaption(i);
        SingleRowFields.push_back({FDBGrid->ExportColumnFieldName(i), caption, i});
        SelectFont(measure, FDBGrid->ExportColumnTitleFont(i), false);
        SingleRowCol1Width = std::max(SingleRowCol1Width, std::min(measure.TextWidth(caption) + 2 * DataOffset, half));
        const TField *field = FSrcDataset->FindField(FDBGrid->ExportColumnFieldName(i));
        int valueWidth = PageWidth / 10;
        // Binary values keep the fixed tenth of the page, as there is no text to measure. A field
        // that cannot be found is measured as empty text.
        if (!field || !IsBinaryCellFieldType(field->DataType())) {
            QString text;
            try {
                text = field ? field->DisplayText() : QString();
            } catch (const std::exception &) {
                // Ignored: a value that cannot be read is measured as the "???" it prints.
                text = QStringLiteral("???");
            }
            SelectFont(measure, FDBGrid->ExportColumnFont(i), false);
            valueWidth = std::min(measure.TextWidth(trimRight(text)) + 2 * DataOffset, half);
        }
        SingleRowCol2Width = std::max(SingleRowCol2Width, valueWidth);
    }
    int y = PageMargin + (FTitle.isEmpty() ? 0 : TitleHeight);
    FSingleRowPages.push_back({0, 0});
    for (qsizetype i = 0; i < qsizetype(SingleRowFields.size()); ++i) {
        // A page must hold at least one entry before another is opened, so a row taller than the
        // page still gets its own page rather than looping into empty ones. With page height 6600,
        // margin 240 and rows of 123, an untitled page takes 49 entries.
        if (y + RowHeight >= PageHeight - PageMargin && FSingleRowPages.back().EntryCount > 0) {
            FSingleRowPages.push_back({qint32(i), 0});
            y = PageMargin;
        }
        ++FSingleRowPages.back().EntryCount;
        y += RowHeight;
    }
    RowsInPage = (PageHeight - 2 * PageMargin) / RowHeight;
    FPageCount = qint32(FSingleRowPages.size());
}

// ---- drawing ----------------------------------------------------------------------

void TWZDBGridPrint::DrawPage(TCanvas &ACanvas, bool IsPreview, double PreviewScale,
                              const TDbGridPrintColPage &HorzPage, const TBookmark &BM, qint32 RowCount,
                              bool AddTitleOffset, qint32 CurPage)
{
    CheckSource();
    SelectFont(ACanvas, FDBGrid->ExportGridFont(), IsPreview);
    int y = PageMargin;
    if (SingleRow) {
        DrawSingleRowPage(ACanvas, IsPreview, PreviewScale, CurPage, y);
        return;
    }
    TDataSet &ds = *FSrcDataset;
    // An empty or no longer valid bookmark is skipped, and drawing then goes on from wherever the
    // dataset stands.
    if (!BM.isEmpty() && ds.BookmarkValid(BM))
        ds.GotoBookmark(BM);
    if (AddTitleOffset && !FTitle.isEmpty()) {
        // The title text appears on page 1 alone, but the space is left on every band of the first
        // row page. Rows of neighbouring bands thus line up, and the smaller row count from
        // FormatPages fits.
        if (CurPage == 1)
            DrawTitle(ACanvas, y);
        y += TitleHeight;
    }
    // Column widths are stored in printer pixels and are scaled here, one by one. The margin, row
    // height and text offset were already replaced by DrawPageByNum for this kind of preview.
    const bool scaled = IsPreview && PreviewScaleType == sctNone;
    auto widthOf = [&](const TDbGridPrintCol &col) {
        return scaled ? int(std::lround(col.ColWidth * PreviewScale)) : col.ColWidth;
    };

    int x = PageMargin;
    for (const TDbGridPrintCol &col : HorzPage) {
        const int w = widthOf(col);
        const TColor title = FDBGrid->ExportColumnTitleColor(col.ColIndex);
        ACanvas.Brush.Color = title == clNone ? clWhite : title;
        ACanvas.Brush.Style = bsSolid;
        CellFrame(ACanvas, IsPreview, PreviewScale, x, y, w, ColHeadersHeight);
        SelectFont(ACanvas, FDBGrid->ExportColumnTitleFont(col.ColIndex), IsPreview);
        QRect box = TextBox(ACanvas, IsPreview, x, y, w, ColHeadersHeight);
        ACanvas.DrawText(FDBGrid->ExportColumnTitleCaption(col.ColIndex), box,
                         DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX
                             | alignmentFlags(FDBGrid->ExportColumnTitleAlignment(col.ColIndex)));
        x += w;
    }
    ACanvas.Font.Style = {};
    y += ColHeadersHeight;

    // RowCount was fixed when the pages were formatted; the Eof test ends the page early if the
    // dataset has fewer records by now.
    for (int row = 1; row <= RowCount && !ds.Eof(); ++row) {
        x = PageMargin;
        for (const TDbGridPrintCol &col : HorzPage) {
            const int w = widthOf(col);
            TColor back = FDBGrid->ExportColumnColor(col.ColIndex);
            // Rows are counted from 1 on each page, so the alternate colour falls on the second,
            // fourth and later even rows of the page, whatever the record's number in the dataset.
            if (row % 2 == 0 && FAlternateRowColor != clNone)
                back = FAlternateRowColor;
            ACanvas.Brush.Color = back == clNone ? clWhite : back;
            ACanvas.Brush.Style = bsSolid;
            CellFrame(ACanvas, IsPreview, PreviewScale, x, y, w, RowHeight);
            QRect box = TextBox(ACanvas, IsPreview, x, y, w, RowHeight);
            DrawDataCell(ACanvas, IsPreview, PreviewScale, FDBGrid->ExportColumnField(col.ColIndex), col.ColIndex,
                         box, DataOffset);
            x += w;
        }
        ACanvas.Font.Style = {};
        // The fields read from the current record, so the dataset moves on only after the whole
        // band of this row is drawn.
        ds.Next();
        y += RowHeight;
    }
}

void TWZDBGridPrint::DrawSingleRowPage(TCanvas &ACanvas, bool IsPreview, double PreviewScale, qint32 CurPage,
                                       int y)
{
    // Pages are numbered from 1, and a number outside the formatted pages draws nothing.
    if (CurPage < 1 || CurPage > qint32(FSingleRowPages.size()))
        return;
    // Unlike the banded layout, later pages leave no room for the title, which matches the
    // starting heights used in FormatSingleRow.
    if (CurPage == 1 && !FTitle.isEmpty()) {
        DrawTitle(ACanvas, y);
        y += TitleHeight;
    }
    int captionWidth = SingleRowCol1Width;
    int valueWidth = SingleRowCol2Width;
    if (IsPreview && PreviewScaleType == sctNone) {
        captionWidth = int(std::lround(captionWidth * PreviewScale));
        valueWidth = int(std::lround(valueWidth * PreviewScale));
    }
    const TDbGridPrintSingleRowPage &page = FSingleRowPages[size_t(CurPage - 1)];
    int row = 1;
    for (qint32 e = page.FirstEntry; e < page.FirstEntry + page.EntryCount; ++e, ++row) {
        const SingleRowEntry &entry = SingleRowFields[size_t(e)];
        const int column = entry.Column;

        const TColor title = FDBGrid->ExportColumnTitleColor(column);
        ACanvas.Brush.Color = title == clNone ? clWhite : title;
        ACanvas.Brush.Style = bsSolid;
        SelectFont(ACanvas, FDBGrid->ExportColumnTitleFont(column), IsPreview);
        CellFrame(ACanvas, IsPreview, PreviewScale, PageMargin, y, captionWidth, RowHeight);
        QRect box = TextBox(ACanvas, IsPreview, PageMargin, y, captionWidth, RowHeight);
        ACanvas.DrawText(entry.Caption, box,
                         DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX
                             | alignmentFlags(FDBGrid->ExportColumnTitleAlignment(column)));

        TColor back = FDBGrid->ExportColumnColor(column);
        if (row % 2 == 0 && FAlternateRowColor != clNone)
            back = FAlternateRowColor;
        ACanvas.Brush.Color = back == clNone ? clWhite : back;
        const int x = PageMargin + captionWidth;
        CellFrame(ACanvas, IsPreview, PreviewScale, x, y, valueWidth, RowHeight);
        box = TextBox(ACanvas, IsPreview, x, y, valueWidth, RowHeight);
        // The field is looked up by name at drawing time. If it is gone, DrawDataCell returns at
        // once and the cell keeps just its frame and background.
        DrawDataCell(ACanvas, IsPreview, PreviewScale, FSrcDataset->FindField(entry.FieldName), column, box,
                     DataOffset);
        y += RowHeight;
    }
}

void TWZDBGridPrint::DrawDataCell(TCanvas &ACanvas, bool IsPreview, double PreviewScale, TField *AField, int AColumn,
                                  QRect &R, qint32 DataOffset)
{
    (void)PreviewScale;
    if (!AField)
        return;
    const TFieldType type = AField->DataType();
    // A boolean is a picture only if the grid draws its booleans that way; otherwise it falls
    // through to the text branch below.
    const bool picture = IsBinaryCellFieldType(type) || (type == ftBoolean && FDBGrid && FDBGrid->ExportDrawBool());
    if (picture) {
        if (!FPrintImages)
            return;
        // One parameter object serves all cells, so what the previous cell left in these members
        // is reset before the grid fills them. The guard drops the picture on every way out.
        TDBGridCellParams &p = *CellParams;
        auto release = qScopeGuard([&p] { p.ReleaseBitmapHandle(); });
        p.Text.clear();
        p.DataType = type;
        p.IsNull = AField->IsNull();
        p.SetImageIndex(-1);
        QImage image;
        bool standard = false;
        int index = -1;
        try {
            if (FDBGrid) {
                FDBGrid->ExportCellParams(AColumn, p);
                index = p.ImageIndex();
                // Codes -1 and 1 fetch no picture, so the image stays null and the cell is left
                // blank.
                if (index != -1 && index != 1)
                    image = FDBGrid->ExportCellGraphic(AColumn, p, standard);
            } else {
                const TPicture loaded = FieldPicture(AField);
                if (!loaded.isEmpty()) {
                    image = loaded.image();
                    index = -2;
                }
            }
        } catch (const ENotSupported &) {
            return; // a metafile: nothing to draw
        }
        if (image.isNull())
            return;
        // Sizes are in screen pixels at this point: 16 by 14 for a standard icon, 13 by 13 for
        // codes 6 and 7, and the picture's own size for code -2.
        int w = 16, h = 14;
        if (index == -2) {
            w = image.width();
            h = image.height();
        } else if (index == 6 || index == 7) {
            w = h = 13;
        }
        if (w <= 0 || h <= 0)
            return;
        // Converting to printer pixels keeps the physical size: from 96 to 600 pixels per inch, a
        // 16 by 14 icon becomes 100 by 88.
        w = MulDivRounded(w, PrnPixelsPerInchX, PixelsPerInch);
        h = MulDivRounded(h, PrnPixelsPerInchY, PixelsPerInch);
        const int availW = R.width() - DataOffset;
        const int availH = R.height() - DataOffset;
        if (availW <= 0 || availH <= 0 || w <= 0 || h <= 0)
            return;
        // Pictures are shrunk to fit, never enlarged, and keep their proportions. A 300 by 200
        // picture in a space of 150 by 50 is bound by the height and becomes 75 by 50; in 100 by
        // 100 the width decides and it becomes 100 by 67.
        if (w > availW || h > availH) {
            if (double(availW) / availH >= double(w) / h) {
                const int nw = std::min(w, MulDivRounded(w, availH, h));
                h = std::min(h, availH);
                w = nw;
            } else {
                const int nh = std::min(h, MulDivRounded(h, availW, w));
                w = std::min(w, availW);
                h = nh;
            }
        }
        const int left = R.left();
        // This is the exclusive edge, one more than R.right(), so a right-aligned picture ends one
        // pixel inside the box.
        const int right = R.left() + R.width();
        int x;
        // Standard icons are centred whatever the column's alignment; other pictures follow it.
        if (standard) {
            x = (left + right) / 2 - w / 2;
        } else {
            switch (FDBGrid ? FDBGrid->ExportColumnAlignment(AColumn) : taLeftJustify) {
            case taRightJustify:
                x = right - 1 - w;
                break;
            case taCenter:
                x = (left + right) / 2 - w / 2;
                break;
            default:
                x = left + 1;
                break;
            }
        }
        const int y = (R.top() + R.top() + R.height()) / 2 - h / 2;
        R = QRect(x, y, w, h);
        // Pure magenta is the see-through colour of the standard icons, so the cell background
        // shows around them. Other pictures are drawn with all their pixels.
        if (standard)
            BlitTransparentStretched(ACanvas, R, image, image.rect(), RGB(255, 0, 255));
        else
            ACanvas.StretchDraw(R, image);
        return;
    }

    QString text;
    try {
        text = AField->DisplayText();
    } catch (const std::exception &) {
        // Ignored: a value that cannot be read prints as "???".
        text = QStringLiteral("???");
    }
    // Trimming precedes the empty test, so a string of spaces draws nothing. Only string types are
    // trimmed, and only when the grid asks for it.
    if (FDBGrid && FDBGrid->ExportTrimTrailingSpaces() && IsStringFieldType(type))
        text = trimRight(text);
    if (text.isEmpty())
        return;
    ACanvas.SetBkMode(TRANSPARENT);
    if (FDBGrid)
        SelectFont(ACanvas, FDBGrid->ExportColumnFont(AColumn), IsPreview);
    const TAlignment alignment = FDBGrid ? FDBGrid->ExportColumnAlignment(AColumn) : taLeftJustify;
    // TextBox already insets the left side; taking the same offset from the right keeps the text
    // off that edge and makes centring even.
    if (alignment == taRightJustify || alignment == taCenter)
        R.setRight(R.right() - DataOffset);
    const bool oneLine = !FDBGrid || FDBGrid->ExportRowHeightFactor() < 1;
    ACanvas.DrawText(text, R,
                     DT_VCENTER | DT_NOPREFIX | (oneLine ? DT_SINGLELINE : DT_WORDBREAK) | alignmentFlags(alignment));
}

void TWZDBGridPrint::DrawPageByNum(TCanvas &ACanvas, bool IsPreview, double PreviewScale, qint32 PageNum)
{
    CheckSource();
    TWaitCursor busy;
    TDbGridPrintColPage noBand;
    const TDbGridPrintColPage *band = &noBand;
    TBookmark bookmark;
    qint32 count = 0;
    bool addTitleOffset = false;
    if (!SingleRow) {
        const qint32 rows = qint32(FRowPages.size());
        const qint32 bands = qint32(FColPages.size());
        if (PageNum < 1 || PageNum > rows * bands)
            return;
        qint32 rowPage, colPage;
        // The numbering must match the loops in Print. With 3 row pages and 2 bands, page 5 is the
        // second row page of the second band in direction 0, and the third row page of the first
        // band otherwise.
        if (FPageOutputDirection == 0) {
            colPage = (PageNum - 1) / rows;
            rowPage = (PageNum - 1) % rows;
        } else {
            rowPage = (PageNum - 1) / bands;
            colPage = (PageNum - 1) % bands;
        }
        band = &FColPages[size_t(colPage)];
        bookmark = FRowPages[size_t(rowPage)].Bookmark;
        count = FRowPages[size_t(rowPage)].RowCount;
        addTitleOffset = rowPage == 0;
    } else if (PageNum < 1 || PageNum > qint32(FSingleRowPages.size())) {
        return;
    }

    // Inside a print the position is already held, and the print gives it back.
    const bool holding = !FPositionHeld;
    if (holding)
        HoldPosition();
    ACanvas.SaveDC();
    const qint32 savedMargin = PageMargin, savedOffset = DataOffset, savedRowHeight = RowHeight;
    const double savedRatio = OutputRatio;
    // The preview below overwrites layout members that FormatPages computed in printer pixels.
    // They are put back even on an exception, or later pages would be drawn from already scaled
    // values.
    auto restore = qScopeGuard([&] {
        PageMargin = savedMargin;
        DataOffset = savedOffset;
        RowHeight = savedRowHeight;
        OutputRatio = savedRatio;
        ACanvas.RestoreDC();
        if (holding)
            ReleasePosition();
    });
    if (IsPreview && PreviewScaleType == sctNone) {
        // For a 600 ppi printer, a 96 ppi screen and a scale of 0.16 the ratio is 1.0. A 4800 by
        // 6600 page with 48 rows then gets a margin of 38, a row height of (1056 - 76) / 48 = 20
        // and an offset of 3.
        OutputRatio = double(PrnPixelsPerInchX) / screenPpi() * PreviewScale;
        PageMargin = int(std::lround(PageWidth * PreviewScale)) / 20;
        RowHeight = (int(std::lround(PageHeight * PreviewScale)) - 2 * PageMargin) / atLeastOne(RowsInPage);
        DataOffset = RowHeight / 6;
    }
    DrawPage(ACanvas, IsPreview, PreviewScale, *band, bookmark, count, addTitleOffset, PageNum);
}

// ---- printing -------------------------------------------------------------------

void TWZDBGridPrint::PreparePrinterCanvas()
{
    TPrinter &printer = Printer();
    TCanvas &canvas = printer.Canvas();
    // The canvas draws in the job's own device pixels; the layout is in the
    // printer's pixels from the printable area's corner.
    const int ppiX = atLeastOne(printer.PixelsPerInchX());
    const int ppiY = atLeastOne(printer.PixelsPerInchY());
    const int devX = canvas.devicePixelsPerInchX();
    const int devY = canvas.devicePixelsPerInchY();
    // One inch of layout units is mapped onto one inch of device pixels: with 600 and 1200 per
    // inch, 300 layout units cover 600 device pixels. The viewport origin is in device pixels, so
    // the physical offsets are converted too.
    canvas.SetMapModeAnisotropic(QSize(ppiX, ppiY), QSize(devX, devY));
    canvas.SetViewportOrg(QPoint(MulDivRounded(printer.PhysicalOffsetX(), devX, ppiX),
                                 MulDivRounded(printer.PhysicalOffsetY(), devY, ppiY)));
    // SelectFont takes its resolution from the canvas font, so this has to be set before the call.
    canvas.Font.setPixelsPerInch(ppiY);
    SelectFont(canvas, FDBGrid->ExportGridFont(), false);
}

void TWZDBGridPrint::BeginPrinterDoc(qint32 NumCopies)
{
    TPrinter &printer = Printer();
    if (printer.Title.isEmpty())
        printer.Title = QGuiApplication::applicationDisplayName();
    // The copy count travels in the device mode, and DM_COPIES marks that member as set. This must
    // precede BeginDoc; if the printer has no device mode, NumCopies has no effect.
    if (const TDeviceMode *current = printer.DeviceMode()) {
        TDeviceMode mode = *current;
        mode.dmCopies = short(std::max(1, NumCopies));
        mode.dmFields |= DM_COPIES;
        printer.SetDeviceMode(mode);
    }
    printer.BeginDoc();
}

void TWZDBGridPrint::PrintPage(const TDbGridPrintColPage &HorzPage, const TBookmark &BM, qint32 RowCount,
                               bool AddTitleOffset, qint32 CurPage)
{
    TPrinter &printer = Printer();
    if (!printer.Printing())
        return;
    bool cancel = false;
    if (OnBeforePrintPage)
        OnBeforePrintPage(this, CurPage, FPageCount, cancel);
    // Cancelling one page aborts the whole job. The check after it also catches a handler that
    // ended the job itself, and the page loops stop once Printing() is false.
    if (cancel && printer.Printing())
        printer.Abort();
    if (!printer.Printing())
        return;
    OutputRatio = 1.0;
    TCanvas &canvas = printer.Canvas();
    canvas.SaveDC();
    auto restore = qScopeGuard([&canvas] { canvas.RestoreDC(); });
    PreparePrinterCanvas();
    canvas.Brush.Color = clWhite;
    DrawPage(canvas, false, 1.0, HorzPage, BM, RowCount, AddTitleOffset, CurPage);
}

void TWZDBGridPrint::Print(qint32 StartPage, qint32 EndPage, qint32 NumCopies, bool Collate)
{
    CheckSource();
    if (SingleRow) {
        PrintSingleRow(StartPage, EndPage, NumCopies);
        return;
    }
    TPrinter &printer = Printer();
    std::unique_ptr<TWaitCursor> busy;
    // Set up before any formatting or holding, so each way out, exceptions included, closes a job
    // still open and returns the dataset to its place.
    auto cleanup = qScopeGuard([&] {
        busy.reset();
        if (printer.Printing() && !printer.Aborted())
            printer.EndDoc();
        ReleasePosition();
    });
    if (!FFormatted) {
        FormatPages(true);
        // The caller could not know the page count before formatting, so its end page is replaced
        // by the last page.
        EndPage = FPageCount;
    } else {
        HoldPosition();
    }
    // A range past the last page adds no empty pages.
    EndPage = std::min(EndPage, FPageCount);

    bool cancel = false;
    if (OnBeforePrint)
        OnBeforePrint(this, 1, FPageCount, cancel);
    // The handler is asked before the printer job begins, so cancelling here leaves no document
    // behind.
    if (cancel)
        return;

    SetPrinterCollate(Collate);
    BeginPrinterDoc(NumCopies);
    if (!printer.Printing())
        return;
    busy = std::make_unique<TWaitCursor>();

    const qint32 rows = qint32(FRowPages.size());
    const qint32 bands = qint32(FColPages.size());
    qint32 pageNo = 0;
    for (qint32 outer = 0; outer < (FPageOutputDirection == 0 ? bands : rows); ++outer) {
        for (qint32 inner = 0; inner < (FPageOutputDirection == 0 ? rows : bands); ++inner) {
            ++pageNo;
            // Skipped pages still count, which keeps the numbers equal to those of the preview.
            if (pageNo < StartPage || pageNo > EndPage)
                continue;
            const qint32 rowPage = FPageOutputDirection == 0 ? inner : outer;
            const qint32 colPage = FPageOutputDirection == 0 ? outer : inner;
            const TDbGridPrintRowPage &page = FRowPages[size_t(rowPage)];
            PrintPage(FColPages[size_t(colPage)], page.Bookmark, page.RowCount, rowPage == 0, pageNo);
            if (!printer.Printing())
                return;
            // A page break goes only between pages; one after the last would eject an empty sheet.
            if (pageNo < EndPage)
                printer.NewPage();
        }
    }
}

void TWZDBGridPrint::PrintSingleRow(qint32 StartPage, qint32 EndPage, qint32 NumCopies)
{
    TPrinter &printer = Printer();
    if (!FFormatted) {
        // Every page of the record, whatever range was asked for: the
        // caller asks for the first page only.
        FormatPages(false);
        EndPage = FPageCount;
    }
    const qint32 last = std::min(EndPage, qint32(FSingleRowPages.size()));
    BeginPrinterDoc(NumCopies);
    auto cleanup = qScopeGuard([&] {
        if (printer.Printing() && !printer.Aborted())
            printer.EndDoc();
    });
    for (qint32 pageNo = std::max(1, StartPage); pageNo <= last; ++pageNo) {
        // The band, bookmark and row count are placeholders: in single-row mode DrawPage branches
        // off before using them and works from the page number alone.
        PrintPage(TDbGridPrintColPage(), TBookmark(), 0, false, pageNo);
        if (!printer.Printing())
            return;
        if (pageNo < last)
            printer.NewPage();
    }
}

} // namespace tabulix
