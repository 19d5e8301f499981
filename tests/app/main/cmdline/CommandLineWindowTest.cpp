// The command line carried out by the main window: read-only mode, the data
// source tab, the preview of a SQLite template with the command line's SQL
// parameter, macro and printer values, the login of its preview, and the
// program itself run without a display: its exit status, its messages on
// standard error and the passwords wiped from its argument memory.
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"
#include "app/main/cmdline/MainWindowCommandLine.h"
#include "app/preview/repview.h"
#include "app/services/CommandLine.h"
#include "platform/data/DataSet.h"
#include "tests/app/main/cmdline/CommandLineTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportParams.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A main window whose questions and preview are recorded; the preview
// formats the report through the engine.
class CommandLineForm : public TForm1 {
public:
    QStringList calls;
    // What the preview saw of the command line while it ran.
    bool sawCommandLinePreview = false;
    TCommandLineState sawValues;
    int formattedPages = 0;
    bool previewOpen = false;

    bool ShowEnterValueDialog(const QString &, const QString &Label, QString &) override
    {
        calls << QStringLiteral("macro ") + Label;
        return false;
    }
    bool AskQueryParam(TDBDrv, TwzSQLParam &Param) override
    {
        calls << QStringLiteral("param ") + Param.Name;
        return false;
    }
    bool ShowLogin(TLoginValues &) override
    {
        calls << QStringLiteral("login");
        return false;
    }
    bool ShowPrinterPickList(const QString &, const QString &Message, const QStringList &, int &) override
    {
        calls << QStringLiteral("printers ") + Message;
        return false;
    }
    bool ExecuteDesigner() override
    {
        calls << QStringLiteral("designer");
        return false;
    }
    bool CreatePreviewWindow(const TPreviewRequest &) override
    {
        calls << QStringLiteral("preview");
        sawCommandLinePreview = PreparingCommandLinePreview;
        sawValues = CommandLineState();
        previewOpen = true;
        return true;
    }
    bool ExecutePreviewWindow() override
    {
        TPreviewImage image;
        PreviewRunning = true;
        const bool formatted = Report()->FormatPages(100, &image, nullptr, nullptr, nullptr);
        formattedPages = Report()->PageCount();
        Report()->UnloadPreview();
        return formatted && PreviewRunning;
    }
    void FreePreviewWindow() override { previewOpen = false; }
    bool PreviewWindowExists() const override { return previewOpen; }
};

int countRecords(TDataSet *dataset)
{
    int count = 0;
    for (dataset->First(); !dataset->Eof(); dataset->Next())
        ++count;
    return count;
}

class CommandLineWindowGui : public AppGuiTest {
protected:
    void SetUp() override
    {
        AppGuiTest::SetUp();
        ResetCommandLineState();
        QDir().mkpath(folder);
    }
    void TearDown() override { ResetCommandLineState(); }

    // A template over ORDERS (IDs 1 to 1,000) of a SQLite file.
    void saveOrdersTemplate(const QString &sql)
    {
        const QString database = home.path("orders.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cmdline-orders"));
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE ORDERS (ID INTEGER PRIMARY KEY, REGION TEXT)"));
            db.transaction();
            ASSERT_TRUE(q.prepare("INSERT INTO ORDERS VALUES (?, ?)"));
            for (int id = 1; id <= 1000; ++id) {
                q.addBindValue(id);
                q.addBindValue(id % 2 ? QStringLiteral("North") : QStringLiteral("South"));
                ASSERT_TRUE(q.exec());
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cmdline-orders"));
        TWZReport report;
        describeSQLiteQuery(report, database, sql);
        report.ReportOptions()->SetDescription("Orders");
        report.SaveToFile(folder + "/orders.dtt");
    }

    void process(CommandLineForm &form, const QStringList &arguments)
    {
        form.resize(900, 600);
        showActive(&form);
        TMainWindowCommandLineHost host(form);
        ProcessCommandLine(QStringList{"tabulix"} + arguments, host);
    }

    const QString folder = home.path("reports");
};

