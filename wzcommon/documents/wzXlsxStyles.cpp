// Cell styles and pictures of the XLSX writer.

#include "wzcommon/documents/wzXlsx.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/documents/WZXml.h"
#include "wzcommon/documents/wzPartBytes.h"
#include "wzcommon/documents/wzSheetText.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace tabulix {

namespace {

using partbytes::attr;
using partbytes::findOrAppend;
using partbytes::num;

// "FF" and red, green, blue in capitals; clNone comes out as FFFFFFFF.
QByteArray xlsxColorText(TColor color)
{
    const TColor c = ColorToRGB(color);
    const auto hex = [](int v) { return QByteArray::number(v & 0xFF, 16).rightJustified(2, '0').toUpper(); };
    return "FF" + hex(GetRValue(c)) + hex(GetGValue(c)) + hex(GetBValue(c));
}

// The table follows the numeric order of TXlsxCellBorderStyle, so both have to change together.
// The clamp sends a value below 0 to "none" and one above 13 to "slantDashDot" instead of reading
// outside the 14 names.
const char *borderStyleName(TXlsxCellBorderStyle s)
{
    static const char *const names[] = {"none",   "thin",         "medium",           "thick",        "dotted",
                                        "dashed", "dashDot",      "dashDotDot",       "double",       "hair",
                                        "mediumDashDot", "mediumDashDotDot", "mediumDashed", "slantDashDot"};
    return names[std::clamp(int(s), 0, 13)];
}

// Unlisted values fall back to "left", the side that writeStyles takes as the usual one for cells
// without a number format.
const char *horzName(TXlsxHorzAlignment h)
{
    switch (h) {
    case xhaRight: return "right";
    case xhaCenter: return "center";
    default: return "left";
    }
}

const char *vertName(TXlsxVertAlignment v)
{
    switch (v) {
    case xvaTop: return "top";
    case xvaCenter: return "center";
    default: return "bottom";
    }
}

} // namespace

// Fills the struct by position, so the order of its fields in the header and the order of this
// list have to match.
TXlsxFontStyle MakeXlsxFontStyle(const QString &Name, int Size, bool Bold, bool Italic, bool Underline, bool Strikeout,
                                 TColor Color)
{
    return {Name, Size, Bold, Italic, Underline, Strikeout, Color};
}

TXlsxFillStyle MakeXlsxFillStyle(TColor Color)
{
    return {Color};
}

TXlsxBorderStyle MakeXlsxBorderStyle(TXlsxCellBorderStyle LeftStyle, TXlsxCellBorderStyle RightStyle,
                                     TXlsxCellBorderStyle TopStyle, TXlsxCellBorderStyle BottomStyle, TColor LeftColor,
                                     TColor RightColor, TColor TopColor, TColor BottomColor)
{
    return {LeftStyle, RightStyle, TopStyle, BottomStyle, LeftColor, RightColor, TopColor, BottomColor};
}

// A predefined format wins over a mask: with PredefinedID 4 and mask "0.00" the mask is dropped,
// with PredefinedID 0 it is kept.
TxlsxNumberStyle MakeXlsxNumberStyle(int PredefinedID, const QString &Mask)
{
    return {PredefinedID, PredefinedID == 0 ? Mask : QString()};
}

TXlsxCellAlignment MakeXlsxCellAlignment(TXlsxHorzAlignment Horz, TXlsxVertAlignment Vert, int Rotation,
                                         bool WrapText)
{
    return {Horz, Vert, Rotation, WrapText};
}

// The empty initializer leaves the fields at the struct's own defaults. ChangeFillStyle and
// ChangeBorderStyle compare with this value to see whether a style really carries a font.
TXlsxFontStyle TwzXlsxDocument::DefaultFontStyle()
{
    return {};
}

TXlsxFillStyle TwzXlsxDocument::DefaultFillStyle()
{
    return {};
}

