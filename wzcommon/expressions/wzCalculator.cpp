/*
 * Turns expression text into postfix items, runs these on a stack of values and writes the last
 * value as text in the user's format. The Engine of a calculator caches compiled expressions by
 * their text and keeps one set of buffers for each nesting depth, with a count of the characters
 * built that nested evaluations share. When a function cancels, the evaluation stops there and the
 * rest is written back as an expression instead of being computed. Parse in partial mode
 * repeatedly finds an embedded piece, evaluates it and puts a placeholder in its place, and fills
 * in the results at the end. The syntax check and the listing of function calls read the tokens
 * themselves and share only the piece search and the name lists with the evaluation. Compiled
 * items depend on the external names and the case setting, so changing either empties the cache.
 */
#include "wzcommon/expressions/wzCalculator.h"

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/expressions/wzCalcFunctions.h"
#include "wzcommon/expressions/wzHTMLParser.h"
#include "wzcommon/expressions/wzPascalParser.h"

#include <QHash>

#include <cmath>
#include <optional>
#include <vector>

namespace tabulix {

namespace {

// The final comma matters: NameInCommaList takes an item only when a comma follows it, so without
// it "<=" would not be found.
const QString OperatorList = QStringLiteral("^,*,/,mod,div,+,-,not,and,or,xor,>,<,=,<>,>=,<=,");

// The platform's integer division failure; the floating point ones are
// shared with the built-in functions.
const char *const MsgIntZeroDivide = "Division by zero";

// Embedded expressions evaluated through parse() inside parse() ... stop here
// instead of exhausting the stack.
constexpr int MaxNesting = 64;

// Numbers travel through an evaluation with "." as decimal point whatever the
// user's settings; only the decimal separator matters to these conversions.
const FormatSettings &dotSettings()
{
    static const FormatSettings settings = FormatSettings::invariant();
    return settings;
}

bool isStringKind(quint16 k) { return k == vkString || k == vkWideString; }
bool isNumberKind(quint16 k) { return k == vkInteger || k == vkFloat; }
// These kinds hold their moment as a plain double, so they can be compared with each other's
// numbers and moved by "+" and "-".
bool isDayNumberKind(quint16 k) { return k == vkDate || k == vkTime || k == vkDateTime; }

// The value of a string literal as the tokenizer hands it over: quoted parts
// with '' for one apostrophe, and #nnn character codes. `plain` tells whether
// the literal is one quoted part, so it can stand as its own quoted form.
QString decodeStringLiteral(const QString &literal, bool &plain)
{
    // Reads quoted parts and codes in turn. 'it''s' gives it's with one part and no code, so it is
    // plain; 'a'#65'b' gives aAb with two parts and a code, so its quoted form has to be made
    // anew.
    QString out;
    out.reserve(literal.size());
    int parts = 0;
    bool codes = false;
    qsizetype i = 0;
    const qsizetype n = literal.size();
    while (i < n) {
        const QChar c = literal[i];
        if (c == u'\'') {
            ++parts;
            ++i;
            while (i < n) {
                if (literal[i] == u'\'') {
                    // The pair is tested before the closing apostrophe, otherwise the first half
                    // of '' would end the part.
                    if (i + 1 < n && literal[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += literal[i++];
            }
        } else if (c == u'#') {
            codes = true;
            ++i;
            uint code = 0;
            // isDigit accepts digits of other scripts too; the extra test keeps to those for which
            // subtracting '0' gives the value.
            while (i < n && literal[i].isDigit() && literal[i].unicode() < 128) {
                code = code * 10 + (literal[i].unicode() - u'0');
                // Clamping after each digit keeps code * 10 + 9 within a uint however many digits
                // follow.
                if (code > 0x10FFFF)
                    code = 0x10FFFF;
                ++i;
            }
            // A code above 0xFFFF needs two UTF-16 units: #128512 adds a surrogate pair. Smaller
            // codes go in as one unit, so a pair written as its two halves, #55357#56832, ends up
            // the same.
            if (code > 0xFFFF) {
                const char32_t cp = code;
                out += QString::fromUcs4(&cp, 1);
            } else {
                out += QChar(char16_t(code));
            }
        } else {
            out += c;
            ++i;
        }
    }
    plain = parts == 1 && !codes;
    return out;
}

// Length in the source of a literal whose token text is its decoded value.
qsizetype literalSourceLength(const QString &text, qsizetype pos)
{
    // Walks the same quoted parts and #nnn codes as decodeStringLiteral, but counts source
    // characters. 'it''s' takes 7 characters in the source and its value has 4; using the value's
    // length would shift the position of each token after it. Gives 0 when no literal starts at
    // pos.
    qsizetype i = pos;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] == u'\'') {
            ++i;
            while (i < n) {
                if (text[i] == u'\'') {
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (text[i] == u'#') {
            ++i;
            while (i < n && text[i] >= u'0' && text[i] <= u'9')
                ++i;
        } else {
            break;
        }
    }
    return i - pos;
}

// Where each token stands in the text, in characters. The tokens must have
// been read with blanks and comments.
struct TokenSpan {
    qsizetype pos = 0;
    qsizetype len = 0;
};

// Positions are running sums of blanks and lengths: "a + b" gives the spans (0,1), (2,1) and
// (4,1). A token dropped from the list, or one with a wrong length, would displace all the
// following ones.
std::vector<TokenSpan> tokenSpans(const QString &text, const TPascalTokens &tokens)
{
    std::vector<TokenSpan> spans;
    spans.reserve(tokens.size());
    qsizetype pos = 0;
    for (const TPascalToken &t : tokens) {
        pos += t.BlanksBeforeToken.size();
        const qsizetype len = t.TokenType == ptWideString ? literalSourceLength(text, pos)
                                                          : t.TokenString.size();
        spans.push_back({pos, len});
        pos += len;
    }
    return spans;
}

// HTML read in detail mode, in the form the piece search reads: names are
// symbols, comments stay comments, everything else is passed over by text.
TPascalTokens htmlSearchTokens(const QString &text)
{
    TPascalTokens tokens;
    for (const THTMLToken &t : HTMLTokenize(text, true, true, false, true, nullptr)) {
        TPascalToken token;
        token.TokenString = t.TokenString;
        token.BlanksBeforeToken = t.BlanksBeforeToken;
        // Brackets in HTML end up as ptString, which does no harm: the piece search compares "("
        // and ")" by their text, and uses the type only to find the name and to skip comments.
        token.TokenType = t.TokenType == htIdentifier ? ptSymbol
                          : t.TokenType == htComment ? ptComment
                                                      : ptString;
        tokens.push_back(token);
    }
    return tokens;
}

// Letters, digits and "_" only: a piece of a name.
bool isIdentifierText(const QString &text)
{
    // An empty text is no piece of a name, so the result is false for it.
    for (QChar c : text)
        if (!c.isLetterOrNumber() && c != u'_')
            return false;
    return !text.isEmpty();
}

// Control characters count as blanks here, as does an empty text; a non-breaking space (code 160)
// does not.
bool isAllBlank(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

// Half to the even neighbour, as the platform rounds to whole numbers.
qint64 roundToInt64(double x)
{
    // NaN, the infinities and magnitudes from 2^63 up have no qint64 value, and converting them
    // would be undefined behaviour. The lowest qint64, exactly -2^63, is refused as well.
    if (!std::isfinite(x) || std::fabs(x) >= 9.2233720368547758e18)
        throw EMathError(QString::fromLatin1(MsgInvalidOp));
    // Works from the floor and the remaining fraction: 2.5 gives f = 2 and d = 0.5, and as 2 is
    // even it stays 2; 3.5 goes to 4. -2.5 has the floor -3, which is odd, so it goes to -2.
    double f = std::floor(x);
    const double d = x - f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0))
        f += 1;
    return qint64(f);
}

} // namespace

// --- messages ---------------------------------------------------------------

QString CalcErrMessage(TCalcErr code, const QString &arg1, const QString &arg2)
{
    // Indexed by the error code minus one, so the order here must follow TCalcErr and a new
    // message belongs at the place of its code.
    static const char *const texts[] = {
        "Type mismatch in '%1' function.",
        "Type mismatch in expression.",
        "Too few operands for '%1' operator.",
        "Too few operands.",
        "Too few parameters in '%1' function.",
        "Two adjacent operators found: '%1' and '%2'.",
        "Syntax error in '%1' expression.",
        "Invalid group level in '%1' function.",
        "Field or parameter name cannot be blank.",
        "Unknown error.",
        "Dataset is not parameterized.",
        "Unknown field '%1'.",
        "Unknown image type '%1'.",
        "Invalid image width '%1'.",
        "Invalid image height '%1'.",
        "Unknown loop type.",
        "Loop start index is invalid.",
        "Loop end index is invalid.",
        "Function '%1' is not supported. Please refer to documentation.",
        "Unknown identifier '%1'.",
        "Unterminated string.",
        "Escape characters not allowed.",
        "Parentheses not balanced.",
        "Function '%1' cannot build a text of %2 characters: at most 16777216 are allowed.",
        "The expression builds more than %1 characters of text in all.",
    };
    const int index = int(code) - 1;
    QString text = QString::fromLatin1(texts[index]);
    // Filled one place after the other so that a '%' in the first argument
    // is never read as a place.
    const qsizetype first = text.indexOf(QLatin1String("%1"));
    if (first >= 0) {
        text.replace(first, 2, arg1);
        const qsizetype second = text.indexOf(QLatin1String("%2"), first + arg1.size());
        if (second >= 0)
            text.replace(second, 2, arg2);
    }
    // Padded to five digits: code 6 reads "CalcErr-00006: ". evaluateOne and Parse recognise a
    // failure by the text "CalcErr-", so this prefix is part of how errors travel. The message is
    // appended after arg() has run, so a '%' in it is left alone.
    return QStringLiteral("CalcErr-%1: ").arg(int(code), 5, 10, QLatin1Char('0')) + text;
}

// To be called with the length about to be built, before memory is taken for it. A text of exactly
// the cap passes. The message for ceTextTooLong spells the cap out as a number, so changing the
// constant means changing that text too.
void CheckBuiltTextLength(qint64 Length, const QString &Builder)
{
    if (Length > MaxBuiltTextLength)
        throw ETextTooLong(CalcErrMessage(ceTextTooLong, Builder, QString::number(Length)));
}

// Integers and floats both become fptNumeric, and kinds not listed, such as a plain identifier,
// become fptUnknown.
TFunctionParamType ValueKindToParamType(quint16 kind)
{
    switch (kind) {
    case vkString:
    case vkWideString: return fptString;
    case vkInteger:
    case vkFloat: return fptNumeric;
    case vkDbNull: return fptDbNull;
    case vkDate: return fptDate;
    case vkTime: return fptTime;
    case vkDateTime: return fptDateTime;
    case vkBoolean: return fptBoolean;
    default: return fptUnknown;
    }
}

// Not the exact reverse of ValueKindToParamType: a numeric result is vkFloat even when the
// function was given an integer, and an unknown type comes back as a string.
quint16 ParamTypeToValueKind(TFunctionParamType type)
{
    switch (type) {
    case fptNumeric: return vkFloat;
    case fptBoolean: return vkBoolean;
    case fptDate: return vkDate;
    case fptTime: return vkTime;
    case fptDateTime: return vkDateTime;
    case fptDbNull: return vkDbNull;
    // A value of no stated type is carried as a string, which keeps it
    // usable in concatenations and comparisons with other strings.
    case fptString:
    case fptUnknown:
    case fptAnyType:
    default: return vkString;
    }
}

// --- free functions ---------------------------------------------------------

bool NameInCommaList(QStringView Name, QStringView List, bool CaseSensitive)
{
    // Looks for the name anywhere and then checks that it is a whole item. For "date" in
    // "add_date_time,date," the hit at 4 is followed by "_" and is passed over; the one at 14 has
    // a comma on both sides.
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype from = 0;
    while (from <= List.size()) {
        const qsizetype hit = List.indexOf(Name, from, cs);
        if (hit < 0)
            return false;
        const qsizetype end = hit + Name.size();
        // Each item needs its closing comma, the last one too; a name at the very end of a list
        // without one is not found.
        if (end >= List.size() || List[end] != u',') {
            from = hit + 1;
            continue;
        }
        if (hit == 0 || List[hit - 1] == u',')
            return true;
        // A hit inside another item: go on after that item.
        from = end + 1;
    }
    return false;
}

// The apostrophes are counted first so that a single allocation is enough: it's has 4 characters
// and one apostrophe, and 'it''s' takes 4 + 1 + 2 = 7. Each run is copied up to and including its
// apostrophe, then a second one is added.
QString QuotePascalString(QStringView Text)
{
    // Runs between apostrophes are copied whole: texts here can be long.
    const qsizetype quotes = Text.count(u'\'');
    QString out;
    out.reserve(Text.size() + quotes + 2);
    out += u'\'';
    qsizetype from = 0;
    for (qsizetype at = quotes ? Text.indexOf(u'\'') : -1; at >= 0; at = Text.indexOf(u'\'', from)) {
        out += Text.mid(from, at - from + 1);
        out += u'\'';
        from = at + 1;
    }
    out += Text.mid(from);
    out += u'\'';
    return out;
}

// Doubled apostrophes are halved whether or not the text has outer quotes, and #nnn codes are left
// as they are. A text shorter than two characters cannot have both quotes and is returned
// unchanged.
QString UnquotePascalString(const QString &Text)
{
    if (Text.size() < 2)
        return Text;
    QString s = (Text.front() == u'\'' && Text.back() == u'\'') ? Text.mid(1, Text.size() - 2)
                                                                : Text;
    s.replace(QLatin1String("''"), QLatin1String("'"));
    return s;
}

// Gives what goes between two apostrophes, without adding them. a<<b becomes a<'#60'b: the first
// "<" is copied, the second equals the previous character and is written as a code. A line feed
// becomes '#10'.
QString TextLiteralBody(QStringView Text)
{
    QString out;
    out.reserve(Text.size() + 2);
    QChar previous;
    for (QChar c : Text) {
        if (c == u'\'') {
            out += QLatin1String("''");
        } else if (c.unicode() < 32 || ((c == u'<' || c == u'>') && c == previous)) {
            // A line break or NUL would end the literal: close it, write
            // the code, open it again. "<<" and ">>" are broken up the same
            // way, so that the text never holds the markers of embedded
            // expressions.
            out += u'\'';
            out += u'#';
            out += QString::number(c.unicode());
            out += u'\'';
            // After a code the next character no longer touches the last one, so a third "<" may
            // stand as it is: a<<<b gives a<'#60'<b.
            previous = QChar();
            continue;
        } else {
            out += c;
        }
        previous = c;
    }
    return out;
}

// Adds the outer apostrophes that TextLiteralBody expects to find around its result.
QString TextLiteral(QStringView Text)
{
    return u'\'' + TextLiteralBody(Text) + u'\'';
}

// Writes a value so that it can be placed in an expression. With "," as the user's decimal
// separator, "-5,25" gives (-5.25), " 12 " gives 12 and "+7" gives 7, while "1-2" becomes the text
// '1-2'. Blank values are returned unquoted, and a text keeps the blanks around it.
QString ValueLiteral(const QString &Value)
{
    const QString t = Value.trimmed();
    if (t.isEmpty())
        return Value;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return t;
    // Sign, digits, one decimal point (the language's "." or the user's
    // separator, as results are written), an exponent: nothing else.
    const QChar userPoint = DefaultFormatSettings().DecimalSeparator;
    qsizetype i = 0;
    const qsizetype n = t.size();
    const bool negative = t[0] == u'-';
    if (t[0] == u'-' || t[0] == u'+')
        ++i;
    const qsizetype digitsFrom = i;
    // Moves i past a run of digits and tells whether there was one, so that "5." and "1e" fail and
    // are quoted as text.
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        return i > from;
    };
    bool number = digits();
    if (number && i < n && (t[i] == u'.' || t[i] == userPoint)) {
        ++i;
        number = digits();
    }
    if (number && i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'-' || t[i] == u'+'))
            ++i;
        number = digits();
    }
    if (!number || i != n)
        return TextLiteral(Value);
    // The sign is cut off here: a plus is dropped and a minus comes back with the brackets.
    QString literal = t.mid(digitsFrom);
    const qsizetype point = literal.indexOf(userPoint);
    if (point >= 0)
        literal[point] = u'.';
    // In brackets, so that "10 - x" never reads as "10 - -5".
    return negative ? QLatin1String("(-") + literal + u')' : literal;
}

