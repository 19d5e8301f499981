/*
 * Runs SELECT statements for datasets over Qt SQL, hands their rows out in batches and writes
 * edited records back as single-row INSERT, UPDATE and DELETE statements. Opening goes through
 * InternalInitFieldDefs, which executes the statement and describes its columns; InternalFetch
 * then reads rows from that same running query until m_pending drops. A dataset that may only read
 * takes ExecuteReading instead, where each driver has its own check, and EndReading takes down the
 * guard or transaction this set up. Writes build their condition from the key fields and go
 * through RunWrite. Before a new statement starts, FinishPendingResults lets other datasets on the
 * connection read their remaining rows.
 */
#include "platform/data/SqlDataSet.h"

#include "platform/data/FieldTypeInfo.h"
#include "platform/data/NativeFieldTypes.h"
#include "platform/data/PostgresRows.h"
#include "platform/data/ReadOnlyStatements.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/IgnoreErrors.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace tabulix {

// Replaces each named marker with "?" and appends its value in the order of appearance, so a name
// used twice is bound twice. With markers reported at 2 and 11, each 2 long, "a=:x and b=:y"
// becomes "a=? and b=?". The scanner must report markers in ascending order without overlap, since
// the text between them is cut by position.
QString BindSQLParams(const QString &sql, const TParams &params, const TSQLParamScanner &scanner, QVariantList &values)
{
    values.clear();
    const QList<TSQLParamRef> refs = scanner(sql);
    // Without markers the text goes back unchanged and values stays empty, which ExecuteSelect
    // takes as leave to execute without preparing.
    if (refs.isEmpty())
        return sql;
    QString out;
    int last = 0;
    for (const TSQLParamRef &ref : refs) {
        // Copies the text since the previous marker. In the example the second round starts at 4
        // and takes 11 - 4 = 7 characters, " and b=".
        out += QStringView(sql).mid(last, ref.start - last);
        out += QLatin1Char('?');
        last = ref.start + ref.length;
        values.append(params.ParamByName(ref.name)->BoundValue());
    }
    out += QStringView(sql).mid(last);
    return out;
}

// --- TCustomSQLDataSet ---------------------------------------------------------

TCustomSQLDataSet::TCustomSQLDataSet(QObject *owner) : TDataSet(owner)
{
}

// Closing comes before detaching because ending the reading still needs the connection.
TCustomSQLDataSet::~TCustomSQLDataSet()
{
    Close();
    if (m_connection)
        m_connection->Detach(this);
}

// Setting the same connection again changes nothing and leaves an open dataset open. Otherwise the
// dataset closes while the old connection is still set, so that EndReading releases the read-only
// transaction there and not on the new one.
void TCustomSQLDataSet::SetConnection(TSQLConnection *connection)
{
    if (connection == m_connection)
        return;
    Close();
    if (m_connection)
        m_connection->Detach(this);
    m_connection = connection;
    if (m_connection)
        m_connection->Attach(this);
}

TDbEngine TCustomSQLDataSet::DbEngine() const
{
    return m_connection ? m_connection->DbEngine() : grwUnknown;
}

TDBDrv TCustomSQLDataSet::DBDrv() const
{
    return m_connection ? m_connection->DBDrv() : ddUnknown;
}

// A connection described by a document forces reading whatever the dataset's own flag says; the
// flag can tighten the rule but not loosen it.
bool TCustomSQLDataSet::OnlyReads() const
{
    return m_onlyReads || (m_connection && m_connection->FromDocument());
}

// Edits need a table to write to, and a name of blanks counts as none. A missing key does not show
// here; it is found when an update or a delete builds its condition.
bool TCustomSQLDataSet::CanModify() const
{
    return !ReadOnly && !UpdateTable().trimmed().isEmpty();
}

// Raises without a connection, but opens one that is merely closed, so callers can go on to use
// the database at once.
void TCustomSQLDataSet::CheckConnection() const
{
    if (!m_connection)
        throw EDatabaseError(
            QStringLiteral("%1: no connection").arg(objectName().isEmpty() ? QStringLiteral("Dataset") : objectName()));
    if (!m_connection->Connected())
        m_connection->Open();
}

