/*
 * Drives the grid's sorting from title clicks, Sort calls and remembered sort lists, and checks
 * both the statement that results and the order of the records. A click on a SQL query rewrites
 * its text and goes through ReopenKeepingLayout, which RecordingGrid can intercept so that foreign
 * dialects are compared as text without being run. With the ADO engine the query's own Sort takes
 * the key names instead, and a table takes index field names. The tests share one small people
 * table, opened and shown by the fixture before any click. Those that change the driver or engine
 * close the query first wherever it must be opened again.
 */
#include "wzcommon/controls/wzDBGrid.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/wzcommon/controls/ControlsFixtures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A grid that notes the texts a title click would reopen its query with,
// for dialects that have no server here.
class RecordingGrid : public TWZDBGrid {
public:
    // Both texts are written only while record is true, and hold the latest intercepted reopen.
    QString sql;
    QString sorted;
    bool record = false;
    // With record off the base class really reopens the query. With it on the dataset stays as it
    // is, so text for another server never reaches SQLite.
    void ReopenKeepingLayout(const QString &text, const QString &sortedFieldNames) override
    {
        if (!record) {
            TWZDBGrid::ReopenKeepingLayout(text, sortedFieldNames);
            return;
        }
        sql = text;
        sorted = sortedFieldNames;
        // The base class would have been given these names with the reopen, so they are handed on
        // here to keep the sort state in step.
        UpdateNotApplySortedFieldNames(sortedFieldNames);
    }
};

// People in a SQLite file: a column named with a blank and one with a double quote.
struct PeopleDb {
    // Declared first and therefore destroyed last: the connection to the file inside goes away
    // before the directory is removed.
    QTemporaryDir dir;
    QString path;
    TSQLConnection conn;
    TSQLQuery query;
    TSQLTable table;
    TDataSource source;
    PeopleDb()
    {
        path = openSqliteFile(conn, dir.path(), QStringLiteral("people.sqlite"));
        // Sort keys in the tests are positions in this list: name is 2 and city is 3. The doubled
        // quotes are SQL escapes, so the fifth column is really called say "hi".
        conn.ExecSQL(QStringLiteral("create table people (id integer primary key, name varchar(20), city varchar(20), "
                                    "\"first name\" varchar(20), \"say \"\"hi\"\"\" varchar(20), notes text)"));
        // Abel and Oslo each occur twice, which gives a second sort key something to decide. The
        // third value is stored in both of the oddly named columns.
        const char *rows[][3] = {{"Cole", "Oslo", "b"}, {"Abel", "Rome", "c"}, {"Baker", "Oslo", "a"},
                                 {"Abel", "Bern", "d"}};
        int id = 1;
        for (const auto &row : rows)
            conn.ExecSQL(QStringLiteral("insert into people values (?, ?, ?, ?, ?, 'x')"),
                         QVariantList{id++, QString::fromLatin1(row[0]), QString::fromLatin1(row[1]),
                                      QString::fromLatin1(row[2]), QString::fromLatin1(row[2])});
        query.SetConnection(&conn);
        // The closing semicolon matters: the rewrite has to drop it before it can put the text in
        // brackets as a subquery.
        query.SetSQL(QStringLiteral("select * from people;"));
        table.SetConnection(&conn);
        table.SetTableName(QStringLiteral("people"));
        source.SetDataSet(&query);
    }
    // Reads the file by its path and not through the grid, as an independent source for expected
    // orders. Callers turn its line feeds into commas to match column().
    QString sqlite(const QString &sql) const { return sqliteRead(path, sql); }
};

class DBGridSortGui : public GuiTest {
protected:
    void SetUp() override
    {
        grid = std::make_unique<RecordingGrid>();
        grid->resize(600, 200);
        // The source is attached before the query opens, and the grid is on screen before a test
        // asks for cell positions to click.
        grid->SetDataSource(&db.source);
        db.query.Open();
        showActive(grid.get());
        QApplication::processEvents();
    }
    void TearDown() override { grid.reset(); }

