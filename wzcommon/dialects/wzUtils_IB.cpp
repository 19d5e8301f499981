#include "wzcommon/dialects/wzUtils_IB.h"

#include "wzcommon/dialects/wzUtils_IBFamily.h"

namespace tabulix {

QString IBColumnTypeText(TwzColDef *Def, int FieldType, bool NotNull, const QString &SubType,
                         const QString &DefaultSource, const QString &ComputedSource, const QString &FieldLength,
                         const QString &Precision, const QString &Scale, const QString &BytesPerCharacter,
                         const QString &SegmentLength, const QString &CharacterSet, const QString &Collation,
                         bool ClausesOnly)
{
    return ibfamily::ColumnTypeText(ddIB, Def, FieldType, NotNull, SubType, DefaultSource, ComputedSource,
                                    FieldLength, Precision, Scale, BytesPerCharacter, SegmentLength, CharacterSet,
                                    Collation, QString(), QString(), ClausesOnly);
}

QString IBGetColumnDefs(TDataSet *Dataset, const QString &TableName, TwzColDefs *ColDefs, TStrings *NameList)
{
    return ibfamily::GetColumnDefs(ddIB, Dataset, TableName, ColDefs, NameList, nullptr);
}

} // namespace tabulix
