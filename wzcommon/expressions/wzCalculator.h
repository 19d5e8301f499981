#pragma once

// The report expression language: one expression, or the expressions
// embedded in a text, evaluated to a result text and a value kind.
//
// The calculator never raises because an expression is wrong; the result
// text then holds the error ("CalcErr-nnnnn: ..." or "Calculation error...").
// Values only the caller knows (fields, parameters, page numbers, report
// functions) come in as external functions through two callbacks.
//
// Parsed expressions are cached per calculator (by text, for the current
// external-function list and case setting), so evaluating the same text again
// does no tokenizing.

#include "platform/rtl/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

namespace tabulix {

struct FormatSettings;

enum TFunctionParamType {
    fptString,
    fptNumeric,
    fptBoolean,
    fptDate,
    fptTime,
    fptDateTime,
    fptUnknown,
    fptAnyType,
    fptDbNull
};

struct TFunctionParam {
    QString ParamName;
    TFunctionParamType ParamType = fptString;
    QString ParamValue;
};
using TFunctionParams = QList<TFunctionParam>;

struct TFunctionValue {
    QString AValue;
    TFunctionParamType AType = fptString;
};

struct TFunctionParamDef {
    QString ParamName;
    TFunctionParamType ParamType = fptString;
    QString DefaultValue;
};
using TFunctionParamDefs = QList<TFunctionParamDef>;

struct TFunctionDescr {
    QString FunctionName;
    TFunctionParams FunctionParams;
    QString ComponentName;
    QString PropertyName;
    qint32 PositionInExpression = 0;        // 1-based, in the whole text
    qint32 BracketPositionInExpression = 0; // 1-based; 0 for a call without "("
};
using TFunctionDescrs = QList<TFunctionDescr>;

// How expressions sit in a text.
enum TCalcType {
    ctSimple,   // no evaluation
    ctWzReport, // between "<<<" and ">>>"
    ctWzHtml,   // calls of the global function inside HTML text
    ctWzExport  // calls of the global function inside plain text
};

// Value kinds: the tokenizer's token kinds extended. Parse reports the kind
// of its result.
enum : quint16 {
    vkNone = 0,
    vkIdentifier = 1,
    vkString = 2,
    vkInteger = 3,
    vkFloat = 4,
    vkWideString = 5,
    vkDbNull = 8,
    vkDate = 11,
    vkTime = 12,
    vkDateTime = 13,
    vkBoolean = 14,
    vkFunction = 15,
    vkOperator = 16
};

// The messages of the expression language. Codes 8 to 19 are produced by the
// report and export engines' function handlers and passed on unchanged.
enum TCalcErr {
    ceTypeMismatchInFunction = 1, // %s function
    ceTypeMismatch,
    ceTooFewOperandsFor,          // %s operator
    ceTooFewOperands,
    ceTooFewParameters,           // %s function
    ceAdjacentOperators,          // %s, %s
    ceSyntaxError,                // %s expression
    ceInvalidGroupLevel,          // %s function
    ceBlankFieldName,
    ceUnknownError,
    ceNotParameterized,
    ceUnknownField,               // %s
    ceUnknownImageType,           // %s
    ceInvalidImageWidth,          // %s
    ceInvalidImageHeight,         // %s
    ceUnknownLoopType,
    ceInvalidLoopStart,
    ceInvalidLoopEnd,
    ceFunctionNotSupported,       // %s
    ceUnknownIdentifier,          // %s
    ceUnterminatedString,
    ceEscapeNotAllowed,
    ceParenthesesNotBalanced,
    ceTextTooLong,                // %s function, %s characters
    ceTextsTooLong                // %s characters
};

// The longest text an expression builds: a function result, texts joined by
// "+", a file read, a variable's value, the whole text of embedded
// expressions. One expression in a template cannot ask for gigabytes.
inline constexpr int MaxBuiltTextLength = 16777216;

// What one evaluation may build in all, counting every text it makes on the
// way: many texts of the longest length kept side by side would otherwise
// add up to gigabytes just the same.
inline constexpr qint64 MaxBuiltTextTotal = 4 * qint64(MaxBuiltTextLength);

// Raised where a text would grow past MaxBuiltTextLength; the calculator
// turns it into the result's error text like any other failure.
class ETextTooLong : public Exception {
public:
    using Exception::Exception;
};

// The one check of every text an expression builds: called with the length
// the text WILL have, before anything is allocated for it. Raises
// ETextTooLong with the CalcErr-00024 message naming the builder (a function
// name or an operator).
void CheckBuiltTextLength(qint64 Length, const QString &Builder);

// The message of a code with its "%s" places filled in order.
QString CalcErrMessage(TCalcErr code, const QString &arg1 = QString(),
                       const QString &arg2 = QString());

TFunctionParamType ValueKindToParamType(quint16 kind);
quint16 ParamTypeToValueKind(TFunctionParamType type);

class TWzCalculator;

using TOnGetFunctionParamCountEvent =
    std::function<void(TWzCalculator *Sender, const QString &FunctionName,
                       qint32 &FunctionParamCount, TFunctionParamDefs &FunctionParamDefs)>;

using TOnGetFunctionValueEvent = std::function<void(
    TWzCalculator *Sender, const QString &FunctionName, const TFunctionParams &FunctionParams,
    TFunctionValue &FunctionValue, bool &CancelCalcExpression, QString &ErrMsg)>;

namespace calc_detail {
struct Engine;
}

class TWzCalculator {
public:
    TWzCalculator();
    virtual ~TWzCalculator();
    TWzCalculator(const TWzCalculator &) = delete;
    TWzCalculator &operator=(const TWzCalculator &) = delete;

