/*
 * Translates colour values between the stored 32-bit form, Qt colours and text. System colours are
 * resolved through a constant table indexed by the low byte, while names in both directions come
 * from one list of value and name pairs. ColorToQColor relies on ColorToRGB to resolve system
 * colours before it splits the channels. ColorToString and StringToColor try the name list first
 * and fall back to numbers, so a value without a name still survives a round trip.
 */
#include "platform/graphics/Colors.h"

#include "platform/rtl/Exceptions.h"

#include <array>

namespace tabulix {

namespace {

// The position is the system colour index used by the constants in the header, so entries must not
// be moved or removed. The filler at 25 keeps clHotLight at 26.
constexpr std::array<TColor, 31> systemColorTable = {
    RGB(200, 200, 200), // scroll bar
    RGB(0, 0, 0),       // desktop
    RGB(153, 180, 209), // active caption
    RGB(191, 205, 219), // inactive caption
    RGB(240, 240, 240), // menu
    RGB(255, 255, 255), // window
    RGB(100, 100, 100), // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(0, 0, 0),       // caption text
    RGB(180, 180, 180), // active border
    RGB(244, 247, 252), // inactive border
    RGB(171, 171, 171), // application workspace
    RGB(0, 120, 215),   // highlight
    RGB(255, 255, 255), // highlight text
    RGB(240, 240, 240), // button face
    RGB(160, 160, 160), // button shadow
    RGB(109, 109, 109), // grey text
    RGB(0, 0, 0),       // button text
    RGB(0, 0, 0),       // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(105, 105, 105), // 3-D dark shadow
    RGB(227, 227, 227), // 3-D light
    RGB(0, 0, 0),       // tooltip text
    RGB(255, 255, 225), // tooltip background
    RGB(0, 0, 0),       // unused index 25
    RGB(0, 102, 204),   // hot light
    RGB(185, 209, 234), // gradient active caption
    RGB(215, 228, 242), // gradient inactive caption
    RGB(51, 153, 255),  // menu highlight
    RGB(240, 240, 240), // menu bar
};

struct ColorName {
    TColor color;
    const char *name;
};

// Order matters for ColorToIdent: the first name of a value wins.
constexpr ColorName colorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    // Aliases that older files may hold.
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

} // namespace

TColor ColorToRGB(TColor color)
{
    if (!isSystemColor(color))
        return color;
    // Only the low byte selects the entry; bits 8 to 23 are ignored. clWindow, 0xFF000005, gives
    // index 5 and so white.
    const unsigned index = unsigned(color) & 0xFFu;
    if (index < systemColorTable.size())
        return systemColorTable[index];
    // Indexes from 31 to 255 have no entry and become black.
    return clBlack;
}

QColor ColorToQColor(TColor color)
{
    // This must come before the channels are split: the low three bytes of clNone are all 0xFF and
    // would give opaque white. clDefault has no such case and comes out as opaque black.
    if (color == clNone)
        return QColor(0, 0, 0, 0);
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor &color)
{
    // Full transparency maps back to clNone, but partial alpha is dropped, as a TColor has no
    // place for it.
    if (!color.isValid() || color.alpha() == 0)
        return clNone;
    return RGB(color.red(), color.green(), color.blue());
}

std::optional<QString> ColorToIdent(TColor color)
{
    // The match is on the exact stored value, so a system colour never takes the name of a plain
    // colour that looks the same. 0x00C0C0C0 gives clSilver, not its later alias clLtGray.
    for (const ColorName &entry : colorNames) {
        if (entry.color == color)
            return QString::fromLatin1(entry.name);
    }
    return std::nullopt;
}

std::optional<TColor> IdentToColor(const QString &ident)
{
    for (const ColorName &entry : colorNames) {
        if (ident.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.color;
    }
    return std::nullopt;
}

QString ColorToString(TColor color)
{
    if (auto name = ColorToIdent(color))
        return *name;
    // The unsigned cast keeps system colours, which are negative as TColor, at eight digits.
    // RGB(1, 2, 3) gives $00030201, blue first.
    return QStringLiteral("$%1").arg(std::uint32_t(color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString &text)
{
    if (auto color = IdentToColor(text.trimmed()))
        return *color;
    QString digits = text.trimmed();
    bool ok = false;
    qint64 value = 0;
    if (digits.startsWith(QLatin1Char('$')))
        value = digits.mid(1).toLongLong(&ok, 16);
    else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = digits.mid(2).toLongLong(&ok, 16);
    else
        value = digits.toLongLong(&ok, 10);
    // The range spans signed and unsigned 32-bit values, so -16777211 and $FF000005 both yield
    // clWindow. Empty text or a lone $ leaves ok false and raises the error.
    if (!ok || value < INT32_MIN || value > qint64(UINT32_MAX))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return TColor(std::uint32_t(value));
}

} // namespace tabulix
