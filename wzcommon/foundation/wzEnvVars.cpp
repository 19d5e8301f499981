/*
 * Splits text into tokens and uses them to find and replace environment variable references.
 * TwzVarParser loads the rest of a stream into memory and steps through it; m_tokenPtr marks the
 * start of the current token and m_sourcePtr the byte after it. TokenizeVars runs it over a
 * string, CountVarReferences looks for $(NAME) in the resulting tokens, and ExpandVariables fills
 * such references from the environment block before it handles percent references.
 */
#include "wzcommon/foundation/wzEnvVars.h"

#include "platform/rtl/CharClass.h"
#include "platform/os/Environment.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Utf8.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QBuffer>
#include <QChar>
#include <QIODevice>

namespace tabulix {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isAsciiIdentChar(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

// TokenizeVars puts this before UTF-8 text; without it the parser's constructor would settle on
// ANSI.
const QByteArray utf8Bom("\xEF\xBB\xBF", 3);

} // namespace

// Reads from the stream's current position; m_origin turns offsets in m_data back into stream
// positions. The first token is read here, so Token() is valid without a call to NextToken.
TwzVarParser::TwzVarParser(QIODevice *stream)
    : m_stream(stream)
{
    if (m_stream) {
        m_origin = m_stream->pos();
        m_data = m_stream->readAll();
    }
    int bomLength = 0;
    const TEncoding *bom = TEncoding::DetectBOM(m_data, &bomLength);
    if (bom && bom != TEncoding::UTF8()) {
        m_encoding = TEncoding::ANSI();
        Error(QStringLiteral("ANSI or UTF8 encoding expected"));
    }
    m_encoding = bom ? bom : TEncoding::ANSI();
    m_sourcePtr = bomLength;
    m_tokenPtr = bomLength;
    m_lineStart = bomLength;
    NextToken();
}

// Puts the stream back at the start of the current token, so a later reader sees that token again:
// origin 10 and m_tokenPtr 4 give 14. The stream has to outlive the parser.
TwzVarParser::~TwzVarParser()
{
    if (m_stream && !m_stream->isSequential())
        m_stream->seek(m_origin + m_tokenPtr);
}

bool TwzVarParser::isUtf8() const
{
    return m_encoding == TEncoding::UTF8();
}

// The code point of the UTF-8 sequence at pos and its length in bytes.
char32_t TwzVarParser::decodeAt(qsizetype pos, int *length) const
{
    const char32_t cp = DecodeUtf8Char(m_data.constData() + pos, m_data.size() - pos, length);
    if (*length == 0)
        throw EAssertionFailed(QStringLiteral("Invalid UTF8 Character"));
    return cp;
}

void TwzVarParser::skipBlanks()
{
    const qsizetype start = m_sourcePtr;
    // Where char is signed, the cast keeps bytes from 0x80 up from turning negative and passing as
    // blanks.
    while (m_sourcePtr < m_data.size() && quint8(m_data.at(m_sourcePtr)) <= 32) {
        if (m_data.at(m_sourcePtr) == '\n') {
            ++m_sourceLine;
            m_lineStart = m_sourcePtr + 1;
        }
        ++m_sourcePtr;
    }
    m_blanks = QString::fromLatin1(m_data.mid(start, m_sourcePtr - start));
}

char32_t TwzVarParser::NextToken()
{
    skipBlanks();
    m_tokenPtr = m_sourcePtr;
    m_floatType = 0;
    qsizetype p = m_sourcePtr;
    const qsizetype end = m_data.size();
    if (p >= end) {
        m_token = toEOF;
        return m_token;
    }
    const char c = m_data.at(p);
    if (isAsciiLetter(c) || (isUtf8() && quint8(c) >= 0x80)) {
        bool identifier = isAsciiLetter(c);
        int length = 1;
        char32_t symbol = quint8(c);
        if (!identifier) {
            symbol = decodeAt(p, &length);
            identifier = IsUnicodeIdentifierStart(symbol);
        }
        p += length;
        if (identifier) {
            while (p < end) {
                const char d = m_data.at(p);
                if (isAsciiIdentChar(d)) {
                    ++p;
                } else if (isUtf8() && quint8(d) >= 0x80) {
                    int n = 1;
                    if (!IsUnicodeIdentifierPart(decodeAt(p, &n)))
                        break;
                    p += n;
                } else {
                    break;
                }
            }
            m_token = toSymbol;
        } else {
            m_token = symbol;
        }
    } else if (c >= '0' && c <= '9') {
        // A leading sign is a token of its own: -5 gives - and then 5. After the first digit,
        // signs, points and exponent letters are collected in any order; TokenFloat later rejects
        // text such as 1-2.
        m_token = toInteger;
        ++p;
        while (p < end) {
            const char d = m_data.at(p);
            if (d >= '0' && d <= '9') {
                ++p;
            } else if (d == '+' || d == '-' || d == '.' || d == 'E' || d == 'e') {
                m_token = toFloat;
                ++p;
            } else {
                break;
            }
        }
        if (p < end) {
            const char s = m_data.at(p);
            // A type letter ends the number: 5c becomes toFloat with m_floatType c, and
            // TokenString returns 5.
            if (QByteArrayView("cCdDsSfF").contains(s)) {
                m_token = toFloat;
                m_floatType = s;
                ++p;
            }
        }
    } else {
        // Only the token code changes. TokenString still returns &, so CountVarReferences, which
        // compares text, does not count &(A).
        m_token = c == '&' ? U'$' : char32_t(quint8(c));
        ++p;
    }
    m_sourcePtr = p;
    return m_token;
}

QString TwzVarParser::TokenString() const
{
    qsizetype length = m_sourcePtr - m_tokenPtr;
    if (m_token == toFloat && m_floatType != 0)
        --length;
    return m_encoding->GetString(m_data.mid(m_tokenPtr, length));
}

qint64 TwzVarParser::TokenInt() const
{
    bool ok = false;
    const qint64 value = TokenString().toLongLong(&ok);
    if (!ok)
        Error(QStringLiteral("Number expected"));
    return value;
}

double TwzVarParser::TokenFloat() const
{
    bool ok = false;
    const double value = TokenString().toDouble(&ok);
    if (!ok)
        Error(QStringLiteral("Number expected"));
    return value;
}

QString TwzVarParser::TokenWideString() const
{
    // Quotes make no string tokens here, so the wide form is the token itself.
    return TokenString();
}

bool TwzVarParser::TokenSymbolIs(const QString &s) const
{
    return m_token == toSymbol && TokenString().compare(s, Qt::CaseInsensitive) == 0;
}

// Widens the current token over dotted parts while m_tokenPtr stays, so TokenString then gives
// Form1.Edit1 in one piece. Each part must follow its dot directly and start with an ASCII letter
// or underscore.
QString TwzVarParser::TokenComponentIdent()
{
    CheckToken(toSymbol);
    qsizetype p = m_sourcePtr;
    while (p < m_data.size() && m_data.at(p) == '.') {
        ++p;
        if (p >= m_data.size() || !isAsciiLetter(m_data.at(p)))
            Error(QStringLiteral("Identifier expected"));
        while (p < m_data.size() && isAsciiIdentChar(m_data.at(p)))
            ++p;
    }
    m_sourcePtr = p;
    return TokenString();
}

void TwzVarParser::CheckToken(char32_t token) const
{
    if (m_token == token)
        return;
    switch (token) {
    case toSymbol:
        Error(QStringLiteral("Identifier expected"));
    case toInteger:
    case toFloat:
        Error(QStringLiteral("Number expected"));
    default:
        ErrorFmt(QStringLiteral("''%s'' expected"), QString::fromUcs4(&token, 1));
    }
}

void TwzVarParser::CheckTokenSymbol(const QString &s) const
{
    if (!TokenSymbolIs(s))
        ErrorFmt(QStringLiteral("%s expected"), s);
}

qint64 TwzVarParser::SourcePos() const
{
    return m_origin + m_tokenPtr;
}

int TwzVarParser::LinePos() const
{
    return int(m_tokenPtr - m_lineStart);
}

// Expects the digits right after the current token and finishes with } as the current token. Each
// unbroken run is written at once, so earlier runs are already in the stream if an error follows.
void TwzVarParser::HexToBinary(QIODevice &stream)
{
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    skipBlanks();
    // The end of the data enters the loop too, so a missing } raises the error below.
    while (m_sourcePtr >= m_data.size() || m_data.at(m_sourcePtr) != '}') {
        QByteArray bytes;
        qsizetype p = m_sourcePtr;
        while (p + 1 < m_data.size()) {
            const int hi = hexValue(m_data.at(p));
            const int lo = hexValue(m_data.at(p + 1));
            if (hi < 0 || lo < 0)
                break;
            bytes.append(char(hi * 16 + lo));
            p += 2;
        }
        // Reached when no full pair could be read, as at the odd 6 in 4A6.
        if (bytes.isEmpty())
            Error(QStringLiteral("Invalid binary value"));
        stream.write(bytes);
        m_sourcePtr = p;
        skipBlanks();
    }
    NextToken();
}

void TwzVarParser::Error(const QString &message) const
{
    ErrorStr(message);
}

void TwzVarParser::ErrorFmt(const QString &format, const QString &argument) const
{
    QString message = format;
    message.replace(QStringLiteral("%s"), argument);
    ErrorStr(message);
}

void TwzVarParser::ErrorStr(const QString &message) const
{
    throw EParserError(message, m_sourceLine);
}

QString ReadEnvironmentVariable(const QString &name)
{
    return environmentVariable(name);
}

int ReadEnvironmentBlock(TStrings &list)
{
    list.Clear();
    const QStringList block = environmentBlock();
    if (block.isEmpty())
        return 0;
    // The block's length counts each entry with the NUL that ends it.
    qsizetype length = 0;
    list.BeginUpdate();
    for (const QString &entry : block) {
        list.Add(entry);
        length += entry.size() + 1;
    }
    list.EndUpdate();
    // One more for the NUL that closes the block: A=1 and B=22 give 4 + 5 + 1 = 10.
    return int(length + 1);
}

TVarTokens TokenizeVars(const QString &text, bool keepBlanks, int maxTokens,
                        const TEncoding *encoding)
{
    const TEncoding *chosen = encoding ? encoding : ChooseTextEncoding(text);
    QByteArray bytes;
    // The parser accepts only ANSI and UTF-8, so text for another encoding, UTF-16 included, goes
    // in as UTF-8.
    if (chosen && chosen != TEncoding::ANSI() && chosen != TEncoding::ASCII())
        bytes = utf8Bom + text.toUtf8();
    else
        bytes = TEncoding::ANSI()->GetBytes(text);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TVarTokens tokens;
    // Declared after the buffer so that it is destroyed first: its destructor still seeks in the
    // buffer.
    TwzVarParser parser(&buffer);
    while (parser.Token() != toEOF) {
        TVarToken token;
        token.TokenString = parser.TokenString();
        if (keepBlanks)
            token.BlanksBeforeToken = parser.TokenBlanks();
        token.TokenType = parser.Token();
        tokens.append(token);
        if (maxTokens > 0 && tokens.size() >= maxTokens)
            break;
        parser.NextToken();
    }
    return tokens;
}

int CountVarReferences(const QString &text)
{
    const TVarTokens tokens = TokenizeVars(text, true, 0, nullptr);
    int count = 0;
    // A reference takes four tokens, $ ( NAME ), so the first possible closing one has index 3.
    // The kept blanks serve to turn down $( A).
    for (qsizetype i = 3; i < tokens.size(); ++i) {
        const TVarToken &close = tokens.at(i);
        const TVarToken &name = tokens.at(i - 1);
        if (close.TokenString == QLatin1String(")") && close.BlanksBeforeToken.isEmpty()
            && name.TokenType == toSymbol && name.BlanksBeforeToken.isEmpty()
            && tokens.at(i - 2).TokenString == QLatin1String("(")
            && tokens.at(i - 3).TokenString == QLatin1String("$"))
            ++count;
    }
    return count;
}

QString ExpandVariables(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString result = text;
    if (CountVarReferences(text) > 0) {
        for (const QString &entry : environmentBlock()) {
            // Searching from index 1 leaves a leading = in the name, as in the =C: entries of
            // Windows.
            const qsizetype eq = entry.indexOf(QLatin1Char('='), 1);
            if (eq <= 0)
                continue;
            // Letter case must match, and names the block lacks stay as written. References inside
            // an inserted value are replaced only by this entry's successors in the block.
            result.replace(QLatin1String("$(") + entry.left(eq) + QLatin1Char(')'), entry.mid(eq + 1),
                           Qt::CaseSensitive);
        }
    }
    return expandPercentReferences(result);
}

} // namespace tabulix
