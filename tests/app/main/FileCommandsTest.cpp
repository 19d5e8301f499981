// The report file commands of the main window: saving with the template
// check, the data-source test and the backup, the question before a changed
// report is left, Save As, Rename, Duplicate and Email, the editing lock and
// the stored database passwords.
#include "app/dialogs/ImportFields.h"
#include "app/dialogs/Password.h"
#include "app/main/MainDataSheet.h"
#include "app/main/MainEditingLock.h"
#include "app/main/MainEditors.h"
#include "app/main/MainFileCommands.h"
#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/Prompt.h"
#include "platform/data/DataSet.h"
#include "platform/os/UserPrompt.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tabulix;
using tabulix::test::AppGuiTest;

namespace {

// Both questions are compared with the complete list of prompt messages, so wording, line break
// and punctuation have to match what the window shows to the character.
const QString kTestQuestion = QStringLiteral(
    "In order to change the data source for report the source must be tested for opening.\nDo you wish to test the "
    "data source?");
// No has a different effect on the two questions: No to kTestQuestion makes SaveReport return
// false, while No to this one leaves the file alone but still returns true.
const QString kTestedQuestion = QStringLiteral("Tested successfully.\nSave changes in template?");
const QString kEditingDisabled = QStringLiteral(
    "Report editing, creating or deleting is disabled.\n\nTo enable report editing, choose Options | Disable / Enable "
    "Report Editing");

// A main window whose data-source test, held keys and lock-password dialogs
// are recorded and answered by the test.
class FileForm : public TForm1 {
public:
    // The overrides below add their entries here in the order they run. A call passed on to TForm1
    // returns before it logs, so an empty list can also mean that realTest or realDialogs is set.
    QStringList calls;
    bool testPasses = true;
    // Counted from 1 and handed out as ErrLine whether or not testPasses is set.
    int testErrLine = 0;
    // Tests that call SaveReport directly have no keyboard behind them, so the held keys are given
    // here and reach the program through HeldModifiers.
    Qt::KeyboardModifiers held = Qt::NoModifier;
    // Typed into the password dialog; empty: the dialog is cancelled.
    QString typedPassword;
    // Empty means the dialog was cancelled: AskNewEditingPassword then returns false and leaves
    // the caller's string as it was.
    QString newPassword;
    // When set, the window's own data source test runs in place of the canned answer, so the
    // template has to point at a database that can be opened.
    bool realTest = false;
    // Both out parameters are filled on success as well as on failure, so a test that wants a
    // marked line sets testErrLine together with testPasses. The column is fixed at 1.
    bool TestChangedDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine) override
    {
        if (realTest)
            return TForm1::TestChangedDataSource(Options, ErrCol, ErrLine);
        calls << QStringLiteral("test");
        ErrCol = 1;
        ErrLine = testErrLine;
        return testPasses;
    }
    Qt::KeyboardModifiers HeldModifiers() const override { return held; }
    // Only the dialog is replaced. The typed text still goes through Check, which the caller
    // supplies, so whether a password fits is decided by the program's code. With no typed text
    // Check isn't called at all, as after Cancel.
    bool AskEditingPassword(const std::function<bool(const QString &)> &Check, const QString &Explanation) override
    {
        if (realDialogs)
            return TForm1::AskEditingPassword(Check, Explanation);
        calls << QStringLiteral("password: ") + Explanation;
        return !typedPassword.isEmpty() && Check(typedPassword);
    }
    // Switches both password overrides back to the dialogs of TForm1. Those announce themselves to
    // the prompt handler as "NewPassword" and "Password", which is where a test can get at them.
    bool realDialogs = false;
    // Password is written only on the path that returns true.
    bool AskNewEditingPassword(QString &Password) override
    {
        if (realDialogs)
            return TForm1::AskNewEditingPassword(Password);
        calls << QStringLiteral("new password");
        if (newPassword.isEmpty())
            return false;
        Password = newPassword;
        return true;
    }
};

// The values for "Shop" and /data/shop.db must stay the same in writeTemplate and in the attribute
// loop of the first test: the loop calls this to get back to the connection the template was saved
// with.
void setConnection(TConnectionAttrs &attrs, const QString &name, const QString &database)
{
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprName, name);
    attrs.SetParamValue(cprDatabase, database);
}

// The report gets a query and a connection, so a later change of either has something to differ
// from. The database path is just text here; a test that opens the source puts the path of a real
// file in its place.
QString writeTemplate(const QString &path, const QString &description, const QString &sql = QStringLiteral("select 1"))
{
    TWZReport report;
    report.ReportOptions()->SetDescription(description);
    report.DataOptions()->SetDataSourceType(rdstDB);
    report.DataOptions()->SetDatasetType(rdstQuery);
    report.DataOptions()->SetDatasetText(sql);
    setConnection(*report.DataOptions()->ConnectionAttrs(), QStringLiteral("Shop"), QStringLiteral("/data/shop.db"));
    report.SaveToFile(path);
    return path;
}

// A file that can't be opened gives an empty array, the same as an empty file. Where a test relies
// on the file being there it checks for content as well, as the failed-write test does with the
// backup.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads into a fresh report, so the result is what stands on disk and not what the window holds in
// memory.
QString descriptionIn(const QString &path)
{
    TWZReport report;
    report.LoadFromFile(path);
    return report.ReportOptions()->Description();
}

