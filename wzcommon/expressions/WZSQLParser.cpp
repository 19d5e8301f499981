/*
 * Splits SQL text into tokens and builds on them the splitting of scripts, the classing of
 * statements, the handling of ORDER BY and the search for table names and aliases. TWZSQLParser
 * scans a zero-ended buffer by position; tokenize drives it and hands the tokens to a list or a
 * callback. ScriptSplitter takes them through the callback and passes on whole statements, while
 * TableAnalyzer walks a finished list recursively. The dialect has to be set before the first
 * token is read, because comments, quotes, colons and variables are scanned by it. Token offsets
 * count from 1.
 */
#include "wzcommon/expressions/WZSQLParser.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Utf8.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzDialectCaps.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSet>

#include <array>
#include <functional>
#include <mutex>

namespace tabulix {

namespace {

// "_" and "$" count as letters, so "_x" and "$1" are identifiers. The script splitter relies on
// this: a PostgreSQL tag such as "$body$" arrives as one identifier token.
inline bool isAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$';
}

inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

inline bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Expects a character that passed isHexDigit. Setting bit 0x20 turns a capital into a small
// letter, so 'B' and 'b' both give 11.
inline int hexValue(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    return (c | 0x20) - u'a' + 10;
}

// The categories that may start a name outside ASCII; a character from isNamePartCategory can
// merely continue one.
bool isLetterCategory(QChar::Category cat)
{
    switch (cat) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Uppercase:
    case QChar::Number_Letter:
        return true;
    default:
        return false;
    }
}

bool isNamePartCategory(QChar::Category cat)
{
    switch (cat) {
    case QChar::Other_Format:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_NonSpacing:
    case QChar::Number_DecimalDigit:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

// Decodes strict UTF-8. Returns the characters before the first byte that
// cannot start or continue a sequence; *bad tells whether one was met.
QString decodeUtf8Prefix(const QByteArray &bytes, qsizetype from, bool *bad)
{
    QString out;
    // Enough for the worst case: a byte of UTF-8 gives at most one UTF-16 unit, and a four-byte
    // sequence gives two.
    out.reserve(bytes.size() - from);
    const char *p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = from;
    *bad = false;
    while (i < n) {
        int length = 0;
        const char32_t cp = DecodeUtf8Char(p + i, n - i, &length);
        if (length == 0) {
            *bad = true;
            break;
        }
        // Characters beyond the basic plane become a surrogate pair, which the scanner later reads
        // as one character of length 2.
        if (cp >= 0x10000) {
            out.append(QChar::highSurrogate(cp));
            out.append(QChar::lowSurrogate(cp));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += length;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// TWZSQLParser

TWZSQLParser::TWZSQLParser(QIODevice &stream)
    : m_stream(&stream)
{
    // A sequential device has no position to return to, so offsets start from 0 there.
    m_origin = stream.isSequential() ? 0 : stream.pos();
    const QByteArray bytes = stream.readAll();
    int preamble = 0;
    const TEncoding *bom = TEncoding::DetectBOM(bytes, &preamble);
    // A byte order mark is accepted for UTF-8 alone; text without a mark is taken as ANSI further
    // down.
    if (bom && bom != TEncoding::UTF8()) {
        m_text = QString(QChar(0));
        ErrorStr(QStringLiteral("ANSI or UTF8 encoding expected"));
    }
    m_preamble = preamble;
    if (bom) {
        // The whole text is in memory, so neither a long line nor a long
        // literal has to fit a read buffer.
        m_text = decodeUtf8Prefix(bytes, preamble, &m_invalidUtf8);
        m_unicode = true;
    } else {
        // One character per byte: classes and single-character kinds are
        // those of the bytes; token texts are decoded with the ANSI page.
        m_text = QString::fromLatin1(bytes);
        m_unicode = false;
        m_ansi = true;
    }
    // Taken before the zero is appended, so m_length is the length of the real text. scanToken
    // compares with it to tell the end of the text.
    m_length = m_text.size();
    // The zero is the stop mark of the scanning loops, which test for it instead of comparing
    // positions. It also makes a look at the next character valid on the last one.
    m_text.append(QChar(0));
    // Has to follow the append, which may move the buffer.
    m_data = m_text.constData();
    m_pos = m_tokenStart = m_blanksStart = 0;
}

TWZSQLParser::TWZSQLParser(const QString &text)
    : m_text(text)
{
    m_length = m_text.size();
    // Qt ends every string it allocates with a zero, which is where the
    // scanner stops: a long script is read where it lies, not copied. Only
    // a string over raw data may lack the zero; it gets one.
    if (!m_text.data_ptr().isMutable())
        m_text.append(QChar(0));
    // Taken after the possible append, since that would leave an earlier pointer behind.
    m_data = m_text.constData();
}

// Puts the device back to the start of the current token, so that a caller can go on reading there
// although the constructor read everything. Sequential devices cannot seek, and after empty text
// the position is left alone.
TWZSQLParser::~TWZSQLParser()
{
    if (m_stream && !m_stream->isSequential() && m_length > 0)
        m_stream->seek(SourcePos());
}

// Tells whether a name may start at p and sets *len to the UTF-16 units looked at, 2 for a
// surrogate pair. In ANSI text the answer is no for bytes from 128 on, because their meaning
// depends on the code page.
bool TWZSQLParser::isLetterAt(qsizetype p, int *len) const
{
    const char16_t c = m_data[p].unicode();
    *len = 1;
    if (c < 128)
        return isAsciiLetter(c);
    if (!m_unicode)
        return false;
    if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(m_data[p + 1].unicode())) {
        *len = 2;
        return isLetterCategory(QChar::category(QChar::surrogateToUcs4(c, m_data[p + 1].unicode())));
    }
    return isLetterCategory(QChar::category(char32_t(c)));
}

// The counterpart of isLetterAt for characters that can follow a letter but not start a name, such
// as combining marks. ASCII characters give false here; their digits and "#" are handled by the
// callers.
bool TWZSQLParser::isNamePartAt(qsizetype p, int *len) const
{
    const char16_t c = m_data[p].unicode();
    *len = 1;
    if (c < 128 || !m_unicode)
        return false;
    if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(m_data[p + 1].unicode())) {
        *len = 2;
        return isNamePartCategory(QChar::category(QChar::surrogateToUcs4(c, m_data[p + 1].unicode())));
    }
    return isNamePartCategory(QChar::category(char32_t(c)));
}

// Everything from 1 to 32 is blank. Zero is excluded because it marks the end, and line feeds
// passed here advance the line number that errors report.
void TWZSQLParser::skipBlanks()
{
    const QChar *d = m_text.constData();
    for (;;) {
        const char16_t c = d[m_pos].unicode();
        if (c == 0 || c > 32)
            return;
        if (c == u'\n')
            ++m_sourceLine;
        ++m_pos;
    }
}

// Stops in front of the line break, so the break becomes part of the blanks before the next token.
// This is how a line comment can be removed without joining two lines.
void TWZSQLParser::runToLineEnd()
{
    const QChar *d = m_text.constData();
    for (;;) {
        const char16_t c = d[m_pos].unicode();
        if (c == 0 || c == u'\n' || c == u'\r')
            return;
        ++m_pos;
    }
}

// Marks three positions in turn: the start of the blanks, the start of the token and, through
// scanToken, its end. TokenBlanks and TokenString cut their texts out between these marks, so they
// are valid until the next call.
char16_t TWZSQLParser::NextToken()
{
    m_blanksStart = m_pos;
    skipBlanks();
    m_tokenStart = m_pos;
    m_floatType = 0;
    m_token = scanToken();
    return m_token;
}

// Reads the token at m_pos, leaves m_pos after it and returns its kind.
char16_t TWZSQLParser::scanToken()
{
    const char16_t c = m_data[m_pos].unicode();
    int len = 1;
    // m_pos is not moved, so further calls keep returning stEndOfText. Damaged UTF-8 is reported
    // here, after the tokens in front of the bad byte have been delivered.
    if (c == 0) {
        if (m_pos >= m_length && m_invalidUtf8)
            throw EAssertionFailed(QStringLiteral("Invalid UTF8 Character"));
        return stEndOfText;
    }
    if (isLetterAt(m_pos, &len)) {
        m_pos += len;
        scanNameRest(true);
        return stIdentifier;
    }
    if (isDigit(c) || c == u'-')
        return scanNumberOrLineComment(c);
    const bool mysql = m_dbDrv == ddMYSQL;
    switch (c) {
    // A bracketed name is an identifier in every dialect here, and its token text keeps the
    // brackets.
    case u'[':
        ++m_pos;
        skipPast(u']');
        return stIdentifier;
    case u'\'':
        ++m_pos;
        // MySQL strings escape with a backslash as well; without this a
        // value such as 'O\'Brien' would swallow the rest of the script.
        skipQuoted(u'\'', mysql, false);
        return stString;
    // Double quotes give stString although SQL uses them for names as well. Code that looks for
    // names therefore has to accept stString too, as TableAnalyzer does.
    case u'"':
        ++m_pos;
        skipPast(u'"');
        return stString;
    // Outside MySQL a backtick is a token of one character. In MySQL it quotes up to its partner,
    // and an unclosed one ends at the line break instead of taking in the rest of the script.
    case u'`':
        ++m_pos;
        if (!mysql)
            return c;
        skipQuoted(u'`', false, true);
        return stString;
    case u'#':
        if (!mysql) {
            ++m_pos;
            return c;
        }
        runToLineEnd();
        return stComment;
    // Braces enclose a comment in Informix; elsewhere the brace is returned alone, which is what
    // lets HexToBinary read the digits behind it.
    case u'{':
        ++m_pos;
        if (m_dbDrv != ddINFORMIX)
            return c;
        skipPast(u'}');
        return stComment;
    case u'/':
        ++m_pos;
        if (m_data[m_pos].unicode() != u'*')
            return c;
        ++m_pos;
        skipBlockComment();
        return stComment;
    case u'<':
        ++m_pos;
        // When no placeholder is found, scanPlaceholder leaves m_pos behind the first "<", so "a <
        // b" and "a << b" give single "<" tokens.
        return scanPlaceholder() ? char16_t(stPlaceholder) : c;
    case u':':
        return scanColon();
    // Names a variable in two dialects and is a plain character in the others. The name is read
    // without "#", unlike that of an identifier.
    case u'@':
        ++m_pos;
        if (m_dbDrv != ddMSSQL && m_dbDrv != ddSYBASE)
            return c;
        scanNameRest(false);
        return stVariable;
    default:
        break;
    }
    // A character outside ASCII is taken whole (both halves of a surrogate
    // pair), so the token list never stops in the middle of a symbol such as
    // a non-breaking space.
    ++m_pos;
    // m_pos already stands behind the first half, so it points at the second. The kind returned is
    // the first half alone; the full symbol is in TokenString.
    if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(m_data[m_pos].unicode()))
        ++m_pos;
    return c;
}

// The rest of a name: letters, digits, name parts and, after a letter
// start, "#" as well.
void TWZSQLParser::scanNameRest(bool hashes)
{
    int len = 1;
    for (;;) {
        const char16_t n = m_data[m_pos].unicode();
        if (isDigit(n) || (hashes && n == u'#'))
            ++m_pos;
        else if (isLetterAt(m_pos, &len) || isNamePartAt(m_pos, &len))
            m_pos += len;
        else
            return;
    }
}

// "--" starts a comment to the line's end; otherwise digits, optionally
// after "-", and what makes them a float.
char16_t TWZSQLParser::scanNumberOrLineComment(char16_t c)
{
    const QChar *d = m_text.constData();
    // Has to be tested before the number, since both start with a minus. A minus without digits
    // behind it also leaves this method as stInteger, with the text "-".
    if (c == u'-' && d[m_pos + 1].unicode() == u'-') {
        runToLineEnd();
        return stComment;
    }
    ++m_pos;
    char16_t kind = stInteger;
    while (isDigit(d[m_pos].unicode()))
        ++m_pos;
    // Anything accepted in this loop turns the number into a float: "12" stays stInteger, "1.5e-3"
    // becomes stFloat. Signs are taken at any place in the run, so "10-5" is one token too.
    for (;;) {
        const char16_t n = d[m_pos].unicode();
        if (!(n == u'+' || n == u'-' || n == u'.' || isDigit(n) || n == u'E' || n == u'e'))
            break;
        ++m_pos;
        kind = stFloat;
    }
    // A type letter directly behind the digits is part of the token: "10d" gives stFloat with
    // m_floatType 'd', and TokenFloat takes the letter off again.
    const char16_t t = d[m_pos].unicode();
    if (t == u'C' || t == u'c' || t == u'D' || t == u'd' || t == u'F' || t == u'f' || t == u'S'
        || t == u's') {
        m_floatType = t;
        ++m_pos;
        kind = stFloat;
    }
    return kind;
}

// Up to and past the next `close`, or to the end of the text.
void TWZSQLParser::skipPast(char16_t close)
{
    const QChar *d = m_text.constData();
    // Nothing is escaped here, so the first closing character counts. Without one the token
    // reaches to the end of the text, and the last test keeps m_pos on the zero.
    while (d[m_pos].unicode() != 0 && d[m_pos].unicode() != close)
        ++m_pos;
    if (d[m_pos].unicode() == close)
        ++m_pos;
}

// Past the quote that ends a quoted text whose opening quote is read; a
// doubled quote stands for one. `backslash`: "\x" escapes any character;
// `lineEnds`: a line break ends the text unclosed.
void TWZSQLParser::skipQuoted(char16_t quote, bool backslash, bool lineEnds)
{
    const QChar *d = m_text.constData();
    for (;;) {
        const char16_t n = d[m_pos].unicode();
        if (n == 0 || (lineEnds && (n == u'\n' || n == u'\r')))
            return;
        // Steps over the backslash and the character behind it together, so an escaped quote is
        // not seen as the end. The test for zero keeps the step from jumping over the end mark.
        if (n == u'\\' && backslash && d[m_pos + 1].unicode() != 0) {
            m_pos += 2;
            continue;
        }
        ++m_pos;
        // In 'it''s' the second quote is followed by a third, so both are passed and the loop goes
        // on; the last one is followed by something else and ends the token.
        if (n == quote) {
            if (d[m_pos].unicode() != quote)
                return;
            ++m_pos;
        }
    }
}

// Past the "*/" of a block comment whose "/*" is read, or to the end.
void TWZSQLParser::skipBlockComment()
{
    const QChar *d = m_text.constData();
    // Comments do not nest: the first closing pair ends the token, even if a second opening was
    // passed on the way. An unclosed comment takes the rest of the text.
    for (;;) {
        const char16_t n = d[m_pos].unicode();
        if (n == 0)
            return;
        ++m_pos;
        if (n == u'*' && d[m_pos].unicode() == u'/') {
            ++m_pos;
            return;
        }
    }
}

// After a "<": a placeholder "<<name>>" runs to a ">>" before the next
// blank. A run that holds no ">>" from some point on holds none from any
// later point either, so it is scanned once, however many "<" it has.
bool TWZSQLParser::scanPlaceholder()
{
    const QChar *d = m_text.constData();
    if (d[m_pos].unicode() != u'<')
        return false;
    const qsizetype from = m_pos + 1;
    // The last failed run is remembered by its two ends. A start inside it cannot succeed, so a
    // row of many "<" costs one scan instead of one for each pair.
    if (from >= m_openRunFrom && from <= m_openRunEnd)
        return false;
    qsizetype q = from;
    // Characters below 33 stop the search, which covers blanks, line breaks and the end mark. For
    // "<<name>>" the loop stops at the first ">" of the end, and m_pos goes two further.
    for (; d[q].unicode() >= 33; ++q) {
        if (d[q].unicode() == u'>' && d[q + 1].unicode() == u'>') {
            m_pos = q + 2;
            return true;
        }
    }
    m_openRunFrom = from;
    m_openRunEnd = q;
    return false;
}

// ":=", PostgreSQL's "::" casts, or a parameter ":name" or ":'quoted name'".
char16_t TWZSQLParser::scanColon()
{
    const QChar *d = m_text.constData();
    const bool pg = m_dbDrv == ddPGSQL || m_dbDrv == ddRedshift;
    const char16_t n = d[m_pos + 1].unicode();
    ++m_pos;
    // m_pos is already behind the colon, so the character before the colon is at m_pos - 2. In
    // "a::b" the first colon is known by the one that follows, the second by the one in front;
    // both come out as ':' and "b" as an identifier.
    if (n == u'=' || (pg && (n == u':' || (m_pos > 1 && d[m_pos - 2].unicode() == u':'))))
        return u':';
    if (n == u'\'') {
        ++m_pos;
        skipQuoted(u'\'', false, false);
        return stParameter;
    }
    // The name reaches to a blank, a quote, ")", "," or ";", none of which is taken in: "(:a,:b)"
    // gives the parameters ":a" and ":b".
    for (;;) {
        const char16_t q = d[m_pos].unicode();
        if (q <= 32 || q == u'"' || q == u'\'' || q == u')' || q == u',' || q == u';' || q == u'`')
            return stParameter;
        ++m_pos;
    }
}

QString TWZSQLParser::TokenString() const
{
    const qsizetype n = m_pos - m_tokenStart;
    // The characters of ANSI text are bytes in disguise. They are turned back into bytes and
    // decoded with the ANSI page; pure ASCII needs no decoding and is cut out directly.
    if (m_ansi) {
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i)
            ascii = m_data[m_tokenStart + i].unicode() < 128;
        if (!ascii)
            return TEncoding::ANSI()->GetString(m_text.mid(m_tokenStart, n).toLatin1());
    }
    return m_text.mid(m_tokenStart, n);
}

QString TWZSQLParser::TokenWideString() const
{
    // Wide string tokens are never produced; every other kind reads as text.
    return TokenString();
}

QString TWZSQLParser::TokenBlanks() const
{
    return m_text.mid(m_blanksStart, m_tokenStart - m_blanksStart);
}

qint64 TWZSQLParser::byteOffset(qsizetype index) const
{
    // One character stands for one byte in ANSI text, and without a device the index itself is the
    // answer.
    if (!m_stream || m_ansi)
        return index;
    // UTF-8: walk forward from the last answer (tokens are asked in order).
    if (index < m_byteCacheIndex) {
        m_byteCacheIndex = 0;
        m_byteCacheOffset = 0;
    }
    qsizetype i = m_byteCacheIndex;
    qint64 bytes = m_byteCacheOffset;
    // Adds the UTF-8 length of each character: 1, 2 or 3 bytes, or 4 for a surrogate pair, which
    // takes two steps of i. For "a", "é" and "€" the sum is 1 + 2 + 3 = 6.
    while (i < index) {
        const char16_t c = m_data[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c)) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
        ++i;
    }
    m_byteCacheIndex = i;
    m_byteCacheOffset = bytes;
    return bytes;
}

