/*
 * Gives widget tests a fixed look, plays user input into widgets and compares the pictures they
 * draw. The look is set on the application, so a QApplication must exist first. Input goes to the
 * widgets as events at computed points; helpers that open a menu or list wait for it to show
 * before clicking in it, and the drop-down ones then hand activation back through showActive. A
 * failed ASSERT leaves only the helper it stands in, so a caller that must stop as well has to
 * check for the failure itself.
 */
#include "tests/support/GuiTestSupport.h"

#include "platform/graphics/Font.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWidget>

namespace tabulix::test {

namespace {

QColor qcolorOf(TColor color)
{
    return QColor::fromRgb(rgbOf(color));
}

QPalette fixedPalette()
{
    QPalette palette;
    // Colours are listed by role so that no listed role depends on the desktop's theme. System
    // colours such as clBtnFace are turned into plain channel values by rgbOf, through ColorToRGB.
    const struct {
        QPalette::ColorRole role;
        TColor color;
    } roles[] = {
        {QPalette::Window, clBtnFace},
        {QPalette::WindowText, clWindowText},
        {QPalette::Base, clWindow},
        {QPalette::AlternateBase, clBtnFace},
        {QPalette::Text, clWindowText},
        {QPalette::Button, clBtnFace},
        {QPalette::ButtonText, clBtnText},
        {QPalette::BrightText, clWhite},
        {QPalette::Light, clBtnHighlight},
        {QPalette::Midlight, cl3DLight},
        {QPalette::Mid, clBtnShadow},
        {QPalette::Dark, clBtnShadow},
        {QPalette::Shadow, cl3DDkShadow},
        {QPalette::Highlight, clHighlight},
        {QPalette::HighlightedText, clHighlightText},
        {QPalette::ToolTipBase, clInfoBk},
        {QPalette::ToolTipText, clInfoText},
        {QPalette::PlaceholderText, clGrayText},
        {QPalette::Link, clHotLight},
    };
    for (const auto &entry : roles)
        palette.setColor(entry.role, qcolorOf(entry.color));
    // Must come after the loop: setColor without a group writes the role for all groups and would
    // overwrite the grey of the disabled one.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, qcolorOf(clGrayText));
    return palette;
}

} // namespace

void pinGuiLook()
{
    // The substitutes are pinned before the font is requested by name below.
    pinFontSubstitutes();
    // A style already in place is kept, so a repeated call does not replace it. QApplication takes
    // ownership of a style handed to it.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(fixedPalette());
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    QApplication::setFont(font);
}

QImage grabImage(QWidget *widget)
{
    // On a scaled screen the grabbed image has more pixels than the widget has units, so widget
    // positions need scaling before they are used on it.
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString keepArtefact(const QImage &image, const QString &group, const QString &name)
{
    // The environment variable chooses the root folder; unset or empty, the pictures go beside the
    // test program. The same group and name overwrite the earlier picture.
    QString root = qEnvironmentVariable("TABULIX_TEST_ARTEFACTS");
    if (root.isEmpty())
        root = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
    const QString dir = root + QLatin1Char('/') + group;
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

TColor pixelColor(const QImage &image, int x, int y)
{
    // The point must lie inside the image. Alpha is dropped, so a half-transparent pixel reports
    // only its colour channels.
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

QRgb rgbOf(TColor color)
{
    const TColor v = ColorToRGB(color);
    return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

void sendEnter(QWidget *widget, QPoint pos)
{
    const QPointF local(pos);
    // The event wants the point in widget, window and screen coordinates. The window one is
    // reached by way of the screen, which also works for a deeply nested child. The real pointer
    // does not move.
    QEnterEvent event(local, QPointF(widget->window()->mapFromGlobal(widget->mapToGlobal(pos))),
                      QPointF(widget->mapToGlobal(pos)));
    QCoreApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

void doubleClick(QWidget *widget, QPoint pos, Qt::MouseButton button)
{
    // A complete first click comes before the double-click, so a widget that reacts to the single
    // click, by selecting a row for instance, has done so by then.
    QTest::mouseClick(widget, button, {}, pos);
    QTest::mousePress(widget, button, {}, pos);
    QTest::mouseDClick(widget, button, {}, pos);
    QTest::mouseRelease(widget, button, {}, pos);
}

void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // A window manager on a busy machine can take seconds to map a window;
    // the wait ends as soon as it shows.
    constexpr int kWindowWaitMs = 30000;
    // Each wait has its own limit of 30 seconds. EXPECT lets the second wait run even when the
    // first has failed.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, kWindowWaitMs));
}

void clickMenuItem(QMainWindow &window, QAction *command)
{
    QMenuBar *bar = window.menuBar();
    for (QAction *top : bar->actions()) {
        QMenu *menu = top->menu();
        if (!menu)
            continue;
        // The item stands in the menu itself or in one of its submenus.
        QAction *opener = nullptr;
        // The opener stays null when the command stands directly in this menu. Otherwise it
        // becomes the item whose submenu holds the command. The search goes one submenu deep; a
        // command further down ends in the failure at the bottom.
        if (!menu->actions().contains(command)) {
            for (QAction *item : menu->actions())
                if (item->menu() && item->menu()->actions().contains(command))
                    opener = item;
            if (!opener)
                continue;
        }
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << "the menu opens";
        if (opener) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(opener).center());
            // From here on the menu is the submenu, so the wait and the last click both apply to
            // the one that holds the command.
            menu = opener->menu();
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << "the submenu opens";
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
        return;
    }
    FAIL() << "no menu holds " << command->text().toStdString();
}

void clickButton(QWidget *button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is in sight";
    // A disabled button would swallow the click without effect; the check reports that here
    // instead of in a later, less clear failure.
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is enabled";
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void clickIndicator(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is in sight";
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is enabled";
    // Clicks near the left edge at half height, where the indicator is drawn in a left-to-right
    // layout. The centre of a wide check box can lie beyond its label and miss. With a height of
    // 20 the point is (6, 10).
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void chooseFromDropDown(QWidget *button, QMenu *menu, QAction *item)
{
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    // Aims 4 pixels in from the right edge, at the arrow part, because the rest of a split button
    // would trigger its default action. A button 40 wide and 22 high is clicked at (36, 11).
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << "the button opens its menu";
    ASSERT_TRUE(menu->actions().contains(item)) << item->text().toStdString();
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); })) << "the menu closes on the click";
    // A window system gives the activation back to the window once its
    // menu has closed; the offscreen platform leaves it with the menu.
    QCoreApplication::processEvents();
    if (!QApplication::activeWindow() || QApplication::activeWindow() == menu)
        showActive(button->window());
}

void chooseFromList(QComboBox *box, int index)
{
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible()) << box->objectName().toStdString() << " is in sight";
    ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString() << " is enabled";
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    // The style is asked where the arrow is, since clicking the text of an editable box places the
    // cursor instead of opening the list. The box's centre serves when the style gives no arrow
    // area.
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QAbstractItemView *list = box->view();
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.isValid() ? arrow.center() : box->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); })) << "the list opens";
    // The list takes no click in the double-click time after it opened.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, box->count()) << "the list holds the row";
    // The row is looked up with the box's own column and root, so a model with several columns or
    // a nested root gives the right cell.
    const QModelIndex row = box->model()->index(index, box->modelColumn(), box->rootModelIndex());
    // A row out of view has a rectangle outside the viewport, and a click there would miss it.
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); })) << "the list closes on the click";
    QCoreApplication::processEvents();
    if (!QApplication::activeWindow() || QApplication::activeWindow() == list->window())
        showActive(box->window());
}