class FileCommandsGui : public AppGuiTest {
protected:
    QString folder;
    // Every test starts with two templates, a.dtt "Orders" and b.dtt "Stock", which together with
    // the header give a grid of three rows.
    void SetUp() override
    {
        AppGuiTest::SetUp();
        folder = home.path("reports");
        QDir().mkpath(folder);
        writeTemplate(folder + "/a.dtt", "Orders");
        writeTemplate(folder + "/b.dtt", "Stock");
    }
    // rows includes the header, hence 3 for the two templates of SetUp and 4 when a test adds one
    // more. The files must exist before the call, since ChangeDir fills the grid from the folder.
    // Events are processed after show so that the window is ready for keys and clicks.
    void open(TForm1 &form, int rows = 3)
    {
        form.resize(900, 600);
        form.ChangeDir(folder, "Reports", "Report files");
        ASSERT_EQ(form.Grid->RowCount(), rows);
        form.show();
        QCoreApplication::processEvents();
    }
    // Begins at row 1 because row 0 is the header, and skips rows without a description. The
    // comparison is case-sensitive, so "C.DTT" and "c.dtt" are different files. Returns -1 when no
    // row matches.
    int rowOf(const TForm1 &form, const QString &name) const
    {
        for (int row = 1; row < form.Grid->RowCount(); ++row)
            if (form.RowDescr(row) && QFileInfo(form.RowDescr(row)->FileName).fileName() == name)
                return row;
        return -1;
    }
    // Answers the prompts in turn; the dialogs of the platform get nothing.
    std::function<std::optional<int>(const TPromptRequest &)> answers(QList<int> list)
    {
        // The lambda owns its copy of the list and uses it up, which is why it is mutable; each
        // call of answers starts a new queue. Each prompt is recorded before it is answered, and
        // one that comes after the queue has run out gets the answer Escape would give.
        return [this, list](const TPromptRequest &request) mutable -> std::optional<int> {
            prompts << request;
            if (list.isEmpty())
                return EscapeAnswer(request.Buttons);
            return list.takeFirst();
        };
    }
    // A SQLite table of templates keyed by ID holding one report (ID 1),
    // made the current repository "Stored".
    void openStored(TForm1 &form, const QString &store, const QString &description, TwzReportRepository *&repo)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, without which they would go on with a null
        // repo.
        ASSERT_TRUE(
            tabulix::test::createSQLiteTable(store, "CREATE TABLE reports (ID INTEGER, NAME TEXT, REPORT BLOB)"));
        repo = tabulix::test::addStoredRepository(*form.DBConnectionInfoList(), *form.ReportRepositoryList(), store,
                                                  "ID");
        TStringList keys;
        // Keys are passed as name=value pairs when a report is added, whereas a row's
        // KeyFieldValues holds the bare value, as in the duplicate test.
        keys.Add("ID=1");
        QString error;
        TWZReport first;
        first.ReportOptions()->SetDescription(description);
        ASSERT_TRUE(repo->AddReport(&keys, QString(), QString(), &first, error)) << error.toStdString();
        form.resize(900, 600);
        // The report is stored before the repository becomes current, so the window finds a row to
        // load; callers look at form.Report() straight afterwards.
        ASSERT_TRUE(form.SetRepository("Stored"));
        form.show();
        QCoreApplication::processEvents();
    }
    // Built with the same function and version number as the program's own settings path. Tests
    // that need an entry present write it here before they create the form.
    static QString settingsFile() { return SettingsStoreFile(AppEnvironment().MajorVersion); }
};

// --- saving ------------------------------------------------------------------------

