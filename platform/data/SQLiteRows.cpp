#include "platform/data/SQLiteRows.h"

#include "platform/data/VariantInPlace.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlResult>

#include <sqlite3.h>

#include <cstring>
#include <dlfcn.h>
#include <type_traits>

namespace tabulix {

namespace {

// The functions of the SQLite library that Qt's driver loaded. Looked up
// rather than linked, so that they are always those of the driver's own
// library, whose statements they are handed.
struct SQLiteApi {
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_reset) reset = nullptr;
    decltype(&sqlite3_db_handle) dbHandle = nullptr;
    decltype(&sqlite3_errmsg16) errmsg16 = nullptr;
    decltype(&sqlite3_column_type) columnType = nullptr;
    decltype(&sqlite3_column_int64) columnInt64 = nullptr;
    decltype(&sqlite3_column_double) columnDouble = nullptr;
    decltype(&sqlite3_column_text) columnText = nullptr;
    decltype(&sqlite3_column_text16) columnText16 = nullptr;
    decltype(&sqlite3_column_blob) columnBlob = nullptr;
    decltype(&sqlite3_column_bytes) columnBytes = nullptr;
    decltype(&sqlite3_column_bytes16) columnBytes16 = nullptr;
    decltype(&sqlite3_column_decltype) columnDecltype = nullptr;
    decltype(&sqlite3_column_name) columnName = nullptr;
    decltype(&sqlite3_column_database_name) columnDatabaseName = nullptr;
    decltype(&sqlite3_column_table_name) columnTableName = nullptr;
    decltype(&sqlite3_column_origin_name) columnOriginName = nullptr;
    decltype(&sqlite3_table_column_metadata) tableColumnMetadata = nullptr;
    bool complete = false;
};

const SQLiteApi &api()
{
    static const SQLiteApi loaded = [] {
        SQLiteApi a;
        void *lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return a;
        const auto resolve = [lib](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        a.complete = resolve(a.step, "sqlite3_step") & resolve(a.reset, "sqlite3_reset")
                     & resolve(a.dbHandle, "sqlite3_db_handle") & resolve(a.errmsg16, "sqlite3_errmsg16")
                     & resolve(a.columnType, "sqlite3_column_type") & resolve(a.columnInt64, "sqlite3_column_int64")
                     & resolve(a.columnDouble, "sqlite3_column_double") & resolve(a.columnText, "sqlite3_column_text")
                     & resolve(a.columnText16, "sqlite3_column_text16") & resolve(a.columnBlob, "sqlite3_column_blob")
                     & resolve(a.columnBytes, "sqlite3_column_bytes")
                     & resolve(a.columnBytes16, "sqlite3_column_bytes16");
        resolve(a.columnDecltype, "sqlite3_column_decltype");
        resolve(a.columnName, "sqlite3_column_name");
        // Present where the library keeps column metadata.
        resolve(a.columnDatabaseName, "sqlite3_column_database_name");
        resolve(a.columnTableName, "sqlite3_column_table_name");
        resolve(a.columnOriginName, "sqlite3_column_origin_name");
        resolve(a.tableColumnMetadata, "sqlite3_table_column_metadata");
        dlclose(lib); // the Qt driver keeps the library loaded
        return a;
    }();
    return loaded;
}

sqlite3_stmt *statementOf(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result)
        return nullptr;
    const QVariant handle = result->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

} // namespace

std::unique_ptr<TSQLiteRowReader> TSQLiteRowReader::AfterFirstRow(const QSqlQuery &query)
{
    // The driver reads reals as double in these two precisions only.
    const QSql::NumericalPrecisionPolicy precision = query.numericalPrecisionPolicy();
    if (!query.isActive() || query.at() != 0
        || (precision != QSql::LowPrecisionDouble && precision != QSql::HighPrecision) || !api().complete)
        return nullptr;
    sqlite3_stmt *statement = statementOf(query);
    if (!statement)
        return nullptr;
    return std::unique_ptr<TSQLiteRowReader>(new TSQLiteRowReader(statement));
}

TSQLiteRowReader::TSQLiteRowReader(void *statement) : m_statement(statement)
{
}

TSQLiteRowReader::~TSQLiteRowReader() = default;

bool TSQLiteRowReader::Next(QVariant *values, int count, QSqlError &error)
{
    const SQLiteApi &a = api();
    auto *statement = static_cast<sqlite3_stmt *>(m_statement);
    int res = a.step(statement);
    if (res == SQLITE_DONE)
        return false;
    if (res != SQLITE_ROW) {
        // Worded as the driver words it; a generic error has its real code
        // and text only after the reset.
        const bool generic = res == SQLITE_ERROR || res == SQLITE_CONSTRAINT;
        if (generic)
            res = a.reset(statement);
        const QString text = QString(reinterpret_cast<const QChar *>(a.errmsg16(a.dbHandle(statement))));
        if (!generic)
            a.reset(statement);
        error = QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"), text,
                          QSqlError::ConnectionError, QString::number(res));
        return false;
    }
    // The values the driver makes: integers as qlonglong, reals as double,
    // blobs as bytes, text as QString and NULL as a null QString. A value
    // of the same kind already in place (a passed record's, handed back
    // for filling) is overwritten where it stands.
    for (int i = 0; i < count; ++i) {
        QVariant &value = values[i];
        switch (a.columnType(statement, i)) {
        case SQLITE_INTEGER: SetInPlace(value, qlonglong(a.columnInt64(statement, i))); break;
        case SQLITE_FLOAT: SetInPlace(value, a.columnDouble(statement, i)); break;
        case SQLITE_NULL: value = QVariant(QMetaType::fromType<QString>()); break;
        case SQLITE_BLOB: {
            const void *blob = a.columnBlob(statement, i);
            value = QVariant(QByteArray(static_cast<const char *>(blob), a.columnBytes(statement, i)));
            break;
        }
        default: {
            // Plain ASCII reads the same from the stored UTF-8; anything else
            // goes through SQLite's own UTF-16, as the driver reads it, so
            // that even malformed text comes out alike.
            const unsigned char *text = a.columnText(statement, i);
            const int size = a.columnBytes(statement, i);
            // Writing to a text in place leaves copies made of it untouched.
            if (IsAsciiText(text, size)) {
                SetAsciiText(value, text, size);
            } else {
                QString *target = StoredInPlace<QString>(value);
                const void *wide = a.columnText16(statement, i);
                const qsizetype length = a.columnBytes16(statement, i) / qsizetype(sizeof(QChar));
                if (target) {
                    target->resize(length);
                    std::memcpy(target->data(), wide, size_t(length) * sizeof(QChar));
                } else {
                    value = QVariant(QString(static_cast<const QChar *>(wide), length));
                }
            }
            break;
        }
        }
    }
    return true;
}

