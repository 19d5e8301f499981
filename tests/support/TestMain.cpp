// Test entry point: a real QApplication on the offscreen platform with a fixed
// style, so that painting, fonts and widgets behave the same on every machine.
#include <QApplication>
#include <QCursor>
#include <QStyleFactory>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The mouse and the keyboard as tests leave them: QTest keeps the buttons it
// believes held for the whole process, and the application keeps the
// buttons and modifier keys of the last spontaneous events it saw, so a
// press without its release (and every double click) leaves a button held,
// a key press without its release leaves Ctrl or Shift down. The cursor
// stays where the last mouse move put it. A later test's mouse move would
// then drag instead of hover, a click would carry a modifier, a window
// opening under the cursor would be hovered, and a move to the same place
// would send nothing at all. Every test starts with the mouse and the
// keyboard as the program started: nothing held, the cursor where it was.
class InputReset : public testing::EmptyTestEventListener {
public:
    explicit InputReset(QPoint cursor) : m_cursor(cursor) {}

private:
    void OnTestStart(const testing::TestInfo &) override
    {
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        QWindow sink;
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton,
                                       Qt::ForwardButton}) {
            if (QGuiApplication::mouseButtons() & button)
                QTest::mouseRelease(&sink, button);
        }
        if (QGuiApplication::keyboardModifiers() != Qt::NoModifier)
            QTest::keyRelease(&sink, Qt::Key_Shift);
        if (QCursor::pos() != m_cursor) {
            QCursor::setPos(m_cursor);
            QCoreApplication::processEvents();
        }
    }

    const QPoint m_cursor;
};

} // namespace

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
    testing::UnitTest::GetInstance()->listeners().Append(new InputReset(QCursor::pos()));
    return RUN_ALL_TESTS();
}
