// The services of the windows: the program's look given to a window, dialog
// placement across monitors, the stay-on-top band, the busy cursor, texts
// and dates, unique file names, special folders, the pick lists of report
// properties and the owner-drawn combo items.
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Printer.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/StringList.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzDBNavigator.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportHelpers.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace tabulix {
// The engine's list of picture kinds (its header and the string grid's both
// name a text layout, so it is not included beside the grid's).
void FillImageTypeNames(TStrings &List);
} // namespace tabulix

using namespace tabulix;
using tabulix::test::ScopedMonitors;
using tabulix::test::TemporaryHome;

namespace {

// Supplies the temporary home, the scripted reply to message boxes and the record of prompts that
// some tests below use as home, answer and prompts. Tests that need none of it use the separate
// suite name Services, because GoogleTest does not allow TEST and TEST_F to share one suite name.
class ServicesGui : public tabulix::test::AppGuiTest {};

TDateTime date(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

} // namespace

TEST_F(ServicesGui, FormStyleTurnsPlainButtonsIntoProgramButtonsThatStillClick)
{
    QDialog dialog;
    dialog.setGeometry(100, 100, 400, 300);
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName("Edit1");
    edit->setGeometry(10, 10, 200, 22);
    auto *ok = new QPushButton("&OK", &dialog);
    ok->setObjectName("OkBtn");
    ok->setGeometry(200, 250, 75, 25);
    ok->setDefault(true);
    auto *cancel = new QPushButton("Cancel", &dialog);
    cancel->setObjectName("CancelBtn");
    cancel->setGeometry(290, 250, 75, 25);
    // A plain QPushButton has no member for these two values, so they travel as dynamic
    // properties. The new button must offer them again through Cancel() and ModalResult(), while
    // OK, which carries neither property, must answer false to Cancel().
    cancel->setProperty("Cancel", true);
    cancel->setProperty("ModalResult", int(mrCancel));
    cancel->setEnabled(false);
    auto *last = new QLineEdit(&dialog);
    last->setObjectName("Edit2");
    last->setGeometry(10, 40, 200, 22);
    // The chain is Edit1, OK, Cancel, Edit2. Qt puts newly created widgets at the end of the focus
    // chain, so buttons made during the styling would come after Edit2 unless they are moved into
    // the places of the old ones.
    QWidget::setTabOrder(edit, ok);
    QWidget::setTabOrder(ok, cancel);
    QWidget::setTabOrder(cancel, last);
    int clicks = 0;
    // Connected to the plain button before the styling. The click further down goes to its
    // replacement, so the count rises only if the new button passes its click on to this handler.
    QObject::connect(ok, &QPushButton::clicked, [&clicks] { ++clicks; });

    ApplyFormStyle(&dialog);
    ApplyFormStyle(&dialog); // a second pass changes nothing more

    // The styling puts other objects in place of the plain buttons, so from here on they are
    // looked up by object name and the pointers ok and cancel are no longer used.
    auto *newOk = dialog.findChild<QPushButton *>("OkBtn");
    auto *newCancel = dialog.findChild<QPushButton *>("CancelBtn");
    ASSERT_NE(qobject_cast<TWZButton *>(newOk), nullptr);
    ASSERT_NE(qobject_cast<TWZButton *>(newCancel), nullptr);
    EXPECT_EQ(newOk->geometry(), QRect(200, 250, 75, 25));
    EXPECT_EQ(newOk->text(), "&OK");
    EXPECT_TRUE(newOk->isDefault());
    EXPECT_FALSE(qobject_cast<TWZButton *>(newOk)->Cancel());
    EXPECT_TRUE(qobject_cast<TWZButton *>(newCancel)->Cancel());
    EXPECT_EQ(qobject_cast<TWZButton *>(newCancel)->ModalResult(), mrCancel);
    EXPECT_FALSE(newCancel->isEnabled());
    EXPECT_EQ(qobject_cast<TWZButton *>(newOk)->EdgeType(), efRoundRect);
    EXPECT_TRUE(qobject_cast<TWZButton *>(newOk)->DoFocusText());
    EXPECT_EQ(qobject_cast<TWZButton *>(newOk)->FocusedTextColor(), clBlue);
    // Only the two new buttons can be seen.
    int visiblePlain = 0;
    // The dialog has not been shown yet, so isVisible() would be false for every button and the
    // count would be zero whatever the styling did. isVisibleTo() asks whether a button would
    // appear once the dialog does.
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        visiblePlain += !qobject_cast<TWZButton *>(b) && b->isVisibleTo(&dialog);
    EXPECT_EQ(visiblePlain, 0);
    // findChildren also counts hidden buttons, so a second styling pass that replaced the program
    // buttons again would show up here as more than two.
    EXPECT_EQ(dialog.findChildren<TWZButton *>().size(), 2);

    // Focus checks need an active window, since QApplication::focusWidget() is null without one.
    // The dialog is therefore shown before the click and the Tab keys.
    tabulix::test::showActive(&dialog);
    QTest::mouseClick(newOk, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "the click handler of the plain button still runs";
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), newOk) << "tab order kept";
    QTest::keyClick(newOk, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), last) << "the disabled Cancel is skipped as before";
}

