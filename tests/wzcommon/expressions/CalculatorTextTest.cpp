/*
 * Checks how the expression calculator treats whole texts and single expressions, along with its
 * helper functions. Tables of inputs and expected results go through the fixture's eval, whose
 * second argument makes it look for expressions inside surrounding text. What a test sets on calc
 * or in pagesKnown stays in force for its later eval calls, so the order of those lines matters. A
 * cancelled evaluation returns expression text instead of a value, and that text can be evaluated
 * again once pagesKnown is true. The later tests cover checking, call listing, parameter counts
 * and text helpers.
 */
#include "CalculatorFixture.h"

namespace tabulix {
namespace {

using test::CalculatorFixture;

// With several pieces the kind is that of the last one, so 'a' followed by 1 = 1 gives vkBoolean.
// An empty piece counts as an empty string, not as an error. A piece that fails replaces the whole
// text with its message and leaves the kind at 0, the same kind as a text without pieces. A >>>
// ahead of the first <<< leaves the text untouched, even though a complete piece follows it.
TEST_F(CalculatorFixture, EmbeddedPiecesInReportText)
{
    struct {
        const char *text;
        const char *result;
        quint16 kind;
    } rows[] = {
        {"Total: <<<2*3>>> and <<<2*3>>>", "Total: 6 and 6", vkFloat},
        {"<<<'a'>>><<<1 = 1>>>!", "aTrue!", vkBoolean},
        {"Dear <<<'Mr ' + Name>>>,", "Dear Mr O'Brien,", vkString},
        {"a >>> b <<<1>>>", "a >>> b <<<1>>>", 0},
        {"no pieces", "no pieces", 0},
        {"<<<>>>x", "x", vkString},
        {"x <<<1/0>>> and <<<2>>>", "Calculation error: Floating point division by zero", 0},
        {"x <<<1 +* 2>>>", "CalcErr-00006: Two adjacent operators found: '+' and '*'.", 0},
    };
    for (const auto &row : rows) {
        const auto r = eval(QString::fromUtf8(row.text), true);
        EXPECT_EQ(r.text, QString::fromUtf8(row.result)) << row.text;
        EXPECT_EQ(r.kind, row.kind) << row.text;
    }
}

TEST_F(CalculatorFixture, WrappedPiecesInExportText)
{
    // The name set below marks the calls to be replaced, and it is matched without regard to case.
    calc.SetCalcType(ctWzExport);
    calc.SetGlobalFunctionName(QStringLiteral("vez_expr"));
    // The end of a call is found by pairing parentheses, so the inner ) in vez_expr(1+(2*3)) does
    // not end it and the result is 7. A call that is left open runs to the end of the text, which
    // turns "open vez_expr(1 + 2" into "open 3". The name with no parenthesis after it is ordinary
    // text.
    struct {
        const char *text;
        const char *result;
    } rows[] = {
        {"x vez_expr(1+(2*3)) y", "x 7 y"},
        {"x VEZ_EXPR( 'a' ) y", "x a y"},
        {"vez_expr(1) and vez_expr(1)", "1 and 1"},
        // a comment inside the call is no part of the expression
        {"vez_expr(1 {one} + 1);", "2;"},
        {"vez_expr without call", "vez_expr without call"},
        {"open vez_expr(1 + 2", "open 3"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(eval(QString::fromUtf8(row.text), true).text, QString::fromUtf8(row.result))
            << row.text;
    // With an empty name no call is recognised any more, and the text comes back as it was.
    calc.SetGlobalFunctionName(QString());
    EXPECT_EQ(eval(QStringLiteral("x vez_expr(1) y"), true).text, QStringLiteral("x vez_expr(1) y"));
}

TEST_F(CalculatorFixture, ResultsAreNeverEvaluatedAgain)
{
    // A value that looks like an embedded expression is printed as it is.
    EXPECT_EQ(eval(QStringLiteral("Note: <<<Note>>>"), true).text,
              QStringLiteral("Note: <<<1+1>>>"));
    // The value of Wrapped is itself the text vez_expr(1+1). The search has to continue behind the
    // inserted value: that text then stays as it is, while the second call is still found and
    // becomes 2.
    calc.SetCalcType(ctWzExport);
    calc.SetGlobalFunctionName(QStringLiteral("vez_expr"));
    EXPECT_EQ(eval(QStringLiteral("[vez_expr(Wrapped)] [vez_expr(2)]"), true).text,
              QStringLiteral("[vez_expr(1+1)] [2]"));
}

// While pagesKnown is false, pc cancels the evaluation and the result is an expression for a later
// pass. Each operation gets its own parentheses, so the grouping no longer depends on precedence.
// Parts that are already known are folded in: Price is 12.5, so Price * 2 becomes 25, and Name
// becomes a literal with its quote doubled, 'O''Brien'. Flag, which stands after the cancelled
// comparison, stays a name.
TEST_F(CalculatorFixture, CancelledExpressionIsRebuilt)
{
    struct {
        const char *expr;
        const char *rebuilt;
    } rows[] = {
        {"2 * pc(3) + 1", "((2 * pc(3)) + 1)"},
        {"pc(1)", "pc(1)"},
        {"-pc(1)", "(-pc(1))"},
        {"not pc(1)", "(not pc(1))"},
        {"'a' + pc(1)", "('a' + pc(1))"},
        {"Name + pc(1)", "('O''Brien' + pc(1))"},
        {"Price * 2 + pc(1)", "(25 + pc(1))"},
        {"pc(1) = 1 AND Flag", "((pc(1) = 1) and Flag)"},
        {"pair(pc(1), 'x')", "pair(pc(1), 'x')"},
        {"pc(2) - 1", "(pc(2) - 1)"},
    };
    calc.SetFunctionNamesCaseSensitive(false);
    for (const auto &row : rows) {
        const auto r = eval(QString::fromUtf8(row.expr));
        EXPECT_EQ(r.text, QString::fromUtf8(row.rebuilt)) << row.expr;
        EXPECT_TRUE(r.cancelled) << row.expr;
        // The kind tells a rebuilt expression from a finished string value, which r.text alone
        // could not do.
        EXPECT_EQ(r.kind, vkIdentifier) << row.expr;
        // Once the value is known the rebuilt text gives the same value as
        // the original.
        pagesKnown = true;
        EXPECT_EQ(eval(r.text).text, eval(QString::fromUtf8(row.expr)).text) << row.expr;
        // The next row needs pc to cancel again; with the flag left on, it would yield a value and
        // nothing would be rebuilt.
        pagesKnown = false;
    }
    // A wide-string value is written back as a literal.
    EXPECT_EQ(eval(QStringLiteral("'x'#8364 + pc(1)")).text, QStringLiteral("('x\u20ac' + pc(1))"));
}

// An error takes precedence over a cancellation. When the operands or parameters do not suffice to
// rebuild the expression, the text is the error message and cancelled stays false, so a caller
// does not keep the message for another pass.
TEST_F(CalculatorFixture, RebuildFailures)
{
    struct {
        const char *expr;
        const char *message;
    } rows[] = {
        {"= pc(1)", "CalcErr-00004: Too few operands."},
        {"* pc(1)", "CalcErr-00003: Too few operands for '*' operator."},
        {"pair(pc(1))", "CalcErr-00005: Too few parameters in 'pair' function."},
    };
    for (const auto &row : rows) {
        const auto r = eval(QString::fromUtf8(row.expr));
        EXPECT_EQ(r.text, QString::fromUtf8(row.message)) << row.expr;
        EXPECT_FALSE(r.cancelled) << row.expr;
    }
}

TEST_F(CalculatorFixture, CancelledPiecesStayEmbeddedForTheNextPass)
{
    // Only the cancelled piece keeps its <<< and >>>; the finished 2+1 is already written as 3.
    // One cancelled piece is enough to mark the whole text as cancelled, even if a later piece
    // succeeds.
    auto r = eval(QStringLiteral("Page <<<pc(1)>>> of <<<2+1>>>"), true);
    EXPECT_EQ(r.text, QStringLiteral("Page <<<pc(1)>>> of 3"));
    EXPECT_TRUE(r.cancelled);
    pagesKnown = true;
    // The second pass works on the output of the first, so the kept marks are what lets pc(1) be
    // found again and replaced with 7.
    r = eval(r.text, true);
    EXPECT_EQ(r.text, QStringLiteral("Page 7 of 3"));
    EXPECT_FALSE(r.cancelled);

    // The flag has to go back to false first, or the wrapped call below would be resolved in its
    // first pass.
    pagesKnown = false;
    calc.SetCalcType(ctWzExport);
    calc.SetGlobalFunctionName(QStringLiteral("vez_expr"));
    // The rebuilt expression brings its own parentheses and is put inside those of the call, hence
    // the double pair. The next pass then computes 7 + 1 and prints 8.
    r = eval(QStringLiteral("p vez_expr(pc(1) + 1) q"), true);
    EXPECT_EQ(r.text, QStringLiteral("p vez_expr((pc(1) + 1)) q"));
    EXPECT_TRUE(r.cancelled);
    pagesKnown = true;
    EXPECT_EQ(eval(r.text, true).text, QStringLiteral("p 8 q"));
}

TEST_F(CalculatorFixture, SoundFormsWhereTheTextFormWentWrong)
{
    // With Price at 12.5, 10 - (-Price) is 22.5. In 1 + twice(-Qty) the sign belongs to the
    // argument alone, so the call gives -6 and the sum is -5. A literal may mix quoted parts and
    // character codes in one value: #65#66 is AB, and 'a'#9 is an a followed by a tab.
    struct {
        const char *expr;
        const char *result;
    } rows[] = {
        // a sign after "(" applies to its own operand, whatever stands before
        {"3 - (- 2)", "5"},
        {"10 - (-Price)", "22.5"},
        {"1 + twice(-Qty)", "-5"},
        // strings compare by value, however they were written
        {"'a' < 'a b'", "True"},
        {"'a' < 'a!'", "True"},
        {"'x'#8364 = 'x\u20ac'", "True"},
        // character codes in literals are characters
        {"#65#66", "AB"},
        {"'a'#9'b' = 'a' + #9 + 'b'", "True"},
        {"pair('a'#9, 1)", "'a\t'|1"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(eval(QString::fromUtf8(row.expr)).text, QString::fromUtf8(row.result))
            << row.expr;
}

TEST_F(CalculatorFixture, RunawayNestingEndsWithAnError)
{
    // The message is looked for inside the result and not compared as a whole, so text put around
    // it on the outer levels does not fail the test.
    EXPECT_TRUE(eval(QStringLiteral("again")).text.contains(
        QLatin1String("Calculation error: Expressions nested too deeply.")));
}

TEST(CalculatorCheck, ErrorPositionAndLength)
{
    // Positions are zero-based and count from the start of the whole text. In "Total: <<<1 +
    // foo(2)>>>" the piece starts at 10 and foo stands 4 further on, at 14. An unclosed
    // parenthesis has no place of its own, so it is reported at the start of its piece with length
    // 0, while a ) too many is reported where it stands with length 1. "1 + 2) * (3" is refused
    // although the numbers of both kinds are equal. The bad string literal spans 'a', #13 and
    // #8364, which makes 3 + 3 + 5 = 11 characters.
    struct {
        const char *text;
        TCalcType type;
        const char *external;
        bool allowEscapes;
        const char *message; // nullptr when the text is well formed
        int pos;
        int length;
    } rows[] = {
        {"1 + foo(2)", ctWzReport, "", false, "CalcErr-00020: Unknown identifier 'foo'.", 4, 3},
        {"1 + foo(2)", ctWzReport, "foo,", false, nullptr, 0, 0},
        {"upper(Name) + 1", ctWzReport, "", false, "CalcErr-00020: Unknown identifier 'Name'.", 6, 4},
        {"_x + 1", ctWzReport, "", false, "CalcErr-00020: Unknown identifier '_x'.", 0, 2},
        {"true AND False or NOT x", ctWzReport, "X,", false, nullptr, 0, 0},
        {"(1 + 2", ctWzReport, "", false, "CalcErr-00023: Parentheses not balanced.", 0, 0},
        {"1 + 2) * (3", ctWzReport, "", false, "CalcErr-00023: Parentheses not balanced.", 5, 1},
        {"1 + \\n", ctWzReport, "", false, "CalcErr-00022: Escape characters not allowed.", 4, 2},
        {"1 + \\n", ctWzReport, "", true, nullptr, 0, 0},
        {"'x' + 'a'#13#8364", ctWzReport, "", false, "CalcErr-00021: Unterminated string.", 6, 11},
        {"'abc", ctWzReport, "", false, "Invalid string constant on line 1", 0, 0},
        {"Total: <<<1 + foo(2)>>>", ctWzReport, "", false,
         "CalcErr-00020: Unknown identifier 'foo'.", 14, 3},
        {"<<<1>>> and <<<bar>>>", ctWzReport, "", false,
         "CalcErr-00020: Unknown identifier 'bar'.", 15, 3},
        {"<<<1>>> x <<<(1>>>", ctWzReport, "", false, "CalcErr-00023: Parentheses not balanced.",
         13, 0},
        {"<<<1 + 2>>> text that isn't checked", ctWzReport, "", false, nullptr, 0, 0},
        {"x vez_expr(1 + qq) y", ctWzReport, "vez_expr,", false,
         "CalcErr-00020: Unknown identifier 'qq'.", 15, 2},
        {"x vez_expr(1 + qq) y", ctWzExport, "VEZ_EXPR,", false,
         "CalcErr-00020: Unknown identifier 'qq'.", 15, 2},
        {"<b>vez_expr(1 + qq)</b>", ctWzHtml, "vez_expr,", false,
         "CalcErr-00020: Unknown identifier 'qq'.", 16, 2},
    };
    for (const auto &row : rows) {
        // Starting from -1 shows that a successful check sets both values to 0 instead of leaving
        // them alone.
        qint32 length = -1;
        qint32 pos = -1;
        QString message;
        // The length comes before the position in the argument list. Both are qint32, so swapping
        // them would still compile.
        const bool ok = CheckExpressionsInText(QString::fromUtf8(row.text), row.type,
                                               QString::fromUtf8(row.external), length, pos,
                                               message, row.allowEscapes);
        EXPECT_EQ(ok, row.message == nullptr) << row.text;
        EXPECT_EQ(message, QString::fromUtf8(row.message ? row.message : "")) << row.text;
        EXPECT_EQ(pos, row.pos) << row.text;
        EXPECT_EQ(length, row.length) << row.text;
    }
}

TEST_F(CalculatorFixture, ListsFunctionCallsWithPositions)
{
    // Here positions are one-based, unlike those of CheckExpressionsInText, which leaves 0 free to
    // mean that a name has no bracket. The name pair starts at index 4 and is listed at 5, with
    // its bracket at 9. Price is listed as a parameter text of pair and again as an entry of its
    // own, in the order of the text.
    TFunctionDescrs list;
    const QString text = QStringLiteral("1 + pair('a', Price * 2) + twice(3)");
    ASSERT_TRUE(calc.ListFunctionParams(text, QString(), QStringLiteral("Expr1"),
                                        QStringLiteral("Expression"), false, false, list));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].FunctionName, QStringLiteral("pair"));
    EXPECT_EQ(list[0].ComponentName, QStringLiteral("Expr1"));
    EXPECT_EQ(list[0].PropertyName, QStringLiteral("Expression"));
    EXPECT_EQ(list[0].PositionInExpression, 5);
    EXPECT_EQ(list[0].BracketPositionInExpression, 9);
    ASSERT_EQ(list[0].FunctionParams.size(), 2);
    EXPECT_EQ(list[0].FunctionParams[0].ParamValue, QStringLiteral("'a'"));
    EXPECT_EQ(list[0].FunctionParams[0].ParamType, fptString);
    EXPECT_EQ(list[0].FunctionParams[1].ParamValue, QStringLiteral("Price * 2"));
    // An operation has no type until it is evaluated, whereas a lone literal such as 'a' or 3
    // shows its type directly.
    EXPECT_EQ(list[0].FunctionParams[1].ParamType, fptUnknown);
    EXPECT_EQ(list[1].FunctionName, QStringLiteral("Price"));
    EXPECT_EQ(list[1].PositionInExpression, 15);
    EXPECT_EQ(list[1].BracketPositionInExpression, 0);
    EXPECT_TRUE(list[1].FunctionParams.isEmpty());
    EXPECT_EQ(list[2].FunctionName, QStringLiteral("twice"));
    EXPECT_EQ(list[2].PositionInExpression, 28);
    EXPECT_EQ(list[2].BracketPositionInExpression, 33);
    ASSERT_EQ(list[2].FunctionParams.size(), 1);
    EXPECT_EQ(list[2].FunctionParams[0].ParamType, fptNumeric);

    // Deterministic parameters are evaluated; a chosen list narrows the search.
    list.clear();
    // Price gets no entry now because it is not in the chosen list. The last flag asks for
    // evaluated parameters, so Price * 2 is given as 25.
    ASSERT_TRUE(calc.ListFunctionParams(text, QStringLiteral("pair,"), QString(), QString(),
                                        false, true, list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].FunctionParams[1].ParamValue, QStringLiteral("25"));

    list.clear();
    // The return value says whether a call was found, so a valid expression without calls gives
    // false.
    EXPECT_FALSE(calc.ListFunctionParams(QStringLiteral("1 + 2"), QString(), QString(), QString(),
                                         false, false, list));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(CalculatorFixture, ListsCallsInsidePiecesFromTheWholeText)
{
    TFunctionDescrs list;
    // Positions count from the start of the text and not of the piece: the first twice stands
    // behind "Sum: " and <<<, 8 characters, and so is at 9. Spaces may separate a name from its
    // bracket, and those around a parameter are dropped.
    ASSERT_TRUE(calc.ListFunctionParams(QStringLiteral("Sum: <<<twice(1)>>> and <<<twice ( 2)>>>"),
                                        QStringLiteral("twice,"), QString(), QString(), true,
                                        false, list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].PositionInExpression, 9);
    EXPECT_EQ(list[0].BracketPositionInExpression, 14);
    EXPECT_EQ(list[1].PositionInExpression, 28);
    EXPECT_EQ(list[1].BracketPositionInExpression, 34);
    ASSERT_EQ(list[1].FunctionParams.size(), 1);
    EXPECT_EQ(list[1].FunctionParams[0].ParamValue, QStringLiteral("2"));

    // In this mode no calls are listed, even for an expression that plainly holds one.
    calc.SetCalcType(ctSimple);
    EXPECT_FALSE(calc.ListFunctionParams(QStringLiteral("twice(1)"), QString(), QString(),
                                         QString(), false, false, list));
}

// The handler declares two parameters for sum, but the call passes one, because @Band is not
// written in the expression. page has only the hidden parameter and therefore needs no brackets.
// Amount is not among the external functions and gets no entry, which leaves two.
TEST(CalculatorList, HiddenParametersAreNotCounted)
{
    TWzCalculator calc;
    calc.SetExternalFunctions(QStringLiteral("sum,page,"));
    calc.SetOnGetFunctionParamCount(
        [](TWzCalculator *, const QString &name, qint32 &count, TFunctionParamDefs &defs) {
            TFunctionParamDef band;
            band.ParamName = QStringLiteral("@Band");
            TFunctionParamDef field;
            field.ParamName = QStringLiteral("Field");
            if (name == QLatin1String("sum")) {
                count = 2;
                defs = {band, field};
            } else {
                count = 1;
                defs = {band};
            }
        });
    TFunctionDescrs list;
    ASSERT_TRUE(calc.ListFunctionParams(QStringLiteral("sum(Amount) + page"), QString(),
                                        QString(), QString(), false, false, list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].FunctionParams.size(), 1);
    EXPECT_EQ(list[1].FunctionName, QStringLiteral("page"));
    EXPECT_EQ(list[1].BracketPositionInExpression, 0);
}

TEST(CalculatorParamCount, BuiltInCountsAndDefaults)
{
    TWzCalculator calc;
    TFunctionParamDefs defs;
    // An unknown name does not fail but counts as a function with one string parameter. Each call
    // replaces what defs held before, so the list is empty again after date.
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("nosuch"), defs), 1);
    ASSERT_EQ(defs.size(), 1);
    EXPECT_EQ(defs[0].ParamType, fptString);
    EXPECT_TRUE(defs[0].DefaultValue.isEmpty());
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("date"), defs), 0);
    EXPECT_TRUE(defs.isEmpty());
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("substr"), defs), 3);
    ASSERT_EQ(defs.size(), 3);
    EXPECT_EQ(defs[0].DefaultValue, QString());
    EXPECT_EQ(defs[1].DefaultValue, QStringLiteral("1"));
    EXPECT_EQ(defs[2].DefaultValue, QStringLiteral("1"));
    EXPECT_EQ(defs[1].ParamType, fptNumeric);
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("ordinal_number"), defs), 4);
    EXPECT_EQ(defs[2].DefaultValue, QStringLiteral("A"));
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("iif"), defs), 3);
    EXPECT_EQ(defs[0].ParamType, fptBoolean);
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("max"), defs), 2);
    // Names are case-sensitive by default, so SUBSTR is treated as unknown here and gets the count
    // of 1. With the setting off it is found and has 3.
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("SUBSTR"), defs), 1);
    calc.SetFunctionNamesCaseSensitive(false);
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("SUBSTR"), defs), 3);
    // An external name without a count handler takes no parameters.
    calc.SetExternalFunctions(QStringLiteral("substr,"));
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("substr"), defs), 0);
}

