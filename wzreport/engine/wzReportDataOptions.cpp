/*
 * Holds where a report's rows come from and reads them through one interface, whether they lie in
 * a database dataset, a folder listing, a text file or a list of lines. Database sources are
 * connected and opened first, while the other sources are loaded on activation, then filtered,
 * then sorted in memory. Navigation and field access branch on the source type: database calls go
 * to the dataset, the others use a record number that counts from 1 and is kept by the owning
 * report if there is one. Setters route changes through the report's property commands before
 * storing them.
 */
#include "wzreport/engine/wzReportDataOptions.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/AdoConnection.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileText.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZSortUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzDialectCaps.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace tabulix {

namespace {

// File-system row columns.
enum { colMark, colPath, colSize, colModified, colCreated, colAccessed, colName, colType };

const QString invalidXml = QStringLiteral("WZR-00001: Invalid XML description of the dataset.");
const QString invalidSort = QStringLiteral("WZR-00100: Invalid sort order.");
const QString invalidFilter = QStringLiteral("WZR-00101: Invalid filter condition.");

// The value between <Tag> and </Tag>, tags found ignoring case, the value
// in its case as written; empty without the tag or its closing tag.
QString tagValue(const QString &text, const QString &tag)
{
    // For "<Source>files</Source>" and the tag SOURCE, the name is found at 1, the extra 1 steps
    // over the '>', and the closing tag found at 5 in the rest leaves "files".
    const QString name = tag.toUpper();
    const qsizetype at = text.toUpper().indexOf(name);
    if (at < 0)
        return QString();
    const QString rest = text.mid(at + name.size() + 1);
    const qsizetype end = rest.toUpper().indexOf(QStringLiteral("</") + name + QLatin1Char('>'));
    return end < 0 ? QString() : rest.left(end);
}

// Takes CR, LF and CR LF each as one line end. Empty lines in between are kept, but a line end at
// the very end adds no empty line: "a\r\n\nb\n" gives "a", "" and "b".
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString itemName(const QString &path)
{
    return QFileInfo(path).fileName();
}
// Upper-cased, so types compare and sort alike whatever case the name has. Only the part after the
// last dot counts: "a.tar.gz" gives "GZ".
QString itemType(const QString &path)
{
    return QFileInfo(path).suffix().toUpper();
}

// The type named in a comment right behind ":Name", as in
// ":d /* paramtype=date */"; empty without one.
QString declaredParamType(const QString &sql, const QString &name)
{
    const qsizetype at = sql.indexOf(QLatin1Char(':') + name);
    if (at < 0)
        return QString();
    QString rest = sql.mid(at + 1 + name.size());
    const auto trimLeft = [](QString &s) {
        qsizetype i = 0;
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        s.remove(0, i);
    };
    trimLeft(rest);
    if (rest.startsWith(QLatin1String("/*"))) {
        rest.remove(0, 2);
        trimLeft(rest);
    }
    if (rest.left(10).compare(QLatin1String("paramtype="), Qt::CaseInsensitive) != 0)
        return QString();
    rest.remove(0, 10);
    const qsizetype end = rest.indexOf(QLatin1String("*/"));
    return (end < 0 ? rest : rest.left(end)).trimmed();
}

// The connection is kept as a plain QObject because the three kinds are closed through their own
// classes. A null pointer or an object of another class matches no branch and is left alone.
void closeConnection(QObject *connection)
{
    if (auto *sql = qobject_cast<TSQLConnection *>(connection)) {
        if (sql->Connected())
            sql->Close();
    } else if (auto *ado = qobject_cast<TADOConnection *>(connection)) {
        if (ado->Connected())
            ado->Close();
    } else if (auto *bde = qobject_cast<TBdeDatabase *>(connection)) {
        if (bde->Connected())
            bde->Close();
    }
}

} // namespace

// SetToDefaults clears the connection attributes and the parameter list through their pointers, so
// both must be created in the initializer list, before the body runs.
TwzReportDataOptions::TwzReportDataOptions(TWZReport *report)
    : FOwnReport(report), FConnectionAttrs(std::make_unique<TConnectionAttrs>()),
      FParamList(std::make_unique<TwzParamList>(report))
{
    SetToDefaults();
}

// The owned dataset goes before the connection it was opened on. Turning the two round would close
// the connection under a dataset that is still open.
TwzReportDataOptions::~TwzReportDataOptions()
{
    FParamList.reset();
    FreeOwnedDataset();
    ReleaseDBObj();
    FConnectionAttrs.reset();
}

// The two defaults match what SetToDefaults stores. Change them together, or a new object and its
// declared defaults disagree.
void TwzReportDataOptions::DefineProperties(TPropertyTable &table) const
{
    TComponent::DefineProperties(table);
    table
        .SetWords("DataSourceType", {QStringLiteral("rdstDB"), QStringLiteral("rdstFileSystem"),
                                     QStringLiteral("rdstTextFile"), QStringLiteral("rdstList")})
        .SetDefault("DataSourceType", QStringLiteral("rdstDB"))
        .SetWords("DatasetType", {QStringLiteral("rdstQuery"), QStringLiteral("rdstTable"),
                                  QStringLiteral("rdstXmlDescription"), QStringLiteral("rdstUnknown")})
        .SetDefault("DatasetType", QStringLiteral("rdstQuery"));
}

