// The main window's lists of registered databases and repositories: the
// menu commands, renaming and unregistering as the window sees it, and the
// workspace exported and imported from the lists.

#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/GridFrm.h"
#include "app/dialogs/OpenFrm.h"
#include "app/main/MainDataSheet.h"
#include "app/main/MainLists.h"
#include "app/main/Unit1.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/wzreport/engine/DataTestSupport.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzConnectionOrigin.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Drives the main window and its list window together: a test registers databases or repositories
// in a TForm1, opens a TGridFrm over form.Lists().Context(), fills it with SetupList, finds a row
// by name and clicks a button. The outcome is read back from the form's lists, its title, the
// grid, or files under the test's home folder. The fixture's prompt handler ties these steps
// together through the shared answer and prompts, so answer has to be set before the click that
// raises a question. The file reader below returns the same empty array for an unreadable file as
// for an empty one, so its callers check for content before comparing.
QByteArray workspaceBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RegisteredListsGui : public AppGuiTest {
protected:
    // Returning nullopt lets the rename dialog really run, so that onNextModal can type into it.
    // Other prompts are recorded and answered at once, without a window.
    TScopedPromptHandler renames{[this](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == "Rename")
            return std::nullopt;
        prompts << request;
        // A negative answer stands for "none chosen" and gives what Escape would give for those
        // buttons. A test that needs consent sets IDOK or IDYES first.
        return answer < 0 ? EscapeAnswer(request.Buttons) : answer;
    }};
    // A TForm1 built later in the same test reads its lists from this path, so saving here and
    // building a second window plays a restart.
    QString workspace() const { return AppEnvironment().SettingsFolder + "/tabulix.workspace"; }

    static void addFolders(TForm1 &form, const QString &root, const QStringList &names)
    {
        // Each name yields three things: "North" makes the folder root/North, a repository called
        // "North", and a registered database whose name starts with "F North". The import test
        // relies on that prefix.
        for (const QString &name : names) {
            const QString folder = root + "/" + name;
            QDir().mkpath(folder);
            form.ReportRepositoryList()->AddDirectory(folder, name, "F " + name, false);
        }
    }
    // Gives the names in the order the list holds them. The grid shows the newest first, so the
    // two orders differ.
    static QStringList repositoryNames(const TForm1 &form)
    {
        QStringList list;
        for (int i = 0; i < form.ReportRepositoryList()->Count(); ++i)
            list << form.ReportRepositoryList()->GetItem(i)->Name();
        return list;
    }
    // Clicks a button of the list window, shown as the user sees it.
    static void click(TGridFrm &frm, QAbstractButton *button)
    {
        // Some tests click several buttons of one window, so it is shown just the first time.
        if (!frm.isVisible())
            showActive(&frm);
        // A fatal assertion in a helper returns from the helper alone; the calling test goes on
        // with its own checks.
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static int rowNamed(const TGridFrm &frm, int col, const QString &name)
    {
        // Row 0 holds the headings, so a found row is at least 1 and callers can test for greater
        // than 0. The name stands in column 2 of the database list and column 3 of the repository
        // list.
        for (int row = 1; row < frm.Grid->RowCount(); ++row)
            if (frm.Grid->Cells(col, row) == name)
                return row;
        return -1;
    }
};

} // namespace

TEST_F(RegisteredListsGui, TheMenuCommandsOpenTheLists)
{
    TForm1 form;
    showActive(&form);
    QAction *databases = form.Command(TForm1::TCommand::NDBHistory);
    QAction *repositories = form.Command(TForm1::TCommand::NRepositoryHistory);
    ASSERT_TRUE(databases->isEnabled());
    ASSERT_TRUE(repositories->isEnabled());
    // The list windows themselves arrive as prompts here, so they are recorded and closed with OK
    // rather than run.
    answer = IDOK;
    clickMenuItem(form, databases);
    clickMenuItem(form, repositories);
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].Dialog, "DatabasesGrid");
    EXPECT_EQ(prompts[1].Dialog, "RepositoriesGrid");

    // The open-data-source dialog shows its differences in the comparison.
    const TOpenDataSourceContext context = form.OpenDataSourceContext();
    // The context carries a callback, which must be set before it can be called below.
    ASSERT_TRUE(static_cast<bool>(context.ShowConnectionDifferences));
    answer = IDYES;
    EXPECT_TRUE(context.ShowConnectionDifferences("Sales", {{cprServer, "new.example", "old.example"}}));
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[2].Dialog, "ConnectionDifferences");
    // A difference is worded as label, new value and old value with tabs between them, in the
    // order of the initialiser above.
    EXPECT_TRUE(prompts[2].Message.contains("Server\tnew.example\told.example")) << prompts[2].Message.toStdString();
    answer = IDNO;
    EXPECT_FALSE(context.ShowConnectionDifferences("Sales", {{cprServer, "new.example", "old.example"}}));
}

