#pragma once

// The connection model: a connection described as typed attributes
// (TConnectionAttrs), the SQL history lists of a connection (TSQLLists), and
// the user's saved connections (TDBConnectionInfoList) that the workspace
// keeps. Stored passwords are held only in their protected form (wzCrypt).

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/DateTime.h"
#include "wzcommon/dataaccess/wzConnectionOrigin.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QFlags>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace tabulix {

class TEncoding;
class TStringList;
class TStrings;
class TConnectionAttrs;
class TwzDBInfo;
class TwzDBInfoList;

// --- list helpers shared by the connection lists -------------------------------
// Both clamp the indexes to the list and do nothing for -1 or equal
// indexes. Contents are copied (Assign), so the item objects stay in place.
void SwapCollectionItems(TCollection &collection, int index1, int index2);
void MoveCollectionItem(TCollection &collection, int index1, int index2);
// Opens a file for reading around `io`; writing goes through
// writeFileAtomically (platform/rtl/AtomicFile.h).
void ReadFromFile(const QString &fileName, const std::function<void(QIODevice &)> &io);

// --- connection attributes --------------------------------------------------

using TOnTranslateConnectionAttrNameEvent = std::function<void(TConnectionParameter Param, QString &AName)>;

class TConnectionAttr : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(tabulix::TConnectionParameter Parameter READ Parameter WRITE SetParameter)
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
public:
    explicit TConnectionAttr(TCollection *collection = nullptr);

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;

    TConnectionParameter Parameter() const { return m_parameter; }
    void SetParameter(TConnectionParameter value);
    QString ParameterClientName() const { return m_parameterClientName; }
    void SetParameterClientName(const QString &value) { m_parameterClientName = value; }
    bool Required() const { return m_required; }
    void SetRequired(bool value) { m_required = value; }
    bool Hidden() const { return m_hidden; }
    void SetHidden(bool value) { m_hidden = value; }
    // The value in clear; a password that cannot be unprotected reads empty.
    QString Value() const;
    void SetValue(const QString &value);
    // The value as held: the protected form for the password.
    QString StoredValue() const { return m_value; }
    QString DefaultValue() const { return m_defaultValue; }
    void SetDefaultValue(const QString &value) { m_defaultValue = value; }
    QString PossibleValues() const { return m_possibleValues; }
    void SetPossibleValues(const QString &value) { m_possibleValues = value; }
    bool IsCustom() const { return m_isCustom; }
    void SetIsCustom(bool value) { m_isCustom = value; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    QString ValueTemplate() const { return m_valueTemplate; }
    void SetValueTemplate(const QString &value) { m_valueTemplate = value; }

    // Key name, "=" and the value in clear. Assigning splits at the first "=".
    QString AsString() const;
    void SetAsString(const QString &value);
    // One line of elements; the password's value is left out and every text
    // is escaped.
    QString AsXML() const;
    void SetAsXML(const QString &) {}

    void GetPossibleValues(TStringList &list) const;

    TConnectionAttrs *Attrs() const;

private:
    friend class TConnectionAttrs;
    TConnectionParameter m_parameter = cprUnknown;
    QString m_parameterClientName;
    bool m_required = false;
    bool m_hidden = false;
    QString m_value;
    QString m_defaultValue;
    QString m_possibleValues;
    bool m_isCustom = false;
    bool m_readOnly = false;
    QString m_valueTemplate;
};

struct TConnectionAttrDiff {
    TConnectionParameter Parameter = cprUnknown;
    QString Value1;
    QString Value2;
};
using TConnectionAttrDiffs = QList<TConnectionAttrDiff>;

// Where the client libraries of the database products are found on this
// machine. The client-location unit fills it; without it no library is
// proposed and the template's library values stay empty.
struct TClientLibraryLookup {
    std::function<QStringList()> oracleHomes;
    std::function<QString(TDBDrv)> defaultVendorLibPath;
    std::function<QString(TDBDrv)> defaultVendorLibName;
};
// Installs `lookup` and returns the previous one.
TClientLibraryLookup SetClientLibraryLookup(TClientLibraryLookup lookup);

