#pragma once

// What the desktop shell does for the program: trash, open, mail hand-off,
// running a helper program and waiting for it. Nothing here goes through a
// shell command line.

#include <QString>
#include <QStringList>

namespace tabulix {

// Moves a file or folder to the user's trash; false when that fails.
bool moveToTrash(const QString &path);

// Deletes a file, or a folder with everything in it; false when that fails.
bool deletePermanently(const QString &path);

// Opens a local file with its default application, or an http, https or
// mailto address; any other address scheme is refused (false).
bool openFileOrAddress(const QString &target);

// Hands a new message to the user's mail client. With xdg-email on the PATH
// the fields and the attachment go to it as separate arguments; otherwise a
// mailto address with percent-encoded fields is opened. False when neither
// could be started.
bool handOffMail(const QString &recipient, const QString &subject, const QString &body,
                 const QString &attachment);

// Runs a program with its arguments in a process group of its own and waits
// without a time limit until it ends. Returns the program's exit status, or
// -1 when it ended on a signal. Throws Exception with the system's text when
// the program cannot be started.
int runAndWait(const QString &program, const QStringList &arguments);

} // namespace tabulix
