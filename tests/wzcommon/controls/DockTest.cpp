/*
 * Exercises toolbars that dock at the four sides of a form, tear off into float windows, dock
 * again and keep their layout in a settings file. The fixture builds the form with its docks, and
 * makeBar fills them. Drags are replayed as press, moves and release at global positions, and the
 * widget that receives them changes on the way: the grip first, the float window once torn off,
 * the toolbar itself after docking again. Many expected sizes follow from rows of 31 pixels,
 * buttons of 24 and the one pixel a dock adds to its rows.
 */
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzFloatWindow.h"
#include "wzcommon/controls/wzSoftButtons.h"

#include "tests/support/GuiTestSupport.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class DockGui : public GuiTest {
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->setGeometry(100, 100, 600, 400);
        top = makeDock(QStringLiteral("dkTop"), alTop);
        bottom = makeDock(QStringLiteral("dkBottom"), alBottom);
        left = makeDock(QStringLiteral("dkLeft"), alLeft);
        right = makeDock(QStringLiteral("dkRight"), alRight);
        form->show();
        // The tests compare geometry and send mouse events at global positions, so the window must
        // really be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    void TearDown() override
    {
        // Deletes the docks and the toolbars as children of the form; the plain pointers to them
        // are dead from here on.
        form.reset();
        // Float windows are deleted later, through the event queue. Running those deletions now
        // keeps them from reaching into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TwzDock *makeDock(const QString &name, TAlign align)
    {
        auto *dock = new TwzDock(form.get());
        dock->setObjectName(name);
        // Equal to the default height in makeBar, so one such toolbar fills exactly one row.
        dock->SetRowSize(31);
        dock->SetAlign(align);
        dock->AdjustBounds();
        return dock;
    }

    // A toolbar of the given height with buttons 24 pixels wide, docked and
    // sized to them: grip 7 + buttons + 4.
    TwzToolBar *makeBar(const QString &name, int buttons, TwzDock *dock, int height = 31)
    {
        auto *bar = new TwzToolBar(form.get());
        bar->setObjectName(name);
        bar->SetCaption(name);
        // The width is provisional. AdjustBounds sets the real one below: two buttons give 7 + 48
        // + 4 = 59, three give 7 + 72 + 4 = 83.
        bar->resize(100, height);
        for (int i = 0; i < buttons; ++i) {
            auto *b = new TwzSoftButton(bar);
            b->setObjectName(name + QString::number(i));
            // The rising x values put the buttons in order; the left alignment then packs them
            // without the gaps.
            b->setGeometry(10 + i * 30, 1, 24, 24);
            SetControlAlign(b, alLeft);
        }
        bar->AddToDock(dock);
        // Comes after docking, as the side of the dock decides whether the toolbar lies flat or
        // stands upright.
        bar->AdjustBounds();
        return bar;
    }

    // The grip is pressed at a point of its own; the returned cursor
    // position is global.
    QPoint pressGrip(TwzToolBar *bar)
    {
        QWidget *grip = bar->DragBox();
        const QPoint local(3, grip->height() / 2);
        QTest::mousePress(grip, Qt::LeftButton, {}, local);
        // Global, because the toolbar moves under the cursor during a drag and a local point would
        // move along with it.
        return grip->mapToGlobal(local);
    }

    // Sends a move or release to whichever widget has the drag: the grip, a
    // float window, or the toolbar after docking from a float window.
    static void moveOn(QWidget *target, QPoint global)
    {
        // Converted at the moment of the call, so a global point stays right however far the
        // target has moved since the press.
        QTest::mouseMove(target, target->mapFromGlobal(global));
    }
    static void releaseOn(QWidget *target, QPoint global)
    {
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
    }

    // The cursor position that offers the given point of the form to the
    // docks while a float window is dragged (its corner is 3 pixels up and
    // left of the cursor, the point 3 pixels right of its corner).
    QPoint cursorOffering(QPoint formPoint) const { return form->mapToGlobal(formPoint) + QPoint(0, 3); }

    static TwzFloatWindow *floatWindowOf(TwzToolBar *bar)
    {
        // Gives null while the toolbar is docked, as FloatWindow does then.
        return static_cast<TwzFloatWindow *>(bar->FloatWindow());
    }

    // The only owner; the docks below are its children.
    std::unique_ptr<QWidget> form;
    TwzDock *top = nullptr;
    TwzDock *bottom = nullptr;
    TwzDock *left = nullptr;
    TwzDock *right = nullptr;
};

