// The code editors of the main window's design tabs: the tool bar's states,
// copying, the error line, gutter bookmarks, the status bar, the comment
// key, the context menu, text files and dropped files, the template
// highlighter and the token hint.
#include "app/main/MainEditors.h"
#include "app/main/Unit1.h"
#include "app/main/editors/ComponentTextLexer.h"
#include "platform/graphics/Colors.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTabBar>
#include <QTest>

using namespace tabulix;

namespace {

// The tests here drive the three code editors of a real main window, those for the description,
// the SQL and the template text. The fixture's helpers write a template into a folder of the
// test's home, open that folder in the window and turn lines, menu items and gutter places into
// mouse events. A test therefore calls openReport before it touches an editor. It then acts
// through clicks, keys or the editors object, and reads the result from the commands, the report,
// the status panels or a grabbed picture.
class EditorsGui : public tabulix::test::AppGuiTest {
protected:
    // A folder repository with one template, shown on the design tab given.
    void openReport(TForm1 &form, TDesignTab tab, const QString &sql = QString())
    {
        // The template has to be on disk before ChangeDir, since the description checked below
        // comes from the report that opens with the folder.
        const QString folder = home.path("reports");
        QDir().mkpath(folder);
        tabulix::test::saveQueryTemplate(folder + "/orders.dtt", "Orders", sql);
        form.ChangeDir(folder, "Reports", "Report files");
        // A failing ASSERT leaves only this helper. The calling test runs on, with its window
        // neither shown nor switched to the tab.
        ASSERT_EQ(form.Report()->ReportOptions()->Description(), "Orders");
        form.show();
        form.SetDesignTab(tab);
        // Pending show and layout events are handled here, so that callers can use pixel positions
        // and send clicks at once.
        QCoreApplication::processEvents();
    }
    static bool enabled(TForm1 &form, TForm1::TCommand command) { return form.Command(command)->isEnabled(); }
    // Opens the editor's context menu as a right click does.
    static void openContextMenu(TForm1 &form, TwzSynEdit *memo)
    {
        // The event goes to the viewport, the child that receives mouse and context menu events in
        // a scroll area. It needs the position twice, in viewport coordinates for the widget and
        // in global ones for placing the menu.
        QWidget *viewport = memo->viewport();
        const QPoint at = viewport->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        QMenu *menu = form.Editors().MemoPopup();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << "the context menu opens";
    }
    // Clicks an item of the open context menu; a disabled one leaves the
    // menu open, and Escape closes it.
    static void clickContextItem(TForm1 &form, const char *name)
    {
        // The menu must already be open, because the click goes to the item's rectangle in the
        // menu's layout. After a click on a disabled item the menu is closed here, so the caller
        // has to open it again for the next item.
        QMenu *menu = form.Editors().MemoPopup();
        QAction *item = tabulix::test::namedPart<QAction>(*menu, name);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        if (menu->isVisible())
            QTest::keyClick(menu, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // Saves a picture for a person to look at. Nothing is compared, so a changed look does not
    // fail a test here.
    static void keep(QWidget *widget, const char *name)
    {
        QCoreApplication::processEvents();
        tabulix::test::keepArtefact(tabulix::test::grabImage(widget), "app", name);
    }
    // The y pixel of the middle of a line (0-based) of the editor's viewport.
    static int lineY(TwzSynEdit *memo, int line)
    {
        // Scintilla takes the text position in the second argument of this message and ignores the
        // first. It returns the top of the line, to which half the line height is added: a line
        // that starts at 32 and is 16 high gives 40.
        const long pos = memo->positionFromLineIndex(line, 0);
        return int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos)) + memo->textHeight(line) / 2;
    }
    // The default x of 4 lies in the part of the gutter that takes bookmark clicks. The bookmark
    // test passes 12 to show that a click further right is ignored.
    static void gutterClick(TwzSynEdit *memo, int line, int x = 4)
    {
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(x, lineY(memo, line)));
    }
};

