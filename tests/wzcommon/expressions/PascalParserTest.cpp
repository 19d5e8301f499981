/*
 * Checks a Pascal expression tokenizer on two routes: PascalTokenize, which fills a token list
 * from a string in memory, and TwzPascalParser, which pulls tokens one at a time from a stream.
 * Small helpers flatten token lists to strings, so that one comparison covers kinds and texts
 * together. Later tests cover work on whole texts: splitting statements, escaping line breaks and
 * restoring them, and cutting nested objects out of form text. Constructing a parser already reads
 * its first token, so the parser tests look at the current token before they ask for the next.
 */
#include "wzcommon/expressions/wzPascalParser.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Blanks are stored on the token that follows them, so they go in front of its text. For "a + b"
// the second token holds " " and "+".
QString joined(const TPascalTokens &tokens)
{
    QString s;
    for (const auto &t : tokens)
        s += t.BlanksBeforeToken + t.TokenString;
    return s;
}

// Blanks after the last token have no token to carry them, so the expected text must lose them
// too. Unlike trimmed(), this keeps leading blanks, which the first token does carry.
QString withoutTrailingBlanks(QString s)
{
    while (!s.isEmpty() && s.back().unicode() <= 32)
        s.chop(1);
    return s;
}

// kind is either a pt constant or the character itself, as with u'=' and u'('.
struct Tok {
    char16_t kind;
    QString text;
};

// Comments are kept and blanks are not, so the tables can list comment tokens without spelling out
// the gaps. Errors are raised, so a malformed entry fails the test instead of giving a short list.
std::vector<Tok> kindsOf(const QString &text)
{
    TPascalTokens tokens;
    PascalTokenize(text, false, true, tokens, true);
    std::vector<Tok> out;
    for (const auto &t : tokens)
        out.push_back({t.TokenType, t.TokenString});
    return out;
}

// Tok has no equality operator, so lists are compared through this text. Kinds appear as numbers:
// the '=' token becomes "61:= ".
QString describe(const std::vector<Tok> &tokens)
{
    QString s;
    for (const auto &t : tokens)
        s += QString::number(int(t.kind)) + u':' + t.text + u' ';
    return s;
}

} // namespace

// With blanks and comments kept, only trailing blanks are lost. The entries have no literal with a
// code such as #8364, because the text of such a token is the decoded string and not the source
// spelling.
TEST(PascalTokenize, JoiningBlanksAndTextsRebuildsTheText)
{
    const QString texts[] = {
        QStringLiteral("a + b"),
        QStringLiteral("  IIF(Total >= 100, 'big', 'small')  \r\n"),
        QStringLiteral("x := 1.5e+3 * $1F - -5;\r\n\ty <> 'it''s'"),
        QStringLiteral("'abc'#13#10 + #9'tab' + 'line'\r\n+ 'next'"),
        QStringLiteral("{ block\r\n comment } a // to the end\r\nb"),
        QStringLiteral("Caption + \\n + Text\\t\\r + \\x"),
        QStringLiteral("Größe + Maß_2 * π1 / ümlaut"),   // UTF-8 identifiers
        QStringLiteral("'naïve café' + Название"),        // non-ASCII inside quotes
        QStringLiteral("a € b ≤ c"),                       // non-letter characters
        QStringLiteral("\n\n\n  single\n"),
    };
    for (const QString &text : texts) {
        TPascalTokens tokens;
        PascalTokenize(text, true, true, tokens, true);
        EXPECT_EQ(joined(tokens), withoutTrailingBlanks(text)) << text.toStdString();
    }
}

