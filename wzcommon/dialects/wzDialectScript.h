#pragma once

// What the dialect units share: the switches of the object scripts, the
// section frame of a script, drop statements, values placed inside SQL
// string literals of catalogue queries, and catalogue reading on the
// caller's dataset.

#include "platform/data/DataSet.h"
#include "platform/data/FieldType.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace tabulix {

// The switches a caller of an object script hands down.
struct TDBObjectScriptOptions {
    bool IncludeDrop = false;
    bool DropCascade = false;
    bool CommentOutDrop = false;
    bool ExistenceClauses = false;
    bool CreateTable = false;
    bool CreatePartitions = false;
    bool CopyData = false;
    bool Grants = false;
    bool ObjectComments = false;
    bool ColumnComments = false;
    bool Indexes = false;
    bool PrimaryKey = false;
    bool ForeignKeys = false;
    bool CheckConstraints = false;
    bool StorageClauses = false;
    bool IncludeSchemaName = false;
    bool ViewAsTable = false;
    bool InlineConstraints = false;
};

// Which constraints a constraint script writes, and in what form.
struct TConstraintDDLOptions {
    bool PrimaryKey = false;
    bool ForeignKeys = false;
    bool Unique = false;
    bool Check = false;
    bool Exclusion = false;            // PostgreSQL's exclusion constraints
    bool IncludeNotNullChecks = false; // Oracle: the checks that only say NOT NULL
    bool Inline = false;               // clauses for inside CREATE TABLE, not ALTER TABLE statements
    bool FillAttrs = false;            // the constraint records are cleared and filled
};

inline constexpr char16_t ScriptLineBreak[] = u"\r\n";
// Stands in a section whose catalogue query failed.
inline constexpr char16_t CannotExtractDDLMarker[] = u"/* Cannot extract DDL */";

// Section titles every unit uses.
inline constexpr char16_t SectionCreateTable[] = u"Create table";
inline constexpr char16_t SectionCopyTableData[] = u"Copy table data";
inline constexpr char16_t SectionCheckConstraints[] = u"Create check constraints";
inline constexpr char16_t SectionPrimaryKey[] = u"Create primary key";
inline constexpr char16_t SectionForeignKeys[] = u"Create foreign keys";
inline constexpr char16_t SectionIndices[] = u"Create indices";
inline constexpr char16_t SectionObjectComments[] = u"Add object comments";
inline constexpr char16_t SectionColumnComments[] = u"Add column comments";

// The server dialects with units of their own here: InterBase, Firebird,
// PostgreSQL and Redshift, Oracle, SQL Server and MySQL. They read their
// catalogues themselves; every other dialect goes through the driver.
bool HasDialectUnit(TDBDrv Drv);

// InterBase and Firebird head their sections with block comments, every
// other unit with line comments.
bool DialectUsesBlockComments(TDBDrv Drv);

// "-- title" or "/* title */", then CR LF.
QString ScriptSectionHead(const QString &Title, TDBDrv Drv);

// One titled section: the head and what Body writes. When Body fails (a
// catalogue query, a value that is not what it must be), the marker stands
// in its place and the script goes on.
QString ScriptSection(const QString &Title, TDBDrv Drv, const std::function<QString()> &Body);

// The text Body writes, or the marker line when it fails.
QString ScriptSectionBody(const std::function<QString()> &Body);

// "DROP " type " " name and the terminator, with IF EXISTS and CASCADE for
// PostgreSQL when asked, written as a comment with CommentOutDrop. Empty
// without IncludeDrop (or without options).
QString ScriptDropStatement(const QString &ObjectType, const QString &QuotedName, const QString &Terminator,
                            const TDBObjectScriptOptions *Options, TDBDrv Drv);

// A statement written as a comment: after "-- " when it is one line,
// between "/* " and " */" when it spans several.
QString CommentOutStatement(const QString &Statement);

// What user scripts write in place of a password they never read. Run as it
// stands, the script gives the account this text as its password, so it is
// the setting Scripts/PasswordPlaceholder of the program's settings, with
// eight asterisks when it is not set.
QString ScriptPasswordPlaceholder();