TEST_F(CommandLineWindowGui, ReadOnlyModeHidesTheDesignTabs)
{
    saveOrdersTemplate("select * from ORDERS");
    CommandLineForm form;
    process(form, {folder + "/orders.dtt", "/readonly"});
    EXPECT_TRUE(form.ReadOnlyMode);
    EXPECT_FALSE(form.EditingAllowed());
    EXPECT_FALSE(form.DesignPages->isVisible());
    EXPECT_TRUE(form.Label3->isVisible());
    EXPECT_EQ(form.Label3->text(), "Read only mode");
    EXPECT_FALSE(form.Command("NDisableEditing")->isEnabled());
    EXPECT_EQ(form.RepositoryFolder(), folder);
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Orders");
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(CommandLineWindowGui, ADamagedTemplateIsNamedAndNothingTakesItsPlace)
{
    saveOrdersTemplate("select * from ORDERS");
    // Its first 1,500 bytes, beside the good one and sorted after it.
    const QString truncated = folder + "/z-truncated.dtt";
    {
        QFile in(folder + "/orders.dtt");
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray head = in.read(1500);
        ASSERT_EQ(head.size(), 1500);
        QFile out(truncated);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(head);
    }
    CommandLineForm form;
    process(form, {truncated, "/p"});
    EXPECT_FALSE(form.calls.contains("preview")) << form.calls.join('|').toStdString();
    EXPECT_EQ(form.formattedPages, 0);
    EXPECT_NE(form.Pages->currentWidget(), form.PreviewSheet);
    // The damaged file's row stays chosen, with nothing of the other report.
    const TwzReportDescr *selected = form.RowDescr(form.Grid->Row());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->FileName, truncated);
    EXPECT_EQ(form.FailedReport(), truncated);
    EXPECT_NE(form.Report()->ReportOptions()->Description(), "Orders");
    EXPECT_NE(form.Report()->TemplateFileName(), folder + "/orders.dtt");
    EXPECT_NE(form.DescrMemo->text(), "Orders");
    // Every message names the file; the loading error is shown once.
    QStringList shown;
    int loadingErrors = 0;
    for (const TPromptRequest &p : prompts) {
        shown << p.Message;
        EXPECT_TRUE(p.Message.contains(truncated)) << p.Message.toStdString();
        loadingErrors += p.Message.startsWith("An error occurred while loading template.") ? 1 : 0;
    }
    EXPECT_EQ(loadingErrors, 1) << shown.join('|').toStdString();
    keepArtefact(grabImage(&form), "app", "damaged-template");

    // Choosing the good report loads it, and its preview runs.
    prompts.clear();
    form.Grid->FocusCell(1, form.Grid->Row() == 1 ? 2 : 1, true);
    EXPECT_TRUE(form.FailedReport().isEmpty());
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Orders");
    form.RunPreview();
    EXPECT_TRUE(form.calls.contains("preview"));
    EXPECT_GE(form.formattedPages, 1);
}

