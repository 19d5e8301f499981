/*
 * Checks the text helpers for quoting, naming, delimited lists, searching, counting and line
 * splitting. Most tests run a table of inputs through one function, or through several that must
 * agree, and print the input when a row fails. The rows are mainly edge cases: empty text, a lone
 * quote, doubled quotes, limits that are too small, and letters outside ASCII. Text literals pass
 * through a UTF-8 helper, so those letters arrive intact.
 */
#include "wzcommon/foundation/WZStrUtils.h"

#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// --- quoting ------------------------------------------------------------------

TEST(StrQuoting, EnclosureTests)
{
    struct Case {
        const char *text;
        bool doubleQuoted;
        bool bracketed;
        bool parenthesized;
        // Style found by DetectQuoteStyle: 1 for double quotes, 2 for single quotes, 3 for
        // backticks, 4 for square brackets and 0 for none. Parentheses are not a quote style, so
        // (a) has 0.
        int detectedStyle;
    };
    // The enclosure tests need two separate end characters, so a lone quote or bracket fails while
    // an empty pair passes. A closing character inside, as in [a]b], also makes the text count as
    // not enclosed.
    const Case cases[] = {
        {"\"name\"", true, false, false, 1},
        {"\"a\"\"b\"", false, false, false, 0}, // a doubled quote inside
        {"\"", false, false, false, 0},
        {"\"\"", true, false, false, 1},
        {"'x'", false, false, false, 2},
        {"`x`", false, false, false, 3},
        {"[x y]", false, true, false, 4},
        {"[a]b]", false, false, false, 0},
        {"[]", false, true, false, 4},
        {"[", false, false, false, 0},
        {"(a)", false, false, true, 0},
        {"(", false, false, false, 0},
        {"()", false, false, true, 0},
        {"name", false, false, false, 0},
        {"", false, false, false, 0},
    };
    for (const Case &c : cases) {
        const QString t = q(c.text);
        EXPECT_EQ(IsDoubleQuoted(t), c.doubleQuoted) << c.text;
        EXPECT_EQ(IsBracketed(t), c.bracketed) << c.text;
        EXPECT_EQ(IsParenthesized(t), c.parenthesized) << c.text;
        // Starts at -1 so that the 0 expected for unquoted text proves the style is written on
        // failure too.
        int style = -1;
        EXPECT_EQ(DetectQuoteStyle(t, style), c.detectedStyle != 0) << c.text;
        EXPECT_EQ(style, c.detectedStyle) << c.text;
    }
    // 0 and 7 name no style, so nothing counts as quoted by them.
    EXPECT_FALSE(IsQuotedByStyle(q("\"x\""), 0));
    EXPECT_FALSE(IsQuotedByStyle(q("\"x\""), 7));
    // Only the two ends are looked at here, so a quote inside is no obstacle, unlike in
    // IsDoubleQuoted. A single character cannot serve as both ends.
    EXPECT_TRUE(IsEnclosedInChar(q("'a'b'"), u'\''));
    EXPECT_FALSE(IsEnclosedInChar(q("'"), u'\''));
}

TEST(StrQuoting, QuoteAndUnquoteByStyle)
{
    struct Case {
        const char *name;
        int style;
        const char *quoted;
        const char *unquoted;
    };
    // Styles 0 and 9 leave the name alone. A name already well-formed in its style is not quoted
    // again, and doubled closing quotes inside count as well-formed. In [a] or [b] the inner
    // closing brackets are single, so each is doubled and a new pair goes around the whole.
    const Case cases[] = {
        {"first name", 1, "\"first name\"", "first name"},
        {"first name", 2, "'first name'", "first name"},
        {"first name", 3, "`first name`", "first name"},
        {"first name", 4, "[first name]", "first name"},
        {"first name", 0, "first name", "first name"},
        {"first name", 9, "first name", "first name"},
        {"\"done\"", 1, "\"done\"", "done"},
        {"[done]", 4, "[done]", "done"},
        // a closing quote inside the name is doubled so it cannot end the name
        {"a\"b", 1, "\"a\"\"b\"", "a\"\"b"},
        {"a]b", 4, "[a]]b]", "a]]b"},
        {"it's", 2, "'it''s'", "it''s"},
        {"a`b", 3, "`a``b`", "a``b"},
        // enclosed but not well-formed: quoted as a whole
        {"[a] or [b]", 4, "[[a]] or [b]]]", "[a]] or [b]]"},
        {"\"a\"\"b\"", 1, "\"a\"\"b\"", "a\"\"b"},
    };
    for (const Case &c : cases) {
        const QString quoted = QuoteByStyle(q(c.name), c.style);
        EXPECT_EQ(quoted, q(c.quoted)) << c.name << " style " << c.style;
        // Unquoting removes the outer pair only and leaves doubled quotes doubled, so a"b comes
        // back as a""b. Quoting and unquoting is not a round trip for such names.
        EXPECT_EQ(UnquoteByStyle(quoted, c.style), q(c.unquoted)) << c.name << " style " << c.style;
    }
}

