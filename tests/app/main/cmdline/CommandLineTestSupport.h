#pragma once

// What the command line's tests share: the query of a template over a
// registered SQLite file, kept unopened so that the program completes it.

#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QString>

namespace tabulix::test {

inline void describeSQLiteQuery(TWZReport &report, const QString &database, const QString &sql)
{
    TwzReportDataOptions *data = report.DataOptions();
    data->SetDataSourceType(rdstDB);
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprName, "Orders");
    attrs.SetParamValue(cprDatabase, database);
    data->SetConnectionAttrs(&attrs);
    data->SetDatasetType(rdstQuery);
    data->SetDatasetText(sql);
    data->UpdateParams();
}

} // namespace tabulix::test
