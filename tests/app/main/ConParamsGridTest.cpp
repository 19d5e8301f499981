// The connection-parameter grids: how rows of a connection's attributes are
// drawn, which editor button, limit, read-only state and masking they get,
// and what their pick lists offer.
#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "platform/rtl/StringList.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/platform/data/DbServers.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/WZTblUtilsDatabaseList.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QDir>
#include <QFile>

using namespace tabulix;
using tabulix::test::TemporaryHome;

namespace {

// A grid showing the attributes, one row each: key name and value.
void fillGrid(TwzStringGrid &grid, const TConnectionAttrs &attrs)
{
    grid.SetColCount(2);
    grid.SetRowCount(attrs.Count());
    // Without fixed rows, row i of the grid is attribute i. The tests rely on this when they pass
    // a row together with the attributes.
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    for (int i = 0; i < attrs.Count(); ++i) {
        grid.SetCells(0, i, ConnectionParameterToName(attrs.GetItem(i)->Parameter()));
        grid.SetCells(1, i, attrs.GetItem(i)->Value());
    }
}

// Finds the row by the key name as fillGrid() wrote it, not by the translated text that is drawn.
// The result is -1 when the connection has no such parameter.
int rowOf(const TwzStringGrid &grid, TConnectionParameter parameter)
{
    for (int row = 0; row < grid.RowCount(); ++row)
        if (grid.Cells(0, row) == ConnectionParameterToName(parameter))
            return row;
    return -1;
}

// Plays the part of the grid when it draws a cell: it starts with the cell's own text and the
// normal colour and lets the handler change them. A result of clWindowText therefore means that
// the handler had no reason to colour the cell.
TCellParams cellParams(TwzStringGrid &grid, int col, int row, const TConnectionAttrs &attrs)
{
    TCellParams params;
    params.Font.Color = clWindowText;
    params.Text = grid.Cells(col, row);
    ConParamsGridGetCellParams(&grid, col, row, attrs, params);
    return params;
}

class ConParamsGui : public tabulix::test::GuiTest {
protected:
    // Declared first, so the environment is redirected before the grid and the attributes are
    // built and restored only after they are gone.
    TemporaryHome home;
    TwzStringGrid grid;
    TConnectionAttrs attrs;

    // Tests call this repeatedly to start over with another connection. A null `database` keeps
    // the value Initialize() gave, while an empty but non-null string would be written. The grid
    // gets a copy of the values, so attributes changed later do not show in it until fillGrid()
    // runs again.
    void make(TDbEngine engine, TDBDrv drv, TDbKind kind, const QString &database = QString())
    {
        attrs.Initialize(engine, drv, kind);
        attrs.SetParamValue(cprName, "test");
        if (!database.isNull())
            attrs.SetParamValue(cprDatabase, database);
        fillGrid(grid, attrs);
    }
};

} // namespace

