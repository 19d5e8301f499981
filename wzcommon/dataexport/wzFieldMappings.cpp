/*
 * Implements one source-to-target column mapping and the ordered set that holds such mappings,
 * plus a helper that writes text to a file or an open writer. An item's writers compare before
 * storing, then report to the owning set, which records that it was modified and, for changes that
 * matter to checking, that it has to be checked again. The set keeps summary flags about its
 * items: some are found on demand and remembered, others are recomputed by an explicit pass. Bulk
 * paths such as Assign and AddEx write the fields directly, so they bring over or refresh the
 * derived flags themselves.
 */
#include "wzcommon/dataexport/wzFieldMappings.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/DiskFloor.h"
#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QFile>
#include <QTextStream>

namespace tabulix {

namespace {

// Text made only of white space counts as blank here, so a name of three spaces is treated like an
// unset one by the validity and flag scans.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// Only the prefix decides and nothing is trimmed: "VEZ_EXPR..." is an expression, while the same
// text after a leading space is not. Callers that accept padded input have to trim it first.
bool IsExportExpression(const QString &text)
{
    return text.startsWith(QLatin1String("vez_expr"), Qt::CaseInsensitive);
}

// ---- TFieldMapping ---------------------------------------------------------

TFieldMapping::TFieldMapping(TCollection *collection) : TCollectionItem(collection)
{
}

// The defaults repeat the member initialisers of the class: unknown types, zero sizes and false
// flags. Change one and the other has to follow, or a new item no longer matches its declared
// defaults.
void TFieldMapping::DefineProperties(TPropertyTable &table) const
{
    TCollectionItem::DefineProperties(table);
    table.SetWords("SrcFieldType", FieldTypeWords())
        .SetWords("TrgFieldType", FieldTypeWords())
        .SetDefault("SrcFieldType", QStringLiteral("ftUnknown"))
        .SetDefault("TrgFieldType", QStringLiteral("ftUnknown"));
    for (const char *name : {"SrcFieldSize", "SrcFieldPrecision", "TrgFieldSize", "TrgFieldScale"})
        table.SetDefault(name, 0);
    for (const char *name : {"TrimSourceData", "TrgFieldNotNull", "TrgFieldComputedStored", "TrgPrimaryKey"})
        table.SetDefault(name, false);
}

// The cast gives null both for an item without a collection and for one held by some other kind of
// collection, so callers have to test the result.
TFieldMappings *TFieldMapping::Mappings() const
{
    return qobject_cast<TFieldMappings *>(Collection());
}

// It is const because only the set changes, not the item. Without an owning set there is nothing
// to mark. The set is marked modified in either case, while its checked state is dropped only when
// uncheck is true.
void TFieldMapping::OwnerChanged(bool uncheck) const
{
    TFieldMappings *owner = Mappings();
    if (!owner)
        return;
    owner->SetModified(true);
    if (uncheck)
        owner->FChecked = false;
}

// Returns true only when the value really changed, which lets the writers skip notification for
// repeated assignments. QString treats null and empty text as equal, so writing "" over an unset
// text is no change.
template <class T>
bool TFieldMapping::Store(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

void TFieldMapping::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TFieldMapping *>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    // An item may stand alone, so the update bracket is used only when there is a collection. It
    // keeps the field copies below together as one change, and each BeginUpdate needs its
    // EndUpdate.
    TCollection *owner = Collection();
    if (owner)
        owner->BeginUpdate();
    // The fields are copied directly because the writers have side effects that would disturb the
    // copy: SetSrcFieldName can reset the source type, and SetTrgFieldType can clear size and
    // scale. A new field of the class has to be added here and in IsEqualTo by hand.
    FSrcFieldName = other->FSrcFieldName;
    FSrcFieldType = other->FSrcFieldType;
    FSrcFieldSize = other->FSrcFieldSize;
    FSrcFieldPrecision = other->FSrcFieldPrecision;
    FTrgFieldName = other->FTrgFieldName;
    FTrgFieldType = other->FTrgFieldType;
    FTrgFieldSQLType = other->FTrgFieldSQLType;
    FTrgFieldSize = other->FTrgFieldSize;
    FTrgFieldScale = other->FTrgFieldScale;
    FTrgFieldNotNull = other->FTrgFieldNotNull;
    FTrgFieldComputed = other->FTrgFieldComputed;
    FTrgFieldCharset = other->FTrgFieldCharset;
    FTrgFieldCollation = other->FTrgFieldCollation;
    FTrgFieldIdentityType = other->FTrgFieldIdentityType;
    FTrgFieldIdentityParams = other->FTrgFieldIdentityParams;
    FTrgFieldComputedStored = other->FTrgFieldComputedStored;
    FTrgPrimaryKey = other->FTrgPrimaryKey;
    FTrgFieldDefaultValue = other->FTrgFieldDefaultValue;
    FTrgFieldDescription = other->FTrgFieldDescription;
    FTrgSQLSpecification = other->FTrgSQLSpecification;
    FTrgFileName = other->FTrgFileName;
    FTrgTotalsExpression = other->FTrgTotalsExpression;
    FSrcIsExpression = other->FSrcIsExpression;
    FTrgFileIsExpression = other->FTrgFileIsExpression;
    if (owner)
        owner->EndUpdate();
}

// A null argument is unequal rather than an error. The text comparisons respect letter case, so
// "Id" and "ID" differ here although the name lookups of the set treat them as the same.
bool TFieldMapping::IsEqualTo(const TFieldMapping *o) const
{
    if (!o)
        return false;
    return FSrcFieldName == o->FSrcFieldName && FSrcFieldType == o->FSrcFieldType && FSrcFieldSize == o->FSrcFieldSize
           && FSrcFieldPrecision == o->FSrcFieldPrecision && FTrgFieldName == o->FTrgFieldName
           && FTrgFieldType == o->FTrgFieldType && FTrgFieldSQLType == o->FTrgFieldSQLType
           && FTrgFieldSize == o->FTrgFieldSize && FTrgFieldScale == o->FTrgFieldScale
           && FTrgFieldNotNull == o->FTrgFieldNotNull && FTrgFieldComputed == o->FTrgFieldComputed
           && FTrgFieldCharset == o->FTrgFieldCharset && FTrgFieldCollation == o->FTrgFieldCollation
           && FTrgFieldIdentityType == o->FTrgFieldIdentityType && FTrgFieldIdentityParams == o->FTrgFieldIdentityParams
           && FTrgFieldComputedStored == o->FTrgFieldComputedStored && FTrgPrimaryKey == o->FTrgPrimaryKey
           && FTrgFieldDefaultValue == o->FTrgFieldDefaultValue && FTrgFieldDescription == o->FTrgFieldDescription
           && FTrgSQLSpecification == o->FTrgSQLSpecification && FTrgFileName == o->FTrgFileName
           && FTrgTotalsExpression == o->FTrgTotalsExpression;
}

bool TFieldMapping::IsTrgAutoInc() const
{
    // The column type or an identity type settles the answer without looking at the SQL type name.
    if (FTrgFieldType == ftAutoInc || !FTrgFieldIdentityType.isEmpty())
        return true;
    // Asked for every cell: the answer is kept with a copy of the type name
    // it was found for. While the copy shares the name's text, that text
    // cannot change, so the same text where it was means the same answer.
    if (FTrgFieldSQLType.constData() != FAutoIncTypeName.constData()
        || FTrgFieldSQLType.size() != FAutoIncTypeName.size()) {
        // The words may stand anywhere in the name: "BIGSERIAL" contains "serial" and "int
        // IDENTITY(1,1)" contains "identity", so both count as auto-increment.
        const QString sqlType = FTrgFieldSQLType.toLower();
        FAutoIncByTypeName = sqlType.contains(QLatin1String("autoinc")) || sqlType.contains(QLatin1String("identity"))
                             || sqlType.contains(QLatin1String("serial"));
        // Holding this copy also keeps the old text alive, so a later type name cannot turn up at
        // the same address and be mistaken for it.
        FAutoIncTypeName = FTrgFieldSQLType;
    }
    return FAutoIncByTypeName;
}

QString TFieldMapping::TrgSQLSpecification() const
{
    // A stored text wins over all attributes and is returned unchanged, so later edits to type,
    // size or scale do not show in it.
    if (!FTrgSQLSpecification.isEmpty())
        return FTrgSQLSpecification;
    TwzColDef column;
    // The target attributes are used when they say something the source cannot: an explicit SQL
    // type, or a target type while the source type is unknown. With both types known and no SQL
    // type, the source branch is taken and target size, default and the like play no part.
    if (!FTrgFieldSQLType.isEmpty() || (FSrcFieldType == ftUnknown && FTrgFieldType != ftUnknown)) {
        column.SetDataType(FTrgFieldType);
        column.SetSQLType(FTrgFieldSQLType);
        column.SetSize(FTrgFieldSize);
        column.SetScale(FTrgFieldScale);
        column.SetRequired(FTrgFieldNotNull);
        column.SetDefaultValue(FTrgFieldDefaultValue);
        column.SetComputed(FTrgFieldComputed);
        column.SetComputedStored(FTrgFieldComputedStored);
        column.SetCharset(FTrgFieldCharset);
        column.SetCollation(FTrgFieldCollation);
        column.SetIdentityType(FTrgFieldIdentityType);
        column.SetIdentityParams(FTrgFieldIdentityParams);
        column.SetComment(FTrgFieldDescription);
        column.SetPrimaryFlag(FTrgPrimaryKey);
    } else {
        column.SetDataType(FSrcFieldType);
        // A character column needs a length: a source size of 40 gives 40, while 0 falls back to
        // 254. Other source types pass on no size.
        if (IsCharDataType(FSrcFieldType))
            column.SetSize(FSrcFieldSize > 0 ? FSrcFieldSize : 254);
    }
    // An item outside a set has no target to build for, so the text is then built for an unknown
    // engine and driver.
    const TFieldMappings *owner = Mappings();
    return GetColumnTypeSQL(nullptr, &column, owner ? owner->TargetDBE() : grwUnknown,
                            owner ? owner->TargetDbDrv() : ddUnknown, false, ddUnknown);
}

void TFieldMapping::SetSrcFieldName(const QString &value)
{
    if (!Store(FSrcFieldName, value))
        return;
    // Switching between a field name and an expression makes the known source type meaningless, so
    // it goes back to unknown. Replacing one field name with another, or one expression with
    // another, keeps the type.
    const bool isExpression = IsExportExpression(value);
    if (isExpression != FSrcIsExpression) {
        FSrcIsExpression = isExpression;
        FSrcFieldType = ftUnknown;
    }
    if (TFieldMappings *owner = Mappings()) {
        if (isExpression)
            owner->NoteExpression();
    }
    OwnerChanged(true);
}

void TFieldMapping::SetTrgFieldName(const QString &value)
{
    if (Store(FTrgFieldName, value))
        OwnerChanged(true);
}

// The new type is stored even without an owning set, but the size rule below depends on the set's
// target driver, so a lone item keeps its size and scale.
void TFieldMapping::SetTrgFieldType(TFieldType value)
{
    if (!Store(FTrgFieldType, value))
        return;
    TFieldMappings *owner = Mappings();
    if (!owner)
        return;
    switch (owner->TargetDbDrv()) {
    case ddASCII:
    case ddTXT:
    case ddCSV:
    case ddDBASESimple: break; // text targets keep widths for types without a size
    default:
        // For other targets a leftover size would be wrong: going from a sized type with size 40
        // to a type without one clears both size and scale to 0.
        if (!FieldTypeHasSize(value)) {
            FTrgFieldSize = 0;
            FTrgFieldScale = 0;
        }
    }
    OwnerChanged(true);
}

void TFieldMapping::SetTrgFieldSQLType(const QString &value)
{
    // The trimmed value is what gets compared, so " int " over a stored "int" changes nothing. A
    // new type name marks the set modified but leaves its checked state alone.
    if (Store(FTrgFieldSQLType, value.trimmed()))
        OwnerChanged(false);
}

void TFieldMapping::SetTrgFileName(const QString &value)
{
    if (!Store(FTrgFileName, value.trimmed()))
        return;
    // The flag is taken from the stored, trimmed text, so padding around an expression does not
    // hide it. It has to be set before the set is told about the expression.
    FTrgFileIsExpression = IsExportExpression(FTrgFileName);
    if (TFieldMappings *owner = Mappings()) {
        if (FTrgFileIsExpression)
            owner->NoteExpression();
        // Called for its effect, not its result: it lets the set remember that a target column
        // name exists. UpdateTargetFlags then reads the items, so both calls must come after the
        // new file name is stored.
        owner->HasTargetColumns();
        owner->UpdateTargetFlags();
    }
    OwnerChanged(true);
}

void TFieldMapping::SetTrgTotalsExpression(const QString &value)
{
    if (!Store(FTrgTotalsExpression, value))
        return;
    if (TFieldMappings *owner = Mappings()) {
        // The scan in HasExpressions looks at source names and file names only, so a totals
        // expression has to be announced here to count.
        if (!value.isEmpty())
            owner->NoteExpression();
        owner->UpdateTargetFlags();
    }
    OwnerChanged(true);
}

// The writers that only mark the owning set modified.
#define TABULIX_MODIFYING_WRITER(Name, Type, Field)                                                                    \
    void TFieldMapping::Set##Name(Type value)                                                                          \
    {                                                                                                                  \
        if (Store(Field, value))                                                                                       \
            OwnerChanged(false);                                                                                       \
    }

// Each of these leaves the set's checked state as it was. Writing 20 over a TrgFieldSize of 10
// stores it and marks the set modified; writing 20 again does nothing.
TABULIX_MODIFYING_WRITER(SrcFieldSize, int, FSrcFieldSize)
TABULIX_MODIFYING_WRITER(SrcFieldPrecision, int, FSrcFieldPrecision)
TABULIX_MODIFYING_WRITER(TrgFieldSize, int, FTrgFieldSize)
TABULIX_MODIFYING_WRITER(TrgFieldScale, int, FTrgFieldScale)
TABULIX_MODIFYING_WRITER(TrgFieldNotNull, bool, FTrgFieldNotNull)
TABULIX_MODIFYING_WRITER(TrgPrimaryKey, bool, FTrgPrimaryKey)
TABULIX_MODIFYING_WRITER(TrgFieldComputedStored, bool, FTrgFieldComputedStored)
TABULIX_MODIFYING_WRITER(TrgFieldComputed, const QString &, FTrgFieldComputed)
TABULIX_MODIFYING_WRITER(TrgFieldCharset, const QString &, FTrgFieldCharset)
TABULIX_MODIFYING_WRITER(TrgFieldCollation, const QString &, FTrgFieldCollation)
TABULIX_MODIFYING_WRITER(TrgFieldIdentityType, const QString &, FTrgFieldIdentityType)
TABULIX_MODIFYING_WRITER(TrgFieldIdentityParams, const QString &, FTrgFieldIdentityParams)
TABULIX_MODIFYING_WRITER(TrgFieldDefaultValue, const QString &, FTrgFieldDefaultValue)
TABULIX_MODIFYING_WRITER(TrgFieldDescription, const QString &, FTrgFieldDescription)

#undef TABULIX_MODIFYING_WRITER

// ---- TFieldMappings --------------------------------------------------------

TFieldMappings::TFieldMappings(TCollectionItemClass FieldMappingClass, TPersistent *owner)
    : TMappingsCollection(std::move(FieldMappingClass), owner)
{
    SetToDefaults();
}

TFieldMappings::~TFieldMappings() = default;

// The flags for expressions and target columns are found again from the remaining items when next
// asked for. Those for target files and totals expressions are plain values and stay false until
// UpdateTargetFlags runs or they are set.
void TFieldMappings::SetToDefaults()
{
    ResetSettings();
    FHasExpressions = false;
    FHasTargetColumns = false;
    FHasTargetFiles = false;
    FHasTargetTotalsExpressions = false;
    FKeyFields.clear();
    FTargetDBE = grwUnknown;
    FTargetDbDrv = ddUnknown;
    FParams.Clear();
    FTargetTypesInitialized = false;
    FChecked = false;
}

TFieldMapping *TFieldMappings::AddEx(const QString &aSrcFieldName, const QString &aTrgFieldName,
                                     const QString &aTrgFieldSQLType, TFieldType aTrgFieldType, int aTrgFieldSize,
                                     int aTrgFieldScale, bool aTrgPrimaryKey, bool aTrgFieldNotNull,
                                     bool aTrgFieldComputedStored, const QString &aTrgFieldDefaultValue,
                                     const QString &aTrgSQLSpecification, const QString &aTrgFieldDescription,
                                     const QString &aTrgFieldComputed, const QString &aTrgFileName,
                                     const QString &aTrgTotalsExpression)
{
    // The cast relies on the item class given to the constructor being TFieldMapping or derived
    // from it.
    auto *m = static_cast<TFieldMapping *>(TCollection::Add());
    m->FSrcFieldName = aSrcFieldName.trimmed();
    m->FTrgFieldName = aTrgFieldName.trimmed();
    m->FTrgFieldSQLType = aTrgFieldSQLType.trimmed();
    m->FTrgFieldType = aTrgFieldType;
    m->FTrgFieldSize = aTrgFieldSize;
    m->FTrgFieldScale = aTrgFieldScale;
    m->FTrgPrimaryKey = aTrgPrimaryKey;
    m->FTrgFieldNotNull = aTrgFieldNotNull;
    m->FTrgFieldComputedStored = aTrgFieldComputedStored;
    m->FTrgFieldDefaultValue = aTrgFieldDefaultValue;
    m->FTrgSQLSpecification = aTrgSQLSpecification;
    m->FTrgFieldDescription = aTrgFieldDescription;
    m->FTrgFieldComputed = aTrgFieldComputed;
    m->FTrgFileName = aTrgFileName;
    m->FTrgTotalsExpression = aTrgTotalsExpression;
    // Direct writes skip the detection in the writers, so both expression flags are worked out
    // here, after the source name was trimmed.
    m->FSrcIsExpression = IsExportExpression(m->FSrcFieldName);
    m->FTrgFileIsExpression = IsExportExpression(m->FTrgFileName);
    SetStyle(mpXML);
    // Run once the fields are filled, since these calls read the new item along with the others.
    HasTargetColumns();
    UpdateTargetFlags();
    SetModified(true);
    return m;
}

int TFieldMappings::IndexOfSrcName(const QString &FieldName) const
{
    // An exact match anywhere wins over an unquoted one: with "ID" in quotes at 0 and a bare ID at
    // 1, looking for ID gives 1. Only when this pass finds nothing does the second one strip
    // quotes, and then the quoted item at 0 would be found.
    for (int i = 0; i < Count(); ++i) {
        if (SameMappingName(GetItem(i)->SrcFieldName(), FieldName))
            return i;
    }
    // A bare name also finds its double-quoted form, never the other way.
    if (IsDoubleQuoted(FieldName))
        return -1;
    for (int i = 0; i < Count(); ++i) {
        if (SameMappingName(UnquoteDouble(GetItem(i)->SrcFieldName()), FieldName))
            return i;
    }
    return -1;
}

// Works in the same two passes as IndexOfSrcName: names as stored first, then with their double
// quotes removed, the second only for a name that is not quoted itself.
int TFieldMappings::IndexOfTrgName(const QString &FieldName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameMappingName(GetItem(i)->TrgFieldName(), FieldName))
            return i;
    }
    if (IsDoubleQuoted(FieldName))
        return -1;
    for (int i = 0; i < Count(); ++i) {
        if (SameMappingName(UnquoteDouble(GetItem(i)->TrgFieldName()), FieldName))
            return i;
    }
    return -1;
}