void TwzReportDataOptions::SetToDefaults()
{
    FConnectionAttrs->Clear();
    FParamList->Clear();
    FDataset = nullptr;
    FOwnsDataset = false;
    FDBConnectionInfoList = nullptr;
    FDatasetType = rdstQuery;
    FDestroyDbObj = false;
    FDataSourceType = rdstDB;
    FFilter.clear();
    FSortOrder.clear();
    FStartCommand.clear();
    FFinalCommand.clear();
    FDataList.reset();
    FLinesLoaded = false;
    FFileFolderList.clear();
}

// Copies the settings only. The dataset, the open connection and the loaded rows stay with the
// source object. An object of another class is passed on to the base class.
void TwzReportDataOptions::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TwzReportDataOptions *>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    TReportUpdateLock lock(FOwnReport);
    SetDatasetType(other->FDatasetType);
    SetDatasetText(other->FDatasetText);
    SetDataSourceType(other->FDataSourceType);
    SetFilter(other->FFilter);
    SetSortOrder(other->FSortOrder);
    // Has to come after SetDatasetText, which can rebuild this list from the SQL text. The copy
    // then replaces that result, so the values of the source's parameters survive.
    FParamList->Assign(other->FParamList.get());
    // Assigned directly and not through SetConnectionAttrs, which would derive the source type
    // anew and turn a copied rdstTextFile or rdstList into rdstDB or rdstFileSystem.
    FConnectionAttrs->Assign(other->FConnectionAttrs.get());
    SetStartCommand(other->FStartCommand);
    SetFinalCommand(other->FFinalCommand);
}

// --- setters ----------------------------------------------------------------

template <class T>
void TwzReportDataOptions::Change(TwzPropertyCommandKind kind, const char *name, const T &current, const T &value,
                                  const std::function<void()> &store)
{
    // An unchanged value issues no command and does not mark the report as modified.
    if (current == value)
        return;
    QVariant commandValue;
    // Enums travel as plain integers, so whoever handles the command has to turn the number back
    // into the enum.
    if constexpr (std::is_enum_v<T>)
        commandValue = int(value);
    else
        commandValue = value;
    // When the report accepts the command, the value is not stored here. The store step runs only
    // without a report or when the command returns false.
    if (!FOwnReport || !FOwnReport->ExecPropertyCommand(this, kind, QString::fromLatin1(name), commandValue))
        store();
    if (FOwnReport)
        FOwnReport->SetModified(true);
}

void TwzReportDataOptions::SetDataSourceType(TwzReportDataSourceType value)
{
    Change(pckDataSourceType, "DataSourceType", FDataSourceType, value, [&] { FDataSourceType = value; });
}

void TwzReportDataOptions::SetDatasetType(TwzDatasetType value)
{
    Change(pckDatasetType, "DatasetType", FDatasetType, value, [&] { FDatasetType = value; });
}

void TwzReportDataOptions::SetDatasetText(const QString &value)
{
    // UpdateParams reads FDatasetText, so it has to follow the assignment within the same store
    // step.
    Change(pckString, "DatasetText", FDatasetText, value, [&] {
        FDatasetText = value;
        UpdateParams();
    });
}

void TwzReportDataOptions::SetSortOrder(const QString &value)
{
    Change(pckString, "SortOrder", FSortOrder, value, [&] { FSortOrder = value; });
}

void TwzReportDataOptions::SetFilter(const QString &value)
{
    Change(pckString, "Filter", FFilter, value, [&] { FFilter = value; });
}

void TwzReportDataOptions::SetStartCommand(const QString &value)
{
    Change(pckString, "StartCommand", FStartCommand, value, [&] { FStartCommand = value; });
}

void TwzReportDataOptions::SetFinalCommand(const QString &value)
{
    Change(pckString, "FinalCommand", FFinalCommand, value, [&] { FFinalCommand = value; });
}

// Unlike the property setters above, this issues no command and marks the report as modified even
// if nothing differs. Null clears the attributes.
void TwzReportDataOptions::SetConnectionAttrs(const TConnectionAttrs *value)
{
    if (value)
        FConnectionAttrs->Assign(value);
    else
        FConnectionAttrs->Clear();
    // The source type follows the interface, and the result is only ever one of these two. A
    // caller that wants a text file or a list has to set the source type after this call.
    FDataSourceType = FConnectionAttrs->DBInterface() == grwFileSystem ? rdstFileSystem : rdstDB;
    if (FOwnReport)
        FOwnReport->SetModified(true);
}

void TwzReportDataOptions::SetParamList(const TwzParamList *value)
{
    if (value)
        FParamList->Assign(value);
    else
        FParamList->Clear();
    if (FOwnReport)
        FOwnReport->SetModified(true);
}

// The dataset handed in stays the property of the caller and is never deleted here. Null merely
// detaches the current one.
void TwzReportDataOptions::SetDataset(TDataSet *value)
{
    // Also protects an owned dataset: without this test, passing in the current pointer would free
    // it and then store the freed address.
    if (value == FDataset)
        return;
    FreeOwnedDataset();
    FDataset = value;
    FOwnsDataset = false;
}

// Creates the list on first use. For text file and list sources the mere existence of the list
// makes IsDatasetActive return true, so calling this has a visible effect.
TStringList *TwzReportDataOptions::DataList()
{
    if (!FDataList)
        FDataList = std::make_unique<TStringList>();
    return FDataList.get();
}

// --- connection and dataset -------------------------------------------------

void TwzReportDataOptions::ReleaseDBObj()
{
    // Closes the connection only when FDestroyDbObj is set, which OpenDataset does before it opens
    // one itself. The object is not deleted here, only forgotten.
    if (FDBObj && FDestroyDbObj)
        closeConnection(FDBObj);
    FDBObj = nullptr;
}

