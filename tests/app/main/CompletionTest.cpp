// Completion in the SQL editor of the main window over a SQLite database:
// table names after FROM, nothing after SELECT, the system macros after a
// colon, the columns of an alias's table with their types, quoting of the
// accepted names, the popup's reset on closing, the table-name cache and the
// table-name switch.
#include "app/main/MainCompletion.h"
#include "app/main/MainDataPanel.h"
#include "app/main/Unit1.h"
#include "app/main/editors/CompletionPopup.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/OdbcTestSupport.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

using namespace tabulix;

namespace {

// Exercises SQL completion in a real main window, from the key stroke over the popup's timer to
// the text left in the editor. SetUp builds a SQLite database and a report folder, opens the
// window and chooses the database, so each test starts with a connection ready for use. Tests
// usually call type() and then fire(), which makes the trigger's timer run out, and only then look
// at the popup. The order matters, since fire() expects the typing to have started that timer.
// Further helpers switch to other kinds of database and check their tables and columns in one go.
class CompletionGui : public tabulix::test::AppGuiTest {
protected:
    void SetUp() override
    {
        AppGuiTest::SetUp();
        // The names cover both cases of quoting: "order items" and "Order Date" contain a blank
        // and need quotes, the others do not. "order items" and "orders" also share a beginning,
        // which the test of the narrowed list relies on.
        const QString file = home.path("shop.sqlite");
        for (const char *table : {"CREATE TABLE orders (id INTEGER PRIMARY KEY, \"Order Date\" DATE, note VARCHAR(40))",
                                  "CREATE TABLE \"order items\" (order_id INTEGER, qty INTEGER)",
                                  "CREATE TABLE customers (id INTEGER, name VARCHAR(20))"})
            ASSERT_TRUE(tabulix::test::createSQLiteTable(file, table)) << table;
        const QString folder = home.path("reports");
        QDir().mkpath(folder);
        {
            // The block ends the report's life before the form opens the folder with the saved
            // file.
            TWZReport report;
            report.ReportOptions()->SetDescription("Orders");
            report.SaveToFile(folder + "/orders.dtt");
        }
        form = std::make_unique<TForm1>();
        form->resize(900, 600);
        form->ChangeDir(folder, "Reports", "Report files");
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs.SetParamValue(cprName, "Shop");
        attrs.SetParamValue(cprDatabase, file);
        form->DBConnectionInfoList()->Add(attrs);
        // The combo box is filled from the list of connections, so it must be refreshed after the
        // Add() before "Shop" can be found in it.
        form->DataPanel().UpdateMRUDBList();
        form->show();
        form->SetDesignTab(TDesignTab::DataSource);
        const int index = form->DataPanel().Controls().DSCombo->findText("Shop");
        ASSERT_GE(index, 0);
        tabulix::test::chooseFromList(form->DataPanel().Controls().DSCombo, index);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        popup = form->Completion().SynCompletionProposal();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an ASSERT ended SetUp early, and popup is still null
        // then. It is cancelled before the form goes, because the pointer came from the form and
        // must not be used afterwards.
        if (popup)
            popup->Cancel();
        form.reset();
    }
    // Types the text at the end of the editor's text as the user does.
    void type(const QString &before, const QString &typed)
    {
        TSQLEdit *memo = form->DSMemo;
        memo->setText(before);
        memo->setFocus();
        // The cursor goes behind the last line, so text of several lines works too. The column is
        // a count of UTF-8 bytes, not of characters.
        const int last = memo->lines() - 1;
        memo->setCursorPosition(last, memo->text(last).toUtf8().size());
        QTest::keyClicks(memo, typed);
    }
    // The trigger's timer, fired at once.
    void fire()
    {
        // An inactive timer means that the typing triggered nothing, which is a failure even in
        // tests that expect no popup. The ASSERT leaves only this helper, and the calling test
        // goes on.
        QTimer *timer = popup->Timer();
        ASSERT_TRUE(timer->isActive());
        // An interval of 0 spares the test the real delay. The usual interval is put back once the
        // timer has stopped, so the next key stroke meets the normal setting.
        timer->setInterval(0);
        timer->start();
        ASSERT_TRUE(QTest::qWaitFor([timer] { return !timer->isActive(); }));
        timer->setInterval(TSQLCompletionProposal::TriggerInterval);
        QCoreApplication::processEvents();
    }
    // Registers a database and chooses it for the SQL editor.
    void registerAndChoose(const TConnectionAttrs &attrs)
    {
        // The name in attrs must differ from those already registered, as findText() returns the
        // first entry that matches.
        form->DBConnectionInfoList()->Add(attrs);
        form->DataPanel().UpdateMRUDBList();
        const int index = form->DataPanel().Controls().DSCombo->findText(attrs.Name());
        ASSERT_GE(index, 0);
        tabulix::test::chooseFromList(form->DataPanel().Controls().DSCombo, index);
    }
    // The names proposed for "select * from " and for the alias of `table`.
    void expectTablesAndColumns(const QString &table, const QStringList &tables, const QStringList &columns)
    {
        // The shown tables are sorted before the comparison, so `tables` must be passed in sorted
        // order. `columns` is compared as it stands and must follow the order in the table.
        type("", "select * from ");
        fire();
        ASSERT_TRUE(popup->IsOpen());
        QStringList shown = shownInserts();
        shown.sort();
        EXPECT_EQ(shown, tables);
        popup->Cancel();

        type("select t", ".");
        form->DSMemo->append(" from " + table + " t");
        // Back to just behind the dot: "select t." is 9 characters long. The rest of the statement
        // was appended after the dot was typed, so that the dot remains the last key stroke.
        form->DSMemo->setCursorPosition(0, 9);
        fire();
        ASSERT_TRUE(popup->IsOpen());
        EXPECT_EQ(popup->Tag, 2);
        EXPECT_EQ(popup->InsertList, columns);
        popup->Cancel();
    }
    // Shown() holds indices into InsertList, so this gives the names in the order of the rows on
    // show, without those the typed text has filtered out.
    QStringList shownInserts() const
    {
        QStringList names;
        for (int i : popup->Shown())
            names << popup->InsertList.at(i);
        return names;
    }
    std::unique_ptr<TForm1> form;
    // Borrowed from the form and valid only as long as the form lives.
    TSQLCompletionProposal *popup = nullptr;
};

TEST_F(CompletionGui, TablesAfterFromInBoldAndNothingAfterSelect)
{
    type("", "select * from ");
    fire();
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->Tag, 1);
    QStringList tables = shownInserts();
    tables.sort();
    EXPECT_EQ(tables, QStringList({"customers", "order items", "orders"}));
    // The whole item stands between the markers that switch bold on and off, so no part of a
    // table's row is in plain type.
    for (const QString &item : popup->ItemList)
        EXPECT_TRUE(item.startsWith("\\style{+B}") && item.endsWith("\\style{-B}")) << item.toStdString();
    // Three rows, each the font's height plus 2, and 4 pixels more for the whole. A font 15 pixels
    // high would give 3 * 17 + 4 = 55.
    EXPECT_EQ(popup->height(), 3 * (QFontMetrics(popup->TitleFont).height() + 2) + 4);
    EXPECT_EQ(popup->width(), 260);
    tabulix::test::keepArtefact(tabulix::test::grabImage(popup), "app", "completion-tables");