TEST_F(ConParamsGui, CellsShowDriverBoldMissingFilesRedRequiredKeysMaroon)
{
    const QString existing = home.path("there.sqlite");
    // Opening for writing creates the file, and the temporary object closes it at once. An empty
    // file will do, since only its existence counts here.
    QFile(existing).open(QIODevice::WriteOnly);
    // The cases pair a missing with an existing target for files and for folders. ":memory:" is
    // SQLite's name for a database without a file, so there is nothing to miss.
    struct Case {
        TDbEngine engine;
        TDBDrv drv;
        TDbKind kind;
        QString database;
        bool red;
    } cases[] = {
        {grwFireDAC, ddSQLite, dntFile, home.path("missing.sqlite"), true},
        {grwFireDAC, ddSQLite, dntFile, ":memory:", false},
        {grwFireDAC, ddSQLite, dntFile, existing, false},
        {grwFireDAC, ddFB, dntFile, home.path("missing.fdb"), true},
        {grwFileSystem, ddUnknown, dntFolder, home.path("no-folder"), true},
        {grwFileSystem, ddUnknown, dntFolder, home.path(), false},
    };
    for (const Case &c : cases) {
        make(c.engine, c.drv, c.kind, c.database);
        const int row = rowOf(grid, cprDatabase);
        ASSERT_GE(row, 0);
        EXPECT_EQ(cellParams(grid, 1, row, attrs).Font.Color == clRed, c.red) << c.database.toStdString();
    }
    // A missing file on another server is that server's business.
    make(grwFireDAC, ddFB, dntFile, "/srv/db/missing.fdb");
    // Only the attributes change, not the grid, so the handler must take the server from the
    // attributes. The mixed case of "LocalHost" further down shows that the name is compared
    // without regard to case.
    attrs.SetParamValue(cprServer, "db.example.org");
    EXPECT_NE(cellParams(grid, 1, rowOf(grid, cprDatabase), attrs).Font.Color, clRed);
    attrs.SetParamValue(cprServer, "LocalHost");
    EXPECT_EQ(cellParams(grid, 1, rowOf(grid, cprDatabase), attrs).Font.Color, clRed);

    TClientLibraryLookup lookup;
    // A fixed library name keeps the result independent of what is installed. The lookup is needed
    // only during make(), where the template used further down is built, so the previous one
    // returns right after it.
    lookup.defaultVendorLibName = [](TDBDrv) { return QStringLiteral("libsqlite3.so.0"); };
    const TClientLibraryLookup previous = SetClientLibraryLookup(lookup);
    make(grwFireDAC, ddSQLite, dntFile, existing);
    SetClientLibraryLookup(previous);
    const int type = rowOf(grid, cprDbType);
    ASSERT_GE(type, 0);
    EXPECT_TRUE(cellParams(grid, 0, type, attrs).Font.Style.contains(fsBold));
    EXPECT_TRUE(cellParams(grid, 1, type, attrs).Font.Style.contains(fsBold));
    EXPECT_FALSE(cellParams(grid, 1, rowOf(grid, cprDatabase), attrs).Font.Style.contains(fsBold));
    // Key names are translated; a required key is maroon, its value is not.
    const int name = rowOf(grid, cprName);
    // Only the drawn text is translated. The cell keeps the key name, and rowOf() still finds it.
    EXPECT_EQ(cellParams(grid, 0, name, attrs).Text, "Database alias");
    EXPECT_EQ(cellParams(grid, 0, name, attrs).Font.Color, clMaroon);
    EXPECT_EQ(cellParams(grid, 1, name, attrs).Font.Color, clWindowText);
    EXPECT_EQ(cellParams(grid, 0, rowOf(grid, cprForeignKeys), attrs).Font.Color, clWindowText);
    // An empty vendor library with a template shows where it would be found.
    const int vendor = rowOf(grid, cprVendorLib);
    ASSERT_GE(vendor, 0);
    // Both copies are emptied, because the cell's text comes from the grid and the value from the
    // attributes.
    attrs.SetParamValue(cprVendorLib, "");
    grid.SetCells(1, vendor, "");
    const TConnectionAttr *vendorAttr = attrs.AttrByParam(cprVendorLib);
    ASSERT_FALSE(vendorAttr->ValueTemplate().isEmpty());
    // The template is shown in grey as a hint and is not stored, so the attribute itself stays
    // empty.
    EXPECT_EQ(cellParams(grid, 1, vendor, attrs).Text, "<folder>/libsqlite3.so.0");
    EXPECT_EQ(cellParams(grid, 1, vendor, attrs).Font.Color, clGray);

    // A required value outside its list is red, key and value alike.
    attrs.Add(cprAuthMode, QString(), true, false, "Sideways", QString(), "Normal;SysDBA", false, false);
    // The added attribute has no row until the grid is filled again; it then gets the last one.
    fillGrid(grid, attrs);
    const int invalid = grid.RowCount() - 1;
    const TConnectionAttrsCheckResultInd check = attrs.Check();
    // Makes sure that the invalid value is what Check() reports, so that the red below has the
    // intended cause. "Sideways" is not in "Normal;SysDBA". The key would be maroon as a required
    // one, but red goes first.
    ASSERT_EQ(check.Result, chrInvalidValue) << check.AttrName.toStdString() << " " << check.AttrIndex;
    EXPECT_EQ(cellParams(grid, 0, invalid, attrs).Font.Color, clRed);
    EXPECT_EQ(cellParams(grid, 1, invalid, attrs).Font.Color, clRed);
}

