/*
 * Wires a calculator to two canned callbacks, one giving parameter counts and one giving values,
 * so that tests can evaluate expression texts without a real report. SetUp registers the external
 * names and both callbacks; eval then passes a text to Parse and gathers the text, kind and cancel
 * flag. runCases repeats this over a table under both separator settings. The callbacks read
 * pagesKnown and failMessage when they are called, so a test sets these before eval, and they
 * record seenSeparator and countCalls for it to check afterwards.
 */
#pragma once

// A calculator with a handful of external functions, as the report engine
// would supply them: fields of the current record, a function that postpones
// its value, one that fails with a given message, and one that raises.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/expressions/wzCalculator.h"

#include <QHash>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tabulix::test {

// One expression and what it gives with "." and with "," as the user's
// decimal separator (nullptr when the same), with the kind of its value.
struct CalcCase {
    const char *expr;
    const char *dot;
    const char *comma;
    quint16 kind;
};

struct CalcResult {
    QString text;
    quint16 kind = 0;
    bool cancelled = false;
};

// "." settings with year-first dates, or "," settings with day-first dates.
inline FormatSettings calcSettings(bool decimalComma)
{
    FormatSettings fs = FormatSettings::invariant();
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.TimeSeparator = u':';
    if (decimalComma) {
        fs.DecimalSeparator = u',';
        fs.ThousandSeparator = u'.';
        fs.DateSeparator = u'.';
        // The slash stands for DateSeparator, so day 45000 prints as 15.03.2023 here and as
        // 2023-03-15 in the other branch.
        fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    } else {
        fs.DateSeparator = u'-';
        fs.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    }
    return fs;
}

class CalculatorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        calc.SetExternalFunctions(QStringLiteral(
            "Price,Qty,Name,Born,Stamp,Clock,Nothing,Flag,Note,Wrapped,boom,again,twice,pc,fail,"
            "typeof,pair,"));
        calc.SetOnGetFunctionParamCount([this](TWzCalculator *, const QString &name,
                                               qint32 &count, TFunctionParamDefs &) {
            ++countCalls;
            // Lower-casing lets PRICE and price reach the same branch; whether a spelling reaches
            // the handler at all is up to the calculator.
            const QString n = name.toLower();
            if (n == QLatin1String("pair"))
                count = 2;
            else if (n == QLatin1String("twice") || n == QLatin1String("pc")
                     || n == QLatin1String("fail") || n == QLatin1String("typeof"))
                count = 1;
            else
                count = 0;
        });
        calc.SetOnGetFunctionValue([this](TWzCalculator *sender, const QString &name,
                                          const TFunctionParams &params, TFunctionValue &value,
                                          bool &cancel, QString &err) {
            EXPECT_EQ(sender, &calc);
            seenSeparator = DefaultFormatSettings().DecimalSeparator;
            const QString n = name.toLower();
            // Built once and keyed in lower case to match n. The numbers use a dot whatever the
            // user's separator is, and dates are day counts, so 45000.5 is noon of day 45000.
            static const QHash<QString, QPair<QString, TFunctionParamType>> fields = {
                {QStringLiteral("price"), {QStringLiteral("12.5"), fptNumeric}},
                {QStringLiteral("qty"), {QStringLiteral("3"), fptNumeric}},
                {QStringLiteral("name"), {QStringLiteral("O'Brien"), fptString}},
                {QStringLiteral("born"), {QStringLiteral("45000"), fptDate}},
                {QStringLiteral("stamp"), {QStringLiteral("45000.5"), fptDateTime}},
                {QStringLiteral("clock"), {QStringLiteral("0.75"), fptTime}},
                {QStringLiteral("nothing"), {QString(), fptDbNull}},
                {QStringLiteral("flag"), {QStringLiteral("True"), fptBoolean}},
                {QStringLiteral("note"), {QStringLiteral("<<<1+1>>>"), fptString}},
                {QStringLiteral("wrapped"), {QStringLiteral("vez_expr(1+1)"), fptString}},
            };
            if (fields.contains(n)) {
                value.AValue = fields[n].first;
                value.AType = fields[n].second;
            } else if (n == QLatin1String("twice")) {
                // Parameter texts carry a dot even under comma settings, so both directions use
                // the invariant form: 1.25 comes back as 2.5, not 2,5.
                value.AValue = FloatToStr(StrToFloat(params[0].ParamValue,
                                                     FormatSettings::invariant()) * 2,
                                          FormatSettings::invariant());
                value.AType = fptNumeric;
            } else if (n == QLatin1String("pair")) {
                // Joins the raw texts, which shows that string parameters arrive quoted: pair('a',
                // 1) gives 'a'|1.
                value.AValue = params[0].ParamValue + u'|' + params[1].ParamValue;
                value.AType = fptString;
            } else if (n == QLatin1String("typeof")) {
                value.AValue = QString::number(int(params[0].ParamType));
                value.AType = fptNumeric;
            } else if (n == QLatin1String("pc")) {
                // Until a test sets pagesKnown the value is postponed: cancel is raised and value
                // stays untouched.
                if (pagesKnown) {
                    value.AValue = QStringLiteral("7");
                    value.AType = fptNumeric;
                } else {
                    cancel = true;
                }
            } else if (n == QLatin1String("fail")) {
                err = failMessage;
            } else if (n == QLatin1String("again")) {
                // Re-enters Parse on the same calculator from inside its own callback. The locals
                // keep the inner flag and kind apart from the outer cancel.
                bool c = false;
                quint16 k = 0;
                value.AValue = sender->Parse(QStringLiteral("again"), false, c, k);
                value.AType = fptString;
            } else if (n == QLatin1String("boom")) {
                throw EConvertError(QStringLiteral("'x' is not a valid date"));
            }
        });
    }

    CalcResult eval(const QString &text, bool partial = false)
    {
        CalcResult r;
        r.text = calc.Parse(text, partial, r.cancelled, r.kind);
        return r;
    }

    // Evaluates every case under both separators, each `passes` times (a
    // second pass runs the cached form); no case may be left postponed.
    void runCases(const CalcCase *cases, size_t count, int passes = 1)
    {
        for (bool comma : {false, true}) {
            // The guard lives for one turn of the loop, so the earlier settings are back before
            // the next separator is installed.
            ScopedFormatSettings guard(calcSettings(comma));
            for (size_t i = 0; i < count; ++i) {
                const CalcCase &c = cases[i];
                // A row without a comma text falls back to its dot text: 1 / 4 expects 0,25 in the
                // second round, while 2 + 3 * 4 expects 14 in both.
                const QString expected = QString::fromUtf8(comma && c.comma ? c.comma : c.dot);
                for (int pass = 0; pass < passes; ++pass) {
                    const auto r = eval(QString::fromUtf8(c.expr));
                    EXPECT_EQ(r.text, expected) << c.expr << (comma ? " [comma]" : " [dot]");
                    EXPECT_EQ(r.kind, c.kind) << c.expr;
                    EXPECT_FALSE(r.cancelled) << c.expr;
                }
            }
        }
    }

    // GoogleTest builds a new fixture for each test, so options and counters set on these members
    // by one test do not reach the next.
    TWzCalculator calc;
    bool pagesKnown = false;
    QString failMessage;
    QChar seenSeparator;
    int countCalls = 0;
};

} // namespace tabulix::test
