#pragma once

// Creating empty database files (SQLite through Qt's driver, Firebird and
// InterBase through the Firebird client) and telling SQLite files apart.
//
// An existing file of the requested name is never removed before the new
// database stands: the database is created under a temporary name in the
// same folder and moved over the old file only once it exists, so a failed
// or cancelled creation leaves the old file as it was.

#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

// Access files cannot be made on this system (no Access engine exists
// here); raises ENotSupported and leaves any existing file alone.
bool CreateAccessDatabase(QString &FileName, const QString &Password, bool Compact, bool ResetPassword);

// Creates the database through the Firebird client. FileName is a local
// path or "host[/port]:path". Without a handler the client's own
// credentials (ISC_USER, ISC_PASSWORD) apply and a failure raises
// EDatabaseError; with one, the handler is asked until the creation
// succeeds (true, credentials returned) or it cancels (false). False also
// when the new file could not take the place of an existing one.
bool CreateFirebirdDatabase(const QString &FileName, QString &UserName, QString &Password, bool &SaveDBPassword,
                            const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent);
// The same for InterBase names (".fdb" files are still Firebird ones); the
// handler starts from the credentials passed in.
bool CreateInterBaseDatabase(const QString &FileName, QString &UserName, QString &Password, bool &SaveDBPassword,
                             const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent);

// A new UTF-8 SQLite database. VendorLib is accepted for callers that pass
// one; Qt's driver always uses its own library. Raises EDatabaseError when
// the driver fails; false when an existing file could not be replaced.
bool CreateSQLiteDatabase(const QString &FileName, const QString &VendorLib);

// True for a file whose text begins with "SQLite" (after a byte-order mark),
// or an empty file named ".db", ".sqlite" or ".sqlite3".
bool IsSQLiteDatabaseFile(const QString &FileName);

} // namespace tabulix
