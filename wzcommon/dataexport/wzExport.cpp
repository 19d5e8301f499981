/*
 * Keeps the settings an exporter works from and matches its field mappings to the source, which is
 * a dataset or a grid that supplies one. CheckMappings is the centre: once the source is active it
 * validates the given mappings or makes default ones, lays the override set over them and marks
 * the result as checked. The settings are saved and loaded as a component stream through
 * TExportWrapper. The free routines at the end tell database drivers apart and measure column
 * widths.
 */
#include "wzcommon/dataexport/wzExport.h"

#include "platform/classes/ComponentStream.h"
#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/DbfDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/TextDataSet.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtilsSchema.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace tabulix {

TWZExport::TWZExport()
    : FMappings(std::make_unique<TFieldMappings>())
    , FEncodingObject(TEncoding::ANSI())
    , FCellParams(std::make_unique<TDBGridCellParams>())
{
}

TWZExport::~TWZExport() = default;

void TWZExport::DefineProperties(TPropertyTable &table) const
{
    TPersistent::DefineProperties(table);
    table
        .SetWords("FieldMappingsTargetBuilding",
                  {QStringLiteral("fmbAuto"), QStringLiteral("fmbLower"), QStringLiteral("fmbUpper"),
                   QStringLiteral("fmbMatchSource")})
        .SetWords("ErrorHandlingType",
                  {QStringLiteral("ehtCancel"), QStringLiteral("ehtCancelCritical"), QStringLiteral("ehtIgnore"),
                   QStringLiteral("ehtSkipFile"), QStringLiteral("ehtPrompt")})
        .SetWords("ExportMode",
                  {QStringLiteral("emNone"), QStringLiteral("emCreate"), QStringLiteral("emReplace"),
                   QStringLiteral("emCreateInsert"), QStringLiteral("emReplaceInsert"),
                   QStringLiteral("emEmptyInsert"), QStringLiteral("emAppend"), QStringLiteral("emUpdate"),
                   QStringLiteral("emDelete"), QStringLiteral("emAppendUpdate")})
        .SetWords("RecordRange", {QStringLiteral("rrAll"), QStringLiteral("rrSelected"), QStringLiteral("rrToFirst"),
                                  QStringLiteral("rrToLast")})
        .SetDefault("CriticalErrorCount", 20)
        .SetDefault("FieldMappingsTargetBuilding", QStringLiteral("fmbAuto"))
        .SetDefault("ErrorHandlingType", QStringLiteral("ehtCancel"))
        .SetDefault("AppendRecordLogFile", false)
        .SetDefault("AppendBadRecordLogFile", false)
        .SetDefault("PromptDropTarget", true)
        .SetDefault("PromptEmptyTarget", true)
        .SetDefault("ExportMode", QStringLiteral("emCreateInsert"))
        .SetDefault("RecordRange", QStringLiteral("rrAll"))
        .SetDefault("DestCols", 1)
        .SetDefault("IncludeColHeaders", true)
        .SetDefault("IncludeMemo", true)
        .SetDefault("BytesAsHexStr", true)
        .SetDefault("IncludeInvisibleColumns", false)
        .SetDefault("TrimTrailingSpaces", false)
        .SetDefault("AlternateRowColor", int(clNone))
        .SetDefault("MaxRows", -1)
        .SetDefault("LineTerminator", QStringLiteral("\r\n"))
        .SetDefault("IncludeBOM", true)
        .SetDefault("StepNo", QStringLiteral("1"))
        .SetDefault("StatInterval", 100)
        .SetDefault("AppendTimestamp", false)
        .SetDefault("UseGUIViewSettings", true)
        .SetDefault("SingleRow", false)
        // Written only when there is something to carry.
        .SetStoredRule("MappingsOverride",
                       [](const TPersistent *o) {
                           // The override set may not have been created at all, so null is tested
                           // before Count; a set that exists but is empty is left out as well.
                           const TFieldMappings *m = static_cast<const TWZExport *>(o)->MappingsOverride();
                           return m && m->Count() > 0;
                       })
        .SetStoredRule("TableMappings", [](const TPersistent *o) {
            const TTableMappings *t = static_cast<const TWZExport *>(o)->TableMappings();
            return t && t->Count() > 0;
        });
}

void TWZExport::Assign(const TPersistent *source)
{
    // Only the record range, the mappings, the column count and the header and memo switches are
    // taken over. The rest, such as the encoding, the table mappings and the override set, keeps
    // this exporter's own values. A source of another type goes to the base class.
    const auto *other = qobject_cast<const TWZExport *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FRecordRange = other->FRecordRange;
    FMappings->Assign(other->FMappings.get());
    FDestCols = other->FDestCols;
    FIncludeColHeaders = other->FIncludeColHeaders;
    FIncludeMemo = other->FIncludeMemo;
}