// Damaged copies of an order list beside the good one. Each, previewed
// from the command line or chosen in the report list, gives one message
// that names its file, and nothing is previewed of it; the good report
// asked for on the command line loads and previews without a word about
// the damaged ones, whose names sort before it.
TEST_F(CommandLineWindowGui, EveryDamagedTemplateIsNamedOnceAndNeverPreviewed)
{
    // What the program's start registers, so that templates load.
    RegisterReportClasses();
    saveOrdersTemplate("select * from ORDERS");
    const QString damaged = home.path("damaged");
    QDir().mkpath(damaged);
    const QString good = damaged + "/orders.dtt";
    {
        TWZReport report;
        describeSQLiteQuery(report, home.path("orders.sqlite"), "select ID, REGION as CUSTOMER, REGION from ORDERS");
        layOutOrders(report);
        report.SaveToFile(good);
    }
    const QList<DamagedTemplate> copies = writeDamagedTemplates(good, damaged);
    ASSERT_EQ(copies.size(), 6);
    const auto namedOnce = [this](const QString &path) {
        QStringList shown;
        for (const TPromptRequest &p : prompts)
            shown << p.Message;
        ASSERT_EQ(prompts.size(), 1) << shown.join("\n--\n").toStdString();
        EXPECT_EQ(prompts[0].Message.count(path), 1) << prompts[0].Message.toStdString();
        EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
        // No class without a name, no blank where a name belongs.
        EXPECT_FALSE(prompts[0].Message.contains("  ")) << prompts[0].Message.toStdString();
    };
    // Each run as the program starts with a command line: no repository
    // opened before it, none remembered from the run before.
    QString workspace;
    const auto forgetWorkspace = [&workspace] {
        if (!workspace.isEmpty())
            QFile::remove(workspace);
    };
    for (const DamagedTemplate &copy : copies) {
        SCOPED_TRACE(copy.damage);
        prompts.clear();
        CommandLineForm form;
        process(form, {copy.path, "/p"});
        namedOnce(copy.path);
        EXPECT_FALSE(form.calls.contains("preview")) << form.calls.join('|').toStdString();
        EXPECT_EQ(form.formattedPages, 0);
        EXPECT_NE(form.Pages->currentWidget(), form.PreviewSheet);
        workspace = form.WorkspaceFileName();
        form.close();
        forgetWorkspace();
    }

    // The good one: no message, previewed.
    {
        prompts.clear();
        CommandLineForm form;
        process(form, {good, "/p"});
        EXPECT_TRUE(promptMessages().isEmpty()) << promptMessages().join('\n').toStdString();
        EXPECT_TRUE(form.calls.contains("preview"));
        EXPECT_GT(form.formattedPages, 0);
        form.close();
        forgetWorkspace();
    }

    // Chosen in the list: one message each, the row marked, nothing
    // previewed; the good row still loads and previews.
    CommandLineForm form;
    form.resize(900, 600);
    showActive(&form);
    form.ChangeDir(damaged, "Damaged", QString());
    const auto rowOf = [&form](const QString &path) {
        for (int r = 1; r < form.Grid->RowCount(); ++r)
            if (form.RowDescr(r) && form.RowDescr(r)->FileName == path)
                return r;
        return -1;
    };
    form.Grid->FocusCell(1, rowOf(good), true);
    EXPECT_TRUE(form.FailedReport().isEmpty());
    for (const DamagedTemplate &copy : copies) {
        SCOPED_TRACE(copy.damage);
        const int row = rowOf(copy.path);
        ASSERT_GT(row, 0);
        prompts.clear();
        form.Grid->FocusCell(1, row, true);
        namedOnce(copy.path);
        EXPECT_EQ(form.FailedReport(), copy.path);
        // Preview pressed with its key, as the user presses it: nothing is
        // previewed.
        form.calls.clear();
        prompts.clear();
        QTest::keyClick(form.Grid, Qt::Key_P, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.calls.contains("preview"));
        EXPECT_NE(form.Pages->currentWidget(), form.PreviewSheet);
    }
    // The same key on the good row previews it.
    form.Grid->FocusCell(1, rowOf(good), true);
    form.calls.clear();
    QTest::keyClick(form.Grid, Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.calls.contains("preview")) << form.calls.join('|').toStdString();
    keepArtefact(grabImage(&form), "app/cmdline", "damaged-templates-list");
}

TEST_F(CommandLineWindowGui, DataSourceSwitchFocusesTheSqlEditor)
{
    saveOrdersTemplate("select * from ORDERS");
    CommandLineForm form;
    process(form, {folder + "/orders", "/ds"});
    EXPECT_EQ(form.DesignTab(), TDesignTab::DataSource);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == form.DSMemo || form.DSMemo->isAncestorOf(focus)) << focus->metaObject()->className();
    EXPECT_EQ(form.DSMemo->text(), "select * from ORDERS");
    EXPECT_TRUE(form.calls.isEmpty());
}

