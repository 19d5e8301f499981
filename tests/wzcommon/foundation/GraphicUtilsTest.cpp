/*
 * Exercises the colour, picture, font-text and drawing helpers with small in-memory values and
 * compares exact results. The painting checks share one pattern: fill a QImage with a known
 * colour, draw through a TCanvas in an inner block, then read single pixels once that block has
 * closed. Pictures are encoded by TPicture and handed back to the recogniser through a QBuffer.
 * Font text goes both ways, from a TFont to text and from text onto a font that already holds
 * values, so what survives a refused or partly readable text is visible too.
 */
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QBuffer>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tabulix;

TEST(GraphicUtilsColours, HtmlContrastDarkenLighten)
{
    struct Html {
        const char *text;
        TColor color;
    };
    // Three digits are doubled one by one, so #F0A becomes FF 00 AA, or 255, 0, 170. Blanks are
    // dropped wherever they stand, and a different first character is accepted when six digits
    // follow, as in x102030. A wrong number of digits yields clNone and raises nothing.
    for (const Html &c : {Html{"#F0A", RGB(255, 0, 170)}, Html{" #ff 8000 ", RGB(255, 128, 0)}, Html{"F0A", clNone},
                          Html{"#12345", clNone}, Html{"x102030", RGB(16, 32, 48)}, Html{"#aBcDeF", RGB(171, 205, 239)},
                          Html{"#0a 0B0c", RGB(10, 11, 12)}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HtmlToColor(QString::fromLatin1(c.text)), c.color);
    }
    // These have the right length but hold something other than hex digits, which raises instead
    // of giving clNone. The signs matter because a pair such as +1 could pass as a number if each
    // pair were converted leniently.
    for (const char *bad : {"#GG0000", "#+1+2+3", "#12345G"})
        EXPECT_THROW(HtmlToColor(QString::fromLatin1(bad)), EConvertError) << bad;
    EXPECT_EQ(ColorToHtml(RGB(255, 0, 170)), QStringLiteral("#FF00AA"));
    EXPECT_EQ(ColorToHtml(clNone), QString());
    EXPECT_EQ(ColorToHtml(clBtnFace), QStringLiteral("#F0F0F0")) << "system colours resolved";

    // The two greens below sit on either side of the switch: brightness 116 still gets white text
    // and 133 gets black, so a change of weights or threshold that moves either across will show
    // here.
    EXPECT_EQ(ContrastTextColor(clWhite), clBlack);
    EXPECT_EQ(ContrastTextColor(clBlack), clWhite);
    EXPECT_EQ(ContrastTextColor(clBlue), clWhite);
    EXPECT_EQ(ContrastTextColor(RGB(0, 140, 0)), clWhite);  // brightness 116
    EXPECT_EQ(ContrastTextColor(RGB(0, 160, 0)), clBlack);  // brightness 133

    // With an amount of 30 a darkened channel drops by 32 (200 to 168, 240 to 208) and stops at 0,
    // while a lightened one rises by 30 (10 to 40, 224 to 254) and stops at 255. Darkening and
    // lightening by the same amount therefore do not cancel out.
    EXPECT_EQ(DarkenColor(RGB(200, 20, 30), 30), RGB(168, 0, 0));
    EXPECT_EQ(LightenColor(RGB(240, 10, 225), 30), RGB(255, 40, 255));
    EXPECT_EQ(LightenColor(RGB(224, 0, 0), 30), RGB(254, 30, 30));
    EXPECT_EQ(DarkenColor(clBtnFace, 30), RGB(208, 208, 208));
}

TEST(GraphicUtilsPictures, GreyscaleOnlyForTrueColourBitmaps)
{
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(255, 0, 0));
    rgb.setPixel(1, 0, qRgb(0, 0, 255));
    ConvertBitmapToGrayscale(rgb);
    // (77 R + 151 G + 28 B) div 256
    EXPECT_EQ(rgb.pixel(0, 0), qRgb(76, 76, 76));
    // 28 * 255 is 7140, and 7140 div 256 is 27 with the fraction dropped; red gives 77 * 255 =
    // 19635 and so 76. Rounding to nearest would give 28 and 77.
    EXPECT_EQ(rgb.pixel(1, 0), qRgb(27, 27, 27));
    // An image with an alpha channel must come back unchanged, so the red pixel stays red.
    QImage argb(1, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(255, 0, 0, 255));
    ConvertBitmapToGrayscale(argb);
    EXPECT_EQ(argb.pixel(0, 0), qRgba(255, 0, 0, 255));
}