// Deletes only a dataset that OpenDataset made. One set from outside keeps its pointer and its
// state. Forward reading counts as ended either way, without the reopening that EndForwardReading
// does.
void TwzReportDataOptions::FreeOwnedDataset()
{
    FReadingForward = false;
    if (FDataset && FOwnsDataset) {
        FDataset->Close();
        delete FDataset;
    }
    if (FOwnsDataset)
        FDataset = nullptr;
    FOwnsDataset = false;
}

bool TwzReportDataOptions::Connect(QObject *Obj, QObject *&DBObj, bool CheckOnly,
                                   const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                                   const TOnGetADODriverEvent &OnGetADODriverEvent,
                                   const TOnGetADOConnectionStringEvent &OnGetADOConnectionStringEvent,
                                   TDBConnectionInfoList *DBList, TStrings *BDETempAliasList, bool MoveDBToTopInList,
                                   bool NeedCreate, bool NeedRelog, QString &DBUserName, QString &DBPassword,
                                   int &DBInfoListIndex, QString &DBName, QString &ErrorMsg)
{
    // The former connection is let go first, so after a failed attempt FDBObj is null and a later
    // OpenDataset opens a connection of its own.
    ReleaseDBObj();
    // Connections made here are freed with this component at the latest.
    const bool ok = OpenDBConnection(Obj, DBObj, CheckOnly, OnGetConnectionParamsEvent, OnGetADODriverEvent,
                                     OnGetADOConnectionStringEvent, this, DBList, *FConnectionAttrs, BDETempAliasList,
                                     MoveDBToTopInList, NeedCreate, NeedRelog, DBUserName, DBPassword, DBInfoListIndex,
                                     DBName, ErrorMsg, coDocument);
    if (ok)
        FDBObj = DBObj;
    return ok;
}

bool TwzReportDataOptions::OpenDataset(QString &ErrorMsg)
{
    // Failures of the Exception kind come back as false with the text in ErrorMsg, so callers have
    // to test the result instead of catching.
    ErrorMsg.clear();
    try {
        // A dataset that is already there is simply opened. The connection, the dataset text and
        // the parameter values below are used only when a new one has to be made.
        if (FDataset) {
            FDataset->Open();
            return true;
        }
        if (!FDBObj) {
            // Set before the attempt, so that ReleaseDBObj later closes the connection made here.
            FDestroyDbObj = true;
            QObject *connection = nullptr;
            QString user, password, name;
            int index = -1;
            OpenDBConnection(nullptr, connection, false, {}, {}, {}, this, nullptr, *FConnectionAttrs, nullptr, false,
                             true, false, user, password, index, name, ErrorMsg, coDocument);
            // Success is judged by the message and the pointer, not by the function's return
            // value: a message, or no connection object, ends the attempt.
            if (!ErrorMsg.isEmpty())
                return false;
            if (!connection) {
                ErrorMsg = QStringLiteral("No connection was opened.");
                return false;
            }
            FDBObj = connection;
        }
        // Nobody is asked here: the saved values are bound as they are.
        TwzSQLParams params = FParamList->GetSQLParams();
        for (TwzSQLParam &param : params)
            param.ValuePrompt = false;
        const TDbEngine engine = FConnectionAttrs->DBInterface();
        const TDBDrv driver = FConnectionAttrs->DBDriver();
        TDataSet *dataset = nullptr;
        // The parameters are bound in the callback, which is given the dataset being opened.
        // FDataset is not assigned until the call has returned, so after an exception it is still
        // null and the next call starts over.
        OpenDatasetOnConnection(dataset, FDBObj, engine, driver, FDatasetType, FDatasetText, false,
                                [&](TDataSet *opening) {
                                    if (!params.isEmpty())
                                        ApplySQLParams(nullptr, engine, driver, {}, params, opening);
                                });
        FDataset = dataset;
        FOwnsDataset = true;
        return true;
    } catch (const Exception &e) {
        ErrorMsg = e.message();
        return false;
    }
}

// Needs both a dataset and an SQL driver. BeginForwardReading relies on the first part, since it
// uses FDataset right after this test.
bool TwzReportDataOptions::DatabaseSQLBased() const
{
    return FDataset && IsSQLDatabaseDrv(FConnectionAttrs->DBDriver());
}

// --- parameters -------------------------------------------------------------

void TwzReportDataOptions::UpdateParams()
{
    // While a report is loading, the list is left alone. Otherwise setting the text could drop or
    // replace the parameters being read in.
    if (ReportLoading)
        return;
    const TDBDrv driver = FConnectionAttrs->DBDriver();
    // A text that returns no rows keeps no parameters. The report is marked as modified only if
    // there were any to remove.
    if (!SQLReturnsRows(FDatasetText, driver)) {
        if (FParamList->Count() > 0) {
            FParamList->Clear();
            if (FOwnReport)
                FOwnReport->SetModified(true);
        }
        return;
    }
    TSQLTokens tokens;
    SQLTokenize(FDatasetText, driver, stParameter, false, false, false, 0, 0, 0, tokens);
    QStringList names;
    // Names are compared in lower case, while the spelling met first is the one kept: ":Id"
    // followed by ":ID" gives the single parameter "Id". mid(1) drops the marker in front of the
    // name.
    QSet<QString> lowered;
    for (const TSQLToken &token : tokens) {
        const QString name = token.TokenString.mid(1);
        if (!name.isEmpty() && !lowered.contains(name.toLower())) {
            names << name;
            lowered.insert(name.toLower());
        }
    }
    bool changed = false;
    // Runs backwards because deleting an entry shifts those behind it, and a forward loop would
    // skip the next one.
    for (int i = FParamList->Count() - 1; i >= 0; --i) {
        if (!lowered.contains(FParamList->GetParam(i)->Name().toLower())) {
            FParamList->Delete(i);
            changed = true;
        }
    }
    for (const QString &name : names) {
        // Parameters already in the list are not touched, so their values outlive an edit of the
        // SQL. With "c" in the list and a text that names only ":b", "c" is deleted above and "b"
        // is added here.
        if (FParamList->IndexOf(name) >= 0)
            continue;
        const TFieldType type = FieldTypeFromSQLType(declaredParamType(FDatasetText, name), ddUnknown);
        FParamList->Add(name, QString(), QStringLiteral("0"), false, true, type, QString());
        changed = true;
    }
    if (changed && FOwnReport)
        FOwnReport->SetModified(true);
}

