// The missing-repository dialog: the texts of its folder and file variants,
// the checks of a new alias and path, deleting, browsing, and the answers.
#include "app/dialogs/ReposDirFrm.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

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

// Provides two known connections, and one folder and one file that exist below the test's home.
// "Reports" is the alias the dialogs are set up with, "Sales" the name taken by another
// connection, so tests can tell keeping one's own name from clashing.
class ReposDirFrmGui : public DialogGuiTest {
protected:
    void SetUp() override
    {
        DialogGuiTest::SetUp();
        databases.Add(QStringLiteral("Sales"), QString(), QString(), QString(), ddSQLite, dntFile, grwFireDAC);
        databases.Add(QStringLiteral("Reports"), QString(), QString(), QString(), ddUnknown, dntFolder, grwFileSystem);
        folder = home.path("moved");
        QDir().mkpath(folder);
        file = home.path("reports.db");
        // Opening for writing creates the empty file, and the QFile closes it when SetUp returns.
        // If opening fails, the fatal assertion keeps the test body from running against a file
        // that is not there.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TDBConnectionInfoList databases;
    QString folder;
    QString file;
};

// Sets the dialog's boxes and choice and clicks OK.
void submit(TReposDirFrm &dialog, const QString &alias, const QString &path, QRadioButton *choice = nullptr)
{
    (choice ? choice : dialog.RBtnChangePath)->setChecked(true);
    // Without a choice the change option is selected, so callers that test the checks pass the two
    // texts alone. The click sends them through the dialog's own checks, which may leave it open.
    dialog.AliasEdit->setText(alias);
    dialog.PathEdit->setEditText(path);
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
}

} // namespace

TEST_F(ReposDirFrmGui, FolderAndFileVariantsSayWhatIsMissing)
{
    const struct {
        bool isFile;
        QString caption, message, change, alias, path;
    } cases[] = {
        {false, "Repository Folder", "The folder referenced by the repository 'Monthly' does not exist.",
         "Change the folder path", "Folder alias:", "Folder path:"},
        {true, "Repository Database File", "The file referenced by the repository 'Monthly' does not exist.",
         "Change the file path", "File alias:", "File path:"},
    };
    for (const auto &c : cases) {
        TReposDirFrm dialog(nullptr, &databases);
        dialog.Setup(QStringLiteral("Monthly"), c.isFile, QStringLiteral("/gone/reports"), QStringLiteral("Reports"));
        showActive(&dialog);
        EXPECT_EQ(dialog.windowTitle(), c.caption);
        EXPECT_EQ(dialog.Label1->text(), c.message);
        EXPECT_EQ(dialog.RBtnChangePath->text(), c.change);
        EXPECT_EQ(dialog.Label3->text(), c.alias);
        EXPECT_EQ(dialog.Label4->text(), c.path);
        EXPECT_EQ(dialog.Label2->text(), "Choose the needed action:");
        EXPECT_TRUE(dialog.RBtnChangePath->isChecked());
        EXPECT_EQ(dialog.OldAlias, "Reports");
        EXPECT_EQ(dialog.AliasEdit->text(), "Reports");
        EXPECT_EQ(dialog.PathEdit->currentText(), "/gone/reports");
        EXPECT_EQ(QApplication::focusWidget(), dialog.AliasEdit);
        EXPECT_EQ(dialog.BrowseBtn->height(), dialog.PathEdit->height());
        EXPECT_EQ(dialog.BrowseBtn->y(), dialog.PathEdit->y());
        // Every control fits in the window.
        for (QWidget *child : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(dialog.rect().contains(child->geometry())) << child->objectName().toStdString();
        keepArtefact(grabImage(&dialog), "dialogs", c.isFile ? "repository-file" : "repository-folder");
    }
}

TEST_F(ReposDirFrmGui, ChangeChecksTheAliasAndThePath)
{
    // The rows show the order of the checks: the alias comes first, so a blank alias or a taken
    // one is reported even when the path is empty too. Outer blanks are cut and case is ignored,
    // so " sALES " clashes with "Sales" and is quoted back as 'sALES'.
    const struct {
        bool isFile;
        QString alias, path, message;
        const char *focus;
    } refused[] = {
        {false, "  ", "", "Name required.", "AliasEdit"},
        // Another connection's name, whatever its case.
        {false, "Sales", "", "The name 'Sales' is already taken.", "AliasEdit"},
        {false, " sALES ", "", "The name 'sALES' is already taken.", "AliasEdit"},
        {false, "Reports", " ", "Folder name required.", "PathEdit"},
        {true, "Reports", "", "File name required.", "PathEdit"},
        {false, "Reports", "/gone/reports", "Folder /gone/reports does not exist.", "PathEdit"},
        {true, "Reports", "/gone/reports.db", "File /gone/reports.db does not exist.", "PathEdit"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.message.toStdString());
        prompts.clear();
        TReposDirFrm dialog(nullptr, &databases);
        dialog.Setup(QStringLiteral("Monthly"), c.isFile, QString(), QStringLiteral("Reports"));
        showActive(&dialog);
        submit(dialog, c.alias, c.path);
        // Exactly one message is allowed, as the checks stop at the first problem; the dialog
        // stays open for another try.
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, c.message);
        EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QWidget *focus = QApplication::focusWidget();
        // An editable combo box can hand the focus to the line edit inside it. The parent is taken
        // then, so that the name compared is that of PathEdit.
        if (focus->parentWidget() == dialog.PathEdit)
            focus = dialog.PathEdit;
        EXPECT_EQ(focus->objectName(), c.focus);
    }

    // A folder for a file, or a file for a folder, is refused as well.
    for (bool isFile : {false, true}) {
        prompts.clear();
        TReposDirFrm dialog(nullptr, &databases);
        dialog.Setup(QStringLiteral("Monthly"), isFile, QString(), QStringLiteral("Reports"));
        showActive(&dialog);
        // The two paths are swapped on purpose: both exist, but as the other kind, so a plain test
        // for existence would let them pass.
        submit(dialog, QStringLiteral("Reports"), isFile ? folder : file);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].Message.endsWith(" does not exist.")) << prompts[0].Message.toStdString();
    }

    const struct {
        bool isFile;
        QString alias;
    } accepted[] = {
        {false, "Reports"},    // the old alias unchanged
        {false, "REPORTS"},    // the old alias in another case: still its own name
        {false, " Archive "},  // a free name
        {true, "Reports"},
    };
    for (const auto &c : accepted) {
        SCOPED_TRACE(c.alias.toStdString());
        prompts.clear();
        TReposDirFrm dialog(nullptr, &databases);
        dialog.Setup(QStringLiteral("Monthly"), c.isFile, QString(), QStringLiteral("Reports"));
        showActive(&dialog);
        // Here the path fits the variant, so the alias alone decides. The old alias is exempt from
        // the clash check, even as "REPORTS", although a connection of that name is in the list.
        submit(dialog, c.alias, c.isFile ? file : folder);
        EXPECT_TRUE(prompts.isEmpty());
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Answer(), crftChange);
        EXPECT_EQ(dialog.AliasText(), c.alias.trimmed());
    }
}