TEST(GraphicUtilsPictures, TypeAndFormatTables)
{
    struct Ext {
        const char *ext;
        int type;
    };
    // Case does not matter, and an extension without an entry of its own, or none at all, falls
    // back to 1, the same type as .bmp.
    for (const Ext &e : {Ext{".ico", 0}, Ext{".PNG", 2}, Ext{".jpg", 3}, Ext{".Jpeg", 3}, Ext{".gif", 4},
                         Ext{".bmp", 1}, Ext{".emf", 1}, Ext{"", 1}})
        EXPECT_EQ(PictureTypeFromExt(QString::fromLatin1(e.ext)), e.type) << e.ext;
    // The index is the picture type and the entry its image format. The order is not the identity:
    // types 3, 4 and 5 give 2, 4 and 3. Passing 9 as the default shows that these six come from
    // the table, since 9 is not among them.
    const int formats[] = {0, 1, 5, 2, 4, 3};
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(PictureTypeToImageFormat(t, 9), formats[t]);
    EXPECT_EQ(PictureTypeToImageFormat(6, 9), 9);
    EXPECT_EQ(PictureTypeToImageFormat(-1, 1), 1);
}

namespace {

QByteArray withPrefix(const QByteArray &prefix, const QByteArray &data) { return prefix + data; }

} // namespace

TEST(GraphicUtilsPictures, GraphicClassFromStreamRecognisesContent)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const TPicture picture(image);
    QByteArray exif = picture.toData(gkJPEG);
    // Byte 3 is the second half of the marker that follows the two-byte JPEG start. The assertion
    // makes sure the next line patches that marker and not some other byte.
    ASSERT_EQ(uchar(exif[3]), 0xE0); // JFIF as written
    exif[3] = char(0xE1);            // first marker now an Exif one
    // The length is given because the bytes contain zeros, which would end the text early.
    const QByteArray header8("\x01\x00\x00\x01\x00\x00\x00\x00", 8);
    struct Case {
        const char *name;
        QByteArray data;
        TGraphicKind kind;
        // Number of bytes in front of the picture data that the recogniser should report; 8 for
        // the row with the old header.
        int header;
    };
    const Case cases[] = {
        {"bmp", picture.toData(gkBitmap), gkBitmap, 0},
        {"jfif", picture.toData(gkJPEG), gkJPEG, 0},
        {"exif", exif, gkJPEG, 0},
        {"gif", picture.toData(gkGIF), gkGIF, 0},
        {"png", picture.toData(gkPNG), gkPNG, 0},
        {"ico", picture.toData(gkIcon), gkIcon, 0},
        {"emf", picture.toData(gkMetafile), gkMetafile, 0},
        {"placeable wmf", withPrefix(QByteArray("\xD7\xCD\xC6\x9A", 4), QByteArray(30, '\x05')), gkMetafile, 0},
        {"old database header", withPrefix(header8, picture.toData(gkPNG)), gkPNG, 8},
        {"short bmp", QByteArray("BM\x05\x05\x05\x05", 6), gkNone, 0},
        {"text", QByteArray("hello, this is text"), gkNone, 0},
        {"empty", QByteArray(), gkNone, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Three foreign bytes come first and the stream is placed behind them, so recognition has
        // to start at the current position and put it back there afterwards.
        QByteArray data = QByteArray("xyz") + c.data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(3);
        // Starting from -1 proves that the header size is written even when nothing is recognised.
        int header = -1;
        // Size limits are on the whole stream, so the three leading bytes
        // only matter for the shortest inputs.
        EXPECT_EQ(GraphicClassFromStream(buffer, header), c.kind);
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(buffer.pos(), 3);
    }
}

