// A script whose table the target cannot hold stops before a line is
// written: the column and the limit are named and no file is left behind.

#include "ExportTestSupport.h"

#include "wzcommon/dataexport/wzExportSQL.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace sql_export_column_limits_test {

TEST(SqlExportColumnLimits, DecimalTheTargetCannotHoldStopsTheScript)
{
    const struct {
        TDBDrv drv;
        int precision;
        const char *limit;
    } cases[] = {
        {ddFB, 40, "at most 18 digits"},
        {ddMSSQL, 39, "at most 38 digits"},
        {ddMariaDB, 100, "at most 65 digits"},
        {ddORA, 39, "at most 38 digits"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.drv));
        auto ds = std::make_unique<TMemDataSet>();
        ds->AddFieldDef(QStringLiteral("id"), ftInteger);
        ds->AddFieldDef(QStringLiteral("amount"), ftFMTBcd, 10).Precision = c.precision;
        ds->CreateDataSet();
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetValue(1);
        ds->FieldByName(QStringLiteral("amount"))->SetValue(QStringLiteral("12345678901234567890.5"));
        ds->Post();
        ds->First();

        QTemporaryDir dir;
        TWZExport2SQL e;
        e.SetTargetDBType(c.drv);
        e.SetAddDDL(true);
        // The table's columns are typed when the mappings are checked, before
        // any file is opened.
        QString message;
        try {
            exportToFile(e, *ds, dir.filePath(QStringLiteral("rows.sql")));
        } catch (const Exception &x) {
            message = x.message();
        }
        EXPECT_TRUE(message.contains(QLatin1String("amount"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.limit))) << message.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

} // namespace sql_export_column_limits_test
