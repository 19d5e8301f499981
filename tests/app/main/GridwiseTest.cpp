// The hand-off to the sibling database program: where its executable is
// trusted, the file question, the arguments for a database, a query, a
// table and a template, the query file's life, and the questions before a
// start.
#include "app/main/Gridwise.h"
#include "app/main/MainDataPanel.h"
#include "app/main/Unit1.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

using namespace tabulix;

namespace {

TEST(GridwiseSwitches, BlanksAreQuotedAndFireDACSwitchesKeepTheirOrder)
{
    // The quotes go around the whole switch, name included, and not just around the value. An
    // empty text stays empty and does not become a pair of quotes.
    const struct {
        const char *text;
        const char *quoted;
    } quotes[] = {{"/db=plain", "/db=plain"}, {"/db=/srv/my data.db", "\"/db=/srv/my data.db\""}, {"", ""}};
    for (const auto &q : quotes)
        EXPECT_EQ(QuoteSwitchIfBlank(q.text), q.quoted);

    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddPGSQL, dntAlias);
    // The parameters are set in the reverse of the expected order: charset, port, server go in,
    // and server, port, charset come out. The order is therefore fixed by the function and not by
    // the caller.
    attrs.SetParamValue(cprCharSet, "UTF8");
    attrs.SetParamValue(cprPort, "5433");
    attrs.SetParamValue(cprServer, "db.example.org");
    // Each switch brings its own leading blank, so the result can be appended to a command line as
    // it is.
    EXPECT_EQ(GetExtraGridwiseSwitches(attrs), " /SrcServer=db.example.org /SrcPort=5433 /SrcCharset=UTF8");
    attrs.SetParamValue(cprServer, "db host");
    // Only the switch that contains a blank is quoted, and the separating blank stays outside the
    // quotes.
    EXPECT_EQ(GetExtraGridwiseSwitches(attrs), " \"/SrcServer=db host\" /SrcPort=5433 /SrcCharset=UTF8");
}

// A fake sibling in a folder declared a program folder: it writes its
// arguments one per line.
class GridwiseGui : public tabulix::test::AppGuiTest {
protected:
    QString programs;
    QString sibling;
    // Exists only after a finished run; waitForRun removes it so that the next run can be told
    // from the last.
    QString argsFile;
    // The folders in force before the test. The list outlives the fixture, so TearDown must put it
    // back for later tests.
    QStringList previousFolders;

    void SetUp() override
    {
        AppGuiTest::SetUp();
        programs = home.path("programs");
        QDir().mkpath(programs);
        sibling = programs + "/gridwise";
        argsFile = programs + "/args.txt";
        QFile script(sibling);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The arguments go to a ".part" file that is renamed at the end, so the polling test never
        // reads half a list. The file is created before the loop, so a start without arguments
        // still leaves an empty args.txt.
        script.write("#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n: > \"$out.part\"\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\nmv \"$out.part\" \"$out\"\n");
        // Closed before it is ever started: the content must be on disk, and Linux refuses to
        // execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        previousFolders = SetGridwiseProgramFolders({programs + "/"});
        storeLocation(sibling);
    }
    void TearDown() override { SetGridwiseProgramFolders(previousFolders); }

    // The settings object is destroyed at the end of the method, which writes the value to disk
    // before the application reads it.
    void storeLocation(const QString &path)
    {
        QSettings settings(MakerSettingsFile(home.path("config")), QSettings::IniFormat);
        settings.setValue("Locations/Gridwise Pro", path);
    }
    // The arguments of the sibling's run; fails when it did not run.
    QStringList waitForRun()
    {
        // Waits up to 250 times 20 ms, about five seconds, and keeps handling events meanwhile.
        for (int i = 0; i < 250 && !QFileInfo::exists(argsFile); ++i)
            QTest::qWait(20);
        QFile file(argsFile);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "the sibling did not run";
            return {};
        }
        // The empty piece after the last line break is dropped. A start without arguments
        // therefore gives an empty list, which differs from a missing run only by the failure
        // recorded above.
        const QStringList args = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        file.remove();
        return args;
    }
    void expectNoRun()
    {
        // A start that must not happen can only be shown by waiting a while. This relies on the
        // file of any earlier run having been removed by waitForRun.
        QTest::qWait(300);
        EXPECT_FALSE(QFileInfo::exists(argsFile)) << "the sibling ran";
    }
    void choose(TForm1 &form, const TConnectionAttrs &attrs)
    {
        form.SetDesignTab(TDesignTab::DataSource);
        form.DataPanel().SelectDB(attrs);
    }
    // The data-source panel's "Open data source in Gridwise Pro" button.
    static void clickOpenInGridwise(TForm1 &form)
    {
        auto *button = tabulix::test::namedPart<TwzSoftButton>(form, "OpenDSGRWBtn");
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
};

