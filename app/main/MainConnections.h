#pragma once

// The registered databases as the main window connects them: connecting the
// database of the report (registering a template's own description as the
// most recent entry), the login question with the command line's login
// taking its place once, testing a connection typed in, the table list of a
// registered database and the offer of a schema for a text table.

#include "platform/data/DbKinds.h"
#include "wzcommon/dataaccess/WZTblUtilsADO.h"
#include "wzcommon/dataaccess/wzConnectionOrigin.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>
#include <QStringList>

class QLabel;
class QObject;

namespace tabulix {

class MainDataQuestions;
class TConnectionAttrs;
class TDBConnectionInfoList;
struct TLoginValues;
struct TMainSettings;

// What the connections ask of the window.
class IConnectionQuestions {
public:
    // The login values of a database; false when cancelled.
    virtual bool AskLogin(TLoginValues &Values) = 0;
    // The schema editor of a text table; true when a schema was made.
    virtual bool EditTextSchema(const QString &FileName, const TConnectionAttrs &Attrs) = 0;
    // The status-bar panel that says what is being opened; may be null.
    virtual QLabel *OpeningStatusPanel() const = 0;

protected:
    ~IConnectionQuestions() = default;
};

class MainConnections {
public:
    // DataQuestions: the ADO questions and the user names remembered per
    // database. Owner: the object the connections of the registered list
    // belong to.
    MainConnections(TDBConnectionInfoList &databases, const TMainSettings &settings, MainDataQuestions &dataQuestions,
                    IConnectionQuestions &questions, QObject *owner);

    // Connects the registered database of the index, or of the attributes
    // (registering them as the most recent with MostRecent); the index and
    // the database name are filled in. Origin: coDocument for a template's
    // own description. Failures raise the connection's error.
    bool ConnectReportDatabase(const QString &UserName, const QString &Password, TConnectionAttrs *Attrs, int &DBIndex,
                               QString &DBName, bool MostRecent, bool ShowStatus, TConnectionOrigin Origin);
    // The login question of a connection, and the callback that asks it.
    TOnGetConnectionParamsEvent LoginCallback();
    void GetConnectionParams(const QString &DBDescr, const QString &DBName, const QString &LastErrorMessage,
                             bool AllowSaveDBPassword, QString &UserName, QString &Password, bool &SaveDBPassword,
                             bool &Cancelled);
    // Tests a connection, asking for login values; a failure is shown.
    bool CheckConnect(TConnectionAttrs &Attrs);
    // The tables of a registered database, connecting it first; on failure
    // an empty list and the message in Error.
    QStringList GetTableListByDBIndex(int Index, QString &Error);
    // Offers a schema for a text table without one; false when cancelled.
    bool CheckCreateNewSchema(const TConnectionAttrs &Attrs, const QString &TblName, bool IsWizard);

private:
    // The ADO questions as the data-access layer asks them.
    TOnGetADODriverEvent ADODriverQuestion();
    TOnGetADOConnectionStringEvent ADOConnectionStringQuestion();

    TDBConnectionInfoList &m_databases;
    const TMainSettings &m_settings;
    MainDataQuestions &m_dataQuestions;
    IConnectionQuestions &m_questions;
    QObject *m_owner;
};

} // namespace tabulix
