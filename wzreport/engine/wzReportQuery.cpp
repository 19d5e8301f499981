#include "wzreport/engine/wzReportQuery.h"

#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/IgnoreErrors.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzreport/engine/wzReportFunctions.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <utility>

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
            if (statement.Text.trimmed().isEmpty())
                return;
            if (count++ == 0)
                first = std::move(statement.Text);
        },
        false, false);
    if (count != 1)
        throw EDatabaseError(QStringLiteral("query_res runs one statement at a time; the text holds %1.").arg(count));
    if (GetSQLCommandType(first, drv) != sqlDmlSelect)
        throw EDatabaseError(QStringLiteral("query_res runs only statements that read rows; this one changes data."));
    return first;
}

// Keeps the connection from writing while the query runs: a read-only
// transaction rolled back afterwards, or SQLite's query_only switch, or
// where the driver has neither a transaction rolled back afterwards. A
// transaction the connection already has open is left as it is.
class ReadOnlyScope {
public:
    explicit ReadOnlyScope(TSQLConnection &connection)
        : m_connection(connection)
    {
        if (m_connection.InTransaction())
            return;
        try {
            begin(m_connection.DriverName());
        } catch (...) {
            ignoreErrors<AnyError>("the failure to begin is the one worth raising", [&] { end(); });
            throw;
        }
    }
    ~ReadOnlyScope()
    {
        try {
            end();
        } catch (const Exception &) {
            // The query's own outcome is what the caller needs to hear.
        }
    }
    ReadOnlyScope(const ReadOnlyScope &) = delete;
    ReadOnlyScope &operator=(const ReadOnlyScope &) = delete;

private:
    void begin(const QString &driver)
    {
        if (driver == QLatin1String("QPSQL")) {
            m_connection.StartTransaction();
            m_mode = Transaction;
            m_connection.ExecSQL(QStringLiteral("SET TRANSACTION READ ONLY"));
        } else if (driver == QLatin1String("QMYSQL")) {
            // Applies to the next transaction only.
            m_connection.ExecSQL(QStringLiteral("SET TRANSACTION READ ONLY"));
            m_connection.StartTransaction();
            m_mode = Transaction;
        } else if (driver == QLatin1String("QSQLITE")) {
            QSqlQuery current(m_connection.Database());
            if (!current.exec(QStringLiteral("PRAGMA query_only")) || !current.next())
                TSQLConnection::RaiseSqlError(current.lastError());
            m_savedQueryOnly = current.value(0).toInt();
            current.finish();
            m_mode = QueryOnly;
            m_connection.ExecSQL(QStringLiteral("PRAGMA query_only = 1"));
        } else if (m_connection.Database().driver()->hasFeature(QSqlDriver::Transactions)) {
            // Firebird and ODBC sources: the driver cannot make the
            // transaction read-only, so whatever the statement (a selectable
            // procedure, a function) writes is rolled back with it.
            m_connection.StartTransaction();
            m_mode = Transaction;
        }
    }
    void end()
    {
        const Mode mode = std::exchange(m_mode, None);
        if (mode == Transaction && m_connection.InTransaction())
            m_connection.Rollback();
        else if (mode == QueryOnly)
            m_connection.ExecSQL(QStringLiteral("PRAGMA query_only = %1").arg(m_savedQueryOnly));
    }

    enum Mode { None, Transaction, QueryOnly };
    TSQLConnection &m_connection;
    Mode m_mode = None;
    int m_savedQueryOnly = 0;
};

} // namespace

TFunctionValue ReportQueryResult(const TDataSet *Dataset, const QString &SQL)
{
    std::unique_ptr<TSQLQuery> query = CreateQueryForDataset(Dataset);
    TSQLConnection &connection = *query->Connection();
    query->SetSQL(readingStatement(SQL, connection.DBDrv()));

    ReadOnlyScope readOnly(connection);
    query->Open();
    TFunctionValue value;
    if (query->FieldCount() > 0) {
        const TField *field = query->Fields(0);
        TReportValueSource source;
        source.DataType = field->DataType();
        source.IsNull = query->IsEmpty() || field->IsNull();
        source.Text = [&] { return query->IsEmpty() ? QString() : field->AsString(); };
        source.Number = [&] { return query->IsEmpty() ? 0.0 : field->AsFloat(); };
        source.Boolean = [&] { return !query->IsEmpty() && field->AsBoolean(); };
        value = MapReportValue(source);
    }
    query->Close();
    return value;
}

} // namespace tabulix
