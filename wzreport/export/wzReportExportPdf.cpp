#include "wzreport/export/wzReportExportPdf.h"

#include "platform/graphics/Picture.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPageObjectKind.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QGuiApplication>
#include <QImage>

#include <cmath>

namespace tabulix {

namespace {

// The kind a position's code is drawn as. Only the codes formatting writes
// name a kind here; any other code from a stored position draws as a band
// below 100 and as a plain printable from 100 on.
TWZPageObjectKind drawnKindOf(qint32 Code)
{
    const TWZPageKindCode kind(Code);
    return kind.isKnown() || kind.isBand() ? kind.kind() : TWZPageObjectKind::Printable;
}

bool isPictureKind(qint32 Code)
{
    const TWZPageKindCode kind(Code);
    return kind.isKnown() && kind.isPicture();
}

TColor colorOf(const QString &Text, TColor Default)
{
    const TColor color = HtmlToColor(Text);
    return color == clNone ? Default : color;
}

} // namespace

float PixelsToPoints(float Pixels)
{
    return Pixels * 72.0f / float(ScreenPixelsPerInchX);
}

int PixelsToPointsRounded(float Pixels)
{
    return RoundHalfEven(PixelsToPoints(Pixels));
}

TRectF PixelRectToPDFRect(int PageHeight, int Left, int Width, int Top, int Height)
{
    TRectF r;
    r.Left = PixelsToPoints(float(Left));
    r.Right = r.Left + PixelsToPoints(float(Width));
    r.Bottom = float(PageHeight) - PixelsToPoints(float(Top));
    r.Top = r.Bottom - PixelsToPoints(float(Height));
    return r;
}

TwzReportExportPdf::TwzReportExportPdf(TWZReport *Report)
    : TwzReportExport(Report)
{
    FUseBaseStream = false;
    FSortObjects = false;
    FCalculateColumnAndRowPositions = false;
    FCompactPositions = true;
}

TwzReportExportPdf::~TwzReportExportPdf() = default;

void TwzReportExportPdf::BeginExport()
{
    TwzReportExport::BeginExport();
    FNeedProcessXObjects = false;
    FXObjectCounter = 0;
    FObjectPointers.clear();
    const TwzReportPageOptions &page = *FReport->PageOptions();
    FPDFPageWidth = PixelsToPointsRounded(float(page.PageW));
    FPDFPageHeight = PixelsToPointsRounded(float(page.PageH));

    CreateOutputStream();
    FDoc = std::make_unique<TwzPDFDocument>(FStream);
    // The menu font comes first, as F0.
    TFont menu;
    const QFont app = QGuiApplication::font();
    menu.Name = app.family();
    menu.Style.set(fsBold, app.bold());
    menu.Style.set(fsItalic, app.italic());
    FDoc->CheckAddFont(menu);

    bool unicode = false;
    CollectObjects(unicode);
    // WinAnsi unless a text needs characters it lacks.
    FDoc->WriteHeader(true, unicode, FPDFPageHeight, FPDFPageWidth, PixelsToPoints(float(page.LeftMarginPix())),
                      PixelsToPoints(float(page.TopMarginPix())), PixelsToPoints(float(page.RightMarginPix())),
                      PixelsToPoints(float(page.BottomMarginPix())), FAuthor, QStringLiteral("Korvane Software"),
                      ApplicationTitle, FDocTitle);
    if (FNeedProcessXObjects)
        WritePictures();
}

void TwzReportExportPdf::CollectObjects(bool &Unicode)
{
    for (TCellRef &p : FCellRefs) {
        TReadObject read = ReadObjectAt(p.StreamPos, TWZPageKindCode(p.ObjectType).isBand());
        if (!read.Visible)
            continue;
        TPDFObjectPointer pointer;
        pointer.StreamPos = p.StreamPos;
        pointer.ObjectType = p.ObjectType;
        pointer.PageNumber = p.PageNum;
        if (auto *label = qobject_cast<TWZLabel *>(read.Object.get())) {
            pointer.PDFInternalFontName = FDoc->CheckAddFont(label->FontName(), label->FontBold(), label->FontItalic());
            if (!Unicode && !FitsAnsiCodePage(label->Text()))
                Unicode = true;
        } else if (isPictureKind(p.ObjectType)) {
            FNeedProcessXObjects = true;
        }
        const QString link = read.Object->HyperLink();
        if (!link.isEmpty() && IsExportableHyperlink(link)) {
            const QRect &r = read.R;
            FDoc->CheckAddHyperlink(link, PixelRectToPDFRect(FPDFPageHeight, r.left(), r.width(), r.top(), r.height()),
                                    p.PageNum);
        }
        p.Tag = int(FObjectPointers.size());
        FObjectPointers.append(pointer);
    }
}

void TwzReportExportPdf::WritePictures()
{
    for (TPDFObjectPointer &pointer : FObjectPointers) {
        if (!isPictureKind(pointer.ObjectType))
            continue;
        TReadObject read = ReadObjectAt(pointer.StreamPos, false);
        if (!read.Visible)
            continue;
        QImage bitmap;
        read.Object->GetBitmap(false, &bitmap);
        if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1) {
            pointer.PDFXObjectIndex = -1;
            continue;
        }
        ++FXObjectCounter;
        FDoc->AddXObject(FXObjectCounter, 0, 0, TPicture(bitmap));
        pointer.PDFXObjectIndex = FXObjectCounter - 1;
        pointer.PDFXObjectImageWidth = bitmap.width();
        pointer.PDFXObjectImageHeight = bitmap.height();
    }
}

