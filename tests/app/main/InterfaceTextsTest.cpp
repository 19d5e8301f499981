// The main window's texts: a language module replaces every caption and hint
// and English puts them back; the report list's titles; the count and
// connection texts; obsolete and broken modules; the hint of a registered
// database; long hints in the status bar; pictures of both languages.
#include "app/main/MainDataPanel.h"
#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzDBNavigator.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzHints.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <span>

using namespace tabulix;
using tabulix::test::TemporaryHome;

namespace {

// Tells expectTexts where to look: Menu is the text of a command or the title of a submenu,
// Caption the text of a label or radio button, Hint the tool tip and status tip of a widget.
enum Kind { Menu, Caption, Hint };

// The texts of the main window as the language module gives them, with the
// part added behind the translated text.
struct Text {
    Kind kind;
    // Object name under which the form is searched. It has to match exactly, as a control that is
    // not found leaves an empty text and fails the comparison.
    const char *name;
    // Number of the text in the module. Ids may repeat: 307 serves both NBack and BackBtn. Entries
    // with the same id must have the same English text, or the module would get two conflicting
    // lines for it.
    int id;
    const char *english;
    // Never written to the module; it is expected behind the text in both languages. RefreshBtn
    // gives "Refresh (F5)" in English and "DE311 Refresh (F5)" with the module loaded.
    const char *suffix = "";
};

// One table serves two purposes: writeModule turns it into the language file and expectTexts
// checks the window against it. A new entry is therefore translated and checked without further
// code.
const Text texts[] = {
    {Menu, "NFile", 301, "Report"},
    {Menu, "NNew", 302, "New..."},
    {Menu, "NNewGridwiseTool", 321, "Create New Report using Gridwise Pro..."},
    {Menu, "NEditGridwiseTool", 322, "Edit in Gridwise Pro..."},
    {Menu, "NSave", 304, "Save"},
    {Menu, "NSaveAs", 305, "Save As..."},
    {Menu, "NDelete", 306, "Delete"},
    {Menu, "NRename", 303, "Rename..."},
    {Menu, "NDuplicate", 345, "Duplicate..."},
    {Menu, "NEmail", 327, "Email"},
    {Menu, "NFindRep", 349, "Find in Repository..."},
    {Menu, "NFindRepNext", 731, "Search Again"},
    {Menu, "NExit", 313, "Exit"},
    {Menu, "NRepository", 348, "Repository"},
    {Menu, "NDir", 310, "Open / Register Report Repository..."},
    {Menu, "NBack", 307, "Back"},
    {Menu, "NForward", 308, "Forward"},
    {Menu, "NRefresh", 311, "Refresh"},
    {Menu, "NExplore", 312, "Explore Repository Folder"},
    {Menu, "NClearPsw", 323, "Clear Saved Database Passwords"},
    {Menu, "NRepositoryHistory", 344, "Registered Repositories..."},
    {Menu, "NDBHistory", 336, "Registered Databases..."},
    {Menu, "NView", 314, "View"},
    {Menu, "NShowExt", 315, "Show File Extensions"},
    {Menu, "NShowIcons", 343, "Show Icons"},
    {Menu, "NMultilineDescr", 350, "Multi-Line Descriptions"},
    {Menu, "NAutosize", 316, "Show Full Descriptions in Grid"},
    {Menu, "NInnerPreview", 324, "Integrated Preview"},
    {Menu, "NTools", 339, "Tools"},
    {Menu, "NPreview", 340, "Preview"},
    {Menu, "NService", 335, "Options"},
    {Menu, "NOptions", 331, "Environment Options..."},
    {Menu, "NEditorProp", 328, "Editor Options..."},
    {Menu, "NDisableEditing", 325, "Disable / Enable Report Editing"},
    {Menu, "NPrinter", 320, "&Printer Setup..."},
    {Menu, "NLanguage", 20320, "Language"},
    {Menu, "NEnglish", 20310, "English"},
    {Menu, "NGerman", 20311, "German"},
    {Menu, "NUkrainian", 20316, "Ukrainian"},
    {Menu, "NPolish", 20317, "Polish"},
    {Menu, "NFrench", 20315, "French"},
    {Menu, "NSpanish", 20313, "Spanish"},
    {Menu, "NHelp", 338, "Help"},
    {Menu, "NHelpContents", 317, "Help Contents"},
    {Menu, "NTasks", 329, "Typical Tasks' Solutions"},
    {Menu, "NFAQ", 330, "Frequently Asked Questions (online)"},
    {Menu, "NSoftwareUpdate", 346, "Software Update"},
    {Menu, "NUpdate", 326, "Check for Update..."},
    {Menu, "NAbout", 319, "About..."},
    {Caption, "DatabaseLabel", 4001, "Database"},
    {Caption, "DatasetLabel", 543, "Dataset"},
    {Caption, "Label2", 143, "Database:"},
    {Caption, "Label1", 40641, "SQL parameters", ":"},
    {Caption, "Label4", 555, "Type:"},
    {Caption, "RBtnQuery", 556, "SQL Query"},
    {Caption, "RBtnTable", 557, "Table"},
    {Caption, "RBtnXml", 558, "XML Description"},
    {Caption, "Label3", 553, "To enable report editing, choose Options | Disable / Enable Report Editing"},
    {Caption, "Label14", 40079, "Report Properties", ":"},
    {Caption, "Label15", 40001, "Description", ":"},
    {Caption, "Label6", 40021, "Report version", ":"},
    {Caption, "Label17", 40010, "Author", ":"},
    {Caption, "Label19", 40015, "Changed by", ":"},
    {Caption, "Label21", 40003, "Engine version", ":"},
    {Caption, "Label23", 61, "Upgrade is recommended before opening this file."},
    {Caption, "lblChooseExportFormat", 20713, "Choose export format and parameters:"},
    {Hint, "DSCombo", 552, "Folder, connection string or alias"},
    {Hint, "DSComboBtn", 20010, "Select data source"},
    {Hint, "ParamEdit", 40641, "SQL parameters"},
    {Hint, "ParamEditBtn", 531, "Edit"},
    {Hint, "OpenDSBtn", 506, "Open / Close data source"},
    {Hint, "OpenDSGRWBtn", 507, "Open data source in Gridwise Pro"},
    {Hint, "FixBtn", 538, "Freeze or Unfreeze Column"},
    {Hint, "SingleRecViewBtn", 539, "Single Row View"},
    {Hint, "FindRepBtn", 537, "Find Report in Repository"},
    {Hint, "BackBtn", 307, "Back"},
    {Hint, "ForwardBtn", 308, "Forward"},
    {Hint, "DirBtn", 501, "Open / Register Report Repository"},
    {Hint, "RefreshBtn", 311, "Refresh", " (F5)"},
    {Hint, "AddBtn", 502, "Create Report Template", " (Ctrl+N)"},
    {Hint, "DelBtn", 503, "Delete Report Template"},
    {Hint, "SaveRepBtn", 40076, "Save Report Template", " (Ctrl+S)"},
    {Hint, "MoreBtn2", 521, "More buttons"},
    {Hint, "OpenTextBtn", 510, "Load Text"},
    {Hint, "SaveTextBtn", 511, "Save Text"},
    {Hint, "PrintBtn", 512, "Print"},
    {Hint, "CutBtn", 513, "Cut"},
    {Hint, "CopyBtn", 514, "Copy"},
    {Hint, "PasteBtn", 515, "Paste"},
    {Hint, "UndoBtn", 516, "Undo"},
    {Hint, "RedoBtn", 517, "Redo"},
    {Hint, "SearchBtn", 518, "Find"},
    {Hint, "ReplaceBtn", 519, "Replace"},
    {Hint, "CommentBtn", 520, "Comment / Uncomment Selection", "  (Ctrl+/)"},
};

// Tabs and pages: id, English text.
const std::pair<int, const char *> pageTexts[] = {{701, "Edit"}, {702, "Preview or Print"}, {705, "Export"}};
// In the order of the tabs, since expectTexts compares by index. Its loop bound of 4 has to follow
// when a tab is added.
const std::pair<int, const char *> tabTexts[] = {{40001, "Description"},
                                                 {703, "Data Source"},
                                                 {704, "Edit as Text"},
                                                 {40451, "Report Builder"}};
// The part before the bar is the short form and the part behind it the long one. The navigator's
// Hints() are compared as whole strings, bar included, in this order.
const std::pair<int, const char *> navigatorTexts[] = {
    {581, "First|First record"},    {582, "Previous|Previous record"},
    {583, "Next|Next record"},      {584, "Last|Last record"},
    {585, "Add|Add record"},        {586, "Delete|Delete record"},
    {587, "Edit|Edit record"},      {588, "Post|Post record to the database"},
    {589, "Cancel|Cancel changes"}, {590, "Refresh|Refresh data"}};
// Texts without a common place to look them up. This table only feeds the module; expectTexts
// repeats id and English text for each one it checks, so a change here has to be made there as
// well.
const std::pair<int, const char *> otherTexts[] = {{706, "Text"},
                                                   {707, "Data"},
                                                   {20074, "Select folder"},
                                                   {40954, "Data Browser"},
                                                   {159, "You can drag files here"},
                                                   {540, "Type"},
                                                   {541, "File"},
                                                   {542, "Report description"},
                                                   {40759, "Count"},
                                                   {165, "Connected"},
                                                   {166, "Disconnected"}};

// The module's text of an id: the English text marked as German, so that a
// missed text shows.
QString germanOf(int id, const QString &english)
{
    // For example, id 313 and "Exit" give "DE313 Exit". The number in the text makes a wrong id
    // visible too, even where two English texts are alike.
    return QStringLiteral("DE%1 ").arg(id) + english;
}

// Writes a German module with a text for every id above.
void writeModule(const QString &path, const QString &version)
{
    QFile file(path);
    // A failed assertion leaves only this function and not the calling test, which would go on
    // with the module missing or unchanged.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString text = QStringLiteral("# generated by the test\n");
    // Adds one line in the form id=text, such as "313=DE313 Exit". A backslash in a text is
    // written doubled.
    auto line = [&text](int id, const QString &english) {
        text += QString::number(id) + u'=' + germanOf(id, english).replace(u'\\', QStringLiteral("\\\\")) + u'\n';
    };
    for (const Text &t : texts)
        line(t.id, QString::fromUtf8(t.english));
    using Texts = std::span<const std::pair<int, const char *>>;
    // The lists differ in length and so in type; as spans they can share one loop.
    for (const Texts list : {Texts(pageTexts), Texts(tabTexts), Texts(navigatorTexts), Texts(otherTexts)})
        for (const auto &[id, english] : list)
            line(id, QString::fromUtf8(english));
    if (!version.isNull())
        text += QStringLiteral("50000=") + version + u'\n';
    file.write(text.toUtf8());
}

// Starts each test in English, with a folder that holds only a German module. Tests that need a
// broken, missing or obsolete module change the files in that folder.
class InterfaceTextsGui : public tabulix::test::AppGuiTest {
protected:
    void SetUp() override
    {
        AppGuiTest::SetUp();
        // Language index and loaded module are shared by the whole program, so both are reset here
        // before a form is built; a form would otherwise start in the language of the stored
        // index.
        AppEnvironment().LanguageIndex = 0;
        UnloadLanguageModule();
        SetStartedWithArguments(false);
        QDir().mkpath(home.path("lang"));
        // The version counts as current, so choosing German raises no warning. The test of
        // obsolete modules overwrites this file.
        writeModule(home.path("lang/german.lng"), "6.6.1.1");
        SetLanguageModuleFolder(home.path("lang"));
    }
    void TearDown() override
    {
        // Module, language index, module folder and start flag outlive the form. Left as they are,
        // they would decide the language in which the next test's window opens.
        UnloadLanguageModule();
        AppEnvironment().LanguageIndex = 0;
        SetLanguageModuleFolder(QString());
        SetStartedWithArguments(false);
    }