TEST_F(ConParamsGui, EditorButtonsLimitsReadOnlyAndMasking)
{
    // A database that is a file or folder gets the ellipsis button, one on a server gets a list.
    // The port has neither, and nor has an Oracle database as long as no home is set.
    struct Case {
        TDbEngine engine;
        TDBDrv drv;
        TDbKind kind;
        TConnectionParameter parameter;
        TInplaceButtonStyle expected;
    } cases[] = {
        {grwFireDAC, ddSQLite, dntFile, cprDatabase, ibAutoEllipsis},
        {grwFireDAC, ddFB, dntFile, cprDatabase, ibAutoEllipsis},
        {grwFireDAC, ddPGSQL, dntAlias, cprDatabase, ibAuto},
        {grwFireDAC, ddMYSQL, dntAlias, cprDatabase, ibAuto},
        {grwFireDAC, ddMSSQL, dntAlias, cprDatabase, ibAuto},
        {grwFireDAC, ddPGSQL, dntAlias, cprServer, ibAuto},
        {grwFireDAC, ddPGSQL, dntAlias, cprName, ibAuto},
        {grwFireDAC, ddPGSQL, dntAlias, cprVendorLib, ibAutoEllipsis},
        {grwFireDAC, ddPGSQL, dntAlias, cprPort, ibNone},
        {grwFireDAC, ddSQLite, dntFile, cprOpenMode, ibAuto},
        {grwFileSystem, ddUnknown, dntFolder, cprDatabase, ibAutoEllipsis},
        {grwFireDAC, ddORA, dntAlias, cprDatabase, ibNone},
    };
    for (const Case &c : cases) {
        make(c.engine, c.drv, c.kind);
        const int row = rowOf(grid, c.parameter);
        ASSERT_GE(row, 0) << ConnectionParameterToName(c.parameter).toStdString();
        // Starts as ibNone, so any other style must come from the handler.
        TInplaceButtonStyle style = ibNone;
        ConParamsGridGetEditButtonStyle(&grid, row, attrs, style);
        EXPECT_EQ(style, c.expected) << DBDrvToCode(c.drv).toStdString() << " "
                                     << ConnectionParameterToName(c.parameter).toStdString();
    }
    // Oracle offers its aliases once a home is set.
    make(grwFireDAC, ddORA, dntAlias);
    // Setting the path is enough for the button. The folder does not exist in this test, and its
    // content matters only when the list itself is filled.
    attrs.SetParamValue(cprVendorHomePath, home.path("oracle"));
    TInplaceButtonStyle style = ibNone;
    ConParamsGridGetEditButtonStyle(&grid, rowOf(grid, cprDatabase), attrs, style);
    EXPECT_EQ(style, ibAuto);
    // A read-only grid gets no buttons.
    grid.SetReadOnly(true);
    style = ibNone;
    ConParamsGridGetEditButtonStyle(&grid, rowOf(grid, cprServer), attrs, style);
    EXPECT_EQ(style, ibNone);
    // The same grid serves the checks below, so the flag goes back.
    grid.SetReadOnly(false);

    make(grwFireDAC, ddPGSQL, dntAlias);
    int limit = 0;
    // The limit function gets no row and goes by the focused cell, so the focus has to be set
    // before each call.
    grid.FocusCell(1, rowOf(grid, cprName), true);
    ConParamsGridGetEditLimit(&grid, limit, attrs);
    EXPECT_EQ(limit, 128);
    limit = 0;
    grid.FocusCell(1, rowOf(grid, cprServer), true);
    ConParamsGridGetEditLimit(&grid, limit, attrs);
    // The handler leaves the 0 it was given, as the server's name has no limit of its own.
    EXPECT_EQ(limit, 0);

    // Read-only concerns typing only: the unknown format cannot be typed, yet it has a pick list,
    // which the next test reads.
    struct ReadOnlyCase {
        TConnectionParameter parameter;
        bool readOnly;
    } readOnly[] = {{cprDbType, true}, {cprUnknownFormat, true}, {cprServer, false}, {cprPort, false}};
    for (const ReadOnlyCase &c : readOnly) {
        bool flag = false;
        ConParamsGridGetEditReadOnly(&grid, rowOf(grid, c.parameter), attrs, flag);
        EXPECT_EQ(flag, c.readOnly) << ConnectionParameterToName(c.parameter).toStdString();
    }

    attrs.SetParamValue(cprPassword, "secret");
    // The password was set after make(), so the grid is filled again to hold it as well.
    fillGrid(grid, attrs);
    const int password = rowOf(grid, cprPassword);
    bool masked = false;
    ConParamsGridGetEditProtected(&grid, 1, password, attrs, masked);
    EXPECT_TRUE(masked);
    masked = false;
    ConParamsGridGetEditProtected(&grid, 0, password, attrs, masked);
    EXPECT_FALSE(masked) << "only the value is masked";
    ConParamsGridGetEditProtected(&grid, 1, rowOf(grid, cprServer), attrs, masked);
    EXPECT_FALSE(masked);
}