void TwzReportExportPdf::EndExport()
{
    if (FDoc)
        FDoc->WriteFooter();
    FDoc.reset();
    FObjectPointers.clear();
    TwzReportExport::EndExport();
}

void TwzReportExportPdf::BeginPage(int)
{
    FDoc->WritePageHeader();
}

void TwzReportExportPdf::EndPage()
{
    FDoc->WritePageFooter();
}

TRectF TwzReportExportPdf::DrawBackgroundAndFrame(TWZPrintable &Obj)
{
    const TRectF b = PixelRectToPDFRect(FPDFPageHeight, Obj.LeftPix(), Obj.WidthPix(), Obj.TopPix(), Obj.HeightPix());
    const bool background = !Obj.BackgroundColor().isEmpty();
    const int frame = Obj.Frame();
    if (!background && frame == 0)
        return b;
    const TColor line = colorOf(Obj.LineColor(), clBlack);
    const float lineWidth = float(Obj.PenWidth()) * 0.2f;
    if (background) {
        const TColor fill = colorOf(Obj.BackgroundColor(), clWhite);
        FDoc->Stream_WriteLine("q");
        if (frame == 15) {
            FDoc->Stream_SetStrokeColor(line);
            FDoc->Stream_SetLineWidth(lineWidth);
        } else {
            FDoc->Stream_SetStrokeColor(fill);
        }
        FDoc->Stream_SetFillColor(fill);
        FDoc->Stream_Rectangle(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
        FDoc->Stream_WriteLine("B");
        FDoc->Stream_WriteLine("Q");
    }
    if (frame != 0) {
        FDoc->Stream_WriteLine("q");
        FDoc->Stream_SetStrokeColor(line);
        FDoc->Stream_SetLineWidth(lineWidth);
        const auto side = [&](float x1, float y1, float x2, float y2) {
            FDoc->Stream_MoveTo(x1, y1);
            FDoc->Stream_LineTo(x2, y2);
        };
        if (frame & wzFrameLeft)
            side(b.Left, b.Top, b.Left, b.Bottom);
        if (frame & wzFrameRight)
            side(b.Right, b.Top, b.Right, b.Bottom);
        if (frame & wzFrameTop)
            side(b.Left, b.Bottom, b.Right, b.Bottom);
        if (frame & wzFrameBottom)
            side(b.Left, b.Top, b.Right, b.Top);
        FDoc->Stream_WriteLine("B");
        FDoc->Stream_WriteLine("Q");
    }
    return b;
}

void TwzReportExportPdf::DrawPicture(const TPDFObjectPointer &Pointer, float x, float y, float w, float h)
{
    const int index = Pointer.PDFXObjectIndex;
    if (index < 0)
        return;
    TPDFPage &page = FDoc->Pages().last();
    if (page.XObjectStartIndex == -1)
        page.XObjectStartIndex = index;
    page.XObjectEndIndex = index;
    FDoc->Stream_WriteLine("q");
    FDoc->Stream_SetImageBox(x, y, w, h);
    FDoc->Stream_WriteLine('/' + FDoc->XObjects().at(index).InternalName.toLatin1() + " Do");
    FDoc->Stream_WriteLine("Q");
}

void TwzReportExportPdf::WriteObject(TWZPrintable *Obj, bool, const TwzReportCellPosition &Position, const QRect &)
{
    // The pointer of the object, made when its reference was read first.
    const qint32 index = FCurrentRef >= 0 ? FCellRefs[size_t(FCurrentRef)].Tag : -1;
    if (index < 0)
        return; // not printed
    const TPDFObjectPointer &pointer = FObjectPointers.at(index);
    switch (drawnKindOf(Position.ObjectType)) {
    case TWZPageObjectKind::Label: {
        auto *label = qobject_cast<TWZLabel *>(Obj);
        const TRectF b = DrawBackgroundAndFrame(*Obj);
        if (!label)
            return;
        const float indent = float(label->TextIndent());
        const float size = float(label->FontSize());
        TRectF t;
        t.Left = b.Left + indent;
        t.Right = b.Right - indent;
        // Top becomes the first baseline below the upper edge.
        t.Top = b.Bottom - indent - size;
        t.Bottom = b.Top + indent - size;
        TStringArray remaining;
        FDoc->WriteTextBox(label->Text(), false, pointer.PDFInternalFontName, label->FontSize(),
                           colorOf(label->ForegroundColor(), clBlack), LabelAlignToAlignment(label->Align()),
                           LabelVertAlignToTextLayout(label->VertAlign()), label->WordWrap(), true, b, t, remaining);
        return;
    }
    case TWZPageObjectKind::Image: {
        const TRectF b = DrawBackgroundAndFrame(*Obj);
        DrawPicture(pointer, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
        return;
    }
    case TWZPageObjectKind::Shape: {
        // A shape is its own picture, background included.
        const TRectF b =
            PixelRectToPDFRect(FPDFPageHeight, Obj->LeftPix(), Obj->WidthPix(), Obj->TopPix(), Obj->HeightPix());
        DrawPicture(pointer, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
        return;
    }
    case TWZPageObjectKind::Checkbox: {
        const TRectF b = DrawBackgroundAndFrame(*Obj);
        const float s = 0.8f * std::min(b.Right - b.Left, b.Bottom - b.Top);
        DrawPicture(pointer, (b.Left + b.Right) / 2 - s / 2, (b.Top + b.Bottom) / 2 - s / 2, s, s);
        return;
    }
    case TWZPageObjectKind::Band:
        DrawBackgroundAndFrame(*Obj);
        return;
    default:
        return;
    }
}

} // namespace tabulix