    // Every text of the tables, in English or in the module's language.
    static void expectTexts(TForm1 &form, bool german)
    {
        // Builds the expected text. The suffix goes on after the translation, so it stays the same
        // in both languages.
        auto expected = [german](int id, const char *english, const char *suffix = "") -> QString {
            const QString text = QString::fromUtf8(english);
            return (german ? germanOf(id, text) : text) + QString::fromUtf8(suffix);
        };
        for (const Text &t : texts) {
            const QString want = expected(t.id, t.english, t.suffix);
            const QString name = QString::fromLatin1(t.name);
            // Stays empty when no control of the name is found. As the tables hold no empty text,
            // a renamed or removed control fails below and is named in the output.
            QString got;
            if (t.kind == Menu) {
                // Commands are tried first. Names such as NFile or NLanguage that belong to a
                // submenu are not commands, and for them the title of the menu is compared.
                if (QAction *action = form.Command(name))
                    got = action->text();
                else if (auto *menu = form.findChild<QMenu *>(name))
                    got = menu->title();
            } else if (t.kind == Caption) {
                if (auto *label = form.findChild<QLabel *>(name))
                    got = label->text();
                else if (auto *radio = form.findChild<QRadioButton *>(name))
                    got = radio->text();
            } else if (auto *widget = form.findChild<QWidget *>(name)) {
                got = widget->toolTip();
                // A hint must reach both places, the tool tip at the pointer and the tip for the
                // status bar. The tool tip is compared by the common check below.
                EXPECT_EQ(widget->statusTip(), want) << t.name;
            }
            EXPECT_EQ(got, want) << t.name;
        }
        // The bounds 3 and 4 are the lengths of pageTexts and tabTexts; an entry added to a table
        // without a change here would go unchecked.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(form.Pages->tabText(i), expected(pageTexts[i].first, pageTexts[i].second));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(form.DesignPages->tabText(i), expected(tabTexts[i].first, tabTexts[i].second));
        EXPECT_EQ(tabulix::test::namedPart<QWidget>(form, "TabText")->windowTitle(), expected(706, "Text"));
        EXPECT_EQ(tabulix::test::namedPart<QWidget>(form, "TabData")->windowTitle(), expected(707, "Data"));
        EXPECT_EQ(tabulix::test::namedPart<TWZDirDialog>(form, "DirDlg")->Title, expected(20074, "Select folder"));
        EXPECT_EQ(tabulix::test::namedPart<TWZDBGrid>(form, "DBGrid")->Caption(), expected(40954, "Data Browser"));
        QStringList navigator;
        // Collected first and compared as one list, so a missing, additional or misplaced hint
        // fails as well as a wrong one.
        for (const auto &[id, english] : navigatorTexts)
            navigator << expected(id, english);
        EXPECT_EQ(tabulix::test::namedPart<TwzDBNavigator>(form, "DBNavigator")->Hints(), navigator);
        // Long hints show only in the status bar.
        for (TwzSynEdit *editor : {form.DescrMemo, form.ReportMemo}) {
            EXPECT_EQ(editor->toolTip(), "");
            EXPECT_EQ(editor->statusTip(), expected(159, "You can drag files here"));
        }
        EXPECT_EQ(form.Grid->Cells(0, 0), expected(540, "Type"));
        EXPECT_EQ(form.Grid->Cells(1, 0), expected(541, "File"));
        EXPECT_EQ(form.Grid->Cells(2, 0), expected(542, "Report description"));
        // Needs a form without reports and without an open data source: the count is 0 and the
        // last panel reads "Disconnected". Call it before a test fills the grid or presses the
        // open button.
        EXPECT_EQ(form.StatusPanels[0]->text(), expected(40759, "Count") + ": 0");
        EXPECT_EQ(form.StatusPanels[4]->text(), expected(166, "Disconnected"));
    }
};

} // namespace

