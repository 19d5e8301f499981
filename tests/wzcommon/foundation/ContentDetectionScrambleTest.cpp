/*
 * Checks that scrambling a password twice gives back the original, in a 16-bit and an 8-bit form
 * that must agree with each other. The first test runs through codes 0 to 255 at several lengths,
 * and the second uses ordinary texts and a character that does not fit in 8 bits.
 */
#include "wzcommon/foundation/wzMiscUtils.h"

#include <gtest/gtest.h>

using namespace tabulix;

TEST(PasswordScramble, IsItsOwnInverseForEveryCode)
{
    // 255, 256 and 300 lie around the point where a position no longer fits in one byte.
    for (const int length : {1, 2, 7, 255, 256, 300}) {
        for (int code = 0; code < 256; ++code) {
            // Over all codes every position sees every code once.
            QString clear(length, Qt::Uninitialized);
            QByteArray clearAnsi(length, Qt::Uninitialized);
            for (int i = 0; i < length; ++i) {
                // The code wraps at 256: code 250 at position 10 gives 260 & 255 = 4.
                clear[i] = QChar(char16_t((code + i) & 0xFF));
                clearAnsi[i] = char((code + i) & 0xFF);
            }
            const QString scrambled = ScramblePassword(clear);
            ASSERT_EQ(scrambled.size(), clear.size());
            for (const QChar c : scrambled)
                ASSERT_LT(c.unicode(), 256);
            ASSERT_EQ(UnscramblePassword(scrambled), clear) << "length " << length << " code " << code;

            // The same 8-bit function serves both directions, so it also does the scrambling here.
            const QByteArray scrambledAnsi = UnscramblePasswordAnsi(clearAnsi);
            ASSERT_EQ(UnscramblePasswordAnsi(scrambledAnsi), clearAnsi);
            // The 8-bit and 16-bit forms agree for codes below 256.
            ASSERT_EQ(scrambledAnsi, scrambled.toLatin1());
        }
    }
}

TEST(PasswordScramble, TextsOfSeveralLengths)
{
    EXPECT_EQ(ScramblePassword(QString()), QString());
    for (const QString &clear : {QStringLiteral("a"), QStringLiteral("secret"), QStringLiteral("pässwörd 12"),
                                QString(1000, u'x')}) {
        const QString scrambled = ScramblePassword(clear);
        EXPECT_NE(scrambled, clear);
        EXPECT_EQ(UnscramblePassword(scrambled), clear);
    }
    // Only the low 8 bits of a wider character are kept.
    const QString wide = QStringLiteral("Ł");
    EXPECT_NE(UnscramblePassword(ScramblePassword(wide)), wide);
    // U+0141 loses its high byte and comes back as 0x41, the letter A.
    EXPECT_EQ(UnscramblePassword(ScramblePassword(wide)), QString(QChar(char16_t(0x41))));
}