TEST_F(CommandLineWindowGui, PreviewTakesParametersMacrosAndPrinterValues)
{
    saveOrdersTemplate("select * from ORDERS where ID >= :MINID and REGION = <<REGION>>");
    CommandLineForm form;
    process(form,
            {folder + "/orders.dtt", "-PRINT", "/sqlparamnames=minid", "/sqlparamvalues=991", "/sqlparamtypes=integer",
             "/QUERYMACRO_Region=['North']", "/printercopies=3", "/printername=Default printer"});
    for (const TPromptRequest &p : prompts)
        ADD_FAILURE() << p.Message.toStdString();
    EXPECT_EQ(form.calls.join('|').toStdString(), "preview");
    EXPECT_TRUE(form.sawCommandLinePreview);
    EXPECT_EQ(form.sawValues.Copies, 3);
    // Kept while printing is pending; the default printer is not asked for.
    EXPECT_EQ(form.sawValues.PrinterName, "Default printer");
    EXPECT_TRUE(form.sawValues.Print);
    EXPECT_FALSE(CommandLineState().Print);
    EXPECT_FALSE(form.PreparingCommandLinePreview);
    EXPECT_FALSE(CommandLineState().PreviewRunning);
    ASSERT_NE(form.DataSheet().DataSet(), nullptr);
    EXPECT_EQ(GetDatasetSQLText(form.DataSheet().DataSet()).toStdString(),
              "select * from ORDERS where ID >= :MINID and REGION = 'North'");
    // 991, 993, ... 999.
    EXPECT_EQ(countRecords(form.DataSheet().DataSet()), 5);
    EXPECT_GE(form.formattedPages, 1);

    // Outside the command-line preview the same report asks for both.
    form.DataSheet().Close();
    form.calls.clear();
    EXPECT_FALSE(form.DataSheet().Open());
    EXPECT_EQ(form.calls.join('|').toStdString(), "macro <<REGION>> :|param MINID");

    // The system macros are literals of the database chosen in the wizard
    // while it is open; without a combo that applies they are asked for.
    const TCommandLineClock clock = SetCommandLineClock([] { return EncodeDateTime(2024, 3, 5, 14, 7, 9, 0); });
    const auto restoreClock = qScopeGuard([&clock] { SetCommandLineClock(clock); });
    form.SetDesignTab(TDesignTab::Description);
    form.calls.clear();
    QString value;
    EXPECT_FALSE(form.ApplySqlMacros("SYSTEM_DATE", value));
    EXPECT_EQ(form.calls.join('|').toStdString(), "macro <<SYSTEM_DATE>> :");
    const TWizardDatabaseCombo previous = SetWizardDatabaseCombo([] { return std::optional<QString>("Orders"); });
    const auto restoreWizard = qScopeGuard([&previous] { SetWizardDatabaseCombo(previous); });
    EXPECT_TRUE(form.ApplySqlMacros("SYSTEM_DATE", value));
    EXPECT_EQ(value, "'2024-03-05'");
}

TEST_F(CommandLineWindowGui, TheCommandLineLoginAnswersTheFirstLoginOnly)
{
    CommandLineForm form;
    TCommandLineState &state = CommandLineState();
    state.PreviewRunning = true;
    state.LoginUserName = "ann";
    state.LoginPassword = "pw";
    const auto login = [&form](QString &user, QString &password) {
        bool save = false, cancelled = true;
        form.GetConnectionParams(nullptr, nullptr, "Orders", grwFireDAC, ddPGSQL, dntUnknown, "localhost", "orders",
                                 QString(), false, false, user, password, save, cancelled);
        return !cancelled;
    };
    QString user, password;
    EXPECT_TRUE(login(user, password));
    EXPECT_EQ(user, "ann");
    EXPECT_EQ(password, "pw");
    EXPECT_TRUE(form.calls.isEmpty());
    // Refused: the next question is the dialog's.
    EXPECT_FALSE(login(user, password));
    EXPECT_EQ(form.calls, QStringList({"login"}));
}

