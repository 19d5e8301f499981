/*
 * Pins down what the dialect functions answer for each driver kind. The expected answers stand in
 * capsTable, one row per kind, and actualFlags asks the real functions in the same order as the
 * digits of a row. One test checks that the table is complete and in enumeration order, and the
 * next compares it with the functions. Two further tests cover what a single row cannot show:
 * answers that change with the server version, and NOT NULL support that changes with the engine.
 */
#include "wzcommon/foundation/wzDialectCaps.h"

#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// One row per driver kind, in enumeration order. The flags, read left to
// right (blanks only group them):
//   file format, database, SQL database, read-only, needs login |
//   schemas, WITH queries, table comments, column comments, column charset |
//   collation, computed, stored computed, identity (all at version 0) |
//   NOT NULL through ADO, NOT NULL through BDE, primary key, indexes |
//   MERGE, TRUNCATE, needs COMMIT
// then: identifier case, quote style over ADO, quote style otherwise,
// longest table name, longest field name without options, with DBFLevel=7.
struct CapsRow {
    TDBDrv drv;
    // 21 digits once the blanks are dropped. Their order is shared with flagNames and actualFlags,
    // so a new flag has to go into all three at the same place.
    const char *flags;
    int identifierCase;
    // Expected from DrvIdentifierQuoteStyle with false as its second argument; quoteNotAdo is the
    // answer for true.
    int quoteAdo;
    int quoteNotAdo;
    int maxTable;
    int maxField;
    // Differs from maxField in two rows, ddDBASE and ddDBASESimple, where the limit rises from 10
    // to 30.
    int maxFieldLevel7;
};

// To read a row, take ddPGSQL: 01101 says no file format, a database, an SQL database, not
// read-only, login needed. 11110 gives schemas, WITH queries and both kinds of comments but no
// column charset. 1111 and 1111 switch on the next eight, and 011 means no MERGE, but TRUNCATE and
// COMMIT. A row's position matters as well as its content, because the order test compares its
// index with the enumeration value.
const CapsRow capsTable[] = {
    {ddBdeStd,      "00000 00000 0000 1111 000", 1, 1, 1, 128, 31, 31},
    {ddUnknown,     "00010 00000 0000 1111 000", 1, 1, 1, 128, 31, 31},
    {ddDBASE,       "10000 00000 0000 0101 000", 1, 4, 1, 31, 10, 30},
    {ddPDOX,        "10000 00000 0000 0111 000", 2, 4, 1, 25, 25, 25},
    {ddASCII,       "10010 00000 0000 0000 000", 1, 1, 1, 128, 31, 31},
    {ddTXT,         "10010 00000 0000 0000 000", 2, 4, 1, 128, 64, 64},
    {ddHTML,        "10010 00000 0000 0000 000", 2, 4, 4, 128, 31, 31},
    {ddSQL,         "10010 00000 0000 1111 000", 2, 1, 1, 128, 31, 31},
    {ddACCESS,      "01000 00000 0000 1111 001", 2, 4, 4, 64, 64, 64},
    {ddIB,          "01101 00001 1100 1111 011", 1, 1, 1, 67, 31, 31},
    {ddFB,          "01101 00001 1101 1111 001", 1, 1, 1, 63, 31, 31},
    {ddPGSQL,       "01101 11110 1111 1111 011", 0, 1, 1, 63, 63, 63},
    {ddRedshift,    "01101 11110 0000 1111 011", 0, 1, 1, 128, 63, 63},
    {ddIngres,      "01101 00000 0000 1111 001", 1, 1, 1, 256, 31, 31},
    {ddSQLBase,     "01101 00000 0000 1111 001", 1, 1, 1, 18, 31, 31},
    {ddPervasive,   "01101 00000 0000 1111 001", 1, 1, 1, 128, 31, 31},
    {ddORA,         "01101 11110 1111 1111 111", 1, 1, 1, 128, 30, 30},
    {ddMSSQL,       "01101 11110 1111 1111 111", 0, 4, 4, 128, 128, 128},
    {ddMSSQLCE,     "01101 00000 0000 1111 001", 0, 1, 1, 128, 31, 31},
    {ddMYSQL,       "01101 11111 1111 1111 011", 0, 3, 3, 64, 64, 64},
    {ddMariaDB,     "01101 00000 0000 1111 001", 1, 1, 1, 128, 31, 31},
    {ddSYBASE,      "01101 00000 0000 1111 011", 0, 1, 1, 255, 31, 31},
    {ddINFORMIX,    "01101 00000 0000 1111 011", 1, 1, 1, 18, 31, 31},
    {ddDB2,         "01101 11000 0001 1111 111", 1, 1, 1, 30, 30, 30},
    {ddSQLite,      "01100 00000 0000 1111 001", 2, 1, 1, 255, 31, 31},
    {ddDBISAM,      "01101 00000 0000 1111 001", 1, 1, 1, 128, 31, 31},
    {ddAbsDB,       "01101 00000 0000 1111 001", 1, 1, 1, 128, 31, 31},
    {ddTeradata,    "01101 00000 0000 1111 101", 1, 1, 1, 30, 31, 31},
    {ddSQLAnywhere, "01101 01000 0000 1111 011", 1, 1, 1, 255, 31, 31},
    {ddAdvantageDB, "01101 00000 0000 1111 001", 2, 1, 1, 32, 31, 31},
    {ddLotus,       "10010 00000 0000 0000 001", 2, 1, 1, 128, 31, 31},
    {ddExcelXlsx,   "10010 00000 0000 0000 000", 2, 4, 1, 128, 31, 31},
    {ddExcelXML,    "10010 00000 0000 0000 000", 2, 1, 1, 128, 31, 31},
    {ddExcel,       "10010 00000 0000 0000 000", 2, 4, 1, 128, 64, 64},
    {ddExcelOLE,    "10010 00000 0000 0000 000", 2, 1, 1, 128, 31, 31},
    {ddSylk,        "10010 00000 0000 0000 001", 2, 1, 1, 128, 31, 31},
    {ddOds,         "10010 00000 0000 0000 000", 2, 1, 1, 128, 31, 31},
    {ddWordOLE,     "10010 00000 0000 0000 000", 2, 1, 1, 128, 31, 31},
    {ddXML,         "10010 00000 0000 0000 001", 2, 1, 1, 128, 31, 31},
    {ddCSV,         "10010 00000 0000 0000 000", 2, 1, 1, 255, 31, 31},
    {ddDBASESimple, "00010 00000 0000 1101 000", 1, 4, 1, 31, 10, 30},
    {ddFoxPro,      "01001 00000 0000 0001 000", 1, 4, 1, 128, 10, 10},
    {ddVFoxPro,     "01001 00000 0000 1111 001", 1, 1, 1, 128, 10, 10},
    {ddRTF,         "10010 00000 0000 0000 001", 2, 1, 1, 128, 31, 31},
    {ddPDF,         "10010 00000 0000 0000 001", 2, 1, 1, 128, 31, 31},
    {ddJSON,        "11001 00000 0000 1111 001", 2, 1, 1, 128, 31, 31},
    {ddCustom,      "11001 00000 0000 1111 001", 2, 1, 1, 128, 31, 31},
};

