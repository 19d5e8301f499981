#pragma once

// Report repositories: a folder of template (".dtt") and prepared-report
// (".stt") files, or a table of a database, reached through a saved
// connection, with one report stream per record found by up to five key
// fields. The list of registered repositories is kept in the workspace.

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "wzcommon/foundation/wzTypes.h"
#include "wzreport/engine/wzReportParams.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace tabulix {

class TDataSet;
class TDBConnectionInfo;
class TDBConnectionInfoList;
class TFieldDefs;
class TStrings;
class TWZReport;
class TwzReportDataOptions;
class TwzReportReportOptions;
class TwzReportRepositoryList;

struct TwzReportDescr {
    // Folder repositories: the file's full path.
    QString FileName;
    bool IsStatic = false;
    // "???" when the report cannot be read.
    QString Description;
    QString Author;
    QString Modifier;
    // Database repositories: the record's key values, ";"-separated, quoted
    // where a value needs it.
    QString KeyFieldValues;
};
using TwzReportDescrs = QList<TwzReportDescr>;

// A description to hang on a list entry.
class TwzReportDescrObj : public QObject {
    Q_OBJECT
public:
    TwzReportDescr ReportDescr;
    static TwzReportDescrObj *ReportDescrToObj(const TwzReportDescr &Descr);
};

// Key values joined by ";", a value in double quotes (inner quotes doubled)
// when it holds a ";", a quote or blanks at its ends; and split again.
QString JoinKeyFieldValues(const QStringList &Values);
QStringList SplitKeyFieldValues(const QString &Text);

class TwzReportRepository : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(tabulix::TwzParamList *QueryParamList READ QueryParamList)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString DBConnectionInfoName READ DBConnectionInfoName WRITE SetDBConnectionInfoName)
    Q_PROPERTY(tabulix::TwzDatasetType DatasetType READ DatasetType WRITE SetDatasetType)
    Q_PROPERTY(QString DatasetText READ DatasetText WRITE SetDatasetText)
    Q_PROPERTY(QString ReportFieldName READ ReportFieldName WRITE SetReportFieldName)
    Q_PROPERTY(QString KeyFieldNames READ KeyFieldNames WRITE SetKeyFieldNames)
    Q_PROPERTY(QString DirectoryName READ DirectoryName STORED false)
    Q_PROPERTY(bool IsEmpty READ IsEmpty STORED false)
    Q_PROPERTY(int ReportCount READ ReportCount STORED false)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TwzReportRepository(TCollection *collection = nullptr);
    ~TwzReportRepository() override;

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults();

    TwzParamList *QueryParamList() const { return FQueryParamList.get(); }
    QString Name() const { return FName; }
    // "WZR-11001" when a list that demands unique names has it already.
    void SetName(const QString &Value);
    QString DBConnectionInfoName() const { return FDBConnectionInfoName; }
    void SetDBConnectionInfoName(const QString &Value) { FDBConnectionInfoName = Value; }
    TwzDatasetType DatasetType() const { return FDatasetType; }
    void SetDatasetType(TwzDatasetType Value) { FDatasetType = Value; }
    QString DatasetText() const { return FDatasetText; }
    void SetDatasetText(const QString &Value) { FDatasetText = Value; }
    QString ReportFieldName() const { return FReportFieldName; }
    void SetReportFieldName(const QString &Value) { FReportFieldName = Value; }
    QString KeyFieldNames() const { return FKeyFieldNames; }
    void SetKeyFieldNames(const QString &Value) { FKeyFieldNames = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

    TwzReportRepositoryList *List() const;
    // The engine of the saved connection; grwUnknown without one.
    TDbEngine DbInterface() const;
    // A folder repository's folder; empty for database repositories.
    QString DirectoryName() const;
    bool IsFolder() const { return DbInterface() == grwFileSystem; }
    bool IsEmpty() const { return FReportCount == 0; }
    int ReportCount() const { return FReportCount; }
    TDataSet *Dataset() const { return FDataset; }

    void CheckCloseDataset();
    void CheckFreeDbObj();
    void GetKeyFieldNamesList(TStrings &List) const;
    // Opens the database repository's dataset; False with the reason.
    bool OpenDataset(bool Reopen, QString &ErrorMsg);
    // Makes the record of these key values current; False when none.
    bool LocateReport(const QString &KeyFieldValues);

    TwzReportDescrs GetReportList(bool Rescan);
    bool AddReport(const TStrings *AFieldValues, const QString &SrcFileName, const QString &DestFileName,
                   TWZReport *AReport, QString &ErrorMsg);
    bool DeleteReport(const TwzReportDescr &Descr);
    // The stored report, or null when it is not there.
    std::unique_ptr<QIODevice> GetReportStream(const TwzReportDescr &Descr);
    bool LoadReport(const TwzReportDescr &Descr, TWZReport &Report);
    bool SaveReport(const TwzReportDescr &Descr, const QString &FileName, TWZReport &Report);
    void GetReportOptions(const TwzReportDescr &Descr, TwzReportReportOptions *ReportOptions,
                          TwzReportDataOptions *DataOptions);
    // Null for a folder repository or a dataset not opened yet.
    const TFieldDefs *GetDatasetFieldDefs() const;

private:
    TDBConnectionInfo *ConnectionInfo() const;
    // Opens the dataset, raising its error.
    TDataSet &OpenedDataset();
    // The key field names, at most five.
    QStringList KeyFields() const;
    QString RecordKeyValues() const;
    void CheckWritable() const;

    std::unique_ptr<TwzParamList> FQueryParamList;
    QString FName;
    QString FDBConnectionInfoName;
    TwzDatasetType FDatasetType = rdstQuery;
    QString FDatasetText;
    QString FReportFieldName;
    QString FKeyFieldNames;
    bool FReadOnly = false;
    int FReportCount = 0;
    TDataSet *FDataset = nullptr;
    bool FOwnsDataset = false;
    QObject *FDBObj = nullptr;
    bool FOwnsDBObj = false;
};

