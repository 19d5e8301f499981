#pragma once

// Leaf text routines: unique names, quoting by style, Name=Value rewriting,
// shortening, line splitting for a fixed width, counting, caption clean-up.
//
// Quoting styles: 0 none, 1 double quotes, 2 single quotes, 3 backticks,
// 4 square brackets; any other value behaves like 0.
//
// Identifier characters are ASCII letters, digits, "$" and "_", and every
// character above 127.

#include "wzcommon/foundation/wzTypes.h"

#include <QByteArray>
#include <QString>

namespace tabulix {

class TStrings;

// --- enclosing and unquoting ------------------------------------------------
// A text is enclosed in a character when it is longer than one character and
// starts and ends with it.

QString EncloseInBrackets(const QString &text, QChar bracket);
QString StripEnclosingChars(const QString &text, QChar opening, QChar closing);
QString UnquoteSingle(const QString &text);
QString UnquoteBackticks(const QString &text);
QString UnquoteDouble(const QString &text);
QString QuoteWithChar(const QString &text, QChar quote);
QString EnsureDoubleQuoted(const QString &text);
QString QuoteByStyle(const QString &name, int style);
QString UnquoteByStyle(const QString &name, int style);
bool IsEnclosedInChar(const QString &text, QChar c);
bool IsDoubleQuoted(const QString &text);
bool IsParenthesized(const QString &text);
bool IsBracketed(const QString &text);
bool IsQuotedByStyle(const QString &name, int style);
// A well-formed quoted identifier of the style: enclosed in its quotes, and
// every closing quote inside doubled, so that the quoting cannot end early.
bool IsQuotedIdentifier(const QString &name, int style);
bool DetectQuoteStyle(const QString &name, int &style);
bool HasNonIdentifierChars(const QString &text);

// --- names, values and lists ------------------------------------------------

// base, base1, base2 ... not yet in list (by the list's own search), kept
// within maxLength (0 = no limit) by cutting the base.
QString MakeUniqueName(const QString &base, int maxLength, const TStrings &list);
QString DefaultIfEmpty(const QString &text, const QString &defaultText);
QString PadLeft(const QString &text, QChar c, int width);
QString TruncateWithEllipsis(const QString &text, int length);
TStringArray SplitToArray(const QString &text, const QString &separator);
// Replaces the value of name=value (also "name= value", "name = value") in
// a text of separated items; the result's items are joined by blanks.
QString ReplaceDelimitedValue(const QString &text, QChar separator, bool caseSensitive, const QString &name,
                              const QString &newValue);
bool IsInDelimitedList(const QString &text, const QString &list, QChar separator);
QString ExtractBetweenChars(const QString &text, QChar c);
QString ReplaceAllSubstrings(const QString &text, const QString &search, const QString &replacement, bool ignoreCase);
QString CapitalizeWords(const QString &text);
QString StripAccelerator(const QString &caption);
QString StripNulAndDleChars(const QString &text);
QString WordToHex(quint16 value);
bool SearchTextBuf(const QString &text, const QString &search, bool matchCase, bool wholeWord);

// --- counting ---------------------------------------------------------------

int CountSubstrings(const QString &text, const QString &substring);
int CountOccurrences(const QString &text, const QString &substring);
int CountSubstringsAnsi(const QByteArray &text, const QByteArray &substring);
// A quote opens a quoted part only as the first character of a field.
// Returns the 1-based position of the first delimiter outside quotes, 0 for none.
int PosOfDelimiterOutsideQuotes(char delimiter, char quote, const QByteArray &line);
int CountDelimitersOutsideQuotes(const QByteArray &line, char delimiter, char quote);

// --- splitting into lines ---------------------------------------------------

void SplitTextToLines(const QString &text, int width, bool wrap, bool trimLeft, bool trimRight, bool keepEnd,
                      TStrings &lines);

// "&", "<", ">" and both quotes as HTML character references.
QString HtmlEscape(const QString &Text);

} // namespace tabulix
