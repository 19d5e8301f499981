// Where the designer window opens, what it keeps in the settings file when
// it closes, and the docking of the report tree into the left panel.

#include "app/designer/RepDockPanel.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "tests/wzcommon/controls/ControlsFixtures.h"
#include "wzcommon/controls/wzAlign.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzFloatWindow.h"
#include "wzcommon/controls/wzSplitter.h"

#include <QDataStream>
#include <QIODevice>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSplitter>

#include <cstdlib>

namespace tabulix::test {
namespace {

class DesignerPlacementGui : public DesignerWindowTest {
protected:
    QRect primaryBounds() const { return Monitors().at(PrimaryMonitor()).Bounds; }
    QRect defaultBounds() const
    {
        const QRect screen = primaryBounds();
        return {80, 60, screen.width() / 6 * 5, screen.height() / 6 * 5};
    }
    QString placement(const char *name) const
    {
        QSettings ini(settingsFile(), QSettings::IniFormat);
        return ini.value(QStringLiteral("Placement/") + QString::fromLatin1(name)).toString();
    }
    void setPlacement(const char *name, const QString &value) const
    {
        QSettings ini(settingsFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Placement/") + QString::fromLatin1(name), value);
    }
    // Opens and closes a designer once so that the file holds a layout.
    void storeOnce()
    {
        openAsStored();
        frm->close();
        makeDesigner();
    }
    // The tree docked at the top of a visible panel, the inspector below
    // it, with the splitter at the panel's right edge.
    void expectDockedDefaults(int width, bool withInspector = true)
    {
        EXPECT_TRUE(frm->TreeFrm->Docked());
        QList<QWidget *> clients{frm->TreeFrm};
        if (withInspector)
            clients << frm->InspFrm;
        EXPECT_EQ(frm->Docking().LeftDockPanel()->DockClients(), clients);
        ASSERT_TRUE(frm->Docking().LeftDockPanel()->isVisible());
        EXPECT_EQ(frm->Docking().LeftDockPanel()->width(), width);
        ASSERT_TRUE(frm->Docking().VSplitter()->isVisible());
        EXPECT_EQ(frm->Docking().VSplitter()->x(), frm->Docking().LeftDockPanel()->geometry().right() + 1);
    }
    void dragGrip(QPoint to)
    {
        TDockGrip *grip = frm->TreeFrm->Grip();
        grip->BeginDrag(grip->mapToGlobal(QPoint(5, 5)));
        grip->DragTo(to);
        grip->EndDrag(to);
        QCoreApplication::processEvents();
    }
    // A point over the left panel's place in the client area.
    QPoint overPanel() const
    {
        const int x = frm->Docking().LeftDock()->geometry().right() + 10;
        const int y = frm->Docking().TopDock()->geometry().bottom() + 60;
        return frm->Docking().ClientArea()->mapToGlobal(QPoint(x, y));
    }
};

TEST_F(DesignerPlacementGui, AnEmptySettingsFileOpensAtTheDefaultsAndClosingWritesEveryLayout)
{
    openAsStored();
    EXPECT_EQ(frm->geometry(), defaultBounds());
    // As wide as the inspector needs for its captions and values, plus the
    // panel's edge.
    expectDockedDefaults(frm->InspFrm->OpeningWidth() + 4);
    EXPECT_TRUE(frm->TreeFrm->isVisible());
    EXPECT_TRUE(command("NTree")->isChecked());
    keep(QStringLiteral("placement-defaults"));
    frm->close();

    EXPECT_EQ(placement("RBuilderLeft"), QStringLiteral("80"));
    EXPECT_EQ(placement("RBuilderRight"), QString::number(80 + defaultBounds().width()));
    EXPECT_EQ(placement("RBuilderMaximized"), QStringLiteral("0"));
    QSettings ini(settingsFile(), QSettings::IniFormat);
    for (const char *bar : {"Panel1", "Panel2", "Panel3", "Panel4", "AlignPanel"})
        EXPECT_TRUE(ini.contains(QStringLiteral("ToolBar/%1/Visible").arg(QLatin1String(bar)))) << bar;
    EXPECT_EQ(ini.value(QStringLiteral("ToolBar/Panel4/Dock")).toString(), QStringLiteral("DockRight"));
    EXPECT_EQ(ini.value(QStringLiteral("Form/TreeFrm/Visible")).toString(), QStringLiteral("1"));

    // An independent reader agrees on the size and the width at the end.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
                                                      QStringLiteral("import configparser,sys\n"
                                                                     "c=configparser.ConfigParser(interpolation=None)\n"
                                                                     "c.read(sys.argv[1])\n"
                                                                     "p=c['Placement']\n"
                                                                     "b=bytes.fromhex(p['ReportLeftDock'])\n"
                                                                     "print(int(p['ReportLeftDockSize'])==len(b),"
                                                                     "int.from_bytes(b[-4:],'little'))\n"),
                                                      settingsFile()});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(),
              QByteArray("True ") + QByteArray::number(frm->InspFrm->OpeningWidth() + 4));
}

