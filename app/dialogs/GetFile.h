#pragma once

// The file-name dialog: asks for an existing file, with a browse button
// that opens the program's open dialog, or, given a list, for one of its
// entries.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QRadioButton;

namespace tabulix {

class TWZButton;
class TWZOpenDialog;
class TWZSaveDialog;

// The main window's open and save dialogs: browsing starts in the open
// dialog, and the folder of a chosen file becomes the initial folder of
// both. Without them a dialog of its own is used.
struct TSharedFileDialogs {
    TWZOpenDialog *Open = nullptr;
    TWZSaveDialog *Save = nullptr;
};

// The dialogs of the program's main window while it is there; browsing
// without dialogs given uses these.
void SetSharedFileDialogs(TSharedFileDialogs Dialogs);
TSharedFileDialogs SharedFileDialogs();

class TFileFrm : public QDialog {
    Q_OBJECT
public:
    // Without an open dialog given, the shared ones.
    explicit TFileFrm(QWidget *owner = nullptr, TSharedFileDialogs Dialogs = SharedFileDialogs());

    // The filter of the browse dialog ("Text files|*.txt"); empty for all
    // files.
    QString FileFilter;

    // Fills the dialog and compacts its layout; with Items the box becomes
    // a list of them and browsing goes.
    void Setup(const QString &Caption, const QString &Prompt, const QString &FileName, const QStringList *Items);
    // Whether the dialog picks an entry of a list.
    bool ListMode() const { return m_listMode; }
    // What the box holds, without trailing blanks.
    QString FileNameText() const;

    QLabel *Label1 = nullptr;
    QComboBox *FileEdit = nullptr;
    TWZButton *BrowseBtn = nullptr;
    TWZButton *OkBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    // Kept for the window's other use; always hidden here.
    QRadioButton *RBtnNewPath = nullptr;
    QRadioButton *RBtnRemove = nullptr;

    void BrowseBtnClick();
    void OkBtnClick();

private:
    void UpdateOk();

    TSharedFileDialogs m_dialogs;
    bool m_listMode = false;
};

// Asks for an existing file, or with Items for one of them. True on OK with
// FileName set (trailing blanks dropped) and, in list mode, ItemIndex the
// chosen entry; false leaves both alone. The prompt seam answers as
// "GetFile" in the dialog's place (IDOK keeps FileName; in list mode it
// must name an entry).
bool ShowGetFileDialog(QString &FileName, int &ItemIndex, const QString &Caption, const QString &Filter,
                       const QString &Prompt, QWidget *Owner, const QStringList *Items = nullptr,
                       TSharedFileDialogs Dialogs = SharedFileDialogs());

} // namespace tabulix
