/*
 * Builds the barcode, chart and rich text objects and keeps the barcode's four values. Each public
 * constructor hands its class's staticMetaObject through a protected constructor up to
 * TWZPrintable, and the defaults are set once that base exists. Assign goes through the setters,
 * so a copied value is recorded like an edited one.
 */
#include "wzreport/engine/wzLegacyObjects.h"

#include "platform/classes/PropertyTable.h"
#include "wzreport/engine/wzReport.h"

namespace tabulix {

TWZBarcode::TWZBarcode(TComponent *AOwner)
    : TWZBarcode(AOwner, staticMetaObject)
{
}

TWZBarcode::TWZBarcode(TComponent *AOwner, const QMetaObject &cls)
    : TWZPrintable(AOwner, cls)
{
    // Qualified because a virtual call here could not reach a derived override anyway.
    TWZBarcode::SetToDefaults();
}

void TWZBarcode::DefineProperties(TPropertyTable &table) const
{
    TWZPrintable::DefineProperties(table);
    // These defaults repeat what SetToDefaults assigns, so change both together. Text is given
    // none here.
    table.SetDefault("ShowText", false).SetDefault("BarType", 0).SetDefault("Angle", 0);
}

void TWZBarcode::SetToDefaults()
{
    TWZPrintable::SetToDefaults();
    FShowText = false;
    FText.clear();
    FBarType = 0;
    FAngle = 0;
}

void TWZBarcode::Assign(const TPersistent *source)
{
    TWZPrintable::Assign(source);
    // A source of another class contributes only what TWZPrintable::Assign takes from it.
    if (const auto *other = qobject_cast<const TWZBarcode *>(source)) {
        SetText(other->FText);
        SetShowText(other->FShowText);
        SetBarType(other->FBarType);
        SetAngle(other->FAngle);
    }
}

void TWZBarcode::SetText(const QString &value)
{
    // The field changes only when Change runs the callback, which captures value by reference and
    // so must not outlive this call.
    Change(pckString, "Text", FText, value, [&] { FText = value; });
}

namespace {

// An equal value returns early and leaves the modified state alone; markModified runs once the
// field holds the new value.
template <class T>
void storeDirect(T &field, const T &value, const std::function<void()> &markModified)
{
    if (field == value)
        return;
    field = value;
    markModified();
}

} // namespace

void TWZBarcode::SetShowText(bool value)
{
    storeDirect(FShowText, value, [this] { MarkModified(); });
}

void TWZBarcode::SetBarType(int value)
{
    storeDirect(FBarType, qint32(value), [this] { MarkModified(); });
}

void TWZBarcode::SetAngle(int value)
{
    storeDirect(FAngle, qint32(value), [this] { MarkModified(); });
}

TWZDBBarcode::TWZDBBarcode(TComponent *AOwner)
    : TWZBarcode(AOwner, staticMetaObject)
{
}

TWZChart::TWZChart(TComponent *AOwner)
    : TWZChart(AOwner, staticMetaObject)
{
}

TWZChart::TWZChart(TComponent *AOwner, const QMetaObject &cls)
    : TWZPrintable(AOwner, cls)
{
    TWZPrintable::SetToDefaults();
}

TWZDBChart::TWZDBChart(TComponent *AOwner)
    : TWZChart(AOwner, staticMetaObject)
{
}

TWZRichText::TWZRichText(TComponent *AOwner)
    : TWZRichText(AOwner, staticMetaObject)
{
}

TWZRichText::TWZRichText(TComponent *AOwner, const QMetaObject &cls)
    : TWZPrintable(AOwner, cls)
{
    TWZPrintable::SetToDefaults();
}

TWZDBRichText::TWZDBRichText(TComponent *AOwner)
    : TWZRichText(AOwner, staticMetaObject)
{
}

} // namespace tabulix
