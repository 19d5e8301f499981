#pragma once

// PostgreSQL hands `money` values over as text in the session's monetary
// form (lc_monetary): currency symbol, grouping, decimal mark and sign as the
// locale writes them. The form is learnt from the server's own text of a
// known amount, so that any locale reads back exactly.

#include <QString>
#include <QStringView>

#include <optional>

class QSqlDatabase;

namespace tabulix {

// The type oid of PostgreSQL's money.
inline constexpr int kPostgresMoneyOid = 790;

class TMoneyTextForm {
public:
    // The amount whose text teaches the form: seven integer digits in three
    // groups, and more fraction digits than any currency keeps.
    static constexpr const char *kSampleAmount = "1234567.891";

    // The form of the server's texts of kSampleAmount and of its negative;
    // none when the texts do not show one.
    static std::optional<TMoneyTextForm> Learn(const QString &positive, const QString &negative);
    // Asks the PostgreSQL session for its texts of the sample.
    static std::optional<TMoneyTextForm> Query(const QSqlDatabase &db);

    // The amount of a text in this form as a plain decimal ("-1234.50");
    // none when the text is not in the form.
    std::optional<QString> PlainDecimal(QStringView text) const;
    // The amount as a number; none when the text is not in the form.
    std::optional<double> Parse(QStringView text) const;

    int FractionDigits() const { return m_fractionDigits; }

private:
    struct Affixes {
        QString prefix;
        QString suffix;
    };
    bool ReadBody(QStringView body, QString &digits) const;

    Affixes m_positive;
    Affixes m_negative;
    QString m_groupSeparator;
    QString m_decimalMark;
    int m_fractionDigits = 0;
};

} // namespace tabulix
