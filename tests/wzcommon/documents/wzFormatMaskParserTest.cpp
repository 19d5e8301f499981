/*
 * Checks how a format mask is cut into tokens and how those tokens become ODS number-style markup.
 * One test compares whole token lists, another steps a parser over a device and watches its
 * position, line count and errors, and the last compares the markup for pairs of mask and mode. A
 * run of letters and digits is one symbol of type 1; a separator carries its own character as its
 * type.
 */
#include "wzcommon/documents/wzFormatMaskParser.h"

#include "platform/rtl/Exceptions.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tabulix;

TEST(wzFormatMaskParserTest, Tokens)
{
    const TFormatMaskTokens tokens = SplitFormatMask(QStringLiteral("dd.MM yyyy_x 'de' hh2"));
    QStringList texts;
    QList<int> types;
    for (const TFormatMaskToken &t : tokens) {
        texts.append(t.TokenString);
        types.append(t.TokenType.unicode());
    }
    // The list opens with an empty token of type 0. That is why the first real token sits at index
    // 1 and an empty mask still yields one token.
    EXPECT_EQ(texts, (QStringList{"", "dd", ".", "MM", " ", "yyyy", "_", "x", " ", "'", "de", "'", " ", "hh2"}));
    EXPECT_EQ(types, (QList<int>{0, 1, '.', 1, ' ', 1, '_', 1, ' ', '\'', 1, '\'', ' ', 1}));
    EXPECT_EQ(SplitFormatMask(QString()).size(), 1);
    // Letters beyond the ANSI page stay letters of one symbol.
    EXPECT_EQ(SplitFormatMask(QStringLiteral("yyyyг.")).at(1).TokenString, "yyyyг");
}

TEST(wzFormatMaskParserTest, ParserOverAStream)
{
    QByteArray bytes = "ab 12\n-x";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        // The inner scope ends the parser's life before the device position is read. The last
        // token, the minus sign, starts at byte 6, so the x behind it counts as unread.
        TwzFormatMaskParser p(&buffer);
        EXPECT_EQ(p.NextToken(), QChar(1));
        EXPECT_TRUE(p.TokenSymbolIs("AB"));
        EXPECT_EQ(p.NextToken(), QChar(u' '));
        EXPECT_EQ(p.NextToken(), QChar(1));
        EXPECT_EQ(p.TokenInt(), 12);
        EXPECT_DOUBLE_EQ(p.TokenFloat(), 12.0);
        EXPECT_EQ(p.SourcePos(), 3);
        EXPECT_EQ(p.NextToken(), QChar(u'\n'));
        EXPECT_EQ(p.SourceLine(), 2);
        EXPECT_EQ(p.NextToken(), QChar(u'-'));
        EXPECT_THROW(p.TokenInt(), EConvertError);
    }
    EXPECT_EQ(buffer.pos(), 6); // back at the last token's start

    // The literal is split after the byte order mark because a hex escape takes in the hex digits
    // that follow it, and a is one. The lone C3 opens a two-byte sequence, so the two tokens
    // before it still read and the third call raises.
    QByteArray bad = "\xEF\xBB\xBF" "a \xC3";
    QBuffer badBuffer(&bad);
    badBuffer.open(QIODevice::ReadOnly);
    TwzFormatMaskParser p(&badBuffer);
    EXPECT_EQ(p.NextToken(), QChar(1));
    EXPECT_EQ(p.NextToken(), QChar(u' '));
    try {
        p.NextToken();
        FAIL() << "no error for a cut UTF-8 sequence";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), "Invalid UTF8 Character");
    }
}

TEST(wzFormatMaskParserTest, OdsNumberStyles)
{
    const QString day = "<number:day number:style=\"long\"/>", month = "<number:month number:style=\"long\"/>";
    const QString year = "<number:year number:style=\"long\"/>", hours = "<number:hours number:style=\"long\"/>";
    const QString minutes = "<number:minutes number:style=\"long\"/>", seconds = "<number:seconds number:style=\"long\"/>";
    const auto text = [](const QString &t) -> QString { return "<number:text>" + t + "</number:text>"; };
    // The first letter of a symbol picks the element, so ddmmyyyy, a single symbol, gives just the
    // day. In mode 2 the mm of mm:ss has no hours before it and stays text. Upper-case HH is not
    // taken as hours, so in mode 3 the mm after it is a month.
    const struct {
        const char *mask;
        int mode;
        QString expected;
    } cases[] = {
        {"dd.mm.yyyy", 1, day + text(".") + month + text(".") + year},
        {"d/m/yy", 1, "<number:day/>" + text("/") + "<number:month/>" + text("/") + "<number:year/>"},
        {"hh:nn AM/PM", 2, hours + text(":") + minutes + text(" ") + "<number:am-pm/>" + text("/") + "<number:am-pm/>"},
        {"ddmmyyyy", 1, day},
        {"mm:ss", 2, text("mm") + text(":") + seconds},
        {"HH:mm", 3, text("HH") + text(":") + month},
        {"d 'de' mmmm", 1, "<number:day/>" + text(" ") + text("'") + day + text("'") + text(" ") + month},
        // minutes right after the hours, in both time modes
        {"dd.mm.yyyy hh:mm", 3, day + text(".") + month + text(".") + year + text(" ") + hours + text(":") + minutes},
        {"h:m:ss", 2, "<number:hours/>" + text(":") + "<number:minutes/>" + text(":") + seconds},
        {"Y-<&>", 1, text("Y") + text("-") + text("&lt;") + text("&amp;") + text("&gt;")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatMaskToOdsNumberStyle(QString::fromUtf8(c.mask), c.mode), c.expected) << c.mask;
    // Long masks are parsed too.
    const QString longMask = QString(130, u'-') + "yyyy";
    EXPECT_TRUE(FormatMaskToOdsNumberStyle(longMask, 1).endsWith(year));
}
