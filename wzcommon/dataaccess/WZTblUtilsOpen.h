#pragma once

// Opening databases: a connection description goes to the engine it names
// (the SQL drivers, the Firebird client, the alias table, ADO, or a plain
// folder), the matching saved connection is found, reused or registered, and
// the user is asked for credentials through an event until the login works
// or is cancelled. A second operation opens a table or query on such a
// connection.
//
// Messages of this layer begin with "ConErr-"; the opening operations return
// false with the text in ErrorMsg, an empty text meaning the user cancelled.

#include "platform/data/DataSet.h"
#include "wzcommon/dataaccess/WZTblUtilsADO.h"
#include "wzcommon/dataaccess/wzConnectionOrigin.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tabulix {

class TConnectionAttrs;
class TDBConnectionInfoList;
class TStrings;

// --- driver links -----------------------------------------------------------
// One link per database client kind records that the kind is in use and with
// which client settings; it says whether the Qt driver behind it exists.

enum TFDDriverLinkKind {
    fdlPG,
    fdlMySQL,
    fdlIB,
    fdlFB,
    fdlOra,
    fdlMSAcc,
    fdlSQLite,
    fdlMSSQL,
    fdlODBC,
    fdlASA,
    fdlADS,
    fdlDB2,
    fdlInfx
};
inline constexpr int FDDriverLinkKindCount = fdlInfx + 1;

class TFDPhysDriverLink : public QObject {
    Q_OBJECT
public:
    explicit TFDPhysDriverLink(TFDDriverLinkKind kind, QObject *owner = nullptr);
    ~TFDPhysDriverLink() override;

    TFDDriverLinkKind Kind() const { return m_kind; }
    // The Qt driver that serves the kind; empty when none exists here.
    QString QtDriverName() const;
    bool Available() const;

    QString VendorLib;
    QString VendorHome;

private:
    TFDDriverLinkKind m_kind;
};

// Creates the link the description's driver id needs unless one of its kind
// exists; Link is set only when a link was created.
void CreateFDDriverLink(QObject *Owner, const TConnectionAttrs &ConnectionAttrs, TFDPhysDriverLink *&Link);
// Frees the registry's link of Link's kind, or every link for null.
void FreeFDDriverLinks(TFDPhysDriverLink *Link);
// The registry's link of a kind, or null.
TFDPhysDriverLink *FDDriverLink(TFDDriverLinkKind Kind);

// --- the alias-table database -----------------------------------------------
// A database of the alias table: a STANDARD alias or a folder of dBase and
// text tables. Objects register under their DatabaseName for FindDatabase.

class TBdeDatabase : public QObject {
    Q_OBJECT
public:
    explicit TBdeDatabase(QObject *owner = nullptr);
    ~TBdeDatabase() override;

    QString DatabaseName;
    // "name=value" lines; USER_NAME and PASSWORD are kept for the tables'
    // drivers, which ask for none.
    QStringList Params;

    // Raises EDatabaseError for an alias that is unknown, not a STANDARD one,
    // or whose folder is missing.
    void Open();
    void Close() { m_connected = false; }
    bool Connected() const { return m_connected; }
    // The folder of the tables while open.
    QString Folder() const { return m_folder; }
    bool IsAlias() const { return m_alias; }

    static TBdeDatabase *FindDatabase(const QString &name);

private:
    bool m_connected = false;
    bool m_alias = false;
    QString m_folder;
};

// --- character sets -----------------------------------------------------------
// The SQL drivers exchange every text with the server in UTF-8, and the server
// converts each one from the character set it is stored in; a connection's
// CharacterSet names the set of the database's texts, which the server must
// know. A name is letters, digits, "_", "-" and "." only, at most 63 of them.
bool IsCharacterSetName(const QString &Name);

// --- opening ------------------------------------------------------------------
// Origin says where the description comes from (wzConnectionOrigin.h): one
// read from a template, a prepared report, a workspace or a data-link file
// gets a saved connection's credentials only when it points at the same
// place, and its ODBC connection string is checked before the driver manager
// sees it; a refusal ends the opening with its message, without a login
// question.

bool OpenDBConnection(QObject *Obj, QObject *&DBObj, bool CheckOnly,
                      const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                      const TOnGetADODriverEvent &OnGetADODriverEvent,
                      const TOnGetADOConnectionStringEvent &OnGetADOConnectionStringEvent, QObject *Owner,
                      TDBConnectionInfoList *DBList, TConnectionAttrs &ConnectionAttrs, TStrings *BDETempAliasList,
                      bool MoveDBToTopInList, bool NeedCreate, bool NeedRelog, QString &DBUserName,
                      QString &DBPassword, int &DBInfoListIndex, QString &DBName, QString &ErrorMsg,
                      TConnectionOrigin Origin);

bool OpenFDConnection(QObject *Obj, QObject *&DBObj, const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                      QObject *Owner, TDBConnectionInfoList *DBList, TConnectionAttrs &ConnectionAttrs,
                      bool MoveDBToTopInList, bool NeedCreate, bool NeedRelog, QString &DBUserName,
                      QString &DBPassword, int &DBInfoListIndex, QString &ErrorMsg, TConnectionOrigin Origin);
bool OpenIBConnection(QObject *Obj, QObject *&DBObj, const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                      QObject *Owner, TDBConnectionInfoList *DBList, TConnectionAttrs &ConnectionAttrs,
                      bool MoveDBToTopInList, bool NeedCreate, bool NeedRelog, QString &DBUserName,
                      QString &DBPassword, int &DBInfoListIndex, QString &ErrorMsg, TConnectionOrigin Origin);
bool OpenBDEConnection(QObject *Obj, QObject *&DBObj, const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                       QObject *Owner, TDBConnectionInfoList *DBList, TConnectionAttrs &ConnectionAttrs,
                       TStrings *BDETempAliasList, bool MoveDBToTopInList, bool NeedCreate, bool NeedRelog,
                       QString &DBUserName, QString &DBPassword, int &DBInfoListIndex, QString &DBName,
                       QString &ErrorMsg, TConnectionOrigin Origin);

// A closed table over a file of the connection when it holds dBase and text
// tables (an alias-table database, an ADO text or dBase folder); null for a
// connection with SQL. Raises ENotSupported for a query, which such tables
// cannot run.
std::unique_ptr<TDataSet> CreateFileTableOnConnection(QObject *Connection, TDbEngine Engine, TwzDatasetType DatasetType,
                                                      const QString &Text);

// Opens a table or query of the connection's engine. DataSet null: a new
// dataset without owner, which the caller owns. BeforeOpen, when given, is
// called with the dataset just before it opens (to bind parameters).
// Failures raise.
bool OpenDatasetOnConnection(TDataSet *&DataSet, QObject *Connection, TDbEngine Engine, TDBDrv DBDrv,
                             TwzDatasetType DatasetType, const QString &Text, bool ReadOnly,
                             const std::function<void(TDataSet *)> &BeforeOpen = {});

} // namespace tabulix
