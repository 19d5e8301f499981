/*
 * Writes the report as a workbook with one sheet, holding one page of rows at a time in
 * FPageTableRows. WriteObject moves down to an object's row through filler rows and right to its
 * column through blank cells, so it relies on objects arriving in row and column order. Bands make
 * no cell; they leave a style and a number that are stamped on the rows. EndPage then frames
 * merged ranges, lays band fills and borders over the cells and passes the rows to FDoc, whose
 * header and footer enclose all pages.
 */
#include "wzreport/export/wzReportExportXlsx.h"

#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPageObjectKind.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tabulix {

namespace {

// A colour text of the report; Default when it is empty or not a colour.
TColor colorOf(const QString &Text, TColor Default)
{
    TColor color = clNone;
    try {
        color = HtmlToColor(Text);
        // Ignored: a text that names no colour takes the default.
    } catch (const EConvertError &) {
        // Ignored: a colour text that is not one takes the default.
        color = clNone;
    }
    return color == clNone ? Default : color;
}

// A report turns text by any angle; a sheet knows 0 to 90 degrees up and
// 91 to 180 for 1 to 90 degrees down.
int SheetTextRotation(int Angle)
{
    // Brings negative and large angles into 0 to 359 first: -45 becomes 315, which gives 90 + 45 =
    // 135, or 45 degrees down. Angles between 90 and 270 have no counterpart on a sheet and snap
    // to straight up or straight down: 135 gives 90, 200 gives 180.
    const int a = ((Angle % 360) + 360) % 360;
    if (a <= 90)
        return a;
    if (a >= 270)
        return 90 + (360 - a);
    return a <= 180 ? 90 : 180;
}

// One side of a border: its style and its colour.
struct TBorderSide {
    // Pointers to members, so that the same code can test or copy whichever side it is handed.
    TXlsxCellBorderStyle TXlsxBorderStyle::*Style;
    TColor TXlsxBorderStyle::*Color;
};
constexpr TBorderSide sideLeft{&TXlsxBorderStyle::LeftStyle, &TXlsxBorderStyle::LeftColor};
constexpr TBorderSide sideRight{&TXlsxBorderStyle::RightStyle, &TXlsxBorderStyle::RightColor};
constexpr TBorderSide sideTop{&TXlsxBorderStyle::TopStyle, &TXlsxBorderStyle::TopColor};
constexpr TBorderSide sideBottom{&TXlsxBorderStyle::BottomStyle, &TXlsxBorderStyle::BottomColor};

// Style and colour move together; a style copied alone would be drawn in the colour To had before.
void takeSide(TXlsxBorderStyle &To, const TXlsxBorderStyle &From, const TBorderSide &Side)
{
    To.*Side.Style = From.*Side.Style;
    To.*Side.Color = From.*Side.Color;
}

} // namespace

// Dotted lines have no heavier variant, so their width is ignored. Pen style 5 must be sorted out
// by the caller, as MakeBorderStyleFromFrame does: here it would fall to the default and give a
// solid line.
TXlsxCellBorderStyle PenToXlsxBorderStyle(int PenStyle, int PenWidth)
{
    switch (PenStyle) {
    case 1: return PenWidth <= 1 ? xcbsDashed : xcbsMediumDashed;
    case 2: return xcbsDotted;
    case 3: return PenWidth <= 1 ? xcbsDashDot : xcbsMediumDashDot;
    case 4: return PenWidth <= 1 ? xcbsDashDotDot : xcbsMediumDashDotDot;
    default:
        if (PenWidth <= 1)
            return xcbsThin;
        return PenWidth == 2 ? xcbsMedium : xcbsThick;
    }
}