// --- activation -------------------------------------------------------------

void TwzReportDataOptions::Fail(const QString &message) const
{
    // This method never returns normally: if there is no report, or RaiseReportError comes back,
    // the exception below is thrown. Callers depend on that and carry on without a return of their
    // own.
    if (FOwnReport)
        FOwnReport->RaiseReportError(message);
    throw Exception(message);
}

void TwzReportDataOptions::ActivateDataset()
{
    switch (FDataSourceType) {
    case rdstFileSystem:
        // Rows already listed are reused until DeactivateDataset clears them. A listing that came
        // out empty is indistinguishable from none, so the folder is read again on the next
        // activation.
        if (FFileFolderList.isEmpty())
            ActivateFileSystem();
        break;
    case rdstTextFile:
    case rdstList: ActivateLines(); break;
    case rdstDB:
        // Only switches the dataset on. Filter and sort order are not applied on this path, unlike
        // in the file and line branches.
        if (FDataset)
            FDataset->SetActive(true);
        break;
    }
}

// Builds the rows from the folder named in the connection attributes and the tagged description in
// FDatasetText, such as <DATASET><SOURCE>FILES</SOURCE></DATASET>. The folder is checked first, so
// a missing folder is reported before a faulty description.
void TwzReportDataOptions::ActivateFileSystem()
{
    const QString given = FConnectionAttrs->DBName();
    const QString folder = FOwnReport ? FOwnReport->ResolveFolderPath(given) : given;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        FFileFolderList.clear();
        Fail(QStringLiteral("WZR-00002: Folder does not exist:\r\n%1").arg(folder));
    }
    const QString content = tagValue(FDatasetText.trimmed(), QStringLiteral("DATASET"));
    if (content.isEmpty())
        Fail(invalidXml);
    const QString source = tagValue(content, QStringLiteral("SOURCE")).trimmed().toUpper();
    // Left without a value because every branch either sets it or ends in Fail, which does not
    // return.
    int kind;
    if (source == QLatin1String("FILES"))
        kind = fikFiles;
    else if (source == QLatin1String("FOLDERS"))
        kind = fikFolders;
    else if (source == QLatin1String("FILES_AND_FOLDERS"))
        kind = fikBoth;
    else
        Fail(invalidXml);
    const QString options = tagValue(content, QStringLiteral("OPTIONS")).toUpper();
    // An option is on only if its tag holds exactly "1". A missing tag or a missing OPTIONS block
    // means off.
    const auto on = [&](const char *tag) { return tagValue(options, QString::fromLatin1(tag)) == QLatin1String("1"); };
    QString masks = tagValue(options, QStringLiteral("FILEMASK"));
    if (masks.isEmpty())
        masks = QStringLiteral("*.*");
    TStringMatrix rows;
    ListFolderItems(folder, folder, masks, on("INCLUDEREADONLY"), on("INCLUDEHIDDEN"), on("INCLUDESYSTEM"),
                    on("INCLUDESUBFOLDERS"), true, false, kind, nullptr, &rows);
    // The rows have to be in place first, because filter and sort both work on FFileFolderList.
    // Filtering before sorting leaves fewer rows to order.
    FFileFolderList = std::move(rows);
    ApplyFilter();
    ApplySortOrder();
}

void TwzReportDataOptions::ActivateLines()
{
    TStringList &lines = *DataList();
    // Filter and sort apply once per activation, also to the lines a host
    // handed in.
    if (FLinesLoaded)
        return;
    // Lines that are already present take precedence, and the file is then not read. An rdstList
    // source never reads a file.
    if (FDataSourceType == rdstTextFile && lines.Count() == 0) {
        const QString given = FConnectionAttrs->DBName();
        const QString file = FOwnReport ? FOwnReport->ResolveFilePath(given) : given;
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            // The list was created at the top of this method and would make the source look
            // active, so it is dropped before the error is raised.
            FDataList.reset();
            Fail(QStringLiteral("WZR-00003: File does not exist:\r\n%1").arg(file));
        }
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly)) {
            FDataList.reset();
            Fail(QStringLiteral("WZR-00003: File does not exist:\r\n%1").arg(file));
        }
        lines.FromStringList(splitLines(DecodeFileText(input.readAll())));
    }
    // Set before the filter runs, so that an activation requested while the filter is being
    // evaluated returns at once instead of starting over.
    FLinesLoaded = true;
    ApplyFilter();
    ApplySortOrder();
}

