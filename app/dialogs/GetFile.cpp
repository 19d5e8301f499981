/*
 * Runs a modal window that asks for a file name, in one of two forms: an editable box with a
 * browse button, or a plain list of given entries. ShowGetFileDialog creates the window, calls
 * Setup once to pick the form and the layout, runs it, and copies the answer out on OK. Edits and
 * selections pass through UpdateOk, which keeps OK disabled while the box is blank, and OkBtnClick
 * refuses a typed name that is no existing file. The program-wide open and save dialogs live in
 * one static pair that the default arguments read.
 */
#include "app/dialogs/GetFile.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <memory>

namespace tabulix {

namespace {

constexpr int kWidth = 417;
constexpr int kHeight = 185;
constexpr int kMargin = 8;

// Leading blanks stay, because they can belong to a file name: " a.txt  " becomes " a.txt". A text
// of blanks alone ends up empty.
QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

// Both pointers are null until SetSharedFileDialogs is called. They are borrowed, so whoever sets
// them must reset them before the dialogs are destroyed. A TFileFrm keeps its own copy, which a
// later call here does not change.
TSharedFileDialogs &sharedDialogs()
{
    static TSharedFileDialogs dialogs;
    return dialogs;
}

} // namespace

void SetSharedFileDialogs(TSharedFileDialogs Dialogs)
{
    sharedDialogs() = Dialogs;
}

TSharedFileDialogs SharedFileDialogs()
{
    return sharedDialogs();
}

TFileFrm::TFileFrm(QWidget *owner, TSharedFileDialogs Dialogs)
    : QDialog(VisibleOwner(owner), kDialogFlags), m_dialogs(Dialogs)
{
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(GetLngText(541, QStringLiteral("File")));

    Label1 = MakeMessageLabel(this, QStringLiteral("Label1"));
    Label1->setGeometry(kMargin, kMargin, 401, 41);

    // The designed places, before the layout is compacted for a question.
    RBtnNewPath = new QRadioButton(GetLngText(32912, QStringLiteral("New path:")), this);
    RBtnNewPath->setObjectName(QStringLiteral("RBtnNewPath"));
    RBtnNewPath->setGeometry(kMargin, 56, 200, 20);
    RBtnNewPath->hide();
    RBtnRemove = new QRadioButton(GetLngText(32913, QStringLiteral("Remove file")), this);
    RBtnRemove->setObjectName(QStringLiteral("RBtnRemove"));
    RBtnRemove->setGeometry(kMargin, 112, 200, 20);
    RBtnRemove->hide();

    FileEdit = new QComboBox(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileEdit->setEditable(true);
    FileEdit->setInsertPolicy(QComboBox::NoInsert);
    // An edit without a list until a list is given.
    FileEdit->setStyleSheet(QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"));
    // The box is 417 - 24 - 8 - 26 = 359 wide, so the 26 wide browse button starts at 383 and ends
    // at 409, one margin from the window's edge.
    FileEdit->setGeometry(24, 80, kWidth - 24 - kMargin - 26, 23);
    BrowseBtn = MakeDialogButton(this, QStringLiteral("..."), mrNone, FileEdit->geometry().right() + 1, 80);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    BrowseBtn->resize(26, FileEdit->height());
    BrowseBtn->setToolTip(GetLngText(20, QStringLiteral("Browse")));
    BrowseBtn->OnClick = [this](QObject *) { BrowseBtnClick(); };

    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, kWidth - kMargin - 88,
                                 kHeight - 40);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    // With mrNone the click does not close the window by itself; OkBtnClick decides that after
    // checking the name.
    OkBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, CancelBtn->x() - 6 - 88, kHeight - 40);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    OkBtn->setEnabled(false);
    OkBtn->OnClick = [this](QObject *) { OkBtnClick(); };

    connect(FileEdit, &QComboBox::editTextChanged, this, [this] { UpdateOk(); });
    connect(FileEdit, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });

