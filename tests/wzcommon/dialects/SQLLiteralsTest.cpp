#include "tests/support/SqlLiteralEvaluator.h"
#include "wzcommon/dialects/wzSQLLiterals.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// The quoted strings of a literal expression in order, with '' read as one
// quote; CHR(n) and ASCII_CHAR(n) stand for their character.
QStringList quotedStrings(const QString &expression)
{
    QStringList strings;
    static const QRegularExpression chr(QStringLiteral("(?:ASCII_CHAR|CHR)\\((\\d+)\\)"));
    for (qsizetype at = 0; at < expression.size();) {
        if (expression.at(at) == QLatin1Char('\'')) {
            QString text;
            ++at;
            while (at < expression.size()) {
                if (expression.at(at) == QLatin1Char('\'')) {
                    if (at + 1 < expression.size() && expression.at(at + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        at += 2;
                        continue;
                    }
                    break;
                }
                text += expression.at(at++);
            }
            ++at;
            strings << text;
            continue;
        }
        const QChar c = expression.at(at);
        const QRegularExpressionMatch m = c == QLatin1Char('A') || c == QLatin1Char('C')
                                              ? chr.match(expression, at, QRegularExpression::NormalMatch,
                                                          QRegularExpression::AnchorAtOffsetMatchOption)
                                              : QRegularExpressionMatch();
        if (m.hasMatch()) {
            strings << QString(QChar(m.captured(1).toInt()));
            at += m.capturedLength();
            continue;
        }
        ++at;
    }
    return strings;
}

QString evaluated(const QString &expression)
{
    return test::SqlLiteralEvaluator(expression).all();
}

QString repeatedTo(const QString &unit, qsizetype length)
{
    QString text;
    while (text.size() < length)
        text += unit;
    return text.left(length);
}

// Long texts of every width, with quotes, line ends and characters outside
// the BMP where a piece may end: each dialect's literal joins to the text
// again, and no literal passes the dialect's limit (Firebird: 16,383
// characters, a joined text of at most 32,765 bytes unless it is a blob;
// Oracle: 4,000 bytes, each piece on a line shorter than its script tool's
// 2,499 characters).
TEST(SQLLiterals, LongTextsGoInPiecesWithinTheDialectsLimits)
{
    const struct {
        const char *name;
        QString value;
    } texts[] = {
        {"ascii memo", repeatedTo(QStringLiteral("it's a line\r\n"), 40000)},
        {"cyrillic memo", repeatedTo(QStringLiteral("Жизнь и 'слово' "), 40000)},
        {"accented memo", repeatedTo(QStringLiteral("éàüç "), 40000)},
        {"pairs on every boundary", repeatedTo(QStringLiteral("a\U0001F600"), 10000)},
        {"cyrillic string", repeatedTo(QStringLiteral("Ж"), 10000)},
        {"8000 bytes", QString(8000, QLatin1Char('x'))},
        {"8001 bytes", QString(8001, QLatin1Char('x'))},
        {"4001 bytes", QString(4001, QLatin1Char('x'))},
        {"32765 bytes", QString(16382, QChar(0x416)) + QLatin1Char('x')},
        {"32766 bytes", QString(16383, QChar(0x416))},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.name);
        const qsizetype bytes = SQLUtf8Length(t.value);
        ASSERT_EQ(bytes, t.value.toUtf8().size());
        {
            TSQLLiteralTarget target;
            target.Drv = ddFB;
            const QString literal = SQLTextLiteral(t.value, target);
            EXPECT_TRUE(evaluated(literal) == t.value) << literal.left(200).toStdString();
            const QStringList strings = quotedStrings(literal);
            for (const QString &s : strings) {
                EXPECT_LE(s.toUtf8().size(), 8000);
                EXPECT_LE(s.size(), 16383);
            }
            EXPECT_EQ(literal.contains(QLatin1String("AS BLOB SUB_TYPE TEXT")), bytes > 32765) << bytes;
            EXPECT_EQ(literal.contains(QLatin1String(" || ")), bytes > 8000 || t.value.contains(QLatin1Char('\n')));
            EXPECT_FALSE(literal.contains(QLatin1Char('\n')));
        }
        {
            TSQLLiteralTarget target;
            target.Drv = ddORA;
            const QString literal = SQLTextLiteral(t.value, target);
            EXPECT_TRUE(evaluated(literal) == t.value) << literal.left(200).toStdString();
            const QStringList lines = literal.split(QStringLiteral("\r\n"));
            EXPECT_EQ(literal.contains(QLatin1String("TO_CLOB(")), bytes > 4000);
            for (const QString &line : lines) {
                if (bytes > 4000) {
                    EXPECT_TRUE(line.startsWith(QLatin1String("TO_CLOB('"))) << line.left(40).toStdString();
                    EXPECT_LE(line.size(), 2499);
                }
                for (const QString &s : quotedStrings(line))
                    EXPECT_LE(s.toUtf8().size(), 4000);
            }
        }
    }
}

// Firebird is slow to take a long chain of ASCII_CHAR pieces: a text of
// many line ends and NULs goes as one literal in which each stands as a
// control character the text does not hold, put back by REPLACE. A text
// holding all of those keeps the chain. Either way no line end or NUL
// stands in the script, and the expression gives the text again.
TEST(SQLLiterals, FirebirdLineEndsComeBackByReplace)
{
    QString controls;
    for (char16_t c = 1; c < 0x20; ++c)
        if (c != u'\t' && c != u'\n' && c != u'\r')
            controls += QChar(c);
    const struct {
        const char *name;
        QString value;
        bool replaced;
    } cases[] = {
        {"a few line ends", QStringLiteral("a\r\nb\r\nc"), false},
        {"many line ends, a NUL and a control character",
         repeatedTo(QStringLiteral("it's\r\n"), 600) + QChar(0) + QChar(1), true},
        {"every control character", repeatedTo(QStringLiteral("x\r\n"), 300) + controls, false},
        {"a long memo of lines", repeatedTo(QStringLiteral("Жé line\n"), 40000), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSQLLiteralTarget target;
        target.Drv = ddFB;
        const QString literal = SQLTextLiteral(c.value, target);
        EXPECT_EQ(literal.contains(QLatin1String("REPLACE(")), c.replaced) << literal.left(200).toStdString();
        EXPECT_TRUE(evaluated(literal) == c.value) << literal.left(200).toStdString();
        EXPECT_FALSE(literal.contains(QLatin1Char('\r')) || literal.contains(QLatin1Char('\n'))
                     || literal.contains(QChar(0)));
    }
}

// A Firebird text blob of many pieces joins them pairwise, so the server
// copies the text a few times instead of once per piece.
TEST(SQLLiterals, FirebirdBlobPiecesJoinPairwise)
{
    TSQLLiteralTarget target;
    target.Drv = ddFB;
    const QString literal = SQLTextLiteral(QString(64000, QLatin1Char('m')), target);
    EXPECT_EQ(literal.count(QLatin1String("CAST('")), 8);
    EXPECT_TRUE(literal.startsWith(QLatin1String("(((CAST('mmm"))) << literal.left(20).toStdString();
    EXPECT_EQ(literal.count(QLatin1Char('(')), literal.count(QLatin1Char(')')));
    // InterBase has no text blobs to join.
    target.Drv = ddIB;
    EXPECT_FALSE(SQLTextLiteral(QString(64000, QLatin1Char('m')), target).contains(QLatin1String("BLOB")));
}

} // namespace