// Starts the statement and leaves it positioned before its first row, with m_pending set for
// InternalFetch. Opening and refreshing both come through here. A failure or a statement without a
// result set raises after the query and any read-only state are released.
void TCustomSQLDataSet::ExecuteSelect()
{
    CheckConnection();
    const QString sql = SelectSQL();
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No SQL statement to open"));
    // This must precede the new query: a driver may drop another dataset's unread rows once the
    // next statement starts.
    m_connection->FinishPendingResults();
    QVariantList values;
    const TParams *params = SelectParams();
    const QString statement = params ? BindSQLParams(sql, *params, m_connection->ParamScanner, values) : sql;
    // Both readers were made from the old query, so they go before it is replaced.
    m_rowReader.reset();
    m_postgresReader.reset();
    m_query = std::make_unique<QSqlQuery>(m_connection->Database());
    // Qt wants this set before the statement is prepared or executed. Rows are then streamed and
    // not cached by the driver, which is why each one is copied out as it is read.
    m_query->setForwardOnly(true);
    // Decimals as the server's text: a double keeps 17 of their digits.
    m_query->setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    // The reading path may raise a refusal itself; a plain false means an ordinary database error,
    // left in m_query for the shared check below.
    if (OnlyReads()) {
        ok = ExecuteReading(statement, values);
    } else if (values.isEmpty()) {
        ok = m_query->exec(statement);
    } else {
        ok = m_query->prepare(statement);
        if (ok) {
            for (const QVariant &v : std::as_const(values))
                m_query->addBindValue(v);
            ok = m_query->exec();
        }
    }
    if (!ok)
        RaiseReadingError(m_query->lastError());
    // A statement such as an UPDATE has already run by now on the unrestricted path; the error
    // tells the caller that there are no rows to show.
    if (!m_query->isSelect()) {
        m_query.reset();
        EndReading();
        throw EDatabaseError(QStringLiteral("The statement returns no result set"));
    }
    m_postgresReader = TPostgresRowReader::For(*m_query);
    m_pending = true;
}

