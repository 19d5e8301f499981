/*
 * Drives the main window with simulated clicks and keys and answers the modal windows that open on
 * the way. SetUp() prepares the settings, the examples, the file answers and the window watcher,
 * startProgram() then opens the window, and each step() first waits until the modal windows of the
 * step before it are done. The watcher runs from a timer, so it can act inside a dialog's own
 * event loop while the click that opened the dialog has not yet returned. For that reason a window
 * or file answer has to be queued before the click that brings it.
 */
#include "tests/journeys/JourneySupport.h"

#include "tests/journeys/JourneyPaths.h"

#include "app/designer/Rep.h"
#include "app/main/ProgramStart.h"
#include "app/preview/repview.h"
#include "app/services/Prompt.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzStringGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>

#include <cstdio>

namespace tabulix::test {

QString journeyProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

namespace {

// Copies folder by folder and stops at the first failure, leaving in place what it had copied so
// far.
bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Every text a window shows in its labels, for a message naming it.
QString windowTexts(QWidget *window)
{
    QStringList texts{QStringLiteral("\"%1\" (%2)")
                          .arg(window->windowTitle(), QString::fromLatin1(window->metaObject()->className()))};
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().trimmed().isEmpty())
            texts << label->text().trimmed();
    return texts.join(QStringLiteral(" | "));
}

// Failing paths close the box as well, because an open modal box would keep the code that showed
// it waiting.
void answerMessageBox(QWidget *window, int answer)
{
    auto *box = qobject_cast<TPromptFrm *>(window);
    if (!box) {
        ADD_FAILURE() << "not the program's message box: " << windowTexts(window).toStdString();
        window->close();
        return;
    }
    // Any answer other than IDNO and IDCANCEL, such as IDOK or IDYES, goes to YesBtn.
    TWZButton *button = answer == IDNO ? box->NoBtn : answer == IDCANCEL ? box->CancelBtn : box->YesBtn;
    if (!button->isVisible()) {
        ADD_FAILURE() << "the message box has no button for the answer " << answer << ": "
                      << windowTexts(window).toStdString();
        box->reject();
        return;
    }
    UserClicks::click(button);
}

} // namespace

void restoreExamplesBesideProgram()
{
    const QString beside = journeyProgramFolder() + QStringLiteral("/Examples");
    // The old copy has to go first: QFile::copy does not overwrite, so a file left there would
    // make copyFolder() fail.
    QDir(beside).removeRecursively();
    ASSERT_TRUE(copyFolder(builtExamplesFolder(), beside)) << "copy of " << builtExamplesFolder().toStdString();
}

void pickFromCombo(QComboBox *combo, const QString &item)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    // The arrow's place depends on the style and on whether the combo is editable, so it is asked
    // from the style with the combo's own state.
    const QPoint arrow =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo).center();
    QAbstractItemView *list = combo->view();
    // A click that comes while a busy machine is still opening the list is
    // lost, as it would be for a user, who then clicks again.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // A list still open after a lost click is used as it is, not clicked open again.
        if (!list->isVisible())
            UserClicks::click(combo, arrow);
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, stepPatienceMs)) << "the list did not open";
        // The list takes no click in the double-click time after it opened.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // Some lists are filled as they open.
        const int index = combo->findText(item);
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        ASSERT_GE(index, 0) << item.toStdString() << " is not offered: " << offered.join(", ").toStdString();
        // visualRect() answers in the coordinates of the viewport, so the click below goes to the
        // viewport and not to the list.
        const QRect rect = list->visualRect(combo->model()->index(index, combo->modelColumn()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        (void)QTest::qWaitFor([list] { return !list->isVisible(); }, 2000);
        // The combo's index decides, not the closing of the list. A lost click leads to another
        // round until stepPatienceMs has passed; then the ASSERT_EQ reports the wrong index.
        if (combo->currentIndex() == index || clock.elapsed() > stepPatienceMs) {
            ASSERT_EQ(combo->currentIndex(), index);
            return;
        }
    }
}

