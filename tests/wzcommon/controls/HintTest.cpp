/*
 * Exercises two hint windows and an icon helper by comparing computed sizes and by reading pixels
 * of the painted window. A shared helper measures a hint, activates it with the resulting
 * rectangle and takes a picture, which the tests then search for ink or for an exact colour. The
 * data string passed to the measuring step selects the layout, so measuring has to come before
 * activating. Several tests reuse one window on purpose, so state left by an earlier call is part
 * of what they check.
 */
#include "wzcommon/controls/wzHints.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/GuiTestSupport.h"

#include <QPixmap>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The leftmost dark pixel in a band of rows, from a given x on; -1 when none.
int firstInk(const QImage &image, int top, int bottom, int fromX = 1)
{
    // Columns form the outer loop, so the first hit has the smallest x whatever its row. The
    // outermost pixel on each side is skipped, which keeps a window border from counting as ink.
    for (int x = fromX; x < image.width() - 1; ++x)
        for (int y = std::max(1, top); y <= bottom && y < image.height() - 1; ++y)
            if (qGray(image.pixel(x, y)) < 110)
                return x;
    return -1;
}

QImage show(THintWindow &window, int maxWidth, const QString &hint, const QString &data, const QString &name)
{
    // Only this call receives the data; ActivateHint gets the bare text and relies on what was
    // worked out here. Moving the rectangle by 20 keeps its size.
    const QRect r = window.CalcHintRect(maxWidth, hint, data);
    window.ActivateHint(r.translated(20, 20), hint);
    const QImage picture = window.Picture();
    keepArtefact(picture, QStringLiteral("hints"), name);
    return picture;
}

class HintGui : public GuiTest {};

} // namespace

TEST_F(HintGui, CellNoteStylesShowTheirIcon)
{
    TwzHint hint;
    const QString text = QStringLiteral("Value out of range");
    const int plainWidth = hint.CalcHintRect(300, text, QString()).width();
    const struct {
        QString data;
        TCellNoteStyle style;
        QRgb iconColour;
    } cases[] = {
        {QStringLiteral("CellNoteStyle: warning"), cnsWarning, rgbOf(TColor(0x78A0FF))},
        {QStringLiteral("CellNoteStyle:ERROR"), cnsError, rgbOf(clRed)},
        {QStringLiteral("CellNoteStyle:Neutral"), cnsNeutral, rgbOf(clBlack)},
        {QStringLiteral("CellNoteStyle: something"), cnsNone, 0},
    };
    // One window serves all the cases, so the last one also shows that an unknown style replaces
    // the style of the case before it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        const int width = hint.CalcHintRect(300, text, c.data).width();
        EXPECT_EQ(hint.CellNoteStyle(), c.style);
        // A recognised style adds a 16-pixel icon column; cnsNone must leave the plain width as it
        // was.
        EXPECT_EQ(width, plainWidth + (c.style == cnsNone ? 0 : 16));
        const QImage picture = show(hint, 300, text, c.data,
                                    QStringLiteral("note-%1").arg(CellNoteStyleToText(c.style).toLower()));
        if (c.style != cnsNone) {
            EXPECT_GT(countPixels(picture, QRect(1, 1, 15, picture.height() - 2), c.iconColour), 3);
            // The text starts right of the icon column.
            EXPECT_GE(firstInk(picture, 2, picture.height() - 3, 16), 16);
        }
    }
    // The error cross, pixel by pixel around the icon column's middle.
    show(hint, 300, text, QStringLiteral("CellNoteStyle:Error"), QStringLiteral("note-error-cross"));
    const QImage cross = hint.Picture();
    // With cx = 7 the arms are looked for at x = 4 and x = 11, three rows above the middle.
    // Between them (x = 6) and left of the centre (x = 4 on the middle row) there must be no red,
    // which tells a cross from a filled block.
    const int cx = 16 / 2 - 1, cy = cross.height() / 2;
    EXPECT_EQ(cross.pixel(cx - 3, cy - 3), rgbOf(clRed));
    EXPECT_EQ(cross.pixel(cx + 4, cy - 3), rgbOf(clRed));
    EXPECT_NE(cross.pixel(cx - 1, cy - 3), rgbOf(clRed));
    EXPECT_EQ(cross.pixel(cx, cy), rgbOf(clRed));
    EXPECT_NE(cross.pixel(cx - 3, cy), rgbOf(clRed));
}

