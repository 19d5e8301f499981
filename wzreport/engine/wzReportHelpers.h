#pragma once

// Helpers of the report engine shared by the report, its data options, the
// undo commands, the repositories and the windows: the field type guessed
// for an expression, valid and unique names, the fixed fields of the
// non-database data sources, SQL with a sort order, and a few texts.

#include "platform/data/FieldType.h"
#include "platform/rtl/DateTime.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

#include <functional>

namespace tabulix {

class TComponent;
class TStrings;

// Where a report's data comes from.
enum TwzReportDataSourceType { rdstDB, rdstFileSystem, rdstTextFile, rdstList };
// The same in old templates.
enum TWZDataSourceType { dstADO, dstFireDAC, dstInterbase, dstBDE, dstFolderAndFile, dstTextFile, dstList };

// String, integer, float, date, time or date-time, guessed from the names
// and numbers the expression uses. Variables is the report's name=value
// list of variables (null for none).
TFieldType GuessExpressionFieldType(const QString &Text, const TStrings *Variables);

// A name the report's variables (a name=value list) do not have yet.
bool IsValidNewVariableName(const QString &Name, const TStrings &Variables);
QString MakeUniqueVariableName(const QString &Stem, const TStrings &Variables);

// Only ASCII letters, digits and "_" kept.
QString CleanIdentifier(const QString &Text);
// NameUsed tells whether an object of the report already has a name
// (ignoring case). Mode 0: Stem + number; mode 1: the cleaned Text, then
// with a number; mode 2: Stem + "_" + cleaned Text, then with a number.
using TNameUsedFunc = std::function<bool(const QString &name)>;
QString MakeUniqueObjectName(const TNameUsedFunc &NameUsed, int Mode, const QString &Stem, const QString &Text);

// Fixed fields of the non-database data sources.
void GetFileSystemFieldNames(TStrings &List, TwzReportDataSourceType Type);
TFieldType FileSystemFieldDataType(const QString &Name, TwzReportDataSourceType Type);
int FileSystemFieldSize(const QString &Name, TwzReportDataSourceType Type);
void GetLegacyFileSystemFieldNames(TStrings &List, TWZDataSourceType Type);
TFieldType LegacyFileSystemFieldDataType(const QString &Name, TWZDataSourceType Type);
int LegacyFileSystemFieldSize(const QString &Name, TWZDataSourceType Type);
// For a file-system source, the description of a listing of all files and
// folders of a folder; empty for the others.
QString GetDefaultDatasetText(TwzReportDataSourceType Type);

// The query with its trailing ORDER BY replaced by SortOrder (removed when
// SortOrder is blank); what followed the old clause stays at the end.
QString BuildSortedSQL(const QString &SQL, const QString &SortOrder);

// Names the object whose expression failed: "Name:" and a line break before
// the message; "Report.Grouping Expression:" for the unnamed report.
QString PrefixErrorWithObjectName(const QString &Message, const TComponent *Component, const TComponent *Report);
// The value of the first assignment "Name = value" in a component text;
// empty when there is none on a line of its own.
QString ExtractPropertyValue(const QString &Text, const QString &Name);
// FormatDateTime with the Ukrainian genitive month names; "{uk-UA}" in the
// mask is dropped.
QString FormatDateTimeUkrainian(const QString &Mask, TDateTime Value);

// Old templates: "1.5.3" gives "53"; other versions unchanged.
QString LegacyReportVersionFromEngineVersion(const QString &Version);
TDbEngine LegacyDataSourceTypeToDbEngine(TWZDataSourceType Type);

} // namespace tabulix
