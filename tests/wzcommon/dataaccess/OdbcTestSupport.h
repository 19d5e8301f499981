#pragma once

// A private unixODBC configuration: ODBCSYSINI and ODBCINI point into a
// temporary folder, and the object starts from empty files.
//
// The driver manager keeps the first configuration paths it reads for the
// life of the process, so every test of a program shares one folder (made on
// first use, kept until the program ends) and rewrites its files instead of
// pointing the variables somewhere new. The variables are set before the
// first test runs (below): otherwise a test that reaches the driver manager
// without a configuration of its own would fix the system's paths for the
// rest of the process, and the tests after it would depend on the order.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace tabulix::test {

// The SQLite ODBC driver the tests register in their private configuration.
inline constexpr const char *kSqliteDriverLib = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class PrivateOdbcConfig {
public:
    PrivateOdbcConfig() { reset(); }
    ~PrivateOdbcConfig() { reset(); }
    PrivateOdbcConfig(const PrivateOdbcConfig &) = delete;
    PrivateOdbcConfig &operator=(const PrivateOdbcConfig &) = delete;

    // Points ODBCSYSINI and ODBCINI at the shared folder.
    static void pointDriverManager() { (void)sharedFolder(); }

    QString path(const QString &name) const { return sharedFolder().filePath(name); }
    QString folder() const { return sharedFolder().path(); }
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
    static QTemporaryDir &sharedFolder()
    {
        static QTemporaryDir dir;
        static const bool pointed = [] {
            setenv("ODBCSYSINI", QFile::encodeName(dir.path()).constData(), 1);
            setenv("ODBCINI", QFile::encodeName(dir.filePath(QStringLiteral("user-odbc.ini"))).constData(), 1);
            return true;
        }();
        (void)pointed;
        return dir;
    }
    void reset() const
    {
        write(QStringLiteral("odbcinst.ini"), {});
        write(QStringLiteral("odbc.ini"), {});
        write(QStringLiteral("user-odbc.ini"), {});
    }
};

inline const bool odbcConfigPointedAtStart = (PrivateOdbcConfig::pointDriverManager(), true);

} // namespace tabulix::test