TEST_F(HintGui, NameAndValue)
{
    TwzHint hint;
    const QString separator = QStringLiteral(" : ");
    // A separator at the very start is no separator.
    const QString leading = QStringLiteral(" : value");
    const QRect plain = hint.CalcHintRect(300, leading, QString());
    EXPECT_EQ(hint.CalcHintRect(300, leading, separator), plain);
    EXPECT_FALSE(hint.Increased());

    // One line: the bold name makes the window wider.
    const QString short_ = QStringLiteral("Width : 120");
    const QRect plainShort = hint.CalcHintRect(300, short_, QString());
    const QRect named = hint.CalcHintRect(300, short_, separator);
    EXPECT_GT(named.width(), plainShort.width());
    EXPECT_FALSE(hint.Increased());
    show(hint, 300, short_, separator, QStringLiteral("name-value"));

    // Wrapped over more than two lines: the value goes 4 pixels in on the next line.
    const QString longer = QStringLiteral("Description : a long value that wraps over several lines of the hint");
    const QRect wrappedPlain = hint.CalcHintRect(120, longer, QString());
    const QRect wrapped = hint.CalcHintRect(120, longer, separator);
    EXPECT_TRUE(hint.Increased());
    const QFontMetrics metrics(hint.font());
    // The name takes a line of its own: one font height plus a gap of 2 pixels, while the indent
    // of the value adds 4 to the width.
    EXPECT_EQ(wrapped.height(), wrappedPlain.height() + metrics.height() + 2);
    EXPECT_EQ(wrapped.width(), wrappedPlain.width() + 4);
    const QImage picture = show(hint, 120, longer, separator, QStringLiteral("name-value-wrapped"));
    const int nameX = firstInk(picture, 2, 2 + metrics.height() - 1);
    // Top margin 2, the name's line, then the gap of 2. With a font height of 15 the name covers
    // rows 2 to 16 and the value starts at row 19.
    const int valueTop = 2 + metrics.height() + 2;
    const int valueX = firstInk(picture, valueTop, valueTop + metrics.height() - 1);
    // The tolerance allows for the blank edge of a letter, yet a result of -1 (no ink) still
    // fails.
    EXPECT_NEAR(nameX, 2, 2);
    EXPECT_NEAR(valueX, nameX + 4, 1);
}

TEST_F(HintGui, PropertyListAlignsValues)
{
    TwzHintPropertyList list;
    const QString hint = QStringLiteral("Saved connection\nDatabase: x\nServer name: x\nPort: x");
    const QString data = QStringLiteral("<ListItemSeparator>: </ListItemSeparator><ListTitle>Attributes</ListTitle>"
                                        "<ListStartLine>2</ListStartLine>");
    const QRect r = list.CalcHintRect(400, hint, data);
    const QFontMetrics metrics(list.font());
    const int letter = metrics.height();
    EXPECT_EQ(list.ListStartLine(), 2);
    // Four hint lines plus the title line, and 7 pixels of spacing. A font height of 15 gives 82.
    EXPECT_EQ(r.height(), (4 + 1) * letter + 4 + 3);
    const QImage picture = show(list, 400, hint, data, QStringLiteral("property-list"));

    // Heading on the first line, the bold title one line lower, then the list.
    EXPECT_NEAR(firstInk(picture, 2, 1 + letter), 2, 2);
    EXPECT_NEAR(firstInk(picture, 2 + letter, 1 + 2 * letter), 2, 2);
    const int listTop = 2 + 2 * letter + 3;
    QList<int> valueX;
    for (int i = 0; i < 3; ++i) {
        const int top = listTop + i * letter;
        // The search starts at MaxNameWidth to pass over the names. All three values are the same
        // letter, so their first ink can be compared exactly.
        valueX << firstInk(picture, top, top + letter - 1, list.MaxNameWidth());
    }
    EXPECT_EQ(valueX[0], valueX[1]);
    EXPECT_EQ(valueX[1], valueX[2]);
    // Three results of -1 would also be equal, so this check is what proves that values were
    // found.
    EXPECT_GE(valueX[0], list.MaxNameWidth());
    EXPECT_LE(valueX[0], list.MaxNameWidth() + 2);

    // Start lines below 1 count as 1; a start line that is no number fails.
    list.CalcHintRect(400, hint, QStringLiteral("<ListItemSeparator>: </ListItemSeparator><ListStartLine>-3</ListStartLine>"));
    EXPECT_EQ(list.ListStartLine(), 1);
    EXPECT_THROW(list.CalcHintRect(400, hint, QStringLiteral("<ListStartLine>two</ListStartLine>")), EConvertError);
    list.CalcHintRect(400, hint, QStringLiteral("<SeparateList>TRUE</SeparateList>"));
    EXPECT_TRUE(list.SeparateList());
    list.CalcHintRect(400, hint, QStringLiteral("<ListTitle>x</ListTitle>"));
    EXPECT_TRUE(list.SeparateList()) << "an absent element keeps the setting";
}

TEST_F(HintGui, IconSize)
{
    EXPECT_EQ(GetIconSize(QIcon()), QSize(0, 0));
    QPixmap pixmap(16, 32);
    pixmap.fill(Qt::red);
    // Width and height differ so that swapping them would show.
    EXPECT_EQ(GetIconSize(QIcon(pixmap)), QSize(16, 32));
}