// Takes each editor through three states, blank, filled and with a selection, and checks which
// commands each state allows. Copying without a selection is tried afterwards on the SQL editor
// alone.
TEST_F(EditorsGui, ToolBarFollowsTheTabTextSelectionAndClipboard)
{
    TForm1 form;
    form.resize(900, 600);
    openReport(form, TDesignTab::Description);
    using C = TForm1::TCommand;
    // Paste is expected to be disabled in the loop, which holds only while the clipboard has no
    // text left from elsewhere.
    QApplication::clipboard()->clear();
    // Tab by tab, an empty and a filled editor.
    struct Row {
        TDesignTab tab;
        TwzSynEdit *memo;
    };
    for (const Row &row : {Row{TDesignTab::Description, form.DescrMemo}, Row{TDesignTab::DataSource, form.DSMemo},
                           Row{TDesignTab::EditAsText, form.ReportMemo}}) {
        const std::string editor = row.memo->objectName().toStdString();
        form.SetDesignTab(row.tab);
        ASSERT_EQ(form.Editors().GetActiveMemo(), row.memo);
        // Blanks and a line break count as an empty editor: saving, printing and searching stay
        // off although the text has a length. Loading a file stays on, as it needs no text.
        row.memo->setText("   \n");
        // The states are worked out by this call, so the checks below do not depend on when the
        // window would refresh them by itself.
        form.Editors().CheckMemoControlsStatus();
        EXPECT_TRUE(enabled(form, C::OpenTextBtn)) << editor;
        for (C c : {C::SaveTextBtn, C::PrintBtn, C::SearchBtn, C::ReplaceBtn, C::CommentBtn, C::CutBtn, C::CopyBtn,
                    C::PasteBtn})
            EXPECT_FALSE(enabled(form, c)) << editor << " " << MainCommands::Name(c).toStdString();
        row.memo->setText("select 1 from orders");
        form.Editors().CheckMemoControlsStatus();
        for (C c : {C::SaveTextBtn, C::PrintBtn, C::SearchBtn, C::ReplaceBtn})
            EXPECT_TRUE(enabled(form, c)) << editor;
        // Commenting belongs to SQL, so of the three filled editors only the one on the DataSource
        // tab offers it.
        EXPECT_EQ(enabled(form, C::CommentBtn), row.tab == TDesignTab::DataSource);
        EXPECT_FALSE(enabled(form, C::CutBtn));
        // No status call follows this selection: the change of selection alone has to enable Cut
        // and Copy.
        row.memo->setSelection(0, 0, 0, 6);
        if (row.tab == TDesignTab::Description)
            keep(form.DescrMemo, "editors-description");
        EXPECT_TRUE(enabled(form, C::CutBtn));
        EXPECT_TRUE(enabled(form, C::CopyBtn));
    }

    // Copy without a selection selects all and copies; the clipboard enables Paste.
    form.ReportMemo->setModified(false);
    form.SetDesignTab(TDesignTab::DataSource);
    ASSERT_EQ(form.Editors().GetActiveMemo(), form.DSMemo);
    form.DSMemo->setText("select * from orders");
    form.DSMemo->setCursorPosition(0, 3);
    // Enabled by hand so that the click reaches the command whatever state the tool bar gave it
    // without a selection.
    form.Command(C::CopyBtn)->setEnabled(true);
    tabulix::test::clickTool(form, "CopyBtn");
    EXPECT_EQ(QApplication::clipboard()->text(), "select * from orders");
    EXPECT_TRUE(form.DSMemo->hasSelectedText());
    // Nothing was refreshed by the test since the copy, so Paste must follow the clipboard's own
    // change.
    EXPECT_TRUE(enabled(form, C::PasteBtn));
}