// All sides share one pen and one colour; the frame bits decide which sides get it. A dashed pen
// of width 2 with the left and top bits gives medium dashes on those two sides and none on the
// others. Pen style 5 or a width below 1 leaves all four empty.
TXlsxBorderStyle MakeBorderStyleFromFrame(TWZPrintable *Obj)
{
    const int frame = Obj->Frame();
    const bool drawn = Obj->PenStyle() != 5 && Obj->PenWidth() > 0;
    const TXlsxCellBorderStyle pen = drawn ? PenToXlsxBorderStyle(Obj->PenStyle(), Obj->PenWidth()) : xcbsNone;
    const auto side = [&](int bit) { return drawn && (frame & bit) ? pen : xcbsNone; };
    const TColor line = colorOf(Obj->LineColor(), clBlack);
    return MakeXlsxBorderStyle(side(wzFrameLeft), side(wzFrameRight), side(wzFrameTop), side(wzFrameBottom), line, line,
                               line, line);
}

TwzReportExportXlsx::TwzReportExportXlsx(TWZReport *Report)
    : TwzReportExport(Report), FDoc(std::make_unique<TwzXlsxDocument>())
{
    // The workbook writer makes the file.
    FUseBaseStream = false;
}

TwzReportExportXlsx::~TwzReportExportXlsx()
{
    FPageTableRows.clear();
    FDoc.reset();
}

// The base call comes first because the checks need the grid's counts. These count grid lines, and
// n lines bound n - 1 columns or rows. A report that is too large is refused before the workbook's
// header is written.
void TwzReportExportXlsx::BeginExport()
{
    TwzReportExport::BeginExport();
    // Beyond these a workbook's references break and it no longer opens.
    if (FColCount - 1 > MaxSheetCols)
        throw Exception(QStringLiteral("The report needs %1 columns, more than the %2 columns of an XLSX worksheet. "
                                       "Export it with a larger cell tolerance or to PDF instead.")
                            .arg(FColCount - 1)
                            .arg(MaxSheetCols));
    if (FRowCount - 1 > MaxSheetRows)
        throw Exception(QStringLiteral("The report needs %1 rows, more than the %2 rows of an XLSX worksheet. "
                                       "Export fewer pages at a time.")
                            .arg(FRowCount - 1)
                            .arg(MaxSheetRows));
    // Clears what an earlier run left. Band numbers start at -1, so the first band gets 0 and
    // differs from the -1 that WriteBufferedRows uses for no neighbour.
    FRowOpened = false;
    FTechnicalRow = false;
    FPage = TPageInfo();
    FPagesBegun = 0;
    FPageTableRows.clear();
    FLastBandNumber = -1;
    FLastBandStyleIndex = 0;
    FDoc->FileName = FFileName;
    FDoc->UseSharedStrings = true;
    FDoc->WriteHeader();
    const TwzReportPageOptions &page = *FReport->PageOptions();
    FDoc->AddSheet(QStringLiteral("Sheet1"), PaperSizeFromName(page.PaperSizeName()), page.Landscape(),
                   PixelsToInches(page.LeftMarginPix()), PixelsToInches(page.RightMarginPix()),
                   PixelsToInches(page.TopMarginPix()), PixelsToInches(page.BottomMarginPix()));
}

void TwzReportExportXlsx::EndExport()
{
    FDoc->WriteFooter();
    TwzReportExport::EndExport();
}

// The page state is reset before the base call, so that a row opened during that call is buffered
// for this page and can become its FirstRow.
void TwzReportExportXlsx::BeginPage(int PageNum)
{
    FPageTableRows.clear();
    FPage = TPageInfo();
    ++FPagesBegun;
    TwzReportExport::BeginPage(PageNum);
}

bool TwzReportExportXlsx::HoldsValue(const TwzReportCellPosition &Position) const
{
    // A text, or a check box that is not drawn as a picture.
    const TWZPageObjectKind kind = Position.KindCode().kind();
    return kind == TWZPageObjectKind::Label || (kind == TWZPageObjectKind::Checkbox && !FCheckboxesAsImages);
}

