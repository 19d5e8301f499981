/*
 * Exercises the file helpers for listing, naming, path joining, delimiter detection, encodings,
 * deletion and file facts, largely on real files. Tests that write files do so in a QTemporaryDir
 * of their own, so none depends on what another left behind; the delimiter test reads fixtures.
 * The listing test runs ListFolderItems over the tree built by makeTree and compares it row by row
 * with Expected, a second listing made with opendir, stat and fnmatch. Both sides read the same
 * tree, so nothing may change it between the two.
 */
#include "platform/os/Environment.h"
#include "platform/os/UserPrompt.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace tabulix;

namespace {

// The ASSERT leaves only this helper when the file cannot be opened; the calling test runs on. The
// QFile closes on return, so the content is on disk before a caller sets times or permissions.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A file that cannot be opened reads as an empty array, just like an empty file, so compare the
// result with non-empty content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder listing computed with the C library alone: what ListFolderItems
// must produce, row by row, in the same order (masks in turn, names by code
// unit, then sub-folders depth first).
struct Expected {
    // fnmatch patterns, already split and trimmed. A name matching two of them yields two rows.
    std::vector<std::string> masks;
    // readOnly and hidden admit such items in addition to the ordinary ones; they do not restrict
    // the listing to them.
    bool readOnly = false, hidden = false, recursive = false, fullPath = false;
    // 0 lists files, 1 lists folders, 2 lists both.
    int kind = 0;

    struct Item {
        bool folder;
        std::string name;
        long long size;
        QDateTime written, created, read;
    };

    // Cuts nanoseconds down to whole milliseconds, the finest step QDateTime holds: 123000000 ns
    // becomes 123 ms.
    static QDateTime toTime(const timespec &ts)
    {
        return QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000).toLocalTime();
    }

    // Appends to out and never clears it, which lets the recursion collect all levels in one
    // vector. root stays the same at every level and must have no trailing slash, because relative
    // names are cut from it.
    void list(const std::string &root, const std::string &folder, std::vector<Item> &out) const
    {
        std::vector<std::string> names;
        // A folder that cannot be opened adds no rows and is not an error.
        if (DIR *dir = opendir(folder.c_str())) {
            while (dirent *e = readdir(dir)) {
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    names.emplace_back(e->d_name);
            }
            closedir(dir);
        }
        // readdir returns names in no set order. Sorting by byte agrees with sorting by code unit
        // here, since the tree's names are plain ASCII.
        std::sort(names.begin(), names.end());
        // For root /t and folder /t/sub1/deep this skips "/t/" and gives "sub1/deep/", the prefix
        // of relative names.
        const std::string rel = folder == root ? std::string() : folder.substr(root.size() + 1) + "/";
        // Masks form the outer loop, so all matches of the first mask in this folder precede those
        // of the second.
        for (const std::string &mask : masks) {
            for (const std::string &name : names) {
                const std::string path = folder + "/" + name;
                struct stat st {};
                stat(path.c_str(), &st);
                const bool isDir = S_ISDIR(st.st_mode);
                const bool isHidden = name[0] == '.';
                // Only the owner's write bit counts, the bit that makeTree removes by setting
                // ReadOwner.
                const bool isReadOnly = !(st.st_mode & S_IWUSR);
                // Case is folded, so *.txt also takes f002.TXT. Without FNM_PERIOD a leading dot
                // matches * as well, which leaves hidden names to the flag test below.
                if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
                    continue;
                if ((kind == 0 && isDir) || (kind == 1 && !isDir) || (isHidden && !hidden) || (isReadOnly && !readOnly))
                    continue;
                struct statx sx {};
                // The write time stands in when the file system records no birth time; the
                // returned stx_mask tells whether it did.
                QDateTime created = toTime(st.st_mtim);
                if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
                    created = toTime(timespec{sx.stx_btime.tv_sec, long(sx.stx_btime.tv_nsec)});
                out.push_back({isDir, fullPath ? path : rel + name, isDir ? 0 : (long long)st.st_size,
                               toTime(st.st_mtim), created, toTime(st.st_atim)});
            }
        }
        if (!recursive)
            return;
        // A second pass, so a folder's own rows come before those of its sub-folders. It ignores
        // masks and kind: sub1 is entered for *.csv although its own name does not match.
        for (const std::string &name : names) {
            struct stat st {};
            const std::string path = folder + "/" + name;
            // Skipping a hidden folder drops everything below it, including files whose own names
            // are not hidden.
            if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (hidden || name[0] != '.'))
                list(root, path, out);
        }
    }
};