TEST_F(CommandLineWindowGui, APreviewAskedForWhileTheCommandLinePreviewFormatsLeavesItShown)
{
    saveOrdersTemplate("select * from ORDERS");
    // The window's own preview, integrated in its Preview page.
    TForm1 form;
    form.resize(900, 600);
    showActive(&form);
    // The preview asked for again once the pages are being formatted, as
    // the Preview page chosen or the preview command given meanwhile: the
    // event loop runs between the pages.
    // The user presses the preview command's key (Ctrl+P) while the pages
    // are being formatted; the command must take it.
    int waits = 0;
    int requests = 0;
    int previewCommands = 0;
    QObject::connect(form.Command(TForm1::TCommand::NPreview), &QAction::triggered, &form,
                     [&previewCommands] { ++previewCommands; });
    std::function<void()> request = [&] {
        if (!ReportFormatting) {
            if (++waits < 10000)
                QMetaObject::invokeMethod(&form, request, Qt::QueuedConnection);
            return;
        }
        ++requests;
        QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    };
    QMetaObject::invokeMethod(&form, request, Qt::QueuedConnection);
    TMainWindowCommandLineHost host(form);
    ProcessCommandLine(QStringList{"tabulix", folder + "/orders.dtt", "/p"}, host);

    EXPECT_EQ(requests, 1);
    EXPECT_EQ(previewCommands, 1) << "Ctrl+P while formatting reached no preview command";
    EXPECT_EQ(form.Pages->currentWidget(), form.PreviewSheet);
    ASSERT_NE(PreviewFrm(), nullptr);
    EXPECT_TRUE(PreviewFrm()->isVisible());
    EXPECT_FALSE(PreviewFrm()->Formatting);
    EXPECT_GT(form.Report()->PageCount(), 1);
    EXPECT_EQ(PreviewFrm()->PanelText(2), QStringLiteral("Page 1 of %1").arg(form.Report()->PageCount()));
    for (const TPromptRequest &p : prompts)
        ADD_FAILURE() << p.Message.toStdString();
    keepArtefact(grabImage(&form), "app/cmdline", "preview-asked-again");
}

// --- the program ---------------------------------------------------------------

class CommandLineProgram : public ::testing::Test {
protected:
    TemporaryHome home;

    struct Run {
        int exitStatus = -1;
        QString errors;
    };
    Run run(const QStringList &arguments, const QString &workingFolder = QString())
    {
        QProcess program;
        if (!workingFolder.isEmpty())
            program.setWorkingDirectory(workingFolder);
        program.setProgram(QStringLiteral(TABULIX_PROGRAM));
        program.setArguments(arguments);
        program.setProcessEnvironment(environment());
        program.start();
        EXPECT_TRUE(program.waitForFinished(120000)) << "the program ends by itself";
        return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
    }
    // Without a display, the program's own settings in the test's home.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }
};

