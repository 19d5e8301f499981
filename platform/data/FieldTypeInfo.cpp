/*
 * Sorts field types into families with plain switches and comparisons, then combines narrow
 * families into wider ones, so a type added to a switch here also reaches the wider tests built on
 * it. A type outside a family gives false. The families overlap, and the mapping to Qt types at
 * the end depends on the order in which it asks them.
 */
#include "platform/data/FieldTypeInfo.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tabulix {

bool IsDateTimeDataType(TFieldType type)
{
    switch (type) {
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
        return true;
    default:
        return false;
    }
}

bool IsIntegerDataType(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftLongWord: case ftShortint: case ftByte:
        return true;
    default:
        return false;
    }
}

bool IsFloatDataType(TFieldType type)
{
    switch (type) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle:
        return true;
    default:
        return false;
    }
}

bool IsNumericDataType(TFieldType type)
{
    return IsIntegerDataType(type) || IsFloatDataType(type);
}

bool IsCharDataType(TFieldType type)
{
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar:
        return true;
    default:
        return false;
    }
}

bool IsStringDataType(TFieldType type)
{
    // A GUID counts as a string here but not in IsTextDataType, which builds on the char kinds
    // directly.
    return IsCharDataType(type) || type == ftGuid;
}

bool IsMemoDataType(TFieldType type)
{
    return type == ftMemo || type == ftWideMemo || type == ftFmtMemo || type == ftOraClob;
}

bool IsTextDataType(TFieldType type)
{
    return IsCharDataType(type) || IsMemoDataType(type);
}

bool IsBinaryBlobDataType(TFieldType type)
{
    switch (type) {
    case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
        return true;
    default:
        return false;
    }
}

bool IsBinaryDataType(TFieldType type)
{
    // ftBytes, ftVarBytes and ftStream are binary without being blobs, so IsBlobDataType is false
    // for them.
    return type == ftBytes || type == ftVarBytes || type == ftStream || IsBinaryBlobDataType(type);
}

bool IsBlobDataType(TFieldType type)
{
    return IsMemoDataType(type) || IsBinaryBlobDataType(type);
}

bool IsBooleanDataType(TFieldType type)
{
    return type == ftBoolean;
}

QMetaType MetaTypeOfDataType(TFieldType type)
{
    if (IsBooleanDataType(type))
        return QMetaType::fromType<bool>();
    if (IsIntegerDataType(type))
        return QMetaType::fromType<qlonglong>();
    if (IsFloatDataType(type))
        return QMetaType::fromType<double>();
    // ftDate and ftTime also satisfy IsDateTimeDataType, so they must be tested before it;
    // otherwise a date would be sent as a QDateTime.
    if (type == ftDate)
        return QMetaType::fromType<QDate>();
    if (type == ftTime)
        return QMetaType::fromType<QTime>();
    if (IsDateTimeDataType(type))
        return QMetaType::fromType<QDateTime>();
    if (IsBinaryDataType(type))
        return QMetaType::fromType<QByteArray>();
    // Reached by char kinds, memos and GUIDs, and by types in no family, such as ftTimeStampOffset
    // or ftUnknown.
    return QMetaType::fromType<QString>();
}

} // namespace tabulix
