/*
 * Prints text: a fixed label, the value of a data field, the content of a file or the result of an
 * expression. The derived classes supply the text through GetValue; TWZLabel::DrawForeGround
 * gathers it with font, colour and alignment in a TLabelLook. In the writing state the look goes
 * into the page record, and when a record is read the look comes from there instead of the fields.
 * Painting ends in drawUnrotated or drawRotated. In the first pass of a double-pass report, texts
 * not yet final are written with a mark and their stream positions are noted.
 */
#include "wzreport/engine/wzLabel.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/FileText.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/expressions/wzPascalParser.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzDrawing.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace tabulix {

namespace {

// The general form with the fewest significant digits, 15 at least, that
// reads back as the value itself.
QString exactFloatText(double value)
{
    QString text;
    // 0.1 reads back at 15 digits and shows as "0.1"; the sum of 0.1 and 0.2 needs 17 and shows as
    // 0.30000000000000004. Seventeen digits are enough for each double. Infinity and NaN stop at
    // the first round, as comparing them after a round trip would be no use.
    for (int precision = 15; precision <= 17; ++precision) {
        text = FloatToStrF(value, ffGeneral, precision, 0);
        double back = 0;
        if (!std::isfinite(value) || (TryStrToFloat(text, back) && back == value))
            break;
    }
    return text;
}

// Put before a text whose value is not final in the first pass. DrawForeGround writes it and, when
// drawing such a record before the final pass, shows "..." in its place.
const QString needCalcMark = QStringLiteral("NEED_CALC:");

// Cuts all trailing characters up to and including the space, so tabs and line breaks go too;
// leading ones stay.
QString trimRight(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) <= QLatin1Char(' '))
        --n;
    return text.left(n);
}

