#pragma once

// The data source of a report: a database query or table, a listing of
// files and folders, the lines of a text file, or lines a host hands in.
// It opens, filters, sorts, walks and reads the records for page formatting,
// the report functions and the data-bound objects. The non-database sources
// are held in memory and walked on the report's current record number.

#include "platform/classes/Component.h"
#include "platform/data/FieldType.h"
#include "wzcommon/dataaccess/WZTblUtilsADO.h"
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzTypes.h"
#include "wzreport/engine/wzReportHelpers.h"
#include "wzreport/engine/wzReportParams.h"

#include <QString>

#include <functional>

#include <memory>

namespace tabulix {

class TWZReport;
class TDataSet;
class TField;
enum TwzPropertyCommandKind : int;
class TStringList;
class TStrings;

class TwzReportDataOptions : public TComponent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TwzReportDataSourceType DataSourceType READ DataSourceType WRITE SetDataSourceType)
    Q_PROPERTY(tabulix::TConnectionAttrs *ConnectionAttrs READ ConnectionAttrs)
    Q_PROPERTY(tabulix::TwzParamList *ParamList READ ParamList)
    Q_PROPERTY(tabulix::TwzDatasetType DatasetType READ DatasetType WRITE SetDatasetType)
    Q_PROPERTY(QString DatasetText READ DatasetText WRITE SetDatasetText)
    Q_PROPERTY(QString SortOrder READ SortOrder WRITE SetSortOrder)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString StartCommand READ StartCommand WRITE SetStartCommand)
    Q_PROPERTY(QString FinalCommand READ FinalCommand WRITE SetFinalCommand)
public:
    explicit TwzReportDataOptions(TWZReport *report = nullptr);
    ~TwzReportDataOptions() override;

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    // Leaves DatasetText as it is; forgets the dataset without freeing it.
    void SetToDefaults();

    TWZReport *OwnReport() const { return FOwnReport; }

    TwzReportDataSourceType DataSourceType() const { return FDataSourceType; }
    TConnectionAttrs *ConnectionAttrs() const { return FConnectionAttrs.get(); }
    TwzParamList *ParamList() const { return FParamList.get(); }
    TwzDatasetType DatasetType() const { return FDatasetType; }
    QString DatasetText() const { return FDatasetText; }
    QString SortOrder() const { return FSortOrder; }
    QString Filter() const { return FFilter; }
    QString StartCommand() const { return FStartCommand; }
    QString FinalCommand() const { return FFinalCommand; }

    void SetDataSourceType(TwzReportDataSourceType value);
    void SetDatasetType(TwzDatasetType value);
    // Stored directly, the parameters follow the text (UpdateParams).
    void SetDatasetText(const QString &value);
    void SetSortOrder(const QString &value);
    void SetFilter(const QString &value);
    void SetStartCommand(const QString &value);
    void SetFinalCommand(const QString &value);
    // Not undoable. New attributes make the source a database, or a file
    // system when they name that engine.
    void SetConnectionAttrs(const TConnectionAttrs *value);
    void SetParamList(const TwzParamList *value);

    TDBConnectionInfoList *DBConnectionInfoList() const { return FDBConnectionInfoList; }
    void SetDBConnectionInfoList(TDBConnectionInfoList *value) { FDBConnectionInfoList = value; }
    TDataSet *Dataset() const { return FDataset; }
    // A dataset given from outside belongs to the host.
    void SetDataset(TDataSet *value);
    bool DestroyDbObj() const { return FDestroyDbObj; }
    void SetDestroyDbObj(bool value) { FDestroyDbObj = value; }
    QObject *DBObj() const { return FDBObj; }
    // The lines of a text-file or list source; created on demand.
    TStringList *DataList();
    bool HasDataList() const { return FDataList != nullptr; }
    TStringMatrix &FileFolderList() { return FFileFolderList; }

    // Hands the arguments with this component's connection attributes to the
    // connection dispatcher; the connection it opens becomes this one's.
    bool Connect(QObject *Obj, QObject *&DBObj, bool CheckOnly,
                 const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                 const TOnGetADODriverEvent &OnGetADODriverEvent,
                 const TOnGetADOConnectionStringEvent &OnGetADOConnectionStringEvent, TDBConnectionInfoList *DBList,
                 TStrings *BDETempAliasList, bool MoveDBToTopInList, bool NeedCreate, bool NeedRelog,
                 QString &DBUserName, QString &DBPassword, int &DBInfoListIndex, QString &DBName,
                 QString &ErrorMsg);
    // Opens the set dataset, or a dataset of its own for DatasetText on a
    // connection of its own. False with the reason in ErrorMsg.
    bool OpenDataset(QString &ErrorMsg);
    bool DatabaseSQLBased() const;

    // Brings ParamList in line with the parameters of the SQL text.
    void UpdateParams();

    void ActivateDataset();
    void DeactivateDataset();
    bool IsDatasetActive() const;
    void ApplyFilter();
    void ApplySortOrder();
    QString CheckFilter(const QString &AFilter) const { return AFilter.trimmed(); }

    // Page formatting reads its own query's records once, from the first to
    // the last, stepping back at most `lookBack` records: the query runs
    // again forward-only, so that the records passed are let go instead of
    // kept. False, and nothing changed, for a dataset a host handed in, one
    // sorted on the client or one that is not open. EndForwardReading opens
    // the query again as it was before.
    bool BeginForwardReading(int lookBack);
    void EndForwardReading();

    void DatasetFirst();
    void DatasetNext();
    void DatasetPrev();
    void DatasetLast();
    bool IsDatasetEmpty() const;
    bool IsDatasetEof() const;

    void GetDatasetFieldList(TStrings &List) const;
    TFieldType DatasetFieldDataType(const QString &FieldName) const;
    int DatasetFieldSize(const QString &FieldName) const;
    // Whether the field reads a key or server-numbered column of its table.
    bool DatasetFieldInKey(const QString &FieldName) const;
    bool DatasetFieldUnknown(const QString &FieldName) const;

    bool DatasetFieldIsNull(const QString &FieldName) const;
    QString DatasetFieldStringVal(const QString &FieldName) const;
    QString DatasetFieldHexStringVal(const QString &FieldName) const;
    bool DatasetFieldBooleanVal(const QString &FieldName) const;
    double DatasetFieldFloatVal(const QString &FieldName) const;
    // Null state, text and data type of one field at once.
    void DatasetFieldValues(const QString &FieldName, bool &IsNull, QString &StringVal,
                            TFieldType &DataType) const;

    // "(None)" without connection attributes, else "(<source kind>)".
    QString Description() const;

