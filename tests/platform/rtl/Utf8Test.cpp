#include "platform/rtl/Utf8.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

TEST(Utf8CharTest, DecodesWellFormedSequencesAndRefusesTheRest)
{
    struct Case {
        QByteArray bytes;
        qsizetype size; // bytes the decoder may read
        char32_t codePoint;
        int length; // 0: refused
    };
    const Case cases[] = {
        {QByteArray("A"), 1, U'A', 1},
        {QByteArray("\xC3\xA4x"), 3, U'\u00E4', 2},
        {QByteArray("\xE2\x82\xAC"), 3, U'\u20AC', 3},
        {QByteArray("\xF0\x9F\x98\x80"), 4, U'\U0001F600', 4},
        {QByteArray("\xF4\x8F\xBF\xBF"), 4, U'\U0010FFFF', 4},
        {QByteArray("\x80"), 1, 0, 0},             // a continuation byte alone
        {QByteArray("\xC3"), 1, 0, 0},             // cut by the end of the data
        {QByteArray("\xE2\x82\xAC"), 2, 0, 0},     // cut by the size given
        {QByteArray("\xE2\x82" "A"), 3, 0, 0},     // cut by a plain character
        {QByteArray("\xE2\x82\0", 3), 4, 0, 0},    // cut by a terminating zero
        {QByteArray("\xC0\x80"), 2, 0, 0},         // overlong NUL
        {QByteArray("\xE0\x80\xAF"), 3, 0, 0},     // overlong slash
        {QByteArray("\xED\xA0\x80"), 3, 0, 0},     // a surrogate
        {QByteArray("\xF4\x90\x80\x80"), 4, 0, 0}, // above U+10FFFF
        {QByteArray("\xF8\x88\x80\x80\x80"), 5, 0, 0},
        {QByteArray("A"), 0, 0, 0},
    };
    for (const Case &c : cases) {
        int length = -1;
        const char32_t cp = DecodeUtf8Char(c.bytes.constData(), c.size, &length);
        EXPECT_EQ(length, c.length) << c.bytes.toHex().constData();
        if (c.length > 0) {
            EXPECT_EQ(cp, c.codePoint) << c.bytes.toHex().constData();
        }
    }
}

// Every two-byte sequence against Qt's own decoder: the same ones are
// accepted, with the same character.
TEST(Utf8CharTest, AgreesWithQtOnEveryTwoByteSequence)
{
    for (int lead = 0xC0; lead <= 0xDF; ++lead) {
        for (int next = 0; next <= 0xFF; ++next) {
            const char bytes[2] = {char(lead), char(next)};
            int length = 0;
            const char32_t cp = DecodeUtf8Char(bytes, 2, &length);
            const QString qt = QString::fromUtf8(bytes, 2);
            const bool qtWhole = qt.size() == 1 && qt.at(0) != QChar::ReplacementCharacter;
            EXPECT_EQ(length == 2, qtWhole) << lead << ' ' << next;
            if (qtWhole) {
                EXPECT_EQ(cp, char32_t(qt.at(0).unicode()));
            }
        }
    }
}

} // namespace