TEST_F(InterfaceTextsGui, ALanguageModuleSetsEveryTextAndEnglishPutsThemBack)
{
    TForm1 form;
    form.resize(1000, 640);
    // Checked before the window is shown, so the English texts must be in place once the
    // constructor is done.
    expectTexts(form, false);
    EXPECT_TRUE(form.Command("NEnglish")->isChecked());
    form.Pages->setCurrentIndex(0);
    form.SetDesignTab(TDesignTab::DataSource);
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "main-window-english");

    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    tabulix::test::clickCommand(form, "NGerman");
    EXPECT_TRUE(prompts.isEmpty()) << "a module of this version raises no warning";
    // 2 is the index that stands for German; the start test further down stores the same number to
    // have the German module loaded.
    EXPECT_EQ(AppEnvironment().LanguageIndex, 2);
    EXPECT_TRUE(form.Command("NGerman")->isChecked());
    EXPECT_FALSE(form.Command("NEnglish")->isChecked());
    expectTexts(form, true);
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "main-window-german");
    // Changing the text of an action must not cost it its shortcut, so two commands are checked
    // while the module is in force.
    EXPECT_EQ(form.Command("NFindRep")->shortcut(), QKeySequence("Ctrl+Shift+F"));
    EXPECT_EQ(form.Command("NFindRepNext")->shortcut(), QKeySequence("Ctrl+F3"));

    tabulix::test::clickCommand(form, "NEnglish");
    // English is built in and has no module, so going back to it leaves the path of the loaded
    // module empty.
    EXPECT_EQ(LoadedLanguageModule(), "");
    EXPECT_EQ(AppEnvironment().LanguageIndex, 0);
    // The same check as at the start, now after a full round. It finds texts that were translated
    // but not put back.
    expectTexts(form, false);
    form.close();
}