// Used for failure messages, indexed by digit position. A name out of order would not fail a test
// but would blame the wrong function.
const char *const flagNames[] = {
    "IsFileFormatDrv",        "IsDatabaseDrv",
    "IsSQLDatabaseDrv",       "IsReadOnlyDrv",
    "DrvNeedsLogin",          "DrvHasSchemas",
    "DrvSupportsWithQueries", "DrvSupportsTableComments",
    "DrvSupportsColumnComments", "DrvSupportsColumnCharset",
    "DrvSupportsColumnCollation", "DrvSupportsComputedColumns",
    "DrvSupportsStoredComputedColumns", "DrvSupportsIdentityColumns",
    "DrvSupportsNotNull(ADO)", "DrvSupportsNotNull(BDE)",
    "DrvSupportsPrimaryKey",  "DrvSupportsIndexes",
    "DrvSupportsMerge",       "DrvSupportsTruncate",
    "DrvNeedsCommit",
};

// Version 0 stands for an unspecified server version and does not act as a very old one: ddPGSQL
// has computed columns at 0 but not at 12. NOT NULL is asked twice, through grwADO and grwBDE,
// because the answer can depend on the engine.
std::vector<bool> actualFlags(TDBDrv d)
{
    return {IsFileFormatDrv(d),
            IsDatabaseDrv(d),
            IsSQLDatabaseDrv(d),
            IsReadOnlyDrv(d),
            DrvNeedsLogin(d),
            DrvHasSchemas(d),
            DrvSupportsWithQueries(d),
            DrvSupportsTableComments(d),
            DrvSupportsColumnComments(d),
            DrvSupportsColumnCharset(d),
            DrvSupportsColumnCollation(d),
            DrvSupportsComputedColumns(d, 0),
            DrvSupportsStoredComputedColumns(d, 0),
            DrvSupportsIdentityColumns(d, 0),
            DrvSupportsNotNull(grwADO, d),
            DrvSupportsNotNull(grwBDE, d),
            DrvSupportsPrimaryKey(d),
            DrvSupportsIndexes(d),
            DrvSupportsMerge(d),
            DrvSupportsTruncate(d),
            DrvNeedsCommit(d)};
}

} // namespace

TEST(DialectCaps, TableCoversEveryKindInOrder)
{
    // Has to be an ASSERT: with fewer rows than kinds, the loop below would read past the end of
    // the array.
    ASSERT_EQ(std::size(capsTable), size_t(DBDrvCount));
    for (int i = 0; i < DBDrvCount; ++i)
        EXPECT_EQ(capsTable[i].drv, TDBDrv(i)) << "row " << i;
}

