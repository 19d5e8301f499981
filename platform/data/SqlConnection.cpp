/*
 * Runs one database session over Qt's SQL classes, under a registered name by which the methods
 * fetch the handle afresh instead of storing it. Opening it sets the driver's options, restricts
 * SQLite and learns the server's money format. Datasets attach themselves and are told to finish
 * pending results before other work starts and to close before the session does. Transactions come
 * in two kinds that are tracked apart: the caller's, by a flag, and one that only reads, by the
 * dataset that owns it. Database failures are mostly thrown as exceptions through one method that
 * picks the wording.
 */
#include "platform/data/SqlConnection.h"

#include "platform/data/PostgresRows.h"
#include "platform/data/ReadOnlyStatements.h"
#include "platform/data/SqlDataSet.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tabulix {

namespace {
// Shared by all connections of the process, so each gets a name of its own: "tabulix-0",
// "tabulix-1" and so on. The number only has to be unique and orders no other memory access, so a
// relaxed increment is enough.
QAtomicInt g_connectionCounter;
}

// Both MySQL driver names give one kind. A name not listed, QODBC among them, gives ddUnknown;
// code that must tell such drivers apart compares the name itself.
TDBDrv DBDrvOfQtDriver(const QString &driverName)
{
    if (driverName == QLatin1String("QSQLITE"))
        return ddSQLite;
    if (driverName == QLatin1String("QPSQL"))
        return ddPGSQL;
    if (driverName == QLatin1String("QMYSQL") || driverName == QLatin1String("QMARIADB"))
        return ddMYSQL;
    if (driverName == QLatin1String("QIBASE"))
        return ddFB;
    return ddUnknown;
}

