#pragma once

// Families of field types: the one place that says whether a type holds a
// date, a number, text, bytes or a truth value. Value handling, display, the
// grid, the exporters and the report engine all ask here, so a type is never
// a number in one place and text in another. A caller that needs a narrower
// set builds it from these and says so in its own name.

#include "platform/data/FieldType.h"

#include <QMetaType>

namespace tabulix {

// Dates, times, date-times and time stamps. A time stamp with an offset is
// not one: no driver reads it as a date, and it travels as its text.
bool IsDateTimeDataType(TFieldType type);
bool IsIntegerDataType(TFieldType type); // every whole-number kind, counters and bytes included
bool IsFloatDataType(TFieldType type); // float, currency and the decimal kinds
// The decimal kinds (BCD, FMTBcd): kept as their exact text, not a double.
inline bool IsDecimalDataType(TFieldType type)
{
    return type == ftBCD || type == ftFMTBcd;
}
bool IsNumericDataType(TFieldType type); // integer or float
bool IsCharDataType(TFieldType type); // char, varchar and their wide forms
bool IsStringDataType(TFieldType type); // the char kinds and GUIDs, read as short text
bool IsMemoDataType(TFieldType type); // long text: memos and character large objects
bool IsTextDataType(TFieldType type); // the char kinds and the memos
bool IsBinaryBlobDataType(TFieldType type); // binary large objects, pictures and OLE objects
bool IsBinaryDataType(TFieldType type); // bytes, varbytes, binary blobs and streams
bool IsBlobDataType(TFieldType type); // memos and binary blobs
bool IsBooleanDataType(TFieldType type);

// The Qt type a bound parameter of this field type is sent as.
QMetaType MetaTypeOfDataType(TFieldType type);

} // namespace tabulix