// Without AllowFloat only a text that fits an int passes; a larger whole number needs AllowFloat.
// A fraction must be written with "." whatever the user's separator is.
bool IsNumberText(const QString &Text, bool AllowFloat)
{
    const QString t = Text.trimmed();
    int i = 0;
    if (TryStrToInt(t, i))
        return true;
    double d = 0;
    return AllowFloat && TryStrToFloat(t, d, dotSettings());
}

// --- the engine -------------------------------------------------------------

namespace calc_detail {

// The order carries meaning: opPriority is indexed by these values, and isArithmetic takes
// everything up to opSub as arithmetic. A new arithmetic operator must go before opNot, with its
// priority at the same place.
enum OpCode : quint8 {
    opPow,
    opMul,
    opDiv,
    opMod,
    opIntDiv,
    opAdd,
    opSub,
    opNot,
    opAnd,
    opOr,
    opXor,
    opGt,
    opLt,
    opEq,
    opNe,
    opGe,
    opLe
};

// A higher number binds tighter. Comparisons stand above "xor", "and" and "or", so x > 1 and y > 2
// needs no brackets, unlike in Pascal; "not" binds tighter than "=", so not a = b reads as (not a)
// = b.
constexpr int opPriority[] = {8, 6, 6, 6, 6, 5, 5, 7, 1, 0, 2, 4, 4, 3, 3, 4, 4};

bool isArithmetic(OpCode op) { return op <= opSub; }

// Gives the OpCode, or -1 for other text. The longest operators have three characters, which
// spares longer names the lower-casing and the lookup. With case-sensitive names "AND" is no
// operator.
int findOperator(const QString &text, bool caseSensitive)
{
    static const QHash<QString, int> table = {
        {QStringLiteral("^"), opPow},    {QStringLiteral("*"), opMul},
        {QStringLiteral("/"), opDiv},    {QStringLiteral("mod"), opMod},
        {QStringLiteral("div"), opIntDiv}, {QStringLiteral("+"), opAdd},
        {QStringLiteral("-"), opSub},    {QStringLiteral("not"), opNot},
        {QStringLiteral("and"), opAnd},  {QStringLiteral("or"), opOr},
        {QStringLiteral("xor"), opXor},  {QStringLiteral(">"), opGt},
        {QStringLiteral("<"), opLt},     {QStringLiteral("="), opEq},
        {QStringLiteral("<>"), opNe},    {QStringLiteral(">="), opGe},
        {QStringLiteral("<="), opLe},
    };
    if (text.size() > 3)
        return -1;
    return table.value(caseSensitive ? text : text.toLower(), -1);
}

// One value on the evaluation stack. Strings hold their value; their quoted
// form (what handlers receive) is made when asked for. A number computed by
// an operator holds its value and gets its text when asked for.
struct Value {
    // Values of the same set as the token kinds: compile copies the kind of most operands straight
    // from their token.
    quint16 kind = vkNone;
    // num counts only while this is set. Set together with a null text, it means that the text has
    // not been made yet.
    bool hasNum = false;
    double num = 0;
    QString text;
    // Null until asked for. Code that changes text must null it, or the old quoted form would
    // travel on.
    QString quoted;
};

// The text the value travels as: strings quoted, computed numbers in the
// general form.
const QString &travelText(Value &v)
{
    // The quoted form is kept in the value, so repeated calls quote once. A vkWideString does not
    // pass here and comes back unquoted, which rebuild makes up for. The returned reference points
    // into v and lasts only until v changes.
    if (v.kind == vkString) {
        if (v.quoted.isNull())
            v.quoted = QuotePascalString(v.text);
        return v.quoted;
    }
    // A null text marks a number not yet written out; the text is then kept beside the number.
    if (v.text.isNull() && v.hasNum)
        v.text = FloatToStr(v.num, dotSettings());
    return v.text;
}

// Reads the text the first time and keeps the number. A string goes through its quoted form, so
// '5' * 2 does not pick up the 5.
double numberOf(Value &v)
{
    if (!v.hasNum) {
        v.num = StrToFloat(travelText(v), dotSettings());
        v.hasNum = true;
    }
    return v.num;
}

// A computed number is exactly what reading back its general form gives, so
// a chain of operations rounds at every step the way the text form does.
void setNumber(Value &v, quint16 kind, double r)
{
    v.kind = kind;
    v.quoted = QString();
    v.hasNum = true;
    // A number whose general form reads back as itself keeps its value; its
    // text is made only when asked for.
    char digits[32];
    // Null text with hasNum set is the form travelText recognises, so a chain of operations makes
    // no strings on the way.
    if (r == 0 || ShortFloatToChars(r, '.', digits) > 0) {
        v.num = r == 0 ? 0.0 : r; // as "0" reads back
        v.text = QString();
        return;
    }
    // The shortened text becomes the value: num is read back from it, so the digits that the
    // general form drops take no part in later steps.
    v.text = FloatToStr(r, dotSettings());
    v.num = StrToFloat(v.text, dotSettings());
}

// Slots on the stack are reused for results, so the number flag and the quoted form of the former
// value must go with its text.
void setText(Value &v, quint16 kind, const QString &text)
{
    v.kind = kind;
    v.hasNum = false;
    v.text = text;
    v.quoted = QString();
}

// One element of a compiled expression. It stays unchanged while it is evaluated; an operand's
// value is copied to the stack, and whatever is derived from it is stored in the copy.
struct Item {
    enum Type : quint8 { Operand, Operator, Function, Paren };
    Type type = Operand;
    OpCode op = opAdd;
    // A sign at the start of the expression or right after "(".
    bool unary = false;
    // Kept as the source had it, for messages and for rebuild, which writes the rest of a
    // cancelled expression from it.
    QString text; // as written
    Value value;  // operands
    // Functions.
    bool external = false;
    // Looked up once when the expression is compiled. Null for a name without an implementation,
    // which callFunction reports when the call is reached.
    TBuiltinFunctionProc builtin = nullptr;
    // Fixed for built-in functions; the count for an external one is asked for again at each call.
    qint32 builtinCount = 0;
};

// With an error set there are no items. Both are cached, so a faulty expression is not read again
// each time.
struct Postfix {
    QString error;
    std::vector<Item> items;
};

// Buffers of one nesting depth, kept between evaluations for their memory. A function that
// evaluates another expression works one depth further on and so leaves its caller's stack and
// parameters alone.
struct EvalState {
    std::vector<Value> stack;
    TFunctionParams params;
    TFunctionValue value;
    TFunctionParamDefs defs;
};

// Cancelled means that a function asked for the expression to be kept instead of computed;
// evaluateOne then returns it rebuilt.
enum class Outcome { Ok, Failed, Cancelled };

struct Engine {
    explicit Engine(TWzCalculator &c) : calc(c) {}
    // Lets the free functions further down reach the piece search of a calculator of their own.
    static Engine &of(TWzCalculator &c) { return *c.m_engine; }

