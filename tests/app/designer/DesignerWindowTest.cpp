// The designer window on the surface's fixture report: its commands, the
// options kept in the settings, the palette, keys and the status bar.

#include "app/designer/Rep.h"
#include "app/designer/RepTree.h"
#include "app/main/MainSettings.h"
#include "tests/app/designer/DesignerSurfaceSupport.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

namespace tabulix::test {
namespace {

class DesignerWindowTest : public SurfaceTest {
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        // The surface's own bare window is not needed: the designer hosts
        // its own surface on the same report.
        window.reset();
        settings = TMainSettings();
        frm = std::make_unique<TRepFrm>(report.get(), settings);
        frm->ShowHelp = [this](const QString &topic) { topics << topic; };
        frm->DataSetActive = [this] { return dataSetOpen; };
        frm->ToggleDataSet = [this] { dataSetOpen = !dataSetOpen; };
        frm->resize(1000, 800);
    }
    void TearDown() override
    {
        frm.reset();
        SurfaceTest::TearDown();
    }
    void open()
    {
        showActive(frm.get());
        QCoreApplication::processEvents();
    }
    TwzReportDesignerBox *surface() const { return frm->ReportDesignerBox; }
    QImage keep(const QString &name)
    {
        QCoreApplication::processEvents();
        QImage image = grabImage(frm.get());
        keepArtefact(image, QStringLiteral("designer-window"), name);
        return image;
    }
    QAction *command(const char *name) const { return frm->Command(QString::fromLatin1(name)); }

