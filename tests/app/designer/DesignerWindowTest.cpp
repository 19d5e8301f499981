// The designer window on the surface's fixture report: its commands, the
// options kept in the settings, the palette, keys and the status bar.

#include "app/designer/DockExtension.h"
#include "app/designer/Rep.h"
#include "app/designer/RepFormatting.h"
#include "app/designer/RepPopupPanel.h"
#include "app/designer/RepProperties.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzGridEdit.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzreport/engine/wzPropertyCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>

#include <functional>

namespace tabulix::test {
namespace {

// Every command of the menus: caption, shortcut, whether it can run now,
// and that a menu shows it.
TEST_F(DesignerWindowTest, CommandTableHoldsCaptionsShortcutsAndStates)
{
    // Paste stands ready only for report objects on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain text"));
    open();
    // The name is the key for command(). An empty shortcut text gives an empty QKeySequence, which
    // equals that of an action without a shortcut.
    struct Row {
        const char *name;
        const char *caption;
        const char *shortcut;
        bool enabled;
        bool visible;
    };
    // The states are those of a freshly opened window: the report is unmodified, nothing has been
    // done that could be undone, and no report object is selected. Enabled and visible are
    // separate columns because a command such as NUndo is shown while it cannot run.
    const Row rows[] = {
        {"NLoad1", "&Open...", "Ctrl+O", false, false},
        {"NSave1", "&Save", "Ctrl+S", false, true},
        {"NSaveAs", "Save As...", "", false, false},
        {"NReportSettings", "&Report Properties...", "", true, true},
        {"NPageSettings", "Pa&ge Properties...", "", true, true},
        {"NPreview", "&Preview", "Ctrl+P", true, true},
        {"NExit", "&Close Builder", "", true, true},
        {"NUndo", "Undo", "Ctrl+Z", false, true},
        {"NRedo", "Redo", "Ctrl+Shift+Z", false, true},
        {"NCut1", "Cu&t", "Ctrl+X", false, true},
        {"NCopy1", "&Copy", "Ctrl+C", false, true},
        {"NPaste1", "&Paste", "Ctrl+V", false, true},
        {"NDelete1", "&Delete", "Ctrl+Del", false, true},
        {"NClearAll", "Clear &All", "", true, true},
        {"NModern", "&Modern", "", true, true},
        {"NGrayed", "&Grayed", "", true, true},
        {"NSelectAll", "Select &All", "Ctrl+A", true, true},
        {"NFind", "&Find...", "Ctrl+F", true, true},
        {"NFindNext", "Find &Next", "F3", true, true},
        {"NStandard", "Standard", "", true, true},
        {"NAlignment", "Objects Alignment", "", true, true},
        {"NInsp", "Object Inspector", "F11", true, true},
        {"NGridShow", "&Show", "", true, true},
        {"N12Units", "&12 Units", "", true, true},
        {"NBandLabels", "&Band Labels", "", true, true},
        {"NHints", "Object &Hints", "", true, true},
        {"NInverse", "&Inversion of Background", "", true, true},
        {"NCreating", "Report &Creating Options...", "", false, true},
        {"NHelpTopic", "&Help", "", true, true},
    };
    // The search goes through all levels below the menu bar, so items of submenus are collected as
    // well.
    QList<QAction *> inMenus;
    for (QMenu *menu : frm->menuBar()->findChildren<QMenu *>())
        inMenus << menu->actions();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QAction *action = command(row.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(row.caption));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
        EXPECT_EQ(action->isEnabled(), row.enabled);
        EXPECT_EQ(action->isVisible(), row.visible);
        // Hidden commands must be in a menu too: NLoad1 and NSaveAs are expected to be invisible
        // there, not absent.
        EXPECT_TRUE(inMenus.contains(action));
    }
    // Tool buttons carry their own hints and pictures and follow the
    // command they run.
    struct ButtonRow {
        const char *bar;
        const char *name;
        const char *hint;
        bool enabled;
    };
    // Without a selected object only the arranging, find and preview
    // commands stand ready.
    const ButtonRow buttons[] = {{"Panel1", "SaveBtn", "Save", false},
                                 {"Panel1", "FindBtn", "Find  (CTRL+F)", true},
                                 {"Panel1", "ViewBtn", "Report Preview", true},
                                 {"Panel2", "BoldBtn", "Bold", false},
                                 {"Panel3", "NoFrameBtn", "No Frame", false},
                                 {"AlignPanel", "WBtn", "Make same widths", true}};
    for (const ButtonRow &row : buttons) {
        SCOPED_TRACE(row.name);
        // The button is looked up inside its own toolbar, so a button that moved to another
        // toolbar fails here even if its name is unchanged.
        auto *action = frm->findChild<TwzToolBar *>(QString::fromLatin1(row.bar))
                           ->findChild<QAction *>(QString::fromLatin1(row.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(row.hint));
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_EQ(action->isEnabled(), row.enabled);
    }
    // The Open button is hidden just as its menu command NLoad1 is.
    EXPECT_FALSE(frm->ToolBar(TToolBarId::Panel1)->findChild<QAction *>(QStringLiteral("LoadBtn"))->isVisible());
    EXPECT_EQ(frm->PaletteButton(TDesignKind::Label)->toolTip(), QStringLiteral("Add:\nLabel"));
    EXPECT_EQ(frm->PaletteButton(TDesignKind::FileIcon)->toolTip(), QStringLiteral("Add:\nFile icon"));
    EXPECT_EQ(frm->UnselectButton()->toolTip(), QStringLiteral("Remove Selection"));
    keep(QStringLiteral("window"));
}

TEST_F(DesignerWindowTest, OpeningLoadsThePageAndUndoAndShowsTheFirstHelpOnce)
{
    // The fixture has already loaded the builder. Unloading it leaves that work to the window's
    // opening, which is what this test looks at.
    report->UnloadBuilder();
    // Zero makes the next opening the first one. The window works on the fixture's own settings
    // object, so the new count can be read from it below.
    settings.DesignerOpenCount = 0;
    // Set before opening, so that the window has to turn A4 by itself: 794 by 1123 becomes 1123 by
    // 794.
    report->PageOptions()->SetLandscape(true);
    open();
    EXPECT_EQ(frm->ReportDesignerBox->PageWidth(), 1123);
    EXPECT_EQ(frm->ReportDesignerBox->PageHeight(), 794);
    EXPECT_EQ(surface()->PageWidth(), 1123);
    EXPECT_EQ(settings.DesignerOpenCount, 1);
    EXPECT_EQ(topics, QStringList{QStringLiteral("working-with-report-template")});
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Report Builder"));
    frm->close();
    // A second opening shows no help.
    topics.clear();
    // The second window shares the settings of the first, so the count goes on from 1 to 2 and the
    // help topic is not due again.
    makeDesigner();
    report->PageOptions()->SetLandscape(false);
    open();
    EXPECT_EQ(frm->ReportDesignerBox->PageWidth(), 794);
    EXPECT_EQ(frm->ReportDesignerBox->PageHeight(), 1123);
    EXPECT_EQ(settings.DesignerOpenCount, 2);
    EXPECT_TRUE(topics.isEmpty());
}

TEST_F(DesignerWindowTest, CaptionNamesTheTemplateFileOnce)
{
    open();
    // Without a template file name the caption is the bare title, with no dash and no star.
    frm->UpdateCaption();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Report Builder"));
    report->SetTemplateFileName(QStringLiteral("/r/a.dtt"));
    report->SetModified(true);
    frm->UpdateCaption();
    // The second call shows that the caption is built anew each time. If it were appended to, the
    // file name and the star would stand in it twice.
    frm->UpdateCaption();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Report Builder - /r/a.dtt *"));
    report->SetModified(false);
    frm->UpdateCaption();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Report Builder - /r/a.dtt"));
}

TEST_F(DesignerWindowTest, OptionsChangeTheSurfaceAndTheSettings)
{
    // Written before a new window is made, because the window from SetUp was created with the
    // earlier settings.
    settings.ReportGridSize = 5; // not one of the sizes: 8 is checked, the surface keeps 5
    makeDesigner();
    open();
    EXPECT_TRUE(command("N8Units")->isChecked());
    // The odd size survives the opening: checking the 8 in the menu must not round the surface's
    // grid to 8.
    EXPECT_EQ(surface()->GridSize(), 5);

    useCommand("NGridShow");
    EXPECT_TRUE(settings.ReportShowGrid);
    EXPECT_TRUE(surface()->ShowGrid());
    // The 8 comes last because its item is already checked at the start. After 12 it is a real
    // change, and its check mark has to come back.
    for (const auto &[name, size] : {std::pair{"N4Units", 4}, {"N12Units", 12}, {"N8Units", 8}}) {
        useCommand(name);
        EXPECT_EQ(settings.ReportGridSize, size);
        EXPECT_EQ(surface()->GridSize(), size);
        EXPECT_TRUE(command(name)->isChecked());
        keep(QStringLiteral("grid-%1").arg(size));
    }
    useCommand("NGridShow");
    EXPECT_FALSE(surface()->ShowGrid());

    // The pictures before and after differ only by the label option, so one differing pixel is
    // enough to show that the surface draws it.
    const QImage before = keep(QStringLiteral("labels-off"));
    useCommand("NBandLabels");
    EXPECT_TRUE(settings.ReportBandLabels);
    EXPECT_TRUE(ShowBandLabels);
    const QImage after = keep(QStringLiteral("labels-on"));
    EXPECT_GT(differingPixels(before, after), 0);
    // A second use switches the labels off again, so the flag follows the command both ways and
    // ends as it began.
    useCommand("NBandLabels");
    EXPECT_FALSE(ShowBandLabels);

    // The hints start switched on, so a single use of the command turns them off.
    useCommand("NHints");
    EXPECT_FALSE(settings.ReportHints);
    useCommand("NInverse");
    EXPECT_TRUE(settings.ReportInverse);
    EXPECT_TRUE(surface()->InvertSelectionPoints());
    // NBlack is the counterpart of NInverse: choosing it ends the inversion, without NInverse
    // being used a second time.
    useCommand("NBlack");
    EXPECT_FALSE(surface()->InvertSelectionPoints());
}

// Each toolbar is hidden and shown through its menu item, then hidden behind the item's back.
// Last, a floating toolbar is closed by its own window, and the window's least size is tried.
TEST_F(DesignerWindowTest, ToolbarsMenuHidesAndShowsEachToolbar)
{
    open();
    QMenu *toolbars = frm->findChild<QMenu *>(QStringLiteral("NToolBars"));
    ASSERT_NE(toolbars, nullptr);
    const std::pair<const char *, TToolBarId> items[] = {{"NStandard", TToolBarId::Panel1},
                                                         {"NFormat", TToolBarId::Panel2},
                                                         {"NLines", TToolBarId::Panel3},
                                                         {"NPalette", TToolBarId::Panel4},
                                                         {"NAlignment", TToolBarId::AlignPanel}};
    for (const auto &[name, id] : items) {
        SCOPED_TRACE(name);
        QAction *action = command(name);
        TwzToolBar *bar = frm->ToolBar(id);
        // The toolbar has to be in sight at first, or the two clicks below would show and hide it
        // instead of hiding and showing it.
        ASSERT_TRUE(bar->IsVisible());
        useCommand(action);
        EXPECT_FALSE(bar->IsVisible());
        EXPECT_FALSE(action->isChecked());
        useCommand(action);
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_TRUE(action->isChecked());
        // A toolbar closed by other means is unchecked when the menu opens,
        // so that its item shows it again.
        bar->SetIsVisible(false);
        // The item was left checked when the toolbar was hidden directly. If opening the menu did
        // not uncheck it, this click would only take the check away and the toolbar would stay
        // hidden; with the check removed first, the click sets it and shows the toolbar.
        useCommand(action);
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_TRUE(action->isChecked());
    }
    // A floating toolbar closed by its close button unchecks its item.
    TwzToolBar *format = frm->ToolBar(TToolBarId::Panel2);
    format->FloatAt(300, 300);
    format->SetIsVisible(true);
    // The float window is used below, so the toolbar must really be floating by now.
    ASSERT_TRUE(format->IsFloat());
    // Checked by hand, so that the missing check after closing can only come from the close.
    command("NFormat")->setChecked(true);
    // Closing the float window itself takes the way of the user's close button, which
    // SetIsVisible(false) would bypass.
    format->FloatWindow()->close();
    EXPECT_FALSE(command("NFormat")->isChecked());
    useCommand("NFormat");
    EXPECT_TRUE(format->FloatWindow()->isVisible());
    // Asks for less than the window allows. The resize must stop at the least size, 549 by 360,
    // instead of failing or being taken as it is.
    frm->resize(100, 100);
    EXPECT_GE(frm->width(), 549);
    EXPECT_GE(frm->height(), 360);
}

// A window narrower and shorter than its toolbars: at the least size every
// command of every toolbar is still reached from its toolbar, in sight or
// through the extension button at the end of its row, whose menu offers it
// as the button does and clicking the item does what the button does.
TEST_F(DesignerWindowTest, AtTheLeastSizeEveryToolbarCommandIsReachedFromItsToolbar)
{
    // The buttons clicked below really change the report, so the test runs on the real inspector
    // and starts with an empty undo history.
    openForEditing();
    frm->resize(100, 100);
    QCoreApplication::processEvents();
    ASSERT_EQ(frm->size(), QSize(549, 360));
    // Two objects, because aligning needs something to align with. The buttons act on this
    // selection one after another, so each finds the state that the earlier ones left.
    select({texts[0], texts[1]});
    keep(QStringLiteral("least-size"));
    // The common frame for the sight test: controls are mapped into this widget, and their
    // rectangles are then compared with the geometry of the dock and of the extension buttons,
    // which must be in the same coordinates.
    QWidget *client = frm->centralWidget();

    // Counts the controls found out of sight. The list beside it names those among them whose menu
    // item was really clicked, which leaves out combo boxes and disabled buttons.
    int throughMenus = 0;
    QStringList clickedThroughMenus;
    for (const TToolBarId id :
         {TToolBarId::Panel1, TToolBarId::Panel2, TToolBarId::Panel3, TToolBarId::AlignPanel, TToolBarId::Panel4}) {
        TwzToolBar *bar = frm->ToolBar(id);
        auto *dock = qobject_cast<TwzDock *>(bar->parentWidget());
        ASSERT_NE(dock, nullptr);
        auto *extension = dock->findChild<TDockExtension *>();
        ASSERT_NE(extension, nullptr);
        // Direct children only, or the inner widgets of a combo box would be taken for controls of
        // the toolbar.
        for (QWidget *control : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            auto *button = qobject_cast<QAbstractButton *>(control);
            auto *box = qobject_cast<QComboBox *>(control);
            // Labels and other widgets are not commands. isHidden() is true just for a control
            // hidden on purpose; one that is merely cut off by the window's edge is not hidden and
            // stays in the test.
            if ((!button && !box) || control->isHidden())
                continue;
            SCOPED_TRACE(control->objectName().toStdString());
            // In sight: whole inside the window's part of the dock, and not
            // under an extension button.
            const QRect where(control->mapTo(client, QPoint(0, 0)), control->size());
            // A control may lie inside the dock and still be out of reach, because an extension
            // button stands on top of it.
            bool covered = false;
            for (QToolButton *more : extension->Buttons())
                covered = covered || more->geometry().intersects(where);
            // Contains asks for the whole rectangle, so a control cut by the edge counts as out of
            // sight. In a dock 549 wide, a button reaching from 540 to 562 would have to be in a
            // menu.
            if (dock->geometry().contains(where) && !covered)
                continue;

            QToolButton *more = nullptr;
            // A dock can have several extension buttons, each with its own hidden controls, so the
            // one that answers for this control is searched for.
            for (QToolButton *candidate : extension->Buttons()) {
                const std::vector<QWidget *> behind = extension->HiddenControls(candidate);
                if (std::find(behind.begin(), behind.end(), control) != behind.end())
                    more = candidate;
            }
            ASSERT_NE(more, nullptr) << "out of sight and in no extension menu";
            ++throughMenus;
            QTest::mouseClick(more, Qt::LeftButton);
            QMenu *menu = extension->Menu(more);
            // Waits up to three seconds for the menu to show, since its item cannot be clicked
            // before.
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000)) << "the menu did not open";
            QAction *item = nullptr;
            // A button is matched by the object name it shares with its item. A combo box appears
            // as a submenu instead and is recognised by its tool tip, which is the submenu's text.
            for (QAction *action : menu->actions())
                if (box ? action->menu() && action->text() == box->toolTip()
                        : action->objectName() == control->objectName())
                    item = action;
            ASSERT_NE(item, nullptr) << "not in the menu";
            // One picture is enough, so just the first menu opened is kept.
            if (throughMenus == 1)
                keepArtefact(grabImage(menu), QStringLiteral("designer-window"),
                             QStringLiteral("least-size-extension-menu"));
            EXPECT_EQ(item->isEnabled(), control->isEnabled());
            // Combo boxes and disabled buttons are checked no further. The menu has to be closed
            // by hand, as nothing is chosen in it and an open popup would catch the next click.
            if (!button || !button->isEnabled()) {
                menu->close();
                continue;
            }
            // Compared before the click, which may toggle the button.
            EXPECT_EQ(item->isChecked(), button->isChecked());
            // Listens to the button and not to the menu item: choosing the item must click the
            // button itself, and exactly once, as a second click would undo a toggle.
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            const QPoint at = menu->actionGeometry(item).center();
            // The pointer is moved onto the item before the click, as a user's would be.
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
            EXPECT_EQ(clicked.count(), 1);
            EXPECT_FALSE(menu->isVisible());
            clickedThroughMenus << control->objectName();
            // What the button does: the selected texts' left edges aligned
            // (the order buttons before it made the texts anew).
            if (control->objectName() == QLatin1String("LBtnButton")) {
                // Taken from the surface, because the fixture's texts may no longer be the objects
                // on the report. They began at 10 and 130, so aligning to the left brings the
                // second one to 10.
                const QList<TWZPrintable *> selected = surface()->SelectedObjects();
                ASSERT_EQ(selected.size(), 2);
                EXPECT_EQ(selected[0]->LeftPix(), 10);
                EXPECT_EQ(selected[1]->LeftPix(), 10);
            }
        }
    }
    // The alignment toolbar is out of sight at this width, the last palette
    // kinds below the window's bottom.
    EXPECT_GE(throughMenus, 8);
    // Guards against an empty success: if all controls were in sight, the loop would skip them and
    // check nothing. One button of the alignment toolbar and one of the palette must have gone
    // through a menu.
    EXPECT_TRUE(clickedThroughMenus.contains(QStringLiteral("LBtnButton")))
        << clickedThroughMenus.join(' ').toStdString();
    EXPECT_TRUE(clickedThroughMenus.contains(QStringLiteral("FileIconBtn")))
        << clickedThroughMenus.join(' ').toStdString();

