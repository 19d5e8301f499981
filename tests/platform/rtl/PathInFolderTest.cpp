#include "platform/rtl/PathInFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

void touch(const QString &name)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

// root/folder is the folder names are resolved in; root/outside.txt and
// root/elsewhere/ stand for what lies outside it.
TEST(PathInFolder, NamesStayInsideTheFolder)
{
    QTemporaryDir root;
    const QString base = QDir(root.path()).canonicalPath();
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("folder/sub")));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("elsewhere")));
    const QString folder = base + QStringLiteral("/folder");
    touch(base + QStringLiteral("/outside.txt"));
    touch(folder + QStringLiteral("/kept.txt"));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/outside.txt"), folder + QStringLiteral("/out-link.txt")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/elsewhere"), folder + QStringLiteral("/out-dir")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/elsewhere/none.txt"), folder + QStringLiteral("/dangling-out")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/kept.txt"), folder + QStringLiteral("/in-link.txt")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/sub"), folder + QStringLiteral("/in-dir")));
    // A relative link that climbs out, and a chain whose last step leaves.
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside.txt"), folder + QStringLiteral("/rel-out")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/out-link.txt"), folder + QStringLiteral("/chain")));

    struct Case {
        const char *name;
        const char *expected; // below the folder; null when refused
    };
    const Case cases[] = {
        {"a.txt", "a.txt"},
        {"sub/a.txt", "sub/a.txt"},
        {"./sub//a.txt", "sub/a.txt"},
        {"new/deeper/a.txt", "new/deeper/a.txt"},
        {"in-link.txt", "in-link.txt"}, // the link itself, to be replaced
        {"in-dir/a.txt", "in-dir/a.txt"},
        {"..a.txt", "..a.txt"},
        {"", nullptr},
        {"../outside.txt", nullptr},
        {"../../x", nullptr},
        {"sub/../../outside.txt", nullptr},
        {"sub/..", nullptr},
        {"/tmp/x", nullptr},
        {"out-link.txt", nullptr},
        {"out-dir/a.txt", nullptr},
        {"dangling-out", nullptr},
        {"rel-out", nullptr},
        {"chain", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString got = resolveInsideFolder(folder, QString::fromUtf8(c.name));
        EXPECT_EQ(got, c.expected ? folder + QLatin1Char('/') + QString::fromUtf8(c.expected) : QString());
    }
    // The absolute name of a file inside is refused as well: names are
    // always taken below the folder.
    EXPECT_TRUE(resolveInsideFolder(folder, folder + QStringLiteral("/a.txt")).isEmpty());
}

// A folder reached through a link is taken as the folder it is.
TEST(PathInFolder, FolderGivenThroughALink)
{
    QTemporaryDir root;
    const QString base = QDir(root.path()).canonicalPath();
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/real"), base + QStringLiteral("/alias")));
    touch(base + QStringLiteral("/real/kept.txt"));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/real/kept.txt"), base + QStringLiteral("/real/in-link")));
    EXPECT_EQ(resolveInsideFolder(base + QStringLiteral("/alias"), QStringLiteral("in-link")),
              base + QStringLiteral("/real/in-link"));
    // A folder that does not exist yet holds no links.
    EXPECT_EQ(resolveInsideFolder(base + QStringLiteral("/later"), QStringLiteral("a/b.txt")),
              base + QStringLiteral("/later/a/b.txt"));
}
