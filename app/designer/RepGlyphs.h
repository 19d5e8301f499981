#pragma once

// The pictures of the designer's commands and of the object kinds of its
// palette. They are drawn, not loaded: every picture is painted for each
// pixel size a toolbar, a menu or a high-density screen asks for, on a grid
// of 16 by 16 cells whose strokes fall on whole device pixels, so that it
// stays sharp at 16, 24 and 32 pixels alike.

#include <QIcon>

#include "app/designer/DesignKinds.h"

namespace tabulix {

// The drawing table of DesignerGlyph follows this order.
enum class TDesignerGlyph {
    None,
    Open,
    Save,
    Preview,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Delete,
    Rebuild,
    Find,
    ReportProperties,
    PageProperties,
    Tree,
    Inspector,
    Arrow,
};

// The picture of a command; an empty icon for None.
QIcon DesignerGlyph(TDesignerGlyph glyph);

// The picture of the palette button that places an object of a kind; an
// empty icon for a kind the palette does not offer.
QIcon ObjectKindGlyph(TDesignKind Kind);

// The pixel sizes every drawn picture is made in.
inline constexpr int DesignerGlyphSizes[] = {16, 20, 24, 32, 36, 48};

} // namespace tabulix
