#pragma once

// Font, pen and brush values of the drawing surface.

#include "platform/graphics/Colors.h"

#include <QFont>
#include <QString>

namespace tabulix {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles)
    {
        for (TFontStyle s : styles)
            m_bits |= bit(s);
    }
    constexpr bool contains(TFontStyle s) const { return (m_bits & bit(s)) != 0; }
    constexpr void include(TFontStyle s) { m_bits |= bit(s); }
    constexpr void exclude(TFontStyle s) { m_bits &= ~bit(s); }
    constexpr void set(TFontStyle s, bool on) { on ? include(s) : exclude(s); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr unsigned toInt() const { return m_bits; }
    static constexpr TFontStyles fromInt(unsigned bits)
    {
        TFontStyles r;
        r.m_bits = bits & 0x0F;
        return r;
    }
    constexpr bool operator==(const TFontStyles &) const = default;

private:
    static constexpr unsigned bit(TFontStyle s) { return 1u << unsigned(s); }
    unsigned m_bits = 0;
};

constexpr int DEFAULT_CHARSET = 1;

// A font as the report model and settings hold it. Size is in points, Height
// in pixels at PixelsPerInch (negative: character height without the internal
// leading, as the model stores it); setting one recomputes the other.
class TFont {
public:
    TFont();

    QString Name;
    TFontStyles Style;
    TColor Color = clWindowText;
    int Charset = DEFAULT_CHARSET;
    // Text angle in tenths of a degree, counter-clockwise.
    int Orientation = 0;

    int Size() const;
    void setSize(int points);
    int Height() const { return m_height; }
    void setHeight(int pixels) { m_height = pixels; }
    int PixelsPerInch() const { return m_pixelsPerInch; }
    // Keeps the point size.
    void setPixelsPerInch(int ppi);

    // The Qt font that draws this font on a device of the given resolution.
    QFont toQFont(int deviceDpi) const;

    bool operator==(const TFont &other) const;

private:
    int m_height;
    int m_pixelsPerInch = 96;
};

// Registers Liberation and DejaVu fonts as the stand-ins of the common
// document fonts (Arial, Times New Roman, Courier New, Tahoma), so text is
// measured the same on every machine.
void pinFontSubstitutes();

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// The 16 binary raster operations between pen (P) and destination (D).
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    bool operator==(const TPen &) const = default;
};

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    bool operator==(const TBrush &) const = default;
};

} // namespace tabulix