// A minus joined to digits belongs to the number, so "a-5" gives two tokens, while the lone minus
// in "a - 5" is reported as ptInteger. Plain literals keep their quotes and # codes as written,
// but a code such as #8364 turns the whole literal into a ptWideString with decoded text. The pair
// \x falls apart into two symbols, unlike \n, \r and \t. A brace comment that is never closed runs
// to the end of the text without an error.
TEST(PascalTokenize, KindsAndTexts)
{
    const struct {
        QString text;
        std::vector<Tok> expected;
    } cases[] = {
        {"a-5", {{ptSymbol, "a"}, {ptInteger, "-5"}}},
        {"a - 5", {{ptSymbol, "a"}, {ptInteger, "-"}, {ptInteger, "5"}}},
        {"1.5e+3 2E-1 7", {{ptFloat, "1.5e+3"}, {ptFloat, "2E-1"}, {ptInteger, "7"}}},
        {"$1F", {{ptInteger, "$1F"}}},
        {"'it''s'", {{ptString, "'it''s'"}}},
        {"'abc'#13#10", {{ptString, "'abc'#13#10"}}},
        {"#65'b'", {{ptString, "#65'b'"}}},
        {"'x'#8364", {{ptWideString, QStringLiteral("x€")}}},
        {"'é'#8364'ü'", {{ptWideString, QStringLiteral("é€ü")}}},
        {"< <= <> > >= =", {{ptSymbol, "<"}, {ptSymbol, "<="}, {ptSymbol, "<>"}, {ptSymbol, ">"}, {ptSymbol, ">="}, {u'=', "="}}},
        {"\\n\\r\\t\\x", {{ptEscape, "\\n"}, {ptEscape, "\\r"}, {ptEscape, "\\t"}, {ptSymbol, "\\"}, {ptSymbol, "x"}}},
        {"{c} a // rest\nb", {{ptComment, "{c}"}, {ptSymbol, "a"}, {ptComment, "// rest"}, {ptSymbol, "b"}}},
        {"a / b", {{ptSymbol, "a"}, {u'/', "/"}, {ptSymbol, "b"}}},
        {"{open", {{ptComment, "{open"}}},
        {"f(x);", {{ptSymbol, "f"}, {u'(', "("}, {ptSymbol, "x"}, {u')', ")"}, {u';', ";"}}},
        {QStringLiteral("Größe_1"), {{ptSymbol, QStringLiteral("Größe_1")}}},
        {QStringLiteral("a€"), {{ptSymbol, "a"}, {u'€', QStringLiteral("€")}}},
    };
    for (const auto &c : cases) {
        const auto got = kindsOf(c.text);
        EXPECT_EQ(describe(got), describe(c.expected)) << c.text.toStdString();
    }
}

// The list holds ptEndOfText only when there is no other token; it then carries the blanks of an
// all-blank text.
TEST(PascalTokenize, EmptyAndBlankTextsGiveOneEndToken)
{
    TPascalTokens tokens;
    PascalTokenize(QString(), true, true, tokens, true);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].TokenType, ptEndOfText);
    EXPECT_TRUE(tokens[0].TokenString.isEmpty());

    // The list is passed again without being cleared, so the size of 1 also shows that a call
    // replaces the old contents.
    PascalTokenize(QStringLiteral(" \r\n\t"), true, true, tokens, true);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].TokenType, ptEndOfText);
    EXPECT_EQ(tokens[0].BlanksBeforeToken, QStringLiteral(" \r\n\t"));

    // The end token counts as one for the empty text. In the second text a, + and b count, and the
    // two comments do not.
    EXPECT_EQ(CountPascalTokens(QString()), 1);
    EXPECT_EQ(CountPascalTokens(QStringLiteral("a + {note} b // c")), 3);
}

TEST(PascalTokenize, BlanksAndCommentsOnlyWhenAsked)
{
    TPascalTokens tokens;
    PascalTokenize(QStringLiteral("a  {c}\n b"), false, false, tokens, true);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_TRUE(tokens[1].BlanksBeforeToken.isEmpty());
    EXPECT_EQ(tokens[1].TokenString, QStringLiteral("b"));
}

