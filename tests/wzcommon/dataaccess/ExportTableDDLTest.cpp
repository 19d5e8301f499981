/*
 * Checks how a set of field mappings turns into the DDL of an export target, comparing the
 * generated names, types and statements with expected text. The steps follow the path of an
 * export: target names are made valid for a dialect and engine, target types are filled from the
 * mapping itself, from column definitions or from an open query, and the result is written as
 * CREATE TABLE and comment statements. The two helpers that build statements start from a fresh
 * fixture set on each call, because normalising changes the mappings in place. Apart from one test
 * that reads an SQLite file, no database is involved: the builders get null where a connection
 * could go.
 */
#include "wzcommon/dataaccess/WZTblUtilsDDL.h"

#include "tests/wzcommon/dataaccess/ExportTableFixture.h"

#include "platform/data/SqlDataSet.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tabulix {
namespace {

using test::exportTableComments;
using test::exportTableMappings;
using test::kTableComment;

// Keeps the order of the mappings, so comparing the result with a list also checks which mapping
// got which name, not just that the names occur.
QStringList targetNames(const TFieldMappings &m)
{
    QStringList names;
    for (int i = 0; i < m.Count(); ++i)
        names << m.GetItem(i)->TrgFieldName();
    return names;
}

// One row of the name table. Targets and expected run in parallel: entry i of expected is what
// entry i of targets must become once the whole set has been normalised.
struct NameCase {
    const char *what;
    TDBDrv drv;
    TDbEngine engine;
    TFieldMappingsTargetBuilding rule;
    const char *params; // name=value lines of the mapping set, "|"-separated
    // May be shorter than targets or empty; a mapping without an entry here uses its target name
    // as its source name.
    QStringList sources;
    QStringList targets;
    QStringList expected;
};

// GoogleTest finds this overload through the namespace of NameCase, so it has to stay beside the
// struct. Without it a failing case would be reported as raw bytes instead of its description.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.what;
}

class TargetNames : public testing::TestWithParam<NameCase> {};

// The whole list goes through one call because the names depend on each other: a name that
// collides with another one in the set gets a number.
TEST_P(TargetNames, AreMadeValidForTheTarget)
{
    const NameCase &c = GetParam();
    TFieldMappings m;
    for (qsizetype i = 0; i < c.targets.size(); ++i) {
        TFieldMapping *f = m.Add();
        // Only the cases that match the source give source names of their own. The bounds check
        // lets the other cases pass an empty list.
        f->SetSrcFieldName(i < c.sources.size() ? c.sources[i] : c.targets[i]);
        f->SetTrgFieldName(c.targets[i]);
    }
    // The parameters have to be in the set before it is normalised, since a rule found there
    // overrides the one passed as an argument. Empty parts are skipped, so an empty string adds no
    // line.
    for (const QString &line : QString::fromUtf8(c.params).split(u'|', Qt::SkipEmptyParts))
        m.Params().Add(line);
    // Works in place: the mappings in the set carry the new target names afterwards.
    NormalizeFieldMappingTargetNames(&m, c.drv, c.engine, c.rule);
    EXPECT_EQ(targetNames(m), c.expected);
}

// Stands for "no separate source names" in the table below.
const QStringList none;