TEST(StrQuoting, EnclosingHelpers)
{
    EXPECT_EQ(EncloseInBrackets(q("a b"), u'['), q("[a b]"));
    EXPECT_EQ(EncloseInBrackets(q("[a b]"), u'['), q("[a b]"));
    EXPECT_EQ(EncloseInBrackets(q("x+1"), u'('), q("(x+1)"));
    // The requested brace is not added because the text already stands in parentheses. Square
    // brackets do not have that effect on a request for parentheses, as the next line shows.
    EXPECT_EQ(EncloseInBrackets(q("(x+1)"), u'{'), q("(x+1)"));
    EXPECT_EQ(EncloseInBrackets(q("[x]"), u'('), q("([x])"));

    EXPECT_EQ(StripEnclosingChars(q("<a>"), u'<', u'>'), q("a"));
    // Both ends must match before either is removed, and a single character is too short to have
    // two ends.
    EXPECT_EQ(StripEnclosingChars(q("<a"), u'<', u'>'), q("<a"));
    EXPECT_EQ(StripEnclosingChars(q("'"), u'\'', u'\''), q("'"));
    EXPECT_EQ(UnquoteSingle(q("'it''s'")), q("it''s"));
    EXPECT_EQ(UnquoteBackticks(q("`t`")), q("t"));
    EXPECT_EQ(UnquoteDouble(q("\"t")), q("\"t"));

    // An empty text stays empty and does not become a pair of quotes.
    EXPECT_EQ(QuoteWithChar(q(""), u'\''), q(""));
    EXPECT_EQ(QuoteWithChar(q("it's"), u'\''), q("'it''s'"));
    EXPECT_EQ(QuoteWithChar(q("'done'"), u'\''), q("'done'"));
    // An inner double quote is left single here, while an inner single quote is doubled in the
    // same function when that is the quoting character.
    EXPECT_EQ(QuoteWithChar(q("a\"b"), u'"'), q("\"a\"b\""));
    // A lone quote is not taken as already quoted: it is doubled and then enclosed, which makes
    // four.
    EXPECT_EQ(QuoteWithChar(q("'"), u'\''), q("''''"));

    EXPECT_EQ(EnsureDoubleQuoted(q("")), q(""));
    EXPECT_EQ(EnsureDoubleQuoted(q("\"x\"")), q("\"x\""));
    EXPECT_EQ(EnsureDoubleQuoted(q("x")), q("\"x\""));
}

TEST(StrQuoting, NonIdentifierCharacters)
{
    // Letters of other scripts, digits, the underscore and the dollar sign count as identifier
    // characters. Blanks, punctuation and control characters do not, and an empty text has nothing
    // to object to.
    const std::pair<const char *, bool> cases[] = {
        {"Name_1$", false}, {"Имя", false}, {"", false}, {"first name", true},
        {"a-b", true}, {"a.b", true}, {"tab\there", true}, {"x\x7f", true},
    };
    for (const auto &[text, needsQuotes] : cases)
        EXPECT_EQ(HasNonIdentifierChars(q(text)), needsQuotes) << text;
}

// --- names and values -----------------------------------------------------------

