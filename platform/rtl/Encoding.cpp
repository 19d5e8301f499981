/*
 * Converts between QString and bytes through TEncoding objects looked up by code page number. The
 * built-in pages are static objects; a further 8-bit page is probed byte by byte through iconv on
 * first request and then kept in a registry guarded by a mutex. ANSI() and OEM() look up a
 * configurable page number on each call, so a change affects later calls but not pointers already
 * handed out. DecodeText joins the parts: it detects a byte-order mark, picks the encoding and
 * decodes the rest.
 */
#include "platform/rtl/Encoding.h"

#include "platform/rtl/Exceptions.h"

#include <QHash>

#include <array>
#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>

namespace tabulix {

namespace {

// Upper halves of the two default 8-bit pages; the lower halves are ASCII
// (control codes included). The five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the C1 control of the same number,
// as Windows' own converter does, so every byte survives a round trip.
const char16_t kWindows1252High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};
// Indexed by the byte minus 128, like the table above; tableWithHigh adds the ASCII half.
const char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// U+FFFF is a Unicode noncharacter, so the marker cannot clash with a character that a page really
// maps.
constexpr char16_t kUndefined = 0xFFFF;

class TUTF8Encoding final : public TEncoding {
public:
    TUTF8Encoding() : TEncoding(65001, QStringLiteral("UTF-8"), false) {}
    QByteArray GetBytes(const QString &text) const override { return text.toUtf8(); }
    void AppendBytes(const QString &text, std::string &out) const override
    {
        // ASCII is its own UTF-8: copied in one pass without a string of
        // its own, and taken back for anything else.
        const qsizetype n = text.size();
        const QChar *p = text.constData();
        const size_t at = out.size();
        // Room for exactly one byte per code unit, which is right only if the text proves to be
        // ASCII. What the caller already had before this position is not touched.
        out.resize(at + size_t(n));
        char *dst = out.data() + at;
        char16_t seen = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = p[i].unicode();
            // Collects the bits of all units, so one test after the loop tells whether any unit
            // was 0x80 or above, without a branch for each character.
            seen |= u;
            dst[i] = char(u);
        }
        if (seen >= 0x80) {
            // The bytes copied so far are cut-down code units, not UTF-8. Going back to the old
            // length drops them and keeps the caller's earlier content before the real conversion
            // is appended.
            out.resize(at);
            const QByteArray bytes = text.toUtf8();
            out.append(bytes.constData(), size_t(bytes.size()));
        }
    }
    QString GetString(const QByteArray &bytes) const override { return QString::fromUtf8(bytes); }
    QByteArray GetPreamble() const override { return QByteArray("\xEF\xBB\xBF", 3); }
};

class TUnicodeEncoding final : public TEncoding {
public:
    explicit TUnicodeEncoding(bool bigEndian)
        : TEncoding(bigEndian ? 1201 : 1200, bigEndian ? QStringLiteral("UTF-16BE") : QStringLiteral("UTF-16LE"), false)
        , m_bigEndian(bigEndian)
    {
    }

    // Writes each code unit as two bytes, whatever the byte order of the machine. U+20AC becomes
    // AC 20 in little-endian and 20 AC in big-endian order. Surrogate pairs need no special case,
    // as both halves are written in turn, and no byte-order mark is added.
    QByteArray GetBytes(const QString &text) const override
    {
        QByteArray out(text.size() * 2, Qt::Uninitialized);
        char *p = out.data();
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const char lo = char(u & 0xFF), hi = char(u >> 8);
            *p++ = m_bigEndian ? hi : lo;
            *p++ = m_bigEndian ? lo : hi;
        }
        return out;
    }

    // A trailing odd byte is not a code unit and is dropped.
    QString GetString(const QByteArray &bytes) const override
    {
        const qsizetype n = bytes.size() / 2;
        QString out(n, Qt::Uninitialized);
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        for (qsizetype i = 0; i < n; ++i) {
            // The bytes are read as unsigned; with a signed char, values from 0x80 up would extend
            // their sign into the high half of the combined unit.
            const unsigned a = p[2 * i], b = p[2 * i + 1];
            out[i] = QChar(char16_t(m_bigEndian ? (a << 8 | b) : (b << 8 | a)));
        }
        return out;
    }

    QByteArray GetPreamble() const override
    {
        // These marks must stay in step with those DetectBOM looks for, or text written with a
        // preamble would not be recognized on reading.
        return m_bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    }

