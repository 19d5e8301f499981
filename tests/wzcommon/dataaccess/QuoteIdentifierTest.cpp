/*
 * Pins how identifiers are quoted for different databases, and how a new query is made from an
 * existing dataset. A table of cases feeds a name, qualifier, file extension, driver and engine to
 * the quoting function; the list version is then checked on comma-separated text. The last test
 * uses a SQLite file in a temporary folder to show that the new query shares the connection but
 * starts closed and without SQL.
 */
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"

#include "platform/data/DbError.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

TEST(QuoteIdentifierIfNeeded, QuotesWhatTheDialectNeeds)
{
    // Letter case decides for some dialects: NAME stays bare on Oracle but is quoted on
    // PostgreSQL, where name stays bare. The qualifier reaches the result only in the Paradox and
    // .dbf rows under grwBDE; the .txt and grwADO rows drop it. In "[x] or [y]" the outer brackets
    // look like quoting, but the single ] after x breaks that reading, so the whole text is
    // wrapped and each ] doubled.
    const struct {
        const char *name;
        const char *qualifier;
        const char *ext;
        TDBDrv drv;
        TDbEngine engine;
        const char *expected;
    } cases[] = {
        {"Name", "", "", ddORA, grwFireDAC, "\"Name\""},
        {"NAME", "", "", ddORA, grwFireDAC, "NAME"},
        {"NAME", "", "", ddPGSQL, grwFireDAC, "\"NAME\""},
        {"name", "", "", ddPGSQL, grwFireDAC, "name"},
        {"Currency", "", "", ddACCESS, grwADO, "[Currency]"},
        {"order", "", "", ddMYSQL, grwFireDAC, "`order`"},
        {"first name", "customer", "", ddPDOX, grwBDE, "customer.\"first name\""},
        {"[Total]", "", "", ddMSSQL, grwADO, "[Total]"},
        {"123", "", "", ddSQLite, grwFireDAC, "\"123\""},
        {"1.5", "", "", ddSQLite, grwFireDAC, "\"1.5\""},
        {"", "", "", ddPGSQL, grwFireDAC, ""},
        {"select", "", "", ddFB, grwIB, "\"select\""},
        {"SELECT", "", "", ddFB, grwIB, "\"SELECT\""},
        {"my_col", "", "", ddSQLite, grwFireDAC, "my_col"},
        // Letters outside ASCII always need quotes.
        {"\xD0\x98\xD0\xBC\xD1\x8F", "", "", ddSQLite, grwFireDAC, "\"\xD0\x98\xD0\xBC\xD1\x8F\""},
        {"caf\xC3\xA9", "", "", ddPGSQL, grwFireDAC, "\"caf\xC3\xA9\""},
        // Quote characters inside are doubled; a well-formed quoted name
        // stays, a malformed one is quoted as a whole.
        {"a\"b", "", "", ddPGSQL, grwFireDAC, "\"a\"\"b\""},
        {"\"a\"\"b\"", "", "", ddPGSQL, grwFireDAC, "\"a\"\"b\""},
        {"\"a\"b\"", "", "", ddPGSQL, grwFireDAC, "\"\"\"a\"\"b\"\"\""},
        {"a]b", "", "", ddMSSQL, grwFireDAC, "[a]]b]"},
        {"[x] or [y]", "", "", ddMSSQL, grwFireDAC, "[[x]] or [y]]]"},
        {"a`b", "", "", ddMYSQL, grwFireDAC, "`a``b`"},
        // Local SQL of the file tables qualifies a quoted name.
        {"\"first name\"", "cust", ".dbf", ddBdeStd, grwBDE, "cust.\"first name\""},
        {"\"first name\"", "cust", ".txt", ddBdeStd, grwBDE, "\"first name\""},
        {"first name", "t", "", ddDBASE, grwADO, "[first name]"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QuoteIdentifierIfNeeded(QString::fromUtf8(c.name), QString::fromUtf8(c.qualifier),
                                          QString::fromUtf8(c.ext), c.drv, c.engine),
                  QString::fromUtf8(c.expected))
            << c.name << " drv " << int(c.drv);
    }
}

TEST(QuoteIdentifierList, QuotesEachItemOfACommaList)
{
    // The lower-case id stays bare, Name gains quotes, and the quoted item is not quoted twice.
    // Items come back joined by a comma and a blank, although the input had no blanks after its
    // commas.
    EXPECT_EQ(QuoteIdentifierList(QStringLiteral("id,Name,\"first name\""), ddPGSQL, grwFireDAC),
              QStringLiteral("id, \"Name\", \"first name\""));
    // Without a comma the text is one name, blanks and all.
    EXPECT_EQ(QuoteIdentifierList(QStringLiteral("first name"), ddMYSQL, grwFireDAC), QStringLiteral("`first name`"));
}

TEST(CreateQueryLikeDataset, GivesAnUnopenedQueryOnTheSameConnection)
{
    // Locals are destroyed in reverse order, so the folder outlives the connection that has its
    // database there.
    QTemporaryDir dir;
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = dir.filePath(QStringLiteral("q.db"));
    conn.Open();
    TSQLQuery source;
    source.SetConnection(&conn);
    // The source needs some SQL of its own, or the isEmpty check below would prove nothing.
    source.SetSQL(QStringLiteral("SELECT 1"));
    auto query = CreateQueryLikeDataset(&source);
    ASSERT_TRUE(query);
    EXPECT_EQ(query->Connection(), &conn);
    EXPECT_FALSE(query->Active());
    EXPECT_TRUE(query->SQL().isEmpty());

    TSQLQuery unbound;
    EXPECT_THROW(CreateQueryLikeDataset(&unbound), EDatabaseError);
}

} // namespace
