#include "wzcommon/documents/wzPdfFonts.h"

#include "platform/rtl/Exceptions.h"

#include <QFont>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tabulix {

namespace {

// Whether a text shows anything: control characters and blanks do not.
bool showsSomething(const QString &Text)
{
    const QList<uint> codes = Text.toUcs4();
    return std::ranges::any_of(codes, [](uint code) {
        return QChar::isPrint(char32_t(code)) && !QChar::isSpace(char32_t(code));
    });
}

// The face's tables come from the framework's copy of the font, so the face
// is the one the framework picked for the family and style. Each table is
// read once and kept in the cache, which outlives the face; the blobs only
// point into it.
hb_blob_t *referenceTable(hb_face_t *, hb_tag_t tag, void *user)
{
    auto *cache = static_cast<TwzPdfFontFace::TableCache *>(user);
    auto it = cache->Tables.find(tag);
    if (it == cache->Tables.end()) {
        const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
        it = cache->Tables.insert(tag, cache->Raw.fontTable(name));
    }
    if (it->isEmpty())
        return nullptr;
    return hb_blob_create(it->constData(), uint(it->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
}

int bigEndian16(const QByteArray &table, int offset)
{
    if (offset + 2 > table.size())
        return 0;
    return qint16((uchar(table.at(offset)) << 8) | uchar(table.at(offset + 1)));
}

enum class Strong { Left, Right, Number, Neutral, Mark };

Strong strongOf(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirL:
    case QChar::DirLRE:
    case QChar::DirLRO: return Strong::Left;
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO: return Strong::Right;
    case QChar::DirEN:
    case QChar::DirAN: return Strong::Number;
    case QChar::DirNSM: return Strong::Mark;
    default: return Strong::Neutral;
    }
}

// Embedding levels of a line of one paragraph: the base direction is that
// of the first strong character; right-to-left letters take level 1,
// left-to-right ones the next even level, numbers in right-to-left context
// level 2, neutrals the level of equal neighbours or else the base level.
QList<int> embeddingLevels(const QList<char32_t> &text)
{
    const qsizetype n = text.size();
    // Without a right-to-left character every level is 0 (none comes
    // before the Hebrew block).
    if (std::ranges::none_of(text, [](char32_t c) { return c >= 0x590 && strongOf(c) == Strong::Right; }))
        return QList<int>(n, 0);
    QList<Strong> kinds(n);
    int base = 0;
    bool baseFound = false;
    for (qsizetype i = 0; i < n; ++i) {
        kinds[i] = strongOf(text.at(i));
        if (!baseFound && (kinds[i] == Strong::Left || kinds[i] == Strong::Right)) {
            base = kinds[i] == Strong::Right ? 1 : 0;
            baseFound = true;
        }
    }
    const int leftLevel = base == 1 ? 2 : 0;
    QList<int> levels(n, base);
    // A number follows the strong character before it.
    Strong lastStrong = base == 1 ? Strong::Right : Strong::Left;
    for (qsizetype i = 0; i < n; ++i) {
        switch (kinds[i]) {
        case Strong::Left:
            levels[i] = leftLevel;
            lastStrong = Strong::Left;
            break;
        case Strong::Right:
            levels[i] = 1;
            lastStrong = Strong::Right;
            break;
        case Strong::Number: levels[i] = lastStrong == Strong::Right ? 2 : leftLevel; break;
        default: break;
        }
    }
    // Neutrals and marks: a mark takes its base's level, a neutral the
    // direction its neighbours share (numbers count as right-to-left).
    const auto sideOf = [&](qsizetype i) {
        if (kinds[i] == Strong::Left)
            return 0;
        return (kinds[i] == Strong::Right || levels[i] == 2) ? 1 : (kinds[i] == Strong::Number ? 0 : -1);
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (kinds[i] == Strong::Mark) {
            levels[i] = i > 0 ? levels[i - 1] : base;
            continue;
        }
        if (kinds[i] != Strong::Neutral)
            continue;
        qsizetype end = i;
        while (end < n && (kinds[end] == Strong::Neutral || kinds[end] == Strong::Mark))
            ++end;
        int before = base;
        for (qsizetype k = i - 1; k >= 0; --k) {
            if (sideOf(k) >= 0) {
                before = sideOf(k);
                break;
            }
        }
        const int after = end < n ? std::max(0, sideOf(end)) : base;
        const int level = before == after ? (before == 1 ? 1 : leftLevel) : base;
        for (qsizetype k = i; k < end; ++k)
            levels[k] = level;
        i = end - 1;
    }
    return levels;
}

// Plain text: the printable characters of the first two Latin blocks but
// the soft hyphen (which the shaper hides), by their index here; -1 for
// any other.
constexpr int kPlainCount = 0x7F - 0x20 + 0x100 - 0xA0;

int plainIndex(char16_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return c - 0x20;
    if (c >= 0xA0 && c <= 0xFF && c != 0xAD)
        return c - 0xA0 + (0x7F - 0x20);
    return -1;
}

char16_t plainCharacter(int index)
{
    return char16_t(index < 0x7F - 0x20 ? index + 0x20 : index - (0x7F - 0x20) + 0xA0);
}

// Per character below 256: its plain index and whether it is written in
// the Latin script (else it is common to all: the shaper takes a line's
// script from its first letter).
struct PlainCharacters {
    std::array<qint16, 256> Index;
    std::array<bool, 256> Latin;
};

const PlainCharacters &plainCharacters()
{
    static const PlainCharacters table = [] {
        PlainCharacters t{};
        hb_unicode_funcs_t *funcs = hb_unicode_funcs_get_default();
        for (char16_t c = 0; c < 256; ++c) {
            t.Index[c] = qint16(plainIndex(c));
            t.Latin[c] = t.Index[c] >= 0 && hb_unicode_script(funcs, c) == HB_SCRIPT_LATIN;
        }
        return t;
    }();
    return table;
}

// Whether the two sets share a glyph.
bool meets(const hb_set_t *small, const hb_set_t *other)
{
    hb_codepoint_t g = HB_SET_VALUE_INVALID;
    while (hb_set_next(small, &g)) {
        if (hb_set_has(other, g))
            return true;
    }
    return false;
}

// Big-endian numbers of a font table; Ok turns false on a read outside it.
struct TableReader {
    const QByteArray &Data;
    bool Ok = true;
    uint u16(qsizetype at)
    {
        if (at < 0 || at + 2 > Data.size()) {
            Ok = false;
            return 0;
        }
        return (uint(uchar(Data.at(at))) << 8) | uchar(Data.at(at + 1));
    }
    uint u32(qsizetype at) { return (u16(at) << 16) | u16(at + 2); }
};

// A positioning lookup: its type with extensions resolved (0 where the
// table cannot be read or its subtables differ), its flags, and for pair
// adjustments whether every subtable leaves the second glyph alone (else
// the shaper moves on past it, and the next pair is not looked at).
struct PosLookup {
    uint Type = 0;
    uint Flags = 0;
    bool SecondUntouched = true;
};

PosLookup posLookup(const QByteArray &gpos, uint index)
{
    TableReader r{gpos};
    PosLookup result;
    const qsizetype list = r.u16(8);
    const uint count = r.u16(list);
    if (!r.Ok || index >= count)
        return {};
    const qsizetype lookup = list + r.u16(list + 2 + 2 * qsizetype(index));
    const uint type = r.u16(lookup);
    result.Flags = r.u16(lookup + 2);
    const uint subtables = r.u16(lookup + 4);
    for (uint s = 0; s < subtables; ++s) {
        qsizetype sub = lookup + r.u16(lookup + 6 + 2 * qsizetype(s));
        uint subType = type;
        if (type == 9) {
            subType = r.u16(sub + 2);
            sub += r.u32(sub + 4);
        }
        if (s == 0)
            result.Type = subType;
        else if (subType != result.Type)
            return {};
        // valueFormat2 of either format.
        if (subType == 2 && r.u16(sub + 6) != 0)
            result.SecondUntouched = false;
    }
    return r.Ok ? result : PosLookup{};
}

void setPlainProperties(hb_buffer_t *buffer, int script)
{
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    if (script == 1)
        hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
    hb_buffer_guess_segment_properties(buffer);
}

QRawFont rawFontOf(const QString &family, bool bold, bool italic)
{
    QFont f(family);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::NoFontMerging);
    return QRawFont::fromFont(f);
}

} // namespace