bool TFieldMappings::HasNotNull() const
{
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->TrgFieldNotNull())
            return true;
    }
    return false;
}

// The position is zero-based, -1 when every mapping is usable. A mapping may lack a source if the
// target fills the column itself, by auto-increment or a computed expression, and may lack a
// target column if it names a target file.
int TFieldMappings::GetFirstInvalidPos() const
{
    for (int i = 0; i < Count(); ++i) {
        const TFieldMapping *m = GetItem(i);
        const bool noSource = isBlank(m->SrcFieldName()) && !m->IsTrgAutoInc() && isBlank(m->TrgFieldComputed());
        const bool noTarget = isBlank(m->TrgFieldName()) && isBlank(m->TrgFileName());
        if (noSource || noTarget)
            return i;
    }
    return -1;
}

void TFieldMappings::CheckForInvalid() const
{
    RaiseInvalidPosition(GetFirstInvalidPos());
}

// Passing -1 as k leaves no item out, so the call then finds the first identity mapping of the
// whole set.
int TFieldMappings::GetAnotherIdentity(int k) const
{
    for (int i = 0; i < Count(); ++i) {
        if (i != k && GetItem(i)->IsTrgAutoInc())
            return i;
    }
    return -1;
}

// Only a positive answer is remembered. While there is no expression each call scans the items
// again, which is how directly filled items are noticed; the loop stops at the first hit.
bool TFieldMappings::HasExpressions() const
{
    if (!FHasExpressions) {
        for (int i = 0; i < Count() && !FHasExpressions; ++i)
            FHasExpressions = GetItem(i)->SrcIsExpression() || GetItem(i)->TrgFileIsExpression();
    }
    return FHasExpressions;
}

