/*
 * Replaces files by filling a randomly named hidden sibling and renaming it over the target; the
 * sibling shares the target's folder because rename() cannot cross file systems.
 * writeFileAtomically does this for one file in a single call. TStagedFiles does it for a group:
 * Stage and StageFolder prepare work paths for the caller to fill, then Commit renames them into
 * place or Discard removes them. A group is not atomic as a whole, since a failing Commit leaves
 * the entries it has already moved.
 */
#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StagedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulix {

namespace {

// Takes the code as an argument because cleanup calls made before the message is built can change
// errno.
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A new file beside the target that nobody else can have made: created
// exclusively and never through a link. Mode 0666 lets the umask decide, as
// for any new file.
int createWorkFile(const QFileInfo &target, QByteArray &workPath, int &error)
{
    QString stem = target.fileName();
    // The length is measured in encoded bytes, as file systems limit it; two dots and eight random
    // characters add 10 more.
    if (QFile::encodeName(stem).size() > 200)
        stem = QStringLiteral("save"); // the name with its suffix must stay a valid name
    stem = target.absoluteDir().filePath(QLatin1Char('.') + stem + QLatin1Char('.'));
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Only a name collision is worth another try; a different error ends the loop and is reported.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        // sizeof counts the terminating zero, so one is taken off; bounded() excludes its limit,
        // giving indexes 0 to 35.
        for (int i = 0; i < 8; ++i)
            suffix += QLatin1Char(digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))]);
        workPath = QFile::encodeName(stem + suffix);
        const int fd = ::open(workPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    error = errno;
    return -1;
}

} // namespace

void writeFileAtomically(const QString &fileName, const std::function<void(QIODevice &)> &write, bool keepDiskFloor)
{
    const QFileInfo target(fileName);
    const QByteArray targetPath = QFile::encodeName(target.absoluteFilePath());
    // lstat: a link in the target's place is looked at, not what it points to.
    struct stat old {};
    const bool exists = ::lstat(targetPath.constData(), &old) == 0;
    // Refused up front, because rename() could not put a file over a folder and would fail only
    // after everything was written.
    if (exists && S_ISDIR(old.st_mode))
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, systemError(EISDIR)));

    QByteArray workPath;
    int error = 0;
    const int fd = createWorkFile(target, workPath, error);
    if (fd < 0)
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, systemError(error)));
    // Keeps discard from closing the descriptor twice; its number could by then belong to another
    // open file.
    bool closed = false;
    const auto discard = [&] {
        if (!closed)
            ::close(fd);
        closed = true;
        ::unlink(workPath.constData());
    };
    // Does not return. The reason is built by the caller before discard runs, so cleanup cannot
    // alter the errno it came from.
    const auto fail = [&](const QString &reason) {
        discard();
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason));
    };
    // A file that is replaced keeps its permissions.
    if (exists && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
        fail(systemError(errno));

    {
        // The inner block ends the QFile before the descriptor is synced and closed.
        // DontCloseHandle leaves the descriptor open for those steps.
        TFlooredFile<QFile> device(keepDiskFloor ? TDiskFloor::ForFile(fileName) : TDiskFloor::None());
        if (!device.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            fail(device.errorString());
        try {
            write(device);
        } catch (...) {
            // The device is closed while its descriptor is still valid; then the work file goes
            // and the writer's own exception continues.
            device.close();
            discard();
            throw;
        }
        // A failed write leaves its error on the device and the target stays.
        if (!device.flush() || device.error() != QFileDevice::NoError) {
            // The text is copied first because closing a QIODevice resets its error string.
            const QString reason = device.errorString();
            device.close();
            fail(reason);
        }
        device.close();
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on incomplete content.
    if (::fsync(fd) != 0)
        fail(systemError(errno));
    closed = true;
    // close() can still report a delayed write error, so the target is not replaced until it
    // succeeds.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(workPath.constData());
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, systemError(code)));
    }
    // rename() replaces the directory entry itself: a symbolic link standing
    // in the target's place is replaced, never written through.
    if (::rename(workPath.constData(), targetPath.constData()) != 0) {
        const int code = errno;
        ::unlink(workPath.constData());
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, systemError(code)));
    }
}

void writeFileAtomically(const QString &fileName, const QByteArray &bytes, bool keepDiskFloor)
{
    // The result of write() needs no check here: the overload above inspects the device's error
    // after flushing.
    writeFileAtomically(
        fileName, [&](QIODevice &device) { device.write(bytes); }, keepDiskFloor);
}

// ---- staged files ----------------------------------------------------------------

TStagedFiles::~TStagedFiles()
{
    // Rolls back whatever was not committed; after a successful Commit the lists are empty and
    // nothing is removed.
    Discard();
}