void TwzReportExportXlsx::NewRow()
{
    TwzReportExport::NewRow();
    if (FCurRow >= MaxSheetRows)
        throw Exception(QStringLiteral("The report needs more than the %1 rows of an XLSX worksheet. "
                                       "Export fewer pages at a time.")
                            .arg(MaxSheetRows));
    if (FCurRow == 0) {
        for (int c = 1; c < FColCount; ++c) {
            const int w = RoundHalfEven(XlsxColWidthFromPixels(FColumnPositions[c] - FColumnPositions[c - 1]));
            if (w > 0)
                FDoc->AddColSetting(MakeXlsxColSetting(c, c, w, w, true));
        }
    }
    TPageInfo &page = FPage;
    // The blank row the grid keeps between two pages.
    const qsizetype previous = qsizetype(FPagesBegun) - 2;
    // Tested before FirstRow is set below, for only a page's first row can be this gap. On the
    // second page FPagesBegun is 2 and entry 0 is compared; on the first, previous is -1 and no
    // row qualifies. EndRow keeps such a row at height 0.
    FTechnicalRow = page.FirstRow == -1 && previous >= 0 && previous < FBlankRowPositions.size()
                    && FCurRow < FRowPositions.size() && FBlankRowPositions[previous] == FRowPositions[FCurRow];
    FPageTableRows.append(TXlsxTableRow());
    if (page.FirstRow == -1)
        page.FirstRow = FCurRow;
    FRowOpened = true;
}

// Blank cells are real entries, which keeps a cell's place in the list equal to its column.
// FrameMergedRanges indexes the cells by column and depends on this.
void TwzReportExportXlsx::AppendBlankCell()
{
    TXlsxTableCell cell;
    cell.Index = FCurCol;
    FPageTableRows.last().Cells.append(cell);
    ++FCurCol;
}

// Does nothing when the row is already closed, so a repeated call is harmless. Otherwise the row
// is padded to the grid's full width, which gives merged ranges and band frames cells to draw on
// up to the last column.
void TwzReportExportXlsx::EndRow()
{
    if (!FRowOpened || FPageTableRows.isEmpty())
        return;
    while (FCurCol < FColCount - 1)
        AppendBlankCell();
    TXlsxTableRow &row = FPageTableRows.last();
    if (row.Height == 0) {
        if (!FTechnicalRow) {
            const int height = FCurRow >= 0 && FCurRow + 1 < FRowPositions.size()
                                   ? FRowPositions[FCurRow + 1] - FRowPositions[FCurRow]
                                   : 0;
            // Without a height from the grid the row is closed with CustomHeight unset.
            if (height <= 0) {
                FRowOpened = false;
                return;
            }
            row.Height = height;
        }
        row.CustomHeight = true;
    }
    FRowOpened = false;
}

// Ties the newest row to the current band. WriteBufferedRows reads the style index for fill and
// frame, and the tag to see where the band starts and ends.
void TwzReportExportXlsx::StampRow()
{
    TXlsxTableRow &row = FPageTableRows.last();
    row.StyleIndex = FLastBandStyleIndex;
    row.Tag = FLastBandNumber;
}

// A filler continues the band before it, so that band's background and side lines run on through
// the gap. CustomHeight is set here because EndRow returns early on a height of 0.
void TwzReportExportXlsx::AddFillerRow()
{
    NewRow();
    TXlsxTableRow &row = FPageTableRows.last();
    row.Height = FCurRow + 1 < FRowPositions.size() ? std::max(0, FRowPositions[FCurRow + 1] - FRowPositions[FCurRow])
                                                    : 0;
    row.CustomHeight = true;
    EndRow();
    StampRow();
}

int TwzReportExportXlsx::BoxStyle(TWZPrintable &Obj)
{
    const TColor fill = colorOf(Obj.BackgroundColor(), clNone);
    // White counts as no fill for the fill flag, as does an empty or unreadable colour text.
    const bool useFill = fill != clNone && ColorToRGB(fill) != 0xFFFFFF;
    return FDoc->AddStyle(false, useFill, Obj.Frame() != 0, false, TwzXlsxDocument::DefaultFontStyle(),
                          MakeXlsxFillStyle(fill), MakeBorderStyleFromFrame(&Obj),
                          TwzXlsxDocument::DefaultNumberStyle(), MakeXlsxCellAlignment(xhaLeft, xvaBottom, 0, false));
}