TSQLConnection::TSQLConnection(QObject *owner)
    : QObject(owner), m_connectionName(QStringLiteral("tabulix-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

TSQLConnection::~TSQLConnection()
{
    // Close comes first, while the datasets can still reach this object through m_connection. Only
    // then is that pointer cleared, so that a dataset outliving the connection does not follow it
    // into freed memory.
    Close();
    for (const auto &ds : std::as_const(m_dataSets)) {
        if (ds)
            ds->m_connection = nullptr;
    }
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

// The name is not checked here: one that Qt does not know is reported by Open. Both fields are set
// together, so m_dbDrv matches m_driverName as long as nothing else writes either of them.
void TSQLConnection::SetDriverName(const QString &name)
{
    if (Connected())
        throw EDatabaseError(QStringLiteral("Cannot change the driver of an open connection"));
    m_driverName = name;
    m_dbDrv = DBDrvOfQtDriver(name);
}

// Does not return, and callers rely on that by having no code for the failed case after it. The
// text is the first non-empty one of the database's, the combined one and a fixed phrase; a
// context "Loading" with the text "no such table" gives "Loading: no such table".
void TSQLConnection::RaiseSqlError(const QSqlError &error, const QString &context)
{
    QString text = error.databaseText().trimmed();
    // SQLite's code for a fault Qt's driver found itself; the driver says it.
    if (text == QLatin1String("not an error"))
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    throw EDatabaseError(text);
}

void TSQLConnection::Open()
{
    if (Connected())
        return;
    if (!QSqlDatabase::isDriverAvailable(m_driverName))
        throw EDatabaseError(QStringLiteral("Database driver %1 is not available").arg(m_driverName));
    // The name can still be registered with a closed session, for instance after
    // ReleaseSessionLocks failed to open it anew. It is removed so that addDatabase starts from a
    // fresh entry.
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(m_driverName, m_connectionName);
    db.setHostName(HostName);
    if (Port > 0)
        db.setPort(Port);
    db.setDatabaseName(DatabaseName);
    db.setUserName(UserName);
    db.setPassword(Password);
    // Bounded waits, so that an unreachable server gives an error, not a hang;
    // Firebird talks UTF-8 like the other drivers.
    QString options;
    if (m_driverName == QLatin1String("QPSQL"))
        options = QStringLiteral("connect_timeout=10");
    else if (m_driverName == QLatin1String("QMYSQL"))
        options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10");
    else if (m_driverName == QLatin1String("QIBASE"))
        options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
    // The caller's options follow the built-in ones after a semicolon: "connect_timeout=10" and
    // "sslmode=require" become "connect_timeout=10;sslmode=require".
    if (!ConnectOptions.isEmpty())
        options = options.isEmpty() ? ConnectOptions : options + QLatin1Char(';') + ConnectOptions;
    // A database file named by a document is opened for reading only. The options are compared
    // piece by piece, so the flag is not added a second time when ConnectOptions already holds it.
    if (m_fromDocument && m_driverName == QLatin1String("QSQLITE")
        && !options.split(QLatin1Char(';')).contains(QLatin1String("QSQLITE_OPEN_READONLY")))
        options = options.isEmpty() ? QStringLiteral("QSQLITE_OPEN_READONLY")
                                    : options + QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        // The error is copied before the handle goes, and the handle is emptied before the name is
        // removed, because Qt warns about a connection removed while a handle to it is still in
        // use.
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        RaiseSqlError(error);
    }
    // A new session has no transaction, whatever state the previous one was left in.
    m_inTransaction = false;
    m_readOnlyOwner = nullptr;
    // Done after opening, since the restriction belongs to the open SQLite connection and has to
    // be set again for every new one.
    if (m_driverName == QLatin1String("QSQLITE"))
        RestrictSQLiteConnection(db, m_fromDocument);
    LearnMoneyForm();
}

// Opens the transaction in which a dataset's statement may run without leaving changes behind.
// Ownership is recorded in the last line only, so after an exception, or after the early return
// for a data source that can only read, EndReadOnly finds nothing to end for this dataset.
void TSQLConnection::BeginReadOnly(TCustomSQLDataSet *dataSet)
{
    // SQLite's statements are held by the authorizer instead.
    const bool server = m_driverName == QLatin1String("QPSQL") || m_driverName == QLatin1String("QMYSQL")
                        || m_driverName == QLatin1String("QIBASE") || m_driverName == QLatin1String("QODBC");
    if (!server)
        return;
    QSqlDatabase db = Database();
    RefuseInsideTransaction(db);
    if (m_driverName == QLatin1String("QIBASE")) {
        // The helper can fail without the driver reporting an error; the refusal then gives a
        // reason instead of an unknown database error.
        if (!BeginFirebirdReadOnlyTransaction(db)) {
            if (db.lastError().isValid())
                RaiseSqlError(db.lastError());
            RaiseStatementRefused(QStringLiteral("the server could not be asked for a transaction that only reads"));
        }
    } else if (m_driverName == QLatin1String("QODBC")) {
        // Autocommit off: what the statement does stays in the transaction,
        // which is rolled back. A data source without transactions may
        // only be one that cannot write (Access files through MDBTools).
        if (!db.transaction()) {
            if (OdbcDataSourceOnlyReads(db))
                return;
            RaiseStatementRefused(QStringLiteral("the data source cannot run it in a transaction that is undone "
                                                 "afterwards"));
        }
        // An engine without such a statement gives an empty text, and the rollback in EndReadOnly
        // alone then undoes what was done.
        const QString readOnly = OdbcReadOnlyTransactionStatement(OdbcEngineName(db));
        if (!readOnly.isEmpty()) {
            QSqlQuery q(db);
            if (!q.exec(readOnly)) {
                // Copied first, since finishing the query and rolling back could replace the error
                // that explains the failure.
                const QSqlError error = q.lastError();
                q.finish();
                db.rollback();
                RaiseSqlError(error);
            }
        }
    } else {
        // Begun by SQL text because Qt's transaction() has no way to ask for read only.
        // EndReadOnly therefore ends these with a "rollback" statement too, not with the driver's
        // call.
        QSqlQuery q(db);
        if (!q.exec(m_driverName == QLatin1String("QPSQL") ? QStringLiteral("begin transaction read only")
                                                           : QStringLiteral("start transaction read only")))
            RaiseSqlError(q.lastError());
    }
    m_readOnlyOwner = dataSet;
}

void TSQLConnection::RefuseInsideTransaction(const QSqlDatabase &db) const
{
    // A transaction already open cannot be nested: the statement would run
    // in it, where it may write, and its end would undo the owner's work.
    if (m_inTransaction || (m_driverName == QLatin1String("QPSQL") && PostgresInTransaction(db)))
        RaiseStatementRefused(QStringLiteral("the connection is already in a transaction, in which it could write"));
}

// Only the dataset that began the transaction ends it; a call from another one, or a second call,
// does nothing. The owner is cleared before the rollback, so a failure there does not leave the
// dataset recorded as owner.
void TSQLConnection::EndReadOnly(TCustomSQLDataSet *dataSet)
{
    if (!dataSet || m_readOnlyOwner != dataSet)
        return;
    m_readOnlyOwner = nullptr;
    if (!Connected())
        return;
    QSqlDatabase db = Database();
    bool ok;
    if (m_driverName == QLatin1String("QIBASE") || m_driverName == QLatin1String("QODBC")) {
        ok = db.rollback();
    } else {
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("rollback"));
    }
    // Nothing was written in it; a server that lost it has ended it anyway.
    if (!ok)
        qWarning("A read-only transaction could not be ended: %s", qPrintable(db.lastError().text()));
    // Locks held by the session rather than by the transaction survive a rollback, so they need a
    // release of their own.
    ReleaseSessionLocks();
}

void TSQLConnection::ReleaseSessionLocks()
{
    QSqlDatabase db = Database();
    const QString release = SessionLocksReleaseStatement(m_driverName, m_driverName == QLatin1String("QODBC")
                                                                           ? OdbcEngineName(db)
                                                                           : QString());
    if (release.isEmpty())
        return;
    {
        // The inner scope destroys the query before the session below it is closed.
        QSqlQuery q(db);
        if (q.exec(release))
            return;
    }
    // A server without the function: the session ends, and its locks with
    // it. Runs while datasets close, so it raises nothing: a session that
    // does not open again stays closed, and the next statement says why.
    qWarning("Session locks could not be released, the session is opened anew: %s", qPrintable(db.lastError().text()));
    // The same handle is closed and opened, which keeps the name and the options. The money format
    // belonged to the old session and is learned again.
    db.close();
    if (db.open())
        LearnMoneyForm();
}

void TSQLConnection::LearnMoneyForm()
{
    // Cleared first, so that drivers other than PostgreSQL, and a query that throws, leave no
    // format from an earlier session.
    m_moneyForm.reset();
    if (m_driverName == QLatin1String("QPSQL"))
        m_moneyForm = TMoneyTextForm::Query(Database());
}

// Changes only a non-null date and time bound for PostgreSQL, which goes out as text made from its
// wall clock. An invalid one, and a value of any other type or driver, is returned as it came.
QVariant TSQLConnection::ValueToWrite(const QVariant &value) const
{
    if (m_driverName != QLatin1String("QPSQL") || value.typeId() != QMetaType::QDateTime || value.isNull())
        return value;
    const QDateTime wallClock = value.toDateTime();
    return wallClock.isValid() ? QVariant(PostgresTimestampText(wallClock)) : value;
}

// Only non-null text is parsed; a number or a NULL passes through unchanged. Text throws both when
// it does not fit the learned format and when no format was learned, so an unreadable amount never
// passes as a value.
QVariant TSQLConnection::MoneyValue(const QVariant &driverValue) const
{
    if (driverValue.typeId() != QMetaType::QString || driverValue.isNull())
        return driverValue;
    const QString &text = *static_cast<const QString *>(driverValue.constData());
    if (m_moneyForm) {
        if (const auto value = m_moneyForm->Parse(text))
            return *value;
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid money value in the server's monetary form").arg(text));
}

void TSQLConnection::Close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    // Datasets close while the session is still open, since their results depend on it. Rolling
    // back, closing and removing the name follow in that order.
    for (const auto &ds : std::as_const(m_dataSets)) {
        if (ds)
            ds->Close();
    }
    {
        // Lives in a scope of its own so that the handle is gone when removeDatabase runs below.
        // The false keeps Qt from opening the connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            if (m_inTransaction)
                db.rollback();
            db.close();
        }
    }
    m_inTransaction = false;
    m_readOnlyOwner = nullptr;
    QSqlDatabase::removeDatabase(m_connectionName);
    // The cached keys are filed under table oids, which mean nothing in another database that this
    // object may open next.
    m_postgresKeys.clear();
    if (QSqlDatabase::contains(m_catalogueConnectionName)) {
        QSqlDatabase::database(m_catalogueConnectionName, false).close();
        QSqlDatabase::removeDatabase(m_catalogueConnectionName);
    }
}

