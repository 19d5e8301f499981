/*
 * Guesses a result type from the text alone, in two stages. An expression that is just one listed
 * name gets its type directly; otherwise the text is split into tokens, the first token suggests
 * date-time or number, and the count of known names can overrule a date-time. Whatever fits
 * neither is a string.
 */
#include "wzcommon/expressions/wzExpressionType.h"

#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/expressions/wzPascalParser.h"

namespace tabulix {

namespace {

// These names mean an integer only when they are the whole expression. Most stand in floatStarters
// too, so "page_number" gives an integer, but "page_number + 1" a float if the name is known.
const QString integerNames = QStringLiteral(
    "max,min,ceil,power,int,abs,frac,sqrt,round,exp,ln,cos,sin,tan,atan,length,pos,file_size,substr_count,"
    "compare_date_time,date_time_diff,record_number,page_number,page_count,page_height,page_width,"
    "page_left_margin,page_right_margin,page_top_margin,page_bottom_margin,");

const QString dateTimeStarters =
    QStringLiteral("date,time,date_time,add_date_time,file_created,file_last_modified,file_last_accessed,");

const QString floatStarters = QStringLiteral(
    "dataset_row_count,dataset_row_count_ex,dataset_min,dataset_max,dataset_sum,dataset_avg,dataset_count,"
    "dataset_min_ex,dataset_max_ex,dataset_sum_ex,dataset_avg_ex,dataset_count_ex,dataset_row_number,"
    "dataset_group_number,page_number,page_count,page_height,page_width,page_left_margin,page_right_margin,"
    "page_top_margin,page_bottom_margin,max,min,ceil,power,int,abs,frac,sqrt,round,exp,ln,cos,sin,tan,atan,"
    "length,pos,file_size,substr_count,compare_date_time,date_time_diff,");

bool inList(const QString &name, const QString &list) { return NameInCommaList(name, list, false); }

} // namespace

TFieldType GuessExpressionFieldTypeByNames(const QString &Text, const QString &KnownNames)
{
    // Lower case here lets the comparisons below use plain lower-case names.
    const QString text = Text.trimmed().toLower();
    if (text.isEmpty())
        return ftString;
    if (inList(text, integerNames))
        return ftInteger;
    if (text == QLatin1String("date_time"))
        return ftDateTime;
    if (text == QLatin1String("date"))
        return ftDate;
    if (text == QLatin1String("time"))
        return ftTime;

    TPascalTokens tokens;
    PascalTokenize(text, false, false, tokens);
    enum { none, dateTime, floating } kind = none;
    int knownCount = 0;
    bool first = true;
    for (const TPascalToken &token : tokens) {
        if (token.TokenType == ptEndOfText)
            break;
        // Only names and numbers count: a quoted 'date' is a text.
        const bool isName = token.TokenType == ptSymbol && inList(token.TokenString, KnownNames);
        if (isName)
            ++knownCount;
        // Only the first token can set the kind, so an expression that opens with a bracket or a
        // quoted text ends up as a string.
        if (first) {
            if (isName && inList(token.TokenString, dateTimeStarters))
                kind = dateTime;
            else if (isName && inList(token.TokenString, floatStarters))
                kind = floating;
            else if (!isName && (token.TokenType == ptInteger || token.TokenType == ptFloat)
                     && IsNumberText(token.TokenString, true))
                kind = floating;
            first = false;
        }
    }
    // "date + 1" holds one known name and is a date-time. With a second known name, as in "date -
    // time", the result is a string.
    if (kind == dateTime && knownCount == 1)
        return ftDateTime;
    if (kind == floating)
        return ftFloat;
    return ftString;
}

} // namespace tabulix