TEST_F(RegisteredListsGui, ARenamedDatabaseKeepsItsRepositoriesAfterARestart)
{
    const QString store = home.path("store.sqlite");
    {
        // The inner block destroys the first window before the second one is built, so the names
        // below can come only from the saved workspace.
        TForm1 form;
        ASSERT_TRUE(createSQLiteTable(store, "CREATE TABLE reports (ID INTEGER, NAME TEXT, REPORT BLOB)"));
        // Registers two things: the connection "Report store" and the repository "Stored" that
        // uses it.
        addStoredRepository(*form.DBConnectionInfoList(), *form.ReportRepositoryList(), store, "ID");
        TGridFrm frm(&form, form.Lists().Context());
        frm.SetupList(gfitDatabases);
        const int row = rowNamed(frm, 2, "Report store");
        ASSERT_GT(row, 0);
        frm.SelectRow(row);
        // Has to be set up before the click, because the rename dialog is modal and the click does
        // not return until it closes.
        onNextModal([](QWidget *dialog) { typeNewName(dialog, "Store of 2026"); });
        click(frm, frm.RenameBtn);
        ASSERT_EQ(form.DBConnectionInfoList()->IndexOfName("Report store"), -1);
        ASSERT_TRUE(form.SaveWorkspace(workspace()));
    }
    TForm1 restarted;
    const int stored = restarted.ReportRepositoryList()->IndexOfName("Stored");
    ASSERT_GE(stored, 0);
    // A repository refers to its database by name. Renaming the database must therefore rewrite
    // this reference too, or the restarted window would look for "Report store" and find nothing.
    EXPECT_EQ(restarted.ReportRepositoryList()->GetItem(stored)->DBConnectionInfoName(), "Store of 2026");
    EXPECT_GE(restarted.DBConnectionInfoList()->IndexOfName("Store of 2026"), 0);
}

TEST_F(RegisteredListsGui, TheCurrentRepositoryRenamedOrUnregisteredInTheList)
{
    TForm1 form;
    addFolders(form, home.path("repos"), {"Sales", "Stock"});
    ASSERT_TRUE(form.SetRepository("Sales"));
    ASSERT_TRUE(form.windowTitle().startsWith("Sales - "));
    TGridFrm frm(&form, form.Lists().Context());
    frm.SetupList(gfitRepositories);
    frm.SelectRow(rowNamed(frm, 3, "Sales"));
    onNextModal([](QWidget *dialog) { typeNewName(dialog, "Sales 2026"); });
    // The renamed repository is the open one, so the window's own name and title have to follow
    // the list.
    click(frm, frm.RenameBtn);
    EXPECT_EQ(form.RepositoryName(), "Sales 2026");
    EXPECT_TRUE(form.windowTitle().startsWith("Sales 2026 - ")) << form.windowTitle().toStdString();

    answer = IDYES;
    // The row is looked up again under the new name, since the old one no longer matches any row.
    frm.SelectRow(rowNamed(frm, 3, "Sales 2026"));
    click(frm, frm.DelBtn);
    // The rename dialog is never recorded by the handler, so the last prompt is the question of
    // the Unregister button.
    EXPECT_EQ(prompts.last().Message, "Unregister Sales 2026?");
    EXPECT_EQ(form.RepositoryName(), "");
    // Unregistering the open repository leaves the window with none; it does not move on to
    // "Stock".
    EXPECT_EQ(repositoryNames(form), QStringList{"Stock"});
    EXPECT_FALSE(form.windowTitle().contains("Sales"));
}

