/*
 * Draws records as a table of boxes on PDF pages, written to the output stream through FDocument.
 * WriteHeader comes first: it resets the page state, registers fonts, lays out FColumns and, where
 * picture fields exist, visits the records in advance to collect their images. WriteRecord then
 * sends each row through WriteCell once to measure and once to draw, and repeats both while text
 * is left over. FVertOffset, the distance used up from the top of the page, ties the steps
 * together: titles, rows and page breaks move it, and vertical positions are derived from it.
 */
#include "wzcommon/dataexport/wzExportPDF.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Picture.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/documents/wzPDFDocument.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <cmath>

namespace tabulix {

namespace {

constexpr TColor kHeaderGrey = 0xD6D6D6; // RGB 214, 214, 214
constexpr TColor kFrameSilver = 0xC0C0C0;

// The binary blobs drawn as pictures; OLE objects hold no picture to draw.
bool isPictureFieldType(TFieldType type)
{
    return IsBinaryBlobDataType(type) && type != ftParadoxOle && type != ftDBaseOle;
}

// Used when the grid does not style the export. The declared size of a text field serves as its
// pixel width but is raised to at least 200: size 50 gives 200, size 300 gives 300. Memos get 200;
// other types and a missing field get 100.
int pixelWidthOfField(const TField *field)
{
    if (!field)
        return 100;
    if (IsCharDataType(field->DataType()))
        return std::max(field->Size(), 200);
    return IsGridMemoType(field->DataType()) ? 200 : 100;
}

// A point is 1/72 inch, so at 96 pixels per inch 100 pixels become 75 points. The result is
// rounded to a whole point.
int toPoints(double pixels)
{
    return int(std::lround(pixels * 72 / screenPixelsPerInch()));
}

// What a cell of the table is drawn in: a registered font resource, its
// size and colour.
struct CellFont {
    QString InternalName;
    int Size = 10;
    TColor Color = clBlack;
};

} // namespace

TWZExport2PDF::TWZExport2PDF()
{
    // Set once here and kept out of the stored properties by DefineProperties.
    SetLineTerminator(QStringLiteral("\r\n"));
}

TWZExport2PDF::~TWZExport2PDF() = default;

void TWZExport2PDF::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    table.SetWords("CellBorderType", CellBorderTypeWords())
        .SetWords("ImageCellDrawType", {QStringLiteral("icdStretch"), QStringLiteral("icdFitWithProportions"),
                                        QStringLiteral("icdRealSize")})
        .SetDefault("Linearized", true)
        .SetDefault("CellBorderType", QStringLiteral("cbtNone"))
        .SetDefault("IncludeImages", true)
        .SetDefault("WordWrap", true)
        .SetDefault("Compress", true)
        .SetDefault("TextToUnicode", false)
        .SetDefault("ImageCellDrawType", QStringLiteral("icdFitWithProportions"))
        .SetDefault("TableTitle", QString())
        .SetDefault("InfoCreator", QString())
        .SetDefault("InfoTitle", QString())
        .SetDefault("InfoAuthor", QString())
        .SetDefault("InfoProducer", QString())
        .SetStored("LineTerminator", false);
}

// Decides for the whole export whether widths, colours and fonts come from the grid or from the
// fields and the defaults here.
bool TWZExport2PDF::GridStyling() const
{
    return DBGrid() && UseGUIViewSettings();
}

// The numeric value of the enum is the width, so reordering its constants would change the layout.
float TWZExport2PDF::BorderWidth() const
{
    return float(FCellBorderType); // none, thin, medium, thick: 0 to 3 points
}

// True as soon as one mapping leads to a picture field, which is when WritePictures needs a pass
// of its own over the records. The field is found in the same way as in SetUpColumns, and the two
// have to agree. Expressions have no field and never count.
bool TWZExport2PDF::VisitsRecordsTwice() const
{
    if (!FIncludeImages || !Mappings())
        return false;
    for (int i = 0; i < Mappings()->Count(); ++i) {
        const TFieldMapping *m = Mappings()->GetItem(i);
        if (m->SrcIsExpression())
            continue;
        const TField *field = nullptr;
        if (GridStyling()) {
            const int column = MappingGridColumn(i);
            field = column >= 0 ? DBGrid()->ExportColumnField(column) : nullptr;
        } else if (SrcDataset()) {
            field = SrcDataset()->FindField(m->SrcFieldName());
        }
        if (field && isPictureFieldType(field->DataType()))
            return true;
    }
    return false;
}

