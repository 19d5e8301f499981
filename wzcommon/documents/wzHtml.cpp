/*
 * Writes CSS declarations, a style sheet and the HTML of positioned blocks and table rows from
 * plain style and cell records. Enum values become CSS words through one lookup, and style records
 * become declaration lists that MakeCssStyleSheet numbers as classes. Blocks, rows and cells refer
 * to those classes by a position counted from 1, so the style list must keep its order between
 * writing the sheet and writing the elements. Sizes in the records are those of the outer box, and
 * padding and borders are taken off when a style or block is written.
 */
#include "wzcommon/documents/wzHtml.h"

#include <initializer_list>

namespace tabulix {

namespace {

// The enum value is the index into the list, so each word list must follow the order of its enum's
// values. A value outside the list gives an empty string.
QString keyword(int value, std::initializer_list<const char16_t *> words)
{
    if (value < 0 || value >= int(words.size()))
        return QString();
    return QString::fromUtf16(words.begin()[value]);
}

// Removes every space and one leading "#", so "# FF 00 00" becomes "FF0000". The "#" is left off
// because the code that writes text and background colours adds it. A text with nothing left gives
// the fallback.
QString normalizeColor(const QString &text, const QString &fallback)
{
    QString s = text;
    s.remove(u' ');
    s = s.trimmed();
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    return s.isEmpty() ? fallback : s;
}

int borderWidth(const TCssCellBorderStyle &b)
{
    // A border without a style is not drawn and takes no room, whatever width it holds.
    return b.Style != cbsNone ? b.Width : 0;
}

// Content height and width: the box less padding and drawn borders.
int innerHeight(int height, const TCssStyle *style)
{
    if (!style)
        return height;
    // CSS height leaves out padding and borders by default. A box of 100 with padding 5 and
    // borders of 1 at top and bottom gets 100 - 10 - 1 - 1 = 88.
    return height - 2 * style->Padding - borderWidth(style->BorderTop) - borderWidth(style->BorderBottom);
}

int innerWidth(int width, const TCssStyle *style)
{
    if (!style)
        return width;
    return width - 2 * style->Padding - borderWidth(style->BorderLeft) - borderWidth(style->BorderRight);
}

// The name must bring its own colon: "left:" with 5 gives "left:5px;".
QString px(const char16_t *name, int value)
{
    return QString::fromUtf16(name) + QString::number(value) + u"px;";
}

// Index 0 or less means no class. The leading blank lets the result follow a tag name directly.
QString classAttribute(int styleIndex)
{
    return styleIndex > 0 ? QStringLiteral(" class=\"style") + QString::number(styleIndex) + u'"' : QString();
}

} // namespace

bool IsValidTagName(const QString &Text)
{
    // Refuses empty names, names with a space or tab, and names that start with an ASCII digit;
    // other characters are not checked.
    if (Text.isEmpty() || Text.contains(u' ') || Text.contains(u'\t'))
        return false;
    const QChar first = Text.at(0);
    return !(first >= u'0' && first <= u'9');
}

QString MakeOpenTag(const QString &Name)
{
    return u'<' + Name + u'>';
}

QString MakeCloseTag(const QString &Name)
{
    return QStringLiteral("</") + Name + u'>';
}

QString LineBreaksToHtml(const QString &Text)
{
    QString s = Text;
    // The pair goes first; otherwise each Windows line end would give two breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    s.replace(QChar(u'\r'), QStringLiteral("<br>"));
    s.replace(QChar(u'\n'), QStringLiteral("<br>"));
    return s;
}

QString NormalizeCssColor(const QString &Text)
{
    return normalizeColor(Text, QStringLiteral("000000"));
}

QString NormalizeCssBackgroundColor(const QString &Text)
{
    return normalizeColor(Text, QStringLiteral("FFFFFF"));
}

QString CssFontWeightToText(TCssFontWeight Value)
{
    return keyword(Value, {u"normal", u"bold", u"bolder", u"lighter"});
}

QString CssFontStyleToText(TCssFontStyle Value)
{
    return keyword(Value, {u"normal", u"italic", u"oblique"});
}

QString CssTextDecorationToText(TCssTextDecoration Value)
{
    return keyword(Value, {u"none", u"underline", u"overline", u"line-through"});
}

QString CssHorzAlignToText(TCssHorzAlign Value)
{
    return keyword(Value, {u"left", u"right", u"center"});
}

QString CssVertAlignToText(TCssVertAlign Value)
{
    return keyword(Value, {u"top", u"bottom", u"middle"});
}

// Takes the same values as CssHorzAlignToText, so both lists must change together when the enum
// does.
QString CssHorzAlignToFlex(TCssHorzAlign Value)
{
    return keyword(Value, {u"flex-start", u"flex-end", u"center"});
}

QString CssVertAlignToFlex(TCssVertAlign Value)
{
    return keyword(Value, {u"flex-start", u"flex-end", u"center"});
}

QString CssPositionToText(TCssPosition Value)
{
    // Unlike the other conversions, an unknown value falls back to a valid word instead of an
    // empty one.
    const QString word = keyword(Value, {u"static", u"relative", u"fixed", u"absolute"});
    return word.isEmpty() ? QStringLiteral("static") : word;
}

QString CssBorderStyleToText(TCssBorderStyle Value)
{
    // Value 0 has an empty word, the same result as a value out of range.
    return keyword(Value, {u"", u"dotted", u"dashed", u"solid", u"double", u"groove", u"ridge", u"inset", u"outset"});
}

QString CssCellBorderStyleToText(const TCssCellBorderStyle &Border)
{
    return QString::number(Border.Width) + QStringLiteral("px ") + CssBorderStyleToText(Border.Style) + u' '
           + Border.Color;
}

// Writes only what is set or differs from normal, so a default style gives an empty string. The
// separator follows every declaration, the last included. The font family is written as given, so
// a name that needs quotes must bring them.
QString CssTextStyleToText(const TCssTextStyle &TextStyle, const QString &Separator)
{
    QString s;
    if (!TextStyle.Color.isEmpty())
        s += QStringLiteral("color:#") + TextStyle.Color + u';' + Separator;
    if (!TextStyle.FontFamily.isEmpty())
        s += QStringLiteral("font-family:") + TextStyle.FontFamily + u';' + Separator;
    if (TextStyle.FontSize > 0)
        s += QStringLiteral("font-size:") + QString::number(TextStyle.FontSize) + QStringLiteral("pt;") + Separator;
    if (TextStyle.FontWeight != cfwNormal)
        s += QStringLiteral("font-weight:") + CssFontWeightToText(TextStyle.FontWeight) + u';' + Separator;
    if (TextStyle.FontStyle != cfsNormal)
        s += QStringLiteral("font-style:") + CssFontStyleToText(TextStyle.FontStyle) + u';' + Separator;
    if (TextStyle.TextDecoration != ctdNone)
        s += QStringLiteral("text-decoration:") + CssTextDecorationToText(TextStyle.TextDecoration) + u';'
             + Separator;
    return s;
}

QString CssStyleToText(const TCssStyle &Style, bool NoFlex, const QString &Separator)
{
    QString s = CssTextStyleToText(Style.TextStyle, Separator);
    const auto add = [&](const QString &declaration) { s += declaration + Separator; };

    // Plain alignment properties serve where flex is not wanted or the content sits at the top.
    // Otherwise a flex box does the vertical placing, as vertical-align does not move the content
    // of an ordinary block.
    if (NoFlex || Style.VertAlign == cvaTop) {
        if (Style.TextHorzAlign != chaLeft)
            add(QStringLiteral("text-align:") + CssHorzAlignToText(Style.TextHorzAlign) + u';');
        // Middle is left out here: it is what browsers give table cells by default.
        if (Style.VertAlign != cvaMiddle)
            add(QStringLiteral("vertical-align:") + CssVertAlignToText(Style.VertAlign) + u';');
    } else {
        add(QStringLiteral("display:flex;"));
        if (Style.TextHorzAlign != chaLeft)
            add(QStringLiteral("justify-content:") + CssHorzAlignToFlex(Style.TextHorzAlign) + u';');
        add(QStringLiteral("align-items:") + CssVertAlignToFlex(Style.VertAlign) + u';');
    }
    if (Style.Position != cpStatic)
        add(QStringLiteral("position:") + CssPositionToText(Style.Position) + u';');
    if (Style.Padding > 0)
        add(px(u"padding:", Style.Padding));
    if (Style.RotationAngle != 0) {
        const QString angle = QString::number(Style.RotationAngle);
        // The unprefixed property comes last, so a browser that knows several of them ends up with
        // the standard one.
        for (const char16_t *prefix : {u"-webkit-transform", u"-moz-transform", u"-o-transform", u"-ms-transform",
                                       u"transform"})
            add(QString::fromUtf16(prefix) + QStringLiteral(": rotate(") + angle + QStringLiteral("deg);"));
        add(QStringLiteral("display: block;"));
    }
    if (!Style.WordWrap) {
        add(QStringLiteral("white-space: nowrap;"));
        // Clipping is written only for text that does not wrap, and a true BlockOverflow leaves it
        // out.
        if (!Style.BlockOverflow)
            add(QStringLiteral("overflow: hidden;"));
    }
    if (!Style.Background.isEmpty())
        add(QStringLiteral("background:#") + Style.Background + u';');
    // The outer size decides whether a height is written; the value written is the content height.
    if (Style.Height > 0)
        add(px(u"height:", innerHeight(Style.Height, &Style)));
    if (Style.Width > 0)
        add(px(u"width:", innerWidth(Style.Width, &Style)));
    // Zero and negative offsets are not written.
    if (Style.Left > 0)
        add(px(u"left:", Style.Left));
    if (Style.Top > 0)
        add(px(u"top:", Style.Top));
    const std::pair<const char16_t *, const TCssCellBorderStyle *> borders[] = {
        {u"border-left:", &Style.BorderLeft},
        {u"border-right:", &Style.BorderRight},
        {u"border-top:", &Style.BorderTop},
        {u"border-bottom:", &Style.BorderBottom}};
    for (const auto &[name, border] : borders) {
        if (border->Width > 0)
            add(QString::fromUtf16(name) + CssCellBorderStyleToText(*border) + u';');
    }
    return s;
}

bool SameCssTextStyle(const TCssTextStyle &A, const TCssTextStyle &B)
{
    return A.Color == B.Color && A.FontFamily == B.FontFamily && A.FontWeight == B.FontWeight
           && A.FontStyle == B.FontStyle && A.FontSize == B.FontSize && A.TextDecoration == B.TextDecoration;
}

bool SameCssCellBorderStyle(const TCssCellBorderStyle &A, const TCssCellBorderStyle &B)
{
    return A.Width == B.Width && A.Color == B.Color && A.Style == B.Style;
}

bool SameCssStyle(const TCssStyle &A, const TCssStyle &B)
{
    // A field that affects the CSS must be added here too, or two styles that differ only in it
    // would count as the same.
    return A.Position == B.Position && SameCssTextStyle(A.TextStyle, B.TextStyle)
           && A.TextHorzAlign == B.TextHorzAlign && A.VertAlign == B.VertAlign
           && A.RotationAngle == B.RotationAngle && A.WordWrap == B.WordWrap && A.Background == B.Background
           && SameCssCellBorderStyle(A.BorderLeft, B.BorderLeft)
           && SameCssCellBorderStyle(A.BorderRight, B.BorderRight)
           && SameCssCellBorderStyle(A.BorderTop, B.BorderTop)
           && SameCssCellBorderStyle(A.BorderBottom, B.BorderBottom) && A.Height == B.Height
           && A.Width == B.Width && A.Left == B.Left && A.Top == B.Top && A.Padding == B.Padding
           && A.BlockOverflow == B.BlockOverflow;
}

QString MakeCssStyleSheet(const TCssStyles &Styles, bool NoFlex, const QString &DeclarationBreak, float HTMLVer,
                          const QString &LineSeparator, const QString &Indent)
{
    QString s = QStringLiteral("<style");
    // From HTML 5 on, CSS is the default type and the attribute can go.
    if (HTMLVer < 5.0f)
        s += QStringLiteral(" type=\"text/css\"");
    // The comment marks hide the rules from browsers that do not know the style element; CSS
    // parsers skip them.
    s += u'>' + LineSeparator + QStringLiteral("<!--") + LineSeparator;
    // The style at index 0 becomes class style1, matching the index that classAttribute writes.
    // The indent is part of the separator, so each declaration after a break lines up with the
    // first.
    for (qsizetype i = 0; i < Styles.size(); ++i)
        s += QStringLiteral(".style") + QString::number(i + 1) + QStringLiteral(" {") + LineSeparator + Indent
             + CssStyleToText(Styles.at(i), NoFlex, DeclarationBreak + Indent) + u'}' + LineSeparator;
    return s + QStringLiteral("-->") + LineSeparator + QStringLiteral("</style>") + LineSeparator;
}

QString HtmlDivsToText(const THtmlDivs &Divs, const TCssStyles &Styles, const QString &Separator)
{
    QString s;
    for (const THtmlDiv &div : Divs) {
        s += QStringLiteral("<div") + classAttribute(div.StyleIndex);
        if (div.Left > 0 || div.Top > 0 || div.Width > 0 || div.Height > 0 || div.UseZIndex) {
            // The index counts from 1, and one outside the list gives no style, in which case the
            // block's sizes are written unreduced.
            const TCssStyle *style =
                div.StyleIndex >= 1 && div.StyleIndex <= Styles.size() ? &Styles.at(div.StyleIndex - 1) : nullptr;
            s += QStringLiteral(" style=\"");
            if (div.Left > 0)
                s += px(u"left:", div.Left);
            if (div.Top > 0)
                s += px(u"top:", div.Top);
            // The class adds its padding and borders around this width, so they come off first:
            // 200 with padding 4 and side borders of 1 gives 190.
            if (div.Width > 0)
                s += px(u"width:", innerWidth(div.Width, style));
            if (div.Height > 0)
                s += px(u"height:", innerHeight(div.Height, style));
            // A flag decides, not the value, because 0 and negative numbers are valid z-index
            // values.
            if (div.UseZIndex)
                s += QStringLiteral(" z-index:") + QString::number(div.ZIndex);
            s += u'"';
        }
        // Data is inserted as it stands, so it must already be HTML with its special characters
        // escaped.
        s += u'>' + div.Data + QStringLiteral("</div>") + Separator;
    }
    return s;
}

QString HtmlTableCellToText(const THtmlTableCell &Cell)
{
    QString s = QStringLiteral("<td");
    // A span of 1 is the HTML default and is not written.
    if (Cell.ColSpan > 1)
        s += QStringLiteral(" colspan=") + QString::number(Cell.ColSpan);
    if (Cell.RowSpan > 1)
        s += QStringLiteral(" rowspan=") + QString::number(Cell.RowSpan);
    return s + classAttribute(Cell.StyleIndex) + u'>' + Cell.Data + QStringLiteral("</td>");
}

QString HtmlTableRowToText(const THtmlTableRow &Row)
{
    QString s = QStringLiteral("<tr") + classAttribute(Row.StyleIndex);
    // The row height goes out as given; no padding or border is taken off, unlike for blocks.
    if (Row.Height > 0)
        s += QStringLiteral(" style=\"height:") + QString::number(Row.Height) + QStringLiteral("px;\"");
    s += u'>';
    for (const THtmlTableCell &cell : Row.Cells)
        s += HtmlTableCellToText(cell);
    return s + QStringLiteral("</tr>");
}

// The separator follows each row, the last included; the enclosing table element is left to the
// caller.
QString HtmlTableRowsToText(const THtmlTableRows &Rows, const QString &Separator)
{
    QString s;
    for (const THtmlTableRow &row : Rows)
        s += HtmlTableRowToText(row) + Separator;
    return s;
}

} // namespace tabulix