CommandLineRun runProgram(const QStringList &arguments)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well, so that the program does not inherit the platform chosen for
    // the tests.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(tabulixProgram(), arguments);
    CommandLineRun run;
    // Generous: a busy two-core machine formats and prints well within this.
    if (!program.waitForStarted() || !program.waitForFinished(180000)) {
        // The second wait lets the killed process end before the QProcess is destroyed. The run
        // returned here still has its initial exit code of -1.
        program.kill();
        program.waitForFinished();
        ADD_FAILURE() << "the program did not end: " << arguments.join(QLatin1Char(' ')).toStdString();
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(program.readAllStandardError());
    std::printf("    tabulix %s: exit %d\n", qPrintable(arguments.join(QLatin1Char(' '))), run.exitCode);
    std::fflush(stdout);
    return run;
}

// --- modal windows ---------------------------------------------------------------

ModalWindows::ModalWindows()
{
    // Every message is recorded, and then shown in the program's box.
    m_prompts = std::make_unique<TScopedPromptHandler>([this](const TPromptRequest &request) -> std::optional<int> {
        // Requests that name a dialog are passed on unrecorded, so `messages` holds only plain
        // message texts.
        if (request.Dialog.isEmpty()) {
            messages << request.Message;
            std::printf("    message: %s\n", qPrintable(QString(request.Message).replace(QLatin1Char('\n'), u' ')));
            std::fflush(stdout);
        }
        return std::nullopt;
    });
    // A timer also fires in the nested event loop of a dialog, which is how poll() gets its turn
    // while the code that opened the dialog is blocked.
    m_timer.setInterval(25);
    connect(&m_timer, &QTimer::timeout, this, &ModalWindows::poll);
    m_timer.start();
}

ModalWindows::~ModalWindows()
{
    m_timer.stop();
    // Reports what was still queued when no settle() came after it.
    for (const Expected &expected : m_expected)
        ADD_FAILURE() << "this window never came: " << expected.what.toStdString();
}

// Expectations are met strictly in the order they were queued. handle() looks only at the front
// one, so a window that fits the second while the first is pending counts as unexpected.
void ModalWindows::expect(const QString &what, Test test, Act act, Test ready)
{
    m_expected.push_back({what, std::move(test), std::move(act), std::move(ready)});
}

void ModalWindows::expectMessage(const QString &containing, int answer)
{
    // The text and the answer are captured by value, since both lambdas run long after this call
    // has returned.
    expect(
        QStringLiteral("the message \"%1\"").arg(containing),
        [containing](QWidget *w) {
            auto *box = qobject_cast<TPromptFrm *>(w);
            return box && box->Label1->text().contains(containing);
        },
        [answer](QWidget *w) { answerMessageBox(w, answer); });
}

void ModalWindows::alwaysAnswer(const QString &containing, int answer)
{
    // Standing answers are checked before the expected windows and are not used up; the first
    // match in the order added wins. A box taken by one does not meet an expectMessage() with the
    // same text, which stays queued.
    m_standing << std::pair(containing, answer);
}

QStringList ModalWindows::takeMessages()
{
    QStringList taken = messages;
    messages.clear();
    return taken;
}

void ModalWindows::poll()
{
    QWidget *top = QApplication::activeModalWidget();
    if (!top || !top->isVisible())
        return;
    // A window object is handled once. When an inner dialog closes, the outer one becomes the
    // active modal window again and must not be handled anew. The QPointers turn null when a
    // window is destroyed, so a new window at the same address is not mistaken for an old one.
    for (const QPointer<QWidget> &seen : std::as_const(m_seen))
        if (seen == top)
            return;
    // An expected window is handled once it is ready.
    if (!m_expected.empty() && m_expected.front().ready && m_expected.front().test(top)
        && !m_expected.front().ready(top))
        return;
    m_seen.removeAll(nullptr);
    // Marked before the handling is queued, or the next ticks, 25 ms apart, would queue the same
    // window again. A window that was not ready has returned above unmarked and is tried again at
    // the next tick.
    m_seen << top;
    // The handling runs from an event of its own, so that windows it opens
    // in turn are polled while it runs.
    QPointer<QWidget> window = top;
    // The window may be gone by the time the event runs, hence the QPointer and the check. With
    // `this` as the context, the call is dropped if the watcher is destroyed first.
    QTimer::singleShot(0, this, [this, window] {
        if (window)
            handle(window);
    });
}

