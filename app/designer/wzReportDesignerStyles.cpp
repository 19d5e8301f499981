// Re-creating a report in one of the six styles: Modern, Classic, Elegant,
// Shadowed, Rounded and Grayed.

#include "app/designer/wzReportDesignerBox.h"

#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzLegacyObjects.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QGuiApplication>
#include <QSet>

#include <cmath>

namespace tabulix {

namespace {

// The order matters: Restyler compares these values numerically, so everything from Elegant on
// counts as the softer group, and everything from Shadowed on loses an extra pixel of height. The
// integer passed to RecreateReportBySchema is used as one of these values directly, 0 for Modern
// to 5 for Grayed.
enum Scheme { Modern, Classic, Elegant, Shadowed, Rounded, Grayed };

// Frames: 15 all four sides, 8 the bottom line, 4 the top line.
constexpr quint16 kFrameAll = 15, kFrameBottom = 8, kFrameTop = 4;

// The owners the styles rework: the bands but the page header and footer,
// in band-index order.
constexpr std::array<int, 11> kStyledBands = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12};

// Rounds to the nearest integer instead of truncating: 8 becomes 11 (11.2) and 9 becomes 13
// (12.6).
int enlarged(int value)
{
    return int(std::lround(value * 1.4));
}

// TWZShape is not in the list, so a backing shape does not get a backing of its own.
bool isShadowable(const TComponent *obj)
{
    return qobject_cast<const TWZLabel *>(obj) || qobject_cast<const TWZImage *>(obj)
           || qobject_cast<const TWZCheckbox *>(obj) || qobject_cast<const TWZRichText *>(obj);
}

// Returns a snapshot of the owner's direct components, so callers may delete entries while walking
// it; deleting while indexing Components(i) would shift the remaining ones.
QList<TWZPrintable *> printables(const TComponent *owner)
{
    QList<TWZPrintable *> list;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        if (auto *obj = qobject_cast<TWZPrintable *>(owner->Components(i)))
            list.append(obj);
    }
    return list;
}

// Holds the scheme and the enlarge flag for one run. Restyle must be applied to an owner's objects
// before AddShapes, because the shapes copy the final positions and sizes.
class Restyler {
public:
    Restyler(int scheme, bool enlarge) : m_scheme(scheme), m_enlarge(enlarge) {}

    // An object of the page (band null) or of a band.
    void Restyle(TWZPrintable *obj, const TWZBand *band) const
    {
        // Page objects get -1 and so share the title path with band 1; bands 2 and up take the
        // column path, which needs a band to dereference.
        const int index = band ? band->Index() : -1;
        if (index <= 1)
            RestyleTitle(obj, band);
        else
            RestyleColumnBand(obj, *band);
    }

    // Shadows or backings behind the first 201 components of an owner.
    void AddShapes(TComponent *owner) const
    {
        // Copied before the loop below creates shapes, since each new shape is given the same
        // owner and must not be visited or counted towards the limit.
        QList<TComponent *> first;
        for (int i = 0; i < owner->ComponentCount() && i < 201; ++i)
            first.append(owner->Components(i));
        // Keyed by name, so of several components sharing a name only the first gets a shape.
        QSet<QString> handled;
        for (TComponent *component : first) {
            auto *obj = qobject_cast<TWZPrintable *>(component);
            if (!obj || !isShadowable(obj) || handled.contains(obj->Name()))
                continue;
            auto *shape = new TWZShape(owner);
            shape->SetWidthPix(obj->WidthPix());
            shape->SetHeightPix(obj->HeightPix());
            // Taken from the object's own top: on the page and on the title
            // band objects do not stand at the band's top as the restyled
            // column bands' objects do.
            if (m_scheme == Rounded) {
                shape->SetBackgroundColor(QStringLiteral("#CCCCBB"));
                shape->SetShape(1);
                // The backing starts one pixel above the object but not above the owner's top: an
                // object at 1 gives 0, and one at 0 also gives 0.
                shape->SetTopPix(qMax(0, obj->TopPix() - 1));
                shape->SetLeftPix(obj->LeftPix());
            } else {
                shape->SetBackgroundColor(QStringLiteral("#000000"));
                // The shape has the object's size, so moving it 2 pixels down and right leaves a
                // 2-pixel black edge visible at the bottom and right.
                shape->SetTopPix(obj->TopPix() + 2);
                shape->SetLeftPix(obj->LeftPix() + 2);
            }
            shape->SetZOrder(0);
            handled.insert(obj->Name());
        }
    }

private:
    bool softer() const { return m_scheme >= Elegant; }