    setTabOrder(FileEdit, BrowseBtn);
    setTabOrder(BrowseBtn, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    ApplyFormStyle(this);
}

// Meant to run once, before the window is shown: addItems appends, and the list form is never
// turned back into the editable one.
void TFileFrm::Setup(const QString &Caption, const QString &Prompt, const QString &FileName, const QStringList *Items)
{
    if (!Caption.isEmpty())
        setWindowTitle(Caption);
    Label1->setText(Prompt);
    m_listMode = Items != nullptr;
    // The box under the prompt from the left margin to the browse button;
    // the buttons three margins below it, the window two margins below them.
    const int top = Label1->geometry().bottom() + 1 + kMargin;
    BrowseBtn->move(BrowseBtn->x(), top);
    // With the prompt at 8 and 41 high, top is 57; the box then spans 8 to 383, and in list mode
    // takes over the button's 26 as well, for a width of 401.
    FileEdit->setGeometry(kMargin, top, BrowseBtn->x() - kMargin, FileEdit->height());
    if (m_listMode) {
        FileEdit->setEditable(false);
        FileEdit->setStyleSheet(QString());
        FileEdit->addItems(*Items);
        // A name missing from the list gives -1, which clears the selection addItems made by
        // itself. The text is then empty and UpdateOk keeps OK disabled until an entry is picked.
        FileEdit->setCurrentIndex(int(Items->indexOf(FileName)));
        BrowseBtn->hide();
        FileEdit->resize(FileEdit->width() + BrowseBtn->width(), FileEdit->height());
    } else {
        FileEdit->setEditText(FileName);
    }
    const int buttonTop = FileEdit->geometry().bottom() + 1 + 3 * kMargin;
    OkBtn->move(OkBtn->x(), buttonTop);
    CancelBtn->move(CancelBtn->x(), buttonTop);
    setFixedSize(kWidth, buttonTop + OkBtn->height() + 2 * kMargin);
    UpdateOk();
    FileEdit->setFocus();
}

QString TFileFrm::FileNameText() const
{
    return withoutTrailingBlanks(FileEdit->currentText());
}

void TFileFrm::UpdateOk()
{
    OkBtn->setEnabled(!FileEdit->currentText().trimmed().isEmpty());
}

void TFileFrm::BrowseBtnClick()
{
    std::unique_ptr<TWZOpenDialog> own;
    TWZOpenDialog *dialog = m_dialogs.Open;
    if (!dialog) {
        own = std::make_unique<TWZOpenDialog>();
        dialog = own.get();
    }
    dialog->Filter = FileFilter.isEmpty() ? GetLngText(204, QStringLiteral("All files (*.*)|*.*")) : FileFilter;
    dialog->Title = GetLngText(205, QStringLiteral("Select a file"));
    dialog->FilterIndex = 1;
    const QString name = FileEdit->currentText().trimmed();
    dialog->FileName.clear();
    if (!name.isEmpty()) {
        const QFileInfo info(name);
        // A name in a folder that does not exist is not passed on; the dialog then opens with an
        // empty name and the initial folder it had before.
        if (info.absoluteDir().exists()) {
            dialog->InitialDir = info.absolutePath();
            dialog->FileName = info.fileName();
        }
    }
    if (!dialog->Execute())
        return;
    FileEdit->setEditText(dialog->FileName);
    const QString folder = QFileInfo(dialog->FileName).absolutePath();
    dialog->InitialDir = folder;
    if (m_dialogs.Save)
        m_dialogs.Save->InitialDir = folder;
}

void TFileFrm::OkBtnClick()
{
    // List entries are accepted without looking at the disk. A typed relative name is tested
    // against the process's current folder.
    if (!m_listMode) {
        const QString name = FileNameText();
        if (!QFileInfo(name).isFile()) {
            PromptMessage(GetLngText(93, QStringLiteral("File %s does not exist.")).replace(QLatin1String("%s"), name),
                          QString(), MB_OK, MB_ICONSTOP);
            FileEdit->setFocus();
            return;
        }
    }
    done(mrOk);
}

bool ShowGetFileDialog(QString &FileName, int &ItemIndex, const QString &Caption, const QString &Filter,
                       const QString &Prompt, QWidget *Owner, const QStringList *Items, TSharedFileDialogs Dialogs)
{
    // Both start from the caller's values because ExecuteDialog can answer without running the
    // function below; IDOK then means the name passed in.
    QString chosen = FileName;
    int index = Items ? int(Items->indexOf(FileName)) : -1;
    const int answer = ExecuteDialog(
        QStringLiteral("GetFile"),
        [&] {
            QPointer<TFileFrm> dialog = new TFileFrm(Owner, Dialogs);
            TDialogDeleter guard(dialog);
            dialog->FileFilter = Filter;
            dialog->Setup(Caption, Prompt, FileName, Items);
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            // The QPointer turns null if the window is destroyed while exec runs, for example
            // together with its owner, so it is tested before any member is read.
            if (!dialog || result != mrOk)
                return int(IDCANCEL);
            chosen = dialog->FileNameText();
            index = dialog->ListMode() ? dialog->FileEdit->currentIndex() : -1;
            return int(IDOK);
        },
        Prompt);
    if (answer != IDOK || (Items && (index < 0 || index >= Items->size())))
        return false;
    FileName = withoutTrailingBlanks(chosen);
    if (Items)
        ItemIndex = index;
    return true;
}

} // namespace tabulix
