#pragma once

// Enumerations that every database-related decision is keyed on, the words
// they are stored and shown under, and the small records that the data
// access, dialect, grid and report code pass to each other.
//
// Enumerations are always stored as words, never as ordinals.

#include "platform/data/DbKinds.h"
#include "platform/data/FieldType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QObject;

namespace tabulix {

class TEncoding;
class TStrings;

// How a database is given.
enum TDbKind { dntFile, dntFolder, dntAlias, dntConString, dntUnknown };

// Keys of a stored connection description.
enum TConnectionParameter {
    cprUnknown,
    cprDatabase,
    cprServer,
    cprPort,
    cprApplication,
    cprCharSet,
    cprUserName,
    cprPassword,
    cprOSAuthent,
    cprCompress,
    cprPassKey,
    cprVendorLib,
    cprVendorHomePath,
    cprProtocol,
    cprAuthMode,
    cprSystemDB,
    cprReadOnly,
    cprOpenMode,
    cprStringFormat,
    cprSharedCache,
    cprLockingMode,
    cprSynchronous,
    cprForeignKeys,
    cprGUIDFormat,
    cprDateTimeFormat,
    cprExtensions,
    cprSQLiteAdvanced,
    cprMetaDefCatalog,
    cprBusyTimeout,
    cprEncrypt,
    cprNewPassword,
    cprDriverID,
    cprName,
    cprNameAlt,
    cprDbType,
    cprDbEngine,
    cprDbKind,
    cprConnectionString,
    cprTableNames,
    cprSchemaFiles,
    cprSQLFiles,
    cprReportFiles,
    cprSpecificFormat,
    cprScriptSeparator,
    cprTemporary,
    cprUnknownFormat,
    cprDataSource
};
inline constexpr int ConnectionParameterCount = cprDataSource + 1;

// Statement kinds; the four returning forms change data and return rows.
enum TSQLCommandType {
    sqlLock,
    sqlSet,
    sqlCopy,
    sqlExec,
    sqlDmlInsert,
    sqlDmlUpdate,
    sqlDmlMerge,
    sqlDmlDelete,
    sqlDmlInsertReturning,
    sqlDmlUpdateReturning,
    sqlDmlMergeReturning,
    sqlDmlDeleteReturning,
    sqlDmlSelect,
    sqlDdl,
    sqlDcl,
    sqlTcl,
    sqlScl,
    sqlOther
};

// How the data export engine builds target field names.
enum TFieldMappingsTargetBuilding { fmbAuto, fmbLower, fmbUpper, fmbMatchSource };

// Style of a note attached to a grid cell.
enum TCellNoteStyle { cnsNone, cnsNeutral, cnsWarning, cnsError };

// Other units attach their own enumeration texts to this name.
class TEnumConversions {
};

// --- enumeration texts ------------------------------------------------------

TDBDrv DBDrvFromCode(const QString &code);
QString DBDrvToCode(TDBDrv drv);
QString DBDrvToDisplayName(TDBDrv drv);
TDBDrv DBDrvFromFileExt(const QString &ext);

QString DbEngineToName(TDbEngine engine);
TDbEngine DbEngineFromName(const QString &name);

QString DbKindToName(TDbKind kind);
TDbKind DbKindFromName(const QString &name);

// Strips a leading location tag ("<FILE>", "<DSN>", ...) from dbText and sets
// kind from it; a text without a tag and its kind stay as they were.
void ExtractDbKindPrefix(QString &dbText, TDbKind &kind);

QString ConnectionParameterToName(TConnectionParameter param);
TConnectionParameter ConnectionParameterFromName(const QString &name);

// "<mssqlgo>" and "<sqlplus>" stand for a line holding GO or "/".
QString ScriptSeparatorFromTag(const QString &separator);

TFieldMappingsTargetBuilding TargetBuildingFromText(const QString &text);
TCellNoteStyle CellNoteStyleFromText(const QString &text);
QString CellNoteStyleToText(TCellNoteStyle style);

// The encoding a name stands for; the name is rewritten to "UTF-8" or
// "UTF-16" for the members of those two families.
const TEncoding *EncodingFromName(QString &name);
QString EncodingToName(const TEncoding *encoding);
// Writes the byte-order mark of UTF-8 and UTF-16 (either byte order).
void WriteEncodingPreamble(QIODevice &stream, const TEncoding *encoding);

// --- records ----------------------------------------------------------------

enum TSortDirection { sdAscending, sdDescending, sdNone };

enum TSortStyle {
    ssAlphabetic,
    ssNumeric,
    ssDate,
    ssAlphaNoCase,
    ssAlphaCase,
    ssShortDateEU,
    ssShortDateUS,
    ssCustom,
    ssFinancial,
    ssAnsiAlphaCase,
    ssAnsiAlphaNoCase,
    ssRaw,
    ssHTML,
    ssImages,
    ssBoolean
};

enum TImageCellDrawType { icdStretch, icdFitWithProportions, icdRealSize };

enum TWatermarkType {
    wmtComment,
    wmtLeftLeft,
    wmtLeftCenter,
    wmtLeftRight,
    wmtTopLeft,
    wmtTopCenter,
    wmtTopRight,
    wmtRightLeft,
    wmtRightCenter,
    wmtRightRight,
    wmtBottomLeft,
    wmtBottomCenter,
    wmtBottomRight
};

enum TInplaceButtonStyle { ibNone, ibEllipsis, ibAuto, ibDataList, ibAutoEllipsis, ibPseudoAuto };

enum TwzDatasetType { rdstQuery, rdstTable, rdstXmlDescription, rdstUnknown };

enum TConnectionAttrsCheckResult { chrOk, chrMissingValue, chrInvalidValue };

struct TwzSQLParam {
    QString Name;
    qint32 Index = 0;
    TFieldType Datatype = ftUnknown;
    bool IsNull = false;
    bool ValuePrompt = false; // ask the user for the value
    QString Value;
    QString PromptText;
    QString PossibleValues;
};

struct TDBIndexAttr {
    QString IndexName;
    QString ColNames;
    QString Expression;
    bool PrimaryKey = false;
    bool Unique = false;
    bool Descending = false;
    bool CaseInsensitive = false;
};

struct TDBConstraintAttr {
    QString ConstraintName;
    QString ConstraintType;
    QString Expression;
    QString Columns;
    bool Enabled = false;
    QString Deferrable;
    QString Deferred;
    QString FKRefTable;
    QString FKRefColumns;
    QString FKModifyAction;
    QString FKDeleteAction;
};

struct TDBTablePartitionAttr {
    QString ObjID;
    QString ObjName;
    QString ObjSchemaName;
    QString ObjNameNew;
    QString ObjSchemaNameNew;
    QString ParentName;
    QString ParentSchemaName;
    QString PartitionDef;
};

// What the update check reads about a newer version.
struct TSoftwareUpdateData {
    QString HistoryUrl;
    QString OrderUrl;
    QString Version;
    QString Date;
    QString VersionDate;
    QString Changes;
    QString OrderInfo;
};

struct TwzGridSortItem {
    qint32 Col = 0;
    TSortDirection SortDirection = sdAscending;

