#pragma once

// The target table of an export into another database: its CREATE TABLE,
// index and comment statements in the target dialect, built from the
// export's field mappings or from the source table's columns, and the
// target names and types of the mappings made valid for that dialect.

#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

class TDataSet;
class TFieldMappings;
class TStrings;
class TwzColDefs;

// The marker that a column text or a target description stands for the
// comment of the source column.
inline constexpr char16_t CopyFromSourceMarker[] = u"<copy_from_source>";

// The CREATE TABLE statement, ending in Terminator and CR LF. SrcColDefs,
// CommentColDefs (where the source comments come from) and FieldMappings may
// be null; with mappings, every mapping with a target name is a column, else
// every field definition of SrcDataSet, else every column definition.
QString BuildCreateTableSQL(TDataSet *SrcDataSet, TwzColDefs *SrcColDefs, TwzColDefs *CommentColDefs,
                            TFieldMappings *FieldMappings, const QString &TableName, const QString &Schema,
                            const QString &Terminator, const QString &TableComment, bool ReadFieldDefs,
                            bool PrimaryKey, TDbEngine TargetEngine, TDBDrv TargetDrv, bool IfNotExists);

// Adds the index, table comment and column comment statements that go with
// the table to List; returns how many it added. TargetDataSet is a dataset
// on the target connection where one is open (SQL Server reads its default
// schema there, MySQL the definitions of existing columns).
int BuildCreateIndexSQL(TDataSet *SrcDataSet, TwzColDefs *SrcColDefs, TFieldMappings *FieldMappings,
                        const QString &TableName, const QString &Schema, const QString &TableComment,
                        const QString &Terminator, bool Indexes, bool TableCommentFlag, bool ColumnComments,
                        TDbEngine TargetEngine, TDBDrv TargetDrv, TStrings &List, TDataSet *TargetDataSet);

// Gives every mapping its target type, size, scale, NOT NULL flag, default,
// description and column text for the target dialect, from the source
// column definitions or the source dataset's field definitions (expressions
// from their own target attributes). Runs once per mapping set: it marks the
// set TargetTypesInitialized.
void InitFieldMappingTargetTypes(TFieldMappings *FieldMappings, TDataSet *SrcDataSet, TwzColDefs *SrcColDefs,
                                 bool ReadFieldDefs, TDbEngine TargetEngine, TDBDrv TargetDrv,
                                 TFieldMappingsTargetBuilding DefaultBuilding);

// Rewrites every mapping's target name so that the target dialect takes it:
// cut to the longest name allowed, keywords and names with characters the
// dialect does not take in identifiers quoted (or those characters replaced
// where the target cannot quote them), made unique again where cleaning
// changed them, and cased by the building rule (the mappings' parameter
// "FieldSourceToTargetSchema", else DefaultBuilding).
void NormalizeFieldMappingTargetNames(TFieldMappings *FieldMappings, TDBDrv TargetDrv, TDbEngine TargetEngine,
                                      TFieldMappingsTargetBuilding DefaultBuilding);

} // namespace tabulix
