// What the report file commands (MainFileCommands) need of the main window:
// the editors shown for an error line, the editors marked saved, the
// data-source test; and the editing lock's password dialogs and the design
// tabs that follow the lock.
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/MainDataSources.h"
#include "app/main/MainEditingLock.h"
#include "app/main/MainFileCommands.h"
#include "app/main/Unit1.h"

#include "app/dialogs/Password.h"
#include "app/main/ToolbarOverflow.h"
#include "app/main/editors/ComponentTextLexer.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/data/DataSet.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QTabBar>

namespace tabulix {

// The window passes itself under narrow interfaces, and many of the short methods below are what
// these two objects call back. m_commands and m_editors are dereferenced, so they must exist by
// now; CheckReportToSave in turn needs m_fileCommands. The databases go over as a plain pointer
// and stay owned by the window.
void TForm1::BindFileCommands()
{
    m_fileCommands = std::make_unique<MainFileCommands>(
        Settings, *m_commands, *m_editors, static_cast<IReportFileWindow &>(*this), static_cast<ISaveChecks &>(*this),
        MainFileCommands::THost{this, OpenDlg, SaveDlg, m_databases.get()});
    m_editingLock = std::make_unique<MainEditingLock>(Settings, *m_commands, static_cast<IEditingLockWindow &>(*this));
}

bool TForm1::CommandLineReadOnly() const
{
    return ReadOnlyMode;
}

TwzReportRepository *TForm1::ShownRepository()
{
    return CurrentRepository();
}

TwzReportDescr *TForm1::SelectedDescr()
{
    // RowDescr gives a const pointer while the file commands need one they can change. Null, for a
    // row without a report, passes through the cast unchanged.
    return const_cast<TwzReportDescr *>(RowDescr(SelectedRow()));
}

QString TForm1::SelectedFileName()
{
    return GetFullRepFileName(SelectedRow());
}

bool TForm1::AllowEditing()
{
    return CheckEditingAllowed();
}

// Checks for null, unlike HidePopupPanel, because m_toolbarOverflow does not exist until
// BuildEvents has run.
void TForm1::HideToolbarOverflow()
{
    if (m_toolbarOverflow)
        m_toolbarOverflow->Hide();
}

void TForm1::CloseData()
{
    m_dataSheet->Close();
}

void TForm1::ReportChanged()
{
    ReportChange(Report());
}

void TForm1::ReportColumnsChanged()
{
    ReportUpdateColumnsState(Report());
}

void TForm1::ShowSavedCopy(const QString &Folder, const QString &FileName)
{
    // The folder is switched first, so that the search for the file runs with that folder current.
    SetDirectory(Folder, QString(), QString());
    SearchFile(FileName);
}

bool TForm1::SelectFile(const QString &FileName)
{
    return SearchFile(FileName);
}

bool TForm1::TemplateTextShown()
{
    // isHidden() tells whether the tabs themselves were hidden, as EditingLockChanged does.
    // isVisible() would also be false when merely a parent, such as another page, is out of sight.
    return DesignTab() == TDesignTab::EditAsText && !DesignPages->isHidden() && EditingAllowed();
}

bool TForm1::TemplateTextValid(int &ErrLine)
{
    return CheckTemplateText(ReportMemo->text().trimmed(), ErrLine);
}

TwzSynEdit *TForm1::TemplateEditor()
{
    return ReportMemo;
}

bool TForm1::DataOpen()
{
    // The sheet may have no data set at all, so the pointer is tested before its state.
    return m_dataSheet->DataSet() && m_dataSheet->DataSet()->Active();
}

Qt::KeyboardModifiers TForm1::KeysHeld()
{
    return HeldModifiers();
}

bool TForm1::TestDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine)
{
    return TestChangedDataSource(Options, ErrCol, ErrLine);
}

bool TForm1::TestChangedDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine)
{
    return m_dataSources->TestReportDataSource(Options, ErrCol, ErrLine);
}