TEST_F(DockGui, DocksFitTheirExtentToTheRowsInUse)
{
    // An empty dock keeps one pixel and does not vanish.
    EXPECT_EQ(top->height(), 1);
    EXPECT_EQ(left->width(), 1);

    int sizeChanges = 0;
    top->OnSizeChanged = [&](QObject *) { ++sizeChanges; };
    TwzToolBar *bars[3];
    for (int i = 0; i < 3; ++i) {
        bars[i] = makeBar(QStringLiteral("tb%1").arg(i), 2, top);
    }
    // Each toolbar opened a row of its own: 3 * 31 + 1 = 94.
    EXPECT_EQ(top->height(), 94);
    EXPECT_EQ(bars[0]->y(), 0);
    EXPECT_EQ(bars[1]->y(), 31);
    EXPECT_EQ(bars[2]->y(), 62);
    // One change for each toolbar, as the height goes from 1 to 32, 63 and 94. Sizing a toolbar
    // after docking must not report another.
    EXPECT_EQ(sizeChanges, 3);
    // The docks at the sides start below the top dock.
    EXPECT_EQ(left->y(), 94);

    // Taking the middle row away closes it up.
    bars[1]->AddToDock(bottom);
    // Two rows are left, 2 * 31 + 1 = 63, and the third toolbar moves up from 62 to 31.
    EXPECT_EQ(top->height(), 63);
    EXPECT_EQ(bars[2]->y(), 31);
    EXPECT_EQ(bars[0]->y(), 0);
}

TEST_F(DockGui, ALoneShortToolbarMakesTheDockOnePixelTallerThanIt)
{
    TwzToolBar *bar = makeBar(QStringLiteral("tbShort"), 2, top, 26);
    EXPECT_EQ(bar->y(), 0);
    // The height follows the toolbar and not the row size: 26 + 1 = 27, where a full row would
    // give 32.
    EXPECT_EQ(top->height(), 27);
}

TEST_F(DockGui, BottomDockGrowsUpwardsAndMovesItsToolbarsDown)
{
    TwzToolBar *first = makeBar(QStringLiteral("tbFirst"), 2, bottom);
    EXPECT_EQ(bottom->height(), 32);
    // The dock's extra pixel lies on the side facing the middle of the form, above the toolbar, so
    // the first row starts at 1.
    EXPECT_EQ(first->y(), 1);
    EXPECT_EQ(bottom->y() + bottom->height(), form->height());

    TwzToolBar *second = makeBar(QStringLiteral("tbSecond"), 2, bottom);
    EXPECT_EQ(bottom->height(), 63);
    EXPECT_EQ(second->y(), 1);
    // The new toolbar takes the row nearest the middle of the form and pushes the first down by
    // one row, 1 + 31 = 32, while the dock's lower edge stays on the form's.
    EXPECT_EQ(first->y(), 32);
    EXPECT_EQ(bottom->y() + bottom->height(), form->height());

    // A right dock grows to the left the same way.
    TwzToolBar *side = makeBar(QStringLiteral("tbSide"), 2, right);
    EXPECT_EQ(right->width(), 32);
    EXPECT_EQ(side->x(), 1);
    // In a side dock the toolbar stands upright, so it is higher than wide.
    EXPECT_GT(side->height(), side->width());
    EXPECT_EQ(right->x() + right->width(), form->width());
}

