#include "wzreport/export/wzReportExportPdf.h"

#include "platform/graphics/Picture.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPageFile.h"
#include "wzreport/engine/wzPageObjectKind.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QBuffer>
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

TwzReportExportPdf::TwzReportExportPdf(TWZReport *Report) : TwzReportExport(Report)
{
    FUseBaseStream = false;
    FSortObjects = false;
    FCalculateColumnAndRowPositions = false;
    FCompactPositions = true;
    FRefsPageByPage = true;
}

TwzReportExportPdf::~TwzReportExportPdf() = default;

void TwzReportExportPdf::StartDocument(QIODevice *Stream)
{
    FNeedProcessXObjects = false;
    FXObjectCounter = 0;
    FPictures.clear();
    FNextPicture = 0;
    FLastFont.clear();
    FLastFontName.clear();
    const TwzReportPageOptions &page = *FReport->PageOptions();
    // On its paper, the page has the paper's size, as when it is printed:
    // A4 is 794 x 1123 pixels, which would make 596 x 842 points.
    const QSizeF paper = PagePaperPoints(page);
    FPDFPageWidth = paper.isEmpty() ? PixelsToPointsRounded(float(page.PageW)) : qRound(paper.width());
    FPDFPageHeight = paper.isEmpty() ? PixelsToPointsRounded(float(page.PageH)) : qRound(paper.height());
    FDoc = std::make_unique<TwzPDFDocument>(Stream);
    FDoc->SetCreationDate(FCreationDate);
    FDoc->SetPackingWorkers(FPackingWorkers);
    // The menu font comes first, as F0.
    TFont menu;
    const QFont app = QGuiApplication::font();
    menu.Name = app.family();
    menu.Style.set(fsBold, app.bold());
    menu.Style.set(fsItalic, app.italic());
    FDoc->CheckAddFont(menu);
}

void TwzReportExportPdf::WriteDocumentHeader(bool Unicode)
{
    const TwzReportPageOptions &page = *FReport->PageOptions();
    const int mediaWidth = FPlacement ? qRound(FPlacement->Paper.width()) : FPDFPageWidth;
    const int mediaHeight = FPlacement ? qRound(FPlacement->Paper.height()) : FPDFPageHeight;
    FDoc->WriteHeader(true, Unicode, mediaHeight, mediaWidth, PixelsToPoints(float(page.LeftMarginPix())),
                      PixelsToPoints(float(page.TopMarginPix())), PixelsToPoints(float(page.RightMarginPix())),
                      PixelsToPoints(float(page.BottomMarginPix())), FAuthor, QStringLiteral("Korvane Software"),
                      ApplicationTitle, FDocTitle);
}

void TwzReportExportPdf::BeginExport()
{
    TwzReportExport::BeginExport();
    CreateOutputStream();
    StartDocument(FStream);
    bool unicode = false;
    CollectObjects(unicode);
    // WinAnsi unless a text needs characters it lacks.
    WriteDocumentHeader(unicode);
    if (FNeedProcessXObjects)
        WritePictures();
}

void TwzReportExportPdf::CollectObjects(bool &Unicode)
{
    ForEachStoredRef([&](TCellRef &p) {
        TReadObject read = ReadObjectAt(p.StreamPos, TWZPageKindCode(p.ObjectType).isBand());
        if (read.Visible)
            CollectObject(*read.Object, p.ObjectType, p.PageNum, read.R, p.StreamPos, p.Tag, Unicode);
    });
}

void TwzReportExportPdf::CollectObject(TWZPrintable &Object, qint32 ObjectType, qint32 PageNum, const QRect &R,
                                       qint64 StreamPos, qint32 &Tag, bool &Unicode)
{
    if (auto *label = qobject_cast<TWZLabel *>(&Object)) {
        InternalFontName(label->FontName(), label->FontBold(), label->FontItalic());
        if (!Unicode && !FitsAnsiCodePage(label->Text()))
            Unicode = true;
    } else if (isPictureKind(ObjectType)) {
        FNeedProcessXObjects = true;
        Tag = qint32(FPictures.size());
        // Drawn before the pictures are written, a streamed page takes every
        // picture to be one; WriteStreamedPages checks that it was.
        FPictures.push_back({StreamPos, FStreaming ? qint32(FPictures.size()) : -1});
    }
    // A page drawn to be written later takes its links with its content
    // (the drawing document's detached page keeps them); the written
    // document takes each page's links as the page is drawn (WriteObject).
    // Neither holds the links of all pages.
    if (FStreaming)
        AddLink(Object, PageNum, R);
}

