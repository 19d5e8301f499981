/*
 * Runs the open, save and folder dialogs and checks what they hand back to their caller. Execute
 * blocks until the dialog closes, so a test that expects a window first arms a step with whenOpen;
 * the step runs inside the dialog's event loop, works its widgets and closes it. Captured locals
 * carry what the step saw to the checks after Execute. Overwrite questions are answered by a
 * confirm handler, and a file request handler can supply the name so that no window opens.
 */
#include "wzcommon/controls/wzDialogs.h"

#include "tests/support/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Runs the step on the file dialog as soon as Execute has opened it; the
// step must close it.
void whenOpen(std::function<void(QFileDialog *)> step)
{
    // On the heap because it must outlive this function: it starts firing only once Execute runs
    // an event loop. It deletes itself after its one hit.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        // Ticks that find no file dialog as the active modal window do nothing, so the step may be
        // armed well before Execute is called.
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            // Stopped before the step runs, since the steps wait in event loops of their own and
            // further ticks would start the step again on the same dialog.
            timer->stop();
            timer->deleteLater();
            step(dialog);
        }
    });
    timer->start();
}

// Waits until the dialog has read its folder, as a user does before typing.
void waitForFolder(QFileDialog *dialog)
{
    // The object name Qt's own QFileDialog gives its list of files, so this works only with Qt's
    // dialog and not with a native one.
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    // Needs at least one entry to appear: in an empty folder the wait would run out and fail. This
    // is why the tests that type a name make a file first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }));
    QTest::qWait(50);
}