// --- a face -------------------------------------------------------------------

TwzPdfFontFace::TwzPdfFontFace(const QRawFont &Font) : FRaw(Font)
{
    if (!FRaw.isValid() || FRaw.fontTable("head").isEmpty())
        return;
    FTables.Raw = FRaw;
    FFace = hb_face_create_for_tables(referenceTable, &FTables, nullptr);
    FUnitsPerEm = int(std::max(1u, hb_face_get_upem(FFace)));
    FGlyphCount = hb_face_get_glyph_count(FFace);
    FFont = hb_font_create(FFace);
    FGlyphState.resize(FGlyphCount);
    FWidths.assign(FGlyphCount, -1);
    FAdvances.assign(FGlyphCount, -1);
}

// The advances of plain characters in one script, in thousandths of the
// em: before each next character (by plain index) and at the line's end;
// and each character's own advance in font units, which a pair must leave
// its second glyph. kUnknown until shaped.
struct TwzPdfFontFace::PlainLayout {
    static constexpr int kUnknown = std::numeric_limits<int>::min();
    bool Usable = false;
    std::vector<int> Pairs;
    std::vector<int> Last;
    std::vector<int> OwnAdvances;
};

TwzPdfFontFace::~TwzPdfFontFace()
{
    if (FPlainBuffer)
        hb_buffer_destroy(FPlainBuffer);
    if (FFont)
        hb_font_destroy(FFont);
    if (FFace)
        hb_face_destroy(FFace);
}