// Returns false when the driver reports an error, which stays in m_query->lastError() for the
// caller, and raises when the statement is refused. What was set up here has to last beyond the
// return, because rows are still being read; EndReading ends it later.
bool TCustomSQLDataSet::ExecuteReading(const QString &statement, const QVariantList &values)
{
    const QString driver = m_connection->DriverName();
    QSqlDatabase db = m_connection->Database();
    // Drops the query before the guard or transaction it ran under. The code after each call
    // relies on this raising, since m_query is null by then.
    const auto refuse = [this](const QString &why) {
        m_query.reset();
        EndReading();
        RaiseStatementRefused(why);
    };
    const auto bindAndRun = [this, &values] {
        for (const QVariant &v : values)
            m_query->addBindValue(v);
        return m_query->exec();
    };
    if (driver == QLatin1String("QSQLITE")) {
        // The authorizer judges while the statement is prepared and while
        // it steps; SQLite itself tells whether the prepared statement
        // writes a file.
        m_sqliteGuard = std::make_unique<TSQLiteReadOnlyScope>(db);
        // Without a working authorizer nothing would watch the statement, so it is refused before
        // being prepared.
        if (!m_sqliteGuard->Active())
            refuse(QStringLiteral("SQLite's library offers no way to check it"));
        // A failed prepare has three outcomes: the authorizer's own reason if it gave one, a
        // refusal when Qt's driver reports multiple statements (as for "select 1; select 2"), or
        // else a plain error such as a misspelt column, which the caller raises.
        if (!m_query->prepare(statement)) {
            if (!m_sqliteGuard->Refusal().isEmpty())
                refuse(m_sqliteGuard->Refusal());
            if (m_query->lastError().driverText().contains(QLatin1String("multiple statements")))
                refuse(QStringLiteral("it holds more than one statement"));
            return false;
        }
        if (SQLiteStatementWrites(*m_query))
            refuse(QStringLiteral("it writes a database file"));
        return bindAndRun();
    }
    if (driver == QLatin1String("QPSQL")) {
        // The text is judged before the transaction begins, so a refusal here has no transaction
        // to end. The last argument tells the check whether the statement will be prepared with
        // values or executed directly.
        const QString why = PostgresReadOnlyRefusal(db, statement, !values.isEmpty());
        if (!why.isEmpty())
            refuse(why);
        m_connection->BeginReadOnly(this);
        if (values.isEmpty())
            return m_query->exec(statement);
        return m_query->prepare(statement) && bindAndRun();
    }
    if (driver == QLatin1String("QMYSQL")) {
        // Prepared on the server, which tells whether it returns rows.
        if (!m_query->prepare(statement))
            return false;
        // The check needs the prepared statement, so preparing comes first and the read-only
        // transaction starts just before execution.
        const QString why = MySqlReadOnlyRefusal(*m_query);
        if (!why.isEmpty())
            refuse(why);
        m_connection->BeginReadOnly(this);
        return bindAndRun();
    }
    if (driver == QLatin1String("QODBC")) {
        // What the driver or the server would take for several statements
        // never reaches them; the rest runs in the transaction, prepared
        // first, and must return columns.
        if (HoldsSeveralStatements(statement))
            refuse(QStringLiteral("it holds more than one statement"));
        // Here the transaction opens before the prepare, so that whatever the driver does while
        // preparing already falls under it. A refusal afterwards ends it through EndReading.
        m_connection->BeginReadOnly(this);
        if (!m_query->prepare(statement))
            return false;
        const QString why = OdbcReadOnlyRefusal(*m_query);
        if (!why.isEmpty())
            refuse(why);
        return bindAndRun();
    }
    if (driver == QLatin1String("QIBASE")) {
        // Prepared in the transaction; the server tells the statement's kind.
        m_connection->BeginReadOnly(this);
        if (!m_query->prepare(statement))
            return false;
        const QString why = FirebirdReadOnlyRefusal(*m_query, statement);
        if (!why.isEmpty())
            refuse(why);
        return bindAndRun();
    }
    // A driver the program has no means to hold to reading: no document's
    // connection uses one. (Only stand-ins for servers carry the program's
    // own catalogue statements on the user's connections.)
    if (m_connection->FromDocument())
        refuse(QStringLiteral("the database driver %1 offers no way to check it").arg(driver));
    if (values.isEmpty())
        return m_query->exec(statement);
    return m_query->prepare(statement) && bindAndRun();
}

// Ends whatever ExecuteReading set up. It is reached at the end of the rows, on close, refresh,
// refusal and error, and also after unrestricted statements, when there is no guard to drop.
void TCustomSQLDataSet::EndReading()
{
    m_sqliteGuard.reset();
    if (m_connection)
        m_connection->EndReadOnly(this);
}

// Takes the error as an argument because m_query, its source, is dropped before anything is
// raised. The guard's reason is likewise copied out before EndReading destroys the guard.
void TCustomSQLDataSet::RaiseReadingError(const QSqlError &error)
{
    // A statement the authorizer stopped while it stepped (a table-valued
    // pragma prepares its own) is refused for the authorizer's reason.
    const QString why = m_sqliteGuard ? m_sqliteGuard->Refusal() : QString();
    m_query.reset();
    EndReading();
    if (!why.isEmpty())
        RaiseStatementRefused(why);
    TSQLConnection::RaiseSqlError(error);
}

