#pragma once

// Firebird: column texts from system-table codes with identity columns, the
// columns of a table and the engine version.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

class TStrings;

QString FBColumnTypeText(TwzColDef *Def, int FieldType, bool NotNull, const QString &SubType,
                         const QString &DefaultSource, const QString &ComputedSource, const QString &FieldLength,
                         const QString &Precision, const QString &Scale, const QString &BytesPerCharacter,
                         const QString &SegmentLength, const QString &CharacterSet, const QString &Collation,
                         const QString &IdentityType, const QString &IdentityParams, bool ClausesOnly);

QString FBGetColumnDefs(TDataSet *Dataset, const QString &TableName, TwzColDefs *ColDefs, TStrings *NameList);

// The server's engine version, for example 3.0.11.
QString FBGetEngineVersion(TDataSet *Dataset);

// --- index and constraint statements, object scripts -------------------------

QString FBMakeIdentifier(const QString &Text);
// With SkipConstraintIndexes the indexes of constraints are left out, and
// those named like an entry of ConstraintAttrs.
QString FBGetIndexDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable,
                      const QString &Prefix, const QString &ColumnSeparator, const QString &Suffix, int KindFilter,
                      bool FillAttrs, bool AttrsOnly, TDBIndexAttrs &IndexAttrs, bool SkipConstraintIndexes,
                      const TDBConstraintAttrs &ConstraintAttrs);
QString FBGetConstraintDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable,
                           const QString &Indent, const QString &Terminator, bool PrimaryKey, bool ForeignKeys,
                           bool Unique, bool Check, bool Inline, bool FillAttrs, TDBConstraintAttrs &ConstraintAttrs);
// The script of a TABLE, VIEW, PROCEDURE, TRIGGER, EXCEPTION, SEQUENCE
// (generator) or ROLE; a table that is a view is scripted as the view, with
// TYPE=VIEW in Attributes.
QString FBGetDBObjectDDL(const QString &ObjectType, const QString &ObjectName, const QString &Terminator,
                         TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                         const QString &ColumnDDL);
QString FBObjectScript(const QString &ObjectType, const QString &TargetName, const QString &SourceName,
                       const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                       TStrings *Attributes, const QString &ColumnDDL);
QString FBPrivilegeText(const QString &Letter);

} // namespace tabulix
