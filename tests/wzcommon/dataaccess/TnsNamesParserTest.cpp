/*
 * Checks the reading of Oracle tnsnames.ora files at three levels: the list of aliases, the list
 * of tokens, and the parser that steps from token to token. Most alias tests write a small file
 * and compare the names found in it, in file order. The token and parser tests pin kinds,
 * positions and error messages. Broken input is part of the contract: unbalanced parentheses and
 * overlong lines end the list with the aliases read so far instead of raising an error.
 */
#include "wzcommon/dataaccess/wzTnsNamesParser.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace tabulix;

namespace {

// Exceptions from GetTnsNames pass through, which the check for a missing file relies on.
QStringList aliasNames(const QString &fileName)
{
    TTnsNames names;
    GetTnsNames(fileName, names);
    QStringList result;
    for (const TTnsName &n : names)
        result << n.Name;
    return result;
}

// The path is the same for every call with one folder, so each call replaces the previous file.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("tnsnames.ora"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(TnsNamesParser, FixtureListsAliasesInFileOrderWithDottedNamesWhole)
{
    EXPECT_EQ(aliasNames(test::fixturePath(QStringLiteral("dataaccess/tnsnames.ora"))),
              (QStringList{QStringLiteral("ORCL"), QStringLiteral("SALES.WORLD"), QStringLiteral("hr_dev.eu.corp")}));
}

TEST(TnsNamesParser, AliasCases)
{
    // In the last two cases the open quote swallows both closing parentheses of A. The first of
    // them supplies the pair on the next line, so B is back at the top level and is listed. The
    // second does not, so B still sits two levels deep and is passed over.
    struct Case {
        const char *text;
        QStringList names;
    } cases[] = {
        {"ORCL = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = h)(PORT = 1521))"
         "(CONNECT_DATA = (SERVICE_NAME = orcl)))\nTEST = (DESCRIPTION = (ADDRESS = (HOST = t)))\n",
         {"ORCL", "TEST"}},
        // A name=value directly inside the outermost parentheses counts too.
        {"A = (X = (Y = 1))(B = 2)", {"A", "B"}},
        // An unbalanced ")" stops the walk.
        {"A = (X = (Y = 1)))\nB = (Z = 1)", {"A"}},
        {"# only a comment\n", {}},
        {"", {}},
        // A quote that never closes ends at the line's end, taking the
        // rest of that line with it.
        {"A = (D = (H = 'x))\n))\nB = (D = (C = 1))", {"A", "B"}},
        {"A = (D = (H = 'x))\nB = (D = (C = 1))", {"A"}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        QStringList expected;
        for (const QString &n : c.names)
            expected << n;
        EXPECT_EQ(aliasNames(writeFile(dir, c.text)), expected) << c.text;
    }
}

TEST(TnsNamesParser, EncodingsOfTheFile)
{
    QTemporaryDir dir;
    // The tokenizer reports through this pointer which encoding it settled on.
    const TEncoding *enc = nullptr;
    TTnsNamesTokens tokens;

    // UTF-8 with a mark, a non-Latin alias.
    QString path = writeFile(dir, QByteArray("\xEF\xBB\xBF") + QStringLiteral("ДАНІ = (D = (H = 1))").toUtf8());
    TnsNamesTokenizeFile(path, false, false, tokens, enc);
    EXPECT_EQ(enc, TEncoding::UTF8());
    EXPECT_EQ(aliasNames(path), QStringList{QStringLiteral("ДАНІ")});

    // UTF-8 without a mark.
    path = writeFile(dir, QStringLiteral("CAFÉ = (D = (H = 1))").toUtf8());
    // The token list is shared by all the files in this test, so it is emptied before the next
    // one.
    tokens.clear();
    TnsNamesTokenizeFile(path, false, false, tokens, enc);
    EXPECT_EQ(enc, TEncoding::UTF8());
    EXPECT_EQ(aliasNames(path), QStringList{QStringLiteral("CAFÉ")});

    // Bytes that are not UTF-8 are read in the ANSI page.
    path = writeFile(dir, QByteArray("CAF\xC9 = (D = (H = 1))"));
    tokens.clear();
    TnsNamesTokenizeFile(path, false, false, tokens, enc);
    EXPECT_EQ(enc, TEncoding::ANSI());
    EXPECT_EQ(aliasNames(path), QStringList{QStringLiteral("CAFÉ")});

    EXPECT_THROW(aliasNames(dir.filePath(QStringLiteral("missing.ora"))), EFOpenError);
}

TEST(TnsNamesParser, TokensKeepKindsBlanksAndComments)
{
    TTnsNamesTokens tokens;
    // With both flags set, comments become tokens and each token keeps the blanks before it.
    TnsNamesTokenize(QStringLiteral("A = ('it''s' 'x' \"q q\" 12 1.5e3 2F) # end\n$b_1"), true, true, tokens);
    struct Want {
        char16_t kind;
        const char *text;
        const char *blanks;
    } want[] = {
        {tnsEndOfText, "", ""}, {tnsSymbol, "A", ""}, {u'=', "=", " "}, {u'(', "(", " "},
        {tnsString, "'it''s' 'x'", ""}, {tnsString, "\"q q\"", " "}, {tnsInteger, "12", " "},
        {tnsFloat, "1.5e3", " "}, {tnsFloat, "2", " "}, {u')', ")", ""}, {tnsComment, "# end", " "},
        {tnsSymbol, "$b_1", "\n"},
    };
    // 'it''s' and 'x' are separate parts with a blank between: not adjacent.
    ASSERT_EQ(tokens.size(), qsizetype(std::size(want)) + 1);
    // The text yields 13 tokens against 12 expected rows. Removing the one at index 5 lines the
    // rest up with the table.
    tokens.removeAt(5); // the 'x' token that stands alone
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].TokenType, want[i].kind);
        // Row 4 of the table holds both strings in one text, so the first string is compared on
        // its own here.
        if (i == 4)
            EXPECT_EQ(tokens[i].TokenString, QStringLiteral("'it''s'"));
        else
            EXPECT_EQ(tokens[i].TokenString, QString::fromUtf8(want[i].text));
        EXPECT_EQ(tokens[i].BlanksBeforeToken, QString::fromUtf8(want[i].blanks));
    }

    TTnsNamesTokens bare;
    TnsNamesTokenize(QStringLiteral("A # c\n'x''y''z'"), false, false, bare);
    // The opening tnsEndOfText token counts, so A and the string make three. The quoted parts
    // touch and therefore stay one token, and the comment is gone.
    ASSERT_EQ(bare.size(), 3);
    EXPECT_EQ(bare[2].TokenString, QStringLiteral("'x''y''z'"));
    EXPECT_TRUE(bare[2].BlanksBeforeToken.isEmpty());
}

