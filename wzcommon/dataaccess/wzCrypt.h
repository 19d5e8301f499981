#pragma once

// Protection of stored connection passwords. The protected form is bound to
// the current user's key (platform/os/SecretStore), so a workspace or a
// template copied to another user or machine keeps its structure while its
// passwords read back empty there.

#include <QString>

namespace tabulix {

// The protected form of `text`; a new form on every call. Raises when the
// user's key cannot be read or made.
QString ProtectString(const QString &text);
// The clear text; raises when `text` is not a protected form made with the
// current user's key.
QString UnprotectString(const QString &text);

} // namespace tabulix
