#pragma once

// What the InterBase and Firebird units share: the column text written
// from system-table codes and the column reader over RDB$RELATION_FIELDS.
// The two units expose it under their own names; Firebird adds identity
// columns and the engine version.

#include "platform/data/DataSet.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QString>

namespace tabulix {

class TStrings;

namespace ibfamily {

QString ColumnTypeText(TDBDrv Drv, TwzColDef *Def, int FieldType, bool NotNull, const QString &SubType,
                       const QString &DefaultSource, const QString &ComputedSource, const QString &FieldLength,
                       const QString &Precision, const QString &Scale, const QString &BytesPerCharacter,
                       const QString &SegmentLength, const QString &CharacterSet, const QString &Collation,
                       const QString &IdentityType, const QString &IdentityParams, bool ClausesOnly);

// The column part of CREATE TABLE; identityVersion is the Firebird engine
// version when identity columns may exist, empty for InterBase.
QString GetColumnDefs(TDBDrv Drv, TDataSet *Dataset, const QString &TableName, TwzColDefs *ColDefs,
                      TStrings *NameList, const QString *EngineVersion);

} // namespace ibfamily
} // namespace tabulix