TXlsxBorderStyle TwzXlsxDocument::DefaultBorderStyle()
{
    return {};
}

TxlsxNumberStyle TwzXlsxDocument::DefaultNumberStyle()
{
    return {};
}

// Names are compared without case, so "Arial" and "ARIAL" share one entry, and the spelling
// registered first is the one written.
bool TwzXlsxDocument::SameFontStyle(const TXlsxFontStyle &FontStyle1, const TXlsxFontStyle &FontStyle2)
{
    return FontStyle1.Name.compare(FontStyle2.Name, Qt::CaseInsensitive) == 0 && FontStyle1.Size == FontStyle2.Size
           && FontStyle1.Bold == FontStyle2.Bold && FontStyle1.Italic == FontStyle2.Italic
           && FontStyle1.Underline == FontStyle2.Underline && FontStyle1.Strikeout == FontStyle2.Strikeout
           && FontStyle1.Color == FontStyle2.Color;
}

bool TwzXlsxDocument::SameFillStyle(const TXlsxFillStyle &FillStyle1, const TXlsxFillStyle &FillStyle2)
{
    return FillStyle1.Color == FillStyle2.Color;
}

bool TwzXlsxDocument::SameBorderStyle(const TXlsxBorderStyle &BorderStyle1, const TXlsxBorderStyle &BorderStyle2)
{
    return BorderStyle1.LeftStyle == BorderStyle2.LeftStyle && BorderStyle1.RightStyle == BorderStyle2.RightStyle
           && BorderStyle1.TopStyle == BorderStyle2.TopStyle && BorderStyle1.BottomStyle == BorderStyle2.BottomStyle
           && BorderStyle1.LeftColor == BorderStyle2.LeftColor && BorderStyle1.RightColor == BorderStyle2.RightColor
           && BorderStyle1.TopColor == BorderStyle2.TopColor && BorderStyle1.BottomColor == BorderStyle2.BottomColor;
}

// The mask alone decides, because AddStyle keeps a predefined format by its id and does not put it
// into this list.
bool TwzXlsxDocument::SameNumberStyle(const TxlsxNumberStyle &NumberStyle1, const TxlsxNumberStyle &NumberStyle2)
{
    return NumberStyle1.Mask == NumberStyle2.Mask;
}

// Registers the parts, then the combination of their indexes, and returns a style index counted
// from 1; 0 stands for the plain format that writeStyles puts first. The same look asked for twice
// gives the same index.
int TwzXlsxDocument::AddStyle(bool UseFont, bool UseFill, bool UseBorder, bool UseNumberFormat,
                              const TXlsxFontStyle &FontStyle, const TXlsxFillStyle &FillStyle,
                              const TXlsxBorderStyle &BorderStyle, const TxlsxNumberStyle &NumberStyle,
                              const TXlsxCellAlignment &Alignment)
{
    TXlsxStyle style;
    // Index 0 is the fixed font of writeStyles, so registered fonts start at 1, and borders
    // likewise. The fixed fills take 0 and 1, so the first registered fill becomes 2.
    style.FontIndex = UseFont ? findOrAppend(FFonts, FontStyle, SameFontStyle) + 1 : 0;
    style.FillIndex = UseFill ? findOrAppend(FFills, FillStyle, SameFillStyle) + 2 : 0;
    style.BorderIndex = UseBorder ? findOrAppend(FBorders, BorderStyle, SameBorderStyle) + 1 : 0;
    // A predefined id is stored as it is. Masks are numbered from 164, the first id left to custom
    // formats: the third distinct mask becomes 166.
    if (UseNumberFormat && NumberStyle.PredefinedID != 0)
        style.NumberFormatIndex = NumberStyle.PredefinedID;
    else if (UseNumberFormat)
        style.NumberFormatIndex = 164 + findOrAppend(FNumberStyles, NumberStyle, SameNumberStyle);
    style.Alignment = Alignment;
    for (qsizetype i = 0; i < FStyles.size(); ++i) {
        const TXlsxStyle &s = FStyles.at(i);
        if (s.NumberFormatIndex == style.NumberFormatIndex && s.FontIndex == style.FontIndex
            && s.FillIndex == style.FillIndex && s.BorderIndex == style.BorderIndex && s.Alignment == style.Alignment)
            return int(i + 1);
    }
    FStyles.append(style);
    return int(FStyles.size());
}

