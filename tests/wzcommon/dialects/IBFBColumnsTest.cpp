/*
 * Checks the column text that the InterBase and Firebird units build from catalogue values. The
 * first two tests call the type text functions directly, with the type code as a number and most
 * other catalogue values as text, and compare the resulting SQL clause. The last two run the
 * column readers on a recorded catalogue, which answers or fails a statement according to a
 * fragment of its SQL and logs what was sent. Those two share one column list, so their
 * tab-separated rows must keep to its order.
 */
#include "wzcommon/dialects/wzUtils_FB.h"
#include "wzcommon/dialects/wzUtils_IB.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/StringList.h"
#include "tests/support/RecordedSqlDriver.h"
#include "tests/wzcommon/dialects/DialectTestSupport.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Each row gives raw catalogue values and the exact clause expected from them. When the computed
// source is filled it replaces the type, default and NOT NULL alike, and parentheses are added if
// the source lacks them: A * 2 becomes COMPUTED BY (A * 2).
TEST(IBColumnTypeText, TypeCodesAndClauses)
{
    const struct {
        int type;
        // Lengths arrive in bytes and are divided by the bytes per character: 40 with 4 gives
        // CHAR(10), while 40 with none given stays VARCHAR(40). Scale arrives negative, so
        // precision 9 with scale -2 reads NUMERIC(9, 2). A precision of -1 means unknown and drops
        // both numbers, leaving a bare NUMERIC.
        const char *sub, *length, *precision, *scale, *bpc, *segment, *charset, *collation, *defaultSource,
            *computed;
        // With clausesOnly set, the type and its character set are left out and only the default,
        // NOT NULL and collation remain, in that order. A collation of NONE is not written either,
        // so the VARCHAR row with NONE for both gives an empty text.
        bool notNull, clausesOnly;
        const char *expected;
        // Size and scale expected in the column definition after the call; -1 means the call left
        // them as they were created. Size is set for the character types and for NUMERIC or
        // DECIMAL with a known precision, but not for TEXT(40) or a computed column.
        int size, scaleOut;
    } cases[] = {
        {7, "0", "2", "0", "0", "", "", "", "", "", "", false, false, "SMALLINT", -1, -1},
        {8, "1", "4", "9", "-2", "", "", "", "", "", "", false, false, "NUMERIC(9, 2)", 9, 2},
        {8, "2", "4", "9", "-2", "", "", "", "", "", "", false, false, "DECIMAL(9, 2)", 9, 2},
        {8, "1", "4", "-1", "-2", "", "", "", "", "", "", false, false, "NUMERIC", -1, -1},
        {16, "", "8", "0", "0", "", "", "", "", "", "", true, false, "BIGINT NOT NULL", -1, -1},
        {16, "1", "8", "18", "-4", "", "", "", "", "", "", false, false, "NUMERIC(18, 4)", 18, 4},
        {7, "5", "2", "0", "0", "", "", "", "", "", "", false, false, "", -1, -1},
        {9, "", "", "", "", "", "", "", "", "", "", false, false, "QUAD", -1, -1},
        {10, "", "", "", "", "", "", "", "", "", "", false, false, "FLOAT", -1, -1},
        {11, "", "", "", "", "", "", "", "", "", "", false, false, "D_FLOAT", -1, -1},
        {12, "", "", "", "", "", "", "", "", "", "", false, false, "DATE", -1, -1},
        {13, "", "", "", "", "", "", "", "", "", "", false, false, "TIME", -1, -1},
        {14, "0", "40", "", "", "4", "", "UTF8", "UNICODE", "", "", false, false,
         "CHAR(10) CHARACTER SET UTF8 COLLATE UNICODE", 10, -1},
        {14, "1", "8", "", "", "", "", "", "", "", "", false, false, "BINARY", -1, -1},
        {14, "3", "8", "", "", "", "", "", "", "", "", false, false, "ACL", -1, -1},
        {17, "", "", "", "", "", "", "", "", "", "", false, false, "BOOLEAN", -1, -1},
 {23, "", "", "", "", "", "", "", "", "FALSE", "", false, false, "BOOLEAN DEFAULT FALSE", -1, -1},
        {27, "", "", "", "", "", "", "", "", "", "", false, false, "DOUBLE PRECISION", -1, -1},
        {35, "", "", "", "", "", "", "", "", "", "", false, false, "TIMESTAMP", -1, -1},
        {37, "0", "40", "", "", "4", "", "UTF8", "", "", "", false, false, "VARCHAR(10) CHARACTER SET UTF8", 10, -1},
        // NONE is written, or the column would take the database's default set.
        {37, "0", "40", "", "", "", "", "NONE", "NONE", "", "", false, false, "VARCHAR(40) CHARACTER SET NONE", 40, -1},
        {37, "0", "40", "", "", "", "", "NONE", "NONE", "", "", false, true, "", -1, -1},
        {37, "1", "40", "", "", "", "", "", "", "", "", false, false, "TEXT(40)", -1, -1},
        {40, "", "12", "", "", "1", "", "", "", "", "", false, false, "CSTRING(12)", 12, -1},
        {45, "", "", "", "", "", "", "", "", "", "", false, false, "BLOB_ID", -1, -1},
        {261, "1", "8", "", "", "", "80", "", "", "", "", false, false, "BLOB SUB_TYPE 1 SEGMENT SIZE 80", -1, -1},
        {261, "0", "8", "", "", "", "", "", "", "", "", false, false, "BLOB SUB_TYPE 0", -1, -1},
        {99, "", "", "", "", "", "", "", "", "", "", false, false, "?", -1, -1},
        {37, "0", "10", "", "", "1", "", "", "", "'abc'", "", false, false, "VARCHAR(10) DEFAULT 'abc'", 10, -1},
        {8, "0", "4", "0", "0", "", "", "", "", "0", "", false, false, "INTEGER DEFAULT 0", -1, -1},
        {37, "0", "10", "", "", "1", "", "", "", "", "(A + B)", true, false, "COMPUTED BY (A + B)", -1, -1},
        {8, "0", "4", "0", "0", "", "", "", "", "", "A * 2", false, false, "COMPUTED BY (A * 2)", -1, -1},
        {37, "0", "10", "", "", "1", "", "", "UNICODE", "'N'", "", true, true, "DEFAULT 'N' NOT NULL COLLATE UNICODE", -1, -1},
    };
    for (const auto &c : cases) {
        // A new list for each row, so that a size or scale written for one case cannot satisfy the
        // next. The definition starts with -1 for both, and the pointer is used only while its
        // list is alive.
        TwzColDefs defs;
        TwzColDef *def = defs.AddItem(QStringLiteral("c"), ftUnknown, false, -1, -1, QString(), QString(), QString(),
                                      QString(), QString(), QString(), QString(), false, false, QString(), QString());
        // The call has two results: the clause it returns, and the size and scale it writes into
        // the definition.
        const QString text = IBColumnTypeText(def, c.type, c.notNull, QString::fromUtf8(c.sub),
                                              QString::fromUtf8(c.defaultSource), QString::fromUtf8(c.computed),
                                              QString::fromUtf8(c.length), QString::fromUtf8(c.precision),
                                              QString::fromUtf8(c.scale), QString::fromUtf8(c.bpc),
                                              QString::fromUtf8(c.segment), QString::fromUtf8(c.charset),
                                              QString::fromUtf8(c.collation), c.clausesOnly);
        EXPECT_EQ(s(text), c.expected) << c.type << "/" << c.sub;
        EXPECT_EQ(def->Size(), c.size) << c.expected;
        EXPECT_EQ(def->Scale(), c.scaleOut) << c.expected;
    }
    // An empty subtype is accepted, as the BIGINT row shows, but one that is not a number must
    // throw instead of being taken for 0.
    EXPECT_THROW(IBColumnTypeText(nullptr, 8, false, QStringLiteral("x"), QString(), QString(), QString(), QString(),
                                  QString(), QString(), QString(), QString(), QString(), false),
                 Exception);
}