TEST(PascalTokenize, PositionsCountBytesOfTheEncodedText)
{
    // Positions are zero-based byte offsets, so they match QString indexes only while each
    // character takes one byte and there is no preamble.
    TPascalTokens tokens;
    PascalTokenize(QStringLiteral("ab + cd"), false, false, tokens, true);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].TokenPos, 0);
    EXPECT_EQ(tokens[1].TokenPos, 3);
    EXPECT_EQ(tokens[2].TokenPos, 5);

    // UTF-8 with its three-byte preamble; "ä" takes two bytes.
    PascalTokenize(QStringLiteral("ä + b"), false, false, tokens, true);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].TokenPos, 3);
    // Three bytes of preamble, two for "ä" and one for the blank put "+" at 6, although its
    // QString index is 2.
    EXPECT_EQ(tokens[1].TokenPos, 6);
    EXPECT_EQ(tokens[2].TokenPos, 8);
}

TEST(PascalTokenize, ErrorsEndTheListAndReachTheCallerOnlyWhenAsked)
{
    const QString text = QStringLiteral("a +\n'broken\n' + b");
    TPascalTokens tokens;
    EXPECT_NO_THROW(PascalTokenize(text, true, true, tokens, false));
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].TokenString, QStringLiteral("+"));

    try {
        PascalTokenize(text, true, true, tokens, true);
        FAIL() << "no error raised";
    } catch (const EParserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid string constant on line 2"));
    }
    EXPECT_EQ(tokens.size(), 2u);
}

// Text read from a stream goes through a line buffer; text held in memory
// is taken whole, so a long expression tokenizes.
TEST(PascalTokenize, LongLinesFailOnlyInStreams)
{
    TPascalTokens tokens;
    const QString longLine = QStringLiteral("a + '") + QString(40000, u'b') + QStringLiteral("'");
    PascalTokenize(longLine, true, true, tokens, true);
    ASSERT_EQ(tokens.size(), 3u);
    // 40000 letters plus the two quotes.
    EXPECT_EQ(tokens[2].TokenString.size(), 40002);

    QByteArray bytes = longLine.toLatin1();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // The block covers the constructor as well as the loop, because construction already reads
    // from the stream and may be where the long line is met.
    try {
        TwzPascalParser parser(stream);
        while (parser.NextToken() != ptEndOfText) {
        }
        FAIL() << "a 40000-byte line passed the stream's line buffer";
    } catch (const EParserError &e) {
        EXPECT_TRUE(e.rawMessage().contains(QStringLiteral("Line too long"))) << e.message().toStdString();
    }
}

TEST(PascalParser, StreamRefillsKeepCommentsWhole)
{
    // Several buffer fills, with a comment running across a fill boundary.
    QString text;
    // arg() replaces all three "%1" marks with the same number. The lines come to 86670
    // characters, far more than the 40000-byte line that the stream buffer refuses, so refills are
    // certain.
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("Field%1 := 'v%1' + %1;\r\n").arg(i);
    QString comment = QStringLiteral("{ a comment");
    for (int i = 0; i < 100; ++i)
        comment += QStringLiteral("\r\nline %1 of it").arg(i);
    comment += QStringLiteral(" }\r\n");
    // Looking for a line end from 16000 on and stepping over its two characters puts the comment
    // at the start of a line, never inside a token.
    text.insert(text.indexOf(QStringLiteral("\r\n"), 16000) + 2, comment);

    QByteArray bytes = text.toLatin1();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TwzPascalParser parser(stream);
    QString rebuilt;
    int comments = 0;
    // The loop starts from Token(), since calling NextToken() first would drop Field0 from the
    // rebuilt text.
    for (char16_t kind = parser.Token(); kind != ptEndOfText; kind = parser.NextToken()) {
        rebuilt += parser.TokenBlanks() + parser.TokenString();
        if (kind == ptComment) {
            ++comments;
            // The CRLF after the closing brace belongs to the blanks of the next token, hence
            // trimmed().
            EXPECT_EQ(parser.TokenString(), comment.trimmed());
        }
    }
    EXPECT_EQ(rebuilt, withoutTrailingBlanks(text));
    EXPECT_EQ(comments, 1);
}

