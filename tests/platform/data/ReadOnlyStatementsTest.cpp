// A dataset whose statement may only read, on SQLite: every way a statement
// could write a file, change a table, attach another database or load code
// is refused before it runs, with a message that says why, and nothing
// changes; plain reading works as before. A connection a document described
// opens its file read-only and holds every dataset on it to reading; a
// user's own statement on a user's connection still writes.

#include "platform/data/ReadOnlyStatements.h"
#include "platform/data/SqlDataSet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <ibase.h>

#include <dlfcn.h>

namespace tabulix {
namespace {

class SQLiteReadOnly : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = dir.filePath(QStringLiteral("shop.db"));
        other = dir.filePath(QStringLiteral("other.db"));
        for (const QString &file : {database, other}) {
            TSQLConnection maker;
            maker.DatabaseName = file;
            maker.Open();
            maker.ExecSQL(QStringLiteral("create table t(id integer primary key, name text)"));
            maker.ExecSQL(QStringLiteral("insert into t(name) values ('a'), ('b'), ('c')"));
            // An index a query by name uses, which pragma optimize would
            // then analyze.
            maker.ExecSQL(QStringLiteral("create index t_name on t(name)"));
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    }

    // Opens a query on a fresh connection; the message of its failure.
    QString open(const QString &sql, bool fromDocument, bool onlyReads, int *rows = nullptr)
    {
        TSQLConnection conn;
        conn.DatabaseName = database;
        conn.SetFromDocument(fromDocument);
        TSQLQuery query;
        query.SetConnection(&conn);
        query.SetOnlyReads(onlyReads);
        query.SetSQL(sql);
        try {
            query.Open();
            query.Last();
            if (rows)
                *rows = query.RecordCount();
            return QString();
        } catch (const EStatementRefused &e) {
            return e.message();
        } catch (const Exception &e) {
            return QStringLiteral("not refused: ") + e.message();
        }
    }

