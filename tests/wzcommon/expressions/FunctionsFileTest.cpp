/*
 * Runs the calculator's file functions on real files, folders, symbolic links and one device, and
 * compares the results as text. SetUp makes two files in a temporary folder, and a test adds
 * others through write. Paths travel inside expression text, so their apostrophes have to be
 * doubled first, by run or by the test itself. A missing file is an ordinary answer for existence,
 * size and times, but an error when its text is read.
 */
#include "CalculatorFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tabulix {
namespace {

using test::calcSettings;

class FunctionsFile : public test::CalculatorFixture {
protected:
    void SetUp() override
    {
        CalculatorFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The apostrophe in the name makes expressions on this file depend on the doubling of
        // quotes. The content is 10 bytes: 3 of UTF-8 mark, 2 for é and 5 for the other
        // characters.
        text = write(QStringLiteral("it's.txt"), QByteArray("\xEF\xBB\xBFh\xC3\xA9llo\n"));
        // The length is given because the data holds zero bytes: without it QByteArray would stop
        // at the first one and keep 3 bytes of 6.
        wide = write(QStringLiteral("wide.txt"), QByteArray("\xFF\xFEh\0i\0", 6));
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The call with the path as a string literal.
    QString run(const QString &function, const QString &path, const QString &tail = QString())
    {
        // it's.txt becomes 'it''s.txt'. The tail follows the closing parenthesis, so function may
        // open an outer call that tail closes.
        QString quoted = path;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return eval(function + QStringLiteral("('") + quoted + QStringLiteral("')") + tail).text;
    }

    // Removed with its contents when the fixture goes; gtest makes a new fixture for each test, so
    // a test may change the files.
    QTemporaryDir dir;
    QString text;
    QString wide;
};

TEST_F(FunctionsFile, ExistenceFollowsLinks)
{
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const QString link = dir.filePath(QStringLiteral("link"));
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    const QString folderLink = dir.filePath(QStringLiteral("folderlink"));
    ASSERT_TRUE(QFile::link(text, link));
    // The target is never created: the link exists but leads nowhere, and both functions must
    // answer False.
    ASSERT_TRUE(QFile::link(missing, dangling));
    ASSERT_TRUE(QFile::link(dir.path(), folderLink));
    const struct {
        QString path;
        const char *file;
        const char *folder;
    } rows[] = {
        {text, "True", "False"},       {link, "True", "False"},
        {dangling, "False", "False"},  {missing, "False", "False"},
        {dir.path(), "False", "True"}, {folderLink, "False", "True"},
        {QString(), "False", "False"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(run(QStringLiteral("file_exists"), r.path), QLatin1String(r.file)) << r.path.toStdString();
        EXPECT_EQ(run(QStringLiteral("dir_exists"), r.path), QLatin1String(r.folder)) << r.path.toStdString();
    }
    EXPECT_EQ(eval(QStringLiteral("file_exists(1)")).text,
              QStringLiteral("CalcErr-00001: Type mismatch in 'file_exists' function."));
}

TEST_F(FunctionsFile, SizeAndTimes)
{
    EXPECT_EQ(run(QStringLiteral("file_size"), text), QStringLiteral("10"));
    // Sizes beyond 32 bits are not cut (a sparse file takes no room).
    const QString big = write(QStringLiteral("big"), QByteArray());
    // 5 * 2^30 is 5368709120; cut to 32 bits it would read 1073741824. The LL suffix keeps the
    // shift itself in 64 bits.
    ASSERT_TRUE(QFile::resize(big, 5LL << 30));
    EXPECT_EQ(run(QStringLiteral("file_size"), big), QStringLiteral("5368709120"));
    EXPECT_EQ(run(QStringLiteral("file_size"), dir.filePath(QStringLiteral("missing"))),
              QStringLiteral("0"));

    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime modified(QDate(2024, 5, 6), QTime(7, 8, 9));
    const QDateTime accessed(QDate(2024, 6, 7), QTime(8, 9, 10));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    ASSERT_TRUE(f.setFileTime(accessed, QFileDevice::FileAccessTime));
    f.close();

    // The pattern fixes the first text under both settings, while the second result, converted
    // without a pattern, follows them.
    for (bool comma : {false, true}) {
        ScopedFormatSettings guard(calcSettings(comma));
        EXPECT_EQ(eval(QStringLiteral("format_date_time(") + QStringLiteral("file_last_modified('")
                       + QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))
                       + QStringLiteral("'), 'yyyy-mm-dd hh:nn:ss')"))
                      .text,
                  QStringLiteral("2024-05-06 07:08:09"));
        const auto r = eval(QStringLiteral("file_last_accessed('")
                            + QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))
                            + QStringLiteral("')"));
        EXPECT_EQ(r.kind, vkDateTime);
        EXPECT_EQ(r.text, comma ? QStringLiteral("07.06.2024 08:09:10")
                                : QStringLiteral("2024-06-07 08:09:10"));
    }
    // A file made a moment ago; a missing one gives day 0.
    EXPECT_EQ(run(QStringLiteral("date_time_diff(date_time, file_created"), text,
                  QStringLiteral(") < 1")),
              QStringLiteral("True"));
    // run builds to_number(file_created('...')), so day 0 is checked as a number, whatever text
    // such a date has.
    for (const char *fn : {"file_created", "file_last_modified", "file_last_accessed"})
        EXPECT_EQ(run(QStringLiteral("to_number(") + QLatin1String(fn),
                      dir.filePath(QStringLiteral("missing")), QStringLiteral(")")),
                  QStringLiteral("0"))
            << fn;
    EXPECT_EQ(eval(QStringLiteral("file_size(Flag)")).text,
              QStringLiteral("CalcErr-00001: Type mismatch in 'file_size' function."));
}

TEST_F(FunctionsFile, TextByByteOrderMark)
{
    // The mark selects the decoding and is not part of the text returned.
    EXPECT_EQ(run(QStringLiteral("extract_file_text"), text), QStringLiteral("h\u00e9llo\n"));
    EXPECT_EQ(run(QStringLiteral("extract_file_text"), wide), QStringLiteral("hi"));
    EXPECT_EQ(run(QStringLiteral("file_version"), text), QString());
    const QString missing = dir.filePath(QStringLiteral("missing"));
    EXPECT_EQ(run(QStringLiteral("extract_file_text"), missing),
              QStringLiteral("Calculation error: Cannot open file \"%1\". No such file or directory")
                  .arg(missing));
    // Folders and devices are not read: a device could block the report.
    EXPECT_EQ(run(QStringLiteral("extract_file_text"), dir.path()),
              QStringLiteral("Calculation error: Cannot open file \"%1\". Not a regular file.")
                  .arg(dir.path()));
    // This device has no end, so reading it whole would not finish.
    EXPECT_EQ(run(QStringLiteral("extract_file_text"), QStringLiteral("/dev/zero")),
              QStringLiteral("Calculation error: Cannot open file \"/dev/zero\". Not a regular file."));
}

} // namespace
} // namespace tabulix
