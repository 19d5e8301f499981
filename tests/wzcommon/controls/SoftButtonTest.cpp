/*
 * Drives TwzSoftButton and TwzPopupButton with mouse and key events and compares what they show
 * with a face painted directly by PaintButton. Handlers on OnClick, OnDblClick and OnPopup count
 * or record the events, so a test can check the look, the button's state and the callbacks after
 * the same action. Covered are the paint states, glyph strips, groups of exclusive buttons,
 * accelerators, transparency and the two forms of drop-down. Most checks build on the state left
 * by the step before, so the order of the actions within a test matters.
 */
#include "wzcommon/controls/wzSoftButtons.h"

#include "tests/support/GuiTestSupport.h"

#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// What the button must show in a paint state: PaintButton with the button's
// own settings, over its parent's background.
QImage expectedFace(TwzSoftButton *b, int state, bool dropDown = false, bool dropDownPressed = false,
                    bool separate = false, int dropDownWidth = 0)
{
    // The settings are read from the button at the time of the call; the state and the drop-down
    // values are given by the caller, so a wrong state in the button shows up as differing pixels.
    // ShowFocus() fills both focus arguments, and Color() serves as highlight colour and as face
    // colour.
    const QImage face = PaintFace(b->size(), b->Font(), [&](TCanvas &canvas) {
        PaintButton(true, canvas, b->rect(), b->DisabledImageIndex(), b->ImageIndex(), b->Images(), false,
                    dropDownWidth, separate, dropDownPressed, dropDown, b->Layout() == blGlyphRight,
                    b->HilightMode(), b->NumGlyphs(), &b->Glyph(), b->Caption(), state, b->EdgeType(),
                    b->ShowFocus(), b->ShowFocus(), b->Shadowed(), b->Transparent(), b->Flat(), b->FontColor(),
                    b->Color(), b->Color());
    });
    QImage shown(b->size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(b->parentWidget()->palette().color(QPalette::Window));
    QPainter(&shown).drawImage(0, 0, face);
    return shown;
}

// Makes a strip of square images whose side is the height: 64 x 16 gives four, with hues 0, 70,
// 140 and 210. The differing hues let a picture comparison tell which image was drawn.
QImage glyphStrip(int width, int height)
{
    QImage strip(width, height, QImage::Format_RGB32);
    strip.fill(Qt::magenta);
    for (int i = 0; i * height < width; ++i) {
        // One differently coloured square per image, the corner pixel left
        // in the transparent colour.
        const QColor c = QColor::fromHsv((i * 70) % 360, 200, 160);
        for (int y = 2; y < height - 2; ++y)
            for (int x = 2; x < height - 2; ++x)
                strip.setPixel(i * height + x, y, c.rgb());
    }
    return strip;
}

// The form owns the buttons put on it. A button added before the form is shown appears with it;
// one added later needs its own show().
class SoftButtonGui : public GuiTest {
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->resize(220, 80);
        // Lets the form paint its Window colour, which expectedFace takes as the background.
        form->setAutoFillBackground(true);
    }

    TwzSoftButton *addButton(const QString &caption, QRect geometry)
    {
        auto *b = new TwzSoftButton(form.get());
        b->SetCaption(caption);
        b->setGeometry(geometry);
        return b;
    }

    void keep(const QString &name) { keepArtefact(grabImage(form.get()), QStringLiteral("softbuttons"), name); }

    std::unique_ptr<QWidget> form;
};

} // namespace

