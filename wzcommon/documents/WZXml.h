#pragma once

// Escaping and unescaping of XML text, and the XML declaration.

#include <QString>

namespace tabulix {

// Drops the characters XML 1.0 cannot hold (controls other than tab, line
// feed and carriage return, lone surrogates, U+FFFE and U+FFFF), then
// escapes "&", "<", ">" and, when asked, the double quote.
QString XmlEscape(const QString &Text, bool EscapeQuotes);
// False when XmlEscape would hand the text back unchanged.
bool NeedsXmlEscape(QStringView Text, bool EscapeQuotes);
// The inverse of XmlEscape; a text that starts with a CDATA section yields
// that section's content.
QString XmlUnescape(const QString &Text, bool UnescapeQuotes);
QString XmlDeclaration(const QString &Encoding, bool Standalone);

} // namespace tabulix
