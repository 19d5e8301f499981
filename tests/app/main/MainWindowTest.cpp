// The main window: its commands, the editing guard, the report list's keys
// and mouse, row heights, guarded handlers and printing an editor's text.
#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/myutils.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzreport/engine/wzReport.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tabulix;

namespace {

// Each test here builds its own TForm1, brings it to a known list of reports, drives it by clicks,
// keys or direct calls, and reads the outcome back from the grid, the settings, the panels or the
// recorded prompts. The list comes either from template files made by saveTemplates, which the
// window then reads itself, or from fillList, which writes the grid's cells without touching the
// disk. The prompts gather up from step to step, so a test that counts them clears them first.
class MainWindowGui : public tabulix::test::AppGuiTest {
protected:
    // A report list of three reports below the title row: type, file and
    // description, as a folder repository lists them.
    static void fillList(TForm1 &form, const QStringList &descriptions = {"", "", ""})
    {
        // Row 0 is the title row, so report i goes to row i + 1: three descriptions give four
        // rows, with reports in rows 1 to 3. The count is set before the cells are written.
        form.Grid->SetRowCount(1 + int(descriptions.size()));
        for (int i = 0; i < descriptions.size(); ++i) {
            form.Grid->SetCells(0, i + 1, "dtt");
            form.Grid->SetCells(1, i + 1, QString("report%1.dtt").arg(i + 1));
            form.Grid->SetCells(2, i + 1, descriptions[i]);
        }
    }
    // Empty templates of these names in the folder "reports" of the home;
    // returns the folder.
    QString saveTemplates(std::initializer_list<const char *> names)
    {
        const QString folder = home.path("reports");
        QDir().mkpath(folder);
        // Each file is a saved, otherwise untouched TWZReport. The folder is made first; mkpath
        // also succeeds when it exists already.
        for (const char *name : names) {
            TWZReport report;
            report.SaveToFile(folder + QLatin1Char('/') + QString::fromLatin1(name));
        }
        return folder;
    }
};

} // namespace

TEST_F(MainWindowGui, CommandsCarryTheirTextsShortcutsAndState)
{
    // The window is built but not shown, so the table holds the state before any report is listed:
    // commands that need a report, such as Save, Delete and Preview, are disabled.
    TForm1 form;
    struct Case {
        const char *name, *text, *shortcut;
        bool enabled;
    } cases[] = {
        {"NNew", "New...", "Ctrl+N", true},
        {"NSave", "Save", "Ctrl+S", false},
        {"NDelete", "Delete", "", false},
        {"NFindRep", "Find in Repository...", "Ctrl+Shift+F", false},
        {"NFindRepNext", "Search Again", "Ctrl+F3", false},
        {"NExit", "Exit", "", true},
        {"NDir", "Open / Register Report Repository...", "", true},
        {"NRefresh", "Refresh", "F5", true},
        {"NExplore", "Explore Repository Folder", "", false},
        {"NShowIcons", "Show Icons", "", true},
        {"NInnerPreview", "Integrated Preview", "", true},
        {"NPreview", "Preview", "Ctrl+P", false},
        {"NOptions", "Environment Options...", "", true},
        {"NPrinter", "&Printer Setup...", "", true},
        {"NUpdate", "Check for Update...", "", true},
        {"NAbout", "About...", "", true},
    };
    // A missing command ends the test because the lines after it use the pointer; a wrong text,
    // shortcut or state is only noted, so one run names every difference. An empty shortcut in the
    // table gives an empty key sequence and so demands that the command has none.
    for (const Case &c : cases) {
        QAction *command = form.Command(c.name);
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_EQ(command->text(), c.text) << c.name;
        EXPECT_EQ(command->shortcut(), QKeySequence(c.shortcut)) << c.name;
        EXPECT_EQ(command->isEnabled(), c.enabled) << c.name;
    }
    // Visibility here is the action's own flag, not that of a widget on the screen, so it can be
    // read although the window was not shown.
    EXPECT_FALSE(form.Command("NEmail")->isVisible());
    EXPECT_FALSE(form.Command("NSoftwareUpdate")->isVisible());
    EXPECT_FALSE(form.Command("NUkrainian")->isVisible());
    EXPECT_TRUE(form.Command("NShowIcons")->isChecked());
    // The tool buttons follow their commands.
    auto *add = form.findChild<TwzSoftButton *>("AddBtn");
    auto *refresh = form.findChild<TwzSoftButton *>("RefreshBtn");
    // findChild gives null when no child has that name and type, so both are checked before use.
    ASSERT_TRUE(add && refresh);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(refresh->isEnabled());
    // The tip carries the shortcut of NNew in parentheses, so a change of that shortcut in the
    // table above has to be matched here.
    EXPECT_EQ(add->toolTip(), "Create Report Template (Ctrl+N)");
    EXPECT_EQ(form.minimumSize(), QSize(610, 300));
}

