/*
 * Checks that component trees keep their content in the binary and the text stream form, and that
 * damaged or wrong input ends in a precise error. WriteComponent and ReadComponent handle bytes,
 * WriteComponentText and ReadComponentText handle text, and ObjectTextToBinary and
 * ObjectBinaryToText convert between the two; the tests play these paths against each other and
 * against hand-made input. Classes must be registered before any read, because the readers create
 * children, and a root when none is passed, by class name. Bad syntax in text raises EParserError
 * with a line number, while a bad property, class or name raises EReadError unless an onError
 * handler lets the read go on.
 */
#include "FixtureClasses.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ComponentStream.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Registers the classes before each test, so that a test also works when run alone. Repeated
// registration has no effect.
class ComponentStream : public ::testing::Test {
protected:
    void SetUp() override { RegisterFixtureClasses(); }
};

// Returns the bytes by value, so they outlive the local buffer.
QByteArray binaryOf(const TComponent &c)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    WriteComponent(b, &c);
    return b.data();
}

// With a null instance the reader creates the root from the class name in the stream. The default
// options have no error handler, so the first error throws.
TComponent *readBinary(const QByteArray &bytes, TComponent *instance, const TReadOptions &options = {})
{
    QBuffer b;
    // Must come before open, because QBuffer ignores setData while it is open.
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return ReadComponent(b, instance, options);
}

// The writer ends lines with CR LF. Pass text with bare LF only, as an existing CR LF would become
// CR CR LF.
QString crlf(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

// Compares floats exactly, without a tolerance. Legacy and Transient are left out; a new property
// on the fixture must be added here by hand. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void expectEveryKindEqual(const TFixtureAll &a, const TFixtureAll &b)
{
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.Small(), b.Small());
    EXPECT_EQ(a.Count(), b.Count());
    EXPECT_EQ(a.Tag(), b.Tag());
    EXPECT_EQ(a.Big(), b.Big());
    EXPECT_EQ(a.Ratio(), b.Ratio());
    EXPECT_EQ(a.Factor(), b.Factor());
    EXPECT_EQ(a.Precise(), b.Precise());
    EXPECT_EQ(a.Price(), b.Price());
    EXPECT_EQ(a.When(), b.When());
    EXPECT_EQ(a.Caption(), b.Caption());
    EXPECT_EQ(a.Lines(), b.Lines());
    EXPECT_EQ(a.Align(), b.Align());
    EXPECT_EQ(a.Shape(), b.Shape());
    EXPECT_EQ(a.Enabled(), b.Enabled());
    EXPECT_EQ(a.Font()->Name(), b.Font()->Name());
    EXPECT_EQ(a.Font()->Size(), b.Font()->Size());
    EXPECT_EQ(a.Font()->Style(), b.Font()->Style());
    // Must stop on a difference, since the loop uses one index for both collections.
    ASSERT_EQ(a.Items()->Count(), b.Items()->Count());
    for (int i = 0; i < a.Items()->Count(); ++i) {
        auto *x = static_cast<TFixtureItem *>(a.Items()->Items(i));
        auto *y = static_cast<TFixtureItem *>(b.Items()->Items(i));
        EXPECT_EQ(x->Caption(), y->Caption());
        EXPECT_EQ(x->Width(), y->Width());
    }
    EXPECT_EQ(a.Data(), b.Data());
    ASSERT_EQ(a.ComponentCount(), b.ComponentCount());
    // Children are compared by name and class only; the rewritten output in the round-trip test
    // covers their properties.
    for (int i = 0; i < a.ComponentCount(); ++i) {
        EXPECT_EQ(a.Components(i)->Name(), b.Components(i)->Name());
        EXPECT_EQ(a.Components(i)->ClassName(), b.Components(i)->ClassName());
    }
}

} // namespace

