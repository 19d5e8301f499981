// Start-up and shutdown: the environment step, the splash's statuses, the
// start counter, no help opened by a start, and the example ODBC source.
#include "app/main/ProgramStart.h"
#include "app/main/Splash.h"
#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/myutils.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tabulix;
using tabulix::test::TemporaryHome;

namespace {

// Runs real program starts inside the test process and checks what they leave behind: settings,
// statuses, prompts and window state. startAndShow collects the splash's statuses, while the
// fixture's opener and prompt handler write help addresses and prompts into the same record, which
// a test reads once the window is up. These hooks reach beyond one test, so SetUp installs them
// before a start and TearDown puts them back. The plain tests further down need no window and call
// the start-up services directly.
struct Recorded {
    QStringList statuses;
    QList<QUrl> help;
    QList<TPromptRequest> prompts;
};

// One start of the program up to its shown window and the step after it.
std::unique_ptr<TForm1> startAndShow(Recorded &recorded)
{
    // The observer holds a reference to the caller's record, so it is taken out again as soon as
    // StartProgram returns. Statuses set later, while the window shows, are not collected.
    SetSplashStatusObserver([&](const QString &status) { recorded.statuses << status; });
    std::unique_ptr<TForm1> form = StartProgram();
    SetSplashStatusObserver({});
    if (!form)
        return form;
    QSignalSpy afterShow(form.get(), &TForm1::AfterShow);
    form->show();
    // wait() reports a signal that arrives while it is waiting, so this relies on AfterShow coming
    // from the event loop after show() has returned.
    EXPECT_TRUE(afterShow.wait(5000));
    return form;
}

class StartupGui : public tabulix::test::GuiTest {
protected:
    TemporaryHome home;
    Recorded recorded;
    // Declared after recorded: members are destroyed in reverse order, so the handler goes before
    // the list it writes to. Answering each prompt as Escape would keeps a start from waiting on a
    // dialog.
    TScopedPromptHandler prompts{[this](const TPromptRequest &request) -> std::optional<int> {
        recorded.prompts << request;
        return EscapeAnswer(request.Buttons);
    }};
    void SetUp() override
    {
        SetOnlineHelp(true);
        SetHelpOpener([this](const QUrl &url) {
            recorded.help << url;
            return true;
        });
        SetStartedWithArguments(false);
        // A start installs the client-library look-up for the whole process;
        // the other suites in this process expect none.
        lookupBefore = SetClientLibraryLookup({});
    }
    // The opener captures the fixture, so it must not outlive the test. The look-up saved in SetUp
    // replaces whatever the start installed.
    void TearDown() override
    {
        SetHelpOpener({});
        SetStartedWithArguments(false);
        SetClientLibraryLookup(lookupBefore);
    }
    TClientLibraryLookup lookupBefore;
};

} // namespace

// Both starts use the same temporary home, so the second finds the counter the first one stored
// and raises it from 1 to 2.
TEST_F(StartupGui, TwoStartsCountTheStartsAndNeitherOpensHelp)
{
    std::unique_ptr<TForm1> form = startAndShow(recorded);
    ASSERT_NE(form, nullptr);
    const TAppEnvironment &env = AppEnvironment();
    EXPECT_EQ(env.StartCount, 1);
    EXPECT_EQ(env.Title, "Tabulix");
    // Three dots mean four parts, as in 6.1.0.3.
    EXPECT_EQ(env.VersionText.count(u'.'), 3);
    EXPECT_TRUE(env.SettingsFolder.startsWith(home.path("data") + "/Korvane/Tabulix/"));
    EXPECT_TRUE(env.SettingsFolder.endsWith("/Settings"));
    EXPECT_TRUE(QDir(env.SettingsFolder).exists());
    // The comparison covers order and repeats: the settings status comes up twice, before and
    // after the system checks.
    EXPECT_EQ(recorded.statuses,
              QStringList({"Preparing...", "Reading settings...", "Checking system...", "Checking ODBC data source...",
                           "Reading settings...", "Loading repositories..."}));
    // Not even the first start opens a help page or says anything about help.
    EXPECT_TRUE(recorded.help.isEmpty());
    EXPECT_TRUE(recorded.prompts.isEmpty());
    EXPECT_EQ(CurrentSplash(), nullptr);
    // Without a registered repository the current folder is listed.
    ASSERT_NE(form->CurrentRepository(), nullptr);
    EXPECT_EQ(form->CurrentRepository()->DirectoryName(), QDir::currentPath());
    EXPECT_EQ(form->windowTitle(), form->CurrentRepository()->Name() + " - Tabulix");
    EXPECT_TRUE(form->AdoAvailable);
    EXPECT_TRUE(form->BdeAvailable);

    // The window cannot be made smaller than 610 x 300.
    form->resize(200, 100);
    EXPECT_GE(form->width(), 610);
    EXPECT_GE(form->height(), 300);
    // Exit hides the window but leaves the object alive; reset() destroys it before the second
    // start creates another.
    tabulix::test::clickCommand(*form, "NExit");
    EXPECT_FALSE(form->isVisible());
    form.reset();

    recorded = {};
    form = startAndShow(recorded);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(AppEnvironment().StartCount, 2);
    EXPECT_TRUE(recorded.help.isEmpty());
    form->close();
}

