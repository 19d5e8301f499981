// The Help menu's commands and F1 on controls that carry help contexts:
// the topics shown, the contexts that show nothing, and the questions about
// a missing or outdated local help folder.
#include "app/main/help/HelpCommands.h"
#include "app/main/MainHelp.h"
#include "app/main/Unit1.h"
#include "app/main/help/UpdateCheck.h"
#include "app/services/MainSettings.h"
#include "app/services/WebSite.h"
#include "app/services/myutils.h"
#include "tests/app/main/HelpTestSupport.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The tests fill %1 with helpFolder and compare the whole message, so the wording and the blank
// lines must match what the program shows.
const char *const kMissingHelpQuestion =
    "Help file '%1' does not exist.\n\nYou can either download help file from the program website or use online "
    "help. In the latter case, internet connection is required.\n\nDo you wish to use the online help?";
// Differs from the question above only in "is out of date", which lets a test tell which of the
// two conditions raised it.
const char *const kOutdatedHelpQuestion =
    "Help file '%1' is out of date.\n\nYou can either download help file from the program website or use online "
    "help. In the latter case, internet connection is required.\n\nDo you wish to use the online help?";

// Every context of the report and page properties dialog and its topic,
// and contexts that have none.
const struct {
    // SetUp gives this number to one edit of the dialog, and pressF1 finds the edit by it again.
    int context;
    // Page name without folder or extension. With a local folder, context 8 is expected as
    // helpFolder + "/property-filter.htm"; online the same name goes behind the site's
    // documentation path.
    const char *topic;
} kHelpTestContextTopics[] = {
    {1, "property-report-description"}, {2, "property-grouping-expression"},
    {3, "property-engine-version"},     {4, "property-printer"},
    {5, "property-select-printer"},     {8, "property-filter"},
    {9, "property-sort-order"},         {10, "property-report-author"},
    {11, "property-report-format"},     {12, "property-document-title"},
    {13, "property-duplex-mode"},       {14, "property-paper-source"},
    {15, "property-report-changed-by"}, {20, "property-data-source"},
    {21, "property-report-version"},    {31, "property-clear-margins"},
    {32, "property-columns"},           {33, "property-column-space"},
    {34, "property-margins"},           {39, "property-orientation"},
    {40, "property-records-per-page"},  {41, "property-paper-size"},
};
// 6, 7 and 16 to 19 fall in gaps between the numbers of the table above, and 1000 lies beyond its
// highest, 41. F1 on these must show no page.
const int kHelpTestContextsWithoutTopic[] = {6, 7, 16, 17, 18, 19, 1000};

// A dialog of edits, one a context; the main window stands behind it.
class HelpCommandsGui : public AppGuiTest {
protected:
    // Declared first, so it saves the shared help state before the other members exist and, as
    // members die in reverse order, puts it back after help and the dialog are gone.
    ScopedHelpSeams seams;
    QTemporaryDir helpRoot;
    // Built from helpRoot, which therefore has to be declared before it. The folder itself does
    // not exist until makeHelpFolder creates it, so a test that skips that call sees the help as
    // missing.
    QString helpFolder = helpRoot.filePath("help");
    // Read through the lambda given to help, so a test can change it after construction and the
    // next F1 sees the new date.
    double minimumDate = 0;
    QWidget mainWindow;
    THelpCommands help{MainSettings(), &mainWindow, [this] { return minimumDate; }};
    QDialog dialog;
    // Lookup only; the edits are children of the dialog and are deleted with it.
    QMap<int, QLineEdit *> edits;

    void SetUp() override
    {
        AppGuiTest::SetUp();
        SetWebSiteAddress("https://www.tabulix.org");
        SetApplicationHelpFile(helpFolder);
        // Hooks the commands up to the help of the application; the destructor of seams clears the
        // application's help event again.
        help.Install();
        auto *layout = new QVBoxLayout(&dialog);
        QList<int> contexts;
        for (const auto &c : kHelpTestContextTopics)
            contexts << c.context;
        for (int context : kHelpTestContextsWithoutTopic)
            contexts << context;
        for (int context : contexts) {
            auto *edit = new QLineEdit(&dialog);
            SetHelpContext(edit, context);
            layout->addWidget(edit);
            edits.insert(context, edit);
        }
        // Has to be visible for the questions about the help folder: the missing-folder test hides
        // it at the end and expects no prompt. The dialog is activated after it, so that the edits
        // get the keys.
        mainWindow.resize(200, 100);
        mainWindow.show();
        showActive(&dialog);
    }

