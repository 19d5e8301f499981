// The report's data: connecting its registered database, making, opening,
// testing and closing its dataset with SQL macros and parameters, following
// a data source edited in the window, the table list of the data-source
// panel and the question for a schema of a text table.
#include "app/main/Unit1.h"

#include "app/dialogs/LoginFrm.h"
#include "app/dialogs/ParamFrm.h"
#include "app/main/MainDataSources.h"
#include "app/main/cmdline/CommandLine.h"
#include "app/main/myutils.h"
#include "platform/data/AdoConnection.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzFileTables.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/dialects/WZTblUtilsObjectList.h"
#include "wzcommon/dialects/WZTblUtilsObjectName.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportParams.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabBar>

namespace tabulix {

namespace {

// The hourglass and a status text while something slow runs; both come
// back also when it fails.
class TBusyStatus {
public:
    TBusyStatus(QLabel *panel, const QString &text)
        : m_panel(panel), m_previous(panel ? panel->text() : QString()), m_cursor(ScreenCursor())
    {
        if (m_panel)
            m_panel->setText(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        SetScreenCursor(Qt::WaitCursor);
    }
    ~TBusyStatus()
    {
        SetScreenCursor(m_cursor);
        if (m_panel)
            m_panel->setText(m_previous);
    }
    TBusyStatus(const TBusyStatus &) = delete;
    TBusyStatus &operator=(const TBusyStatus &) = delete;

private:
    QLabel *m_panel;
    QString m_previous;
    Qt::CursorShape m_cursor;
};

// Steps back from past the last record (but not before the first), closes
// and frees; closing errors do not matter here.
// The number after a marker in an error text, up to the first non-digit.
int numberAfter(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text[end].isDigit())
        ++end;
    bool ok = false;
    const int value = text.mid(from, end - from).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// --- connections -------------------------------------------------------------------

bool TForm1::ConnectReportDatabase(const QString &UserName, const QString &Password, TConnectionAttrs *Attrs,
                                   int &DBIndex, QString &DBName, bool MostRecent, bool ShowStatus,
                                   TConnectionOrigin Origin)
{
    const QString unknown = GetLngText(155, QStringLiteral("Unknown database: %s"));
    if (DBIndex < 0 && (!Attrs || Attrs->Count() == 0))
        throw Exception(QString(unknown).replace(QLatin1String("%s"), QString()));
    if (Attrs && Attrs->DBInterface() != grwFireDAC) {
        const QString database = Attrs->DBName().trimmed();
        if (database.isEmpty())
            throw Exception(QString(unknown).replace(QLatin1String("%s"), QString()));
        Attrs->SetParamValue(cprDatabase, database);
    }
    std::optional<TBusyStatus> busy;
    if (ShowStatus)
        busy.emplace(StatusPanels.value(1),
                     DbEngineToName(Attrs ? Attrs->DBInterface() : grwUnknown) + QStringLiteral(": ")
                         + GetLngText(903, QStringLiteral("Opening database...")));
    TConnectionAttrs fallback;
    TConnectionAttrs &attrs = Attrs ? *Attrs : fallback;
    if (!Attrs && DBIndex >= 0 && DBIndex < m_databases->Count())
        fallback.Assign(m_databases->GetItem(DBIndex)->ConnectionAttrs());
    attrs.SetModified(false);
    QObject *connection = nullptr;
    QString user = UserName, password = Password, error;
    const bool connected = OpenDBConnection(
        nullptr, connection, false,
        LoginCallback(),
        {}, {}, this, m_databases.get(), attrs, nullptr, MostRecent, true, false, user, password, DBIndex,
        DBName, error, Origin);
    if (!connected && !error.isEmpty())
        throw Exception(error);
    return connected;
}

TOnGetConnectionParamsEvent TForm1::LoginCallback()
{
    return [this](QObject *sender, QObject *dbObj, const QString &descr, TDbEngine engine, TDBDrv drv, TDbKind kind,
                  const QString &server, const QString &database, const QString &lastError, bool relog,
                  bool allowSave, QString &userName, QString &pass, bool &save, bool &cancelled) {
        GetConnectionParams(sender, dbObj, descr, engine, drv, kind, server, database, lastError, relog, allowSave,
                            userName, pass, save, cancelled);
    };
}

void TForm1::GetConnectionParams(QObject *, QObject *, const QString &DBDescr, TDbEngine, TDBDrv, TDbKind,
                                 const QString &, const QString &DBName, const QString &LastErrorMessage, bool,
                                 bool AllowSaveDBPassword, QString &UserName, QString &Password,
                                 bool &SaveDBPassword, bool &Cancelled)
{
    // The command-line preview logs in with the values given with it.
    if (QString user, password; TakeCommandLineLogin(user, password)) {
        UserName = user;
        Password = password;
        SaveDBPassword = false;
        Cancelled = false;
        return;
    }
    TLoginValues values;
    values.Database = DBDescr.isEmpty() ? DBName : DBDescr;
    values.LastError = LastErrorMessage;
    values.UserName = UserName;
    values.SavePassword = AllowSaveDBPassword && SaveDBPassword;
    Cancelled = !ShowLogin(values);
    if (Cancelled)
        return;
    UserName = values.UserName;
    Password = values.Password;
    SaveDBPassword = AllowSaveDBPassword && values.SavePassword;
}

bool TForm1::ShowLogin(TLoginValues &Values)
{
    return ShowLoginDialog(Values, LoginOwnerWindow());
}

bool TForm1::DisconnectDatabaseObject(TDbEngine Engine, QObject *Connection)
{
    return MainDataSources::DisconnectDatabaseObject(Engine, Connection);
}

void TForm1::CloseRegisteredConnection(TDBConnectionInfoList *List, int Index)
{
    MainDataSources::CloseRegisteredConnection(List, Index);
}

bool TForm1::IsDBConnectionConnected(const TDBConnectionInfoList *List, int Index)
{
    return MainDataSources::IsDBConnectionConnected(List, Index);
}

bool TForm1::CheckConnect(TConnectionAttrs &Attrs)
{
    QObject *connection = nullptr;
    QString user, password, name, error;
    int index = -1;
    const bool connected = OpenDBConnection(
        nullptr, connection, true,
        LoginCallback(),
        {}, {}, nullptr, nullptr, Attrs, nullptr, false, true, false, user, password, index, name, error,
        coUserInput);
    delete connection;
    if (!connected && !error.isEmpty())
        ShowErrorMessage(error);
    return connected;
}

// --- the report's dataset -------------------------------------------------------------

bool TForm1::CreateReportDataset(TwzReportDataOptions *Options, std::unique_ptr<TDataSet> &DataSet)
{
    return m_dataSources->CreateReportDataset(Options, DataSet);
}

QString TForm1::ApplyMacros(const QString &Sql, TDBDrv Drv)
{
    return m_dataSources->ApplyMacros(Sql, Drv);
}

bool TForm1::ApplyReportQueryParams(TDataSet *DataSet, const TwzParamList *Params, int DBIndex)
{
    return m_dataSources->ApplyReportQueryParams(DataSet, Params, DBIndex);
}

void TForm1::CheckSQLParam(QObject *, TDBDrv Drv, TDbEngine, TwzSQLParam &SQLParam, bool &Cancelled)
{
    m_dataSources->CheckSQLParam(Drv, SQLParam, Cancelled);
}

bool TForm1::AskQueryParam(TDBDrv Drv, TwzSQLParam &Param)
{
    return AskQueryParamValue(this, Drv, Param);
}

bool TForm1::ApplySqlMacros(const QString &Name, QString &Value)
{
    TSqlMacroSources sources;
    // The system macros are literals of the dialect of the database chosen
    // in the wizard while it is open, else on the data-source tab.
    sources.Dialect = [this]() -> std::optional<TDBDrv> {
        std::optional<QString> name = WizardDatabaseComboText();
        if (!name && DesignTab() == 1)
            name = DSCombo->Text();
        const int index = name ? m_databases->IndexOfName(name->trimmed()) : -1;
        if (index < 0)
            return std::nullopt;
        return m_databases->GetItem(index)->ConnectionAttrs()->DBDriver();
    };
    sources.AskValue = [this](const QString &Title, const QString &Label, QString &Answer) {
        return ShowEnterValueDialog(Title, Label, Answer);
    };
    return tabulix::ApplySqlMacros(Name, Value, sources);
}

bool TForm1::ShowEnterValueDialog(const QString &Caption, const QString &Label, QString &Value)
{
    return AskValueThroughSeam(Caption, Label, Value, this);
}

bool TForm1::OpenDS()
{
    TWZReport *report = Report();
    TwzReportDataOptions *options = report->DataOptions();
    const bool database = options->DataSourceType() == rdstDB;
    if (!options->IsDatasetActive() && database) {
        std::unique_ptr<TDataSet> dataset = std::move(m_ds);
        options->SetDataset(nullptr);
        if (!CreateReportDataset(options, dataset))
            return false;
        m_ds = std::move(dataset);
        if (m_ds->Active())
            return true;
    }
    {
        TBusyStatus busy(StatusPanels.value(1), GetLngText(920, QStringLiteral("Opening dataset...")));
        if (database) {
            options->SetDataset(m_ds.get());
            options->ApplySortOrder();
            options->ApplyFilter();
            m_ds->Open();
        } else {
            options->ActivateDataset();
        }
    }
    if (database) {
        options->SetDataset(m_ds.get());
        DataSource->SetDataSet(m_ds.get());
        // The data sheet is offered for queries and tables, not for XML.
        if (DesignTab() == 1 && (RBtnQuery->isChecked() || RBtnTable->isChecked()))
            MemoPages->setCurrentWidget(TabData);
    }
    UpdateStatus();
    return true;
}

void TForm1::CloseDS()
{
    if (m_report) {
        TwzReportDataOptions *options = m_report->DataOptions();
        try {
            if (options->IsDatasetActive())
                options->DeactivateDataset();
        // Ignored: the data is being closed; a dataset that fails to let go
        // is detached and freed below all the same.
        } catch (const Exception &) {
        }
        options->SetDataset(nullptr);
    }
    DataSource->SetDataSet(nullptr);
    MainDataSources::CloseAndFree(m_ds);
    if (DesignTab() == 1 && MemoPages->currentWidget() == TabData)
        MemoPages->setCurrentWidget(TabText);
    UpdateStatus();
}

TDataSet *TForm1::DS() const
{
    return m_ds.get();
}

bool TForm1::TestReportDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine)
{
    if (Options->DataSourceType() != rdstDB) {
        try {
            Options->ActivateDataset();
        } catch (const Exception &e) {
            ShowErrorMessage(e.message());
            return false;
        }
        try {
            Options->DeactivateDataset();
        // Ignored: the test opened the source, which is what it reports.
        } catch (const Exception &) {
        }
        return true;
    }
    std::unique_ptr<TDataSet> dataset;
    if (!CreateReportDataset(Options, dataset))
        return false;
    bool opened = false;
    {
        TBusyStatus busy(StatusPanels.value(1), GetLngText(920, QStringLiteral("Opening dataset...")));
        try {
            dataset->Open();
            opened = true;
        } catch (const Exception &e) {
            ShowErrorMessage(GetLngText(30, QStringLiteral("Table opening error.")) + QLatin1Char('\n')
                             + GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n") + e.message());
            ErrorPosition(e.message(), ErrLine, ErrCol);
        }
    }
    MainDataSources::CloseAndFree(dataset);
    return opened;
}

void TForm1::ErrorPosition(const QString &Error, int &Line, int &Col)
{
    const QString text = Error.toLower();
    Line = 0;
    Col = 1;
    const QLatin1String lineNumber("line number: "), tokenUnknown("token unknown - line ");
    if (const qsizetype at = text.indexOf(lineNumber); at >= 0) {
        bool ok = false;
        const int value = text.mid(at + lineNumber.size()).trimmed().toInt(&ok);
        Line = ok ? value : 0;
    } else if (const qsizetype at = text.indexOf(tokenUnknown); at >= 0) {
        qsizetype pos = at + tokenUnknown.size();
        Line = numberAfter(text, pos);
        while (pos < text.size() && text[pos].isDigit())
            ++pos;
        if (pos < text.size() && text[pos] == QLatin1Char(','))
            ++pos;
        while (pos < text.size() && text[pos] == QLatin1Char(' '))
            ++pos;
        if (text.mid(pos).startsWith(QLatin1String("char "))) {
            const int col = numberAfter(text, pos + 5);
            if (col > 0)
                Col = col;
        }
    }
}

// --- the data source edited in the window ------------------------------------------

void TForm1::DSChanged()
{
    TWZReport *report = Report();
    TwzReportDataOptions *data = report->DataOptions();
    TConnectionAttrs previous;
    previous.Assign(data->ConnectionAttrs());
    report->SetModified(true);
    Command(TCommand::NSave)->setEnabled(true);

    const int index = m_databases->IndexOfName(DSCombo->Text().trimmed());
    if (index >= 0)
        data->SetConnectionAttrs(m_databases->GetItem(index)->ConnectionAttrs());

    bool tableChanged = false;
    if (DesignTab() == 1) {
        if (RBtnTable->isChecked()) {
            const QString table = CmbTableName->Text().trimmed();
            if (table != data->DatasetText() || data->DatasetType() != rdstTable) {
                data->SetDatasetText(table);
                data->SetDatasetType(rdstTable);
                tableChanged = true;
            }
        } else {
            data->SetDatasetType(RBtnXml->isChecked() ? rdstXmlDescription : rdstQuery);
            data->SetDatasetText(DSMemo->text().trimmed());
        }
    }
    CloseDS();
    TConnectionAttrDiffs diffs;
    data->ConnectionAttrs()->GetDifferences(previous, true, false, true, false, false, diffs);
    if (!diffs.isEmpty())
        DBChanged();
    if (tableChanged)
        CheckCreateNewSchema(*data->ConnectionAttrs(), data->DatasetText(), false);
}

void TForm1::CmbTableNameDropDown(QObject *)
{
    if (CmbTableName->count() > 0)
        return;
    const int index = m_databases->IndexOfName(DSCombo->Text().trimmed());
    if (index < 0)
        return;
    const Qt::CursorShape cursor = ScreenCursor();
    SetScreenCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([cursor] { SetScreenCursor(cursor); });
    QString error;
    const QStringList tables = GetTableListByDBIndex(index, error);
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
        return;
    }
    const QSignalBlocker blocker(CmbTableName);
    const QString text = CmbTableName->Text();
    CmbTableName->addItems(tables);
    CmbTableName->setEditText(text);
}

QStringList TForm1::GetTableListByDBIndex(int Index, QString &Error)
{
    Error.clear();
    try {
        TConnectionAttrs *attrs = m_databases->GetItem(Index)->ConnectionAttrs();
        int index = Index;
        QString dbName;
        if (!ConnectReportDatabase(attrs->User_Name(), attrs->Password(), attrs, index, dbName, false, true,
                                   coUserInput))
            return {};
        TDBConnectionInfo *info = m_databases->GetItem(index);
        QObject *connection = info->ConnectionObjects() ? info->ConnectionObjects()->Connection() : nullptr;
        QString folder;
        if (auto *bde = qobject_cast<TBdeDatabase *>(connection))
            folder = bde->Folder();
        TStringList list;
        QString user = attrs->User_Name();
        GetDBObjectList(list, false, false, true, true, attrs->DBInterface(), !folder.isEmpty(), attrs->DBDriver(),
                        folder, dbName, user, connection);
        return list.ToStringList();
    } catch (const Exception &e) {
        Error = e.message();
        return {};
    }
}

bool TForm1::CheckCreateNewSchema(const TConnectionAttrs &Attrs, const QString &TblName, bool IsWizard)
{
    const TDbEngine engine = Attrs.DBInterface();
    const TDBDrv drv = Attrs.DBDriver();
    if ((engine != grwADO && engine != grwBDE) || TblName.trimmed().isEmpty()
        || (drv != ddBdeStd && drv != ddASCII && drv != ddTXT && drv != ddCSV))
        return true;
    const QString lower = TblName.toLower();
    if (!lower.endsWith(QLatin1String(".txt")) && !lower.endsWith(QLatin1String(".csv")))
        return true;

    // The folder of the table.
    const QString database = Attrs.DBName();
    auto odbcFolder = [](const QString &dsn) {
        if (!IsODBCEnvironmentReady() || !ODBCDataSourceExists(dsn))
            return QString();
        TStringList settings;
        GetODBCDataSourceSettings(dsn, settings);
        QString folder = settings.Values(QStringLiteral("DefaultDir"));
        if (folder.isEmpty())
            folder = settings.Values(QStringLiteral("DBQ"));
        return folder;
    };
    QString folder;
    if (engine == grwBDE) {
        folder = GetAliasParamValue(QStringLiteral("PATH"), database);
        if (folder.isEmpty())
            folder = odbcFolder(database);
    } else {
        folder = odbcFolder(database);
        const QString connection = Attrs.ConnectionString();
        if (folder.isEmpty() && !connection.isEmpty()) {
            try {
                folder = GetConnectionStringDatabasePath(connection);
                if (folder.isEmpty() && connection.contains(QLatin1String("DSN="), Qt::CaseInsensitive))
                    folder = odbcFolder(GetConnectionStringValue(connection, QStringLiteral("DSN")));
                for (const char *key : {"DefaultDir", "Data Source", "DATABASE"})
                    if (folder.isEmpty())
                        folder = GetConnectionStringValue(connection, QString::fromLatin1(key));
                folder.remove(QLatin1Char('"'));
            // Ignored: a connection string naming no folder leaves the
            // schema question without a folder to offer.
            } catch (const Exception &) {
            }
        }
    }
    if (folder.isEmpty())
        folder = database;
    if (QFileInfo(folder).isFile())
        folder = QFileInfo(folder).absolutePath();

    const QString file = QDir(folder).filePath(TblName.trimmed());
    if (!QFileInfo(file).isFile())
        return true;
    const bool hasSchema = engine == grwADO ? HasSchemaIniEntry(file)
                                            : QFileInfo::exists(QFileInfo(file).path() + QLatin1Char('/')
                                                                + QFileInfo(file).completeBaseName()
                                                                + QStringLiteral(".sch"));
    if (hasSchema || !Settings.AskCreateSchema)
        return true;
    const int answer =
        PromptMessage(GetLngText(184, QStringLiteral("The text table has no schema.")) + QLatin1Char(' ')
                          + GetLngText(185, QStringLiteral("For the correct interpretation of the field structure, it "
                                                           "is recommended to create the schema."))
                          + QLatin1Char('\n') + GetLngText(186, QStringLiteral("Do you wish to create the schema now?")),
                      QStringLiteral("creating-text-schema"), IsWizard ? MB_YESNOCANCEL : MB_YESNO, MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        ShowTextFileSchemaEditor(file, Attrs);
    return true;
}

bool TForm1::ShowTextFileSchemaEditor(const QString &FileName, const TConnectionAttrs &)
{
    // The schema editor of text tables takes the file here once it exists.
    PromptMessage(QStringLiteral("The schema editor for %1 is not available in this version.")
                      .arg(QDir::toNativeSeparators(FileName)),
                  QString(), MB_OK, MB_ICONINFORMATION);
    return false;
}

} // namespace tabulix