TEST_F(InterfaceTextsGui, AModuleThatFailsToLoadChangesOnlyTheCheckMark)
{
    TForm1 form;
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    // German is loaded first so that there is something to keep. Starting from English, a failure
    // that fell back to English would look the same as one that changed nothing.
    tabulix::test::clickCommand(form, "NGerman");
    ASSERT_EQ(AppEnvironment().LanguageIndex, 2);
    {
        // The inner block closes the file, so its content is on disk before the command reads it.
        QFile broken(home.path("lang/polish.lng"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // A line without an id and an equals sign, which makes loading fail even though the file
        // exists. That is a different case from a missing file, after which English comes into
        // force.
        broken.write("no id here\n");
    }
    prompts.clear();
    tabulix::test::clickCommand(form, "NPolish");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("Unable to load the file:"));
    // The index stays with German, so the language that is stored still fits the texts on screen.
    EXPECT_EQ(AppEnvironment().LanguageIndex, 2);
    EXPECT_TRUE(form.Command("NGerman")->isChecked());
    EXPECT_FALSE(form.Command("NPolish")->isChecked());
    EXPECT_EQ(form.Command("NExit")->text(), germanOf(313, "Exit")) << "the texts stay";
    form.close();
}

TEST_F(InterfaceTextsGui, AModuleThatIsNotInstalledLeavesEnglishTicked)
{
    TForm1 form;
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    tabulix::test::clickCommand(form, "NGerman");
    ASSERT_TRUE(form.Command("NGerman")->isChecked());
    // Makes sure that the setup really lacks this module; if it were added to the folder, the test
    // would no longer cover a missing one.
    ASSERT_FALSE(QFileInfo::exists(home.path("lang/spanish.lng")));
    prompts.clear();
    tabulix::test::clickCommand(form, "NSpanish");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("File does not exist:"));
    // English is in force: its texts, its tick, and it is what is kept.
    EXPECT_EQ(LoadedLanguageModule(), "");
    EXPECT_EQ(form.Command("NExit")->text(), "Exit");
    EXPECT_TRUE(form.Command("NEnglish")->isChecked());
    for (const char *name : {"NSpanish", "NGerman"})
        EXPECT_FALSE(form.Command(QString::fromLatin1(name))->isChecked()) << name;
    EXPECT_EQ(AppEnvironment().LanguageIndex, 0);
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "main-window-missing-language");
    form.close();
}