// How far a password read from a file is trusted.
enum TSavedPasswordState {
    spsUsable, // typed or set here, or sealed for this very connection
    spsOnHold, // sealed in the older form, which names no server: a document's
               // is sent only where a registered database of the user's own
               // names the same place (HeldPassword)
    spsRefused // sealed for another server, port, database or user: dropped
};

// What a list of connection attributes shows: display names instead of key
// names, and which attributes it keeps that it would otherwise leave out.
enum TAttrListOption {
    aloClientNames = 0x1,
    aloIncludeBlank = 0x2,
    aloIncludePassword = 0x4,
    aloIncludeDriverID = 0x8,
    aloIncludeReadOnly = 0x10,
    aloIncludeApp = 0x20,
    aloIncludeTechnical = 0x40 // the script separator
};
Q_DECLARE_FLAGS(TAttrListOptions, TAttrListOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAttrListOptions)

class TConnectionAttrs : public TCollection {
    Q_OBJECT
public:
    explicit TConnectionAttrs(TCollectionItemClass itemClass = CollectionItemClass<TConnectionAttr>(),
                              TPersistent *owner = nullptr);

    void Assign(const TPersistent *source) override;
    void Assign(const TStrings &source);
    void MergeFrom(const TConnectionAttrs &source);

    TConnectionAttr *GetItem(int index) const { return static_cast<TConnectionAttr *>(Items(index)); }
    TConnectionAttr *Add() { return static_cast<TConnectionAttr *>(TCollection::Add()); }
    TConnectionAttr *Add(TConnectionParameter AParameter, const QString &AParameterClientName, bool ARequired,
                         bool AHidden, const QString &AValue, const QString &ADefaultValue,
                         const QString &APossibleValues, bool AIsCustom, bool AReadOnly,
                         const QString &AValueTemplate = QString());

    int IndexOfParameterName(const QString &parameterName) const;
    TConnectionAttr *AttrByName(const QString &parameterName) const;
    TConnectionAttr *AttrByClientName(const QString &parameterClientName) const;
    TConnectionAttr *AttrByParam(TConnectionParameter parameter) const;
    void DeleteParam(TConnectionParameter parameter);
    QString GetParamValue(TConnectionParameter parameter) const;
    void SetParamValue(TConnectionParameter parameter, const QString &value);
    // The value of the parameter's key in an AsString text.
    static QString GetParamValueFromList(TConnectionParameter param, const QString &paramsAsString);

    // One "name, separator, value" line per attribute, each ended by CR LF.
    QString GetAsList(const QString &nameValueSeparator, TAttrListOptions options = {}) const;
    QString GetAsList(const QString &nameValueSeparator, bool clientNames, bool includeBlank, bool includePassword,
                      bool includeDriverID, bool includeReadOnly, bool includeApp, bool includeTechnical) const;
    // The same lines with "=", appended to the list.
    void GetProperties(TStringList &list, TAttrListOptions options = {}) const;
    void GetProperties(TStringList &list, bool clientNames, bool includeBlank, bool includePassword,
                       bool includeDriverID, bool includeReadOnly, bool includeApp, bool includeTechnical) const;
    void ExportToList(TStringList &list, bool visibleOnly) const;
    void FillValuesFromList(const TStringList &list, bool all, bool forceCreate);
    void GetDifferences(const TConnectionAttrs &other, bool includeName, bool includePassword, bool includeDriverID,
                        bool includeReadOnly, bool includeApp, TConnectionAttrDiffs &diffs) const;
    TConnectionAttrsCheckResultInd Check() const;
    void Initialize(TDbEngine ADbEngine, TDBDrv ADrv, TDbKind ADnt);
    void TranslateConnectionAttrNames();

    void PreparePasswordForSerializing();
    void UnPreparePasswordForSerializing();
    void PreparePasswordAfterDeSerializing();

    // The XML text form; never holds the password.
    void SaveToStream(QIODevice &stream, const TEncoding *encoding = nullptr) const;
    void SaveToFile(const QString &fileName, const TEncoding *encoding = nullptr) const;
    // The XML form has no reader: the text is read and the set stays as it is.
    void LoadFromStream(QIODevice &stream, const TEncoding *encoding = nullptr);
    void LoadFromFile(const QString &fileName, const TEncoding *encoding = nullptr);