    TCalcType CalcType() const { return m_calcType; }
    void SetCalcType(TCalcType value) { m_calcType = value; }

    // Comma-terminated names: "a,b,c,".
    const QString &ExternalFunctions() const { return m_externalFunctions; }
    void SetExternalFunctions(const QString &value);

    bool FunctionNamesCaseSensitive() const { return m_caseSensitive; }
    void SetFunctionNamesCaseSensitive(bool value);

    const QString &GlobalFunctionName() const { return m_globalFunctionName; }
    void SetGlobalFunctionName(const QString &value) { m_globalFunctionName = value; }

    const TOnGetFunctionValueEvent &OnGetFunctionValue() const { return m_onGetFunctionValue; }
    void SetOnGetFunctionValue(TOnGetFunctionValueEvent handler)
    {
        m_onGetFunctionValue = std::move(handler);
    }

    const TOnGetFunctionParamCountEvent &OnGetFunctionParamCount() const
    {
        return m_onGetFunctionParamCount;
    }
    void SetOnGetFunctionParamCount(TOnGetFunctionParamCountEvent handler)
    {
        m_onGetFunctionParamCount = std::move(handler);
    }

    // Kept for the owner's own function handler; the calculator never reads it.
    TFunctionParams &VirtualFunctionParams() { return m_virtualFunctionParams; }
    const TFunctionParams &VirtualFunctionParams() const { return m_virtualFunctionParams; }

    // The text with its expression (or, with PartialParse, its embedded
    // expressions) evaluated. CancelCalcExpression comes back true when a
    // function postponed the evaluation; the result then holds the rebuilt
    // expression. ResultType is the kind of the result.
    QString Parse(const QString &sText, bool PartialParse, bool &CancelCalcExpression,
                  quint16 &ResultType);

    // Appends one entry per function call of sFuncs (all function names when
    // empty) found in the text; true when at least one was appended.
    bool ListFunctionParams(const QString &sText, const QString &sFuncs,
                            const QString &ComponentName, const QString &PropertyName,
                            bool PartialParse, bool DeterministicParams, TFunctionDescrs &List);

    // Number of values a call of the function takes, and its parameter
    // definitions.
    qint32 GetFunctionParamCount(const QString &FunctionName, TFunctionParamDefs &FunctionParamDefs);

    // The user's settings that results are written in (decimal separator,
    // date and time forms), and the same with "." as decimal separator, which
    // numbers use while they travel through an evaluation.
    const FormatSettings &UserFormatSettings() const;
    const FormatSettings &EvalFormatSettings() const;

private:
    friend struct calc_detail::Engine;

    TCalcType m_calcType = ctWzReport;
    QString m_externalFunctions;
    bool m_caseSensitive = true;
    QString m_globalFunctionName;
    TOnGetFunctionValueEvent m_onGetFunctionValue;
    TOnGetFunctionParamCountEvent m_onGetFunctionParamCount;
    TFunctionParams m_virtualFunctionParams;
    std::unique_ptr<calc_detail::Engine> m_engine;
};

// True when every expression of the text is well formed; otherwise ErrMsg,
// the 0-based position of the offending token in the text and its length.
bool CheckExpressionsInText(const QString &Text, TCalcType CalcType,
                            const QString &ExternalFunctions, qint32 &ErrLength, qint32 &ErrPos,
                            QString &ErrMsg, bool AllowEscapes);

// The argument of the first call of the wrapper function in the text; the
// text itself when there is none.
QString ExtractWrappedExpression(const QString &Text, const QString &FunctionName);

// The trimmed text is a 32-bit integer (sign and digits, or "$" and hex
// digits), or with AllowFloat a number with "." and an optional exponent.
bool IsNumberText(const QString &Text, bool AllowFloat);

// Name is one of the comma-terminated items of List.
bool NameInCommaList(QStringView Name, QStringView List, bool CaseSensitive);

// Without enclosing apostrophes, doubled apostrophes made single.
QString UnquotePascalString(const QString &Text);

// The form a string travels in to external functions: in apostrophes, with
// each apostrophe doubled. UnquotePascalString gives the text back.
QString QuotePascalString(QStringView Text);

// The text as a string literal of the language: apostrophes doubled,
// control characters (which end a literal) and the second of two "<" or ">"
// (which would make the markers of embedded expressions) as #nnn codes.
QString TextLiteral(QStringView Text);

// What stands between the apostrophes of a literal for the text: the same
// escaping, so that it can be put inside a literal already open.
QString TextLiteralBody(QStringView Text);

// A value that has no type of its own (a report variable's text) as a
// literal of the type it reads as: a plain decimal number (with "." or the
// user's decimal separator) as a number, True and False as Booleans,
// anything else as a string literal. Inserted into an expression, it is
// always exactly one value, never code.
QString ValueLiteral(const QString &Value);

} // namespace tabulix
