/*
 * Describes table columns as collection items, stores such collections in component streams, and
 * maps SQL type names to field types. A collection is not streamed directly: saving lends it to a
 * temporary wrapper component, and loading fills a wrapper's own collection and then assigns it to
 * the target. The field type functions at the end keep no state beyond constant tables, two of
 * which depend on the order of the TFieldType values. Computed and identity texts made up of
 * blanks count as absent in the queries here.
 */
#include "wzcommon/foundation/wzColDefs.h"

#include "platform/classes/ComponentStream.h"
#include "platform/classes/PropertyTable.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>

#include <array>

namespace tabulix {

// ---- TwzColDef -------------------------------------------------------------

void TwzColDef::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TwzColDef *>(source);
    // A null source or an object of another class ends up here too and is left to the base class.
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    TCollection *owner = Collection();
    // An item need not belong to a collection. When it does, the fields are copied inside one
    // update, so the owner is not told of a half-copied column.
    if (owner)
        owner->BeginUpdate();
    m_name = other->m_name;
    m_dataType = other->m_dataType;
    m_sqlType = other->m_sqlType;
    m_sqlTypeFull = other->m_sqlTypeFull;
    m_size = other->m_size;
    m_scale = other->m_scale;
    m_required = other->m_required;
    m_defaultValue = other->m_defaultValue;
    m_computed = other->m_computed;
    m_computedStored = other->m_computedStored;
    m_primaryFlag = other->m_primaryFlag;
    m_comment = other->m_comment;
    m_charset = other->m_charset;
    m_collation = other->m_collation;
    m_identityType = other->m_identityType;
    m_identityParams = other->m_identityParams;
    if (owner)
        owner->EndUpdate();
}

void TwzColDef::Assign(const TFieldDef &source)
{
    TCollection *owner = Collection();
    if (owner)
        owner->BeginUpdate();
    m_name = source.Name;
    m_dataType = source.DataType;
    // A TFieldDef supplies only name, type, size and the required flag here. The other fields are
    // reset so that nothing of the column previously described by this item survives; a field
    // added to the class needs a line here and in the other Assign.
    m_sqlType.clear();
    m_sqlTypeFull.clear();
    m_size = source.Size;
    m_scale = 0;
    m_required = source.Required;
    m_defaultValue.clear();
    m_computed.clear();
    m_computedStored = false;
    m_primaryFlag = false;
    m_comment.clear();
    m_charset.clear();
    m_collation.clear();
    m_identityType.clear();
    m_identityParams.clear();
    if (owner)
        owner->EndUpdate();
}

void TwzColDef::DefineProperties(TPropertyTable &table) const
{
    TCollectionItem::DefineProperties(table);
    table.SetWords("DataType", FieldTypeWords());
}

// ---- TwzColDefs ------------------------------------------------------------

TwzColDefs::TwzColDefs(TCollectionItemClass itemClass, TPersistent *owner)
    : TCollection(std::move(itemClass), owner)
{
}

TwzColDef *TwzColDefs::AddItem(const QString &AName, TFieldType ADataType, bool ARequired, int ASize, int AScale,
                               const QString &ASQLType, const QString &ADefaultValue, const QString &AComputed,
                               const QString &ACharset, const QString &ACollation, const QString &AIdentityType,
                               const QString &AIdentityParams, bool APrimaryFlag, bool AComputedStored,
                               const QString &ASqlTypeFull, const QString &AComment)
{
    // The cast is unchecked, so the item class given to the constructor must be TwzColDef or
    // derived from it. Duplicate names are not refused; ColDefByName then finds the first.
    auto *item = static_cast<TwzColDef *>(Add());
    item->SetName(AName);
    item->SetDataType(ADataType);
    item->SetRequired(ARequired);
    item->SetSize(ASize);
    item->SetScale(AScale);
    item->SetSQLType(ASQLType);
    item->SetDefaultValue(ADefaultValue);
    item->SetComputed(AComputed);
    item->SetCharset(ACharset);
    item->SetCollation(ACollation);
    item->SetIdentityType(AIdentityType);
    item->SetIdentityParams(AIdentityParams);
    item->SetPrimaryFlag(APrimaryFlag);
    item->SetComputedStored(AComputedStored);
    item->SetSQLTypeFull(ASqlTypeFull);
    item->SetComment(AComment);
    return item;
}

