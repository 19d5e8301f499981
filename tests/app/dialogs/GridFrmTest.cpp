// The lists of registered databases and repositories, the property sheet
// and the comparison of connection parameters.

#include "app/dialogs/GridFrm.h"
#include "app/dialogs/EnterFrm.h"
#include "app/services/myutils.h"
#include "platform/graphics/Canvas.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzreport/engine/wzReportParams.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Exercises TGridFrm in its different roles: the lists of databases and repositories, the property
// sheet for viewing and for editing, and the comparison of parameters. The fixture owns the two
// lists and hands them over by pointer in context(), whose callbacks note what the form asks of
// the program. One prompt handler either answers a dialog by its name or lets the real window run.
// Grid rows run against the order of the lists, with the newest entry on row 1, so the order of
// the additions in SetUp fixes the row numbers the tests use.
const QString kGridFrmSecret = QStringLiteral("Pg-s3cret#42");

class GridFrmGui : public AppGuiTest {
protected:
    // Declared before repos, which receives a pointer to it in SetUp. Members are destroyed in
    // reverse order, so this list outlives its user.
    TDBConnectionInfoList dbs;
    TwzReportRepositoryList repos;
    // Holds indexes into dbs, not grid rows: with three entries index 1 stands on row 2.
    QSet<int> connected;
    // The callbacks add to this in the order they run, so a test can check the sequence as well as
    // the calls.
    QStringList calls;
    QStringList exports;
    QString currentRepository;
    QString sqliteFile;
    QString folder;
    // The folder database's alias, made unique by the list.
    QString folderAlias;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // The sheets asked for, with the text they were given, and the answer.
    QList<TPromptRequest> sheets;
    int sheetAnswer = IDCANCEL;
    // The sheets are shown instead.
    bool showSheets = false;
    // Returning nullopt lets the real dialog run, while a number is taken as its answer. Rename
    // and comparison dialogs always run for real, property sheets only with showSheets. The rest
    // is kept in prompts and gets the answer member or, when that is negative, the escape answer
    // of its buttons.
    TScopedPromptHandler dialogs{[this](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == "Rename" || request.Dialog == "ConnectionDifferences")
            return std::nullopt;
        if (request.Dialog == "ConnectionProperties" && showSheets)
            return std::nullopt;
        if (request.Dialog == "ConnectionProperties") {
            sheets << request;
            return sheetAnswer;
        }
        prompts << request;
        return answer < 0 ? EscapeAnswer(request.Buttons) : answer;
    }};

    void SetUp() override
    {
        AppGuiTest::SetUp();
        // Must come before AddDirectory below, which registers a database entry for the folder in
        // this list.
        repos.SetConnectionInfoList(&dbs);
        sqliteFile = home.path("shop.sqlite");
        ASSERT_TRUE(createSQLiteTable(sqliteFile, "CREATE TABLE items (id INTEGER)"));
        TConnectionAttrs shop;
        shop.Initialize(grwFireDAC, ddSQLite, dntFile);
        shop.SetParamValue(cprName, "Shop");
        shop.SetParamValue(cprDatabase, sqliteFile);
        // Becomes entry 0. The PostgreSQL connection follows as entry 1 and the folder's database
        // as entry 2, which puts them on rows 3, 2 and 1.
        dbs.Add(shop);
        TConnectionAttrs pg;
        pg.Initialize(grwFireDAC, ddPGSQL, dntUnknown);
        pg.SetParamValue(cprName, "Shop on PostgreSQL");
        pg.SetParamValue(cprServer, "127.0.0.1");
        pg.SetParamValue(cprDatabase, "tabulix");
        pg.SetParamValue(cprUserName, "tabulix");
        pg.SetParamValue(cprPassword, kGridFrmSecret);
        dbs.Add(pg);
        folder = home.path("reports");
        QDir().mkpath(folder);
        repos.AddDirectory(folder, "Folder reports", "Report folder", true);
        // AddDirectory has appended the folder's database behind the two added above, hence index
        // 2. The alias is read back because it may differ from the one asked for.
        folderAlias = dbs.GetItem(2)->Name();
    }

    TGridFrmContext context()
    {
        TGridFrmContext c;
        c.Databases = &dbs;
        c.Repositories = &repos;
        c.CurrentRepositoryName = [this] { return currentRepository; };
        c.LeaveCurrentRepository = [this] {
            // The number of repositories is noted at the moment of the call. It tells a test
            // whether the current repository was left before or after entries were removed.
            calls << "leave " + currentRepository + QString(" (%1 repositories)").arg(repos.Count());
            currentRepository.clear();
        };
        c.CurrentRepositoryRenamed = [this](const QString &name) {
            calls << "caption";
            currentRepository = name;
        };
        c.DatabasesChanged = [this] { calls << "databases"; };
        c.IsConnected = [this](int index) { return connected.contains(index); };
        c.ClearPasswords = [this] {
            calls << "clear";
            dbs.ClearPasswords();
        };
        // Takes the place of the real keyboard state. The member is read at each call, so a test
        // can hold Ctrl by setting it after the form was built.
        c.HeldModifiers = [this] { return modifiers; };
        c.ExportGrid = [this](TwzStringGrid *grid, const QString &title) {
            EXPECT_NE(grid, nullptr);
            exports << title;
        };
        c.WorkspaceFileName = [this] { return home.path("settings/tabulix.workspace"); };
        c.ColHdrsFont = MainSettings().ColHdrsFont;
        return c;
    }

    // Clicks a button of the shown dialog as the user does.
    static void press(TGridFrm &frm, QAbstractButton *button)
    {
        // A hidden button takes no click, so the form is shown on first use and waited for until
        // it is on the screen.
        if (!frm.isVisible()) {
            frm.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        }
        // A failing ASSERT returns from this helper only: the click is left out, but the calling
        // test goes on.
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A database repository over the SQLite database and a second one.
    void addStoredRepositories()
    {
        // Both are added behind "Folder reports", so they are entries 1 and 2 and stand on rows 2
        // and 1 of the repository list.
        repos.Add("Orders", "Shop", rdstQuery, "SELECT * FROM items", "REPORT");
        repos.Add("Stock", "Shop", rdstTable, "items", "REPORT");
    }
};