    static QVariant scalar(const QString &file, const QString &sql)
    {
        TSQLConnection conn;
        conn.DatabaseName = file;
        conn.Open();
        QSqlQuery q(conn.Database());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

    QTemporaryDir dir;
    QString database;
    QString other;
};

TEST_F(SQLiteReadOnly, WhatWouldWriteIsRefusedBeforeItRunsAndNothingChanges)
{
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString attached = dir.filePath(QStringLiteral("attached.db"));
    const QString library = dir.filePath(QStringLiteral("library.so"));
    struct Case {
        QString sql;
        QString why;
    };
    const QList<Case> cases{
        {QStringLiteral("vacuum into '%1/copy.db'").arg(out), QStringLiteral("it writes a database file")},
        {QStringLiteral("vacuum"), QStringLiteral("it writes a database file")},
        {QStringLiteral("attach database '%1' as a").arg(attached), QStringLiteral("it attaches a database file")},
        {QStringLiteral("detach database main"), QStringLiteral("it detaches a database")},
        {QStringLiteral("drop table t"), QStringLiteral("it changes the structure of the database")},
        {QStringLiteral("create table u(x)"), QStringLiteral("it changes the structure of the database")},
        {QStringLiteral("delete from t returning id"), QStringLiteral("it writes to the table \"t\"")},
        {QStringLiteral("update t set name = 'x' returning id"), QStringLiteral("it writes to the table \"t\"")},
        {QStringLiteral("insert into t(name) values ('d') returning id"),
         QStringLiteral("it writes to the table \"t\"")},
        {QStringLiteral("pragma user_version = 7"), QStringLiteral("it runs the pragma \"user_version\"")},
        {QStringLiteral("pragma journal_mode = wal"), QStringLiteral("it runs the pragma \"journal_mode\"")},
        {QStringLiteral("pragma writable_schema = 1"), QStringLiteral("it runs the pragma \"writable_schema\"")},
        {QStringLiteral("select load_extension('%1')").arg(library),
         QStringLiteral("it calls the function \"load_extension\", which reaches files or loads code")},
        {QStringLiteral("select name, load_extension('%1') from t").arg(library),
         QStringLiteral("it calls the function \"load_extension\"")},
        {QStringLiteral("begin immediate"), QStringLiteral("it controls transactions")},
        {QStringLiteral("savepoint s"), QStringLiteral("it controls transactions")},
        {QStringLiteral("analyze"), QStringLiteral("it changes the structure of the database")},
        // A table-valued pragma in a later arm prepares its own statement
        // only once the first arm has handed over its rows.
        {QStringLiteral("select id from t where name = 'a' union all select * from pragma_optimize"),
         QStringLiteral("it runs the pragma \"optimize\"")},
        {QStringLiteral("select * from pragma_journal_mode"), QStringLiteral("it runs the pragma \"journal_mode\"")},
        {QStringLiteral("select 1; delete from t"), QStringLiteral("it holds more than one statement")},
    };
    const auto bytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(database);
    ASSERT_FALSE(before.isEmpty());
    // On a connection of the user's, for a report's dataset; and on a
    // document's connection, for any dataset.
    for (const bool fromDocument : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE((fromDocument ? "document: " : "report: ") + c.sql.toStdString());
            const QString message = open(c.sql, fromDocument, !fromDocument);
            EXPECT_TRUE(message.startsWith(QStringLiteral("The statement was refused before it ran: ") + c.why))
                << message.toStdString();
            EXPECT_TRUE(message.endsWith(QStringLiteral("A report's statements may only read data.")))
                << message.toStdString();
        }
        EXPECT_TRUE(QDir(out).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        EXPECT_FALSE(QFile::exists(attached));
        EXPECT_EQ(scalar(database, QStringLiteral("select count(*) from t")).toInt(), 3);
        EXPECT_EQ(scalar(database, QStringLiteral("select group_concat(name) from t")).toString(),
                  QStringLiteral("a,b,c"));
        EXPECT_EQ(scalar(database, QStringLiteral("pragma user_version")).toInt(), 0);
        EXPECT_EQ(scalar(database, QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("delete"));
        EXPECT_FALSE(QFile::exists(database + QStringLiteral("-wal")));
        EXPECT_EQ(bytes(database), before);
    }
    // A dataset reads this way unless its owner says the user typed it.
    TSQLConnection conn;
    conn.DatabaseName = database;
    TSQLQuery plain;
    plain.SetConnection(&conn);
    plain.SetSQL(QStringLiteral("delete from t returning id"));
    EXPECT_THROW(plain.Open(), EStatementRefused);
    EXPECT_EQ(scalar(database, QStringLiteral("select count(*) from t")).toInt(), 3);
}

TEST_F(SQLiteReadOnly, ReadingStaysAsItWas)
{
    const QStringList reads{
        QStringLiteral("select * from t"),
        QStringLiteral("select id, upper(name) from t"),
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3) select * from n"),
        QStringLiteral("select * from pragma_table_info('t')"),
        QStringLiteral("pragma table_info(t)"),
        QStringLiteral("select count(*), sum(length(t.name)) from t join t as u using (id)"),
    };
    for (const bool fromDocument : {false, true}) {
        for (const QString &sql : reads) {
            SCOPED_TRACE(sql.toStdString());
            int rows = -1;
            EXPECT_EQ(open(sql, fromDocument, true, &rows), QString());
            EXPECT_GT(rows, 0);
        }
    }
}

TEST_F(SQLiteReadOnly, ADocumentsConnectionOpensTheFileReadOnlyAndTheUsersOwnStatementStillWrites)
{
    {
        TSQLConnection conn;
        conn.DatabaseName = database;
        conn.SetFromDocument(true);
        conn.Open();
        EXPECT_THROW(conn.ExecSQL(QStringLiteral("delete from t")), EDatabaseError);
        EXPECT_THROW(conn.ExecSQL(QStringLiteral("attach database '%1' as o").arg(other)), EDatabaseError);
    }
    EXPECT_EQ(scalar(database, QStringLiteral("select count(*) from t")).toInt(), 3);

    // The user's own statement on the user's own connection.
    int rows = -1;
    EXPECT_EQ(open(QStringLiteral("delete from t where id = 1 returning id"), false, false, &rows), QString());
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(scalar(database, QStringLiteral("select count(*) from t")).toInt(), 2);
}

// Extension loading stays off on every SQLite connection, even one whose
// options ask Qt's driver to switch it on, and for SQL of the user's own.
TEST_F(SQLiteReadOnly, NoConnectionLoadsAnExtension)
{
    const QString library = dir.filePath(QStringLiteral("library.so"));
    {
        QFile file(library);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library");
    }
    TSQLConnection conn;
    conn.DatabaseName = database;
    conn.ConnectOptions = QStringLiteral("QSQLITE_ENABLE_LOAD_EXTENSION");
    conn.Open();
    TSQLQuery query;
    query.SetConnection(&conn);
    query.SetOnlyReads(false);
    query.SetSQL(QStringLiteral("select load_extension('%1')").arg(library));
    try {
        query.Open();
        ADD_FAILURE() << "the extension was looked for";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("not authorized"));
    }
}

// The refusal ends with the dataset: the next statement on the same
// connection, of a dataset that may write, is not held by it.
TEST_F(SQLiteReadOnly, TheAuthorizerHoldsOnlyTheStatementOfTheDatasetThatOnlyReads)
{
    TSQLConnection conn;
    conn.DatabaseName = database;
    conn.Open();
    TSQLQuery reading;
    reading.SetConnection(&conn);
    reading.SetOnlyReads(true);
    reading.SetSQL(QStringLiteral("delete from t returning id"));
    EXPECT_THROW(reading.Open(), EStatementRefused);
    reading.SetSQL(QStringLiteral("select * from t"));
    reading.Open();
    EXPECT_EQ(reading.RecordCount(), 3);
    EXPECT_EQ(conn.ExecSQL(QStringLiteral("delete from t where id = 3")), 1);
    EXPECT_EQ(scalar(database, QStringLiteral("select count(*) from t")).toInt(), 2);
}

} // namespace
} // namespace tabulix

