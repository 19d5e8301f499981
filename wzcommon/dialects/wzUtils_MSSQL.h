/*
 * Declares free functions that build SQL Server script text from names, column facts and comments
 * handed in as strings. Those that have to ask the server take the caller's TDataSet as a
 * parameter, while the quoting functions work on text alone and can be called without one. Results
 * come back as return values, except in the splitter, which fills QString references.
 */
#pragma once

// SQL Server: names in brackets, description statements, server facts and
// the columns of a table read from the catalogue.

#include "platform/data/DataSet.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QString>

namespace tabulix {

// The name without its enclosing double quotes, then without its brackets.
QString MSSQLBareName(const QString &Name);
bool MSSQLNeedsQuoting(const QString &Name);
QString MSSQLQuoteDBObjectName(const QString &Name, const QString &DefaultSchema, bool AsSingleName);
// The three parts come back through the references, so the caller supplies a separate variable for
// each, even for a part it does not use.
void MSSQLSplitObjectName(const QString &Name, const QString &DefaultSchema, TDataSet *Dataset, bool Unquote,
                          QString &ObjectName, QString &SchemaName, QString &DatabaseName);

QString MSSQLTableCommentSQL(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                             const QString &Comment, const QString &Terminator, TDataSet *Dataset, bool Drop,
                             bool Update);
QString MSSQLColumnCommentSQL(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                              const QString &ColumnName, const QString &Comment, const QString &Terminator,
                              TDataSet *Dataset, bool Drop, bool Update);

// The product year (2000 ... 2022), 0 when unknown.
int MSSQLGetServerMajorVersion(TDataSet *Dataset);
bool MSSQLIs2005OrLater(TDataSet *Dataset);
bool MSSQLHasInformationSchema(TDataSet *Dataset);
QString MSSQLGetCurrentSchema(TDataSet *Dataset);

QString MSSQLColumnTypeText(const QString &Name, const QString &TypeName, const QString &DefaultValue,
                            const QString &Computed, bool Persisted, const QString &Length, const QString &Scale,
                            const QString &Precision, const QString &Collation, bool NotNull,
                            const QString &IdentityType, const QString &IdentityParams, const QString &Comment,
                            TwzColDefs *ColDefs, bool ClausesOnly);

// ColDefs is a pointer next to the returned text, so one call has two places to deliver columns.
QString MSSQLGetColumnDefs(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                           TwzColDefs *ColDefs);

} // namespace tabulix
