/*
 * Checks how SQL text in several dialects is cut into tokens, and how the helpers built on that
 * cutting split, wrap, search and rewrite statements. Most tests are tables: one row gives a
 * dialect, a text and the expected outcome, and a loop runs the rows with the text as the failure
 * trace. Two small helpers carry much of the load: one calls the tokenizer with its filters and
 * modes switched off, the other reduces tokens to pairs of text and type that can be compared
 * directly. The last two tests drive the parser class instead, where state matters: a token has to
 * be read with NextToken before its text, number or line can be checked. The tests share no data,
 * so they can run in any order.
 */
#include "wzcommon/expressions/WZSQLParser.h"

#include "platform/rtl/Exceptions.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <utility>

using namespace tabulix;

namespace {

// Keeps comments and blanks by default, and a kind of 0 filters nothing out. The false and the
// three zeros passed on turn off the unique-name filter and the modes for a first word or a block
// at a position; tests that need those call SQLTokenize themselves.
TSQLTokens tokenize(const QString &text, TDBDrv d, bool comments = true, bool blanks = true,
                    char16_t kind = 0)
{
    TSQLTokens tokens;
    SQLTokenize(text, d, kind, false, comments, blanks, 0, 0, 0, tokens);
    return tokens;
}

using Pieces = std::vector<std::pair<QString, int>>;

// Types become plain ints because a token of a single character carries that character's code as
// its type, so a table can write 58 for ":" next to the small numbers of the token classes.
// Offsets and blanks are dropped, so a comparison of pieces says nothing about them.
Pieces pieces(const TSQLTokens &tokens)
{
    Pieces out;
    for (const TSQLToken &t : tokens)
        out.emplace_back(t.TokenString, int(t.TokenType));
    return out;
}

// Cuts the right end only. QString::trimmed would also take leading blanks, which the tokenizer
// does keep, in front of the first token.
QString trimEnd(const QString &s)
{
    qsizetype i = s.size();
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    return s.left(i);
}

} // namespace