TEST_F(ServicesGui, FormStyleGivesToolButtonsGridsAndMenusTheirLook)
{
    // ApplyFormStyle receives only the window and reads the look from these shared settings, so
    // they have to be set before the call.
    MainSettings().ToolButtonsFlat = true;
    MainSettings().ToolButtonsTransparent = false;
    MainSettings().ToolButtonsShowHint = false;
    // The text holds the font name, size, styles and colour, separated by semicolons. The title
    // font checked below must show each part: 11 points, bold and italic but not underlined, and
    // #FF0000 read as clRed.
    MainSettings().ColHdrsFont = "DejaVu Sans; 11; Bold, Italic; #FF0000";
    QDialog dialog;
    auto *soft = new TwzSoftButton(&dialog);
    // Starts with a different edge, so that finding efRoundRect afterwards proves the styling set
    // it.
    soft->SetEdgeType(efRect);
    auto *navigator = new TwzDBNavigator(&dialog);
    navigator->SetEdgeType(efRect);
    auto *lines = new TwzStringGrid(&dialog);
    auto *noLines = new TwzStringGrid(&dialog);
    noLines->SetOptions(noLines->Options() & ~TGridOptions(goHorzLine));
    auto *dbGrid = new TWZDBGrid(&dialog);
    auto *bar = new QMenuBar(&dialog);
    auto *menu = bar->addMenu("File");

    ApplyFormStyle(&dialog);

    EXPECT_EQ(soft->EdgeType(), efRoundRect);
    EXPECT_TRUE(soft->Flat());
    EXPECT_FALSE(soft->Transparent());
    EXPECT_FALSE(soft->ShowHint());
    EXPECT_EQ(navigator->EdgeType(), efRoundRect);
    EXPECT_TRUE(navigator->Flat());
    EXPECT_FALSE(navigator->Transparent());
    for (TwzSoftButton *b : navigator->findChildren<TwzSoftButton *>())
        EXPECT_FALSE(b->ShowHint());
    // A row is as high as the application font plus 3 pixels, and one more when horizontal lines
    // are drawn. With a font 15 pixels high that makes 19 for the grid with lines and 18 for the
    // one without.
    const int text = QFontMetrics(QApplication::font()).height();
    EXPECT_EQ(lines->DefaultRowHeight(), text + 3 + 1);
    EXPECT_EQ(noLines->DefaultRowHeight(), text + 3);
    EXPECT_EQ(lines->DrawingStyle(), gdsGradient);
    const TFont title = dbGrid->TitleFont();
    EXPECT_EQ(title.Name, "DejaVu Sans");
    EXPECT_EQ(title.Size(), 11);
    EXPECT_TRUE(title.Style.contains(fsBold));
    EXPECT_TRUE(title.Style.contains(fsItalic));
    EXPECT_FALSE(title.Style.contains(fsUnderline));
    EXPECT_EQ(title.Color, clRed);
    // In Qt, a style set on a widget does not pass to its children, so the bar and its drop-down
    // menu must each be given the menu style.
    EXPECT_EQ(bar->style(), MenuStyle());
    EXPECT_EQ(menu->style(), MenuStyle());

    // The main window's report list keeps its own row height.
    TForm1 form;
    // Set before the styling, so the height must come through unchanged although the same pass
    // still switches the grid to gradient drawing.
    form.Grid->SetDefaultRowHeight(33);
    ApplyFormStyle(&form);
    EXPECT_EQ(form.Grid->DefaultRowHeight(), 33);
    EXPECT_EQ(form.Grid->DrawingStyle(), gdsGradient);
    EXPECT_EQ(form.menuBar()->style(), MenuStyle());
}

