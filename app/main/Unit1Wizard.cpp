// The main window's side of the new-report wizard (MainWizard.h): what the
// wizard asks of the window, and the New and Open / Register Report
// Repository commands with what follows them in the report list.
#include "app/designer/expression/ExprFrm.h"
#include "app/dialogs/ImportFields.h"
#include "app/dialogs/OpenFrm.h"
#include "app/dialogs/wizard/AddWizard.h"
#include "app/main/MainCompletion.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/MainDataSources.h"
#include "app/main/MainEditors.h"
#include "app/main/MainWizard.h"
#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "platform/data/DataSet.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolTip>

namespace tabulix {

// Connects the new-report wizard to the main window and carries its results back into the report
// list. The wizard gets a context of callbacks, so it reaches the connections, editors, completion
// and dialogs through the window. The two commands share one course: close the popup and the
// preview, run the wizard, take the completion off its editor, and stop if it was cancelled. A
// finished run then either switches to the repository concerned or refreshes the list, and selects
// the report where one was made.
TSQLEdit *TForm1::WizardMemo() const
{
    return m_wizard->Memo();
}

bool TForm1::WizardShowing() const
{
    return m_wizard->Showing();
}

// Fills the set of callbacks the wizard works through. Those that capture this call into the
// window and its helpers, so the context must not be used after the window is gone. The two lists
// are handed over as plain pointers and stay owned by the window.
TAddWizardContext TForm1::WizardContext()
{
    TAddWizardContext context;
    context.Databases = m_databases.get();
    context.Repositories = m_repositories.get();
    context.CurrentRepository = [this] { return CurrentRepository(); };
    context.CurrentDatabaseName = [this] { return m_dataPanel->Controls().DSCombo->Text(); };
    context.SelectDB = [this](const TConnectionAttrs &Attrs) { m_dataPanel->SelectDB(Attrs); };
    context.OpenDataSource = [this](TConnectionAttrs &Attrs) {
        // The wizard form may not exist at this moment; the data panel then gets an empty name and
        // no owner window.
        TAddWizardFrm *wizard = TAddWizardFrm::Current();
        return m_dataPanel->OpenDataSourceOn(wizard ? wizard->DatabaseCombo()->Text() : QString(), wizard, Attrs);
    };
    context.TableList = [this](const QString &DBName, QString &Error) {
        const int index = m_databases->IndexOfName(DBName);
        // A name that matches no connection gives an empty list and leaves Error as it was.
        return index < 0 ? QStringList() : GetTableListByDBIndex(index, Error);
    };
    context.CheckCreateNewSchema = [this](const TConnectionAttrs &Attrs, const QString &TableName) {
        return CheckCreateNewSchema(Attrs, TableName, true);
    };
    context.CreateReportDataset = [this](TwzReportDataOptions *Options, std::unique_ptr<TDataSet> &DataSet) {
        return m_dataSources->CreateReportDataset(Options, DataSet);
    };
    context.SQLParams = [this](const QString &SQLText, TwzParamList &Params) {
        return ShowSQLParamsDialog(SQLText, Params);
    };
    context.ExpressionBuilder = [](QWidget *Owner, TAddWizardExprKind Kind, TDataSet *DataSet,
                                   TwzReportDataSourceType Type, QString &Text) {
        // Only awekCreateField selects the expression type for created fields; any other kind is
        // treated as a plain report expression.
        return ShowExpressionBuilder(Text, Kind == awekCreateField ? etyReportCreateFields : etyReport, QString(),
                                     Owner, false, DataSet, Type, false, nullptr);
    };
    context.ImportReportFields = [](QWidget *Owner, TwzReportRepository *Repository, TStrings &KeyValues) {
        return tabulix::ShowImportReportFields(Owner, irmCreateTemplate, KeyValues, QString(), Repository);
    };
    context.SaveDlg = SaveDlg;
    context.ChooseFolder = [](const QString &StartFolder, QString &Folder) {
        TWZDirDialog dialog;
        dialog.Directory = StartFolder;
        if (!dialog.Execute())
            return false;
        // Folder is written only after the dialog was accepted, so a cancelled choice leaves the
        // caller's value alone.
        Folder = dialog.Directory;
        return true;
    };
    context.LoadText = [this](TSQLEdit *Memo) {
        const QString file = m_editors->OpenTextFile(true);
        if (!file.isEmpty())
            m_editors->LoadMemoText(Memo, file, QString());
    };
    context.SaveText = [this](TSQLEdit *Memo) { m_editors->SaveTextFile(Memo, true); };
    context.LoadFile = [this](TSQLEdit *Memo, const QString &FileName) {
        m_editors->LoadMemoText(Memo, FileName, QString());
    };
    context.StatusText = [this](const QString &Text) {
        if (StatusPanels.size() > 1)
            SetStatusPanelText(1, Text);
    };
    context.AttachEditor = [this](TSQLEdit *Memo) {
        // A null Memo is passed on here as well, which lets the wizard release its editor; only
        // the second step needs a real one.
        m_completion->AttachCompletion(Memo);
        if (!Memo)
            return;
        m_editors->AttachWizardEditor(Memo);
    };
    context.RecordViewChange = [this] { m_dataSheet->UpdateCornerButtonHint(); };
    return context;
}

void TForm1::AddBtnClick()
{
    HidePopupPanel();
    if (!CheckEditingAllowed())
        return;
    ClosePreview();
    TwzReportRepository *repository = CurrentRepository();
    // An empty first cell in the first data row counts as a list without reports, and then there
    // is nothing to save before the wizard starts.
    if (repository && Grid->RowCount() > Grid->FixedRows() && !Grid->Cells(1, Grid->FixedRows()).isEmpty()) {
        CheckReportToSave(false);
        UpdateReportData(SelectedRow(), DesignTab(), false);
    }
    QString fileName;
    QString keyValues;
    // A finished run reports through one of two strings: fileName for a report kept as a file,
    // keyValues for one kept as a record. With both empty the list is left alone.
    const bool ok = m_wizard->RunNewReport(fileName, keyValues);
    // Comes before the test of ok, so that after a cancelled run too the completion no longer
    // holds the wizard's editor.
    m_completion->AttachCompletion(nullptr);
    m_completion->MarkTableNameCacheDirty();
    if (!ok)
        return;
    if (!fileName.isEmpty()) {
        m_dataSheet->Close();
        const QFileInfo info(fileName);
        // A folder new to the list becomes a repository under its own name.
        SetDirectory(info.absolutePath(), QFileInfo(info.absolutePath()).fileName(), QString());
        // The result is not needed, because the report of the focused row is loaded below in
        // either case.
        SearchFile(info.fileName());
        SetDesignTab(TDesignTab::EditAsText);
        UpdateReportData(SelectedRow(), TDesignTab::EditAsText, true);
        Pages->setCurrentWidget(DesignSheet);
        // The tab change opens the designer. Run once more after it, the
        // change would load the Edit as Text page over the preview the
        // designer asked for.
        if (DesignTab() == TDesignTab::ReportBuilder)
            DesignPagesChange();
        else
            SetDesignTab(TDesignTab::ReportBuilder);
        return;
    }
    if (keyValues.isEmpty())
        return;
    // The new record has to be in the grid before its row can be looked for.
    RefreshBtnClick(Command(TCommand::NRefresh));
    // Each element: a key field name, "=" and the value; quotes may enclose it.
    QStringList values;
    QString current;
    // While this is set, a semicolon belongs to the value and a doubled quote stands for one
    // quote. For example, ID=7;NAME="a;b" is split into ID=7 and NAME=a;b.
    bool quoted = false;
    for (int i = 0; i < keyValues.size(); ++i) {
        const QChar c = keyValues[i];
        if (c == u'"') {
            if (quoted && i + 1 < keyValues.size() && keyValues[i + 1] == u'"') {
                current += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u';' && !quoted) {
            values << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last element has no semicolon after it, so it is added here. The loop below then cuts
    // each element after its first equals sign, leaving 7 and a;b; a value may itself contain
    // further equals signs, and an element without one is kept whole.
    values << current;
    for (QString &value : values)
        value = value.mid(value.indexOf(u'=') + 1);
    for (int row = Grid->FixedRows(); row < Grid->RowCount(); ++row) {
        bool match = true;
        // Value k is compared with column k + 1, so the values must come in the order of the
        // grid's key columns. The comparison is exact, including case.
        for (int k = 0; k < values.size() && match; ++k)
            match = Grid->Cells(k + 1, row) == values[k];
        if (match) {
            bool canSelect = true;
            // The selection can be refused through canSelect, and the row then stays where it was.
            // The search ends at the first match either way.
            GridSelectCell(1, row, canSelect);
            if (canSelect)
                Grid->SetRow(row);
            break;
        }
    }
}

// Registers or opens a repository with the wizard and makes it the current one. If the switch is
// cancelled in SetRepository, the method ends without moving the selection.
void TForm1::DirBtnClick()
{
    HidePopupPanel();
    ClosePreview();
    TRegisteredRepository result;
    const bool ok = m_wizard->RunRegisterRepository(result);
    m_completion->AttachCompletion(nullptr);
    if (!ok)
        return;
    if (result.DBInterface == grwFileSystem) {
        // Another name means another repository: it is added if the list does not know it, then
        // chosen by name. The current name goes through SetDirectory instead, which compares
        // folders and so notices a changed one.
        if (result.Name.compare(RepositoryName(), Qt::CaseInsensitive) != 0) {
            if (m_repositories->IndexOfName(result.Name) < 0)
                m_repositories->AddDirectory(result.Folder, result.Name, QString(), true);
            if (!SetRepository(result.Name))
                return;
        } else {
            SetDirectory(result.Folder, result.Name, QString());
        }
    } else {
        TwzReportRepository *repository = m_repositories->Add(result.Name, result.DBConnectionInfoName,
                                                              result.DatasetType, result.DatasetText,
                                                              result.ReportFieldName);
        // The key fields must be set before the switch, because SetRepository reads the report
        // list at once.
        repository->SetKeyFieldNames(result.KeyFieldNames);
        if (!SetRepository(result.Name))
            return;
    }
    GridSelectionMove();
}

} // namespace tabulix