// The marked line is checked first as pixels and then as state, because it has to vanish on a
// caret move as well as on an edit.
TEST_F(EditorsGui, ErrorLineIsPaintedAndGoesWithTheNextChangeOrCaretMove)
{
    TForm1 form;
    form.resize(900, 600);
    openReport(form, TDesignTab::DataSource, "select *\nfrom orders\nwhere id = 1\n");
    TSQLEdit *memo = form.DSMemo;
    form.Editors().SetErrLine(2, memo);
    QCoreApplication::processEvents();
    const QImage marked = tabulix::test::grabImage(memo);
    tabulix::test::keepArtefact(marked, "app", "editors-sql-error-line");
    // Two hundred pixels past the margin lies to the right of these short lines, so the sample
    // hits the background and not a letter.
    const int x = memo->marginWidth(0) + 200;
    EXPECT_EQ(tabulix::test::pixelColor(marked, x, lineY(memo, 1)), QColorToColor(form.Editors().ErrLineColor(false)));
    // The line below keeps its normal background, which shows that the mark covers one line and
    // not the rest of the text.
    EXPECT_NE(tabulix::test::pixelColor(marked, x, lineY(memo, 2)), QColorToColor(form.Editors().ErrLineColor(false)));

    // -1 paints the line in the editor's own colours.
    form.Settings.CodeEditor.ErrLineBGColor = -1;
    EXPECT_EQ(form.Editors().ErrLineColor(false), memo->paper());

    // Moves the caret to another line. The mark is gone once the events are handled, and 0 then
    // stands for no error line, a value no real line has because they count from 1.
    memo->setCursorPosition(2, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Editors().ErrLineOf(memo), 0);
    form.Editors().SetErrLine(3, memo);
    // An edit clears the mark too, and does so at once: no events are handled between the
    // insertion and the check.
    memo->insertAt("x", 0, 0);
    EXPECT_EQ(form.Editors().ErrLineOf(memo), 0);
    // The caret's place in status panel 2, the modified state in panel 3.
    memo->setCursorPosition(2, 11);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.StatusPanels[2]->text(), "   3:  12");
    // The insertion above is what modified the text; moving the caret would not.
    EXPECT_EQ(form.StatusPanels[3]->text(), "Modified");
}

// There are ten bookmarks, numbered 0 to 9, and a click without a number of its own to give must
// choose one. The test fills all ten, makes one move, frees one and sees the freed number return.
TEST_F(EditorsGui, GutterClicksSetMoveAndRemoveBookmarks)
{
    TForm1 form;
    form.resize(900, 700);
    QStringList lines;
    for (int i = 0; i < 14; ++i)
        lines << QStringLiteral("-- line %1").arg(i + 1);
    // Joined without a final line break, so the editor has exactly 14 lines: ten to fill and four
    // spare ones for the later clicks.
    openReport(form, TDesignTab::DataSource, lines.join('\n'));
    TSQLEdit *memo = form.DSMemo;
    ASSERT_EQ(memo->lines(), 14);
    for (int line = 0; line < 10; ++line)
        gutterClick(memo, line);
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(MainEditors::BookmarkLine(memo, b), b);
    keep(memo, "editors-sql-bookmarks");
    // All ten set: bookmark 0 moves to the clicked line.
    gutterClick(memo, 12);
    EXPECT_EQ(MainEditors::BookmarkLine(memo, 0), 12);
    // A click on a marked line removes its bookmark; one further right does nothing.
    gutterClick(memo, 3);
    // BookmarkLine answers -1 for a number that is set nowhere.
    EXPECT_EQ(MainEditors::BookmarkLine(memo, 3), -1);
    gutterClick(memo, 13, 12);
    // The mask keeps the lowest ten bits, the markers 0 to 9 that serve as bookmarks. Any other
    // marker on the line does not disturb the check.
    EXPECT_EQ(memo->markersAtLine(13) & 0x3FF, 0u);
    // The freed number is the first one reused.
    gutterClick(memo, 11);
    EXPECT_EQ(MainEditors::BookmarkLine(memo, 3), 11);
}