// ---------------------------------------------------------------------------

TEST(PascalParser, StreamEncodingsAndErrors)
{
    // The literal is split after \xFE because a following "a" would be read as one more hex digit.
    // The length is explicit because QByteArray would otherwise stop at the first zero byte.
    QByteArray utf16("\xFF\xFE" "a\0b\0", 6);
    QBuffer b16(&utf16);
    b16.open(QIODevice::ReadOnly);
    try {
        TwzPascalParser p(b16);
        FAIL() << "UTF-16 accepted";
    } catch (const EParserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ANSI or UTF8 encoding expected on line 1"));
    }

    QByteArray badUtf8("\xEF\xBB\xBF" "a \xFF", 6);
    QBuffer bad(&badUtf8);
    bad.open(QIODevice::ReadOnly);
    // Construction succeeds because the bad byte lies beyond the first token. The error comes with
    // the step that reaches it, as EAssertionFailed and not as EParserError.
    TwzPascalParser p(bad);
    EXPECT_EQ(p.TokenString(), QStringLiteral("a"));
    try {
        p.NextToken();
        FAIL() << "invalid UTF-8 accepted";
    } catch (const EAssertionFailed &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid UTF8 Character"));
    }

    // ANSI text: bytes above 127 are Windows-1252 characters.
    QByteArray ansi("'\x80\xE9'#300");
    QBuffer a(&ansi);
    a.open(QIODevice::ReadOnly);
    TwzPascalParser pa(a);
    // The code 300 does not fit in one byte, which makes the literal wide. TokenWideString() gives
    // the value without quotes and with the code replaced by its character.
    EXPECT_EQ(pa.Token(), ptWideString);
    EXPECT_EQ(pa.TokenWideString(), QStringLiteral("€é") + QChar(300));
}

TEST(PascalParser, DestroyPutsTheStreamBackAtTheCurrentToken)
{
    QByteArray data("xxabc  def ghi");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(2);
    {
        TwzPascalParser p(buffer);
        // Offsets count from where the parser started, byte 2 of the buffer. "abc" is at 0, and
        // three letters and two blanks put "def" at 5.
        EXPECT_EQ(p.SourcePos(), 0);
        EXPECT_EQ(p.NextToken(), ptSymbol);
        EXPECT_EQ(p.SourcePos(), 5);
    }
    // Two skipped bytes plus offset 5: the next reader meets "def" again. The inner scope is
    // needed because the seek happens when the parser is destroyed.
    EXPECT_EQ(buffer.pos(), 7);
}

