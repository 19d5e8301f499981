#pragma once

// PostgreSQL and Redshift: names, server version, column type texts and
// column definitions read from the system catalogue, comment and drop
// statements.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QString>

namespace tabulix {

void PGSplitObjectName(const QString &Name, const QString &DefaultSchema, TDataSet *Dataset, bool Unquote,
                       QString &ObjectName, QString &SchemaName, QString &DatabaseName);
bool PGNameNeedsQuoting(const QString &NamePart);
bool PGRoleNeedsQuoting(const QString &Name);
QString PGQuoteDBObjectName(const QString &Name, const QString &DefaultSchema, bool SinglePart);
QString PGQuoteIdentifier(const QString &Name);

void PGGetVersionText(TDataSet *Dataset, QString &RedshiftVersion, QString &VersionText);
int PGGetServerMajorVersion(TDataSet *Dataset, int &RedshiftMajor);
int PGGetServerMajorVersion(TDataSet *Dataset);

QString PGColumnTypeText(const QString &ColumnName, const QString &SQLType, const QString &DefaultValue,
                         const QString &Computed, bool ComputedStored, const QString &Length, const QString &Scale,
                         const QString &Precision, bool NotNull, const QString &Comment, const QString &Collation,
                         const QString &IdentityType, const QString &IdentityParams, TwzColDefs *ColDefs,
                         bool OmitAttributes, bool OmitType);

// The column part of CREATE TABLE, one column per line; fills ColDefs when
// given. TableId, when given, is the table's oid.
// The catalogue query PGGetColumnDefs reads a table's columns with, for a
// server of the major version; it takes :TableId, or :TableName and
// :SchemaName.
QString PGColumnDefsSQL(int MajorVersion, bool WithTableId, bool OwnColumnsOnly);
QString PGGetColumnDefs(TDataSet *Dataset, const QString &TableId, const QString &TableName,
                        const QString &SchemaName, TwzColDefs *ColDefs, bool OwnColumnsOnly);

QString PGGetTableComment(const QString &FullName, const QString &ObjectName, const QString &SchemaName,
                          const QString &ObjectId, TDataSet *Dataset);
QString PGCommentSQL(const QString &FullName, const QString &ObjectName, const QString &SchemaName,
                     const QString &ObjectType, const QString &Comment, const QString &Terminator);
QString PGDropStatement(const QString &JobId, const QString &ObjectName, const QString &ObjectType,
                        const TDBObjectScriptOptions *Options, const QString &Terminator, bool IsForeign);
QString PGIfNotExistsClause(const TDBObjectScriptOptions *Options);
QString PGUnscheduleJobSQL(const QString &JobId, const QString &Terminator);

} // namespace tabulix