    void setOnline(bool on)
    {
        // Two separate places hold the choice, the stored setting and the switch of the help
        // display. Both are set so that they agree when a test starts; after a Yes to the question
        // the test checks that both have changed.
        MainSettings().OnlineHelp = on;
        SetOnlineHelp(on);
    }

    void makeHelpFolder(const QDateTime &written)
    {
        QDir().mkpath(helpFolder + "/topics");
        // Just two pages are written, although the F1 test expects an address for each topic of
        // the table, so what counts is the folder and not a page for each topic.
        for (const QString &page : {QString("contents.htm"), QString("topics/property-filter.htm")}) {
            QFile file(helpFolder + "/" + page);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<html></html>");
            file.close();
            // The date is set in a second opening, after the content has been written and closed,
            // because writing would move the modification time to the present again.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
    }

    void pressF1(int context)
    {
        // The context must come from one of the two tables; for another number the map returns a
        // null edit and this line would fail.
        edits.value(context)->setFocus();
        QTest::keyClick(edits.value(context), Qt::Key_F1);
    }
};

} // namespace

TEST_F(HelpCommandsGui, MenuCommandsGoToTheirOpeners)
{
    setOnline(true);
    // Clicked in the Help menu of the main window.
    TForm1 form;
    showActive(&form);
    clickCommand(form, TForm1::TCommand::NHelpContents);
    clickCommand(form, TForm1::TCommand::NTasks);
    EXPECT_EQ(seams.helpPages,
              QList<QUrl>({QUrl("https://www.tabulix.org/documentation/tabulix/contents.htm"),
                           QUrl("https://www.tabulix.org/documentation/tabulix/typical-tasks-solutions.htm")}));
    // The language must not change the address: three clicks under three languages give three
    // equal entries, which QStringList(3, ...) spells out below.
    for (int language : {0, 1, 2}) {
        AppEnvironment().LanguageIndex = language;
        clickCommand(form, TForm1::TCommand::NFAQ);
    }
    EXPECT_EQ(seams.opened, QStringList(3, "https://www.tabulix.org/faq.html"));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(HelpCommandsGui, F1ShowsTheTopicOfEachContextAndNothingForOthers)
{
    setOnline(false);
    makeHelpFolder(QDateTime::currentDateTime());
    for (const auto &c : kHelpTestContextTopics) {
        // Emptied before each key press, so the comparison also catches a topic that opens twice.
        seams.helpPages.clear();
        pressF1(c.context);
        // The "Tips" window of the topic has no meaning for a browser.
        EXPECT_EQ(seams.helpPages, QList<QUrl>({QUrl::fromLocalFile(helpFolder + "/" + c.topic + ".htm")}))
            << c.context;
    }
    seams.helpPages.clear();
    // The list is not cleared between these presses, so one page from one of the contexts is
    // enough to fail the check after the loop.
    for (int context : kHelpTestContextsWithoutTopic)
        pressF1(context);
    EXPECT_TRUE(seams.helpPages.isEmpty());
    EXPECT_TRUE(prompts.isEmpty());

    // Online the same topics are pages of the site.
    setOnline(true);
    seams.helpPages.clear();
    pressF1(8);
    EXPECT_EQ(seams.helpPages,
              QList<QUrl>({QUrl("https://www.tabulix.org/documentation/tabulix/property-filter.htm")}));
}

TEST_F(HelpCommandsGui, MissingHelpFolderOffersTheOnlineHelpAtEveryF1)
{
    setOnline(false);
    answer = IDNO;
    // 1000 has no topic, yet it must raise the question too: the folder is checked whether or not
    // the context leads to a page.
    for (int context : {1, 8, 41, 1000}) {
        // Cleared each time, so a size of 1 means one question for each press. Unlike the note
        // about outdated help, this one has no pause of days.
        prompts.clear();
        pressF1(context);
        ASSERT_EQ(prompts.size(), 1) << context;
        EXPECT_EQ(prompts[0].Message, QString(kMissingHelpQuestion).arg(helpFolder));
        EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
        EXPECT_EQ(prompts[0].Icon, MB_ICONQUESTION);
    }
    EXPECT_TRUE(seams.helpPages.isEmpty());
    // No leaves the setting as it was, which is why the next press asks again.
    EXPECT_FALSE(MainSettings().OnlineHelp);

    answer = IDYES;
    prompts.clear();
    // One press does both: the question is answered with Yes, and the topic asked for then opens
    // from the site without a second F1.
    pressF1(13);
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_TRUE(MainSettings().OnlineHelp);
    EXPECT_TRUE(OnlineHelp()) << "the help display follows";
    EXPECT_EQ(seams.helpPages,
              QList<QUrl>({QUrl("https://www.tabulix.org/documentation/tabulix/property-duplex-mode.htm")}));

    // Without the main window on screen nobody is asked.
    setOnline(false);
    mainWindow.hide();
    prompts.clear();
    pressF1(13);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(HelpCommandsGui, OutdatedHelpIsReportedAtMostOnceInTenDays)
{
    setOnline(false);
    // Written on 1 November and measured against a minimum of 30 November, so the folder counts as
    // outdated during the whole loop.
    makeHelpFolder(QDateTime(QDate(2025, 11, 1), QTime(12, 0)));
    answer = IDNO;
    minimumDate = EncodeDate(2025, 11, 30);
    const TDateTime first = seams.today;
    int questions = 0;
    // The clock moves one day a round, from 10 to 21 December. The question comes at offset 0 and
    // again at offset 11; at offset 10 it still stays away, so more than ten days have to pass.
    for (int day = 0; day < 12; ++day) {
        seams.today = first + day;
        prompts.clear();
        pressF1(8);
        for (const TPromptRequest &p : prompts) {
            EXPECT_EQ(p.Message, QString(kOutdatedHelpQuestion).arg(helpFolder));
            ++questions;
        }
    }
    EXPECT_EQ(questions, 2) << "on the first and the twelfth day";
    // The note date moves only when the question is shown, so it ends on the day of the second
    // one. The next line reads the same date back from the stored settings.
    EXPECT_EQ(MainSettings().LastHelpFileObsoleteNoteDate, first + 11);
    EXPECT_EQ(DateValueFromText(ReadRegString("Settings", "LastHelpFileObsoleteNoteDate", "")), first + 11);
    EXPECT_EQ(seams.helpPages.size(), 12) << "the local page is shown all the same";

    // A help folder at least as new as the minimum date is current.
    minimumDate = EncodeDate(2025, 11, 1);
    // 29 days after the last note at first + 11, so the pause of ten days cannot be what keeps the
    // question away; only the newer folder can.
    seams.today = first + 40;
    prompts.clear();
    pressF1(8);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(HelpCommandsGui, ContextsComeFromTheNearestParentThatHasOne)
{
    QWidget outer;
    SetHelpContext(&outer, 34);
    QWidget inner(&outer);
    QLineEdit edit(&inner);
    EXPECT_EQ(HelpContextOf(&edit), 34);
    // The nearer parent wins: the edit has no context of its own and now gets 9 from inner instead
    // of 34 from outer.
    SetHelpContext(&inner, 9);
    EXPECT_EQ(HelpContextOf(&edit), 9);
    EXPECT_EQ(HelpContextOf(nullptr), 0);
    // A context of another window does not reach into a dialog.
    QDialog child(&outer);
    // outer still carries 34, but the search stops at the dialog since that is a window of its
    // own, and the result is 0, the value for no context.
    QLineEdit inDialog(&child);
    EXPECT_EQ(HelpContextOf(&inDialog), 0);
}

// Uses the help commands that TForm1 brings along instead of a separate THelpCommands, so these
// tests cover the wiring of the real window.
class HelpMainWindowGui : public AppGuiTest {
protected:
    ScopedHelpSeams seams;
    void SetUp() override
    {
        AppGuiTest::SetUp();
        SetWebSiteAddress("https://www.tabulix.org");
    }
};

TEST_F(HelpMainWindowGui, HelpMenuAndF1OfTheMainWindow)
{
    TForm1 form;
    MainSettings().OnlineHelp = true;
    SetOnlineHelp(true);
    for (const char *name : {"NHelpContents", "NTasks", "NFAQ", "NUpdate", "NAbout"})
        EXPECT_TRUE(form.Command(name)->isEnabled()) << name;
    EXPECT_FALSE(form.Command("NSoftwareUpdate")->isVisible()) << "until an update is known";

    showActive(&form);
    clickCommand(form, "NFAQ");
    EXPECT_EQ(seams.opened, QStringList({"https://www.tabulix.org/faq.html"}));
    clickCommand(form, "NAbout");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Dialog, "About");

    showActive(&form);
    // The Design page's editors carry the data-source context on Ctrl+F1
    // (F1 there is the window's, the contents); the report list has none, so
    // F1 there shows the contents.
    form.Pages->setEnabled(true); // as with a report selected
    // Returns the file names of the pages shown since the last call, joined by blanks, and empties
    // the list. A single name therefore proves that exactly one page was opened.
    const auto pagesShown = [&] {
        QStringList pages;
        for (const QUrl &page : seams.helpPages)
            pages << page.toString().section('/', -1);
        seams.helpPages.clear();
        return pages.join(' ').toStdString();
    };
    form.DescrMemo->setFocus();
    // The focus may sit on an inner widget of the editor, so either case is accepted and the keys
    // go to whatever holds the focus.
    ASSERT_TRUE(form.DescrMemo->isAncestorOf(QApplication::focusWidget()) || form.DescrMemo->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(pagesShown(), "property-data-source.htm");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(pagesShown(), "contents.htm");
    form.Grid->setFocus();
    QTest::keyClick(form.Grid, Qt::Key_F1);
    // Both keys are pressed before the pages are read. One "contents.htm" in the result means that
    // F1 showed it and Ctrl+F1 showed nothing.
    QTest::keyClick(form.Grid, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(pagesShown(), "contents.htm");
}

// Help > Check for Update with the network gone: the window stays at the
// user's hand (About opens while the check waits), and the check says that
// the site could not be reached.
TEST_F(HelpMainWindowGui, CheckForUpdateWithoutANetworkAnswersAndKeepsTheWindowFree)
{
    SilentSiteServer silent;
    SetWebSiteAddress(silent.address());
    TForm1 form;
    showActive(&form);
    // Shortens the wait to 2000 ms, which is also where the "2 seconds" of the final message comes
    // from.
    form.Help().UpdateCheck().SetRequestTimeout(2000);
    answer = IDYES;
    QElapsedTimer clock;
    clock.start();
    clickCommand(form, "NUpdate");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("Do you wish to check for a newer version?"));

    QElapsedTimer about;
    about.start();
    clickCommand(form, "NAbout");
    std::printf("[ about   ] shown %lld ms into the waiting check\n", static_cast<long long>(about.elapsed()));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1].Dialog, "About");
    EXPECT_TRUE(form.Help().UpdateCheck().RequestRunning()) << "About came while the check was still waiting";

    // 20 seconds is only the upper limit; the wait ends as soon as the request is over, normally
    // soon after the timeout set above.
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.Help().UpdateCheck().RequestRunning(); }, 20000));
    std::printf("[ answer  ] after %lld ms\n", static_cast<long long>(clock.elapsed()));
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[2].Message, "The Tabulix website could not be reached:\n" + silent.address()
                                      + "/history.html\n\nNo answer within 2 seconds.");
    EXPECT_TRUE(seams.opened.isEmpty());
}