    // The grid's records in order, by one field.
    QString column(const char *field)
    {
        QStringList values;
        TDataSet *ds = grid->DataSet();
        // The walk below moves the cursor that the grid shares, so the bookmark puts the current
        // record back afterwards.
        const TBookmark here = ds->GetBookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            values << ds->FieldByName(QString::fromLatin1(field))->AsString();
        ds->GotoBookmark(here);
        return values.join(QLatin1Char(','));
    }
    // A click on the title of a field, with Shift when adding.
    void clickTitle(const char *field, bool shift = false)
    {
        // ColIndexByName counts the data columns, while GetCellRect wants a cell column of the
        // grid, so GridColumnOf converts between them. Row 0 is the title row.
        const int col = grid->GridColumnOf(grid->ColIndexByName(QString::fromLatin1(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                          grid->GetCellRect(col, 0).center());
        QApplication::processEvents();
    }

    // The grid points at the source in here, so it is declared later and destroyed earlier.
    PeopleDb db;
    std::unique_ptr<RecordingGrid> grid;
};

} // namespace

TEST_F(DBGridSortGui, TitleClicksReopenTheQueryInTheServersOrder)
{
    clickTitle("name");
    EXPECT_EQ(grid->SortedFieldIndexes(), QStringLiteral("2"));
    // The original text becomes a subquery and the key is a column number, so no field name has to
    // be quoted in the order clause.
    EXPECT_EQ(db.query.SQL(), QStringLiteral("SELECT * FROM (select * from people) t\r\norder by 2"))
        << db.query.SQL().toStdString();
    // Records 2 and 4 are both Abel and tie on this key, so the expected ids are asked from SQLite
    // and not written out.
    EXPECT_EQ(column("id"), db.sqlite(QStringLiteral("select id from people order by name")).replace(QLatin1Char('\n'), QLatin1Char(',')));
    EXPECT_EQ(grid->SelectedIndex(), 0) << "the selected column stays";

    clickTitle("name");
    EXPECT_EQ(grid->SortedFieldIndexes(), QStringLiteral("2 desc"));
    EXPECT_TRUE(db.query.SQL().endsWith(QStringLiteral("order by 2 desc")));
    EXPECT_EQ(column("name"), QStringLiteral("Cole,Baker,Abel,Abel"));
    // A third click returns to ascending; the cycle has no unsorted step.
    clickTitle("name");
    EXPECT_EQ(grid->SortedFieldIndexes(), QStringLiteral("2"));

    // Shift adds a key, and on a key already there flips only its direction.
    clickTitle("city", true);
    EXPECT_EQ(grid->SortedFieldIndexes(), QStringLiteral("2,3"));
    EXPECT_EQ(column("city"), QStringLiteral("Bern,Rome,Oslo,Oslo"));
    // Name keeps its first place when it flips. The order becomes Cole and Baker in Oslo, then
    // Abel in Bern before Abel in Rome, as city still sorts upwards.
    clickTitle("name", true);
    EXPECT_EQ(grid->SortedFieldIndexes(), QStringLiteral("2 desc,3"));
    EXPECT_EQ(column("name"), QStringLiteral("Cole,Baker,Abel,Abel"));
    EXPECT_EQ(column("city"), db.sqlite(QStringLiteral("select city from people order by name desc, city"))
                                  .replace(QLatin1Char('\n'), QLatin1Char(',')));
    keepArtefact(grabImage(grid->viewport()), QStringLiteral("dbgrid"), QStringLiteral("sorted-titles"));

    // A title press released over another title sorts nothing.
    const QString before = db.query.SQL();
    const int name = grid->GridColumnOf(grid->ColIndexByName(QStringLiteral("name")));
    const int city = grid->GridColumnOf(grid->ColIndexByName(QStringLiteral("city")));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->GetCellRect(name, 0).center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->GetCellRect(city, 0).center());
    EXPECT_EQ(db.query.SQL(), before);

    // The host's handler takes the click instead.
    int handled = 0;
    // With a handler set the grid leaves the statement alone, so the text saved before the drag is
    // still the right one to compare with.
    grid->OnTitleClick = [&](QObject *, TColumn *) { ++handled; };
    clickTitle("city");
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(db.query.SQL(), before);
}

