#pragma once

// CSS style records of the HTML export and the markup built from them: the
// style sheet of numbered classes, positioned divisions and table rows.
// Everything here takes values and returns new text.

#include "wzcommon/foundation/WZStrUtils.h"

#include <QList>
#include <QString>

namespace tabulix {

enum THtmlDocumentLayout { hdlDivs, hdlTable };
enum TCssHorzAlign { chaLeft, chaRight, chaCenter };
enum TCssVertAlign { cvaTop, cvaBottom, cvaMiddle };
enum TCssBorderStyle { cbsNone, cbsDotted, cbsDashed, cbsSolid, cbsDouble, cbsGroove, cbsRidge, cbsInset, cbsOutset };
enum TCssFontWeight { cfwNormal, cfwBold, cfwBolder, cfwLighter };
enum TCssFontStyle { cfsNormal, cfsItalic, cfsOblique };
enum TCssTextDecoration { ctdNone, ctdUnderline, ctdOverline, tdLineThrough };
enum TCssPosition { cpStatic, cpRelative, cFixed, cpAbsolute };

struct TCssTextStyle {
    QString Color; // six hexadecimal digits without "#"; empty = not set
    QString FontFamily;
    TCssFontWeight FontWeight = cfwNormal;
    TCssFontStyle FontStyle = cfsNormal;
    int FontSize = 0; // points; 0 = not set
    TCssTextDecoration TextDecoration = ctdNone;
};

struct TCssCellBorderStyle {
    int Width = 0; // pixels; 0 = no border on this side
    QString Color; // a CSS colour, used as it stands
    TCssBorderStyle Style = cbsNone;
};

struct TCssStyle {
    TCssPosition Position = cpStatic;
    TCssTextStyle TextStyle;
    TCssHorzAlign TextHorzAlign = chaLeft;
    TCssVertAlign VertAlign = cvaTop;
    int RotationAngle = 0;
    bool WordWrap = false;
    QString Background; // six hexadecimal digits without "#"; empty = none
    TCssCellBorderStyle BorderLeft;
    TCssCellBorderStyle BorderRight;
    TCssCellBorderStyle BorderTop;
    TCssCellBorderStyle BorderBottom;
    int Height = 0;
    int Width = 0;
    int Left = 0;
    int Top = 0;
    int ZIndex = 0;
    int Padding = 0;
    bool BlockOverflow = false;
};
// The style at position i is the class "style" + (i + 1); class 0 is none.
using TCssStyles = QList<TCssStyle>;

struct THtmlDiv {
    int StyleIndex = 0;
    QString Data;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int ZIndex = 0;
    bool UseZIndex = false;
};
using THtmlDivs = QList<THtmlDiv>;

struct THtmlTableCell {
    int Index = 0;
    int StyleIndex = 0;
    QString Data;
    int ColSpan = 1;
    int RowSpan = 1;
};
using THtmlTableCells = QList<THtmlTableCell>;

struct THtmlTableRow {
    int StyleIndex = 0;
    int Height = 0;
    THtmlTableCells Cells;
};
using THtmlTableRows = QList<THtmlTableRow>;

// --- tag helpers ------------------------------------------------------------
bool IsValidTagName(const QString &Text);
QString MakeOpenTag(const QString &Name);
QString MakeCloseTag(const QString &Name);

// --- text (HtmlEscape is with the string helpers) ------------------------------
QString LineBreaksToHtml(const QString &Text);
QString NormalizeCssColor(const QString &Text);
QString NormalizeCssBackgroundColor(const QString &Text);

QString CssFontWeightToText(TCssFontWeight Value);
QString CssFontStyleToText(TCssFontStyle Value);
QString CssTextDecorationToText(TCssTextDecoration Value);
QString CssHorzAlignToText(TCssHorzAlign Value);
QString CssVertAlignToText(TCssVertAlign Value);
QString CssHorzAlignToFlex(TCssHorzAlign Value);
QString CssVertAlignToFlex(TCssVertAlign Value);
QString CssPositionToText(TCssPosition Value);
QString CssBorderStyleToText(TCssBorderStyle Value);

QString CssCellBorderStyleToText(const TCssCellBorderStyle &Border);
QString CssTextStyleToText(const TCssTextStyle &TextStyle, const QString &Separator);
QString CssStyleToText(const TCssStyle &Style, bool NoFlex, const QString &Separator);

bool SameCssTextStyle(const TCssTextStyle &A, const TCssTextStyle &B);
bool SameCssCellBorderStyle(const TCssCellBorderStyle &A, const TCssCellBorderStyle &B);
bool SameCssStyle(const TCssStyle &A, const TCssStyle &B);

QString MakeCssStyleSheet(const TCssStyles &Styles, bool NoFlex, const QString &DeclarationBreak, float HTMLVer,
                          const QString &LineSeparator, const QString &Indent);
QString HtmlDivsToText(const THtmlDivs &Divs, const TCssStyles &Styles, const QString &Separator);
QString HtmlTableCellToText(const THtmlTableCell &Cell);
QString HtmlTableRowToText(const THtmlTableRow &Row);
QString HtmlTableRowsToText(const THtmlTableRows &Rows, const QString &Separator);

} // namespace tabulix