TEST_F(RegisteredListsGui, TheWorkspaceIsExportedAsTheWriterWritesItAndImportedAsAtStart)
{
    const QString exported = home.path("out/lists.workspace");
    const QString made = home.path("made.workspace");
    QDir().mkpath(home.path("out"));
    {
        // A workspace made by the test: two folders and a repository whose
        // database is not registered.
        TForm1 maker;
        addFolders(maker, home.path("repos"), {"North", "South"});
        // "nowhere" names no registered database. The import further down is expected to leave
        // this entry out.
        maker.ReportRepositoryList()->Add("Ghost", "nowhere", rdstQuery, "SELECT 1", "REPORT");
        ASSERT_TRUE(maker.SaveWorkspace(made));
    }
    TForm1 form;
    addFolders(form, home.path("repos"), {"West"});
    ASSERT_TRUE(form.SetRepository("West"));
    QList<FileRequest> requests;
    // The handler captures this by reference, so one handler serves both the exports and the
    // import: the test changes the path between clicks.
    QString chosen = exported;
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return chosen;
    });
    TGridFrm frm(&form, form.Lists().Context());
    frm.SetupList(gfitRepositories);
    EXPECT_EQ(frm.Edit1->text(), QDir::toNativeSeparators(workspace()));
    EXPECT_TRUE(frm.BtnWorkspaceImport->isEnabled());

    click(frm, frm.BtnWorkspaceExport);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, FileRequest::Save);
    EXPECT_EQ(requests[0].directory, AppEnvironment().SettingsFolder);
    EXPECT_EQ(requests[0].fileName, "tabulix.workspace");
    EXPECT_EQ(requests[0].filter, "All files (*.*)|*.*");
    // The writer keeps the dialogs' folder, which the export has just set:
    // the same lists give the same file.
    const QString byWriter = home.path("writer.workspace");
    ASSERT_TRUE(form.SaveWorkspace(byWriter));
    QStringList overwrites;
    ScopedConfirmHandler replace([&](const QString &question) {
        overwrites << question;
        return true;
    });
    // Exported a second time because the first export changed the remembered folder. The file
    // exists by now, which is why exactly one overwrite question is expected.
    click(frm, frm.BtnWorkspaceExport);
    EXPECT_EQ(overwrites.size(), 1);
    // Two unreadable files would compare as equal, so the content is checked first.
    EXPECT_FALSE(workspaceBytes(exported).isEmpty());
    EXPECT_EQ(workspaceBytes(exported), workspaceBytes(byWriter));

    chosen = made;
    click(frm, frm.BtnWorkspaceImport);
    // Two exports and one import, so the import's request is at index 2.
    ASSERT_EQ(requests.size(), 3);
    // The open dialog suggests the workspace's file name only if that file is there; otherwise the
    // name is left empty.
    EXPECT_EQ(requests[2].fileName, QFile::exists(workspace()) ? QString("tabulix.workspace") : QString());
    EXPECT_EQ(requests[2].kind, FileRequest::Open);
    EXPECT_EQ(requests[2].directory, AppEnvironment().SettingsFolder);
    // "West" is gone, so an import replaces the lists and does not add to them. "Ghost" has been
    // dropped.
    EXPECT_EQ(repositoryNames(form), QStringList({"North", "South"}));
    QStringList aliases;
    for (int i = 0; i < form.DBConnectionInfoList()->Count(); ++i)
        aliases << form.DBConnectionInfoList()->GetItem(i)->Name();
    ASSERT_EQ(aliases.size(), 2);
    EXPECT_TRUE(aliases[0].startsWith("F North"));
    EXPECT_TRUE(aliases[1].startsWith("F South"));
    // As at start-up: the newest repository is opened.
    EXPECT_EQ(form.RepositoryName(), "South");
    // One heading row and two repositories, the newest on top.
    ASSERT_EQ(frm.Grid->RowCount(), 3);
    EXPECT_EQ(frm.Grid->Cells(3, 1), "South");
    EXPECT_EQ(frm.Grid->Cells(3, 2), "North");
}

// --- with the PostgreSQL test server -----------------------------------------------

class RegisteredListsDb : public RegisteredListsGui {};

TEST_F(RegisteredListsDb, AConnectedDatabaseIsProtectedAndTheSheetTestsTheConnection)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    TForm1 form;
    TConnectionAttrs attrs;
    describeServerAttrs(attrs, ddPGSQL, s, s.password);
    attrs.SetParamValue(cprName, "Shop on PostgreSQL");
    form.DBConnectionInfoList()->Add(attrs);
    const int pg = form.DBConnectionInfoList()->IndexOfName("Shop on PostgreSQL");
    ASSERT_GE(pg, 0);

    // The editable sheet's Test connects with the working copy.
    {
        TGridFrm sheet(&form, form.Lists().Context());
        // The sheet works on its own copy of the attributes, flattened to tab-separated text.
        // Blank and read-only ones are included so that the sheet shows them too.
        sheet.SetupProperties(attrs.GetAsList("\t", aloIncludeBlank | aloIncludeReadOnly), true, attrs);
        click(sheet, sheet.CheckConnectBtn);
        ASSERT_FALSE(prompts.isEmpty());
        EXPECT_EQ(prompts.last().Message, "Success!");
        EXPECT_EQ(prompts.last().Icon, MB_ICONINFORMATION);
    }

    int index = pg;
    QString name;
    // Really connects to the server. The checks on the list window below depend on this connection
    // being open.
    ASSERT_TRUE(form.ConnectReportDatabase(QString(), QString(), nullptr, index, name, false, false, coUserInput));
    ASSERT_TRUE(form.IsDBConnectionConnected(form.DBConnectionInfoList(), pg));
    TGridFrm frm(&form, form.Lists().Context());
    frm.SetupList(gfitDatabases);
    const int row = rowNamed(frm, 2, "Shop on PostgreSQL");
    ASSERT_GT(row, 0);
    // The password column shows a fixed mask.
    EXPECT_EQ(frm.Grid->Cells(7, row), "**********");
    // An import replaces the lists, so it is not offered while one of their databases is
    // connected.
    EXPECT_FALSE(frm.BtnWorkspaceImport->isEnabled());
    frm.SelectRow(row);
    // A connected database can be looked at but not removed, cloned or edited.
    EXPECT_FALSE(frm.DelBtn->isEnabled());
    EXPECT_FALSE(frm.CloneBtn->isEnabled());
    EXPECT_FALSE(frm.EditBtn->isEnabled());
    EXPECT_TRUE(frm.InfoBtn->isEnabled());
    frm.resize(760, 300);
    frm.show();
    QCoreApplication::processEvents();
    const QImage picture = grabImage(&frm);
    keepArtefact(picture, "RegisteredLists", "databases-connected-postgresql");
    EXPECT_TRUE(frm.DbActiveConnect);
    // The connection opened above is closed by the test itself, the data sheet first, while the
    // list that pg indexes still exists.
    form.DataSheet().Close();
    TForm1::CloseRegisteredConnection(form.DBConnectionInfoList(), pg);
}

