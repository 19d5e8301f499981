/*
 * Splits HTML text into tags, comments and text, and offers readers that pick elements, rows and
 * lines out of the tokens. The parser reads its whole stream at once, decodes it as UTF-8 or ANSI,
 * and holds one current token that NextToken replaces. HTMLTokenize runs it over a buffer and
 * collects the tokens in a list, on which the other functions work. Nothing builds a tree:
 * elements are found by comparing tag names, ignoring case. Errors in the parser are raised as
 * EParserError, which HTMLTokenize turns into a shorter list.
 */
#include "wzcommon/expressions/wzHTMLParser.h"

#include "platform/rtl/CharClass.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QBuffer>
#include <QChar>
#include <QIODevice>
#include <QStringDecoder>

namespace tabulix {

namespace {

bool isAsciiIdentStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

const QByteArray utf8Bom("\xEF\xBB\xBF", 3);

// The text is already decoded, so this only chooses the bytes handed to the parser, which takes
// ANSI or UTF-8. Any other encoding, and a null pointer too, means UTF-8.
bool isUtf8Choice(const TEncoding *encoding)
{
    return encoding != TEncoding::ANSI() && encoding != TEncoding::ASCII();
}

// A tag's text without "<", ">" and a trailing "/", trimmed.
QString tagInner(const QString &token)
{
    QString s = token;
    if (s.startsWith(QLatin1Char('<')))
        s.remove(0, 1);
    // Order matters: the ">" has to go before a "/" can be seen at the end. "<br />" becomes "br
    // /" and then "br", while "</p>" keeps its leading slash as "/p".
    if (s.endsWith(QLatin1Char('>')))
        s.chop(1);
    s = s.trimmed();
    if (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s.trimmed();
}

// The tag's name: its inner text up to the first blank ("/p" for </p>).
QString tagName(const QString &token)
{
    const QString inner = tagInner(token);
    qsizetype end = 0;
    while (end < inner.size() && inner.at(end).unicode() > 32)
        ++end;
    return inner.left(end);
}

bool isSelfClosing(const QString &token)
{
    QString s = token;
    if (s.endsWith(QLatin1Char('>')))
        s.chop(1);
    return s.trimmed().endsWith(QLatin1Char('/'));
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// --- parser -----------------------------------------------------------------

TwzHTMLParser::TwzHTMLParser(QIODevice *stream, bool parseDetails)
    : m_stream(stream)
    , m_parseDetails(parseDetails)
{
    QByteArray bytes;
    if (m_stream) {
        // Parsing starts where the stream stands, not at its beginning; SourcePos adds this offset
        // back.
        m_origin = m_stream->pos();
        bytes = m_stream->readAll();
    }
    const TEncoding *bom = TEncoding::DetectBOM(bytes, &m_preambleLength);
    m_encoding = TEncoding::ANSI();
    // A byte-order mark of another encoding is refused, since the text would otherwise be read as
    // ANSI.
    if (bom && bom != TEncoding::UTF8())
        Error(QStringLiteral("ANSI or UTF8 encoding expected"));
    if (bom) {
        m_encoding = bom;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        m_text = decoder.decode(QByteArrayView(bytes).sliced(m_preambleLength));
        if (decoder.hasError())
            throw EAssertionFailed(QStringLiteral("Invalid UTF8 Character"));
    } else {
        m_text = m_encoding->GetString(bytes);
    }
    // The first token is read here, so Token is valid at once and a loop must handle it before
    // calling NextToken.
    NextToken();
}

TwzHTMLParser::~TwzHTMLParser()
{
    // Leaves the stream at the start of the current token, so that another reader can go on from
    // there. A sequential device cannot seek and stays at its end.
    if (m_stream && !m_stream->isSequential())
        m_stream->seek(SourcePos());
}

char32_t TwzHTMLParser::codePointAt(qsizetype pos, int *length) const
{
    const QChar c = m_text.at(pos);
    // A surrogate pair gives one code point and length 2. A surrogate without its partner is
    // returned as it is with length 1, so the caller still moves on.
    if (c.isHighSurrogate() && pos + 1 < m_text.size() && m_text.at(pos + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, m_text.at(pos + 1));
    }
    *length = 1;
    return c.unicode();
}

void TwzHTMLParser::skipBlanks()
{
    const qsizetype start = m_sourcePtr;
    // Blanks are all characters up to code 32, control characters included. Only "\n" counts a
    // line, so "\r\n" is one line and not two.
    while (m_sourcePtr < m_text.size() && m_text.at(m_sourcePtr).unicode() <= 32) {
        if (m_text.at(m_sourcePtr) == u'\n') {
            ++m_sourceLine;
            m_lineStart = m_sourcePtr + 1;
        }
        ++m_sourcePtr;
    }
    m_blanks = m_text.mid(start, m_sourcePtr - start);
}

char32_t TwzHTMLParser::NextToken()
{
    skipBlanks();
    // From here to the end of this call, m_tokenPtr marks the token's start and m_sourcePtr moves
    // to its end; TokenString is the text between the two.
    m_tokenPtr = m_sourcePtr;
    const qsizetype end = m_text.size();
    // The token is empty here, and further calls keep giving htEndOfText.
    if (m_sourcePtr >= end) {
        m_token = htEndOfText;
        return m_token;
    }
    const QChar c = m_text.at(m_sourcePtr);
    if (c == u'<') {
        const bool comment = QStringView(m_text).mid(m_sourcePtr, 4) == u"<!--";
        // A comment runs to "-->", so a ">" inside it does not end it. The search starts at the
        // two dashes of "<!--", which lets "<!-->" count as a complete comment.
        const qsizetype close = comment ? m_text.indexOf(QLatin1String("-->"), m_sourcePtr + 2)
                                        : m_text.indexOf(QLatin1Char('>'), m_sourcePtr + 1);
        if (close < 0) {
            // An unfinished tag at the end of the text is dropped.
            m_sourcePtr = end;
            m_tokenPtr = end;
            m_token = htEndOfText;
            return m_token;
        }
        m_sourcePtr = close + (comment ? 3 : 1);
        m_token = comment ? htComment : htTag;
    } else if (!m_parseDetails) {
        // Text runs up to the next "<" and keeps its trailing blanks, while leading ones are in
        // m_blanks: in "<b> hi <i>" the blank before "hi" is separate and the token is "hi ".
        const qsizetype next = m_text.indexOf(QLatin1Char('<'), m_sourcePtr);
        m_sourcePtr = next < 0 ? end : next;
        m_token = htText;
    } else {
        readDetail();
    }
    return m_token;
}

// Reads one token of the detailed mode from a position that is neither blank nor "<", as NextToken
// deals with those first. It works on a local position and sets m_sourcePtr only at the end.
void TwzHTMLParser::readDetail()
{
    const qsizetype end = m_text.size();
    qsizetype p = m_sourcePtr;
    const QChar c = m_text.at(p);
    const bool utf8 = m_encoding == TEncoding::UTF8();
    int length = 1;
    const char32_t first = codePointAt(p, &length);
    // Letters beyond ASCII start or continue a name only when the text came as UTF-8; in ANSI text
    // each becomes a token of its own.
    if (isAsciiIdentStart(c) || (utf8 && first > 127 && IsUnicodeIdentifierStart(first))) {
        p += length;
        while (p < end) {
            const QChar d = m_text.at(p);
            if (isAsciiIdentStart(d) || isDigit(d)) {
                ++p;
                continue;
            }
            int n = 1;
            const char32_t cp = codePointAt(p, &n);
            if (!utf8 || cp <= 127 || !IsUnicodeIdentifierPart(cp))
                break;
            p += n;
        }
        // A sign belongs to the number only when a digit follows directly; otherwise it is a token
        // of its own. "12px" gives the integer 12 and then the name px.
        m_token = htIdentifier;
    } else if (isDigit(c) || ((c == u'-' || c == u'+') && p + 1 < end && isDigit(m_text.at(p + 1)))) {
        m_token = htInteger;
        ++p;
        while (p < end) {
            const QChar d = m_text.at(p);
            if (isDigit(d)) {
                ++p;
            } else if (d == u'.') {
                // The form is not checked here: "1.2.3" is read as one htFloat, and TokenFloat
                // raises the error when its value is asked for.
                m_token = htFloat;
                ++p;
            } else if (d == u'E' || d == u'e') {
                m_token = htFloat;
                ++p;
                if (p < end && (m_text.at(p) == u'+' || m_text.at(p) == u'-'))
                    ++p;
            } else {
                break;
            }
        }
    } else if (c == u'"') {
        ++p;
        for (;;) {
            if (p >= end || m_text.at(p) == u'\r' || m_text.at(p) == u'\n')
                Error(QStringLiteral("Invalid string constant"));
            if (m_text.at(p) == u'"') {
                // A doubled quote stands for a quote inside the string and does not end it.
                // TokenWideString turns the pair into one.
                if (p + 1 < end && m_text.at(p + 1) == u'"') {
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            ++p;
        }
        m_token = htString;
    } else {
        p += length;
        // Any other character is its own token type, so callers can compare Token with, say, "="
        // directly.
        m_token = first;
    }
    m_sourcePtr = p;
}

QString TwzHTMLParser::TokenString() const
{
    return m_text.mid(m_tokenPtr, m_sourcePtr - m_tokenPtr);
}

qint64 TwzHTMLParser::TokenInt() const
{
    bool ok = false;
    const qint64 value = TokenString().toLongLong(&ok);
    // Also reached for a number beyond 64 bits and for a float token such as "1.5".
    if (!ok)
        Error(QStringLiteral("Number expected"));
    return value;
}

double TwzHTMLParser::TokenFloat() const
{
    bool ok = false;
    const double value = TokenString().toDouble(&ok);
    if (!ok)
        Error(QStringLiteral("Number expected"));
    return value;
}

QString TwzHTMLParser::TokenWideString() const
{
    const QString s = TokenString();
    if (m_token != htString)
        return s;
    // The text "a""b" with its outer quotes has 6 characters; the middle 4 are taken and the
    // doubled quote is reduced, which leaves a"b.
    return s.mid(1, s.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
}

bool TwzHTMLParser::TokenSymbolIs(const QString &s) const
{
    return m_token == htIdentifier && TokenString().compare(s, Qt::CaseInsensitive) == 0;
}

void TwzHTMLParser::CheckToken(char32_t token) const
{
    if (m_token == token)
        return;
    // Error and ErrorFmt always throw, so no case runs on into the next one.
    switch (token) {
    case htIdentifier:
        Error(QStringLiteral("Identifier expected"));
    case htString:
        Error(QStringLiteral("String expected"));
    case htInteger:
    case htFloat:
        Error(QStringLiteral("Number expected"));
    default:
        ErrorFmt(QStringLiteral("''%s'' expected"), QString::fromUcs4(&token, 1));
    }
}

void TwzHTMLParser::CheckTokenSymbol(const QString &s) const
{
    if (!TokenSymbolIs(s))
        ErrorFmt(QStringLiteral("%s expected"), s);
}

qint64 TwzHTMLParser::SourcePos() const
{
    // Characters and bytes differ in number, so the text before the token is encoded again to
    // count its bytes. After a 3-byte mark and 10 ASCII characters, in a stream read from 0, the
    // result is 13. The cost grows with the position.
    return m_origin + m_preambleLength + m_encoding->GetBytes(m_text.left(m_tokenPtr)).size();
}

void TwzHTMLParser::Error(const QString &message) const
{
    ErrorStr(message);
}

void TwzHTMLParser::ErrorFmt(const QString &format, const QString &argument) const
{
    QString message = format;
    message.replace(QLatin1String("%s"), argument);
    ErrorStr(message);
}

void TwzHTMLParser::ErrorStr(const QString &message) const
{
    throw EParserError(message, m_sourceLine);
}

// --- tokenizing -------------------------------------------------------------

THTMLTokens HTMLTokenize(const QString &text, bool parseDetails, bool keepBlanks, bool detectCharset,
                         bool keepComments, const TEncoding *encoding)
{
    // An encoding given by the caller wins over the one named in the text.
    if (detectCharset && !encoding)
        encoding = DetectMetaCharset(text);
    // The mark in front is what makes the parser choose UTF-8; without it the bytes are read as
    // ANSI.
    QByteArray bytes = isUtf8Choice(encoding) ? utf8Bom + text.toUtf8() : TEncoding::ANSI()->GetBytes(text);
    // The buffer only refers to the bytes, and the parser seeks in the buffer when it is
    // destroyed, so both are declared outside the block that holds the parser.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    THTMLTokens tokens;
    try {
        TwzHTMLParser parser(&buffer, parseDetails);
        while (parser.Token() != htEndOfText) {
            // A comment that is left out takes the blanks before it along.
            if (parser.Token() != htComment || keepComments) {
                THTMLToken token;
                token.TokenString = parser.TokenString();
                token.TokenType = parser.Token();
                if (keepBlanks)
                    token.BlanksBeforeToken = parser.TokenBlanks();
                tokens.append(token);
            }
            parser.NextToken();
        }
    } catch (const EParserError &) {
        // What was read so far is the answer.
    }
    return tokens;
}

THTMLTokens HTMLTokenizeFile(const QString &fileName, bool parseDetails, bool keepBlanks,
                             bool keepComments, const TEncoding **encoding)
{
    // The same encoding loads the file and drives the tokenizing, so no charset is looked up in
    // the text.
    const TEncoding *found = GetFileEncoding(fileName);
    if (encoding)
        *encoding = found;
    return HTMLTokenize(LoadTextFile(fileName, found), parseDetails, keepBlanks, false, keepComments,
                        found);
}

QString HTMLTokensToText(const THTMLTokens &tokens, qsizetype first, qsizetype last)
{
    if (first < 0)
        first = 0;
    // The range includes last; a negative or too large value means up to the final token. An empty
    // list gives last = -1 and so an empty text. Spacing comes back only if the tokens were read
    // with keepBlanks.
    if (last < 0 || last >= tokens.size())
        last = tokens.size() - 1;
    QString result;
    for (qsizetype i = first; i <= last; ++i)
        result += tokens.at(i).BlanksBeforeToken + tokens.at(i).TokenString;
    return result;
}

// --- readers ----------------------------------------------------------------

QString GetHTMLElementContent(const QString &text, const QString &tag, const QString &className,
                              const TEncoding *encoding, bool detectCharset, const QString &id)
{
    const THTMLTokens tokens = HTMLTokenize(text.trimmed(), false, true, detectCharset, true, encoding);
    // An element with content needs at least an opening tag, something inside and a closing tag.
    if (tokens.size() < 3)
        return QString();
    // An empty value puts no condition on the tag. Otherwise the whole value must stand in double
    // quotes right after "=": "big" matches class="big" but not class="big red".
    const auto attributeIs = [](const QString &lowerTag, const QString &name, const QString &value) {
        return value.isEmpty()
               || lowerTag.contains(name + QLatin1String("=\"") + value.toLower() + QLatin1Char('"'));
    };
    const QString closing = QLatin1Char('/') + tag;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const THTMLToken &t = tokens.at(i);
        if (t.TokenType != htTag || !sameName(tagName(t.TokenString), tag))
            continue;
        const QString lower = t.TokenString.toLower();
        if (!attributeIs(lower, QStringLiteral("class"), className) || !attributeIs(lower, QStringLiteral("id"), id))
            continue;
        // The first matching tag decides, so a self-closing one ends the search with an empty
        // result.
        if (isSelfClosing(t.TokenString))
            return QString();
        QString result;
        // The content runs to the first closing tag of this name, or to the end of the text if
        // none follows.
        for (qsizetype j = i + 1; j < tokens.size(); ++j) {
            const THTMLToken &u = tokens.at(j);
            if (u.TokenType == htTag && sameName(tagInner(u.TokenString), closing))
                break;
            result += u.BlanksBeforeToken + u.TokenString;
        }
        return result;
    }
    return QString();
}

// Walks the path names in order, skipping whatever lies between them, so "table/tr" also finds a
// tr inside a tbody. It then collects the tokens up to the closing tag of the last name.
THTMLTokens GetHTMLTokensByPath(const THTMLTokens &tokens, const QString &path)
{
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    THTMLTokens result;
    if (tokens.isEmpty() || names.isEmpty())
        return result;
    const QString last = names.last();
    const QString closing = QLatin1Char('/') + last;
    qsizetype level = 0;
    int depth = 0;
    for (const THTMLToken &t : tokens) {
        if (level < names.size()) {
            // Only a tag without attributes matches a path name.
            if (t.TokenType == htTag && sameName(tagInner(t.TokenString), names.at(level)))
                ++level;
            continue;
        }
        if (t.TokenType == htTag) {
            const QString name = tagName(t.TokenString);
            if (sameName(name, closing)) {
                // Depth counts open elements of the same name inside the found one. For
                // "<ul>a<ul>b</ul>c</ul>" the inner closing tag takes it from 1 back to 0 and is
                // kept; the outer one meets 0 and ends the collection.
                if (depth == 0)
                    break;
                --depth;
            } else if (sameName(name, last) && !isSelfClosing(t.TokenString)) {
                ++depth;
            }
        }
        result.append(t);
    }
    return result;
}

// The first tag inside the path's element names the row tag, and each non-empty occurrence of it
// starts a new row. The row tags themselves are left out, so
// "<tr><td>1</td></tr><tr></tr><tr><td>2</td></tr>" gives two rows of three tokens each.
THTMLTokensMatrix SplitHTMLTokensByTag(const THTMLTokens &tokens, const QString &path)
{
    const THTMLTokens inner = GetHTMLTokensByPath(tokens, path);
    THTMLTokensMatrix rows;
    QString child;
    for (const THTMLToken &t : inner) {
        if (t.TokenType == htTag) {
            child = tagName(t.TokenString);
            break;
        }
    }
    if (child.isEmpty())
        return rows;
    const QString closing = QLatin1Char('/') + child;
    bool inRow = false;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const THTMLToken &t = inner.at(i);
        if (t.TokenType == htTag) {
            const QString name = tagName(t.TokenString);
            if (sameName(name, child)) {
                const bool empty = isSelfClosing(t.TokenString)
                                   || (i + 1 < inner.size() && inner.at(i + 1).TokenType == htTag
                                       && sameName(tagName(inner.at(i + 1).TokenString), closing));
                if (!empty) {
                    rows.append(THTMLTokens());
                    inRow = true;
                }
                continue;
            }
            if (sameName(name, closing))
                continue;
        }
        // Tokens before the first non-empty row are dropped. Once inRow is set there is a last row
        // to append to.
        if (inRow)
            rows.last().append(t);
    }
    return rows;
}

namespace {

bool isBreakTag(const QString &token)
{
    return sameName(tagName(token), QStringLiteral("br"));
}

QString cleanLine(QString line)
{
    // The line breaks of the source go first, because those put in for the break tags below must
    // stay.
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    for (const char *br : {"<br>", "<br/>", "<br />"})
        line.replace(QLatin1String(br), QLatin1String("\r\n"), Qt::CaseInsensitive);
    // One pass only halves a run of blanks, 4 to 2 and then 2 to 1, hence the loop.
    while (line.contains(QLatin1String("  ")))
        line.replace(QLatin1String("  "), QLatin1String(" "));
    return line;
}

} // namespace

bool HTMLTableToLines(const QString &text, const QString &tag, TStrings &list,
                      const TEncoding *encoding, bool detectCharset, const QString &className,
                      const QString &id)
{
    // Cuts out the element first and then tokenizes its content anew, so the loops below see only
    // what is inside it.
    const QString content = GetHTMLElementContent(text, tag, className, encoding, detectCharset, id);
    if (content.isEmpty())
        return false;
    const THTMLTokens tokens = HTMLTokenize(content, false, true, false, true, encoding);
    if (sameName(tag, QStringLiteral("table"))) {
        QString line;
        bool inRow = false;
        int cell = 0;
        for (const THTMLToken &t : tokens) {
            if (t.TokenType == htTag) {
                const QString name = tagName(t.TokenString);
                if (sameName(name, QStringLiteral("tr"))) {
                    inRow = true;
                    line.clear();
                    cell = 0;
                } else if (!inRow) {
                    continue;
                } else if (sameName(name, QStringLiteral("td"))) {
                    // The first cell acts as a label: cells A, B and C become "A:" at the second
                    // td, then "A: B", and at last "A: B / C".
                    if (++cell == 2)
                        line += QLatin1Char(':');
                } else if (isBreakTag(t.TokenString)) {
                    // Kept as a tag until cleanLine turns it into a line break; a break before any
                    // text is dropped.
                    if (!line.isEmpty())
                        line += QLatin1String("<br>");
                } else if (sameName(name, QStringLiteral("/tr"))) {
                    // A row's line is handed over at its closing tag; a new "<tr>" starts with an
                    // empty line.
                    list.Add(cleanLine(line));
                    inRow = false;
                }
            } else if (t.TokenType == htText && inRow) {
                if (cell >= 2 && !line.isEmpty() && !t.TokenString.isEmpty())
                    line += cell == 2 ? QStringLiteral(" ") : QStringLiteral(" / ");
                line += t.TokenString;
            }
        }
    } else {
        // For other tags each piece of text becomes its own line, with a dash in front for "ul".
        const bool bullets = sameName(tag, QStringLiteral("ul"));
        for (const THTMLToken &t : tokens) {
            if (t.TokenType == htText)
                list.Add((bullets ? QStringLiteral("- ") : QString()) + cleanLine(t.TokenString));
        }
    }
    // Lines are added to what the list already holds, so pass an empty list if the answer is to
    // tell whether this element gave any.
    return list.Count() > 0;
}

QString HTMLCommentText(const QString &comment)
{
    const QString s = comment.trimmed();
    // Takes off 4 characters in front and 3 behind, so the argument must be a whole comment: "<!--
    // a -->" has 10 characters, and the 3 left are trimmed to "a".
    return s.mid(4, s.size() - 7).trimmed();
}

const TEncoding *DetectMetaCharset(const QString &text)
{
    // Only the first 4096 characters are searched. Passing ANSI with detectCharset off keeps
    // HTMLTokenize from calling this function again.
    const THTMLTokens tokens = HTMLTokenize(text.left(4096), false, false, false, false, TEncoding::ANSI());
    for (const THTMLToken &t : tokens) {
        if (t.TokenType != htTag || !sameName(tagName(t.TokenString), QStringLiteral("meta")))
            continue;
        // Both <meta charset="x"> and content="text/html; charset=x" name it
        // after the word charset and "=".
        const QString inner = tagInner(t.TokenString);
        const QString lower = inner.toLower();
        for (qsizetype at = lower.indexOf(QLatin1String("charset")); at >= 0;
             at = lower.indexOf(QLatin1String("charset"), at + 1)) {
            if (at > 0) {
                const QChar before = lower.at(at - 1);
                // The word must start the text or follow a blank, a quote or a semicolon, which
                // rules out names such as "accept-charset".
                if (before.unicode() > 32 && before != u'"' && before != u'\'' && before != u';')
                    continue;
            }
            qsizetype p = at + 7;
            while (p < inner.size() && inner.at(p).unicode() <= 32)
                ++p;
            if (p >= inner.size() || inner.at(p) != u'=')
                continue;
            ++p;
            while (p < inner.size() && inner.at(p).unicode() <= 32)
                ++p;
            if (p < inner.size() && (inner.at(p) == u'"' || inner.at(p) == u'\''))
                ++p;
            // In content="text/html; charset=iso-8859-1" the name starts after "=" and ends before
            // the closing quote. The first name that is not empty decides the result.
            const qsizetype start = p;
            while (p < inner.size() && inner.at(p).unicode() > 32 && inner.at(p) != u'"'
                   && inner.at(p) != u'\'' && inner.at(p) != u';' && inner.at(p) != u'/')
                ++p;
            QString name = inner.mid(start, p - start);
            if (!name.isEmpty())
                return EncodingFromName(name);
        }
    }
    // Null tells that no charset was named; HTMLTokenize then uses UTF-8.
    return nullptr;
}

} // namespace tabulix
