/*
 * Runs one row-reading statement on the connection of a report's dataset and returns its first
 * field as a function value. The text is split and classified before it reaches the query, so a
 * rejected text raises without being opened. The value is mapped while the query is still open,
 * because it is read through callbacks into the current row.
 */
#include "wzreport/engine/wzReportQuery.h"

#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzreport/engine/wzReportFunctions.h"

#include <QVariant>

#include <memory>

namespace tabulix {

namespace {

// The one statement of the text that reads rows; raises otherwise.
QString readingStatement(const QString &sql, TDBDrv drv)
{
    // Counted as they come: only the first is kept.
    QString first;
    int count = 0;
    SplitSQLScript(
        sql, QStringLiteral(";"), drv,
        [&](TSQLStatement &&statement) {
            // Blank pieces do not count, so a closing separator does not turn one statement into
            // two.
            if (statement.Text.trimmed().isEmpty())
                return;
            if (count++ == 0)
                first = std::move(statement.Text);
        },
        false, false);
    // An empty text ends here as well, with a count of 0.
    if (count != 1)
        throw EDatabaseError(QStringLiteral("query_res runs one statement at a time; the text holds %1.").arg(count));
    if (GetSQLCommandType(first, drv) != sqlDmlSelect)
        throw EDatabaseError(QStringLiteral("query_res runs only statements that read rows; this one changes data."));
    return first;
}

} // namespace

TFunctionValue ReportQueryResult(const TDataSet *Dataset, const QString &SQL)
{
    std::unique_ptr<TSQLQuery> query = CreateQueryForDataset(Dataset);
    TSQLConnection &connection = *query->Connection();
    query->SetSQL(readingStatement(SQL, connection.DBDrv()));
    // Read as every dataset reads (ReadOnlyStatements.h).
    query->Open();
    TFunctionValue value;
    if (query->FieldCount() > 0) {
        const TField *field = query->Fields(0);
        TReportValueSource source;
        source.DataType = field->DataType();
        // No row counts as null. The callbacks below test for it again, so the field is not read
        // without a row.
        source.IsNull = query->IsEmpty() || field->IsNull();
        source.Text = [&] { return query->IsEmpty() ? QString() : field->AsString(); };
        source.Number = [&] { return query->IsEmpty() ? 0.0 : field->AsFloat(); };
        source.Boolean = [&] { return !query->IsEmpty() && field->AsBoolean(); };
        value = MapReportValue(source);
    }
    // Closing has to wait until MapReportValue has returned, since its callbacks refer to the
    // query and field.
    query->Close();
    return value;
}

} // namespace tabulix
