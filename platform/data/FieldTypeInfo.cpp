#include "platform/data/FieldTypeInfo.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tabulix {

bool IsIntegerFieldType(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftLongWord: case ftShortint: case ftByte:
        return true;
    default:
        return false;
    }
}

bool IsFloatFieldType(TFieldType type)
{
    switch (type) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle:
        return true;
    default:
        return false;
    }
}

bool IsStringFieldType(TFieldType type)
{
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
        return true;
    default:
        return false;
    }
}

bool IsMemoFieldType(TFieldType type)
{
    return type == ftMemo || type == ftWideMemo || type == ftFmtMemo || type == ftOraClob;
}

bool IsBinaryFieldType(TFieldType type)
{
    switch (type) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftStream:
        return true;
    default:
        return false;
    }
}

bool IsBlobFieldType(TFieldType type)
{
    return IsMemoFieldType(type)
        || (IsBinaryFieldType(type) && type != ftBytes && type != ftVarBytes);
}

bool IsDateTimeFieldType(TFieldType type)
{
    switch (type) {
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
    case ftTimeStampOffset:
        return true;
    default:
        return false;
    }
}

QMetaType MetaTypeOfFieldType(TFieldType type)
{
    if (type == ftBoolean)
        return QMetaType::fromType<bool>();
    if (IsIntegerFieldType(type))
        return QMetaType::fromType<qlonglong>();
    if (IsFloatFieldType(type))
        return QMetaType::fromType<double>();
    if (type == ftDate)
        return QMetaType::fromType<QDate>();
    if (type == ftTime)
        return QMetaType::fromType<QTime>();
    if (IsDateTimeFieldType(type))
        return QMetaType::fromType<QDateTime>();
    if (IsBinaryFieldType(type))
        return QMetaType::fromType<QByteArray>();
    return QMetaType::fromType<QString>();
}

QString FieldTypeName(TFieldType type)
{
    static const char *const names[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
        "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
        "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",
        "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
        "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
        "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte",
        "ftExtended", "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject",
        "ftSingle"};
    static_assert(sizeof(names) / sizeof(names[0]) == FieldTypeCount);
    if (type < 0 || type >= FieldTypeCount)
        return QString();
    return QString::fromLatin1(names[type]);
}

} // namespace tabulix