// Types real keys into each editor and looks at the report without leaving the tab. The modified
// flag is reset between the tabs, so each editor has to raise it by itself.
TEST_F(EditorsGui, EditsReachTheReportOnEachTab)
{
    TForm1 form;
    form.resize(900, 600);
    openReport(form, TDesignTab::Description, "select 1");
    EXPECT_FALSE(form.Report()->Modified());
    form.DescrMemo->setFocus();
    // With everything selected, the first key replaces the old description "Orders" instead of
    // adding to it.
    form.DescrMemo->selectAll();
    QTest::keyClicks(form.DescrMemo, "Open orders");
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Open orders");
    EXPECT_TRUE(form.Report()->Modified());

    form.Report()->SetModified(false);
    form.SetDesignTab(TDesignTab::DataSource);
    // Switching the tab fills or shows an editor, which must not count as an edit.
    EXPECT_FALSE(form.Report()->Modified());
    form.DSMemo->setFocus();
    // Column 8 is the end of "select 1", so the typed words are appended and the query becomes
    // "select 1 as one".
    form.DSMemo->setCursorPosition(0, 8);
    QTest::keyClicks(form.DSMemo, " as one");
    EXPECT_EQ(form.Report()->DataOptions()->DatasetText(), "select 1 as one");
    EXPECT_TRUE(form.Report()->Modified());

    form.Report()->SetModified(false);
    form.SetDesignTab(TDesignTab::EditAsText);
    EXPECT_FALSE(form.Report()->Modified());
    form.ReportMemo->setFocus();
    form.ReportMemo->setCursorPosition(0, 0);
    QTest::keyClicks(form.ReportMemo, " ");
    EXPECT_TRUE(form.Report()->Modified());
    // Save has to be enabled only if the command has a handler. A property that was never set
    // reads as false, which lets the check pass for a command without one.
    EXPECT_TRUE(form.Command(TForm1::TCommand::NSave)->isEnabled()
                || !form.Command(TForm1::TCommand::NSave)->property("tabulixHandler").toBool());
}

// Choosing another report in the list is no edit: the status bar does not
// say Modified, on whichever tab.
TEST_F(EditorsGui, ChoosingAnotherReportIsNoEdit)
{
    TForm1 form;
    form.resize(900, 700);
    QDir().mkpath(home.path("reports"));
    // Saved before openReport, so that both templates are there when the folder is opened. The
    // helper expects "Orders" to be the report shown first.
    tabulix::test::saveQueryTemplate(home.path("reports") + "/stock.dtt", "Stock", "select 2");
    openReport(form, TDesignTab::Description, "select 1");
    // Two reports and row 0 above them make three rows, so the reports are rows 1 and 2.
    ASSERT_EQ(form.Grid->RowCount(), 3);
    const auto clickRow = [&form](int row) {
        QTest::mouseClick(form.Grid->viewport(), Qt::LeftButton, {}, form.Grid->CellRect(1, row).center());
        QCoreApplication::processEvents();
    };
    QTabBar *tabs = form.DesignPages;
    for (int tab : {0, 1, 2}) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QCoreApplication::processEvents();
        // The order covers two cases. On the first tab the click on row 2 changes the report. On
        // the later tabs row 2 is still chosen from the round before, so the first click there
        // picks the current report again.
        for (int row : {2, 1, 2}) {
            clickRow(row);
            EXPECT_EQ(form.Grid->Row(), row);
            // The panel's text and the report's flag are checked separately, as either could go
            // wrong while the other stays right.
            EXPECT_EQ(form.StatusPanels[3]->text(), "") << "tab " << tab << ", row " << row;
            EXPECT_FALSE(form.Report()->Modified()) << "tab " << tab << ", row " << row;
        }
    }
    keep(&form, "editors-another-report-not-modified");
}

