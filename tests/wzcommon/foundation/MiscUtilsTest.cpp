/*
 * Checks small helpers for wildcards, charsets, version numbers, times, hex text and the
 * clipboard, mostly through tables of inputs and expected results. Several results depend on
 * process-wide state, namely the time separator, the tick counter and the clipboard. A test that
 * needs a particular value there sets it itself before calling the helper.
 */
#include "platform/os/Clipboard.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tabulix;

TEST(MiscUtilsTest, Wildcards)
{
    const struct {
        const char *text;
        const char *pattern;
        bool matches;
    } cases[] = {
        {"", "*", true},          {"a", "a*", true},        {"a", "*b", false},
        {"abc", "a*c", true},     {"abc", "*c*", true},     {"ab", "a*b*", true},
        {"bx", "[a-c]x", true},   {"dx", "[a-c]x", false},  {"d", "[^a-c]", true},
        {"", "[^a-c]", false},    {"a", "[", false},        {"a", "[]", false},
        {"[", "[[]", false},      {"a", "[ab", false},      {"b", "[xab]", true},
        {"-", "[a-]", true},      {"A", "a", false},        {"a", "A", false},
        {"abc", "a?c", true},     {"ac", "a?c", false},     {"abc", "ab", false},
        {"ab", "abc", false},     {"x.txt", "*.txt", true}, {"x.txt.bak", "*.txt", false},
        {"aXbXc", "a*b*c", true}, {"ab", "*?*?*", true},    {"a", "*?*?*", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchesWildcard(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.matches)
            << c.text << " ~ " << c.pattern;

    // Many stars over a long text that almost matches must not explode.
    const QString text(200, QLatin1Char('a'));
    // Thirteen stars would make a matcher that retries each star at every position practically
    // endless here, because only the final b is missing.
    EXPECT_FALSE(MatchesWildcard(text, QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*b")));
    EXPECT_TRUE(MatchesWildcard(text + QLatin1Char('b'), QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*b")));
}

TEST(MiscUtilsTest, CharsetList)
{
    const int expected[] = {0, 1, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255};
    for (int i = 0; i < int(std::size(expected)); ++i)
        EXPECT_EQ(CharsetFromIndex(i), expected[i]) << i;
    // The table has 19 entries, so 18 is the last valid index. An index outside it is returned
    // unchanged.
    EXPECT_EQ(CharsetFromIndex(19), 19);
    EXPECT_EQ(CharsetFromIndex(-1), -1);
}

TEST(MiscUtilsTest, VersionNumbers)
{
    const struct {
        const char *text;
        int major, minor, release, build;
    } parsed[] = {
        {"4.0.2.1", 4, 0, 2, 1}, {"5.7", 5, 7, 0, 0},       {"10.5.x.7", 10, 5, 0, 7},
        {"x.2", 1, 2, 0, 0},     {"1.2.3.4.5", 1, 2, 3, 4}, {"7", 7, 0, 0, 0},
        {"", 1, 0, 0, 0},        {"3.", 3, 0, 0, 0},        {"2.1.y", 2, 1, 0, 0},
    };
    for (const auto &c : parsed) {
        // Started from -9 so that a number left unwritten cannot pass for a default.
        int major = -9, minor = -9, release = -9, build = -9;
        ParseVersionNumber(QString::fromUtf8(c.text), major, minor, release, build);
        EXPECT_EQ((std::array{major, minor, release, build}), (std::array{c.major, c.minor, c.release, c.build}))
            << c.text;
    }

    EXPECT_EQ(GetMajorVersion(QStringLiteral("12.3.4")), 12);
    // The major number is only taken when a dot follows it; without one the result is 0.
    EXPECT_EQ(GetMajorVersion(QStringLiteral("12")), 0);
    EXPECT_EQ(GetMajorVersion(QStringLiteral(".5")), 0);
    EXPECT_THROW(GetMajorVersion(QStringLiteral("v1.2")), EConvertError);

    const struct {
        const char *a;
        const char *b;
        int result;
    } compared[] = {
        {"6.10", "6.9", 1}, {"6.9", "6.10", -1}, {"1.2.3", "1.2", 0}, {"1.x", "1.y", 0},
        {"2.0.0.1", "2.0.0.0", 1}, {"1.2", "1.2", 0}, {"3", "12", -1}, {"", "1", 0},
    };
    for (const auto &c : compared)
        EXPECT_EQ(CompareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.result) << c.a << " vs " << c.b;

    // The call consumes what it compares: 10 is taken from a and 9 from b, leaving the rest ready
    // for the next round.
    QString a = QStringLiteral("10.2"), b = QStringLiteral("9");
    EXPECT_EQ(CompareVersionParts(a, b), 1);
    EXPECT_EQ(a, QStringLiteral("2"));
    EXPECT_EQ(b, QString());
}

TEST(MiscUtilsTest, MillisecondsToText)
{
    const struct {
        quint32 ms;
        const char *text;
    } cases[] = {
        {3725000, "1:02:05"}, {500, "0:00:00"}, {1500, "0:00:02"}, {2500, "0:00:02"},
        {1499, "0:00:01"},    {0, "0:00:00"},   {90000000, "25:00:00"},
        {4294967295u, "1193:02:47"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MillisecondsToText(c.ms), QString::fromUtf8(c.text)) << c.ms;

    ScopedFormatSettings dots;
    dots->TimeSeparator = QLatin1Char('.');
    EXPECT_EQ(MillisecondsToText(3725000), QStringLiteral("1.02.05"));
}

TEST(MiscUtilsTest, ElapsedTimeCountsFromTheTick)
{
    // Rounding to the nearest second leaves just under 500 ms for the two tick readings to drift
    // apart before the text would change.
    EXPECT_EQ(ElapsedTimeText(tickCount() - 3725000u), QStringLiteral("1:02:05"));
}

TEST(MiscUtilsTest, StreamToHexKeepsThePosition)
{
    QByteArray bytes("\x00\xAB\xFF", 3);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The position is moved off the start to show that the whole stream is read from its beginning
    // and the position then restored.
    buffer.seek(2);
    EXPECT_EQ(StreamToHex(buffer), QStringLiteral("00ABFF"));
    EXPECT_EQ(buffer.pos(), 2);

    QByteArray none;
    QBuffer empty(&none);
    empty.open(QIODevice::ReadOnly);
    EXPECT_EQ(StreamToHex(empty), QString());
}

TEST(MiscUtilsTest, TextHelpers)
{
    const struct {
        const char *in;
        const char *out;
    } prefixes[] = {{"TwzLabel", "Label"}, {"TLabel", "Label"}, {"Twz", "wz"},
                    {"T", "T"},            {"twzx", "x"},       {"Label", "Label"}};
    for (const auto &c : prefixes)
        EXPECT_EQ(StripClassPrefix(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // The split is at the first equals sign, so later ones belong to the value.
    EXPECT_EQ(ValueAfterEquals(QStringLiteral("a=b=c")), QStringLiteral("b=c"));
    EXPECT_EQ(ValueAfterEquals(QStringLiteral("a=")), QString());
    EXPECT_EQ(ValueAfterEquals(QStringLiteral("abc")), QString());

    EXPECT_FLOAT_EQ(PixelsToInches(192), 2.0f); // 96 per inch without a real screen
    EXPECT_FLOAT_EQ(MulDivFloat(3.0f, 4.0f, 8.0f), 1.5f);
}

TEST(MiscUtilsTest, CopyLinesToClipboard)
{
    setClipboardText(QStringLiteral("before"));
    TStringList empty;
    // An empty list must not clear what is already on the clipboard.
    CopyLinesToClipboard(empty);
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));

    TStringList lines;
    lines.Add(QStringLiteral("a"));
    lines.Add(QString());
    lines.Add(QStringLiteral("b"));
    CopyLinesToClipboard(lines);
    // The last line gets its line break too, and the empty line in the middle is kept.
    EXPECT_EQ(clipboardText(), QStringLiteral("a\r\n\r\nb\r\n"));
}