// For text files and lists this discards the lines, including those a host put into DataList,
// which then has to be filled again. A text file is read afresh on the next activation.
void TwzReportDataOptions::DeactivateDataset()
{
    switch (FDataSourceType) {
    case rdstFileSystem: FFileFolderList.clear(); break;
    case rdstTextFile:
    case rdstList:
        FDataList.reset();
        FLinesLoaded = false;
        break;
    case rdstDB:
        if (FDataset)
            FDataset->SetActive(false);
        break;
    }
}

// The sources differ on empty data: a folder listing without rows counts as inactive, whereas a
// line list counts as active as soon as it exists, even with no lines.
bool TwzReportDataOptions::IsDatasetActive() const
{
    switch (FDataSourceType) {
    case rdstFileSystem: return !FFileFolderList.isEmpty();
    case rdstTextFile:
    case rdstList: return FDataList != nullptr;
    case rdstDB: break;
    }
    return FDataset && FDataset->Active();
}

// A rough check, not a parse: it is enough that one field name occurs somewhere in the text, in
// any case. With the fields Id and Total, "total > 5" passes and "sum > 5" fails. When the field
// list is empty, nothing is checked.
void TwzReportDataOptions::CheckNamesAField(const QString &text, const QString &message) const
{
    TStringList fields;
    GetDatasetFieldList(fields);
    if (fields.Count() == 0)
        return;
    for (qsizetype i = 0; i < fields.Count(); ++i) {
        if (text.contains(fields[i], Qt::CaseInsensitive))
            return;
    }
    Fail(message);
}

void TwzReportDataOptions::ApplyFilter()
{
    const QString filter = FFilter.trimmed();
    if (filter.isEmpty())
        return;
    CheckNamesAField(FFilter, invalidFilter);
    // Memory sources are filtered by moving to each record and letting the report evaluate the
    // expression against this object. With three records of which the first and third give TRUE,
    // kept holds 1 and 3, and the rows at indexes 0 and 2 remain.
    if (FDataSourceType != rdstDB) {
        const int count = RecordCount();
        QList<int> kept;
        try {
            for (int n = 1; n <= count; ++n) {
                SetRecNo(n);
                // Without a report there is nothing to evaluate the filter, so the result is empty
                // and no record is kept.
                const QString result = FOwnReport ? FOwnReport->ExpressionValue(filter, this) : QString();
                if (result.toUpper() == QLatin1String("TRUE"))
                    kept << n;
            }
        } catch (...) {
            // An error in the expression leaves no unfiltered rows behind: the source is
            // deactivated before the error goes on to the caller.
            DeactivateDataset();
            throw;
        }
        // Leaves the position past the end, whatever number of rows remains. With five rows of
        // which two are kept it is 6, so IsDatasetEof holds until the caller moves.
        SetRecNo(count + 1);
        if (FDataSourceType == rdstFileSystem) {
            TStringMatrix rows;
            for (int n : kept)
                rows.append(FFileFolderList.at(n - 1));
            FFileFolderList = std::move(rows);
        } else if (FDataList) {
            QStringList lines;
            for (int n : kept)
                lines << FDataList->Strings(n - 1);
            FDataList->FromStringList(lines);
        }
        return;
    }
    if (!FDataset)
        return;
    // Has to be asked before the filter is set below. If the dataset was already filtered by this
    // very text, the filter was not added here, and the report is told not to remove it on
    // unloading.
    if (FOwnReport)
        FOwnReport->SetRemoveFilterOnUnload(!(FDataset->Filtered() && FDataset->Filter() == filter));
    try {
        FDataset->SetFilter(filter);
        FDataset->SetFiltered(true);
    } catch (const Exception &e) {
        Fail(QStringLiteral("WZR-01001: Filter error:\r\n%1").arg(e.message()));
    }
}

// A folder listing is sorted even without a sort order, by its path. The other sources keep their
// order if none is given. SortFileSystem checks its field names one by one, so it skips the looser
// check below.
void TwzReportDataOptions::ApplySortOrder()
{
    if (FDataSourceType == rdstFileSystem) {
        SortFileSystem();
        return;
    }
    if (FSortOrder.trimmed().isEmpty())
        return;
    CheckNamesAField(FSortOrder, invalidSort);
    if (FDataSourceType == rdstDB)
        SortDatabase();
    else
        SortLines();
}

void TwzReportDataOptions::SortFileSystem()
{
    TStringList fields;
    GetFileSystemFieldNames(fields, rdstFileSystem);
    TwzGridSortItems keys;
    bool byName = false;
    // Rows are stored with six columns, 0 to 5. Sorting by name needs column 6 and sorting by type
    // column 7, so the width grows to 7 or 8 only when such a key is used.
    int width = colAccessed + 1;
    for (const QString &piece : FSortOrder.split(QLatin1Char(';'))) {
        const QString item = piece.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype blank = item.indexOf(QLatin1Char(' '));
        const QString field = blank < 0 ? item : item.left(blank).trimmed();
        const QString direction = blank < 0 ? QString() : item.mid(blank + 1).trimmed().toLower();
        int column = -1;
        // The position in the field list serves directly as the column number, so
        // GetFileSystemFieldNames has to list the fields in the order of the column enum.
        for (int i = 0; i < int(fields.Count()); ++i) {
            if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
                column = i;
        }
        if (column < 0)
            Fail(invalidSort);
        // "desc" and "descending" both match, in any case. Anything else, and no word at all,
        // sorts ascending: "ItemSize desc; ItemName" gives a descending key and then an ascending
        // one.
        keys.append(
            TwzGridSortItem::Create(column, direction.startsWith(QLatin1String("desc")) ? sdDescending : sdAscending));
        byName = byName || column == colName;
        width = qMax(width, column + 1);
    }
    if (keys.isEmpty())
        keys.append(TwzGridSortItem::Create(colPath, sdAscending));
    // The work is done on a copy, so if sorting throws, the stored rows are unchanged.
    TStringMatrix rows = FFileFolderList;
    if (width > colAccessed + 1) {
        for (TStringArray &row : rows) {
            row.resize(width);
            if (byName)
                row[colName] = itemName(row.at(colPath));
            // Sorting by type alone also adds the name column, which then stays empty because no
            // key refers to it.
            if (width > colType)
                row[colType] = itemType(row.at(colPath));
        }
    }
    // One style for each column, up to the width in use. Sizes are held as text, and compared as
    // text "10" would come before "9".
    TSortStyles styles;
    for (int c = 0; c < width; ++c) {
        if (c == colSize)
            styles << ssNumeric;
        else if (c >= colModified && c <= colAccessed)
            styles << ssDate;
        else
            styles << ssAlphaNoCase;
    }
    SortStringMatrix(rows, styles, keys);
    // Cuts the helper columns off again, so the stored rows go back to six columns.
    for (TStringArray &row : rows)
        row.resize(colAccessed + 1);
    FFileFolderList = std::move(rows);
}

