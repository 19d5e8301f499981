/*
 * Feeds expressions to the calculator and checks the text and kind that the built-in functions
 * give back, errors included. Most tests are tables handed to runCases: a row holds the
 * expression, the result with the "." settings, the one with the "," settings where the row spells
 * it out, and the kind, which is 0 where an error is expected. Tests that change the calculator's
 * state between expressions drive calc and eval directly. The closing tests tie names, parameter
 * definitions and implementations together.
 */
#include "CalculatorFixture.h"

#include "wzcommon/expressions/wzCalcFunctions.h"

#include <QStringList>

namespace tabulix {
namespace {

using test::CalculatorFixture;
using test::calcSettings;

using Case = test::CalcCase;

// Fields of the fixture: Price 12.5, Qty 3, Name O'Brien, Born 2023-03-15
// (day 45000), Stamp 45000.5, Clock 0.75, Nothing (null), Flag True.
// The "." settings write dates yyyy-mm-dd, the "," settings dd.mm.yyyy.
using Functions = CalculatorFixture;

// std::size takes the array itself and does not compile for a pointer, so the row count cannot
// drift from the table.
#define RUN_TABLE(table) runCases(table, std::size(table))

// Expected for arguments outside a function's domain, such as sqrt(-1), and for numbers too large
// for it, such as round(1e19).
const char *const Invalid = "Calculation error: Invalid floating point operation";

// Results are vkFloat whatever goes in: Born is compared as its day number, so max(Born, 1) is
// 45000 and no longer a date. A string is refused even if it looks like a number, and the message
// shows it with its own quotes, hence the doubled apostrophes around 5. A null is reported as
// empty text.
TEST_F(Functions, FunctionsMinMaxPower)
{
    // power fails in three distinct ways: -8 to the power 0.5 has no real result, 0 to the power
    // -1 divides by zero, and 10 to the power 400 exceeds the largest double, about 1.8E308.
    const Case cases[] = {
        {"max(1, 2)", "2", nullptr, vkFloat},
        {"max(2.5, 1)", "2.5", "2,5", vkFloat},
        {"min(3, -1)", "-1", nullptr, vkFloat},
        {"min(2, 2)", "2", nullptr, vkFloat},
        {"max(Born, 1)", "45000", nullptr, vkFloat},
        {"max(Qty, Price) + 1", "13.5", "13,5", vkFloat},
        {"max('5', 1)", "Calculation error: ''5'' is not a valid floating point value", nullptr, 0},
        {"max(Nothing, 1)", "Calculation error: '' is not a valid floating point value", nullptr, 0},
        {"max(1)", "CalcErr-00005: Too few parameters in 'max' function.", nullptr, 0},
        {"power(2, 10)", "1024", nullptr, vkFloat},
        {"power(2, -1)", "0.5", "0,5", vkFloat},
        {"power(-8, 0.5)", Invalid, nullptr, 0},
        {"power(0, -1)", "Calculation error: Floating point division by zero", nullptr, 0},
        {"power(10, 400)", "Calculation error: Floating point overflow", nullptr, 0},
    };
    RUN_TABLE(cases);
}

TEST_F(Functions, FunctionsOfOneNumber)
{
    // Size limits differ too: 3e10 does not fit 32 bits and fails in ceil, 1e19 does not fit a
    // signed 64-bit integer and fails in round, but int(1e20) passes. ln(0) counts as a division
    // by zero and ln(-1) as an invalid operation. atan(1) * 4 shows a result written with 15
    // significant digits.
    const Case cases[] = {
        {"ceil(2.1)", "3", nullptr, vkFloat},
        {"ceil(-2.1)", "-2", nullptr, vkFloat},
        {"ceil(3e10)", Invalid, nullptr, 0},
        {"int(-2.7)", "-2", nullptr, vkFloat},
        {"int(2.7)", "2", nullptr, vkFloat},
        {"int(1e20)", "1E20", nullptr, vkFloat},
        {"abs(-3.5)", "3.5", "3,5", vkFloat},
        {"frac(-2.75)", "-0.75", "-0,75", vkFloat},
        {"sqrt(16)", "4", nullptr, vkFloat},
        {"sqrt(-1)", Invalid, nullptr, 0},
        {"round(2.5)", "2", nullptr, vkFloat},
        {"round(3.5)", "4", nullptr, vkFloat},
        {"round(-2.5)", "-2", nullptr, vkFloat},
        {"round(2.51)", "3", nullptr, vkFloat},
        {"round(1e19)", Invalid, nullptr, 0},
        {"exp(0)", "1", nullptr, vkFloat},
        {"exp(1000)", "Calculation error: Floating point overflow", nullptr, 0},
        {"ln(1)", "0", nullptr, vkFloat},
        {"ln(0)", "Calculation error: Floating point division by zero", nullptr, 0},
        {"ln(-1)", Invalid, nullptr, 0},
        {"cos(0)", "1", nullptr, vkFloat},
        {"sin(0)", "0", nullptr, vkFloat},
        {"tan(0)", "0", nullptr, vkFloat},
        {"atan(1) * 4", "3.14159265358979", "3,14159265358979", vkFloat},
        // Only numbers: strings, Booleans, dates and nulls are refused.
        {"ceil('2')", "CalcErr-00001: Type mismatch in 'ceil' function.", nullptr, 0},
        {"abs(true)", "CalcErr-00001: Type mismatch in 'abs' function.", nullptr, 0},
        {"round(Born)", "CalcErr-00001: Type mismatch in 'round' function.", nullptr, 0},
        {"sqrt(Nothing)", "CalcErr-00001: Type mismatch in 'sqrt' function.", nullptr, 0},
        {"sin()", "CalcErr-00005: Too few parameters in 'sin' function.", nullptr, 0},
    };
    RUN_TABLE(cases);
}

// format_float takes a tie away from zero, unlike round: 0.125 gives 0.13 and 12.5 gives 13. The
// pattern after the semicolon serves negative numbers and replaces the minus sign, so -5 becomes
// (5.0).
TEST_F(Functions, FunctionsFormatFloatAndConversions)
{
    // to_number reads "." in a string even with the "," settings, and fails on a null, where
    // to_string gives empty text. to_string leaves out a part the value lacks: Born has no time,
    // and Clock, 0.75 of a day, is 18:00:00 alone. rgb keeps the low 8 bits of a number, so 256
    // becomes 00 and -1 becomes FF, but it refuses 1.5.
    const Case cases[] = {
        // "." is the decimal point; the thousands separator is the user's, or ","
        // where the user's is "." too.
        {"format_float(1234.5, '#,##0.00')", "1,234.50", "1,234.50", vkString},
        {"format_float(0.125, '0.00')", "0.13", nullptr, vkString},
        {"format_float(-5, '0.0;(0.0)')", "(5.0)", nullptr, vkString},
        {"format_float(Price, '0')", "13", nullptr, vkString},
        {"format_float('1', '0')", "CalcErr-00001: Type mismatch in 'format_float' function.",
         nullptr, 0},
        {"format_float(1, 2)", "CalcErr-00001: Type mismatch in 'format_float' function.",
         nullptr, 0},
        {"to_number('12.5') + 1", "13.5", "13,5", vkFloat},
        {"to_number(true)", "1", nullptr, vkFloat},
        {"to_number(Flag)", "1", nullptr, vkFloat},
        {"to_number(false)", "0", nullptr, vkFloat},
        {"to_number(1.5)", "1.5", "1,5", vkFloat},
        {"to_number(Born)", "45000", nullptr, vkFloat},
        {"to_number('12,5')", "Calculation error: '12,5' is not a valid floating point value",
         nullptr, 0},
        {"to_number(Nothing)", "Calculation error: '' is not a valid floating point value",
         nullptr, 0},
        {"to_string('x')", "x", nullptr, vkString},
        {"to_string(1.5)", "1.5", nullptr, vkString},
        {"to_string(Born)", "2023-03-15", "15.03.2023", vkString},
        {"to_string(Clock)", "18:00:00", nullptr, vkString},
        {"to_string(Stamp)", "2023-03-15 12:00:00", "15.03.2023 12:00:00", vkString},
        {"to_string(Flag)", "True", nullptr, vkString},
        {"to_string(Nothing)", "", nullptr, vkString},
        {"rgb(255, 128, 0)", "#FF8000", nullptr, vkString},
        {"rgb(256, -1, 15)", "#00FF0F", nullptr, vkString},
        {"rgb(1.5, 0, 0)", "Calculation error: '1.5' is not a valid integer value", nullptr, 0},
        {"rgb('1', 0, 0)", "CalcErr-00001: Type mismatch in 'rgb' function.", nullptr, 0},
        {"iif(1 > 2, 'yes', 'no')", "no", nullptr, vkString},
        {"iif('x', 1, 2)", "CalcErr-00001: Type mismatch in 'iif' function.", nullptr, 0},
    };
    RUN_TABLE(cases);
}

// Dates are day counts with the time as the fraction, so Stamp (45000.5) less Born (45000) is 0.5,
// and adding 0.25 gives 06:00:00. The second argument of date_time_diff is subtracted from the
// first, so swapping them changes the sign. compare_date_time accepts the plain number 45000 as a
// date; format_date_time refuses it.
TEST_F(Functions, FunctionsOfDates)
{
    // In these patterns mm is the month and nn the minutes, and a slash becomes the date separator
    // of the settings, "-" or ".". am/pm switches hh to twelve hours, so 0.75 reads 06:00 pm. The
    // last row depends on the clock, so it checks no more than that less than a day has passed
    // since midnight.
    const Case cases[] = {
        {"format_date_time(Born, 'yyyy-mm-dd')", "2023-03-15", nullptr, vkString},
        {"format_date_time(Stamp, 'dd/mm/yyyy hh:nn')", "15-03-2023 12:00", "15.03.2023 12:00",
         vkString},
        {"format_date_time(Clock, 'hh:nn am/pm')", "06:00 pm", nullptr, vkString},
        {"format_date_time(Born + 1, 'dddd d mmmm')", "Thursday 16 March", nullptr, vkString},
        {"format_date_time(45000, 'yyyy')",
         "CalcErr-00001: Type mismatch in 'format_date_time' function.", nullptr, 0},
        {"format_date_time(Born, 1)",
         "CalcErr-00001: Type mismatch in 'format_date_time' function.", nullptr, 0},
        {"compare_date_time(Stamp, Born)", "1", nullptr, vkFloat},
        {"compare_date_time(Born, Born)", "0", nullptr, vkFloat},
        {"compare_date_time(Born, Stamp)", "-1", nullptr, vkFloat},
        {"compare_date_time(Born, 45000)", "0", nullptr, vkFloat},
        // A value of unknown kind is read as a date typed by the user.
        {"compare_date_time(x, Born)", "Calculation error: 'x' is not a valid date", nullptr, 0},
        {"date_time_diff(Born, y)", "Calculation error: 'y' is not a valid date", nullptr, 0},
        {"date_time_diff(Stamp, Born)", "0.5", "0,5", vkFloat},
        {"date_time_diff(Born, Stamp)", "-0.5", "-0,5", vkFloat},
        {"add_date_time(Born, 1)", "2023-03-16", "16.03.2023", vkDateTime},
        {"add_date_time(Born, 0.25)", "2023-03-15 06:00:00", "15.03.2023 06:00:00", vkDateTime},
        {"add_date_time(Born, 'x')", "Calculation error: ''x'' is not a valid floating point value",
         nullptr, 0},
        {"date_time_diff(date_time, date) < 1", "True", nullptr, vkBoolean},
    };
    RUN_TABLE(cases);
}

// Positions count from 1, and 0 means not found, also for an empty search text. substr_count goes
// on after the end of a match, so 'aaaa' holds 'aa' twice, not three times. Lengths count
// characters: é is two UTF-8 bytes in the source but adds one. string_replace minds case, so
// 'aXbxc' loses its small x and keeps the capital.
TEST_F(Functions, FunctionsOfStrings)
{
    // char keeps the low 16 bits: 65601 is 65536 + 65 and gives A, like 65. substr treats start 0
    // as 1, stops at the end of the text, and gives empty text for a start past the end or a
    // negative count. A fraction such as 1.5 is an error in both.
    const Case cases[] = {
        {"pos('c', 'abcabc')", "3", nullptr, vkFloat},
        {"pos('x', 'abc')", "0", nullptr, vkFloat},
        {"pos('', 'abc')", "0", nullptr, vkFloat},
        {"pos(1, 'a')", "CalcErr-00001: Type mismatch in 'pos' function.", nullptr, 0},
        {"substr_count('abcabc', 'c')", "2", nullptr, vkFloat},
        {"substr_count('aaaa', 'aa')", "2", nullptr, vkFloat},
        {"concat('a', 'b')", "ab", nullptr, vkString},
        {"concat(Name, '!')", "O'Brien!", nullptr, vkString},
        {"concat('a', 1)", "CalcErr-00001: Type mismatch in 'concat' function.", nullptr, 0},
        {"unquote('it''s')", "it's", nullptr, vkString},
        {"unquote('''x''')", "'x'", nullptr, vkString},
        {"unquote('caf\xc3\xa9')", "caf\xc3\xa9", nullptr, vkString},
        {"unquote(1)", "CalcErr-00001: Type mismatch in 'unquote' function.", nullptr, 0},
        {"length('abc')", "3", nullptr, vkFloat},
        {"length(emptystr)", "0", nullptr, vkFloat},
        {"length('caf\xc3\xa9')", "4", nullptr, vkFloat},
        {"length(Nothing)", "CalcErr-00001: Type mismatch in 'length' function.", nullptr, 0},
        {"'[' + trim('  a b  ') + ']'", "[a b]", nullptr, vkString},
        {"'[' + trim_left('  a b  ') + ']'", "[a b  ]", nullptr, vkString},
        {"'[' + trim_right('  a b  ') + ']'", "[  a b]", nullptr, vkString},
        {"remove_digits('a1b22')", "ab", nullptr, vkString},
        {"digits_only('a1b22')", "122", nullptr, vkString},
        {"upper('abc\xc3\xa9')", "ABC\xc3\x89", nullptr, vkString},
        {"lower('ABC')", "abc", nullptr, vkString},
        {"capitalize('hello world')", "Hello World", nullptr, vkString},
        {"pretty('hELLO wORLD')", "Hello world", nullptr, vkString},
        {"pretty(emptystr)", "", nullptr, vkString},
        {"upper(1)", "CalcErr-00001: Type mismatch in 'upper' function.", nullptr, 0},
        {"trim(Flag)", "CalcErr-00001: Type mismatch in 'trim' function.", nullptr, 0},
        {"char(65)", "A", nullptr, vkString},
        {"char(65601)", "A", nullptr, vkString},
        {"char(1.5)", "Calculation error: '1.5' is not a valid integer value", nullptr, 0},
        {"char('A')", "CalcErr-00001: Type mismatch in 'char' function.", nullptr, 0},
        {"substr('abcdef', 2, 3)", "bcd", nullptr, vkString},
        {"substr('abc', 2, 10)", "bc", nullptr, vkString},
        {"substr('abc', 0, 2)", "ab", nullptr, vkString},
        {"substr('abc', 5, 1)", "", nullptr, vkString},
        {"substr('abc', 2, -1)", "", nullptr, vkString},
        {"substr('abc', 1.5, 1)", "Calculation error: '1.5' is not a valid integer value",
         nullptr, 0},
        {"substr(1, 1, 1)", "CalcErr-00001: Type mismatch in 'substr' function.", nullptr, 0},
        {"substr('abc', 1)", "CalcErr-00005: Too few parameters in 'substr' function.", nullptr,
         0},
        {"string_replace('aXbXc', 'X', '-')", "a-b-c", nullptr, vkString},
        {"string_replace('aXbxc', 'x', '')", "aXbc", nullptr, vkString},
        {"string_replace('abc', '', 'z')", "abc", nullptr, vkString},
        {"string_replace('abc', 'b', 1)",
         "CalcErr-00001: Type mismatch in 'string_replace' function.", nullptr, 0},
        {"lpad('7', 3, '0')", "007", nullptr, vkString},
        {"rpad('abcdef', 3, '*')", "abc", nullptr, vkString},
        {"lpad('a', 3, '')", "  a", nullptr, vkString},
        {"rpad('a', 3, 'xy')", "axx", nullptr, vkString},
        {"lpad('abc', -1, '0')", "", nullptr, vkString},
        {"lpad(7, 3, '0')", "CalcErr-00001: Type mismatch in 'lpad' function.", nullptr, 0},
        // one expression cannot ask for gigabytes of padding
        {"lpad('', 2000000000, '')",
         "CalcErr-00024: Function 'lpad' cannot build a text of 2000000000 characters: at most 16777216 are allowed.",
         nullptr, 0},
        {"rpad('x', 16777217, '-')",
         "CalcErr-00024: Function 'rpad' cannot build a text of 16777217 characters: at most 16777216 are allowed.",
         nullptr, 0},
        {"extract_file_name('/a/b/c.txt')", "c.txt", nullptr, vkString},
        {"extract_file_ext('/a/b/c.tar.gz')", ".gz", nullptr, vkString},
        {"extract_file_ext('/a.b/c')", "", nullptr, vkString},
        {"extract_file_ext('.profile')", ".profile", nullptr, vkString},
        {"extract_file_dir('/a/b/c.txt')", "/a/b", nullptr, vkString},
        {"extract_file_dir('/c.txt')", "/", nullptr, vkString},
        {"extract_file_dir('c.txt')", "", nullptr, vkString},
        {"extract_file_path('/a/b/c.txt')", "/a/b/", nullptr, vkString},
        {"extract_file_path('c.txt')", "", nullptr, vkString},
        {"extract_file_name(1)", "CalcErr-00001: Type mismatch in 'extract_file_name' function.",
         nullptr, 0},
    };
    // In the padding rows the width also cuts: rpad leaves abc of 'abcdef'. An empty pad text
    // means spaces, and a longer one gives just its first character, so 'xy' fills with x. The
    // limit is 2^24, and 16777217 is the first width beyond it. extract_file_dir drops the final
    // slash except for the root, while extract_file_path keeps it. An extension starts at the last
    // dot of the last path part, so '/a.b/c' has none.
    RUN_TABLE(cases);
}

// Built-in functions take a string as its value, not as its quoted text: an
// apostrophe, an empty string or a text that looks like a number or a
// literal reaches them, and comes back, as it is; a string where a number
// belongs still fails with its quoted text.
TEST_F(Functions, StringsReachFunctionsAsTheirValues)
{
    // Two apostrophes inside a literal are one in the value. The first row turns the single
    // apostrophe of it's into two, so its result really holds both. '''12''' is four characters,
    // of which substr takes the second and third. The last two rows keep an empty string apart
    // from a null: it is a type mismatch, whereas a null number gives empty text.
    const Case cases[] = {
        {"string_replace('it''s', '''', '''''')", "it''s", nullptr, vkString},
        {"concat('''', concat('', ''''))", "''", nullptr, vkString},
        {"length('''''') + length(emptystr)", "2", nullptr, vkFloat},
        {"upper(iif(true, 'o''k', ''))", "O'K", nullptr, vkString},
        {"iif(false, 1, '''x''')", "'x'", nullptr, vkString},
        {"parse('''a'' + ''b''')", "ab", nullptr, vkString},
        {"pos('''', 'a''b')", "2", nullptr, vkFloat},
        {"substr('''12''', 2, 2)", "12", nullptr, vkString},
        {"trim(' '' ') + '|'", "'|", nullptr, vkString},
        {"power('2', 2)", "Calculation error: ''2'' is not a valid floating point value", nullptr, 0},
        {"min(1, 'it''s')", "Calculation error: ''it''s'' is not a valid floating point value", nullptr, 0},
        {"number_to_words(emptystr, 'en-US', '')",
         "CalcErr-00001: Type mismatch in 'number_to_words' function.", nullptr, 0},
        {"ordinal_number('', 'en-US', 'A', 'M')",
         "CalcErr-00001: Type mismatch in 'ordinal_number' function.", nullptr, 0},
    };
    RUN_TABLE(cases);
}

// The language code ignores case, and the unknown 'xx' falls back to English. ProcessSubunits=true
// spells the subunits out: 12.5 ends in "fifty cents" with it and in "50 cents" without.
TEST_F(Functions, FunctionsOfNumberWords)
{
    // The case letter may be small and have spaces around it, so ' b ' gives 5-го; empty case and
    // gender still give 1-й. ordinal_number fails on 2.5 instead of rounding it. For 3,
    // quantitative_numeral adds an ending with 'F', returns the bare number with 'a', and gives
    // empty text for English.
    const Case cases[] = {
        {"number_to_words(12.5, 'en-US', 'CurrencyCode=usd')", "twelve dollars 50 cents",
         nullptr, vkString},
        {"number_to_words(Price, 'xx', 'CurrencyCode=eur|ProcessSubunits=true')",
         "twelve euros fifty cents", nullptr, vkString},
        {"number_to_words(21, 'UK-ua', '')", "двадцять одна", nullptr, vkString},
        {"number_to_words(1.25, 'uk-UA', 'Type=fraction')", "одна ціла 25 сотих", nullptr,
         vkString},
        {"number_to_words(Nothing, 'en-US', '')", "", nullptr, vkString},
        {"number_to_words('5', 'en-US', '')",
         "CalcErr-00001: Type mismatch in 'number_to_words' function.", nullptr, 0},
        {"number_to_words(1, 'en-US', 'SubunitsDimension=x')",
         "Calculation error: 'x' is not a valid integer value", nullptr, 0},
        {"ordinal_number(112, 'en-US', 'A', 'M')", "112th", nullptr, vkString},
        {"ordinal_number(5, 'uk-UA', ' b ', 'm')", "5-го", nullptr, vkString},
        {"ordinal_number(1, 'uk-ua', 'A', 'F')", "1-а", nullptr, vkString},
        {"ordinal_number(1, 'uk-ua', '', '')", "1-й", nullptr, vkString},
        {"ordinal_number(2.5, 'en-US', 'A', 'M')",
         "Calculation error: '2.5' is not a valid integer value", nullptr, 0},
        {"ordinal_number(Nothing, 'en-US', 'A', 'M')", "", nullptr, vkString},
        {"ordinal_number(1, 2, 'A', 'M')",
         "CalcErr-00001: Type mismatch in 'ordinal_number' function.", nullptr, 0},
        {"quantitative_numeral(3, 'uk-UA', 'F', 'M')", "3-х", nullptr, vkString},
        {"quantitative_numeral(3, 'uk-UA', 'a', 'M')", "3", nullptr, vkString},
        {"quantitative_numeral(3, 'en-US', 'F', 'M')", "", nullptr, vkString},
        {"quantitative_numeral(Nothing, 'uk-UA', 'F', 'M')", "", nullptr, vkString},
        {"quantitative_numeral(3, 'uk-UA', 'F', true)",
         "CalcErr-00001: Type mismatch in 'quantitative_numeral' function.", nullptr, 0},
    };
    RUN_TABLE(cases);
}

// The argument is evaluated first, then its text is evaluated as an expression, and the result is
// a string even for a number: 2 * 3 becomes 6, and parsing "6" gives 6. If the text has <<< and
// >>>, the part between them is evaluated and the rest is copied.
TEST_F(Functions, FunctionParse)
{
    // Apostrophes of the inner expression are doubled, since it sits in a literal of the outer
    // one. The inner result follows the settings, so 1/4 gives 0.25 or 0,25.
    const Case cases[] = {
        {"parse('1+2')", "3", nullptr, vkString},
        {"parse('1/4')", "0.25", "0,25", vkString},
        {"parse('upper(''a'')') + 'b'", "Ab", nullptr, vkString},
        {"parse('x <<<1+1>>> y')", "x 2 y", nullptr, vkString},
        {"parse(Note)", "2", nullptr, vkString},
        {"parse(2 * 3)", "6", nullptr, vkString},
        {"parse('= 5')", "CalcErr-00003: Too few operands for '=' operator.", nullptr, 0},
        {"parse('a <<<= 5>>> b')", "CalcErr-00003: Too few operands for '=' operator.", nullptr,
         0},
        // Any failure of the inner text fails the call, not only CalcErr ones.
        {"parse('1/0')", "Calculation error: Floating point division by zero", nullptr, 0},
        {"parse('(1')", "Calculation error: Calculation error", nullptr, 0},
        {"parse(emptystr)", "", nullptr, vkString},
    };
    RUN_TABLE(cases);
}

// Here a function name marks the embedded expression instead of <<< and >>>. It is matched without
// regard to case, and the text around the call is kept, so 'a VEZ_EXPR(2*2) b' gives a 4 b. A text
// without the wrapper is still evaluated whole.
TEST_F(Functions, ParseInExportModeUsesTheWrapperName)
{
    calc.SetCalcType(ctWzExport);
    calc.SetGlobalFunctionName(QStringLiteral("vez_expr"));
    EXPECT_EQ(eval(QStringLiteral("parse(Wrapped)")).text, QStringLiteral("2"));
    EXPECT_EQ(eval(QStringLiteral("parse('a VEZ_EXPR(2*2) b')")).text, QStringLiteral("a 4 b"));
    EXPECT_EQ(eval(QStringLiteral("parse('2*2')")).text, QStringLiteral("4"));
    // Without a wrapper name the whole text is one expression.
    calc.SetGlobalFunctionName(QString());
    EXPECT_EQ(eval(QStringLiteral("parse('2*2')")).text, QStringLiteral("4"));
}

TEST_F(Functions, ParsePassesOnAPostponedValue)
{
    // The inner pc(1) is postponed until pagesKnown is set. parse has to pass that on: the result
    // is flagged cancelled and its text is the whole original call, not a half-finished value.
    auto r = eval(QStringLiteral("parse('pc(1) + 1')"));
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.text, QStringLiteral("parse('pc(1) + 1')"));
    pagesKnown = true;
    // Evaluating the returned text shows that it can be taken up later; pc(1) now gives 7, hence
    // 8.
    r = eval(r.text);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.text, QStringLiteral("8"));
}

