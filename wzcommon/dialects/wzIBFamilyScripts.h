#pragma once

// What the InterBase and Firebird units share for their object scripts:
// index and constraint statements read from the RDB$ tables, and the
// scripts of tables, views, procedures, triggers, exceptions, generators
// and roles with their grants. The two units expose them under their own
// names; they differ only in the column reader they call.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>
#include <QStringList>

namespace tabulix {

class TStrings;

namespace ibfamily {

QString MakeIdentifier(const QString &Text);

// SkipConstraintTypes lists the RDB$CONSTRAINT_TYPE values ("PRIMARY KEY",
// "FOREIGN KEY", "UNIQUE") whose indexes are left out: the constraints of
// those kinds make them. An index named like an entry of ConstraintAttrs
// is left out too.
QString GetIndexDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable, const QString &Prefix,
                    const QString &ColumnSeparator, const QString &Suffix, int KindFilter, bool FillAttrs,
                    bool AttrsOnly, TDBIndexAttrs &IndexAttrs, const QStringList &SkipConstraintTypes,
                    const TDBConstraintAttrs &ConstraintAttrs);

// The constraint types whose indexes the public index builders leave out.
QStringList ConstraintIndexTypes(bool SkipConstraintIndexes);

QString GetConstraintDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable,
                         const QString &Indent, const QString &Terminator, bool PrimaryKey, bool ForeignKeys,
                         bool Unique, bool Check, bool Inline, bool FillAttrs, TDBConstraintAttrs &ConstraintAttrs);

QString GetDBObjectDDL(TDBDrv Drv, const QString &ObjectType, const QString &ObjectName, const QString &Terminator,
                       TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                       const QString &ColumnDDL);

QString ObjectScript(TDBDrv Drv, const QString &ObjectType, const QString &TargetName, const QString &SourceName,
                     const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                     TStrings *Attributes, const QString &ColumnDDL);

QString PrivilegeText(const QString &Letter);

// The words of a trigger type code: the six single actions, the actions of
// a trigger for several ("BEFORE INSERT OR UPDATE") and the database
// triggers ("ON CONNECT"); any other code as it reads.
QString TriggerTypeText(const QString &Code);

} // namespace ibfamily
} // namespace tabulix
