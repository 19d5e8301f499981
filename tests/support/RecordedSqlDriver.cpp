/*
 * Lets code that uses Qt SQL run against canned rows instead of a server. openRecordedConnection
 * registers a catalogue under a key made from its address and passes that key as the database
 * name; the driver's open looks the key up and hands the pointer to the results it creates. A
 * result logs each statement in the catalogue, asks it for a matching recording and copies the
 * rows, from which Qt then fetches. The registry is shared by all connections and guarded by
 * registryMutex; the mutex covers the registry only, not the calls on a catalogue.
 */
#include "tests/support/RecordedSqlDriver.h"

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

namespace tabulix::test {

namespace {

QString unescapeCell(const QString &cell)
{
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        if (c != u'\\' || i + 1 >= cell.size()) {
            out += c;
            continue;
        }
        const QChar n = cell.at(++i);
        switch (n.unicode()) {
        case u't': out += u'\t'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        default: out += n; break;
        }
    }
    return out;
}

// Splits at the last colon, so "id:int" gives the name id with a 64-bit integer type. With any
// suffix other than int or float the whole text is restored as the name: "a:b" is a string column
// called a:b.
QMetaType columnType(const QString &column, QString &name)
{
    const qsizetype colon = column.lastIndexOf(u':');
    name = colon > 0 ? column.left(colon) : column;
    const QString kind = colon > 0 ? column.mid(colon + 1) : QString();
    if (kind == QLatin1String("int"))
        return QMetaType(QMetaType::LongLong);
    if (kind == QLatin1String("float"))
        return QMetaType(QMetaType::Double);
    name = column;
    return QMetaType(QMetaType::QString);
}

// Catalogues reachable by the database name of a connection.
QMutex registryMutex;
QHash<QString, RecordedCatalogue *> registry;

class RecordedResult : public QSqlResult {
public:
    explicit RecordedResult(const QSqlDriver *driver, RecordedCatalogue *catalogue)
        : QSqlResult(driver), m_catalogue(catalogue)
    {
    }

protected:
    // Uses value() rather than indexing, so a row or column out of range, such as before the first
    // fetch, reads as an invalid QVariant and counts as null.
    QVariant data(int i) override { return m_rows.value(at()).value(i); }
    bool isNull(int i) override { return data(i).isNull(); }
    // Direct execution without a prepare. Values bound for an earlier prepared statement are
    // cleared, and the log gets an empty list.
    bool reset(const QString &sql) override
    {
        setQuery(sql);
        boundValues().clear();
        return run(sql, {});
    }
    bool prepare(const QString &sql) override
    {
        setQuery(sql);
        return true;
    }
    bool exec() override { return run(lastQuery(), boundValues()); }
    bool fetch(int i) override
    {
        if (i < 0 || i >= m_rows.size())
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(int(m_rows.size()) - 1); }
    int size() override { return int(m_rows.size()); }
    int numRowsAffected() override { return m_record.isEmpty() ? 0 : -1; }
    QSqlRecord record() const override { return m_record; }

private:
    // Shared by reset and exec. The previous outcome is dropped first, so a failing statement
    // leaves an inactive result without rows or columns.
    bool run(const QString &sql, const QVariantList &values)
    {
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        m_rows.clear();
        m_record.clear();
        if (!m_catalogue) {
            setLastError(QSqlError(QStringLiteral("no recorded catalogue"), QString(), QSqlError::ConnectionError));
            return false;
        }
        // Logged before the lookup, so statements without an answer and those recorded to fail
        // appear in the log too.
        m_catalogue->record(sql, values);
        const RecordedCatalogue::Recording *rec = m_catalogue->find(sql);
        if (!rec) {
            setLastError(QSqlError(QStringLiteral("no recorded answer for: ") + sql, QString(),
                                   QSqlError::StatementError));
            return false;
        }
        if (!rec->error.isEmpty()) {
            setLastError(QSqlError(rec->error, rec->error, QSqlError::StatementError));
            return false;
        }
        for (const QString &column : rec->columns) {
            QString name;
            const QMetaType type = columnType(column, name);
            m_record.append(QSqlField(name, type));
        }
        m_rows = rec->rows;
        setSelect(!rec->columns.isEmpty());
        setActive(true);
        return true;
    }

