#pragma once

// Files that belong to the user alone (the settings, the workspace, the key
// of the protected passwords): readable and writable by their owner only
// (0600), in a folder only their owner can enter (0700).

#include <QString>

#include <sys/types.h>

namespace tabulix {

// Makes the folder with its parents when missing and closes it to everyone
// but its owner. False when it cannot be made or closed.
bool MakePrivateFolder(const QString &folder);

// Closes an existing regular file to everyone but its owner. False when
// there is no such file or its mode cannot be changed.
bool MakePrivateFile(const QString &file);

// Why a file holding a secret must not be trusted, from its owner and mode
// and the user reading it: another user owns it, or others may read or
// change it. Empty when it is the user's own. `what` names the file in the
// message ("The key file").
QString PrivateFileProblem(const QString &what, const QString &path, uid_t owner, mode_t mode, uid_t user);

} // namespace tabulix