TEST_F(ServicesGui, DialogsAreCentredOnTheirOwnerAndItsMonitor)
{
    ScopedMonitors monitors(tabulix::test::twoMonitors());
    TForm1 form;
    // Centres are the left or top edge plus half the size: the first owner gives 100 + 700/2 = 450
    // and 100 + 400/2 = 300. The third case uses the stored rectangle instead, 100 + 600/2 = 400
    // and 50 + 400/2 = 250. In the last case the result is neither the window's centre (350, 250)
    // nor the stored one (1500, 400), but the middle of a 1024 by 768 area at the origin.
    struct Case {
        QRect owner;
        bool commandLinePreview;
        QRect stored;
        QPoint expectedCentre;
    } cases[] = {
        {QRect(100, 100, 700, 400), false, QRect(), QPoint(450, 300)},
        {QRect(1200, 100, 800, 600), false, QRect(), QPoint(1600, 400)},
        // A command-line preview: over the stored rectangle of the window.
        {QRect(0, 0, 700, 500), true, QRect(100, 50, 600, 400), QPoint(400, 250)},
        // ... unless that lies on another monitor than the window.
        {QRect(0, 0, 700, 500), true, QRect(1100, 100, 800, 600), QPoint(512, 384)},
    };
    for (const Case &c : cases) {
        form.setGeometry(c.owner);
        form.PreparingCommandLinePreview = c.commandLinePreview;
        MainSettings().MainRect = c.stored;
        // CenterFormOnOwner gets only the dialog, so the owner has to be its parent. The dialog is
        // new for each case, which keeps an earlier placement from affecting the next one.
        QDialog dialog(&form);
        dialog.resize(200, 100);
        CenterFormOnOwner(&dialog);
        EXPECT_EQ(dialog.frameGeometry().center(), c.expectedCentre) << c.owner.x() << "," << c.owner.y();
    }
    form.PreparingCommandLinePreview = false;
}