void ModalWindows::handle(QWidget *window)
{
    (void)QTest::qWaitForWindowExposed(window);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (auto *box = qobject_cast<TPromptFrm *>(window)) {
        for (const auto &[containing, answer] : std::as_const(m_standing))
            if (box->Label1->text().contains(containing)) {
                answerMessageBox(window, answer);
                return;
            }
    }
    if (m_expected.empty() || !m_expected.front().test(window)) {
        // The picture is taken before the window is dismissed. Dismissing it lets the blocked code
        // go on, and the front expectation stays queued for a later window.
        ADD_FAILURE() << "a window nobody expected: " << windowTexts(window).toStdString()
                      << (m_expected.empty() ? std::string() : "; expected " + m_expected.front().what.toStdString());
        if (keepPicture)
            keepPicture(window, QStringLiteral("unexpected"));
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
        return;
    }
    // Taken off the queue before the action runs, so that windows the action opens are matched
    // against the next entries and a settle() inside the action does not wait for this one.
    Expected expected = std::move(m_expected.front());
    m_expected.pop_front();
    if (keepPicture)
        keepPicture(window, expected.what);
    // Tells a settle() called within the action that this window may stay open. Nested handling
    // returns before the outer one does, so the last entry is this window again when it is
    // removed.
    m_acting << QPointer<QWidget>(window);
    QPointer<QWidget> handled = window;
    expected.act(window);
    m_acting.removeLast();
    // A step that failed on the way leaves its window open: it is closed,
    // so that the journey ends instead of waiting for it.
    if (::testing::Test::HasFatalFailure() && handled && handled->isVisible()) {
        // HasFatalFailure() covers the whole test, so a fatal failure from an earlier step also
        // closes a window left open here.
        if (auto *dialog = qobject_cast<QDialog *>(handled.data()))
            dialog->reject();
        else
            handled->close();
    }
}

// Processes events until nothing is expected and no modal window is open, apart from the one whose
// action is calling.
bool ModalWindows::settle(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QWidget *modal = QApplication::activeModalWidget();
        // Inside a window's handling, that window may stay open.
        if (m_expected.empty() && (!modal || (!m_acting.isEmpty() && m_acting.last() == modal)))
            return true;
        QTest::qWait(10);
    }
    if (!m_expected.empty()) {
        ADD_FAILURE() << "this window did not come: " << m_expected.front().what.toStdString();
        // The whole queue is dropped, though only its front is named: the later windows would each
        // cost another full wait, and the destructor would report them again.
        m_expected.clear();
    } else {
        ADD_FAILURE() << "a modal window stays open: "
                      << (QApplication::activeModalWidget()
                              ? windowTexts(QApplication::activeModalWidget()).toStdString()
                              : std::string("(none)"));
    }
    return false;
}

// --- clicks ----------------------------------------------------------------------

void UserClicks::click(QWidget *widget, std::optional<QPoint> at)
{
    // A failed ASSERT leaves only this function. A caller that must not go on has to check
    // HasFatalFailure() itself.
    ASSERT_NE(widget, nullptr);
    // QTest sends the events straight to the widget, so without these checks a journey could click
    // what a user cannot reach.
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString() << " is not shown";
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString() << " is disabled";
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.value_or(widget->rect().center()));
}