// Position of the current token in the device: where reading began, plus the byte order mark, plus
// the bytes in front of the token. With 10, 3 and 5 the result is 18.
qint64 TWZSQLParser::SourcePos() const
{
    return m_origin + m_preamble + byteOffset(m_tokenStart);
}

// Column of the current token counted from 0, found by walking back to the line feed in front of
// it or to the start of the text.
int TWZSQLParser::LinePos() const
{
    qsizetype p = m_tokenStart;
    while (p > 0 && m_data[p - 1].unicode() != u'\n')
        --p;
    return int(m_tokenStart - p);
}

bool TWZSQLParser::TokenSymbolIs(const QString &s) const
{
    return m_token == stIdentifier && TokenString().compare(s, Qt::CaseInsensitive) == 0;
}

// Widens the current identifier to a dotted name, so that TokenString gives "a.b.c" as a whole.
// Blanks around a dot are not skipped: "a .b" stays "a", and "a. b" raises an error.
QString TWZSQLParser::TokenComponentIdent()
{
    CheckToken(stIdentifier);
    const QChar *d = m_text.constData();
    // The walk uses its own position and stores it at the end, so a failing name leaves m_pos
    // where it was.
    qsizetype p = m_pos;
    int len;
    while (d[p].unicode() == u'.') {
        ++p;
        if (!isLetterAt(p, &len))
            Error(QStringLiteral("Identifier expected"));
        p += len;
        // The same characters as in scanNameRest(true); both have to agree, or a part would end at
        // different places depending on the way it is read.
        for (;;) {
            if (isDigit(d[p].unicode()) || d[p].unicode() == u'#')
                ++p;
            else if (isLetterAt(p, &len) || isNamePartAt(p, &len))
                p += len;
            else
                break;
        }
    }
    m_pos = p;
    return TokenString();
}

// Converts the whole token, so a float such as "1.5", a type letter or a value beyond 64 bits
// raises an error instead of being cut.
qint64 TWZSQLParser::TokenInt() const
{
    const QString text = TokenString();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

double TWZSQLParser::TokenFloat() const
{
    // SQL numbers are written with '.', whatever the user's locale; a type
    // letter at the end is not part of the value.
    QString text = TokenString();
    if (m_floatType != 0 && !text.isEmpty())
        text.chop(1);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(TokenString()));
    return value;
}

void TWZSQLParser::CheckToken(char16_t t) const
{
    if (m_token == t)
        return;
    // The cases have no break because Error and ErrorFmt leave by an exception. Were one of them
    // to return, control would run into the next case.
    switch (t) {
    case stIdentifier:
        Error(QStringLiteral("Identifier expected"));
    case stString:
    case stWideString:
        Error(QStringLiteral("String expected"));
    case stInteger:
    case stFloat:
        Error(QStringLiteral("Number expected"));
    default:
        ErrorFmt(QStringLiteral("''%s'' expected"), {QString(QChar(t))});
    }
}

void TWZSQLParser::CheckTokenSymbol(const QString &s) const
{
    if (!TokenSymbolIs(s))
        ErrorFmt(QStringLiteral("%s expected"), {s});
}

void TWZSQLParser::Error(const QString &ident) const { ErrorStr(ident); }

void TWZSQLParser::ErrorFmt(const QString &ident, std::initializer_list<QString> args) const
{
    QString message;
    auto arg = args.begin();
    for (qsizetype i = 0; i < ident.size(); ++i) {
        // Each %s takes the next argument. When the arguments are used up, a further %s stays as
        // text, and an inserted argument is not searched for %s itself.
        if (ident.at(i) == u'%' && i + 1 < ident.size() && ident.at(i + 1) == u's' && arg != args.end()) {
            message += *arg++;
            ++i;
        } else {
            message += ident.at(i);
        }
    }
    ErrorStr(message);
}

void TWZSQLParser::ErrorStr(const QString &message) const { throw EParserError(message, m_sourceLine); }

// Writes the bytes of a hexadecimal block and then reads the token behind it. The opening brace
// has to be the current token, so that m_pos stands on the digits.
void TWZSQLParser::HexToBinary(QIODevice &stream)
{
    const QChar *d = m_text.constData();
    skipBlanks();
    char bytes[256];
    while (d[m_pos].unicode() != u'}') {
        qsizetype p = m_pos;
        int count = 0;
        // Digits are taken in pairs, up to 256 bytes for a write; blanks may stand between pairs.
        // For "0A ff}" the first pass writes 0A and the second FF.
        while (count < int(sizeof bytes) && isHexDigit(d[p].unicode()) && isHexDigit(d[p + 1].unicode())) {
            bytes[count++] = char(hexValue(d[p].unicode()) << 4 | hexValue(d[p + 1].unicode()));
            p += 2;
        }
        // Covers a foreign character, a single digit left over and a missing closing brace, since
        // the end mark is no digit either. Without it the loop would not advance.
        if (count == 0)
            Error(QStringLiteral("Invalid binary value"));
        if (stream.write(bytes, count) != count)
            throw EWriteError(QStringLiteral("Stream write error"));
        m_pos = p;
        skipBlanks();
    }
    ++m_pos;
    NextToken();
}

// ---------------------------------------------------------------------------
// Keyword lists

namespace {

// The order is that of the file names in keywordSets, and klCount has to stay last because it
// gives the size of both arrays.
enum KeywordList { klStandard, klInterbase, klPostgres, klIngres, klOracle, klMSSQL, klMySQL, klSybase, klCount };

KeywordList keywordListOf(TDBDrv d)
{
    switch (d) {
    case ddIB: return klInterbase;
    case ddPGSQL:
    case ddRedshift: return klPostgres;
    case ddIngres: return klIngres;
    case ddORA: return klOracle;
    case ddMSSQL: return klMSSQL;
    case ddMYSQL: return klMySQL;
    case ddSYBASE: return klSybase;
    default: return klStandard;
    }
}

const std::array<QSet<QString>, klCount> &keywordSets()
{
    // Built on the first call and kept for the life of the program; C++ lets one thread fill it
    // while others wait. If a file cannot be opened the exception leaves the list unset, and the
    // next call tries again.
    static const std::array<QSet<QString>, klCount> sets = [] {
        static const char *const files[klCount] = {"standard", "interbase6", "postgres", "ingres",
                                                   "oracle",   "mssql",      "mysql",    "sybase"};
        std::array<QSet<QString>, klCount> result;
        for (int i = 0; i < klCount; ++i) {
            QFile f(QStringLiteral(":/sqlkeywords/%1.txt").arg(QLatin1String(files[i])));
            if (!f.open(QIODevice::ReadOnly))
                throw EFOpenError(QStringLiteral("Cannot open file \"%1\".").arg(f.fileName()));
            const QList<QByteArray> lines = f.readAll().split('\n');
            for (const QByteArray &line : lines) {
                const QByteArray word = line.trimmed();
                // Words are stored in lower case, which IsSQLKeyword and TableAnalyzer depend on
                // when they ask with a word in any case. Trimming also removes the CR of files
                // with CR LF lines.
                if (!word.isEmpty())
                    result[i].insert(QString::fromLatin1(word).toLower());
            }
        }
        return result;
    }();
    return sets;
}

} // namespace