// Asks whether the name is registered before fetching the handle, and passes false so that the
// question itself never opens the connection.
bool TSQLConnection::Connected() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

void TSQLConnection::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

// Throws when the session is closed, so callers get an open handle. They should keep it only
// briefly: a copy still alive when Close removes the name is left unusable, with a warning from
// Qt.
QSqlDatabase TSQLConnection::Database() const
{
    CheckConnected();
    return QSqlDatabase::database(m_connectionName, false);
}

void TSQLConnection::CheckConnected() const
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("Connection is not open"));
}

void TSQLConnection::Attach(TCustomSQLDataSet *dataSet)
{
    // Entries of datasets that are gone read as null and are swept out here and in Detach; loops
    // over the list skip them in between.
    m_dataSets.removeAll(nullptr);
    if (!m_dataSets.contains(dataSet))
        m_dataSets.append(dataSet);
}

void TSQLConnection::Detach(TCustomSQLDataSet *dataSet)
{
    m_dataSets.removeAll(dataSet);
    m_dataSets.removeAll(nullptr);
}

void TSQLConnection::FinishPendingResults()
{
    // Walks a copy, so that a dataset attaching or detaching meanwhile does not disturb the loop.
    const auto dataSets = m_dataSets;
    for (const auto &ds : dataSets) {
        if (ds)
            ds->FinishPending();
    }
}