TEST(PascalParser, ValuesNamesAndChecks)
{
    QByteArray data("$1F -5 1.5e+3 Form1.Button2.Caption\n  Obj. + x");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // One parser walks through the whole text, so each check depends on the token that the steps
    // before it left current.
    TwzPascalParser p(buffer);
    EXPECT_EQ(p.TokenInt(), 31);
    p.NextToken();
    EXPECT_EQ(p.TokenInt(), -5);
    p.NextToken();
    EXPECT_DOUBLE_EQ(p.TokenFloat(), 1500.0);
    // A float token is refused as an integer even though its value, 1500, is whole.
    EXPECT_THROW(p.TokenInt(), EConvertError);
    p.NextToken();
    // The comparison ignores case and sees only Form1. TokenComponentIdent() then reads on over
    // the dots and names and returns them joined.
    EXPECT_TRUE(p.TokenSymbolIs(QStringLiteral("FORM1")));
    EXPECT_EQ(p.TokenComponentIdent(), QStringLiteral("Form1.Button2.Caption"));
    p.NextToken();
    EXPECT_EQ(p.SourceLine(), 2);
    // LinePos() counts from zero, and two blanks stand before Obj.
    EXPECT_EQ(p.LinePos(), 2);
    try {
        p.TokenComponentIdent();
        FAIL() << "a dot without a name was accepted";
    } catch (const EParserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Identifier expected on line 2"));
    }

    const struct {
        char16_t kind;
        const char *message;
    } checks[] = {
        {ptString, "String expected on line 2"},
        {ptWideString, "String expected on line 2"},
        {ptInteger, "Number expected on line 2"},
        {ptFloat, "Number expected on line 2"},
        {u')', "'')'' expected on line 2"},
    };
    for (const auto &c : checks) {
        try {
            p.CheckToken(c.kind);
            // ADD_FAILURE() lets the remaining kinds be checked, where FAIL() would leave the
            // test.
            ADD_FAILURE() << "no error for kind " << int(c.kind);
        } catch (const EParserError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_NO_THROW(p.CheckToken(ptSymbol));
    try {
        p.CheckTokenSymbol(QStringLiteral("end"));
        ADD_FAILURE() << "no error";
    } catch (const EParserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("end expected on line 2"));
    }
}

TEST(PascalParser, HexToBinaryReadsTheBracedData)
{
    QByteArray data("Data = {\n  0A0b\n  FF }\nNext");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TwzPascalParser p(buffer);
    p.NextToken();
    // HexToBinary() works on the current token, so the braced block has to be reached first; the
    // parser reports it as a comment.
    EXPECT_EQ(p.NextToken(), ptComment);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    p.HexToBinary(out);
    EXPECT_EQ(out.data(), QByteArray("\x0A\x0B\xFF"));
    EXPECT_TRUE(p.TokenSymbolIs(QStringLiteral("Next")));
    EXPECT_EQ(p.SourceLine(), 4);

    QByteArray badData("{ 0G }");
    QBuffer bad(&badData);
    bad.open(QIODevice::ReadOnly);
    TwzPascalParser pb(bad);
    EXPECT_THROW(pb.HexToBinary(out), EParserError);
}

// ---------------------------------------------------------------------------

TEST(SplitPascalStatements, Statements)
{
    // A statement keeps its leading blanks, so the second one starts with a space. A comment goes
    // together with the blanks before it, which turns "A := 1 {note}" into "A := 1". A piece
    // without real tokens gives no entry.
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        {"A := 1; B := 2", {"A := 1", " B := 2"}},
        {"VISIBLE := False", {"VISIBLE := False"}},
        {";; {only a comment};\n", {}},
        {"A := 1 {note}; // c\nB := 'x'#8364;", {"A := 1", "\nB := 'x'#8364"}},
        // The statement cut short by the broken string is not kept.
        {"A := 1; B := 'broken\n';", {"A := 1"}},
    };
    for (const auto &c : cases) {
        TStringList list;
        SplitPascalStatements(c.text, list);
        EXPECT_EQ(list.ToStringList(), c.expected) << c.text.toStdString();
    }
}