TEST_F(FileCommandsGui, ADescriptionChangeSavesAtOnceAndAConnectionChangeAsksForATest)
{
    FileForm form;
    open(form);
    // Ctrl+S on the description tab: no question, the file holds the change.
    form.DescrMemo->setFocus();
    // Selecting everything first makes the typed text replace "Orders" instead of being added to
    // it.
    form.DescrMemo->selectAll();
    QTest::keyClicks(form.DescrMemo, "Open orders");
    // Typing must mark the report changed and enable the command before the shortcut is tried,
    // because Qt doesn't fire the shortcut of a disabled action.
    ASSERT_TRUE(form.Report()->Modified());
    ASSERT_TRUE(form.Command(TForm1::TCommand::NSave)->isEnabled());
    QTest::keySequence(&form, QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_TRUE(prompts.isEmpty()) << promptMessages().join('|').toStdString();
    EXPECT_EQ(descriptionIn(folder + "/a.dtt"), "Open orders");
    EXPECT_FALSE(form.Report()->Modified());
    EXPECT_TRUE(form.calls.isEmpty());

    // Each of the eight attributes asks for the test; No saves nothing.
    const std::vector<std::pair<const char *, std::function<void(TConnectionAttrs &)>>> changes = {
        {"name", [](TConnectionAttrs &a) { a.SetParamValue(cprName, "Shop 2"); }},
        {"server", [](TConnectionAttrs &a) { a.SetParamValue(cprServer, "db.example"); }},
        {"port", [](TConnectionAttrs &a) { a.SetParamValue(cprPort, "5433"); }},
        {"database", [](TConnectionAttrs &a) { a.SetParamValue(cprDatabase, "/data/other.db"); }},
        {"user", [](TConnectionAttrs &a) { a.SetParamValue(cprUserName, "mira"); }},
        {"kind", [](TConnectionAttrs &a) { a.SetParamValue(cprDbKind, DbKindToName(dntAlias)); }},
        {"engine", [](TConnectionAttrs &a) { a.SetParamValue(cprDbEngine, DbEngineToName(grwADO)); }},
        {"dialect", [](TConnectionAttrs &a) { a.SetParamValue(cprDbType, DBDrvToCode(ddFB)); }},
    };
    // Taken after the Ctrl+S save, so it holds "Open orders" and the unchanged Shop connection.
    const QByteArray before = bytesOf(folder + "/a.dtt");
    for (const auto &[name, change] : changes) {
        // Resetting the connection before each change leaves one attribute different from the
        // saved file. Without it the name changed in the first pass would still differ in the
        // second, and the question would prove nothing about the server.
        setConnection(*form.Report()->DataOptions()->ConnectionAttrs(), "Shop", "/data/shop.db");
        change(*form.Report()->DataOptions()->ConnectionAttrs());
        // The attributes are set on the report itself and not through an editor, so the test marks
        // the report as changed on its own.
        form.Report()->SetModified(true);
        prompts.clear();
        answer = IDNO;
        EXPECT_FALSE(form.FileCommands().SaveReport(QString(), true)) << name;
        EXPECT_EQ(promptMessages(), QStringList{kTestQuestion}) << name;
        // value(0) gives a default request when the list is empty, so a missing question shows up
        // as a failed expectation instead of an invalid index.
        EXPECT_EQ(prompts.value(0).Buttons, MB_YESNO);
        EXPECT_EQ(bytesOf(folder + "/a.dtt"), before) << name;
        EXPECT_TRUE(form.Report()->Modified()) << name;
    }

    // Shift and Ctrl held down save without the question.
    prompts.clear();
    // The report still carries the last change of the loop, the dialect ddFB, because every No
    // left it in memory. That is the value looked for in the saved file below.
    form.held = Qt::ShiftModifier | Qt::ControlModifier;
    EXPECT_TRUE(form.FileCommands().SaveReport(QString(), true));
    EXPECT_TRUE(prompts.isEmpty());
    TWZReport saved;
    saved.LoadFromFile(folder + "/a.dtt");
    EXPECT_EQ(saved.DataOptions()->ConnectionAttrs()->DBDriver(), ddFB);
    form.held = Qt::NoModifier;
}

// Each step installs a handler with its own queue of answers on top of the previous one. They all
// live to the end of the test, and the newest is the one that answers.
TEST_F(FileCommandsGui, APassingTestAsksToSaveAndAFailingOneMarksTheQueryLine)
{
    FileForm form;
    open(form);
    const QByteArray before = bytesOf(folder + "/a.dtt");
    const auto change = [&] {
        form.Report()->DataOptions()->ConnectionAttrs()->SetParamValue(cprDatabase, "/data/new.db");
        form.Report()->SetModified(true);
    };
    // Yes, a passing test, then No: nothing saved, yet the caller moves on.
    change();
    TScopedPromptHandler no(answers({IDYES, IDNO}));
    EXPECT_TRUE(form.FileCommands().SaveReport(QString(), true));
    EXPECT_EQ(promptMessages(), (QStringList{kTestQuestion, kTestedQuestion}));
    EXPECT_EQ(form.calls, QStringList{"test"});
    EXPECT_EQ(bytesOf(folder + "/a.dtt"), before);

    // Yes and Yes: saved.
    prompts.clear();
    TScopedPromptHandler yes(answers({IDYES, IDYES}));
    // There is no new change here: the No above left the new database path in the report, so the
    // same call asks both questions again.
    EXPECT_TRUE(form.FileCommands().SaveReport(QString(), true));
    EXPECT_EQ(promptMessages().size(), 2);
    TWZReport saved;
    saved.LoadFromFile(folder + "/a.dtt");
    EXPECT_EQ(saved.DataOptions()->ConnectionAttrs()->DBName(), "/data/new.db");

    // A failing test on a query whose line 3 is wrong: tab 1, line 3 marked,
    // the caret on it, nothing saved.
    form.Report()->DataOptions()->SetDatasetText("select id\nfrom orders\nwehre id = 1\n");
    // The save above has made /data/new.db the stored path, so a third path is needed for the
    // connection to count as changed again.
    form.Report()->DataOptions()->ConnectionAttrs()->SetParamValue(cprDatabase, "/data/broken.db");
    form.Report()->SetModified(true);
    form.testPasses = false;
    form.testErrLine = 3;
    // The earlier copy in before is out of date since the save with Yes and Yes, so the file is
    // read again.
    const QByteArray good = bytesOf(folder + "/a.dtt");
    prompts.clear();
    // One answer is enough, as a failing test ends the save before the second question.
    TScopedPromptHandler test(answers({IDYES}));
    EXPECT_FALSE(form.FileCommands().SaveReport(QString(), true));
    EXPECT_EQ(form.DesignTab(), TDesignTab::DataSource);
    EXPECT_EQ(form.DSMemo->text(), "select id\nfrom orders\nwehre id = 1\n");
    EXPECT_EQ(form.Editors().ErrLineOf(form.DSMemo), 3);
    int line = -1;
    int index = -1;
    form.DSMemo->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(bytesOf(folder + "/a.dtt"), good);
    EXPECT_TRUE(form.Report()->Modified());
}

TEST_F(FileCommandsGui, AnOpenDatasetSavesWithoutATestAndARealTestOpensTheSource)
{
    // The template reads a real SQLite file.
    const QString database = home.path("shop.sqlite");
    ASSERT_TRUE(tabulix::test::createSQLiteTable(database, "CREATE TABLE ORDERS (ID INTEGER, NAME TEXT)"));
    {
        // The template is rewritten before the window exists, so the window loads the real
        // database path and a query on a table that is there.
        TWZReport report;
        report.LoadFromFile(folder + "/a.dtt");
        report.DataOptions()->SetDatasetText("select * from ORDERS");
        report.DataOptions()->ConnectionAttrs()->SetParamValue(cprDatabase, database);
        report.SaveToFile(folder + "/a.dtt");
    }
    FileForm form;
    form.realTest = true;
    open(form);
    form.SetDesignTab(TDesignTab::DataSource);
    ASSERT_TRUE(form.DataSheet().Open());
    // An active dataset is the condition for saving without a question. Were the sheet not open,
    // the change below would bring up the test question and the next checks would fail for a
    // different reason.
    ASSERT_TRUE(form.DataSheet().DataSet() && form.DataSheet().DataSet()->Active());
    // With the dataset open a changed connection is saved at once.
    form.Report()->DataOptions()->ConnectionAttrs()->SetParamValue(cprName, "Shop open");
    form.Report()->SetModified(true);
    EXPECT_TRUE(form.FileCommands().SaveReport(QString(), true));
    EXPECT_TRUE(prompts.isEmpty()) << promptMessages().join('|').toStdString();
    TWZReport saved;
    saved.LoadFromFile(folder + "/a.dtt");
    EXPECT_EQ(saved.DataOptions()->ConnectionAttrs()->Name(), "Shop open");

    // Closed, the same kind of change is tested on the real file.
    form.DataSheet().Close();
    // The same attribute as above, cprName, is changed on purpose: the dataset being closed is
    // what now makes the difference between no question and two.
    form.Report()->DataOptions()->ConnectionAttrs()->SetParamValue(cprName, "Shop tested");
    // A new description goes along with the connection so that descriptionIn can tell that the
    // save reached the file.
    form.Report()->ReportOptions()->SetDescription("Tested");
    form.Report()->SetModified(true);
    TScopedPromptHandler yes(answers({IDYES, IDYES}));
    EXPECT_TRUE(form.FileCommands().SaveReport(QString(), true));
    EXPECT_EQ(promptMessages(), (QStringList{kTestQuestion, kTestedQuestion}));
    EXPECT_EQ(descriptionIn(folder + "/a.dtt"), "Tested");
    EXPECT_FALSE(form.Report()->Modified());
}

// The text tab holds the template as text, and saving from it has to read that text first. An
// error in it must stop the save, keep the user on the tab and be shown at the line as counted in
// the editor, including blank lines at the top.
TEST_F(FileCommandsGui, AnInvalidTemplateTextMarksItsLineBelowTheBlankTopLines)
{
    FileForm form;
    open(form);
    form.SetDesignTab(TDesignTab::EditAsText);
    QCoreApplication::processEvents();
    const QString text = form.ReportMemo->text();
    // The third line of the trimmed text is broken.
    QStringList lines = text.trimmed().split('\n');
    // More than four lines are needed so that the broken third line has others after it.
    ASSERT_GT(lines.size(), 4);
    lines[2] = QStringLiteral("  Description = 'unterminated");
    form.ReportMemo->setText(QStringLiteral("\n\n\n") + lines.join('\n'));
    // The text was put in by code, so the flag that a user's typing would set is set by hand.
    form.ReportMemo->setModified(true);
    const QByteArray before = bytesOf(folder + "/a.dtt");
    answer = IDOK;
    EXPECT_FALSE(form.FileCommands().SaveReport(QString(), true));
    EXPECT_EQ(bytesOf(folder + "/a.dtt"), before);
    EXPECT_EQ(form.DesignTab(), TDesignTab::EditAsText);
    const int marked = form.Editors().ErrLineOf(form.ReportMemo);
    ASSERT_GT(marked, 3) << "the error line counts the three blank lines";
    int line = -1;
    int index = -1;
    form.ReportMemo->getCursorPosition(&line, &index);
    EXPECT_EQ(line, marked - 1);
    // The broken line is third in the trimmed text and, after three blank lines, sixth in the
    // editor. The unclosed string may be reported on its own line or on the next, so a mark of 6
    // or 7 passes: index 5 of the split text is the broken line in both cases.
    EXPECT_TRUE(form.ReportMemo->text().split('\n').value(marked - 1).contains("unterminated")
                || form.ReportMemo->text().split('\n').value(marked - 2).contains("unterminated"));
}

TEST_F(FileCommandsGui, SavingKeepsThePreviousVersionAsBackup)
{
    struct Case {
        const char *file;
        const char *backup;
    };
    // The tilde goes in front of the last extension, of which four characters are kept: dtt
    // becomes ~dtt whole, while abcde becomes ~abcd. Earlier dots belong to the name, so a.b.stt
    // gives a.b.~stt, and a name without an extension gets ".~" added.
    for (const Case &c : {Case{"/r/a.dtt", "/r/a.~dtt"}, Case{"/r/a.abcde", "/r/a.~abcd"},
                          Case{"/r/a.b.stt", "/r/a.b.~stt"}, Case{"/r/a", "/r/a.~"}})
        EXPECT_EQ(MainFileCommands::BackupFileName(c.file), c.backup) << c.file;

    FileForm form;
    open(form);
    // Two saves follow. The first moves this original into the backup, the second must replace it
    // there with the version saved in between.
    const QByteArray first = bytesOf(folder + "/a.dtt");
    form.Report()->ReportOptions()->SetDescription("Second");
    form.Report()->SetModified(true);
    ASSERT_TRUE(form.FileCommands().SaveReport(QString(), true));
    const QByteArray second = bytesOf(folder + "/a.dtt");
    form.Report()->ReportOptions()->SetDescription("Third");
    form.Report()->SetModified(true);
    ASSERT_TRUE(form.FileCommands().SaveReport(QString(), true));
    EXPECT_EQ(descriptionIn(folder + "/a.dtt"), "Third");
    // If the two versions were equal, the comparison with the backup couldn't tell whether it
    // holds the one from the last save or the one before.
    EXPECT_NE(second, first);
    QFile expected(folder + "/second.bin");
    ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
    expected.write(second);
    expected.close();
    // cmp compares byte by byte and returns 0 only for identical files; a missing backup gives
    // another exit code, so it can't pass as a match the way two empty arrays from bytesOf could.
    EXPECT_EQ(QProcess::execute("cmp", {"-s", folder + "/a.~dtt", folder + "/second.bin"}), 0);

    // Without "Make backup" the backup stays as it was.
    form.Settings.MakeBackup = false;
    form.Report()->ReportOptions()->SetDescription("Fourth");
    form.Report()->SetModified(true);
    ASSERT_TRUE(form.FileCommands().SaveReport(QString(), true));
    // The template held "Third" just before this save, so a backup still equal to "Second" shows
    // that none was made.
    EXPECT_EQ(bytesOf(folder + "/a.~dtt"), second);
}

TEST_F(FileCommandsGui, AFailedWriteKeepsTemplateAndBackupAndTheReportModified)
{
    FileForm form;
    open(form);
    form.Report()->ReportOptions()->SetDescription("Second");
    form.Report()->SetModified(true);
    // This save that works sets the scene: a.dtt holds "Second" and the backup "Orders", so the
    // failing save has two files it could damage.
    ASSERT_TRUE(form.FileCommands().SaveReport(QString(), true));
    const QByteArray templ = bytesOf(folder + "/a.dtt");
    const QByteArray backup = bytesOf(folder + "/a.~dtt");
    // bytesOf returns nothing for a missing file, and two empty results would compare as equal
    // below.
    ASSERT_FALSE(backup.isEmpty());

    // ReportWriter is the replaceable step that writes the report. Throwing from it stands for a
    // disk that fills up during the save, at a point where a backup might already have been
    // touched.
    form.FileCommands().ReportWriter = [](TwzReportRepository &, const TwzReportDescr &, const QString &,
                                          TWZReport &) -> bool {
        throw Exception(QStringLiteral("No space left on device"));
    };
    form.Report()->ReportOptions()->SetDescription("Third");
    form.Report()->SetModified(true);
    prompts.clear();
    answer = IDOK;
    // Under the program's own error handling, which shows the message.
    const TControlErrorHandler previous = SetControlErrorHandler(
        [](const QString &message) { ShowApplicationError(message); });
    // The handler is set through a free function and not on the form, so it would outlive this
    // test. The guard puts the previous one back even when an ASSERT below returns early.
    const auto restore = qScopeGuard([&previous] { SetControlErrorHandler(previous); });
    // The save is started through the command and not by calling SaveReport, so that the exception
    // ends in the error handler installed above instead of in the test body.
    tabulix::test::clickCommand(form, TForm1::TCommand::NSave);
    EXPECT_EQ(bytesOf(folder + "/a.dtt"), templ);
    EXPECT_EQ(bytesOf(folder + "/a.~dtt"), backup);
    EXPECT_TRUE(form.Report()->Modified());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.contains("No space left on device")) << prompts[0].Message.toStdString();
    // The three files are a.dtt, b.dtt and a.~dtt. A fourth would be a partly written file left
    // behind by the failed save.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3) << QDir(folder).entryList().join(' ').toStdString();
}

