// The update check against a web site on 127.0.0.1: what a newer version,
// the program's own version and broken pages show, what is recorded, the
// question after failed downloads, when a start runs the check, and the
// pages of the site opened in the user's language.
#include "app/main/help/UpdateCheck.h"
#include "app/dialogs/UpdateFrm.h"
#include "app/main/MainHelp.h"
#include "app/main/Unit1.h"
#include "app/services/MainSettings.h"
#include "app/services/WebSite.h"
#include "app/services/myutils.h"
#include "tests/app/main/HelpTestSupport.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Runs the update check against a small local web site and compares its effects with what the site
// served. The fixture points the program at that site and fills it with a history page and an
// information file; runCheck starts the downloads and waits until none is left. Tests then read
// the recorded prompts, the status texts, the update counter, the settings and the site's request
// log. Two tests use the main window's own check through its menu instead, and the last ones call
// the address functions without any site.
const QByteArray kNewerHistoryPage = "<html><head><title>History</title></head><body>\n"
                                     "<h1>Version history</h1>\n"
                                     "<p class=\"version_descr\">6.6.2 (November 2025)</p>\n"
                                     "<ul>\n<li>Faster previews</li>\n<li>Charts keep their colours</li>\n"
                                     "<li>Fewer questions at start</li>\n</ul>\n"
                                     "<p class=\"version_descr\">6.6.1 (October 2025)</p>\n"
                                     "<ul><li>Older change</li></ul>\n</body></html>\n";

// The check's callbacks write to statuses and updatesKnown, so both are declared before it and
// outlive it, as the site does.
class UpdateCheckGui : public AppGuiTest {
protected:
    ScopedHelpSeams seams;
    LocalSiteServer site;
    QStringList statuses;
    int updatesKnown = 0;
    // The second callback gets the status text and the third is told that an update is known. A
    // run that finds a newer version calls the third and sends no status.
    TUpdateCheck check{MainSettings(),
                       {nullptr, [this](const QString &text) { statuses << text; }, [this] { ++updatesKnown; }}};

    void SetUp() override
    {
        AppGuiTest::SetUp();
        SetWebSiteAddress(site.address());
        // Index 0 reads the page at the site's root. The German copy is put up as well, so a test
        // just has to change the index.
        AppEnvironment().LanguageIndex = 0;
        site.put("history.html", kNewerHistoryPage);
        site.put("de/history.html", kNewerHistoryPage);
        // The carriage returns and the blank after the date are deliberate: the value must still
        // be read as 30 November 2025.
        site.put("files/tbx.ini", "[Help]\r\nHelpFilesActualityDate=2025-11-30 \r\nOther=1\r\n");
    }

    // The downloads run in the background, so results may be read only after the count of running
    // ones is back at zero. On a time-out the ASSERT leaves just this helper; the calling test
    // goes on and reports its own failures too.
    void runCheck()
    {
        check.CheckForUpdates();
        ASSERT_TRUE(QTest::qWaitFor([this] { return check.RunningDownloads() == 0; }, 20000));
    }

    // Records every question as the fixture does, but lets the Software
    // Update window itself open.
    TPromptHandler realUpdateWindow()
    {
        return [this](const TPromptRequest &request) -> std::optional<int> {
            prompts << request;
            // Returning no answer lets the real window open; any other prompt is answered as
            // Escape would.
            if (request.Dialog == "SoftwareUpdate")
                return std::nullopt;
            return EscapeAnswer(request.Buttons);
        };
    }

    // Picks the prompts of one dialog, so that other questions recorded in the same run do not
    // disturb the count.
    QList<TPromptRequest> dialogs(const QString &name) const
    {
        QList<TPromptRequest> found;
        for (const TPromptRequest &p : prompts)
            if (p.Dialog == name)
                found << p;
        return found;
    }
};

} // namespace

