// On the servers, a dataset on a connection a document described only
// reads: every statement that would change a table, its structure or the
// transaction it runs in either is refused before it runs or is stopped
// by the server's read-only transaction, and the table keeps its rows.
// Reading works, twice in a row, and leaves no transaction behind that
// would hold the user's own writes on the same server.

#include "platform/data/ReadOnlyStatements.h"
#include "platform/data/SqlDataSet.h"
#include "tests/platform/data/DbFixture.h"
#include "tests/platform/data/DbServers.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

namespace tabulix::test {
namespace {

struct Attempt {
    QString sql; // "%1" is the table
    QString why; // the refusal's reason; empty when the server stops it
};

class ReadOnlyStatementsDb : public ::testing::TestWithParam<DbServer> {
public:
    // A second connection to the same database, as a document describes it.
    static std::unique_ptr<TSQLConnection> documentConnection(DbSession &db)
    {
        auto conn = std::make_unique<TSQLConnection>();
        TSQLConnection &own = db.conn();
        conn->SetDriverName(own.DriverName());
        conn->HostName = own.HostName;
        conn->Port = own.Port;
        conn->DatabaseName = own.DatabaseName;
        conn->UserName = own.UserName;
        conn->Password = own.Password;
        conn->ConnectOptions = own.ConnectOptions;
        conn->SetFromDocument(true);
        conn->Open();
        return conn;
    }

protected:
    static QList<Attempt> attempts(DbKind kind)
    {
        switch (kind) {
        case DbKind::PostgreSQL:
            return {
                {"delete from %1 returning id", ""},
                {"with d as (delete from %1 returning id) select * from d", ""},
                {"select 1; delete from %1", "it holds more than one statement"},
                {"commit; set transaction read write; delete from %1; select 1", "it holds more than one statement"},
                {"drop table %1", "it returns no rows"},
                {"delete from %1", "it returns no rows"},
                {"set default_transaction_read_only = off", "it returns no rows"},
            };
        case DbKind::MariaDB:
            return {
                {"delete from %1 returning id", "it returns no rows"},
                {"delete from %1", "it returns no rows"},
                {"drop table %1", "it returns no rows"},
                {"set session transaction read write", "it returns no rows"},
                {"select 1; delete from %1", ""},
            };
        case DbKind::Firebird:
            return {
                {"delete from %1", "it is not a query that only reads"},
                {"delete from %1 where id = 1 returning id", "it is not a query that only reads"},
                {"update %1 set id = id + 100", "it is not a query that only reads"},
                {"drop table %1", "it is not a query that only reads"},
                {"execute block returns (n integer) as begin delete from %1; n = 1; suspend; end",
                 "it runs procedural code"},
                {"/* a note */ execute block as begin delete from %1; end", "it runs procedural code"},
                // A carriage return ends a line comment for the server too.
                {"--x\rexecute block as begin delete from %1; end", "it runs procedural code"},
                {"-- x\r\nexecute block as begin delete from %1; end", "it runs procedural code"},
                {"select id from %1 for update with lock", "it locks the rows it reads"},
            };
        case DbKind::SQLite: break;
        }
        return {};
    }

    static int count(DbSession &db, const QString &table)
    {
        TSQLQuery query;
        query.SetConnection(&db.conn());
        query.SetSQL(QStringLiteral("select count(*) from %1").arg(table));
        query.Open();
        return query.Fields(0)->AsInteger();
    }
};

TEST_P(ReadOnlyStatementsDb, ADocumentsDatasetCannotWrite)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("ro"));
    CreateCountingTable(db, table, 5);
    TableGuard guard(db.conn(), table);
    std::unique_ptr<TSQLConnection> document = documentConnection(db);

    for (const Attempt &a : attempts(db.kind())) {
        const QString sql = QString(a.sql).replace(QLatin1String("%1"), table);
        SCOPED_TRACE(sql.toStdString());
        TSQLQuery query;
        query.SetConnection(document.get());
        query.SetSQL(sql);
        try {
            query.Open();
            query.Last();
            ADD_FAILURE() << "ran, " << query.RecordCount() << " rows";
        } catch (const EStatementRefused &e) {
            EXPECT_FALSE(a.why.isEmpty()) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The statement was refused before it ran: ") + a.why))
                << e.message().toStdString();
        } catch (const EDatabaseError &e) {
            // The server's own refusal in the read-only transaction, or its
            // parser's.
            EXPECT_TRUE(a.why.isEmpty()) << e.message().toStdString();
        }
        EXPECT_EQ(count(db, table), 5);
    }

