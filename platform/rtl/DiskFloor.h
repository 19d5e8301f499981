#pragma once

// The disk keeps a floor of free space. Whatever grows with the data (the
// page file, an export, its parts and side files) reserves its bytes here
// before they are written; a write that would leave less than DiskReserve
// free on the volume stops with EDiskFloor, whose text names the file. The
// writers drop what they had written, so the stop leaves nothing behind.

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <utility>

namespace tabulix {

// What a write leaves free on its volume at the least: 256 MiB.
inline constexpr qint64 DiskReserve = qint64(256) << 20;
// At most this many bytes go between two readings of the free space.
inline constexpr qint64 DiskFloorStep = qint64(1) << 20;

// A write stopped at the floor. It ends the whole run it happened in:
// nothing treats it as a failure of one record to be skipped.
class EDiskFloor : public EWriteError {
public:
    using EWriteError::EWriteError;
};

// The free bytes of the volume that holds Path (a file that may not exist
// yet, or a folder), as an unprivileged user may use them; -1 when the
// volume cannot be read, which stops no write.
qint64 FreeDiskSpace(const QString &Path);

// How the free space is read: the tests put a volume of their own in the
// place of the real one. Returns the reader that was in place; an empty
// reader restores the real one.
using TFreeSpaceReader = std::function<qint64(const QString &Path)>;
TFreeSpaceReader SetFreeSpaceReader(TFreeSpaceReader Reader);

class TDiskFloor {
public:
    // Path: the file written (or the folder it lies in); Subject: how the
    // message names it, as in "Cannot write <Subject>.".
    TDiskFloor(QString Path, QString Subject);
    // For a file: file "<path>".
    static TDiskFloor ForFile(const QString &FileName);
    // For a file that holds the user's own work: it stops nothing.
    static TDiskFloor None() { return TDiskFloor(QString(), QString()); }
    // For a temporary file of QTemporaryFile's default place.
    static TDiskFloor ForTemporaryFiles();

    // Before Bytes more are written: raises EDiskFloor when the volume
    // would keep less than DiskReserve free. Once refused, it stays refused.
    void Reserve(qint64 Bytes);
    bool Refused() const { return m_refused; }
    QString Message() const;

private:
    QString m_path;
    QString m_subject;
    qint64 m_allowed = 0; // bytes that may go before the next reading
    bool m_refused = false;
};

// A file class (QFile, QTemporaryFile, QSaveFile) whose every write first
// reserves its bytes on the floor. The first refused write raises
// EDiskFloor (or, while another exception unwinds, fails as a plain write
// error); every later write fails as a plain write error with the floor's
// message.
template <class File>
class TFlooredFile : public File {
public:
    template <class... Args>
    explicit TFlooredFile(TDiskFloor Floor, Args &&...args)
        : File(std::forward<Args>(args)...), m_floor(std::move(Floor))
    {
    }
    const TDiskFloor &Floor() const { return m_floor; }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_floor.Refused()) {
            // The first refusal ended the run; what still flushes (a stream
            // going away) fails quietly rather than raising again.
            this->setErrorString(m_floor.Message());
            return -1;
        }
        if (std::uncaught_exceptions() == 0) {
            m_floor.Reserve(len);
        } else {
            try {
                m_floor.Reserve(len);
            } catch (const EDiskFloor &e) {
                this->setErrorString(e.message());
                return -1;
            }
        }
        return File::writeData(data, len);
    }

private:
    TDiskFloor m_floor;
};

} // namespace tabulix
