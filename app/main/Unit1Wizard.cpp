// The main window's side of the new-report wizard: what the wizard asks of
// the window, the New and Open / Register Report Repository commands, and the
// window's handlers that act on the wizard's controls while it shows.
#include "app/designer/expression/ExprFrm.h"
#include "app/dialogs/ImportFields.h"
#include "app/dialogs/OpenFrm.h"
#include "app/dialogs/wizard/AddWizard.h"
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

namespace {

TAddWizardFrm *showingWizard()
{
    TAddWizardFrm *wizard = TAddWizardFrm::Current();
    return wizard && wizard->isVisible() ? wizard : nullptr;
}

} // namespace

TSQLEdit *TForm1::WizardMemo() const
{
    TAddWizardFrm *wizard = TAddWizardFrm::Current();
    return wizard ? wizard->Memo : nullptr;
}

TWZCombobox *TForm1::WizardDSCombo() const
{
    TAddWizardFrm *wizard = TAddWizardFrm::Current();
    return wizard ? wizard->DSCombo : nullptr;
}

bool TForm1::WizardShowing() const
{
    return showingWizard() != nullptr;
}

void TForm1::WizardSelectDB(const TConnectionAttrs &ConnectionAttrs, const QString &Text, bool HasText)
{
    if (TAddWizardFrm *wizard = showingWizard()) {
        wizard->ApplySelectedDB(ConnectionAttrs, Text, HasText);
        UpdateDbInfoLabels(*wizard->ConnectionAttrs, wizard->LblInterface, wizard->LblDriver, wizard->LblUserName);
    }
}

void TForm1::WizardUpdateMRUDBList()
{
    if (TAddWizardFrm *wizard = showingWizard())
        wizard->UpdateMRUDBList();
}

TAddWizardContext TForm1::WizardContext()
{
    TAddWizardContext context;
    context.Databases = m_databases.get();
    context.Repositories = m_repositories.get();
    context.CurrentRepository = [this] { return CurrentRepository(); };
    context.SelectDB = [this](const TConnectionAttrs &Attrs) { SelectDB(Attrs); };
    context.OpenDataSource = [this](TConnectionAttrs &Attrs) {
        Attrs.OnTranslateConnectionAttrName = [](TConnectionParameter Param, QString &Name) {
            Name = TranslateConnectionAttrName(Param);
        };
        QString dbName;
        quint8 tab = 0;
        const TDbEngines engines = {grwADO, grwFireDAC, grwIB, grwBDE, grwFileSystem};
        return ShowOpenDataSource(TAddWizardFrm::Current(), DbKindFromName(Settings.LastDbKind), false, false, Attrs,
                                  dbName, tab, engines, 1, true, false, OpenDataSourceContext());
    };
    context.TableList = [this](const QString &DBName, QString &Error) {
        const int index = m_databases->IndexOfName(DBName);
        return index < 0 ? QStringList() : GetTableListByDBIndex(index, Error);
    };
    context.CheckCreateNewSchema = [this](const TConnectionAttrs &Attrs, const QString &TableName) {
        return CheckCreateNewSchema(Attrs, TableName, true);
    };
    context.CreateReportDataset = [this](TwzReportDataOptions *Options, std::unique_ptr<TDataSet> &DataSet) {
        return CreateReportDataset(Options, DataSet);
    };
    context.SQLParams = [this](const QString &SQLText, TwzParamList &Params) {
        return ShowSQLParamsDialog(SQLText, Params);
    };
    context.ExpressionBuilder = [](QWidget *Owner, TAddWizardExprKind Kind, TDataSet *DataSet,
                                   TwzReportDataSourceType Type, QString &Text) {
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
        Folder = dialog.Directory;
        return true;
    };
    context.LoadText = [this](TSQLEdit *Memo) {
        const QString file = OpenTextFile(true);
        if (!file.isEmpty())
            LoadMemoText(Memo, file, QString());
    };
    context.SaveText = [this](TSQLEdit *Memo) { SaveTextFile(Memo, true); };
    context.LoadFile = [this](TSQLEdit *Memo, const QString &FileName) { LoadMemoText(Memo, FileName, QString()); };
    context.StatusText = [this](const QString &Text) {
        if (StatusPanels.size() > 1)
            SetStatusPanelText(1, Text);
    };
    context.AttachEditor = [this](TSQLEdit *Memo) {
        AttachCompletion(Memo);
        if (!Memo)
            return;
        // The editors' shared context menu, aimed at the wizard's editor.
        Memo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Memo, &QWidget::customContextMenuRequested, Memo, [this, Memo](const QPoint &pos) {
            m_memoPopupTarget = Memo;
            m_memoPopup->popup(Memo->mapToGlobal(pos));
        });
        Memo->setFont(DSMemo->font());
        Memo->setPaper(DSMemo->paper());
        Memo->setLexer(DSMemo->lexer());
        Memo->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, 600);
        connect(Memo, &QsciScintillaBase::SCN_DWELLSTART, Memo, [this, Memo](int position, int x, int y) {
            QString hint;
            Guarded([&] { hint = DSMemoTokenHint(Memo, position); });
            if (!hint.isEmpty())
                QToolTip::showText(Memo->viewport()->mapToGlobal(QPoint(x, y)), hint, Memo);
        });
        connect(Memo, &QsciScintillaBase::SCN_DWELLEND, Memo, [] { QToolTip::hideText(); });
    };
    context.RecordViewChange = [this] { DBGridRecordViewChange(); };
    return context;
}