TEST(CalculatorHelpers, ExtractWrappedExpression)
{
    // The expression is returned without its outer spaces. If there is no call, or the function
    // name is empty, the text comes back unchanged, so a caller cannot tell from the result alone
    // whether something was unwrapped.
    const QString fn = QStringLiteral("vez_expr");
    EXPECT_EQ(ExtractWrappedExpression(QStringLiteral("vez_expr(1 + (2 * 3))"), fn),
              QStringLiteral("1 + (2 * 3)"));
    EXPECT_EQ(ExtractWrappedExpression(QStringLiteral("x VEZ_EXPR( a ) y"), fn), QStringLiteral("a"));
    EXPECT_EQ(ExtractWrappedExpression(QStringLiteral("vez_expr alone"), fn),
              QStringLiteral("vez_expr alone"));
    EXPECT_EQ(ExtractWrappedExpression(QStringLiteral("plain"), fn), QStringLiteral("plain"));
    EXPECT_EQ(ExtractWrappedExpression(QStringLiteral("vez_expr(1)"), QString()),
              QStringLiteral("vez_expr(1)"));
}

TEST(CalculatorHelpers, NumberTexts)
{
    // Without allowFloat the text must fit a signed 32-bit integer: 2147483647 passes and
    // 2147483648 does not. Surrounding spaces and the $ form for hexadecimal are accepted, but a
    // space between digits is not.
    struct {
        const char *text;
        bool allowFloat;
        bool expected;
    } rows[] = {
        {"12", false, true},         {" -12 ", false, true},    {"$1F", false, true},
        {"2147483647", false, true}, {"2147483648", false, false}, {"1.5", false, false},
        {"1.5", true, true},         {"-1e5", true, true},      {"1,5", true, false},
        {"abc", true, false},        {"", true, false},         {"1 2", true, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(IsNumberText(QString::fromUtf8(row.text), row.allowFloat), row.expected)
            << row.text << " float " << row.allowFloat;
}

TEST(CalculatorHelpers, NameInCommaList)
{
    // An entry counts only if a comma follows it, so "a" is not found in "b,a". The search must
    // also go on after a partial hit: in "xmax,max," the first max is the tail of another name,
    // and the second one matches.
    struct {
        const char *name;
        const char *list;
        bool caseSensitive;
        bool expected;
    } rows[] = {
        {"max", "xmax,max,", true, true}, {"ma", "max,", true, false},
        {"MAX", "max,", true, false},     {"MAX", "max,", false, true},
        {"a", "b,a", true, false},        {"x", "", true, false},
        {"b", "ab,cb,b,", true, true},    {"", "a,", true, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(NameInCommaList(QString::fromUtf8(row.name), QString::fromUtf8(row.list),
                                  row.caseSensitive),
                  row.expected)
            << row.name << " in " << row.list;
}

TEST(CalculatorHelpers, UnquotePascalString)
{
    // Outer quotes are removed only as a pair, so "'abc" and a single quote stay as they are.
    // Doubled quotes become one even when there are no outer quotes.
    struct {
        const char *in;
        const char *out;
    } rows[] = {
        {"'it''s'", "it's"}, {"'", "'"}, {"''", ""}, {"a''b", "a'b"}, {"'abc", "'abc"}, {"x", "x"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(UnquotePascalString(QString::fromUtf8(row.in)), QString::fromUtf8(row.out))
            << row.in;
}

} // namespace
} // namespace tabulix