    // Wide enough again, no extension button stands over the toolbars.
    frm->resize(1400, 900);
    // The toolbars are laid out for the new width before the extension buttons are looked for.
    QCoreApplication::processEvents();
    for (TwzDock *dock : frm->findChildren<TwzDock *>())
        EXPECT_TRUE(dock->findChild<TDockExtension *>()->Buttons().empty()) << dock->objectName().toStdString();
}

// Goes once through the armed state of the palette: a click arms a kind, placing an object or
// pressing Esc disarms it, and F1 and Ctrl+B on the surface depend on what is armed or selected.
TEST_F(DesignerWindowTest, PalettePlacesALabelAndKeysFollowTheArmedKind)
{
    open();
    // The new label's text editor opens once the click is released.
    QStringList dialogs;
    // Answers prompts while it is in scope. It notes the dialog's name and cancels, so no modal
    // dialog waits for a user.
    TScopedPromptHandler handler([&dialogs](const TPromptRequest &request) -> std::optional<int> {
        dialogs << request.Dialog;
        return IDCANCEL;
    });
    QTest::mouseClick(frm->PaletteButton(TDesignKind::Label), Qt::LeftButton);
    EXPECT_TRUE(surface()->Adding());
    EXPECT_FALSE(frm->UnselectButton()->isChecked());
    // Counted just before the click, so the check below does not depend on how many texts the
    // fixture puts in the band.
    const int before = int(report->Bands[bData]->ComponentCount());
    // An empty spot of the data band: the last text ends at 250 + 100 = 350, and 5 pixels down is
    // well inside a band of 6 mm, which is about 23 pixels high.
    const QPoint at = surface()->BandRectOnScreen(bData).topLeft() + QPoint(450, 5);
    QTest::mousePress(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The label stays although its text editor was cancelled: cancelling gives up the text, not
    // the object.
    EXPECT_EQ(int(report->Bands[bData]->ComponentCount()), before + 1);
    // Arming lasts for one object. After it the surface is back to selecting, and the palette
    // shows that by its checked button.
    EXPECT_TRUE(frm->UnselectButton()->isChecked());
    EXPECT_FALSE(surface()->Adding());
    keep(QStringLiteral("label-placed"));
    // The list holds one name, so the editor opened once for one click.
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("PropEdit")});

    // F1 names the armed kind; Esc disarms; then F1 names the designer.
    QTest::mouseClick(frm->PaletteButton(TDesignKind::Shape), Qt::LeftButton);
    // The palette was clicked last, so the surface gets the focus back before its keys are tried.
    surface()->setFocus();
    QTest::keyClick(surface()->viewport(), Qt::Key_F1);
    QTest::keyClick(surface()->viewport(), Qt::Key_Escape);
    EXPECT_FALSE(surface()->Adding());
    EXPECT_TRUE(frm->UnselectButton()->isChecked());
    QTest::keyClick(surface()->viewport(), Qt::Key_F1);
    // The first topic comes from the opening, since the fixture's settings start fresh. The label
    // placed in between asked for no help, and the two F1 presses add one topic each.
    EXPECT_EQ(topics, (QStringList{QStringLiteral("working-with-report-template"),
                                   QStringLiteral("report-object-shape"), QStringLiteral("report-builder")}));

    // Ctrl+B reaches the bold button of the selected text: one step.
    surface()->SelectReportObject(texts[0], false);
    // The label placed above may have left steps of its own, so the bold command is measured
    // against the count at this point.
    const int steps = undoSteps();
    QTest::keyClick(surface()->viewport(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(texts[0]->FontBold());
    // The tool button has to show the new state although the key and not the button was used.
    EXPECT_TRUE(frm->ToolBar(TToolBarId::Panel2)->findChild<QAction *>(QStringLiteral("BoldBtn"))->isChecked());
}

TEST_F(DesignerWindowTest, StatusBarShowsPositionStateAndHints)
{
    open();
    QLabel *position = frm->StatusPanel(1);
    // The selection is made in code, and the panel is then updated by an explicit call.
    surface()->SelectReportObject(title, false);
    frm->UpdateStatusPosition();
    // Pixels turn into millimetres by 25.4 / 96: the title's left edge 200 gives 52.92 and its top
    // 10 gives 2.65. The text is simplified because the panel pads it with spaces.
    EXPECT_EQ(position->text().simplified(), QStringLiteral("52.92: 2.65"));
    surface()->SelectReportObject(report->Bands[bData], false);
    frm->UpdateStatusPosition();
    EXPECT_TRUE(position->text().isEmpty());

    auto hintOver = [this](int panel) { return frm->StatusHint(panel); };
    // A tool-tip event over a panel shows its hint.
    {
        QLabel *label = frm->StatusPanel(2);
        // The event carries the same point twice, in the label's and in screen coordinates, as a
        // real tool-tip event does.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(label, &help);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QStringLiteral("Column processing enabled"));
    }
    EXPECT_EQ(hintOver(0), QString());
    EXPECT_EQ(hintOver(1), QString()); // empty while no position is shown
    // The fixture report has its columns enabled, hence this text.
    EXPECT_EQ(hintOver(2), QStringLiteral("Column processing enabled"));
    EXPECT_EQ(hintOver(3), QString());
    // The text follows the DataSetActive callback, which returns dataSetOpen, and that is false at
    // the start.
    EXPECT_EQ(hintOver(4), QStringLiteral("Disconnected"));
    report->SetModified(true);
    EXPECT_EQ(hintOver(3), QStringLiteral("Modified"));

    // The connection panel's picture changes with a double click.
    frm->UpdateColState();
    // The picture of the closed state is taken after an update, so that it is surely drawn and can
    // be compared with the open one.
    const QImage closed = frm->StatusPanel(4)->pixmap().toImage();
    // The double click reaches the ToggleDataSet callback, which flips dataSetOpen. The hint and
    // the picture must then follow without another call from the test.
    doubleClick(frm->StatusPanel(4), QPoint(10, 10));
    EXPECT_TRUE(dataSetOpen);
    EXPECT_EQ(hintOver(4), QStringLiteral("Connected"));
    EXPECT_GT(differingPixels(closed, frm->StatusPanel(4)->pixmap().toImage()), 0);
    doubleClick(frm->StatusPanel(4), QPoint(10, 10));
    EXPECT_FALSE(dataSetOpen);
    // The tip shown above would otherwise stay open beyond this test.
    QToolTip::hideText();
    keep(QStringLiteral("status-bar"));
}

// The position panel follows the object the user picks and moves: a click
// on it, Ctrl+arrow keys (a pixel), Ctrl+Shift+arrow keys (a grid step) and
// a drag; a band shows none. Positions typed into the inspector show whole,
// up to four digits before the point and beyond, in the font the panel
// draws with.
TEST_F(DesignerWindowTest, ThePositionPanelShowsWhereTheUserPutTheObject)
{
    open();
    QLabel *panel = frm->StatusPanel(1);
    QWidget *vp = surface()->viewport();
    // Left and top in millimetres as the panel shows them.
    const auto shown = [panel] {
        QCoreApplication::processEvents();
        // The text is split at the colon and the padding is cut off each part, so " 52.92: 2.65"
        // becomes "52.92|2.65". An empty panel gives one empty part and so an empty string.
        QStringList parts = panel->text().split(u':');
        for (QString &part : parts)
            part = part.trimmed();
        return parts.join(u'|');
    };
    // Computed on each call, because the title moves from step to step.
    const auto center = [this] { return surface()->ItemRect(title).center(); };

    struct Move {
        const char *what;
        std::function<void()> act;
        const char *shows;
    };
    // The steps build on each other, so their order matters. In pixels the title goes from 200, 10
    // to 201, 10, then by a grid step of 8 to 201, 18, and by the drag of -40, 8 to 161, 26. Times
    // 25.4 / 96 this gives 53.18, 4.76, 42.60 and 6.88.
    const Move moves[] = {
        {"a click on the title", [&] { QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, center()); },
         "52.92|2.65"},
        {"Ctrl+Right", [&] { QTest::keyClick(vp, Qt::Key_Right, Qt::ControlModifier); }, "53.18|2.65"},
        {"Ctrl+Shift+Down", [&] { QTest::keyClick(vp, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier); },
         "53.18|4.76"},
        {"a drag to the left and down",
         [&] {
             // Fixed before the press: the title follows the pointer, so asking for its centre
             // during the drag would give another point.
             const QPoint from = center();
             QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
             QMouseEvent move(QEvent::MouseMove, from + QPoint(-40, 8), vp->mapToGlobal(from + QPoint(-40, 8)),
                              Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(vp, &move);
             QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, from + QPoint(-40, 8));
         },
         "42.60|6.88"},
        {"a click on the data band",
         [&] { QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, surface()->BandRectOnScreen(bData).center()); },
         ""},
    };
    for (const Move &move : moves) {
        SCOPED_TRACE(move.what);
        move.act();
        EXPECT_EQ(shown(), QString::fromLatin1(move.shows));
    }

    // Typed into the inspector's Left and Top rows.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, center());
    TwzStringGridEx *grid = frm->InspFrm->Grid;
    // Types a value as a user does: bring the row into view, click it until its editor is open,
    // replace the text and press Return. A failed check leaves this lambda only, not the whole
    // test.
    const auto typeIntoRow = [&](TPropertyId id, const QString &text) {
        // A negative row means that the inspector does not show the property at present.
        const int row = frm->Inspector->GetRow(id);
        ASSERT_GE(row, 0);
        // A row scrolled away is reached with the arrow keys.
        for (int steps = 0; steps < grid->RowCount() && grid->CellRect(1, row).isEmpty(); ++steps)
            QTest::keyClick(grid->EditorMode() ? static_cast<QWidget *>(grid->GridEditor()) : grid,
                            grid->Row() < row ? Qt::Key_Down : Qt::Key_Up);
        // The cell rectangle is empty while the row is out of view. The arrow keys above are
        // limited to one per row, so a row that never comes into view ends here instead of looping
        // on.
        ASSERT_FALSE(grid->CellRect(1, row).isEmpty()) << "row " << int(id) << " is in view";
        // The first click may only move to the row and a second one open the editor, so up to two
        // are made, and none if the row is already being edited.
        for (int click = 0; click < 2 && !(grid->EditorMode() && grid->Row() == row); ++click)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, row).center());
        ASSERT_TRUE(grid->EditorMode() && grid->Row() == row) << "a click on row " << int(id) << " edits it";
        // Selects the old value, so that the typed text replaces it instead of being added to it.
        grid->GridEditor()->selectAll();
        QTest::keyClicks(grid->GridEditor(), text);
        QTest::keyClick(grid->GridEditor(), Qt::Key_Return);
    };
    const QFontMetrics metrics = panel->fontMetrics();
    // A framed label starts its text half an x in from the frame.
    const int indent = metrics.horizontalAdvance(u'x') / 2;
    const auto fitsWhole = [&] {
        // A label cuts off text that is too long without any sign, so the width is worked out from
        // the font and compared with the space inside the frame.
        EXPECT_LE(indent + metrics.horizontalAdvance(panel->text()), panel->contentsRect().width())
            << panel->text().toStdString();
        EXPECT_TRUE(panel->isVisible());
    };
    // Two decimals are shown however many were typed. The second row also shows that a typed
    // position is not rounded to whole pixels: 123.45 mm is 466.6 pixels, and 467 pixels would
    // read 123.56.
    const struct {
        const char *left, *top, *shows;
    } typed[] = {{"9.2", "12.3", "9.20|12.30"},
                 {"123.45", "234.56", "123.45|234.56"},
                 {"9999.9", "8888.8", "9999.90|8888.80"}};
    for (const auto &position : typed) {
        SCOPED_TRACE(position.left);
        typeIntoRow(TPropertyId::Left, QString::fromLatin1(position.left));
        typeIntoRow(TPropertyId::Top, QString::fromLatin1(position.top));
        EXPECT_EQ(shown(), QString::fromLatin1(position.shows));
        fitsWhole();
    }
    // Farther than the inspector takes, as a template may place it.
    title->SetLeftMM(12345.67f);
    title->SetTopMM(10.0f);
    // The position was set on the object directly, past the inspector. Selecting another object
    // and then the title again makes the panel read it anew.
    select({pageLabel});
    select({title});
    // A float still holds two decimals at this size, as its steps near 12345 are about 0.001.
    EXPECT_EQ(shown(), QStringLiteral("12345.67|10.00"));
    fitsWhole();
    keep(QStringLiteral("position-panel"));
}

