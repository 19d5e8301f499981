#include "wzcommon/expressions/wzContentDetection.h"

#include "platform/rtl/Encoding.h"
#include "wzcommon/expressions/wzPascalParser.h"
#include "wzcommon/foundation/wzReportCommon.h"

#include <QIODevice>

namespace tabulix {

namespace {

// "{" does not start a comment here, and "\rtf" is a control word rather
// than an escape: brace texts are looked at piece by piece.
int detectBraceText(const QString &rest)
{
    TPascalTokens tokens;
    const QString afterBrace = rest.trimmed();
    if (!afterBrace.startsWith(u'\\')) {
        PascalTokenize(afterBrace, false, true, tokens, false);
        const size_t count = 1 + (tokens.size() == 1 && tokens.front().TokenType == ptEndOfText ? 0 : tokens.size());
        return count >= 3 ? cfBraceText : cfNone;
    }
    PascalTokenize(afterBrace.mid(1), false, true, tokens, false);
    if (tokens.empty() || tokens.front().TokenType == ptEndOfText)
        return cfNone; // "{" and "\" alone: fewer than three tokens
    return tokens.front().TokenString.toLower().startsWith(u"rtf") ? cfRtf : cfBraceText;
}

int detectFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'{'))
        return detectBraceText(trimmed.mid(1));

    TPascalTokens tokens;
    PascalTokenize(text, true, true, tokens, false);
    if (tokens.size() < 3)
        return cfNone;
    const QString first = tokens[0].TokenString.toLower();
    if (first == u"object" && tokens[1].TokenString.toLower() == u"twzreport")
        return cfTextTemplate;
    if (first == u"<") {
        if (tokens[1].TokenString == u"?" && tokens[2].TokenString.toLower() == u"xml")
            return cfXml;
        if (tokens.size() >= 4 && tokens[1].TokenString == u"!" && tokens[1].BlanksBeforeToken.isEmpty()
            && tokens[2].TokenString.toLower() == u"doctype" && tokens[3].TokenString.toLower() == u"html")
            return cfHtml;
    }
    return cfNone;
}

} // namespace

int DetectContentFormat(QIODevice &stream)
{
    try {
        if (!stream.isOpen() || !stream.isReadable() || stream.size() < 10)
            return cfNone;
        if (IsBinaryReportStream(stream))
            return cfBinaryTemplate;
        if (IsBinaryStaticReportStream(stream))
            return cfPreparedReport;
        // peek leaves the position where it was, also when it fails.
        const QByteArray head = stream.peek(30);
        // A byte-order mark is followed, so that templates saved as UTF-8
        // are recognised too.
        return detectFromText(TEncoding::DecodeText(head));
    } catch (...) {
        // Ignored: a stream that cannot be read is of no known content.
        return cfNone;
    }
}

} // namespace tabulix