bool IsSQLKeyword(const QString &Word, TDBDrv DBDrv)
{
    return keywordSets()[keywordListOf(DBDrv)].contains(Word.toLower());
}

// Sorted because a hash set has no stable order.
QStringList SQLKeywordList(TDBDrv DBDrv)
{
    const QSet<QString> &set = keywordSets()[keywordListOf(DBDrv)];
    QStringList words(set.begin(), set.end());
    words.sort();
    return words;
}

// ---------------------------------------------------------------------------
// SQLTokenize and the token-list operations

namespace {

// The tokens of Text as SQLTokenize lists them. With `sink` each token goes
// to it as soon as it is read, and Tokens stays empty: a whole script is
// then never held as tokens (block search, parameter types and MaxTokens
// need the list and are not asked for with a sink).
void tokenize(const QString &Text, TDBDrv DBDrv, char16_t TokenKind, bool UniqueTokens, bool IncludeComments,
              bool IncludeBlanks, int Mode, qint32 Position, qint32 MaxTokens, TSQLTokens &Tokens,
              const std::function<void(TSQLToken &&)> &sink)
{
    Tokens.clear();
    TWZSQLParser parser(Text);
    parser.SetDBDrv(DBDrv);

    QString firstKeyword;
    // Parentheses open at the current token; the block search needs it to tell a top-level UNION
    // from one inside a sub-select.
    int depth = 0;
    char16_t prevKind = 0;
    QString prevUpper;
    // White space that stands in for comments that were left out, waiting for the next listed
    // token.
    QString pending;
    bool prevSkippedComment = false;
    QSet<QString> seen; // upper-case texts already listed, for UniqueTokens

    auto handle = [&](char16_t kind) -> bool { // false: stop
        // Offsets are given from 1, while the parser counts from 0.
        const qint32 offset = qint32(parser.TokenStart()) + 1;
        const QString text = parser.TokenString();
        // The upper-case form serves the block search, the unique list and
        // the first keyword; other calls do without it for every token.
        const bool needUpper = Mode == 2 || UniqueTokens || firstKeyword.isEmpty();
        const QString upper = needUpper ? text.toUpper() : QString();

        if (Mode == 2) {
            // In the block search a boundary drops the tokens gathered so far, unless the wanted
            // position lies before it. The check for an empty list keeps the first word of a block
            // from ending its own block.
            bool boundary = kind == u';';
            if (!boundary && !Tokens.empty()) {
                static const QSet<QString> always = {
                    QStringLiteral("CREATE"), QStringLiteral("ALTER"),  QStringLiteral("DROP"),
                    QStringLiteral("TRUNCATE"), QStringLiteral("MERGE"), QStringLiteral("DELETE"),
                    QStringLiteral("DECLARE"), QStringLiteral("BEGIN"), QStringLiteral("COMMIT"),
                    QStringLiteral("ROLLBACK"), QStringLiteral("ANALYZE")};
                static const QSet<QString> atTop = {QStringLiteral("UNION"), QStringLiteral("ALL"),
                                                    QStringLiteral("MINUS"), QStringLiteral("EXCEPT"),
                                                    QStringLiteral("INTERSECT")};
                // UPDATE and INSERT behind THEN are branches of a MERGE and do not start a block.
                // The words in atTop split at depth 0, so a UNION inside parentheses stays with
                // its statement.
                boundary = always.contains(upper)
                    || ((upper == u"UPDATE" || upper == u"INSERT") && prevUpper != u"THEN")
                    || (upper == u"DO" && DBDrv == ddPGSQL) || (depth == 0 && atTop.contains(upper));
            }
            if (boundary) {
                // The position is at or before this boundary, so the tokens in the list are the
                // block. For "select 1; delete from t" and position 12 the ";" at 9 is not enough,
                // the list is emptied, and "delete from t" is gathered.
                if (Position <= offset)
                    return false;
                Tokens.clear();
                seen.clear();
                prevKind = 0;
                prevUpper.clear();
                firstKeyword.clear();
                prevSkippedComment = false;
                pending.clear();
                // A semicolon belongs to neither block, while a word that makes a boundary is
                // listed as the first token of the new one.
                if (kind == u';')
                    return true;
            }
        }

        if (TokenKind == stParameter && kind == stComment && prevKind == stParameter && !Tokens.empty()) {
            TSQLTokens inner;
            SQLTokenize(UncommentSQLText(text, DBDrv), DBDrv, 0, false, false, false, 0, 0, 0, inner);
            if (inner.size() >= 3 && inner[0].TokenString.compare(u"ParamType", Qt::CaseInsensitive) == 0
                && inner[1].TokenString == u"=")
                Tokens.back().AddData = inner[2].TokenString;
            return true;
        }

        bool isFirstKeyword = false;
        // Comments, placeholders and opening parentheses are passed over, so "((select" has SELECT
        // as its first keyword.
        if (firstKeyword.isEmpty() && kind != stComment && kind != stPlaceholder && kind != u'(') {
            firstKeyword = upper;
            isFirstKeyword = true;
        }

        bool skip = TokenKind != 0 && kind != TokenKind;
        // In Oracle blocks "<<name>>" is a label of the program and not a placeholder to be filled
        // in, so it is not reported.
        if (!skip && TokenKind == stPlaceholder && DBDrv == ddORA
            && (firstKeyword == u"DECLARE" || firstKeyword == u"BEGIN" || firstKeyword == u"CREATE"))
            skip = true;

        bool appended = false;
        // A removed comment leaves its blanks and line feeds behind for the next token. Comments
        // that follow one another add up in pending.
        if (!skip && !IncludeComments && kind == stComment) {
            // Keep the lines of a removed comment so line numbers survive.
            QString p = prevKind == stComment ? pending : QString();
            p += parser.TokenBlanks();
            p += QString(text.count(u'\n'), u'\n');
            // At least one blank has to remain: without it, two words parted by nothing but a
            // comment would run together when the tokens are joined.
            pending = p.isEmpty() ? QStringLiteral(" ") : p;
            prevSkippedComment = true;
        } else if (!skip) {
            if (kind == u'(')
                ++depth;
            else if (kind == u')')
                --depth;
            // The text is compared in capitals, so "Id" and "ID" count as one and the first
            // spelling is the one listed.
            if (UniqueTokens && seen.contains(upper)) {
                pending.clear();
            } else {
                TSQLToken t;
                t.TokenString = text;
                if (IncludeBlanks) {
                    const QString own = parser.TokenBlanks();
                    if (prevSkippedComment)
                        t.BlanksBeforeToken = pending + own;
                    else
                        t.BlanksBeforeToken = own.isEmpty() ? pending : own;
                }
                t.TokenType = kind;
                t.Offset = offset;
                if (sink)
                    sink(std::move(t));
                else
                    Tokens.push_back(std::move(t));
                if (UniqueTokens)
                    seen.insert(upper);
                pending.clear();
                appended = true;
            }
            prevSkippedComment = false;
        } else {
            prevSkippedComment = false;
        }

        // Mode 1 ends as soon as the first keyword is in the list.
        if (Mode == 1 && appended && isFirstKeyword)
            return false;
        prevKind = kind;
        if (Mode == 2)
            prevUpper = upper;
        return true;
    };

    // The first token is handled even if it is the end mark, so empty text gives a list of one
    // stEndOfText token. Callers test for this case; behind other tokens the end mark is not
    // listed.
    char16_t kind = parser.NextToken();
    bool go = handle(kind);
    while (go && kind != stEndOfText) {
        // Tested before the next token is read, so that a small limit also saves the scanning of a
        // long text.
        if (MaxTokens > 0 && qsizetype(Tokens.size()) >= MaxTokens)
            break;
        kind = parser.NextToken();
        if (kind == stEndOfText)
            break;
        go = handle(kind);
    }
}

} // namespace

// Lists the tokens of Text. TokenKind 0 takes every kind, another value filters by it. Mode 1
// stops after the first keyword, and Mode 2 gives the block around Position, counted from 1;
// MaxTokens of 0 or less sets no limit.
void SQLTokenize(const QString &Text, TDBDrv DBDrv, char16_t TokenKind, bool UniqueTokens, bool IncludeComments,
                 bool IncludeBlanks, int Mode, qint32 Position, qint32 MaxTokens, TSQLTokens &Tokens)
{
    tokenize(Text, DBDrv, TokenKind, UniqueTokens, IncludeComments, IncludeBlanks, Mode, Position, MaxTokens, Tokens,
             {});
}

// An index outside the list is ignored. The remaining tokens keep their offsets, which still refer
// to the original text.
void DeleteSQLToken(TSQLTokens &Tokens, qsizetype Index)
{
    if (Index < 0 || Index >= qsizetype(Tokens.size()))
        return;
    Tokens.erase(Tokens.begin() + Index);
}

qsizetype IndexOfSQLToken(const QString &Word, const TSQLTokens &Tokens)
{
    const QString upper = Word.toUpper();
    for (qsizetype i = 0; i < qsizetype(Tokens.size()); ++i)
        if (Tokens[size_t(i)].TokenString.toUpper() == upper)
            return i;
    return -1;
}

// Puts the text together again, blanks included, which works if the tokens were listed with
// IncludeBlanks; otherwise words run together. A negative First means 0, a negative or too large
// Last means the last token, and a First behind the end gives an empty text.
QString JoinSQLTokens(const TSQLTokens &Tokens, qsizetype First, qsizetype Last)
{
    const qsizetype n = qsizetype(Tokens.size());
    if (First < 0)
        First = 0;
    if (First >= n)
        return QString();
    if (Last < 0 || Last >= n)
        Last = n - 1;
    QString result;
    for (qsizetype i = First; i <= Last; ++i) {
        result += Tokens[size_t(i)].BlanksBeforeToken;
        result += Tokens[size_t(i)].TokenString;
    }
    return result;
}

// Tells whether the tokens of Text occur side by side in Tokens. The two flags have to match the
// way Tokens was made, because a comment listed on one side alone breaks the row.
bool ContainsSQLTokenSequence(const QString &Text, const TSQLTokens &Tokens, TDBDrv DBDrv,
                              bool IncludeBlanks, bool IncludeComments)
{
    if (Tokens.empty())
        return false;
    TSQLTokens wanted;
    SQLTokenize(Text, DBDrv, 0, false, IncludeComments, IncludeBlanks, 0, 0, 0, wanted);
    if (wanted.empty())
        return false;
    // Kind and text both have to agree, so the string 'a' does not match the name a. Blanks take
    // no part.
    auto same = [](const TSQLToken &a, const TSQLToken &b) {
        return a.TokenType == b.TokenType && a.TokenString.toLower() == b.TokenString.toLower();
    };
    size_t count = 0;
    for (const TSQLToken &t : Tokens) {
        // On a mismatch the count falls back to 0, and the same token is tried again as the first
        // of the sequence.
        if (count > 0 && !same(t, wanted[count]))
            count = 0;
        if (count == 0) {
            if (same(t, wanted[0]))
                count = 1;
        } else {
            ++count;
        }
        if (count == wanted.size())
            return true;
    }
    return false;
}

QString GetFirstSQLWord(const QString &Text, TDBDrv DBDrv)
{
    TSQLTokens tokens;
    // One listed token is all that is read, however long the text.
    SQLTokenize(Text, DBDrv, 0, false, false, false, 1, 0, 1, tokens);
    // Empty text does list its end mark, whose text is empty, so it also gives an empty result.
    if (tokens.empty())
        return QString();
    return tokens.front().TokenString.toLower();
}