TEST_F(DBGridSortGui, RewrittenTextsPerDialect)
{
    grid->record = true;
    struct Case {
        TDBDrv drv;
        const char *sql;
        const char *expected;
    };
    // An order by a column name is replaced for ddMSSQL but wrapped for ddPGSQL, where only an
    // order by a number is replaced. With a limit the old order must stay inside the subquery,
    // since it decides which ten rows are kept. A semicolon goes in either dialect, even with a
    // blank after it.
    const Case cases[] = {
        {ddMSSQL, "select * from people order by name", "select * from people\r\norder by 2"},
        {ddPGSQL, "select * from people order by name",
         "SELECT * FROM (select * from people order by name) t\r\norder by 2"},
        {ddPGSQL, "select * from people", "SELECT * FROM (select * from people) t\r\norder by 2"},
        {ddPGSQL, "select * from people order by 3 desc", "select * from people\r\norder by 2"},
        {ddPGSQL, "select * from people order by 3 limit 10",
         "SELECT * FROM (select * from people order by 3 limit 10) t\r\norder by 2"},
        {ddMSSQL, "select * from people;", "select * from people\r\norder by 2"},
        {ddPGSQL, "select * from people; ", "SELECT * FROM (select * from people) t\r\norder by 2"},
    };
    for (const Case &c : cases) {
        db.query.Close();
        // The file can only be opened as SQLite, so the dialect under test is set after Open and
        // affects just the rewriting.
        db.conn.SetDBDrv(ddSQLite);
        db.query.SetSQL(QString::fromLatin1(c.sql));
        db.query.Open();
        db.conn.SetDBDrv(c.drv);
        // A name still remembered as ascending would turn to descending on the next sort, so each
        // case starts without a sort.
        grid->ClearSortState();
        // Cleared so that a Sort that never reaches the reopen fails on an empty text instead of
        // passing on the previous one.
        grid->sql.clear();
        grid->Sort(QStringLiteral("name"), false);
        EXPECT_EQ(grid->sql, QString::fromLatin1(c.expected)) << c.sql << " gave " << grid->sql.toStdString();
    }
    db.conn.SetDBDrv(ddSQLite);
}

TEST_F(DBGridSortGui, AdoRouteSortsOnTheClientAndTablesByIndexNames)
{
    db.query.Close();
    db.conn.SetDbEngine(grwADO);
    db.query.Open();
    // On this route the key is the field name, and the same string must arrive in the query's Sort
    // property.
    for (const char *expected : {"name", "name DESC", "name"}) {
        clickTitle("name");
        EXPECT_EQ(grid->SortedFieldNames(), QString::fromLatin1(expected));
        EXPECT_EQ(db.query.Sort(), QString::fromLatin1(expected));
    }
    EXPECT_EQ(column("name"), QStringLiteral("Abel,Abel,Baker,Cole"));
    // Shift leaves name in front and flips only city, through the same cycle of ascending and
    // descending.
    for (const char *expected : {"name,city", "name,city DESC", "name,city"}) {
        clickTitle("city", true);
        EXPECT_EQ(grid->SortedFieldNames(), QString::fromLatin1(expected));
    }
    EXPECT_EQ(column("city"), QStringLiteral("Bern,Rome,Oslo,Oslo"));

    // A table sorts by index field names, ascending only.
    db.conn.SetDbEngine(grwFireDAC);
    // The grid stays and only its dataset changes; column() asks the grid for the dataset and so
    // reads the table from here on.
    db.source.SetDataSet(&db.table);
    db.table.Open();
    grid->Sort(QStringLiteral("city"), false);
    EXPECT_EQ(db.table.IndexFieldNames(), QStringLiteral("city"));
    EXPECT_EQ(column("city"), QStringLiteral("Bern,Oslo,Oslo,Rome"));
    grid->Sort(QStringLiteral("city"), false);
    EXPECT_EQ(db.table.IndexFieldNames(), QStringLiteral("city")) << "no descending order for tables";
    // True adds a key, as Shift does on a title. Index field names are joined by semicolons, not
    // commas.
    grid->Sort(QStringLiteral("name"), true);
    EXPECT_EQ(db.table.IndexFieldNames(), QStringLiteral("city;name"));
}

