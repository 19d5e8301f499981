/*
 * Turns the base class's sheet callbacks into calls on an XLSX document held in FDocument. A sheet
 * comes first, then rows, then cells; a cell's look and mask become a style, and its value kind
 * becomes a storage type. The writing methods reach the workbook through Document(), which throws
 * while none is open. Dates go in as serial numbers that the mask makes readable.
 */
#include "wzcommon/dataexport/wzExportXLSX.h"

#include "platform/graphics/Canvas.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace tabulix {

namespace {

TXlsxCellBorderStyle borderStyle(TCellBorderType type)
{
    switch (type) {
    case cbtThin: return xcbsThin;
    case cbtMedium: return xcbsMedium;
    case cbtThick: return xcbsThick;
    default: return xcbsNone;
    }
}

TXlsxFontStyle fontStyle(const TFont &font)
{
    return MakeXlsxFontStyle(font.Name, font.Size(), font.Style.contains(fsBold), font.Style.contains(fsItalic),
                             font.Style.contains(fsUnderline), font.Style.contains(fsStrikeOut), font.Color);
}

// Dates and times are numbers in a sheet and show as dates through the mask of their style. An
// image cell has no data type; DocumentWriteCell anchors its picture separately.
TxlsxDataType cellType(TSheetValueKind kind)
{
    switch (kind) {
    case svkInt: return xdtInt;
    case svkFloat:
    case svkDate:
    case svkTime:
    case svkDateTime: return xdtFloat;
    case svkBoolean: return xdtBoolean;
    case svkImage: return xdtNone;
    default: return xdtText;
    }
}

} // namespace

TWZExport2Xlsx::TWZExport2Xlsx() = default;

TWZExport2Xlsx::~TWZExport2Xlsx() = default;

// Const covers the exporter alone: the workbook behind the pointer can still be changed, which
// lets the const AddStyle add styles to it.
TwzXlsxDocument &TWZExport2Xlsx::Document() const
{
    if (!FDocument)
        throw EInvalidOperation(QStringLiteral("The workbook is not open."));
    return FDocument->Document;
}

void TWZExport2Xlsx::OpenDocument(bool Shared)
{
    OpenSheetDocument(FDocument, Shared);
}

void TWZExport2Xlsx::CloseDocument(bool MoreTables)
{
    CloseSheetDocument(FDocument, MoreTables);
}

QStringList TWZExport2Xlsx::DocumentSheetNames() const
{
    QStringList names;
    for (const TXlsxSheet &sheet : Document().Sheets())
        names << sheet.Name;
    return names;
}

QStringList TWZExport2Xlsx::DocumentRangeNames() const
{
    QStringList names;
    for (const TXlsxDefinedRange &range : Document().DefinedRages())
        names << range.Name;
    return names;
}

int TWZExport2Xlsx::DocumentRow() const
{
    return Document().Row();
}

void TWZExport2Xlsx::DocumentAddSheet(const QString &Name)
{
    TwzXlsxDocument &doc = Document();
    doc.AddSheet(Name, PaperSizeFromName(QStringLiteral("A4")), false, 0.5f, 0.5f, 0.5f, 0.5f);
    // With one field a row the mappings do not match sheet columns, so there are no widths to set.
    if (SingleRow())
        return;
    int column = 0;
    for (int group = 0; group < DestCols(); ++group) {
        for (int i = 0; i < Mappings()->Count(); ++i) {
            if (!HasCell(i))
                continue;
            // Numbers the written cells from 1 across the groups: three cells in two groups give
            // columns 1 to 6, and column 4 has the first cell's width again. Mappings without a
            // cell take no number, or the widths would shift against the data.
            ++column;
            // A tenth comes off before the conversion, so 100 pixels go in as 90.
            const int width = int(std::lround(XlsxColWidthFromPixels(int(std::lround(GetColumnWidth(i) * 0.9)))));
            doc.AddColSetting(MakeXlsxColSetting(column, column, width, width, true));
        }
    }
}

void TWZExport2Xlsx::DocumentSetFirstDataRow(int Row)
{
    // Needs DocumentAddSheet to have run, as last() must not be called on an empty list.
    Document().Sheets().last().FirstDataRow = Row;
}

void TWZExport2Xlsx::DocumentAddRange(const QString &Name, const QString &Sheet, int Row1, int Col1, int Row2,
                                      int Col2)
{
    Document().AddRange(Name, Sheet, Row1, Col1, Row2, Col2);
}