// Each row runs as its own test. In the counter case, AB-CD cleans to AB_CD, which is taken;
// adding 1 gives AB_CD1, which the fourth mapping holds, so 2 is added to that and AB_CD12 is
// free. AB+CD goes one step further to AB_CD123. The fourth name stays AB_CD1, which shows that
// names later in the set count as taken too.
INSTANTIATE_TEST_SUITE_P(
    Dialects, TargetNames,
    testing::Values(
        // dBase through ADO: 10 characters, forbidden characters replaced,
        // "X" for a forbidden first one, names that clean to one name
        // numbered so that name and number fit.
        NameCase{"dBase through ADO", ddDBASE, grwADO, fmbAuto, "", none,
                 {"ORDER DATE", "ORDER-DATE", "CUSTOMER_NAME_LONG", "-amount", "x"},
                 {"ORDER_DATE", "ORDER_DAT1", "CUSTOMER_N", "XAMOUNT", "X"}},
        // The counter is appended to the name as it stands: name1, name12.
        NameCase{"counter attempts", ddDBASE, grwADO, fmbAuto, "", none,
                 {"AB CD", "AB-CD", "AB+CD", "AB_CD1"},
                 {"AB_CD", "AB_CD12", "AB_CD123", "AB_CD1"}},
        NameCase{"dBase level 7 through ADO quotes", ddDBASE, grwADO, fmbAuto, "DBFLevel=7", none,
                 {"ORDER DATE", "CUSTOMER_NAME_LONG"}, {"[ORDER DATE]", "CUSTOMER_NAME_LONG"}},
        // Other engines quote a name they cannot take as it is.
        NameCase{"dBase through the SQL drivers", ddDBASE, grwFireDAC, fmbAuto, "", none,
                 {"ORDER DATE", "Order Date"}, {"\"ORDER DATE\"", "\"Order Date\""}},
        NameCase{"simple dBase always replaces", ddDBASESimple, grwFireDAC, fmbAuto, "", none,
                 {"a b", "Total%"}, {"A_B", "TOTAL_"}},
        NameCase{"Access through ADO", ddACCESS, grwADO, fmbAuto, "", none,
                 {"a|b", "a b"}, {"a_b", "[a b]"}},
        NameCase{"text files are only cut", ddASCII, grwFireDAC, fmbAuto, "", none,
                 {"a b c", "0123456789012345678901234567890123456789"},
                 {"A B C", "0123456789012345678901234567890"}},
        // Keywords are quoted; a quoted name of mixed case stays as it is,
        // every other name takes the dialect's folding.
        NameCase{"PostgreSQL automatic", ddPGSQL, grwFireDAC, fmbAuto, "", none,
                 {"select", "Order", "CustomerName", "Customer Name", "AMOUNT"},
                 {"\"select\"", "\"Order\"", "customername", "\"Customer Name\"", "amount"}},
        NameCase{"PostgreSQL upper", ddPGSQL, grwFireDAC, fmbUpper, "", none, {"name", "a b"},
                 {"\"NAME\"", "\"A B\""}},
        NameCase{"Firebird lower", ddFB, grwFireDAC, fmbLower, "", none, {"Name"}, {"\"name\""}},
        NameCase{"PostgreSQL lower", ddPGSQL, grwFireDAC, fmbLower, "", none, {"Name"}, {"name"}},
        NameCase{"MySQL automatic", ddMYSQL, grwFireDAC, fmbAuto, "", none, {"Line No", "ID"},
                 {"`Line No`", "id"}},
        // Matching the source quotes the source name; an expression has no
        // source name and is cleaned as usual.
        NameCase{"matching the source", ddPGSQL, grwFireDAC, fmbMatchSource, "",
                 {"Customer Name", "vez_expr:1+1"}, {"x", "Total"}, {"\"Customer Name\"", "total"}},
        NameCase{"matching the source in MySQL", ddMYSQL, grwFireDAC, fmbMatchSource, "", {"Customer Name"},
                 {"x"}, {"`Customer Name`"}},
        // The mapping set's own rule wins over the default.
        NameCase{"rule from the parameters", ddPGSQL, grwFireDAC, fmbAuto, "FieldSourceToTargetSchema=Upper", none,
                 {"name"}, {"\"NAME\""}},
        NameCase{"unknown dialect", ddUnknown, grwFireDAC, fmbUpper, "", none, {"a b"}, {"a b"}}));

// The length limit counts the text between the quotes, not the quotes. The dBase limit of 10
// leaves "A very lon", and with both quotes the result is 12 characters long. Cutting the quoted
// string as a whole would lose the closing quote. The suite shares its name with the parameterised
// one, which is registered under the prefix Dialects, so the two do not clash.
TEST(TargetNames, QuotedNamesKeepTheirQuotesWhenCut)
{
    TFieldMappings m;
    m.Add()->SetTrgFieldName(QStringLiteral("\"A very long quoted name\""));
    NormalizeFieldMappingTargetNames(&m, ddDBASE, grwFireDAC, fmbAuto);
    EXPECT_EQ(m.GetItem(0)->TrgFieldName(), QStringLiteral("\"A very lon\""));
}