    bool Modified() const { return m_modified; }
    void SetModified(bool value) { m_modified = value; }
    TOnTranslateConnectionAttrNameEvent OnTranslateConnectionAttrName;

    // Where the description comes from; copied with it, so a registered
    // database taken from a document is checked as a document's wherever a
    // copy of it is opened.
    TConnectionOrigin Origin() const { return m_origin; }
    void SetOrigin(TConnectionOrigin value) { m_origin = value; }

    // The state of the password as read from a file; Password() is empty
    // unless it is usable.
    TSavedPasswordState PasswordState() const { return m_passwordState; }
    // The clear text of a password on hold, for an opening that found the
    // user's own registration of the same place; empty otherwise.
    QString HeldPassword() const;
    // A password on hold becomes usable: the file it came from is the
    // user's own and names its server itself (the user's workspace).
    void ReleasePasswordHold();
    // The password of `other` as it stands there, state and all.
    void TakePasswordFrom(const TConnectionAttrs &other);

    // One line per attribute ended by CR; the password is left out, so the
    // text can be kept or shown without giving it away.
    QString AsString() const;
    void SetAsString(const QString &value);
    QString AsXML() const;
    void SetAsXML(const QString &) {}

    QString Name() const { return GetParamValue(cprName); }
    QString DBName() const { return GetParamValue(cprDatabase); }
    QString User_Name() const { return GetParamValue(cprUserName); }
    QString Password() const { return GetParamValue(cprPassword); }
    // As stored: without its password keys.
    QString ConnectionString() const { return GetParamValue(cprConnectionString); }
    // The stored connection string with the password applied, for the
    // opener only; never keep or show the result.
    QString ConnectionStringWithPassword() const;
    TDbEngine DBInterface() const;
    TDBDrv DBDriver() const;
    QString DBDriverString() const { return DBDrvToDisplayName(DBDriver()); }
    TDbKind DBKind() const;
    bool IsUnicodeBased() const;

private:
    friend class TConnectionAttr;
    bool m_modified = false;
    TConnectionOrigin m_origin = coUserInput;
    TSavedPasswordState m_passwordState = spsUsable;
    // The last sealed form of the password, kept while neither the password
    // nor what it was sealed with changes, so that saving again writes the
    // same text.
    struct TSealedPassword {
        QString Form;
        QString From; // the protected form in memory it was made from
        QByteArray Binding;
    } m_sealed;
};

// --- SQL history --------------------------------------------------------------

class TSQL : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(double StartDateTime READ StartDateTime WRITE SetStartDateTime)
    Q_PROPERTY(int ExecTime READ ExecTime WRITE SetExecTime)
    Q_PROPERTY(QString RowsAffected READ RowsAffected WRITE SetRowsAffected)
    Q_PROPERTY(QString RowsRetrieved READ RowsRetrieved WRITE SetRowsRetrieved)
public:
    explicit TSQL(TCollection *collection = nullptr);
    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;

    QString Text() const { return m_text; }
    void SetText(const QString &value) { m_text = value; }
    TDateTime StartDateTime() const { return m_startDateTime; }
    void SetStartDateTime(TDateTime value) { m_startDateTime = value; }
    int ExecTime() const { return m_execTime; }
    void SetExecTime(int value) { m_execTime = value; }
    QString RowsAffected() const { return m_rowsAffected; }
    void SetRowsAffected(const QString &value) { m_rowsAffected = value; }
    QString RowsRetrieved() const { return m_rowsRetrieved; }
    void SetRowsRetrieved(const QString &value) { m_rowsRetrieved = value; }
    QString Stat() const { return m_stat; }
    void SetStat(const QString &value) { m_stat = value; }
    TDateTime StartDate() const;
    TDateTime StartTime() const;

private:
    QString m_text;
    TDateTime m_startDateTime = 0;
    int m_execTime = 0;
    QString m_rowsAffected;
    QString m_rowsRetrieved;
    QString m_stat;
};

class TSQLList : public TCollection {
    Q_OBJECT
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(double FileDate READ FileDate WRITE SetFileDate)
public:
    explicit TSQLList(TCollectionItemClass itemClass = CollectionItemClass<TSQL>(), TPersistent *owner = nullptr);

    void Assign(const TPersistent *source) override;

