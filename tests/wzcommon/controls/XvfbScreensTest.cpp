// Screenshots of a real X server for what the offscreen platform cannot show:
// an open owner-drawn popup menu and a splitter drag with its line.

#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/controls/ControlsFixtures.h"
#include "wzcommon/controls/wzAlign.h"
#include "wzcommon/controls/wzMenus.h"
#include "wzcommon/controls/wzSplitter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Links the two tests below: the outer one passes this variable with a folder to the child, and
// the child writes its pictures there.
const QString kScreensDir = QStringLiteral("TABULIX_XVFB_SCREENS_DIR");

// The whole X screen into a PNG file.
bool screenshot(const QString &path)
{
    // Lets Qt draw what is pending before another program reads the screen.
    QApplication::processEvents();
    return runWithTimeLimit(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}, 30000)
        .succeeded();
}

} // namespace

// The half below that runs under Xvfb.
TEST(ControlsXvfbScreensInterop, ChildShowsAPopupMenuAndASplitterDrag)
{
    const QString dir = qEnvironmentVariable(kScreensDir.toUtf8().constData());
    // An ordinary run has no such variable and so does not need a real X server for this test.
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the child of the screenshot test";
    pinGuiLook();

    auto parent = std::make_unique<QWidget>();
    parent->setGeometry(40, 40, 400, 300);
    parent->setAutoFillBackground(true);
    auto *panel = new TwzPanel(parent.get());
    panel->resize(100, 10);
    panel->SetAlign(alLeft);
    auto *splitter = new TwzSplitter(parent.get());
    splitter->SetAlign(alLeft);
    auto *rest = new QWidget(parent.get());
    SetControlAlign(rest, alClient);
    parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 50));
    // Moves 60 pixels to the right with the button still down, so the drag is open while the
    // picture is taken.
    QTest::mouseMove(splitter, QPoint(61, 50));
    // Gives the drag line time to reach the X server.
    QTest::qWait(200);
    ASSERT_TRUE(screenshot(QDir(dir).filePath(QStringLiteral("splitter-drag.png"))));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(61, 50));
    // Removes the window, so that the menu picture does not show it behind the menu.
    parent.reset();

    TwzPopupMenu menu;
    TwzMenuItem *open = menu.CreateMenuItem();
    open->setText(QStringLiteral("Open report"));
    menu.addAction(open);
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    TwzMenuItem *check = menu.CreateMenuItem();
    check->setText(QStringLiteral("Show grid"));
    check->setCheckable(true);
    check->setChecked(true);
    menu.addAction(check);
    menu.addSeparator();
    TwzMenuItem *disabled = menu.CreateMenuItem();
    disabled->setText(QStringLiteral("Print"));
    disabled->setEnabled(false);
    menu.addAction(disabled);
    bool shot = false;
    // Has to be started before Popup(), which is expected to return only after the menu closes;
    // the check of "shot" right after it depends on that.
    QTimer::singleShot(800, &menu, [&] {
        // Makes the first item the highlighted one in the picture.
        menu.setActiveAction(open);
        shot = screenshot(QDir(dir).filePath(QStringLiteral("popup-menu.png")));
        menu.close();
    });
    menu.Popup(60, 60);
    EXPECT_TRUE(shot);
}

TEST(ControlsScreensInterop, PopupMenuAndSplitterDragUnderXvfb)
{
    QTemporaryDir dir;
    // An empty string means success; otherwise the text says what failed in the child.
    const QString failure =
        runUnderXvfb(QStringLiteral("ControlsXvfbScreensInterop.*"), kScreensDir, dir.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // Must match the file names that the child writes.
    for (const char *name : {"splitter-drag", "popup-menu"}) {
        const QImage screen(QDir(dir.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        // The image is null when the file is missing or cannot be read.
        ASSERT_FALSE(screen.isNull()) << name;
        keepArtefact(screen, QStringLiteral("xvfb"), QString::fromLatin1(name));
        // Something was drawn on the X screen: more than the root's own colour.
        QSet<QRgb> colours;
        // Every third pixel of the top left 500 by 400 is enough: the window reaches from 40,40 to
        // 440,340 and the menu opens at 60,60.
        for (int y = 0; y < std::min(screen.height(), 400); y += 3)
            for (int x = 0; x < std::min(screen.width(), 500); x += 3)
                colours.insert(screen.pixel(x, y));
        EXPECT_GT(colours.size(), 3) << name;
    }
}
