#pragma once

// InterBase: column texts from system-table codes and the columns of a table.

#include "platform/data/DataSet.h"
#include "wzcommon/foundation/wzColDefs.h"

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

} // namespace tabulix