TEST_F(GridwiseGui, ADatabaseIsHandedOverWithItsQueryOrTable)
{
    const QString database = home.path("my sales.csv");
    // The temporary object creates an empty file and closes it at once. The blank in the name
    // checks that the path arrives as one argument.
    QFile(database).open(QIODevice::WriteOnly);
    // Held by pointer so that the window can be destroyed before the test ends, to see what
    // happens to the query file.
    auto form = std::make_unique<TForm1>();
    TConnectionAttrs attrs;
    attrs.Initialize(grwADO, ddCSV, dntFile);
    attrs.SetParamValue(cprName, "Sales");
    attrs.SetParamValue(cprDatabase, database);
    attrs.SetParamValue(cprUserName, "ann");
    attrs.SetParamValue(cprPassword, "secret");
    choose(*form, attrs);
    form->DSMemo->setText("select *\n  from SALES  \n");
    // Tells the panel that the text of the memo was replaced.
    form->DataPanel().DSChanged();
    auto *button = tabulix::test::namedPart<TwzSoftButton>(*form, "OpenDSGRWBtn");
    ASSERT_TRUE(button->isEnabled());

    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    const QStringList args = waitForRun();
    const QString sqlFile = form->GridwiseSQLFileName();
    // The first six arguments describe the connection and the rest the data set. The checks below
    // build on this split: mid(6) is the table switch, and a size of 6 means no data set at all.
    const QStringList expected = {"/opendb",
                                  "/dbinterface=ADO",
                                  "/db=" + database,
                                  "/SrcDBKind=FILE",
                                  "/SrcDBDriver=" + DBDrvToCode(ddCSV),
                                  "/SrcDBUserName=ann",
                                  "/ExecuteQuery",
                                  "/SQLFile=" + sqlFile};
    EXPECT_EQ(args, expected);
    EXPECT_TRUE(args.filter("secret").isEmpty()) << "the password is never handed over";
    ASSERT_FALSE(sqlFile.isEmpty());
    EXPECT_TRUE(QFileInfo(sqlFile).fileName().startsWith("~tbxsql"));
    EXPECT_TRUE(sqlFile.endsWith(".tmp"));
    // Octal 0600: the owner may read and write the query file, and nobody else has access.
    EXPECT_EQ(tabulix::test::fileMode(sqlFile), 0600);
    QFile written(sqlFile);
    // The text has blanks before its last line break, so a trimmed or rejoined copy would fail the
    // comparison.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), form->DSMemo->text()) << "the editor's lines as they stand";
    written.close();

    // A table: its name, and the query file of the last run is gone.
    form->DataPanel().Controls().RBtnTable->click();
    // The blanks around the name must not reach the switch, which is expected as /TableName=SALES.
    form->DataPanel().Controls().CmbTableName->setEditText(" SALES ");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(waitForRun().mid(6), QStringList({"/TableName=SALES"}));
    // sqlFile still holds the name from the first run; starting with a table has deleted that file
    // and cleared the form's record of it.
    EXPECT_FALSE(QFileInfo::exists(sqlFile));
    EXPECT_EQ(form->GridwiseSQLFileName(), "");

    // A query without text: neither a file nor a table.
    form->DataPanel().Controls().RBtnQuery->click();
    // Blanks and line breaks alone count as no query, so only the six connection arguments are
    // left.
    form->DSMemo->setText("  \n");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(waitForRun().size(), 6);

    // The query file lives until the window goes.
    form->DSMemo->setText("select 1");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    waitForRun();
    // The name is copied because the form can no longer be asked once it is destroyed.
    const QString last = form->GridwiseSQLFileName();
    EXPECT_TRUE(QFileInfo::exists(last));
    form.reset();
    EXPECT_FALSE(QFileInfo::exists(last));
    // None of the four starts in this test asked a question.
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(GridwiseGui, AnUntrustedOrMissingLocationAsksForTheProgram)
{
    TForm1 form;
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprName, "Local");
    attrs.SetParamValue(cprDatabase, home.path("local.sqlite"));
    choose(form, attrs);

    // A copy outside the program folders, and a location that is gone.
    const QString outside = home.path("gridwise");
    QFile::copy(sibling, outside);
    // The third path begins with the program folder as text but leads to the copy outside it, so
    // comparing the bare beginning of the path is not enough. The last one stands for no location
    // stored.
    for (const QString &location : QStringList{outside, programs + "/missing", programs + "/../gridwise", QString()}) {
        storeLocation(location);
        // Cleared in each round, so that exactly one prompt belongs to the location under test.
        prompts.clear();
        clickOpenInGridwise(form);
        ASSERT_EQ(prompts.size(), 1) << location.toStdString();
        EXPECT_EQ(prompts[0].Dialog, "GetFile");
        EXPECT_EQ(prompts[0].Message, "Location of Gridwise Pro:");
        expectNoRun();
    }
    // The system's configuration folder counts after the user's.
    storeLocation(QString());
    const QString system = home.path("xdg");
    // The temporary settings object writes the value when it is destroyed at the end of this
    // statement.
    QSettings(MakerSettingsFile(system), QSettings::IniFormat).setValue("Locations/Gridwise Pro", sibling);
    const QByteArray dirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", system.toUtf8());
    // The variable was changed while the program runs, so the folders must be looked up at each
    // call and not remembered from the start.
    EXPECT_EQ(ReadGridwiseLocation(), sibling);
    clickOpenInGridwise(form);
    EXPECT_EQ(waitForRun().first(), "/opendb");
    qputenv("XDG_CONFIG_DIRS", dirs);
}

