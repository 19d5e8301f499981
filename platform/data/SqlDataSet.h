#pragma once

// Datasets over SQL statements: a query and a table. Rows are read from a
// forward-only Qt query on demand and kept, so that the cursor moves both
// ways; edits are written back with bound statements by key fields.

#include "platform/data/DataSet.h"
#include "platform/data/Params.h"
#include "platform/data/SqlConnection.h"

#include <QSqlQuery>

#include <memory>

namespace tabulix {

class TPostgresRowReader;
class TSQLiteReadOnlyScope;
class TSQLiteRowReader;

class TCustomSQLDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TCustomSQLDataSet(QObject *owner = nullptr);
    ~TCustomSQLDataSet() override;

    TSQLConnection *Connection() const { return m_connection; }
    void SetConnection(TSQLConnection *connection);
    TDbEngine DbEngine() const;
    TDBDrv DBDrv() const;

    // Key fields (";"-separated) that identify a record when writing back;
    // empty means the table's primary key.
    QString KeyFields;
    // Refuses every edit, insert and delete.
    bool ReadOnly = false;

    // The statement that reads the records may only read: it is checked and
    // run as ReadOnlyStatements.h says, and refused before it runs where the
    // database can tell. So is every dataset's, unless its owner turns it
    // off for a statement the user typed; never off on a connection a
    // document described.
    bool OnlyReads() const;
    void SetOnlyReads(bool value) { m_onlyReads = value; }

    bool CanModify() const override;

protected:
    // The statement that reads the records, and the table edits go to.
    virtual QString SelectSQL() const = 0;
    virtual QString UpdateTable() const = 0;
    virtual const TParams *SelectParams() const { return nullptr; }

    void InternalInitFieldDefs() override;
    void InternalClose() override;
    bool InternalFetch(int count, TFetchedRows &rows) override;
    void InternalPost(const QVariantList *oldValues, QVariantList &newValues) override;
    void InternalDelete(const QVariantList &values) override;
    bool InternalRefresh() override;
    QStringList RefreshKeyFields() const override;

private:
    friend class TSQLConnection;
    void CheckConnection() const;
    void ExecuteSelect();
    // Runs the statement in m_query as one that may only read.
    bool ExecuteReading(const QString &statement, const QVariantList &values);
    void EndReading();
    // Ends the reading and raises the failure of its statement.
    [[noreturn]] void RaiseReadingError(const QSqlError &error);
    // Marks the fields that read key or server-numbered columns of their
    // PostgreSQL table.
    void MarkPostgresKeys();
    void FinishPending();
    QStringList WriteKeyFields() const;
    QString KeyCondition(const QVariantList &values, QVariantList &binds) const;
    // Runs a write; `returned` receives the row the statement hands back, or
    // else the id of the row it inserted.
    void RunWrite(const QString &sql, const QVariantList &binds, bool expectOneRow, QVariantList *returned = nullptr);
    // Fields of a new record left empty that are columns of the update table.
    QList<int> ServerFilledFields(const QVariantList &newValues);
    void TakeServerValues(const QList<int> &fields, const QVariantList &values, QVariantList &newValues) const;

    QPointer<TSQLConnection> m_connection;
    std::unique_ptr<QSqlQuery> m_query;
    // SQLite: reads the rows after the first straight from the statement
    // of m_query, and goes with it.
    std::unique_ptr<TSQLiteRowReader> m_rowReader;
    // PostgreSQL: reads the values of each row of m_query from its result.
    std::unique_ptr<TPostgresRowReader> m_postgresReader;
    bool m_pending = false;
    bool m_onlyReads = true;
    // SQLite: the authorizer of a statement that only reads, until its last
    // row.
    std::unique_ptr<TSQLiteReadOnlyScope> m_sqliteGuard;
    // PostgreSQL money columns, which come as text in the session's form.
    QList<int> m_moneyColumns;
    // Columns of the update table, read once per opening.
    QStringList m_tableColumns;
    bool m_tableColumnsRead = false;
};

class TSQLQuery : public TCustomSQLDataSet {
    Q_OBJECT
public:
    explicit TSQLQuery(QObject *owner = nullptr);

    QString SQL() const { return m_sql; }
    // Closes the dataset and finds the statement's parameters.
    void SetSQL(const QString &sql);
    TParams &Params() { return m_params; }
    const TParams &Params() const { return m_params; }
    TParam *ParamByName(const QString &name) const { return m_params.ParamByName(name); }
    // Runs a statement that returns no rows; the number of rows changed.
    int ExecSQL();

    // The table edits are written to; without one the query is read-only.
    QString UpdateTableName;

protected:
    QString SelectSQL() const override { return m_sql; }
    QString UpdateTable() const override { return UpdateTableName; }
    const TParams *SelectParams() const override { return &m_params; }

private:
    QString m_sql;
    TParams m_params;
};

class TSQLTable : public TCustomSQLDataSet {
    Q_OBJECT
public:
    explicit TSQLTable(QObject *owner = nullptr);

    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &name);

protected:
    QString SelectSQL() const override;
    QString UpdateTable() const override { return m_tableName; }

private:
    QString m_tableName;
};

// Rewrites ":name" markers to positional "?" and lists the values to bind in
// order (a name used twice is bound twice). Raises for a marker without a
// parameter.
QString BindSQLParams(const QString &sql, const TParams &params, const TSQLParamScanner &scanner, QVariantList &values);

} // namespace tabulix
