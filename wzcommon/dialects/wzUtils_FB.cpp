#include "wzcommon/dialects/wzUtils_FB.h"

#include "wzcommon/dialects/wzDialectScript.h"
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
    const QString version = FBGetEngineVersion(Dataset);
    return ibfamily::GetColumnDefs(ddFB, Dataset, TableName, ColDefs, NameList, &version);
}

QString FBGetEngineVersion(TDataSet *Dataset)
{
    QString version =
        CatalogScalar(Dataset, QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database;"));
    while (!version.isEmpty() && version.back().isSpace())
        version.chop(1);
    return version;
}

} // namespace tabulix
