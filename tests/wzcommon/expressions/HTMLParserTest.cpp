/*
 * Cuts HTML from strings, streams and files into token lists and checks what the reading functions
 * pull out of pages. Token lists are compared through describe(), which turns each token into a
 * short "kind:text" string, while HTMLTokensToText goes the other way and rebuilds the source. The
 * path and row functions work on a list made beforehand; the element, table and charset functions
 * take the page text itself. Several tests read release.html or mappings.xml from the fixture
 * folder, so an edit to those pages changes the expected values here.
 */
#include "wzcommon/expressions/wzHTMLParser.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

std::string str(const QString &s)
{
    return s.toStdString();
}

QString fixture(const QString &name)
{
    return LoadTextFile(test::fixturePath(QStringLiteral("html/") + name), TEncoding::UTF8());
}

// "kind:text" per token, kinds as numbers, symbols as their character.
QStringList describe(const THTMLTokens &tokens)
{
    QStringList out;
    for (const THTMLToken &t : tokens) {
        // Kinds up to 32 are numbered classes; above that the kind is the symbol's own code point,
        // so one UCS-4 unit turns back into its character, for example 61 into "=".
        const QString kind = t.TokenType > 32 ? QString::fromUcs4(&t.TokenType, 1)
                                              : QString::number(t.TokenType);
        out << kind + QLatin1Char(':') + t.TokenString;
    }
    return out;
}

QStringList lines(const TStrings &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.Count(); ++i)
        out << list.Strings(i);
    return out;
}

} // namespace

TEST(HTMLTokenizeTest, TokensRebuildTheText)
{
    const QString page = fixture(QStringLiteral("release.html"));
    const QString texts[] = {
        page,
        QStringLiteral("plain text without tags"),
        QStringLiteral("<p a=\"1\">x  <!-- c > d --> y</p>\n\t<br/>tail"),
        QStringLiteral("f(\"a \"\"b\"\"\", -1.5e+3, x_1) + Grüße ₴ 😀 <i>€</i>"),
    };
    for (const QString &text : texts) {
        for (bool details : {false, true}) {
            // After details come three flags whose effect the later tests show: keep blanks,
            // follow a declared charset, keep comments. Blanks and comments must both be kept
            // here, or the text could not be put together again.
            const THTMLTokens tokens = HTMLTokenize(text, details, true, false, true, nullptr);
            // Blanks after the last token have no token to carry them.
            QString expected = text;
            // Code 32 and everything below it counts as a blank, so trailing tabs and line breaks
            // are cut as well as spaces.
            while (!expected.isEmpty() && expected.back().unicode() <= 32)
                expected.chop(1);
            EXPECT_EQ(str(HTMLTokensToText(tokens, 0)), str(expected)) << details;
        }
    }
}