TEST_F(UpdateCheckGui, NewerVersionIsShownAndRecordedSoNoCheckRunsAgainToday)
{
    // Three days back makes the check due at counter 12. The run moves this date to today, which
    // is why the same question is answered with no at the end.
    MainSettings().NewVersionNotifyPrevDate = seams.today - 3;
    ASSERT_TRUE(check.StartupCheckDue(false, 12));

    runCheck();

    const QList<TPromptRequest> shown = dialogs("SoftwareUpdate");
    ASSERT_EQ(shown.size(), 1);
    // Just the first version paragraph and the list after it are used: the three items become
    // dashed lines, and the entry for 6.6.1 further down the page is left out.
    EXPECT_EQ(shown[0].Message, "A new version is available on Tabulix website.\n\n"
                                "Version: 6.6.2 (November 2025)\n\n"
                                "- Faster previews\n- Charts keep their colours\n- Fewer questions at start");
    EXPECT_EQ(check.Data().Version, "6.6.2");
    EXPECT_EQ(check.Data().HistoryUrl, site.address() + "/history.html");
    EXPECT_EQ(updatesKnown, 1);
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(check.MinHelpFileDate(), EncodeDate(2025, 11, 30));

    // Recorded in memory and in the settings file.
    EXPECT_EQ(MainSettings().NewVersionNotifyPrevVersion, "6.6.2");
    EXPECT_EQ(MainSettings().NewVersionNotifyPrevDate, seams.today);
    // Read back through the settings store, because the values in memory alone would not hold off
    // the check at the next start.
    EXPECT_EQ(ReadRegString("Settings", "NewVersionNotifyPrevVersion", ""), "6.6.2");
    EXPECT_EQ(DateValueFromText(ReadRegString("Settings", "NewVersionNotifyPrevDate", "")), seams.today);
    EXPECT_FALSE(check.StartupCheckDue(false, 12)) << "checked today already";

    QStringList log = site.log();
    // Sorted because the order in which the two requests reach the site does not matter here.
    log.sort();
    EXPECT_EQ(log, QStringList({"/files/tbx.ini", "/history.html"}));
}

TEST_F(UpdateCheckGui, PagesThatAnnounceNothingNewShowNoWindow)
{
    // The expected statuses tell three outcomes apart: a version that is not newer is passed on as
    // text, a page without a version paragraph gives one empty status, and a newer version with no
    // list after it gives no status at all.
    struct Case {
        const char *name;
        QByteArray page;
        QStringList statuses;
    } cases[] = {
        {"own version",
         "<p class=\"version_descr\">6.6.1 (October 2025)</p><ul><li>a</li></ul>",
         {"6.6.1 (October 2025)"}},
        {"older version", "<p class=\"version_descr\">6.5.9</p><ul><li>a</li></ul>", {"6.5.9"}},
        {"no version paragraph", "<p class=\"other\">6.6.2</p><ul><li>a</li></ul>", {""}},
        {"no list after the paragraph", "<ul><li>a</li></ul><p class=\"version_descr\">6.6.2 (Soon)</p>", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the page served so far; the information file from SetUp stays valid, so it adds
        // no prompt of its own.
        site.put("history.html", c.page);
        statuses.clear();
        prompts.clear();
        runCheck();
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_TRUE(dialogs("SoftwareUpdate").isEmpty());
        // The counter is not reset between cases, so zero here also covers the cases before.
        EXPECT_EQ(updatesKnown, 0);
        EXPECT_TRUE(MainSettings().NewVersionNotifyPrevVersion.isEmpty());
    }
}

TEST_F(UpdateCheckGui, GermanFetchesAndVisitsTheGermanPageOnce)
{
    // Index 2 is German: the page is fetched from the de folder, and Visit Site opens that same
    // address.
    AppEnvironment().LanguageIndex = 2;
    // The real window this time: it is looked at, Visit Site is pressed and
    // OK closes it.
    TScopedPromptHandler realWindow(realUpdateWindow());
    QString shownText;
    bool plain = false;
    // Must be arranged before runCheck, because the window is modal and opens while runCheck is
    // still waiting. If it did not open, shownText would stay empty and the check of its beginning
    // would fail.
    whenModalOpens<TUpdateFrm>(&site, [&](TUpdateFrm *window) {
        shownText = window->Label1->text();
        plain = window->Label1->textFormat() == Qt::PlainText;
        EXPECT_EQ(window->windowTitle(), "Software Update");
        EXPECT_EQ(window->BtnSite->text(), "Visit Site");
        keepArtefact(grabImage(window), "help", "software-update");
        // The window stays open after this click, so OK is still needed to end the modal loop and
        // let runCheck return.
        QTest::mouseClick(window->BtnSite, Qt::LeftButton);
        QTest::mouseClick(window->BtnOk, Qt::LeftButton);
    });
    runCheck();

    EXPECT_TRUE(shownText.startsWith("A new version is available on Tabulix website.\n\nVersion: 6.6.2"));
    EXPECT_TRUE(plain);
    EXPECT_EQ(site.log().count("/de/history.html"), 1);
    // The log must lack the root page too: the German page replaces it and is not fetched in
    // addition.
    EXPECT_FALSE(site.log().contains("/history.html"));
    EXPECT_EQ(seams.opened, QStringList({site.address() + "/de/history.html"}));
}

TEST_F(UpdateCheckGui, MarkupOfTheChangesStaysTextAndFetchesNothing)
{
    // Mixes escaped markup, which decodes to text that looks like tags, with real link and image
    // tags. The label has to show the decoded text literally, and neither kind may lead to a
    // request.
    const QByteArray page = "<p class=\"version_descr\">6.7.0 <b>(December 2025)</b></p><ul>"
                            "<li>&lt;b&gt;bold&lt;/b&gt; and &lt;a href=\""
                            + site.address().toUtf8()
                            + "/link\"&gt;a link&lt;/a&gt;</li>"
                              "<li>&lt;img src=\""
                            + site.address().toUtf8()
                            + "/picture.png\"&gt;</li>"
                              "<li>A <a href=\""
                            + site.address().toUtf8()
                            + "/other\">linked</a> word "
                              "<img src=\""
                            + site.address().toUtf8() + "/other.png\"></li></ul>";
    site.put("history.html", page);
    TScopedPromptHandler realWindow(realUpdateWindow());
    QString shownText;
    whenModalOpens<TUpdateFrm>(&site, [&](TUpdateFrm *window) {
        shownText = window->Label1->text();
        EXPECT_EQ(window->Label1->textFormat(), Qt::PlainText);
        keepArtefact(grabImage(window), "help", "software-update-markup");
        // Leaves time for a picture request to reach the site, if showing the text caused one; the
        // log is counted afterwards.
        QTest::qWait(300);
        QTest::mouseClick(window->BtnOk, Qt::LeftButton);
    });
    runCheck();
    QTest::qWait(200);

    EXPECT_TRUE(shownText.contains("<b>bold</b>")) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains("<img src=\"" + site.address() + "/picture.png\">")) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains("<b>(December 2025)</b>")) << shownText.toStdString();
    // Two requests are the history page and the information file. A fetched link or picture would
    // be a third.
    EXPECT_EQ(site.log().size(), 2) << site.log().join(", ").toStdString();
}