TEST(DialectCaps, EveryPredicateMatchesTheReviewedTable)
{
    // Two option lists, to show that the value of DBFLevel counts and not just its presence: level
    // 5 must give the same field name length as no options at all.
    TStringList level7;
    level7.Add(QStringLiteral("DBFLevel=7"));
    TStringList level5;
    level5.Add(QStringLiteral("DBFLevel=5"));

    for (const CapsRow &row : capsTable) {
        // The number after the code is the enumeration value, which is also the row index in
        // capsTable, so a failure leads straight to its row.
        const QString kind = DBDrvToCode(row.drv) + QStringLiteral(" #%1").arg(int(row.drv));
        std::string expected;
        // Drops the grouping blanks, so that index i means the same flag in expected, actual and
        // flagNames.
        for (const char *p = row.flags; *p; ++p) {
            if (*p != ' ')
                expected += *p;
        }
        const std::vector<bool> actual = actualFlags(row.drv);
        // A row with a digit too few or too many stops the test here, before the loop could index
        // past the end of expected.
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_EQ(actual[i], expected[i] == '1') << flagNames[i] << " of " << kind.toStdString();

        EXPECT_EQ(DrvIdentifierCase(row.drv), row.identifierCase) << kind.toStdString();
        EXPECT_EQ(DrvIdentifierQuoteStyle(row.drv, false), row.quoteAdo) << kind.toStdString();
        EXPECT_EQ(DrvIdentifierQuoteStyle(row.drv, true), row.quoteNotAdo) << kind.toStdString();
        EXPECT_EQ(DrvMaxTableNameLength(row.drv), row.maxTable) << kind.toStdString();
        EXPECT_EQ(DrvMaxFieldNameLength(row.drv, nullptr), row.maxField) << kind.toStdString();
        EXPECT_EQ(DrvMaxFieldNameLength(row.drv, &level5), row.maxField) << kind.toStdString();
        EXPECT_EQ(DrvMaxFieldNameLength(row.drv, &level7), row.maxFieldLevel7) << kind.toStdString();
    }
}

TEST(DialectCaps, VersionDependentColumnsFollowTheServerVersion)
{
    struct Case {
        TDBDrv drv;
        int version;
        bool computed;
        bool stored;
        bool identity;
    };
    // The pairs sit on either side of a threshold. ddPGSQL gains identity columns at 10 and
    // computed columns at 13, so 12 has the first without the second. Identity columns start at 12
    // for ddORA and at 3 for ddFB. Rows such as ddIB at 0 and 20 show kinds whose answer stays the
    // same across versions.
    const Case cases[] = {
        {ddPGSQL, 12, false, false, true},
        {ddPGSQL, 13, true, true, true},
        {ddPGSQL, 16, true, true, true},
        {ddPGSQL, 9, false, false, false},
        {ddPGSQL, 10, false, false, true},
        {ddORA, 11, true, true, false},
        {ddORA, 12, true, true, true},
        {ddFB, 2, true, false, false},
        {ddFB, 3, true, false, true},
        {ddDB2, 9, false, false, true},
        {ddMSSQL, 1, true, true, true},
        {ddMYSQL, 5, true, true, true},
        {ddIB, 0, true, false, false},
        {ddIB, 20, true, false, false},
        {ddRedshift, 13, false, false, false},
        {ddSQLite, 3, false, false, false},
    };
    for (const Case &c : cases) {
        const std::string what = DBDrvToCode(c.drv).toStdString() + " " + std::to_string(c.version);
        EXPECT_EQ(DrvSupportsComputedColumns(c.drv, c.version), c.computed) << what;
        EXPECT_EQ(DrvSupportsStoredComputedColumns(c.drv, c.version), c.stored) << what;
        EXPECT_EQ(DrvSupportsIdentityColumns(c.drv, c.version), c.identity) << what;
    }
}

TEST(DialectCaps, NotNullOverAdoDependsOnTheEngineOnlyForDbaseAndParadox)
{
    // The table test asks about grwADO and grwBDE alone. This loop adds other engines and shows
    // that grwADO is the exception among them: ddPDOX and ddDBASE lose NOT NULL there and have it
    // with the other five. ddDBASESimple and ddCSV serve as controls, with one fixed answer
    // whatever the engine.
    for (TDbEngine engine : {grwADO, grwFireDAC, grwIB, grwBDE, grwFileSystem, grwUnknown}) {
        const bool viaAdo = engine == grwADO;
        EXPECT_EQ(DrvSupportsNotNull(engine, ddPDOX), !viaAdo) << int(engine);
        EXPECT_EQ(DrvSupportsNotNull(engine, ddDBASE), !viaAdo) << int(engine);
        EXPECT_TRUE(DrvSupportsNotNull(engine, ddDBASESimple)) << int(engine);
        EXPECT_FALSE(DrvSupportsNotNull(engine, ddCSV)) << int(engine);
    }
}