// Lines have one field, so the order may only be LISTITEM with an optional direction. "ListItem
// desc" is upper-cased, split at the first blank into the field LISTITEM, and recognised as
// descending by its ending.
void TwzReportDataOptions::SortLines()
{
    const QString text = FSortOrder.trimmed().toUpper();
    const bool descending = text.endsWith(QLatin1String(" DESC")) || text.endsWith(QLatin1String(" DESCENDING"));
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString field = (blank < 0 ? text : text.left(blank)).trimmed();
    if (field != QLatin1String("LISTITEM"))
        Fail(invalidSort);
    if (!FDataList)
        return;
    QStringList lines = FDataList->ToStringList();
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Reversing the whole list also turns round lines that differ only in case: "a", "A" stays so
    // when ascending and becomes "A", "a" when descending.
    if (descending)
        std::reverse(lines.begin(), lines.end());
    FDataList->FromStringList(lines);
}

void TwzReportDataOptions::SortDatabase()
{
    if (!FDataset)
        return;
    QString text = FSortOrder.trimmed();
    try {
        const TDbEngine engine = GetDatasetEngine(FDataset);
        // A dataset set from outside need not match FDatasetType, so its class name is looked at
        // too.
        const bool table =
            FDatasetType == rdstTable
            || QString::fromLatin1(FDataset->metaObject()->className()).toLower().contains(QLatin1String("table"));
        // There are three ways to order: ADO uses the dataset's own sort text, other queries get
        // their SQL rewritten, and tables of the three engines named below use index fields. Each
        // wants its own separator, so "Name;City" becomes "Name,City" for the first two, and
        // commas become semicolons for the last.
        if (engine == grwADO) {
            FDataset->SetSort(text.replace(QLatin1Char(';'), QLatin1Char(',')));
        } else if (!table) {
            text.replace(QLatin1Char(';'), QLatin1Char(','));
            // An open query runs again now, so that the server's answer to
            // the order clause is this step's error.
            const bool wasActive = FDataset->Active();
            SetDatasetSQLText(BuildSortedSQL(GetDatasetSQLText(FDataset), text), FDataset);
            if (wasActive)
                FDataset->Open();
        } else if (engine == grwFireDAC || engine == grwIB || engine == grwBDE) {
            FDataset->SetIndexFieldNames(text.replace(QLatin1Char(','), QLatin1Char(';')));
        }
    } catch (const Exception &e) {
        Fail(QStringLiteral("WZR-01000: Sort error:\r\n%1").arg(e.message()));
    }
}

// --- navigation -------------------------------------------------------------

int TwzReportDataOptions::RecNo() const
{
    // The reading and the writing of the position have to use the same place. If only one of them
    // went to the report, CurrentRow would return a different row from the one DatasetNext moved
    // to.
    return FOwnReport ? FOwnReport->RecNo() : FRecNo;
}

void TwzReportDataOptions::SetRecNo(int value)
{
    if (FOwnReport)
        FOwnReport->SetRecNo(value);
    else
        FRecNo = value;
}

// Counts rows held in memory only. For a database source it does not ask the dataset, so use
// IsDatasetEmpty or IsDatasetEof there.
int TwzReportDataOptions::RecordCount() const
{
    if (FDataSourceType == rdstFileSystem)
        return int(FFileFolderList.size());
    return FDataList ? int(FDataList->Count()) : 0;
}

// Switches an open query to one-way reading. False means the dataset was left as it was, and true
// obliges the caller to call EndForwardReading later.
bool TwzReportDataOptions::BeginForwardReading(int lookBack)
{
    // Only an SQL dataset created here, open and in browse state, qualifies, as it is about to be
    // closed and run again. One already in this mode, or ordered by Sort or IndexFieldNames, is
    // refused. DatabaseSQLBased has to stand before the calls on FDataset, because it rules out
    // null.
    if (FReadingForward || FDataSourceType != rdstDB || !FOwnsDataset || !DatabaseSQLBased() || !FDataset->Active()
        || FDataset->State() != dsBrowse || FDataset->UniDirectional() || !FDataset->Sort().trimmed().isEmpty()
        || !FDataset->IndexFieldNames().trimmed().isEmpty())
        return false;
    FDataset->Close();
    FDataset->SetUniDirectional(true);
    FDataset->SetLookBack(lookBack);
    try {
        FDataset->Open();
    } catch (...) {
        // The query failed to run again: the dataset stays closed, in the
        // mode it had, and the error goes to the caller.
        FDataset->SetUniDirectional(false);
        FDataset->SetLookBack(0);
        throw;
    }
    FReadingForward = true;
    return true;
}