    TWzCalculator &calc;
    // Keyed by the exact text, blanks included. The items are shared and constant, so an
    // evaluation under way keeps its own alive when the cache is emptied.
    QHash<QString, std::shared_ptr<const Postfix>> cache;
    // Indexed by depth. The states are held by pointer because a nested evaluation may grow this
    // vector while an outer one still holds a reference to its state.
    std::vector<std::unique_ptr<EvalState>> states;
    int depth = 0;
    // Made when first asked for and dropped at the start of each outermost evaluation, so that
    // changed user settings are picked up.
    std::optional<FormatSettings> evalSettings;
    // Characters of text built so far by the evaluation under way.
    qint64 builtChars = 0;

    // Every text the evaluation builds passes here with its length before
    // it is made: one text within the cap, all of them within the total.
    void noteBuilt(qint64 length, const QString &builder)
    {
        // The count grows only when both tests pass. The sum is done in qint64, and a total
        // exactly at the limit is still allowed.
        CheckBuiltTextLength(length, builder);
        if (builtChars + length > MaxBuiltTextTotal)
            throw ETextTooLong(CalcErrMessage(ceTextsTooLong, QString::number(MaxBuiltTextTotal)));
        builtChars += length;
    }

    const QString &trueText()
    {
        static const QString t = QStringLiteral("True");
        return t;
    }
    const QString &falseText()
    {
        static const QString t = QStringLiteral("False");
        return t;
    }

    // Compile asks this before isBuiltin, so a name standing in both lists belongs to the external
    // function.
    bool isExternal(const QString &name) const
    {
        return NameInCommaList(name, calc.m_externalFunctions, calc.m_caseSensitive);
    }

    bool isBuiltin(const QString &name) const
    {
        return NameInCommaList(name, BuiltinFunctionsWithParams, calc.m_caseSensitive)
            || NameInCommaList(name, BuiltinFunctionsWithoutParams, calc.m_caseSensitive);
    }

    // Names found in none of these lists take one parameter, so a function with another count has
    // to be added here as well.
    qint32 builtinParamCount(const QString &name) const
    {
        const bool cs = calc.m_caseSensitive;
        // Must come first: both names also stand in the list for three parameters, and the first
        // match decides.
        if (NameInCommaList(name, u"ordinal_number,quantitative_numeral,", cs))
            return 4;
        if (NameInCommaList(name,
                            u"rgb,number_to_words,substr,iif,string_replace,lpad,rpad,"
                            u"ordinal_number,quantitative_numeral,",
                            cs))
            return 3;
        if (NameInCommaList(name,
                            u"max,min,pos,power,add_date_time,compare_date_time,date_time_diff,"
                            u"format_date_time,format_float,substr_count,concat,",
                            cs))
            return 2;
        if (NameInCommaList(name, u"date,time,date_time,emptystr,dbnull,", cs))
            return 0;
        return 1;
    }

    // Without a handler the count stays 0 and the function is called without parameters. defs is
    // emptied first, as the buffer still holds the definitions from the call before.
    qint32 externalParamCount(const QString &name, TFunctionParamDefs &defs)
    {
        qint32 count = 0;
        defs.clear();
        if (calc.m_onGetFunctionParamCount)
            calc.m_onGetFunctionParamCount(&calc, name, count, defs);
        return count;
    }

    std::shared_ptr<const Postfix> postfixOf(const QString &expr)
    {
        auto it = cache.constFind(expr);
        if (it != cache.constEnd())
            return it.value();
        std::shared_ptr<const Postfix> p = compile(expr);
        // Emptied as a whole at 4096 entries, which bounds the memory used by expressions that
        // differ each time. p is not in the cache yet and is unaffected.
        if (cache.size() >= 4096)
            cache.clear();
        cache.insert(expr, p);
        return p;
    }

    std::shared_ptr<const Postfix> compile(const QString &expr);
    Outcome evaluate(const Postfix &pf, EvalState &st, QString &err, qsizetype &cancelAt);
    bool applyArithmetic(const Item &item, std::vector<Value> &stack, QString &err);
    bool applyLogical(const Item &item, std::vector<Value> &stack, QString &err);
    Outcome callFunction(const Item &item, EvalState &st, QString &err);
    bool rebuild(const Postfix &pf, EvalState &st, qsizetype cancelAt, QString &out,
                 QString &err);
    QString evaluateOne(const QString &expr, bool &cancel, quint16 &resultType);
    QString resultText(Value &v);
    bool findPiece(const QString &text, qsizetype &wholeStart, qsizetype &wholeLen,
                   qsizetype &innerStart, qsizetype &innerLen);
};

// Operands go straight to the output while operators and functions wait on a stack until what
// follows shows that they are due: 2 + 3 * 4 comes out as 2 3 4 * +. The result is filled
// completely here and is constant for its users afterwards.
std::shared_ptr<const Postfix> Engine::compile(const QString &expr)
{
    auto pf = std::make_shared<Postfix>();
    TPascalTokens tokens;
    PascalTokenize(expr, true, false, tokens, false);

    struct Raw {
        QString text;
        char16_t kind;
    };
    std::vector<Raw> raw;
    raw.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        TPascalToken &t = tokens[i];
        if (t.TokenString.isEmpty())
            continue;
        // The tokenizer reads a sign and "e" as the start of a number with
        // an exponent: "-exp(0)" comes as "-e" and "xp". Such a sign stands
        // alone, and the name is read again with what follows it unspaced.
        if ((t.TokenType == ptInteger || t.TokenType == ptFloat) && t.TokenString.size() > 1
            && (t.TokenString[0] == u'-' || t.TokenString[0] == u'+')
            && (t.TokenString[1] == u'e' || t.TokenString[1] == u'E')) {
            // The kind given to the lone sign only has to differ from the string kinds, since the
            // loop below knows an operator by its text.
            raw.push_back({t.TokenString.left(1), ptInteger});
            QString rest = t.TokenString.mid(1);
            while (i + 1 < tokens.size() && tokens[i + 1].BlanksBeforeToken.isEmpty()
                   && tokens[i + 1].TokenType == ptSymbol && isIdentifierText(tokens[i + 1].TokenString))
                rest += tokens[++i].TokenString;
            TPascalTokens again;
            PascalTokenize(rest, false, false, again, false);
            for (TPascalToken &a : again)
                if (!a.TokenString.isEmpty())
                    raw.push_back({std::move(a.TokenString), a.TokenType});
            continue;
        }
        raw.push_back({std::move(t.TokenString), t.TokenType});
    }