void typeInto(QComboBox *box, const QString &text)
{
    // A box that is not editable has no line edit, and the calls below would go through a null
    // pointer.
    ASSERT_TRUE(box->isEditable()) << box->objectName().toStdString();
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    // Deleting first means an empty text leaves the box empty, although no key is typed for it.
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(box->lineEdit(), text);
}

void rightClick(QWidget *widget, QPoint pos)
{
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString() << " is in sight";
    QTest::mousePress(widget, Qt::RightButton, {}, pos);
    QTest::mouseRelease(widget, Qt::RightButton, {}, pos);
    // Mouse events sent by QTest straight to a widget bring no context menu event with them, so it
    // is sent by hand. sendEvent returns only once it is handled, so a handler that runs its menu
    // with exec holds up this call until the menu closes.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &menu);
}

int countPixels(const QImage &image, const QRect &rect, QRgb colour)
{
    // The area is clipped to the image, so no pixel outside it is read, and an area entirely
    // outside counts 0. The mask leaves out alpha and compares colour alone.
    const QRect area = rect & image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    return count;
}

int differingPixels(const QImage &a, const QImage &b)
{
    // Images of different size give -1, so a caller has to compare with 0 exactly, not test for a
    // small number. Unlike in countPixels, a difference in alpha counts here.
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                ++count;
    return count;
}

} // namespace tabulix::test
