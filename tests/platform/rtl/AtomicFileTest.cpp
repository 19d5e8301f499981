#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

QByteArray contents(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(AtomicFile, ReplacesWholeOrLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("work.txt"));
    writeFileAtomically(name, QByteArray("first"));
    EXPECT_EQ(contents(name), QByteArray("first"));
    writeFileAtomically(name, [](QIODevice &d) { d.write("second, "); d.write("in two parts"); });
    EXPECT_EQ(contents(name), QByteArray("second, in two parts"));

    // A writer that fails half-way leaves the old file and nothing beside it.
    EXPECT_THROW(writeFileAtomically(name,
                                     [](QIODevice &d) {
                                         d.write("half");
                                         throw EWriteError(QStringLiteral("disk full"));
                                     }),
                 EWriteError);
    EXPECT_EQ(contents(name), QByteArray("second, in two parts"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("work.txt")});
}

TEST(AtomicFile, FolderThatCannotTakeTheFileIsAnOpenError)
{
    QTemporaryDir dir;
    try {
        writeFileAtomically(dir.filePath(QStringLiteral("no/such/folder/x.txt")), QByteArray("x"));
        FAIL() << "no error";
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \""))) << e.message().toStdString();
    }
}

// A symbolic link in the target's place is replaced by the new file; the
// file it pointed to keeps its bytes. A write that fails leaves the link.
TEST(AtomicFile, ReplacesALinkInsteadOfWritingThroughIt)
{
    QTemporaryDir outside, dir;
    const QString victim = outside.filePath(QStringLiteral("victim.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("outside, untouched");
    }
    const QString name = dir.filePath(QStringLiteral("work.txt"));
    ASSERT_TRUE(QFile::link(victim, name));

    EXPECT_THROW(writeFileAtomically(name, [](QIODevice &d) {
                     d.write("half");
                     throw EWriteError(QStringLiteral("disk full"));
                 }),
                 EWriteError);
    EXPECT_TRUE(QFileInfo(name).isSymLink());

    writeFileAtomically(name, QByteArray("new content"));
    EXPECT_FALSE(QFileInfo(name).isSymLink());
    EXPECT_EQ(contents(name), QByteArray("new content"));
    EXPECT_EQ(contents(victim), QByteArray("outside, untouched"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("work.txt")});

    // A dangling link is replaced too; nothing is made where it pointed.
    const QString dangling = dir.filePath(QStringLiteral("dangling.txt"));
    const QString nowhere = outside.filePath(QStringLiteral("made-through-link.txt"));
    ASSERT_TRUE(QFile::link(nowhere, dangling));
    writeFileAtomically(dangling, QByteArray("x"));
    EXPECT_FALSE(QFileInfo(dangling).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("private.txt"));
    writeFileAtomically(name, QByteArray("one"));
    ASSERT_TRUE(QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner));
    writeFileAtomically(name, QByteArray("two"));
    EXPECT_EQ(QFile::permissions(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(contents(name), QByteArray("two"));

    // A folder in the target's place is an open error, and stays a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_THROW(writeFileAtomically(dir.filePath(QStringLiteral("sub")), QByteArray("x")), EFOpenError);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("sub"))).isDir());
}
