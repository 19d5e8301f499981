#pragma once

// The process environment: the whole block in the system's order, single
// variables, and the system's expansion of %NAME% references.

#include <QString>
#include <QStringList>

#include <optional>

namespace tabulix {

// Every entry of the process environment as "NAME=value", in block order.
QStringList environmentBlock();

// The value of one variable; empty when it is not set.
QString environmentVariable(const QString &name);

// Replaces %NAME% references by the variable's value. A name matches its
// exact spelling first, then any spelling that differs only in letter case.
// A reference to an unknown name stays as written; its closing "%" may open
// the next reference.
QString expandPercentReferences(const QString &text);

// Sets (or, with no value, removes) one environment variable for the
// guard's lifetime and puts the previous state back when it ends.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const QString &name, const std::optional<QString> &value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable &) = delete;
    ScopedEnvironmentVariable &operator=(const ScopedEnvironmentVariable &) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_previous;
};

} // namespace tabulix
