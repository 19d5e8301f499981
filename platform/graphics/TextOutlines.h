#pragma once

// Text drawn as filled outlines. On a picture Qt keeps every glyph it draws
// as an image of its drawn size in a glyph cache (always for colour glyphs,
// and for any glyph in some fonts): letters a page high cost hundreds of
// megabytes each. Drawn as outlines they cost their path.

#include <QPainter>

#include <functional>

namespace tabulix {

// The glyph height in device pixels above which text on a picture is drawn
// as outlines: some 270 mm at 96 dpi, far beyond any text a report means.
inline constexpr qreal OutlineTextPixels = 1024;

// Whether text in the painter's font and transform is that large.
bool TextNeedsOutlines(const QPainter &painter);

// Paints what `draw` paints on a painter like this one (font, pen, brush,
// transform, clip) as filled outlines: the glyphs and the lines under and
// through them, laid out exactly as the painter lays them out. Colour
// glyphs have no outline and are left out.
void DrawTextAsOutlines(QPainter &painter, const std::function<void(QPainter &)> &draw);

} // namespace tabulix
