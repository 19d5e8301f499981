// The main window's own events: the panel of tool buttons that do not fit,
// the error handler, the connection panel of the status bar, the page
// switching, the View commands, closing, the keys it sees first, printer
// setup and the export-kind icons.
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/MainEditors.h"
#include "app/main/MainOptions.h"
#include "app/main/Unit1.h"
#include "app/preview/FindDialog.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace tabulix;

namespace {

// The tests here show a real main window, act on it with clicks and keys, and read back its
// widgets, settings and prompts. This form stands in where the real work would get in the way: it
// notes the calls for saving, preview and export in the order they arrive and does nothing else.
// Tests that need the window fully started wait for its AfterShow signal first, because a report
// is opened after showing. Prompts are collected by the fixture, so a test empties the list before
// the step whose messages it counts.
class RecordingForm : public TForm1 {
public:
    // Tests clear the list between steps, so that a call noted earlier cannot satisfy a later
    // check.
    QStringList calls;
    // False plays a user who answers the question about saving with Cancel.
    bool saveAnswer = true;
    bool CheckReportToSave(bool canCancel) override
    {
        // The flag is written as a number, so a question that may be cancelled is noted as "save?
        // 1".
        calls << QStringLiteral("save? %1").arg(canCancel);
        return saveAnswer;
    }
    void RunPreview(TwzReportExportType, const QString &) override { calls << QStringLiteral("preview"); }
    void ShowExportOptions() override { calls << QStringLiteral("export options"); }
    void FreeExportOptions() override { calls << QStringLiteral("free export options"); }
};

class EventsGui : public tabulix::test::AppGuiTest {};

// A report reading a table of a SQLite file of the test's home.
void useSQLiteData(TForm1 &form, const QString &file)
{
    // The table has to exist before the report is pointed at it. A failure here leaves only this
    // function, and the caller goes on with a report without this connection.
    ASSERT_TRUE(tabulix::test::createSQLiteTable(file, "CREATE TABLE t (id INTEGER)"));
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprName, "events");
    attrs.SetParamValue(cprDatabase, file);
    form.Report()->DataOptions()->ConnectionAttrs()->Assign(&attrs);
    form.Report()->DataOptions()->SetDatasetText("SELECT * FROM t");
}

} // namespace