private:
    bool m_bigEndian;
};

// An 8-bit page given by the character of every byte. Bytes without a
// character read as '?', characters without a byte are written as '?'.
class TSingleByteEncoding final : public TEncoding {
public:
    TSingleByteEncoding(int codePage, QString name, const std::array<char16_t, 256> &table)
        : TEncoding(codePage, std::move(name), true)
        , m_toUnicode(table)
    {
        // Runs downwards because a later insert replaces an earlier one: if two bytes share a
        // character, the lower byte is the one written. Undefined bytes are left out, so they
        // never become the target of a character.
        for (int b = 255; b >= 0; --b) {
            if (table[b] != kUndefined)
                m_fromUnicode.insert(table[b], char(b));
        }
        // Must come after the hash is filled, since it copies its answers. Code points below 256
        // that the page lacks get '?' here, as the hash lookup in GetBytes would give.
        for (int u = 0; u < 256; ++u)
            m_fromLatin1[size_t(u)] = m_fromUnicode.value(char16_t(u), '?');
    }

    QByteArray GetBytes(const QString &text) const override
    {
        // At most one byte for every code unit.
        QByteArray out(text.size(), Qt::Uninitialized);
        char *p = out.data();
        const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = units[i];
            if (u < 256) {
                *p++ = m_fromLatin1[u];
                continue;
            }
            // A pair takes two units but yields one byte: "a", a character beyond U+FFFF and "b"
            // are four units and become the three bytes "a?b". A surrogate without its partner
            // goes through the ordinary lookup below.
            if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
                *p++ = '?'; // one character, one replacement
                ++i;
                continue;
            }
            *p++ = m_fromUnicode.value(u, '?');
        }
        // Pairs make the result shorter than the buffer, so the uninitialized tail has to be cut
        // off.
        out.truncate(p - out.constData());
        return out;
    }

    QString GetString(const QByteArray &bytes) const override
    {
        QString out(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // The cast keeps the index within 0 to 255; a signed char from the upper half would
            // index before the table.
            const char16_t u = m_toUnicode[static_cast<unsigned char>(bytes.at(i))];
            out[i] = QChar(u == kUndefined ? u'?' : u);
        }
        return out;
    }

private:
    std::array<char16_t, 256> m_toUnicode;
    // The bytes of the first 256 code points, looked up without hashing.
    std::array<char, 256> m_fromLatin1{};
    QHash<char16_t, char> m_fromUnicode;
};

// Joins the ASCII half, where each byte equals its code point, with the given upper half: high[0]
// belongs to byte 128 and high[127] to byte 255.
std::array<char16_t, 256> tableWithHigh(const char16_t (&high)[128])
{
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 128; ++b)
        t[b] = char16_t(b);
    for (int b = 0; b < 128; ++b)
        t[128 + b] = high[b];
    return t;
}

// Bytes from 128 up are marked undefined, so they decode as '?' and characters beyond ASCII are
// written as '?'.
std::array<char16_t, 256> asciiTable()
{
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = b < 128 ? char16_t(b) : kUndefined;
    return t;
}

// Turns a Windows code page number into a name for iconv_open. The ISO 8859 pages are numbered
// from 28591, so 28605 gives "ISO-8859-15"; the two KOI8 pages have names of their own, and any
// other number such as 1250 becomes "CP1250". The name also serves as the encoding's Name().
QByteArray iconvName(int codePage)
{
    if (codePage >= 28591 && codePage <= 28606)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    switch (codePage) {
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    default: return "CP" + QByteArray::number(codePage);
    }
}