bool TwzPdfFontFace::Covers(char32_t Code) const
{
    if (!FFont)
        return false;
    const bool basic = Code <= 0xFFFF;
    if (basic) {
        if (FCoverage.empty())
            FCoverage.resize(0x10000);
        if (FCoverage[Code] != 0)
            return FCoverage[Code] == 1;
    }
    hb_codepoint_t glyph = 0;
    const bool covers = hb_font_get_nominal_glyph(FFont, Code, &glyph) && glyph != 0;
    if (basic)
        FCoverage[Code] = covers ? 1 : 2;
    return covers;
}

QString TwzPdfFontFace::PostScriptName() const
{
    QString name;
    if (FFace) {
        char buffer[128] = {};
        unsigned size = sizeof buffer;
        hb_ot_name_get_utf8(FFace, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buffer);
        name = QString::fromUtf8(buffer);
    }
    if (name.isEmpty())
        name = FRaw.familyName();
    // Letters, digits and hyphens only: the name goes into a PDF name.
    QString safe;
    for (QChar c : std::as_const(name)) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-')
            safe += c;
    }
    return safe.isEmpty() ? QStringLiteral("Font") : safe;
}

int TwzPdfFontFace::ToPdfUnits(double FontUnits) const
{
    return int(std::lround(FontUnits * 1000.0 / FUnitsPerEm));
}

int TwzPdfFontFace::lookUpWidth(uint Gid) const
{
    if (!FFont)
        return 0;
    if (Gid >= FWidths.size())
        return ToPdfUnits(hb_font_get_glyph_h_advance(FFont, Gid));
    int &width = FWidths[Gid];
    if (width < 0) {
        FAdvances[Gid] = hb_font_get_glyph_h_advance(FFont, Gid);
        width = ToPdfUnits(FAdvances[Gid]);
    }
    return width;
}


int TwzPdfFontFace::Ascent() const
{
    hb_font_extents_t e{};
    return FFont && hb_font_get_h_extents(FFont, &e) ? ToPdfUnits(e.ascender) : 800;
}

int TwzPdfFontFace::Descent() const
{
    hb_font_extents_t e{};
    return FFont && hb_font_get_h_extents(FFont, &e) ? ToPdfUnits(e.descender) : -200;
}

int TwzPdfFontFace::CapHeight() const
{
    hb_position_t v = 0;
    if (FFont && hb_ot_metrics_get_position(FFont, HB_OT_METRICS_TAG_CAP_HEIGHT, &v) && v > 0)
        return ToPdfUnits(v);
    return Ascent();
}