TEST_F(DesignerWindowTest, ExecuteRunsModallyUntilClosed)
{
    // Leaves the loading to Execute, so that both its start and its clean-up can be seen in
    // UseUndoRedo.
    report->UnloadBuilder();
    bool recordingInside = false;
    // Execute blocks until the window closes, so the checks are queued beforehand and run inside
    // its event loop.
    QTimer::singleShot(0, frm.get(), [&] {
        // Kept in a variable and checked after Execute has returned, so that nothing keeps the
        // timer's function from reaching the command that closes the window.
        recordingInside = frm->isVisible() && frm->isModal() && report->UseUndoRedo();
        keep(QStringLiteral("modal"));
        // This ends the modal loop; without it Execute would not return.
        useCommand("NExit");
    });
    EXPECT_FALSE(frm->Execute());
    EXPECT_TRUE(recordingInside);
    EXPECT_FALSE(frm->isVisible());
    // Undo recording was on inside and has to be off again once the window is closed.
    EXPECT_FALSE(report->UseUndoRedo());
}

// The tree lists the fixture in display order, and each node leads to its
// object and back.
TEST_F(DesignerWindowTest, TreeListsTheReportAndRoundTripsEveryObject)
{
    open();
    TTreeFrm *tree = frm->TreeFrm;
    ASSERT_TRUE(tree->isVisible());
    QStringList captions;
    for (QTreeWidgetItem *node : tree->Nodes())
        captions << node->text(0);
    // Bands stand in the order of the page and not of their indexes: the group 2 header has index
    // 9 but follows the group 1 header with index 3. Group totals run the other way round, from 3
    // to 1, as they close the groups that the headers open. Hidden bands are listed as well: 13
    // bands, 12 objects and 4 fixed nodes make 29.
    const QStringList expected = {"Report",         "Data source",    "Page",           "Shape1",
                                  "Note",           "Bands",          "Page header",    "Title",
                                  "Report title",   "Column header",  "Head1",          "Head2",
                                  "Head3",          "Group 1 header", "Group 2 header", "Group 3 header",
                                  "Data",           "DBText1",        "DBText2",        "DBText3",
                                  "Group 3 totals", "Group 2 totals", "Group 1 totals", "Page totals",
                                  "Totals",         "Sum1",           "Sum2",           "Sum3",
                                  "Page footer"};
    EXPECT_EQ(captions, expected);
    // The bands node stands after the page-level objects.
    EXPECT_EQ(tree->Nodes().indexOf(tree->BandsNode()), 5);
    EXPECT_FALSE(tree->FindNodeByName(QStringLiteral("Shape1"))->icon(0).isNull());

    std::vector<TWZPrintable *> objects = {title, shape, pageLabel, report->Bands[bData], report->Bands[bTotals]};
    for (int i = 0; i < 3; ++i)
        objects.insert(objects.end(), {heads[i], texts[i], sums[i]});
    // Goes from the object to its node and back, so a node linked to the wrong object is noticed
    // even where both captions look right.
    for (TWZPrintable *object : objects) {
        SCOPED_TRACE(object->Name().toStdString());
        QTreeWidgetItem *node = frm->TreeFrm->GetNodeFromObject(object);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(frm->TreeFrm->GetObjectFromNode(node), object);
    }
    // The bands node is a heading without an object, so whoever asks a node for its object must
    // expect null.
    EXPECT_EQ(frm->TreeFrm->GetObjectFromNode(tree->BandsNode()), nullptr);

    // Two objects of one name give two nodes; the name finds the first.
    auto *twin = make<TWZLabel>(report->Bands[bTotals], "DBText1", 400, 2, 50, 18);
    // The twin was made directly on the report, past the surface, so the tree has to be told to
    // read the report again.
    frm->UpdateTree();
    EXPECT_EQ(tree->FindNodeByName(QStringLiteral("DBText1")), frm->TreeFrm->GetNodeFromObject(texts[0]));
    // Nodes are tied to their objects and not to names, so the twin is still found although its
    // name leads to another node.
    EXPECT_EQ(frm->TreeFrm->GetObjectFromNode(frm->TreeFrm->GetNodeFromObject(twin)), twin);
    keep(QStringLiteral("tree"));
}

