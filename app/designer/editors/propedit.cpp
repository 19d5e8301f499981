/*
 * Edits a long text or a picture in one modal dialog and changes the caller's value on OK alone.
 * EditTextProperty and EditPictureProperty both go through runEditor, which creates the dialog,
 * hides the controls of the other mode, fills it, runs it and reads the content back before the
 * dialog is destroyed. The hidden or shown state of Image1 is the mode itself: the load, save and
 * clear handlers ask PictureMode to choose between picture and memo. Load and Save work through
 * two file dialogs, shared or the editor's own, whose start folders are kept equal.
 */
#include "app/designer/editors/propedit.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileText.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringDecoder>

namespace tabulix {

namespace propedit {

constexpr int kClientWidth = 416;
constexpr int kClientHeight = 258;
constexpr int kButtonWidth = 97;
constexpr int kButtonHeight = 28;
constexpr int kButtonLeft = 307;
// The enhanced metafile's picture type: the extension alone gives the
// bitmap type for every metafile name.
constexpr int kMetafileType = 5;

// Controls that follow every edge of the window keep their distance to the
// right and the bottom edge as designed.
QRect anchoredAll(const QRect &designed, QSize client)
{
    // QRect::right() is left + width - 1, hence the extra 1. The frame at x 8 with width 286 has
    // right() 293, so its margin is 416 - 293 - 1 = 122; in a client 500 wide its right() becomes
    // 500 - 122 - 1 = 377, a width of 370, which is the same 84 pixels wider as the window.
    const int right = kClientWidth - designed.right() - 1;
    const int bottom = kClientHeight - designed.bottom() - 1;
    return QRect(designed.topLeft(), QPoint(client.width() - right - 1, client.height() - bottom - 1));
}

// Positions in the designed client of 416 x 258. resizeEvent computes from these constants and not
// from the current geometry, so repeated resizing cannot add up errors. The picture lies 4 pixels
// inside the frame on each side.
const QRect kBevelRect(8, 8, 286, 241);
const QRect kImageRect(12, 12, 278, 233);
const QRect kMemoRect(8, 8, 285, 241);
const QRect kStretchRect(307, 232, 97, 17);

// Descriptions and patterns alternate, separated by bars. SaveBtnClick selects the text entry with
// FilterIndex 1, so that entry has to stay first.
QString textFilter()
{
    return GetLngText(207, QStringLiteral("Text files (*.txt)|*.txt")) + QLatin1Char('|')
           + GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
}

} // namespace propedit

// ---------------------------------------------------------------- image

TPropEdImage::TPropEdImage(QWidget *parent) : QWidget(parent)
{
}

// QImage shares its pixels until one side changes, so taking the picture is cheap. A null image is
// a valid argument and is how Clear empties the control.
void TPropEdImage::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void TPropEdImage::SetStretch(bool on)
{
    if (on == m_stretch)
        return;
    m_stretch = on;
    update();
}

void TPropEdImage::paintEvent(QPaintEvent *)
{
    // Without a picture nothing is drawn and the background set by the dialog shows.
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    if (m_stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The target is the whole control, so the proportions are not kept: a picture of 100 x 50
        // is drawn at 278 x 233 in the designed size.
        painter.drawImage(rect(), m_picture);
    } else {
        // What reaches beyond the control is cut off; there is no scrolling.
        painter.drawImage(0, 0, m_picture);
    }
}

// ---------------------------------------------------------------- dialog

TPropEdFrm::TPropEdFrm(QWidget *owner, TSharedFileDialogs Dialogs)
    : QDialog(VisibleOwner(owner),
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_dialogs(Dialogs)
{
    using namespace propedit;
    setObjectName(QStringLiteral("PropEdFrm"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    SetBackgroundColor(this, clBtnHighlight);
    resize(kClientWidth, kClientHeight);

    // Siblings made later lie above earlier ones, so the frame has to be made before the picture
    // that shows inside it.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(kBevelRect);

    Image1 = new TPropEdImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(kImageRect);

    // The memo takes nearly the same place as the frame and the picture and lies above them, which
    // is why runEditor has to hide one of the two sets.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(kMemoRect);
    Memo1->setFont(QFont(QStringLiteral("Tahoma"), 8));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter sees the memo's key presses before the memo does; eventFilter uses this for
    // Ctrl+A.
    Memo1->installEventFilter(this);

    const auto button = [this](const char *name, const QString &caption, int result, int top) {
        TWZButton *b = MakeDialogButton(this, caption, result, kButtonLeft, top);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
        b->SetLeftText(false);
        b->SetDrawFocus(true);
        b->SetFlat(false);
        return b;
    };
    LoadBtn = button("LoadBtn", GetLngText(14, QStringLiteral("&Load...")), mrNone, 8);
    SaveBtn = button("SaveBtn", GetLngText(15, QStringLiteral("&Save...")), mrNone, 40);
    ClearBtn = button("ClearBtn", GetLngText(12, QStringLiteral("&Clear")), mrNone, 72);
    // OK carries mrNone and closes through OKBtnClick, while Cancel has no handler here and relies
    // on its mrCancel result.
    OKBtn = button("OKBtn", QStringLiteral("OK"), mrNone, 132);
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", GetLngText(1, QStringLiteral("Cancel")), mrCancel, 164);
    CancelBtn->SetCancel(true);
    LoadBtn->OnClick = [this](QObject *) { LoadBtnClick(); };
    SaveBtn->OnClick = [this](QObject *) { SaveBtnClick(); };
    ClearBtn->OnClick = [this](QObject *) { ClearBtnClick(); };
    OKBtn->OnClick = [this](QObject *) { OKBtnClick(); };

    StretchCheck = new QCheckBox(GetLngText(40631, QStringLiteral("Stretch")), this);
    StretchCheck->setObjectName(QStringLiteral("StretchCheck"));
    StretchCheck->setGeometry(kStretchRect);
    // Agrees with the initial m_stretch of TPropEdImage. The clicked signal connected below comes
    // from the user and not from setChecked, so a program that changes the box has to call
    // StretchCheckClick itself.
    StretchCheck->setChecked(true);
    connect(StretchCheck, &QCheckBox::clicked, this, [this] { CallHandler([this] { StretchCheckClick(); }); });

    // Either dialog may be missing on its own. After these two blocks both pointers are set, and
    // SyncFolders, LoadBtnClick and SaveBtnClick use them without a check.
    if (!m_dialogs.Open) {
        m_ownOpen = std::make_unique<TWZOpenDialog>();
        m_dialogs.Open = m_ownOpen.get();
    }
    if (!m_dialogs.Save) {
        m_ownSave = std::make_unique<TWZSaveDialog>();
        m_dialogs.Save = m_ownSave.get();
    }

    setTabOrder(Memo1, LoadBtn);
    setTabOrder(LoadBtn, SaveBtn);
    setTabOrder(SaveBtn, ClearBtn);
    setTabOrder(ClearBtn, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, StretchCheck);
    ApplyFormStyle(this);
    // The designed height of 258 is below MinHeight, so a dialog still at that size grows by 38
    // pixels to 296 here, and resizeEvent stretches the memo from 241 to 279.
    setMinimumSize(MinWidth, MinHeight);
}

TPropEdFrm::~TPropEdFrm() = default;

// isHidden reports a hide() on the control itself, whereas isVisible would also be false for as
// long as the dialog is not on screen. The mode is therefore known before exec, as soon as
// runEditor has hidden the other controls.
bool TPropEdFrm::PictureMode() const
{
    return !Image1->isHidden();
}

void TPropEdFrm::resizeEvent(QResizeEvent *event)
{
    using namespace propedit;
    QDialog::resizeEvent(event);
    // A resize can be handled before the constructor has made the controls; LoadBtn is null until
    // then.
    if (!LoadBtn)
        return;
    const QSize client = size();
    Bevel1->setGeometry(anchoredAll(kBevelRect, client));
    Image1->setGeometry(anchoredAll(kImageRect, client));
    Memo1->setGeometry(anchoredAll(kMemoRect, client));
    // The buttons' right margin is the Load button's top margin.
    const int left = client.width() - LoadBtn->y() - LoadBtn->width();
    // The buttons move sideways and keep their heights in the column. At a client width of 416 the
    // left edge is 416 - 8 - 97 = 311.
    for (TWZButton *b : {LoadBtn, SaveBtn, ClearBtn, OKBtn, CancelBtn})
        b->move(left, b->y());
    // Keeps the designed distance of 416 - 307 = 109 from the box's left edge to the window's
    // right edge: at a width of 500 the box stands at 391.
    StretchCheck->move(client.width() - (kClientWidth - kStretchRect.x()), StretchCheck->y());
}

bool TPropEdFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The exact comparison leaves combinations such as Ctrl+Shift+A to the memo; the keypad
        // flag is masked out because it does not change the meaning. Returning true keeps the memo
        // from handling the key as well.
        if (key->key() == Qt::Key_A && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            Memo1->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A key press that the focused control ignores travels up to its parents, which is how F1 arrives
// here.
void TPropEdFrm::keyPressEvent(QKeyEvent *event)
{
    // The help has no page of this editor's own, and the page-properties
    // numbers its buttons could carry would open a page about another field;
    // the report builder's page covers the editor from every control.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        CallHandler([] { ShowHelpTopic(QStringLiteral("report-builder")); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPropEdFrm::StretchCheckClick()
{
    Image1->SetStretch(StretchCheck->isChecked());
}

// Empties the content of the current mode in the dialog; the caller's value stays until OK.
// Clearing a QPlainTextEdit also drops its undo history, so the old text comes back by Cancel and
// not by Undo.
void TPropEdFrm::ClearBtnClick()
{
    if (PictureMode())
        Image1->SetPicture(QImage());
    else
        Memo1->clear();
}

// When the dialogs are the shared ones, the folder set here outlives the editor and is where they
// start for their next user.
void TPropEdFrm::SyncFolders(const QString &FileName)
{
    const QString folder = QFileInfo(FileName).absolutePath();
    m_dialogs.Open->InitialDir = folder;
    m_dialogs.Save->InitialDir = folder;
}

void TPropEdFrm::LoadBtnClick()
{
    TWZOpenDialog &dialog = *m_dialogs.Open;
    if (PictureMode()) {
        dialog.Filter = GetLngText(216, QStringLiteral("Images (*.bmp, *.ico, *.emf, *.wmf, *.jpg, *.jpeg, *.gif, "
                                                       "*.png)|*.bmp;*.ico;*.emf;*.wmf;*.jpg;*.jpeg;*.gif;*.png"));
        dialog.Title = GetLngText(214, QStringLiteral("Load Picture"));
    } else {
        dialog.Filter = propedit::textFilter();
        dialog.Title = GetLngText(213, QStringLiteral("Load Text"));
    }
    // The dialog may be shared, so a name left from an earlier use is removed first.
    dialog.FileName.clear();
    if (!dialog.Execute())
        return;
    const QString fileName = dialog.FileName;
    // Done before the file is read, so the folder is remembered even when loading then fails with
    // an exception.
    SyncFolders(fileName);
    if (PictureMode()) {
        // Read whole before anything is replaced: a failure keeps the
        // picture shown.
        QImage bitmap;
        // suffix() gives the part after the last dot without the dot, so "Site.Plan.JPG" is looked
        // up as ".jpg".
        LoadPictureIntoBitmap(bitmap, fileName,
                              PictureTypeFromExt(QStringLiteral(".") + QFileInfo(fileName).suffix().toLower()));
        Image1->SetPicture(bitmap);
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // The list splits the text into lines and the join puts a single line feed between them. No
    // line feed follows the last line; SaveBtnClick adds one again when it writes.
    TStringList lines;
    lines.SetText(DecodeFileText(file.readAll()));
    Memo1->setPlainText(lines.ToStringList().join(QLatin1Char('\n')));
}

// The extension of the chosen name decides the format, whichever filter entry was selected:
// "Chart.PNG" is compared as ".png". A name without an extension gives "." and falls through to
// the last branch.
void TPropEdFrm::SavePicture(const QString &FileName) const
{
    const QString ext = QStringLiteral(".") + QFileInfo(FileName).suffix().toLower();
    const TPicture picture(Image1->Picture(), gkBitmap);
    if (ext == QLatin1String(".bmp")) {
        picture.saveToFile(FileName, gkBitmap);
    } else if (ext == QLatin1String(".emf")) {
        SaveGraphicAsPictureType(picture, FileName, propedit::kMetafileType);
    } else if (ext == QLatin1String(".wmf")) {
        // Only enhanced metafiles are written; bitmap bytes under this name
        // would be a file no program reads as a metafile.
        throw ENotSupported(QStringLiteral("Windows metafiles (.wmf) cannot be written. "
                                           "Save the picture as an enhanced metafile (.emf)."));
    } else {
        SaveGraphicAsPictureType(picture, FileName, PictureTypeFromExt(ext));
    }
}

void TPropEdFrm::SaveBtnClick()
{
    TWZSaveDialog &dialog = *m_dialogs.Save;
    if (!PictureMode()) {
        dialog.Title = GetLngText(212, QStringLiteral("Save Text"));
        dialog.Filter = propedit::textFilter();
        dialog.FilterIndex = 1;
        dialog.DefaultExt = QStringLiteral("txt");
        dialog.FileName.clear();
        if (!dialog.Execute())
            return;
        SyncFolders(dialog.FileName);
        // UTF-8 keeps every character typed; no byte-order mark, so that
        // other programs read the text as it is.
        QString text = Memo1->toPlainText();
        // The text is taken apart into lines and put together again with a line feed after each
        // one, so "a" and "b" are written as "a\nb\n". The variable text serves as the output
        // buffer once the list holds the lines.
        TStringList lines;
        lines.SetText(text);
        text.clear();
        for (const QString &line : lines.ToStringList())
            text += line + QLatin1Char('\n');
        writeFileAtomically(dialog.FileName, text.toUtf8());
        return;
    }

    // With no picture there is nothing to write, so the file dialog is not opened.
    if (Image1->Picture().isNull())
        return;
    dialog.Title = GetLngText(215, QStringLiteral("Save Picture"));
    dialog.Filter = QStringList{GetLngText(220, QStringLiteral("Bitmap images (*.bmp)|*.bmp")),
                                GetLngText(249, QStringLiteral("PNG images (*.png)|*.png")),
                                GetLngText(221, QStringLiteral("JPEG images (*.jpg, *.jpeg)|*.jpg;*.jpeg")),
                                GetLngText(248, QStringLiteral("GIF images (*.gif)|*.gif")),
                                GetLngText(239, QStringLiteral("Metafiles (*.emf, *.wmf)|*.emf;*.wmf"))}
                        .join(QLatin1Char('|'));
    // Agrees with the first filter entry and with the .bmp name suggested below.
    dialog.DefaultExt = QStringLiteral("bmp");
    // A dialog without a folder opens in the current one.
    const QString folder = dialog.InitialDir.isEmpty() ? QDir::currentPath() : dialog.InitialDir;
    dialog.FileName = GetUniqueFileName(folder, QStringLiteral("Picture"), QStringLiteral(".bmp"), false, false);
    if (!dialog.Execute())
        return;
    SyncFolders(dialog.FileName);
    // SavePicture reports an unsupported format or a failed write by an exception. It is shown as
    // a message, and the editor stays open with its picture, so another name can be tried.
    try {
        SavePicture(dialog.FileName);
    } catch (const Exception &e) {
        PromptMessage(GetLngText(27, QStringLiteral("Cannot write the file.")) + QLatin1Char('\n')
                          + GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n") + e.message(),
                      QString(), MB_OK, MB_ICONSTOP);
    }
}

// Closes and nothing more: runEditor reads the content after exec returns, while the dialog still
// exists.
void TPropEdFrm::OKBtnClick()
{
    done(mrOk);
}

// ---------------------------------------------------------------- callers

namespace propedit {

// Runs the editor in one mode through the seam; Fill sets the content up,
// Take reads it back after OK.
bool runEditor(QWidget *Owner, const QString &Caption, bool Picture, const std::function<void(TPropEdFrm &)> &Fill,
               const std::function<void(TPropEdFrm &)> &Take)
{
    const int answer = ExecuteDialog(
        QStringLiteral("PropEdit"),
        [&] {
            // The dialog can be destroyed while it runs, for instance together with its owner. The
            // QPointer then becomes null, which is checked after exec before the dialog is touched
            // again.
            QPointer<TPropEdFrm> dialog = new TPropEdFrm(Owner);
            TDialogDeleter guard(dialog);
            dialog->setWindowTitle(Caption);
            // The mode has to be set before Fill and exec, because PictureMode reads it from these
            // hidden states.
            if (Picture) {
                dialog->Memo1->hide();
            } else {
                dialog->Image1->hide();
                dialog->StretchCheck->hide();
                dialog->Bevel1->hide();
            }
            Fill(*dialog);
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            // Cancel and the window's close box both end up here as IDCANCEL, and Take is not
            // called.
            if (!dialog || result != mrOk)
                return int(IDCANCEL);
            Take(*dialog);
            return int(IDOK);
        },
        Caption);
    return answer == IDOK;
}

} // namespace propedit

bool EditTextProperty(QWidget *Owner, const QString &Caption, QString &Text)
{
    // Starts as the current text because the prompt seam may answer IDOK without running the
    // editor. Take is then not called, and the assignment below puts back the same text.
    QString edited = Text;
    const bool ok = propedit::runEditor(
        Owner, Caption, false, [&](TPropEdFrm &dialog) { dialog.Memo1->setPlainText(Text); },
        [&](TPropEdFrm &dialog) { edited = dialog.Memo1->toPlainText(); });
    if (ok)
        Text = edited;
    return ok;
}

// Works as EditTextProperty does. A picture cleared in the editor comes back as a null image with
// the result true, so the caller has to accept null as a new value.
bool EditPictureProperty(QWidget *Owner, const QString &Caption, QImage &Picture)
{
    QImage edited = Picture;
    const bool ok = propedit::runEditor(
        Owner, Caption, true, [&](TPropEdFrm &dialog) { dialog.Image1->SetPicture(Picture); },
        [&](TPropEdFrm &dialog) { edited = dialog.Image1->Picture(); });
    if (ok)
        Picture = edited;
    return ok;
}

} // namespace tabulix