void TWZExport2PDF::WriteWatermark(const QString &AText, TWatermarkType AType, TColor AColor)
{
    // Without a document, that is before a first WriteHeader, the call does nothing.
    if (AText.isEmpty() || !FDocument)
        return;
    // The way through ANSI bytes and back reduces the text to characters that encoding can hold.
    FDocument->WriteWatermark(TEncoding::ANSI()->GetString(TEncoding::ANSI()->GetBytes(AText)), AType, AColor);
}

// Adds one column for each mapping, even one without a target name, so that an index into FColumns
// is also a mapping index. It may swap the page's width and height, so it has to run before the
// document header is written with them.
void TWZExport2PDF::SetUpColumns(bool &HasPictures)
{
    HasPictures = false;
    FColumns.clear();
    const bool grid = GridStyling();
    const float b = BorderWidth();
    float tableWidth = 0;
    // Takes the exporter's own font, else the fallback, else the named resource at the default
    // size. The first two are registered with the document on the way; the named ones are
    // registered by WriteHeader beforehand.
    const auto fontOf = [this](const TFont *own, const TFont *fallback, const QString &resource) {
        CellFont f;
        if (const TFont *font = own ? own : fallback) {
            f.InternalName = FDocument->CheckAddFont(*font);
            f.Size = font->Size();
            f.Color = font->Color;
        } else {
            f.InternalName = resource;
            f.Size = FDefaultFontSize;
        }
        return f;
    };
    for (int i = 0; i < Mappings()->Count(); ++i) {
        const TFieldMapping *m = Mappings()->GetItem(i);
        TPDFColumn c;
        int width = 100;
        const TField *field = nullptr;
        // Both fonts live for the whole loop round because the fallback pointers refer to them
        // until fontOf has run.
        TFont titleFont;
        TFont rowFont;
        const TFont *titleFallback = nullptr;
        const TFont *rowFallback = nullptr;
        if (grid) {
            // An expression has no grid column; -1 gives it the fonts of the whole grid and leaves
            // its width at 100.
            const int column = m->SrcIsExpression() ? -1 : MappingGridColumn(i);
            const TColor gridColor = DBGrid()->ExportGridColor();
            c.TitleBackColor = DBGrid()->ExportFixedColor();
            c.BackColor = gridColor;
            if (column < 0) {
                titleFont = DBGrid()->ExportTitleFont();
                rowFont = DBGrid()->ExportGridFont();
            } else {
                width = DBGrid()->ExportColumnWidth(column);
                if (width < 0)
                    width = 80;
                field = DBGrid()->ExportColumnField(column);
                c.TitleAlignment = DBGrid()->ExportColumnTitleAlignment(column);
                c.Alignment = DBGrid()->ExportColumnAlignment(column);
                const TColor own = DBGrid()->ExportColumnColor(column);
                c.BackColor = own == clNone ? gridColor : own;
                titleFont = DBGrid()->ExportColumnTitleFont(column);
                rowFont = DBGrid()->ExportColumnFont(column);
            }
            titleFallback = &titleFont;
            rowFallback = &rowFont;
        } else {
            if (!m->SrcIsExpression() && SrcDataset())
                field = SrcDataset()->FindField(m->SrcFieldName());
            width = pixelWidthOfField(field);
            c.TitleBackColor = kHeaderGrey;
            c.Alignment = field ? field->Alignment() : taLeftJustify;
            c.BackColor = clWhite;
        }
        const CellFont title = fontOf(ColHeadersFont(), titleFallback, QStringLiteral("F0"));
        c.TitleFontInternalName = title.InternalName;
        c.TitleFontSize = title.Size;
        c.TitleFontColor = title.Color;
        const CellFont row = fontOf(RowsFont(), rowFallback, QStringLiteral("F1"));
        c.FontInternalName = row.InternalName;
        c.FontSize = row.Size;
        c.FontColor = row.Color;
        if (field && isPictureFieldType(field->DataType()))
            HasPictures = true;
        c.PDFWidth = toPoints(width);
        // A column takes its width, one point and the border: 75 points with a border of 2 take
        // 78. WriteTitle and WriteCell step along x by the same sum, so all of them have to change
        // together.
        tableWidth += b + float(c.PDFWidth) + 1;
        FColumns.append(c);
    }
    // WriteHeader has just set the page to 612 by 792, so the swap turns it to landscape. A margin
    // of 36 would put the limit at 612 - 72 = 540 points. The page is turned even if the table is
    // still too wide afterwards; the check below deals with that.
    if (tableWidth > float(FPageWidth) - 2 * FPageMargin)
        std::swap(FPageWidth, FPageHeight);
    // The rows are drawn across one page: a column that starts past the
    // right margin, or runs off the paper, would be missing from a file
    // that looks complete. The run is refused and names them.
    QStringList cut;
    float x = FPageMargin;
    for (int i = 0; i < FColumns.size(); ++i) {
        const float w = float(FColumns.at(i).PDFWidth);
        const QString name = Mappings()->GetItem(i)->TrgFieldName();
        // A column may reach into the right margin but not beyond the paper: on a page 792 wide,
        // an end at 792 passes and one at 793 is refused. Columns without a name are not reported,
        // since WriteCell draws nothing for them, but they still take up width.
        if (!name.isEmpty() && (x > float(FPageWidth) - FPageMargin || x + w > float(FPageWidth)))
            cut << name;
        x += w + 1 + b;
    }
    if (!cut.isEmpty())
        throw Exception(QStringLiteral("The columns %1 do not fit across the PDF page (%2 points wide); leave "
                                       "columns out or make them narrower.")
                            .arg(cut.join(QStringLiteral(", ")))
                            .arg(FPageWidth));
}