    const bool cs = calc.m_caseSensitive;
    // What stood before the current token. It decides whether a sign belongs to a number, stands
    // alone or joins two values, and whether an operator may come here at all.
    enum Prev { Start, AfterOperand, AfterOperator, AfterOpen, AfterClose, AfterComma };
    Prev prev = Start;
    QString prevText;
    std::vector<Item> stack;
    std::vector<Item> &out = pf->items;

    // Drops the items made so far, so that half an expression is never evaluated.
    auto fail = [&](const QString &message) {
        pf->error = message;
        pf->items.clear();
        return pf;
    };

    auto pushOperator = [&](Item item) {
        // "^" takes nothing off the stack, so a second one binds first: 2 ^ 3 ^ 2 comes out as 2 3
        // 2 ^ ^, which is 2 ^ 9 = 512. The others take off operators of equal priority and run
        // from the left: 10 - 4 - 3 is 3.
        if (item.op != opPow) {
            const int prio = opPriority[item.op];
            while (!stack.empty()) {
                // A function on top here had no brackets, or they would have moved it to the
                // output already; it is complete, as in time + 1.
                const Item &top = stack.back();
                if (top.type == Item::Function
                    || (top.type == Item::Operator && opPriority[top.op] >= prio)) {
                    out.push_back(std::move(stack.back()));
                    stack.pop_back();
                } else {
                    break;
                }
            }
        }
        stack.push_back(std::move(item));
    };

    auto isUnsignedNumber = [](const Raw &r) {
        return (r.kind == ptInteger || r.kind == ptFloat) && !r.text.startsWith(u'+')
            && !r.text.startsWith(u'-');
    };

    for (size_t i = 0; i < raw.size(); ++i) {
        const QString &text = raw[i].text;
        const char16_t kind = raw[i].kind;
        const bool literal = kind == ptString || kind == ptWideString;
        const int op = literal ? -1 : findOperator(text, cs);

        if (op >= 0) {
            // Only a sign directly before an unsigned number may follow another operator or a
            // comma. Any other operator fails, "not" included, so a and not b has to be written a
            // and (not b).
            if (prev == AfterOperator || prev == AfterComma) {
                if ((op == opAdd || op == opSub) && i + 1 < raw.size()
                    && isUnsignedNumber(raw[i + 1])) {
                    // The sign moves into the number: in 2 * - 3 the last token becomes -3. Coming
                    // after an operator, it is then taken whole and not split again below.
                    raw[i + 1].text = text + raw[i + 1].text;
                    continue;
                }
                return fail(CalcErrMessage(ceAdjacentOperators, prevText, text));
            }
            Item item;
            item.type = Item::Operator;
            item.op = OpCode(op);
            item.text = text;
            // Only here is a sign marked as unary; elsewhere "+" and "-" take two values when the
            // stack has them.
            item.unary = (op == opAdd || op == opSub) && (prev == Start || prev == AfterOpen);
            pushOperator(std::move(item));
            prev = AfterOperator;
            prevText = text;
            continue;
        }

        // String literals are left out, so the text 'max' never becomes a call.
        if (!literal && (isExternal(text) || isBuiltin(text))) {
            Item item;
            item.type = Item::Function;
            item.text = text;
            item.external = isExternal(text);
            if (!item.external) {
                const QString lower = text.toLower();
                item.builtin = FindBuiltinFunction(lower);
                item.builtinCount = builtinParamCount(text);
            }
            // Waits on the stack until its closing bracket moves it to the output; without
            // brackets the next operator or the end of the text does so.
            stack.push_back(std::move(item));
            prev = AfterOperand;
            continue;
        }

        if (kind == u'(') {
            Item item;
            item.type = Item::Paren;
            item.text = text;
            stack.push_back(std::move(item));
            prev = AfterOpen;
            prevText = text;
            continue;
        }

        if (kind == u')' || kind == u',') {
            // A bracket or comma needs an open "(" on the stack; running out of entries means that
            // there was none.
            if (stack.empty())
                return fail(CalcErrMessage(ceSyntaxError, expr));
            while (!stack.empty() && stack.back().type != Item::Paren) {
                out.push_back(std::move(stack.back()));
                stack.pop_back();
            }
            if (stack.empty())
                return fail(CalcErrMessage(ceSyntaxError, expr));
            if (kind == u')') {
                // The function right below the "(" now has its arguments in the output, so max(1,
                // 2) becomes 1 2 max.
                stack.pop_back();
                if (!stack.empty() && stack.back().type == Item::Function) {
                    out.push_back(std::move(stack.back()));
                    stack.pop_back();
                }
                prev = AfterClose;
            } else {
                // The "(" stays on the stack for the next argument; only what waited above it has
                // been moved.
                prev = AfterComma;
            }
            prevText = text;
            continue;
        }

        // An operand.
        QString operand = text;
        // The tokenizer joins a sign to the digits after it, so 5 -3 arrives as 5 and -3. Where a
        // value may have ended, the sign is made an operator again. At the start it becomes a
        // unary one with the priority of "-", so -2 ^ 2 is -(2 ^ 2) = -4.
        if ((prev == Start || prev == AfterOperand || prev == AfterClose)
            && (kind == ptInteger || kind == ptFloat) && operand.size() > 1
            && (operand.front() == u'+' || operand.front() == u'-')) {
            Item sign;
            sign.type = Item::Operator;
            sign.op = operand.front() == u'-' ? opSub : opAdd;
            sign.text = operand.left(1);
            sign.unary = prev == Start;
            pushOperator(std::move(sign));
            operand.remove(0, 1);
        }
        Item item;
        item.type = Item::Operand;
        item.text = operand;
        Value &v = item.value;
        v.text = operand;
        // Literals are decoded here, once per compilation. A plain one already is its own quoted
        // form and needs no quoting later.
        if (kind == ptString) {
            bool plain = false;
            v.kind = vkString;
            v.text = decodeStringLiteral(operand, plain);
            if (plain)
                v.quoted = operand;
        } else if (kind == ptInteger || kind == ptFloat) {
            v.kind = kind;
            // The text stays beside the number, so a literal such as 1.50 that is only passed on
            // keeps its digits. When it cannot be read, hasNum stays false and numberOf tries
            // again if the value is used in arithmetic.
            v.hasNum = TryStrToFloat(operand, v.num, dotSettings());
        } else if (kind == ptSymbol
                   && (operand.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                       || operand.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
            // The spelling is kept, so TRUE alone gives TRUE; tests of truth and comparisons
            // ignore the case.
            v.kind = vkBoolean;
        } else {
            // Other tokens become operands of their own kind. An unknown name is therefore no
            // error at this point: the expression abc gives the text abc.
            v.kind = kind;
        }
        out.push_back(std::move(item));
        prev = AfterOperand;
    }

    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        if (item.type == Item::Paren) {
            // A call left open would take the "(" as its argument.
            if (!stack.empty() && stack.back().type == Item::Function)
                return fail(CalcErrMessage(ceParenthesesNotBalanced));
            // Left unclosed; the evaluation finds one value too many.
            item.type = Item::Operand;
            item.value.kind = u'(';
            item.value.text = item.text;
        }
        out.push_back(std::move(item));
    }
    return pf;
}

// The arithmetic operators: numbers, text joined by "+", day numbers moved
// by "+" and "-", and the signs.
bool Engine::applyArithmetic(const Item &item, std::vector<Value> &stack, QString &err)
{
    // With two values the result goes into the left one and the right one is taken off. A sign
    // changes the top value in place.
    const OpCode op = item.op;
    if (!item.unary && stack.size() >= 2) {
        Value &r = stack.back();
        Value &l = stack[stack.size() - 2];
        // Tested before the other cases, so a null on either side wins: 'a' + dbnull is null, not
        // 'a'.
        if (l.kind == vkDbNull || r.kind == vkDbNull) {
            static const QString dbnull = QStringLiteral("dbnull");
            setText(l, vkDbNull, dbnull);
        } else if (op == opAdd && isStringKind(l.kind) && isStringKind(r.kind)) {
            // The lengths are added as qint64 and checked before the join allocates anything.
            noteBuilt(qint64(l.text.size()) + r.text.size(), item.text);
            l.text = l.text + r.text;
            l.kind = vkString;
            l.quoted = QString();
            l.hasNum = false;
        } else {
            const double a = numberOf(l);
            const double b = numberOf(r);
            double res = 0;
            switch (op) {
            case opPow: res = std::pow(a, b); break;
            case opMul: res = a * b; break;
            // The divisor is tested first because double division would quietly give an infinity
            // or NaN: 5 / 0 reports a division by zero, 0 / 0 an invalid operation.
            case opDiv:
                if (b == 0)
                    throw EZeroDivide(QString::fromLatin1(
                        a == 0 || std::isnan(a) ? MsgInvalidOp : MsgFloatZeroDivide));
                res = a / b;
                break;
            case opAdd: res = a + b; break;
            case opSub: res = a - b; break;
            case opMod:
            case opIntDiv: {
                // Both sides are rounded to whole numbers first, halves to the even neighbour: 7.5
                // mod 2 is 8 mod 2 = 0. The remainder has the sign of the dividend, so -7 mod 2 is
                // -1, and "div" cuts towards zero.
                const qint64 x = roundToInt64(a);
                const qint64 y = roundToInt64(b);
                if (y == 0)
                    throw EZeroDivide(QString::fromLatin1(MsgIntZeroDivide));
                // Dividing the lowest qint64 by -1 is undefined in C++. Handling -1 apart keeps
                // the integer division clear of that case whatever the dividend is.
                if (y == -1)
                    res = op == opMod ? 0.0 : -double(x);
                else
                    res = double(op == opMod ? x % y : x / y);
                break;
            }
            default: break;
            }
            // Catches results outside the numbers, such as a negative base with a fractional
            // exponent. An infinity from 0 ^ -1 is reported as a division by zero, one from 10 ^
            // 400 as an overflow.
            if (std::isnan(res))
                throw EMathError(QString::fromLatin1(MsgInvalidOp));
            if (std::isinf(res))
                throw EMathError(QString::fromLatin1(
                    op == opPow && a == 0 ? MsgFloatZeroDivide : MsgOverflow));
            // The left side alone decides: a date + 1 is a date, 1 + a date is a number.
            const quint16 kind = (op == opAdd || op == opSub) && isDayNumberKind(l.kind)
                ? l.kind
                : quint16(vkFloat);
            setNumber(l, kind, res);
        }
        stack.pop_back();
    } else if ((op == opAdd || op == opSub) && !stack.empty()
               && isNumberKind(stack.back().kind)) {
        // Only integers and floats take a sign; before a string or a date it ends in the message
        // below.
        Value &v = stack.back();
        if (op == opSub) {
            // The general form of the value with its sign turned.
            Value rounded;
            // Rounds in a separate value first, so that the negated number matches the negated
            // text digit by digit.
            setNumber(rounded, vkFloat, numberOf(v));
            if (rounded.num == 0) {
                // Zero is turned through its text: "0" becomes "-0", and the number is read back
                // from that.
                QString t = travelText(rounded);
                if (t.startsWith(u'-'))
                    t.remove(0, 1);
                else
                    t.prepend(u'-');
                setText(v, vkFloat, t);
                v.num = StrToFloat(t, dotSettings());
                v.hasNum = true;
            } else {
                // The text is turned only when rounding has already made one; otherwise it stays
                // null until asked for.
                const double negated = -rounded.num;
                v.kind = vkFloat;
                v.quoted = QString();
                v.num = negated;
                v.hasNum = true;
                v.text = QString();
                if (!rounded.text.isNull())
                    v.text = rounded.text.startsWith(u'-')
                        ? rounded.text.mid(1)
                        : QLatin1Char('-') + rounded.text;
            }
        } else {
            // A plus leaves number and text alone, but an integer counts as a float from here on.
            v.kind = vkFloat;
        }
    } else {
        err = CalcErrMessage(ceTooFewOperandsFor, item.text);
        return false;
    }
    return true;
}

