#pragma once

// Engine-neutral helpers on datasets: which engine a dataset belongs to, the
// statement or table behind it, date literals of the dialects, statement
// parameters with a prompt for missing values, queries that share a dataset's
// connection, client library locations, sort fields and blob contents.

#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/DateTime.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tabulix {

class TStrings;

// Lets the user see and change one parameter before a statement runs.
using TCheckSQLParamEvent = std::function<void(QObject *Sender, QObject *AddDataComponent, TDbEngine DBE,
                                               TwzSQLParam &SQLParam, bool &Cancelled)>;

// --- dataset identity -------------------------------------------------------

TDbEngine GetDatasetEngine(const TDataSet *DataSet);
QString GetDatasetSQLText(const TDataSet *DataSet);
bool IsTableDataset(const TDataSet *DataSet);
// The parameter whose name is exactly Name (letter case counts) of a query
// of the ADO engine; null otherwise.
TParam *FindADOParameter(TDataSet *DataSet, const QString &Name);
bool SQLReturnsRows(const QString &SQLText, TDBDrv DBDrv);

// --- literals and statuses --------------------------------------------------

QString DateTimeToSQLLiteral(TFieldType FieldType, TDBDrv DBDrv, TDateTime Value);
// "(" + the comma text of the child fields' texts + ")".
QString ObjectFieldValuesText(const QList<const TField *> &ChildFields);
// 1 invalid or broken, 2 inactive, disabled or locked, 0 otherwise.
int ObjectStatusLevel(const QString &Status);

// --- statement parameters ---------------------------------------------------

// Parameter markers as the SQL tokenizer of the dialect finds them; set it as
// a connection's ParamScanner so that binding agrees with ApplySQLParams.
TSQLParamScanner SQLTokenizerParamScanner(TDBDrv DBDrv);

// Gives every parameter of the dataset's statement its value: from SQLParams
// when it holds one, otherwise from the prompt. False when the user cancelled.
bool ApplySQLParams(QObject *AddDataComponent, TDbEngine DBE, TDBDrv DBDrv,
                    const TCheckSQLParamEvent &OnCheckSQLParam, const TwzSQLParams &SQLParams,
                    TDataSet *DataSet);

// --- queries on a dataset's connection --------------------------------------

// A new query on the same connection (and so the same transaction).
std::unique_ptr<TSQLQuery> CreateQueryForDataset(const TDataSet *DataSet);
// A new, empty and unopened query on the dataset's connection. Transactions
// belong to the connection here, so it is the same kind of query as above.
std::unique_ptr<TSQLQuery> CreateQueryLikeDataset(const TDataSet *DataSet);
void SetDatasetSQLText(const QString &SQLText, TDataSet *DataSet);
void SetQueryParamValue(TDataSet *DataSet, const QString &ParamName, const QString &Value,
                        TFieldType DataType);

// --- client locations -------------------------------------------------------

void GetOracleHomes(TStrings &List);
// The same from a given environment value and oratab file.
void GetOracleHomes(TStrings &List, const QString &OracleHomeEnv, const QString &OratabFile);
QString GetTnsNamesFileName(const QString &OracleHome);
QString GetDefaultVendorLibName(TDBDrv DBDrv);
QString GetDefaultVendorLibPath(TDBDrv DBDrv);
bool IsDefaultVendorLib(TDBDrv DBDrv, const QString &FilePath);

// --- sort fields and field helpers ------------------------------------------

// The ";"-separated names of the fields the dataset is sorted by, or empty.
void GetDatasetSortFields(const TDataSet *DataSet, QString &Text);
int IndexOfFieldDefUnquoted(const TDataSet *DataSet, const QString &FieldName);
void GetBlobFieldBytes(const TDataSet *DataSet, const TField *Field, QByteArray &Bytes);
void GetBlobFieldText(const TDataSet *DataSet, const TField *Field, QString &Text);

} // namespace tabulix
