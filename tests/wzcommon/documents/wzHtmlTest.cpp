/*
 * Pins the exact text of the HTML and CSS builders: escaping and colour helpers, style
 * declarations, the style sheet, positioned blocks and table rows. Style numbers tie the pieces
 * together: the sheet names its classes from 1 in list order, and blocks, rows and cells refer to
 * them by that number, with 0 for no class. The last test joins these parts into a whole page and
 * has xmllint parse it.
 */
#include "wzcommon/documents/wzHtml.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

TEST(wzHtmlTest, TextHelpers)
{
    EXPECT_FALSE(IsValidTagName(QStringLiteral("1abc")));
    EXPECT_FALSE(IsValidTagName(QString()));
    EXPECT_FALSE(IsValidTagName(QStringLiteral("a b")));
    EXPECT_FALSE(IsValidTagName(QStringLiteral("a\tb")));
    EXPECT_TRUE(IsValidTagName(QStringLiteral("a-b")));
    EXPECT_TRUE(IsValidTagName(QStringLiteral("a/b")));
    EXPECT_EQ(MakeOpenTag(QStringLiteral("row")), "<row>");
    EXPECT_EQ(MakeCloseTag(QStringLiteral("row")), "</row>");
    // Both kinds of quote become entities, so the result also fits inside an attribute; the
    // control character passes through unchanged.
    EXPECT_EQ(HtmlEscape(QStringLiteral("a&b<c>\"d\"'\x01")), "a&amp;b&lt;c&gt;&quot;d&quot;&#39;\x01");
    // CR LF counts as one break but LF CR as two, hence the double break before e.
    EXPECT_EQ(LineBreaksToHtml(QStringLiteral("a\r\nb\rc\nd\n\re")), "a<br>b<br>c<br>d<br><br>e");
    // The hash sign and the blanks are dropped. With nothing left, a text colour falls back to
    // black and a background colour to white.
    EXPECT_EQ(NormalizeCssColor(QStringLiteral("# 12 AB 34")), "12AB34");
    EXPECT_EQ(NormalizeCssColor(QStringLiteral(" ")), "000000");
    EXPECT_EQ(NormalizeCssBackgroundColor(QString()), "FFFFFF");
    EXPECT_EQ(CssPositionToText(TCssPosition(9)), "static");
    EXPECT_EQ(CssFontWeightToText(TCssFontWeight(9)), "");
    EXPECT_EQ(CssBorderStyleToText(cbsNone), "");
    EXPECT_EQ(CssBorderStyleToText(cbsOutset), "outset");
    EXPECT_EQ(CssTextDecorationToText(tdLineThrough), "line-through");
    EXPECT_EQ(CssCellBorderStyleToText({1, QStringLiteral("#000000"), cbsSolid}), "1px solid #000000");
}

TEST(wzHtmlTest, StyleDeclarations)
{
    // The third argument follows each declaration, and the bar makes those places visible. Without
    // WordWrap the text stays on one line and is clipped; WordWrap, or BlockOverflow further down,
    // takes the clipping away.
    const TCssStyle plain;
    EXPECT_EQ(CssStyleToText(plain, false, QStringLiteral("|")),
              "vertical-align:top;|white-space: nowrap;|overflow: hidden;|");

    // Padding and visible borders come off the given size: height 40 - 2*2 = 36, width 100 - 2*2 -
    // 1 = 95. The right border has style cbsNone, so its width of 1 is not subtracted, yet its
    // declaration is still written with an empty style name.
    TCssStyle box;
    box.Width = 100;
    box.Height = 40;
    box.Padding = 2;
    box.BorderLeft = {1, QStringLiteral("#000000"), cbsSolid};
    box.BorderRight = {1, QStringLiteral("#000000"), cbsNone};
    box.WordWrap = true;
    EXPECT_EQ(CssStyleToText(box, false, QString()), "vertical-align:top;padding:2px;height:36px;width:95px;"
                                                     "border-left:1px solid #000000;border-right:1px  #000000;");

    TCssStyle full;
    full.TextStyle = {QStringLiteral("FF0000"), QStringLiteral("Arial"), cfwBold, cfsItalic, 12, ctdUnderline};
    full.TextHorzAlign = chaRight;
    full.VertAlign = cvaMiddle;
    full.Position = cpAbsolute;
    full.RotationAngle = 90;
    full.BlockOverflow = true;
    full.Background = QStringLiteral("EEEEEE");
    full.Left = 5;
    full.Top = 7;
    // Neither expected text below holds a z-index; HtmlDivsToText writes that from the block's own
    // value.
    full.ZIndex = 3;
    const QString font = QStringLiteral("color:#FF0000; font-family:Arial; font-size:12pt; font-weight:bold; "
                                        "font-style:italic; text-decoration:underline; ");
    const QString rotation = QStringLiteral("-webkit-transform: rotate(90deg); -moz-transform: rotate(90deg); "
                                            "-o-transform: rotate(90deg); -ms-transform: rotate(90deg); "
                                            "transform: rotate(90deg); display: block; ");
    const QString tail = QStringLiteral("white-space: nowrap; background:#EEEEEE; left:5px; top:7px; ");
    EXPECT_EQ(CssStyleToText(full, false, QStringLiteral(" ")),
              font + "display:flex; justify-content:flex-end; align-items:center; position:absolute; " + rotation
                  + tail);
    // With the flag set, the horizontal alignment becomes text-align and the vertical one has no
    // declaration. Without it, a flex box carries both.
    EXPECT_EQ(CssStyleToText(full, true, QStringLiteral(" ")),
              font + "text-align:right; position:absolute; " + rotation + tail);
    full.VertAlign = cvaBottom;
    full.TextHorzAlign = chaLeft;
    EXPECT_TRUE(
        CssStyleToText(full, false, QStringLiteral(" ")).contains(u"display:flex; align-items:flex-end; position"));
}

