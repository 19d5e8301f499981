#pragma once

// The fonts a Unicode PDF document embeds: a line of text shaped into the
// glyphs of real font files (with a fallback face for the characters the
// chosen one lacks, right-to-left runs reordered for display), and for each
// face the subset of glyphs the document used, their widths and the text
// each one stands for. A character no face can draw is drawn as a box
// under a character number of its own, which the text layer maps back to
// the character.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct hb_buffer_t;
struct hb_face_t;
struct hb_font_t;

namespace tabulix {

struct TPdfGlyphRun;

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
    int GlyphWidth(uint Gid) const
    {
        return Gid < FWidths.size() && FWidths[Gid] >= 0 ? FWidths[Gid] : lookUpWidth(Gid);
    }
    // A shaped advance (in font units) of the glyph in thousandths of the
    // em.
    int AdvanceToPdfUnits(uint Gid, int Advance) const
    {
        const int width = GlyphWidth(Gid);
        return Gid < FAdvances.size() && FAdvances[Gid] == Advance ? width : ToPdfUnits(Advance);
    }
    int Ascent() const;
    int Descent() const;
    int CapHeight() const;
    QList<int> BoundingBox() const; // left, bottom, right, top
    int ItalicAngle() const;
    bool FixedPitch() const;

    // The glyphs used so far with the text each first stood for.
    const QMap<uint, QString> &UsedGlyphs() const { return FUsed; }
    void MarkUsed(uint Gid, const QString &Text);
    // Whether the glyph is used already (with a text of its own), so that
    // marking it again (with a text) changes nothing.
    bool IsUsed(uint Gid) const { return Gid < FGlyphState.size() && FGlyphState[Gid] != 0; }
    bool HasText(uint Gid) const { return Gid < FGlyphState.size() && FGlyphState[Gid] == 2; }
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

    // Plain text, the printable characters of the first two Latin blocks
    // all drawn by this face: the line as one run of the face, with the
    // glyphs, adjustments and width the shaper's positions give, found from
    // each character's glyph and the advance it takes before the next
    // character (kept per pair) rather than by shaping the line. False
    // where the shaper is needed: a character outside the set or missing,
    // or layout features that change these glyphs or move them by more
    // than pairs.
    bool ShapePlain(const QString &Line, TPdfGlyphRun &Run);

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
    int lookUpWidth(uint Gid) const;
    struct PlainLayout;
    PlainLayout *plainLayout(int Script);
    bool plainFeaturesAllow(int Script);
    // Shapes the character before Next (-1: at the line's end), notes its
    // advance in the layout and returns it in font units; turns the layout
    // off where the shaper gives more than a pair's kerning.
    int plainAdvance(PlainLayout &Layout, int Script, int First, int Next);

    QRawFont FRaw;
    TableCache FTables;
    hb_face_t *FFace = nullptr;
    hb_font_t *FFont = nullptr;
    int FUnitsPerEm = 1000;
    uint FGlyphCount = 0;
    QMap<uint, QString> FUsed;
    // Per glyph number: 0 unused, 1 used, 2 used with a text.
    std::vector<quint8> FGlyphState;
    // Looked up once: glyph widths (-1 until asked), and for the basic
    // plane whether a character has a glyph (0 until asked, 1 yes, 2 no).
    mutable std::vector<int> FWidths;
    mutable std::vector<int> FAdvances;
    mutable std::vector<quint8> FCoverage;
    mutable int FBoxGlyph = -1;
    QMap<uint, QString> FMissing;
    QStringList FMissingOrder;
    // Plain text: the characters' glyphs (0 where missing) and their
    // widths, and by script (none but common characters, Latin) the
    // advances found so far; null until first asked.
    std::vector<uint> FPlainGlyphs;
    std::vector<int> FPlainWidths;
    std::unique_ptr<PlainLayout> FPlain[2];
    hb_buffer_t *FPlainBuffer = nullptr;
};

// A piece of a shaped line in one face, its glyphs in drawing order.
struct TPdfGlyphRun {
    int Face = 0;
    QList<uint> Glyphs;
    // Per glyph: how far the shaped advance falls short of the glyph's
    // width, in thousandths of the em (the TJ operator's adjustment).
    QList<int> Adjust;
    // How far right of the run's start its first glyph stands, in
    // thousandths of the em (a mark drawn before its base in a right-to-left
    // run).
    int Lead = 0;
    double Width = 0; // thousandths of the em, the lead included
};

// A line shaped into runs, with for each glyph (in the runs' order) the
// text it stands for: the UTF-16 range of its cluster in the line for the
// first glyph of a cluster, none (From -1) for the others.
struct TPdfShapedLine {
    QList<TPdfGlyphRun> Runs;
    struct Text {
        qsizetype From = -1;
        qsizetype To = -1;
    };
    std::vector<Text> Texts;
};

// A font of the document: the face that stands for its name and style, and
// the fallback face for characters that face lacks.
class TwzPdfFontSet {
public:
    TwzPdfFontSet(const QString &Family, bool Bold, bool Italic);
    ~TwzPdfFontSet();
    TwzPdfFontSet(const TwzPdfFontSet &) = delete;
    TwzPdfFontSet &operator=(const TwzPdfFontSet &) = delete;

    // The line's glyph runs from left to right as they are drawn; marks the
    // glyphs used in their faces.
    QList<TPdfGlyphRun> Shape(const QString &Line);
    // The width of the line in points at the size, without marking glyphs.
    double Measure(const QString &Line, double Size);

    const QList<std::shared_ptr<TwzPdfFontFace>> &Faces() const { return FFaces; }

    // Whether plain lines (see TwzPdfFontFace::ShapePlain) skip the
    // shaper; on unless turned off, which shapes every line in full.
    void SetPlainShortcut(bool On) { FPlainShortcut = On; }

private:
    void shape(const QString &Line, TPdfShapedLine &Shaped);
    bool shapePlain(const QString &Line, TPdfShapedLine &Shaped);
    const TPdfShapedLine &shaped(const QString &Line);

    QList<std::shared_ptr<TwzPdfFontFace>> FFaces;
    hb_buffer_t *FBuffer = nullptr;
    // Lines shaped lately: an aligned line is measured and then drawn, and
    // a report repeats many of its texts; each is shaped once.
    QHash<QString, TPdfShapedLine> FShaped;
    bool FPlainShortcut = true;
    // The last plain line, which is not kept with the others.
    TPdfShapedLine FPlainLine;
};

} // namespace tabulix
