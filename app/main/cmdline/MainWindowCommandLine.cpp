/*
 * Each method here turns one request of the command line into calls on the main form, which the
 * host reaches through a reference it does not own. Nearly all state lives in the form; the host
 * adds the order of the calls, such as naming a file before its folder is read. Reports are
 * compared by canonical path, files are selected and searched for by bare name, and the preview
 * runs under a flag that is cleared when the run ends.
 */
#include "app/main/cmdline/MainWindowCommandLine.h"

#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzreport/engine/wzReport.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace tabulix {

TMainWindowCommandLineHost::TMainWindowCommandLineHost(TForm1 &Form) : m_form(Form)
{
}

void TMainWindowCommandLineHost::SetReadOnlyMode(const QString &Label)
{
    m_form.ReadOnlyMode = true;
    m_form.DesignPages->hide();
    m_form.MemoPages->hide();
    m_form.Label3->setText(Label);
    m_form.Label3->show();
    m_form.Command(TForm1::TCommand::NDisableEditing)->setEnabled(false);
}

// The name to select must be set before the folder is read, so that the refresh finds it. It is
// cleared afterwards, or a later refresh would select the same file again. Only the file name is
// passed on, and the default empty SelectFile leaves nothing to select.
void TMainWindowCommandLineHost::SetDirectory(const QString &Folder, const QString &SelectFile)
{
    m_form.SelectAfterRefresh(QFileInfo(SelectFile).fileName());
    m_form.SetDirectory(Folder, QString(), QString());
    m_form.SelectAfterRefresh(QString());
}

void TMainWindowCommandLineHost::OpenStartingRepository()
{
    m_form.InitRepositories();
}

bool TMainWindowCommandLineHost::SearchFile(const QString &FileName)
{
    return m_form.SearchFile(QFileInfo(FileName).fileName());
}

void TMainWindowCommandLineHost::SelectionChanged()
{
    m_form.GridSelectionMove();
}

bool TMainWindowCommandLineHost::HasRepository() const
{
    return m_form.CurrentRepository() != nullptr;
}

// A negative Tab, or the tab already shown, would cause no switch, so the change handler is called
// directly for the current tab.
void TMainWindowCommandLineHost::DesignTabChange(int Tab)
{
    // Choosing another tab runs the change itself.
    if (Tab >= 0 && m_form.DesignTab() != static_cast<TDesignTab>(Tab))
        m_form.SetDesignTab(static_cast<TDesignTab>(Tab));
    else
        m_form.DesignPagesChange();
}

void TMainWindowCommandLineHost::RunPreviewPage()
{
    // The window's own mark of the command-line preview, which its dialogs
    // and the preview window read, stands as long as the run.
    struct TPreparing {
        TForm1 &form;
        // The destructor clears the mark on every way out of the method, including an exception
        // thrown while the page changes.
        ~TPreparing() { form.PreparingCommandLinePreview = false; }
    } preparing{m_form};
    m_form.PreparingCommandLinePreview = true;
    // Making the current page current again emits no change signal, so when the preview is already
    // in front its handler has to be called by hand.
    if (m_form.Pages->currentWidget() == m_form.PreviewSheet)
        m_form.PagesChange();
    else
        m_form.Pages->setCurrentWidget(m_form.PreviewSheet);
}

void TMainWindowCommandLineHost::FocusSqlEditor()
{
    m_form.DSMemo->setFocus();
}

void TMainWindowCommandLineHost::AddStaticPassword(const QString &Password)
{
    m_form.AddStaticPassword(Password);
}

TReportLoadState TMainWindowCommandLineHost::ReportLoadState(const QString &Path) const
{
    // Canonical paths have links and ".." resolved, so two spellings of one file compare equal. A
    // file that does not exist gives an empty path.
    const QString wanted = QFileInfo(Path).canonicalFilePath();
    if (!m_form.FailedReport().isEmpty())
        return QFileInfo(m_form.FailedReport()).canonicalFilePath() == wanted ? TReportLoadState::Failed
                                                                              : TReportLoadState::NotLoaded;
    // A report that was not loaded keeps the name of the one before, or none.
    const QString loaded = QFileInfo(m_form.Report()->TemplateFileName()).canonicalFilePath();
    // The empty check keeps a report without a file from matching a wanted path that does not
    // exist, as both would be empty.
    return !loaded.isEmpty() && loaded == wanted ? TReportLoadState::Loaded : TReportLoadState::NotLoaded;
}

void TMainWindowCommandLineHost::CloseMainWindow()
{
    // Closed once the command line's own work has returned.
    QMetaObject::invokeMethod(&m_form, &QWidget::close, Qt::QueuedConnection);
}

} // namespace tabulix
