#include "platform/rtl/DiskFloor.h"

#include "platform/rtl/AtomicFile.h"
#include "tests/support/DiskFloorSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A volume whose free space follows what the floor let through.
struct SimulatedVolume {
    qint64 free;
    qint64 used = 0;
    int readings = 0;
};

} // namespace

// Writes of every size go through while the volume keeps its reserve; the
// first one that would eat into it is refused, and every one after it,
// even once room appears again.
TEST(DiskFloor, StopsBeforeTheReserveIsReached)
{
    const qint64 KiB = 1024, MiB = 1024 * KiB;
    const struct Case {
        const char *name;
        qint64 room;                // free above the reserve
        std::vector<qint64> writes; // in order
        int refusedAt;              // index of the first refused write, -1 for none
    } cases[] = {
        {"small writes up to the room", 3 * MiB, std::vector<qint64>(3 * 1024, KiB), -1},
        {"small writes past the room", 3 * MiB, std::vector<qint64>(3 * 1024 + 1, KiB), 3 * 1024},
        {"one write larger than a step", 8 * MiB, {5 * MiB, 3 * MiB, 1}, 2},
        {"a full disk refuses the first byte", 0, {1}, 0},
        {"already below the reserve", -MiB, {1, 1}, 0},
        {"writes of nothing never read", 0, {0, 0}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedVolume volume{DiskReserve + c.room};
        const TFreeSpaceReader previous = SetFreeSpaceReader([&](const QString &) {
            ++volume.readings;
            return volume.free - volume.used;
        });
        TDiskFloor floor(QStringLiteral("/nowhere/file.txt"), QStringLiteral("file \"file.txt\""));
        int refusedAt = -1;
        for (size_t i = 0; i < c.writes.size(); ++i) {
            try {
                floor.Reserve(c.writes[i]);
                volume.used += c.writes[i];
            } catch (const EDiskFloor &) {
                refusedAt = int(i);
                break;
            }
        }
        EXPECT_EQ(refusedAt, c.refusedAt);
        if (volume.used > 0) {
            EXPECT_GE(volume.free - volume.used, DiskReserve) << "the reserve was never touched";
        }
        // Small writes do not read the volume each time.
        if (c.writes.size() > 100) {
            EXPECT_LE(volume.readings, 5);
        }
        if (refusedAt >= 0) {
            volume.used = 0;
            EXPECT_THROW(floor.Reserve(1), EDiskFloor) << "a refusal stays";
        }
        SetFreeSpaceReader(previous);
    }
}

TEST(DiskFloor, AVolumeThatCannotBeReadStopsNothing)
{
    const TFreeSpaceReader previous = SetFreeSpaceReader([](const QString &) { return qint64(-1); });
    TDiskFloor floor = TDiskFloor::ForFile(QStringLiteral("/nowhere/x"));
    EXPECT_NO_THROW(for (int i = 0; i < 10; ++i) floor.Reserve(DiskFloorStep * 3));
    SetFreeSpaceReader(previous);
    // The real volume of an existing folder, and of a file not made yet
    // (read through its nearest existing folder). Other programs write to
    // the volume meanwhile, so the two readings agree only roughly.
    QTemporaryDir dir;
    const qint64 folder = FreeDiskSpace(dir.path());
    const qint64 notMade = FreeDiskSpace(dir.filePath(QStringLiteral("not/yet/made.txt")));
    EXPECT_GT(folder, 0);
    EXPECT_GT(notMade, 0);
    EXPECT_LT(std::llabs(notMade - folder), qint64(256) << 20);
}

// The file classes writers use stop with the floor's message naming the
// file, and the atomic writer leaves neither the target nor its work file.
TEST(DiskFloor, FilesStopWithAMessageAndLeaveNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("big.txt"));
    const QByteArray chunk(64 * 1024, 'x');
    const QString expected =
        QStringLiteral(
            "Cannot write file \"%1\". Its disk would keep less than 256 MB free; make room there and try again.")
            .arg(target);
    {
        ScopedDiskRoom room(2 * DiskFloorStep, dir.path());
        try {
            // Bounded, so that a writer the floor misses cannot fill the disk.
            writeFileAtomically(
                target,
                [&](QIODevice &d) {
                    for (int i = 0; i < 1024; ++i)
                        d.write(chunk);
                },
                true);
            FAIL() << "no stop";
        } catch (const EDiskFloor &e) {
            EXPECT_EQ(e.message(), expected);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
    {
        ScopedDiskRoom room(DiskFloorStep, dir.path());
        TFlooredFile<QSaveFile> file(TDiskFloor::ForFile(target), target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        qint64 written = 0;
        EXPECT_THROW(
            for (int i = 0; i < 1024; ++i) {
                file.write(chunk);
                written += chunk.size();
            },
            EDiskFloor);
        EXPECT_LE(written, DiskFloorStep);
        EXPECT_TRUE(file.Floor().Refused());
        EXPECT_EQ(file.write(chunk), -1) << "later writes fail without raising";
        EXPECT_EQ(file.errorString(), TDiskFloor::ForFile(target).Message());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // Outside the small volume nothing stops, and the user's own work is
    // saved without the floor.
    {
        ScopedDiskRoom elsewhere(0, dir.filePath(QStringLiteral("other")));
        writeFileAtomically(target, QByteArray(3 * DiskFloorStep, 'y'), true);
        EXPECT_EQ(QFileInfo(target).size(), 3 * DiskFloorStep);
    }
    ScopedDiskRoom full(0, dir.path());
    writeFileAtomically(target, QByteArray(2 * DiskFloorStep, 'z'));
    EXPECT_EQ(QFileInfo(target).size(), 2 * DiskFloorStep);
}
