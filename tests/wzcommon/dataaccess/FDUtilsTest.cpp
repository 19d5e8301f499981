/*
 * Tests how SQLite, Access, Firebird and InterBase database files are recognised and created. The
 * SQLite and Access tests each work in a temporary folder and check the result with the sqlite3
 * client, by reading the bytes back or by listing what is left. The Firebird and InterBase tests
 * create uniquely named files in the server's folder, answer the login prompt from a script and
 * compare what the prompt was shown. They also handle those files by plain path, so the test
 * process must see the same folder as the server.
 */
#include "wzcommon/dataaccess/wzFDUtils.h"

#include "platform/data/DbError.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/LoginTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// ASSERT in a helper returns from the helper alone: when the file cannot be opened the failure is
// recorded, but the calling test runs on.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(FDUtilsTest, RecognisesSQLiteFilesByContentOrEmptyDatabaseName)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray content;
        bool expected;
    };
    // The length 16 is given because the text contains a NUL: 15 characters plus the NUL, then 84
    // filler bytes, make the 100 bytes of an SQLite header.
    const QByteArray header = QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\x01');
    // The extension counts just for empty files: "short.db" holds three bytes and is refused,
    // "empty.db" holds none and is accepted. The wide case is a two-byte mark and six UTF-16
    // characters, 2 + 12 = 14 bytes, with the length given because of the NULs.
    const Case cases[] = {
        {"real.dat", header, true},                                 // content decides, not the name
        {"bom.txt", QByteArray("\xEF\xBB\xBFsqlite text"), true},   // after a byte-order mark
        {"wide.bin", QByteArray("\xFF\xFES\0Q\0L\0i\0t\0e\0", 14), true},
        {"empty.sqlite", QByteArray(), true},
        {"empty.SQLITE3", QByteArray(), true},
        {"empty.db", QByteArray(), true},
        {"empty.txt", QByteArray(), false},
        {"paradox.db", QByteArray("\x05\x00\x02\x00", 4), false}, // a ".db" of another kind
        {"short.db", QByteArray("SQL"), false},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.content);
        EXPECT_EQ(IsSQLiteDatabaseFile(path), c.expected) << c.name;
    }
    EXPECT_FALSE(IsSQLiteDatabaseFile(dir.filePath(QStringLiteral("missing.db"))));
    EXPECT_FALSE(IsSQLiteDatabaseFile(dir.path()));
}

TEST(FDUtilsTest, CreatedSQLiteDatabasePassesTheIntegrityCheckAndIsUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.sqlite"));
    ASSERT_TRUE(CreateSQLiteDatabase(path, QString()));
    EXPECT_EQ(runClient(QStringLiteral("sqlite3"), {path, QStringLiteral("pragma integrity_check")}),
              QStringLiteral("ok"));
    EXPECT_EQ(runClient(QStringLiteral("sqlite3"), {path, QStringLiteral("pragma encoding")}), QStringLiteral("UTF-8"));
    // SQLite can leave a new database as an empty file until something is written, and the
    // recogniser accepts an empty ".sqlite" by its name. The header is therefore read from the
    // file itself.
    EXPECT_TRUE(readFile(path).startsWith("SQLite format 3"));
    EXPECT_TRUE(IsSQLiteDatabaseFile(path));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("new.sqlite")});
}

TEST(FDUtilsTest, CreatingOverAnExistingFileReplacesItAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    ASSERT_EQ(runClient(QStringLiteral("sqlite3"), {path, QStringLiteral("create table t(x); insert into t values(1)")}),
              QString());
    ASSERT_TRUE(CreateSQLiteDatabase(path, QString()));
    EXPECT_EQ(runClient(QStringLiteral("sqlite3"), {path, QStringLiteral("select count(*) from sqlite_master")}),
              QStringLiteral("0"));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("old.db")});
}

TEST(FDUtilsTest, FailedCreationLosesNothing)
{
    QTemporaryDir dir;
    // A folder holds the name: the new database cannot take its place.
    const QString folder = dir.filePath(QStringLiteral("taken.db"));
    ASSERT_TRUE(QDir().mkdir(folder));
    writeFile(folder + QStringLiteral("/inside.txt"), "keep");
    EXPECT_FALSE(CreateSQLiteDatabase(folder, QString()));
    EXPECT_EQ(readFile(folder + QStringLiteral("/inside.txt")), QByteArray("keep"));
    // The listing covers files, not folders, so "taken.db" itself is not in it; an entry here
    // would be a temporary file left by the failed attempt.
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());

    // A folder that does not exist: the driver's message, nothing created.
    EXPECT_THROW(CreateSQLiteDatabase(dir.filePath(QStringLiteral("no/such/x.db")), QString()), EDatabaseError);
}

TEST(FDUtilsTest, AccessFilesCannotBeCreatedAndExistingOnesStay)
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("data.mdb"));
    writeFile(path, "old access file");
    try {
        CreateAccessDatabase(path, QString(), false, false);
        FAIL() << "no error";
    } catch (const ENotSupported &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Microsoft Access"))) << e.what();
    }
    EXPECT_EQ(readFile(path), QByteArray("old access file"));
}

// --- Firebird, through the test server ---------------------------------------