// Compares the whole text without trimming, so "True" counts and "true " does not.
bool isBooleanText(const QString &value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

// The prefix is recognised in either case and stays in the mask that is passed on.
QString formatDate(const QString &mask, TDateTime value)
{
    if (mask.toLower().startsWith(QLatin1String("{uk-ua}")))
        return FormatDateTimeUkrainian(mask, value);
    return FormatDateTime(mask, value);
}

// Integer multiply-divide, rounded.
int mulDiv(int a, int b, int c)
{
    // The product is formed as a double, so it cannot overflow an int. A size of 8 at 96 pixels
    // per inch gives 8 * 96 / 72 = 10.67, rounded to 11. A zero divisor gives -1, as the Windows
    // function does.
    return c == 0 ? -1 : int(std::lround(double(a) * b / c));
}

// Offsets of turned text: one beyond MaxRecordSize lies off any page, and
// is kept there so that adding it to a position stays an int.
int roundEven(double v)
{
    // In the default rounding mode a half goes to the even neighbour: 2.5 becomes 2 and 3.5
    // becomes 4.
    return int(std::nearbyint(std::clamp(v, -double(MaxRecordSize), double(MaxRecordSize))));
}

// What a text is printed with.
struct TLabelLook {
    QString text;
    // In points; DrawForeGround turns it into a pixel height.
    qint32 size = 8;
    // Bits: 1 bold, 2 italic, 4 strike-out, 8 underline.
    qint32 style = 0;
    qint32 charset = 1;
    QString name;
    // In whole degrees, brought into 0..359 before the text is drawn.
    qint32 angle = 0;
    qint32 indent = 2;
    // 0 left, 1 right, 2 centred.
    qint32 align = 0;
    // 0 top, 1 bottom, 2 middle; drawRotated does not look at it.
    qint32 vertAlign = 0;
    bool wordWrap = false;
    // clNone means that no colour is set; such text is painted and recorded as clWindowText.
    TColor color = clNone;
};

void drawUnrotated(TCanvas &canvas, QRect r, const TLabelLook &look)
{
    // The indent counts in full at the sides but less 2 above and below, so the default of 2
    // leaves the height as it is. AdjustBounds reckons with the same insets; both must change
    // together.
    r = RectFromEdges(r.left() + look.indent, r.top() + look.indent - 2, RectRight(r) - look.indent,
                      RectBottom(r) - (look.indent - 2));
    unsigned flags = DT_EXPANDTABS | DT_NOPREFIX;
    flags |= look.align == 1 ? DT_RIGHT : look.align == 2 ? DT_CENTER : DT_LEFT;
    canvas.SaveDC();
    if (look.wordWrap) {
        // Starts with height 0: DT_CALCRECT draws nothing and only extends the rectangle to the
        // height of the wrapped lines.
        QRect measured(r.left(), r.top(), r.width(), 0);
        canvas.DrawText(look.text, measured, flags | DT_WORDBREAK | DT_CALCRECT);
        const int h = measured.height();
        // Text taller than the rectangle keeps its top whatever the alignment, so its first lines
        // show and the rest is clipped. In a rectangle from 0 to 100, text 30 high starts at 70
        // for bottom and at 100 / 2 - 15 = 35 for middle.
        if (h < r.height()) {
            if (look.vertAlign == 1)
                r.setTop(RectBottom(r) - h);
            else if (look.vertAlign == 2)
                r.setTop((r.top() + RectBottom(r)) / 2 - h / 2);
        }
        canvas.IntersectClipRect(r);
        canvas.DrawText(look.text, r, flags | DT_WORDBREAK);
    } else {
        // DT_BOTTOM and DT_VCENTER work only together with DT_SINGLELINE, which is why the wrapped
        // branch has to measure and move the rectangle itself.
        flags |= DT_SINGLELINE | (look.vertAlign == 1 ? DT_BOTTOM : look.vertAlign == 2 ? DT_VCENTER : DT_TOP);
        canvas.IntersectClipRect(r);
        canvas.DrawText(look.text, r, flags);
    }
    // Also lifts the clipping set above, so that it does not reach what is drawn next.
    canvas.RestoreDC();
}

// One line turned by look.angle degrees about a reference point chosen so
// that the text stays in the rectangle for each alignment.
void drawRotated(TCanvas &canvas, QRect r, const TLabelLook &look)
{
    r = RectFromEdges(r.left() + look.indent - 1, r.top() + look.indent, RectRight(r) - (look.indent - 1),
                      RectBottom(r) - look.indent);
    const int left = r.left(), top = r.top(), right = RectRight(r), bottom = RectBottom(r);
    canvas.SaveDC();
    // Font orientation counts in tenths of a degree, so 45 degrees are 450.
    canvas.Font.Orientation = look.angle * 10;
    canvas.SetTextAlign((look.align == 1 ? TA_RIGHT : look.align == 2 ? TA_CENTER : TA_LEFT) | TA_TOP);

    const int A = look.angle;
    // Only the height of a line is measured. The length of the text plays no part in the position,
    // as the text alignment set above makes the reference point the start, middle or end of the
    // line.
    const int H = canvas.TextHeight(QStringLiteral("I"));
    const int h2 = H / 2;
    const int W2 = r.width() / 2;
    // Summed in 64 bits, because two large coordinates could overflow an int.
    const int CX = int((qint64(left) + right) / 2);
    const int CY = int((qint64(top) + bottom) / 2);
    // With 3.14 for pi, 90 degrees fall just short of a right angle and their tangent is about
    // 1256, large but finite. Another value here would shift the computed positions slightly.
    const auto rad = [](double degrees) { return degrees * 3.14 / 180; };
    int quadrant;
    double L, M;
    // L is the angle between the line and the horizontal, M the one to the vertical, so L + M is
    // 90 in all four quadrants. For 120 degrees that is quadrant 2 with L = 60 and M = 30.
    if (A <= 90) {
        quadrant = 1, L = A, M = 90 - A;
    } else if (A <= 180) {
        quadrant = 2, L = 180 - A, M = A - 90;
    } else if (A <= 270) {
        quadrant = 3, L = A - 180, M = 270 - A;
    } else {
        quadrant = 4, L = 360 - A, M = A - 270;
    }
    const double tanL = std::tan(rad(L));
    const double sinL = std::sin(rad(L)), cosL = std::cos(rad(L));
    const double sinM = std::sin(rad(M)), cosM = std::cos(rad(M));
    // D is the sideways offset used for steep text, N the up or down offset used for flat text.
    // With W2 = 50 and 30 degrees, N is 29 and D is 87. Where the tangent is 0, as at 180 degrees,
    // D falls back to W2 instead of dividing by zero.
    const int D = (quadrant % 2 == 0 && L == 0) || tanL == 0 ? W2 : roundEven(W2 / tanL);
    const int N = roundEven(tanL * W2);
    // Numbers the octants 1 to 8, with a boundary belonging to the lower one: 45 gives 1, 46 gives
    // 2, 90 gives 2 and 359 gives 8.
    const int J = A / 45 + (A % 45 > 0 ? 1 : 0);

    // O and V lead from a point on the text's middle line to the top edge of the text, where
    // TA_TOP wants the reference point. They are sizes only; the signs come with the choice of the
    // point below.
    int O = 0, V = 0;
    if (look.align == 2) {
        // Half a line height, measured at right angles to the text and split into its horizontal
        // and vertical parts.
        O = roundEven(sinL * h2);
        V = roundEven(cosL * h2);
    } else {
        // Octants repeat every four; the left and right columns differ.
        const int k = (J - 1) % 4 + 1;
        const bool rightAligned = look.align == 1;
        if (!rightAligned) {
            // In the flat octants, 1 and 4, the text hangs on a side of the rectangle; in the
            // steep ones, 2 and 3, on its top or bottom edge. Dividing by a cosine follows that
            // edge from the middle line to the text's border, and multiplying by H steps across a
            // whole line.
            switch (k) {
            case 1:
                O = 0, V = roundEven(h2 / cosL);
                break;
            case 2:
                O = roundEven(sinL * H - h2 / cosM), V = roundEven(cosL * H);
                break;
            case 3:
                O = roundEven(h2 / cosM), V = 0;
                break;
            default:
                O = roundEven(cosM * H), V = roundEven(sinM * H - h2 / cosL);
                break;
            }
        } else {
            switch (k) {
            case 1:
                O = roundEven(sinL * H);
                // As L + M is 90, sinM and cosL are the same number but for the rounded pi, so the
                // two forms give almost equal results.
                V = J == 5 ? roundEven(cosL * H - h2 / cosL) : roundEven(sinM * H - h2 / cosL);
                break;
            case 2:
                O = roundEven(h2 / cosM), V = 0;
                break;
            case 3:
                O = roundEven(cosM * H - h2 / cosM), V = roundEven(sinM * H);
                break;
            default:
                O = 0, V = roundEven(h2 / cosL);
                break;
            }
        }
    }

    QPoint p;
    // Used in quadrant 1 only, where J is 1 or 2; there it asks for angles up to 45 degrees.
    const bool firstOctant = J % 2 == 1; // 1, 3, 5, 7
    // Flat text is tied to the left or right side and moved by N, steep text to the top or bottom
    // edge and moved by D. For left-aligned text at 30 degrees with left = 0, CX = CY = 50, W2 =
    // 50 and H = 16, N is 29 and V is 9, so it starts at (0, 70) and its middle line runs through
    // the centre. From 91 to 270 degrees the text runs leftwards, so left-aligned text starts on
    // the right.
    switch (quadrant) {
    case 1:
        if (look.align == 2)
            p = QPoint(CX - O, CY - V);
        else if (look.align == 1)
            p = firstOctant ? QPoint(right - O, CY - N - V) : QPoint(CX + D - O, top);
        else
            p = firstOctant ? QPoint(left, CY + N - V) : QPoint(CX - D - O, bottom - V);
        break;
    case 2:
        if (look.align == 2)
            p = QPoint(CX - O, CY + V);
        else if (look.align == 1)
            p = J == 4 ? QPoint(left, CY - N + V) : QPoint(CX - D - O, top + V);
        else
            p = J == 4 ? QPoint(right - O, CY + N + V) : QPoint(CX + D - O, bottom);
        break;
    case 3:
        if (look.align == 2)
            p = QPoint(CX + O, CY + V);
        else if (look.align == 1)
            p = J == 5 ? QPoint(left + O, CY + N + V) : QPoint(CX - D + O, bottom);
        else
            p = J == 5 ? QPoint(right, CY - N + V) : QPoint(CX + D + O, top + V);
        break;
    default:
        if (look.align == 2)
            p = QPoint(CX + O, CY - V);
        else if (look.align == 1)
            p = J == 8 ? QPoint(right, CY + N - V) : QPoint(CX + D + O, bottom - V);
        else
            p = J == 8 ? QPoint(left + O, CY - N - V) : QPoint(CX - D + O, top);
        break;
    }
    // Nothing checks whether the text fits, so clipping alone keeps a long line inside the
    // rectangle.
    canvas.IntersectClipRect(r);
    canvas.TextOut(p.x(), p.y(), look.text);
    canvas.RestoreDC();
}

} // namespace