bool TwzColDefs::NeedIdentityInsert() const
{
    // The answer depends on the driver set for the collection as well as on the columns: for
    // drivers other than these two it is false even when identity columns exist.
    if (m_dbDrv != ddMSSQL && m_dbDrv != ddMSSQLCE)
        return false;
    for (int i = 0; i < Count(); ++i) {
        if (!Items(i)->IdentityType().trimmed().isEmpty())
            return true;
    }
    return false;
}

bool TwzColDefs::HasComputed() const
{
    for (int i = 0; i < Count(); ++i) {
        if (!Items(i)->Computed().trimmed().isEmpty())
            return true;
    }
    return false;
}

QString TwzColDefs::GetCommaSeparated(bool IncludeComputed, int LineSize,
                                      const std::function<QString(const QString &)> &QuoteName) const
{
    QString result;
    QString line;
    for (int i = 0; i < Count(); ++i) {
        const TwzColDef *def = Items(i);
        if (!IncludeComputed && !def->Computed().trimmed().isEmpty())
            continue;
        // The separator is written only once a further name is certain to follow, so skipped
        // computed columns leave no stray comma at either end.
        if (!line.isEmpty()) {
            line += QStringLiteral(", ");
            // The length is checked after a name has been added, so a line may exceed LineSize.
            // With names id, name, x and LineSize 5, "id, " has 4 characters and takes "name" as
            // well; the line then breaks after its comma, and "x" starts the next. A LineSize of 0
            // or less gives a single line.
            if (LineSize > 0 && line.size() >= LineSize) {
                result += line + QStringLiteral("\r\n");
                line.clear();
            }
        }
        line += QuoteName(def->Name());
    }
    return result + line;
}

TwzColDef *TwzColDefs::ColDefByName(const QString &FieldName) const
{
    // Both names are compared in upper case. The pointer returned still belongs to the collection,
    // and callers must expect null for an unknown name.
    const QString wanted = FieldName.toUpper();
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Name().toUpper() == wanted)
            return Items(i);
    }
    return nullptr;
}

void TwzColDefs::SaveToStream(QIODevice &stream) const
{
    // The wrapper takes a non-const pointer, hence the cast. This constructor does not make the
    // wrapper the collection's parent, so the collection outlives the temporary.
    TwzColDefsWrapper wrapper(const_cast<TwzColDefs *>(this));
    WriteComponent(stream, &wrapper);
}

void TwzColDefs::SaveToFile(const QString &fileName) const
{
    writeFileAtomically(fileName, [&](QIODevice &file) { SaveToStream(file); });
}

void TwzColDefs::LoadFromStream(QIODevice &stream)
{
    TwzColDefsWrapper wrapper;
    ReadComponent(stream, &wrapper);
    // The stream is read into a separate collection first, so an exception while reading leaves
    // the present columns as they were. The wrapper's collection goes away with it on return.
    Assign(wrapper.ColDefs());
}

void TwzColDefs::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    // The exception is thrown before anything is changed, and it carries the file name and the
    // system's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
}

// ---- TwzColDefsWrapper -----------------------------------------------------

TwzColDefsWrapper::TwzColDefsWrapper(TComponent *owner)
    : TComponent(owner)
    , m_colDefs(new TwzColDefs)
{
    // As a child object the collection is deleted together with the wrapper.
    m_colDefs->setParent(this);
}

// The collection is only borrowed: no parent is set, and the caller must keep it alive as long as
// the wrapper is in use.
TwzColDefsWrapper::TwzColDefsWrapper(TwzColDefs *colDefs)
    : m_colDefs(colDefs)
{
}