namespace {

QString serverName(const ServiceSettings &s, const QString &path)
{
    return QStringLiteral("%1/%2:%3").arg(s.host).arg(s.port).arg(path);
}

// The folder the server writes its databases to, for new files of a test.
QString serverFolder(const ServiceSettings &s)
{
    return QFileInfo(s.database).absolutePath();
}

// Makes a name, not a file. Id128 gives 32 hex digits without braces, and the first 12 keep tests
// and runs that share the server's folder apart.
QString uniqueFile(const ServiceSettings &s, const QString &ext)
{
    return serverFolder(s) + QStringLiteral("/create_") + QUuid::createUuid().toString(QUuid::Id128).left(12) + ext;
}

// isql-fb's answer to one statement on the database.
QString isql(const ServiceSettings &s, const QString &database, const QString &sql)
{
    // The password goes through the environment: a command line is there
    // for anyone on the machine to read.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), s.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), s.password);
    // Heading off leaves the bare value, which runClient trims. Callers pass the statement without
    // its semicolon, as it is added here. With no exit code pointer, a failing isql-fb fails the
    // test.
    return runClient(QStringLiteral("isql-fb"), {QStringLiteral("-q"), database},
                     (QStringLiteral("set heading off;\n") + sql + QStringLiteral(";\nquit;\n")).toUtf8(), nullptr,
                     env);
}

} // namespace

TEST(FDUtilsDb, LoginLoopRetriesUntilTheServerAcceptsAndTheDatabaseOpens)
{
    TABULIX_REQUIRE_SERVICE(s, Service::Firebird);
    const QString file = uniqueFile(s, QStringLiteral(".fdb"));
    const QString name = serverName(s, file);
    // The second answer also asks to save, so the values handed back can be told from those of the
    // refused first answer. A third prompt would fail the test.
    ScriptedLogin login({{s.user, QStringLiteral("wrong-password")}, {s.user, s.password, true}});
    QString user, password;
    bool save = false;
    ASSERT_TRUE(CreateFirebirdDatabase(name, user, password, save, login.handler()));
    EXPECT_EQ(user, s.user);
    EXPECT_EQ(password, s.password);
    EXPECT_TRUE(save);

    ASSERT_EQ(login.calls.size(), 2);
    EXPECT_TRUE(login.calls[0].lastError.isEmpty());
    EXPECT_TRUE(login.calls[0].userIn.isEmpty()); // Firebird starts without credentials
    EXPECT_FALSE(login.calls[1].lastError.isEmpty()) << "the server's refusal is shown on the next prompt";
    EXPECT_EQ(login.calls[1].drv, ddFB);
    EXPECT_EQ(login.calls[1].engine, grwFireDAC);
    EXPECT_EQ(login.calls[1].kind, dntFile);
    EXPECT_EQ(login.calls[1].dbName, name);
    // The prompt is told that saving is not offered, yet save came back true above: the script
    // sets it regardless and the creator passes the answer on.
    EXPECT_FALSE(login.calls[1].allowSave);
    EXPECT_NE(login.calls[1].dbObj, nullptr);

    EXPECT_EQ(isql(s, name, QStringLiteral("select 41 + 1 from rdb$database")), QStringLiteral("42"));
    QFile::remove(file);
}

TEST(FDUtilsDb, CancelledCreationKeepsAnExistingFile)
{
    TABULIX_REQUIRE_SERVICE(s, Service::Firebird);
    const QString file = uniqueFile(s, QStringLiteral(".fdb"));
    writeFile(file, "precious");
    // The server refuses to overwrite; the user gives up.
    ScriptedLogin login({{s.user, s.password}, {QString(), QString(), false, true}});
    QString user = QStringLiteral("kept"), password = QStringLiteral("kept");
    bool save = false;
    EXPECT_FALSE(CreateFirebirdDatabase(serverName(s, file), user, password, save, login.handler()));
    EXPECT_EQ(login.calls.size(), 2);
    // The first answer was s.user, so finding "kept" shows that a refused login is not copied back
    // when the user cancels.
    EXPECT_EQ(user, QStringLiteral("kept"));
    EXPECT_EQ(readFile(file), QByteArray("precious"));
    QFile::remove(file);
}

TEST(FDUtilsDb, InterBaseNamesChooseTheirDialectAndStartFromTheGivenCredentials)
{
    TABULIX_REQUIRE_SERVICE(s, Service::Firebird);
    // The extension picks the driver reported to the prompt, whatever its letter case: ".FDB" in
    // capitals is still Firebird, while the other two are InterBase.
    const struct {
        const char *ext;
        TDBDrv drv;
    } cases[] = {{".FDB", ddFB}, {".gdb", ddIB}, {".ib", ddIB}};
    for (const auto &c : cases) {
        const QString file = uniqueFile(s, QString::fromLatin1(c.ext));
        ScriptedLogin login({{s.user, s.password}});
        QString user = QStringLiteral("given"), password = QStringLiteral("secret");
        // Starts as true, so the false checked below must come from the answer, whose save is
        // false by default.
        bool save = true;
        ASSERT_TRUE(CreateInterBaseDatabase(serverName(s, file), user, password, save, login.handler())) << c.ext;
        ASSERT_EQ(login.calls.size(), 1);
        EXPECT_EQ(login.calls[0].drv, c.drv) << c.ext;
        EXPECT_EQ(login.calls[0].userIn, QStringLiteral("given"));
        EXPECT_EQ(login.calls[0].passwordIn, QStringLiteral("secret"));
        EXPECT_FALSE(save);
        EXPECT_EQ(isql(s, serverName(s, file), QStringLiteral("select 1 from rdb$database")), QStringLiteral("1"));
        QFile::remove(file);
    }
}