TEST_F(MainWindowGui, EditingGuardStopsNewAndDelete)
{
    TForm1 form;
    // An ASSERT inside showStarted only leaves that helper; the wrapper is what ends the test when
    // the window did not start.
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    // The folder is changed after the start, so that the start's own listing cannot replace it.
    form.ChangeDir(saveTemplates({"report1.dtt", "report2.dtt", "report3.dtt"}), "Reports", "Report files");
    ASSERT_EQ(form.Grid->RowCount(), 4);
    form.Grid->SetRow(2);
    const QString expected = "Report editing, creating or deleting is disabled.\n\nTo enable report editing, "
                             "choose Options | Disable / Enable Report Editing";
    // Each pass leaves exactly one reason for the refusal: first CanEdit is false with
    // ReadOnlyMode off, then CanEdit is true with ReadOnlyMode on. Either alone has to stop both
    // commands.
    for (bool readOnly : {false, true}) {
        form.Settings.CanEdit = readOnly;
        form.ReadOnlyMode = readOnly;
        prompts.clear();
        // Ctrl+N, then Report | Delete.
        tabulix::test::pressKey(form, Qt::Key_N, Qt::ControlModifier);
        // clickCommand fails on a disabled item, so this also shows that Delete stays offered
        // while editing is barred, and that the refusal comes as a message.
        tabulix::test::clickCommand(form, TForm1::TCommand::NDelete);
        // One prompt for each command. The count must be exact before the loop, which would pass
        // over an empty list without checking anything.
        ASSERT_EQ(prompts.size(), 2);
        for (const TPromptRequest &p : prompts) {
            EXPECT_EQ(p.Message, expected);
            EXPECT_EQ(p.Caption, "Tabulix") << "the bar between blanks is no caption";
            EXPECT_EQ(p.Icon, MB_ICONEXCLAMATION);
            EXPECT_EQ(p.Buttons, MB_OK);
        }
        EXPECT_EQ(form.Grid->RowCount(), 4) << "nothing was deleted";
    }

    // Allowed: Delete asks first; No keeps the report.
    form.Settings.CanEdit = true;
    // With CanEdit true and ReadOnlyMode off neither reason for refusal is left, so Delete gets as
    // far as its question.
    form.ReadOnlyMode = false;
    prompts.clear();
    tabulix::test::clickCommand(form, TForm1::TCommand::NDelete);
    ASSERT_EQ(prompts.size(), 1);
    // The file name is read from the selected row and not written out, so the check does not
    // depend on the order in which the folder was listed.
    EXPECT_EQ(prompts[0].Message, "Delete report?\n\n" + form.Grid->Cells(1, form.Grid->Row()));
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(form.Grid->RowCount(), 4);
}

