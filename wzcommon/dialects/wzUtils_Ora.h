/*
 * Declares text builders that need no connection and readers that run their queries on the
 * TDataSet passed to them.
 */
#pragma once

// Oracle: names in double quotes, table comments, server facts and the
// columns of a table read from the catalogue.

#include "platform/data/DataSet.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QString>

namespace tabulix {

bool OraNeedsQuoting(const QString &Name);
// Without AsSingleName the first dot separates schema and object, and each gets quotes only if it
// needs them.
QString OraQuoteDBObjectName(const QString &Name, bool AsSingleName);
QString OraTableCommentSQL(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                           const QString &Comment, const QString &Terminator);

QString OraGetServerVersion(TDataSet *Dataset);
int OraGetServerMajorVersion(TDataSet *Dataset);
QString OraGetCurrentUser(TDataSet *Dataset);
bool OraUserIsDBA(TDataSet *Dataset);

// Adds an item to ColDefs when that is not null; the returned text does not contain Name.
QString OraColumnTypeText(const QString &Name, const QString &TypeName, const QString &DefaultValue,
                          const QString &Computed, const QString &CharLength, const QString &DataLength,
                          const QString &Scale, const QString &Precision, bool NotNull, const QString &Comment,
                          const QString &Collation, const QString &IdentityType, const QString &IdentityParams,
                          TwzColDefs *ColDefs, bool ClausesOnly);

// Returns an empty text both for a table without readable columns and for a failed read.
QString OraGetColumnDefs(TDataSet *Dataset, const QString &TableName, const QString &SchemaName, TwzColDefs *ColDefs);

} // namespace tabulix