TEST_F(ComponentStream, EveryKindRoundTripsByteIdentical)
{
    TFixtureAll original;
    FillEveryKind(original);

    const QString text = WriteComponentText(&original);
    TFixtureAll fromText;
    ReadComponentText(text, &fromText);
    expectEveryKindEqual(original, fromText);
    // Writing the copy again also catches differences in what the field comparison does not look
    // at.
    EXPECT_EQ(WriteComponentText(&fromText), text);

    const QByteArray binary = binaryOf(original);
    TFixtureAll fromBinary;
    readBinary(binary, &fromBinary);
    expectEveryKindEqual(original, fromBinary);
    EXPECT_EQ(binaryOf(fromBinary), binary);

    // The converters must give exactly what the writers give, in both directions, so a change to a
    // writer's layout or tag choice needs the same change in the converter.
    EXPECT_EQ(ObjectBinaryToText(binary), text);
    EXPECT_EQ(ObjectTextToBinary(text), binary);
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);
    EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(binary)), binary);
}

TEST_F(ComponentStream, TextFormLayout)
{
    TFixtureAll o;
    FillEveryKind(o);
    // Shows the layout rules in one piece. The caption breaks after 64 characters of its value,
    // not of its spelling: "It's" up to "an" is 64 with the apostrophe and the tab counted as one
    // each. Characters outside printable ASCII become # codes. Binary data takes 32 bytes a row,
    // so 70 bytes fill two rows and leave six. Font is flattened into dotted names, and the second
    // item has no Width because it is at its default.
    const QString expected = crlf(
        "object All1: TFixtureAll\n"
        "  Small = -300\n"
        "  Count = 70000\n"
        "  Tag = 5\n"
        "  Big = -5000000000\n"
        "  Ratio = 1.25\n"
        "  Factor = 0.1\n"
        "  Precise = -123.456789\n"
        "  Price = 1234.5678\n"
        "  When = 45123.75\n"
        "  Caption = \n"
        "    'It'#39's a caption of more than sixty-four characters, with a tab'#9'an' +\n"
        "    'd '#1092#1072#1081#1083' and '#233' that goes on and on.'\n"
        "  Lines.Strings = (\n"
        "    'select *'\n"
        "    ''\n"
        "    'from t where a = '#39'x'#39)\n"
        "  Align = alClient\n"
        "  Shape = fsTriangle\n"
        "  Enabled = False\n"
        "  Font.Name = 'Liberation Sans'\n"
        "  Font.Size = 12\n"
        "  Font.Style = [fsBold, fsUnderline]\n"
        "  Items = <\n"
        "    item\n"
        "      Caption = 'first'\n"
        "      Width = 40\n"
        "    end\n"
        "    item\n"
        "      Caption = 'second'\n"
        "    end>\n"
        "  Data = {\n"
        "    00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9\n"
        "    E0E7EEF5FC030A11181F262D343B424950575E656C737A81888F969DA4ABB2B9\n"
        "    C0C7CED5DCE3}\n"
        "  object Part1: TFixturePart\n"
        "    Left = 17\n"
        "  end\n"
        "end\n");
    EXPECT_EQ(WriteComponentText(&o), expected);

    // A fresh object writes only what differs from the defaults.
    TFixtureAll fresh;
    // Without a name the header holds the class alone. Small and Tag appear although they are
    // zero, because they declare no default, and an empty collection is still written as <>.
    EXPECT_EQ(WriteComponentText(&fresh), crlf("object TFixtureAll\n"
                                               "  Small = 0\n"
                                               "  Tag = 0\n"
                                               "  Items = <>\n"
                                               "end\n"));
}

TEST_F(ComponentStream, WriterPicksTheSmallestIntegerTag)
{
    struct Case {
        qint64 value;
        TValueType tag;
        int size;
    };
    // Pairs on both sides of each limit: 127 fits one byte and 128 needs two, 32767 fits two and
    // 32768 needs four, and likewise at the 32-bit limits, for both signs.
    const Case cases[] = {{1, vaInt8, 1},          {-128, vaInt8, 1},           {127, vaInt8, 1},
                          {128, vaInt16, 2},       {-129, vaInt16, 2},          {32767, vaInt16, 2},
                          {32768, vaInt32, 4},     {-2147483648LL, vaInt32, 4}, {2147483648LL, vaInt64, 8},
                          {-2147483649LL, vaInt64, 8}};
    for (const Case &c : cases) {
        TFixtureAll o;
        o.SetBig(c.value);
        const QByteArray bytes = binaryOf(o);
        // Names are stored behind a length byte. The literal is in two parts because B is a hex
        // digit: "\x03Big" would be read as the escape \x3B followed by "ig".
        const QByteArray name = QByteArray("\x03") + "Big";
        const qsizetype at = bytes.indexOf(name);
        ASSERT_GE(at, 0) << c.value;
        // One length byte and three letters put the tag at offset 4 and its value at offset 5.
        EXPECT_EQ(quint8(bytes.at(at + 4)), c.tag) << c.value;
        qint64 back = 0;
        // Fills the low bytes of back, which holds for little-endian hosts.
        std::memcpy(&back, bytes.constData() + at + 5, c.size);
        // For example, -129 is stored as 7F FF and read as 65407; shifting left and then right by
        // 48 bits copies the sign bit down and gives -129 again.
        if (c.size < 8) // sign-extend what was written
            back = (back << (64 - 8 * c.size)) >> (64 - 8 * c.size);
        EXPECT_EQ(back, c.value);
    }
}