int TwzReportExportXlsx::TextStyle(TWZPrintable &Obj)
{
    // The cast is unchecked, so Obj must be a label; WriteObject makes sure with qobject_cast.
    auto &label = static_cast<TWZLabel &>(Obj);
    const TColor fill = colorOf(Obj.BackgroundColor(), clNone);
    const bool useFill = fill != clNone && ColorToRGB(fill) != 0xFFFFFF;
    const TXlsxHorzAlignment horz = label.Align() == 1 ? xhaRight : label.Align() == 2 ? xhaCenter : xhaLeft;
    const TXlsxVertAlignment vert = label.VertAlign() == 1 ? xvaBottom : label.VertAlign() == 2 ? xvaCenter : xvaTop;
    return FDoc->AddStyle(true, useFill, Obj.Frame() != 0, false,
                          MakeXlsxFontStyle(label.FontName(), label.FontSize(), label.FontBold(), label.FontItalic(),
                                            label.FontUnderline(), label.FontStrikeOut(),
                                            colorOf(label.ForegroundColor(), clBlack)),
                          MakeXlsxFillStyle(fill), MakeBorderStyleFromFrame(&Obj),
                          TwzXlsxDocument::DefaultNumberStyle(),
                          MakeXlsxCellAlignment(horz, vert, SheetTextRotation(label.TextAngle()), label.WordWrap()));
}

// The picture is anchored to the current row and may come before any row exists, hence the clamps
// to 0. An object that yields no bitmap is skipped.
void TwzReportExportXlsx::PlacePicture(TWZPrintable &Obj, int Col)
{
    QImage bitmap = ExportedObjectPicture(Obj);
    if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1)
        return;
    const TPicture picture(bitmap);
    FDoc->AddImage(&picture, std::max(Col, 0), std::max(FCurRow, 0), 0, 0);
}

