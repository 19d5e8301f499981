/*
 * Runs the data grid against live database servers: one suite pastes clipboard text, the other
 * sorts by column. Each test fills a table with a unique name, then links connection, dataset,
 * data source and grid in that order and shows the grid before acting on it. Results are compared
 * with what the server's own client reads, so the check does not rest on the dataset under test.
 * The paste suite runs on the two servers named here, the sort suite on the shared server list.
 */
#include "tests/platform/data/DbServers.h"

#include "platform/data/SqlDataSet.h"
#include "platform/os/Clipboard.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzDBGrid.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class DBGridPasteDb : public testing::TestWithParam<DbServer> {
protected:
    static void SetUpTestSuite() { pinGuiLook(); }
};

// Pasted lines reach the server's table and read back with its own client;
// a value the server turns down leaves the lines before it written, selects
// the field it was meant for and raises.
TEST_P(DBGridPasteDb, PastedLinesReachTheServer)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("paste"));
    TableGuard guard(db.conn(), table);
    ExecDdl(db.conn(),
            QStringLiteral("create table %1 (id integer not null primary key, name varchar(20), amount integer)")
                .arg(table),
            table, true);
    // arg() replaces every %2 at once, so id 2 becomes (2, 'n2', 2).
    for (int id = 1; id <= 3; ++id)
        db.conn().ExecSQL(QStringLiteral("insert into %1 (id, name, amount) values (%2, 'n%2', %2)").arg(table).arg(id));

    TSQLTable data;
    data.SetConnection(&db.conn());
    data.SetTableName(table);
    data.Open();
    TDataSource source;
    source.SetDataSet(&data);
    TWZDBGrid grid;
    grid.resize(500, 200);
    grid.SetDataSource(&source);
    grid.show();
    QApplication::processEvents();
    // Pasting starts in the selected field. Index 1 is name, so each line fills name and amount
    // and leaves the key alone.
    grid.SetSelectedIndex(1);
    // First and Next stand on id 2, so two lines end exactly on id 3 and no record has to be
    // appended without a key.
    data.First();
    data.Next();

    // Two lines from the second record on, the second one on the last record.
    setClipboardText(QStringLiteral("second\t20\r\nthird\t30\r\n"));
    int cols = 0;
    int rows = 0;
    grid.PasteFromClipboard(cols, rows);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 2);
    const QString order = QStringLiteral("select name, amount from %1 where id >= 2 order by id").arg(table);
    QStringList lines = db.client(order);
    // Clients may pad or separate columns their own way; this brings a row to one form, such as
    // "second|20". It works because no pasted value holds a blank.
    for (QString &line : lines)
        line.remove(QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char('|'));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("second|20"), QStringLiteral("third|30")}));

    if (GetParam().kind != DbKind::PostgreSQL)
        return;
    // PostgreSQL turns a text down for an integer column.
    data.First();
    setClipboardText(QStringLiteral("first again\t11\r\nrefused\tnot a number\r\n"));
    EXPECT_ANY_THROW(grid.PasteFromClipboard(cols, rows));
    // The refused record can still be in edit state; cancelling drops it before the table is read.
    if (data.State() != dsBrowse)
        data.Cancel();
    EXPECT_EQ(db.client(QStringLiteral("select name from %1 where id = 1").arg(table)),
              QStringList{QStringLiteral("first again")});
    EXPECT_EQ(grid.SelectedField(), data.FieldByName(QStringLiteral("amount")));
}

// The names become test name suffixes, so they must be unique and hold only letters, digits or
// underscores.
const DbServer kPasteServers[] = {{"PostgreSQL", DbKind::PostgreSQL}, {"MariaDB", DbKind::MariaDB}};

INSTANTIATE_TEST_SUITE_P(Servers, DBGridPasteDb, testing::ValuesIn(kPasteServers),
                         [](const testing::TestParamInfo<DbServer> &info) { return std::string(info.param.name); });

} // namespace

namespace {

class DBGridSortDb : public testing::TestWithParam<DbServer> {
protected:
    static void SetUpTestSuite() { pinGuiLook(); }
};

// Title sorts of a query reopen it on every server in the order the
// server's own ORDER BY gives, a name with a blank included.
TEST_P(DBGridSortDb, ReopenedQueriesComeInTheServersOrder)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("sort"));
    TableGuard guard(db.conn(), table);
    // The blank makes quoting necessary wherever this name is used: create, insert, select and
    // order by.
    const QString blank = db.conn().QuoteIdentifier(QStringLiteral("first name"));
    ExecDdl(db.conn(),
            QStringLiteral("create table %1 (id integer not null primary key, name varchar(20), %2 varchar(20))")
                .arg(table, blank),
            table, true);
    // Each order gives different ids, so a wrong sort shows: by name 2, 3, 1, 4, by name
    // descending 4, 1, 3, 2, and by the second text 3, 1, 2, 4.
    const char *rows[][2] = {{"Cole", "b"}, {"Abel", "c"}, {"Baker", "a"}, {"Dunn", "d"}};
    int id = 1;
    for (const auto &row : rows)
        db.conn().ExecSQL(QStringLiteral("insert into %1 (id, name, %2) values (%3, '%4', '%5')")
                              .arg(table, blank)
                              .arg(id++)
                              .arg(QString::fromLatin1(row[0]), QString::fromLatin1(row[1])));

    TSQLQuery query;
    query.SetConnection(&db.conn());
    query.SetSQL(QStringLiteral("select id, name, %1 from %2 order by id").arg(blank, table));
    query.Open();
    TDataSource source;
    source.SetDataSet(&query);
    TWZDBGrid grid;
    grid.resize(500, 200);
    grid.SetDataSource(&source);
    grid.show();
    QApplication::processEvents();
    auto ids = [&] {
        QStringList values;
        for (query.First(); !query.Eof(); query.Next())
            values << query.Fields(0)->AsString();
        return values;
    };
    // Ids are compared as text, so padding from the client has to be trimmed first.
    auto serverIds = [&](const QString &orderBy) {
        QStringList values = db.client(QStringLiteral("select id from %1 order by %2").arg(table, orderBy));
        for (QString &value : values)
            value = value.trimmed();
        return values;
    };
    // Sort counts columns from zero while the sorted fields read back counted from one, hence 1
    // here and "2" below.
    grid.Sort(1, false);
    EXPECT_EQ(grid.SortedFieldIndexes(), QStringLiteral("2"));
    EXPECT_EQ(ids(), serverIds(QStringLiteral("name")));
    // Sorting the same column again turns the direction round.
    grid.Sort(1, false);
    EXPECT_EQ(ids(), serverIds(QStringLiteral("name desc")));
    // Another column replaces the earlier sort and starts ascending: the indexes read "3", not
    // both.
    grid.Sort(2, false);
    EXPECT_EQ(grid.SortedFieldIndexes(), QStringLiteral("3"));
    EXPECT_EQ(ids(), serverIds(blank));
    EXPECT_EQ(grid.ColumnCount(), 3) << "the layout stays";
}

INSTANTIATE_TEST_SUITE_P(Servers, DBGridSortDb, testing::ValuesIn(kDbServers),
                         [](const testing::TestParamInfo<DbServer> &info) { return std::string(info.param.name); });

} // namespace