// The columns are known only once the statement has run, so opening executes it here and
// InternalFetch later reads the rows of this same execution. Driver-specific look-ups then refine
// what Qt reports about each column.
void TCustomSQLDataSet::InternalInitFieldDefs()
{
    ExecuteSelect();
    const QSqlRecord rec = m_query->record();
    const QString driver = m_connection->DriverName();
    const bool sqlite = driver == QLatin1String("QSQLITE");
    m_moneyColumns.clear();
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField field = rec.field(i);
        // The driver delivers money as text; the column's index is kept so that InternalFetch can
        // turn each value into a number.
        if (driver == QLatin1String("QPSQL") && field.typeID() == kPostgresMoneyOid)
            m_moneyColumns.append(i);
        TFieldDef def = FieldDefFromQtField(driver, field, sqlite ? SQLiteDeclaredType(*m_query, i) : QString());
        // Qt reports text and binary blobs alike as a blob, so Firebird's catalogue decides
        // whether the field is edited as text.
        if (driver == QLatin1String("QIBASE") && def.DataType == ftBlob
            && FirebirdTextBlob(m_connection->Database(), field.tableName(), field.name()))
            def.DataType = ftWideMemo;
        // A column the server fills in itself may be left empty in a new record, so it must not be
        // demanded from the user.
        if (def.Required && driver == QLatin1String("QIBASE")
            && FirebirdServerFills(m_connection->Database(), field.tableName(), field.name()))
            def.Required = false;
        QString name = rec.fieldName(i);
        if (sqlite) {
            // The column's own name, double quotes and all.
            const QString own = SQLiteColumnName(*m_query, i);
            if (!own.isEmpty())
                name = own;
        }
        TFieldDef &added = MutableFieldDefs().Add(name, def.DataType, def.Size, def.Required);
        added.Precision = def.Precision;
        added.ReadOnly = def.ReadOnly;
        // PostgreSQL's remaining key columns are marked after the loop, in one look-up for all the
        // tables involved.
        added.InKey = field.isAutoValue() || (sqlite && SQLiteColumnInKey(*m_query, i));
    }
    if (driver == QLatin1String("QPSQL"))
        MarkPostgresKeys();
}

// Traces each result column back to its table and column number and marks those the catalogue
// lists as keys. If field 0 comes from column 1 of table 16400 and the look-up gives 16400 -> [1],
// field 0 is marked. A computed column has no origin and stays unmarked.
void TCustomSQLDataSet::MarkPostgresKeys()
{
    QList<unsigned int> tables;
    // One entry per field, so that both loops can use the field index; {0, 0} stands for no
    // origin.
    QList<std::pair<unsigned int, int>> origins(FieldDefs().Count(), {0, 0});
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        if (PostgresColumnOrigin(*m_query, i, origins[i].first, origins[i].second))
            tables.append(origins[i].first);
    }
    if (tables.isEmpty())
        return;
    const QHash<unsigned int, QList<int>> keys = m_connection->PostgresKeyColumns(tables);
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        if (keys.value(origins[i].first).contains(origins[i].second))
            MutableFieldDefs()[i].InKey = true;
    }
}

// Readers go before the query they were made from, and the read-only state ends after the query is
// gone. The cached table columns are forgotten too, since the dataset may be opened next on
// another table.
void TCustomSQLDataSet::InternalClose()
{
    m_pending = false;
    m_moneyColumns.clear();
    m_tableColumnsRead = false;
    m_tableColumns.clear();
    m_rowReader.reset();
    m_postgresReader.reset();
    m_query.reset();
    EndReading();
}