void TwzReportDataOptions::EndForwardReading()
{
    if (!FReadingForward)
        return;
    // Cleared first, so that an error on reopening does not leave the object believing it is still
    // reading forward.
    FReadingForward = false;
    if (!FDataset)
        return;
    // The mode is changed while the dataset is closed, and opening it runs the query once more.
    // The position reached during forward reading is not restored.
    FDataset->Close();
    FDataset->SetUniDirectional(false);
    FDataset->SetLookBack(0);
    FDataset->Open();
}

// The two kinds of source end up in different places. A database dataset is sent to its first
// record, while the others go to 0, in front of row 1, where no row can be read until DatasetNext
// is called.
void TwzReportDataOptions::DatasetFirst()
{
    if (FDataSourceType != rdstDB)
        SetRecNo(0);
    else if (FDataset)
        FDataset->First();
}

void TwzReportDataOptions::DatasetNext()
{
    if (FDataSourceType != rdstDB)
        SetRecNo(RecNo() + 1);
    else if (FDataset)
        FDataset->Next();
}

void TwzReportDataOptions::DatasetPrev()
{
    if (FDataSourceType != rdstDB)
        SetRecNo(RecNo() - 1);
    else if (FDataset)
        FDataset->Prior();
}

void TwzReportDataOptions::DatasetLast()
{
    if (FDataSourceType != rdstDB)
        SetRecNo(RecordCount());
    else if (FDataset)
        FDataset->Last();
}

// A missing dataset counts as empty here and as finished in IsDatasetEof, so a loop over the
// records ends at once instead of failing.
bool TwzReportDataOptions::IsDatasetEmpty() const
{
    if (FDataSourceType != rdstDB)
        return RecordCount() == 0;
    return !FDataset || FDataset->IsEmpty();
}

bool TwzReportDataOptions::IsDatasetEof() const
{
    // The end lies one past the last row: with three rows, position 3 can still be read and
    // position 4 is the end.
    if (FDataSourceType != rdstDB)
        return RecNo() > RecordCount();
    return !FDataset || FDataset->Eof();
}

// --- fields -----------------------------------------------------------------

void TwzReportDataOptions::GetDatasetFieldList(TStrings &List) const
{
    if (FDataSourceType != rdstDB) {
        GetFileSystemFieldNames(List, FDataSourceType);
        return;
    }
    List.Clear();
    if (!FDataset)
        return;
    // Taken from the field definitions and not from the field objects. Type, size and key flag are
    // looked up in the same definitions, by index.
    const TFieldDefs &defs = FDataset->FieldDefs();
    for (int i = 0; i < defs.Count(); ++i)
        List.Add(defs[i].Name);
}

TFieldType TwzReportDataOptions::DatasetFieldDataType(const QString &FieldName) const
{
    if (FDataSourceType != rdstDB)
        return FileSystemFieldDataType(FieldName, FDataSourceType);
    const int index = FDataset ? IndexOfFieldDefUnquoted(FDataset, FieldName) : -1;
    return index < 0 ? ftUnknown : FDataset->FieldDefs()[index].DataType;
}

int TwzReportDataOptions::DatasetFieldSize(const QString &FieldName) const
{
    if (FDataSourceType != rdstDB)
        return FileSystemFieldSize(FieldName, FDataSourceType);
    const int index = FDataset ? IndexOfFieldDefUnquoted(FDataset, FieldName) : -1;
    return index < 0 ? 0 : FDataset->FieldDefs()[index].Size;
}

bool TwzReportDataOptions::DatasetFieldInKey(const QString &FieldName) const
{
    if (FDataSourceType != rdstDB)
        return false;
    const int index = FDataset ? IndexOfFieldDefUnquoted(FDataset, FieldName) : -1;
    return index >= 0 && FDataset->FieldDefs()[index].InKey;
}