    void RestyleTitle(TWZPrintable *obj, const TWZBand *band) const
    {
        const bool titleBand = band != nullptr;
        if (auto *label = qobject_cast<TWZLabel *>(obj)) {
            // Without enlarging, the size is absolute and ignores the old one: 8 for a page label
            // in Modern, 10 for a title band label in Elegant (8 + 1 + 1). Enlarging scales the
            // present size instead.
            label->SetFontSize(m_enlarge ? enlarged(label->FontSize()) : 8 + (softer() ? 1 : 0) + (titleBand ? 1 : 0));
            label->SetVertAlign(2);
        }
        if (qobject_cast<TWZShape *>(obj))
            return;
        // Both schemes keep 1.5 mm of the title band's height free below a full-height object, for
        // the shape added later. Rounded leaves background and frame as they were.
        if (m_scheme == Shadowed || m_scheme == Rounded) {
            if (titleBand)
                obj->SetHeightMM(band->HeightMM() - 1.5f);
            if (m_scheme == Shadowed) {
                obj->SetBackgroundColor(QStringLiteral("#FFFFFF"));
                obj->SetFrame(kFrameAll);
            }
        } else {
            // The band's height has already been scaled when enlarging, so the object follows it
            // without being scaled itself.
            if (titleBand)
                obj->SetHeightMM(band->HeightMM());
            obj->SetBackgroundColor(QString());
            obj->SetFrame(0);
        }
    }

    void RestyleColumnBand(TWZPrintable *obj, const TWZBand &band) const
    {
        const int index = band.Index();
        auto *label = qobject_cast<TWZLabel *>(obj);
        // Modern and Classic share one boxed layout and differ only in band 2, in the label
        // alignment and the line colour.
        if (m_scheme == Modern || m_scheme == Classic) {
            obj->SetFrame(kFrameAll);
            obj->SetTopPix(0);
            if (label)
                label->SetFontSize(m_enlarge ? enlarged(label->FontSize()) : 8);
            if (index == 2) {
                obj->SetBackgroundColor(QStringLiteral("#FFFFDD"));
                if (label) {
                    label->SetForegroundColor(QStringLiteral("#800000"));
                    label->SetVertAlign(2);
                    label->SetAlign(m_scheme == Classic ? 2 : 0);
                }
                obj->SetLineColor(m_scheme == Classic ? QStringLiteral("#CCCC00") : QStringLiteral("#FF8000"));
            } else {
                obj->SetBackgroundColor(index == 7 ? QStringLiteral("#FFFFDD") : QStringLiteral("#FFFFFF"));
                obj->SetLineColor(QStringLiteral("#CCCCBB"));
                if (label)
                    label->SetVertAlign(2);
            }
        } else {
            // Shadowed boxes every object. The other three draw a single line: below in bands 2
            // and 3, none in band 4, above in the rest.
            quint16 frame = 0;
            if (m_scheme == Shadowed)
                frame = kFrameAll;
            else if (index == 2 || index == 3)
                frame = kFrameBottom;
            else if (index != 4)
                frame = kFrameTop;
            obj->SetFrame(frame);
            // The one-pixel offset leaves room for the line at the top, and in Rounded for the
            // backing, which then starts at 0.
            obj->SetTopPix(m_scheme == Shadowed ? 0 : 1);
            const QString shaded = m_scheme == Grayed     ? QStringLiteral("#C0C0C0")
                                   : m_scheme == Shadowed ? QStringLiteral("#FFFFDD")
                                                          : QString();
            if (index == 2) {
                obj->SetBackgroundColor(shaded);
                obj->SetLineColor(QStringLiteral("#000000"));
            } else if (index == 7) {
                obj->SetBackgroundColor(shaded);
            } else {
                // The opaque white keeps the coloured shape behind the object from showing through
                // it.
                obj->SetBackgroundColor(m_scheme == Shadowed || m_scheme == Rounded ? QStringLiteral("#FFFFFF")
                                                                                    : QString());
            }
            if (label) {
                label->SetForegroundColor(index == 4   ? QStringLiteral("#000000")
                                          : index == 2 ? QStringLiteral("#000080")
                                                       : QStringLiteral("#800000"));
                if (index == 2)
                    label->SetAlign(2);
                label->SetFontSize(m_enlarge ? enlarged(label->FontSize()) : 9);
            }
        }
        if (m_enlarge) {
            // Scales the object's own geometry, left edge included, so neighbouring columns keep
            // their relative spacing. Because it starts from the current values, repeated
            // enlarging accumulates.
            obj->SetHeightPix(enlarged(obj->HeightPix()));
            obj->SetWidthPix(enlarged(obj->WidthPix()));
            obj->SetLeftPix(enlarged(obj->LeftPix()));
        } else {
            // Derived from the band: at 20 pixels, Modern and Classic give 20, Elegant 19, the
            // others 18. In Shadowed the object then covers 0 to 18 and its shadow 2 to 20, which
            // just fits the band.
            obj->SetHeightPix(band.HeightPix() - (softer() ? 1 : 0) - (m_scheme >= Shadowed ? 1 : 0));
        }
    }

