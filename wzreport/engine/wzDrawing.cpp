/*
 * Reads, writes and paints the page records of printable objects. TWZPrintable::Draw passes
 * through the visibility byte, the background and frame, and the foreground. The first two take
 * their values from the page stream when a record is being read and from the properties otherwise,
 * and write them out when formatting, before anything is painted. The order of the fields is the
 * file format, so readers and writers must change together. TWZPageRecordReader takes fields from
 * bytes the stream already holds where it can, while TWZPageRecordWriter gathers fields and sends
 * them out when flushed or destroyed. Damaged sizes and positions are limited or rejected before
 * use.
 */
#include "wzreport/engine/wzDrawing.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPageFile.h"
#include "wzreport/engine/wzReport.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <typeinfo>
#include <utility>

namespace tabulix {

// Does not return, so callers may go on as if the condition they tested cannot hold.
void RaiseInvalidReportStructure()
{
    throw Exception(QStringLiteral("WZR-00004: Invalid report structure."));
}

void RaiseIncompletePages()
{
    throw Exception(QStringLiteral("WZR-00005: The report has no complete pages; format it again."));
}

// --- reading and writing record fields ------------------------------------------

namespace {

// The stream as a holder of its bytes, or nullptr. Where that part lies in
// a stream depends on the stream's class alone, so the cast across the
// classes (a search through them) is made once for a class, not for each of
// the readers an object's record is read with.
TwzPageBytes *pageBytesOf(QIODevice &stream)
{
    // One remembered class per thread. An empty offset is remembered too, for a class that does
    // not hold its bytes, so such streams do not repeat the cast either.
    thread_local const std::type_info *knownClass = nullptr;
    thread_local std::optional<std::ptrdiff_t> knownOffset;
    const std::type_info &streamClass = typeid(stream);
    // The offset counts from the QIODevice part of the object, both when it is stored and when it
    // is applied.
    char *const start = reinterpret_cast<char *>(&stream);
    if (knownClass != &streamClass) {
        TwzPageBytes *bytes = dynamic_cast<TwzPageBytes *>(&stream);
        knownOffset = bytes ? std::optional<std::ptrdiff_t>(reinterpret_cast<char *>(bytes) - start) : std::nullopt;
        knownClass = &streamClass;
    }
    return knownOffset ? reinterpret_cast<TwzPageBytes *>(start + *knownOffset) : nullptr;
}

} // namespace

// Keeps a reference to the stream and a pointer into the same object, so the stream must outlive
// the reader.
TWZPageRecordReader::TWZPageRecordReader(QIODevice &stream, int majorVersion)
    : m_stream(stream), m_major(majorVersion), m_bytes(pageBytesOf(stream))
{
}

// Returns the next bytes from memory and moves the stream past them. A nullptr sends the caller to
// the stream itself; where no bytes are held the position has not moved, so the same field can be
// read from there.
const char *TWZPageRecordReader::take(qint64 bytes)
{
    if (!m_bytes)
        return nullptr;
    const qint64 at = m_stream.pos();
    // The fields of a record mostly follow one another in the bytes held
    // for the first of them.
    if (at != m_spanAt || bytes > m_spanHeld || m_spanGeneration != m_bytes->Generation()) {
        // Asked again when the stream was moved by other code, too few bytes are left or the
        // holder's generation has changed. m_spanHeld receives the number of bytes held from this
        // position.
        m_span = m_bytes->PageBytes(at, bytes, m_spanHeld);
        m_spanAt = at;
        m_spanGeneration = m_bytes->Generation();
        if (!m_span) {
            // No stream position is -1, so the next call is bound to ask again.
            m_spanAt = -1;
            return nullptr;
        }
    }
    // The stream moves along with the span, so that another reader on it, or a read past the span,
    // starts at the right field.
    if (!m_stream.seek(at + bytes))
        return nullptr;
    const char *held = m_span;
    // After a 4-byte field out of 16 held bytes the span starts 4 bytes later with 12 left, which
    // serves the next field without a new request.
    m_span += bytes;
    m_spanAt += bytes;
    m_spanHeld -= bytes;
    return held;
}

// Also refuses a negative size, which a damaged text count can produce.
void TWZPageRecordReader::need(qint64 bytes)
{
    if (bytes < 0 || m_stream.bytesAvailable() < bytes)
        RaiseInvalidReportStructure();
}

qint32 TWZPageRecordReader::ReadInt32()
{
    if (const char *held = take(4))
        return qFromLittleEndian<qint32>(held);
    // A record that ends too early fails here as an invalid structure, before the binary reader is
    // asked for bytes that are not there.
    need(4);
    return TBinaryReader(m_stream).ReadInt32();
}

bool TWZPageRecordReader::ReadBool()
{
    if (const char *held = take(1))
        return *held != 0;
    need(1);
    return TBinaryReader(m_stream).ReadUInt8() != 0;
}

QString TWZPageRecordReader::ReadText()
{
    const qint32 count = ReadInt32();
    // The count is in characters: one byte for each before version 3, two from then on, so a count
    // of 5 stands for 5 or 10 bytes. In 64 bits the product cannot overflow.
    const qint64 bytes = qint64(count) * (m_major < 3 ? 1 : 2);
    // Checked first: a damaged count never makes room for what it claims.
    need(bytes);
    if (const char *held = take(bytes))
        return StreamTextFromBytes(held, m_major, count);
    return ReadStreamText(m_stream, m_major, count);
}

// Brings an excessive size into range instead of refusing the record, unlike the edges in
// ReadRect.
qint32 TWZPageRecordReader::ReadSize()
{
    return std::clamp(ReadInt32(), -MaxRecordSize, MaxRecordSize);
}

QRect TWZPageRecordReader::ReadRect()
{
    // Held in 64 bits so that the differences below cannot overflow. Note the stored order: left,
    // right, top, bottom.
    qint64 left = 0, right = 0, top = 0, bottom = 0;
    // The four edges at once where they are held; else one by one, so that
    // a record cut short fails at the edge it lacks.
    if (const char *held = take(16)) {
        left = qFromLittleEndian<qint32>(held);
        right = qFromLittleEndian<qint32>(held + 4);
        top = qFromLittleEndian<qint32>(held + 8);
        bottom = qFromLittleEndian<qint32>(held + 12);
    } else {
        left = ReadInt32();
        right = ReadInt32();
        top = ReadInt32();
        bottom = ReadInt32();
    }
    for (qint64 edge : {left, right, top, bottom})
        if (edge < -MaxRecordEdge || edge > MaxRecordEdge)
            RaiseInvalidReportStructure();
    // An extent is limited as well as the edges, since two permitted edges may still lie too far
    // apart. Reversed edges pass, so a width may be negative.
    if (std::abs(right - left) > MaxRecordExtent || std::abs(bottom - top) > MaxRecordExtent)
        RaiseInvalidReportStructure();
    return RectFromEdges(int(left), int(top), int(right), int(bottom));
}

// Remembers how many exceptions are in flight, so the destructor can tell whether a new one is
// unwinding this writer.
TWZPageRecordWriter::TWZPageRecordWriter(QIODevice &stream) : m_stream(stream), m_uncaught(std::uncaught_exceptions())
{
}

// Flushing can fail, and the failure has to reach the caller, hence noexcept(false). While an
// exception raised since construction unwinds the writer, the held fields are dropped, because a
// second exception would end the program.
TWZPageRecordWriter::~TWZPageRecordWriter() noexcept(false)
{
    if (std::uncaught_exceptions() == m_uncaught)
        Flush();
}

// Must run before anything else writes to the same stream or moves it, or the held fields would
// land behind or in the wrong place.
void TWZPageRecordWriter::Flush()
{
    if (m_heldSize == 0)
        return;
    // Fields that fail to go out are reported once, not again.
    const qsizetype size = std::exchange(m_heldSize, 0);
    TBinaryWriter(m_stream).WriteBuffer(m_held, size);
}

void TWZPageRecordWriter::WriteText(const QString &text)
{
    // A text longer than the room goes out as it stands.
    if (4 + 2 * text.size() > HeldCapacity) {
        // The fields held so far belong in front of the text.
        Flush();
        WriteStreamText(m_stream, text);
        return;
    }
    // The count is in UTF-16 units with two little-endian bytes each, as ReadText expects from
    // version 3 on: a text of 3 units takes 4 + 6 = 10 bytes.
    WriteInt32(qint32(text.size()));
    qToLittleEndian<quint16>(text.utf16(), text.size(), room(2 * text.size()));
}

// The order is the one ReadRect takes. Right and bottom lie one past the last pixel, so a box at
// 10 with width 5 is stored as 10 and 15.
void TWZPageRecordWriter::WriteRect(const QRect &r)
{
    WriteInt32(r.left());
    WriteInt32(RectRight(r));
    WriteInt32(r.top());
    WriteInt32(RectBottom(r));
}

void TWZPageRecordWriter::WriteBytes(const QByteArray &bytes)
{
    Flush();
    TBinaryWriter(m_stream).WriteBytes(bytes);
}

// --- codes --------------------------------------------------------------------

TPenStyle PenStyleFromCode(int code)
{
    // Code 0 and codes without a case draw solid, so a damaged record still gives a usable pen.
    switch (code) {
    case 1: return psDash;
    case 2: return psDot;
    case 3: return psDashDot;
    case 4: return psDashDotDot;
    case 5: return psClear;
    case 6: return psInsideFrame;
    default: return psSolid;
    }
}

TPenMode PenModeFromCode(int code)
{
    // The position in this table is the stored code, for example 14 for pmXor, so entries must not
    // be reordered.
    static const TPenMode modes[] = {pmCopy,        pmBlack,      pmWhite,       pmNop,        pmNot,   pmNotCopy,
                                     pmMergePenNot, pmMaskPenNot, pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge,
                                     pmMask,        pmNotMask,    pmXor,         pmNotXor};
    // A code outside the table falls back to plain copying.
    if (code < 0 || code >= int(std::size(modes)))
        return pmCopy;
    return modes[code];
}

TBrushStyle BrushStyleFromCode(int code)
{
    // As with pens, 0 and unknown codes give the solid style.
    switch (code) {
    case 1: return bsClear;
    case 2: return bsBDiagonal;
    case 3: return bsFDiagonal;
    case 4: return bsCross;
    case 5: return bsDiagCross;
    case 6: return bsHorizontal;
    case 7: return bsVertical;
    default: return bsSolid;
    }
}

void DrawDesignCorners(TCanvas &Canvas, const QRect &Rect, TColor Colour, bool Corners)
{
    Canvas.Pen = TPen{Colour, 1, psSolid, pmCopy};
    if (!Corners) {
        Canvas.Brush.Style = bsClear;
        Canvas.Rectangle(Rect);
        return;
    }
    const int left = Rect.left();
    const int top = Rect.top();
    const int right = RectRight(Rect);
    const int bottom = RectBottom(Rect);
    // The arms of the corners are up to 4 pixels long, and shorter in a box that is smaller than
    // that.
    const int b = std::min(4, Rect.width());
    const int c = std::min(4, Rect.height());
    // The last point of these polylines lies one pixel further out than the arm needs, as for a
    // line whose end pixel is not painted.
    Canvas.Polyline(QPolygon({QPoint(left, top + c - 1), QPoint(left, top), QPoint(left + b, top)}));
    Canvas.Polyline(QPolygon({QPoint(right - b, top), QPoint(right - 1, top), QPoint(right - 1, top + c)}));
    Canvas.Polyline(
        QPolygon({QPoint(right - 1, bottom - c), QPoint(right - 1, bottom - 1), QPoint(right - b - 1, bottom - 1)}));
    Canvas.Polyline(
        QPolygon({QPoint(left + b - 1, bottom - 1), QPoint(left, bottom - 1), QPoint(left, bottom - c - 1)}));
}

// --- the printable object's drawing ---------------------------------------------

namespace {

// The prepared reports that have no visibility byte in front of a record.
const QString firstVersionWithVisibility = QStringLiteral("2.1.2.0");

// Converts a position from the resolution of formatting to the present one: 200 at 96 pixels per
// inch becomes 300 at 144. A resolution that is not positive leaves the value alone.
int rescale(qint32 value, int formatted, int present)
{
    if (formatted <= 0 || present <= 0 || formatted == present)
        return value;
    const double scaled = std::nearbyint(double(value) * present / formatted);
    // Tested while still a double, because converting a number outside the range of int is
    // undefined.
    if (std::fabs(scaled) > MaxRecordEdge)
        RaiseInvalidReportStructure();
    return int(scaled);
}

void drawBandOutline(TCanvas &canvas, const QRect &r, int bandIndex)
{
    const int right = RectRight(r);
    const int bottom = RectBottom(r);
    canvas.Pen = TPen{clGray, 1, psDot, pmCopy};
    canvas.MoveTo(r.left(), r.top());
    canvas.LineTo(right, r.top());
    canvas.MoveTo(r.left(), bottom - 1);
    canvas.LineTo(right, bottom - 1);
    canvas.MoveTo(r.left(), r.top());
    canvas.LineTo(r.left(), bottom);
    canvas.MoveTo(right - 1, r.top());
    canvas.LineTo(right - 1, bottom);
    const QString caption = TWZBand::Caption(bandIndex);
    // The outline is complete by now; only the caption is left out.
    if (!ShowBandLabels || caption.isEmpty())
        return;
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.setSize(7);
    canvas.Font.Color = clGray;
    canvas.Font.Style = TFontStyles();
    const int savedMode = canvas.BkMode();
    canvas.SetBkMode(TRANSPARENT);
    // The caption sits on the bottom line, one text height above it. The height depends on the
    // font, which therefore has to be set first.
    QRect text = RectFromEdges(r.left() + 2, bottom - 1 - canvas.TextHeight(QStringLiteral("I")), right, bottom - 1);
    canvas.DrawText(caption, text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    canvas.SetBkMode(savedMode);
}

// The frame: one rectangle for a full solid frame, else one-pixel lines per
// framed side. Returns the pen width that the frame took.
int drawFrame(TCanvas &canvas, const QRect &r, int frame, int penStyle, int penWidth, TColor line)
{
    canvas.Brush.Style = bsClear;
    canvas.Pen = TPen{line == clNone ? clBlack : line, 1, PenStyleFromCode(penStyle), pmCopy};
    const int w = r.width();
    const int h = r.height();
    // 15 is the four sides together. Styles 1 to 4 are the dashed and dotted ones, which take the
    // line-by-line path below even for a full frame.
    if (frame == 15 && (penStyle < 1 || penStyle > 4)) {
        // Limited to half the box, so that opposite sides do not overlap. The caller insets the
        // content by this width, not by the one asked for.
        const int v = std::min({w / 2, h / 2, penWidth});
        canvas.Pen.Width = v;
        // A wide pen is centred on its path, so the path moves in by half the pen to keep the
        // frame inside the box. For a box of 100 at 0 and a pen of 4 it runs from 2 to 99.
        const int left = r.left() + v / 2;
        const int top = r.top() + v / 2;
        canvas.Rectangle(left, top, left + w - v + 1, top + h - v + 1);
        return v;
    }
    // No more lines than the box has pixels, so a wide pen does not run out of the other side.
    const int across = std::min(penWidth, w);
    const int down = std::min(penWidth, h);
    // One line per pixel of the pen: only those on the canvas are drawn,
    // so a wide pen costs what the canvas shows of it.
    const QRect visible = canvas.ClipBox();
    // The width is returned although nothing is drawn, so the content area does not depend on what
    // is in view.
    if (visible.isEmpty())
        return penWidth;
    const auto drawn = [](int count, int first, int step, int low, int high) {
        // The i in [0, count) with first + step * i in [low, high].
        qint64 from = 0, to = qint64(count) - 1;
        // The ends of the range are turned into limits for i. With count 10, first 99, step -1 and
        // 90 to 97 visible, i runs from 2 to 9.
        if (step > 0) {
            from = std::max<qint64>(from, qint64(low) - first);
            to = std::min<qint64>(to, qint64(high) - first);
        } else {
            from = std::max<qint64>(from, qint64(first) - high);
            to = std::min<qint64>(to, qint64(first) - low);
        }
        // The result is half open, here 2 and 10. When nothing is visible the second value does
        // not exceed the first and the loop does not run.
        return std::pair<int, int>(int(std::max<qint64>(from, 0)), int(std::max<qint64>(to + 1, 0)));
    };
    // The last argument is the last visible column itself, since QRect::right is inclusive.
    const auto [leftFrom, leftTo] = drawn(across, r.left(), 1, visible.left(), visible.right());
    if (frame & wzFrameLeft)
        for (int i = leftFrom; i < leftTo; ++i) {
            canvas.MoveTo(r.left() + i, r.top());
            canvas.LineTo(r.left() + i, r.top() + h);
        }
    const auto [rightFrom, rightTo] = drawn(across, r.left() + w - 1, -1, visible.left(), visible.right());
    if (frame & wzFrameRight)
        for (int i = rightFrom; i < rightTo; ++i) {
            canvas.MoveTo(r.left() + w - i - 1, r.top());
            canvas.LineTo(r.left() + w - i - 1, r.top() + h);
        }
    const auto [topFrom, topTo] = drawn(down, r.top(), 1, visible.top(), visible.bottom());
    if (frame & wzFrameTop)
        for (int i = topFrom; i < topTo; ++i) {
            canvas.MoveTo(r.left(), r.top() + i);
            canvas.LineTo(r.left() + w, r.top() + i);
        }
    const auto [bottomFrom, bottomTo] = drawn(down, r.top() + h - 1, -1, visible.top(), visible.bottom());
    if (frame & wzFrameBottom)
        for (int i = bottomFrom; i < bottomTo; ++i) {
            canvas.MoveTo(r.left(), r.top() + h - i - 1);
            canvas.LineTo(r.left() + w, r.top() + h - i - 1);
        }
    return penWidth;
}

} // namespace

QIODevice &TWZPrintable::PageStream() const
{
    // A stream set for the record goes before the report's own.
    QIODevice *stream = FRecordStream ? FRecordStream : FOwnReport ? FOwnReport->Stream() : nullptr;
    if (!stream)
        RaiseInvalidReportStructure();
    return *stream;
}

int TWZPrintable::PageRecordMajorVersion() const
{
    // Only prepared reports carry records of older engines; a template's
    // pages are formatted by this engine whatever made the template.
    if (FOwnReport && FOwnReport->Static())
        return FOwnReport->ReportOptions()->ReportEngineMajorVersion();
    return CurrentEngineMajorVersion();
}

// The byte stands in front of the record and is written for hidden objects too, since it tells the
// reader that nothing follows. When drawing from the properties AVisible stays as it was.
void TWZPrintable::TransferVisibility(bool &AVisible)
{
    if (ReadsPageRecord()) {
        const bool hasByte = !(
            FOwnReport && FOwnReport->Static()
            && CompareVersions(FOwnReport->ReportOptions()->EngineVersion(), firstVersionWithVisibility) < 0);
        // Without the byte the caller's value stands.
        if (hasByte)
            AVisible = TWZPageRecordReader(PageStream(), PageRecordMajorVersion()).ReadBool();
    } else if (FObjectState == osWriting) {
        TWZPageRecordWriter(PageStream()).WriteBool(AVisible);
    }
}

// The edges are converted rather than the width and height, so two boxes that share an edge still
// share it after rounding.
QRect TWZPrintable::ReadRecordRect(TWZPageRecordReader &in) const
{
    const QRect stored = in.ReadRect();
    const int left = stored.left(), top = stored.top(), right = RectRight(stored), bottom = RectBottom(stored);
    const int formattedX = FOwnReport ? FOwnReport->PageOptions()->ScreenPixelsPerInchX() : ScreenPixelsPerInchX;
    const int formattedY = FOwnReport ? FOwnReport->PageOptions()->ScreenPixelsPerInchY() : ScreenPixelsPerInchY;
    const int l = rescale(left, formattedX, ScreenPixelsPerInchX);
    const int t = rescale(top, formattedY, ScreenPixelsPerInchY);
    const int r = rescale(right, formattedX, ScreenPixelsPerInchX);
    const int b = rescale(bottom, formattedY, ScreenPixelsPerInchY);
    // Tested again because a higher present resolution enlarges an extent that ReadRect accepted.
    if (std::abs(qint64(r) - l) > MaxRecordExtent || std::abs(qint64(b) - t) > MaxRecordExtent)
        RaiseInvalidReportStructure();
    return RectFromEdges(l, t, r, b);
}

TColor TWZPrintable::ColorOfText(const QString &text)
{
    // Stays empty outside the preview, so ColorTextToColor is then given no means to evaluate an
    // expression.
    TColorExpressionEvaluator evaluate;
    if (FOwnReport && FOwnReport->InPreview()) {
        evaluate = [this](const QString &expression) -> std::optional<QString> {
            try {
                return FOwnReport->ExpressionValue(expression, this);
            } catch (const Exception &) {
                // Ignored: a colour that cannot be evaluated draws as no colour.
                return std::nullopt;
            }
        };
    }
    return ColorTextToColor(text, evaluate);
}

// A highlighted object uses the highlight colour alone: if that is empty, its ordinary background
// does not show through. Palette numbers count only for reports of engines before 3 and only where
// no colour text is set; they start at 1, with 0 for none.
QString TWZPrintable::DrawingBackgroundText() const
{
    if (FIsHighlighted && FObjectState != osDesign) {
        if (FHighlightBackgroundColor.isEmpty() && FHighlightBrushColor > 0 && FOwnReport
            && FOwnReport->ReportOptions()->ReportEngineMajorVersion() < 3)
            return PaletteColorText(FHighlightBrushColor - 1);
        return FHighlightBackgroundColor;
    }
    if (FBackgroundColor.isEmpty() && FBrushColor > 0 && FOwnReport
        && FOwnReport->ReportOptions()->ReportEngineMajorVersion() < 3)
        return PaletteColorText(FBrushColor - 1);
    return FBackgroundColor;
}

QString TWZPrintable::DrawingLineText() const
{
    // Unlike the brush number, the pen number counts from 0 and is used without an offset.
    if (FLineColor.isEmpty() && FOwnReport && FOwnReport->ReportOptions()->ReportEngineMajorVersion() < 3)
        return PaletteColorText(FPenColor);
    return FLineColor;
}

// An expression is resolved while the record is written, so the page stream holds the finished
// link.
QString TWZPrintable::HyperLinkForRecord()
{
    QString link = FHyperLink;
    if (link.startsWith(QLatin1Char('=')) && FOwnReport)
        link = FOwnReport->ExpressionValue(link.mid(1).trimmed(), this);
    // Comes after the evaluation, so a result that starts this way gets its scheme as well.
    if (FHyperLinkType == 0 && link.toLower().startsWith(QLatin1String("www.")))
        link.prepend(QLatin1String("http://"));
    return link;
}

// Stores a record in the object's fields directly, without the setters. The flag tells which
// fields the record carried: pen mode and brush style, or the frame.
void TWZPrintable::TakeRecord(const TWZPageRecord &record, bool withModeAndBrush)
{
    FLeftPix = record.Rect.left();
    FTopPix = record.Rect.top();
    // The record may hold reversed edges, whose negative width becomes 0 here.
    FWidthPix = std::max(0, record.Rect.width());
    FHeightPix = std::max(0, record.Rect.height());
    FLeftMM = float(FLeftPix / double(PixelsPerMMX()));
    // The millimetres follow from the pixels just stored, so both sets of measures agree.
    FTopMM = float(FTopPix / double(PixelsPerMMY()));
    FWidthMM = float(FWidthPix / double(PixelsPerMMX()));
    FHeightMM = float(FHeightPix / double(PixelsPerMMY()));
    FPenStyle = record.PenStyle;
    FPenWidth = record.PenWidth;
    if (withModeAndBrush) {
        FPenMode = record.PenMode;
        FBrushStyle = record.BrushStyle;
    } else {
        // Narrowed first; the four border flags are then taken from the stored value, so they
        // match it.
        FFrame = quint16(record.Frame);
        FLeftBorderVisible = FFrame & wzFrameLeft;
        FRightBorderVisible = FFrame & wzFrameRight;
        FTopBorderVisible = FFrame & wzFrameTop;
        FBottomBorderVisible = FFrame & wzFrameBottom;
    }
    FHyperLinkType = record.HyperLinkType;
    FHyperLink = record.HyperLink;
    FBackgroundColor = record.Background == clNone ? QString() : ColorToHtml(record.Background);
    FLineColor = ColorToHtml(record.Line == clNone ? clBlack : record.Line);
}

// The steps must keep this order, as it is the order of the parts in the stream. A hidden object
// ends behind its visibility byte.
void TWZPrintable::Draw(TCanvas *Canvas, QRect &OutRect, bool &AVisible)
{
    Prepare(OutRect, AVisible);
    TransferVisibility(AVisible);
    if (!AVisible)
        return;
    DrawBackgroundAndFrame(Canvas, OutRect);
    DrawForeGround(Canvas, OutRect);
}

void TWZPrintable::DrawForeGround(TCanvas *, QRect &)
{
}

// On entry OutRect is the object's box, replaced by the record's when one is read. After painting
// it is the area inside the frame, which DrawForeGround then receives.
void TWZPrintable::DrawBackgroundAndFrame(TCanvas *Canvas, QRect &OutRect)
{
    TWZPageRecord record;
    bool hasBackground = false;
    if (ReadsPageRecord()) {
        TWZPageRecordReader in(PageStream(), PageRecordMajorVersion());
        record.Rect = ReadRecordRect(in);
        // The older layout has the brush number in front of the frame and the pen number behind
        // it; the newer one puts two real colours at the end.
        if (in.MajorVersion() < 3) {
            const qint32 brushIndex = in.ReadInt32();
            record.Frame = in.ReadInt32();
            const qint32 penIndex = in.ReadInt32();
            record.PenStyle = in.ReadInt32();
            record.PenWidth = in.ReadSize();
            record.HyperLinkType = in.ReadInt32();
            record.HyperLink = in.ReadText();
            record.Background = brushIndex > 0 ? LegacyColorIndexToColor(brushIndex - 1) : clNone;
            record.Line = LegacyColorIndexToColor(penIndex);
        } else {
            record.Frame = in.ReadInt32();
            record.PenStyle = in.ReadInt32();
            record.PenWidth = in.ReadSize();
            record.HyperLinkType = in.ReadInt32();
            record.HyperLink = in.ReadText();
            record.Background = in.ReadInt32();
            record.Line = in.ReadInt32();
        }
        OutRect = record.Rect;
        hasBackground = record.Background != clNone;
        // Drawing a prepared page leaves the properties alone; only osReading takes the record
        // over into them.
        if (FObjectState == osReading)
            TakeRecord(record, false);
    } else {
        record.Frame = FFrame;
        record.PenStyle = FPenStyle;
        record.PenWidth = FPenWidth;
        record.HyperLinkType = FHyperLinkType;
        const QString background = DrawingBackgroundText();
        // Decided by the text, not by the colour it gives: a background whose colour comes out as
        // none is still painted, in white.
        hasBackground = !background.isEmpty();
        record.Background = ColorOfText(background);
        record.Line = ColorOfText(DrawingLineText());
    }

    if (FObjectState == osWriting) {
        // The writer flushes at the end of this block, so the fields are in the stream before a
        // derived class adds its own behind them.
        TWZPageRecordWriter out(PageStream());
        out.WriteRect(OutRect);
        out.WriteInt32(record.Frame);
        out.WriteInt32(record.PenStyle);
        out.WriteInt32(record.PenWidth);
        out.WriteInt32(record.HyperLinkType);
        out.WriteText(HyperLinkForRecord());
        out.WriteInt32(record.Background);
        out.WriteInt32(record.Line == clNone ? clBlack : record.Line);
    }

    // Without drawing, OutRect keeps the whole box and is not reduced by the frame.
    if (!DrawsOnCanvas() || !Canvas)
        return;
    if (hasBackground) {
        Canvas->Brush = TBrush{record.Background == clNone ? clWhite : record.Background, bsSolid};
        Canvas->FillRect(OutRect);
    }
    if (FObjectState == osDesign) {
        if (auto *band = qobject_cast<TWZBand *>(this))
            drawBandOutline(*Canvas, OutRect, band->Index());
        else
            DrawDesignCorners(*Canvas, OutRect, clBlack, true);
    }
    int penWidth = std::max(0, record.PenWidth);
    if (record.Frame > 0 && record.PenWidth > 0)
        penWidth = drawFrame(*Canvas, OutRect, record.Frame, record.PenStyle, record.PenWidth, record.Line);
    // Only framed sides are inset. A box of 100 by 50 at 0 with a pen of 4 on the four sides
    // leaves 4 to 96 across and 4 to 46 down.
    const int l = (record.Frame & wzFrameLeft) ? penWidth : 0;
    const int r = (record.Frame & wzFrameRight) ? penWidth : 0;
    const int t = (record.Frame & wzFrameTop) ? penWidth : 0;
    const int b = (record.Frame & wzFrameBottom) ? penWidth : 0;
    OutRect = RectFromEdges(OutRect.left() + l, OutRect.top() + t, RectRight(OutRect) - r, RectBottom(OutRect) - b);
}

// With IncludeBk the whole object is drawn at its own size; otherwise just its foreground, at the
// size GetForegroundRect gives.
void TWZPrintable::GetBitmap(bool IncludeBk, QImage *Bmp)
{
    if (!Bmp)
        return;
    FObjectState = osLiteDrawing;
    const QRect size = IncludeBk ? QRect(0, 0, FWidthPix, FHeightPix) : GetForegroundRect();
    // In 64 bits, so that the product compared with the limit cannot overflow.
    const qint64 width = std::max(0, size.width());
    const qint64 height = std::max(0, size.height());
    // An object larger than any picture may be (a line across a far
    // longer page than paper has) gives none rather than all the memory.
    if (width * height > TPicture::maxPixels) {
        *Bmp = QImage();
        return;
    }
    *Bmp = QImage(int(width), int(height), QImage::Format_RGB32);
    // Null for an empty size as well as when the memory cannot be had.
    if (Bmp->isNull())
        return;
    // A new QImage has undefined contents, so what the object does not paint has to be made white
    // first.
    Bmp->fill(Qt::white);
    TCanvas canvas(Bmp);
    QRect out(0, 0, Bmp->width(), Bmp->height());
    if (IncludeBk) {
        bool visible = true;
        Draw(&canvas, out, visible);
    } else {
        DrawForeGround(&canvas, out);
    }
}

} // namespace tabulix