// Follows the buttons on their way to the panel and back. The panel is closed in three ways, by a
// click outside, by Esc and by a dialog taking the focus, and afterwards the buttons are expected
// back on the tool bar.
TEST_F(EventsGui, ButtonsThatDoNotFitMoveToThePanelOfTheMoreButton)
{
    // The window opens on the current folder, which holds a template, so
    // its pages can be used.
    QDir().mkpath(home.path("reports"));
    TWZReport().SaveToFile(home.path("reports/one.dtt"));
    // Must come before the form, which opens on the folder that is current at that time.
    tabulix::test::ScopedCurrentFolder current(home.path("reports"));
    TForm1 form;
    form.resize(900, 600);
    // Set up before the window is shown, so that a signal sent during showing is not missed.
    QSignalSpy afterShow(&form, &TForm1::AfterShow);
    tabulix::test::showActive(&form);
    // The signal may already have come while the window was being shown. Waiting alone would then
    // look for a second one and fail after five seconds.
    ASSERT_TRUE(afterShow.count() > 0 || afterShow.wait(5000));
    ASSERT_TRUE(form.Pages->isEnabled());
    form.SetDesignTab(TDesignTab::DataSource);
    form.LayoutToolbarOverflow();
    EXPECT_FALSE(form.MoreBtn2->isVisible()) << "everything fits in a wide window";

    // A wider report list leaves the editors' tool bar too narrow.
    tabulix::test::namedPart<TwzPanel>(form, "Panel3")
        ->resize(520, tabulix::test::namedPart<TwzPanel>(form, "Panel3")->height());
    // With the list at 520 of 760 pixels, at most 240 are left for the editors and their tool bar.
    form.resize(760, 600);
    QApplication::processEvents();
    // Called directly once the pending events are handled, so the overflow is worked out from the
    // final sizes and not from those in between.
    form.FormResize();
    // Gathers the buttons that were left out while they are still children of the tool bar. The
    // "More" buttons are skipped, as they may be hidden for reasons of their own.
    QList<QWidget *> hidden;
    for (QWidget *w : tabulix::test::namedPart<TwzPanel>(form, "DesignToolPanel")
                          ->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->objectName().startsWith("MoreBtn") && !w->isVisible())
            hidden << w;
    // Without a hidden button the comparison with the panel below would prove nothing.
    ASSERT_FALSE(hidden.isEmpty());
    for (QWidget *w : tabulix::test::namedPart<TwzPanel>(form, "DesignToolPanel")
                          ->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !w->objectName().startsWith("MoreBtn")) {
            EXPECT_LE(w->geometry().right(), tabulix::test::namedPart<TwzPanel>(form, "DesignToolPanel")->width())
                << w->objectName().toStdString();
        }
    ASSERT_TRUE(form.MoreBtn2->isVisible());

    QTest::mouseClick(form.MoreBtn2, Qt::LeftButton, {}, form.MoreBtn2->rect().center());
    ASSERT_TRUE(form.PopupPanel()->isVisible()) << form.MoreBtn2->isEnabled();
    QList<QWidget *> onPanel = form.PopupPanel()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Both lists are sorted by address, since the order of the children on the panel need not be
    // that of the tool bar. What counts is that they hold the same widgets.
    std::sort(onPanel.begin(), onPanel.end());
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(onPanel, hidden) << "the panel holds exactly the buttons that do not fit";
    const QRect panel = form.PopupPanel()->geometry();
    const QPoint moreBottom = form.MoreBtn2->mapTo(&form, QPoint(0, form.MoreBtn2->height()));
    // The panel either starts right at the button's lower edge or lies wholly above the button.
    // With the lower edge at 60 and a height of 24, its top must be 60 or its bottom at most 36.
    EXPECT_TRUE(panel.top() == moreBottom.y() || panel.bottom() < moreBottom.y() - form.MoreBtn2->height() + 1);
    // At least six pixels stay free at the right edge, so a form 760 wide allows 754 at most.
    EXPECT_LE(panel.right(), form.width() - 6);
    for (QWidget *w : onPanel)
        EXPECT_TRUE(w->isVisible());
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "main-window-more-buttons");

    // A click outside closes the panel and never reaches the list.
    const int row = form.Grid->Row();
    // A right click would normally open the list's menu, and over row 1 it could change the row.
    // Neither may happen while the panel takes the click.
    QTest::mouseClick(form.Grid->viewport(), Qt::RightButton, {}, form.Grid->CellRect(1, 1).center());
    EXPECT_FALSE(form.PopupPanel()->isVisible());
    EXPECT_FALSE(form.NFile->isVisible()) << "the list's menu did not open";
    EXPECT_EQ(form.Grid->Row(), row);
    // Closing gives the buttons back to the tool bar, where the next layout expects them.
    for (QWidget *w : hidden)
        EXPECT_EQ(w->parentWidget(), tabulix::test::namedPart<TwzPanel>(form, "DesignToolPanel"));

    // Esc closes it too.
    QTest::mouseClick(form.MoreBtn2, Qt::LeftButton, {}, form.MoreBtn2->rect().center());
    ASSERT_TRUE(form.PopupPanel()->isVisible());
    // Sent to the form and not to the panel, so it is the window that has to pass Esc on to the
    // open panel.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.PopupPanel()->isVisible());

    // A dialog opened from the panel takes the user's first click: the panel
    // closes as the dialog takes the focus.
    form.DSMemo->setText(QStringLiteral("select * from t"));
    // Find is enabled only for an editor with text, so the states are refreshed after the text is
    // set. Otherwise the click on the button would do nothing.
    form.Editors().CheckMemoControlsStatus();
    QTest::mouseClick(form.MoreBtn2, Qt::LeftButton, {}, form.MoreBtn2->rect().center());
    ASSERT_TRUE(form.PopupPanel()->isVisible());
    auto *search = tabulix::test::namedPart<TwzSoftButton>(form, "SearchBtn");
    ASSERT_EQ(search->parentWidget(), form.PopupPanel()) << "the find button is on the panel";
    ASSERT_TRUE(search->isEnabled());
    QTest::mouseClick(search, Qt::LeftButton, {}, search->rect().center());
    TFindDialog *find = nullptr;
    // The dialog is found among the open windows by its type, as the click gives no pointer to it.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<TFindDialog *>(window); dialog && dialog->isVisible())
            find = dialog;
    ASSERT_NE(find, nullptr);
    // QTRY_ only waits here; the check after it decides.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(find->isActiveWindow(), 10000); }();
    // QTRY_ returns from the function it stands in when the time runs out. Inside the lambda it
    // ends only the wait, so this check is still reached and reports the failure.
    EXPECT_TRUE(find->isActiveWindow());
    EXPECT_FALSE(form.PopupPanel()->isVisible());
    // Compared with its own earlier state, so the check does not depend on whether the box starts
    // ticked.
    const bool matchCase = find->MatchCaseBox->isChecked();
    // Near the left edge, where the box itself is drawn; the middle of a wide widget could lie
    // beside its label.
    QTest::mouseClick(find->MatchCaseBox, Qt::LeftButton, {}, QPoint(6, find->MatchCaseBox->height() / 2));
    EXPECT_NE(find->MatchCaseBox->isChecked(), matchCase) << "the first click reached the dialog";
    EXPECT_EQ(search->parentWidget(), tabulix::test::namedPart<TwzPanel>(form, "DesignToolPanel"));
    find->close();
    form.close();
}