TEST(EscapeLineBreaks, OneLineAndBack)
{
    // CR, LF and tab become two-character escapes, inside comments too. The row with #8364 makes
    // sure that the source spelling comes back and not the decoded token text.
    const struct {
        QString text;
        QString escaped;
    } cases[] = {
        {"a +\r\n\tb", "a +\\r\\n\\tb"},
        {"'x'#13#10 +\n'y'", "'x'#13#10 +\\n'y'"},
        {"{one\ntwo} a", "{one\\ntwo} a"},
        {QStringLiteral("'€'#8364 +\nb"), QStringLiteral("'€'#8364 +\\nb")},
        // What cannot be tokenized is kept.
        {"a + 'b\nc'", "a + 'b\\nc'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeLineBreaks(c.text), c.escaped) << c.text.toStdString();

    // Both texts have their breaks between tokens, which is where UnescapeLineBreaks() restores
    // them.
    for (const QString &text : {QStringLiteral("a +\r\n\tb"), QStringLiteral("IIF(x > 1,\n  'a''b',\n  'c')")})
        EXPECT_EQ(UnescapeLineBreaks(EscapeLineBreaks(text)), text);
    // Backslashes inside literals and comments stay.
    EXPECT_EQ(UnescapeLineBreaks(QStringLiteral("'a\\nb' {c\\n} \\n")), QStringLiteral("'a\\nb' {c\\n} \n"));
}

// ---------------------------------------------------------------------------

namespace {

QString fixtureText()
{
    QFile f(tabulix::test::fixturePath(QStringLiteral("expressions/nested_objects.txt")));
    // An ASSERT_ macro returns without a value, which does not compile in a function that returns
    // one.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// first and last are 1-based and inclusive: 3 and 8 take six lines from index 2. trimmed() removes
// the indent of the first line only; the inner lines keep theirs.
QString lines(const QString &text, int first, int last)
{
    return text.split(u'\n').mid(first - 1, last - first + 1).join(u'\n').trimmed();
}

} // namespace

// Depth 1 selects the direct children of the outer object. Deeper objects stay inside the text of
// their parent and get no entry. The result is the same with either blanks setting.
TEST(ReadDfmObjects, ObjectsInsideTheOuterObject)
{
    const QString text = fixtureText();
    for (const bool blanks : {true, false}) {
        TDfmObjects objects;
        ReadDfmObjects(text, 1, blanks, objects);
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(objects[0].ComponentName, QStringLiteral("ReportOptions"));
        EXPECT_EQ(objects[0].ClassName, QStringLiteral("TwzReportReportOptions"));
        EXPECT_EQ(objects[0].LineNumber, 3);
        EXPECT_EQ(objects[0].Text, lines(text, 3, 8));
        EXPECT_EQ(objects[1].ComponentName, QStringLiteral("Band3"));
        EXPECT_EQ(objects[1].ClassName, QStringLiteral("TWZBand"));
        EXPECT_EQ(objects[1].LineNumber, 10);
        EXPECT_EQ(objects[1].Text, lines(text, 10, 25));
        // An object declared with a class alone has an empty ComponentName.
        EXPECT_EQ(objects[2].ComponentName, QString());
        EXPECT_EQ(objects[2].ClassName, QStringLiteral("TWZLabel"));
        EXPECT_EQ(objects[2].LineNumber, 26);
        EXPECT_EQ(objects[2].Text, lines(text, 26, 28));
    }
}

TEST(ReadDfmObjects, ObjectsTwoLevelsDown)
{
    const QString text = fixtureText();
    TDfmObjects objects;
    ReadDfmObjects(text, 2, true, objects);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].ComponentName, QStringLiteral("Logo"));
    EXPECT_EQ(objects[0].ClassName, QStringLiteral("TWZImage"));
    EXPECT_EQ(objects[0].LineNumber, 20);
    EXPECT_EQ(objects[0].Text, lines(text, 20, 24));
}

TEST(ReadDfmObjects, RowOfObjectsAtLevelZero)
{
    const QString text = QStringLiteral("\nobject A: TWZLabel\n  Caption = 'a'\nend\n\nobject TWZShape\nend\n");
    TDfmObjects objects;
    ReadDfmObjects(text, 0, true, objects);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].LineNumber, 2);
    EXPECT_EQ(objects[0].ComponentName, QStringLiteral("A"));
    EXPECT_EQ(objects[0].ClassName, QStringLiteral("TWZLabel"));
    EXPECT_EQ(objects[0].Text, QStringLiteral("object A: TWZLabel\n  Caption = 'a'\nend"));
    EXPECT_EQ(objects[1].LineNumber, 6);
    EXPECT_EQ(objects[1].ComponentName, QString());
    EXPECT_EQ(objects[1].ClassName, QStringLiteral("TWZShape"));
    EXPECT_EQ(objects[1].Text, QStringLiteral("object TWZShape\nend"));

    // An empty text is no error, and the entries of the previous call are removed.
    ReadDfmObjects(QString(), 0, true, objects);
    EXPECT_TRUE(objects.empty());
}
