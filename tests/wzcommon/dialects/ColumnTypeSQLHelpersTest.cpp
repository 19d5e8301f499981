/*
 * Checks the helpers that turn column details into SQL text: quoting a default, telling whether a
 * type name takes a size, and joining column names into a list. The first two tests walk a table
 * of inputs, each row naming its dialect and the expected answer. The list tests build a
 * TwzColDefs through addName and compare the whole joined string, separators included. No server
 * is needed, and each test builds its own data, so they can run in any order.
 */
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// The field type and the SQL type name are separate inputs because they can disagree: ftInteger
// with "char(1)" is expected to be quoted on ddFB, while ftInteger with "ENUM" stays bare on
// ddPGSQL.
struct DefaultCase {
    const char *value;
    TFieldType type;
    const char *sqlType;
    TDBDrv drv;
    const char *expected;
};

TEST(QuoteDefaultValue, QuotesTextualDefaultsOnly)
{
    // With ftUnknown and no SQL type the text itself decides: now gets quotes, 12.5 does not. An
    // empty default stays empty instead of becoming a pair of quotes, and a well-formed literal
    // passes through without being quoted twice.
    const DefaultCase cases[] = {
        {"O'Brien", ftString, "VARCHAR", ddPGSQL, "'O''Brien'"},
        {"12", ftInteger, "INTEGER", ddPGSQL, "12"},
        {"now", ftUnknown, "", ddPGSQL, "'now'"},
        {"12.5", ftUnknown, "", ddPGSQL, "12.5"},
        {"", ftString, "VARCHAR", ddORA, ""},
        {"'abc'", ftString, "VARCHAR", ddORA, "'abc'"},
        {"'It''s'", ftString, "VARCHAR", ddORA, "'It''s'"},
        // Enclosed but not a well-formed literal: quoted as a whole, so it
        // cannot end the literal early.
        {"'a'b'", ftString, "VARCHAR", ddORA, "'''a''b'''"},
        {"x", ftInteger, "char(1)", ddFB, "'x'"},
        {"A", ftUnknown, "enum('A','B')", ddMYSQL, "'A'"},
        {"A", ftInteger, "ENUM", ddPGSQL, "A"},
        {"12", ftMemo, "", ddMSSQL, "'12'"},
        {"current_date", ftDate, "DATE", ddPGSQL, "current_date"},
        // MySQL reads a backslash in a literal as an escape: a default
        // ending in one would swallow the closing quote.
        {"C:\\dir\\", ftString, "VARCHAR", ddMYSQL, "'C:\\\\dir\\\\'"},
        {"a\\'b", ftString, "VARCHAR", ddMariaDB, "'a\\\\''b'"},
        {"C:\\dir\\", ftString, "VARCHAR", ddPGSQL, "'C:\\dir\\'"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QuoteDefaultValue(QString::fromUtf8(c.value), c.type, QString::fromUtf8(c.sqlType), c.drv),
                  QString::fromUtf8(c.expected))
            << c.value << " / " << c.sqlType;
    }
}

TEST(SQLTypeTakesSize, FollowsTheDialect)
{
    // The dialect matters as much as the name: "text" takes a size on ddMYSQL and ddRedshift but
    // not on ddPGSQL, and "tinyint" does on ddMYSQL only.
    const struct {
        TDBDrv drv;
        const char *type;
        bool expected;
    } cases[] = {
        {ddPGSQL, "VARCHAR", true},     {ddPGSQL, "text", false},     {ddMYSQL, "text", true},
        {ddMYSQL, "mediumblob", false}, {ddMYSQL, "blob", true},      {ddMYSQL, "tinyint", true},
        {ddPGSQL, "tinyint", false},    {ddPGSQL, "boolean", false},  {ddPGSQL, "bigserial", false},
        {ddPGSQL, "UUID", false},       {ddMYSQL, "longtext", false}, {ddORA, "NUMBER", true},
        {ddFB, "integer", false},       {ddORA, "xmltype", false},    {ddRedshift, "text", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SQLTypeTakesSize(c.drv, QString::fromUtf8(c.type)), c.expected) << c.type << " " << int(c.drv);
}

// A non-empty computed expression is what makes the column a computed one; the other properties
// stay the same for all columns.
void addName(TwzColDefs &defs, const QString &name, const QString &computed = QString())
{
    defs.AddItem(name, ftString, false, 10, -1, QString(), QString(), computed, QString(), QString(), QString(),
                 QString(), false, false, QString(), QString());
}

TEST(ColDefsCommaSeparated, LeavesOutComputedColumnsAndQuotesNames)
{
    TwzColDefs defs;
    defs.SetDBDrv(ddMSSQL);
    addName(defs, QStringLiteral("id"));
    addName(defs, QStringLiteral("first name"));
    addName(defs, QStringLiteral("total"), QStringLiteral("price * qty"));
    // The space forces brackets around the second name on ddMSSQL, while id stays bare. A line
    // size of 0 means no line breaks.
    EXPECT_EQ(GetCommaSeparated(defs, false, 0), QStringLiteral("id, [first name]"));
    EXPECT_EQ(GetCommaSeparated(defs, true, 0), QStringLiteral("id, [first name], total"));
    EXPECT_EQ(GetCommaSeparated(TwzColDefs(), true, 10), QString());
}

TEST(ColDefsCommaSeparated, BreaksLinesOnceTheyReachLineSize)
{
    TwzColDefs defs;
    defs.SetDBDrv(ddPGSQL);
    for (const char *n : {"aaa", "bbb", "ccc", "ddd", "eee"})
        addName(defs, QString::fromLatin1(n));
    // "aaa, bbb, " is exactly 10 characters, so the break follows it and the count starts again.
    // The separator's space stays before the line break.
    EXPECT_EQ(GetCommaSeparated(defs, true, 10), QStringLiteral("aaa, bbb, \r\nccc, ddd, \r\neee"));
    EXPECT_EQ(GetCommaSeparated(defs, true, 0), QStringLiteral("aaa, bbb, ccc, ddd, eee"));
}

} // namespace
