/*
 * Cuts Pascal-like text and form descriptions into tokens, and builds text tools on top of them.
 * The parser reads bytes through one buffer that is closed by a zero byte; NextToken skips blanks,
 * refills when it meets that zero, and leaves the token between m_tokenPtr and m_sourcePtr, from
 * where the Token methods decode it on request. So a token has to be read before the next one is
 * fetched. The free functions encode a QString to bytes, collect all tokens with their blanks and
 * byte offsets, and then split, count, cut or rewrite the text from that list.
 */
#include "wzcommon/expressions/wzPascalParser.h"

#include "platform/rtl/CharClass.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Utf8.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace tabulix {

namespace {

// Also bounds the longest line a stream may hold, since a full buffer is cut only after a line
// feed.
constexpr qsizetype kParserBufSize = 16384;

inline bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isHexDigit(char c)
{
    return isDecimalDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline bool isAsciiIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline int hexValue(char c)
{
    if (isDecimalDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return c - 'a' + 10;
}

[[noreturn]] void invalidUtf8() { throw EAssertionFailed(QStringLiteral("Invalid UTF8 Character")); }

bool allAscii(const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) > 127)
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

TwzPascalParser::TwzPascalParser(QIODevice &stream)
    : m_stream(&stream)
{
    qsizetype capacity = kParserBufSize;
    // A short stream gets a buffer one byte larger than what is left of it, so the fill never
    // comes back full and the cut at a line feed is not needed.
    if (!stream.isSequential())
        capacity = std::min<qint64>(kParserBufSize, std::max<qint64>(0, stream.size() - stream.pos()) + 1);
    init(capacity);
}

TwzPascalParser::TwzPascalParser(const QByteArray &bytes)
    : m_memory(bytes)
{
    // Text held in memory is taken whole: a buffer larger than the text
    // never comes back full, so no line of it is too long.
    init(bytes.size() + 1);
}

void TwzPascalParser::init(qsizetype capacity)
{
    m_bufSize = capacity;
    // One byte more than the buffer for the terminating zero.
    m_storage = std::make_unique<char[]>(capacity + 1);
    m_buffer = m_storage.get();
    m_buffer[0] = 0;
    // Has to come before the encoding is chosen, since the byte-order mark is looked for in the
    // bytes just read.
    readBuffer(0);
    int preamble = 0;
    const TEncoding *bom = TEncoding::DetectBOM(QByteArray::fromRawData(m_buffer, m_sourceEnd), &preamble);
    if (!bom) {
        m_encoding = TEncoding::ANSI();
    } else if (bom == TEncoding::UTF8()) {
        m_encoding = bom;
        m_utf8 = true;
        // The mark is stepped over but stays in the buffer, so source offsets count its bytes too.
        m_sourcePtr += preamble;
    } else {
        ErrorStr(QStringLiteral("ANSI or UTF8 encoding expected"));
    }
    NextToken();
}

TwzPascalParser::~TwzPascalParser()
{
    // The stream has been read ahead to the end of the buffer; going back by the bytes from the
    // current token on leaves it at that token. A sequential stream cannot seek and stays where it
    // is.
    if (m_stream && m_bufPtr > 0 && m_stream->isOpen() && !m_stream->isSequential())
        m_stream->seek(m_stream->pos() - (m_bufPtr - m_tokenPtr));
}

qint64 TwzPascalParser::readSource(char *dst, qint64 max)
{
    if (max <= 0)
        return 0;
    if (m_stream) {
        const qint64 n = m_stream->read(dst, max);
        // A read error counts as the end of the text.
        return n < 0 ? 0 : n;
    }
    const qint64 n = std::min<qint64>(max, m_memory.size() - m_memoryPos);
    std::memcpy(dst, m_memory.constData() + m_memoryPos, size_t(n));
    m_memoryPos += n;
    return n;
}

// Moves the unread bytes from `keepFrom` on to the start of the buffer and
// fills the rest from the source. A full buffer is cut after its last line
// feed so that no line is split between two fills.
void TwzPascalParser::readBuffer(qsizetype keepFrom)
{
    m_origin += keepFrom;
    // The terminating zero stands on top of a real byte when the last fill was cut, so that byte
    // goes back before anything is moved.
    m_buffer[m_sourceEnd] = m_saveChar;
    // Covers the bytes held back behind the last cut as well. If 16384 bytes were read and the
    // last line feed was at 16000, the cut is at 16001, and keeping from there moves 383 bytes to
    // the front.
    const qsizetype count = m_bufPtr - keepFrom;
    if (count > 0 && keepFrom > 0)
        std::memmove(m_buffer, m_buffer + keepFrom, size_t(count));
    m_sourcePtr -= keepFrom;
    // When blanks are skipped over a refill the old token is dropped, and its start would fall
    // before the buffer.
    m_tokenPtr = std::max<qsizetype>(0, m_tokenPtr - keepFrom);
    m_bufPtr = count;
    m_bufPtr += readSource(m_buffer + m_bufPtr, m_bufSize - m_bufPtr);
    m_sourceEnd = m_bufPtr;
    if (m_sourceEnd == m_bufSize) {
        qsizetype p = m_sourceEnd - 1;
        while (p >= 0 && m_buffer[p] != '\n')
            --p;
        m_sourceEnd = p + 1;
        // No line feed lies beyond the reading position, so the refill gained nothing; going on
        // would look like the end of the text.
        if (m_sourceEnd <= m_sourcePtr)
            ErrorStr(QStringLiteral("Line too long"));
    }
    // With a line feed as the very last byte this index equals the buffer size, which is what the
    // extra byte of storage is for.
    m_saveChar = m_buffer[m_sourceEnd];
    m_buffer[m_sourceEnd] = 0;
}

void TwzPascalParser::skipBlanks()
{
    // Bytes up to 32 are blanks. They are gathered in m_blanks so that callers can join the tokens
    // back to the source text.
    QByteArray carried; // blanks read before a refill
    qsizetype start = m_sourcePtr;
    for (;;) {
        const auto c = static_cast<unsigned char>(m_buffer[m_sourcePtr]);
        if (c == 0) {
            carried.append(m_buffer + start, m_sourcePtr - start);
            readBuffer(m_sourcePtr);
            start = m_sourcePtr;
            // Still a zero after a refill: the text is over. A zero byte inside the text ends it
            // in the same way.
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
    const qsizetype n = m_sourcePtr - start;
    // Latin-1 will do in either encoding, because blanks are all below 33.
    if (carried.isEmpty())
        m_blanks = n ? QString::fromLatin1(m_buffer + start, n) : QString();
    else
        m_blanks = QString::fromLatin1(carried + QByteArray(m_buffer + start, n));
}

TwzPascalParser::CharClass TwzPascalParser::classAt(qsizetype pos, int *length) const
{
    // ASCII digits come back as ccOther, so loops over identifiers test for digits first. In ANSI
    // text the bytes from 128 up are ccOther too and become one-byte tokens.
    const auto c = static_cast<unsigned char>(m_buffer[pos]);
    *length = 1;
    if (c < 128 || !m_utf8)
        return isAsciiIdentStart(char(c)) ? ccIdentStart : ccOther;
    // At most one sequence's bytes: the terminating zero ends a cut one.
    int n = 0;
    const char32_t cp = DecodeUtf8Char(m_buffer + pos, 4, &n);
    if (n == 0)
        invalidUtf8();
    *length = n;
    if (IsUnicodeIdentifierStart(cp))
        return ccIdentStart;
    return IsUnicodeIdentifierPart(cp) ? ccIdentPart : ccOther;
}

char16_t TwzPascalParser::NextToken()
{
    // Each call starts where the last token ended and sets the kind and both ends of the new one.
    // At the end of the text nothing moves, so further calls return ptEndOfText again.
    skipBlanks();
    qsizetype p = m_sourcePtr;
    m_tokenPtr = p;
    m_wideStr.clear();
    m_wideOk = true;
    const char c = m_buffer[p];
    const auto uc = static_cast<unsigned char>(c);
    char16_t kind;
    int len = 1;
    const CharClass cls = (uc >= 128 || isAsciiIdentStart(c)) ? classAt(p, &len) : ccOther;
    if (cls == ccIdentStart) {
        p += len;
        for (;;) {
            if (isDecimalDigit(m_buffer[p])) {
                ++p;
                continue;
            }
            if (classAt(p, &len) == ccOther)
                break;
            p += len;
        }
        kind = ptSymbol;
    } else if (isDecimalDigit(c) || c == '-' || c == '+') {
        // A sign starts a number wherever it stands: "a-1" gives "a" and "-1". A sign with no
        // digits is still a ptInteger, which TokenInt refuses to convert.
        ++p;
        while (isDecimalDigit(m_buffer[p]))
            ++p;
        kind = ptInteger;
        for (;;) {
            const char d = m_buffer[p];
            const char prev = m_buffer[p - 1];
            // A sign belongs to the number only right after an exponent letter, so "1e-5" is one
            // token and "1-5" is two. The form is not checked here: "1.2.3" is one ptFloat, and
            // TokenFloat raises for it.
            if (d == '.' || isDecimalDigit(d) || d == 'E' || d == 'e'
                || ((d == '+' || d == '-') && (prev == 'E' || prev == 'e'))) {
                ++p;
                kind = ptFloat;
            } else {
                break;
            }
        }
        m_floatType = 0;
    } else if (c == '#' || c == '\'') {
        // scanString reads from m_sourcePtr and moves it past the literal, so p is taken back from
        // there.
        m_sourcePtr = p;
        kind = scanString();
        p = m_sourcePtr;
    } else if (c == '$') {
        ++p;
        while (isHexDigit(m_buffer[p]))
            ++p;
        kind = ptInteger;
    } else if (c == '<') {
        ++p;
        if (m_buffer[p] == '=' || m_buffer[p] == '>')
            ++p;
        // The comparison signs are ptSymbol even when one character long, so they are recognised
        // by text with TokenSymbolIs and not by kind.
        kind = ptSymbol;
    } else if (c == '>') {
        ++p;
        if (m_buffer[p] == '=')
            ++p;
        kind = ptSymbol;
    } else if (c == '\\') {
        // Only these three pairs form an escape; UnescapeLineBreaks relies on the token being
        // exactly two characters long.
        const char e = m_buffer[p + 1];
        if (e == 'n' || e == 'r' || e == 't') {
            p += 2;
            kind = ptEscape;
        } else {
            ++p;
            kind = ptSymbol;
        }
    } else if (c == 0) {
        kind = ptEndOfText;
    } else if (c == '{') {
        ++p;
        for (;;) {
            const char d = m_buffer[p];
            if (d == '}') {
                ++p;
                break;
            }
            if (d == 0) {
                // A zero before the end of this fill is part of the text and closes the comment,
                // as does the end of the text; neither raises an error.
                if (p != m_sourceEnd)
                    break;
                // The comment goes on past this fill: keep it and read on.
                m_sourcePtr = p;
                // Keeps from the token's start, not from p, because TokenString and HexToBinary
                // need the whole comment in the buffer. Both pointers are shifted, so p is read
                // back. A comment that outgrows a stream's buffer ends in "Line too long".
                readBuffer(m_tokenPtr);
                p = m_sourcePtr;
                if (m_buffer[p] == 0)
                    break;
                continue;
            }
            if (d == '\n')
                ++m_sourceLine;
            ++p;
        }
        kind = ptComment;
    } else if (c == '/') {
        if (m_buffer[p + 1] == '/') {
            p += 2;
            // Needs no refill, as a fill does not end in the middle of a line. The line break is
            // left for the next token's blanks, where it is counted.
            while (m_buffer[p] != 0 && m_buffer[p] != '\r' && m_buffer[p] != '\n')
                ++p;
            kind = ptComment;
        } else {
            ++p;
            kind = u'/';
        }
    } else if (uc >= 128 && m_utf8) {
        // The whole character, so that no text is lost; its first UTF-16
        // unit is the kind.
        const QString ch = QString::fromUtf8(m_buffer + p, len);
        p += len;
        kind = ch.isEmpty() ? char16_t(uc) : ch.at(0).unicode();
    } else {
        ++p;
        kind = uc;
    }
    m_sourcePtr = p;
    m_token = kind;
    return kind;
}

// A run of #nnn codes and quoted parts. Kind 2 keeps the literal as
// written; with any code above 127 the kind is 5 and the value is built.
char16_t TwzPascalParser::scanString()
{
    const QString invalid = QStringLiteral("Invalid string constant");
    // The first pass finds the end, checks the codes and sees whether any is above 127; only then
    // does a second pass build the value, so it can run without checks.
    qsizetype p = m_sourcePtr;
    bool wide = false;
    for (;;) {
        const char c = m_buffer[p];
        if (c == '#') {
            ++p;
            char32_t code = 0;
            while (isDecimalDigit(m_buffer[p])) {
                code = code * 10 + char32_t(m_buffer[p] - '0');
                // Checked after each digit, so a long row of digits is refused before the code can
                // overflow.
                if (code > 0x10FFFF)
                    ErrorStr(invalid);
                ++p;
            }
            if (code > 127)
                wide = true;
        } else if (c == '\'') {
            ++p;
            for (;;) {
                const char d = m_buffer[p];
                if (d == 0 || d == '\r' || d == '\n') {
                    m_sourcePtr = p;
                    ErrorStr(invalid);
                }
                if (d == '\'') {
                    // Two quotes in a row stand for one quote and do not close the part.
                    if (m_buffer[p + 1] != '\'')
                        break;
                    ++p;
                }
                ++p;
            }
            ++p;
        } else {
            break;
        }
    }
    const qsizetype end = p;
    if (wide) {
        // Quoted parts are decoded with the text's own encoding, so that
        // non-ASCII characters between quotes keep their meaning.
        QString value;
        QByteArray run;
        p = m_sourcePtr;
        while (p < end) {
            if (m_buffer[p] == '#') {
                ++p;
                char32_t code = 0;
                while (isDecimalDigit(m_buffer[p]))
                    code = code * 10 + char32_t(m_buffer[p++] - '0');
                // A code is taken as one UTF-16 unit, so a pair of surrogates written as
                // #55357#56832 joins into a single character. Larger codes are turned into such a
                // pair by fromUcs4.
                if (code <= 0xFFFF)
                    value.append(QChar(char16_t(code)));
                else
                    value.append(QString::fromUcs4(&code, 1));
            } else {
                ++p;
                run.clear();
                for (;;) {
                    if (m_buffer[p] == '\'') {
                        if (m_buffer[p + 1] != '\'')
                            break;
                        ++p;
                    }
                    run.append(m_buffer[p]);
                    ++p;
                }
                ++p;
                bool ok = true;
                value.append(decodeBytes(run.constData(), run.size(), &ok));
                // Bad UTF-8 between quotes raises nothing here; it is remembered, and
                // TryTokenWideString then returns false.
                m_wideOk = m_wideOk && ok;
            }
        }
        m_wideStr = value;
    }
    m_sourcePtr = end;
    return wide ? ptWideString : ptString;
}

QString TwzPascalParser::decodeBytes(const char *p, qsizetype n, bool *ok) const
{
    *ok = true;
    // ASCII reads the same in both encodings, which spares most tokens the decoder.
    if (allAscii(p, n))
        return QString::fromLatin1(p, n);
    if (m_utf8) {
        // Stateless, so that a sequence cut off at the end counts as an error and is not held back
        // for a next call that never comes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        QString s = decoder(QByteArrayView(p, n));
        *ok = !decoder.hasError();
        return s;
    }
    return m_encoding->GetString(QByteArray::fromRawData(p, n));
}

bool TwzPascalParser::TryTokenString(QString &out) const
{
    bool ok;
    // Decoded from the buffer on each call, hence valid only until the next NextToken.
    out = decodeBytes(m_buffer + m_tokenPtr, m_sourcePtr - m_tokenPtr, &ok);
    return ok;
}

bool TwzPascalParser::TryTokenWideString(QString &out) const
{
    // Only a ptWideString has a built value; a ptString comes back as written, with its quotes.
    if (m_token != ptWideString)
        return TryTokenString(out);
    out = m_wideStr;
    return m_wideOk;
}

QString TwzPascalParser::TokenString() const
{
    QString s;
    if (!TryTokenString(s))
        throw EConvertError(QStringLiteral("Invalid UTF8 Character"));
    return s;
}

QString TwzPascalParser::TokenWideString() const
{
    QString s;
    if (!TryTokenWideString(s))
        throw EConvertError(QStringLiteral("Invalid UTF8 Character"));
    return s;
}

int TwzPascalParser::LinePos() const
{
    // Counted in bytes, back to the last line feed or the start of the buffer.
    qsizetype p = m_tokenPtr;
    while (p > 0 && m_buffer[p - 1] != '\n')
        --p;
    return int(m_tokenPtr - p);
}

bool TwzPascalParser::TokenSymbolIs(const QString &s) const
{
    if (m_token != ptSymbol)
        return false;
    QString text;
    // Text that cannot be decoded matches nothing and raises no error.
    return TryTokenString(text) && text.compare(s, Qt::CaseInsensitive) == 0;
}

QString TwzPascalParser::TokenComponentIdent()
{
    CheckToken(ptSymbol);
    // Lengthens the current token over the ".name" parts that follow without blanks, so on
    // "Form1.Button1" TokenString returns the whole path. Has to be called before the next
    // NextToken.
    qsizetype p = m_sourcePtr;
    int len;
    while (m_buffer[p] == '.') {
        ++p;
        if (classAt(p, &len) != ccIdentStart)
            Error(QStringLiteral("Identifier expected"));
        p += len;
        for (;;) {
            if (isDecimalDigit(m_buffer[p])) {
                ++p;
                continue;
            }
            if (classAt(p, &len) == ccOther)
                break;
            p += len;
        }
    }
    // Moved only after all parts have been read, so on an error the current token is unchanged.
    m_sourcePtr = p;
    return TokenString();
}

qint64 TwzPascalParser::TokenInt() const
{
    const QString text = TokenString();
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(u'$'))
        value = qint64(QStringView(text).mid(1).toULongLong(&ok, 16));
    else
        value = text.toLongLong(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

double TwzPascalParser::TokenFloat() const
{
    // Number tokens are always written with '.', whatever the user's locale.
    const QString text = TokenString();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

void TwzPascalParser::CheckToken(char16_t t) const
{
    // Kinds are compared exactly: a ptWideString does not pass for ptString, nor a ptInteger for
    // ptFloat.
    if (m_token == t)
        return;
    switch (t) {
    case ptSymbol:
        // The cases need no break, because Error does not return.
        Error(QStringLiteral("Identifier expected"));
    case ptString:
    case ptWideString:
        Error(QStringLiteral("String expected"));
    case ptInteger:
    case ptFloat:
        Error(QStringLiteral("Number expected"));
    default:
        ErrorFmt(QStringLiteral("''%s'' expected"), {QString(QChar(t))});
    }
}

void TwzPascalParser::CheckTokenSymbol(const QString &s) const
{
    if (!TokenSymbolIs(s))
        ErrorFmt(QStringLiteral("%s expected"), {s});
}

void TwzPascalParser::Error(const QString &message) const { ErrorStr(message); }

void TwzPascalParser::ErrorFmt(const QString &format, std::initializer_list<QString> args) const
{
    QString message;
    auto arg = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        // Arguments are put in during a single pass, so a "%s" inside an argument stays as it is;
        // so does one that has no argument left.
        if (format.at(i) == u'%' && i + 1 < format.size() && format.at(i + 1) == u's' && arg != args.end()) {
            message += *arg++;
            ++i;
        } else {
            message += format.at(i);
        }
    }
    ErrorStr(message);
}

void TwzPascalParser::ErrorStr(const QString &message) const { throw EParserError(message, m_sourceLine); }

void TwzPascalParser::HexToBinary(QIODevice &stream)
{
    // Binary data stands in braces, which read as a comment: go back inside
    // it and convert its contents.
    if (m_token == ptComment && m_buffer[m_tokenPtr] == '{') {
        // skipBlanks will meet these line feeds a second time, so they are taken off the count
        // first.
        for (qsizetype p = m_tokenPtr; p < m_sourcePtr; ++p)
            if (m_buffer[p] == '\n')
                --m_sourceLine;
        // Possible because NextToken kept the whole comment in the buffer.
        m_sourcePtr = m_tokenPtr + 1;
    }
    skipBlanks();
    char bytes[256];
    while (m_buffer[m_sourcePtr] != '}') {
        qsizetype p = m_sourcePtr;
        int count = 0;
        // Takes whole pairs only, at most 256 bytes at a time: "0AFF" becomes the bytes 10 and
        // 255. Blanks may stand between pairs but not inside one.
        while (count < int(sizeof bytes) && isHexDigit(m_buffer[p]) && isHexDigit(m_buffer[p + 1])) {
            bytes[count++] = char(hexValue(m_buffer[p]) << 4 | hexValue(m_buffer[p + 1]));
            p += 2;
        }
        // Reached by a single digit, by any other character, and by the zero byte when the closing
        // brace is missing, so the loop cannot run on for ever.
        if (count == 0)
            Error(QStringLiteral("Invalid binary value"));
        if (stream.write(bytes, count) != count)
            throw EWriteError(QStringLiteral("Stream write error"));
        m_sourcePtr = p;
        skipBlanks();
    }
    // Steps over the closing brace, so that the current token is the one behind the binary data.
    ++m_sourcePtr;
    NextToken();
}

// ---------------------------------------------------------------------------

namespace {

struct EncodedText {
    QByteArray bytes;
    bool utf8 = false;
};

EncodedText encodeForTokenizer(const QString &text)
{
    const TEncoding *chosen = ChooseTextEncoding(text);
    if (!chosen) // ASCII only: the same bytes in every ANSI page
        return {text.toLatin1(), false};
    if (chosen != TEncoding::ANSI() && chosen != TEncoding::ASCII()) {
        const TEncoding *utf8 = TEncoding::UTF8();
        // The preamble is what makes the parser switch to UTF-8. It also shifts every token
        // position by three bytes, which ByteToCharIndex allows for.
        return {utf8->GetPreamble() + text.toUtf8(), true};
    }
    return {TEncoding::ANSI()->GetBytes(text), false};
}

// Tokenizes `text`. With `literalWide` a wide string keeps its literal as
// written, so that the pieces join back to the source. Returns false when
// the tokenizer stopped on an error before the end of the text.
bool tokenize(const QString &text, const EncodedText &encoded, bool includeBlanks, bool includeComments,
              TPascalTokens &tokens, bool raiseErrors, bool literalWide)
{
    try {
        TwzPascalParser parser(encoded.bytes);
        tokens.reserve(size_t(std::max<qsizetype>(4, text.size() / 4)));
        char16_t kind = parser.Token();
        // The test comes last, so a text that is empty or all blanks yields one ptEndOfText token
        // that carries the blanks. For any other text the blanks after the last token are in no
        // token.
        do {
            if (kind != ptComment || includeComments) {
                TPascalToken token;
                const bool ok = (kind == ptWideString && !literalWide) ? parser.TryTokenWideString(token.TokenString)
                                                                        : parser.TryTokenString(token.TokenString);
                // Tokens read before the failure stay in the list; a token that cannot be decoded
                // returns false even with raiseErrors.
                if (!ok)
                    return false;
                if (includeBlanks)
                    token.BlanksBeforeToken = parser.TokenBlanks();
                token.TokenType = kind;
                token.TokenPos = qint32(parser.SourcePos());
                tokens.push_back(std::move(token));
            }
            kind = parser.NextToken();
        } while (kind != ptEndOfText);
    } catch (const Exception &) {
        if (raiseErrors)
            throw;
        return false;
    }
    return true;
}

// Length of the text the tokens stand for, in characters.
qsizetype joinedLength(const TPascalTokens &tokens)
{
    // Equals the index of the first character not read only if the tokens were collected with
    // blanks, comments and literal wide strings.
    qsizetype n = 0;
    for (const TPascalToken &t : tokens)
        n += t.BlanksBeforeToken.size() + t.TokenString.size();
    return n;
}

// Maps byte offsets of the encoded text to character indexes of the text.
// Queries are expected in ascending order.
class ByteToCharIndex {
public:
    ByteToCharIndex(const QString &text, bool utf8) : m_text(text), m_utf8(utf8) { reset(); }

    qsizetype operator()(qint64 bytePos)
    {
        // An ANSI page is taken as one byte per character, so offset and index are the same.
        if (!m_utf8)
            return qsizetype(bytePos);
        // Going back means counting again from the start; ascending queries go through the text
        // only once.
        if (bytePos < m_bytes)
            reset();
        while (m_bytes < bytePos && m_chars < m_text.size()) {
            const char16_t c = m_text.at(m_chars).unicode();
            if (QChar::isHighSurrogate(c) && m_chars + 1 < m_text.size()
                && QChar::isLowSurrogate(m_text.at(m_chars + 1).unicode())) {
                m_bytes += 4;
                m_chars += 2;
            } else {
                // The length of the character in UTF-8. In "Яa" the count starts at 3, "Я" adds 2,
                // and so byte offset 5 is index 1, the "a".
                m_bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
                ++m_chars;
            }
        }
        return m_chars;
    }

private:
    void reset()
    {
        // Starts behind the three bytes of the byte-order mark.
        m_bytes = m_utf8 ? 3 : 0;
        m_chars = 0;
    }
    const QString &m_text;
    bool m_utf8;
    qint64 m_bytes = 0;
    qsizetype m_chars = 0;
};

QString escapeBlanks(const QString &s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'\r':
            out += u"\\r";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\t':
            out += u"\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

void PascalTokenize(const QString &Text, bool IncludeBlanks, bool IncludeComments, TPascalTokens &Tokens,
                    bool RaiseErrors)
{
    // Wide strings come back as their built value here, so the tokens need not join back to the
    // text; PascalTokenizeSource keeps the literals for that.
    Tokens.clear();
    tokenize(Text, encodeForTokenizer(Text), IncludeBlanks, IncludeComments, Tokens, RaiseErrors, false);
}

bool PascalTokenizeSource(const QString &Text, TPascalTokens &Tokens)
{
    Tokens.clear();
    return tokenize(Text, encodeForTokenizer(Text), true, true, Tokens, false, true);
}

int CountPascalTokens(const QString &Text)
{
    TPascalTokens tokens;
    // Comments are not counted, and an error ends the count at the tokens before it.
    PascalTokenize(Text, false, false, tokens, false);
    return int(tokens.size());
}

void SplitPascalStatements(const QString &Text, TStrings &Statements)
{
    TPascalTokens tokens;
    // An unreadable rest (an unterminated string, say) must not be run as a
    // truncated statement: only statements before it are kept.
    const bool complete = tokenize(Text, encodeForTokenizer(Text), true, false, tokens, false, true);
    QString statement;
    for (const TPascalToken &t : tokens) {
        // A semicolon inside a string is part of that token and does not split. One between
        // "begin" and "end" does, as blocks are not followed.
        if (t.TokenType == u';') {
            if (!statement.trimmed().isEmpty())
                Statements.Add(statement);
            statement.clear();
            continue;
        }
        if (t.TokenType == ptEndOfText)
            continue;
        statement += t.BlanksBeforeToken;
        statement += t.TokenString;
    }
    // The last statement may lack its semicolon, but is kept only if the tokenizer got to the end.
    if (complete && !statement.trimmed().isEmpty())
        Statements.Add(statement);
}

void ReadDfmObjects(const QString &Text, int Level, bool IncludeBlanks, TDfmObjects &Objects)
{
    // Follows "object" and "end" to know the nesting depth, and for Level above 0 cuts one entry
    // for each object at that depth, counted from 0. With Level 1 these are the direct children of
    // the outermost object, each with its nested objects inside its text.
    Objects.clear();
    TPascalTokens tokens;
    const EncodedText encoded = encodeForTokenizer(Text);
    tokenize(Text, encoded, IncludeBlanks, true, tokens, false, false);
    // Token positions count bytes of the encoded text; cut by characters.
    ByteToCharIndex toChar(Text, encoded.utf8);

    // Line of a character index, counted from 1 (queries ascend).
    qsizetype lineScanPos = 0;
    int lineAtScan = 1;
    auto lineAt = [&](qsizetype charIndex) {
        if (charIndex < lineScanPos) {
            lineScanPos = 0;
            lineAtScan = 1;
        }
        for (; lineScanPos < charIndex && lineScanPos < Text.size(); ++lineScanPos)
            if (Text.at(lineScanPos) == u'\n')
                ++lineAtScan;
        return lineAtScan;
    };

    int objectDepth = -1;
    int itemDepth = -1;
    qint64 startPos = 0; // byte offset of the current object keyword
    int count = 0;
    QString collected;
    qint64 collectedPos = -1;
    QString previous;
    QString className;
    QString componentName;
    auto clearState = [&] {
        collected.clear();
        collectedPos = -1;
        count = 0;
        className.clear();
        componentName.clear();
        previous.clear();
    };

    for (const TPascalToken &t : tokens) {
        if (t.TokenType == ptEndOfText)
            continue;
        const QString piece = (t.BlanksBeforeToken.isEmpty() ? QStringLiteral(" ") : t.BlanksBeforeToken) + t.TokenString;
        const bool symbol = t.TokenType == ptSymbol;
        bool objectEnd = false;
        if (symbol && t.TokenString.compare(u"object", Qt::CaseInsensitive) == 0) {
            ++objectDepth;
            // Objects nested in the one being cut must not move its start.
            if (Level == 0 || objectDepth == Level)
                startPos = t.TokenPos;
            if (Level > 0 && objectDepth == Level)
                clearState();
        } else if (symbol && t.TokenString.compare(u"item", Qt::CaseInsensitive) == 0) {
            ++itemDepth;
        } else if (symbol && t.TokenString.compare(u"end", Qt::CaseInsensitive) == 0) {
            // A collection's "item" has an "end" of its own, which must be matched first or it
            // would close the object around it.
            if (itemDepth > -1) {
                --itemDepth;
            } else {
                --objectDepth;
                objectEnd = true;
            }
        }
        ++count;
        const QString trimmedPiece = piece.trimmed();
        if (symbol) {
            // The header is known by token number. In "object Button1: TButton" the third token
            // ":" makes "Button1" the component name, and the fourth gives the class. In "object
            // TButton" the third token is already a property name, so the class is the token
            // before it.
            if (count == 4 && previous == u":")
                className = trimmedPiece;
            else if (count == 3 && trimmedPiece != u":")
                className = previous;
        } else if (count == 3 && trimmedPiece == u":") {
            componentName = previous;
        }
        // The depth has just been lowered, so an object at Level closes at Level - 1.
        if (objectEnd && (objectDepth == Level - 1 || Level == 0)) {
            const qsizetype from = toChar(startPos);
            // The offset is that of the "end" token, so its three letters are added to include it.
            const qsizetype to = toChar(t.TokenPos) + 3;
            TDfmObject entry;
            entry.LineNumber = lineAt(from);
            entry.Text = Text.mid(from, to - from).trimmed();
            entry.ComponentName = componentName;
            entry.ClassName = className;
            Objects.push_back(std::move(entry));
            clearState();
        } else if (objectDepth == Level || Level == 0) {
            if (collectedPos < 0)
                collectedPos = t.TokenPos;
            collected += piece;
            previous = t.TokenString;
        }
    }
    // Left over when the text stops before the closing "end". This entry is joined from tokens,
    // not cut from the text, so a blank stands where tokens touched.
    if (!collected.isEmpty()) {
        TDfmObject entry;
        entry.LineNumber = lineAt(toChar(collectedPos));
        entry.Text = collected.trimmed();
        entry.ComponentName = componentName;
        entry.ClassName = className;
        Objects.push_back(std::move(entry));
    }
}

QString EscapeLineBreaks(const QString &Text)
{
    // Puts the text on one line: line breaks and tabs between tokens and in comments become
    // backslash pairs. A string broken by a line break stops the tokenizer, and the rest from
    // there on is escaped character by character.
    TPascalTokens tokens;
    tokenize(Text, encodeForTokenizer(Text), true, true, tokens, false, true);
    QString out;
    out.reserve(Text.size() + 16);
    for (const TPascalToken &t : tokens) {
        out += escapeBlanks(t.BlanksBeforeToken);
        // A backslash pair inside quotes would be plain text, so the literal is split instead: a
        // tab between a and b gives 'a' + char(9) + 'b'.
        if (t.TokenType == ptString) {
            QString s = t.TokenString;
            s.replace(QChar(u'\r'), QStringLiteral("' + char(13) + '"));
            s.replace(QChar(u'\n'), QStringLiteral("' + char(10) + '"));
            s.replace(QChar(u'\t'), QStringLiteral("' + char(9) + '"));
            out += s;
        } else if (t.TokenType == ptComment) {
            out += escapeBlanks(t.TokenString);
        } else {
            out += t.TokenString;
        }
    }
    // What the tokenizer could not read stays in the text.
    out += escapeBlanks(Text.mid(joinedLength(tokens)));
    return out;
}

QString UnescapeLineBreaks(const QString &Text)
{
    TPascalTokens tokens;
    tokenize(Text, encodeForTokenizer(Text), true, true, tokens, false, true);
    QString out;
    out.reserve(Text.size());
    for (const TPascalToken &t : tokens) {
        out += t.BlanksBeforeToken;
        // Only pairs that stand as tokens of their own are turned back; a backslash pair inside
        // quotes or in a comment belongs to that token and is copied.
        if (t.TokenType == ptEscape) {
            const char16_t e = t.TokenString.at(1).unicode();
            out += e == u'n' ? u'\n' : e == u'r' ? u'\r' : u'\t';
        } else {
            out += t.TokenString;
        }
    }
    // Adds the blanks after the last token and whatever the tokenizer could not read, unchanged.
    out += Text.mid(joinedLength(tokens));
    return out;
}

} // namespace tabulix