TEST_F(DesignerPlacementGui, ReopeningRestoresBoundsMaximisedStateFloatingToolbarAndPanelWidth)
{
    openAsStored();
    frm->setGeometry(120, 90, 700, 500);
    TwzToolBar *lines = frm->ToolBar(TToolBarId::Panel3);
    lines->FloatAt(400, 300);
    lines->SetIsVisible(true);
    frm->Docking().LeftDockPanel()->resize(200, frm->Docking().LeftDockPanel()->height());
    AlignControls(frm->Docking().ClientArea());
    frm->showMaximized();
    QCoreApplication::processEvents();
    frm->close();
    EXPECT_EQ(placement("RBuilderMaximized"), QStringLiteral("1"));
    EXPECT_EQ(placement("RBuilderLeft"), QStringLiteral("120"));

    makeDesigner();
    openAsStored();
    EXPECT_TRUE(frm->isMaximized());
    EXPECT_EQ(frm->Docking().LeftDockPanel()->width(), 200);
    lines = frm->ToolBar(TToolBarId::Panel3);
    ASSERT_TRUE(lines->IsFloat());
    EXPECT_EQ(lines->FloatWindow()->pos(), QPoint(400, 300));
    EXPECT_TRUE(lines->IsVisible());
    frm->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(frm->geometry(), QRect(120, 90, 700, 500));
}