// Appends up to count rows and returns true if it got them all. With 30 rows left and count 50, it
// adds 30, drops the unfilled 31st and returns false. With count 30 it returns true, and the next
// call finds the end.
bool TCustomSQLDataSet::InternalFetch(int count, TFetchedRows &rows)
{
    if (!m_query || !m_pending)
        return false;
    const int fields = FieldDefs().Count();
    QSqlError error;
    for (int n = 0; n < count; ++n) {
        QVariant *out = rows.AppendRow();
        bool got;
        // After the first row of an SQLite result, rows come straight from the statement through
        // this reader; other drivers keep to QSqlQuery.
        if (m_rowReader) {
            got = m_rowReader->Next(out, fields, error);
        } else {
            got = m_query->next();
            if (got) {
                if (m_postgresReader) {
                    m_postgresReader->Read(*m_query, out, fields);
                } else {
                    for (int i = 0; i < fields; ++i)
                        out[i] = m_query->value(i);
                }
                for (int i : std::as_const(m_moneyColumns))
                    out[i] = m_connection->MoneyValue(out[i]);
                // The driver has handed over the row it read ahead; from
                // here on the statement can be read directly.
                if (m_query->at() == 0 && m_query->driver()->dbmsType() == QSqlDriver::SQLite)
                    m_rowReader = TSQLiteRowReader::AfterFirstRow(*m_query);
            } else {
                error = m_query->lastError();
            }
        }
        // The end of the rows and a failure both arrive here. m_pending is cleared first, so a
        // later call returns false at once, and the error, if there is one, is raised after the
        // unfilled row is removed.
        if (!got) {
            rows.DropLastRow();
            m_pending = false;
            m_rowReader.reset();
            m_query->finish();
            if (error.isValid() && error.type() != QSqlError::NoError)
                RaiseReadingError(error);
            EndReading();
            return false;
        }
    }
    return true;
}

// Runs the statement again but keeps the field definitions and money columns found on opening. The
// old query and its read-only state must go first, because ExecuteSelect may begin a new one.
bool TCustomSQLDataSet::InternalRefresh()
{
    m_pending = false;
    m_rowReader.reset();
    m_query.reset();
    EndReading();
    ExecuteSelect();
    // Rows are stored by field position, so a different number of columns, say after "select *" on
    // an altered table, cannot be fitted to the existing fields.
    if (m_query->record().count() != FieldDefs().Count()) {
        m_query.reset();
        m_pending = false;
        throw EDatabaseError(QStringLiteral("The records read again have other fields; reopen the dataset"));
    }
    return true;
}

QStringList TCustomSQLDataSet::RefreshKeyFields() const
{
    try {
        return WriteKeyFields();
    } catch (const Exception &) {
        return {}; // no key: the position is kept instead
    }
}

// Reads the remaining rows into the dataset, which frees the connection for another statement
// without losing them.
void TCustomSQLDataSet::FinishPending()
{
    if (m_pending && Active())
        FetchAll();
}