// --- label ------------------------------------------------------------------------

TWZLabel::TWZLabel(TComponent *AOwner)
    : TWZLabel(AOwner, staticMetaObject)
{
}

TWZLabel::TWZLabel(TComponent *AOwner, const QMetaObject &cls)
    : TWZPrintable(AOwner, cls)
{
    // Runs this class's version only; TWZDBText and TWZExpression call their own once more to
    // reset the fields they add.
    TWZLabel::SetToDefaults();
}

void TWZLabel::DefineProperties(TPropertyTable &table) const
{
    TWZPrintable::DefineProperties(table);
    // The rules ask for the engine version when they are evaluated, not when they are set up.
    // Below major version 3 colours are stored as palette numbers, from 3 on as colour texts; the
    // combined FontStyle number is stored below 4.
    const TStoredRule below3 = [](const TPersistent *) { return CurrentEngineMajorVersion() < 3; };
    const TStoredRule below4 = [](const TPersistent *) { return CurrentEngineMajorVersion() < 4; };
    const TStoredRule from3 = [](const TPersistent *) { return CurrentEngineMajorVersion() >= 3; };
    table.SetDefault("AutoSize", false)
        .SetDefault("AutoStretch", false)
        .SetDefault("WordWrap", false)
        .SetDefault("HideZeros", false)
        .SetDefault("Align", 0)
        .SetDefault("VertAlign", 0)
        .SetDefault("TextAngle", 0)
        .SetDefault("FontColor", 0)
        .SetStoredRule("FontColor", below3)
        .SetDefault("FontStyle", 0)
        .SetStoredRule("FontStyle", below4)
        .SetDefault("FontSize", 8)
        .SetDefault("TextIndent", 2)
        .SetDefault("HighlightFontColor", 9)
        .SetStoredRule("HighlightFontColor", below3)
        .SetDefault("HighlightFontStyle", 0)
        .SetDefault("HighlightFontSize", 8)
        .SetStoredRule("ForegroundColor", from3)
        .SetStoredRule("HighlightForegroundColor", from3);
    // These flags are the single bits of FontStyle and HighlightFontStyle under names of their
    // own; all bits are off by default.
    for (const char *flag : {"FontBold", "FontItalic", "FontUnderline", "FontStrikeOut", "HighlightFontBold",
                             "HighlightFontItalic", "HighlightFontUnderline", "HighlightFontStrikeOut"})
        table.SetDefault(flag, false);
}

void TWZLabel::SetToDefaults()
{
    TWZPrintable::SetToDefaults();
    FText.clear();
    FAutoSize = FAutoStretch = FWordWrap = FHideZeros = false;
    FTextAngle = 0;
    // Fonts default to those of the report. A label made without a report gets an empty font name
    // and the default character set.
    const TwzReportReportOptions *options = OwnReport() ? OwnReport()->ReportOptions() : nullptr;
    FFontName = options ? options->FontName() : QString();
    FHighlightFontName = FFontName;
    FFontCharset = options ? options->FontCharset() : DEFAULT_CHARSET;
    FFontColor = 0;
    FFontStyle = 0;
    FFontSize = 8;
    FAlign = 0;
    FVertAlign = 0;
    FTextIndent = 2;
    FHighlightFontColor = 9;
    FHighlightFontStyle = 0;
    FHighlightFontSize = 8;
    // The colour texts are set next to the numbers 0 and 9 because the fields are written
    // directly, without the setters that would derive them.
    FForegroundColor = QStringLiteral("#000000");
    FHighlightForegroundColor = QStringLiteral("#FF0000");
}