    TMainSettings settings;
    std::unique_ptr<TRepFrm> frm;
    QStringList topics;
    bool dataSetOpen = false;
};

// Every command of the menus: caption, shortcut, whether it can run now,
// and that a menu shows it.
TEST_F(DesignerWindowTest, CommandTableHoldsCaptionsShortcutsAndStates)
{
    open();
    struct Row {
        const char *name;
        const char *caption;
        const char *shortcut;
        bool enabled;
        bool visible;
    };
    const Row rows[] = {
        {"NLoad1", "&Open...", "Ctrl+O", false, false},
        {"NSave1", "&Save", "Ctrl+S", false, true},
        {"NSaveAs", "Save As...", "", false, false},
        {"NReportSettings", "&Report Properties...", "", false, true},
        {"NPageSettings", "Pa&ge Properties...", "", false, true},
        {"NPreview", "&Preview", "Ctrl+P", false, true},
        {"NExit", "&Close Builder", "", true, true},
        {"NUndo", "Undo", "Ctrl+Z", false, true},
        {"NRedo", "Redo", "Ctrl+Shift+Z", false, true},
        {"NCut1", "Cu&t", "Ctrl+X", false, true},
        {"NCopy1", "&Copy", "Ctrl+C", false, true},
        {"NPaste1", "&Paste", "Ctrl+V", false, true},
        {"NDelete1", "&Delete", "Ctrl+Del", false, true},
        {"NClearAll", "Clear &All", "", false, true},
        {"NModern", "&Modern", "", false, true},
        {"NGrayed", "&Grayed", "", false, true},
        {"NSelectAll", "Select &All", "Ctrl+A", true, true},
        {"NFind", "&Find...", "Ctrl+F", false, true},
        {"NFindNext", "Find &Next", "F3", false, true},
        {"NStandard", "Standard", "", true, true},
        {"NAlignment", "Objects Alignment", "", true, true},
        {"NInsp", "Object Inspector", "F11", false, true},
        {"NGridShow", "&Show", "", true, true},
        {"N12Units", "&12 Units", "", true, true},
        {"NBandLabels", "&Band Labels", "", true, true},
        {"NHints", "Object &Hints", "", true, true},
        {"NInverse", "&Inversion of Background", "", true, true},
        {"NCreating", "Report &Creating Options...", "", false, true},
        {"NHelpTopic", "&Help", "", true, true},
    };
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
        EXPECT_TRUE(inMenus.contains(action));
    }
    // Tool buttons carry their own hints and pictures and follow the
    // command they run.
    struct ButtonRow {
        const char *bar;
        const char *name;
        const char *hint;
    };
    const ButtonRow buttons[] = {{"Panel1", "SaveBtn", "Save"},           {"Panel1", "FindBtn", "Find  (CTRL+F)"},
                                 {"Panel1", "ViewBtn", "Report Preview"}, {"Panel2", "BoldBtn", "Bold"},
                                 {"Panel3", "NoFrameBtn", "No Frame"},    {"AlignPanel", "WBtn", "Make same widths"}};
    for (const ButtonRow &row : buttons) {
        SCOPED_TRACE(row.name);
        auto *action = frm->ToolBar(QString::fromLatin1(row.bar))->findChild<QAction *>(QString::fromLatin1(row.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(row.hint));
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_FALSE(action->isEnabled());
    }
    EXPECT_FALSE(frm->ToolBar(QStringLiteral("Panel1"))->findChild<QAction *>(QStringLiteral("LoadBtn"))->isVisible());
    EXPECT_EQ(frm->PaletteButton(0)->toolTip(), QStringLiteral("Add:\nLabel"));
    EXPECT_EQ(frm->PaletteButton(16)->toolTip(), QStringLiteral("Add:\nFile icon"));
    EXPECT_EQ(frm->UnselectButton()->toolTip(), QStringLiteral("Remove Selection"));
    keep(QStringLiteral("window"));
}

TEST_F(DesignerWindowTest, OpeningLoadsThePageAndUndoAndShowsTheFirstHelpOnce)
{
    report->UnloadBuilder();
    settings.DesignerOpenCount = 0;
    report->PageOptions()->SetLandscape(true);
    open();
    EXPECT_EQ(frm->PageW, 1123);
    EXPECT_EQ(frm->PageH, 794);
    EXPECT_EQ(surface()->PageWidth(), 1123);
    EXPECT_EQ(settings.DesignerOpenCount, 1);
    EXPECT_EQ(topics, QStringList{QStringLiteral("working-with-report-template")});
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Report Builder"));
    frm->close();
    // A second opening shows no help.
    topics.clear();
    frm = std::make_unique<TRepFrm>(report.get(), settings);
    frm->ShowHelp = [this](const QString &topic) { topics << topic; };
    report->PageOptions()->SetLandscape(false);
    open();
    EXPECT_EQ(frm->PageW, 794);
    EXPECT_EQ(frm->PageH, 1123);
    EXPECT_EQ(settings.DesignerOpenCount, 2);
    EXPECT_TRUE(topics.isEmpty());
}

TEST_F(DesignerWindowTest, CaptionNamesTheTemplateFileOnce)
{
    open();
    frm->UpdateCaption();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Report Builder"));
    report->SetTemplateFileName(QStringLiteral("/r/a.dtt"));
    report->SetModified(true);
    frm->UpdateCaption();
    frm->UpdateCaption();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Report Builder - /r/a.dtt *"));
    report->SetModified(false);
    frm->UpdateCaption();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Report Builder - /r/a.dtt"));
}

TEST_F(DesignerWindowTest, OptionsChangeTheSurfaceAndTheSettings)
{
    settings.ReportGridSize = 5; // not one of the sizes: 8 is checked, the surface keeps 5
    frm = std::make_unique<TRepFrm>(report.get(), settings);
    frm->ShowHelp = [](const QString &) {};
    frm->resize(1000, 800);
    open();
    EXPECT_TRUE(command("N8Units")->isChecked());
    EXPECT_EQ(surface()->GridSize(), 5);

    command("NGridShow")->trigger();
    EXPECT_TRUE(settings.ReportShowGrid);
    EXPECT_TRUE(surface()->ShowGrid());
    for (const auto &[name, size] : {std::pair{"N4Units", 4}, {"N12Units", 12}, {"N8Units", 8}}) {
        command(name)->trigger();
        EXPECT_EQ(settings.ReportGridSize, size);
        EXPECT_EQ(surface()->GridSize(), size);
        EXPECT_TRUE(command(name)->isChecked());
        keep(QStringLiteral("grid-%1").arg(size));
    }
    command("NGridShow")->trigger();
    EXPECT_FALSE(surface()->ShowGrid());

    const QImage before = keep(QStringLiteral("labels-off"));
    command("NBandLabels")->trigger();
    EXPECT_TRUE(settings.ReportBandLabels);
    EXPECT_TRUE(ShowBandLabels);
    const QImage after = keep(QStringLiteral("labels-on"));
    EXPECT_GT(differingPixels(before, after), 0);
    command("NBandLabels")->trigger();
    EXPECT_FALSE(ShowBandLabels);

    command("NHints")->trigger();
    EXPECT_FALSE(settings.ReportHints);
    command("NInverse")->trigger();
    EXPECT_TRUE(settings.ReportInverse);
    EXPECT_TRUE(surface()->InvertSelectionPoints());
    command("NBlack")->trigger();
    EXPECT_FALSE(surface()->InvertSelectionPoints());
}

TEST_F(DesignerWindowTest, ToolbarsMenuHidesAndShowsEachToolbar)
{
    open();
    QMenu *toolbars = frm->findChild<QMenu *>(QStringLiteral("NToolBars"));
    ASSERT_NE(toolbars, nullptr);
    for (const char *name : {"NStandard", "NFormat", "NLines", "NPalette", "NAlignment"}) {
        SCOPED_TRACE(name);
        QAction *action = command(name);
        QToolBar *bar = frm->ToolBar(action->data().toString());
        Q_EMIT toolbars->aboutToShow();
        EXPECT_TRUE(action->isChecked());
        action->trigger();
        EXPECT_FALSE(bar->isVisible());
        // A toolbar closed by other means is unchecked when the menu opens.
        action->trigger();
        EXPECT_TRUE(bar->isVisible());
        bar->hide();
        Q_EMIT toolbars->aboutToShow();
        EXPECT_FALSE(action->isChecked());
        bar->show();
    }
    frm->resize(100, 100);
    EXPECT_GE(frm->width(), 549);
    EXPECT_GE(frm->height(), 360);
}

TEST_F(DesignerWindowTest, PalettePlacesALabelAndKeysFollowTheArmedKind)
{
    open();
    QTest::mouseClick(frm->PaletteButton(0), Qt::LeftButton);
    EXPECT_TRUE(surface()->Adding());
    EXPECT_FALSE(frm->UnselectButton()->isChecked());
    const int before = int(report->Bands[bData]->ComponentCount());
    const QPoint at = surface()->BandRectOnScreen(bData).topLeft() + QPoint(450, 5);
    QTest::mousePress(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(int(report->Bands[bData]->ComponentCount()), before + 1);
    EXPECT_TRUE(frm->UnselectButton()->isChecked());
    EXPECT_FALSE(surface()->Adding());
    keep(QStringLiteral("label-placed"));

    // F1 names the armed kind; Esc disarms; then F1 names the designer.
    QTest::mouseClick(frm->PaletteButton(5), Qt::LeftButton);
    surface()->setFocus();
    QTest::keyClick(surface()->viewport(), Qt::Key_F1);
    QTest::keyClick(surface()->viewport(), Qt::Key_Escape);
    EXPECT_FALSE(surface()->Adding());
    EXPECT_TRUE(frm->UnselectButton()->isChecked());
    QTest::keyClick(surface()->viewport(), Qt::Key_F1);
    EXPECT_EQ(topics, (QStringList{QStringLiteral("working-with-report-template"),
                                   QStringLiteral("report-object-shape"), QStringLiteral("report-builder")}));

    // Bold is not available yet: Ctrl+B changes nothing.
    surface()->SelectReportObject(texts[0], false);
    const int steps = undoSteps();
    QTest::keyClick(surface()->viewport(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(frm->ToolBar(QStringLiteral("Panel2"))->findChild<QAction *>(QStringLiteral("BoldBtn"))->isChecked());
}

TEST_F(DesignerWindowTest, StatusBarShowsPositionStateAndHints)
{
    open();
    QLabel *position = frm->StatusPanel(1);
    surface()->SelectReportObject(title, false);
    frm->UpdateStatusPosition();
    EXPECT_EQ(position->text(), QString::asprintf("%7.2f:%7.2f", double(title->LeftMM()), double(title->TopMM())));
    surface()->SelectReportObject(report->Bands[bData], false);
    frm->UpdateStatusPosition();
    EXPECT_TRUE(position->text().isEmpty());

    auto hintOver = [this](int panel) { return frm->StatusHint(panel); };
    // A tool-tip event over a panel shows its hint.
    {
        QLabel *label = frm->StatusPanel(2);
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(label, &help);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QStringLiteral("Column processing enabled"));
    }
    EXPECT_EQ(hintOver(0), QString());
    EXPECT_EQ(hintOver(1), QString()); // empty while no position is shown
    EXPECT_EQ(hintOver(2), QStringLiteral("Column processing enabled"));
    EXPECT_EQ(hintOver(3), QString());
    EXPECT_EQ(hintOver(4), QStringLiteral("Disconnected"));
    report->SetModified(true);
    EXPECT_EQ(hintOver(3), QStringLiteral("Modified"));

    // The connection panel's picture changes with a double click.
    frm->UpdateColState();
    const QImage closed = frm->StatusPanel(4)->pixmap().toImage();
    doubleClick(frm->StatusPanel(4), QPoint(10, 10));
    EXPECT_TRUE(dataSetOpen);
    EXPECT_EQ(hintOver(4), QStringLiteral("Connected"));
    EXPECT_GT(differingPixels(closed, frm->StatusPanel(4)->pixmap().toImage()), 0);
    doubleClick(frm->StatusPanel(4), QPoint(10, 10));
    EXPECT_FALSE(dataSetOpen);
    QToolTip::hideText();
    keep(QStringLiteral("status-bar"));
}

TEST_F(DesignerWindowTest, ExecuteRunsModallyUntilClosed)
{
    report->UnloadBuilder();
    bool recordingInside = false;
    QTimer::singleShot(0, frm.get(), [&] {
        recordingInside = frm->isVisible() && frm->isModal() && report->UseUndoRedo();
        keep(QStringLiteral("modal"));
        command("NExit")->trigger();
    });
    EXPECT_FALSE(frm->Execute());
    EXPECT_TRUE(recordingInside);
    EXPECT_FALSE(frm->isVisible());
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
    for (TWZPrintable *object : objects) {
        SCOPED_TRACE(object->Name().toStdString());
        QTreeWidgetItem *node = frm->GetNodeFromObject(object);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(frm->GetObjectFromNode(node), object);
    }
    EXPECT_EQ(frm->GetObjectFromNode(tree->BandsNode()), nullptr);

    // Two objects of one name give two nodes; the name finds the first.
    auto *twin = make<TWZLabel>(report->Bands[bTotals], "DBText1", 400, 2, 50, 18);
    frm->UpdateTree();
    EXPECT_EQ(tree->FindNodeByName(QStringLiteral("DBText1")), frm->GetNodeFromObject(texts[0]));
    EXPECT_EQ(frm->GetObjectFromNode(frm->GetNodeFromObject(twin)), twin);
    keep(QStringLiteral("tree"));
}

TEST_F(DesignerWindowTest, TreeAndSurfaceShareOneSelection)
{
    open();
    QTreeWidget *tree = frm->TreeFrm->Tree();
    auto click = [tree](QTreeWidgetItem *node, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, mods, tree->visualItemRect(node).center());
    };
    // Opening selects the report node.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));

    click(frm->GetNodeFromObject(heads[1]));
    EXPECT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{heads[1]});
    click(frm->GetNodeFromObject(heads[2]), Qt::ShiftModifier);
    EXPECT_EQ(surface()->SelectedObjects(), (QList<TWZPrintable *>{heads[1], heads[2]}));

    // Selecting on the surface selects the node.
    QTest::mouseClick(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, centre(sums[0]));
    EXPECT_EQ(tree->currentItem(), frm->GetNodeFromObject(sums[0]));
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem *>{frm->GetNodeFromObject(sums[0])});

