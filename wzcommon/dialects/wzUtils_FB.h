#pragma once

// Firebird: column texts from system-table codes with identity columns, the
// columns of a table and the engine version.

#include "platform/data/DataSet.h"
#include "wzcommon/foundation/wzColDefs.h"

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

} // namespace tabulix