TEST(SQLTokenizerTest, RebuildsTextExactlyAndOffsetsPointIntoIt)
{
    const struct {
        TDBDrv d;
        QString text;
    } cases[] = {
        {ddPGSQL, QStringLiteral("-- head\r\nselect x::int, \"Mixed Name\".\"b\" from t /* multi\nline */ where a = :p\n")},
        {ddPGSQL, QStringLiteral("create function f() returns int as $$\nbegin\n  x := 1; return x;\nend $$ language plpgsql;")},
        {ddPGSQL, QStringLiteral("do $body$ begin <<lbl>> loop exit; end loop; end $body$;")},
        {ddMSSQL, QStringLiteral("declare @v int = 5;\r\nselect [Order Details].[Qty], @@rowcount from [Order Details]\r\nGO\r\n")},
        {ddMYSQL, QStringLiteral("select `a``b`, 'O\\'Brien' # note\nfrom t -- x\nwhere c = 'it''s'")},
        {ddORA, QStringLiteral("select :p /* ParamType = Integer */, <<region>> from dual where d > :'a b'")},
        {ddINFORMIX, QStringLiteral("select {comment} a from t")},
        {ddFB, QStringLiteral("select \u00e4rger, \u540d\u524d, 1.5e+3, 2d, x\u00a0y from t -- \u00fcber\n")},
        {ddUnknown, QStringLiteral("a <<b c>> 1-2 -3 - 4 @x #y `z`")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TSQLTokens tokens = tokenize(c.text, c.d);
        QString joined;
        for (const TSQLToken &t : tokens) {
            // Blanks belong to the token after them, so joining both parts in order must give back
            // the source, line breaks and comments included.
            joined += t.BlanksBeforeToken + t.TokenString;
            // Offset counts from 1 and mid from 0, hence the minus one. It points at the token
            // itself, past its blanks.
            EXPECT_EQ(c.text.mid(t.Offset - 1, t.TokenString.size()), t.TokenString);
        }
        // Blanks at the very end have no token after them to carry them, so they are missing from
        // the joined text and must be cut from the expected one too.
        EXPECT_EQ(joined, trimEnd(c.text));
    }
}

// A text may be a view over a longer buffer (no zero after it): its tokens
// end at its last character, as those of a copy do.
TEST(SQLTokenizerTest, TextOverRawDataEndsAtItsLength)
{
    // The lengths cut the buffer at a place where reading on would usually change the last token.
    // With length 10 the first row ends in "abc", while a read past the end would give "abcdef";
    // likewise 1.5 would become 1.5e+3, and the quote after 'abc' would look like a doubled one.
    const struct {
        const char16_t *buffer;
        qsizetype length;
    } cases[] = {
        {u"select abc"
         u"def from t",
         10},
        {u"select 1.5"
         u"e+3",
         10},
        {u"select 'abc'"
         u"' from t'",
         12},
        {u"select x -- note"
         u"\nfrom t",
         16},
        {u"select $$a$$"
         u"b$$",
         12},
    };
    for (const auto &c : cases) {
        // fromRawData does not copy, so the characters after the length are still there in memory.
        // The buffer has to outlive the string, which holds here because string literals last for
        // the whole run.
        const QString raw = QString::fromRawData(reinterpret_cast<const QChar *>(c.buffer), c.length);
        SCOPED_TRACE(raw.toStdString());
        // This constructor makes a deep copy that ends in a zero, giving a reference result that
        // cannot depend on what follows in the buffer.
        const QString copy(raw.constData(), raw.size());
        EXPECT_EQ(pieces(tokenize(raw, ddPGSQL)), pieces(tokenize(copy, ddPGSQL)));
        TSQLStatements statements;
        SplitSQLScript(raw, QStringLiteral(";"), ddPGSQL, statements, false, true);
        // Has to be an ASSERT, since front() on an empty list is undefined.
        ASSERT_EQ(statements.size(), 1u);
        EXPECT_EQ(statements.front().Text, copy.trimmed());
    }
}

TEST(SQLTokenizerTest, TokenKindsByDialect)
{
    // The same text can fall apart differently by dialect: "x::int" is four tokens for ddPGSQL,
    // but x and the parameter "::int" for ddORA. An empty or blank text still gives one token,
    // with empty text and type 0, so callers cannot take an empty list as the sign of an empty
    // text. A character outside the basic plane stays one token of two UTF-16 units, and its type
    // is the first unit, 0xD83D.
    const struct {
        TDBDrv d;
        QString text;
        Pieces expected;
    } cases[] = {
        {ddPGSQL, QStringLiteral("x::int"), {{"x", 1}, {":", 58}, {":", 58}, {"int", 1}}},
        {ddORA, QStringLiteral("x::int"), {{"x", 1}, {"::int", 6}}},
        {ddORA, QStringLiteral(":a+1 :a) :'q n' :="), {{":a+1", 6}, {":a", 6}, {")", 41}, {":'q n'", 6}, {":", 58}, {"=", 61}}},
        {ddUnknown, QStringLiteral("a <<b c>> <<d>>"), {{"a", 1}, {"<", 60}, {"<", 60}, {"b", 1}, {"c", 1}, {">", 62}, {">", 62}, {"<<d>>", 7}}},
        // A run of "<" with no ">>" after it is single characters, however
        // many; a placeholder after a blank or in the run's end still counts.
        {ddUnknown, QStringLiteral("<<<x>> <<< <<a <<b>>"),
         {{"<<<x>>", 7}, {"<", 60}, {"<", 60}, {"<", 60}, {"<", 60}, {"<", 60}, {"a", 1}, {"<<b>>", 7}}},
        {ddUnknown, QStringLiteral("<<<<a<<b>>"), {{"<<<<a<<b>>", 7}}},
        {ddUnknown, QStringLiteral("select a--x"), {{"select", 1}, {"a", 1}, {"--x", 5}}},
        {ddUnknown, QStringLiteral("1-2 1e+5 7 1.5D - x"), {{"1-2", 4}, {"1e+5", 4}, {"7", 3}, {"1.5D", 4}, {"-", 3}, {"x", 1}}},
        {ddMSSQL, QStringLiteral("@v [a b] #t"), {{"@v", 9}, {"[a b]", 1}, {"#", 35}, {"t", 1}}},
        {ddPGSQL, QStringLiteral("@v #t"), {{"@", 64}, {"v", 1}, {"#", 35}, {"t", 1}}},
        {ddMYSQL, QStringLiteral("`a``b` #c\n'x\\'y' \"q\""), {{"`a``b`", 2}, {"#c", 5}, {"'x\\'y'", 2}, {"\"q\"", 2}}},
        {ddPGSQL, QStringLiteral("`a` 'it''s' 'a\\'"), {{"`", 96}, {"a", 1}, {"`", 96}, {"'it''s'", 2}, {"'a\\'", 2}}},
        {ddINFORMIX, QStringLiteral("{c} a"), {{"{c}", 5}, {"a", 1}}},
        {ddUnknown, QStringLiteral("{c} /* x */ / 2"), {{"{", 123}, {"c", 1}, {"}", 125}, {"/* x */", 5}, {"/", 47}, {"2", 3}}},
        {ddUnknown, QStringLiteral("'open\nliteral"), {{"'open\nliteral", 2}}},
        {ddUnknown, QStringLiteral("\u00e9t\u00e9 x\u00a0y \U0001F600"), {{"\u00e9t\u00e9", 1}, {"x", 1}, {"\u00a0", 0xa0}, {"y", 1}, {"\U0001F600", 0xD83D}}},
        {ddUnknown, QString(), {{"", 0}}},
        {ddUnknown, QStringLiteral("  \n "), {{"", 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(pieces(tokenize(c.text, c.d)), c.expected);
    }
}

// Each "<" of a long run is its own token; the run is read once, not once
// for each of its characters.
TEST(SQLTokenizerTest, LongRunsOfAnglesAreSingleCharacters)
{
    // Looking ahead for ">>" anew from each "<" would take about n * n / 2 steps, 20 billion here,
    // so a loss of the single read shows as a test that hardly ends. The blank after "a" keeps the
    // run from being one long placeholder, as "<<<<a<<b>>" without a blank is.
    const int n = 200000;
    const QString text = QString(n, u'<') + QStringLiteral("a <<p>>");
    TSQLTokens tokens;
    SQLTokenize(text, ddUnknown, 0, false, true, true, 0, 0, 0, tokens);
    // One token for each of the n angles, then "a" and "<<p>>", makes n + 2. The indexes below
    // rely on this count.
    ASSERT_EQ(tokens.size(), size_t(n + 2));
    EXPECT_EQ(tokens[size_t(n) - 1].TokenString, QStringLiteral("<"));
    EXPECT_EQ(tokens[size_t(n)].TokenString, QStringLiteral("a"));
    EXPECT_EQ(tokens.back().TokenString, QStringLiteral("<<p>>"));
    EXPECT_EQ(tokens.back().TokenType, stPlaceholder);
}

TEST(SQLTokenizerTest, RemovedCommentsKeepTheirLines)
{
    const QString text = QStringLiteral("select a /* one\ntwo\nthree */\nfrom t -- tail\nwhere b=1/*x*/and c=2\n");
    const TSQLTokens tokens = tokenize(text, ddUnknown, false, true);
    ASSERT_GE(tokens.size(), 3u);
    EXPECT_EQ(tokens[2].TokenString, QStringLiteral("from"));
    // Made of the blank before the comment, the two line breaks inside it and the one after it.
    // Keeping the breaks leaves later tokens on their original line.
    EXPECT_EQ(tokens[2].BlanksBeforeToken, QStringLiteral(" \n\n\n"));
    // Offsets refer to the text as passed in, with the removed comment still counted.
    EXPECT_EQ(tokens[2].Offset, text.indexOf(u"from") + 1);
    EXPECT_EQ(DeleteSQLComments(text, ddUnknown),
              QStringLiteral("select a \n\n\nfrom t \nwhere b=1 and c=2\n"));
    // Here only the comment marks go and the words stay, the reverse of DeleteSQLComments. "#"
    // opens a comment for ddMYSQL but is plain text for ddPGSQL, as the next check shows.
    EXPECT_EQ(UncommentSQLText(QStringLiteral("a -- b\n/* c */ d # e\n"), ddMYSQL),
              QStringLiteral("a  b\n c  d  e\n"));
    EXPECT_EQ(UncommentSQLText(QStringLiteral("a # e"), ddPGSQL), QStringLiteral("a # e"));
}

TEST(SQLTokenizerTest, ParameterFilterReadsTypeCommentsAndUniqueNames)
{
    TSQLTokens tokens;
    // Comments are not returned, yet they are still read for a ParamType entry, whose value goes
    // into AddData of the parameter before it. The true asks for unique names: of the four
    // parameters the second ":p" is dropped, which leaves three.
    SQLTokenize(QStringLiteral("select * from t where a = :p /* ParamType = Integer */ and b = :q /* other */"
                               " and c = :p and d = :r -- paramtype=Date"),
                ddFB, stParameter, true, false, false, 0, 0, 0, tokens);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].TokenString, QStringLiteral(":p"));
    EXPECT_EQ(tokens[0].AddData, QStringLiteral("Integer"));
    EXPECT_EQ(tokens[1].TokenString, QStringLiteral(":q"));
    // A comment that holds no ParamType leaves AddData empty instead of passing on its text.
    EXPECT_TRUE(tokens[1].AddData.isEmpty());
    EXPECT_EQ(tokens[2].TokenString, QStringLiteral(":r"));
    EXPECT_EQ(tokens[2].AddData, QStringLiteral("Date"));

    // In PL/SQL text <<name>> is a label, not a placeholder.
    SQLTokenize(QStringLiteral("begin <<lbl>> null; end;"), ddORA, stPlaceholder, false, false, false, 0, 0, 0, tokens);
    // The vector still held three tokens from the call above, so this also shows that SQLTokenize
    // clears its output first.
    EXPECT_TRUE(tokens.empty());
    // Same dialect and filter, but a text that starts with select is not PL/SQL, so both names
    // count as placeholders.
    SQLTokenize(QStringLiteral("select <<a>> from <<b>>"), ddORA, stPlaceholder, false, false, false, 0, 0, 0, tokens);
    EXPECT_EQ(tokens.size(), 2u);
}

TEST(SQLTokenizerTest, BlockAtPositionAndFirstWord)
{
    // Blocks part at ";" and at "union", which goes to the block after it. The select in
    // parentheses opens no block of its own: position "4)" yields the whole update.
    const QString text = QStringLiteral("select 1; select 2 union select 3; update t set a = (select 4)");
    const struct {
        QString at;
        QString block;
    } cases[] = {
        {QStringLiteral("select 1"), QStringLiteral("select 1")},
        {QStringLiteral("2 union"), QStringLiteral(" select 2")},
        {QStringLiteral("3;"), QStringLiteral(" union select 3")},
        {QStringLiteral("4)"), QStringLiteral(" update t set a = (select 4)")},
    };
    for (const auto &c : cases) {
        TSQLTokens tokens;
        // Mode 2 picks the block around a position, which counts from 1 while indexOf counts from
        // 0.
        SQLTokenize(text, ddPGSQL, 0, false, true, true, 2, qint32(text.indexOf(c.at)) + 1, 0, tokens);
        // A last index of -1 means up to the end. The join includes the blanks before the first
        // token, which is why three of the expected blocks start with a blank.
        EXPECT_EQ(JoinSQLTokens(tokens, 0, -1), c.block) << c.at.toStdString();
    }

    TSQLTokens tokens;
    // Mode 1 stops after the first token that is not a comment; comments in front of it are still
    // returned when they are asked for.
    SQLTokenize(QStringLiteral("/* c */ SELECT a FROM t"), ddUnknown, 0, false, true, false, 1, 0, 0, tokens);
    EXPECT_EQ(pieces(tokens), (Pieces{{"/* c */", 5}, {"SELECT", 1}}));

    // The word comes back in lower case with comments skipped. The first token need not be a word:
    // a bracket or a placeholder is returned as it stands.
    EXPECT_EQ(GetFirstSQLWord(QStringLiteral("-- x\n  /* y */ SELECT 1"), ddUnknown), QStringLiteral("select"));
    EXPECT_EQ(GetFirstSQLWord(QStringLiteral("(select 1)"), ddUnknown), QStringLiteral("("));
    EXPECT_EQ(GetFirstSQLWord(QStringLiteral("<<q>> x"), ddUnknown), QStringLiteral("<<q>>"));
    EXPECT_EQ(GetFirstSQLWord(QString(), ddUnknown), QString());
}

TEST(SQLTokenizerTest, OrderByClauseAndSplit)
{
    // Parentheses around the whole statement are looked through, so the closing one is not part of
    // the clause.
    EXPECT_EQ(GetSQLOrderByClause(QStringLiteral("(select a from t order by a, b desc)"), ddUnknown),
              QStringLiteral("a, b desc"));
    EXPECT_EQ(GetSQLOrderByClause(QStringLiteral("select * from t order by a limit 5"), ddPGSQL),
              QStringLiteral("a limit 5"));
    // An order by inside a subquery sorts that subquery and not the statement, so the result is
    // empty.
    EXPECT_EQ(GetSQLOrderByClause(QStringLiteral("select * from (select a from t order by a) x"), ddPGSQL), QString());
    EXPECT_EQ(GetSQLOrderByClause(QStringLiteral("select * from t"), ddPGSQL), QString());

    // The dialect decides the outcome. For ddMSSQL the sort is cut off and what follows it, such
    // as offset or for xml, becomes the tail. For ddPGSQL a sort by column numbers alone is cut,
    // while a sort by name, a limit or no sort at all makes the whole statement a subquery named t
    // with an empty tail.
    const struct {
        TDBDrv d;
        QString text, body, tail;
    } cases[] = {
        {ddMSSQL, "select * from t order by 2 desc", "select * from t", ""},
        {ddPGSQL, "select * from t order by 2 desc", "select * from t", ""},
        {ddPGSQL, "select * from t order by name", "SELECT * FROM (select * from t order by name) t", ""},
        {ddPGSQL, "((select * from t order by 1, 2))", "select * from t", ""},
        {ddPGSQL, "select * from t", "SELECT * FROM (select * from t) t", ""},
        {ddPGSQL, "select * from t order by 1 limit 10", "SELECT * FROM (select * from t order by 1 limit 10) t", ""},
        {ddPGSQL, "(select 1) union (select 2) order by 1", "(select 1) union (select 2)", ""},
        {ddPGSQL, "(select 1) union (select 2)", "SELECT * FROM ((select 1) union (select 2)) t", ""},
        {ddMSSQL, "select * from t order by name offset 5 rows fetch next 10 rows only", "select * from t",
         "offset 5 rows fetch next 10 rows only"},
        {ddMSSQL, "select * from t order by a for xml auto", "select * from t", "for xml auto"},
        {ddIB, "select * from t order by a rows 1 to 5", "select * from t", "rows 1 to 5"},
        {ddMSSQL, "select * from (select top 5 a from t order by a) x", "select * from (select top 5 a from t order by a) x", ""},
        {ddMSSQL, "select a from t -- c\norder by a", "select a from t", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Starting from "junk" makes the test fail if either output is left unset, also in the
        // rows that expect an empty tail.
        QString tail = "junk", body = "junk";
        SplitTrailingOrderBy(c.text, c.d, tail, body);
        // The body may keep blanks at its ends, but the tail has to match exactly.
        EXPECT_EQ(body.trimmed(), c.body);
        EXPECT_EQ(tail, c.tail);
    }
}

TEST(SQLTokenizerTest, WrapKeepsTokensWholeWithinEightyColumns)
{
    QString text = QStringLiteral("select ");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("column_%1, ").arg(i);
    // At 95 characters no line of 80 can hold this name, which forces the one permitted exception:
    // it stands uncut on a line of its own.
    const QString longName = QString(95, u'x');
    text += longName + QStringLiteral(" from t where a=(1+2)");
    const QString wrapped = WrapSQLText(text, ddUnknown);
    const QStringList lines = wrapped.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 3);
    for (const QString &line : lines)
        EXPECT_TRUE(line.size() <= 80 || line == longName) << line.toStdString();
    // The "|" after each token keeps the borders visible; without it, a name broken into two
    // tokens would join to the same string.
    QString rejoinedTokens, originalTokens;
    for (const TSQLToken &t : tokenize(wrapped, ddUnknown, false, false))
        rejoinedTokens += t.TokenString + u'|';
    for (const TSQLToken &t : tokenize(text, ddUnknown, false, false))
        originalTokens += t.TokenString + u'|';
    EXPECT_EQ(rejoinedTokens, originalTokens);
    // Tokens that touch in the source must still touch after wrapping, with no blanks put between
    // them.
    EXPECT_TRUE(wrapped.endsWith(QStringLiteral("a=(1+2)")));
}

TEST(SQLTokenizerTest, SmallTextOperations)
{
    EXPECT_EQ(UnquoteSQLIdentifiers(QStringLiteral("\"Sch\".\"Tab\""), ddPGSQL), QStringLiteral("Sch.Tab"));
    EXPECT_EQ(UnquoteSQLIdentifiers(QStringLiteral("`a b`"), ddMYSQL), QStringLiteral("a b"));
    // Backticks are not quotes for ddPGSQL, so they stay as single characters, and the blank is
    // lost because tokens are joined without their blanks.
    EXPECT_EQ(UnquoteSQLIdentifiers(QStringLiteral("`a b`"), ddPGSQL), QStringLiteral("`ab`"));

    // The constraint name and actions such as ON DELETE are passed over. A reference without a
    // column list gives empty refColumns, and a table with a schema comes back whole.
    const struct {
        QString text, columns, refColumns, refTable;
    } fks[] = {
        {"CONSTRAINT fk FOREIGN KEY (a, b) REFERENCES t (x, y)", "a, b", "x, y", "t"},
        {"FOREIGN KEY (a) REFERENCES s.t (x) ON DELETE CASCADE", "a", "x", "s.t"},
        {"CONSTRAINT fk FOREIGN KEY (a) REFERENCES t ON DELETE CASCADE", "a", "", "t"},
    };
    for (const auto &c : fks) {
        QString columns, refColumns, refTable;
        ParseForeignKeyClause(c.text, ddPGSQL, columns, refColumns, refTable);
        EXPECT_EQ(columns, c.columns) << c.text.toStdString();
        EXPECT_EQ(refColumns, c.refColumns) << c.text.toStdString();
        EXPECT_EQ(refTable, c.refTable) << c.text.toStdString();
    }

    // Tokenized without comments and blanks, since the sequence has to match neighbouring tokens.
    // "primary (id)" fails because "key" stands between them, and a quoted 'primary' is not the
    // word primary.
    const TSQLTokens tokens = tokenize(QStringLiteral("alter table t add constraint c primary key (id)"), ddPGSQL, false, false);
    EXPECT_TRUE(ContainsSQLTokenSequence(QStringLiteral("PRIMARY KEY"), tokens, ddPGSQL, false, false));
    EXPECT_TRUE(ContainsSQLTokenSequence(QStringLiteral("key (id)"), tokens, ddPGSQL, false, false));
    EXPECT_FALSE(ContainsSQLTokenSequence(QStringLiteral("primary (id)"), tokens, ddPGSQL, false, false));
    EXPECT_FALSE(ContainsSQLTokenSequence(QStringLiteral("'primary'"), tokens, ddPGSQL, false, false));
    EXPECT_FALSE(ContainsSQLTokenSequence(QStringLiteral("key"), TSQLTokens{}, ddPGSQL, false, false));

    TSQLTokens list = tokenize(QStringLiteral("a b c"), ddUnknown);
    // The search ignores case, gives an index from 0, and returns -1 when nothing matches.
    EXPECT_EQ(IndexOfSQLToken(QStringLiteral("B"), list), 1);
    EXPECT_EQ(IndexOfSQLToken(QStringLiteral("d"), list), -1);
    // A last index past the end is cut to the last token, and a first index past the end gives an
    // empty string.
    EXPECT_EQ(JoinSQLTokens(list, 1, 99), QStringLiteral(" b c"));
    EXPECT_EQ(JoinSQLTokens(list, 3, -1), QString());
    // Deleting at an index outside the list does nothing, so all three tokens must remain.
    DeleteSQLToken(list, 5);
    DeleteSQLToken(list, -1);
    EXPECT_EQ(list.size(), 3u);
    DeleteSQLToken(list, 1);
    // The blanks go with the deleted token: removing " b" leaves "a" and " c", with a single blank
    // between them.
    EXPECT_EQ(JoinSQLTokens(list, 0, -1), QStringLiteral("a c"));
}

TEST(SQLTokenizerTest, KeywordsFollowTheDialect)
{
    // Letter case does not matter, and whole words are compared: "orders" is no keyword although
    // it begins with one. Some words count only in certain dialects, such as "limit", which holds
    // for ddPGSQL but not for ddMSSQL.
    const struct {
        const char *word;
        TDBDrv d;
        bool keyword;
    } cases[] = {
        {"SELECT", ddUnknown, true},  {"from", ddFB, true},         {"orders", ddUnknown, false},
        {"limit", ddPGSQL, true},     {"limit", ddMSSQL, false},    {"ilike", ddRedshift, true},
        {"rownum", ddORA, true},      {"rownum", ddPGSQL, false},   {"identity_insert", ddMSSQL, true},
        {"straight_join", ddMYSQL, true}, {"suspend", ddIB, true},  {"holdlock", ddSYBASE, true},
        {"permit", ddIngres, true},   {"name", ddUnknown, false},   {"value", ddUnknown, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSQLKeyword(QString::fromLatin1(c.word), c.d), c.keyword) << c.word << " " << int(c.d);
}

TEST(SQLTokenizerTest, ParserOnStreams)
{
    // UTF-8 with its mark: positions are bytes of the stream, texts decoded.
    QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + QStringLiteral("x\u00e4 = :p").toUtf8();
    QBuffer buffer(&utf8);
    buffer.open(QIODevice::ReadOnly);
    {
        TWZSQLParser parser(buffer);
        EXPECT_EQ(parser.DBDrv(), ddBdeStd);
        // Construction reads no token yet; until the first NextToken the parser reports the end of
        // the text.
        EXPECT_EQ(parser.Token(), stEndOfText);
        EXPECT_EQ(parser.NextToken(), stIdentifier);
        EXPECT_EQ(parser.TokenString(), QStringLiteral("x\u00e4"));
        EXPECT_EQ(parser.SourcePos(), 3);
        EXPECT_EQ(parser.NextToken(), u'=');
        EXPECT_EQ(parser.SourcePos(), 7);
        EXPECT_EQ(parser.NextToken(), stParameter);
        EXPECT_EQ(parser.TokenString(), QStringLiteral(":p"));
    }
    // Checked after the inner block has destroyed the parser. 9 is the first byte of ":p", not the
    // byte after it.
    EXPECT_EQ(buffer.pos(), 9); // left at the last token read

    // ANSI: a byte above 127 is a character of its own, decoded by the page.
    QByteArray ansi("a \xE9 b");
    QBuffer ab(&ansi);
    ab.open(QIODevice::ReadOnly);
    TWZSQLParser ap(ab);
    ap.NextToken();
    EXPECT_EQ(ap.NextToken(), char16_t(0xE9));
    EXPECT_EQ(ap.TokenString(), QStringLiteral("\u00e9"));

    // The sizes are given because the constructor would otherwise stop at the zero byte inside
    // "a\0".
    QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray("a\0", 2);
    QBuffer ub(&utf16);
    ub.open(QIODevice::ReadOnly);
    // The encoding is checked in the constructor, before any token is asked for. A try block
    // replaces EXPECT_THROW because the message text is compared as well.
    try {
        TWZSQLParser bad(ub);
        FAIL() << "no error for UTF-16";
    } catch (const EParserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ANSI or UTF8 encoding expected on line 1"));
    }

    // The literal is split after \xBF because "a" and "b" are hex digits and would be taken into
    // the escape. \xC3 announces a second byte of UTF-8, which "(" cannot be.
    QByteArray broken = QByteArray("\xEF\xBB\xBF" "ab \xC3(");
    QBuffer bb(&broken);
    bb.open(QIODevice::ReadOnly);
    TWZSQLParser bp(bb);
    // Bytes are decoded as tokens are read, so the word before the damage still arrives and only
    // the next call throws.
    EXPECT_EQ(bp.NextToken(), stIdentifier);
    EXPECT_THROW(bp.NextToken(), EAssertionFailed);
}

TEST(SQLTokenizerTest, ParserChecksAndBinary)
{
    TWZSQLParser p(QStringLiteral("abc\n 12 1.5e2d 'x' a.b.c 0A0bFF }rest"));
    p.NextToken();
    EXPECT_TRUE(p.TokenSymbolIs(QStringLiteral("ABC")));
    EXPECT_NO_THROW(p.CheckTokenSymbol(QStringLiteral("abc")));
    p.NextToken();
    EXPECT_EQ(p.SourceLine(), 2);
    // The column counts from 0: the line starts with a blank, so "12" stands at 1, while lines
    // count from 1.
    EXPECT_EQ(p.LinePos(), 1);
    EXPECT_EQ(p.TokenInt(), 12);
    // Returns the error text, or an empty string if the token passes. CheckToken does not move on,
    // so the five checks below are made against the same "12".
    const auto message = [&](char16_t t) {
        try {
            p.CheckToken(t);
        } catch (const EParserError &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message(stIdentifier), QStringLiteral("Identifier expected on line 2"));
    EXPECT_EQ(message(stWideString), QStringLiteral("String expected on line 2"));
    EXPECT_EQ(message(stFloat), QStringLiteral("Number expected on line 2"));
    EXPECT_EQ(message(u'('), QStringLiteral("''('' expected on line 2"));
    EXPECT_EQ(message(stInteger), QString());
    p.NextToken();
    // The trailing letter is kept apart from the value: "1.5e2d" gives the type d and 1.5 * 100 =
    // 150.
    EXPECT_EQ(p.FloatType(), u'd');
    EXPECT_DOUBLE_EQ(p.TokenFloat(), 150.0);
    p.NextToken();
    EXPECT_EQ(p.Token(), stString);
    p.NextToken();
    // Reads on over the dots and joins the parts, so the parser then stands at the end of "a.b.c".
    EXPECT_EQ(p.TokenComponentIdent(), QStringLiteral("a.b.c"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Takes the hex digits after the current token in pairs, in either case, up to the "}".
    // "0A0bFF" gives three bytes, and the parser then moves to the token behind the brace.
    p.HexToBinary(out);
    EXPECT_EQ(out.data(), QByteArray("\x0A\x0B\xFF"));
    EXPECT_EQ(p.TokenString(), QStringLiteral("rest"));

    TWZSQLParser q(QStringLiteral("zz }"));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // "z" is no hex digit, so the call fails with a parser error instead of ending quietly with no
    // data.
    EXPECT_THROW(q.HexToBinary(sink), EParserError);
}
