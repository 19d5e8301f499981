/*
 * Checks the conversions of TEncoding in both directions against byte strings written out by hand
 * and, for two 8-bit pages, against the C library's iconv. Encodings are compared by address, so a
 * lookup by number and a named accessor can be shown to yield the same object. The ANSI and OEM
 * pages are state shared by the whole process. Tests that change them hold a CodePageRestore,
 * because the lookup test expects to find them at 1252 and 437.
 */
#include "platform/rtl/Encoding.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <iconv.h>

using namespace tabulix;

namespace {

// The C library's converter as an independent reading of a byte; -1 when it
// has no character for it.
int iconvChar(const char *page, unsigned char byte)
{
    // A page name iconv does not know gives -2, kept apart from -1 so that a missing converter is
    // not taken for an undefined byte.
    iconv_t cd = iconv_open("UTF-16LE", page);
    if (cd == iconv_t(-1))
        return -2;
    char in = char(byte);
    char out[8];
    char *inPtr = &in, *outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // iconv moves the pointers and counts down what is left, so the output length is the buffer
    // size minus outLeft. A result other than two bytes is no single UTF-16 unit and counts as no
    // character.
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || sizeof out - outLeft != 2)
        return -1;
    // Low byte first: byte 0x80 of CP1252 comes out as AC 20 and is joined to 0x20AC, the euro
    // sign. The casts keep bytes from 0x80 up from being sign-extended.
    return static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8;
}

QByteArray allBytes()
{
    QByteArray b(256, '\0');
    for (int i = 0; i < 256; ++i)
        b[i] = char(i);
    return b;
}

// Puts the ANSI and OEM pages back however a test leaves them.
struct CodePageRestore {
    // The pages are read when the object is made, so it has to be declared before the first Set
    // call of a test. The destructor also runs when a failed ASSERT leaves the test early.
    int ansi = TEncoding::ANSICodePage();
    int oem = TEncoding::OEMCodePage();
    ~CodePageRestore()
    {
        TEncoding::SetANSICodePage(ansi);
        TEncoding::SetOEMCodePage(oem);
    }
};

} // namespace

TEST(Encoding, EightBitPagesMatchAnIndependentTableForAll256Bytes)
{
    struct Case {
        int codePage;
        const char *iconvName;
    };
    const Case cases[] = {{1252, "CP1252"}, {437, "IBM437"}};
    for (const Case &c : cases) {
        const TEncoding *e = TEncoding::GetEncoding(c.codePage);
        const QString text = e->GetString(allBytes());
        // Must stop the test, not merely record a failure, since the loop below indexes the text
        // by byte value.
        ASSERT_EQ(text.size(), 256);
        for (int b = 0; b < 256; ++b) {
            const int expected = iconvChar(c.iconvName, static_cast<unsigned char>(b));
            ASSERT_NE(expected, -2) << c.iconvName;
            // Bytes the reference leaves undefined read as the C1 control of
            // the same number.
            EXPECT_EQ(int(text.at(b).unicode()), expected == -1 ? b : expected) << c.codePage << " byte " << b;
        }
        // The way back holds for the whole range only if no two bytes decode to the same
        // character, the undefined ones included.
        EXPECT_EQ(e->GetBytes(text), allBytes()) << c.codePage;
    }
    // These are the five bytes CP1252 leaves undefined, spelled out so that the fallback is tested
    // without iconv.
    const QString c1 = TEncoding::GetEncoding(1252)->GetString(QByteArray("\x81\x8D\x8F\x90\x9D"));
    EXPECT_EQ(c1, QStringLiteral(u"\u0081\u008D\u008F\u0090\u009D"));
}