TEST_F(HelpMainWindowGui, TheTwelfthStartShowsTheNewVersionAndOffersItInTheMenu)
{
    LocalSiteServer site;
    site.put("history.html", "<p class=\"version_descr\">7.0.0 (January 2026)</p><ul><li>New look</li></ul>");
    site.put("files/tbx.ini", "HelpFilesActualityDate=2025-11-30\n");
    SetWebSiteAddress(site.address());
    SetStartedWithArguments(false);
    AppEnvironment().LanguageIndex = 0;
    // Set before the form is built, together with the site address and the start without
    // arguments, so that the window finds them when it starts.
    AppEnvironment().StartCount = 12;
    TForm1 form;
    // Connected before show(), so the signal cannot be missed.
    QSignalSpy afterShow(&form, &TForm1::AfterShow);
    form.show();
    ASSERT_TRUE(afterShow.wait(5000));
    // The prompt and the values below depend on both served files, so the test waits until no
    // download is left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Help().UpdateCheck().RunningDownloads() == 0; }, 20000));

    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Dialog, "SoftwareUpdate");
    // Only the end of the text is compared. The list item of the served page has become a line
    // that begins with "- ".
    EXPECT_TRUE(prompts[0].Message.endsWith("Version: 7.0.0 (January 2026)\n\n- New look"));
    EXPECT_TRUE(form.Command("NSoftwareUpdate")->isVisible());
    EXPECT_EQ(form.Help().UpdateCheck().MinHelpFileDate(), EncodeDate(2025, 11, 30));
    EXPECT_EQ(form.Settings.NewVersionNotifyPrevVersion, "7.0.0");

    // The menu shows it again.
    prompts.clear();
    clickCommand(form, "NSoftwareUpdate");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Dialog, "SoftwareUpdate");
    form.close();
}
