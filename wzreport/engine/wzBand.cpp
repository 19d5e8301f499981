/*
 * Holds the five page-formatting switches of a report band and the captions of the thirteen bands.
 * Defaults, property declarations and copying run the base class first and then add the band's own
 * part. The setters hand the actual store to Change, while SetToDefaults writes the fields
 * directly.
 */
#include "wzreport/engine/wzBand.h"

#include "platform/classes/PropertyTable.h"
#include "wzreport/engine/wzReport.h"

namespace tabulix {

TWZBand::TWZBand(TComponent *AOwner)
    : TWZPrintable(AOwner, staticMetaObject, true)
{
    TWZBand::SetToDefaults();
}

void TWZBand::DefineProperties(TPropertyTable &table) const
{
    TWZPrintable::DefineProperties(table);
    // The same five values that SetToDefaults assigns; a changed default has to be changed in both
    // places.
    table.SetDefault("OnFirstPage", true)
        .SetDefault("OnLastPage", true)
        .SetDefault("ForceNewPage", false)
        .SetDefault("AutoStretch", false)
        .SetDefault("AdjustBottoms", false);
}

void TWZBand::SetToDefaults()
{
    TWZPrintable::SetToDefaults();
    FOnFirstPage = true;
    FOnLastPage = true;
    FForceNewPage = false;
    FAutoStretch = false;
    FAdjustBottoms = false;
}

void TWZBand::Assign(const TPersistent *source)
{
    TWZPrintable::Assign(source);
    // Copying goes through the setters, so each switch passes through Change. FIndex is left
    // alone: the target keeps its own place in its report.
    if (const auto *other = qobject_cast<const TWZBand *>(source)) {
        SetOnFirstPage(other->FOnFirstPage);
        SetOnLastPage(other->FOnLastPage);
        SetForceNewPage(other->FForceNewPage);
        SetAutoStretch(other->FAutoStretch);
        SetAdjustBottoms(other->FAdjustBottoms);
    }
}

QString TWZBand::Caption(int index)
{
    // The array position is the band index, so the order must not change: 0 is the page header, 8
    // the page footer, 9 the second group's header.
    static const char *const captions[] = {
        "Page header",    "Report title",   "Column header", "Group 1 header", "Data",
        "Group 1 totals", "Page totals",    "Totals",        "Page footer",    "Group 2 header",
        "Group 3 header", "Group 2 totals", "Group 3 totals"};
    if (index < 0 || index >= int(std::size(captions)))
        return QString();
    return QString::fromLatin1(captions[index]);
}

void TWZBand::SetOnFirstPage(bool value)
{
    Change(pckInvertBoolean, "OnFirstPage", FOnFirstPage, value, [&] { FOnFirstPage = value; });
}

void TWZBand::SetOnLastPage(bool value)
{
    Change(pckInvertBoolean, "OnLastPage", FOnLastPage, value, [&] { FOnLastPage = value; });
}

void TWZBand::SetForceNewPage(bool value)
{
    Change(pckInvertBoolean, "ForceNewPage", FForceNewPage, value, [&] { FForceNewPage = value; });
}

void TWZBand::SetAutoStretch(bool value)
{
    Change(pckInvertBoolean, "AutoStretch", FAutoStretch, value, [&] { FAutoStretch = value; });
}

void TWZBand::SetAdjustBottoms(bool value)
{
    Change(pckInvertBoolean, "AdjustBottoms", FAdjustBottoms, value, [&] { FAdjustBottoms = value; });
}

} // namespace tabulix
