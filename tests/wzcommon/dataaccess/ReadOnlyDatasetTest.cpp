// A dataset opened read-only refuses edits, inserts and deletes with the
// data layer's error, and leaves the rows as they were; opened for writing
// the same table takes an edit.
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace tabulix;

namespace {

// Turns a thrown Exception into its message so that a refusal can be compared as text. An empty
// result means the action went through; exceptions of unrelated types pass on to the caller.
QString errorOf(const std::function<void()> &act)
{
    try {
        act();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

// Needs an open connection. It returns void because ASSERT_TRUE leaves the function with a bare
// return.
void checkReadOnly(TSQLConnection &conn, TDbEngine engine, TDBDrv drv)
{
    // The name is ro_ plus ten random hex digits, so runs sharing one server database do not
    // collide.
    const QString table = QStringLiteral("ro_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    conn.ExecSQL(QStringLiteral("create table %1 (id integer not null primary key, name varchar(20))").arg(table));
    conn.ExecSQL(QStringLiteral("insert into %1 (id, name) values (1, 'Ann')").arg(table));
    const struct {
        TwzDatasetType type;
        QString text;
    } kinds[] = {{rdstTable, table}, {rdstQuery, QStringLiteral("select * from ") + table}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.text.toStdString());
        TDataSet *ds = nullptr;
        // The dataset arrives through a raw pointer, so the unique_ptr on the next line takes
        // ownership as soon as the open is known to have worked.
        ASSERT_TRUE(OpenDatasetOnConnection(ds, &conn, engine, drv, kind.type, kind.text, true));
        std::unique_ptr<TDataSet> owned(ds);
        const QString refused = QStringLiteral("Cannot modify a read-only dataset");
        EXPECT_EQ(errorOf([&] { ds->Edit(); }), refused);
        EXPECT_EQ(errorOf([&] { ds->Append(); }), refused);
        EXPECT_EQ(errorOf([&] { ds->Delete(); }), refused);
        // None of the three refused calls may leave the dataset halfway into an edit or insert.
        EXPECT_EQ(ds->State(), dsBrowse);
        ds->Close();
    }
    // Written through a dataset opened for writing, the row changes.
    TDataSet *ds = nullptr;
    // Only the last argument differs from the table open above, which shows that the refusals come
    // from that flag and not from the table or the connection.
    ASSERT_TRUE(OpenDatasetOnConnection(ds, &conn, engine, drv, rdstTable, table, false));
    std::unique_ptr<TDataSet> owned(ds);
    ds->Edit();
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Bob"));
    ds->Post();
    ds->Close();
    // A separate dataset rereads the row, so the value comes from the database and not from the
    // buffer that was just edited.
    TDataSet *check = nullptr;
    ASSERT_TRUE(OpenDatasetOnConnection(check, &conn, engine, drv, rdstQuery,
                                        QStringLiteral("select name from ") + table, true));
    std::unique_ptr<TDataSet> checked(check);
    EXPECT_EQ(check->Fields(0)->AsString(), QStringLiteral("Bob"));
    check->Close();
    // On a server the table would outlive the test, so it is dropped here, after the datasets on
    // it are closed.
    conn.ExecSQL(QStringLiteral("drop table ") + table);
}

TEST(ReadOnlyDataset, SQLiteRefusesEditsOfAReadOnlyOpen)
{
    QTemporaryDir dir;
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = dir.filePath(QStringLiteral("ro.sqlite"));
    conn.Open();
    checkReadOnly(conn, grwFireDAC, ddSQLite);
}

TEST(ReadOnlyDatasetDb, PostgreSQLRefusesEditsOfAReadOnlyOpen)
{
    TABULIX_REQUIRE_SERVICE(s, tabulix::test::Service::PostgreSQL);
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QPSQL"));
    conn.HostName = s.host;
    conn.Port = s.port;
    conn.DatabaseName = s.database;
    conn.UserName = s.user;
    conn.Password = s.password;
    conn.Open();
    checkReadOnly(conn, grwFireDAC, ddPGSQL);
}

} // namespace