// Looks for a chain of menus that leads from the bar to the command, opens it menu by menu and
// clicks the command's item in the last one.
void UserClicks::menuOf(QWidget *menuBarOwner, QAction *command)
{
    ASSERT_NE(command, nullptr);
    auto *bar = menuBarOwner->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr) << "no menu bar";
    // The chain of menus from the bar down to the command; the command may
    // stand in other menus too (a tool button's, a context menu).
    const auto chainFrom = [bar](QMenu *menu) {
        // Climbs by asking which menu holds the current menu's action, until the bar itself holds
        // it. For a command in Export, a submenu of File, the chain is File, Export. A menu that
        // does not lead to the bar gives a chain whose first entry is not in the bar, and the loop
        // below passes it over. The chain has at least the starting menu, so first() is valid
        // there.
        QList<QMenu *> chain;
        while (menu) {
            chain.prepend(menu);
            if (bar->actions().contains(menu->menuAction()))
                break;
            QMenu *parentMenu = nullptr;
            for (QObject *owner : menu->menuAction()->associatedObjects())
                if ((parentMenu = qobject_cast<QMenu *>(owner)))
                    break;
            menu = parentMenu;
        }
        return chain;
    };
    QList<QMenu *> chain;
    for (QObject *owner : command->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(owner)) {
            const QList<QMenu *> candidate = chainFrom(menu);
            if (bar->actions().contains(candidate.first()->menuAction())) {
                chain = candidate;
                break;
            }
        }
    ASSERT_FALSE(chain.isEmpty()) << command->objectName().toStdString() << " is in no menu of the menu bar";
    const QRect title = bar->actionGeometry(chain.first()->menuAction());
    ASSERT_TRUE(title.isValid()) << chain.first()->title().toStdString() << " is not shown in the menu bar";
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain.first()->isVisible(); }, stepPatienceMs))
        << "the menu " << chain.first()->title().toStdString() << " did not open";
    // Starts at 1 because the menu at 0 was opened from the bar. Each submenu has to be visible
    // before the next is looked up in it: File, Export takes one round.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QMenu *parentMenu = chain[i - 1];
        const QRect item = parentMenu->actionGeometry(chain[i]->menuAction());
        QTest::mouseMove(parentMenu, item.center());
        QTest::mouseClick(parentMenu, Qt::LeftButton, Qt::NoModifier, item.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return chain[i]->isVisible(); }, stepPatienceMs))
            << "the submenu " << chain[i]->title().toStdString() << " did not open";
    }
    QMenu *last = chain.last();
    // Checked with the menus open, so a state the program sets as a menu opens is the one that
    // counts.
    ASSERT_TRUE(command->isVisible()) << command->text().toStdString() << " is hidden";
    ASSERT_TRUE(command->isEnabled()) << command->text().toStdString() << " is disabled";
    const QRect item = last->actionGeometry(command);
    ASSERT_TRUE(item.isValid());
    QTest::mouseMove(last, item.center());
    QTest::mouseClick(last, Qt::LeftButton, Qt::NoModifier, item.center());
}

void UserClicks::menu(QAction *command)
{
    menuOf(&m_window, command);
}

void UserClicks::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // A desktop gives the focus back to the window when a dialog closes;
    // the offscreen platform leaves no window active.
    if (QApplication::activeWindow() != &m_window) {
        m_window.activateWindow();
        QApplication::setActiveWindow(&m_window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window, stepPatienceMs));
    }
    // The key goes to the widget with the focus, as a typed key would, and to the window itself
    // when nothing has the focus or the focus lies in another window.
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != &m_window)
        target = &m_window;
    QTest::keyClick(target, key, modifiers);
}

// --- the desktop -------------------------------------------------------------------

namespace {
// Shared by the constructor and the destructor, so that each handler set is also removed.
const char *const desktopSchemes[] = {"http", "https", "file", "mailto"};
}

