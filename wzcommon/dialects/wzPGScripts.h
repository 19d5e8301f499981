#pragma once

// PostgreSQL object scripts: the entry that tells a table from a view, the
// frame every object type shares (names, versions, options, attributes) and
// the script of a table (ordinary, partitioned with its partitions, foreign
// or inheriting) with its constraints, indexes, comments, data copy,
// privileges and owner; views with their comment, privileges and owner,
// triggers with their enable state, and sequences with the value they go on
// from and their privileges; functions, procedures and aggregates with their
// comment, privileges and owner, extensions, and publications with their
// tables, publish list and owner; foreign servers with their options, owner,
// usage grants and user mappings, and roles and users with their settings and
// grants, subscriptions (passwords never written), and scheduled jobs.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

class TStrings;

// The script of one object; a table name that belongs to a view is scripted
// as the view, with TYPE=VIEW in Attributes. ObjectId is the catalogue oid
// or empty. The table query's failure reaches the caller.
QString PGGetDBObjectDDL(const QString &ObjectId, const QString &ObjectType, const QString &ObjectName,
                         const QString &SchemaName, const QString &Terminator, TDataSet *Dataset,
                         const TDBObjectScriptOptions *Options, TStrings *Attributes, const QString &ColumnDDL);

// The script of the source object written as the target; PartitionAttr is
// an empty record for the object itself and the partition's record when a
// partition is scripted, Level its nesting level.
QString PGObjectScript(const QString &ObjectId, const QString &ObjectType, const QString &TargetName,
                       const QString &TargetSchema, const QString &SourceName, const QString &SourceSchema,
                       const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                       TStrings *Attributes, const QString &ColumnDDL, const TDBTablePartitionAttr &PartitionAttr,
                       int Level, bool MaskSecrets);

} // namespace tabulix
