#pragma once

// Oracle: qualified names, the server's own DDL of an object, DROP
// statements at the head of a script, dbms_job and scheduler job blocks and
// the parallel clause of a table.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"

#include <QString>

namespace tabulix {

class TStrings;

// Runs one statement on the SQL connection behind the dataset. Datasets of
// the alias table have no SQL database behind them and are refused.
void OraExecuteSQL(TDataSet *Dataset, const QString &SQL);

// Schema and object of a dotted name; a name without schema takes
// DefaultSchema. Unquoted parts are upper-cased as Oracle folds them; quoted
// parts keep their case and, with Unquote, lose their quotes.
void OraSplitObjectName(const QString &Name, const QString &DefaultSchema, bool Unquote, QString &ObjectName,
                        QString &SchemaName);

// schema.name, each part quoted where it needs it.
QString OraQualifiedName(const QString &SchemaName, const QString &Name);

// The comment of a table, "" when it has none or cannot be read.
QString OraGetTableComment(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                           TDataSet *Dataset);

// The DDL of an object as the server's metadata package writes it, trimmed;
// "" when it cannot be had.
QString OraGetMetadataDDL(const QString &ObjectType, const QString &ObjectName, const QString &Owner,
                          TDataSet *Dataset);

// The DDL of an object that is too long to fetch as one value ("ORA-22835"
// in ErrorText), read in pieces of 2,000 characters; "" for any other error
// and on any failure.
QString OraGetDDLThroughPackage(const QString &ErrorText, const QString &ObjectType, const QString &ObjectName,
                                const QString &Owner, TDataSet *Dataset);

// The DROP statement that opens a script, commented out when asked; "" without
// IncludeDrop.
QString OraDropStatement(const QString &ObjectName, const QString &ObjectType, const TDBObjectScriptOptions *Options,
                         const QString &Terminator);

QString OraDropSchedulerJobSQL(const QString &JobName, const QString &Terminator);
QString OraJobSubmitSQL(const QString &What, const QString &NextDate, const QString &Interval);

// Name=value lines of the job in the dataset's current row.
void OraJobAttributes(TStrings *Attributes, TDataSet *Dataset);
void OraSchedulerJobAttributes(TStrings *Attributes, TDataSet *Dataset);

// NOPARALLEL, PARALLEL (DEGREE n [INSTANCES m]) or "". A degree that is not a
// whole number raises EConvertError.
QString OraParallelClause(const QString &Degree, const QString &Instances);

} // namespace tabulix
