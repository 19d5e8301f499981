/*
 * Implements one table mapping and the ordered set that holds such mappings, together with the
 * conversion between dataset types and their text names. A mapping owns its field mappings; its
 * writers compare before they store, and a change travels through OwnerChanged to the owning set's
 * modified flag. Bulk operations of the set (AddEx, ClearTrgAttrs, assigning from lines) write the
 * private fields directly, as a friend, and so bypass the writers. Lookups go through
 * SameMappingName, while the equality tests compare texts exactly. GetFirstInvalidPos looks for
 * incomplete mappings, and CheckForInvalid hands its result on to be raised.
 */
#include "wzcommon/dataexport/wzTableMappings.h"

#include "platform/classes/PropertyTable.h"

#include <array>

namespace tabulix {

namespace {

// Pairs a dataset type with its name in mapping texts. tmtTable has no entry, because both
// conversions below fall back to it.
struct DatasetTypeName {
    TTableMappingDatasetType type;
    const char *name;
};

// In the order StrToDatasetType tries them; "Table" is what anything else reads as.
constexpr std::array<DatasetTypeName, 5> kDatasetTypeNames{{
    {tmtSQLText, "SQLText"},
    {tmtSQLFile, "SQLFile"},
    {tmtSQLQueryPlan, "SQLQueryPlan"},
    {tmtJobStatistics, "JobStatistics"},
    {tmtSessions, "DbSessions"},
}};

// A text of nothing but whitespace counts as blank, so a name of three spaces is treated like an
// empty one.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Spaces go everywhere, other whitespace only at the ends: " my id" followed by a tab first
// becomes "myid" plus the tab, then "myid". A tab between two letters stays.
QString withoutBlanks(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out.trimmed();
}

} // namespace

QString DatasetTypeToStr(TTableMappingDatasetType Type)
{
    for (const DatasetTypeName &entry : kDatasetTypeNames) {
        if (entry.type == Type)
            return QString::fromLatin1(entry.name);
    }
    // Reached for tmtTable and for a value that has no entry in the table.
    return QStringLiteral("Table");
}

// Reads the names DatasetTypeToStr writes, not the enumerator names: "DbSessions" gives
// tmtSessions, but "tmtSessions" matches no entry and gives tmtTable. "Table" itself also arrives
// at the fallback.
TTableMappingDatasetType StrToDatasetType(const QString &Text)
{
    for (const DatasetTypeName &entry : kDatasetTypeNames) {
        if (SameMappingName(Text, QLatin1String(entry.name)))
            return entry.type;
    }
    return tmtTable;
}

// ---- TTableMapping ---------------------------------------------------------

TTableMapping::TTableMapping(TCollection *collection)
    : TCollectionItem(collection)
    , FFieldMappings(new TFieldMappings(CollectionItemClass<TFieldMapping>(), this))
{
    // Nested in the table mapping's own text: no declaration, no mark.
    FFieldMappings->SetIncludeBOM(false);
    FFieldMappings->SetIncludeXMLDocHeader(false);
    FFieldMappings->SetSerializeSoftwareDetails(false);
    FFieldMappings->SetSaveToFileOffset(6);
    SetToDefaults();
}

TTableMapping::~TTableMapping()
{
    // The set was created in the constructor and belongs to this mapping; Assign and
    // SetFieldMappings copy into it and do not replace the pointer.
    delete FFieldMappings;
}

void TTableMapping::DefineProperties(TPropertyTable &table) const
{
    TCollectionItem::DefineProperties(table);
    // The words follow the declaration order of TTableMappingDatasetType, which differs from the
    // order in kDatasetTypeNames; a new enumerator needs its word at the same place here. The
    // defaults must agree with SetToDefaults.
    table
        .SetWords("SrcDatasetType",
                  {QStringLiteral("tmtTable"), QStringLiteral("tmtSQLText"), QStringLiteral("tmtSQLFile"),
                   QStringLiteral("tmtJobStatistics"), QStringLiteral("tmtSessions"),
                   QStringLiteral("tmtSQLQueryPlan")})
        .SetDefault("SrcDatasetType", QStringLiteral("tmtTable"))
        .SetDefault("TrgHtmlStepNo", 1)
        .SetDefault("Exported", false);
}

// Resets only these values; table names, file name, titles and field mappings keep what they have.
// The fields are written directly, so the owning set is not told.
void TTableMapping::SetToDefaults()
{
    FExported = false;
    FSrcDatasetType = tmtTable;
    FTrgHtmlStepNo = 1;
    FRecordLogFileName.clear();
    FBadRecordLogFileName.clear();
    FSQLStatementType.clear();
    FExportMode.clear();
}

TTableMappings *TTableMapping::Mappings() const
{
    return qobject_cast<TTableMappings *>(Collection());
}

// Does nothing for a mapping that stands alone or sits in another kind of collection, so the
// writers work without an owner.
void TTableMapping::OwnerChanged() const
{
    if (TTableMappings *owner = Mappings())
        owner->SetModified(true);
}

// Shared by the text writers. The comparison comes first so that storing an equal text leaves the
// set's modified flag alone; the result tells whether the field changed.
bool TTableMapping::StoreText(QString &field, const QString &value)
{
    if (field == value)
        return false;
    field = value;
    OwnerChanged();
    return true;
}

void TTableMapping::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TTableMapping *>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    // The update bracket makes the copy one change for the owning collection. BeginUpdate and
    // EndUpdate must stay paired, hence the second EndUpdate in the catch block before the
    // exception goes on.
    TCollection *owner = Collection();
    if (owner)
        owner->BeginUpdate();
    try {
        FSrcDatasetTitle = other->FSrcDatasetTitle;
        FSrcDatasetType = other->FSrcDatasetType;
        FSrcSQLFile = other->FSrcSQLFile;
        FSrcSQLText = other->FSrcSQLText;
        FSrcTableName = other->FSrcTableName;
        FSrcDbObjectName = other->FSrcDbObjectName;
        FTrgTableName = other->FTrgTableName;
        FTrgTableDescription = other->FTrgTableDescription;
        FTrgFileName = other->FTrgFileName;
        FTrgTableTitle = other->FTrgTableTitle;
        FTrgHtmlDocTitle = other->FTrgHtmlDocTitle;
        FTrgHtmlTableId = other->FTrgHtmlTableId;
        FTrgHtmlStepNo = other->FTrgHtmlStepNo;
        FTrgSheetName = other->FTrgSheetName;
        FTrgRangeName = other->FTrgRangeName;
        FRecordLogFileName = other->FRecordLogFileName;
        FBadRecordLogFileName = other->FBadRecordLogFileName;
        FSQLStatementType = other->FSQLStatementType;
        FExportMode = other->FExportMode;
        FExported = other->FExported;
        FFieldMappings->Clear();
        if (other->FFieldMappings)
            FFieldMappings->Assign(other->FFieldMappings);
    } catch (...) {
        if (owner)
            owner->EndUpdate();
        throw;
    }
    if (owner)
        owner->EndUpdate();
}