DesktopRecorder::DesktopRecorder()
{
    // Qt calls the handler by its name, so open() must remain a slot with this name and a QUrl
    // parameter.
    for (const char *scheme : desktopSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    // Exported files take a way of their own to the desktop. They are recorded as URLs like the
    // rest, and the answer true tells the program that the file was opened.
    SetExportFileOpener([this](const QString &file) {
        open(QUrl::fromLocalFile(file));
        return true;
    });
}

DesktopRecorder::~DesktopRecorder()
{
    // The opener set in the constructor holds `this`, so it must be replaced before the recorder
    // is gone. The one left behind opens nothing and reports success.
    SetExportFileOpener([](const QString &) { return true; });
    for (const char *scheme : desktopSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void DesktopRecorder::open(const QUrl &url)
{
    opened << url.toString();
    std::printf("    opened on the desktop: %s\n", qPrintable(url.toString()));
    std::fflush(stdout);
}

// --- the journey -----------------------------------------------------------------

void UserJourney::SetUp()
{
    GuiTest::SetUp();
    m_clock.start();
    // Settings changed by an earlier journey in the same process would otherwise carry over into
    // this one.
    MainSettings() = TMainSettings();
    // The program's own folders: its examples as the build made them, and
    // no language module but those a journey installs.
    restoreExamplesBesideProgram();
    QDir(journeyProgramFolder() + QStringLiteral("/lang")).removeRecursively();
    examples = journeyProgramFolder() + QStringLiteral("/Examples");
    // A folder given from outside is kept; otherwise the default is set for the whole process.
    if (qEnvironmentVariableIsEmpty("TABULIX_TEST_ARTEFACTS"))
        qputenv("TABULIX_TEST_ARTEFACTS", journeyArtefactsFolder().toUtf8());
    // The SQLite ODBC driver, as a desktop with it installed has it.
    {
        // The enclosing block closes the file, which writes its contents out before anything can
        // read it.
        QFile drivers(home.path(QStringLiteral("odbcinst.ini")));
        ASSERT_TRUE(drivers.open(QIODevice::WriteOnly));
        drivers.write("[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
    }
    // Each file dialog takes the front path queued by answerFile(). With none queued the journey
    // fails, and the empty answer cancels the dialog so that the program can go on.
    m_fileAnswers.emplace([this](const FileRequest &request) -> std::optional<QString> {
        fileRequests << request;
        if (m_files.empty()) {
            ADD_FAILURE() << "a file dialog nobody expected: " << request.title.toStdString();
            return QString();
        }
        const QString answer = m_files.front();
        m_files.pop_front();
        std::printf("    file dialog \"%s\": %s\n", qPrintable(request.title), qPrintable(answer));
        std::fflush(stdout);
        return answer;
    });
    modals = std::make_unique<ModalWindows>();
    modals->keepPicture = [this](QWidget *w, const QString &what) { shot(w, what); };
    // The program shows no help, and it is started without arguments.
    SetStartedWithArguments(false);
}

void UserJourney::TearDown()
{
    // The window closes while the watcher and the file answers are still in place, since closing
    // may itself open a dialog. After exitProgram() there is no window left and this is skipped.
    if (window) {
        window->close();
        window.reset();
    }
    user.reset();
    modals.reset();
    m_fileAnswers.reset();
    // A journey that means to open something on the desktop has to check `opened` and empty it
    // before it ends.
    EXPECT_TRUE(desktop.opened.isEmpty())
        << "handed to the desktop: " << desktop.opened.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(m_files.empty()) << "a file dialog that never came";
    std::printf("[journey %s] %d steps in %.1f s\n", qPrintable(m_name), m_step, m_clock.elapsed() / 1000.0);
    std::fflush(stdout);
    GuiTest::TearDown();
}

void UserJourney::startProgram()
{
    InstallApplicationPromptSeams();
    window = StartProgram();
    ASSERT_NE(window, nullptr) << modals->messages.join(QLatin1Char('\n')).toStdString();
    // The spy must exist before show(), as AfterShow may be emitted during that call. The count is
    // then already above 0, and wait(), which sees only later signals, is not needed.
    QSignalSpy shown(window.get(), &TForm1::AfterShow);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(shown.count() > 0 || shown.wait(20000)) << "the window never finished its start";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), stepPatienceMs));
    user = std::make_unique<UserClicks>(*window);
}

void UserJourney::exitProgram()
{
    ASSERT_NE(window, nullptr);
    user->menu(window->Command(TForm1::TCommand::NExit));
    ASSERT_TRUE(waitFor([this] { return !window->isVisible(); })) << "the window did not close";
    // Destroyed here so that TearDown() does not close it a second time and the journey may call
    // startProgram() again.
    window.reset();
    user.reset();
}

// Has to come before the first step, because shot() files its pictures under this name.
void UserJourney::journey(const QString &name)
{
    m_name = name;
    // The pictures of an earlier run go.
    QDir(qEnvironmentVariable("TABULIX_TEST_ARTEFACTS", journeyArtefactsFolder()) + QStringLiteral("/journeys/") + name)
        .removeRecursively();
}

void UserJourney::step(const QString &what)
{
    ASSERT_TRUE(modals->settle()) << "before: " << what.toStdString();
    // Taken before the number goes up, so the picture is filed under the step whose result it
    // shows. Before the first step there is no result yet.
    if (m_step > 0)
        shot(topWindow(), QStringLiteral("after"));
    ++m_step;
    m_shot = 0;
    std::printf("[journey %s] step %d (%.1f s): %s\n", qPrintable(m_name), m_step, m_clock.elapsed() / 1000.0,
                qPrintable(what));
    std::fflush(stdout);
}

void UserJourney::shot(QWidget *widget, const QString &what)
{
    if (!widget)
        return;
    // Lets pending repaints happen, so that the picture shows the window's current state.
    QCoreApplication::processEvents();
    QString name = what;
    // Each run of characters other than ASCII letters and digits becomes one hyphen, which keeps
    // quotes, spaces and slashes out of the file name: message "Save?" becomes message-Save-.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    // The first picture of step 3, named "after", becomes 03-1-after. The leading zero keeps steps
    // in order when sorted by name, and long names are cut at 60 characters.
    keepArtefact(grabImage(widget), QStringLiteral("journeys/") + m_name,
                 QStringLiteral("%1-%2-%3").arg(m_step, 2, 10, QLatin1Char('0')).arg(++m_shot).arg(name.left(60)));
}

int UserJourney::rowOf(const QString &fileName) const
{
    // Row 0 is not searched, so selectReport() can take any result below 1 as not listed. Folders
    // are ignored: of two reports with the same file name the upper one is found.
    for (int row = 1; row < window->Grid->RowCount(); ++row)
        if (const TwzReportDescr *descr = window->RowDescr(row))
            if (QFileInfo(descr->FileName).fileName() == fileName)
                return row;
    return -1;
}

void UserJourney::selectReport(const QString &fileName)
{
    const int row = rowOf(fileName);
    ASSERT_GT(row, 0) << fileName.toStdString() << " is not listed";
    TwzStringGrid *grid = window->Grid;
    // Brings a row above the visible part into view, without going below row 1: with the top at
    // 10, row 4 moves it to 4 and row 15 leaves it at 10.
    grid->SetTopRow(std::max(1, std::min(row, grid->TopRow())));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, row).center());
    ASSERT_TRUE(waitFor([&] { return grid->Row() == row; })) << "the row of " << fileName.toStdString();
    QCoreApplication::processEvents();
}