    int m_scheme;
    bool m_enlarge;
};

} // namespace

void TwzReportDesignerBox::RecreateReportBySchema(int Schema)
{
    if (!FReport)
        return;
    {
        // Setters assign directly while the report is locked: the restyling
        // records no undo commands.
        const TReportUpdateLock lock(FReport.data());
        // Removes every TWZShape the owner holds, not only those from an earlier run. Without
        // this, applying a style again would stack new shadows on old ones.
        auto freeShapes = [](TComponent *owner) {
            for (TWZPrintable *obj : printables(owner)) {
                if (qobject_cast<TWZShape *>(obj))
                    delete obj;
            }
        };
        for (int index : kStyledBands)
            freeShapes(FReport->Bands[index]);
        freeShapes(FReport);

        // Asks for the key state at this moment, and only once, so bands and objects agree on
        // whether to enlarge. On macOS, Qt maps this modifier to the Command key by default.
        const bool enlarge = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
        const Restyler restyler(Schema, enlarge);
        for (int index : kStyledBands) {
            TWZBand *band = FReport->Bands[index];
            // Must precede restyling, because the title objects take their height from the band.
            if (enlarge)
                band->SetHeightMM(band->HeightMM() * 1.4f);
            for (TWZPrintable *obj : printables(band))
                restyler.Restyle(obj, band);
        }
        for (TWZPrintable *obj : printables(FReport))
            restyler.Restyle(obj, nullptr);

        // Runs last, once all objects have their final geometry. Band 4 gets no shapes, while the
        // page's own objects do.
        if (Schema == Shadowed || Schema == Rounded) {
            for (int index : kStyledBands) {
                if (index != 4)
                    restyler.AddShapes(FReport->Bands[index]);
            }
            restyler.AddShapes(FReport);
        }
        FReport->ReportOptions()->SetEnableColumns(true);
    }
    // Objects were freed and changed outside the undo history: it can no
    // longer be taken back step by step.
    FReport->UndoRedoManager()->Clear();
    FReport->SetModified(true);
    // A shape that was selected may have been deleted above, so the selection goes back to the
    // report before the rectangle is updated and everything is redrawn.
    SelectReport();
    UpdateSelectRect();
    RedrawArea(darAll);
}

} // namespace tabulix
