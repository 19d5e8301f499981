// Drawing formatted pages: each page of the page stream is read back record
// by record into short-lived objects of the printed classes, which draw it
// onto the preview's images, the printer or an exporter's canvas.

#include "wzreport/engine/wzReport.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Printer.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzDrawing.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPageObjectKind.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzShape.h"

#include <algorithm>


namespace tabulix {

namespace {

// Puts the stream back where the formatter writes, however drawing ends.
class TStreamPositionGuard {
public:
    // The position is taken at construction, so the guard must exist before LocatePage or any
    // other seek. When inactive it leaves the stream wherever reading stopped.
    TStreamPositionGuard(QIODevice &stream, bool active)
        : m_stream(stream)
        , m_active(active)
        , m_position(stream.pos())
    {
    }
    ~TStreamPositionGuard()
    {
        if (m_active)
            m_stream.seek(m_position);
    }
    TStreamPositionGuard(const TStreamPositionGuard &) = delete;
    TStreamPositionGuard &operator=(const TStreamPositionGuard &) = delete;

private:
    QIODevice &m_stream;
    bool m_active;
    qint64 m_position;
};

// Restores a canvas's saved state also when drawing fails.
class TSavedCanvasState {
public:
    explicit TSavedCanvasState(TCanvas &canvas)
        : m_canvas(canvas)
    {
        m_canvas.SaveDC();
    }
    ~TSavedCanvasState() { m_canvas.RestoreDC(); }
    // A copy would call RestoreDC a second time for one SaveDC.
    TSavedCanvasState(const TSavedCanvasState &) = delete;
    TSavedCanvasState &operator=(const TSavedCanvasState &) = delete;

private:
    TCanvas &m_canvas;
};

} // namespace

// Turns a record's kind code into an empty object of the matching class; the object's Draw then
// reads the rest of the record. The caller owns the result, which keeps a pointer to this report
// and must not outlive it. An unknown code raises an error, since nothing would tell where the
// next record starts.
std::unique_ptr<TWZPrintable> TWZReport::CreatePageRecordObject(qint32 Kind, bool Drawing, QIODevice *RecordStream)
{
    const TWZPageKindCode code(Kind);
    if (!code.isKnown())
        RaiseInvalidReportStructure();
    std::unique_ptr<TWZPrintable> object;
    switch (code.kind()) {
    case TWZPageObjectKind::Label:
        object = std::make_unique<TWZLabel>();
        break;
    case TWZPageObjectKind::Image:
        object = std::make_unique<TWZImage>();
        break;
    case TWZPageObjectKind::Shape:
        object = std::make_unique<TWZShape>();
        break;
    case TWZPageObjectKind::Checkbox:
        object = std::make_unique<TWZCheckbox>();
        break;
    // Drawing decides the class, not the code: when drawing, even a plain printable becomes a
    // TWZBand, and when reading positions, even a band becomes a TWZPrintable.
    default:
        // A band or a plain printable.
        if (Drawing)
            object = std::make_unique<TWZBand>();
        else
            object = std::make_unique<TWZPrintable>();
        break;
    }
    // Read against this report's stream and screen, outside its objects.
    object->FOwnReport = this;
    object->FRecordStream = RecordStream;
    return object;
}

// Finds the records of one page and leaves the stream at the first of them. A page is a 4-byte
// length, a 4-byte page number, then its records, and the length counts the page number but not
// itself. With a page at 100 and length 50, Start is 108 and End is 108 - 4 + 50 = 154, where the
// next page begins.
TPageSpan TWZReport::LocatePage(int PageNum)
{
    if (!FStream)
        RaiseInvalidReportStructure();
    QIODevice &stream = *FStream;
    const qint64 size = stream.size();
    TBinaryReader in(stream);
    // Rejects a negative length too, which would otherwise send the walk backwards.
    const auto need = [&](qint64 bytes) {
        if (bytes < 0 || stream.pos() + bytes > size)
            RaiseInvalidReportStructure();
    };
    if (ReportFormatting && !FPagesComplete) {
        // No page table yet: walk from the header.
        HeaderFromStream(stream, true);
        for (int page = 1; page < PageNum; ++page) {
            need(4);
            const qint32 length = in.ReadInt32();
            need(length);
            stream.seek(stream.pos() + length);
        }
    } else {
        // Outside a formatting run, an unfinished report is refused unless it is static; a static
        // one is expected to end in a page table.
        if (!FPagesComplete && !FStatic)
            RaiseIncompletePages();
        if (size < 4 || PageNum < 1)
            RaiseInvalidReportStructure();
        stream.seek(size - 4);
        const qint32 tableSize = in.ReadInt32();
        // The stream ends with one 4-byte offset per page, then the table's size in bytes. For
        // three pages in 1000 bytes the table size is 12, so page 1 is at 1000 - 12 - 8 + 4 = 984
        // and page 3 at 992. Page 4 would give 996, the size field itself, and the check below
        // rejects it.
        const qint64 entry = size - tableSize - 8 + 4 * qint64(PageNum);
        if (tableSize < 4 || tableSize > size - 4 || entry < 0 || entry + 4 > size - 4)
            RaiseInvalidReportStructure();
        stream.seek(entry);
        const qint32 position = in.ReadInt32();
        if (position < 0 || position > size)
            RaiseInvalidReportStructure();
        stream.seek(position);
    }
    need(8);
    const qint32 length = in.ReadInt32();
    in.ReadInt32(); // the page number
    const qint64 start = stream.pos();
    // Below 4 the length could not even cover the page number.
    if (length < 4 || start - 4 + length > size)
        RaiseInvalidReportStructure();
    return TPageSpan{start, start - 4 + length};
}

// Draws one page in page pixels; the caller must have set the canvas's scaling and origin already.
// AWidth and AHeight serve only the white background, which is left out when printing.
void TWZReport::DrawPageEx(TCanvas &Canvas, TCanvas *OuterFormCanvas, bool ToPrinter, int PageNum, int AWidth,
                           int AHeight)
{
    if (!FStream)
        RaiseInvalidReportStructure();
    const TwzReportPageOptions &page = *FPageOptions;
    TSavedCanvasState state(Canvas);
    // Cleared margins take precedence over the printer's own limits. Otherwise printing is clipped
    // by the unprintable edge on both sides: with PageW 800 and osx 20, x runs from 20 to 780.
    if (page.ClearMargins())
        Canvas.IntersectClipRect(RectFromEdges(page.LeftMarginPix(), page.TopMarginPix(),
                                               page.PageW - page.RightMarginPix(),
                                               page.PageH - page.BottomMarginPix()));
    else if (ToPrinter)
        Canvas.IntersectClipRect(RectFromEdges(page.osx, page.osy, page.PageW - page.osx, page.PageH - page.osy));
    if (!ToPrinter) {
        Canvas.Brush = TBrush{clWhite, bsSolid};
        Canvas.FillRect(QRect(0, 0, AWidth, AHeight));
    }
    Canvas.SetBkMode(TRANSPARENT);
    {
        TStreamPositionGuard position(*FStream, ReportFormatting);
        const TPageSpan span = LocatePage(PageNum);
        TBinaryReader in(*FStream);
        // Nothing but the kind read and Draw moves the stream, so each class's Draw must consume
        // exactly its record or the next kind is read from the wrong place.
        while (FStream->pos() < span.End) {
            if (FStream->pos() + 4 > span.End)
                RaiseInvalidReportStructure();
            const qint32 kind = in.ReadInt32();
            std::unique_ptr<TWZPrintable> object = CreatePageRecordObject(kind, true);
            object->SetObjectState(osDrawing);
            QRect out;
            bool visible = true;
            object->Draw(&Canvas, out, visible);
        }
    }
    Canvas.Brush = TBrush{clWhite, bsSolid};
    Canvas.Pen = TPen{Canvas.Pen.Color, 1, psSolid, pmCopy};
    Canvas.Font.Style = TFontStyles();
    if (OuterFormCanvas)
        Canvas.Font.setHeight(OuterFormCanvas->Font.Height());
    Canvas.Font.Color = clWindowText;
}

// Frames the thumbnail that DrawPage scaled to Width - 4 and placed at 1. In a 100 pixel wide
// image the page covers 1 to 96, the outline runs at 0 and 97, and the shadow fills 98 and 99.
// Nothing is drawn from a zoom factor of 96 up.
void TWZReport::DrawPreviewSmallFrame(TPreviewImage *SmallImage, int ZoomFactor)
{
    if (!SmallImage || ZoomFactor >= 96 || SmallImage->Picture().isNull())
        return;
    const int w = SmallImage->Width();
    const int h = SmallImage->Height();
    TCanvas canvas(&SmallImage->Picture());
    // The coordinates below are image pixels, not the page's scaled units.
    canvas.ResetMapping();
    const auto line = [&canvas](int x1, int y1, int x2, int y2) {
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    canvas.Pen = TPen{clWindowText, 1, psSolid, pmCopy};
    canvas.Polyline(QPolygon({QPoint(0, 0), QPoint(w - 3, 0), QPoint(w - 3, h - 3), QPoint(0, h - 3), QPoint(0, 0)}));
    line(2, h - 1, w - 1, h - 1);
    // Continues from the corner where the previous line ended, so the order of these calls
    // matters.
    canvas.LineTo(w - 1, 2);
    line(2, h - 2, w - 2, h - 2);
    canvas.LineTo(w - 2, 2);
    // Fills the two ends the shadow leaves open, at the bottom left and top right, in the button
    // face colour.
    canvas.Pen = TPen{clBtnFace, 1, psSolid, pmCopy};
    line(0, h - 1, 2, h - 1);
    line(0, h - 2, 2, h - 2);
    line(w - 1, 0, w - 1, 3);
    line(w - 2, 0, w - 2, 3);
    canvas.Pen = TPen{clWindowText, 1, psSolid, pmCopy};
}

// Draws page Current straight to the printer, through a bitmap to the printer, or through a bitmap
// into the preview images. A missing preview picture, or a printer with no job running, ends the
// call silently.
void TWZReport::DrawPage(bool ToPrinter, bool OwnPrintMode, int Current, int ZoomFactor, TPreviewImage *Image1,
                         TPreviewImage *Image2, TCanvas *PreviewFormCanvas)
{
    const TwzReportPageOptions &page = *FPageOptions;
    if (!ToPrinter && (!Image1 || Image1->Picture().isNull()))
        return;
    if (ToPrinter && !Printer().Printing())
        return;
    const int w = ToPrinter ? page.PageW - 2 * page.osx : Image1->Width();
    const int h = ToPrinter ? page.PageH - 2 * page.osy : Image1->Height();

    if (ToPrinter && OwnPrintMode) {
        TCanvas &canvas = Printer().Canvas();
        TSavedCanvasState state(canvas);
        // Screen pixels to the pixels of the job's own device.
        const int printerX = canvas.devicePixelsPerInchX();
        const int printerY = canvas.devicePixelsPerInchY();
        canvas.SetMapModeAnisotropic(QSize(ScreenPixelsPerInchX, ScreenPixelsPerInchY), QSize(printerX, printerY));
        // The origin is in device pixels, so the offset is converted first: an osx of 24 at 96 per
        // inch becomes -150 at 600 per inch. Page position osx then lands on the device's first
        // pixel.
        canvas.SetViewportOrg(QPoint(-MulDivRounded(page.osx, printerX, ScreenPixelsPerInchX),
                                     -MulDivRounded(page.osy, printerY, ScreenPixelsPerInchY)));
        DrawPageEx(canvas, PreviewFormCanvas, true, Current, w, h);
        return;
    }

    if (w <= 0 || h <= 0)
        return;
    QImage bitmap(w, h, QImage::Format_RGB32);
    if (bitmap.isNull())
        throw Exception(QStringLiteral("Out of memory while drawing page %1").arg(Current));
    // The bitmap replaces Image1's picture below, so it has to carry over that picture's
    // resolution.
    bitmap.setDotsPerMeterX(ToPrinter ? bitmap.dotsPerMeterX() : Image1->Picture().dotsPerMeterX());
    bitmap.setDotsPerMeterY(ToPrinter ? bitmap.dotsPerMeterY() : Image1->Picture().dotsPerMeterY());
    bitmap.fill(Qt::white);
    {
        // The inner block ends the canvas, after its state is restored, before the bitmap is
        // printed or copied.
        TCanvas canvas(&bitmap);
        TSavedCanvasState state(canvas);
        if (ToPrinter)
            canvas.SetViewportOrg(QPoint(-page.osx, -page.osy));
        DrawPageEx(canvas, PreviewFormCanvas, ToPrinter, Current, w, h);
    }
    if (ToPrinter) {
        PrintBitmap(Printer().Canvas(), DeviceIndependentBitmap(bitmap), 1);
        return;
    }
    Image1->Picture() = bitmap;
    // The thumbnail is refreshed only while the large image is hidden. It is drawn from the
    // records again rather than shrunk from the bitmap.
    if (!Image1->Visible() && Image2 && !Image2->Picture().isNull()) {
        {
            TCanvas small(&Image2->Picture());
            TSavedCanvasState state(small);
            SetCanvasScaling(small, w, h, Image2->Width() - 4, Image2->Height() - 4);
            small.SetViewportOrg(QPoint(1, 1));
            DrawPageEx(small, PreviewFormCanvas, false, Current, w, h);
        }
        // Called after the block above has closed its canvas, as the frame opens another on the
        // same picture.
        DrawPreviewSmallFrame(Image2, ZoomFactor);
    }
    FVisible = true;
}

// --- preview queries -------------------------------------------------------------

void TWZReport::ReadCellPositions(int PageNum, const QStringList &ClassNames, TwzReportCellPositions &Positions)
{
    qint8 bandIndex = -1;
    qint32 zOrder = 0;
    const TPageSpan span = LocatePage(PageNum);
    QIODevice &stream = *FStream;
    while (stream.pos() < span.End) {
        const qint64 at = stream.pos();
        if (at + 4 > span.End)
            RaiseInvalidReportStructure();
        const TWZPageKindCode kind(TBinaryReader(stream).ReadInt32());
        // Objects after a page-level record belong to no band until the next band record; -1
        // stands for that.
        if (kind.isPageLevel())
            bandIndex = -1;
        std::unique_ptr<TWZPrintable> object = CreatePageRecordObject(kind.code(), false);
        object->SetObjectState(osReading);
        QRect box;
        bool visible = true;
        // Without a canvas Draw just reads the record and reports its box and visibility. It runs
        // for filtered classes as well, since it is what carries the stream to the next record.
        object->Draw(nullptr, box, visible);
        if (kind.isBand())
            bandIndex = qint8(kind.code());
        const QString className = object->ClassName();
        const bool allowed = ClassNames.isEmpty()
            || std::any_of(ClassNames.begin(), ClassNames.end(), [&](const QString &name) {
                   return name.compare(className, Qt::CaseInsensitive) == 0;
               });
        // The stored position is that of the kind code, so a later seek there can rebuild the
        // object. A band is listed under its own index because bandIndex is set first.
        if (visible && allowed)
            Positions.Add(box.left(), box.top(), ++zOrder, box.width(), box.height(), quint16(kind.code()), PageNum,
                          bandIndex, quint32(at));
    }
}

// Returns the first object in sorted order whose box contains P, owned by the caller, or null when
// none does or there is no stream. Plain printables count only with AllObjects.
std::unique_ptr<TWZPrintable> TWZReport::PreviewObjectAtPos(const QPoint &P, bool AllObjects)
{
    if (!FStream)
        return nullptr;
    TStreamPositionGuard position(*FStream, ReportFormatting);
    TwzReportCellPositions positions;
    positions.HorzCellDiff = 1;
    positions.VertCellDiff = 1;
    ReadCellPositions(FCurrentPage, QStringList(), positions);
    positions.Sort();
    for (int i = 0; i < positions.Count(); ++i) {
        const TwzReportCellPosition &cell = *positions.Items(i);
        FStream->seek(cell.StreamPos);
        const TWZPageKindCode kind(TBinaryReader(*FStream).ReadInt32());
        if (kind.isPlain() && !AllObjects)
            continue;
        // The position list holds no objects, so each candidate is built again from its record.
        std::unique_ptr<TWZPrintable> object = CreatePageRecordObject(kind.code(), false);
        object->SetObjectState(osReading);
        QRect box;
        bool visible = true;
        object->Draw(nullptr, box, visible);
        if (visible && box.contains(P))
            return object;
    }
    return nullptr;
}

// Searches the labels of the current page and returns the box of the first match beyond StartRect
// in the given direction. WholeWord compares the label's entire text: "Total" finds "Total" but
// not "Total due".
QRect TWZReport::PreviewFindTextStatic(const QRect &StartRect, const QString &SearchText, bool Down, bool MatchCase,
                                       bool WholeWord)
{
    if (!FStream)
        return QRect();
    TStreamPositionGuard position(*FStream, ReportFormatting);
    TwzReportCellPositions positions;
    positions.HorzCellDiff = 1;
    positions.VertCellDiff = 1;
    ReadCellPositions(FCurrentPage, QStringList{TPersistent::ClassNameOf(&TWZLabel::staticMetaObject)}, positions);
    positions.Sort();
    // From the empty start everything lies ahead: after the page's top
    // searching down, before its end searching up.
    const bool fromEdge = StartRect.isNull() || (StartRect.isEmpty() && StartRect.topLeft() == QPoint(0, 0));
    const QString wanted = MatchCase ? SearchText : SearchText.toLower();
    const int count = positions.Count();
    for (int n = 0; n < count; ++n) {
        const TwzReportCellPosition &cell = *positions.Items(Down ? n : count - 1 - n);
        FStream->seek(cell.StreamPos);
        const qint32 kind = TBinaryReader(*FStream).ReadInt32();
        std::unique_ptr<TWZPrintable> object = CreatePageRecordObject(kind, false);
        object->SetObjectState(osReading);
        QRect box;
        bool visible = true;
        object->Draw(nullptr, box, visible);
        const auto *label = qobject_cast<TWZLabel *>(object.get());
        if (!visible || !label)
            continue;
        // In reading order by the box the search reported, so that the hit
        // it started from is never found again.
        if (!fromEdge) {
            // With a start at top 40, left 10, searching down accepts a label at top 40, left 60
            // or at top 50, left 0, but not one at top 30. A label sharing both top and left with
            // the start is passed over in either direction.
            const bool after = box.top() > StartRect.top()
                               || (box.top() == StartRect.top() && box.left() > StartRect.left());
            const bool before = box.top() < StartRect.top()
                                || (box.top() == StartRect.top() && box.left() < StartRect.left());
            if (Down ? !after : !before)
                continue;
        }
        const QString text = MatchCase ? label->Text() : label->Text().toLower();
        if (WholeWord ? text == wanted : text.contains(wanted))
            return box;
    }
    // This is a null rectangle, so handing it back as StartRect begins again from the page's edge.
    return QRect(0, 0, 0, 0);
}

} // namespace tabulix
