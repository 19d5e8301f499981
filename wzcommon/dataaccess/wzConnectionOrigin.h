#pragma once

// Where a connection description comes from, and what that allows.
//
// Templates, prepared reports, workspaces and data-link files travel between
// people. A connection string read from them may name its ODBC driver only by
// a name registered with the driver manager, or a data source: a driver or
// data source given as a path, a file data source and the key that writes
// one would let the document load a library or read a file of its author's
// choosing. A description of that origin also borrows the saved credentials
// of a registered database only when it points at the same place.
//
// What the user types or builds in the program's own dialogs keeps every
// form the driver manager accepts.

#include "platform/data/DbError.h"

#include <QString>

namespace tabulix {

class TConnectionAttrs;
class TDBConnectionInfoList;
class TOdbcRegistry;

enum TConnectionOrigin {
    coUserInput, // typed or built by the user in this program
    coDocument   // read from a template, prepared report, workspace or data-link file
};

// The refusal of a connection string: never retried, never answered by
// asking for a login.
class EConnectionRefused : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The text Qt's ODBC driver hands to the driver manager for a database name
// and credentials: a name holding ".dsn" becomes a file data source, one
// naming a driver or a server is used as it stands, any other is a data
// source name; the credentials are appended as they are.
QString QtOdbcConnectText(const QString &databaseName, const QString &user, const QString &password);
// The text this program hands the driver manager for a database name and
// credentials, read as Qt reads the name: each key once, the given user name
// and password in place of any UID and PWD the name holds, in braces where
// they hold a ";" or would otherwise be misread.
QString OdbcConnectText(const QString &databaseName, const QString &user, const QString &password);

// The SQLite ODBC driver lets any statement load a library, so it is never
// used: an ODBC text that would load it (by driver, by data source, through
// the data source's or the file data source's definition) names the SQLite
// file the program's own driver opens instead. Empty for a text that loads
// another driver. Raises EConnectionRefused (ConErr-00005) for a text that
// reaches the SQLite ODBC driver without naming an existing database file,
// saying what to use instead.
QString SQLiteFileOfOdbcText(const QString &odbcText, const TOdbcRegistry &registry);

// What the check needs to know of the driver manager's registrations.
class TOdbcRegistry {
public:
    virtual ~TOdbcRegistry() = default;
    // Whether a driver of that name is registered (letter case ignored).
    virtual bool IsDriver(const QString &name) const = 0;
    // The library file of a registered driver.
    virtual QString DriverLibrary(const QString &name) const = 0;
    // The driver a data source name stands for; empty when unknown.
    virtual QString DataSourceDriver(const QString &dsn) const = 0;
    // A value of a data source's definition, read as the driver manager
    // reads it (the user's odbc.ini before the system's); empty when unset.
    virtual QString DataSourceValue(const QString &dsn, const QString &key) const = 0;
};
// The driver manager's own registrations, read afresh at every question.
const TOdbcRegistry &SystemOdbcRegistry();

// The text the driver manager receives for a document's ODBC connection,
// written by this program: the document's text taken apart into keys and
// values, each key checked as below, each value printable ASCII without
// braces and with ";" or "=" only where the document quoted it, and the
// items written anew ("KEY=value;", braces where the value needs them).
// Raises EConnectionRefused naming the key or the character's position, or
// a key given twice (drivers differ on which one they read). A text that
// reaches the SQLite ODBC driver is checked the same way; the opening then
// takes its file to the program's own driver (SQLiteFileOfOdbcText).
// A data source's stored user name and password go only where it was
// defined for: a text that names a data source and also its server,
// address, port or encryption (Server, Servername, Address, Host, Port,
// SSLmode and the like) is refused naming that key. (A FireDAC
// description's own server and port never reach an ODBC driver.)
QString DocumentOdbcText(const QString &odbcText, const TOdbcRegistry &registry);

// The user's own password stores that a client library reads when a
// connection gives it no password: libpq's password file (~/.pgpass,
// PGPASSFILE) and PGPASSWORD. A document's connection that no registered
// database of the user's vouches for (OriginAfterLookup leaves it a
// document's) reads none of them, so the server it names gets no password
// the user did not give for it, and the login is asked for instead. The
// connect options of Qt's driver that do so; empty for a driver whose
// client reads no such store unasked (Qt's MariaDB driver always hands its
// client a password, so MYSQL_PWD is never read; Firebird's client sends
// no ISC_PASSWORD through Qt's driver).
QString PasswordStoreOptions(const QString &qtDriver, bool passwordGiven);

// DocumentOdbcText as the driver manager receives it: a text that reaches
// the PostgreSQL ODBC driver without a data source also keeps libpq, which
// that driver logs in with, from the user's password file; without a
// password of its own while PGPASSWORD is set, it raises EDatabaseError
// (not a refusal: the login is asked for).
QString DocumentOdbcConnectText(const QString &odbcText, const TOdbcRegistry &registry);

// Raises EConnectionRefused when an ODBC connection text of outside origin
// names its driver otherwise than by a registered name, names a data source
// by a path, uses FILEDSN or SAVEFILE, or gives its driver a key a document
// may not carry (wzConnectionKeys.h). Text of the user's own passes.
void CheckOdbcConnectionString(const QString &odbcText, TConnectionOrigin origin);
// The same check of a document's text against given registrations.
void CheckDocumentOdbcText(const QString &odbcText, const TOdbcRegistry &registry);

// The same for an ADO connection string, as it will be translated for the
// driver manager. A data-link reference is read and its text checked as
// outside input whoever gave the reference; a data-link file that cannot be
// read (ReadDataLinkInitString) is refused with the reader's message. Errors
// of the translation itself are left to the opening, which reports them.
void CheckAdoConnectionString(const QString &connectionString, TConnectionOrigin origin);
// Whether an ADO connection string is checked as a document's whatever its
// origin: a data-link reference.
bool AdoStringIsOutsideInput(const QString &connectionString, TConnectionOrigin origin);

// Whether a registered database's description and a given one point at the
// same place: same engine, same driver (and ODBC driver id and data
// source), same server, port and database, compared as the registered list
// compares them (letter case ignored, the database without its tag).
bool SameConnectionTarget(const TConnectionAttrs &registered, const TConnectionAttrs &given);

// Whether a registered database may lend its saved connection (and with it
// its user name and password) to a description of that origin.
bool MayUseSavedConnection(const TConnectionAttrs &registered, const TConnectionAttrs &given, TConnectionOrigin origin);

// The origin an opening checks its connection string with once a
// description has been matched to a registered database: a document's when
// the registered database came from a document itself; the user's own when
// every text of a document's description that reaches the driver manager
// (database, data source, server, user name) is the registered one letter
// for letter, since the user typed that entry; otherwise the origin given.
TConnectionOrigin OriginAfterLookup(const TConnectionAttrs &registered, const TConnectionAttrs &given,
                                    TConnectionOrigin origin);
// A document's origin when either the caller or the description says so.
TConnectionOrigin EffectiveOrigin(const TConnectionAttrs &given, TConnectionOrigin origin);

// What a description's saved password may do in an opening. Password: the
// clear text of a password on hold that a registered database of the
// user's own, pointing at the same place, vouches for. Withheld: why the
// description's saved password is not sent (ConErr-00004, naming the
// server); empty when it may be used or there is none.
struct TSavedPasswordUse {
    QString Password;
    QString Withheld;
};
TSavedPasswordUse SavedPasswordUse(const TConnectionAttrs &given, const TDBConnectionInfoList *registered);

} // namespace tabulix
