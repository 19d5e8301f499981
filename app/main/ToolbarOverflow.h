#pragma once

// The tool buttons that do not fit: those of the editors' tool bar that pass
// its right edge are hidden and a more button (">>") takes their place; the
// button opens a panel holding them, below it (above it where the screen
// ends) and inside the window. A click outside the panel, or Esc, gives them
// back to their tool bar.

#include <QList>
#include <Qt>

class QEvent;
class QMainWindow;
class QObject;
class QWidget;

namespace tabulix {

class TwzPanel;
class TwzSoftButton;

class ToolbarOverflow {
public:
    // editorBar: the tool bar whose buttons may not fit, with moreButton on
    // it (the more button sits as far right of the last button that fits as
    // indentFrom stands from its own parent's left edge);
    // listBar: the tool bar of the report list, whose more buttons open the
    // panel too.
    ToolbarOverflow(QMainWindow &window, QWidget &editorBar, TwzSoftButton &moreButton, QWidget &listBar,
                    const QWidget &indentFrom);
    ToolbarOverflow(const ToolbarOverflow &) = delete;
    ToolbarOverflow &operator=(const ToolbarOverflow &) = delete;

    // Hides the buttons of the editors' tool bar that do not fit and shows
    // the more button when any are hidden; nothing while the panel is open.
    void Layout();
    // Opens the panel with the hidden buttons of the more button's tool bar,
    // or closes it when open.
    void Toggle(QObject *moreButton);
    // Closes the panel: its buttons go back to their tool bar.
    void Hide();
    bool IsOpen() const;
    TwzPanel *Panel() const { return m_panel; }
    // Watches the application's mouse presses while the panel is open: a
    // press outside it closes it and is used up, with its release.
    bool Filter(QObject *watched, QEvent *event);

private:
    static QList<QWidget *> Controls(QWidget *toolbar);

    QMainWindow &m_window;
    QWidget &m_editorBar;
    TwzSoftButton &m_moreButton;
    QWidget &m_listBar;
    const QWidget &m_indentFrom;
    TwzPanel *m_panel;
    // How far the buttons moved left on the way into the panel.
    int m_delta = 0;
    Qt::MouseButton m_swallowRelease = Qt::NoButton;
};

} // namespace tabulix
