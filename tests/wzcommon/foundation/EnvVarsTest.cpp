/*
 * Covers environment variables from text to tokens. ExpandVariables and CountVarReferences are
 * checked with tables of short texts, TokenizeVars with lists of expected tokens, and TwzVarParser
 * by stepping through small buffers, including its errors and the stream position it leaves
 * behind. The last test compares the process's environment block with what the reading functions
 * return. Variables that tests set or unset are held by scoped objects.
 */
#include "platform/os/Environment.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/foundation/wzEnvVars.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// The buffer reads from the bytes member beside it, so bytes must be declared first and the object
// must outlive any parser that uses it.
struct ParserInput {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    explicit ParserInput(const QByteArray &data)
        : bytes(data)
    {
        buffer.open(QIODevice::ReadOnly);
    }
};

} // namespace

TEST(EnvVarsTest, ExpandsDollarThenPercentReferences)
{
    ScopedEnvironmentVariable v(QStringLiteral("TABX_V"), QStringLiteral("val"));
    ScopedEnvironmentVariable u(QStringLiteral("TABX_UNDEF"), std::nullopt);
    // References that cannot be resolved stay in the text unchanged: unset names, names in the
    // wrong case and names with a blank inside the parentheses.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"", ""},
        {"plain %TABX_V%", "plain val"},
        {"$(TABX_V)", "val"},
        {"a $(TABX_V) b", "a val b"},
        {"$(TABX_V)-$(TABX_V)", "val-val"},
        {"$( TABX_V)", "$( TABX_V)"},
        {"$(TABX_V )", "$(TABX_V )"},
        {"$(TABX_UNDEF)", "$(TABX_UNDEF)"},
        {"$(tabx_v)", "$(tabx_v)"},          // exact case only
        {"%tabx_v%", "val"},                 // percent names ignore case
        {"x$(TABX_V)y", "xvaly"},
        {"\xc3\xa4 $(TABX_V) \xe2\x82\xac", "\xc3\xa4 val \xe2\x82\xac"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandVariables(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;

    // No line-length limit: a reference after a very long line still expands.
    const QString longText = QString(20000, QLatin1Char('x')) + QStringLiteral("\n$(TABX_V)");
    EXPECT_EQ(ExpandVariables(longText), QString(20000, QLatin1Char('x')) + QStringLiteral("\nval"));
}

TEST(EnvVarsTest, CountsReferences)
{
    // Counts by form, whether or not the variable is set, and a repeated name counts again:
    // "$(A)$(B) $(A)" gives 3. A blank after the dollar is accepted; a leading digit, a dot or a
    // missing parenthesis is not.
    const struct {
        const char *text;
        int count;
    } cases[] = {
        {"$(A)", 1},   {"$ (A)", 1},      {"$(A)$(B) $(A)", 3}, {"x$(A)", 1}, {"$(1A)", 0},
        {"&(A)", 0},   {"$(A.B)", 0},     {"(A)", 0},           {"$(A", 0},   {"$(_a1)", 1},
        {"$(\xc3\xa4)", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CountVarReferences(QString::fromUtf8(c.text)), c.count) << c.text;
}

TEST(EnvVarsTest, TokensKeepTheirBlanks)
{
    // The 0 means no limit on the number of tokens. Two results are less obvious: & is reported
    // with the type of $, and the suffix in "7d" makes the token a float but is left out of its
    // text.
    const TVarTokens tokens = TokenizeVars(QStringLiteral("ab  12\t3.5e2\r\n$&(x) 7d"), true, 0, nullptr);
    const struct {
        const char *text;
        const char *blanks;
        char32_t type;
    } expected[] = {
        {"ab", "", toSymbol}, {"12", "  ", toInteger}, {"3.5e2", "\t", toFloat}, {"$", "\r\n", U'$'},
        {"&", "", U'$'},      {"(", "", U'('},         {"x", "", toSymbol},     {")", "", U')'},
        {"7", " ", toFloat},
    };
    ASSERT_EQ(tokens.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(tokens[i].TokenString, QString::fromUtf8(expected[i].text)) << i;
        EXPECT_EQ(tokens[i].BlanksBeforeToken, QString::fromUtf8(expected[i].blanks)) << i;
        EXPECT_EQ(tokens[i].TokenType, expected[i].type) << i;
    }

    // Without blanks and with a limit of 2, the third name is not returned.
    const TVarTokens bare = TokenizeVars(QStringLiteral("a b c"), false, 2, nullptr);
    ASSERT_EQ(bare.size(), 2);
    EXPECT_EQ(bare[1].BlanksBeforeToken, QString());

    // UTF-8: letters outside ASCII make identifiers, other characters symbols.
    const TVarTokens wide = TokenizeVars(QString::fromUtf8("\xc3\xa4x\xcc\x81 \xe2\x82\xac"), true, 0, nullptr);
    // The combining accent U+0301 belongs to the identifier, so the first token has three
    // characters.
    ASSERT_EQ(wide.size(), 2);
    EXPECT_EQ(wide[0].TokenString, QString::fromUtf8("\xc3\xa4x\xcc\x81"));
    EXPECT_EQ(wide[0].TokenType, toSymbol);
    EXPECT_EQ(wide[1].TokenType, char32_t(0x20AC));

    // In the 8-bit form the same letter is a symbol of its own.
    const TVarTokens ansi = TokenizeVars(QString::fromUtf8("\xc3\xa4x"), true, 0, TEncoding::ANSI());
    ASSERT_EQ(ansi.size(), 2);
    EXPECT_EQ(ansi[0].TokenType, char32_t(0xE4));
}

TEST(EnvVarsTest, ParserOperationsAndErrors)
{
    {
        ParserInput in("\xEF\xBB\xBF" "obj.Sub.Name 1.5d\n{ 0A ff\n 10 } end");
        TwzVarParser parser(&in.buffer);
        // The constructor has already read the first token, so no NextToken() comes before this.
        // The dotted name is joined into one string.
        EXPECT_EQ(parser.TokenComponentIdent(), QStringLiteral("obj.Sub.Name"));
        EXPECT_EQ(parser.NextToken(), toFloat);
        EXPECT_EQ(parser.FloatType(), 'd');
        EXPECT_DOUBLE_EQ(parser.TokenFloat(), 1.5);
        EXPECT_EQ(parser.NextToken(), U'{');
        EXPECT_EQ(parser.SourceLine(), 2);
        QByteArray out;
        QBuffer sink(&out);
        sink.open(QIODevice::WriteOnly);
        // Starts on the opening brace, skips blanks and line breaks between the digits, and stops
        // with the closing brace as the current token.
        parser.HexToBinary(sink);
        EXPECT_EQ(out, QByteArray("\x0A\xFF\x10", 3));
        EXPECT_EQ(parser.Token(), U'}');
        parser.NextToken();
        EXPECT_TRUE(parser.TokenSymbolIs(QStringLiteral("END")));
        EXPECT_EQ(parser.SourceLine(), 3);
        // Counted from 0 within the line: in " 10 } end" the e is at 6. SourcePos counts from the
        // start of the stream, with the byte order mark included.
        EXPECT_EQ(parser.LinePos(), 6);
        EXPECT_EQ(parser.SourcePos(), in.bytes.indexOf("end"));
        try {
            parser.CheckToken(toInteger);
            FAIL();
        } catch (const EParserError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Number expected on line 3"));
        }
        EXPECT_THROW(parser.CheckTokenSymbol(QStringLiteral("begin")), EParserError);
        EXPECT_THROW(parser.CheckToken(U'='), EParserError);
    }
    {
        // The stream is left at the start of the current token.
        ParserInput in("alpha beta");
        {
            // The parser reads ahead into the stream and puts the position back when it is
            // destroyed, hence the inner block. "beta" starts at byte 6.
            TwzVarParser parser(&in.buffer);
            parser.NextToken();
            try {
                parser.CheckToken(U'=');
            } catch (const EParserError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("''='' expected on line 1"));
            }
        }
        EXPECT_EQ(in.buffer.pos(), 6);
    }
    {
        ParserInput in("{ 0G }");
        TwzVarParser parser(&in.buffer);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        EXPECT_THROW(parser.HexToBinary(sink), EParserError);
    }
    {
        // The size is given because the data contains zero bytes. The literal is split so that the
        // letter a is not taken as part of the hex escape. The UTF-16 mark is refused in the
        // constructor.
        ParserInput in(QByteArray("\xFF\xFE" "a\0b\0", 6));
        try {
            TwzVarParser parser(&in.buffer);
            FAIL();
        } catch (const EParserError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("ANSI or UTF8 encoding expected on line 1"));
        }
    }
    {
        // C3 announces a two-byte character, but ( is no continuation byte. The first token "ok"
        // is read without trouble, so the error comes from NextToken().
        ParserInput in("\xEF\xBB\xBF" "ok \xC3(");
        TwzVarParser parser(&in.buffer);
        try {
            parser.NextToken();
            FAIL();
        } catch (const EAssertionFailed &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid UTF8 Character"));
        }
    }
}

TEST(EnvVarsTest, EnvironmentBlockAndVariables)
{
    ScopedEnvironmentVariable v(QStringLiteral("TABX_BLOCK"), QStringLiteral("a=b"));
    TStringList list;
    // Must be gone afterwards: the function replaces the list's content instead of adding to it.
    list.Add(QStringLiteral("old"));
    const int length = ReadEnvironmentBlock(list);
    const QStringList expected = environmentBlock();
    ASSERT_EQ(list.Count(), expected.size());
    qsizetype total = 0;
    for (qsizetype i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Strings(i), expected[i]);
        // One terminator per entry, and one more below for the end of the block: entries of 3 and
        // 4 characters would give 4 + 5 + 1 = 10.
        total += expected[i].size() + 1;
    }
    EXPECT_EQ(length, int(total + 1));
    // The value itself contains an equals sign, so the name ends at the first one.
    EXPECT_GE(list.IndexOf(QStringLiteral("TABX_BLOCK=a=b")), 0);
    EXPECT_EQ(ReadEnvironmentVariable(QStringLiteral("TABX_BLOCK")), QStringLiteral("a=b"));
    EXPECT_EQ(ReadEnvironmentVariable(QStringLiteral("TABX_NOT_SET_ANYWHERE")), QString());
}