void TWZLabel::Assign(const TPersistent *source)
{
    TWZPrintable::Assign(source);
    const auto *other = qobject_cast<const TWZLabel *>(source);
    // For a source that is no label, only what TWZPrintable copies is taken over.
    if (!other)
        return;
    SetText(other->FText);
    SetAutoStretch(other->FAutoStretch);
    SetWordWrap(other->FWordWrap);
    SetHideZeros(other->FHideZeros);
    SetTextAngle(other->FTextAngle);
    SetFontName(other->FFontName);
    SetFontCharset(other->FFontCharset);
    SetFontColor(other->FFontColor);
    SetFontStyle(other->FFontStyle);
    SetFontSize(other->FFontSize);
    SetAlign(other->FAlign);
    SetVertAlign(other->FVertAlign);
    SetTextIndent(other->FTextIndent);
    SetAutoSize(other->FAutoSize);
    SetAlignToParent(other->AlignToParent());
    SetHighlightFontName(other->FHighlightFontName);
    SetHighlightFontColor(other->FHighlightFontColor);
    SetHighlightFontStyle(other->FHighlightFontStyle);
    SetHighlightFontSize(other->FHighlightFontSize);
    // Has to come after SetFontColor and SetHighlightFontColor: they replace the colour texts by
    // those of the palette numbers, and a colour outside the palette would be lost.
    SetForegroundColor(other->FForegroundColor);
    SetHighlightForegroundColor(other->FHighlightForegroundColor);
}

void TWZLabel::SetText(const QString &value)
{
    Change(pckString, "Text", FText, value, [&] { FText = value; });
}

void TWZLabel::SetAutoSize(bool value)
{
    Change(pckInvertBoolean, "AutoSize", FAutoSize, value, [&] { FAutoSize = value; });
}

void TWZLabel::SetAutoStretch(bool value)
{
    Change(pckInvertBoolean, "AutoStretch", FAutoStretch, value, [&] { FAutoStretch = value; });
}

void TWZLabel::SetWordWrap(bool value)
{
    Change(pckInvertBoolean, "WordWrap", FWordWrap, value, [&] { FWordWrap = value; });
}

void TWZLabel::SetHideZeros(bool value)
{
    Change(pckInvertBoolean, "HideZeros", FHideZeros, value, [&] { FHideZeros = value; });
}

void TWZLabel::SetAlign(int value)
{
    Change(pckInteger, "Align", FAlign, value, [&] {
        FAlign = value;
        // Setting it again, though it is on already, lets the position follow the new alignment.
        // FAlign is stored first because AlignedLeftPix works from it.
        if (AlignToParent())
            SetAlignToParent(true);
    });
}

void TWZLabel::SetVertAlign(int value)
{
    Change(pckInteger, "VertAlign", FVertAlign, value, [&] { FVertAlign = value; });
}

// Keeps the angle as given, beyond 0..359 too; DrawForeGround brings it into range.
void TWZLabel::SetTextAngle(int value)
{
    Change(pckInteger, "TextAngle", FTextAngle, value, [&] { FTextAngle = value; });
}

void TWZLabel::SetFontName(const QString &value)
{
    Change(pckString, "FontName", FFontName, value, [&] { FFontName = value; });
}

void TWZLabel::SetFontCharset(int value)
{
    Change(pckInteger, "FontCharset", FFontCharset, value, [&] { FFontCharset = value; });
}

// The colour text follows the number, but not the other way round: SetForegroundColor leaves
// FFontColor as it was.
void TWZLabel::SetFontColor(int value)
{
    Change(pckInteger, "FontColor", FFontColor, value, [&] {
        FFontColor = value;
        FForegroundColor = PaletteColorText(value);
    });
}

void TWZLabel::SetFontStyle(int value)
{
    Change(pckInteger, "FontStyle", FFontStyle, value, [&] { FFontStyle = value; });
}

void TWZLabel::SetFontSize(int value)
{
    Change(pckInteger, "FontSize", FFontSize, value, [&] { FFontSize = value; });
}

void TWZLabel::SetTextIndent(int value)
{
    Change(pckInteger, "TextIndent", FTextIndent, value, [&] { FTextIndent = value; });
}

void TWZLabel::SetHighlightFontName(const QString &value)
{
    Change(pckString, "HighlightFontName", FHighlightFontName, value, [&] { FHighlightFontName = value; });
}

void TWZLabel::SetHighlightFontColor(int value)
{
    Change(pckInteger, "HighlightFontColor", FHighlightFontColor, value, [&] {
        FHighlightFontColor = value;
        FHighlightForegroundColor = PaletteColorText(value);
    });
}

void TWZLabel::SetHighlightFontStyle(int value)
{
    Change(pckInteger, "HighlightFontStyle", FHighlightFontStyle, value, [&] { FHighlightFontStyle = value; });
}

void TWZLabel::SetHighlightFontSize(int value)
{
    Change(pckInteger, "HighlightFontSize", FHighlightFontSize, value, [&] { FHighlightFontSize = value; });
}

// Change is handed the value as given, while the field keeps the form that NormalizeColorText
// makes of it.
void TWZLabel::SetForegroundColor(const QString &value)
{
    Change(pckString, "ForegroundColor", FForegroundColor, value,
           [&] { FForegroundColor = NormalizeColorText(value); });
}

void TWZLabel::SetHighlightForegroundColor(const QString &value)
{
    Change(pckString, "HighlightForegroundColor", FHighlightForegroundColor, value,
           [&] { FHighlightForegroundColor = NormalizeColorText(value); });
}

// Changes a single bit and leaves the others: from style 5, bold and strike-out, turning off bit 1
// leaves 4. The style is taken by reference so that one method serves both the normal and the
// highlight style.
void TWZLabel::SetStyleBit(int &style, int bit, bool value, const char *name)
{
    const bool current = style & bit;
    Change(pckInvertBoolean, name, current, value, [&] { style = value ? (style | bit) : (style & ~bit); });
}

