// English and Ukrainian cardinals checked against independent spellers:
// python3-num2words for English, ICU's spell-out rules for Ukrainian.

#include "wzcommon/expressions/wzNum2Letters_eng.h"
#include "wzcommon/expressions/wzNum2Letters_ukr.h"

#include "tests/support/TestSupport.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Runs a Python script over one number per line of stdin; one line of
// output per number.
QStringList runPython(const QString &script, const QList<qint64> &numbers)
{
    QByteArray input;
    for (qint64 n : numbers)
        input += QByteArray::number(n) + '\n';
    const test::ProgramRun run =
        test::runWithTimeLimit(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, 120000, input);
    // EXPECT is used because ASSERT macros cannot leave a function that returns a value. After a
    // failed run the callers stop at their own size check.
    EXPECT_TRUE(run.succeeded()) << "exit " << run.exitCode << ": " << run.err.toStdString();
    // Output ending in a line break leaves one empty piece after the split. Only that one is
    // removed, so an empty line elsewhere still keeps the answers in step with the numbers.
    QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Returns 0 to 1100 without gaps, eight values around the group borders and count random ones up
// to limit inclusive, so count 4000 gives 5109 numbers. The fixed values are not held against
// limit. A fixed seed makes a failure repeatable.
QList<qint64> sample(qint64 limit, int count, quint32 seed)
{
    QList<qint64> numbers;
    for (qint64 n = 0; n <= 1100; ++n)
        numbers << n;
    for (qint64 n : {9999LL, 10000LL, 10001LL, 99999LL, 100000LL, 100001LL, 999999LL, 1000000LL})
        numbers << n;
    QRandomGenerator rng(seed);
    // The upper bound of bounded() is exclusive, hence the + 1. In 64 bits that also works for
    // 2147483647, where an int would overflow.
    for (int i = 0; i < count; ++i)
        numbers << qint64(rng.bounded(quint64(limit) + 1));
    return numbers;
}

} // namespace

TEST(NumberWordsInterop, EnglishCardinalsAgreeWithNum2words)
{
    const QList<qint64> numbers = sample(1000000, 4000, 20261214);
    // num2words writes forms like "one hundred and twenty-one"; hyphens, commas and "and" are
    // removed to match our plain "one hundred twenty one".
    const QString script = QStringLiteral(
        "import sys\n"
        "from num2words import num2words\n"
        "for line in sys.stdin:\n"
        "    w = num2words(int(line), lang='en')\n"
        "    w = w.replace('-', ' ').replace(',', '')\n"
        "    w = ' '.join(x for x in w.split() if x != 'and')\n"
        "    print(w)\n");
    const QStringList expected = runPython(script, numbers);
    ASSERT_EQ(expected.size(), numbers.size());
    int mismatches = 0;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString ours = EnglishAmountInWords(QString(), double(numbers[i]));
        // The counter rises only when the words differ. The first ten differences are printed, and
        // the check after the loop reports the total.
        if (ours != expected[i] && ++mismatches <= 10)
            ADD_FAILURE() << numbers[i] << ": " << ours.toStdString() << " vs "
                          << expected[i].toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(NumberWordsInterop, UkrainianCardinalsAgreeWithIcuSpellout)
{
    // The limit is the largest 32-bit signed integer; larger amounts raise EConvertError.
    const QList<qint64> numbers = sample(2147483647, 3000, 1214);
    // Feminine without a currency, masculine for dollars and euros.
    const QString script = QStringLiteral(
        "import sys, icu\n"
        "f = icu.RuleBasedNumberFormat(icu.URBNFRuleSetTag.SPELLOUT, icu.Locale('uk'))\n"
        "for line in sys.stdin:\n"
        "    n = int(line)\n"
        "    print(f.format(n, '%spellout-cardinal-feminine') + '|' +"
        " f.format(n, '%spellout-cardinal-masculine'))\n");
    const QStringList expected = runPython(script, numbers);
    ASSERT_EQ(expected.size(), numbers.size());
    // ICU writes the apostrophe as U+02BC; stored texts use the grave accent.
    auto normal = [](QString w) {
        // Applied to ICU's words only, since ours already carry the grave accent.
        return w.replace(QChar(0x02BC), QLatin1Char('`')).replace(QLatin1Char('\''), QLatin1Char('`'));
    };
    int mismatches = 0;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QStringList forms = expected[i].split(QLatin1Char('|'));
        ASSERT_EQ(forms.size(), 2);
        const qint64 n = numbers[i];
        const QString feminine = UkrainianAmountInWords(QString(), double(n));
        // UkrainianNumberWords returns zero capitalised and with a trailing blank, "Нуль ", so the
        // plain word stands in for it; other numbers only need the blank trimmed.
        const QString masculine =
            n == 0 ? QStringLiteral("нуль") : UkrainianNumberWords(n, QStringLiteral("usd")).trimmed();
        for (const auto &[ours, theirs] :
             {std::pair{feminine, forms[0]}, std::pair{masculine, forms[1]}}) {
            if (ours != normal(theirs) && ++mismatches <= 10)
                ADD_FAILURE() << n << ": " << ours.toStdString() << " vs "
                              << theirs.toStdString();
        }
    }
    EXPECT_EQ(mismatches, 0);
}