// Follows the same pattern as HasExpressions: one non-blank target name is enough and is
// remembered, even if that name is cleared later.
bool TFieldMappings::HasTargetColumns() const
{
    if (!FHasTargetColumns) {
        for (int i = 0; i < Count() && !FHasTargetColumns; ++i)
            FHasTargetColumns = !isBlank(GetItem(i)->TrgFieldName());
    }
    return FHasTargetColumns;
}

// Both flags start from false, so unlike the remembered ones they can fall back when the last file
// name or totals expression is removed. Values given through the setters are overwritten.
void TFieldMappings::UpdateTargetFlags()
{
    FHasTargetFiles = false;
    FHasTargetTotalsExpressions = false;
    for (int i = 0; i < Count(); ++i) {
        FHasTargetFiles = FHasTargetFiles || !isBlank(GetItem(i)->TrgFileName());
        FHasTargetTotalsExpressions = FHasTargetTotalsExpressions || !isBlank(GetItem(i)->TrgTotalsExpression());
    }
}

// SQL Server takes explicit values for an identity column only with IDENTITY_INSERT on. That
// matters when such a column has a source; with a blank source the server numbers the rows and the
// answer is false.
bool TFieldMappings::NeedIdentityInsert() const
{
    if (FTargetDbDrv != ddMSSQL && FTargetDbDrv != ddMSSQLCE)
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TFieldMapping *m = GetItem(i);
        if (!isBlank(m->SrcFieldName()) && m->IsTrgAutoInc())
            return true;
    }
    return false;
}