TEST_F(DesignerWindowTest, TreeAndSurfaceShareOneSelection)
{
    open();
    QTreeWidget *tree = frm->TreeFrm->Tree();
    auto click = [tree](QTreeWidgetItem *node, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // A node outside the view has a rectangle outside the viewport, where a click would miss
        // it, so the tree is scrolled first.
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, mods, tree->visualItemRect(node).center());
    };
    // Opening selects the report node.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));

    click(frm->TreeFrm->GetNodeFromObject(heads[1]));
    EXPECT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{heads[1]});
    // Shift extends the selection from the node clicked before. The two heads are neighbours in
    // the tree, so exactly these two are selected.
    click(frm->TreeFrm->GetNodeFromObject(heads[2]), Qt::ShiftModifier);
    EXPECT_EQ(surface()->SelectedObjects(), (QList<TWZPrintable *>{heads[1], heads[2]}));
    EXPECT_EQ(frm->StatusPanel(0)->text(), QStringLiteral("Report objects (2)"));

    // Selecting on the surface selects the node.
    QTest::mouseClick(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, centre(sums[0]));
    EXPECT_EQ(tree->currentItem(), frm->TreeFrm->GetNodeFromObject(sums[0]));
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem *>{frm->TreeFrm->GetNodeFromObject(sums[0])});

    // The bands node selects every band.
    click(frm->TreeFrm->BandsNode());
    // All 13 bands are selected, though the fixture makes only five of them visible.
    EXPECT_EQ(surface()->SelectedObjects().size(), 13);

    // Entering the tree ends placing.
    QTest::mouseClick(frm->PaletteButton(TDesignKind::Label), Qt::LeftButton);
    ASSERT_TRUE(surface()->Adding());
    // The tree was clicked earlier and may still have the focus. It has to lose it first, so that
    // the next click really enters the tree.
    surface()->setFocus();
    ASSERT_FALSE(tree->hasFocus());
    click(frm->TreeFrm->GetNodeFromObject(title));
    ASSERT_TRUE(tree->hasFocus());
    EXPECT_FALSE(surface()->Adding());
    EXPECT_TRUE(frm->UnselectButton()->isChecked());
    QTest::keyClick(tree, Qt::Key_F1);
    EXPECT_EQ(topics.last(), QStringLiteral("report-objects"));

    // Deleting on the surface and undoing it rebuild the tree.
    surface()->SelectReportObject(texts[1], false);
    surface()->DeleteSelection();
    // Looked up by name and not through texts[1], because deleting and undoing may leave that
    // pointer without its object.
    EXPECT_EQ(frm->TreeFrm->FindNodeByName(QStringLiteral("DBText2")), nullptr);
    surface()->Undo();
    EXPECT_NE(frm->TreeFrm->FindNodeByName(QStringLiteral("DBText2")), nullptr);
    keep(QStringLiteral("tree-selection"));
}

