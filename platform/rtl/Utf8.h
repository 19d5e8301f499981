#pragma once

// Decoding UTF-8 one character at a time, for scanners that walk raw bytes.

#include <QtGlobal>

namespace tabulix {

// The code point of the UTF-8 sequence at data[0], reading at most `size`
// bytes, with its length in bytes in *length. *length is 0 when the bytes
// there are no well-formed sequence: a stray continuation byte, a cut
// sequence, an overlong form, a surrogate or a value above U+10FFFF.
char32_t DecodeUtf8Char(const char *data, qsizetype size, int *length);

} // namespace tabulix