TEST_F(ServicesGui, TopMostBandKeepsThePlaceAndTheBusyCursorComesBack)
{
    QWidget window;
    window.setGeometry(120, 130, 300, 200);
    window.show();
    SetWindowTopMost(&window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags change. It must therefore be shown again, and at its old
    // place, after both the switch into the band and the one out of it.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(120, 130, 300, 200));
    SetWindowNoTopMost(&window);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.geometry(), QRect(120, 130, 300, 200));

    // The caller keeps the earlier cursor and hands it back at the end, as EndTaskbarProgress
    // takes the shape to return to as its argument.
    const Qt::CursorShape before = ScreenCursor();
    BeginTaskbarProgress();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetTaskbarProgress(50, 100);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EndTaskbarProgress(before);
    // Qt keeps override cursors on a stack, so null means that every one pushed has been removed.
    // An extra one pushed by the progress step would still be found here.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ServicesGui, OnTopChangesLeaveAModalDialogRunning)
{
    // A modal window (the separate preview) goes below and above its own
    // dialogs while it runs: its loop must go on, and once it ends nothing
    // modal may stay behind to keep the rest of the program from the mouse.
    QWidget main;
    main.show();
    QDialog dialog(&main);
    dialog.resize(300, 200);
    bool runningAfterChanges = false;
    bool onTopAfterChanges = false;
    bool closedByTheUser = false;
    // exec() blocks, so the work is queued beforehand and runs as soon as the dialog's own loop
    // starts. Hiding a QDialog ends that loop, which is why changing flags, which hides the
    // window, is risky at this moment.
    QTimer::singleShot(0, &dialog, [&] {
        // Three changes in a row cover both directions and leave the dialog in the top band, which
        // is the state checked afterwards.
        SetWindowTopMost(&dialog);
        SetWindowNoTopMost(&dialog);
        SetWindowTopMost(&dialog);
        // Closed later, from the dialog's own loop if it still runs.
        QTimer::singleShot(0, &dialog, [&] {
            runningAfterChanges = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
            // The native window and the widget each hold a set of flags. Both must carry the hint,
            // or the two would disagree about the band.
            onTopAfterChanges = dialog.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)
                                && dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            closedByTheUser = true;
            dialog.done(QDialog::Accepted);
        });
    });
    // Had a flag change ended the loop, exec() would return Rejected and the inner timer would not
    // have run inside it. Accepted can only come from the done() call above.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(closedByTheUser) << "the loop ended only when the dialog was closed";
    EXPECT_TRUE(runningAfterChanges);
    EXPECT_TRUE(onTopAfterChanges);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Services, TextsDatesAndNames)
{
    // Only the tags at the very start are removed, whatever their letter case, and a shorter run
    // without the last tag is accepted too. A tag later in the text stays, as in "x [FireDac]y".
    struct Strip {
        const char *in, *out;
    } strips[] = {
        {"[FireDac][Phys][Stan]Table not found", "Table not found"},
        {"[FireDac]x [FireDac]y", "x [FireDac]y"},
        {"[firedac][PHYS]no stan", "no stan"},
        {"plain", "plain"},
    };
    for (const Strip &s : strips)
        EXPECT_EQ(StripFireDACPrefixes(s.in), s.out) << s.in;

    // The match is not simply blind to case: "ye" counts as yes but "yE" does not. Longer words
    // such as "yess" are refused as well.
    for (const char *yes : {"yes", "YES", "Y", "ye", "Yes"})
        EXPECT_TRUE(YesNoTextToBool(yes)) << yes;
    for (const char *no : {"yE", "", "no", "yess", "x"})
        EXPECT_FALSE(YesNoTextToBool(no)) << no;
    EXPECT_EQ(BoolToYesNoText(true), "Yes");
    EXPECT_EQ(BoolToYesNoText(false), "No");

    // Kind 0 is the first day of the current month, 1 its last day, 2 the first day of the
    // previous month and 3 its last day; the unknown kind 7 acts like 0. From 15 January 2025,
    // kind 2 steps back over the year to 1 December 2024. The February rows cover the century
    // rule: 2000 has 29 days, 2100 has 28.
    struct Month {
        TDateTime today;
        int kind;
        TDateTime expected;
    } months[] = {
        {date(2025, 1, 15), 2, date(2024, 12, 1)}, {date(2025, 1, 15), 3, date(2024, 12, 31)},
        {date(2024, 3, 10), 3, date(2024, 2, 29)}, {date(2023, 3, 10), 3, date(2023, 2, 28)},
        {date(2100, 2, 3), 1, date(2100, 2, 28)},  {date(2000, 2, 3), 1, date(2000, 2, 29)},
        {date(2025, 4, 30), 0, date(2025, 4, 1)},  {date(2025, 4, 3), 1, date(2025, 4, 30)},
        {date(2025, 4, 3), 7, date(2025, 4, 1)},
    };
    for (const Month &m : months) {
        // The clock stands at 18:00, while the expected values are whole days, so the time of day
        // must be dropped from the result.
        SetTodayProvider([&m] { return m.today + 0.75; });
        EXPECT_EQ(GetMonthBoundaryDate(m.kind), m.expected) << m.kind;
    }
    // The provider set last still refers to the local table above and would outlive it, so it is
    // taken out before the test returns.
    SetTodayProvider({});

    // Numbers 16 to 23 are the pastels, counted from 1, so 23 gives 23 - 16 + 1 = 8. Numbers
    // outside the palette, such as -1 and 24, fall back to Black, which is also the name of 0.
    EXPECT_EQ(PaletteColorName(23), "Pastel 8");
    EXPECT_EQ(PaletteColorName(16), "Pastel 1");
    EXPECT_EQ(PaletteColorName(24), "Black");
    EXPECT_EQ(PaletteColorName(-1), "Black");
    EXPECT_EQ(PaletteColorName(0), "Black");
    EXPECT_EQ(PaletteColorName(1), "Maroon");
    EXPECT_EQ(PaletteColorName(15), "White");
    EXPECT_EQ(ReportFormatName(0), "rfText");
    EXPECT_EQ(ReportFormatName(1), "rfBinary");
}