// The definition may be null when only the text is wanted, as in these calls.
TEST(FBColumnTypeText, IdentityStandsInThePlaceOfTheDefault)
{
    // The catalogue's START = 1 has to be rewritten as START WITH 1, and the identity clause must
    // come before NOT NULL, where a default would stand.
    EXPECT_EQ(s(FBColumnTypeText(nullptr, 8, true, QStringLiteral("0"), QString(), QString(), QStringLiteral("4"),
                                 QStringLiteral("0"), QStringLiteral("0"), QString(), QString(), QString(), QString(),
                                 QStringLiteral("BY DEFAULT"), QStringLiteral("START = 1"), false)),
              "INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 1) NOT NULL");
    // A column with a default keeps it and loses the identity clause, even though an identity type
    // and start are passed: the result has DEFAULT 5 and no GENERATED.
    EXPECT_EQ(s(FBColumnTypeText(nullptr, 8, true, QStringLiteral("0"), QStringLiteral("5"), QString(),
                                 QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0"), QString(), QString(),
                                 QString(), QString(), QStringLiteral("ALWAYS"), QStringLiteral("START = 1"), false)),
              "INTEGER DEFAULT 5 NOT NULL");
    // InterBase has no identity columns.
    EXPECT_EQ(s(IBColumnTypeText(nullptr, 8, false, QStringLiteral("0"), QString(), QString(), QStringLiteral("4"),
                                 QStringLiteral("0"), QStringLiteral("0"), QString(), QString(), QString(), QString(),
                                 false)),
              "INTEGER");
}

