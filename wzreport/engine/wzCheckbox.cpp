/*
 * Draws check boxes, writes them to the page stream and reads them back. DrawForeGround gathers
 * three values, either from a page record or from the live properties through the virtual
 * GetChecked. It then writes them when formatting and hands them to drawCheckMark when there is a
 * canvas. The data check box changes only where the state comes from: Matches asks the report's
 * open data, so the answer can differ from record to record. When neither of its conditions holds,
 * its Draw turns the record into a plain object's and leaves the check box fields out.
 */
#include "wzreport/engine/wzCheckbox.h"

#include "platform/classes/PropertyTable.h"
#include "platform/graphics/Canvas.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzDrawing.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"

#include <QIODevice>

#include <cmath>

namespace tabulix {

namespace {

// The kind code page drawing shows as a plain printable object.
constexpr qint32 plainObjectKind = 100;

// Moves the four edges inwards by the given amount, so width and height both lose twice that much.
QRect shrunk(const QRect &r, int by)
{
    return RectFromEdges(r.left() + by, r.top() + by, RectRight(r) - by, RectBottom(r) - by);
}

// A square of side `a` centred in `r`, framed and, when checked, marked.
void drawCheckMark(TCanvas &canvas, const QRect &r, bool transparent, bool checked, TColor background)
{
    // The side is 0.8 of the shorter edge, cut down to a multiple of 13 once it exceeds 13, so
    // that the mark scales in whole pixels. A 17 by 17 area gives 14 and then 13; a 40 by 40 area
    // gives 32 and then 26.
    int a = int(std::nearbyint(0.8 * std::min(r.width(), r.height())));
    if (a > 13)
        a -= a % 13;
    if (a <= 0)
        return;
    const int left = (r.left() + RectRight(r)) / 2 - a / 2;
    const int top = (r.top() + RectBottom(r)) / 2 - a / 2;
    const QRect square(left, top, a, a);

    // Transparent means that the box is filled with the object's background colour, or with white
    // when it has none.
    canvas.Brush = TBrush{transparent ? (background == clNone ? clWhite : background) : clWhite, bsSolid};
    canvas.Pen = TPen{clBlack, 1, psSolid, pmCopy};
    // The outline is drawn inset by f, so the opaque box first paints the whole square white to
    // cover the rim outside the outline as well.
    if (!transparent) {
        const TBrush brush = canvas.Brush;
        canvas.Brush = TBrush{clWhite, bsSolid};
        canvas.FillRect(square);
        canvas.Brush = brush;
    }
    // The drawing unit: 1 for a side of 13, 2 for 26. The outline's inset and the points of the
    // mark are multiples of it.
    const int f = int(std::nearbyint(a / 13.0));
    canvas.Rectangle(shrunk(square, f));
    if (!checked)
        return;
    const QRect mark = shrunk(square, 3 * f);
    const int L = mark.left();
    const int T = mark.top();
    const int R = RectRight(mark);
    const int B = RectBottom(mark);
    canvas.Brush = TBrush{clBlack, bsSolid};
    // With a side of 13 the mark lies in a 7 by 7 area, and its points relative to L and T are
    // (0,2), (0,4), (2,6), (6,2), (6,0) and (2,4): two strokes, 2 pixels high, that meet at the
    // lower left.
    canvas.Polygon(QPolygon({QPoint(L, T + 2 * f), QPoint(L, T + 4 * f), QPoint(L + 2 * f, B - f),
                             QPoint(R - f, T + 2 * f), QPoint(R - f, T), QPoint(L + 2 * f, B - 3 * f)}));
}

} // namespace

// --- check box ----------------------------------------------------------------

TWZCheckbox::TWZCheckbox(TComponent *AOwner)
    : TWZCheckbox(AOwner, staticMetaObject)
{
}

// A virtual call made here would not reach a derived class, so the defaults of this class are set
// by name and a derived constructor has to set its own again.
TWZCheckbox::TWZCheckbox(TComponent *AOwner, const QMetaObject &cls)
    : TWZPrintable(AOwner, cls)
{
    TWZCheckbox::SetToDefaults();
}

// The defaults named here repeat the values of SetToDefaults; change both together.
void TWZCheckbox::DefineProperties(TPropertyTable &table) const
{
    TWZPrintable::DefineProperties(table);
    table
        .SetWords("CheckBoxType",
                  {QStringLiteral("cbtCheck"), QStringLiteral("cbtFill"), QStringLiteral("cbtRadioButton")})
        .SetDefault("CheckBoxType", QStringLiteral("cbtCheck"))
        .SetDefault("Checked", true)
        .SetDefault("Transparent", false);
}

void TWZCheckbox::SetToDefaults()
{
    TWZPrintable::SetToDefaults();
    FCheckBoxType = cbtCheck;
    FChecked = true;
    FTransparent = false;
}

// Copies the stored FChecked, not GetChecked, so copying a data check box does not evaluate its
// conditions. A source of another class supplies only what the base class takes from it.
void TWZCheckbox::Assign(const TPersistent *source)
{
    TWZPrintable::Assign(source);
    if (const auto *other = qobject_cast<const TWZCheckbox *>(source)) {
        SetCheckBoxType(other->FCheckBoxType);
        SetChecked(other->FChecked);
        SetTransparent(other->FTransparent);
    }
}

void TWZCheckbox::SetCheckBoxType(TCheckBoxType value)
{
    Change(pckCheckBoxType, "CheckBoxType", int(FCheckBoxType), int(value), [&] { FCheckBoxType = value; });
}

void TWZCheckbox::SetChecked(bool value)
{
    Change(pckInvertBoolean, "Checked", FChecked, value, [&] { FChecked = value; });
}

void TWZCheckbox::SetTransparent(bool value)
{
    Change(pckInvertBoolean, "Transparent", FTransparent, value, [&] { FTransparent = value; });
}

bool TWZCheckbox::GetChecked()
{
    return FChecked;
}

// Large enough for the box at its basic side of 13; GetBitmap uses it as the picture's size when
// the background is left out.
QRect TWZCheckbox::GetForegroundRect()
{
    return QRect(0, 0, 17, 17);
}

// The record holds Transparent, Checked and the background colour in this order, behind the fields
// of DrawBackgroundAndFrame. The reading and the writing branch must stay in step.
void TWZCheckbox::DrawForeGround(TCanvas *Canvas, QRect &OutRect)
{
    bool transparent = false;
    bool checked = false;
    TColor background = clNone;
    if (ReadsPageRecord()) {
        TWZPageRecordReader in(PageStream(), PageRecordMajorVersion());
        transparent = in.ReadBool();
        checked = in.ReadBool();
        // Before version 3 the colour is an index counted from 1, with 0 for none: a stored 3
        // looks up colour 2.
        if (in.MajorVersion() < 3) {
            const qint32 brushIndex = in.ReadInt32();
            background = brushIndex > 0 ? LegacyColorIndexToColor(brushIndex - 1) : clNone;
        } else {
            background = in.ReadInt32();
        }
        if (ObjectState() == osReading) {
            FTransparent = transparent;
            FChecked = checked;
            StoreBackgroundColorDirect(background == clNone ? QString() : ColorToHtml(background));
        }
    } else {
        transparent = FTransparent;
        // The virtual call lets the data check box evaluate its data at the moment of drawing.
        checked = GetChecked();
        background = ColorOfText(DrawingBackgroundText());
    }
    if (ObjectState() == osWriting) {
        TWZPageRecordWriter out(PageStream());
        out.WriteBool(transparent);
        out.WriteBool(checked);
        // No colour goes out as white, which is what drawCheckMark would use for it anyway.
        out.WriteInt32(background == clNone ? clWhite : background);
    }
    if (DrawsOnCanvas() && Canvas)
        drawCheckMark(*Canvas, OutRect, transparent, checked, background);
}

// --- data check box -------------------------------------------------------------

TWZDBCheckbox::TWZDBCheckbox(TComponent *AOwner)
    : TWZCheckbox(AOwner, staticMetaObject)
{
    TWZDBCheckbox::SetToDefaults();
    // SetToDefaults has just set the inherited flag to true, so it can only be cleared afterwards.
    FChecked = false;
    FUnChecked = true;
}

void TWZDBCheckbox::DefineProperties(TPropertyTable &table) const
{
    TWZCheckbox::DefineProperties(table);
    // Replaces the default of true that the base call has entered, and so must follow it.
    table.SetDefault("Checked", false).SetStored("UnChecked", false);
}

void TWZDBCheckbox::SetToDefaults()
{
    TWZCheckbox::SetToDefaults();
    FSource.clear();
    FConditionTrue = QStringLiteral("TRUE");
    FConditionFalse = QStringLiteral("FALSE");
}

void TWZDBCheckbox::Assign(const TPersistent *source)
{
    TWZCheckbox::Assign(source);
    if (const auto *other = qobject_cast<const TWZDBCheckbox *>(source)) {
        SetSource(other->FSource);
        SetConditionTrue(other->FConditionTrue);
        SetConditionFalse(other->FConditionFalse);
    }
}

void TWZDBCheckbox::SetSource(const QString &value)
{
    Change(pckString, "Source", FSource, value, [&] { FSource = value; });
}

void TWZDBCheckbox::SetConditionTrue(const QString &value)
{
    Change(pckString, "ConditionTrue", FConditionTrue, value, [&] { FConditionTrue = value; });
}

void TWZDBCheckbox::SetConditionFalse(const QString &value)
{
    Change(pckString, "ConditionFalse", FConditionFalse, value, [&] { FConditionFalse = value; });
}

// With a Source the field's text is compared with the condition, ignoring case, so "true" matches
// "TRUE". Without one the condition is evaluated as an expression and must give more than 0. An
// unknown field or an empty expression matches nothing.
bool TWZDBCheckbox::Matches(const QString &condition)
{
    TWZReport *report = OwnReport();
    if (!report || !report->Stream() || !report->DataOptions()->IsDatasetActive())
        return false;
    if (!FSource.isEmpty()) {
        const TwzReportDataOptions &data = *report->DataOptions();
        if (data.DatasetFieldUnknown(FSource))
            return false;
        return data.DatasetFieldStringVal(FSource).compare(condition, Qt::CaseInsensitive) == 0;
    }
    return !condition.isEmpty() && report->ParseCondition(condition, this) > 0;
}

bool TWZDBCheckbox::GetChecked()
{
    return Matches(FConditionTrue);
}

bool TWZDBCheckbox::UnChecked()
{
    return Matches(FConditionFalse);
}

QRect TWZDBCheckbox::GetForegroundRect()
{
    // The empty rectangle makes GetBitmap return a null picture when there is no box to show.
    if (GetChecked() || UnChecked())
        return QRect(0, 0, 17, 17);
    return QRect();
}

void TWZDBCheckbox::Draw(TCanvas *Canvas, QRect &OutRect, bool &AVisible)
{
    if (ObjectState() == osDesign || GetChecked() || UnChecked()) {
        TWZPrintable::Draw(Canvas, OutRect, AVisible);
        return;
    }
    // Neither state holds: the record goes out as a plain object's, so the
    // kind code formatting wrote just before it is rewritten.
    if (ObjectState() == osWriting) {
        QIODevice &stream = PageStream();
        const qint64 at = stream.pos();
        // The kind code is the 4 bytes right before the current position; the stream must return
        // to that position before the record's own fields follow.
        if (at < 4 || !stream.seek(at - 4))
            RaiseInvalidReportStructure();
        // The temporary writer flushes at the end of this statement, so the code is in place
        // before the stream moves back.
        TWZPageRecordWriter(stream).WriteInt32(plainObjectKind);
        stream.seek(at);
    }
    // The steps of TWZPrintable::Draw without DrawForeGround, so the record ends behind the frame
    // fields, as the plain kind code announces.
    Prepare(OutRect, AVisible);
    TransferVisibility(AVisible);
    if (AVisible)
        DrawBackgroundAndFrame(Canvas, OutRect);
}

} // namespace tabulix