QList<int> TwzPdfFontFace::BoundingBox() const
{
    const QByteArray head = FRaw.fontTable("head");
    return {ToPdfUnits(bigEndian16(head, 36)), ToPdfUnits(bigEndian16(head, 38)), ToPdfUnits(bigEndian16(head, 40)),
            ToPdfUnits(bigEndian16(head, 42))};
}

int TwzPdfFontFace::ItalicAngle() const
{
    return bigEndian16(FRaw.fontTable("post"), 4);
}

bool TwzPdfFontFace::FixedPitch() const
{
    const QByteArray post = FRaw.fontTable("post");
    return post.size() >= 16 && (post.at(12) || post.at(13) || post.at(14) || post.at(15));
}

void TwzPdfFontFace::MarkUsed(uint Gid, const QString &Text)
{
    if (HasText(Gid))
        return;
    auto it = FUsed.find(Gid);
    if (it == FUsed.end())
        it = FUsed.insert(Gid, Text);
    else if (it->isEmpty())
        *it = Text;
    if (Gid < FGlyphState.size())
        FGlyphState[Gid] = it->isEmpty() ? 1 : 2;
}

uint TwzPdfFontFace::BoxGlyph() const
{
    if (FBoxGlyph < 0) {
        hb_codepoint_t glyph = 0;
        FBoxGlyph = FFont && hb_font_get_nominal_glyph(FFont, 0x25A1, &glyph) ? int(glyph) : 0;
    }
    return uint(FBoxGlyph);
}

uint TwzPdfFontFace::MissingCid(const QString &Text)
{
    const qsizetype known = FMissingOrder.indexOf(Text);
    if (known >= 0)
        return FGlyphCount + uint(known);
    // Two-byte character codes.
    const uint cid = FGlyphCount + uint(FMissingOrder.size());
    if (cid > 0xFFFF)
        return 0;
    FMissingOrder.append(Text);
    FMissing.insert(cid, Text);
    MarkUsed(BoxGlyph(), QString());
    return cid;
}

QByteArray TwzPdfFontFace::Subset() const
{
    if (!FFace)
        throw EWriteError(QStringLiteral("The font %1 cannot be embedded.").arg(FRaw.familyName()));
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input)
        throw EWriteError(QStringLiteral("The font %1 cannot be embedded.").arg(FRaw.familyName()));
    hb_set_t *glyphs = hb_subset_input_glyph_set(input);
    hb_set_add(glyphs, 0);
    for (auto it = FUsed.cbegin(); it != FUsed.cend(); ++it)
        hb_set_add(glyphs, it.key());
    // The content names glyphs by their numbers in the whole font.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_face_t *subset = hb_subset_or_fail(FFace, input);
    hb_subset_input_destroy(input);
    if (!subset)
        throw EWriteError(QStringLiteral("The font %1 cannot be embedded.").arg(FRaw.familyName()));
    hb_blob_t *blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    QByteArray bytes(data, qsizetype(length));
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    if (bytes.isEmpty())
        throw EWriteError(QStringLiteral("The font %1 cannot be embedded.").arg(FRaw.familyName()));
    return bytes;
}

// --- plain text ----------------------------------------------------------------

