#include "platform/rtl/StringList.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

QStringList items(const TStrings &s)
{
    return s.ToStringList();
}

} // namespace

TEST(StringList, TextSplitsAtEveryLineBreakKindAndEndsEachLine)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("a"), {"a"}},
        {QStringLiteral("a\r\n"), {"a"}},
        {QStringLiteral("a\r\nb\rc\nd"), {"a", "b", "c", "d"}},
        {QStringLiteral("a\n\r\nb"), {"a", "", "b"}},
        {QStringLiteral("a\r\rb\n"), {"a", "", "b"}},
        {QStringLiteral("\r\n"), {""}},
        {QStringLiteral("\n\n"), {"", ""}},
    };
    for (const Case &c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(items(list), c.lines) << c.text.toStdString();
    }
    TStringList list;
    list.FromStringList({"x", "", "y"});
    EXPECT_EQ(list.Text(), QStringLiteral("x\r\n\r\ny\r\n"));
    list.SetLineBreak(QStringLiteral("|"));
    EXPECT_EQ(list.Text(), QStringLiteral("x||y|"));
    list.SetText(QStringLiteral("p|q\nr|"));
    EXPECT_EQ(items(list), (QStringList{"p", "q\nr"}));
}

TEST(StringList, IndexOutsideTheListRaisesListError)
{
    TStringList list;
    list.Add(QStringLiteral("a"));
    for (const qsizetype i : {qsizetype(-1), qsizetype(1), qsizetype(7)}) {
        try {
            (void)list.Strings(i);
            FAIL() << i;
        } catch (const EListError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (%1)").arg(i));
        }
    }
    EXPECT_THROW(list.Delete(1), EStringListError);
    EXPECT_THROW(list.Insert(2, QStringLiteral("x")), EListError);
    list.Insert(1, QStringLiteral("z"));
    EXPECT_EQ(items(list), (QStringList{"a", "z"}));
}