void TWZLabel::SetFontBold(bool value) { SetStyleBit(FFontStyle, 1, value, "FontBold"); }
void TWZLabel::SetFontItalic(bool value) { SetStyleBit(FFontStyle, 2, value, "FontItalic"); }
// Strike-out is bit 4 and underline bit 8. The same numbers go into page records and to
// FontStyleCodeToFontStyles, so they cannot be swapped here alone.
void TWZLabel::SetFontStrikeOut(bool value) { SetStyleBit(FFontStyle, 4, value, "FontStrikeOut"); }
void TWZLabel::SetFontUnderline(bool value) { SetStyleBit(FFontStyle, 8, value, "FontUnderline"); }
void TWZLabel::SetHighlightFontBold(bool value) { SetStyleBit(FHighlightFontStyle, 1, value, "HighlightFontBold"); }
void TWZLabel::SetHighlightFontItalic(bool value)
{
    SetStyleBit(FHighlightFontStyle, 2, value, "HighlightFontItalic");
}
void TWZLabel::SetHighlightFontStrikeOut(bool value)
{
    SetStyleBit(FHighlightFontStyle, 4, value, "HighlightFontStrikeOut");
}
void TWZLabel::SetHighlightFontUnderline(bool value)
{
    SetStyleBit(FHighlightFontStyle, 8, value, "HighlightFontUnderline");
}

// On a page 800 wide with margins of 40, a label 100 wide in a band gets 720 - 100 = 620 when
// right-aligned and 360 - 50 = 310 when centred. Left alignment, an unknown value or a missing
// report gives 0.
int TWZLabel::AlignedLeftPix() const
{
    const TWZReport *report = OwnReport();
    if (!report || FAlign < 1 || FAlign > 2)
        return 0;
    const TwzReportPageOptions &page = *report->PageOptions();
    int available = page.WidthPix;
    // Positions in a band count from the left margin, so only the width between the margins is
    // available; other owners use the whole page width.
    if (qobject_cast<TWZBand *>(Owner()))
        available -= page.LeftMarginPix() + page.RightMarginPix();
    return FAlign == 1 ? available - WidthPix() : available / 2 - WidthPix() / 2;
}

// Trailing spaces are cut only when the label's size follows its text. This comes before the test
// for zero, so "0 " is hidden as well when it is trimmed; "0.00" is not, as the texts are compared
// and not numbers.
QString TWZLabel::GetValue()
{
    QString value = FText;
    if (OwnReport() && OwnReport()->ReportOptions()->TrimTrailingSpaces() && (FAutoSize || FAutoStretch))
        value = trimRight(value);
    if (FHideZeros && value == QLatin1String("0"))
        value.clear();
    return value;
}

// AutoSize takes both width and height from the text, AutoStretch keeps the width and only lets
// the height grow. AutoSize wins when both are on. The canvas keeps the label's font on return.
QRect TWZLabel::AdjustBounds(TCanvas &Canvas, const QString &Text, bool NeedApply)
{
    QRect result = ClientRect();
    if (!FAutoSize && !FAutoStretch)
        return result;
    // The added space leaves some room behind the last letter and gives an empty text something to
    // measure.
    const QString text = Text + QLatin1Char(' ');
    Canvas.Font.Name = FFontName;
    Canvas.Font.setSize(FFontSize);
    Canvas.Font.Style = FontStyleCodeToFontStyles(FFontStyle);
    // Only sides that carry a frame line take the pen's width from the room for the text.
    const int l = (Frame() & wzFrameLeft) ? PenWidth() : 0;
    const int r = (Frame() & wzFrameRight) ? PenWidth() : 0;
    const int t = (Frame() & wzFrameTop) ? PenWidth() : 0;
    const int b = (Frame() & wzFrameBottom) ? PenWidth() : 0;
    const int i = FTextIndent;
    const QRect own = ClientRect();
    QRect m = FAutoSize ? RectFromEdges(own.left() + l + i, own.top() + t + i - 2, RectRight(own) - r - i,
                                        RectBottom(own) + 2 - b - i)
                        : QRect(0, 0, WidthPix() - l - r - 2 * i, 0);
    // Measured like the platform's text rectangle: "&" marks a mnemonic.
    Canvas.DrawText(text, m, DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0));
    if (FAutoSize) {
        // Adds back exactly the insets taken off before measuring, which turns the text's
        // rectangle into that of the whole label.
        m = RectFromEdges(m.left() - l - i, m.top() + 2 - t - i, RectRight(m) + r + i, RectBottom(m) + b + i - 2);
        const int w = m.width();
        // The aligned edge or middle stays in place. A label at 100 with width 50 that needs 80
        // moves to 70 when right-aligned and to 100 + 25 - 40 = 85 when centred.
        const int left = FAlign == 1   ? LeftPix() + WidthPix() - w
                         : FAlign == 2 ? LeftPix() + WidthPix() / 2 - w / 2
                                       : m.left();
        result = QRect(left, m.top(), w, m.height());
    } else {
        // Text 40 high with frame lines of 1 above and below and an indent of 2 needs 40 + 2 + 4 -
        // 4 = 42. A label that is higher already keeps its height.
        const int needed = m.height() + t + b + 2 * i - 4;
        if (needed > result.height())
            result.setHeight(needed);
    }
    // The top is not set, as neither way of fitting moves it.
    if (NeedApply) {
        SetLeftPix(result.left());
        SetWidthPix(result.width());
        SetHeightPix(result.height());
        if (AlignToParent())
            SetAlignToParent(true);
    }
    return result;
}

