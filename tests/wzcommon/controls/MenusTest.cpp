/*
 * Checks how menu items are painted, mostly by drawing single items into an image and counting
 * pixels of known colours. The fixture offers an own popup, a plain menu and a menu bar, because
 * the same drawing routine treats an action differently by the menu it belongs to and by its state
 * flags. The last test opens real menus instead and follows how the drawing style is put on a
 * popup for as long as it is shown and taken off afterwards.
 */
#include "wzcommon/controls/wzMenus.h"

#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Compared through the mask 0xFFFFFF where single pixels are read, so that alpha plays no part.
constexpr QRgb kSelected = qRgb(192, 220, 255);
constexpr QRgb kOpenBar = qRgb(207, 235, 255);
constexpr QRgb kBadge = qRgb(192, 220, 192);

class MenuItemGui : public GuiTest {
protected:
    void SetUp() override
    {
        popup = std::make_unique<TwzPopupMenu>();
        plain = std::make_unique<QMenu>();
        bar = std::make_unique<QMenuBar>();
    }

    // One item drawn 200 x 22 on a transparent image, as the style draws it.
    QImage draw(QAction *action, QWidget *menu, TOwnerDrawState state, const QString &name, int width = 200)
    {
        QImage image(width, 22, QImage::Format_ARGB32_Premultiplied);
        // Whatever the drawing leaves untouched keeps alpha 0. The separator and title tests use
        // this to prove that no background was painted.
        image.fill(Qt::transparent);
        {
            // The inner scope ends the canvas before the image is saved and returned, so painting
            // is finished by then.
            TCanvas canvas(&image);
            canvas.Font = FontFromQFont(QApplication::font(), clMenuText);
            TwzMenuActions::AdvancedDrawItem(action, menu, canvas, QRect(0, 0, width, 22), state);
        }
        keepArtefact(image, QStringLiteral("menus"), name);
        return image;
    }

    static int count(const QImage &image, QRgb colour, QRect rect = QRect(0, 0, 200, 22))
    {
        return countPixels(image, rect, colour);
    }

    std::unique_ptr<TwzPopupMenu> popup;
    std::unique_ptr<QMenu> plain;
    std::unique_ptr<QMenuBar> bar;
};

TEST_F(MenuItemGui, SelectedItemsAreFilledAndFramed)
{
    // TColor holds blue in the high byte, so 0x00FFDCC0 is red 192, green 220, blue 255: the same
    // colour as kSelected. The frame is that fill darkened.
    const QRgb frame = rgbOf(DarkenColor(TColor(0x00FFDCC0), 32));
    popup->SetSelectedFrameType(msftDotted);
    TwzMenuItem item(QStringLiteral("Open"), popup.get());
    popup->addAction(&item);

    const QImage dotted = draw(&item, popup.get(), odSelected, QStringLiteral("selected-dotted"));
    EXPECT_EQ(dotted.pixel(100, 11) & 0xFFFFFF, kSelected & 0xFFFFFF);
    const int framed = count(dotted, frame, QRect(0, 0, 200, 1));
    // A dotted line colours only part of the 200 pixels in the row, while a solid one must fill
    // them all. The two bounds tell them apart.
    EXPECT_GT(framed, 50);
    EXPECT_LT(framed, 200);
    EXPECT_GT(count(dotted, frame, QRect(0, 21, 200, 1)), 50);

    // A plain menu: default colours, solid frame.
    QAction other(QStringLiteral("Save"), plain.get());
    plain->addAction(&other);
    const QImage solid = draw(&other, plain.get(), odSelected, QStringLiteral("selected-plain"));
    EXPECT_EQ(count(solid, frame, QRect(0, 0, 200, 1)), 200);
    EXPECT_EQ(count(solid, frame, QRect(199, 0, 1, 22)), 22);
    EXPECT_EQ(solid.pixel(100, 11) & 0xFFFFFF, kSelected & 0xFFFFFF);

    // Not selected: the menu colour and no frame.
    const QImage idle = draw(&other, plain.get(), {}, QStringLiteral("idle"));
    EXPECT_EQ(pixelColor(idle, 100, 1), ColorToRGB(clMenu));
    EXPECT_EQ(count(idle, frame), 0);
}