// The state pictures show visibility; a click on one switches it as one
// undoable step through the inspector's visibility row.
TEST_F(DesignerWindowTest, TreeStatePicturesShowAndSwitchVisibility)
{
    // Hidden before the window opens, so the tree must show this state from its first build.
    pageLabel->SetVisible(false);
    open();
    TTreeFrm *tree = frm->TreeFrm;
    // State 2 stands for visible and 1 for hidden; 0, as on the bands node below, means that the
    // node has no state picture to click.
    EXPECT_EQ(TTreeFrm::StateIndex(frm->TreeFrm->GetNodeFromObject(texts[0])), 2);
    EXPECT_EQ(TTreeFrm::StateIndex(frm->TreeFrm->GetNodeFromObject(pageLabel)), 1);
    EXPECT_EQ(TTreeFrm::StateIndex(frm->TreeFrm->GetNodeFromObject(report->Bands[bData])), 2);
    EXPECT_EQ(TTreeFrm::StateIndex(tree->BandNode(3)), 1); // group 1 header, hidden in the fixture
    EXPECT_EQ(TTreeFrm::StateIndex(tree->BandsNode()), 0);
    // Kind pictures by kind; a chart has none.
    EXPECT_EQ(TTreeFrm::ImageIndexOf(texts[0]), 6);
    EXPECT_EQ(TTreeFrm::ImageIndexOf(sums[0]), 7);
    EXPECT_EQ(TTreeFrm::ImageIndexOf(shape), 10);
    // A band has no picture of its kind, which is told by -1.
    EXPECT_EQ(TTreeFrm::ImageIndexOf(report->Bands[bData]), -1);

    auto stateImage = [tree](QTreeWidgetItem *node) {
        tree->Tree()->scrollToItem(node);
        // The repaint after scrolling has to be done before the picture is taken, or the pixel
        // would come from the old position.
        QCoreApplication::processEvents();
        const QImage image = grabImage(tree->Tree()->viewport());
        // Reads one pixel inside the state picture and masks out the alpha byte, which leaves the
        // plain colour: a dark green for visible, a red for hidden.
        return image.pixel(tree->StateRect(node).topLeft() + QPoint(7, 8)) & 0xFFFFFF;
    };
    EXPECT_EQ(stateImage(frm->TreeFrm->GetNodeFromObject(texts[0])), 0x006000u);
    EXPECT_EQ(stateImage(frm->TreeFrm->GetNodeFromObject(pageLabel)), 0xC00000u);

    auto clickState = [tree](QTreeWidgetItem *node) {
        tree->Tree()->scrollToItem(node);
        QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, tree->StateRect(node).center());
    };
    const int steps = undoSteps();
    clickState(frm->TreeFrm->GetNodeFromObject(texts[0]));
    EXPECT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{texts[0]});
    // The recording inspector notes the call and then still applies it, so the request and its
    // effect on the report can both be checked here.
    ASSERT_EQ(inspector->applied.size(), 1);
    // 141 is the number of the visibility row, the same one that a visibility step reads back. The
    // text is the new state, so a visible object is given "No".
    EXPECT_EQ(inspector->applied.last(), std::pair(141, QStringLiteral("No")));
    EXPECT_FALSE(texts[0]->Visible());
    // The node is asked for again instead of being kept, as the tree may have been rebuilt by the
    // step.
    EXPECT_EQ(TTreeFrm::StateIndex(frm->TreeFrm->GetNodeFromObject(texts[0])), 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    keep(QStringLiteral("tree-states"));

    // Undo brings it back, and the node's picture with it.
    surface()->Undo();
    EXPECT_TRUE(texts[0]->Visible());
    EXPECT_EQ(TTreeFrm::StateIndex(frm->TreeFrm->GetNodeFromObject(texts[0])), 2);

    // The label was hidden, so the same click now asks for "Yes": it switches the state and does
    // not set a fixed one.
    clickState(frm->TreeFrm->GetNodeFromObject(pageLabel));
    EXPECT_EQ(inspector->applied.last(), std::pair(141, QStringLiteral("Yes")));
    EXPECT_TRUE(pageLabel->Visible());
}

