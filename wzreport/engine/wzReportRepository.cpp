/*
 * Keeps reports either as files in a folder or as records of a database dataset, and manages a
 * named list of such stores. A repository finds its connection by name through the list that holds
 * it, so outside a list it has none. Record operations go through LocateReport, which opens the
 * dataset when needed and moves its cursor; the code after it works on that current record. Key
 * values travel as one joined text in a report description. Ownership flags decide whether dataset
 * and connection are freed here, the dataset first. The list is streamed by way of a wrapper
 * component.
 */
#include "wzreport/engine/wzReportRepository.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ComponentStream.h"
#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/SqlDataSet.h"
#include "platform/os/Shell.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/expressions/wzContentDetection.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzreport/engine/wzReport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace tabulix {

namespace {

// GetReportList accepts the whole span from the first to the last value, so the three have to stay
// consecutive.
enum { contentTextTemplate = 5, contentBinaryTemplate = 6, contentPreparedReport = 7 };
constexpr int maxKeyFields = 5;
const QString unreadable = QStringLiteral("???");

void registerStreamClasses()
{
    // The initialiser of a static local runs once, on the first call; later calls do nothing.
    static const bool done = [] {
        RegisterClass<TReportRepositoryListWrapper>();
        return true;
    }();
    Q_UNUSED(done);
}

QString withoutTrailingSeparator(QString path)
{
    // At least one character stays, so the root "/" is not reduced to an empty path. "/data//"
    // becomes "/data".
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

int contentKind(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return DetectContentFormat(buffer);
}

// Description, author and modifier of a report that `read` loads into a
// scratch report; "???" for each when it cannot be read.
void describe(TwzReportDescr &descr, const std::function<void(TWZReport &)> &read)
{
    try {
        // The scratch report lives for this one description and is freed on return or on a failed
        // read.
        TWZReport scratch;
        read(scratch);
        const TwzReportReportOptions &options = *scratch.ReportOptions();
        descr.Description = options.Description().trimmed();
        descr.Author = options.Author().trimmed();
        descr.Modifier = options.ChangedBy().trimmed();
    } catch (const Exception &) {
        // Ignored: an unreadable template is listed with "???" for what it would tell.
        descr.Description = descr.Author = descr.Modifier = unreadable;
    }
}

QByteArray templateBytes(TWZReport &report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    report.SaveToStream(buffer);
    return buffer.data();
}

// Fills the record being appended or edited and posts it; a failure leaves
// the dataset as it was.
void postRecord(TDataSet &dataset, const std::function<void()> &fill)
{
    try {
        fill();
        dataset.Post();
    } catch (...) {
        dataset.Cancel();
        throw;
    }
}

} // namespace

// The descriptor is copied into a new object, which the caller has to free.
TwzReportDescrObj *TwzReportDescrObj::ReportDescrToObj(const TwzReportDescr &Descr)
{
    auto *object = new TwzReportDescrObj;
    object->ReportDescr = Descr;
    return object;
}

// Joins key values into one text that SplitKeyFieldValues can take apart again. A value is quoted
// when it holds a semicolon or a quote, or begins or ends with white space; quotes inside it are
// doubled. The values A;1 and x become "A;1";x, and 5" becomes "5""". An empty list and a list of
// one empty value both give an empty text.
QString JoinKeyFieldValues(const QStringList &Values)
{
    QStringList parts;
    for (const QString &value : Values) {
        const bool quoted = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"'))
            || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
        if (quoted)
            parts << QLatin1Char('"') + QString(value).replace(QLatin1String("\""), QLatin1String("\"\""))
                    + QLatin1Char('"');
        else
            parts << value;
    }
    return parts.join(QLatin1Char(';'));
}

// Reads the text one character at a time, with inQuotes deciding whether a semicolon separates
// values or belongs to one. From "A;1";x it returns A;1 and x. Spaces are kept, a quote may open
// in the middle of a value, and a quote left open takes in the rest of the text.
QStringList SplitKeyFieldValues(const QString &Text)
{
    QStringList values;
    QString current;
    bool inQuotes = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row inside a quoted part stand for one; the extra step of i
                // keeps the second from closing the part.
                if (i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
        } else if (c == QLatin1Char(';')) {
            values << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last value has no separator after it, so it is added here. An empty text therefore gives
    // one empty value, and "a;" gives two values.
    values << current;
    return values;
}

// --- a repository ------------------------------------------------------------------

TwzReportRepository::TwzReportRepository(TCollection *collection)
    : TCollectionItem(collection)
    , FQueryParamList(std::make_unique<TwzParamList>())
{
    SetToDefaults();
}

TwzReportRepository::~TwzReportRepository()
{
    // The saved connections may be gone already; they hold the connection
    // weakly and forget it as it goes.
    if (FOwnsDataset)
        delete FDataset;
    // The connection goes after the dataset that was opened on it.
    if (FOwnsDBObj)
        delete FDBObj;
}

void TwzReportRepository::DefineProperties(TPropertyTable &table) const
{
    // The defaults below match what SetToDefaults gives a new item, and the two have to change
    // together.
    TCollectionItem::DefineProperties(table);
    table.SetWords("DatasetType", {QStringLiteral("rdstQuery"), QStringLiteral("rdstTable"),
                                   QStringLiteral("rdstXmlDescription"), QStringLiteral("rdstUnknown")})
        .SetDefault("Name", QString())
        .SetDefault("DBConnectionInfoName", QString())
        .SetDefault("DatasetText", QString())
        .SetDefault("ReportFieldName", QString())
        .SetDefault("KeyFieldNames", QString())
        .SetDefault("ReadOnly", false);
}

// Returns the item to its newly created state, releasing what it owns on the way. The order
// matters: the dataset goes before its connection, and the connection before the name by which its
// saved entry is found.
void TwzReportRepository::SetToDefaults()
{
    FQueryParamList->Clear();
    if (FOwnsDataset)
        delete FDataset;
    FDataset = nullptr;
    FOwnsDataset = false;
    // FDBConnectionInfoName must still hold its value here, because CheckFreeDbObj uses it to find
    // the entry that may point to this connection.
    CheckFreeDbObj();
    FDBObj = nullptr;
    FOwnsDBObj = false;
    FDatasetType = rdstQuery;
    FDBConnectionInfoName.clear();
    FDatasetText.clear();
    FReportFieldName.clear();
    FKeyFieldNames.clear();
    FName.clear();
    FReportCount = 0;
    FReadOnly = false;
}

TwzReportRepositoryList *TwzReportRepository::List() const
{
    // Null for an item that stands alone or sits in another kind of collection; callers have to
    // test for it.
    return qobject_cast<TwzReportRepositoryList *>(Collection());
}

// Copies the settings and query parameters of another repository. The open dataset, the connection
// and the report count are not taken over, and SetToDefaults releases those this item had. The
// item therefore opens its own dataset when it is next used.
void TwzReportRepository::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TwzReportRepository *>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    TwzReportRepositoryList *list = List();
    if (list)
        list->BeginUpdate();
    try {
        SetToDefaults();
        FDatasetType = other->FDatasetType;
        FDatasetText = other->FDatasetText;
        FReportFieldName = other->FReportFieldName;
        FKeyFieldNames = other->FKeyFieldNames;
        FDBConnectionInfoName = other->FDBConnectionInfoName;
        FQueryParamList->Assign(other->FQueryParamList.get());
        FReadOnly = other->FReadOnly;
        // This item's own name was cleared by SetToDefaults, so a match on a non-empty name
        // belongs to another item.
        const int used = list ? list->IndexOfName(other->FName) : -1;
        // A copy into a list that already uses the name gets a generated one, such as Repository
        // or Repository_001, where SetName would raise.
        if (list && list->UniqueNames() && used >= 0 && list->GetItem(used) != this)
            FName = list->GetUniqueDescr(QString());
        else
            SetName(other->FName);
    } catch (...) {
        if (list)
            list->EndUpdate();
        throw;
    }
    if (list)
        list->EndUpdate();
}

void TwzReportRepository::SetName(const QString &Value)
{
    if (Value == FName)
        return;
    // The exact comparison above lets a change of case through to here, and the lookup ignores
    // case. Renaming Main to main finds the item itself and is allowed. A clash raises before
    // FName changes, so the old name stays.
    if (TwzReportRepositoryList *list = List(); list && list->UniqueNames()) {
        const int used = list->IndexOfName(Value);
        if (used >= 0 && list->GetItem(used) != this)
            throw Exception(QStringLiteral("WZR-11001: Repository name '%1' already exists.").arg(Value));
    }
    FName = Value;
}

// The entry is looked up by name on each call and not cached, so renaming or removing a saved
// connection takes effect at once. The result is null without a list, without a connection list or
// without a matching entry.
TDBConnectionInfo *TwzReportRepository::ConnectionInfo() const
{
    const TwzReportRepositoryList *list = List();
    TDBConnectionInfoList *connections = list ? list->ConnectionInfoList() : nullptr;
    if (!connections)
        return nullptr;
    const int index = connections->IndexOfName(FDBConnectionInfoName);
    return index >= 0 ? connections->GetItem(index) : nullptr;
}

TDbEngine TwzReportRepository::DbInterface() const
{
    const TDBConnectionInfo *info = ConnectionInfo();
    return info ? info->DBInterface() : grwUnknown;
}

QString TwzReportRepository::DirectoryName() const
{
    const TDBConnectionInfo *info = ConnectionInfo();
    // For a folder connection the database name holds the folder's path.
    return info && info->DBInterface() == grwFileSystem ? info->DBName() : QString();
}

// Closes the dataset but keeps the object, so the next OpenDataset can open it again without
// building it anew.
void TwzReportRepository::CheckCloseDataset()
{
    if (FDataset && FDataset->Active())
        FDataset->Close();
}

// Frees the connection if this repository opened it. A borrowed connection is left alone, together
// with the dataset on it.
void TwzReportRepository::CheckFreeDbObj()
{
    if (!FOwnsDBObj || !FDBObj)
        return;
    // The saved entry may still point to this connection. Clearing it first keeps other
    // repositories from picking up a freed object.
    if (TDBConnectionInfo *info = ConnectionInfo(); info && info->ConnectionObjects()->Connection() == FDBObj)
        info->ConnectionObjects()->SetConnection(nullptr);
    // The dataset was opened on this connection, so it has to go before it.
    if (FOwnsDataset) {
        delete FDataset;
        FDataset = nullptr;
        FOwnsDataset = false;
    }
    delete FDBObj;
    FDBObj = nullptr;
    FOwnsDBObj = false;
}

void TwzReportRepository::GetKeyFieldNamesList(TStrings &List) const
{
    List.Clear();
    // Names are split by the same quoting rules as values. Empty ones are dropped, so "Id;;Lang"
    // gives Id and Lang.
    for (const QString &name : SplitKeyFieldValues(FKeyFieldNames)) {
        if (!name.isEmpty())
            List.Add(name);
    }
}

QStringList TwzReportRepository::KeyFields() const
{
    TStringList names;
    GetKeyFieldNamesList(names);
    // Locating by the first of more values could find, and saving then
    // overwrite, another report's record.
    if (names.Count() > maxKeyFields)
        throw Exception(QStringLiteral("WZR-11004: A repository can have at most %1 key fields; '%2' names %3.")
                            .arg(maxKeyFields)
                            .arg(FKeyFieldNames)
                            .arg(names.Count()));
    return names.ToStringList();
}

void TwzReportRepository::CheckWritable() const
{
    if (FReadOnly)
        throw Exception(QStringLiteral("WZR-11005: Repository '%1' is read-only.").arg(FName));
}

// Opens the dataset, or reuses the one already built, and reports failure through the return value
// and ErrorMsg. The first use takes three steps: find the saved connection, borrow or open its
// database object, then open the dataset on it with the query parameters applied. Errors derived
// from Exception are turned into ErrorMsg.
bool TwzReportRepository::OpenDataset(bool Reopen, QString &ErrorMsg)
{
    ErrorMsg.clear();
    try {
        if (FDataset && FDBObj) {
            // Closing first makes the statement run again, which is how a rescan gets to see new
            // rows.
            if (Reopen)
                FDataset->Close();
            FDataset->Open();
            return true;
        }
        const TwzReportRepositoryList *list = List();
        if (!list || !list->ConnectionInfoList()) {
            ErrorMsg = QStringLiteral("WZR-11002: Repository database list not assigned.");
            return false;
        }
        TDBConnectionInfo *info = ConnectionInfo();
        if (!info) {
            ErrorMsg = QStringLiteral("ConErr-00002: Unknown database: %1").arg(FDBConnectionInfoName);
            return false;
        }
        // A connection the saved entry already holds is shared and stays the entry's. One opened
        // below belongs to this repository, and FOwnsDBObj records the difference for the later
        // clean-up.
        if (QObject *open = info->ConnectionObjects()->Connection()) {
            FDBObj = open;
            FOwnsDBObj = false;
        } else {
            QObject *connection = nullptr;
            QString user = info->User_Name();
            QString password = info->Password();
            QString database = info->DBName();
            int index = -1;
            TConnectionAttrs attrs;
            attrs.Assign(info->ConnectionAttrs());
            OpenDBConnection(nullptr, connection, false, {}, {}, {}, nullptr, list->ConnectionInfoList(), attrs,
                             nullptr, false, true, false, user, password, index, database, ErrorMsg, coUserInput);
            // Either sign of failure counts: a message, or no connection object. An object that
            // came with a message is freed here, since no member refers to it yet.
            if (!ErrorMsg.isEmpty() || !connection) {
                delete connection;
                if (ErrorMsg.isEmpty())
                    ErrorMsg = QStringLiteral("No connection was opened.");
                return false;
            }
            FDBObj = connection;
            FOwnsDBObj = true;
        }
        TwzSQLParams params = FQueryParamList->GetSQLParams();
        // The prompts are switched off in the copied records, so the stored values are used and
        // the repository's own parameters keep their setting.
        for (TwzSQLParam &param : params)
            param.ValuePrompt = false;
        const TDbEngine engine = info->DBInterface();
        const TDBDrv driver = info->DBDriver();
        // A dataset is offered for reuse only when this repository owns it.
        TDataSet *dataset = FOwnsDataset ? FDataset : nullptr;
        OpenDatasetOnConnection(dataset, FDBObj, engine, driver, FDatasetType, FDatasetText, FReadOnly,
                                [&](TDataSet *opening) {
                                    // Reports are written back to the query's table unless the
                                    // repository is read-only.
                                    if (auto *query = qobject_cast<TSQLQuery *>(opening))
                                        query->UpdateTableName =
                                            FReadOnly ? QString() : GetQueryTableName(FDatasetText, driver);
                                    if (!params.isEmpty())
                                        ApplySQLParams(nullptr, engine, driver, {}, params, opening);
                                });
        // The members are set after the opening has succeeded, so a newly made dataset that fails
        // to open is not recorded here.
        FDataset = dataset;
        FOwnsDataset = true;
        ErrorMsg.clear();
        return true;
    } catch (const Exception &e) {
        ErrorMsg = e.message();
        return false;
    }
}

// Turns the error text of OpenDataset into an exception, for callers that cannot go on without a
// dataset.
TDataSet &TwzReportRepository::OpenedDataset()
{
    QString error;
    if (!OpenDataset(false, error))
        throw Exception(error);
    return *FDataset;
}

// Moves the dataset's cursor to the record with the given key values and tells whether there is
// one. For the key fields "Id;Lang" the text "7;en" is split into 7 and en, and the two are looked
// up together. The dataset is open afterwards even when the result is false, which AddReport
// relies on.
bool TwzReportRepository::LocateReport(const QString &KeyFieldValues)
{
    const QStringList fields = KeyFields();
    TDataSet &dataset = OpenedDataset();
    const QStringList values = SplitKeyFieldValues(KeyFieldValues);
    // Without key fields, or with a different number of values than fields, no record can be
    // identified.
    if (fields.isEmpty() || values.size() != fields.size())
        return false;
    QVariant key;
    // A single key is passed as a plain value, several as a list in the order of the field names.
    if (values.size() == 1) {
        key = values.first();
    } else {
        QVariantList list;
        for (const QString &value : values)
            list << value;
        key = list;
    }
    return dataset.Locate(fields.join(QLatin1Char(';')), key);
}

// Reads the keys of the current record, so the dataset has to be open and on a row. The result is
// the text LocateReport takes back.
QString TwzReportRepository::RecordKeyValues() const
{
    QStringList values;
    for (const QString &field : KeyFields())
        values << FDataset->FieldByName(field)->AsString();
    return JoinKeyFieldValues(values);
}

// Lists the reports of the folder or dataset with their descriptions. FReportCount is reset first
// and set at the end, so it stays 0 when listing raises. A database listing moves the cursor
// through all rows, so a record located earlier is no longer current.
TwzReportDescrs TwzReportRepository::GetReportList(bool Rescan)
{
    TwzReportDescrs result;
    FReportCount = 0;
    if (IsFolder()) {
        const QString folder = DirectoryName();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            throw Exception(QStringLiteral("WZR-00002: Folder does not exist:\r\n%1").arg(folder));
        TStringList names;
        ListFolderItems(folder, folder, QStringLiteral("*.dtt;*.stt"), true, false, false, false, false, false,
                        fikFiles, &names, nullptr);
        QStringList sorted = names.ToStringList();
        // Names are ordered without regard to case; the stable sort leaves names that differ only
        // in case in the order they were listed.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (const QString &name : sorted) {
            TwzReportDescr descr;
            descr.FileName = QDir(folder).filePath(name);
            // In a folder the suffix decides whether a report is static; in a dataset the content
            // does.
            descr.IsStatic = QFileInfo(name).suffix().toLower() == QLatin1String("stt");
            describe(descr, [&](TWZReport &scratch) {
                ReadReportOptions(nullptr, descr.FileName, nullptr, scratch.DataOptions(), scratch.ReportOptions());
            });
            result << descr;
        }
        FReportCount = int(result.size());
        return result;
    }