TEST(Services, UniqueFileNamesAndSpecialFolders)
{
    TemporaryHome home;
    const QString folder = home.path("reports");
    QDir().mkpath(folder);
    EXPECT_EQ(GetUniqueFileName(folder, "Report", ".dtt", true, true), folder + "/Report.dtt");
    // With the bare name and the one numbered 1 both taken, the next free name is Report2.
    // Numbering starts only after the bare name is found to be in use.
    for (const char *taken : {"Report.dtt", "Report1.dtt"})
        QFile(folder + "/" + taken).open(QIODevice::WriteOnly);
    EXPECT_EQ(GetUniqueFileName(folder, "Report", ".dtt", true, true), folder + "/Report2.dtt");
    // The first flag adds the extension to the result and the second the folder. Leaving both out
    // does not change the search: the files are still looked for with their extension, so the
    // answer is Report2. A slash at the end of the folder makes no difference.
    EXPECT_EQ(GetUniqueFileName(folder + "/", "Report", ".dtt", false, false), "Report2");
    EXPECT_EQ(GetUniqueFileName(folder, "Other", ".dtt", true, false), "Other.dtt");
    // An empty folder is the root.
    EXPECT_EQ(GetUniqueFileName("", "etc", "", true, true), "/etc1");
    EXPECT_EQ(GetUniqueFileName("", "tabulix-not-there", ".x", true, true), "/tabulix-not-there.x");

    EXPECT_EQ(GetSpecialFolderPath(CSIDL_LOCAL_APPDATA), home.path("data"));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), home.path("config"));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_PERSONAL), specialFolder(SpecialFolder::Documents));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), specialFolder(SpecialFolder::Desktop));
    EXPECT_EQ(GetSpecialFolderPath(0x0024), "") << "the system folder has no counterpart";
    // The same four folders asked for by name instead of by number; both ways must lead to the
    // same places.
    EXPECT_EQ(GetShellFolderPath("Local AppData"), home.path("data"));
    EXPECT_EQ(GetShellFolderPath("AppData"), home.path("config"));
    EXPECT_EQ(GetShellFolderPath("Personal"), specialFolder(SpecialFolder::Documents));
    EXPECT_EQ(GetShellFolderPath("Desktop"), specialFolder(SpecialFolder::Desktop));
    EXPECT_EQ(GetShellFolderPath("Fonts"), "");
}

TEST(Services, XmlFileConnectionsAreAdoXmlWithoutConnectionString)
{
    // The first entry meets all the conditions. The second differs from it by its connection
    // string and the matching name type, the third only by the access library, so each refusal has
    // its own cause.
    TDBConnectionInfoList list;
    TDBConnectionInfo *xml = list.Add("xml", "", "", "", ddXML, dntFile, grwADO);
    TDBConnectionInfo *withText = list.Add("xml2", "", "", "Provider=MSDASQL", ddXML, dntConString, grwADO);
    TDBConnectionInfo *fd = list.Add("fd", "", "", "", ddXML, dntFile, grwFireDAC);
    EXPECT_TRUE(IsXMLFileConnection(*xml));
    EXPECT_FALSE(IsXMLFileConnection(*withText));
    EXPECT_FALSE(IsXMLFileConnection(*fd));
}