// Uses the program's own FormatDateTime, so the matrix comparison shows which time lands in which
// column but does not check the text format itself.
QString dateText(const QDateTime &t)
{
    return FormatDateTime(QString(), QDateTimeToDateTime(t));
}

// Three levels, 200 files of varied names, sizes and times; some hidden,
// some read-only, a hidden folder.
void makeTree(const QString &root)
{
    // The last entry is a folder whose name looks like a text file: it must show up for *.txt when
    // folders are listed and stay out when only files are. The index i % 6 never reaches it, so it
    // remains empty.
    const QStringList folders{"", "sub1", "sub2", "sub1/deep", "sub2/Deeper", ".hiddendir", "sub1/deep/x.txt"};
    for (const QString &f : folders)
        ASSERT_TRUE(QDir(root).mkpath(f.isEmpty() ? QStringLiteral(".") : f));
    // Six extensions run in step with the six folders used, so each folder receives one kind: .txt
    // in the root, .csv in sub1, .TXT in sub2, .dat in sub1/deep, .txt.bak in sub2/Deeper and none
    // in .hiddendir.
    const QStringList exts{".txt", ".csv", ".TXT", ".dat", ".txt.bak", ""};
    for (int i = 0; i < 200; ++i) {
        const QString folder = folders[i % 6];
        // Padding to three digits makes name order equal number order; i = 7 gives sub1/f007.csv.
        QString name = QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')) + exts[i % exts.size()];
        // Hidden names fall in different folders: i = 0 gives .f000.txt in the root, i = 17 gives
        // .hiddendir/.f017.
        if (i % 17 == 0)
            name.prepend(QLatin1Char('.'));
        const QString path = root + QLatin1Char('/') + (folder.isEmpty() ? name : folder + QLatin1Char('/') + name);
        // Each file has its own size, from 0 bytes for i = 0 to 1393 for i = 199, so a row paired
        // with the wrong file shows.
        writeFile(path, QByteArray(i * 7, 'x'));
        // utimensat takes the access time first, then the write time. The two ranges do not
        // overlap, so swapped columns show, and the 123 ms on the write time reaches the
        // millisecond digits of the sort key.
        const timespec times[2] = {{1600000000 + i * 3600, 0}, {1500000000 + i * 86400, 123000000}};
        // Must follow the write, which would set the times to now.
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        // Comes last because writeFile needs to open the file for writing.
        if (i % 13 == 0)
            QFile::setPermissions(path, QFile::ReadOwner);
    }
}

} // namespace