TEST_F(ComponentStream, ReaderTakesEveryTag)
{
    // A hand-made stream using the tags our writer never picks.
    QByteArray b("TPF0");
    // Writes a single length byte and no terminating zero, so it suits strings of up to 255 bytes.
    auto str = [&](const char *s) {
        b.append(char(strlen(s)));
        b.append(s);
    };
    auto i32 = [&](qint32 v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    // The header is the class name followed by the component name.
    str("TFixtureAll");
    str("X");
    str("Big");
    // Our writer would use one byte for 7; the reader has to take the value from a wider tag as
    // well.
    b.append(char(vaInt64));
    const qint64 big = 7;
    b.append(reinterpret_cast<const char *>(&big), 8);
    str("Factor");
    b.append(char(vaDouble));
    const double d = 2.5;
    b.append(reinterpret_cast<const char *>(&d), 8);
    str("Precise");
    b.append(char(vaInt16)); // an integer into a float
    const qint16 s = -7;
    b.append(reinterpret_cast<const char *>(&s), 2);
    str("Caption");
    b.append(char(vaUTF8String));
    // This length counts bytes, not characters.
    i32(4);
    b.append("\xC3\xA9t\xC3\xA9", 5 - 1); // "été" without the last byte is "ét" + lead byte
    str("Lines.Strings");
    // A list has no count; its elements, each with a tag of its own, run until vaNull. The three
    // elements use different string tags to show that they may be mixed.
    b.append(char(vaList));
    b.append(char(vaLString));
    i32(3);
    b.append("abc");
    b.append(char(vaWString));
    // This length counts UTF-16 units, so 2 stands for the four bytes that follow, low byte first.
    i32(2);
    b.append("\x44\x04\x30\x04", 4);
    b.append(char(vaString));
    str("\xE9"); // ANSI page: e acute
    b.append(char(vaNull));
    str("Items");
    b.append(char(vaCollection));
    // The order number is an ordinary tagged integer in front of the item; the vaList after it
    // opens the item's properties.
    b.append(char(vaInt8)); // item order
    b.append(char(3));
    b.append(char(vaList));
    str("Caption");
    b.append(char(vaString));
    str("z");
    // Ends the item's properties; the next vaNull ends the collection.
    b.append(char(vaNull));
    b.append(char(vaNull));
    b.append(char(vaNull)); // end of properties
    b.append(char(vaNull)); // end of children

    TFixtureAll o;
    readBinary(b, &o);
    EXPECT_EQ(o.Big(), 7);
    EXPECT_EQ(o.Factor(), 2.5);
    EXPECT_EQ(o.Precise(), -7.0);
    // The lone lead byte at the end decodes to the replacement character U+FFFD instead of failing
    // the read.
    EXPECT_EQ(o.Caption(), QString::fromUtf8("\xC3\xA9t\xEF\xBF\xBD"));
    EXPECT_EQ(o.Lines(), (QStringList{QStringLiteral("abc"), QString::fromUtf8("\xD1\x84\xD0\xB0"),
                                      QString::fromUtf8("\xC3\xA9")}));
    ASSERT_EQ(o.Items()->Count(), 1);
    EXPECT_EQ(static_cast<TFixtureItem *>(o.Items()->Items(0))->Caption(), QStringLiteral("z"));
    // The order value survives a conversion to text.
    EXPECT_TRUE(ObjectBinaryToText(b).contains(QLatin1String("item [3]")));
}

TEST_F(ComponentStream, TextReaderAcceptsEveryValueSpelling)
{
    // Mixes a lone CR, LF and CR LF as line ends and writes the keyword in capitals. The read must
    // fail because a minus sign cannot stand before a $ number.
    const QString text = QString::fromUtf8(
        "OBJECT All2 : TFixtureAll\r"
        "  Small = $7FFF\n"
        "  Big = -$1\r\n" // not a number: handled below
        "end\n");
    EXPECT_THROW(ReadComponentText(text, nullptr), EParserError);

    TFixtureAll o;
    ReadComponentText(QString::fromUtf8("object All2: TFixtureAll\r"
                                        "  Small = $7FFF\n"
                                        "  big = $FFFFFFFFFFFFFFFF\n"
                                        "  Ratio = 2.5E-1s\r\n"
                                        "  Factor = 1e3\n"
                                        "  Precise = -1.5E+2\n"
                                        "  Price = 25000C\n"
                                        "  When = 1.5D\n"
                                        "  Caption = 'a''b'#$41#66 +\n"
                                        "     'c'\n"
                                        "  Enabled = false\n"
                                        "  Align = ALBOTTOM\n"
                                        "  Font.Style = []\n"
                                        "  Items = <\n"
                                        "    item[4]\n"
                                        "      Caption = 'q'\n"
                                        "    end\n"
                                        "    item\n"
                                        "    end>\n"
                                        "  Data = {0a ff\n"
                                        "          10}\n"
                                        "end"),
                      &o);
    EXPECT_EQ(o.Name(), QStringLiteral("All2"));
    EXPECT_EQ(o.Small(), 32767);
    // Sixteen F digits set all 64 bits, which is -1 as a signed number.
    EXPECT_EQ(o.Big(), -1);
    EXPECT_EQ(o.Ratio(), 0.25f);
    EXPECT_EQ(o.Factor(), 1000.0);
    EXPECT_EQ(o.Precise(), -150.0);
    // The suffix C marks a currency amount in ten-thousandths: 25000 / 10000 = 2.5.
    EXPECT_EQ(o.Price(), 2.5);
    EXPECT_EQ(o.When(), 1.5);
    // A doubled quote gives one quote, #$41 is A in hex, #66 is B in decimal, and + joins the
    // piece on the next line.
    EXPECT_EQ(o.Caption(), QStringLiteral("a'bABc"));
    EXPECT_FALSE(o.Enabled());
    EXPECT_EQ(o.Align(), TFixtureAll::alBottom);
    EXPECT_EQ(o.Items()->Count(), 2);
    // Lower-case digits, spaces and line breaks are allowed between the bytes.
    EXPECT_EQ(o.Data(), QByteArray("\x0a\xff\x10", 3));
}

TEST_F(ComponentStream, FloatsKeepTheirValueThroughText)
{
    // Includes the largest double, the smallest denormal, and a whole number above 2^53.
    const double values[] = {0.1, -2.5, 1e-300, 1.7976931348623157e308, 123456789012345678.0, 5e-324, 1.0 / 3};
    for (double v : values) {
        TFixtureAll o;
        o.SetFactor(v);
        o.SetWhen(v);
        const QString text = WriteComponentText(&o);
        // Cuts out the number alone: what follows "Factor = " up to the CR that ends the line.
        const QString line = text.section(QLatin1String("Factor = "), 1).section(QLatin1Char('\r'), 0, 0);
        EXPECT_FALSE(line.contains(QLatin1Char('e'), Qt::CaseInsensitive)) << "fixed notation expected: " << line.toStdString();
        // The point keeps a whole value a float. Without it, 123456789012345678 would read as an
        // integer, and the converter's bytes would differ from the writer's in the last check of
        // this loop.
        EXPECT_TRUE(line.contains(QLatin1Char('.'))) << line.toStdString();
        TFixtureAll back;
        ReadComponentText(text, &back);
        EXPECT_EQ(back.Factor(), v);
        EXPECT_EQ(back.When(), v);
        EXPECT_EQ(ObjectTextToBinary(text), binaryOf(o));
    }
    // A single keeps its short decimal form and its exact value.
    for (float f : {0.1f, 3.4028235e38f, -1.17549435e-38f, 16777217.0f}) {
        TFixtureAll o;
        o.SetRatio(f);
        TFixtureAll back;
        ReadComponentText(WriteComponentText(&o), &back);
        EXPECT_EQ(back.Ratio(), f);
    }
    TFixtureAll tenth;
    tenth.SetRatio(0.1f);
    // Guards against writing the float's widened value, which would show as 0.10000000149 and so
    // on.
    EXPECT_TRUE(WriteComponentText(&tenth).contains(QLatin1String("Ratio = 0.1\r\n")));

    // Beyond a double: the converters keep it through both forms; a double
    // property refuses it instead of turning it into infinity.
    const QString wide = crlf("object A: TFixtureAll\n  Precise = 1.5E400\nend\n");
    const QByteArray binary = ObjectTextToBinary(wide);
    // Compared as bytes, since the text may spell the number in another way.
    EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(binary)), binary);
    QString message;
    TReadOptions options;
    options.onError = [&](const QString &m) {
        message = m;
        return true;
    };
    TFixtureAll tooWide;
    // Tag comes after the refused value, so finding 3 in it proves that reading went on.
    ReadComponentText(crlf("object A: TFixtureAll\n  Factor = 1.5E400\n  Tag = 3\nend\n"), &tooWide, options);
    EXPECT_EQ(message, QStringLiteral("Error reading A.Factor: Invalid property value"));
    EXPECT_EQ(tooWide.Tag(), 3);
}