class TwzReportRepositoryList : public TCollection {
    Q_OBJECT
public:
    explicit TwzReportRepositoryList(
        TCollectionItemClass itemClass = CollectionItemClass<TwzReportRepository>(), TPersistent *owner = nullptr);

    void SetToDefaults();
    void Assign(const TPersistent *source) override;

    TwzReportRepository *GetItem(int index) const { return static_cast<TwzReportRepository *>(Items(index)); }
    TwzReportRepository *Add() { return static_cast<TwzReportRepository *>(TCollection::Add()); }
    TwzReportRepository *Insert(int index) { return static_cast<TwzReportRepository *>(TCollection::Insert(index)); }
    // Replaces a repository of that name; drops the oldest beyond MaxCount.
    TwzReportRepository *Add(const QString &AName, const QString &ADBConnectionInfoName, TwzDatasetType ADatasetType,
                             const QString &ADatasetText, const QString &AReportFieldName);
    TwzReportRepository *Insert(int Index, const QString &AName, const QString &ADBConnectionInfoName,
                                TwzDatasetType ADatasetType, const QString &ADatasetText,
                                const QString &AReportFieldName);
    void SwapItems(int Index1, int Index2);
    void MoveItem(int FromIndex, int ToIndex);

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int Value);
    bool UniqueNames() const { return FUniqueNames; }
    void SetUniqueNames(bool Value) { FUniqueNames = Value; }
    TDBConnectionInfoList *ConnectionInfoList() const { return FConnectionInfoList; }
    void SetConnectionInfoList(TDBConnectionInfoList *Value) { FConnectionInfoList = Value; }
    bool KeepMaxCount = true;

    void GetNames(TStrings &List, bool Descending) const;
    QString GetUniqueDescr(const QString &BaseName) const;
    bool NameExists(const QString &Name) const { return IndexOfName(Name) >= 0; }
    int IndexOfName(const QString &Name) const;
    int IndexOfDbName(const QString &DBConnectionInfoName) const;
    int IndexOfDirectory(const QString &DirName) const;
    int AddDirectory(const QString &ADirName, const QString &AName, const QString &ADbConnectionInfoName,
                     bool ForceCreating);

    void LoadFromStream(QIODevice &Stream);
    void SaveToStream(QIODevice &Stream);
    void LoadFromFile(const QString &FileName);
    void SaveToFile(const QString &FileName);

private:
    void DropBeyondMaximum();
    void Fill(TwzReportRepository &Item, const QString &AName, const QString &ADBConnectionInfoName,
              TwzDatasetType ADatasetType, const QString &ADatasetText, const QString &AReportFieldName);

    int FItemIndex = -1;
    int FMaxCount = 60;
    bool FUniqueNames = true;
    TDBConnectionInfoList *FConnectionInfoList = nullptr;
};

// Carries the list through component streaming.
class TReportRepositoryListWrapper : public TComponent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TwzReportRepositoryList *ReportRepositoryList READ ReportRepositoryList)
public:
    explicit TReportRepositoryListWrapper(TComponent *owner = nullptr);
    ~TReportRepositoryListWrapper() override;
    TwzReportRepositoryList *ReportRepositoryList() const { return FList.get(); }

private:
    std::unique_ptr<TwzReportRepositoryList> FList;
};

} // namespace tabulix
