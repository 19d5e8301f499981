/*
 * Stateless text helpers that take their input by const reference and return a new value, apart
 * from an out parameter in style detection and the caller's line list in the splitter. The
 * anonymous namespace holds the shared character tests and scanners; the public functions build on
 * them, so changing the identifier test alters word search, capitalizing and the identifier check
 * together. Quoting has two levels of strictness: a loose test of the two end characters and
 * stricter ones that also look inside. Positions and lengths count UTF-16 units, which is why the
 * splitter takes care around surrogate pairs.
 */
#include "wzcommon/foundation/WZStrUtils.h"

#include "platform/rtl/StringList.h"

#include <algorithm>

namespace tabulix {

namespace {

bool isIdentifierChar(QChar c)
{
    // Both halves of a surrogate pair lie above 127, so characters outside the basic plane count
    // as identifier characters too. So does the non-breaking space, which therefore does not end a
    // word.
    const char16_t u = c.unicode();
    if (u > 127)
        return true;
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'$' || u == u'_';
}

bool isControlOrBlank(QChar c)
{
    // Covers the blank, tab, CR, LF and NUL, but not the non-breaking space at 160, which survives
    // trimming.
    return c.unicode() <= u' ';
}

QString trimRightControls(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isControlOrBlank(text.at(end - 1)))
        --end;
    return text.left(end);
}

QString trimLeftControls(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && isControlOrBlank(text.at(start)))
        ++start;
    return text.mid(start);
}

QChar styleQuoteChar(int style)
{
    // Brackets are missing here because their opening and closing characters differ; callers deal
    // with style 4 themselves and read a null character as no quoting.
    switch (style) {
    case 1: return u'"';
    case 2: return u'\'';
    case 3: return u'`';
    default: return QChar();
    }
}

// The text starts with `open` and the first `close` after it is its last character.
bool startsAndClosesAtEnd(const QString &text, QChar open, QChar close)
{
    // The startsWith test must come first: for an empty text both sides of the comparison would be
    // -1. A lone quote fails because the search from index 1 finds nothing, giving -1 against 0.
    return text.startsWith(open) && text.indexOf(close, 1) == text.size() - 1;
}

// Visits every delimiter outside quoted parts until visit returns false.
template <typename Visit>
void scanDelimitersOutsideQuotes(const QByteArray &line, char delimiter, char quote, Visit visit)
{
    // For the line "a,b",c with a comma and a double quote, only index 5 is visited. The comma at
    // index 2 is passed over because it lies inside the quoted field.
    bool inQuote = false;
    bool fieldStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (inQuote) {
            if (c == quote)
                inQuote = false;
            continue;
        }
        // A NUL quote switches quoting off. After a closing quote fieldStart stays false, so a
        // further quote in the same field is plain text until the next delimiter.
        if (quote != '\0' && c == quote && fieldStart) {
            inQuote = true;
            fieldStart = false;
            continue;
        }
        if (c == delimiter) {
            if (!visit(i))
                return;
            fieldStart = true;
            continue;
        }
        fieldStart = false;
    }
}

// Occurrences counted from the left; after a hit the search goes on behind it.
template <typename Text>
int countNonOverlapping(const Text &text, const Text &substring)
{
    // An empty substring is found at every position and would move the search on by zero, so the
    // loop below would never end.
    if (substring.isEmpty())
        return 0;
    int count = 0;
    // Searching for "aa" in "aaa" gives 1: after the hit at 0 the search resumes at 2, where one
    // character is left.
    for (qsizetype at = text.indexOf(substring); at >= 0; at = text.indexOf(substring, at + substring.size()))
        ++count;
    return count;
}

bool sameTextIgnoringCase(const QString &a, const QString &b)
{
    return a.toUpper() == b.toUpper();
}

} // namespace

// --- enclosing and unquoting ------------------------------------------------

bool IsEnclosedInChar(const QString &text, QChar c)
{
    return text.size() > 1 && text.front() == c && text.back() == c;
}

bool IsDoubleQuoted(const QString &text)
{
    return startsAndClosesAtEnd(text, u'"', u'"');
}

bool IsParenthesized(const QString &text)
{
    // Looks at the two ends only, whereas IsBracketed also refuses a closing bracket in between.
    return text.size() > 1 && text.front() == u'(' && text.back() == u')';
}

bool IsBracketed(const QString &text)
{
    return startsAndClosesAtEnd(text, u'[', u']');
}

