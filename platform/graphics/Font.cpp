/*
 * Converts font heights between points and pixels and builds the Qt font for a device. Only the
 * pixel height and its resolution are stored; the point size is worked out from them each time, so
 * the two must change together.
 */
#include "platform/graphics/Font.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <cmath>

namespace tabulix {

namespace {

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Widened before multiplying, so the product cannot overflow an int.
    const long long p = static_cast<long long>(a) * b;
    // Round half away from zero, as integer multiply-divide does.
    const long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int>(q);
}

} // namespace

TFont::TFont()
    : Name(QStringLiteral("Tahoma"))
{
    setSize(8);
}

int TFont::Size() const
{
    // At 96 pixels per inch, setSize(8) stores -11 (768 / 72 = 10.67), and reading it back gives
    // 792 / 96 = 8.25, so 8 again.
    return -mulDiv(m_height, 72, m_pixelsPerInch);
}

void TFont::setSize(int points)
{
    m_height = -mulDiv(points, m_pixelsPerInch, 72);
}

void TFont::setPixelsPerInch(int ppi)
{
    if (ppi <= 0 || ppi == m_pixelsPerInch)
        return;
    // Read before the resolution changes, because Size() divides by it. Going from 96 to 192 turns
    // -11 into 8 points and then -21, not -22.
    const int points = Size();
    m_pixelsPerInch = ppi;
    setSize(points);
}

QFont TFont::toQFont(int deviceDpi) const
{
    QFont font(Name);
    // A negative height is the character height, a positive one the cell
    // height; Qt's pixel size is the character height.
    const int scaled = mulDiv(std::abs(m_height), deviceDpi > 0 ? deviceDpi : m_pixelsPerInch,
                              m_pixelsPerInch);
    // The leading is measured at the full cell height and taken off: a scaled height of 20 whose
    // metrics report 24 gives 20 - 4 = 16. Qt rejects pixel sizes below 1, hence the lower bounds.
    if (m_height > 0) {
        QFont probe = font;
        probe.setPixelSize(std::max(1, scaled));
        const QFontMetrics metrics(probe);
        const int leading = std::max(0, metrics.height() - probe.pixelSize());
        font.setPixelSize(std::max(1, scaled - leading));
    } else {
        font.setPixelSize(std::max(1, scaled));
    }
    font.setBold(Style.contains(fsBold));
    font.setItalic(Style.contains(fsItalic));
    font.setUnderline(Style.contains(fsUnderline));
    font.setStrikeOut(Style.contains(fsStrikeOut));
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

bool TFont::operator==(const TFont &other) const
{
    return Name == other.Name && Style == other.Style && Color == other.Color
        && Charset == other.Charset && Orientation == other.Orientation
        && m_height == other.m_height && m_pixelsPerInch == other.m_pixelsPerInch;
}

void pinFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}

} // namespace tabulix
