/*
 * Holds a report's parameters as editable items and hands them to the database code as plain
 * values. A setter ignores an equal value; a different one is stored and passes through Changed,
 * which marks the owning report modified. The list fills and copies items by writing fields
 * directly, so those routes leave the report's modified mark alone. GetSQLParams turns the list
 * into detached TwzSQLParams records for opening a dataset.
 */
#include "wzreport/engine/wzReportParams.h"

#include "platform/classes/PropertyTable.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzreport/engine/wzReport.h"

namespace tabulix {

TwzParam::TwzParam(TCollection *collection)
    : TCollectionItem(collection)
{
}

void TwzParam::DefineProperties(TPropertyTable &table) const
{
    // The defaults declared below equal the field initialisers in the class. If one side changes
    // alone, a property left out of the stream reads back with a different value.
    TCollectionItem::DefineProperties(table);
    // A new item's value is "0": an empty value must be written to survive.
    table.SetWords("DataType", FieldTypeWords())
        .SetDefault("IsNull", false)
        .SetDefault("ValuePrompt", true)
        .SetDefault("Value", QStringLiteral("0"));
}

void TwzParam::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TwzParam *>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    TCollection *list = Collection();
    if (list)
        list->BeginUpdate();
    // The fields are written directly, bypassing the setters, so copying marks no report.
    // FOwnReport is not copied: the target stays with its own report.
    FName = other->FName;
    FDataType = other->FDataType;
    FIsNull = other->FIsNull;
    FValuePrompt = other->FValuePrompt;
    FValue = other->FValue;
    FPromptText = other->FPromptText;
    FPossibleValues = other->FPossibleValues;
    if (list)
        list->EndUpdate();
}

void TwzParam::Changed()
{
    // A parameter without a report, such as one in a repository's list, has nothing to mark.
    if (FOwnReport)
        FOwnReport->SetModified(true);
}

void TwzParam::SetName(const QString &value)
{
    if (value == FName)
        return;
    FName = value;
    Changed();
}

void TwzParam::SetDataType(TFieldType value)
{
    // The type is filtered before the comparison, so an unsupported type leaves both FDataType and
    // the report's modified mark as they were.
    switch (value) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftLongWord:
    case ftShortint:
    case ftExtended:
    case ftSingle:
        break;
    default:
        return;
    }
    if (value == FDataType)
        return;
    FDataType = value;
    Changed();
}

void TwzParam::SetIsNull(bool value)
{
    if (value == FIsNull)
        return;
    FIsNull = value;
    Changed();
}

void TwzParam::SetValuePrompt(bool value)
{
    if (value == FValuePrompt)
        return;
    FValuePrompt = value;
    Changed();
}

void TwzParam::SetValue(const QString &value)
{
    if (value == FValue)
        return;
    FValue = value;
    Changed();
}

void TwzParam::SetPromptText(const QString &value)
{
    if (value == FPromptText)
        return;
    FPromptText = value;
    Changed();
}

void TwzParam::SetPossibleValues(const QString &value)
{
    if (value == FPossibleValues)
        return;
    FPossibleValues = value;
    Changed();
}

// ---------------------------------------------------------------------------

TwzParamList::TwzParamList(TWZReport *report)
    : TCollection(CollectionItemClass<TwzParam>())
    , FOwnReport(report)
{
}

void TwzParamList::Assign(const TPersistent *source)
{
    if (!source)
        return;
    const auto *other = qobject_cast<const TwzParamList *>(source);
    if (!other) {
        TCollection::Assign(source);
        return;
    }
    // The update bracket is closed on the error path too; otherwise the collection would stay in
    // its updating state.
    BeginUpdate();
    try {
        Clear();
        for (int i = 0; i < other->Count(); ++i)
            Add()->Assign(other->GetParam(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TwzParam *TwzParamList::GetParam(int Index) const
{
    // The unchecked cast relies on the constructor naming TwzParam as the item class.
    return static_cast<TwzParam *>(Items(Index));
}

void TwzParamList::SetParam(int Index, const TwzParam *Value)
{
    GetParam(Index)->Assign(Value);
}

TwzParam *TwzParamList::Add()
{
    return static_cast<TwzParam *>(TCollection::Add());
}

TwzParam *TwzParamList::Add(const QString &AName, const QString &APromptText, const QString &AValue, bool AIsNull,
                            bool AValuePrompt, TFieldType ADataType, const QString &APossibleValues)
{
    TwzParam *p = Add();
    // Direct writes skip both Changed and the type filter of SetDataType, so ADataType is stored
    // as given.
    p->FName = AName;
    p->FPromptText = APromptText;
    p->FValue = AValue;
    p->FIsNull = AIsNull;
    p->FValuePrompt = AValuePrompt;
    p->FDataType = ADataType;
    p->FPossibleValues = APossibleValues;
    p->FOwnReport = FOwnReport;
    return p;
}

int TwzParamList::IndexOf(const QString &ParamName) const
{
    // With duplicate names the lowest index wins.
    for (int i = 0; i < Count(); ++i) {
        if (GetParam(i)->Name().compare(ParamName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TwzSQLParams TwzParamList::GetSQLParams() const
{
    TwzSQLParams result;
    result.reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        const TwzParam *p = GetParam(i);
        TwzSQLParam s;
        s.Name = p->Name();
        // Index is the position in the list at this moment. The records are copies, so a caller
        // can alter them, as a repository does with ValuePrompt, without touching the list.
        s.Index = i;
        s.Datatype = p->DataType();
        s.IsNull = p->IsNull();
        s.ValuePrompt = p->ValuePrompt();
        s.Value = p->Value();
        s.PromptText = p->PromptText();
        s.PossibleValues = p->PossibleValues();
        result.append(s);
    }
    return result;
}

} // namespace tabulix
