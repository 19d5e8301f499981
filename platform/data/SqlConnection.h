#pragma once

// A database connection over a Qt SQL driver, with its engine and dialect
// given explicitly rather than guessed from the class.

#include "platform/data/DbError.h"
#include "platform/data/DbKinds.h"
#include "platform/data/MoneyText.h"
#include "platform/data/Params.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>

namespace tabulix {

class TCustomSQLDataSet;
class QSqlErrorWrapper;

class TSQLConnection : public QObject {
    Q_OBJECT
public:
    explicit TSQLConnection(QObject *owner = nullptr);
    ~TSQLConnection() override;

    // Qt driver name: QSQLITE, QPSQL, QMYSQL, QIBASE, QODBC.
    QString DriverName() const { return m_driverName; }
    void SetDriverName(const QString &name);
    TDBDrv DBDrv() const { return m_dbDrv; }
    void SetDBDrv(TDBDrv value) { m_dbDrv = value; }
    TDbEngine DbEngine() const { return m_dbEngine; }
    void SetDbEngine(TDbEngine value) { m_dbEngine = value; }

    QString HostName;
    int Port = -1;
    QString DatabaseName;
    QString UserName;
    QString Password;
    // Driver options in Qt's "NAME=value;..." form, added to the defaults.
    QString ConnectOptions;

    // A connection a document described: its SQLite file opens read-only
    // and attaches no other, and every dataset on it only reads. Set before
    // opening.
    bool FromDocument() const { return m_fromDocument; }
    void SetFromDocument(bool value) { m_fromDocument = value; }

    void Open();
    void Close();
    bool Connected() const;
    void SetConnected(bool value);

    QString ServerVersion();
    // Table names (and view names when asked) as the driver lists them.
    QStringList GetTableNames(bool includeViews = true, bool systemTables = false);
    // Field names of the table's primary key.
    QStringList GetKeyFieldNames(const QString &tableName);
    // The column numbers, per PostgreSQL table oid, of the columns that
    // belong to the table's primary key or that the server numbers (identity
    // or serial). Asked once per table on a second session of the same
    // login, since a statement being read holds this one; a table that
    // session cannot see (not yet committed) or a failed look-up gives none.
    QHash<unsigned int, QList<int>> PostgresKeyColumns(const QList<unsigned int> &tables);

    // Runs a statement of the program's own or one the user typed, with
    // ":name" parameters bound from params; never a document's text, and
    // refused on a connection a document described. Returns the number of
    // rows it changed (-1 when the driver cannot tell).
    int ExecSQL(const QString &sql, const TParams *params = nullptr);
    int ExecSQL(const QString &sql, const QVariantList &positionalValues);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    // The identifier in the quotes that the driver reports (an ODBC driver
    // names its own), the closing quote doubled inside.
    QString QuoteIdentifier(const QString &name) const;
    // A table name as the connection lists it: "schema.table" quotes the
    // schema and the table each on its own; a name that already stands in
    // the driver's quotes is kept.
    QString QuoteTableName(const QString &name) const;

    // A PostgreSQL `money` value, which the driver hands over as text in the
    // session's monetary form, as a number. Raises EConvertError for a text
    // not in that form.
    QVariant MoneyValue(const QVariant &driverValue) const;
    // A dataset's value as it is bound to a statement that writes it to a
    // column or finds a record by it: a PostgreSQL timestamp goes as text
    // that keeps its wall clock or its moment (PostgresTimestampText).
    QVariant ValueToWrite(const QVariant &value) const;

    QSqlDatabase Database() const;
    QString ConnectionName() const { return m_connectionName; }

    // Finds parameter markers in statements of this connection.
    TSQLParamScanner ParamScanner = ScanSQLParams;

    // Raises the server's message of a failed Qt SQL call.
    [[noreturn]] static void RaiseSqlError(const class QSqlError &error, const QString &context = QString());

private:
    friend class TCustomSQLDataSet;
    void CheckConnected() const;
    // Reads all outstanding rows of the datasets on this connection; some
    // drivers drop an unfinished result when the next statement starts.
    void FinishPendingResults();
    void Attach(TCustomSQLDataSet *dataSet);
    void Detach(TCustomSQLDataSet *dataSet);
    // Learns the session's monetary form (PostgreSQL only).
    void LearnMoneyForm();
    // The read-only transaction a dataset's statement that may only read
    // runs in, on the servers that have one; it ends when its rows are read
    // or the dataset closes.
    void BeginReadOnly(TCustomSQLDataSet *dataSet);
    void EndReadOnly(TCustomSQLDataSet *dataSet);
    // Refuses a statement that may only read on a connection inside a
    // transaction already.
    void RefuseInsideTransaction(const QSqlDatabase &db) const;
    // Releases the session locks a statement may have taken (a rollback
    // leaves them), or else opens the session anew.
    void ReleaseSessionLocks();

    QString m_driverName = QStringLiteral("QSQLITE");
    TDBDrv m_dbDrv = ddSQLite;
    TDbEngine m_dbEngine = grwFireDAC;
    QString m_connectionName;
    bool m_inTransaction = false;
    bool m_fromDocument = false;
    QPointer<TCustomSQLDataSet> m_readOnlyOwner;
    QList<QPointer<TCustomSQLDataSet>> m_dataSets;
    std::optional<TMoneyTextForm> m_moneyForm;
    // The second session of PostgresKeyColumns, and what it found.
    QString m_catalogueConnectionName;
    QHash<unsigned int, QList<int>> m_postgresKeys;
};

// The dialect a Qt driver stands for by default.
TDBDrv DBDrvOfQtDriver(const QString &driverName);

} // namespace tabulix
