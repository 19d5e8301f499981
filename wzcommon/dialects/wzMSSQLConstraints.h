#pragma once

// SQL Server: the keys, constraints and indexes of a table written as DDL,
// for the table itself or for a copy under another name; its description
// and the DROP statement of a script.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

// An identifier made of the text: lower case, "$" as "s", anything else
// that is no letter, digit or "_" as "_".
QString MSSQLNameToIdentifier(const QString &Text);

// A name that SQL Server reads without brackets.
QString MSSQLMakeIndexName(const QString &Text);

QString MSSQLDropStatement(const QString &ObjectName, const QString &ObjectType, const TDBObjectScriptOptions *Options,
                           const QString &Terminator);

// The description of a table, "" when it has none or cannot be read.
QString MSSQLGetTableComment(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                             TDataSet *Dataset);

// Primary key, foreign keys, check and unique constraints of TableName in
// SchemaName, in that order, written for NewTableName in NewSchemaName.
// Catalogue failures reach the caller.
QString MSSQLGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                              const QString &NewTableName, const QString &NewSchemaName, const QString &Prefix,
                              const QString &Terminator, bool PrimaryKey, bool ForeignKeys, bool Unique, bool Check,
                              bool Inline, bool FillAttributes, TDBConstraintAttrs &ConstraintAttrs);

// Which indexes MSSQLGetIndexDDL writes.
enum TMSSQLIndexKindFilter {
    mikAll = 0,
    mikPrimaryKeyOnly = 1,
    mikNoPrimaryKey = 2,
    mikNonUniqueOnly = 3,
};

// The indexes of TableName (unique constraints aside) written for
// NewTableName. Catalogue failures reach the caller.
QString MSSQLGetIndexDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                         const QString &NewTableName, const QString &NewSchemaName, const QString &ColumnSeparator,
                         const QString &Terminator, int KindFilter, bool FillAttributes, TDBIndexAttrs &IndexAttrs);

} // namespace tabulix