// Tells whether some part of the label can reach the paper, first from its present rectangle and
// then from what scripts or fitting may still do to it. Without a report there is no paper to
// compare with, and the answer is yes.
bool TWZLabel::IsOnPaper()
{
    if (WidthPix() < 1 || HeightPix() < 1 || !Visible())
        return false;
    const TWZReport *report = OwnReport();
    if (!report)
        return true;
    const TwzReportPageOptions &page = *report->PageOptions();
    // Used as a factor: 1 takes the margins off the paper, 0 keeps the whole page.
    const int cm = page.ClearMargins() ? 1 : 0;
    QRect paper;
    if (qobject_cast<TWZBand *>(Owner())) {
        // Where the band will be on the page is not known here, so the paper reaches one height up
        // and one down from the band's top. Sideways it is exact: with width 800 and margins of 40
        // it runs from -40 to 760, or from 0 to 720 with the margins cleared.
        const int a = page.HeightPix - cm * (page.TopMarginPix() + page.BottomMarginPix());
        paper = RectFromEdges(page.LeftMarginPix() * (cm - 1), -a,
                              page.WidthPix - page.LeftMarginPix() - cm * page.RightMarginPix(), a);
    } else {
        paper = RectFromEdges(cm * page.LeftMarginPix(), cm * page.TopMarginPix(),
                              page.WidthPix - cm * page.RightMarginPix(), page.HeightPix - cm * page.BottomMarginPix());
    }
    const int left = LeftPix(), top = TopPix(), right = left + WidthPix(), bottom = top + HeightPix();
    const auto inPaper = [&](int x, int y) {
        return x >= paper.left() && x < RectRight(paper) && y >= paper.top() && y < RectBottom(paper);
    };
    if (inPaper(left, top) || inPaper(left, bottom) || inPaper(right, top) || inPaper(right, bottom))
        return true;
    // An event text that mentions LEFT or WIDTH may move or widen the label while printing, so it
    // is not ruled out. The search is for capitals only.
    if (OnPrint().contains(QLatin1String("LEFT")) || OnPrint().contains(QLatin1String("WIDTH")))
        return true;
    const bool aboveBottom = top < RectBottom(paper);
    // Wrapped text that stretches grows downwards, so a label starting above the paper can still
    // reach it, provided it lies beside neither edge.
    if (FWordWrap && FAutoStretch && !FAutoSize && aboveBottom && left < RectRight(paper) && right > paper.left())
        return true;
    // An AutoSize label grows to the right unless it is right-aligned, and to the left when it is
    // right-aligned or centred; either may bring it onto the paper.
    if (FAutoSize && aboveBottom
        && ((FAlign != 1 && left < RectRight(paper)) || (FAlign > 0 && right > paper.left())))
        return true;
    return false;
}

QRect TWZLabel::GetForegroundRect()
{
    const QRect r = TWZPrintable::GetForegroundRect();
    // The check box takes 13 by 13 pixels and is used only where it fits. DrawsBoolean comes last
    // because TWZDBText has to look up its field for the answer.
    if (r.width() >= 13 && r.height() > 12 && DrawsBoolean())
        return QRect(0, 0, 13, 13);
    return r;
}

// Fills one look either from the page record or from the properties, then restores the fields,
// writes the record or paints. Reading for osReading and writing both return before the painting
// part.
void TWZLabel::DrawForeGround(TCanvas *Canvas, QRect &OutRect)
{
    TWZReport *report = OwnReport();
    TLabelLook look;
    if (ReadsPageRecord()) {
        TWZPageRecordReader in(PageStream(), PageRecordMajorVersion());
        look.text = in.ReadText();
        // The record of an empty text ends after the text, since the writer stops there; reading
        // on would take in data of what follows.
        if (!look.text.isEmpty()) {
            // Records before major version 3 hold a palette number ahead of the size; later ones
            // hold the colour itself as the last value.
            const bool legacy = in.MajorVersion() < 3;
            const qint32 colorIndex = legacy ? in.ReadInt32() : 0;
            // Letters of some metres are the most a page can show.
            look.size = std::clamp(in.ReadSize(), -MaxRecordFontSize, MaxRecordFontSize);
            look.style = in.ReadInt32();
            look.charset = in.ReadInt32();
            look.name = in.ReadText();
            look.angle = in.ReadInt32();
            // Formatting writes the angle turned into 0..359; records of
            // the older engines are turned here.
            if (legacy)
                look.angle = ((look.angle % 360) + 360) % 360;
            else if (look.angle < 0 || look.angle > 359)
                RaiseInvalidReportStructure();
            look.indent = in.ReadSize();
            look.align = in.ReadInt32();
            look.vertAlign = in.ReadInt32();
            look.wordWrap = in.ReadBool();
            look.color = legacy ? LegacyColorIndexToColor(colorIndex) : in.ReadInt32();
        }
        if (ObjectState() == osReading) {
            FText = look.text;
            // For an empty text the record says nothing about font or layout, so those fields keep
            // their values.
            if (!look.text.isEmpty()) {
                FFontSize = look.size;
                FFontStyle = look.style;
                FFontCharset = look.charset;
                FFontName = look.name;
                FTextAngle = look.angle;
                FTextIndent = look.indent;
                FAlign = look.align;
                FVertAlign = look.vertAlign;
                FWordWrap = look.wordWrap;
                FForegroundColor = look.color == clNone ? QString() : ColorToHtml(look.color);
            }
            return;
        }
        if (report && report->DoublePass() && !report->FinalPass() && look.text.startsWith(needCalcMark))
            look.text = QStringLiteral("...");
    } else {
        look.text = ObjectState() == osDesign ? FText : GetValue();
        // Highlighting replaces size, style, font name and colour; character set, angle, indent
        // and alignment stay the label's own.
        const bool highlighted = IsHighlighted();
        look.size = highlighted ? FHighlightFontSize : FFontSize;
        look.style = highlighted ? FHighlightFontStyle : FFontStyle;
        look.name = highlighted ? FHighlightFontName : FFontName;
        QString colorText = highlighted ? FHighlightForegroundColor : FForegroundColor;
        // Only reports of engines before major version 3 fall back to the palette number, and only
        // when no colour text is set.
        if (colorText.isEmpty() && report && report->ReportOptions()->ReportEngineMajorVersion() < 3)
            colorText = PaletteColorText(highlighted ? FHighlightFontColor : FFontColor);
        look.color = ColorOfText(colorText);
        look.charset = FFontCharset;
        // The remainder keeps the sign in C++, hence the second step: -90 becomes 270 and 450
        // becomes 90.
        look.angle = ((FTextAngle % 360) + 360) % 360;
        look.indent = FTextIndent;
        look.align = FAlign;
        look.vertAlign = FVertAlign;
        look.wordWrap = FWordWrap;
    }

    if (ObjectState() == osWriting) {
        QIODevice &stream = PageStream();
        TWZPageRecordWriter out(stream);
        QString written = look.text;
        // Only components listed for the second pass are marked. The anchor is taken before the
        // text is written, so it holds the position where the record's text begins.
        if (report && report->DoublePass() && !report->FinalPass() && report->DoublePassComponents().contains(this)) {
            written = needCalcMark + look.text;
            report->DoublePassAnchors().append(TDoublePassAnchor{stream.pos(), this});
        }
        out.WriteText(written);
        // Tests the written text, not the look's: a marked text is never empty, so its font and
        // layout are recorded even if its value is still blank.
        if (written.isEmpty())
            return;
        // The order has to match the reads above for records of major version 3 and later.
        out.WriteInt32(look.size);
        out.WriteInt32(look.style);
        out.WriteInt32(look.charset);
        out.WriteText(look.name);
        out.WriteInt32(look.angle);
        out.WriteInt32(look.indent);
        out.WriteInt32(look.align);
        out.WriteInt32(look.vertAlign);
        out.WriteBool(look.wordWrap);
        out.WriteInt32(look.color == clNone ? clWindowText : look.color);
        return;
    }

    if (!DrawsOnCanvas() || !Canvas || look.text.isEmpty())
        return;
    const int savedMode = Canvas->BkMode();
    const TFont savedFont = Canvas->Font;
    Canvas->SetBkMode(TRANSPARENT);
    Canvas->Font.Name = look.name;
    Canvas->Font.Charset = look.charset;
    Canvas->Font.Color = look.color == clNone ? clWindowText : look.color;
    Canvas->Font.Style = FontStyleCodeToFontStyles(look.style);
    Canvas->Font.Orientation = 0;
    Canvas->Font.setPixelsPerInch(ScreenPixelsPerInchX);
    // A negative height asks for the height of the letters without the extra space of the line: 8
    // points at 96 pixels per inch give -11. The resolution is set before it.
    Canvas->Font.setHeight(-mulDiv(look.size, ScreenPixelsPerInchX, 72));
    if (look.angle % 360 == 0)
        drawUnrotated(*Canvas, OutRect, look);
    else
        drawRotated(*Canvas, OutRect, look);
    Canvas->Font = savedFont;
    Canvas->SetBkMode(savedMode);
}

