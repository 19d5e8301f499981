/*
 * Turns an options text into settings and cuts an amount into the whole units and subunits that a
 * speller puts into words. The dimension and the currency code read by ReadAmountWordsOptions
 * decide how SplitAmount counts the fraction. SplitAmount works on the formatted decimal text
 * instead of the binary fraction, so its parts agree digit for digit. CountFormOf stands apart and
 * picks a noun form from the last two digits of a number. No state is kept between calls.
 */
#include "wzcommon/expressions/wzAmountWords.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace tabulix {

namespace {

// Only the word "true", in any case, switches a flag on; "1" or "yes" reads as false.
bool flagOn(const QString &value)
{
    return value.toLower() == QLatin1String("true");
}

} // namespace

TAmountWordsOptions ReadAmountWordsOptions(const QString &options)
{
    TAmountWordsOptions result;
    if (options.isEmpty())
        return result;
    QStringList seen;
    for (const QString &item : options.split(QLatin1Char('|'))) {
        // The first equals sign splits the item, so a value may hold further ones. An item without
        // any is skipped silently, as is an unknown name.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = item.left(eq).trimmed().toLower();
        // Trimming turns a separator made of blanks into an empty value, which leaves the default
        // single space in force.
        const QString value = item.mid(eq + 1).trimmed();
        // The first item of a name wins; an empty value keeps the default.
        if (value.isEmpty() || seen.contains(name))
            continue;
        seen.append(name);
        if (name == QLatin1String("showzerosubunits"))
            result.ShowZeroSubunits = flagOn(value);
        else if (name == QLatin1String("processsubunits"))
            result.ProcessSubunits = flagOn(value);
        else if (name == QLatin1String("subunitsdimension"))
            result.SubunitsDimension = qMax(0, StrToInt(value));
        else if (name == QLatin1String("currencycode"))
            result.CurrencyCode = value.toLower();
        else if (name == QLatin1String("unitssubunitsseparator"))
            result.UnitsSubunitsSeparator = value;
        else if (name == QLatin1String("unitsshortened"))
            result.UnitsShortened = flagOn(value);
        else if (name == QLatin1String("subunitsshortened"))
            result.SubUnitsShortened = flagOn(value);
        else if (name == QLatin1String("type"))
            result.Type = value.toLower();
    }
    return result;
}

TAmountParts SplitAmount(const TAmountWordsOptions &options, double amount)
{
    TAmountParts parts;
    parts.negative = amount < 0;
    const int optionDimension = options.SubunitsDimension;

    // The mask formatting does the rounding; its text gives the exact digits.
    FormatSettings fs = DefaultFormatSettings();
    // The split below looks for a dot, so the separator must not depend on the user's locale.
    fs.DecimalSeparator = QLatin1Char('.');
    QString mask = QStringLiteral("0.");
    mask += QString(optionDimension, QLatin1Char('0'));
    const QString text = FormatFloat(mask, std::fabs(amount), fs);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // Pads or cuts to exactly the dimension: 12.5 with dimension 2 is split into units 12 and
    // fraction "50".
    fraction = fraction.leftJustified(optionDimension, QLatin1Char('0'), true);

    parts.units = StrToInt(whole);
    bool anyDigit = false;
    for (QChar c : fraction)
        anyDigit = anyDigit || c != QLatin1Char('0');
    parts.hasFraction = anyDigit;
    parts.zero = parts.units == 0 && !anyDigit;

    // A currency fixes two places whatever the option says, which is why the two dimensions are
    // compared below.
    parts.dimension = options.CurrencyCode.isEmpty() ? optionDimension : 2;
    parts.writeSubunits = (options.ShowZeroSubunits || parts.hasFraction)
                          && (options.ProcessSubunits || parts.dimension > 0);
    // On this early return subunits stays 0 and subunitDigits stays empty.
    if (!parts.writeSubunits)
        return parts;

    if (parts.dimension == optionDimension) {
        parts.subunitDigits = fraction;
        // Only the words need the whole value; the name forms need the last
        // two digits, so very long fractions keep their tail.
        const QString tail = fraction.isEmpty() ? QStringLiteral("0") : fraction.right(18);
        // Eighteen digits fit 64 bits whatever they are.
        parts.subunits = StrToInt64(tail);
        if (options.ProcessSubunits
            && (fraction.size() > 18 || parts.subunits > std::numeric_limits<int>::max()))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(fraction));
        return parts;
    }

    // A currency with another dimension: the cut fraction in hundredths,
    // rounded half away from zero on its decimal digits.
    const QString padded = fraction.leftJustified(2, QLatin1Char('0'));
    // With dimension 1, "5" is padded to 50 hundredths; with dimension 3, "125" gives 12 and its
    // third digit raises that to 13.
    parts.subunits = padded.left(2).toInt();
    if (padded.size() > 2 && padded.at(2) >= QLatin1Char('5'))
        ++parts.subunits;
    if (parts.subunits >= 100) {
        // 0.999 counts as 100 hundredths: carry into the whole part.
        parts.subunits -= 100;
        // The zero flag set earlier stays right, because only a nonzero fraction can carry.
        parts.units += 1;
    }
    parts.subunitDigits = QString::number(parts.subunits).rightJustified(2, QLatin1Char('0'));
    return parts;
}

TCountForm CountFormOf(qint64 number)
{
    const qint64 n = number < 0 ? -number : number;
    const int last = int(n % 10);
    const int tens = int(n / 10 % 10);
    // The tens digit goes first because it overrides the last one: 11 and 112 are many, while 21
    // is one and 22 is few.
    if (tens == 1)
        return cfMany;
    if (last == 1)
        return cfOne;
    if (last >= 2 && last <= 4)
        return cfFew;
    return cfMany;
}

} // namespace tabulix
