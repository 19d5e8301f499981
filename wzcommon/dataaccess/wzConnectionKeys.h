#pragma once

// The ODBC connection-string keys a document may carry, per driver.
//
// Drivers read more keys than a connection needs: some load a library
// (SQLite's LoadExt, MySQL's PLUGIN_DIR and DEFAULT_AUTH, Firebird's
// CLIENT), write files (trace and log keys) or run statements at login. A
// connection string from a template, prepared report, workspace or data-link
// file keeps to the keys below: where the data is, who logs in, character
// set, time-outs, encryption and the like. What the user types in this
// program is not restricted.

#include <QString>
#include <QStringList>

namespace tabulix {

enum TOdbcDriverFamily {
    odfGeneric, // a driver this program knows nothing of
    odfSQLite,
    odfPostgreSQL,
    odfMySQL, // MySQL and MariaDB
    odfFirebird,
    odfFreeTDS,
    odfMdbTools
};

// The family of a registered driver: its library decides when it is one
// this program knows, else its registered name.
TOdbcDriverFamily OdbcDriverFamily(const QString &driverName, const QString &driverLibrary);
// For messages: "the SQLite ODBC driver", "an ODBC driver".
QString OdbcDriverFamilyText(TOdbcDriverFamily family);

// Whether a document may give the key (letter case and blanks around it
// ignored) to a driver of the family.
bool DocumentMayCarryKey(TOdbcDriverFamily family, const QString &key);
// The keys of the family, as they are usually written.
QStringList DocumentConnectionKeys(TOdbcDriverFamily family);

} // namespace tabulix
