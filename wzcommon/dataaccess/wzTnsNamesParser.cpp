/*
 * Splits the text of a names file into tokens and picks the alias names out of them. The parser
 * reads its stream through one buffer that always ends in a zero byte; NextToken skips blanks,
 * refills the buffer when it meets that zero, and marks the token's start and end. TokenString and
 * the other token queries read those marks, so they describe the current token until NextToken is
 * called again. TnsNamesTokenize turns a whole text into a token list, and GetTnsNames finds the
 * aliases in that list by counting parentheses.
 */
#include "wzcommon/dataaccess/wzTnsNamesParser.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/Utf8.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

#include <cstring>

namespace tabulix {

namespace {

// The allocation is one byte larger, which leaves room for the closing zero when a full buffer
// ends exactly in a line feed.
constexpr qsizetype kBufSize = 4096;

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// Length of the UTF-8 sequence at p when it encodes a letter (start) or an
// identifier part (start or part); 0 otherwise.
int utf8IdentLength(const char *p, bool start)
{
    // At most one sequence's bytes: the terminating zero ends a cut one.
    int n = 0;
    const char32_t cp = DecodeUtf8Char(p, 4, &n);
    // One-byte characters are left to isIdentStart and isDigit; here only longer sequences count.
    if (n < 2)
        return 0;
    switch (QChar::category(cp)) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Uppercase:
    case QChar::Number_Letter:
        return n;
    case QChar::Other_Format:
    // Marks, digits and connectors may continue an identifier but not begin one.
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_NonSpacing:
    case QChar::Number_DecimalDigit:
    case QChar::Punctuation_Connector:
        return start ? 0 : n;
    default:
        return 0;
    }
}

} // namespace

TwzTnsNamesParser::TwzTnsNamesParser(QIODevice &stream)
    : m_stream(&stream)
    , m_buffer(std::make_unique<char[]>(kBufSize + 1))
{
    m_buffer[0] = 0;
    readBuffer();
    int preamble = 0;
    // Needs the first bytes in the buffer, hence the fill above. The mark is stepped over so that
    // it does not become part of the first token. The parser works on bytes and accepts no
    // encoding but ANSI and UTF-8.
    const TEncoding *bom = TEncoding::DetectBOM(QByteArray::fromRawData(m_buffer.get(), m_sourceEnd), &preamble);
    if (!bom) {
        m_encoding = TEncoding::ANSI();
    } else if (bom == TEncoding::UTF8()) {
        m_encoding = bom;
        m_sourcePtr += preamble;
        m_tokenPtr = m_stringPtr = m_sourcePtr;
    } else {
        ErrorStr(QStringLiteral("ANSI or UTF8 encoding expected"));
    }
}

// The buffer has read ahead of the parser, so the stream is set back to the start of the current
// token. A sequential device cannot seek and is left where it is.
TwzTnsNamesParser::~TwzTnsNamesParser()
{
    if (m_bufPtr > 0 && m_stream->isOpen() && !m_stream->isSequential())
        m_stream->seek(m_origin + m_tokenPtr);
}

// Moves the unread rest to the start and fills the buffer; a full buffer is
// cut after its last line feed so that no token is split between fills.
void TwzTnsNamesParser::readBuffer()
{
    char *buf = m_buffer.get();
    m_origin += m_sourcePtr;
    // Puts back the byte that the closing zero replaced. This must come before the move, or the
    // zero would be carried into the text and end it early.
    buf[m_sourceEnd] = m_saveChar;
    const qsizetype count = m_bufPtr - m_sourcePtr;
    if (count > 0 && m_sourcePtr > 0)
        std::memmove(buf, buf + m_sourcePtr, size_t(count));
    m_bufPtr = count;
    const qint64 n = m_stream->read(buf + m_bufPtr, kBufSize - m_bufPtr);
    if (n > 0)
        m_bufPtr += n;
    m_sourcePtr = m_tokenPtr = m_stringPtr = 0;
    m_sourceEnd = m_bufPtr;
    // With 4096 bytes read and the last line feed at index 4000, the usable part ends at 4001 and
    // the other 95 bytes wait for the next fill. A full buffer without any line feed raises an
    // error.
    if (m_sourceEnd == kBufSize) {
        qsizetype p = m_sourceEnd - 1;
        while (p >= 0 && buf[p] != '\n')
            --p;
        if (p < 0)
            ErrorStr(QStringLiteral("Line too long"));
        m_sourceEnd = p + 1;
    }
    // The zero lets the scanning loops stop without checking a length; the byte under it is kept
    // for the next fill.
    m_saveChar = buf[m_sourceEnd];
    buf[m_sourceEnd] = 0;
}