// ---- field types -----------------------------------------------------------

const QStringList &FieldTypeWords()
{
    static const QStringList words = QString::fromLatin1(
        "ftUnknown ftString ftSmallint ftInteger ftWord ftBoolean ftFloat ftCurrency ftBCD ftDate ftTime "
        "ftDateTime ftBytes ftVarBytes ftAutoInc ftBlob ftMemo ftGraphic ftFmtMemo ftParadoxOle ftDBaseOle "
        "ftTypedBinary ftCursor ftFixedChar ftWideString ftLargeint ftADT ftArray ftReference ftDataSet "
        "ftOraBlob ftOraClob ftVariant ftInterface ftIDispatch ftGuid ftTimeStamp ftFMTBcd ftFixedWideChar "
        "ftWideMemo ftOraTimeStamp ftOraInterval ftLongWord ftShortint ftByte ftExtended ftConnection "
        "ftParams ftStream ftTimeStampOffset ftObject ftSingle")
                                          .split(QLatin1Char(' '));
    // This checks the number of words, not their order. Two words swapped would pass, so a new
    // type must go in at the position of its enum value.
    Q_ASSERT(words.size() == FieldTypeCount);
    return words;
}

QString FieldTypeToName(TFieldType fieldType)
{
    // Indexed directly by the enum value. Too many entries do not compile, but too few leave null
    // pointers at the end, which would come out as empty names. ftCursor is shown as "Unknown".
    static const std::array<const char *, FieldTypeCount> names = {
        "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD", "Date",
        "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic", "FmtMemo",
        "ParadoxOle", "DBaseOle", "TypedBinary", "Unknown", "FixedChar", "WideString", "LargeInt",
        "ADT (abstract)", "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant", "Interface",
        "IDispatch", "Guid", "TimeStamp", "FMTBcd", "FixedWideChar", "WideMemo", "OraTimeStamp", "Interval",
        "LongWord", "Shortint", "Byte", "Extended", "Connection", "Params", "Stream", "TimeStampOffset",
        "Object", "Single"};
    // Guards the array access against values cast from outside the enum.
    if (fieldType < 0 || fieldType >= FieldTypeCount)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[fieldType]);
}