TEST_F(SoftButtonGui, PressDragAndReleaseShowTheStatesLook)
{
    TwzSoftButton *b = addButton(QStringLiteral("&Open"), QRect(10, 10, 70, 25));
    // The strip alone sets the image count, 64 / 16 = 4, which is checked below.
    b->SetGlyph(glyphStrip(64, 16)); // four images: normal, disabled, hot, pressed
    int clicks = 0;
    b->OnClick = [&](QObject *sender) {
        EXPECT_EQ(sender, b);
        ++clicks;
    };
    showActive(form.get());
    EXPECT_EQ(b->NumGlyphs(), 4);

    // The outside point is in the form's coordinates. The button ends at x 80 and y 35, and
    // mapFrom turns (120, 40) into (110, 30) of the button.
    const QPoint centre(35, 12), outside(120, 40);
    // The steps run in this order on one button, each starting from the state the last one left.
    // The clicks are the total so far, so the 1 at the release stays for the steps after it.
    struct Step {
        const char *name;
        std::function<void()> act;
        int state;
        int clicks;
    } steps[] = {
        {"normal", [] {}, wzdsNormal, 0},
        {"hot", [&] { sendEnter(b, centre); }, wzdsHot, 0},
        {"pressed", [&] { QTest::mousePress(b, Qt::LeftButton, {}, centre); }, wzdsDown, 0},
        // Dragged out the button shows its look from before the press.
        {"dragged-out", [&] { QTest::mouseMove(b, b->mapFrom(form.get(), outside)); }, wzdsHot, 0},
        {"dragged-back", [&] { QTest::mouseMove(b, centre); }, wzdsDown, 0},
        {"released", [&] { QTest::mouseRelease(b, Qt::LeftButton, {}, centre); }, wzdsHot, 1},
        {"left", [&] { sendLeave(b); }, wzdsNormal, 1},
        {"disabled", [&] { b->setEnabled(false); }, wzdsDisabled, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // Lets pending events be handled before the picture is taken.
        QApplication::processEvents();
        EXPECT_EQ(differingPixels(grabImage(b), expectedFace(b, step.state)), 0);
        EXPECT_EQ(clicks, step.clicks);
        keep(QStringLiteral("state-%1").arg(QLatin1String(step.name)));
    }
}

TEST_F(SoftButtonGui, ReleaseOutsideGivesNoClick)
{
    TwzSoftButton *b = addButton(QStringLiteral("Go"), QRect(10, 10, 50, 25));
    int clicks = 0;
    b->OnClick = [&](QObject *) { ++clicks; };
    showActive(form.get());
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 12));
    QTest::mouseMove(b, QPoint(80, 12));
    // At x 80 the mouse is outside the 50 wide button. The press was made without an enter event,
    // so the button must end up neither down nor hot.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(80, 12));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->State(), bsUp);
    EXPECT_FALSE(b->Hot());
    EXPECT_EQ(differingPixels(grabImage(b), expectedFace(b, wzdsNormal)), 0);

    // The bottom edge still counts as inside the button.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 12));
    // The button is 25 high, so its rows are 0 to 24 and y 25 is one past the last; the release
    // there still clicks.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(20, 25));
    EXPECT_EQ(clicks, 1);
}

