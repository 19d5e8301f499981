/*
 * Checks how an object name is written into SQL, by running QuoteDBObjectName over one table of
 * cases and comparing each result with the exact expected text. A case joins an object type, a
 * name, an optional schema, a dialect and an engine, and any of these can change the result. The
 * cases are independent and need no connection, so a new rule is covered by adding a row.
 */
#include "wzcommon/dialects/WZTblUtilsObjectName.h"

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Letter case matters where the server folds unquoted names: PostgreSQL folds to lower case, so
// Orders is quoted, while Oracle and Firebird fold to upper case, so Emp and Mixed are quoted and
// SCOTT and CUSTOMER are not. A dot splits a table name but not a constraint name: for Oracle,
// pk.x becomes two quoted parts as a TABLE and one as a CONSTRAINT.
TEST(QuoteDBObjectName, QuotesEachDialectAndEngineItsOwnWay)
{
    // The schema is put in front only in some cases: public and shop are, dbo for SQL Server is
    // not, and a name that already has its backquotes comes back unchanged without shop.
    const struct {
        const char *type, *name, *schema;
        TDBDrv drv;
        TDbEngine engine;
        const char *expected;
    } cases[] = {
        // Blank names and the names of users and roles.
        {"TABLE", "  ", "", ddPGSQL, grwFireDAC, "  "},
        {"USER", "Joe", "", ddPGSQL, grwFireDAC, "\"Joe\""},
        {"ROLE", "reader", "", ddRedshift, grwFireDAC, "reader"},
        {"ROLE", "Joe Smith", "", ddORA, grwFireDAC, "Joe Smith"},
        // Files: the local SQL of the alias table writes file names in
        // double quotes; ADO drops dBase extensions and brackets what its
        // SQL would misread.
        {"TABLE", "orders.dbf", "", ddDBASE, grwBDE, "\"orders.dbf\""},
        {"TABLE", "orders", "", ddDBASE, grwBDE, "orders"},
        {"TABLE", "orders.dbf", "", ddDBASE, grwFireDAC, "orders.dbf"},
        {"TABLE", "orders.dbf", "", ddDBASE, grwADO, "orders"},
        {"TABLE", "my orders.dbf", "", ddDBASE, grwADO, "[my orders]"},
        {"TABLE", "sales-2024", "", ddTXT, grwADO, "[sales-2024]"},
        {"TABLE", "select", "", ddACCESS, grwADO, "[select]"},
        {"TABLE", "Sheet1$", "", ddExcel, grwADO, "[Sheet1$]"},
        {"TABLE", "Sales", "", ddExcel, grwADO, "Sales"},
        {"TABLE", "Umsätze", "", ddCSV, grwADO, "Umsätze"},
        // The server dialects through their own quoting.
        {"TABLE", "Orders", "", ddPGSQL, grwFireDAC, "\"Orders\""},
        {"TABLE", "public.Orders", "", ddPGSQL, grwFireDAC, "public.\"Orders\""},
        {"TABLE", "public.order items", "", ddPGSQL, grwFireDAC, "public.\"order items\""},
        {"TABLE", "sales.order  items", "", ddPGSQL, grwFireDAC, "sales.\"order  items\""},
        {"TABLE", "order items", "public", ddPGSQL, grwFireDAC, "public.\"order items\""},
        {"TABLE", "shop.order items", "", ddMYSQL, grwFireDAC, "shop.`order items`"},
        {"TABLE", "dbo.order items", "", ddMSSQL, grwFireDAC, "dbo.[order items]"},
        {"CONSTRAINT", "pk.orders", "", ddPGSQL, grwFireDAC, "\"pk.orders\""},
        {"TABLE", "SCOTT.Emp", "", ddORA, grwFireDAC, "SCOTT.\"Emp\""},
        {"TABLE", "pk.x", "", ddORA, grwFireDAC, "\"pk\".\"x\""},
        {"CONSTRAINT", "pk.x", "", ddORA, grwFireDAC, "\"pk.x\""},
        {"TABLE", "my table", "dbo", ddMSSQL, grwFireDAC, "[my table]"},
        {"SCHEMA", "my db", "", ddMYSQL, grwFireDAC, "`my db`"},
        {"TABLE", "`order`", "shop", ddMYSQL, grwFireDAC, "`order`"},
        {"TABLE", "shop.order", "", ddMYSQL, grwFireDAC, "shop.`order`"},
        {"TABLE", "order", "shop", ddMYSQL, grwFireDAC, "shop.`order`"},
        {"TABLE", "order", "shop", ddMYSQL, grwBDE, "shop.order"},
        // Every other dialect: double quotes for names with characters SQL
        // reads as punctuation, a doubled quote inside.
        {"TABLE", "RDB$RELATIONS", "", ddIB, grwIB, "RDB$RELATIONS"},
        {"TABLE", "My Table", "", ddIB, grwIB, "\"My Table\""},
        {"TABLE", "Mixed", "", ddFB, grwFireDAC, "\"Mixed\""},
        {"TABLE", "CUSTOMER", "", ddFB, grwFireDAC, "CUSTOMER"},
        {"TABLE", "A\"B C", "", ddFB, grwFireDAC, "\"A\"\"B C\""},
        {"TABLE", "\"Quoted\"", "", ddFB, grwFireDAC, "\"Quoted\""},
        {"TABLE", "plain_name", "", ddSQLite, grwFireDAC, "plain_name"},
        {"TABLE", "my-table.2024", "", ddSQLite, grwFireDAC, "my-table.2024"},
        {"TABLE", "my table", "", ddSQLite, grwFireDAC, "\"my table\""},
        {"TABLE", "Ünïcode", "", ddSQLite, grwFireDAC, "Ünïcode"},
        {"TABLE", "dbo.my table", "", ddSYBASE, grwFireDAC, "\"dbo\".\"my table\""},
    };
    // The literals are read as UTF-8 and toStdString gives UTF-8 back, so names such as Umsätze
    // compare byte for byte. EXPECT_EQ lets the remaining rows run after a mismatch, and the
    // message names the failing row with its dialect and engine as numbers.
    for (const auto &c : cases) {
        EXPECT_EQ(QuoteDBObjectName(QString::fromUtf8(c.type), QString::fromUtf8(c.name), QString::fromUtf8(c.schema),
                                    c.drv, c.engine)
                      .toStdString(),
                  c.expected)
            << c.type << " " << c.name << " for " << int(c.drv) << "/" << int(c.engine);
    }
}

} // namespace
