// Test entry point: a real QApplication on the offscreen platform with a fixed
// style, so that painting, fonts and widgets behave the same on every machine.
#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    // The same surroundings whichever way the program is started; a
    // developer's own settings win.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    setenv("TZ", "UTC", 0);
    setenv("XDG_RUNTIME_DIR", TABULIX_TEST_RUNTIME_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return RUN_ALL_TESTS();
}