    RecordedCatalogue *m_catalogue;
    QList<QVariantList> m_rows;
    QSqlRecord m_record;
};

class RecordedDriver : public QSqlDriver {
public:
    // NamedPlaceholders is not claimed, so Qt rewrites :name to ? before prepare sees the text.
    // Keys and log searches for prepared statements have to match the rewritten form.
    bool hasFeature(DriverFeature feature) const override
    {
        switch (feature) {
        case PreparedQueries:
        case PositionalPlaceholders:
        case QuerySize:
        case Unicode:
        case Transactions: return true;
        default: return false;
        }
    }
    bool open(const QString &db, const QString &, const QString &, const QString &, int, const QString &) override
    {
        QMutexLocker lock(&registryMutex);
        m_catalogue = registry.value(db);
        if (!m_catalogue) {
            setLastError(QSqlError(QStringLiteral("unknown recorded catalogue ") + db, QString(),
                                   QSqlError::ConnectionError));
            setOpenError(true);
            return false;
        }
        setOpen(true);
        setOpenError(false);
        return true;
    }
    void close() override
    {
        setOpen(false);
        m_catalogue = nullptr;
    }
    // Before open and after close the pointer is null, and running such a result fails with a
    // connection error.
    QSqlResult *createResult() const override { return new RecordedResult(this, m_catalogue); }
    bool beginTransaction() override { return true; }
    bool commitTransaction() override { return true; }
    bool rollbackTransaction() override { return true; }

private:
    RecordedCatalogue *m_catalogue = nullptr;
};

} // namespace

RecordedCatalogue::~RecordedCatalogue()
{
    QMutexLocker lock(&registryMutex);
    for (auto it = registry.begin(); it != registry.end();) {
        if (it.value() == this)
            it = registry.erase(it);
        else
            ++it;
    }
}

// The columns drive the inner loop: surplus cells of a line are dropped and missing ones count as
// empty text. Empty lines give no row.
void RecordedCatalogue::answer(const QString &key, const QStringList &columns, const QString &rows)
{
    Recording rec;
    rec.key = key;
    rec.columns = columns;
    const QStringList lines = rows.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        QVariantList values;
        const QStringList cells = line.split(u'\t');
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString cell = cells.value(i);
            // Compared before unescaping, because unescapeCell would reduce \N to a plain N. A
            // cell written \\N is therefore the text \N, not null.
            if (cell == QLatin1String("\\N")) {
                values.append(QVariant());
                continue;
            }
            QString name;
            const QMetaType type = columnType(columns.at(i), name);
            QVariant v(unescapeCell(cell));
            if (type.id() != QMetaType::QString)
                v.convert(type);
            values.append(v);
        }
        rec.rows.append(values);
    }
    m_recordings.append(rec);
}

// The result recognises a failure by its non-empty error, so the message must not be empty.
void RecordedCatalogue::fail(const QString &key, const QString &message)
{
    Recording rec;
    rec.key = key;
    rec.error = message;
    m_recordings.append(rec);
}

// The search is case-sensitive and follows the order of recording: with "FROM t" recorded before
// "FROM t2", the second is never reached, so record the longer key first. The pointer leads into
// m_recordings and is good only until another answer or fail call.
const RecordedCatalogue::Recording *RecordedCatalogue::find(const QString &sql) const
{
    for (const Recording &rec : m_recordings) {
        if (sql.contains(rec.key))
            return &rec;
    }
    return nullptr;
}

QList<RecordedStatement> RecordedCatalogue::statementsWith(const QString &piece) const
{
    QList<RecordedStatement> found;
    for (const RecordedStatement &s : m_log) {
        if (s.sql.contains(piece))
            found.append(s);
    }
    return found;
}

QString recordedDriverName()
{
    // The static's initialiser runs once, so the driver is registered on the first call only.
    static const QString name = [] {
        const QString n = QStringLiteral("TABULIX_RECORDED");
        QSqlDatabase::registerSqlDriver(n, new QSqlDriverCreator<RecordedDriver>);
        return n;
    }();
    return name;
}

void openRecordedConnection(TSQLConnection &connection, RecordedCatalogue &catalogue, TDBDrv drv,
                            TDbEngine engine)
{
    // A catalogue at address 0x5f10 gets the key recorded-5f10. The entry must be in the registry
    // before Open, since the driver resolves the database name there.
    const QString key = QStringLiteral("recorded-%1").arg(quintptr(&catalogue), 0, 16);
    {
        QMutexLocker lock(&registryMutex);
        registry.insert(key, &catalogue);
    }
    connection.SetDriverName(recordedDriverName());
    connection.SetDBDrv(drv);
    connection.SetDbEngine(engine);
    connection.DatabaseName = key;
    connection.Open();
}

} // namespace tabulix::test