// The fields named by the program win: "id; line_no" gives id and line_no. Without them the
// primary key of the update table is asked from the connection, and having neither raises, as no
// single record could be addressed.
QStringList TCustomSQLDataSet::WriteKeyFields() const
{
    QStringList keys;
    for (const QString &k : KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys << k.trimmed();
    if (keys.isEmpty() && m_connection)
        keys = m_connection->GetKeyFieldNames(UpdateTable());
    if (keys.isEmpty()) {
        throw EDatabaseError(QStringLiteral("Table %1 has no key fields to find the record by").arg(UpdateTable()));
    }
    return keys;
}

// Builds the condition that finds one record, taking values by field index. It appends to binds,
// so an update can put its new values there first. For keys id = 7 and an empty region, it gives
// "id" = ? and "region" is null, and adds just the 7.
QString TCustomSQLDataSet::KeyCondition(const QVariantList &values, QVariantList &binds) const
{
    QStringList parts;
    for (const QString &key : WriteKeyFields()) {
        const int index = FieldDefs().IndexOf(key);
        if (index < 0)
            throw EDatabaseError(QStringLiteral("Key field '%1' is not in the dataset").arg(key));
        const QString name = m_connection->QuoteIdentifier(FieldDefs()[index].Name);
        const QVariant &v = values.at(index);
        // In SQL "= null" matches no row, so an empty key value needs its own form and no bound
        // value.
        if (!v.isValid() || v.isNull()) {
            parts << name + QStringLiteral(" is null");
        } else {
            parts << name + QStringLiteral(" = ?");
            binds << v;
        }
    }
    return parts.join(QStringLiteral(" and "));
}

// Executes one write and, on request, collects what the server hands back. With expectOneRow,
// anything the driver reports as zero or several changed rows raises. Inserts pass false.
void TCustomSQLDataSet::RunWrite(const QString &sql, const QVariantList &binds, bool expectOneRow,
                                 QVariantList *returned)
{
    CheckConnection();
    m_connection->FinishPendingResults();
    QSqlDatabase db = m_connection->Database();
    // A write that hits no row or more than one is undone, so that a key that
    // is not unique never changes several records.
    const bool ownTransaction = !m_connection->InTransaction() && db.driver()->hasFeature(QSqlDriver::Transactions);
    // Commit and rollback below follow this flag, so a transaction the program opened itself stays
    // in its hands.
    if (ownTransaction && !db.transaction())
        TSQLConnection::RaiseSqlError(db.lastError());
    try {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            TSQLConnection::RaiseSqlError(q.lastError());
        for (const QVariant &v : binds)
            q.addBindValue(m_connection->ValueToWrite(v));
        if (!q.exec())
            TSQLConnection::RaiseSqlError(q.lastError());
        if (returned) {
            // The row the statement hands back, read before the commit ends it.
            returned->clear();
            // A "returning" clause yields a row and its values are taken in column order. With
            // neither a row nor an error, the driver's last insert id, if it has one, becomes the
            // single value.
            if (q.isSelect() && q.next()) {
                const QSqlRecord record = q.record();
                const bool postgres = m_connection->DriverName() == QLatin1String("QPSQL");
                for (int i = 0; i < record.count(); ++i) {
                    const bool money = postgres && record.field(i).typeID() == kPostgresMoneyOid;
                    returned->append(money ? m_connection->MoneyValue(q.value(i)) : q.value(i));
                }
            } else if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError) {
                TSQLConnection::RaiseSqlError(q.lastError());
            } else {
                const QVariant id = q.lastInsertId();
                if (id.isValid() && !id.isNull())
                    returned->append(id);
            }
        }
        // Qt gives -1 when the driver cannot tell the number, and that passes both checks.
        const int affected = q.numRowsAffected();
        if (expectOneRow && affected == 0)
            throw EDatabaseError(QStringLiteral("Record not found or changed by another user"));
        if (expectOneRow && affected > 1)
            throw EDatabaseError(QStringLiteral("The key fields match %1 records; nothing was changed").arg(affected));
        // Some databases will not commit while a statement is still active, so the query is
        // finished first.
        q.finish();
        if (ownTransaction && !db.commit())
            TSQLConnection::RaiseSqlError(db.lastError());
    } catch (...) {
        // The query was destroyed as the exception left the try block, so it no longer holds its
        // statement when the rollback runs.
        if (ownTransaction)
            db.rollback();
        throw;
    }
}

// Lists the empty fields that belong to the table being written. For a new record with id and
// created empty, name filled and a computed total, it gives id and created; total is no table
// column, and asking the server to return it would fail.
QList<int> TCustomSQLDataSet::ServerFilledFields(const QVariantList &newValues)
{
    if (!m_tableColumnsRead) {
        // Set before the look-up, so a table the driver cannot list is asked about once and not at
        // every insert.
        m_tableColumnsRead = true;
        m_tableColumns.clear();
        // Reading the table's columns is a query of its own on the
        // connection: rows another dataset has still to read are read first.
        m_connection->FinishPendingResults();
        const QSqlRecord rec = m_connection->Database().record(UpdateTable());
        for (int i = 0; i < rec.count(); ++i)
            m_tableColumns.append(rec.fieldName(i));
    }
    QStringList keys;
    if (m_tableColumns.isEmpty()) {
        // The driver cannot list the table: at least the key comes back.
        ignoreErrors<AnyError>("a table without a key has nothing to read back", [&] { keys = WriteKeyFields(); });
    }
    QList<int> fields;
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        const QVariant &v = newValues.at(i);
        if (v.isValid() && !v.isNull())
            continue;
        const QString &name = FieldDefs()[i].Name;
        const QStringList &columns = m_tableColumns.isEmpty() ? keys : m_tableColumns;
        if (columns.contains(name) || columns.contains(name, Qt::CaseInsensitive))
            fields.append(i);
    }
    return fields;
}

