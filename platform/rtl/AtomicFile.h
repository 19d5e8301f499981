#pragma once

// Files that hold the user's work are written whole or not at all: the new
// content goes to a temporary file beside the target, which replaces the
// target only once everything was written. A failure, or an exception from
// the writer, leaves the old file as it was. A symbolic link in the target's
// place is replaced by the new file; what it pointed to stays untouched. A
// file that is replaced keeps its permissions; a new one gets those the
// umask allows.

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace tabulix {

// Raises EFOpenError ("Cannot create file ...") when the file cannot be
// made and EWriteError ("Cannot write file ...") when writing or the final
// replacement fails; exceptions of `write` pass through.
// With keepDiskFloor (the files an export writes), a write that would leave
// its disk below the floor stops with EDiskFloor (platform/rtl/DiskFloor.h);
// the files that hold the user's own work are written without it.
void writeFileAtomically(const QString &fileName, const std::function<void(QIODevice &)> &write,
                         bool keepDiskFloor = false);
void writeFileAtomically(const QString &fileName, const QByteArray &bytes, bool keepDiskFloor = false);

} // namespace tabulix