namespace {

void stripOuterParentheses(TSQLTokens &tokens)
{
    // Counted first and erased once: a deep wrapping stays linear.
    size_t pairs = 0;
    // At least one token has to stay inside. For "((x))" the count runs 5, 3, 1: two pairs are
    // found and x remains.
    while (tokens.size() - 2 * pairs > 2 && tokens[pairs].TokenString == u"("
           && tokens[tokens.size() - 1 - pairs].TokenString == u")")
        ++pairs;
    if (pairs == 0)
        return;
    tokens.erase(tokens.end() - qsizetype(pairs), tokens.end());
    tokens.erase(tokens.begin(), tokens.begin() + qsizetype(pairs));
}

bool isUpperWord(const TSQLToken &t, const char16_t *word)
{
    return t.TokenString.compare(QStringView(word), Qt::CaseInsensitive) == 0;
}

// Index of the ORDER of the last ORDER BY at parenthesis depth 0, or -1.
// An ORDER BY inside a sub-select or window belongs to that part only.
qsizetype lastTopLevelOrderBy(const TSQLTokens &tokens)
{
    // The walk goes backwards, so ")" raises the depth and "(" lowers it. The first match seen is
    // the last one in the text.
    int depth = 0;
    for (qsizetype i = qsizetype(tokens.size()) - 1; i >= 0; --i) {
        const TSQLToken &t = tokens[size_t(i)];
        if (t.TokenType == u')')
            ++depth;
        else if (t.TokenType == u'(')
            --depth;
        else if (depth == 0 && i + 1 < qsizetype(tokens.size()) && isUpperWord(t, u"ORDER")
                 && isUpperWord(tokens[size_t(i + 1)], u"BY"))
            return i;
    }
    return -1;
}

// "(a) union (b)" starts and ends with parentheses that are not a pair.
bool enclosedInOneParenthesis(const QString &text, TDBDrv dbDrv)
{
    TSQLTokens tokens;
    SQLTokenize(text, dbDrv, 0, false, false, false, 0, 0, 0, tokens);
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].TokenType == u'(')
            ++depth;
        else if (tokens[i].TokenType == u')' && --depth == 0)
            return i + 1 == tokens.size();
    }
    return false;
}

} // namespace

// Returns the text behind the last top-level ORDER BY up to the end of the statement, so a LIMIT
// behind it is included, or an empty text without one.
QString GetSQLOrderByClause(const QString &Text, TDBDrv DBDrv)
{
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, false, true, 0, 0, 0, tokens);
    if (tokens.size() >= 3)
        stripOuterParentheses(tokens);
    const qsizetype order = lastTopLevelOrderBy(tokens);
    if (order < 0)
        return QString();
    return JoinSQLTokens(tokens, order + 2, -1).trimmed();
}

// Prepares a query for a new sort: the new ORDER BY goes behind Body and in front of Tail. Some
// dialects take the whole query as a derived table instead, and then Tail stays empty.
void SplitTrailingOrderBy(const QString &Text, TDBDrv DBDrv, QString &Tail, QString &Body)
{
    Tail.clear();
    Body.clear();
    static const QSet<TDBDrv> wrapDialects = {ddACCESS, ddFB,      ddPGSQL, ddRedshift, ddORA,
                                             ddMYSQL,  ddINFORMIX, ddDB2,   ddSQLite};
    const bool wrap = wrapDialects.contains(DBDrv);

    QString text = Text.trimmed();
    // Peels real outer pairs one at a time and trims again after each, because the test needs the
    // parentheses at the very ends.
    while (IsParenthesized(text) && enclosedInOneParenthesis(text, DBDrv))
        text = StripEnclosingChars(text, u'(', u')').trimmed();

    TSQLTokens tokens;
    SQLTokenize(text, DBDrv, 0, false, false, true, 0, 0, 0, tokens);
    // The end mark that empty text produces must not count as a token in the tests below.
    if (tokens.size() == 1 && tokens.front().TokenType == stEndOfText)
        tokens.clear();

    const qsizetype order = lastTopLevelOrderBy(tokens);
    const qsizetype n = qsizetype(tokens.size());

    // Clauses that may follow the sort items; they stay after a new sort.
    static const QSet<QString> tailWords = {QStringLiteral("LIMIT"), QStringLiteral("OFFSET"),
                                            QStringLiteral("FETCH"), QStringLiteral("FOR"),
                                            QStringLiteral("ROWS"),  QStringLiteral("OPTION")};
    // n means that no trailing clause was found; joining from n then gives an empty Tail.
    qsizetype tailStart = n;
    if (order >= 0) {
        int depth = 0;
        for (qsizetype i = order + 2; i < n; ++i) {
            const TSQLToken &t = tokens[size_t(i)];
            if (t.TokenType == u'(')
                ++depth;
            else if (t.TokenType == u')')
                --depth;
            else if (depth == 0 && tailWords.contains(t.TokenString.toUpper())) {
                tailStart = i;
                break;
            }
        }
    }

    // Sorted by name: anything but positions, directions and commas after
    // the last ORDER BY, or no ORDER BY at all.
    bool byName = false;
    // Runs from the last token down to the one behind BY; without an ORDER BY it stops at token 1.
    for (qsizetype i = n - 1; i >= 0 && i > order + 1; --i) {
        // For dialects that do not wrap, the trailing clauses go to Tail and say nothing about the
        // sort. For the others they count, so that "order by 1 limit 5" is wrapped and the limit
        // keeps acting before the new sort.
        if (i >= tailStart && !wrap)
            continue;
        const TSQLToken &t = tokens[size_t(i)];
        // "order by 2 desc, 1" has nothing but positions. The kind alone is not enough for a
        // number, because a lone minus is stInteger too.
        const bool position = t.TokenString == u"," || isUpperWord(t, u"ASC") || isUpperWord(t, u"DESC")
            || (t.TokenType == stInteger && IsNumberText(t.TokenString, false));
        if (!position) {
            byName = true;
            break;
        }
    }
    // A query without ORDER BY is wrapped as well where the dialect allows it.
    if (order < 0 && n > 0)
        byName = true;

    if (byName && wrap) {
        Body = QStringLiteral("SELECT * FROM (") + text + QStringLiteral(") t");
        return;
    }
    if (order < 0) {
        Body = JoinSQLTokens(tokens, 0, -1);
        return;
    }
    // For ddMSSQL "select a from t order by a option (x)" gives Body "select a from t" and Tail
    // "option (x)".
    Body = JoinSQLTokens(tokens, 0, order - 1);
    Tail = JoinSQLTokens(tokens, tailStart, -1).trimmed();
}

// Breaks the statement into lines of up to 80 characters at token borders. Comments are left out,
// since a line comment would swallow what follows if its own break were lost.
QString WrapSQLText(const QString &Text, TDBDrv DBDrv)
{
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, false, true, 0, 0, 0, tokens);
    if (tokens.empty())
        return QString();
    QString result;
    QString line = tokens.front().TokenString;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const TSQLToken &t = tokens[i];
        // A single character without blanks in front, such as a comma, stays with its line even if
        // that passes 80, so a line does not start with it.
        if (t.BlanksBeforeToken.size() + t.TokenString.size() == 1) {
            line += t.TokenString;
        } else if (line.size() + t.BlanksBeforeToken.size() + t.TokenString.size() <= 80) {
            line += t.BlanksBeforeToken;
            line += t.TokenString;
        } else {
            // The break takes the place of the blanks. With 78 characters in the line, one blank
            // and a word of 3 the sum is 82, so the word starts a new line; a token longer than 80
            // is not cut.
            result += line;
            result += QStringLiteral("\r\n");
            line = t.TokenString;
        }
    }
    result += line;
    return result;
}

namespace {

// Tokens carry the blanks in front of them, so those behind the last one are in no token. Callers
// add them back with this.
QString trailingWhiteSpace(const QString &text)
{
    qsizetype i = text.size();
    while (i > 0 && text.at(i - 1).isSpace())
        --i;
    return text.mid(i);
}

} // namespace

// Removes comments but keeps their line feeds, which tokenize puts into the blanks of the next
// token, so later line numbers still agree with the original text.
QString DeleteSQLComments(const QString &Text, TDBDrv DBDrv)
{
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, false, true, 0, 0, 0, tokens);
    QString result = JoinSQLTokens(tokens, 0, -1);
    result += trailingWhiteSpace(Text);
    return result;
}

// Takes off the comment marks and keeps what they enclosed, along with all other text. tokenize
// uses it to read the type note behind a parameter.
QString UncommentSQLText(const QString &Text, TDBDrv DBDrv)
{
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, true, true, 0, 0, 0, tokens);
    QString result;
    for (const TSQLToken &t : tokens) {
        if (t.TokenType != stComment) {
            result += t.BlanksBeforeToken;
            result += t.TokenString;
            continue;
        }
        // Trimming below is needed to see the marks at both ends, so the blanks at the end of the
        // comment are saved here and added again.
        const QString trailing = trailingWhiteSpace(t.TokenString);
        QString s = t.TokenString.trimmed();
        bool lineComment = false;
        if (s.startsWith(u"--")) {
            s.remove(0, 2);
            lineComment = true;
        } else if (DBDrv == ddMYSQL && s.startsWith(u'#')) {
            s.remove(0, 1);
            lineComment = true;
        } else if (s.startsWith(u"/*")) {
            s.remove(0, 2);
        }
        // Skipped for line comments, where a closing pair at the end is ordinary text.
        if (!lineComment && s.endsWith(u"*/"))
            s.chop(2);
        result += t.BlanksBeforeToken;
        result += s;
        result += trailing;
    }
    result += trailingWhiteSpace(Text);
    return result;
}

// Takes the quotes off names and also off 'strings', and joins the tokens without the blanks
// between them. It is meant for a single name: "dbo"."T 1" becomes dbo.T 1.
QString UnquoteSQLIdentifiers(const QString &Text, TDBDrv DBDrv)
{
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, false, true, 0, 0, 0, tokens);
    QString result;
    for (const TSQLToken &t : tokens) {
        const QString &s = t.TokenString;
        if (IsEnclosedInChar(s, u'\''))
            result += ExtractBetweenChars(s, u'\'');
        else if (IsEnclosedInChar(s, u'"'))
            result += ExtractBetweenChars(s, u'"');
        else if (DBDrv == ddMYSQL && IsEnclosedInChar(s, u'`'))
            result += ExtractBetweenChars(s, u'`');
        else
            result += s;
    }
    return result;
}

// Reads the columns, the table and its columns out of a foreign key clause. The three results are
// appended to and also tested for being empty, so they have to be empty on entry.
void ParseForeignKeyClause(const QString &Text, TDBDrv DBDrv, QString &Columns,
                           QString &RefColumns, QString &RefTable)
{
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, false, false, 0, 0, 0, tokens);
    enum { none, local, table, referenced } state = none;
    // List texts get one blank behind a comma whatever the source had, so "(a,b)" becomes "a, b".
    auto append = [](QString &list, const QString &text) {
        if (list.endsWith(u','))
            list += u' ';
        list += text;
    };
    // For "foreign key (a, b) references s.t (c)" the state goes to local at token 2 and back to
    // none at 6, to table at 7 and to referenced at 11. The results are "a, b", "s.t" and "c".
    for (qsizetype i = 0; i < qsizetype(tokens.size()); ++i) {
        const TSQLToken &t = tokens[size_t(i)];
        const QString upper = t.TokenString.toUpper();
        if (t.TokenString == u"(" && i > 1 && state == none && Columns.isEmpty()
            && tokens[size_t(i - 2)].TokenString.toUpper() == u"FOREIGN"
            && tokens[size_t(i - 1)].TokenString.toUpper() == u"KEY") {
            // The parenthesis itself is not added; it moves the state, and the words start with
            // the next token.
            state = local;
        } else if (t.TokenString == u"(" && i > 6 && !RefTable.isEmpty() && RefColumns.isEmpty()
                   && state == table) {
            state = referenced;
        } else if (upper == u"REFERENCES" && i > 4) {
            state = table;
        } else if (state == table) {
            // The name ends where a word follows a complete name, so that
            // "REFERENCES t ON DELETE CASCADE" names t only.
            if (RefTable.isEmpty() || RefTable.endsWith(u'.') || t.TokenString == u".")
                RefTable += t.TokenString;
            else
                state = none;
        } else if (state == local) {
            if (t.TokenString == u")")
                state = none;
            else
                append(Columns, t.TokenString);
        } else if (state == referenced) {
            if (t.TokenString == u")")
                break;
            append(RefColumns, t.TokenString);
        }
    }
}


// ===========================================================================
// Statement kinds