QString SQLiteDeclaredType(const QSqlQuery &query, int column)
{
    sqlite3_stmt *statement = statementOf(query);
    const auto fn = api().columnDecltype;
    if (!statement || !fn)
        return QString();
    const char *decl = fn(statement, column);
    return decl ? QString::fromUtf8(decl) : QString();
}

QString SQLiteColumnName(const QSqlQuery &query, int column)
{
    sqlite3_stmt *statement = statementOf(query);
    const auto fn = api().columnName;
    if (!statement || !fn)
        return QString();
    const char *name = fn(statement, column);
    return name ? QString::fromUtf8(name) : QString();
}

bool SQLiteColumnInKey(const QSqlQuery &query, int column)
{
    sqlite3_stmt *statement = statementOf(query);
    const SQLiteApi &a = api();
    if (!statement || !a.dbHandle || !a.columnDatabaseName || !a.columnTableName || !a.columnOriginName
        || !a.tableColumnMetadata)
        return false;
    const char *database = a.columnDatabaseName(statement, column);
    const char *table = a.columnTableName(statement, column);
    const char *origin = a.columnOriginName(statement, column);
    if (!table || !origin)
        return false;
    int notNull = 0;
    int primaryKey = 0;
    int autoIncrement = 0;
    if (a.tableColumnMetadata(a.dbHandle(statement), database, table, origin, nullptr, nullptr, &notNull, &primaryKey,
                              &autoIncrement)
        != SQLITE_OK)
        return false;
    return primaryKey != 0 || autoIncrement != 0;
}

} // namespace tabulix