TEST_F(GridwiseGui, TemplatesAreHandedOverAfterTheQuestions)
{
    const QString folder = home.path("reports");
    QDir().mkpath(folder);
    {
        // The report is saved and destroyed before the window exists; the form then loads it from
        // the folder.
        TWZReport report;
        report.ReportOptions()->SetDescription("Sales");
        report.SaveToFile(folder + "/sales.dtt");
    }
    TForm1 form;
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    form.ChangeDir(folder, "Reports", "Report files");
    // The edit command hands over the template that is currently loaded, so the test stops here if
    // it is not this one.
    ASSERT_EQ(form.Report()->ReportOptions()->Description(), "Sales");

    // No: nothing starts.
    answer = IDNO;
    tabulix::test::clickCommand(form, TForm1::TCommand::NEditGridwiseTool);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Open template for editing in Gridwise Pro?");
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(prompts[0].Icon, MB_ICONQUESTION);
    expectNoRun();

    answer = IDYES;
    tabulix::test::clickCommand(form, TForm1::TCommand::NEditGridwiseTool);
    // The path of the template is the only argument; none of the database switches are passed.
    EXPECT_EQ(waitForRun(), QStringList({folder + "/sales.dtt"}));

    prompts.clear();
    tabulix::test::clickCommand(form, TForm1::TCommand::NNewGridwiseTool);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message,
              "In order to create a new report template in Gridwise Pro, you should open database and dataset (table "
              "or query) there and then open the report builder to construct the template.\nRun Gridwise Pro?");
    // An empty list still means that the program ran, since waitForRun records a failure when it
    // does not.
    EXPECT_EQ(waitForRun(), QStringList());

    // Editing switched off: the guard's message and no question.
    form.Settings.CanEdit = false;
    prompts.clear();
    // The answer is still yes, so only the guard keeps the program from starting. Each of the two
    // commands brings up one message.
    tabulix::test::clickCommand(form, TForm1::TCommand::NNewGridwiseTool);
    tabulix::test::clickCommand(form, TForm1::TCommand::NEditGridwiseTool);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[0].Message.startsWith("Report editing, creating or deleting is disabled."));
    expectNoRun();
}

TEST_F(GridwiseGui, ATemplateOfADatabaseRepositoryStartsTheSiblingBare)
{
    const QString file = home.path("store.sqlite");
    ASSERT_TRUE(tabulix::test::createSQLiteTable(file, "CREATE TABLE reports (ID TEXT PRIMARY KEY, REPORT BLOB)"));
    {
        TWZReport report;
        report.ReportOptions()->SetDescription("Stored one");
        report.SaveToFile(home.path("one.dtt"));
    }
    QProcess sqlite;
    // readfile is a function of the sqlite3 shell that returns the bytes of a file, so the saved
    // template is stored unchanged as the BLOB of the record.
    sqlite.start("sqlite3", {file, "INSERT INTO reports VALUES ('R1', readfile('" + home.path("one.dtt") + "'));"});
    ASSERT_TRUE(sqlite.waitForFinished());
    TForm1 form;
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    tabulix::test::addStoredRepository(*form.DBConnectionInfoList(), *form.ReportRepositoryList(), file, "ID");
    ASSERT_TRUE(form.SetRepository("Stored"));
    ASSERT_EQ(form.Grid->RowCount(), 2);
    answer = IDYES;
    tabulix::test::clickCommand(form, TForm1::TCommand::NEditGridwiseTool);
    // The template lives in a database record and has no path to pass on, so the program starts
    // without arguments, unlike for the template from a folder.
    EXPECT_EQ(waitForRun(), QStringList());
}

} // namespace