// ---- setters with effects ----------------------------------------------------

void TWZExport::SetMappings(const TFieldMappings *value)
{
    // Null empties the set, which asks for default mappings at the next check.
    if (value)
        FMappings->Assign(value);
    else
        FMappings->Clear();
    // New content is checked again, whatever the given set said.
    FMappings->SetChecked(false);
    // With an active source the check runs at once, so an empty set is filled with defaults here.
    // Otherwise the set stays unchecked until CheckMappings is called with an active source.
    CheckMappings();
}

void TWZExport::SetMappingsOverride(TFieldMappings *value)
{
    // Takes ownership of the pointer and deletes the set held before. SetMappingsOverrideCopy is
    // the variant that leaves the caller's set with the caller.
    FMappingsOverride.reset(value);
}

TFieldMappings *TWZExport::StreamedMappingsOverride() const
{
    // Created on first request, so that there is an object to fill. An empty set created this way
    // has no effect, as the users of the override test its count.
    if (!FMappingsOverride)
        FMappingsOverride = std::make_unique<TFieldMappings>();
    return FMappingsOverride.get();
}

void TWZExport::SetMappingsOverrideCopy(const TFieldMappings *value)
{
    if (!value) {
        FMappingsOverride.reset();
        return;
    }
    StreamedMappingsOverride()->Assign(value);
}

void TWZExport::EnsureTableMappings() const
{
    if (!FTableMappings)
        FTableMappings = std::make_unique<TTableMappings>();
}

TTableMappings *TWZExport::StreamedTableMappings() const
{
    EnsureTableMappings();
    return FTableMappings.get();
}

void TWZExport::SetTableMappings(const TTableMappings *value)
{
    EnsureTableMappings();
    if (value)
        FTableMappings->Assign(value);
    else
        FTableMappings->Clear();
    // Brings FMultipleToOneFile in line with the new content; a change made directly to the table
    // mappings needs this call too.
    CheckTableMappings();
}

void TWZExport::SetEncoding(const QString &value)
{
    if (value == FEncoding)
        return;
    FEncoding = value;
    UpdateEncoding();
}

void TWZExport::UpdateEncoding()
{
    // FEncodingObject must follow FEncoding, so a change of the name has to end here.
    FEncodingObject = EncodingFromName(FEncoding);
}

void TWZExport::SetLineTerminator(const QString &value)
{
    if (value != FLineTerminator)
        FLineTerminator = value;
}

void TWZExport::SetStepNo(const QString &value)
{
    // The step number is never blank: " 2 " becomes "2", and a text of spaces becomes "1".
    const QString trimmed = value.trimmed();
    FStepNo = trimmed.isEmpty() ? QStringLiteral("1") : trimmed;
}

void TWZExport::SetDBGrid(IwzExportGrid *value)
{
    FDBGrid = value;
    // Taking the grid away leaves the dataset as it was, so the export can go on from the dataset
    // alone.
    if (value)
        FSrcDataset = value->ExportDataSet();
}

// ---- mappings ----------------------------------------------------------------

bool TWZExport::MappingsNeedCheck() const
{
    // The mappings are compared with the source's fields, so an inactive source only postpones the
    // check. The null test must come before Active.
    return !FMappings->Checked() && FSrcDataset && FSrcDataset->Active();
}

void TWZExport::AddDefaultMappings(bool FieldNamesAsTargets)
{
    // A grid takes precedence over the dataset, so that the defaults follow its column order,
    // visibility and captions.
    if (FDBGrid) {
        for (int i = 0; i < FDBGrid->ExportColumnCount(); ++i) {
            if (!FDBGrid->ExportColumnVisible(i) && !FIncludeInvisibleColumns)
                continue;
            TFieldMapping *m = FMappings->Add();
            m->SetSrcFieldName(FDBGrid->ExportColumnFieldName(i));
            // A column may have no field behind it; its mapping then keeps the type and size it
            // was created with.
            if (const TField *field = FDBGrid->ExportColumnField(i)) {
                m->SetSrcFieldType(field->DataType());
                m->SetSrcFieldSize(field->Size());
            }
            m->SetTrgFieldName(FieldNamesAsTargets ? FDBGrid->ExportColumnFieldName(i)
                                                   : FDBGrid->ExportColumnTitleCaption(i));
        }
        return;
    }
    // Without a grid there must be a dataset, which MappingsNeedCheck has made sure of for
    // CheckMappings. There are no captions here, so FieldNamesAsTargets makes no difference.
    for (int i = 0; i < FSrcDataset->FieldCount(); ++i) {
        const TField *field = FSrcDataset->Fields(i);
        TFieldMapping *m = FMappings->Add();
        m->SetSrcFieldName(field->FieldName());
        m->SetSrcFieldType(field->DataType());
        m->SetSrcFieldSize(field->Size());
        m->SetTrgFieldName(field->FieldName());
    }
}

