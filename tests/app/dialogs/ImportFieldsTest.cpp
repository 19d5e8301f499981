// The import-report dialog over a repository kept in a SQLite table: the
// fields it lists and their colours, the value cells alone edited, the lines
// it hands back and its three captions. A report file dropped on the main
// window's list is tested with the main window.
#include "app/dialogs/ImportFields.h"
#include "platform/rtl/StringList.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzGridEdit.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Drives the import-report dialog through a real dataset. Before each test a fresh SQLite table is
// created, registered as a repository with the key "Dept;No" and opened. A test then builds
// TfrmFields on that repository, loads name=value lines with Fill, works the grid by mouse and
// keyboard, and reads the lines back with GetValues, or goes through ShowImportReportFields for
// the whole round. The dataset has to be open before a dialog is built, and TearDown releases it
// through the repository.
class ImportFieldsGui : public DialogGuiTest {
protected:
    void SetUp() override
    {
        DialogGuiTest::SetUp();
        database = home.path("store.sqlite");
        // Three columns can be typed and two are blobs, so the grid should show three data rows.
        // The UNIQUE pair is the same as the key "Dept;No" given to the repository below.
        ASSERT_TRUE(createSQLiteTable(database, "CREATE TABLE reports (Dept VARCHAR(20), No INTEGER, Notes TEXT, "
                                                "Picture BLOB, REPORT BLOB, UNIQUE (Dept, No))"));
        // The repository list is given the address of the connection list before a repository is
        // added to both.
        repositories.SetConnectionInfoList(&databases);
        repo = addStoredRepository(databases, repositories, database, "Dept;No");
        QString error;
        ASSERT_TRUE(repo->OpenDataset(false, error)) << error.toStdString();
    }
    void TearDown() override { repo->CheckFreeDbObj(); }

    QString database;
    // Declared before the repository list, which keeps a pointer to it: members are destroyed in
    // reverse order, so the connections outlive their user.
    TDBConnectionInfoList databases;
    TwzReportRepositoryList repositories;
    TwzReportRepository *repo = nullptr;
};

void typeValue(TwzStringGrid *grid, int row, const QString &text)
{
    typeIntoCell(grid, 1, row, text);
}

// Pixels of the colour inside a cell.
int colourInCell(const QImage &image, TwzStringGrid *grid, int col, int row, TColor colour)
{
    // CellRect counts from the grid's viewport while the picture covers the whole window, so the
    // rectangle is moved by the viewport's offset in that window.
    const QRect cell = grid->CellRect(col, row).translated(grid->viewport()->mapTo(grid->window(), QPoint()));
    return countPixels(image, cell, rgbOf(colour));
}

} // namespace

TEST_F(ImportFieldsGui, ListsTheTypableFieldsWithTheirValues)
{
    TStringList values;
    // Dept is missing and Notes is empty, and both must show as "<null>"; No=7 shows its value.
    values.FromStringList({"No=7", "Notes="});
    TfrmFields dialog(repo, irmImport, "/tmp/reports/sales.dtt");
    dialog.Fill(values);
    showActive(&dialog);
    TwzStringGrid *grid = dialog.Grid;
    ASSERT_EQ(grid->RowCount(), 4) << "the blob and the report field are not listed";
    EXPECT_EQ(grid->Rows(0), (QStringList{"Field", "Value"}));
    EXPECT_EQ(grid->Rows(1), (QStringList{"Dept", "<null>"}));
    EXPECT_EQ(grid->Rows(2), (QStringList{"No", "7"}));
    EXPECT_EQ(grid->Rows(3), (QStringList{"Notes", "<null>"}));
    // The cursor starts on the first value, as column 0 holds the names.
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);

    // Key names maroon, the others navy, no value red.
    const QImage picture = grabImage(&dialog);
    keepArtefact(picture, "dialogs", "import-report");
    EXPECT_GT(colourInCell(picture, grid, 0, 1, clMaroon), 0);
    EXPECT_GT(colourInCell(picture, grid, 0, 2, clMaroon), 0);
    EXPECT_EQ(colourInCell(picture, grid, 0, 3, clMaroon), 0);
    EXPECT_GT(colourInCell(picture, grid, 0, 3, clNavy), 0);
    EXPECT_GT(colourInCell(picture, grid, 1, 3, clRed), 0);
    EXPECT_EQ(colourInCell(picture, grid, 1, 2, clRed), 0);
    EXPECT_GT(colourInCell(picture, grid, 1, 0, clBlue), 0);

    EXPECT_EQ(dialog.windowTitle(), "Import Report");
    EXPECT_EQ(dialog.FileEdit->text(), "/tmp/reports/sales.dtt");
    EXPECT_TRUE(dialog.FileEdit->isReadOnly());
    EXPECT_EQ(dialog.FileEdit->focusPolicy(), Qt::NoFocus);
    const struct {
        TImportReportMode mode;
        const char *caption;
    } modes[] = {{irmDuplicate, "Duplicate Report"}, {irmCreateTemplate, "Create Report Template"}};
    // The file box exists in import mode alone. In the other modes FileEdit is null even though a
    // file name is passed, so code using it must look at the mode first.
    for (const auto &m : modes) {
        TfrmFields other(repo, m.mode, "ignored.dtt");
        EXPECT_EQ(other.windowTitle(), m.caption);
        EXPECT_EQ(other.FileEdit, nullptr);
        EXPECT_LT(other.height(), dialog.height()) << "no file box to make room for";
    }
}

