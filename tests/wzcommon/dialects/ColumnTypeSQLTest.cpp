#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

TwzColDef *addDef(TwzColDefs &defs, TFieldType type, int size, int scale, bool required, const char *sqlType,
                  const char *defaultValue = "", const char *full = "", const char *computed = "")
{
    return defs.AddItem(QStringLiteral("c"), type, required, size, scale, QString::fromUtf8(sqlType),
                        QString::fromUtf8(defaultValue), QString::fromUtf8(computed), QString(), QString(), QString(),
                        QString(), false, false, QString::fromUtf8(full), QString());
}

TEST(GetColumnTypeSQL, FromFieldDefinitions)
{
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
        {ftCurrency, 0, false, grwFireDAC, ddFB, "NUMERIC(18, 0)"},
        {ftString, 40, true, grwFireDAC, ddPGSQL, "VARCHAR(40) NOT NULL"},
        {ftString, 0, false, grwFireDAC, ddSQLite, "VARCHAR(10)"},
        {ftInteger, 0, true, grwFireDAC, ddFB, "INTEGER NOT NULL"},
        {ftBoolean, 0, false, grwFireDAC, ddMYSQL, "TINYINT(1)"},
        {ftBlob, 0, false, grwADO, ddDBASE, "TEXT(254)"},
        {ftMemo, 0, false, grwFireDAC, ddMSSQL, "TEXT"},
        {ftDateTime, 0, false, grwFireDAC, ddORA, "DATE"},
        {ftGuid, 0, false, grwFireDAC, ddPGSQL, "UUID"},
    };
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
        {ftBCD, 0, 0, false, "NUMERIC", "", "", "", ddFB, ddFB, "DECIMAL(20, 0)"},
        {ftUnknown, 8, -1, false, "geometry", "", "", "", ddPGSQL, ddPGSQL, "geometry(8)"},
        {ftString, 20, -1, false, "VARCHAR", "x", "", "", ddUnknown, ddFB, "VARCHAR(20) DEFAULT 'x'"},
        {ftString, 20, -1, true, "VARCHAR", "It's", "", "", ddUnknown, ddMYSQL, "VARCHAR(20) NOT NULL DEFAULT 'It''s'"},
    };
    for (const auto &c : cases) {
        TwzColDefs defs;
        TwzColDef *def = addDef(defs, c.type, c.size, c.scale, c.required, c.sqlType, c.defaultValue, c.full, c.computed);
        EXPECT_EQ(GetColumnTypeSQL(nullptr, def, grwFireDAC, c.target, false, c.source).toStdString(), c.expected)
            << c.sqlType << " " << int(c.source) << " -> " << int(c.target);
    }
}

TEST(GetColumnTypeSQL, UpdateWritesTheChosenTypeBack)
{
    TwzColDefs defs;
    TwzColDef *def = addDef(defs, ftDateTime, 0, -1, true, "datetime", "getdate()");
    EXPECT_EQ(GetColumnTypeSQL(nullptr, def, grwFireDAC, ddPGSQL, true, ddMSSQL).toStdString(), "TIMESTAMP NOT NULL");
    EXPECT_EQ(def->SQLType().toStdString(), "TIMESTAMP");
    EXPECT_EQ(def->SQLTypeFull().toStdString(), "TIMESTAMP NOT NULL");
    EXPECT_TRUE(def->DefaultValue().isEmpty());
    EXPECT_EQ(def->Size(), -1);

    // From a field definition with the update flag, the field definition
    // decides and the column definition receives the result.
    TFieldDef fd;
    fd.DataType = ftBCD;
    fd.Size = 2;
    TwzColDef *other = addDef(defs, ftString, 5, -1, false, "VARCHAR", "", "VARCHAR(5)");
    EXPECT_EQ(GetColumnTypeSQL(&fd, other, grwFireDAC, ddORA, true, ddUnknown).toStdString(), "NUMBER(38, 2)");
    EXPECT_EQ(other->DataType(), ftBCD);
    EXPECT_EQ(other->Size(), 38);
    EXPECT_EQ(other->Scale(), 2);
    EXPECT_EQ(other->SQLTypeFull().toStdString(), "NUMBER(38, 2)");

    // Without the flag the stored full text is used as it stands.
    TwzColDef *kept = addDef(defs, ftString, 30, -1, false, "VARCHAR2", "", "VARCHAR2(30 CHAR)");
    EXPECT_EQ(GetColumnTypeSQL(nullptr, kept, grwFireDAC, ddORA, false, ddORA).toStdString(), "VARCHAR2(30 CHAR)");
}

} // namespace
