#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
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