TEST_F(ImportFieldsGui, OnlyValuesAreEditedAndNullGivesNoLine)
{
    TStringList values;
    values.FromStringList({"Dept=Sales", "No=3", "Notes=old"});
    TfrmFields dialog(repo, irmDuplicate, QString());
    dialog.Fill(values);
    showActive(&dialog);
    TwzStringGrid *grid = dialog.Grid;

    // A click on a name selects nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 2).center());
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);
    grid->FocusCell(0, 3, true);
    EXPECT_EQ(grid->Col(), 1);

    // The value editor offers "<null>" as its one pick.
    grid->FocusCell(1, 1, true);
    grid->ShowEditor();
    QStringList picks;
    grid->DoGetPicklist(1, 1, picks);
    EXPECT_EQ(picks, QStringList{"<null>"});
    EXPECT_EQ(grid->GetEditButtonStyle(1, 1), ibAuto);

    // Row 1 gives "Dept=", while rows 2 and 3 give nothing because "<null>" is compared without
    // regard to case. The round trip is therefore not symmetric: Fill turns "Notes=" into
    // "<null>", which GetValues leaves out.
    typeValue(grid, 1, "");
    typeValue(grid, 2, "<NULL>");
    typeValue(grid, 3, "<Null>");
    TStringList result;
    dialog.GetValues(result);
    EXPECT_EQ(result.ToStringList(), QStringList{"Dept="}) << "an emptied value is a value; <null> in any case none";
}

TEST_F(ImportFieldsGui, ShowHandsBackTheLinesOnlyOnOk)
{
    TStringList values;
    values.FromStringList({"Dept=A"});
    // Cancel goes first, so the OK pass still starts from "Dept=A" alone. Both passes type 12 into
    // the No row, which shows that a cancelled edit never reaches the caller's list.
    for (const bool ok : {false, true}) {
        // Set up before the call below, which returns after the dialog has been closed by this
        // handler.
        whenShown<TfrmFields>([ok](TfrmFields *dialog) {
            typeValue(dialog->Grid, 2, "12");
            QTest::mouseClick(ok ? dialog->OkBtn : dialog->CancelBtn, Qt::LeftButton);
        });
        EXPECT_EQ(ShowImportReportFields(nullptr, irmCreateTemplate, values, QString(), repo), ok);
        EXPECT_EQ(values.ToStringList(), ok ? (QStringList{"Dept=A", "No=12"}) : QStringList{"Dept=A"});
    }
    // Unattended, no values come and nothing is to be added.
    dialogAnswer = IDOK;
    // The result is false although the prepared answer is OK, unlike ShowListDialog, which returns
    // true in the same situation.
    EXPECT_FALSE(ShowImportReportFields(nullptr, irmImport, values, "a.dtt", repo));
    EXPECT_EQ(dialogs.last().Dialog, "ImportReportFields");
}

TEST_F(ImportFieldsGui, ATableWithoutTypableFieldsGivesNoLine)
{
    const QString bare = home.path("bare.sqlite");
    ASSERT_TRUE(createSQLiteTable(bare, "CREATE TABLE reports (Picture BLOB, REPORT BLOB)"));
    // A second pair of lists keeps this table apart from the fixture's, in the same order of
    // declaration for the same reason.
    TDBConnectionInfoList otherDatabases;
    TwzReportRepositoryList otherRepositories;
    otherRepositories.SetConnectionInfoList(&otherDatabases);
    TwzReportRepository *only = addStoredRepository(otherDatabases, otherRepositories, bare, "Picture");
    QString error;
    ASSERT_TRUE(only->OpenDataset(false, error)) << error.toStdString();
    TStringList values;
    values.FromStringList({"Picture=1"});
    TfrmFields dialog(only, irmImport, "a.dtt");
    dialog.Fill(values);
    // The grid keeps one blank row under its header even with no field to list. GetValues has to
    // pass over that row, which has no name.
    EXPECT_EQ(dialog.Grid->RowCount(), 2);
    EXPECT_EQ(dialog.Grid->Rows(1), (QStringList{"", ""}));
    // The list still holds "Picture=1" from above, so a count of zero also proves that GetValues
    // drops old lines rather than adding to them.
    dialog.GetValues(values);
    EXPECT_EQ(values.Count(), 0);
    // TearDown releases the fixture's repository, not this one.
    only->CheckFreeDbObj();
}