void TwzReportExportPdf::AddLink(TWZPrintable &Object, qint32 PageNum, const QRect &R)
{
    const QString link = Object.HyperLink();
    if (!link.isEmpty() && IsExportableHyperlink(link))
        FDoc->CheckAddHyperlink(link, PixelRectToPDFRect(FPDFPageHeight, R.left(), R.width(), R.top(), R.height()),
                                PageNum);
}

namespace {

// Ends the drawing of a streamed page that cannot be written that way.
struct TStreamingStopped {};

} // namespace

void TwzReportExportPdf::BeginStreamedPages(QIODevice &PageFile)
{
    BeginStreamedExport();
    FRecordStream = &PageFile;
    FStreaming = true;
    FStreamUnicode = false;
    // The drawing document: its header goes nowhere, its pages are drawn
    // detached and written by the document of WriteStreamedPages.
    FStreamHeader.clear();
    auto *header = new QBuffer(&FStreamHeader, this);
    header->open(QIODevice::WriteOnly);
    StartDocument(header);
    WriteDocumentHeader(false);
}

bool TwzReportExportPdf::StreamPage(int PageNum, const QByteArray &Boxes, TPDFPageContent &Page)
{
    if (FStreamUnicode)
        return false;
    LoadPageBoxesFrom(Boxes);
    BeginPage(PageNum);
    FPreviousTop = -10000;
    try {
        HandOverPageBoxes();
    } catch (const TStreamingStopped &) {
        // Ignored: not a failure; the caller exports the pages afterwards.
        FCellCoords->Clear();
        FDoc->EndDetachedPage();
        return false;
    }
    EndPage();
    Page = std::move(FStreamedPage);
    return true;
}

bool TwzReportExportPdf::WriteStreamedPages(const std::vector<TPDFPageContent> &Pages,
                                            const std::function<QByteArray(int PageNum, TPDFPageContent &Page)> &Packed)
{
    // The pages were drawn with the fonts in the order they met them, which
    // the written document registers in the same order.
    const std::unique_ptr<TwzPDFDocument> drawn = std::move(FDoc);
    FStreaming = false;
    FRecordStream = nullptr;
    CreateOutputStream();
    StartDocument(FStream);
    for (const TPDFFont &font : drawn->Fonts().mid(1))
        FDoc->AddFont(font.Name, font.PDFName, font.InternalName, font.Bold, font.Italic);
    WriteDocumentHeader(false);
    if (FNeedProcessXObjects) {
        std::vector<TPDFPictureObject> drew = FPictures;
        WritePictures();
        for (size_t i = 0; i < FPictures.size(); ++i) {
            if (FPictures[i].PDFXObjectIndex != drew[i].PDFXObjectIndex)
                return false;
        }
    }
    for (size_t i = 0; i < Pages.size(); ++i) {
        const int pageNum = int(i) + 1;
        // Each page's links go in with the page, as the export that draws
        // its pages adds them.
        TPDFPageContent page = Pages[i];
        const QByteArray packed = Packed(pageNum, page);
        FDoc->WritePreparedPage(page, packed);
        if (FReportExportAfterWritePage)
            FReportExportAfterWritePage(this, pageNum, int(Pages.size()));
    }
    EndExport();
    // The text was drawn on the pages' own document.
    if (const QStringList missing = drawn->MissingCharacters(); !missing.isEmpty())
        AddWarning(MissingGlyphsWarning(missing));
    FOutput->Commit();
    FStream = nullptr;
    FOutput.reset();
    return true;
}

QString TwzReportExportPdf::InternalFontName(const QString &Name, bool Bold, bool Italic)
{
    if (FLastFontName.isEmpty() || Name != FLastFont || Bold != FLastFontBold || Italic != FLastFontItalic) {
        // Registered by the first read; later it is only looked up.
        FLastFontName = FDoc->CheckAddFont(Name, Bold, Italic);
        FLastFont = Name;
        FLastFontBold = Bold;
        FLastFontItalic = Italic;
    }
    return FLastFontName;
}

void TwzReportExportPdf::WritePictures()
{
    for (TPDFPictureObject &picture : FPictures) {
        TReadObject read = ReadObjectAt(picture.StreamPos, false);
        if (!read.Visible)
            continue;
        QImage bitmap;
        read.Object->GetBitmap(false, &bitmap);
        if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1) {
            picture.PDFXObjectIndex = -1;
            continue;
        }
        ++FXObjectCounter;
        FDoc->AddXObject(FXObjectCounter, 0, 0, TPicture(bitmap));
        picture.PDFXObjectIndex = FXObjectCounter - 1;
    }
}

