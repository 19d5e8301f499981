// Every text an expression builds is held to one cap: a function result,
// texts joined by "+", a file read, an external value, the whole text of
// embedded expressions; and one evaluation cannot build unbounded texts in
// all by keeping many long ones side by side.

#include "CalculatorFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace tabulix {
namespace {

constexpr qint64 Cap = MaxBuiltTextLength;

QString tooLong(const char *builder, qint64 length)
{
    return QStringLiteral("CalcErr-00024: Function '%1' cannot build a text of %2 characters: at most 16777216 "
                          "are allowed.")
        .arg(QLatin1String(builder))
        .arg(length);
}

QString n(qint64 value)
{
    return QString::number(value);
}

class TextCap : public test::CalculatorFixture {
protected:
    void SetUp() override
    {
        CalculatorFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // An external function whose text is as long as it is asked for,
        // as a report variable or a data field would hand one over.
        calc.SetExternalFunctions(calc.ExternalFunctions() + QStringLiteral("outside,"));
        auto counts = calc.OnGetFunctionParamCount();
        calc.SetOnGetFunctionParamCount([counts](TWzCalculator *sender, const QString &name, qint32 &count,
                                                 TFunctionParamDefs &defs) {
            if (name.compare(QLatin1String("outside"), Qt::CaseInsensitive) == 0)
                count = 1;
            else
                counts(sender, name, count, defs);
        });
        auto values = calc.OnGetFunctionValue();
        calc.SetOnGetFunctionValue([values](TWzCalculator *sender, const QString &name, const TFunctionParams &params,
                                            TFunctionValue &value, bool &cancel, QString &err) {
            if (name.compare(QLatin1String("outside"), Qt::CaseInsensitive) != 0)
                return values(sender, name, params, value, cancel, err);
            value.AValue = QString(params[0].ParamValue.toLongLong(), u'v');
            value.AType = fptString;
        });
    }

    QString file(const QString &name, const QByteArray &head, qint64 count, const QByteArray &unit)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        f.write(unit.repeated(count));
        return QStringLiteral("'") + path + QStringLiteral("'");
    }

    QTemporaryDir dir;
};

// Each builder asked for one character less than the cap, the cap itself,
// and one character more.
TEST_F(TextCap, EveryBuilderStopsAtTheCap)
{
    const QString ansiBelow = file(QStringLiteral("below.txt"), {}, Cap - 1, "a");
    const QString ansiAt = file(QStringLiteral("at.txt"), {}, Cap, "a");
    const QString ansiAbove = file(QStringLiteral("above.txt"), {}, Cap + 1, "a");
    // Two bytes a character: within three times the cap in bytes, so the
    // characters are counted before anything is decoded.
    const QString utf8Above = file(QStringLiteral("utf8.txt"), "\xEF\xBB\xBF", Cap + 1, "\xC3\xA9");
    const QString utf8Below = file(QStringLiteral("utf8b.txt"), "\xEF\xBB\xBF", Cap - 1, "\xC3\xA9");
    const QString utf16Above = file(QStringLiteral("utf16.txt"), "\xFF\xFE", Cap + 1, QByteArray("x\0", 2));

    // Builds a text of `length` characters with the builder under test.
    using Make = std::function<QString(qint64 length)>;
    const struct {
        const char *builder;
        Make make;
    } builders[] = {
        {"lpad", [](qint64 l) { return QStringLiteral("lpad('x', %1, '-')").arg(l); }},
        {"rpad", [](qint64 l) { return QStringLiteral("rpad('x', %1, '-')").arg(l); }},
        {"concat", [](qint64 l) { return QStringLiteral("concat(lpad('', %1, 'a'), 'bc')").arg(l - 2); }},
        {"+", [](qint64 l) { return QStringLiteral("lpad('', %1, 'a') + 'b'").arg(l - 1); }},
        {"string_replace",
         [](qint64 l) { return QStringLiteral("string_replace(lpad('b', %1, 'a'), 'b', 'bb')").arg(l - 1); }},
        {"outside", [](qint64 l) { return QStringLiteral("outside(%1)").arg(l); }},
        // Upper case of "ß" is "SS": a result that grows after it is built.
        {"upper",
         [](qint64 l) { return QStringLiteral("upper(lpad('%1', %2, 'a'))").arg(QString(u'ß')).arg(l - 1); }},
    };
    for (const auto &b : builders) {
        for (qint64 length : {Cap - 1, Cap}) {
            const auto r = eval(QStringLiteral("length(") + b.make(length) + u')');
            EXPECT_EQ(r.text, n(length)) << b.builder;
        }
        EXPECT_EQ(eval(b.make(Cap + 1)).text, tooLong(b.builder, Cap + 1)) << b.builder;
    }

    const QString unread =
        tooLong("extract_file_text", Cap + 1).replace(n(Cap + 1), QStringLiteral("more than 16777216"));
    const struct {
        QString file;
        QString expected;
    } files[] = {
        {ansiBelow, n(Cap - 1)},
        {ansiAt, n(Cap)},
        {utf8Below, n(Cap - 1)},
        // More bytes than any encoding needs for the cap: refused unread.
        {ansiAbove, unread},
        {utf16Above, unread},
        {utf8Above, tooLong("extract_file_text", Cap + 1)},
    };
    for (const auto &f : files)
        EXPECT_EQ(eval(QStringLiteral("length(extract_file_text(%1))").arg(f.file)).text, f.expected) << f.file.toStdString();
}

