/*
 * Drives the help functions with a callback in place of the desktop, so a test can compare the
 * addresses that would have been opened. The opener, event handler, help folder, online switch,
 * base address and viewer binding are state shared across tests; the fixture sets them before each
 * test and resets most of them afterwards. Local pages are expected under a temporary folder,
 * online ones under the base address.
 */
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Records every page handed to the desktop instead of opening it.
class HelpUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp before the hooks are installed, and the test body is then
        // not run.
        ASSERT_TRUE(dir.isValid());
        FreeHtmlHelpLibrary();
        // The callback keeps a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        SetHelpOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        SetApplicationHelpEvent({});
        SetApplicationHelpFile(dir.path());
        SetOnlineHelp(false);
        SetOnlineHelpBaseAddress(QStringLiteral("https://help.example.org/documentation/tabulix"));
    }
    void TearDown() override
    {
        SetHelpOpener({});
        SetApplicationHelpEvent({});
        SetApplicationHelpFile(QString());
        SetOnlineHelp(false);
        FreeHtmlHelpLibrary();
    }

    // On Unix the folder path starts with a slash, which supplies the third slash of the file
    // address.
    QString local(const QString &page) const { return QLatin1String("file://") + dir.filePath(page); }

    QTemporaryDir dir;
    QList<QUrl> opened;
};

} // namespace

TEST_F(HelpUtilsTest, TopicAddressesLocalAndOnline)
{
    struct Case {
        bool online;
        QString topic;
        QString expected; // empty: filled from the local folder
        QString localPage;
    };
    const QString base = OnlineHelpBaseAddress();
    // A topic is a page name, optionally followed by a bar and an anchor. Locally the anchor is
    // appended after .htm; online it is dropped. An empty page name becomes contents.htm, and an
    // anchor given without a page is dropped as well.
    const Case cases[] = {
        {false, "options|#editopt", {}, "options.htm#editopt"},
        {false, "options", {}, "options.htm"},
        {false, "", {}, "contents.htm"},
        {false, "|#top", {}, "contents.htm"},
        {true, "options|#editopt", base + "/options.htm", {}},
        {true, "reports", base + "/reports.htm", {}},
        {true, "", base + "/contents.htm", {}},
    };
    for (const Case &c : cases) {
        opened.clear();
        SetOnlineHelp(c.online);
        ShowHelpTopic(c.topic);
        const QString expected = c.expected.isEmpty() ? local(c.localPage) : c.expected;
        ASSERT_EQ(opened.size(), 1) << c.topic.toStdString();
        EXPECT_EQ(opened.first().toString().toStdString(), expected.toStdString()) << c.topic.toStdString();
    }
}

TEST_F(HelpUtilsTest, BaseAddressWithTrailingSlashIsNotDoubled)
{
    SetOnlineHelp(true);
    // The slash is already there, so adding the usual separator would give docs//intro.htm.
    SetOnlineHelpBaseAddress(QStringLiteral("https://help.example.org/docs/"));
    ShowHelpTopic(QStringLiteral("intro"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString().toStdString(), "https://help.example.org/docs/intro.htm");
}

TEST_F(HelpUtilsTest, MissingHelpFolderShowsNothing)
{
    // The folder does not exist, so neither a named topic nor the contents page may reach the
    // opener, and the direct call reports 0.
    SetApplicationHelpFile(dir.filePath(QStringLiteral("gone")));
    ShowHelpTopic(QStringLiteral("options|#editopt"));
    ShowHelpTopic(QString());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(CallHtmlHelp(0, dir.filePath("gone") + "::/x.htm", hcDisplayTopic, 0), 0);
}

TEST_F(HelpUtilsTest, ApplicationHelpEventIsToldFirstAndCannotStopTheTopic)
{
    QStringList order;
    SetHelpOpener([&](const QUrl &) {
        order << QStringLiteral("open");
        return true;
    });
    // Returning false does not hold the topic back: the event is logged first with command 0 and
    // data 0, and the page is opened after it. Both callbacks refer to the local list and are
    // valid only until TearDown replaces them.
    SetApplicationHelpEvent([&](unsigned command, qintptr data) {
        order << QStringLiteral("event %1 %2").arg(command).arg(data);
        return false;
    });
    ShowHelpTopic(QStringLiteral("options"));
    EXPECT_EQ(order, QStringList({"event 0 0", "open"}));
}

TEST_F(HelpUtilsTest, CloseAllBeforeAnyHelpDoesNotBindTheViewer)
{
    // Closing with nothing open must not load the viewer as a side effect, neither through
    // CloseAllHelp nor through the direct command.
    CloseAllHelp();
    EXPECT_FALSE(HtmlHelpLibraryLoaded());
    EXPECT_EQ(CallHtmlHelp(0, QString(), hcCloseAll, 0), 0);
    EXPECT_FALSE(HtmlHelpLibraryLoaded());

    ShowHelpTopic(QStringLiteral("options"));
    EXPECT_TRUE(HtmlHelpLibraryLoaded());
    CloseAllHelp();
    // Still one page: the close that follows the topic opens nothing.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(HelpUtilsTest, OpenerRefusalIsReportedAsZero)
{
    SetHelpOpener([](const QUrl &) { return false; });
    EXPECT_EQ(CallHtmlHelp(0, dir.path() + "::/options.htm", hcDisplayTopic, 0), 0);
    SetHelpOpener([](const QUrl &) { return true; });
    EXPECT_EQ(CallHtmlHelp(0, dir.path() + "::/options.htm", hcDisplayTopic, 0), 1);
    // An unknown command gives 0 even though the opener would accept, so the result does not
    // depend on the opener alone.
    EXPECT_EQ(CallHtmlHelp(0, dir.path(), 99, 0), 0);
    EXPECT_FALSE(UseLocalHelpOnly());
}
