#include "platform/data/ReadOnlyStatements.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>

#include <ibase.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstdarg>
#include <dlfcn.h>
#include <type_traits>

namespace {

// Set while the program begins a Firebird transaction that only reads, and
// told whether the client library was handed that transaction's parameters.
thread_local bool t_firebirdReadOnlyAsked = false;
thread_local bool t_firebirdReadOnlyGiven = false;

// The client library's parameters for a transaction that only reads and
// sees what others committed, as Qt's driver's own default does not.
const char kFirebirdReadOnlyTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_wait};

// The client library's description of one database of a transaction.
struct FirebirdTransactionPart {
    isc_db_handle *database;
    long tpbLength;
    const char *tpb;
};

} // namespace

// Qt's Firebird driver begins every transaction with this function and no
// parameters. The program exports its own (see ReadOnlyStatements.exports),
// which the driver's call reaches first; it passes everything on to the
// client library unchanged, except that a transaction begun by
// BeginFirebirdReadOnlyTransaction gets the read-only parameters.
extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS *status, isc_tr_handle *transaction,
                                                              short count, ...)
{
    using StartMultiple = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *, short, void *);
    static const StartMultiple startMultiple = [] {
        void *lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
        auto fn = lib ? reinterpret_cast<StartMultiple>(dlsym(lib, "isc_start_multiple")) : nullptr;
        if (lib)
            dlclose(lib); // the driver keeps it loaded
        return fn;
    }();
    constexpr short kMaxParts = 16;
    if (!startMultiple || count < 1 || count > kMaxParts) {
        if (status) {
            status[0] = isc_arg_gds;
            status[1] = isc_bad_db_handle;
            status[2] = isc_arg_end;
        }
        return status ? status[1] : isc_bad_db_handle;
    }
    FirebirdTransactionPart parts[kMaxParts] = {};
    va_list args;
    va_start(args, count);
    for (short i = 0; i < count; ++i) {
        parts[i].database = va_arg(args, isc_db_handle *);
        parts[i].tpbLength = va_arg(args, int);
        parts[i].tpb = va_arg(args, const char *);
    }
    va_end(args);
    if (t_firebirdReadOnlyAsked && count == 1 && parts[0].tpbLength == 0) {
        parts[0].tpbLength = sizeof(kFirebirdReadOnlyTpb);
        parts[0].tpb = kFirebirdReadOnlyTpb;
        t_firebirdReadOnlyGiven = true;
    }
    return startMultiple(status, transaction, count, parts);
}