// Joins the cells of a row into one text for comparison. An empty cell leaves two bars side by
// side, as after the number in "3||Database|Stock|Shop", where "Connected" is blank.
QString gridRowText(const TwzStringGrid *grid, int row)
{
    return grid->Rows(row).join('|');
}

} // namespace

// The row of an entry is the count minus its index, and "#" is the index plus 1. With three
// databases, index 1 stands on row 2 with "#" 2, and index 0 on row 3 with "#" 1.
TEST_F(GridFrmGui, TheDatabaseListShowsTheNewestFirstAndNeverAPassword)
{
    TGridFrm frm(nullptr, context());
    frm.SetupList(gfitDatabases);
    EXPECT_EQ(frm.windowTitle(), "Registered Databases");
    EXPECT_GE(frm.width(), 520);
    TwzStringGrid *grid = frm.Grid;
    ASSERT_EQ(grid->ColCount(), 8);
    EXPECT_EQ(gridRowText(grid, 0), "#|Connected|Database alias|Interface|Driver|Database|User name|Password");
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(gridRowText(grid, 1),
              "3||" + folderAlias + "|FileSystem|STANDARD|" + QDir::toNativeSeparators(folder) + "||")
        << gridRowText(grid, 1).toStdString();
    EXPECT_EQ(grid->Cells(2, 1), folderAlias);
    EXPECT_EQ(grid->Cells(0, 2), "2");
    EXPECT_EQ(grid->Cells(2, 2), "Shop on PostgreSQL");
    EXPECT_EQ(grid->Cells(3, 2), "FD");
    EXPECT_EQ(grid->Cells(6, 2), "tabulix");
    // Ten stars stand for a password of twelve characters, so the mask is not one star for each
    // character.
    EXPECT_EQ(grid->Cells(7, 2), "**********");
    EXPECT_EQ(grid->Cells(0, 3), "1");
    EXPECT_EQ(grid->Cells(5, 3), sqliteFile);
    // The SQLite entry was given no password, and its cell stays empty instead of showing the
    // mask.
    EXPECT_EQ(grid->Cells(7, 3), "");
    EXPECT_EQ(frm.Edit1->text(), QDir::toNativeSeparators(home.path("settings/tabulix.workspace")));
    // The second column of the top row is current; "#" cannot be chosen.
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);

    frm.resize(760, 400);
    frm.show();
    QCoreApplication::processEvents();
    const QImage picture = grabImage(&frm);
    keepArtefact(picture, "GridFrm", "databases");
    // The even data row is drawn on the tooltip colour.
    const QRect cell = grid->CellRect(4, 2);
    // CellRect is relative to the grid's viewport, while the picture covers the whole form, so the
    // point has to be mapped. It lies near the right edge of the cell, since a point on the text
    // would give the text's colour.
    const QPoint probe = grid->viewport()->mapTo(&frm, QPoint(cell.right() - 2, cell.center().y()));
    // pixel() returns the alpha byte too. The mask drops it, so only red, green and blue are
    // compared.
    EXPECT_EQ(picture.pixel(probe) & 0xFFFFFF, rgbOf(clInfoBk) & 0xFFFFFF) << std::hex << picture.pixel(probe);

    // Copy and every export hold the mask, never the password.
    press(frm, frm.CopyBtn);
    const QString clip = QApplication::clipboard()->text();
    EXPECT_TRUE(clip.contains("**********"));
    EXPECT_FALSE(clip.contains(kGridFrmSecret));
    EXPECT_TRUE(clip.startsWith("#\tConnected\tDatabase alias")) << clip.toStdString();
    press(frm, frm.ExportBtn);
    EXPECT_EQ(exports, QStringList{"Registered Databases"});
}

