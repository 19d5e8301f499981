#include "platform/os/FolderZipper.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>

namespace tabulix {

namespace {

QString archiveError(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// Frees an archive that was not closed, leaving the target untouched.
struct ArchiveGuard {
    zip_t *archive;
    ~ArchiveGuard()
    {
        if (archive)
            zip_discard(archive);
    }
};

} // namespace

void ZipFolder(const QString &folder, const QString &zipFileName, const TZipFolderOptions &options)
{
    const QDir root(folder);
    if (!root.exists())
        throw EFOpenError(QStringLiteral("Cannot zip %1: the folder does not exist").arg(folder));

    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(root.relativeFilePath(it.next()));
    std::sort(files.begin(), files.end());
    QStringList ordered;
    for (const QString &leading : options.LeadingEntries) {
        if (files.removeOne(leading))
            ordered.append(leading);
    }
    ordered += files;
    // An archive without entries is never written: the target would vanish.
    if (ordered.isEmpty())
        throw EWriteError(QStringLiteral("Cannot zip %1: the folder holds no files").arg(folder));

    // libzip writes the archive to a temporary file beside the target and
    // renames it over the target in zip_close.
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw EFOpenError(QStringLiteral("Cannot create %1: %2").arg(zipFileName, reason));
    }
    ArchiveGuard guard{archive};

    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const QString &name = ordered.at(i);
        const QByteArray path = QFile::encodeName(root.filePath(name));
        zip_source_t *source = zip_source_file(archive, path.constData(), 0, -1);
        if (!source)
            throw EFOpenError(QStringLiteral("Cannot read %1: %2").arg(root.filePath(name), archiveError(archive)));
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw EWriteError(QStringLiteral("Cannot add %1 to %2: %3").arg(name, zipFileName, archiveError(archive)));
        }
        const bool store = i == 0 && options.StoreFirstEntry;
        if (zip_set_file_compression(archive, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     store ? 0 : zip_uint32_t(std::clamp(options.CompressionLevel, 1, 9)))
            < 0)
            throw EWriteError(QStringLiteral("Cannot set the compression of %1: %2").arg(name, archiveError(archive)));
    }
    if (zip_close(archive) < 0)
        throw EWriteError(QStringLiteral("Cannot write %1: %2").arg(zipFileName, archiveError(archive)));
    guard.archive = nullptr;
}

} // namespace tabulix