    // The bands node selects every band.
    click(frm->TreeFrm->BandsNode());
    EXPECT_EQ(surface()->SelectedObjects().size(), 13);

    // Entering the tree ends placing.
    QTest::mouseClick(frm->PaletteButton(0), Qt::LeftButton);
    ASSERT_TRUE(surface()->Adding());
    surface()->setFocus();
    ASSERT_FALSE(tree->hasFocus());
    click(frm->GetNodeFromObject(title));
    ASSERT_TRUE(tree->hasFocus());
    EXPECT_FALSE(surface()->Adding());
    EXPECT_TRUE(frm->UnselectButton()->isChecked());
    QTest::keyClick(tree, Qt::Key_F1);
    EXPECT_EQ(topics.last(), QStringLiteral("report-objects"));

    // Deleting on the surface and undoing it rebuild the tree.
    surface()->SelectReportObject(texts[1], false);
    surface()->DeleteSelection();
    EXPECT_EQ(frm->TreeFrm->FindNodeByName(QStringLiteral("DBText2")), nullptr);
    surface()->Undo();
    EXPECT_NE(frm->TreeFrm->FindNodeByName(QStringLiteral("DBText2")), nullptr);
    keep(QStringLiteral("tree-selection"));
}

} // namespace
} // namespace tabulix::test
