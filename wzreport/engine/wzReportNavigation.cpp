// Walking, searching and restacking the objects of a report. The walking
// order: the page-level objects, then the bands in display order, each
// followed by its objects.

#include "wzcommon/expressions/wzPascalParser.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPropertyCommands.h"
#include "wzreport/engine/wzReport.h"

#include <QLocale>

namespace tabulix {

namespace {

// Where an object stands in the walking order.
struct TPlace {
    TWZBand *band = nullptr; // the band it belongs to or is
    int position = -1;       // display position of that band, -1 on the page
    int index = -1;          // index in its owner; -1 for a band and for none
};

// Turns a component into coordinates that the walks can step from. Null gives no band and index
// -1; an object on the page has an index but no band; a band has a position but index -1, so that
// index + 1 is its first child.
TPlace placeOf(const TComponent *start)
{
    TPlace place;
    if (!start)
        return place;
    // The cast away from const is needed because TPlace holds a non-const band pointer; nothing is
    // changed through it here.
    if (auto *band = qobject_cast<TWZBand *>(const_cast<TComponent *>(start))) {
        place.band = band;
        place.position = BandOrderPosition(band->Index());
        return place;
    }
    place.index = start->ComponentIndex();
    if (auto *band = qobject_cast<TWZBand *>(start->Owner())) {
        place.band = band;
        place.position = BandOrderPosition(band->Index());
    }
    return place;
}

// Takes its strings by value so that it can lower them in place, following the user's locale. With
// wholeWord the complete value must be equal: "Total" does not match "Total sum". Without it, an
// empty search text matches any value.
bool textMatches(QString value, QString text, bool matchCase, bool wholeWord)
{
    if (!matchCase) {
        value = QLocale().toLower(value);
        text = QLocale().toLower(text);
    }
    return wholeWord ? value == text : value.contains(text);
}

} // namespace

// BandOrder maps a display position to an index in Bands, the reverse of BandOrderPosition.
// Position must be from 0 to 12, as it is not checked.
TWZBand *TWZReport::BandAtPosition(int Position) const
{
    return Bands[BandOrder[Position]];
}

// Starting from null gives the first object of the walk, and after the last object the result is
// null; there is no wrapping round. Unlike FindText, it also stops at the bands themselves.
TComponent *TWZReport::FindNextObject(TComponent *StartComponent) const
{
    const TPlace start = placeOf(StartComponent);
    if (!start.band) {
        const int from = StartComponent ? start.index + 1 : 0;
        if (from < ComponentCount())
            return Components(from);
    }
    // A page object or null has position -1, so the walk enters at band 0.
    for (int position = std::max(0, start.position); position < 13; ++position) {
        TWZBand *band = BandAtPosition(position);
        // The starting band has already been visited, so only its remaining children count. When
        // these run out the walk goes on to the next band, which is returned itself before its
        // children.
        if (start.band && position == start.position) {
            if (start.index + 1 < band->ComponentCount())
                return band->Components(start.index + 1);
            continue;
        }
        return band;
    }
    return nullptr;
}

// The mirror image of FindNextObject: the children of a band from last to first, then the band,
// then the band before it. Null and the first page object have no predecessor.
TComponent *TWZReport::FindPrevObject(TComponent *StartComponent) const
{
    const TPlace start = placeOf(StartComponent);
    if (start.band) {
        for (int position = start.position; position >= 0; --position) {
            TWZBand *band = BandAtPosition(position);
            // For a start at child 2 this is 1. For child 0 it is -1 and for the band itself -2,
            // so both skip the children.
            const int last = position == start.position ? start.index - 1 : band->ComponentCount() - 1;
            if (last >= 0)
                return band->Components(last);
            // Stepping back from a band's first child leads to the band. If the walk started at
            // the band, it must not be returned again, so the loop moves on to the previous one.
            if (band != StartComponent)
                return band;
        }
        // Before the first band stand the page objects, entered from the last one.
        return ComponentCount() > 0 ? Components(ComponentCount() - 1) : nullptr;
    }
    if (!StartComponent || start.index <= 0)
        return nullptr;
    return Components(start.index - 1);
}

// Searches from the object after or before StartComponent, which is itself not tested, and stops
// at the end without wrapping round. PropertyName changes only on a hit. Searching upwards from
// null finds nothing, while downwards it covers the whole report.
TComponent *TWZReport::FindText(TComponent *StartComponent, const QString &Text, const QStringList &PropertyList,
                                bool Down, bool MatchCase, bool WholeWord, QString &PropertyName) const
{
    // The order of PropertyList decides which property is reported when both match. Entries other
    // than Text and HyperLink are ignored.
    const auto matches = [&](TComponent *candidate) {
        for (const QString &entry : PropertyList) {
            if (entry.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
                auto *label = qobject_cast<TWZLabel *>(candidate);
                if (label && textMatches(label->Text(), Text, MatchCase, WholeWord)) {
                    PropertyName = QStringLiteral("Text");
                    return true;
                }
            } else if (entry.compare(QLatin1String("HyperLink"), Qt::CaseInsensitive) == 0) {
                auto *printable = qobject_cast<TWZPrintable *>(candidate);
                if (printable && textMatches(printable->HyperLink(), Text, MatchCase, WholeWord)) {
                    PropertyName = QStringLiteral("HyperLink");
                    return true;
                }
            }
        }
        return false;
    };

    const TPlace start = placeOf(StartComponent);
    if (Down) {
        if (!start.band) {
            for (int i = StartComponent ? start.index + 1 : 0; i < ComponentCount(); ++i)
                if (matches(Components(i)))
                    return Components(i);
        }
        for (int position = std::max(0, start.position); position < 13; ++position) {
            TWZBand *band = BandAtPosition(position);
            // Only the starting band is entered part way; later bands are searched from their
            // first child.
            const int from = start.band && position == start.position ? start.index + 1 : 0;
            for (int i = from; i < band->ComponentCount(); ++i)
                if (matches(band->Components(i)))
                    return band->Components(i);
        }
        return nullptr;
    }
    if (!StartComponent)
        return nullptr;
    int pageFrom = start.index - 1;
    if (start.band) {
        for (int position = start.position; position >= 0; --position) {
            TWZBand *band = BandAtPosition(position);
            const int from = position == start.position ? start.index - 1 : band->ComponentCount() - 1;
            for (int i = from; i >= 0; --i)
                if (matches(band->Components(i)))
                    return band->Components(i);
        }
        // Coming from a band, all page objects lie before the start, so the search covers them
        // from the last.
        pageFrom = ComponentCount() - 1;
    }
    for (int i = pageFrom; i >= 0; --i)
        if (matches(Components(i)))
            return Components(i);
    return nullptr;
}

// Moves Obj to NewIndex within its owner, counted after the move. With undo the objects are
// rebuilt from text, so pointers to the old ones, Obj included, must not be used afterwards.
void TWZReport::SetObjectZOrder(TWZPrintable *Obj, int NewIndex)
{
    TComponent *owner = Obj ? Obj->Owner() : nullptr;
    if (!owner)
        return;
    const int current = Obj->ComponentIndex();
    // Out-of-range requests are clamped, so a large number means the last place and a negative one
    // the first.
    NewIndex = qBound(0, NewIndex, owner->ComponentCount() - 1);
    if (NewIndex == current)
        return;
    if (UseUndoRedo()) {
        // Every object of the owner is deleted and made again from its text
        // in the new order, so that one undo step restores the old order.
        QList<TComponent *> order;
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (owner->Components(i) != Obj)
                order << owner->Components(i);
        // Obj was left out above, so NewIndex is its final place: moving A to 2 in A, B, C inserts
        // it into B, C and gives B, C, A.
        order.insert(NewIndex, Obj);
        TDfmObjects texts;
        for (TComponent *c : order)
            {
            TDfmObject entry;
            // The texts must be taken before the commands run, while the objects still exist.
            entry.Text = ComponentToText(c);
            entry.ComponentName = c->Name();
            entry.ClassName = c->ClassName();
            texts.push_back(entry);
        }
        FUndoRedoManager->BeginTransaction();
        int ran = 0;
        try {
            for (int i = owner->ComponentCount() - 1; i >= 0; --i)
                FUndoRedoManager->AddCommand(std::make_shared<TCreateDeleteObjectCommand>(
                    this, owner->Components(i), QString(), owner, false, false, false));
            for (const TDfmObject &entry : texts)
                FUndoRedoManager->AddCommand(std::make_shared<TCreateDeleteObjectCommand>(
                    this, nullptr, entry.Text, owner, false, false, false, entry.ComponentName, entry.ClassName));
            ran = FUndoRedoManager->ExecCommandGroup();
        } catch (...) {
            // The transaction has to be closed on failure too, or later commands would still fall
            // into it. The exception then skips the change notice and the modified mark.
            FUndoRedoManager->EndTransaction();
            throw;
        }
        FUndoRedoManager->EndTransaction();
        if (ran > 0 && OnChange)
            OnChange(this);
    } else {
        QList<TComponent *> order;
        for (int i = 0; i < owner->ComponentCount(); ++i)
            order << owner->Components(i);
        // Walks the copied list, because the owner's own list shrinks with each removal.
        // Everything is taken out and put back in the new order, giving the same order as the undo
        // branch.
        for (TComponent *c : order)
            owner->RemoveComponent(c);
        order.move(current, NewIndex);
        for (TComponent *c : order)
            owner->InsertComponent(c);
    }
    SetModified(true);
}

} // namespace tabulix
