// The data-source panel of the main window: choosing databases of the
// registered list and through the dialog, the dataset kinds, the query
// parameters, opening the data into the grid with its freeze and
// single-record buttons, the remembered user names, and the answers to the
// ADO questions.
#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/ListFrm.h"
#include "app/dialogs/LoginFrm.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataQuestions.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"
#include "platform/data/DataSet.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportHelpers.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportParams.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QWindow>

// QScintilla's header marks its slot sections with the plain word slots, which is a macro only
// while Qt's keywords are switched on. The definition covers this one include and is taken back
// right after it, so the word stays free for ordinary names below.
#define slots Q_SLOTS
#include <Qsci/qscilexerxml.h>
#undef slots

using namespace tabulix;

namespace {

// A main window whose parameter dialog is a recording test operation.
class PanelForm : public TForm1 {
public:
    // Gets one entry for each call, so a test can tell from the size whether the dialog was asked
    // at all.
    QStringList calls;
    // Stands in for the dialog: it fills the list with two fixed parameters and returns true, as
    // if the user had confirmed. The names and types chosen here are what the parameter edit must
    // show later, "MINID(Integer);NAME(String)".
    bool ShowSQLParamsDialog(const QString &SQLText, TwzParamList &Params) override
    {
        calls << QStringLiteral("params ") + SQLText;
        // Without emptying the list first, a second call would append to the parameters that the
        // caller handed in.
        Params.Clear();
        Params.Add(QStringLiteral("MINID"), QString(), QStringLiteral("1"), false, true, ftInteger, QString());
        Params.Add(QStringLiteral("NAME"), QString(), QString(), true, true, ftString, QString());
        return true;
    }
};

// PEOPLE with five columns and four rows in a SQLite file.
QString makePeople(const QString &file)
{
    EXPECT_TRUE(tabulix::test::createSQLiteTable(
        file, "CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), CITY VARCHAR(20), AGE INTEGER, "
              "NOTE VARCHAR(20))"));
    // The rows are written by the sqlite3 command-line client and not through the application's
    // own data access, so the client must be installed. waitForFinished also returns false when
    // the program could not be started.
    QProcess sqlite;
    // Bob's NULL note and Cleo's note with a blank in it are there for the comparisons of grid and
    // clipboard text: an empty last cell must still count as a cell.
    sqlite.start("sqlite3", {file, "INSERT INTO PEOPLE VALUES (1,'Ann','Oslo',31,'first'),(2,'Bob','Rome',45,NULL),"
                                   "(3,'Cleo','Lima',27,'a b'),(4,'Dan','Kyiv',52,'last');"});
    EXPECT_TRUE(sqlite.waitForFinished());
    return file;
}

// The rows as the sqlite3 client lists them ("|" between values).
QStringList sqliteRows(const QString &file, const QString &sql)
{
    QProcess sqlite;
    sqlite.start("sqlite3", {file, sql});
    EXPECT_TRUE(sqlite.waitForFinished());
    // Every line ends in a newline, so a plain split would give an empty string at the end;
    // SkipEmptyParts drops it. A NULL is printed as nothing: Bob's row arrives as
    // "2|Bob|Rome|45|".
    return QString::fromUtf8(sqlite.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Helpers for the panel tests. They take the form as an argument, so each test decides itself when
// its window is built and shown. Several of them use ASSERT macros, which leave only the helper:
// the failure is recorded, but the calling test goes on with its next line.
class DataPanelGui : public tabulix::test::AppGuiTest {
protected:
    // Describes a SQLite file as a connection. The name is what choose() looks for in the combo,
    // and the file path is what DBName() returns once the connection has been taken over by the
    // report.
    static std::unique_ptr<TConnectionAttrs> sqliteAttrs(const QString &name, const QString &file)
    {
        auto attrs = std::make_unique<TConnectionAttrs>();
        attrs->Initialize(grwFireDAC, ddSQLite, dntFile);
        attrs->SetParamValue(cprName, name);
        attrs->SetParamValue(cprDatabase, file);
        return attrs;
    }
    // Describes a folder as a data source. It has no database driver, hence ddUnknown, and the
    // driver label is expected to stay empty for it.
    static std::unique_ptr<TConnectionAttrs> folderAttrs(const QString &name, const QString &folder)
    {
        auto attrs = std::make_unique<TConnectionAttrs>();
        attrs->Initialize(grwFileSystem, ddUnknown, dntFolder);
        attrs->SetParamValue(cprName, name);
        attrs->SetParamValue(cprDatabase, folder);
        return attrs;
    }
    // Chooses a registered database in the combo as the user does.
    static void choose(TForm1 &form, const QString &name)
    {
        // The lookup is exact and case-sensitive and gives -1 for a missing name. UpdateMRUDBList
        // must have run after the database was added, or the combo does not know the name yet.
        const int index = form.DataPanel().Controls().DSCombo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        tabulix::test::chooseFromList(form.DataPanel().Controls().DSCombo, index);
    }
    static void clickButton(TForm1 &form, const char *name)
    {
        // A mouse click sent to a disabled widget is simply lost, and the test would fail much
        // later for no visible reason. Checking the state first names the button at the point
        // where it goes wrong.
        auto *button = tabulix::test::namedPart<TwzSoftButton>(form, name);
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // A folder repository with one template, so that the design pages work.
    void openRepository(TForm1 &form)
    {
        // The template's description is read back below, which shows that the template was really
        // loaded and that the report belongs to this repository.
        form.ChangeDir(tabulix::test::oneTemplateFolder(home, "Panel"), "Reports", "Report files");
        ASSERT_EQ(form.Report()->ReportOptions()->Description(), "Panel");
    }
    void keepPanel(TForm1 &form, const char *name)
    {
        // Pending layout and paint events are worked off first, so that the picture shows the
        // state the test has just set.
        QCoreApplication::processEvents();
        tabulix::test::keepArtefact(tabulix::test::grabImage(tabulix::test::namedPart<QWidget>(form, "DSPanel")), "app",
                                    name);
    }
};

// Takes one window from a SQLite database to a folder and back again. The way back matters as much
// as the way there: whatever the folder switched off or recoloured must be undone by the next
// choice. The label pointers fetched after the first choice are read again after the second.
TEST_F(DataPanelGui, ChoosingDatabasesSetsTheLabelsKindsAndParameters)
{
    const QString people = makePeople(home.path("people.sqlite"));
    QDir().mkpath(home.path("listing"));
    PanelForm form;
    form.resize(900, 600);
    openRepository(form);
    TDBConnectionInfoList *databases = form.DBConnectionInfoList();
    auto peopleAttrs = sqliteAttrs("People", people);
    // The user name is stored in the connection itself, and the panel shows it in brackets as
    // "[reader]".
    peopleAttrs->SetParamValue(cprUserName, "reader");
    databases->Add(*peopleAttrs);
    databases->Add(*folderAttrs("Files", home.path("listing")));
    form.DataPanel().UpdateMRUDBList();
    tabulix::test::showActive(&form);
    form.SetDesignTab(TDesignTab::DataSource);

    choose(form, "People");
    auto *iface = tabulix::test::namedPart<QLabel>(form, "LblInterface");
    auto *driver = tabulix::test::namedPart<QLabel>(form, "LblDriver");
    auto *user = tabulix::test::namedPart<QLabel>(form, "LblUserName");
    EXPECT_EQ(iface->text(), "[FD]");
    EXPECT_EQ(driver->text(), "[" + DBDrvToDisplayName(ddSQLite) + "]");
    EXPECT_EQ(user->text(), "[reader]");
    EXPECT_TRUE(iface->toolTip().contains("Interface: FD")) << iface->toolTip().toStdString();
    EXPECT_TRUE(user->toolTip().contains("User: reader"));
    // The report's connection holds the path of the file, not the registered name "People".
    EXPECT_EQ(form.Report()->DataOptions()->ConnectionAttrs()->DBName(), people);
    EXPECT_TRUE(form.DataPanel().Controls().RBtnQuery->isChecked());
    EXPECT_FALSE(form.DataPanel().Controls().RBtnXml->isEnabled());
    EXPECT_TRUE(tabulix::test::namedPart<QWidget>(form, "OpenDSBtn")->isEnabled());
    EXPECT_TRUE(tabulix::test::namedPart<QWidget>(form, "OpenDSGRWBtn")->isEnabled());

    // Parameters of a query come from the parameters operation.
    form.DSMemo->setText("select * from PEOPLE where ID >= :MINID and NAME <> :NAME");
    // Reset after the query text has been set, so that the flag found after the click can only
    // come from the new parameters.
    form.Report()->SetModified(false);
    clickButton(form, "ParamEditBtn");
    EXPECT_EQ(form.calls.size(), 1);
    EXPECT_EQ(form.DataPanel().Controls().ParamEdit->text(), "MINID(Integer);NAME(String)");
    EXPECT_TRUE(form.Report()->Modified());
    keepPanel(form, "data-panel-query");

    // A statement without rows has no parameters.
    form.DSMemo->setText("delete from PEOPLE");
    // Emptied so that the count of one below belongs to this click.
    prompts.clear();
    clickButton(form, "ParamEditBtn");
    EXPECT_EQ(form.calls.size(), 1) << "the dialog is not shown";
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "The dataset is not a query.");
    EXPECT_EQ(prompts[0].Icon, 0);
    EXPECT_EQ(form.DataPanel().Controls().ParamEdit->text(), "");
    // The two parameters of the earlier query are gone as well: the refused click empties both the
    // edit and the list behind it.
    EXPECT_EQ(form.Report()->DataOptions()->ParamList()->Count(), 0);

    // A file-system source: the listing description, XML only, no
    // parameters.
    form.Report()->DataOptions()->ParamList()->Add("P", QString(), "1", false, true, ftInteger, QString());
    // The editor still held the delete statement. Emptied here, it can only get the listing
    // description from the choice that follows, just as the parameter P added above gives that
    // choice something to remove.
    form.DSMemo->clear();
    choose(form, "Files");
    EXPECT_EQ(iface->text(), "[FileSystem]");
    EXPECT_EQ(driver->text(), "");
    EXPECT_TRUE(form.DataPanel().Controls().RBtnXml->isChecked());
    EXPECT_TRUE(form.DataPanel().Controls().RBtnXml->isEnabled());
    EXPECT_FALSE(form.DataPanel().Controls().RBtnQuery->isEnabled());
    EXPECT_FALSE(form.DataPanel().Controls().RBtnTable->isEnabled());
    // The class of the lexer tells which language the editor colours. The cast gives null for
    // another lexer and also for none, which is why the check after the return to the database can
    // ask for null.
    EXPECT_NE(dynamic_cast<QsciLexerXML *>(form.DSMemo->lexer()), nullptr);
    EXPECT_EQ(form.DSMemo->text(), GetDefaultDatasetText(rdstFileSystem));
    EXPECT_EQ(form.Report()->DataOptions()->ParamList()->Count(), 0);
    EXPECT_EQ(form.Report()->DataOptions()->DatasetType(), rdstXmlDescription);
    EXPECT_FALSE(form.DataPanel().Controls().ParamEdit->isEnabled());
    auto *panel = tabulix::test::namedPart<QWidget>(form, "DSPanel");
    // A disabled parameter edit takes the panel's background colour, so that it does not look like
    // a field to type in. After the return to a database it must have the normal base colour
    // again.
    EXPECT_EQ(form.DataPanel().Controls().ParamEdit->palette().color(QPalette::Base),
              panel->palette().color(QPalette::Window));
    EXPECT_FALSE(tabulix::test::namedPart<QWidget>(form, "OpenDSGRWBtn")->isEnabled());
    keepPanel(form, "data-panel-file-system");

    // Back to a database: Query again, the editor's SQL colours.
    choose(form, "People");
    EXPECT_TRUE(form.DataPanel().Controls().RBtnQuery->isChecked());
    EXPECT_TRUE(form.DataPanel().Controls().RBtnQuery->isEnabled());
    EXPECT_TRUE(form.DataPanel().Controls().RBtnTable->isEnabled());
    EXPECT_FALSE(form.DataPanel().Controls().RBtnXml->isEnabled());
    EXPECT_EQ(dynamic_cast<QsciLexerXML *>(form.DSMemo->lexer()), nullptr);
    EXPECT_TRUE(form.DataPanel().Controls().ParamEdit->isEnabled());
    EXPECT_EQ(form.DataPanel().Controls().ParamEdit->palette().color(QPalette::Base),
              panel->palette().color(QPalette::Base));

    // These steps only set up the picture of the Table kind; no value is checked after them.
    form.DataPanel().Controls().RBtnTable->click();
    form.DataPanel().Controls().CmbTableName->setEditText("PEOPLE");
    keepPanel(form, "data-panel-table");
}

// Starts with First and Last and lets SelectDB bring in People. The new entry must land at index
// 1, giving First, People, Last, so the last entry keeps its place at the end.
TEST_F(DataPanelGui, ADatabaseTheComboDoesNotListIsRegisteredBeforeTheLastEntry)
{
    const QString people = makePeople(home.path("people.sqlite"));
    PanelForm form;
    TDBConnectionInfoList *databases = form.DBConnectionInfoList();
    // The positions and the count of three are checked exactly, so the list must start empty.
    databases->Clear();
    databases->Add(*sqliteAttrs("First", home.path("a.sqlite")));
    databases->Add(*sqliteAttrs("Last", home.path("b.sqlite")));
    form.DataPanel().UpdateMRUDBList();
    form.SetDesignTab(TDesignTab::DataSource);

    auto chosen = sqliteAttrs("People", people);
    // The text for the editor travels in the same attributes as the connection. SelectDB has to
    // move it into the editor and register the database without it; otherwise every later use of
    // the entry would bring this query along.
    chosen->SetParamValue(cprTableNames, "select NAME from PEOPLE");
    form.DataPanel().SelectDB(*chosen);
    ASSERT_EQ(databases->Count(), 3);
    EXPECT_EQ(databases->GetItem(1)->Name(), "People");
    EXPECT_EQ(databases->GetItem(2)->Name(), "Last");
    EXPECT_EQ(databases->GetItem(1)->ConnectionAttrs()->GetParamValue(cprTableNames), "")
        << "the editor's text is no part of the database";
    EXPECT_EQ(form.DataPanel().Controls().DSCombo->Text(), "People");
    EXPECT_EQ(form.DataPanel().Controls().DSCombo->count(), 3);
    EXPECT_EQ(form.DSMemo->text(), "select NAME from PEOPLE");
    EXPECT_TRUE(form.DataPanel().Controls().DSCombo->Modified());

    // Chosen again, it is only selected.
    form.DataPanel().SelectDB(*sqliteAttrs("People", people));
    // The second call passes newly built attributes, so the existing entry is found by what the
    // attributes contain and not by being the same object. The count stays at three.
    EXPECT_EQ(databases->Count(), 3);
}

// An ADO source of the XML kind that has only a file name and no connection string is refused. The
// refusal must leave nothing half chosen: the combo is set back to no entry and the report keeps
// the connection it had.
TEST_F(DataPanelGui, AnXmlFileWithoutConnectionStringCannotBeChosen)
{
    PanelForm form;
    TDBConnectionInfoList *databases = form.DBConnectionInfoList();
    databases->Clear();
    TConnectionAttrs xml;
    xml.Initialize(grwADO, ddXML, dntFile);
    xml.SetParamValue(cprName, "Feed");
    xml.SetParamValue(cprDatabase, home.path("feed.xml"));
    databases->Add(xml);
    form.DataPanel().UpdateMRUDBList();
    form.resize(900, 600);
    openRepository(form);
    tabulix::test::showActive(&form);
    form.SetDesignTab(TDesignTab::DataSource);
    choose(form, "Feed");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Capability not supported for this data type.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_EQ(form.DataPanel().Controls().DSCombo->currentIndex(), -1);
    EXPECT_NE(form.Report()->DataOptions()->ConnectionAttrs()->DBName(), home.path("feed.xml"));
}

// Follows the data from the choice of the database to the closed grid. The order counts, since the
// freeze and single-record buttons are enabled only while the data is open, and clickButton fails
// on a disabled one.
TEST_F(DataPanelGui, TheOpenButtonShowsTheRowsAndTheGridButtonsFollow)
{
    const QString people = makePeople(home.path("people.sqlite"));
    PanelForm form;
    form.resize(900, 600);
    openRepository(form);
    TDBConnectionInfoList *databases = form.DBConnectionInfoList();
    databases->Add(*sqliteAttrs("People", people));
    form.DataPanel().UpdateMRUDBList();
    tabulix::test::showActive(&form);
    form.SetDesignTab(TDesignTab::DataSource);
    choose(form, "People");
    form.DSMemo->setText("select * from PEOPLE order by ID");
    // The query was set by code, so the panel is told of the change by a direct call before the
    // state of the buttons is read.
    form.DataPanel().DSChanged();

    auto *open = tabulix::test::namedPart<TwzSoftButton>(form, "OpenDSBtn");
    auto *fix = tabulix::test::namedPart<TwzSoftButton>(form, "FixBtn");
    auto *single = tabulix::test::namedPart<TwzSoftButton>(form, "SingleRecViewBtn");
    EXPECT_FALSE(fix->isEnabled());
    EXPECT_FALSE(single->isEnabled());
    clickButton(form, "OpenDSBtn");
    // When the data does not open, the message the user would have seen is added to the failure.
    // The list is tested first because it may be empty.
    ASSERT_TRUE(form.DataSheet().IsOpen()) << (prompts.isEmpty() ? "" : prompts[0].Message.toStdString());
    EXPECT_TRUE(open->Down());
    EXPECT_TRUE(fix->isEnabled());
    EXPECT_TRUE(single->isEnabled());

    // The grid shows what the database's own client lists.
    TwzDBGridEx *grid = form.DataSheet().Grid();
    QStringList shown;
    TDataSet *ds = form.DataSheet().DataSet();
    // CellCopyText takes only a column and so reads the current record. Moving the dataset is what
    // moves the grid from row to row here.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QStringList cells;
        for (int c = 0; c < grid->ColumnCount(); ++c)
            cells << grid->CellCopyText(grid->Columns(c));
        // Joined with the separator the sqlite3 client uses. Bob's empty note gives a trailing bar
        // on both sides, so a lost last cell would show up.
        shown << cells.join('|');
    }
    EXPECT_EQ(shown, sqliteRows(people, "select * from PEOPLE order by ID"));
    // The loop ends behind the last record; this makes the first one current again for the steps
    // that follow.
    ds->First();

    // Freezing with five visible columns works up to the third; beyond it
    // the columns are unfrozen. (A frozen column never becomes current in
    // this grid: the first one after them does.)
    ASSERT_EQ(grid->ColumnCount(), 5);
    // Each line gives the current column, the frozen count before the click and the count after
    // it. Columns 0 to 2 freeze everything up to and including themselves, so column 2 with 0
    // frozen gives 3; columns 3 and 4 give 0. The current column is never smaller than the count
    // before, because a frozen column cannot be current.
    const struct {
        int selected;
        int before;
        int after;
    } freezes[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 0}, {4, 0, 0}, {2, 0, 3}, {3, 2, 0}, {1, 0, 2}};
    for (const auto &f : freezes) {
        // The frozen count is set before the column is selected. Done the other way round, a
        // change of the count could push the current column away from the one the line asks for.
        grid->SetFixedColumns(f.before);
        grid->SetSelectedIndex(f.selected);
        clickButton(form, "FixBtn");
        EXPECT_EQ(grid->FixedColumns(), f.after) << "column " << f.selected << " with " << f.before << " frozen";
    }
    // The last case leaves two columns frozen, so the grid is put back before the single-record
    // view is tried.
    grid->SetFixedColumns(0);

    // The single-record view follows its button.
    clickButton(form, "SingleRecViewBtn");
    EXPECT_TRUE(single->Down());
    EXPECT_TRUE(grid->SingleRecordView());
    // Lets the single-record view build and lay itself out before its cells are read and its
    // picture is taken.
    QCoreApplication::processEvents();
    // Cells takes the column first and then the row, so these two lines read the heading row of
    // the two columns.
    EXPECT_EQ(grid->SingleRecordViewGrid()->Cells(0, 0), "Field");
    EXPECT_EQ(grid->SingleRecordViewGrid()->Cells(1, 0), "Value");
    tabulix::test::keepArtefact(tabulix::test::grabImage(tabulix::test::namedPart<QWidget>(form, "TabData")), "app",
                                "data-panel-single-record");
    clickButton(form, "SingleRecViewBtn");
    EXPECT_FALSE(grid->SingleRecordView());

    // Pressed again, the data closes and the buttons follow.
    clickButton(form, "OpenDSBtn");
    EXPECT_FALSE(form.DataSheet().IsOpen());
    EXPECT_FALSE(open->Down());
    EXPECT_FALSE(fix->isEnabled());
    EXPECT_FALSE(single->isEnabled());
}

// A table opened on the Data Source tab, its rows copied out of the grid as
// a user copies them: a drag with the mouse over a rectangle of cells, the
// pointer passing every cell on its way as the window system reports it,
// then Ctrl+C.
TEST_F(DataPanelGui, ADragOverTheGridsCellsCopiesEveryRowAndColumnOfIt)
{
    // Unlike the test before, this one opens the data through the Table kind with a typed table
    // name, so no query text is involved.
    const QString people = makePeople(home.path("people.sqlite"));
    PanelForm form;
    form.resize(900, 600);
    openRepository(form);
    form.DBConnectionInfoList()->Add(*sqliteAttrs("People", people));
    form.DataPanel().UpdateMRUDBList();
    tabulix::test::showActive(&form);
    form.SetDesignTab(TDesignTab::DataSource);
    choose(form, "People");
    tabulix::test::clickIndicator(form.DataPanel().Controls().RBtnTable);
    tabulix::test::typeInto(form.DataPanel().Controls().CmbTableName, "PEOPLE");
    clickButton(form, "OpenDSBtn");
    ASSERT_TRUE(form.DataSheet().IsOpen()) << (prompts.isEmpty() ? "" : prompts[0].Message.toStdString());
    TwzDBGridEx *grid = form.DataSheet().Grid();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->ColumnCount(), 5);
    QCoreApplication::processEvents();