// Stored layouts the designer cannot use open with the defaults; a width
// below the splitter's least is raised to it.
TEST_F(DesignerPlacementGui, StoredLayoutsAreCheckedBeforeUse)
{
    storeOnce();
    const QString good = placement("ReportLeftDock");
    const int goodSize = placement("ReportLeftDockSize").toInt();
    ASSERT_GT(goodSize, 4);
    auto withWidth = [&](int width) {
        QByteArray bytes = QByteArray::fromHex(good.toLatin1());
        QDataStream out(&bytes, QIODevice::ReadWrite);
        out.setByteOrder(QDataStream::LittleEndian);
        out.device()->seek(bytes.size() - 4);
        out << qint32(width);
        return QString::fromLatin1(bytes.toHex());
    };
    // A layout that names a window the designer does not have.
    QByteArray stranger;
    {
        QDataStream out(&stranger, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x4C445854) << quint16(1) << quint8(1) << QStringLiteral("Spy") << qint32(300);
    }
    struct Case {
        const char *name;
        QString layout;
        int size;
        int width; // -1: the defaults
    };
    const Case cases[] = {
        {"narrow", withWidth(100), goodSize, 126},
        {"wide", withWidth(230), goodSize, 230},
        {"size differs", good, goodSize + 1, -1},
        {"not hex", QStringLiteral("ZZ") + good.mid(2), goodSize, -1},
        {"cut short", good.left(good.size() - 10), goodSize - 5, -1},
        {"unknown window", QString::fromLatin1(stranger.toHex()), int(stranger.size()), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPlacement("RBuilderLeft", QStringLiteral("30"));
        setPlacement("ReportLeftDock", c.layout);
        setPlacement("ReportLeftDockSize", QString::number(c.size));
        makeDesigner();
        openAsStored();
        if (c.width < 0) {
            EXPECT_EQ(frm->geometry(), defaultBounds());
            expectDockedDefaults(frm->InspFrm->OpeningWidth() + 4);
        } else {
            EXPECT_EQ(frm->geometry().x(), 30);
            expectDockedDefaults(c.width);
        }
        frm->close();
    }
}

TEST_F(DesignerPlacementGui, TheTreeLeavesThePanelByItsGripAndDocksBack)
{
    open();
    // The tree alone in the panel: the inspector floats.
    frm->Docking().LeftDockPanel()->RemoveClient(frm->InspFrm);
    frm->Docking().FloatToolWindow(frm->InspFrm, frm->mapToGlobal(QPoint(700, 100)));
    const int treeWidth = frm->TreeFrm->width();
    const QPoint away = frm->mapToGlobal(QPoint(600, 300));
    dragGrip(away);
    EXPECT_FALSE(frm->TreeFrm->Docked());
    EXPECT_TRUE(frm->TreeFrm->isVisible());
    EXPECT_EQ(frm->TreeFrm->width(), treeWidth);
    EXPECT_FALSE(frm->Docking().LeftDockPanel()->isVisible());
    EXPECT_FALSE(frm->Docking().VSplitter()->isVisible());
    EXPECT_TRUE(frm->Docking().LeftDockPanel()->DockClients().isEmpty());
    keep(QStringLiteral("tree-undocked"));

    // Over the panel's place the highlight shows where the tree will land,
    // as wide as the tree, the wider of the two.
    frm->TreeFrm->resize(260, 300);
    frm->InspFrm->resize(200, 300);
    TDockGrip *grip = frm->TreeFrm->Grip();
    grip->BeginDrag(grip->mapToGlobal(QPoint(5, 5)));
    grip->DragTo(overPanel());
    const int expected = qMin(260, frm->Docking().ClientArea()->width() / 4);
    EXPECT_EQ(grip->DragRect().width(), expected);
    EXPECT_TRUE(TTransparentDragDockObject::HighlightForm()->isVisible());
    EXPECT_EQ(TTransparentDragDockObject::HighlightForm()->geometry(), grip->DragRect());
    grip->EndDrag(overPanel());
    QCoreApplication::processEvents();
    EXPECT_FALSE(TTransparentDragDockObject::HighlightForm()->isVisible());
    EXPECT_TRUE(frm->TreeFrm->Docked());
    expectDockedDefaults(expected, false);
    keep(QStringLiteral("tree-docked-again"));

    // Closed when the designer closes, the tree stays closed when it opens
    // again, and the panel with it.
    useCommand("NTree");
    frm->close();
    makeDesigner();
    openAsStored();
    EXPECT_FALSE(command("NTree")->isChecked());
    EXPECT_FALSE(frm->TreeFrm->isVisible());
    EXPECT_FALSE(frm->Docking().LeftDockPanel()->isVisible());
    useCommand("NTree");
    EXPECT_TRUE(frm->TreeFrm->Docked());
    EXPECT_TRUE(frm->TreeFrm->isVisible());

    // Closing the docked tree hides the panel; showing it brings it back.
    useCommand("NTree");
    EXPECT_FALSE(frm->TreeFrm->isVisible());
    EXPECT_FALSE(frm->Docking().LeftDockPanel()->isVisible());
    useCommand("NTree");
    EXPECT_TRUE(frm->TreeFrm->isVisible());
    EXPECT_TRUE(frm->Docking().LeftDockPanel()->isVisible());
}

// A tool window docking into the empty panel makes it as wide as the wider
// of the tree and the inspector, at most a quarter of the client area.
TEST_F(DesignerPlacementGui, ThePanelTakesTheWiderOfTreeAndInspector)
{
    open();
    frm->Docking().LeftDockPanel()->RemoveClient(frm->InspFrm);
    frm->Docking().FloatToolWindow(frm->InspFrm, frm->mapToGlobal(QPoint(700, 100)));
    dragGrip(frm->mapToGlobal(QPoint(600, 300)));
    ASSERT_FALSE(frm->TreeFrm->Docked());
    ASSERT_FALSE(frm->Docking().LeftDockPanel()->isVisible());
    frm->TreeFrm->resize(150, 300);
    frm->InspFrm->resize(210, 300);
    const int expected = qMin(210, frm->Docking().ClientArea()->width() / 4);
    ASSERT_GT(expected, 150);

    TDockGrip *grip = frm->TreeFrm->Grip();
    grip->BeginDrag(grip->mapToGlobal(QPoint(5, 5)));
    grip->DragTo(overPanel());
    EXPECT_EQ(grip->DragRect().width(), expected);
    grip->EndDrag(overPanel());
    QCoreApplication::processEvents();
    expectDockedDefaults(expected, false);
    keep(QStringLiteral("panel-as-wide-as-the-inspector"));
}

// Floating tool windows left on a monitor the designer no longer opens on
// come back onto its monitor: the tree at the top left, the inspector a
// third of the monitor's height lower, each a quarter wide and a third high.
TEST_F(DesignerPlacementGui, FloatingToolWindowsOnAnotherMonitorComeBack)
{
    const QRect first(0, 0, 1280, 1024);
    const QRect second(1280, 0, 1280, 1024);
    SetMonitorProvider([&] {
        return QList<TMonitorInfo>{{first, first.adjusted(0, 0, 0, -40), true}, {second, second, false}};
    });
    const struct ProviderBack {
        ~ProviderBack() { SetMonitorProvider({}); }
    } providerBack;
    open();
    frm->Docking().LeftDockPanel()->RemoveClient(frm->InspFrm);
    frm->Docking().FloatToolWindow(frm->InspFrm, QPoint(1700, 400));
    dragGrip(QPoint(1500, 100));
    ASSERT_FALSE(frm->TreeFrm->Docked());
    frm->TreeFrm->move(1400, 100);
    frm->close();

    makeDesigner();
    openAsStored();
    EXPECT_FALSE(frm->TreeFrm->Docked());
    EXPECT_FALSE(frm->InspFrm->Docked());
    // The window frame may add a few pixels around the place.
    const auto placedAt = [](const QWidget *window, QRect expected) {
        const QRect r = window->geometry();
        return std::abs(r.left() - expected.left()) <= 4 && std::abs(r.top() - expected.top()) <= 4
               && std::abs(r.width() - expected.width()) <= 4 && std::abs(r.height() - expected.height()) <= 4;
    };
    EXPECT_TRUE(placedAt(frm->TreeFrm, QRect(0, 0, 320, 341)));
    EXPECT_TRUE(placedAt(frm->InspFrm, QRect(0, 341, 320, 341)));
    EXPECT_EQ(MonitorFromRect(frm->InspFrm->geometry()), 0);
}

// The zones split at the side of a drop and come back from their stream.
TEST(DesignerDockPanel, ZonesSplitAtTheDropSideAndRoundTrip)
{
    QWidget host;
    auto *panel = new TRepDockPanel(&host);
    panel->resize(200, 400);
    QWidget one, two, three, stranger;
    one.setObjectName(QStringLiteral("One"));
    two.setObjectName(QStringLiteral("Two"));
    three.setObjectName(QStringLiteral("Three"));
    for (QWidget *w : {&one, &two, &three})
        panel->AddDockable(w);
    panel->DockClient(&stranger, nullptr, TDockSide::Top);
    EXPECT_TRUE(panel->DockClients().isEmpty());
    panel->DockClient(&one, nullptr, TDockSide::Top);
    panel->DockClient(&two, &one, TDockSide::Top);
    panel->DockClient(&three, &one, TDockSide::Right);
    EXPECT_EQ(panel->DockClients(), (QList<QWidget *>{&two, &one, &three}));
    const QByteArray stream = panel->SaveLayout();

    panel->RemoveClient(&one);
    EXPECT_EQ(panel->DockClients(), (QList<QWidget *>{&two, &three}));
    panel->RemoveClient(&two);
    panel->RemoveClient(&three);
    EXPECT_TRUE(panel->DockClients().isEmpty());

    EXPECT_TRUE(panel->LoadLayout(stream));
    EXPECT_EQ(panel->DockClients(), (QList<QWidget *>{&two, &one, &three}));
    // Two above, one and three side by side below it.
    auto *across = qobject_cast<QSplitter *>(one.parentWidget());
    ASSERT_NE(across, nullptr);
    EXPECT_EQ(across->orientation(), Qt::Horizontal);
    EXPECT_EQ(three.parentWidget(), across);
    auto *down = qobject_cast<QSplitter *>(two.parentWidget());
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->orientation(), Qt::Vertical);
    EXPECT_EQ(across->parentWidget(), down);
    // Every shorter stream is refused and changes nothing.
    for (qsizetype cut = 0; cut < stream.size(); ++cut)
        EXPECT_FALSE(panel->LoadLayout(stream.left(cut))) << cut;
    EXPECT_EQ(panel->DockClients(), (QList<QWidget *>{&two, &one, &three}));
    for (QWidget *w : {&one, &two, &three})
        panel->RemoveClient(w);
}