    // Typing limits the list; accepting a name that needs quotes inserts them.
    QTest::keyClicks(form->DSMemo, "order ");
    popup->Cancel();
    type("select * from ", "ord");
    popup->Execute();
    ASSERT_TRUE(popup->IsOpen());
    // "ord" keeps "order items" and "orders" and drops "customers".
    EXPECT_EQ(shownInserts().size(), 2);
    // The position in shownInserts() is already a row on show, so it can go to SetCurrent() as it
    // is.
    const int items = int(shownInserts().indexOf("order items"));
    ASSERT_GE(items, 0);
    popup->SetCurrent(items);
    // The key goes to the editor, which has the focus while the popup is open. It must accept the
    // proposal and not break the line, as the comparison of the text below confirms.
    QTest::keyClick(form->DSMemo, Qt::Key_Return);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(form->DSMemo->text(), "select * from \"order items\"");
    // Closing put the popup back at rest.
    EXPECT_EQ(popup->PopupWidth, 260);
    EXPECT_EQ(popup->EndOfTokenChr, TSQLCompletionProposal::DefaultEndOfTokenChr());
    EXPECT_EQ(popup->EndOfTokenChr.size(), 26);

    type("", "select ");
    // The blank after "select" does start the timer, as fire() demands; the decision to offer
    // nothing falls when it runs out.
    fire();
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(CompletionGui, ColonProposesTheSystemMacrosAndDoubleColonNothingOnSQLite)
{
    type("select * from orders where id =", ":");
    fire();

    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->InsertList, QStringList({"<<SYSTEM_DATE>>", "<<SYSTEM_DATETIME>>", "<<SYSTEM_TIME>>",
                                              "<<SYSTEM_YEAR>>", "<<SYSTEM_MONTH>>", "<<SYSTEM_DAY>>"}));
    EXPECT_FALSE(popup->EndOfTokenChr.contains("<>"));
    popup->Cancel();
    // The second colon must keep the macros of the single colon from appearing, and SQLite has no
    // list of types to offer in their place.
    type("select id", "::");
    fire();
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(CompletionGui, AliasDotProposesTheColumnsWithTheirTypes)
{
    // When the dot is typed, the statement has no FROM yet. The table is added before the timer
    // fires, so the alias has to be resolved from the text as it is then, including what follows
    // the cursor.
    type("select o", ".");
    form->DSMemo->append(" from orders o");
    form->DSMemo->setCursorPosition(0, 9);
    fire();
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->Tag, 2);
    // The names are listed without quotes here; these are added only when a proposal is accepted.
    EXPECT_EQ(popup->InsertList, QStringList({"id", "Order Date", "note"}));
    ASSERT_EQ(popup->ItemList.size(), 3);
    const QStringList note = TSQLCompletionProposal::PlainColumns(popup->ItemList.at(2));
    ASSERT_EQ(note.size(), 2);
    EXPECT_EQ(note.at(0), "note");
    // Only the length is checked, which leaves open the word used for the type.
    EXPECT_TRUE(note.at(1).endsWith("(40)")) << note.at(1).toStdString();
    ASSERT_EQ(popup->Columns.size(), 1);
    EXPECT_TRUE(popup->Columns.at(0).Bold);
    tabulix::test::keepArtefact(tabulix::test::grabImage(popup), "app", "completion-columns");
    // Nothing is typed after the dot, so no row is filtered out and row 1 is "Order Date".
    popup->SetCurrent(1);
    popup->Accept();
    // The name goes in at the cursor, in the middle of the line, and what follows stays as it was.
    EXPECT_EQ(form->DSMemo->text(), "select o.\"Order Date\" from orders o");
}