TEST(HTMLTokenizeTest, TokenKinds)
{
    struct Case {
        QString text;
        bool details;
        QStringList expected;
    };
    // Without details, text between tags is one token that keeps its trailing blank, while leading
    // blanks move to BlanksBeforeToken. A tag ends at the first ">", even inside a quoted
    // attribute, and a tag that never closes is dropped. With details, a sign directly before a
    // digit belongs to the number, so "-7" is one token of kind 3, but the "-" before " a" is a
    // symbol. Doubled quotes stay inside their string.
    const Case cases[] = {
        {"no tags here at all", false, {"8:no tags here at all"}},
        {"a <b>bold</b> c", false, {"8:a ", "7:<b>", "8:bold", "7:</b>", "8:c"}},
        {"kept <i unclosed", false, {"8:kept "}},
        {"<!-- x > y --><p>", false, {"6:<!-- x > y -->", "7:<p>"}},
        {"<!---->", false, {"6:<!---->"}},
        {"<a title=\"1>2\">t</a>", false, {"7:<a title=\"1>", "8:2\">t", "7:</a>"}},
        {"x1 = 42, -7 +3.5 1e-3 - a", true,
         {"1:x1", "=:=", "3:42", ",:,", "3:-7", "4:+3.5", "4:1e-3", "-:-", "1:a"}},
        {"s=\"say \"\"hi\"\"\"", true, {"1:s", "=:=", "2:\"say \"\"hi\"\"\""}},
        {"Grüße€", true, {"1:Grüße", "€:€"}},
        {"<td>4.5</td>", true, {"7:<td>", "4:4.5", "7:</td>"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(HTMLTokenize(c.text, c.details, true, false, true, nullptr)), c.expected)
            << str(c.text);
}

TEST(HTMLTokenizeTest, AnsiEncodingSplitsNonAsciiLettersIntoSymbols)
{
    const THTMLTokens tokens = HTMLTokenize(QStringLiteral("Grüße"), true, true, false, true, TEncoding::ANSI());
    EXPECT_EQ(describe(tokens), QStringList({"1:Gr", "ü:ü", "ß:ß", "1:e"}));
}

TEST(HTMLTokenizeTest, FlagsAndErrors)
{
    const QString text = QStringLiteral("<p>  a <!-- note -->\n b</p>");
    // Dropping the comment does not join the text on its two sides: "a " and "b" stay separate
    // tokens, and the line break and blank between them become the blanks before "b".
    const THTMLTokens noComments = HTMLTokenize(text, false, true, false, false, nullptr);
    EXPECT_EQ(describe(noComments), QStringList({"7:<p>", "8:a ", "8:b", "7:</p>"}));
    EXPECT_EQ(str(noComments.at(1).BlanksBeforeToken), "  ");
    const THTMLTokens noBlanks = HTMLTokenize(text, false, false, false, true, nullptr);
    for (const THTMLToken &t : noBlanks)
        EXPECT_TRUE(t.BlanksBeforeToken.isEmpty());

    // A broken string ends the list with what was read before it.
    EXPECT_EQ(describe(HTMLTokenize(QStringLiteral("a \"open\nb"), true, true, false, true, nullptr)),
              QStringList({"1:a"}));
    EXPECT_EQ(str(HTMLTokensToText(noComments, 1, 2)), "  a \n b");
    // A range reaching past the list is cut at its last token, and a start behind that token gives
    // an empty text, so callers need not check the size first.
    EXPECT_EQ(str(HTMLTokensToText(noComments, 3, 99)), "</p>");
    EXPECT_TRUE(HTMLTokensToText(noComments, 4).isEmpty());
}

TEST(HTMLTokenizeTest, ParserOnStreams)
{
    // Both lengths are given because the second literal holds zero bytes: built from the pointer
    // alone, the array would end after "<".
    QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray("<\0p\0>\0", 6);
    QBuffer wide(&utf16);
    wide.open(QIODevice::ReadOnly);
    try {
        TwzHTMLParser parser(&wide, false);
        FAIL() << "UTF-16 accepted";
    } catch (const EParserError &e) {
        EXPECT_EQ(str(e.message()), "ANSI or UTF8 encoding expected on line 1");
    }

    // The byte order mark announces UTF-8, but 0xC3 opens a two-byte character and "(" cannot
    // continue it, so the constructor raises instead of replacing the bad byte.
    QByteArray broken("\xEF\xBB\xBF<p>\xC3(</p>");
    QBuffer bad(&broken);
    bad.open(QIODevice::ReadOnly);
    EXPECT_THROW(TwzHTMLParser(&bad, false), EAssertionFailed);

    // Positions count bytes of the stream, lines count from 1, and the
    // stream is left at the current token.
    QByteArray bytes = QByteArray("\xEF\xBB\xBF") + QStringLiteral("<p>\nÄb \"q\" 7</p>").toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        // The constructor already reads the first token, so Token() is valid before any call of
        // NextToken().
        TwzHTMLParser parser(&buffer, true);
        EXPECT_EQ(parser.Token(), htTag);
        EXPECT_EQ(parser.NextToken(), htIdentifier);
        EXPECT_TRUE(parser.TokenSymbolIs(QStringLiteral("äB")));
        EXPECT_EQ(parser.SourceLine(), 2);
        // Counted from 0: the byte order mark takes bytes 0 to 2, "<p>" 3 to 5 and the line break
        // 6, which leaves Ä at 7.
        EXPECT_EQ(parser.SourcePos(), 7);
        EXPECT_EQ(parser.NextToken(), htString);
        // TokenWideString() gives the string without its quotes, whereas the TokenString values of
        // HTMLTokenize keep them.
        EXPECT_EQ(str(parser.TokenWideString()), "q");
        // CheckToken only compares and raises; it does not move on, which is why the next
        // NextToken() arrives at the 7.
        EXPECT_THROW(parser.CheckToken(htInteger), EParserError);
        parser.NextToken();
        EXPECT_EQ(parser.TokenInt(), 7);
    }
    // Checked after the block so that the parser is already destroyed and can no longer move the
    // stream.
    EXPECT_EQ(buffer.pos(), bytes.indexOf("7"));
}

TEST(HTMLTokenizeTest, FileEncodingComesFromItsByteOrderMark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QByteArray bytes;
        const TEncoding *encoding;
        QString text;
    };
    const Case cases[] = {
        {QByteArray("\xEF\xBB\xBF<b>\xE2\x82\xB4</b>"), TEncoding::UTF8(), QStringLiteral("₴")},
        {QByteArray("<b>\x80</b>"), TEncoding::ANSI(), QStringLiteral("€")},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // QFile buffers its writes, so the file must be closed before HTMLTokenizeFile opens the
        // same path. Truncate above keeps bytes of the previous case from staying behind.
        file.close();
        const TEncoding *found = nullptr;
        const THTMLTokens tokens = HTMLTokenizeFile(path, false, true, true, &found);
        // Encodings are compared by address, so TEncoding::UTF8() and TEncoding::ANSI() have to
        // return the same object on every call.
        EXPECT_EQ(found, c.encoding);
        ASSERT_EQ(tokens.size(), 3);
        EXPECT_EQ(str(tokens.at(1).TokenString), str(c.text));
    }
}