// --- leaving a changed report ---------------------------------------------------------------

TEST_F(FileCommandsGui, LeavingAChangedReportAsksAndFollowsTheAnswer)
{
    FileForm form;
    open(form);
    const QString longText = QStringLiteral("A description far longer than the sixty-three characters "
                                            "the question shows of it");
    // The description tab is brought up first because the memo has to be showing to take the
    // focus. The edit goes through real key presses, so it marks the report as changed the way a
    // user's typing does.
    const auto editDescription = [&] {
        form.SetDesignTab(TDesignTab::Description);
        form.DescrMemo->setFocus();
        form.DescrMemo->selectAll();
        QTest::keyClicks(form.DescrMemo, longText);
        ASSERT_TRUE(form.Report()->Modified());
    };
    // The row is changed by key, so the grid's own reaction to leaving a row brings up the
    // question; setting the row from code might take another path.
    const auto downArrow = [&] {
        form.Grid->setFocus();
        QTest::keyClick(form.Grid, Qt::Key_Down);
        QCoreApplication::processEvents();
    };
    ASSERT_EQ(form.SelectedRow(), rowOf(form, "a.dtt"));

    // Another row, No: the change is dropped and the row changes.
    editDescription();
    answer = IDNO;
    downArrow();
    ASSERT_EQ(prompts.size(), 1);
    // The expected text is cut with TruncateWithEllipsis, so this check fixes the limit of 63 but
    // leaves the look of the ellipsis to that function.
    EXPECT_EQ(prompts[0].Message, "Report template was changed. Do you wish to save it? Report description:\n\n"
                                      + TruncateWithEllipsis(longText, 63));
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(prompts[0].Icon, MB_ICONQUESTION);
    EXPECT_EQ(form.SelectedRow(), rowOf(form, "b.dtt"));
    EXPECT_EQ(descriptionIn(folder + "/a.dtt"), "Orders");

    // An edit on the text tab, then Yes when moving: saved and read back.
    form.SetDesignTab(TDesignTab::EditAsText);
    QCoreApplication::processEvents();
    const QString text = form.ReportMemo->text();
    form.ReportMemo->setFocus();
    const int at = text.indexOf("Stock");
    ASSERT_GE(at, 0);
    int line = 0;
    int index = 0;
    // The editor counts positions in UTF-8 bytes while the text is a QString, so the part before
    // the caret is converted before its length is taken. at + 5 is the end of "Stock"; typing "
    // room" there gives "Stock room".
    form.ReportMemo->lineIndexFromPosition(int(text.left(at + 5).toUtf8().size()), &line, &index);
    form.ReportMemo->setCursorPosition(line, index);
    QTest::keyClicks(form.ReportMemo, " room");
    ASSERT_TRUE(form.Report()->Modified());
    prompts.clear();
    answer = IDYES;
    // The focus goes from the memo back to the grid first, or the key would move the caret in the
    // text instead of the row.
    form.Grid->setFocus();
    QTest::keyClick(form.Grid, Qt::Key_Up);
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(descriptionIn(folder + "/b.dtt"), "Stock room");
    EXPECT_EQ(form.SelectedRow(), rowOf(form, "a.dtt"));

    // Closing the window: Yes, No and Cancel; Cancel keeps it open and the
    // report changed.
    editDescription();
    prompts.clear();
    answer = IDCANCEL;
    // close returns false when the window refuses the close event. The report stays changed after
    // Cancel, so the next close asks again and can be answered with Yes.
    EXPECT_FALSE(form.close());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Buttons, MB_YESNOCANCEL);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Report()->Modified());
    answer = IDYES;
    EXPECT_TRUE(form.close());
    EXPECT_EQ(descriptionIn(folder + "/a.dtt"), longText);
}

