/*
 * Checks that exception texts keep their parts: UTF-8 through what(), the line number of a parser
 * error, and the type of a list error.
 */
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

using namespace tabulix;

TEST(Exceptions, MessagesReachWhatAsUtf8)
{
    const Exception e(QStringLiteral("Grüße"));
    EXPECT_STREQ(e.what(), "Grüße");
}

TEST(Exceptions, ParserErrorNamesTheLine)
{
    const EParserError e(QStringLiteral("Identifier expected"), 7);
    EXPECT_EQ(e.message(), QStringLiteral("Identifier expected on line 7"));
    EXPECT_EQ(e.line(), 7);
    EXPECT_EQ(e.rawMessage(), QStringLiteral("Identifier expected"));
}

TEST(Exceptions, ListIndexErrorAndFamily)
{
    try {
        // Caught by reference to the base, so the object keeps its own type for the cast below.
        throw EListError::indexOutOfBounds(5);
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (5)"));
        EXPECT_NE(dynamic_cast<const EListError *>(&e), nullptr);
    }
}