    // Through the window as the window system delivers the pointer: the
    // press, moves over the cells between, the release.
    QWindow *window = form.windowHandle();
    ASSERT_TRUE(window);
    // Turns a cell into a point of the top-level window, because the mouse events are sent to the
    // QWindow and not to the grid. The cell's centre goes from viewport to screen and from there
    // to window coordinates. It is worked out anew at each call and so follows the grid if it has
    // scrolled.
    const auto at = [&](int col, int row) {
        return window->mapFromGlobal(grid->viewport()->mapToGlobal(grid->GetCellRect(col, row).center()));
    };
    // GetCellRect and CellSelection count the indicator column and the title row as cells. These
    // offsets lead to the first data cell: NAME, the data column 1, is first + 1, and the record
    // of Ann is row top.
    const int first = grid->IndicatorOffset();
    const int top = grid->TitleOffset();
    QApplication::clipboard()->clear();
    // NAME to AGE of the first three rows.
    QTest::mousePress(window, Qt::LeftButton, {}, at(first + 1, top));
    // The path goes in steps from NAME in the first row to AGE in the third and touches only five
    // cells. The selection must still be the full rectangle between the pressed cell and the last
    // one.
    for (const QPoint &cell : {QPoint(1, 0), QPoint(2, 0), QPoint(2, 1), QPoint(3, 1), QPoint(3, 2)}) {
        const QPoint from = at(first + cell.x(), top + cell.y());
        // Two moves for each cell, one beside the centre and one on it. That way even the first
        // cell, where the button went down, sees the pointer really change its position.
        QTest::mouseMove(window, from + QPoint(3, 1));
        QTest::mouseMove(window, from);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(first + 3, top + 2));
    // Left, top, right and bottom, with both corners included: three columns by three rows.
    EXPECT_EQ(grid->CellSelection(), (TGridRect{first + 1, top, first + 3, top + 2}));
    tabulix::test::keepArtefact(tabulix::test::grabImage(tabulix::test::namedPart<QWidget>(form, "TabData")), "app",
                                "data-grid-cell-selection");
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    const QStringList rows = sqliteRows(people, "select NAME, CITY, AGE from PEOPLE order by ID limit 3");
    QString expected;
    // Copied cells are separated by tabs and every row ends in a carriage return and line feed,
    // the last one too: "Ann\tOslo\t31\r\n". Replacing the bars works because no value in the
    // table contains one.
    for (const QString &row : rows)
        expected += QString(row).replace('|', '\t') + "\r\n";
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected.toStdString());

    // The whole table: from the last row's last cell up to the first one.
    QApplication::clipboard()->clear();
    QTest::mousePress(window, Qt::LeftButton, {}, at(first + 4, top + 3));
    // Sweeps each row from right to left and the rows from bottom to top, ending on the first
    // cell. The anchor is then the lower right corner, yet the text must come out in the table's
    // normal order.
    for (int row = 3; row >= 0; --row)
        for (int col = 4; col >= 0; --col)
            QTest::mouseMove(window, at(first + col, top + row));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(first, top));
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    expected.clear();
    for (const QString &row : sqliteRows(people, "select * from PEOPLE order by ID"))
        expected += QString(row).replace('|', '\t') + "\r\n";
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected.toStdString());

    // A drag that starts on the current cell: the press that opens its
    // editor starts the selection all the same.
    QTest::mouseClick(window, Qt::LeftButton, {}, at(first, top + 1));
    // Without this pause the next press could be taken for the second half of a double click. The
    // extra 50 ms keep it clear of the limit.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QApplication::clipboard()->clear();
    QTest::mousePress(window, Qt::LeftButton, {}, at(first, top + 1));
    // From ID in the second row to NAME in the third, which makes two columns by two rows and so
    // the text "2\tBob" and "3\tCleo".
    for (const QPoint &cell : {QPoint(0, 1), QPoint(1, 1), QPoint(1, 2)}) {
        const QPoint to = at(first + cell.x(), top + cell.y());
        QTest::mouseMove(window, to + QPoint(2, 1));
        QTest::mouseMove(window, to);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(first + 1, top + 2));
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "2\tBob\r\n3\tCleo\r\n");

    // A click without a drag copies the one value clicked.
    QTest::mouseClick(window, Qt::LeftButton, {}, at(first + 2, top + 1));
    // A single value is copied bare, without the line end that a dragged rectangle gets. The
    // clicked cell is CITY in Bob's row.
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Rome");
}

