#pragma once

// Helpers for tests that drive widgets: one look on every machine (Fusion
// style, a palette made of the fixed system colours, the pinned application
// font), pictures of widgets kept for a person to look at, pixel probes, and
// the enter and leave events that the offscreen platform does not send on its
// own.

#include "platform/graphics/Colors.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>

class QAbstractButton;
class QAction;
class QComboBox;
class QMainWindow;
class QMenu;
class QWidget;

namespace tabulix::test {

// Sets the Fusion style, the fixed palette and the application font
// ("Tahoma" 8 pt, drawn with the pinned substitute). Safe to call often.
void pinGuiLook();

// Base of GUI test suites: the look is pinned before the first test.
class GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pinGuiLook(); }
};

// The widget as it paints itself, in ARGB32 premultiplied form.
QImage grabImage(QWidget *widget);

// Saves a picture below the test program's folder as
// artefacts/<group>/<name>.png (or below $TABULIX_TEST_ARTEFACTS) and returns
// its path.
QString keepArtefact(const QImage &image, const QString &group, const QString &name);

// The colour of one pixel, as a colour value without alpha.
TColor pixelColor(const QImage &image, int x, int y);
// The RGB value a colour (system colours included) is drawn with.
QRgb rgbOf(TColor color);

// Sends the widget an enter event at a point of its own, or a leave event.
void sendEnter(QWidget *widget, QPoint pos);
void sendLeave(QWidget *widget);

// A double click as a window system delivers it: press, release, press,
// double click, release.
void doubleClick(QWidget *widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton);

// Types into an editable list box over what it holds, as the user does.
void typeInto(QComboBox *box, const QString &text);

// A right click as a window system delivers it: press and release, then
// the context menu event at the same point.
void rightClick(QWidget *widget, QPoint pos);

// Shows a top-level widget, makes it the active window and waits until it is
// exposed, so that QTest input and shortcuts reach it.
void showActive(QWidget *window);

// Clicks a command's item in the window's menu bar as the user does: the
// menu that holds it opens (and the submenu, for an item of one), then its
// item is clicked.
void clickMenuItem(QMainWindow &window, QAction *command);

// Clicks a button of a window as the user does: on its middle, and only when
// it is in sight and enabled (a hidden or disabled button fails the test).
void clickButton(QWidget *button);

// Clicks a check box or radio button on its indicator, as the user does;
// a hidden or disabled one fails the test.
void clickIndicator(QAbstractButton *button);

// Chooses an item of a button's drop-down menu as the user does: a click on
// the button's arrow part at its right end opens the menu, then the item is
// clicked.
void chooseFromDropDown(QWidget *button, QMenu *menu, QAction *item);

// Chooses a row of a list box as the user does: a click on its arrow opens
// the list, then the row is clicked. The box must be in sight and enabled,
// and the click must close the list (what the box then holds is for the
// test to check).
void chooseFromList(QComboBox *box, int index);

// Number of pixels of a colour (alpha ignored) inside a rectangle of a
// picture; the rectangle is cut to the picture.
int countPixels(const QImage &image, const QRect &rect, QRgb colour);

// Number of pixels in which two pictures of the same size differ; -1 when
// their sizes differ.
int differingPixels(const QImage &a, const QImage &b);

// A part of a window that the window keeps to itself, found by its object
// name as a user finds it by its place; a missing part fails the test.
template <class T>
T *namedPart(const QObject &window, const char *name)
{
    T *part = window.findChild<T *>(QString::fromLatin1(name));
    if (!part)
        throw std::runtime_error(std::string("the window has no part named ") + name);
    return part;
}

} // namespace tabulix::test