// An index outside 1 to the number of styles, which includes the plain style 0, gives the default
// border instead of an error.
TXlsxBorderStyle TwzXlsxDocument::GetBorderStyle(int StyleIndex) const
{
    if (StyleIndex < 1 || StyleIndex > FStyles.size())
        return DefaultBorderStyle();
    const int border = FStyles.at(StyleIndex - 1).BorderIndex;
    return border >= 1 ? FBorders.at(border - 1) : DefaultBorderStyle();
}

TXlsxFillStyle TwzXlsxDocument::GetFillStyle(int StyleIndex) const
{
    if (StyleIndex < 1 || StyleIndex > FStyles.size())
        return DefaultFillStyle();
    const int fill = FStyles.at(StyleIndex - 1).FillIndex;
    // Fills 0 and 1 are the fixed ones and have no entry in FFills, hence the shift: fill 2 reads
    // entry 0.
    return fill >= 2 ? FFills.at(fill - 2) : DefaultFillStyle();
}

namespace {

// The parts of a registered style, to register it again with one changed.
struct StyleParts {
    TXlsxFontStyle font;
    TXlsxFillStyle fill;
    TXlsxBorderStyle border;
    TxlsxNumberStyle number;
    TXlsxCellAlignment alignment;
};

} // namespace

// Finds or registers a style that differs from the given one in its fill and returns its index.
// The old entry stays unchanged, because other cells may still refer to it, so the caller has to
// use the returned index.
int TwzXlsxDocument::ChangeFillStyle(int StyleIndex, const TXlsxFillStyle &NewStyle)
{
    if (StyleIndex < 1 || StyleIndex > FStyles.size()) {
        if (SameFillStyle(NewStyle, DefaultFillStyle()))
            return 0;
        return AddStyle(false, true, false, false, DefaultFontStyle(), NewStyle, DefaultBorderStyle(),
                        DefaultNumberStyle(), MakeXlsxCellAlignment(xhaLeft, xvaBottom, 0, false));
    }
    // A copy, not a reference: AddStyle may append to FStyles, which can move its elements while
    // the alignment is still needed.
    const TXlsxStyle s = FStyles.at(StyleIndex - 1);
    const TXlsxFontStyle font = s.FontIndex >= 1 ? FFonts.at(s.FontIndex - 1) : DefaultFontStyle();
    const TXlsxBorderStyle border = s.BorderIndex >= 1 ? FBorders.at(s.BorderIndex - 1) : DefaultBorderStyle();
    TxlsxNumberStyle number = DefaultNumberStyle();
    // Undoes the numbering of AddStyle: 166 reads FNumberStyles entry 2, while an id from 1 to 163
    // goes back as a predefined id.
    if (s.NumberFormatIndex >= 164)
        number = FNumberStyles.at(s.NumberFormatIndex - 164);
    else if (s.NumberFormatIndex > 0)
        number.PredefinedID = s.NumberFormatIndex;
    // The flags are worked out again from the values, so a part that equals its default goes in as
    // unused and ends at index 0.
    return AddStyle(!SameFontStyle(font, DefaultFontStyle()), !SameFillStyle(NewStyle, DefaultFillStyle()),
                    !SameBorderStyle(border, DefaultBorderStyle()), number.PredefinedID != 0 || !number.Mask.isEmpty(),
                    font, NewStyle, border, number, s.Alignment);
}

