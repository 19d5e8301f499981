/*
 * Sets owner-only modes on folders and files, and puts into words why a given owner and mode are
 * refused. The two MakePrivate functions change the disk, while PrivateFileProblem only judges the
 * numbers it is handed.
 */
#include "platform/os/PrivateFiles.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulix {

bool MakePrivateFolder(const QString &folder)
{
    // mkpath also succeeds for a folder that exists, so an old one is closed too. Its parents are
    // not closed by the chmod.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    return ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
}

// O_NONBLOCK keeps the open from waiting on a pipe without a writer; S_ISREG then turns such a
// path away before its mode is touched.
bool MakePrivateFile(const QString &file)
{
    // Through the open file, so that what is checked is what is changed.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool done = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return done;
}

QString PrivateFileProblem(const QString &what, const QString &path, uid_t owner, mode_t mode, uid_t user)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (owner != user)
        return QStringLiteral("%1 \"%2\" belongs to another user (user id %3), so it is not used. Remove it, or "
                              "give it back to its owner.")
            .arg(what, shown)
            .arg(owner);
    // 0640 & 077 leaves 040, so that mode is refused; 0600 leaves 0. The mask 07777 drops the file
    // type bits from the number shown.
    if ((mode & 077) != 0)
        return QStringLiteral("%1 \"%2\" can be read or changed by other users (mode %3), so it is not used. Make "
                              "it readable by its owner alone: chmod 600 \"%2\".")
            .arg(what, shown, QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0')));
    return {};
}

} // namespace tabulix