TEST_F(ComponentStream, SyntaxErrorsNameTheirLine)
{
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"object A: TFixtureAll\n\n\n\n\n  Tag = 1\n  Caption 'x'\nend", "'=' expected on line 7"},
        {"object A: TFixtureAll\n  Caption = 'open\nend", "Unterminated string on line 2"},
        {"object A: TFixtureAll\n  Data = {0A1}\nend", "Invalid binary value on line 2"},
        {"object A: TFixtureAll\n  Data = {0G}\nend", "Invalid binary value on line 2"},
        {"object A: TFixtureAll\n  Tag = 99999999999999999999\nend", "Number is out of range on line 2"},
        {"object A: TFixtureAll\n  Tag = ]\nend", "Invalid property value on line 2"},
        {"object A: TFixtureAll\n  Font.Style = [fsBold fsItalic]\nend", "',' expected on line 2"},
        {"object A: TFixtureAll\n  Items = <\n    thing\n  >\nend", "'item' expected on line 3"},
        {"object A: TFixtureAll\n  Tag = 1\n", "'end' expected on line 3"},
        {"inherited A: TFixtureAll\nend", "Inherited objects are not supported on line 1"},
        {"object A: TFixtureAll\n  inline B: TFixturePart\n  end\nend", "Inline objects are not supported on line 2"},
        {"thing A: TFixtureAll\nend", "'object' expected on line 1"},
    };
    for (const Case &c : cases) {
        try {
            // Another exception type is not caught below and fails the test, so syntax errors must
            // arrive as EParserError.
            ReadComponentText(QString::fromUtf8(c.text), nullptr);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EParserError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.text;
        }
    }
}

