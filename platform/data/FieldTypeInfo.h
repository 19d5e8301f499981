#pragma once

// Families of field types, so that value handling and display decide once.

#include "platform/data/FieldType.h"

#include <QMetaType>

namespace tabulix {

bool IsIntegerFieldType(TFieldType type);
bool IsFloatFieldType(TFieldType type); // float, currency and the decimal kinds
bool IsStringFieldType(TFieldType type); // char, varchar and their wide forms, GUIDs
bool IsMemoFieldType(TFieldType type);
bool IsBlobFieldType(TFieldType type); // memos and binary large objects
bool IsBinaryFieldType(TFieldType type); // bytes and binary blobs
bool IsDateTimeFieldType(TFieldType type); // dates, times and timestamps

// The Qt type a bound parameter of this field type is sent as.
QMetaType MetaTypeOfFieldType(TFieldType type);

// The framework's name of the type ("ftString").
QString FieldTypeName(TFieldType type);

} // namespace tabulix