// Each text is thrown as an exception inside CallHandler and read back from the prompt the user
// would see. The cases cover bracketed prefixes in a row with blanks around them, an empty message
// that gets a general text, and a plain message that must stay as it is.
TEST_F(EventsGui, TheErrorHandlerStripsDriverPrefixes)
{
    InstallApplicationPromptSeams();
    struct Case {
        const char *raised, *shown;
    } cases[] = {{"  [FireDac][Phys][Stan]Table T not found  ", "Table T not found"},
                 {"", "An unknown error occurred."},
                 {"Plain", "Plain"}};
    for (const Case &c : cases) {
        // Emptied for each case, so that the count of one and the index 0 belong to the current
        // message.
        prompts.clear();
        CallHandler([&c] { throw Exception(QString::fromLatin1(c.raised)); });
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, c.shown);
        EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    }
}

// Connects and disconnects by double clicks on the status panel. After each change the panel's
// text, its picture and the data tab's button must agree.
TEST_F(EventsGui, TheConnectionPanelShowsAndSwitchesTheData)
{
    TForm1 form;
    form.resize(900, 600);
    QSignalSpy afterShow(&form, &TForm1::AfterShow);
    tabulix::test::showActive(&form);
    ASSERT_TRUE(afterShow.count() > 0 || afterShow.wait(5000));
    // The report of the repository opened after showing reads the table.
    useSQLiteData(form, home.path("events.sqlite"));
    // The panel is a label that shows a picture and a text, so the text is read as a property and
    // the picture from its pixels.
    QLabel *panel = form.StatusPanels[4];
    auto picture = [panel] { return tabulix::test::grabImage(panel); };
    const QImage closedBitmap = ProgramBitmap(6002), openBitmap = ProgramBitmap(6001);
    // The probe: a pixel the two pictures colour differently, and not fuchsia.
    QPoint probe(-1, -1);
    for (int y = 0; y < 16 && probe.x() < 0; ++y)
        for (int x = 0; x < 16 && probe.x() < 0; ++x)
            if (closedBitmap.pixel(x, y) != openBitmap.pixel(x, y) && closedBitmap.pixel(x, y) != qRgb(255, 0, 255)
                && openBitmap.pixel(x, y) != qRgb(255, 0, 255))
                probe = QPoint(x, y);
    // If the two pictures had no usable difference, the checks below could not tell them apart.
    ASSERT_GE(probe.x(), 0);
    // The picture is 16 pixels high and centred: in a panel 22 high it starts at 3.
    const int top = (panel->height() - 16) / 2;
    // The picture starts one pixel from the left edge. The mask drops the alpha part, which may
    // differ between a grabbed image and a loaded one.
    auto bitmapAt = [&](const QImage &image) { return image.pixel(1 + probe.x(), top + probe.y()) & 0xFFFFFF; };
    // Counts what is not background in a strip 60 wide to the right of the picture. The background
    // is sampled near the right edge. In a panel 22 high the strip has 1320 pixels, so 1200 in the
    // background colour leave 120 for the text.
    auto textPixels = [&](const QImage &image) {
        return 60 * panel->height()
               - tabulix::test::countPixels(image, QRect(22, 0, 60, panel->height()),
                                            image.pixel(panel->width() - 2, 2));
    };

    EXPECT_EQ(panel->text(), "Disconnected");
    QImage image = picture();
    EXPECT_EQ(bitmapAt(image), closedBitmap.pixel(probe) & 0xFFFFFF);
    EXPECT_GT(textPixels(image), 20) << "the text follows the picture";
    EXPECT_EQ(tabulix::test::countPixels(image, panel->rect(), qRgb(255, 0, 255)), 0) << "fuchsia is left out";

    // Comes before the double click, so that a panel reacting to one click would be noticed while
    // the data is still closed.
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rect().center());
    EXPECT_FALSE(form.DataSheet().IsOpen()) << "a single click does nothing";
    QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->rect().center());
    // If opening fails, the first prompt is printed as the reason.
    ASSERT_TRUE(form.DataSheet().IsOpen()) << (prompts.isEmpty() ? "" : prompts[0].Message.toStdString());
    EXPECT_EQ(panel->text(), "Connected");
    EXPECT_TRUE(form.DataPanel().Controls().OpenDSBtn->Down());
    image = picture();
    EXPECT_EQ(bitmapAt(image), openBitmap.pixel(probe) & 0xFFFFFF);
    tabulix::test::keepArtefact(image, "app", "status-connected");

    // The same gesture closes the data again, so it switches according to the present state.
    QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->rect().center());
    EXPECT_FALSE(form.DataSheet().IsOpen());
    EXPECT_EQ(panel->text(), "Disconnected");
    EXPECT_FALSE(form.DataPanel().Controls().OpenDSBtn->Down());
    form.close();
}