// The key is a toggle: the first press wraps the selected SQL in a comment, the second removes it.
// The second press uses the slash of the number pad, so one round trip covers both keys.
TEST_F(EditorsGui, CommentKeysWorkOnTheDataSourceTabOnly)
{
    TForm1 form;
    form.resize(900, 600);
    openReport(form, TDesignTab::DataSource, "select 1");
    form.DSMemo->setFocus();
    form.DSMemo->selectAll();
    QTest::keyClick(form.DSMemo, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_TRUE(form.DSMemo->text().startsWith("/*")) << form.DSMemo->text().toStdString();
    // Selected again so that the whole comment, with its marks, is what the second press works on.
    form.DSMemo->selectAll();
    QTest::keyClick(form.DSMemo, Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier);
    // Trimmed, so blanks left around the text by the removal do not matter.
    EXPECT_EQ(form.DSMemo->text().trimmed(), "select 1");

    form.SetDesignTab(TDesignTab::Description);
    form.DescrMemo->setText("note");
    form.DescrMemo->setFocus();
    form.DescrMemo->selectAll();
    QTest::keyClick(form.DescrMemo, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(form.DescrMemo->text(), "note");
}

// A main window whose wizard shows with an editor of its own.
class WizardForm : public TForm1 {
public:
    // Not owned. A test that points it at an editor of its own has to clear it before that editor
    // is destroyed.
    TSQLEdit *wizardMemo = nullptr;
    // Independent of wizardMemo: a test sets both to make the window behave as if its wizard were
    // open.
    bool showing = false;
    bool WizardShowing() const override { return showing; }
    TSQLEdit *WizardMemo() const override { return wizardMemo; }
};

// One menu serves both targets. It is opened over the same SQL editor each time, and only the
// wizard's state decides which editor its commands act on.
TEST_F(EditorsGui, ContextMenuTargetsTheEditorOrTheWizard)
{
    WizardForm form;
    form.resize(900, 600);
    openReport(form, TDesignTab::DataSource, "select 1");
    QMenu *menu = form.Editors().MemoPopup();
    // Looks the item up anew by object name. A wrong name gives null, which the callers use
    // without a check.
    auto item = [menu](const char *name) { return menu->findChild<QAction *>(QString::fromLatin1(name)); };
    openContextMenu(form, form.DSMemo);
    EXPECT_EQ(item("NSelectAll")->data().toInt(), -506);
    EXPECT_EQ(item("NSelectAll")->text(), "Select &All");
    EXPECT_FALSE(item("NCancel")->isEnabled());
    const QString before = form.DSMemo->text();
    clickContextItem(form, "NCancel"); // nothing to undo: nothing happens
    EXPECT_EQ(form.DSMemo->text(), before);
    openContextMenu(form, form.DSMemo);
    EXPECT_TRUE(item("NFindInMemo")->isVisible());
    clickContextItem(form, "NSelectAll");
    EXPECT_EQ(form.DSMemo->selectedText(), "select 1");

    // The wizard's editor is never shown. The menu finds it through WizardMemo and not through the
    // place of the click.
    TSQLEdit wizard;
    wizard.setText("select 2");
    form.wizardMemo = &wizard;
    form.showing = true;
    openContextMenu(form, form.DSMemo);
    // The search commands are hidden while the wizard is the target; with the editor as target
    // NFindInMemo was visible above.
    for (const char *name : {"NFindInMemo", "NReplaceInMemo", "NFindInMemoNext"})
        EXPECT_FALSE(item(name)->isVisible()) << name;
    clickContextItem(form, "NSelectAll");
    EXPECT_EQ(wizard.selectedText(), "select 2");
    form.wizardMemo = nullptr;
}

// File dialogs are replaced by a handler that notes each request and returns the name in answer.
// The test changes answer between the steps, so the steps depend on their order: the file saved
// first is the one loaded later.
TEST_F(EditorsGui, TextFilesAreLoadedSavedAndDropped)
{
    TForm1 form;
    form.resize(900, 600);
    openReport(form, TDesignTab::DataSource, "select 1");
    QList<FileRequest> requests;
    QString answer;
    // Captures by reference, so the handler sees each new value of answer without being installed
    // again.
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return answer;
    });
    // Letters outside ASCII make a wrong file encoding visible. Written as escapes, they do not
    // depend on the encoding of this source.
    const QString cyrillic = QStringLiteral(
        "select * from \u0437\u0430\u043a\u0430\u0437\u044b -- \u0442\u0435\u0441\u0442");
    form.DSMemo->setText(cyrillic);
    answer = home.path("query.sql");
    EXPECT_EQ(form.Editors().SaveTextFile(form.DSMemo, true), answer);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.last().kind, FileRequest::Save);
    EXPECT_EQ(requests.last().title, "Save SQL text");
    EXPECT_TRUE(requests.last().filter.startsWith("SQL files (*.sql)")) << requests.last().filter.toStdString();
    // An outside program judges the file, so a matching mistake in saving and loading cannot hide.
    // Converting from UTF-8 to UTF-8 changes nothing, but iconv fails on bytes that are not valid
    // UTF-8.
    QProcess iconv;
    iconv.start("iconv", {"-f", "UTF-8", "-t", "UTF-8", answer});
    ASSERT_TRUE(iconv.waitForFinished());
    EXPECT_EQ(iconv.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), cyrillic);

    // Loaded again through Load Text it is equal; bookmarks go, the editor is modified.
    form.DSMemo->setText("other\ntext");
    // Bookmark 0 is marker 0, so it can be set here without a click.
    form.DSMemo->markerAdd(1, 0);
    // Reset so that the modified state found after loading must come from the load itself.
    form.DSMemo->setModified(false);
    tabulix::test::clickTool(form, "OpenTextBtn");
    EXPECT_EQ(requests.last().kind, FileRequest::Open);
    EXPECT_EQ(requests.last().title, "Load Text");
    EXPECT_EQ(form.DSMemo->text(), cyrillic);
    EXPECT_EQ(MainEditors::BookmarkLine(form.DSMemo, 0), -1);
    EXPECT_TRUE(form.DSMemo->isModified());
    // The loaded text reaches the report as typed text does.
    EXPECT_EQ(form.Report()->DataOptions()->DatasetText(), cyrillic);

    // The description editor saves plain text.
    form.SetDesignTab(TDesignTab::Description);
    form.DescrMemo->setText("Orders of the week");
    answer = home.path("descr.txt");
    tabulix::test::clickTool(form, "SaveTextBtn");
    EXPECT_EQ(requests.last().title, "Save Text");
    EXPECT_TRUE(requests.last().filter.startsWith("Text files (*.txt)"));

    // A save into a missing folder reaches the error handler and writes nothing.
    InstallApplicationPromptSeams();
    // The list must be empty, so that the one prompt counted below belongs to this save.
    prompts.clear();
    answer = home.path("missing/query.sql");
    tabulix::test::clickTool(form, "SaveTextBtn");
    EXPECT_FALSE(QFile::exists(answer));
    ASSERT_EQ(prompts.size(), 1);

    // Drops: the description and SQL editors take the file, the template editor does not.
    QFile dropped(home.path("dropped.sql"));
    ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
    dropped.write("select 42");
    // Closed first, so that the whole text is on disk when the editor reads the file.
    dropped.close();
    form.SetDesignTab(TDesignTab::DataSource);
    // The drop handler is called directly with the file's name; no drag is played.
    form.Editors().MemoDropFiles(form.DSMemo, {dropped.fileName()});
    EXPECT_EQ(form.DSMemo->text(), "select 42");
    form.SetDesignTab(TDesignTab::EditAsText);
    const QString templateText = form.ReportMemo->text();
    form.Editors().MemoDropFiles(form.ReportMemo, {dropped.fileName()});
    EXPECT_EQ(form.ReportMemo->text(), templateText);
}