// Returns an empty string for a driver without a query here, such as QODBC, but throws when the
// connection is closed or the query fails.
QString TSQLConnection::ServerVersion()
{
    CheckConnected();
    QString sql;
    if (m_driverName == QLatin1String("QSQLITE"))
        sql = QStringLiteral("select sqlite_version()");
    else if (m_driverName == QLatin1String("QPSQL"))
        sql = QStringLiteral("show server_version");
    else if (m_driverName == QLatin1String("QMYSQL"))
        sql = QStringLiteral("select version()");
    else if (m_driverName == QLatin1String("QIBASE"))
        sql = QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database");
    else
        return QString();
    FinishPendingResults();
    QSqlQuery q(Database());
    if (!q.exec(sql))
        RaiseSqlError(q.lastError());
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QStringList TSQLConnection::GetTableNames(bool includeViews, bool systemTables)
{
    CheckConnected();
    FinishPendingResults();
    QSqlDatabase db = Database();
    QStringList names = db.tables(QSql::Tables);
    if (includeViews)
        names += db.tables(QSql::Views);
    if (systemTables)
        names += db.tables(QSql::SystemTables);
    // Sorted after merging, so views and system tables stand among the tables instead of behind
    // them.
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList TSQLConnection::GetKeyFieldNames(const QString &tableName)
{
    CheckConnected();
    FinishPendingResults();
    // A table without a primary key gives an empty index and thus an empty list, not an error.
    const QSqlIndex index = Database().primaryIndex(tableName);
    QStringList names;
    for (int i = 0; i < index.count(); ++i)
        names << index.fieldName(i);
    return names;
}

// Maps each table's oid to the numbers of its columns that are in the primary key, are identity
// columns or take their default from a sequence. Answers are cached until Close. Where the
// catalogue cannot be asked, the result holds just the tables already known, so a missing entry
// means not known and an empty list means no such column.
QHash<unsigned int, QList<int>> TSQLConnection::PostgresKeyColumns(const QList<unsigned int> &tables)
{
    QHash<unsigned int, QList<int>> keys;
    QStringList unknown;
    for (const unsigned int table : tables) {
        const auto known = m_postgresKeys.constFind(table);
        if (known != m_postgresKeys.cend())
            keys.insert(table, *known);
        else if (!unknown.contains(QString::number(table)))
            unknown << QString::number(table);
    }
    if (unknown.isEmpty() || m_driverName != QLatin1String("QPSQL") || !Connected())
        return keys;
    // The catalogue is read over a second connection, "tabulix-0-catalogue" for "tabulix-0". The
    // first select below may fail on an older server, and in PostgreSQL a failed statement would
    // abort a transaction open on the main connection.
    if (m_catalogueConnectionName.isEmpty())
        m_catalogueConnectionName = m_connectionName + QStringLiteral("-catalogue");
    QSqlDatabase catalogue = QSqlDatabase::database(m_catalogueConnectionName, false);
    if (!catalogue.isValid())
        catalogue = QSqlDatabase::cloneDatabase(Database(), m_catalogueConnectionName);
    if (!catalogue.isOpen() && !catalogue.open())
        return keys;
    // The oids are numbers the server gave; the identity column exists from
    // PostgreSQL 10 on.
    const QString key = QStringLiteral(
        "exists (select 1 from pg_catalog.pg_index i where i.indrelid = a.attrelid and i.indisprimary "
        "and a.attnum = any(i.indkey)) or exists (select 1 from pg_catalog.pg_attrdef d where d.adrelid = a.attrelid "
        "and d.adnum = a.attnum and pg_catalog.pg_get_expr(d.adbin, d.adrelid) like 'nextval(%')");
    // This arg call fills %1 with the oids and leaves %2, which the later calls on the same
    // template fill with either condition. The brackets around %2 keep its "or" from reaching past
    // the table filter.
    const QString select = QStringLiteral("select a.attrelid, a.attnum from pg_catalog.pg_attribute a where a.attrelid "
                                          "in (%1) and a.attnum > 0 and not a.attisdropped and (%2)")
                               .arg(unknown.join(QLatin1Char(',')));
    QSqlQuery q(catalogue);
    q.setForwardOnly(true);
    // The first form fails where attidentity does not exist, and the second leaves that column
    // out. If both fail, nothing is cached and the next call asks again.
    if (!q.exec(select.arg(QStringLiteral("a.attidentity <> '' or ") + key)) && !q.exec(select.arg(key)))
        return keys;
    // Every table asked for gets an empty entry first, so one without key columns counts as known
    // and is not looked up again.
    for (const QString &table : std::as_const(unknown))
        m_postgresKeys.insert(table.toUInt(), {});
    while (q.next())
        m_postgresKeys[q.value(0).toUInt()].append(q.value(1).toInt());
    for (const QString &table : std::as_const(unknown))
        keys.insert(table.toUInt(), m_postgresKeys.value(table.toUInt()));
    return keys;
}

// Without params the text runs unchanged and with no values, which makes the overload below
// execute it directly instead of preparing it.
int TSQLConnection::ExecSQL(const QString &sql, const TParams *params)
{
    QVariantList values;
    QString statement = sql;
    if (params)
        statement = BindSQLParams(sql, *params, ParamScanner, values);
    return ExecSQL(statement, values);
}

int TSQLConnection::ExecSQL(const QString &sql, const QVariantList &positionalValues)
{
    CheckConnected();
    // Whatever the text, it is not a document's to run: a connection a
    // document described runs only statements that read, through datasets.
    if (m_fromDocument)
        RaiseStatementRefused(QStringLiteral("a connection a document described runs no statement of its own"));
    FinishPendingResults();
    QSqlDatabase db = Database();
    // Outside a transaction the Firebird driver commits each statement itself
    // but drops the result of that commit, so a statement whose commit fails
    // would pass as done. Run it in a transaction of ours and check the commit.
    const bool ownTransaction = !m_inTransaction && db.driverName() == QLatin1String("QIBASE");
    // Started only when the caller has no transaction, since committing here would otherwise end
    // the caller's work as well.
    if (ownTransaction && !db.transaction())
        RaiseSqlError(db.lastError());
    int affected = -1;
    try {
        QSqlQuery q(db);
        bool ok;
        if (positionalValues.isEmpty()) {
            ok = q.exec(sql);
        } else {
            // A failure here is thrown inside the try block, so the catch below rolls back a
            // transaction of ours before passing the same exception on.
            if (!q.prepare(sql))
                RaiseSqlError(q.lastError());
            for (const QVariant &v : positionalValues)
                q.addBindValue(v);
            ok = q.exec();
        }
        if (!ok)
            RaiseSqlError(q.lastError());
        // Read while the query still exists; the query ends with the try block, before the commit.
        // Qt gives -1 when the number cannot be determined.
        affected = q.numRowsAffected();
        // The monetary form is the session's: a statement that may change it
        // (set, reset, discard) is followed by learning it again.
        if (m_driverName == QLatin1String("QPSQL")) {
            // Eight characters are enough for the longer word: "DISCARD ALL" gives "discard ", and
            // "RESET ALL" gives "reset al".
            const QString head = sql.trimmed().left(8).toLower();
            if (sql.contains(QLatin1String("lc_monetary"), Qt::CaseInsensitive)
                || head.startsWith(QLatin1String("reset")) || head.startsWith(QLatin1String("discard"))) {
                // The statement's result is let go before the same session is asked for its money
                // format.
                q.finish();
                LearnMoneyForm();
            }
        }
    } catch (...) {
        if (ownTransaction)
            db.rollback();
        throw;
    }
    if (ownTransaction && !db.commit())
        RaiseSqlError(db.lastError());
    return affected;
}

void TSQLConnection::StartTransaction()
{
    CheckConnected();
    if (m_inTransaction)
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    FinishPendingResults();
    QSqlDatabase db = Database();
    if (!db.transaction())
        RaiseSqlError(db.lastError());
    // Set only once the driver has begun the transaction, so a failed start can simply be tried
    // again.
    m_inTransaction = true;
}

void TSQLConnection::Commit()
{
    CheckConnected();
    if (!m_inTransaction)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    FinishPendingResults();
    QSqlDatabase db = Database();
    // A failed commit ends the transaction too: the drivers drop its handle.
    m_inTransaction = false;
    if (!db.commit())
        RaiseSqlError(db.lastError());
}

void TSQLConnection::Rollback()
{
    CheckConnected();
    if (!m_inTransaction)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    FinishPendingResults();
    QSqlDatabase db = Database();
    // Cleared before the call, as in Commit, so that a failed rollback does not block the next
    // StartTransaction.
    m_inTransaction = false;
    if (!db.rollback())
        RaiseSqlError(db.lastError());
}

namespace {

// Two strings because the marks can differ, as in [name]. Both empty means that names are written
// without quotes.
struct IdentifierQuotes {
    QString open;
    QString close;
};

// The driver knows its quotes (ODBC asks the data source); before the
// connection opens, the usual quotes of the driver's kind stand in.
IdentifierQuotes identifierQuotes(const QString &driverName, const QSqlDatabase &db)
{
    if (db.isValid() && db.isOpen() && db.driver()) {
        // Quotes a one-letter name and reads the marks off the answer: "[q]" gives "[" and "]". An
        // answer of another shape, such as one with marks of two characters, falls through to the
        // defaults.
        const QString probe = db.driver()->escapeIdentifier(QStringLiteral("q"), QSqlDriver::FieldName);
        if (probe.size() >= 3 && probe.mid(1, probe.size() - 2) == QLatin1String("q"))
            return {probe.left(1), probe.right(1)};
        if (probe == QLatin1String("q"))
            return {}; // the data source has no identifier quote
    }
    if (driverName == QLatin1String("QMYSQL"))
        return {QStringLiteral("`"), QStringLiteral("`")};
    return {QStringLiteral("\""), QStringLiteral("\"")};
}

QString quoteWith(const IdentifierQuotes &quotes, const QString &name)
{
    if (quotes.open.isEmpty())
        return name;
    // Only the closing mark is doubled, as it alone could end the name early: with square
    // brackets, a]b becomes [a]]b].
    QString inner = name;
    inner.replace(quotes.close, quotes.close + quotes.close);
    return quotes.open + inner + quotes.close;
}

} // namespace

QString TSQLConnection::QuoteIdentifier(const QString &name) const
{
    return quoteWith(identifierQuotes(m_driverName, QSqlDatabase::database(m_connectionName, false)), name);
}

QString TSQLConnection::QuoteTableName(const QString &name) const
{
    const IdentifierQuotes quotes = identifierQuotes(m_driverName, QSqlDatabase::database(m_connectionName, false));
    // A name that starts and ends with the quotes is taken as already quoted and returned
    // unchanged, which also covers one quoted part by part.
    if (!quotes.open.isEmpty() && name.size() >= 2 && name.startsWith(quotes.open) && name.endsWith(quotes.close))
        return name;
    // Each part gets quotes of its own, so main.orders becomes "main"."orders"; quoted as a whole,
    // it would name a single table with a dot in its name.
    QStringList parts = name.split(QLatin1Char('.'));
    for (QString &part : parts)
        part = quoteWith(quotes, part);
    return parts.join(QLatin1Char('.'));
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_SqlConnection.cpp"