// Texts are compared exactly, letter case included, unlike in the IndexOf lookups. The field
// mappings are compared last, once the plain values agree.
bool TTableMapping::IsEqualTo(const TTableMapping *o) const
{
    if (!o)
        return false;
    const bool same = FSrcTableName == o->FSrcTableName && FSrcDbObjectName == o->FSrcDbObjectName
                      && FTrgTableName == o->FTrgTableName && FTrgTableDescription == o->FTrgTableDescription
                      && FTrgFileName == o->FTrgFileName && FTrgTableTitle == o->FTrgTableTitle
                      && FTrgHtmlDocTitle == o->FTrgHtmlDocTitle && FTrgHtmlTableId == o->FTrgHtmlTableId
                      && FTrgHtmlStepNo == o->FTrgHtmlStepNo && FTrgSheetName == o->FTrgSheetName
                      && FTrgRangeName == o->FTrgRangeName && FRecordLogFileName == o->FRecordLogFileName
                      && FBadRecordLogFileName == o->FBadRecordLogFileName
                      && FSQLStatementType == o->FSQLStatementType && FExportMode == o->FExportMode;
    if (!same)
        return false;
    // Two absent field sets count as equal, one absent set does not; past this point both pointers
    // are valid.
    if (!FFieldMappings || !o->FFieldMappings)
        return !FFieldMappings && !o->FFieldMappings;
    return FFieldMappings->IsEqualTo(o->FFieldMappings);
}

void TTableMapping::SetFieldMappings(const TFieldMappings *value)
{
    FFieldMappings->Assign(value);
    OwnerChanged();
}

void TTableMapping::SetSrcDatasetType(TTableMappingDatasetType value)
{
    if (value == FSrcDatasetType)
        return;
    FSrcDatasetType = value;
    OwnerChanged();
}

void TTableMapping::SetTrgFileName(const QString &value)
{
    if (value == FTrgFileName)
        return;
    FTrgFileName = value.trimmed();
    OwnerChanged();
}

void TTableMapping::SetTrgHtmlTableId(const QString &value)
{
    StoreText(FTrgHtmlTableId, withoutBlanks(value));
}

void TTableMapping::SetTrgHtmlStepNo(int value)
{
    // The limit is applied before the comparison, so writing 0 or -3 to a mapping already at step
    // 1 ends up as 1 and leaves the set unmarked.
    const int stepNo = value < 1 ? 1 : value;
    if (stepNo == FTrgHtmlStepNo)
        return;
    FTrgHtmlStepNo = stepNo;
    OwnerChanged();
}