// The first opening of a run follows the main window to its monitor; a
// later one opens where it was left.
TEST_F(DesignerPlacementGui, TheFirstOpeningOfARunFollowsTheMainWindowsMonitor)
{
    storeOnce();
    const QRect first(0, 0, 1280, 1024);
    const QRect second(1280, 0, 1280, 1024);
    SetMonitorProvider([&] {
        return QList<TMonitorInfo>{{first, first.adjusted(0, 0, 0, -40), true}, {second, second, false}};
    });
    QWidget main;
    main.setGeometry(100, 100, 600, 400);
    auto onSecond = [this] {
        setPlacement("RBuilderLeft", QStringLiteral("1400"));
        setPlacement("RBuilderTop", QStringLiteral("100"));
        setPlacement("RBuilderRight", QStringLiteral("2000"));
        setPlacement("RBuilderBottom", QStringLiteral("600"));
    };
    onSecond();
    TDesignerDocking::ResetOpeningCount();
    makeDesigner(&main);
    openAsStored();
    // The frame fills the work area.
    EXPECT_EQ(frm->frameGeometry(), first.adjusted(0, 0, 0, -40));
    frm->close();

    onSecond();
    makeDesigner(&main);
    openAsStored();
    EXPECT_EQ(frm->geometry(), QRect(1400, 100, 600, 500));
    frm->close();
    frm.reset();
    SetMonitorProvider({});
}