// Pairs fields and values by position and stops at the shorter list: fields [0, 3] with the single
// value 17 fill field 0 and leave field 3 as it was. Each value is brought to its field's type, as
// the server's may differ.
void TCustomSQLDataSet::TakeServerValues(const QList<int> &fields, const QVariantList &values,
                                         QVariantList &newValues) const
{
    for (int k = 0; k < fields.size() && k < values.size(); ++k) {
        const int i = fields.at(k);
        newValues[i] = NormalizeFieldValue(FieldDefs()[i].DataType, values.at(k));
    }
}

// Without oldValues the record is new and is inserted; otherwise the changed fields are updated.
// On an insert newValues is also an output, filled with what the server supplied.
void TCustomSQLDataSet::InternalPost(const QVariantList *oldValues, QVariantList &newValues)
{
    const QString table = m_connection ? m_connection->QuoteTableName(UpdateTable()) : QString();
    // Raises here, as there is no connection to work with; everything below can rely on one.
    if (!m_connection)
        CheckConnection();
    QStringList names;
    QVariantList binds;
    if (!oldValues) {
        QStringList marks;
        for (int i = 0; i < FieldDefs().Count(); ++i) {
            const QVariant &v = newValues.at(i);
            // Empty fields are left out and not written as null, so that the server's defaults and
            // generated keys take effect.
            if (!v.isValid() || v.isNull())
                continue;
            names << m_connection->QuoteIdentifier(FieldDefs()[i].Name);
            marks << QStringLiteral("?");
            binds << v;
        }
        if (names.isEmpty())
            throw EDatabaseError(QStringLiteral("The new record has no values"));
        QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // What the server fills in itself (a generated key, a default) is
        // read back, so that the record shows it without a refresh.
        const QList<int> filled = ServerFilledFields(newValues);
        if (filled.isEmpty()) {
            RunWrite(sql, binds, false);
            return;
        }
        const QString driver = m_connection->DriverName();
        QVariantList returned;
        // These servers can return columns from the insert itself. The columns are listed in the
        // order of filled, which TakeServerValues relies on to pair them again.
        if (driver == QLatin1String("QPSQL") || driver == QLatin1String("QIBASE")
            || driver == QLatin1String("QSQLITE")) {
            QStringList columns;
            for (int i : filled)
                columns << m_connection->QuoteIdentifier(FieldDefs()[i].Name);
            sql += QStringLiteral(" returning ") + columns.join(QStringLiteral(", "));
            RunWrite(sql, binds, false, &returned);
            TakeServerValues(filled, returned, newValues);
            return;
        }
        RunWrite(sql, binds, false, &returned);
        if (driver != QLatin1String("QMYSQL"))
            return;
        // MySQL hands back only the auto-increment value: it goes to the one
        // key field left empty, and the record is read again by its key.
        QStringList keys;
        ignoreErrors<AnyError>("a table without a key has nothing to read back", [&] { keys = WriteKeyFields(); });
        QList<int> emptyKeys;
        for (int i : filled)
            if (keys.contains(FieldDefs()[i].Name, Qt::CaseInsensitive))
                emptyKeys << i;
        // With one empty key field and a returned id, the key is now complete. If key fields are
        // still empty, the new record cannot be found and the rest is left unread. If none was
        // empty, reading goes on with the key the user gave.
        if (emptyKeys.size() == 1 && !returned.isEmpty())
            TakeServerValues(emptyKeys, returned, newValues);
        else if (!emptyKeys.isEmpty())
            return;
        QList<int> rest;
        QStringList columns;
        for (int i : filled) {
            if (emptyKeys.contains(i))
                continue;
            rest << i;
            columns << m_connection->QuoteIdentifier(FieldDefs()[i].Name);
        }
        if (rest.isEmpty())
            return;
        QVariantList keyBinds;
        const QString where = KeyCondition(newValues, keyBinds);
        QSqlQuery q(m_connection->Database());
        q.setForwardOnly(true);
        // The insert is already done at this point, so a failed read-back raises nothing; the
        // fields just stay empty.
        if (q.prepare(
                QStringLiteral("select %1 from %2 where %3").arg(columns.join(QStringLiteral(", ")), table, where))) {
            for (const QVariant &v : std::as_const(keyBinds))
                q.addBindValue(m_connection->ValueToWrite(v));
            if (q.exec() && q.next()) {
                QVariantList values;
                for (int k = 0; k < rest.size(); ++k)
                    values << q.value(k);
                TakeServerValues(rest, values, newValues);
            }
        }
        return;
    }
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        const QVariant &a = oldValues->at(i);
        const QVariant &b = newValues.at(i);
        const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
        // Types are compared as well as values, because QVariant can call an integer and a
        // floating-point number equal. Null to null is skipped, while 5 to null or null to 5 is
        // written.
        if (an == bn && (an || (a.metaType() == b.metaType() && a == b)))
            continue;
        names << m_connection->QuoteIdentifier(FieldDefs()[i].Name) + QStringLiteral(" = ?");
        // An emptied field is bound as a null of its own type, which tells the driver what kind of
        // parameter it is.
        binds << (bn ? QVariant(MetaTypeOfDataType(FieldDefs()[i].DataType)) : b);
    }
    if (names.isEmpty())
        return;
    // The old values find the record, since the key itself may have been edited. Changing id from
    // 7 to 8 gives set "id" = ? where "id" = ? with 8 and then 7 bound.
    const QString where = KeyCondition(*oldValues, binds);
    RunWrite(QStringLiteral("update %1 set %2 where %3").arg(table, names.join(QStringLiteral(", ")), where), binds,
             true);
}

