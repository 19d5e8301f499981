#pragma once

// What the user journeys share: the program started as a user starts it (a
// private home, the examples folder beside the program, the settings and
// workspace of a first start), the journey's steps printed as they go with
// a picture of the window kept for each, the menus and buttons clicked as a
// user clicks them, and the modal windows a step opens answered by clicks
// in them. Only the platform's own dialogs (files, printing, fonts) are
// answered through their seams.

#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/services/AppTestSupport.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

class QAction;
class QComboBox;
class QMenu;
class QWidget;

namespace tabulix {
class TPreviewFrm;
class TRepFrm;
} // namespace tabulix

namespace tabulix::test {

// How long a journey waits for what a step brings (a window, a menu, a
// page, a printed job) before it calls it missing. Every wait ends as soon
// as its thing is there; the bound is wide because a busy machine may take
// many times as long as an idle one.
constexpr int stepPatienceMs = 180000;

// The program's folder: the examples and the language modules beside it.
QString journeyProgramFolder();
// The examples the build makes, copied anew beside the program, so that
// every journey starts on the same examples.
void restoreExamplesBesideProgram();

// Opens a combo box's list with a click on its arrow (lists of tables fill
// as they open) and clicks the item.
void pickFromCombo(QComboBox *combo, const QString &item);

// The program run from the command line as a user's script runs it: on the
// offscreen platform (no display), with the journey's home; what it ended
// with and wrote to its error output.
struct CommandLineRun {
    int exitCode = -1; // -1: ended on a signal or not in time
    QString errors;
};
CommandLineRun runProgram(const QStringList &arguments);

// The modal windows a step opens. Each expected window is recognised by a
// test and then handled by the journey's clicks; a window nobody expected
// fails the journey and is closed with Escape. The program's message box
// is one of them: its texts are recorded as well.
class ModalWindows : public QObject {
    Q_OBJECT
public:
    using Test = std::function<bool(QWidget *)>;
    using Act = std::function<void(QWidget *)>;

    ModalWindows();
    ~ModalWindows() override;

    // The next modal window must pass the test; the action handles it once
    // the window is ready (a preview has formatted its pages, say). The
    // action runs inside the window's own event loop: what it waits for
    // must not need the code that opened the window to return.
    void expect(const QString &what, Test test, Act act, Test ready = {});
    // The next modal window is a dialog of the class T.
    template <class T>
    void expectDialog(const QString &what, std::function<void(T *)> act, std::function<bool(T *)> ready = {})
    {
        expect(
            what, [](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
            [act](QWidget *w) { act(qobject_cast<T *>(w)); },
            ready ? Test([ready](QWidget *w) { return ready(qobject_cast<T *>(w)); }) : Test());
    }
    // The next modal window is the program's message box with a text that
    // holds `containing`; it is answered with a click on the button of the
    // answer (IDOK, IDYES, IDNO, IDCANCEL).
    void expectMessage(const QString &containing, int answer = IDOK);
    // Every message box with a text holding `containing` is answered so,
    // whenever it comes (the questions a journey meets at every turn).
    void alwaysAnswer(const QString &containing, int answer);

    // Waits until every expected window came and the last is gone; false
    // (after a failure naming the missing one) when one did not come in time.
    bool settle(int timeoutMs = stepPatienceMs);
    bool pending() const { return !m_expected.empty(); }

    // Texts of the message boxes shown, in order.
    QStringList messages;
    // Clears the recorded messages and returns them.
    QStringList takeMessages();
    // Where a picture of each window is kept before it is handled.
    std::function<void(QWidget *, const QString &)> keepPicture;

private:
    void poll();
    void handle(QWidget *window);
    struct Expected {
        QString what;
        Test test;
        Act act;
        Test ready;
    };
    std::deque<Expected> m_expected;
    QList<std::pair<QString, int>> m_standing;
    QList<QPointer<QWidget>> m_seen;
    QTimer m_timer;
    // The windows being handled, the innermost last.
    QList<QPointer<QWidget>> m_acting;
    std::unique_ptr<TScopedPromptHandler> m_prompts;
};

// The main window as a user meets it: its commands found by their names
// and clicked in the menu bar, its keys typed into it.
class UserClicks {
public:
    explicit UserClicks(QMainWindow &window) : m_window(window) {}
    // Opens the command's menu in the menu bar (and its submenu) and clicks
    // the item; the command must be visible and enabled there.
    void menu(QAction *command);
    // Types a key with modifiers into the window, as a shortcut.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks a widget's middle (or the given point).
    static void click(QWidget *widget, std::optional<QPoint> at = std::nullopt);
    // Clicks the menu bar item of a top-level menu and the item of one of
    // its actions, wherever the menu belongs to (the designer's, too).
    static void menuOf(QWidget *menuBarOwner, QAction *command);

private:
    QMainWindow &m_window;
};

// What the program hands to the desktop (web pages, help, files to open
// with another program), recorded instead of opened.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    DesktopRecorder();
    ~DesktopRecorder() override;
    QStringList opened;
public Q_SLOTS:
    void open(const QUrl &url);
};

// The suite of the journeys: a private home, the program started on the
// examples, the steps printed and pictured, and the moves every journey
// makes in the main window.
class UserJourney : public GuiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program as a user starts it (no arguments) and waits for
    // its window; the window is the journey's `window` until closed.
    void startProgram();
    // Closes the window with Report > Exit and lets the program end, as a
    // user ends it; the settings and the workspace are written.
    void exitProgram();

    // Names the journey: its pictures go to artefacts/journeys/<name>/.
    void journey(const QString &name);
    // A step of the journey: printed at once, with a picture of the top
    // window after the step before it.
    void step(const QString &what);
    // Keeps a picture of a window under the step's number.
    void shot(QWidget *widget, const QString &what);
    // The next file dialog is answered with this path (empty: cancelled).
    // File dialogs are the platform's, answered through their seam; one
    // nobody expected fails the journey.
    void answerFile(const QString &path) { m_files.push_back(path); }
    QList<FileRequest> fileRequests;

    // The row of a report of the list by its file name; -1 when not listed.
    int rowOf(const QString &fileName) const;
    // Clicks a report's row in the list.
    void selectReport(const QString &fileName);
    // The preview window while one exists.
    TPreviewFrm *preview() const;
    // Opens the designer from the Design page's builder tab and runs the
    // script in it; the script's end leaves it with Close Builder.
    void designer(const std::function<void(TRepFrm *)> &script);

    // The window the user sees now: the active modal one, else the main window.
    QWidget *topWindow() const;

    // Waits until the condition holds, processing events; false after the time.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = stepPatienceMs);

    TemporaryHome home;
    DesktopRecorder desktop;
    std::unique_ptr<ModalWindows> modals;
    std::unique_ptr<TForm1> window;
    std::unique_ptr<UserClicks> user;
    QString examples;

private:
    QString m_name;
    int m_step = 0;
    int m_shot = 0;
    QElapsedTimer m_clock;
    std::deque<QString> m_files;
    std::optional<ScopedFileRequestHandler> m_fileAnswers;
};

} // namespace tabulix::test
