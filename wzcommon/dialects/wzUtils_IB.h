#pragma once

// InterBase: column texts from system-table codes and the columns of a table.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

class TStrings;

QString IBColumnTypeText(TwzColDef *Def, int FieldType, bool NotNull, const QString &SubType,
                         const QString &DefaultSource, const QString &ComputedSource, const QString &FieldLength,
                         const QString &Precision, const QString &Scale, const QString &BytesPerCharacter,
                         const QString &SegmentLength, const QString &CharacterSet, const QString &Collation,
                         bool ClausesOnly);

// The column part of CREATE TABLE, one line per column; fills ColDefs and,
// with the names of the columns that are not computed, NameList when given.
QString IBGetColumnDefs(TDataSet *Dataset, const QString &TableName, TwzColDefs *ColDefs, TStrings *NameList);

// --- index and constraint statements, object scripts -------------------------

QString IBMakeIdentifier(const QString &Text);
// With SkipConstraintIndexes the indexes of constraints are left out, and
// those named like an entry of ConstraintAttrs.
QString IBGetIndexDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable,
                      const QString &Prefix, const QString &ColumnSeparator, const QString &Suffix, int KindFilter,
                      bool FillAttrs, bool AttrsOnly, TDBIndexAttrs &IndexAttrs, bool SkipConstraintIndexes,
                      const TDBConstraintAttrs &ConstraintAttrs);
QString IBGetConstraintDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable,
                           const QString &Indent, const QString &Terminator, bool PrimaryKey, bool ForeignKeys,
                           bool Unique, bool Check, bool Inline, bool FillAttrs, TDBConstraintAttrs &ConstraintAttrs);
// The script of a TABLE, VIEW, PROCEDURE, TRIGGER, EXCEPTION, SEQUENCE
// (generator) or ROLE; a table that is a view is scripted as the view, with
// TYPE=VIEW in Attributes.
QString IBGetDBObjectDDL(const QString &ObjectType, const QString &ObjectName, const QString &Terminator,
                         TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                         const QString &ColumnDDL);
QString IBObjectScript(const QString &ObjectType, const QString &TargetName, const QString &SourceName,
                       const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                       TStrings *Attributes, const QString &ColumnDDL);
QString IBPrivilegeText(const QString &Letter);

} // namespace tabulix