TEST_F(DockGui, DraggingTheGripPastTheStartTearsTheToolbarOff)
{
    TwzToolBar *bar = makeBar(QStringLiteral("tbEdit"), 3, top);
    // Taken before the drag, as the window's client area is compared with the docked width later.
    const int barWidth = bar->width();
    const QPoint start = pressGrip(bar);

    // 15 pixels stay in the dock ...
    moveOn(bar->DragBox(), start - QPoint(15, 0));
    EXPECT_FALSE(bar->IsFloat());
    EXPECT_EQ(bar->x(), 0);
    // ... more than 20 tear it off.
    const QPoint cursor = start - QPoint(15 + 25, 0);
    moveOn(bar->DragBox(), cursor);
    ASSERT_TRUE(bar->IsFloat());
    TwzFloatWindow *window = floatWindowOf(bar);
    ASSERT_NE(window, nullptr);
    // The window hangs with its corner 3 pixels up and left of the cursor, which is the offset
    // cursorOffering allows for.
    EXPECT_EQ(window->pos(), cursor - QPoint(3, 3));
    // The grip is not shown in the window, so its 7 pixels drop out: 83 - 7 = 76.
    EXPECT_EQ(window->ClientArea()->width(), barWidth - 7);
    EXPECT_EQ(window->ClientArea()->height(), bar->height());
    // Nothing is docked any more, so the dock falls back to the single pixel of an empty one.
    EXPECT_EQ(top->height(), 1);
    // The window shows where the outline is dropped.
    EXPECT_TRUE(window->isHidden());
    // The window exists but stays hidden during the drag; moves reach it all the same and only
    // shift the outline until the release.
    EXPECT_TRUE(window->Dragging());
    const QPoint drop = cursor + QPoint(40, 150);
    moveOn(window, drop);
    EXPECT_EQ(window->TransparentForm()->geometry(), QRect(drop - QPoint(3, 3), window->size()));
    EXPECT_TRUE(window->TransparentForm()->isVisible());
    releaseOn(window, drop);
    EXPECT_FALSE(window->isHidden());
    EXPECT_FALSE(window->TransparentForm()->isVisible());
    EXPECT_EQ(window->pos(), drop - QPoint(3, 3));
    // A floating toolbar has no use for its grip; docking it again brings the grip back.
    EXPECT_TRUE(bar->DragBox()->isHidden());
}

TEST_F(DockGui, WithoutFloatingTheToolbarStopsAtTheStart)
{
    TwzToolBar *bar = makeBar(QStringLiteral("tbFixed"), 3, top);
    bar->SetCanFloat(false);
    const QPoint start = pressGrip(bar);
    moveOn(bar->DragBox(), start + QPoint(60, 0));
    EXPECT_EQ(bar->x(), 60);
    // Far beyond the 20 pixels that would tear off a toolbar allowed to float; here the position
    // is only held at 0.
    moveOn(bar->DragBox(), start - QPoint(100, 0));
    releaseOn(bar->DragBox(), start - QPoint(100, 0));
    EXPECT_FALSE(bar->IsFloat());
    EXPECT_EQ(bar->x(), 0);
    EXPECT_EQ(bar->parentWidget(), top);
}

TEST_F(DockGui, AToolbarPushedAgainstANeighbourStopsAtItsEdge)
{
    TwzToolBar *a = makeBar(QStringLiteral("tbA"), 2, top);
    TwzToolBar *b = makeBar(QStringLiteral("tbB"), 2, top);
    // Puts the second toolbar into the first one's row, leaving a single row: 31 + 1 = 32.
    b->DockTo(top, 200, 0);
    ASSERT_EQ(top->height(), 32);
    ASSERT_EQ(b->y(), 0);

    const QPoint start = pressGrip(a);
    // Small steps, as in a real drag, so the toolbar meets its neighbour on the way while the
    // cursor runs on to 300.
    for (int dx = 10; dx <= 300; dx += 10)
        moveOn(a->DragBox(), start + QPoint(dx, 0));
    // Stopped with its right edge on the neighbour's left one: at 59 pixels wide its x is 200 - 59
    // = 141.
    EXPECT_EQ(a->x() + a->width(), 200);
    EXPECT_EQ(b->x(), 200);
    // Half a row down is not a row; a whole row down opens a new one.
    moveOn(a->DragBox(), start + QPoint(300, 20));
    EXPECT_EQ(a->y(), 0);
    moveOn(a->DragBox(), start + QPoint(300, 35));
    releaseOn(a->DragBox(), start + QPoint(300, 35));
    // 35 pixels is more than the row of 31, so a second row opens at y 31 and the dock grows to 2
    // * 31 + 1 = 63.
    EXPECT_EQ(a->y(), 31);
    EXPECT_EQ(top->height(), 63);
    EXPECT_FALSE(a->IsFloat());
}

