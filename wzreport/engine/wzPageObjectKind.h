#pragma once

// The kind code in front of every record of the page file, also kept by a
// cell position. A band's code is its index, 0 to 12; an object on a band
// writes its kind's value, and a label, image, shape or check box placed on
// the page itself writes PageLevelOffset more (201, 204, 206, 207). A plain
// printable writes 100 wherever it lies. The numbers are stored; they never
// change.

#include <QtGlobal>

namespace tabulix {

enum class TWZPageObjectKind : qint32 {
    Band = 0,
    Printable = 100,
    Label = 101,
    Image = 104,
    Shape = 106,
    Checkbox = 107,
    // Added to the kind of an object placed on the page itself.
    PageLevelOffset = 100,
};

// A stored kind code. Any number is taken as it comes, so that a code read
// from a file is judged as it always was: below 100 a band, from 200 on the
// page itself, and otherwise the kind of the last two digits, a plain
// printable when they name none.
class TWZPageKindCode {
public:
    constexpr explicit TWZPageKindCode(qint32 code) : m_code(code) {}

    static constexpr qint32 LastBandIndex = 12;

    static constexpr TWZPageKindCode ForBand(int index) { return TWZPageKindCode(index); }
    // A plain printable keeps its code on the page too.
    static constexpr TWZPageKindCode ForObject(TWZPageObjectKind kind, bool pageLevel)
    {
        const qint32 code = qint32(kind);
        return TWZPageKindCode(pageLevel && kind != TWZPageObjectKind::Printable && kind != TWZPageObjectKind::Band
                                   ? code + qint32(TWZPageObjectKind::PageLevelOffset)
                                   : code);
    }

    constexpr qint32 code() const { return m_code; }
    constexpr bool isBand() const { return m_code < qint32(TWZPageObjectKind::Printable); }
    constexpr bool isPageLevel() const
    {
        return m_code >= qint32(TWZPageObjectKind::Printable) + qint32(TWZPageObjectKind::PageLevelOffset);
    }
    // Band, Printable, Label, Image, Shape or Checkbox; never PageLevelOffset.
    constexpr TWZPageObjectKind kind() const
    {
        if (isBand())
            return TWZPageObjectKind::Band;
        const qint32 base = qint32(TWZPageObjectKind::Printable);
        switch (base + m_code % 100) {
        case qint32(TWZPageObjectKind::Label):
            return TWZPageObjectKind::Label;
        case qint32(TWZPageObjectKind::Image):
            return TWZPageObjectKind::Image;
        case qint32(TWZPageObjectKind::Shape):
            return TWZPageObjectKind::Shape;
        case qint32(TWZPageObjectKind::Checkbox):
            return TWZPageObjectKind::Checkbox;
        default:
            return TWZPageObjectKind::Printable;
        }
    }
    // Drawn as a picture by the exports: an image, a shape or a check box.
    constexpr bool isPicture() const
    {
        const TWZPageObjectKind k = kind();
        return k == TWZPageObjectKind::Image || k == TWZPageObjectKind::Shape || k == TWZPageObjectKind::Checkbox;
    }
    // A band, or a plain printable.
    constexpr bool isPlain() const
    {
        return (m_code >= 0 && m_code <= LastBandIndex) || m_code == qint32(TWZPageObjectKind::Printable);
    }
    // One of the codes formatting writes; a page record with any other
    // code is damaged.
    constexpr bool isKnown() const
    {
        if (isPlain())
            return true;
        const TWZPageObjectKind k = kind();
        return k != TWZPageObjectKind::Printable && k != TWZPageObjectKind::Band
            && (m_code == qint32(k) || m_code == qint32(k) + qint32(TWZPageObjectKind::PageLevelOffset));
    }

    friend constexpr bool operator==(TWZPageKindCode, TWZPageKindCode) = default;

private:
    qint32 m_code;
};

} // namespace tabulix