// "not", "and", "or", "xor" and the comparisons.
bool Engine::applyLogical(const Item &item, std::vector<Value> &stack, QString &err)
{
    const OpCode op = item.op;
    const size_t needed = op == opNot ? 1 : 2;
    if (stack.size() < needed) {
        err = CalcErrMessage(ceTooFewOperandsFor, item.text.toLower());
        return false;
    }
    // Gives 1, 0, or -1 for no truth value. A string never counts, so not 'true' is a type
    // mismatch; a null text is a computed number and does not count either.
    auto truth = [](const Value &v) -> int {
        if (v.kind == vkString || v.text.isNull())
            return -1;
        if (v.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        if (v.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        return -1;
    };
    bool result = false;
    if (op == opNot) {
        const int t = truth(stack.back());
        if (t < 0) {
            err = CalcErrMessage(ceTypeMismatch);
            return false;
        }
        setText(stack.back(), vkBoolean, t ? falseText() : trueText());
        return true;
    }
    // The result replaces the left value, and the right one is taken off at the end.
    Value &r = stack.back();
    Value &l = stack[stack.size() - 2];
    if (op == opAnd || op == opOr || op == opXor) {
        const int a = truth(l);
        const int b = truth(r);
        if (a < 0 || b < 0) {
            err = CalcErrMessage(ceTypeMismatch);
            return false;
        }
        result = op == opAnd ? (a && b) : op == opOr ? (a || b) : (a != b);
    } else {
        // Values compare within their family: strings with strings, numbers with numbers, a date
        // with a date-time. Others must have the same kind, so 1 = '1' is a type mismatch rather
        // than False.
        const quint16 kl = l.kind;
        const quint16 kr = r.kind;
        const bool compatible = kl == kr || (isStringKind(kl) && isStringKind(kr))
            || (isNumberKind(kl) && isNumberKind(kr))
            || ((kl == vkDate && kr == vkDateTime) || (kl == vkDateTime && kr == vkDate));
        if (!compatible) {
            err = CalcErrMessage(ceTypeMismatch);
            return false;
        }
        auto numeric = [](quint16 k) { return isNumberKind(k) || isDayNumberKind(k); };
        int cmp = 0;
        // Alphabetical order happens to put False before True, so the text comparison also serves
        // "<" and ">".
        if (kl == vkBoolean && kr == vkBoolean) {
            cmp = l.text.compare(r.text, Qt::CaseInsensitive);
        } else if (numeric(kl) && numeric(kr)) {
            // Equal texts mean equal numbers, which spares reading them.
            if (!l.text.isNull() && !r.text.isNull() && l.text == r.text) {
                cmp = 0;
            } else {
                // A date and a date-time compare as numbers, so they are equal only when the
                // date-time has no time part: 45000 against 45000.5 is less.
                const double a = numberOf(l);
                const double b = numberOf(r);
                cmp = a < b ? -1 : (a > b ? 1 : 0);
            }
        } else if (isStringKind(kl)) {
            // Strings compare by their values, not their quoted forms.
            cmp = l.text.compare(r.text, Qt::CaseSensitive);
        } else {
            // For the remaining kinds, for example two nulls or two unknown names, the texts
            // decide, with case.
            cmp = travelText(l).compare(travelText(r), Qt::CaseSensitive);
        }
        switch (op) {
        case opEq: result = cmp == 0; break;
        case opNe: result = cmp != 0; break;
        case opLt: result = cmp < 0; break;
        case opLe: result = cmp <= 0; break;
        case opGt: result = cmp > 0; break;
        case opGe: result = cmp >= 0; break;
        default: break;
        }
    }
    setText(l, vkBoolean, result ? trueText() : falseText());
    stack.pop_back();
    return true;
}

// Calls a built-in or external function on its parameters from the stack.
Outcome Engine::callFunction(const Item &item, EvalState &st, QString &err)
{
    // Takes the parameters from the top of the stack, where they lie in the order written, and
    // leaves one result in their place. Failures of any sort come back in err with
    // Outcome::Failed.
    std::vector<Value> &stack = st.stack;
    const qint32 count =
        item.external ? externalParamCount(item.text, st.defs) : item.builtinCount;
    // A handler may answer with a negative count, which would make the size arithmetic below wrap
    // around.
    if (count < 0 || stack.size() < size_t(count)) {
        err = CalcErrMessage(ceTooFewParameters, item.text);
        return Outcome::Failed;
    }
    const size_t base = stack.size() - size_t(count);
    st.params.resize(count);
    for (qint32 j = 0; j < count; ++j) {
        Value &v = stack[base + size_t(j)];
        TFunctionParam &p = st.params[j];
        // The parameter buffer is reused from call to call, so a name from an earlier call has to
        // be cleared.
        p.ParamName = QString();
        p.ParamType = ValueKindToParamType(v.kind);
        // The calculator's own functions take a string's value as it is, so
        // that a long text is neither quoted nor read back at every call;
        // functions from outside get the quoted form strings travel in.
        if (item.external || !isStringKind(v.kind))
            p.ParamValue = travelText(v);
        else
            p.ParamValue = v.kind == vkString ? v.text : UnquotePascalString(v.text);
    }
    bool cancel = false;
    QString callErr;
    try {
        if (item.external) {
            if (calc.m_onGetFunctionValue)
                calc.m_onGetFunctionValue(&calc, item.text, st.params, st.value, cancel,
                                          callErr);
        } else if (item.builtin) {
            item.builtin(calc, st.params, st.value, cancel, callErr);
        } else {
            throw ENotSupported(
                QStringLiteral("Function '%1' is not available.").arg(item.text.toLower()));
        }
    } catch (const Exception &e) {
        // A failure is recognised by a non-empty text, so an exception without a message is given
        // one here.
        callErr = e.message();
        if (callErr.isEmpty())
            callErr = QStringLiteral("%1 failed.").arg(item.text);
    }
    if (!callErr.isEmpty()) {
        err = callErr;
        return Outcome::Failed;
    }
    // Left before the stack is changed: rebuild still needs the parameters to write the call out
    // again.
    if (cancel)
        return Outcome::Cancelled;
    // Functions that can be asked for long texts check before they build;
    // this holds the rest (upper case, formats, values from outside) to the
    // same cap. The name is lower-cased for the message only.
    const qint64 built = st.value.AValue.size();
    noteBuilt(built, built > MaxBuiltTextLength ? item.text.toLower() : item.text);
    // Shrinks to the slot of the first parameter, or adds a slot when the function had none.
    stack.resize(base + 1);
    setText(stack[base], ParamTypeToValueKind(st.value.AType), st.value.AValue);
    return Outcome::Ok;
}

Outcome Engine::evaluate(const Postfix &pf, EvalState &st, QString &err, qsizetype &cancelAt)
{
    std::vector<Value> &stack = st.stack;
    // The buffers may hold remains of an evaluation that failed or was cancelled at this depth.
    stack.clear();
    st.value = TFunctionValue();
    const qsizetype n = qsizetype(pf.items.size());

    for (qsizetype i = 0; i < n; ++i) {
        const Item &item = pf.items[size_t(i)];
        switch (item.type) {
        case Item::Operand:
        case Item::Paren:
            // Copied because the compiled items are shared; texts and numbers made on demand
            // belong to the copy.
            stack.push_back(item.value);
            break;
        case Item::Operator:
            if (!(isArithmetic(item.op) ? applyArithmetic(item, stack, err) : applyLogical(item, stack, err)))
                return Outcome::Failed;
            break;
        case Item::Function: {
            const Outcome outcome = callFunction(item, st, err);
            // Marks the function where rebuild has to take over; the items before it are already
            // worked into the stack.
            if (outcome == Outcome::Cancelled)
                cancelAt = i;
            if (outcome != Outcome::Ok)
                return outcome;
            break;
        }
        }
    }

    // A complete expression leaves one value. An argument too many or a missing operator leaves
    // more: max(1, 2, 3) uses 2 and 3, and the 1 remains. The empty message makes evaluateOne
    // report a plain "Calculation error".
    if (stack.size() != 1) {
        err = QString();
        return Outcome::Failed;
    }
    return Outcome::Ok;
}

bool Engine::rebuild(const Postfix &pf, EvalState &st, qsizetype cancelAt, QString &out,
                     QString &err)
{
    // Runs the remaining items as evaluate would, but on texts, so finished parts appear as
    // values. If f cancels in 1 + 2 + f(3), the stack holds 3 and 3, and the result is (3 + f(3)).
    // Brackets around each operation keep the order without regard to priorities.
    std::vector<QString> texts;
    texts.reserve(st.stack.size() + pf.items.size());
    for (Value &v : st.stack)
        texts.push_back(v.kind == vkWideString ? QuotePascalString(v.text) : travelText(v));

    auto flipSign = [](const QString &t) {
        return t.startsWith(u'-') ? t.mid(1) : QLatin1Char('-') + t;
    };

    for (size_t i = size_t(cancelAt); i < pf.items.size(); ++i) {
        const Item &item = pf.items[i];
        switch (item.type) {
        case Item::Operand:
        case Item::Paren:
            texts.push_back(item.text);
            break;
        case Item::Operator:
            if (isArithmetic(item.op)) {
                // Has to choose between two values and a sign just as applyArithmetic does, or the
                // rebuilt text would mean something else.
                if (!item.unary && texts.size() >= 2) {
                    QString r = std::move(texts.back());
                    texts.pop_back();
                    texts.back() = u'(' + texts.back() + u' ' + item.text + u' ' + r + u')';
                } else if (!texts.empty() && (item.op == opSub || item.op == opAdd)) {
                    // A plus sign changes no value and is left out.
                    if (item.op == opSub)
                        texts.back() = u'(' + flipSign(texts.back()) + u')';
                } else {
                    err = CalcErrMessage(ceTooFewOperandsFor, item.text);
                    return false;
                }
            } else if (item.op == opNot) {
                if (texts.empty()) {
                    err = CalcErrMessage(ceTooFewOperands);
                    return false;
                }
                texts.back() = QLatin1String("(not ") + texts.back() + u')';
            } else {
                if (texts.size() < 2) {
                    err = CalcErrMessage(ceTooFewOperands);
                    return false;
                }
                QString r = std::move(texts.back());
                texts.pop_back();
                texts.back() =
                    u'(' + texts.back() + u' ' + item.text.toLower() + u' ' + r + u')';
            }
            break;
        case Item::Function: {
            const qint32 count =
                item.external ? externalParamCount(item.text, st.defs) : item.builtinCount;
            if (count < 0 || texts.size() < size_t(count)) {
                err = CalcErrMessage(ceTooFewParameters, item.text);
                return false;
            }
            // Written without brackets, a form compile accepts for a function that takes no
            // parameters.
            if (count == 0) {
                texts.push_back(item.text);
                break;
            }
            const size_t base = texts.size() - size_t(count);
            QString call = item.text + u'(';
            for (size_t j = base; j < texts.size(); ++j) {
                if (j > base)
                    call += QLatin1String(", ");
                call += texts[j];
            }
            call += u')';
            texts.resize(base);
            texts.push_back(call);
            break;
        }
        }
    }
    out.clear();
    // More than one text is left only where the evaluation itself would have ended with too many
    // values; they are put side by side.
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i)
            out += u' ';
        out += texts[i];
    }
    return true;
}