// Builds the byte table of another 8-bit page from the C library's
// converter. Pages where some byte starts a longer sequence are not 8-bit
// pages and are refused, as are pages the library does not know.
std::unique_ptr<TEncoding> loadSingleBytePage(int codePage)
{
    if (codePage <= 0)
        return nullptr;
    const QByteArray name = iconvName(codePage);
    // Asking for UTF-16LE by name fixes the byte order and keeps a byte-order mark out of the
    // output, so the two-byte check below can hold.
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == iconv_t(-1))
        return nullptr;
    std::array<char16_t, 256> table{};
    bool singleByte = true;
    for (int b = 0; b < 256 && singleByte; ++b) {
        // Returns the converter to its initial state, so that a byte is not read in the light of
        // what an earlier one left behind.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = char(b);
        char out[8];
        // iconv moves these pointers and lowers the counters, so they are set up anew for each
        // byte.
        char *inPtr = &in;
        char *outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r == size_t(-1)) {
            // EINVAL means the input ended inside a sequence, so this byte needs followers and the
            // whole page is refused. Other errors only mark this one byte as undefined, and the
            // page stays usable.
            if (errno == EINVAL)
                singleByte = false; // a lead byte
            table[b] = kUndefined;
            continue;
        }
        // One UTF-16 unit is two bytes. A surrogate pair takes four and cannot be held in a table
        // of single units.
        if (sizeof out - outLeft != 2) {
            table[b] = kUndefined; // outside the 16-bit plane, or nothing
            continue;
        }
        // Puts the unit together from its low and high byte, which works on machines of either
        // byte order.
        table[b] = char16_t(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
    }
    // The loop above has no early return, so the converter is closed for refused pages as well.
    iconv_close(cd);
    if (!singleByte)
        return nullptr;
    return std::make_unique<TSingleByteEncoding>(codePage, QString::fromLatin1(name), table);
}

// The mutex covers both maps. In refused only the presence of a key counts; it spares a further
// iconv probe for a page that has already failed.
struct Registry {
    std::mutex mutex;
    std::map<int, std::unique_ptr<TEncoding>> loaded; // pages beyond the built-in ones
    std::map<int, bool> refused;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// The objects are built together on the first call, whichever page is asked for, and C++ makes
// that initialization thread-safe. Built-in pages therefore need no registry lock.
const TEncoding *builtIn(int codePage)
{
    static const TUTF8Encoding utf8;
    static const TUnicodeEncoding utf16le(false);
    static const TUnicodeEncoding utf16be(true);
    static const TSingleByteEncoding ascii(20127, QStringLiteral("US-ASCII"), asciiTable());
    static const TSingleByteEncoding windows1252(1252, QStringLiteral("windows-1252"), tableWithHigh(kWindows1252High));
    static const TSingleByteEncoding cp437(437, QStringLiteral("IBM437"), tableWithHigh(kCp437High));
    switch (codePage) {
    case 65001: return &utf8;
    case 1200: return &utf16le;
    case 1201: return &utf16be;
    case 20127: return &ascii;
    case 1252: return &windows1252;
    case 437: return &cp437;
    default: return nullptr;
    }
}

const TEncoding *findEncoding(int codePage)
{
    if (const TEncoding *e = builtIn(codePage))
        return e;
    Registry &r = registry();
    // Held while the page loads, so two threads asking for the same new page cannot both build it.
    // Entries are never erased, which keeps the returned pointers good after the lock is released.
    std::lock_guard lock(r.mutex);
    if (auto it = r.loaded.find(codePage); it != r.loaded.end())
        return it->second.get();
    if (r.refused.count(codePage))
        return nullptr;
    std::unique_ptr<TEncoding> e = loadSingleBytePage(codePage);
    if (!e) {
        r.refused[codePage] = true;
        return nullptr;
    }
    // Taken before the move, which leaves e empty.
    const TEncoding *p = e.get();
    r.loaded.emplace(codePage, std::move(e));
    return p;
}

constexpr int kDefaultAnsi = 1252;
constexpr int kDefaultOem = 437;
// Atomic, so one thread may change the page while others call ANSI() or OEM().
std::atomic<int> g_ansiCodePage{kDefaultAnsi};
std::atomic<int> g_oemCodePage{kDefaultOem};

} // namespace

