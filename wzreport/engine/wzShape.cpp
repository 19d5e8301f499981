/*
 * Turns a shape object into a painted figure and into a record on the page stream. Draw settles
 * the rectangle and the visibility, then DrawForeGround gathers pen, brush, link and figure code
 * in one page record, taken either from the stream or from the object's own properties. That
 * record is written out when the object is in the writing state, and painted if there is a canvas
 * to draw on. The setters pass their changes through Change, while SetToDefaults stores its values
 * directly.
 */
#include "wzreport/engine/wzShape.h"

#include "platform/classes/PropertyTable.h"
#include "platform/graphics/Canvas.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzDrawing.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"

namespace tabulix {

namespace {

void drawFigure(TCanvas &canvas, int shape, int x, int y, int w, int h)
{
    switch (shape) {
    case 1: {
        // A quarter of the shorter side serves as both corner measures: a 100 by 40 box gets 10
        // and 10.
        const int f = std::min(w, h) / 4;
        canvas.RoundRect(x, y, x + w, y + h, f, f);
        break;
    }
    case 2:
        canvas.Ellipse(x, y, x + w, y + h);
        break;
    case 3:
        canvas.MoveTo(x, y + h / 2);
        canvas.LineTo(x + w - 1, y + h / 2);
        break;
    case 4:
        canvas.MoveTo(x + w / 2, y);
        canvas.LineTo(x + w / 2, y + h - 1);
        break;
    case 5:
        canvas.MoveTo(x, y + h);
        canvas.LineTo(x + w - 1, y);
        break;
    case 6:
        canvas.MoveTo(x, y);
        canvas.LineTo(x + w - 1, y + h - 1);
        break;
    case 7:
        canvas.Polygon(QPolygon({QPoint(x + w / 2, y), QPoint(x, y + h - 1), QPoint(x + w - 1, y + h - 1)}));
        break;
    case 8:
        canvas.Polygon(QPolygon({QPoint(x + w / 2, y + h - 1), QPoint(x, y), QPoint(x + w - 1, y)}));
        break;
    case 9:
        canvas.Polygon(QPolygon({QPoint(x + w - 1, y + h / 2), QPoint(x, y), QPoint(x, y + h - 1)}));
        break;
    case 10:
        canvas.Polygon(QPolygon({QPoint(x, y + h / 2), QPoint(x + w - 1, y), QPoint(x + w - 1, y + h - 1)}));
        break;
    default:
        canvas.Rectangle(x, y, x + w, y + h);
        break;
    }
}

} // namespace

TWZShape::TWZShape(TComponent *AOwner)
    : TWZPrintable(AOwner, staticMetaObject)
{
    TWZShape::SetToDefaults();
}

void TWZShape::DefineProperties(TPropertyTable &table) const
{
    TWZPrintable::DefineProperties(table);
    // These must stay equal to what SetToDefaults stores, or the declared defaults would no longer
    // describe a fresh object.
    table.SetDefault("BrushColor", 15).SetDefault("Shape", 0);
}

void TWZShape::SetToDefaults()
{
    TWZPrintable::SetToDefaults();
    StoreBrushColorDirect(15, QStringLiteral("#FFFFFF"));
    FShape = 0;
}

void TWZShape::Assign(const TPersistent *source)
{
    TWZPrintable::Assign(source);
    // A source of another class fails the cast and leaves the figure as it was.
    if (const auto *other = qobject_cast<const TWZShape *>(source))
        SetShape(other->FShape);
}

void TWZShape::SetShape(int value)
{
    Change(pckInteger, "Shape", FShape, value, [&] { FShape = value; });
}

void TWZShape::SetBrushColor(int value)
{
    Change(pckInteger, "BrushColor", BrushColor(), value, [&] {
        StoreBrushColorDirect(value, value != 0 ? PaletteColorText(value) : QStringLiteral("#000000"));
    });
}

void TWZShape::SetBackgroundColor(const QString &value)
{
    Change(pckString, "BackgroundColor", BackgroundColor(), value, [&] {
        // The test for empty comes after normalising, so a text that normalises to nothing also
        // turns black.
        const QString text = NormalizeColorText(value);
        StoreBackgroundColorDirect(text.isEmpty() ? QStringLiteral("#000000") : text);
    });
}

void TWZShape::Draw(TCanvas *Canvas, QRect &OutRect, bool &AVisible)
{
    Prepare(OutRect, AVisible);
    TransferVisibility(AVisible);
    // The shape's record is read or written inside DrawForeGround, so a hidden shape takes no
    // record from the stream and adds none.
    if (AVisible)
        DrawForeGround(Canvas, OutRect);
}

void TWZShape::DrawForeGround(TCanvas *Canvas, QRect &OutRect)
{
    TWZPageRecord record;
    // Kept apart from FShape because a recorded figure may differ from the object's own; it is
    // copied back only in the osReading state.
    int shape = FShape;
    if (ReadsPageRecord()) {
        TWZPageRecordReader in(PageStream(), PageRecordMajorVersion());
        record.Rect = ReadRecordRect(in);
        record.PenStyle = in.ReadInt32();
        // Records below version 3 hold the colours among the other fields, as legacy indexes;
        // later ones hold them at the end as colour values. The reads must keep the stream's
        // order, or the fields that follow are misread.
        if (in.MajorVersion() < 3) {
            record.Line = LegacyColorIndexToColor(in.ReadInt32());
            record.PenWidth = in.ReadSize();
            record.PenMode = in.ReadInt32();
            record.BrushStyle = in.ReadInt32();
            record.Background = LegacyColorIndexToColor(in.ReadInt32());
            shape = in.ReadInt32();
            record.HyperLinkType = in.ReadInt32();
            record.HyperLink = in.ReadText();
        } else {
            record.PenWidth = in.ReadSize();
            record.PenMode = in.ReadInt32();
            record.BrushStyle = in.ReadInt32();
            shape = in.ReadInt32();
            record.HyperLinkType = in.ReadInt32();
            record.HyperLink = in.ReadText();
            record.Background = in.ReadInt32();
            record.Line = in.ReadInt32();
        }
        OutRect = record.Rect;
        if (ObjectState() == osReading) {
            TakeRecord(record, true);
            FShape = shape;
        }
    } else {
        record.PenStyle = PenStyle();
        record.PenWidth = PenWidth();
        record.PenMode = PenMode();
        record.BrushStyle = BrushStyle();
        record.HyperLinkType = HyperLinkType();
        record.HyperLink = HyperLink();
        record.Background = ColorOfText(BackgroundColor());
        record.Line = ColorOfText(DrawingLineText());
    }

    if (ObjectState() == osWriting) {
        TWZPageRecordWriter out(PageStream());
        // The field order is that of the branch for version 3 and up, so a change here needs the
        // same change there.
        out.WriteRect(OutRect);
        out.WriteInt32(record.PenStyle);
        out.WriteInt32(record.PenWidth);
        out.WriteInt32(record.PenMode);
        out.WriteInt32(record.BrushStyle);
        out.WriteInt32(shape);
        out.WriteInt32(record.HyperLinkType);
        out.WriteText(record.HyperLink);
        out.WriteInt32(record.Background == clNone ? clWhite : record.Background);
        out.WriteInt32(record.Line == clNone ? clBlack : record.Line);
    }

    if (!DrawsOnCanvas() || !Canvas)
        return;
    // The box is inset for the pen: width 3 on a rectangle with left 10 and width 100 gives x = 11
    // and w = 98. A negative width counts as 0, which leaves the rectangle unchanged.
    const int p = std::max(0, record.PenWidth);
    const int x = OutRect.left() + p / 2;
    const int y = OutRect.top() + p / 2;
    const int w = OutRect.width() - p + (p > 0 ? 1 : 0);
    const int h = OutRect.height() - p + (p > 0 ? 1 : 0);
    if (ObjectState() == osDesign)
        DrawDesignCorners(*Canvas, OutRect, clBlack, true);
    const TBrushStyle brushStyle = BrushStyleFromCode(record.BrushStyle);
    Canvas->Brush = TBrush{brushStyle == bsClear || record.Background == clNone ? clWhite : record.Background,
                           brushStyle};
    Canvas->Pen = TPen{record.Line == clNone ? clBlack : record.Line, p, PenStyleFromCode(record.PenStyle),
                       PenModeFromCode(record.PenMode)};
    drawFigure(*Canvas, shape, x, y, w, h);
}

} // namespace tabulix