// The tree's keys run the designer's commands, only while they are enabled
// and only with Ctrl alone.
TEST_F(DesignerWindowTest, TreeKeysReachEnabledCommandsOnly)
{
    open();
    QTreeWidget *tree = frm->TreeFrm->Tree();
    tree->setFocus();
    QMap<QString, int> runs;
    // Counts the actions' triggered signals, so a key that reaches a disabled or hidden command
    // leaves no trace here.
    for (const char *name : {"NSave1", "NDelete1", "NPreview", "NLoad1", "NInsp"})
        QObject::connect(command(name), &QAction::triggered, frm.get(),
                         [&runs, name] { ++runs[QString::fromLatin1(name)]; });
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *command;
        bool enable;
        int runs;
    };
    // Each command that can run is paired with a case where it must not: disabled, or with a wrong
    // modifier. Delete works here without Ctrl, although the menu's shortcut for it is Ctrl+Del.
    const Case cases[] = {
        {Qt::Key_S, Qt::ControlModifier, "NSave1", false, 0},
        {Qt::Key_S, Qt::ControlModifier, "NSave1", true, 1},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "NSave1", true, 0},
        {Qt::Key_Delete, Qt::NoModifier, "NDelete1", false, 0},
        {Qt::Key_Delete, Qt::NoModifier, "NDelete1", true, 1},
        {Qt::Key_P, Qt::ControlModifier, "NPreview", true, 1},
        {Qt::Key_P, Qt::AltModifier, "NPreview", true, 0},
        // Open stays hidden, and a hidden command cannot run.
        {Qt::Key_O, Qt::ControlModifier, "NLoad1", true, 0},
        {Qt::Key_F11, Qt::NoModifier, "NInsp", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.enable ? " enabled" : " disabled"));
        runs.clear();
        // Set directly before the key, so the case does not depend on what the selection made of
        // the command.
        command(c.command)->setEnabled(c.enable);
        QTest::keyClick(tree, c.key, c.mods);
        // A command that did not run has no entry in the map, and value() then returns 0.
        EXPECT_EQ(runs.value(QString::fromLatin1(c.command)), c.runs);
        // Disabled again, so that no case finds a command left ready by the one before.
        command(c.command)->setEnabled(false);
    }
    // Ctrl+A selects what Select All selects.
    surface()->DeSelectAll();
    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    const QList<TWZPrintable *> viaKey = surface()->SelectedObjects();
    surface()->DeSelectAll();
    surface()->SelectAll();
    // Two empty selections would be equal as well, so the key must have selected more than one
    // object for the comparison to mean anything.
    EXPECT_GT(viaKey.size(), 1);
    EXPECT_EQ(viaKey, surface()->SelectedObjects());
    topics.clear();
    QTest::keyClick(tree, Qt::Key_F1);
    EXPECT_EQ(topics, QStringList{QStringLiteral("report-objects")});
}