TEST_F(ConParamsGui, PickListsOfferSavedServersNamesFilesAndOracleAliases)
{
    TDBConnectionInfoList saved;
    auto add = [&saved](const char *name, TDBDrv drv, TDbKind kind, TDbEngine engine, const char *server,
                        const char *database) {
        TConnectionAttrs a;
        a.Initialize(engine, drv, kind);
        a.SetParamValue(cprName, name);
        // An empty name leaves the server as Initialize() set it, as suits the file connections
        // below.
        if (*server)
            a.SetParamValue(cprServer, server);
        a.SetParamValue(cprDatabase, database);
        saved.Add(a);
    };
    add("first", ddPGSQL, dntAlias, grwFireDAC, "db1", "sales");
    add("second", ddPGSQL, dntAlias, grwFireDAC, "localhost", "stock");
    add("third", ddMYSQL, dntAlias, grwFireDAC, "db1", "shop");
    add("lite", ddSQLite, dntFile, grwFireDAC, "", "/data/a.sqlite");
    add("lite2", ddSQLite, dntFile, grwFireDAC, "", "/data/b.sqlite");
    add("lite3", ddSQLite, dntFile, grwFireDAC, "", "/data/a.sqlite");

    make(grwFireDAC, ddPGSQL, dntAlias);
    // The leftover entry shows that the function replaces the list and does not append to it.
    QStringList list{"stale"};
    ConParamsGridGetPicklist(&grid, rowOf(grid, cprServer), attrs, list, &saved);
    // The servers of saved PostgreSQL connections come first, then the local names. "localhost" is
    // both and appears once.
    EXPECT_EQ(list, QStringList({"db1", "localhost", "127.0.0.1"}));
    ConParamsGridGetPicklist(&grid, rowOf(grid, cprName), attrs, list, &saved);
    // The names of all saved connections, whatever their driver, with the last one saved first.
    EXPECT_EQ(list, QStringList({"lite3", "lite2", "lite", "third", "second", "first"}));
    ConParamsGridGetPicklist(&grid, rowOf(grid, cprUnknownFormat), attrs, list, &saved);
    EXPECT_EQ(list, QStringList({"BYTEA", "Error"}));

    make(grwFireDAC, ddSQLite, dntFile);
    ConParamsGridGetPicklist(&grid, rowOf(grid, cprDatabase), attrs, list, &saved);
    // Three SQLite connections are saved, but two of them share a path, so two entries remain. The
    // size together with both names leaves the order open.
    EXPECT_EQ(list.size(), 2);
    EXPECT_TRUE(list.contains("/data/a.sqlite"));
    EXPECT_TRUE(list.contains("/data/b.sqlite"));

    // The aliases of the home's tnsnames.ora.
    const QString admin = home.path("oracle/network/admin");
    QDir().mkpath(admin);
    {
        // The block closes the file, and so writes out its content, before the pick list reads it.
        QFile tns(admin + "/tnsnames.ora");
        ASSERT_TRUE(tns.open(QIODevice::WriteOnly));
        // One entry runs over several lines and the other has dots in its name. Only the outermost
        // names are aliases; inner keys such as HOST or SID must not be listed.
        tns.write("ORCL =\n  (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = db)(PORT = 1521))\n"
                  "    (CONNECT_DATA = (SERVICE_NAME = orcl)))\n"
                  "SALES.EXAMPLE.COM = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = s)(PORT = 1521))"
                  "(CONNECT_DATA = (SID = sales)))\n");
    }
    // For Oracle clients TNS_ADMIN names the folder of tnsnames.ora. A value from the developer's
    // machine could lead away from the test's file, so it is removed for the call and put back
    // afterwards.
    const QByteArray tnsAdmin = qgetenv("TNS_ADMIN");
    qunsetenv("TNS_ADMIN");
    make(grwFireDAC, ddORA, dntAlias);
    attrs.SetParamValue(cprVendorHomePath, home.path("oracle"));
    ConParamsGridGetPicklist(&grid, rowOf(grid, cprDatabase), attrs, list, &saved);
    EXPECT_EQ(list, QStringList({"ORCL", "SALES.EXAMPLE.COM"}));
    if (!tnsAdmin.isEmpty())
        qputenv("TNS_ADMIN", tnsAdmin);

    // Nothing for a row without an attribute.
    grid.SetCells(0, 0, "NoSuchKey");
    // The list still holds the two Oracle aliases, so an unknown key must clear it and not just
    // leave it alone.
    ConParamsGridGetPicklist(&grid, 0, attrs, list, &saved);
    EXPECT_TRUE(list.isEmpty());
}

