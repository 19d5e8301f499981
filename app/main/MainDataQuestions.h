#pragma once

// The main window's answers when the data-access layer needs the user: the
// ADO driver to use, an ADO connection string to check after a failed
// opening, and the user names remembered per database, the most recent
// first.

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace tabulix {

class MainDataQuestions {
public:
    // Window: the window the questions are shown over.
    explicit MainDataQuestions(QWidget *Window);

    // The user names remembered per database, the most recent first.
    QString FindDBUserName(const QString &DBName) const;
    void AddDBUserName(const QString &DBName, const QString &UserName);
    const QStringList &DBUserNames() const { return m_userNames; }

    // The answers to the data-access layer's ADO questions.
    void GetUserADODriver(QObject *Sender, int DriverListIndex, QString &SelectedDriver, bool &IsJetDriver,
                          bool &Cancelled);
    void GetUserADOConnectionString(QObject *Sender, const QString &LastErrorMessage, QString &ConnectionString,
                                    bool &Cancelled);
    // The driver question over lines that are shown as they are, the ODBC
    // drivers first; true on OK with the chosen line.
    bool ChooseADODriver(const QStringList &Lines, int OdbcCount, int DriverListIndex, QString &SelectedDriver,
                         bool &IsJetDriver);
    // The ODBC drivers and the ISAM formats with their prefixes.
    static QStringList ADODriverLines(const QStringList &OdbcDrivers, const QStringList &IsamFormats);

private:
    QWidget *m_window;
    QStringList m_userNames;
};

} // namespace tabulix