// Runs through three stages on the same lists, each with a new form: the folder database with its
// one repository, "Shop" with two, and at last a database that no repository uses.
TEST_F(GridFrmGui, DeletingTheTopRowUnregistersTheNewestEntryAndTheRepositoriesThatUseIt)
{
    addStoredRepositories();
    currentRepository = "Stock";
    // The folder database on top is entry 3: it goes with its repository.
    {
        TGridFrm frm(nullptr, context());
        frm.SetupList(gfitDatabases);
        answer = IDYES;
        // The form is not shown here. SetupList has already made row 1 current, so the key acts on
        // the newest entry.
        frm.Grid->setFocus();
        QTest::keyClick(frm.Grid, Qt::Key_Delete);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, "The database '" + folderAlias
                                          + "' is used in report repository. Unregistering it will also unregister "
                                            "all associated report repositories.\nDo you wish to continue?");
        EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
        EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
        EXPECT_EQ(dbs.Count(), 2);
        EXPECT_EQ(dbs.IndexOfName(folderAlias), -1);
        EXPECT_EQ(repos.IndexOfName("Folder reports"), -1);
        EXPECT_EQ(frm.Grid->RowCount(), 3);
        EXPECT_EQ(frm.Grid->Row(), 1);
    }
    // The SQLite database: both its repositories go, the current one left
    // first.
    prompts.clear();
    calls.clear();
    {
        TGridFrm frm(nullptr, context());
        frm.SetupList(gfitDatabases);
        // Two databases are left after the first stage, so "Shop" as entry 0 has moved up from row
        // 3 to row 2.
        frm.SelectRow(2);
        ASSERT_EQ(frm.Grid->Cells(2, 2), "Shop");
        // The same click is made twice. With No nothing may be removed, and the checks after the
        // second click show what Yes alone does.
        answer = IDNO;
        press(frm, frm.DelBtn);
        EXPECT_EQ(dbs.Count(), 2);
        EXPECT_EQ(repos.Count(), 2);
        answer = IDYES;
        press(frm, frm.DelBtn);
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_TRUE(prompts[1].Message.startsWith("The database 'Shop' is used in report repository."));
        EXPECT_EQ(repos.Count(), 0);
        EXPECT_EQ(dbs.Count(), 1);
        // The count of 2 in the first entry shows that the current repository was left while both
        // were still registered. The notice about the databases follows once, and the click
        // answered with No added nothing.
        EXPECT_EQ(calls, QStringList({"leave Stock (2 repositories)", "databases"}));
        EXPECT_EQ(frm.Grid->RowCount(), 2);
        EXPECT_EQ(frm.Grid->Row(), 1);
    }
    // A database no repository uses asks the short question.
    prompts.clear();
    TGridFrm frm(nullptr, context());
    frm.SetupList(gfitDatabases);
    answer = IDYES;
    press(frm, frm.DelBtn);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Unregister Shop on PostgreSQL?");
    EXPECT_EQ(dbs.Count(), 0);
    // The list is empty now, so there is no row for these buttons to act on.
    EXPECT_FALSE(frm.DelBtn->isEnabled());
    EXPECT_FALSE(frm.RenameBtn->isEnabled());
}

TEST_F(GridFrmGui, AConnectedDatabaseShowsThePictureAndCannotBeChanged)
{
    connected << 1;
    TGridFrm frm(nullptr, context());
    frm.SetupList(gfitDatabases);
    // The current row is 1, whose database is not connected. One connected database elsewhere in
    // the list is enough to bar the import.
    EXPECT_FALSE(frm.BtnWorkspaceImport->isEnabled());
    frm.SelectRow(2);
    // A connected entry cannot be deleted, cloned or edited, whereas renaming it and looking at
    // its details stay possible. Row 3 below shows that the limit belongs to the row and not to
    // the whole list.
    EXPECT_FALSE(frm.DelBtn->isEnabled());
    EXPECT_FALSE(frm.CloneBtn->isEnabled());
    EXPECT_FALSE(frm.EditBtn->isEnabled());
    EXPECT_TRUE(frm.RenameBtn->isEnabled());
    EXPECT_TRUE(frm.InfoBtn->isEnabled());
    frm.SelectRow(3);
    EXPECT_TRUE(frm.DelBtn->isEnabled());
    EXPECT_TRUE(frm.EditBtn->isEnabled());
    // Delete does nothing on the connected row.
    frm.SelectRow(2);
    frm.Grid->setFocus();
    QTest::keyClick(frm.Grid, Qt::Key_Delete);
    EXPECT_TRUE(prompts.isEmpty());

    frm.resize(760, 400);
    frm.show();
    QCoreApplication::processEvents();
    const QImage picture = grabImage(&frm);
    keepArtefact(picture, "GridFrm", "databases-connected");
    EXPECT_TRUE(frm.DbActiveConnect);
    // The plug's green in the "Connected" cell of the connected row only.
    auto greenIn = [&](int row) {
        const QRect cell = frm.Grid->CellRect(1, row);
        // Only the corner of the cell is mapped from the viewport to the form, as the size is the
        // same in both.
        const QRect rect(frm.Grid->viewport()->mapTo(&frm, cell.topLeft()), cell.size());
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (qGreen(picture.pixel(x, y)) > 120 && qRed(picture.pixel(x, y)) < 60)
                    return true;
        return false;
    };
    EXPECT_TRUE(greenIn(2));
    EXPECT_FALSE(greenIn(1));
}

