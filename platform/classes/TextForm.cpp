/*
 * Turns the object tree into its text form and back. TextWriter walks the tree recursively and
 * appends to one string, with a shared indent level deciding where each new line starts.
 * TextParser is a recursive descent parser with one token of lookahead: next() scans a token into
 * the member fields, and each grammar method starts on the first token of its construct and leaves
 * the token after it current. Binary data is the exception, read straight from the characters.
 * Syntax errors and numbers that can't be written end the conversion with an exception.
 */
#include "platform/classes/StreamForm.h"

#include "platform/rtl/Exceptions.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace tabulix {

namespace {

// Counts UTF-16 units of the source string, not columns of output: a unit written as #code still
// counts as one, so such lines come out longer.
constexpr int kStringLineLength = 64; // characters of a string per text line
constexpr int kBinaryBytesPerLine = 32;
// Bounds the parser's recursion. Objects and values draw on the same budget, since a property's
// value starts one deeper than the object holding it.
constexpr int kMaxTextFormDepth = 200;
const QLatin1String kLineBreak("\r\n");

// ---- numbers ---------------------------------------------------------------

void ensurePoint(std::string &s)
{
    // Fixed notation writes 5.0 as "5", which the parser would take for an integer. The added ".0"
    // keeps it a float.
    if (s.find('.') == std::string::npos)
        s += ".0";
}

// Shortest text that reads back as the same double, in fixed notation.
std::string formatDouble(double d)
{
    // Infinities and NaN have no text form here; "inf" or "nan" would read back as an identifier.
    if (!std::isfinite(d))
        throw EWriteError(QStringLiteral("Invalid floating point value"));
    // The longest results are tiny values with about 325 decimals; the largest double takes 309
    // digits. That is why the result code isn't checked.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    ensurePoint(s);
    return s;
}

// Formats the float itself rather than a widened double: 0.1f gives "0.1", while the double made
// from it would give "0.10000000149011612". The caller adds the suffix.
std::string formatSingle(float f)
{
    if (!std::isfinite(f))
        throw EWriteError(QStringLiteral("Invalid floating point value"));
    char buf[80];
    const auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    ensurePoint(s);
    return s;
}

// Tests whether the stored value survives the trip to double and back. d is set even when the
// answer is false.
bool isDoubleExact(const TExtended80 &raw, double &d)
{
    d = ExtendedToDouble(raw);
    return DoubleToExtended(d) == raw;
}

std::string formatExtended(const TExtended80 &raw)
{
    double d = 0;
    // Takes the short double text where nothing is lost by it. parseExtended recognises such text
    // and restores the same stored form.
    if (isDoubleExact(raw, d))
        return formatDouble(d);
#if LDBL_MANT_DIG == 64
    // Not a double: 21 significant digits, which always read back exactly.
    long double x = 0;
    // Only the ten value bytes are copied. A long double usually occupies more, and the rest stays
    // as initialised.
    std::memcpy(&x, raw.data(), 10);
    if (!std::isfinite(x))
        throw EWriteError(QStringLiteral("Invalid floating point value"));
    // The decimal exponent of the leading digit, such as 3 for 1234.5. Zero is handled apart
    // because its logarithm is minus infinity, which can't be converted to int.
    const int exponent = x == 0 ? 0 : int(std::floor(std::log10(std::fabs(x))));
    char buf[5000];
    // Beyond the range of a double the fixed form would run to hundreds or
    // thousands of digits: the exponent form says the same in 21.
    if (exponent > 308 || exponent < -308) {
        // One digit before the point and 20 after it make the 21. The point is already there, so
        // ensurePoint isn't needed.
        const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 20);
        return std::string(buf, r.ptr);
    }
    // Keeps 21 significant digits: exponent 3 gives 17 decimals after 4 integer digits, and
    // exponent -2 gives 22 decimals, the first of them zero. From exponent 20 upwards there are no
    // decimals.
    const int precision = std::max(0, 20 - exponent);
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, precision);
    std::string s(buf, r.ptr);
    ensurePoint(s);
    return s;
#else
    // Without an 80-bit long double, the text carries only the precision of the double.
    return formatDouble(d);
#endif
}