    QString error;
    if (!OpenDataset(Rescan, error))
        throw Exception(error);
    TDataSet &dataset = *FDataset;
    // The field is fetched once and gives the value of whichever record the cursor is on.
    TField *field = dataset.FieldByName(FReportFieldName);
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        const QByteArray bytes = field->AsBytes();
        const int kind = contentKind(bytes);
        // Rows whose content is no report are left out altogether, unlike unreadable reports,
        // which are listed with placeholders.
        if (kind < contentTextTemplate || kind > contentPreparedReport)
            continue;
        TwzReportDescr descr;
        descr.IsStatic = kind == contentPreparedReport;
        // The keys are taken while the cursor is on this row; they are what later finds the record
        // again.
        descr.KeyFieldValues = RecordKeyValues();
        describe(descr, [&](TWZReport &scratch) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            if (descr.IsStatic)
                scratch.HeaderFromStream(buffer, false);
            else
                scratch.LoadFromStream(buffer);
        });
        result << descr;
    }
    FReportCount = int(result.size());
    return result;
}

// Adds a report from a file or from AReport. A folder store copies the source file and does not
// use AReport. A dataset store needs field values and one of the two sources, with AReport
// preferred when both are given, and it refuses keys that already exist. The bytes are complete
// before a record is appended, so a source that fails to load leaves the dataset without a
// half-made row.
bool TwzReportRepository::AddReport(const TStrings *AFieldValues, const QString &SrcFileName,
                                    const QString &DestFileName, TWZReport *AReport, QString &ErrorMsg)
{
    ErrorMsg.clear();
    if (IsFolder()) {
        if (SrcFileName.isEmpty() || !QFileInfo(SrcFileName).isFile())
            return false;
        // Just the file name of the destination is used, so the copy lands directly in the
        // repository's folder.
        const QString name = QFileInfo(DestFileName.isEmpty() ? SrcFileName : DestFileName).fileName();
        const QString target = QDir(DirectoryName()).filePath(name);
        // When source and target are the same file the work is already done, and the removal below
        // would delete the source.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(SrcFileName).absoluteFilePath())
            return true;
        // QFile::copy does not overwrite, so an existing target has to go first.
        QFile::remove(target);
        return QFile::copy(SrcFileName, target);
    }
    const bool haveSource = !SrcFileName.isEmpty() && QFileInfo(SrcFileName).isFile();
    if (!AFieldValues || AFieldValues->Count() == 0 || (!AReport && !haveSource))
        return false;
    CheckWritable();

    QStringList keyValues;
    // A key field missing from the given values is looked up as an empty value.
    for (const QString &field : KeyFields())
        keyValues << AFieldValues->Values(field);
    // Besides checking for duplicates, this call opens the dataset that is used through FDataset
    // further down.
    if (LocateReport(JoinKeyFieldValues(keyValues))) {
        ErrorMsg = QStringLiteral("WZR-11003: A record with such key field values already exists.");
        return false;
    }

    QByteArray bytes;
    if (AReport) {
        bytes = templateBytes(*AReport);
    } else {
        QFile source(SrcFileName);
        if (!source.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(SrcFileName, source.errorString()));
        const QByteArray content = source.readAll();
        if (contentKind(content) == contentPreparedReport) {
            // Loading reads a whole prepared report back from the record.
            bytes = content;
        } else {
            // A template file goes through a scratch report, so the record holds what SaveToStream
            // writes, the same as for a report passed in memory.
            TWZReport scratch;
            scratch.LoadFromFile(SrcFileName);
            bytes = templateBytes(scratch);
        }
    }

    TDataSet &dataset = *FDataset;
    dataset.Append();
    postRecord(dataset, [&] {
        for (qsizetype i = 0; i < AFieldValues->Count(); ++i) {
            const QString name = AFieldValues->Names(i);
            // Entries without a name are skipped; "Id=7" sets the field Id to 7.
            if (!name.isEmpty())
                dataset.FieldByName(name)->SetAsString(AFieldValues->ValueFromIndex(i));
        }
        // The report field is set last, so its bytes replace a value given under the same name.
        dataset.FieldByName(FReportFieldName)->SetAsBytes(bytes);
    });
    return true;
}