TEST_F(SoftButtonGui, GlyphStripSetsTheImageCount)
{
    TwzSoftButton *b = addButton(QString(), QRect(40, 40, 25, 25));
    // Starts from a count that the first strip has to change.
    b->SetNumGlyphs(3);
    // The rows run on one button, so the third depends on the second: 96 / 16 = 6 is more than
    // five and gives 1, and 40 / 16 leaves a rest and keeps that 1.
    const struct {
        int width, height, expected;
    } cases[] = {
        {80, 16, 5},  // five squares
        {96, 16, 1},  // six squares are no strip
        {40, 16, 1},  // not a whole multiple: the count stays
        {32, 16, 2},
        {48, 16, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        b->SetGlyph(glyphStrip(c.width, c.height));
        EXPECT_EQ(b->NumGlyphs(), c.expected);
    }
    // The count is held within 1 to 5: 0 and -4 become 1, and 9 becomes 5.
    const struct {
        int set, expected;
    } counts[] = {{0, 1}, {-4, 1}, {5, 5}, {9, 5}, {2, 2}};
    for (const auto &c : counts) {
        b->SetNumGlyphs(c.set);
        EXPECT_EQ(b->NumGlyphs(), c.expected) << c.set;
    }
    // -1 is the lowest margin; anything below, here -2, ends there.
    b->SetMargin(-2);
    EXPECT_EQ(b->Margin(), -1);
    b->SetMargin(3);
    EXPECT_EQ(b->Margin(), 3);

    // Spacing is kept but moves nothing.
    b->SetCaption(QStringLiteral("A"));
    // The caption is set before the first picture, so the spacing is the one thing that changes
    // between the two.
    showActive(form.get());
    const QImage before = grabImage(b);
    b->SetSpacing(12);
    EXPECT_EQ(b->Spacing(), 12);
    EXPECT_EQ(differingPixels(grabImage(b), before), 0);
}

TEST_F(SoftButtonGui, GroupKeepsOneButtonDown)
{
    TwzSoftButton *b1 = addButton(QStringLiteral("1"), QRect(40, 40, 25, 25));
    TwzSoftButton *b2 = addButton(QStringLiteral("2"), QRect(70, 40, 25, 25));
    TwzSoftButton *loose = addButton(QStringLiteral("3"), QRect(100, 40, 25, 25));
    // Buttons on the same parent with the same index exclude each other; the third button keeps
    // its default index and stays outside.
    b1->SetGroupIndex(5);
    b2->SetGroupIndex(5);
    showActive(form.get());

    // A button outside any group cannot go down.
    loose->SetDown(true);
    EXPECT_FALSE(loose->Down());

    b1->SetDown(true);
    EXPECT_TRUE(b1->Down());
    // The click puts the second button down and must release the first, in its state as well as in
    // its picture.
    QTest::mouseClick(b2, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_TRUE(b2->Down());
    EXPECT_FALSE(b1->Down());
    EXPECT_EQ(b1->State(), bsUp);
    EXPECT_EQ(differingPixels(grabImage(b1), expectedFace(b1, wzdsNormal)), 0);
    EXPECT_EQ(differingPixels(grabImage(b2), expectedFace(b2, wzdsDown)), 0);
    keep(QStringLiteral("group-second-down"));

    // Without AllowAllUp the down button stays down when clicked.
    QTest::mouseClick(b2, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_TRUE(b2->Down());
    EXPECT_EQ(b2->State(), bsExclusive);

    // AllowAllUp is shared by the group and lets the down button go up.
    b1->SetAllowAllUp(true);
    // Set on the first button, read from the second.
    EXPECT_TRUE(b2->AllowAllUp());
    QTest::mouseClick(b2, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_FALSE(b2->Down());
    EXPECT_FALSE(b1->Down());
}

// A negative index lets a button stay down but ties it to no other. With index 5, as in the test
// above, the second SetDown would have released the first.
TEST_F(SoftButtonGui, NegativeGroupNeverMatches)
{
    TwzSoftButton *b1 = addButton(QStringLiteral("1"), QRect(40, 40, 25, 25));
    TwzSoftButton *b2 = addButton(QStringLiteral("2"), QRect(70, 40, 25, 25));
    b1->SetGroupIndex(-1);
    b2->SetGroupIndex(-1);
    b1->SetDown(true);
    b2->SetDown(true);
    EXPECT_TRUE(b1->Down());
    EXPECT_TRUE(b2->Down());
}

TEST_F(SoftButtonGui, DoubleClickOnADownButton)
{
    TwzSoftButton *b = addButton(QStringLiteral("x"), QRect(40, 40, 25, 25));
    int clicks = 0, doubles = 0;
    b->OnClick = [&](QObject *) { ++clicks; };
    b->OnDblClick = [&](QObject *) { ++doubles; };

    showActive(form.get());
    doubleClick(b, QPoint(10, 10));
    EXPECT_EQ(doubles, 0) << "a button that is not down raises no double click";
    EXPECT_EQ(clicks, 2) << "each press and release clicks";

    b->SetGroupIndex(1);
    // Only a button in a group can be down, so the group index has to be set first.
    b->SetDown(true);
    // The count starts again, so that the two clicks below belong to the second double click
    // alone.
    clicks = 0;
    doubleClick(b, QPoint(10, 10));
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(clicks, 2);
    // Neither of the two clicks releases it, as the group does not have AllowAllUp set.
    EXPECT_TRUE(b->Down());
}

TEST_F(SoftButtonGui, AcceleratorClicksTheButton)
{
    TwzSoftButton *b = addButton(QStringLiteral("&Save"), QRect(40, 40, 60, 25));
    int clicks = 0;
    b->OnClick = [&](QObject *) { ++clicks; };
    showActive(form.get());
    // The key goes to the form, so the button must react through the accelerator in its caption
    // and not through the focus.
    QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
    b->setEnabled(false);
    QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
    // The disabled button ignores the key, so the count stays at 1.
    EXPECT_EQ(clicks, 1);
}

TEST_F(SoftButtonGui, TransparentButtonShowsItsParent)
{
    TwzSoftButton *b = addButton(QStringLiteral("T"), QRect(10, 10, 40, 25));
    b->SetTransparent(true);
    b->SetFlat(true);
    QPalette palette = form->palette();
    // Gives the form a colour of its own, so that a pixel showing the parent can be told from one
    // painted by the button.
    palette.setColor(QPalette::Window, QColor(10, 120, 30));
    form->setPalette(palette);
    showActive(form.get());
    const QImage shot = grabImage(form.get());
    keep(QStringLiteral("transparent-normal"));
    // The points are in the form's coordinates, so (12, 12) is pixel (2, 2) of the button at (10,
    // 10). Likewise (30, 10) below is on its top row and (10, 10) is its corner.
    EXPECT_EQ(shot.pixel(12, 12), qRgb(10, 120, 30)) << "no face in the normal state";
    sendEnter(b, QPoint(5, 5));
    const QImage hot = grabImage(form.get());
    keep(QStringLiteral("transparent-hot"));
    EXPECT_EQ(hot.pixel(30, 10), rgbOf(DarkenColor(clHighlight, 45))) << "the hot look has an outline";
    EXPECT_EQ(hot.pixel(30, 20), qRgb(10, 120, 30)) << "but no face";
    EXPECT_EQ(hot.pixel(10, 10), qRgb(10, 120, 30)) << "a rounded corner shows the parent";
}

TEST_F(SoftButtonGui, SeparateDropDownPartOpensOnRelease)
{
    // The menu outlives the buttons of both rounds, each of which only points to it.
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("One"));
    for (int width : {25, 40}) {
        SCOPED_TRACE(width);
        auto *b = new TwzPopupButton(form.get());
        b->setGeometry(10, 10, width, 25);
        b->SetSeparateDropDown(true);
        b->SetDropDownComponent(menu.get());
        // In the second round the form is already visible, and a child added then stays hidden
        // without this.
        b->show();
        // The widths lie on both sides of the limit of 32: 25 gives a part of 13, and 40 one of
        // 14.
        const int part = width < 32 ? 13 : 14;
        EXPECT_EQ(b->DropDownWidth(), part);
        int clicks = 0, popups = 0;
        b->OnClick = [&](QObject *) { ++clicks; };
        // The handler leaves its flag alone, so the menu still opens.
        b->OnPopup = [&](QObject *, bool &) { ++popups; };
        showActive(form.get());

        // Exactly at width minus the part the press belongs to the main part.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(width - part, 12));
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(popups, 0);

        // The first pixel of the drop-down part: with width 25 and part 13, x 12 still clicks and
        // x 13 drops down.
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(width - part + 1, 12));
        EXPECT_EQ(b->State(), bsDropDown);
        // The mouse is still over the button since the click before.
        EXPECT_TRUE(b->Hot());
        EXPECT_EQ(differingPixels(grabImage(b), expectedFace(b, wzdsHot, true, true, true, part)), 0);
        keep(QStringLiteral("dropdown-pressed-%1").arg(width));
        EXPECT_EQ(popups, 0) << "nothing before the release";
        // The drop-down opens on the release and raises no click, so the click count stays at the
        // 1 from before.
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(width - 2, 12));
        EXPECT_EQ(popups, 1);
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(menu->isVisible());
        menu->hide();

        // Released outside the part: no drop-down.
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(width - 2, 12));
        QTest::mouseMove(b, QPoint(2, 12));
        EXPECT_EQ(b->State(), bsUp);
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(2, 12));
        EXPECT_EQ(popups, 1);
        EXPECT_EQ(clicks, 1);
        // Removes the button before the next round puts a new one in the same place.
        delete b;
    }
}