int TwzReportExportPdf::NextPictureIndex()
{
    size_t at;
    if (FPagedRefs) {
        at = FNextPicture++;
    } else {
        const qint32 tag = FCurrentRef >= 0 ? FCellRefs[size_t(FCurrentRef)].Tag : -1;
        if (tag < 0)
            return -1;
        at = size_t(tag);
    }
    return at < FPictures.size() ? FPictures[at].PDFXObjectIndex : -1;
}

void TwzReportExportPdf::EndExport()
{
    if (FDoc) {
        FDoc->WriteFooter();
        if (const QStringList missing = FDoc->MissingCharacters(); !missing.isEmpty())
            AddWarning(MissingGlyphsWarning(missing));
    }
    FDoc.reset();
    FPictures.clear();
    TwzReportExport::EndExport();
}

void TwzReportExportPdf::BeginPage(int)
{
    if (FStreaming)
        FDoc->BeginDetachedPage();
    else
        FDoc->WritePageHeader();
    if (FPlacement) {
        // The page is written in its own coordinates, cut to the part of
        // the paper that takes ink and moved to its place on the paper.
        const float paperHeight = float(qRound(FPlacement->Paper.height()));
        const QRectF &ink = FPlacement->Printable;
        FDoc->Stream_WriteLine("q");
        FDoc->Stream_Rectangle(float(ink.left()), paperHeight - float(ink.bottom()), float(ink.width()),
                               float(ink.height()));
        FDoc->Stream_WriteLine("W n");
        FDoc->Stream_WriteLine("1 0 0 1 " + TwzPDFDocument::FormatPDFNumber(FPlacement->Origin.x()) + ' '
                               + TwzPDFDocument::FormatPDFNumber(paperHeight - FPDFPageHeight - FPlacement->Origin.y())
                               + " cm");
    }
}

void TwzReportExportPdf::EndPage()
{
    if (FPlacement)
        FDoc->Stream_WriteLine("Q");
    if (FStreaming)
        FStreamedPage = FDoc->EndDetachedPage();
    else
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

void TwzReportExportPdf::DrawPicture(int XObjectIndex, float x, float y, float w, float h)
{
    const int index = XObjectIndex;
    if (index < 0)
        return;
    FDoc->NotePageXObject(index);
    FDoc->Stream_WriteLine("q");
    FDoc->Stream_SetImageBox(x, y, w, h);
    // Pictures are numbered from 1 in the order they were added.
    FDoc->Stream_WriteLine('/' + TwzPDFDocument::XObjectInternalName(index + 1).toLatin1() + " Do");
    FDoc->Stream_WriteLine("Q");
}

void TwzReportExportPdf::WriteObject(TWZPrintable *Obj, bool, const TwzReportCellPosition &Position, const QRect &R)
{
    if (!FObjectVisible)
        return; // not printed
    if (FStreaming) {
        // What a first read of the whole report would have gathered.
        qint32 tag = -1;
        CollectObject(*Obj, Position.ObjectType, Position.PageNum, R, Position.StreamPos, tag, FStreamUnicode);
        if (FStreamUnicode)
            throw TStreamingStopped();
    } else {
        AddLink(*Obj, Position.PageNum, R);
    }
    // Picture objects take their images in the order the first read met them.
    const bool pictureObject = isPictureKind(Position.ObjectType) && !qobject_cast<TWZLabel *>(Obj);
    const int picture = pictureObject ? NextPictureIndex() : -1;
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
        FDoc->WriteTextBox(label->Text(), false,
                           InternalFontName(label->FontName(), label->FontBold(), label->FontItalic()),
                           label->FontSize(), colorOf(label->ForegroundColor(), clBlack),
                           LabelAlignToAlignment(label->Align()), LabelVertAlignToTextLayout(label->VertAlign()),
                           label->WordWrap(), true, b, t, remaining);
        return;
    }
    case TWZPageObjectKind::Image: {
        const TRectF b = DrawBackgroundAndFrame(*Obj);
        DrawPicture(picture, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
        return;
    }
    case TWZPageObjectKind::Shape: {
        // A shape is its own picture, background included.
        const TRectF b = PixelRectToPDFRect(FPDFPageHeight, Obj->LeftPix(), Obj->WidthPix(), Obj->TopPix(),
                                            Obj->HeightPix());
        DrawPicture(picture, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
        return;
    }
    case TWZPageObjectKind::Checkbox: {
        const TRectF b = DrawBackgroundAndFrame(*Obj);
        const float s = 0.8f * std::min(b.Right - b.Left, b.Bottom - b.Top);
        DrawPicture(picture, (b.Left + b.Right) / 2 - s / 2, (b.Top + b.Bottom) / 2 - s / 2, s, s);
        return;
    }
    case TWZPageObjectKind::Band: DrawBackgroundAndFrame(*Obj); return;
    default: return;
    }
}

} // namespace tabulix
