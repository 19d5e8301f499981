/*
 * Checks what the calculator returns for expression texts, errors included, since a failed
 * evaluation comes back as a message in the result text with kind 0. A large table of fixed cases
 * goes through runCases, while smaller tests change one condition, such as the calculation type,
 * case sensitivity or the list of external names, and evaluate again on the same calculator. The
 * last test generates chains of arithmetic from a fixed seed and compares all results with a
 * stored text. Output depends on the process-wide format settings, so tests that need a certain
 * separator install a guard before they evaluate.
 */
#include "CalculatorFixture.h"

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/TestSupport.h"

namespace tabulix {
namespace {

using test::CalculatorFixture;
using test::calcSettings;

using Case = test::CalcCase;

// Fields: Price 12.5, Qty 3, Name O'Brien, Born 2023-03-15 (day 45000),
// Stamp 45000.5, Clock 0.75, Nothing (null), Flag True. twice(x) = 2x,
// pair(a, b) = "a|b" from the parameter texts, typeof(x) = parameter type.
const Case cases[] = {
    // arithmetic and priorities
    {"1 + 2", "3", nullptr, vkFloat},
    {"1.5 * 2", "3", nullptr, vkFloat},
    {"7 div 2", "3", nullptr, vkFloat},
    {"1 / 4", "0.25", "0,25", vkFloat},
    {"2 + 3 * 4", "14", nullptr, vkFloat},
    {"(2 + 3) * 4", "20", nullptr, vkFloat},
    {"2 * 3 + 4", "10", nullptr, vkFloat},
    {"10 - 4 - 3", "3", nullptr, vkFloat},
    {"100 / 10 / 5", "2", nullptr, vkFloat},
    {"2 ^ 3 ^ 2", "512", nullptr, vkFloat},
    {"2 ^ 3 * 2", "16", nullptr, vkFloat},
    {"2 * 3 ^ 2", "18", nullptr, vkFloat},
    {"0.1 + 0.2", "0.3", "0,3", vkFloat},
    {"1 / 3", "0.333333333333333", "0,333333333333333", vkFloat},
    // every step rounds to the general form, as the values travel as text
    {"1 / 3 * 3", "0.999999999999999", "0,999999999999999", vkFloat},
    {"2.5e-3 * 2", "0.005", "0,005", vkFloat},
    {"1e3 + 1", "1001", nullptr, vkFloat},
    {"1e20 * 10", "1E21", nullptr, vkFloat},
    {"1.5e20 * 1", "1.5E20", "1,5E20", vkFloat},
    // signs
    {"-2 ^ 2", "-4", nullptr, vkFloat},
    {"2 * -5", "-10", nullptr, vkFloat},
    {"-5 + 1", "-4", nullptr, vkFloat},
    {"2 * - 5", "-10", nullptr, vkFloat},
    {"1 -5", "-4", nullptr, vkFloat},
    {"1-5", "-4", nullptr, vkFloat},
    {"(-5)", "-5", nullptr, vkInteger},
    {"-(2 + 3)", "-5", nullptr, vkFloat},
    {"3 - (-2)", "5", nullptr, vkFloat},
    {"+5", "5", nullptr, vkFloat},
    {"-1.50", "-1.5", "-1,5", vkFloat},
    {"5 -", "-5", nullptr, vkFloat},
    {"Price * -Qty", "CalcErr-00006: Two adjacent operators found: '*' and '-'.", nullptr, 0},
    {"- 'a'", "CalcErr-00003: Too few operands for '-' operator.", nullptr, 0},
    // mod and div round halves to even, then truncate
    {"10 mod 3", "1", nullptr, vkFloat},
    {"-7 mod 2", "-1", nullptr, vkFloat},
    {"(-7) mod 3", "-1", nullptr, vkFloat},
    {"(-7) div 2", "-3", nullptr, vkFloat},
    {"7.5 div 2", "4", nullptr, vkFloat},
    {"2.5 div 1", "2", nullptr, vkFloat},
    {"6.5 mod 4", "2", nullptr, vkFloat},
    {"5 mod 0", "Calculation error: Division by zero", nullptr, 0},
    {"1 / 0", "Calculation error: Floating point division by zero", nullptr, 0},
    {"0 / 0", "Calculation error: Invalid floating point operation", nullptr, 0},
    {"10 ^ 400", "Calculation error: Floating point overflow", nullptr, 0},
    {"0 ^ -1", "Calculation error: Floating point division by zero", nullptr, 0},
    // literals as written
    {"1.50", "1.50", "1,50", vkFloat},
    {"007", "007", nullptr, vkInteger},
    {"$1F", "$1F", nullptr, vkInteger},
    {"$1F + 1", "Calculation error: '$1F' is not a valid floating point value", nullptr, 0},
    {"true", "true", nullptr, vkBoolean},
    {"FALSE", "FALSE", nullptr, vkBoolean},
    {"foo", "foo", nullptr, vkIdentifier},
    {"foo + 1", "Calculation error: 'foo' is not a valid floating point value", nullptr, 0},
    {"", "", nullptr, vkString},
    {"   ", "", nullptr, vkString},
    {"()", "", nullptr, vkString},
    // Booleans
    {"2 + 3 = 5", "True", nullptr, vkBoolean},
    {"1 < 2 and 3 > 2", "True", nullptr, vkBoolean},
    {"not true", "False", nullptr, vkBoolean},
    {"not (1 > 2)", "True", nullptr, vkBoolean},
    {"not true = false", "True", nullptr, vkBoolean},
    {"true or false and false", "True", nullptr, vkBoolean},
    {"true xor true", "False", nullptr, vkBoolean},
    {"true xor false", "True", nullptr, vkBoolean},
    {"false or false", "False", nullptr, vkBoolean},
    {"TRUE and True", "True", nullptr, vkBoolean},
    {"true and (not false)", "True", nullptr, vkBoolean},
    {"a and not b", "CalcErr-00006: Two adjacent operators found: 'and' and 'not'.", nullptr, 0},
    {"not 1", "CalcErr-00002: Type mismatch in expression.", nullptr, 0},
    {"1 and true", "CalcErr-00002: Type mismatch in expression.", nullptr, 0},
    {"'true' and true", "CalcErr-00002: Type mismatch in expression.", nullptr, 0},
    // comparisons across kinds
    {"true = false", "False", nullptr, vkBoolean},
    {"false < true", "True", nullptr, vkBoolean},
    {"'b' >= 'a'", "True", nullptr, vkBoolean},
    {"'a' <= 'a'", "True", nullptr, vkBoolean},
    {"'a' <> 'A'", "True", nullptr, vkBoolean},
    {"'abc' < 'abd'", "True", nullptr, vkBoolean},
    {"1.0 = 1", "True", nullptr, vkBoolean},
    {"'1.0' = '1'", "False", nullptr, vkBoolean},
    {"2 > 1.5", "True", nullptr, vkBoolean},
    {"$1F = $1F", "True", nullptr, vkBoolean},
    {"1 = '1'", "CalcErr-00002: Type mismatch in expression.", nullptr, 0},
    {"true = 1", "CalcErr-00002: Type mismatch in expression.", nullptr, 0},
    // strings
    {"'a' + 'b'", "ab", nullptr, vkString},
    {"'it''s' + 'x'", "it'sx", nullptr, vkString},
    {"''", "", nullptr, vkString},
    {"'a''b'", "a'b", nullptr, vkString},
    {"'x'#8364", "x\u20ac", nullptr, vkWideString},
    {"'x'#8364 + 'y'", "x\u20acy", nullptr, vkString},
    {"'a' + 1", "Calculation error: ''a'' is not a valid floating point value", nullptr, 0},
    {"'5' * 2", "Calculation error: ''5'' is not a valid floating point value", nullptr, 0},
    // database null
    {"dbnull", "", nullptr, vkDbNull},
    {"dbnull + 1", "dbnull", nullptr, vkDbNull},
    {"1 * dbnull", "dbnull", nullptr, vkDbNull},
    {"Nothing", "", nullptr, vkDbNull},
    {"Nothing + 1", "dbnull", nullptr, vkDbNull},
    {"emptystr", "", nullptr, vkString},
    {"emptystr + 'x'", "x", nullptr, vkString},
    // fields through the callback
    {"Price * Qty", "37.5", "37,5", vkFloat},
    {"Price * Qty + 1", "38.5", "38,5", vkFloat},
    {"Price * Qty + Price", "50", nullptr, vkFloat},
    {"Price", "12.5", "12,5", vkFloat},
    {"Name", "O'Brien", nullptr, vkString},
    {"'Mr ' + Name", "Mr O'Brien", nullptr, vkString},
    {"Name = 'O''Brien'", "True", nullptr, vkBoolean},
    {"Flag", "True", nullptr, vkBoolean},
    {"not Flag", "False", nullptr, vkBoolean},
    {"Flag and 1 < 2", "True", nullptr, vkBoolean},
    // dates travel as day numbers
    {"Born", "2023-03-15", "15.03.2023", vkDate},
    {"Born + 1", "2023-03-16", "16.03.2023", vkDate},
    {"Born - 0.5", "2023-03-14", "14.03.2023", vkDate},
    {"1 + Born", "45001", nullptr, vkFloat},
    {"Stamp", "2023-03-15 12:00:00", "15.03.2023 12:00:00", vkDateTime},
    {"Stamp + 1", "2023-03-16 12:00:00", "16.03.2023 12:00:00", vkDateTime},
    {"Clock", "18:00:00", nullptr, vkTime},
    {"Born < Stamp", "True", nullptr, vkBoolean},
    {"Born = Stamp", "False", nullptr, vkBoolean},
    {"Born = Clock", "CalcErr-00002: Type mismatch in expression.", nullptr, 0},
    {"date + 1 > date", "True", nullptr, vkBoolean},
    // parameters: types, and the texts handlers receive
    {"typeof('a')", "0", nullptr, vkFloat},
    {"typeof('x'#8364)", "0", nullptr, vkFloat},
    {"typeof(1)", "1", nullptr, vkFloat},
    {"typeof(1.5)", "1", nullptr, vkFloat},
    {"typeof(true)", "2", nullptr, vkFloat},
    {"typeof(Born)", "3", nullptr, vkFloat},
    {"typeof(Clock)", "4", nullptr, vkFloat},
    {"typeof(Stamp)", "5", nullptr, vkFloat},
    {"typeof(foo)", "6", nullptr, vkFloat},
    {"typeof(Nothing)", "8", nullptr, vkFloat},
    {"pair('a', 1)", "'a'|1", nullptr, vkString},
    {"pair(Name, 2.50)", "'O''Brien'|2.50", nullptr, vkString},
    {"pair(1 + 1, Price * 2)", "2|25", nullptr, vkString},
    {"pair(1.0 / 4, 'x'#8364)", "0.25|x\u20ac", nullptr, vkString},
    // missing and surplus arguments: a call takes its parameter count
    {"twice(3)", "6", nullptr, vkFloat},
    {"twice(twice(2))", "8", nullptr, vkFloat},
    {"twice(1, 2)", "Calculation error", nullptr, 0},
    {"twice()", "CalcErr-00005: Too few parameters in 'twice' function.", nullptr, 0},
    {"1 + twice()", "2", nullptr, vkFloat},
    {"pair(1)", "CalcErr-00005: Too few parameters in 'pair' function.", nullptr, 0},
    {"5 * pair(1)", "CalcErr-00003: Too few operands for '*' operator.", nullptr, 0},
    {"iif(Price > 10, 'big', 'small')", "big", nullptr, vkString},
    {"iif(1 > 2, 'yes', 'no')", "no", nullptr, vkString},
    {"iif(true, 1.5, 2)", "1.5", "1,5", vkFloat},
    {"iif(false, 1, Name)", "O'Brien", nullptr, vkString},
    {"iif('x', 1, 2)", "CalcErr-00001: Type mismatch in 'iif' function.", nullptr, 0},
    // structure
    {"= 5", "CalcErr-00003: Too few operands for '=' operator.", nullptr, 0},
    {"5 *", "CalcErr-00003: Too few operands for '*' operator.", nullptr, 0},
    {"1 + * 2", "CalcErr-00006: Two adjacent operators found: '+' and '*'.", nullptr, 0},
    {"(1 + 2", "Calculation error", nullptr, 0},
    // a call left open never takes its "(" as an argument
    {"pair(1", "CalcErr-00023: Parentheses not balanced.", nullptr, 0},
    {"max(max(1", "CalcErr-00023: Parentheses not balanced.", nullptr, 0},
    {"twice((1 + 2)", "CalcErr-00023: Parentheses not balanced.", nullptr, 0},
    // a sign before a name beginning with "e" is a sign, not a number
    {"-exp(0)", "-1", nullptr, vkFloat},
    {"2-exp(0) * 3", "-1", nullptr, vkFloat},
    {"4 * (-exp(1 - 1))", "-4", nullptr, vkFloat},
    {"-abs(3)", "-3", nullptr, vkFloat},
    {"1e1 - 1", "9", nullptr, vkFloat},
    {"1 + 2)", "CalcErr-00007: Syntax error in '1 + 2)' expression.", nullptr, 0},
    {", 1", "CalcErr-00007: Syntax error in ', 1' expression.", nullptr, 0},
    {"1 2", "Calculation error", nullptr, 0},
    {"1 MOD 2", "Calculation error", nullptr, 0},
    {"boom", "Calculation error: 'x' is not a valid date", nullptr, 0},
};

// Each row is evaluated four times on one calculator: twice with the dot settings, then twice with
// the comma settings. A cached form that had kept formatted text from the first round would show
// up in the second, where 1 / 4 must change from 0.25 to 0,25.
TEST_F(CalculatorFixture, ExpressionTableUnderBothDecimalSeparators)
{
    // Some rows pin rules that are easy to break. Powers group from the right, so 2 ^ 3 ^ 2 is 2 ^
    // 9 = 512 and not 8 ^ 2 = 64. Operands of div are rounded first, so 7.5 div 2 is 8 / 2 = 4,
    // while 2.5 div 1 is 2 / 1 = 2. The left operand decides whether a sum stays a date: Born + 1
    // is a date, but 1 + Born is the plain number 45001.
    runCases(cases, std::size(cases), 2);
}

TEST_F(CalculatorFixture, EvaluationLeavesProcessSettingsAlone)
{
    // The user's separator is a comma here, yet the expression below is written with dots, since
    // expression syntax does not follow the user's settings.
    ScopedFormatSettings guard(calcSettings(true));
    // The sum is 2.5 + 12.5 = 15, a whole number, so this check does not depend on how decimals
    // are printed.
    EXPECT_EQ(eval(QStringLiteral("twice(1.25) + Price")).text, QStringLiteral("15"));
    // The handler ran in the middle of the evaluation and must have found the user's comma there.
    // Switching the process defaults to a dot for the duration of Parse would fail here, even if
    // they were restored at the end.
    EXPECT_EQ(seenSeparator, QChar(u','));
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, QChar(u','));
}

TEST_F(CalculatorFixture, SimpleModeReturnsTextUnchanged)
{
    calc.SetCalcType(ctSimple);
    // Partial evaluation is requested and the text holds a marked part, but simple mode must win
    // over both: nothing is computed and the markers stay.
    const auto r = eval(QStringLiteral("1 + <<<2>>>"), true);
    EXPECT_EQ(r.text, QStringLiteral("1 + <<<2>>>"));
    // No value was computed, so the kind is 0 although this is not an error.
    EXPECT_EQ(r.kind, 0);
    // The same must hold without the partial flag; a calculator that ignored the mode would return
    // 3.
    EXPECT_EQ(eval(QStringLiteral("1 + 2")).text, QStringLiteral("1 + 2"));
}

// An expression longer than any line buffer still evaluates: an empty
// result here would look like success.
TEST_F(CalculatorFixture, LongExpressionsEvaluate)
{
    QString sum = QStringLiteral("0");
    // Each turn adds four characters, so the final text has 1 + 4 * 5000 = 20001 of them and 5000
    // operators to work through.
    for (int i = 0; i < 5000; ++i)
        sum += QStringLiteral(" + 1");
    EXPECT_EQ(eval(sum).text, QStringLiteral("5000"));
    // This time the length lies in a single token instead of in many. The two quotes delimit the
    // literal and are not counted, hence 30000.
    const QString literal = QStringLiteral("length('") + QString(30000, u'x') + QStringLiteral("')");
    EXPECT_EQ(eval(literal).text, QStringLiteral("30000"));
}

// Runs the same spellings with and without case sensitivity. Operators, built-in functions,
// constants and external fields are each covered, because a wrongly cased name fails in different
// ways: some rows give the bare error, while names taken for plain identifiers are reported as
// invalid numbers.
TEST_F(CalculatorFixture, NamesWithoutCase)
{
    struct {
        const char *expr;
        const char *insensitive;
        const char *sensitive;
    } rows[] = {
        {"1 MOD 2", "1", "Calculation error"},
        {"7 DIV 2", "3", "Calculation error"},
        {"NOT true", "False", "Calculation error"},
        {"price * QTY", "37.5", "Calculation error: 'price' is not a valid floating point value"},
        {"Iif(TRUE, 'a', 'b')", "a", "Calculation error"},
        {"EMPTYSTR + 'x'", "x", "Calculation error: 'EMPTYSTR' is not a valid floating point value"},
    };
    // Both rounds use the same calculator and the same texts, so a form cached while case was
    // ignored must not be reused once case matters.
    for (bool cs : {false, true}) {
        // The option is set in both rounds, so the test does not lean on the default.
        calc.SetFunctionNamesCaseSensitive(cs);
        for (const auto &row : rows)
            EXPECT_EQ(eval(QString::fromUtf8(row.expr)).text,
                      QString::fromUtf8(cs ? row.sensitive : row.insensitive))
                << row.expr << " case sensitive " << cs;
    }
}

// The expression text must be identical before and after the change, otherwise the second
// evaluation could not meet the form cached by the first.
TEST_F(CalculatorFixture, ChangingExternalFunctionsReclassifiesCachedText)
{
    // Qty is still external and gives 3, so the result is 3 + 1 = 4.
    EXPECT_EQ(eval(QStringLiteral("Qty + 1")).text, QStringLiteral("4"));
    // With Qty gone from the list it is an ordinary identifier, and must fail in the same way as
    // foo + 1 does in the table.
    calc.SetExternalFunctions(QStringLiteral("Price,"));
    EXPECT_EQ(eval(QStringLiteral("Qty + 1")).text,
              QStringLiteral("Calculation error: 'Qty' is not a valid floating point value"));
}

TEST_F(CalculatorFixture, ParameterCountIsAskedAtEveryCall)
{
    // The handler decides; a report may register functions between passes.
    eval(QStringLiteral("twice(1) + twice(2)"));
    // Repeats the text so that a cached form is available; the count still has to be asked for
    // again, and may not be stored with that form.
    eval(QStringLiteral("twice(1) + twice(2)"));
    // Two calls to twice in each of two evaluations make four questions. A count remembered per
    // name would give 1, and one remembered per expression would give 2.
    EXPECT_EQ(countCalls, 4);
}

// Handlers may report errors in the calculator's own numbered format. Such a message becomes the
// whole result as it stands, while other text gets the general error prefix.
TEST_F(CalculatorFixture, OutsideHandlerMessagesPassUnchanged)
{
    // Entries pair by index with texts below, so both arrays must keep the same order and length;
    // the loop takes its bound from this one.
    const TCalcErr codes[] = {ceInvalidGroupLevel,   ceBlankFieldName,     ceUnknownError,
                              ceNotParameterized,    ceUnknownField,       ceUnknownImageType,
                              ceInvalidImageWidth,   ceInvalidImageHeight, ceUnknownLoopType,
                              ceInvalidLoopStart,    ceInvalidLoopEnd,     ceFunctionNotSupported};
    const char *const texts[] = {
        "CalcErr-00008: Invalid group level in 'sum' function.",
        "CalcErr-00009: Field or parameter name cannot be blank.",
        "CalcErr-00010: Unknown error.",
        "CalcErr-00011: Dataset is not parameterized.",
        "CalcErr-00012: Unknown field 'sum'.",
        "CalcErr-00013: Unknown image type 'sum'.",
        "CalcErr-00014: Invalid image width 'sum'.",
        "CalcErr-00015: Invalid image height 'sum'.",
        "CalcErr-00016: Unknown loop type.",
        "CalcErr-00017: Loop start index is invalid.",
        "CalcErr-00018: Loop end index is invalid.",
        "CalcErr-00019: Function 'sum' is not supported. Please refer to documentation.",
    };
    for (size_t i = 0; i < std::size(codes); ++i) {
        // The same argument is given for every code. Messages without a place for it, such as the
        // one for a blank field name, simply leave it out.
        failMessage = CalcErrMessage(codes[i], QStringLiteral("sum"));
        EXPECT_EQ(failMessage, QString::fromLatin1(texts[i]));
        // The failing call sits inside a sum to show that the message replaces the whole result,
        // with nothing left of the 1 and no prefix added.
        EXPECT_EQ(eval(QStringLiteral("1 + fail(2)")).text, failMessage);
    }
    // This text has no CalcErr number, so it counts as a foreign message and is prefixed.
    failMessage = QStringLiteral("disk not ready");
    EXPECT_EQ(eval(QStringLiteral("fail(1)")).text,
              QStringLiteral("Calculation error: disk not ready"));
}

// Uses plain TEST because the message function needs no calculator.
TEST(CalculatorMessages, PlacesAreFilledLiterally)
{
    // The first argument looks like the second place. Filling the places one after the other would
    // replace it as well and give 'x' and 'x'.
    EXPECT_EQ(CalcErrMessage(ceAdjacentOperators, QStringLiteral("%2"), QStringLiteral("x")),
              QStringLiteral("CalcErr-00006: Two adjacent operators found: '%2' and 'x'."));
    // An argument that contains its own place marker must also come out as written, not be
    // expanded again.
    EXPECT_EQ(CalcErrMessage(ceUnknownIdentifier, QStringLiteral("a%1b")),
              QStringLiteral("CalcErr-00020: Unknown identifier 'a%1b'."));
}

TEST_F(CalculatorFixture, NoParameterFunctionsGiveTodaysValues)
{
    // With these settings a date prints year first with dashes, which is the pattern the
    // comparison below spells out.
    ScopedFormatSettings guard(calcSettings(false));
    // The day is read before and after the evaluation, and either is accepted, so the test does
    // not fail when midnight passes in between.
    const TDateTime before = Date();
    const auto r = eval(QStringLiteral("date"));
    EXPECT_EQ(r.kind, vkDate);
    const TDateTime after = Date();
    EXPECT_TRUE(r.text == FormatDateTime(QStringLiteral("yyyy-mm-dd"), before)
                || r.text == FormatDateTime(QStringLiteral("yyyy-mm-dd"), after));
    // A date is the midnight that starts its day, so the current moment cannot lie before it.
    EXPECT_EQ(eval(QStringLiteral("date_time >= date")).text, QStringLiteral("True"));
    // The time changes from one moment to the next, so only its kind can be compared.
    EXPECT_EQ(eval(QStringLiteral("time")).kind, vkTime);
}

} // namespace
} // namespace tabulix