// The order matters. Fonts need the document, SetUpColumns needs the fonts and may turn the page,
// the document header needs the final page size, and pictures are collected before the first page
// is opened.
void TWZExport2PDF::WriteHeader()
{
    // A second run with the same object starts from the constructor's page.
    FPageHeight = 792;
    FPageWidth = 612;
    FVertOffset = FPageMargin;
    FCurrentRow = 0;
    FRowPageBreak = false;
    FCalculatingRowHeight = false;
    FDocument = std::make_unique<TwzPDFDocument>(OutputStream());

    if (GridStyling()) {
        FDocument->CheckAddFont(DBGrid()->ExportTitleFont());
        FDocument->CheckAddFont(DBGrid()->ExportGridFont());
    } else if (FTextToUnicode) {
        // SetUpColumns falls back on the names F0 and F1, and the table title is set in F0, so
        // both branches without grid styling have to register the pair.
        FDocument->AddFont(QStringLiteral("Arial"), QStringLiteral("Arial"), QStringLiteral("F0"), true, false);
        FDocument->AddFont(QStringLiteral("Arial"), QStringLiteral("Arial"), QStringLiteral("F1"), false, false);
    } else {
        FDocument->AddFont(QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold"), QStringLiteral("F0"), true,
                           false);
        FDocument->AddFont(QStringLiteral("Helvetica"), QStringLiteral("Helvetica"), QStringLiteral("F1"), false,
                           false);
    }

    bool hasPictures = false;
    SetUpColumns(hasPictures);
    FDocument->WriteHeader(FCompress, FTextToUnicode, FPageHeight, FPageWidth, FPageMargin, FPageMargin, FPageMargin,
                           FPageMargin, FInfoAuthor, FInfoProducer, FInfoCreator, FInfoTitle);
    if (FIncludeImages && hasPictures)
        WritePictures();
    FDocument->WritePageHeader();
    NewPageLineWidth();

    QString title = FTableTitle;
    // A valid mapping's title replaces FTableTitle even when it is empty; an index out of range
    // leaves FTableTitle in place.
    if (MultiExportItemIndex() >= 0 && TableMappings() && MultiExportItemIndex() < TableMappings()->Count())
        title = TableMappings()->GetItem(MultiExportItemIndex())->TrgTableTitle();
    if (!title.isEmpty()) {
        const TFont *font = TableTitleFont();
        TRectF r;
        r.Left = FPageMargin;
        r.Right = float(FPageWidth) - FPageMargin;
        // The box starts without height. WriteTextBox extends it, and the difference between
        // Bottom and Top then tells how far to move down.
        r.Top = r.Bottom = float(FPageHeight) - FVertOffset - 14;
        TStringArray remaining;
        FDocument->WriteTextBox(title, false, QStringLiteral("F0"), font ? font->Size() : 14,
                                font ? font->Color : clBlack, taLeftJustify, tlTop, FWordWrap, false, TRectF(), r,
                                remaining);
        FVertOffset += r.Bottom - r.Top + 5;
    }
}