TEST_F(MenuItemGui, BarItemsHotAndOpen)
{
    const QRgb frame = rgbOf(DarkenColor(TColor(0x00FFDCC0), 32));
    QAction *file = bar->addAction(QStringLiteral("File"));
    const QImage hot = draw(file, bar.get(), odHotLight, QStringLiteral("bar-hot"));
    // A hot bar item takes the fill of a selected menu item, whereas an open one has its own
    // lighter fill; the frame is the same for both.
    EXPECT_EQ(hot.pixel(5, 11) & 0xFFFFFF, kSelected & 0xFFFFFF);
    EXPECT_EQ(count(hot, frame, QRect(0, 0, 200, 1)), 200);
    const QImage open = draw(file, bar.get(), odSelected, QStringLiteral("bar-open"));
    EXPECT_EQ(open.pixel(5, 11) & 0xFFFFFF, kOpenBar & 0xFFFFFF);
    EXPECT_EQ(count(open, frame, QRect(0, 0, 200, 1)), 200);

    // The caption stands centred: as much ink left as right of the middle,
    // and none in the glyph column a menu item has.
    const QImage idle = draw(file, bar.get(), {}, QStringLiteral("bar-idle"));
    const QRgb ink = rgbOf(clMenuText);
    const int leftInk = count(idle, ink, QRect(0, 0, 100, 22));
    const int rightInk = count(idle, ink, QRect(100, 0, 100, 22));
    EXPECT_GT(leftInk + rightInk, 10);
    // Exact symmetry cannot be expected of letters, so the halves may differ by less than half of
    // the total: 30 and 20 pass (10 < 25), 40 and 10 do not (30 > 25).
    EXPECT_LT(std::abs(leftInk - rightInk), (leftInk + rightInk) / 2);
    EXPECT_EQ(count(idle, ink, QRect(0, 0, 22, 22)), 0);
}