// Column order for the recorded rows of both reader tests. A row's values are matched by position,
// so moving or inserting a name here shifts the meaning of the rows below. \N in a row stands for
// null.
const QStringList kColumns = {
    QStringLiteral("TABLE_NAME"),      QStringLiteral("FIELD_POSITION"),   QStringLiteral("FIELD_NAME"),
    QStringLiteral("FIELD_TYPE"),      QStringLiteral("TYPE_NAME"),        QStringLiteral("CHARACT_LENGTH"),
    QStringLiteral("FIELD_LENGTH"),    QStringLiteral("FIELD_PRECISION"),  QStringLiteral("FIELD_SCALE"),
    QStringLiteral("CHARACTER_SET"),   QStringLiteral("BYTES_PER_CHARACTER"), QStringLiteral("COLLATION_NAME"),
    QStringLiteral("DEFAULT_SOURCE"),  QStringLiteral("NOT_NULL"),         QStringLiteral("FIELD_SUB_TYPE"),
    QStringLiteral("SEGMENT_LENGTH"),  QStringLiteral("COMPUTED_SOURCE"),  QStringLiteral("IDENTITY_TYPE"),
    QStringLiteral("IDENTITY_START"),  QStringLiteral("IDENTITY_INC")};

// The first statement asks for the precision column and is refused; the second selects the
// constant -1 in its place. That -1 reaches the type text as an unknown precision, which is why
// AMOUNT comes out as NUMERIC without digits although its scale is -2.
TEST(IBRecorded, RetriesWithoutPrecisionOnOldServers)
{
    RecordedCatalogue cat;
    cat.fail(QStringLiteral("f.RDB$FIELD_PRECISION"),
             QStringLiteral("Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nF.RDB$FIELD_PRECISION"));
    // This fragment occurs only in the retry, so rows can come back only once the reader has
    // replaced the precision column. The rows end at COMPUTED_SOURCE and give no value for the
    // three identity columns.
    cat.answer(QStringLiteral("-1 as FIELD_PRECISION"), kColumns,
               QStringLiteral("T\t1\tAMOUNT\t8\tLONG\t\\N\t4\t-1\t-2\t\\N\t\\N\t\\N\tDEFAULT 0\t1\t1\t\\N\t\\N\n"
                              "T\t2\tname\t37\tVARYING\t10\t10\t\\N\t0\tNONE\t1\t\\N\t\\N\t\\N\t0\t\\N\t\\N\n"
                              "T\t3\tTOTAL\t8\tLONG\t\\N\t4\t-1\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t0\t\\N\t(AMOUNT * 2)\n"));
    TSQLConnection conn;
    openRecordedConnection(conn, cat, ddIB, grwIB);
    TSQLQuery query;
    query.SetConnection(&conn);
    TwzColDefs defs;
    TStringList names;
    // The lower-case name must be quoted to keep its case, and the last column has no comma after
    // it, so a caller that appends constraints has to add one.
    EXPECT_EQ(s(IBGetColumnDefs(&query, QStringLiteral("T"), &defs, &names)),
              "  AMOUNT NUMERIC DEFAULT 0 NOT NULL,\r\n  \"name\" VARCHAR(10) CHARACTER SET NONE,\r\n  TOTAL COMPUTED BY (AMOUNT * 2)\r\n");
    // Two statements, the refused one and its retry, and no further attempts. The table name
    // travels as a bound value, not as part of the SQL.
    ASSERT_EQ(cat.log().size(), 2);
    EXPECT_EQ(cat.log()[1].values, QVariantList({QStringLiteral("T")}));
    EXPECT_FALSE(cat.log()[0].sql.contains(QStringLiteral("RDB$SYSTEM_FLAG")));
    // The computed column TOTAL is missing from the names, though it does have a definition among
    // the three below.
    EXPECT_EQ(names.ToStringList(), QStringList({QStringLiteral("AMOUNT"), QStringLiteral("name")}));
    ASSERT_EQ(defs.Count(), 3);
    // The definition holds the bare value, without the DEFAULT keyword that the catalogue source
    // carries.
    EXPECT_EQ(s(defs.Items(0)->DefaultValue()), "0");
    EXPECT_TRUE(defs.Items(0)->Required());
    EXPECT_EQ(s(defs.Items(2)->Computed()), "(AMOUNT * 2)");
    EXPECT_TRUE(defs.Items(2)->SQLType().isEmpty());
    EXPECT_FALSE(query.Active());
}