// These writers keep the text as given, surrounding blanks included: " A " stays " A " here, while
// AddEx would store "A".
void TTableMapping::SetSrcDatasetTitle(const QString &value) { StoreText(FSrcDatasetTitle, value); }
void TTableMapping::SetSrcSQLFile(const QString &value) { StoreText(FSrcSQLFile, value); }
void TTableMapping::SetSrcSQLText(const QString &value) { StoreText(FSrcSQLText, value); }
void TTableMapping::SetSrcTableName(const QString &value) { StoreText(FSrcTableName, value); }
void TTableMapping::SetSrcDbObjectName(const QString &value) { StoreText(FSrcDbObjectName, value); }
void TTableMapping::SetTrgTableName(const QString &value) { StoreText(FTrgTableName, value); }
void TTableMapping::SetTrgTableDescription(const QString &value) { StoreText(FTrgTableDescription, value); }
void TTableMapping::SetTrgTableTitle(const QString &value) { StoreText(FTrgTableTitle, value); }
void TTableMapping::SetTrgHtmlDocTitle(const QString &value) { StoreText(FTrgHtmlDocTitle, value); }
void TTableMapping::SetTrgSheetName(const QString &value) { StoreText(FTrgSheetName, value); }
void TTableMapping::SetTrgRangeName(const QString &value) { StoreText(FTrgRangeName, value); }
void TTableMapping::SetRecordLogFileName(const QString &value) { StoreText(FRecordLogFileName, value); }
void TTableMapping::SetBadRecordLogFileName(const QString &value) { StoreText(FBadRecordLogFileName, value); }
void TTableMapping::SetSQLStatementType(const QString &value) { StoreText(FSQLStatementType, value); }
void TTableMapping::SetExportMode(const QString &value) { StoreText(FExportMode, value); }

// Leaves the target description, the source side and the Exported flag alone. It does not call
// OwnerChanged; ClearTrgAttrs marks the set once after its loop.
void TTableMapping::ClearTarget()
{
    FTrgTableName.clear();
    FTrgFileName.clear();
    FTrgTableTitle.clear();
    FTrgHtmlDocTitle.clear();
    FTrgHtmlTableId.clear();
    FTrgSheetName.clear();
    FTrgRangeName.clear();
    FRecordLogFileName.clear();
    FBadRecordLogFileName.clear();
    FSQLStatementType.clear();
    FExportMode.clear();
    FTrgHtmlStepNo = 1;
    FFieldMappings->Clear();
}

// ---- TTableMappings --------------------------------------------------------

TTableMappings::TTableMappings(TCollectionItemClass TableMappingClass, TPersistent *owner)
    : TMappingsCollection(std::move(TableMappingClass), owner)
{
    SetToDefaults();
}

TTableMappings::~TTableMappings() = default;

void TTableMappings::SetToDefaults()
{
    ResetSettings();
}

void TTableMappings::ClearTrgAttrs()
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->ClearTarget();
    EndUpdate();
    // Set without a condition, so the set counts as modified even when it has no items or their
    // targets were already empty.
    SetModified(true);
}

TTableMapping *TTableMappings::AddEx(const QString &aSrcTableName, const QString &aTrgTableName,
                                     const QString &aTrgFileName, const QString &aTrgTableTitle,
                                     const QString &aTrgHtmlDocTitle, const QString &aTrgHtmlTableId,
                                     int aTrgHtmlStepNo, const QString &aTrgSheetName, const QString &aTrgRangeName,
                                     const QString &aTrgTableDescription, const QString &aRecordLogFileName,
                                     const QString &aBadRecordLogFileName, const QString &aSQLStatementType,
                                     const QString &aExportMode)
{
    // The cast relies on the item class given to the constructor being TTableMapping or derived
    // from it. Values without a parameter, such as the dataset type and the query text, keep what
    // the item's constructor gave them.
    auto *m = static_cast<TTableMapping *>(TCollection::Add());
    m->FSrcTableName = aSrcTableName.trimmed();
    m->FTrgTableName = aTrgTableName.trimmed();
    m->FTrgFileName = aTrgFileName.trimmed();
    m->FTrgTableTitle = aTrgTableTitle;
    m->FTrgHtmlDocTitle = aTrgHtmlDocTitle;
    // Only trimmed: " my id " is kept as "my id", where SetTrgHtmlTableId would store "myid".
    m->FTrgHtmlTableId = aTrgHtmlTableId.trimmed();
    m->FTrgHtmlStepNo = aTrgHtmlStepNo < 1 ? 1 : aTrgHtmlStepNo;
    m->FTrgSheetName = aTrgSheetName.trimmed();
    m->FTrgRangeName = aTrgRangeName.trimmed();
    m->FTrgTableDescription = aTrgTableDescription.trimmed();
    m->FRecordLogFileName = aRecordLogFileName.trimmed();
    m->FBadRecordLogFileName = aBadRecordLogFileName.trimmed();
    m->FSQLStatementType = aSQLStatementType.trimmed();
    m->FExportMode = aExportMode.trimmed();
    // Adding a mapping this way also switches the style of the whole set to XML.
    SetStyle(mpXML);
    SetModified(true);
    return m;
}

