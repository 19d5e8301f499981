// The file-name dialog: OK only with a name, the check of the file, the
// blanks of the name, list mode, browsing through the program's open dialog
// and the compacted layout.
#include "app/dialogs/GetFile.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Drives the file-name dialog with key presses and clicks, either as a TFileFrm that the test sets
// up and shows itself or through ShowGetFileDialog, which runs it modally. The fixture creates one
// empty file under the test's home folder, so that names passing the file check can be told from
// names failing it. Messages of the dialog land in prompts, and requests of the browse button go
// to a handler of the test. A modal run needs its whenShown step registered before the call,
// because the call returns only after the dialog has closed.
class GetFileGui : public DialogGuiTest {
protected:
    void SetUp() override
    {
        DialogGuiTest::SetUp();
        QDir().mkpath(home.path("data"));
        existing = home.path("data/report.prn");
        // Opening for writing creates the file, and it is closed when f leaves the scope. It stays
        // empty, as the tests need only its existence.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString existing;
};

// Replaces the text of the box through its line edit, with key events for the new text, so the
// dialog reacts to each character as it does for a user. The old text is selected and deleted
// first, so an empty text simply clears the box.
void type(TFileFrm &dialog, const QString &text)
{
    dialog.FileEdit->lineEdit()->selectAll();
    dialog.FileEdit->lineEdit()->del();
    QTest::keyClicks(dialog.FileEdit->lineEdit(), text);
}

} // namespace

TEST_F(GetFileGui, OkWantsANameOfAnExistingFile)
{
    TFileFrm dialog;
    dialog.Setup(QString(), QStringLiteral("Specify a PRN file, to which report was printed:"), QString(), nullptr);
    showActive(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "File");
    EXPECT_FALSE(dialog.OkBtn->isEnabled());
    type(dialog, QStringLiteral("   "));
    EXPECT_FALSE(dialog.OkBtn->isEnabled()) << "blanks are no name";
    const QString missing = home.path("data/gone.prn");
    type(dialog, missing);
    EXPECT_TRUE(dialog.OkBtn->isEnabled());
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    // A missing file does not end the dialog: it stays open with one stop message that quotes the
    // typed name.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, QStringLiteral("File %1 does not exist.").arg(missing));
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    // The same dialog goes on after the refusal, and correcting the name is enough for OK to close
    // it.
    type(dialog, existing);
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(mrOk));
}