void TwzReportExportXlsx::WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position,
                                      const QRect &)
{
    if (PageLevel) {
        PlacePicture(*Obj, Position.Col);
        return;
    }
    const TWZPageKindCode code = Position.KindCode();
    const TWZPageObjectKind kind = code.kind();
    const int row = Position.Row;
    // Closes the open row and fills up to the one before the target: from row 4 to row 7, rows 5
    // and 6 become fillers and NewRow below makes 7.
    if (row > FCurRow) {
        if (FRowOpened)
            EndRow();
        while (FCurRow < row - 1)
            AddFillerRow();
    }
    if (kind == TWZPageObjectKind::Band) {
        // Set after the fillers, which still belong to the previous band, and before NewRow and
        // StampRow, which must see the new one.
        FLastBandStyleIndex = BoxStyle(*Obj);
        ++FLastBandNumber;
    }
    if (row > FCurRow) {
        NewRow();
        StampRow();
    } else if (kind == TWZPageObjectKind::Band && FRowOpened && FPageTableRows.last().Cells.isEmpty()) {
        // The row a page opens before its first object belongs to the band
        // that starts on it.
        StampRow();
    }
    if (kind == TWZPageObjectKind::Band)
        return;
    if (FPageTableRows.isEmpty()) {
        // An object without a row of its own still needs one to lie in.
        NewRow();
        StampRow();
    }
    // A check box is a picture only when asked; otherwise it is a boolean.
    const bool picture = code.isPicture() && (kind != TWZPageObjectKind::Checkbox || FCheckboxesAsImages);
    // The plan may move an object to another column or give it none, so place->Col is used for the
    // cell, and Position.Col only where there is no usable place.
    const std::optional<TwzCellPlace> place = PageCellPlan(Position.PageNum).PlaceOf(Position);
    if (!place || place->Col < FCurCol) {
        // Another object has the cell and this one has no value of its
        // own: a picture still lies on its cell.
        if (picture)
            PlacePicture(*Obj, Position.Col);
        return;
    }
    const int col = place->Col;
    while (FCurCol < col)
        AppendBlankCell();

    const QString link = Obj->HyperLink().trimmed();
    TXlsxTableCell cell;
    cell.Index = col;
    // A link that cannot be exported is dropped without a warning; the cell keeps its text.
    cell.URL = !link.isEmpty() && IsExportableHyperlink(link) ? link : QString();
    const int colSpan = place->ColSpan;
    const int rowSpan = place->RowSpan;
    cell.ColSpan = colSpan;
    cell.RowSpan = rowSpan;
    switch (kind) {
    case TWZPageObjectKind::Image: cell.StyleIndex = BoxStyle(*Obj); break;
    case TWZPageObjectKind::Shape: cell.StyleIndex = 0; break;
    case TWZPageObjectKind::Checkbox:
        cell.StyleIndex = BoxStyle(*Obj);
        // As a picture, the check box leaves only its frame and background in the cell, with no
        // value beneath.
        if (!FCheckboxesAsImages) {
            auto *checkbox = qobject_cast<TWZCheckbox *>(Obj);
            cell.Data = checkbox && checkbox->GetChecked() ? QStringLiteral("1") : QStringLiteral("0");
            cell.DataType = xdtBoolean;
        }
        break;
    case TWZPageObjectKind::Label:
        if (auto *label = qobject_cast<TWZLabel *>(Obj)) {
            cell.StyleIndex = TextStyle(*label);
            cell.Data = label->Text();
            cell.DataType = xdtText;
        }
        break;
    default: break;
    }
    if (picture)
        PlacePicture(*Obj, col);
    FPageTableRows.last().Cells.append(cell);
    FCurCol = col + 1;
    // The columns the object spans get blank cells of their own, to carry the outer border of the
    // merged range.
    while (FCurCol < col + colSpan)
        AppendBlankCell();
    if (colSpan > 1 || rowSpan > 1) {
        // An object at row 5, column 2 spanning 2 rows and 3 columns covers rows 5 to 6 and
        // columns 2 to 4. A range answered with -1 is not remembered, so it is not framed later.
        const TXlsxMergedRange range{FCurRow, col, FCurRow + rowSpan - 1, col + colSpan - 1};
        if (FDoc->AddMergedCell(range.Row1, range.Col1, range.Row2, range.Col2) != -1)
            FPage.Merged.append(range);
    }
}

// The order matters: the filler must exist before the rows are framed and written, and framing
// must wait until the lower rows of a merged range are there.
void TwzReportExportXlsx::EndPage()
{
    TwzReportExport::EndPage();
    TPageInfo &page = FPage;
    // The gap below the page's last row, unless the page has no row at all.
    if (page.FirstRow != -1 && FCurRow >= 0 && FRowPositions.size() > FCurRow + 2
        && FRowPositions[FCurRow + 1] > FRowPositions[FCurRow])
        AddFillerRow();
    page.LastRow = FCurRow;
    FrameMergedRanges(page);
    WriteBufferedRows();
}