void TwzTnsNamesParser::skipBlanks()
{
    const char *buf = m_buffer.get();
    QByteArray skipped;
    qsizetype start = m_sourcePtr;
    for (;;) {
        const auto c = static_cast<unsigned char>(m_buffer[m_sourcePtr]);
        if (c == 0) {
            // Saved before the refill, which overwrites these bytes.
            skipped.append(buf + start, m_sourcePtr - start);
            readBuffer();
            start = m_sourcePtr;
            // Still zero after a refill means the end of the text. A zero byte in the data has the
            // same effect, since the refill moves it to the front.
            if (m_buffer[m_sourcePtr] == 0)
                break;
            continue;
        }
        if (c > 32)
            break;
        if (c == '\n')
            ++m_sourceLine;
        ++m_sourcePtr;
    }
    skipped.append(buf + start, m_sourcePtr - start);
    // Only bytes from 1 to 32 get here, so Latin-1 is enough in either encoding.
    m_blanks = QString::fromLatin1(skipped);
}

char16_t TwzTnsNamesParser::NextToken()
{
    skipBlanks();
    const char *buf = m_buffer.get();
    qsizetype p = m_sourcePtr;
    m_tokenPtr = p;
    const bool utf8 = m_encoding == TEncoding::UTF8();
    const char c = buf[p];
    char16_t kind;
    int len = 0;
    // `len` stays 0 when an ASCII character opens the identifier, which then advances by one byte.
    if (isIdentStart(c) || (utf8 && (len = utf8IdentLength(buf + p, true)) > 0)) {
        p += len > 0 ? len : 1;
        for (;;) {
            if (isIdentStart(buf[p]) || isDigit(buf[p]))
                ++p;
            else if (utf8 && (len = utf8IdentLength(buf + p, false)) > 0)
                p += len;
            else
                break;
        }
        kind = tnsSymbol;
    } else if (c == '\'') {
        // Doubled quotes stand for one; adjacent quoted parts join. An
        // unterminated part ends at the line's end.
        while (buf[p] == '\'') {
            ++p;
            for (;;) {
                const char d = buf[p];
                if (d == 0 || d == '\r' || d == '\n')
                    break;
                ++p;
                if (d == '\'') {
                    if (buf[p] != '\'')
                        break;
                    ++p;
                }
            }
        }
        kind = tnsString;
    } else if (c == '"') {
        ++p;
        while (buf[p] != 0 && buf[p] != '"')
            ++p;
        if (buf[p] == '"')
            ++p;
        kind = tnsString;
    } else if (isDigit(c)) {
        // "1521" is an integer. Signs, dots and exponents are taken in any order, so "1.2.3" is a
        // single float token, and "12ab" gives the integer 12 followed by the symbol ab.
        ++p;
        while (isDigit(buf[p]))
            ++p;
        kind = tnsInteger;
        m_floatType = 0;
        for (;;) {
            const char d = buf[p];
            if (d == '+' || d == '-' || d == '.' || isDigit(d) || d == 'E' || d == 'e') {
                ++p;
                kind = tnsFloat;
            } else {
                break;
            }
        }
        const char t = buf[p];
        // A type letter directly after the number belongs to the token and makes it a float: "12f"
        // sets m_floatType to F, and TokenString removes the letter again.
        if (t == 'c' || t == 'C' || t == 'd' || t == 'D' || t == 'f' || t == 'F' || t == 's' || t == 'S') {
            m_floatType = char16_t(QChar::toUpper(char16_t(t)));
            ++p;
            kind = tnsFloat;
        }
    } else if (c == '#') {
        while (buf[p] != 0 && buf[p] != '\r' && buf[p] != '\n')
            ++p;
        kind = tnsComment;
    } else if (c == 0) {
        kind = tnsEndOfText;
    } else {
        ++p;
        // Any other byte is its own token kind, which is why callers can compare with u'(' or
        // u'='. The cast to unsigned keeps bytes above 127 from being sign-extended.
        kind = char16_t(static_cast<unsigned char>(c));
    }
    m_sourcePtr = m_stringPtr = p;
    m_token = kind;
    return kind;
}

// Gives the token as written, with its quotes or its "#". The bytes are read from the buffer, so
// ask before the next NextToken.
QString TwzTnsNamesParser::TokenString() const
{
    const QByteArray bytes = QByteArray::fromRawData(m_buffer.get() + m_tokenPtr, m_stringPtr - m_tokenPtr);
    QString text = m_encoding->GetString(bytes);
    if (m_token == tnsFloat && m_floatType != 0)
        text.chop(1);
    return text;
}

QString TwzTnsNamesParser::TokenWideString() const
{
    return m_token == tnsString ? TokenString() : m_wideStr;
}

bool TwzTnsNamesParser::TokenSymbolIs(const QString &s) const
{
    return m_token == tnsSymbol && TokenString().compare(s, Qt::CaseInsensitive) == 0;
}

qint64 TwzTnsNamesParser::TokenInt() const
{
    bool ok = false;
    // A number too large for 64 bits fails here just as "1.5" does, and raises.
    const qint64 v = TokenString().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(TokenString()));
    return v;
}

double TwzTnsNamesParser::TokenFloat() const
{
    return StrToFloat(TokenString());
}

// Counted from zero and in bytes, so a UTF-8 letter before the token counts more than once.
int TwzTnsNamesParser::LinePos() const
{
    qsizetype p = m_tokenPtr;
    while (p > 0 && m_buffer[p - 1] != '\n')
        --p;
    return int(m_tokenPtr - p);
}