TEST_F(CommandLineProgram, UnattendedPrintRunsFailWithTheirMessage)
{
    QFile(home.path("orders.dtt")).open(QIODevice::WriteOnly);
    struct Case {
        QStringList arguments;
        QString message;
    };
    const QList<Case> cases{
        {{home.path("orders.dtt"), "-bogus"}, "Invalid command line parameters."},
        {{home.path("missing.dtt")}, "File does not exist:\n\"" + home.path("missing.dtt") + "\""},
        {{home.path("nowhere/x.dtt")}, "No such file or folder:\n\"" + home.path("nowhere/x.dtt") + "\""},
        {{home.path("orders.dtt"), "/sqlparamnames=A%#%B", "/sqlparamvalues=1"},
         "Parameter values list does not match the parameter names list."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Run result = run(c.arguments + QStringList{"/print", "/closewhendone", "/password=Sekr1t"});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(result.errors.contains(c.message)) << result.errors.toStdString();
        EXPECT_FALSE(result.errors.contains("Sekr1t"));
    }
}

// A path that is not there changes no repository: started twice from a
// shell's folder, the program registers neither that folder nor a database
// for it.
TEST_F(CommandLineProgram, AMissingPathRegistersNoRepository)
{
    const QString shell = home.path("shell");
    QDir().mkpath(shell);
    for (int start = 0; start < 2; ++start) {
        const Run result = run({home.path("nowhere/x.dtt"), "/print", "/closewhendone"}, shell);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(result.errors.contains("No such file or folder:")) << result.errors.toStdString();
    }
    QStringList workspaces;
    QDirIterator files(home.path(), {"*.workspace"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        workspaces << files.next();
    ASSERT_EQ(workspaces.size(), 1);
    QFile workspace(workspaces.first());
    ASSERT_TRUE(workspace.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(workspace.readAll());
    EXPECT_FALSE(text.contains(shell)) << text.toStdString();
    EXPECT_FALSE(text.contains("Repository_")) << text.toStdString();
}

// A template naming a server database that is neither registered nor a
// file: its login cannot be given without a display, and the run says so
// in words, never with an empty line.
TEST_F(CommandLineProgram, AnUnregisteredServerDatabaseSaysWhatWasAskedFor)
{
    const QString file = home.path("sales.dtt");
    {
        TWZReport report;
        TwzReportDataOptions *data = report.DataOptions();
        data->SetDataSourceType(rdstDB);
        TConnectionAttrs attrs;
        attrs.Initialize(grwFireDAC, ddPGSQL, dntAlias);
        attrs.SetParamValue(cprName, "Sales");
        attrs.SetParamValue(cprDatabase, "sales.db");
        data->SetConnectionAttrs(&attrs);
        data->SetDatasetType(rdstQuery);
        data->SetDatasetText("select * from orders");
        report.SaveToFile(file);
    }
    const Run result = run({file, "/print", "/closewhendone"});
    EXPECT_EQ(result.exitStatus, 1);
    for (const QString &line : result.errors.split('\n', Qt::SkipEmptyParts))
        EXPECT_NE(line.trimmed(), "Tabulix:") << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains("The database \"Sales\" asks for a user name and password"))
        << result.errors.toStdString();
}

TEST_F(CommandLineProgram, PasswordsLeaveTheArgumentMemory)
{
    QProcess program;
    program.setProgram(QStringLiteral(TABULIX_PROGRAM));
    program.setArguments({home.path(), "/password=Sekr1t", "-StaticPassword=Abc"});
    program.setProcessEnvironment(environment());
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(program.processId());
    QByteArray seen;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QFile file(cmdline);
        if (file.open(QIODevice::ReadOnly))
            seen = file.readAll();
        if (seen.contains("/password=") && !seen.contains("Sekr1t"))
            break;
        QThread::msleep(50);
    }
    program.kill();
    program.waitForFinished();
    EXPECT_FALSE(seen.contains("Sekr1t"));
    EXPECT_FALSE(seen.contains("Abc"));
    EXPECT_TRUE(seen.contains(QByteArray("/password=******\0-StaticPassword=***", 36))) << seen.toStdString();
}

} // namespace

namespace {

// The program run by a parent that reports the largest resident size of
// its children when it ends: the program's peak memory in KiB.
struct MeasuredRun {
    bool finished = false;
    int exitStatus = -1;
    QString errors;
    long peakKiB = -1;
};

MeasuredRun runMeasured(const QStringList &arguments, const QProcessEnvironment &environment)
{
    const QString parent = QStringLiteral(
        "import resource, subprocess, sys\n"
        "r = subprocess.run(sys.argv[1:])\n"
        "sys.stderr.write('\\npeak-kib=%d\\n' % resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
        "sys.exit(r.returncode)\n");
    QProcess program;
    program.setProgram(QStringLiteral("/usr/bin/python3"));
    program.setArguments(QStringList{QStringLiteral("-c"), parent, QStringLiteral(TABULIX_PROGRAM)} + arguments);
    program.setProcessEnvironment(environment);
    program.start();
    MeasuredRun run;
    run.finished = program.waitForFinished(120000);
    if (!run.finished) {
        program.kill();
        program.waitForFinished();
    }
    run.exitStatus = program.exitCode();
    run.errors = QString::fromLocal8Bit(program.readAllStandardError());
    const qsizetype at = run.errors.lastIndexOf(QLatin1String("peak-kib="));
    if (at >= 0)
        run.peakKiB = run.errors.mid(at + 9).trimmed().toLong();
    return run;
}

// A template over an ADO connection that names a data-link file.
void saveDataLinkTemplate(const QString &file, const QString &dataLink)
{
    TWZReport report;
    TwzReportDataOptions *data = report.DataOptions();
    data->SetDataSourceType(rdstDB);
    TConnectionAttrs attrs;
    attrs.Initialize(grwADO, ddUnknown, dntConString);
    attrs.SetParamValue(cprName, "Linked");
    attrs.SetParamValue(cprDatabase, QStringLiteral("<constr>FILE NAME=") + dataLink);
    data->SetConnectionAttrs(&attrs);
    data->SetDatasetType(rdstQuery);
    data->SetDatasetText("select 1");
    report.SaveToFile(file);
}

} // namespace

// Data-link files a template may name that are no small regular file of
// one level: a device without end, a pipe nobody writes, a file far larger
// than any data link, and one that names itself. The run of the template
// ends with a message naming the file; a harmless template opened beside
// it runs as it would alone; memory stays near what a run needs anyway.
TEST_F(CommandLineProgram, DataLinkFilesOfAnyKindEndTheRunNamingTheFile)
{
    const QString links = home.path("links");
    QDir().mkpath(links);
    const QString self = links + "/self.udl";
    {
        QFile f(self);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[oledb]\r\nFILE NAME=" + QFile::encodeName(self) + "\r\n");
    }
    const QString large = links + "/large.udl";
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[oledb]\r\n");
        for (int i = 0; i < 64; ++i)
            f.write(";" + QByteArray(1 << 16, 'x') + "\r\n");
        f.write("DSN=Sales;\r\n");
    }
    const QString pipe = links + "/pipe.udl";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // What a run of a harmless template takes, as the measure of the others.
    const QString alone = home.path("alone");
    QDir().mkpath(alone);
    TWZReport harmless;
    harmless.DataOptions()->SetDataSourceType(rdstList);
    harmless.SaveToFile(alone + "/harmless.dtt");
    const MeasuredRun baseline = runMeasured({alone + "/harmless.dtt", "/print", "/closewhendone"}, environment());
    ASSERT_TRUE(baseline.finished);
    ASSERT_GT(baseline.peakKiB, 0) << baseline.errors.toStdString();
    // Well under 100 MB, or near the harmless run where a sanitizer makes
    // every run larger.
    const long bound = std::max<long>(100 * 1024, baseline.peakKiB + 32 * 1024);

    for (const QString &link : {QStringLiteral("/dev/zero"), self, large, pipe}) {
        SCOPED_TRACE(link.toStdString());
        const QString folder = home.path("reports-" + QFileInfo(link).baseName());
        QDir().mkpath(folder);
        saveDataLinkTemplate(folder + "/linked.dtt", link);
        harmless.SaveToFile(folder + "/harmless.dtt");

        const MeasuredRun opened = runMeasured({folder + "/linked.dtt", "/print", "/closewhendone"}, environment());
        EXPECT_TRUE(opened.finished) << "the program ends after its message";
        EXPECT_EQ(opened.exitStatus, 1);
        EXPECT_TRUE(opened.errors.contains(u'"' + link + u'"')) << opened.errors.toStdString();
        EXPECT_FALSE(opened.errors.contains("bad_alloc")) << opened.errors.toStdString();
        EXPECT_LT(opened.peakKiB, bound) << "the harmless run took " << baseline.peakKiB << " KiB";

        const MeasuredRun beside = runMeasured({folder + "/harmless.dtt", "/print", "/closewhendone"}, environment());
        EXPECT_TRUE(beside.finished) << "the program ends";
        EXPECT_EQ(beside.exitStatus, baseline.exitStatus) << beside.errors.toStdString();
        EXPECT_FALSE(beside.errors.contains("bad_alloc")) << beside.errors.toStdString();
        EXPECT_LT(beside.peakKiB, bound) << "the harmless run alone took " << baseline.peakKiB << " KiB";
    }
}
