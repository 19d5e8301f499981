#pragma once

// Built-in functions of the expression language, looked up by the
// calculator when it prepares an expression.

#include "wzcommon/expressions/wzCalculator.h"

#include <QStringView>

namespace tabulix {

// Computes one call. Params hold the values: strings as they are (not
// quoted, unlike what external functions get), numbers with "." as decimal
// point; a string result is returned plain. Failures are reported through
// ErrMsg or by raising an Exception.
using TBuiltinFunctionProc = void (*)(TWzCalculator &Calculator, const TFunctionParams &Params,
                                      TFunctionValue &Value, bool &CancelCalcExpression,
                                      QString &ErrMsg);

// The names the language knows as functions, comma-terminated.
extern const QString BuiltinFunctionsWithParams;
extern const QString BuiltinFunctionsWithoutParams;

// The implementation of the built-in function with this lower-case name;
// nullptr when the name is no built-in function or it has no implementation.
TBuiltinFunctionProc FindBuiltinFunction(QStringView LowerName);

// Fills the definitions of a built-in function (already sized to its
// parameter count, every entry an empty string) with its parameter types and
// defaults.
void SetBuiltinParamDefs(QStringView LowerName, TFunctionParamDefs &Defs);

// Texts of the platform's arithmetic failures.
inline constexpr const char *MsgInvalidOp = "Invalid floating point operation";
inline constexpr const char *MsgOverflow = "Floating point overflow";
inline constexpr const char *MsgFloatZeroDivide = "Floating point division by zero";

} // namespace tabulix