    TSQL *GetItem(int index) const { return static_cast<TSQL *>(Items(index)); }
    TSQL *Add() { return static_cast<TSQL *>(TCollection::Add()); }
    // Appends `text` to the history: an equal text (trailing blanks ignored)
    // moves to the newest place, the list keeps at most `max` (8 .. 60) texts
    // before the empty editing slot it returns.
    TSQL *Add(const QString &text, int max);

    void SaveToStream(QIODevice &stream) const;
    void SaveToFile(const QString &fileName) const;
    void LoadFromStream(QIODevice &stream);
    void LoadFromFile(const QString &fileName);

    bool Loading() const { return m_loading; }
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int value) { m_itemIndex = value; }
    bool Modified() const { return m_modified; }
    void SetModified(bool value) { m_modified = value; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &value);
    TDateTime FileDate() const { return m_fileDate; }
    void SetFileDate(TDateTime value) { m_fileDate = value; }
    bool CheckFileDate() const { return m_checkFileDate; }
    int Tag() const { return m_tag; }
    void SetTag(int value) { m_tag = value; }

protected:
    void copyItemsFrom(const TCollection &source);
    int m_itemIndex = -1;
    bool m_modified = false;
    QString m_fileName;
    TDateTime m_fileDate = 0;
    bool m_checkFileDate = false;
    int m_tag = 0;

private:
    bool m_loading = false;
};

class TSQLListWrapper : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(tabulix::TSQLList *SQLList READ SQLList)
public:
    explicit TSQLListWrapper(TCollection *collection = nullptr);
    void Assign(const TPersistent *source) override;
    TSQLList *SQLList() const { return m_list; }

private:
    TSQLList *m_list;
};

class TSQLLists : public TCollection {
    Q_OBJECT
public:
    explicit TSQLLists(TCollectionItemClass itemClass = CollectionItemClass<TSQLListWrapper>(),
                       TPersistent *owner = nullptr);
    void Assign(const TPersistent *source) override;
    TSQLListWrapper *GetItem(int index) const { return static_cast<TSQLListWrapper *>(Items(index)); }
    TSQLListWrapper *Add() { return static_cast<TSQLListWrapper *>(TCollection::Add()); }
    TSQLListWrapper *Add(const TSQLList &list, int tag);
};

// Carries one history list through component streaming; refers to a list
// given to it or owns a fresh one.
class TwzListWrapper : public TComponent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TSQLList *SQLList READ SQLList)
public:
    explicit TwzListWrapper(TComponent *owner = nullptr);
    TSQLList *SQLList() const { return m_list; }
    void SetSQLList(TSQLList *list) { m_list = list; }

private:
    TSQLList *m_list;
};

// --- saved connections --------------------------------------------------------

class TDbConnectionObjects {
public:
    QObject *Connection() const { return m_connection; }
    void SetConnection(QObject *value) { m_connection = value; }
    QObject *Trans() const { return m_trans; }
    void SetTrans(QObject *value) { m_trans = value; }
    bool ConnectionLost = false;
    QString LastErrorMessage;
    int DBClientVersion = 0;
    int DBServerVersion = 0;

private:
    // Not owned; a component that goes away reads as null.
    QPointer<QObject> m_connection;
    QPointer<QObject> m_trans;
};

class TDBConnectionInfo : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(tabulix::TSQLLists *SQLLists READ SQLLists)
    Q_PROPERTY(tabulix::TConnectionAttrs *ConnectionAttrs READ ConnectionAttrs)
    Q_PROPERTY(double LastAccessed READ LastAccessed WRITE SetLastAccessed)
    Q_PROPERTY(double Created READ Created WRITE SetCreated)
    Q_PROPERTY(bool FromDocument READ FromDocument WRITE SetStoredFromDocument)
