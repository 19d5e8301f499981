/*
 * Answers questions about paths through QFileInfo, the MIME database and QStorageInfo. The time
 * and size functions that take a path go through existing(), which returns a blank QFileInfo for a
 * missing entry; they recognise it by its empty filePath() and return an invalid time or -1.
 */
#include "platform/os/FileInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStorageInfo>

namespace tabulix {

namespace {

QFileInfo existing(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFileInfo info(path);
    // QFileInfo caches what it looked up, so callers can go on using this object's details.
    return info.exists() ? info : QFileInfo();
}

} // namespace

QDateTime fileCreationTime(const QString &path)
{
    const QFileInfo info = existing(path);
    if (info.filePath().isEmpty())
        return {};
    return fileCreationTime(info);
}

QDateTime fileCreationTime(const QFileInfo &info)
{
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth.toLocalTime() : info.lastModified().toLocalTime();
}

QDateTime fileLastWriteTime(const QString &path)
{
    const QFileInfo info = existing(path);
    return info.filePath().isEmpty() ? QDateTime() : info.lastModified().toLocalTime();
}

QDateTime fileLastAccessTime(const QString &path)
{
    const QFileInfo info = existing(path);
    return info.filePath().isEmpty() ? QDateTime() : info.lastRead().toLocalTime();
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info = existing(path);
    // A folder exists but has no file size here, so it gives -1 as well.
    if (info.filePath().isEmpty() || !info.isFile())
        return -1;
    return info.size();
}

QString fileVersionText(const QString &path)
{
    if (path.isEmpty() || !QCoreApplication::instance())
        return {};
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString asked = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() resolves symbolic links, so a link to this program matches too. It is
    // empty for a missing file, and the test of own keeps two empty paths from counting as equal.
    if (own.isEmpty() || asked != own)
        return {};
    return QStringLiteral(TABULIX_VERSION);
}

QIcon fileTypeIcon(const QString &extension)
{
    const QMimeDatabase db;
    // The "x" makes a file name of the extension, ".pdf" becoming "x.pdf", so the dot must be
    // included. MatchExtension goes by the name alone, so no such file need exist.
    const QMimeType type = extension.isEmpty()
        ? db.mimeTypeForName(QStringLiteral("application/octet-stream"))
        : db.mimeTypeForFile(QLatin1Char('x') + extension, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

bool isStorageReady(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return false;
    // A mounted volume whose root folder this user cannot read counts as not ready.
    QDir root(storage.rootPath());
    return root.exists() && root.isReadable();
}

} // namespace tabulix