// Each entry reads "{database}=user", and the newest stands in front. A lookup returns the first
// entry of its database, so the order of the list decides which user is offered.
TEST_F(DataPanelGui, UserNamesAreRememberedPerDatabaseMostRecentFirst)
{
    PanelForm form;
    EXPECT_EQ(form.DataQuestions().FindDBUserName("Sales"), "");
    form.DataQuestions().AddDBUserName("Sales", "ann");
    // Adding the same pair again must not make a second entry.
    form.DataQuestions().AddDBUserName("Sales", "ann");
    EXPECT_EQ(form.DataQuestions().DBUserNames(), QStringList({"{Sales}=ann"}));
    form.DataQuestions().AddDBUserName("Stock", "bob");
    form.DataQuestions().AddDBUserName("Sales", "cleo");
    EXPECT_EQ(form.DataQuestions().DBUserNames(), QStringList({"{Sales}=cleo", "{Stock}=bob", "{Sales}=ann"}));
    EXPECT_EQ(form.DataQuestions().FindDBUserName("sales"), "cleo") << "database names compare in upper case";
    // Matches "{Sales}=ann" at the end of the list. The entry moves to the front with its first
    // spelling, so the list still has three entries and FindDBUserName would now give ann for
    // Sales.
    form.DataQuestions().AddDBUserName("SALES", "ANN");
    EXPECT_EQ(form.DataQuestions().DBUserNames(), QStringList({"{Sales}=ann", "{Sales}=cleo", "{Stock}=bob"}))
        << "an entry found without regard to case moves to the front";
    EXPECT_EQ(form.DataQuestions().FindDBUserName("Stock"), "bob");
}

