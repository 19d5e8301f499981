/*
 * Checks that private folders and files end up open to their owner alone, and that the check on a
 * secret file's owner and mode words its complaints properly. The first test works on real files
 * under a fixed umask and reads the modes back. The second passes owner and mode as plain numbers,
 * so it needs neither root nor a second user.
 */
#include "platform/os/PrivateFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tabulix;

namespace {

using test::modeOf;

// The umask most systems give their users, whose files others may read.
class ScopedUmask {
public:
    // umask() sets the new mask and returns the old one, which the destructor puts back. The mask
    // belongs to the whole process, so files made by other threads meanwhile get it too.
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    // A copy would restore the mask a second time, perhaps after a later change.
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};

} // namespace

TEST(PrivateFiles, FoldersAndFilesAreClosedToOthersWhateverTheUmask)
{
    QTemporaryDir dir;
    ScopedUmask mask(022);
    const QString nested = dir.filePath("a/b/settings");
    ASSERT_TRUE(MakePrivateFolder(nested));
    EXPECT_EQ(modeOf(nested), 0700);

    // An existing open folder and file are closed, their content kept.
    const QString open = dir.filePath("open");
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    const QString file = open + "/values.ini";
    {
        // The inner scope closes the file, so its text is on disk before the mode changes and the
        // later read.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\nA=1\n");
    }
    // Proves the starting point: 0666 less the mask 022 is 0644, so the 0600 below can only come
    // from MakePrivateFile.
    EXPECT_EQ(modeOf(file), 0644);
    ASSERT_TRUE(MakePrivateFolder(open));
    ASSERT_TRUE(MakePrivateFile(file));
    EXPECT_EQ(modeOf(open), 0700);
    EXPECT_EQ(modeOf(file), 0600);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[Settings]\nA=1\n");

    // Nothing to close: a missing file, a folder, a path below a file.
    EXPECT_FALSE(MakePrivateFile(dir.filePath("missing")));
    EXPECT_FALSE(MakePrivateFile(open));
    EXPECT_EQ(modeOf(open), 0700);
    EXPECT_FALSE(MakePrivateFolder(file + "/below"));
    EXPECT_FALSE(MakePrivateFolder(QString()));
}

TEST(PrivateFiles, ASecretFileOfAnotherUserOrOpenToOthersIsAProblem)
{
    // The owner counts before the mode: the last row fails on both, yet its message is about the
    // other user. Rights for the group or for others are a problem even if they only allow
    // writing, as in 0620 and 0602.
    struct Case {
        uid_t owner;
        mode_t mode;
        const char *expected; // part of the message; null: no problem
    } cases[] = {
        {1000, S_IFREG | 0600, nullptr},
        {1000, S_IFREG | 0400, nullptr},
        {1000, S_IFREG | 0700, nullptr},
        {1000, S_IFREG | 0644, "can be read or changed by other users (mode 0644)"},
        {1000, S_IFREG | 0640, "(mode 0640)"},
        {1000, S_IFREG | 0602, "(mode 0602)"},
        {1000, S_IFREG | 0620, "(mode 0620)"},
        {0, S_IFREG | 0600, "belongs to another user (user id 0)"},
        {4242, S_IFREG | 0644, "belongs to another user (user id 4242)"},
    };
    for (const Case &c : cases) {
        // The final 1000 is the user the file is checked for, so rows with that owner are judged
        // by mode alone.
        const QString problem = PrivateFileProblem("The key file", "/home/u/.config/tabulix/secret.key", c.owner,
                                                   c.mode, 1000);
        if (!c.expected) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            continue;
        }
        EXPECT_TRUE(problem.startsWith("The key file \"/home/u/.config/tabulix/secret.key\" ")) << problem.toStdString();
        EXPECT_TRUE(problem.contains(c.expected)) << problem.toStdString();
        EXPECT_TRUE(problem.contains("so it is not used")) << problem.toStdString();
    }
}