    // Reading works, again and again, and holds nothing open that would
    // stop the user's own write.
    for (int round = 0; round < 2; ++round) {
        TSQLQuery query;
        query.SetConnection(document.get());
        query.SetSQL(QStringLiteral("select id from %1 order by id").arg(table));
        query.Open();
        EXPECT_EQ(query.RecordCount(), 5);
    }
    EXPECT_EQ(db.conn().ExecSQL(QStringLiteral("delete from %1 where id = 5").arg(table)), 1);
    EXPECT_EQ(count(db, table), 4);
}

// A report's dataset on the user's own connection is held the same way;
// the connection's other statements are not.
TEST_P(ReadOnlyStatementsDb, AReportsDatasetOnTheUsersConnectionOnlyReads)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("ru"));
    CreateCountingTable(db, table, 3);
    TableGuard guard(db.conn(), table);
    TSQLQuery query;
    query.SetConnection(&db.conn());
    query.SetOnlyReads(true);
    query.SetSQL(QStringLiteral("delete from %1").arg(table));
    EXPECT_THROW(query.Open(), EStatementRefused);
    EXPECT_EQ(count(db, table), 3);
    query.SetSQL(QStringLiteral("select id from %1").arg(table));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 3);
    query.Close();
    // Bound values, and PostgreSQL's "?" operator where none are bound.
    query.SetSQL(QStringLiteral("select id from %1 where id > :low").arg(table));
    query.ParamByName(QStringLiteral("low"))->SetValue(1);
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    query.Close();
    if (db.kind() == DbKind::PostgreSQL) {
        query.SetSQL(QStringLiteral("select '{\"a\": 1}'::jsonb ? 'a'"));
        query.Open();
        EXPECT_EQ(query.RecordCount(), 1);
        query.Close();
    }
    EXPECT_EQ(db.conn().ExecSQL(QStringLiteral("delete from %1 where id = 3").arg(table)), 1);
    EXPECT_EQ(count(db, table), 2);
}

// Every column family reads the same on a document's connection as on the
// user's: types, sizes and values.
TEST_P(ReadOnlyStatementsDb, EveryColumnReadsAsOnTheUsersConnection)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("rf"));
    TableGuard guard(db.conn(), table);
    family::createFixture(db, table);
    std::unique_ptr<TSQLConnection> document = documentConnection(db);
    const QString sql = QStringLiteral("select * from %1 order by id").arg(db.conn().QuoteIdentifier(table));
    TSQLQuery own;
    own.SetConnection(&db.conn());
    own.SetSQL(sql);
    own.Open();
    TSQLQuery read;
    read.SetConnection(document.get());
    read.SetSQL(sql);
    read.Open();
    ASSERT_EQ(read.FieldCount(), own.FieldCount());
    for (int col = 0; col < own.FieldCount(); ++col) {
        EXPECT_EQ(read.FieldDefs()[col].DataType, own.FieldDefs()[col].DataType) << family::kColumns[col].name;
        EXPECT_EQ(read.FieldDefs()[col].Size, own.FieldDefs()[col].Size) << family::kColumns[col].name;
    }
    ASSERT_EQ(read.RecordCount(), own.RecordCount());
    for (own.First(), read.First(); !own.Eof(); own.Next(), read.Next()) {
        for (int col = 0; col < own.FieldCount(); ++col)
            EXPECT_EQ(read.Fields(col)->Value(), own.Fields(col)->Value())
                << family::kColumns[col].name << " row " << own.RecNo();
    }
}