TEncoding::TEncoding(int codePage, QString name, bool singleByte)
    : m_codePage(codePage)
    , m_name(std::move(name))
    , m_singleByte(singleByte)
{
}

TEncoding::~TEncoding() = default;

// General route through a temporary byte array; TUTF8Encoding overrides it to avoid that copy for
// ASCII text.
void TEncoding::AppendBytes(const QString &text, std::string &out) const
{
    const QByteArray bytes = GetBytes(text);
    out.append(bytes.constData(), size_t(bytes.size()));
}

QByteArray TEncoding::GetPreamble() const
{
    return {};
}

const TEncoding *TEncoding::UTF8() { return builtIn(65001); }
const TEncoding *TEncoding::Unicode() { return builtIn(1200); }
const TEncoding *TEncoding::BigEndianUnicode() { return builtIn(1201); }
const TEncoding *TEncoding::ASCII() { return builtIn(20127); }

// The setter stores only pages that were found, so the fallback to 1252 is a second guard that
// keeps the result from being null.
const TEncoding *TEncoding::ANSI()
{
    const TEncoding *e = findEncoding(g_ansiCodePage.load());
    return e ? e : builtIn(kDefaultAnsi);
}

const TEncoding *TEncoding::OEM()
{
    const TEncoding *e = findEncoding(g_oemCodePage.load());
    return e ? e : builtIn(kDefaultOem);
}

const TEncoding *TEncoding::GetEncoding(int codePage)
{
    if (const TEncoding *e = findEncoding(codePage))
        return e;
    throw ENotSupported(QStringLiteral("Code page %1 is not supported").arg(codePage));
}

// Not a mere query: a supported page beyond the built-in ones is loaded and kept by this call, and
// a refusal is remembered.
bool TEncoding::IsCodePageSupported(int codePage)
{
    return findEncoding(codePage) != nullptr;
}

// A failed call does not keep the previous choice. After a successful 1250, an unsupported number
// puts 1252 in force, not 1250.
bool TEncoding::SetANSICodePage(int codePage)
{
    const bool ok = findEncoding(codePage) != nullptr;
    g_ansiCodePage = ok ? codePage : kDefaultAnsi;
    return ok;
}

bool TEncoding::SetOEMCodePage(int codePage)
{
    const bool ok = findEncoding(codePage) != nullptr;
    g_oemCodePage = ok ? codePage : kDefaultOem;
    return ok;
}

int TEncoding::ANSICodePage() { return g_ansiCodePage.load(); }
int TEncoding::OEMCodePage() { return g_oemCodePage.load(); }

// The three marks differ in their first byte, so at most one test can match. The length is written
// even when nothing is found, so a caller never reads a stale value.
const TEncoding *TEncoding::DetectBOM(const QByteArray &bytes, int *preambleLength)
{
    const TEncoding *found = nullptr;
    int length = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        found = UTF8();
        length = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        found = Unicode();
        length = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        found = BigEndianUnicode();
        length = 2;
    }
    if (preambleLength)
        *preambleLength = length;
    return found;
}

QString TEncoding::DecodeText(const QByteArray &bytes, const TEncoding *defaultEncoding, const TEncoding **used)
{
    int length = 0;
    const TEncoding *e = DetectBOM(bytes, &length);
    if (!e)
        e = defaultEncoding ? defaultEncoding : ANSI();
    if (used)
        *used = e;
    // The mark is cut off before decoding, and it wins even over a default the caller gave: EF BB
    // BF 41 has length 3, and only 41 is decoded, giving "A".
    return e->GetString(length ? bytes.mid(length) : bytes);
}

} // namespace tabulix