// --- the list exported through every filter ------------------------------------------

class RegisteredListsInterop : public RegisteredListsGui {};

TEST_F(RegisteredListsInterop, EveryExportOfTheDatabaseListHoldsTheMaskNeverThePassword)
{
    const QString secret = QStringLiteral("Pg-s3cret#42");
    TForm1 form;
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddPGSQL, dntUnknown);
    attrs.SetParamValue(cprName, "Shop on PostgreSQL");
    attrs.SetParamValue(cprServer, "127.0.0.1");
    attrs.SetParamValue(cprDatabase, "shop");
    attrs.SetParamValue(cprUserName, "clerk");
    attrs.SetParamValue(cprPassword, secret);
    form.DBConnectionInfoList()->Add(attrs);
    TGridFrm frm(&form, form.Lists().Context());
    frm.SetupList(gfitDatabases);

    // Captured by reference, so each round of the loop directs the next export to its own file.
    QString target;
    QList<FileRequest> requests;
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return target;
    });
    const QByteArray secret8 = secret.toUtf8();
    // A format may store text as UTF-16, where the UTF-8 search would miss it. The 12 characters
    // take two bytes each, giving 24 bytes to look for.
    const QByteArray secret16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
    // The file name's extension decides which format is written.
    for (const char *ext : {".xlsx", ".xls", ".ods", ".slk", ".html", ".xml", ".rtf", ".pdf", ".csv", ".txt"}) {
        target = home.path("databases") + ext;
        click(frm, frm.ExportBtn);
        EXPECT_EQ(requests.last().fileName, "Registered Databases");
        const QByteArray bytes = workspaceBytes(target);
        // An empty file would pass the search for the password without proving anything.
        ASSERT_FALSE(bytes.isEmpty()) << ext;
        EXPECT_FALSE(bytes.contains(secret8) || bytes.contains(secret16)) << ext;
        // The packed and compressed formats are searched as their readers see them.
        if (QString(ext) == ".xlsx" || QString(ext) == ".ods") {
            // The script unpacks every part of the archive and prints two answers: whether any
            // part holds the password, and whether any part holds the mask. "False True" is the
            // one good result.
            const ProgramRun run = runWithTimeLimit(
                "/usr/bin/python3",
                {"-c",
                 "import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nparts=[z.read(n) for n in z.namelist()]\n"
                 "print(any(sys.argv[2].encode() in p for p in parts), any(b'**********' in p for p in parts))",
                 target, secret},
                60000);
            EXPECT_EQ(run.out.trimmed(), "False True") << ext << run.err.toStdString();
        } else if (QString(ext) == ".pdf") {
            const ProgramRun text = runWithTimeLimit("pdftotext", {target, "-"}, 60000);
            EXPECT_FALSE(text.out.contains(secret8));
            EXPECT_TRUE(text.out.contains("**********")) << text.out.toStdString();
        } else if (QString(ext) != ".xls") {
            // Being absent is not enough: the mask must be there, which shows that the password
            // column was exported at all.
            EXPECT_TRUE(bytes.contains("**********")) << ext;
        }
    }
    // The last extension of the loop is remembered as the next default.
    EXPECT_EQ(form.Settings.LastExportGridExt, ".txt");
}