// Works as ChangeFillStyle does, but carries the fill over and replaces the border.
int TwzXlsxDocument::ChangeBorderStyle(int StyleIndex, const TXlsxBorderStyle &NewStyle)
{
    if (StyleIndex < 1 || StyleIndex > FStyles.size()) {
        if (SameBorderStyle(NewStyle, DefaultBorderStyle()))
            return 0;
        return AddStyle(false, false, true, false, DefaultFontStyle(), DefaultFillStyle(), NewStyle,
                        DefaultNumberStyle(), MakeXlsxCellAlignment(xhaLeft, xvaBottom, 0, false));
    }
    const TXlsxStyle s = FStyles.at(StyleIndex - 1);
    const TXlsxFontStyle font = s.FontIndex >= 1 ? FFonts.at(s.FontIndex - 1) : DefaultFontStyle();
    const TXlsxFillStyle fill = s.FillIndex >= 2 ? FFills.at(s.FillIndex - 2) : DefaultFillStyle();
    TxlsxNumberStyle number = DefaultNumberStyle();
    if (s.NumberFormatIndex >= 164)
        number = FNumberStyles.at(s.NumberFormatIndex - 164);
    else if (s.NumberFormatIndex > 0)
        number.PredefinedID = s.NumberFormatIndex;
    return AddStyle(!SameFontStyle(font, DefaultFontStyle()), !SameFillStyle(fill, DefaultFillStyle()),
                    !SameBorderStyle(NewStyle, DefaultBorderStyle()), number.PredefinedID != 0 || !number.Mask.isEmpty(),
                    font, fill, NewStyle, number, s.Alignment);
}

