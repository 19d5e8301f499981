#pragma once

// Asked when the folder of a folder repository, or the database file of a
// database repository, is gone: give the repository another path (and its
// connection another alias), delete the repository, or leave it as it is.

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tabulix {

class TDBConnectionInfoList;
class TWZButton;
class TWZDirDialog;
class TWZOpenDialog;

// The answers to a repository whose folder or database file is missing.
enum TChangeReportFolderOrFileType { crftNone, crftChange, crftDelete, crftCancel };

class TReposDirFrm : public QDialog {
    Q_OBJECT
public:
    // Databases: the registered connections checked for a taken alias
    // (none checked without a list). The browse button asks through the
    // file and folder dialogs given (the main window's, which keep their
    // last folder), else through dialogs of its own.
    explicit TReposDirFrm(QWidget *owner = nullptr, const TDBConnectionInfoList *Databases = nullptr,
                          TWZOpenDialog *OpenDialog = nullptr, TWZDirDialog *DirDialog = nullptr);

    // Sets the texts of the variant and shows the repository's name, path
    // and alias; the alias is remembered as OldAlias.
    void Setup(const QString &RepositoryName, bool IsFile, const QString &Path, const QString &Alias);

    QString OldAlias;
    QString RepositoryName;
    bool IsFile = false;

    QLabel *Label1 = nullptr; // the message
    QLabel *Label2 = nullptr; // "Choose the needed action:"
    QLabel *Label3 = nullptr; // the alias label
    QLabel *Label4 = nullptr; // the path label
    QRadioButton *RBtnChangePath = nullptr;
    QRadioButton *RBtnDeleteRepos = nullptr;
    QRadioButton *RBtnNothing = nullptr;
    QLineEdit *AliasEdit = nullptr;
    QComboBox *PathEdit = nullptr;
    TWZButton *BrowseBtn = nullptr;
    TWZButton *OkBtn = nullptr;
    TWZButton *CancelBtn = nullptr;

    void BrowseBtnClick();
    // Checks the choice; the dialog closes only when it holds.
    void OkBtnClick();
    // The answer of a closed dialog.
    TChangeReportFolderOrFileType Answer() const;
    // The trimmed texts of the boxes.
    QString AliasText() const;
    QString PathText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Shows a failure with the error icon and puts the focus on the box.
    void Refuse(const QString &Message, QWidget *Box);

    const TDBConnectionInfoList *m_databases;
    TWZOpenDialog *m_openDialog;
    TWZDirDialog *m_dirDialog;
};

// Asks what becomes of a repository whose folder (or, IsFile, database file)
// is missing: crftChange with the new path and alias in Path and Alias,
// crftDelete, or crftCancel. A handler of the prompt seam answers in the
// dialog's place as "RepositoryFolder": IDOK is a change to the path and
// alias as they came, IDYES a deletion, anything else cancels.
TChangeReportFolderOrFileType ShowReposDirDialog(QWidget *Owner, const QString &RepositoryName, bool IsFile,
                                                 QString &Path, QString &Alias,
                                                 const TDBConnectionInfoList *Databases = nullptr,
                                                 TWZOpenDialog *OpenDialog = nullptr,
                                                 TWZDirDialog *DirDialog = nullptr);

} // namespace tabulix