TEST_F(ServicesGui, PropertyValueListsOfTheInspector)
{
    // A made-up printer keeps the expected lists independent of the printers installed on the
    // machine running the test.
    auto backend = std::make_unique<tabulix::test::FakePrinterBackend>();
    tabulix::test::FakePrinter laser;
    laser.name = "Laser";
    laser.papers = {{"A4", 9, QSize(2100, 2970), "A4"}, {"Letter", 1, QSize(2159, 2794), "Letter"}};
    laser.defaults = tabulix::test::a4Defaults();
    backend->printers = {laser};
    backend->defaultName = "Laser";
    // Ownership moves to the program here and the local pointer is empty afterwards, so the
    // backend has to be filled in before this call.
    SetPrinterBackend(std::move(backend));
    // A destructor does the restoring because a failed ASSERT leaves the test at once; the fake
    // printer would otherwise remain for the tests that follow.
    struct Restore {
        ~Restore() { SetPrinterBackend(createSystemPrinterBackend()); }
    } restore;

    // Starts with an empty list on each call, since FillPropertyValueList adds to what it is
    // given.
    auto list = [](int id, int dsType = rdstDB) {
        QStringList l;
        FillPropertyValueList(id, l, 0, dsType);
        return l;
    };
    EXPECT_EQ(list(4), QStringList({"Laser", "Default printer"}));
    EXPECT_EQ(list(41), QStringList({"A4", "Letter"}));
    EXPECT_EQ(list(11), QStringList({"rfText", "rfBinary"}));
    EXPECT_EQ(list(13), QStringList({"dpmNone", "dpmSimplex", "dpmHorz", "dpmVert"}));
    TStringList folderFields;
    GetFileSystemFieldNames(folderFields, rdstFileSystem);
    // Stops the test if there are no fields, because first() and Strings(0) below need at least
    // one entry.
    ASSERT_GT(folderFields.Count(), 0);
    EXPECT_EQ(list(9, rdstFileSystem).size(), folderFields.Count());
    EXPECT_EQ(list(9, rdstFileSystem).first(), folderFields.Strings(0));
    TStringList imageTypes;
    FillImageTypeNames(imageTypes);
    EXPECT_EQ(list(186).size(), imageTypes.Count());
    const QStringList masks = list(197);
    // The size is asserted first, since reading masks[18] is valid only with at least 19 entries.
    ASSERT_EQ(masks.size(), 19);
    EXPECT_EQ(masks[2], "#,##");
    EXPECT_EQ(masks[9], "");
    EXPECT_EQ(masks[18], "hh:mm AM/PM");
    const QStringList charsets = list(243);
    ASSERT_EQ(charsets.size(), 19);
    EXPECT_EQ(charsets.first(), "ANSI");
    EXPECT_EQ(charsets.last(), "OEM");
    EXPECT_EQ(list(1000), QStringList({"Yes", "No"})) << "any other id is a Boolean";

    // Existing entries stay in front and the new ones follow, so a caller that reuses a list must
    // clear it first.
    QStringList appended{"kept"};
    FillPropertyValueList(11, appended, 0, rdstDB);
    EXPECT_EQ(appended, QStringList({"kept", "rfText", "rfBinary"}));
}