// ---- target types -----------------------------------------------------------

TEST(TargetTypes, ExpressionsTakeTheirOwnTargetAttributes)
{
    // Three expressions with no source column to look up, each giving its type in a different way:
    // a target type set directly, an SQL type name next to a source type, and a source type alone.
    TFieldMappings m;
    TFieldMapping *typed = m.Add();
    typed->SetSrcFieldName(QStringLiteral("vez_expr:1"));
    typed->SetTrgFieldName(QStringLiteral("one"));
    typed->SetTrgFieldType(ftInteger);
    typed->SetTrgFieldNotNull(true);
    TFieldMapping *bySqlType = m.Add();
    bySqlType->SetSrcFieldName(QStringLiteral("vez_expr:'a'"));
    bySqlType->SetTrgFieldName(QStringLiteral("a"));
    bySqlType->SetSrcFieldType(ftString);
    bySqlType->SetTrgFieldSQLType(QStringLiteral("varchar"));
    TFieldMapping *bySource = m.Add();
    bySource->SetSrcFieldName(QStringLiteral("vez_expr:'b'"));
    bySource->SetTrgFieldName(QStringLiteral("b"));
    bySource->SetSrcFieldType(ftWideString);

    m.SetTargetDbDrv(ddPGSQL);
    // Both possible sources are null, so whatever the mappings hold afterwards comes from their
    // own attributes.
    InitFieldMappingTargetTypes(&m, nullptr, nullptr, false, grwFireDAC, ddPGSQL, fmbAuto);
    EXPECT_TRUE(m.TargetTypesInitialized());
    EXPECT_EQ(typed->TrgFieldType(), ftInteger);
    EXPECT_TRUE(typed->TrgFieldNotNull());
    // Nothing is stored: the text is built for the target when asked.
    EXPECT_TRUE(typed->StoredTrgSQLSpecification().isEmpty());
    EXPECT_EQ(typed->TrgSQLSpecification(), QStringLiteral("INTEGER NOT NULL"));
    EXPECT_EQ(bySqlType->TrgFieldType(), ftString);
    // No size was given for either string expression, so both get 254, and that size appears in
    // the generated VARCHAR(254).
    EXPECT_EQ(bySqlType->TrgFieldSize(), 254);
    EXPECT_EQ(bySource->TrgFieldType(), ftWideString);
    EXPECT_EQ(bySource->TrgFieldSize(), 254);
    EXPECT_EQ(bySource->TrgSQLSpecification(), QStringLiteral("VARCHAR(254)"));
}

