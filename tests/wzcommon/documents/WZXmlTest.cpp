/*
 * Checks the XML escaping, unescaping and declaration functions, first against small tables of
 * cases and then in a sweep over all 65536 UTF-16 units, where the expected text is worked out by
 * a second statement of the rules. The quotes flag decides in both directions whether double
 * quotes are converted, so a round trip needs it set alike on both sides. The last test asks
 * xmllint, an independent parser, whether a document full of awkward code points is well formed.
 */
#include "wzcommon/documents/WZXml.h"

#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

TEST(WZXmlTest, Escape)
{
    // The input counts as plain text, so the ampersand of an entity already in it is escaped
    // again. The form feed is dropped while tab, carriage return and line feed stay.
    struct Case {
        QString text;
        bool quotes;
        QString expected;
    } cases[] = {
        {QStringLiteral("a\fb\tc\r\nd"), false, QStringLiteral("ab\tc\r\nd")},
        {QStringLiteral("Ж€\u4E2D"), false, QStringLiteral("Ж€\u4E2D")},
        {QStringLiteral("a\"b"), false, QStringLiteral("a\"b")},
        {QStringLiteral("a\"b"), true, QStringLiteral("a&quot;b")},
        {QStringLiteral("<a href='x'>&amp;</a>"), false, QStringLiteral("&lt;a href='x'&gt;&amp;amp;&lt;/a&gt;")},
        // characters XML cannot hold at all
        {QString(QChar(0xD800)) + u'x' + QChar(0xDC00) + QChar(0xFFFE) + QChar(0xFFFF), false, QStringLiteral("x")},
        {QString::fromUcs4(U"\U0001F600"), false, QString::fromUcs4(U"\U0001F600")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlEscape(c.text, c.quotes), c.expected) << c.text.toStdString();
}

// Every UTF-16 unit, alone and between letters, in both modes: kept,
// dropped or escaped as the rules say, also when the rest needs nothing.
TEST(WZXmlTest, EscapeTreatsEveryCodeUnitByTheRules)
{
    for (const bool quotes : {false, true}) {
        // The counter is wider than a UTF-16 unit: a 16-bit one would wrap from 0xFFFF to 0 and
        // the loop would not end.
        for (char32_t u = 0; u <= 0xFFFF; ++u) {
            const QChar c{char16_t(u)};
            QString want(c);
            if ((u < 32 && u != 9 && u != 10 && u != 13) || u == 0xFFFE || u == 0xFFFF || c.isSurrogate())
                want.clear();
            else if (u == '&')
                want = QStringLiteral("&amp;");
            else if (u == '<')
                want = QStringLiteral("&lt;");
            else if (u == '>')
                want = QStringLiteral("&gt;");
            else if (u == '"' && quotes)
                want = QStringLiteral("&quot;");
            ASSERT_EQ(XmlEscape(QString(c), quotes), want) << "U+" << std::hex << unsigned(u);
            ASSERT_EQ(XmlEscape(u"ab" + QString(c) + u"cd", quotes), u"ab" + want + u"cd") << "U+" << std::hex << unsigned(u);
            // The check must say yes exactly when escaping would change the text: for U+0001,
            // which is dropped, and for a double quote with quotes on, but not with quotes off.
            ASSERT_EQ(NeedsXmlEscape(QString(u"ab" + QString(c)), quotes), want != QString(c)) << "U+" << std::hex << unsigned(u);
        }
    }
    // A whole pair passes as it is, also where nothing else needs escaping.
    const QString pair = QString::fromUcs4(U"x\U0001F600y");
    EXPECT_EQ(XmlEscape(pair, true), pair);
}

TEST(WZXmlTest, UnescapeInvertsEscape)
{
    // Entities are decoded once, so a doubly escaped one comes out singly escaped. A CDATA wrapper
    // is taken off when it opens the text and is closed; the cases with a space in front or
    // without an end keep it.
    struct Case {
        QString text;
        bool quotes;
        QString expected;
    } cases[] = {
        {QStringLiteral("&amp;lt;"), false, QStringLiteral("&lt;")},
        {QStringLiteral("&lt;b&gt; &quot;q&quot;"), false, QStringLiteral("<b> &quot;q&quot;")},
        {QStringLiteral("&lt;b&gt; &quot;q&quot;"), true, QStringLiteral("<b> \"q\"")},
        {QStringLiteral("<![CDATA[ x<y ]]>"), false, QStringLiteral("x<y ")},
        {QStringLiteral(" <![CDATA[ x&lt;y ]]>"), false, QStringLiteral(" <![CDATA[ x<y ]]>")},
        {QStringLiteral("<![CDATA[ unterminated &amp;"), false, QStringLiteral("<![CDATA[ unterminated &")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlUnescape(c.text, c.quotes), c.expected) << c.text.toStdString();
    const QString mixed = QStringLiteral("a&b<c>\"d\"&amp;");
    EXPECT_EQ(XmlUnescape(XmlEscape(mixed, true), true), mixed);
}

TEST(WZXmlTest, Declaration)
{
    EXPECT_EQ(XmlDeclaration(QString(), false), "<?xml version=\"1.0\"?>");
    EXPECT_EQ(XmlDeclaration(QStringLiteral("UTF-8"), true),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
}

TEST(WZXmlInterop, EscapedTextOfEveryKindOfCodePointIsWellFormed)
{
    QString text;
    for (char32_t c : {0x0u, 0x1u, 0x8u, 0x9u, 0xAu, 0xBu, 0xDu, 0x1Fu, 0x20u, 0x26u, 0x3Cu, 0x3Eu, 0x22u, 0x7Fu, 0x80u,
                       0x9Fu, 0xA0u, 0xFFu, 0x100u, 0x7FFu, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFEu, 0xFFFFu})
        text += QChar(char16_t(c));
    text += QChar(0xD800);  // lone high surrogate
    text += QChar(0xDFFF);  // lone low surrogate
    text += QString::fromUcs4(U"\U00010000\U0010FFFF");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The attribute is delimited by double quotes and so needs quotes on; the element text does
    // not. The bytes are UTF-8, as the declaration says.
    f.write((XmlDeclaration(QStringLiteral("UTF-8"), false) + QStringLiteral("<r a=\"") + XmlEscape(text, true)
             + QStringLiteral("\">") + XmlEscape(text, false) + QStringLiteral("</r>"))
                .toUtf8());
    // Closing writes out the buffer, so xmllint reads the complete file.
    f.close();
    const test::ProgramRun p = test::runWithTimeLimit(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, 30000);
    ASSERT_TRUE(p.finished);
    EXPECT_EQ(p.exitCode, 0) << p.err.toStdString();
}