// The question needs both a round counter and enough time since the first start: 100 starts and 11
// days ask, 100 starts and 10 days do not, and neither do 112 starts after 40 days. Without a
// stored first start nothing is asked, even at counter 300.
TEST_F(UpdateCheckGui, FailedDownloadsAskNowAndThenWhetherToVisitTheSite)
{
    struct Case {
        const char *name;
        bool serverUp;
        int startCount;
        double daysSinceFirstStart; // negative: no first start kept
        // Both downloads fail in each case, which matches the two questions where the question is
        // due.
        int questions;
    } cases[] = {
        {"404, counter 100, 11 days", true, 100, 11, 2},
        {"closed port, counter 200, 30 days", false, 200, 30, 2},
        {"404, counter 100, 10 days", true, 100, 10, 0},
        {"404, counter 112, 40 days", true, 112, 40, 0},
        {"closed port, counter 300, no first start kept", false, 300, -1, 0},
    };
    site.remove("history.html");
    site.remove("de/history.html");
    site.remove("files/tbx.ini");
    const QString closed = closedPortAddress();
    // Yes to each question opens the site, so the number of opened addresses must equal the number
    // of questions.
    answer = IDYES;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetWebSiteAddress(c.serverUp ? site.address() : closed);
        // An empty text stands for no first start kept; otherwise the date is counted back from
        // the test's own today.
        WriteRegString("Settings", "FirstStartDate",
                       c.daysSinceFirstStart < 0 ? QString() : DateValueToText(seams.today - c.daysSinceFirstStart));
        check.SetStartCount(c.startCount);
        prompts.clear();
        seams.opened.clear();
        runCheck();
        // Counts every prompt, not just this question, so zero also means that the failed
        // downloads were not reported in another way.
        ASSERT_EQ(prompts.size(), c.questions);
        for (const TPromptRequest &p : prompts) {
            EXPECT_EQ(p.Message, "Do you wish to check for a newer version?\n\nTabulix 6.6.1");
            EXPECT_EQ(p.Buttons, MB_YESNO);
            EXPECT_EQ(p.Icon, MB_ICONQUESTION);
        }
        const QString base = (c.serverUp ? site.address() : closed) + "/";
        // Builds a list with the base address repeated once per question, which is empty for the
        // cases that ask nothing.
        EXPECT_EQ(seams.opened, QStringList(c.questions, base));
    }
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(UpdateCheckGui, InformationFileWithABadDateIsReportedAndKeepsNoDate)
{
    // The program's own version keeps the update window away, so the one prompt left belongs to
    // the bad date.
    site.put("history.html", "<p class=\"version_descr\">6.6.1</p>");
    // Month 13 and day 45 have the form of a date but are none, which is reported with the stop
    // icon. The line is found although no section stands above it.
    site.put("files/tbx.ini", "HelpFilesActualityDate=2025-13-45\n");
    runCheck();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    // Zero means that no date is known.
    EXPECT_EQ(check.MinHelpFileDate(), 0.0);

    // A value without "-" is no date and no error either.
    site.put("files/tbx.ini", "HelpFilesActualityDate=soon\n");
    prompts.clear();
    runCheck();
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(check.MinHelpFileDate(), 0.0);
}

