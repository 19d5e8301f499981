#pragma once

// Oracle: the keys, constraints and indexes of a table written as DDL, for
// the table itself or for a copy under another name, with the shared
// constraint and index records beside the text.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

// An identifier made of the text: upper case, "$" as "S", anything else
// that is no letter, digit or "_" as "_".
QString OraNameToIdentifier(const QString &Text);

// A name that Oracle reads without quotes.
QString OraMakeIndexName(const QString &Text);

// Primary key, foreign keys, check and unique constraints of TableName in
// SchemaName, in that order, written for NewTableName in NewSchemaName.
// Catalogue failures reach the caller.
QString OraGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                            const QString &NewTableName, const QString &NewSchemaName, const QString &Prefix,
                            const QString &Terminator, const TConstraintDDLOptions &Options,
                            TDBConstraintAttrs &ConstraintAttrs);
QString OraGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                            const QString &NewTableName, const QString &NewSchemaName, const QString &Prefix,
                            const QString &Terminator, bool PrimaryKey, bool ForeignKeys, bool Unique, bool Check,
                            bool IncludeNotNullChecks, bool Inline, bool FillAttributes,
                            TDBConstraintAttrs &ConstraintAttrs);

// Which indexes OraGetIndexDDL writes.
enum TOraIndexKindFilter {
    oikAll = 0,
    oikPrimaryKeyOnly = 1,   // only indexes that back a primary key
    oikNoPrimaryKey = 2,     // every index but those
    oikNonUniqueOnly = 3,    // only non-unique indexes
};

// The indexes of TableName in SchemaName written for NewTableName in
// NewSchemaName. Indexes named like an entry of ConstraintAttrs are passed
// over with SkipConstraintIndexes. Catalogue failures reach the caller.
QString OraGetIndexDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                       const QString &NewTableName, const QString &NewSchemaName, const QString &Prefix,
                       const QString &ColumnSeparator, const QString &Terminator, int KindFilter, bool FillAttributes,
                       bool AttributesOnly, TDBIndexAttrs &IndexAttrs, bool SkipConstraintIndexes,
                       const TDBConstraintAttrs &ConstraintAttrs);

} // namespace tabulix
