/*
 * Zips small folders made on the spot and lets independent readers, unzip and Python's zipfile,
 * judge the archives. One test feeds ZipFolder bad sources and a bad target and checks that an
 * existing target keeps its bytes. The interop tests look at entry order, storage method and
 * content, and need both tools installed. Tool output and exit codes come back together in a
 * ToolRun, so a failed check can print what the tool said.
 */
#include "platform/os/FolderZipper.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// A failed ASSERT leaves only this helper: the calling test is marked as failed but goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    // Callers name nested paths without making the folders first, and opening a file for writing
    // does not create them.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A package-like folder: a media type file, nested parts, a hidden file.
void makePackage(const QString &root)
{
    writeFile(root + "/mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    writeFile(root + "/content.xml", QByteArray(20000, 'x'));
    writeFile(root + "/META-INF/manifest.xml", "<manifest/>");
    writeFile(root + "/a/b/c/deep.txt", "deep");
    writeFile(root + "/.hidden", "h");
}

struct ToolRun {
    int exitCode;
    QString output;
};

ToolRun run(const QString &program, const QStringList &args)
{
    // The limit of 60000 keeps a hanging tool from blocking the tests. Standard output comes first
    // in the joined text, so a tool that also writes to standard error would disturb checks for
    // exact output.
    const test::ProgramRun run = test::runWithTimeLimit(program, args, 60000);
    return {run.exitCode, QString::fromUtf8(run.out + run.err)};
}

} // namespace

TEST(FolderZipperTest, FailuresLeaveTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.zip");
    writeFile(target, "previous");
    EXPECT_THROW(ZipFolder(dir.filePath("missing"), target), EFOpenError);
    QDir().mkpath(dir.filePath("empty"));
    // A folder that exists but holds nothing is an error of a different type from a missing one.
    EXPECT_THROW(ZipFolder(dir.filePath("empty"), target), EWriteError);
    EXPECT_THROW(ZipFolder(dir.path(), dir.filePath("no/such/folder/out.zip")), Exception);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "previous");
}

TEST(FolderZipperInterop, ReadersAcceptTheArchive)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("package");
    makePackage(package);
    const QString target = dir.filePath("out.ods");
    writeFile(target, "an older file is replaced");
    // The named list puts mimetype ahead of the sorted entries and keeps it uncompressed, as the
    // checks below show.
    ZipFolder(package, target, {{QStringLiteral("mimetype")}, true});

    const ToolRun test = run("unzip", {"-t", target});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    const ToolRun python = run("/usr/bin/python3", {"-m", "zipfile", "-t", target});
    EXPECT_EQ(python.exitCode, 0) << python.output.toStdString();

    // "unzip -Z1" lists the names in archive order.
    const ToolRun names = run("unzip", {"-Z1", target});
    // After mimetype the order is by character code, not by alphabet: "." comes before "M",
    // capitals before small letters. The hidden file is included, and folders get no entries of
    // their own.
    EXPECT_EQ(names.output.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"mimetype", ".hidden", "META-INF/manifest.xml", "a/b/c/deep.txt", "content.xml"}));
    const ToolRun verbose = run("unzip", {"-v", target});
    const QStringList lines = verbose.output.split(u'\n');
    // Finds the row for a name by its ending. The space in front keeps a name from matching the
    // tail of a longer one, and simplified() turns the padded columns into single spaces.
    const auto line = [&](const QString &name) {
        for (const QString &l : lines)
            if (l.endsWith(u' ' + name))
                return l.simplified();
        return QString();
    };
    // The media type has 46 characters, so a stored entry shows 46 both as its full and as its
    // packed size.
    EXPECT_TRUE(line("mimetype").startsWith(u"46 Stored 46 0%")) << verbose.output.toStdString();
    EXPECT_TRUE(line("content.xml").contains(u"Defl:")) << verbose.output.toStdString();
    const ToolRun content = run("unzip", {"-p", target, "a/b/c/deep.txt"});
    EXPECT_EQ(content.output, "deep");
}

// Large parts are deflated in pieces side by side and joined into one
// stream; readers must get every byte back with the right checksum, for
// sizes on, just past and well beyond the boundaries of the pieces, and
// for an empty part.
TEST(FolderZipperInterop, LargePartsComeBackWhole)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("package");
    // Builds row-like text of exactly the wanted size: whole rows are added until it is reached,
    // then the last one is cut. The largest part takes about 131,000 rows, so i * 7919 reaches
    // some 1.04 billion; a part much over twice that size would overflow int.
    const auto rows = [](qsizetype size, int seed) {
        QByteArray data;
        data.reserve(size + 100);
        for (int i = 0; data.size() < size; ++i)
            data += "<row r=\"" + QByteArray::number(i) + "\"><c><v>" + QByteArray::number((i * 7919 + seed) % 100003)
                    + "</v></c></row>";
        data.truncate(size);
        return data;
    };
    const qsizetype mib = 1 << 20;
    const struct {
        const char *name;
        qsizetype size;
    } parts[] = {{"sheet1.xml", 5 * mib + 12345}, {"sheet2.xml", 2 * mib}, {"sheet3.xml", mib + 1},
                 {"empty.xml", 0}, {"small.xml", 100}};
    // The seed follows from the size and differs for each part here, so mixed-up content would not
    // compare equal.
    for (const auto &p : parts)
        writeFile(package + "/" + p.name, rows(p.size, int(p.size % 97)));
    const QString target = dir.filePath("out.xlsx");
    ZipFolder(package, target);

    const ToolRun test = run("unzip", {"-t", target});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    const char *const compare = R"PY(
import sys, zipfile, os
z = zipfile.ZipFile(sys.argv[1])
names = sorted(z.namelist())
files = sorted(os.listdir(sys.argv[2]))
assert names == files, (names, files)
for n in names:
    assert z.read(n) == open(os.path.join(sys.argv[2], n), 'rb').read(), n
print("equal")
)PY";
    const ToolRun python = run("/usr/bin/python3", {"-c", compare, target, package});
    EXPECT_EQ(python.exitCode, 0) << python.output.toStdString();
    EXPECT_EQ(python.output.trimmed(), "equal");
}