TEST(HTMLReadersTest, ElementContent)
{
    const QString page = fixture(QStringLiteral("release.html"));
    // The content comes back as source text, with inner tags and line breaks kept. A lookup
    // without a match gives an empty string, not an error.
    EXPECT_EQ(str(GetHTMLElementContent(page, "p", "version_descr", nullptr, true, {})),
              "Version <b>2.4</b> brings\n     faster exports.");
    EXPECT_EQ(str(GetHTMLElementContent(page, "P", "OTHER", nullptr, true, {})), "Not this one");
    EXPECT_EQ(str(GetHTMLElementContent(page, "div", {}, nullptr, true, {})), "Überblick");
    EXPECT_TRUE(GetHTMLElementContent(page, "p", "missing", nullptr, true, {}).isEmpty());
    EXPECT_TRUE(GetHTMLElementContent(page, "table", {}, nullptr, true, "nope").isEmpty());
    EXPECT_TRUE(GetHTMLElementContent(page, "table", {}, nullptr, true, "prices").startsWith("\n    <tr>"));

    // The self-closing <p/> counts as the match and has no content, so the search does not go on
    // to the second paragraph.
    EXPECT_TRUE(GetHTMLElementContent("<p/><p>x</p>", "p", {}, nullptr, false, {}).isEmpty());
    // The first closing tag ends the content, nesting is not counted.
    EXPECT_EQ(str(GetHTMLElementContent("<div><div>a</div>b</div>", "div", {}, nullptr, false, {})),
              "<div>a");
    // With no closing tag the content runs to the end of the text.
    EXPECT_EQ(str(GetHTMLElementContent("<p>open <b>to</b> the end", "p", {}, nullptr, false, {})),
              "open <b>to</b> the end");
    // Fewer than three tokens hold no element with content.
    EXPECT_TRUE(GetHTMLElementContent("<p>short", "p", {}, nullptr, false, {}).isEmpty());
    EXPECT_TRUE(GetHTMLElementContent("<p></p>", "p", {}, nullptr, false, {}).isEmpty());
}

TEST(HTMLReadersTest, TableAndListLines)
{
    const QString page = fixture(QStringLiteral("release.html"));
    TStringList table;
    EXPECT_TRUE(HTMLTableToLines(page, "table", table, nullptr, true, {}, "prices"));
    // The first cell of a row is followed by a colon, later cells are joined by slashes, and a row
    // without a third cell text ends without a slash.
    EXPECT_EQ(lines(table), QStringList({"Name: Value / Note", "Single user: 49 € / per year", "Site: 990 €"}));

    TStringList list;
    EXPECT_TRUE(HTMLTableToLines(page, "ul", list, nullptr, true, "changes", {}));
    EXPECT_EQ(lines(list), QStringList({"- Faster PDF export", "- New ", "- grid printing"}));

    TStringList breaks;
    EXPECT_TRUE(HTMLTableToLines("<table><tr><td>A<br>B</td><td>C\nD</td></tr></table>", "table", breaks,
                                 nullptr, false, {}, {}));
    // Only <br> makes a line break, written as CR LF. The raw line feed inside "C\nD" is dropped,
    // which joins the letters.
    EXPECT_EQ(lines(breaks), QStringList({"A\r\nB: CD"}));

    TStringList none;
    // False means that no element matched; the target list then gets no lines.
    EXPECT_FALSE(HTMLTableToLines(page, "table", none, nullptr, true, {}, "other"));
    EXPECT_EQ(none.Count(), 0);
}