TEST_F(CompletionGui, NothingInsideACommentOrForADotAfterABlank)
{
    // Each case has its own reason for silence. The first two would offer tables or columns if
    // they did not stand in a comment, the second of which is never closed. In the third the alias
    // exists, but a blank and not the alias precedes the dot.
    const struct {
        const char *before;
        const char *typed;
    } cases[] = {{"-- select * from", " "}, {"/* from orders o where o", "."}, {"select * from orders o where ", "."}};
    for (const auto &c : cases) {
        type(c.before, c.typed);
        fire();
        EXPECT_FALSE(popup->IsOpen()) << c.before;
    }
}

TEST_F(CompletionGui, CacheIsReadAgainAfterAnotherDatabaseAndHonoursTheTableSwitch)
{
    type("", "select * from ");
    fire();
    ASSERT_TRUE(popup->IsOpen());
    popup->Cancel();
    EXPECT_FALSE(form->Completion().TableNameCacheDirty());
    // The table is created without the form's help, so nothing tells the cache that it is out of
    // date.
    ASSERT_TRUE(tabulix::test::createSQLiteTable(home.path("shop.sqlite"), "CREATE TABLE invoices (id INTEGER)"));
    // The cache stands until a database is chosen again.
    type("", "select * from ");
    fire();
    EXPECT_FALSE(form->Completion().TableNameCache().contains("invoices"));
    popup->Cancel();
    // Choosing the same database again is enough. The choice only marks the cache as dirty, and
    // the names are read at the next completion.
    const int index = form->DataPanel().Controls().DSCombo->findText("Shop");
    tabulix::test::chooseFromList(form->DataPanel().Controls().DSCombo, index);
    EXPECT_TRUE(form->Completion().TableNameCacheDirty());
    type("", "select * from ");
    fire();
    EXPECT_TRUE(form->Completion().TableNameCache().contains("invoices"));
    popup->Cancel();

    // With the switch off the blank still starts the timer, but no table names are offered
    // although the cache holds them.
    form->DSMemo->SetTNamesCompletion(false);
    type("", "select * from ");
    fire();
    EXPECT_FALSE(popup->IsOpen());
}