namespace {

bool isPg(TDBDrv d) { return d == ddPGSQL || d == ddRedshift; }
bool isFbPg(TDBDrv d) { return d == ddFB || isPg(d); }
// Dialects where a lone ";" ends an ordinary statement even if the script uses another separator.
bool isSemicolonDialect(TDBDrv d) { return d == ddIB || d == ddFB || d == ddORA || d == ddMSSQL; }

// Compares exactly, so callers bring the word into the case of the list first.
bool oneOf(const QString &s, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words)
        if (s == QStringView(w))
            return true;
    return false;
}

// Strings, comments, placeholders and wide strings take no part in a
// statement's structure.
bool isStructural(char16_t kind)
{
    return kind != stString && kind != stComment && kind != stPlaceholder && kind != stWideString;
}

// Expects one of the four verbs in lower case; whatever is not update, delete or merge counts as
// an insert.
TSQLCommandType dmlKindOf(const QString &lowerWord)
{
    if (lowerWord == u"update")
        return sqlDmlUpdate;
    if (lowerWord == u"delete")
        return sqlDmlDelete;
    if (lowerWord == u"merge")
        return sqlDmlMerge;
    return sqlDmlInsert;
}

TSQLCommandType withReturning(TSQLCommandType t)
{
    switch (t) {
    case sqlDmlInsert: return sqlDmlInsertReturning;
    case sqlDmlUpdate: return sqlDmlUpdateReturning;
    case sqlDmlMerge: return sqlDmlMergeReturning;
    case sqlDmlDelete: return sqlDmlDeleteReturning;
    default: return t;
    }
}

} // namespace

// Decides by the first two words in the order of the tests, so the special cases of a dialect come
// before the general lists. Text is needed for WITH alone.
TSQLCommandType ClassifySQLKeywords(const QString &Text, const QString &FirstKeyword,
                                    const QString &SecondKeyword, TDBDrv DBDrv,
                                    const QString &ThirdKeyword)
{
    Q_UNUSED(ThirdKeyword);
    const QString f = FirstKeyword.toLower();
    const QString s = SecondKeyword.toLower();
    if (oneOf(f, {u"commit", u"rollback"}) && oneOf(s, {u"", u"tran", u"transaction"}))
        return sqlTcl;
    if (oneOf(f, {u"set", u"savepoint"}))
        return sqlTcl;
    if (isPg(DBDrv) && f == u"copy")
        return sqlCopy;
    if (oneOf(f, {u"select", u"show"}))
        return sqlDmlSelect;
    if ((isPg(DBDrv) || DBDrv == ddMYSQL) && f == u"explain")
        return sqlDmlSelect;
    // The search starts at 6, behind "with" and at least one more character. Callers that know of
    // an INSERT, UPDATE, DELETE or MERGE behind the WITH part use dmlKindOf and do not come here.
    if (DrvSupportsWithQueries(DBDrv) && f == u"with"
        && Text.indexOf(QStringLiteral("select"), 6, Qt::CaseInsensitive) >= 0)
        return sqlDmlSelect;
    if (oneOf(f, {u"create", u"alter", u"drop", u"undrop", u"comment", u"truncate", u"analyze", u"associate",
                  u"disassociate", u"audit", u"noaudit", u"flashback", u"purge", u"rename"}))
        return sqlDdl;
    if (oneOf(f, {u"grant", u"revoke"}))
        return sqlDcl;
    const bool oraLock = DBDrv == ddORA && f == u"lock" && s == u"table";
    const bool oraExplain = DBDrv == ddORA && f == u"explain" && s == u"plan";
    // From here on the first word is one of this list or one of the two Oracle forms, so the tests
    // below can be short.
    if (!oneOf(f, {u"call", u"delete", u"insert", u"update", u"upsert", u"merge"}) && !oraLock && !oraExplain)
        return sqlOther;
    if (f == u"call")
        return sqlExec;
    if (f == u"delete")
        return sqlDmlDelete;
    if (f == u"update")
        return sqlDmlUpdate;
    if (oneOf(f, {u"upsert", u"merge"}))
        return sqlDmlMerge;
    if (oraLock)
        return sqlLock;
    // Left over are INSERT and Oracle's EXPLAIN PLAN, which adds rows to a plan table.
    return sqlDmlInsert;
}

// Finds the kind from the leading words and, where needed, from words further on: the verb behind
// a WITH part and a RETURNING in Firebird and PostgreSQL.
TSQLCommandType GetSQLCommandType(const QString &Text, TDBDrv DBDrv)
{
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, false, false, 0, 0, 0, tokens);
    if (tokens.size() == 1 && tokens.front().TokenType == stEndOfText)
        return sqlOther;
    if (tokens.size() >= 3)
        stripOuterParentheses(tokens);

    QString kw[3];
    int walked = 0;
    int depth = 0;
    QString withWord;
    bool returning = false;
    const bool fbPg = isFbPg(DBDrv);
    for (const TSQLToken &t : tokens) {
        if (!isStructural(t.TokenType))
            continue;
        const QString text = t.TokenString.trimmed();
        const QString lower = text.toLower();
        // Keeps the first three words, while the count runs on for the tests below.
        if (walked < 3)
            kw[walked] = text;
        ++walked;
        if (t.TokenType == u'(')
            ++depth;
        else if (t.TokenType == u')')
            --depth;
        const QString first = kw[0].toLower();
        // Depth 0 leaves out the verbs inside the parenthesized queries of the WITH list, so "with
        // x as (select 1) delete from t" is a delete.
        if (first == u"with" && depth == 0 && oneOf(lower, {u"insert", u"update", u"delete", u"merge"}))
            withWord = lower;
        const bool dmlFirst = oneOf(first, {u"insert", u"update", u"delete"});
        if (fbPg && walked >= 4 && lower == u"returning" && (dmlFirst || !withWord.isEmpty())) {
            returning = true;
            break;
        }
        // Three words settle most statements. The walk goes on while a WITH has no verb yet or a
        // RETURNING may still follow, so a long script of another kind is not read through here.
        if (walked >= 3) {
            const bool waitWith = first == u"with" && withWord.isEmpty();
            const bool waitReturning = fbPg && (dmlFirst || !withWord.isEmpty());
            if (!waitWith && !waitReturning)
                break;
        }
    }
    if (walked == 0)
        return sqlOther;
    TSQLCommandType result = !withWord.isEmpty() ? dmlKindOf(withWord)
                                                 : ClassifySQLKeywords(Text, kw[0], kw[1], DBDrv, kw[2]);
    if (returning)
        result = withReturning(result);
    return result;
}

// ===========================================================================
// Script splitting

namespace {

// Tells whether the statement holds a body with semicolons of its own, in which case a lone ";"
// must not end it. It is asked again for each ";", with the words gathered so far.
bool isBlockStatement(const QString (&kw)[4], TDBDrv d, bool mentionsRoutine)
{
    const QString a = kw[0].toUpper(), b = kw[1].toUpper(), c = kw[2].toUpper(), e = kw[3].toUpper();
    auto routine = [d](const QString &w) {
        return oneOf(w, {u"FUNCTION", u"PROCEDURE", u"TRIGGER", u"TYPE"}) || (d == ddORA && w == u"PACKAGE");
    };
    if (d == ddMSSQL && a == u"IF")
        return true;
    if (d == ddORA && (a == u"DECLARE" || a == u"BEGIN"))
        return true;
    if (d == ddFB && a == u"EXECUTE" && b == u"BLOCK")
        return true;
    if (d == ddIB || d == ddFB || d == ddORA || d == ddMSSQL || d == ddDB2) {
        // "OR ALTER" is accepted for three of the dialects, "OR REPLACE" for the whole group. The
        // routine word is then the fourth, which is why four words are kept.
        const bool orAlter = d == ddMSSQL || d == ddIB || d == ddFB;
        if (a == u"CREATE" && b == u"OR" && (c == u"REPLACE" || (orAlter && c == u"ALTER")) && routine(e))
            return true;
    }
    // Firebird also writes RECREATE for a routine.
    if ((d == ddIB || d == ddFB) && a == u"RECREATE" && routine(b))
        return true;
    if ((d == ddIB || d == ddFB || d == ddORA || d == ddMSSQL || d == ddMYSQL || d == ddDB2)
        && (a == u"CREATE" || a == u"ALTER") && routine(b))
        return true;
    if (d == ddMYSQL && a == u"CREATE" && b.startsWith(u"DEFINER") && mentionsRoutine)
        return true;
    return false;
}

// Gathers tokens into statements and hands each one out when its end is seen. Tokens have to come
// in text order with their blanks, because texts and line numbers are built from both. The state
// falls in two parts: what belongs to the current statement, cleared by reset, and what runs
// through the script, such as separator, line and start position.
class ScriptSplitter {
public:
    // The callback is kept as a reference, so it has to live as long as the splitter.
    ScriptSplitter(const QString &separator, TDBDrv d, const std::function<void(TSQLStatement &&)> &out,
                   bool includeDelimiters)
        : m_sep(ScriptSeparatorFromTag(separator)), m_d(d), m_out(out), m_includeDelimiters(includeDelimiters)
    {
        // A separator that starts with CR LF also has to work in scripts with LF lines: "\r\nGO"
        // is kept a second time as "\nGO".
        if (m_sep.startsWith(QStringLiteral("\r\n")))
            m_sepLf = m_sep.mid(1);
    }

    void feed(const TSQLToken &t)
    {
        // Empty text delivers its end mark, which is no part of a statement.
        if (t.TokenType == stEndOfText)
            return;
        // Position of the token's last character, counted from 1: a token of 3 characters at 10
        // ends at 12.
        m_lastEnd = t.Offset + qint32(t.TokenString.size()) - 1;
        if (m_d == ddMYSQL)
            feedMySQL(t);
        else
            feedGeneral(t);
    }

    // Hands out the last statement, which may lack a terminator. It has to be called once after
    // the last token, or that statement is lost.
    void finish()
    {
        if (m_inProgress && !m_text.trimmed().isEmpty()) {
            if (isDelimiterStatement())
                endDelimiter(m_lastEnd);
            else
                endStatement(m_lastEnd, QString());
        }
    }

private:
    static int lineFeeds(QStringView s) { return int(s.count(u'\n')); }

    // Clears what belongs to one statement. The line, the start position and the separator are
    // left alone, because they carry on into the next one.
    void reset()
    {
        m_inProgress = false;
        m_text.clear();
        m_offset = 0;
        for (QString &k : m_kw)
            k.clear();
        m_kwCount = 0;
        m_withWord.clear();
        m_returning = false;
        m_mentionsRoutine = false;
        m_trigger = false;
        m_triggerDepth = 0;
        m_tail.clear();
    }

    // InterBase and Firebird change the separator with "SET TERM"; the first two words identify
    // it.
    bool isSetTerm() const
    {
        return (m_d == ddIB || m_d == ddFB) && m_kwCount >= 2 && m_kw[0].toUpper() == u"SET"
            && m_kw[1].toUpper() == u"TERM";
    }

    bool isDelimiterStatement() const { return m_kwCount >= 1 && m_kw[0].toUpper() == u"DELIMITER"; }

    // Lists the collected statement; endPos is its terminator's last
    // character, terminator the text of the terminator itself.
    void endStatement(qint32 endPos, const QString &terminator)
    {
        if (m_text.trimmed().isEmpty()) {
            // Nothing but a terminator (";;", or ";" followed by GO).
            m_line += lineFeeds(m_text) + lineFeeds(terminator);
            reset();
            return;
        }
        qsizetype lead = 0;
        while (lead < m_text.size() && m_text.at(lead).isSpace())
            ++lead;
        // Blank lines in front belong to the collected text, so they are added to reach the line
        // of the first visible character.
        const qint32 lineNumber = m_line + lineFeeds(QStringView(m_text).left(lead));
        const QString text = m_text.trimmed();
        // SET TERM is a command to the splitter and is not handed out. Its third word becomes the
        // separator; the LF form belongs to the old one and is dropped.
        if (isSetTerm()) {
            if (m_kwCount >= 3)
                m_sep = m_kw[2];
            m_sepLf.clear();
        } else {
            TSQLStatement s;
            s.LineNumber = lineNumber;
            s.StartPos = m_startPos;
            s.EndPos = endPos;
            s.Offset = m_offset;
            s.Text = text;
            s.FirstKeyword = m_kw[0];
            s.SecondKeyword = m_kw[1];
            s.ThirdKeyword = m_kw[2];
            // The verb behind a WITH part has precedence over the first word, as in
            // GetSQLCommandType.
            s.CommandType = !m_withWord.isEmpty() ? dmlKindOf(m_withWord)
                                                  : ClassifySQLKeywords(text, m_kw[0], m_kw[1], m_d, m_kw[2]);
            if (m_returning)
                s.CommandType = withReturning(s.CommandType);
            m_out(std::move(s));
        }
        // The next range starts right behind the terminator, so the blanks in front of a statement
        // belong to its range.
        m_startPos = endPos + 1;
        m_line = lineNumber + lineFeeds(text) + lineFeeds(terminator);
        reset();
    }