TPreviewFrm *UserJourney::preview() const
{
    // Null when the main window has no preview among its children.
    return window->findChild<TPreviewFrm *>();
}

void UserJourney::designer(const std::function<void(TRepFrm *)> &script)
{
    window->Pages->setCurrentWidget(window->DesignSheet);
    // Queued before the tab is clicked, because a modal designer can keep that click from
    // returning until it is closed.
    modals->expectDialog<TRepFrm>(
        QStringLiteral("the designer"),
        [script](TRepFrm *designer) {
            // A failed ASSERT in the script ends only the script, so the exit command below is
            // still clicked and the designer does not stay open.
            script(designer);
            UserClicks::menuOf(designer, designer->Command(TCommandId::NExit));
        },
        [](TRepFrm *designer) { return designer->isVisible(); });
    QTabBar *tabs = window->DesignPages;
    // Index 3 is the fourth tab, as tabs count from 0. Moving tabs in DesignPages means changing
    // this number.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(3).center());
    // Returns only once the designer has come and gone, so the caller can go on in the main
    // window.
    ASSERT_TRUE(modals->settle());
}

QWidget *UserJourney::topWindow() const
{
    // Null when no modal window is open and the main window is gone, which shot() accepts and
    // ignores.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return window.get();
}

bool UserJourney::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace tabulix::test
