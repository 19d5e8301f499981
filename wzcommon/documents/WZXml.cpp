/*
 * Turns plain text into XML content and back, and builds the declaration that opens an XML
 * document. Escaping runs in two passes: a cheap scan decides whether anything might have to
 * change, and only then is a new string built character by character. The two must agree on what
 * counts as special, or the shortcut would let a character through.
 */
#include "wzcommon/documents/WZXml.h"

namespace tabulix {

namespace {

bool isControlOrBlank(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

bool NeedsXmlEscape(QStringView Text, bool EscapeQuotes)
{
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        // Everything from "?" up passes unchanged but surrogates (a pair is
        // kept, a lone one dropped: the full pass decides) and U+FFFE/FFFF.
        if (u >= 0x3F) {
            // Returns true even for a well-formed surrogate pair, so true means "look closer", not
            // "will change".
            if (u >= 0xD800 && (u <= 0xDFFF || u >= 0xFFFE))
                return true;
        } else if (u < 32 ? u != 9 && u != 10 && u != 13
                          : u == u'&' || u == u'<' || u == u'>' || (u == u'"' && EscapeQuotes)) {
            return true;
        }
    }
    return false;
}

QString XmlEscape(const QString &Text, bool EscapeQuotes)
{
    // Most texts hold nothing to escape or drop: they are handed back as
    // they are, without a copy.
    if (!NeedsXmlEscape(Text, EscapeQuotes))
        return Text;
    QString out;
    // Leaves an eighth of headroom for entities: 800 characters reserve 900.
    out.reserve(Text.size() + Text.size() / 8);
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        const char16_t u = c.unicode();
        if (u < 32 && u != 9 && u != 10 && u != 13)
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        if (c.isHighSurrogate()) {
            // A pair is copied whole and the index moved past its second half, so a low surrogate
            // met further down has no partner.
            if (i + 1 < n && Text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += Text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        switch (u) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"':
            if (EscapeQuotes)
                out += u"&quot;";
            else
                out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

QString XmlUnescape(const QString &Text, bool UnescapeQuotes)
{
    static const QString cdataStart = QStringLiteral("<![CDATA[");
    if (Text.startsWith(cdataStart)) {
        QStringView rest = QStringView(Text).mid(cdataStart.size());
        while (!rest.isEmpty() && isControlOrBlank(rest.front()))
            rest = rest.mid(1);
        while (!rest.isEmpty() && isControlOrBlank(rest.back()))
            rest.chop(1);
        // The content is taken literally, with no entities replaced. Without the closing mark at
        // the very end, the whole text goes through the replacements below.
        if (rest.size() >= 3 && rest.endsWith(u"]]>"))
            return rest.chopped(3).toString();
    }
    QString out = Text;
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    if (UnescapeQuotes)
        out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // Must come last: "&amp;lt;" has to end as "&lt;", and replacing the ampersand first would
    // turn it into "<".
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

QString XmlDeclaration(const QString &Encoding, bool Standalone)
{
    QString s = QStringLiteral("<?xml version=\"1.0\"");
    if (!Encoding.isEmpty())
        s += QStringLiteral(" encoding=\"") + Encoding + u'"';
    if (Standalone)
        s += QStringLiteral(" standalone=\"yes\"");
    return s + QStringLiteral("?>");
}

} // namespace tabulix