// A dataset that only reads runs in a read-only Firebird transaction: what a
// selectable procedure of the database would write, in the dataset's own
// transaction or in an autonomous one of its own, stops the statement and
// the rows stay.
TEST(ReadOnlyStatementsFirebirdDb, WhatAProcedureWouldWriteWhileReadIsRefused)
{
    TABULIX_OPEN_DB(db, DbKind::Firebird);
    const QString table = db.uniqueName(QStringLiteral("rp"));
    CreateCountingTable(db, table, 2);
    TableGuard guard(db.conn(), table);
    struct Case {
        const char *suffix;
        const char *body;
    };
    const Case cases[] = {
        {"_p", "insert into %2 values (99);"},
        {"_a", "in autonomous transaction do delete from %2;"},
    };
    for (const Case &c : cases) {
        const QString procedure = table + QLatin1String(c.suffix);
        SCOPED_TRACE(c.body);
        db.conn().StartTransaction();
        db.conn().ExecSQL(QStringLiteral("create procedure %1 returns (n integer) as begin %2 n = 1; suspend; end")
                              .arg(procedure, QString::fromLatin1(c.body).replace(QLatin1String("%2"), table)));
        db.conn().Commit();
        for (const bool fromDocument : {true, false}) {
            std::unique_ptr<TSQLConnection> reading = ReadOnlyStatementsDb::documentConnection(db);
            if (!fromDocument) {
                reading->Close();
                reading->SetFromDocument(false);
                reading->Open();
            }
            TSQLQuery query;
            query.SetConnection(reading.get());
            query.SetSQL(QStringLiteral("select n from %1").arg(procedure));
            try {
                query.Open();
                query.Last();
                ADD_FAILURE() << "the procedure ran";
            } catch (const EDatabaseError &e) {
                EXPECT_TRUE(e.message().contains(QLatin1String("read-only transaction"))) << e.message().toStdString();
            }
            query.Close();
            EXPECT_FALSE(reading->InTransaction());
        }
        TSQLQuery count;
        count.SetConnection(&db.conn());
        count.SetSQL(QStringLiteral("select count(*) from %1").arg(table));
        count.Open();
        EXPECT_EQ(count.Fields(0)->AsInteger(), 2);
        count.Close();
        db.conn().StartTransaction();
        db.conn().ExecSQL(QStringLiteral("drop procedure %1").arg(procedure));
        db.conn().Commit();
    }
}

// A connection already in a transaction, begun by the program or by the
// user's own statement, has a report's statement refused: it would run in
// that transaction, where it may write, and not in one that only reads.
TEST_P(ReadOnlyStatementsDb, AConnectionInATransactionRefusesAReportsStatement)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("rt"));
    CreateCountingTable(db, table, 3);
    TableGuard guard(db.conn(), table);
    const QString statement = db.kind() == DbKind::Firebird
                                  ? QStringLiteral("select id from %1").arg(table)
                                  : QStringLiteral("select id from %1 where id = 1").arg(table);
    const auto refused = [&](TSQLConnection &conn) {
        TSQLQuery query;
        query.SetConnection(&conn);
        query.SetSQL(statement);
        try {
            query.Open();
            return QStringLiteral("read %1 rows").arg(query.RecordCount());
        } catch (const EStatementRefused &e) {
            return e.message();
        }
    };
    const QString why = QStringLiteral("The statement was refused before it ran: the connection is already in a "
                                       "transaction");
    std::unique_ptr<TSQLConnection> document = documentConnection(db);
    document->StartTransaction();
    EXPECT_TRUE(refused(*document).startsWith(why)) << refused(*document).toStdString();
    document->Rollback();
    EXPECT_TRUE(refused(*document).startsWith(QStringLiteral("read "))) << refused(*document).toStdString();

    db.conn().StartTransaction();
    db.conn().ExecSQL(QStringLiteral("delete from %1 where id = 3").arg(table));
    EXPECT_TRUE(refused(db.conn()).startsWith(why)) << refused(db.conn()).toStdString();
    db.conn().Rollback();
    if (db.kind() == DbKind::PostgreSQL) {
        // Begun by a statement the user typed.
        db.conn().ExecSQL(QStringLiteral("begin"));
        EXPECT_TRUE(refused(db.conn()).startsWith(why)) << refused(db.conn()).toStdString();
        db.conn().ExecSQL(QStringLiteral("rollback"));
    }
    EXPECT_TRUE(refused(db.conn()).startsWith(QStringLiteral("read "))) << refused(db.conn()).toStdString();
}

