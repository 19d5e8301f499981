#pragma once

// Which Unicode characters may start or continue a name in the texts our
// tokenizers read (component text, expressions, HTML, variable references).

namespace tabulix {

// Letters of every kind and letter numbers.
bool IsUnicodeIdentifierStart(char32_t codePoint);

// A start character, or a format character, combining mark, decimal digit or
// connector punctuation.
bool IsUnicodeIdentifierPart(char32_t codePoint);

} // namespace tabulix