bool IsQuotedByStyle(const QString &name, int style)
{
    // This is the strict test: "[a]]b]" fails because its first "]" is not the last character,
    // although IsQuotedIdentifier accepts it as a name with a doubled bracket.
    if (style == 4)
        return IsBracketed(name);
    const QChar q = styleQuoteChar(style);
    if (q.isNull())
        return false;
    return startsAndClosesAtEnd(name, q, q);
}

bool IsQuotedIdentifier(const QString &name, int style)
{
    if (name.size() < 2 || style < 1 || style > 4)
        return false;
    const QChar open = style == 4 ? QChar(u'[') : styleQuoteChar(style);
    const QChar close = style == 4 ? QChar(u']') : open;
    if (name.front() != open || name.back() != close)
        return false;
    const qsizetype last = name.size() - 1;
    // In "[a]]b]" the "]" at index 2 is followed by another at 3, so the pair is skipped and the
    // name passes. In "[a] or [b]" a blank follows the first "]", so it fails.
    for (qsizetype i = 1; i < last; ++i) {
        if (name.at(i) != close)
            continue;
        // The first condition keeps the final quote from serving as the second half of a pair: in
        // "[a]]" the bracket at index 2 has no partner inside, so the name is refused.
        if (i + 1 >= last || name.at(i + 1) != close)
            return false;
        ++i;
    }
    return true;
}

bool DetectQuoteStyle(const QString &name, int &style)
{
    // The four styles open with different characters, so at most one can match and the order of
    // the loop does not matter.
    for (int s = 1; s <= 4; ++s) {
        if (IsQuotedByStyle(name, s)) {
            style = s;
            return true;
        }
    }
    // The out parameter is set on failure too, so a caller need not initialise it.
    style = 0;
    return false;
}

QString EncloseInBrackets(const QString &text, QChar bracket)
{
    // Any character other than "[" selects round brackets.
    if (bracket == u'[')
        return IsBracketed(text) ? text : u'[' + text + u']';
    return IsParenthesized(text) ? text : u'(' + text + u')';
}

QString StripEnclosingChars(const QString &text, QChar opening, QChar closing)
{
    // Takes off one outer pair and leaves the inside as it stands. The size test stops a lone
    // quote from being counted as both opening and closing.
    if (text.size() > 1 && text.front() == opening && text.back() == closing)
        return text.mid(1, text.size() - 2);
    return text;
}

QString UnquoteSingle(const QString &text)
{
    return StripEnclosingChars(text, u'\'', u'\'');
}

QString UnquoteBackticks(const QString &text)
{
    return StripEnclosingChars(text, u'`', u'`');
}

QString UnquoteDouble(const QString &text)
{
    return StripEnclosingChars(text, u'"', u'"');
}

QString QuoteWithChar(const QString &text, QChar quote)
{
    // An empty text stays empty rather than becoming a pair of quotes.
    if (text.isEmpty() || IsEnclosedInChar(text, quote))
        return text;
    // Only single quotes are doubled inside: it's becomes 'it''s'. With another quote character
    // the inside is left as it is.
    if (quote == u'\'') {
        QString inner = text;
        inner.replace(u'\'', QStringLiteral("''"));
        return u'\'' + inner + u'\'';
    }
    return quote + text + quote;
}

QString EnsureDoubleQuoted(const QString &text)
{
    if (text.isEmpty() || IsEnclosedInChar(text, u'"'))
        return text;
    return u'"' + text + u'"';
}

QString QuoteByStyle(const QString &name, int style)
{
    // Only a well-formed quoted name is left: "[a] or [b]" is enclosed in
    // brackets but would end its identifier early.
    if (style < 1 || style > 4 || IsQuotedIdentifier(name, style))
        return name;
    // With style 4 the name a]b becomes [a]]b]; an opening bracket inside is not doubled. An empty
    // name is not a quoted identifier, so it comes out as a bare pair of quotes, unlike in
    // QuoteWithChar.
    const QChar open = style == 4 ? QChar(u'[') : styleQuoteChar(style);
    const QChar close = style == 4 ? QChar(u']') : open;
    // The closing character is doubled inside so that the name cannot end
    // the quoted identifier early.
    QString inner = name;
    inner.replace(close, QString(2, close));
    return open + inner + close;
}

QString UnquoteByStyle(const QString &name, int style)
{
    switch (style) {
    case 1: return UnquoteDouble(name);
    case 2: return UnquoteSingle(name);
    case 3: return UnquoteBackticks(name);
    case 4: return StripEnclosingChars(name, u'[', u']');
    default: return name;
    }
}

