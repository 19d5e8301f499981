/*
 * Turns the text of a money amount back into a plain decimal without knowing the locale. Query
 * fetches the server's text of one known amount and of its negative, and Learn derives from them
 * the affixes of each sign, the group separator, the decimal mark and the number of fraction
 * digits. PlainDecimal strips the matching affixes and lets ReadBody translate the rest, and Parse
 * turns that result into a double. A form is handed out only after the checks in Learn have
 * passed.
 */
#include "platform/data/MoneyText.h"

#include <QSqlQuery>

#include <algorithm>

namespace tabulix {

namespace moneytext {

// Accepts ASCII digits only, whereas QChar::isDigit would also take the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A sample text cut at its digits: what stands before and after them, the
// digits, and the text between each two digits.
struct Sample {
    QString prefix;
    QString suffix;
    QString digits;
    QStringList gaps;
};

// Gap i stands between digit i and digit i + 1, so there is one gap fewer than digits, and
// adjacent digits give an empty one. "$1,234,567.89" yields prefix "$", digits "123456789", a
// comma in gaps 0 and 3 and the point in gap 6. A text without digits yields nothing.
std::optional<Sample> cut(const QString &text)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isDigit(text.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return std::nullopt;
    Sample s;
    s.prefix = text.left(first);
    s.suffix = text.mid(last + 1);
    QString gap;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = text.at(i);
        if (!isDigit(c)) {
            gap += c;
            continue;
        }
        if (!s.digits.isEmpty())
            s.gaps.append(gap);
        gap.clear();
        s.digits += c;
    }
    return s;
}

} // namespace moneytext

std::optional<TMoneyTextForm> TMoneyTextForm::Learn(const QString &positive, const QString &negative)
{
    const auto p = moneytext::cut(positive);
    const auto n = moneytext::cut(negative);
    // Both texts must agree between the first and last digit, so that the sign shows only in what
    // surrounds them.
    if (!p || !n || p->digits != n->digits || p->gaps != n->gaps)
        return std::nullopt;
    // 1234567.891 in 0 to 10 fraction digits: the integer part is 1234568
    // only when the fraction was rounded away.
    const qsizetype fraction = p->digits.size() - 7;
    // With two fraction digits the sample reads 123456789 and begins with 1234567; with none, .891
    // rounds the last digit up and it reads 1234568.
    const QLatin1String integer(fraction > 0 ? "1234567" : "1234568");
    if (fraction < 0 || fraction > 10 || !p->digits.startsWith(integer))
        return std::nullopt;
    TMoneyTextForm form;
    form.m_fractionDigits = int(fraction);
    // Between the integer digits only the group separator stands.
    for (int i = 0; i < 6; ++i) {
        // At least seven digits are certain here, so gaps 0 to 5 exist; an empty one only means
        // that no group ends there.
        const QString &gap = p->gaps.at(i);
        if (gap.isEmpty())
            continue;
        if (!form.m_groupSeparator.isEmpty() && gap != form.m_groupSeparator)
            return std::nullopt;
        form.m_groupSeparator = gap;
    }
    if (fraction > 0) {
        // Gap 6 follows the seventh digit, the last of the integer part, and exists because there
        // is at least one fraction digit.
        form.m_decimalMark = p->gaps.at(6);
        if (form.m_decimalMark.isEmpty() || form.m_decimalMark == form.m_groupSeparator)
            return std::nullopt;
    }
    // The fraction digits must stand side by side, since ReadBody accepts no separator after the
    // decimal mark.
    for (qsizetype i = 7; i < p->gaps.size(); ++i) {
        if (!p->gaps.at(i).isEmpty())
            return std::nullopt;
    }
    form.m_positive = {p->prefix, p->suffix};
    form.m_negative = {n->prefix, n->suffix};
    // Without a difference the sign could not be read back.
    if (form.m_positive.prefix == form.m_negative.prefix && form.m_positive.suffix == form.m_negative.suffix)
        return std::nullopt;
    return form;
}

std::optional<TMoneyTextForm> TMoneyTextForm::Query(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sample = QString::fromLatin1(kSampleAmount);
    // The parentheses matter: a cast binds tighter than the minus sign, which would otherwise be
    // applied to the finished text.
    if (!q.exec(QStringLiteral("select %1::numeric::money::text, (-%1)::numeric::money::text").arg(sample))
        || !q.next())
        return std::nullopt;
    auto form = Learn(q.value(0).toString(), q.value(1).toString());
    q.finish();
    return form;
}

// Walks the text between the affixes and appends its digits, with a point for the decimal mark.
// With two fraction digits "1,234.50" becomes "1234.50": at the comma six characters follow, so it
// is a separator, and at the point exactly two follow. Group widths are not checked. On failure
// digits may already hold a part, so the caller must discard it.
bool TMoneyTextForm::ReadBody(QStringView body, QString &digits) const
{
    qsizetype integerDigits = 0, fractionDigits = 0;
    bool inFraction = false, afterDigit = false;
    qsizetype i = 0;
    while (i < body.size()) {
        const QChar c = body.at(i);
        if (moneytext::isDigit(c)) {
            digits += c;
            (inFraction ? fractionDigits : integerDigits) += 1;
            afterDigit = true;
            ++i;
            continue;
        }
        // A separator or mark must directly follow a digit, and nothing but digits may follow the
        // decimal mark.
        if (!afterDigit || inFraction)
            return false;
        const QStringView rest = body.mid(i);
        // The decimal mark is the one followed by exactly the fraction's
        // digits; a group separator of the same look is told apart that way.
        if (m_fractionDigits > 0 && rest.startsWith(m_decimalMark)
            && rest.size() - m_decimalMark.size() == m_fractionDigits) {
            digits += QLatin1Char('.');
            inFraction = true;
            i += m_decimalMark.size();
        } else if (!m_groupSeparator.isEmpty() && rest.startsWith(m_groupSeparator)) {
            i += m_groupSeparator.size();
        } else {
            return false;
        }
        afterDigit = false;
    }
    // The body must end in a digit, and a form with fraction digits requires them: "1,234" is
    // refused where the server writes "1,234.00".
    return afterDigit && integerDigits > 0 && fractionDigits == (inFraction ? m_fractionDigits : 0)
           && inFraction == (m_fractionDigits > 0);
}

std::optional<QString> TMoneyTextForm::PlainDecimal(QStringView text) const
{
    // The longer affixes first: "-$" must not be read as "$" and a body "-".
    const Affixes *order[2] = {&m_negative, &m_positive};
    if (m_positive.prefix.size() + m_positive.suffix.size() > m_negative.prefix.size() + m_negative.suffix.size())
        std::swap(order[0], order[1]);
    for (const Affixes *affixes : order) {
        const qsizetype around = affixes->prefix.size() + affixes->suffix.size();
        // Requiring more characters than both affixes hold keeps prefix and suffix from
        // overlapping and leaves at least one character for the body.
        if (text.size() <= around || !text.startsWith(affixes->prefix) || !text.endsWith(affixes->suffix))
            continue;
        // Built afresh for each sign, because a failed ReadBody can leave digits behind.
        QString digits;
        if (affixes == &m_negative)
            digits += QLatin1Char('-');
        if (ReadBody(text.mid(affixes->prefix.size(), text.size() - around), digits))
            return digits;
    }
    return std::nullopt;
}

std::optional<double> TMoneyTextForm::Parse(QStringView text) const
{
    const auto plain = PlainDecimal(text);
    if (!plain)
        return std::nullopt;
    bool ok = false;
    const double value = QStringView(*plain).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace tabulix
