#pragma once

// The kinds the designer tells apart by name: the kind of a report object
// (what the surface selects and the palette places), the report tree's own
// nodes, and several objects of different kinds together.

#include <QString>
#include <QtGlobal>

#include <initializer_list>

namespace tabulix {

class TWZPrintable;

enum class TDesignKind : quint8 {
    None,
    Band,
    Label,
    DBText,
    Expression,
    FileText,
    Image,
    DBImage,
    FileImage,
    FileIcon,
    Shape,
    CheckBox,
    DBCheckBox,
    // Kinds kept for old templates: the palette places none of them.
    Barcode,
    DBBarcode,
    Chart,
    DBChart,
    RichText,
    DBRichText,
    // A printable of no kind above.
    Printable,
    // The report tree's fixed nodes.
    Report,
    DataSource,
    Page,
    // Objects of more than one kind.
    Several,
    Count
};

// A set of kinds.
class TDesignKinds {
public:
    constexpr TDesignKinds() = default;
    constexpr TDesignKinds(std::initializer_list<TDesignKind> kinds)
    {
        for (TDesignKind kind : kinds)
            m_bits |= bit(kind);
    }
    constexpr bool contains(TDesignKind kind) const { return (m_bits & bit(kind)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr TDesignKinds operator|(TDesignKinds other) const { return fromBits(m_bits | other.m_bits); }
    constexpr TDesignKinds operator-(TDesignKinds other) const { return fromBits(m_bits & ~other.m_bits); }
    friend constexpr bool operator==(TDesignKinds, TDesignKinds) = default;

private:
    static constexpr quint32 bit(TDesignKind kind) { return quint32(1) << quint32(kind); }
    static constexpr TDesignKinds fromBits(quint32 bits)
    {
        TDesignKinds kinds;
        kinds.m_bits = bits;
        return kinds;
    }
    quint32 m_bits = 0;
};
static_assert(int(TDesignKind::Count) <= 32, "a set holds 32 kinds");

namespace designkinds {
inline constexpr TDesignKinds Texts{TDesignKind::Label, TDesignKind::DBText, TDesignKind::Expression,
                                    TDesignKind::FileText};
inline constexpr TDesignKinds Images{TDesignKind::Image, TDesignKind::DBImage, TDesignKind::FileImage,
                                     TDesignKind::FileIcon};
inline constexpr TDesignKinds Checks{TDesignKind::CheckBox, TDesignKind::DBCheckBox};
inline constexpr TDesignKinds OldKinds{TDesignKind::Barcode,  TDesignKind::DBBarcode, TDesignKind::Chart,
                                       TDesignKind::DBChart,  TDesignKind::RichText,  TDesignKind::DBRichText,
                                       TDesignKind::Printable};
// Every kind that stands on a band or the page.
inline constexpr TDesignKinds Objects = Texts | Images | Checks | OldKinds | TDesignKinds{TDesignKind::Shape};
inline constexpr TDesignKinds Printables = Objects | TDesignKinds{TDesignKind::Band};
} // namespace designkinds

inline bool IsTextKind(TDesignKind kind)
{
    return designkinds::Texts.contains(kind);
}

// What the surface has selected: the kind of its current object, and
// whether that object stands on the page itself rather than on a band.
struct TSelectionKind {
    TDesignKind Kind = TDesignKind::None;
    bool OnPage = false;
    friend bool operator==(const TSelectionKind &, const TSelectionKind &) = default;
};

// The kind of a printable: its class, and for an image of the base class
// the source it reads. None for none.
TDesignKind DesignKindOf(const TWZPrintable *Object);
TSelectionKind SelectionKindOf(const TWZPrintable *Object);

// The report class a new object of a kind is made of; the plain printable
// for a kind that is no object.
QString DesignKindClassName(TDesignKind Kind);
// The help topic of placing an object of a kind; empty for none.
QString DesignKindHelpTopic(TDesignKind Kind);
// The translated name of a kind the surface and the lists show: the page,
// a band and the kinds the palette places; empty for any other.
QString DesignKindCaption(TDesignKind Kind);

} // namespace tabulix