// Whenever a step is done, undone or redone, the rows it touched are read
// back, only for the object whose node is selected.
TEST_F(DesignerWindowTest, StepsReadBackTheTouchedRowsOfTheSelectedNode)
{
    open();
    TWZReport *r = report.get();
    struct Case {
        const char *name;
        IwzUndoRedoCommandPtr command;
        QList<int> rows;
    };
    // Rows are expected only where the step touches texts[0], whose node is selected. The same
    // font size step on texts[1] gives none, nor do the page and report options. One border flag
    // reads back four rows, 113 to 116.
    const Case cases[] = {
        {"font size",
         std::make_shared<TChangeIntegerPropertyCommand>(r, 14, QStringLiteral("FontSize"), texts[0]),
         {247}},
        {"font size of another",
         std::make_shared<TChangeIntegerPropertyCommand>(r, 14, QStringLiteral("FontSize"), texts[1]),
         {}},
        {"visibility", std::make_shared<TInvertBooleanPropertyCommand>(r, QStringLiteral("Visible"), texts[0]), {141}},
        {"rename", std::make_shared<TChangeNamePropertyCommand>(r, QStringLiteral("Other"), texts[0]), {102}},
        {"frame",
         std::make_shared<TInvertBooleanPropertyCommand>(r, QStringLiteral("TopBorderVisible"), texts[0]),
         {113, 114, 115, 116}},
        {"position", std::make_shared<TChangeIntegerPropertyCommand>(r, 5, QStringLiteral("TopPix"), texts[0]), {133}},
        {"margin",
         std::make_shared<TChangeSinglePropertyCommand>(r, 12.0f, QStringLiteral("TopMarginMM"), r->PageOptions()),
         {}},
        {"printer",
         std::make_shared<TChangeStringPropertyCommand>(r, QStringLiteral("P"), QStringLiteral("PrinterName"),
                                                        r->ReportOptions()),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Selected anew for each case, since a step such as the rename can change the tree. The
        // check after it makes sure that an empty list is not merely due to another node being
        // selected.
        surface()->SelectReportObject(texts[0], false);
        ASSERT_EQ(frm->TreeFrm->Tree()->currentItem(), frm->TreeFrm->GetNodeFromObject(texts[0]));
        // Drops the rows that selecting may have read, so that only those of the step are
        // compared.
        inspector->readBack.clear();
        report->UndoRedoManager()->ExecCommand(c.command);
        EXPECT_EQ(inspector->readBack, c.rows) << "done";
        inspector->readBack.clear();
        surface()->Undo();
        EXPECT_EQ(inspector->readBack, c.rows) << "undone";
        inspector->readBack.clear();
        surface()->Redo();
        EXPECT_EQ(inspector->readBack, c.rows) << "redone";
        // The redone step is taken back, so the next case starts from the same report and not, for
        // instance, from a renamed text.
        surface()->Undo();
    }
    // With the page node selected the margin's row is read back.
    surface()->SelectPage(false, false, false, false);
    inspector->readBack.clear();
    // Index 6 is the margin case, counted from 0. It gave no row while the text was selected, so
    // the row now comes from the selection alone. A case inserted above it shifts this index.
    report->UndoRedoManager()->ExecCommand(cases[6].command);
    EXPECT_EQ(inspector->readBack, QList<int>{38});
}

// Undoing has to bring back the old caption and keep the selection, even though the node is no
// longer found by its new name.
TEST_F(DesignerWindowTest, AnUndoneRenameShowsTheOldNameInTheTree)
{
    open();
    surface()->SelectReportObject(texts[0], false);
    report->UndoRedoManager()->ExecCommand(
        std::make_shared<TChangeNamePropertyCommand>(report.get(), QStringLiteral("Renamed"), texts[0]));
    // The step was run directly on the undo manager, so the tree is updated by hand here. After
    // the undo below no such call is made: the surface must see to it.
    frm->UpdateTree();
    ASSERT_NE(frm->TreeFrm->FindNodeByName(QStringLiteral("Renamed")), nullptr);
    inspector->readBack.clear();
    surface()->Undo();
    EXPECT_EQ(frm->TreeFrm->FindNodeByName(QStringLiteral("Renamed")), nullptr);
    // The node with the old name must exist and also be the current one; otherwise the tree and
    // the surface would show different selections.
    EXPECT_EQ(frm->TreeFrm->Tree()->currentItem(), frm->TreeFrm->FindNodeByName(QStringLiteral("DBText1")));
    EXPECT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{texts[0]});
    EXPECT_EQ(inspector->readBack, QList<int>{102});
}

// A dropped template replaces a modified report only after the save
// question: Cancel keeps the edits.
TEST_F(DesignerWindowTest, DroppedFilesLoadTheFirstTemplateAfterTheSaveQuestion)
{
    open();
    // The extension is in capitals, so a template must be recognised whatever the case of its
    // letters.
    const QString file = settingsDir.filePath(QStringLiteral("b.DTT"));
    report->ReportOptions()->SetDescription(QStringLiteral("On disk"));
    report->SaveToFile(file);
    report->ReportOptions()->SetDescription(QStringLiteral("Edited"));
    // The report must count as modified, or there would be nothing to ask about before it is
    // replaced.
    report->SetModified(true);
    QList<bool> asked;
    bool answer = false;
    // Notes whether the question may be cancelled and returns the answer set by the test: false
    // keeps the report, true lets the new one in.
    frm->Main.CheckReportToSave = [&](bool canCancel) {
        asked << canCancel;
        return answer;
    };
    // A drop is preceded by an enter event, as in a real drag, and both go to the viewport. The
    // mime data lives on the stack, which is enough because sendEvent returns only after the event
    // was handled.
    auto drop = [this](const QStringList &files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &name : files)
            urls << QUrl::fromLocalFile(name);
        mime.setUrls(urls);
        const QPointF at(200, 200);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface()->viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface()->viewport(), &dropped);
    };
    // The text file is passed over and the second name is taken. The third is a template name as
    // well, but only the first one counts, so one drop asks one question.
    const QStringList files = {QStringLiteral("/tmp/notes.txt"), file, QStringLiteral("/tmp/c.dtt")};
    drop(files);
    EXPECT_EQ(asked, QList<bool>{true});
    EXPECT_EQ(report->ReportOptions()->Description(), QStringLiteral("Edited"));
    EXPECT_TRUE(report->Modified());

    answer = true;
    drop(files);
    // The question came once more for the second drop, and no further time for the other template
    // name.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(report->ReportOptions()->Description(), QStringLiteral("On disk"));
    // A freshly loaded template has no edits, so the mark set above must be gone.
    EXPECT_FALSE(report->Modified());

    drop({QStringLiteral("/tmp/notes.txt")});
    // A drop without a template has nothing to load, so it must not ask about saving either.
    EXPECT_EQ(asked.size(), 2);
}

// The page size comes from the PrinterPageSize callback. It is tried with a page, with the same
// page turned, and with an error thrown.
TEST_F(DesignerWindowTest, ThePageFollowsThePrinterAndAFailingListKeepsA4)
{
    // The callback reads this member when it is called, so it can be set after the window was
    // made.
    printerPage = QSize(816, 1056); // Letter at 96 dpi
    open();
    EXPECT_EQ(std::pair(frm->ReportDesignerBox->PageWidth(), frm->ReportDesignerBox->PageHeight()),
              std::pair(816, 1056));
    report->PageOptions()->SetLandscape(true);
    // Changing the orientation does not by itself resize the page here; the window asks the
    // printer again and gets the size with its sides swapped, 1056 by 816.
    frm->UpdatePageSize();
    EXPECT_EQ(std::pair(frm->ReportDesignerBox->PageWidth(), frm->ReportDesignerBox->PageHeight()),
              std::pair(1056, 816));
    EXPECT_EQ(surface()->PageWidth(), 1056);
    report->PageOptions()->SetLandscape(false);

    // From here on the callback throws. The window must catch that, fall back to A4, 794 by 1123,
    // and show one error that ends with the exception's text.
    printerListFails = true;
    frm->UpdatePageSize();
    EXPECT_EQ(std::pair(frm->ReportDesignerBox->PageWidth(), frm->ReportDesignerBox->PageHeight()),
              std::pair(794, 1123));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Printer initialization error.\nMessage:\n\nThe printer list cannot be read"));
}

