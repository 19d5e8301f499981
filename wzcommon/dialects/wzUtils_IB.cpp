/*
 * Gives InterBase its own entry points to the catalog scripting code in the ibfamily namespace,
 * which the Firebird functions call too. The functions keep no state and pass their arguments on,
 * with ddIB in front where the shared routine has to tell the two servers apart. Where that
 * routine also takes details that only the Firebird side supplies, namely identity columns and an
 * engine version, blank values or a null pointer fill their places.
 */
#include "wzcommon/dialects/wzUtils_IB.h"

#include "wzcommon/dialects/wzIBFamilyScripts.h"
#include "wzcommon/dialects/wzUtils_IBFamily.h"

namespace tabulix {

QString IBColumnTypeText(TwzColDef *Def, int FieldType, bool NotNull, const QString &SubType,
                         const QString &DefaultSource, const QString &ComputedSource, const QString &FieldLength,
                         const QString &Precision, const QString &Scale, const QString &BytesPerCharacter,
                         const QString &SegmentLength, const QString &CharacterSet, const QString &Collation,
                         bool ClausesOnly)
{
    // The two QString() arguments stand where the Firebird call passes IdentityType and
    // IdentityParams. They must keep their place before ClausesOnly, as the arguments are matched
    // by position.
    return ibfamily::ColumnTypeText(ddIB, Def, FieldType, NotNull, SubType, DefaultSource, ComputedSource,
                                    FieldLength, Precision, Scale, BytesPerCharacter, SegmentLength, CharacterSet,
                                    Collation, QString(), QString(), ClausesOnly);
}

QString IBGetColumnDefs(TDataSet *Dataset, const QString &TableName, TwzColDefs *ColDefs, TStrings *NameList)
{
    // A null version pointer means that no engine version is supplied, and no query for one is run
    // here. The shared routine therefore has to test the pointer before reading through it.
    return ibfamily::GetColumnDefs(ddIB, Dataset, TableName, ColDefs, NameList, nullptr);
}

QString IBMakeIdentifier(const QString &Text)
{
    return ibfamily::MakeIdentifier(Text);
}

QString IBGetIndexDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable,
                      const QString &Prefix, const QString &ColumnSeparator, const QString &Suffix, int KindFilter,
                      bool FillAttrs, bool AttrsOnly, TDBIndexAttrs &IndexAttrs, bool SkipConstraintIndexes,
                      const TDBConstraintAttrs &ConstraintAttrs)
{
    // One flag steers two arguments: it selects the constraint index types and decides whether the
    // names in ConstraintAttrs are used. When it is false, a default-built set replaces the
    // caller's, so entries left from an earlier constraint call have no effect on the index
    // statements.
    return ibfamily::GetIndexDDL(Dataset, SourceTable, TargetTable, Prefix, ColumnSeparator, Suffix, KindFilter,
                                 FillAttrs, AttrsOnly, IndexAttrs, ibfamily::ConstraintIndexTypes(SkipConstraintIndexes),
                                 SkipConstraintIndexes ? ConstraintAttrs : TDBConstraintAttrs());
}

QString IBGetConstraintDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable,
                           const QString &Indent, const QString &Terminator, bool PrimaryKey, bool ForeignKeys,
                           bool Unique, bool Check, bool Inline, bool FillAttrs, TDBConstraintAttrs &ConstraintAttrs)
{
    // The caller's ConstraintAttrs is passed by reference, so what the shared routine stores there
    // is at hand for a later IBGetIndexDDL call that skips constraint indexes.
    return ibfamily::GetConstraintDDL(Dataset, SourceTable, TargetTable, Indent, Terminator, PrimaryKey, ForeignKeys,
                                      Unique, Check, Inline, FillAttrs, ConstraintAttrs);
}

QString IBGetDBObjectDDL(const QString &ObjectType, const QString &ObjectName, const QString &Terminator,
                         TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                         const QString &ColumnDDL)
{
    // Here ddIB is what sets the call apart from the Firebird one; the remaining arguments are the
    // same and in the same order.
    return ibfamily::GetDBObjectDDL(ddIB, ObjectType, ObjectName, Terminator, Dataset, Options, Attributes, ColumnDDL);
}

QString IBObjectScript(const QString &ObjectType, const QString &TargetName, const QString &SourceName,
                       const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                       TStrings *Attributes, const QString &ColumnDDL)
{
    return ibfamily::ObjectScript(ddIB, ObjectType, TargetName, SourceName, Terminator, Dataset, Options, Attributes,
                                  ColumnDDL);
}

QString IBPrivilegeText(const QString &Letter)
{
    return ibfamily::PrivilegeText(Letter);
}

} // namespace tabulix