    void endDelimiter(qint32 endPos)
    {
        const QString text = m_text.trimmed();
        // Skips the nine letters of DELIMITER; what is left is the new separator.
        const QString terminator = text.mid(9).trimmed();
        if (m_includeDelimiters) {
            endStatement(endPos, QString());
        } else {
            // Without a listing the lines still have to be counted, or the statements that follow
            // would get numbers too low.
            qsizetype lead = 0;
            while (lead < m_text.size() && m_text.at(lead).isSpace())
                ++lead;
            m_line += lineFeeds(QStringView(m_text).left(lead)) + lineFeeds(text);
            m_startPos = endPos + 1;
            reset();
        }
        // A DELIMITER without an argument leaves the separator as it was.
        if (!terminator.isEmpty())
            m_sep = terminator;
    }

    void collectKeyword(const TSQLToken &t)
    {
        // An opening parenthesis does not count as a word, so "(select" starts with select.
        if (t.TokenType == u'(')
            return;
        const QString text = t.TokenString.trimmed();
        const QString lower = text.toLower();
        // The array takes four words; the count goes on behind them because other tests ask how
        // many words have passed.
        if (m_kwCount < 4)
            m_kw[m_kwCount] = text;
        ++m_kwCount;
        const QString first = m_kw[0].toLower();
        if (first == u"with" && oneOf(lower, {u"insert", u"update", u"delete", u"merge"}))
            m_withWord = lower;
        // Noted for a MySQL routine with a DEFINER clause, where the routine word comes at no
        // fixed place.
        if (lower == u"procedure" || lower == u"function")
            m_mentionsRoutine = true;
        if (m_d != ddMYSQL && isFbPg(m_d) && m_kwCount >= 4 && lower == u"returning"
            && (oneOf(first, {u"insert", u"update", u"delete"}) || !m_withWord.isEmpty()))
            m_returning = true;
        if (m_d == ddSQLite)
            trackSQLiteTrigger(lower);
    }

    // An SQLite trigger's body runs from BEGIN to its END and holds
    // ";"-ended statements; CASE ... END inside it nests.
    void trackSQLiteTrigger(const QString &lower)
    {
        // TRIGGER is the second word, or the third behind TEMP or TEMPORARY. Words two and three
        // serve this test alone, since a body cannot start that early.
        if (m_kwCount == 2 || m_kwCount == 3) {
            if (m_kw[0].toLower() == u"create" && lower == u"trigger"
                && (m_kwCount == 2 || oneOf(m_kw[1].toLower(), {u"temp", u"temporary"})))
                m_trigger = true;
            return;
        }
        if (!m_trigger)
            return;
        // In "begin select case when 1 then 2 end; end;" the depth runs 1, 2, 1, 0. The first ";"
        // is met at depth 1 and stays in the body, the second at 0 ends the trigger.
        if (lower == u"begin" || lower == u"case")
            ++m_triggerDepth;
        else if (lower == u"end" && m_triggerDepth > 0)
            --m_triggerDepth;
    }

    // Where the separator ends the examined text: the length of what comes
    // before it, or -1. Line breaks written as LF alone count as CR LF.
    qsizetype separatorEnd(const QString &rest) const
    {
        // The separator has to close the examined piece, blanks included: with "\r\nGO" the piece
        // "\r\nGO" gives 0, while "\r\nGOTO" gives -1 because two characters are left.
        qsizetype i = rest.indexOf(m_sep);
        if (!m_sep.isEmpty() && i >= 0 && i + m_sep.size() == rest.size())
            return i;
        if (!m_sepLf.isEmpty()) {
            i = rest.indexOf(m_sepLf);
            if (i >= 0 && i + m_sepLf.size() == rest.size())
                return i;
        }
        return -1;
    }

    void feedGeneral(const TSQLToken &t)
    {
        const QString piece = t.BlanksBeforeToken + t.TokenString;
        const char16_t kind = t.TokenType;
        // A comment between statements belongs to none of them; its lines are counted and its text
        // is dropped. Inside a statement it is kept.
        if (!m_inProgress && kind == stComment) {
            m_line += lineFeeds(piece);
            return;
        }
        if (!m_inProgress) {
            m_inProgress = true;
            m_offset = t.Offset;
        }
        const bool structural = isStructural(kind);
        bool closedBody = false;
        if (structural) {
            qsizetype restStart = 0;
            // An open dollar-quoted body takes in every piece until its tag appears again. What
            // follows the tag in the same piece is examined as usual.
            if (!m_tag.isEmpty()) {
                const qsizetype i = piece.indexOf(m_tag);
                if (i < 0) {
                    m_text += piece;
                    return; // inside a dollar-quoted body nothing ends the statement
                }
                restStart = i + m_tag.size();
                m_tag.clear();
                // Keeps the closing tag from being read further down as the opening of a new body.
                closedBody = true;
            }
            const QString rest = piece.mid(restStart);
            const bool setTerm = isSetTerm();
            // In "SET TERM ; ^" the semicolon is the new separator and not an end, so the word
            // behind TERM is let through without a test. The "^" after it then ends the command.
            const bool setTermWaiting = setTerm && m_kwCount == 2;
            const bool inTriggerBody = m_triggerDepth > 0 && rest.trimmed() == u";";
            qsizetype before = -1;
            if (!setTermWaiting && !inTriggerBody) {
                // A lone ";" ends ordinary statements here, whatever the separator. For a
                // statement with a body the script's own separator is needed, while SET TERM may
                // be ended by ";" too.
                if (isSemicolonDialect(m_d) && rest.trimmed() == u";"
                    && (setTerm || !isBlockStatement(m_kw, m_d, m_mentionsRoutine)))
                    before = rest.indexOf(u';');
                else
                    before = separatorEnd(rest);
            }
            if (before >= 0) {
                // Keeps the part of the piece in front of the separator; the separator goes along
                // as terminator so that its line feeds are counted.
                m_text += piece.left(restStart + before);
                endStatement(t.Offset + qint32(t.TokenString.size()) - 1, rest.mid(before));
                return;
            }
        }
        m_text += piece;
        if (structural) {
            // A PostgreSQL token with two "$" opens a body. The tag is the text from the first to
            // the second: for "$fn$" these are at 0 and 3, which gives "$fn$".
            if (isPg(m_d) && m_tag.isEmpty() && !closedBody && piece.size() > 1
                && t.TokenString.count(u'$') >= 2) {
                const qsizetype a = t.TokenString.indexOf(u'$');
                const qsizetype b = t.TokenString.indexOf(u'$', a + 1);
                m_tag = t.TokenString.mid(a, b - a + 1);
            }
            collectKeyword(t);
        }
    }

    void feedMySQL(const TSQLToken &t)
    {
        const QString piece = t.BlanksBeforeToken + t.TokenString;
        const char16_t kind = t.TokenType;
        // DELIMITER ends with its line and not with a separator. The token that starts the next
        // line is not part of it, so the command ends at m_prevEnd and the token is then handled
        // under the new separator.
        if (m_inProgress && isDelimiterStatement()) {
            if (t.BlanksBeforeToken.contains(u'\n') || t.BlanksBeforeToken.contains(u'\r')) {
                endDelimiter(m_prevEnd);
            } else {
                m_text += piece;
                m_prevEnd = m_lastEnd;
                return;
            }
        }
        m_prevEnd = m_lastEnd;
        if (!m_inProgress && kind == stComment) {
            m_line += lineFeeds(piece);
            return;
        }
        if (!m_inProgress) {
            m_inProgress = true;
            m_offset = t.Offset;
        }
        // A separator inside a string is text. The kept tail is dropped too, so that a terminator
        // cannot be pieced together across the string.
        if (!isStructural(kind)) {
            m_text += piece;
            m_tail.clear();
            return;
        }
        // DELIMITER as the first word is not searched for the separator, because the rest of its
        // line is a new separator and no SQL.
        if (m_kwCount > 0 || t.TokenString.compare(u"DELIMITER", Qt::CaseInsensitive) != 0) {
            // The terminator may span tokens ("//" is two), so look at the
            // end of what came before as well, never at the whole text.
            const QString candidate = m_tail + piece;
            const qsizetype i = m_sep.isEmpty() ? -1 : candidate.indexOf(m_sep);
            // With "//" the first slash finds nothing and is kept as tail. The second makes the
            // candidate "//", so the tail is taken off the text again and the statement ends in
            // front of both.
            if (i >= 0) {
                const QString rest = candidate.mid(i + m_sep.size());
                m_text.chop(m_tail.size());
                m_text += candidate.left(i);
                // The end is counted back from the token's end by what follows the separator,
                // since one token may hold both.
                endStatement(t.Offset + qint32(t.TokenString.size() - rest.size()) - 1, m_sep);
                // Text behind the separator in the same token opens the next statement, with its
                // own offset.
                if (!rest.trimmed().isEmpty()) {
                    m_inProgress = true;
                    m_offset = t.Offset + qint32(t.TokenString.size() - rest.size());
                    m_text = rest;
                }
                return;
            }
            // One character less than the separator is enough: a longer tail would already have
            // held it whole.
            const qsizetype keep = m_sep.size() - 1;
            m_tail = keep > 0 ? candidate.right(keep) : QString();
        }
        m_text += piece;
        collectKeyword(t);
    }

    // Changes in the middle of a script through SET TERM or DELIMITER.
    QString m_sep;
    // The same separator with LF instead of CR LF; empty if it does not start with a line break.
    QString m_sepLf;
    TDBDrv m_d;
    const std::function<void(TSQLStatement &&)> &m_out;
    bool m_includeDelimiters;

    qint32 m_line = 1;
    // Where the range of the next statement begins, counted from 1.
    qint32 m_startPos = 1;
    qint32 m_lastEnd = 0;
    // End of the token before the current one, needed when the current token shows that a
    // DELIMITER line is over.
    qint32 m_prevEnd = 0;
    bool m_inProgress = false;
    QString m_text;
    qint32 m_offset = 0;
    QString m_kw[4];
    // Words seen in the statement, which may be more than the four stored.
    int m_kwCount = 0;
    QString m_withWord;
    bool m_returning = false;
    bool m_mentionsRoutine = false;
    bool m_trigger = false; // SQLite CREATE [TEMP] TRIGGER
    int m_triggerDepth = 0; // open BEGIN and CASE blocks in it
    QString m_tag;  // open dollar-quoted body
    QString m_tail; // MySQL: end of the text before the current piece
};

} // namespace

void SplitSQLScript(const QString &Script, const QString &Separator, TDBDrv DBDrv,
                    const std::function<void(TSQLStatement &&)> &Statement, bool IncludeDelimiterStatements,
                    bool IncludeComments)
{
    // Each token goes to the splitter as it is read, and each statement on
    // as soon as it ends: memory follows the longest statement, not the
    // script's tokens or statements.
    TSQLTokens unused;
    ScriptSplitter splitter(Separator, DBDrv, Statement, IncludeDelimiterStatements);
    tokenize(Script, DBDrv, 0, false, IncludeComments, true, 0, 0, 0, unused,
             [&splitter](TSQLToken &&t) { splitter.feed(t); });
    // The splitter learns of the end of the script here, as the end mark itself is not passed on
    // behind other tokens.
    splitter.finish();
}

// Collects the statements in a list, for callers that need them together; the form with a callback
// needs less memory.
void SplitSQLScript(const QString &Script, const QString &Separator, TDBDrv DBDrv, TSQLStatements &Statements,
                    bool IncludeDelimiterStatements, bool IncludeComments)
{
    Statements.clear();
    SplitSQLScript(
        Script, Separator, DBDrv, [&Statements](TSQLStatement &&s) { Statements.push_back(std::move(s)); },
        IncludeDelimiterStatements, IncludeComments);
}