// The choice of precision rests on the exact spelling. "0.1" equals what formatDouble writes, so
// it becomes the stored form of that double; "0.10" doesn't match and is parsed again as a long
// double where that has 80 bits, giving a slightly different value.
TExtended80 parseExtended(const std::string &text, bool &ok)
{
    double d = 0;
    const char *end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, d);
    // Out of range is let through for now: 1e400 overflows a double but fits the extended form.
    // The whole text must still have been consumed.
    ok = r.ptr == end && (r.ec == std::errc() || r.ec == std::errc::result_out_of_range);
    if (!ok)
        return {};
    // Our writer's text of a double reads back as that double; any other
    // text keeps the full precision of the stored form.
    if (r.ec == std::errc() && std::isfinite(d) && formatDouble(d) == text)
        return DoubleToExtended(d);
#if LDBL_MANT_DIG == 64
    // Values beyond the range of a double still fit the stored form.
    long double x = 0;
    const auto rl = std::from_chars(text.data(), end, x);
    ok = rl.ec == std::errc() && rl.ptr == end;
    TExtended80 raw{};
    std::memcpy(raw.data(), &x, 10);
    return raw;
#else
    // There is no wider type to try here, so a number outside the range of a double is refused.
    if (r.ec != std::errc())
        ok = false;
    return DoubleToExtended(d);
#endif
}

// ---- writer ----------------------------------------------------------------

class TextWriter {
public:
    QString out;

    void object(const TStreamObject &o)
    {
        indent();
        // The header has room for one word, so ffInherited wins when ffInline is set as well.
        if (o.flags & ffInherited)
            out += QLatin1String("inherited ");
        else if (o.flags & ffInline)
            out += QLatin1String("inline ");
        else
            out += QLatin1String("object ");
        // An unnamed object gets its class name alone. The parser tells the two forms apart by the
        // colon.
        if (!o.name.isEmpty())
            out += o.name + QLatin1String(": ");
        out += o.className;
        if (o.flags & ffChildPos)
            out += QLatin1String(" [") + QString::number(o.childPos) + QLatin1Char(']');
        out += kLineBreak;
        ++m_level;
        // Properties go before children. The tree keeps them in separate lists, so any mixing in a
        // parsed text isn't reproduced.
        for (const TStreamProperty &p : o.properties)
            property(p);
        for (const TStreamObject &child : o.children)
            object(child);
        --m_level;
        indent();
        out += QLatin1String("end") + kLineBreak;
    }

private:
    void indent() { out += QString(m_level * 2, QLatin1Char(' ')); }
    // Indents by the level in force at the call, so callers raise m_level before the first nested
    // line.
    void newLine()
    {
        out += kLineBreak;
        indent();
    }

    void property(const TStreamProperty &p)
    {
        indent();
        out += p.name + QLatin1String(" = ");
        value(p.value, true);
        out += kLineBreak;
    }

    // Writes from the current position and leaves the line open; the caller ends it. ofProperty is
    // true only for a value directly after "Name = ", and false for list elements, which already
    // start on a line of their own.
    void value(const TStreamValue &v, bool ofProperty)
    {
        switch (v.type) {
        case vaNull:
            out += QLatin1String("Null");
            break;
        case vaFalse:
            out += QLatin1String("False");
            break;
        case vaTrue:
            out += QLatin1String("True");
            break;
        case vaNil:
            out += QLatin1String("nil");
            break;
        // The text doesn't record the integer's width. On reading, TStreamValue::Integer picks the
        // tag again.
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64:
            out += QString::number(v.integer);
            break;
        case vaExtended:
            out += QString::fromStdString(formatExtended(v.extended));
            break;
        case vaDouble:
            // Written without a suffix, so the parser reads this text back as vaExtended.
            out += QString::fromStdString(formatDouble(v.real));
            break;
        case vaSingle:
            // The suffix carries the tag: 's' for vaSingle, 'c' for vaCurrency, 'd' for vaDate.
            // numberToken splits it off and floatValue picks the type by it.
            out += QString::fromStdString(formatSingle(v.single)) + QLatin1Char('s');
            break;
        case vaCurrency:
            // Writes the scaled integer as it is: an amount of 1.5 is held as 15000 and comes out
            // as "15000c".
            out += QString::number(v.integer) + QLatin1Char('c');
            break;
        case vaDate:
            out += QString::fromStdString(formatDouble(v.real)) + QLatin1Char('d');
            break;
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String:
            // All string tags share one notation, made from the decoded text; the stored bytes
            // aren't consulted.
            string(v.text, ofProperty);
            break;
        case vaIdent:
            out += v.text;
            break;
        case vaSet:
            out += QLatin1Char('[') + v.words.join(QLatin1String(", ")) + QLatin1Char(']');
            break;
        case vaList:
            out += QLatin1Char('(');
            ++m_level;
            for (const TStreamValue &e : v.list) {
                // Elements are separated by line breaks alone, without commas. The closing
                // parenthesis follows the last element directly, and an empty list gives "()".
                newLine();
                value(e, false);
            }
            --m_level;
            out += QLatin1Char(')');
            break;
        case vaBinary:
            binary(v.bytes);
            break;
        case vaCollection:
            out += QLatin1Char('<');
            ++m_level;
            for (const TStreamItem &item : v.items) {
                newLine();
                out += QLatin1String("item");
                if (item.hasOrder)
                    out += QLatin1String(" [") + QString::number(item.order.integer) + QLatin1Char(']');
                out += kLineBreak;
                ++m_level;
                for (const TStreamProperty &p : item.properties)
                    property(p);
                --m_level;
                indent();
                // No line break here: either the next item's newLine() or the closing '>' follows.
                out += QLatin1String("end");
            }
            --m_level;
            out += QLatin1Char('>');
            break;
        }
    }

