/*
 * Parses a SQL text expression by recursive descent and computes the string it stands for. all()
 * starts expression, which joins terms at ||; term handles one literal or function call and goes
 * back to expression for nested arguments. The methods share a read position, m_at, and a flag,
 * m_ok, that is only ever cleared, so one mismatch anywhere voids the result of all().
 */
#pragma once

// Reads a data script's literal expression back to its text: quoted strings,
// CHR(n) and ASCII_CHAR(n), || between them, and the REPLACE, CAST and
// TO_CLOB of the long forms. A null string when the expression has any other
// shape. Shared by the literal tests and the script benchmark.

#include <QString>
#include <QStringView>

namespace tabulix::test {

class SqlLiteralEvaluator {
public:
    explicit SqlLiteralEvaluator(const QString &text) : m_text(text) {}
    // Text left after the expression voids the result too. The position is not rewound, so an
    // evaluator serves for one call.
    QString all()
    {
        QString value = expression();
        skipBlanks();
        return m_ok && m_at == m_text.size() ? value : QString();
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }
    // Skips blanks before the word but matches the word itself exactly, including case: "CHR(" is
    // found, "chr(" and "CHR (" are not. The position moves past the word only on a match.
    bool take(QLatin1String word)
    {
        skipBlanks();
        if (!QStringView(m_text).mid(m_at).startsWith(word))
            return false;
        m_at += word.size();
        return true;
    }
    void need(QLatin1String word)
    {
        if (!take(word))
            m_ok = false;
    }
    QString expression()
    {
        QString value = term();
        while (m_ok && take(QLatin1String("||")))
            value += term();
        return value;
    }
    QString term()
    {
        skipBlanks();
        if (m_at < m_text.size() && m_text.at(m_at) == QLatin1Char('\'')) {
            QString value;
            for (++m_at; m_at < m_text.size(); ++m_at) {
                if (m_text.at(m_at) == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote and a single one ends the literal, so
                    // 'it''s' reads as it's.
                    if (m_at + 1 < m_text.size() && m_text.at(m_at + 1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        ++m_at;
                        continue;
                    }
                    ++m_at;
                    return value;
                }
                value += m_text.at(m_at);
            }
            m_ok = false;
            return value;
        }
        if (take(QLatin1String("ASCII_CHAR(")) || take(QLatin1String("CHR("))) {
            const qsizetype end = m_text.indexOf(QLatin1Char(')'), m_at);
            bool number = false;
            // Only the text between the parentheses is converted, so CHR(10) yields a line feed;
            // anything but a whole number clears m_ok.
            const int code = m_text.mid(m_at, end - m_at).toInt(&number);
            m_ok = m_ok && end > 0 && number;
            m_at = end + 1;
            return QString(QChar(code));
        }
        if (take(QLatin1String("REPLACE("))) {
            QString value = expression();
            need(QLatin1String(","));
            const QString from = expression();
            need(QLatin1String(","));
            const QString to = expression();
            need(QLatin1String(")"));
            // An empty search text is refused, since QString::replace would insert the replacement
            // between all characters.
            m_ok = m_ok && !from.isEmpty();
            return value.replace(from, to);
        }
        if (take(QLatin1String("CAST("))) {
            const QString value = expression();
            need(QLatin1String("AS BLOB SUB_TYPE TEXT CHARACTER SET UTF8)"));
            return value;
        }
        if (take(QLatin1String("TO_CLOB(")) || take(QLatin1String("("))) {
            const QString value = expression();
            need(QLatin1String(")"));
            return value;
        }
        m_ok = false;
        return QString();
    }

    // A reference, not a copy: the text must outlive the evaluator, so one built from a temporary
    // has to be used within the same expression.
    const QString &m_text;
    qsizetype m_at = 0;
    bool m_ok = true;
};

} // namespace tabulix::test