// Finds the record by its key values and has RunWrite insist on one row, so a key that matches
// several records raises.
void TCustomSQLDataSet::InternalDelete(const QVariantList &values)
{
    CheckConnection();
    QVariantList binds;
    const QString where = KeyCondition(values, binds);
    RunWrite(QStringLiteral("delete from %1 where %2").arg(m_connection->QuoteTableName(UpdateTable()), where), binds,
             true);
}

// --- TSQLQuery -------------------------------------------------------------------

TSQLQuery::TSQLQuery(QObject *owner) : TCustomSQLDataSet(owner)
{
}

// The markers are found with the scanner in force at this moment, while ExecuteSelect uses the
// connection's. Set the connection before the text if its scanner differs from the default.
void TSQLQuery::SetSQL(const QString &sql)
{
    Close();
    m_sql = sql;
    m_params.ParseSQL(sql, Connection() ? Connection()->ParamScanner : TSQLParamScanner(ScanSQLParams));
}

// Runs the text through the connection for its effect and returns the number of changed rows; the
// dataset itself is not opened by this.
int TSQLQuery::ExecSQL()
{
    if (!Connection())
        throw EDatabaseError(
            QStringLiteral("%1: no connection").arg(objectName().isEmpty() ? QStringLiteral("Query") : objectName()));
    if (!Connection()->Connected())
        Connection()->Open();
    return Connection()->ExecSQL(m_sql, &m_params);
}

// --- TSQLTable -------------------------------------------------------------------

TSQLTable::TSQLTable(QObject *owner) : TCustomSQLDataSet(owner)
{
}

void TSQLTable::SetTableName(const QString &name)
{
    Close();
    m_tableName = name;
}

// Built anew on each opening, so the quoting follows the current connection's driver. With double
// quotes, sales.orders becomes select * from "sales"."orders".
QString TSQLTable::SelectSQL() const
{
    if (m_tableName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Table name is missing"));
    if (!Connection())
        throw EDatabaseError(
            QStringLiteral("%1: no connection").arg(objectName().isEmpty() ? QStringLiteral("Table") : objectName()));
    return QStringLiteral("select * from ") + Connection()->QuoteTableName(m_tableName);
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_SqlDataSet.cpp"