    // Printable ASCII in quoted runs, everything else as #code; a new line
    // after every 64 characters of the string, joined with " +".
    void string(const QString &s, bool ofProperty)
    {
        const qsizetype n = s.size();
        // The loop below would write nothing for an empty string, leaving the property without a
        // value.
        if (n == 0) {
            out += QLatin1String("''");
            return;
        }
        ++m_level;
        // A property string of 65 characters or more starts on its own line below the name, so
        // that its pieces line up.
        if (n > kStringLineLength && ofProperty)
            newLine();
        qsizetype i = 0;
        qsizetype lineStart = 0;
        // The quote counts as not plain and is written as #39, so quoted runs never need doubled
        // quotes: it's becomes 'it'#39's'.
        auto plain = [](char16_t c) { return c >= ' ' && c != '\'' && c <= 127; };
        while (i < n) {
            bool lineBreak = false;
            if (plain(s.at(i).unicode())) {
                const qsizetype start = i;
                do
                    ++i;
                while (i < n && plain(s.at(i).unicode()) && i - lineStart < kStringLineLength);
                // The run may have ended at a special character, at the end of the string or
                // because the line is full; only the last calls for a break. Codes already on the
                // line count too: after 10 of them the run stops at 54 characters.
                lineBreak = i - lineStart >= kStringLineLength;
                out += QLatin1Char('\'') + QStringView(s).mid(start, i - start) + QLatin1Char('\'');
            } else {
                // Works on UTF-16 units, so a character beyond U+FFFF becomes two codes: U+1F600
                // gives #55357#56832. The parser appends both units and the pair is whole again.
                out += QLatin1Char('#') + QString::number(s.at(i).unicode());
                ++i;
                lineBreak = i - lineStart >= kStringLineLength;
            }
            // Breaks only if more text follows, as the parser requires a string after '+'. A
            // string of exactly 64 characters gets none.
            if (lineBreak && i < n) {
                out += QLatin1String(" +");
                newLine();
                lineStart = i;
            }
        }
        --m_level;
    }

    void binary(const QByteArray &bytes)
    {
        out += QLatin1Char('{');
        ++m_level;
        // From 32 bytes upwards the data goes on lines of its own: 70 bytes make lines of 32, 32
        // and 6. Shorter data stays between the braces on one line.
        const bool multiLine = bytes.size() >= kBinaryBytesPerLine;
        for (qsizetype at = 0; at < bytes.size(); at += kBinaryBytesPerLine) {
            if (multiLine)
                newLine();
            out += QString::fromLatin1(bytes.mid(at, kBinaryBytesPerLine).toHex().toUpper());
        }
        --m_level;
        out += QLatin1Char('}');
    }

    // Nesting level, two spaces each. Each method that raises it lowers it again before returning,
    // or all later lines would be shifted.
    int m_level = 0;
};

// ---- parser ----------------------------------------------------------------

enum TokenKind { tkEOF, tkSymbol, tkString, tkInteger, tkFloat, tkChar };

class TextParser {
public:
    explicit TextParser(const QString &text)
        : m_text(text)
    {
        // Scans the first token, because the parse methods expect one to be current when they are
        // called.
        next();
    }