// Runs the call with the program's own message box, which is grabbed, kept
// as a picture and answered with the button named; the buttons shown.
QStringList answerRealBox(const std::function<void()> &call, const char *picture, const char *button)
{
    QStringList shown;
    // Returning no answer tells the prompt code to show its real box instead of taking a reply
    // from the test.
    TScopedPromptHandler real([](const TPromptRequest &) -> std::optional<int> { return std::nullopt; });
    // The timer has to be set before the call, because call() doesn't return while the box is
    // open; it fires inside the box's own event loop. That is also why capturing the locals by
    // reference works: they are still alive then.
    QTimer::singleShot(0, [&] {
        TPromptFrm *box = TPromptFrm::Current();
        ASSERT_NE(box, nullptr);
        tabulix::test::keepArtefact(tabulix::test::grabImage(box), "app", picture);
        // Visible buttons are collected in the fixed order Yes, No, Cancel, whatever their place
        // in the box. This and the picture must come before the click, which closes the box.
        for (TWZButton *b : {box->YesBtn, box->NoBtn, box->CancelBtn})
            if (b->isVisible())
                shown << b->objectName();
        QTest::mouseClick(box->findChild<TWZButton *>(button), Qt::LeftButton);
    });
    call();
    return shown;
}

TEST_F(FileCommandsGui, TheSaveQuestionsAreShownAsTheProgramsMessageBox)
{
    FileForm form;
    open(form);
    form.Report()->ReportOptions()->SetDescription("Orders by month and by region");
    form.Report()->SetModified(true);
    // Starts as the opposite of what Cancel should give, so the false checked below must come from
    // the call. The next step expects true and starts from that false.
    bool result = true;
    // The argument decides whether Cancel is offered: true gives three buttons, false two. Cancel
    // returns false, so the caller stays on the report, while No returns true and lets it go on.
    EXPECT_EQ(answerRealBox([&] { result = form.CheckReportToSave(true); }, "save-question", "CancelBtn"),
              (QStringList{"YesBtn", "NoBtn", "CancelBtn"}));
    EXPECT_FALSE(result);
    EXPECT_TRUE(form.Report()->Modified());
    EXPECT_EQ(answerRealBox([&] { result = form.CheckReportToSave(false); }, "save-question-no-cancel", "NoBtn"),
              (QStringList{"YesBtn", "NoBtn"}));
    EXPECT_TRUE(result);

    form.Report()->DataOptions()->ConnectionAttrs()->SetParamValue(cprDatabase, "/data/new.db");
    EXPECT_EQ(answerRealBox([&] { result = form.FileCommands().SaveReport(QString(), true); }, "save-test-question",
                            "NoBtn"),
              (QStringList{"YesBtn", "NoBtn"}));
    EXPECT_FALSE(result);
}

// In a folder, Yes saves and the caller moves on. For a report kept in a table, Yes returns false:
// the caller must stay, the change remains in memory and the table keeps its old content.
TEST_F(FileCommandsGui, YesInADatabaseRepositoryKeepsTheUserOnTheReportUnsaved)
{
    const QString store = home.path("store.db");
    FileForm form;
    TwzReportRepository *repo = nullptr;
    ASSERT_NO_FATAL_FAILURE(openStored(form, store, "Kept in a table", repo));
    ASSERT_EQ(form.Report()->ReportOptions()->Description(), "Kept in a table");
    form.Report()->ReportOptions()->SetDescription("Changed");
    form.Report()->SetModified(true);
    answer = IDYES;
    EXPECT_FALSE(form.CheckReportToSave(false));
    EXPECT_TRUE(form.Report()->Modified());
    TWZReport stored;
    // Row 1 is the first row below the header. The report is loaded again from the repository, so
    // the check sees the table and not the changed copy in the window.
    ASSERT_TRUE(repo->LoadReport(*form.RowDescr(1), stored));
    EXPECT_EQ(stored.ReportOptions()->Description(), "Kept in a table");
}

// --- save as, rename, duplicate, mail --------------------------------------------------

TEST_F(FileCommandsGui, SaveAsWritesTheChosenFileAndMakesItsFolderCurrent)
{
    FileForm form;
    open(form);
    const QString other = home.path("other");
    QDir().mkpath(other);
    // The target folder gets a template of its own, so the check that copy.dtt is selected means
    // something: it isn't the only row there.
    writeTemplate(other + "/z.dtt", "Zeta");
    form.Report()->ReportOptions()->SetDescription("Orders copy");
    form.Report()->SetModified(true);
    QList<FileRequest> requests;
    // Takes the place of the file dialog. The returned path counts as the user's choice, and an
    // empty string as Cancel, as the next test uses it.
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return other + "/copy.dtt";
    });
    tabulix::test::clickCommand(form, TForm1::TCommand::NSaveAs);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, FileRequest::Save);
    EXPECT_EQ(requests[0].title, "Save Report Template");
    EXPECT_TRUE(requests[0].filter.startsWith("Dynamic report templates (*.dtt)|*.dtt|All files"));
    EXPECT_EQ(requests[0].fileName, folder + "/a.dtt");
    EXPECT_EQ(descriptionIn(other + "/copy.dtt"), "Orders copy");
    EXPECT_EQ(descriptionIn(folder + "/a.dtt"), "Orders");
    // Both paths go through QDir, so a trailing slash on one of them makes no difference.
    EXPECT_EQ(QDir(form.RepositoryFolder()).absolutePath(), QDir(other).absolutePath());
    ASSERT_NE(form.RowDescr(form.SelectedRow()), nullptr);
    EXPECT_EQ(QFileInfo(form.RowDescr(form.SelectedRow())->FileName).fileName(), "copy.dtt");
    EXPECT_FALSE(form.Report()->Modified());
}