bool HasNonIdentifierChars(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !isIdentifierChar(c); });
}

// --- names, values and lists ------------------------------------------------

QString MakeUniqueName(const QString &base, int maxLength, const TStrings &list)
{
    // An empty base would produce names that are bare numbers, so "t" stands in for it.
    QString stem = base.isEmpty() ? QStringLiteral("t") : base;
    if (maxLength > 0 && stem.size() > maxLength)
        stem.truncate(maxLength);
    QString result = stem;
    int counter = 0;
    while (list.IndexOf(result) >= 0) {
        ++counter;
        const QString number = QString::number(counter);
        result = stem + number;
        // With "table" taken and a limit of 5, "table1" is too long and becomes "tabl1"; at
        // counter 10 it becomes "tab10". The stem is at most maxLength long here, so requiring the
        // number to be shorter than the stem leaves at least one character of it.
        if (maxLength > 0 && result.size() > maxLength && number.size() < stem.size())
            result = stem.left(maxLength - number.size()) + number;
    }
    return result;
}

QString DefaultIfEmpty(const QString &text, const QString &defaultText)
{
    return text.isEmpty() ? defaultText : text;
}

QString PadLeft(const QString &text, QChar c, int width)
{
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), c) + text;
}

QString TruncateWithEllipsis(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    // A limit of 5 turns "abcdefgh" into "ab...". The max matters for limits below 3, since left()
    // with a negative count returns the whole text.
    return text.left(std::max(0, length - 3)) + u"...";
}

TStringArray SplitToArray(const QString &text, const QString &separator)
{
    // Qt splits at an empty separator between all characters; here the text is kept as one item
    // instead.
    if (separator.isEmpty())
        return TStringArray{text};
    return text.split(separator, Qt::KeepEmptyParts);
}

QString ReplaceDelimitedValue(const QString &text, QChar separator, bool caseSensitive, const QString &name,
                              const QString &newValue)
{
    // Folding serves the comparison only: items that are not replaced go out in their original
    // case, while a replaced one takes the spelling of name.
    const auto fold = [caseSensitive](const QString &s) { return caseSensitive ? s : s.toLower(); };
    const TStringArray items = SplitToArray(text, QString(separator));
    const QString key = fold(name);
    const QString keyEq = key + u'=';
    const QString rewritten = name + u'=' + newValue;

    QStringList result;
    // Splitting at blanks spreads one assignment over up to three items: "a=1" is one, "a= 1" two
    // and "a = 1" three. With name a and new value 2, "a = 1 b=3" becomes "a=2 b=3", and i is
    // moved past the pieces already used.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item = fold(items.at(i));
        const bool hasNext = i + 1 < items.size();
        if (item.startsWith(keyEq) && item.size() > keyEq.size()) {
            result << rewritten;
        } else if (item == keyEq) {
            // An empty or absent next item means there is no old value to replace, so "a=" is kept
            // and the new value is not inserted.
            if (hasNext && !items.at(i + 1).isEmpty()) {
                result << rewritten;
                ++i; // the old value
            } else {
                result << items.at(i);
            }
        } else if (item.startsWith(key) && hasNext && items.at(i + 1) == u"=") {
            if (i + 2 < items.size() && !items.at(i + 2).isEmpty()) {
                result << rewritten;
                i += 2; // "=" and the old value
            } else {
                // There is no old value here either: the name and the detached "=" are drawn
                // together without the new value.
                result << name + u'=';
                ++i; // "="
            }
        } else {
            result << items.at(i);
        }
    }
    return result.join(u' ');
}

bool IsInDelimitedList(const QString &text, const QString &list, QChar separator)
{
    if (text.isEmpty() || list.isEmpty())
        return false;
    // A list without the separator is a single item and is compared as it stands, without going
    // through the delimited-text parsing below.
    if (!list.contains(separator))
        return sameTextIgnoringCase(text, list);
    TStringList items;
    items.SetStrictDelimiter(true);
    items.SetDelimiter(separator);
    items.SetDelimitedText(list);
    for (qsizetype i = 0; i < items.Count(); ++i) {
        if (sameTextIgnoringCase(items.Strings(i), text))
            return true;
    }
    return false;
}