TEST_F(UpdateCheckGui, StartsRunTheCheckOnlyWhenDue)
{
    // The first row is due, and each later row changes one thing in it, so a failing row points at
    // the condition that broke.
    struct Case {
        const char *name;
        bool arguments;
        int startCount;
        double prevDateOffset; // days before today
        bool notify;
        bool due;
    } cases[] = {
        {"counter 12, noted yesterday", false, 12, 1, true, true},
        {"counter 13", false, 13, 1, true, false},
        {"counter 12, noted today", false, 12, 0, true, false},
        {"counter 12, never noted", false, 12, -1, true, true},
        {"setting off", false, 12, 1, false, false},
        {"started with arguments", true, 12, 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainSettings().NewVersionNotify = c.notify;
        // A negative offset stands for never noted and stores 0, which counts as long ago and
        // leaves the check due.
        MainSettings().NewVersionNotifyPrevDate = c.prevDateOffset < 0 ? 0 : seams.today - c.prevDateOffset;
        EXPECT_EQ(check.StartupCheckDue(c.arguments, c.startCount), c.due);
    }
}

TEST_F(UpdateCheckGui, CheckForUpdateAsksAndOpensTheSite)
{
    // Help | Check for Update..., clicked in the main window's menu.
    TForm1 form;
    showActive(&form);
    // The main window has its own check; the fixture's one takes no part here, so waiting has to
    // watch this object.
    TUpdateCheck &menuCheck = form.Help().UpdateCheck();
    for (int reply : {IDNO, IDYES}) {
        answer = reply;
        prompts.clear();
        seams.opened.clear();
        // The log is cleared for each reply, so the count after Yes holds nothing from the round
        // before.
        site.clearLog();
        clickCommand(form, TForm1::TCommand::NUpdate);
        // After No there is no request to wait for, and the wait ends at once.
        ASSERT_TRUE(QTest::qWaitFor([&menuCheck] { return !menuCheck.RequestRunning(); }, 20000));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, "Do you wish to check for a newer version?\n\nTabulix 6.6.1");
        EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
        // No opens nothing and sends nothing. Yes opens the site's base address after one request
        // has shown that it answers.
        EXPECT_EQ(seams.opened, reply == IDYES ? QStringList({site.address() + "/"}) : QStringList());
        EXPECT_EQ(site.log().size(), reply == IDYES ? 1 : 0) << "Yes checks that the site answers";
    }
}