TEST(StrNames, MakeUniqueNameCountsAndKeepsTheMaximumLength)
{
    struct Case {
        const char *base;
        // Longest allowed name, with 0 for no limit.
        int maxLength;
        QStringList taken;
        const char *expected;
    };
    // An empty base becomes t. The counter takes the place of the last characters when the limit
    // is reached, so Field with limit 5 gives Fiel1, and a base that is too long is cut even if it
    // is free. Once a two-digit counter would use up the whole limit of 2, it is appended to the
    // full base instead, giving ab10.
    const Case cases[] = {
        {"", 0, {}, "t"},
        {"", 0, {"t"}, "t1"},
        {"Name", 5, {"Name"}, "Name1"},
        {"Field", 5, {"Field"}, "Fiel1"},
        {"Field", 5, {"Field", "Fiel1"}, "Fiel2"},
        {"Fields", 5, {}, "Field"},
        {"Label", 0, {"Label", "Label1", "Label2"}, "Label3"},
        {"ab", 2, {"ab", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"}, "ab10"},
        {"Band", 0, {"band"}, "Band1"}, // the list's own rule: case-insensitive
    };
    for (const Case &c : cases) {
        TStringList list;
        list.AddStrings(c.taken);
        EXPECT_EQ(MakeUniqueName(q(c.base), c.maxLength, list), q(c.expected)) << c.base;
    }
    TStringList caseSensitive;
    // Whether two names clash is decided by the list, so band no longer blocks Band.
    caseSensitive.SetCaseSensitive(true);
    caseSensitive.Add(QStringLiteral("band"));
    EXPECT_EQ(MakeUniqueName(q("Band"), 0, caseSensitive), q("Band"));
}

TEST(StrNames, SmallTextHelpers)
{
    EXPECT_EQ(DefaultIfEmpty(q(""), q("d")), q("d"));
    // A blank is content; only a text of length zero is replaced.
    EXPECT_EQ(DefaultIfEmpty(q(" "), q("d")), q(" "));
    EXPECT_EQ(PadLeft(q("7"), u'0', 3), q("007"));
    // Padding does not cut a text that is already longer than the width.
    EXPECT_EQ(PadLeft(q("1234"), u'0', 3), q("1234"));
    // The limit includes the dots: 8 leaves five characters plus three. A limit below three still
    // gives all three dots, as the next line shows.
    EXPECT_EQ(TruncateWithEllipsis(q("0123456789"), 8), q("01234..."));
    EXPECT_EQ(TruncateWithEllipsis(q("0123456789"), 2), q("..."));
    EXPECT_EQ(TruncateWithEllipsis(q("0123456789"), 10), q("0123456789"));
    // The result is what lies between the first two delimiters. With only one, the rest of the
    // text is returned, and with none the whole text.
    EXPECT_EQ(ExtractBetweenChars(q("a|b|c"), u'|'), q("b"));
    EXPECT_EQ(ExtractBetweenChars(q("a|bc"), u'|'), q("bc"));
    EXPECT_EQ(ExtractBetweenChars(q("abc"), u'|'), q("abc"));
    EXPECT_EQ(ExtractBetweenChars(q("||x"), u'|'), q(""));
    // A single ampersand marks the accelerator and goes; a doubled one stands for a real ampersand
    // and leaves one.
    EXPECT_EQ(StripAccelerator(q("&File && more")), q("File && more"));
    EXPECT_EQ(StripAccelerator(q("Plain")), q("Plain"));
    // The length is given because of the zero inside. The literal is split before the c, which is
    // a hex digit and would otherwise be read as part of the escape. Only codes 0 and 0x10 are
    // removed, so 0x11 stays.
    EXPECT_EQ(StripNulAndDleChars(QString::fromUtf16(u"a\0b\x10" u"c\x11", 6)), QString::fromUtf16(u"abc\x11"));
    EXPECT_EQ(WordToHex(0), q("0000"));
    EXPECT_EQ(WordToHex(0xBEEF), q("BEEF"));
    EXPECT_EQ(WordToHex(0x1A), q("001A"));
}

TEST(StrNames, SplitToArrayKeepsEmptyPieces)
{
    // An empty text still gives one empty piece, so the result has an element even then.
    EXPECT_EQ(SplitToArray(q(""), q(",")), TStringArray({""}));
    EXPECT_EQ(SplitToArray(q("a,,b,"), q(",")), TStringArray({"a", "", "b", ""}));
    EXPECT_EQ(SplitToArray(q("a::b"), q("::")), TStringArray({"a", "b"}));
    EXPECT_EQ(SplitToArray(q("abc"), q(";")), TStringArray({"abc"}));
    // With an empty delimiter the text comes back whole and is not split into characters.
    EXPECT_EQ(SplitToArray(q("abc"), q("")), TStringArray({"abc"}));
}

TEST(StrNames, ReplaceDelimitedValueMasksAValue)
{
    struct Case {
        const char *text;
        bool caseSensitive;
        const char *expected;
    };
    // The name is written back as passed in, so PASSWORD becomes password when case is ignored.
    // Blanks around the equals sign are absorbed even though the blank is also the delimiter. A
    // missing value is not masked, and without an equals sign the text stays as it is, double
    // blanks included.
    const Case cases[] = {
        {"host=db1 user=Admin password=x", false, "host=db1 user=Admin password=********"},
        {"host=db1 PASSWORD=x", false, "host=db1 password=********"},
        {"host=db1 PASSWORD=x", true, "host=db1 PASSWORD=x"},
        {"password= x port=1", false, "password=******** port=1"},
        {"password = x port=1", false, "password=******** port=1"},
        {"user=a password=", false, "user=a password="},
        {"user=a password =", false, "user=a password="},
        {"password  x", false, "password  x"},
        {"a  b", false, "a  b"},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReplaceDelimitedValue(q(c.text), u' ', c.caseSensitive, q("password"), q("********")),
                  q(c.expected))
            << c.text;
    }
    // The pieces are joined again with a blank, whatever delimiter they were split at.
    EXPECT_EQ(ReplaceDelimitedValue(q("a=1;pwd=2"), u';', false, q("pwd"), q("*")), q("a=1 pwd=*"));
}

TEST(StrNames, IsInDelimitedList)
{
    struct Case {
        const char *text;
        const char *list;
        bool expected;
    };
    // Case is ignored, also for letters outside ASCII. An item in double quotes may contain the
    // delimiter. Blanks are part of an item, so in "a, b" the second item is a blank and b, and b
    // alone is not found.
    const Case cases[] = {
        {"b", "a,b,c", true},   {"B", "a,b,c", true},    {"d", "a,b,c", false},
        {"x y", "a,x y", true}, {"a,b", "\"a,b\",c", true}, {"ab", "AB", true},
        {"äb", "ÄB", true},     {"a", "ab", false},      {"", "a,b", false},
        {"a", "", false},       {" b", "a, b", true},    {"b", "a, b", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsInDelimitedList(q(c.text), q(c.list), u','), c.expected) << c.text << " in " << c.list;
}

TEST(StrNames, ReplaceAllSubstrings)
{
    EXPECT_EQ(ReplaceAllSubstrings(q("aXbxc"), q("x"), q("-"), false), q("aXb-c"));
    EXPECT_EQ(ReplaceAllSubstrings(q("aXbxc"), q("x"), q("-"), true), q("a-b-c"));
    // Replaced text is not searched again: the two pairs give aa, and that is not reduced further.
    EXPECT_EQ(ReplaceAllSubstrings(q("aaaa"), q("aa"), q("a"), false), q("aa"));
    // Ignoring case compares letter by letter, so the sharp s does not match a double S and the
    // second word stays.
    EXPECT_EQ(ReplaceAllSubstrings(q("Straße STRASSE"), q("straße"), q("Weg"), true), q("Weg STRASSE"));
    // Only the match is replaced; the rest keeps its own case although the search ignores it.
    EXPECT_EQ(ReplaceAllSubstrings(q("KeepCase here"), q("HERE"), q("There"), true), q("KeepCase There"));
    EXPECT_EQ(ReplaceAllSubstrings(q(""), q("x"), q("y"), true), q(""));
    EXPECT_EQ(ReplaceAllSubstrings(q("abc"), q(""), q("y"), true), q("abc"));
}

TEST(StrNames, CapitalizeWords)
{
    // An ampersand inside a word does not start a new one, so e&xit gives E&xit. An apostrophe or
    // hyphen does, as in O'Neil-Smith, while an underscore does not. Letters after the first are
    // lowered.
    const std::pair<const char *, const char *> cases[] = {
        {"hello WORLD", "Hello World"},
        {"e&xit program", "E&xit Program"},
        {"&file", "&File"},
        {"save & close", "Save & Close"},
        {"o'neil-smith", "O'Neil-Smith"},
        {"last_name col2", "Last_name Col2"},
        {"éCOLE ÉTÉ", "École Été"},
        {"", ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(CapitalizeWords(q(text)), q(expected)) << text;
}

TEST(StrNames, SearchTextBuf)
{
    struct Case {
        const char *text;
        const char *search;
        bool matchCase;
        bool wholeWord;
        bool found;
    };
    // For whole words the underscore and the dollar sign belong to the word, so my_total and
    // $total do not match, while a full stop ends it. In "Subtotal, total" the first hit fails and
    // the search has to go on to the second. An empty search text is not found.
    const Case cases[] = {
        {"Select Total from T", "total", false, false, true},
        {"Select Total from T", "total", true, false, false},
        {"Select Total from T", "Total", true, true, true},
        {"Subtotal, total", "total", false, true, true},
        {"Subtotal, totals", "total", false, true, false},
        {"my_total", "total", false, true, false},
        {"$total", "total", false, true, false},
        {"total.", "total", false, true, true},
        {"abc", "", false, false, false},
        {"", "a", false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SearchTextBuf(q(c.text), q(c.search), c.matchCase, c.wholeWord), c.found)
            << c.text << " / " << c.search;
    }
}

// --- counting -------------------------------------------------------------------

TEST(StrCounting, SubstringsCountWithoutOverlap)
{
    // In aaaa the text aa is counted at the first and third character; the overlapping hit at the
    // second is skipped. An empty search text counts 0.
    const std::tuple<const char *, const char *, int> cases[] = {
        {"aaaa", "aa", 2}, {"abcabc", "bc", 2}, {"abc", "", 0}, {"", "a", 0},
        {"ABab", "ab", 1}, {"xyz", "xyzz", 0},
    };
    for (const auto &[text, sub, count] : cases) {
        EXPECT_EQ(CountSubstrings(q(text), q(sub)), count) << text;
        EXPECT_EQ(CountOccurrences(q(text), q(sub)), count) << text;
        EXPECT_EQ(CountSubstringsAnsi(QByteArray(text), QByteArray(sub)), count) << text;
    }
}

TEST(StrCounting, DelimitersOutsideQuotes)
{
    struct Case {
        QByteArray line;
        int position; // 1-based, 0 for none
        int count;
    };
    // A quote only opens a quoted part at the start of the line or right after a delimiter, and
    // the part ends at the next quote. In the last row it ends after a, the following quote is
    // ordinary, and the comma at position 6 counts. A part that is not closed hides the rest of
    // the line.
    const Case cases[] = {
        {"\"a,b,c\",d", 8, 1},     // quoted field holding two delimiters
        {"a,b,c", 2, 2},
        {"", 0, 0},
        {"abc", 0, 0},
        {",", 1, 1},
        {"a\"b,c\",d", 4, 2},      // a quote inside a field is ordinary
        {"x,\"y,z\",w", 2, 2},     // a quote after a delimiter opens a part
        {"\"open,never,closed", 0, 0},
        {"\"a\"\"b,c\",d", 6, 2},  // the doubled quote closes the part
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PosOfDelimiterOutsideQuotes(',', '"', c.line), c.position) << c.line.constData();
        EXPECT_EQ(CountDelimitersOutsideQuotes(c.line, ',', '"'), c.count) << c.line.constData();
    }
}

// --- splitting into lines ---------------------------------------------------------

namespace {

// Wraps SplitTextToLines with the three trim and keep flags off by default, so that most rows only
// state text, width and wrapping.
QStringList split(const QString &text, int width, bool wrap, bool trimLeft = false,
                  bool trimRight = false, bool keepEnd = false)
{
    TStringList lines;
    SplitTextToLines(text, width, wrap, trimLeft, trimRight, keepEnd, lines);
    return lines.ToStringList();
}

} // namespace

TEST(StrSplitLines, WrappingAtBlanksBreaksAndHardCuts)
{
    struct Case {
        const char *text;
        int width;
        QStringList lines;
    };
    // CR, LF and CRLF each end one line, and a break at the very end adds no empty line. In "one
    // two three four" at width 9, "three four" would need 10 characters and is split. Blanks at a
    // break are dropped, as is the indent after a line break. A leading blank is no place to
    // break, so " abcdefghij" is cut hard after seven characters. Width 0 still puts one character
    // on each line.
    const Case cases[] = {
        {"abc de\r\nfgh", 7, {"abc de", "fgh"}},
        {"abcdefghij", 7, {"abcdefg", "hij"}},
        {"\r\nabc", 7, {"", "abc"}},
        {"", 7, {""}},
        {"short", 7, {"short"}},
        {"short   \t\r\n", 7, {"short"}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three four", 9, {"one two", "three", "four"}},
        {"a\rb\nc\r\n\r\nd", 7, {"a", "b", "c", "", "d"}},
        {"x abcdefghij", 7, {"x", "abcdefg", "hij"}},
        {" abcdefghij", 7, {" abcdef", "ghij"}},
        {"abc    def", 4, {"abc", "def"}},
        {"abcd\tefgh", 4, {"abcd", "efgh"}},
        {"line one\n   indented", 20, {"line one", "indented"}},
        {"abc", 0, {"a", "b", "c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(split(q(c.text), c.width, true), c.lines) << c.text;
}

TEST(StrSplitLines, WithoutWrappingOneLineIsCut)
{
    EXPECT_EQ(split(q("  abcdef  "), 4, false), QStringList({"  ab"}));
    EXPECT_EQ(split(q("  abcdef  "), 4, false, true), QStringList({"abcd"}));
    // With keepEnd the last four characters are taken instead of the first four. The trailing
    // blanks are not among them although trimRight is off, so the result is cdef.
    EXPECT_EQ(split(q("  abcdef  "), 4, false, true, false, true), QStringList({"cdef"}));
    EXPECT_EQ(split(q("  ab  "), 10, false, false, true), QStringList({"  ab"}));
    // with a line break inside, leading blanks stay and the breaks are kept
    EXPECT_EQ(split(q("  a\r\nb"), 10, false, true), QStringList({"  a\r\nb"}));
    // Without wrapping, width 0 leaves a single empty line, whereas wrapping at 0 gives one
    // character per line.
    EXPECT_EQ(split(q("abc"), 0, false), QStringList({""}));
}

// Widths count UTF-16 units; a character outside the basic plane takes two
// and is never cut in half, wrapped or not.
TEST(StrSplitLines, CutsNeverPartASurrogatePair)
{
    using namespace Qt::StringLiterals;
    // One visible character that takes two UTF-16 units, a high and a low surrogate.
    const QString face = QString::fromUcs4(U"\U0001F600");
    struct Case {
        QString text;
        int width;
        bool wrap;
        bool keepEnd;
        QStringList lines;
    };
    // In the first row width 3 would cut between the two halves, so the line ends after ab and the
    // pair moves to the next one, where it fills three units together with c. At width 1 a pair
    // still goes out whole, one unit over the width. With keepEnd the third unit from the end is a
    // low half, so only cd is kept.
    const Case cases[] = {
        {u"ab" + face + u"cd", 3, true, false, {u"ab"_s, face + u"c", u"d"_s}},
        {face + face + face, 3, true, false, {face, face, face}},
        {face + face, 1, true, false, {face, face}},
        {u"ab" + face + u"cd", 3, false, false, {u"ab"_s}},
        {u"ab" + face + u"cd", 3, false, true, {u"cd"_s}},
        {face + u"cd", 3, false, true, {u"cd"_s}},
        {u"a" + face, 3, false, false, {u"a" + face}},
    };
    for (const Case &c : cases) {
        const QStringList lines = split(c.text, c.width, c.wrap, false, false, c.keepEnd);
        EXPECT_EQ(lines, c.lines) << c.text.toStdString() << " width " << c.width;
        // Invalid UTF-16 turns into U+FFFD in toUcs4, which reveals a lone half inside a line; the
        // other two conditions look for one at either end.
        for (const QString &line : lines)
            EXPECT_FALSE(line.toUcs4().contains(0xFFFD) || (!line.isEmpty() && line.back().isHighSurrogate())
                         || (!line.isEmpty() && line.front().isLowSurrogate()))
                << line.toStdString();
    }
}
