/*
 * Tests TwzSplitter by dragging it between an aligned panel and the widget that fills the rest,
 * and checks the sizes, the feedback line and the number of OnMoved calls. A drag is a press, one
 * or more moves and a release, in that order; the size changes at the release, or during the move
 * with rsUpdate. The alignment code places the children after a change of size, so the tests also
 * check its results, on the splitter's parent and on a separate host. The grip dots, transparency
 * and the panel's size grip are checked pixel by pixel.
 */
#include "wzcommon/controls/wzSplitter.h"

#include "tests/support/GuiTestSupport.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The palette alone is not enough: a child widget paints its Window colour only with
// autoFillBackground on.
void fill(QWidget *w, QColor color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// A 400 x 300 parent: a panel of 100 on the left, the splitter, the rest.
class SplitterGui : public GuiTest {
protected:
    void SetUp() override
    {
        parent = std::make_unique<QWidget>();
        parent->setGeometry(50, 50, 400, 300);
        fill(parent.get(), Qt::red);
        panel = new TwzPanel(parent.get());
        // Only the width counts here, as left alignment stretches the panel to the parent's
        // height.
        panel->resize(100, 10);
        panel->SetAlign(alLeft);
        splitter = new TwzSplitter(parent.get());
        splitter->SetAlign(alLeft);
        rest = new QWidget(parent.get());
        fill(rest, QColor(40, 90, 160));
        // The client widget takes what is left, 400 - 100 - 3 = 297.
        SetControlAlign(rest, alClient);
        splitter->OnMoved = [this](QObject *) { ++moved; };
        parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    }

    void TearDown() override
    {
        // Leave QTest's mouse state clean for the next test.
        if (splitter->Control())
            QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(1, 50));
    }

    // The points are in the splitter's own coordinates, and the press is at x 1, so a move to 1 +
    // dx is a drag by dx.
    void press() { QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 50)); }
    void moveBy(int dx) { QTest::mouseMove(splitter, QPoint(1 + dx, 50)); }
    void releaseBy(int dx) { QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(1 + dx, 50)); }

    std::unique_ptr<QWidget> parent;
    TwzPanel *panel = nullptr;
    TwzSplitter *splitter = nullptr;
    QWidget *rest = nullptr;
    int moved = 0;
};

TEST_F(SplitterGui, DragKeepsTheMinimumForThePanelAndForTheRest)
{
    ASSERT_EQ(splitter->geometry(), QRect(100, 0, 3, 300));
    EXPECT_EQ(splitter->FindControl(), panel);
    EXPECT_EQ(splitter->MinSize(), 40);

    press();
    // 100 - 80 = 20 lies under the minimum of 40, so the line stops at 40. The panel keeps its
    // width until the release.
    moveBy(-80);
    EXPECT_EQ(splitter->LineRect().x(), 40);
    EXPECT_EQ(panel->width(), 100);
    releaseBy(-80);
    EXPECT_EQ(panel->width(), 40);
    EXPECT_EQ(splitter->x(), 40);
    // A normal drag: once for the resize, once when sizing stops.
    EXPECT_EQ(moved, 2);

    press();
    moveBy(500);
    releaseBy(500);
    // The rest keeps the minimum of 40 as well, so the panel can grow to 400 - 3 - 40 = 357.
    EXPECT_EQ(panel->width(), 357);
    EXPECT_EQ(rest->width(), 40);
    EXPECT_EQ(rest->x() + rest->width(), 400);
}

TEST_F(SplitterGui, UpdateStyleResizesWhileDragging)
{
    splitter->SetResizeStyle(rsUpdate);
    press();
    moveBy(30);
    // With rsUpdate the panel follows the move at once, and the rest starts at 130 + 3 = 133. No
    // line is drawn.
    EXPECT_EQ(panel->width(), 130);
    EXPECT_EQ(rest->x(), 133);
    EXPECT_EQ(moved, 1);
    EXPECT_FALSE(splitter->LineVisible());
    releaseBy(30);
    EXPECT_EQ(moved, 2);
}

TEST_F(SplitterGui, EscapeEndsTheDragWithoutResizing)
{
    press();
    moveBy(50);
    EXPECT_TRUE(splitter->LineVisible());
    QTest::keyClick(splitter, Qt::Key_Escape);
    EXPECT_FALSE(splitter->LineVisible());
    EXPECT_EQ(splitter->Control(), nullptr);
    // The one call comes from the end of sizing; nothing was resized. The late release finds no
    // drag and adds none.
    EXPECT_EQ(moved, 1);
    releaseBy(50);
    EXPECT_EQ(panel->width(), 100);
    EXPECT_EQ(moved, 1);
}

