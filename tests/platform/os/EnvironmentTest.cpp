/*
 * Checks that the process environment reads the same through the whole block, a lookup by name and
 * Qt's own calls, and that percent references are expanded in a single pass. Each
 * ScopedEnvironmentVariable sets a variable, or unsets it for std::nullopt, and brings back the
 * earlier state when its scope ends. The nested scopes in the first test rely on that order of
 * unwinding.
 */
#include "platform/os/Environment.h"

#include <gtest/gtest.h>

using namespace tabulix;

TEST(EnvironmentTest, BlockAndVariableFollowTheProcessEnvironment)
{
    {
        // The value has an equals sign of its own, so a lookup that split the entry at its last
        // one would give "two".
        ScopedEnvironmentVariable set(QStringLiteral("TABX_ENV_A"), QStringLiteral("one=two"));
        EXPECT_TRUE(environmentBlock().contains(QStringLiteral("TABX_ENV_A=one=two")));
        EXPECT_EQ(environmentVariable(QStringLiteral("TABX_ENV_A")), QStringLiteral("one=two"));
        {
            ScopedEnvironmentVariable unset(QStringLiteral("TABX_ENV_A"), std::nullopt);
            EXPECT_FALSE(qEnvironmentVariableIsSet("TABX_ENV_A"));
        }
        EXPECT_EQ(qgetenv("TABX_ENV_A"), QByteArray("one=two"));
    }
    EXPECT_FALSE(qEnvironmentVariableIsSet("TABX_ENV_A"));
    for (const QString &entry : environmentBlock())
        EXPECT_FALSE(entry.startsWith(QStringLiteral("TABX_ENV_A=")));
    EXPECT_EQ(environmentVariable(QStringLiteral("TABX_ENV_A")), QString());
}

TEST(EnvironmentTest, PercentReferences)
{
    ScopedEnvironmentVariable one(QStringLiteral("TABX_ONE"), QStringLiteral("alpha"));
    ScopedEnvironmentVariable pct(QStringLiteral("TABX_PCT"), QStringLiteral("%TABX_ONE%"));
    // Keeps this name unknown even if the tests are started with it set.
    ScopedEnvironmentVariable none(QStringLiteral("TABX_NONE"), std::nullopt);
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"x%TABX_ONE%y", "xalphay"},
        {"%tabx_one%", "alpha"},                   // names ignore case
        {"%TABX_ONE%%TABX_ONE%", "alphaalpha"},
        {"%TABX_NONE%", "%TABX_NONE%"},             // unknown stays
        {"%TABX_NONE%TABX_ONE%", "%TABX_NONEalpha"}, // its closing % opens the next one
        {"100%", "100%"},
        {"%%", "%%"},
        {"%TABX_PCT%", "%TABX_ONE%"},               // values are not expanded again
    };
    for (const auto &c : cases)
        EXPECT_EQ(expandPercentReferences(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}