TEST_F(DBGridSortGui, QuotedNamesCannotChangeTheStatement)
{
    struct Case {
        TDBDrv drv;
        const char *name;
        const char *quoted;
    };
    // The delimiter depends on the dialect, and a closing delimiter inside the name is doubled:
    // a]b becomes [a]]b]. A name of letters, digits, underscore and dollar stays bare for ddPGSQL.
    const Case cases[] = {
        {ddACCESS, "first name", "[first name]"}, {ddMYSQL, "first name", "`first name`"},
        {ddPGSQL, "first name", "\"first name\""}, {ddPGSQL, "plain_$1", "plain_$1"},
        {ddPGSQL, "say \"hi\"", "\"say \"\"hi\"\"\""}, {ddMYSQL, "a`b", "`a``b`"},
        {ddACCESS, "a]b", "[a]]b]"},
    };
    for (const Case &c : cases) {
        db.conn.SetDBDrv(c.drv);
        EXPECT_EQ(grid->QuoteFieldName(QString::fromLatin1(c.name)), QString::fromLatin1(c.quoted)) << c.name;
    }
    db.conn.SetDBDrv(ddSQLite);

    // Keys start only at names and numbers: a comment in a remembered list
    // is no key.
    TwzDbGridSortItems items;
    grid->ParseSortList(QStringLiteral("2 desc, \"first name\", -- x"), items);
    // An assertion that stops the test, because the lines below index both items. A number fills
    // Index, while a name keeps its quotes in Name.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Index, 2);
    EXPECT_EQ(items[0].SortDirection, sdDescending);
    EXPECT_EQ(items[1].Name, QStringLiteral("\"first name\""));

    // A name with a blank sorts quoted.
    db.query.Close();
    db.conn.SetDbEngine(grwADO);
    db.query.Open();
    clickTitle("first name");
    EXPECT_EQ(grid->SortedFieldNames(), QStringLiteral("\"first name\""));
    // The column holds b, c, a, d for Cole, Abel, Baker, Abel, so ascending order starts with
    // Baker.
    EXPECT_EQ(column("name"), QStringLiteral("Baker,Cole,Abel,Abel"));
}

TEST_F(DBGridSortGui, WhichTitlesSortAndFailingReopens)
{
    grid->SetShowMemo(true);
    struct Case {
        int col;
        bool autoSort;
        bool allowed;
    };
    const int notes = grid->GridColumnOf(grid->ColIndexByName(QStringLiteral("notes")));
    const int name = grid->GridColumnOf(grid->ColIndexByName(QStringLiteral("name")));
    // Column 99 does not exist and must be refused even with automatic sorting on.
    for (const Case &c : {Case{name, true, true}, Case{name, false, false}, Case{notes, true, true},
                          Case{99, true, false}}) {
        grid->SetAutoSort(c.autoSort);
        // Starts as the opposite of the expected answer, so a call that leaves it untouched fails.
        bool allowed = !c.allowed;
        grid->CanSortColumn(c.col, 0, allowed);
        EXPECT_EQ(allowed, c.allowed) << c.col;
    }
    grid->SetAutoSort(true);
    db.conn.SetDBDrv(ddMSSQL);
    bool memo = true;
    grid->CanSortColumn(notes, 0, memo);
    EXPECT_FALSE(memo) << "memos sort only where the server can";
    db.conn.SetDBDrv(ddSQLite);
    grid->SetEnableCornerButton(true);
    bool corner = false;
    // Cell 0, 0 is the corner button, which is allowed once it is enabled.
    grid->CanSortColumn(0, 0, corner);
    EXPECT_TRUE(corner);

    // A reopen that fails enables the controls, tells the owner and raises.
    int closed = 0;
    db.query.AfterClose = [&](TDataSet *) { ++closed; };
    // Called directly while record is false, so the base class runs the statement and SQLite
    // rejects the unknown table.
    EXPECT_ANY_THROW(grid->ReopenKeepingLayout(QStringLiteral("select * from missing_table"), QStringLiteral("1")));
    // The exception must not leave the controls disabled, or the grid would stay frozen. The query
    // itself ends closed.
    EXPECT_FALSE(db.query.ControlsDisabled());
    EXPECT_FALSE(db.query.Active());
    EXPECT_GE(closed, 1);
}