    TStreamObject object(int depth)
    {
        if (depth > kMaxTextFormDepth)
            error(QStringLiteral("Objects nested too deeply"));
        TStreamObject o;
        o.line = m_tokenLine;
        // The converters carry inherited and inline headers; reading them
        // into components is refused later, by the object reader.
        if (isSymbol("inherited"))
            o.flags |= ffInherited;
        else if (isSymbol("inline"))
            o.flags |= ffInline;
        else if (!isSymbol("object"))
            error(QStringLiteral("'object' expected"));
        next();
        // Whether this is the name or the class is known only once the next token is seen: a colon
        // makes it the name.
        const QString first = symbol();
        if (isChar(':')) {
            next();
            o.name = first;
            o.className = symbol();
        } else {
            o.className = first;
        }
        if (isChar('[')) {
            next();
            o.childPos = integer();
            o.flags |= ffChildPos;
            expectChar(']');
        }
        // Keywords match in any case, so "END" closes the object as well, and no property name
        // here can start with that word.
        while (!isSymbol("end")) {
            if (m_kind == tkEOF)
                error(QStringLiteral("'end' expected"));
            if (isSymbol("object") || isSymbol("inherited") || isSymbol("inline"))
                o.children.push_back(object(depth + 1));
            else
                o.properties.push_back(property(depth));
        }
        next();
        return o;
    }

private:
    // Reports the line where the current token began, not where scanning has got to.
    [[noreturn]] void error(const QString &message) const { throw EParserError(message, m_tokenLine); }