// Text brings the script in and takes the statement out. If nothing is found the result is false
// and the parameters stay as they were. Positions count from 1.
bool GetScriptStatementAtPosition(const QString &Separator, TDBDrv DBDrv, qint32 Position,
                                  QString &Text, qint32 &Offset, qint32 &EndPos,
                                  qint32 &StartPos, qint32 &LineNumber)
{
    TSQLStatements statements;
    // DELIMITER commands and comments are listed as well, so that a position on them is found too.
    SplitSQLScript(Text, Separator, DBDrv, statements, true, true);
    const TSQLStatement *found = nullptr;
    for (const TSQLStatement &s : statements) {
        if (s.StartPos <= Position && Position <= s.EndPos) {
            found = &s;
            break;
        }
    }
    // A position behind the last statement, such as the caret after a final line break, is taken
    // to mean that statement.
    if (!found && !statements.empty() && statements.back().EndPos < Position)
        found = &statements.back();
    if (!found)
        return false;
    Text = found->Text;
    Offset = found->Offset;
    EndPos = found->EndPos;
    StartPos = found->StartPos;
    LineNumber = found->LineNumber;
    return true;
}

// Narrows a statement to the block around Position, for example one side of a UNION. Text is
// replaced by the block, and Offset tells where it starts in the text passed in, counted from 1.
bool GetSQLBlockAtPosition(TDBDrv DBDrv, qint32 Position, qint32 &Offset, QString &Text)
{
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, true, true, 2, Position, 0, tokens);
    // Both an empty list and a lone end mark mean that no block is there, for instance behind a
    // final semicolon.
    if (tokens.empty() || (tokens.size() == 1 && tokens.front().TokenType == stEndOfText)) {
        Text.clear();
        Offset = 0;
        return false;
    }
    QString block = JoinSQLTokens(tokens, 0, -1);
    // The offset is that of the first token, so the blanks joined in front of it have to go for
    // Text and Offset to agree.
    qsizetype lead = 0;
    while (lead < block.size() && block.at(lead).isSpace())
        ++lead;
    Text = block.mid(lead);
    Offset = tokens.front().Offset;
    return true;
}

// ===========================================================================
// Table analysis

namespace {

// Folds an unquoted name the way the dialect stores it: 0 means lower case, 1 upper case, and
// other values leave the name alone.
QString foldByDialect(const QString &name, TDBDrv d)
{
    switch (DrvIdentifierCase(d)) {
    case 0: return name.toLower();
    case 1: return name.toUpper();
    default: return name;
    }
}

// RETURNING makes no difference to where the tables stand, so the analyzer works with the plain
// kind.
TSQLCommandType baseKind(TSQLCommandType t)
{
    switch (t) {
    case sqlDmlInsertReturning: return sqlDmlInsert;
    case sqlDmlUpdateReturning: return sqlDmlUpdate;
    case sqlDmlMergeReturning: return sqlDmlMerge;
    case sqlDmlDeleteReturning: return sqlDmlDelete;
    default: return t;
    }
}

// Sections where table names can stand; elsewhere names are columns or functions and are passed
// over.
bool isListSection(TSQLSection s)
{
    return s == ssqlFrom || s == ssqlInsertInto || s == ssqlMergeInto || s == ssqlMergeUsing || s == ssqlUpdate;
}

// Collects the tables a statement names and a tree of its parentheses. Each parenthesis that is
// examined becomes a branch with an id equal to its place in the tree, and each table notes the
// branch it stands in. One call of analyze handles one branch and calls itself for those inside.
// The token list is held by reference and has to outlive the object.
class TableAnalyzer {
public:
    TableAnalyzer(const TSQLTokens &tokens, TDBDrv d, TSQLCommandType kind, TSQLTree &tree,
                  TSQLBranchTables &tables, bool noAliases)
        : m_tk(tokens), m_n(qsizetype(tokens.size())), m_d(d), m_kind(baseKind(kind)), m_tree(tree),
          m_tables(tables), m_noAliases(noAliases), m_afterOpenings(size_t(m_n) + 1, m_n)
    {
        // Where each run of "(" ends, so that no branch scans the run again.
        for (qsizetype i = m_n - 1; i >= 0; --i)
            m_afterOpenings[size_t(i)] = m_tk[size_t(i)].TokenString == u"(" ? m_afterOpenings[size_t(i) + 1] : i;
    }

    void run() { analyze(0, -1, ssqlNone, false, false, false); }

    // Real statements nest a few levels; the bound keeps the recursion far
    // from the end of any thread's stack.
    static constexpr int kMaxNesting = 256;

private:
    struct Ref {
        bool active = false; // a name is being collected
        bool done = false;   // added; the rest of the reference is ignored
        bool expectAlias = false;
        QString name;
        qint32 pos = 0;
    };

    // A position outside the list gives an empty text, so neighbours can be asked for without a
    // check.
    QString upperAt(qsizetype i) const { return i >= 0 && i < m_n ? m_tk[size_t(i)].TokenString.toUpper() : QString(); }
    bool isText(qsizetype i, const char16_t *s) const { return i >= 0 && i < m_n && m_tk[size_t(i)].TokenString == QStringView(s); }

    // Words that end one table reference and let another follow; the comma is one of them.
    bool isJoinWord(const QString &u) const
    {
        return oneOf(u, {u",", u"LEFT", u"RIGHT", u"FULL", u"INNER", u"OUTER", u"JOIN", u"NATURAL", u"CROSS"})
            || (isPg(m_d) && u == u"LATERAL") || (m_d == ddMYSQL && u == u"STRAIGHT_JOIN");
    }

    // The section a keyword at i opens, with the tokens it takes.
    bool sectionAt(qsizetype i, TSQLSection current, bool clausesAllowed, TSQLSection *next, int *taken) const
    {
        const QString u = upperAt(i);
        *taken = 1;
        // A set operator leaves no section open until the next SELECT sets one.
        if (oneOf(u, {u"UNION", u"MINUS", u"INTERSECT", u"EXCEPT"})) {
            *next = ssqlNone;
            return true;
        }
        if (u == u"SELECT" || u == u"WITH") {
            *next = ssqlSelect;
            return true;
        }
        // In "extract(year from d)" the parenthesis does not start with a query, so this FROM
        // opens no table list and d is not taken for a table.
        if (u == u"FROM" && clausesAllowed) {
            *next = ssqlFrom;
            return true;
        }
        // Tied to a query in the same way, as "over (order by x)" belongs to a window and not to
        // the statement. BY is taken along with the word.
        if (u == u"ORDER" && upperAt(i + 1) == u"BY" && clausesAllowed) {
            *next = ssqlOrderBy;
            *taken = 2;
            return true;
        }
        if (u == u"WHERE") {
            *next = ssqlWhere;
            return true;
        }
        if (u == u"GROUP" && upperAt(i + 1) == u"BY") {
            *next = ssqlGroupBy;
            *taken = 2;
            return true;
        }
        if (u == u"HAVING") {
            *next = ssqlHaving;
            return true;
        }
        const bool ins = m_kind == sqlDmlInsert, upd = m_kind == sqlDmlUpdate, mrg = m_kind == sqlDmlMerge,
                   del = m_kind == sqlDmlDelete;
        if (del && u == u"DELETE") {
            *next = ssqlDelete;
            return true;
        }
        // UPDATE opens a section as the very first token alone, so that a later "for update" is
        // not mistaken for one.
        if (upd && u == u"UPDATE" && i == 0) {
            *next = ssqlUpdate;
            return true;
        }
        // The word in front is checked because INTO has other uses, such as "select ... into".
        if (ins && u == u"INTO" && upperAt(i - 1) == u"INSERT") {
            *next = ssqlInsertInto;
            return true;
        }
        if (mrg && u == u"INTO" && upperAt(i - 1) == u"MERGE") {
            *next = ssqlMergeInto;
            return true;
        }
        if ((ins || upd || mrg || del) && u == u"RETURNING") {
            *next = ssqlReturning;
            return true;
        }
        if ((ins || upd || mrg) && u == u"SET") {
            *next = ssqlSet;
            return true;
        }
        if (ins && u == u"VALUES" && current == ssqlInsertInto) {
            *next = ssqlInsertValues;
            return true;
        }
        if (mrg && u == u"USING" && current == ssqlMergeInto) {
            *next = ssqlMergeUsing;
            return true;
        }
        return false;
    }

    // Keeps the name twice: as written, and folded to the dialect's stored form. A quoted name is
    // not folded as a whole; with dots the parts are handled one by one.
    void addRef(Ref &r, int branchId)
    {
        TSQLBranchTable t;
        t.BranchId = branchId;
        t.SQLTableName = r.name;
        QString name = r.name;
        if (name.contains(u'.'))
            name = NormalizeSQLTableName(name, m_d);
        if (!name.contains(u'"'))
            name = foldByDialect(name, m_d);
        t.TableName = name;
        t.TablePos = r.pos;
        m_tables.push_back(std::move(t));
        r.done = true;
        r.active = false;
    }

    // Called wherever a reference can end. A name without an alias is added here, while one that
    // stops at a dot is incomplete and dropped.
    void endRef(Ref &r, int branchId)
    {
        if (r.active && !r.done && !r.name.endsWith(u'.'))
            addRef(r, branchId);
        r = Ref();
    }

    bool nameCompleteAfter(qsizetype i) const { return !isText(i + 1, u"."); }

    // The first token at or after i that is not "(".
    qsizetype skipOpenings(qsizetype i) const { return i < 0 || i >= m_n ? i : m_afterOpenings[size_t(i)]; }

    // Returns the index after the branch.
    qsizetype analyze(qsizetype start, int parentId, TSQLSection parentSection, bool paren, bool continuesFrom,
                      bool joinCondition)
    {
        // Branches are reached through this index and not through a kept reference, because the
        // recursion appends to the tree and may move its elements.
        const int id = int(m_tree.size());
        TSQLBranch b;
        b.ParentId = parentId;
        b.ParentSection = parentSection;
        b.EndSection = parentSection;
        b.StartTokenString = m_tk[size_t(start)].TokenString;
        b.StartOffset = m_tk[size_t(start)].Offset;
        m_tree.push_back(b);
        // A branch on the last token has no content and is closed at once, as it also is when the
        // tree has grown to the number of tokens.
        if (start == m_n - 1 || qsizetype(m_tree.size()) > m_n - 1) {
            m_tree[size_t(id)].EndTokenString = b.StartTokenString;
            m_tree[size_t(id)].EndOffset = b.StartOffset;
            return start + 1;
        }

        TSQLSection section = parentSection;
        // A parenthesis may carry on the list of its parent: in "from (a join b on a.x = b.x)" the
        // names inside are tables from the first token.
        bool listOpen = continuesFrom;
        bool inJoinCondition = joinCondition;
        bool afterDerived = false;
        Ref ref;
        qsizetype i = paren ? start + 1 : start;
        qsizetype lastWalked = start;
        bool clausesAllowed = true;
        // Clause words count in a parenthesis that holds a query, also behind further openings as
        // in "((select". In others, FROM and ORDER BY belong to a function or window.
        if (paren) {
            const QString first = upperAt(skipOpenings(i));
            clausesAllowed = first == u"SELECT" || first == u"WITH";
        }

        auto finish = [&](bool ended) {
            endRef(ref, id);
            TSQLBranch &me = m_tree[size_t(id)];
            if (ended) {
                const TSQLToken &last = m_tk[size_t(lastWalked)];
                // The end moves forward only, so a value set earlier in front of an inner
                // parenthesis is not taken back.
                if (last.Offset > me.EndOffset) {
                    me.EndTokenString = last.TokenString;
                    me.EndOffset = last.Offset;
                }
                me.EndSection = section;
                // When a parenthesis without a query of its own reaches the last token, its end is
                // handed up to the parents, as far as the first one that is a query.
                if (lastWalked == m_n - 1 && me.StartSection == ssqlNone) {
                    for (int p = me.ParentId; p >= 0; p = m_tree[size_t(p)].ParentId) {
                        TSQLBranch &up = m_tree[size_t(p)];
                        up.EndTokenString = me.EndTokenString;
                        up.EndOffset = me.EndOffset;
                        up.EndSection = me.EndSection;
                        if (up.StartSection != ssqlNone)
                            break;
                    }
                }
            }
        };

        while (i < m_n && !m_stop) {
            const TSQLToken &t = m_tk[size_t(i)];
            lastWalked = i;
            if (t.TokenType == u'(') {
                // Empty parentheses and those around one token, as in "now()" and "count(*)", are
                // stepped over and make no branch.
                if (isText(i + 1, u")")) {
                    lastWalked = i + 1;
                    i += 2;
                    continue;
                }
                if (isText(i + 2, u")") && !isText(i + 1, u"(")) {
                    lastWalked = i + 2;
                    i += 3;
                    continue;
                }
                if (listOpen && ref.active && !ref.done) {
                    // "insert into t (a, b)": t is the table; elsewhere a
                    // name before "(" is a table function.
                    if (section == ssqlInsertInto && !ref.name.endsWith(u'.'))
                        addRef(ref, id);
                    else
                        ref = Ref();
                }
                // Stretches the branch to the token in front of the parenthesis before going
                // inside; the end is extended again when the branch finishes.
                if (i > start) {
                    m_tree[size_t(id)].EndTokenString = m_tk[size_t(i - 1)].TokenString;
                    m_tree[size_t(id)].EndOffset = m_tk[size_t(i - 1)].Offset;
                }
                m_tree[size_t(id)].EndSection = section;
                const qsizetype j = skipOpenings(i);
                TSQLSection dummy;
                int taken;
                // Looks past further openings at the first real word, to tell a sub-select from a
                // parenthesized join.
                const bool innerIsClause = sectionAt(j, section, true, &dummy, &taken);
                // A parenthesized join follows FROM, a join word or ON; after
                // a name the parentheses hold a table function's arguments.
                const QString before = upperAt(i - 1);
                const bool afterListWord = before == u"FROM" || before == u"ON" || before == u"("
                    || isJoinWord(before) || (i - 1 == start && paren);
                const bool continues = section == ssqlFrom && listOpen && !innerIsClause && afterListWord;
                // Behind ON the parentheses hold a condition, so its names are columns and must
                // not be listed as tables.
                const bool condition = continues && (upperAt(i - 1) == u"ON" || inJoinCondition);
                if (++m_depth > kMaxNesting)
                    throw Exception(
                        QStringLiteral("The statement nests parentheses more than %1 levels deep").arg(kMaxNesting));
                const qsizetype after = analyze(i, id, section, true, continues && !condition, condition);
                --m_depth;
                // The result may lie behind the last token, hence the limit.
                lastWalked = std::min(after, m_n) - 1;
                i = after;
                // The parenthesis was a sub-select or an argument list, so a word behind it is an
                // alias and not a table.
                if (listOpen && !continues)
                    afterDerived = true;
                continue;
            }
            if (t.TokenType == u')') {
                if (paren) {
                    finish(true);
                    return i + 1;
                }
                // Unbalanced: stop the whole analysis with what was found.
                m_stop = true;
                endRef(ref, id);
                return m_n;
            }

            TSQLSection next;
            int taken;
            // The pending reference has to be closed before the section changes, because its table
            // belongs to the old section.
            if (sectionAt(i, section, clausesAllowed, &next, &taken)) {
                endRef(ref, id);
                // The first section opened in a parenthesis tells what it is; ssqlSelect marks a
                // sub-query. The outermost branch is left at ssqlNone.
                if (paren && m_tree[size_t(id)].StartSection == ssqlNone)
                    m_tree[size_t(id)].StartSection = next;
                section = next;
                listOpen = isListSection(next);
                inJoinCondition = false;
                afterDerived = false;
                lastWalked = i + taken - 1;
                i += taken;
                continue;
            }
            if (listOpen)
                listToken(i, section, ref, id, listOpen, inJoinCondition, afterDerived);
            ++i;
        }
        finish(true);
        return i;
    }