TFieldType FieldTypeFromSQLType(const QString &sqlType, TDBDrv dbDrv)
{
    // Apart from the tests for timestamp and for blobs under MySQL, the whole text must match.
    // "VarChar" is found, but "varchar(20)" ends as ftUnknown, so a length has to be taken off
    // beforehand.
    const QString t = sqlType.trimmed().toLower();
    auto is = [&](std::initializer_list<const char *> words) {
        for (const char *w : words) {
            if (t == QLatin1String(w))
                return true;
        }
        return false;
    };
    const bool ibfb = dbDrv == ddIB || dbDrv == ddFB;
    const bool mysql = dbDrv == ddMYSQL;
    // Oracle's DATE holds the time of day.
    if (dbDrv == ddORA && is({"date"}))
        return ftDateTime;

    // The same word means a memo for three drivers and a plain string for the others.
    if (is({"text"}))
        return (dbDrv == ddPGSQL || dbDrv == ddRedshift || mysql) ? ftMemo : ftString;
    if (is({"string", "varchar", "character varying", "varchar2"}))
        return ftString;
    if (is({"nvarchar", "nvarchar2"}))
        return ftWideString;
    if (is({"smallint", "tinyint"}))
        return ftSmallint;
    if (is({"integer", "int"}))
        return ftInteger;
    if (is({"word"}))
        return ftWord;
    if (is({"boolean", "logical", "yesno"}))
        return ftBoolean;
    if (is({"float", "number", "numeric", "decimal", "double precision"}))
        return ftFloat;
    if (is({"currency", "money"}))
        return ftCurrency;
    if (is({"bcd"}))
        return ftBCD;
    if (is({"date"}))
        return ftDate;
    if (is({"time"}))
        return ftTime;
    if (is({"datetime"}))
        return ftDateTime;
    // A prefix test, because precision and time zone may follow, as in "timestamp(6)" or
    // "timestamp with time zone".
    if (t.startsWith(QLatin1String("timestamp")))
        return ftTimeStamp;
    if (is({"bytes"}))
        return ftBytes;
    if (is({"varbytes", "bytea", "tinyblob"}))
        return ftVarBytes;
    if (is({"autoinc", "counter", "serial", "bigserial", "smallserial"}))
        return ftAutoInc;
    // Searching from index 1 demands something before "blob", so "mediumblob" and "longblob" match
    // under MySQL. "tinyblob" has already been taken as ftVarBytes above, so the order of these
    // tests matters.
    if (is({"blob"}) || (ibfb && is({"blob sub_type 0"})) || (mysql && t.indexOf(QLatin1String("blob"), 1) >= 1))
        return ftBlob;
    if (is({"memo"}) || (ibfb && is({"blob sub_type 1"})) || (mysql && is({"mediumtext", "longtext"})))
        return ftMemo;

    struct Word {
        const char *word;
        TFieldType type;
    };
    // Words that mean the same for every driver. They are searched last, so an entry takes effect
    // only if no test above has matched the word.
    static const Word rest[] = {
        {"graphic", ftGraphic},         {"fmtmemo", ftFmtMemo},
        {"paradoxole", ftParadoxOle},   {"dbaseole", ftDBaseOle},
        {"typedbinary", ftTypedBinary}, {"fixedchar", ftFixedChar},
        {"char", ftFixedChar},          {"nchar", ftFixedWideChar},
        {"widestring", ftWideString},   {"tinytext", ftWideString},
        {"largeint", ftLargeint},       {"bigint", ftLargeint},
        {"adt", ftADT},                 {"array", ftArray},
        {"reference", ftReference},     {"dataset", ftDataSet},
        {"orablob", ftOraBlob},         {"oraclob", ftOraClob},
        {"clob", ftOraClob},            {"nclob", ftWideMemo},
        {"variant", ftVariant},         {"interface", ftInterface},
        {"idispatch", ftIDispatch},     {"guid", ftGuid},
        {"fmtbcd", ftFMTBcd},           {"fixedwidechar", ftFixedWideChar},
        {"widememo", ftWideMemo},       {"oratimestamp", ftOraTimeStamp},
        {"interval", ftOraInterval},    {"longword", ftLongWord},
        {"shortint", ftShortint},       {"byte", ftByte},
        {"extended", ftExtended},       {"connection", ftConnection},
        {"params", ftParams},           {"stream", ftStream},
        {"timestampoffset", ftTimeStampOffset}, {"object", ftObject},
        {"single", ftSingle},
    };
    for (const Word &w : rest) {
        if (t == QLatin1String(w.word))
            return w.type;
    }
    // Unknown and empty names both end here, so callers can tell them from a recognised type.
    return ftUnknown;
}

bool IsBlobFieldType(TFieldType f)
{
    return IsBlobDataType(f);
}

bool IsBinaryBlobFieldType(TFieldType f)
{
    return IsBinaryBlobDataType(f);
}

bool IsCharFieldDataType(TFieldType f)
{
    return IsCharDataType(f);
}

// The quantities that expressions, totals and number cells treat as numbers.
// Counters (auto-increment) and single bytes are left out: they identify
// rather than measure, and their values reach expressions as text.
bool IsNumericFieldType(TFieldType f)
{
    return IsNumericDataType(f) && f != ftAutoInc && f != ftByte;
}

bool FieldTypeHasSize(TFieldType f)
{
    // Types not listed report no size, so a new field type counts as unsized until it is added
    // here.
    switch (f) {
    case ftString:
    case ftBCD:
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftFixedChar:
    case ftWideString:
    case ftADT:
    case ftArray:
    case ftFMTBcd:
    case ftFixedWideChar:
        return true;
    default:
        return false;
    }
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzColDefs.cpp"