namespace tabulix {

namespace {

template <typename Api>
Api loadGuardApi(const char *library, void (*fill)(Api &, void *))
{
    Api a;
    // Only a library a Qt driver has already loaded.
    void *lib = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return a;
    fill(a, lib);
    dlclose(lib); // the driver keeps it loaded
    return a;
}

template <typename Fn>
void resolveGuard(Fn &fn, void *lib, const char *name)
{
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
}

struct GuardSQLiteApi {
    decltype(&sqlite3_set_authorizer) setAuthorizer = nullptr;
    decltype(&sqlite3_stmt_readonly) stmtReadonly = nullptr;
    decltype(&sqlite3_limit) limit = nullptr;
    decltype(&sqlite3_db_config) dbConfig = nullptr;
};

const GuardSQLiteApi &guardSQLiteApi()
{
    static const GuardSQLiteApi loaded = loadGuardApi<GuardSQLiteApi>("libsqlite3.so.0", [](GuardSQLiteApi &a,
                                                                                            void *lib) {
        resolveGuard(a.setAuthorizer, lib, "sqlite3_set_authorizer");
        resolveGuard(a.stmtReadonly, lib, "sqlite3_stmt_readonly");
        resolveGuard(a.limit, lib, "sqlite3_limit");
        resolveGuard(a.dbConfig, lib, "sqlite3_db_config");
    });
    return loaded;
}

// libpq's functions as it declares them; the handles stay opaque.
struct GuardPostgresApi {
    void *(*prepare)(void *conn, const char *name, const char *query, int nParams, const unsigned int *types) = nullptr;
    void *(*describePrepared)(void *conn, const char *name) = nullptr;
    int (*resultStatus)(const void *result) = nullptr;
    char *(*resultErrorMessage)(const void *result) = nullptr;
    int (*fieldCount)(const void *result) = nullptr;
    void (*clear)(void *result) = nullptr;
    int (*transactionStatus)(const void *conn) = nullptr;
    bool complete() const
    {
        return prepare && describePrepared && resultStatus && resultErrorMessage && fieldCount && clear;
    }
};

const GuardPostgresApi &guardPostgresApi()
{
    static const GuardPostgresApi loaded = loadGuardApi<GuardPostgresApi>("libpq.so.5", [](GuardPostgresApi &a,
                                                                                           void *lib) {
        resolveGuard(a.prepare, lib, "PQprepare");
        resolveGuard(a.describePrepared, lib, "PQdescribePrepared");
        resolveGuard(a.resultStatus, lib, "PQresultStatus");
        resolveGuard(a.resultErrorMessage, lib, "PQresultErrorMessage");
        resolveGuard(a.fieldCount, lib, "PQnfields");
        resolveGuard(a.clear, lib, "PQclear");
        resolveGuard(a.transactionStatus, lib, "PQtransactionStatus");
    });
    return loaded;
}

struct GuardFirebirdApi {
    decltype(&isc_dsql_sql_info) sqlInfo = nullptr;
};

const GuardFirebirdApi &guardFirebirdApi()
{
    static const GuardFirebirdApi loaded = loadGuardApi<GuardFirebirdApi>("libfbclient.so.2", [](GuardFirebirdApi &a,
                                                                                                 void *lib) {
        resolveGuard(a.sqlInfo, lib, "isc_dsql_sql_info");
    });
    return loaded;
}

// The driver manager's functions; unixODBC's library, which QODBC loads.
struct GuardOdbcApi {
    decltype(&SQLGetInfo) getInfo = nullptr;
    decltype(&SQLNumResultCols) numResultCols = nullptr;
};

const GuardOdbcApi &guardOdbcApi()
{
    static const GuardOdbcApi loaded = loadGuardApi<GuardOdbcApi>("libodbc.so.2", [](GuardOdbcApi &a, void *lib) {
        resolveGuard(a.getInfo, lib, "SQLGetInfo");
        resolveGuard(a.numResultCols, lib, "SQLNumResultCols");
    });
    return loaded;
}

// QODBC hands out its handles as plain pointers.
void *guardOdbcHandle(const QVariant &handle)
{
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(void *)))
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

// The native handle of an open connection, when the driver registers it
// under the given type name.
void *guardDriverHandle(const QSqlDatabase &db, const char *typeName)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

bool guardNameIn(const char *name, std::initializer_list<const char *> names)
{
    if (!name)
        return false;
    for (const char *n : names) {
        if (qstricmp(name, n) == 0)
            return true;
    }
    return false;
}

QString guardQuoted(const char *name)
{
    return QLatin1Char('"') + QString::fromUtf8(name ? name : "") + QLatin1Char('"');
}

// Where the line comment starting at `from` ends: past the first carriage
// return or line feed, which both end it for the servers.
qsizetype guardLineCommentEnd(const QString &sql, qsizetype from)
{
    for (qsizetype i = from; i < sql.size(); ++i) {
        if (sql.at(i) == QLatin1Char('\n') || sql.at(i) == QLatin1Char('\r'))
            return i + 1;
    }
    return sql.size();
}

// The start of the first word of a statement, past blanks and comments.
qsizetype guardFirstWordStart(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql.at(i).isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            i = guardLineCommentEnd(sql, i);
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// "?" markers as libpq's "$n" ones, outside quotes and comments.
QString guardNumberedMarkers(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 8);
    int number = 0;
    qsizetype i = 0;
    const auto copyUntil = [&](qsizetype end) {
        out += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = sql.indexOf(c, i + 1);
            copyUntil(end < 0 ? sql.size() : end + 1);
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            copyUntil(guardLineCommentEnd(sql, i));
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(end < 0 ? sql.size() : end + 2);
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++number);
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

void RaiseStatementRefused(const QString &why)
{
    throw EStatementRefused(
        QStringLiteral("The statement was refused before it ran: %1. A report's statements may only read data.")
            .arg(why));
}

// --- SQLite -----------------------------------------------------------------------

TSQLiteReadOnlyScope::TSQLiteReadOnlyScope(const QSqlDatabase &db)
{
    const GuardSQLiteApi &a = guardSQLiteApi();
    void *handle = guardDriverHandle(db, "sqlite3*");
    if (!handle || !a.setAuthorizer)
        return;
    if (a.setAuthorizer(static_cast<sqlite3 *>(handle), &TSQLiteReadOnlyScope::authorize, this) != SQLITE_OK)
        return;
    m_handle = handle;
}

TSQLiteReadOnlyScope::~TSQLiteReadOnlyScope()
{
    if (m_handle)
        guardSQLiteApi().setAuthorizer(static_cast<sqlite3 *>(m_handle), nullptr, nullptr);
}

int TSQLiteReadOnlyScope::authorize(void *scope, int action, const char *first, const char *second,
                                    const char * /*database*/, const char * /*trigger*/)
{
    QString why;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_FUNCTION:
        // Functions that read or write files, load code, or hand a pointer
        // to the full-text engine.
        if (!guardNameIn(second, {"load_extension", "readfile", "writefile", "edit", "fsdir", "zipfile",
                                  "sqlar_compress", "sqlar_uncompress", "fts3_tokenizer"}))
            return SQLITE_OK;
        why = QStringLiteral("it calls the function %1, which reaches files or loads code").arg(guardQuoted(second));
        break;
    case SQLITE_PRAGMA:
        // Pragmas that only report; those that set a value take one.
        if (guardNameIn(first, {"table_info", "table_xinfo", "table_list", "index_info", "index_xinfo", "index_list",
                                "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check"})
            || (!second
                && guardNameIn(first,
                               {"database_list", "collation_list", "function_list", "module_list", "pragma_list",
                                "compile_options", "encoding", "page_count", "page_size", "freelist_count",
                                "user_version", "application_id", "schema_version", "data_version", "foreign_keys"})))
            return SQLITE_OK;
        why = QStringLiteral("it runs the pragma %1, which may change settings or files").arg(guardQuoted(first));
        break;
    case SQLITE_ATTACH: why = QStringLiteral("it attaches a database file"); break;
    case SQLITE_DETACH: why = QStringLiteral("it detaches a database"); break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // The schema table: asked about while a statement that changes the
        // structure is judged (refused by its own action), and while a
        // table-valued pragma declares its columns. SQLite itself allows no
        // statement to write it, and the prepared statement's own verdict
        // would refuse one that did.
        if (guardNameIn(first, {"sqlite_master", "sqlite_temp_master", "sqlite_schema", "sqlite_temp_schema"}))
            return SQLITE_OK;
        why = QStringLiteral("it writes to the table %1").arg(guardQuoted(first));
        break;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT: why = QStringLiteral("it controls transactions"); break;
    default: why = QStringLiteral("it changes the structure of the database"); break;
    }
    auto *self = static_cast<TSQLiteReadOnlyScope *>(scope);
    if (self->m_refusal.isEmpty())
        self->m_refusal = why;
    return SQLITE_DENY;
}

bool SQLiteStatementWrites(const QSqlQuery &prepared)
{
    const QSqlResult *result = prepared.result();
    const QVariant handle = result ? result->handle() : QVariant();
    const auto fn = guardSQLiteApi().stmtReadonly;
    // Unknown counts as writing.
    if (!fn || !handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return true;
    auto *statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
    return !statement || fn(statement) == 0;
}

void RestrictSQLiteConnection(const QSqlDatabase &db, bool fromDocument)
{
    const GuardSQLiteApi &a = guardSQLiteApi();
    auto *handle = static_cast<sqlite3 *>(guardDriverHandle(db, "sqlite3*"));
    if (!handle)
        return;
    if (a.dbConfig) {
        a.dbConfig(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        if (fromDocument)
            a.dbConfig(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    }
    if (fromDocument && a.limit)
        a.limit(handle, SQLITE_LIMIT_ATTACHED, 0);
}

// --- PostgreSQL -------------------------------------------------------------------

QString PostgresReadOnlyRefusal(const QSqlDatabase &db, const QString &statement, bool boundValues)
{
    const GuardPostgresApi &a = guardPostgresApi();
    // Registered under libpq's struct name.
    void *conn = guardDriverHandle(db, "pg_conn*");
    if (!conn)
        conn = guardDriverHandle(db, "PGconn*");
    if (!conn || !a.complete())
        return QStringLiteral("the server's parser cannot be reached to check it");
    // The unnamed statement: parsed and described, never run.
    constexpr int commandOk = 1;
    const QString text = boundValues ? guardNumberedMarkers(statement) : statement;
    void *parsed = a.prepare(conn, "", text.toUtf8().constData(), 0, nullptr);
    if (!parsed || a.resultStatus(parsed) != commandOk) {
        const QString message = parsed ? QString::fromUtf8(a.resultErrorMessage(parsed)).trimmed() : QString();
        if (parsed)
            a.clear(parsed);
        // Several statements in one text: the server's parser says so.
        if (message.contains(QLatin1String("multiple commands")))
            return QStringLiteral("it holds more than one statement");
        throw EDatabaseError(message.isEmpty() ? QStringLiteral("The statement could not be parsed") : message);
    }
    a.clear(parsed);
    void *described = a.describePrepared(conn, "");
    const bool rows = described && a.resultStatus(described) == commandOk && a.fieldCount(described) > 0;
    if (described)
        a.clear(described);
    return rows ? QString() : QStringLiteral("it returns no rows");
}

bool PostgresInTransaction(const QSqlDatabase &db)
{
    const auto status = guardPostgresApi().transactionStatus;
    void *conn = guardDriverHandle(db, "pg_conn*");
    if (!conn)
        conn = guardDriverHandle(db, "PGconn*");
    // libpq's PQTRANS_IDLE.
    constexpr int idle = 0;
    return !conn || !status || status(conn) != idle;
}

// --- MariaDB and MySQL -----------------------------------------------------------

QString MySqlReadOnlyRefusal(const QSqlQuery &prepared)
{
    // The driver hands out the result's metadata of a prepared statement
    // that returns rows, and the statement itself otherwise.
    const QSqlResult *result = prepared.result();
    const QVariant handle = result ? result->handle() : QVariant();
    const char *type = handle.typeName();
    if (handle.isValid() && (qstrcmp(type, "st_mysql_res*") == 0 || qstrcmp(type, "MYSQL_RES*") == 0)
        && *static_cast<void *const *>(handle.constData()))
        return QString();
    return QStringLiteral("it returns no rows");
}

// --- Firebird ---------------------------------------------------------------------

QString FirebirdReadOnlyRefusal(const QSqlQuery &prepared, const QString &statement)
{
    // Procedural code written into the statement could write whatever the
    // statement's type says.
    const qsizetype start = guardFirstWordStart(statement);
    if (QStringView(statement).mid(start, 7).compare(QLatin1String("execute"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("it runs procedural code");
    const QSqlResult *result = prepared.result();
    const QVariant handle = result ? result->handle() : QVariant();
    const auto sqlInfo = guardFirebirdApi().sqlInfo;
    if (!sqlInfo || !handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_stmt_handle)))
        return QStringLiteral("its kind cannot be told");
    isc_stmt_handle stmt = *static_cast<const isc_stmt_handle *>(handle.constData());
    ISC_STATUS status[20] = {};
    const char items[] = {isc_info_sql_stmt_type};
    char buffer[16] = {};
    if (sqlInfo(status, &stmt, sizeof(items), items, sizeof(buffer), buffer) != 0
        || buffer[0] != isc_info_sql_stmt_type)
        return QStringLiteral("its kind cannot be told");
    // A little-endian number of the given length follows.
    const int length = static_cast<unsigned char>(buffer[1]) | static_cast<unsigned char>(buffer[2]) << 8;
    int type = 0;
    for (int i = 0; i < length && i < 4; ++i)
        type |= static_cast<unsigned char>(buffer[3 + i]) << (8 * i);
    if (type == isc_info_sql_stmt_select)
        return QString();
    if (type == isc_info_sql_stmt_select_for_upd)
        return QStringLiteral("it locks the rows it reads");
    return QStringLiteral("it is not a query that only reads");
}

bool BeginFirebirdReadOnlyTransaction(QSqlDatabase &db)
{
    t_firebirdReadOnlyAsked = true;
    t_firebirdReadOnlyGiven = false;
    const bool begun = db.transaction();
    t_firebirdReadOnlyAsked = false;
    if (begun && !t_firebirdReadOnlyGiven) {
        // The driver began a transaction that may write.
        db.rollback();
        return false;
    }
    return begun;
}

// --- Servers reached through ODBC ----------------------------------------------

bool HoldsSeveralStatements(const QString &sql)
{
    // Quotes and comments are not read: each server and driver reads them
    // its own way (dollar quotes, nested comments, backslashes, comments
    // that end at other characters), and a ";" inside one that one of them
    // takes for a separator would end the statement there.
    const qsizetype separator = sql.indexOf(QLatin1Char(';'));
    if (separator < 0)
        return false;
    for (qsizetype i = separator + 1; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return true;
    }
    return false;
}

namespace {

// One text answer of the driver of an open QODBC connection; empty when
// there is none.
QString guardOdbcInfo(const QSqlDatabase &db, SQLUSMALLINT what)
{
    const auto getInfo = guardOdbcApi().getInfo;
    if (!getInfo || !db.isOpen() || !db.driver())
        return QString();
    void *connection = guardOdbcHandle(db.driver()->handle());
    if (!connection)
        return QString();
    char text[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(getInfo(connection, what, text, sizeof(text) - 1, &length)))
        return QString();
    return QString::fromUtf8(text).trimmed();
}

} // namespace

QString OdbcEngineName(const QSqlDatabase &db)
{
    return guardOdbcInfo(db, SQL_DBMS_NAME);
}

bool OdbcDataSourceOnlyReads(const QSqlDatabase &db)
{
    return guardOdbcInfo(db, SQL_DATA_SOURCE_READ_ONLY) == QLatin1String("Y")
           || guardOdbcInfo(db, SQL_DRIVER_NAME).contains(QLatin1String("mdbodbc"), Qt::CaseInsensitive);
}

QString OdbcReadOnlyTransactionStatement(const QString &engine)
{
    // The engine names their drivers give: "PostgreSQL", "MySQL", "MariaDB",
    // "Firebird" (also "Firebird/InterBase(r)"), "InterBase".
    if (engine.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return QStringLiteral("set transaction read only");
    if (engine.startsWith(QLatin1String("MySQL"), Qt::CaseInsensitive)
        || engine.startsWith(QLatin1String("MariaDB"), Qt::CaseInsensitive))
        return QStringLiteral("start transaction read only");
    if (engine.startsWith(QLatin1String("Firebird"), Qt::CaseInsensitive)
        || engine.startsWith(QLatin1String("InterBase"), Qt::CaseInsensitive))
        return QStringLiteral("set transaction read only");
    return QString();
}

QString SessionLocksReleaseStatement(const QString &driverName, const QString &engine)
{
    const bool odbc = driverName == QLatin1String("QODBC");
    if (driverName == QLatin1String("QPSQL")
        || (odbc && engine.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)))
        return QStringLiteral("select pg_advisory_unlock_all()");
    // MariaDB from 10.5, MySQL from 5.7.
    if (driverName == QLatin1String("QMYSQL")
        || (odbc
            && (engine.startsWith(QLatin1String("MySQL"), Qt::CaseInsensitive)
                || engine.startsWith(QLatin1String("MariaDB"), Qt::CaseInsensitive))))
        return QStringLiteral("select release_all_locks()");
    return QString();
}

QString OdbcReadOnlyRefusal(const QSqlQuery &prepared)
{
    const QSqlResult *result = prepared.result();
    const auto numResultCols = guardOdbcApi().numResultCols;
    void *statement = result && numResultCols ? guardOdbcHandle(result->handle()) : nullptr;
    if (!statement)
        return QStringLiteral("its kind cannot be told");
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(numResultCols(statement, &columns)) || columns <= 0)
        return QStringLiteral("it returns no rows");
    return QString();
}

} // namespace tabulix