// Checks the colouring in two stages: first the style the lexer gives to single characters, then
// the colours that reach the screen for the same kinds of token.
TEST_F(EditorsGui, TemplateTextTakesTheHighlighterColours)
{
    const QString line = QStringLiteral("  Caption = 'Total' // note");
    // One style per character, indexed by column. In this line the name starts at 2, the opening
    // quote is at 12 and the comment at 20.
    const QList<int> styles = TComponentTextLexer::LineStyles(line);
    using L = TComponentTextLexer;
    EXPECT_EQ(styles.at(2), L::PropertyName);
    EXPECT_EQ(styles.at(12), L::String);
    EXPECT_EQ(styles.at(line.indexOf("//") + 1), L::Comment);
    const QList<int> object = L::LineStyles("object Title: TwzLabel");
    EXPECT_EQ(object.at(0), L::Keyword);
    // Two blanks, "Left", a blank, the sign and another blank put the first digit at index 9.
    EXPECT_EQ(L::LineStyles("  Left = 120").at(9), L::Number);
    EXPECT_EQ(L::LineStyles("end").at(1), L::Keyword);

    TForm1 form;
    form.resize(900, 600);
    openReport(form, TDesignTab::EditAsText);
    TwzSynEdit *memo = form.ReportMemo;
    memo->setText("object Title: TwzLabel\n  Caption = 'Total'\n  Left = 120\n  // a note\nend\n");
    memo->setCursorPosition(5, 0);
    QCoreApplication::processEvents();
    const QImage picture = tabulix::test::grabImage(memo);
    tabulix::test::keepArtefact(picture, "app", "editors-template");
    QsciLexer *lexer = memo->lexer();
    // Some pixel of each token carries its style's colour.
    auto tokenHas = [&](int line, int from, int to, const QColor &colour) {
        // Goes from the middle of the line back to its top, so that the full height is searched.
        const int y0 = lineY(memo, line) - memo->textHeight(line) / 2;
        const long p0 = memo->positionFromLineIndex(line, from);
        const long p1 = memo->positionFromLineIndex(line, to);
        const int x0 = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, p0));
        const int x1 = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, p1));
        // Searches the token's rectangle in the picture, with the column "to" left out. Each
        // channel may be off by less than 24, because smoothed letters mix with the background and
        // thin strokes may not reach the pure colour.
        for (int y = y0; y < y0 + memo->textHeight(line); ++y)
            for (int x = x0; x < x1; ++x)
                if (QColor(picture.pixel(x, y)) == colour
                    || (qAbs(QColor(picture.pixel(x, y)).red() - colour.red()) < 24
                        && qAbs(QColor(picture.pixel(x, y)).green() - colour.green()) < 24
                        && qAbs(QColor(picture.pixel(x, y)).blue() - colour.blue()) < 24))
                    return true;
        return false;
    };
    // The ranges are columns in the text set above, for example 12 to 19 for 'Total' with its
    // quotes and 9 to 12 for 120. The expected colours are asked of the lexer, so changed colours
    // need no change here.
    EXPECT_TRUE(tokenHas(0, 0, 6, lexer->color(L::Keyword)));
    EXPECT_TRUE(tokenHas(1, 2, 9, lexer->color(L::PropertyName)));
    EXPECT_TRUE(tokenHas(1, 12, 19, lexer->color(L::String)));
    EXPECT_TRUE(tokenHas(2, 9, 12, lexer->color(L::Number)));
    EXPECT_TRUE(tokenHas(3, 2, 11, lexer->color(L::Comment)));
    EXPECT_TRUE(tokenHas(4, 0, 3, lexer->color(L::Keyword)));
    keep(&form, "editors-main-window");
}

