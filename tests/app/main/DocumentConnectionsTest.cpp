// Connections that come from documents, as the main window opens them: a
// template's connection registered by selecting its row and then opened
// from the table drop-down, the SQL completion and a database repository,
// and the registered databases of an imported workspace. Each is checked as
// a template's connection: a key that loads a library is refused by name,
// and the library is never loaded.
#include "app/dialogs/GridFrm.h"
#include "app/main/MainBackForward.h"
#include "app/main/MainCompletion.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainLists.h"
#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/DriverProbes.h"
#include "tests/wzcommon/dataaccess/OdbcTestSupport.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class DocumentConnectionGui : public AppGuiTest {
protected:
    void SetUp() override
    {
        AppGuiTest::SetUp();
        // Failures of event handlers reach the message box, as in the program.
        previousErrors = SetControlErrorHandler([](const QString &message) { ShowApplicationError(message); });
        database = home.path("shop.db");
        ASSERT_TRUE(createSQLiteTable(database, "create table reports (ID integer, ReportContent blob)"));
        folder = home.path("reports");
        QDir().mkpath(folder);
    }

    // The description a colleague's template carries: SQLite through ODBC,
    // with an extension to load.
    void describeLoadExt(TConnectionAttrs &attrs) const
    {
        attrs.Initialize(grwADO, ddSQLite, dntConString);
        attrs.SetParamValue(cprName, QStringLiteral("Shop"));
        attrs.SetParamValue(
            cprDatabase, QStringLiteral("<constr>Driver=SQLite3;Database=%1;LoadExt=%2").arg(database, marker.library));
    }
    QString saveTemplate(const QString &file, const QString &description, const TConnectionAttrs *attrs) const
    {
        TWZReport report;
        report.ReportOptions()->SetDescription(description);
        TwzReportDataOptions *data = report.DataOptions();
        if (attrs) {
            data->SetDataSourceType(rdstDB);
            data->SetConnectionAttrs(attrs);
            data->SetDatasetType(rdstQuery);
            data->SetDatasetText(QStringLiteral("select * from reports"));
        } else {
            data->SetDataSourceType(rdstList);
        }
        const QString path = folder + QLatin1Char('/') + file;
        report.SaveToFile(path);
        return path;
    }
    void showWindow(TForm1 &form)
    {
        form.resize(900, 600);
        form.ChangeDir(folder, QStringLiteral("Reports"), QStringLiteral("Report files"));
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    static int rowOf(TForm1 &form, const QString &file)
    {
        for (int row = 1; row < form.Grid->RowCount(); ++row)
            if (form.Grid->Cells(1, row) == file)
                return row;
        return -1;
    }
    static void click(QWidget *widget, const QPoint &at)
    {
        ASSERT_TRUE(widget->isEnabled());
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    static void clickDataSourceTab(TForm1 &form)
    {
        QTabBar *tabs = form.DesignPages;
        click(tabs, tabs->tabRect(1).center());
        ASSERT_EQ(tabs->currentIndex(), 1);
    }
    // Drops the table list down with its arrow, as the user does, and
    // closes it again.
    static void dropTables(TForm1 &form)
    {
        QComboBox *combo = form.DataPanel().Controls().CmbTableName;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow,
                                                           combo);
        click(combo, arrow.center());
        combo->hidePopup();
    }
    // Chooses a registered database in the combo with the keyboard.
    static void chooseDatabase(TForm1 &form, const QString &name)
    {
        const int target = form.DataPanel().Controls().DSCombo->findText(name);
        ASSERT_GE(target, 0) << name.toStdString();
        form.DataPanel().Controls().DSCombo->setFocus();
        while (form.DataPanel().Controls().DSCombo->currentIndex() != target) {
            const int before = form.DataPanel().Controls().DSCombo->currentIndex();
            QTest::keyClick(form.DataPanel().Controls().DSCombo, before < target ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(form.DataPanel().Controls().DSCombo->currentIndex(), before);
        }
        QCoreApplication::processEvents();
    }
    // The messages shown since the last call, and whether one is the
    // refusal of the LoadExt key.
    bool refusedLoadExt()
    {
        const QStringList shown = promptMessages();
        prompts.clear();
        for (const QString &message : shown)
            if (message.contains(QLatin1String("ConErr-00003: ")) && message.contains(QLatin1String("\"LoadExt\"")))
                return true;
        ADD_FAILURE() << "shown: " << shown.join(QLatin1String(" | ")).toStdString();
        return false;
    }

    void TearDown() override
    {
        SetControlErrorHandler(previousErrors);
        AppGuiTest::TearDown();
    }

    MarkerDriver marker;
    QString database;
    QString folder;
    TControlErrorHandler previousErrors;
};

TEST_F(DocumentConnectionGui, ASelectedReportsConnectionIsCheckedWhereverItIsOpened)
{
    saveTemplate(QStringLiteral("a.dtt"), QStringLiteral("Plain"), nullptr);
    TConnectionAttrs loadExt;
    describeLoadExt(loadExt);
    saveTemplate(QStringLiteral("b.dtt"), QStringLiteral("Shop"), &loadExt);
    TForm1 form;
    showWindow(form);
    TDBConnectionInfoList &databases = *form.DBConnectionInfoList();
    QStringList before;
    for (int i = 0; i < databases.Count(); ++i)
        before << databases.GetItem(i)->Name();

    // The user picks the colleague's report in the list.
    const int row = rowOf(form, QStringLiteral("b.dtt"));
    ASSERT_GT(row, 0);
    click(form.Grid->viewport(), form.Grid->CellRect(1, row).center());
    ASSERT_EQ(form.Report()->ReportOptions()->Description(), QStringLiteral("Shop"));

    // Its connection is listed so the data-source panel can show it, as a
    // document's; nothing registered before changed.
    const int shop = databases.IndexOfName(QStringLiteral("Shop"));
    ASSERT_GE(shop, 0);
    EXPECT_TRUE(databases.GetItem(shop)->FromDocument());
    for (const QString &name : before)
        EXPECT_FALSE(databases.GetItem(databases.IndexOfName(name))->FromDocument()) << name.toStdString();
    clickDataSourceTab(form);
    EXPECT_EQ(form.DataPanel().Controls().DSCombo->Text(), QStringLiteral("Shop"));

    // The table drop-down opens the entry: refused by the key, not loaded.
    prompts.clear();
    dropTables(form);
    EXPECT_TRUE(refusedLoadExt());
    EXPECT_FALSE(marker.loaded());
    keepArtefact(grabImage(&form), "app", "document-connection-refused");

    // The completion of the SQL editor connects the same entry.
    form.DSMemo->setText(QStringLiteral("select * from "));
    form.DSMemo->setFocus();
    form.DSMemo->setCursorPosition(0, 14);
    QTest::keyClick(form.DSMemo, Qt::Key_Space, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(refusedLoadExt());
    EXPECT_FALSE(form.Completion().SynCompletionProposal()->IsOpen());
    EXPECT_FALSE(marker.loaded());

    // A repository of reports stored in that database, reached with the
    // Forward button; the typed SQL is not kept.
    TwzReportRepositoryList &repositories = *form.ReportRepositoryList();
    ASSERT_NE(repositories.Add(QStringLiteral("Shop reports"), QStringLiteral("Shop"), rdstQuery,
                               QStringLiteral("select * from reports"), QStringLiteral("ReportContent")),
              nullptr);
    repositories.MoveItem(repositories.IndexOfName(QStringLiteral("Shop reports")), repositories.ItemIndex() + 1);
    form.BackForward().UpdateStatus();
    auto *forward = namedPart<TwzSoftButton>(form, "ForwardBtn");
    answer = IDNO;
    click(forward, forward->rect().center());
    ASSERT_EQ(repositories.ItemIndex(), repositories.IndexOfName(QStringLiteral("Shop reports")));
    EXPECT_TRUE(refusedLoadExt());
    EXPECT_FALSE(marker.loaded());
}

// A colleague's folder where one template's connection names a data-link
// file: listing the folder and picking another template never opens that
// file (the kernel reports every open of it); only using that template's
// own connection does.
TEST_F(DocumentConnectionGui, ASiblingsDataLinkIsReadOnlyForItsOwnTemplate)
{
    const QString link = folder + QStringLiteral("/shop.udl");
    TConnectionAttrs linked;
    linked.Initialize(grwADO, ddSQLite, dntConString);
    linked.SetParamValue(cprName, QStringLiteral("Linked"));
    linked.SetParamValue(cprDatabase, QStringLiteral("<constr>File Name=") + link);
    saveTemplate(QStringLiteral("a.dtt"), QStringLiteral("Plain"), nullptr);
    saveTemplate(QStringLiteral("b.dtt"), QStringLiteral("Linked"), &linked);
    WriteUdlFile(link, QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DSN=nowhere\""));

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(link).constData(), IN_OPEN), 0);
    const auto opens = [watch] {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                count += (event->mask & IN_OPEN) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return count;
    };

    {
        TForm1 form;
        showWindow(form);
        ASSERT_GT(rowOf(form, QStringLiteral("b.dtt")), 0);
        const int row = rowOf(form, QStringLiteral("a.dtt"));
        ASSERT_GT(row, 0);
        click(form.Grid->viewport(), form.Grid->CellRect(1, row).center());
        ASSERT_EQ(form.Report()->ReportOptions()->Description(), QStringLiteral("Plain"));
        EXPECT_EQ(opens(), 0) << "listing the folder and picking a.dtt opened b.dtt's data-link file";

        // The template's own connection reads it.
        click(form.Grid->viewport(), form.Grid->CellRect(1, rowOf(form, QStringLiteral("b.dtt"))).center());
        ASSERT_EQ(form.Report()->ReportOptions()->Description(), QStringLiteral("Linked"));
        clickDataSourceTab(form);
        prompts.clear();
        dropTables(form);
        EXPECT_GT(opens(), 0);
        prompts.clear();
    }
    ::close(watch);
}

