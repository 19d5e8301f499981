#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/Exceptions.h"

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
    if (QFile::encodeName(stem).size() > 200)
        stem = QStringLiteral("save"); // the name with its suffix must stay a valid name
    stem = target.absoluteDir().filePath(QLatin1Char('.') + stem + QLatin1Char('.'));
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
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

void writeFileAtomically(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    const QFileInfo target(fileName);
    const QByteArray targetPath = QFile::encodeName(target.absoluteFilePath());
    // lstat: a link in the target's place is looked at, not what it points to.
    struct stat old {};
    const bool exists = ::lstat(targetPath.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, systemError(EISDIR)));

    QByteArray workPath;
    int error = 0;
    const int fd = createWorkFile(target, workPath, error);
    if (fd < 0)
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, systemError(error)));
    bool closed = false;
    const auto discard = [&] {
        if (!closed)
            ::close(fd);
        closed = true;
        ::unlink(workPath.constData());
    };
    const auto fail = [&](const QString &reason) {
        discard();
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason));
    };
    // A file that is replaced keeps its permissions.
    if (exists && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
        fail(systemError(errno));

    {
        QFile device;
        if (!device.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            fail(device.errorString());
        try {
            write(device);
        } catch (...) {
            device.close();
            discard();
            throw;
        }
        // A failed write leaves its error on the device and the target stays.
        if (!device.flush() || device.error() != QFileDevice::NoError) {
            const QString reason = device.errorString();
            device.close();
            fail(reason);
        }
        device.close();
    }
    if (::fsync(fd) != 0)
        fail(systemError(errno));
    closed = true;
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

void writeFileAtomically(const QString &fileName, const QByteArray &bytes)
{
    writeFileAtomically(fileName, [&](QIODevice &device) { device.write(bytes); });
}

} // namespace tabulix