    // Takes one token of a table list and moves the reference in hand on: name, dots, alias. For
    // "a x join b y" it adds a with alias x, ends it at JOIN and then adds b with alias y.
    void listToken(qsizetype i, TSQLSection section, Ref &ref, int id, bool &listOpen, bool &inJoinCondition,
                   bool &afterDerived)
    {
        const TSQLToken &t = m_tk[size_t(i)];
        const QString u = t.TokenString.toUpper();
        if ((section == ssqlMergeInto || section == ssqlMergeUsing) && oneOf(u, {u"INTO", u"USING", u"ONLY"}))
            return;
        // The condition behind ON lasts until a join word; up to there names are columns.
        if (inJoinCondition) {
            if (isJoinWord(u)) {
                inJoinCondition = false;
                endRef(ref, id);
            }
            return;
        }
        if (isJoinWord(u)) {
            endRef(ref, id);
            afterDerived = false;
            return;
        }
        if (u == u"ON") {
            endRef(ref, id);
            // ON ends the table list of a MERGE, and ON CONFLICT that of an INSERT. Elsewhere it
            // starts a join condition behind which more tables may follow.
            if (section == ssqlMergeUsing || (section == ssqlInsertInto && upperAt(i + 1) == u"CONFLICT"))
                listOpen = false;
            else
                inJoinCondition = true;
            return;
        }
        // AS is passed without clearing the flag, so that the word behind it is skipped as well.
        if (afterDerived) {
            // The alias of a derived table or table function names no table.
            if (u != u"AS")
                afterDerived = false;
            return;
        }
        if (ref.done)
            return;
        if (u == u"AS") {
            if (ref.active)
                ref.expectAlias = true;
            return;
        }
        if (t.TokenString == u".") {
            if (ref.active)
                ref.name += u'.';
            return;
        }
        if (!ref.active) {
            // A keyword cannot start a table name unless it is quoted. ddUnknown selects the
            // standard word list, whatever the dialect of the statement.
            if (t.TokenType != stString && IsSQLKeyword(t.TokenString, ddUnknown))
                return;
            ref.active = true;
            ref.name = t.TokenString;
            ref.pos = t.Offset;
            // Without aliases the table is added as soon as no dot follows, so the words behind it
            // do not matter.
            if (m_noAliases && nameCompleteAfter(i))
                addRef(ref, id);
            return;
        }
        if (ref.name.endsWith(u'.')) {
            ref.name += t.TokenString;
            if (m_noAliases && nameCompleteAfter(i))
                addRef(ref, id);
            return;
        }
        // Behind AS any word is an alias. Without AS an unquoted keyword is not, as it more likely
        // belongs to the syntax.
        if (ref.expectAlias || t.TokenType == stString || !IsSQLKeyword(t.TokenString, ddUnknown)) {
            const QString alias = t.TokenString;
            addRef(ref, id);
            // The table is the last one in the list, since addRef has just put it there.
            if (!m_noAliases)
                m_tables.back().TableAlias = alias;
        }
    }

    const TSQLTokens &m_tk;
    const qsizetype m_n;
    const TDBDrv m_d;
    const TSQLCommandType m_kind;
    TSQLTree &m_tree;
    TSQLBranchTables &m_tables;
    const bool m_noAliases;
    std::vector<qsizetype> m_afterOpenings;
    int m_depth = 0;
    // Set by a closing parenthesis without a partner; it ends the walk, and the tables found up to
    // there remain.
    bool m_stop = false;
};

} // namespace

// Fills the list of tables and the tree; offsets in both count from 1 in Text. With NoAliases the
// table names alone are collected.
void AnalyzeSQLTables(const QString &Text, TDBDrv DBDrv, TSQLBranchTables &Tables, TSQLTree &Tree,
                      bool NoAliases)
{
    Tables.clear();
    Tree.clear();
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, false, false, 0, 0, 0, tokens);
    stripOuterParentheses(tokens);
    // Two tokens cannot name a table in a statement, so both results stay empty; this also covers
    // empty text.
    if (tokens.size() <= 2)
        return;
    // The kind is asked for the tokens left after outer parentheses are gone. They were listed
    // without blanks, so one is put between them to keep the words apart.
    QString joined;
    for (const TSQLToken &t : tokens) {
        if (!joined.isEmpty())
            joined += u' ';
        joined += t.TokenString;
    }
    TableAnalyzer(tokens, DBDrv, GetSQLCommandType(joined, DBDrv), Tree, Tables, NoAliases).run();
}

// Folds each part of a dotted name by itself, so that a quoted part keeps its case: with
// lower-case folding Sales."Ord" becomes sales."Ord". Names of file formats are not folded, and
// without schemas the name is returned unchanged.
QString NormalizeSQLTableName(const QString &Name, TDBDrv DBDrv)
{
    const bool file = IsFileFormatDrv(DBDrv);
    if (!DrvHasSchemas(DBDrv) && !file)
        return Name;
    TStringArray parts = SplitToArray(Name, QStringLiteral("."));
    for (QString &p : parts)
        if (!IsDoubleQuoted(p) && !file)
            p = foldByDialect(p, DBDrv);
    return parts.join(u'.');
}

// Finds the table an alias stands for at a position in a script. It narrows from script to
// statement to block, analyzes the block and translates the table's position back. If no alias
// matches, the three results stay as passed in.
void FindAliasTable(const QString &Script, const QString &Separator, TDBDrv DBDrv, QString &TableName,
                    QString &SQLTableName, qint32 &TablePos, qint32 Position, const QString &Alias)
{
    QString statement = Script;
    qint32 stmtOffset = 0, endPos = 0, startPos = 0, line = 0;
    if (!GetScriptStatementAtPosition(Separator, DBDrv, Position, statement, stmtOffset, endPos, startPos, line)) {
        TableName.clear();
        return;
    }
    // Both numbers count from 1, hence the + 1: position 25 in a statement that starts at 20 is
    // its character 6.
    qint32 pos = Position - stmtOffset + 1;
    QString block = statement;
    qint32 blockOffset = 0;
    if (!GetSQLBlockAtPosition(DBDrv, pos, blockOffset, block)) {
        TableName.clear();
        return;
    }
    // The same step from the statement to the block, so that pos can be compared with the offsets
    // in the tree.
    pos = pos - blockOffset + 1;

    TSQLBranchTables tables;
    TSQLTree tree;
    AnalyzeSQLTables(block, DBDrv, tables, tree, false);

    auto contains = [&](const TSQLBranch &b) { return b.StartOffset <= pos && pos <= b.EndOffset; };
    // Finds the deepest branch behind the given one that holds the position; it is the one with
    // the greatest start. If that is a sub-select, the position lies in another query than the
    // alias.
    auto innermostStartsSelect = [&](int from) {
        const TSQLBranch *inner = nullptr;
        for (size_t k = size_t(from) + 1; k < tree.size(); ++k)
            if (contains(tree[k]) && (!inner || tree[k].StartOffset > inner->StartOffset))
                inner = &tree[k];
        return inner && inner->StartSection == ssqlSelect;
    };
    auto visible = [&](int branch) {
        int b = branch;
        // A parenthesized join inside a FROM list is seen from its query.
        while (b >= 0 && tree[size_t(b)].StartSection == ssqlNone && tree[size_t(b)].ParentSection == ssqlFrom
               && tree[size_t(b)].ParentId >= 0 && !contains(tree[size_t(b)]))
            b = tree[size_t(b)].ParentId;
        // The alias counts if its query holds the position and no inner select lies in between.
        return b >= 0 && contains(tree[size_t(b)]) && !innermostStartsSelect(b);
    };
    for (const TSQLBranchTable &t : tables) {
        if (t.TableAlias.compare(Alias, Qt::CaseInsensitive) != 0 || !visible(t.BranchId))
            continue;
        TableName = t.TableName;
        SQLTableName = t.SQLTableName;
        // Goes back through both steps, taking 1 off each time because the positions count from 1:
        // 5 in a block at 3 of a statement at 20 gives 5 + 3 - 1 + 20 - 1 = 26.
        TablePos = t.TablePos + blockOffset - 1 + stmtOffset - 1;
        return;
    }
}

// Gives the table of a simple query. The word FROM has to occur exactly once, so sub-selects,
// unions and calls such as extract(year from d) give an empty name; with several tables the first
// is returned.
QString GetQueryTableName(const QString &Text, TDBDrv DBDrv)
{
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, false, true, 0, 0, 0, tokens);
    int froms = 0;
    for (const TSQLToken &t : tokens)
        if (t.TokenString.toUpper() == u"FROM")
            ++froms;
    if (froms != 1)
        return QString();
    TSQLBranchTables tables;
    TSQLTree tree;
    AnalyzeSQLTables(Text, DBDrv, tables, tree, true);
    return tables.empty() ? QString() : tables.front().TableName;
}

// Answers for queries of the form "select * from t", which has at least four tokens. The star has
// to stand directly in front of FROM, as it also does in "select a, * from t".
QString GetSelectAllTableName(const QString &Text, TDBDrv DBDrv)
{
    TSQLTokens tokens;
    SQLTokenize(Text, DBDrv, 0, false, false, true, 0, 0, 0, tokens);
    if (tokens.size() < 4 || tokens.front().TokenString.toLower() != u"select")
        return QString();
    for (size_t i = 1; i < tokens.size(); ++i)
        if (tokens[i].TokenString.toLower() == u"from" && tokens[i - 1].TokenString == u"*")
            return GetQueryTableName(Text, DBDrv);
    return QString();
}

} // namespace tabulix