QString ExtractBetweenChars(const QString &text, QChar c)
{
    // With a single quote as c, both "x'y'z" and "x'y" give "y": when the second mark is missing,
    // the rest of the text is taken. Without any mark the text comes back unchanged.
    const qsizetype first = text.indexOf(c);
    if (first < 0)
        return text;
    const qsizetype second = text.indexOf(c, first + 1);
    if (second < 0)
        return text.mid(first + 1);
    return text.mid(first + 1, second - first - 1);
}

QString ReplaceAllSubstrings(const QString &text, const QString &search, const QString &replacement, bool ignoreCase)
{
    if (text.isEmpty() || search.isEmpty())
        return text;
    // Case-insensitive matching compares character by character, so the
    // positions found are positions in the original text.
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype hit = text.indexOf(search, from, cs);
        if (hit < 0)
            break;
        result += QStringView(text).mid(from, hit - from);
        result += replacement;
        // The search goes on behind the hit in the original text, so inserted text is never
        // searched again; replacing "a" by "aa" ends as expected.
        from = hit + search.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

QString CapitalizeWords(const QString &text)
{
    QString result = text;
    bool startsWord = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        // The decision is made on the source text. Case mapping of a single QChar gives a single
        // QChar, so indexes in text and result stay aligned.
        const QChar c = text.at(i);
        result[i] = startsWord ? c.toUpper() : c.toLower();
        if (isIdentifierChar(c))
            startsWord = false;
        else if (c == u'&' && i > 0 && isIdentifierChar(text.at(i - 1)))
            startsWord = false; // accelerator mark inside a word
        else
            startsWord = true;
    }
    return result;
}

QString StripAccelerator(const QString &caption)
{
    QString result = caption;
    const qsizetype amp = result.indexOf(u'&');
    // Only the first mark goes, so a doubled one, as in "Save && Close", leaves the single "&" it
    // stands for.
    if (amp >= 0)
        result.remove(amp, 1);
    return result;
}

QString StripNulAndDleChars(const QString &text)
{
    QString result = text;
    result.remove(QChar(0));
    result.remove(QChar(16));
    return result;
}

