/*
 * Sets up the folder that package parts are written into and writes them there. Opening fixes the
 * root path, which every later call joins with a relative part name, so it must come first.
 * Failures surface as exceptions, not return values.
 */
#include "wzcommon/documents/wzPackageFolder.h"

#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tabulix {

void TPackageFolder::open(const QString &folder, const QString &prefix)
{
    if (!folder.isEmpty()) {
        if (!QDir().mkpath(folder))
            throw EFOpenError(QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(folder)));
        // Made absolute so that a later change of the working directory cannot redirect the parts.
        m_path = QDir(folder).absolutePath();
        return;
    }
    // Qt replaces the X's with random characters, so packages with the same prefix get separate
    // folders.
    auto dir = std::make_unique<QTemporaryDir>(GetTempFolder() + prefix + QStringLiteral("-XXXXXX"));
    if (!dir->isValid())
        throw EFOpenError(QStringLiteral("Cannot create a package folder in \"%1\". %2")
                              .arg(QDir::toNativeSeparators(GetTempFolder()), dir->errorString()));
    // The path is read before the move, which leaves dir null.
    m_path = dir->path();
    m_owned = std::move(dir);
}

void TPackageFolder::makeFolder(const QString &relative) const
{
    if (!QDir(m_path).mkpath(relative))
        throw EFOpenError(
            QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(filePath(relative))));
}

void TPackageFolder::writeFile(const QString &relative, const QByteArray &head, const QByteArray &body) const
{
    const QString path = filePath(relative);
    // The result goes unchecked: if the folder is missing, opening the file below fails and
    // raises.
    QDir().mkpath(QFileInfo(path).path());
    TFlooredFile<QFile> f(TDiskFloor::ForFile(path), path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFOpenError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    // A failed write returns -1, which matches no size; body is not attempted after head fails.
    if (f.write(head) != head.size() || f.write(body) != body.size())
        throw EWriteError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString()));
}

} // namespace tabulix