// --- values inside SQL string literals ----------------------------------

// The inside of a string literal holding Value in the dialect: single quotes
// doubled, and for MySQL backslashes doubled too, which its literals read as
// escapes.
QString SQLLiteralBody(const QString &Value, TDBDrv Drv);
// The same enclosed in single quotes.
QString SQLLiteral(const QString &Value, TDBDrv Drv);

// Replaces every Placeholder of a query template with the literal body of
// Value.
QString FillLiteralPlaceholder(const QString &Template, const QString &Placeholder, const QString &Value, TDBDrv Drv);

// Replaces the first occurrence of Piece, when there is one.
void ReplaceFirst(QString &Text, const QString &Piece, const QString &With);

// An object id or job number that a template takes as it stands: only a
// whole number passes; anything else raises, which fails its section.
QString WholeNumberText(const QString &Value);

// --- names ----------------------------------------------------------------

// Splits a dotted name by the dialect's SQL tokens, from the last token to
// the first: each part keeps the blanks between its tokens but not those
// around the dots, and a dot inside a quoted token does not split. Parts fill
// object, schema, database in turn.
void SplitDottedName(const QString &Name, TDBDrv Drv, QString &ObjectName, QString &SchemaName,
                     QString &DatabaseName);

// Whether a script's target is the object it reads: the same object name in
// the same schema, letter case aside, each without its quotes. Under the
// source's name in another schema the target is a copy, which gets the rows
// and names of its own.
bool ScriptTargetIsSource(const QString &SourceObject, const QString &SourceSchema, const QString &TargetObject,
                          const QString &TargetSchema);

// The text without its trailing blanks, as catalogue values are compared.
QString TrimRightText(const QString &Text);

// The name enclosed in Quote, with Quote doubled inside.
QString EncloseIdentifier(const QString &Name, QChar Quote);

// The record of a constraint a statement builder wrote: enabled, the
// columns left out for a check ("c"), the referenced side for a foreign key
// ("f").
TDBConstraintAttr ConstraintRecord(const QString &Name, const QString &Kind, const QString &Expression,
                                   const QString &Columns, const QString &RefTable, const QString &RefColumns,
                                   const QString &UpdateRule, const QString &DeleteRule);

// --- generated names -------------------------------------------------------

// The letter case the names a copy gets are folded to.
enum class TIdentifierCase { Lower, Upper };

// A name made into an identifier: folded to the case, letters of that case,
// digits and "_" kept, "$" as "s" (or "S"), everything else as "_".
QString FoldNameToIdentifier(const QString &Text, TIdentifierCase Case);

// A text made into a name the dialect reads without quotes: "t" (or "T")
// and the folded text when it starts with a digit, differs from its folded
// form or is a keyword; then every character outside ASCII letters and
// digits, "_", "#", "$" and "." as "_".
QString MakePlainIdentifier(const QString &Text, TDBDrv Drv, TIdentifierCase Case);

// --- catalogue reading ---------------------------------------------------

// A catalogue query on the caller's dataset: closes it, sets the statement,
// gives the named parameters their values and opens it; closes the dataset
// again when it goes out of scope. The dataset stays the caller's.
class TCatalogQuery {
public:
    using TParamValues = QList<QPair<QString, QString>>;

    TCatalogQuery(TDataSet *DataSet, const QString &SQLText, const TParamValues &Params = {});
    ~TCatalogQuery();
    TCatalogQuery(const TCatalogQuery &) = delete;
    TCatalogQuery &operator=(const TCatalogQuery &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    bool Eof() const;
    void Next();
    // The value of the named field of the current row as text ("" for null).
    QString Text(const QString &FieldName) const;
    QString Text(int Index) const;
    bool IsNull(const QString &FieldName) const;
    int Integer(const QString &FieldName, int Default = 0) const;

private:
    TDataSet *m_dataSet;
};

// The first field of the first row of a catalogue query, "" when it returns
// no row.
QString CatalogScalar(TDataSet *DataSet, const QString &SQLText, const TCatalogQuery::TParamValues &Params = {});

} // namespace tabulix
