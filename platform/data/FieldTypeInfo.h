#pragma once

// Families of field types, so that value handling and display decide once.

#include "platform/data/FieldType.h"

#include <QMetaType>

namespace tabulix {

bool IsIntegerDataType(TFieldType type);
bool IsFloatDataType(TFieldType type); // float, currency and the decimal kinds
bool IsStringDataType(TFieldType type); // char, varchar and their wide forms, GUIDs
bool IsMemoDataType(TFieldType type);
bool IsBlobDataType(TFieldType type); // memos and binary large objects
bool IsBinaryDataType(TFieldType type); // bytes and binary blobs
bool IsDateTimeDataType(TFieldType type); // dates, times and timestamps

// The Qt type a bound parameter of this field type is sent as.
QMetaType MetaTypeOfDataType(TFieldType type);

} // namespace tabulix