// --- data text ---------------------------------------------------------------------

TWZDBText::TWZDBText(TComponent *AOwner)
    : TWZLabel(AOwner, staticMetaObject)
{
    TWZDBText::SetToDefaults();
}

void TWZDBText::SetToDefaults()
{
    TWZLabel::SetToDefaults();
    FMask.clear();
}

void TWZDBText::Assign(const TPersistent *source)
{
    TWZLabel::Assign(source);
    if (const auto *other = qobject_cast<const TWZDBText *>(source))
        SetMask(other->FMask);
}

void TWZDBText::SetMask(const QString &value)
{
    Change(pckString, "Mask", FMask, value, [&] { FMask = value; });
}

// Text holds the name of the field. GetValue relies on ftUnknown for a missing field, as it then
// uses neither number nor date formatting.
TFieldType TWZDBText::DataType() const
{
    const TWZReport *report = OwnReport();
    if (!report)
        return ftUnknown;
    try {
        return report->DataOptions()->DatasetFieldDataType(Text());
    } catch (const Exception &) {
        // Ignored: a field that cannot be found has no known type.
        return ftUnknown;
    }
}

// True only if the report shows booleans as check boxes, the field is boolean and its text is
// "true" or "false"; an empty value is drawn as text.
bool TWZDBText::DrawsBoolean()
{
    const TWZReport *report = OwnReport();
    if (!report || !report->ReportOptions()->BoolAsCheckboxes() || DataType() != ftBoolean)
        return false;
    try {
        return isBooleanText(report->DataOptions()->DatasetFieldStringVal(Text()));
    } catch (const Exception &) {
        // Ignored: a value that cannot be read draws as text, not as a check box.
        return false;
    }
}

