/*
 * Sorts report objects into the designer's kinds and turns a kind back into a class name, a help
 * topic or a caption. DesignKindOf tries a chain of casts whose order decides the result, and
 * hands images to imageKind, which also looks at the source type. SelectionKindOf builds on it and
 * adds whether the report itself owns the object. The way back uses kindEntries for class names
 * and topics but a separate switch for captions, so a new kind has to be considered in each of
 * these places. No state is kept between calls.
 */
#include "app/designer/DesignKinds.h"

#include "app/services/myutils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzLegacyObjects.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzShape.h"

namespace tabulix {

namespace designkindtable {

struct KindEntry {
    TDesignKind kind;
    const char *className;
    const char *helpTopic;
};

// The classes of the kinds a new object can have, and the help topic of
// placing one.
constexpr KindEntry kindEntries[] = {
    {TDesignKind::Label, "TWZLabel", "report-object-label"},
    {TDesignKind::DBText, "TWZDBText", "report-object-database-text"},
    {TDesignKind::Expression, "TWZExpression", "report-object-expression"},
    {TDesignKind::Image, "TWZImage", "report-object-image"},
    {TDesignKind::DBImage, "TWZDBImage", "report-object-database-image"},
    {TDesignKind::Shape, "TWZShape", "report-object-shape"},
    {TDesignKind::CheckBox, "TWZCheckbox", "report-object-checkbox"},
    {TDesignKind::DBCheckBox, "TWZDBCheckbox", "report-object-database-checkbox"},
    {TDesignKind::Barcode, "TWZBarcode", "report-object-barcode"},
    {TDesignKind::DBBarcode, "TWZDBBarcode", "report-object-database-barcode"},
    {TDesignKind::Chart, "TWZChart", "report-object-chart"},
    {TDesignKind::DBChart, "TWZDBChart", "report-object-database-chart"},
    {TDesignKind::RichText, "TWZRichText", "report-object-rich-text"},
    {TDesignKind::DBRichText, "TWZDBRichText", "report-object-database-rich-text"},
    {TDesignKind::FileText, "TWZFileText", "report-object-file-text"},
    {TDesignKind::FileImage, "TWZFileImage", "report-object-file-image"},
    {TDesignKind::FileIcon, "TWZFileIcon", "report-object-file-icon"},
};

// Returns a pointer into the static table, or null for a kind without a row, such as Band, Page or
// Printable. Each caller picks its own fallback for null.
const KindEntry *entryOf(TDesignKind kind)
{
    for (const KindEntry &entry : kindEntries)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

// An image of the base class takes its kind from the source it reads.
TDesignKind imageKind(const TWZImage &image)
{
    // Either sign is enough: the source type or the derived class. The first hit wins, so a
    // TWZDBImage whose source type is 2 comes out as FileImage, because that test stands before
    // the one for DBImage.
    if (image.SourceType() == 3 || qobject_cast<const TWZFileIcon *>(&image))
        return TDesignKind::FileIcon;
    if (image.SourceType() == 2 || qobject_cast<const TWZFileImage *>(&image))
        return TDesignKind::FileImage;
    if (image.SourceType() == 1 || qobject_cast<const TWZDBImage *>(&image))
        return TDesignKind::DBImage;
    return TDesignKind::Image;
}

} // namespace designkindtable

TDesignKind DesignKindOf(const TWZPrintable *Object)
{
    // qobject_cast gives null for null, so without this test a missing object would fail every
    // cast and come out as Printable.
    if (!Object)
        return TDesignKind::None;
    // Derived classes before their bases.
    if (qobject_cast<const TWZBand *>(Object))
        return TDesignKind::Band;
    if (qobject_cast<const TWZFileText *>(Object))
        return TDesignKind::FileText;
    if (qobject_cast<const TWZExpression *>(Object))
        return TDesignKind::Expression;
    if (qobject_cast<const TWZDBText *>(Object))
        return TDesignKind::DBText;
    if (qobject_cast<const TWZLabel *>(Object))
        return TDesignKind::Label;
    if (qobject_cast<const TWZShape *>(Object))
        return TDesignKind::Shape;
    if (qobject_cast<const TWZDBCheckbox *>(Object))
        return TDesignKind::DBCheckBox;
    if (qobject_cast<const TWZCheckbox *>(Object))
        return TDesignKind::CheckBox;
    if (qobject_cast<const TWZDBBarcode *>(Object))
        return TDesignKind::DBBarcode;
    if (qobject_cast<const TWZBarcode *>(Object))
        return TDesignKind::Barcode;
    if (qobject_cast<const TWZDBChart *>(Object))
        return TDesignKind::DBChart;
    if (qobject_cast<const TWZChart *>(Object))
        return TDesignKind::Chart;
    if (qobject_cast<const TWZDBRichText *>(Object))
        return TDesignKind::DBRichText;
    if (qobject_cast<const TWZRichText *>(Object))
        return TDesignKind::RichText;
    if (auto *image = qobject_cast<const TWZImage *>(Object))
        return designkindtable::imageKind(*image);
    // Reached by a printable that no cast above recognises. The kind has no row in kindEntries, so
    // DesignKindClassName gives TWZPrintable for it.
    return TDesignKind::Printable;
}

TSelectionKind SelectionKindOf(const TWZPrintable *Object)
{
    const TDesignKind kind = DesignKindOf(Object);
    // A label owned by the report gives {Label, true}, and one owned by a band gives {Label,
    // false}. A band gives false whoever owns it. A null object has the kind None, which passes
    // the band test, so Object is checked before its owner is read.
    return {kind, kind != TDesignKind::Band && Object && qobject_cast<const TWZReport *>(Object->Owner())};
}

QString DesignKindClassName(TDesignKind Kind)
{
    const designkindtable::KindEntry *entry = designkindtable::entryOf(Kind);
    // The result is never empty: None, Band and Page all give TWZPrintable.
    return QString::fromLatin1(entry ? entry->className : "TWZPrintable");
}

QString DesignKindHelpTopic(TDesignKind Kind)
{
    const designkindtable::KindEntry *entry = designkindtable::entryOf(Kind);
    return entry ? QString::fromLatin1(entry->helpTopic) : QString();
}

QString DesignKindCaption(TDesignKind Kind)
{
    // The default also takes kinds that do have a class name, such as Barcode, Chart and RichText,
    // so an empty caption does not mean that no object of the kind exists.
    switch (Kind) {
    case TDesignKind::Page: return GetLngText(40402, QStringLiteral("Page"));
    case TDesignKind::Band: return GetLngText(40421, QStringLiteral("Band"));
    case TDesignKind::Expression: return GetLngText(40422, QStringLiteral("Expression"));
    case TDesignKind::DBText: return GetLngText(40423, QStringLiteral("Database text"));
    case TDesignKind::Label: return GetLngText(40424, QStringLiteral("Label"));
    case TDesignKind::Image: return GetLngText(40425, QStringLiteral("Image"));
    case TDesignKind::DBImage: return GetLngText(40426, QStringLiteral("Database image"));
    case TDesignKind::Shape: return GetLngText(40427, QStringLiteral("Shape"));
    case TDesignKind::FileText: return GetLngText(40437, QStringLiteral("File text"));
    case TDesignKind::FileImage: return GetLngText(40438, QStringLiteral("File image"));
    case TDesignKind::FileIcon: return GetLngText(40439, QStringLiteral("File icon"));
    case TDesignKind::CheckBox: return GetLngText(40429, QStringLiteral("Checkbox"));
    case TDesignKind::DBCheckBox: return GetLngText(40430, QStringLiteral("Database checkbox"));
    default: return {};
    }
}

} // namespace tabulix