TEST(wzHtmlTest, StyleEqualityIgnoresOnlyTheZIndex)
{
    TCssStyle a;
    a.TextStyle.Color = QStringLiteral("ff0000");
    TCssStyle b = a;
    b.ZIndex = 9;
    EXPECT_TRUE(SameCssStyle(a, b));
    // Colours are compared by case, so one colour in two spellings makes two styles. Below, b is
    // copied from a again before each change, so that a single field differs at a time.
    b.TextStyle.Color = QStringLiteral("FF0000");
    EXPECT_FALSE(SameCssStyle(a, b));
    b = a;
    b.BorderBottom.Style = cbsDotted;
    EXPECT_FALSE(SameCssStyle(a, b));
    b = a;
    b.BlockOverflow = true;
    EXPECT_FALSE(SameCssStyle(a, b));
}

TEST(wzHtmlTest, StyleSheetDivisionsAndRows)
{
    TCssStyles styles(2);
    styles[1].WordWrap = true;
    styles[1].Padding = 3;
    // The type attribute is written for 4.01 and left out for 5. The second style wraps, so it has
    // neither the nowrap nor the overflow line.
    EXPECT_EQ(MakeCssStyleSheet(styles, false, QStringLiteral("\n"), 4.01f, QStringLiteral("\n"), QStringLiteral("  ")),
              "<style type=\"text/css\">\n<!--\n"
              ".style1 {\n  vertical-align:top;\n  white-space: nowrap;\n  overflow: hidden;\n  }\n"
              ".style2 {\n  vertical-align:top;\n  padding:3px;\n  }\n"
              "-->\n</style>\n");
    EXPECT_TRUE(MakeCssStyleSheet({}, false, {}, 5, {}, {}).startsWith(u"<style><!--"));

    // The second block loses twice its style's padding of 3: width 100 - 6 = 94, height 50 - 6 =
    // 44. Its last field turns on left, top and z-index; the first block has it off, so its 4 is
    // not written. Contents go in as given, so a caller must escape plain text first.
    const THtmlDivs divs = {
        {0, QStringLiteral("plain"), 0, 0, 0, 0, 4, false},
        {2, QStringLiteral("<b>x</b>"), 10, 20, 100, 50, 4, true},
        {1, QStringLiteral("y"), 0, 0, 30, 0, 0, false},
    };
    EXPECT_EQ(HtmlDivsToText(divs, styles, QStringLiteral("\n")),
              "<div>plain</div>\n"
              "<div class=\"style2\" style=\"left:10px;top:20px;width:94px;height:44px; z-index:4\"><b>x</b></div>\n"
              "<div class=\"style1\" style=\"width:30px;\">y</div>\n");

    // Spans of 1 and style 0 write no attribute, and a default row becomes a bare element.
    THtmlTableRow row{1, 18, {{0, 0, QStringLiteral("a"), 2, 1}, {2, 2, QStringLiteral("b"), 1, 3}}};
    EXPECT_EQ(HtmlTableRowToText(row), "<tr class=\"style1\" style=\"height:18px;\"><td colspan=2>a</td>"
                                       "<td rowspan=3 class=\"style2\">b</td></tr>");
    EXPECT_EQ(HtmlTableRowsToText({row, THtmlTableRow{}}, QStringLiteral("\n")),
              HtmlTableRowToText(row) + "\n<tr></tr>\n");
}

TEST(wzHtmlInterop, BuiltMarkupParses)
{
    TCssStyles styles(1);
    styles[0].TextStyle.FontFamily = QStringLiteral("Arial, sans-serif");
    styles[0].BorderTop = {1, QStringLiteral("#333333"), cbsDashed};
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><title>t</title>")
                         + MakeCssStyleSheet(styles, false, QStringLiteral("\n"), 5, QStringLiteral("\n"),
                                             QStringLiteral("  "))
                         + QStringLiteral("</head><body>")
                         + HtmlDivsToText({{1, HtmlEscape(QStringLiteral("a < b & \"c\"")), 5, 5, 50, 20, 1, true}},
                                          styles, QStringLiteral("\n"))
                         + QStringLiteral("<table>")
                         + HtmlTableRowsToText({{1, 20, {{0, 1, LineBreaksToHtml(QStringLiteral("x\ny")), 2, 2}}}},
                                               QStringLiteral("\n"))
                         + QStringLiteral("</table></body></html>\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(html.toUtf8());
    // Closing flushes the buffered text to disk before another process reads it.
    f.close();
    const test::ProgramRun p = test::runWithTimeLimit(QStringLiteral("xmllint"),
                                                      {QStringLiteral("--html"), QStringLiteral("--noout"), path},
                                                      30000);
    ASSERT_TRUE(p.finished);
    EXPECT_EQ(p.exitCode, 0) << p.err.toStdString();
    // An HTML parser repairs much bad markup and carries on, so its messages are checked besides
    // the exit code.
    EXPECT_EQ(p.err, QByteArray());
}