TEST_F(FileCommandsGui, AFloatingToolWindowLeavesTheTopBandWhileSaveAsIsOpen)
{
    FileForm form;
    open(form);
    // A floating tool window as the designer's inspector is: on top.
    QWidget tool(nullptr, Qt::Tool);
    tool.resize(120, 200);
    tool.show();
    SetWindowTopMost(&tool);
    ASSERT_TRUE(tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Stays empty if the file request never comes, which tells a dialog that wasn't opened from
    // one opened with the tool window out of the way.
    std::optional<bool> onTopMeanwhile;
    // The handler runs in the middle of the Save As command, which is the one moment when the
    // temporary state of the tool window can be seen.
    ScopedFileRequestHandler files([&](const FileRequest &) -> std::optional<QString> {
        onTopMeanwhile = tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        return QString(); // cancelled
    });
    tabulix::test::clickCommand(form, TForm1::TCommand::NSaveAs);
    ASSERT_TRUE(onTopMeanwhile.has_value());
    EXPECT_FALSE(*onTopMeanwhile);
    EXPECT_TRUE(tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags are changed, so the flag being back isn't enough; the tool
    // window must also have been shown again.
    EXPECT_TRUE(tool.isVisible());
}

TEST_F(FileCommandsGui, RenameKeepsALowerCaseExtensionAndAsksBeforeReplacing)
{
    // Written before the window opens, so the grid has four rows: the header and three templates.
    // The capital extension is what the first rename has to turn into lower case.
    writeTemplate(folder + "/C.DTT", "Capitals");
    FileForm form;
    open(form, 4);
    // The rename dialog is answered with the new name typed in.
    QString typed;
    bool enterInBox = false;
    QString defaultButton;
    // Everything is captured by reference, so the steps below steer this one handler by changing
    // typed, enterInBox and answer. The rename dialog isn't added to prompts; the checks there
    // count only the questions that follow it.
    TScopedPromptHandler real([&](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == "Rename") {
            // Queued before the handler returns, so that it runs once the modal dialog is up. The
            // second edit field is the one that takes the new name, and Return confirms it.
            QTimer::singleShot(0, [&] {
                QWidget *dialog = QApplication::activeModalWidget();
                ASSERT_NE(dialog, nullptr);
                auto edits = dialog->findChildren<QLineEdit *>();
                ASSERT_GE(edits.size(), 2);
                edits[1]->setText(typed);
                QTest::keyClick(edits[1], Qt::Key_Return);
            });
            return std::nullopt;
        }
        prompts << request;
        if (enterInBox) {
            // The key press must be arranged before the real box is let through, since the box
            // blocks until it is answered. The name of the button that had the default comes back
            // in defaultButton.
            tabulix::test::pressEnterInNextMessageBox(defaultButton, "rename-overwrite-question");
            return std::nullopt;
        }
        return answer;
    });
    form.Grid->SetRow(rowOf(form, "C.DTT"));
    // Setting the row from code is followed by loading its report explicitly, so that the rename
    // works on C.DTT and not on the report shown before.
    form.UpdateReportData(form.SelectedRow(), TDesignTab::Description, false);
    typed = "Renamed";
    tabulix::test::clickCommand(form, TForm1::TCommand::NRename);
    EXPECT_TRUE(QFileInfo::exists(folder + "/Renamed.dtt"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/C.DTT"));
    EXPECT_EQ(QFileInfo(form.RowDescr(form.SelectedRow())->FileName).fileName(), "Renamed.dtt");
    EXPECT_TRUE(prompts.isEmpty());

    // Onto an existing file: Enter in the question takes its default, No,
    // and keeps both; Yes replaces.
    typed = "b";
    // The typed name has no extension, so "b" becomes b.dtt and collides with the template of
    // SetUp.
    enterInBox = true;
    tabulix::test::clickCommand(form, TForm1::TCommand::NRename);
    enterInBox = false;
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message,
              QStringLiteral("File %1 already exists. Overwrite?").arg(QDir::toNativeSeparators(folder + "/b.dtt")));
    EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    EXPECT_EQ(defaultButton, "NoBtn");
    EXPECT_EQ(descriptionIn(folder + "/b.dtt"), "Stock");
    EXPECT_TRUE(QFileInfo::exists(folder + "/Renamed.dtt"));
    // The name is still "b", so the same collision comes up again and now gets Yes straight from
    // the handler without a box.
    answer = IDYES;
    tabulix::test::clickCommand(form, TForm1::TCommand::NRename);
    EXPECT_EQ(descriptionIn(folder + "/b.dtt"), "Capitals");
    EXPECT_FALSE(QFileInfo::exists(folder + "/Renamed.dtt"));
    // Of a.dtt, b.dtt and Renamed.dtt two files remain, because the renamed one took the place of
    // b.dtt; with the header that makes three rows.
    EXPECT_EQ(form.Grid->RowCount(), 3);
    EXPECT_EQ(QFileInfo(form.RowDescr(form.SelectedRow())->FileName).fileName(), "b.dtt");
}

// A key already in use must not end the command. The repository refuses ID 1, which openStored has
// taken, its message is shown, and the key dialog opens again until ID 2 is accepted.
TEST_F(FileCommandsGui, DuplicateAsksTheKeysAgainAfterTheRepositorysError)
{
    const QString store = home.path("store.db");
    FileForm form;
    TwzReportRepository *repo = nullptr;
    ASSERT_NO_FATAL_FAILURE(openStored(form, store, "Original", repo));

    // The key dialog gets 1 (taken) first, then 2; what it starts with each
    // time is recorded.
    QStringList typedKeys{"1", "2"};
    QStringList shownWith;
    TScopedPromptHandler real([&](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == "ImportReportFields") {
            QTimer::singleShot(0, [&] {
                auto *dialog = qobject_cast<TfrmFields *>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                TStringList start;
                // The starting values are read before Fill overwrites them; they show whether the
                // second dialog kept what was typed in the first.
                dialog->GetValues(start);
                shownWith << start.Text().trimmed();
                TStringList values;
                values.Add("ID=" + typedKeys.takeFirst());
                dialog->Fill(values);
                QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
            });
            return std::nullopt;
        }
        prompts << request;
        return IDOK;
    });
    tabulix::test::clickCommand(form, TForm1::TCommand::NDuplicate);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.contains("already exists")) << prompts[0].Message.toStdString();
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    ASSERT_EQ(shownWith.size(), 2);
    EXPECT_EQ(shownWith[1], "ID=1") << "asked again with the values typed before";
    EXPECT_EQ(form.Grid->RowCount(), 3);

    // The rows are read with the sqlite3 program, so the check on the table doesn't depend on the
    // code that wrote it. One ID per line gives "1\n2".
    QProcess sqlite;
    sqlite.start("sqlite3", {store, "SELECT ID FROM reports ORDER BY ID"});
    ASSERT_TRUE(sqlite.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), "1\n2");
    TWZReport copy;
    TwzReportDescr descr;
    // The copy is looked up by its key value alone, to see that the new row holds the whole report
    // and not just an ID.
    descr.KeyFieldValues = "2";
    ASSERT_TRUE(repo->LoadReport(descr, copy));
    EXPECT_EQ(copy.ReportOptions()->Description(), "Original");
}