// Enters the name and presses the accept button. That need not close the dialog: a declined
// overwrite question leaves it open, and the function can then be called again.
void typeName(QFileDialog *dialog, const QString &name)
{
    waitForFolder(dialog);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // Emptied first, as the name of an earlier, declined attempt may still be in the field and the
    // keys would add to it.
    edit->clear();
    QTest::keyClicks(edit, name);
    // The dialog's accept button, as the name completion's list could take
    // a Return for itself.
    if (QCompleter *completer = edit->completer())
        completer->popup()->hide();
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    // Found by role and not by text, so the same code serves both the open and the save dialog.
    for (QAbstractButton *button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            QTest::mouseClick(button, Qt::LeftButton);
}

// Writes five bytes, the size the file info test expects in its label. The file is closed when f
// goes out of scope.
void makeFile(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345");
}

class FileDialogGui : public GuiTest {
protected:
    QTemporaryDir dir;
};

TEST_F(FileDialogGui, WithoutCheckParamsTheDialogHasNoStrip)
{
    makeFile(dir.filePath(QStringLiteral("a.txt")));
    TWZOpenDialog open;
    open.InitialDir = dir.path();
    // Descriptions and patterns alternate between the bars. "Text files (*.txt)" already shows its
    // pattern and is left alone, while "All files" gets its pattern added and becomes "All files
    // (*)".
    open.Filter = QStringLiteral("Text files (*.txt)|*.txt|All files|*");
    // Starts as true, so the check after Execute also fails if the step never ran.
    bool hadStrip = true;
    whenOpen([&](QFileDialog *dialog) {
        hadStrip = dialog->findChild<QWidget *>(QStringLiteral("wzDialogStrip")) != nullptr;
        EXPECT_EQ(dialog->nameFilters(),
                  (QStringList{QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")}));
        typeName(dialog, QStringLiteral("a.txt"));
    });
    ASSERT_TRUE(open.Execute());
    EXPECT_FALSE(hadStrip);
    EXPECT_EQ(open.FileName, dir.filePath(QStringLiteral("a.txt")));
    EXPECT_EQ(open.Files, QStringList{open.FileName});
}

TEST_F(FileDialogGui, CheckBoxIsSetUpByTheCallerAndReadBackAfterOk)
{
    makeFile(dir.filePath(QStringLiteral("a.txt")));
    TWZOpenDialog open;
    open.InitialDir = dir.path();
    // Called before the user sees the dialog, so the text and the tick set here are what the
    // dialog opens with.
    open.OnGetCheckParams = [](QObject *, QCheckBox *check) {
        check->setText(QStringLiteral("Open read-only"));
        check->setChecked(true);
    };
    QList<bool> reported;
    open.OnGetChecked = [&](QObject *sender, bool checked) {
        EXPECT_EQ(sender, &open);
        reported << checked;
    };

    // Cancelled: nothing reported.
    whenOpen([&](QFileDialog *dialog) {
        auto *check = dialog->findChild<QCheckBox *>();
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->isVisibleTo(dialog));
        EXPECT_EQ(check->text(), QStringLiteral("Open read-only"));
        EXPECT_TRUE(check->isChecked());
        dialog->reject();
    });
    EXPECT_FALSE(open.Execute());
    EXPECT_TRUE(reported.isEmpty());

    // Confirmed after unticking: the final state.
    whenOpen([&](QFileDialog *dialog) {
        // Aimed near the left edge, at the box itself, since the widget may be wider than its text
        // and its middle could miss both.
        QTest::mouseClick(dialog->findChild<QCheckBox *>(), Qt::LeftButton, {}, QPoint(5, 8));
        typeName(dialog, QStringLiteral("a.txt"));
    });
    EXPECT_TRUE(open.Execute());
    // One entry for two runs: the cancelled one added nothing, and the click undid the tick the
    // caller's handler had set.
    EXPECT_EQ(reported, QList<bool>{false});

    // A handler that hides the strip leaves the dialog without it.
    open.OnGetCheckParams = [](QObject *, QCheckBox *check) { check->parentWidget()->hide(); };
    whenOpen([&](QFileDialog *dialog) {
        EXPECT_EQ(dialog->findChild<QCheckBox *>(), nullptr);
        dialog->reject();
    });
    EXPECT_FALSE(open.Execute());
}

TEST_F(FileDialogGui, FileInfoFillsTheLabelAsTheSelectionMoves)
{
    makeFile(dir.filePath(QStringLiteral("a.txt")));
    makeFile(dir.filePath(QStringLiteral("b.txt")));
    TWZOpenDialog open;
    open.InitialDir = dir.path();
    // Even an empty handler gives the dialog its strip, and the info label with it.
    open.OnGetCheckParams = [](QObject *, QCheckBox *) {};
    // The label starts hidden, so the handler must show it as well as fill it.
    open.OnGetFileInfo = [](QObject *, const QString &fileName, QLabel *label) {
        label->setText(QFileInfo(fileName).fileName() + QStringLiteral(": %1 bytes").arg(QFileInfo(fileName).size()));
        label->show();
    };
    QString shown;
    whenOpen([&](QFileDialog *dialog) {
        auto *label = open.InfoLabel();
        EXPECT_FALSE(label->isVisibleTo(dialog));
        // Moving to the last file of the list once the folder is read.
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; }));
        view->setFocus();
        // The folder's entries may still be sorting: move until b.txt is current.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QTest::keyClick(view, Qt::Key_End);
            return view->currentIndex().data().toString() == QStringLiteral("b.txt");
        })) << "b.txt never became current";
        // Copied out while the dialog is still open; the check after Execute uses the copy.
        if (label->isVisibleTo(dialog))
            shown = label->text();
        dialog->reject();
    });
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(shown, QStringLiteral("b.txt: 5 bytes"));
}

TEST_F(FileDialogGui, SaveAsksTheOverwriteQuestionThroughThePromptSeam)
{
    const QString existing = dir.filePath(QStringLiteral("report.pdf"));
    makeFile(existing);
    TWZSaveDialog save;
    save.InitialDir = dir.path();
    // Added to the default options, not put in their place.
    save.Options |= ofOverwritePrompt;
    QStringList questions;
    QList<ConfirmDefault> defaults;
    bool answer = false;
    ScopedConfirmHandler confirm([&](const QString &q, ConfirmDefault defaultAnswer) {
        questions << q;
        defaults << defaultAnswer;
        return answer;
    });
    bool stayedOpen = false;
    whenOpen([&](QFileDialog *dialog) {
        typeName(dialog, QStringLiteral("report.pdf"));
        // Noted between the two attempts: the first answer was no, so the dialog must neither have
        // closed nor been accepted.
        stayedOpen = dialog->isVisible() && dialog->result() != QDialog::Accepted;
        // The confirm handler reads this by reference, so the second attempt with the same name
        // goes through.
        answer = true;
        typeName(dialog, QStringLiteral("report.pdf"));
    });
    ASSERT_TRUE(save.Execute());
    EXPECT_TRUE(stayedOpen);
    // One question for each attempt, the declined one and the accepted one.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.value(0), OverwriteQuestion(existing));
    // Enter must not replace the file.
    EXPECT_EQ(defaults, (QList<ConfirmDefault>{ConfirmDefault::No, ConfirmDefault::No}));
    EXPECT_EQ(save.FileName, existing);

    // A new name is not questioned.
    whenOpen([&](QFileDialog *dialog) { typeName(dialog, QStringLiteral("new.pdf")); });
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(questions.size(), 2) << questions.join(u'|').toStdString();
    EXPECT_EQ(save.FileName, dir.filePath(QStringLiteral("new.pdf"))) << save.FileName.toStdString();

    // A file chosen through the seam's handler is asked about the same way.
    defaults.clear();
    // Hands back the existing file for any request, so Execute opens no window, yet still asks.
    // The refusal makes it return false.
    const ScopedFileRequestHandler chosen([&](const FileRequest &) { return std::optional<QString>(existing); });
    answer = false;
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(defaults, QList<ConfirmDefault>{ConfirmDefault::No});
}

