// Cross-check with an independent implementation of the stream forms: the
// fixtures in tests/fixtures/classes were made and checked by streamcheck.pas
// (Free Pascal), whose header says how to regenerate them.

#include "FixtureClasses.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ComponentStream.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace tabulix;
using namespace tabulix::test;

namespace {

QByteArray fixture(const char *name)
{
    QFile f(fixturePath(QStringLiteral("classes/") + QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

void expectFilledValues(const TFixtureAll &o)
{
    TFixtureAll want;
    FillEveryKind(want);
    EXPECT_EQ(o.Name(), want.Name());
    EXPECT_EQ(o.Small(), want.Small());
    EXPECT_EQ(o.Count(), want.Count());
    EXPECT_EQ(o.Tag(), want.Tag());
    EXPECT_EQ(o.Big(), want.Big());
    EXPECT_EQ(o.Ratio(), want.Ratio());
    EXPECT_EQ(o.Factor(), want.Factor());
    EXPECT_EQ(o.Precise(), want.Precise());
    EXPECT_EQ(o.Price(), want.Price());
    EXPECT_EQ(o.When(), want.When());
    EXPECT_EQ(o.Caption(), want.Caption());
    EXPECT_EQ(o.Lines(), want.Lines());
    EXPECT_EQ(o.Align(), want.Align());
    EXPECT_EQ(o.Shape(), want.Shape());
    EXPECT_EQ(o.Enabled(), want.Enabled());
    EXPECT_EQ(o.Font()->Name(), want.Font()->Name());
    EXPECT_EQ(o.Font()->Size(), want.Font()->Size());
    EXPECT_EQ(o.Font()->Style(), want.Font()->Style());
    ASSERT_EQ(o.Items()->Count(), 2);
    EXPECT_EQ(static_cast<TFixtureItem *>(o.Items()->Items(0))->Caption(), QStringLiteral("first"));
    EXPECT_EQ(static_cast<TFixtureItem *>(o.Items()->Items(0))->Width(), 40);
    EXPECT_EQ(static_cast<TFixtureItem *>(o.Items()->Items(1))->Caption(), QStringLiteral("second"));
    EXPECT_EQ(o.Data(), want.Data());
    ASSERT_EQ(o.ComponentCount(), 1);
    EXPECT_EQ(o.Components(0)->Name(), QStringLiteral("Part1"));
    EXPECT_EQ(static_cast<TFixturePart *>(o.Components(0))->Left(), 17);
}

// The values the other reader printed, "Key=value" per line.
QMultiMap<QString, QString> parseDump(const QByteArray &dump)
{
    QMultiMap<QString, QString> values;
    for (const QByteArray &line : dump.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

void expectDumpOfFilled(const QByteArray &dump)
{
    TFixtureAll want;
    FillEveryKind(want);
    const auto v = parseDump(dump);
    EXPECT_EQ(v.value("Name"), want.Name());
    EXPECT_EQ(v.value("Small").toInt(), want.Small());
    EXPECT_EQ(v.value("Count").toInt(), want.Count());
    EXPECT_EQ(v.value("Tag").toInt(), want.Tag());
    EXPECT_EQ(v.value("Big").toLongLong(), want.Big());
    // Float spelling differs between the implementations; values must not.
    for (const auto &[key, value] : {std::pair{"Ratio", double(want.Ratio())}, std::pair{"Factor", want.Factor()},
                                     std::pair{"Precise", want.Precise()}, std::pair{"Price", want.Price()},
                                     std::pair{"When", want.When()}})
        EXPECT_NEAR(v.value(key).toDouble(), value, std::fabs(value) * 1e-14) << key;
    QStringList codes;
    for (QChar c : want.Caption())
        codes << QString::number(c.unicode());
    EXPECT_EQ(v.value("Caption"), codes.join(' '));
    QStringList lines = v.values("Lines");
    std::reverse(lines.begin(), lines.end()); // QMultiMap keeps the last first
    EXPECT_EQ(lines, want.Lines());
    EXPECT_EQ(v.value("Align").toInt(), int(want.Align()));
    EXPECT_EQ(v.value("Shape").toInt(), int(want.Shape()));
    EXPECT_EQ(v.value("Enabled"), QStringLiteral("FALSE"));
    EXPECT_EQ(v.value("Font.Name"), want.Font()->Name());
    EXPECT_EQ(v.value("Font.Size").toInt(), want.Font()->Size());
    EXPECT_EQ(v.value("Font.Style"), QStringLiteral("0 2")); // bold, underline
    EXPECT_EQ(v.values("Items").size(), 2);
    EXPECT_EQ(v.value("Data"), QString::fromLatin1(want.Data().toHex().toUpper()));
    EXPECT_EQ(v.value("Child"), QStringLiteral("Part1:TFixturePart/17"));
    EXPECT_GT(v.value("TextBytes").toInt(), 0);
}

// Builds the other implementation's converter into `dir`; empty when it
// is not installed or does not build.
QString buildStreamCheck(const QTemporaryDir &dir, QString &failure)
{
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (fpc.isEmpty())
        return {};
    const test::ProgramRun compile = test::runWithTimeLimit(
        fpc, {QStringLiteral("-O1"), QStringLiteral("-FE") + dir.path(), fixturePath(QStringLiteral("classes/streamcheck.pas"))},
        120000);
    if (!compile.succeeded()) {
        failure = QString::fromLocal8Bit(compile.out + compile.err);
        if (failure.isEmpty())
            failure = QStringLiteral("fpc did not finish");
        return {};
    }
    return dir.filePath(QStringLiteral("streamcheck"));
}

class ComponentStreamInterop : public ::testing::Test {
protected:
    void SetUp() override { RegisterFixtureClasses(); }
};

} // namespace

TEST_F(ComponentStreamInterop, ReadsTheOtherImplementationsBinaryForm)
{
    QByteArray bytes = fixture("fpc-every-kind.bin");
    // The other writer tags wide strings 21, which is the double tag in this
    // format; its payload is that of tag 18 (wide string).
    const QByteArray caption("\x07" "Caption\x15", 9);
    const qsizetype at = bytes.indexOf(caption);
    ASSERT_GE(at, 0);
    bytes[at + 8] = char(vaWString);

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TFixtureAll o;
    ReadComponent(buffer, &o);
    expectFilledValues(o);
}

TEST_F(ComponentStreamInterop, ReadsTheOtherImplementationsTextForm)
{
    // Exponent-form floats, LF line ends, ")" and "}" on lines of their own.
    TFixtureAll o;
    ReadComponentText(QString::fromUtf8(fixture("fpc-every-kind.txt")), &o);
    expectFilledValues(o);
}

TEST_F(ComponentStreamInterop, OurBinaryFormIsAcceptedByTheOtherReader)
{
    TFixtureAll o;
    FillEveryKind(o);
    QBuffer ours;
    ours.open(QIODevice::WriteOnly);
    WriteComponent(ours, &o);
    // The committed result of the other reader belongs to exactly these bytes.
    ASSERT_EQ(ours.data(), fixture("ours-every-kind.bin"));
    expectDumpOfFilled(fixture("ours-every-kind.fpc.txt"));

    // Where the other implementation is installed, check afresh.
    QTemporaryDir dir;
    QString failure;
    const QString streamcheck = buildStreamCheck(dir, failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    if (streamcheck.isEmpty())
        GTEST_SKIP() << "fpc not installed; the committed result was checked";
    const QString input = dir.filePath(QStringLiteral("ours.bin"));
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ours.data());
    f.close();
    const test::ProgramRun check = test::runWithTimeLimit(streamcheck, {QStringLiteral("check"), input}, 60000);
    ASSERT_TRUE(check.succeeded()) << check.err.toStdString();
    expectDumpOfFilled(check.out);
}

TEST_F(ComponentStreamInterop, ConvertersAgreeOnHeadersDottedNamesAndWideFloats)
{
    // Inherited and inline headers with child positions, dotted references
    // and floats beyond the range of a double: the other implementation
    // converted the hand-made text to binary and that back to its own text.
    const QByteArray theirs = fixture("fpc-headers-and-values.bin");
    const QString theirText = QString::fromUtf8(fixture("fpc-headers-and-values.txt"));
    EXPECT_EQ(ObjectTextToBinary(QString::fromUtf8(fixture("headers-and-values.in.txt"))), theirs);
    EXPECT_EQ(ObjectTextToBinary(theirText), theirs);
    const QString ourText = ObjectBinaryToText(theirs);
    EXPECT_EQ(ObjectTextToBinary(ourText), theirs);
    EXPECT_TRUE(ourText.contains(QLatin1String("inline Frame1: TFrame1 [0]\r\n")));
    EXPECT_TRUE(ourText.contains(QLatin1String("Link = Panel1.Inner.Deepest\r\n")));

    // Reading such a form into components is refused with its line.
    try {
        ReadComponentText(theirText, nullptr);
        ADD_FAILURE() << "an inherited form was read";
    } catch (const EParserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Inherited objects are not supported on line 1"));
    }

    // The other converter reads our text to the same bytes.
    QTemporaryDir dir;
    QString failure;
    const QString streamcheck = buildStreamCheck(dir, failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    if (streamcheck.isEmpty())
        GTEST_SKIP() << "fpc not installed; the committed conversion was checked";
    QFile f(dir.filePath(QStringLiteral("ours.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ourText.toUtf8());
    f.close();
    const test::ProgramRun convert = test::runWithTimeLimit(
        streamcheck, {QStringLiteral("convert"), f.fileName(), dir.filePath(QStringLiteral("back"))}, 60000);
    ASSERT_TRUE(convert.succeeded()) << convert.err.toStdString();
    QFile back(dir.filePath(QStringLiteral("back.bin")));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), theirs);
}