TEST_F(GridFrmGui, RenameAndCloneRefuseTakenNamesAndRenamingADatabaseRenamesItInItsRepositories)
{
    addStoredRepositories();
    TGridFrm frm(nullptr, context());
    frm.SetupList(gfitDatabases);
    frm.SelectRow(3);
    ASSERT_EQ(frm.Grid->Cells(2, 3), "Shop");
    int maxLength = 0;
    // A taken name in another case is refused with the message; the dialog
    // stays for another name.
    onNextModal([&](QWidget *dialog) {
        // This runs while press() below is still inside the modal dialog, so it has to be
        // registered before the click. The return key with the taken name must leave the dialog
        // open, and then typeNewName enters a free one.
        auto *enter = qobject_cast<TEnterFrm *>(dialog);
        maxLength = enter->Edit2->maxLength();
        enter->Edit2->setText(folderAlias.toUpper());
        QTest::keyClick(enter->Edit2, Qt::Key_Return);
        EXPECT_TRUE(enter->isVisible());
        typeNewName(dialog, "Shop files");
    });
    press(frm, frm.RenameBtn);
    EXPECT_EQ(maxLength, 128);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "An object named " + folderAlias.toUpper() + " already exists.");
    EXPECT_EQ(dbs.GetItem(0)->Name(), "Shop files");
    EXPECT_EQ(frm.Grid->Cells(2, 3), "Shop files");
    // Repositories refer to their database by its name. Both that use "Shop" must follow the new
    // name, or they would point to an alias that no longer exists, while "Folder reports" keeps
    // its own.
    EXPECT_EQ(repos.GetItem(repos.IndexOfName("Orders"))->DBConnectionInfoName(), "Shop files");
    EXPECT_EQ(repos.GetItem(repos.IndexOfName("Stock"))->DBConnectionInfoName(), "Shop files");
    EXPECT_EQ(repos.GetItem(repos.IndexOfName("Folder reports"))->DBConnectionInfoName(), folderAlias);

    // A clone is a separate connection on row 1.
    frm.SelectRow(2);
    onNextModal([](QWidget *dialog) { typeNewName(dialog, "Shop copy"); });
    press(frm, frm.CloneBtn);
    ASSERT_EQ(dbs.Count(), 4);
    // The clone is appended to the list, so with four entries it has index 3 and shows on row 1.
    TDBConnectionInfo *clone = dbs.GetItem(3);
    EXPECT_EQ(clone->Name(), "Shop copy");
    EXPECT_EQ(clone->ConnectionAttrs()->GetParamValue(cprServer), "127.0.0.1");
    EXPECT_EQ(clone->Password(), kGridFrmSecret);
    EXPECT_EQ(frm.Grid->Row(), 1);
    EXPECT_EQ(frm.Grid->Cells(2, 1), "Shop copy");
    // Changing the clone's server must not reach the source. If the two shared their attributes,
    // entry 1 would read "db.example" here as well.
    clone->ConnectionAttrs()->SetParamValue(cprServer, "db.example");
    EXPECT_EQ(dbs.GetItem(1)->ConnectionAttrs()->GetParamValue(cprServer), "127.0.0.1");
    EXPECT_NE(clone->ConnectionObjects(), dbs.GetItem(1)->ConnectionObjects());

    // Cancelling changes nothing.
    onNextModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    press(frm, frm.RenameBtn);
    EXPECT_EQ(dbs.GetItem(3)->Name(), "Shop copy");
}