// Source columns give the types; character sets, collations, computed and
// identity clauses only within one dialect.
TEST(TargetTypes, SourceColumnsConvertAcrossDialects)
{
    // The definitions are PostgreSQL in both rounds and only the target changes, so any difference
    // in the results comes from crossing dialects.
    for (TDBDrv target : {ddPGSQL, ddMYSQL}) {
        SCOPED_TRACE(target == ddPGSQL ? "same dialect" : "other dialect");
        TwzColDefs defs;
        // Records the dialect the definitions were read in. Comparing it with the target decides
        // whether dialect-specific clauses may be carried over.
        defs.SetDBDrv(ddPGSQL);
        // The arguments are positional and many neighbours are plain strings, so swapping two of
        // them still compiles. After the SQL type come two unused strings, then character set,
        // collation, identity type and identity parameters, followed by two flags, the full column
        // text and the comment.
        defs.AddItem(QStringLiteral("id"), ftInteger, true, 0, 0, QStringLiteral("integer"), QString(), QString(),
                     QString(), QString(), QStringLiteral("BY DEFAULT"), QStringLiteral("START = 5"), true, false,
                     QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY (START WITH 5) NOT NULL"),
                     QStringLiteral("key"));
        defs.AddItem(QStringLiteral("name"), ftString, false, 30, 0, QStringLiteral("varchar"), QString(), QString(),
                     QString(), QStringLiteral("C"), QString(), QString(), false, false,
                     QStringLiteral("varchar(30) COLLATE \"C\""), QString());
        TFieldMappings m;
        for (const char *name : {"id", "name"}) {
            TFieldMapping *f = m.Add();
            f->SetSrcFieldName(QString::fromLatin1(name));
            f->SetTrgFieldName(QString::fromLatin1(name));
        }
        InitFieldMappingTargetTypes(&m, nullptr, &defs, false, grwFireDAC, target, fmbAuto);
        const TFieldMapping *id = m.GetItem(0);
        const TFieldMapping *name = m.GetItem(1);
        // Type, NOT NULL, description and length have a meaning in every dialect, so they must
        // survive in both rounds.
        EXPECT_EQ(id->TrgFieldType(), ftInteger);
        EXPECT_TRUE(id->TrgFieldNotNull());
        EXPECT_EQ(id->TrgFieldDescription(), QStringLiteral("key"));
        EXPECT_EQ(name->TrgFieldSize(), 30);
        if (target == ddPGSQL) {
            EXPECT_EQ(id->TrgFieldIdentityType(), QStringLiteral("BY DEFAULT"));
            EXPECT_EQ(name->TrgFieldCollation(), QStringLiteral("C"));
            // Within one dialect the column text is taken over as it was read, which the
            // lower-case "integer" shows; generated text has INTEGER.
            EXPECT_EQ(id->TrgSQLSpecification(),
                      QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY (START WITH 5) NOT NULL"));
        } else {
            // Across dialects the text is built anew from type and length. The upper-case
            // VARCHAR(30) below differs from the "varchar(30)" of the definition for that reason.
            EXPECT_TRUE(id->TrgFieldIdentityType().isEmpty());
            EXPECT_TRUE(name->TrgFieldCollation().isEmpty());
            EXPECT_FALSE(id->TrgSQLSpecification().contains(QLatin1String("GENERATED")));
            EXPECT_FALSE(name->TrgSQLSpecification().contains(QLatin1String("COLLATE")));
            EXPECT_TRUE(name->TrgSQLSpecification().startsWith(QLatin1String("VARCHAR(30)")));
        }
    }
}

// A mapping finds its source column by its source name even where the
// targets swap the names round.
TEST(TargetTypes, SwappedTargetNamesKeepTheirOwnSourceColumn)
{
    TwzColDefs defs;
    defs.AddItem(QStringLiteral("a"), ftInteger, false, 0, 0, QStringLiteral("integer"), {}, {}, {}, {}, {}, {}, false,
                 false, {}, {});
    defs.AddItem(QStringLiteral("b"), ftString, false, 12, 0, QStringLiteral("varchar"), {}, {}, {}, {}, {}, {},
                 false, false, {}, {});
    TFieldMappings m;
    TFieldMapping *a = m.Add();
    a->SetSrcFieldName(QStringLiteral("a"));
    a->SetTrgFieldName(QStringLiteral("b"));
    TFieldMapping *b = m.Add();
    b->SetSrcFieldName(QStringLiteral("b"));
    b->SetTrgFieldName(QStringLiteral("a"));
    InitFieldMappingTargetTypes(&m, nullptr, &defs, false, grwFireDAC, ddPGSQL, fmbAuto);
    // A lookup by target name would give exactly the reverse: a would become a string of 12 and b
    // an integer.
    EXPECT_EQ(a->TrgFieldType(), ftInteger);
    EXPECT_EQ(b->TrgFieldType(), ftString);
    EXPECT_EQ(b->TrgFieldSize(), 12);
}

// Takes the types from the fields of an open query instead of column definitions, and checks that
// a set is initialised only once.
TEST(TargetTypes, SourceDatasetFieldsAndOneRunPerSet)
{
    // Declared before the connection and the query so that it is destroyed after them. The
    // database file is then no longer in use when the directory is removed.
    QTemporaryDir dir;
    TSQLConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = dir.filePath(QStringLiteral("s.sqlite"));
    conn.Open();
    conn.ExecSQL(QStringLiteral("create table src (\"Order Date\" date, qty integer, name varchar(25))"));
    TSQLQuery q;
    q.SetConnection(&conn);
    q.SetSQL(QStringLiteral("select * from src"));
    q.Open();

    TFieldMappings m;
    // The first source name carries its quotes, yet it has to find the field Order Date; the date
    // type checked below proves the match.
    for (const char *name : {"\"Order Date\"", "qty", "name"}) {
        TFieldMapping *f = m.Add();
        f->SetSrcFieldName(QString::fromLatin1(name));
        f->SetTrgFieldName(QString::fromLatin1(name));
    }
    // This call also normalises the target names, so no separate call is needed here. Firebird
    // folds plain names to upper case, while the quoted mixed-case name stays as it is.
    InitFieldMappingTargetTypes(&m, &q, nullptr, false, grwFireDAC, ddFB, fmbAuto);
    EXPECT_EQ(targetNames(m), (QStringList{"\"Order Date\"", "QTY", "NAME"}));
    EXPECT_EQ(m.GetItem(0)->TrgFieldType(), ftDate);
    EXPECT_EQ(m.GetItem(0)->TrgSQLSpecification(), QStringLiteral("DATE"));
    // An SQLite integer column can hold 64-bit values, so it maps to the large type and to BIGINT,
    // not to INTEGER.
    EXPECT_EQ(m.GetItem(1)->TrgFieldType(), ftLargeint);
    EXPECT_EQ(m.GetItem(1)->TrgSQLSpecification(), QStringLiteral("BIGINT"));
    EXPECT_FALSE(m.GetItem(2)->TrgSQLSpecification().isEmpty());

    // A second run leaves what the user changed since.
    m.GetItem(1)->SetTrgFieldType(ftInteger);
    // The first run marked the set as initialised. If this one read the query again, the type
    // would be back at ftLargeint.
    InitFieldMappingTargetTypes(&m, &q, nullptr, false, grwFireDAC, ddFB, fmbAuto);
    EXPECT_EQ(m.GetItem(1)->TrgFieldType(), ftInteger);
}

// ---- CREATE TABLE -----------------------------------------------------------

QString createTable(TDBDrv drv, TDbEngine engine = grwFireDAC, const QString &comment = kTableComment,
                    bool withComments = true)
{
    // The dialect is needed this early because the fixture picks the identity clause to match it.
    auto m = exportTableMappings(drv);
    // Only the column names are prepared here. The table name is handed over plain, and the
    // builder quotes it where the dialect requires.
    NormalizeFieldMappingTargetNames(m.get(), drv, engine, fmbAuto);
    auto comments = exportTableComments();
    // The two leading nulls are the connection and the column definitions, so the columns come
    // from the mappings alone. The smart pointers stay in scope until the text has been built, as
    // the builder gets raw pointers. The last argument chooses IF NOT EXISTS.
    return BuildCreateTableSQL(nullptr, nullptr, withComments ? comments.get() : nullptr, m.get(),
                               QStringLiteral("Order Lines"), QString(), QStringLiteral(";"), comment, false, true,
                               engine, drv, false);
}

// Pins the full text, including the CRLF line ends. START = 100 becomes START WITH 100, the
// keyword order is folded to upper case and still quoted, and the expression gets a column like
// any other mapping. REMARK reads VARCHAR, not VARCHAR2, because its text was written by hand in
// the mapping and is kept apart from the filled-in marker. The table comment is missing here since
// Oracle sets it in a statement of its own.
TEST(CreateTable, OracleGolden)
{
    EXPECT_EQ(createTable(ddORA),
              QStringLiteral("CREATE TABLE \"Order Lines\" (\r\n"
                             "  ID INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 100 NOCYCLE NOORDER) NOT NULL,\r\n"
                             "  \"Line No\" SMALLINT NOT NULL,\r\n"
                             "  \"Customer Name\" VARCHAR2(40),\r\n"
                             "  \"ORDER\" NUMBER(12, 2) DEFAULT 0,\r\n"
                             "  PRICE NUMBER,\r\n"
                             "  CREATEDON DATE,\r\n"
                             "  DUE_DATE DATE,\r\n"
                             "  ACTIVE VARCHAR2(1),\r\n"
                             "  NOTES CLOB,\r\n"
                             "  PHOTO BLOB,\r\n"
                             "  BIG_COUNT INTEGER,\r\n"
                             "  LABEL VARCHAR2(20),\r\n"
                             "  REMARK VARCHAR(60) DEFAULT 'It''s ok',\r\n"
                             "  PRIMARY KEY (ID, \"Line No\")\r\n"
                             ");\r\n"));
}

// Same mappings, other rules: names that need quoting get brackets and the rest are folded to
// lower case. START = 100 turns into IDENTITY(100, 1), with a step of 1 because the parameters
// name none.
TEST(CreateTable, SqlServerGolden)
{
    EXPECT_EQ(createTable(ddMSSQL),
              QStringLiteral("CREATE TABLE [Order Lines] (\r\n"
                             "  id INTEGER IDENTITY(100, 1) NOT NULL,\r\n"
                             "  [Line No] SMALLINT NOT NULL,\r\n"
                             "  [Customer Name] VARCHAR(40),\r\n"
                             "  [order] DECIMAL(12, 2) DEFAULT 0,\r\n"
                             "  price FLOAT,\r\n"
                             "  createdon DATETIME,\r\n"
                             "  due_date DATETIME,\r\n"
                             "  active BIT,\r\n"
                             "  notes TEXT,\r\n"
                             "  photo IMAGE,\r\n"
                             "  big_count BIGINT,\r\n"
                             "  label VARCHAR(20),\r\n"
                             "  remark VARCHAR(60) DEFAULT 'It''s ok',\r\n"
                             "  PRIMARY KEY (id, [Line No])\r\n"
                             ");\r\n"));
}

// MySQL keeps the start value and the table comment behind the closing bracket, not in a column.
// START = 100 on the id column therefore shows up as AUTO_INCREMENT=100, and apostrophes in the
// comment are doubled.
TEST(CreateTable, MySQLEndsWithItsTableOptions)
{
    const QString sql = createTable(ddMYSQL);
    EXPECT_TRUE(sql.endsWith(QStringLiteral("\r\n) AUTO_INCREMENT=100 COMMENT='Orders ''exported''';\r\n"))) << sql.toStdString();
    // An empty comment drops the COMMENT option altogether instead of writing an empty one.
    EXPECT_TRUE(createTable(ddMYSQL, grwFireDAC, QString()).endsWith(QStringLiteral("\r\n) AUTO_INCREMENT=100;\r\n")));
}

TEST(CreateTable, SourceCommentsFillTheMarker)
{
    // The marker stands unquoted in the mapping text, so the builder has to add the quotes and
    // double the apostrophe: It's ok becomes 'It''s ok'.
    EXPECT_TRUE(createTable(ddPGSQL).contains(QStringLiteral("remark VARCHAR(60) DEFAULT 'It''s ok'")));
    // With no source columns to ask, the marker becomes an empty literal. Leaving it out would end
    // the clause at DEFAULT, and the marker itself would not be SQL.
    EXPECT_TRUE(createTable(ddPGSQL, grwFireDAC, kTableComment, false)
                    .contains(QStringLiteral("remark VARCHAR(60) DEFAULT ''")));
    // A marker that a built MySQL comment clause already quotes is not
    // quoted twice.
    EXPECT_TRUE(createTable(ddMYSQL).contains(QStringLiteral("COMMENT 'Free text, ''quoted'''")))
        << createTable(ddMYSQL).toStdString();
}

TEST(CreateTable, NoKeyMeansNoKeyLineAndNoTrailingComma)
{
    TFieldMappings m;
    for (const char *name : {"a", "b"}) {
        TFieldMapping *f = m.Add();
        f->SetSrcFieldName(QString::fromLatin1(name));
        f->SetTrgFieldName(QString::fromLatin1(name));
        f->SetTrgFieldType(ftInteger);
    }
    // A mapping without a target name adds no column. Being last, it also checks that the comma is
    // placed by the columns actually written: none may follow b.
    m.Add()->SetSrcFieldName(QStringLiteral("unmapped"));
    // Declares the types as final, since there is neither a query nor a definition they could be
    // read from.
    m.SetTargetTypesInitialized(true);
    // The last argument is true here, which adds IF NOT EXISTS.
    EXPECT_EQ(BuildCreateTableSQL(nullptr, nullptr, nullptr, &m, QStringLiteral("t"), QString(), QStringLiteral(";"),
                                  QString(), false, true, grwFireDAC, ddPGSQL, true),
              QStringLiteral("CREATE TABLE IF NOT EXISTS t (\r\n  a INTEGER,\r\n  b INTEGER\r\n);\r\n"));
}

// Without mappings the column definitions give the columns and the key;
// read in another dialect they keep only their types.
TEST(CreateTable, FromColumnDefinitions)
{
    TwzColDefs defs;
    // MySQL is both the dialect of the definitions and the first target, so the first statement
    // may reuse their text and the second may not.
    defs.SetDBDrv(ddMYSQL);
    defs.AddItem(QStringLiteral("id"), ftAutoInc, true, 0, 0, QStringLiteral("int"), QString(), QString(), QString(),
                 QString(), QStringLiteral("auto_increment"), QStringLiteral("START = 7"), true, false,
                 QStringLiteral("int NOT NULL auto_increment"), QString());
    defs.AddItem(QStringLiteral("Full Name"), ftString, false, 30, 0, QStringLiteral("varchar"), QString(), QString(),
                 QStringLiteral("utf8mb4"), QString(), QString(), QString(), false, false,
                 QStringLiteral("varchar(30) CHARACTER SET utf8mb4"), QString());
    // The column texts appear word for word, in lower case. START = 7 is not part of the column
    // text and moves to the table options as AUTO_INCREMENT=7.
    EXPECT_EQ(BuildCreateTableSQL(nullptr, &defs, nullptr, nullptr, QStringLiteral("t"), QString(), QStringLiteral(";"),
                                  QString(), false, true, grwFireDAC, ddMYSQL, false),
              QStringLiteral("CREATE TABLE t (\r\n  id int NOT NULL auto_increment,\r\n  `Full Name` varchar(30) "
                             "CHARACTER SET utf8mb4,\r\n  PRIMARY KEY (id)\r\n) AUTO_INCREMENT=7;\r\n"));
    // The same definitions for PostgreSQL: the column name, length and key remain, the MySQL
    // clauses must go, and the text is generated, hence VARCHAR in upper case.
    const QString pg = BuildCreateTableSQL(nullptr, &defs, nullptr, nullptr, QStringLiteral("t"), QString(),
                                           QStringLiteral(";"), QString(), false, true, grwFireDAC, ddPGSQL, false);
    // Ignores case so that the clause is caught whether it was copied from the definition or
    // generated.
    EXPECT_FALSE(pg.contains(QLatin1String("auto_increment"), Qt::CaseInsensitive)) << pg.toStdString();
    EXPECT_FALSE(pg.contains(QLatin1String("CHARACTER SET"))) << pg.toStdString();
    EXPECT_TRUE(pg.contains(QLatin1String("\"Full Name\" VARCHAR(30)"))) << pg.toStdString();
    EXPECT_TRUE(pg.contains(QLatin1String("PRIMARY KEY (id)"))) << pg.toStdString();
}

// ---- indexes and comments ---------------------------------------------------

QStringList commentStatements(TDBDrv drv, int *count = nullptr)
{
    auto m = exportTableMappings(drv);
    NormalizeFieldMappingTargetNames(m.get(), drv, grwFireDAC, fmbAuto);
    auto comments = exportTableComments();
    TStringList list;
    // Appends the statements to the list and returns their number. The leading null means there is
    // no connection, which matters for MySQL, where a column comment can only be set by restating
    // the column.
    const int n = BuildCreateIndexSQL(nullptr, comments.get(), m.get(), QStringLiteral("Order Lines"), QString(),
                                      kTableComment, QStringLiteral(";"), true, true, true, grwFireDAC, drv, list,
                                      nullptr);
    // The count is optional, as just one of the callers compares it with the list.
    if (count)
        *count = n;
    // Copied into a QStringList so that the tests can compare it as a whole and get readable
    // output on failure.
    QStringList out;
    for (qsizetype i = 0; i < list.Count(); ++i)
        out << list[i];
    return out;
}

TEST(CommentStatements, PerDialect)
{
    // Starts at a value no call returns, so a count that was never written fails the check.
    int count = -1;
    // The table comes first, then the columns in mapping order. Only two mappings have a
    // description, one with its own text and one with the marker for the source comment, which
    // makes three statements. The remark column has the marker in its SQL text but no description,
    // so it gets none.
    EXPECT_EQ(commentStatements(ddPGSQL, &count),
              (QStringList{"COMMENT ON TABLE \"Order Lines\" IS 'Orders ''exported''';",
                           "COMMENT ON COLUMN \"Order Lines\".\"Customer Name\" IS 'It''s the buyer';",
                           "COMMENT ON COLUMN \"Order Lines\".notes IS 'Free text, ''quoted''';"}));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(commentStatements(ddORA),
              (QStringList{"COMMENT ON TABLE \"Order Lines\" IS 'Orders ''exported''';",
                           "COMMENT ON COLUMN \"Order Lines\".\"Customer Name\" IS 'It''s the buyer';",
                           "COMMENT ON COLUMN \"Order Lines\".NOTES IS 'Free text, ''quoted''';"}));
    // The extended property names the column itself, not its quoted form.
    const QStringList mssql = commentStatements(ddMSSQL);
    // Has to stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(mssql.size(), 3);
    // The comment sits in a literal inside another literal, so its apostrophes are doubled twice:
    // 'quoted' becomes ''quoted'' and then ''''quoted''''. The closing quote of the inner literal
    // is doubled once, which makes six apostrophes in a row after the word.
    EXPECT_EQ(mssql[2], QStringLiteral("EXECUTE sp_executesql N'DECLARE @schema_name sysname;\r\n"
                                       "SET @schema_name = SCHEMA_NAME();\r\nEXECUTE sp_addextendedproperty\r\n"
                                       "  N''MS_Description''\r\n  ,N''Free text, ''''quoted''''''\r\n  ,N''SCHEMA''\r\n"
                                       "  ,@schema_name\r\n  ,N''TABLE''\r\n  ,N''Order Lines''\r\n  ,N''COLUMN''\r\n"
                                       "  ,N''notes''';"));
    EXPECT_TRUE(mssql[1].endsWith(QStringLiteral("  ,N''COLUMN''\r\n  ,N''Customer Name''';")));
    // Without a server to ask, MySQL restates the column from its mapping,
    // whose text holds the comment already.
    EXPECT_EQ(commentStatements(ddMYSQL),
              (QStringList{"ALTER TABLE `Order Lines` COMMENT 'Orders ''exported''';",
                           "ALTER TABLE `Order Lines` MODIFY `Customer Name` VARCHAR(40) COMMENT 'It''s the buyer';",
                           "ALTER TABLE `Order Lines` MODIFY notes MEDIUMTEXT COMMENT 'Free text, ''quoted''';"}));
    // Dialects without comments, and the index statements of a target
    // other than the file tables' engine: nothing.
    EXPECT_TRUE(commentStatements(ddFB).isEmpty());
    EXPECT_TRUE(commentStatements(ddSQLite).isEmpty());
}

} // namespace
} // namespace tabulix