TEST_F(GetFileGui, TrailingBlanksGoLeadingOnesStay)
{
    // A file whose name begins with blanks.
    const QString blankName = home.path("data") + QStringLiteral("/  lead.prn");
    {
        QFile f(blankName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Each row holds the typed text, whether the call succeeds and the name handed back. Three
    // blanks behind the name are cut off. The blanks in "/  lead.prn" belong to the file name and
    // stay. Two blanks before the full path also stay, which makes it the name of a file that does
    // not exist, so it is refused.
    const struct {
        QString typed;
        bool accepted;
        QString result;
    } cases[] = {
        {existing + "   ", true, existing},
        {blankName, true, blankName},
        {"  " + existing, false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Start values that show what was written: a cancelled call must leave "unchanged" in
        // place, and the 7 survives each case because no list is passed.
        QString name = QStringLiteral("unchanged");
        int index = 7;
        prompts.clear();
        // A refused name leaves the dialog visible, so Cancel has to be clicked then. Without it
        // the modal call below would not return.
        whenShown<TFileFrm>([&c](TFileFrm *dialog) {
            type(*dialog, c.typed);
            QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        });
        EXPECT_EQ(ShowGetFileDialog(name, index, QString(), QString(), QStringLiteral("File:"), nullptr), c.accepted);
        EXPECT_EQ(name, c.accepted ? c.result : QStringLiteral("unchanged"));
        EXPECT_EQ(index, 7);
        EXPECT_EQ(prompts.size(), c.accepted ? 0 : 1);
    }
}

TEST_F(GetFileGui, ListModeTakesAnyEntryAndGivesItsIndex)
{
    const QStringList printers{"Office", "Plotter", "Label writer"};
    TFileFrm dialog;
    dialog.Setup(QStringLiteral("Parameter Request"),
                 QStringLiteral("Printer Gone not found. Select the printer from the list:"), QString(), &printers);
    showActive(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Parameter Request");
    EXPECT_FALSE(dialog.FileEdit->isEditable());
    EXPECT_FALSE(dialog.BrowseBtn->isVisible());
    EXPECT_EQ(dialog.FileEdit->count(), 3);
    // The hidden browse button keeps its geometry, so its right edge is the measure for the box
    // that takes over its space.
    EXPECT_EQ(dialog.FileEdit->geometry().right(), dialog.BrowseBtn->geometry().right()) << "widened";
    EXPECT_FALSE(dialog.OkBtn->isEnabled());
    keepArtefact(grabImage(&dialog), "dialogs", "get-file-list");
    dialog.FileEdit->setCurrentIndex(1);
    EXPECT_TRUE(dialog.OkBtn->isEnabled());
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible()) << "no file is checked";
    EXPECT_TRUE(prompts.isEmpty());

    QString name;
    // Starts at -1, so the 2 expected below can come only from the chosen entry. The name receives
    // the text of that entry as well.
    int index = -1;
    whenShown<TFileFrm>([](TFileFrm *dialog) {
        dialog->FileEdit->setCurrentIndex(2);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowGetFileDialog(name, index, QString(), QString(), QStringLiteral("Pick:"), nullptr, &printers));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(name, "Label writer");
}

TEST_F(GetFileGui, BrowseFillsTheBoxAndMovesTheSharedFolders)
{
    TWZOpenDialog open;
    TWZSaveDialog save;
    QList<FileRequest> requests;
    // Answers in place of the system's file dialog: it keeps each request for the checks and
    // always picks the existing file.
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return existing;
    });
    // The dialog gets pointers to the two shared dialogs and changes their InitialDir. They are
    // declared before it and so outlive it.
    TFileFrm dialog(nullptr, {&open, &save});
    dialog.FileFilter = QStringLiteral("Printer files|*.prn");
    dialog.Setup(QString(), QStringLiteral("File:"), home.path("data/old.prn"), nullptr);
    showActive(&dialog);
    QTest::mouseClick(dialog.BrowseBtn, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, "Select a file");
    EXPECT_EQ(requests[0].filter, "Printer files|*.prn");
    // The preset name is split for the request into its folder and "old.prn", although no such
    // file was created.
    EXPECT_EQ(requests[0].directory, home.path("data"));
    EXPECT_EQ(requests[0].fileName, "old.prn");
    EXPECT_EQ(dialog.FileEdit->currentText(), existing);
    EXPECT_EQ(open.InitialDir, home.path("data"));
    EXPECT_EQ(save.InitialDir, home.path("data"));

    // Without a name the browse dialog names no file; without a filter it
    // offers all files.
    dialog.FileFilter.clear();
    type(dialog, QString());
    QTest::mouseClick(dialog.BrowseBtn, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].fileName, QString());
    EXPECT_EQ(requests[1].filter, "All files (*.*)|*.*");
}

TEST_F(GetFileGui, TheCompactedLayout)
{
    TFileFrm dialog;
    dialog.Setup(QString(), QStringLiteral("Specify a PRN file, to which report was printed:"), existing, nullptr);
    showActive(&dialog);
    EXPECT_EQ(dialog.FileEdit->x(), 8);
    // In Qt bottom() is the last pixel inside a rectangle, so + 1 gives the first one below it.
    // The gaps are thus 8 pixels under the label, 24 above the buttons and 16 below them.
    EXPECT_EQ(dialog.FileEdit->y(), dialog.Label1->geometry().bottom() + 1 + 8);
    EXPECT_EQ(dialog.FileEdit->geometry().right() + 1, dialog.BrowseBtn->x());
    EXPECT_EQ(dialog.BrowseBtn->y(), dialog.FileEdit->y());
    EXPECT_EQ(dialog.BrowseBtn->height(), dialog.FileEdit->height());
    EXPECT_EQ(dialog.OkBtn->y(), dialog.FileEdit->geometry().bottom() + 1 + 24);
    EXPECT_EQ(dialog.CancelBtn->y(), dialog.OkBtn->y());
    EXPECT_EQ(dialog.height(), dialog.OkBtn->geometry().bottom() + 1 + 16);
    EXPECT_FALSE(dialog.RBtnNewPath->isVisible());
    EXPECT_FALSE(dialog.RBtnRemove->isVisible());
    EXPECT_TRUE(dialog.OkBtn->isEnabled()) << "a name given enables OK at once";
    // Only direct children are compared, since their geometry is in the dialog's own coordinates,
    // just as rect() is.
    for (QWidget *child : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) {
            EXPECT_TRUE(dialog.rect().contains(child->geometry())) << child->objectName().toStdString();
        }
    keepArtefact(grabImage(&dialog), "dialogs", "get-file");
}

TEST_F(GetFileGui, TheSeamAnswersInTheDialogsPlace)
{
    const QStringList items{"A", "B"};
    // With IDOK and no list the name is accepted although the test creates no x.prn, and the index
    // stays 9. With a list the passed name is looked up: "B" gives index 1, while "C" is not in
    // it, so even IDOK returns false and leaves the 9.
    const struct {
        int answer;
        const QStringList *items;
        QString passed;
        bool result;
        int index;
    } cases[] = {
        {IDOK, nullptr, "x.prn  ", true, 9},
        {IDCANCEL, nullptr, "x.prn", false, 9},
        {IDOK, &items, "B", true, 1},
        {IDOK, &items, "C", false, 9},
    };
    for (const auto &c : cases) {
        dialogAnswer = c.answer;
        // Emptied for each case, so the size of 1 below counts this call alone.
        dialogs.clear();
        QString name = c.passed;
        int index = 9;
        EXPECT_EQ(ShowGetFileDialog(name, index, QString(), QString(), QStringLiteral("Which?"), nullptr, c.items),
                  c.result);
        EXPECT_EQ(index, c.index);
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].Dialog, "GetFile");
        EXPECT_EQ(dialogs[0].Message, "Which?");
    }
}