// Estimates a row's width by adding one width per mapping: the target size, else the source size,
// else a guess by type. Sizes 20 and 0 with the second a memo give 20 + 255 = 275. An empty set
// gives 0.
int TFieldMappings::RowSize() const
{
    int total = 0;
    for (int i = 0; i < Count(); ++i) {
        const TFieldMapping *m = GetItem(i);
        int width = m->TrgFieldSize();
        if (width == 0)
            width = m->SrcFieldSize();
        if (width == 0) {
            // The target type decides the guess, with the source type standing in when it is
            // unknown.
            const TFieldType type = m->TrgFieldType() != ftUnknown ? m->TrgFieldType() : m->SrcFieldType();
            switch (type) {
            case ftBlob:
            case ftMemo:
            case ftTypedBinary:
            case ftOraBlob:
            case ftOraClob:
            case ftWideMemo: width = 255; break;
            default: {
                // The SQL type name has to match as a whole: "TEXT" gives 255, while "text(10)"
                // gets the general 30.
                const QString sqlType = m->TrgFieldSQLType().toLower();
                width = (sqlType == QLatin1String("text") || sqlType == QLatin1String("memo")) ? 255 : 30;
            }
            }
        }
        total += width;
    }
    return total;
}

void TFieldMappings::SetKeyFields(const QString &value)
{
    if (value == FKeyFields)
        return;
    FKeyFields = value;
    SetModified(true);
}