bool TwzPdfFontFace::plainFeaturesAllow(int Script)
{
    // Layouts that run on state tables, and tracking, are left to the
    // shaper; so is a kerning table without positioning lookups.
    for (const char *table : {"morx", "kerx", "trak"}) {
        if (!FRaw.fontTable(table).isEmpty())
            return false;
    }
    const QByteArray gpos = FRaw.fontTable("GPOS");
    if (gpos.isEmpty() && !FRaw.fontTable("kern").isEmpty())
        return false;
    hb_set_t *plain = hb_set_create();
    hb_set_t *lookups = hb_set_create();
    hb_set_t *input = hb_set_create();
    hb_set_t *output = hb_set_create();
    hb_set_t *closure = hb_set_create();
    hb_buffer_t *all = hb_buffer_create();
    bool allow = true;
    for (int i = 0; i < kPlainCount; ++i) {
        const uint gid = FPlainGlyphs[size_t(i)];
        if (gid == 0)
            continue;
        hb_set_add(plain, gid);
        // A mark loses its advance; a ligature or component may be passed
        // over by a lookup.
        const auto kind = hb_ot_layout_get_glyph_class(FFace, gid);
        if (kind != HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED && kind != HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH)
            allow = false;
        const char16_t c = plainCharacter(i);
        hb_buffer_add_utf16(all, reinterpret_cast<const uint16_t *>(&c), 1, 0, 1);
    }
    hb_segment_properties_t props{};
    hb_buffer_t *probe = hb_buffer_create();
    setPlainProperties(probe, Script);
    hb_buffer_get_segment_properties(probe, &props);
    hb_buffer_destroy(probe);
    hb_buffer_set_segment_properties(all, &props);
    hb_shape_plan_t *plan = hb_shape_plan_create_cached(FFace, &props, nullptr, 0, nullptr);
    // No substitution turns these glyphs into others, nor makes one of
    // them.
    hb_ot_shape_glyphs_closure(FFont, all, nullptr, 0, closure);
    if (!hb_set_is_subset(closure, plain))
        allow = false;
    hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GSUB, lookups);
    for (hb_codepoint_t l = HB_SET_VALUE_INVALID; allow && hb_set_next(lookups, &l);) {
        hb_set_clear(input);
        hb_set_clear(output);
        hb_ot_layout_lookup_collect_glyphs(FFace, HB_OT_TAG_GSUB, l, nullptr, input, nullptr, output);
        if (meets(plain, input) && meets(plain, output))
            allow = false;
    }
    // Positioning: single adjustments, pairs that adjust the first glyph
    // only, marks (which these glyphs are not); no chained or contextual
    // lookup that looks at these glyphs.
    hb_set_clear(lookups);
    hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GPOS, lookups);
    for (hb_codepoint_t l = HB_SET_VALUE_INVALID; allow && hb_set_next(lookups, &l);) {
        hb_set_clear(input);
        hb_ot_layout_lookup_collect_glyphs(FFace, HB_OT_TAG_GPOS, l, nullptr, input, nullptr, nullptr);
        if (!meets(plain, input))
            continue;
        const PosLookup lookup = posLookup(gpos, l);
        // Lookups that pass over base glyphs or ligatures.
        const bool skips = (lookup.Flags & 0x6) != 0;
        switch (lookup.Type) {
        case 1: allow = !skips; break;
        case 2: allow = !skips && lookup.SecondUntouched; break;
        case 4:
        case 5:
        case 6: break;
        default: allow = false;
        }
    }
    hb_shape_plan_destroy(plan);
    hb_buffer_destroy(all);
    for (hb_set_t *set : {plain, lookups, input, output, closure})
        hb_set_destroy(set);
    return allow;
}

TwzPdfFontFace::PlainLayout *TwzPdfFontFace::plainLayout(int Script)
{
    std::unique_ptr<PlainLayout> &layout = FPlain[Script];
    if (!layout) {
        layout = std::make_unique<PlainLayout>();
        layout->Usable = plainFeaturesAllow(Script);
        if (layout->Usable) {
            layout->Pairs.assign(size_t(kPlainCount) * kPlainCount, PlainLayout::kUnknown);
            layout->Last.assign(kPlainCount, PlainLayout::kUnknown);
            layout->OwnAdvances.assign(kPlainCount, PlainLayout::kUnknown);
        }
    }
    return layout->Usable ? layout.get() : nullptr;
}

