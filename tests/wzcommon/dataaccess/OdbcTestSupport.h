#pragma once

// A private unixODBC configuration: ODBCSYSINI and ODBCINI point into a
// temporary folder for the life of the object.

#include "platform/os/Environment.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tabulix::test {

class PrivateOdbcConfig {
public:
    PrivateOdbcConfig()
        : m_sys(QStringLiteral("ODBCSYSINI"), m_dir.path())
        , m_user(QStringLiteral("ODBCINI"), m_dir.filePath(QStringLiteral("user-odbc.ini")))
    {
        write(QStringLiteral("odbcinst.ini"), {});
        write(QStringLiteral("odbc.ini"), {});
        write(QStringLiteral("user-odbc.ini"), {});
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString folder() const { return m_dir.path(); }
    void write(const QString &name, const QByteArray &text) const
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }
    QByteArray read(const QString &name) const
    {
        QFile f(path(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QTemporaryDir m_dir;
    ScopedEnvironmentVariable m_sys;
    ScopedEnvironmentVariable m_user;
};

} // namespace tabulix::test