void TwzTnsNamesParser::CheckToken(char16_t kind)
{
    if (m_token == kind)
        return;
    switch (kind) {
    // The cases need no break, because Error always throws.
    case tnsSymbol:
        Error(QStringLiteral("Identifier expected"));
    case tnsString:
    case 5:
        Error(QStringLiteral("String expected"));
    case tnsInteger:
    case tnsFloat:
        Error(QStringLiteral("Number expected"));
    default:
        ErrorFmt(QStringLiteral("''%s'' expected"), QString(QChar(kind)));
    }
}

void TwzTnsNamesParser::CheckTokenSymbol(const QString &s)
{
    if (!TokenSymbolIs(s))
        ErrorFmt(QStringLiteral("%s expected"), s);
}

void TwzTnsNamesParser::Error(const QString &ident) { ErrorStr(ident); }

void TwzTnsNamesParser::ErrorFmt(const QString &ident, const QString &arg)
{
    QString text = ident;
    // The quoted form goes first, as replacing "%s" would destroy its pattern. For "=" the message
    // becomes '=' expected.
    text.replace(QLatin1String("''%s''"), QLatin1Char('\'') + arg + QLatin1Char('\''));
    text.replace(QLatin1String("%s"), arg);
    ErrorStr(text);
}

void TwzTnsNamesParser::ErrorStr(const QString &message) { throw EParserError(message, m_sourceLine); }

// ---------------------------------------------------------------------------

void TnsNamesTokenize(const QString &text, bool includeBlanks, bool includeComments,
                      TTnsNamesTokens &tokens)
{
    // One byte per character in the ANSI page when that keeps the text;
    // otherwise UTF-8 with its mark, so that names in other scripts survive.
    const TEncoding *enc = ChooseTextEncoding(text) ? TEncoding::UTF8() : TEncoding::ANSI();
    // With the mark in front, the parser switches to UTF-8 and accepts letters of other scripts in
    // names.
    QByteArray bytes = enc->GetPreamble() + enc->GetBytes(text);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    try {
        TwzTnsNamesParser parser(stream);
        // Adds the current token to the list. A skipped comment takes the blanks before it along.
        auto append = [&] {
            if (parser.Token() == tnsComment && !includeComments)
                return;
            tokens.append({parser.TokenString(), parser.Token(),
                           includeBlanks ? parser.TokenBlanks() : QString()});
        };
        append();
        // The end token is not added, so blanks after the last token are lost. The caller's list
        // is not cleared.
        while (parser.NextToken() != tnsEndOfText)
            append();
    } catch (const Exception &) {
        // A malformed file gives the tokens read before the fault.
    }
}

void TnsNamesTokenizeFile(const QString &fileName, bool includeBlanks, bool includeComments,
                          TTnsNamesTokens &tokens, const TEncoding *&encoding)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    int preamble = 0;
    const TEncoding *bom = TEncoding::DetectBOM(bytes.left(20), &preamble);
    // Any marked encoding is accepted here, because TnsNamesTokenize encodes the decoded text
    // again before the parser sees it.
    if (bom) {
        encoding = bom;
    } else {
        QStringDecoder probe(QStringDecoder::Utf8);
        const QString decoded = probe.decode(bytes); // decoding is lazy until converted
        // One invalid sequence is enough to choose ANSI; plain ASCII passes as UTF-8.
        encoding = probe.hasError() ? TEncoding::ANSI() : TEncoding::UTF8();
    }
    TnsNamesTokenize(encoding->GetString(bytes.mid(preamble)), includeBlanks, includeComments, tokens);
}

void GetTnsNames(const QString &fileName, TTnsNames &names)
{
    TTnsNamesTokens tokens;
    const TEncoding *encoding = nullptr;
    TnsNamesTokenizeFile(fileName, false, false, tokens, encoding);
    int depth = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const char16_t kind = tokens[i].TokenType;
        if (kind == u'(')
            ++depth;
        else if (kind == u')')
            --depth;
        // A closing parenthesis without an opening one ends the scan; the names found so far stay.
        if (depth < 0)
            break;
        // In "sales.world = (DESCRIPTION = (" the first "(" raises the depth to 1 with "=" and
        // "world" before it, which marks an alias. The second "(" is at depth 2 and gives none.
        if (depth == 1 && i >= 2 && tokens[i - 1].TokenType == u'=' && tokens[i - 2].TokenType == tnsSymbol) {
            // NAME.DOMAIN is one alias: gather the dotted parts before "=".
            qsizetype first = i - 2;
            // Steps back two tokens at a time, from "world" over "." to "sales". The check on
            // `first` keeps both lookups inside the list.
            while (first >= 2 && tokens[first - 1].TokenType == u'.'
                   && (tokens[first - 2].TokenType == tnsSymbol || tokens[first - 2].TokenType == tnsInteger))
                first -= 2;
            QString name;
            for (qsizetype k = first; k <= i - 2; ++k)
                name += tokens[k].TokenString;
            TTnsName entry;
            entry.Name = name;
            names.append(entry);
        }
    }
}

} // namespace tabulix