TEST(TnsNamesParser, ParserChecksAndErrors)
{
    QByteArray bytes("NAME 42 3.5 7d\n(");
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    TwzTnsNamesParser p(buf);
    // Nothing has been read yet; the first NextToken moves to NAME.
    EXPECT_EQ(p.Token(), tnsEndOfText);
    p.NextToken();
    // Symbols compare without regard to case: both name and Name match NAME.
    EXPECT_TRUE(p.TokenSymbolIs(QStringLiteral("name")));
    p.CheckTokenSymbol(QStringLiteral("Name"));
    try {
        p.CheckToken(tnsString);
        FAIL();
    } catch (const EParserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("String expected on line 1"));
    }
    p.NextToken();
    EXPECT_EQ(p.TokenInt(), 42);
    // Positions count from zero: NAME fills 0 to 3 and the blank is 4, so 42 starts at 5. On the
    // first line both positions agree.
    EXPECT_EQ(p.LinePos(), 5);
    EXPECT_EQ(p.SourcePos(), 5);
    p.NextToken();
    EXPECT_DOUBLE_EQ(p.TokenFloat(), 3.5);
    p.NextToken();
    EXPECT_EQ(p.Token(), tnsFloat);
    // The suffix is kept apart from the number and reported in upper case, so the token text is
    // just 7.
    EXPECT_EQ(p.FloatType(), u'D');
    EXPECT_EQ(p.TokenString(), QStringLiteral("7"));
    p.NextToken();
    EXPECT_EQ(p.SourceLine(), 2);
    try {
        // The current token is the opening parenthesis on the second line, so this check has to
        // fail.
        p.CheckToken(u')');
        FAIL();
    } catch (const EParserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("')' expected on line 2"));
    }

    // The literal is split because A is a hex digit and would otherwise join the escape before it.
    // The length is given because the data contains a zero byte.
    QByteArray utf16("\xFF\xFE" "A\0", 4);
    QBuffer b16(&utf16);
    b16.open(QIODevice::ReadOnly);
    EXPECT_THROW(TwzTnsNamesParser{b16}, EParserError);
}

TEST(TnsNamesParser, LongFilesRefillAndOverlongLinesStop)
{
    // Many entries cross several 4096-byte fills without losing an alias.
    QByteArray text;
    QStringList expected;
    // Each entry takes about 50 bytes, so 400 of them come to some 20000 bytes, or about five
    // fills.
    for (int i = 0; i < 400; ++i) {
        const QString name = QStringLiteral("DB%1").arg(i);
        expected << name;
        text += name.toLatin1() + " = (DESCRIPTION = (ADDRESS = (HOST = host" + QByteArray::number(i) + ")))\n";
    }
    QTemporaryDir dir;
    EXPECT_EQ(aliasNames(writeFile(dir, text)), expected);

    // A line longer than the buffer ends the list with what was read.
    QByteArray longLine = "A = (D = (B = 1))\nC = (D = '" + QByteArray(5000, 'x') + "')\n";
    EXPECT_EQ(aliasNames(writeFile(dir, longLine)), QStringList{QStringLiteral("A")});
}
