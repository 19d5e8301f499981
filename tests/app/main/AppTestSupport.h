#pragma once

// What the application's tests share: a home of their own, so that settings
// and workspaces of one test never reach another or the developer's, and
// monitors chosen by the test.

#include "app/main/MainSettings.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

namespace tabulix::test {

// HOME, the XDG folders and the ODBC files in a temporary folder; the
// process's own values come back afterwards.
class TemporaryHome {
public:
    TemporaryHome()
    {
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ODBCINI", "ODBCSYSINI"})
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        qputenv("ODBCINI", m_dir.filePath("odbc.ini").toUtf8());
        qputenv("ODBCSYSINI", m_dir.path().toUtf8());
    }
    ~TemporaryHome()
    {
        for (const auto &[name, value, set] : m_saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;
    QString path(const QString &name = QString()) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
};

// The monitors the program sees while the object lives.
class ScopedMonitors {
public:
    explicit ScopedMonitors(QList<TMonitorInfo> monitors)
    {
        SetMonitorProvider([monitors] { return monitors; });
    }
    ~ScopedMonitors() { SetMonitorProvider({}); }
    ScopedMonitors(const ScopedMonitors &) = delete;
    ScopedMonitors &operator=(const ScopedMonitors &) = delete;
};

// A primary monitor of 1024 x 768 with a task bar of 28 pixels below, and a
// second one of 1280 x 1024 to its right.
inline QList<TMonitorInfo> twoMonitors()
{
    return {{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740), true},
            {QRect(1024, 0, 1280, 1024), QRect(1024, 0, 1280, 1024), false}};
}

} // namespace tabulix::test