bool TwzReportRepository::DeleteReport(const TwzReportDescr &Descr)
{
    if (IsFolder())
        return moveToTrash(Descr.FileName);
    CheckWritable();
    if (!LocateReport(Descr.KeyFieldValues))
        return false;
    // Deletes the record the cursor is on, which is why the LocateReport above must have
    // succeeded.
    FDataset->Delete();
    return true;
}

// Returns the stored bytes as an open stream owned by the caller, or null when the file cannot be
// opened or the record is not found. For a record the stream has its own buffer, so the dataset's
// cursor may move on while it is read.
std::unique_ptr<QIODevice> TwzReportRepository::GetReportStream(const TwzReportDescr &Descr)
{
    if (IsFolder()) {
        auto file = std::make_unique<QFile>(Descr.FileName);
        if (!file->exists() || !file->open(QIODevice::ReadOnly))
            return nullptr;
        return file;
    }
    if (!LocateReport(Descr.KeyFieldValues))
        return nullptr;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(FDataset->FieldByName(FReportFieldName)->AsBytes());
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// Loads a report by its kind. In a folder the descriptor's IsStatic decides, while for a record
// the content itself is examined and the flag is not used. A missing report or unknown content
// gives false and leaves Report untouched; errors while loading are raised.
bool TwzReportRepository::LoadReport(const TwzReportDescr &Descr, TWZReport &Report)
{
    if (IsFolder()) {
        if (!QFileInfo(Descr.FileName).isFile())
            return false;
        if (Descr.IsStatic)
            Report.HeaderFromFile(Descr.FileName);
        else
            Report.LoadFromFile(Descr.FileName);
        return true;
    }
    std::unique_ptr<QIODevice> stream = GetReportStream(Descr);
    if (!stream)
        return false;
    const int kind = DetectContentFormat(*stream);
    if (kind == contentPreparedReport) {
        // The stream still belongs to the local pointer here, so it is freed if reading the header
        // raises. It is handed to the report after that.
        Report.HeaderFromStream(*stream, false);
        // The report reads its pages from the record's bytes and frees them.
        Report.SetExternalStream(stream.release());
        Report.SetDestroyExternalStream(true);
        return true;
    }
    if (kind == contentTextTemplate || kind == contentBinaryTemplate) {
        stream->seek(0);
        Report.LoadFromStream(*stream);
        return true;
    }
    return false;
}

// Chooses the destination: a given FileName wins, even for a database repository. Next comes the
// descriptor's file in a folder store without key values, and otherwise the existing record is
// overwritten. A record that is not found gives false; none is added.
bool TwzReportRepository::SaveReport(const TwzReportDescr &Descr, const QString &FileName, TWZReport &Report)
{
    if (!FileName.isEmpty() || (IsFolder() && Descr.KeyFieldValues.isEmpty())) {
        Report.SaveToFile(FileName.isEmpty() ? Descr.FileName : FileName);
        return true;
    }
    CheckWritable();
    if (!LocateReport(Descr.KeyFieldValues))
        return false;
    // The report is written to memory before the record enters edit mode, so an error while saving
    // does not touch the record.
    const QByteArray bytes = templateBytes(Report);
    TDataSet &dataset = *FDataset;
    dataset.Edit();
    postRecord(dataset, [&] { dataset.FieldByName(FReportFieldName)->SetAsBytes(bytes); });
    return true;
}

void TwzReportRepository::GetReportOptions(const TwzReportDescr &Descr, TwzReportReportOptions *ReportOptions,
                                           TwzReportDataOptions *DataOptions)
{
    if (IsFolder()) {
        ReadReportOptions(nullptr, Descr.FileName, nullptr, DataOptions, ReportOptions);
        return;
    }
    // When there is no such report, both option objects keep what they held.
    std::unique_ptr<QIODevice> stream = GetReportStream(Descr);
    if (stream)
        ReadReportOptions(nullptr, QString(), stream.get(), DataOptions, ReportOptions);
}

const TFieldDefs *TwzReportRepository::GetDatasetFieldDefs() const
{
    // There are no definitions for a folder, nor before the dataset has been opened once. The
    // pointer returned below leads into FDataset and ends with it.
    if (IsFolder() || !FDataset)
        return nullptr;
    return &FDataset->FieldDefs();
}

// --- the list -------------------------------------------------------------------------

TwzReportRepositoryList::TwzReportRepositoryList(TCollectionItemClass itemClass, TPersistent *owner)
    : TCollection(std::move(itemClass), owner)
{
    SetToDefaults();
}

// Empties the list and restores the settings, including the link to the saved connections. Callers
// that want to keep any of these have to save them beforehand.
void TwzReportRepositoryList::SetToDefaults()
{
    Clear();
    FConnectionInfoList = nullptr;
    KeepMaxCount = true;
    FItemIndex = -1;
    FMaxCount = 60;
    FUniqueNames = true;
}

void TwzReportRepositoryList::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TwzReportRepositoryList *>(source);
    if (!other) {
        TCollection::Assign(source);
        return;
    }
    BeginUpdate();
    try {
        // The connection list is a link of this list and not part of what is copied, so it is held
        // across SetToDefaults and put back. The items need it to find their connections.
        TDBConnectionInfoList *connections = FConnectionInfoList;
        SetToDefaults();
        FConnectionInfoList = connections;
        KeepMaxCount = other->KeepMaxCount;
        FMaxCount = other->FMaxCount;
        // The name rule is in force before the items arrive, so a clashing name is replaced as
        // each one is assigned.
        FUniqueNames = other->FUniqueNames;
        for (int i = 0; i < other->Count(); ++i)
            Add()->Assign(other->GetItem(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TwzReportRepositoryList::Fill(TwzReportRepository &Item, const QString &AName,
                                   const QString &ADBConnectionInfoName, TwzDatasetType ADatasetType,
                                   const QString &ADatasetText, const QString &AReportFieldName)
{
    Item.SetDBConnectionInfoName(ADBConnectionInfoName);
    Item.SetDatasetType(ADatasetType);
    Item.SetDatasetText(ADatasetText);
    Item.SetReportFieldName(AReportFieldName);
    Item.SetName(AName);
}

void TwzReportRepositoryList::DropBeyondMaximum()
{
    if (!KeepMaxCount)
        return;
    // Items go from the front, where the oldest additions are. With a maximum of 60, a 61st item
    // pushes out the first.
    while (Count() > FMaxCount)
        Delete(0);
}

// Adds a repository at the end, replacing an item of the same name whatever its case. The old item
// is deleted first, so SetName in Fill does not clash with it. The replacement takes the last
// place and not the old one.
TwzReportRepository *TwzReportRepositoryList::Add(const QString &AName, const QString &ADBConnectionInfoName,
                                                  TwzDatasetType ADatasetType, const QString &ADatasetText,
                                                  const QString &AReportFieldName)
{
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->Name().compare(AName, Qt::CaseInsensitive) == 0) {
            Delete(i);
            break;
        }
    }
    TwzReportRepository *item = Add();
    // Trimming starts at the front, so the new item at the end stays and can still be filled.
    DropBeyondMaximum();
    Fill(*item, AName, ADBConnectionInfoName, ADatasetType, ADatasetText, AReportFieldName);
    return item;
}

TwzReportRepository *TwzReportRepositoryList::Insert(int Index, const QString &AName,
                                                     const QString &ADBConnectionInfoName,
                                                     TwzDatasetType ADatasetType, const QString &ADatasetText,
                                                     const QString &AReportFieldName)
{
    // A negative index means the front. An index at or past the end goes to Add, which also
    // replaces an equal name and applies the maximum; with 3 items, index 3 takes that route.
    Index = std::max(Index, -1);
    if (Index >= Count())
        return Add(AName, ADBConnectionInfoName, ADatasetType, ADatasetText, AReportFieldName);
    TwzReportRepository *item = Insert(std::max(Index, 0));
    Fill(*item, AName, ADBConnectionInfoName, ADatasetType, ADatasetText, AReportFieldName);
    return item;
}

void TwzReportRepositoryList::SwapItems(int Index1, int Index2)
{
    // In an empty list both indexes become -1, and the test below returns.
    Index1 = std::clamp(Index1, -1, Count() - 1);
    Index2 = std::clamp(Index2, -1, Count() - 1);
    if (Index1 == Index2 || Index1 < 0 || Index2 < 0)
        return;
    // During the exchange both items briefly carry the same name. With the rule on, Assign would
    // give one of them a generated name.
    const bool unique = FUniqueNames;
    FUniqueNames = false;
    // The temporary item is in no list, so its name is not checked against others. Since Assign
    // copies settings only, both items give up their open datasets in the swap.
    TwzReportRepository saved;
    saved.Assign(GetItem(Index1));
    saved.SetName(GetItem(Index1)->Name());
    GetItem(Index1)->Assign(GetItem(Index2));
    GetItem(Index2)->Assign(&saved);
    FUniqueNames = unique;
}

// Moves an item by inserting a copy and deleting the original. From 1 to 3, the copy goes in at 4
// and deleting 1 brings it to 3. From 3 to 1, the copy goes in at 1, which pushes the original to
// 4, where it is deleted. The result is a new object, so pointers to the old item end here.
void TwzReportRepositoryList::MoveItem(int FromIndex, int ToIndex)
{
    FromIndex = std::clamp(FromIndex, -1, Count() - 1);
    ToIndex = std::clamp(ToIndex, -1, Count() - 1);
    if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0)
        return;
    const bool keep = KeepMaxCount;
    // The list holds one item too many until the original is deleted, so trimming is switched off
    // in the meantime.
    KeepMaxCount = false;
    try {
        const QString name = GetItem(FromIndex)->Name();
        TwzReportRepository *copy = Insert(FromIndex < ToIndex ? ToIndex + 1 : ToIndex);
        copy->Assign(GetItem(FromIndex < ToIndex ? FromIndex : FromIndex + 1));
        Delete(FromIndex < ToIndex ? FromIndex : FromIndex + 1);
        // While the original was still in the list, the copy may have been given a generated name.
        // The real one is free again once the original is deleted.
        copy->SetName(name);
    } catch (...) {
        KeepMaxCount = keep;
        throw;
    }
    KeepMaxCount = keep;
}

// Selects an item, with -1 for none. The item being left closes its dataset and frees the
// connection it opened itself; a shared connection stays open.
void TwzReportRepositoryList::SetItemIndex(int Value)
{
    Value = std::clamp(Value, -1, Count() - 1);
    if (Value == FItemIndex)
        return;
    if (FItemIndex >= 0 && FItemIndex < Count()) {
        GetItem(FItemIndex)->CheckCloseDataset();
        GetItem(FItemIndex)->CheckFreeDbObj();
    }
    FItemIndex = Value;
}

void TwzReportRepositoryList::SetMaxCount(int Value)
{
    // Values outside 4 to 254 are pulled to the nearest limit, so 300 becomes 254.
    Value = std::clamp(Value, 4, 254);
    if (Value == FMaxCount)
        return;
    FMaxCount = Value;
    // Lowering the maximum removes items from the end, whatever KeepMaxCount says, whereas adding
    // trims from the front.
    while (Count() > FMaxCount)
        Delete(Count() - 1);
    // The selection may have pointed to a removed item; it moves to the last one left.
    if (FItemIndex > Count() - 1)
        FItemIndex = Count() - 1;
}

void TwzReportRepositoryList::GetNames(TStrings &List, bool Descending) const
{
    List.Clear();
    for (int n = 0; n < Count(); ++n) {
        const int i = Descending ? Count() - 1 - n : n;
        // The list position is stored as the entry's object value, so a caller can get back to the
        // item in either order. Three items listed descending carry 2, 1 and 0.
        List.AddObject(GetItem(i)->Name(), reinterpret_cast<void *>(quintptr(i)));
    }
}

QString TwzReportRepositoryList::GetUniqueDescr(const QString &BaseName) const
{
    const QString base = BaseName.isEmpty() ? QStringLiteral("Repository") : BaseName;
    if (!NameExists(base))
        return base;
    // The number is padded to three digits: Repository is followed by Repository_001, then
    // Repository_002. From 1000 on it simply grows longer.
    for (int n = 1;; ++n) {
        const QString candidate = base + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!NameExists(candidate))
            return candidate;
    }
}

