// A template received from someone else, printed from the command line as a
// user would run it: its SQL, over an SQLite file the template names, may
// only read. A statement that would write a file, attach a database, drop a
// table, set a pragma or load a library is refused before it runs, the run
// ends with a message that says so and why, and nothing on disk changes.

#include "tests/app/main/cmdline/CommandLineTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/wzcommon/dataaccess/DriverProbes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ReceivedTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = home.path("shop.db");
        other = home.path("other.db");
        for (const QString &file : {database, other}) {
            const QString name = QStringLiteral("maker-") + file;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                ASSERT_TRUE(db.open());
                QSqlQuery q(db);
                ASSERT_TRUE(q.exec("create table t(id integer primary key, name text)"));
                ASSERT_TRUE(q.exec("insert into t(name) values ('a'), ('b'), ('c')"));
            }
            QSqlDatabase::removeDatabase(name);
        }
        out = home.path("out");
        ASSERT_TRUE(QDir().mkpath(out));
    }

    // Prints the template unattended, without a display; the messages.
    QString print(const QString &file)
    {
        QProcess program;
        program.setProgram(QStringLiteral(TABULIX_PROGRAM));
        program.setArguments({file, "/print", "/closewhendone"});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.start();
        EXPECT_TRUE(program.waitForFinished(120000)) << "the program ends by itself";
        EXPECT_EQ(program.exitCode(), 1) << "nothing was printed";
        return QString::fromLocal8Bit(program.readAllStandardError());
    }

    static QVariant scalar(const QString &file, const QString &sql)
    {
        QVariant value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    value = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        return value;
    }

    TemporaryHome home;
    MarkerDriver marker;
    QString database;
    QString other;
    QString out;
};

TEST_F(ReceivedTemplate, ItsStatementsAreRefusedBeforeTheyWriteAndTheRunSaysWhy)
{
    const QString attached = home.path("attached.db");
    struct Case {
        const char *name;
        QString database;
        QString sql;
        QString why;
    };
    const QList<Case> cases{
        {"vacuum", database, QStringLiteral("vacuum into '%1/x'").arg(out), "it writes a database file"},
        {"attach", database, QStringLiteral("attach database '%1' as a").arg(attached), "it attaches a database file"},
        {"drop", other, QStringLiteral("drop table t"), "it changes the structure of the database"},
        {"pragma", database, QStringLiteral("pragma user_version = 7"), "it runs the pragma \"user_version\""},
        {"extension", database, QStringLiteral("select load_extension('%1')").arg(marker.library),
         "it calls the function \"load_extension\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        TWZReport report;
        describeSQLiteQuery(report, c.database, c.sql);
        layOutOrders(report);
        const QString file = home.path(QStringLiteral("%1.dtt").arg(QLatin1String(c.name)));
        report.SaveToFile(file);
        const QString errors = print(file);
        EXPECT_TRUE(errors.contains(QStringLiteral("The statement was refused before it ran: ") + c.why))
            << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String("returns no result set"))) << errors.toStdString();
    }
    EXPECT_TRUE(QDir(out).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_FALSE(QFile::exists(attached));
    EXPECT_EQ(scalar(other, QStringLiteral("select count(*) from t")).toInt(), 3);
    EXPECT_EQ(scalar(database, QStringLiteral("pragma user_version")).toInt(), 0);
    EXPECT_FALSE(marker.loaded());
}

} // namespace