const QString kScreenshotOut = QStringLiteral("TABULIX_DESIGNER_SCREENSHOT_OUT");

// The half that runs under Xvfb: the designer with a floating toolbar and
// the docked tree, taken from the X screen by ImageMagick's import.
class DesignerXvfbScreenshot : public DesignerPlacementGui {};

TEST_F(DesignerXvfbScreenshot, ChildTakesTheScreen)
{
    const QString out = qEnvironmentVariable(kScreenshotOut.toUtf8().constData());
    if (out.isEmpty())
        GTEST_SKIP() << "runs only as the child of the designer's screenshot test";
    openAsStored();
    TwzToolBar *lines = frm->ToolBar(TToolBarId::Panel3);
    lines->FloatAt(frm->x() + 300, frm->y() + 250);
    lines->SetIsVisible(true);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(25);
    }
    ASSERT_TRUE(frm->TreeFrm->Docked());
    const ProgramRun run = runWithTimeLimit(QStringLiteral("import"),
                                            {QStringLiteral("-window"), QStringLiteral("root"), out}, 60000);
    ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
}

TEST(DesignerScreenshotInterop, TheDesignerShowsOnARealXScreen)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("designer.png"));
    const QString failure = runUnderXvfb(QStringLiteral("DesignerXvfbScreenshot.*"), kScreenshotOut, out);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QImage screen(out);
    ASSERT_FALSE(screen.isNull());
    keepArtefact(screen, QStringLiteral("designer-window"), QStringLiteral("xvfb-floating-toolbar"));
    // Something besides the empty screen was drawn.
    QSet<QRgb> colours;
    for (int y = 0; y < screen.height(); y += 7)
        for (int x = 0; x < screen.width(); x += 7)
            colours.insert(screen.pixel(x, y));
    EXPECT_GT(colours.size(), 4);
}

} // namespace
} // namespace tabulix::test
