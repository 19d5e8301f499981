/*
 * Evaluates HTML in which calls to a named wrapper function are replaced by their results, and
 * lists the functions used inside such a call, with the calculation type and the wrapper's name
 * set before either.
 */
#include "CalculatorFixture.h"

namespace tabulix {
namespace {

using test::CalculatorFixture;

TEST_F(CalculatorFixture, HtmlWrappedPiecesAreEvaluatedInPlace)
{
    calc.SetCalcType(ctWzHtml);
    calc.SetGlobalFunctionName(QStringLiteral("vez_expr"));
    // The wrapper's name matches in either letter case and needs its parentheses, so a bare
    // vez_expr stays plain text. One failing expression turns the whole result into the error
    // message, not just its own piece.
    struct {
        const char *text;
        const char *result;
    } rows[] = {
        {"<p>vez_expr(1+2)</p>", "<p>3</p>"},
        {"<td class=\"n\">VEZ_EXPR( 2 * (3 + 4) )</td><td>vez_expr(1)</td>",
         "<td class=\"n\">14</td><td>1</td>"},
        {"<p>Grüße, vez_expr('a' + 'b')!</p>\n<i>€</i>", "<p>Grüße, ab!</p>\n<i>€</i>"},
        // comments and the insides of tags are no place for a call
        {"<!-- vez_expr(1) --><p>vez_expr(2)</p>", "<!-- vez_expr(1) --><p>2</p>"},
        {"<img alt=\"vez_expr(1)\">", "<img alt=\"vez_expr(1)\">"},
        {"<p>vez_expr</p>", "<p>vez_expr</p>"},
        {"<p>vez_expr(2) and vez_expr(2)</p>", "<p>2 and 2</p>"},
        {"<p>vez_expr(1 +* 2)</p>", "CalcErr-00006: Two adjacent operators found: '+' and '*'."},
    };
    for (const auto &row : rows)
        EXPECT_EQ(eval(QString::fromUtf8(row.text), true).text, QString::fromUtf8(row.result))
            << row.text;
}

TEST_F(CalculatorFixture, HtmlCallsAreListedAtTheirPositions)
{
    calc.SetCalcType(ctWzHtml);
    calc.SetGlobalFunctionName(QStringLiteral("vez_expr"));
    TFunctionDescrs list;
    ASSERT_TRUE(calc.ListFunctionParams(QStringLiteral("<b>Ä</b> vez_expr(upper('x'))"),
                                        QStringLiteral("upper,"), QString(), QString(), true,
                                        false, list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].FunctionName, QStringLiteral("upper"));
    // Positions count characters from 1 over the whole text: "<b>Ä</b>" takes 8, the blank 1 and
    // "vez_expr(" 9, so upper starts at 19. Ä counts once, although UTF-8 needs two bytes for it.
    EXPECT_EQ(list[0].PositionInExpression, 19);
}

} // namespace
} // namespace tabulix