int TwzPdfFontFace::plainAdvance(PlainLayout &Layout, int Script, int First, int Next)
{
    if (Next < 0 && Layout.OwnAdvances[size_t(First)] != PlainLayout::kUnknown)
        return Layout.OwnAdvances[size_t(First)];
    // The second character's own advance first: the pair must leave it.
    const int last = Next < 0 ? 0 : plainAdvance(Layout, Script, Next, -1);
    if (!Layout.Usable)
        return 0;
    if (!FPlainBuffer)
        FPlainBuffer = hb_buffer_create();
    const char16_t text[2] = {plainCharacter(First), Next < 0 ? u'\0' : plainCharacter(Next)};
    const int length = Next < 0 ? 1 : 2;
    hb_buffer_clear_contents(FPlainBuffer);
    hb_buffer_add_utf16(FPlainBuffer, reinterpret_cast<const uint16_t *>(text), length, 0, length);
    setPlainProperties(FPlainBuffer, Script);
    hb_shape(FFont, FPlainBuffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(FPlainBuffer, &count);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(FPlainBuffer, &count);
    // What the features were taken to leave alone, they must: else the
    // shaper draws every later line of this face.
    // A pair may be kerned by half on either side, the second glyph moved
    // back by its half: drawn, that is the first glyph's advance.
    const bool same = int(count) == length && info[0].codepoint == FPlainGlyphs[size_t(First)] && pos[0].x_offset == 0
                      && (Next < 0
                          || (info[1].codepoint == FPlainGlyphs[size_t(Next)]
                              && pos[1].x_advance - pos[1].x_offset == last));
    if (!same) {
        Layout.Usable = false;
        return 0;
    }
    const int advance = pos[0].x_advance + (Next < 0 ? 0 : pos[1].x_offset);
    if (Next < 0)
        Layout.OwnAdvances[size_t(First)] = advance;
    int &pdf = Next < 0 ? Layout.Last[size_t(First)] : Layout.Pairs[size_t(First) * kPlainCount + size_t(Next)];
    pdf = AdvanceToPdfUnits(FPlainGlyphs[size_t(First)], advance);
    return advance;
}

bool TwzPdfFontFace::ShapePlain(const QString &Line, TPdfGlyphRun &Run)
{
    if (!FFont || Line.isEmpty())
        return false;
    if (FPlainGlyphs.empty()) {
        FPlainGlyphs.resize(kPlainCount);
        FPlainWidths.resize(kPlainCount);
        for (int i = 0; i < kPlainCount; ++i) {
            hb_codepoint_t glyph = 0;
            if (plainIndex(plainCharacter(i)) == i && hb_font_get_nominal_glyph(FFont, plainCharacter(i), &glyph)) {
                FPlainGlyphs[size_t(i)] = glyph;
                FPlainWidths[size_t(i)] = GlyphWidth(glyph);
            }
        }
    }
    const PlainCharacters &characters = plainCharacters();
    const qsizetype n = Line.size();
    const char16_t *text = reinterpret_cast<const char16_t *>(Line.utf16());
    Run.Face = 0;
    Run.Lead = 0;
    Run.Glyphs.resize(n);
    Run.Adjust.resize(n);
    uint *glyphs = Run.Glyphs.data();
    // The characters' plain indexes for now.
    int *adjust = Run.Adjust.data();
    bool latin = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c > 0xFF)
            return false;
        const int index = characters.Index[c];
        if (index < 0)
            return false;
        const uint gid = FPlainGlyphs[size_t(index)];
        if (gid == 0)
            return false;
        latin = latin || characters.Latin[c];
        glyphs[i] = gid;
        adjust[i] = index;
    }
    const int script = latin ? 1 : 0;
    PlainLayout *layout = plainLayout(script);
    if (!layout)
        return false;
    qint64 width = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int index = adjust[i];
        const bool last = i + 1 == n;
        const size_t at = last ? size_t(index) : size_t(index) * kPlainCount + size_t(adjust[i + 1]);
        std::vector<int> &known = last ? layout->Last : layout->Pairs;
        if (known[at] == PlainLayout::kUnknown) {
            plainAdvance(*layout, script, index, last ? -1 : adjust[i + 1]);
            if (!layout->Usable)
                return false;
        }
        const int advance = known[at];
        adjust[i] = FPlainWidths[size_t(index)] - advance;
        width += advance;
    }
    Run.Width = double(width);
    return true;
}

// --- a font with its fallback ------------------------------------------------------

TwzPdfFontSet::TwzPdfFontSet(const QString &Family, bool Bold, bool Italic)
{
    auto primary = std::make_shared<TwzPdfFontFace>(rawFontOf(Family, Bold, Italic));
    FFaces.append(primary);
    // DejaVu Sans covers the scripts the Liberation faces lack (Arabic,
    // many symbols).
    const QRawFont fallback = rawFontOf(QStringLiteral("DejaVu Sans"), Bold, Italic);
    if (fallback.isValid() && fallback.familyName() != rawFontOf(Family, Bold, Italic).familyName())
        FFaces.append(std::make_shared<TwzPdfFontFace>(fallback));
}

TwzPdfFontSet::~TwzPdfFontSet()
{
    if (FBuffer)
        hb_buffer_destroy(FBuffer);
}