// Translates a target path into its place inside a staged folder, or returns an empty string. With
// "/a/out" staged as "/a/.out.x", "/a/out/f.txt" becomes "/a/.out.x/f.txt".
QString TStagedFiles::WorkPathInFolders(const QString &absolute) const
{
    for (const Entry &e : m_folders) {
        if (absolute == e.target)
            return e.work;
        // The slash test keeps "/a/output" from matching "/a/out". The index is in range because
        // the equal case has already returned.
        if (absolute.startsWith(e.target) && absolute.at(e.target.size()) == QLatin1Char('/'))
            return e.work + absolute.mid(e.target.size());
    }
    return QString();
}

QString TStagedFiles::Stage(const QString &fileName, bool keepContent)
{
    const QFileInfo target(fileName);
    const QString absolute = QDir::cleanPath(target.absoluteFilePath());
    // Staging the same target again returns the first work file with its present content, whatever
    // keepContent says.
    if (const auto staged = m_fileIndex.constFind(absolute); staged != m_fileIndex.cend())
        return m_files[*staged].work;
    // Just a path is returned: the caller creates the file, and it moves with its folder instead
    // of getting an entry of its own.
    if (const QString inFolder = WorkPathInFolders(absolute); !inFolder.isEmpty())
        return inFolder;

    QByteArray workPath;
    int error = 0;
    const int fd = createWorkFile(target, workPath, error);
    if (fd < 0)
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, systemError(error)));
    const QString work = QFile::decodeName(workPath);
    // The size before push_back is the new entry's index. Recording it at once lets Discard find
    // the work file if a later step throws.
    m_fileIndex.insert(absolute, m_files.size());
    m_files.push_back({absolute, work});
    // From here on a failure leaves the work file to Discard.
    const auto fail = [&](int code) {
        ::close(fd);
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, systemError(code)));
    };
    struct stat old {};
    // lstat with S_ISREG means that a symbolic link passes on neither the mode nor the content of
    // what it points to.
    if (::lstat(QFile::encodeName(absolute).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            fail(errno);
        if (keepContent) {
            QFile in(absolute);
            if (!in.open(QIODevice::ReadOnly))
                fail(EACCES);
            const QByteArray bytes = in.readAll();
            // write() may accept fewer bytes than offered, so the loop continues from where it
            // stopped.
            for (qsizetype done = 0; done < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
                if (n < 0)
                    fail(errno);
                done += n;
            }
        }
    }
    if (::close(fd) != 0)
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, systemError(errno)));
    return work;
}

void TStagedFiles::StageFolder(const QString &folder)
{
    const QFileInfo target(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const QString absolute = target.absoluteFilePath();
    if (target.exists())
        return;
    // A folder below one staged already, or below one that is still to be
    // made, is made inside its work folder and moves with it.
    QString inFolder = WorkPathInFolders(absolute);
    // Climbs until a parent exists; the last test stops at the root. If only "/a" exists, "/a/b/c"
    // stages "b" as a hidden folder in "/a" and creates "c" inside it, so one rename moves both.
    if (inFolder.isEmpty() && !QFileInfo::exists(target.absolutePath()) && target.absolutePath() != absolute) {
        StageFolder(target.absolutePath());
        inFolder = WorkPathInFolders(absolute);
    }
    if (!inFolder.isEmpty()) {
        if (!QDir().mkpath(inFolder))
            throw EFOpenError(QStringLiteral("Cannot create folder \"%1\".").arg(folder));
        return;
    }
    const QString stem = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.');
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString work = stem;
        for (int i = 0; i < 8; ++i)
            work += QLatin1Char(digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))]);
        // mkdir() fails with EEXIST when the name is taken, which makes the creation exclusive
        // without a prior check.
        if (::mkdir(QFile::encodeName(work).constData(), 0777) == 0) {
            m_folders.push_back({absolute, work});
            return;
        }
        if (errno != EEXIST)
            break;
    }
    throw EFOpenError(QStringLiteral("Cannot create folder \"%1\". %2").arg(folder, systemError(errno)));
}

void TStagedFiles::Commit()
{
    const auto move = [this](std::vector<Entry> &entries) {
        for (auto e = entries.begin(); e != entries.end(); ++e) {
            if (::rename(QFile::encodeName(e->work).constData(), QFile::encodeName(e->target).constData()) != 0) {
                const int code = errno;
                // Copied because the erase and Discard below destroy the entry that holds it.
                const QString target = e->target;
                // Those moved already stay; Discard takes the rest.
                entries.erase(entries.begin(), e);
                Discard();
                throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(target, systemError(code)));
            }
        }
        entries.clear();
    };
    // Folders go first, so a folder that cannot be moved stops the commit before a staged file
    // replaces its target.
    move(m_folders);
    move(m_files);
    // The index holds positions in the list just emptied; clearing it allows a new round of
    // staging.
    m_fileIndex.clear();
}

void TStagedFiles::Discard()
{
    // Errors are ignored, and a repeated call finds empty lists and does nothing.
    for (const Entry &e : m_files)
        ::unlink(QFile::encodeName(e.work).constData());
    m_files.clear();
    m_fileIndex.clear();
    for (const Entry &e : m_folders)
        QDir(e.work).removeRecursively();
    m_folders.clear();
}

} // namespace tabulix
