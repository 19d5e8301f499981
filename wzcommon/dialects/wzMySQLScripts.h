#pragma once

// MySQL and MariaDB object scripts: a table with its options, constraints,
// indexes, comments and a copy of its rows; a view; a stored procedure or
// function; a user. Each can be written for a copy under another name or in
// another database.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"

#include <QString>

namespace tabulix {

class TStrings;

// The script of one object ("TABLE", "VIEW", "PROCEDURE", "FUNCTION" or
// "USER"); any other type gives an empty script. ColumnDDL is the column
// part of CREATE TABLE the caller has read already, or empty.
QString MySQLGetDBObjectDDL(const QString &ObjectType, const QString &ObjectName, const QString &SchemaName,
                            const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                            TStrings *Attributes, const QString &ColumnDDL);

// The script of the source object written as the target. A user is named
// user@host.
QString MySQLObjectScript(const QString &ObjectType, const QString &TargetName, const QString &TargetSchema,
                          const QString &SourceName, const QString &SourceSchema, const QString &Terminator,
                          TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                          const QString &ColumnDDL);

} // namespace tabulix
