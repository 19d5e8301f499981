/*
 * Maps a folder kind to Qt's standard writable location and finds the directory of the running
 * executable. Non-empty results go through QDir::cleanPath, so callers can append "/name" to them.
 * The lookups neither create a folder nor check that it exists.
 */
#include "platform/os/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace tabulix {

QString specialFolder(SpecialFolder folder)
{
    QStandardPaths::StandardLocation location = QStandardPaths::HomeLocation;
    switch (folder) {
    case SpecialFolder::Home:
        location = QStandardPaths::HomeLocation;
        break;
    case SpecialFolder::Desktop:
        location = QStandardPaths::DesktopLocation;
        break;
    case SpecialFolder::Documents:
        location = QStandardPaths::DocumentsLocation;
        break;
    case SpecialFolder::LocalAppData:
        location = QStandardPaths::GenericDataLocation;
        break;
    case SpecialFolder::Config:
        location = QStandardPaths::GenericConfigLocation;
        break;
    case SpecialFolder::Temp:
        // The temporary folder comes from QDir, so this case returns before the shared lookup
        // below.
        return QDir::cleanPath(QDir::tempPath());
    }
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString programFolder()
{
    // applicationDirPath() needs an application object; before one exists the working directory
    // stands in.
    if (!QCoreApplication::instance())
        return QDir::cleanPath(QDir::currentPath());
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

} // namespace tabulix
