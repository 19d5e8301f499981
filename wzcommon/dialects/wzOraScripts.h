#pragma once

// Oracle object scripts: the entry that tells a table from a view, the frame
// every object type shares (names, owner, options, terminator) and the
// script of a table with its storage, constraints, indexes, comments,
// privileges and a copy of its rows.

#include "platform/data/DataSet.h"
#include "wzcommon/dialects/wzDialectScript.h"

#include <QString>

namespace tabulix {

class TStrings;

// The script of one object; a table name that belongs to a view is scripted
// as the view, with TYPE=VIEW in Attributes. Errors of the generator reach
// the caller.
QString OraGetDBObjectDDL(const QString &ObjectType, const QString &ObjectName, const QString &Terminator,
                          TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                          const QString &ColumnDDL);

// The script of SourceName written as TargetName; the same name for both
// scripts the object itself.
QString OraObjectScript(const QString &ObjectType, const QString &TargetName, const QString &SourceName,
                        const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                        TStrings *Attributes, const QString &ColumnDDL);

// An extent size as the storage clause writes it: whole megabytes as "nM",
// else kilobytes rounded to the nearest, halves to the even one, as "nK".
QString OraExtentSizeText(qint64 Bytes);

} // namespace tabulix