namespace tabulix {
namespace {

// Chains of arithmetic over decimals that every step rounds through the
// general form: the texts stay exactly those of the goldens, under both
// decimal separators.
TEST_F(CalculatorFixture, ArithmeticChainsKeepTheirTexts)
{
    // The list mixes ordinary decimals with extremes: 1e300 * 1e300 overflows, 5e-324 is the
    // smallest positive double, and 0 leads to divisions by zero. Error texts are part of the
    // expected output too. Operands are picked by index, so adding, removing or moving one changes
    // the generated expressions and calls for a new golden text.
    const char *const operands[] = {"0.1",        "0.2", "0.3",   "1.1",  "2.5e-3",  "1e15",
                                    "123456.789", "7",   "3",     "1e-7", "9.99",    "1e300",
                                    "5e-324",     "0",   "Price", "Qty",  "(1 / 3)", "1e16"};
    const char *const operators[] = {" + ", " - ", " * ", " / "};
    quint32 seed = 12345;
    // A linear congruential generator written out here, so that the sequence is the same on every
    // platform. The multiplication relies on unsigned wrap-around at 32 bits. Starting from 12345
    // the first state is 3554416254; shifted right by 16 that is 54236, and 54236 % 18 = 2 picks
    // "0.3" as the first operand.
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. The result lies in 0 to n - 1, so n must not be 0.
        return (seed >> 16) % n;
    };
    QString lines;
    for (const bool comma : {false, true}) {
        ScopedFormatSettings guard(test::calcSettings(comma));
        // Starting over gives the comma round the same 1500 expressions as the dot round, so the
        // two halves of the output differ only through the settings.
        seed = 12345;
        for (int i = 0; i < 1500; ++i) {
            QString expr = QLatin1String(operands[next(std::size(operands))]);
            // One to four operators, which makes chains of two to five operands.
            const int steps = 1 + int(next(4));
            for (int k = 0; k < steps; ++k)
                expr += QLatin1String(operators[next(std::size(operators))])
                        + QLatin1String(operands[next(std::size(operands))]);
            const auto result = eval(expr);
            // One line per expression: its text, the result and the kind, separated by tabs. The
            // kind is included so that a change of type shows even when the text stays the same.
            lines += expr + QLatin1Char('\t') + result.text + QLatin1Char('\t') + QString::number(result.kind)
                     + QLatin1Char('\n');
        }
    }
    // Both rounds are compared in one go, 3000 lines with the dot half first, so the order of the
    // outer loop is part of the golden text.
    const QString golden = test::goldenText(QStringLiteral("expressions/arithmetic-chains.txt"), lines);
    // Only the first difference is printed, which keeps a failure readable. An empty string means
    // that the texts agree.
    EXPECT_TRUE(test::firstDifferingLine(lines, golden).isEmpty()) << test::s(test::firstDifferingLine(lines, golden));
}

} // namespace
} // namespace tabulix