TEST_F(MainWindowGui, ReportListKeysAndMouse)
{
    // Started without a registered repository, the window lists the
    // current folder: three templates.
    tabulix::test::ScopedCurrentFolder current(saveTemplates({"report1.dtt", "report2.dtt", "report3.dtt"}));
    // The window is declared after the current folder was changed, so it starts in that folder and
    // is destroyed before the folder object is.
    TForm1 form;
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    ASSERT_EQ(form.Grid->RowCount(), 4);
    ASSERT_TRUE(form.Pages->isEnabled());
    form.Grid->setFocus();
    // Row 1 is selected explicitly, since the question below must name report1.dtt.
    form.Grid->SetRow(1);

    // The selected report can be deleted: the Delete key asks first, and
    // No keeps it.
    QTest::keyClick(form.Grid, Qt::Key_Delete);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Delete report?\n\nreport1.dtt") << "the question names the report";
    EXPECT_EQ(form.Grid->RowCount(), 4);
    prompts.clear();

    // A right click selects the row under the mouse, then shows the menu.
    const QRect row3 = form.Grid->CellRect(1, 3);
    // Mouse events of a scrolling widget arrive at its viewport, and the cell's rectangle is used
    // in the viewport's coordinates. Row 1 was selected until now, so a current row of 3 can only
    // come from this click.
    QTest::mouseClick(form.Grid->viewport(), Qt::RightButton, {}, row3.center());
    EXPECT_EQ(form.Grid->Row(), 3);
    EXPECT_TRUE(form.NFile->isVisible());
    // The popup is closed before the next clicks, so that they meet the window without an open
    // menu.
    form.NFile->close();

    // A double click on the title row previews nothing; on a report it does.
    const QRect title = form.Grid->CellRect(1, 0);
    // The title row is tried first, while the design sheet is still current; after a successful
    // preview the check could not tell whether this click had done anything.
    tabulix::test::doubleClick(form.Grid->viewport(), title.center());
    EXPECT_EQ(form.Pages->currentWidget(), form.DesignSheet);
    tabulix::test::doubleClick(form.Grid->viewport(), form.Grid->CellRect(1, 2).center());
    EXPECT_EQ(form.Pages->currentWidget(), form.PreviewSheet);
    // Back to the design sheet, so that the picture kept below shows the report list.
    form.Pages->setCurrentWidget(form.DesignSheet);
    form.Grid->SetRow(1);
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "main-window");
}

TEST_F(MainWindowGui, RowHeightsFollowTheDescriptions)
{
    TForm1 form;
    form.resize(900, 600);
    tabulix::test::showActive(&form);
    // Long descriptions make the description column as wide as the list
    // lets it be; texts of about six and sixty lines at that width follow.
    const QString wide = QString("words of a description ").repeated(200);
    fillList(form, {"", wide, wide});
    form.RefreshGrid();
    // The width available to the text is taken as the column's width less 4 pixels; the same sum
    // is repeated below to see that the column has not moved.
    const int width = form.Grid->ColWidths(2) - 4;
    const QFontMetrics metrics(form.Grid->font());
    // Adds the phrase until the text, wrapped at the measured width, is at least as high as the
    // wanted number of font lines. The rectangle's height of 1 << 20 is only there to be no limit.
    auto linesOf = [&](int lines) {
        QString text;
        while (metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height()
               < lines * metrics.height())
            text += "words of a description ";
        return text;
    };
    fillList(form, {"", linesOf(6), linesOf(60)});

    // Several lines are allowed, but not the full text: the heights stop at 54, three times the 18
    // of a single line. The texts of six and of sixty lines therefore end at the same height, and
    // the empty one keeps 18.
    form.Settings.MultilineDescr = true;
    form.Settings.FullDescription = false;
    form.RefreshGrid();
    // The texts were wrapped for this width; with another one they would no longer have about six
    // and sixty lines, and the heights below would prove nothing.
    ASSERT_EQ(form.Grid->ColWidths(2) - 4, width) << "the description column kept its width";
    EXPECT_EQ(form.Grid->RowHeights(1), 18);
    EXPECT_EQ(form.Grid->RowHeights(2), 54);
    EXPECT_EQ(form.Grid->RowHeights(3), 54);

    // With the full text the limit rises to 240. The six lines now lie between the two limits,
    // checked as a range because their height depends on the font, while the sixty lines run into
    // 240.
    form.Settings.FullDescription = true;
    form.RefreshGrid();
    EXPECT_EQ(form.Grid->RowHeights(1), 18);
    EXPECT_GT(form.Grid->RowHeights(2), 54);
    EXPECT_LT(form.Grid->RowHeights(2), 240);
    EXPECT_EQ(form.Grid->RowHeights(3), 240);

    // FullDescription is still on, so this also shows that it has no effect once MultilineDescr is
    // off.
    form.Settings.MultilineDescr = false;
    form.RefreshGrid();
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(form.Grid->RowHeights(row), form.Grid->DefaultRowHeight());
}

TEST_F(MainWindowGui, FailingHandlerReachesTheMessageBoxAndTheWindowGoesOn)
{
    InstallApplicationPromptSeams();
    TForm1 form;
    // Guarded must not let the exception out, or the test would end here. The exception's text
    // becomes the message unchanged.
    form.Guarded([] { throw Exception("WZR-00004: Invalid report structure."); });
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "WZR-00004: Invalid report structure.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    // The window still answers its commands.
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    // Icons are on in a new window, so one click has to turn them off; the changed setting shows
    // that the command's handler really ran.
    tabulix::test::clickCommand(form, "NShowIcons");
    EXPECT_FALSE(form.Settings.ShowIcons);
}

