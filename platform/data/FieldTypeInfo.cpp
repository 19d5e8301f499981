#include "platform/data/FieldTypeInfo.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tabulix {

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

bool IsStringDataType(TFieldType type)
{
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
        return true;
    default:
        return false;
    }
}

bool IsMemoDataType(TFieldType type)
{
    return type == ftMemo || type == ftWideMemo || type == ftFmtMemo || type == ftOraClob;
}

bool IsBinaryDataType(TFieldType type)
{
    switch (type) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftStream:
        return true;
    default:
        return false;
    }
}

bool IsBlobDataType(TFieldType type)
{
    return IsMemoDataType(type)
        || (IsBinaryDataType(type) && type != ftBytes && type != ftVarBytes);
}

bool IsDateTimeDataType(TFieldType type)
{
    switch (type) {
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
    case ftTimeStampOffset:
        return true;
    default:
        return false;
    }
}

QMetaType MetaTypeOfDataType(TFieldType type)
{
    if (type == ftBoolean)
        return QMetaType::fromType<bool>();
    if (IsIntegerDataType(type))
        return QMetaType::fromType<qlonglong>();
    if (IsFloatDataType(type))
        return QMetaType::fromType<double>();
    if (type == ftDate)
        return QMetaType::fromType<QDate>();
    if (type == ftTime)
        return QMetaType::fromType<QTime>();
    if (IsDateTimeDataType(type))
        return QMetaType::fromType<QDateTime>();
    if (IsBinaryDataType(type))
        return QMetaType::fromType<QByteArray>();
    return QMetaType::fromType<QString>();
}

} // namespace tabulix
