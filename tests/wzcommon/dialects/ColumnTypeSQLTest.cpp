/*
 * Checks the column type text that GetColumnTypeSQL builds for a target dialect from a field
 * definition, a column definition or both. Apart from the write-back test, the cases stand in
 * tables: a loop builds a fresh definition from a row, makes the call and compares the text. A
 * column definition may also be changed by the call when the update flag is set, so several tests
 * read its type, size and scale afterwards. The largest test reads its expectations from a fixture
 * file and finds enum values by their position in two name arrays, then counts the combinations to
 * prove that the file leaves none out.
 */
#include "tests/support/TestSupport.h"
#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <iterator>

using namespace tabulix;

namespace {

// Adds a column named c and returns the entry so that a test can pass it on and read it back. The
// parameters are ordered for the case tables, not as AddItem takes them: there required comes
// before size, computed follows the default, and the full type text is the last but one. Calling
// it again on the same list adds another c, which the write-back test relies on.
TwzColDef *addDef(TwzColDefs &defs, TFieldType type, int size, int scale, bool required, const char *sqlType,
                  const char *defaultValue = "", const char *full = "", const char *computed = "")
{
    // The two plain false values and the empty strings fill properties that no case here varies.
    // Keep them in place when AddItem changes, since neighbouring arguments of the same type would
    // swap without a compile error.
    return defs.AddItem(QStringLiteral("c"), type, required, size, scale, QString::fromUtf8(sqlType),
                        QString::fromUtf8(defaultValue), QString::fromUtf8(computed), QString(), QString(), QString(),
                        QString(), false, false, QString::fromUtf8(full), QString());
}

TEST(GetColumnTypeSQL, FromFieldDefinitions)
{
    // For ftBCD the size is the scale, and no precision is given, so the target supplies its own:
    // scale 2 becomes NUMBER(38, 2) for Oracle but DECIMAL(20, 2) for SQL Server. For strings the
    // size is the length, with 0 becoming VARCHAR(10) on SQLite. The pair 4000 and 4001 marks the
    // last memo size that still fits VARCHAR2 and the first that needs a CLOB.
    const struct {
        TFieldType type;
        int size;
        bool required;
        TDbEngine engine;
        TDBDrv target;
        const char *expected;
    } cases[] = {
        {ftString, 300, false, grwADO, ddACCESS, "MEMO"},
        {ftString, 255, false, grwADO, ddDBASE, "CHAR(254)"},
        {ftString, 300, false, grwBDE, ddPDOX, "BLOB(240, 1)"},
        {ftString, 300, false, grwBDE, ddDBASE, "BLOB(254, 1)"},
        {ftBCD, 2, false, grwFireDAC, ddORA, "NUMBER(38, 2)"},
        {ftBCD, 2, false, grwFireDAC, ddMSSQL, "DECIMAL(20, 2)"},
        {ftBCD, 2, false, grwADO, ddTXT, "FLOAT"},
        {ftCurrency, 0, false, grwFireDAC, ddFB, "NUMERIC(18, 4)"},
        {ftString, 40, true, grwFireDAC, ddPGSQL, "VARCHAR(40) NOT NULL"},
        {ftString, 0, false, grwFireDAC, ddSQLite, "VARCHAR(10)"},
        {ftInteger, 0, true, grwFireDAC, ddFB, "INTEGER NOT NULL"},
        {ftBoolean, 0, false, grwFireDAC, ddMYSQL, "TINYINT(1)"},
        {ftBlob, 0, false, grwADO, ddDBASE, "TEXT(254)"},
        {ftMemo, 0, false, grwFireDAC, ddMSSQL, "TEXT"},
        {ftMemo, 4000, false, grwFireDAC, ddORA, "VARCHAR2(4000)"},
        {ftMemo, 4001, false, grwFireDAC, ddORA, "CLOB"},
        {ftMemo, 65535, false, grwFireDAC, ddORA, "CLOB"},
        {ftDateTime, 0, false, grwFireDAC, ddORA, "DATE"},
        {ftGuid, 0, false, grwFireDAC, ddPGSQL, "UUID"},
    };
    // With no column definition and ddUnknown as the source, the field definition is all the call
    // has to go on. A mismatch does not end the loop, so one run reports all the rows that differ,
    // with the enum numbers of field type and target.
    for (const auto &c : cases) {
        TFieldDef fd;
        fd.Name = QStringLiteral("c");
        fd.DataType = c.type;
        fd.Size = c.size;
        fd.Required = c.required;
        EXPECT_EQ(GetColumnTypeSQL(&fd, nullptr, c.engine, c.target, false, ddUnknown).toStdString(), c.expected)
            << int(c.type) << " -> " << int(c.target);
    }
}

TEST(GetColumnTypeSQL, FromColumnDefinitionsAcrossDialects)
{
    // A scale of -1 stands for none. The first two rows differ in the target alone: Oracle to
    // Oracle returns the stored full text, while Oracle to PostgreSQL builds the text anew from
    // type, size 30 and the required flag. Rows whose source is ddUnknown give the default without
    // quotes, and the expected text has them added, with It's becoming 'It''s'.
    const struct {
        TFieldType type;
        int size, scale;
        bool required;
        const char *sqlType, *defaultValue, *full, *computed;
        TDBDrv source, target;
        const char *expected;
    } cases[] = {
        // The stored full text stands when the dialect does not change.
        {ftString, 30, -1, true, "VARCHAR2", "", "VARCHAR2(30) NOT NULL", "", ddORA, ddORA, "VARCHAR2(30) NOT NULL"},
        {ftString, 30, -1, true, "VARCHAR2", "", "VARCHAR2(30) NOT NULL", "", ddORA, ddPGSQL, "VARCHAR(30) NOT NULL"},
        // Unsized strings from another dialect get 8190 characters.
        {ftString, 0, -1, false, "text", "", "", "", ddPGSQL, ddMYSQL, "VARCHAR(8190)"},
        {ftString, 0, -1, false, "text", "", "", "", ddPGSQL, ddORA, "CLOB"},
        {ftString, 0, -1, false, "text", "", "", "", ddPGSQL, ddMSSQL, "VARCHAR(max)"},
        {ftWideString, 0, -1, false, "text", "", "", "", ddPGSQL, ddMSSQL, "NVARCHAR(max)"},
        // Oracle's VARCHAR2 stops at 4000: a longer memo becomes a CLOB.
        {ftMemo, 8000, -1, false, "varchar", "", "", "", ddMSSQL, ddORA, "CLOB"},
        {ftMemo, 4000, -1, false, "varchar", "", "", "", ddMSSQL, ddORA, "VARCHAR2(4000)"},
        // Defaults: functions are dropped between dialects, numbers and
        // literals kept.
        {ftDateTime, 0, -1, false, "datetime", "getdate()", "", "", ddMSSQL, ddPGSQL, "TIMESTAMP"},
        {ftInteger, 0, -1, false, "int", "0", "", "", ddMSSQL, ddPGSQL, "INTEGER DEFAULT 0"},
        {ftString, 10, -1, false, "varchar", "'abc'", "", "", ddMSSQL, ddPGSQL, "VARCHAR(10) DEFAULT 'abc'"},
        {ftString, 10, -1, false, "varchar", "'abc'", "", "", ddMSSQL, ddSQLite, "VARCHAR(10)"},
        {ftInteger, 0, -1, false, "int", "0", "", "", ddMSSQL, ddSQLite, "INTEGER DEFAULT 0"},
        // A computed column keeps its expression in its own dialect only.
        {ftInteger, 0, -1, false, "int", "", "", "[a]*2", ddMSSQL, ddMSSQL, "AS [a]*2"},
        {ftInteger, 0, -1, false, "int", "", "", "[a]*2", ddMSSQL, ddPGSQL, "INTEGER"},
        {ftBCD, 0, 0, false, "NUMERIC", "", "", "", ddFB, ddFB, "DECIMAL(18, 0)"},
        {ftUnknown, 8, -1, false, "geometry", "", "", "", ddPGSQL, ddPGSQL, "geometry(8)"},
        {ftString, 20, -1, false, "VARCHAR", "x", "", "", ddUnknown, ddFB, "VARCHAR(20) DEFAULT 'x'"},
        {ftString, 20, -1, true, "VARCHAR", "It's", "", "", ddUnknown, ddMYSQL, "VARCHAR(20) NOT NULL DEFAULT 'It''s'"},
    };
    for (const auto &c : cases) {
        // The list lives for one case, so nothing a call might leave in a column reaches the next
        // row.
        TwzColDefs defs;
        TwzColDef *def = addDef(defs, c.type, c.size, c.scale, c.required, c.sqlType, c.defaultValue, c.full,
                                c.computed);
        EXPECT_EQ(GetColumnTypeSQL(nullptr, def, grwFireDAC, c.target, false, c.source).toStdString(), c.expected)
            << c.sqlType << " " << int(c.source) << " -> " << int(c.target);
    }
}

TEST(GetColumnTypeSQL, UpdateWritesTheChosenTypeBack)
{
    TwzColDefs defs;
    TwzColDef *def = addDef(defs, ftDateTime, 0, -1, true, "datetime", "getdate()");
    // Source and target differ, so getdate() is dropped, and the update flag makes that loss
    // permanent in the column. The plain type and the full text are stored apart: NOT NULL belongs
    // to the full text alone.
    EXPECT_EQ(GetColumnTypeSQL(nullptr, def, grwFireDAC, ddPGSQL, true, ddMSSQL).toStdString(), "TIMESTAMP NOT NULL");
    EXPECT_EQ(def->SQLType().toStdString(), "TIMESTAMP");
    EXPECT_EQ(def->SQLTypeFull().toStdString(), "TIMESTAMP NOT NULL");
    EXPECT_TRUE(def->DefaultValue().isEmpty());
    // The column went in with size 0 and comes back with -1, the value that stands for no size
    // after a write-back.
    EXPECT_EQ(def->Size(), -1);

    // From a field definition with the update flag, the field definition
    // decides and the column definition receives the result.
    TFieldDef fd;
    // No precision is set, so Oracle's 38 has to come from the dialect. The column below starts as
    // a VARCHAR(5) that shares nothing with this definition, which shows that its old type, size
    // and full text are all replaced.
    fd.DataType = ftBCD;
    fd.Size = 2;
    TwzColDef *other = addDef(defs, ftString, 5, -1, false, "VARCHAR", "", "VARCHAR(5)");
    EXPECT_EQ(GetColumnTypeSQL(&fd, other, grwFireDAC, ddORA, true, ddUnknown).toStdString(), "NUMBER(38, 2)");
    EXPECT_EQ(other->DataType(), ftBCD);
    // Size means different things in the two definitions. In the field definition of a decimal it
    // is the scale, here 2; in the column definition it is the precision, here 38, and the scale
    // has a property of its own.
    EXPECT_EQ(other->Size(), 38);
    EXPECT_EQ(other->Scale(), 2);
    EXPECT_EQ(other->SQLTypeFull().toStdString(), "NUMBER(38, 2)");

    // Without the flag the stored full text is used as it stands.
    TwzColDef *kept = addDef(defs, ftString, 30, -1, false, "VARCHAR2", "", "VARCHAR2(30 CHAR)");
    // The word CHAR inside the brackets is held by none of the other properties, so this result
    // can come from nowhere but the stored full text. Source and target are both Oracle, which is
    // what lets that text stand.
    EXPECT_EQ(GetColumnTypeSQL(nullptr, kept, grwFireDAC, ddORA, false, ddORA).toStdString(), "VARCHAR2(30 CHAR)");
}

// A decimal whose precision and scale are not known (PostgreSQL's numeric
// without a size, a driver that declares none) may hold any fraction: no
// dialect gets a made-up precision without a scale, which would keep integers
// only or, for FLOAT(20), single precision. A declared scale or precision
// keeps its sizes.
TEST(GetColumnTypeSQL, DecimalsOfUnknownPrecisionKeepTheirFractions)
{
    // In a field definition a scale of 0 counts as unknown when the precision is 0 too, but as
    // declared beside a real precision: 0 and 0 give NUMERIC for PostgreSQL, 12 and 0 give
    // NUMERIC(12, 0). With a scale but no precision the dialect fills in the digits, so 0 and 2
    // give NUMERIC(20, 2).
    const struct {
        int precision, scale; // as the field definition gives them
        TDBDrv target;
        const char *expected;
    } fieldCases[] = {
        {0, 0, ddPGSQL, "NUMERIC"},
        {0, -1, ddPGSQL, "NUMERIC"},
        {0, 0, ddORA, "NUMBER"},
        {0, 0, ddMSSQL, "FLOAT"},
        {0, 0, ddMYSQL, "DOUBLE"},
        {0, 0, ddMariaDB, "DOUBLE"},
        {0, 0, ddFB, "DOUBLE PRECISION"},
        {0, 0, ddRedshift, "DOUBLE PRECISION"},
        {0, 0, ddSQLite, "FLOAT"},
        // Declared sizes stay as they are.
        {12, 2, ddPGSQL, "NUMERIC(12, 2)"},
        {12, 0, ddPGSQL, "NUMERIC(12, 0)"},
        {12, 0, ddMSSQL, "DECIMAL(12, 0)"},
        {10, 3, ddORA, "NUMBER(10, 3)"},
        {0, 2, ddPGSQL, "NUMERIC(20, 2)"},
        {0, 2, ddMariaDB, "DECIMAL(20, 2)"},
        {0, 4, ddFB, "DECIMAL(18, 4)"},
        // Tables in files keep their own decimal rules.
        {0, 0, ddCSV, "FLOAT"},
    };
    for (const auto &c : fieldCases) {
        // Both decimal field types must give the same text, so a rule added for one of them has to
        // cover the other.
        for (const TFieldType type : {ftBCD, ftFMTBcd}) {
            TFieldDef fd;
            fd.Name = QStringLiteral("amount");
            fd.DataType = type;
            fd.Precision = c.precision;
            // The scale goes into Size, where a field definition keeps it for decimals; Precision
            // holds the total number of digits.
            fd.Size = c.scale;
            EXPECT_EQ(GetColumnTypeSQL(&fd, nullptr, grwFireDAC, c.target, false, ddUnknown).toStdString(), c.expected)
                << c.precision << "," << c.scale << " -> " << int(c.target);
        }
    }
    // The file tables' local SQL: a decimal of unknown scale becomes a real,
    // which keeps the fraction; a known scale keeps its DECIMAL.
    const struct {
        bool fromColumn; // a column definition, else a field definition
        int precision, scale;
        const char *expected;
    } localCases[] = {
        {false, 0, 0, "FLOAT"},          {false, 0, -1, "FLOAT"},         {false, 10, 2, "DECIMAL(10, 2)"},
        {false, 0, 2, "DECIMAL(12, 2)"}, {true, 0, -1, "FLOAT"},          {true, 10, -1, "FLOAT"},
        {true, 0, 2, "DECIMAL(12, 2)"},  {true, 10, 0, "DECIMAL(10, 0)"},
    };
    for (const auto &c : localCases) {
        // The three local targets share one expected text per row. A missing precision with scale
        // 2 becomes 12 digits here, not the 20 used for PostgreSQL above.
        for (const TDBDrv target : {ddBdeStd, ddDBASE, ddPDOX}) {
            QString text;
            if (c.fromColumn) {
                TwzColDefs defs;
                TwzColDef *def = addDef(defs, ftBCD, c.precision, c.scale, false, "");
                text = GetColumnTypeSQL(nullptr, def, grwBDE, target, true, ddUnknown);
                // Text and stored scale must agree after the write-back. A precision of 10 with
                // scale -1 gives FLOAT and has to leave the scale below zero; 10 with scale 0
                // gives DECIMAL(10, 0) and has to leave it at zero or above. Otherwise a later
                // call on the same column could choose the other type.
                EXPECT_EQ(def->Scale() < 0, text == QLatin1String("FLOAT")) << "written back: " << def->Scale();
            } else {
                // The field definition branch uses ftFMTBcd while the column branch uses ftBCD,
                // and both are held to the same local rules.
                TFieldDef local;
                local.DataType = ftFMTBcd;
                local.Precision = c.precision;
                local.Size = c.scale;
                text = GetColumnTypeSQL(&local, nullptr, grwBDE, target, false, ddUnknown);
            }
            EXPECT_EQ(text.toStdString(), c.expected)
                << c.fromColumn << " " << c.precision << "," << c.scale << " -> " << int(target);
        }
    }

    // Column definitions say an unknown scale with -1; scale 0 is a
    // declared one.
    const struct {
        // Here size is the precision. Compare the row 0, 0 with the field definition cases: there
        // it gave a bare NUMERIC, here the scale 0 is declared, so the missing precision is filled
        // in and the text is NUMERIC(20, 0). Both 0 and -1 stand for a missing precision.
        int size, scale;
        TDBDrv source, target;
        const char *expected;
    } columnCases[] = {
        // No precision and no scale.
        {0, -1, ddMSSQL, ddPGSQL, "NUMERIC"},
        {0, -1, ddPGSQL, ddORA, "NUMBER"},
        {0, -1, ddPGSQL, ddMSSQL, "FLOAT"},
        {0, -1, ddPGSQL, ddMYSQL, "DOUBLE"},
        {-1, -1, ddORA, ddFB, "DOUBLE PRECISION"},
        // Declared scales.
        {0, 0, ddFB, ddPGSQL, "NUMERIC(20, 0)"},
        {9, 2, ddFB, ddPGSQL, "NUMERIC(9, 2)"},
    };
    for (const auto &c : columnCases) {
        TwzColDefs defs;
        TwzColDef *def = addDef(defs, ftBCD, c.size, c.scale, false, "NUMERIC");
        // The update flag is set so that the column takes over the target's type, which the second
        // half of the loop then depends on.
        EXPECT_EQ(GetColumnTypeSQL(nullptr, def, grwFireDAC, c.target, true, c.source).toStdString(), c.expected)
            << c.size << "," << c.scale << " -> " << int(c.target);
        // What is written back gives the same text again.
        TwzColDef again;
        again.Assign(def);
        // Without clearing the full text, the second call could simply hand back what the first
        // one stored. Now the text has to be rebuilt from the type, size and scale that were
        // written back, with the source dialect given as unknown.
        again.SetSQLTypeFull(QString());
        EXPECT_EQ(GetColumnTypeSQL(nullptr, &again, grwFireDAC, c.target, false, ddUnknown).toStdString(), c.expected);
    }
}

// The position of a name is its enum value: the table test finds ftString at index 1 and casts 1
// to TFieldType. A new field type therefore has to be entered at the same place as in the enum.
const char *const fieldTypeNames[] = {
    "ftUnknown",    "ftString",          "ftSmallint",      "ftInteger",     "ftWord",         "ftBoolean",
    "ftFloat",      "ftCurrency",        "ftBCD",           "ftDate",        "ftTime",         "ftDateTime",
    "ftBytes",      "ftVarBytes",        "ftAutoInc",       "ftBlob",        "ftMemo",         "ftGraphic",
    "ftFmtMemo",    "ftParadoxOle",      "ftDBaseOle",      "ftTypedBinary", "ftCursor",       "ftFixedChar",
    "ftWideString", "ftLargeint",        "ftADT",           "ftArray",       "ftReference",    "ftDataSet",
    "ftOraBlob",    "ftOraClob",         "ftVariant",       "ftInterface",   "ftIDispatch",    "ftGuid",
    "ftTimeStamp",  "ftFMTBcd",          "ftFixedWideChar", "ftWideMemo",    "ftOraTimeStamp", "ftOraInterval",
    "ftLongWord",   "ftShortint",        "ftByte",          "ftExtended",    "ftConnection",   "ftParams",
    "ftStream",     "ftTimeStampOffset", "ftObject",        "ftSingle"};
// Catches a missing or extra name, but not two names that have changed places; the order must be
// kept by hand.
static_assert(std::size(fieldTypeNames) == FieldTypeCount);

// Ordered like TDBDrv, because the index of a name found here is cast to that type. The same care
// applies as for the field types: the assertion below compares the length, not the order.
const char *const drvNames[] = {"ddBdeStd",      "ddUnknown",   "ddDBASE",    "ddPDOX",        "ddASCII",
                                "ddTXT",         "ddHTML",      "ddSQL",      "ddACCESS",      "ddIB",
                                "ddFB",          "ddPGSQL",     "ddRedshift", "ddIngres",      "ddSQLBase",
                                "ddPervasive",   "ddORA",       "ddMSSQL",    "ddMSSQLCE",     "ddMYSQL",
                                "ddMariaDB",     "ddSYBASE",    "ddINFORMIX", "ddDB2",         "ddSQLite",
                                "ddDBISAM",      "ddAbsDB",     "ddTeradata", "ddSQLAnywhere", "ddAdvantageDB",
                                "ddLotus",       "ddExcelXlsx", "ddExcelXML", "ddExcel",       "ddExcelOLE",
                                "ddSylk",        "ddOds",       "ddWordOLE",  "ddXML",         "ddCSV",
                                "ddDBASESimple", "ddFoxPro",    "ddVFoxPro",  "ddRTF",         "ddPDF",
                                "ddJSON",        "ddCustom"};
static_assert(std::size(drvNames) == DBDrvCount);

// The sizes a field definition gives around the limits of the dialects.
const int tableSizes[] = {0, 1, 255, 256, 4001, 8001, 16383, -1};

// The engines whose local rules differ, with the targets they matter for.
struct EngineTargets {
    TDbEngine engine;
    const char *name;
    QList<TDBDrv> targets; // empty: every target
};
// The names are the second word of a line in the fixture file. An engine with a list adds as many
// targets to the final count as the list has, while an empty list adds DBDrvCount of them.
const EngineTargets tableEngines[] = {
    {grwFireDAC, "FireDAC", {}},
    {grwBDE, "BDE", {ddBdeStd, ddDBASE, ddPDOX}},
    {grwADO, "ADO", {ddDBASE}},
};

// Every field type for every target: the table holds, per field type, engine
// and group of targets, the type texts for each of tableSizes.
TEST(GetColumnTypeSQL, EveryFieldTypeForEveryTargetAsTheTableSays)
{
    // A line holds a field type, an engine and one or more targets, parted by single blanks, then
    // a colon and a blank, then the type texts parted by a bar with a blank on either side.
    // Targets that give the same texts can thus share a line.
    QFile file(test::fixturePath(QStringLiteral("dialects/column_types.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Returns -1 for an unknown name, which the assertions at the calls turn into a failure that
    // shows the line. The array is taken by reference so that std::size works for both name lists.
    auto indexOf = [](const auto &names, const QString &name) {
        for (int i = 0; i < int(std::size(names)); ++i)
            if (name == QLatin1String(names[i]))
                return i;
        return -1;
    };
    // Holds one key per field type, engine and target. It finds repeated entries during the
    // reading and gives the number of combinations at the end.
    QSet<QString> seen;
    int checked = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The first colon followed by a blank ends the head. A line without one gives -1 and fails
        // the assertion below, as does a line with nothing before the colon.
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        ASSERT_GT(colon, 0) << line.toStdString();
        const QStringList head = line.left(colon).split(u' ');
        const QStringList expected = line.mid(colon + 2).split(QStringLiteral(" | "));
        ASSERT_GE(head.size(), 3) << line.toStdString();
        // The texts are matched to tableSizes by position, so adding a size there means adding a
        // text to each line of the file.
        ASSERT_EQ(expected.size(), qsizetype(std::size(tableSizes))) << line.toStdString();
        const int type = indexOf(fieldTypeNames, head[0]);
        ASSERT_GE(type, 0) << line.toStdString();
        const auto engine = std::find_if(std::begin(tableEngines), std::end(tableEngines),
                                         [&](const EngineTargets &e) { return head[1] == QLatin1String(e.name); });
        ASSERT_NE(engine, std::end(tableEngines)) << line.toStdString();
        // The words after field type and engine are targets, and all of them are checked against
        // the same list of texts.
        for (const QString &target : head.mid(2)) {
            const int drv = indexOf(drvNames, target);
            ASSERT_GE(drv, 0) << line.toStdString();
            EXPECT_FALSE(seen.contains(head[0] + u' ' + head[1] + u' ' + target))
                << "listed twice: " << line.toStdString();
            seen.insert(head[0] + u' ' + head[1] + u' ' + target);
            for (int i = 0; i < int(std::size(tableSizes)); ++i) {
                TFieldDef fd;
                fd.DataType = TFieldType(type);
                // What the number means depends on the field type: a length for strings, the scale
                // for decimals. The value -1 checks a negative size as well.
                fd.Size = tableSizes[i];
                EXPECT_EQ(GetColumnTypeSQL(&fd, nullptr, engine->engine, TDBDrv(drv), false, ddUnknown).toStdString(),
                          expected[i].toStdString())
                    << head[0].toStdString() << " " << head[1].toStdString() << " " << target.toStdString() << " size "
                    << tableSizes[i];
                ++checked;
            }
        }
    }
    // Nothing left out: every field type with every target the engine covers.
    int pairs = 0;
    // With 52 field types and 47 targets this comes to 52 * (47 + 3 + 1) = 2652 combinations, and
    // with the eight sizes to 21216 comparisons.
    for (const EngineTargets &e : tableEngines)
        pairs += FieldTypeCount * (e.targets.size() ? int(e.targets.size()) : DBDrvCount);
    EXPECT_EQ(seen.size(), pairs);
    // A combination listed twice leaves the set unchanged but raises this count, so the two totals
    // together rule out both gaps and repeats.
    EXPECT_EQ(checked, pairs * int(std::size(tableSizes)));
}

// The rules that look at the source column's own type name.
TEST(GetColumnTypeSQL, SourceTypeNamesThatDecideTheType)
{
    // The stored type is the column's SQLType after the call, which leaves the size out: FLOAT(53)
    // is stored as FLOAT, point(12) as point. The two ftAutoInc rows have the same field type and
    // target, so the source name alone decides between BIGSERIAL and INTEGER.
    const struct {
        TFieldType type;
        int size;
        const char *sqlType;
        TDBDrv target;
        const char *expected, *storedType;
    } cases[] = {
        {ftFloat, 0, "double precision", ddFB, "DOUBLE PRECISION", "DOUBLE PRECISION"},
        // A float with a precision and no scale is a double.
        {ftFloat, 8, "FLOAT", ddFB, "FLOAT(53)", "FLOAT"},
        {ftAutoInc, 0, "bigserial", ddPGSQL, "BIGSERIAL", "BIGSERIAL"},
        {ftAutoInc, 0, "int4", ddPGSQL, "INTEGER", "INTEGER"},
        {ftMemo, 0, "tinytext", ddMYSQL, "TINYTEXT", "TINYTEXT"},
        {ftMemo, 0, "clob", ddMYSQL, "MEDIUMTEXT", "MEDIUMTEXT"},
        // An unknown field type is read from the source type's name.
        {ftUnknown, 0, "blob sub_type 1", ddFB, "BLOB SUB_TYPE 1", "BLOB SUB_TYPE 1"},
        // No rule for the field type: the source type with its size.
        {ftADT, 12, "point", ddPGSQL, "point(12)", "point"},
        {ftFloat, 60, "", ddPGSQL, "DOUBLE PRECISION", "DOUBLE PRECISION"},
        {ftFloat, 60, "", ddRedshift, "DOUBLE PRECISION", "DOUBLE PRECISION"},
    };
    for (const auto &c : cases) {
        TwzColDefs defs;
        TwzColDef *def = addDef(defs, c.type, c.size, -1, false, c.sqlType);
        // The update flag is needed for the next check, which reads the stored type back from the
        // column.
        EXPECT_EQ(GetColumnTypeSQL(nullptr, def, grwFireDAC, c.target, true, ddUnknown).toStdString(), c.expected)
            << c.sqlType;
        EXPECT_EQ(def->SQLType().toStdString(), c.storedType) << c.sqlType;
    }
    // The field type read from the name is written back.
    TwzColDefs defs;
    // The returned text was checked in the table above, so this call is made for its effect on the
    // column alone: ftUnknown has to become ftMemo.
    TwzColDef *text = addDef(defs, ftUnknown, 0, -1, false, "blob sub_type 1");
    GetColumnTypeSQL(nullptr, text, grwFireDAC, ddFB, true, ddUnknown);
    EXPECT_EQ(text->DataType(), ftMemo);
}

} // namespace
