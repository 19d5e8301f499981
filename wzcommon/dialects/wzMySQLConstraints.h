#pragma once

// MySQL and MariaDB statements read from information_schema for the object
// scripts: indexes with their prefix lengths and kinds, and primary key,
// foreign key, check and unique constraints, for the table itself or a copy
// under another name or in another database; with the identifier makers of
// the names a copy gets.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

// Which indexes MySQLGetIndexDDL writes.
enum TMySQLIndexKind { myikAllIndexes = 0, myikPrimaryKeyOnly = 1, myikAllButPrimaryKey = 2, myikNonUniqueOnly = 3 };

// CREATE INDEX statements (the primary key as ALTER TABLE ... ADD PRIMARY
// KEY) of TableName, written for NewTableName. IndexAttrs is cleared and,
// with FillAttrs, gets one record per index written; with
// SkipConstraintIndexes an index named like one of Constraints is left out.
// Failures pass to the caller; the datasets are left closed.
QString MySQLGetIndexDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                         const QString &NewTableName, const QString &NewSchemaName, const QString &ColumnSeparator,
                         const QString &Terminator, TMySQLIndexKind IndexKind, bool FillAttrs,
                         TDBIndexAttrs &IndexAttrs, bool SkipConstraintIndexes, const TDBConstraintAttrs &Constraints);

// The constraints of the kinds asked for, as ALTER TABLE statements or, in
// InlineForm, as clauses for inside CREATE TABLE. A copy gets generated
// names for the constraints the user named. With FillAttrs ConstraintAttrs
// is cleared and gets one record per constraint.
QString MySQLGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                              const QString &NewTableName, const QString &NewSchemaName, const QString &LinePrefix,
                              const QString &Terminator, bool IncludePrimary, bool IncludeForeign, bool IncludeUnique,
                              bool IncludeCheck, bool InlineForm, bool FillAttrs, TDBConstraintAttrs &ConstraintAttrs);

// A name made into an identifier: lower case, "$" as "s", every other
// character that is no letter, digit or "_" as "_".
QString MySQLNameToIdentifier(const QString &Text);
// A text made into a name that needs no quoting: "t" before a text that
// starts with a digit, has capitals or is a keyword, then every character
// outside letters, digits, "_", "#", "$" and "." as "_".
QString MySQLMakeIdentifier(const QString &Text);

} // namespace tabulix
