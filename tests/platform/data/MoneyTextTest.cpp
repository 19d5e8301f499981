// Reading PostgreSQL money texts in the monetary form the server shows for
// a known amount. The sample texts are the server's own for its locales.

#include "platform/data/MoneyText.h"

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

struct MoneyFormCase {
    const char *locale;
    const char *positive;                                     // the server's text of 1234567.891
    const char *negative;                                     // and of -1234567.891
    std::vector<std::pair<const char *, const char *>> reads; // text, plain decimal
    std::vector<const char *> refused;
};

const MoneyFormCase kMoneyForms[] = {
    {"C",
     "$1,234,567.89",
     "-$1,234,567.89",
     {{"$0.00", "0.00"},
      {"-$0.50", "-0.50"},
      {"$12.50", "12.50"},
      {"$1,000.01", "1000.01"},
      {"-$92,233,720,368,547,758.08", "-92233720368547758.08"}},
     {"12.50", "$12.5", "$12.500", "$-12.50", "-$", "$", "$1,,000.00", "$,100.00", "$100.", "€12.50"}},
    {"de_DE",
     "1.234.567,89 \u20ac",
     "-1.234.567,89 \u20ac",
     {{"0,50 \u20ac", "0.50"}, {"-0,50 \u20ac", "-0.50"}, {"12.345.678.901,23 \u20ac", "12345678901.23"}},
     // The dot is a group separator here, never the decimal mark.
     {"1.234 \u20ac", "12,5 \u20ac", "12,50", "1,234.56 \u20ac"}},
    {"fr_FR",
     "1\u202f234\u202f567,89 \u20ac",
     "-1\u202f234\u202f567,89 \u20ac",
     {{"1\u202f000,00 \u20ac", "1000.00"}, {"-7,05 \u20ac", "-7.05"}},
     {"1 000,00 \u20ac"}},
    // No minor unit: the amount is whole.
    {"ja_JP",
     "\uffe51,234,568",
     "\uffe5-1,234,568",
     {{"\uffe50", "0"}, {"\uffe5-1", "-1"}, {"\uffe5-92,233,720,368,547,758", "-92233720368547758"}},
     {"\uffe51.50", "\uffe5-"}},
    {"de_CH",
     "CHF 1\u2019234\u2019567.89",
     "CHF- 1\u2019234\u2019567.89",
     {{"CHF 0.00", "0.00"}, {"CHF- 0.50", "-0.50"}, {"CHF- 12\u2019345.60", "-12345.60"}},
     {"CHF -0.50", "CHF 12'345.60"}},
    // Negative amounts in parentheses.
    {"parentheses",
     "$1,234,567.89",
     "($1,234,567.89)",
     {{"($3.10)", "-3.10"}, {"$3.10", "3.10"}},
     {"($3.10", "$3.10)"}},
    // Three fraction digits and grouping by four.
    {"three decimals",
     "KD 123,4567.891",
     "KD -123,4567.891",
     {{"KD 0.005", "0.005"}, {"KD -1,0000.000", "-10000.000"}},
     {"KD 1.00", "KD 1,000.00"}},
};

TEST(MoneyText, ReadsEachLocalesTextsExactly)
{
    for (const MoneyFormCase &c : kMoneyForms) {
        SCOPED_TRACE(c.locale);
        const auto form = TMoneyTextForm::Learn(QString::fromUtf8(c.positive), QString::fromUtf8(c.negative));
        ASSERT_TRUE(form.has_value());
        // The samples themselves read back as the amount, rounded as shown.
        const auto sample = form->PlainDecimal(QString::fromUtf8(c.negative));
        ASSERT_TRUE(sample.has_value());
        EXPECT_TRUE(sample->startsWith(QLatin1String("-123"))) << sample->toStdString();
        for (const auto &[text, plain] : c.reads) {
            SCOPED_TRACE(text);
            const auto read = form->PlainDecimal(QString::fromUtf8(text));
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->toStdString(), plain);
            const auto number = form->Parse(QString::fromUtf8(text));
            ASSERT_TRUE(number.has_value());
            EXPECT_EQ(*number, QString::fromLatin1(plain).toDouble());
        }
        for (const char *text : c.refused) {
            SCOPED_TRACE(text);
            EXPECT_FALSE(form->PlainDecimal(QString::fromUtf8(text)).has_value());
            EXPECT_FALSE(form->Parse(QString::fromUtf8(text)).has_value());
        }
    }
}

TEST(MoneyText, SamplesThatShowNoFormAreRefused)
{
    const std::pair<const char *, const char *> samples[] = {
        {"$1,234,567.89", "$1,234,567.89"},    // the sign cannot be told
        {"$1,234,567.89", "-$1,234,568"},      // other digits
        {"$1,234,567.89", "-$1.234.567,89"},   // other marks
        {"$1,234,567", "-$1,234,567"},         // a fraction truncated, not rounded
        {"$1,234,567,89", "-$1,234,567,89"},   // the decimal mark is the group separator
        {"$1,23x4,567.89", "-$1,23x4,567.89"}, // two group separators
        {"", "-"},
        {"12.5", "-12.5"},
    };
    for (const auto &[positive, negative] : samples) {
        SCOPED_TRACE(positive);
        EXPECT_FALSE(TMoneyTextForm::Learn(QString::fromUtf8(positive), QString::fromUtf8(negative)).has_value());
    }
}

} // namespace