TEST_F(TextCap, EmbeddedExpressionsMakeOneTextWithinTheCap)
{
    const QString half = QStringLiteral("<<<lpad('', %1, 'a')>>>").arg(Cap / 2);
    auto r = eval(half + half, true);
    EXPECT_EQ(r.text.size(), Cap);
    r = eval(QStringLiteral("x") + half + half, true);
    EXPECT_EQ(r.text, tooLong("parse", Cap + 1));
}

// Texts within the cap each, but too many of them kept at once: the
// comparisons leave every padded text on the stack until the last one is made.
TEST_F(TextCap, OneEvaluationBuildsAtMostFourTimesTheCapInAll)
{
    const QString big = QStringLiteral("lpad('', %1, 'a')").arg(Cap);
    EXPECT_EQ(eval(QStringLiteral("(%1 = %1) and ((%1 = %1) and (1 = 1))").arg(big)).text, "True");
    EXPECT_EQ(eval(QStringLiteral("(%1 = %1) and ((%1 = %1) and (%1 = %1))").arg(big)).text,
              "CalcErr-00025: The expression builds more than 67108864 characters of text in all.");
    // Each evaluation starts afresh.
    EXPECT_EQ(eval(QStringLiteral("length(%1)").arg(big)).text, n(Cap));
}

// Each call doubles the text: the 25th would make 2^25 characters and is
// refused before it is built, so the 34-deep nest ends there.
TEST_F(TextCap, NestedDoublingIsRefusedBeforeItIsBuilt)
{
    QString expr = QStringLiteral("'a'");
    for (int level = 0; level < 34; ++level)
        expr = QStringLiteral("string_replace(%1, 'a', 'aa')").arg(expr);
    EXPECT_EQ(eval(expr).text, tooLong("string_replace", qint64(1) << 25));

    QString within = QStringLiteral("'a'");
    for (int level = 0; level < 24; ++level)
        within = QStringLiteral("string_replace(%1, 'a', 'aa')").arg(within);
    EXPECT_EQ(eval(QStringLiteral("length(") + within + u')').text, n(Cap));
}

TEST(ValueLiteral, AValueIsOneLiteralOfTheTypeItReadsAs)
{
    ScopedFormatSettings guard(test::calcSettings(true)); // "," is the user's decimal separator
    const struct {
        const char *value;
        const char *literal;
    } cases[] = {
        {"42", "42"},
        {" 4,5 ", "4.5"},
        {"4.5", "4.5"},
        {"-5", "(-5)"},
        {"+1e3", "1e3"},
        {"true", "true"},
        {"FALSE", "FALSE"},
        {"", ""},
        {"1.234,5", "'1.234,5'"},
        {"$FF", "'$FF'"},
        {"abc", "'abc'"},
        {"O'Brien", "'O''Brien'"},
        {"a' + extract_file_text('x') + '", "'a'' + extract_file_text(''x'') + '''"},
        {"two\r\nlines", "'two'#13''#10'lines'"},
        {"<<<1>>>", "'<'#60'<1>'#62'>'"},
        {"} x {", "'} x {'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValueLiteral(QString::fromUtf8(c.value)), QString::fromUtf8(c.literal)) << c.value;
}

// The literal of any text evaluates back to exactly that text.
TEST_F(TextCap, TextLiteralsEvaluateToTheirText)
{
    const QString texts[] = {
        QStringLiteral("a' + extract_file_text('x') + '"),
        QStringLiteral("''''"),
        QString::fromUtf8("line\nbreak\r\0nul", 15),
        QStringLiteral("<<<1+1>>> >>> <<"),
        QStringLiteral("{ comment } // and more"),
        QStringLiteral("é ü ß €"),
    };
    for (const QString &text : texts) {
        const auto r = eval(TextLiteral(text));
        EXPECT_EQ(r.text, text);
        EXPECT_EQ(r.kind, vkString) << text.toStdString();
    }
}

} // namespace
} // namespace tabulix
