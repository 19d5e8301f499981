#pragma once

// Facts about single files: times, sizes, version text, type icons, and
// whether a mounted volume answers.

#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QString>

namespace tabulix {

// Times of a file or folder in local time; invalid when it does not exist.
// File systems that keep no creation time report the last write time, the
// earliest time they know.
QDateTime fileCreationTime(const QString &path);
QDateTime fileLastWriteTime(const QString &path);
QDateTime fileLastAccessTime(const QString &path);
// The same for an entry already looked up (no further file-system call
// unless the entry has not been read yet).
QDateTime fileCreationTime(const QFileInfo &info);

// Size in bytes of a file; -1 when there is no such file.
qint64 fileSize(const QString &path);

// The version text of a program file: this program's own build version for
// its own executable, empty for any other file (Linux programs carry no
// version resource).
QString fileVersionText(const QString &path);

// The desktop theme's icon for files with this extension (".pdf"), or the
// generic file icon for an empty extension; a null icon when the theme has none.
QIcon fileTypeIcon(const QString &extension);

// True when the volume mounted at (or holding) the path can be read.
bool isStorageReady(const QString &path);

} // namespace tabulix