// Stores each picture with its mapping index and record number, the two keys by which WriteCell
// finds it again.
void TWZExport2PDF::WritePictures()
{
    if (MaxRows() == 0 || ExportMode() == emCreate || ExportMode() == emReplace)
        return;
    const bool grid = GridStyling();
    int recordNo = 0;
    int counter = 1;
    // The limit matters only if MaxRows is above 0; with 10, the visit stops once 10 records have
    // been counted.
    VisitRecords([this, &recordNo] { return MaxRows() > 0 && recordNo >= MaxRows(); },
                 [&] {
                     // Counts from 1, as FCurrentRow does in WriteRecord, and is raised for
                     // records without pictures too. If the two counts differed, pictures would
                     // land in the wrong rows.
                     ++recordNo;
                     for (int i = 0; i < Mappings()->Count(); ++i) {
                         const TFieldMapping *m = Mappings()->GetItem(i);
                         if (m->SrcIsExpression())
                             continue;
                         TPicture picture;
                         try {
                             if (grid) {
                                 const int column = MappingGridColumn(i);
                                 const TField *field = column >= 0 ? DBGrid()->ExportColumnField(column) : nullptr;
                                 if (!field || !isPictureFieldType(field->DataType()))
                                     continue;
                                 TDBGridCellParams &p = CellParams();
                                 // The cell parameters are one shared object, so text and image
                                 // index of the cell before are cleared before the grid fills it.
                                 p.Text.clear();
                                 p.SetImageIndex(-1);
                                 DBGrid()->ExportCellParams(column, p);
                                 bool standard = false;
                                 const QImage image = DBGrid()->ExportCellGraphic(column, p, standard);
                                 if (!image.isNull())
                                     picture = TPicture(image);
                             } else {
                                 const TField *field = SrcDataset()->FindField(m->SrcFieldName());
                                 if (!field || !isPictureFieldType(field->DataType()))
                                     continue;
                                 picture = FieldPicture(field);
                             }
                         } catch (const ENotSupported &) {
                             continue; // a metafile: its cell draws nothing
                         }
                         // The counter moves on only for a picture that is really added, so the
                         // numbers have no gaps.
                         if (!picture.isEmpty())
                             FDocument->AddXObject(counter++, i, recordNo, picture);
                     }
                 });
}

void TWZExport2PDF::NewPageLineWidth()
{
    FDocument->Stream_SetLineWidth(0.4f * BorderWidth());
}

// Looks only at whether the offset has passed the bottom margin, not at whether the next row will
// fit. An offset exactly on the limit stays on the page. The old page is closed before the next
// one opens, and the offset returns to the top margin.
void TWZExport2PDF::CheckPageBreak()
{
    if (FVertOffset <= float(FPageHeight) - FPageMargin)
        return;
    FDocument->WritePageFooter();
    FVertOffset = FPageMargin;
    FDocument->WritePageHeader();
    NewPageLineWidth();
}

