/*
 * Gets icon images in two independent ways. ShellFileIcon makes sure a theme is chosen, turns the
 * path into icon names from specific to general and returns the first that renders. IconFileImage
 * decodes one image of an .ico file under limits on file size and decoder memory. The theme route
 * changes QIcon's search paths and theme name, which are shared by the whole process.
 */
#include "platform/os/FileIcon.h"

#include "platform/graphics/Picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace tabulix {

namespace {

// Without a desktop session no theme is named; the freedesktop themes
// installed on the machine still answer.
void ensureIconTheme()
{
    // Nor are the freedesktop icon folders always searched then.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dataFolders =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    bool added = false;
    for (const QString &folder : dataFolders) {
        // Only missing folders are added, so repeated calls do not make the list grow.
        if (!paths.contains(folder)) {
            paths << folder;
            added = true;
        }
    }
    if (added)
        QIcon::setThemeSearchPaths(paths);
    const QString current = QIcon::themeName();
    // hicolor is the common fallback theme, so having only that counts as having no theme chosen.
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    // The name is the outer loop, so Adwaita in the last folder wins over breeze in the first. If
    // none is found, the theme name stays as it was.
    for (const char *name : {"Adwaita", "breeze", "gnome"}) {
        for (const QString &root : QIcon::themeSearchPaths()) {
            if (QFileInfo::exists(QDir(root).filePath(QString::fromLatin1(name) + QStringLiteral("/index.theme")))) {
                QIcon::setThemeName(QString::fromLatin1(name));
                return;
            }
        }
    }
}

QStringList iconNames(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return {QStringLiteral("folder"), QStringLiteral("inode-directory")};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    QStringList names{type.iconName(), type.genericIconName()};
    // Ancestor types widen the search: a type without its own icon can use that of a type it
    // derives from.
    for (const QString &parent : type.allAncestors())
        names << QMimeDatabase().mimeTypeForName(parent).iconName();
    names << QStringLiteral("text-x-generic") << QStringLiteral("unknown");
    return names;
}

} // namespace

QImage ShellFileIcon(const QString &path, bool Small)
{
    ensureIconTheme();
    const int side = Small ? 16 : 32;
    for (const QString &name : iconNames(path)) {
        // Names can be empty when a type is unknown to the database or has no icon name.
        if (name.isEmpty() || !QIcon::hasThemeIcon(name))
            continue;
        const QImage image = QIcon::fromTheme(name).pixmap(QSize(side, side)).toImage();
        if (!image.isNull())
            return image;
    }
    return QImage();
}

QImage IconFileImage(const QString &path, int Index)
{
    if (Index < 0 || !QFileInfo(path).isFile())
        return QImage();
    QFile file(path);
    // The size is checked before any decoding, so an oversized file is turned away without being
    // read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > TPicture::maxPixels * 4)
        return QImage();
    QImageReader reader(&file, "ico");
    // The limit is given in megabytes, so the byte count is divided down.
    reader.setAllocationLimit(int(TPicture::maxPixels * 4 / (1024 * 1024)));
    if (!reader.canRead() || Index >= reader.imageCount() || !reader.jumpToImage(Index))
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

} // namespace tabulix