void TWZExport2Xlsx::DocumentAddRow(bool /*TitleRow*/)
{
    Document().AddRow(0, false);
}

int TWZExport2Xlsx::AddStyle(const TSheetCellLook &Look, const QString &Mask) const
{
    const TXlsxCellBorderStyle side = borderStyle(CellBorderType());
    const TXlsxBorderStyle border = Look.Border ? MakeXlsxBorderStyle(side, side, side, side, 0, 0, 0, 0)
                                                : TwzXlsxDocument::DefaultBorderStyle();
    // The flags switch on the fill, frame and number format just where the look or the mask
    // supplies one.
    return Document().AddStyle(true, Look.Fill != clNone, Look.Border, !Mask.isEmpty(), fontStyle(Look.Font),
                               MakeXlsxFillStyle(Look.Fill), border, MakeXlsxNumberStyle(0, Mask),
                               MakeXlsxCellAlignment(AlignmentToXlsxHorzAlignment(Look.Alignment), xvaCenter, 0,
                                                     false));
}

void TWZExport2Xlsx::DocumentWriteTitle(const QString &Text, const TSheetCellLook &Look)
{
    // A copy, so the caller's look keeps its fill, frame and alignment.
    TSheetCellLook title = Look;
    title.Fill = clNone;
    title.Border = false;
    title.Alignment = taLeftJustify;
    Document().AddColData(Text, xdtText, AddStyle(title, QString()), 20);
}

void TWZExport2Xlsx::DocumentWriteHeaderCell(const QString &Text, const TSheetCellLook &Look)
{
    Document().AddColData(Text, xdtText, AddStyle(Look, QString()), 0);
}

void TWZExport2Xlsx::DocumentWriteCell(const TSheetCell &Cell)
{
    TwzXlsxDocument &doc = Document();
    QString value = Cell.Value;
    if ((Cell.Kind == svkDate || Cell.Kind == svkDateTime || Cell.Kind == svkTime) && !value.isEmpty()) {
        // Before 1899-12-30 a date-time counts its days back while its time
        // still counts forward from the day's start (-1.25 is 1899-12-29
        // 06:00); a sheet's serial counts both on one line (-0.75).
        const double v = StrToFloat(value);
        // For example, -2.5 splits into -2 days and 0.5 and becomes -1.5, while -0.25 becomes
        // 0.25. Values from zero up already match the serial.
        if (v < 0) {
            const double days = std::trunc(v);
            value = FloatToStr(days + std::fabs(v - days));
        }
    }
    doc.AddColData(value, cellType(Cell.Kind), AddStyle(Cell.Look, Cell.Mask), 0);
    // Comes after AddColData, so that Col and Row stand at the cell the picture belongs to.
    if (!Cell.Picture.isEmpty())
        doc.AddImage(&Cell.Picture, doc.Col(), doc.Row(), Cell.PictureWidth, Cell.PictureHeight);
}

QString TWZExport2Xlsx::DateMask(TSheetValueKind Kind) const
{
    // The date part follows the format settings while the time part is fixed: "dd.mm.yyyy" gives
    // "dd.mm.yyyy hh:mm:ss" for a date-time.
    const QString date = DefaultFormatSettings().ShortDateFormat;
    switch (Kind) {
    case svkDate: return date;
    case svkTime: return QStringLiteral("hh:mm:ss");
    default: return date + QStringLiteral(" hh:mm:ss");
    }
}

void TWZExport2Xlsx::WriteWatermark(const QString &AText)
{
    // FDocument is tested directly because Document() would throw; without an open workbook the
    // call does nothing.
    if (AText.isEmpty() || !FDocument)
        return;
    // The picture has a fixed size, so text running past 300 pixels is cut off.
    QImage image(300, 15, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is handed on.
        QPainter painter(&image);
        painter.setPen(Qt::black);
        // drawText takes the baseline, so the ascent is added to leave two pixels above the text.
        painter.drawText(QPoint(2, 2 + painter.fontMetrics().ascent()), AText);
    }
    TwzXlsxDocument &doc = Document();
    const TPicture picture(image);
    // The position is held at zero or above for a sheet that has no cell or row yet.
    doc.AddImage(&picture, std::max(0, doc.Col()), std::max(0, doc.Row()), 0, 0);
}

} // namespace tabulix