TEST_F(DocumentConnectionGui, AnImportedWorkspacesDatabasesAreDocumentsWhateverTheFileSays)
{
    // The user's own report over a database of the user's.
    TConnectionAttrs own;
    own.Initialize(grwFireDAC, ddSQLite, dntFile);
    own.SetParamValue(cprName, QStringLiteral("Own"));
    own.SetParamValue(cprDatabase, database);
    saveTemplate(QStringLiteral("a.dtt"), QStringLiteral("Plain"), &own);

    // A workspace file from elsewhere with the same folder of reports,
    // whose database entry calls itself the user's.
    const QString made = home.path("received.workspace");
    {
        TForm1 maker;
        maker.ChangeDir(folder, QStringLiteral("Reports"), QStringLiteral("Report files"));
        TConnectionAttrs loadExt;
        describeLoadExt(loadExt);
        maker.DBConnectionInfoList()->Add(loadExt);
        ASSERT_FALSE(maker.DBConnectionInfoList()->GetItem(maker.DBConnectionInfoList()->Count() - 1)->FromDocument());
        ASSERT_TRUE(maker.SaveWorkspace(made));
        // Nothing of it becomes the user's own workspace.
        maker.ReportRepositoryList()->Clear();
        maker.DBConnectionInfoList()->Clear();
    }
    TForm1 form;
    showWindow(form);
    ASSERT_EQ(form.DBConnectionInfoList()->IndexOfName(QStringLiteral("Shop")), -1);

    // Imported in the window of the registered lists.
    ScopedFileRequestHandler files([&](const FileRequest &) -> std::optional<QString> { return made; });
    TGridFrm frm(&form, form.Lists().Context());
    frm.SetupList(gfitRepositories);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    click(frm.BtnWorkspaceImport, frm.BtnWorkspaceImport->rect().center());
    frm.close();
    TDBConnectionInfoList &databases = *form.DBConnectionInfoList();
    const int shop = databases.IndexOfName(QStringLiteral("Shop"));
    ASSERT_GE(shop, 0);
    for (int i = 0; i < databases.Count(); ++i)
        EXPECT_TRUE(databases.GetItem(i)->FromDocument()) << databases.GetItem(i)->Name().toStdString();

    // Opened from the main window, it is refused as a template's would be.
    ASSERT_EQ(form.Report()->ReportOptions()->Description(), QStringLiteral("Plain"));
    clickDataSourceTab(form);
    chooseDatabase(form, QStringLiteral("Shop"));
    prompts.clear();
    dropTables(form);
    EXPECT_TRUE(refusedLoadExt());
    EXPECT_FALSE(marker.loaded());
}

