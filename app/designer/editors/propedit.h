#pragma once

// The editor of long texts and pictures of report objects: a memo (text
// mode) or a picture with its frame and the Stretch box (picture mode), and
// buttons that load, save and clear the content. The caller picks the mode
// by hiding the controls of the other one, fills the dialog and takes the
// content back after OK.

#include "app/dialogs/GetFile.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <memory>

class QCheckBox;
class QFrame;
class QPlainTextEdit;

namespace tabulix {

class TWZButton;

// The picture of the editor: drawn over the whole control when stretched,
// else at its own size from the top left corner.
class TPropEdImage : public QWidget {
    Q_OBJECT
public:
    explicit TPropEdImage(QWidget *parent = nullptr);

    const QImage &Picture() const { return m_picture; }
    void SetPicture(const QImage &picture);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    bool m_stretch = true;
};

class TPropEdFrm : public QDialog {
    Q_OBJECT
public:
    // Without file dialogs given, the main window's; without those, the
    // editor's own.
    explicit TPropEdFrm(QWidget *owner = nullptr, TSharedFileDialogs Dialogs = SharedFileDialogs());
    ~TPropEdFrm() override;

    // Picture mode while the picture is not hidden.
    bool PictureMode() const;
    // The size the user cannot make the window smaller than.
    static constexpr int MinWidth = 412;
    static constexpr int MinHeight = 296;

    void StretchCheckClick();
    void ClearBtnClick();
    void LoadBtnClick();
    void SaveBtnClick();
    void OKBtnClick();

    QFrame *Bevel1 = nullptr;
    TPropEdImage *Image1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    TWZButton *LoadBtn = nullptr;
    TWZButton *SaveBtn = nullptr;
    TWZButton *ClearBtn = nullptr;
    TWZButton *OKBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    QCheckBox *StretchCheck = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // F1 anywhere in the editor shows the report builder's topic.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Both dialogs start where the last file was chosen.
    void SyncFolders(const QString &FileName);
    void SavePicture(const QString &FileName) const;

    TSharedFileDialogs m_dialogs;
    std::unique_ptr<TWZOpenDialog> m_ownOpen;
    std::unique_ptr<TWZSaveDialog> m_ownSave;
};

// Long text of a property: true on OK with the edited text in Text. The
// prompt seam answers as "PropEdit" in the editor's place (IDOK keeps the
// text as it came).
bool EditTextProperty(QWidget *Owner, const QString &Caption, QString &Text);
// The picture of a property, as EditTextProperty; an empty picture is none.
bool EditPictureProperty(QWidget *Owner, const QString &Caption, QImage &Picture);

} // namespace tabulix
