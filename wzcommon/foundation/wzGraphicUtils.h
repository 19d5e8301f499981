#pragma once

// Colour, picture and font helpers, and the painting of control edges and
// owner-drawn buttons.

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Picture.h"

#include <QIODevice>
#include <QImage>
#include <QRect>
#include <QString>

namespace tabulix {

// Picture types: 0 icon, 1 bitmap, 2 PNG, 3 JPEG, 4 GIF, 5 metafile.
// Image formats: 0 icon, 1 bitmap, 2 JPEG, 3 enhanced metafile, 4 GIF, 5 PNG.

TColor ContrastTextColor(TColor background);
// "#RRGGBB"; empty for clNone. System colours are resolved first.
QString ColorToHtml(TColor color);
// Raises EConvertError for digits that are not hexadecimal.
TColor HtmlToColor(const QString &text);
TColor DarkenColor(TColor color, int amount);
TColor LightenColor(TColor color, int amount);
// Only true-colour bitmaps without alpha are changed.
void ConvertBitmapToGrayscale(QImage &bitmap);
int PictureTypeFromExt(const QString &ext);
int PictureTypeToImageFormat(int pictureType, int defaultFormat);
// The kind of picture at the stream's position (gkNone when unknown); the
// position is kept. headerSize is 8 for pictures behind the 8-byte header
// older database engines wrote, else 0.
TGraphicKind GraphicClassFromStream(QIODevice &stream, int &headerSize);
void LoadPictureIntoBitmap(QImage &bitmap, const QString &fileName, int pictureType);
// keepDiskFloor: as writeFileAtomically's (an export's pictures).
void SaveGraphicAsPictureType(const TPicture &graphic, const QString &fileName, int pictureType,
                              bool keepDiskFloor = false);
void SaveGraphicAsImageFormat(const TPicture &graphic, const QString &fileName, int imageFormat);
void PaintBitmapTransparent(TCanvas &canvas, int x, int y, TColor transparentColor, const QImage &bitmap);
void PaintBitmapPartTransparent(TCanvas &canvas, const QImage &bitmap, TColor transparentColor, int destX, int destY,
                                int destWidth, int destHeight, int sourceX, int sourceY, int sourceWidth,
                                int sourceHeight);
void BlitTransparentStretched(TCanvas &dest, const QRect &destRect, const QImage &source, const QRect &sourceRect,
                              TColor transparentColor);
// Draws on a printer canvas: mode 0 scaled by printer / screen resolution,
// 1 fitted to the page, any other pixel for pixel.
void PrintBitmap(TCanvas &printerCanvas, const QImage &bitmap, int mode);
int GetScreenBitsPerPixel();
void SetCanvasScaling(TCanvas &canvas, int windowWidth, int windowHeight, int viewportWidth, int viewportHeight);
QString FitTextWithEllipsis(const QString &text, TCanvas &canvas, int width);
void DrawSizeGrip(TCanvas &canvas, int x, int y, TColor color);
// The percentage bar at the right end of a status panel's rectangle; empty
// for percentages it does not show (below 8 or above 100).
QRect StatusProgressRect(const QRect &rect, int percent);
void DrawStatusProgress(TCanvas &canvas, const QRect &rect, int percent);
// "Name; Size; Styles; #RRGGBB"
QString FontToText(const TFont &font);
void FontFromText(const QString &text, TFont &font);
// False, with nothing filled, for a text that is not a valid font text.
bool ParseFontText(const QString &text, QString &name, QString &colorText, bool &bold, bool &italic, bool &underline,
                   bool &strikeThrough, int &size);

enum TwzControlEdgeType {
    efRect,
    efRoundRect,
    efEllipse,
    efRoundRectLeft,
    efRoundRectRight,
    efRoundRectTop,
    efRoundRectBottom
};

enum TwzButtonHilightMode { bhmNormal, bhmTextShadow, bhmTextGrey, bhmGlyphShadow };

// Drawing states the controls pass.
constexpr int wzdsNormal = 0;
constexpr int wzdsHot = 1;
constexpr int wzdsDown = 2;
constexpr int wzdsDisabled = 3;

// How the edge and face of a control are drawn.
struct TwzEdgeStyle {
    bool Soft = false; // kept for the callers; every edge is drawn the same way
    TwzControlEdgeType EdgeType = efRect;
    bool ShowFocus = false;
    bool Focused = false;
    bool Gradient = false;
    bool Transparent = false;
    bool Flat = false;
    TColor LightColor = clBtnFace;
    TColor Color = clBtnFace;
};

// What an owner-drawn button shows on a face of its edge style.
struct TwzButtonFace {
    TwzEdgeStyle Edge;
    QString Caption;
    bool WordWrap = false;
    TColor FontColor = clBtnText; // of the caption while focused
    // A glyph strip of NumGlyphs pictures (normal, disabled, hot, down,
    // focused) wins over an image of the list.
    const QImage *Glyph = nullptr;
    int NumGlyphs = 1;
    const TImageList *ImageList = nullptr;
    int ImageIndex = -1;
    int DisabledImageIndex = -1;
    bool GlyphRight = false;
    TwzButtonHilightMode HilightMode = bhmNormal;
    // A drop-down part DropDownWidth wide on the right; Split draws it with
    // an edge of its own.
    bool DropDown = false;
    bool Split = false;
    bool DropDownPressed = false;
    int DropDownWidth = 0;
};

// Draws edge and face; rect becomes the inner area left for the content.
void DrawControlEdge(TCanvas &canvas, QRect &rect, int state, const TwzEdgeStyle &style);
void DrawControlEdge(bool soft, TCanvas &canvas, QRect &rect, int state, TwzControlEdgeType edgeType, bool showFocus,
                     bool focused, bool gradient, bool transparent, bool flat, TColor lightColor, TColor color);

void PaintButton(TCanvas &canvas, const QRect &rect, int state, const TwzButtonFace &face);
void PaintButton(bool soft, TCanvas &canvas, const QRect &rect, int disabledImageIndex, int imageIndex,
                 const TImageList *imageList, bool wordWrap, int dropDownWidth, bool split, bool dropDownPressed,
                 bool dropDown, bool glyphRight, TwzButtonHilightMode hilightMode, int numGlyphs, const QImage *glyph,
                 const QString &caption, int state, TwzControlEdgeType edgeType, bool showFocus, bool focused,
                 bool gradient, bool transparent, bool flat, TColor fontColor, TColor lightColor, TColor color);

// Kind 1 draws an ellipsis, any other a drop-down triangle.
void DrawInplaceEditButton(TCanvas &canvas, const QRect &rect, int kind, bool hot, bool pressed, bool enabled);

// workBitmap may be null; threshold 0 means 175.
void DrawImageListGlyphDisabled(const TImageList &imageList, TCanvas &canvas, int x, QImage *workBitmap, int threshold,
                                int imageIndex, int y);

void DrawDropDownArrow(TCanvas &canvas, const QRect &rect, bool pressed, int state, int dropDownWidth);

// The work bitmap shared by disabled-glyph drawing, created on first use.
QImage *SharedGlyphWorkBitmap();

} // namespace tabulix