TEST_F(GridFrmGui, TheRepositoryListRenamesAndClonesRepositories)
{
    addStoredRepositories();
    TwzReportRepository *orders = repos.GetItem(repos.IndexOfName("Orders"));
    orders->SetKeyFieldNames("ID;NAME");
    // Key fields and a query parameter give the repository more than its SQL text, so the clone
    // below has something to copy that could get lost or be shared.
    orders->QueryParamList()->Add("FROMDATE", "From", "2026-01-01", false, true, ftDate, QString());
    currentRepository = "Orders";

    TGridFrm frm(nullptr, context());
    frm.SetupList(gfitRepositories);
    EXPECT_EQ(frm.windowTitle(), "Registered Repositories");
    EXPECT_TRUE(frm.EditBtn->isHidden());
    EXPECT_TRUE(frm.ClearPswBtn->isHidden());
    ASSERT_EQ(frm.Grid->RowCount(), 4);
    EXPECT_EQ(gridRowText(frm.Grid, 0), "#|Connected|Data source type|Repository name|Database alias");
    EXPECT_EQ(gridRowText(frm.Grid, 1), "3||Database|Stock|Shop");
    EXPECT_EQ(gridRowText(frm.Grid, 3), "1||Folder|Folder reports|" + folderAlias);

    frm.resize(640, 360);
    frm.show();
    QCoreApplication::processEvents();
    const QImage picture = grabImage(&frm);
    keepArtefact(picture, "GridFrm", "repositories");
    // The alias is blue; the folder picture stands before its text.
    const QRect alias = frm.Grid->CellRect(4, 3);
    bool blue = false;
    // Both loops end at the first pixel that is clearly blue. The limits are wide because smoothed
    // text mixes its colour with the background at the edges.
    for (int x = alias.left(); x < alias.right() && !blue; ++x)
        for (int y = alias.top(); y < alias.bottom() && !blue; ++y) {
            const QPoint p = frm.Grid->viewport()->mapTo(&frm, QPoint(x, y));
            const QRgb rgb = picture.pixel(p);
            blue = qBlue(rgb) > 180 && qRed(rgb) < 80 && qGreen(rgb) < 80;
        }
    EXPECT_TRUE(blue);

    // Renaming the current repository updates the caption.
    frm.SelectRow(2);
    onNextModal([](QWidget *dialog) { typeNewName(dialog, "Orders 2026"); });
    press(frm, frm.RenameBtn);
    EXPECT_EQ(orders->Name(), "Orders 2026");
    EXPECT_EQ(calls, QStringList{"caption"});

    // A clone's query parameters are its own copy.
    onNextModal([](QWidget *dialog) { typeNewName(dialog, "Orders copy"); });
    press(frm, frm.CloneBtn);
    TwzReportRepository *copy = repos.GetItem(repos.IndexOfName("Orders copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(frm.Grid->Row(), 1);
    EXPECT_EQ(frm.Grid->Cells(3, 1), "Orders copy");
    EXPECT_EQ(copy->DBConnectionInfoName(), "Shop");
    EXPECT_EQ(copy->DatasetText(), "SELECT * FROM items");
    EXPECT_EQ(copy->KeyFieldNames(), "ID;NAME");
    ASSERT_EQ(copy->QueryParamList()->Count(), 1);
    // The source is changed after the cloning, so a copy that shared the parameter would now show
    // 2020-01-01.
    orders->QueryParamList()->GetParam(0)->SetValue("2020-01-01");
    EXPECT_EQ(copy->QueryParamList()->GetParam(0)->Value(), "2026-01-01");
    // Unregistering the source keeps the clone's parameters.
    frm.SelectRow(frm.Grid->RowCount() - 1);
    // The clone has pushed the older entries down by one row, so the row is found by the
    // repository name in column 3 rather than counted.
    for (int row = 1; row < frm.Grid->RowCount(); ++row)
        if (frm.Grid->Cells(3, row) == "Orders 2026")
            frm.SelectRow(row);
    answer = IDYES;
    press(frm, frm.DelBtn);
    EXPECT_EQ(prompts.last().Message, "Unregister Orders 2026?");
    EXPECT_EQ(repos.IndexOfName("Orders 2026"), -1);
    // The four are "Folder reports", "Orders 2026", "Stock" and the clone. As the source is still
    // among them, the current repository was left before it was removed.
    EXPECT_TRUE(calls.contains("leave Orders 2026 (4 repositories)")) << calls.join(", ").toStdString();
    copy = repos.GetItem(repos.IndexOfName("Orders copy"));
    ASSERT_EQ(copy->QueryParamList()->Count(), 1);
    EXPECT_EQ(copy->QueryParamList()->GetParam(0)->Name(), "FROMDATE");
    EXPECT_EQ(copy->QueryParamList()->GetParam(0)->Value(), "2026-01-01");

    // Details of a repository show its database's sheet, read-only.
    frm.SelectRow(1);
    // The clone is still the last entry and so stands on row 1. It uses "Shop", so the sheet must
    // name the SQLite file.
    press(frm, frm.InfoBtn);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_TRUE(sheets[0].Message.contains("Database\t" + sqliteFile)) << sheets[0].Message.toStdString();
}

// The handler keeps the text of each sheet instead of showing it: one line for each parameter,
// with a tab between caption and value. The three texts for the PostgreSQL entry are then compared
// with each other.
TEST_F(GridFrmGui, DetailsAndEditOpenTheSheetWithTheRightRows)
{
    TGridFrm frm(nullptr, context());
    frm.SetupList(gfitDatabases);
    frm.SelectRow(2);
    press(frm, frm.InfoBtn);
    // Ctrl makes the details longer and adds rows such as DriverID. The member stays set for the
    // Edit click that follows, whose text must leave DriverID out all the same.
    modifiers = Qt::ControlModifier;
    press(frm, frm.InfoBtn);
    press(frm, frm.EditBtn);
    // sheetAnswer is still IDCANCEL for these three, so none of them changes the connection.
    ASSERT_EQ(sheets.size(), 3);
    const QString plain = sheets[0].Message;
    EXPECT_TRUE(plain.contains("Server\t127.0.0.1"));
    EXPECT_FALSE(plain.contains(kGridFrmSecret));
    EXPECT_FALSE(plain.contains("DriverID"));
    EXPECT_FALSE(plain.contains("ApplicationName"));
    const QString ctrl = sheets[1].Message;
    EXPECT_TRUE(ctrl.contains("DriverID")) << ctrl.toStdString();
    EXPECT_GT(ctrl.count('\n'), plain.count('\n'));
    // The editable sheet lists empty values too, never the password.
    const QString edit = sheets[2].Message;
    EXPECT_FALSE(edit.contains(kGridFrmSecret));
    EXPECT_FALSE(edit.contains("DriverID"));
    EXPECT_GE(edit.count('\n'), plain.count('\n'));

    // An applied edit is kept and the list refilled with the row selected.
    sheetAnswer = IDOK;
    calls.clear();
    press(frm, frm.EditBtn);
    EXPECT_EQ(calls, QStringList{"databases"});
    EXPECT_EQ(frm.Grid->Row(), 2);
    // The text given to the sheet never held the password. It must therefore survive an applied
    // edit by another way than that text.
    EXPECT_EQ(dbs.GetItem(1)->Password(), kGridFrmSecret);
}

namespace {

// The captions of the sheet's key column that do not fit it, as the grid
// draws them (the rows naming the connection's kind in bold).
QStringList cutCaptions(const TwzStringGrid *grid)
{
    // One pixel is enough, because the canvas only measures text and nothing is drawn on it.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    QStringList cut;
    for (int r = 0; r < grid->RowCount(); ++r) {
        TCellParams shown;
        shown.Text = grid->Cells(0, r);
        shown.TextOffset = 2;
        shown.Font = FontFromQFont(grid->font(), clWindowText);
        // The handler may change the font, to bold for instance, so it has to run before
        // measuring. A width taken with the plain font would be too small for such rows. The cast
        // is needed because the handler takes a grid that is not const.
        grid->OnGetCellParams(const_cast<TwzStringGrid *>(grid), 0, r, shown);
        canvas.Font = shown.Font;
        // The text needs its offset on both sides: with an offset of 2, a caption 95 pixels wide
        // takes 99, so a column of 98 counts as cutting it.
        if (canvas.TextWidth(shown.Text) + 2 * shown.TextOffset > grid->ColWidths(0))
            cut << shown.Text;
    }
    return cut;
}

} // namespace

// Details and Edit of each registered database open the sheet with every
// caption whole, "Data source kind" of a connection string among them.
TEST_F(GridFrmGui, TheSheetShowsEveryCaptionWhole)
{
    TConnectionAttrs odbc;
    odbc.Initialize(grwADO, ddUnknown, dntConString);
    odbc.SetParamValue(cprName, "Sales over ODBC");
    odbc.SetParamValue(cprDatabase, "DSN=Sales");
    // Makes four entries in the list, so the loops below open eight sheets, two for each row.
    dbs.Add(odbc);
    showSheets = true;
    TGridFrm frm(nullptr, context());
    frm.SetupList(gfitDatabases);
    int seen = 0;
    bool kindSeen = false;
    for (int row = 1; row < frm.Grid->RowCount(); ++row) {
        for (const bool edit : {false, true}) {
            SCOPED_TRACE(gridRowText(frm.Grid, row).toStdString() + (edit ? " edit" : " details"));
            frm.SelectRow(row);
            // Registered anew before each click, since press() returns only after the modal sheet
            // has closed.
            whenShown<TGridFrm>([&](TGridFrm *sheet) {
                ++seen;
                QApplication::processEvents();
                EXPECT_EQ(sheet->windowTitle(), "Database Properties");
                // Comparing the joined captions with an empty text, rather than counting them,
                // names the cut ones in the failure message.
                EXPECT_EQ(cutCaptions(sheet->Grid).join(" | ").toStdString(), "");
                for (int r = 0; r < sheet->Grid->RowCount(); ++r)
                    kindSeen = kindSeen || sheet->Grid->Cells(0, r) == "DatabaseKind";
                if (gridRowText(frm.Grid, row).contains("Sales over ODBC"))
                    keepArtefact(grabImage(sheet), "GridFrm",
                                 edit ? "sheet-connection-string-edit" : "sheet-connection-string");
                // Ends the modal sheet without applying anything. If it stayed open, press() would
                // not return.
                QTest::keyClick(sheet, Qt::Key_Escape);
            });
            press(frm, edit ? frm.EditBtn : frm.InfoBtn);
        }
    }
    // The checks on the sheets run only inside the callback. This count makes the test fail if a
    // sheet was never shown, instead of passing without having checked it.
    EXPECT_EQ(seen, 2 * (frm.Grid->RowCount() - 1));
    EXPECT_TRUE(kindSeen);
}

// The sheet gets both a text and the attributes. The text fills the rows, while the attributes
// also carry what the text leaves out, such as the password.
TEST_F(GridFrmGui, TheEditableSheetAppliesOnlyAChangedValidCopy)
{
    TConnectionAttrs attrs;
    attrs.Initialize(grwIB, ddIB, dntFile);
    attrs.SetParamValue(cprName, "Ledger");
    attrs.SetParamValue(cprDatabase, "/data/ledger.gdb");
    attrs.SetParamValue(cprServer, "localhost");
    attrs.SetParamValue(cprUserName, "SYSDBA");
    attrs.SetParamValue(cprPassword, kGridFrmSecret);
    // Read-only and blank values are included, so a parameter without a value has a row too and
    // can be filled in.
    const QString text = attrs.GetAsList("\t", aloIncludeReadOnly | aloIncludeBlank);

    TGridFrm view(nullptr, context());
    view.SetupProperties(text, false, attrs);
    EXPECT_EQ(view.InfoType, gfitDatabaseView);
    EXPECT_EQ(view.windowTitle(), "Database Properties");
    EXPECT_TRUE(view.pnlButtons->isHidden());
    EXPECT_TRUE(view.CheckConnectBtn->isHidden());
    // The sheet has no header row: row 0 is already a parameter, with its key in the fixed column
    // 0 and its value in column 1.
    EXPECT_EQ(view.Grid->FixedCols(), 1);
    EXPECT_EQ(view.Grid->FixedRows(), 0);
    EXPECT_LE(view.Grid->RowCount(), 16);
    // The editor is asked for outright, and the view must still refuse it.
    view.Grid->FocusCell(1, 1, true);
    view.Grid->ShowEditor();
    EXPECT_FALSE(view.Grid->EditorMode());

    TGridFrm frm(nullptr, context());
    frm.SetupProperties(text, true, attrs);
    EXPECT_EQ(frm.InfoType, gfitDatabaseEdit);
    EXPECT_FALSE(frm.pnlButtons->isHidden());
    EXPECT_FALSE(frm.CheckConnectBtn->isHidden());
    // Nothing differs from the given attributes yet, so there is nothing to apply.
    EXPECT_FALSE(frm.OKBtn->isEnabled());
    EXPECT_EQ(frm.OKBtn->text(), "Apply Changes");
    auto rowOf = [&](const QString &key) {
        for (int r = 0; r < frm.Grid->RowCount(); ++r)
            if (frm.Grid->Cells(0, r) == key)
                return r;
        return -1;
    };
    // No editor on the rows that name the connection's kind.
    for (const char *key : {"DatabaseType", "DatabaseEngine", "Name", "DatabaseKind"}) {
        const int row = rowOf(key);
        // A sheet need not have a row for each of these keys, and rowOf gives -1 for a missing
        // one. Database and DatabaseType are different: the test stops further down if either is
        // absent.
        if (row < 0)
            continue;
        frm.Grid->FocusCell(1, row, true);
        frm.Grid->ShowEditor();
        EXPECT_FALSE(frm.Grid->EditorMode()) << key;
    }
    const int database = rowOf("Database");
    const int type = rowOf("DatabaseType");
    ASSERT_GE(database, 0);
    ASSERT_GE(type, 0);
    frm.resize(520, 420);
    frm.show();
    QCoreApplication::processEvents();
    // A name ending in .FDB turns the type from Interbase into Firebird, and the .gdb name typed
    // later turns it back. The user cannot edit the type row, so the sheet has to refresh it
    // itself. Each edit goes into ConnectionAttrs at once, before Apply is clicked.
    typeIntoCell(frm.Grid, 1, database, "/data/LEDGER.FDB");
    EXPECT_EQ(frm.Grid->Cells(1, type), "Firebird");
    EXPECT_EQ(frm.ConnectionAttrs->DBName(), "/data/LEDGER.FDB");
    EXPECT_TRUE(frm.OKBtn->isEnabled());
    // Moves the current cell to a row that is not probed below, so the colours compared are not
    // those of a selected cell.
    frm.Grid->FocusCell(1, rowOf("Server"), true);
    QCoreApplication::processEvents();
    const QImage sheet = grabImage(&frm);
    keepArtefact(sheet, "GridFrm", "property-sheet");
    // The value cells that take no editor are grey, the others white.
    auto valueColour = [&](int row) {
        const QRect cell = frm.Grid->CellRect(1, row);
        // The colour comes from the picture taken above but the position from the live grid, so
        // the grid must not scroll between the two.
        return sheet.pixel(frm.Grid->viewport()->mapTo(&frm, QPoint(cell.right() - 3, cell.center().y()))) & 0xFFFFFF;
    };
    EXPECT_EQ(valueColour(type), rgbOf(clBtnFace) & 0xFFFFFF);
    ASSERT_GE(rowOf("User_Name"), 0);
    EXPECT_EQ(valueColour(rowOf("User_Name")), 0xFFFFFFu);
    typeIntoCell(frm.Grid, 1, database, "/data/ledger.gdb");
    EXPECT_EQ(frm.Grid->Cells(1, type), "Interbase");
    // An invalid copy cannot be applied.
    typeIntoCell(frm.Grid, 1, database, "");
    // An empty database name differs from the given one as well, so a change alone is not enough
    // to enable the button.
    EXPECT_FALSE(frm.OKBtn->isEnabled());
    // The working copy keeps the password the sheet never shows.
    EXPECT_EQ(frm.ConnectionAttrs->Password(), kGridFrmSecret);
}

TEST_F(GridFrmGui, TheComparisonShowsTheDifferencesAndAsksYesOrNo)
{
    // Each entry holds the parameter, the new value and the old value, in the order of the grid's
    // columns. Swapping the two values would offer the user the wrong choice without any error.
    TConnectionAttrDiffs diffs{{cprServer, "db2.example", "db1.example"}, {cprPort, "5433", "5432"}};
    TGridFrm frm(nullptr, context());
    frm.SetupComparison("Sales", diffs);
    EXPECT_EQ(frm.InfoType, gfitDatabaseCompare);
    EXPECT_EQ(frm.Label2->text(),
              "The database alias 'Sales' already exists and its connection parameters differ from those you have "
              "just specified (see below).\nDo you wish to use the existing database instead of registering a new "
              "one?");
    // OK and Cancel serve as the answers to the question in Label2: Yes takes the existing
    // database, No does not. There is nothing to edit, so Yes is enabled from the start.
    EXPECT_EQ(frm.OKBtn->text(), "&Yes");
    EXPECT_TRUE(frm.OKBtn->isEnabled());
    EXPECT_EQ(frm.CancelBtn->text(), "&No");
    EXPECT_TRUE(frm.CopyBtn->isHidden());
    EXPECT_TRUE(frm.ExportBtn->isHidden());
    ASSERT_EQ(frm.Grid->ColCount(), 3);
    EXPECT_EQ(gridRowText(frm.Grid, 0), "Parameter|New value|Old value");
    EXPECT_EQ(gridRowText(frm.Grid, 1), "Server|db2.example|db1.example");
    EXPECT_EQ(gridRowText(frm.Grid, 2), "Port|5433|5432");
    EXPECT_EQ(frm.Grid->ColWidths(1), 150);
    EXPECT_EQ(frm.Grid->ColWidths(2), 150);
    frm.resize(560, 300);
    frm.show();
    QCoreApplication::processEvents();
    keepArtefact(grabImage(&frm), "GridFrm", "comparison");

    // The fixture's handler returns nullopt for this dialog, so the real window opens and the
    // click on its button decides the result of the call.
    onNextModal([](QWidget *dialog) {
        auto *shown = qobject_cast<TGridFrm *>(dialog);
        ASSERT_NE(shown, nullptr);
        QTest::mouseClick(shown->OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowConnectionDifferences(nullptr, "Sales", diffs));
    onNextModal(
        [](QWidget *dialog) { QTest::mouseClick(qobject_cast<TGridFrm *>(dialog)->CancelBtn, Qt::LeftButton); });
    EXPECT_FALSE(ShowConnectionDifferences(nullptr, "Sales", diffs));
}