namespace tabulix {
namespace {

// What reaches a server through ODBC as one statement: a ";" with anything
// but blanks after it counts wherever it stands, since the servers and
// their drivers read quotes and comments each their own way.
TEST(OdbcStatements, ATextWithMoreAfterASeparatorIsSeveral)
{
    const struct {
        const char *sql;
        bool several;
    } cases[] = {
        {"select 1", false},
        {"select 1;", false},
        {"select 1; \t\r\n", false},
        {"select 'a' as s, \"b\" from t /* c */ -- d", false},
        {"select 'it''s fine'", false},
        {"rollback; delete from t; select 1", true},
        {"select 1;delete from t", true},
        {"select 1; -- done", true},
        {"select 1;;", true},
        {"select ';' as s, \"a;b\" from t", true},
        {"select 'it''s; fine'", true},
        {"select 1 /* ; */", true},
        // What a standard reading calls quoted or commented out, one of the
        // servers runs: dollar quotes, nested comments, backslashes in
        // quotes, comments ended by a carriage return or a no-break space,
        // MySQL's executable comments, backticks holding a backslash.
        {"select $$'$$ as x; commit; delete from victim where id=1; commit; select $$'$$ as y", true},
        {"select 1 as x /* /* */ ' */ ; commit; delete from victim; commit; select 1 -- '", true},
        {"select 1 -- '\r; delete from t -- '", true},
        {"select 1 --\u00a0'\n; delete from t -- '", true},
        {"select `a\\`; delete from t; -- `", true},
        {"select 1 /*M! ; delete from t */", true},
        {"select 'a\\'; delete from t; -- '", true},
        {"select 1 # ;\ndelete from t", true},
        {"select 1 /*! ; delete from t */", true},
        {"select $$;$$", true},
        {"select E'\\';'", true},
        // A no-break space is no blank to every server.
        {"select 1;\u00a0", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HoldsSeveralStatements(QString::fromUtf8(c.sql)), c.several) << c.sql;
}

// Firebird's read-only transaction rests on the client library function
// through which Qt's driver begins transactions reaching the program's own
// first: this program exports it, and so do the program and every test
// program built beside it.
TEST(FirebirdTransactions, EveryProgramExportsTheFunctionThatBeginsThem)
{
    void *found = dlsym(RTLD_DEFAULT, "isc_start_transaction");
    EXPECT_EQ(found, reinterpret_cast<void *>(&::isc_start_transaction));

    const QDir tests(QCoreApplication::applicationDirPath());
    QStringList programs;
    for (const QFileInfo &file : tests.entryInfoList({QStringLiteral("test_*")}, QDir::Files | QDir::Executable))
        programs << file.filePath();
    const QFileInfo program(tests.filePath(QStringLiteral("../tabulix")));
    if (program.isExecutable())
        programs << program.filePath();
    ASSERT_TRUE(programs.contains(QCoreApplication::applicationFilePath())) << programs.join(' ').toStdString();
    for (const QString &path : std::as_const(programs)) {
        QProcess nm;
        nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), path});
        ASSERT_TRUE(nm.waitForFinished(60000));
        ASSERT_EQ(nm.exitCode(), 0) << path.toStdString();
        const QStringList symbols = QString::fromLatin1(nm.readAllStandardOutput()).split(QLatin1Char('\n'));
        EXPECT_TRUE(symbols.contains(QRegularExpression(QStringLiteral("^[0-9a-f]+ T isc_start_transaction$"))))
            << path.toStdString();
    }
}

} // namespace
} // namespace tabulix
