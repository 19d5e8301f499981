#pragma once

// Protection of stored connection passwords. The protected form is bound to
// the current user's key (platform/os/SecretStore), so a workspace or a
// template copied to another user or machine keeps its structure while its
// passwords read back empty there.
//
// In memory a password is held in the plain protected form. Written into a
// file it is sealed with the connection it belongs to (engine, driver,
// server, port, database, user), so that the same file with another server
// does not open it.

#include <QByteArray>
#include <QString>

namespace tabulix {

class TConnectionAttrs;

// The protected form of `text`; a new form on every call. Raises when the
// user's key cannot be read or made.
QString ProtectString(const QString &text);
// The clear text; raises when `text` is not a protected form made with the
// current user's key.
QString UnprotectString(const QString &text);

// What a password written into a file is sealed with: the connection's
// engine, driver, server, port, database, data source, connection string
// and user, as the description holds them.
QByteArray ConnectionPasswordBinding(const TConnectionAttrs &attrs);

} // namespace tabulix