TEST_F(MenuItemGui, SeparatorSwatchAndTitle)
{
    QAction *sep = popup->addSeparator();
    // Drawn as selected on purpose: a separator must still show only its two lines, in rows 11 and
    // 12 from column 22 on, with nothing filled around them.
    const QImage line = draw(sep, popup.get(), odSelected, QStringLiteral("separator"));
    EXPECT_EQ(pixelColor(line, 22, 11), ColorToRGB(clBtnShadow));
    EXPECT_EQ(pixelColor(line, 199, 12), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(qAlpha(line.pixel(21, 11)), 0);
    EXPECT_EQ(qAlpha(line.pixel(100, 3)), 0);

    TwzMenuItem swatch(QString(), popup.get());
    swatch.SetBgColor(clRed);
    const QImage colour = draw(&swatch, popup.get(), {}, QStringLiteral("swatch"));
    EXPECT_EQ(pixelColor(colour, 30, 11), clRed);
    // The pairs of points bracket the swatch: x = 196 is inside and 198 outside, y = 17 inside and
    // 19 outside, and column 21 still has the menu colour.
    EXPECT_EQ(pixelColor(colour, 196, 17), clRed);
    EXPECT_NE(pixelColor(colour, 198, 11), clRed);
    EXPECT_NE(pixelColor(colour, 100, 19), clRed);
    EXPECT_EQ(pixelColor(colour, 21, 11), ColorToRGB(clMenu));

    TwzMenuItem title(QStringLiteral("Fields"), popup.get());
    title.SetTitleItem(true);
    // A title ignores the selection: no fill behind it and no frame, only the maroon caption.
    const QImage t = draw(&title, popup.get(), odSelected, QStringLiteral("title"));
    EXPECT_EQ(qAlpha(t.pixel(100, 1)), 0);
    EXPECT_GT(count(t, rgbOf(clMaroon)), 10);
    EXPECT_EQ(count(t, rgbOf(DarkenColor(TColor(0x00FFDCC0), 32))), 0);
    // Centred over the whole item, the glyph column included.
    EXPECT_GT(count(t, rgbOf(clMaroon), QRect(0, 0, 100, 22)), 0);
    EXPECT_GT(count(t, rgbOf(clMaroon), QRect(100, 0, 100, 22)), 0);
}

TEST_F(MenuItemGui, DisabledCaptions)
{
    const QRgb light = rgbOf(clBtnHighlight);
    const QRgb shadow = rgbOf(clBtnShadow);
    TwzMenuItem item(QStringLiteral("Delete"), popup.get());
    item.setEnabled(false);
    const QImage embossed = draw(&item, popup.get(), odDisabled, QStringLiteral("disabled"));
    // A disabled caption is embossed from a light and a shadow colour. On a selected item the
    // light part is dropped and only the shadow colour remains.
    EXPECT_GT(count(embossed, light), 5);
    EXPECT_GT(count(embossed, shadow), 5);
    const QImage selected = draw(&item, popup.get(), odDisabled | odSelected, QStringLiteral("disabled-selected"));
    EXPECT_EQ(count(selected, light), 0);
    EXPECT_GT(count(selected, shadow), 5);

    TwzMenuItem title(QStringLiteral("Fields"), popup.get());
    title.SetTitleItem(true);
    title.setEnabled(false);
    const QImage t = draw(&title, popup.get(), odDisabled, QStringLiteral("disabled-title"));
    // For a title the maroon colour wins over the disabled look, so no embossing may appear.
    EXPECT_GT(count(t, rgbOf(clMaroon)), 10);
    EXPECT_EQ(count(t, light), 0);
}

TEST_F(MenuItemGui, GlyphColumn)
{
    TImageList images(16, 16);
    QImage green(16, 16, QImage::Format_ARGB32);
    green.fill(qRgb(0, 160, 0));
    images.Add(green);
    popup->SetImages(&images);
    // The glyph box is 16 high in an item of 22, hence its top at (22 - 16) / 2 = 3. An opaque
    // image fills it with 16 * 16 = 256 pixels.
    const QRect box(1, 3, 16, 16);

    TwzMenuItem pictured(QStringLiteral("Picture"), popup.get());
    pictured.SetImageIndex(0);
    EXPECT_EQ(count(draw(&pictured, popup.get(), {}, QStringLiteral("image")), qRgb(0, 160, 0), box), 256);

    // A checked radio item shows the radio mark instead of its image.
    QActionGroup group(popup.get());
    pictured.setCheckable(true);
    // An action group is exclusive by default, which is what turns the checked item into a radio
    // item.
    pictured.setActionGroup(&group);
    pictured.setChecked(true);
    const QImage radio = draw(&pictured, popup.get(), odChecked, QStringLiteral("radio"));
    EXPECT_EQ(count(radio, qRgb(0, 160, 0), box), 0);
    const QImage mark = WithTransparentColor(LoadResourceBitmap(QStringLiteral("MN_RADIO")), qRgb(255, 0, 255));
    ASSERT_FALSE(mark.isNull());
    // Pixel (7, 7) of the mark lands at (8, 10), because the glyph box starts at (1, 3).
    EXPECT_EQ(pixelColor(radio, 1 + 7, 3 + 7), mark.pixel(7, 7) & 0xFFFFFF);
    EXPECT_GT(count(radio, qRgb(0, 0, 0), box), 10);

    // Two frames: normal and disabled.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(qRgb(0, 160, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            strip.setPixel(x, y, qRgb(0, 0, 200));
    // One corner pixel in each frame is magenta, so a frame has 255 pixels of its own colour
    // instead of 256.
    strip.setPixel(0, 15, qRgb(255, 0, 255));
    strip.setPixel(16, 15, qRgb(255, 0, 255));
    TwzMenuItem bitmap(QStringLiteral("Bitmap"), popup.get());
    bitmap.SetBitmap(strip);
    EXPECT_EQ(count(draw(&bitmap, popup.get(), {}, QStringLiteral("bitmap")), qRgb(0, 160, 0), box), 255);
    bitmap.setEnabled(false);
    const QImage disabled = draw(&bitmap, popup.get(), odDisabled, QStringLiteral("bitmap-disabled"));
    // The disabled item must take the right half of the strip, and no green from the left half may
    // remain.
    EXPECT_EQ(count(disabled, qRgb(0, 0, 200), box), 255);
    EXPECT_EQ(count(disabled, qRgb(0, 160, 0), box), 0);
}

TEST_F(MenuItemGui, ShortcutBadgeDefaultAndLongCaptions)
{
    TwzMenuItem save(QStringLiteral("Save"), popup.get());
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    const QImage image = draw(&save, popup.get(), {}, QStringLiteral("shortcut"));
    // The badge ends 6 pixels after the text, which ends 22 before the edge.
    EXPECT_EQ(image.pixel(181, 11) & 0xFFFFFF, kBadge & 0xFFFFFF);
    EXPECT_NE(image.pixel(185, 11) & 0xFFFFFF, kBadge & 0xFFFFFF);
    EXPECT_GT(count(image, kBadge), 100);

    save.SetDefault(true);
    const QImage bold = draw(&save, popup.get(), {}, QStringLiteral("default"));
    const QRgb ink = rgbOf(clMenuText);
    // Bold strokes leave more ink. Only columns 22 to 121 are counted, which keeps the shortcut
    // text out of the comparison.
    EXPECT_GT(count(bold, ink, QRect(22, 0, 100, 22)), count(image, ink, QRect(22, 0, 100, 22)));

    // A caption of 131 characters is drawn as its first 127 and three dots, 130 in all. One of
    // exactly 130 stays whole, so it must differ from the shortened picture.
    TwzMenuItem longItem(QString(131, u'x'), popup.get());
    TwzMenuItem cut(QString(127, u'x') + QStringLiteral("..."), popup.get());
    // The captions differ only at their ends, so the image has to be far wider than the usual 200
    // pixels for that part to be drawn.
    const int wide = 1400;
    EXPECT_EQ(differingPixels(draw(&longItem, popup.get(), {}, QStringLiteral("long"), wide),
                              draw(&cut, popup.get(), {}, QStringLiteral("cut"), wide)),
              0);
    TwzMenuItem exact(QString(130, u'x'), popup.get());
    EXPECT_GT(differingPixels(draw(&exact, popup.get(), {}, QStringLiteral("exact"), wide),
                              draw(&cut, popup.get(), {}, QStringLiteral("cut"), wide)),
              0);
}

TEST_F(MenuItemGui, PopupStylesItsOwnItemsOnlyAndRestoresItsStyle)
{
    QStyle *before = popup->style();
    auto *sub = new TwzMenuItem(QStringLiteral("More"), popup.get());
    sub->Add(new TwzMenuItem(QStringLiteral("Inner"), sub));
    popup->addAction(sub);
    popup->addAction(QStringLiteral("Plain"));
    QStyle *during = nullptr;
    QStyle *subDuring = nullptr;
    QImage shown;
    // Set up before Popup, which returns only after the menu has closed. The styles and the
    // picture must be taken in this callback, while the menu is open.
    QTimer::singleShot(50, [&] {
        during = popup->style();
        subDuring = sub->menu()->style();
        popup->setActiveAction(popup->actions().value(1));
        shown = grabImage(popup.get());
        popup->close();
    });
    popup->Popup(100, 100);
    EXPECT_EQ(during, MenuStyle());
    // The submenu is a separate menu and does not take over the style of the popup that contains
    // it.
    EXPECT_NE(subDuring, MenuStyle());
    EXPECT_EQ(popup->style(), before);
    keepArtefact(shown, QStringLiteral("menus"), QStringLiteral("popup"));
    EXPECT_GT(countPixels(shown, shown.rect(), kSelected), 100);

    // A plain menu given the style: default colours.
    plain->addAction(QStringLiteral("One"));
    plain->addAction(QStringLiteral("Two"));
    plain->setStyle(MenuStyle());
    // Unlike Popup above, this call returns at once, so the menu can be activated, grabbed and
    // closed in plain sequence without a timer.
    plain->popup(QPoint(50, 50));
    plain->setActiveAction(plain->actions().value(0));
    const QImage plainShown = grabImage(plain.get());
    plain->close();
    EXPECT_GT(countPixels(plainShown, plainShown.rect(), kSelected), 100);
}

} // namespace