// PDF measures y upwards, FVertOffset downwards, so the lower edge is found by subtraction. With
// page height 792, offset 100, h 20 and border 1 the box starts at y 671 and is 22 high.
void TWZExport2PDF::DrawBox(float x, float w, float h, TColor Stroke, TColor Fill)
{
    const float b = BorderWidth();
    // The colours come before the rectangle because PDF allows no colour change between building a
    // path and painting it. The operator B then fills and strokes in one step.
    FDocument->Stream_SetStrokeColor(Stroke);
    FDocument->Stream_SetFillColor(Fill);
    FDocument->Stream_Rectangle(x, float(FPageHeight) - FVertOffset - h - b, 1 + w + b, 1 + h + b);
    FDocument->Stream_WriteLine("B");
}

// Goes over the header cells three times. The first walk finds the height of the tallest title,
// which all boxes share; the second draws the boxes; the third writes the texts, so that no box
// covers them.
void TWZExport2PDF::WriteTitle()
{
    const float b = BorderWidth();
    const float right = float(FPageWidth) - FPageMargin;
    // Walks the header cells that start inside the margin; each gets its
    // box, the clipping rectangle and the text box.
    const auto walk = [&](const std::function<void(int, float, TRectF &, const TRectF &)> &cell) {
        float x = FPageMargin;
        for (int i = 0; i < FColumns.size(); ++i) {
            const TPDFColumn &c = FColumns.at(i);
            TRectF r;
            r.Left = x + 1 + b;
            r.Right = x + float(c.PDFWidth);
            r.Top = r.Bottom = float(FPageHeight) - FVertOffset - float(c.TitleFontSize);
            cell(i, x, r, TRectF());
            x += float(c.PDFWidth) + 1 + b;
            // The step along x is checked after each cell, so a cell that would start beyond the
            // right margin is not visited.
            if (x > right)
                break;
        }
    };
    float h = 0;
    walk([&](int i, float, TRectF &r, const TRectF &) {
        const TPDFColumn &c = FColumns.at(i);
        TStringArray remaining;
        FDocument->WriteTextBox(Mappings()->GetItem(i)->TrgFieldName(), true, c.TitleFontInternalName,
                                c.TitleFontSize, c.TitleFontColor, c.TitleAlignment, tlTop, false, false, TRectF(),
                                r, remaining);
        h = std::max(h, r.Bottom - r.Top);
    });
    // Without a border the frame is drawn in the fill colour and does not show.
    walk([&](int i, float x, TRectF &, const TRectF &) {
        const TPDFColumn &c = FColumns.at(i);
        DrawBox(x, float(c.PDFWidth), h, FCellBorderType != cbtNone ? kFrameSilver : c.TitleBackColor,
                c.TitleBackColor);
    });
    walk([&](int i, float x, TRectF &r, const TRectF &) {
        const TPDFColumn &c = FColumns.at(i);
        // The clipping rectangle spans the cell's box, so a long title, which is not wrapped here,
        // does not run into its neighbour.
        TRectF clip;
        clip.Left = x;
        clip.Top = float(FPageHeight) - FVertOffset - h - b;
        clip.Right = x + float(c.PDFWidth) + 1 + b;
        clip.Bottom = float(FPageHeight) - FVertOffset + 1;
        TStringArray remaining;
        FDocument->WriteTextBox(Mappings()->GetItem(i)->TrgFieldName(), false, c.TitleFontInternalName,
                                c.TitleFontSize, c.TitleFontColor, c.TitleAlignment, tlTop, false, true, clip, r,
                                remaining);
    });
    FVertOffset += h + 1 + b;
}

// After measuring, the same record goes through the base again to be drawn, so the row state is
// restored only in passes that draw.
void TWZExport2PDF::RestoreRowState()
{
    if (!FCalculatingRowHeight)
        TWZExport::RestoreRowState();
}

