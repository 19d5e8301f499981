/*
 * Tests the desktop services: trash and deletion, opening addresses, handing off mail, running
 * programs and asking for confirmation. Nothing reaches the real desktop, because HOME and PATH
 * are redirected to temporary folders where needed, and UrlCatcher stands in as Qt's handler for
 * the address schemes used. URL handlers and environment variables belong to the whole process, so
 * each test puts them back before the next one runs.
 */
#include "platform/os/Environment.h"
#include "platform/os/Shell.h"
#include "platform/os/UserPrompt.h"
#include "platform/rtl/Exceptions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tabulix;

namespace {

void writeTestFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened gives an empty array, so callers cannot tell it from an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Receives the addresses that QDesktopServices would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Qt calls this by the name "open" given to setUrlHandler, so it must remain a slot with a
    // single QUrl parameter.
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

TEST(ShellTest, MoveToTrashLandsInTheUsersTrash)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScopedEnvironmentVariable h(QStringLiteral("HOME"), home.path());
    ScopedEnvironmentVariable data(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    // The file lies in the same temporary folder as the data folder, so moving it to the trash
    // does not cross file systems.
    const QString file = home.path() + QStringLiteral("/work/report.dtt");
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/work")));
    writeTestFile(file, "template");

    ASSERT_TRUE(moveToTrash(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    const QString trash = home.path() + QStringLiteral("/data/Trash");
    EXPECT_EQ(readFile(trash + QStringLiteral("/files/report.dtt")), QByteArray("template"));
    EXPECT_TRUE(readFile(trash + QStringLiteral("/info/report.dtt.trashinfo")).contains("Path="));
    // The file is gone by now, and a missing file is a failure, not a silent success.
    EXPECT_FALSE(moveToTrash(file));
}

TEST(ShellTest, DeletePermanentlyRemovesFilesAndFolderTrees)
{
    QTemporaryDir dir;
    const QString tree = dir.path() + QStringLiteral("/a/b");
    ASSERT_TRUE(QDir().mkpath(tree));
    writeTestFile(tree + QStringLiteral("/x.txt"), "x");
    writeTestFile(dir.path() + QStringLiteral("/y.txt"), "y");
    EXPECT_TRUE(deletePermanently(dir.path() + QStringLiteral("/y.txt")));
    // The folder still holds b/x.txt, so this succeeds only if the whole tree is removed.
    EXPECT_TRUE(deletePermanently(dir.path() + QStringLiteral("/a")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_FALSE(deletePermanently(dir.path() + QStringLiteral("/a")));
}

TEST(ShellTest, OpensOnlyFilesAndWebOrMailAddresses)
{
    UrlCatcher catcher;
    // The schemes that must be refused are caught too: if one got through, the count below would
    // be 3 and nothing would open on the desktop.
    for (const char *scheme : {"http", "https", "mailto", "ftp", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    EXPECT_TRUE(openFileOrAddress(QStringLiteral("https://example.org/a?b=1")));
    EXPECT_TRUE(openFileOrAddress(QStringLiteral("mailto:a@b.org")));
    EXPECT_FALSE(openFileOrAddress(QStringLiteral("ftp://example.org/")));
    EXPECT_FALSE(openFileOrAddress(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(openFileOrAddress(QString()));
    // Done before the ASSERT below, which leaves the test at once when it fails.
    for (const char *scheme : {"http", "https", "mailto", "ftp", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0].host(), QStringLiteral("example.org"));
    EXPECT_EQ(catcher.urls[1].scheme(), QStringLiteral("mailto"));
}

TEST(ShellTest, MailGoesToXdgEmailAsSeparateArguments)
{
    QTemporaryDir bin;
    const QString record = bin.path() + QStringLiteral("/args");
    const QString script = bin.path() + QStringLiteral("/xdg-email");
    // Writes each argument on a line of its own; renames at the end so the
    // test never reads a half-written record.
    writeTestFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.toUtf8()
                          + ".tmp\"\n/bin/mv \"" + record.toUtf8() + ".tmp\" \"" + record.toUtf8() + "\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnvironmentVariable path(QStringLiteral("PATH"), bin.path());

    // Awkward on purpose: an address that starts like an option, a subject with quotes and shell
    // syntax, a body of two lines and a path with a space.
    ASSERT_TRUE(handOffMail(QStringLiteral("-x?y@z.org"), QStringLiteral("\"Report\"; rm -rf ~"),
                            QStringLiteral("line 1\nline 2"), QStringLiteral("/tmp/a b.dtt")));
    // Waits up to 5 seconds, 100 times 50 ms, as the script may still be running when the call
    // returns.
    for (int i = 0; i < 100 && !QFileInfo::exists(record); ++i)
        QThread::msleep(50);
    const QStringList args = QString::fromUtf8(readFile(record)).split(QLatin1Char('\n'));
    // Eight arguments give ten entries: the body's line break splits it in two, and the last line
    // end leaves an empty string. The mailto: prefix keeps "-x" from being read as an option, and
    // ? becomes %3F so that it does not start the query.
    const QStringList expected{QStringLiteral("--utf8"),   QStringLiteral("--subject"),
                               QStringLiteral("\"Report\"; rm -rf ~"),
                               QStringLiteral("--body"),   QStringLiteral("line 1"),
                               QStringLiteral("line 2"),   QStringLiteral("--attach"),
                               QStringLiteral("/tmp/a b.dtt"),
                               QStringLiteral("mailto:-x%3Fy@z.org"), QString()};
    EXPECT_EQ(args, expected);
}

TEST(ShellTest, MailWithoutXdgEmailOpensAnEncodedMailtoAddress)
{
    // With an empty folder as PATH no xdg-email is found, which forces the way through
    // QDesktopServices.
    QTemporaryDir emptyBin;
    ScopedEnvironmentVariable path(QStringLiteral("PATH"), emptyBin.path());
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    const bool ok = handOffMail(QString(), QStringLiteral("a&b=c"), QString(), QStringLiteral("/r/x#1.dtt"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_TRUE(ok);
    ASSERT_EQ(catcher.urls.size(), 1);
    // The empty recipient and body are left out. The &, = and # in the values are encoded, or they
    // would split the query or cut it off at a fragment.
    EXPECT_EQ(catcher.urls[0].toEncoded(), QByteArray("mailto:?subject=a%26b%3Dc&file=%2Fr%2Fx%231.dtt"));
}

TEST(ShellTest, RunAndWaitWaitsInAProcessGroupOfItsOwn)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/out");
    // The fifth field of /proc/<pid>/stat is the process group. The "sh" after the script becomes
    // $0, which makes the output path $1. Thanks to the sleep, a call that returned too early
    // would find no output yet.
    runAndWait(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), QStringLiteral("sleep 0.3; cut -d' ' -f5 /proc/$$/stat > \"$1\""),
                QStringLiteral("sh"), out});
    const QByteArray group = readFile(out).trimmed();
    ASSERT_FALSE(group.isEmpty());
    EXPECT_NE(group.toLongLong(), qint64(::getpgrp()));

    // A program that cannot be started throws; it has no exit status to return.
    EXPECT_THROW(runAndWait(dir.path() + QStringLiteral("/missing-program"), {}), Exception);
}

TEST(ShellTest, RunAndWaitGivesTheExitStatus)
{
    // Statuses run from 0 to 255, so the -1 for a shell killed by a signal cannot be mistaken for
    // one.
    const struct {
        const char *script;
        int status;
    } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -KILL $$", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(c.script)}), c.status)
            << c.script;
}

TEST(ShellTest, ConfirmationSeamDefaultsToNoAndRestoresTheHandler)
{
    // With no handler installed the answer is no, so a deletion is never confirmed by default.
    EXPECT_FALSE(askConfirmation(QStringLiteral("Delete?")));
    QStringList asked;
    {
        ScopedConfirmHandler yes([&](const QString &q) { asked << q; return true; });
        EXPECT_TRUE(askConfirmation(QStringLiteral("Delete?")));
    }
    EXPECT_FALSE(askConfirmation(QStringLiteral("Again?")));
    // Only the question asked while the handler was installed is recorded.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete?")});
}

#include "ShellTest.moc"