// Choosing in the report list a report of another database: completion
// offers that database's tables, not those read for the report before.
TEST_F(CompletionGui, ChoosingAReportOfAnotherDatabaseOffersItsTables)
{
    // The second database has no table name in common with the first, so a list left over from the
    // other report cannot pass.
    const QString crm = home.path("crm.sqlite");
    ASSERT_TRUE(tabulix::test::createSQLiteTable(crm, "CREATE TABLE contacts (id INTEGER, name VARCHAR(20))"));
    const QString folder = home.path("reports");
    const struct {
        const char *file, *name;
        QString database;
    } reports[] = {{"a_shop.dtt", "Shop", home.path("shop.sqlite")}, {"b_crm.dtt", "Crm", crm}};
    for (const auto &r : reports) {
        TWZReport report;
        report.DataOptions()->SetDataSourceType(rdstDB);
        report.DataOptions()->SetDatasetType(rdstQuery);
        // The query needs no table, so the same text suits both databases.
        report.DataOptions()->SetDatasetText("select 1");
        TConnectionAttrs *attrs = report.DataOptions()->ConnectionAttrs();
        attrs->Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs->SetParamValue(cprName, r.name);
        attrs->SetParamValue(cprDatabase, r.database);
        report.SaveToFile(folder + "/" + r.file);
    }
    form->Grid->setFocus();
    // The reports were written after the form had read the folder, so the list has to be read
    // again before their rows can be found.
    QTest::keyClick(form.get(), Qt::Key_F5);
    const auto clickReport = [&](const QString &file) {
        // The search starts at row 1, below the header, and compares only the beginning, so
        // "a_shop" finds its file with or without the extension.
        for (int row = 1; row < form->Grid->RowCount(); ++row)
            if (form->Grid->Cells(1, row).startsWith(file)) {
                QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {}, form->Grid->CellRect(1, row).center());
                QCoreApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no row for " << file.toStdString();
    };
    const auto offered = [&] {
        form->SetDesignTab(TDesignTab::DataSource);
        type("", "select * from ");
        fire();
        // A closed popup counts as an empty list. Names still held from an earlier completion can
        // then not be taken for an offer.
        QStringList tables = popup->IsOpen() ? shownInserts() : QStringList();
        popup->Cancel();
        tables.sort();
        return tables;
    };
    clickReport("a_shop");
    EXPECT_EQ(offered(), QStringList({"customers", "order items", "orders"}));
    clickReport("b_crm");
    EXPECT_EQ(offered(), QStringList({"contacts"}));
    // Going back to the first report shows that the tables follow the choice each time, not only
    // at the first change.
    clickReport("a_shop");
    EXPECT_EQ(offered(), QStringList({"customers", "order items", "orders"}));
}

// An ADO description reads its tables and columns through the ODBC
// connection it opened. The driver is named by its library, since the
// driver manager keeps the first configuration folder it read.
TEST_F(CompletionGui, AdoThroughAnOdbcDriverProposesTablesAndColumns)
{
    const QString driver = QString::fromLatin1(tabulix::test::kSqliteDriverLib);
    ASSERT_TRUE(QFileInfo::exists(driver)) << "libsqliteodbc missing";
    TConnectionAttrs attrs;
    attrs.SetParamValue(cprName, "ShopOdbc");
    attrs.SetParamValue(cprDbEngine, DbEngineToName(grwADO));
    // The database value is a whole ODBC connection string here, not a file name, and the kind set
    // below says so. The type still names SQLite as the system behind the driver.
    attrs.SetParamValue(cprDatabase, "DRIVER=" + driver + ";Database=" + home.path("shop.sqlite"));
    attrs.SetParamValue(cprDbKind, DbKindToName(dntConString));
    attrs.SetParamValue(cprDbType, DBDrvToCode(ddSQLite));
    registerAndChoose(attrs);
    expectTablesAndColumns("orders", {"customers", "order items", "orders"}, {"id", "Order Date", "note"});
}

// A folder of table files lists the files, and a file named in the
// statement gives its columns.
TEST_F(CompletionGui, FolderOfTableFilesProposesTheFilesAndTheirColumns)
{
    const QString folder = home.path("tables");
    QDir().mkpath(folder);
    QFile cities(folder + "/cities.csv");
    ASSERT_TRUE(cities.open(QIODevice::WriteOnly));
    // The first line supplies the column names expected below. The file is closed before the
    // connection is used, so that the text has left the buffer.
    cities.write("code,city\n1,Oslo\n2,Lima\n");
    cities.close();
    // A file that is no table, to show that the list is filtered and not simply the content of the
    // folder.
    QFile notATable(folder + "/readme.md");
    ASSERT_TRUE(notATable.open(QIODevice::WriteOnly));
    notATable.close();
    TConnectionAttrs attrs;
    attrs.Initialize(grwBDE, ddBdeStd, dntFolder);
    attrs.SetParamValue(cprName, "Tables");
    attrs.SetParamValue(cprDatabase, folder);
    registerAndChoose(attrs);
    expectTablesAndColumns("cities.csv", {"cities.csv"}, {"code", "city"});
}

} // namespace