// Works through one record in pairs of passes, measuring before drawing because each box needs the
// height of the tallest cell. The export level is elCell meanwhile, except for totals, and is put
// back on every way out.
void TWZExport2PDF::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    if (saved != elTotals)
        SetExportLevel(elCell);
    const int rowsBefore = RowsExported();
    // Both passes of a row go through the base, which counts the record
    // once per pass; the row counts once.
    const auto pass = [&](bool measure, bool aggregates) {
        // The height is reset for measuring alone; the drawing pass that follows relies on the
        // value found.
        FCalculatingRowHeight = measure;
        if (measure)
            FCurrentRowHeight = 0;
        SetRowsExported(rowsBefore);
        TWZExport::WriteRecord(true, aggregates);
    };
    try {
        // Raised once per record and not per pass, so that it matches the picture numbers and a
        // continued row keeps its background colour.
        ++FCurrentRow;
        CheckPageBreak();
        for (TPDFColumn &c : FColumns)
            c.Buffer.clear();
        pass(true, false);
        // Of all passes only this one may update the aggregates; otherwise one record would be
        // added up several times.
        pass(false, UpdateAggregates);
        const auto carried = [this] {
            for (const TPDFColumn &c : FColumns)
                if (!c.Buffer.isEmpty())
                    return true;
            return false;
        };
        const float b = BorderWidth();
        // Each round draws what the round before left in the buffers. FRowPageBreak tells
        // WriteCell to take those lines instead of the cell's text. The offset is moved past the
        // drawn part first, so that CheckPageBreak can open a new page for the rest.
        while (carried()) {
            FRowPageBreak = true;
            FVertOffset += FCurrentRowHeight + 1 + b;
            CheckPageBreak();
            pass(true, false);
            pass(false, false);
            FRowPageBreak = false;
        }
        FVertOffset += FCurrentRowHeight + 1 + b;
    } catch (...) {
        // A failed row must not leave the next one measuring or continuing.
        FCalculatingRowHeight = false;
        FRowPageBreak = false;
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered);
}

void TWZExport2PDF::DrawPicture(const TPDFXObject &Image, const TRectF &R)
{
    // Top is the larger y value here, so the height is Top minus Bottom. The box is widened by a
    // point on both sides of the text area.
    const TRectF box{R.Left - 1, float(FPageHeight) - FVertOffset, R.Right + 1,
                     float(FPageHeight) - FVertOffset - FCurrentRowHeight - 1};
    const float boxWidth = box.Right - box.Left;
    const float boxHeight = box.Top - box.Bottom;
    float left = box.Left;
    float bottom = box.Bottom;
    float pw = boxWidth;
    float ph = boxHeight;
    if (FImageCellDrawType == icdFitWithProportions) {
        const double ppi = screenPixelsPerInch();
        const double naturalWidth = Image.Width * 72 / ppi;
        pw = float(std::lround(naturalWidth));
        ph = float(std::lround(Image.Height * 72 / ppi));
        // A picture is only ever made smaller. In a box of 100 by 50, one of 200 by 80 points is
        // first fitted to the height, giving a width of 125; that is still too wide, so the width
        // becomes 100 and the height 80 * 100 / 200 = 40.
        if (boxWidth < pw || boxHeight < ph) {
            pw = MulDivFloat(pw, boxHeight, ph);
            if (boxWidth > pw)
                ph = boxHeight;
            else {
                pw = boxWidth;
                ph = float(ph * boxWidth / naturalWidth);
            }
        }
        // The cell's alignment places the picture sideways, with left as the default; vertically
        // it is centred.
        switch (CellParams().Alignment) {
        case taRightJustify: left = box.Right - pw; break;
        case taCenter: left = box.Left + (boxWidth - pw) / 2; break;
        default: break;
        }
        bottom = box.Bottom + (boxHeight - ph) / 2;
    }
    // The operators q and Q save and restore the graphics state, so the placement set for the
    // picture does not shift what is drawn after it.
    FDocument->Stream_WriteLine("q");
    FDocument->Stream_SetImageBox(left, bottom, pw, ph);
    FDocument->Stream_WriteLine('/' + Image.InternalName.toLatin1() + " Do");
    FDocument->Stream_WriteLine("Q");
}