// Parameter count and prefilled definitions: S string, N numeric, B Boolean,
// D date, A any; each entry "type=default".
TEST_F(Functions, FunctionParameterCountsAndDefinitions)
{
    // An unknown name is expected to get a single empty string parameter. The space at the end of
    // the lpad row is the default pad character and must stay.
    const struct {
        const char *names;
        const char *defs;
    } rows[] = {
        {"date,time,date_time,emptystr,dbnull", ""},
        {"max,min,power", "N=0 N=0"},
        {"ceil,int,abs,frac,sqrt,round,exp,ln,cos,sin,tan,atan,char,to_string", "N=0"},
        {"format_date_time", "D=date S=mm/dd/yyyy"},
        {"format_float", "N=0 S=0.00"},
        {"compare_date_time,date_time_diff", "D=date D=date"},
        {"add_date_time", "D=date N=1"},
        {"pos,substr_count,concat", "S= S="},
        {"unquote,file_created,file_last_modified,file_last_accessed,file_size,file_exists,"
         "dir_exists,file_version,extract_file_name,extract_file_ext,extract_file_dir,"
         "extract_file_path,extract_file_text,length,trim,trim_left,trim_right,remove_digits,"
         "digits_only,upper,lower,capitalize,pretty,no_such_function",
         "S="},
        {"substr", "S= N=1 N=1"},
        {"string_replace", "S= S= S="},
        {"lpad,rpad", "S= N=10 S= "},
        {"to_number", "S=0"},
        {"rgb", "N=0 N=0 N=0"},
        {"parse", "A="},
        {"number_to_words", "N=0 S=en-US S="},
        {"ordinal_number", "N=0 S=en-US S=A S=M"},
        {"quantitative_numeral", "N=0 S=uk-UA S=A S=M"},
        {"iif", "B=False N=1 N=0"},
    };
    // letters is indexed by the numeric value of ParamType, so its order must follow that
    // enumeration, in which three neighbouring values share D.
    auto describe = [](const TFunctionParamDefs &defs) {
        QStringList parts;
        for (const TFunctionParamDef &d : defs) {
            EXPECT_TRUE(d.ParamName.isEmpty());
            const char *letters = "SNBDDDUAZ";
            parts << QChar::fromLatin1(letters[d.ParamType]) + QLatin1Char('=') + d.DefaultValue;
        }
        return parts.join(QLatin1Char(' '));
    };
    int named = 0;
    for (const auto &row : rows) {
        for (const QString &name : QString::fromLatin1(row.names).split(QLatin1Char(','))) {
            // The stale entry shows whether the call replaces the list or appends to it; for a
            // function without parameters the list must come back empty.
            TFunctionParamDefs defs{{QStringLiteral("stale"), fptBoolean, QStringLiteral("x")}};
            const qint32 count = calc.GetFunctionParamCount(name, defs);
            EXPECT_EQ(count, defs.size()) << name.toStdString();
            EXPECT_EQ(describe(defs), QString::fromLatin1(row.defs)) << name.toStdString();
            ++named;
        }
    }
    // Guards against a name lost from the table. A new built-in function raises this number and
    // the 64 in the test below.
    EXPECT_EQ(named, 65); // 64 functions and one unknown name

    // Names follow the case setting; the handler answers for external ones.
    TFunctionParamDefs defs;
    // With case-sensitive names SUBSTR is unknown and gets the one default parameter; after the
    // switch it is found and has three.
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("SUBSTR"), defs), 1);
    calc.SetFunctionNamesCaseSensitive(false);
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("SUBSTR"), defs), 3);
    EXPECT_EQ(describe(defs), QStringLiteral("S= N=1 N=1"));
    EXPECT_EQ(calc.GetFunctionParamCount(QStringLiteral("pair"), defs), 2);
}

TEST(FunctionsTable, EveryBuiltInNameHasAnImplementation)
{
    // The lists are joined without adding a comma, so one must be there already, or two names
    // would fuse and the count fall short. Skipping empty parts allows a comma at either end.
    const QStringList names = QString(BuiltinFunctionsWithParams + BuiltinFunctionsWithoutParams)
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    EXPECT_EQ(names.size(), 64);
    // A listed name without an implementation would give a null pointer; the last check confirms
    // that an unknown name does give null.
    for (const QString &name : names)
        EXPECT_NE(FindBuiltinFunction(name), nullptr) << name.toStdString();
    EXPECT_EQ(FindBuiltinFunction(u"no_such_function"), nullptr);
}

} // namespace
} // namespace tabulix
