/*
 * Carries out the undoable commands, each of which keeps one state while the report holds the
 * other and trades the two on each run. Execute, Redo and Undo all end in the same Swap, so the
 * direction follows from what the command currently holds and calls have to alternate. For a
 * property command, Swap finds the component, locks the report and leaves the trade to the
 * subclass's SwapValue. The create/delete command instead looks at whether it has an object: with
 * one it saves the text and deletes, without one it rebuilds from the text. CreatePropertyCommand
 * picks the class for a property kind and returns the command without running it.
 */
#include "wzreport/engine/wzPropertyCommands.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/PropertyTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/expressions/wzPascalParser.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzReportHelpers.h"

#include <QHash>

#include <optional>

namespace tabulix {

namespace {

// The property of the component's class, found ignoring case.
const TPropertyInfo &propertyOf(const TComponent &component, const QString &name)
{
    const TPropertyInfo *info = TPropertyTable::Of(&component).Find(name);
    // An entry without a valid meta property counts as missing. The swaps that use this call it
    // before they write, so an unknown name leaves both the component and the command unchanged.
    if (!info || !info->meta.isValid())
        throw EInvalidOperation(QStringLiteral("Property %1 does not exist").arg(name));
    return *info;
}

// The millimetres a pixel position or size ("WidthPix") stands for
// ("WidthMM"), when the component has them.
const TPropertyInfo *millimetresOf(const TComponent &component, const QString &pixName)
{
    // The suffix must be spelled exactly "Pix". Other names have no millimetre partner, and null
    // tells the caller to swap the number alone.
    if (!pixName.endsWith(QLatin1String("Pix")))
        return nullptr;
    // Dropping three characters and adding "MM" turns "LeftPix" into "LeftMM". Unlike propertyOf,
    // a missing partner is no error here.
    const TPropertyInfo *info = TPropertyTable::Of(&component).Find(QString(pixName.chopped(3) + QStringLiteral("MM")));
    return info && info->meta.isValid() ? info : nullptr;
}

// Ends each line with a break, the last one too, so that an empty list ("") stays distinct from a
// list holding one empty line ("\n"). textLines relies on this to rebuild the same list.
QString listText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

// Reverses listText: "a\nb\n" splits into "a", "b" and an empty piece, which is dropped. An empty
// text gives an empty list, and a text without the final break, "a\nb", still gives both lines.
QStringList textLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // The break after the last line leaves an empty piece behind it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The kind names by kind; the parser knows all but the last.
const char *const kindNames[] = {"InvertBooleanProperty",        "ChangeStringProperty",
                                 "ChangeIntegerProperty",        "ChangeSingleProperty",
                                 "ChangeReportFormatProperty",   "ChangeDuplexModeProperty",
                                 "ChangeImageTypeProperty",      "ChangeDatasetTypeProperty",
                                 "ChangeDataSourceTypeProperty", "ChangeStringListProperty",
                                 "ChangeNameProperty",           "CreateDeleteObject",
                                 "ChangeCheckboxTypeProperty"};
// Covers index 0 up to and including the create/delete kind, which keeps the check-box name out of
// the parser's loop. The names are indexed by the kind's value, so a new kind needs its name at
// the matching position.
constexpr int parsedKindCount = urcCreateDeleteObject + 1;

// Indexes the array directly with no range check, so the kind must have an entry there.
QString kindName(TwzUndoRedoCommandType type)
{
    return QString::fromLatin1(kindNames[type]);
}

} // namespace

// Looks the lowered name up in a table built once, on the first call: "CHANGESTRINGPROPERTY" gives
// 1. Since 0 is also the index of InvertBooleanProperty, a result of 0 alone does not tell that
// kind from an unknown name.
int ParseUndoRedoCommandType(const QString &Name)
{
    static const QHash<QString, int> numbers = [] {
        QHash<QString, int> table;
        for (int i = 0; i < parsedKindCount; ++i)
            table.insert(QString::fromLatin1(kindNames[i]).toLower(), i);
        return table;
    }();
    return numbers.value(Name.toLower(), 0);
}

// --- property commands ------------------------------------------------------

TwzPropertyCommand::TwzPropertyCommand(TWZReport *AReport, TComponent *AComponent, QString APropertyName,
                                       TwzUndoRedoCommandType AKind)
    : FReport(AReport), FComponent(AComponent), FComponentName(AComponent ? AComponent->Name() : QString()),
      FPropertyName(std::move(APropertyName)), FKind(AKind)
{
}

int TwzPropertyCommand::Execute()
{
    Swap();
    return 0;
}

void TwzPropertyCommand::Redo()
{
    Swap();
}
void TwzPropertyCommand::Undo()
{
    Swap();
}

// Common path of Execute, Redo and Undo. The component is settled before the lock is taken and
// before SwapValue runs, so SwapValue can use Component() without a null check.
void TwzPropertyCommand::Swap()
{
    if (!FReport)
        return;
    // The QPointer turns null when the component is destroyed, for instance by undoing its
    // creation. The remembered name then leads to the instance that replaced it; a command built
    // without a component has no name to search for.
    if (!FComponent && !FComponentName.isEmpty())
        FComponent = FReport->FindReportObject(FComponentName);
    if (!FComponent)
        throw EInvalidOperation(QStringLiteral("The %1 command has no component").arg(KindName()));
    // Lives until the function ends, so it covers the whole of SwapValue and is also released when
    // that throws.
    TReportUpdateLock lock(FReport);
    SwapValue();
    // Read again after the swap because a rename changes it: after going from "A" to "B", the next
    // lookup must search for "B". Commands undone in reverse order thus each meet the name they
    // remember.
    FComponentName = FComponent->Name();
}

// When the component is gone, the remembered name stands in for it; with neither, the
// ComponentName part is left out altogether.
QString TwzPropertyCommand::GetData()
{
    QString data = QStringLiteral("Type=") + KindName() + QLatin1Char(';');
    if (FComponent)
        data += QStringLiteral("ComponentName=") + FComponent->Name() + QLatin1Char(';');
    else if (!FComponentName.isEmpty())
        data += QStringLiteral("ComponentName=") + FComponentName + QLatin1Char(';');
    return data + QStringLiteral("PropertyName=") + FPropertyName;
}

TwzUndoRedoChanges TwzPropertyCommand::Changes() const
{
    // The component pointer is null here if the component has been destroyed since the last swap.
    return {TwzUndoRedoChange{FKind, FComponent.data(), FPropertyName}};
}

QString TwzPropertyCommand::KindName() const
{
    return kindName(FKind);
}

TChangeNamePropertyCommand::TChangeNamePropertyCommand(TWZReport *AReport, const QString &AValue,
                                                       TComponent *AComponent)
    : TwzPropertyCommand(AReport, AComponent, QStringLiteral("Name"), urcChangeNameProperty), FValue(AValue)
{
}

void TChangeNamePropertyCommand::SwapValue()
{
    // Taken before the rename, which overwrites it. FValue is replaced only afterwards, so a
    // rename that throws leaves the command still holding the name it was to set.
    const QString current = Component()->Name();
    if (auto *printable = qobject_cast<TWZPrintable *>(Component()))
        printable->ChangeName(FValue);
    else
        Component()->SetName(FValue);
    FValue = current;
}

TwzEnumPropertyCommand::TwzEnumPropertyCommand(TWZReport *AReport, qint64 AValue, TComponent *AComponent,
                                               const QString &APropertyName, TwzUndoRedoCommandType AKind)
    : TwzPropertyCommand(AReport, AComponent, APropertyName, AKind), FValue(AValue)
{
}

// With the property at 2 and the command holding 5, one swap leaves 5 in the property and 2 in the
// command; the next swap reverses that. The old ordinal has to be read before the write.
void TwzEnumPropertyCommand::SwapValue()
{
    const TPropertyInfo &info = propertyOf(*Component(), PropertyName());
    const qint64 current = GetOrdinalProp(Component(), info);
    SetOrdinalProp(Component(), info, FValue);
    FValue = current;
}

// This and the other fixed-name enumeration commands add only a property name and a kind; the swap
// itself is inherited.
TChangeDataSourceTypePropertyCommand::TChangeDataSourceTypePropertyCommand(TWZReport *AReport, qint64 AValue,
                                                                           TComponent *AComponent)
    : TwzEnumPropertyCommand(AReport, AValue, AComponent, QStringLiteral("DataSourceType"),
                             urcChangeDataSourceTypeProperty)
{
}

TChangeDatasetTypePropertyCommand::TChangeDatasetTypePropertyCommand(TWZReport *AReport, qint64 AValue,
                                                                     TComponent *AComponent)
    : TwzEnumPropertyCommand(AReport, AValue, AComponent, QStringLiteral("DatasetType"), urcChangeDatasetTypeProperty)
{
}

TChangeImageTypePropertyCommand::TChangeImageTypePropertyCommand(TWZReport *AReport, qint64 AValue,
                                                                 TComponent *AComponent)
    : TwzEnumPropertyCommand(AReport, AValue, AComponent, QStringLiteral("ImageType"), urcChangeImageTypeProperty)
{
}

TChangeDuplexModePropertyCommand::TChangeDuplexModePropertyCommand(TWZReport *AReport, qint64 AValue,
                                                                   TComponent *AComponent)
    : TwzEnumPropertyCommand(AReport, AValue, AComponent, QStringLiteral("DuplexMode"), urcChangeDuplexModeProperty)
{
}

// The property is called "Format", although the kind speaks of a report format.
TChangeReportFormatPropertyCommand::TChangeReportFormatPropertyCommand(TWZReport *AReport, qint64 AValue,
                                                                       TComponent *AComponent)
    : TwzEnumPropertyCommand(AReport, AValue, AComponent, QStringLiteral("Format"), urcChangeReportFormatProperty)
{
}

// Its kind name is not in the parser's table, so designers read it as 0.
TChangeCheckboxTypePropertyCommand::TChangeCheckboxTypePropertyCommand(TWZReport *AReport, qint64 AValue,
                                                                       TComponent *AComponent)
    : TwzEnumPropertyCommand(AReport, AValue, AComponent, QStringLiteral("CheckboxType"), urcChangeCheckboxTypeProperty)
{
}

TChangeIntegerPropertyCommand::TChangeIntegerPropertyCommand(TWZReport *AReport, qint32 AValue,
                                                             const QString &APropertyName, TComponent *AComponent)
    : TwzPropertyCommand(AReport, AComponent, APropertyName, urcChangeIntegerProperty), FValue(AValue)
{
}

// Suppose WidthPix is 100, WidthMM is 26.4 and the command holds 120. The first swap writes 120
// and keeps 100 and 26.4; undo writes 100 and then 26.4, keeping 120 and the millimetres that went
// with it for redo.
void TChangeIntegerPropertyCommand::SwapValue()
{
    const TPropertyInfo &info = propertyOf(*Component(), PropertyName());
    const auto current = qint32(GetOrdinalProp(Component(), info));
    // Pixels stand for the millimetres stored beside them: an undone or
    // redone step puts those back as they were, not as the pixels round to.
    const TPropertyInfo *mm = millimetresOf(*Component(), PropertyName());
    // Must be read before the pixels are written, since that write may change the millimetres.
    const std::optional<double> currentMM = mm ? std::optional<double>(GetFloatProp(Component(), *mm)) : std::nullopt;
    SetOrdinalProp(Component(), info, FValue);
    // Empty on the first swap, when only the new pixel value is known. Later the millimetres are
    // written after the pixels, so that the pixel setter cannot override them.
    if (mm && FMillimetres)
        SetFloatProp(Component(), *mm, *FMillimetres);
    FMillimetres = currentMM;
    FValue = current;
}

TChangeSinglePropertyCommand::TChangeSinglePropertyCommand(TWZReport *AReport, float AValue,
                                                           const QString &APropertyName, TComponent *AComponent)
    : TwzPropertyCommand(AReport, AComponent, APropertyName, urcChangeSingleProperty), FValue(AValue)
{
}

void TChangeSinglePropertyCommand::SwapValue()
{
    const TPropertyInfo &info = propertyOf(*Component(), PropertyName());
    // The old value is narrowed to float before it is kept, so undo restores it in single
    // precision.
    const auto current = float(GetFloatProp(Component(), info));
    SetFloatProp(Component(), info, FValue);
    FValue = current;
}

TChangeStringPropertyCommand::TChangeStringPropertyCommand(TWZReport *AReport, const QString &AValue,
                                                           const QString &APropertyName, TComponent *AComponent)
    : TwzPropertyCommand(AReport, AComponent, APropertyName, urcChangeStringProperty), FValue(AValue)
{
}

void TChangeStringPropertyCommand::SwapValue()
{
    const TPropertyInfo &info = propertyOf(*Component(), PropertyName());
    const QString current = GetStrProp(Component(), info);
    SetStrProp(Component(), info, FValue);
    FValue = current;
}

TChangeStringListPropertyCommand::TChangeStringListPropertyCommand(TWZReport *AReport, const QString &AValue,
                                                                   const QString &APropertyName, TComponent *AComponent)
    : TwzPropertyCommand(AReport, AComponent, APropertyName, urcChangeStringListProperty), FValue(AValue)
{
}

// The kept value is one text, while the property works with lines, so each swap converts both
// ways: the current lines to text for the next swap, the kept text to lines for this one.
void TChangeStringListPropertyCommand::SwapValue()
{
    const TPropertyInfo &info = propertyOf(*Component(), PropertyName());
    const QString current = listText(GetStringListProp(Component(), info));
    const QStringList lines = textLines(FValue);
    // The lines go into the property's own list first, so the setter that
    // follows sees no change and keeps them as they are.
    if (auto *owner = dynamic_cast<IwzStringListProperties *>(Component())) {
        // Asks by the table's spelling of the name, which may differ in case from the one the
        // command was given. If the component offers no such list, the setter below does the whole
        // write.
        if (TStrings *list = owner->StringListProperty(info.name))
            list->FromStringList(lines);
    }
    SetStringListProp(Component(), info, lines);
    FValue = current;
}

TInvertBooleanPropertyCommand::TInvertBooleanPropertyCommand(TWZReport *AReport, const QString &APropertyName,
                                                             TComponent *AComponent)
    : TwzPropertyCommand(AReport, AComponent, APropertyName, urcInvertBooleanProperty)
{
}

// Needs no kept value, because inverting twice restores the start: any nonzero ordinal becomes 0,
// and 0 becomes 1.
void TInvertBooleanPropertyCommand::SwapValue()
{
    const TPropertyInfo &info = propertyOf(*Component(), PropertyName());
    SetOrdinalProp(Component(), info, GetOrdinalProp(Component(), info) ? 0 : 1);
}

// --- create and delete ------------------------------------------------------

TCreateDeleteObjectCommand::TCreateDeleteObjectCommand(TWZReport *AReport, TComponent *AObject,
                                                       const QString &AObjectText, TComponent *AParent,
                                                       bool AAddToOldParent, bool AUpdateBounds, bool ACheckName,
                                                       const QString &AObjectName, const QString &AObjectClassName)
    : FReport(AReport), FObject(AObject), FParent(AParent), FObjectText(AObjectText), FAddToOldParent(AAddToOldParent),
      FUpdateBounds(AUpdateBounds), FCheckName(ACheckName), FObjectName(AObjectName), FObjectClassName(AObjectClassName)
{
}

int TCreateDeleteObjectCommand::Execute()
{
    Swap();
    return 0;
}

void TCreateDeleteObjectCommand::Redo()
{
    Swap();
}
void TCreateDeleteObjectCommand::Undo()
{
    Swap();
}

QString TCreateDeleteObjectCommand::GetData()
{
    // All three values go into one arg call, which fills them in a single pass, so a "%2" inside a
    // name is not taken for a place marker.
    return QStringLiteral("Type=CreateDeleteObject;ComponentName=%1;ClassName=%2;Parent=%3")
        .arg(FReport ? FReport->Name() : QString(), FClassName, FParent ? FParent->Name() : QString());
}

TwzUndoRedoChanges TCreateDeleteObjectCommand::Changes() const
{
    TwzUndoRedoChange change{urcCreateDeleteObject, nullptr, QString()};
    // Reads the state a swap has left behind: an object in hand means it was just created, none
    // means it was deleted. The answer therefore describes the last swap, not the next one.
    change.Structure = FObject ? TwzStructureChange::Created : TwzStructureChange::Deleted;
    change.ObjectName = FObject ? FObject->Name() : FDeletedName;
    change.Owner = FParent;
    return {change};
}

void TCreateDeleteObjectCommand::Swap()
{
    if (!FReport)
        return;
    TReportUpdateLock lock(FReport);
    // FObject alone decides the direction. It is a plain pointer that does not notice destruction,
    // so the object must stay alive for as long as the command refers to it.
    if (FObject)
        DeleteObject();
    else
        CreateObject();
}

void TCreateDeleteObjectCommand::DeleteObject()
{
    // Text and name must be taken while the object still exists: the text is what the next swap
    // rebuilds from, and the name is what Changes reports afterwards. The new text replaces the
    // earlier one, so changes made since creation are kept.
    FObjectText = ComponentToText(FObject);
    FDeletedName = FObject->Name();
    // Cleared before the deletion, so the command holds no pointer to a deleted object and its
    // next swap creates.
    TComponent *object = std::exchange(FObject, nullptr);
    FReport->DeleteObject(object, FParent);
}

// Rebuilds the object in a fixed order: find the class, settle the name, make the instance, read
// the text into it, then adjust its position. FObject is set last, so if a step throws, the
// command still counts as having no object.
void TCreateDeleteObjectCommand::CreateObject()
{
    TDfmObjects objects;
    // This first reading serves only to learn the class of the outermost object; the properties
    // are read by TextToComponent once an instance exists.
    ReadDfmObjects(FObjectText, 0, true, objects);
    if (objects.empty() || objects.front().ClassName.isEmpty())
        throw EReadError(QStringLiteral("The object text names no class"));
    const QString className = objects.front().ClassName;
    const TRegisteredClass &registered = FindClass(className);
    if (!registered.createComponent)
        throw EReadError(QStringLiteral("Class %1 not found").arg(className));
    // The name is settled before the instance exists, so that the fresh
    // name the instance gives itself does not count as taken.
    if (FCheckName) {
        MakeNameUnique(registered.name);
        // Done once only: a redo has to bring the object back under the same name, because
        // property commands look it up by that name.
        FCheckName = false;
    }
    // Holds the new instance until the end, so that it is destroyed if reading its text or fitting
    // it throws.
    std::unique_ptr<TComponent> created(registered.createComponent(FParent));
    TextToComponent(FObjectText, created.get());
    if (FUpdateBounds) {
        if (auto *printable = qobject_cast<TWZPrintable *>(created.get()))
            FitIntoParent(*printable);
        // Later creations start from the text saved on deletion, which already has the adjusted
        // position. Fitting again would move a pasted copy another 8 pixels each time.
        FUpdateBounds = false;
    }
    FObject = created.release();
}

// Settles the name inside the object text, since the instance gets its name from there. A given
// name that is still free leaves the text untouched.
void TCreateDeleteObjectCommand::MakeNameUnique(const QString &ClassName)
{
    const QSet<QString> taken = FReport->ReportObjectNames();
    // The lookup folds case, so "Band1" and "BAND1" count as the same name. This requires the
    // names in the set to be folded as well.
    const auto used = [&taken](const QString &name) { return taken.contains(name.toCaseFolded()); };
    // Skips a three-character class prefix, so "TWZBand" gives the stem "Band". A class name
    // passed to the constructor takes precedence over the registered one.
    const QString stem = (FObjectClassName.isEmpty() ? ClassName : FObjectClassName).mid(3);
    if (FObjectName.isEmpty()) {
        // A nameless text has to start with "object " directly followed by the class. If the
        // chosen name were Band1, "object TWZBand" would become "object Band1:TWZBand".
        const QString name = MakeUniqueObjectName(used, 0, stem, QString());
        // Right after "object" and its blank.
        FObjectText.insert(7, name + QLatin1Char(':'));
        FObjectName = name;
    } else if (used(FObjectName)) {
        const QString name = MakeUniqueObjectName(used, 0, stem, QString());
        // Only the first occurrence is rewritten, with case respected; later mentions of the old
        // name in the text stay.
        const qsizetype at = FObjectText.indexOf(FObjectName);
        if (at >= 0)
            FObjectText.replace(at, FObjectName.size(), name);
        FObjectName = name;
    }
}

void TCreateDeleteObjectCommand::FitIntoParent(TWZPrintable &Object)
{
    // The shift comes before the limits are applied, so a copy pushed over the edge by it is still
    // pulled back.
    if (FAddToOldParent) {
        Object.SetLeftPix(Object.LeftPix() + 8);
        Object.SetTopPix(Object.TopPix() + 8);
    }
    const TwzReportPageOptions &page = *FReport->PageOptions();
    // The page's full size is the limit unless the parent is a band; a null parent fails the cast
    // and also ends up here.
    int heightLimit = page.HeightPix;
    int widthLimit = page.WidthPix;
    if (auto *band = qobject_cast<TWZBand *>(FParent)) {
        heightLimit = band->HeightPix();
        // A band's width limit is the page less both side margins: 800 with margins of 40 leaves
        // 720. Its height limit is the band's own height.
        widthLimit = page.WidthPix - page.LeftMarginPix() - page.RightMarginPix();
    }
    // Moves only what lies wholly outside. With size 100 and limit 720, position 750 becomes 620
    // and -100 becomes 0, while 700 and -99 stay because part of the object still shows. An object
    // larger than the limit lands at 0 rather than at a negative position.
    const auto pulledIn = [](int position, int size, int limit) {
        if (position >= limit)
            return qMax(0, limit - size);
        if (position <= -size)
            return 0;
        return position;
    };
    Object.SetTopPix(pulledIn(Object.TopPix(), Object.HeightPix(), heightLimit));
    Object.SetLeftPix(pulledIn(Object.LeftPix(), Object.WidthPix(), widthLimit));
}

// --- the factory ------------------------------------------------------------

IwzUndoRedoCommandPtr CreatePropertyCommand(TWZReport &Report, TComponent *Object, TwzPropertyCommandKind Kind,
                                            const QString &PropertyName, const QVariant &Value)
{
    TWZReport *report = &Report;
    // Each kind converts the variant to the type its command keeps; QVariant yields 0 or an empty
    // value when it cannot convert. Inverting ignores Value, and the rename and enumeration kinds
    // ignore PropertyName because their commands fix it themselves.
    switch (Kind) {
    case pckInvertBoolean: return std::make_shared<TInvertBooleanPropertyCommand>(report, PropertyName, Object);
    case pckInteger:
        return std::make_shared<TChangeIntegerPropertyCommand>(report, Value.toInt(), PropertyName, Object);
    case pckSingle:
        return std::make_shared<TChangeSinglePropertyCommand>(report, Value.toFloat(), PropertyName, Object);
    case pckString:
        return std::make_shared<TChangeStringPropertyCommand>(report, Value.toString(), PropertyName, Object);
    case pckStringList:
        // Joined by listText so that the kept value has the same form as the text SwapValue later
        // stores in its place.
        return std::make_shared<TChangeStringListPropertyCommand>(report, listText(Value.toStringList()), PropertyName,
                                                                  Object);
    case pckReportFormat:
        return std::make_shared<TChangeReportFormatPropertyCommand>(report, Value.toLongLong(), Object);
    case pckDuplexMode: return std::make_shared<TChangeDuplexModePropertyCommand>(report, Value.toLongLong(), Object);
    case pckName: return std::make_shared<TChangeNamePropertyCommand>(report, Value.toString(), Object);
    case pckDataSourceType:
        return std::make_shared<TChangeDataSourceTypePropertyCommand>(report, Value.toLongLong(), Object);
    case pckDatasetType: return std::make_shared<TChangeDatasetTypePropertyCommand>(report, Value.toLongLong(), Object);
    case pckImageType: return std::make_shared<TChangeImageTypePropertyCommand>(report, Value.toLongLong(), Object);
    case pckCheckBoxType:
        return std::make_shared<TChangeCheckboxTypePropertyCommand>(report, Value.toLongLong(), Object);
    }
    // Reached only for a kind that none of the cases names; the caller then gets a null pointer.
    return nullptr;
}

} // namespace tabulix