int TwzReportRepositoryList::IndexOfName(const QString &Name) const
{
    // The search runs from the end, so with equal names, possible when the name rule is off, the
    // latest item is found.
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetItem(i)->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TwzReportRepositoryList::IndexOfDbName(const QString &DBConnectionInfoName) const
{
    // Several repositories can use one connection; the one nearest the end is returned.
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetItem(i)->DBConnectionInfoName().compare(DBConnectionInfoName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Finds the repository for a folder in two steps: from the path to a saved folder connection, then
// from its name to a repository. Case and trailing separators in the path are ignored. A
// connection that no repository uses is passed over, since another entry for the same folder may
// be in use.
int TwzReportRepositoryList::IndexOfDirectory(const QString &DirName) const
{
    if (!FConnectionInfoList)
        return -1;
    const QString folder = withoutTrailingSeparator(DirName);
    for (int c = 0; c < FConnectionInfoList->Count(); ++c) {
        const TDBConnectionInfo *info = FConnectionInfoList->GetItem(c);
        if (info->DBInterface() != grwFileSystem
            || withoutTrailingSeparator(info->DBName()).compare(folder, Qt::CaseInsensitive) != 0)
            continue;
        const int index = IndexOfDbName(info->Name());
        if (index >= 0)
            return index;
    }
    return -1;
}

// Returns the index of a repository for the folder, adding one when there is none or when
// ForceCreating is set. A saved connection for the folder is reused if found, otherwise one is
// created. Without a connection list a new repository cannot be made, and the result is -1.
int TwzReportRepositoryList::AddDirectory(const QString &ADirName, const QString &AName,
                                          const QString &ADbConnectionInfoName, bool ForceCreating)
{
    if (!ForceCreating) {
        const int existing = IndexOfDirectory(ADirName);
        if (existing >= 0)
            return existing;
    }
    if (!FConnectionInfoList)
        return -1;
    const TDBConnectionInfo *found = nullptr;
    for (int c = 0; c < FConnectionInfoList->Count() && !found; ++c) {
        const TDBConnectionInfo *info = FConnectionInfoList->GetItem(c);
        if (info->DBInterface() == grwFileSystem && info->DBName().compare(ADirName, Qt::CaseInsensitive) == 0)
            found = info;
    }
    // The name has to be unique before Add is called, because Add would delete an existing
    // repository of the same name.
    const QString name = GetUniqueDescr(AName);
    if (!found) {
        TConnectionAttrs attrs;
        attrs.Initialize(grwFileSystem, ddUnknown, dntFolder);
        attrs.SetParamValue(cprDatabase, ADirName);
        // Without a name of its own the folder's entry is called as its
        // repository is, not by a made-up "Db" number.
        QString infoName = ADbConnectionInfoName;
        if (infoName.isEmpty() && FConnectionInfoList->IndexOfName(name) < 0)
            infoName = name;
        else
            infoName = FConnectionInfoList->GetUniqueDescr(ddUnknown, infoName.isEmpty() ? name : infoName);
        attrs.SetParamValue(cprName, infoName);
        found = FConnectionInfoList->Add(attrs);
    }
    // A folder store needs neither a statement nor a report field, so both stay empty.
    Add(name, found->Name(), rdstQuery, QString(), QString());
    // Add places the item at the end, which gives its index.
    return Count() - 1;
}

void TwzReportRepositoryList::SaveToStream(QIODevice &Stream)
{
    registerStreamClasses();
    TReportRepositoryListWrapper wrapper;
    // The wrapper holds a copy of the list, so this list keeps its items and its place with its
    // owner.
    wrapper.ReportRepositoryList()->Assign(this);
    WriteComponent(Stream, &wrapper);
}

// Reads the stream into a temporary wrapper and then copies the items over. If reading raises,
// this list is still as it was, because it is cleared afterwards. Its own name rule, maximum and
// trimming flag are kept in preference to those in the stream.
void TwzReportRepositoryList::LoadFromStream(QIODevice &Stream)
{
    registerStreamClasses();
    TReportRepositoryListWrapper wrapper;
    // Names come in as they were saved, whatever the order.
    wrapper.ReportRepositoryList()->SetUniqueNames(false);
    ReadComponent(Stream, &wrapper);
    const bool unique = FUniqueNames;
    const int maxCount = FMaxCount;
    const bool keep = KeepMaxCount;
    SetToDefaults();
    // Both rules are off while the items are copied, so names stay as saved and none is dropped
    // for exceeding the maximum.
    FUniqueNames = false;
    KeepMaxCount = false;
    for (int i = 0; i < wrapper.ReportRepositoryList()->Count(); ++i) {
        const TwzReportRepository *from = wrapper.ReportRepositoryList()->GetItem(i);
        TwzReportRepository *item = Add();
        item->Assign(from);
    }
    FUniqueNames = unique;
    FMaxCount = maxCount;
    KeepMaxCount = keep;
}

void TwzReportRepositoryList::SaveToFile(const QString &FileName)
{
    writeFileAtomically(FileName, [&](QIODevice &d) { SaveToStream(d); });
}

void TwzReportRepositoryList::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    LoadFromStream(file);
}

// Gives the list, which is a collection, a component to be streamed in. The wrapper owns its list
// and frees it with itself.
TReportRepositoryListWrapper::TReportRepositoryListWrapper(TComponent *owner)
    : TComponent(owner)
    , FList(std::make_unique<TwzReportRepositoryList>())
{
}

TReportRepositoryListWrapper::~TReportRepositoryListWrapper() = default;

} // namespace tabulix
