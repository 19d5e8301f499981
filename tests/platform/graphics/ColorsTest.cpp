/*
 * Checks that colour texts, colour numbers and QColor values convert into one another, and that a
 * font's size, height and pixels per inch agree. The colour tests go from text to number and back,
 * then from number to resolved RGB. The font test changes one TFont step by step, so its
 * expectations depend on the assignments before them.
 */
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Exceptions.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using namespace tabulix;

TEST(Colors, NamesAndNumbersRoundTrip)
{
    struct Case {
        const char *text;
        TColor color;
        const char *back;
    };
    // The third column is the spelling given back, which can differ from the input: 255 is
    // 0x0000FF and returns as clRed. Unnamed numbers return as $ and eight hex digits with red in
    // the lowest byte, so RGB(0, 0x80, 0xFF) is $00FF8000.
    const Case cases[] = {
        {"clWindowText", clWindowText, "clWindowText"},
        {"clBtnFace", clBtnFace, "clBtnFace"},
        {"clred", clRed, "clRed"},
        {"clNone", clNone, "clNone"},
        {"clDefault", clDefault, "clDefault"},
        {"clLtGray", clSilver, "clSilver"},
        {"$00FF8000", RGB(0, 0x80, 0xFF), "$00FF8000"},
        {"255", clRed, "clRed"},
        {"-16777201", clBtnFace, "clBtnFace"},
        {"0x10", RGB(16, 0, 0), "$00000010"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.color);
        EXPECT_EQ(ColorToString(c.color), QString::fromLatin1(c.back));
    }
    for (const char *bad : {"clNoSuchColour", "", "$XYZ", "99999999999"})
        EXPECT_THROW(StringToColor(QString::fromLatin1(bad)), EConvertError) << bad;
    EXPECT_FALSE(IdentToColor(QStringLiteral("red")).has_value());
}

TEST(Colors, SystemColoursResolveThroughTheFixedTable)
{
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToQColor(clBtnShadow), QColor(160, 160, 160));
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

TEST(Fonts, SizeAndHeightFollowEachOtherAndQtFontMatches)
{
    pinFontSubstitutes();
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.setSize(10);
    EXPECT_EQ(font.Height(), -13);
    // The size is kept and the height follows: 10 * 192 / 72 is 26.7, hence -27.
    font.setPixelsPerInch(192);
    EXPECT_EQ(font.Size(), 10);
    EXPECT_EQ(font.Height(), -27);
    font.setHeight(-16);
    EXPECT_EQ(font.Size(), 6);
    font.Style = {fsBold, fsUnderline};
    // The height of 16 pixels at 192 per inch scales to 16 * 384 / 192 = 32.
    const QFont q = font.toQFont(384);
    EXPECT_EQ(q.pixelSize(), 32);
    EXPECT_TRUE(q.bold());
    EXPECT_FALSE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_EQ(QFontInfo(q).family(), QStringLiteral("Liberation Sans"));
    TFont tahoma;
    EXPECT_EQ(QFontInfo(tahoma.toQFont(96)).family(), QStringLiteral("DejaVu Sans"));
}
