#include "platform/rtl/PathInFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tabulix {

namespace {

bool isWithin(const QString &root, const QString &path)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// Where the symbolic link `link` leads, with every link on the way resolved;
// empty when it cannot be told (a loop, or a target below a missing folder).
QString linkDestination(const QString &link)
{
    QString current = link;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return info.exists() ? info.canonicalFilePath() : QString();
        const QFileInfo target(info.symLinkTarget());
        if (target.exists() || target.isSymLink()) {
            if (!target.isSymLink())
                return target.canonicalFilePath();
            current = target.absoluteFilePath();
            continue;
        }
        // A dangling link: its folder must exist to be told.
        const QString parent = target.absoluteDir().canonicalPath();
        return parent.isEmpty() ? QString() : parent + QLatin1Char('/') + target.fileName();
    }
    return QString();
}

} // namespace

QString resolveInsideFolder(const QString &folder, const QString &name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return QString();
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QLatin1String("..")))
        return QString();

    const QString absoluteFolder = QDir::cleanPath(QDir(folder).absolutePath());
    QString root = QFileInfo(absoluteFolder).canonicalFilePath();
    if (root.isEmpty())
        root = absoluteFolder; // not made yet: nothing in it can be a link
    // Each part is looked at as it stands on disk; a link anywhere on the way
    // must stay inside the folder.
    QString current = root;
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        const QString next = (current == QLatin1String("/") ? QString() : current) + QLatin1Char('/') + part;
        const QFileInfo info(next);
        if (info.isSymLink()) {
            const QString destination = linkDestination(next);
            if (destination.isEmpty() || !isWithin(root, destination))
                return QString();
            current = destination;
        } else if (info.exists()) {
            current = next;
        } else {
            break; // what follows is still to be made
        }
    }
    return QDir::cleanPath(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
}

} // namespace tabulix