void TFieldMappings::Assign(const TPersistent *Source)
{
    const auto *other = qobject_cast<const TFieldMappings *>(Source);
    if (!other) {
        TCollection::Assign(Source);
        return;
    }
    AssignFrom(*other, [&] {
        // These two are asked through their methods because the other set may not have scanned its
        // items yet; its raw field could still be false.
        FHasExpressions = other->HasExpressions();
        FHasTargetColumns = other->HasTargetColumns();
        FHasTargetFiles = other->FHasTargetFiles;
        FHasTargetTotalsExpressions = other->FHasTargetTotalsExpressions;
        FKeyFields = other->FKeyFields;
        FTargetDBE = other->FTargetDBE;
        FTargetDbDrv = other->FTargetDbDrv;
        FParams.Assign(other->FParams);
        FTargetTypesInitialized = other->FTargetTypesInitialized;
        FChecked = other->FChecked;
    });
}

void TFieldMappings::Assign(const TStrings &Source)
{
    AssignNameValueLines(Source, [](TCollectionItem *item, const QString &name, const QString &value) {
        auto *m = static_cast<TFieldMapping *>(item);
        m->FSrcFieldName = name;
        m->FTrgFieldName = value;
    });
}

bool TFieldMappings::IsEqualTo(const TFieldMappings *o) const
{
    // The counts are compared first, which also keeps the pairwise loop below inside both sets.
    if (!o || Count() != o->Count() || !SameSettings(*o))
        return false;
    // Asking HasExpressions and HasTargetColumns avoids a false difference when only one set has
    // already looked. The checked state counts as well, so sets with equal items differ if just
    // one was checked.
    const bool sameOwn = HasExpressions() == o->HasExpressions() && HasTargetColumns() == o->HasTargetColumns()
                         && FHasTargetFiles == o->FHasTargetFiles
                         && FHasTargetTotalsExpressions == o->FHasTargetTotalsExpressions && FKeyFields == o->FKeyFields
                         && FTargetDBE == o->FTargetDBE && FTargetDbDrv == o->FTargetDbDrv
                         && FParams.Text() == o->FParams.Text() && FTargetTypesInitialized == o->FTargetTypesInitialized
                         && FChecked == o->FChecked;
    if (!sameOwn)
        return false;
    for (int i = 0; i < Count(); ++i) {
        if (!GetItem(i)->IsEqualTo(o->GetItem(i)))
            return false;
    }
    return true;
}

// ---- WriteTextToFile -------------------------------------------------------

void WriteTextToFile(const QString &FileName, const QString &Text, bool Append, QTextStream *Writer)
{
    // A given writer takes precedence: FileName and Append are then ignored and the encoding is
    // the writer's own.
    if (Writer) {
        *Writer << Text;
        return;
    }
    const QByteArray bytes = Text.toUtf8();
    if (Append) {
        // The file object is local, so leaving the block, by return or by exception, closes the
        // file.
        TFlooredFile<QFile> file(TDiskFloor::ForFile(FileName), FileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
        // The count is in UTF-8 bytes, not characters: "é" needs 2. A short write raises, but what
        // already reached the file stays there, unlike in the replacing path below.
        if (file.write(bytes) != bytes.size())
            throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, file.errorString()));
        return;
    }
    writeFileAtomically(FileName, bytes, true);
}

} // namespace tabulix