// The only step where the user's settings enter: dates and times follow their formats and a float
// gets their decimal separator, so 2.5 may read 2,5. Strings lose their quotes, and an integer
// keeps the digits it was written with.
QString Engine::resultText(Value &v)
{
    switch (v.kind) {
    case vkString:
    case vkWideString: return v.text;
    case vkDate: return FormatDateTime(QStringLiteral("ddddd"), numberOf(v), DefaultFormatSettings());
    case vkTime: return FormatDateTime(QStringLiteral("tt"), numberOf(v), DefaultFormatSettings());
    case vkDateTime: return FormatDateTime(QStringLiteral("c"), numberOf(v), DefaultFormatSettings());
    case vkFloat: {
        // A copy, so that the value itself goes on holding its "." form.
        QString t = travelText(v);
        const QChar sep = DefaultFormatSettings().DecimalSeparator;
        if (sep != u'.') {
            const qsizetype dot = t.indexOf(u'.');
            if (dot >= 0)
                t[dot] = sep;
        }
        return t;
    }
    default: return travelText(v);
    }
}

// Returns the result or, on failure, a message in its place; callers tell them apart by "CalcErr-"
// or "Calculation error". resultType is set only on success, for blank input and on cancelling, so
// after a failure it keeps what the caller put there.
QString Engine::evaluateOne(const QString &expr, bool &cancel, quint16 &resultType)
{
    cancel = false;
    if (isAllBlank(expr)) {
        resultType = vkString;
        return QString(QLatin1String(""));
    }
    if (depth >= MaxNesting)
        return QStringLiteral("Calculation error: Expressions nested too deeply.");

    // Held by this local pointer, so the items survive when a function called from here empties
    // the cache.
    const std::shared_ptr<const Postfix> pf = postfixOf(expr);
    if (!pf->error.isEmpty())
        return pf->error;
    if (pf->items.empty()) {
        resultType = vkString;
        return QString(QLatin1String(""));
    }

    // Depth grows by one at a time, so at most one state is missing.
    if (states.size() <= size_t(depth))
        states.push_back(std::make_unique<EvalState>());
    EvalState &st = *states[size_t(depth)];
    // Only the outermost evaluation starts afresh; nested ones add to the same character count, so
    // nesting cannot get around the total.
    if (depth == 0) {
        evalSettings.reset();
        builtChars = 0;
    }
    ++depth;
    // Lowers the depth on each way out, exceptions included; otherwise the calculator would creep
    // towards its nesting limit.
    struct DepthGuard {
        int &d;
        ~DepthGuard() { --d; }
    } guard{depth};

    QString err;
    qsizetype cancelAt = -1;
    Outcome outcome = Outcome::Failed;
    try {
        outcome = evaluate(*pf, st, err, cancelAt);
        if (outcome == Outcome::Ok) {
            // On Ok the stack holds exactly one value. The type is set after the text is made,
            // because formatting may raise.
            Value &v = st.stack.front();
            QString text = resultText(v);
            resultType = v.kind;
            return text;
        }
        if (outcome == Outcome::Cancelled) {
            // If rebuilding fails, err is set and the call ends as an ordinary error, without the
            // cancel flag.
            QString rebuilt;
            if (rebuild(*pf, st, cancelAt, rebuilt, err)) {
                cancel = true;
                resultType = vkIdentifier;
                return rebuilt;
            }
        }
    } catch (const Exception &e) {
        err = e.message();
    }
    // Messages with a code are returned unchanged; others get the prefix that marks them as
    // failures.
    if (err.contains(QLatin1String("CalcErr-")))
        return err;
    if (err.isEmpty())
        return QStringLiteral("Calculation error");
    return QStringLiteral("Calculation error: ") + err;
}

bool Engine::findPiece(const QString &text, qsizetype &wholeStart, qsizetype &wholeLen,
                       qsizetype &innerStart, qsizetype &innerLen)
{
    // Finds the first embedded expression: whole covers it with its markers or wrapper, inner only
    // the expression. The outputs are set only when the result is true.
    switch (calc.m_calcType) {
    case ctWzReport: {
        // For "ab<<<x>>>c" the markers stand at 2 and 6, so whole starts at 2 with 7 characters
        // and inner is the one character at 5.
        const qsizetype open = text.indexOf(QLatin1String("<<<"));
        const qsizetype close = text.indexOf(QLatin1String(">>>"));
        if (open < 0 || close < 0 || open >= close)
            return false;
        wholeStart = open;
        wholeLen = close + 3 - open;
        innerStart = open + 3;
        innerLen = close - open - 3;
        return true;
    }
    case ctWzExport:
    case ctWzHtml: {
        const QString &name = calc.m_globalFunctionName;
        if (name.isEmpty())
            return false;
        TPascalTokens tokens;
        if (calc.m_calcType == ctWzHtml)
            tokens = htmlSearchTokens(text);
        else
            PascalTokenize(text, true, true, tokens, false);
        const std::vector<TokenSpan> spans = tokenSpans(text, tokens);
        // A comment may stand between the wrapper's name and its bracket.
        auto nextCode = [&](size_t from) {
            size_t j = from;
            while (j < tokens.size() && tokens[j].TokenType == ptComment)
                ++j;
            return j;
        };
        size_t i = 0;
        // The name must be a token of its own, not a part of a longer name or of a string literal.
        // Its case is ignored whatever the calculator's case setting says.
        for (; i < tokens.size(); ++i)
            if (tokens[i].TokenType == ptSymbol
                && tokens[i].TokenString.compare(name, Qt::CaseInsensitive) == 0)
                break;
        if (i >= tokens.size())
            return false;
        const size_t open = nextCode(i + 1);
        if (open >= tokens.size() || tokens[open].TokenString != QLatin1String("("))
            return false;
        // Counts brackets so that calls inside the expression do not end it early; those in
        // comments are skipped.
        int level = 1;
        size_t j = open + 1;
        for (; j < tokens.size(); ++j) {
            if (tokens[j].TokenType == ptComment)
                continue;
            if (tokens[j].TokenString == QLatin1String("("))
                ++level;
            else if (tokens[j].TokenString == QLatin1String(")") && --level == 0)
                break;
        }
        wholeStart = spans[i].pos;
        const qsizetype innerFrom = spans[open].pos + 1;
        // Without the closing bracket the piece runs to the end of the last token.
        qsizetype innerTo = text.size();
        qsizetype wholeEnd = text.size();
        if (j < tokens.size()) {
            innerTo = spans[j].pos;
            wholeEnd = spans[j].pos + 1;
        } else if (!tokens.empty()) {
            wholeEnd = innerTo = spans.back().pos + spans.back().len;
        }
        wholeLen = wholeEnd - wholeStart;
        // The inner expression without the blanks around it.
        qsizetype a = innerFrom;
        qsizetype b = innerTo;
        // In "x vez_expr( a ) y" the whole piece starts at 2 with 13 characters, and the inner one
        // shrinks to the "a" at 12. If only blanks stand inside, its length becomes 0.
        while (a < b && text[a].isSpace())
            ++a;
        while (b > a && text[b - 1].isSpace())
            --b;
        innerStart = a;
        innerLen = b - a;
        return true;
    }
    case ctSimple: return false;
    default: return false;
    }
}

} // namespace calc_detail