TEST(ConParamsDb, DatabaseListsAreTheServersOwn)
{
    using tabulix::test::DbKind;
    using tabulix::test::DbSession;
    struct Case {
        DbKind kind;
        TDBDrv drv;
        const char *sql;
    } cases[] = {
        {DbKind::PostgreSQL, ddPGSQL, "SELECT datname FROM pg_database ORDER BY 1"},
        {DbKind::MariaDB, ddMYSQL, "SHOW DATABASES"},
    };
    for (const Case &c : cases) {
        QString whyNot;
        std::unique_ptr<DbSession> session = DbSession::Open(c.kind, whyNot);
        if (!session) {
            // A server that cannot be opened fails the test, but the loop goes on so that the
            // other one is still checked.
            ADD_FAILURE() << whyNot.toStdString();
            continue;
        }
        TSQLConnection &conn = session->conn();
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, c.drv, dntAlias);
        attrs.SetParamValue(cprName, "server");
        // Server, port and account come from the open session, so the pick list and the client ask
        // the same server with the same rights. Otherwise the two lists could differ for good
        // reason.
        attrs.SetParamValue(cprServer, conn.HostName);
        attrs.SetParamValue(cprPort, QString::number(conn.Port));
        attrs.SetParamValue(cprUserName, conn.UserName);
        attrs.SetParamValue(cprPassword, conn.Password);
        attrs.SetParamValue(cprDatabase, conn.DatabaseName);
        TwzStringGrid grid;
        fillGrid(grid, attrs);
        QStringList list;
        // No saved connections are passed, so the names have to come from the server itself.
        ConParamsGridGetPicklist(&grid, rowOf(grid, cprDatabase), attrs, list);
        QStringList expected = session->client(c.sql);
        // The client's output contains the column heading as a line of its own: "datname" from
        // PostgreSQL, "Database" from MariaDB.
        expected.removeAll("datname");
        expected.removeAll("Database");
        // Both lists are sorted by the same rule here, because a server's own order depends on its
        // collation.
        list.sort();
        expected.sort();
        EXPECT_EQ(list, expected);
    }
}
