// The expression language's highlighter, read back as the style the editor
// keeps for every character.

#include "app/designer/expression/wzSynHighlighterWZRScript.h"
#include "wzcommon/controls/wzSynEdit.h"

#include <gtest/gtest.h>

namespace tabulix::test {
namespace {

// One letter per character: C comment, I identifier, K keyword, N number,
// _ blank, S string, Y symbol.
QString stylesOf(TwzSynEdit &editor)
{
    using B = QsciScintillaBase;
    editor.SendScintilla(B::SCI_COLOURISE, 0l, -1l);
    const long length = editor.SendScintilla(B::SCI_GETLENGTH);
    QString letters;
    for (long pos = 0; pos < length; pos = editor.SendScintilla(B::SCI_POSITIONAFTER, pos)) {
        switch (int(editor.SendScintilla(B::SCI_GETSTYLEAT, pos))) {
        case TSynWZRScriptSyn::tkComment: letters += u'C'; break;
        case TSynWZRScriptSyn::tkIdentifier: letters += u'I'; break;
        case TSynWZRScriptSyn::tkKey: letters += u'K'; break;
        case TSynWZRScriptSyn::tkNumber: letters += u'N'; break;
        case TSynWZRScriptSyn::tkSpace: letters += u'_'; break;
        case TSynWZRScriptSyn::tkString: letters += u'S'; break;
        case TSynWZRScriptSyn::tkSymbol: letters += u'Y'; break;
        default: letters += u'?'; break;
        }
        // A character outside the basic plane is one letter too.
        if (editor.text(int(pos), int(editor.SendScintilla(B::SCI_POSITIONAFTER, pos))).size() == 2)
            letters += letters.back();
    }
    return letters;
}

class ExpressionHighlighterTest : public ::testing::Test {
protected:
    void SetUp() override { editor.setLexer(&lexer); }
    QString styles(const QString &text)
    {
        editor.setText(text);
        return stylesOf(editor);
    }

    TSynWZRScriptSyn lexer;
    TwzSynEdit editor;
};

TEST_F(ExpressionHighlighterTest, TokensTakeTheirStylesLineByLine)
{
    struct Case {
        const char *text;
        const char *styles;
    };
    const Case cases[] = {
        {"IIF(a > 1, 'x', y)", "KKKYI_Y_NY_SSSY_IY"},
        {"iif", "KKK"},
        {"iIf", "KKK"},
        {"VARIABLES.total", "KKKKKKKKKYIIIII"},
        {"variables", "KKKKKKKKK"},
        {"Left := 5;", "KKKK_YY_NY"},
        {"{ note } x", "CCCCCCCC_I"},
        {"// note", "CCCCCCC"},
        {"a // b {", "I_CCCCCC"},
        {"(* c *)", "YY_I_YY"},
        {"/* c */", "YY_I_YY"},
        {"page_number + dataset_sum", "IIIIIIIIIII_Y_IIIIIIIIIII"},
        {"12.5e3+7 x2", "NNNNNNYN_II"},
        {"'it''s' 'open", "SSSSSSS_SSSSS"},
        {"'\xc3\xa9\xf0\x9f\x98\x80' + x", "SSSSS_Y_I"},
        // The list's symbol entries stay symbols.
        {"a <> b ^ c", "I_YY_I_Y_I"},
        // A brace comment runs over lines; a string ends at its line's end.
        {"a {x\ny} b", "I_CCCCC_I"},
        {"'a\nb'", "SS_IS"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(styles(QString::fromUtf8(c.text)), QLatin1String(c.styles)) << c.text;
}

TEST_F(ExpressionHighlighterTest, EditsRestyleTheLinesAfterAClosedComment)
{
    editor.setText(QStringLiteral("a {x\ny} b\nc"));
    ASSERT_EQ(stylesOf(editor), QLatin1String("I_CCCCC_I_I"));
    // Taking the brace away ends the comment that ran into the next lines.
    editor.setSelection(0, 2, 0, 3);
    editor.removeSelectedText();
    EXPECT_EQ(stylesOf(editor), QLatin1String("I_I_IY_I_I"));
    // Opening one again turns them back into a comment.
    editor.setCursorPosition(0, 0);
    editor.insert(QStringLiteral("{"));
    EXPECT_EQ(stylesOf(editor), QLatin1String("CCCCCCC_I_I"));
}

TEST_F(ExpressionHighlighterTest, KeywordListIsReplaceableAndCaseChoosable)
{
    lexer.SetKeyWords(QStringLiteral("alpha,Beta,"));
    lexer.Restyle();
    EXPECT_EQ(styles(QStringLiteral("ALPHA beta iif")), QLatin1String("KKKKK_KKKK_III"));
    lexer.SetCaseSensitive(true);
    lexer.Restyle();
    EXPECT_EQ(stylesOf(editor), QLatin1String("IIIII_IIII_III"));
    EXPECT_TRUE(lexer.IsKeyword(QStringLiteral("Beta")));
    // The trailing comma's empty entry matches nothing.
    EXPECT_FALSE(lexer.IsKeyword(QString()));
}

} // namespace
} // namespace tabulix::test
