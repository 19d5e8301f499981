#pragma once

// The fonts a Unicode PDF document embeds: a line of text shaped into the
// glyphs of real font files (with a fallback face for the characters the
// chosen one lacks, right-to-left runs reordered for display), and for each
// face the subset of glyphs the document used, their widths and the text
// each one stands for. A character no face can draw is drawn as a box
// under a character number of its own, which the text layer maps back to
// the character.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <memory>

struct hb_face_t;
struct hb_font_t;

namespace tabulix {

// One font file as the document uses it.
class TwzPdfFontFace {
public:
    explicit TwzPdfFontFace(const QRawFont &Font);
    ~TwzPdfFontFace();
    TwzPdfFontFace(const TwzPdfFontFace &) = delete;
    TwzPdfFontFace &operator=(const TwzPdfFontFace &) = delete;

    bool IsValid() const { return FFont != nullptr; }
    bool Covers(char32_t Code) const;
    QString PostScriptName() const;
    int UnitsPerEm() const { return FUnitsPerEm; }
    // Thousandths of the em, as a PDF font's metrics are given.
    int ToPdfUnits(double FontUnits) const;
    int GlyphWidth(uint Gid) const;
    int Ascent() const;
    int Descent() const;
    int CapHeight() const;
    QList<int> BoundingBox() const; // left, bottom, right, top
    int ItalicAngle() const;
    bool FixedPitch() const;

    // The glyphs used so far with the text each first stood for.
    const QMap<uint, QString> &UsedGlyphs() const { return FUsed; }
    void MarkUsed(uint Gid, const QString &Text);
    // The number of glyphs in the font file.
    uint GlyphCount() const { return FGlyphCount; }
    // The character number for a text no face could draw, one per text,
    // beyond the glyph numbers; the box glyph draws it. 0 (the font's own
    // missing-glyph glyph, without text) once the numbers run out.
    uint MissingCid(const QString &Text);
    // The glyph that draws what no face has: the font's white square, else
    // its missing-glyph glyph (which some readers leave out).
    uint BoxGlyph() const;
    // The texts no face could draw, by their character numbers, and in the
    // order they first came.
    const QMap<uint, QString> &MissingTexts() const { return FMissing; }
    const QStringList &MissingInOrder() const { return FMissingOrder; }
    // The font file cut down to the used glyphs, glyph numbers kept;
    // raises EWriteError when the face cannot be cut.
    QByteArray Subset() const;

    hb_font_t *HbFont() const { return FFont; }

    // The PDF object of the Type0 font; 0 until the face is first drawn.
    int ObjectNo = 0;
    QString ResourceName;

    // The font's tables as HarfBuzz reads them. They stay for the face's
    // whole life: shaping and subsetting may keep pointers into a table
    // after handing its blob back.
    struct TableCache {
        QRawFont Raw;
        QMap<quint32, QByteArray> Tables;
    };

private:
    QRawFont FRaw;
    TableCache FTables;
    hb_face_t *FFace = nullptr;
    hb_font_t *FFont = nullptr;
    int FUnitsPerEm = 1000;
    uint FGlyphCount = 0;
    QMap<uint, QString> FUsed;
    QMap<uint, QString> FMissing;
    QStringList FMissingOrder;
};

// A piece of a shaped line in one face, its glyphs in drawing order.
struct TPdfGlyphRun {
    int Face = 0;
    QList<uint> Glyphs;
    // Per glyph: how far the shaped advance falls short of the glyph's
    // width, in thousandths of the em (the TJ operator's adjustment).
    QList<int> Adjust;
    double Width = 0; // thousandths of the em
};

// A font of the document: the face that stands for its name and style, and
// the fallback face for characters that face lacks.
class TwzPdfFontSet {
public:
    TwzPdfFontSet(const QString &Family, bool Bold, bool Italic);

    // The line's glyph runs from left to right as they are drawn; marks the
    // glyphs used in their faces.
    QList<TPdfGlyphRun> Shape(const QString &Line);
    // The width of the line in points at the size, without marking glyphs.
    double Measure(const QString &Line, double Size);

    const QList<std::shared_ptr<TwzPdfFontFace>> &Faces() const { return FFaces; }

private:
    QList<TPdfGlyphRun> shape(const QString &Line, bool Mark);

    QList<std::shared_ptr<TwzPdfFontFace>> FFaces;
};

} // namespace tabulix