// Returns the first match in list order, so a later mapping with the same source name is not
// found; the two lookups below work alike.
int TTableMappings::IndexOfSrcName(const QString &TableName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameMappingName(GetItem(i)->SrcTableName(), TableName))
            return i;
    }
    return -1;
}

int TTableMappings::IndexOfTrgName(const QString &TableName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameMappingName(GetItem(i)->TrgTableName(), TableName))
            return i;
    }
    return -1;
}

int TTableMappings::IndexOfTrgFileName(const QString &FileName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameMappingName(GetItem(i)->TrgFileName(), FileName))
            return i;
    }
    return -1;
}

bool TTableMappings::MultipleToOneTarget() const
{
    if (Count() < 2)
        return false;
    // Comparing each name with the first is enough to show that they agree. Letter case counts:
    // "Out.csv" and "out.csv" are two targets.
    const QString first = GetItem(0)->TrgFileName();
    for (int i = 1; i < Count(); ++i) {
        if (GetItem(i)->TrgFileName() != first)
            return false;
    }
    return true;
}

void TTableMappings::GetPropertyList(const QString &PropName, TStrings &List) const
{
    List.Clear();
    for (int i = 0; i < Count(); ++i) {
        const TTableMapping *item = GetItem(i);
        // The property is looked up per item, so an unknown name leaves the list empty instead of
        // raising. Steps 1 and 3 under "TrgHtmlStepNo" give the lines "1" and "3".
        const TPropertyInfo *info = TPropertyTable::Of(item).Find(PropName);
        if (!info)
            continue;
        switch (info->kind) {
        case pkInt16:
        case pkInt32:
        case pkInt64:
            List.Add(QString::number(GetOrdinalProp(item, *info)));
            break;
        case pkSingle:
        case pkDouble:
        case pkExtended:
        case pkCurrency:
            // QString::number keeps six significant digits by default, so 1234567 becomes
            // "1.23457e+06".
            List.Add(QString::number(GetFloatProp(item, *info)));
            break;
        case pkString:
            // An empty text still adds its line, which keeps the lines in step with the mappings.
            List.Add(GetStrProp(item, *info));
            break;
        default:
            break; // enumerations, flags and objects give no line
        }
    }
}

// Returns an index from 0, or -1 when no mapping is incomplete. A source table name is required
// whatever the dataset type, plus a target table or a target file: "Orders" with only a file name
// passes, "Orders" with neither does not.
int TTableMappings::GetFirstInvalidPos() const
{
    for (int i = 0; i < Count(); ++i) {
        const TTableMapping *m = GetItem(i);
        if (isBlank(m->SrcTableName()) || (isBlank(m->TrgTableName()) && isBlank(m->TrgFileName())))
            return i;
    }
    return -1;
}

void TTableMappings::CheckForInvalid() const
{
    // A result of -1 is passed on as well; telling it from a real position is left to
    // RaiseInvalidPosition.
    RaiseInvalidPosition(GetFirstInvalidPos());
}

void TTableMappings::Assign(const TPersistent *Source)
{
    const auto *other = qobject_cast<const TTableMappings *>(Source);
    if (!other) {
        TCollection::Assign(Source);
        return;
    }
    // FTrgDBDrv is the one field this class adds to its base, so its copy is handed to AssignFrom
    // as a callback. A field added later belongs in the callback and in IsEqualTo.
    AssignFrom(*other, [&] { FTrgDBDrv = other->FTrgDBDrv; });
}

void TTableMappings::Assign(const TStrings &Source)
{
    // The line "Orders=orders_out" gives source table "Orders" and target table "orders_out". The
    // fields are written directly, so OwnerChanged does not run for each line.
    AssignNameValueLines(Source, [](TCollectionItem *item, const QString &name, const QString &value) {
        auto *m = static_cast<TTableMapping *>(item);
        m->FSrcTableName = name;
        m->FTrgTableName = value;
    });
}

bool TTableMappings::IsEqualTo(const TTableMappings *o) const
{
    // The counts must agree before the loop, which uses one index for both sets. Mappings are
    // compared by position, so the same ones in another order are not equal.
    if (!o || Count() != o->Count() || !SameSettings(*o) || FTrgDBDrv != o->FTrgDBDrv)
        return false;
    for (int i = 0; i < Count(); ++i) {
        if (!GetItem(i)->IsEqualTo(o->GetItem(i)))
            return false;
    }
    return true;
}

} // namespace tabulix
