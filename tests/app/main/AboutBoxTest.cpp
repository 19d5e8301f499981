// The about box: title, engine version, the system information and its
// copy, the link labels and the pictures of its three pages.
#include "app/dialogs/About.h"
#include "app/services/WebSite.h"
#include "app/services/myutils.h"
#include "platform/os/Clipboard.h"
#include "tests/app/main/HelpTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/dataaccess/wzODBC.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Each test here builds its own about box on top of this fixture, which first pins the two inputs
// the link addresses depend on: the web site address and the language index, 0 at the start. What
// a clicked link hands to the opener is read back from the seams' opened list. Language changes
// made inside a test come after SetUp.
class AboutBoxGui : public AppGuiTest {
protected:
    ScopedHelpSeams seams;
    void SetUp() override
    {
        AppGuiTest::SetUp();
        SetWebSiteAddress("https://www.tabulix.org");
        AppEnvironment().LanguageIndex = 0;
    }
};

} // namespace

TEST_F(AboutBoxGui, TitleEngineVersionAndPages)
{
    TAboutFrm about;
    EXPECT_EQ(about.windowTitle(), "About...");
    // The expected text follows the build: with pointers of 8 bytes, 8 * 8 gives "64-bit", and
    // with 4 bytes it is "32-bit".
    EXPECT_EQ(about.TitleLabel->text(), QString("Tabulix 6.6.1 %1-bit").arg(QT_POINTER_SIZE * 8));
    EXPECT_TRUE(about.TitleLabel->font().bold());
    EXPECT_EQ(about.EngineLabel->text(), "Report engine version: 4.0.2.1");
    EXPECT_FALSE(about.Image1->pixmap().isNull()) << "the program's own icon";
    EXPECT_EQ(about.size(), QSize(399, 371));
    ASSERT_EQ(about.PageControl1->count(), 3);

    showActive(&about);
    const char *names[] = {"about-author", "about-thanks", "about-sysinfo"};
    for (int page = 0; page < 3; ++page) {
        about.PageControl1->setCurrentIndex(page);
        const QImage picture = grabImage(&about);
        keepArtefact(picture, "help", names[page]);
        // The program's icon, a blue square, is drawn where it stands.
        const QRect icon = about.Image1->geometry();
        // A pixel counts as blue when its blue part is more than 60 above its red part, so with
        // red 40 it counts from blue 101. The icon's geometry is used directly as picture
        // coordinates, which holds while the label lies directly in the dialog. QRect's right and
        // bottom are the last pixels inside, hence the <= in both loops.
        int blue = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x)
                if (const QColor c = picture.pixelColor(x, y); c.blue() > c.red() + 60)
                    ++blue;
        EXPECT_GT(blue, 300) << names[page];
    }
}

TEST_F(AboutBoxGui, SystemInformationIsCopiedAsThreeLines)
{
    // The driver manager is loaded as the data access does before it asks.
    try {
        LoadODBCLibrary();
    } catch (const Exception &) {
        // Without one the line stays empty after its label.
    }
    const QString expected = "ADO:  ?\r\nBDE:  ?\r\nODBC: " + ODBCDriverManagerVersion();
    EXPECT_EQ(SystemInfoText(), expected);
    TAboutFrm about;
    EXPECT_EQ(about.SysInfoLabel->text(), QString(expected).remove('\r'));
    EXPECT_EQ(about.SysInfoLabel->font().family(), "Courier New");
    // Another text goes in first, so a click that copied nothing would leave "before" and fail the
    // comparison.
    setClipboardText("before");
    showActive(&about);
    about.PageControl1->setCurrentIndex(2);
    QTest::mouseClick(about.CopyBtn, Qt::LeftButton);
    const QString copied = clipboardText();
    EXPECT_EQ(copied, expected);
    // Three lines joined by two separators split into 3 parts; a separator after the last line
    // would give a fourth, empty one.
    EXPECT_EQ(copied.split("\r\n").size(), 3);
    EXPECT_FALSE(copied.endsWith('\n'));
}

TEST_F(AboutBoxGui, LinkLabelsOpenWebAndMailAddresses)
{
    // Own addresses depend on the language: index 1 adds "ua", with a slash where the text has
    // none, and index 2 adds only the slash. Other sites just gain the scheme.
    struct Case {
        const char *text;
        int language;
        const char *address;
    } cases[] = {
        {"www.tabulix.org", 0, "https://www.tabulix.org"},
        {"www.tabulix.org", 2, "https://www.tabulix.org/"},
        {"www.tabulix.org", 1, "https://www.tabulix.org/ua"},
        {"www.tabulix.org/documentation/", 1, "https://www.tabulix.org/documentation/ua"},
        {"support@tabulix.org", 1, "mailto:support@tabulix.org"},
        {"www.gnu.org/licenses/gpl-3.0.html", 1, "https://www.gnu.org/licenses/gpl-3.0.html"},
        {"www.qt.io", 2, "https://www.qt.io"},
        {"https://www.tabulix.org", 0, "https://www.tabulix.org"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkLabelAddress(c.text, c.language), c.address) << c.text << " " << c.language;

    // Clicks on the real labels reach the opener.
    TAboutFrm about;
    showActive(&about);
    // Set when the box is already shown: the "/ua" expected below comes only if the language is
    // read at the click.
    AppEnvironment().LanguageIndex = 1;
    for (const char *name : {"WebLink", "EmailLink", "LicenceLink"}) {
        auto *link = namedPart<TwzLinkLabel>(about, name);
        about.PageControl1->setCurrentIndex(0);
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    }
    EXPECT_EQ(seams.opened, QStringList({"https://www.tabulix.org/ua", "mailto:support@tabulix.org",
                                         "https://www.gnu.org/licenses/gpl-3.0.html"}));
    EXPECT_EQ(namedPart<TwzLinkLabel>(about, "WebLink")->cursor().shape(), Qt::PointingHandCursor);
}