// Writes the registered lists in the order the stylesheet schema asks for. Entries keep their
// storage order, because the cell formats at the end refer to them by position.
void TwzXlsxDocument::writeStyles()
{
    QByteArray x = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac\" "
                   "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">";
    // Left out when no mask is registered, since the schema wants at least one entry inside this
    // element.
    if (!FNumberStyles.isEmpty()) {
        x += "<numFmts count=\"" + num(FNumberStyles.size()) + "\">";
        for (qsizetype i = 0; i < FNumberStyles.size(); ++i)
            x += "<numFmt numFmtId=\"" + num(164 + i) + "\" formatCode=\"" + attr(FNumberStyles.at(i).Mask) + "\"/>";
        x += "</numFmts>";
    }
    // One more than the list holds, for the fixed font that follows as index 0.
    x += "<fonts count=\"" + num(FFonts.size() + 1) + "\">";
    x += "<font><sz val=\"11\"/><color rgb=\"00000000\"/><name val=\"Arial\"/><family val=\"2\"/>"
         "<charset val=\"204\"/><scheme val=\"minor\"/></font>";
    for (const TXlsxFontStyle &f : std::as_const(FFonts)) {
        x += "<font>";
        // Colour 0 writes no element, so black text is left to the reader's default. An empty name
        // and a size of 0 are left out in the same way.
        if (f.Color > 0)
            x += "<color rgb=\"" + xlsxColorText(f.Color) + "\"/>";
        if (!f.Name.isEmpty())
            x += "<name val=\"" + attr(f.Name) + "\"/>";
        if (f.Size > 0)
            x += "<sz val=\"" + num(f.Size) + "\"/>";
        if (f.Bold)
            x += "<b/>";
        if (f.Italic)
            x += "<i/>";
        if (f.Underline)
            x += "<u/>";
        if (f.Strikeout)
            x += "<strike/>";
        x += "</font>";
    }
    x += "</fonts>";
    x += "<fills count=\"" + num(FFills.size() + 2) + "\">";
    // Spreadsheet programs keep fills 0 and 1 for these two patterns, so a registered colour in
    // either place would not be shown.
    x += "<fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>";
    for (const TXlsxFillStyle &f : std::as_const(FFills))
        x += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + xlsxColorText(f.Color) + "\"/><bgColor rgb=\""
             + xlsxColorText(f.Color) + "\"/></patternFill></fill>";
    x += "</fills>";
    x += "<borders count=\"" + num(FBorders.size() + 1) + "\">";
    x += "<border><left/><right/><top/><bottom/><diagonal/></border>";
    for (const TXlsxBorderStyle &b : std::as_const(FBorders)) {
        x += "<border>";
        // Left, right, top, bottom is the order the schema prescribes for the sides of a border.
        const std::tuple<const char *, TXlsxCellBorderStyle, TColor> sides[] = {{"left", b.LeftStyle, b.LeftColor},
                                                                               {"right", b.RightStyle, b.RightColor},
                                                                               {"top", b.TopStyle, b.TopColor},
                                                                               {"bottom", b.BottomStyle, b.BottomColor}};
        for (const auto &[name, style, color] : sides) {
            if (style == xcbsNone)
                continue;
            x += QByteArray("<") + name + " style=\"" + borderStyleName(style) + "\"";
            if (color > 0)
                x += "><color rgb=\"" + xlsxColorText(color) + "\"/></" + name + '>';
            else
                x += "/>";
        }
        x += "</border>";
    }
    x += "</borders>";
    x += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    x += "<cellXfs count=\"" + num(FStyles.size() + 1) + "\">";
    // Cell format 0, for cells without a style; it is the reason why AddStyle counts from 1.
    x += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    for (const TXlsxStyle &s : std::as_const(FStyles)) {
        x += "<xf numFmtId=\"" + num(s.NumberFormatIndex) + "\" fontId=\"" + num(s.FontIndex) + "\" fillId=\""
             + num(s.FillIndex) + "\" borderId=\"" + num(s.BorderIndex) + "\" xfId=\"0\"";
        if (s.FontIndex > 0)
            x += " applyFont=\"1\"";
        if (s.FillIndex > 0)
            x += " applyFill=\"1\"";
        if (s.BorderIndex > 0)
            x += " applyBorder=\"1\"";
        if (s.NumberFormatIndex > 0)
            x += " applyNumberFormat=\"1\"";
        const TXlsxCellAlignment &a = s.Alignment;
        // Horizontal alignment counts where it differs from the usual side: left without a number
        // format, right with one. Right with format id 4 therefore needs no element of its own,
        // while right with id 0 does.
        const bool apply = (a.Horz != xhaLeft && s.NumberFormatIndex == 0)
                           || (a.Horz != xhaRight && s.NumberFormatIndex > 0) || a.Vert != xvaBottom || a.WrapText;
        if (!apply) {
            x += "/>";
            continue;
        }
        x += " applyAlignment=\"1\"><alignment horizontal=\"" + QByteArray(horzName(a.Horz)) + "\" vertical=\""
             + vertName(a.Vert) + '"';
        if (a.Rotation > 0)
            x += " textRotation=\"" + num(a.Rotation) + '"';
        if (a.WrapText)
            x += " wrapText=\"1\"";
        x += "/></xf>";
    }
    x += "</cellXfs></styleSheet>";
    writePart(QStringLiteral("xl/styles.xml"), x);
}