TEST_F(ServicesGui, DatabaseFieldListOpensTheDataSourceOnlyWhenTheUserAgrees)
{
    const QString file = home.path("orders.sqlite");
    ASSERT_TRUE(tabulix::test::createSQLiteTable(file, "CREATE TABLE orders (id INTEGER, customer TEXT, total REAL)"));

    TForm1 form;
    TwzReportDataOptions *options = form.Report()->DataOptions();
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprName, "orders");
    attrs.SetParamValue(cprDatabase, file);
    options->ConnectionAttrs()->Assign(&attrs);
    options->SetDatasetText("SELECT * FROM orders");
    // Joins the options to be examined with a callback that opens the data through the form's data
    // sheet. The callback holds a reference to the form, so the form must live as long as this
    // source.
    const TReportFieldSource source{options, [&form] { return form.DataSheet().Open(); }};

    QStringList fields;
    // The reply is set before the call because the prompt is answered during it. With No, nothing
    // is opened and the list stays empty.
    answer = IDNO;
    FillPropertyValueList(181, fields, 0, rdstDB, source);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("In order to access database fields"));
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    EXPECT_TRUE(fields.isEmpty());

    answer = IDYES;
    FillPropertyValueList(181, fields, 0, rdstDB, source);
    // The table was created with lower-case column names, yet the list shows them in capitals. The
    // refusal before left the source closed, so the question came a second time and the prompts
    // now number two.
    EXPECT_EQ(fields, QStringList({"ID", "CUSTOMER", "TOTAL"}));
    EXPECT_EQ(prompts.size(), 2);
    // An open data source is not asked about again.
    fields.clear();
    FillPropertyValueList(181, fields, 0, rdstDB, source);
    EXPECT_EQ(fields.size(), 3);
    EXPECT_EQ(prompts.size(), 2);

    // A folder source lists its own fields without a question.
    options->SetDataSourceType(rdstFileSystem);
    TStringList own;
    options->GetDatasetFieldList(own);
    fields.clear();
    FillPropertyValueList(181, fields, 0, rdstFileSystem, source);
    EXPECT_EQ(fields.size(), own.Count());
    EXPECT_GT(fields.size(), 0);
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(ServicesGui, ComboItemsDrawTheirPicturesAndTexts)
{
    TDBConnectionInfoList databases;
    databases.Add("Files", "", "", "", ddUnknown, dntFolder, grwFileSystem)->SetName("Files");
    databases.Add("Sales", "", "", "", ddSQLite, dntFile, grwFireDAC)->SetName("Sales");
    TWZCombobox combo;
    // "Unknown" has no entry among the databases, and the cases below expect it to get the
    // ordinary database picture.
    combo.addItems({"Files", "Sales", "Unknown"});
    const QRect rect(0, 0, 160, 16);
    auto draw = [&](int index) {
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        canvas.Font.Color = clBlack;
        DrawDatabaseComboItem(&combo, canvas, index, rect, {}, &databases);
        return image;
    };
    const QImage folder = ControlImage(38), database = ControlImage(23);
    // Makes sure the two pictures differ clearly; if they were alike, the comparison below could
    // not tell whether the right one was drawn.
    ASSERT_GT(tabulix::test::differingPixels(folder, database), 20);
    struct Case {
        int index;
        const QImage *icon;
    } cases[] = {{0, &folder}, {1, &database}, {2, &database}};
    for (const Case &c : cases) {
        const QImage image = draw(c.index);
        QImage expected(rect.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        // The temporary painter ends with this statement, so the image is finished before it is
        // compared. It is painted on white like the tested one, so that see-through pixels blend
        // alike.
        QPainter(&expected).drawImage(0, 0, *c.icon);
        EXPECT_EQ(tabulix::test::differingPixels(image.copy(0, 0, 16, 16), expected.copy(0, 0, 16, 16)), 0)
            << c.index;
        // Columns 16 and 17 over 16 rows make 32 pixels, all of which must stay white as the gap
        // between picture and text.
        EXPECT_EQ(tabulix::test::countPixels(image, QRect(16, 0, 2, 16), qRgb(255, 255, 255)), 32)
            << "the text starts 18 pixels right";
        // The area holds 16 * 60 = 960 pixels; taking away the white ones leaves those touched by
        // the text, and more than 10 must remain.
        EXPECT_GT(16 * 60 - tabulix::test::countPixels(image, QRect(18, 0, 60, 16), qRgb(255, 255, 255)), 10)
            << "the name is written";
    }
    tabulix::test::keepArtefact(draw(0), "app", "database-combo-item");

    // Path items: the ODBC picture without its fuchsia, a file picture
    // without its olive; the text 19 pixels right, in the highlight text
    // colour when selected.
    TWZCombobox paths;
    // The second argument is the item's data, which tells the drawing code which kind of picture
    // to use.
    paths.addItem("tabulix", QStringLiteral("ODBC"));
    paths.addItem("/data/orders.csv", QStringLiteral("FILE"));
    for (int index : {0, 1}) {
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        // Starts black while the brush is white, so a part of the rectangle that the drawing does
        // not fill shows up as leftover black.
        image.fill(Qt::black);
        TCanvas canvas(&image);
        canvas.Brush.Color = clWhite;
        canvas.Brush.Style = bsSolid;
        DrawPathComboItem(&paths, &canvas, index, {}, rect);
        EXPECT_EQ(tabulix::test::countPixels(image, QRect(0, 0, 17, 16), qRgb(255, 0, 255)), 0);
        EXPECT_EQ(tabulix::test::countPixels(image, QRect(0, 0, 17, 16), qRgb(128, 128, 0)), 0);
        // The picture's area has 16 * 16 = 256 pixels, so fewer white ones mean that something was
        // painted over the background.
        EXPECT_LT(tabulix::test::countPixels(image, QRect(1, 0, 16, 16), qRgb(255, 255, 255)), 256)
            << "a picture is drawn";
        EXPECT_EQ(tabulix::test::countPixels(image, QRect(17, 0, 2, 16), qRgb(255, 255, 255)), 32);
        // The text area begins at column 19 and is 141 wide, reaching the right edge at 160. If
        // the black pixels of the whole image equal those of this area, none lie to the left of
        // the text.
        EXPECT_EQ(tabulix::test::countPixels(image, rect, qRgb(0, 0, 0)) -
                      tabulix::test::countPixels(image, QRect(19, 0, 141, 16), qRgb(0, 0, 0)),
                  0)
            << "the rectangle is filled; black only in the text";
    }
}
