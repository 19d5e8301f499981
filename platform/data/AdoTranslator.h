#pragma once

// Turns an OLE DB or ODBC connection string into what opens the same data
// here: an ODBC connection through Qt's ODBC driver (data sources, drivers,
// SQL Server through FreeTDS, Access files read-only through MDBTools), or a
// folder of text or dBase tables read by our own drivers. Everything else
// raises EDatabaseError naming the provider as not available.

#include "platform/data/DbKinds.h"

#include <QString>
#include <QStringList>

namespace tabulix {

enum TAdoTargetKind { atkOdbc, atkTextFolder, atkDbaseFolder };

struct TAdoTarget {
    TAdoTargetKind Kind = atkOdbc;
    // The ODBC connection string handed to the driver manager, credentials
    // included (quoted).
    QString OdbcString;
    // Text and dBase folders; for text, the extensions that are tables.
    QString Folder;
    QStringList Extensions;
    bool ReadOnly = false;
    // The provider or driver the string named, for messages and properties.
    QString Provider;
    TDBDrv DbDrv = ddUnknown;
};

TAdoTarget TranslateAdoConnectionString(const QString &connectionString);

// The ODBC driver names installed by the project's packages.
inline const char *const kFreeTdsOdbcDriver = "FreeTDS";
inline const char *const kMdbToolsOdbcDriver = "MDBTools";

} // namespace tabulix