void TForm1::AddBtnClick()
{
    HidePopupPanel();
    if (!CheckEditingAllowed())
        return;
    ClosePreview();
    TwzReportRepository *repository = CurrentRepository();
    if (repository && Grid->RowCount() > Grid->FixedRows() && !Grid->Cells(1, Grid->FixedRows()).isEmpty()) {
        CheckReportToSave(false);
        UpdateReportData(SelectedRow(), DesignTab(), false);
    }
    QString fileName;
    QString keyValues;
    bool ok = false;
    Guarded([&] { ok = ShowNewReportWizard(this, WizardContext(), fileName, keyValues); });
    AttachCompletion(nullptr);
    MarkTableNameCacheDirty();
    if (!ok)
        return;
    if (!fileName.isEmpty()) {
        CloseDS();
        const QFileInfo info(fileName);
        SetDirectory(info.absolutePath(), RepositoryName(), QString());
        SearchFile(info.fileName());
        SetDesignTab(2);
        UpdateReportData(SelectedRow(), 2, true);
        Pages->setCurrentWidget(DesignSheet);
        SetDesignTab(3);
        DesignPagesChange();
        return;
    }
    if (keyValues.isEmpty())
        return;
    RefreshBtnClick(Command(TCommand::NRefresh));
    // Each element: a key field name, "=" and the value; quotes may enclose it.
    QStringList values;
    QString current;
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
    values << current;
    for (QString &value : values)
        value = value.mid(value.indexOf(u'=') + 1);
    for (int row = Grid->FixedRows(); row < Grid->RowCount(); ++row) {
        bool match = true;
        for (int k = 0; k < values.size() && match; ++k)
            match = Grid->Cells(k + 1, row) == values[k];
        if (match) {
            bool canSelect = true;
            GridSelectCell(1, row, canSelect);
            if (canSelect)
                Grid->SetRow(row);
            break;
        }
    }
}

void TForm1::DirBtnClick()
{
    HidePopupPanel();
    ClosePreview();
    TRegisteredRepository result;
    bool ok = false;
    Guarded([&] { ok = ShowRegisterRepositoryWizard(this, WizardContext(), result); });
    AttachCompletion(nullptr);
    if (!ok)
        return;
    if (result.DBInterface == grwFileSystem) {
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
        repository->SetKeyFieldNames(result.KeyFieldNames);
        if (!SetRepository(result.Name))
            return;
    }
    GridSelectionMove();
}

} // namespace tabulix