TEST_F(DockGui, FloatWindowDocksWhereTheOrientationAllows)
{
    TwzToolBar *bar = makeBar(QStringLiteral("tbHorz"), 3, top);
    // Allows the docks at the top and bottom only, which is what the left dock's refusal below
    // rests on.
    bar->SetOrientation(doHorz);
    const QPoint start = pressGrip(bar);
    moveOn(bar->DragBox(), start - QPoint(30, 0));
    ASSERT_TRUE(bar->IsFloat());
    TwzFloatWindow *window = floatWindowOf(bar);

    // Over the left dock: refused.
    moveOn(window, cursorOffering(QPoint(0, 200)));
    EXPECT_TRUE(bar->IsFloat());
    EXPECT_EQ(bar->parentWidget(), window->ClientArea());

    // Over the top dock: docked, and the drag goes on as a docked move.
    const QPoint over = cursorOffering(QPoint(50, 0));
    moveOn(window, over);
    EXPECT_FALSE(bar->IsFloat());
    EXPECT_EQ(bar->parentWidget(), top);
    // Cleared at once, although the window object lives on until its deferred deletion runs.
    EXPECT_EQ(bar->FloatWindow(), nullptr);
    // The offered point becomes the toolbar's position in the dock.
    EXPECT_EQ(bar->x(), 50);
    EXPECT_EQ(bar->y(), 0);
    EXPECT_EQ(top->height(), 32);
    EXPECT_FALSE(bar->DragBox()->isHidden());
    // The rest of the drag goes to the toolbar itself, since the window has handed it over: 50 +
    // 20 = 70.
    moveOn(bar, over + QPoint(20, 0));
    releaseOn(bar, over + QPoint(20, 0));
    EXPECT_EQ(bar->x(), 70);
    // The float window goes once its mouse handling is over.
    QPointer<TwzFloatWindow> gone(window);
    // No event loop runs here, so the deferred deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(DockGui, AToolbarDockedLeftStandsUpright)
{
    // Buttons as high as the toolbar's client area stay square upright.
    TwzToolBar *bar = makeBar(QStringLiteral("tbBoth"), 3, top, 26);
    const QSize flat = bar->size();
    const QPoint start = pressGrip(bar);
    moveOn(bar->DragBox(), start - QPoint(30, 0));
    ASSERT_TRUE(bar->IsFloat());
    const QPoint over = cursorOffering(QPoint(0, 120));
    moveOn(floatWindowOf(bar), over);
    // Sent to the toolbar and not to the window, as the move before has already docked it.
    releaseOn(bar, over);

    ASSERT_EQ(bar->parentWidget(), left);
    EXPECT_EQ(bar->GetDockAlign(), alLeft);
    // Width and height change places: 83 by 26 becomes 26 by 83.
    EXPECT_EQ(bar->size(), flat.transposed());
    EXPECT_EQ(left->width(), flat.height() + 1);
    // The grip lies across the top, the buttons stack below it.
    EXPECT_EQ(bar->DragBox()->geometry(), QRect(1, 1, bar->width() - 2, 7));
    // The grip covers y 1 to 7, so the buttons start at 8 and follow at 32 and 56. Their width is
    // 26 - 2 = 24, equal to their height.
    int y = 8;
    for (int i = 0; i < 3; ++i) {
        const QWidget *button = bar->findChild<QWidget *>(QStringLiteral("tbBoth%1").arg(i));
        EXPECT_EQ(button->geometry(), QRect(1, y, bar->width() - 2, 24)) << i;
        y += 24;
    }
}

TEST_F(DockGui, LayoutsRoundTripThroughTheSettingsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabulix.ini"));
    TwzToolBar *floating = makeBar(QStringLiteral("tbFloat"), 2, top);
    TwzToolBar *docked = makeBar(QStringLiteral("tbDocked"), 2, top);
    floating->FloatAt(321, 234);
    floating->SetIsVisible(true);
    // The y value is 1 - 31 = -30, so the toolbar's lower edge falls on that of the empty dock,
    // which is one pixel high.
    docked->DockTo(bottom, 40, 1 - docked->height());
    ASSERT_EQ(docked->parentWidget(), bottom);
    QWidget tool(form.get(), Qt::Tool);
    tool.setObjectName(QStringLiteral("frmInspector"));
    tool.setGeometry(410, 120, 180, 260);
    tool.show();
    {
        // The block matters: QSettings writes its changes out when destroyed, so the file is
        // complete before it is read back below.
        QSettings ini(path, QSettings::IniFormat);
        SaveToolBarLayout(floating, ini);
        SaveToolBarLayout(docked, ini);
        SaveToolWindowLayout(&tool, ini);
    }
    // Everything elsewhere, then back from the file.
    floating->AddToDock(right);
    docked->AddToDock(top);
    docked->SetIsVisible(false);
    tool.setGeometry(10, 10, 50, 50);
    {
        QSettings ini(path, QSettings::IniFormat);
        // Layouts are stored under the toolbar's object name and refer to the dock by its own, so
        // renaming either one loses the saved place.
        EXPECT_EQ(ini.value(QStringLiteral("ToolBar/tbDocked/Dock")).toString(), QStringLiteral("dkBottom"));
        EXPECT_EQ(ini.value(QStringLiteral("ToolBar/tbFloat/Floatable")).toString(), QStringLiteral("1"));
        LoadToolBarLayout(floating, ini);
        LoadToolBarLayout(docked, ini);
        // Starts as false, so that true can only come from the file.
        bool visible = false;
        LoadToolWindowLayout(&tool, ini, visible);
        EXPECT_TRUE(visible);
        // Loading restores the geometry but leaves the window hidden and reports the saved
        // visibility, so showing it is up to the caller.
        EXPECT_TRUE(tool.isHidden());
        EXPECT_EQ(tool.geometry(), QRect(410, 120, 180, 260));
    }
    ASSERT_TRUE(floating->IsFloat());
    EXPECT_EQ(floating->FloatWindow()->pos(), QPoint(321, 234));
    EXPECT_TRUE(floating->IsVisible());
    // The toolbar left this dock to float again, so the dock is back to its empty size.
    EXPECT_EQ(right->width(), 1);
    EXPECT_EQ(docked->parentWidget(), bottom);
    EXPECT_EQ(docked->x(), 40);
    EXPECT_TRUE(docked->IsVisible());
}

TEST_F(DockGui, ARestoredDockNameThatIsNoDockLeavesTheToolbarInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabulix.ini"));
    auto *notADock = new QWidget(form.get());
    // A name that can be found among the form's children but belongs to a plain widget, so a
    // search by name alone would not be enough.
    notADock->setObjectName(QStringLiteral("btnRun"));
    TwzToolBar *bar = makeBar(QStringLiteral("tbMain"), 2, top);
    // The cases run in this order on one toolbar and build on each other: "junk" is no number, so
    // the third case keeps the x of 14 that the second one set.
    struct Case {
        QString dock;
        QString x;
        TwzDock *expected;
        int expectedX;
    } const cases[] = {
        {QStringLiteral("btnRun"), QStringLiteral("12"), top, 12},
        {QStringLiteral("nowhere"), QStringLiteral("14"), top, 14},
        {QStringLiteral("dkBottom"), QStringLiteral("junk"), bottom, 14},
        {QStringLiteral("dkTop"), QStringLiteral("3"), top, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dock.toStdString());
        {
            // In a block of its own, so the values are written out before the load below reads
            // them.
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue(QStringLiteral("ToolBar/tbMain/Dock"), c.dock);
            ini.setValue(QStringLiteral("ToolBar/tbMain/X"), c.x);
            ini.setValue(QStringLiteral("ToolBar/tbMain/Y"), QStringLiteral("0"));
        }
        QSettings ini(path, QSettings::IniFormat);
        LoadToolBarLayout(bar, ini);
        EXPECT_EQ(bar->parentWidget(), c.expected);
        // The position is applied even when the dock name was refused, as the first two cases show
        // with 12 and 14.
        EXPECT_EQ(bar->x(), c.expectedX);
        EXPECT_TRUE(bar->IsVisible());
    }
}

TEST_F(DockGui, ClosingAFloatWindowHidesItAndTellsTheToolbar)
{
    TwzToolBar *bar = makeBar(QStringLiteral("tbTools"), 2, top);
    bar->FloatAt(200, 150);
    bar->SetIsVisible(true);
    TwzFloatWindow *window = floatWindowOf(bar);
    ASSERT_TRUE(window->isVisible());
    QObject *sender = nullptr;
    // The toolbar reports itself as the sender, not the window that was clicked.
    bar->OnCloseFloatWindow = [&](QObject *s) { sender = s; };

    // The close button sits at the right end of the caption; half the caption height in from the
    // right and from the top lands on its middle.
    const QPoint closeButton(window->width() - TwzFloatWindow::CaptionHeight / 2, TwzFloatWindow::CaptionHeight / 2);
    QTest::mouseClick(window, Qt::LeftButton, {}, closeButton);
    EXPECT_EQ(sender, bar);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(bar->IsVisible());
    // Closing only hides: the toolbar stays floating and keeps the same window, so it is neither
    // docked nor left without one.
    EXPECT_TRUE(bar->IsFloat());
    EXPECT_EQ(bar->FloatWindow(), window);
}

TEST_F(DockGui, PressingTheCaptionDragsTheFloatWindow)
{
    TwzToolBar *bar = makeBar(QStringLiteral("tbCap"), 2, top);
    bar->FloatAt(300, 200);
    bar->SetIsVisible(true);
    TwzFloatWindow *window = floatWindowOf(bar);
    // Inside the caption and far from the close button at its right end.
    const QPoint press(20, 5);
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    const QPoint cursor = window->mapToGlobal(press) + QPoint(30, 40);
    moveOn(window, cursor);
    // The window holds its place while the cursor moves and jumps only on release, by the distance
    // dragged: 300 + 30 and 200 + 40.
    EXPECT_EQ(window->pos(), QPoint(300, 200));
    releaseOn(window, cursor);
    EXPECT_EQ(window->pos(), QPoint(330, 240));
    EXPECT_TRUE(bar->IsFloat());
}

TEST_F(DockGui, DockedToolbarPaintsARaisedFrameAndAGrip)
{
    TwzToolBar *bar = makeBar(QStringLiteral("tbPaint"), 2, top);
    auto *separator = new TwzSeparator(bar);
    // Far to the right of the buttons, so the separator comes after them when the toolbar lines up
    // its contents.
    separator->setGeometry(200, 0, 8, 8);
    separator->show();
    // Sizes the toolbar again, now with the separator in it.
    bar->AdjustBounds();
    EXPECT_EQ(separator->Align(), alLeft);
    const QImage picture = grabImage(bar);
    EXPECT_EQ(pixelColor(picture, 0, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(pixelColor(picture, bar->width() - 1, bar->height() - 1), ColorToRGB(clBtnShadow));
    // Grip lines on even rows, face colour between them.
    const QPoint grip = bar->DragBox()->pos();
    EXPECT_EQ(pixelColor(picture, grip.x() + 2, grip.y() + 2), ColorToRGB(clGrayText));
    EXPECT_EQ(pixelColor(picture, grip.x() + 2, grip.y() + 3), ColorToRGB(clBtnFace));
    // The separator's etched line runs down its middle.
    const QPoint sep = separator->pos();
    // The separator is 8 pixels wide, so its middle is the columns 3 and 4: shadow on the left,
    // highlight on the right.
    EXPECT_EQ(pixelColor(picture, sep.x() + 3, sep.y() + 5), ColorToRGB(clBtnShadow));
    EXPECT_EQ(pixelColor(picture, sep.x() + 4, sep.y() + 5), ColorToRGB(clBtnHighlight));

    // In a left dock the separator lies across.
    bar->DockTo(left, 0, 0);
    // Made without a parent to show that the alignment is taken from the toolbar's dock when the
    // separator is put into it, not only in the constructor.
    auto *upright = new TwzSeparator;
    upright->setParent(bar);
    EXPECT_EQ(upright->Align(), alTop);
}

TEST_F(DockGui, DragDockHighlightFollowsTheDockRectangle)
{
    QWidget tool(form.get(), Qt::Tool);
    TTransparentDragDockObject drag(&tool);
    TTransparentForm *highlight = TTransparentDragDockObject::HighlightForm();
    ASSERT_NE(highlight, nullptr);
    // Compared with a tolerance, since the window system may round the opacity to coarser steps.
    EXPECT_NEAR(highlight->windowOpacity(), 100.0 / 255.0, 0.01);
    // Mouse events pass through the highlight to what lies below, so it cannot get in the way of
    // the drag it shows.
    EXPECT_TRUE(highlight->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(highlight->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The highlight is a window that can simply be moved, so a drag need not erase it before each
    // new position, as the second draw below shows.
    EXPECT_FALSE(drag.GetEraseWhenMoving());

    drag.DrawDragDockImage(QRect(120, 130, 200, 90));
    EXPECT_TRUE(highlight->isVisible());
    EXPECT_EQ(highlight->geometry(), QRect(120, 130, 200, 90));
    drag.DrawDragDockImage(QRect(140, 130, 200, 90));
    EXPECT_EQ(highlight->geometry(), QRect(140, 130, 200, 90));
    drag.EraseDragDockImage();
    EXPECT_FALSE(highlight->isVisible());
    // Every drag shares the one highlight.
    TTransparentDragDockObject other(&tool);
    // A second drag object must neither create another highlight nor replace the existing one.
    EXPECT_EQ(TTransparentDragDockObject::HighlightForm(), highlight);
}

} // namespace
