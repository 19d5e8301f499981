/*
 * Asks what to do about a repository whose folder or database file is gone, and hands back a
 * change, a deletion or nothing. ShowReposDirDialog creates the dialog, fills it through Setup,
 * runs it and reads Answer afterwards. OkBtnClick stands between the two: it closes the dialog
 * only once the chosen action passes its checks. One form serves both variants, with IsFile
 * choosing the texts, the browse dialog and the kind of path accepted.
 */
#include "app/dialogs/ReposDirFrm.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <memory>

namespace tabulix {

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 254;
constexpr int kEditLeft = 150;

// The text is taken by value, so the replacement works on a copy; every %s in it gets the same
// name.
QString withName(QString text, const QString &name)
{
    return text.replace(QLatin1String("%s"), name);
}

} // namespace

// The list and the two dialogs are kept as plain pointers and not owned, so they must outlive this
// form. Each may be null.
TReposDirFrm::TReposDirFrm(QWidget *owner, const TDBConnectionInfoList *Databases, TWZOpenDialog *OpenDialog,
                           TWZDirDialog *DirDialog)
    : QDialog(VisibleOwner(owner), kDialogFlags), m_databases(Databases), m_openDialog(OpenDialog),
      m_dirDialog(DirDialog)
{
    setModal(true);
    setFixedSize(kWidth, kHeight);

    Label1 = MakeMessageLabel(this, QStringLiteral("Label1"));
    Label1->setGeometry(12, 12, kWidth - 24, 32);

    Label2 = MakeLabel(this, GetLngText(20201, QStringLiteral("Choose the needed action:")), 12, 52);

    RBtnChangePath = new QRadioButton(this);
    RBtnChangePath->setObjectName(QStringLiteral("RBtnChangePath"));
    RBtnChangePath->setGeometry(24, 74, kWidth - 36, 20);
    RBtnChangePath->setChecked(true);

    Label3 = MakeLabel(this, QString(), 44, 104);
    AliasEdit = new QLineEdit(this);
    AliasEdit->setObjectName(QStringLiteral("AliasEdit"));
    AliasEdit->setGeometry(kEditLeft, 100, kWidth - kEditLeft - 12, 23);
    Label3->setBuddy(AliasEdit);

    Label4 = MakeLabel(this, QString(), 44, 134);
    PathEdit = new QComboBox(this);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    PathEdit->setEditable(true);
    PathEdit->setInsertPolicy(QComboBox::NoInsert);
    // The width leaves room for the browse button: the box runs from 150 to 400, and the button
    // from 402 to 428, where AliasEdit also ends.
    PathEdit->setGeometry(kEditLeft, 130, kWidth - kEditLeft - 12 - 28, 23);
    Label4->setBuddy(PathEdit);
    BrowseBtn = MakeDialogButton(this, QStringLiteral("..."), mrNone, kWidth - 12 - 26, 130);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    BrowseBtn->resize(26, 23);
    BrowseBtn->setToolTip(GetLngText(20, QStringLiteral("Browse")));
    BrowseBtn->OnClick = [this](QObject *) { BrowseBtnClick(); };

    RBtnDeleteRepos = new QRadioButton(GetLngText(20203, QStringLiteral("Delete the repository")), this);
    RBtnDeleteRepos->setObjectName(QStringLiteral("RBtnDeleteRepos"));
    RBtnDeleteRepos->setGeometry(24, 164, kWidth - 36, 20);
    RBtnNothing = new QRadioButton(GetLngText(20204, QStringLiteral("Do nothing")), this);
    RBtnNothing->setObjectName(QStringLiteral("RBtnNothing"));
    RBtnNothing->setGeometry(24, 188, kWidth - 36, 20);

    // OK carries mrNone, unlike Cancel, because OkBtnClick decides whether the dialog may close.
    OkBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, kWidth - 200, kHeight - 40);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    OkBtn->OnClick = [this](QObject *) { OkBtnClick(); };
    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, kWidth - 100, kHeight - 40);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);

    setTabOrder(RBtnChangePath, AliasEdit);
    setTabOrder(AliasEdit, PathEdit);
    setTabOrder(PathEdit, BrowseBtn);
    setTabOrder(BrowseBtn, RBtnDeleteRepos);
    setTabOrder(RBtnDeleteRepos, RBtnNothing);
    setTabOrder(RBtnNothing, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    ApplyFormStyle(this);
}