// A printer choice cancelled while the designer loads closes it again
// through its queued message.
TEST_F(DesignerWindowTest, ACancelledPrinterChoiceClosesTheWindowAgain)
{
    report->UnloadBuilder();
    settings.DesignerOpenCount = 0;
    // Called while the window loads. Clearing Loading at this point is how a cancelled choice
    // tells the window that it must not stay open.
    frm->Main.ApplyPageOptionsToPrinter = [this] { frm->Loading = false; };
    // Nothing in this test closes the window, so Execute returns only if the window closes itself.
    frm->Execute();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_FALSE(frm->Loading);
    EXPECT_FALSE(report->UseUndoRedo());
    // An opening that was broken off is not counted, so the help meant for the first opening is
    // still due the next time.
    EXPECT_EQ(settings.DesignerOpenCount, 0);
    EXPECT_TRUE(topics.isEmpty());
}

// The designer's dialogs and its preview run between the main window's
// deactivation and activation handlers, once however they nest: the tool
// windows stand below them and come back after.
TEST_F(DesignerWindowTest, DialogsAndThePreviewRunBetweenTheMainWindowsHandlers)
{
    QStringList calls;
    frm->Main.Deactivate = [&] { calls << QStringLiteral("deactivate"); };
    frm->Main.Activate = [&] { calls << QStringLiteral("activate"); };
    open();
    // Records the calls while the modal window runs, then closes it.
    QStringList whileOpen;
    // Has to be armed before the command that opens the dialog, because that call returns only
    // after the dialog is closed. The copy of the calls shows what had happened by the time the
    // dialog stood open.
    auto closeWhenOpen = [&] {
        whenShown<QDialog>([&](QDialog *dialog) {
            whileOpen = calls;
            dialog->reject();
        });
    };

    closeWhenOpen();
    chooseFromMenuBar(TMenuId::NFile, "NPageSettings");
    EXPECT_EQ(whileOpen, QStringList{QStringLiteral("deactivate")});
    // The activation was missing while the dialog was open and is there now, so it runs after the
    // dialog and not before.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("deactivate"), QStringLiteral("activate")}));

    // The preview's own dialog inside the preview step is one step.
    calls.clear();
    // With the integrated preview off, the command goes through the RunPreview callback set below.
    settings.IntegratedPreview = false;
    dataSetOpen = true;
    frm->Main.OpenDataSet = [] { return true; };
    // The preview opens a dialog of its own while the preview step is already running. The
    // handlers must not run a second time for it.
    frm->Main.RunPreview = [&] {
        QDialog preview(frm.get());
        closeWhenOpen();
        preview.exec();
    };
    whileOpen.clear();
    chooseFromMenuBar(TMenuId::NFile, "NPreview");
    EXPECT_EQ(whileOpen, QStringList{QStringLiteral("deactivate")});
    EXPECT_EQ(calls, (QStringList{QStringLiteral("deactivate"), QStringLiteral("activate")}));

    // A modal window of another program part while the designer is closed
    // is none of its steps.
    frm->close();
    // Closing the designer may call the handlers itself; those calls are dropped.
    calls.clear();
    QDialog other;
    // Queued before exec(), which blocks until the dialog has been closed.
    QTimer::singleShot(0, &other, [&other] { other.close(); });
    other.exec();
    EXPECT_TRUE(calls.isEmpty());
}

// Every 25th start of the program the inspector opens with its groups
// expanded; the window's hint alternates with the start counter.
TEST_F(DesignerWindowTest, TheStartCounterExpandsTheGroupsAndPicksTheWindowsHint)
{
    const int starts = AppEnvironment().StartCount;
    // The start counter belongs to the whole program, so it is put back on every way out, also
    // when a failed assertion ends the test early.
    const auto back = qScopeGuard([starts] { AppEnvironment().StartCount = starts; });
    struct Case {
        int starts;
        bool expanded;
        const char *hint;
    };
    // 25 and 50 are multiples of 25 and expand the groups; 7 and 52 are not. The hint depends on
    // odd or even: 7 and 25 give the first text, 50 and 52 the second. The four cases cover each
    // combination.
    const Case cases[] = {{7, false, "Report template"},
                          {25, true, "Report template"},
                          {50, true, "You can drag files here"},
                          {52, false, "You can drag files here"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.starts);
        // Set before the window is made and opened, so that the new window sees this count.
        AppEnvironment().StartCount = c.starts;
        // The old window goes first; makeDesigner alone would build the new one while the old one
        // still exists.
        frm.reset();
        makeDesigner();
        useRealInspector();
        open();
        // Goes through the six flags by pointer to member, as all groups must agree.
        for (bool TInspFrm::*group : {&TInspFrm::MarginsExpanded, &TInspFrm::FrameExpanded, &TInspFrm::FontExpanded,
                                      &TInspFrm::HiFontExpanded, &TInspFrm::BrushExpanded, &TInspFrm::PenExpanded})
            EXPECT_EQ(frm->InspFrm->*group, c.expanded);
        EXPECT_EQ(frm->statusTip(), QString::fromLatin1(c.hint));
        // The page shows its margin rows only with the group expanded.
        surface()->SelectPage(false, false, false, false);
        QCoreApplication::processEvents();
        // GetRow gives a negative number for a row that is not shown, so the comparison turns it
        // into shown or not shown.
        EXPECT_EQ(frm->Inspector->GetRow(TPropertyId::LeftMargin) >= 0, c.expanded);
    }
}

// Entering the tree leaves the palette's adding mode and closes the
// formatting pickers.
TEST_F(DesignerWindowTest, EnteringTheTreeClosesThePickersAndLeavesAdding)
{
    openForEditing();
    // The colour button needs a selected object to work on.
    select({heads[0]});
    auto *colour = qobject_cast<TSplitToolButton *>(frm->findChild<QToolButton *>(QStringLiteral("ColorBtnButton")));
    ASSERT_NE(colour, nullptr);
    // Clicks the arrow part of the split button, which opens the picker.
    QTest::mouseClick(colour, Qt::LeftButton, Qt::NoModifier, colour->ArrowRect().center());
    ASSERT_TRUE(frm->Formatting->PopupPanel->isVisible());
    QTest::mouseClick(frm->PaletteButton(TDesignKind::Label), Qt::LeftButton);
    ASSERT_TRUE(surface()->Adding());
    // The picker must survive the click on the palette. Otherwise its closing below would prove
    // nothing about the tree.
    ASSERT_TRUE(frm->Formatting->PopupPanel->isVisible());

    // Any click in the tree's viewport will do, as it is entering the tree that counts and not the
    // node that is hit.
    QTest::mouseClick(frm->TreeFrm->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
    QCoreApplication::processEvents();
    EXPECT_FALSE(frm->Formatting->PopupPanel->isVisible());
    EXPECT_FALSE(surface()->Adding());
    EXPECT_TRUE(frm->UnselectButton()->isChecked());
}

} // namespace
} // namespace tabulix::test