public:
    explicit TDBConnectionInfo(TCollection *collection = nullptr);
    ~TDBConnectionInfo() override;

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults();
    void AddChildConnection(TDbConnectionObjects *c) { m_childConnections.append(c); }

    QString TempPassword;
    bool TransactionSupport() const { return m_transactionSupport; }
    void SetTransactionSupport(bool value);
    bool UseDDLTransactions = false;

    TSQLLists *SQLLists() const { return m_sqlLists; }
    void SetSQLLists(const TSQLLists &value) { m_sqlLists->Assign(&value); }
    TConnectionAttrs *ConnectionAttrs() const { return m_connectionAttrs; }
    void SetConnectionAttrs(const TConnectionAttrs &value) { m_connectionAttrs->Assign(&value); }
    TDbConnectionObjects *ConnectionObjects() const { return m_connectionObjects.get(); }
    const QList<TDbConnectionObjects *> &ChildConnections() const { return m_childConnections; }
    TDateTime LastAccessed() const { return m_lastAccessed; }
    void SetLastAccessed(TDateTime value) { m_lastAccessed = value; }
    TDateTime Created() const { return m_created; }
    void SetCreated(TDateTime value) { m_created = value; }

    QString Name() const { return m_connectionAttrs->Name(); }
    void SetName(const QString &value);
    QString DBName() const { return m_connectionAttrs->DBName(); }
    QString User_Name() const { return m_connectionAttrs->User_Name(); }
    void SetUser_Name(const QString &value);
    QString Password() const { return m_connectionAttrs->Password(); }
    void SetPassword(const QString &value);
    QString ConnectionString() const { return m_connectionAttrs->ConnectionString(); }
    // The user name and password keys move into their own attributes; the
    // stored string keeps no password.
    void SetConnectionString(const QString &value);
    QString DBDriverString() const { return m_connectionAttrs->DBDriverString(); }
    TDBDrv DBDriver() const { return m_connectionAttrs->DBDriver(); }
    TDbKind DBKind() const { return m_connectionAttrs->DBKind(); }
    TDbEngine DBInterface() const { return m_connectionAttrs->DBInterface(); }
    bool Temporary() const;
    void SetTemporary(bool value);
    bool ReadOnly() const;
    // Registered from a template or a prepared report, or imported: opened
    // as a document's connection (TConnectionAttrs::Origin).
    bool FromDocument() const { return m_connectionAttrs->Origin() == coDocument; }
    // The stream's setter; OriginStored tells a workspace that carries the
    // mark from one written before it existed.
    void SetStoredFromDocument(bool value);
    bool OriginStored() const { return m_originStored; }

private:
    void assignFromLegacy(const TwzDBInfo &legacy);

    TSQLLists *m_sqlLists;
    TConnectionAttrs *m_connectionAttrs;
    std::unique_ptr<TDbConnectionObjects> m_connectionObjects;
    QList<TDbConnectionObjects *> m_childConnections;
    bool m_transactionSupport = false;
    TDateTime m_lastAccessed = 0;
    TDateTime m_created = 0;
    bool m_originStored = false;
};

class TDBConnectionInfoList : public TCollection {
    Q_OBJECT
    Q_PROPERTY(int Reserved1 READ Reserved1 WRITE SetReserved1)
    Q_PROPERTY(int Reserved2 READ Reserved2 WRITE SetReserved2)
    Q_PROPERTY(double Reserved3 READ Reserved3 WRITE SetReserved3)
    Q_PROPERTY(double Reserved4 READ Reserved4 WRITE SetReserved4)
    Q_PROPERTY(QString Reserved5 READ Reserved5 WRITE SetReserved5)
    Q_PROPERTY(QString Reserved6 READ Reserved6 WRITE SetReserved6)
public:
    explicit TDBConnectionInfoList(TCollectionItemClass itemClass = CollectionItemClass<TDBConnectionInfo>(),
                                   TPersistent *owner = nullptr);

    void SetToDefaults();
    void Assign(const TPersistent *source) override;
    TDBConnectionInfo *GetItem(int index) const { return static_cast<TDBConnectionInfo *>(Items(index)); }
    TDBConnectionInfo *Add() { return static_cast<TDBConnectionInfo *>(TCollection::Add()); }
    TDBConnectionInfo *Add(const QString &AName, const QString &AUser_Name, const QString &APassword,
                           const QString &AConnectionString, TDBDrv ADBDriver, TDbKind ADBKind, TDbEngine ADBInterface);
    TDBConnectionInfo *Add(const TConnectionAttrs &AConnectionAttrs);
    TDBConnectionInfo *Insert(int index) { return static_cast<TDBConnectionInfo *>(TCollection::Insert(index)); }
    TDBConnectionInfo *Insert(int index, const QString &ADescription, const QString &AUser_Name,
                              const QString &APassword, const QString &AConnectionString, TDBDrv ADBDriver,
                              TDbKind ADBKind, TDbEngine ADBInterface);
    TDBConnectionInfo *Insert(int index, const TConnectionAttrs &AConnectionAttrs);