// Must run before the dialog is shown, since the constructor leaves the message, the caption and
// the variant's labels without text. The alias is stored as it comes; OkBtnClick trims it when
// comparing.
void TReposDirFrm::Setup(const QString &Name, bool File, const QString &Path, const QString &Alias)
{
    RepositoryName = Name;
    IsFile = File;
    OldAlias = Alias;
    AliasEdit->setText(Alias);
    PathEdit->setEditText(Path);
    // Texts of the folder and the file variant: caption, message, change
    // choice, alias label, path label.
    struct Text {
        int id;
        const char *english;
    };
    // The first row is the folder variant and the second the file variant. Only ids and English
    // texts are static; the wording is looked up at each Setup.
    static const Text texts[2][5] = {
        {{20200, "Repository Folder"},
         {116, "The folder referenced by the repository '%s' does not exist."},
         {20202, "Change the folder path"},
         {20205, "Folder alias:"},
         {20206, "Folder path:"}},
        {{20207, "Repository Database File"},
         {121, "The file referenced by the repository '%s' does not exist."},
         {20208, "Change the file path"},
         {20209, "File alias:"},
         {20210, "File path:"}},
    };
    const Text *variant = texts[IsFile ? 1 : 0];
    const auto text = [variant](int i) { return GetLngText(variant[i].id, QString::fromLatin1(variant[i].english)); };
    setWindowTitle(text(0));
    Label1->setText(withName(text(1), Name));
    RBtnChangePath->setText(text(2));
    Label3->setText(text(3));
    Label4->setText(text(4));
    // Both labels were created with empty text, so they have to be sized again to show the new
    // one.
    Label3->adjustSize();
    Label4->adjustSize();
}

void TReposDirFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The button takes its top and height from the path box as it stands when shown, keeping the
    // two level whatever height the box has by then.
    BrowseBtn->setGeometry(BrowseBtn->x(), PathEdit->y(), BrowseBtn->width(), PathEdit->height());
    AliasEdit->setFocus();
}

QString TReposDirFrm::AliasText() const
{
    return AliasEdit->text().trimmed();
}

QString TReposDirFrm::PathText() const
{
    return PathEdit->currentText().trimmed();
}

// Puts the picked file or folder into the path box; a cancelled dialog leaves the box as it was.
// Nothing is checked here, as OkBtnClick tests the path later.
void TReposDirFrm::BrowseBtnClick()
{
    const QString path = PathText();
    if (IsFile) {
        std::unique_ptr<TWZOpenDialog> own;
        TWZOpenDialog *dialog = m_openDialog;
        if (!dialog) {
            own = std::make_unique<TWZOpenDialog>();
            dialog = own.get();
        }
        // A dialog passed in is shared with its owner, so a title left from another use is cleared
        // first.
        dialog->Title.clear();
        // The current path is handed over only if it exists; otherwise the dialog starts from
        // whatever it already holds.
        if (QFileInfo(path).isFile())
            dialog->FileName = path;
        if (dialog->Execute())
            PathEdit->setEditText(dialog->FileName);
    } else {
        std::unique_ptr<TWZDirDialog> own;
        TWZDirDialog *dialog = m_dirDialog;
        if (!dialog) {
            own = std::make_unique<TWZDirDialog>();
            dialog = own.get();
        }
        dialog->Title = GetLngText(20074, QStringLiteral("Select folder"));
        if (QFileInfo(path).isDir())
            dialog->Directory = path;
        if (dialog->Execute())
            PathEdit->setEditText(dialog->Directory);
    }
}

// The focus moves after the message is answered, so the user returns to the box at fault while the
// form stays open.
void TReposDirFrm::Refuse(const QString &Message, QWidget *Box)
{
    PromptMessage(Message, QString(), MB_OK, MB_ICONSTOP);
    Box->setFocus();
}