// The steps build on each other: read the field, trim, hide zeros, then format by mask or by type.
// Trimming and hiding work on the raw text, before a mask can add spaces or signs.
QString TWZDBText::GetValue()
{
    const TWZReport *report = OwnReport();
    QString value = Text();
    const TFieldType type = DataType();
    if (report) {
        try {
            value = report->DataOptions()->DatasetFieldStringVal(Text());
        } catch (const Exception &) {
            // Ignored: a field that cannot be read shows the label's own text.
            value = Text();
        }
    }
    const bool booleanText =
        type == ftBoolean && report && report->ReportOptions()->BoolAsCheckboxes() && isBooleanText(value);
    if (!booleanText && report && report->ReportOptions()->TrimTrailingSpaces() && (AutoSize() || AutoStretch()))
        value = trimRight(value);
    // Read as a number only when zeros are hidden: most values never are.
    if (HideZeros()) {
        bool isNumber = false;
        const double number = QLocale::c().toDouble(value, &isNumber);
        // "0" and "0.00" are hidden, while an empty value or a zero with spaces around it is left
        // as it is.
        if (isNumber && number == 0 && !value.trimmed().isEmpty() && value == value.trimmed())
            value.clear();
    }
    // Leaves before the formatting, so an empty field prints as nothing and is not taken for a
    // number or a date.
    if (value.isEmpty())
        return value;
    if (!FMask.isEmpty()) {
        // A decimal's own digits, rounded in decimal: its double would show
        // other digits beyond the 15th.
        if (IsDecimalDataType(type)) {
            QString plain = value.trimmed();
            // The check and FormatDecimal get the digits with a point, whatever separator the
            // settings use. Text that is still no plain decimal goes on to the steps below.
            plain.replace(DefaultFormatSettings().DecimalSeparator, QLatin1Char('.'));
            if (IsPlainDecimalText(plain))
                return FormatDecimal(FMask, plain);
        }
        // Numbers and dates use the mask; for fields of other types, such as texts, it has no
        // effect.
        if (IsNumericFieldType(type))
            return FormatFloat(FMask, StrToFloat(value));
        if (IsDateTimeDataType(type))
            return formatDate(FMask, StrToDateTime(value));
        return value;
    }
    if (type == ftFloat || type == ftCurrency || type == ftExtended || type == ftSingle) {
        // A real without a mask shows as the shortest text that reads back
        // as its value: 717 and 4379.1 alike. Two fixed decimals for values
        // with a fraction only would show 4379.1 as "4379.10" beside "717"
        // and cut 4379.125 to "4379.13".
        double v = 0;
        // A value of a real type that does not read as a number shows as question marks rather
        // than raising an error.
        if (!TryStrToFloat(value, v))
            return QStringLiteral("???");
        return exactFloatText(v);
    }
    return value;
}

// --- file text ---------------------------------------------------------------------

TWZFileText::TWZFileText(TComponent *AOwner)
    : TWZLabel(AOwner, staticMetaObject)
{
}

// Takes the place of the label's GetValue entirely, so trimming and HideZeros do not apply. A
// missing name, a path that is no regular file or one that does not open prints as empty text.
QString TWZFileText::GetValue()
{
    const QString name = FileNameOfSource(Text());
    if (name.isEmpty())
        return QString();
    // Only regular files: a device or a pipe would never end or block.
    const QFileInfo info(name);
    if (!info.isFile())
        return QString();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return DecodeFileText(file.readAll());
}

// --- expression ------------------------------------------------------------------

TWZExpression::TWZExpression(TComponent *AOwner)
    : TWZLabel(AOwner, staticMetaObject)
{
    TWZExpression::SetToDefaults();
}

void TWZExpression::DefineProperties(TPropertyTable &table) const
{
    TWZLabel::DefineProperties(table);
    table.SetDefault("CalcType", 0);
}

void TWZExpression::SetToDefaults()
{
    TWZLabel::SetToDefaults();
    FMask.clear();
    FCalcType = 0;
}

void TWZExpression::Assign(const TPersistent *source)
{
    TWZLabel::Assign(source);
    if (const auto *other = qobject_cast<const TWZExpression *>(source)) {
        SetMask(other->FMask);
        SetCalcType(other->FCalcType);
    }
}

void TWZExpression::SetCalcType(int value)
{
    Change(pckInteger, "CalcType", FCalcType, value, [&] { FCalcType = value; });
}

void TWZExpression::SetMask(const QString &value)
{
    Change(pckString, "Mask", FMask, value, [&] { FMask = value; });
}

// Guessed from the expression's text and the report's variables; FormatExpressionValue corrects
// the guess once the result is known.
TFieldType TWZExpression::DataType() const
{
    const TWZReport *report = OwnReport();
    return GuessExpressionFieldType(Text(), report ? report->ReportOptions()->VariableValues() : nullptr);
}

// The report does the calculation, so without one there is no value to show.
QString TWZExpression::GetValue()
{
    TWZReport *report = OwnReport();
    if (!report)
        return QString();
    return FormatExpressionValue(report->ExpressionValue(Text(), this));
}

// Turns a finished result into the text to print. It takes the value as a parameter, so a result
// calculated elsewhere can be formatted in the same way.
QString TWZExpression::FormatExpressionValue(const QString &Value)
{
    if (Value.isEmpty())
        return Value;
    TFieldType kind = DataType();
    double number = 0;
    // The result outranks the guess: "12.5" counts as a number even if the guess was a string, and
    // a guessed number whose result does not read as one becomes unknown. Guessed dates are left
    // out, as they go to the date branch below.
    if (!IsDateTimeDataType(kind)) {
        if (TryStrToFloat(Value, number))
            kind = ftFloat;
        else if (kind == ftFloat)
            kind = ftUnknown;
        if (kind == ftFloat && number == 0 && HideZeros())
            return QString();
    }
    // The mask applies only to expressions of at least two tokens; a lone name or constant prints
    // its value unchanged.
    if (FMask.isEmpty() || CountPascalTokens(Text()) < 2)
        return Value;
    const QString m = FMask.toLower();
    // Any of these letters makes the mask a date mask for string results, so an expression that
    // yields a date as text is formatted too.
    const bool dateLetters = m.contains(QLatin1Char('y')) || m.contains(QLatin1Char('d')) || m.contains(QLatin1Char('m'))
        || m.contains(QLatin1Char('h')) || m.contains(QLatin1Char('s')) || m.contains(QLatin1Char('n'));
    if (IsDateTimeDataType(kind) || ((kind == ftString || kind == ftWideString) && dateLetters)) {
        TDateTime date = 0;
        // Text that does not read as a date is printed as it is.
        if (!TryStrToDateTime(Value, date))
            return Value;
        return formatDate(m, date);
    }
    // Reached with the number parsed above, since the kind is ftFloat only when that succeeded:
    // 12.5 with the mask "0.00" shows two decimals.
    if (kind == ftFloat)
        return FormatFloat(m, number);
    return Value;
}

} // namespace tabulix