    static TwzGridSortItem Create(qint32 ACol, TSortDirection ASortDirection)
    {
        return TwzGridSortItem{ACol, ASortDirection};
    }
};

struct TwzDbGridSortItem {
    qint32 Index = 0;
    QString Name; // field name
    TSortDirection SortDirection = sdAscending;
};

struct TInterval {
    qint32 x1 = 0;
    qint32 x2 = 0;
};

struct TConnectionAttrsCheckResultInd {
    qint32 AttrIndex = 0;
    QString AttrName;
    TConnectionParameter Parameter = cprUnknown;
    TConnectionAttrsCheckResult Result = chrOk;
};

using TwzSQLParams = QList<TwzSQLParam>;
using TDBIndexAttrs = QList<TDBIndexAttr>;
using TDBConstraintAttrs = QList<TDBConstraintAttr>;
using TDBTablePartitionAttrs = QList<TDBTablePartitionAttr>;
using TwzGridSortItems = QList<TwzGridSortItem>;
using TwzDbGridSortItems = QList<TwzDbGridSortItem>;
using TIntervals = QList<TInterval>;
using TStringArray = QStringList;
using TStringMatrix = QList<TStringArray>;
using TIntArray = QList<qint32>;
using TSortStyles = QList<TSortStyle>;

// Files dropped on a control at a point.
using TDropFilesEvent = std::function<void(QObject *Sender, int X, int Y, const QStringList &AFiles)>;

// Asks the user interface for a user name and password when a connection
// needs them; the last four arguments are in and out.
using TOnGetConnectionParamsEvent = std::function<void(
    QObject *Sender, QObject *DBObj, const QString &DBDescr, TDbEngine DBE, TDBDrv Drv,
    TDbKind Dnt, const QString &DBServer, const QString &DBName,
    const QString &LastErrorMessage, bool NeedRelog, bool AllowSaveDBPassword,
    QString &UserName, QString &Password, bool &SaveDBPassword, bool &Cancelled)>;

// Attached by the object lists to every listed database object.
class TDBObjectAttrs {
public:
    TDBObjectAttrs() = default;
    void Assign(const TDBObjectAttrs &Source);

    QString ObjectID;
    qint32 ObjectType = 0; // bits: 1 system, 2 view, 4 foreign/external/function
    QString ObjectTypeStr; // lower-case file extension with its dot
    qint32 ObjectStatus = 0;
    qint32 ObjectStatusSpec = 0;
    QString ObjectOwner;
    QString ObjectIdentityData;
    QString AddData;
    qint32 SchemaNo = 0;
};

// --- sequence and identity options -----------------------------------------
// Kept as "KEYWORD = value" pairs in the order MINVALUE, MAXVALUE, INCREMENT,
// START, RESTART, CACHE, ORDER, CYCLE; "N" means no for ORDER and CYCLE.

QString SequenceOptionsToText(const QString &MinValue, const QString &MaxValue,
                              const QString &Increment, const QString &Start,
                              const QString &Restart, const QString &Cache,
                              const QString &Order, const QString &Cycle,
                              const QString &separator, bool multiLine);

void ParseSequenceOptions(const TStrings &items, QString &MinValue, QString &MaxValue,
                          QString &Increment, QString &Start, QString &Restart,
                          QString &Cache, QString &Order, QString &Cycle);

void SequenceOptionsFromText(const QString &text, QString &MinValue, QString &MaxValue,
                             QString &Increment, QString &Start, QString &Restart,
                             QString &Cache, QString &Order, QString &Cycle);

QString GetSequenceOption(const QString &text, const QString &keyword);

// The sequence clause of a dialect (IDENTITY arguments for SQL Server).
QString SequenceOptionsToSQL(const QString &text, TDBDrv drv);

// "0x" and two upper-case hex digits per byte; empty for no bytes.
QString BytesToHexLiteral(const QByteArray &bytes);

// Inserts value at index (0 .. length); any other index raises
// EAssertionFailed and leaves the array untouched.
void InsertIntoIntArray(TIntArray &array, qsizetype index, qint32 value);

// The text with a..z made upper case and every other character kept, for
// comparisons that must not depend on the locale.
QString UpperAscii(const QString &text);

} // namespace tabulix