// Checks only what the chosen action needs, and the first failure ends the click with the dialog
// still open. Alias and path matter only for a change; a deletion needs a confirmation, and doing
// nothing passes straight through.
void TReposDirFrm::OkBtnClick()
{
    if (RBtnChangePath->isChecked()) {
        const QString alias = AliasText();
        if (alias.isEmpty())
            return Refuse(GetLngText(99, QStringLiteral("Name required.")), AliasEdit);
        // The connection keeps its own alias in any case; any other
        // connection's name is taken, whatever its case.
        const TDBConnectionInfoList *databases = m_databases;
        // With the old alias "Main", typing "MAIN" compares equal and skips the lookup, which
        // could otherwise find the connection's own entry.
        if (databases && alias.compare(OldAlias.trimmed(), Qt::CaseInsensitive) != 0 &&
            databases->IndexOfName(alias) >= 0)
            return Refuse(withName(GetLngText(117, QStringLiteral("The name '%s' is already taken.")), alias),
                          AliasEdit);
        const QString path = PathText();
        if (path.isEmpty())
            return Refuse(IsFile ? GetLngText(73, QStringLiteral("File name required."))
                                 : GetLngText(105, QStringLiteral("Folder name required.")),
                          PathEdit);
        // A path that exists but is of the other kind is refused too: isFile is false for a
        // folder, and isDir is false for a file.
        if (IsFile && !QFileInfo(path).isFile())
            return Refuse(withName(GetLngText(93, QStringLiteral("File %s does not exist.")), path), PathEdit);
        if (!IsFile && !QFileInfo(path).isDir())
            return Refuse(withName(GetLngText(106, QStringLiteral("Folder %s does not exist.")), path), PathEdit);
    } else if (RBtnDeleteRepos->isChecked()) {
        if (PromptMessage(withName(GetLngText(128, QStringLiteral("Delete %s?")), RepositoryName), QString(),
                          MB_YESNO, MB_ICONEXCLAMATION) != IDYES)
            return;
    }
    // "Do nothing" also closes with mrOk; Answer is what turns it into crftCancel.
    done(mrOk);
}

// Reads the dialog's result, so it is meaningful only after the dialog has closed. A dialog that
// was cancelled gives crftCancel whichever radio button is checked.
TChangeReportFolderOrFileType TReposDirFrm::Answer() const
{
    if (result() != mrOk || RBtnNothing->isChecked())
        return crftCancel;
    return RBtnDeleteRepos->isChecked() ? crftDelete : crftChange;
}

TChangeReportFolderOrFileType ShowReposDirDialog(QWidget *Owner, const QString &RepositoryName, bool IsFile,
                                                 QString &Path, QString &Alias,
                                                 const TDBConnectionInfoList *Databases, TWZOpenDialog *OpenDialog,
                                                 TWZDirDialog *DirDialog)
{
    TChangeReportFolderOrFileType answer = crftCancel;
    // Tells a dialog that really ran from an answer given in its place, because the two are read
    // differently at the end.
    bool shown = false;
    const int seam = ExecuteDialog(QStringLiteral("RepositoryFolder"), [&] {
        shown = true;
        QPointer<TReposDirFrm> dialog = new TReposDirFrm(Owner, Databases, OpenDialog, DirDialog);
        TDialogDeleter guard(dialog);
        dialog->Setup(RepositoryName, IsFile, Path, Alias);
        CenterFormOnOwner(dialog);
        dialog->exec();
        // If the dialog was destroyed during exec, the answer is still crftCancel, and Path and
        // Alias are untouched.
        if (!dialog)
            return int(IDCANCEL);
        answer = dialog->Answer();
        if (answer == crftChange) {
            Path = dialog->PathText();
            Alias = dialog->AliasText();
        }
        // This value only ends the call; since shown is set, the result comes from answer, even
        // for a deletion or a cancel.
        return int(IDOK);
    });
    if (shown)
        return answer;
    // Without the dialog, none of the checks in OkBtnClick have run, and IDOK reports a change
    // with Path and Alias exactly as the caller passed them.
    return seam == IDOK ? crftChange : seam == IDYES ? crftDelete : crftCancel;
}

} // namespace tabulix
