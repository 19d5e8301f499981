#pragma once

// MySQL and MariaDB: names in backticks, server version and current
// database, column definition texts and column lists read from
// information_schema, table and column comment statements, drop statements.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QString>

namespace tabulix {

void MySQLSplitObjectName(const QString &Name, const QString &DefaultSchema, TDataSet *Dataset, bool Unquote,
                          QString &ObjectName, QString &SchemaName, QString &DatabaseName);
bool MySQLNameNeedsQuoting(const QString &NamePart);
QString MySQLQuoteDBObjectName(const QString &Name, const QString &DefaultSchema, bool SinglePart);
// Splits a name with MySQLSplitObjectName (Unquote on) into its object and
// database parts, both without backticks.
void MySQLSplitUnquoted(const QString &Name, const QString &DefaultSchema, TDataSet *Dataset, QString &ObjectName,
                        QString &SchemaName);
// A name part as the catalogue holds it: the text between its backticks,
// with doubled backticks made single; any other text as it stands.
QString MySQLBareName(const QString &NamePart);

QString MySQLGetVersionText(TDataSet *Dataset);
int MySQLGetServerMajorVersion(TDataSet *Dataset);
bool MySQLHasInformationSchema(TDataSet *Dataset);
QString MySQLGetCurrentDatabase(TDataSet *Dataset);

QString MySQLGetTableComment(const QString &FullName, const QString &ObjectName, const QString &SchemaName,
                             TDataSet *Dataset);
QString MySQLTableCommentSQL(const QString &FullName, const QString &ObjectName, const QString &SchemaName,
                             const QString &Comment, const QString &Terminator);
QString MySQLColumnCommentSQL(const QString &FullName, const QString &ObjectName, const QString &SchemaName,
                              const QString &ColumnName, const QString &Comment, const QString &Terminator,
                              TDataSet *Dataset);

QString MySQLColumnTypeText(const QString &ColumnName, const QString &SQLType, const QString &ColumnType,
                            const QString &DefaultValue, const QString &ExtraClause, const QString &Computed,
                            bool ComputedStored, const QString &Length, const QString &Scale,
                            const QString &Precision, bool NotNull, const QString &Comment, bool WithComment,
                            const QString &Charset, const QString &Collation, const QString &IdentityType,
                            const QString &IdentityParams, TwzColDefs *ColDefs, bool OmitAttributes, bool OmitType);

// The catalogue query MySQLGetColumnDefs reads a table's columns with, the
// object and database parts placed as literals.
QString MySQLColumnDefsSQL(const QString &ObjectName, const QString &SchemaName, const QString &ColumnName,
                           bool CommentStatements);
QString MySQLGetColumnDefs(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                           const QString &ColumnName, const QString &Terminator,
                           const TDBObjectScriptOptions *Options, bool CommentStatements, TwzColDefs *ColDefs);

QString MySQLDropStatement(const QString &ObjectName, const QString &ObjectType, const TDBObjectScriptOptions *Options,
                           const QString &Terminator);
QString MySQLIfNotExistsClause(const TDBObjectScriptOptions *Options);

} // namespace tabulix