// Started with arguments (a workspace, a folder), the program still answers
// a language picked from its menu whose module is not installed: one
// message naming the module, English kept.
TEST_F(InterfaceTextsGui, AMissingModulePickedFromTheMenuIsNamedWhateverTheStart)
{
    SetStartedWithArguments(true);
    TForm1 form;
    form.resize(1000, 640);
    tabulix::test::showActive(&form);
    QMenuBar *bar = form.menuBar();
    QMenu *options = form.findChild<QMenu *>("NService");
    QMenu *language = form.findChild<QMenu *>("NLanguage");
    ASSERT_TRUE(options && language);
    QAction *spanish = form.Command("NSpanish");
    // Goes through the menus with real clicks instead of clickCommand, so the path of a user is
    // covered: menu bar, Options, Language, Spanish.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(options->menuAction()).center());
    // Each menu has to be on screen before the next click, as the position of an entry is taken
    // from the open menu.
    ASSERT_TRUE(QTest::qWaitFor([options] { return options->isVisible(); }));
    QTest::mouseClick(options, Qt::LeftButton, {}, options->actionGeometry(language->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([language] { return language->isVisible(); }));
    QTest::mouseClick(language, Qt::LeftButton, {}, language->actionGeometry(spanish).center());
    // The message may come after the click has returned, so the test waits up to two seconds for
    // it; the next line then makes sure that it is the only one.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !prompts.isEmpty(); }, 2000));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("File does not exist:")) << prompts[0].Message.toStdString();
    EXPECT_TRUE(prompts[0].Message.contains("spanish.lng"));
    EXPECT_TRUE(form.Command("NEnglish")->isChecked());
    EXPECT_FALSE(spanish->isChecked());
    form.close();
}

TEST_F(InterfaceTextsGui, ObsoleteModulesWarnFromTheMenuAndAtAStartWithoutArguments)
{
    struct Case {
        const char *version; // nullptr: none
        const char *message;
    } cases[] = {
        {"6.6.0.9", "DE50001 Language pack %s is obsolete."},
        {nullptr, "Language pack is obsolete.\r\nPlease download its newer version from Tabulix web page."},
    };
    for (const Case &c : cases) {
        writeModule(home.path("lang/german.lng"), c.version ? QString::fromLatin1(c.version) : QString());
        {
            // 50001 and 50002 come from the module when it has them.
            QFile file(home.path("lang/german.lng"));
            // Appended in both rounds, because writeModule knows nothing of these two ids and
            // writes the file anew each time.
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("50001=DE50001 Language pack %s is obsolete.\n50002=DE50002 reinstall\n");
        }
        TForm1 form;
        ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
        // Drops what the start of the form reported. In the second round the index may still be
        // German from the first, so the module can already be loaded at the start.
        prompts.clear();
        tabulix::test::clickCommand(form, "NGerman");
        ASSERT_EQ(prompts.size(), 1) << (c.version ? c.version : "none");
        QString message = QString::fromUtf8(c.message).replace("%s", "german.lng");
        // Text 50002 follows on a line of its own, but only in the case with a version. The
        // built-in message already contains its second line.
        if (c.version)
            message += "\nDE50002 reinstall";
        EXPECT_EQ(prompts[0].Message, message);
        EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
        form.close();
    }

    // At start the stored language is loaded; the warning shows only
    // without command-line arguments.
    for (bool arguments : {true, false}) {
        // Together with the stored index this imitates a fresh start: nothing is loaded, but
        // German is what the last session left. The file is still the one of the last round above,
        // without a version and so obsolete.
        UnloadLanguageModule();
        AppEnvironment().LanguageIndex = 2;
        SetStartedWithArguments(arguments);
        prompts.clear();
        TForm1 form;
        // The form is never shown, so the warning has to come from its constructor. The start with
        // arguments is silent, but the next check shows that the module is loaded all the same.
        EXPECT_EQ(prompts.size(), arguments ? 0 : 1) << arguments;
        EXPECT_EQ(LoadedLanguageModule(), home.path("lang/german.lng"));
        form.close();
    }
}

TEST_F(InterfaceTextsGui, ReportListTitlesCountAndConnectionTexts)
{
    TForm1 form;
    TDBConnectionInfoList databases;
    TwzReportRepositoryList repositories;
    repositories.SetConnectionInfoList(&databases);
    QDir().mkpath(home.path("reports"));
    // Returns the index of the new repository; a negative value means that it was not added, and
    // GetItem must not be called with it.
    const int folder = repositories.AddDirectory(home.path("reports"), "Reports", "", true);
    ASSERT_GE(folder, 0);
    form.SetGridTitles(repositories.GetItem(folder));
    // A folder has three columns: type, file name and description.
    EXPECT_EQ(form.GetGridColCount(repositories.GetItem(folder)), 3);
    EXPECT_EQ(form.Grid->ColCount(), 3);
    EXPECT_EQ(form.Grid->Rows(0), QStringList({"Type", "File", "Report description"}));

    TwzReportRepository *table = repositories.Add("Sales", "salesdb", rdstQuery, "SELECT * FROM reports", "REPORT");
    // Two quoted field names separated by a semicolon. Each becomes a column in place of "File",
    // so the count is 1 + 2 + 1 = 4 and the quotes are gone from the titles.
    table->SetKeyFieldNames("\"Dept\";\"No\"");
    form.SetGridTitles(table);
    EXPECT_EQ(form.GetGridColCount(table), 4);
    EXPECT_EQ(form.Grid->ColCount(), 4);
    EXPECT_EQ(form.Grid->Rows(0), QStringList({"Type", "Dept", "No", "Report description"}));
    // No repository at all is allowed and brings back the three columns, so the columns of the
    // table before do not stay behind.
    form.SetGridTitles(nullptr);
    EXPECT_EQ(form.Grid->ColCount(), 3);

    struct Count {
        // Contents of the first column, one entry for each row below the titles.
        QStringList firstCells;
        // Time taken in milliseconds, or -1 for none, in which case the brackets are left out.
        // 3723000 is 3600000 + 120000 + 3000, shown as 1:02:03; 250 is less than a second and
        // shows as 0:00:00.
        qint64 ms;
        const char *text;
    } counts[] = {
        {{"dtt", "dtt", "stt"}, -1, "Count: 3"},
        {{"dtt", "dtt", "stt"}, 3723000, "Count: 3 (1:02:03)"},
        {{"dtt"}, 250, "Count: 1 (0:00:00)"},
        {{""}, -1, "Count: 0"},
    };
    for (const Count &c : counts) {
        // One row more than there are cells, because row 0 holds the titles; the cells are
        // therefore written from row 1 on. The last case leaves one row with an empty first cell,
        // and that row must not be counted.
        form.Grid->SetRowCount(1 + int(c.firstCells.size()));
        for (int i = 0; i < c.firstCells.size(); ++i)
            form.Grid->SetCells(0, i + 1, c.firstCells[i]);
        form.UpdateCountText(c.ms);
        EXPECT_EQ(form.StatusPanels[0]->text(), c.text);
    }

    // Lets the button stay down and come up again by itself, so that the test can switch its
    // state. The connection text follows this state, and no database has to be opened for it.
    form.DataPanel().Controls().OpenDSBtn->SetGroupIndex(1);
    form.DataPanel().Controls().OpenDSBtn->SetAllowAllUp(true);
    form.DataPanel().Controls().OpenDSBtn->SetDown(true);
    form.UpdateConnectionText();
    EXPECT_EQ(form.StatusPanels[4]->text(), "Connected");
    form.DataPanel().Controls().OpenDSBtn->SetDown(false);
    // The general update is called here instead of UpdateConnectionText, which shows that it
    // refreshes the connection panel as well.
    form.UpdateStatus();
    EXPECT_EQ(form.StatusPanels[4]->text(), "Disconnected");
    form.close();
}

TEST_F(InterfaceTextsGui, RegisteredDatabaseHintListsItsAttributesWithoutThePassword)
{
    TForm1 form;
    TConnectionAttrs attrs;
    // An entry known by its name, "Sales". The hint finds it through the text chosen in the combo
    // box, so the item added below must have the same name.
    attrs.Initialize(grwFireDAC, ddPGSQL, dntAlias);
    attrs.SetParamValue(cprName, "Sales");
    attrs.SetParamValue(cprServer, "db.example.org");
    attrs.SetParamValue(cprDatabase, "sales");
    attrs.SetParamValue(cprUserName, "clerk");
    attrs.SetParamValue(cprPassword, "s3cret-Pa55");
    form.DBConnectionInfoList()->Add(attrs);
    // Only the first item is registered; the second serves the check at the end.
    form.DataPanel().Controls().DSCombo->addItems({"Sales", "Elsewhere"});
    form.resize(1000, 640);
    form.show();
    form.SetDesignTab(TDesignTab::DataSource);

    form.DataPanel().Controls().DSCombo->setCurrentIndex(0);
    const QPoint at = form.DataPanel().Controls().DSCombo->rect().center();
    // The event is sent directly, so the test needs neither a resting pointer nor the usual delay.
    // sendEvent returns when the event is handled, and the hint can be checked at once.
    QHelpEvent over(QEvent::ToolTip, at, form.DataPanel().Controls().DSCombo->mapToGlobal(at));
    QApplication::sendEvent(form.DataPanel().Controls().DSCombo, &over);
    TwzHintPropertyList *hint = form.DatabaseHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->HintText().contains("Server: db.example.org")) << hint->HintText().toStdString();
    EXPECT_TRUE(hint->HintText().contains("Database: sales"));
    EXPECT_FALSE(hint->HintText().contains("s3cret"));
    // Neither the value nor the name of the attribute may appear, so an entry with a masked value
    // would fail too.
    EXPECT_FALSE(hint->HintText().contains("Password"));
    auto *timer = form.findChild<QTimer *>("DatabaseHintTimer");
    ASSERT_NE(timer, nullptr);
    // The timer runs as soon as the hint is up, with an interval of six seconds.
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 6000);
    tabulix::test::keepArtefact(hint->Picture(), "app", "database-hint");
    // Hidden by hand, so that a hint seen after the next event could only come from that event.
    hint->hide();

    // A name that is no registered database gets the combo's ordinary hint.
    form.DataPanel().Controls().DSCombo->setCurrentIndex(1);
    QHelpEvent again(QEvent::ToolTip, at, form.DataPanel().Controls().DSCombo->mapToGlobal(at));
    QApplication::sendEvent(form.DataPanel().Controls().DSCombo, &again);
    EXPECT_FALSE(hint->isVisible());

    // The long part of a hint shows in the second panel.
    QStatusTipEvent tip(form.DescrMemo->statusTip());
    // The event carries the editor's status tip and is sent to the editor, not to the window; it
    // has to travel up to the form to reach the status bar. Panel 1 is the second, as the count
    // starts at 0.
    QApplication::sendEvent(form.DescrMemo, &tip);
    EXPECT_EQ(form.StatusPanels[1]->text(), "You can drag files here");
    form.close();
}