    // The kind is checked as well, so a quoted string holding ")" isn't mistaken for punctuation.
    bool isChar(char c) const { return m_kind == tkChar && m_token.size() == 1 && m_token.at(0) == QLatin1Char(c); }
    bool isSymbol(const char *word) const
    {
        return m_kind == tkSymbol && m_token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void expectChar(char c)
    {
        if (!isChar(c))
            error(QStringLiteral("'%1' expected").arg(QLatin1Char(c)));
        next();
    }

    QString symbol()
    {
        if (m_kind != tkSymbol)
            error(QStringLiteral("Identifier expected"));
        // Copied before moving on, because next() clears m_token.
        QString s = m_token;
        next();
        return s;
    }

    qint64 integer()
    {
        if (m_kind != tkInteger)
            error(QStringLiteral("Integer expected"));
        const qint64 v = m_integer;
        next();
        return v;
    }

    TStreamProperty property(int depth)
    {
        TStreamProperty p;
        p.line = m_tokenLine;
        p.name = symbol();
        // Dots are tokens of their own, so a dotted name is put together from its parts, and
        // blanks around the dots are dropped.
        while (isChar('.')) {
            next();
            p.name += QLatin1Char('.') + symbol();
        }
        expectChar('=');
        p.value = value(depth + 1);
        return p;
    }

    TStreamValue value(int depth)
    {
        if (depth > kMaxTextFormDepth)
            error(QStringLiteral("Values nested too deeply"));
        TStreamValue v;
        switch (m_kind) {
        case tkString: {
            QString s = m_token;
            next();
            // Joins the pieces of a long string back into one, across any line breaks between
            // them.
            while (isChar('+')) {
                next();
                if (m_kind != tkString)
                    error(QStringLiteral("String expected"));
                s += m_token;
                next();
            }
            return TStreamValue::String(s);
        }
        case tkInteger:
            v = TStreamValue::Integer(m_integer);
            next();
            return v;
        case tkFloat:
            // Must run before next(), since it reads the text and suffix of the current token.
            v = floatValue();
            next();
            return v;
        case tkSymbol:
            if (isSymbol("true"))
                v.type = vaTrue;
            else if (isSymbol("false"))
                v.type = vaFalse;
            else if (isSymbol("nil"))
                v.type = vaNil;
            else if (isSymbol("null"))
                v.type = vaNull;
            else
                v = TStreamValue::Ident(m_token);
            next();
            // A reference to a sub-object of another component.
            if (v.type == vaIdent) {
                while (isChar('.')) {
                    next();
                    v.text += QLatin1Char('.') + symbol();
                }
            }
            return v;
        case tkChar:
            break;
        case tkEOF:
            error(QStringLiteral("Invalid property value"));
        }
        if (isChar('[')) {
            v.type = vaSet;
            next();
            // Tested first so that "[]" gives an empty set. After a comma a name is required, so
            // "[a, ]" is an error.
            if (!isChar(']')) {
                for (;;) {
                    v.words.append(symbol());
                    if (isChar(']'))
                        break;
                    expectChar(',');
                }
            }
            next();
            return v;
        }
        if (isChar('(')) {
            v.type = vaList;
            next();
            while (!isChar(')')) {
                if (m_kind == tkEOF)
                    error(QStringLiteral("')' expected"));
                v.list.push_back(value(depth + 1));
            }
            next();
            return v;
        }
        if (isChar('{')) {
            v.type = vaBinary;
            // With '{' as the current token, m_pos stands right behind it. Calling next() first
            // would scan the hex digits as numbers or identifiers.
            v.bytes = binaryData();
            next();
            return v;
        }
        if (isChar('<')) {
            v.type = vaCollection;
            next();
            while (!isChar('>')) {
                // Also catches the end of the text, so this loop needs no check of its own for it.
                if (!isSymbol("item"))
                    error(QStringLiteral("'item' expected"));
                next();
                TStreamItem item;
                if (isChar('[')) {
                    next();
                    item.order = TStreamValue::Integer(integer());
                    item.hasOrder = true;
                    expectChar(']');
                }
                while (!isSymbol("end")) {
                    if (m_kind == tkEOF)
                        error(QStringLiteral("'end' expected"));
                    // value() adds one more level, so each nested collection uses two levels of
                    // the depth limit.
                    item.properties.push_back(property(depth + 1));
                }
                next();
                v.items.push_back(std::move(item));
            }
            next();
            return v;
        }
        error(QStringLiteral("Invalid property value"));
    }

    TStreamValue floatValue()
    {
        TStreamValue v;
        const std::string text = m_token.toStdString();
        const char *b = text.data();
        const char *e = b + text.size();
        bool ok = false;
        switch (m_suffix) {
        case 's': {
            v.type = vaSingle;
            // Parsed directly as a float; going through a double could round twice.
            const auto r = std::from_chars(b, e, v.single);
            ok = r.ec == std::errc() && r.ptr == e;
            break;
        }
        case 'd': {
            v.type = vaDate;
            const auto r = std::from_chars(b, e, v.real);
            ok = r.ec == std::errc() && r.ptr == e;
            break;
        }
        case 'c': {
            v.type = vaCurrency;
            // The text is the value times 10000, as stored.
            auto r = std::from_chars(b, e, v.integer);
            // Whole numbers are read as integers to stay exact beyond 2^53. Only other spellings
            // such as "15000.0c" go through a double.
            ok = r.ec == std::errc() && r.ptr == e;
            if (!ok) {
                double d = 0;
                r = std::from_chars(b, e, d);
                // The limit lies just under 2^63, about 9.22e18, so llround() can't overflow.
                // Fractions round to the nearest unit.
                ok = r.ec == std::errc() && r.ptr == e && std::fabs(d) < 9.2e18;
                v.integer = ok ? std::llround(d) : 0;
            }
            break;
        }
        default:
            v.type = vaExtended;
            v.extended = parseExtended(text, ok);
            break;
        }
        if (!ok)
            error(QStringLiteral("Invalid floating point value '%1'").arg(m_token));
        return v;
    }

    // Pairs hex digits into bytes, with pending holding the high half, or -1 when none is waiting:
    // "4A" gives 4 * 16 + 10 = 74. Blanks and line breaks may stand anywhere, even inside a pair.
    // It stops behind '}' and leaves scanning the next token to the caller.
    QByteArray binaryData()
    {
        QByteArray bytes;
        int pending = -1;
        for (;;) {
            if (m_pos >= m_text.size()) {
                // The data may span many lines while the token line still points at '{', so it is
                // moved for the message.
                m_tokenLine = m_line;
                error(QStringLiteral("'}' expected"));
            }
            const char16_t c = m_text.at(m_pos).unicode();
            if (c == '}') {
                ++m_pos;
                break;
            }
            // skipLineBreakAt() has already advanced past a line break and counted it; only a
            // blank or tab still needs the step below.
            if (skipLineBreakAt() || c == ' ' || c == '\t') {
                if (c == ' ' || c == '\t')
                    ++m_pos;
                continue;
            }
            const int nibble = digit(c) ? c - '0'
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                         : -1;
            if (nibble < 0) {
                m_tokenLine = m_line;
                error(QStringLiteral("Invalid binary value"));
            }
            ++m_pos;
            if (pending < 0) {
                pending = nibble;
            } else {
                bytes.append(char(pending * 16 + nibble));
                pending = -1;
            }
        }
        // A digit left without its partner means an odd number of digits.
        if (pending >= 0)
            error(QStringLiteral("Invalid binary value"));
        return bytes;
    }

    // Steps over one line break (CR LF, LF or CR) at the position.
    bool skipLineBreakAt()
    {
        // The position must lie inside the text. CR LF counts as one line, which keeps error line
        // numbers right for any line end.
        const char16_t c = m_text.at(m_pos).unicode();
        if (c == '\r') {
            ++m_pos;
            if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\n'))
                ++m_pos;
            ++m_line;
            return true;
        }
        if (c == '\n') {
            ++m_pos;
            ++m_line;
            return true;
        }
        return false;
    }

    static bool identStart(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool identChar(char16_t c) { return identStart(c) || (c >= '0' && c <= '9'); }
    static bool digit(char16_t c) { return c >= '0' && c <= '9'; }

    // Sets m_integer only for integers and m_suffix only for decimal numbers; after other tokens
    // they keep old values. At the end of the text it yields tkEOF, however often it is called.
    void next()
    {
        const qsizetype n = m_text.size();
        while (m_pos < n) {
            const char16_t c = m_text.at(m_pos).unicode();
            if (skipLineBreakAt())
                continue;
            // A byte order mark is skipped like a blank, at the start of the text or between
            // tokens.
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == 0xFEFF) {
                ++m_pos;
                continue;
            }
            break;
        }
        m_tokenLine = m_line;
        m_token.clear();
        if (m_pos >= n) {
            m_kind = tkEOF;
            return;
        }
        const char16_t c = m_text.at(m_pos).unicode();
        const qsizetype start = m_pos;
        if (identStart(c)) {
            while (m_pos < n && identChar(m_text.at(m_pos).unicode()))
                ++m_pos;
            m_kind = tkSymbol;
            m_token = m_text.mid(start, m_pos - start);
            return;
        }
        if (c == '\'' || c == '#') {
            stringToken();
            return;
        }
        if (c == '$') {
            ++m_pos;
            quint64 v = 0;
            int digits = 0;
            while (m_pos < n) {
                const char16_t h = m_text.at(m_pos).unicode();
                int d = digit(h) ? h - '0' : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : -1;
                if (d < 0)
                    break;
                // Sixteen hex digits fill 64 bits exactly. Leading zeros count towards them.
                if (++digits > 16)
                    error(QStringLiteral("Number is out of range"));
                v = v * 16 + quint64(d);
                ++m_pos;
            }
            if (digits == 0)
                error(QStringLiteral("Invalid hexadecimal number"));
            m_kind = tkInteger;
            // The bits are taken as a signed number, so sixteen F digits give -1.
            m_integer = qint64(v);
            m_token = m_text.mid(start, m_pos - start);
            return;
        }
        // A minus belongs to the number only when a digit follows directly; otherwise it becomes a
        // tkChar.
        if (digit(c) || (c == '-' && m_pos + 1 < n && digit(m_text.at(m_pos + 1).unicode()))) {
            numberToken();
            return;
        }
        ++m_pos;
        m_kind = tkChar;
        m_token = QString(QChar(c));
    }

    void numberToken()
    {
        const qsizetype n = m_text.size();
        const qsizetype start = m_pos;
        bool isFloat = false;
        if (m_text.at(m_pos) == QLatin1Char('-'))
            ++m_pos;
        while (m_pos < n && digit(m_text.at(m_pos).unicode()))
            ++m_pos;
        // The point needs a digit behind it: "1." gives the integer 1 and then a separate '.'.
        if (m_pos + 1 < n && m_text.at(m_pos) == QLatin1Char('.') && digit(m_text.at(m_pos + 1).unicode())) {
            isFloat = true;
            ++m_pos;
            while (m_pos < n && digit(m_text.at(m_pos).unicode()))
                ++m_pos;
        }
        if (m_pos < n && (m_text.at(m_pos) == QLatin1Char('e') || m_text.at(m_pos) == QLatin1Char('E'))) {
            // Looks ahead with p and moves m_pos only once an exponent digit is found, so "12e"
            // gives the integer 12 followed by the symbol e.
            qsizetype p = m_pos + 1;
            if (p < n && (m_text.at(p) == QLatin1Char('+') || m_text.at(p) == QLatin1Char('-')))
                ++p;
            if (p < n && digit(m_text.at(p).unicode())) {
                isFloat = true;
                m_pos = p;
                while (m_pos < n && digit(m_text.at(m_pos).unicode()))
                    ++m_pos;
            }
        }
        m_token = m_text.mid(start, m_pos - start);
        // Cleared for each number, or a suffix from an earlier one would give this one the wrong
        // type.
        m_suffix = 0;
        if (m_pos < n) {
            const char16_t s = QChar(m_text.at(m_pos)).toLower().unicode();
            // The letter counts only if no identifier character follows: "5s" is a single, while
            // "5sec" is the integer 5 and a symbol.
            if ((s == 's' || s == 'c' || s == 'd') && !(m_pos + 1 < n && identChar(m_text.at(m_pos + 1).unicode()))) {
                m_suffix = char(s);
                isFloat = true;
                ++m_pos;
            }
        }
        if (isFloat) {
            m_kind = tkFloat;
            return;
        }
        const std::string text = m_token.toStdString();
        // The minus sign is part of the text, so the lowest 64-bit value parses too.
        const auto r = std::from_chars(text.data(), text.data() + text.size(), m_integer);
        if (r.ec != std::errc())
            error(QStringLiteral("Number is out of range"));
        m_kind = tkInteger;
    }

    // Quoted runs and # codes that touch form one token: 'it'#39's' gives it's. A blank ends the
    // token, and further pieces then need a '+'.
    void stringToken()
    {
        const qsizetype n = m_text.size();
        QString s;
        for (;;) {
            if (m_pos < n && m_text.at(m_pos) == QLatin1Char('\'')) {
                ++m_pos;
                for (;;) {
                    // A quoted run can't cross a line end, so longer strings are continued with
                    // '+'.
                    if (m_pos >= n || m_text.at(m_pos) == QLatin1Char('\r') || m_text.at(m_pos) == QLatin1Char('\n'))
                        error(QStringLiteral("Unterminated string"));
                    const QChar c = m_text.at(m_pos++);
                    if (c == QLatin1Char('\'')) {
                        // A doubled quote inside a run stands for one quote character; a single
                        // one closes the run.
                        if (m_pos < n && m_text.at(m_pos) == QLatin1Char('\'')) {
                            s += c;
                            ++m_pos;
                            continue;
                        }
                        break;
                    }
                    s += c;
                }
            } else if (m_pos < n && m_text.at(m_pos) == QLatin1Char('#')) {
                ++m_pos;
                // Codes may be decimal or, after '$', hexadecimal: #65 and #$41 are both A.
                const bool hex = m_pos < n && m_text.at(m_pos) == QLatin1Char('$');
                if (hex)
                    ++m_pos;
                uint code = 0;
                int digits = 0;
                while (m_pos < n) {
                    const char16_t h = m_text.at(m_pos).unicode();
                    int d = digit(h) ? h - '0' : -1;
                    if (hex && d < 0)
                        d = (h >= 'A' && h <= 'F') ? h - 'A' + 10 : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : -1;
                    if (d < 0)
                        break;
                    // Checked after each digit, which also keeps code far from overflowing,
                    // however many digits follow.
                    code = code * (hex ? 16 : 10) + uint(d);
                    if (code > 0x10FFFF)
                        error(QStringLiteral("Invalid character code"));
                    ++digits;
                    ++m_pos;
                }
                if (digits == 0)
                    error(QStringLiteral("Invalid character code"));
                if (code <= 0xFFFF)
                    s += QChar(char16_t(code)); // lone surrogates too: the writer splits pairs
                else
                    s += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            } else {
                break;
            }
        }
        m_kind = tkString;
        m_token = s;
    }

    // Held by reference, so the string must outlive the parser.
    const QString &m_text;
    // The first character not yet scanned, right behind the current token.
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_tokenLine = 1;
    TokenKind m_kind = tkEOF;
    QString m_token;
    qint64 m_integer = 0;
    char m_suffix = 0;
};

} // namespace

QString WriteTextObject(const TStreamObject &object)
{
    // If a number can't be written, the exception passes through and the caller gets no partial
    // text.
    TextWriter w;
    w.object(object);
    return w.out;
}

TStreamObject ParseTextObject(const QString &text)
{
    // The parser scans one token past the outer "end" and reads no further.
    TextParser parser(text);
    return parser.object(0);
}

} // namespace tabulix
