/*
 * Turns the bytes at one position into a code point, or leaves the length at 0 the moment a check
 * fails, so callers must test the length: a NUL byte also returns 0, but with length 1.
 */
#include "platform/rtl/Utf8.h"

namespace tabulix {

char32_t DecodeUtf8Char(const char *data, qsizetype size, int *length)
{
    *length = 0;
    if (size <= 0)
        return 0;
    const auto lead = static_cast<unsigned char>(data[0]);
    if (lead < 0x80) {
        *length = 1;
        return lead;
    }
    int extra;
    char32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (extra >= size)
        return 0;
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by extra: the bytes C0 80 give 0, below 0x80, and are refused as overlong.
    static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *length = extra + 1;
    return cp;
}

} // namespace tabulix