TEST_F(MainWindowGui, EditorTextPrintsToPdf)
{
    TForm1 form;
    // PrintEditorText is given a printer but no editor, so the tab is set first to the one whose
    // editor, DSMemo, holds the text expected in the output.
    form.SetDesignTab(TDesignTab::DataSource);
    form.DSMemo->setText("select name, city from customers where id = 42");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("sql.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // Output goes to a file in PDF format, so no real printer is needed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    form.PrintEditorText(printer);

    QProcess text;
    // The dash makes pdftotext write to its standard output. The program must be installed: if it
    // cannot be started, waitForFinished returns false and the test fails there.
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("customers where id = 42")) << printed.toStdString();
}

namespace {

// The rightmost column of a picture that holds a dark pixel, or -1.
int lastInkColumn(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Columns are searched from the right, so the first dark pixel met is the answer: with ink in
    // columns 10 to 60 the result is 60. Dark means a grey value below 128, which leaves out the
    // faint edges of smoothed letters.
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    // Reached for a picture without dark pixels and also for an empty one, whose width of 0 skips
    // the loop.
    return -1;
}

} // namespace

TEST_F(MainWindowGui, StatusPanelsShowTheirWholeTexts)
{
    tabulix::test::ScopedCurrentFolder current(saveTemplates({"a.dtt", "b.dtt"}));
    TForm1 form;
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));

    // The count with its reading time: the closing parenthesis is drawn
    // where the text measured in the panel's font ends.
    auto *count = tabulix::test::namedPart<QLabel>(form, "StatusPanel0");
    ASSERT_NE(count, nullptr);
    // The time in the parentheses differs from run to run, so only the count before it and the
    // closing parenthesis are fixed.
    ASSERT_TRUE(count->text().startsWith("Count: 2 (")) << count->text().toStdString();
    ASSERT_TRUE(count->text().endsWith(')'));
    const QFontMetrics metrics = count->fontMetrics();
    // A QLabel with a frame and no indent of its own sets its text in by half the width of an x;
    // the expected end of the text has to include that.
    const int indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2;
    const int textEnd = count->contentsRect().left() + indent + metrics.horizontalAdvance(count->text());
    EXPECT_LE(textEnd, count->contentsRect().right());
    const int ink = lastInkColumn(tabulix::test::grabImage(count));
    // The last ink must lie within the width of the closing parenthesis, with one pixel to spare
    // for smoothing. If the text ends at 105 and the parenthesis is 4 wide, columns 101 to 106
    // pass; a cut-off text would end further left.
    EXPECT_GE(ink, textEnd - metrics.horizontalAdvance(QLatin1Char(')')));
    EXPECT_LE(ink, textEnd + 1);
    // Widening one panel leaves the others their place in the bar.
    auto *connection = tabulix::test::namedPart<QLabel>(form, "StatusPanel4");
    ASSERT_NE(connection, nullptr);
    EXPECT_LE(connection->geometry().right(), form.statusBar()->width());

    // A hint longer than its panel is shortened, whole in the tool tip.
    auto *hint = tabulix::test::namedPart<QLabel>(form, "StatusPanel1");
    ASSERT_NE(hint, nullptr);
    const QString longHint = QString("The long part of a hint, ").repeated(12).trimmed();
    QStatusTipEvent tip(longHint);
    // sendEvent delivers at once, so the panel can be read on the next line, and it leaves the
    // event with the caller, which is why a local variable will do.
    QCoreApplication::sendEvent(&form, &tip);
    EXPECT_TRUE(hint->text().endsWith(QChar(0x2026))) << hint->text().toStdString();
    // The shortened text is measured again with its ellipsis, since that has to fit into the panel
    // too.
    EXPECT_LE(hint->fontMetrics().horizontalAdvance(hint->text()), hint->contentsRect().width());
    EXPECT_EQ(hint->toolTip(), longHint);
    QStatusTipEvent shortTip("Short");
    QCoreApplication::sendEvent(&form, &shortTip);
    EXPECT_EQ(hint->text(), "Short");
    // The tool tip must go as well, or the long hint would still appear over a short one.
    EXPECT_TRUE(hint->toolTip().isEmpty());
    tabulix::test::keepArtefact(tabulix::test::grabImage(form.statusBar()), "app", "main-status-bar");
}