// --- the ADO questions --------------------------------------------------------------------

class AdoAnswersGui : public tabulix::test::AppGuiTest {
protected:
    // The ODBC drivers of the Debian packages, in the home's odbcinst.ini.
    void SetUp() override
    {
        AppGuiTest::SetUp();
        // The file object is local, so it is flushed and closed when SetUp returns, before a test
        // starts the odbcinst tool that lists these drivers.
        QFile ini(home.path("odbcinst.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\n\n"
                  "[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver\nDriver=psqlodbcw.so\n");
    }
    // Asks the odbcinst tool for the installed drivers, which gives the tests a list made without
    // the application's own code.
    QStringList odbcinstDrivers()
    {
        QProcess odbcinst;
        odbcinst.start("odbcinst", {"-q", "-d"});
        EXPECT_TRUE(odbcinst.waitForFinished());
        QStringList drivers;
        // The tool prints each name in brackets. mid(1) removes the opening one and chopped(1) the
        // closing one: "[SQLite3]" becomes "SQLite3]" and then "SQLite3".
        for (QString line : QString::fromUtf8(odbcinst.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            drivers << line.trimmed().mid(1).chopped(1);
        return drivers;
    }
};

TEST_F(AdoAnswersGui, TheDriverListNeedsAChosenLine)
{
    const QStringList drivers = odbcinstDrivers();
    ASSERT_EQ(drivers, QStringList({"SQLite3", "PostgreSQL Unicode"}));
    // The ODBC drivers come first and the Jet ones after them. Both prefixes are padded to seven
    // characters, so the names line up in the list.
    const QStringList lines = MainDataQuestions::ADODriverLines(drivers, {"Text"});
    EXPECT_EQ(lines, QStringList({"ODBC:  SQLite3", "ODBC:  PostgreSQL Unicode", "Jet:   Text"}));
    PanelForm form;
    // While this object lives, the named question opens its real dialog; other prompts are still
    // recorded in the list.
    TScopedPromptHandler running(tabulix::test::lettingRun({"ADODriver"}, prompts));

    QStringList shown;
    // The action has to be registered before the question is asked, because that call returns only
    // after the dialog is closed, and it is this action that closes it.
    tabulix::test::whenShown<TListFrm>([&](TListFrm *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Database drivers");
        EXPECT_EQ(dialog->Label1->text(), "Select a driver:");
        EXPECT_FALSE(dialog->ToolBar->isVisible());
        shown = dialog->Lines();
        EXPECT_FALSE(dialog->OkBtn->isEnabled());
        // Forces the layout of the items now, so that the rectangle of the second line is valid
        // for the click.
        dialog->ListBox1->doItemsLayout();
        const QRect second = dialog->ListBox1->visualItemRect(dialog->ListBox1->item(1));
        QTest::mouseClick(dialog->ListBox1->viewport(), Qt::LeftButton, {}, second.center());
        tabulix::test::keepArtefact(tabulix::test::grabImage(dialog), "app", "ado-driver-list");
        EXPECT_TRUE(dialog->OkBtn->isEnabled());
        // If the button stayed disabled, a click on it would do nothing and the test would hang in
        // the open dialog. Rejecting it lets the test end with the failure recorded above.
        if (dialog->OkBtn->isEnabled())
            QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        else
            dialog->reject();
    });
    QString selected;
    // Starts with the opposite of the expected answer, so that a value never written would be
    // noticed.
    bool jet = true;
    // The 2 is the number of ODBC lines at the head of the list and -1 means that no line is
    // preselected. The chosen line has index 1, below 2, and so is an ODBC driver; index 2 in the
    // next question is the first Jet one.
    EXPECT_TRUE(form.DataQuestions().ChooseADODriver(lines, 2, -1, selected, jet));
    EXPECT_EQ(shown, lines);
    EXPECT_EQ(selected, "ODBC:  PostgreSQL Unicode");
    EXPECT_FALSE(jet);

    // An index preselects its line; a line after the ODBC drivers is Jet's.
    tabulix::test::whenShown<TListFrm>([&](TListFrm *dialog) {
        EXPECT_EQ(dialog->ListBox1->currentRow(), 2);
        EXPECT_TRUE(dialog->OkBtn->isEnabled());
        dialog->OkBtn->click();
    });
    EXPECT_TRUE(form.DataQuestions().ChooseADODriver(lines, 2, 2, selected, jet));
    EXPECT_EQ(selected, "Jet:   Text");
    EXPECT_TRUE(jet);

    // Cancel cancels the whole question.
    tabulix::test::whenShown<TListFrm>([&](TListFrm *dialog) { QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton); });
    bool cancelled = false;
    form.DataQuestions().GetUserADODriver(nullptr, -1, selected, jet, cancelled);
    EXPECT_TRUE(cancelled);
}

// Asks the same question three times: without an error, with one, and with an error that no other
// connection string could cure. The text variable is carried through, so each step also shows what
// the one before left in it.
TEST_F(AdoAnswersGui, TheConnectionStringQuestionShowsTheError)
{
    PanelForm form;
    TScopedPromptHandler running(tabulix::test::lettingRun({"ADOConnectionString"}, prompts));

    tabulix::test::whenShown<TEnterFrm>([&](TEnterFrm *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Connection string");
        EXPECT_EQ(dialog->Label1->text(), "Connection string:");
        // Measured against a freshly built dialog, so the check holds for whatever size the form
        // has by default.
        EXPECT_EQ(dialog->width(), TEnterFrm().width() * 2);
        EXPECT_EQ(dialog->Edit1->width(), dialog->width() - 16);
        // The midpoint between the left edge of OK and the right edge of Cancel. QRect::right()
        // gives the last pixel inside the rectangle, hence the + 1; the tolerance of one pixel
        // below allows for the integer division.
        const int middle = (dialog->OkBtn->x() + dialog->CancelBtn->geometry().right() + 1) / 2;
        EXPECT_NEAR(middle, dialog->width() / 2, 1);
        EXPECT_EQ(dialog->findChild<QLabel *>("ErrorLabel"), nullptr);
        tabulix::test::keepArtefact(tabulix::test::grabImage(dialog), "app", "ado-connection-string");
        dialog->Edit1->setText("DSN=Sales");
        dialog->OkBtn->click();
    });
    QString text = "DSN=Old";
    bool cancelled = true;
    form.DataQuestions().GetUserADOConnectionString(nullptr, QString(), text, cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(text, "DSN=Sales");

    const QString error = "[unixODBC][Driver Manager]Data source name not found";
    int plainHeight = 0;
    tabulix::test::whenShown<TEnterFrm>([&](TEnterFrm *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Error");
        EXPECT_EQ(dialog->Label1->text(), "Please check the connection string:");
        auto *label = dialog->findChild<QLabel *>("ErrorLabel");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Database opening error.\n\n" + error);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        EXPECT_GT(dialog->Label1->y(), label->geometry().bottom());
        EXPECT_EQ(dialog->Edit1->text(), "DSN=Sales");
        plainHeight = TEnterFrm().height();
        // The dialog must grow by more than the label's own height, otherwise the label would take
        // its room from the controls below it.
        EXPECT_GT(dialog->height(), plainHeight + label->height());
        const QImage shot = tabulix::test::grabImage(dialog);
        tabulix::test::keepArtefact(shot, "app", "ado-connection-string-error");
        // The palette check only tells which colour was set; this one finds it in the picture and
        // so shows that the text was really painted.
        EXPECT_GT(tabulix::test::countPixels(shot, label->geometry(), qRgb(128, 0, 0)), 8) << "maroon text";
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    form.DataQuestions().GetUserADOConnectionString(nullptr, error, text, cancelled);
    EXPECT_TRUE(cancelled);
    // Cancel leaves the caller's text as it was.
    EXPECT_EQ(text, "DSN=Sales");
    EXPECT_TRUE(prompts.isEmpty());

    // A driver of the other bitness: the message, and no question.
    form.DataQuestions().GetUserADOConnectionString(
        nullptr, "[Driver Manager] The specified DSN contains an architecture mismatch", text, cancelled);
    // The answer counts as cancelled although no question was shown, so the caller does not try
    // again with the same string. The empty Dialog name below marks the prompt as a plain message.
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Dialog, "");
    EXPECT_EQ(prompts[0].Message, "Database opening error.\n\n[Driver Manager] The specified DSN contains an "
                                  "architecture mismatch\n\nConsider using Tabulix 64-bit.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
}

// --- logins ---------------------------------------------------------------------------------

// A main window whose login dialog is a recording test operation.
class LoginForm : public TForm1 {
public:
    // Holds the values as they were offered, one entry for each time the login was asked.
    QList<TLoginValues> asked;
    // The answers still to give, used up from the front. Once the list is empty the login is
    // cancelled, which also ends the repeated asking after a refused password.
    QStringList users;
    QString password;
    bool ShowLogin(TLoginValues &Values) override
    {
        // Stored before the answer is written into the same object; otherwise the test would see
        // its own reply and not the user name that was offered.
        asked << Values;
        if (users.isEmpty())
            return false;
        Values.UserName = users.takeFirst();
        Values.Password = password;
        return true;
    }
};

class DataPanelDb : public tabulix::test::AppGuiTest {};

TEST_F(DataPanelDb, LoginsOfferTheUserRememberedForTheDatabase)
{
    TABULIX_REQUIRE_SERVICE(s, tabulix::test::Service::PostgreSQL);
    LoginForm form;
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddPGSQL, dntAlias);
    attrs.SetParamValue(cprName, "Sales on the server");
    attrs.SetParamValue(cprServer, s.host);
    attrs.SetParamValue(cprPort, QString::number(s.port));
    attrs.SetParamValue(cprDatabase, s.database);
    attrs.SetParamValue(cprUserName, s.user);
    TDBConnectionInfoList *databases = form.DBConnectionInfoList();
    databases->Add(attrs);
    // The entry was added at the end, so it has the last index.
    const int index = databases->Count() - 1;

    // Logging in as the stored user, twice.
    for (int round = 0; round < 2; ++round) {
        // Exactly one answer is queued. A refused login would be asked again and cancelled, which
        // would show as a second entry in asked.
        form.users = {s.user};
        form.password = s.password;
        QString error;
        const QStringList tables = form.GetTableListByDBIndex(index, error);
        EXPECT_EQ(error, "") << round;
        ASSERT_EQ(form.asked.size(), 1) << round;
        EXPECT_EQ(form.asked[0].Database, "Sales on the server");
        EXPECT_EQ(form.asked[0].UserName, s.user);
        form.asked.clear();
        TForm1::CloseRegisteredConnection(databases, index);
        // Forgetting the session's password asks again.
        databases->GetItem(index)->ConnectionAttrs()->SetParamValue(cprPassword, QString());
        // The password can be kept in the connection's parameters and in TempPassword, so both are
        // emptied. The second round expects to be asked exactly once again.
        databases->GetItem(index)->TempPassword.clear();
    }
    // Two logins of the same user leave one entry. It is filed under the database's own name,
    // while the dialog showed the registered name "Sales on the server".
    EXPECT_EQ(form.DataQuestions().DBUserNames(), QStringList({"{" + s.database + "}=" + s.user}));

    // Another user goes in front and is offered next time, even where the
    // database names its own user.
    form.users = {"nobody_here"};
    form.password = "wrong";
    QString error;
    form.GetTableListByDBIndex(index, error);
    EXPECT_EQ(form.DataQuestions().DBUserNames(),
              QStringList({"{" + s.database + "}=nobody_here", "{" + s.database + "}=" + s.user}));
    EXPECT_EQ(form.DataQuestions().FindDBUserName(s.database), "nobody_here");
    // The first request is answered with nobody_here and a wrong password; the second finds no
    // answer left and cancels. It already offers nobody_here, so the name is remembered even
    // though the server refused it.
    ASSERT_GE(form.asked.size(), 2) << "the refused login is asked again";
    EXPECT_EQ(form.asked[1].UserName, "nobody_here");
}

} // namespace