TEST_F(ReposDirFrmGui, DeleteIsAskedAndDoNothingCancels)
{
    TReposDirFrm dialog(nullptr, &databases);
    dialog.Setup(QStringLiteral("Monthly"), false, QStringLiteral("/gone"), QStringLiteral("Reports"));
    showActive(&dialog);
    // The first answer to the question is No, so the dialog must stay open with its choice kept;
    // the second click on OK, with Yes as the answer, closes it.
    answer = IDNO;
    // Alias and path are empty here, and still the question is the one message: deleting skips the
    // checks of both boxes.
    submit(dialog, QString(), QString(), dialog.RBtnDeleteRepos);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Delete Monthly?");
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    EXPECT_TRUE(dialog.isVisible());
    answer = IDYES;
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Answer(), crftDelete);

    // Do nothing closes without a question and changes nothing; so does
    // Cancel whatever is chosen.
    TReposDirFrm nothing(nullptr, &databases);
    nothing.Setup(QStringLiteral("Monthly"), false, QStringLiteral("/gone"), QStringLiteral("Reports"));
    showActive(&nothing);
    // The delete part has left its questions in the list. It is emptied because both dialogs below
    // must add none.
    prompts.clear();
    submit(nothing, QString(), QString(), nothing.RBtnNothing);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(nothing.isVisible());
    EXPECT_EQ(nothing.Answer(), crftCancel);

    TReposDirFrm cancelled(nullptr, &databases);
    cancelled.Setup(QStringLiteral("Monthly"), false, QStringLiteral("/gone"), QStringLiteral("Reports"));
    showActive(&cancelled);
    // Delete is chosen but not confirmed with OK, so Escape must win and no question may appear.
    cancelled.RBtnDeleteRepos->setChecked(true);
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_EQ(cancelled.Answer(), crftCancel);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ReposDirFrmGui, BrowseStartsAtAnExistingPathAndTakesTheChoice)
{
    QList<FileRequest> requests;
    QString chosen;
    // The handler captures by reference, so changing chosen between clicks changes the next
    // answer. An empty string plays the part of a cancelled choice.
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return chosen;
    });

    TReposDirFrm dialog(nullptr, &databases);
    dialog.Setup(QStringLiteral("Monthly"), false, folder, QStringLiteral("Reports"));
    // The folder is not created first: browsing puts the choice into the box as it is, and the
    // check waits for OK.
    chosen = home.path("other");
    QTest::mouseClick(dialog.BrowseBtn, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, FileRequest::Folder);
    EXPECT_EQ(requests[0].title, "Select folder");
    // Compared as QDir, so a different spelling of the same folder, such as a trailing slash, does
    // not count as a difference.
    EXPECT_EQ(QDir(requests[0].directory), QDir(folder));
    EXPECT_EQ(dialog.PathEdit->currentText(), chosen);

    // A cancelled choice keeps the path.
    chosen.clear();
    QTest::mouseClick(dialog.BrowseBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.PathEdit->currentText(), home.path("other"));

    TReposDirFrm fileDialog(nullptr, &databases);
    fileDialog.Setup(QStringLiteral("Monthly"), true, file, QStringLiteral("Reports"));
    chosen = home.path("new.db");
    QTest::mouseClick(fileDialog.BrowseBtn, Qt::LeftButton);
    // The list already has two requests from the folder dialog, the cancelled one included, so the
    // file request is the third, at index 2.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[2].kind, FileRequest::Open);
    EXPECT_TRUE(requests[2].title.isEmpty());
    EXPECT_EQ(requests[2].fileName, file);
    EXPECT_EQ(fileDialog.PathEdit->currentText(), chosen);
}