TEST_F(SoftButtonGui, HandledPopupShowsNothingAndWholeButtonClicksThenDropsDown)
{
    auto *panel = new QWidget(form.get());
    panel->resize(40, 20);
    panel->hide();
    auto *b = new TwzPopupButton(form.get());
    b->setGeometry(10, 10, 60, 25);
    b->SetCaption(QStringLiteral("Pick"));
    // A plain widget can be the drop-down as well as a menu; this one is a child of the form, so
    // its position is in the form's coordinates.
    b->SetDropDownComponent(panel);
    QStringList order;
    bool handle = true;
    b->OnClick = [&](QObject *) { order << QStringLiteral("click"); };
    // The lambda reads the local flag by reference, so changing it later turns the same handler
    // from refusing the panel to letting it open.
    b->OnPopup = [&](QObject *, bool &handled) {
        order << QStringLiteral("popup");
        handled = handle;
    };
    showActive(form.get());
    // There is a drop-down but no separate part; the width is 14, as the button is 60 wide.
    EXPECT_EQ(differingPixels(grabImage(b), expectedFace(b, wzdsNormal, true, false, false, 14)), 0);

    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(55, 12));
    // The click handler runs before the popup handler, and the handled popup leaves the panel
    // hidden.
    EXPECT_EQ(order, (QStringList{QStringLiteral("click"), QStringLiteral("popup")}));
    EXPECT_FALSE(panel->isVisible());

    handle = false;
    // Without a separate part a click near the left edge opens the panel just as one at the right
    // does.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 12));
    EXPECT_TRUE(panel->isVisible());
    // The button starts at y 10 and is 25 high, which gives 35.
    EXPECT_EQ(panel->pos(), QPoint(10, 35)) << "the panel opens below the button";
    keep(QStringLiteral("popup-panel-open"));
}
