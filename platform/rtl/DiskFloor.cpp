/*
 * Stops writes before a volume runs short of space. Reserve spends a byte allowance kept in the
 * object and calls FreeDiskSpace only when that allowance cannot cover a request. The reading
 * comes from the process-wide reader when one is set, else from statvfs. A refusal sticks to the
 * object, so its later positive requests throw without another reading.
 */
#include "platform/rtl/DiskFloor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/statvfs.h>

namespace tabulix {

namespace {

TFreeSpaceReader &reader()
{
    static TFreeSpaceReader current;
    return current;
}

// The path itself when it exists, else its nearest folder that does.
QString existingPlace(const QString &Path)
{
    QFileInfo info(Path.isEmpty() ? QDir::currentPath() : Path);
    // statvfs needs an existing path, so a file not yet created is judged by its nearest existing
    // ancestor.
    for (int depth = 0; depth < 256 && !info.exists(); ++depth) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

} // namespace

qint64 FreeDiskSpace(const QString &Path)
{
    if (const TFreeSpaceReader &r = reader())
        return r(Path);
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(existingPlace(Path)).constData(), &volume) != 0)
        return -1;
    return qint64(volume.f_bavail) * qint64(volume.f_frsize);
}

TFreeSpaceReader SetFreeSpaceReader(TFreeSpaceReader Reader)
{
    return std::exchange(reader(), std::move(Reader));
}

TDiskFloor::TDiskFloor(QString Path, QString Subject) : m_path(std::move(Path)), m_subject(std::move(Subject))
{
}

TDiskFloor TDiskFloor::ForFile(const QString &FileName)
{
    return TDiskFloor(FileName, QStringLiteral("file \"%1\"").arg(FileName));
}

TDiskFloor TDiskFloor::ForTemporaryFiles()
{
    const QString folder = QDir::tempPath();
    return TDiskFloor(folder, QStringLiteral("a temporary file in \"%1\"").arg(QDir::toNativeSeparators(folder)));
}

QString TDiskFloor::Message() const
{
    return QStringLiteral("Cannot write %1. Its disk would keep less than %2 MB free; make room there and try again.")
        .arg(m_subject)
        .arg(DiskReserve >> 20);
}

void TDiskFloor::Reserve(qint64 Bytes)
{
    if (Bytes <= 0 || m_path.isEmpty())
        return;
    if (!m_refused && Bytes <= m_allowed) {
        m_allowed -= Bytes;
        return;
    }
    if (!m_refused) {
        const qint64 free = FreeDiskSpace(m_path);
        if (free < 0) {
            // A volume that cannot be read is read again after the next step.
            m_allowed = DiskFloorStep;
        } else {
            // With 300 KiB free above the reserve, a 200 KiB request passes and leaves an
            // allowance of 100 KiB; a 400 KiB request is refused.
            m_allowed = std::min(free - DiskReserve, DiskFloorStep);
            m_refused = free - DiskReserve < Bytes;
        }
    }
    if (m_refused)
        throw EDiskFloor(Message());
    // A request larger than the step, say 5 MiB, passes when space suffices; clamping to zero
    // makes the next call read again.
    m_allowed = std::max<qint64>(0, m_allowed - Bytes);
}

} // namespace tabulix