// Saves the picture into the package at once and records its place; the drawing parts that point
// to it come later from writeDrawings. Returns the position in FMedia counted from 0, or -1 for a
// missing or empty picture.
int TwzXlsxDocument::AddImage(const TPicture *g, int Col, int Row, int ImageWidth, int ImageHeight)
{
    if (!g || g->isEmpty())
        return -1;
    requireSheet();
    FPackage.makeFolder(QStringLiteral("xl/media"));
    TGraphicKind format = gkPNG;
    const QString ext = PackagePictureType(*g, format);
    const int k = int(FMedia.size()) + 1;
    TXlsxMedia m;
    m.Name = QStringLiteral("Image%1").arg(k);
    m.FileName = m.Name + u'.' + ext;
    g->saveToFile(packagePath(QStringLiteral("xl/media/") + m.FileName), format);
    // Consecutive pictures of one sheet share a drawing. A new one starts when the list is empty
    // or its last entry belongs to another sheet.
    if (FDrawings.isEmpty() || FDrawings.constLast().SheetNum != FSheetNum)
        FDrawings.append({FSheetNum, false});
    m.SheetNum = FSheetNum;
    // Counted from 1, to match j in writeDrawings and the number in the drawing's file name.
    m.DrawingNum = int(FDrawings.size());
    // The picture's own pixel size is used when both sizes are 0; a single 0 is kept as given.
    if (ImageWidth == 0 && ImageHeight == 0) {
        ImageWidth = g->width();
        ImageHeight = g->height();
    }
    m.Width = ImageWidth;
    m.Height = ImageHeight;
    m.Col1 = m.Col2 = Col;
    m.Row1 = m.Row2 = Row;
    m.Anchor = xiaOneCellAnchor;
    FMedia.append(m);
    return int(FMedia.size()) - 1;
}

// Writes a drawing part and its relationship part for each entry of FDrawings. Each pass picks the
// pictures that carry its number out of FMedia.
void TwzXlsxDocument::writeDrawings()
{
    if (FMedia.isEmpty())
        return;
    // Guards the division in emu: a resolution of 0 or less is replaced by 96.
    const double ppi = PixelsPerInch > 0 ? PixelsPerInch : 96;
    // An inch has 914400 units: at 96 pixels per inch a pixel is 9525, and 100 pixels become
    // 952500. Counting in double and 64 bits keeps large sizes from overflowing an int.
    const auto emu = [ppi](int pixels) { return qint64(std::nearbyint(pixels * 914400.0 / ppi)); };
    const QByteArray offset = num(emu(2));
    // Runs on over the drawings without a reset: if drawing 1 holds two pictures, the first of
    // drawing 2 gets rId3. Ids have to be unique within their own part, which this gives.
    int m = 0;
    for (qsizetype j = 1; j <= FDrawings.size(); ++j) {
        QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        QByteArray x = "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
        for (const TXlsxMedia &p : std::as_const(FMedia)) {
            if (p.DrawingNum != j)
                continue;
            ++m;
            // The target is relative to xl/drawings, hence the step up to reach xl/media.
            rels += "<Relationship Id=\"rId" + num(m)
                    + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                      "Target=\"../media/" + attr(p.FileName) + "\"/>";
            const QByteArray cx = num(emu(p.Width)), cy = num(emu(p.Height));
            x += "<xdr:oneCellAnchor><xdr:from><xdr:col>" + num(p.Col1) + "</xdr:col><xdr:colOff>" + offset
                 + "</xdr:colOff><xdr:row>" + num(p.Row1) + "</xdr:row><xdr:rowOff>" + offset
                 + "</xdr:rowOff></xdr:from>";
            x += "<xdr:ext cx=\"" + cx + "\" cy=\"" + cy + "\"/>";
            x += "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + num(m) + "\" name=\"Image " + num(m)
                 + "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>";
            x += "<xdr:blipFill><a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                 "r:embed=\"rId" + num(m) + "\"><a:extLst><a:ext uri=\"{28A0092B-C50C-407E-A947-70E740481C1C}\">"
                 "<a14:useLocalDpi xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" val=\"0\"/>"
                 "</a:ext></a:extLst></a:blip><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>";
            x += "<xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy
                 + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
            x += "<xdr:clientData/></xdr:oneCellAnchor>";
        }
        rels += "</Relationships>";
        x += "</xdr:wsDr>";
        // The package format finds relationships by name: the part's own file name plus .rels, in
        // a _rels folder beside it.
        writePart(QStringLiteral("xl/drawings/_rels/drawing%1.xml.rels").arg(j), rels);
        writePart(QStringLiteral("xl/drawings/drawing%1.xml").arg(j), x);
    }
}

} // namespace tabulix
