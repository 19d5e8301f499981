#pragma once

// Opening ADO descriptions: databases through providers and ODBC data
// sources, and data files and folders (text, dBase, Access, spreadsheets)
// with the connection string that fits them, alternatives tried in turn and
// the user asked for a driver, a connection string or a login when nothing
// works.

#include "wzcommon/dataaccess/wzConnectionOrigin.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QObject>
#include <QString>

#include <functional>

namespace tabulix {

class TConnectionAttrs;
class TDBConnectionInfoList;

// The driver choice: entries are "ODBC:  " + driver or "Jet:   " + ISAM
// format (seven characters of prefix); DriverListIndex is the entry to
// preselect (-1 none).
using TOnGetADODriverEvent = std::function<void(QObject *Sender, int DriverListIndex, QString &SelectedDriver,
                                                bool &IsJetDriver, bool &Cancelled)>;
// The connection-string editor, shown with the last error.
using TOnGetADOConnectionStringEvent =
    std::function<void(QObject *Sender, const QString &LastErrorMessage, QString &ConnectionString, bool &Cancelled)>;

// Errors go to ErrorMsg ("ConErr-00001: Format not found." for data whose
// format is unknown); a cancelled prompt gives false with an empty ErrorMsg.
// DBName: in, a connection string or data-link reference to use instead of
// the description's database; out, the connection string used, without its
// password (the password stays in DBPassword and the description).
// Origin: as for OpenDBConnection; a data-link file's text counts as outside
// input whatever the origin of the reference.
bool OpenADOConnection(QObject *Obj, QObject *&DBObj, const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                       const TOnGetADODriverEvent &OnGetADODriverEvent,
                       const TOnGetADOConnectionStringEvent &OnGetADOConnectionStringEvent, QObject *Owner,
                       TDBConnectionInfoList *DBList, TConnectionAttrs &ConnectionAttrs, bool MoveDBToTopInList,
                       bool NeedCreate, bool NeedRelog, QString &DBUserName, QString &DBPassword, int &DBInfoListIndex,
                       QString &DBName, QString &ErrorMsg, TConnectionOrigin Origin);

} // namespace tabulix