using calc_detail::Engine;

// --- TWzCalculator ----------------------------------------------------------

TWzCalculator::TWzCalculator() : m_engine(std::make_unique<Engine>(*this)) {}

// Defined here because destroying the unique_ptr needs the complete Engine type.
TWzCalculator::~TWzCalculator() = default;

void TWzCalculator::SetExternalFunctions(const QString &value)
{
    if (value == m_externalFunctions)
        return;
    m_externalFunctions = value;
    // Compiled items have settled which names are external, so they do not fit a new list.
    m_engine->cache.clear();
}

void TWzCalculator::SetFunctionNamesCaseSensitive(bool value)
{
    if (value == m_caseSensitive)
        return;
    m_caseSensitive = value;
    // The case setting decides which words are functions and operators, so nothing compiled under
    // the old one can stay.
    m_engine->cache.clear();
}

const FormatSettings &TWzCalculator::UserFormatSettings() const
{
    return DefaultFormatSettings();
}

const FormatSettings &TWzCalculator::EvalFormatSettings() const
{
    std::optional<FormatSettings> &s = m_engine->evalSettings;
    // Made on the first request after an outermost evaluation has dropped it, then reused. The
    // returned reference is good only until the next such evaluation starts.
    if (!s || s->DecimalSeparator != u'.') {
        s = DefaultFormatSettings();
        s->DecimalSeparator = u'.';
        // With "." as the decimal point a "." thousands separator would make
        // 1234.5 read "1.234.50"; numbers then group with ",".
        if (s->ThousandSeparator == u'.')
            s->ThousandSeparator = u',';
    }
    return *s;
}

QString TWzCalculator::Parse(const QString &sText, bool PartialParse, bool &CancelCalcExpression,
                             quint16 &ResultType)
{
    // Without PartialParse the whole text is one expression; with it, only the pieces found by
    // findPiece are replaced and the text around them stays. ctSimple returns the text untouched
    // in both cases.
    CancelCalcExpression = false;
    ResultType = vkNone;
    if (m_calcType == ctSimple)
        return sText;
    if (!PartialParse)
        return m_engine->evaluateOne(sText, CancelCalcExpression, ResultType);

    // Each result stands in the text as a placeholder until the end, so that
    // a result holding "<<<" or a wrapper call (a field's value, say) is
    // printed as it is and never evaluated itself. The placeholders are made
    // of control characters, which the tokenizer takes for blanks.
    QChar marks[2];
    // Takes two control characters that the text does not contain, leaving out the whitespace
    // ones, which are likely in real text. If fewer than two are free, codes 1 and 2 are used, and
    // expand accepts only marks around a valid index.
    int found = 0;
    for (char16_t c = 1; c < 32 && found < 2; ++c)
        if (c != u'\t' && c != u'\n' && c != u'\v' && c != u'\f' && c != u'\r'
            && !sText.contains(QChar(c)))
            marks[found++] = QChar(c);
    if (found < 2) {
        marks[0] = QChar(1);
        marks[1] = QChar(2);
    }
    // Needed only for cancelled pieces, which go back into the text inside their markers or
    // wrapper.
    const QString open = m_calcType == ctWzReport ? QStringLiteral("<<<")
                                                   : m_globalFunctionName + u'(';
    const QString close = m_calcType == ctWzReport ? QStringLiteral(">>>") : QStringLiteral(")");

    // The number between the two marks of a placeholder is the index into this list.
    QStringList results;
    qint64 resultsChars = 0;
    // A piece may hold an earlier piece again; there it stands for its value.
    // The text grows by the results put in, each checked before it goes in.
    auto expand = [&](const QString &s) {
        if (results.isEmpty() || !s.contains(marks[0]))
            return s;
        QString out;
        out.reserve(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == marks[0]) {
                // Taken as a placeholder only if a second mark follows and a valid index stands
                // between them: with "42" as result 0, the text a, mark, 0, mark, b becomes a42b.
                // Anything else is copied as it is. An inserted result is not searched again.
                const qsizetype end = s.indexOf(marks[1], i + 1);
                bool ok = false;
                const qsizetype index = end > i ? s.mid(i + 1, end - i - 1).toLongLong(&ok) : -1;
                if (ok && index >= 0 && index < results.size()) {
                    // Adds what is already written, this result and the rest of the text, so the
                    // check comes before the text grows.
                    CheckBuiltTextLength(qint64(out.size()) + results[index].size() + (s.size() - end - 1),
                                         QStringLiteral("parse"));
                    out += results[index];
                    i = end;
                    continue;
                }
            }
            out += s[i];
        }
        return out;
    };

    QString text = sText;
    try {
        qsizetype wholeStart = 0, wholeLen = 0, innerStart = 0, innerLen = 0;
        // Each pass removes at least the piece just found, with its markers, so the search moves
        // on to the next one.
        while (m_engine->findPiece(text, wholeStart, wholeLen, innerStart, innerLen)) {
            const QString whole = text.mid(wholeStart, wholeLen);
            bool cancel = false;
            quint16 kind = vkNone;
            QString result =
                m_engine->evaluateOne(expand(text.mid(innerStart, innerLen)), cancel, kind);
            if (result.contains(QLatin1String("CalcErr-"))
                || result.contains(QLatin1String("Calculation error"))) {
                // An error in one piece becomes the result for the whole text, and a cancel noted
                // for an earlier piece no longer counts.
                CancelCalcExpression = false;
                return result;
            }
            if (cancel) {
                // The rebuilt expression goes back into its wrapper so that it can be evaluated
                // later. The flag stays set even if the following pieces are computed.
                result = open + result + close;
                CancelCalcExpression = true;
            }
            // With several pieces, the type reported is that of the last one.
            ResultType = kind;
            const QString placeholder = marks[0] + QString::number(results.size()) + marks[1];
            resultsChars += result.size();
            if (resultsChars > MaxBuiltTextTotal)
                throw ETextTooLong(CalcErrMessage(ceTextsTooLong, QString::number(MaxBuiltTextTotal)));
            results.append(result);
            text.replace(wholeStart, wholeLen, placeholder);
            // The same piece elsewhere in the text is evaluated only once. In "vez_expr(1)
            // vez_expr(vez_expr(1))" the first pass also replaces the inner call, and the second
            // piece then holds a placeholder that expand fills in before evaluating.
            text.replace(whole, placeholder);
        }
        return expand(text);
    } catch (const ETextTooLong &e) {
        // Caught apart because this message already carries its code and needs no prefix.
        CancelCalcExpression = false;
        return e.message();
    } catch (const Exception &e) {
        CancelCalcExpression = false;
        return QStringLiteral("Calculation error: ") + e.message();
    }
}

qint32 TWzCalculator::GetFunctionParamCount(const QString &FunctionName,
                                            TFunctionParamDefs &FunctionParamDefs)
{
    // External names take precedence, as they do in compile.
    if (m_engine->isExternal(FunctionName))
        return m_engine->externalParamCount(FunctionName, FunctionParamDefs);
    const qint32 count = m_engine->builtinParamCount(FunctionName);
    FunctionParamDefs.clear();
    // SetBuiltinParamDefs expects the list already at its full size.
    FunctionParamDefs.resize(count);
    SetBuiltinParamDefs(FunctionName.toLower(), FunctionParamDefs);
    return count;
}