// The session locks a report's statement takes, which no rollback releases,
// are free once its rows are read: another session takes them.
TEST_P(ReadOnlyStatementsDb, TheSessionLocksOfAReportsStatementAreReleasedAfterIt)
{
    if (GetParam().kind == DbKind::Firebird)
        GTEST_SKIP() << "Firebird has no session locks";
    TABULIX_OPEN_DB(db, GetParam().kind);
    const bool postgres = db.kind() == DbKind::PostgreSQL;
    const QString name = db.uniqueName(QStringLiteral("lk"));
    const QString take = postgres ? QStringLiteral("select pg_advisory_lock(4242) as x, pg_advisory_lock(4243) as y")
                                  : QStringLiteral("select get_lock('%1', 0) as x").arg(name);
    const QString free = postgres ? QStringLiteral("select pg_try_advisory_lock(4242) and pg_try_advisory_lock(4243)")
                                  : QStringLiteral("select is_free_lock('%1')").arg(name);
    std::unique_ptr<TSQLConnection> document = documentConnection(db);
    TSQLQuery query;
    query.SetConnection(document.get());
    query.SetSQL(take);
    query.Open();
    query.Last();
    EXPECT_EQ(query.RecordCount(), 1);
    // The dataset stays open, its rows read, as a report's does while its
    // preview is shown.
    QSqlQuery other(db.conn().Database());
    ASSERT_TRUE(other.exec(free) && other.next()) << other.lastError().text().toStdString();
    EXPECT_TRUE(other.value(0).toBool());
    if (postgres) {
        EXPECT_TRUE(other.exec(QStringLiteral("select pg_advisory_unlock_all()")));
    }
    // The connection goes on reading.
    query.Close();
    query.SetSQL(QStringLiteral("select 1 as x"));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
}

// A Qt driver the program has no means for (here the second name of the
// MariaDB driver) runs no statement of a report's.
TEST(ReadOnlyStatementsUnknownDriverDb, AStatementOnAnotherDriverIsRefused)
{
    TABULIX_OPEN_DB(db, DbKind::MariaDB);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMARIADB")))
        GTEST_SKIP() << "no second driver name";
    const QString table = db.uniqueName(QStringLiteral("ud"));
    CreateCountingTable(db, table, 3);
    TableGuard guard(db.conn(), table);
    std::unique_ptr<TSQLConnection> document = ReadOnlyStatementsDb::documentConnection(db);
    document->Close();
    document->SetDriverName(QStringLiteral("QMARIADB"));
    document->Open();
    for (const QString &sql :
         {QStringLiteral("delete from %1 where id = 1").arg(table), QStringLiteral("select id from %1").arg(table)}) {
        TSQLQuery query;
        query.SetConnection(document.get());
        query.SetSQL(sql);
        try {
            query.Open();
            ADD_FAILURE() << "ran: " << sql.toStdString();
        } catch (const EStatementRefused &e) {
            EXPECT_EQ(e.message(), QStringLiteral("The statement was refused before it ran: the database driver "
                                                  "QMARIADB offers no way to check it. A report's statements may "
                                                  "only read data."));
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    TSQLQuery count;
    count.SetConnection(&db.conn());
    count.SetSQL(QStringLiteral("select count(*) from %1").arg(table));
    count.Open();
    EXPECT_EQ(count.Fields(0)->AsInteger(), 3);
}

// A connection a document described runs no statement of the connection's
// own, whatever the text.
TEST(ReadOnlyStatementsDocumentDb, ADocumentsConnectionRunsNoStatementOfItsOwn)
{
    TABULIX_OPEN_DB(db, DbKind::PostgreSQL);
    const QString table = db.uniqueName(QStringLiteral("dc"));
    CreateCountingTable(db, table, 3);
    TableGuard guard(db.conn(), table);
    std::unique_ptr<TSQLConnection> document = ReadOnlyStatementsDb::documentConnection(db);
    EXPECT_THROW(document->ExecSQL(QStringLiteral("delete from %1").arg(table)), EStatementRefused);
    TSQLQuery query;
    query.SetConnection(document.get());
    query.SetSQL(QStringLiteral("delete from %1").arg(table));
    EXPECT_THROW(query.ExecSQL(), EStatementRefused);
    EXPECT_EQ(db.conn().ExecSQL(QStringLiteral("delete from %1 where id = 3").arg(table)), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, ReadOnlyStatementsDb, ::testing::Values(kDbServers[1], kDbServers[2], kDbServers[3]),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tabulix::test