// The same letter stands in the query as an alias, inside a comment and inside a string. Only the
// alias may give a hint.
TEST_F(EditorsGui, TokenHintNamesTheTableBehindAnAlias)
{
    TForm1 form;
    form.resize(900, 600);
    const QString sql = QStringLiteral("select * from orders o where o.id = 1 /* o */ and 'o' = 'o'");
    openReport(form, TDesignTab::DataSource, sql);
    // The positions below are counted in sql, so they fit only if the editor holds exactly this
    // text. As it is plain ASCII, character and byte positions agree.
    ASSERT_EQ(form.DSMemo->text(), sql);
    const long second = sql.indexOf("o.id");
    EXPECT_EQ(form.DSMemoTokenHint(form.DSMemo, second), "orders");
    // Three characters on from the start of the comment mark is the letter inside the comment.
    EXPECT_EQ(form.DSMemoTokenHint(form.DSMemo, sql.indexOf("/* o") + 3), "");
    EXPECT_EQ(form.DSMemoTokenHint(form.DSMemo, sql.indexOf("'o'") + 1), "");
    form.SetDesignTab(TDesignTab::Description);
    // The position that gave "orders" gives nothing now: the hint also depends on the tab shown.
    EXPECT_EQ(form.DSMemoTokenHint(form.DSMemo, second), "");
}

} // namespace