TEST_F(FileCommandsGui, EmailAsksToSaveAChangedTemplateAndHandsItOver)
{
    // A mail client on the PATH that writes down its arguments.
    const QString bin = home.path("bin");
    QDir().mkpath(bin);
    const QString log = home.path("mail.log");
    {
        QFile script(bin + "/xdg-email");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each argument goes on a line of its own, so an argument with spaces stays in one piece.
        // The script appends, so the log has to be removed between two hand-overs.
        script.write(
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(log).toUtf8());
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // The folder is put in front of the old PATH, so this script is found before a mail client
    // installed on the machine, while the other programs can still be started.
    qputenv("PATH", bin.toUtf8() + ":" + path);
    // The environment belongs to the whole process, so it is put back for the tests that follow.
    // The old value is declared before the guard and therefore still exists when the guard runs.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

    FileForm form;
    open(form);
    form.Report()->ReportOptions()->SetDescription("Mailed");
    form.Report()->SetModified(true);
    // No: nothing is saved and nothing handed over.
    answer = IDNO;
    form.Command(TForm1::TCommand::NEmail)->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "You need to save template before continuing.\nSave report template now?");
    EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    EXPECT_EQ(descriptionIn(folder + "/a.dtt"), "Orders");
    // Yes saves and hands over.
    answer = IDYES;
    form.Command(TForm1::TCommand::NEmail)->trigger();
    EXPECT_EQ(descriptionIn(folder + "/a.dtt"), "Mailed");
    // The mail client is a process of its own and may write after the command has returned. The
    // wait lasts up to 100 times 20 ms, about two seconds, until the log appears, then 50 ms more
    // for the remaining lines. An old log would end the wait at once.
    const auto handedOver = [&] {
        for (int i = 0; i < 100 && !QFileInfo::exists(log); ++i)
            QTest::qWait(20);
        QTest::qWait(50);
        return QString::fromUtf8(bytesOf(log)).split('\n', Qt::SkipEmptyParts);
    };
    QStringList args = handedOver();
    // The quotation marks are part of the argument itself, not of the shell syntax.
    EXPECT_TRUE(args.contains("\"Report\"")) << args.join('|').toStdString();
    EXPECT_TRUE(args.contains(folder + "/a.dtt")) << args.join('|').toStdString();

    // A report kept in a table goes out as a template file of its own.
    QFile::remove(log);
    FileForm stored;
    TwzReportRepository *repo = nullptr;
    ASSERT_NO_FATAL_FAILURE(openStored(stored, home.path("store.db"), "In a table", repo));
    stored.Command(TForm1::TCommand::NEmail)->trigger();
    args = handedOver();
    // The program chooses the name of the exported file, so it is picked out by its ending.
    // Exactly one match is required before the file is loaded.
    const QStringList files = args.filter(QRegularExpression("\\.dtt$"));
    ASSERT_EQ(files.size(), 1) << args.join('|').toStdString();
    EXPECT_EQ(descriptionIn(files[0]), "In a table");
}

// --- the editing lock and stored passwords -------------------------------------------------