TEST_F(ComponentStream, ReadingErrorsAreClearAndReadingGoesOnWhenAsked)
{
    // Holds four faults in reading order: an unknown property, a string for an integer, an unknown
    // class, and p1, which clashes with P1 because case is ignored.
    const QString text = QStringLiteral("object Top: TFixturePart\n"
                                        "  Left = 1\n"
                                        "  Colour = 5\n"
                                        "  object P1: TFixturePart\n"
                                        "    Left = 'x'\n"
                                        "  end\n"
                                        "  object Z: TNoSuchClass\n"
                                        "    Left = 3\n"
                                        "  end\n"
                                        "  object p1: TFixturePart\n"
                                        "    Left = 4\n"
                                        "  end\n"
                                        "  object P3: TFixturePart\n"
                                        "    Left = 5\n"
                                        "  end\n"
                                        "end\n");
    const QStringList expected = {QStringLiteral("Error reading Top.Colour: Property Colour does not exist"),
                                  QStringLiteral("Error reading P1.Left: Invalid property value"),
                                  QStringLiteral("Class TNoSuchClass not found"),
                                  QStringLiteral("A component named p1 already exists")};

    // Without a handler the first error ends the read.
    try {
        TFixturePart target;
        ReadComponentText(text, &target);
        ADD_FAILURE() << "no error";
    } catch (const EReadError &e) {
        EXPECT_EQ(e.message(), expected.at(0));
    }

    // Returning true from the handler skips the faulty part and goes on. Left = 3 inside the
    // unknown class causes no message of its own, since that object is skipped whole.
    QStringList seen;
    TReadOptions options;
    options.onError = [&](const QString &m) {
        seen << m;
        return true;
    };
    TFixturePart target;
    ReadComponentText(text, &target, options);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(target.Left(), 1);
    // P1, the nameless one and P3; Z was never created.
    ASSERT_EQ(target.ComponentCount(), 3);
    EXPECT_EQ(target.Components(1)->Name(), QString()); // name refused, values kept
    EXPECT_EQ(static_cast<TFixturePart *>(target.Components(1))->Left(), 4);
    EXPECT_EQ(static_cast<TFixturePart *>(target.Components(2))->Left(), 5);
    // Loaded runs once per component even when the read met errors, and the loading state is
    // cleared at the end.
    EXPECT_EQ(static_cast<TFixturePart *>(target.Components(2))->loadedCalls, 1);
    EXPECT_FALSE(target.IsLoading());

    // A handler may also stop at a chosen error.
    TFixturePart partial;
    // Lets the two "Error reading" messages pass and returns false at the third error, the unknown
    // class, which makes the read throw. The loading state must be cleared on this way out too.
    options.onError = [](const QString &m) { return !m.startsWith(QLatin1String("Class ")); };
    EXPECT_THROW(ReadComponentText(text, &partial, options), EReadError);
    EXPECT_FALSE(partial.IsLoading());
}

