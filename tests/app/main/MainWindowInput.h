#pragma once

// The main window's commands reached as the user reaches them: an item of
// its menu bar clicked, a key pressed in the shown window, a tool button
// clicked. Each fails the test when the command could not be reached.

#include "app/main/MainCommands.h"
#include "app/main/Unit1.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzSoftButtons.h"

#include <QAction>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tabulix::test {

// Shows the window and waits until it has carried out its start (which
// opens the repositories and lists one), so that nothing a test does after
// it is mixed up with the start.
inline void showStarted(TForm1 &form)
{
    QSignalSpy afterShow(&form, &TForm1::AfterShow);
    showActive(&form);
    ASSERT_TRUE(afterShow.count() > 0 || afterShow.wait(5000)) << "the window starts";
}

// Clicks the command's item in the menu bar of the shown window.
inline void clickCommand(TForm1 &form, QAction *command)
{
    ASSERT_TRUE(form.isVisible()) << "the window is shown before its commands are used";
    ASSERT_TRUE(command->isVisible()) << command->objectName().toStdString() << " is shown";
    ASSERT_TRUE(command->isEnabled()) << command->objectName().toStdString() << " is offered";
    clickMenuItem(form, command);
}
inline void clickCommand(TForm1 &form, TForm1::TCommand command)
{
    clickCommand(form, form.Command(command));
}
inline void clickCommand(TForm1 &form, const char *name)
{
    clickCommand(form, form.Command(QString::fromLatin1(name)));
}

// Presses a key in the shown window, made the active one first.
inline void pressKey(TForm1 &form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_TRUE(form.isVisible()) << "the window is shown before its keys are pressed";
    if (!form.isActiveWindow())
        showActive(&form);
    QTest::keyClick(&form, key, modifiers);
    QCoreApplication::processEvents();
}

// Clicks a tool button of the window, found by its name.
inline void clickTool(QWidget &window, const char *name)
{
    auto *button = namedPart<TwzSoftButton>(window, name);
    ASSERT_TRUE(button->isVisible()) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace tabulix::test
