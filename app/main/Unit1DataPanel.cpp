// The data-source panel of the main window: choosing the report's database
// and dataset, the query parameters and the data grid's buttons. The answers
// the data-access layer asks of the user are MainDataQuestions.
#include "app/designer/Rep.h"
#include "app/designer/editors/RepParams.h"
#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/ListFrm.h"
#include "app/main/MainCompletion.h"
#include "app/main/MainEditors.h"
#include "app/main/MainWizard.h"
#include "app/main/Unit1.h"
#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/data/DataSet.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportHelpers.h"
#include "wzreport/engine/wzReportParams.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>

// QScintilla's headers use the word slots, which the compiler does not know where Qt's short
// keywords are switched off. The macro is removed right after the include so that it cannot alter
// other uses of the word below.
#define slots Q_SLOTS
#include <Qsci/qscilexerxml.h>
#undef slots

#include <algorithm>

namespace tabulix {

// --- choosing the database -------------------------------------------------------------

void TForm1::SelectDB(const TConnectionAttrs &ConnectionAttrs)
{
    // Done before the wizard and the tab part ways, so neither path completes with table names
    // cached for the previous database.
    m_completion->MarkTableNameCacheDirty();
    // Works on a copy, because the text parameter is removed and a name may be filled in below.
    // DSComboChange passes the attributes of a registered entry, which must not lose or gain
    // anything here.
    TConnectionAttrs attrs;
    attrs.Assign(&ConnectionAttrs);
    QString name = attrs.Name().trimmed();
    // The dialog's text for the editor (a query or a listing description)
    // travels with the attributes but is no part of the database.
    const bool hasText = attrs.AttrByParam(cprTableNames) != nullptr;
    // Read before the parameter is deleted. hasText is kept apart from the text because a
    // parameter that is present but empty still counts as text supplied by the dialog.
    const QString text = hasText ? attrs.GetParamValue(cprTableNames) : QString();
    if (hasText)
        attrs.DeleteParam(cprTableNames);

    // The target panel: the wizard's while it shows.
    const bool wizard = WizardShowing();
    TWZCombobox *combo = wizard ? m_wizard->DSCombo() : DSCombo;
    if (!wizard)
        DBChanged();

    // The flags ask for a match of the whole string with its case, so "sales" does not select
    // "Sales". An empty name skips the search and takes the branch that makes one up.
    const int listed = name.isEmpty() ? -1 : combo->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (listed >= 0) {
        // Signals are held back while code moves the selection, so handlers connected to the combo
        // do not start a second selection in the middle of this one.
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(listed);
    } else {
        if (name.isEmpty()) {
            // The generated name goes into both the local variable and the attributes, so the list
            // entry and the combo refer to the database by the same name.
            name = m_databases->GetUniqueDescr(attrs.DBDriver(), QString());
            attrs.SetParamValue(cprName, name);
        }
        // A new entry goes in front of the last one: with 5 entries the position is 4. For an
        // empty list Count() - 1 is -1, which max raises to 0. A name already registered is not
        // inserted twice.
        if (m_databases->IndexOfName(name) < 0)
            m_databases->Insert(std::max(0, m_databases->Count() - 1), attrs);
        {
            const QSignalBlocker blocker(combo);
            // UpdateMRUDBList restores whatever text the combo shows, so the old text is cleared
            // first to keep the previous database from being selected again.
            combo->setEditText(QString());
            combo->setCurrentIndex(-1);
        }
        if (wizard)
            m_wizard->UpdateMRUDBList();
        else
            UpdateMRUDBList();
        // Searched afresh because the refill may have moved every item. A name the refreshed list
        // does not offer is shown as plain text instead.
        const int index = combo->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        const QSignalBlocker blocker(combo);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else
            combo->SetNewText(name);
    }
    SetHint(combo, combo->Text());
    if (wizard) {
        // The wizard receives the attributes without the text, and the text separately. Everything
        // after this point concerns the data-source tab and must not run for the wizard.
        m_wizard->SelectDB(attrs, text, hasText);
        return;
    }
    UpdateDbInfoLabels(attrs, LblInterface, LblDriver, LblUserName);

    if (hasText) {
        if (DesignTab() == 1) {
            m_editors->LoadMemoText(DSMemo, QString(), text);
            m_dsMemoMarked = true;
        }
    } else {
        DSChanged();
    }

    const bool fileSystem = attrs.DBInterface() == grwFileSystem;
    {
        // The three buttons change together without signals; RBtnQueryClick is called once by hand
        // below, when the dataset type has been stored.
        const QSignalBlocker q(RBtnQuery), t(RBtnTable), x(RBtnXml);
        if (fileSystem) {
            // Created on first use and kept for later switches. DSMemo is its parent, so Qt
            // deletes it together with the editor.
            if (!m_xmlLexer)
                m_xmlLexer = new QsciLexerXML(DSMemo);
            DSMemo->setLexer(m_xmlLexer);
            RBtnXml->setEnabled(true);
            RBtnXml->setChecked(true);
            RBtnQuery->setEnabled(false);
            RBtnTable->setEnabled(false);
        } else {
            DSMemo->setLexer(SynSQL);
            RBtnQuery->setEnabled(true);
            RBtnTable->setEnabled(true);
            // Coming from a file-system source, XML is still checked and is about to be disabled,
            // so the choice moves to the query. A checked table button stays as it is.
            if (RBtnXml->isChecked())
                RBtnQuery->setChecked(true);
            RBtnXml->setEnabled(false);
        }
    }

    TWZReport *report = Report();
    TwzReportDataOptions *data = report->DataOptions();
    if (fileSystem) {
        // The default listing description fills in for blank text; a description already in the
        // editor is kept.
        if (DSMemo->text().trimmed().isEmpty()) {
            DSMemo->setText(GetDefaultDatasetText(rdstFileSystem));
            m_dsMemoMarked = true;
        }
        // A file-system source takes no query parameters. The report is marked modified just when
        // there was something to remove.
        if (data->ParamList()->Count() > 0) {
            data->ParamList()->Clear();
            report->SetModified(true);
        }
    }
    // Depends on the buttons set above: XML is tested first, then table, and query is what
    // remains. A file-system source therefore ends as rdstXmlDescription.
    data->SetDatasetType(RBtnXml->isChecked() ? rdstXmlDescription : RBtnTable->isChecked() ? rdstTable : rdstQuery);
    RBtnQueryClick(nullptr);
    UpdateParams();
    CheckDbControlsStatus();
    DSCombo->SetModified(true);
    CmbTableName->SetModified(true);
}

// Refills the combo from the registered databases and selects the former text again. If that name
// is gone, findText returns -1, which leaves nothing selected instead of the first item.
void TForm1::UpdateMRUDBList()
{
    const QString previous = DSCombo->Text();
    TStringList names;
    m_databases->GetAliasList(names, false);
    const QSignalBlocker blocker(DSCombo);
    DSCombo->clear();
    DSCombo->addItems(names.ToStringList());
    DSCombo->setCurrentIndex(DSCombo->findText(previous, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TForm1::DSComboChange(QObject *)
{
    const QString text = DSCombo->Text().trimmed();
    if (text.isEmpty())
        return;
    // Text that names no registered database, such as a half-typed name, is ignored and leaves the
    // report's data source alone.
    const int index = m_databases->IndexOfName(text);
    if (index < 0)
        return;
    TDBConnectionInfo *info = m_databases->GetItem(index);
    if (IsXMLFileConnection(*info)) {
        PromptMessage(GetLngText(45, QStringLiteral("Capability not supported for this data type.")), QString(), MB_OK,
                      MB_ICONSTOP);
        // The refused choice is taken back without signals, so resetting the index does not call
        // this handler again.
        const QSignalBlocker blocker(DSCombo);
        DSCombo->setCurrentIndex(-1);
        return;
    }
    SelectDB(*info->ConnectionAttrs());
}

// --- the query parameters ----------------------------------------------------------------

void TForm1::UpdateParams()
{
    const TwzParamList *params = Report()->DataOptions()->ParamList();
    QStringList items;
    for (int i = 0; i < params->Count(); ++i) {
        const TwzParam *param = params->GetParam(i);
        // Each entry reads name(type) and entries are joined by semicolons, so two parameters show
        // as name(type);name(type). An empty list clears the edit.
        items << param->Name() + u'(' + FieldTypeToName(param->DataType()) + u')';
    }
    ParamEdit->setText(items.join(u';'));
}

bool TForm1::ShowSQLParamsDialog(const QString &SQLText, TwzParamList &Params)
{
    return ShowRepParamsDialog(this, SQLText, Params);
}

void TForm1::ParamEditBtnClick()
{
    if (ParamEdit->isVisible())
        ParamEdit->setFocus();
    TWZReport *report = Report();
    TwzReportDataOptions *data = report->DataOptions();
    // The modified flag and the report text are taken before anything changes; the end of the
    // method compares against them.
    const bool wasModified = report->Modified();
    const QString before = report->GetAsText();
    const QString sql = DSMemo->text();
    // The dialect comes from the database shown in the combo. If that name is not registered, the
    // report's own connection attributes supply it.
    const int index = m_databases->IndexOfName(DSCombo->Text().trimmed());
    const TDBDrv drv = index >= 0 ? m_databases->GetItem(index)->ConnectionAttrs()->DBDriver()
                                  : data->ConnectionAttrs()->DBDriver();
    if (SQLReturnsRows(sql, drv)) {
        // The dialog edits a copy, so cancelling leaves the report's parameters as they were.
        TwzParamList copy(report);
        copy.Assign(data->ParamList());
        if (ShowSQLParamsDialog(sql, copy))
            data->SetParamList(&copy);
    } else {
        ParamEdit->clear();
        if (data->ParamList()->Count() > 0) {
            data->ParamList()->Clear();
            report->SetModified(true);
        }
        PromptMessage(GetLngText(49, QStringLiteral("The dataset is not a query.")));
    }
    UpdateParams();
    // Overrides flags set on the way. A clean report whose dialog was confirmed without changes
    // has equal text and stays clean, while one modified earlier stays modified.
    report->SetModified(wasModified || report->GetAsText() != before);
    if (report->Modified())
        Command(TCommand::NSave)->setEnabled(true);
}

void TForm1::CheckDbControlsStatus()
{
    const QString text = DSCombo->Text().trimmed();
    if (text.isEmpty())
        return;
    const int index = m_databases->IndexOfName(text);
    // A name that is not registered counts as not file-system, which leaves the parameter controls
    // enabled.
    const bool fileSystem = index >= 0
                            && m_databases->GetItem(index)->ConnectionAttrs()->DBInterface() == grwFileSystem;
    OpenDSBtn->setEnabled(true);
    OpenDSGRWBtn->setEnabled(!fileSystem);
    ParamEdit->setEnabled(!fileSystem);
    ParamEditBtn->setEnabled(!fileSystem);
    QPalette palette = ParamEdit->palette();
    // The window colour makes the disabled edit look like part of the panel. Colours are read from
    // DSPanel because an earlier call may already have replaced the edit's own base colour.
    palette.setColor(QPalette::Base, fileSystem ? DSPanel->palette().color(QPalette::Window)
                                                : DSPanel->palette().color(QPalette::Base));
    ParamEdit->setPalette(palette);
}

} // namespace tabulix
