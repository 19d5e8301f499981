#pragma once

// What the English and Ukrainian amount spellers share: the options text
// ("CurrencyCode=usd|ProcessSubunits=true") and the split of an amount into
// its whole part and its subunits.

#include <QString>

namespace tabulix {

struct TAmountWordsOptions {
    bool ShowZeroSubunits = false;
    bool ProcessSubunits = false;
    int SubunitsDimension = 2;
    QString CurrencyCode;               // lower case, empty for none
    QString UnitsSubunitsSeparator = QStringLiteral(" ");
    bool UnitsShortened = false;
    bool SubUnitsShortened = false;
    QString Type;                       // lower case
};

// Items separated by "|", each name=value. Names ignore case, values are
// trimmed, an empty value counts as missing. Throws EConvertError for a
// SubunitsDimension that is no integer.
TAmountWordsOptions ReadAmountWordsOptions(const QString &options);

struct TAmountParts {
    bool negative = false;
    bool zero = false;          // the amount, cut to the dimension, is 0
    int units = 0;              // whole part
    bool hasFraction = false;   // the cut amount has a fraction
    int dimension = 2;          // decimal places of the subunits
    bool writeSubunits = false;
    qint64 subunits = 0;        // the fraction in units of 10^-dimension
    QString subunitDigits;      // subunits padded with zeros to the dimension
};

// The amount rounded to the options' dimension by the mask formatting; with
// a currency the subunits are counted in hundredths. Throws EConvertError
// when the whole part does not fit 32 bits.
TAmountParts SplitAmount(const TAmountWordsOptions &options, double amount);

// Singular when the last digit is 1 but the number does not end in 11;
// few for 2..4 outside 12..14; many otherwise.
enum TCountForm { cfOne, cfFew, cfMany };
TCountForm CountFormOf(qint64 number);

} // namespace tabulix