TEST_F(ComponentStream, CreatesTheRootFromItsClassName)
{
    TFixturePart owner;
    TReadOptions options;
    // The new root goes to this owner, which frees it at the end of the test.
    options.owner = &owner;
    TComponent *c = ReadComponentText(QStringLiteral("object Made: TFixturePart\n  Left = 9\nend\n"), nullptr, options);
    ASSERT_TRUE(qobject_cast<TFixturePart *>(c));
    EXPECT_EQ(c->Owner(), &owner);
    EXPECT_EQ(static_cast<TFixturePart *>(c)->Left(), 9);
    EXPECT_EQ(static_cast<TFixturePart *>(c)->loadedCalls, 1);

    // A failing read frees the root it created.
    const int before = owner.ComponentCount();
    EXPECT_THROW(ReadComponentText(QStringLiteral("object M2: TFixturePart\n  Left = 'x'\nend\n"), nullptr, options),
                 EReadError);
    EXPECT_EQ(owner.ComponentCount(), before);
}

TEST_F(ComponentStream, BinaryFormRejectsDamage)
{
    TFixtureAll o;
    FillEveryKind(o);
    const QByteArray good = binaryOf(o);
    // Cuts to nothing, inside the four-byte signature, inside the class name, in the middle, and
    // just before the final byte that ends the list of children. Each length gets a new target, so
    // no state carries over.
    for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(10), good.size() / 2, good.size() - 1}) {
        TFixtureAll target;
        EXPECT_THROW(readBinary(good.left(cut), &target), EReadError) << cut;
    }
    QByteArray badTag = good;
    // The length byte and five letters put the tag of Small at offset 6. The change goes to a
    // copy, so good stays whole.
    badTag[badTag.indexOf("\x05Small") + 6] = char(22);
    EXPECT_THROW(readBinary(badTag, nullptr), EReadError);

    // Deep nesting is refused rather than exhausting the stack.
    QByteArray deep("TPF0\x0bTFixtureAll\x00\x03Tag", 4 + 12 + 1 + 4);
    // Opens 100000 lists and closes none. The depth limit must stop the reader with an ordinary
    // exception, EReadError here and EParserError for the brackets in the text form.
    deep.append(QByteArray(100000, char(vaList)));
    EXPECT_THROW(readBinary(deep, nullptr), EReadError);
    QString deepText = QStringLiteral("object A: TFixtureAll\n  Lines.Strings = ");
    deepText += QString(100000, QLatin1Char('('));
    EXPECT_THROW(ReadComponentText(deepText, nullptr), EParserError);
}