void TWZExport::FinishCheckMappings()
{
    InitializeFieldMappingExpressions(*FMappings);
    // The override's expressions are initialized before ApplyMappingsOverride compares its entries
    // and copies them into the mappings.
    if (FMappingsOverride && FMappingsOverride->Count() > 0) {
        InitializeFieldMappingExpressions(*FMappingsOverride);
        ApplyMappingsOverride();
    }
    // Set last, so that later calls of CheckMappings return at once until SetMappings clears the
    // mark.
    FMappings->SetChecked(true);
}

void TWZExport::CheckMappings()
{
    if (!MappingsNeedCheck())
        return;
    if (FMappings->Count() > 0)
        FMappings->CheckForInvalid();
    else
        AddDefaultMappings(false);
    FinishCheckMappings();
}

namespace {

// Whether an override's source name stands for the mapping's source name.
bool OverrideMatches(const TFieldMapping &override, const TFieldMapping &mapping)
{
    const QString name = override.SrcFieldName();
    const QString target = mapping.SrcFieldName();
    // A quoted name is compared exactly, with or without its quotes: "Order No" in quotes matches
    // a source name written either way. An expression must be equal as a whole, and only plain
    // names get the looser comparison of SameMappingName.
    if (IsDoubleQuoted(name))
        return target == name || target == UnquoteDouble(name);
    if (override.SrcIsExpression())
        return target == name;
    return SameMappingName(target, name);
}

} // namespace

void TWZExport::ApplyMappingsOverride()
{
    if (!FMappingsOverride)
        return;
    // Each override replaces the first mapping it matches or is added as a new one. Mappings A and
    // B with overrides B and C give A, B and C, the last two from the override. Entries added by
    // earlier overrides are searched too, so a repeated name can replace its predecessor.
    for (int i = 0; i < FMappingsOverride->Count(); ++i) {
        const TFieldMapping *override = FMappingsOverride->GetItem(i);
        TFieldMapping *match = nullptr;
        for (int j = 0; j < FMappings->Count() && !match; ++j) {
            if (OverrideMatches(*override, *FMappings->GetItem(j)))
                match = FMappings->GetItem(j);
        }
        (match ? match : FMappings->Add())->Assign(override);
    }
}

void TWZExport::CheckTableMappings()
{
    EnsureTableMappings();
    FMultipleToOneFile = FTableMappings->MultipleToOneTarget();
}

// ---- persistence ---------------------------------------------------------------

TExportWrapper::TExportWrapper(TWZExport *exporter)
    : FWZExport(exporter)
{
}

void TWZExport::SaveToStream(QIODevice &stream) const
{
    // The wrapper takes a non-const exporter because loading uses it too, hence the cast.
    TExportWrapper wrapper(const_cast<TWZExport *>(this));
    WriteComponent(stream, &wrapper);
}

void TWZExport::SaveToFile(const QString &fileName) const
{
    writeFileAtomically(fileName, [this](QIODevice &device) { SaveToStream(device); });
}

void TWZExport::LoadFromStream(QIODevice &stream)
{
    // Read into a fresh exporter first, so a damaged stream changes nothing.
    std::unique_ptr<TWZExport> loaded = CreateInstance();
    TExportWrapper wrapper(loaded.get());
    ReadComponent(stream, &wrapper);
    const TPropertyTable &table = TPropertyTable::Of(this);
    for (const TPropertyInfo &info : table.Properties()) {
        // Collections pass even when they are not writable, because their content is copied into
        // the existing set instead of the property being set.
        if (!info.writable && info.kind != pkCollection)
            continue;
        switch (info.kind) {
        case pkCollection:
            // Assigned directly and not through SetMappings, which would also clear the checked
            // mark and run the check against the current source.
            if (info.name == QLatin1String("Mappings"))
                FMappings->Assign(loaded->FMappings.get());
            else if (info.name == QLatin1String("MappingsOverride"))
                SetMappingsOverrideCopy(loaded->FMappingsOverride.get());
            else if (info.name == QLatin1String("TableMappings")) {
                // A stream without table mappings removes the present ones, so none are left over
                // from earlier settings.
                if (loaded->FTableMappings)
                    SetTableMappings(loaded->FTableMappings.get());
                else
                    FTableMappings.reset();
            }
            break;
        case pkUnsupported:
        case pkObject:
        case pkBinary:
            break;
        default:
            // Goes through the property, so a setter declared for it runs with its effects.
            info.meta.write(this, info.meta.read(loaded.get()));
        }
    }
}