TEST_F(StartupGui, ArgumentsSuppressTheOverviewAndStoredUkrainianStartsInEnglish)
{
    // QFile creates a file but not its folders, and no start has made the settings folder yet.
    QDir().mkpath(QFileInfo(SettingsStoreFile(MajorVersionOf(ProgramVersionText()))).absolutePath());
    {
        // The inner block closes the file, so its text is on disk before the start reads it.
        QFile store(SettingsStoreFile(MajorVersionOf(ProgramVersionText())));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write("[Settings]\nLanguage=1\n");
    }
    SetStartedWithArguments(true);
    std::unique_ptr<TForm1> form = startAndShow(recorded);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(AppEnvironment().StartCount, 1);
    EXPECT_TRUE(recorded.help.isEmpty());
    EXPECT_TRUE(recorded.prompts.isEmpty()) << "no report of the missing module with arguments";
    // The stored index 1 is not kept: the start falls back to 0, and the command for the stored
    // language is hidden.
    EXPECT_EQ(AppEnvironment().LanguageIndex, 0);
    EXPECT_FALSE(form->Command("NUkrainian")->isVisible());
    form->close();
    form.reset();
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(ReadRegInteger("Settings", "Language", -1), 0) << "English is stored on exit";
}

// The counter must be above ten and divisible by four: 4 and 8 are too early, 11 and 13 do not
// divide, 12, 16 and 20 are due.
TEST(Startup, UpdateCheckRunsEveryFourthStartAfterTheTenth)
{
    struct Case {
        int count;
        bool due;
    } cases[] = {{1, false},  {4, false},  {8, false},  {10, false}, {11, false}, {12, true},
                 {13, false}, {14, false}, {15, false}, {16, true},  {20, true}};
    for (const Case &c : cases)
        EXPECT_EQ(UpdateCheckDue(c.count, true, 45000, 46000.5), c.due) << c.count;
    EXPECT_FALSE(UpdateCheckDue(12, false, 45000, 46000.5)) << "switched off";
    // The current time 46000.5 is noon of day 46000, the day already noted, so even counter 12 is
    // not due.
    EXPECT_FALSE(UpdateCheckDue(12, true, 46000, 46000.5)) << "already noted today";
}

TEST(Startup, VersionAndSettingsFolder)
{
    EXPECT_EQ(MajorVersionOf("6.1.0.3"), 6);
    EXPECT_EQ(ProgramVersionText().split(u'.').size(), 4);
    TemporaryHome home;
    // The folder carries just the major number, so versions that differ in later parts share their
    // settings.
    EXPECT_EQ(GetSettingsFolder(6), home.path("data") + "/Korvane/Tabulix/6/Settings");
}

TEST(Startup, ExampleDataSourceAttemptsLeaveNoDataSourceBehind)
{
    TemporaryHome home;
    QDir().mkpath(home.path("Examples"));
    EnsureExampleDataSource(home.path("Examples"));
    EXPECT_FALSE(ODBCDataSourceExists("tabulix"));
    // Either file may be absent, which is fine. The text is lowered first so that the section is
    // found in any spelling of its case.
    for (const QString &file : {home.path("odbc.ini"), home.path("odbcinst.ini")}) {
        QFile ini(file);
        if (ini.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(ini.readAll().toLower().contains("[tabulix]")) << file.toStdString();
        }
    }
    // Without the examples folder nothing is tried.
    EnsureExampleDataSource(home.path("missing"));
    EXPECT_FALSE(ODBCDataSourceExists("tabulix"));
}

TEST_F(StartupGui, TheConnectionTemplatesProposeTheInstalledClients)
{
    // The Oracle home the environment names and the SQLite library the
    // system has are what a new description of either proposes.
    const QString oracleHome = home.path("oracle");
    QDir().mkpath(oracleHome);
    const QByteArray previousHome = qgetenv("ORACLE_HOME");
    // Set before the start, so that the look-up the start installs can see this folder.
    qputenv("ORACLE_HOME", oracleHome.toUtf8());
    const TClientLibraryLookup before = SetClientLibraryLookup({});
    // The guard also runs when an ASSERT leaves the test early. Being declared before the form, it
    // restores the environment after the form is gone. A null previous value means the variable
    // was unset, which differs from set but empty.
    const auto restore = qScopeGuard([&] {
        SetClientLibraryLookup(before);
        if (previousHome.isNull())
            qunsetenv("ORACLE_HOME");
        else
            qputenv("ORACLE_HOME", previousHome);
    });
    std::unique_ptr<TForm1> form = startAndShow(recorded);
    ASSERT_NE(form, nullptr);

    TConnectionAttrs sqlite;
    // Initialized after the start on purpose: the proposed value comes from the look-up that SetUp
    // cleared and the start installed.
    sqlite.Initialize(grwFireDAC, ddSQLite, dntFile);
    const TConnectionAttr *lib = sqlite.AttrByParam(cprVendorLib);
    ASSERT_NE(lib, nullptr);
    // The template is the bare file name, while the value is the full path found for it.
    EXPECT_EQ(lib->ValueTemplate(), "libsqlite3.so.0");
    ASSERT_FALSE(lib->Value().isEmpty()) << "the system's SQLite library is found";
    EXPECT_EQ(QFileInfo(lib->Value()).fileName(), "libsqlite3.so.0");
    EXPECT_TRUE(QFileInfo::exists(lib->Value()));

    TConnectionAttrs oracle;
    oracle.Initialize(grwFireDAC, ddORA, dntUnknown);
    const TConnectionAttr *homes = oracle.AttrByParam(cprVendorHomePath);
    ASSERT_NE(homes, nullptr);
    EXPECT_EQ(homes->Value(), oracleHome);
    // The values are one text separated by semicolons; splitting it compares whole entries, so a
    // longer path that merely contains this one does not count.
    EXPECT_TRUE(homes->PossibleValues().split(';').contains(oracleHome)) << homes->PossibleValues().toStdString();
}