// Compares against the list for the current source, ignoring case. A database source without a
// dataset has no fields, so every name is unknown.
bool TwzReportDataOptions::DatasetFieldUnknown(const QString &FieldName) const
{
    TStringList fields;
    GetDatasetFieldList(fields);
    for (qsizetype i = 0; i < fields.Count(); ++i) {
        if (fields[i].compare(FieldName, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

// Callers use the result without testing it for null. The exact name is tried first, then the
// unquoted name among the definitions, and a name that neither finds is left to FieldByName.
TField *TwzReportDataOptions::DatabaseField(const QString &FieldName) const
{
    if (!FDataset)
        throw EDatabaseError(QStringLiteral("The report has no dataset."));
    if (TField *field = FDataset->FindField(FieldName))
        return field;
    const int index = IndexOfFieldDefUnquoted(FDataset, FieldName);
    // The index comes from the field definitions but is used on the field objects, which assumes
    // both are in the same order. The bound covers a dataset with fewer field objects than
    // definitions.
    if (index >= 0 && index < FDataset->FieldCount())
        return FDataset->Fields(index);
    return FDataset->FieldByName(FieldName);
}

// Null when the position is in front of the first row or past the last one. The pointer refers
// into FFileFolderList and must not be kept across a filter, sort or deactivation, which replace
// or clear that list.
const TStringArray *TwzReportDataOptions::CurrentRow() const
{
    const int n = RecNo();
    return n >= 1 && n <= int(FFileFolderList.size()) ? &FFileFolderList.at(n - 1) : nullptr;
}

bool TwzReportDataOptions::DatasetFieldIsNull(const QString &FieldName) const
{
    // For files and lines the answer concerns the source as a whole: FieldName is ignored, and a
    // value is null only if nothing is loaded.
    switch (FDataSourceType) {
    case rdstFileSystem: return FFileFolderList.isEmpty();
    case rdstTextFile:
    case rdstList: return !FDataList;
    case rdstDB: break;
    }
    return DatabaseField(FieldName)->IsNull();
}

QString TwzReportDataOptions::DatasetFieldStringVal(const QString &FieldName) const
{
    if (FDataSourceType == rdstFileSystem) {
        const TStringArray *row = CurrentRow();
        if (!row)
            return QString();
        const QString name = FieldName.toUpper();
        static const QList<std::pair<QString, int>> columns = {{QStringLiteral("FULLPATH"), colPath},
                                                               {QStringLiteral("FILEFOLDERMARK"), colMark},
                                                               {QStringLiteral("ITEMCREATED"), colCreated},
                                                               {QStringLiteral("ITEMLASTACCESSED"), colAccessed},
                                                               {QStringLiteral("ITEMLASTMODIFIED"), colModified},
                                                               {QStringLiteral("ITEMSIZE"), colSize}};
        for (const auto &[field, column] : columns) {
            if (name == field)
                return row->value(column);
        }
        // Name and type are not stored in the row but worked out from the path on each call. The
        // columns of that kind made in SortFileSystem are gone again by the time rows are read.
        if (name == QLatin1String("ITEMNAME"))
            return itemName(row->value(colPath));
        if (name == QLatin1String("ITEMTYPE"))
            return itemType(row->value(colPath));
        return QString();
    }
    if (FDataSourceType != rdstDB) {
        const int n = RecNo();
        if (FieldName.toUpper() != QLatin1String("LISTITEM") || !FDataList || n < 1 || n > FDataList->Count())
            return QString();
        return FDataList->Strings(n - 1);
    }
    const TField *field = DatabaseField(FieldName);
    QString text = field->AsString();
    // Trailing blanks are removed only with the report option on, an ADO dataset and a character
    // field. "ab  " becomes "ab", while leading blanks and other white space stay.
    if (FOwnReport && FOwnReport->ReportOptions()->TrimTrailingSpaces() && GetDatasetEngine(FDataset) == grwADO
        && IsCharDataType(field->DataType())) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == u' ')
            --end;
        text.truncate(end);
    }
    return text;
}

QString TwzReportDataOptions::DatasetFieldHexStringVal(const QString &FieldName) const
{
    if (FDataSourceType != rdstDB)
        return QString();
    return BytesToHexLiteral(DatabaseField(FieldName)->AsBytes());
}

bool TwzReportDataOptions::DatasetFieldBooleanVal(const QString &FieldName) const
{
    if (FDataSourceType != rdstDB)
        return false;
    return DatabaseField(FieldName)->AsBoolean();
}

// Gives 0 for whatever has no number: a position outside the rows, an unknown field, a date that
// cannot be read, or a line source. Dates come back as the numeric value of TDateTime.
double TwzReportDataOptions::DatasetFieldFloatVal(const QString &FieldName) const
{
    if (FDataSourceType == rdstFileSystem) {
        const TStringArray *row = CurrentRow();
        if (!row)
            return 0;
        const QString name = FieldName.toUpper();
        if (name == QLatin1String("FILEFOLDERMARK"))
            return row->value(colMark).toDouble();
        if (name == QLatin1String("ITEMSIZE"))
            return double(row->value(colSize).toLongLong());
        int column = -1;
        if (name == QLatin1String("ITEMLASTMODIFIED"))
            column = colModified;
        else if (name == QLatin1String("ITEMCREATED"))
            column = colCreated;
        else if (name == QLatin1String("ITEMLASTACCESSED"))
            column = colAccessed;
        TDateTime value = 0;
        if (column >= 0 && TryStrToDateTime(row->value(column), value))
            return value;
        return 0;
    }
    if (FDataSourceType != rdstDB)
        return 0;
    return DatabaseField(FieldName)->AsFloat();
}

// Fetches the three parts through the separate methods, so each follows its own rules for the
// current source. With a database source the text is read even if the field is null.
void TwzReportDataOptions::DatasetFieldValues(const QString &FieldName, bool &IsNull, QString &StringVal,
                                              TFieldType &DataType) const
{
    IsNull = DatasetFieldIsNull(FieldName);
    StringVal = DatasetFieldStringVal(FieldName);
    DataType = DatasetFieldDataType(FieldName);
}

QString TwzReportDataOptions::Description() const
{
    // Indexed by the enum value, so the order of the names has to follow TwzReportDataSourceType.
    // A new source type needs an entry here, or the lookup reads past the end.
    static const char *const names[] = {"rdstDB", "rdstFileSystem", "rdstTextFile", "rdstList"};
    const QString name = QStringLiteral("(%1)").arg(QString::fromLatin1(names[FDataSourceType]));
    // A list needs no connection, so its name is returned before the attributes are looked at.
    // Every other source shows "(None)" while they are empty.
    if (FDataSourceType == rdstList)
        return name;
    return FConnectionAttrs->AsString().isEmpty() ? QStringLiteral("(None)") : name;
}

} // namespace tabulix
