/*
 * Runs the open, save and folder dialogs. Execute first puts its request to askFileRequest: an
 * answer there settles the call, an empty one counting as a cancel, and without an answer a Qt
 * dialog is built on the stack and run modally. Both routes of the open and save dialogs end in
 * Accepted, which stores the files and passes the check box state on. The strip outlives the
 * dialogs: Execute lends it to the running one and must take it back before that one is destroyed.
 */
#include "wzcommon/controls/wzDialogs.h"

#include "platform/os/UserPrompt.h"
#include "wzcommon/controls/wzControlKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace tabulix {

namespace {

// The file dialog whose overwrite question goes through the prompt seam:
// No keeps the dialog open.
class SeamFileDialog : public QFileDialog {
public:
    SeamFileDialog(QWidget *parent, bool confirmOverwrite) : QFileDialog(parent), m_confirmOverwrite(confirmOverwrite)
    {
        // The strip is put into the dialog's own Qt layout and accept is overridden here, neither
        // of which a native dialog would offer.
        setOption(QFileDialog::DontUseNativeDialog);
        // Qt's own question is off, as accept asks it and the user would otherwise be asked twice.
        setOption(QFileDialog::DontConfirmOverwrite);
    }

    // Returning without the base call is what keeps the dialog open after No. Looking at the first
    // file is enough, as a save dialog is set up for a single name.
    void accept() override
    {
        if (acceptMode() == QFileDialog::AcceptSave && m_confirmOverwrite) {
            const QStringList files = selectedFiles();
            if (!files.isEmpty()) {
                const QFileInfo info(files.first());
                // A folder is left to the base class, which opens it instead of accepting it.
                if (info.exists() && !info.isDir() && !ConfirmOverwrite(files.first()))
                    return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool m_confirmOverwrite;
};

// "Text files (*.txt)|*.txt|All|*.*" as the dialog's name filters.
QStringList nameFilters(const QString &filter)
{
    // The parts are read in pairs, so a last description without masks is dropped. The example
    // gives "Text files (*.txt)", whose masks are already there, and "All (*.*)".
    QStringList result;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        // Qt separates masks by spaces: "*.htm;*.html" becomes "*.htm *.html".
        const QString masks = parts.at(i + 1).split(u';', Qt::SkipEmptyParts).join(u' ');
        result << (description.endsWith(u'(' + masks + u')') ? description : description + u" (" + masks + u')');
    }
    return result;
}

QWidget *activeWindow()
{
    // A modal widget comes first, so that a dialog started from another dialog belongs to that one
    // and not to the window behind it.
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

} // namespace

QString OverwriteQuestion(const QString &fileName)
{
    return QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(fileName));
}

bool ConfirmOverwrite(const QString &fileName)
{
    return askConfirmation(OverwriteQuestion(fileName), ConfirmDefault::No);
}

// --- TWZOpenDialog -----------------------------------------------------------

TWZOpenDialog::TWZOpenDialog(QObject *owner)
    : QObject(owner), m_host(std::make_unique<QWidget>()), m_panel(new QWidget(m_host.get())),
      m_check(new QCheckBox(m_panel)), m_label(new QLabel(m_panel))
{
    m_panel->setObjectName(QStringLiteral("wzDialogStrip"));
    m_panel->setGeometry(0, 204, 200, 24);
    m_panel->setMinimumHeight(24);
    m_label->setGeometry(8, 8, 157, 13);
    // The label covers nearly the same place as the check box, so it starts hidden; showing it is
    // up to the handlers that receive it.
    m_label->hide();
    m_check->setGeometry(8, 4, 157, 17);
    m_check->setChecked(false);
}

// The host deletes the strip with its check box and label, which are its children again once
// Execute has returned.
TWZOpenDialog::~TWZOpenDialog() = default;

bool TWZOpenDialog::Accepted(const QStringList &files)
{
    // The files are stored before the handler runs, so it can already read them from the sender.
    Files = files;
    FileName = files.value(0);
    if (OnGetChecked)
        CallHandler([this] { OnGetChecked(this, m_check->isChecked()); });
    return true;
}

bool TWZOpenDialog::Execute()
{
    FileRequest request;
    request.kind = IsSaveDialog() ? FileRequest::Save : FileRequest::Open;
    request.title = Title;
    request.directory = InitialDir;
    request.fileName = FileName;
    request.filter = Filter;
    if (const std::optional<QString> answer = askFileRequest(request)) {
        if (answer->isEmpty())
            return false;
        // SeamFileDialog does not run on this route, so the question is asked here; No ends the
        // call like a cancel, as there is no dialog to return to.
        if (IsSaveDialog() && (Options & ofOverwritePrompt) && QFileInfo(*answer).isFile()
            && !ConfirmOverwrite(*answer))
            return false;
        // No strip is shown here, but the handler still sets the check box up, and Accepted then
        // reports the state it left.
        if (OnGetCheckParams)
            CallHandler([this] { OnGetCheckParams(this, m_check); });
        return Accepted({*answer});
    }

    SeamFileDialog dialog(activeWindow(), Options.testFlag(ofOverwritePrompt));
    m_dialog = &dialog;
    if (IsSaveDialog()) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else if (Options & ofAllowMultiSelect) {
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else {
        dialog.setFileMode(Options & ofFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);
    const QStringList filters = nameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1, so 2 picks filters[1]; an index outside the list falls back
        // to the first filter.
        dialog.selectNameFilter(filters.value(FilterIndex - 1, filters.first()));
    }
    if (!DefaultExt.isEmpty())
        dialog.setDefaultSuffix(DefaultExt);
    // InitialDir wins over the folder of FileName, and the current folder serves when both are
    // empty.
    const QString startFolder = !InitialDir.isEmpty() ? InitialDir
                                : !FileName.isEmpty() ? QFileInfo(FileName).absolutePath()
                                                      : QDir::currentPath();
    dialog.setDirectory(startFolder);
    if (!FileName.isEmpty())
        dialog.selectFile(QFileInfo(FileName).fileName());

    // The label may still hold the text of an earlier run.
    m_label->hide();
    m_label->clear();
    bool stripShown = false;
    if (OnGetCheckParams) {
        m_panel->show();
        CallHandler([this] { OnGetCheckParams(this, m_check); });
        // The handler can hide the panel to go without a strip. isHidden tells just that;
        // isVisible would be false anyway while the host is not on screen.
        if (!m_panel->isHidden())
            if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
                // The strip gets a new last row across the full width. Adding it makes the panel a
                // child of the dialog.
                grid->addWidget(m_panel, grid->rowCount(), 0, 1, grid->columnCount());
                stripShown = true;
            }
    }
    connect(&dialog, &QFileDialog::currentChanged, this, [this](const QString &path) {
        if (OnGetFileInfo)
            CallHandler([&] { OnGetFileInfo(this, path, m_label); });
    });

    const int result = dialog.exec();
    if (stripShown) {
        dialog.layout()->removeWidget(m_panel);
        // The dialog is a local and would delete the panel with its other children, leaving
        // m_panel, m_check and m_label dangling for the next run.
        m_panel->setParent(m_host.get());
    }
    const QStringList files = dialog.selectedFiles();
    // The filter is remembered after a cancel too, as this comes before the result is looked at.
    if (const int index = int(filters.indexOf(dialog.selectedNameFilter())); index >= 0)
        FilterIndex = index + 1;
    m_dialog = nullptr;
    if (result != QDialog::Accepted || files.isEmpty())
        return false;
    return Accepted(files);
}

// --- TWZDirDialog ------------------------------------------------------------

TWZDirDialog::TWZDirDialog(QObject *owner) : QObject(owner)
{
}

bool TWZDirDialog::Execute()
{
    if (Directory.isEmpty())
        Directory = QDir::currentPath();
    // "/home/" becomes "/home", while "/" has size 1 and stays.
    if (Directory.size() > 1 && Directory.endsWith(u'/'))
        Directory.chop(1);

    FileRequest request;
    request.kind = FileRequest::Folder;
    request.title = Title;
    request.directory = Directory;
    if (const std::optional<QString> answer = askFileRequest(request)) {
        if (answer->isEmpty())
            return false;
        Directory = *answer;
        return true;
    }

    QFileDialog dialog(activeWindow());
    m_dialog = &dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);
    dialog.setDirectory(Directory);
    const int result = dialog.exec();
    const QString chosen = dialog.selectedFiles().value(0);
    m_dialog = nullptr;
    // A name that is not an existing folder counts as a cancel, and Directory keeps the start
    // folder.
    if (result != QDialog::Accepted || chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return false;
    Directory = chosen;
    if (Directory.size() > 1 && Directory.endsWith(u'/'))
        Directory.chop(1);
    return true;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzDialogs.cpp"
