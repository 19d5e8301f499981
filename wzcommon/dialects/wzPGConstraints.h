#pragma once

// PostgreSQL statements read from the system catalogue for the object
// scripts: indexes and the primary key, constraints, partitions, sequences
// and table privileges, for the object itself or a copy under another name;
// with the small text helpers they share.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

class TStrings;

// A boolean of the catalogue as the driver hands it: "1", "t" or "true".
bool PGCatalogFlag(const QString &Text);

// Splits a name with PGSplitObjectName (the current schema when it has none)
// into its object and schema parts without their quotes.
void PGSplitUnquoted(const QString &Name, const QString &DefaultSchema, TDataSet *Dataset, QString &ObjectName,
                     QString &SchemaName);

// Which indexes PGGetIndexDDL writes.
enum TPGIndexKind { ikAllIndexes = 0, ikPrimaryKeyOnly = 1, ikAllButPrimaryKey = 2, ikNonUniqueOnly = 3 };

// CREATE INDEX statements (the primary key as ALTER TABLE ... ADD CONSTRAINT)
// of TableName, written for NewTableName. With FillAttrs IndexAttrs is
// cleared and gets one record per index written; with SkipConstraintIndexes
// an index named like one of Constraints is left out. Failures pass to the
// caller; the dataset is left closed.
QString PGGetIndexDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                      const QString &NewTableName, const QString &NewSchemaName, const QString &LinePrefix,
                      const QString &ColumnSeparator, const QString &Terminator, TPGIndexKind IndexKind,
                      bool FillAttrs, TDBIndexAttrs &IndexAttrs, bool SkipConstraintIndexes,
                      const TDBConstraintAttrs &Constraints, bool IfNotExists, const QString &ObjectId);

// The constraints of the kinds asked for, as ALTER TABLE statements or, in
// InlineForm, as clauses for inside CREATE TABLE. Each is written as the
// server defines it; a copy gets names made from the new table's name.
QString PGGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                           const QString &NewTableName, const QString &NewSchemaName, const QString &LinePrefix,
                           const QString &Terminator, const TConstraintDDLOptions &Options,
                           TDBConstraintAttrs &ConstraintAttrs, const QString &ObjectId);
QString PGGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                           const QString &NewTableName, const QString &NewSchemaName, const QString &LinePrefix,
                           const QString &Terminator, bool IncludePrimary, bool IncludeForeign, bool IncludeUnique,
                           bool IncludeCheck, bool IncludeExclusion, bool InlineForm, bool FillAttrs,
                           TDBConstraintAttrs &ConstraintAttrs, const QString &ObjectId);

// The partitions of a partitioned table as records (the text result is
// always empty).
QString PGGetTablePartitions(TDataSet *Dataset, const QString &ObjectId, const QString &TableName,
                             const QString &SchemaName, const QString &NewTableName, const QString &NewSchemaName,
                             bool FillAttrs, TDBTablePartitionAttrs &PartitionAttrs);

// CREATE SEQUENCE and ALTER SEQUENCE ... RESTART of the sequence row that
// the dataset's query (set by the caller) returns; empty without a row.
QString PGSequenceDDL(const QString &ObjectId, const QString &SchemaName, const QString &SequenceName,
                      const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                      TStrings *OptionLines);

// The GRANT statements of a table, view or sequence, written for the
// target; column privileges too unless ObjectPrivilegesOnly. A section
// whose query fails gets the failure marker.
QString PGTableGrantsScript(bool IsPartition, const QString &ObjectId, const QString &SourceName,
                            const QString &SourceSchema, const QString &TargetSchema, const QString &TargetName,
                            bool ObjectPrivilegesOnly, TDataSet *Dataset, const QString &Terminator);

// The privileges granted on tables, views and sequences, and on their
// columns, one row each (grantor, grantee, schema, oid, table, privilege,
// grantable); Condition narrows the relations ("AND cl.oid = ...").
QString PGTablePrivilegesQuery(const QString &Condition);
QString PGColumnPrivilegesQuery(const QString &Condition);
// Privilege names of access-control letters, joined with ", ".
QString PGPrivilegeListText(const QString &Letters);
// The first RETURNS TABLE column list of a function definition, one column
// a line.
QString PGWrapReturnsTableColumns(const QString &Text);
// "publish = '...'" of a publication.
QString PGPublishOptionText(bool Insert, bool Update, bool Delete, bool Truncate);
// The words of a foreign key's action code ("a", "r", "c", "n", "d").
QString PGForeignKeyActionText(const QString &Code);
// An identifier made of free text, for generated names.
QString PGMakeIdentifier(const QString &Text);

} // namespace tabulix