TEST(Encoding, UnmappableCharactersBecomeQuestionMarks)
{
    struct Case {
        const TEncoding *encoding;
        QString text;
        QByteArray bytes;
    };
    const QString text = QStringLiteral(u"a\u00E4\u20AC\u0416\U0001F600z");
    // The emoji is two UTF-16 units but yields one question mark, not two. Page 1252 loses the
    // Cyrillic letter and the emoji, page 437 the euro sign as well, and ASCII all four characters
    // between "a" and "z".
    const Case cases[] = {
        {TEncoding::GetEncoding(1252), text, QByteArray("a\xE4\x80??z")},
        {TEncoding::GetEncoding(437), text, QByteArray("a\x84??" "?z")},
        {TEncoding::ASCII(), text, QByteArray("a????z")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.encoding->GetBytes(c.text), c.bytes) << c.encoding->Name().toStdString();
    // Decoding in ASCII also answers with "?" for bytes above 0x7F, not with U+FFFD; 0x7F itself
    // still passes.
    EXPECT_EQ(TEncoding::ASCII()->GetString(QByteArray("A\x7F\x80\xFF")), QStringLiteral(u"A\u007F??"));
}

TEST(Encoding, UnicodeEncodings)
{
    const QString text = QStringLiteral(u"A\u00E9\u20AC\U0001F600");
    struct Case {
        const TEncoding *encoding;
        QByteArray bytes;
        QByteArray preamble;
    };
    // The UTF-16 rows give their length because the bytes contain zeros, at which a plain literal
    // would end. U+1F600 is the surrogate pair D83D DE00, so the four characters take 10 bytes.
    const Case cases[] = {
        {TEncoding::UTF8(), QByteArray("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), QByteArray("\xEF\xBB\xBF")},
        {TEncoding::Unicode(), QByteArray("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10), QByteArray("\xFF\xFE")},
        {TEncoding::BigEndianUnicode(), QByteArray("\0A\0\xE9\x20\xAC\xD8\x3D\xDE\x00", 10), QByteArray("\xFE\xFF")},
    };
    for (const Case &c : cases) {
        // The expected bytes hold no byte order mark: GetBytes does not add one, and the preamble
        // is available only by asking for it.
        EXPECT_EQ(c.encoding->GetBytes(text), c.bytes) << c.encoding->Name().toStdString();
        EXPECT_EQ(c.encoding->GetString(c.bytes), text) << c.encoding->Name().toStdString();
        EXPECT_EQ(c.encoding->GetPreamble(), c.preamble);
        EXPECT_FALSE(c.encoding->IsSingleByte());
    }
    // A dangling odd byte is not half a character.
    EXPECT_EQ(TEncoding::Unicode()->GetString(QByteArray("A\0B", 3)), QStringLiteral("A"));
}

// Appending gives what GetBytes gives, after what the buffer holds: plain
// ASCII, which UTF-8 copies on a path of its own, and everything else.
TEST(Encoding, AppendBytesAddsWhatGetBytesGives)
{
    // The last two texts hold half a surrogate pair, a high one before a letter and a low one at
    // the end. Whatever an encoding makes of them, both paths must agree.
    const QString texts[] = {QString(), QStringLiteral("plain ASCII, \t and \x7F"), QStringLiteral(u"A\u00E9\u20AC"),
                             QString::fromUcs4(U"emoji \U0001F600"), QString(QChar(0xD800)) + u"lone",
                             QStringLiteral("x") + QChar(0xDC00)};
    for (const TEncoding *encoding : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode(),
                                      TEncoding::ASCII(), TEncoding::ANSI(), TEncoding::OEM()}) {
        for (const QString &text : texts) {
            // A buffer that already holds text shows that AppendBytes neither clears nor
            // overwrites it.
            std::string out("before:");
            encoding->AppendBytes(text, out);
            EXPECT_EQ(out, "before:" + encoding->GetBytes(text).toStdString()) << encoding->Name().toStdString();
        }
    }
}

TEST(Encoding, GetEncodingByCodePage)
{
    struct Case {
        int codePage;
        const TEncoding *same;
        bool singleByte;
    };
    // The ANSI and OEM rows hold only while those pages are at 1252 and 437.
    const Case cases[] = {
        {65001, TEncoding::UTF8(), false},
        {1200, TEncoding::Unicode(), false},
        {1201, TEncoding::BigEndianUnicode(), false},
        {20127, TEncoding::ASCII(), true},
        {1252, TEncoding::ANSI(), true},
        {437, TEncoding::OEM(), true},
    };
    for (const Case &c : cases) {
        const TEncoding *e = TEncoding::GetEncoding(c.codePage);
        EXPECT_EQ(e, c.same) << c.codePage;
        EXPECT_EQ(e->CodePage(), c.codePage);
        EXPECT_EQ(e->IsSingleByte(), c.singleByte);
        if (c.singleByte) {
            EXPECT_TRUE(e->GetPreamble().isEmpty());
        }
    }

    // Other 8-bit pages come from the C library.
    const TEncoding *cp1250 = TEncoding::GetEncoding(1250);
    EXPECT_EQ(cp1250->CodePage(), 1250);
    EXPECT_EQ(cp1250->GetString(QByteArray("\x8A\xB9")), QStringLiteral(u"\u0160\u0105"));
    EXPECT_EQ(cp1250->GetBytes(QStringLiteral(u"\u0160\u00E4\u20AC\u0416")), QByteArray("\x8A\xE4\x80?"));
    // A second lookup returns the same object, so pointers from GetEncoding can be compared even
    // for pages without a named accessor.
    EXPECT_EQ(TEncoding::GetEncoding(1250), cp1250);

    // Multi-byte pages and unknown numbers are refused.
    for (const int codePage : {932, 0, -1, 99999}) {
        EXPECT_FALSE(TEncoding::IsCodePageSupported(codePage)) << codePage;
        EXPECT_THROW(TEncoding::GetEncoding(codePage), ENotSupported) << codePage;
    }
}

TEST(Encoding, ConfiguringTheAnsiAndOemPages)
{
    CodePageRestore restore;
    EXPECT_TRUE(TEncoding::SetANSICodePage(1251));
    EXPECT_EQ(TEncoding::ANSI()->CodePage(), 1251);
    EXPECT_EQ(TEncoding::ANSI()->GetString(QByteArray("\xC0")), QStringLiteral(u"\u0410"));
    EXPECT_EQ(TEncoding::DecodeText(QByteArray("\xC0")), QStringLiteral(u"\u0410"));
    // A refused page does not leave the previous choice in place: the setting falls from 1251 back
    // to 1252. The OEM page likewise falls from 850 to 437 below.
    EXPECT_FALSE(TEncoding::SetANSICodePage(932));
    EXPECT_EQ(TEncoding::ANSICodePage(), 1252);
    EXPECT_EQ(TEncoding::ANSI()->CodePage(), 1252);

    EXPECT_TRUE(TEncoding::SetOEMCodePage(850));
    EXPECT_EQ(TEncoding::OEM()->GetString(QByteArray("\xD5")), QStringLiteral(u"\u0131"));
    EXPECT_FALSE(TEncoding::SetOEMCodePage(12345));
    EXPECT_EQ(TEncoding::OEM()->CodePage(), 437);
}

TEST(Encoding, ByteOrderMarks)
{
    struct Case {
        QByteArray bytes;
        const TEncoding *found;
        int length;
        QString text; // DecodeText with the UTF-8 default
    };
    // A mark must be complete to count. EF BB alone is ordinary data, and each of its bytes
    // decodes to a replacement character, while a found mark is left out of the text.
    const Case cases[] = {
        {QByteArray("\xEF\xBB\xBFx"), TEncoding::UTF8(), 3, QStringLiteral("x")},
        {QByteArray("\xFF\xFEx\0", 4), TEncoding::Unicode(), 2, QStringLiteral("x")},
        {QByteArray("\xFE\xFF\0x", 4), TEncoding::BigEndianUnicode(), 2, QStringLiteral("x")},
        {QByteArray("\xEF\xBB"), nullptr, 0, QStringLiteral(u"\uFFFD\uFFFD")},
        {QByteArray("\xFF"), nullptr, 0, QStringLiteral(u"\uFFFD")},
        {QByteArray(), nullptr, 0, QString()},
        {QByteArray("\xC3\xA4"), nullptr, 0, QStringLiteral(u"\u00E4")},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows that DetectBOM writes a length of 0 when it finds nothing.
        int length = -1;
        EXPECT_EQ(TEncoding::DetectBOM(c.bytes, &length), c.found) << c.bytes.toHex().toStdString();
        EXPECT_EQ(length, c.length);
        const TEncoding *used = nullptr;
        EXPECT_EQ(TEncoding::DecodeText(c.bytes, TEncoding::UTF8(), &used), c.text) << c.bytes.toHex().toStdString();
        // A mark wins over the default passed in; without one, the default is reported as the
        // encoding used.
        EXPECT_EQ(used, c.found ? c.found : TEncoding::UTF8());
    }
    CodePageRestore restore;
    TEncoding::SetANSICodePage(1252);
    EXPECT_EQ(TEncoding::DecodeText(QByteArray("\xC3\xA4")), QStringLiteral(u"\u00C3\u00A4")); // ANSI by default
}