TEST(GraphicUtilsPictures, TransparentPaintingAndPrinting)
{
    // One blue pixel in a green glyph makes placement and transparency visible. Under clDefault
    // the green counts as see-through, so (2, 2) stays white while glyph pixel (1, 1) lands on (3,
    // 3).
    QImage glyph(4, 4, QImage::Format_RGB32);
    glyph.fill(qRgb(0, 255, 0));
    glyph.setPixel(1, 1, qRgb(0, 0, 255));
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        TCanvas canvas(&target);
        PaintBitmapTransparent(canvas, 2, 2, clDefault, glyph);
        // The four closing zeros give an empty source part, and the whole glyph is painted.
        // Stretching 4 x 4 to 8 x 8 makes glyph pixel (1, 1) cover a 2 x 2 patch starting at (12,
        // 12).
        PaintBitmapPartTransparent(canvas, glyph, clNone, 10, 10, 8, 8, 0, 0, 0, 0);
    }
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(10, 10), qRgb(0, 255, 0)) << "clNone copies";
    EXPECT_EQ(target.pixel(12, 12), qRgb(0, 0, 255)) << "stretched twice";

    // A 300 dpi page of 600 x 900 pixels.
    struct Case {
        int mode;
        QSize size;
    };
    QImage bitmap(40, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    // Mode 0 keeps the size the bitmap has at 96 dpi: 40 * 300 / 96 is 125, and 20 gives 62.5, cut
    // to 62. Mode 1 fills the page width and scales the height with it, 20 * 600 / 40 = 300. Mode
    // 2 copies pixel for pixel.
    for (const Case &c : {Case{0, QSize(125, 62)}, Case{1, QSize(600, 300)}, Case{2, QSize(40, 20)}}) {
        SCOPED_TRACE(c.mode);
        QImage page(600, 900, QImage::Format_RGB32);
        // 11811 dots per metre is 300 dpi; mode 0 depends on this value.
        page.setDotsPerMeterX(11811);
        page.setDotsPerMeterY(11811);
        page.fill(Qt::white);
        {
            TCanvas canvas(&page);
            PrintBitmap(canvas, bitmap, c.mode);
        }
        EXPECT_EQ(page.pixel(c.size.width() - 1, c.size.height() - 1), qRgb(0, 0, 0));
        // One pixel to the right of the print must be paper. In mode 1 the print fills the width,
        // so the column is held at 599 and black is expected instead.
        EXPECT_EQ(page.pixel(std::min(599, c.size.width()), 0), c.size.width() < 600 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        EXPECT_EQ(page.pixel(0, c.size.height()), qRgb(255, 255, 255));
    }
}

TEST(GraphicUtilsText, FontTextRoundTripsAndRejectsMalformedText)
{
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.setSize(10);
    font.Style = {fsBold, fsItalic};
    font.Color = clRed;
    EXPECT_EQ(FontToText(font), QStringLiteral("Arial; 10; Bold Italic; #FF0000"));
    font.Style = {};
    font.Color = clNone;
    // Without styles the word Regular stands in, and without a colour the fourth part is empty but
    // its separator stays, so the text still has four parts.
    EXPECT_EQ(FontToText(font), QStringLiteral("Arial; 10; Regular; "));
    font.Style = {fsUnderline, fsStrikeOut};
    EXPECT_EQ(FontToText(font).section(QLatin1Char(';'), 2, 2), QStringLiteral(" Underline StrikeThrough"));

    TFont target;
    // Starts underlined so that the parse can be seen to add styles and not replace the set.
    target.Style = {fsUnderline};
    FontFromText(QStringLiteral("  Courier New ; 12 ;BOLD strikethrough;  #00ff00 "), target);
    EXPECT_EQ(target.Name, QStringLiteral("Courier New"));
    EXPECT_EQ(target.Size(), 12);
    EXPECT_EQ(target.Style, (TFontStyles{fsBold, fsUnderline, fsStrikeOut})) << "styles already set are kept";
    EXPECT_EQ(target.Color, clLime);

    const TFont before = target;
    // Three parts, five parts and an empty text are refused as a whole, and so is a;b;c;d although
    // it has four. A refused text must leave the font untouched.
    for (const char *bad : {"Arial; 10; Bold", "a;b;c;d", "Arial; 10; Bold; #FF0000; x", ""}) {
        FontFromText(QString::fromLatin1(bad), target);
        EXPECT_EQ(target, before) << bad;
    }
    // Here the text is accepted and applied piece by piece: the unreadable size and colour are
    // passed over, yet Italic is still added.
    FontFromText(QStringLiteral("Arial; big; Italic; #GGHHII"), target);
    EXPECT_EQ(target.Size(), 12) << "size kept when not a number";
    EXPECT_EQ(target.Color, clLime) << "bad colour ignored";
    EXPECT_TRUE(target.Style.contains(fsItalic));

    QString name, colour;
    // The flags start as true so that the two false results below prove they were written.
    bool bold = true, italic = true, underline = true, strike = true;
    int size = -1;
    ASSERT_TRUE(ParseFontText(QStringLiteral("Tahoma; 9; Italic Underline; #112233"), name, colour, bold,
                              italic, underline, strike, size));
    EXPECT_EQ(name, QStringLiteral("Tahoma"));
    EXPECT_EQ(colour, QStringLiteral("#112233"));
    EXPECT_EQ(size, 9);
    EXPECT_FALSE(bold);
    EXPECT_TRUE(italic);
    EXPECT_TRUE(underline);
    EXPECT_FALSE(strike);
    EXPECT_FALSE(ParseFontText(QStringLiteral("Tahoma;9;x"), name, colour, bold, italic, underline, strike, size));
}

TEST(GraphicUtilsText, FitTextWithEllipsis)
{
    pinFontSubstitutes();
    QImage image(10, 10, QImage::Format_RGB32);
    TCanvas canvas(&image);
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.setSize(10);
    const QString text = QStringLiteral("Quarterly revenue");
    EXPECT_EQ(FitTextWithEllipsis(text, canvas, 1000), text);
    // The shortened text must fit in 60 pixels and also be as long as possible, hence the second
    // measurement below with one more character before the dots.
    const QString fitted = FitTextWithEllipsis(text, canvas, 60);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    EXPECT_LE(canvas.TextWidth(fitted), 60);
    // One character more would not have fitted.
    const QString longer = text.left(fitted.size() - 3 + 1) + QStringLiteral("...");
    EXPECT_GT(canvas.TextWidth(longer), 60);
    // A width too small for a single character still returns the three dots, not an empty text.
    EXPECT_EQ(FitTextWithEllipsis(text, canvas, 2), QStringLiteral("..."));
}

TEST(GraphicUtilsDrawing, SizeGripAndStatusProgress)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        DrawSizeGrip(canvas, 30, 30, clBlack);
    }
    int set = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            set += image.pixel(x, y) == qRgb(0, 0, 0);
    // 24 pixels are six dots of 2 x 2, three pixels apart, forming a triangle towards the lower
    // right corner. The dots span 20 to 27, which leaves (28, 28) white.
    EXPECT_EQ(set, 24);
    for (auto [x, y] : {std::pair{26, 20}, {27, 21}, {26, 26}, {20, 26}, {23, 23}})
        EXPECT_EQ(image.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
    EXPECT_EQ(image.pixel(28, 28), qRgb(255, 255, 255));

    struct Case {
        int percent;
        // Number of lit blocks, or -1 where nothing at all may be drawn.
        int blocks;
    };
    // 7 and 101 lie just outside the range that draws. 8 draws the frame with no block lit, and 35
    // lights three because only full tens count.
    for (const Case &c : {Case{7, -1}, Case{8, 0}, Case{35, 3}, Case{100, 10}, Case{101, -1}}) {
        SCOPED_TRACE(c.percent);
        QImage bar(200, 20, QImage::Format_RGB32);
        bar.fill(Qt::black);
        {
            TCanvas canvas(&bar);
            DrawStatusProgress(canvas, QRect(0, 0, 200, 20), c.percent);
        }
        // The bar is placed from the right edge and its left side falls on 95. Blocks repeat every
        // 10 pixels from an inset of 3, so block 0 is sampled at 95 + 3 + 4 = 102.
        const int left = 199 - 104;
        if (c.blocks < 0) {
            EXPECT_EQ(bar.pixel(150, 10), qRgb(0, 0, 0));
            continue;
        }
        EXPECT_EQ(bar.pixel(left + 50, 0), QColor(160, 160, 160).rgb()) << "frame";
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(bar.pixel(left + 3 + i * 10 + 4, 10), i < c.blocks ? qRgb(0, 128, 128) : qRgb(255, 255, 255)) << i;
        EXPECT_EQ(bar.pixel(left - 1, 10), qRgb(0, 0, 0));
    }
}