Qt::KeyboardModifiers TForm1::HeldModifiers() const
{
    // Asks the window system for the keys held right now; keyboardModifiers() would give the state
    // as of the last event received.
    return QGuiApplication::queryKeyboardModifiers();
}

// False means that the caller must not go on; FormCloseQuery then keeps the window open.
bool TForm1::CheckReportToSave(bool CanCancel)
{
    return m_fileCommands->CheckReportToSave(CanCancel);
}

void TForm1::MarkEditorsSaved()
{
    // The casts give the list a single element type, which the loop needs to deduce it from
    // differing editor classes.
    for (TwzSynEdit *editor : {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo})
        editor->setModified(false);
    m_dataPanel->MarkSaved();
}

// Brings the template's text editor into view and returns it, so that the caller can go to a line
// in it.
TwzSynEdit *TForm1::ShowTemplateEditor()
{
    if (DesignTab() != TDesignTab::EditAsText)
        SetDesignTab(TDesignTab::EditAsText);
    m_dataPanel->Controls().DSPanel->hide();
    DesignToolPanel->show();
    EditorStack->show();
    // Index 2 has to stay the page that holds ReportMemo, as that is the editor returned.
    EditorStack->setCurrentIndex(2);
    ReportMemo->setLexer(SynDFM);
    return ReportMemo;
}

TwzSynEdit *TForm1::ShowDataSourceEditor(TwzReportDataOptions *Options)
{
    if (DesignTab() != TDesignTab::DataSource)
        SetDesignTab(TDesignTab::DataSource);
    m_dataPanel->Controls().DSPanel->show();
    // A table source has no text to show. Equal text is not set again, because setText would clear
    // the undo history and move the caret.
    if (Options->DatasetType() != rdstTable && DSMemo->text() != Options->DatasetText()) {
        // A counter and not a flag, so that loads can nest: an inner load going from 2 back to 1
        // leaves the outer one still marked.
        ++m_editorsLoading;
        DSMemo->setText(Options->DatasetText());
        --m_editorsLoading;
    }
    // Only a database source with a known driver is put into the list of recent databases and
    // selected there.
    if (Options->DataSourceType() == rdstDB && Options->ConnectionAttrs()->DBDriver() != ddUnknown)
        m_dataPanel->CheckAddAndSelectMruDb(*Options->ConnectionAttrs());
    m_dataPanel->ShowDatabaseInfo(false);
    m_dataPanel->UpdateParams();
    m_dataPanel->CheckDbControlsStatus();
    DesignToolPanel->show();
    EditorStack->show();
    return DSMemo;
}

bool TForm1::AskEditingPassword(const std::function<bool(const QString &)> &Check, const QString &Explanation)
{
    // The typed password stays in this local string; the caller learns only whether the dialog
    // succeeded.
    QString typed;
    return ShowPasswordDialog(Check, typed, Explanation, this);
}

bool TForm1::AskNewEditingPassword(QString &Password)
{
    return ShowNewPasswordDialog(Password, this);
}

// Decides whether the design tabs or Label3 are shown; exactly one of the two is switched on.
void TForm1::EditingLockChanged()
{
    const TwzReportDescr *descr = RowDescr(SelectedRow());
    // The case of the suffix does not matter: "Sales.STT" gives "stt" and counts as prepared, so
    // its tabs are hidden even when CanEdit is set. With no report selected, CanEdit alone
    // decides.
    const bool prepared = descr && QFileInfo(descr->FileName).suffix().toLower() == QLatin1String("stt");
    const bool tabsShown = Settings.CanEdit && !prepared && !(descr && descr->IsStatic);
    DesignPages->setVisible(tabsShown);
    MemoPages->setVisible(tabsShown);
    if (!tabsShown)
        m_dataPanel->Controls().DSPanel->hide();
    Label3->setVisible(!tabsShown);
    // The editors of the tab shown again get the selected report's text.
    if (tabsShown && descr && DesignTab() != TDesignTab::ReportBuilder)
        UpdateReportData(SelectedRow(), DesignTab(), true);
}

} // namespace tabulix