TEST(HTMLReadersTest, PathsAndRows)
{
    const THTMLTokens tokens =
        HTMLTokenize(fixture(QStringLiteral("mappings.xml")), false, true, false, true, nullptr);
    // The path leads to the first matching element and yields the tokens between its tags, not the
    // tags themselves. The leading slash is optional, as "a/b" below shows.
    const THTMLTokens first = GetHTMLTokensByPath(tokens, "/mappings/mapping");
    EXPECT_EQ(describe(first), QStringList({"7:<source>", "8:CUST_ID", "7:</source>", "7:<target>",
                                            "8:customer_id", "7:</target>"}));
    EXPECT_TRUE(GetHTMLTokensByPath(tokens, "mappings/nothing").isEmpty());
    EXPECT_TRUE(GetHTMLTokensByPath(tokens, "").isEmpty());
    EXPECT_TRUE(GetHTMLTokensByPath({}, "mappings").isEmpty());

    // Makes one row per child element that has content, each without the child's own tags, so row
    // 0 equals what the path lookup returned.
    const THTMLTokensMatrix rows = SplitHTMLTokensByTag(tokens, "mappings");
    ASSERT_EQ(rows.size(), 3);
    // The comment before the first row belongs to none; the empty element makes none.
    EXPECT_EQ(describe(rows.at(0)), describe(first));
    EXPECT_EQ(describe(rows.at(1)).mid(0, 3), QStringList({"7:<source>", "8:NAME", "7:</source>"}));
    EXPECT_EQ(describe(rows.at(2)), QStringList({"7:<source>", "8:nested", "7:</source>"}));

    // Nested elements of the last name are kept whole; attributes stop a match.
    const THTMLTokens nested =
        HTMLTokenize("<a><b><b>x</b>y</b>z</a>", false, true, false, true, nullptr);
    // The outer <b> ends at the second </b>, so "y" is included and "z" is not.
    // GetHTMLElementContent differs: it stops at the first closing tag.
    EXPECT_EQ(str(HTMLTokensToText(GetHTMLTokensByPath(nested, "a/b"), 0)), "<b>x</b>y");
    const THTMLTokens withAttr = HTMLTokenize("<a id=\"1\"><b>x</b></a>", false, true, false, true, nullptr);
    EXPECT_TRUE(GetHTMLTokensByPath(withAttr, "a/b").isEmpty());
}

TEST(HTMLReadersTest, CommentText)
{
    // Blanks are trimmed both outside and inside the comment marks, and text too short to hold the
    // marks gives an empty string.
    EXPECT_EQ(str(HTMLCommentText("  <!--  begin rows -->  ")), "begin rows");
    EXPECT_EQ(str(HTMLCommentText("<!---->")), "");
    EXPECT_EQ(str(HTMLCommentText("<!")), "");
}

TEST(HTMLReadersTest, MetaCharset)
{
    struct Case {
        QString text;
        const TEncoding *expected;
    };
    // A null pointer means that no charset was found. The value may be quoted, bare or part of a
    // content attribute in any attribute order, and the first declaration wins. The word must be a
    // whole name followed by "=", so "mycharset" and "charset-here" do not count, nor does
    // anything outside a meta tag. Only the start of the text is searched: a tag behind 5000
    // blanks is missed.
    const Case cases[] = {
        {"<meta charset=\"utf-8\">", TEncoding::UTF8()},
        {"<META CHARSET=UTF-8 />", TEncoding::UTF8()},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", TEncoding::UTF8()},
        {"<meta content='text/html;charset=windows-1252' http-equiv='Content-Type'>", TEncoding::ANSI()},
        {"<meta charset=\"utf-8\"><meta charset=\"ascii\">", TEncoding::UTF8()},
        {"<meta name=\"x\" content=\"no charset-here\"><meta charset=\"ascii\">", TEncoding::ASCII()},
        {"<meta name=\"mycharset\" content=\"x\">", nullptr},
        {"<p>charset=utf-8</p>", nullptr},
        {"no markup", nullptr},
        {QString(5000, QLatin1Char(' ')) + "<meta charset=\"utf-8\">", nullptr},
    };
    // Trimmed so that a failure of the last case does not print its 5000 blanks.
    for (const Case &c : cases)
        EXPECT_EQ(DetectMetaCharset(c.text), c.expected) << str(c.text.trimmed());
}

TEST(HTMLReadersTest, DeclaredCharsetChoosesHowTextIsRead)
{
    const QString body = QStringLiteral("<p>€ ₴</p>");
    // The text is already Unicode, yet with the fourth argument true it is read as the declared
    // charset would hold it. windows-1252 has € but not ₴, so the latter turns into "?".
    const THTMLTokens ansi = HTMLTokenize("<meta charset=\"windows-1252\">" + body, false, true, true, true, nullptr);
    const THTMLTokens utf8 = HTMLTokenize("<meta charset=\"utf-8\">" + body, false, true, true, true, nullptr);
    ASSERT_EQ(ansi.size(), 4);
    ASSERT_EQ(utf8.size(), 4);
    EXPECT_EQ(str(ansi.at(2).TokenString), "€ ?");
    EXPECT_EQ(str(utf8.at(2).TokenString), "€ ₴");
}