// Lists the same tree twice for each option set, once into a matrix and once into a string list
// with sort keys, and holds both against one expected listing.
TEST(FileUtilsTest, ListFolderItemsMatchesAnIndependentListing)
{
    QTemporaryDir dir;
    makeTree(dir.path());
    const std::string root = QFile::encodeName(dir.path()).toStdString();
    const QString cwd = QDir::currentPath();

    struct Options {
        bool readOnly, hidden, recursive, fullPath;
        int kind;
        const char *masks;
        std::vector<std::string> patterns;
    };
    // masks is the text given to ListFolderItems, patterns what it should amount to. Blanks around
    // a mask are dropped, *.* also takes names without a dot such as sub1, and a repeated mask
    // repeats its rows.
    const Options options[] = {
        {true, true, true, false, 0, "*.txt; *.csv", {"*.txt", "*.csv"}},
        {false, false, true, true, 0, "*.txt;*.csv", {"*.txt", "*.csv"}},
        {true, true, false, false, 0, " *.txt ; *.csv ", {"*.txt", "*.csv"}},
        {false, true, true, false, 2, "", {"*"}},
        {true, false, true, false, 1, "*.*", {"*"}},
        {true, true, true, false, 2, "*.txt;*.txt", {"*.txt", "*.txt"}},
    };
    for (const Options &o : options) {
        Expected expected{o.patterns, o.readOnly, o.hidden, o.recursive, o.fullPath, o.kind};
        std::vector<Expected::Item> items;
        expected.list(root, root, items);
        // Keeps a case from passing merely because both listings came out empty.
        ASSERT_FALSE(items.empty());

        // The old row must be gone afterwards; if rows were appended, the size check would fail.
        TStringMatrix matrix{{"stale"}};
        ListFolderItems(dir.path(), dir.path(), QString::fromUtf8(o.masks), o.readOnly, o.hidden, false,
                        o.recursive, o.fullPath, false, o.kind, nullptr, &matrix);
        ASSERT_EQ(matrix.size(), qsizetype(items.size())) << o.masks;
        for (size_t i = 0; i < items.size(); ++i) {
            const auto &e = items[i];
            // Columns are kind (0 folder, 1 file), name, size, write, creation and access time.
            // The sort key below puts creation before write.
            const TStringArray want{e.folder ? "0" : "1", QString::fromStdString(e.name), QString::number(e.size),
                                    dateText(e.written), dateText(e.created), dateText(e.read)};
            EXPECT_EQ(matrix[qsizetype(i)], want) << o.masks << " row " << i;
        }

        // List form with sort keys: kind, creation, write, access, 15-digit size, name.
        TStringList list;
        ListFolderItems(dir.path(), dir.path(), QString::fromUtf8(o.masks), o.readOnly, o.hidden, false,
                        o.recursive, o.fullPath, true, o.kind, &list, nullptr);
        ASSERT_EQ(list.Count(), qsizetype(items.size()));
        // Seventeen digits for each time. With the kind digit and the padded size the name starts
        // after 1 + 3 * 17 + 15 = 67 characters; the 49 bytes of f007.csv appear as
        // 000000000000049.
        const QString keyFormat = QStringLiteral("yyyyMMddHHmmsszzz");
        for (size_t i = 0; i < items.size(); ++i) {
            const auto &e = items[i];
            EXPECT_EQ(list[qsizetype(i)], QString::fromLatin1(e.folder ? "0" : "1") + e.created.toString(keyFormat)
                                              + e.written.toString(keyFormat) + e.read.toString(keyFormat)
                                              + QStringLiteral("%1").arg(e.size, 15, 10, QLatin1Char('0'))
                                              + QString::fromStdString(e.name));
        }
    }
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST(FileUtilsTest, ListFolderItemsEdges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    writeFile(dir.path() + QStringLiteral("/sub/a.txt"), "a");
    writeFile(dir.path() + QStringLiteral("/b.csv"), "bb");

    // An empty folder argument clears; a folder that cannot be entered leaves the output.
    TStringList list;
    list.Add(QStringLiteral("kept"));
    ListFolderItems(dir.path(), dir.path() + QStringLiteral("/missing"), QString(), true, true, true, true,
                    false, false, 2, &list, nullptr);
    EXPECT_EQ(list.Text(), QStringLiteral("kept\r\n"));
    // A folder argument of blanks alone counts as empty.
    ListFolderItems(dir.path(), QStringLiteral("  "), QString(), true, true, true, true, false, false, 2, &list, nullptr);
    EXPECT_EQ(list.Count(), 0);

    // Listing a sub-folder of the root appends and names items relative to the root.
    list.Add(QStringLiteral("kept"));
    ListFolderItems(dir.path(), dir.path() + QStringLiteral("/sub"), QStringLiteral("*.txt"), true, true, true,
                    false, false, false, 0, &list, nullptr);
    EXPECT_EQ(list.Text(), QStringLiteral("kept\r\nsub/a.txt\r\n"));

    // A link back up the tree is not followed round and round.
    ASSERT_TRUE(QFile::link(dir.path(), dir.path() + QStringLiteral("/sub/loop")));
    TStringMatrix matrix;
    // The link leads from sub back to the root. Following it would add names such as
    // sub/loop/b.csv to the two real files.
    ListFolderItems(dir.path(), dir.path(), QStringLiteral("*.txt;*.csv"), true, true, true, true, false, false, 0,
                    nullptr, &matrix);
    QStringList names;
    for (const auto &row : matrix)
        names << row[1];
    EXPECT_EQ(names, (QStringList{"b.csv", "sub/a.txt"}));
}

TEST(FileUtilsTest, MakeUniqueFileName)
{
    QTemporaryDir dir;
    // These names are taken before any case runs. The lower-case report2.dtt must not block
    // Report2, as names are compared with case.
    for (const char *name : {"Report.dtt", "Report1.dtt", "Templ.tmp", "Templ1.tmp", "t.tmp", "report2.dtt"})
        writeFile(dir.path() + QLatin1Char('/') + QLatin1String(name), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Folder.dtt")));
    const QString folder = dir.path();
    // Brackets and quotes around the base are dropped. With max 5, Template is cut to Templ, which
    // is taken; the number must fit within the limit too, so the answer is Temp1 and not Templ1. A
    // max of 0 does not shorten the name. A free name comes back without a number, and an existing
    // folder such as Folder.dtt blocks a name just as a file does.
    const struct {
        const char *base;
        const char *ext;
        int max;
        bool withFolder, withExt;
        QString expected;
    } cases[] = {
        {"[Report]", ".dtt", 0, false, false, "Report2"},
        {"\"Report\"", ".dtt", 0, true, true, folder + "/Report2.dtt"},
        {"Template", ".tmp", 5, false, true, "Temp1.tmp"},
        {"", ".tmp", 0, false, false, "t1"},
        {"New", ".dtt", 0, false, false, "New"},
        {"Folder", ".dtt", 0, false, false, "Folder1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MakeUniqueFileName(folder + QLatin1Char('/'), QString::fromUtf8(c.base), QString::fromUtf8(c.ext),
                                     c.max, c.withFolder, c.withExt),
                  c.expected)
            << c.base;
}

TEST(FileUtilsTest, PathHelpers)
{
    // The root "/" is the special case: its only slash is kept by both removing functions, as
    // without it the path would no longer name the root.
    const struct {
        const char *path;
        const char *add, *remove, *strip;
    } cases[] = {
        {"", "", "", ""},
        {"/", "/", "/", "/"},
        {"/data", "/data/", "/data", "/data"},
        {"/data/", "/data/", "/data", "/data"},
        {"a/", "a/", "a", "a"},
    };
    for (const auto &c : cases) {
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(AddTrailingBackslash(p), QString::fromUtf8(c.add)) << c.path;
        EXPECT_EQ(RemoveTrailingBackslash(p), QString::fromUtf8(c.remove)) << c.path;
        EXPECT_EQ(StripTrailingPathDelimiter(p), QString::fromUtf8(c.strip)) << c.path;
    }
    EXPECT_EQ(AppendPathPart(QStringLiteral("/a"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(AppendPathPart(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(AppendPathPart(QStringLiteral("/"), QStringLiteral("b")), QStringLiteral("/b"));
}

TEST(FileUtilsTest, FilterIndexOfExt)
{
    // Entries are pairs of description and patterns split by |, and the index counts pairs from 1:
    // .tab sits in the second pair's *.csv;*.tab and gives 2.
    const QString filter = QStringLiteral("Templates (*.dtt)|*.dtt|Text (*.csv;*.tab)|*.csv;*.tab|Pages|*.htm;*.html");
    const struct {
        const char *ext;
        int index;
    } cases[] = {{".dtt", 1}, {".tab", 2}, {".csv", 2}, {".html", 3}, {".htm", 3}, {".xls", 1}, {".TAB", 1}};
    // An extension found nowhere falls back to 1. That is also the answer for .TAB, because the
    // match respects case.
    for (const auto &c : cases)
        EXPECT_EQ(FilterIndexOfExt(filter, QString::fromUtf8(c.ext)), c.index) << c.ext;
}

TEST(FileUtilsTest, DetectsTheDelimiter)
{
    // An expected 0 means that no delimiter was found. quoted.csv yields a comma only when the
    // quote character is given, and lastline.txt yields a semicolon from two lines but nothing
    // once the third is read, so maxLines can change the answer.
    const struct {
        const char *file;
        char quote;
        int maxLines;
        char expected;
        int lines;
    } cases[] = {
        {"semicolons.txt", 0, 10, ';', 3}, {"tabs.txt", 0, 10, '\t', 3}, {"quoted.csv", '"', 10, ',', 3},
        {"quoted.csv", 0, 10, 0, 3},       {"blanks.txt", 0, 10, ' ', 2}, {"onlypipes.txt", 0, 10, 0, 3},
        {"commablank.txt", 0, 10, ',', 2}, {"lastline.txt", 0, 2, ';', 2}, {"lastline.txt", 0, 3, 0, 3},
        {"utf16.txt", 0, 5, ';', 2},
    };
    for (const auto &c : cases) {
        QString text;
        // Starts at a value no case expects, so a call that leaves it unset fails.
        int lines = -1;
        const TEncoding *encoding = nullptr;
        const QString path = test::fixturePath(QStringLiteral("foundation/delimiters/") + QLatin1String(c.file));
        EXPECT_EQ(DetectTextFileDelimiter(path, c.quote, c.maxLines, text, lines, encoding), c.expected) << c.file;
        EXPECT_EQ(lines, c.lines) << c.file;
        // The returned text holds just the lines examined, each ended by CR LF.
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), c.lines) << c.file;
    }
    QString text;
    int lines = 0;
    const TEncoding *encoding = nullptr;
    DetectTextFileDelimiter(test::fixturePath(QStringLiteral("foundation/delimiters/utf16.txt")), 0, 5, text, lines,
                            encoding);
    // Encodings are compared by address, so the function has to hand back the shared Unicode
    // object.
    EXPECT_EQ(encoding, TEncoding::Unicode());
    EXPECT_EQ(text, QString::fromUtf8("\xc3\xa9;x;y\r\n\xc3\xbc;z;w\r\n"));
    EXPECT_THROW(DetectTextFileDelimiter(QStringLiteral("/nonexistent/x.txt"), 0, 5, text, lines, encoding), EFOpenError);
}

TEST(FileUtilsTest, TextFilesInEachEncoding)
{
    QTemporaryDir dir;
    const QString text = QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac\r\nline 2");
    // The bytes written out by hand, so the encoders are not checked against themselves.
    const QByteArray utf8("Caf\xc3\xa9 \xe2\x82\xac\r\nline 2");
    QByteArray le, be;
    // Splits each UTF-16 unit by hand: the euro sign U+20AC becomes AC 20 in le and 20 AC in be.
    for (const QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    // ANSI has no mark, and there é and the euro sign take one byte each, E9 and 80.
    const struct {
        const TEncoding *encoding;
        QByteArray bom, body;
    } cases[] = {
        {TEncoding::UTF8(), QByteArray("\xEF\xBB\xBF"), utf8},
        {TEncoding::Unicode(), QByteArray("\xFF\xFE"), le},
        {TEncoding::BigEndianUnicode(), QByteArray("\xFE\xFF"), be},
        {TEncoding::ANSI(), QByteArray(), QByteArray("Caf\xe9 \x80\r\nline 2")},
    };
    for (const auto &c : cases) {
        const QString path = dir.path() + QStringLiteral("/t") + QString::number(c.encoding->CodePage());
        SaveTextFile(path, c.encoding, text);
        EXPECT_EQ(readFile(path), c.bom + c.body) << c.encoding->CodePage();
        EXPECT_EQ(LoadTextFile(path), text) << c.encoding->CodePage();
        EXPECT_EQ(GetFileEncoding(path), c.encoding) << c.encoding->CodePage();

        // Without its mark the file reads right only when told the encoding.
        const QString bare = path + QStringLiteral(".bare");
        writeFile(bare, c.body);
        EXPECT_EQ(LoadTextFile(bare, c.encoding), text) << c.encoding->CodePage();
        // Detection goes by the mark alone: bare UTF-8 or UTF-16 text is reported as ANSI too.
        EXPECT_EQ(GetFileEncoding(bare), TEncoding::ANSI());
    }
    // A mark is skipped even when the caller names the encoding.
    const QString marked = dir.path() + QStringLiteral("/marked");
    writeFile(marked, QByteArray("\xEF\xBB\xBF") + utf8);
    EXPECT_EQ(LoadTextFile(marked, TEncoding::UTF8()), text);
    EXPECT_EQ(LoadTextFile(marked), text);

    EXPECT_THROW(LoadTextFile(dir.path() + QStringLiteral("/missing")), EFOpenError);
    // Saving does not create missing folders.
    EXPECT_THROW(SaveTextFile(dir.path() + QStringLiteral("/no/such/folder/x"), TEncoding::UTF8(), text), EFOpenError);

    // Null is the answer for plain ASCII text, so callers must be ready for it.
    EXPECT_EQ(ChooseTextEncoding(QStringLiteral("plain ascii")), nullptr);
    EXPECT_EQ(ChooseTextEncoding(QString::fromUtf8("caf\xc3\xa9")), TEncoding::UTF8());
}

TEST(FileUtilsTest, DeleteGoesToTheTrashOrAsksFirst)
{
    QTemporaryDir home;
    // Both variables point into the temporary folder, so the test fills a trash of its own and not
    // the user's.
    ScopedEnvironmentVariable h(QStringLiteral("HOME"), home.path());
    ScopedEnvironmentVariable data(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/share"));
    const QString file = home.path() + QStringLiteral("/r.dtt");
    writeFile(file, "report");

    // The second argument chooses the trash, the third asks first. With no handler installed the
    // question counts as refused, and the file stays.
    EXPECT_FALSE(DeleteFileByShell(file, true, true, true)); // nobody answered Yes
    EXPECT_TRUE(QFile::exists(file));

    EXPECT_TRUE(DeleteFileByShell(file, true, false, true));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(readFile(home.path() + QStringLiteral("/share/Trash/files/r.dtt")), QByteArray("report"));

    writeFile(file, "again");
    QStringList asked;
    // Records each question and answers Yes. It refers to asked, which is declared first and so
    // outlives it.
    ScopedConfirmHandler yes([&](const QString &q) { asked << q; return true; });
    EXPECT_TRUE(DeleteFileByShell(file, false, true, false));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(asked.size(), 1);
    // r.dtt is already in the trash, so a second trashed copy would need another name. Its absence
    // shows that this deletion bypassed the trash.
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/share/Trash/files/r.2.dtt")));
    // The file is already gone, and deleting a missing file reports failure.
    EXPECT_FALSE(DeleteFileByShell(file, true, false, true));
}

TEST(FileUtilsTest, TempFolderAndFileFacts)
{
    QTemporaryDir a, b;
    {
        // The result carries a trailing slash although the variable has none.
        ScopedEnvironmentVariable tmp(QStringLiteral("TMP"), a.path());
        EXPECT_EQ(GetTempFolder(), a.path() + QLatin1Char('/'));
    }
    {
        // A variable naming a missing folder is passed over, and TEMP comes next.
        ScopedEnvironmentVariable tmp(QStringLiteral("TMP"), a.path() + QStringLiteral("/missing"));
        ScopedEnvironmentVariable temp(QStringLiteral("TEMP"), b.path());
        EXPECT_EQ(GetTempFolder(), b.path() + QLatin1Char('/'));
    }
    {
        ScopedEnvironmentVariable tmp(QStringLiteral("TMP"), std::nullopt);
        ScopedEnvironmentVariable temp(QStringLiteral("TEMP"), std::nullopt);
        // TMPDIR is consulted once TMP and TEMP are both out of the way.
        ScopedEnvironmentVariable tmpdir(QStringLiteral("TMPDIR"), b.path());
        EXPECT_EQ(GetTempFolder(), b.path() + QLatin1Char('/'));
    }

    const QString path = a.path() + QStringLiteral("/f.bin");
    writeFile(path, QByteArray(1234, 'x'));
    // Access time first, then write time, set apart so that mixing them up fails below.
    const timespec times[2] = {{1500000000, 0}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    const auto localOf = [](qint64 secs) { return QDateTimeToDateTime(QDateTime::fromSecsSinceEpoch(secs).toLocalTime()); };
    EXPECT_DOUBLE_EQ(GetFileLastWriteTime(path), localOf(1600000000));
    EXPECT_DOUBLE_EQ(GetFileLastAccessTime(path), localOf(1500000000));
    // utimensat cannot set the creation time, so the test only asks for a value above zero.
    EXPECT_GT(GetFileCreationTime(path), 0.0);
    EXPECT_EQ(GetFileSizeByName(path), 1234);
    // Zero stands for "no such file" in all three functions, so a size of 0 alone does not tell a
    // missing file from an empty one.
    for (const QString &missing : QStringList{a.path() + QStringLiteral("/none"), QString()}) {
        EXPECT_EQ(GetFileLastWriteTime(missing), 0.0);
        EXPECT_EQ(GetFileCreationTime(missing), 0.0);
        EXPECT_EQ(GetFileSizeByName(missing), 0);
    }
    EXPECT_TRUE(IsExistingFolder(a.path()));
    EXPECT_FALSE(IsExistingFolder(path));
    EXPECT_TRUE(IsDriveReady(QStringLiteral("/")));
    EXPECT_EQ(GetFileVersionString(path), QString());
}
