// The data-source panel above the main window's SQL editor.
#include "app/main/MainDataPanel.h"

#include "app/dialogs/OpenFrm.h"
#include "app/main/MainDataSheet.h"
#include "app/services/DialogKit.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzDialectCaps.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportHelpers.h"
#include "wzreport/engine/wzReportParams.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>

// The QScintilla header uses the plain word slots, which is undefined when Qt's keywords are
// switched off. It is defined for this one include and removed right after, so the macro does not
// reach the code below.
#define slots Q_SLOTS
#include <Qsci/qscilexerxml.h>
#undef slots

#include <algorithm>

namespace tabulix {

namespace {

// The table combo fills its list with the database's tables when it is
// first dropped down.
class TTableNameCombo : public TWZCombobox {
public:
    using TWZCombobox::TWZCombobox;
    // Runs before the base class opens the list, so entries it adds are there when the popup
    // appears. Left unset, the combo opens like a plain one.
    std::function<void()> BeforePopup;
    void showPopup() override
    {
        if (BeforePopup)
            BeforePopup();
        TWZCombobox::showPopup();
    }
};

} // namespace

// Only stores its collaborators. The widgets in m_controls come from Build, so Build has to run
// before the other methods, which use those pointers without checking them.
MainDataPanel::MainDataPanel(TMainSettings &settings, TDBConnectionInfoList &databases, MainDataSheet &sheet,
                             IWindowTools &tools, IDataPanelWindow &window, IDataPanelSources &sources, QWidget *Window)
    : m_settings(settings), m_databases(databases), m_sheet(sheet), m_tools(tools), m_window(window),
      m_sources(sources), m_owner(Window)
{
}

MainDataPanel::~MainDataPanel() = default;

// Creates the controls as children of DSPanel, which belongs to Parent, and keeps pointers to them
// in m_controls. User actions go through Guarded to the methods below, while the database, report
// and editor are reached through the interfaces given to the constructor.
TwzPanel *MainDataPanel::Build(QWidget *Parent)
{
    TControls &c = m_controls;
    c.DSPanel = new TwzPanel(Parent);
    c.DSPanel->setObjectName(QStringLiteral("DSPanel"));
    auto *grid = new QGridLayout(c.DSPanel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    auto label = [&c](const char *name) {
        auto *l = new QLabel(c.DSPanel);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto toolButton = [this, &c](const char *name, const QString &caption) {
        auto *b = new TwzSoftButton(c.DSPanel);
        m_tools.BindToolButton(b, QString::fromLatin1(name));
        b->SetCaption(caption);
        // Tool buttons start disabled and CheckDbControlsStatus enables the ones that need a
        // database. DSComboBtn is enabled at once below, because it is a way to choose one.
        b->setEnabled(false);
        return b;
    };
    c.DatabaseLabel = label("DatabaseLabel");
    c.DatasetLabel = label("DatasetLabel");
    QFont bold = c.DatabaseLabel->font();
    bold.setBold(true);
    c.DatabaseLabel->setFont(bold);
    c.DatasetLabel->setFont(bold);
    m_databaseCaption = label("Label2");
    m_kindCaption = label("Label4");
    c.Label1 = label("Label1");
    c.DSCombo = new TWZCombobox(c.DSPanel);
    c.DSCombo->setObjectName(QStringLiteral("DSCombo"));
    c.DSCombo->setMinimumWidth(200);
    c.DSCombo->OnDrawItem = [this](QObject *, TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state) {
        DrawDatabaseComboItem(m_controls.DSCombo, canvas, index, rect, state, &m_databases);
    };
    // QComboBox sends activated for a choice by the user, even of the entry already shown, and not
    // for setCurrentIndex. The selections SelectDB makes therefore do not lead back to
    // DSComboChange.
    QObject::connect(c.DSCombo, &QComboBox::activated, c.DSPanel,
                     [this] { m_tools.Guarded([this] { DSComboChange(); }); });
    c.DSComboBtn = toolButton("DSComboBtn", QStringLiteral("..."));
    c.DSComboBtn->OnClick = [this](QObject *) { m_tools.Guarded([this] { DSComboBtnClick(); }); };
    c.DSComboBtn->setEnabled(true);
    c.OpenDSBtn = toolButton("OpenDSBtn", QString());
    c.OpenDSBtn->SetGlyph(m_tools.StandardGlyph(QStyle::SP_MediaPlay));
    c.OpenDSBtn->SetGroupIndex(1);
    c.OpenDSBtn->SetAllowAllUp(true);
    c.OpenDSBtn->OnClick = [this](QObject *) { m_tools.Guarded([this] { m_sheet.Toggle(); }); };
    c.OpenDSGRWBtn = toolButton("OpenDSGRWBtn", QString());
    c.OpenDSGRWBtn->SetGlyph(m_tools.StandardGlyph(QStyle::SP_ComputerIcon));
    c.OpenDSGRWBtn->OnClick = [this](QObject *) { m_tools.Guarded([this] { m_window.OpenInGridwise(); }); };
    c.LblInterface = label("LblInterface");
    c.LblDriver = label("LblDriver");
    c.LblUserName = label("LblUserName");
    c.RBtnQuery = new QRadioButton(c.DSPanel);
    c.RBtnQuery->setObjectName(QStringLiteral("RBtnQuery"));
    c.RBtnQuery->setChecked(true);
    c.RBtnTable = new QRadioButton(c.DSPanel);
    c.RBtnTable->setObjectName(QStringLiteral("RBtnTable"));
    c.RBtnXml = new QRadioButton(c.DSPanel);
    c.RBtnXml->setObjectName(QStringLiteral("RBtnXml"));
    c.RBtnXml->setEnabled(false);
    // The clicked signal follows the user's click and not setChecked, so DatasetKindClick can take
    // a non-null sender as a choice made by the user.
    for (QRadioButton *kind : {c.RBtnQuery, c.RBtnTable, c.RBtnXml})
        QObject::connect(kind, &QRadioButton::clicked, c.DSPanel,
                         [this, kind] { m_tools.Guarded([this, kind] { DatasetKindClick(kind); }); });
    c.ParamEdit = new QLineEdit(c.DSPanel);
    c.ParamEdit->setObjectName(QStringLiteral("ParamEdit"));
    c.ParamEdit->setReadOnly(true);
    c.ParamEditBtn = toolButton("ParamEditBtn", QStringLiteral("..."));
    c.ParamEditBtn->OnClick = [this](QObject *) { m_tools.Guarded([this] { ParamEditBtnClick(); }); };
    auto *tableCombo = new TTableNameCombo(c.DSPanel);
    tableCombo->BeforePopup = [this] { m_tools.Guarded([this] { CmbTableNameDropDown(); }); };
    c.CmbTableName = tableCombo;
    c.CmbTableName->setObjectName(QStringLiteral("CmbTableName"));
    c.CmbTableName->setEditable(true);
    c.CmbTableName->hide();

    grid->addWidget(c.DatabaseLabel, 0, 0, 1, 5);
    grid->addWidget(m_databaseCaption, 1, 0);
    grid->addWidget(c.DSCombo, 1, 1);
    grid->addWidget(c.DSComboBtn, 1, 2);
    grid->addWidget(c.OpenDSBtn, 1, 3);
    grid->addWidget(c.OpenDSGRWBtn, 1, 4);
    auto *infoLabels = new QHBoxLayout;
    infoLabels->setSpacing(6);
    infoLabels->addWidget(c.LblInterface);
    infoLabels->addWidget(c.LblDriver);
    infoLabels->addWidget(c.LblUserName);
    infoLabels->addStretch(1);
    grid->addLayout(infoLabels, 2, 1, 1, 4);
    grid->addWidget(c.DatasetLabel, 3, 0, 1, 5);
    grid->addWidget(m_kindCaption, 4, 0);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(c.RBtnQuery);
    kinds->addWidget(c.RBtnTable);
    kinds->addWidget(c.RBtnXml);
    kinds->addStretch(1);
    grid->addLayout(kinds, 4, 1, 1, 4);
    grid->addWidget(c.Label1, 5, 0);
    grid->addWidget(c.ParamEdit, 5, 1);
    // Shares its grid cell with ParamEdit; DatasetKindClick shows the one that fits the dataset
    // kind, or neither for XML.
    grid->addWidget(c.CmbTableName, 5, 1);
    grid->addWidget(c.ParamEditBtn, 5, 2);
    grid->setColumnStretch(1, 1);
    return c.DSPanel;
}

// --- choosing the database -------------------------------------------------------------

void MainDataPanel::SelectDB(const TConnectionAttrs &ConnectionAttrs)
{
    // Takes a database chosen in the combo or the dialog into the target panel, registering it if
    // its name is new. For the wizard the work ends with a hand-over; for the main window the
    // report, lexer, kind buttons and parameters follow in that order.
    const TControls &c = m_controls;
    m_sources.TableNamesChanged();
    TConnectionAttrs attrs;
    // A working copy, since the name may be filled in and the text parameter removed; the caller
    // may pass the attributes of a registered entry itself.
    attrs.Assign(&ConnectionAttrs);
    QString name = attrs.Name().trimmed();
    // The dialog's text for the editor (a query or a listing description)
    // travels with the attributes but is no part of the database.
    const bool hasText = attrs.AttrByParam(cprTableNames) != nullptr;
    const QString text = hasText ? attrs.GetParamValue(cprTableNames) : QString();
    if (hasText)
        attrs.DeleteParam(cprTableNames);

    // The target panel: the wizard's while it shows.
    const bool wizard = m_sources.WizardShowing();
    TWZCombobox *combo = wizard ? m_sources.WizardDSCombo() : c.DSCombo;
    // Drops the table names listed for the previous database. The main panel's table combo stays
    // as it is while the wizard is the target.
    if (!wizard)
        DBChanged();

    // MatchFixedString alone ignores case, so the second flag is needed to tell "Sales" from
    // "sales". A nameless database counts as not listed.
    const int listed = name.isEmpty() ? -1 : combo->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (listed >= 0) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(listed);
    } else {
        if (name.isEmpty()) {
            name = m_databases.GetUniqueDescr(attrs.DBDriver(), QString());
            // The invented name goes into the attributes as well, so the entry is registered under
            // the same name that is searched for in the combo below.
            attrs.SetParamValue(cprName, name);
        }
        // A name already registered is not added again. A new entry goes in before the last one:
        // with 5 entries it lands at index 4 less nothing, that is position 4, and in an empty
        // list at 0.
        if (m_databases.IndexOfName(name) < 0)
            m_databases.Insert(std::max(0, m_databases.Count() - 1), attrs);
        {
            const QSignalBlocker blocker(combo);
            // Emptied first because UpdateMRUDBList restores whatever text it finds; the old
            // database would otherwise be selected again after the refill.
            combo->setEditText(QString());
            combo->setCurrentIndex(-1);
        }
        if (wizard)
            m_sources.WizardUpdateDatabases();
        else
            UpdateMRUDBList();
        // The list was rebuilt, so the position has to be searched anew. If the name is still not
        // listed, it is shown as plain text.
        const int index = combo->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        const QSignalBlocker blocker(combo);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else
            combo->SetNewText(name);
    }
    SetHint(combo, combo->Text());
    if (wizard) {
        // The wizard receives the attributes without the text parameter, the text, and whether
        // there was any. The main window's report and controls are left alone.
        m_sources.WizardSelectDB(attrs, text, hasText);
        return;
    }
    UpdateDbInfoLabels(attrs, c.LblInterface, c.LblDriver, c.LblUserName);

    // Text from the dialog is loaded only while the data-source tab shows, and then marks the
    // editor as changed. Without text, DSChanged passes the chosen database on to the report.
    if (hasText) {
        if (m_window.DesignTab() == TDesignTab::DataSource) {
            m_window.LoadSqlEditorText(text);
            m_dsMemoMarked = true;
        }
    } else {
        DSChanged();
    }

    const bool fileSystem = attrs.DBInterface() == grwFileSystem;
    {
        // The three buttons change together, and their signals are held back until the block ends,
        // so nothing reacts to a state in between.
        const QSignalBlocker q(c.RBtnQuery), t(c.RBtnTable), x(c.RBtnXml);
        UseXmlLexer(fileSystem);
        if (fileSystem) {
            c.RBtnXml->setEnabled(true);
            c.RBtnXml->setChecked(true);
            c.RBtnQuery->setEnabled(false);
            c.RBtnTable->setEnabled(false);
        } else {
            c.RBtnQuery->setEnabled(true);
            c.RBtnTable->setEnabled(true);
            // Leaving a file-system database turns the XML kind into a query; a table or query
            // kind already chosen stays.
            if (c.RBtnXml->isChecked())
                c.RBtnQuery->setChecked(true);
            c.RBtnXml->setEnabled(false);
        }
    }

    TWZReport *report = m_window.Report();
    TwzReportDataOptions *data = report->DataOptions();
    if (fileSystem) {
        // The default text goes only into an empty editor, so a description already written is not
        // replaced.
        if (m_window.SqlEditor()->text().trimmed().isEmpty()) {
            m_window.SqlEditor()->setText(GetDefaultDatasetText(rdstFileSystem));
            m_dsMemoMarked = true;
        }
        // A file-system dataset has its parameters removed, and the report counts as changed only
        // if there were some to remove.
        if (data->ParamList()->Count() > 0) {
            data->ParamList()->Clear();
            report->SetModified(true);
        }
    }
    // The type is written here because the call below passes no sender, and DatasetKindClick then
    // leaves the type alone.
    data->SetDatasetType(c.RBtnXml->isChecked()     ? rdstXmlDescription
                         : c.RBtnTable->isChecked() ? rdstTable
                                                    : rdstQuery);
    DatasetKindClick(nullptr);
    UpdateParams();
    CheckDbControlsStatus();
    // From here Modified() is true until MarkSaved or Clear resets the combos.
    c.DSCombo->SetModified(true);
    c.CmbTableName->SetModified(true);
}

void MainDataPanel::UpdateMRUDBList()
{
    TWZCombobox *combo = m_controls.DSCombo;
    const QString previous = combo->Text();
    TStringList names;
    m_databases.GetAliasList(names, false);
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(names.ToStringList());
    // Selects the earlier name at its new position; a name no longer registered gives -1, which
    // leaves nothing selected.
    combo->setCurrentIndex(combo->findText(previous, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// Looks for a registered entry matching the attributes, adds one if there is none, and selects it
// in the combo with signals blocked. The returned index is the position of the entry's name in
// both the registered list and the combo.
int MainDataPanel::CheckAddAndSelectMruDb(const TConnectionAttrs &Attrs)
{
    TDBConnectionInfo *info = nullptr;
    int index = -1;
    QObject *ref = nullptr;
    m_databases.FindByAttrs(Attrs, false, false, info, index, ref);
    if (!info) {
        // Registered so that the data-source panel can show it, as the
        // template's: every opening of the entry checks it as such. The
        // name the entry gets is no change to the template.
        TConnectionAttrs attrs;
        attrs.Assign(&Attrs);
        attrs.SetOrigin(coDocument);
        const QString name = attrs.Name().trimmed();
        // No entry matched these attributes, so an entry that already has the name is a different
        // database. If "Sales" is taken, the new entry gets a unique description and the existing
        // one keeps its name.
        if (name.isEmpty() || m_databases.IndexOfName(name) >= 0)
            attrs.SetParamValue(cprName, m_databases.GetUniqueDescr(attrs.DBDriver(), QString()));
        info = m_databases.Add(attrs);
    }
    const QString name = info->Name();
    QStringList names;
    for (int i = 0; i < m_databases.Count(); ++i)
        names << m_databases.GetItem(i)->Name();
    TWZCombobox *combo = m_controls.DSCombo;
    const QSignalBlocker blocker(combo);
    // The combo is refilled only when its entries differ from the registered names in content or
    // order.
    if (names != [combo] {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            return items;
        }()) {
        combo->clear();
        combo->addItems(names);
    }
    const int selected = int(names.indexOf(name));
    combo->setCurrentIndex(selected);
    return selected;
}

QString MainDataPanel::DatabaseName() const
{
    return m_controls.DSCombo->Text().trimmed();
}

// Goes by the text shown and not by the combo's position, so it also works when the name was set
// as plain text. The result is -1 for a name that is not registered.
int MainDataPanel::DatabaseIndex() const
{
    return m_databases.IndexOfName(DatabaseName());
}

void MainDataPanel::ShowDatabaseInfo(bool ClearWithoutDatabase)
{
    const TControls &c = m_controls;
    const int index = DatabaseIndex();
    if (index >= 0) {
        UpdateDbInfoLabels(*m_databases.GetItem(index)->ConnectionAttrs(), c.LblInterface, c.LblDriver, c.LblUserName);
    } else if (ClearWithoutDatabase) {
        for (QLabel *label : {c.LblInterface, c.LblDriver, c.LblUserName})
            label->clear();
    }
}

QString MainDataPanel::TableName() const
{
    return m_controls.CmbTableName->Text().trimmed();
}

void MainDataPanel::DSComboChange()
{
    const QString text = DatabaseName();
    if (text.isEmpty())
        return;
    const int index = m_databases.IndexOfName(text);
    if (index < 0)
        return;
    TDBConnectionInfo *info = m_databases.GetItem(index);
    if (IsXMLFileConnection(*info)) {
        PromptMessage(GetLngText(45, QStringLiteral("Capability not supported for this data type.")), QString(), MB_OK,
                      MB_ICONSTOP);
        const QSignalBlocker blocker(m_controls.DSCombo);
        // The refused entry is deselected with signals blocked, and SelectDB is not reached, so
        // the report keeps its data source.
        m_controls.DSCombo->setCurrentIndex(-1);
        return;
    }
    SelectDB(*info->ConnectionAttrs());
}

void MainDataPanel::DSComboBtnClick()
{
    m_controls.DSCombo->setFocus();
    TConnectionAttrs attrs;
    if (OpenDataSourceOn(m_controls.DSCombo->Text(), m_owner, attrs))
        SelectDB(attrs);
}

// The dialog opens on the last used database kind, unless Current names a registered database,
// whose attributes, kind and name then take precedence. Attrs is filled before the dialog shows,
// so its content counts only when the result is true.
bool MainDataPanel::OpenDataSourceOn(const QString &Current, QWidget *Owner, TConnectionAttrs &Attrs)
{
    Attrs.OnTranslateConnectionAttrName = [](TConnectionParameter Param, QString &Name) {
        Name = TranslateConnectionAttrName(Param);
    };
    TDbKind kind = DbKindFromName(m_settings.LastDbKind);
    QString dbName;
    if (const int index = m_databases.IndexOfName(Current.trimmed()); index >= 0) {
        const TDBConnectionInfo *info = m_databases.GetItem(index);
        Attrs.Assign(info->ConnectionAttrs());
        kind = info->DBKind();
        dbName = info->DBName();
    }
    quint8 tab = 0;
    const TDbEngines engines = {grwADO, grwFireDAC, grwIB, grwBDE, grwFileSystem};
    return ShowOpenDataSource(Owner, kind, false, false, Attrs, dbName, tab, engines, 1, true, false,
                              m_sources.OpenDataSourceContext());
}

// --- the query parameters ----------------------------------------------------------------

void MainDataPanel::UpdateParams()
{
    const TwzParamList *params = m_window.Report()->DataOptions()->ParamList();
    QStringList items;
    for (int i = 0; i < params->Count(); ++i) {
        const TwzParam *param = params->GetParam(i);
        // Builds text such as Name(Type);Name(Type). It is for display only: the field is
        // read-only and the report's list stays the source.
        items << param->Name() + u'(' + FieldTypeToName(param->DataType()) + u')';
    }
    m_controls.ParamEdit->setText(items.join(u';'));
}

void MainDataPanel::ParamEditBtnClick()
{
    QLineEdit *paramEdit = m_controls.ParamEdit;
    if (paramEdit->isVisible())
        paramEdit->setFocus();
    TWZReport *report = m_window.Report();
    TwzReportDataOptions *data = report->DataOptions();
    const bool wasModified = report->Modified();
    // A snapshot of the whole report, compared at the end to find out whether the visit to the
    // dialog changed anything.
    const QString before = report->GetAsText();
    const QString sql = m_window.SqlEditor()->text();
    const int index = DatabaseIndex();
    // The driver of the database shown decides how the SQL is judged; the report's own is used
    // when the name shown is not registered.
    const TDBDrv drv = index >= 0 ? m_databases.GetItem(index)->ConnectionAttrs()->DBDriver()
                                  : data->ConnectionAttrs()->DBDriver();
    if (SQLReturnsRows(sql, drv)) {
        // The dialog edits a copy, so the report's list stays as it was unless the dialog is
        // confirmed.
        TwzParamList copy(report);
        copy.Assign(data->ParamList());
        if (m_window.ShowSQLParamsDialog(sql, copy))
            data->SetParamList(&copy);
    } else {
        paramEdit->clear();
        if (data->ParamList()->Count() > 0) {
            data->ParamList()->Clear();
            report->SetModified(true);
        }
        PromptMessage(GetLngText(49, QStringLiteral("The dataset is not a query.")));
    }
    UpdateParams();
    // Overrides any flag set on the way: confirming the dialog without a change leaves an
    // unmodified report unmodified, while earlier unsaved changes stay marked.
    report->SetModified(wasModified || report->GetAsText() != before);
    if (report->Modified())
        m_window.OfferSave();
}

void MainDataPanel::CheckDbControlsStatus()
{
    const TControls &c = m_controls;
    const QString text = DatabaseName();
    if (text.isEmpty())
        return;
    const int index = m_databases.IndexOfName(text);
    // A name that is not registered is treated like an ordinary database, so the parameter
    // controls and the Gridwise button are enabled for it.
    const bool fileSystem = index >= 0 && m_databases.GetItem(index)->ConnectionAttrs()->DBInterface() == grwFileSystem;
    c.OpenDSBtn->setEnabled(true);
    c.OpenDSGRWBtn->setEnabled(!fileSystem);
    c.ParamEdit->setEnabled(!fileSystem);
    c.ParamEditBtn->setEnabled(!fileSystem);
    QPalette palette = c.ParamEdit->palette();
    // For file-system databases the field takes the window colour, so that it looks unavailable as
    // well as being disabled.
    palette.setColor(QPalette::Base, fileSystem ? c.DSPanel->palette().color(QPalette::Window)
                                                : c.DSPanel->palette().color(QPalette::Base));
    c.ParamEdit->setPalette(palette);
}

// --- the data source edited in the window ------------------------------------------

void MainDataPanel::DSChanged()
{
    // Writes the panel's state into the report: the database always when it is registered, the
    // dataset only from the data-source tab. The open data sheet is closed afterwards, since it
    // belongs to the earlier state.
    const TControls &c = m_controls;
    TWZReport *report = m_window.Report();
    TwzReportDataOptions *data = report->DataOptions();
    TConnectionAttrs previous;
    // Copied before the new attributes are set, because they overwrite the ones this comparison
    // needs.
    previous.Assign(data->ConnectionAttrs());
    report->SetModified(true);
    m_window.OfferSave();

    const int index = DatabaseIndex();
    // With a name that is not registered the report keeps the attributes it has.
    if (index >= 0)
        data->SetConnectionAttrs(m_databases.GetItem(index)->ConnectionAttrs());

    bool tableChanged = false;
    if (m_window.DesignTab() == TDesignTab::DataSource) {
        if (c.RBtnTable->isChecked()) {
            const QString table = TableName();
            // Applying the same table again is no change, and so brings up no question about a
            // schema at the end.
            if (table != data->DatasetText() || data->DatasetType() != rdstTable) {
                data->SetDatasetText(table);
                data->SetDatasetType(rdstTable);
                tableChanged = true;
            }
        } else {
            data->SetDatasetType(c.RBtnXml->isChecked() ? rdstXmlDescription : rdstQuery);
            data->SetDatasetText(m_window.SqlEditor()->text().trimmed());
            // Passed on only if the panel counts the text as changed and it began from an empty
            // editor; edits to a loaded query do not qualify.
            if (data->DatasetType() == rdstQuery && DSMemoModified() && m_sqlEditorTextOwn)
                m_sources.SqlTyped(data->DatasetText());
        }
    }
    m_sheet.Close();
    TConnectionAttrDiffs diffs;
    data->ConnectionAttrs()->GetDifferences(previous, true, false, true, false, false, diffs);
    // The list of tables is dropped only when the connection really differs, so choosing the same
    // database again does not force another reading.
    if (!diffs.isEmpty())
        DBChanged();
    // Comes last, as the check works on the attributes and table name just written to the report.
    if (tableChanged)
        m_sources.CheckCreateNewSchema(*data->ConnectionAttrs(), data->DatasetText(), false);
}

void MainDataPanel::DBChanged()
{
    // The list is read again from the new connection as it next opens; the
    // table the user typed or picked stays.
    TWZCombobox *combo = m_controls.CmbTableName;
    const QSignalBlocker blocker(combo);
    // Taken before clear(), which empties the edit field of an editable combo together with its
    // list.
    const QString text = combo->currentText();
    combo->clear();
    combo->setEditText(text);
}

void MainDataPanel::CmbTableNameDropDown()
{
    TWZCombobox *combo = m_controls.CmbTableName;
    // A filled list is taken as current, because DBChanged empties it when the connection changes.
    // After an error it is still empty, so the next opening tries again.
    if (combo->count() > 0)
        return;
    const int index = DatabaseIndex();
    if (index < 0)
        return;
    const Qt::CursorShape cursor = ScreenCursor();
    SetScreenCursor(Qt::WaitCursor);
    // Puts the earlier cursor back on each way out, including the return after an error and an
    // exception.
    const auto restore = qScopeGuard([cursor] { SetScreenCursor(cursor); });
    QString error;
    const QStringList tables = m_sources.GetTableListByDBIndex(index, error);
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
        return;
    }
    const QSignalBlocker blocker(combo);
    // Adding entries to an empty combo makes Qt select the first one and show it in the field; the
    // user's text is saved and written back for that reason.
    const QString text = combo->Text();
    combo->addItems(tables);
    combo->setEditText(text);
}

// --- the dataset kind --------------------------------------------------------------------

void MainDataPanel::DatasetKindClick(QObject *Sender)
{
    // Fits the sheets and controls to the checked kind. A sender means the user clicked, and only
    // then is the type written to the report; SelectDB and LoadDatasetKind pass null to refresh
    // the display.
    const TControls &c = m_controls;
    const bool onDataTab = m_window.DesignTab() == TDesignTab::DataSource;
    const bool table = c.RBtnTable->isChecked();
    const bool query = c.RBtnQuery->isChecked();
    // On the data-source tab a table shows only the data sheet, a query both sheets, and XML only
    // the text sheet. On other tabs it is the text sheet alone.
    const bool textShown = !(table && onDataTab);
    const bool dataShown = onDataTab && (query || table);
    // Of the two sheets only the shown ones can be the current one.
    if (!textShown) {
        if (dataShown)
            m_window.ShowDataSheet(true);
    } else if (!dataShown || (!m_textSheetShown && m_window.DataSheetShown())) {
        m_window.ShowDataSheet(false);
    }
    m_textSheetShown = textShown;

    TWZReport *report = m_window.Report();
    TwzReportDataOptions *data = report->DataOptions();
    if (table) {
        c.Label1->setText(GetLngText(559, QStringLiteral("Table name:")));
        c.Label1->setVisible(true);
        c.ParamEdit->hide();
        c.ParamEditBtn->hide();
        c.CmbTableName->show();
        if (Sender) {
            QString name = TableName();
            // An empty field falls back to the entry selected in the list. A name that differs
            // from the report's dataset text is marked as an unsaved change.
            if (name.isEmpty() && c.CmbTableName->currentIndex() >= 0)
                name = c.CmbTableName->itemText(c.CmbTableName->currentIndex());
            if (name != data->DatasetText()) {
                c.CmbTableName->SetModified(true);
                c.CmbTableName->setEditText(name);
            }
        }
    } else {
        c.Label1->setText(GetLngText(40641, QStringLiteral("SQL parameters")) + QLatin1Char(':'));
        c.Label1->setVisible(query);
        c.ParamEdit->setVisible(query);
        c.ParamEditBtn->setVisible(query);
        c.CmbTableName->hide();
        if (Sender)
            m_dsMemoMarked = true;
    }
    if (onDataTab && table) {
        if (m_owner->isVisible() && c.CmbTableName->isEnabled())
            c.CmbTableName->setFocus();
        // Compares with the type the report still has, so it must come before the assignment
        // below, which would make the two equal.
        if (data->DatasetType() != rdstTable)
            c.CmbTableName->SetModified(true);
    }
    if (Sender)
        data->SetDatasetType(c.RBtnXml->isChecked() ? rdstXmlDescription : table ? rdstTable : rdstQuery);
}

// Sets the kind buttons from the report, the opposite direction to DSChanged. On a page change the
// sheets and the controls of the kind are left as they are.
void MainDataPanel::LoadDatasetKind(const TwzReportDataOptions &Data, bool PageChange)
{
    const TControls &c = m_controls;
    const bool xml = Data.DatasetType() == rdstXmlDescription;
    c.RBtnXml->setEnabled(xml);
    c.RBtnQuery->setEnabled(!xml);
    c.RBtnTable->setEnabled(!xml);
    {
        const QSignalBlocker q(c.RBtnQuery), t(c.RBtnTable), x(c.RBtnXml);
        if (xml) {
            c.RBtnXml->setChecked(true);
        } else if (Data.DatasetType() == rdstTable) {
            // The dataset text may be something other than a table name; it goes into the combo
            // only if it is shorter than the driver's longest table name.
            if (Data.DatasetText().size() < DrvMaxTableNameLength(Data.ConnectionAttrs()->DBDriver()))
                c.CmbTableName->setEditText(Data.DatasetText());
            c.RBtnTable->setChecked(true);
        } else {
            c.RBtnQuery->setChecked(true);
        }
    }
    if (!PageChange)
        DatasetKindClick(nullptr);
}

void MainDataPanel::LoadDatasetText(const TwzReportDataOptions &Data)
{
    if (Data.DatasetType() == rdstTable) {
        m_controls.CmbTableName->setEditText(Data.DatasetText());
    } else {
        WatchSqlEditor();
        m_window.SqlEditor()->setText(Data.DatasetText());
        // Text loaded from a report is not the user's own, but an empty report leaves the editor
        // free for it. DSChanged uses this to decide whether to report typed SQL.
        m_sqlEditorTextOwn = Data.DatasetText().trimmed().isEmpty();
    }
    UseXmlLexer(Data.DataSourceType() == rdstFileSystem);
}

void MainDataPanel::WatchSqlEditor()
{
    // LoadDatasetText calls this for each text it loads; the flag keeps the editor from being
    // connected more than once.
    if (m_sqlEditorWatched)
        return;
    m_sqlEditorWatched = true;
    TSQLEdit *editor = m_window.SqlEditor();
    // Only the user's own emptying counts: the program replaces the text
    // while the editor may be empty in between, but not from the keyboard.
    QObject::connect(editor, &QsciScintilla::textChanged, m_controls.DSPanel, [this, editor] {
        if (editor->hasFocus() && editor->text().trimmed().isEmpty())
            m_sqlEditorTextOwn = true;
    });
}

void MainDataPanel::UseXmlLexer(bool Xml)
{
    if (Xml) {
        // Created at first need and reused after that; the editor is its parent and deletes it.
        // The SQL lexer belongs to the window and is fetched from there each time.
        if (!m_xmlLexer)
            m_xmlLexer = new QsciLexerXML(m_window.SqlEditor());
        m_window.SqlEditor()->setLexer(m_xmlLexer);
    } else {
        m_window.SqlEditor()->setLexer(m_window.SqlEditorLexer());
    }
}

// --- what is unsaved -------------------------------------------------------------------

bool MainDataPanel::DSMemoModified() const
{
    // The mark stands for changes made outside typing, such as a default text or a switch of the
    // kind; the editor's own flag covers the edits in it.
    return m_dsMemoMarked || m_window.SqlEditor()->isModified();
}

bool MainDataPanel::Modified() const
{
    return DSMemoModified() || m_controls.DSCombo->Modified() || m_controls.CmbTableName->Modified();
}

void MainDataPanel::MarkSaved()
{
    // Resets the marks this panel keeps. The editor's own modified flag, which DSMemoModified also
    // reads, is not touched here.
    m_dsMemoMarked = false;
    m_controls.DSCombo->SetModified(false);
    m_controls.CmbTableName->SetModified(false);
}

void MainDataPanel::Clear()
{
    m_dsMemoMarked = false;
    for (TWZCombobox *combo : {m_controls.CmbTableName, m_controls.DSCombo}) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        // Comes after the index and text were changed, so that emptying the combo does not count
        // as an unsaved change.
        combo->SetModified(false);
    }
    m_controls.ParamEdit->clear();
}

} // namespace tabulix
