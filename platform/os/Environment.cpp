/*
 * Reads and changes the process environment, converting between QString and the local 8-bit
 * encoding. expandPercentReferences takes one snapshot of the block and looks each reference up
 * through lookUpIgnoringCase, which tries the live environment first and scans the snapshot only
 * when the exact name is not set. ScopedEnvironmentVariable changes state shared by the whole
 * process, so guards on the same variable must end in reverse order of their creation.
 */
#include "platform/os/Environment.h"

#include <QtGlobal>

#include <cstdlib>
#include <cstring>

extern char **environ;

namespace tabulix {

QStringList environmentBlock()
{
    QStringList block;
    if (!environ)
        return block;
    for (char **entry = environ; *entry; ++entry)
        block.append(QString::fromLocal8Bit(*entry));
    return block;
}

QString environmentVariable(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('=')))
        return {};
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

namespace {

std::optional<QString> lookUpIgnoringCase(const QString &name, const QStringList &block)
{
    if (name.isEmpty() || name.contains(QLatin1Char('=')))
        return std::nullopt;
    const QByteArray exact = name.toLocal8Bit();
    // A variable that is set but empty yields an empty string, not nullopt, so its reference is
    // replaced by nothing.
    if (qEnvironmentVariableIsSet(exact.constData()))
        return qEnvironmentVariable(exact.constData());
    for (const QString &entry : block) {
        // Searching from index 1 passes over a leading "=", so an entry with an empty name cannot
        // match.
        const qsizetype eq = entry.indexOf(QLatin1Char('='), 1);
        if (eq > 0 && entry.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1);
    }
    return std::nullopt;
}

} // namespace

QString expandPercentReferences(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QStringList block = environmentBlock();
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), pos);
        if (open < 0) {
            result += QStringView(text).mid(pos);
            break;
        }
        result += QStringView(text).mid(pos, open - pos);
        const qsizetype close = text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            result += QStringView(text).mid(open);
            break;
        }
        // The value is appended without being scanned again, so percent signs inside it stay as
        // they are. With only B set, to 1, "%A%B%" first yields "%A", then the second "%" opens
        // "%B%", giving "%A1". An empty name is unknown too, so "%%" stays "%%".
        if (const auto value = lookUpIgnoringCase(text.mid(open + 1, close - open - 1), block)) {
            result += *value;
            pos = close + 1;
        } else {
            // Keep "%NAME" and let the closing "%" start the next reference.
            result += QStringView(text).mid(open, close - open);
            pos = close;
        }
    }
    return result;
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const QString &name,
                                                     const std::optional<QString> &value)
    : m_name(name.toLocal8Bit())
{
    // An empty m_previous means the variable was not set, as distinct from set to an empty value;
    // the destructor removes it in the first case.
    if (qEnvironmentVariableIsSet(m_name.constData()))
        m_previous = qgetenv(m_name.constData());
    if (value)
        qputenv(m_name.constData(), value->toLocal8Bit());
    else
        qunsetenv(m_name.constData());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (m_previous)
        qputenv(m_name.constData(), *m_previous);
    else
        qunsetenv(m_name.constData());
}

} // namespace tabulix