QString WordToHex(quint16 value)
{
    // Qt writes hexadecimal letters in lower case, hence the toUpper: 255 gives "00FF".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

bool SearchTextBuf(const QString &text, const QString &search, bool matchCase, bool wholeWord)
{
    if (text.isEmpty() || search.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype from = 0;
    for (;;) {
        const qsizetype hit = text.indexOf(search, from, cs);
        if (hit < 0)
            return false;
        if (!wholeWord)
            return true;
        const qsizetype end = hit + search.size();
        const bool boundaryBefore = hit == 0 || !isIdentifierChar(text.at(hit - 1));
        const bool boundaryAfter = end >= text.size() || !isIdentifierChar(text.at(end));
        if (boundaryBefore && boundaryAfter)
            return true;
        // Advancing by one instead of past the hit lets overlapping candidates be tried. Searching
        // "a a" in "ba a a", the hit at 1 fails because of the "b" before it, but the one at 3 is
        // a whole word.
        from = hit + 1;
    }
}

// --- counting ---------------------------------------------------------------

int CountSubstrings(const QString &text, const QString &substring)
{
    return countNonOverlapping(text, substring);
}

int CountOccurrences(const QString &text, const QString &substring)
{
    return CountSubstrings(text, substring);
}

int CountSubstringsAnsi(const QByteArray &text, const QByteArray &substring)
{
    return countNonOverlapping(text, substring);
}

int PosOfDelimiterOutsideQuotes(char delimiter, char quote, const QByteArray &line)
{
    int position = 0;
    // Returning false ends the scan at the first hit.
    scanDelimitersOutsideQuotes(line, delimiter, quote, [&position](qsizetype index) {
        position = int(index) + 1;
        return false;
    });
    return position;
}

int CountDelimitersOutsideQuotes(const QByteArray &line, char delimiter, char quote)
{
    int count = 0;
    // Returning true keeps the scan going to the end. The line a;"b;c";d counts 2, one less than
    // its number of fields.
    scanDelimitersOutsideQuotes(line, delimiter, quote, [&count](qsizetype) {
        ++count;
        return true;
    });
    return count;
}

// --- splitting into lines ---------------------------------------------------

void SplitTextToLines(const QString &text, int width, bool wrap, bool trimLeft, bool trimRight, bool keepEnd,
                      TStrings &lines)
{
    // Trailing blanks and control characters go in every mode, so trailing line breaks produce no
    // empty lines at the end.
    QString rest = trimRightControls(text);
    const auto hasLineBreak = [](const QString &s) { return s.contains(u'\r') || s.contains(u'\n'); };

    // Without wrapping exactly one line is added, and line breaks inside the text stay in it.
    if (!wrap) {
        if (!hasLineBreak(rest)) {
            if (trimLeft)
                rest = trimLeftControls(rest);
            if (trimRight)
                rest = trimRightControls(rest);
        }
        // A negative width counts as 0 and yields an empty line. At width 4, "abcdef" is cut to
        // "cdef" with keepEnd and to "abcd" without.
        qsizetype w = std::max(0, width);
        if (rest.size() > w) {
            // A character outside the basic plane is kept whole or not at all.
            if (keepEnd ? (w > 0 && rest.at(rest.size() - w).isLowSurrogate())
                        : (w > 0 && rest.at(w - 1).isHighSurrogate()))
                --w;
            rest = keepEnd ? rest.right(w) : rest.left(w);
        }
        lines.Add(rest);
        return;
    }

    // A hard cut must take at least one character, or the loop would not end.
    const qsizetype w = std::max(1, width);
    // An empty text still adds one empty line, which the loop below would not do.
    if (rest.isEmpty() || (rest.size() <= w && !hasLineBreak(rest))) {
        lines.Add(rest);
        return;
    }
    // Each pass adds one line and, unless it is the last, removes at least one character from
    // rest; that is what ends the loop.
    while (!rest.isEmpty()) {
        if (rest.size() <= w && !hasLineBreak(rest)) {
            lines.Add(rest);
            break;
        }
        // The first line break: CR LF, a lone CR or a lone LF.
        qsizetype breakAt = -1;
        qsizetype breakLength = 0;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QChar c = rest.at(i);
            if (c == u'\r' || c == u'\n') {
                breakAt = i;
                breakLength = (c == u'\r' && i + 1 < rest.size() && rest.at(i + 1) == u'\n') ? 2 : 1;
                break;
            }
        }
        // A break at the very start is an empty line of its own, so "a", two line feeds and "b"
        // give three lines.
        if (breakAt == 0) {
            lines.Add(QString());
            rest.remove(0, breakLength);
            continue;
        }

        qsizetype cut;
        bool atLineBreak = false;
        bool hardCut = false;
        // A break exactly at the width still belongs to this line and is removed with it;
        // otherwise the next pass would add a spurious empty line.
        if (breakAt > 0 && breakAt <= w) {
            cut = breakAt;
            atLineBreak = true;
        } else {
            cut = w;
            // Index w exists here: a rest no longer than w would have had its break found within
            // the width, or have been added whole above.
            const QChar next = rest.at(cut);
            const bool breaksHere = next == u' ' || next == u'\t' || next == u'\r'
                                    || (next == u'\n' && rest.at(cut - 1) != u'\r');
            if (!breaksHere) {
                qsizetype blank = cut - 1;
                // The search stops at index 1 because a cut at 0 would take nothing. With width 6,
                // "one two three" has "o" at index 6, so it goes back to the blank at 3 and the
                // line is "one".
                while (blank >= 1 && rest.at(blank) != u' ' && rest.at(blank) != u'\t')
                    --blank;
                if (blank >= 1) {
                    cut = blank;
                } else {
                    hardCut = true;
                    // A hard cut never parts a surrogate pair: the pair goes
                    // to the next line, or whole on this one when it would
                    // be the line's only character.
                    if (rest.at(cut - 1).isHighSurrogate() && rest.at(cut).isLowSurrogate())
                        cut += cut > 1 ? -1 : 1;
                }
            }
        }

        lines.Add(trimRightControls(rest.left(cut)));
        rest.remove(0, cut + (atLineBreak ? breakLength : 0));
        // After a cut at a blank or line break, the blanks that follow are dropped, so indentation
        // behind a break is lost as well. A hard cut falls inside a word and leaves the rest
        // untouched.
        if (!hardCut) {
            qsizetype start = 0;
            while (start < rest.size() && (rest.at(start) == u' ' || rest.at(start) == u'\t'))
                ++start;
            rest.remove(0, start);
        }
    }
}

QString HtmlEscape(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    // One pass over the source means the "&" of an inserted reference is not escaped again.
    for (QChar c : Text) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        // A value may stand inside a single-quoted attribute too.
        case u'\'': out += u"&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace tabulix