    static QString GetBaseDescr(TDBDrv ADrv);
    QString GetUniqueDescr(TDBDrv ADrv, const QString &baseDescr) const;
    void SwapItems(int index1, int index2);
    void MoveItem(int index1, int index2);

    // Entries of a stream written before entries carried their origin are
    // taken as documents'. Passwords in the older sealed form stay on hold
    // (ReleasePasswordHolds).
    void LoadFromStream(QIODevice &stream);
    void LoadFromFile(const QString &fileName);
    void SaveToStream(QIODevice &stream);
    void SaveToFile(const QString &fileName);
    // Every entry marked as a document's: the list came from outside.
    void MarkAllFromDocument();
    void ReleasePasswordHolds();

    bool AliasExists(const QString &alias) const { return IndexOfName(alias) >= 0; }
    int IndexOfName(const QString &name) const;
    int IndexOf(const TDBConnectionInfo &info) const { return IndexOfName(info.Name()); }
    void ClearPasswords();
    void GetAliasList(TStrings &list, bool isDescending) const;
    void GetParamList(TConnectionParameter parameter, TStrings &list) const;
    void GetParamList(TDBDrv dbDriver, TConnectionParameter parameter, TStrings &list) const;
    void GetFolderList(TStrings &list) const;
    void GetFileList(const QString &fileMask, bool append, TStrings &list) const;
    void GetFileList(TDBDrv dbDriver, TStrings &list) const;
    void GetFileList(TDbEngine dbe, TStrings &list) const;
    // The entry a description stands for. Loosely: one of its name, or one
    // pointing at its place; an entry from a document only by its name when
    // the description has one.
    void FindByAttrs(const TConnectionAttrs &attrs, bool strictCheck, bool checkName, TDBConnectionInfo *&dbInfo,
                     int &dbInfoListIndex, QObject *&connectionRef) const;

    bool KeepMaxCount = true;
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int value);
    int MaxCount() const { return m_maxCount; }
    void SetMaxCount(int value);
    int Reserved1() const { return m_reserved1; }
    void SetReserved1(int v) { m_reserved1 = v; }
    int Reserved2() const { return m_reserved2; }
    void SetReserved2(int v) { m_reserved2 = v; }
    double Reserved3() const { return m_reserved3; }
    void SetReserved3(double v) { m_reserved3 = v; }
    double Reserved4() const { return m_reserved4; }
    void SetReserved4(double v) { m_reserved4 = v; }
    QString Reserved5() const { return m_reserved5; }
    void SetReserved5(const QString &v) { m_reserved5 = v; }
    QString Reserved6() const { return m_reserved6; }
    void SetReserved6(const QString &v) { m_reserved6 = v; }

private:
    void trim();
    void fillNew(TDBConnectionInfo *info, const QString &name, const QString &user, const QString &password,
                 const QString &connectionString, TDBDrv drv, TDbKind kind, TDbEngine engine);
    void assignFromLegacy(const TwzDBInfoList &legacy);

    int m_itemIndex = -1;
    int m_maxCount = 60;
    int m_reserved1 = 0;
    int m_reserved2 = 0;
    double m_reserved3 = 0;
    double m_reserved4 = 0;
    QString m_reserved5;
    QString m_reserved6;
};

// Carries a saved-connection list through component streaming; refers to a
// list given to it or owns a fresh one.
class TDBConnectionListWrapper : public TComponent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TDBConnectionInfoList *DBConnectionInfoList READ DBConnectionInfoList)
public:
    explicit TDBConnectionListWrapper(TComponent *owner = nullptr);
    TDBConnectionInfoList *DBConnectionInfoList() const { return m_list; }
    void SetDBConnectionInfoList(TDBConnectionInfoList *list) { m_list = list; }

private:
    TDBConnectionInfoList *m_list;
};

} // namespace tabulix
