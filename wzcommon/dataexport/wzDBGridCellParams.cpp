/*
 * Sorts field types into the groups that decide whether a cell shows text, a memo or a picture,
 * and reads a field's text so that a null field or a failed read gives an empty string.
 */
#include "wzcommon/dataexport/wzDBGridCellParams.h"

#include "platform/data/FieldTypeInfo.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <exception>

namespace tabulix {

bool IsStringFieldType(TFieldType fieldType)
{
    return IsCharDataType(fieldType);
}

bool IsGridBinaryFieldType(TFieldType fieldType)
{
    return fieldType == ftUnknown || fieldType == ftFmtMemo || IsBinaryBlobDataType(fieldType);
}

bool IsGridMemoType(TFieldType fieldType)
{
    return IsMemoDataType(fieldType) && fieldType != ftFmtMemo;
}

bool IsBinaryCellFieldType(TFieldType fieldType)
{
    // Names ftBytes and ftVarBytes, which IsGridBinaryFieldType does not, and leaves out its
    // ftUnknown, so the two tests are not interchangeable.
    return fieldType == ftBytes || fieldType == ftVarBytes || fieldType == ftFmtMemo
        || IsBinaryBlobDataType(fieldType);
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
        // Ignored: a value that cannot be read exports as an empty cell.
        return QString();
    }
}

} // namespace tabulix