// Runs through the window's commands in one go on a single form. The steps share its settings, so
// each one sets what it relies on or builds on the step before.
TEST_F(EventsGui, PagesViewCommandsClosingKeysAndPrinterSetup)
{
    RecordingForm form;
    form.resize(900, 600);
    tabulix::test::showActive(&form);

    // A separate preview window leaves the main window on its Design page.
    form.Settings.IntegratedPreview = false;
    // Choosing the preview page only starts the preview here, after which the window goes back to
    // the Design page by itself.
    form.Pages->setCurrentWidget(form.PreviewSheet);
    EXPECT_TRUE(form.calls.contains("preview"));
    EXPECT_EQ(form.Pages->currentWidget(), form.DesignSheet);
    form.Settings.IntegratedPreview = true;
    form.calls.clear();
    // Tools | Preview, offered as a report chosen in the list leaves it.
    form.Command(TForm1::TCommand::NPreview)->setEnabled(true);
    tabulix::test::clickCommand(form, TForm1::TCommand::NPreview);
    // The order matters as well: the export options are released before the preview starts.
    // Reading with value() gives an empty text if a call is missing, so the check fails without a
    // crash.
    EXPECT_EQ(form.calls.value(0), "free export options");
    EXPECT_EQ(form.calls.value(1), "preview");
    EXPECT_EQ(form.Pages->currentWidget(), form.PreviewSheet);
    form.Pages->setCurrentWidget(tabulix::test::namedPart<QWidget>(form, "ExportSheet"));
    EXPECT_TRUE(form.calls.contains("export options"));

    // Full descriptions need multi-line ones, and the other way round.
    QAction *full = form.Command("NAutosize"), *multi = form.Command("NMultilineDescr");
    // The two settings are tied together: full descriptions on means multi-line ones on. Switching
    // full on must therefore switch multi on, and switching multi off must switch full off, each
    // with its tick in the menu.
    tabulix::test::clickCommand(form, multi); // off
    EXPECT_FALSE(form.Settings.MultilineDescr);
    tabulix::test::clickCommand(form, full); // on
    EXPECT_TRUE(form.Settings.FullDescription);
    EXPECT_TRUE(form.Settings.MultilineDescr);
    EXPECT_TRUE(multi->isChecked());
    tabulix::test::clickCommand(form, multi); // off
    EXPECT_FALSE(form.Settings.MultilineDescr);
    EXPECT_FALSE(form.Settings.FullDescription);
    EXPECT_FALSE(full->isChecked());
    // The setting was put to true above, so one click has to turn it off.
    tabulix::test::clickCommand(form, "NInnerPreview");
    EXPECT_FALSE(form.Settings.IntegratedPreview);
    tabulix::test::clickCommand(form, "NShowExt");
    EXPECT_FALSE(form.Settings.ShowExtension);

    // Options changed in the options dialog reach the View menu.
    form.Settings.FullDescription = true;
    form.Settings.MultilineDescr = true;
    form.Settings.ShowExtension = true;
    form.Settings.ShowIcons = false;
    // Writing the settings alone does not touch the menu. This call carries them over to the
    // ticks, which is checked with one setting off as well.
    form.Options().ApplyEnvironmentOptions();
    EXPECT_TRUE(full->isChecked());
    EXPECT_TRUE(multi->isChecked());
    EXPECT_TRUE(form.Command("NShowExt")->isChecked());
    EXPECT_FALSE(form.Command("NShowIcons")->isChecked());

    // Esc stops a running preview first.
    form.PreviewRunning = true;
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.PreviewRunning);

    // F1 shows the help contents under the online help address; with no
    // address set it opens nothing and says so.
    QList<QUrl> help;
    SetOnlineHelp(true);
    // Keeps the address instead of opening a browser. It holds a reference to help, so it has to
    // be removed before the list goes.
    SetHelpOpener([&help](const QUrl &url) {
        help << url;
        return true;
    });
    // An address of blanks counts as none, just like an empty one.
    for (const QString &address : {QString(), QStringLiteral("  ")}) {
        SetOnlineHelpBaseAddress(address);
        prompts.clear();
        form.Grid->setFocus();
        QTest::keyClick(form.Grid, Qt::Key_F1);
        EXPECT_TRUE(help.isEmpty()) << help.value(0).toString().toStdString();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, "No online help address is set, so help cannot be shown.");
    }
    SetOnlineHelpBaseAddress(QStringLiteral("https://help.example.org/docs/"));
    prompts.clear();
    form.Grid->setFocus();
    QTest::keyClick(form.Grid, Qt::Key_F1);
    // Opener and address are set for the whole program, so they are put back before the checks.
    // The ASSERT below could otherwise leave the test with both still set.
    SetHelpOpener({});
    SetOnlineHelpBaseAddress(QString());
    EXPECT_TRUE(prompts.isEmpty());
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0], QUrl("https://help.example.org/docs/contents.htm"));

    // Printer setup is asked through the seam.
    prompts.clear();
    // The prompt is answered with Cancel, so no printer is chosen; the answer goes back to -1
    // after the check.
    answer = IDCANCEL;
    tabulix::test::clickCommand(form, "NPrinter");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Dialog, "PrinterSetup");
    answer = -1;

    // The export kinds have their icons.
    ASSERT_EQ(form.ExportTypeImages.size(), 11);
    for (const QImage &icon : form.ExportTypeImages)
        EXPECT_EQ(icon.size(), QSize(16, 16));

    // An unsaved template answered with Cancel keeps the window open.
    form.saveAnswer = false;
    form.calls.clear();
    // A refused question about saving must stop the closing. It is asked with the possibility to
    // cancel, hence the 1 in the noted call.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.calls.contains("save? 1"));
    // Allowed now, so that the window really closes at the end of the test.
    form.saveAnswer = true;
    EXPECT_TRUE(form.close());
}
