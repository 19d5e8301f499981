#include "wzcommon/dataexport/wzDBGridCellParams.h"

#include <exception>

namespace tabulix {

bool IsStringFieldType(TFieldType fieldType)
{
    switch (fieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        return true;
    default:
        return false;
    }
}

bool IsGridBinaryFieldType(TFieldType fieldType)
{
    switch (fieldType) {
    case ftUnknown:
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return true;
    default:
        return false;
    }
}

QString GetFieldGridText(const TField *field)
{
    if (!field)
        return QString();
    try {
        switch (field->DataType()) {
        case ftMemo:
        case ftOraClob:
        case ftWideMemo:
            return field->AsString();
        default:
            return field->DisplayText();
        }
    } catch (const std::exception &) {
        return QString();
    }
}

} // namespace tabulix
