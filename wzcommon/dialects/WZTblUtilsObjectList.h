#pragma once

// The tables and views of a connection or of a folder of data files: read
// from the server's catalogue where the dialect has one, from the folder's
// files, or from the engine's own table list.

#include "wzcommon/foundation/wzTypes.h"

#include <QString>

class QObject;

namespace tabulix {

class TDataSet;
class TStringList;

// Fills List with the objects found and returns their number. Every item
// gets a TDBObjectAttrs (bits of ObjectType: 1 system, 2 view, 4 foreign or
// external; the list owns them) when WithAttributes is set, and always for
// folder files and the engine's own list. UserName, when empty, is filled
// from the connection. Catalogue errors fall back to the engine's own list;
// when that fails too, its error is raised.
int GetDBObjectList(TStringList &List, bool IncludeSystem, bool WithAttributes, bool IncludeTextTables,
                    bool OwnObjectsUnqualified, TDbEngine Engine, bool ListFolderFiles, TDBDrv Drv,
                    const QString &Folder, const QString &BDEDatabaseName, QString &UserName, QObject *Connection);

// The catalogue query the list reads for a server dialect (empty for any
// other). Query answers the dialect's own questions (the Oracle DBA role,
// the SQL Server version and information schema); it may be null for the
// other dialects. Every line ends with CR LF.
QString GetDBObjectListSQL(TDBDrv Drv, bool IncludeSystem, bool OwnObjectsUnqualified, TDataSet *Query);

} // namespace tabulix