TEST_F(ReposDirFrmGui, AnswerCarriesTheNewPathAndAlias)
{
    QString path = QStringLiteral("/gone/reports");
    QString alias = QStringLiteral("Reports");
    // The text is typed over the selected old one, with blanks around the alias and behind the
    // path; the values handed back below have lost them.
    whenShown<TReposDirFrm>([this](TReposDirFrm *dialog) {
        dialog->AliasEdit->selectAll();
        QTest::keyClicks(dialog->AliasEdit, QStringLiteral(" Archive "));
        dialog->PathEdit->lineEdit()->selectAll();
        QTest::keyClicks(dialog->PathEdit->lineEdit(), folder + QStringLiteral(" "));
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    EXPECT_EQ(ShowReposDirDialog(nullptr, QStringLiteral("Monthly"), false, path, alias, &databases), crftChange);
    EXPECT_EQ(path, folder);
    EXPECT_EQ(alias, "Archive");

    // Anything but a change leaves the path and alias as they were.
    for (const char *how : {"delete", "nothing", "cancel", "close"}) {
        SCOPED_TRACE(how);
        // Yes is preset for the question that the delete case asks; a No would leave the dialog
        // open and the call waiting.
        answer = IDYES;
        QString p = QStringLiteral("/gone/reports"), a = QStringLiteral("Reports");
        whenShown<TReposDirFrm>([how](TReposDirFrm *dialog) {
            // The alias is altered in each case before the dialog ends, so an unchanged variable
            // proves that the edit was dropped and not merely absent.
            dialog->AliasEdit->setText(QStringLiteral("Other"));
            // Wrapping the pointer in a QByteArray compares the characters; comparing two plain
            // char pointers would compare addresses.
            if (QByteArray(how) == "delete" || QByteArray(how) == "nothing") {
                (QByteArray(how) == "delete" ? dialog->RBtnDeleteRepos : dialog->RBtnNothing)->setChecked(true);
                QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
            } else if (QByteArray(how) == "cancel") {
                QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
            } else {
                dialog->close();
            }
        });
        const TChangeReportFolderOrFileType result =
            ShowReposDirDialog(nullptr, QStringLiteral("Monthly"), false, p, a, &databases);
        EXPECT_EQ(result, QByteArray(how) == "delete" ? crftDelete : crftCancel);
        EXPECT_EQ(p, "/gone/reports");
        EXPECT_EQ(a, "Reports");
    }

    // Unattended runs answer through the seam.
    const struct {
        // IDOK means change and IDYES delete, while IDCANCEL and IDNO both give cancel. Nobody
        // edits the boxes in such a run, so the path stays the same even for a change.
        int seam;
        TChangeReportFolderOrFileType result;
    } seams[] = {{IDOK, crftChange}, {IDYES, crftDelete}, {IDCANCEL, crftCancel}, {IDNO, crftCancel}};
    for (const auto &s : seams) {
        dialogAnswer = s.seam;
        QString p = QStringLiteral("/gone/reports"), a = QStringLiteral("Reports");
        EXPECT_EQ(ShowReposDirDialog(nullptr, QStringLiteral("Monthly"), false, p, a, &databases), s.result);
        EXPECT_EQ(p, "/gone/reports");
        EXPECT_EQ(dialogs.last().Dialog, "RepositoryFolder");
    }
}