TEST_F(FileCommandsGui, TheEditingLockKeepsItsPasswordAsAHash)
{
    FileForm form;
    open(form);
    QAction *item = form.Command(TForm1::TCommand::NDisableEditing);
    ASSERT_TRUE(item->isEnabled());

    // Disabling without a password asks 168; Yes sets one.
    answer = IDYES;
    form.newPassword = "s3cret";
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    EXPECT_FALSE(form.Settings.CanEdit);
    EXPECT_TRUE(item->isChecked());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Report editing has been blocked.\n\nWould you like to set up password protection "
                                  "for report editing?");
    // Locking asks for a new password but not for an existing one; no "password: " entry may
    // appear.
    EXPECT_EQ(form.calls, QStringList{"new password"});
    EXPECT_FALSE(form.DesignPages->isVisible());
    EXPECT_TRUE(form.findChild<QLabel *>("Label3")->isVisible());

    // The settings file holds neither the password nor its scramble.
    QProcess python;
    // The file is read with a parser that isn't the program's, so the checks apply to what is
    // really on disk. Key names keep their case, and the quotes around the value are stripped
    // because the hash is compared from its first character.
    python.start("/usr/bin/python3",
                 {"-c",
                  "import configparser,sys\nc=configparser.RawConfigParser()\nc.optionxform=str\nc.read(sys.argv[1])\n"
                  "print(c['Settings']['Edit'].strip('\"'))",
                  settingsFile()});
    ASSERT_TRUE(python.waitForFinished());
    const QString stored = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    // An encoded Argon2 hash begins with the name of its algorithm, which also tells it from a
    // scrambled entry.
    EXPECT_TRUE(stored.startsWith("$argon2")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_FALSE(stored.contains(ScramblePassword("s3cret")));

    // Every guarded command shows 37 and 553 and does nothing else.
    const QByteArray before = bytesOf(folder + "/a.dtt");
    // Gives Save something to write. Had the lock let the command through, the file would no
    // longer match before.
    form.Report()->SetModified(true);
    for (TForm1::TCommand command :
         {TForm1::TCommand::NSave, TForm1::TCommand::NSaveAs, TForm1::TCommand::NRename, TForm1::TCommand::NClearPsw}) {
        prompts.clear();
        form.calls.clear();
        // The command is enabled for the moment of the call, so that the refusal comes from the
        // check of the lock and not from a greyed-out item. Its former state is put back for the
        // next steps.
        const bool wasEnabled = form.Command(command)->isEnabled();
        form.Command(command)->setEnabled(true);
        form.Command(command)->trigger();
        form.Command(command)->setEnabled(wasEnabled);
        ASSERT_EQ(prompts.size(), 1) << MainCommands::Name(command).toStdString();
        EXPECT_EQ(prompts[0].Message, kEditingDisabled);
        EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(bytesOf(folder + "/a.dtt"), before);

    // Enabling: a wrong password keeps editing disabled; the right one opens.
    prompts.clear();
    form.calls.clear();
    form.typedPassword = "wrong";
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    EXPECT_FALSE(form.Settings.CanEdit);
    // Clicking a checkable item toggles it, so after a refused password the check mark has to be
    // set again to agree with CanEdit.
    EXPECT_TRUE(item->isChecked());
    // One entry means that the password was asked once and not again after the wrong one.
    ASSERT_EQ(form.calls.size(), 1);
    EXPECT_EQ(form.calls[0], "password: Report editing has been blocked. In order to unblock it you must enter "
                             "password.");
    form.typedPassword = "s3cret";
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    EXPECT_TRUE(form.Settings.CanEdit);
    EXPECT_FALSE(item->isChecked());
    EXPECT_TRUE(form.DesignPages->isVisible());
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(FileCommandsGui, AScrambledLockPasswordOfAnOlderVersionStillUnlocks)
{
    {
        // The entry is flushed and the key closed before the window is created, so the lock finds
        // the scrambled form on disk.
        TRegistryKey key(settingsFile());
        key.WriteString("Settings", "Edit", ScramblePassword("old pass"));
        ASSERT_TRUE(key.Flush());
    }
    FileForm form;
    open(form);
    EXPECT_TRUE(form.EditingLock().CheckEditingPassword("old pass"));
    // The beginning of the password isn't enough; the complete text must match.
    EXPECT_FALSE(form.EditingLock().CheckEditingPassword("old"));
    // The locked state is set directly instead of through the command, which would offer to change
    // the password and so replace the entry under test. The check mark is set along with it, so
    // that the click counts as unlocking.
    form.Settings.CanEdit = false;
    form.Command(TForm1::TCommand::NDisableEditing)->setChecked(true);
    form.typedPassword = "old pass";
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    EXPECT_TRUE(form.Settings.CanEdit);

    // Disabling again offers to change it (169); the new one is a hash.
    answer = IDYES;
    form.newPassword = "new pass";
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.endsWith("Would you like to change password for report editing?"));
    EXPECT_TRUE(form.EditingLock().CheckEditingPassword("new pass"));
    EXPECT_FALSE(form.EditingLock().CheckEditingPassword("old pass"));
    // Opened only now, after the change, so it reads the new entry. The scrambled form must be
    // gone, not kept beside the hash.
    TRegistryKey key(settingsFile());
    EXPECT_TRUE(key.ReadString("Settings", "Edit", QString()).startsWith("$argon2"));
}

TEST_F(FileCommandsGui, TheLockPasswordIsTypedTwiceAndCheckedInThePasswordDialog)
{
    FileForm form;
    open(form);
    form.realDialogs = true;
    // Each password dialog is typed into (the second field only when shown)
    // and confirmed; the first is kept as a picture.
    QStringList typed{"lock me", "wrong", "lock me"};
    bool pictureKept = false;
    TScopedPromptHandler real([&](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == "NewPassword" || request.Dialog == "Password") {
            QTimer::singleShot(0, [&] {
                auto *dialog = qobject_cast<TPassFrm *>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                const QString text = typed.takeFirst();
                dialog->Edit1->setText(text);
                // The second field is showing when a new password is set and hidden when an
                // existing one is asked for, so one handler serves both dialogs.
                if (dialog->Edit2->isVisible())
                    dialog->Edit2->setText(text);
                if (!pictureKept) {
                    tabulix::test::keepArtefact(tabulix::test::grabImage(dialog), "app", "lock-new-password");
                    pictureKept = true;
                }
                // The rejection is queued before the click but runs after it. The message about
                // the wrong password is answered at once by the handler, and the dialog, which
                // stays open, is then closed as by Cancel.
                if (text == "wrong") {
                    // The dialog says so and stays; then it is cancelled.
                    QTimer::singleShot(0, [dialog] { dialog->reject(); });
                }
                QTest::mouseClick(dialog->NextBtn, Qt::LeftButton);
            });
            return std::nullopt;
        }
        // Yes answers the offer to set a password and also closes the message about the wrong one.
        prompts << request;
        return IDYES;
    });
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    EXPECT_FALSE(form.Settings.CanEdit);
    EXPECT_TRUE(form.EditingLock().EditingPasswordStored());
    EXPECT_TRUE(form.EditingLock().CheckEditingPassword("lock me"));
    // A wrong password (then Cancel) keeps editing disabled.
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    EXPECT_FALSE(form.Settings.CanEdit);
    EXPECT_TRUE(prompts.last().Message.contains("Incorrect password")) << prompts.last().Message.toStdString();
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    EXPECT_TRUE(form.Settings.CanEdit);
    // An empty queue shows that three password dialogs came up: one to set the password and two to
    // unlock.
    EXPECT_TRUE(typed.isEmpty());
}

// No to the offer of a password leaves none stored, so the second click unlocks without any
// dialog. The empty list of calls covers both clicks.
TEST_F(FileCommandsGui, NoPasswordIsAskedWhenNoneWasSet)
{
    FileForm form;
    open(form);
    answer = IDNO;
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    EXPECT_FALSE(form.Settings.CanEdit);
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    EXPECT_TRUE(form.Settings.CanEdit);
    EXPECT_TRUE(form.calls.isEmpty()) << form.calls.join('|').toStdString();
    // Read-only mode leaves the lock alone.
    form.ReadOnlyMode = true;
    tabulix::test::clickCommand(form, TForm1::TCommand::NDisableEditing);
    // The same click switched CanEdit off at the start of this test; in read-only mode it stays
    // on.
    EXPECT_TRUE(form.Settings.CanEdit);
}

TEST_F(FileCommandsGui, ClearingSavedPasswordsEmptiesSettingsAndDatabases)
{
    {
        // Two groups are written: the remembered database password, which must go, and an ordinary
        // setting, which must survive the clearing.
        TRegistryKey key(settingsFile());
        key.WriteString("Databases", "Shop", "remembered");
        key.WriteString("Settings", "ReportAuthor", "Mira");
        ASSERT_TRUE(key.Flush());
    }
    FileForm form;
    open(form);
    for (const char *name : {"One", "Two"}) {
        TConnectionAttrs attrs;
        setConnection(attrs, name, home.path(QString(name) + ".db"));
        // Each connection gets a password of its own, so the search in the workspace file below
        // can't match by chance.
        attrs.SetParamValue(cprPassword, "pw-" + QString(name));
        form.DBConnectionInfoList()->Add(attrs);
    }
    tabulix::test::clickCommand(form, TForm1::TCommand::NClearPsw);
    EXPECT_TRUE(prompts.isEmpty());
    for (int i = 0; i < form.DBConnectionInfoList()->Count(); ++i)
        EXPECT_TRUE(form.DBConnectionInfoList()->GetItem(i)->Password().isEmpty()) << i;
    // Created after the command and reading the file by itself, so it sees what was written to
    // disk and not the values the window holds.
    QSettings file(settingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(file.childGroups().contains("Databases"));
    EXPECT_EQ(file.value("Settings/ReportAuthor").toString(), "Mira");

    // The workspace written afterwards holds no password.
    const QString workspace = home.path("workspace.xml");
    ASSERT_TRUE(form.SaveWorkspace(workspace));
    const QByteArray saved = bytesOf(workspace);
    EXPECT_FALSE(saved.contains("pw-One"));
    // The scrambled form is searched for as well, since a password could be written that way and
    // be missed by the search for plain text.
    EXPECT_FALSE(saved.contains(ScramblePassword("pw-One").toUtf8()));
}

} // namespace