const TPdfShapedLine &TwzPdfFontSet::shaped(const QString &Line)
{
    // A plain line is drawn again sooner than looked up.
    if (FPlainShortcut && shapePlain(Line, FPlainLine))
        return FPlainLine;
    auto it = FShaped.constFind(Line);
    if (it != FShaped.cend())
        return *it;
    // A bound on the memory the lines take: the cache starts again.
    if (FShaped.size() >= 1024)
        FShaped.clear();
    TPdfShapedLine line;
    shape(Line, line);
    return *FShaped.insert(Line, std::move(line));
}

QList<TPdfGlyphRun> TwzPdfFontSet::Shape(const QString &Line)
{
    const TPdfShapedLine &drawn = shaped(Line);
    QList<TPdfGlyphRun> runs = drawn.Runs;
    // The glyphs are marked used with the text they stand for.
    size_t at = 0;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        TwzPdfFontFace &face = *FFaces.at(runs.at(r).Face);
        const QList<uint> &glyphs = drawn.Runs.at(r).Glyphs;
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            const TPdfShapedLine::Text range = drawn.Texts[at++];
            const uint gid = glyphs.at(g);
            if (gid != 0 && (face.HasText(gid) || range.From < 0)) {
                if (!face.IsUsed(gid))
                    face.MarkUsed(gid, QString());
                continue;
            }
            const QString text = range.From < 0 ? QString() : Line.mid(range.From, range.To - range.From);
            // A cluster no face has: its box under a number of its own, so
            // that the text layer keeps what it stood for. Control
            // characters stand for nothing to read.
            if (gid == 0 && showsSomething(text)) {
                runs[r].Glyphs[g] = face.MissingCid(text);
                runs[r].Adjust[g] = 0;
            }
            face.MarkUsed(gid, text);
        }
    }
    return runs;
}

double TwzPdfFontSet::Measure(const QString &Line, double Size)
{
    double width = 0;
    for (const TPdfGlyphRun &run : shaped(Line).Runs)
        width += run.Width;
    return width * Size / 1000.0;
}

bool TwzPdfFontSet::shapePlain(const QString &Line, TPdfShapedLine &Shaped)
{
    // One run in the first face, a glyph (and a cluster) per character; the
    // last plain line's run is filled again in place.
    if (Shaped.Runs.size() != 1) {
        Shaped.Runs.clear();
        Shaped.Runs.emplace_back();
    }
    if (!FFaces.first()->ShapePlain(Line, Shaped.Runs.first()))
        return false;
    const qsizetype n = Line.size();
    Shaped.Texts.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        Shaped.Texts[size_t(i)] = {i, i + 1};
    return true;
}