private:
    template <class T>
    void Change(TwzPropertyCommandKind kind, const char *name, const T &current, const T &value,
                const std::function<void()> &store);
    void ReleaseDBObj();
    void FreeOwnedDataset();
    int RecNo() const;
    void SetRecNo(int value);
    int RecordCount() const;
    [[noreturn]] void Fail(const QString &message) const;
    void CheckNamesAField(const QString &text, const QString &message) const;
    void ActivateFileSystem();
    void ActivateLines();
    void SortFileSystem();
    void SortLines();
    void SortDatabase();
    TField *DatabaseField(const QString &FieldName) const;
    const TStringArray *CurrentRow() const;

    TWZReport *FOwnReport;
    TwzReportDataSourceType FDataSourceType = rdstDB;
    std::unique_ptr<TConnectionAttrs> FConnectionAttrs;
    std::unique_ptr<TwzParamList> FParamList;
    TwzDatasetType FDatasetType = rdstQuery;
    QString FDatasetText;
    QString FSortOrder;
    QString FFilter;
    QString FStartCommand;
    QString FFinalCommand;
    TDBConnectionInfoList *FDBConnectionInfoList = nullptr;
    TDataSet *FDataset = nullptr;
    bool FOwnsDataset = false;
    // The dataset was made forward-only by BeginForwardReading.
    bool FReadingForward = false;
    bool FDestroyDbObj = false;
    QObject *FDBObj = nullptr;
    std::unique_ptr<TStringList> FDataList;
    // Whether the lines of this activation were filtered and sorted.
    bool FLinesLoaded = false;
    TStringMatrix FFileFolderList;
    // The record number without a report.
    int FRecNo = 0;
};

} // namespace tabulix