TEST_F(SplitterGui, CanResizeMayRefuseOrChangeTheSize)
{
    // The handler can refuse a size or change it through the reference; dividing and multiplying
    // by 10 turns 127 into 120.
    splitter->OnCanResize = [](QObject *, int &size, bool &accept) {
        if (size > 150)
            accept = false;
        size = size / 10 * 10;
    };
    press();
    moveBy(27);
    const QRect line = splitter->LineRect();
    // The line stays at the dragged place, 127, not at the rounded size.
    EXPECT_EQ(line.x(), 127);
    moveBy(80);
    EXPECT_EQ(splitter->LineRect(), line);
    // 100 + 80 = 180 is refused, so the line has not moved and the release applies the last
    // accepted size, 120.
    releaseBy(80);
    EXPECT_EQ(panel->width(), 120);
}

TEST_F(SplitterGui, BottomSplitterKeepsTheBottomEdge)
{
    auto *bottomPanel = new TwzPanel(parent.get());
    bottomPanel->resize(10, 80);
    bottomPanel->SetAlign(alBottom);
    auto *bottomSplitter = new TwzSplitter(parent.get());
    bottomSplitter->resize(10, 3);
    bottomSplitter->SetAlign(alBottom);
    // The parent is already visible, so children added now have to be shown explicitly.
    bottomPanel->show();
    bottomSplitter->show();
    ASSERT_EQ(bottomSplitter->y(), 300 - 80 - 3);
    EXPECT_EQ(bottomSplitter->cursor().shape(), Qt::SplitVCursor);
    ASSERT_EQ(bottomSplitter->FindControl(), bottomPanel);
    QTest::mousePress(bottomSplitter, Qt::LeftButton, {}, QPoint(50, 1));
    // From y 1 to -29 is 30 upwards, so the panel grows from 80 to 110 while its lower edge stays
    // at 300.
    QTest::mouseMove(bottomSplitter, QPoint(50, -29));
    QTest::mouseRelease(bottomSplitter, Qt::LeftButton, {}, QPoint(50, -29));
    EXPECT_EQ(bottomPanel->height(), 110);
    EXPECT_EQ(bottomPanel->y() + bottomPanel->height(), 300);
    EXPECT_EQ(bottomSplitter->y(), 300 - 110 - 3);
}