void TwzPdfFontSet::shape(const QString &Line, TPdfShapedLine &Shaped)
{
    QList<TPdfGlyphRun> &runs = Shaped.Runs;
    if (Line.isEmpty() || !FFaces.first()->IsValid())
        return;
    // Code points with their UTF-16 offsets.
    QList<char32_t> codes(Line.size());
    QList<qsizetype> offsets(Line.size());
    char32_t *code = codes.data();
    qsizetype *offset = offsets.data();
    const QChar *text = Line.constData();
    qsizetype n = 0;
    for (qsizetype i = 0; i < Line.size(); ++i, ++n) {
        offset[n] = i;
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < Line.size() && text[i + 1].isLowSurrogate()) {
            code[n] = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        } else {
            code[n] = c.unicode();
        }
    }
    codes.resize(n);
    offsets.resize(n);
    const QList<int> levels = embeddingLevels(codes);
    QList<int> faces(n, 0);
    for (qsizetype i = 0; i < n; ++i) {
        // (No combining mark comes before U+0300.)
        if (codes.at(i) >= 0x300 && strongOf(codes.at(i)) == Strong::Mark && i > 0) {
            faces[i] = faces[i - 1];
            continue;
        }
        if (FFaces.first()->Covers(codes.at(i)))
            continue;
        for (qsizetype f = 1; f < FFaces.size(); ++f) {
            if (FFaces.at(f)->Covers(codes.at(i))) {
                faces[i] = int(f);
                break;
            }
        }
    }

    struct Piece {
        qsizetype from, to; // code points
        int level, face;
    };
    QList<Piece> pieces;
    for (qsizetype i = 0; i < n;) {
        qsizetype j = i + 1;
        while (j < n && levels.at(j) == levels.at(i) && faces.at(j) == faces.at(i))
            ++j;
        pieces.append({i, j, levels.at(i), faces.at(i)});
        i = j;
    }
    // From the highest level down to the lowest odd one, every sequence at
    // that level or above is reversed.
    const int highest = std::ranges::max(levels);
    int lowestOdd = highest + 1;
    for (int l : levels)
        if (l % 2 == 1)
            lowestOdd = std::min(lowestOdd, l);
    for (int level = highest; level >= lowestOdd; --level) {
        for (qsizetype i = 0; i < pieces.size();) {
            if (pieces.at(i).level < level) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < pieces.size() && pieces.at(j).level >= level)
                ++j;
            std::reverse(pieces.begin() + i, pieces.begin() + j);
            i = j;
        }
    }

    if (!FBuffer)
        FBuffer = hb_buffer_create();
    hb_buffer_t *buffer = FBuffer;
    std::vector<unsigned> clusters;
    for (const Piece &p : std::as_const(pieces)) {
        TwzPdfFontFace &face = *FFaces.at(p.face);
        const qsizetype start = offsets.at(p.from);
        const qsizetype end = p.to < n ? offsets.at(p.to) : Line.size();
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(Line.utf16()), int(Line.size()), unsigned(start),
                            int(end - start));
        hb_buffer_set_direction(buffer, p.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face.HbFont(), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
        // The text of a cluster runs to the next cluster in logical order.
        clusters.resize(count);
        for (unsigned g = 0; g < count; ++g)
            clusters[g] = info[g].cluster;
        const bool sorted = std::ranges::is_sorted(clusters);
        if (!sorted)
            std::ranges::sort(clusters);
        TPdfGlyphRun run;
        run.Face = p.face;
        run.Glyphs.resize(count);
        run.Adjust.resize(count);
        uint *glyphs = run.Glyphs.data();
        int *adjust = run.Adjust.data();
        // A first glyph moved off the run's start (a mark before its base in
        // a right-to-left run) stands there by a lead.
        if (count > 0 && pos[0].x_offset != 0) {
            run.Lead = face.ToPdfUnits(pos[0].x_offset);
            run.Width += run.Lead;
        }
        qsizetype kept = 0;
        Shaped.Texts.reserve(Shaped.Texts.size() + count);
        unsigned previousCluster = ~0u;
        for (unsigned g = 0; g < count; ++g) {
            const uint gid = info[g].codepoint;
            // One box stands for a whole cluster no face has (a thumb with
            // its skin tone).
            if (gid == 0 && g > 0 && info[g - 1].codepoint == 0 && info[g].cluster == info[g - 1].cluster)
                continue;
            const int width = face.GlyphWidth(gid);
            // A glyph is drawn where the shaper puts it (a mark over its
            // base, half a kern on either side of a pair): its offset
            // moves into the advances before and after it.
            const int nextOffset = g + 1 < count ? pos[g + 1].x_offset : 0;
            // What no face has takes the box's room.
            const int advance = gid == 0 ? face.GlyphWidth(face.BoxGlyph())
                                         : face.AdvanceToPdfUnits(gid, pos[g].x_advance + nextOffset - pos[g].x_offset);
            glyphs[kept] = gid;
            adjust[kept] = width - advance;
            ++kept;
            run.Width += advance;
            TPdfShapedLine::Text text;
            if (info[g].cluster != previousCluster) {
                // In logical order the next cluster follows soon.
                unsigned k = g + 1;
                while (sorted && k < count && clusters[k] == info[g].cluster)
                    ++k;
                const auto next = sorted ? clusters.begin() + k : std::ranges::upper_bound(clusters, info[g].cluster);
                text.From = qsizetype(info[g].cluster);
                text.To = next == clusters.end() ? end : qsizetype(*next);
            }
            previousCluster = info[g].cluster;
            Shaped.Texts.push_back(text);
        }
        run.Glyphs.resize(kept);
        run.Adjust.resize(kept);
        runs.append(run);
    }
}

} // namespace tabulix