// Spreads the border of a range's first cell around the whole range, since each cell of a merged
// range draws its own sides. In a range of 2 by 2, the upper right cell gets the top and right
// sides only.
void TwzReportExportXlsx::FrameMergedRanges(const TPageInfo &Page)
{
    if (Page.FirstRow == -1)
        return;
    for (const TXlsxMergedRange &m : Page.Merged) {
        // Ranges hold sheet rows while the buffer starts at the page's first row: row 42 on a page
        // beginning at 40 is entry 2.
        const int first = m.Row1 - Page.FirstRow;
        if (first < 0 || first >= FPageTableRows.size() || m.Col1 >= FPageTableRows.at(first).Cells.size())
            continue;
        // Copied before the loop, which changes the style of this very cell first.
        const TXlsxBorderStyle outer = FDoc->GetBorderStyle(FPageTableRows.at(first).Cells.at(m.Col1).StyleIndex);
        for (int r = m.Row1; r <= m.Row2; ++r) {
            const int at = r - Page.FirstRow;
            if (at >= FPageTableRows.size())
                break;
            TXlsxTableCells &cells = FPageTableRows[at].Cells;
            for (int c = m.Col1; c <= m.Col2 && c < cells.size(); ++c) {
                TXlsxBorderStyle b = TwzXlsxDocument::DefaultBorderStyle();
                if (c == m.Col1)
                    takeSide(b, outer, sideLeft);
                if (c == m.Col2)
                    takeSide(b, outer, sideRight);
                if (r == m.Row1)
                    takeSide(b, outer, sideTop);
                if (r == m.Row2)
                    takeSide(b, outer, sideBottom);
                cells[c].StyleIndex = FDoc->ChangeBorderStyle(cells[c].StyleIndex, b);
            }
        }
    }
}

// Runs after FrameMergedRanges, so that the cells' own lines and those of merged ranges win over
// the band's. Style index 0 means no band, and such rows stay as they are.
void TwzReportExportXlsx::WriteBufferedRows()
{
    for (qsizetype i = 0; i < FPageTableRows.size(); ++i) {
        TXlsxTableRow &row = FPageTableRows[i];
        const int band = row.StyleIndex;
        // The ends of the buffer count as a change of band, so a frame is closed at the page's top
        // and bottom too.
        const int previousTag = i > 0 ? FPageTableRows.at(i - 1).Tag : -1;
        const int nextTag = i + 1 < FPageTableRows.size() ? FPageTableRows.at(i + 1).Tag : -1;
        if (band > 0) {
            const TXlsxFillStyle fill = FDoc->GetFillStyle(band);
            if (fill.Color != clNone) {
                for (TXlsxTableCell &cell : row.Cells) {
                    // Only cells without a fill take the band's; a label's own background stays.
                    if (FDoc->GetFillStyle(cell.StyleIndex).Color == clNone)
                        cell.StyleIndex = FDoc->ChangeFillStyle(cell.StyleIndex, fill);
                }
            }
            const TXlsxBorderStyle frame = FDoc->GetBorderStyle(band);
            if (!TwzXlsxDocument::SameBorderStyle(frame, TwzXlsxDocument::DefaultBorderStyle())) {
                for (qsizetype c = 0; c < row.Cells.size(); ++c) {
                    TXlsxTableCell &cell = row.Cells[c];
                    const TXlsxBorderStyle own = FDoc->GetBorderStyle(cell.StyleIndex);
                    // Tests read own while changes gather in b, so the cell's style is replaced at
                    // most once, and only if a side was added.
                    TXlsxBorderStyle b = own;
                    // A side of the band's frame where the cell has none.
                    const auto take = [&](bool edge, const TBorderSide &side) {
                        if (edge && frame.*side.Style != xcbsNone && own.*side.Style == xcbsNone)
                            takeSide(b, frame, side);
                    };
                    take(c == 0, sideLeft);
                    take(c == row.Cells.size() - 1, sideRight);
                    take(row.Tag != previousTag, sideTop);
                    take(row.Tag != nextTag, sideBottom);
                    if (!TwzXlsxDocument::SameBorderStyle(b, own))
                        cell.StyleIndex = FDoc->ChangeBorderStyle(cell.StyleIndex, b);
                }
            }
        }
        // Screen pixels at 96 an inch to points.
        FDoc->AddRow(RoundHalfEven(row.Height * 0.75), row.CustomHeight);
        for (const TXlsxTableCell &cell : row.Cells)
            FDoc->AddColData(cell.Data, cell.DataType, cell.StyleIndex, cell.Height, cell.URL);
    }
}

} // namespace tabulix