bool TWzCalculator::ListFunctionParams(const QString &sText, const QString &sFuncs,
                                       const QString &ComponentName, const QString &PropertyName,
                                       bool PartialParse, bool DeterministicParams,
                                       TFunctionDescrs &List)
{
    // Adds one entry for each call found and leaves earlier entries in List alone; the result
    // tells whether any were added.
    if (m_calcType == ctSimple)
        return false;
    // The lists can simply be joined because each name ends with a comma.
    const QString funcs = sFuncs.isEmpty()
        ? m_externalFunctions + BuiltinFunctionsWithParams + BuiltinFunctionsWithoutParams
        : sFuncs;
    // A text without the markers or the wrapper's name is read as one expression instead.
    if (PartialParse) {
        if (m_calcType == ctWzReport)
            PartialParse = sText.contains(QLatin1String("<<<")) && sText.contains(QLatin1String(">>>"));
        else
            PartialParse = !m_globalFunctionName.isEmpty()
                && sText.contains(m_globalFunctionName, Qt::CaseInsensitive);
    }
    const qsizetype before = List.size();
    // Comments are part of the arguments when a component name is given and are skipped otherwise.
    const bool withComments = !ComponentName.isEmpty();

    auto scan = [&](const QString &expr, qsizetype base) {
        TPascalTokens tokens;
        PascalTokenize(expr, true, true, tokens, false);
        const std::vector<TokenSpan> spans = tokenSpans(expr, tokens);
        auto skipped = [&](size_t k) {
            return !withComments && tokens[k].TokenType == ptComment;
        };
        auto nextToken = [&](size_t from) {
            size_t k = from;
            while (k < tokens.size() && skipped(k))
                ++k;
            return k;
        };
        // Goes on through the arguments too, so max(min(1, 2), 3) gives an entry for max and then
        // one for min.
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (skipped(i))
                continue;
            const TPascalToken &tok = tokens[i];
            if (tok.TokenString.isEmpty() || tok.TokenType == ptString
                || tok.TokenType == ptWideString
                || !NameInCommaList(tok.TokenString, funcs, m_caseSensitive))
                continue;
            TFunctionParamDefs defs;
            // Definitions whose name starts with "@" do not count as parameters here; a function
            // with no others is listed without looking for brackets.
            qint32 count = GetFunctionParamCount(tok.TokenString, defs);
            for (const TFunctionParamDef &d : defs)
                if (d.ParamName.startsWith(u'@'))
                    --count;
            // Positions count from one in the whole text: for max(1, 2) at its start the name is
            // at 1 and the bracket at 4.
            const qint32 position = qint32(base + spans[i].pos + 1);
            TFunctionDescr descr;
            descr.FunctionName = tok.TokenString;
            descr.ComponentName = ComponentName;
            descr.PropertyName = PropertyName;
            descr.PositionInExpression = position;
            if (count == 0) {
                List.append(descr);
                continue;
            }
            if (count < 0)
                continue;
            const size_t open = nextToken(i + 1);
            if (open >= tokens.size() || tokens[open].TokenString != QLatin1String("("))
                continue;
            descr.BracketPositionInExpression =
                qint32(position + tok.TokenString.size() + tokens[open].BlanksBeforeToken.size());

            QString arg;
            int argTokens = 0;
            char16_t argKind = ptEndOfText;
            bool sawComma = false;
            // A comma closes an argument even if it is empty, and after a comma so does the last
            // bracket: f() has no parameters, f(1,) has two.
            auto finishArg = [&](bool always) {
                if (!always && argTokens == 0)
                    return;
                TFunctionParam p;
                p.ParamValue = arg;
                // The type is known only for an argument of a single token; a longer one stays
                // fptUnknown, even when it is evaluated below.
                p.ParamType = argTokens == 1 ? ValueKindToParamType(argKind) : fptUnknown;
                if (argTokens > 1 && DeterministicParams) {
                    bool cancel = false;
                    quint16 kind = vkNone;
                    p.ParamValue = m_engine->evaluateOne(arg, cancel, kind);
                }
                descr.FunctionParams.append(p);
                arg.clear();
                argTokens = 0;
            };
            int level = 1;
            for (size_t k = open + 1; k < tokens.size(); ++k) {
                if (skipped(k))
                    continue;
                const TPascalToken &t = tokens[k];
                // Brackets inside an argument are kept as part of it, and commas between them do
                // not separate arguments of this call.
                if (t.TokenString == QLatin1String("(")) {
                    ++level;
                } else if (t.TokenString == QLatin1String(")")) {
                    if (--level == 0) {
                        finishArg(sawComma);
                        break;
                    }
                } else if (level == 1 && t.TokenString == QLatin1String(",")) {
                    finishArg(true);
                    sawComma = true;
                    continue;
                }
                // The blanks before the first token are dropped; those between tokens are kept as
                // written.
                if (argTokens == 0)
                    arg = t.TokenString;
                else
                    arg += t.BlanksBeforeToken + t.TokenString;
                argKind = t.TokenType;
                ++argTokens;
            }
            List.append(descr);
        }
    };

    if (PartialParse) {
        QString rest = sText;
        qsizetype offset = 0;
        qsizetype wholeStart = 0, wholeLen = 0, innerStart = 0, innerLen = 0;
        while (m_engine->findPiece(rest, wholeStart, wholeLen, innerStart, innerLen)) {
            scan(rest.mid(innerStart, innerLen), offset + innerStart);
            // The search always starts at the beginning of the rest, so the part cut off is added
            // to offset to keep positions relative to the whole text.
            const qsizetype cut = wholeStart + wholeLen;
            offset += cut;
            rest = rest.mid(cut);
        }
    } else {
        scan(sText, 0);
    }
    return List.size() > before;
}

// --- syntax check -----------------------------------------------------------

namespace {

bool checkOneExpression(const QString &expr, qsizetype base, const QString &externalFunctions,
                        bool allowEscapes, qint32 &errLength, qint32 &errPos, QString &errMsg)
{
    // Stops at the first error. Positions count from zero and have base added; errLength 0 means
    // that no single token is to blame.
    TPascalTokens tokens;
    try {
        PascalTokenize(expr, true, true, tokens, true);
    } catch (const Exception &e) {
        errMsg = e.message();
        errLength = 0;
        errPos = qint32(base);
        return false;
    }
    const std::vector<TokenSpan> spans = tokenSpans(expr, tokens);
    // Names are compared without case here.
    auto known = [&](const QString &name) {
        return NameInCommaList(name, OperatorList, false)
            || NameInCommaList(name, BuiltinFunctionsWithParams, false)
            || NameInCommaList(name, BuiltinFunctionsWithoutParams, false)
            || NameInCommaList(name, externalFunctions, false);
    };
    int level = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TPascalToken &t = tokens[i];
        QString message;
        if (t.TokenType == u'(') {
            ++level;
        } else if (t.TokenType == u')') {
            // A bracket too many is reported where it stands: in max(1)) it is the one at 6. An
            // unclosed one shows only at the end and has no place of its own.
            if (--level < 0)
                message = CalcErrMessage(ceParenthesesNotBalanced);
        } else if (t.TokenType == ptSymbol && !t.TokenString.isEmpty()) {
            const QString &s = t.TokenString;
            const QChar first = s.front();
            bool unknown = false;
            // The truth values are in none of the lists and have to be let through first. A name
            // cannot start with a digit, and a symbol starting with anything but a letter has to
            // be an operator.
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                unknown = false;
            else if (first.isDigit())
                unknown = true;
            else if (!first.isLetter())
                unknown = !NameInCommaList(s, OperatorList, false);
            else
                unknown = !known(s);
            if (unknown)
                message = CalcErrMessage(ceUnknownIdentifier, s);
        } else if (t.TokenType == ptString || t.TokenType == ptWideString) {
            // A line break inside a string means that its closing apostrophe was missing on that
            // line.
            if (t.TokenString.contains(u'\r') || t.TokenString.contains(u'\n'))
                message = CalcErrMessage(ceUnterminatedString);
        } else if (t.TokenType == ptEscape && !allowEscapes) {
            message = CalcErrMessage(ceEscapeNotAllowed);
        }
        if (!message.isEmpty()) {
            errMsg = message;
            errPos = qint32(base + spans[i].pos);
            errLength = qint32(spans[i].len);
            return false;
        }
    }
    if (level != 0) {
        errMsg = CalcErrMessage(ceParenthesesNotBalanced);
        errPos = qint32(base);
        errLength = 0;
        return false;
    }
    return true;
}

} // namespace

bool CheckExpressionsInText(const QString &Text, TCalcType CalcType,
                            const QString &ExternalFunctions, qint32 &ErrLength, qint32 &ErrPos,
                            QString &ErrMsg, bool AllowEscapes)
{
    ErrLength = 0;
    ErrPos = 0;
    ErrMsg.clear();
    // The wrapper counts only when it is also listed as an external function; otherwise the text
    // is checked as it stands.
    const bool wrapped = Text.toLower().contains(QLatin1String("vez_expr"))
        && ExternalFunctions.toLower().contains(QLatin1String("vez_expr,"));
    const bool brackets = CalcType == ctWzReport && Text.contains(QLatin1String("<<<"));

    if (!wrapped && !brackets)
        return checkOneExpression(Text, 0, ExternalFunctions, AllowEscapes, ErrLength, ErrPos,
                                  ErrMsg);

    // Used only for its piece search; nothing is evaluated with it.
    TWzCalculator calc;
    calc.SetFunctionNamesCaseSensitive(false);
    calc.SetGlobalFunctionName(QStringLiteral("vez_expr"));
    // Report text that contains wrapper calls is searched for those instead of for the brackets.
    calc.SetCalcType(CalcType == ctWzReport && wrapped ? ctWzExport : CalcType);
    QString rest = Text;
    qsizetype offset = 0;
    try {
        qsizetype wholeStart = 0, wholeLen = 0, innerStart = 0, innerLen = 0;
        while (Engine::of(calc).findPiece(rest, wholeStart, wholeLen, innerStart, innerLen)) {
            if (!checkOneExpression(rest.mid(innerStart, innerLen), offset + innerStart,
                                    ExternalFunctions, AllowEscapes, ErrLength, ErrPos, ErrMsg))
                return false;
            // As in ListFunctionParams, offset keeps the error position relative to the whole
            // text.
            const qsizetype cut = wholeStart + wholeLen;
            offset += cut;
            rest = rest.mid(cut);
        }
    } catch (const Exception &e) {
        // The text could not be read into tokens, so there is no position to report.
        ErrMsg = e.message();
        ErrPos = 0;
        ErrLength = 0;
        return false;
    }
    return true;
}

QString ExtractWrappedExpression(const QString &Text, const QString &FunctionName)
{
    // Spares texts without the name the cost of being read into tokens.
    if (FunctionName.isEmpty() || !Text.contains(FunctionName, Qt::CaseInsensitive))
        return Text;
    TWzCalculator calc;
    calc.SetFunctionNamesCaseSensitive(false);
    calc.SetGlobalFunctionName(FunctionName);
    calc.SetCalcType(ctWzExport);
    try {
        qsizetype wholeStart = 0, wholeLen = 0, innerStart = 0, innerLen = 0;
        // Only the first call counts, and the blanks around its argument are gone: vez_expr( a + 1
        // ) gives a + 1.
        if (Engine::of(calc).findPiece(Text, wholeStart, wholeLen, innerStart, innerLen))
            return Text.mid(innerStart, innerLen);
    } catch (const Exception &) {
        // Ignored: text the scanner cannot read holds no wrapped expression; it is returned whole.
    }
    return Text;
}

} // namespace tabulix
