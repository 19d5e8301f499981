/*
 * Gives Firebird its own entry points to the catalog scripting code in the ibfamily namespace,
 * which the InterBase functions call too. Most functions here pass their arguments straight on;
 * where the shared routine has to tell the two servers apart, ddFB goes first. What Firebird adds
 * is its identity column arguments and the engine version, which is read from the server and
 * handed to the column listing. Nothing is kept between calls, so the version is queried anew for
 * each listing.
 */
#include "wzcommon/dialects/wzUtils_FB.h"

#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/dialects/wzIBFamilyScripts.h"
#include "wzcommon/dialects/wzUtils_IBFamily.h"

namespace tabulix {

QString FBColumnTypeText(TwzColDef *Def, int FieldType, bool NotNull, const QString &SubType,
                         const QString &DefaultSource, const QString &ComputedSource, const QString &FieldLength,
                         const QString &Precision, const QString &Scale, const QString &BytesPerCharacter,
                         const QString &SegmentLength, const QString &CharacterSet, const QString &Collation,
                         const QString &IdentityType, const QString &IdentityParams, bool ClausesOnly)
{
    return ibfamily::ColumnTypeText(ddFB, Def, FieldType, NotNull, SubType, DefaultSource, ComputedSource,
                                    FieldLength, Precision, Scale, BytesPerCharacter, SegmentLength, CharacterSet,
                                    Collation, IdentityType, IdentityParams, ClausesOnly);
}

QString FBGetColumnDefs(TDataSet *Dataset, const QString &TableName, TwzColDefs *ColDefs, TStrings *NameList)
{
    // The version must be read before the listing starts, as the shared routine takes it as an
    // input. It goes by address, so this local has to outlive the call below.
    const QString version = FBGetEngineVersion(Dataset);
    return ibfamily::GetColumnDefs(ddFB, Dataset, TableName, ColDefs, NameList, &version);
}

QString FBGetEngineVersion(TDataSet *Dataset)
{
    // The engine reports its version through the SYSTEM context of rdb$get_context; rdb$database
    // is the usual one-row table to select from, so a single value comes back.
    QString version =
        CatalogScalar(Dataset, QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database;"));
    // Only trailing white space goes: "3.0.11  " becomes "3.0.11". The isEmpty test has to come
    // first, because back() must not be called on an empty string; a text of nothing but spaces
    // ends up empty.
    while (!version.isEmpty() && version.back().isSpace())
        version.chop(1);
    return version;
}

QString FBMakeIdentifier(const QString &Text)
{
    return ibfamily::MakeIdentifier(Text);
}

QString FBGetIndexDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable,
                      const QString &Prefix, const QString &ColumnSeparator, const QString &Suffix, int KindFilter,
                      bool FillAttrs, bool AttrsOnly, TDBIndexAttrs &IndexAttrs, bool SkipConstraintIndexes,
                      const TDBConstraintAttrs &ConstraintAttrs)
{
    // ConstraintAttrs counts only with SkipConstraintIndexes. Without it an empty set is passed,
    // so a caller's filled list cannot drop an index by name. The same flag also chooses the
    // constraint index types.
    return ibfamily::GetIndexDDL(Dataset, SourceTable, TargetTable, Prefix, ColumnSeparator, Suffix, KindFilter,
                                 FillAttrs, AttrsOnly, IndexAttrs, ibfamily::ConstraintIndexTypes(SkipConstraintIndexes),
                                 SkipConstraintIndexes ? ConstraintAttrs : TDBConstraintAttrs());
}

QString FBGetConstraintDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable,
                           const QString &Indent, const QString &Terminator, bool PrimaryKey, bool ForeignKeys,
                           bool Unique, bool Check, bool Inline, bool FillAttrs, TDBConstraintAttrs &ConstraintAttrs)
{
    // No dialect is passed here, so a change in the shared routine alters the InterBase constraint
    // statements as well.
    return ibfamily::GetConstraintDDL(Dataset, SourceTable, TargetTable, Indent, Terminator, PrimaryKey, ForeignKeys,
                                      Unique, Check, Inline, FillAttrs, ConstraintAttrs);
}

QString FBGetDBObjectDDL(const QString &ObjectType, const QString &ObjectName, const QString &Terminator,
                         TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                         const QString &ColumnDDL)
{
    return ibfamily::GetDBObjectDDL(ddFB, ObjectType, ObjectName, Terminator, Dataset, Options, Attributes, ColumnDDL);
}

QString FBObjectScript(const QString &ObjectType, const QString &TargetName, const QString &SourceName,
                       const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                       TStrings *Attributes, const QString &ColumnDDL)
{
    return ibfamily::ObjectScript(ddFB, ObjectType, TargetName, SourceName, Terminator, Dataset, Options, Attributes,
                                  ColumnDDL);
}

QString FBPrivilegeText(const QString &Letter)
{
    return ibfamily::PrivilegeText(Letter);
}

} // namespace tabulix