// The reader asks for the engine version first and chooses its statement by it: 2.5 gets constant
// nulls for the identity columns, 3.0 a join to the generators.
TEST(FBRecorded, OldEnginesReadNoIdentityAndFailuresGiveNothing)
{
    RecordedCatalogue cat;
    cat.answer(QStringLiteral("ENGINE_VERSION"), {QStringLiteral("V")}, QStringLiteral("2.5.9  "));
    cat.answer(QStringLiteral("RDB$RELATION_FIELDS"), kColumns,
               QStringLiteral("T\t1\tID\t8\tLONG\t\\N\t4\t0\t0\t\\N\t\\N\t\\N\t\\N\t1\t0\t\\N\t\\N\t\\N\t\\N\t\\N\n"));
    TSQLConnection conn;
    openRecordedConnection(conn, cat, ddFB);
    TSQLQuery query;
    query.SetConnection(&conn);
    // The recorded version has trailing blanks, which must be trimmed.
    EXPECT_EQ(s(FBGetEngineVersion(&query)), "2.5.9");
    // Both output lists may be null when the caller wants only the text.
    EXPECT_EQ(s(FBGetColumnDefs(&query, QStringLiteral("T"), nullptr, nullptr)), "  ID INTEGER NOT NULL\r\n");
    const auto sent = cat.statementsWith(QStringLiteral("RDB$RELATION_FIELDS"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].sql.contains(QStringLiteral("NULL AS IDENTITY_TYPE, NULL AS IDENTITY_START")));
    EXPECT_FALSE(sent[0].sql.contains(QStringLiteral("RDB$GENERATORS")));

    RecordedCatalogue three;
    three.answer(QStringLiteral("ENGINE_VERSION"), {QStringLiteral("V")}, QStringLiteral("3.0.11"));
    three.fail(QStringLiteral("RDB$RELATION_FIELDS"), QStringLiteral("connection lost"));
    TSQLConnection conn3;
    openRecordedConnection(conn3, three, ddFB);
    TSQLQuery q3;
    q3.SetConnection(&conn3);
    // A failing catalogue query yields an empty text, not an exception, and the query must still
    // end up closed. The log keeps the failed statement, so its SQL can be examined afterwards.
    EXPECT_EQ(s(FBGetColumnDefs(&q3, QStringLiteral("T"), nullptr, nullptr)), "");
    EXPECT_TRUE(three.statementsWith(QStringLiteral("RDB$RELATION_FIELDS"))[0].sql.contains(
        QStringLiteral("LEFT JOIN RDB$GENERATORS gen ON rf.RDB$IDENTITY_TYPE IS NOT NULL")));
    EXPECT_FALSE(q3.Active());
}

} // namespace
