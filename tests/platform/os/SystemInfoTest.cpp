/*
 * Compares what the program reports about the machine, files, folders and clipboard with values
 * taken from the system or set up here. Memory and uptime change or are rounded, so they are
 * checked within a tolerance; file facts are compared exactly against a file whose size and times
 * are set first. The screen and clipboard checks need a running Qt application on the offscreen
 * platform.
 */
#include "platform/os/Clipboard.h"
#include "platform/os/Environment.h"
#include "platform/os/FileInfo.h"
#include "platform/os/SpecialFolders.h"
#include "platform/os/SystemInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tabulix;

TEST(SystemInfoTest, PhysicalMemoryMatchesThePageCount)
{
    qint64 total = 0, available = 0;
    ASSERT_TRUE(physicalMemory(total, available));
    const qint64 pages = qint64(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    // Allows a difference of 1 percent between the two sources.
    EXPECT_NEAR(double(total), double(pages), double(pages) * 0.01);
    EXPECT_GT(available, 0);
    EXPECT_LE(available, total);
}

TEST(SystemInfoTest, ScreenAndTicks)
{
    EXPECT_EQ(screenPixelsPerInch(), 96.0); // offscreen: no real screen
    QFile uptime(QStringLiteral("/proc/uptime"));
    ASSERT_TRUE(uptime.open(QIODevice::ReadOnly));
    const double seconds = uptime.readAll().split(' ').value(0).toDouble();
    const double ticks = double(tickCount());
    // Ticks are milliseconds that wrap at 2^32, after about 49.7 days. At 50 days of uptime,
    // 4,320,000,000 ms become 25,032,704. The 2 seconds allow for the time between the two
    // readings, though not for a wrap that falls between them.
    EXPECT_NEAR(ticks, std::fmod(seconds * 1000.0, 4294967296.0), 2000.0);
}

TEST(SystemInfoTest, FileFacts)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 5 GiB and 7 bytes make 5368709127; a size cut to 32 bits would come out as 1073741831.
        ASSERT_TRUE(file.resize(Q_INT64_C(5) * 1024 * 1024 * 1024 + 7)); // sparse, above 4 GiB
        const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
        // Set after the resize, which would itself change the modification time.
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
        // A day later than the modification time, so that mixing up the two would show.
        ASSERT_TRUE(file.setFileTime(when.addDays(1), QFileDevice::FileAccessTime));
    }
    EXPECT_EQ(fileSize(path), Q_INT64_C(5368709127));
    // A folder gives -1 just like a missing path, so 0 is left for files that are really empty.
    EXPECT_EQ(fileSize(dir.path()), -1);
    EXPECT_EQ(fileSize(dir.path() + QStringLiteral("/none")), -1);
    EXPECT_EQ(fileLastWriteTime(path), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::LocalTime));
    EXPECT_EQ(fileLastAccessTime(path), QDateTime(QDate(2021, 3, 5), QTime(5, 6, 7), Qt::LocalTime));
    // Creation times cannot be set here, so only their presence is checked.
    EXPECT_TRUE(fileCreationTime(path).isValid());
    EXPECT_TRUE(fileCreationTime(dir.path()).isValid());
    EXPECT_FALSE(fileCreationTime(dir.path() + QStringLiteral("/none")).isValid());

    EXPECT_EQ(fileVersionText(QCoreApplication::applicationFilePath()), QStringLiteral(TABULIX_VERSION));
    // A program without this kind of version text gives an empty string, the same as a missing
    // file.
    EXPECT_EQ(fileVersionText(QStringLiteral("/bin/sh")), QString());
    EXPECT_EQ(fileVersionText(dir.path() + QStringLiteral("/none")), QString());

    EXPECT_TRUE(isStorageReady(QStringLiteral("/")));
    EXPECT_TRUE(isStorageReady(dir.path()));
    EXPECT_FALSE(isStorageReady(dir.path() + QStringLiteral("/none/deeper")));
}

TEST(SystemInfoTest, SpecialFoldersFollowTheEnvironment)
{
    QTemporaryDir dir;
    // The slash at the end is deliberate: the folder must be returned without it.
    ScopedEnvironmentVariable data(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data/"));
    ScopedEnvironmentVariable config(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/cfg"));
    ScopedEnvironmentVariable tmp(QStringLiteral("TMPDIR"), dir.path());
    EXPECT_EQ(specialFolder(SpecialFolder::LocalAppData), dir.path() + QStringLiteral("/data"));
    EXPECT_EQ(specialFolder(SpecialFolder::Config), dir.path() + QStringLiteral("/cfg"));
    EXPECT_EQ(specialFolder(SpecialFolder::Temp), dir.path());
    EXPECT_EQ(programFolder(), QCoreApplication::applicationDirPath());
}

TEST(SystemInfoTest, ClipboardRoundTrip)
{
    // The line ends must come back as CR LF, neither shortened to LF nor doubled.
    ASSERT_TRUE(setClipboardText(QStringLiteral("a\r\nb\r\n")));
    EXPECT_EQ(clipboardText(), QStringLiteral("a\r\nb\r\n"));
}