// Called for each cell in both kinds of pass. Measuring only raises FCurrentRowHeight; drawing
// paints the box first and then the picture or the text on top.
void TWZExport2PDF::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    Q_UNUSED(Totals);
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    if (m->TrgFieldName().isEmpty() || MappingIndex >= FColumns.size())
        return;
    const float b = BorderWidth();
    float x = FPageMargin;
    // The position is added up from the columns to the left, with the same step and right limit as
    // in WriteTitle.
    for (int i = 0; i < MappingIndex; ++i) {
        x += float(FColumns.at(i).PDFWidth) + 1 + b;
        if (x > float(FPageWidth) - FPageMargin)
            return;
    }
    TPDFColumn &c = FColumns[MappingIndex];
    const float w = float(c.PDFWidth);
    const TDBGridCellParams &p = CellParams();

    QString fontName = p.FontName;
    TFontStyles fontStyle = p.FontStyle;
    int fontSize = p.FontSize;
    TColor fontColor = p.FontColor;
    if (const TFont *font = RowsFont()) {
        fontName = font->Name;
        fontStyle = font->Style;
        fontSize = font->Size();
        fontColor = font->Color;
    }
    // The values may come from RowsFont or from the cell; a size of 0 or less and the colour
    // clNone are replaced, as text cannot be drawn with them.
    if (fontSize <= 0)
        fontSize = FDefaultFontSize;
    if (fontColor == clNone)
        fontColor = clBlack;
    const QString resource = FDocument->PDFFontInternalName(fontName, fontStyle, fontSize, fontColor);

    TRectF r;
    r.Left = x + 1 + b;
    r.Right = x + w;
    r.Top = r.Bottom = float(FPageHeight) - FVertOffset - float(fontSize);

    if (!FCalculatingRowHeight) {
        // Even rows take the alternate colour if one is set, so of rows 1 to 4 it is 2 and 4. Both
        // clNone and black end up as white.
        TColor back = AlternateRowColor() != clNone && FCurrentRow % 2 == 0 ? AlternateRowColor() : c.BackColor;
        if (back == clNone || back == clBlack)
            back = clWhite;
        DrawBox(x, w, FCurrentRowHeight, FCellBorderType != cbtNone ? kFrameSilver : back, back);
    }
    // On a continued row, a cell whose text is finished still gets its box above, so the row stays
    // closed, but nothing more is written in it.
    if (FRowPageBreak && c.Buffer.isEmpty())
        return;

    bool pictureDrawn = false;
    // Pictures belong to the first drawing pass and are not repeated on a continued row. They add
    // nothing to the row height, which comes from the measured text.
    if (!FCalculatingRowHeight && FIncludeImages && !FRowPageBreak) {
        const TPDFXObjects &images = FDocument->XObjects();
        for (int i = 0; i < images.size(); ++i) {
            if (images.at(i).Col != MappingIndex || images.at(i).Row != FCurrentRow)
                continue;
            // The page keeps the range of pictures it uses: the start is set once, while it is
            // still -1, and the end moves with each further picture.
            TPDFPage &page = FDocument->Pages().last();
            if (page.XObjectStartIndex == -1)
                page.XObjectStartIndex = i;
            page.XObjectEndIndex = i;
            DrawPicture(images.at(i), r);
            pictureDrawn = true;
            break;
        }
    }
    if (!pictureDrawn) {
        const QString text = FRowPageBreak ? QString() : p.Text;
        // Lines carry the leftover text in both directions: on a continued row they are the input,
        // and after the call they hold what is still to be written. Only the drawing pass stores
        // them in Buffer, so measuring leaves the same lines for it.
        TStringArray lines = FRowPageBreak ? c.Buffer : TStringArray();
        FDocument->WriteTextBox(text, FCalculatingRowHeight, resource, fontSize, fontColor, p.Alignment, tlTop,
                                FWordWrap, false, TRectF(), r, lines);
        if (FCalculatingRowHeight)
            FCurrentRowHeight = std::max(FCurrentRowHeight, r.Bottom - r.Top);
        else
            c.Buffer = lines;
    }
    // Left out while measuring, since the same cell comes by again to be drawn.
    if (!FCalculatingRowHeight && Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

void TWZExport2PDF::WriteFooter()
{
    if (!FDocument)
        return;
    FDocument->WriteFooter();
    // Missing characters do not fail the export; they are gathered into one warning after the
    // document has been finished.
    if (const QStringList missing = FDocument->MissingCharacters(); !missing.isEmpty())
        AddWarning(MissingGlyphsWarning(missing));
}

} // namespace tabulix
