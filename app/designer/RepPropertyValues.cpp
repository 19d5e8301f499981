/*
 * Turns property values into the text the inspector's rows show, and applies edited text back to
 * objects or option components. Reading goes from GetSelectionPropText through GetObjectPropText,
 * which fetches a raw text, to ShownText, which turns that into millimetres, a caption or
 * "(None)". Writing goes through ApplyOptionValue or ApplyToObjects, which call the setter named
 * in the property's table entry inside one undo step. ApplyToObjects then refits labels and
 * switches the columns off where an object has moved out of its column, so those changes are
 * undone together with the edit.
 */
#include "app/designer/RepPropertyValues.h"

#include "app/designer/wzDesignerTransaction.h"
#include "app/services/PropertyValueTexts.h"
#include "app/services/myutils.h"
#include "platform/graphics/Canvas.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPropertyCommands.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QImage>
#include <QLocale>
#include <QMetaEnum>
#include <QMetaProperty>

namespace tabulix {

namespace reppropvalues {

QString millimetresText(double value, const FormatSettings &settings)
{
    // QString::number writes a point whatever the locale, so replacing it is enough: 12.5 becomes
    // "12.50", then "12,50" where the separator is a comma.
    QString text = QString::number(value, 'f', 2);
    text.replace(QLatin1Char('.'), settings.DecimalSeparator);
    return text;
}

// The text of a published property by its kind.
QString publishedText(const QObject &object, const char *name)
{
    const QMetaObject *meta = object.metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0) {
        // Names differ in case only in old spellings: look them up that way.
        for (int i = 0; i < meta->propertyCount(); ++i)
            if (QString::fromLatin1(meta->property(i).name()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return publishedText(object, meta->property(i).name());
        // The repeated call above passes the name exactly as the class spells it, so it goes one
        // level deep at most. A name that matches nothing reads as an empty text, just like an
        // empty value.
        return {};
    }
    const QMetaProperty property = meta->property(index);
    const QVariant value = property.read(&object);
    // Enumerations are handled before the switch on the value's type, so that they read as their
    // key and not as a number. A value without a key gives an empty text.
    if (property.isEnumType()) {
        const char *key = property.enumerator().valueToKey(value.toInt());
        return key ? QString::fromLatin1(key) : QString();
    }
    switch (value.typeId()) {
    case QMetaType::Bool: return BoolToYesNoText(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar: return QString::number(value.toLongLong());
    case QMetaType::Float: return QString::number(value.toFloat(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString: return value.toString();
    case QMetaType::QStringList: return value.toStringList().join(QLatin1Char('\n'));
    // Other types have no text here; a property of such a type needs a Read function in its table
    // entry to show one.
    default: return {};
    }
}

// The caption of an enumeration's value read as raw text.
QString captionOf(TPropertyCaption captions, const QString &raw)
{
    // The raw text has the form publishedText gives it: a yes or no for the orientation, a number
    // for most others, a text for the image type. Text that is no number counts as 0 in toInt.
    switch (captions) {
    case TPropertyCaption::Orientation: return OrientationToName(YesNoTextToBool(raw));
    case TPropertyCaption::HorzAlignment: return HorzAlignmentToName(raw.toInt());
    case TPropertyCaption::VertAlignment: return VertAlignmentToName(raw.toInt());
    case TPropertyCaption::Aggregation: return AggregationRangeToName(raw.toInt());
    case TPropertyCaption::PenStyle: return PenStyleToName(raw.toInt());
    case TPropertyCaption::BrushStyle: return BrushStyleToName(raw.toInt());
    case TPropertyCaption::PenMode: return PenModeToName(raw.toInt());
    case TPropertyCaption::Shape: return ShapeTypeToName(raw.toInt());
    case TPropertyCaption::Charset: return CharsetToName(raw.toInt());
    case TPropertyCaption::ImageType: return ImageTypeName(int(ImageTypeFromText(raw)));
    case TPropertyCaption::None: break;
    }
    return raw;
}

// A typed caption in its canonical form: to its value and back.
QString canonicalCaption(TPropertyCaption captions, const QString &text)
{
    switch (captions) {
    case TPropertyCaption::Orientation: return OrientationToName(NameToOrientation(text));
    case TPropertyCaption::HorzAlignment: return HorzAlignmentToName(NameToHorzAlignment(text));
    case TPropertyCaption::VertAlignment: return VertAlignmentToName(NameToVertAlignment(text));
    case TPropertyCaption::Aggregation: return AggregationRangeToName(NameToAggregationRange(text));
    // Kinds without a way back from caption to value here keep the text as it was typed.
    default: return text;
    }
}

QString noneText()
{
    return GetLngText(40428, QStringLiteral("(None)"));
}

} // namespace reppropvalues

// The report may be null: OptionComponent then returns null, GetSelectionPropText gives an empty
// text, and both ApplyOptionValue and ApplyToObjects do nothing.
TPropertyValues::TPropertyValues(TWZReport *Report, const FormatSettings &Settings)
    : m_report(Report), m_settings(Settings)
{
}

QObject *TPropertyValues::OptionComponent(TPropertyId Id) const
{
    if (!m_report)
        return nullptr;
    switch (PropertyEntry(Id).Component) {
    case TPropertyComponent::DataOptions: return m_report->DataOptions();
    case TPropertyComponent::PageOptions: return m_report->PageOptions();
    // Properties of printed objects also end up here, so a caller has to sort them out first, as
    // GetSelectionPropText does.
    default: return m_report->ReportOptions();
    }
}

QString TPropertyValues::GetObjectPropText(const QObject *Object, TPropertyId Id) const
{
    const TPropertyEntry &info = PropertyEntry(Id);
    if (!Object)
        return {};
    // A Read function takes precedence over the published property. With neither, the raw text is
    // empty, which is normal for a row that shows only millimetres or a group.
    if (info.Read)
        return info.Read(*Object);
    if (!*info.Property)
        return {};
    return reppropvalues::publishedText(*Object, info.Property);
}

// A null list means the report's option components, while an empty list means nothing is selected
// and gives an empty text. For several objects the text is shown only when all of them agree.
QString TPropertyValues::GetSelectionPropText(const QList<TWZPrintable *> *List, TPropertyId Id) const
{
    if (!m_report)
        return {};
    const TPropertyEntry &info = PropertyEntry(Id);
    const QObject *first = nullptr;
    QString text;
    if (!List) {
        // An object's property has no value on the option components.
        if (info.Component == TPropertyComponent::Object)
            return {};
        first = OptionComponent(Id);
        text = GetObjectPropText(first, Id);
    } else {
        if (List->isEmpty())
            return {};
        first = List->first();
        text = GetObjectPropText(first, Id);
        // Raw texts are compared, not the shown ones, so two objects whose raw values differ leave
        // the row empty even if both would round to the same millimetres.
        for (int i = 1; i < List->size(); ++i)
            if (GetObjectPropText(List->at(i), Id) != text)
                return {};
    }
    return first ? ShownText(*first, Id, text) : text;
}

QString TPropertyValues::ShownText(const QObject &First, TPropertyId Id, const QString &Raw) const
{
    const TPropertyEntry &info = PropertyEntry(Id);
    // Millimetres are computed from the object itself and ignore Raw, so this test must come
    // before those that work on the raw text.
    if (info.Millimetres)
        return reppropvalues::millimetresText(info.Millimetres(First), m_settings);
    if (info.Value == TPropertyValue::Caption)
        return reppropvalues::captionOf(info.Captions, Raw);
    if (info.Flags.testFlag(TPropertyFlag::NoneWhenEmpty) && Raw.isEmpty())
        return reppropvalues::noneText();
    return Raw;
}

// Brings typed text into the form the row keeps: " 12 " becomes "12" in a plain text row, while a
// RawText row keeps its blanks. An empty text stays empty unless BlankCounts makes it a value.
QString TPropertyValues::CanonicalText(TPropertyId Id, const QString &Text, bool BlankCounts, bool SeveralBands) const
{
    const TPropertyEntry &info = PropertyEntry(Id);
    if (info.Value == TPropertyValue::RawText)
        return Text;
    const QString text = Text.trimmed();
    if (text.isEmpty() && !BlankCounts)
        return text;
    // With SeveralBands an empty text is left empty here instead of being turned into a yes or no.
    if (info.IsYesNo())
        return text.isEmpty() && SeveralBands ? text : BoolToYesNoText(YesNoTextToBool(text));
    if (info.Value == TPropertyValue::Caption && !info.Flags.testFlag(TPropertyFlag::ReadOnly))
        return reppropvalues::canonicalCaption(info.Captions, text);
    return text;
}

void TPropertyValues::ApplyOptionValue(TPropertyId Id, const QString &Text) const
{
    const TPropertyEntry &info = PropertyEntry(Id);
    // One edit is one step, also where the setter changes several values.
    if (m_report && info.WriteOption)
        designer::RunUndoStep(*m_report, [&] { info.WriteOption(*m_report, Text, m_settings); });
}

void TPropertyValues::ApplyValueToObject(TWZPrintable &Object, TPropertyId Id, const QString &Text, TApplied &Applied,
                                         QList<TWZLabel *> &TextObjects) const
{
    const TPropertyEntry &info = PropertyEntry(Id);
    if (!info.Write)
        return;
    // The setter may change Geometry and Applied in this struct, so both are read only after the
    // call. An object that kept its value adds nothing to the result and is not refitted.
    TPropertyWrite write{Object, Text, YesNoTextToBool(Text), m_settings, info.Flags.testFlag(TPropertyFlag::Geometry)};
    info.Write(write);
    if (!write.Applied)
        return;
    Applied.Geometry = Applied.Geometry || write.Geometry;
    if (auto *label = qobject_cast<TWZLabel *>(&Object))
        TextObjects.append(label);
}

TPropertyValues::TApplied TPropertyValues::ApplyToObjects(const QList<TWZPrintable *> &Objects, TPropertyId Id,
                                                          const QString &Text, bool BlankCounts) const
{
    TApplied applied;
    if (!m_report || (Text.isEmpty() && !BlankCounts))
        return applied;
    // Left and width before, to find the objects that left their columns.
    QList<std::pair<TWZPrintable *, QPair<int, int>>> before;
    // Taken before any setter runs, since the old position cannot be read from the objects
    // afterwards.
    for (TWZPrintable *object : Objects)
        before.append({object, {object->LeftPix(), object->WidthPix()}});
    // Labels that had no text yet: a new label takes the width of its first
    // text.
    QList<TWZLabel *> firstTexts;
    // Collected before the text is applied, because afterwards these labels can no longer be told
    // from those that already had a text.
    if (Id == TPropertyId::Text)
        for (TWZPrintable *object : Objects)
            if (auto *label = qobject_cast<TWZLabel *>(object); label && label->Text().isEmpty())
                firstTexts.append(label);

    QList<TWZLabel *> textObjects;
    const auto applyAll = [&] {
        for (TWZPrintable *object : Objects)
            ApplyValueToObject(*object, Id, Text, applied, textObjects);
    };
    // Inside a transaction that is already open only the values are set: no refitting, no column
    // check and no modified mark follow, and Executed is not filled in.
    if (m_report->UndoRedoManager()->InTransaction()) {
        applyAll();
        return applied;
    }
    // Only labels and database images in a column band count. One that moves from left 40 to 48,
    // or changes its width, makes this true; a change of top or height does not.
    const auto leftTheirColumns = [&] {
        for (const auto &[object, geometry] : before) {
            auto *parentBand = qobject_cast<TWZBand *>(object->Owner());
            const bool columnKind = qobject_cast<TWZLabel *>(object) || qobject_cast<TWZDBImage *>(object);
            if (columnKind && parentBand && designer::isColumnBandIndex(parentBand->Index())
                && (object->LeftPix() != geometry.first || object->WidthPix() != geometry.second))
                return true;
        }
        return false;
    };
    // A text object that sizes itself takes its new size, and columns an
    // object left are switched off, in the same step: one undo takes the
    // whole edit back.
    applied.Executed = designer::RunUndoStep(*m_report, applyAll, [&] {
        // The column check must come after both fittings, since they can change a label's left and
        // width too. The counts are added up as the number of commands run in the follow-up.
        int executed = applied.Geometry ? FitAutoSizedTexts(*m_report, textObjects) : 0;
        executed += FitFirstTexts(*m_report, firstTexts);
        applied.ColumnChanged = leftTheirColumns();
        if (applied.ColumnChanged)
            executed += SwitchColumnsOff(*m_report);
        return executed;
    });
    if (applied.Modified())
        m_report->SetModified(true);
    return applied;
}

// Returns the number of commands run: 0 when the columns are already off, so that no command is
// made for nothing, otherwise 1.
int TPropertyValues::SwitchColumnsOff(TWZReport &Report)
{
    TwzReportReportOptions *options = Report.ReportOptions();
    if (!options->EnableColumns())
        return 0;
    IwzUndoRedoCommandPtr command = CreatePropertyCommand(Report, options, pckInvertBoolean,
                                                          QStringLiteral("EnableColumns"), false);
    command->Execute();
    Report.UndoRedoManager()->AddCommand(command);
    return 1;
}

namespace {

// Moves and sizes a label to the bounds by commands of the open step;
// returns how many ran.
int resizeLabel(TWZReport &report, TWZLabel &label, const QRect &bounds)
{
    const struct {
        const char *property;
        int now, wanted;
    } sizes[] = {{"LeftPix", label.LeftPix(), bounds.left()},
                 {"WidthPix", label.WidthPix(), bounds.width()},
                 {"HeightPix", label.HeightPix(), bounds.height()}};
    int executed = 0;
    // Sizes that already match get no command. A label at left 10, width 50 and height 20 fitted
    // to 10, 80 and 20 runs one command, for the width. The top is never changed.
    for (const auto &size : sizes) {
        if (size.now == size.wanted)
            continue;
        IwzUndoRedoCommandPtr command = CreatePropertyCommand(report, &label, pckInteger,
                                                              QString::fromLatin1(size.property), size.wanted);
        command->Execute();
        report.UndoRedoManager()->AddCommand(command);
        ++executed;
    }
    return executed;
}

} // namespace

// Refits the labels that size themselves and returns the number of commands run. The one-pixel
// image only gives the canvas something to measure on.
int TPropertyValues::FitAutoSizedTexts(TWZReport &Report, const QList<TWZLabel *> &Labels)
{
    QImage scratch(1, 1, QImage::Format_ARGB32);
    TCanvas canvas(&scratch);
    int executed = 0;
    for (TWZLabel *label : Labels) {
        if (!label->AutoSize())
            continue;
        executed += resizeLabel(Report, *label, label->AdjustBounds(canvas, label->Text(), false));
        // The placement inside the parent follows the new width.
        if (label->AlignToParent())
            label->SetAlignToParent(true);
    }
    return executed;
}

int TPropertyValues::FitFirstTexts(TWZReport &Report, const QList<TWZLabel *> &Labels)
{
    QImage scratch(1, 1, QImage::Format_ARGB32);
    TCanvas canvas(&scratch);
    int executed = 0;
    for (TWZLabel *label : Labels) {
        // Sized, stretched, wrapped and turned texts keep their own rules.
        if (label->Text().isEmpty() || label->AutoSize() || label->AutoStretch() || label->WordWrap()
            || label->TextAngle() != 0)
            continue;
        // Measured as an auto-sized copy would be, on one line.
        TWZLabel probe;
        // Auto-size is set on a copy, so the label's own setting stays as it is and needs no
        // command.
        probe.Assign(label);
        probe.SetAutoSize(true);
        QRect bounds = probe.AdjustBounds(canvas, label->Text(), false);
        // Labels are only widened: a text 80 wide stretches a label of 60 to 80 but leaves one of
        // 100 alone.
        if (bounds.width() <= label->WidthPix())
            continue;
        bounds.setTop(label->TopPix());
        // Setting the top of a QRect moves that edge alone and so changes the height, which is why
        // the height is set last. As it equals the label's own, resizeLabel runs no command for
        // it.
        bounds.setHeight(label->HeightPix());
        executed += resizeLabel(Report, *label, bounds);
        if (label->AlignToParent())
            label->SetAlignToParent(true);
    }
    return executed;
}

} // namespace tabulix
