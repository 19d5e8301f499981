#pragma once

// A volume of the tests' own in place of the real free space: the floor's
// readings for paths inside one folder (or for every path) see `room` bytes
// above the reserve at first, and a step less at each later reading, as a
// disk filling while a writer goes on. Other paths read as unknown, which
// stops no write. The real reading comes back with the object.

#include "platform/rtl/DiskFloor.h"

#include <QDir>
#include <QString>

#include <atomic>
#include <memory>

namespace tabulix::test {

class ScopedDiskRoom {
public:
    explicit ScopedDiskRoom(qint64 room, const QString &folder = QString()) : m_state(std::make_shared<State>())
    {
        m_state->room = room;
        m_state->folder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
        m_previous = SetFreeSpaceReader([state = m_state](const QString &path) -> qint64 {
            const QString absolute = QDir(path).absolutePath();
            if (!state->folder.isEmpty() && absolute != state->folder
                && !absolute.startsWith(state->folder + QLatin1Char('/')))
                return -1;
            // The page file's formatting and a PDF's drawing read from two threads.
            return DiskReserve + state->room - state->readings.fetch_add(1) * DiskFloorStep;
        });
    }
    ~ScopedDiskRoom() { SetFreeSpaceReader(m_previous); }
    ScopedDiskRoom(const ScopedDiskRoom &) = delete;
    ScopedDiskRoom &operator=(const ScopedDiskRoom &) = delete;

    // How often the volume was read.
    int Readings() const { return m_state->readings.load(); }

private:
    struct State {
        qint64 room = 0;
        QString folder;
        std::atomic<int> readings{0};
    };
    std::shared_ptr<State> m_state;
    TFreeSpaceReader m_previous;
};

} // namespace tabulix::test