TEST_F(FileDialogGui, FolderDialogStartsAtTheFolderWithoutItsTrailingSlash)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString sub = dir.filePath(QStringLiteral("sub"));
    TWZDirDialog folders;
    folders.Title = QStringLiteral("Choose a folder");
    folders.Directory = sub + u'/';
    QString startedAt;
    whenOpen([&](QFileDialog *dialog) {
        startedAt = dialog->directory().absolutePath();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a folder"));
        dialog->reject();
    });
    // Cancelling still leaves Directory without its slash, so the cleaned-up form is written back
    // whatever the outcome.
    EXPECT_FALSE(folders.Execute());
    EXPECT_EQ(startedAt, sub);
    EXPECT_EQ(folders.Directory, sub);

    // QFileDialog makes accept protected, while it is public in QDialog. The cast only gets past
    // that; the call is virtual and still runs the file dialog's version.
    whenOpen([&](QFileDialog *dialog) { static_cast<QDialog *>(dialog)->accept(); });
    EXPECT_TRUE(folders.Execute());
    EXPECT_EQ(folders.Directory, sub);

    // With no directory set the dialog starts at the current one, and Directory holds that path
    // even after a cancel.
    TWZDirDialog current;
    whenOpen([&](QFileDialog *dialog) {
        startedAt = dialog->directory().absolutePath();
        dialog->reject();
    });
    EXPECT_FALSE(current.Execute());
    EXPECT_EQ(startedAt, QDir::currentPath());
    EXPECT_EQ(current.Directory, QDir::currentPath());
}

TEST_F(FileDialogGui, RequestsAnsweredThroughTheSeamOpenNoWindow)
{
    QList<FileRequest> requests;
    // Shared by the three dialogs below and changed before each: a file for open, a folder for the
    // folder dialog, then cleared, which makes Execute return false.
    QString answer = dir.filePath(QStringLiteral("picked.csv"));
    ScopedFileRequestHandler handler([&](const FileRequest &r) -> std::optional<QString> {
        requests << r;
        return answer;
    });
    // Any window that opened anyway is closed and counted.
    int windows = 0;
    // An unexpected dialog would block Execute for good. The timer keeps firing inside the
    // dialog's event loop, so it can close the window and the test fails on the count instead.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (auto *modal = QApplication::activeModalWidget()) {
            ++windows;
            modal->close();
        }
    });
    watchdog.start(10);

    TWZOpenDialog open;
    open.Title = QStringLiteral("Open data file");
    open.Filter = QStringLiteral("CSV|*.csv");
    // Starts as true, so that false shows the callback did run: with no window there is no check
    // box, and it reports unticked.
    bool checked = true;
    open.OnGetChecked = [&](QObject *, bool c) { checked = c; };
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, answer);
    EXPECT_FALSE(checked);

    TWZDirDialog folders;
    folders.Directory = QStringLiteral("/tmp/");
    answer = dir.path();
    EXPECT_TRUE(folders.Execute());
    EXPECT_EQ(folders.Directory, dir.path());

    answer.clear();
    TWZSaveDialog save;
    EXPECT_FALSE(save.Execute());

    // Stops here on a wrong count, as the indexing below needs all three requests, in the order
    // open, folder, save.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].kind, FileRequest::Open);
    EXPECT_EQ(requests[0].title, QStringLiteral("Open data file"));
    EXPECT_EQ(requests[1].kind, FileRequest::Folder);
    EXPECT_EQ(requests[1].directory, QStringLiteral("/tmp"));
    EXPECT_EQ(requests[2].kind, FileRequest::Save);
    EXPECT_EQ(windows, 0);
}

} // namespace