TEST_F(DocumentConnectionGui, ATemplateOnTheUsersSQLiteDataSourceReadsThroughTheProgramsOwnDriver)
{
    // The SQLite data source the program writes for its examples, which the
    // user once picked: registered as the user's own.
    PrivateOdbcConfig cfg;
    cfg.write(QStringLiteral("odbcinst.ini"), QByteArray("[SQLite3]\nDriver=") + kSqliteDriverLib + "\n");
    cfg.write(QStringLiteral("user-odbc.ini"), "[tabulix]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(database)
                                                   + "\nNoCreat=1\n[nofile]\nDriver=SQLite3\n");
    // The driver manager keeps the folder it read first; the window's home
    // points elsewhere.
    qputenv("ODBCSYSINI", cfg.folder().toUtf8());
    qputenv("ODBCINI", cfg.path(QStringLiteral("user-odbc.ini")).toUtf8());
    const auto describe = [](TConnectionAttrs &attrs, const QString &dsn) {
        attrs.Initialize(grwFireDAC, ddUnknown, dntUnknown);
        attrs.SetParamValue(cprName, QStringLiteral("Examples"));
        attrs.SetParamValue(cprDriverID, QStringLiteral("ODBC"));
        attrs.SetParamValue(cprDataSource, dsn);
    };
    TConnectionAttrs examples;
    describe(examples, QStringLiteral("tabulix"));

    // Received reports on that place: one whose query loads a library, one
    // that reads, and one on a data source that names no file.
    const auto saveQuery = [&](const QString &file, const QString &dsn, const QString &sql) {
        TWZReport report;
        report.ReportOptions()->SetDescription(file);
        TConnectionAttrs attrs;
        describe(attrs, dsn);
        TwzReportDataOptions *data = report.DataOptions();
        data->SetDataSourceType(rdstDB);
        data->SetConnectionAttrs(&attrs);
        data->SetDatasetType(rdstQuery);
        data->SetDatasetText(sql);
        report.SaveToFile(folder + QLatin1Char('/') + file);
    };
    saveQuery(QStringLiteral("a.dtt"), QStringLiteral("tabulix"),
              QStringLiteral("select load_extension('%1')").arg(marker.library));
    saveQuery(QStringLiteral("b.dtt"), QStringLiteral("tabulix"), QStringLiteral("select count(*) as n from reports"));
    saveQuery(QStringLiteral("c.dtt"), QStringLiteral("nofile"), QStringLiteral("select 1"));
    TForm1 form;
    form.DBConnectionInfoList()->Add(examples);
    ASSERT_FALSE(form.DBConnectionInfoList()->GetItem(form.DBConnectionInfoList()->Count() - 1)->FromDocument());
    form.Settings.IntegratedPreview = true;
    showWindow(form);

    // Picked in the list and previewed with Ctrl+P, as the user does.
    const auto preview = [&](const QString &file) {
        const int row = rowOf(form, file);
        ASSERT_GT(row, 0);
        click(form.Grid->viewport(), form.Grid->CellRect(1, row).center());
        ASSERT_EQ(form.Report()->ReportOptions()->Description(), file);
        prompts.clear();
        pressKey(form, Qt::Key_P, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    preview(QStringLiteral("a.dtt"));
    const QString loading = promptMessages().join(QLatin1String(" | "));
    EXPECT_FALSE(loading.isEmpty());
    EXPECT_FALSE(marker.loaded()) << "the template's query loaded a library; shown: " << loading.toStdString();

    preview(QStringLiteral("b.dtt"));
    EXPECT_EQ(promptMessages().join(QLatin1String(" | ")).toStdString(), "");

    preview(QStringLiteral("c.dtt"));
    const QString refused = promptMessages().join(QLatin1String(" | "));
    EXPECT_TRUE(refused.contains(QLatin1String("ConErr-00005: "))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QLatin1String("register the SQLite file itself as an SQLite database")))
        << refused.toStdString();
    keepArtefact(grabImage(&form), "app", "document-connection-sqlite-odbc-refused");
    EXPECT_FALSE(marker.loaded());
}

// The user's reports on the user's SQLite file, and a colleague's template
// naming its connection otherwise on that same file: previewing the
// colleague's template carries its name onto nothing of the user's, whether
// the user's database was registered before or only the reports name it.
TEST_F(DocumentConnectionGui, AReceivedTemplateOnTheSameFileLeavesTheUsersReportsTheirConnection)
{
    TConnectionAttrs own;
    own.Initialize(grwFireDAC, ddSQLite, dntFile);
    own.SetParamValue(cprName, QStringLiteral("Shop data"));
    own.SetParamValue(cprDatabase, database);
    TConnectionAttrs colleague;
    colleague.Initialize(grwFireDAC, ddSQLite, dntFile);
    colleague.SetParamValue(cprName, QStringLiteral("Colleague data"));
    colleague.SetParamValue(cprDatabase, database);
    const QStringList users{QStringLiteral("sales.dtt"), QStringLiteral("huge.dtt")};
    QMap<QString, QByteArray> bytes;
    for (const QString &file : users) {
        QFile saved(saveTemplate(file, file, &own));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        bytes[file] = saved.readAll();
    }
    saveTemplate(QStringLiteral("colleague.dtt"), QStringLiteral("colleague.dtt"), &colleague);

    for (const bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "the user's database registered" : "only the reports name it");
        TForm1 form;
        TDBConnectionInfoList &databases = *form.DBConnectionInfoList();
        databases.Clear();
        if (registered)
            databases.Add(own);
        form.Settings.IntegratedPreview = true;
        showWindow(form);
        // Whatever is asked is answered Yes: a question to save writes.
        answer = IDYES;
        const auto preview = [&](const QString &file) {
            const int row = rowOf(form, file);
            ASSERT_GT(row, 0);
            click(form.Grid->viewport(), form.Grid->CellRect(1, row).center());
            ASSERT_EQ(form.Report()->ReportOptions()->Description(), file);
            pressKey(form, Qt::Key_P, Qt::ControlModifier);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // The colleague's template is the first in the list, so it is the
        // one selected at the start.
        ASSERT_EQ(form.Report()->ReportOptions()->Description(), QStringLiteral("colleague.dtt"));
        prompts.clear();
        preview(QStringLiteral("colleague.dtt"));
        // Nor is the colleague's template given the user's name.
        EXPECT_EQ(form.Report()->DataOptions()->ConnectionAttrs()->Name(), QStringLiteral("Colleague data"));
        for (const QString &file : users) {
            SCOPED_TRACE(file.toStdString());
            preview(file);
            EXPECT_EQ(form.Report()->DataOptions()->ConnectionAttrs()->Name(), QStringLiteral("Shop data"));
            QTabBar *pages = form.Pages->tabBar();
            click(pages, pages->tabRect(form.Pages->indexOf(form.DesignSheet)).center());
            ASSERT_EQ(form.Pages->currentWidget(), form.DesignSheet);
            clickDataSourceTab(form);
            EXPECT_EQ(form.DataPanel().Controls().DSCombo->Text(), QStringLiteral("Shop data"));
        }
        keepArtefact(grabImage(&form), "app",
                     registered ? "document-connection-own-name-registered" : "document-connection-own-name");
        // Leaving the user's report asks nothing: it was not changed.
        preview(QStringLiteral("colleague.dtt"));
        EXPECT_EQ(promptMessages().join(QLatin1String(" | ")).toStdString(), "");
        for (const QString &file : users) {
            QFile saved(folder + QLatin1Char('/') + file);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_EQ(saved.readAll(), bytes[file]) << file.toStdString();
        }
        // The user changes a report's description and, leaving it, saves it:
        // the file keeps its own connection name.
        preview(users.last());
        click(form.Pages->tabBar(), form.Pages->tabBar()->tabRect(form.Pages->indexOf(form.DesignSheet)).center());
        click(form.DesignPages, form.DesignPages->tabRect(0).center());
        form.DescrMemo->setFocus();
        form.DescrMemo->selectAll();
        QTest::keyClicks(form.DescrMemo, "Checked");
        preview(QStringLiteral("colleague.dtt"));
        EXPECT_TRUE(promptMessages().join(QLatin1String(" | ")).contains(QLatin1String("Report template was changed")));
        {
            QFile saved(folder + QLatin1Char('/') + users.last());
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            const QByteArray text = saved.readAll();
            EXPECT_TRUE(text.contains("Description = 'Checked'")) << text.left(600).toStdString();
            EXPECT_TRUE(text.contains("Value = 'Shop data'")) << text.left(600).toStdString();
            EXPECT_FALSE(text.contains("Colleague data"));
        }
        // The next round starts from the user's reports as they were.
        {
            QFile saved(folder + QLatin1Char('/') + users.last());
            ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(saved.write(bytes[users.last()]), bytes[users.last()].size());
        }
        // No registered database took the colleague's name in place of its own.
        if (const int taken = databases.IndexOfName(QStringLiteral("Colleague data")); taken >= 0) {
            EXPECT_TRUE(databases.GetItem(taken)->FromDocument());
        }
        if (registered) {
            const int index = databases.IndexOfName(QStringLiteral("Shop data"));
            ASSERT_GE(index, 0);
            EXPECT_FALSE(databases.GetItem(index)->FromDocument());
        }
        answer = -1;
    }
}

} // namespace