// A site that cannot be reached, refused or silent, is named with the
// reason once the check the user asked for is over, at the latest when its
// time-out has passed; nothing is opened, and the window goes on meanwhile.
TEST_F(UpdateCheckGui, ACheckTheUserAskedForSaysWhenTheSiteCannotBeReached)
{
    // Help | Check for Update..., clicked in the main window's menu.
    TForm1 form;
    showActive(&form);
    TUpdateCheck &menuCheck = form.Help().UpdateCheck();
    SilentSiteServer silent;
    struct Case {
        QString address;
        QString reason;
        bool waits;
    };
    // The closed port fails at once with a reason from the connection, while the silent site fails
    // when the time-out ends.
    const QList<Case> cases{{closedPortAddress(), "refused", false},
                            {silent.address(), "No answer within 1 seconds.", true}};
    // Given in milliseconds: 1000 appears in the message as 1 seconds.
    menuCheck.SetRequestTimeout(1000);
    answer = IDYES;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        SetWebSiteAddress(c.address);
        prompts.clear();
        seams.opened.clear();
        QElapsedTimer clock;
        clock.start();
        clickCommand(form, TForm1::TCommand::NUpdate);
        // Checked straight after the click, before events are processed again, so it shows that
        // the command returned without waiting for the result.
        EXPECT_TRUE(menuCheck.RequestRunning()) << "the check runs in the background";
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        // A tick every 50 ms gives about 20 in the one-second time-out. Asking for more than 10
        // leaves room for a slow machine but fails if the window's events stand still.
        tick.start(50);
        ASSERT_TRUE(QTest::qWaitFor([&menuCheck] { return !menuCheck.RequestRunning(); }, 20000));
        std::printf("[ answer  ] %s after %lld ms\n", qPrintable(c.address), static_cast<long long>(clock.elapsed()));
        if (c.waits)
            EXPECT_GT(ticks, 10) << "the window's events went on while waiting";
        // The first prompt is the question answered with Yes, the second the report of the
        // failure.
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_TRUE(prompts[1].Message.startsWith("The Tabulix website could not be reached:\n" + c.address
                                                  + "/history.html\n\n"))
            << prompts[1].Message.toStdString();
        EXPECT_TRUE(prompts[1].Message.contains(c.reason)) << prompts[1].Message.toStdString();
        EXPECT_TRUE(seams.opened.isEmpty());
    }
}

// The window can be asked for before a download has filled the data. The version and the list of
// changes are then empty, but the fixed text around them stays.
TEST_F(UpdateCheckGui, ShowingBeforeAnyDownloadShowsEmptyFields)
{
    check.ShowAppUpdateInfo();
    const QList<TPromptRequest> shown = dialogs("SoftwareUpdate");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Message, "A new version is available on Tabulix website.\n\nVersion: \n\n");
}

TEST_F(UpdateCheckGui, FirstStartIsRecordedOnceAtTheFirstStart)
{
    // Counter 1 writes the date. Today then moves on by 40 days, and counters 2 and 100 must leave
    // the stored date as it was.
    RecordFirstStart(1);
    EXPECT_EQ(FirstStartDate(), seams.today);
    seams.today += 40;
    for (int count : {2, 100})
        RecordFirstStart(count);
    EXPECT_EQ(FirstStartDate(), seams.today - 40);
}

TEST(SiteAddress, PagesOpenInTheUserLanguage)
{
    // Index 1 adds ua and index 2 adds de; 0 and the unknown 5 add nothing. The folder goes
    // directly before the file name, so docs/Page.HTM becomes docs/de/Page.HTM, and it is not
    // added twice. A last part without an extension, such as news, counts as a folder and gets a
    // closing slash.
    struct Case {
        const char *url;
        int language;
        const char *address;
    } cases[] = {
        {"https://www.tabulix.org", 0, "https://www.tabulix.org/"},
        {"https://www.tabulix.org", 1, "https://www.tabulix.org/ua/"},
        {"https://www.tabulix.org", 2, "https://www.tabulix.org/de/"},
        {"https://www.tabulix.org/", 2, "https://www.tabulix.org/de/"},
        {"https://www.tabulix.org/history.html", 0, "https://www.tabulix.org/history.html"},
        {"https://www.tabulix.org/history.html", 1, "https://www.tabulix.org/ua/history.html"},
        {"https://www.tabulix.org/de/history.html", 2, "https://www.tabulix.org/de/history.html"},
        {"https://www.tabulix.org/ua/", 1, "https://www.tabulix.org/ua/"},
        {"https://www.tabulix.org/docs/Page.HTM", 2, "https://www.tabulix.org/docs/de/Page.HTM"},
        {"https://www.tabulix.org/news", 5, "https://www.tabulix.org/news/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocalizedSiteAddress(c.url, c.language), c.address) << c.url << " " << c.language;
}

// Other schemes, a bare path and an empty text must all give false.
TEST(SiteAddress, TheOpenerTakesWebAndMailAddressesOnly)
{
    // No opener installed: what is refused never reaches the desktop.
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "/etc/passwd", "ftp://host/x", ""})
        EXPECT_FALSE(OpenWebAddress(address)) << address;
}
