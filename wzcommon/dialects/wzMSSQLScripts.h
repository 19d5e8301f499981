#pragma once

// SQL Server object scripts: a table with its sections (data copy,
// descriptions, constraints, keys, indexes), or the definition of a view,
// procedure or function, for the object itself or a copy under another name.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"

#include <QString>

namespace tabulix {

class TStrings;

// The script of one object. A table name that belongs to a view is scripted
// as the view, with TYPE=VIEW in Attributes. ColumnDDL is the column text
// of the table when the caller has read it already.
QString MSSQLGetDBObjectDDL(const QString &ObjectType, const QString &ObjectName, const QString &SchemaName,
                            const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                            TStrings *Attributes, const QString &ColumnDDL);

// The script of SourceName written as TargetName; the same name for both
// scripts the object itself.
QString MSSQLObjectScript(const QString &ObjectType, const QString &TargetName, const QString &DefaultSchema,
                          const QString &SourceName, const QString &SourceSchema, const QString &Terminator,
                          TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                          const QString &ColumnDDL);

} // namespace tabulix