void TWZExport::LoadFromFile(const QString &fileName)
{
    // Read-only: Linux has no way to keep other writers out meanwhile.
    QFile file(fileName);
    // A file that cannot be opened raises the error before any setting is touched.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
}

// ---- shared routines -------------------------------------------------------------

bool IsAsciiTableDataset(const TDataSet *DataSet)
{
    // Null gives false, as qobject_cast passes null through; classes derived from TTextDataSet
    // count too.
    return qobject_cast<const TTextDataSet *>(DataSet) != nullptr;
}

bool SameDbDriverFamily(TDBDrv Drv1, TDBDrv Drv2)
{
    // Maps each driver to one that stands for its family: ddFB and ddIB compare equal, as do
    // ddMSSQLCE and ddMSSQL. Any other driver matches only itself.
    const auto family = [](TDBDrv d) {
        switch (d) {
        case ddFB:
            return ddIB;
        case ddMSSQLCE:
            return ddMSSQL;
        default:
            return d;
        }
    };
    return family(Drv1) == family(Drv2);
}

namespace {

// The dialect behind a dataset, for a caller that does not know it.
TDBDrv DatasetDriver(const TDataSet *DataSet)
{
    // A SQL dataset knows its driver; for text and DBF datasets it is looked up by the file's last
    // extension, so "list.csv" is looked up as ".csv". With no file name the driver stays unknown.
    if (const auto *sql = qobject_cast<const TCustomSQLDataSet *>(DataSet))
        return sql->DBDrv();
    QString fileName;
    if (const auto *text = qobject_cast<const TTextDataSet *>(DataSet))
        fileName = text->FileName();
    else if (const auto *dbf = qobject_cast<const TDbfDataSet *>(DataSet))
        fileName = dbf->FileName();
    if (fileName.isEmpty())
        return ddUnknown;
    return GetDbDriverFromBDEDriver(QLatin1Char('.') + QFileInfo(fileName).suffix());
}

bool IsFileFormatDriver(TDBDrv drv)
{
    switch (drv) {
    case ddDBASE:
    case ddPDOX:
    case ddTXT:
    case ddExcel:
    case ddXML:
    case ddCSV:
    case ddFoxPro:
    case ddVFoxPro:
        return true;
    default:
        return false;
    }
}

} // namespace

void CalcColumnSizes(TDBDrv Drv, TDataSet *DataSet, bool Force, std::unique_ptr<TStringList> &ColSizes)
{
    if (!DataSet)
        return;
    if (Drv == ddBdeStd || Drv == ddUnknown)
        Drv = DatasetDriver(DataSet);
    // Measuring reads every record, so without Force it is kept to file formats with fewer than
    // 1000 records. The record count is asked for only once the driver is known to be a file
    // format. On this return ColSizes stays as the caller gave it.
    if (!Force && !(IsFileFormatDriver(Drv) && DataSet->RecordCount() < 1000))
        return;
    const bool created = !ColSizes;
    if (created)
        ColSizes = std::make_unique<TStringList>();
    ColSizes->Clear();
    QList<int> fieldIndexes;
    QList<int> widths;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField *field = DataSet->Fields(i);
        const TFieldType type = field->DataType();
        // -1 leaves the field out. Without Force only string fields of size 255 are measured,
        // starting from 10. With Force the others join in: character fields start from their
        // declared size, memos from 10 and the rest from 1.
        int width = -1;
        if (field->Size() == 255 && (type == ftString || type == ftWideString))
            width = 10;
        else if (Force)
            width = IsCharDataType(type) ? field->Size() : type == ftMemo ? 10 : 1;
        if (width >= 0) {
            fieldIndexes.append(i);
            widths.append(width);
        }
    }
    // With nothing to measure, the pass over the records is skipped. A list made here is dropped
    // again, while a list from the caller stays, emptied.
    if (fieldIndexes.isEmpty()) {
        if (created)
            ColSizes.reset();
        return;
    }
    // Widths only grow from their start value: a 255 field whose longest text has 42 characters
    // gets 42, and one with at most 4 keeps 10. The loop moves the dataset's cursor and leaves it
    // at the end, so a caller that needs its position must restore it.
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        for (qsizetype k = 0; k < fieldIndexes.size(); ++k) {
            const int length = int(DataSet->Fields(fieldIndexes.at(k))->AsString().length());
            if (length > widths.at(k))
                widths[k] = length;
        }
    }
    // One "FieldName=width" line per measured field, in field order; fields left out have no line.
    for (qsizetype k = 0; k < fieldIndexes.size(); ++k)
        ColSizes->Add(DataSet->Fields(fieldIndexes.at(k))->FieldName() + QLatin1Char('=')
                      + QString::number(widths.at(k)));
}

} // namespace tabulix