TEST_F(SplitterGui, FeedbackLineInvertsTheParentsPixels)
{
    for (TResizeStyle style : {rsLine, rsPattern}) {
        SCOPED_TRACE(int(style));
        splitter->SetResizeStyle(style);
        const QImage before = grabImage(parent.get());
        press();
        moveBy(60);
        const QImage during = grabImage(parent.get());
        const QRect line = splitter->LineRect();
        ASSERT_EQ(line, QRect(160, 0, 3, 300));
        int mismatches = 0;
        // The step of 7 is odd, so the rows checked alternate between even and odd and meet both
        // phases of the pattern.
        for (int y = 0; y < 300; y += 7) {
            // Two pixels on either side of the line are included, to show that the inversion does
            // not spread.
            for (int x = line.x() - 2; x < line.x() + line.width() + 2; ++x) {
                const QRgb was = before.pixel(x, y) & 0xFFFFFF;
                const QRgb now = during.pixel(x, y) & 0xFFFFFF;
                // rsLine inverts the whole line, rsPattern the pixels whose x + y is even, like a
                // chessboard.
                const bool inverted = line.contains(x, y) && (style == rsLine || (x + y) % 2 == 0);
                if (now != (inverted ? (~was & 0xFFFFFF) : was))
                    ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
        releaseBy(60);
        // After the release the splitter itself stands where the line was, so the area must differ
        // from the first picture.
        EXPECT_EQ(differingPixels(grabImage(parent.get()).copy(line), before.copy(line)) > 0, true);
        // Back where it was for the next style.
        press();
        moveBy(-60);
        releaseBy(-60);
        ASSERT_EQ(panel->width(), 100);
    }
}

TEST_F(SplitterGui, GripDotsAndTransparency)
{
    splitter->resize(7, 300);
    // Lays the children out again for the splitter's new width of 7.
    AlignControls(parent.get());
    // For a width of 7 this is 2, the left column of the dots.
    const int a = 7 / 2 - 1;
    const TColor color = splitter->Color();
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        splitter->SetTransparent(transparent);
        const QImage picture = grabImage(parent.get()).copy(splitter->geometry());
        for (int i = 1; i <= 6; ++i) {
            // The dots lie around the middle of the height, 150, with their tops at 158, 154 and
            // so on up to 138. Each is a dark 2 x 2 square with white at its lower right.
            const int b = 150 + 12 - 4 * i;
            EXPECT_EQ(pixelColor(picture, a, b), ColorToRGB(DarkenColor(color, 40)));
            EXPECT_EQ(pixelColor(picture, a + 1, b), ColorToRGB(DarkenColor(color, 80)));
            EXPECT_EQ(pixelColor(picture, a, b + 1), ColorToRGB(DarkenColor(color, 60)));
            EXPECT_EQ(pixelColor(picture, a + 1, b + 1), ColorToRGB(DarkenColor(color, 110)));
            EXPECT_EQ(pixelColor(picture, a + 2, b + 1), clWhite);
            EXPECT_EQ(pixelColor(picture, a + 1, b + 2), clWhite);
            EXPECT_EQ(pixelColor(picture, a + 2, b + 2), clWhite);
        }
        // Away from the grip the parent shows through a transparent splitter.
        EXPECT_EQ(pixelColor(picture, 3, 20), transparent ? clRed : ColorToRGB(color));
    }
}

// The margins of 2 leave 396 x 296. Top and bottom take the full width even though a left child
// was created first, and the two top children follow in creation order, at y 2 and 22. Left and
// right share the height between, 288 - 27 = 261, and the client gets the width 396 - 50 - 30 =
// 316.
TEST_F(SplitterGui, AlignmentPlacesEdgesInCreationOrder)
{
    QWidget host;
    host.resize(400, 300);
    host.setContentsMargins(2, 2, 2, 2);
    struct Child {
        TAlign align;
        QSize size;
        QRect expected;
        bool hidden = false;
    } const children[] = {
        {alLeft, {50, 0}, {2, 27, 50, 261}},
        {alTop, {0, 20}, {2, 2, 396, 20}},
        {alClient, {0, 0}, {52, 27, 316, 261}},
        {alRight, {30, 0}, {368, 27, 30, 261}},
        {alBottom, {0, 10}, {2, 288, 396, 10}},
        {alTop, {0, 5}, {2, 22, 396, 5}},
        {alLeft, {70, 70}, {0, 0, 70, 70}, true},
        {alNone, {15, 15}, {9, 9, 15, 15}},
    };
    std::vector<QWidget *> widgets;
    for (const Child &c : children) {
        auto *w = new QWidget(&host);
        // The hidden child starts at (0, 0) and the others at (9, 9); the hidden and the alNone
        // child must keep their place.
        w->setGeometry(QRect(QPoint(9, 9), c.size).translated(c.hidden ? -9 : 0, c.hidden ? -9 : 0));
        w->setVisible(!c.hidden);
        SetControlAlign(w, c.align);
        widgets.push_back(w);
    }
    // Checked after the last child is added, since each new one can move those before it.
    for (size_t i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(widgets[i]->geometry(), children[i].expected) << i;
    host.show();
    host.resize(500, 300);
    // The host is 100 wider, and the client takes all of it: 316 + 100 = 416.
    EXPECT_EQ(widgets[2]->geometry(), QRect(52, 27, 416, 261));
}

TEST_F(SplitterGui, AZeroWidthNeighbourIsFoundOnePixelWider)
{
    panel->resize(0, 10);
    AlignControls(parent.get());
    ASSERT_EQ(splitter->x(), 0);
    EXPECT_EQ(splitter->FindControl(), panel);
    // A disabled neighbour is not taken, nor is there one for a splitter aligned alClient.
    panel->setEnabled(false);
    EXPECT_EQ(splitter->FindControl(), nullptr);
    splitter->SetAlign(alClient);
    EXPECT_EQ(splitter->FindControl(), nullptr);
}

TEST_F(SplitterGui, PanelSizeGripInItsCorner)
{
    panel->SetSizeGrip(true);
    const QImage picture = grabImage(panel);
    QImage expected(panel->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        // The inner block ends the canvas before the image's pixels are read.
        TCanvas canvas(&expected);
        DrawSizeGrip(canvas, panel->width(), panel->height(), clBtnShadow);
    }
    int gripPixels = 0;
    for (int y = panel->height() - 12; y < panel->height(); ++y)
        for (int x = panel->width() - 12; x < panel->width() - 1; ++x)
            if (qAlpha(expected.pixel(x, y)) > 0) {
                ++gripPixels;
                EXPECT_EQ(pixelColor(picture, x, y), ColorToRGB(clBtnShadow)) << x << "," << y;
            }
    // Makes sure the loop did compare something: an empty expected image would pass without it.
    EXPECT_EQ(gripPixels, 24);
    panel->SetSizeGrip(false);
    EXPECT_EQ(pixelColor(grabImage(panel), panel->width() - 4, panel->height() - 10), ColorToRGB(clBtnFace));
}

} // namespace
