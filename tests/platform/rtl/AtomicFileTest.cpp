/*
 * Exercises writeFileAtomically and TStagedFiles against real temporary folders, reading the
 * results back with plain Qt file calls. The first group of cases writes one file at a time and
 * looks at what stands under the target name after a success, after a writer that throws, and
 * where the name belongs to a link or a folder. The last case combines the two: Stage hands out a
 * path, writeFileAtomically fills it, and the real names change only when Commit runs before the
 * staging object is destroyed. Each case works in its own QTemporaryDir, so no state passes
 * between them.
 */
#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StagedFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Returns a marker text when the file cannot be opened, so a comparison can tell a missing file
// from an empty one.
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
    // The callback overload may write in several pieces; they must end up joined in one file that
    // fully replaces "first".
    writeFileAtomically(name, [](QIODevice &d) { d.write("second, "); d.write("in two parts"); });
    EXPECT_EQ(contents(name), QByteArray("second, in two parts"));

    // A writer that fails half-way leaves the old file and nothing beside it.
    EXPECT_THROW(writeFileAtomically(name,
                                     [](QIODevice &d) {
                                         // Some bytes are written before the throw, so the case
                                         // covers discarding a partly filled file and not just an
                                         // empty one. The writer's own exception type must reach
                                         // the caller.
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
        // The parent folders do not exist and are not created on demand. That shows up as
        // EFOpenError, distinct from the EWriteError raised while writing.
        writeFileAtomically(dir.filePath(QStringLiteral("no/such/folder/x.txt")), QByteArray("x"));
        FAIL() << "no error";
    } catch (const EFOpenError &e) {
        // Only the start of the message is compared, because the rest depends on the random
        // temporary path.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \""))) << e.message().toStdString();
    }
}

// A symbolic link in the target's place is replaced by the new file; the
// file it pointed to keeps its bytes. A write that fails leaves the link.
TEST(AtomicFile, ReplacesALinkInsteadOfWritingThroughIt)
{
    // The link and the file it points to live in separate folders, so the later listing of dir
    // shows only what the write itself left there.
    QTemporaryDir outside, dir;
    const QString victim = outside.filePath(QStringLiteral("victim.txt"));
    {
        // The inner scope closes the file, which flushes its bytes before the link to it is made
        // and used.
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
    // isSymLink looks at the link itself, while contents() would follow it and could not tell the
    // two apart.
    EXPECT_TRUE(QFileInfo(name).isSymLink());

    writeFileAtomically(name, QByteArray("new content"));
    EXPECT_FALSE(QFileInfo(name).isSymLink());
    EXPECT_EQ(contents(name), QByteArray("new content"));
    EXPECT_EQ(contents(victim), QByteArray("outside, untouched"));
    // Hidden and System widen the listing to dot files and broken links, so a leftover work file
    // would be seen.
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
    // Qt reports the current user's rights as User flags beside the Owner flags, so both pairs are
    // expected although only the Owner pair was set.
    EXPECT_EQ(QFile::permissions(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(contents(name), QByteArray("two"));

    // A folder in the target's place is an open error, and stays a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_THROW(writeFileAtomically(dir.filePath(QStringLiteral("sub")), QByteArray("x")), EFOpenError);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("sub"))).isDir());
}

// Files staged below folders still to be made, at any depth, appear only
// with Commit; Discard leaves the folder as it was; a file in a folder that
// exists goes through a work file beside it.
TEST(StagedFiles, NestedFoldersAppearOnlyOnCommit)
{
    // Lists a folder recursively as relative paths. The sort is needed because QDirIterator
    // promises no order, and hidden entries are included so that leftover work names would show
    // up.
    const auto listing = [](const QString &folder) {
        QStringList names;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(folder).relativeFilePath(it.next());
        names.sort();
        return names;
    };
    // Must stay in sorted order, since it is joined and compared with the sorted listing.
    const QStringList written = {"a", "a/b", "a/b/c", "a/b/c/deep.txt", "a/top.txt", "old.txt"};
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "discard");
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.txt"));
        {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        {
            // The inner scope matters: in the discard pass nothing is called explicitly, and the
            // destructor at its end has to remove the staged work before the folder is listed.
            TStagedFiles staged;
            staged.StageFolder(dir.filePath(QStringLiteral("a/b/c")));
            // The same folder in another spelling; staging it again must be harmless and must not
            // produce a second tree.
            staged.StageFolder(dir.filePath(QStringLiteral("a/b/../b/c")));
            writeFileAtomically(staged.Stage(dir.filePath(QStringLiteral("a/b/c/deep.txt"))), "deep");
            // This file goes into "a", which was never staged by name and exists so far only as a
            // parent of a/b/c.
            writeFileAtomically(staged.Stage(dir.filePath(QStringLiteral("a/top.txt"))), "top");
            writeFileAtomically(staged.Stage(old), "new");
            // Before Commit only work names stand in the folder.
            for (const QString &name :
                 QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                EXPECT_TRUE(name == QLatin1String("old.txt") || name.startsWith(u'.')) << name.toStdString();
            if (commit)
                staged.Commit();
        }
        EXPECT_EQ(listing(dir.path()).join(' ').toStdString(),
                  (commit ? written : QStringList{"old.txt"}).join(' ').toStdString());
        EXPECT_EQ(contents(old), commit ? QByteArray("new") : QByteArray("old"));
        if (commit) {
            EXPECT_EQ(contents(dir.filePath(QStringLiteral("a/b/c/deep.txt"))), QByteArray("deep"));
            EXPECT_EQ(contents(dir.filePath(QStringLiteral("a/top.txt"))), QByteArray("top"));
        }
    }
}
