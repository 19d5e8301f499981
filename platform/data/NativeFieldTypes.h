#pragma once

// Field definitions from what a Qt SQL driver reports about a result column:
// PostgreSQL type oids, MySQL column types, Firebird SQL types and SQLite
// declared types.

#include "platform/data/Field.h"

class QSqlDatabase;
class QSqlField;

namespace tabulix {

// Field type, size and precision of a SQLite declared type.
TFieldDef FieldDefFromSQLiteDeclaredType(const QString &declaredType);

// Whether the Firebird server may fill the column on insert: an identity
// column, or a column of a table with a trigger before insert.
bool FirebirdServerFills(const QSqlDatabase &db, const QString &table, const QString &column);
// True for a Firebird blob column of sub-type text; the driver reports every
// blob as bytes.
bool FirebirdTextBlob(const QSqlDatabase &db, const QString &table, const QString &column);

TFieldDef FieldDefFromQtField(const QString &driverName, const QSqlField &field,
                              const QString &declaredType = QString());

} // namespace tabulix
